/*
 * Turns a mouse press or gamepad confirm into view changes. Each call either continues a press the
 * controls already own or decides whether a new one becomes theirs, so it has to run on every
 * tick, the release included. Hiding, showing and moving the window act on the view state here,
 * while peek and split are only answered for the caller to apply.
 */
#include "internal/versus/present/controls.hpp"

namespace hw::versus::present {

namespace {

geom::Vec2 topLeft(ArenaViewportRect r) { return {r.X, r.Y}; }

}  // namespace

versusViewControlAnswer updateVersusMouseViewControls(versusViewState& v, versusMouseViewPointer& p,
                                                      const versusMouseViewInput& in) {
    if (!arena::ValidArenaID(in.Local) || !in.Sample) return {};
    const versusPresentationMetrics m = v.presentationMetrics(in.Metrics);
    // An owned press is handled first and returns, so touches, the HUD panel and new presses
    // cannot interrupt it. It is sampled from the device that began it.
    if (p.mouseViewOwned) {
        const versusPointerSample s = in.Sample(p.mouseViewGamepad);
        if (s.Held && p.pipMouseDrag.active) {
            // The window follows the pointer within the free area.
            if (const dragMove d = p.pipMouseDrag.move({s.X, s.Y}, m.TouchTarget); d.Ok) {
                if (auto l = NewVersusPresentationLayoutWithMetrics(m, versusViewModePIP, in.Local); l.Ok) {
                    const auto a = versusPIPAnchorForFrame(m, l.Value.Opponent.visualFrameRect(), d.TopLeft.X,
                                                           d.TopLeft.Y);
                    v.setPIPAnchor(a[0], a[1]);
                }
            }
        }
        // Peek needs the button still held, so the release tick answers false but is still
        // consumed.
        const bool peek = s.Held && p.peekMouseActive;
        bool tap = false;
        if (!s.Held) {
            // Ending the drag tells whether it counted as a tap, and a tap toggles the split on
            // release.
            if (p.pipMouseDrag.active) tap = p.pipMouseDrag.end();
            p.peekMouseActive = false;
            p.mouseViewOwned = false;
        }
        return {peek, tap, true};
    }
    // When both devices press on the same tick, the gamepad is the one sampled and owned.
    const bool gamepad = in.GamepadPressed;
    if (in.TouchActive || (!in.MousePressed && !gamepad)) return {};
    const auto l = NewVersusPresentationLayoutWithMetrics(m, v.mode(), in.Local);
    if (!l.Ok) return {};
    const versusPointerSample s = in.Sample(gamepad);
    // A press on the HUD panel is left unowned, and holding it does not count as a new press
    // later.
    if (in.HUDPanel && Contains(*in.HUDPanel, s.X, s.Y)) return {};
    const auto own = [&] {
        p.mouseViewOwned = true;
        p.mouseViewGamepad = gamepad;
    };
    switch (versusPointerViewAction(s.X, s.Y, l.Value)) {
        case versusViewActionHidePIP:
        case versusViewActionShowPIP:
            v.applyPIPVisibilityAction(versusPointerViewAction(s.X, s.Y, l.Value));
            own();
            return {false, false, true};
        case versusViewActionPeek:
            p.peekMouseActive = true;
            own();
            return {true, false, true};
        // This button toggles at the press, unlike the drag handle, which waits for the release.
        case versusViewActionSplitReturn: own(); return {p.peekMouseActive, true, true};
        case versusViewActionDragPIP:
            p.pipMouseDrag.begin({s.X, s.Y}, topLeft(l.Value.Opponent.visualFrameRect()));
            own();
            return {p.peekMouseActive, false, true};
        default: return {};
    }
}

std::string versusPIPHint(bool phone, std::string_view focusKey, std::string_view hideKey) {
    if (phone) return "DRAG / TAP: SPLIT // HOLD IMAGE: FOCUS";
    std::string s = "DRAG / TAP: SPLIT // ";
    // Each empty key falls back on its own: focus "F/G" with no hide key reads "F/G: FOCUS // H:
    // HIDE".
    s += focusKey.empty() ? "V" : focusKey;
    s += ": FOCUS // ";
    s += hideKey.empty() ? "H" : hideKey;
    s += ": HIDE";
    return s;
}

}  // namespace hw::versus::present
