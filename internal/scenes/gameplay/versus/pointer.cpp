/*
 * Turns mouse, pad and touch input into the pair's view controls, and maps the remaining pointer
 * positions onto the local arena. updateVersusViewControls reads the host's unmapped input,
 * changes the view state and records what the gestures consumed. updateVersusProductionLayout
 * stores a layout built from that view state, and the mapping functions read the stored copy, so
 * it has to be rebuilt after the view changes for points to match. versusLocalPointerInput wraps
 * another input and applies the mapping, so its readers receive arena positions and never see
 * touches the view controls own.
 */
#include "internal/scenes/gameplay/versus/pointer.hpp"

#include <algorithm>
#include <string>
#include <tuple>

#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/versus/director_hud.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/surface.hpp"

namespace hw::gameplay {

namespace present = versus::present;

namespace {

// Carries an explicit blocked position as well as ok = false, because mapLocalPointerPosRef passes
// on the coordinates without the flag.
constexpr versusLocalPoint blocked{false, versusBlockedPosition, versusBlockedPosition};

layoutMetrics screenOf(versusRoom& room) {
    InputView* in = room.host().input;
    return in != nullptr ? in->Layout() : layoutMetrics{};
}

// Every gesture let go, the lists emptied: the local arena shows alone, or
// the phone's layout changed under the fingers.
void releaseGestures(versusViewPointers& p, bool consumed) {
    // Resets the mouse gesture whole, but the touch state field by field. The consumed argument
    // sets both flags: callers pass true to keep the current press from other readers, and false
    // to let the local arena have it.
    p.mouse = {};
    p.touch.pipTouchDrag.cancel();
    p.touch.peekTouchIDs.clear();
    p.touch.ownedTouchIDs.clear();
    p.touchIn.Started.clear();
    p.touchIn.Active.clear();
    p.mouseConsumed = p.touchConsumed = consumed;
}

// This tick's touches in reference pixels: those that began and those down.
void readTouches(InputView& in, versusViewPointers& p) {
    // Reads whichever ids the last query left in p.ids, so each list must be filled before the
    // next query overwrites them. An id with no readable position is dropped.
    auto fill = [&](std::vector<present::versusTouchSample>& out) {
        out.clear();
        for (const int64_t id : p.ids)
            if (double x = 0, y = 0; in.TouchPosition(id, x, y)) out.push_back({uint64_t(id), x, y});
    };
    in.JustPressedTouchIDs(p.ids);
    fill(p.touchIn.Started);
    in.TouchIDs(p.ids);
    fill(p.touchIn.Active);
}

}  // namespace

present::versusPresentationMetrics versusPresentationMetricsOf(const layoutMetrics& m) {
    present::versusScreenFacts f;
    f.ScreenW = m.screenW, f.ScreenH = m.screenH;
    f.Class = m.phone() ? present::versusClassPhone : m.tablet() ? present::versusClassTablet : present::versusClassDesktop;
    f.InsetLeft = m.insetLeft, f.InsetTop = m.insetTop, f.InsetRight = m.insetRight, f.InsetBottom = m.insetBottom;
    f.GameArea = {m.gameAreaX, m.gameAreaY, m.gameAreaW, m.gameAreaH};
    // A phone reports no bottom bar here; its lower limit is the action bar's top, set below.
    f.BottomBar = m.phone() ? 0 : m.footerHeight;
    // On the phone the arenas' content ends above the action bar.
    if (m.phone()) f.PhoneActionBarTop = phoneActionBarTop(m);
    f.EngineW = m.screenW, f.EngineH = m.screenH;
    f.TouchTarget = m.minTouchTarget;
    // How far the panels grow with their smallest texts: their boxes hold a
    // face of 10 at their own size, so they grow as a line of 10 does, from
    // what it reads at 100 % by the UI scale. (Their lines grown from the floor by the
    // scale still fit a panel grown so far; grown further it would cover the
    // arena's lower route.)
    f.TextScale = ui::EffectiveTextSize(ui::ReadableBaseSize(10)) / 10;
    // The labels, the card and the runtime controls grow by the UI scale alone,
    // their texts growing from what they read at 100 %.
    f.UIScale = ui::UIScalePercent() / 100.0;
    // A ratio to the nominal size: if text of 8.5 reads at 17, the labels grow by 2.
    f.LabelScale = ui::EffectiveTextSize(ui::ReadableBaseSize(8.5)) / 8.5;
    // The lines start from what they read at 100 % and grow with the scale.
    const auto line = [](double size) { return ui::TextHeight(ui::ReadableBaseSize(size)); };
    // Five line heights in order, for sizes 9 to 13; the position in the list is what identifies
    // each size.
    f.Lines = {line(9), line(10), line(11), line(12), line(13)};
    // The live match's widest label line (a full core, the last wave, four
    // digits of currency) at the readable face whatever the UI scale.
    static const std::string widest = [] {
        // Built once, on the first call, as "OPPONENT // LIVE   CORE 20   WAVE 15   $9999". Only
        // the string is kept; its width is measured again on each call.
        std::string line;
        appendVersusPaneLabelText(line, "OPPONENT // LIVE", 20, 15, 9999);
        return line;
    }();
    f.PIPLineW = ui::MeasureText(widest, ui::FixedDisplayTextSize(ui::ReadableTextSize())).first;
    return present::versusPresentationMetricsFor(f);
}

// Takes away whatever covers the local arena before mapping. While peeking no point belongs to it,
// and the status card and the picture-in-picture frame hide what lies beneath them. What remains
// is either scaled through the split viewport or already in the arena's coordinates.
versusLocalPoint mapVersusLocalLayoutPoint(const present::VersusPresentationLayout& l, double x, double y,
                                           int64_t renderW, int64_t renderH, double renderScale) {
    if (l.Mode == present::versusViewModePeek || present::Contains(l.OpponentStatusCard, x, y)) return {};
    if (l.PictureInPicture && l.Opponent.frameContains(x, y)) return {};
    // Only a true split shrinks the local arena into its own viewport. In the other cases left
    // here it is shown unscaled, so the point passes through unchanged.
    if (l.Mode == present::versusViewModeSplit && !l.PictureInPicture) {
        const auto& v = l.Local.Viewport;
        return mapVersusSurfacePoint(x, y, v.X, v.Y, v.W, v.H, renderW, renderH, renderScale);
    }
    return {true, x, y};
}

// Runs one tick of view controls. Three cases leave early, in this order: another game mode resets
// the view, a phone layout that blocks touches drops gestures as consumed, and a local-only
// presentation drops them unconsumed. The last two still call view.update with false twice, so a
// held peek ends without toggling the split.
void updateVersusViewControls(versusRoom room) {
    sceneVersusRecords& v = room.part();
    present::versusViewState& view = v.viewState;
    if (room.world().gameMode != ModeVersus) {
        view.reset();
        return;
    }
    versusProductionSession* ses = v.production.get();
    // Both the session and its pointers may be absent. Keys and pad actions still work then; only
    // the pointer gestures are skipped.
    versusViewPointers* p = ses != nullptr ? ses->pointers.get() : nullptr;
    if (room.inputView().phone.towerPanel.layoutBlockTouches) {
        if (p != nullptr) releaseGestures(*p, true);
        view.update(false, false);
        return;
    }
    if (versusProductionDirectLocalPresentation(room)) {
        if (p != nullptr) releaseGestures(*p, false);
        view.update(false, false);
        return;
    }
    InputView* in = room.host().input;
    bool peek = false, split = false;
    if (in != nullptr) {
        peek = in->ActionHeld("opponent_peek");
        split = in->ActionPressed("toggle_split_view");
        // Applied at once, so the gesture handling below already sees the new picture-in-picture
        // setting, whereas peek and split are gathered and applied at the end.
        if (in->ActionPressed("toggle_opponent_pip")) view.togglePIP();
    }
    present::versusViewControlAnswer mouse, touch;
    // Cleared before the input check, so last tick's consumed flags cannot linger when there is no
    // input.
    if (p != nullptr) p->mouseConsumed = p->touchConsumed = false;
    if (in != nullptr && p != nullptr) {
        const auto metrics = versusPresentationMetricsOf(in->Layout());
        // The director's panel goes to both the mouse and the touch handling, which keeps one
        // region excluded for every pointer.
        const auto exclusion = versusDirectorViewControlExclusion(room);
        present::versusMouseViewInput mi;
        mi.Metrics = metrics;
        mi.Local = ses->localArena;
        mi.MousePressed = in->MouseJustPressed();
        // Confirm counts as a pointer press only while the pad drives the virtual cursor.
        mi.GamepadPressed = in->VirtualCursorActive() && in->GamepadActionPressed("confirm");
        mi.TouchActive = in->TouchCount() > 0;
        mi.HUDPanel = exclusion;
        // The pad's cursor when it pressed, else the mouse; both unmapped.
        mi.Sample = [in](bool gamepad) {
            const auto [x, y] = in->PointerPosition();
            if (gamepad) return present::versusPointerSample{in->GamepadActionHeld("confirm"),
                                                             in->GamepadActionPressed("confirm"), x, y};
            return present::versusPointerSample{in->MouseHeld(), in->MouseJustPressed(), x, y};
        };
        // Mouse first, then touch, both working on the same view, so the touch handling sees any
        // change the mouse made this tick.
        mouse = present::updateVersusMouseViewControls(view, p->mouse, mi);
        p->touchIn.Metrics = metrics;
        p->touchIn.Local = ses->localArena;
        p->touchIn.LiveMatch = true;
        p->touchIn.HUDPanel = exclusion;
        readTouches(*in, *p);
        touch = present::updateVersusTouchViewControls(view, p->touch, p->touchIn);
        p->mouseConsumed = mouse.Consumed;
        p->touchConsumed = touch.Consumed;
    }
    // Split toggles once a tick, however many sources asked.
    view.update(peek || mouse.Peek || touch.Peek, split || mouse.ToggleSplit || touch.ToggleSplit);
}

// Stores the value even when the layout failed, so readers must test layoutOK before using it.
// Without a session there is nowhere to store it and the call does nothing.
void updateVersusProductionLayout(versusRoom room) {
    versusProductionSession* ses = room.part().production.get();
    if (ses == nullptr) return;
    const present::versusViewState& view = room.part().viewState;
    const auto metrics = view.presentationMetrics(versusPresentationMetricsOf(screenOf(room)));
    const auto l = present::NewVersusPresentationLayoutWithMetrics(metrics, view.mode(), ses->localArena);
    ses->layout = l.Value;
    ses->layoutOK = l.Ok;
}

std::optional<arena::ArenaViewportRect> versusDirectorViewControlExclusion(versusRoom room) {
    const versusDirectorHUDView d = versusDirectorHUDData(room);
    if (!d.ok) return std::nullopt;
    return d.layout.Panel;
}

versusLocalPoint mapVersusLocalSurfacePoint(versusRoom room, double x, double y) {
    const versusProductionSession* ses = room.part().production.get();
    // The paired check comes before the session is dereferenced, so a paired room must hold a
    // session. Unpaired, without a valid layout, or with the local arena shown alone, the screen
    // point already is the arena point.
    if (!room.status().paired() || !ses->layoutOK || versusProductionDirectLocalPresentation(room)) return {true, x, y};
    const layoutMetrics m = screenOf(room);
    return mapVersusLocalLayoutPoint(ses->layout, x, y, m.renderW, m.renderH, m.layoutScale);
}

versusLocalPoint mapLocalPointerPosRefChecked(versusRoom room, double x, double y) {
    // The phone's layout block applies even to an unpaired room. The input block is ignored while
    // the local arena shows alone, so that arena stays playable then.
    if (room.inputView().phone.towerPanel.layoutBlockTouches ||
        (room.part().inputBlock && !versusProductionDirectLocalPresentation(room)))
        return blocked;
    if (!room.status().paired()) return {true, x, y};
    // Tested on the unmapped point, since the panel is placed on the screen and not in the arena.
    // Mapping first would compare two different coordinate systems.
    if (const auto ex = versusDirectorViewControlExclusion(room); ex && present::Contains(*ex, x, y)) return blocked;
    if (!room.part().production->layoutOK) return {true, x, y};
    const versusLocalPoint p = mapVersusLocalSurfacePoint(room, x, y);
    // A failed mapping carries 0, 0, which could be taken for a real corner of the arena by a
    // caller that ignores ok, so it is replaced by the blocked position.
    return p.ok ? p : blocked;
}

std::pair<double, double> mapLocalPointerPosRef(versusRoom room, double x, double y) {
    const versusLocalPoint p = mapLocalPointerPosRefChecked(room, x, y);
    return {p.x, p.y};
}

// Names what to release and where the view goes back to, for example "RELEASE V: RETURN TO PIP". A
// mouse or pad gesture wins over touches, and touches over the key, whose label falls back to V
// when empty. An enabled split wins over a hidden picture-in-picture as the target.
std::string versusOpponentReturnHint(sceneView root, std::string_view peekLabel) {
    const sceneVersus& v = root.versus();
    const present::versusViewState& view = v.view();
    const char* target = view.splitEnabled ? "SPLIT" : view.pipHidden ? "ARENA" : "PIP";
    const versusProductionSession* ses = v.session();
    const versusViewPointers* p = ses != nullptr ? ses->pointers.get() : nullptr;
    std::string s;
    if (p != nullptr && p->mouse.peekMouseActive) {
        s = p->mouse.mouseViewGamepad ? "RELEASE CONFIRM: RETURN TO " : "RELEASE MOUSE: RETURN TO ";
    } else if (p != nullptr && !p->touch.peekTouchIDs.empty()) {
        s = "RELEASE TOUCH: RETURN TO ";
    } else {
        s = "RELEASE ";
        s += peekLabel.empty() ? std::string_view("V") : peekLabel;
        s += ": RETURN TO ";
    }
    s += target;
    return s;
}

std::pair<double, double> versusLocalPointerInput::PointerPosition() {
    const auto [x, y] = inner->PointerPosition();
    return mapLocalPointerPosRef(root, x, y);
}

namespace {

// A touch the view controls or the director's panel took stays theirs until it lifts.
bool viewOwnsTouch(sceneView root, int64_t id) {
    const versusProductionSession* ses = root.versus().session();
    if (ses == nullptr || !ses->pointers) return false;
    const auto& owned = ses->pointers->touch.ownedTouchIDs;
    // Owned ids are stored unsigned, so the id is converted the same way readTouches does.
    return std::find(owned.begin(), owned.end(), uint64_t(id)) != owned.end();
}

}  // namespace

// Returns false for a touch the view owns, one with no position, or one that maps to a blocked
// point. In each case x and y are left untouched, so callers must check the result.
bool versusLocalPointerInput::TouchPosition(int64_t id, double& x, double& y) {
    double tx = 0, ty = 0;
    if (viewOwnsTouch(root, id) || !inner->TouchPosition(id, tx, ty)) return false;
    const versusLocalPoint p = mapLocalPointerPosRefChecked(root, tx, ty);
    if (!p.ok) return false;
    x = p.x, y = p.y;
    return true;
}

bool versusLocalPointerInput::PreviousTouchPosition(int64_t id, double& x, double& y) {
    double tx = 0, ty = 0;
    if (viewOwnsTouch(root, id) || !inner->PreviousTouchPosition(id, tx, ty)) return false;
    // Last tick's position goes through the current layout, so the two positions of a drag share
    // one coordinate system even if the layout has just changed.
    const versusLocalPoint p = mapLocalPointerPosRefChecked(root, tx, ty);
    if (!p.ok) return false;
    x = p.x, y = p.y;
    return true;
}

std::string_view versusLocalPointerInput::PadButtonLabel(std::string_view a) {
    // The label interface is optional for the wrapped input; without it the label is empty.
    auto* names = dynamic_cast<padButtonNames*>(inner);
    return names != nullptr ? names->PadButtonLabel(a) : std::string_view();
}

std::string_view versusLocalPointerInput::ActionKeyLabel(std::string_view a) {
    auto* names = dynamic_cast<padButtonNames*>(inner);
    return names != nullptr ? names->ActionKeyLabel(a) : std::string_view();
}

bool versusLocalPointerInput::AnyKeyJustPressed() {
    // An input without key activity support reports no key pressed.
    auto* keys = dynamic_cast<keyActivity*>(inner);
    return keys != nullptr && keys->AnyKeyJustPressed();
}

// Gathers one pointer from whichever device drives it. With the virtual cursor active, pressed
// follows the held confirm button and the mouse button is ignored. A null input gives the default
// state.
versusPointerState versusPresentationPointerState(InputView* in) {
    versusPointerState p;
    if (in == nullptr) return p;
    p.gamepadCursor = in->VirtualCursorActive();
    p.pressed = p.gamepadCursor ? in->GamepadActionHeld("confirm") : in->MouseHeld();
    std::tie(p.x, p.y) = in->PointerPosition();
    return p;
}

// Position is tested first, so a press that has moved off the surface reads as idle. Inside it,
// pressed wins over both focus and hover.
uint8_t versusSurfaceState(const versusPointerState& p, const arena::ArenaViewportRect& r) {
    if (!present::Contains(r, p.x, p.y)) return ui::StateIdle;
    if (p.pressed) return ui::StatePressed;
    return p.gamepadCursor ? ui::StateFocused : ui::StateHover;
}

// Appends to out without clearing it. Lives can fall below zero when a core falls, so -3 is
// written as CORE 0.
void appendVersusPaneLabelText(std::string& out, std::string_view title, int64_t lives, int64_t wave,
                               int64_t currency) {
    AppendSprintf(out, "%s   CORE %d   WAVE %d   $%d", title, std::max<int64_t>(0, lives), wave, currency);
}

void appendVersusStatusCardText(std::string& out, int64_t lives, int64_t wave, bool phone,
                                std::string_view showLabel) {
    AppendSprintf(out, "OPPONENT  CORE %d  WAVE %d", std::max<int64_t>(0, lives), wave);
    // The key hint is left off on phones. Elsewhere a card might read "OPPONENT  CORE 12  WAVE 4
    // //  V: SHOW".
    if (!phone) AppendSprintf(out, "  //  %s: SHOW", showLabel);
}

}  // namespace hw::gameplay
