/*
 * Drives the mouse view controls with scripted pointer steps and checks the answers and the
 * resulting view mode. A small rig plays the part of the per-tick caller: it derives the press
 * from the previous step, calls the controls and applies their answer to the view state. The tests
 * cover presses, a drag past the edge, a press on the HUD panel and the hint text. The coordinates
 * are reference pixels that fit the layout of the default metrics.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "internal/versus/present/controls.hpp"

namespace hw::versus::present {
namespace {

// One pointer over a few ticks: each step is where it is and whether the button is down.
struct step {
    double x, y;
    bool down;
};

// View, pointer state and wasDown live across steps and across run calls, so a press can span
// several ticks. One answer is stored per step.
struct rig {
    versusViewState v;
    versusMouseViewPointer p;
    bool wasDown = false;
    std::vector<versusViewControlAnswer> answers;

    void run(const std::vector<step>& steps, bool touch = false, std::optional<ArenaViewportRect> hud = {}) {
        for (const step& s : steps) {
            versusMouseViewInput in;
            in.Metrics = versusPresentationMetricsFor({});
            // Only the change from up to down counts as a press; a held button reaches the
            // controls through Sample alone.
            in.MousePressed = s.down && !wasDown;
            in.TouchActive = touch;
            in.HUDPanel = hud;
            // The gamepad argument is ignored and GamepadPressed stays false, so these runs
            // exercise the mouse path.
            in.Sample = [&](bool) { return versusPointerSample{s.down, s.down && !wasDown, s.x, s.y}; };
            const auto a = updateVersusMouseViewControls(v, p, in);
            // The tick's own update, as the per-tick entry makes it.
            v.update(a.Peek, a.ToggleSplit);
            answers.push_back(a);
            wasDown = s.down;
        }
    }
};

TEST(VersusMouseViewControls, Presses) {
    struct Case {
        const char* name;
        std::vector<step> steps;
        bool touch;
        uint8_t mode;
        std::vector<versusViewControlAnswer> want;
    };
    // The hide button acts on the press, and the two later ticks are consumed with no further
    // effect. The handle moves five pixels, from 1500 to 1505, which still counts as a tap, so the
    // toggle arrives with the release. The touch case repeats the hide press and expects nothing
    // to change.
    const Case cases[] = {
        {"hide button: card, consumed until release", {{1860, 100, true}, {1860, 100, true}, {1860, 100, false}}, false,
         versusViewModeCard, {{false, false, true}, {false, false, true}, {false, false, true}}},
        {"handle tap toggles split", {{1500, 100, true}, {1505, 100, true}, {1505, 100, false}}, false,
         versusViewModeSplit, {{false, false, true}, {false, false, true}, {false, true, true}}},
        {"window held: peek", {{1600, 300, true}, {1600, 300, true}}, false, versusViewModePeek,
         {{true, false, true}, {true, false, true}}},
        {"peek ends on release", {{1600, 300, true}, {1600, 300, false}}, false, versusViewModePIP,
         {{true, false, true}, {false, false, true}}},
        {"a touch is down", {{1860, 100, true}}, true, versusViewModePIP, {{false, false, false}}},
        {"the local arena", {{900, 500, true}}, false, versusViewModePIP, {{false, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case keeps an owned press or a changed mode from leaking into the next
        // one.
        rig r;
        r.run(c.steps, c.touch);
        EXPECT_EQ(r.v.mode(), c.mode);
        EXPECT_EQ(r.answers, c.want);
        // Ownership may remain only when the last step still has the button down, as in the held
        // peek case.
        EXPECT_FALSE(r.p.mouseViewOwned && !c.steps.back().down);
    }
}

TEST(VersusMouseViewControls, DragMovesTheWindowWithinTheArea) {
    rig r;
    // Six pixels leave the threshold; far past the left edge pins the anchor at 0.
    r.run({{1500, 100, true}, {1494, 100, true}, {-500, 100, true}, {-500, 100, false}});
    EXPECT_EQ(r.v.mode(), versusViewModePIP);  // no split toggle
    EXPECT_TRUE(r.v.pipAnchorSet);
    EXPECT_EQ(r.v.pipAnchor[0], 0);
    // The metrics are taken through the view state so that the stored anchor enters the layout;
    // the label position then shows where the window ended up.
    const auto l = NewVersusPresentationLayoutWithMetrics(r.v.presentationMetrics(versusPresentationMetricsFor({})),
                                                          versusViewModePIP, 0);
    ASSERT_TRUE(l.Ok);
    EXPECT_NEAR(l.Value.Opponent.Label.X, 312, 1e-9);
    // A press inside the director HUD's panel is the HUD's, even over a view button.
    rig h;
    // The panel spans 1800 to 1900 across and 60 to 160 down, so the press at 1860, 100 lies
    // inside it. Without the panel the same press hides the window, as the first case of the table
    // above shows.
    h.run({{1860, 100, true}}, false, ArenaViewportRect{1800, 60, 100, 100});
    EXPECT_EQ(h.answers[0], (versusViewControlAnswer{}));
    EXPECT_EQ(h.v.mode(), versusViewModePIP);
}

TEST(VersusPIPHint, BoundKeysAndFallbacks) {
    struct Case {
        bool phone;
        std::string_view focus, hide, want;
    };
    // One key is left empty at a time to show that the fallbacks are independent, and the phone
    // case passes both keys to show that they are ignored.
    const Case cases[] = {
        {false, "V", "H", "DRAG / TAP: SPLIT // V: FOCUS // H: HIDE"},
        {false, "F/G", "", "DRAG / TAP: SPLIT // F/G: FOCUS // H: HIDE"},
        {false, "", "J", "DRAG / TAP: SPLIT // V: FOCUS // J: HIDE"},
        {true, "V", "H", "DRAG / TAP: SPLIT // HOLD IMAGE: FOCUS"},
    };
    for (const Case& c : cases) EXPECT_EQ(versusPIPHint(c.phone, c.focus, c.hide), c.want);
}

}  // namespace
}  // namespace hw::versus::present
