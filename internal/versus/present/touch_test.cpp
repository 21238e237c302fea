#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/versus/present/touch.hpp"

namespace hw::versus::present {
namespace {

// One tick of touches: those down now, by id and place; a touch absent from
// the previous tick starts in this one.
struct touchAt {
    uint64_t id;
    double x, y;
};
using tick = std::vector<touchAt>;

struct rig {
    versusViewState v;
    versusTouchViewPointer p;
    bool live = true;
    std::optional<ArenaViewportRect> hud;
    tick previous;
    std::vector<versusViewControlAnswer> answers;

    void run(const std::vector<tick>& ticks) {
        for (const tick& now : ticks) {
            versusTouchViewInput in;
            in.Metrics = versusPresentationMetricsFor({});
            in.LiveMatch = live;
            in.HUDPanel = hud;
            for (const touchAt& t : now) {
                in.Active.push_back({t.id, t.x, t.y});
                bool seen = false;
                for (const touchAt& q : previous) seen |= q.id == t.id;
                if (!seen) in.Started.push_back({t.id, t.x, t.y});
            }
            const auto a = updateVersusTouchViewControls(v, p, in);
            v.update(a.Peek, a.ToggleSplit);
            answers.push_back(a);
            previous = now;
        }
    }
};

// A lift is still consumed in its tick; the lists are empty after it.
// Desktop picture-in-picture: hide button near (1860, 100), drag handle
// near (1500, 100), opponent viewport around (1600, 300), local arena at (900, 500).
TEST(VersusTouchViewControls, Gestures) {
    struct Case {
        const char* name;
        bool live;
        std::vector<tick> ticks;
        uint8_t mode;
        std::vector<versusViewControlAnswer> want;
    };
    const Case cases[] = {
        {"hide button: card, owned until it lifts", true, {{{1, 1860, 100}}, {{1, 1860, 100}}, {}},
         versusViewModeCard, {{false, false, true}, {false, false, true}, {false, false, true}}},
        {"handle tap toggles split on lifting", true, {{{1, 1500, 100}}, {{1, 1503, 100}}, {}},
         versusViewModeSplit, {{false, false, true}, {false, false, true}, {false, true, true}}},
        {"handle dragged past the threshold moves, no split", true, {{{1, 1500, 100}}, {{1, 1494, 100}}, {}},
         versusViewModePIP, {{false, false, true}, {false, false, true}, {false, false, true}}},
        {"viewer: a handle touch toggles split at once", false, {{{1, 1500, 100}}, {}}, versusViewModeSplit,
         {{false, true, true}, {false, false, true}}},
        {"viewport held: peek until it lifts", true, {{{1, 1600, 300}}, {{1, 1600, 300}}, {}}, versusViewModePIP,
         {{true, false, true}, {true, false, true}, {false, false, true}}},
        // Both begin in one tick: once peeking, a new touch is owned but holds no peek.
        {"two peeking touches: peek lasts until both lift", true,
         {{{1, 1600, 300}, {2, 1610, 310}}, {{1, 1600, 300}, {2, 1610, 310}}, {{2, 1610, 310}}, {}}, versusViewModePIP,
         {{true, false, true}, {true, false, true}, {true, false, true}, {false, false, true}}},
        {"the local arena is left alone", true, {{{1, 900, 500}}}, versusViewModePIP, {{false, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig r;
        r.live = c.live;
        r.run(c.ticks);
        EXPECT_EQ(r.v.mode(), c.mode);
        EXPECT_EQ(r.answers, c.want);
        if (c.ticks.back().empty()) { EXPECT_TRUE(r.p.ownedTouchIDs.empty() && r.p.peekTouchIDs.empty()); }
    }
}

TEST(VersusTouchViewControls, PeekTakesEveryNewTouchButTheHUDs) {
    rig r;
    r.hud = ArenaViewportRect{770, 905, 660, 96};
    // Holding the viewport peeks; a second touch on the local side while
    // peeking is taken too, one on the HUD panel is not.
    r.run({{{1, 1600, 300}}, {{1, 1600, 300}, {2, 900, 500}}, {{1, 1600, 300}, {2, 900, 500}, {3, 900, 950}}});
    EXPECT_EQ(r.v.mode(), versusViewModePeek);
    EXPECT_EQ(r.p.ownedTouchIDs, (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(r.p.peekTouchIDs, (std::vector<uint64_t>{1}));
    EXPECT_EQ(r.p.touchIDs, (std::vector<uint64_t>{1, 2, 3}));
}

TEST(VersusTouchViewControls, AnInvalidLayoutEmptiesTheLists) {
    rig r;
    r.run({{{1, 1600, 300}}});
    ASSERT_FALSE(r.p.ownedTouchIDs.empty());
    versusTouchViewInput in;  // zero metrics: no layout fits
    in.Started = {{2, 1860, 100}};
    EXPECT_EQ(updateVersusTouchViewControls(r.v, r.p, in), (versusViewControlAnswer{}));
    EXPECT_TRUE(r.p.ownedTouchIDs.empty());
    EXPECT_TRUE(r.p.peekTouchIDs.empty());
}

// A touch that starts on the director HUD presses it once, at its start, and
// stays owned until it lifts; the view controls then leave it alone.
TEST(VersusTouchViewControls, DirectorHUDTouches) {
    const auto hud = newVersusDirectorHUDLayout(versusPresentationMetricsFor({}));
    ASSERT_TRUE(hud.Ok);
    const versusDirectorCommandHUDState on{true, "READY"};
    const ArenaViewportRect r = hud.Value.RushButton;
    std::vector<std::string> asked;
    const auto request = [&](std::string_view s) {
        asked.emplace_back(s);
        return true;
    };
    rig view;
    view.hud = hud.Value.Panel;
    const std::vector<versusTouchSample> first{{7, r.X + 5, r.Y + 5}};
    EXPECT_TRUE(activateVersusDirectorHUDTouches(on, on, first, hud.Value, request, view.p));
    view.run({{{7, r.X + 5, r.Y + 5}}});
    // Held: no second press, and the owned list keeps it consumed.
    EXPECT_FALSE(activateVersusDirectorHUDTouches(on, on, {}, hud.Value, request, view.p));
    EXPECT_TRUE(view.answers.back().Consumed);
    EXPECT_EQ(asked, (std::vector<std::string>{"rush"}));
    EXPECT_EQ(view.p.ownedTouchIDs, (std::vector<uint64_t>{7}));
    view.run({{}});
    EXPECT_TRUE(view.p.ownedTouchIDs.empty());
    // Off the panel nothing is taken.
    EXPECT_FALSE(activateVersusDirectorHUDTouches(on, on, {{8, 100, 100}}, hud.Value, request, view.p));
}

TEST(VersusTouchViewControls, ListsKeepOrderAndNoDuplicates) {
    std::vector<uint64_t> ids;
    for (uint64_t id : {3u, 1u, 3u, 2u}) appendVersusTouchID(ids, id);
    EXPECT_EQ(ids, (std::vector<uint64_t>{3, 1, 2}));
    retainActiveVersusTouchIDs(ids, {{2, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(ids, (std::vector<uint64_t>{3, 2}));
}

}  // namespace
}  // namespace hw::versus::present
