/*
 * Places the docked panel, stacks its buttons, scrolls its chips and turns taps into tower
 * commands. The metrics give the docked rectangle; that and the tower give the button, close and
 * content rectangles, which the tap handler and the drag step both recompute on each call. Both
 * also sync the scroll state kept in the run before they rely on it, so whichever runs first
 * notices a changed tower. Until the slide-in reaches 0.9, drags are ignored and taps on the
 * moving panel are swallowed without acting.
 */
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"

namespace hw::gameplay {

namespace {

constexpr double buttonH = 50, buttonGap = 8, sellExtraGap = 16, edge = 12, headerH = 118;
constexpr double settledSlide = 0.9;

PhoneUpgradePanel& panelOf(inputRoom s) { return s.run().phone.upgradePanel; }

// Without presentation controls the height is 0, which leaves nothing to scroll.
double chipsHeight(inputRoomView s, const Tower& t) {
    presentationControls* c = s.host().controls;
    return c != nullptr ? c->UpgradePanel(s.view(), t).chipsHeight : 0;
}

void upgradeFromPanel(inputRoom s, Tower* t) {
    // Refused, or a guest's: no ring here.
    if (upgradeTowerForPlayer(s, t)) spawnUpgradeRing(s.world(), *t);
}

}  // namespace

const Tower* phoneUpgradePanelTower(inputRoomView s) {
    const selectionState& sel = s.run().sel;
    if (!sel.showingUpgradeUI || sel.towers.size() > 1) return nullptr;
    return sel.placed.get();
}

// Both branches start under the HUD band and end at the bottom inset, the tablet's above the
// footer too. At least 220 of width is wanted, but the space available wins over that, so a narrow
// screen gets a narrower panel.
phoneControlRect phoneUpgradePanelRect(const layoutMetrics& m) {
    const double top = m.insetTop + phoneHUDHeight(m);
    double x = 0, w = 0, bottom = 0;
    if (m.phone()) {
        const phoneControlRect side = currentPhoneSidePanelRect(m);
        const double right = side.Right();
        // 280 plus what the side panel reaches past the design canvas, which
        // on the phone class spans the screen.
        const double wanted = std::max(220.0, right - (m.screenW - 280));
        // With the side panel ending at 1280 on a screen 1280 wide, 280 is wanted; ending at 1320,
        // it would be 320.
        w = std::min(wanted, side.W);
        x = std::max(side.X, right - w);
        bottom = m.screenH - m.insetBottom;
    } else {
        const double usable = std::max(0.0, m.screenW - m.insetLeft - m.insetRight);
        const double wanted = std::max(220.0, std::min(0.38 * usable, 280.0));
        w = std::min(wanted, usable);
        x = std::max(m.insetLeft, m.screenW - m.insetRight - w);
        bottom = m.screenH - m.insetBottom - m.footerHeight;
    }
    return {x, top, w, std::max(0.0, bottom - top)};
}

phoneUpgradePanelLayout phoneUpgradeLayout(inputRoomView s, const Tower* t, const phoneControlRect& p) {
    phoneUpgradePanelLayout l;
    l.close = {p.X + p.W - 44, p.Y + 4, 40, 40};
    int64_t n = 0;
    if (t != nullptr) {
        // Upgrade, ultimate and sell are there for any tower, the other two only when it can use
        // them. The arrays hold five entries, so a sixth kind needs them enlarged.
        l.actions[n++] = phoneUpgradeActionKind::upgrade;
        if (t->AvailableModeCount >= 2) l.actions[n++] = phoneUpgradeActionKind::mode;
        if (targetingCapable(s.world(), t)) l.actions[n++] = phoneUpgradeActionKind::targeting;
        l.actions[n++] = phoneUpgradeActionKind::ultimate;
        l.actions[n++] = phoneUpgradeActionKind::sell;
    }
    l.actionCount = n;
    // The stack is measured first so that it can hang from the panel's bottom edge. Five buttons
    // take 5 * 50 + 4 * 8 + 16 = 298; in a panel ending at 1008 the first starts at 1008 - 12 -
    // 298 = 698 and sell, after its extra gap, ends at 996.
    const double stack = n > 0 ? buttonH * double(n) + buttonGap * double(n - 1) + sellExtraGap : 0;
    const double firstTop = p.Y + p.H - edge - stack;
    double y = firstTop;
    for (int64_t i = 0; i < n; ++i) {
        if (l.actions[i] == phoneUpgradeActionKind::sell) y += sellExtraGap;
        l.actionRects[i] = {p.X + edge, y, p.W - 2 * edge, buttonH};
        y += buttonH + buttonGap;
    }
    // The chips get what lies between the header and the first button, less a margin; the floor of
    // 80 keeps the height positive in a short panel.
    l.content = {p.X + edge, p.Y + headerH, p.W - 2 * edge, std::max(80.0, firstTop - edge - (p.Y + headerH))};
    return l;
}

std::optional<phoneControlRect> phoneUpgradeActionRect(inputRoomView s, const layoutMetrics& m, const Tower* t,
                                                       phoneUpgradeActionKind kind) {
    const phoneUpgradePanelLayout l = phoneUpgradeLayout(s, t, phoneUpgradePanelRect(m));
    for (int64_t i = 0; i < l.actionCount; ++i)
        if (l.actions[i] == kind) return l.actionRects[i];
    return std::nullopt;
}

void syncPhoneUpgradePanelState(inputRoom s, const Tower& t, double, double contentH) {
    PhoneUpgradePanel& p = panelOf(s);
    if (t.ID != p.towerID) {
        p.towerID = t.ID;
        p.scrollOffset = 0;
        p.dragging = false;
    }
    // Chips 600 high in a content area of 498 can scroll by 600 + 20 - 498 = 122. The offset is
    // clamped again because the chips or the area may have changed size since the last call.
    p.maxScroll = std::max(0.0, chipsHeight(s, t) + 20 - contentH);
    p.scrollOffset = std::clamp(p.scrollOffset, 0.0, p.maxScroll);
}

void updatePhoneUpgradePanelScroll(inputRoom s, InputView* in, const layoutMetrics& m) {
    PhoneUpgradePanel& p = panelOf(s);
    const Tower* t = phoneUpgradePanelTower(s);
    if ((!m.phone() && !m.tablet()) || t == nullptr || in == nullptr) {
        p.dragging = false;
        return;
    }
    // The layout describes the docked position, so it matches the screen only once the panel has
    // nearly arrived.
    if (s.presentation().uiAnim.upgradePanelSlide < settledSlide) return;
    const phoneUpgradePanelLayout l = phoneUpgradeLayout(s, t, phoneUpgradePanelRect(m));
    syncPhoneUpgradePanelState(s, *t, l.content.W, l.content.H);
    if (p.maxScroll <= 0) {
        p.dragging = false;
        return;
    }
    std::vector<int64_t>& down = s.run().sel.activeTouchBuf;
    in->TouchIDs(down);
    if (down.size() == 1) {
        double x = 0, y = 0;
        if (!in->TouchPosition(down[0], x, y)) {
            p.dragging = false;
            return;
        }
        if (p.dragging) {
            // The offset is measured from where the drag began, not from the last frame: a start
            // at offset 10 with the finger now 30 higher gives 40. Once begun, a drag goes on even
            // outside the content area.
            p.scrollOffset = p.dragStartOff - (y - p.dragStartY);
        } else if (l.content.ContainsInclusive(x, y)) {
            p.dragging = true;
            p.dragStartY = y;
            p.dragStartOff = p.scrollOffset;
        }
    } else {
        // A second finger or a lifted one ends the drag. The next one records a new start position
        // and offset, so the content does not jump.
        p.dragging = false;
    }
    p.scrollOffset = std::clamp(p.scrollOffset, 0.0, p.maxScroll);
}

bool handlePhoneUpgradePanelInput(inputRoom s, const layoutMetrics& m, double x, double y) {
    if (!m.phone() && !m.tablet()) return false;
    selectionState& sel = s.run().sel;
    Tower* t = sel.showingUpgradeUI ? sel.placed.get() : nullptr;
    if (t == nullptr) return false;
    const phoneControlRect bounds = phoneUpgradePanelRect(m);
    const double slide = s.presentation().uiAnim.upgradePanelSlide;
    if (slide < settledSlide) {
        // The panel enters from the right with a cubic ease: at slide 0.5 it is still 0.125 of its
        // width, or 35 of 280, right of its docked place. The hit area follows it.
        const double left = bounds.X + std::pow(1 - slide, 3) * bounds.W;
        return phoneControlRect{left, bounds.Y, bounds.W, bounds.H}.ContainsHalfOpen(x, y);
    }
    // The chips' own taps are asked first, before the bounds check, so the controls can also take
    // a tap outside the docked rectangle.
    if (presentationControls* c = s.host().controls; c != nullptr && c->TowerInfoTap(s.view(), *t, x, y))
        return true;
    if (!bounds.ContainsInclusive(x, y)) return false;
    const phoneUpgradePanelLayout l = phoneUpgradeLayout(s, t, bounds);
    syncPhoneUpgradePanelState(s, *t, l.content.W, l.content.H);
    if (l.close.ContainsHalfOpen(x, y)) {
        clearSelection(s);
        return true;
    }
    phoneUpgradeActionKind hit{};
    bool any = false;
    for (int64_t i = 0; i < l.actionCount && !any; ++i)
        if (l.actionRects[i].ContainsHalfOpen(x, y)) hit = l.actions[i], any = true;
    // A tap between the buttons still counts as taken, so the caller does not pass it on to what
    // lies beneath. The same holds for a command that is refused.
    if (!any) return true;
    switch (hit) {
        case phoneUpgradeActionKind::upgrade:
            upgradeFromPanel(s, t);
            break;
        case phoneUpgradeActionKind::mode:
            (void)cycleTowerModeForPlayer(s, t);
            break;
        case phoneUpgradeActionKind::targeting:
            sel.targetingModal = !sel.targetingModal;
            sel.targetingTower = t;
            break;
        case phoneUpgradeActionKind::ultimate:
            fireTowerUltimateForPlayer(s, t);
            break;
        case phoneUpgradeActionKind::sell:
            sellTowerForPlayer(s, t);
            break;
    }
    return true;
}

}  // namespace hw::gameplay
