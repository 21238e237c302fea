// The key bindings panel: browsing, listening for a new key or pad button,
// clearing, the cursor speed, and the reset confirmation.

#include "internal/scenes/stageselect/keybinds.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "fork/drovik/keys.hpp"
#include "internal/game/layout.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/scene.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/ui.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::stageselect {

namespace {

// keybindsDim covers the whole screen behind the panel and again behind the reset question, so the
// panel under the question ends up darker than the hub was.
constexpr RGBA rowDark{5, 10, 20, 200}, rowLight{10, 15, 25, 230}, separator{60, 80, 100, 255}, keybindsDim{0, 0, 0, 180};
// Drawing and clicking step rows by this same pitch. The drawn face is 23 high, and the 2 left
// under it still belong to the row for clicks.
constexpr double keybindsRowPitch = 25;

// Integer division darkens the colour and the alpha becomes 200 whatever c had: {240, 120, 60}
// gives {40, 20, 10, 200}.
RGBA sixth(RGBA c) { return {uint8_t(c.R / 6), uint8_t(c.G / 6), uint8_t(c.B / 6), 200}; }
RGBA quarter(RGBA c) { return {uint8_t(c.R / 4), uint8_t(c.G / 4), uint8_t(c.B / 4), 200}; }

struct panelRect {
    double x, y, w, h;
};
// At most 900 wide, with 50 free at the sides of a narrower screen and 40 above and below. A 1920
// by 1080 screen gives x 510, y 40, w 900, h 1000. Input and drawing both call it, so they agree
// when the screen size changes.
panelRect bindingsPanelRect() {
    double S = screenW(), T = screenH();
    double w = std::min(S - 100, 900.0), h = T - 80;
    return {(S - w) / 2, (T - h) / 2, w, h};
}

// Edges are cut to whole pixels and both ends count: x 10 with width 40 accepts 10 to 50. Where
// two boxes share an edge, the one tested first gets it.
bool hit(int px, int py, double x, double y, double w, double h) {
    return int(x) <= px && px <= int(x + w) && int(y) <= py && py <= int(y + h);
}

}  // namespace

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

// The tap test and the drawing both take their rectangles from here, so a button is pressed where
// it is seen.
bindingsResetConfirmLayout computeBindingsResetConfirmLayout() {
    auto& l = game::Layout();
    double S = screenW(), T = screenH();
    bindingsResetConfirmLayout o;
    double widest = std::max(ui::MeasureText("RESET ALL BINDINGS?", 18).first,
                             ui::MeasureText("Restore all controls to defaults.", 18).first);
    // Wide enough for the longer line plus 32, and no narrower than 380. The screen limit is
    // applied last, so it wins on a small screen.
    o.w = std::min(std::max(380.0, widest + 32), S - 40);
    o.buttonH = stageSelectUsesPhoneLayout() ? std::max(40.0, double(l.MinTouchSize)) : 40;
    o.lineH = ui::UIScalePercent() * 18.0 / 100 * 1.2;
    // The second term stacks two lines, a button and 56 of padding. At 100 percent scale with 40
    // high buttons that is 139.2, so the floor of 140 decides; larger text makes the second term
    // win.
    o.h = std::max(o.buttonH + 100, 2 * o.lineH + o.buttonH + 56);
    o.x = S / 2 - o.w / 2;
    // Centred in the height above the bottom inset. The floor of 0 keeps the title on screen when
    // the box is taller than that space.
    o.y = std::max(0.0, (T - double(l.SafeInsetBottom) - o.h) / 2);
    o.titleY = o.y + 16;
    o.subtitleY = o.y + 16 + o.lineH + 8;
    // Two 120 wide buttons with 30 between them span 270, so starting 135 left of the middle
    // centres the pair.
    o.yesX = o.x + o.w / 2 - 135;
    o.yesY = o.noY = o.y + o.h - o.buttonH - 16;
    o.noX = o.yesX + 150;
    return o;
}

// ---- State ----

void Scene::openBindingsPanel() { binds = bindingsPanelState{.showBindingsPanel = true}; }

// Section, selection and scroll keep their values here. openBindingsPanel replaces the whole
// state, so the next opening starts at the first row of GAMEPLAY anyway.
void Scene::closeBindingsPanel() {
    binds.showBindingsPanel = binds.bindingsListenMode = binds.bindingsResetConfirm = false;
}

