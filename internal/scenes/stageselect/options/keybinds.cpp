// The key bindings panel: browsing, listening for a new key or pad button,
// clearing, the cursor speed, and the reset confirmation.

#include "internal/scenes/stageselect/options/keybinds.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "fork/drovik/keys.hpp"
#include "internal/game/layout.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/ui.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA rowDark{5, 10, 20, 200}, rowLight{10, 15, 25, 230}, separator{60, 80, 100, 255}, keybindsDim{0, 0, 0, 180};
// Forces full alpha. The draw methods use it to lay a solid backing of the face colour under a
// translucent face.
constexpr RGBA opaque(RGBA c) { return {c.R, c.G, c.B, 255}; }
// The distance from one row's top to the next. Drawing, clicking and scrolling all place row i at
// 100 + 25 * i below the panel's top, so the three must keep using this one value. The drawn face
// is 23 high, which leaves a gap of 2.
constexpr double keybindsRowPitch = 25;

// A dark tint of an accent for a control's face: the channels are divided as integers and the
// alpha is fixed at 200 whatever came in, so 255 becomes 42.
RGBA sixth(RGBA c) { return {uint8_t(c.R / 6), uint8_t(c.G / 6), uint8_t(c.B / 6), 200}; }
RGBA quarter(RGBA c) { return {uint8_t(c.R / 4), uint8_t(c.G / 4), uint8_t(c.B / 4), 200}; }

struct panelRect {
    double x, y, w, h;
};
// Worked out anew from the screen size on each call, so input and drawing agree after a resize.
// The panel is centred, 40 from top and bottom and at most 900 wide: 1920 by 1080 gives x 510, y
// 40, w 900, h 1000.
panelRect bindingsPanelRect() {
    double S = screenW(), T = screenH();
    double w = std::min(S - 100, 900.0), h = T - 80;
    return {(S - w) / 2, (T - h) / 2, w, h};
}

// The edges are cut to whole pixels and both ends count. Two boxes that touch therefore share a
// pixel, and the one tested first gets it: unscrolled, row 0 spans 140 to 165 and row 1 starts at
// 165, so a click at 165 goes to row 0.
bool hit(int px, int py, double x, double y, double w, double h) {
    return int(x) <= px && px <= int(x + w) && int(y) <= py && py <= int(y + h);
}

}  // namespace

// Names the presets 0 to 4, the range adjustCursorSpeed clamps to. Any other number is shown as
// its digits, so 7 reads "7".
std::string speedLabel(int64_t v) {
    switch (v) {
    case 0: return "VERY SLOW";
    case 1: return "SLOW";
    case 2: return "NORMAL";
    case 3: return "FAST";
    case 4: return "VERY FAST";
    default: return fmt::format("{}", v);
    }
}

// Both the drawing of the confirmation and its tap test take their boxes from here, so a change
// moves the buttons and their hit areas together.
bindingsResetConfirmLayout computeBindingsResetConfirmLayout() {
    auto& l = game::Layout();
    double S = screenW(), T = screenH();
    bindingsResetConfirmLayout o;
    double widest = std::max(ui::MeasureText("RESET ALL BINDINGS?", 18).first,
                             ui::MeasureText("Restore all controls to defaults.", 18).first);
    // The text gets 16 on each side and the box is at least 380 wide, but the outer min wins: on a
    // narrow screen it shrinks to leave 20 at each edge.
    o.w = std::min(std::max(380.0, widest + 32), S - 40);
    o.buttonH = stageSelectUsesPhoneLayout() ? std::max(40.0, double(l.MinTouchSize)) : 40;
    // Follows the UI scale, so the height below grows with the text: 21.6 at 100 % and 32.4 at 150
    // %.
    o.lineH = ui::UIScalePercent() * 18.0 / 100 * 1.2;
    // The 56 is 16 above the title, 8 between the lines, 16 before the buttons and 16 under them.
    // With buttons 40 high, 100 % needs 139.2 and the floor of 140 holds; 150 % needs 160.8.
    o.h = std::max(o.buttonH + 100, 2 * o.lineH + o.buttonH + 56);
    o.x = S / 2 - o.w / 2;
    // Centred in the height left above the bottom inset, and never above the screen's top when the
    // box is taller than that.
    o.y = std::max(0.0, (T - double(l.SafeInsetBottom) - o.h) / 2);
    o.titleY = o.y + 16;
    o.subtitleY = o.y + 16 + o.lineH + 8;
    o.yesX = o.x + o.w / 2 - 135;
    o.yesY = o.noY = o.y + o.h - o.buttonH - 16;
    o.noX = o.yesX + 150;
    return o;
}

