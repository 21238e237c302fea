/*
 * Works out the phone's HUD band, side panel and tower rail from the screen values, and carries
 * the drawer's stored state over from one screen to the next. The geometry functions build on each
 * other: the rail starts from the platform's panel rectangle and the HUD height.
 * syncPhoneControlLayout settles the touch block and then calls refreshPhoneControlLayout, which
 * compares the new signature with the stored one and, on a difference, moves the scroll positions,
 * cancels gestures and stores the new layout. The shared state is the tower panel and the
 * selection reached through the input room.
 */
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/input/tablet_footer.hpp"

#include <algorithm>
#include <cmath>

#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/parts/phone_state.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// The desktop build's platform; the notch rule applies to iOS alone.
constexpr std::string_view buildPlatform = "windows";

// These are compared for exact equality, so a change in one of them counts as a new layout. The
// panel enters by its left and right edges, which also covers the strip taken back at a notch.
std::array<double, 11> layoutSignatureOf(const layoutMetrics& m, const phoneControlRect& p) {
    return {m.screenW,        m.screenH,       m.insetLeft,           m.insetTop, m.insetRight, m.insetBottom,
            m.minTouchTarget, phoneHUDHeight(m), double(m.uiScalePercent), p.X,       p.X + p.W};
}

// Every gesture in progress ends; the touches stay ignored until all are up.
void cancelTouchGestures(inputRoom s) {
    sceneModeStates& modes = s.modes();
    PhoneTowerPanel& tp = s.run().phone.towerPanel;
    tp.touchActive = tp.dragging = tp.tooltipShown = false;
    tp.velocity = tp.holdTimer = 0;
    // Stays set across frames; syncPhoneControlLayout clears it once nothing is held.
    tp.layoutBlockTouches = true;
    selectionState& sel = s.run().sel;
    sel.previewActive = false;
    cancelPointerDrag(sel);
    sel.panelTouch.touchActive = sel.panelTouch.dragging = false;
    s.run().phone.upgradePanel.dragging = false;
    longPressState& lp = s.run().longPress;
    lp.active = false;
    lp.tower = {};
    lp.timer = 0;
    // The finger that was holding is still down here, so its later lift must not count as a tap.
    lp.suppressTap = true;
    endARIATouchAiming(s.companion().run().aria);
    s.run().phone.actionBar.ariaFanOpen = false;
    s.companion().run().aria.heroScrollTouch = -1;  // the briefing's hero list lets go of its finger
    s.coopOperation().switchyardDecision().touch.active = false;
    s.presentation().pause.scroll.active = false;
    modes.escalation.phone.page.touch.active = false;
    s.run().phone.versusDialog.page.touch.active = false;
    // Covers the current frame; for later frames syncPhoneControlLayout sets it again while the
    // block stands.
    s.run().phone.touchesConsumed = true;
}

}  // namespace

layoutMetrics phoneClassMetrics() {
    layoutMetrics m;
    m.screenClass = game::ScreenClassPhone;
    m.screenW = 1280, m.screenH = 720;
    m.insetBottom = 34;
    m.topBarHeight = 90, m.footerHeight = 0, m.minTouchTarget = 62;
    // The area begins right of a 120 wide rail and under the 90 high top bar, and ends at 90 + 596
    // = 686, where the bottom inset of 34 begins.
    m.gameAreaX = 120, m.gameAreaY = 90, m.gameAreaW = 1160, m.gameAreaH = 596;
    m.panelX = 0, m.panelY = 0, m.panelW = 1280, m.panelH = 720 - 34;
    m.renderW = 1280, m.renderH = 720;
    return m;
}

double phoneHUDHeight(const layoutMetrics& m) {
    // With a bar of 90, a target of 62 asks for only 70, so 90 stands; a target of 92 asks for 100
    // and wins.
    return std::max(m.topBarHeight, 8 + std::max(62.0, m.minTouchTarget));
}

