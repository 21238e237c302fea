/*
 * Lays out a full-panel sheet of cards and buttons from plain data, turns one frame of input into
 * the id chosen on it, and runs the multiplayer disconnect dialog on top. An update builds the
 * layout, applies scrolling to the caller's state, builds again at the new offset and only then
 * resolves focus, taps and clicks, so hits are tested against where the cards now stand. An empty
 * id means nothing was chosen. The dialog keeps its sheet, text key and page state in the run's
 * phone state, and its sheet must be prepared before it is updated.
 */
#include "internal/scenes/gameplay/input/phone_decision.hpp"

#include <algorithm>
#include <cmath>

#include "internal/scenes/gameplay/input/leave_control.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/parts/link_status.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"

namespace hw::gameplay {

namespace {

// Without a presentation layer every text counts as one line.
struct oneLineMeasure final : wrappedTextMeasure {
    // Multiplies the one-line height: at 1.5, text of size 20 measures 1.2 * 20 * 1.5 = 36.
    double scale = 1;
    double WrappedTextHeight(std::string_view text, double, double size) const override {
        return text.empty() ? 0 : 1.2 * size * scale;
    }
};

// The result may refer to the caller's fallback, so that object must live as long as the reference
// is used.
const wrappedTextMeasure& sheetText(inputRoom s, const layoutMetrics& m, oneLineMeasure& fallback) {
    if (presentationControls* c = s.host().controls)
        if (const wrappedTextMeasure* t = c->SheetText()) return *t;
    fallback.scale = double(m.uiScalePercent) / 100;
    return fallback;
}

endScreenRect asArea(const phoneControlRect& r) { return {r.X, r.Y, r.W, r.H}; }

bool sized(const phoneControlRect& r) { return r.W > 0 && r.H > 0; }

// The focus list: cards with an id, then the enabled buttons; card entries
// hold the row index, button entries the action index plus the row count.
void focusList(const phoneDecisionLayout& l, std::vector<int64_t>& out) {
    // Cards without an id and disabled buttons get no entry. With three rows, the first lacking an
    // id, and two enabled buttons, the list is 1, 2, 3, 4.
    out.clear();
    for (size_t i = 0; i < l.rows.size(); ++i)
        if (!l.rows[i].id.empty()) out.push_back(int64_t(i));
    for (size_t i = 0; i < l.actions.size(); ++i)
        if (l.actions[i].enabled) out.push_back(int64_t(l.rows.size() + i));
}

// Undoes the numbering of focusList: with three rows, entry 1 is the second card and entry 4 is
// the second button. The entry must come from the same layout, since the row count is the dividing
// line.
const std::string& entryID(const phoneDecisionLayout& l, int64_t entry) {
    const size_t n = l.rows.size();
    return size_t(entry) < n ? l.rows[size_t(entry)].id : l.actions[size_t(entry) - n].id;
}

}  // namespace

// A zero or negative point scale also gives 1, because every margin and text size of the sheet is
// multiplied by this value.
double phoneLayoutUnit(const layoutMetrics& m) {
    return m.nativeSafeArea && m.nativePointScale > 0 ? m.nativePointScale : 1;
}

phoneControlRect phoneDecisionPanelRect(const layoutMetrics& m) { return {m.panelX, m.panelY, m.panelW, m.panelH}; }

phoneDecisionLayout buildPhoneDecision(const wrappedTextMeasure& text, const layoutMetrics& m, std::string_view title,
                                       std::span<const phoneDecisionRow> rows,
                                       std::span<const phoneDecisionAction> actions, double scroll) {
    phoneDecisionLayout l;
    const double u = phoneLayoutUnit(m);
    l.unit = u;
    l.titleSize = 20 * u, l.bodySize = 17 * u, l.actionSize = 15 * u;
    l.title = std::string(title);
    // Rows and actions are copied, so the layout stays usable after the caller's spans are gone.
    l.rows.assign(rows.begin(), rows.end());
    l.actions.assign(actions.begin(), actions.end());
    l.minTouch = m.minTouchTarget;
    l.panel = phoneDecisionPanelRect(m);
    const double W = l.panel.W - 20 * u, X = l.panel.X + 10 * u;
    l.titleRect = {X, l.panel.Y + 8 * u, W, text.WrappedTextHeight(title, W, l.titleSize)};

    double bar = 0;
    if (const size_t n = actions.size(); n > 0) {
        // Buttons share the width with 8-unit gaps: at W = 300, unit 1 and two buttons, each is
        // (300 - 8) / 2 = 146 wide.
        const double bw = n == 1 ? W : (W - 8 * u * double(n - 1)) / double(n);
        // All buttons take the height of the tallest label. A label measuring 36 units needs 14 +
        // 36 = 50, which beats the 44-unit floor.
        double h = std::max(m.minTouchTarget, 44 * u);
        for (const phoneDecisionAction& a : actions)
            h = std::max(h, 14 * u + text.WrappedTextHeight(a.label, bw - 16 * u, l.actionSize));
        const double top = l.panel.Bottom() - 8 * u - h;
        for (size_t i = 0; i < n; ++i) l.actionRects.push_back({X + double(i) * (bw + 8 * u), top, bw, h});
        bar = 16 * u + h;
    }
    const double titleBottom = l.titleRect.Bottom();
    // The body ends 16 units above the buttons, or 8 above the panel's edge when there are none.
    // The floor of 1 keeps its height positive when title and buttons use up the panel.
    l.body = {X, titleBottom + 10 * u, W, std::max(1.0, l.panel.Bottom() - bar - titleBottom - 18 * u)};

    // Cards are first stacked as if unscrolled, since the largest scroll is known only once all
    // heights are. `last` leaves out the gap after the final card, so scrolling stops with that
    // card's bottom on the body's bottom.
    double y = l.body.Y, last = l.body.Y;
    for (const phoneDecisionRow& r : rows) {
        phoneDecisionRowLayout rl{r, {}, {}, {}};
        rl.title = {X + 10 * u, y + 10 * u, W - 20 * u, text.WrappedTextHeight(r.title, W - 20 * u, l.titleSize)};
        rl.body = {rl.title.X, rl.title.Bottom() + 5 * u, W - 20 * u,
                   text.WrappedTextHeight(r.body, W - 20 * u, l.bodySize)};
        rl.rect = {X, y, W, std::max(m.minTouchTarget, rl.body.Bottom() + 10 * u - y)};
        last = rl.rect.Bottom();
        y = last + 8 * u;
        l.rowLayouts.push_back(std::move(rl));
    }
    l.maxScroll = rows.empty() ? 0 : std::max(0.0, last - l.body.Bottom());
    // The offset is clamped for this layout only; the caller's own value is not changed. NaN is
    // replaced first because std::clamp would let it through.
    const double off = std::clamp(std::isnan(scroll) ? 0.0 : scroll, 0.0, l.maxScroll);
    for (phoneDecisionRowLayout& rl : l.rowLayouts) rl.rect.Y -= off, rl.title.Y -= off, rl.body.Y -= off;
    return l;
}

// Buttons are tested before cards. A disabled button yields nothing itself, and a card counts only
// at points inside the body, so parts scrolled beneath the title or buttons do not react.
std::string phoneDecisionAt(double x, double y, const phoneDecisionLayout& l) {
    for (size_t i = 0; i < l.actionRects.size() && i < l.actions.size(); ++i) {
        const phoneControlRect& r = l.actionRects[i];
        if (l.actions[i].enabled && sized(r) && r.ContainsHalfOpen(x, y)) return l.actions[i].id;
    }
    if (!sized(l.body) || !l.body.ContainsHalfOpen(x, y)) return {};
    // A card mostly scrolled out of view cannot be tapped at its sliver.
    const double need = std::max(44 * l.unit, l.minTouch);
    for (const phoneDecisionRowLayout& rl : l.rowLayouts) {
        if (rl.row.id.empty() || !sized(rl.rect) || !rl.rect.ContainsHalfOpen(x, y)) continue;
        const double visible =
            std::min(rl.rect.Bottom(), l.body.Bottom()) - std::max(rl.rect.Y, l.body.Y);
        // With a need of 44, a card 120 high takes taps once 44 of it shows, not at 30. A card
        // lower than the need must be fully in view.
        if (visible >= std::min(rl.rect.H, need)) return rl.row.id;
    }
    return {};
}

int64_t phoneDecisionFocusedEntry(const phoneDecisionLayout& l, int64_t focus) {
    std::vector<int64_t> list;
    focusList(l, list);
    if (list.empty()) return -1;
    // Clamps like the update does, so a focus of 7 in a list of three gives the last entry. The
    // stored focus is left alone.
    return list[size_t(std::clamp<int64_t>(focus, 0, int64_t(list.size()) - 1))];
}

// When several inputs arrive in one frame, confirm wins over a tap and a tap over a mouse press.
// Up and down scroll the cards, while left, right and Tab move the focus.
std::string updatePhoneDecision(inputRoom s, InputView* in, const layoutMetrics& m, std::string_view title,
                                std::span<const phoneDecisionRow> rows, std::span<const phoneDecisionAction> actions,
                                phoneDecisionState& st) {
    if (in == nullptr) return {};
    oneLineMeasure fallback;
    const wrappedTextMeasure& text = sheetText(s, m, fallback);
    phoneDecisionLayout l = buildPhoneDecision(text, m, title, rows, actions, st.scroll);
    const double u = l.unit;
    const double wheel = in->WheelY();
    if (wheel != 0 && !std::isnan(wheel)) st.scroll -= 36 * u * wheel;
    if (in->ActionPressed("nav_down")) st.scroll += 48 * u;
    if (in->ActionPressed("nav_up")) st.scroll -= 48 * u;
    if (in->KeyJustPressed("PageDown")) st.scroll += 0.8 * l.body.H;
    if (in->KeyJustPressed("PageUp")) st.scroll -= 0.8 * l.body.H;
    // Clamped before the touch step, which takes this value as its starting offset.
    st.scroll = std::clamp(std::isnan(st.scroll) ? 0.0 : st.scroll, 0.0, l.maxScroll);

    // The finger scrolls the cards only when it began on them.
    std::vector<int64_t>& fresh = s.run().sel.touchIDBuf;
    in->JustPressedTouchIDs(fresh);
    st.touch.offset = st.scroll;
    // The touch area is the whole panel, not just the body, so that taps on the buttons are
    // reported too. The offset is seeded just before, which keeps this frame's wheel and key
    // scrolling.
    const auto tap = st.touch.updateTouch(*in, fresh, asArea(l.panel), l.maxScroll, m.revision);
    if (!st.touch.active || l.body.ContainsHalfOpen(st.touch.startX, st.touch.startY))
        st.scroll = std::clamp(st.touch.offset, 0.0, l.maxScroll);

    l = buildPhoneDecision(text, m, title, rows, actions, st.scroll);
    std::vector<int64_t> list;
    focusList(l, list);
    if (!list.empty()) {
        const int64_t n = int64_t(list.size());
        st.focus = std::clamp<int64_t>(st.focus, 0, n - 1);
        const bool back = in->ActionPressed("nav_left");
        const bool forward = in->ActionPressed("nav_right") || in->KeyJustPressed("Tab");
        if (back || forward) {
            // Focus wraps at both ends: with three entries, back from 0 gives (0 + 3 - 1) % 3 = 2.
            // Back wins if both directions are pressed.
            st.focus = back ? (st.focus + n - 1) % n : (st.focus + 1) % n;
            st.focusVisible = true;
            if (const int64_t e = list[size_t(st.focus)]; e < int64_t(l.rowLayouts.size())) {
                // The rectangle already includes the scroll, so its distance to the body's edge is
                // the correction to add. For a body from 100 to 300 and a card from 250 to 550,
                // the move is min(250, 150) = 150, which puts the card's top at 100.
                const phoneControlRect& r = l.rowLayouts[size_t(e)].rect;
                if (r.Y < l.body.Y)
                    st.scroll -= l.body.Y - r.Y;
                else if (r.Bottom() > l.body.Bottom())
                    st.scroll += std::min(r.Bottom() - l.body.Bottom(), r.Y - l.body.Y);  // the top first
                st.scroll = std::clamp(st.scroll, 0.0, l.maxScroll);
                l = buildPhoneDecision(text, m, title, rows, actions, st.scroll);
            }
        }
        if (in->ActionPressed("confirm")) return entryID(l, list[size_t(st.focus)]);
    }
    if (tap.tap) {
        st.focusVisible = false;
        return phoneDecisionAt(tap.x, tap.y, l);
    }
    if (in->MouseJustPressed()) {
        st.focusVisible = false;
        auto [x, y] = in->PointerPosition();
        return phoneDecisionAt(x, y, l);
    }
    return {};
}

const phoneDecisionContent& preparePhoneVersusDialog(inputRoom s, std::string_view title, std::string_view body,
                                                     bool offerLeave, bool leaveConfirm) {
    phoneVersusDialogState& d = s.run().phone.versusDialog;
    phoneDecisionContent sheet;
    sheet.title = "MULTIPLAYER";
    // The card has no id, so it can be neither tapped nor focused; it only carries the text.
    sheet.rows.push_back({"", std::string(title), std::string(body), {}, false});
    if (leaveConfirm) {
        sheet.rows[0].body = "The match continues while this prompt is open. Leave the match, or cancel to return to play.";
        // Added ahead of the leave button, which makes cancel the first entry in the focus order.
        sheet.actions.push_back({"cancel", "CANCEL", true});
    }
    if (offerLeave) sheet.actions.push_back({"leave", "LEAVE MATCH", true});
    // The key uses the text passed in, not the replaced confirm text, so opening the leave prompt
    // keeps the current scroll and focus.
    std::string key = std::string(title) + std::string(body);
    if (key != d.key) {
        d.page = {};
        d.key = std::move(key);
    }
    // Stored last, after title and body have been copied, so the arguments may point into the
    // previous sheet.
    d.sheet = std::move(sheet);
    return d.sheet;
}

std::string updatePhoneVersusDialog(inputRoom s, InputView* in, const layoutMetrics& m) {
    phoneVersusDialogState& d = s.run().phone.versusDialog;
    // A sheet without rows means no dialog is prepared, so input is ignored.
    if (d.sheet.rows.empty()) return {};
    return updatePhoneDecision(s, in, m, d.sheet.title, d.sheet.rows, d.sheet.actions, d.page);
}

bool preparePhoneMultiplayerDialog(inputRoom s, const layoutMetrics& m) {
    phoneVersusDialogState& d = s.run().phone.versusDialog;
    netLinkStatus link;
    // A versus pair's opponent arena shares the root's link: the root shows it.
    if (m.phone() && s.modes().mp.conn != nullptr && !s.world().versusArenaChild) link = shownLinkStatusOf(s.net());
    if (link.clientDisconnected || link.disconnected) {
        const phoneDisconnectText t = phoneDisconnectDialogText(link.clientDisconnected, link.reconnecting);
        (void)preparePhoneVersusDialog(s, t.title, t.body, true, false);
        return true;
    }
    // Only the sheet is cleared. Key and page stay, so the same text shown again resumes at its
    // old scroll and focus.
    if (!d.sheet.rows.empty()) d.sheet = {};  // nothing to draw
    return false;
}

bool updatePhoneMultiplayerDialogFrame(inputRoom s, InputView* in) {
    const layoutMetrics m = in != nullptr ? in->Layout() : layoutMetrics{};
    // Runs ahead of the early returns so that a sheet left from an earlier frame is cleared even
    // when the dialog no longer applies.
    const bool shown = preparePhoneMultiplayerDialog(s, m);
    if (!m.phone() || s.modes().mp.conn == nullptr || s.world().versusArenaChild) return false;
    // A pending recovery takes the frame even with no dialog to show; the sheet is then empty and
    // the update below returns no id.
    if (!shown && !multiplayerRecoveryPending(s.net())) return false;
    phoneUIState& p = s.run().phone;
    // The dialog is modal: nothing under it takes this frame's input.
    p.touchesConsumed = true;
    // A layout change's touches stay blocked until they lift.
    if (p.towerPanel.layoutBlockTouches) return true;
    if (updatePhoneVersusDialog(s, in, m) == "leave") {
        // The sheet is dropped before leaving the match, and the phone state is not touched again
        // after that call.
        p.versusDialog.sheet = {};
        leaveMultiplayerGame(s);
    }
    return true;
}

phoneDisconnectText phoneDisconnectDialogText(bool peerDisconnected, bool reconnecting) {
    // The other player's loss takes precedence, even when this side is reconnecting as well. The
    // views point at string literals, so they never expire.
    if (peerDisconnected) return {"PLAYER DISCONNECTED", "Waiting for the other player to reconnect. The game is paused."};
    if (reconnecting)
        return {"DISCONNECTED", "Reconnecting to the host. The game is paused while the connection recovers."};
    return {"DISCONNECTED", "Synchronizing the game with the host. The game is paused."};
}

}  // namespace hw::gameplay