// ---- State ----

namespace {

// The gate for the pad's buttons throughout the panel: a connected pad whose cursor is not active
// does not count. True also means hub.gamepad() is not null, which the listening code relies on.
bool padActive(hubServices& hub) {
    const input::Gamepad* g = hub.gamepad();
    return g != nullptr && g->Connected && g->CursorActive;
}

// A duration of exactly 1 is the first tick of a press, so a held button acts once.
bool padPressed(hubServices& hub, int button) {
    input::Gamepad* g = hub.gamepad();
    return g != nullptr && g->GetEngine().StandardGamepadButtonPressDuration(g->ID, button) == 1;
}

// Without a save it reads 2, shown as NORMAL.
int64_t cursorSpeed(hubServices& hub) { return hub.save() != nullptr ? hub.save()->GetGamepadCursorSpeed() : 2; }

// Turns the left stick into single up and down steps; negative is up, and tilts within 0.5 of the
// centre count as none. Update carries state on the pad from call to call and is told that 1/60 s
// has passed, so call this once a tick.
std::pair<bool, bool> stickSteps(hubServices& hub) {
    input::Gamepad* g = hub.gamepad();
    if (g == nullptr) return {false, false};
    double v = g->LeftY;
    double dir = v < -0.5 ? -1 : v > 0.5 ? 1 : 0;
    auto [step, d] = g->NavVertical.Update(dir, 1.0 / 60);
    return {step && d < 0, step && d > 0};
}

}  // namespace

// Refills one shared buffer with the current section's actions in number order. The reference
// returned is to that buffer, so a later call changes what an earlier caller holds; call again
// after the section changes.
const std::vector<int>& bindingsPanel::rows() {
    rowsBuf.clear();
    for (int a = 0; a < input::ActionCount; ++a) {
        if (input::GetActionDef(a).Category == st.bindingsSection) rowsBuf.push_back(a);
    }
    return rowsBuf;
}

// Writes the live bindings to the profile. A null save, or one that is not a bindingsStore, fails
// the cast, and the change then lives only in the live actions.
void bindingsPanel::save(hubServices& hub) {
    input::Actions* live = hub.liveActions();
    if (live == nullptr) return;
    if (auto* s = dynamic_cast<bindingsStore*>(hub.save())) s->SetInputBindings(live->GetBindingData());
}

void bindingsPanel::adjustCursorSpeed(hubServices& hub, int delta) {
    auto* s = dynamic_cast<bindingsStore*>(hub.save());
    if (s == nullptr) return;
    // The ends do not wrap: FAST goes to VERY FAST (3 to 4), and one more step stays at 4. The
    // save was proved non-null by the cast above.
    int64_t v = std::clamp<int64_t>(hub.save()->GetGamepadCursorSpeed() + delta, 0, 4);
    s->SetGamepadCursorSpeed(v);
    // The pad in use is told as well as the save, so the new speed does not wait for a reload.
    if (input::Gamepad* g = hub.gamepad()) g->SetCursorSpeedPreset(int(v));
}

// Goes round the two sections: -1 becomes 1 and 2 becomes 0. The selection and scroll are row
// positions in the old section's list, so both start over.
void bindingsPanel::setSection(int section) {
    st.bindingsSection = section < 0 ? 1 : section > 1 ? 0 : section;
    st.bindingsSelected = 0;
    st.bindingsScrollOffset = 0;
}

