/*
 * Places the phone's touch controls and turns each frame's touches into taps, drags and holds on
 * them. The frame function at the end settles the layout first, then lets prompts and panels claim
 * the frame, then advances the held-touch trackers, and last offers a single new touch to the tap
 * handlers in a fixed order. Progress between frames lives in the run state, such as the fan's
 * timer, the long press and the drawer's scroll. The two touch ID buffers there are shared scratch
 * space, so each step refills a buffer before reading it.
 */
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_escalation.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/highlight_layout.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/input/tablet_footer.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/switchyard_ui.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/endscreen/stage.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/parts/versus_state.hpp"
#include "internal/ui/touchcontrols/overlay.hpp"
#include "internal/scenes/gameplay/parts/text_numbers.hpp"

namespace hw::gameplay {

namespace {

constexpr double fanCloseSeconds = 3;
constexpr double pressFeedbackSeconds = 0.06;
constexpr double longPressSeconds = 0.5;
// Serves twice in the long press: as the drift allowed from the press point and as extra reach
// around a tower.
constexpr double longPressSlop = 15;
constexpr double drawerDragSlop = 12;
constexpr double drawerHoldSeconds = 0.4;
// The drawer's hold timer grows by this fixed step on each update, not by the frame's dt, so the
// 0.4 second hold is about 24 updates.
constexpr double drawerFrame = 1.0 / 60;

bool hasReprise(inputRoomView s) { return s.repriseView().repriseState != nullptr; }

int64_t equippedAbilities(inputRoomView s) {
    int64_t n = 0;
    for (const ARIAAbility& a : s.ariaView().aria.abilities)
        if (a.Type != data::ARIAAbilityType::None) ++n;
    return n;
}

phoneControlRect square(double x, double y, double side) { return {x, y, side, side}; }

// The ARIA button's centre x and top y, where the fan hangs from.
geom::Vec2 fanAnchor(const layoutMetrics& m, bool reprise) {
    // Needs the same reprise flag as the bar's own layout, because a rewind button pushes the ARIA
    // button to the left and the fan has to follow it.
    const phoneControlRect a = phoneActionBarLayout(m, reprise).aria;
    return {a.X + a.W / 2, a.Y};
}

bool pointInRailColumn(const phoneTowerRailLayout& l, double x) {
    return x >= l.rail.X && x < l.rail.X + l.rail.W;
}

// Forgets the touch but keeps the velocity, which is what lets the list glide on after the finger
// lifts.
void endDrawerTracking(PhoneTowerPanel& tp) {
    tp.touchActive = tp.dragging = false;
    tp.dragDistance = tp.holdTimer = 0;
    tp.tooltipShown = false;
}

}  // namespace

// ---- Action bar and ARIA fan ----

double phoneFanButtonSize(const layoutMetrics& m) { return std::max(62.0, m.minTouchTarget); }
double phoneActionBarHeight(const layoutMetrics& m) { return std::max(70.0, m.minTouchTarget); }
double phoneActionBarTop(const layoutMetrics& m) {
    return m.screenH - m.insetBottom - phoneActionBarHeight(m) - 10;
}

phoneActionBarButtons phoneActionBarLayout(const layoutMetrics& m, bool reprise) {
    const double s = phoneFanButtonSize(m), b = phoneActionBarHeight(m), top = phoneActionBarTop(m);
    phoneActionBarButtons l;
    // The buttons are laid from right to left. With a panel from 0 to 800, a 70 bar and 62
    // buttons, rewind spans 690 to 760 and ARIA 620 to 682, centred 4 below the bar's top. Without
    // rewind, ARIA takes 698 to 760.
    double anchor = m.panelX + m.panelW - 40;
    if (reprise) {
        l.rewind = square(anchor - b, top, b);
        anchor -= b + 8;
    }
    l.aria = square(anchor - s, top + (b - s) / 2, s);
    const double cancelW = std::max(140.0, m.minTouchTarget);
    l.cancel = {m.panelX + m.panelW / 2 - cancelW / 2, m.screenH - m.insetBottom - s - 20, cancelW, s};
    return l;
}

std::optional<phoneControlRect> phoneActionBarChassisBounds(const layoutMetrics& m, bool show, double right,
                                                            double screenH, double left, double bottomInset) {
    // The tests are written as negated comparisons so that a NaN edge also gives no bounds.
    if (!show || !(right > 0)) return std::nullopt;
    const double bottom = screenH - bottomInset;
    if (!(bottom > 0)) return std::nullopt;
    left = std::max(0.0, left);
    if (!(left < right)) return std::nullopt;
    // Takes the taller of the two stacks above the bottom inset: the bar with its margin of 10, or
    // the cancel button with its margin of 20. At the smallest sizes that is 82, from 20 + 62,
    // rather than 80.
    const double top =
        std::max(0.0, bottom - std::max(10 + phoneActionBarHeight(m), 20 + phoneFanButtonSize(m)));
    if (!(bottom > top)) return std::nullopt;
    return phoneControlRect{left, top, right - left, bottom - top};
}

bool ariaFanUse2Col(const layoutMetrics& m, int64_t count, double anchorY) {
    const double s = phoneFanButtonSize(m);
    // Compares the room between the HUD and the anchor with the height of a single column. With 62
    // buttons, four need 280: an anchor at 300 under a HUD ending at 40 leaves 252, so the fan
    // splits in two, while three buttons need 210 and stay in one column.
    return count > 2 && anchorY - (phoneHUDHeight(m) + m.insetTop) - 8 < double(count) * (s + 8);
}

geom::Vec2 ariaFanBtnPos(const layoutMetrics& m, int64_t j, bool twoColumns, double anchorX, double anchorY) {
    const double s = phoneFanButtonSize(m);
    if (!twoColumns) return {anchorX - s / 2, anchorY - double(j + 1) * (s + 8)};
    const double railRight = currentPhoneTowerRailLayout(m).rail.Right();
    // Keeps both columns between the tower rail and the panel's right edge: the left column starts
    // at cx - 4 - s and the right one ends at cx + 4 + s. Where the panel is too narrow for both
    // limits, the outer max lets the rail's limit win.
    const double cx = std::max(railRight + s + 4, std::min(anchorX, m.panelX + m.panelW - s - 4));
    // Fills row by row from the bottom: j 0 and 1 sit just above the anchor, 2 and 3 one row
    // higher.
    return {cx - 4 - s + double(j % 2) * (s + 8), anchorY - double(j / 2 + 1) * (s + 8)};
}

// Returns true only when the fan was open, but clears the timer and any aim begun from the fan
// either way.
bool closePhoneARIAFanForCompactBark(inputRoom s, const layoutMetrics& m) {
    if (!m.phone() || !usesCompactAriaBark(s.companionView())) return false;
    PhoneActionBar& bar = s.run().phone.actionBar;
    const bool wasOpen = bar.ariaFanOpen;
    bar.ariaFanOpen = false;
    bar.ariaFanTimer = 0;
    // An aim held from the closed fan ends with it.
    if (ariaState& a = s.companion().run().aria; a.touchPhoneFan) endARIATouchAiming(a);
    return wasOpen;
}

void endARIATouchAiming(ariaState& a) {
    a.touchActive = a.touchPreview = a.touchPhoneFan = false;
    // Slots count from 0, so -1 stands for no slot.
    a.touchSlot = -1;
    a.touchTimer = 0;
    a.touchID = 0;
}

// Returns true when the tap is used up, which stops the caller from trying later controls. The
// order decides overlaps: the cancel button of a running aim comes before the fan, and the fan
// before the buttons of the bar. With the upgrade panel showing, the bar takes nothing.
bool handlePhoneActionBarInput(inputRoom s, const layoutMetrics& m, double x, double y) {
    if (!m.phone() || s.run().sel.showingUpgradeUI) return false;
    // The Reprise's question takes whatever tap reaches the bar as its answer.
    if (s.repriseView().reprisePromptActive) {
        (void)submitCommand(s.commands(), indexCommand(commandKind::repriseAnswer, 0), playerClick);
        return true;
    }
    PhoneActionBar& bar = s.run().phone.actionBar;
    const bool compact = usesCompactAriaBark(s.companionView());
    if (compact) (void)closePhoneARIAFanForCompactBark(s, m);
    const bool reprise = hasReprise(s);
    const phoneActionBarButtons l = phoneActionBarLayout(m, reprise);
    if (s.ariaView().aria.targetingSlot >= 0 && l.cancel.ContainsInclusive(x, y)) {
        cancelARIATargeting(s.companion());
        return true;
    }
    const int64_t count = equippedAbilities(s);
    if (bar.ariaFanOpen) {
        const geom::Vec2 a = fanAnchor(m, reprise);
        const bool two = ariaFanUse2Col(m, count, a.Y);
        const double side = phoneFanButtonSize(m);
        // Counts only filled slots, so the fan closes up over empty ones. With abilities in slots
        // 0 and 2, the second button belongs to slot 2, and the command carries 2, not 1.
        int64_t j = 0;
        for (int64_t slot = 0; slot < 4; ++slot) {
            if (s.ariaView().aria.abilities[size_t(slot)].Type == data::ARIAAbilityType::None) continue;
            const geom::Vec2 p = ariaFanBtnPos(m, j++, two, a.X, a.Y);
            if (!square(p.X, p.Y, side).ContainsInclusive(x, y)) continue;
            bar.ariaFanOpen = false;
            (void)submitCommand(s.commands(), indexCommand(commandKind::ariaSlot, slot), playerClick);
            return true;
        }
    }
    if (reprise && l.rewind.ContainsInclusive(x, y)) {
        bar.pressScale = 1;
        bar.pressedBtn = "REWIND";
        (void)submitCommand(s.commands(), indexCommand(commandKind::reprise, 0), playerClick);
        return true;
    }
    if (count > 0 && l.aria.ContainsInclusive(x, y)) {
        // The fan was already closed above and must stay closed beside a compact bark, yet the tap
        // is still used up so that it does not fall through to another control.
        if (compact) return true;
        bar.pressScale = 1;
        bar.pressedBtn = "ARIA";
        bar.ariaFanOpen = !bar.ariaFanOpen;
        // The timer is set on closing too, which does no harm because it counts down only while
        // the fan is open.
        bar.ariaFanTimer = fanCloseSeconds;
        return true;
    }
    return false;
}

void updatePhoneActionBar(inputRoom s, const layoutMetrics& m, double dt) {
    if (!m.phone()) return;
    PhoneActionBar& bar = s.run().phone.actionBar;
    bar.pressScale = std::max(0.0, bar.pressScale - dt / pressFeedbackSeconds);
    if (usesCompactAriaBark(s.companionView()) && closePhoneARIAFanForCompactBark(s, m)) return;
    if (!bar.ariaFanOpen) return;
    // The time runs from the opening tap; nothing here extends it, so the fan closes by itself
    // after three seconds.
    bar.ariaFanTimer -= dt;
    if (bar.ariaFanTimer <= 0) bar.ariaFanOpen = false;
}

// ---- Long press ----

bool isInGameArea(inputRoomView s, const layoutMetrics& m, double x, double y) {
    // Starts from the panel and takes away what lies over the field: the tower rail, the HUD band
    // and, while it shows, the upgrade panel. The rectangles are half open, so a point exactly on
    // a right or bottom edge is outside.
    const phoneControlRect panel{m.panelX, m.panelY, m.panelW, m.panelH};
    if (!panel.ContainsHalfOpen(x, y)) return false;
    if (currentPhoneTowerRailLayout(m).rail.ContainsHalfOpen(x, y)) return false;
    if (y < m.insetTop + phoneHUDHeight(m)) return false;
    if (s.run().sel.showingUpgradeUI) {
        if (phoneUpgradePanelRect(m).ContainsHalfOpen(x, y)) return false;
    }
    return phoneControlRect{m.gameAreaX, m.gameAreaY, m.gameAreaW, m.gameAreaH}.ContainsHalfOpen(x, y);
}

// Appends to the string without clearing it, so the caller has to pass an empty one for a fresh
// line. Lines run from 0 to 4, and other numbers append nothing.
void appendPhoneTowerTooltipLine(std::string& out, const Tower& t, int line) {
    auto put = [&](double v, int decimals) { appendFixed(out, v, decimals); };
    auto putInt = [&](int64_t v) { appendInt(out, v); };
    switch (line) {
        case 0:
            if (t.Def != nullptr) out.append(t.Def->Name);
            return;
        case 1:
            out.append("LVL ");
            putInt(t.Level);
            if (t.XPLevel > 0) out.append(" XP+"), putInt(t.XPLevel);
            return;
        case 2: out.append("DMG: "), put(t.Damage, 1); return;
        case 3: out.append("RANGE: "), put(t.Range, 0); return;
        case 4:
            // Damage per second is the fire rate times the damage, so 2.5 and 4 print as 10.0. A
            // tower that does not fire prints 0.0.
            out.append("DPS: "), put(t.FireRate > 0 ? t.FireRate * t.Damage : 0, 1);
            out.append("  KILLS: "), putInt(t.TotalKills);
            return;
        default: return;
    }
}

// Follows a single finger held on the field and marks the tower under it after half a second. A
// second finger, or lifting the first, ends the mark. The flag that suppresses the tap is set here
// but not cleared here, so it outlasts the press.
void updatePhoneLongPress(inputRoom s, InputView* in, const layoutMetrics& m, double dt) {
    if (!m.phone()) return;
    longPressState& lp = s.run().longPress;
    std::vector<int64_t>& down = s.run().sel.activeTouchBuf;
    down.clear();
    if (in != nullptr) in->TouchIDs(down);
    double x = 0, y = 0;
    // Without an input view the list is empty, so the size test ends the condition before the
    // pointer is used.
    if (down.size() != 1 || !in->TouchPosition(down[0], x, y)) {
        if (lp.active) lp.active = false, lp.tower = {};
        lp.timer = 0;
        return;
    }
    std::vector<int64_t>& fresh = s.run().sel.touchIDBuf;
    in->JustPressedTouchIDs(fresh);
    if (std::find(fresh.begin(), fresh.end(), down[0]) != fresh.end()) {
        lp.timer = 0;
        lp.touchPos = {x, y};
        lp.active = false;
        lp.tower = {};
        return;
    }
    // Once a tower is marked, sliding the finger no longer matters; only a lift, another finger or
    // a new press changes it.
    if (lp.active) return;
    const double dx = x - lp.touchPos.X, dy = y - lp.touchPos.Y;
    // Compares squares to spare a root. A drift of 9 by 12 gives 225, exactly 15 squared, and
    // still counts as holding. Going further restarts the wait, but the press point stays, so
    // coming back can still complete a hold.
    if (dx * dx + dy * dy > longPressSlop * longPressSlop || !isInGameArea(s, m, x, y)) {
        lp.timer = 0;
        return;
    }
    lp.timer += dt;
    if (lp.timer < longPressSeconds) return;
    // Reset before the search, so a hold over empty ground looks again only after another full
    // wait.
    lp.timer = 0;
    for (Tower* t : s.world().towers) {
        const data::TowerDef* d = t != nullptr ? t->Def : nullptr;
        if (d == nullptr) continue;
        // A tower of size 20 is found up to, but not at, a distance of 35. The first match in the
        // list wins, even when a later tower is nearer.
        const double reach = d->Size + longPressSlop;
        const double tx = t->Pos.X - x, ty = t->Pos.Y - y;
        if (tx * tx + ty * ty >= reach * reach) continue;
        lp.tower = t;
        lp.active = true;
        lp.suppressTap = true;
        return;
    }
}

// ---- Tower drawer ----

double phoneDrawerBandTop(const layoutMetrics& m) { return m.insetTop + phoneHUDHeight(m); }
double phoneDrawerBandBottom(const layoutMetrics& m) { return m.screenH - m.insetBottom; }

double phoneDrawerMaxScroll(inputRoomView s, const layoutMetrics& m) {
    const PhoneTowerPanel& tp = s.run().phone.towerPanel;
    const double content = phoneDrawerContentHeight(tp.layout, s.run().sel.cachedUnlocked.size());
    // The scroll range is the part of the content that does not fit: 900 of cards in a band of 600
    // scroll by 300. A short list gives 0, never a negative range, which the clamp in the scroll
    // update relies on.
    return std::max(0.0, content - (phoneDrawerBandBottom(m) - phoneDrawerBandTop(m)));
}

phoneControlRect phoneTowerCard(const PhoneTowerPanel& tp, int64_t i) {
    const phoneTowerRailLayout& l = tp.layout;
    // Cards run left to right, then down: with two columns, card 3 is column 1, row 1. The column
    // count has to be at least 1 because it divides here. A larger scroll offset moves the cards
    // up.
    const int64_t c = i % l.columns, r = i / l.columns;
    return {l.rail.X + 8 + (l.gap + l.cardW) * double(c),
            l.clip.Y + l.padding + (l.gap + l.cardH) * double(r) - tp.scrollOffset, l.cardW, l.cardH};
}

std::optional<int64_t> phoneTowerPanelTowerAt(inputRoomView s, const layoutMetrics& m, double x, double y) {
    if (!m.phone()) return std::nullopt;
    const PhoneTowerPanel& tp = s.run().phone.towerPanel;
    const phoneControlRect& clip = tp.layout.clip;
    if (!clip.ContainsHalfOpen(x, y)) return std::nullopt;
    const int64_t n = int64_t(s.run().sel.cachedUnlocked.size());
    for (int64_t i = 0; i < n; ++i) {
        const phoneControlRect visible = phoneTowerCard(tp, i).intersect(clip);
        // Only the part inside the clip counts, and it must be a full touch target. With a target
        // of 48, a card 80 high takes taps with 30 scrolled away but not with 40.
        if (visible.W < m.minTouchTarget || visible.H < m.minTouchTarget) continue;
        if (visible.ContainsHalfOpen(x, y)) return i;
    }
    return std::nullopt;
}

bool selectPhoneTowerPanelTowerAt(inputRoom s, const layoutMetrics& m, double x, double y) {
    const auto i = phoneTowerPanelTowerAt(s, m, x, y);
    // A tap in a gap or on a card cut too short leaves the current choice alone.
    if (!i) return false;
    selectionState& sel = s.run().sel;
    sel.tower = sel.cachedUnlocked[size_t(*i)];
    sel.towerTime = 0;
    clearSelection(s);
    return true;
}

bool handlePhoneTowerPanelInput(inputRoomView s, const layoutMetrics& m, double x, double) {
    // Claims the tap for the whole rail column, whatever its height, so it reaches nothing behind
    // the rail. Choosing a tower happens on release, in the scroll update.
    return m.phone() && pointInRailColumn(s.run().phone.towerPanel.layout, x);
}

// Follows one finger from press to release. It starts as a possible tap, becomes a drag once it
// moves past the slop, or shows a tooltip when held still; only a touch that did neither selects a
// tower on release. Afterwards the list glides on with the last speed.
void updatePhoneTowerPanelScroll(inputRoom s, InputView* in, const layoutMetrics& m) {
    if (!m.phone() || in == nullptr) return;
    PhoneTowerPanel& tp = s.run().phone.towerPanel;
    const double maxScroll = phoneDrawerMaxScroll(s, m);
    std::vector<int64_t>& down = s.run().sel.activeTouchBuf;
    in->TouchIDs(down);
    // A second finger turns the press into a drag, so lifting it no longer selects a tower.
    if (tp.touchActive && down.size() >= 2) {
        tp.dragging = true;
        tp.tooltipShown = false;
    }
    double x = 0, y = 0;
    const bool tracked = tp.touchActive && std::find(down.begin(), down.end(), tp.touchID) != down.end() &&
                         in->TouchPosition(tp.touchID, x, y);
    if (tracked) {
        if (tp.dragging) {
            // Computed from the press, not added up, so rounding and clamping do not build up. A
            // press at 300 with offset 100, now at 260, gives 140.
            tp.scrollOffset = tp.dragStartOff - (y - tp.dragStartY);
            // Measured in distance per update. A finger that rests for one update before lifting
            // leaves 0, and the list stays put.
            tp.velocity = y - tp.lastY;
            tp.dragDistance += std::abs(y - tp.lastY);
            tp.lastY = y;
            tp.tooltipShown = false;
        } else if (std::abs(x - tp.pressX) > drawerDragSlop || std::abs(y - tp.dragStartY) > drawerDragSlop) {
            // The list itself does not move until the next update, which then catches up the whole
            // distance since the press, slop included.
            tp.dragging = true;
            tp.velocity = 0;
            tp.dragDistance = std::abs(x - tp.pressX) + std::abs(y - tp.dragStartY);
            tp.tooltipShown = false;
            tp.lastY = y;
        } else {
            tp.holdTimer += drawerFrame;
            if (tp.holdTimer >= drawerHoldSeconds && !tp.tooltipShown) {
                // With no card under the finger the tooltip stays off, and the search repeats on
                // each update until one is found.
                if (auto i = phoneTowerPanelTowerAt(s, m, x, y)) {
                    tp.holdTower = s.run().sel.cachedUnlocked[size_t(*i)];
                    tp.holdY = y;
                    tp.tooltipShown = true;
                }
            }
        }
    } else if (tp.touchActive) {
        const bool stillDown = std::find(down.begin(), down.end(), tp.touchID) != down.end();
        // The lifted finger has no current position, so its previous one decides the card. A touch
        // that is still down but gave no position is dropped without a tap.
        if (!stillDown && !tp.dragging && tp.dragDistance < drawerDragSlop && !tp.tooltipShown &&
            in->PreviousTouchPosition(tp.touchID, x, y))
            (void)selectPhoneTowerPanelTowerAt(s, m, x, y);
        endDrawerTracking(tp);
    }
    if (!tp.touchActive && down.size() == 1) {
        std::vector<int64_t>& fresh = s.run().sel.touchIDBuf;
        in->JustPressedTouchIDs(fresh);
        const double top = phoneDrawerBandTop(m), bottom = phoneDrawerBandBottom(m);
        for (int64_t id : fresh) {
            if (!in->TouchPosition(id, x, y) || !pointInRailColumn(tp.layout, x) || y < top || y > bottom) continue;
            // Has to come before the new touch is stored, since it clears touchActive along with
            // the old drag and hold values.
            endDrawerTracking(tp);
            tp.touchActive = true;
            tp.touchID = id;
            tp.dragStartY = tp.lastY = y;
            tp.pressX = x;
            tp.dragStartOff = tp.scrollOffset;
            // A finger on the gliding list stops it at once.
            tp.velocity = 0;
            break;
        }
    }
    // The glide also runs per update: a speed of 10 moves the list by 10, then 9.2, and drops
    // below 0.5 after 36 updates. An upward flick has a negative speed, so subtracting it scrolls
    // further down.
    if (!tp.touchActive && !tp.dragging) {
        if (std::abs(tp.velocity) > 0.5) {
            tp.scrollOffset -= tp.velocity;
            tp.velocity *= 0.92;
        } else {
            tp.velocity = 0;
        }
    }
    // Runs after tracking and gliding alike, so the offset is also pulled back when the list of
    // unlocked towers gets shorter.
    tp.scrollOffset = std::clamp(tp.scrollOffset, 0.0, maxScroll);
}

phoneControlRect phoneTowerPanelIconsRect(inputRoomView s, const layoutMetrics&) {
    const PhoneTowerPanel& tp = s.run().phone.towerPanel;
    const double content = phoneDrawerContentHeight(tp.layout, s.run().sel.cachedUnlocked.size());
    const phoneControlRect& clip = tp.layout.clip;
    // The rectangle of all cards moves up with the scroll and is then cut to the clip, so only its
    // visible part is returned.
    return phoneControlRect{clip.X, clip.Y - tp.scrollOffset, clip.W, content}.intersect(clip);
}

// ---- The frame's touches ----

namespace {

// The on-screen touch buttons, when the scene has them, map touches through
// the scene's own view of them unless the frame's input is blocked.
void giveTouchOverlayTheMapping(inputRoom s, InputView* in) {
    touchcontrols::Overlay* o = s.host().overlay;
    if (o == nullptr || in == nullptr) return;
    const GameState st = s.State();
    // After a win or a loss, and in a versus match that is blocked or decided, the overlay is
    // given no mapping for the frame.
    if (st == StateVictory || st == StateDefeat) return;
    if (s.world().gameMode == ModeVersus) {
        const sceneVersus& v = s.view().versus();
        if (v.inputBlocked() || v.competitive().result != 0) return;
    }
    (void)o->UpdateMapped([in](int id) {
        touchcontrols::TouchPosition p;
        p.OK = in->TouchPosition(id, p.X, p.Y);
        return p;
    });
}

}  // namespace

// Order matters throughout: an early return keeps the frame's touch from every later step. The
// consumed flag is cleared on entry and set again only when something here took a touch, so it has
// to be read after this call and in the same frame.
void updatePhoneTouchFrame(inputRoom s, InputView* in, const layoutMetrics& m, double dt) {
    s.run().phone.touchesConsumed = s.run().phone.sheetHeldFrame = false;
    // The controls' layout first: no touch of this frame lands on a control that moved.
    syncPhoneControlLayout(s, in, m);
    repositionTabletOverlay(s, m);
    // Where a touch overlay stands, the Reprise's question takes the first new
    // touch as its answer, unless an enemy's introduction card is up.
    if (s.repriseView().reprisePromptActive && s.host().overlay != nullptr && in != nullptr &&
        !s.run().phone.towerPanel.layoutBlockTouches && !s.world().enemySide.intro.active) {
        std::vector<int64_t>& fresh = s.run().sel.touchIDBuf;
        in->JustPressedTouchIDs(fresh);
        if (!fresh.empty()) {
            (void)submitCommand(s.commands(), indexCommand(commandKind::repriseAnswer, 0), playerClick);
            s.run().phone.touchesConsumed = true;
            return;
        }
    }
    // The Switchyard's button and panel, on every screen class, before the touch controls.
    if (updateSwitchyardUIInput(s.coopOperation(), in, m)) {
        s.run().phone.touchesConsumed = true;
        return;
    }
    // Comes before the screen class test, so other screens get their overlay mapped too.
    giveTouchOverlayTheMapping(s, in);
    if (!m.phone() && !m.tablet()) return;
    s.run().phone.touchPointCount = 0;
    if (in != nullptr) {
        std::vector<int64_t>& down = s.run().sel.activeTouchBuf;
        in->TouchIDs(down);
        for (int64_t id : down) {
            double x = 0, y = 0;
            // The point array has a fixed size; fingers beyond it are left out instead of written
            // past its end.
            if (s.run().phone.touchPointCount == s.run().phone.touchPoints.size()) break;
            if (in->TouchPosition(id, x, y)) s.run().phone.touchPoints[s.run().phone.touchPointCount++] = {x, y};
        }
    }
    // The points above are recorded even when a moved layout blocks the touches, but no control
    // sees them.
    if (s.run().phone.towerPanel.layoutBlockTouches || in == nullptr) return;
    if (phoneEscalationTakesFrame(s, in, m)) return;
    if (m.phone()) {
        // These three run on each update that gets this far, with or without a new touch, because
        // holds, glides and the fan's timer need the time that passes between touches.
        updatePhoneLongPress(s, in, m, dt);
        updatePhoneTowerPanelScroll(s, in, m);
        updatePhoneActionBar(s, m, dt);
    }
    updatePhoneUpgradePanelScroll(s, in, m);
    std::vector<int64_t>& fresh = s.run().sel.touchIDBuf;
    in->JustPressedTouchIDs(fresh);
    // Only a new touch that is alone on the screen counts as a tap, so adding a second finger does
    // not press a control.
    if (fresh.empty() || in->TouchCount() > 1) return;
    double x = 0, y = 0;
    if (!in->TouchPosition(fresh[0], x, y)) return;
    bool taken = false;
    if (m.phone()) {
        // Open threat details close on any other touch, which goes no further.
        phoneHUDDetails& d = s.run().phone.details;
        if (d.showThreatDetails && !phoneThreatRosterBounds(s, m).ContainsInclusive(x, y)) {
            d.showThreatDetails = false;
            d.threatDetailDismiss = 0;
            taken = true;
        }
        // The first handler to return true ends the chain, so this order settles which control
        // wins where they overlap. The tower rail comes last of the controls because it claims its
        // whole column.
        taken = taken || handleCoopHUDInput(s.coopOperation(), m, x, y) || handlePhoneHUDInput(s, m, x, y) || handleTargetingModalClick(s, m, x, y) ||
                handlePhoneUpgradePanelInput(s, m, x, y) ||
                handleMultiUpgradeClick(s, m, x, y) || handlePhoneActionBarInput(s, m, x, y) ||
                handlePhoneTowerPanelInput(s, m, x, y);
        // A touch no control took, on ARIA's bark, moves the bark on.
        taken = taken || (!s.presentation().pauseMenuOpen && queueCompactAriaBarkTouch(s.companion(), x, y));
    }
    // A tablet reaches this with nothing taken, since the tap handlers above run for phones only.
    if (taken) s.run().phone.touchesConsumed = true;
}

}  // namespace hw::gameplay
