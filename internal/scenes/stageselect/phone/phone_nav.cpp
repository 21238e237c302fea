// The phone's bottom navigation and its More popup: which slot a tap
// reaches, the popup's rows and focus, and their drawing.

#include <algorithm>

#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_nav.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

// Routes presses and keys on the phone's bottom bar and on the popup above it, and draws both.
// Input enters through updateFocus while the popup is open, or through chromeInput and tap, and a
// chosen slot or row ends in the hub's openGroup or back. The open flag, the focus and the row
// buffer are shared by input and drawing. Hit tests and drawing each work out their rectangles
// from phoneBottomNavMetrics, popupBounds and moreRowHeight, so a change of spacing on one side
// must be matched on the other.
bool creditsUnlocked(SaveManager* m);

namespace {

constexpr int keyArrowLeft = 29, keyArrowRight = 30;

struct navSlot {
    const char* label;
    RGBA color;
    TabGroup group;  // -1: the MORE slot
};
constexpr navSlot navSlots[] = {
    {"PLAY", {0, 255, 255, 255}, GroupPlay},
    {"ARMORY", {255, 0, 255, 255}, GroupArsenal},
    {"CODEX", {0, 255, 100, 255}, GroupCodex},
    {"MORE", {255, 255, 255, 255}, TabGroup(-1)},
};
// The popup lists its rows in this order. The stored focus indexes the filtered copy from
// visibleItems, not this table.
constexpr phoneNavBar::item moreItems[] = {
    {GroupMusic, "MUSIC", {180, 100, 255, 255}},
    {GroupExperimental, "EXPERIMENTAL", {255, 50, 200, 255}},
    {GroupOptions, "OPTIONS", {255, 80, 80, 255}},
    {GroupCredits, "CREDITS", {255, 100, 200, 255}},
};

bool padCursorShown(hubServices& hub) {
    const auto* pad = hub.gamepad();
    return pad != nullptr && pad->Connected && pad->CursorActive;
}

// popupBounds, moreTap and drawMore share this height, which keeps the box, the hit test and the
// drawn rows in step.
double moreRowHeight() { return std::max(56.0, minTouch()); }

ui::SurfaceStyle chromeStyle(RGBA accent, RGBA face, uint8_t kind, uint8_t state, uint8_t trim, double depth,
                             double time) {
    ui::SurfaceStyle s;
    s.Accent = accent, s.Fill = face, s.Elevation = kind, s.State = state, s.AccentSide = trim, s.Depth = depth;
    s.Time = time;
    return s;
}

}  // namespace

// Rows are 4 apart with 8 of padding above and below: three rows of 56 give 3 * 60 - 4 + 16 = 192.
// The popup sits 8 above the bar, against its right end, and on the phone class it narrows to keep
// 8 free on both sides.
UIRect phoneNavBar::popupBounds(size_t n) {
    auto nav = phoneBottomNavMetrics();
    double rowH = moreRowHeight();
    double h = double(n) * (rowH + 4) - 4 + 16;
    double w = std::max(280.0, nav.width * 0.5);
    if (game::Layout().screenClass == game::ScreenClassPhone) w = std::min(w, nav.width - 16);
    return {nav.left + nav.width - w - 8, nav.top - h - 8, w, h};
}

// The result refers to itemsBuf, which the next call clears and refills, so callers copy what they
// need from a row before handing control to the hub.
const std::vector<phoneNavBar::item>& phoneNavBar::visibleItems(SaveManager* save) {
    itemsBuf.clear();
    for (const auto& it : moreItems) {
        if (it.Group == GroupCredits && !creditsUnlocked(save)) continue;
        itemsBuf.push_back(it);
    }
    return itemsBuf;
}

// Starts on the row of the active group. When that group belongs to the bar itself, no row matches
// and the reset focus stays.
void phoneNavBar::resetFocus(hubServices& hub) {
    focus = {};
    TabGroup g = hub.activeGroup();
    const auto& items = visibleItems(hub.save());
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].Group == g) {
            focus.Focus = int64_t(i);
            break;
        }
    }
}

bool phoneNavBar::applyFocusInput(hubServices& hub, bool close, bool up, bool down, bool confirm) {
    if (!open) return false;
    // Cancel is claimed before the keys are looked at, so the open popup holds it even on a tick
    // when nothing was pressed.
    hub.claimCancel();
    if (close) {
        open = false;
        hub.forgetTap();
        return true;
    }
    const auto& items = visibleItems(hub.save());
    int64_t n = int64_t(items.size());
    // An empty list must leave here: the clamp below would get an upper bound of -1, and the wrap
    // would divide by zero.
    if (n == 0) return true;
    auto& f = focus;
    // The list is rebuilt on each call and can be shorter than when the focus was set, so the
    // index is brought back into range first.
    f.Focus = std::clamp<int64_t>(f.Focus, 0, n - 1);
    if (up) {
        // Adding n keeps the remainder from going negative: with three rows, up from row 0 gives
        // (0 - 1 + 3) % 3 = 2.
        f.Focus = (f.Focus - 1 + n) % n, f.FocusVisible = true;
    } else if (down) {
        f.Focus = (f.Focus + 1) % n, f.FocusVisible = true;
    }
    // Confirm runs after the move, so both in one tick open the newly focused row. The group is
    // copied out before the hub is called.
    if (confirm) {
        TabGroup g = items[size_t(f.Focus)].Group;
        open = false;
        hub.forgetTap();
        hub.openGroup(g);
    }
    return true;
}