// The rows stay put while the selection fits above the bottom controls; past
// that they scroll just far enough to show it (the phone's short screen).
void bindingsPanel::revealSelection() {
    auto p = bindingsPanelRect();
    // The limit is the lowest row top that draw and handleClick accept. The offset is found from
    // the selection alone, not added up: 720 high gives a limit of 580, so row 17 at 565 needs
    // none, row 18 at 590 needs 10, and moving back up returns it to 0.
    double limit = p.y + p.h - 100, top = p.y + 100 + keybindsRowPitch * st.bindingsSelected;
    st.bindingsScrollOffset = std::max(0.0, top - limit);
}

// Flags the rows that share a key or a pad button; entry i of each result belongs to rows[i]. Only
// the rows passed in are compared, so a key used in both sections is not marked.
std::pair<std::vector<bool>, std::vector<bool>> bindingsPanel::conflicts(const input::Actions* live,
                                                                         const std::vector<int>& rows) {
    std::vector<bool> keys(rows.size()), buttons(rows.size());
    if (live == nullptr) return {keys, buttons};
    std::vector<input::ResolvedBinding> b;
    b.reserve(rows.size());
    for (int a : rows) b.push_back(live->GetResolvedBinding(a));
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size(); ++j) {
            bool shared = std::ranges::any_of(b[i].Keys, [&](int k) { return std::ranges::count(b[j].Keys, k) > 0; });
            if (shared) keys[i] = keys[j] = true;
            // Validity is checked first because a cleared button is stored as 0 and invalid;
            // without it, two cleared rows would count as a clash.
            if (b[i].ButtonValid && b[j].ButtonValid && b[i].Button == b[j].Button) buttons[i] = buttons[j] = true;
        }
    }
    return {keys, buttons};
}

// ---- Input ----

void bindingsPanel::update(hubServices& hub) {
    input::Actions* live = hub.liveActions();
    if (live == nullptr) return;
    // The confirmation takes all input while it is up, then listening does, and only then
    // browsing. Each returns before the next, so one press cannot act in two of them.
    if (st.bindingsResetConfirm) return updateResetConfirm(hub);
    const auto& rows = this->rows();
    if (rows.empty()) return;
    // The selection indexes the list just below, so it must be in range whatever the state held.
    st.bindingsSelected = std::clamp(st.bindingsSelected, 0, int(rows.size()) - 1);
    bool pad = padActive(hub);
    bool escape = hub.keyJustPressed(drovik::KeyEscape) || (pad && padPressed(hub, input::ButtonB));
    int action = rows[size_t(st.bindingsSelected)];
    // SetBinding takes keys and button together, so the current binding is read first and the half
    // not being changed is passed back.
    auto cur = live->GetResolvedBinding(action);
    if (st.bindingsListenMode) {
        // Tested before the listeners, so Escape, and B on an active pad, cancel and cannot be
        // bound here.
        if (escape) {
            st.bindingsListenMode = false;
            hub.claimCancel();
            return;
        }
        if (st.bindingsListenTarget == 1) {
            // Waits for the pad's cursor to be active; this also keeps the ID read below from a
            // null pad. Until then only a cancel ends the wait.
            if (!pad) return;
            auto [b, ok] = live->ListenForButton(hub.gamepad()->ID);
            if (!ok) return;
            live->SetBinding(action, cur.Keys, b, true);
        } else {
            auto [k, ok] = live->ListenForKey();
            if (!ok) return;
            // The new key replaces the whole list: an action with two keys is left with one.
            live->SetBinding(action, {k}, cur.Button, cur.ButtonValid);
        }
        save(hub);
        st.bindingsListenMode = false;
        // Leaves before the browsing code, or a newly bound Down arrow would also move the
        // selection in the same tick.
        return;
    }
    if (escape) {
        hub.claimCancel();
        return close();
    }
    int n = int(rows.size());
    if (live->JustPressed(input::ActionTabPrev) || hub.keyJustPressed(drovik::KeyArrowLeft)) {
        setSection(st.bindingsSection - 1);
    }
    if (live->JustPressed(input::ActionTabNext) || hub.keyJustPressed(drovik::KeyArrowRight)) {
        setSection(st.bindingsSection + 1);
    }
    auto [stickUp, stickDown] = stickSteps(hub);
    // The section may just have changed, so the list is built again before any index into it. The
    // earlier rows reference now shows these contents too.
    const auto& now = this->rows();
    n = int(now.size());
    if (n == 0) return;
    if (hub.keyJustPressed(drovik::KeyArrowUp) || hub.keyJustPressed(drovik::KeyW) ||
        (pad && (padPressed(hub, input::ButtonDUp) || stickUp))) {
        st.bindingsSelected = st.bindingsSelected - 1 < 0 ? n - 1 : st.bindingsSelected - 1;
        revealSelection();
    }
    if (hub.keyJustPressed(drovik::KeyArrowDown) || hub.keyJustPressed(drovik::KeyS) ||
        (pad && (padPressed(hub, input::ButtonDDown) || stickDown))) {
        st.bindingsSelected = st.bindingsSelected + 1 >= n ? 0 : st.bindingsSelected + 1;
        revealSelection();
    }
    // Read again because the section or the selection may have moved since the top; the old values
    // would write one action's binding over another's.
    action = now[size_t(st.bindingsSelected)];
    cur = live->GetResolvedBinding(action);
    if (hub.keyJustPressed(drovik::KeyEnter)) {
        // Target 0 is the keyboard column and 1 the gamepad column. The return leaves the
        // listening to the next tick's update.
        st.bindingsListenMode = true, st.bindingsListenTarget = 0;
        return;
    }
    if (pad && padPressed(hub, input::ButtonA)) {
        st.bindingsListenMode = true, st.bindingsListenTarget = 1;
        return;
    }
    if (hub.keyJustPressed(drovik::KeyDelete) || hub.keyJustPressed(drovik::KeyBackspace)) {
        live->SetBinding(action, {}, cur.Button, cur.ButtonValid);
        save(hub);
    }
    if (pad && padPressed(hub, input::ButtonX)) {
        live->SetBinding(action, cur.Keys, 0, false);
        save(hub);
    }
    if (hub.keyJustPressed(drovik::KeyR)) {
        // Choice 0 is NO, so Enter pressed straight away only closes the question.
        st.bindingsResetConfirm = true, st.bindingsResetChoice = 0;
        return;
    }
    // The pad's confirm over its cursor arrives here as the tap.
    if (auto t = hub.overlayTap(this); t.happened) handleClick(hub, t.x, t.y);
}