// Refills one shared buffer and returns a reference to it, so a later call also changes what an
// earlier reference shows. Row i holds an action number, in ascending order.
const std::vector<int>& Scene::bindingsRows() {
    bindRowsBuf.clear();
    for (int a = 0; a < input::ActionCount; ++a) {
        if (input::GetActionDef(a).Category == binds.bindingsSection) bindRowsBuf.push_back(a);
    }
    return bindRowsBuf;
}

// Being connected is not enough: the direct button reads in the update methods count only while
// the pad's CursorActive is set.
bool Scene::bindingsPadActive() const { return gamepad != nullptr && gamepad->Connected && gamepad->CursorActive; }

// A duration of exactly 1 accepts the first tick of a press, so a held button does not act again.
bool Scene::bindingsPadPressed(int button) const {
    return gamepad != nullptr && gamepad->GetEngine().StandardGamepadButtonPressDuration(gamepad->ID, button) == 1;
}

void Scene::saveBindings() {
    if (bindActions == nullptr) return;
    // The store is optional. With no manager, or one without this interface, the cast gives null
    // and the change lives only in bindActions.
    if (auto* s = dynamic_cast<bindingsStore*>(saveManager)) s->SetInputBindings(bindActions->GetBindingData());
}

// Without a manager the panel shows 2, which speedLabel calls NORMAL.
int64_t Scene::bindingsCursorSpeed() const { return saveManager != nullptr ? saveManager->GetGamepadCursorSpeed() : 2; }

// Stops at the ends and does not wrap: +1 at 4 stores 4 again. A null manager also gives a null s,
// so saveManager is read only when it exists. The pad gets the new preset at once, besides the
// store.
void Scene::adjustCursorSpeed(int delta) {
    auto* s = dynamic_cast<bindingsStore*>(saveManager);
    if (s == nullptr) return;
    int64_t v = std::clamp<int64_t>(saveManager->GetGamepadCursorSpeed() + delta, 0, 4);
    s->SetGamepadCursorSpeed(v);
    if (gamepad != nullptr) gamepad->SetCursorSpeedPreset(int(v));
}

void Scene::setBindingsSection(int section) {
    // Wraps between the two sections: -1 becomes 1 and 2 becomes 0. Selection and scroll go back
    // to the top, as the old row may not exist in the new section.
    binds.bindingsSection = section < 0 ? 1 : section > 1 ? 0 : section;
    binds.bindingsSelected = 0;
    binds.bindingsScrollOffset = 0;
}

// The rows stay put while the selection fits above the bottom controls; past
// that they scroll just far enough to show it (the phone's short screen).
void Scene::revealBindingsSelection() {
    auto p = bindingsPanelRect();
    // Rows whose top lies past this limit are skipped by drawing and clicks, so the selected row
    // is brought exactly onto it. On a 1000 high panel at y 40 the limit is 940: row 32 sits there
    // unscrolled, and row 33 needs an offset of 25.
    double limit = p.y + p.h - 100, top = p.y + 100 + keybindsRowPitch * binds.bindingsSelected;
    binds.bindingsScrollOffset = std::max(0.0, top - limit);
}

// Gives {up, down}, at most one of them true. Negative LeftY means up, and a tilt of 0.5 or less
// counts as centred. The fixed 1/60 assumes one call per tick at 60 ticks a second.
std::pair<bool, bool> Scene::bindingsStickSteps() {
    if (gamepad == nullptr) return {false, false};
    double v = gamepad->LeftY;
    double dir = v < -0.5 ? -1 : v > 0.5 ? 1 : 0;
    auto [step, d] = gamepad->NavVertical.Update(dir, 1.0 / 60);
    return {step && d < 0, step && d > 0};
}

// The two results run parallel to rows. Only the rows handed in are compared, so a key used in
// both sections is not marked. If rows 0 and 2 share one key, keys[0] and keys[2] become true.
std::pair<std::vector<bool>, std::vector<bool>> Scene::detectBindingConflicts(const std::vector<int>& rows) const {
    std::vector<bool> keys(rows.size()), buttons(rows.size());
    if (bindActions == nullptr) return {keys, buttons};
    std::vector<input::ResolvedBinding> b;
    b.reserve(rows.size());
    for (int a : rows) b.push_back(bindActions->GetResolvedBinding(a));
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size(); ++j) {
            bool shared = std::ranges::any_of(b[i].Keys, [&](int k) { return std::ranges::count(b[j].Keys, k) > 0; });
            if (shared) keys[i] = keys[j] = true;
            // A cleared button is stored as 0 with its valid flag off. Without the flags, two
            // cleared rows would count as sharing button 0.
            if (b[i].ButtonValid && b[j].ButtonValid && b[i].Button == b[j].Button) buttons[i] = buttons[j] = true;
        }
    }
    return {keys, buttons};
}

