/*
 * Picks the towers that pay for a rewind, rolls a corruption effect for each and puts it into
 * force. corruptRandomTowers shuffles the candidates, then each chosen tower is cleansed if it was
 * already corrupted, gets an effect that suits it, and has its effect state, synergies and label
 * updated. The random draws all come from the world's simulation generator, so adding, dropping or
 * reordering one shifts every later result taken from it. The displacement effect also uses the
 * tile search at the end to find its tower a new place.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "internal/data/escalation.hpp"
#include "internal/data/random_source.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/reprise/corruption_codex.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"

namespace hw::gameplay {

namespace {

// Bounds the random retries. After this many misses the roll functions turn to a fixed scan, so
// they end even when few effects fit.
constexpr int64_t rollAttempts = 12;
constexpr int64_t tileAttempts = 20;
// The area spans x from 300 to 1900 and y from 70 to 1060.
constexpr double repriseCorruptionAreaX = 300, repriseCorruptionAreaY = 70, repriseCorruptionAreaW = 1600, repriseCorruptionAreaH = 990;
constexpr double routeClearance = 45, towerClearance = 20;
constexpr std::array<std::string_view, 4> elementShiftTypes{"pulse", "slowing", "poison", "splash"};

// The content's corruption draws take a random source: this one is the encounter's generator.
class simSource final : public data::RandomSource {
public:
    explicit simSource(Rand& r) : r(r) {}
    int64_t Intn(int64_t n) override { return r.Intn(n); }
    double Float64() override { return r.Float64(); }
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override { r.Shuffle(n, swap); }

private:
    // Held by reference, so draws made through the adapter advance the world's generator and not a
    // copy of it.
    Rand& r;
};

bool oneOf(std::string_view id, std::initializer_list<std::string_view> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool nonTargeting(std::string_view id) { return oneOf(id, {"nexus", "prism", "tempo", "hero_crescendo"}); }
bool nonProjectile(std::string_view id) {
    return nonTargeting(id) || oneOf(id, {"beam", "drone", "tesla", "sentinel", "disruptor"});
}

// An index outside the table gives -1, which lets callers compare categories without a bounds
// check of their own.
int64_t categoryOf(int64_t effect) {
    const auto& table = data::CorruptionEffects();
    return effect >= 0 && effect < int64_t(table.size()) ? int64_t(table[size_t(effect)].Category) : -1;
}

// Tries weighted rolls first and then takes the lowest numbered effect that fits. The number of
// draws depends on how many rolls were refused.
int64_t rollCompatible(repriseRoom s, Tower* t, int64_t depth, double bias) {
    simSource rng(s.world().simRNG);
    for (int64_t i = 0; i < rollAttempts; ++i) {
        int64_t e = data::RollCorruptionEffect(rng, depth, bias).first;
        if (corruptionEffectCompatible(s, t, e)) return e;
    }
    for (int64_t e = 1; e <= 15; ++e)
        if (corruptionEffectCompatible(s, t, e)) return e;
    // Reached only for a tower without a definition: effects 6, 7, 8 and 15 fit any tower that has
    // one, so the scan above stops at 6 at the latest.
    return 15;
}

// Draws among the effects of one category by their weight at this depth. Effect 0 is left out
// because it means no corruption.
int64_t rollByCategory(repriseRoom s, int64_t depth, int64_t category) {
    const int64_t d = std::clamp<int64_t>(depth, 0, 2);
    const auto& table = data::CorruptionEffects();
    double sum = 0;
    for (const auto& e : table)
        if (int64_t(e.Category) == category && e.ID != 0) sum += e.Weight[size_t(d)];
    simSource rng(s.world().simRNG);
    if (sum > 0) {
        // With weights 2, 3 and 5 and a draw of 0.4, the mark is 4. The running sum goes from 2 to
        // 5 and passes it at the second effect.
        double u = rng.Float64(), run = 0;
        for (const auto& e : table) {
            if (int64_t(e.Category) != category || e.ID == 0) continue;
            run += e.Weight[size_t(d)];
            if (run > sum * u) return e.ID;
        }
    }
    // Used when the category has no weight at this depth. The result may then belong to another
    // category.
    return data::RollCorruptionEffect(rng, depth, 0).first;
}

int64_t rollCompatibleByCategory(repriseRoom s, Tower* t, int64_t depth, int64_t category) {
    for (int64_t i = 0; i < rollAttempts; ++i) {
        int64_t e = rollByCategory(s, depth, category);
        if (corruptionEffectCompatible(s, t, e)) return e;
    }
    // The scan keeps to the category and to effects that carry weight at this depth. For a
    // category of zero or more, the -1 from categoryOf stops the test before the table is indexed
    // past its end.
    const auto& table = data::CorruptionEffects();
    const size_t d = size_t(std::clamp<int64_t>(depth, 0, 2));
    for (int64_t e = 1; e <= 15; ++e)
        if (categoryOf(e) == category && table[size_t(e)].Weight[d] > 0 && corruptionEffectCompatible(s, t, e)) return e;
    // If nothing in the category fits the tower, the category is given up rather than the
    // corruption.
    return rollCompatible(s, t, depth, 0);
}

// Sets the starting state that an effect needs. It relies on CorruptionEffect being assigned
// already, and effects without such state fall through to the default.
void initCorruptionEffect(repriseRoom s, Tower* t) {
    World& w = s.world();
    switch (t->CorruptionEffect) {
        case corruptionEffect::fixation:
            t->CorruptFixationTarget = t->Target.E;
            // The generation is kept beside the pointer, so the enemy first fixed on can be told
            // from another one found later at the same address.
            if (t->Target.E != nullptr) t->CorruptFixationGen = t->Target.E->Generation;
            break;
        case corruptionEffect::stutter: t->CorruptStutterPhase = 0; break;
        case corruptionEffect::amnesia:
            // The level is saved before it drops: a tower at level 3 remembers 3 and continues at
            // 2. At level 0 there is nothing to take away.
            t->CorruptAmnesiaLevel = t->Level;
            if (t->Level > 0) --t->Level;
            break;
        case corruptionEffect::leakingRange: t->CorruptLeakingPhase = 0; break;
        case corruptionEffect::overclock:
            t->CorruptOverclockPhase = 0;
            t->CorruptOverclockTimer = 8;
            break;
        case corruptionEffect::elementShift:
            t->CorruptElementType = w.simRNG.Intn(int64_t(elementShiftTypes.size()));
            t->CorruptElementTimer = 0;
            break;
        case corruptionEffect::displacement: {
            // The origin must be saved before the move. When no free tile is found the tower
            // stays, and both positions are equal.
            t->CorruptDisplacedFrom = t->Pos;
            auto [found, x, y] = findRandomEmptyTile(s, t->Pos.X, t->Pos.Y);
            if (found) t->Pos = {x, y};
            w.markTowerSpatialDirty();
            break;
        }
        default: break;
    }
}

// Any other category gives a fully transparent colour.
data::Color labelColor(data::CorruptionCategory c) {
    switch (c) {
        case data::CorruptionCategory::Negative: return {255, 60, 200, 255};
        case data::CorruptionCategory::Positive: return {60, 255, 120, 255};
        case data::CorruptionCategory::Chaotic: return {255, 220, 60, 255};
    }
    return {0, 0, 0, 0};
}

void applyRolled(repriseRoom s, Tower* t, int64_t depth, int64_t effect) {
    World& w = s.world();
    t->CorruptionEffect = corruptionEffect(effect);
    t->CorruptionDepth = depth;
    // The order matters from here. The effect may move the tower or lower its level, so synergies
    // are recalculated after it, and the label then rises from the final position.
    t->CorruptionTimer = 0;
    initCorruptionEffect(s, t);
    recalculateSynergies(w);
    const auto& table = data::CorruptionEffects();
    // Guards the table lookups below against effect 0 and numbers past the end of the table.
    const bool known = effect > 0 && effect < int64_t(table.size());
    // The effect's name rises over the tower in its category's colour.
    if (known) {
        const data::CorruptionEffectDef& def = table[size_t(effect)];
        spawnFloatingText(w, def.Name, labelColor(def.Category), t->Pos.X, t->Pos.Y);
    }
    // The glossary's corruptions page lists what a player has met; seated
    // matches and performance tests keep no profile record.
    auto* codex = dynamic_cast<corruptionCodexStore*>(s.host().saveManager);
    // The cast gives null for a save manager that does not keep this list, and the record is then
    // skipped.
    if (codex != nullptr && !s.dev().devConsolePerfTest && w.gameMode != ModeVersus && w.gameMode != ModeCoop && known)
        codex->MarkCorruptionSeen(table[size_t(effect)].Name);
}

// Depth of the next corruption; a corrupted tower is cleansed first.
int64_t deepen(repriseRoom s, Tower* t) {
    if (t->CorruptionEffect == corruptionEffect::none) return 0;
    // Read before the cleansing, which must not be allowed to lose the old depth. A clean tower
    // starts at 0, the next corruptions give 1 and 2, and further ones stay at 2.
    int64_t depth = std::min<int64_t>(t->CorruptionDepth + 1, 2);
    ClearCorruption(*t, s.world().worldScale);
    return depth;
}

}  // namespace

// Decides whether an effect can do anything useful on this tower, from its type and active mode.
// It draws nothing random, so calling it more often does not disturb the simulation.
bool corruptionEffectCompatible(repriseRoomView s, const Tower* t, int64_t effect) {
    const data::TowerDef* def = towerDef(t);
    if (def == nullptr) return false;
    const std::string_view id = def->ID;
    const bool ice = t->ActiveMode == ModeIceStorm, freeze = t->ActiveMode == ModeFreezeRay;
    switch (effect) {
        case 0: return false;
        case 1:
        case 3:
        case 9:
        case 12:
        case 14:
            // Freeze ray is tested first and accepts these effects for any tower type, while ice
            // storm accepts them only for the five listed types.
            if (freeze) return true;
            if (ice) return oneOf(id, {"beam", "drone", "tesla", "sentinel", "disruptor"});
            return !nonTargeting(id);
        case 2:
        case 4:
        case 11:
        // These effects need a tower that fires projectiles, and neither of the two special modes
        // counts as one.
        case 13: return !(ice || freeze) && !nonProjectile(id);
        case 5: return ice || freeze || !nonTargeting(id);
        // The wildcard depends on the rest of the field, so the same tower can accept it at one
        // moment and refuse it later.
        case 10: return countCorruptWildcardCandidates(s.world(), t) > 0;
        default: return true;
    }
}

void applyCorruptionEffect(repriseRoom s, Tower* t, double bias) {
    if (t == nullptr) return;
    // Cleansing comes before the roll, so compatibility is judged on the tower without its old
    // effect.
    int64_t depth = deepen(s, t);
    applyRolled(s, t, depth, rollCompatible(s, t, depth, bias));
}

void applyCorruptionEffectByCategory(repriseRoom s, Tower* t, int64_t category, double bias) {
    (void)bias;
    if (t == nullptr) return;
    int64_t depth = deepen(s, t);
    applyRolled(s, t, depth, rollCompatibleByCategory(s, t, depth, category));
}

void corruptRandomTowers(repriseRoom s, int64_t count) {
    World& w = s.world();
    sceneRepriseState& rs = s.run();
    // Mastery lowers the price: a count of 3 with a reduction of 1 corrupts 2 towers. At zero or
    // below, the function returns before drawing anything.
    const int64_t n = count - w.match.masteryPerks.CorruptReduction;
    if (n <= 0 || w.towers.empty()) return;
    // The list belongs to the scene state and is reused, so clearing it keeps its memory for the
    // next rewind.
    std::vector<Tower*>& c = rs.repriseCandidates;
    c.clear();
    // In seat play only the asking seat's own towers pay for its rewind.
    const bool seatPlay = networkedSeatPlay(s);
    const int64_t seat = rs.repriseActivatingPlayer;
    for (Tower* t : w.towers)
        if (t != nullptr && (!seatPlay || t->OwnerID == seat)) c.push_back(t);
    if (c.empty()) return;
    // Shuffling once and taking the front of the list means no tower is picked twice in one call.
    w.simRNG.Shuffle(int64_t(c.size()), [&](int64_t i, int64_t j) { std::swap(c[size_t(i)], c[size_t(j)]); });
    const double bias = w.match.masteryPerks.CorruptResistShift;
    // Without motif, the test in the loop stops before its draw, so only motif runs spend this
    // extra number per tower.
    const bool motif = rs.repriseState != nullptr && rs.repriseState->MutationID == "motif";
    for (int64_t i = 0; i < std::min<int64_t>(n, int64_t(c.size())); ++i) {
        // Motif favours a positive effect four times in ten.
        if (motif && w.simRNG.Float64() < 0.4) {
            applyCorruptionEffectByCategory(s, c[size_t(i)], 1, bias);
        } else {
            applyCorruptionEffect(s, c[size_t(i)], bias);
        }
    }
}

// Looks for a random spot away from routes and towers. On failure it returns false together with
// the coordinates it was given.
std::tuple<bool, double, double> findRandomEmptyTile(repriseRoom s, double x, double y) {
    World& w = s.world();
    for (int64_t k = 0; k < tileAttempts; ++k) {
        // Two separate initialisers fix the order of the draws, x before y. As arguments of one
        // call their order would be left to the compiler.
        const double u1 = w.simRNG.Float64(), u2 = w.simRNG.Float64();
        const double cx = repriseCorruptionAreaX + repriseCorruptionAreaW * u1, cy = repriseCorruptionAreaY + repriseCorruptionAreaH * u2;
        if (isOnPath(w, cx, cy, routeClearance)) continue;
        bool clear = true;
        for (const Tower* t : w.towers) {
            const data::TowerDef* d = towerDef(t);
            // A tower of size 30 blocks a circle of radius 50 around its centre. A spot at exactly
            // that distance is still accepted.
            const double r = (d != nullptr ? d->Size : 0) + towerClearance;
            const double dx = t->Pos.X - cx, dy = t->Pos.Y - cy;
            if (dx * dx + dy * dy < r * r) {
                clear = false;
                break;
            }
        }
        if (clear) return {true, cx, cy};
    }
    return {false, x, y};
}

}  // namespace hw::gameplay