bool phoneNavBar::updateFocus(hubServices& hub) {
    if (!stageSelectUsesPhoneLayout() || !open) return false;
    // The pointer comes before the keys. With the popup open, a press is taken wherever it lands,
    // so the keys of that tick are dropped.
    if (chromeInput(hub)) {
        hub.claimCancel();
        hub.forgetTap();
        return true;
    }
    auto act = [&hub](int a) { return hub.justPressed(a); };
    bool close = act(ActionCancel) || hub.keyJustPressed(keyEscape);
    bool up =
        act(ActionNavUp) || act(ActionNavLeft) || hub.keyJustPressed(keyArrowUp) || hub.keyJustPressed(keyArrowLeft);
    bool down = act(ActionNavDown) || act(ActionNavRight) || hub.keyJustPressed(keyArrowDown) ||
                hub.keyJustPressed(keyArrowRight) || hub.keyJustPressed(keyTab);
    bool confirm = act(ActionConfirm) || hub.keyJustPressed(keyEnter);
    return applyFocusInput(hub, close, up, down, confirm);
}

bool phoneNavBar::chromeInput(hubServices& hub) {
    if (hub.chromeCovered()) return true;
    if (!hub.leftJustPressed()) return false;
    auto [x, y] = hub.cursor();
    return tap(hub, int(x), int(y));
}

// An open popup takes the whole press: inside, moreTap decides; outside, the popup closes and
// whatever lies below, the bar included, does not react.
bool phoneNavBar::tap(hubServices& hub, int x, int y) {
    if (hub.chromeCovered()) return true;
    if (open) {
        if (!moreTap(hub, x, y)) open = false;
        return true;
    }
    auto nav = phoneBottomNavMetrics();
    const auto& l = game::Layout();
    if (y < nav.top) return false;
    // Presses in the safe inset under the bar or beside its ends are swallowed without effect, so
    // they do not reach the page.
    if (y >= double(l.ScreenHeight - l.SafeInsetBottom) || x < nav.left || x >= nav.left + nav.width) return true;
    // With left 0 and slots 100 wide, x = 250 gives 2.5, cut to slot 2, CODEX. The clamp guards
    // the table index against rounding at the right edge.
    int slot = std::clamp(int((x - nav.left) / std::max(1e-9, nav.slot)), 0, 3);
    const auto& s = navSlots[slot];
    if (s.group < 0) {
        open = true;
        resetFocus(hub);
        return true;
    }
    // A second tap on the active slot goes back when the hub shows a way back. While a phone page
    // is shown, the tap reopens the group instead, and draw leaves out the BACK label under the
    // same condition.
    bool back = s.group == hub.activeGroup() && hub.backShown();
    open = false;
    if (back && !hub.phonePageShown()) {
        hub.back();
    } else {
        hub.openGroup(s.group);
    }
    return true;
}

// False means the press missed the popup, and tap then closes it. Padding and the gaps between
// rows return true, so the popup stays open: with P.Y = 100 and rows of 56, the first row covers
// 108 up to 164 and the second starts at 168.
bool phoneNavBar::moreTap(hubServices& hub, int x, int y) {
    const auto& items = visibleItems(hub.save());
    auto P = popupBounds(items.size());
    if (x < P.X || x > P.Right() || y < P.Y || y > P.Bottom()) return false;
    double rowH = moreRowHeight(), ry = P.Y + 8;
    for (const auto& it : items) {
        if (ry <= y && y < ry + rowH) {
            TabGroup g = it.Group;
            open = false;
            hub.openGroup(g);
            return true;
        }
        ry += rowH + 4;
    }
    return true;
}

bool phoneNavBar::surfacePressed(hubServices& hub, const UIRect& r) {
    return ui::IsHovered(r.X, r.Y, r.W, r.H) && hub.leftDown();
}