// ---- Input ----

void Scene::updateBindingsPanel() {
    if (bindActions == nullptr) return;
    // The question takes the whole tick, so a key meant for it does not also move or edit the rows
    // behind it.
    if (binds.bindingsResetConfirm) return updateBindingsResetConfirm();
    const auto& rows = bindingsRows();
    if (rows.empty()) return;
    // Has to follow the empty test: with no rows the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    binds.bindingsSelected = std::clamp(binds.bindingsSelected, 0, int(rows.size()) - 1);
    bool pad = bindingsPadActive();
    // Read before the listening branch, so Escape, or B on an active pad, cancels there and never
    // becomes a binding.
    bool escape = in->KeyJustPressed(drovik::KeyEscape) || (pad && bindingsPadPressed(input::ButtonB));
    int action = rows[size_t(binds.bindingsSelected)];
    auto cur = bindActions->GetResolvedBinding(action);
    if (binds.bindingsListenMode) {
        if (escape) {
            // Ends only the listening. Returning here keeps the same press from reaching the close
            // further down.
            binds.bindingsListenMode = false;
            cancelClaimedThisFrame = true;
            return;
        }
        if (binds.bindingsListenTarget == 1) {
            // While the pad is inactive the row goes on waiting, and only the Escape key ends it.
            if (!pad) return;
            auto [b, ok] = bindActions->ListenForButton(gamepad->ID);
            if (!ok) return;
            // SetBinding takes keys and button together, so the half not being rebound is passed
            // back from cur. In the key case below, the one new key replaces the whole list of
            // keys.
            bindActions->SetBinding(action, cur.Keys, b, true);
        } else {
            auto [k, ok] = bindActions->ListenForKey();
            if (!ok) return;
            bindActions->SetBinding(action, {k}, cur.Button, cur.ButtonValid);
        }
        saveBindings();
        binds.bindingsListenMode = false;
        return;
    }
    if (escape) {
        cancelClaimedThisFrame = true;
        return closeBindingsPanel();
    }
    int n = int(rows.size());
    // Both sources share one test, so pressing them in the same tick moves one section and not
    // two.
    if (bindActions->JustPressed(input::ActionTabPrev) || in->KeyJustPressed(drovik::KeyArrowLeft)) {
        setBindingsSection(binds.bindingsSection - 1);
    }
    if (bindActions->JustPressed(input::ActionTabNext) || in->KeyJustPressed(drovik::KeyArrowRight)) {
        setBindingsSection(binds.bindingsSection + 1);
    }
    auto [stickUp, stickDown] = bindingsStickSteps();
    // The section may just have changed, so the rows and their count are read afresh. The action
    // and its binding follow below, once the selection has moved too.
    const auto& now = bindingsRows();
    n = int(now.size());
    if (n == 0) return;
    if (in->KeyJustPressed(drovik::KeyArrowUp) || in->KeyJustPressed(drovik::KeyW) ||
        (pad && (bindingsPadPressed(input::ButtonDUp) || stickUp))) {
        // Going up from the first row lands on the last, and the down case mirrors it. The scroll
        // is then worked out from the new selection.
        binds.bindingsSelected = binds.bindingsSelected - 1 < 0 ? n - 1 : binds.bindingsSelected - 1;
        revealBindingsSelection();
    }
    if (in->KeyJustPressed(drovik::KeyArrowDown) || in->KeyJustPressed(drovik::KeyS) ||
        (pad && (bindingsPadPressed(input::ButtonDDown) || stickDown))) {
        binds.bindingsSelected = binds.bindingsSelected + 1 >= n ? 0 : binds.bindingsSelected + 1;
        revealBindingsSelection();
    }
    action = now[size_t(binds.bindingsSelected)];
    cur = bindActions->GetResolvedBinding(action);
    if (in->KeyJustPressed(drovik::KeyEnter)) {
        // Enter listens for a key and the pad's A for a button. The listening branch sits above
        // this point, so it first runs on the next tick.
        binds.bindingsListenMode = true, binds.bindingsListenTarget = 0;
        return;
    }
    if (pad && bindingsPadPressed(input::ButtonA)) {
        binds.bindingsListenMode = true, binds.bindingsListenTarget = 1;
        return;
    }
    if (in->KeyJustPressed(drovik::KeyDelete) || in->KeyJustPressed(drovik::KeyBackspace)) {
        // Clears the keys and hands the button back unchanged. The pad's X does the reverse,
        // writing button 0 with its valid flag off.
        bindActions->SetBinding(action, {}, cur.Button, cur.ButtonValid);
        saveBindings();
    }
    if (pad && bindingsPadPressed(input::ButtonX)) {
        bindActions->SetBinding(action, cur.Keys, 0, false);
        saveBindings();
    }
    if (in->KeyJustPressed(drovik::KeyR)) {
        // The choice starts at NO, so confirming straight away closes the question without
        // resetting anything.
        binds.bindingsResetConfirm = true, binds.bindingsResetChoice = 0;
        return;
    }
    // The pad's confirm over its cursor arrives here as the tap.
    if (auto t = justTapped(&binds); t.happened) handleBindingsPanelClick(t.x, t.y);
}