phoneControlRect phoneSidePanelRect(const layoutMetrics& m, std::string_view platform) {
    phoneControlRect r{m.panelX, m.panelY, m.panelW, m.panelH};
    const double scale = m.nativePointScale;
    // The scale is a divisor below, so zero, negative and NaN values must leave here.
    if (platform != "ios" || m.screenClass != game::ScreenClassPhone || !m.nativeSafeArea || !(scale > 0) || !(m.screenW > m.screenH))
        return r;
    const double leftGap = m.panelX, rightGap = m.screenW - (m.panelX + m.panelW);
    // Gaps are compared in points: 120 pixels at scale 2 are 60 points and pass, 116 are 58 and do
    // not. The opposite gap must be exactly zero.
    if (leftGap / scale >= 59 && rightGap == 0) {
        r.X -= 10 * scale;
        r.W += 10 * scale;
    } else if (rightGap / scale >= 59 && leftGap == 0) {
        // On this side X stays put and only the right edge moves outward.
        r.W += 10 * scale;
    }
    return r;
}

phoneControlRect currentPhoneSidePanelRect(const layoutMetrics& m) { return phoneSidePanelRect(m, buildPlatform); }

phoneTowerRailLayout currentPhoneTowerRailLayout(const layoutMetrics& m) {
    const phoneControlRect p = currentPhoneSidePanelRect(m);
    const double cell = std::max(80.0, m.minTouchTarget);
    // The rail reaches to the game area's left edge, is never narrower than one cell with 8 on
    // each side, and is finally cut to the panel's width.
    const double railW = std::min(std::max(cell + 16, m.gameAreaX - p.X), p.W);
    const double bottom = m.screenH - m.insetBottom, hud = phoneHUDHeight(m);
    phoneTowerRailLayout l;
    l.rail = {p.X, p.Y, railW, std::max(0.0, bottom - p.Y)};
    l.clip = {p.X, p.Y + hud, railW, std::max(0.0, bottom - (p.Y + hud))};
    // For a cell of 92, two columns need 2 * 92 + 8 + 16 = 208; a rail of 207 gets one wide
    // column.
    l.columns = railW >= 2 * cell + 8 + 16 ? 2 : 1;
    l.cardW = (railW - 16 - double(l.columns - 1) * l.gap) / double(l.columns);
    l.cardH = cell;
    return l;
}

double phoneDrawerContentHeight(const phoneTowerRailLayout& l, size_t n) {
    if (n == 0) return 0;
    // Rounds up, so a part-filled last row counts in full: 3 towers in 2 columns make 2 rows.
    const double rows = double((int64_t(n) + l.columns - 1) / l.columns);
    return 2 * l.padding + rows * (l.cardH + l.gap) - l.gap;
}

std::optional<pixelRect> phoneControlClipPixels(double scale, int64_t imageW, int64_t imageH, double x, double y,
                                                double w, double h) {
    // Written as negations so that NaN sizes are turned away too.
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    int64_t x0 = int64_t(std::ceil(x * scale)), y0 = int64_t(std::ceil(y * scale));
    int64_t x1 = int64_t(std::floor((x + w) * scale)), y1 = int64_t(std::floor((y + h) * scale));
    // Inward rounding can cross the edges of a sliver: 10.3 to 10.7 gives 11 and 10, and the swap
    // keeps the one pixel column it lies in. From 10.0 to 10.4 both are 10, which stays empty.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 = std::max<int64_t>(x0, 0), y0 = std::max<int64_t>(y0, 0);
    x1 = std::min(x1, imageW), y1 = std::min(y1, imageH);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return pixelRect{x0, y0, x1, y1};
}

void syncPhoneControlLayout(inputRoom s, InputView* in, const layoutMetrics& m) {
    if (!m.phone() && !m.tablet()) return;
    PhoneTowerPanel& tp = s.run().phone.towerPanel;
    if (tp.layoutBlockTouches) {
        s.run().phone.touchesConsumed = true;
        // With no input given, nothing counts as held and the block lifts at once.
        bool held = false;
        if (in != nullptr) {
            std::vector<int64_t>& down = s.run().sel.activeTouchBuf;
            std::vector<int64_t>& released = s.run().sel.touchIDBuf;
            in->TouchIDs(down);
            in->JustReleasedTouchIDs(released);
            // A release counts as held, so the block outlasts the frame in which the last finger
            // lifts and that lift cannot act as a tap.
            held = !down.empty() || !released.empty() || in->MouseHeld() || in->MouseJustReleased() ||
                   in->RightMouseHeld() || in->RightMouseJustReleased();
        }
        if (!held) tp.layoutBlockTouches = false;
    }
    // Comes after the block check, so a block raised by this refresh is first tested on the next
    // call.
    refreshPhoneControlLayout(s, m);
}