// Repeats the boxes of draw by hand; move a control in one and it must move in the other. The
// first box hit ends the search.
void bindingsPanel::handleClick(hubServices& hub, int px, int py) {
    auto p = bindingsPanelRect();
    if (hit(px, py, p.x + p.w - 50, p.y + 10, 40, 25)) return close();
    for (int i = 0; i < 2; ++i) {
        if (hit(px, py, p.x + (p.w - 310) / 2 + 160 * i, p.y + 42, 150, 30)) {
            // A click on the section already shown leaves its selection and scroll alone.
            if (i != st.bindingsSection) setSection(i);
            return;
        }
    }
    if (hit(px, py, p.x + (p.w - 200) / 2, p.y + p.h - 60, 200, 28)) {
        st.bindingsResetConfirm = true, st.bindingsResetChoice = 0;
        return;
    }
    double c = p.x + p.w / 2, sy = p.y + p.h - 94;
    if (hit(px, py, c - 160, sy, 35, 28)) return adjustCursorSpeed(hub, -1);
    if (hit(px, py, c + 125, sy, 35, 28)) return adjustCursorSpeed(hub, 1);
    const auto& rows = this->rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        double top = p.y + 100 + keybindsRowPitch * double(i) - st.bindingsScrollOffset;
        // The same test as in draw, so a row scrolled out of view takes no click.
        if (top < p.y + 75 || top > p.y + p.h - 100) continue;
        if (!hit(px, py, p.x + 5, top, p.w - 10, keybindsRowPitch)) continue;
        st.bindingsSelected = int(i);
        // Columns start at 45 % and 70 % of the width, as the headings do. With the panel at 510
        // and 900 wide, 915 to 1140 listens for a key, 1141 to 1365 for a button, and elsewhere
        // the click only selects the row.
        double kx = p.x + 0.45 * p.w, gx = p.x + 0.70 * p.w, ex = p.x + 0.95 * p.w;
        if (int(kx) <= px && px <= int(gx)) {
            st.bindingsListenMode = true, st.bindingsListenTarget = 0;
        } else if (int(gx) < px && px <= int(ex)) {
            st.bindingsListenMode = true, st.bindingsListenTarget = 1;
        }
        return;
    }
}