// Repeats the measurements of drawBindingsPanel by hand, so a control moved in one has to move in
// the other. Rows are tested last, after the fixed controls.
void Scene::handleBindingsPanelClick(int px, int py) {
    auto p = bindingsPanelRect();
    if (hit(px, py, p.x + p.w - 50, p.y + 10, 40, 25)) return closeBindingsPanel();
    for (int i = 0; i < 2; ++i) {
        // Two tabs of 150 with 10 between them make 310, hence the step of 160. On a 900 wide
        // panel at x 510 they start at 805 and 965.
        if (hit(px, py, p.x + (p.w - 310) / 2 + 160 * i, p.y + 42, 150, 30)) {
            // Tapping the open section is ignored, as setting it again would lose the selection
            // and scroll.
            if (i != binds.bindingsSection) setBindingsSection(i);
            return;
        }
    }
    if (hit(px, py, p.x + (p.w - 200) / 2, p.y + p.h - 60, 200, 28)) {
        binds.bindingsResetConfirm = true, binds.bindingsResetChoice = 0;
        return;
    }
    // The speed strip spans 320 around the middle: 35 for minus, 250 for the label and 35 for
    // plus.
    double c = p.x + p.w / 2, sy = p.y + p.h - 94;
    if (hit(px, py, c - 160, sy, 35, 28)) return adjustCursorSpeed(-1);
    if (hit(px, py, c + 125, sy, 35, 28)) return adjustCursorSpeed(1);
    const auto& rows = bindingsRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        double top = p.y + 100 + keybindsRowPitch * double(i) - binds.bindingsScrollOffset;
        // The same test as in the drawing, so a row scrolled out of view cannot be tapped.
        if (top < p.y + 75 || top > p.y + p.h - 100) continue;
        if (!hit(px, py, p.x + 5, top, p.w - 10, keybindsRowPitch)) continue;
        binds.bindingsSelected = int(i);
        // On a 900 wide panel at x 510 the keyboard column runs from 915 to 1140 and the gamepad
        // column on to 1365. A tap left or right of them only selects the row.
        double kx = p.x + 0.45 * p.w, gx = p.x + 0.70 * p.w, ex = p.x + 0.95 * p.w;
        if (int(kx) <= px && px <= int(gx)) {
            binds.bindingsListenMode = true, binds.bindingsListenTarget = 0;
        } else if (int(gx) < px && px <= int(ex)) {
            binds.bindingsListenMode = true, binds.bindingsListenTarget = 1;
        }
        return;
    }
}

void Scene::updateBindingsResetConfirm() {
    bool pad = bindingsPadActive();
    auto close = [&] { binds.bindingsResetConfirm = false; };
    if (in->KeyJustPressed(drovik::KeyY)) return doBindingsReset();
    if (in->KeyJustPressed(drovik::KeyN) || in->KeyJustPressed(drovik::KeyEscape)) {
        cancelClaimedThisFrame = true;
        return close();
    }
    if (in->KeyJustPressed(drovik::KeyArrowLeft) || in->KeyJustPressed(drovik::KeyArrowRight) ||
        bindActions->JustPressed(input::ActionNavLeft) || bindActions->JustPressed(input::ActionNavRight)) {
        // With two choices, left and right do the same thing: they swap.
        binds.bindingsResetChoice = binds.bindingsResetChoice == 1 ? 0 : 1;
        return;
    }
    if (pad && bindingsPadPressed(input::ButtonB)) {
        cancelClaimedThisFrame = true;
        return close();
    }
    if (in->KeyJustPressed(drovik::KeyEnter) || (pad && bindingsPadPressed(input::ButtonA))) {
        // Confirms whichever choice is marked: 1 resets, 0 just closes the question.
        return binds.bindingsResetChoice == 1 ? doBindingsReset() : close();
    }
    // Asked for under &binds, the same address the drawing hands to TakePointerModal. A tap
    // outside both buttons leaves the question open.
    auto t = justTapped(&binds);
    if (!t.happened) return;
    auto l = computeBindingsResetConfirmLayout();
    if (hit(t.x, t.y, l.yesX, l.yesY, l.buttonW, l.buttonH)) return doBindingsReset();
    if (hit(t.x, t.y, l.noX, l.noY, l.buttonW, l.buttonH)) return close();
}

