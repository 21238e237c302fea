/*
 * Checks the view state's mode changes, the drag gesture's threshold and offset, and the action
 * found at given points of each layout. Each test runs a table of named cases, with a fresh state
 * or gesture per case where one is needed, so no row depends on another. The point tests use
 * layouts built from the default metrics, so their coordinates hold for that screen only.
 */
#include <gtest/gtest.h>

#include <functional>

#include "internal/versus/present/view.hpp"

namespace hw::versus::present {
namespace {

// The mode table: each event from a starting state and the mode it leads to.
TEST(VersusView, Transitions) {
    using Ev = std::function<void(versusViewState&)>;
    // Passes peek as false, so this event would also end a peek that is being held.
    const Ev split = [](versusViewState& v) { v.update(false, true); };
    const Ev pip = [](versusViewState& v) { v.togglePIP(); };
    const Ev hide = [](versusViewState& v) { EXPECT_TRUE(v.applyPIPVisibilityAction(versusViewActionHidePIP)); };
    const Ev show = [](versusViewState& v) { EXPECT_TRUE(v.applyPIPVisibilityAction(versusViewActionShowPIP)); };
    const Ev peek = [](versusViewState& v) { v.update(true, false); };
    const Ev release = [](versusViewState& v) { v.update(false, false); };
    struct Case {
        const char* name;
        std::vector<Ev> events;
        uint8_t want;
    };
    // The rows that leave split differ on purpose: flipping split off returns to the earlier
    // window or card, while the hide key clears split and sets hidden. Hence "split, hide key"
    // ends on the card, and only a second press shows the window.
    const Case cases[] = {
        {"start", {}, versusViewModePIP},
        {"window, split", {split}, versusViewModeSplit},
        {"window, hide key", {pip}, versusViewModeCard},
        {"window, hide button", {hide}, versusViewModeCard},
        {"split, split", {split, split}, versusViewModePIP},
        {"split back to a hidden window", {pip, split, split}, versusViewModeCard},
        {"split, hide key", {split, pip}, versusViewModeCard},
        {"split, hide key twice", {split, pip, pip}, versusViewModePIP},
        {"card, hide key", {pip, pip}, versusViewModePIP},
        {"card, press", {hide, show}, versusViewModePIP},
        {"card, split", {pip, split}, versusViewModeSplit},
        {"peek over split", {split, peek}, versusViewModePeek},
        {"peek released", {split, peek, release}, versusViewModeSplit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        versusViewState v;
        for (const Ev& e : c.events) e(v);
        EXPECT_EQ(v.mode(), c.want);
    }
    // Peek is no visibility action, so it must be refused. The anchor is a fraction of 0 to 1 on
    // each axis, so -1 and 2 are clamped to 0 and 1.
    versusViewState v;
    EXPECT_FALSE(v.applyPIPVisibilityAction(versusViewActionPeek));
    v.setPIPAnchor(-1, 2);
    EXPECT_EQ(v.pipAnchor, (std::array<double, 2>{0, 1}));
    EXPECT_TRUE(v.presentationMetrics({}).PIPAnchorSet);
    v.reset();
    EXPECT_FALSE(v.pipAnchorSet);
}

// Threshold: 0.14 of the touch size, at least 6 and at most 12.
TEST(VersusView, DragGesture) {
    struct Case {
        const char* name;
        std::vector<geom::Vec2> moves;
        double touch;
        bool moved, tap;
    };
    // A touch of 42 gives a threshold of 6: 5.9 pixels stay a tap, exactly 6 are a drag. A touch
    // of 200 would give 28 but is capped at 12, so 11 pixels are still a tap. Moving back to the
    // start does not undo a drag.
    const Case cases[] = {
        {"still", {}, 42, false, true},
        {"below threshold", {{105.9, 100}}, 42, false, true},
        {"six pixels", {{106, 100}}, 42, true, false},
        {"moved then back", {{120, 100}, {100, 100}}, 42, true, false},
        {"large touch raises to 12", {{111, 100}}, 200, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        versusPIPDragGesture g;
        // Grabs the frame 10 right of and 20 below its top left corner; the frame must keep that
        // offset, hence the 10 subtracted below.
        g.begin({100, 100}, {90, 80});
        dragMove last;
        for (auto p : c.moves) last = g.move(p, c.touch);
        EXPECT_EQ(g.moved, c.moved);
        if (c.moved) { EXPECT_EQ(last.TopLeft.X, c.moves.back().X - 10); }
        EXPECT_EQ(g.end(), c.tap);
        EXPECT_FALSE(g.active);
    }
    // A move without a begin must not yield a position, however far the point is.
    versusPIPDragGesture idle;
    EXPECT_FALSE(idle.move({500, 500}, 42).Ok);
}

TEST(VersusView, PointerActions) {
    const auto m = versusPresentationMetricsFor({});
    const auto pip = NewVersusPresentationLayoutWithMetrics(m, versusViewModePIP, 0).Value;
    const auto split = NewVersusPresentationLayoutWithMetrics(m, versusViewModeSplit, 0).Value;
    const auto card = NewVersusPresentationLayoutWithMetrics(m, versusViewModeCard, 0).Value;
    const auto peek = NewVersusPresentationLayoutWithMetrics(m, versusViewModePeek, 0).Value;
    struct Case {
        const char* name;
        const VersusPresentationLayout* l;
        double x, y;
        uint8_t want;
    };
    // The left edge row pins that a rectangle includes its own edge. The peek row expects no
    // action, since that mode offers no control of its own.
    const Case cases[] = {
        {"hide button", &pip, 1860, 100, versusViewActionHidePIP},
        {"hide button's left edge", &pip, 1831.84, 100, versusViewActionHidePIP},
        {"drag handle", &pip, 1500, 100, versusViewActionDragPIP},
        {"window", &pip, 1600, 300, versusViewActionPeek},
        {"local arena", &pip, 900, 500, versusViewActionNone},
        {"split label", &split, 1200, 30, versusViewActionSplitReturn},
        {"split viewport", &split, 1200, 400, versusViewActionPeek},
        {"split local", &split, 400, 400, versusViewActionNone},
        {"card", &card, 1600, 100, versusViewActionShowPIP},
        {"peek", &peek, 900, 500, versusViewActionNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(versusPointerViewAction(c.x, c.y, *c.l), c.want);
    }
}

}  // namespace
}  // namespace hw::versus::present
