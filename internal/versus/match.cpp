/*
 * Builds a match of two arenas from one configuration and advances them together, one tick per
 * call. A step checks the whole input before it touches an arena, splits the commands by arena,
 * saves both states, and steps arena 0 and then arena 1. The match tick and outcome change only
 * after both arenas succeed; if one fails, the saved states are put back into both and the error
 * names the arena.
 */
#include "internal/versus/match.hpp"

#include <limits>

#include "internal/core/format.hpp"
#include "internal/versus/simulation.hpp"

namespace hw::versus {

Result<void> VersusMatchConfig::Validate() const {
    const auto k = [] { return Error(ErrInvalidVersusMatchConfig); };  // made only on failure
    if (MapID.empty()) return Fail(Errorf("%w: empty map id", k()));
    if (auto r = Rules.Validate(); !r) return Fail(Errorf("%w: %v", k(), r.error()));
    return Ok();
}

Result<VersusMatch> NewVersusMatch(const VersusMatchConfig& c) {
    if (auto v = c.Validate(); !v) return Fail(v.error());
    const Digest rulesHash = VersusRulesHash(c.Rules);
    std::optional<arena::Arena> made[2];
    // Both arenas get the same seed, map, rules and content hash; only the ID differs.
    for (arena::ArenaID id = 0; id < 2; ++id) {
        arena::ArenaConfig ac;
        ac.ID = id;
        ac.MapID = c.MapID;
        ac.RootSeed = c.RootSeed;
        ac.RulesVersion = c.Rules.Version;
        ac.TickRate = c.Rules.TickRate;
        ac.FixedWorkerCount = 1;
        ac.MaxCommandsPerTick = 256;
        ac.Bounds = arena::canonicalArenaBounds;
        ac.ContentHash = c.ContentHash;
        ac.RulesHash = rulesHash;
        auto a = arena::NewArena(ac);
        if (!a) return Fail(a.error());
        // The fresh state is read, given the starting currency and integrity, and installed again,
        // so its other parts stay as NewArena made them.
        auto s = a->FoundationState();
        s.Resources = {c.Rules.StartingCurrency, c.Rules.StartingIntegrity, 0, 0, 0};
        if (auto r = a->RestoreFoundationState(s); !r) return Fail(r.error());
        made[id] = std::move(*a);
    }
    VersusMatch m(c, std::move(*made[0]), std::move(*made[1]));
    // The capacity equals MaxCommandsPerTick, and clearing a list between steps keeps it, so a
    // full tick for one arena needs no reallocation.
    for (auto& s : m.split) s.Commands.reserve(256);
    return m;
}

Result<VersusMatchStepResult> VersusMatch::Step(const VersusMatchStepInput& in, arena::ArenaSimulation* sim0,
                                                arena::ArenaSimulation* sim1) {
    const auto k = [] { return Error(ErrInvalidVersusStepInput); };  // made only on failure
    if (result != versusUndecided) return Fail(Error(ErrVersusMatchComplete));
    // The maximum is tested first because tick + 1 would wrap to 0 there. After tick 7 only 8 is
    // accepted; a repeated 7 or a skip to 9 fails.
    if (tick == std::numeric_limits<uint64_t>::max() || in.Tick != tick + 1)
        return Fail(Errorf("%w: tick %d after %d", k(), in.Tick, tick));
    if (sim0 == nullptr || sim1 == nullptr) return Fail(Errorf("%w: nil simulation", k()));
    for (auto& s : split) s.Commands.clear();
    for (size_t i = 0; i < in.Commands.size(); ++i) {
        const auto& c = in.Commands[i];
        if (c.ArenaID > 1 || c.Actor > 1 || c.Actor != c.ArenaID) return Fail(Errorf("%w: command %d seat/arena routing", k(), i));
        // The order must rise strictly over the whole list, not per arena: orders 3, 5, 5 fail at
        // index 2. Splitting in list order then keeps each arena's commands sorted.
        if (i > 0 && c.CommitOrder <= in.Commands[i - 1].CommitOrder) return Fail(Errorf("%w: command %d commit order", k(), i));
    }
    for (const auto& c : in.Commands) split[c.ArenaID].Commands.push_back(c);
    // Both states are saved before either arena moves, because arena 0 has already advanced when
    // arena 1 fails.
    backup[0] = arenas[0].FoundationState();
    backup[1] = arenas[1].FoundationState();
    VersusMatchStepResult out;
    arena::ArenaSimulation* sims[2] = {sim0, sim1};
    for (size_t j = 0; j < 2; ++j) {
        split[j].Tick = in.Tick;
        auto r = arenas[j].Step(split[j], sims[j]);
        if (!r) {
            (void)arenas[0].RestoreFoundationState(backup[0]);
            (void)arenas[1].RestoreFoundationState(backup[1]);
            return Fail(Errorf("arena %d: %w", j, r.error()));
        }
        out.Arenas[j] = *r;
    }
    tick = in.Tick;
    const auto lost = [](const arena::ArenaView& v) { return v.Resources.Integrity == 0 || v.Terminal == 1; };
    // Both losses are read before either is judged, so two arenas lost on the same tick make a
    // draw. The cap is tested last, so a loss on the cap tick still gives the other seat the win.
    const bool lost0 = lost(arenas[0].View()), lost1 = lost(arenas[1].View());
    if (lost0 && lost1) {
        result = versusDraw;
    } else if (lost0) {
        result = versusSeat1Won;
    } else if (lost1) {
        result = versusSeat0Won;
    } else if (in.Tick >= config.Rules.MatchCapTicks) {
        result = versusDraw;
    }
    out.Tick = in.Tick;
    out.Result = result;
    return out;
}

}  // namespace hw::versus
