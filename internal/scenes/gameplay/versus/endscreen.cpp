/*
 * Collects what a versus end screen shows into one plain struct, reading the scene afresh on each
 * call. Two small adapters wrap scene views so that the summary builder can ask about a match and
 * its arenas without knowing the scene types. The same call then fills the result, career pointers
 * and per-seat figures straight from the scene it was given. The adapters last for that one call,
 * but the career pointers in the result refer to data held elsewhere, so the result must not be
 * kept past the scene.
 */
#include "internal/scenes/gameplay/versus/endscreen.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/parts/versus_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/versus/live/result.hpp"

namespace hw::gameplay {

namespace present = versus::present;

namespace {

// A negative owner counts every tower, and null slots are skipped. With owners 0, 0 and 1, asking
// for 0 gives 2 and asking for -1 gives 3.
int64_t standingTowers(const World& w, int owner) {
    int64_t n = 0;
    for (const Tower* t : w.towers)
        if (t != nullptr && (owner < 0 || t->OwnerID == owner)) ++n;
    return n;
}

// Difficulties 1 to 5 mean a bot match; 0 or 6 does not.
bool botMatchOf(sceneView s) {
    const int64_t d = s.modeStates().mp.versusBotDifficulty;
    return d >= 1 && d <= 5;
}

class arenaRow final : public present::versusEndScreenArena {
public:
    explicit arenaRow(sceneView s) : s(s) {}
    int64_t Lives() const override { return s.world().lives; }
    int64_t StartingLives() const override { return s.world().startingLives; }
    int64_t WaveNumber() const override { return s.waveDirector().waveMgr.WaveNumber; }
    int64_t PresentTowers() const override { return standingTowers(s.world(), -1); }
    // An isolated arena keeps no seat scores: its damage is the whole arena's.
    std::optional<int64_t> PlayerScore(arena::ArenaID) const override { return std::nullopt; }
    int64_t DamageScore(arena::ArenaID) const override {
        return versus::live::versusScoreInt(s.world().totalDamageDealt.load(std::memory_order_relaxed));
    }

private:
    sceneView s;
};

// Both rows are filled together, and only when there is an opponent, so a filled other row also
// proves that the own row can be dereferenced.
class liveMatch final : public present::versusEndScreenMatch {
public:
    explicit liveMatch(sceneView root) : root(root), v(root.versus()) {
        if (const Scene* o = v.opponent()) {
            const sceneView opponent(*o);
            own.emplace(root);
            other.emplace(opponent);
            otherArena = opponent.versus().arenaID();
        }
    }
    bool LiveRoot() const override {
        return root.world().gameMode == ModeVersus && !root.world().versusArenaChild && v.paired();
    }
    bool HasOpponent() const override { return other.has_value(); }
    arena::ArenaID LocalArena() const override { return v.arenaID(); }
    uint8_t Result() const override { return v.competitive().result; }
    uint64_t MatchTicks() const override { return v.session() != nullptr ? v.session()->matchTicks : 0; }
    bool BotMatch() const override { return botMatchOf(root); }
    const present::versusEndScreenArena* ArenaForSeat(arena::ArenaID seat) const override {
        if (!other) return nullptr;
        if (seat == v.arenaID()) return &*own;
        if (seat == otherArena) return &*other;
        return nullptr;
    }

private:
    sceneView root;
    const sceneVersus& v;
    std::optional<arenaRow> own, other;
    // Read only after the other row is known to exist, so the default 0 is never mistaken for a
    // real arena.
    uint8_t otherArena = 0;
};

}  // namespace

versusEndScreenFacts versusEndScreenFactsOf(sceneView s) {
    versusEndScreenFacts f;
    const sceneVersus& v = s.versus();
    const World& w = s.world();
    f.live = present::liveVersusEndScreenSummary(liveMatch(s));
    f.result = v.competitive().result;
    f.localSeat = int(s.modeStates().localPlayerID);
    f.botMatch = botMatchOf(s);
    f.career = versusCareerPresentationOf(s);
    f.careerResult = &v.competitive().career;
    // Towers are split by owner within this scene's world alone; an opponent's separate arena is
    // not counted here.
    for (int seat = 0; seat < 2; ++seat) {
        f.seatScore[size_t(seat)] = versus::live::versusScoreInt(v.competitive().damage[size_t(seat)]);
        f.seatTowers[size_t(seat)] = standingTowers(w, seat);
    }
    // A negative life count is shown as 0.
    f.lives = std::max<int64_t>(0, w.lives);
    f.wave = s.waveDirector().waveMgr.WaveNumber;
    return f;
}

}  // namespace hw::gameplay
