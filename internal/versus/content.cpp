/*
 * Supplies fixed versus content and the rules computed from it. Wave lookups check the number and
 * the rules, then go through waveFor, which reads the authored table or derives a wave past its
 * end. The career functions share two tables, XP thresholds indexed by rank minus one and unlocks
 * scanned by rank or ID. Enemy support and tower kits are worked out from the data definitions on
 * each call, so an edit to those definitions can turn an accepted enemy or tower into a refused
 * one.
 */
#include "internal/versus/content.hpp"

#include <algorithm>
#include <limits>

#include "internal/core/format.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"

namespace hw::versus {

namespace {

using data::WaveDef;
using data::WaveSpawn;

// Built on first use and then shared by reference. waveFor needs at least six entries, numbered
// from 1 without gaps, because it indexes by n - 1 and repeats the last six.
const std::vector<WaveDef>& authoredWaves() {
    static const std::vector<WaveDef> waves = {
        {1, {{"basic", 8, 0.9, 0}}, 70},
        {2, {{"fast", 8, 0.55, 0}, {"basic", 8, 0.8, 3}}, 80},
        {3, {{"swarm", 20, 0.25, 0}, {"basic", 8, 0.7, 4}}, 90},
        {4, {{"flying", 7, 1, 0}, {"fast", 10, 0.5, 3}}, 100},
        {5, {{"tank", 4, 1.8, 0}, {"swarm", 22, 0.24, 4}}, 110},
        {6, {{"shielded", 5, 1.5, 0}, {"fast", 14, 0.42, 4}}, 120},
        {7, {{"tank", 5, 1.6, 0}, {"basic", 18, 0.5, 0}, {"flying", 8, 0.9, 7}}, 130},
        {8, {{"spawner", 5, 1.5, 0}, {"swarm", 30, 0.2, 5}}, 140},
        {9, {{"shielded", 7, 1.3, 0}, {"tank", 6, 1.4, 0}, {"flying", 10, 0.8, 6}}, 150},
        {10, {{"boss", 1, 1, 0}, {"fast", 20, 0.35, 3}, {"flying", 10, 0.8, 7}}, 175},
        {11, {{"spawner", 6, 1.3, 0}, {"shielded", 8, 1.2, 4}, {"basic", 20, 0.4, 7}}, 170},
        {12, {{"tank", 8, 1.2, 0}, {"flying", 12, 0.75, 5}, {"spawner", 6, 1.3, 8}}, 185},
        {13, {{"shielded", 10, 1, 0}, {"swarm", 38, 0.18, 0}, {"flying", 14, 0.7, 7}}, 200},
        {14, {{"boss", 1, 1, 0}, {"tank", 9, 1.1, 3}, {"shielded", 12, 0.9, 5}}, 220},
        {15, {{"boss", 2, 5, 0}, {"spawner", 8, 1, 3}, {"flying", 14, 0.7, 8}}, 250},
    };
    return waves;
}

// Only the upper end is clamped, which is enough because callers pass table values grown by a
// nonnegative amount.
int64_t saturate(__int128 v) {
    constexpr int64_t hi = std::numeric_limits<int64_t>::max();
    return v > hi ? hi : static_cast<int64_t>(v);
}

// The wave for n >= 1: authored up to the table's end, past it the last six
// authored waves in turn, 6 % more enemies (rounded up) and 5 % more bonus
// (rounded down) per wave past the table. The arithmetic is wide and
// saturates, so an absurd wave number cannot overflow.
WaveDef waveFor(int64_t n) {
    const auto& table = authoredWaves();
    const auto c = static_cast<int64_t>(table.size());
    // The caller must ensure n >= 1, since 0 would index before the table; both public getters
    // check this first.
    if (n <= c) return table[static_cast<size_t>(n - 1)];
    const int64_t over = n - c;
    // Wave 16 has over = 1 and copies index 9, authored wave 10; wave 21 copies wave 15, and wave
    // 22 starts again at wave 10.
    WaveDef w = table[static_cast<size_t>(c - 6 + (over - 1) % 6)];
    w.Number = n;
    for (auto& s : w.Spawns) {
        const __int128 count = s.Count;
        // Adding 99 before dividing by 100 rounds the increase up, so even a single boss grows: in
        // wave 16, 1 boss becomes 1 + 105 / 100 = 2, and 20 fast become 20 + 219 / 100 = 22.
        s.Count = saturate(count + (6 * static_cast<__int128>(over) * count + 99) / 100);
    }
    const __int128 bonus = w.BonusCurrency;
    // Dividing by 20 is the 5 % step, truncated: wave 16 pays 175 + 175 / 20 = 183.
    w.BonusCurrency = saturate(bonus + (static_cast<__int128>(over) * bonus) / 20);
    return w;
}

// Accepts a definition only while each special ability listed here is at its neutral value. A new
// ability field in EnemyDef goes unnoticed until it is added to this list.
bool plainEnemy(const data::EnemyDef& d) {
    const auto& b = d.BossWeakness;
    const bool special = d.FlightPattern != data::FlightPattern::Straight || d.StrafeAmplitude != 0 ||
                         d.StrafeFrequency != 0 || d.PayloadInterval != 0 || d.PayloadRadius != 0 ||
                         d.PayloadDisableFor != 0 || d.AuraRadius != 0 || d.AuraValue != 0 || d.PhaseInterval != 0 ||
                         d.PhasedDuration != 0 || d.BlinkInterval != 0 || d.BlinkDistance != 0 || d.BlinkDuration != 0 ||
                         d.SpawnMinionInterval != 0 || d.SwarmDroneHealth != 0 || d.SwarmDroneRespawnTime != 0 ||
                         d.SwarmDroneOrbitRadius != 0 || d.AuraType != data::AuraType::None ||
                         !d.SpawnMinionType.empty() || !d.SpawnMinionTypes.empty() || d.SpawnMinionCount != 0 ||
                         d.SwarmDroneCount != 0 || !b.WeakToTowers.empty() || b.WeakDamageMult != 0 ||
                         b.DamageResistance != 0 || b.SlowResistance != 0 || b.ShieldDuration != 0 ||
                         b.ShieldCooldown != 0 || b.ShieldType != data::BossShieldType::None || !b.PhaseThresholds.empty();
    if (special) return false;
    // The death spawn is a pair: both parts unset is plain, one part without the other is refused,
    // and a complete pair passes only with a positive count of "swarm".
    if (d.SpawnOnDeath.empty() && d.SpawnOnDeathCount == 0) return true;
    if (d.SpawnOnDeath.empty() || d.SpawnOnDeathCount == 0 || d.SpawnOnDeathCount < 0) return false;
    return d.SpawnOnDeath == "swarm";
}

// One entry per rank from 2 to 15, in rising order; rank 1 unlocks nothing. Lookups return the
// first match, so ranks and IDs must stay unique.
const std::vector<VersusCareerUnlock> unlockTable = {
    {2, "loadout_delta", "Delta Deck Insignia"},
    {3, "waveform_phase", "Phase Waveform"},
    {4, "banner_first_zizidu", "First Zizidu Banner"},
    {5, "arena_resonant", "Resonant Arena Frame"},
    {6, "deploy_echo", "Echo Deployment"},
    {7, "waveform_spectral", "Spectral Waveform"},
    {8, "title_signal_runner", "Signal Runner Title"},
    {9, "ultimate_prismatic", "Prismatic Ultimate Flare"},
    {10, "announcer_zizidu", "Zizidu Verdict Glow"},
    {11, "arena_sudden_death", "Sudden Death Frame"},
    {12, "banner_countermeasure", "Countermeasure Banner"},
    {13, "waveform_dual_phase", "Dual-Phase Waveform"},
    {14, "title_zizidu_architect", "Zizidu Architect Title"},
    {15, "arena_mirror_master", "Mirror Master Frame"},
};

// Entry rank - 1 is the XP that rank requires. The values must keep rising and number
// VersusMaxCareerRank, because the rank search walks them from the top and stops at the first one
// reached.
constexpr std::array<int64_t, 15> rankXP = {0,     1000,  2200,  3600,  5200,  7000,  9000, 11200,
                                            13600, 16200, 19000, 22000, 25300, 29000, 33000};

}  // namespace

std::optional<data::LevelDef> GetVersusLevel(int64_t id) {
    if (id != VersusLevelID) return std::nullopt;
    auto points = [](std::initializer_list<std::pair<double, double>> pts) {
        data::EnemyPath p;
        for (auto [x, y] : pts) p.Points.push_back({x, y});
        return p;
    };
    // Starting currency and lives come from the default production rules, so the level follows any
    // change made there.
    const auto rules = DefaultProductionVersusRules();
    data::LevelDef l;
    l.ID = VersusLevelID;
    l.Name = "Mirror Warde";
    l.Description = "Two isolated grids. One signal. Outlast the opposing core.";
    // Both paths end at the core position set below, so the three must be moved together.
    l.Paths = {points({{320, 290}, {630, 290}, {630, 500}, {1060, 500}, {1060, 290}, {1460, 290}, {1800, 565}}),
               points({{320, 840}, {770, 840}, {770, 630}, {1200, 630}, {1200, 840}, {1540, 840}, {1800, 565}})};
    l.CorePosition = {1800, 565};
    l.StartingCurrency = rules.StartingCurrency;
    l.StartingLives = rules.StartingIntegrity;
    l.DifficultyMult = 1;
    return l;
}

std::vector<WaveDef> GetVersusWaves() { return authoredWaves(); }

// The rules decide whether the lookup succeeds but do not shape the wave: any valid rules give the
// same wave for the same n.
bool GetVersusWave(int64_t n, const VersusRules& r, WaveDef& out) {
    out = {};
    if (n <= 0 || !r.Validate()) return false;
    out = waveFor(n);
    return true;
}

// Gives the same waves as GetVersusWave and differs only in the type of rules it validates.
bool GetProductionVersusWave(int64_t n, const ProductionVersusRules& r, WaveDef& out) {
    out = {};
    if (n <= 0 || !r.Validate()) return false;
    out = waveFor(n);
    return true;
}

bool IsVersusEnemySupported(std::string_view id) {
    static constexpr std::string_view allowed[] = {"basic", "fast",    "tank",    "boss",
                                                   "swarm", "flying", "spawner", "shielded"};
    // The name list and the definition must both agree: a plain enemy outside the list is refused,
    // and so is a listed one whose definition gains a special ability.
    if (std::find(std::begin(allowed), std::end(allowed), id) == std::end(allowed)) return false;
    const data::EnemyDef* d = data::GetEnemy(id);
    return d != nullptr && plainEnemy(*d);
}

std::string VersusBotDifficulty::String() const {
    static constexpr const char* names[] = {"Easy", "Medium", "Hard", "Expert", "Impossible"};
    // Levels start at 1, hence the index Value - 1; the validity check keeps the default 0 from
    // indexing before the array.
    return Valid() ? names[Value - 1] : "Unknown";
}

std::string VersusBotDifficulty::Description() const {
    static constexpr const char* texts[] = {
        "Learning opponent. Slow reactions and simple placements.",
        "Steady fundamentals with limited advance planning.",
        "Fast counters, a protected pair synergy, and purposeful upgrades.",
        "Overlapping complex synergies, sharp targeting, and tight economy.",
        "Full Omega synergy planning and ruthless execution under the same rules.",
    };
    return Valid() ? texts[Value - 1] : "";
}

// An enum class can hold any value of its underlying type through a cast, so the range is checked
// before the outcome is used as an index.
bool Valid(VersusCareerOutcome o) {
    const auto v = static_cast<uint8_t>(o);
    return v >= 1 && v <= 3;
}

Result<int64_t> VersusCareerMatchXP(VersusCareerOutcome outcome, int64_t wavesSurvived, VersusBotDifficulty bot,
                                    bool noAward) {
    if (!Valid(outcome)) return Fail(Errorf("invalid VS career outcome %d", static_cast<int>(outcome)));
    if (wavesSurvived < 0 || wavesSurvived > 10000) return Fail(Errorf("invalid VS waves survived %d", wavesSurvived));
    // Comes after the range checks, so invalid input still fails even when no XP is to be awarded.
    if (noAward) return 0;
    static constexpr int64_t outcomeBase[] = {500, 750, 1000};
    static constexpr int64_t multiplier[] = {5000, 6500, 8000, 10000, 11000};
    // Waves past 25 add nothing: a win after 30 waves has the base 25 * 60 + 1000 = 2500.
    const int64_t base = std::min<int64_t>(wavesSurvived, 25) * 60 + outcomeBase[static_cast<int>(outcome) - 1];
    // Multipliers are in ten-thousandths, so a human opponent pays the plain base, the same as
    // Expert.
    const int64_t m = bot.Valid() ? multiplier[bot.Value - 1] : 10000;
    // Adding half the divisor rounds to nearest: a draw with 0 waves against Medium is 750 * 0.65
    // = 487.5 and pays 488.
    return (base * m + 5000) / 10000;
}

int64_t VersusCareerXPForRank(int rank) {
    if (rank < 1 || rank > VersusMaxCareerRank) return 0;
    return rankXP[static_cast<size_t>(rank - 1)];
}

int VersusCareerRankFromXP(int64_t xp) {
    if (xp <= 0) return 1;
    // Searching from the top makes the first threshold reached the highest one: 5200 XP is rank 5,
    // 5199 is still rank 4.
    for (int rank = VersusMaxCareerRank; rank >= 2; --rank) {
        if (xp >= rankXP[static_cast<size_t>(rank - 1)]) return rank;
    }
    return 1;
}

const std::vector<VersusCareerUnlock>& VersusCareerUnlocks() { return unlockTable; }

std::optional<VersusCareerUnlock> VersusCareerUnlockForRank(int rank) {
    for (const auto& u : unlockTable) {
        if (u.Rank == rank) return u;
    }
    return std::nullopt;
}

std::vector<VersusCareerUnlock> VersusCareerUnlocksThroughRank(int rank) {
    std::vector<VersusCareerUnlock> out;
    if (rank <= 0) return out;
    // Ranks above the maximum behave like the maximum. Rank 1 passes the guard but still yields an
    // empty list.
    rank = std::min(rank, VersusMaxCareerRank);
    for (const auto& u : unlockTable) {
        if (u.Rank <= rank) out.push_back(u);
    }
    return out;
}

std::optional<VersusCareerUnlock> VersusCareerUnlockByID(std::string_view id) {
    for (const auto& u : unlockTable) {
        if (u.ID == id) return u;
    }
    return std::nullopt;
}

// Modes come first in kit order, then the ultimate if there is one. ModeCount is a public field,
// so it is capped at the array size before it forms an iterator.
std::vector<data::SkillID> ProductionVersusTowerKit::SkillIDs() const {
    std::vector<data::SkillID> out(ModeSkillIDs.begin(), ModeSkillIDs.begin() + std::min<size_t>(ModeCount, 3));
    if (!UltimateSkillID.empty()) out.push_back(UltimateSkillID);
    return out;
}

// Builds the kit in a local and moves it out only at the end, so each early return leaves out
// empty. One irregular skill refuses the whole kit; nothing is skipped or repaired.
bool ProductionVersusTowerKitFor(std::string_view tower, ProductionVersusTowerKit& out) {
    out = {};
    const data::TowerDef* def = data::GetTower(tower);
    if (def == nullptr || def->IsHero) return false;
    ProductionVersusTowerKit kit;
    kit.TowerID = std::string(tower);
    // Holds kit by reference and so sees the modes added so far; a repeat of either the mode ID or
    // the skill ID counts as taken.
    const auto modeTaken = [&](const data::SkillDef& s) {
        for (size_t i = 0; i < kit.ModeCount; ++i) {
            if (kit.ModeIDs[i] == s.ModeID || kit.ModeSkillIDs[i] == s.ID) return true;
        }
        return false;
    };
    for (const data::SkillDef* s : data::GetSkillsForTower(tower)) {
        if (s == nullptr || s->TowerID != tower) return false;
        if (s->IsAlternateMode) {
            if (s->ModeID.empty() || kit.ModeCount >= 3 || modeTaken(*s)) return false;
            kit.ModeSkillIDs[kit.ModeCount] = s->ID;
            kit.ModeIDs[kit.ModeCount] = s->ModeID;
            ++kit.ModeCount;
        }
        if (s->Tier == 5) {
            // A tier 5 skill must lie on the ultimate path, must not double as an alternate mode,
            // and must be the only one of its tier.
            if (s->Path != "ultimate" || s->IsAlternateMode || !kit.UltimateSkillID.empty()) return false;
            kit.UltimateSkillID = s->ID;
        }
    }
    // Needs at least one mode and an ultimate; a tower with no skills at all ends here.
    if (kit.ModeCount == 0 || kit.UltimateSkillID.empty()) return false;
    out = std::move(kit);
    return true;
}

}  // namespace hw::versus