// Called only from update, which has already made sure that the live actions exist.
void bindingsPanel::updateResetConfirm(hubServices& hub) {
    input::Actions* live = hub.liveActions();
    bool pad = padActive(hub);
    // Hides the member of the same name: inside this method close() shuts the question and leaves
    // the panel open.
    auto close = [&] { st.bindingsResetConfirm = false; };
    if (hub.keyJustPressed(drovik::KeyY)) return reset(hub);
    if (hub.keyJustPressed(drovik::KeyN) || hub.keyJustPressed(drovik::KeyEscape)) {
        hub.claimCancel();
        return close();
    }
    // One condition for arrows and actions: with two choices either direction just flips, and an
    // arrow also bound to the action flips once, not twice and back.
    if (hub.keyJustPressed(drovik::KeyArrowLeft) || hub.keyJustPressed(drovik::KeyArrowRight) ||
        live->JustPressed(input::ActionNavLeft) || live->JustPressed(input::ActionNavRight)) {
        st.bindingsResetChoice = st.bindingsResetChoice == 1 ? 0 : 1;
        return;
    }
    if (pad && padPressed(hub, input::ButtonB)) {
        hub.claimCancel();
        return close();
    }
    if (hub.keyJustPressed(drovik::KeyEnter) || (pad && padPressed(hub, input::ButtonA))) {
        return st.bindingsResetChoice == 1 ? reset(hub) : close();
    }
    auto t = hub.overlayTap(this);
    // A tap outside both buttons falls through and leaves the question open.
    if (!t.happened) return;
    auto l = computeBindingsResetConfirmLayout();
    if (hit(t.x, t.y, l.yesX, l.yesY, l.buttonW, l.buttonH)) return reset(hub);
    if (hit(t.x, t.y, l.noX, l.noY, l.buttonW, l.buttonH)) return close();
}

void bindingsPanel::reset(hubServices& hub) {
    if (input::Actions* live = hub.liveActions()) live->ResetToDefaults();
    // Comes after the live reset because it stores whatever the live actions hold at that moment.
    save(hub);
    st.bindingsResetConfirm = false;
}

// ---- Drawing ----

