/*
 * Supplies the fixed content of a versus match: the arena, the waves for any positive wave number,
 * the enemy filter and each tower's kit of modes and ultimate. The public wave functions check
 * their rules record first and then share waveFor, so both kinds of rules give the same wave for
 * the same number. Rule validation in turn reads the authored table, the enemy filter and the kits
 * from here. The enemy and kit lookups go through the data tables, which must be loaded before
 * they are used.
 */
#include "internal/versusrules/content.hpp"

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

// Each spawn lists enemy, count, delay and start time, and the number closing a wave is its bonus
// currency. Wave numbers must run from 1 without gaps, because waveFor finds wave n at index n - 1
// and rule validation rejects any other numbering. The extension needs at least six entries.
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

// Clips only at the top, which is enough because waveFor passes in sums of non-negative counts and
// bonuses.
int64_t saturate(__int128 v) {
    constexpr int64_t hi = std::numeric_limits<int64_t>::max();
    return v > hi ? hi : static_cast<int64_t>(v);
}

// The wave for n >= 1: authored up to the table's end, past it the last six
// authored waves in turn, 6 % more enemies (rounded up) and 5 % more bonus
// (rounded down) per wave past the table. The arithmetic is wide and
// saturates, so an absurd wave number cannot overflow.
void waveFor(int64_t n, WaveDef& w) {
    const auto& table = authoredWaves();
    const auto c = static_cast<int64_t>(table.size());
    if (n <= c) {
        w = table[static_cast<size_t>(n - 1)];
        return;
    }
    const int64_t over = n - c;
    // Wave 16 is one past the table, so it takes index 9, authored wave 10. Wave 21 takes index
    // 14, and wave 22 starts the cycle again at index 9. Copy assignment lets w keep its spawn
    // storage where it is large enough.
    w = table[static_cast<size_t>(c - 6 + (over - 1) % 6)];
    w.Number = n;
    for (auto& s : w.Spawns) {
        const __int128 count = s.Count;
        // Adding 99 before dividing rounds the increase up, so even a lone boss grows at once. In
        // wave 16, 1 boss becomes 1 + 105 / 100 = 2 and 20 fast become 20 + 219 / 100 = 22.
        s.Count = saturate(count + (6 * static_cast<__int128>(over) * count + 99) / 100);
    }
    const __int128 bonus = w.BonusCurrency;
    // Dividing by 20 is the 5 % step, rounded down: wave 16 pays 175 + 175 / 20 = 183.
    w.BonusCurrency = saturate(bonus + (static_cast<__int128>(over) * bonus) / 20);
}

// Accepts an enemy only if every special ability field tested here still has its neutral value. A
// new ability field in EnemyDef must be added to this list, or enemies using it would pass as
// plain.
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
    if (d.SpawnOnDeath.empty() && d.SpawnOnDeathCount == 0) return true;
    // A half-filled pair, an enemy without a count or a count without an enemy, is rejected
    // instead of being read as no spawn on death.
    if (d.SpawnOnDeath.empty() || d.SpawnOnDeathCount == 0 || d.SpawnOnDeathCount < 0) return false;
    return d.SpawnOnDeath == "swarm";
}

}  // namespace

std::optional<data::LevelDef> GetVersusLevel(int64_t id) {
    if (id != VersusLevelID) return std::nullopt;
    auto points = [](std::initializer_list<std::pair<double, double>> pts) {
        data::EnemyPath p;
        for (auto [x, y] : pts) p.Points.push_back({x, y});
        return p;
    };
    const auto rules = DefaultProductionVersusRules();
    data::LevelDef l;
    l.ID = VersusLevelID;
    l.Name = "Mirror Warde";
    l.Description = "Two isolated grids. One signal. Outlast the opposing core.";
    // The lanes mirror each other in height around the core's y of 565 (290 pairs with 840, 500
    // with 630), but their turns lie at different x positions. Both must end on CorePosition.
    l.Paths = {points({{320, 290}, {630, 290}, {630, 500}, {1060, 500}, {1060, 290}, {1460, 290}, {1800, 565}}),
               points({{320, 840}, {770, 840}, {770, 630}, {1200, 630}, {1200, 840}, {1540, 840}, {1800, 565}})};
    l.CorePosition = {1800, 565};
    l.StartingCurrency = rules.StartingCurrency;
    l.StartingLives = rules.StartingIntegrity;
    l.DifficultyMult = 1;
    return l;
}