void refreshPhoneControlLayout(inputRoom s, const layoutMetrics& m) {
    if (!m.phone() && !m.tablet()) return;
    PhoneTowerPanel& tp = s.run().phone.towerPanel;
    selectionState& sel = s.run().sel;
    const phoneTowerRailLayout next = currentPhoneTowerRailLayout(m);
    const std::array<double, 11> signature = layoutSignatureOf(m, currentPhoneSidePanelRect(m));
    if (tp.layoutInitialized && signature == tp.layoutSignature && m.revision == tp.layoutRevision &&
        m.renderW == tp.layoutTargetWidth && m.renderH == tp.layoutTargetHeight)
        return;
    // The first layout has no earlier scroll or gesture to carry over.
    if (tp.layoutInitialized) {
        // Keep the first visible row's first tower at the top.
        const phoneTowerRailLayout& old = tp.layout;
        const double oldStep = old.cardH + old.gap;
        // Turns the offset into a tower index. Offset 176 with steps of 88 in one column is tower
        // 2, which lies in row 1 once there are two columns.
        const int64_t first = oldStep > 0 ? int64_t(std::floor(tp.scrollOffset / oldStep)) * old.columns : 0;
        tp.scrollOffset = double(first / next.columns) * (next.gap + next.cardH);
        if (m.tablet()) {
            towerGridLayout before = tp.tabletLayout;
            // The stored grid has no ids of its own, so it borrows the current roster for this
            // search.
            before.ids = sel.cachedUnlocked;
            int64_t firstVisible = -1;
            double bestTop = 0;
            for (int64_t i = 0; i < int64_t(before.ids.size()); ++i) {
                auto c = before.cell(i, sel.panelScroll);
                if (!c || !(c->Bottom() > before.clip.Y)) continue;
                // The strict comparison keeps the lowest index among cells that share a top.
                if (firstVisible < 0 || c->Y < bestTop) firstVisible = i, bestTop = c->Y;
            }
            const towerGridLayout after = currentTowerGridLayout(m, sel.cachedUnlocked);
            // Measured at scroll 0, the cell's distance from the clip's top is the scroll that
            // brings it there.
            if (firstVisible >= 0)
                if (auto c = after.cell(firstVisible, 0)) sel.panelScroll = std::max(0.0, c->Y - after.clip.Y);
        }
        cancelTouchGestures(s);
    }
    // The name old above refers to tp.layout itself, so the new layout may be stored only after
    // the scroll has been converted.
    tp.layout = next;
    tp.layoutSignature = signature;
    tp.layoutInitialized = true;
    tp.layoutRevision = m.revision;
    tp.layoutTargetWidth = m.renderW;
    tp.layoutTargetHeight = m.renderH;
    if (m.tablet()) {
        // Only the geometry is kept: the roster's storage may move before the next use.
        tp.tabletLayout = currentTowerGridLayout(m, sel.cachedUnlocked);
        tp.tabletLayout.ids = {};
        clampTowerPanelScroll(s, m);
    }
    const double content = phoneDrawerContentHeight(next, sel.cachedUnlocked.size());
    // Content shorter than the clip makes the upper bound negative; the outer max turns that into
    // 0.
    tp.scrollOffset = std::max(0.0, std::min(tp.scrollOffset, content - next.clip.H));
}

void refreshLayoutPresentation(inputRoom s, const layoutMetrics& m, layoutPresentationCaches* caches) {
    // Returns early when the layout is unchanged, yet the steps after it still run.
    refreshPhoneControlLayout(s, m);
    repositionTabletOverlay(s, m);
    if (caches != nullptr) caches->RefreshVersusLayout();
    const World& w = s.world();
    s.ensurePathCacheForCount(routeCacheLayerCount(w));
    if (caches != nullptr) caches->RefreshLayoutCaches(w);
}

}  // namespace hw::gameplay