void bindingsPanel::draw(drovik::Image* dst, hubServices& hub) {
    input::Actions* live = hub.liveActions();
    if (!st.showBindingsPanel || live == nullptr) return;
    hub.takePointer(this);
    bool confirm = st.bindingsResetConfirm;
    // Keeps the earlier hover setting. With the question up, the panel's controls are drawn
    // without hover, and the setting is put back before the question's own buttons test for it.
    hoverRestore restore{ui::HoverInteractionsSuppressed(), confirm};
    if (confirm) ui::SetHoverInteractionsSuppressed(true);
    auto [x0, y0, w, h] = bindingsPanelRect();
    double S = screenW(), T = screenH();
    ui::FlushReadableRegion(dst, 0, 0, S, T);
    shapes::DrawRect(dst, keybindsDim, 0, 0, S, T);
    // The face is a little translucent: an opaque backing of its own colour
    // keeps the page beneath from showing through the panel.
    shapes::DrawRect(dst, opaque(rowLight), x0, y0, w, h);
    ui::SurfaceStyle frame;
    frame.Accent = cyan, frame.Fill = rowLight, frame.Elevation = ui::SurfaceFloating;
    frame.AccentSide = ui::AccentTop;
    frame.Depth = 5, frame.Time = hub.clock();
    ui::DrawSurface(dst, x0, y0, w, h, frame);
    ui::drawUITextTwinned(dst, "CONTROLS", white, x0 + 20, y0 + 12, 18);

    auto control = [&](RGBA accent, bool selected, bool active, double x, double y, double cw, double ch, RGBA face,
                       uint8_t trim, std::string_view label, double size) {
        // The label goes into the face the surface returns, not the box asked for, so it stays on
        // the face if that moves.
        auto f = drawPanelControlSurface(dst, hub.leftDown(), hub.clock(), accent, true, selected, active, x, y, cw,
                                         ch, face, trim);
        ui::DrawUITextInBoxSized(dst, label, white, f.X, f.Y, f.W, f.H, size);
    };
    control(red, false, false, x0 + w - 50, y0 + 10, 40, 25, rowDark, ui::AccentRight, "X", 12);
    constexpr std::string_view sections[] = {"GAMEPLAY", "NAVIGATION"};
    const RGBA sectionColor[] = {cyan, green};
    for (int i = 0; i < 2; ++i) {
        bool cur = i == st.bindingsSection;
        control(sectionColor[i], cur, false, x0 + (w - 310) / 2 + 160 * i, y0 + 42, 150, 30,
                cur ? sixth(sectionColor[i]) : rowDark, ui::AccentBottom, sections[i], 12);
    }
    ui::drawUITextTwinned(dst, "ACTION", white, x0 + 15, y0 + 83, 11);
    ui::drawUITextTwinned(dst, "KEYBOARD", white, x0 + 0.45 * w, y0 + 83, 11);
    ui::drawUITextTwinned(dst, "GAMEPAD", white, x0 + 0.70 * w, y0 + 83, 11);
    shapes::DrawLine(dst, separator, x0 + 10, y0 + 98, x0 + w - 10, y0 + 98, 1);

    const auto& rows = this->rows();
    // Worked out afresh each frame from the live bindings, so a mark goes as soon as the clash is
    // resolved. Both lists run parallel to rows.
    auto [keyClash, buttonClash] = conflicts(live, rows);
    const input::Gamepad* pad = hub.gamepad();
    // With no pad connected, button labels use the Xbox family.
    input::ControllerFamily family = pad != nullptr && pad->Connected ? pad->Family : input::FamilyXbox;
    RGBA accent = sectionColor[std::clamp(st.bindingsSection, 0, 1)];
    for (size_t i = 0; i < rows.size(); ++i) {
        double top = y0 + 100 + keybindsRowPitch * double(i) - st.bindingsScrollOffset;
        if (top < y0 + 75 || top > y0 + h - 100) continue;
        bool sel = int(i) == st.bindingsSelected, listening = sel && st.bindingsListenMode;
        auto f = drawPanelControlSurface(dst, hub.leftDown(), hub.clock(), accent, true, sel, listening, x0 + 5, top,
                                         w - 10, 23, i % 2 == 0 ? rowDark : rowLight, ui::AccentLeft);
        // How far the row's face has shifted from its slot; all three columns add it so that the
        // text moves with the face.
        double dx = f.X - (x0 + 5), ty = f.Y + (f.H - 14) / 2;
        int a = rows[i];
        ui::drawUITextTwinned(dst, input::GetActionDef(a).Display, white, x0 + 15 + dx, ty, 12);
        std::string key, button;
        RGBA keyColor = keyClash[i] ? orange : white, buttonColor = buttonClash[i] ? orange : white;
        // Only the column being rebound shows the prompt, and its yellow replaces a clash's
        // orange.
        if (listening && st.bindingsListenTarget == 0) {
            key = "PRESS KEY...", keyColor = yellow;
        } else {
            key = live->ActionKeyLabel(a);
            if (key.empty()) key = "---";
        }
        if (listening && st.bindingsListenTarget == 1) {
            button = "PRESS BTN...", buttonColor = yellow;
        } else {
            button = live->ActionButtonLabel(a, family);
            if (button.empty()) button = "---";
        }
        ui::drawUITextTwinned(dst, key, keyColor, x0 + 0.45 * w + dx, ty, 12);
        ui::drawUITextTwinned(dst, button, buttonColor, x0 + 0.70 * w + dx, ty, 12);
    }
    shapes::DrawLine(dst, separator, x0 + 10, y0 + h - 98, x0 + w - 10, y0 + h - 98, 1);

    double c = x0 + w / 2, sy = y0 + h - 94;
    control(cyan, false, false, c - 160, sy, 35, 28, rowDark, ui::AccentBottom, "-", 14);
    control(cyan, false, false, c + 125, sy, 35, 28, rowDark, ui::AccentBottom, "+", 14);
    ui::SurfaceStyle well;
    well.Accent = cyan, well.Elevation = ui::SurfaceRecessed, well.AccentSide = ui::AccentLeft, well.Depth = 3;
    well.Time = hub.clock();
    auto wf = ui::DrawSurface(dst, c - 125, sy, 250, 28, well);
    ui::DrawUITextInBoxSized(dst, "CURSOR SPEED: " + speedLabel(cursorSpeed(hub)), white, wf.X, wf.Y, wf.W, wf.H,
                             12);
    control(orange, false, false, x0 + (w - 200) / 2, y0 + h - 60, 200, 28, sixth(orange), ui::AccentBottom,
            "RESET DEFAULTS", 11);
    // Chosen by the same gate as the pad's buttons in update, so pad hints show only while those
    // buttons act.
    std::string_view hint = padActive(hub)
                                ? "[B] CLOSE  |  [A] REBIND BTN  |  [X] CLEAR BTN  |  [LB/RB] SECTION"
                                : "[ESC] CLOSE  |  [ENTER] REBIND KEY  |  [DEL] CLEAR  |  [R] RESET ALL";
    ui::drawUITextTwinned(dst, hint, white, std::round(c - ui::MeasureText(hint, 10).first / 2), y0 + h - 26, 10);
    if (confirm) {
        ui::SetHoverInteractionsSuppressed(restore.prev);
        drawResetConfirm(dst, hub);
    }
}