std::vector<WaveDef> GetVersusWaves() { return authoredWaves(); }

bool GetVersusWave(int64_t n, const VersusRules& r, WaveDef& out) {
    out = {};
    return versusWaveInto(n, r, out);
}

// r only decides whether there is a wave; its values do not shape the result. Failure empties the
// fields one by one, because clear() keeps the vector's capacity for the next call, where
// assigning a fresh WaveDef could drop it.
bool versusWaveInto(int64_t n, const VersusRules& r, WaveDef& out) {
    if (n <= 0 || !r.Validate()) {
        out.Number = 0, out.Spawns.clear(), out.BonusCurrency = 0;
        return false;
    }
    waveFor(n, out);
    return true;
}

const std::vector<WaveDef>& versusAuthoredWaves() { return authoredWaves(); }

bool GetProductionVersusWave(int64_t n, const ProductionVersusRules& r, WaveDef& out) {
    out = {};
    if (n <= 0 || !r.Validate()) return false;
    waveFor(n, out);
    return true;
}

bool IsVersusEnemySupported(std::string_view id) {
    static constexpr std::string_view allowed[] = {"basic", "fast",    "tank",    "boss",
                                                   "swarm", "flying", "spawner", "shielded"};
    // Being on the list is not enough. The enemy's loaded definition must also be plain, so a data
    // change that gives a listed enemy a special ability takes it out of versus.
    if (std::find(std::begin(allowed), std::end(allowed), id) == std::end(allowed)) return false;
    const data::EnemyDef* d = data::GetEnemy(id);
    return d != nullptr && plainEnemy(*d);
}

std::vector<data::SkillID> ProductionVersusTowerKit::SkillIDs() const {
    // Modes come first, in slot order, and the ultimate last. ModeCount is a public field, so it
    // is capped at the array's size before it sets the copy range.
    std::vector<data::SkillID> out(ModeSkillIDs.begin(), ModeSkillIDs.begin() + std::min<size_t>(ModeCount, 3));
    if (!UltimateSkillID.empty()) out.push_back(UltimateSkillID);
    return out;
}

// Works on a local kit and moves it to out only after the last check, so a rejected tower never
// leaves a partial kit behind. Heroes and unknown towers have none.
bool ProductionVersusTowerKitFor(std::string_view tower, ProductionVersusTowerKit& out) {
    out = {};
    const data::TowerDef* def = data::GetTower(tower);
    if (def == nullptr || def->IsHero) return false;
    ProductionVersusTowerKit kit;
    kit.TowerID = std::string(tower);
    const auto modeTaken = [&](const data::SkillDef& s) {
        for (size_t i = 0; i < kit.ModeCount; ++i) {
            if (kit.ModeIDs[i] == s.ModeID || kit.ModeSkillIDs[i] == s.ID) return true;
        }
        return false;
    };
    for (const data::SkillDef* s : data::GetSkillsForTower(tower)) {
        if (s == nullptr || s->TowerID != tower) return false;
        // Mode slots fill in the order the skill list gives. A missing mode ID, a fourth mode, or
        // a repeated mode or skill ID rejects the whole tower, not just that skill.
        if (s->IsAlternateMode) {
            if (s->ModeID.empty() || kit.ModeCount >= 3 || modeTaken(*s)) return false;
            kit.ModeSkillIDs[kit.ModeCount] = s->ID;
            kit.ModeIDs[kit.ModeCount] = s->ModeID;
            ++kit.ModeCount;
        }
        // A tier 5 skill must be the tower's single ultimate and cannot double as a mode.
        // Lower-tier skills that are not modes are passed over.
        if (s->Tier == 5) {
            if (s->Path != "ultimate" || s->IsAlternateMode || !kit.UltimateSkillID.empty()) return false;
            kit.UltimateSkillID = s->ID;
        }
    }
    if (kit.ModeCount == 0 || kit.UltimateSkillID.empty()) return false;
    out = std::move(kit);
    return true;
}

}  // namespace hw::versus