void phoneNavBar::draw(hubServices& hub, drovik::Image* dst, bool stageList) {
    auto nav = phoneBottomNavMetrics();
    double navH = phoneNavigationHeight();
    // Text queued by the page is composited first, so the bar covers it.
    ui::FlushReadableRegion(dst, 0, nav.top, screenW(), navH);
    ui::DrawSurface(dst, 0, nav.top, screenW(), navH,
                    chromeStyle({40, 60, 90, 200}, {5, 10, 20, 200}, ui::SurfaceRecessed, ui::StateIdle, ui::AccentTop,
                                3, hub.clock()));
    bool pageActive = hub.phonePageShown();
    bool compact = game::Layout().screenClass == game::ScreenClassPhone && (stageList || pageActive);
    double unit = compact ? phonePageUnit() : 1;
    TabGroup g = hub.activeGroup();
    bool moreActive = open;
    // MORE also lights up with the popup closed when the active group is one of its rows.
    for (const auto& it : visibleItems(hub.save())) moreActive = moreActive || it.Group == g;
    bool back = hub.backShown() && !pageActive;
    bool padCursor = padCursorShown(hub);
    for (int i = 0; i < 4; ++i) {
        const auto& s = navSlots[i];
        bool active = s.group < 0 ? moreActive : s.group == g;
        UIRect r{nav.left + i * nav.slot + 2, nav.top + 4, nav.slot - 4, navH - 8};
        // The order sets the priority: pressed beats selected, which beats hover, so the active
        // slot still shows a press.
        uint8_t state = surfacePressed(hub, r)              ? ui::StatePressed
                        : active                            ? ui::StateSelected
                        : ui::IsHovered(r.X, r.Y, r.W, r.H) ? ui::StateHover
                                                            : ui::StateIdle;
        auto f = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H,
                                 chromeStyle(s.color, {}, ui::SurfaceRaised, state, ui::AccentBottom, 4, hub.clock()));
        if (active && padCursor) ui::DrawFocusFrame(dst, s.color, f.X, f.Y, f.W, f.H, hub.clock());
        double cx = f.X + f.W / 2;
        double side = compact ? 6 * unit : 8, top = compact ? f.Y + 8 * unit : f.Y + f.H / 2 - 14;
        // Inactive slots halve the colour channels and keep alpha: {0, 255, 255, 255} becomes {0,
        // 127, 127, 255}.
        RGBA ind = active ? s.color : RGBA{uint8_t(s.color.R / 2), uint8_t(s.color.G / 2), uint8_t(s.color.B / 2), s.color.A};
        shapes::DrawRect(dst, ind, cx - side / 2, top, side, side);
        std::string_view label = active && s.group >= 0 && back ? "BACK" : s.label;
        double size = compact ? 13 * unit : 16;
        double ly = compact ? f.Y + f.H - 3 * unit - 0.6 * phonePageScaled(13 * unit) : f.Y + f.H - 16;
        ui::DrawUITextCenteredSized(dst, label, int(cx), int(ly), active ? s.color : palette::text, size);
    }
}

void phoneNavBar::drawMore(hubServices& hub, drovik::Image* dst) {
    if (!open) return;
    // Hover suppression is lifted before the rows ask IsHovered, since they would otherwise not
    // show hover or press.
    hoverRestore restore{ui::SetHoverInteractionsSuppressed(false), true};
    auto nav = phoneBottomNavMetrics();
    // The dimming stops at the bar's top, so the bar stays bright under the open popup.
    shapes::DrawRect(dst, {20, 30, 45, 150}, 0, 0, screenW(), nav.top);
    const auto& items = visibleItems(hub.save());
    auto P = popupBounds(items.size());
    ui::FlushReadableRegion(dst, P.X, P.Y, P.W, P.H);
    shapes::DrawRect(dst, {7, 12, 22, 255}, P.X, P.Y, P.W, P.H);
    ui::DrawSurface(dst, P.X, P.Y, P.W, P.H,
                    chromeStyle({60, 100, 140, 255}, {10, 17, 29, 255}, ui::SurfaceFloating, ui::StateIdle,
                                ui::AccentTop, 5, hub.clock()));
    TabGroup g = hub.activeGroup();
    double rowH = moreRowHeight(), ry = P.Y + 8;
    bool padCursor = padCursorShown(hub);
    // The start and step of ry repeat those of moreTap; changing one alone would make taps land on
    // a neighbouring row.
    for (size_t i = 0; i < items.size(); ++i, ry += rowH + 4) {
        const auto& it = items[i];
        UIRect r{P.X + 8, ry, P.W - 16, rowH};
        uint8_t state = surfacePressed(hub, r)              ? ui::StatePressed
                        : it.Group == g                     ? ui::StateSelected
                        : ui::IsHovered(r.X, r.Y, r.W, r.H) ? ui::StateHover
                                                            : ui::StateIdle;
        auto f = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H,
                                 chromeStyle(it.Color, {}, ui::SurfaceRaised, state, ui::AccentBottom, 4, hub.clock()));
        if (int64_t(i) == focus.Focus && (focus.FocusVisible || padCursor))
            ui::DrawFocusFrame(dst, it.Color, f.X, f.Y, f.W, f.H, hub.clock());
        shapes::DrawRect(dst, it.Color, f.X + 16, f.Y + f.H / 2 - 4, 8, 8);
        ui::DrawUITextInBoxSized(dst, it.Label, palette::text, f.X + 36, f.Y, f.W - 48, f.H, 14);
    }
}

}  // namespace hw::stageselect