void bindingsPanel::drawResetConfirm(drovik::Image* dst, hubServices& hub) {
    auto l = computeBindingsResetConfirmLayout();
    double S = screenW(), T = screenH();
    ui::FlushReadableRegion(dst, 0, 0, S, T);
    // A second dimming over the one draw laid down, so the panel itself falls back behind the
    // question.
    shapes::DrawRect(dst, keybindsDim, 0, 0, S, T);
    shapes::DrawRect(dst, opaque(rowLight), l.x, l.y, l.w, l.h);
    ui::SurfaceStyle frame;
    frame.Accent = orange, frame.Fill = rowLight, frame.Elevation = ui::SurfaceFloating;
    frame.AccentSide = ui::AccentTop;
    frame.Depth = 5, frame.Time = hub.clock();
    ui::DrawSurface(dst, l.x, l.y, l.w, l.h, frame);
    ui::DrawUITextCenteredSized(dst, "RESET ALL BINDINGS?", int(S / 2), int(l.titleY), orange, 18);
    ui::DrawUITextCenteredSized(dst, "Restore all controls to defaults.", int(S / 2), int(l.subtitleY), white, 18);
    bool pad = padActive(hub);
    prompts::Source src = pad ? prompts::SourceGamepad : prompts::SourceKeyboard;
    input::ControllerFamily fam = hub.gamepad() != nullptr ? hub.gamepad()->Family : input::FamilyNone;
    auto button = [&](prompts::ConfirmationChoice ch, double bx, double by, RGBA face, RGBA accent, RGBA label) {
        // Hover and choice are separate: the pointer lights a button, but Enter still acts on
        // bindingsResetChoice.
        uint8_t state = ui::IsHovered(bx, by, l.buttonW, l.buttonH) ? ui::StateHover : ui::StateIdle;
        prompts::DrawConfirmationButton(dst, ch, src, fam, bx, by, l.buttonW, l.buttonH, face, state, accent, label,
                                        st.bindingsResetChoice == ch);
    };
    button(prompts::ConfirmationYes, l.yesX, l.yesY, quarter(orange), orange, orange);
    button(prompts::ConfirmationNo, l.noX, l.noY, quarter(cyan), cyan, white);
}

}  // namespace hw::stageselect