// The defaults go in before saving, so they are what gets stored. The panel itself stays open.
void Scene::doBindingsReset() {
    if (bindActions != nullptr) bindActions->ResetToDefaults();
    saveBindings();
    binds.bindingsResetConfirm = false;
}

// ---- Drawing ----

void Scene::drawBindingsPanel(drovik::Image* dst) {
    if (!binds.showBindingsPanel || bindActions == nullptr) return;
    ui::TakePointerModal(pointer, &binds);
    bool confirm = binds.bindingsResetConfirm;
    hoverRestore restore{ui::HoverInteractionsSuppressed(), confirm};
    // Keeps the panel's controls from lighting up under the pointer while the question lies over
    // them.
    if (confirm) ui::SetHoverInteractionsSuppressed(true);
    auto [x0, y0, w, h] = bindingsPanelRect();
    double S = screenW(), T = screenH();
    ui::FlushReadableRegion(dst, 0, 0, S, T);
    shapes::DrawRect(dst, keybindsDim, 0, 0, S, T);
    ui::SurfaceStyle st;
    st.Accent = cyan, st.Fill = rowLight, st.Elevation = ui::SurfaceFloating, st.AccentSide = ui::AccentTop;
    st.Depth = 5, st.Time = time;
    ui::DrawSurface(dst, x0, y0, w, h, st);
    ui::drawUITextTwinned(dst, "CONTROLS", white, x0 + 20, y0 + 12, 18);

    auto control = [&](RGBA accent, bool selected, bool active, double x, double y, double cw, double ch, RGBA face,
                       uint8_t trim, std::string_view label, double size) {
        auto f = drawStagePanelControlSurface(dst, accent, true, selected, active, x, y, cw, ch, face, trim);
        // The label goes into the rectangle the surface returns, not the one asked for, so it
        // stays on the face if that is shifted.
        ui::DrawUITextInBoxSized(dst, label, white, f.X, f.Y, f.W, f.H, size);
    };
    control(red, false, false, x0 + w - 50, y0 + 10, 40, 25, rowDark, ui::AccentRight, "X", 12);
    constexpr std::string_view sections[] = {"GAMEPLAY", "NAVIGATION"};
    const RGBA sectionColor[] = {cyan, green};
    for (int i = 0; i < 2; ++i) {
        bool cur = i == binds.bindingsSection;
        control(sectionColor[i], cur, false, x0 + (w - 310) / 2 + 160 * i, y0 + 42, 150, 30,
                cur ? sixth(sectionColor[i]) : rowDark, ui::AccentBottom, sections[i], 12);
    }
    ui::drawUITextTwinned(dst, "ACTION", white, x0 + 15, y0 + 83, 11);
    ui::drawUITextTwinned(dst, "KEYBOARD", white, x0 + 0.45 * w, y0 + 83, 11);
    ui::drawUITextTwinned(dst, "GAMEPAD", white, x0 + 0.70 * w, y0 + 83, 11);
    shapes::DrawLine(dst, separator, x0 + 10, y0 + 98, x0 + w - 10, y0 + 98, 1);

    const auto& rows = bindingsRows();
    auto [keyClash, buttonClash] = detectBindingConflicts(rows);
    // With no pad connected the button labels fall back to the Xbox names.
    input::ControllerFamily family = gamepad != nullptr && gamepad->Connected ? gamepad->Family : input::FamilyXbox;
    RGBA accent = sectionColor[std::clamp(binds.bindingsSection, 0, 1)];
    for (size_t i = 0; i < rows.size(); ++i) {
        double top = y0 + 100 + keybindsRowPitch * double(i) - binds.bindingsScrollOffset;
        if (top < y0 + 75 || top > y0 + h - 100) continue;
        bool sel = int(i) == binds.bindingsSelected, listening = sel && binds.bindingsListenMode;
        auto f = drawStagePanelControlSurface(dst, accent, true, sel, listening, x0 + 5, top, w - 10, 23,
                                              i % 2 == 0 ? rowDark : rowLight, ui::AccentLeft);
        // dx is how far the row's face was shifted from where it was asked for. The three columns
        // add it, so their text moves with the face.
        double dx = f.X - (x0 + 5), ty = f.Y + (f.H - 14) / 2;
        int a = rows[i];
        ui::drawUITextTwinned(dst, input::GetActionDef(a).Display, white, x0 + 15 + dx, ty, 12);
        std::string key, button;
        RGBA keyColor = keyClash[i] ? orange : white, buttonColor = buttonClash[i] ? orange : white;
        // The prompt replaces only the column being rebound, and its yellow overrides the orange
        // of a clash.
        if (listening && binds.bindingsListenTarget == 0) {
            key = "PRESS KEY...", keyColor = yellow;
        } else {
            key = bindActions->ActionKeyLabel(a);
            if (key.empty()) key = "---";
        }
        if (listening && binds.bindingsListenTarget == 1) {
            button = "PRESS BTN...", buttonColor = yellow;
        } else {
            button = bindActions->ActionButtonLabel(a, family);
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
    well.Time = time;
    auto wf = ui::DrawSurface(dst, c - 125, sy, 250, 28, well);
    ui::DrawUITextInBoxSized(dst, "CURSOR SPEED: " + speedLabel(bindingsCursorSpeed()), white, wf.X, wf.Y, wf.W, wf.H,
                             12);
    control(orange, false, false, x0 + (w - 200) / 2, y0 + h - 60, 200, 28, sixth(orange), ui::AccentBottom,
            "RESET DEFAULTS", 11);
    std::string_view hint = bindingsPadActive()
                                ? "[B] CLOSE  |  [A] REBIND BTN  |  [X] CLEAR BTN  |  [LB/RB] SECTION"
                                : "[ESC] CLOSE  |  [ENTER] REBIND KEY  |  [DEL] CLEAR  |  [R] RESET ALL";
    ui::drawUITextTwinned(dst, hint, white, std::round(c - ui::MeasureText(hint, 10).first / 2), y0 + h - 26, 10);
    if (confirm) {
        // The earlier hover setting has to be back before the question is drawn, since its buttons
        // ask IsHovered.
        ui::SetHoverInteractionsSuppressed(restore.prev);
        drawBindingsResetConfirm(dst);
    }
}

void Scene::drawBindingsResetConfirm(drovik::Image* dst) {
    auto l = computeBindingsResetConfirmLayout();
    double S = screenW(), T = screenH();
    ui::FlushReadableRegion(dst, 0, 0, S, T);
    shapes::DrawRect(dst, keybindsDim, 0, 0, S, T);
    ui::SurfaceStyle st;
    st.Accent = orange, st.Fill = rowLight, st.Elevation = ui::SurfaceFloating, st.AccentSide = ui::AccentTop;
    st.Depth = 5, st.Time = time;
    ui::DrawSurface(dst, l.x, l.y, l.w, l.h, st);
    ui::DrawUITextCenteredSized(dst, "RESET ALL BINDINGS?", int(S / 2), int(l.titleY), orange, 18);
    ui::DrawUITextCenteredSized(dst, "Restore all controls to defaults.", int(S / 2), int(l.subtitleY), white, 18);
    bool pad = bindingsPadActive();
    prompts::Source src = pad ? prompts::SourceGamepad : prompts::SourceKeyboard;
    input::ControllerFamily fam = gamepad != nullptr ? gamepad->Family : input::FamilyNone;
    auto button = [&](prompts::ConfirmationChoice ch, double bx, double by, RGBA face, RGBA accent, RGBA label) {
        uint8_t state = ui::IsHovered(bx, by, l.buttonW, l.buttonH) ? ui::StateHover : ui::StateIdle;
        // Compares the stored choice with the enumerator directly, so ConfirmationYes and
        // ConfirmationNo need the values 1 and 0 that the panel state uses.
        prompts::DrawConfirmationButton(dst, ch, src, fam, bx, by, l.buttonW, l.buttonH, face, state, accent, label,
                                        binds.bindingsResetChoice == ch);
    };
    button(prompts::ConfirmationYes, l.yesX, l.yesY, quarter(orange), orange, orange);
    button(prompts::ConfirmationNo, l.noX, l.noY, quarter(cyan), cyan, white);
}

}  // namespace hw::stageselect
