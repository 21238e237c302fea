/*
 * Turns the local player's picks and clicks into changes of the shared selectionState and into
 * tower and speed commands. Picking functions write the selection directly, while upgrades, sales,
 * ultimates and targeting choices go through submitCommand, so a networked guest sends them and
 * leaves the effect to the host. The panel handlers compare a point with a layout, call those same
 * action functions and report whether the click was consumed. A single pick fills both the tower
 * list and the placed reference; a group fills the list and leaves placed empty, which decides
 * which panel answers. Tower references are resolved again at each use and may come back null.
 */
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"

namespace hw::gameplay {

namespace {

// World time, compared with a strict less-than: a sale armed at 10.0 goes through at 12.9, while a
// click at 13.0 arms it again.
constexpr double sellConfirmWindow = 3;

selectionState& selOf(inputRoom s) { return s.run().sel; }

// The single and the group sale share sellArmedAt, so both armings are dropped together.
void disarmSales(selectionState& sel) {
    sel.sellArmedTower = {};
    sel.sellArmedAt = 0;
    sel.sellAllArmed = false;
}

// The towers of the selection still on the field, in selection order.
template <class F>
void forEachSelected(inputRoom s, F&& f) {
    // This iterates the live list, so f must not add or remove selected towers. Sales do remove
    // them, which is why sellAllSelected walks by index instead.
    for (const towerRef& r : selOf(s).towers)
        if (Tower* t = r.get()) f(t);
}

// Selection after a rectangle or type pick: one tower is also the single selection.
void settleMultiSelection(selectionState& sel) {
    // Expects a selection that was cleared before the pick: with several towers, placed is left as
    // it was, and it has to be empty for the group panel to be the one that answers.
    if (sel.towers.empty()) return;
    sel.showingUpgradeUI = true;
    if (sel.towers.size() == 1) sel.placed = sel.towers.front();
}

// The list's reserved capacity is the selection limit. Picks past it are skipped rather than
// growing the storage, and a list without capacity accepts nothing.
bool selectionHasRoom(const selectionState& sel) { return sel.towers.size() < sel.towers.capacity(); }

}  // namespace

bool appliesLocally(inputRoomView s) {
    const multiplayerState& mp = s.modes().mp;
    return mp.conn == nullptr || mp.isHost;
}

// A null tower is nobody's, in every mode.
bool ownTower(inputRoomView s, const Tower* t) {
    if (t == nullptr) return false;
    const World& w = s.world();
    const sceneModeStates& m = s.modes();
    // With seats the acting seat's towers are its own, whoever's machine acts.
    const bool seats = (w.gameMode == ModeCoop || w.gameMode == ModeVersus) && seatsActive(m);
    // Without active seats there is no ownership to compare, so any existing tower passes.
    if (!seats) return true;
    // An acting seat other than 0 or 1 owns nothing, even if a tower carries the same OwnerID.
    return (m.mp.activePlayerID == 0 || m.mp.activePlayerID == 1) && t->OwnerID == m.mp.activePlayerID;
}

// submitTowerTargetingChoice reads t->Def once this has passed, so the definition test has to
// stay.
bool targetingCapable(const World& w, const Tower* t) {
    if (towerDef(t) == nullptr) return false;
    return w.gameMode == ModeRoguelike || w.gameMode == ModeVersus || t->ManualTargetUnlock;
}

// Stored as position and size, not as two corners.
void keepEnemyInfoPanel(inputRoom s, double x, double y, double w, double h) {
    double* r = s.run().sel.enemyInfoPanelRect;
    r[0] = x, r[1] = y, r[2] = w, r[3] = h;
}

// Assigning a fresh state would also drop the vectors' buffers, and with them the capacity that
// selectionHasRoom uses as its limit. The five lists are therefore moved out, emptied, and moved
// back after the reset. Another list whose capacity matters needs the same three steps.
void zeroSelectionKeepingStorage(selectionState& sel) {
    auto towers = std::move(sel.towers);
    auto active = std::move(sel.activeTouchBuf);
    auto ids = std::move(sel.touchIDBuf);
    // The unlocked tower lists are the roster's scratch: emptied, their room kept for the next entry.
    auto unlocked = std::move(sel.cachedUnlocked);
    auto sources = std::move(sel.unlockedTowerSourceScratch);
    towers.clear(), active.clear(), ids.clear(), unlocked.clear(), sources.clear();
    sel = {};
    sel.towers = std::move(towers);
    sel.activeTouchBuf = std::move(active);
    sel.touchIDBuf = std::move(ids);
    sel.cachedUnlocked = std::move(unlocked);
    sel.unlockedTowerSourceScratch = std::move(sources);
}

// Compares the raw pointers instead of resolving the references, so an entry is found by identity
// alone. Call it with the pointer the selection was given.
void forgetTower(selectionState& sel, const Tower* t) {
    if (t == nullptr) return;
    auto drop = [t](towerRef& r) {
        if (r.T == t) r = {};
    };
    const bool wasPlaced = sel.placed.T == t;
    // Keeps the order of the remaining towers and the list's capacity.
    std::erase_if(sel.towers, [t](const towerRef& r) { return r.T == t; });
    // Losing the single selection closes its panel. A group of a, b and c that loses b stays a
    // group with placed empty; when a goes too, c becomes the placed tower.
    if (wasPlaced || sel.towers.empty()) {
        sel.placed = {};
        sel.showingUpgradeUI = false;
    } else if (sel.towers.size() == 1) {
        sel.placed = sel.towers.front();  // what is left of a group is a single selection
    }
    if (sel.sellArmedTower.T == t) disarmSales(sel);
    if (sel.sentinelAimTower.T == t) {
        sel.sentinelAimTower = {};
        sel.sentinelAimDragging = false;
    }
    drop(sel.hoveredTower);
    // The modal acts on targetingTower, so it closes together with that tower.
    if (sel.targetingTower.T == t) {
        sel.targetingTower = {};
        sel.targetingModal = false;
    }
}

// Emptying the list keeps its capacity, so the next pick still has room. The hovered tower and a
// running sentinel aim are left alone.
void clearSelection(inputRoom s) {
    selectionState& sel = selOf(s);
    sel.towers.clear();
    sel.placed = {};
    sel.showingUpgradeUI = false;
    sel.previewActive = false;
    sel.selectedEnemy = {};
    disarmSales(sel);
    sel.targetingModal = false;
    PhoneUpgradePanel& up = s.run().phone.upgradePanel;
    // Scroll and drag belong to the tower that was shown; the next one starts at the top.
    up.scrollOffset = up.maxScroll = 0;
    up.dragging = false;
    up.towerID = 0;
}

void selectTower(inputRoom s, Tower* t) {
    // Checked before clearing, so a click on another seat's tower leaves the present selection as
    // it is.
    if (t == nullptr || !ownTower(s, t)) return;
    selectionState& sel = selOf(s);
    clearSelection(s);
    if (!selectionHasRoom(sel)) return;
    sel.towers.push_back(t);
    sel.placed = t;
    sel.showingUpgradeUI = true;
}

// The old selection goes even when the rectangle catches nothing, so an empty drag deselects.
void selectTowersInRect(inputRoom s, double x1, double y1, double x2, double y2) {
    clearSelection(s);
    selectionState& sel = selOf(s);
    // The drag may run in any direction: from (850, 650) to (650, 550) gives x from 650 to 850 and
    // y from 550 to 650.
    const double x0 = std::min(x1, x2), x3 = std::max(x1, x2), y0 = std::min(y1, y2), y3 = std::max(y1, y2);
    for (Tower* t : s.world().towers) {
        if (t == nullptr || !ownTower(s, t) || !selectionHasRoom(sel)) continue;
        // Tests the tower's position point, not its outline, and a point exactly on an edge
        // counts.
        if (t->Pos.X >= x0 && t->Pos.X <= x3 && t->Pos.Y >= y0 && t->Pos.Y <= y3) sel.towers.push_back(t);
    }
    settleMultiSelection(sel);
}

void selectAllSameType(inputRoom s, Tower* t) {
    const data::TowerDef* d = towerDef(t);
    // Returning before the clear keeps the selection when there is no type to match.
    if (d == nullptr) return;
    clearSelection(s);
    selectionState& sel = selOf(s);
    for (Tower* u : s.world().towers) {
        const data::TowerDef* ud = towerDef(u);
        if (ud == nullptr || ud->ID != d->ID || !ownTower(s, u) || !selectionHasRoom(sel)) continue;
        sel.towers.push_back(u);
    }
    settleMultiSelection(sel);
}

void selectTowerGridIndex(inputRoom s, int64_t index) {
    selectionState& sel = selOf(s);
    // The index refers to cachedUnlocked, the same list the grid layout is built from. A bad index
    // changes nothing, not even the selection.
    if (index < 0 || index >= int64_t(sel.cachedUnlocked.size())) return;
    sel.tower = sel.cachedUnlocked[size_t(index)];
    sel.towerTime = 0;
    clearSelection(s);
}

void clampTowerPanelScroll(inputRoom s, const layoutMetrics& m) {
    selectionState& sel = selOf(s);
    // The stored scroll can lie past the end once the list or the layout has changed.
    sel.panelScroll = clampTowerPanelScroll(currentTowerGridLayout(m, sel.cachedUnlocked), sel.panelScroll);
}

bool handlePanelClick(inputRoom s, const layoutMetrics& m, double x, double y) {
    selectionState& sel = selOf(s);
    const towerGridLayout g = currentTowerGridLayout(m, sel.cachedUnlocked);
    if (!g.panel.ContainsHalfOpen(x, y)) return false;
    // A click on the header or between cells yields a negative index: nothing is picked, but the
    // panel still consumes the click.
    if (auto hit = g.towerAt(x, y, sel.panelScroll); hit.index >= 0) selectTowerGridIndex(s, hit.index);
    return true;
}

// Follows one finger from press to release, with its state in panelTouch between updates. A press
// inside the panel starts it, movement or a second finger turns it into a drag, and a short still
// touch picks on release. Each update of a followed touch is consumed, including the one that sees
// the release.
bool updateTabletTowerPanelTouch(inputRoom s, InputView* in, const layoutMetrics& m) {
    if (!m.tablet() || in == nullptr) return false;
    // A layout change ignores every touch until all are up.
    if (s.run().phone.towerPanel.layoutBlockTouches) return false;
    selectionState& sel = selOf(s);
    auto& pt = sel.panelTouch;
    const towerGridLayout g = currentTowerGridLayout(m, sel.cachedUnlocked);
    in->TouchIDs(sel.activeTouchBuf);
    bool consumed = false;
    if (pt.touchActive) {
        consumed = true;
        // A second finger rules out a pick for the rest of this touch, even if it lifts again.
        if (sel.activeTouchBuf.size() > 1) pt.dragging = true;
        const bool down =
            std::find(sel.activeTouchBuf.begin(), sel.activeTouchBuf.end(), pt.touchID) != sel.activeTouchBuf.end();
        if (down) {
            double x = 0, y = 0;
            if (!in->TouchPosition(pt.touchID, x, y)) {
                // Without a readable position the touch can no longer count as a still tap.
                pt.dragging = true;
            } else {
                // A move past 12 pixels scrolls instead of picking.
                if (std::abs(x - pt.pressX) > 12 || std::abs(y - pt.dragStartY) > 12) pt.dragging = true;
                // Measured from the press, not from the last update, so errors don't add up. A
                // finger going from y 120 to 107 moves the content by 13 from where it started.
                if (pt.dragging) sel.panelScroll = pt.dragStartOff - (y - pt.dragStartY);
            }
            // Counts updates as sixtieths of a second. Thirty updates in place reach about 0.5,
            // which is past the 0.4 limit for a tap.
            if (!pt.dragging) pt.holdTimer += 1.0 / 60;
        } else {
            // The finger is already up, so its place has to come from the previous update.
            double x = 0, y = 0;
            // A short tap picks the cell where the finger last was.
            if (!pt.dragging && pt.holdTimer < 0.4 && in->PreviousTouchPosition(pt.touchID, x, y))
                if (auto hit = g.towerAt(x, y, sel.panelScroll); hit.index >= 0) selectTowerGridIndex(s, hit.index);
            pt.touchActive = pt.dragging = false;
            pt.holdTimer = 0;
        }
    } else if (sel.activeTouchBuf.size() == 1) {
        // Only a touch that begins now can start a pick. A finger that was already down and slides
        // onto the panel is left to others.
        in->JustPressedTouchIDs(sel.touchIDBuf);
        for (int64_t id : sel.touchIDBuf) {
            double x = 0, y = 0;
            if (!in->TouchPosition(id, x, y) || !g.panel.ContainsHalfOpen(x, y)) continue;
            pt.touchActive = true;
            pt.dragging = false;
            pt.touchID = id;
            // The press point serves both the 12 pixel test and the scroll offset, so it stays
            // fixed until release.
            pt.pressX = x, pt.dragStartY = y;
            pt.dragStartOff = sel.panelScroll;
            pt.holdTimer = 0;
            consumed = true;
            break;
        }
    }
    // Runs after the drag has set the scroll, which may have pulled it past either end.
    sel.panelScroll = clampTowerPanelScroll(g, sel.panelScroll);
    return consumed;
}

bool towerUpgradeAllowed(inputRoomView s, const Tower* t) {
    const data::TowerDef* d = towerDef(t);
    if (d == nullptr || t->Level >= 3 || t->CorruptionEffect != corruptionEffect::none) return false;
    const int64_t cap = s.modes().custom.maxUpgrade;
    // A negative cap means no limit. With a cap of 2, a level 1 tower may still rise and a level 2
    // tower may not; a cap of 0 forbids upgrades.
    return cap < 0 || t->Level < cap;
}

int64_t towerUpgradePrice(inputRoomView s, const Tower* t) {
    if (towerDef(t) == nullptr) return 0;
    // The fraction is cut off, not rounded: a cost of 125 with a multiplier of 0.9 is 112.5 and
    // becomes 112.
    return int64_t(double(UpgradeCost(*t)) * s.modes().starMods.UpgradeCostMult);
}

bool upgradeTowerForPlayer(inputRoom s, Tower* t) {
    if (t == nullptr) return false;
    // The submit must stand first: a guest then still sends the command, although the result here
    // is false.
    return submitCommand(s.commands(), towerCommand(commandKind::upgrade, t->ID), playerClick) && appliesLocally(s);
}

void submitTowerTargetingChoice(inputRoom s, Tower* t, int64_t mode, int64_t targetClass) {
    if (!targetingCapable(s.world(), t)) return;
    encounterCommand choice = towerCommand(commandKind::targetMode, t->ID);
    // Ten choices, from -1 to 8, matching the modal's ten mode rows. Values outside are pulled to
    // the nearest end.
    choice.index = std::clamp<int64_t>(mode, -1, 8);
    choice.filter = int8_t(std::clamp<int64_t>(targetClass, 0, 3));
    (void)submitCommand(s.commands(), choice, playerClick);
    // On a guest the tower has not taken the choice here, so there is nothing to remember.
    if (!appliesLocally(s)) return;
    // The next tower of the type starts with this choice, in the modes whose towers the profile owns.
    const int64_t gm = s.world().gameMode;
    if (gm == ModeCoop || gm == ModeRoguelike || gm == ModeVersus || s.dev().devConsolePerfTest) return;
    // Storing choices is optional for a save manager; one without this interface is skipped. The
    // values come from the tower after the command ran, not from the arguments.
    if (auto* store = dynamic_cast<targetingChoiceStore*>(s.host().saveManager))
        store->SetTargetingMode(t->Def->ID, int64_t(t->TargetingOverride), t->TargetFilter);
}

bool upgradeAllSelected(inputRoom s) {
    World& w = s.world();
    if (!tutorialAllowsUpgrade(s.companionView())) return false;
    if (w.gameMode == ModeTutorial && s.ariaView().tutorial.step == 10) {
        // Step 10 teaches the group upgrade: two must be affordable in a row.
        int64_t left = w.currency, affordable = 0;
        // A trial run in selection order, spending from a copy of the currency. With prices of 100
        // and 120, a balance of 219 pays for the first, leaves 119 and is refused; 220 passes. A
        // tower too dear is skipped, and a cheaper one after it still counts.
        forEachSelected(s, [&](Tower* t) {
            if (!towerUpgradeAllowed(s, t)) return;
            const int64_t price = towerUpgradePrice(s, t);
            if (left >= price) left -= price, ++affordable;
        });
        if (affordable < 2) return false;
    }
    // A guest sends each upgrade for the host to check; here each is checked and one sound plays for all.
    const bool local = appliesLocally(s);
    bool any = false;
    forEachSelected(s, [&](Tower* t) {
        if (!submitCommand(s.commands(), towerCommand(commandKind::upgrade, t->ID), groupClick) || !local) return;
        spawnUpgradeRing(w, *t);
        any = true;
    });
    // A guest can't know the outcome yet, so having sent the commands counts as success.
    if (!local) return true;
    if (any) {
        s.host().outlet->Sound(soundUpgrade);
        if (w.gameMode == ModeTutorial) s.companion().noteGroupUpgrade();
    }
    return any;
}

void sellAllSelected(inputRoom s) {
    // A sale drops the tower from the selection itself, so the index only
    // moves past towers that stay.
    selectionState& sel = selOf(s);
    // The size is read anew on each pass. With a, b and c selected and b locked, selling a moves b
    // to index 0; b is stepped over, then c is sold at index 1.
    for (size_t i = 0; i < sel.towers.size();) {
        Tower* t = sel.towers[i].get();
        if (t == nullptr || t->Locked) {
            ++i;
            continue;
        }
        const size_t before = sel.towers.size();
        (void)submitCommand(s.commands(), towerCommand(commandKind::sell, t->ID), groupClick);
        // A command that was refused, or only sent to the host, leaves the list unchanged. Without
        // this step the loop would try the same tower forever.
        if (sel.towers.size() == before) ++i;
    }
    // Locked towers stay on the field but leave the selection as well.
    clearSelection(s);
}

// Sound and haptic pulse come once for the group, however many towers fire, and not on a guest,
// which returns true after sending.
bool ultimateAllSelected(inputRoom s) {
    const bool local = appliesLocally(s);
    bool any = false;
    forEachSelected(s, [&](Tower* t) {
        if (submitCommand(s.commands(), towerCommand(commandKind::ultimate, t->ID), groupClick)) any = true;
    });
    if (!local) return true;
    if (any) {
        s.host().outlet->Sound(soundUltimate);
        requestHaptic(s, hapticUltimate);
    }
    return any;
}

void fireTowerUltimateForPlayer(inputRoom s, Tower* t) {
    if (t == nullptr) return;
    // The submit comes first so that a guest sends it too; the pulse is for an ultimate accepted
    // here.
    if (submitCommand(s.commands(), towerCommand(commandKind::ultimate, t->ID), playerClick) && appliesLocally(s))
        requestHaptic(s, hapticUltimate);
}

void sellTowerForPlayer(inputRoom s, Tower* t) {
    if (t == nullptr) return;
    (void)submitCommand(s.commands(), towerCommand(commandKind::sell, t->ID), playerClick);
    // Happens whether or not the sale was accepted.
    clearSelection(s);
}

bool handleUpgradeClick(inputRoom s, double x, double y) {
    Tower* t = selOf(s).placed.get();
    presentationControls* c = s.host().controls;
    if (t == nullptr || c == nullptr) return false;
    // The info area gets the tap first; the rows are tested when it declines.
    if (c->TowerInfoTap(s.view(), *t, x, y)) return true;
    return handleUpgradeClickAt(s, x, y, c->UpgradePanel(s.view(), *t));
}

// Rebuilds the rows from top to bottom, so the offsets must agree with the panel as drawn. At y
// 500 with lines of 20 and buttons of 30, the upgrade row starts at 580 and the next at 616.
// Without mode and targeting rows the ultimate takes 616, and an optional row pushes what follows
// down by 36.
bool handleUpgradeClickAt(inputRoom s, double x, double y, const upgradePanelGeometry& p) {
    selectionState& sel = selOf(s);
    Tower* t = sel.placed.get();
    if (t == nullptr) return false;
    const double L = p.lineH;
    const double B = p.buttonH;
    auto inRow = [&](double top) { return x >= p.x + 10 && x <= p.x + p.w - 10 && y >= top && y <= top + B; };
    const double upgradeTop = p.y + 20 + 3 * L;
    double next = upgradeTop + B + 6;
    // A negative top marks a row this tower doesn't have.
    double modeTop = -1, targetTop = -1;
    if (t->AvailableModeCount >= 2) modeTop = next, next += B + 6;
    if (targetingCapable(s.world(), t)) targetTop = next, next += B + 6;
    const double ultimateTop = next;
    // The experience track lies between the ultimate and the sale. The chips add their height and
    // a gap of 6 only when there are some.
    const double sellTop = ultimateTop + B + 10 + upgradeXPTrackHeight() + (p.chipsHeight > 0 ? p.chipsHeight + 6 : 0) + 10;

    if (inRow(upgradeTop)) {
        // The row consumes the click even when the tutorial or the command refuses the upgrade, so
        // nothing behind the panel reacts.
        if (tutorialAllowsUpgrade(s.companionView())) (void)upgradeTowerForPlayer(s, t);
        return true;
    }
    if (modeTop >= 0 && inRow(modeTop)) {
        (void)cycleTowerModeForPlayer(s, t);
        return true;
    }
    if (targetTop >= 0 && inRow(targetTop)) {
        sel.targetingModal = !sel.targetingModal;
        sel.targetingTower = t;
        return true;
    }
    if (inRow(ultimateTop)) {
        fireTowerUltimateForPlayer(s, t);
        return true;
    }
    if (inRow(sellTop)) {
        // A locked tower's sale isn't even armed.
        if (t->Locked) return true;
        const double now = s.world().time;
        // An arming for another tower or one that has run out doesn't count; this click then
        // becomes the first of a new pair.
        if (!(sel.sellArmedTower.is(t) && now - sel.sellArmedAt < sellConfirmWindow)) {
            sel.sellArmedTower = t;
            sel.sellArmedAt = now;
            return true;
        }
        disarmSales(sel);
        sellTowerForPlayer(s, t);
        return true;
    }
    // A click that misses the rows cancels a pending sale and is passed on to the next handler.
    disarmSales(sel);
    return false;
}

bool handleMultiUpgradeClick(inputRoom s, const layoutMetrics& m, double x, double y) {
    selectionState& sel = selOf(s);
    // A single tower is left to handleUpgradeClick.
    if (!sel.showingUpgradeUI || sel.towers.size() < 2) return false;
    const multiUpgradeLayout l = multiUpgradePanelLayout(m);
    const phoneControlRect panel{l.panelX, l.panelY, l.panelW, l.panelH};
    if (!panel.ContainsInclusive(x, y)) return false;
    auto button = [&](double top) { return phoneControlRect{l.buttonX, top, l.buttonW, l.buttonH}.ContainsInclusive(x, y); };
    if (phoneControlRect{l.closeX, l.closeY, l.closeSize, l.closeSize}.ContainsInclusive(x, y)) {
        clearSelection(s);
    } else if (button(l.upgradeRowY)) {
        sel.sellAllArmed = false;
        (void)upgradeAllSelected(s);
    } else if (button(l.ultimateRowY)) {
        sel.sellAllArmed = false;
        (void)ultimateAllSelected(s);
    } else if (button(l.sellRowY)) {
        const double now = s.world().time;
        if (sel.sellAllArmed && now - sel.sellArmedAt < sellConfirmWindow) {
            sel.sellAllArmed = false;
            sellAllSelected(s);
        } else {
            // The first click, or one after the window has passed, starts the wait anew.
            sel.sellAllArmed = true;
            sel.sellArmedAt = now;
        }
    } else {
        // A click on the panel's bare face is consumed too, but withdraws the armed sale.
        sel.sellAllArmed = false;
    }
    return true;
}

bool handleTargetingModalClick(inputRoom s, const layoutMetrics& m, double x, double y) {
    selectionState& sel = selOf(s);
    Tower* modalTower = sel.targetingTower.get();
    presentationControls* c = s.host().controls;
    if (!sel.targetingModal || modalTower == nullptr || c == nullptr) return false;
    const targetingModalPlace place = c->TargetingModal(s.view(), *modalTower);
    const phoneControlRect& r = place.rest;
    // Written as a negation so that a NaN width is refused along with zero.
    if (!(r.W > 0)) return false;
    if (!r.ContainsInclusive(x, y)) {
        if (!m.phone()) return false;
        sel.targetingModal = false;  // a tap beside the modal only closes it
        return true;
    }
    const bool phone = m.phone();
    // Inner margin, heading height, row height, row pitch and the gap before the class rows. The
    // pitch exceeds the row height, which leaves dead strips between rows.
    const double o = phone ? 12 : 8, v = phone ? 28 : 20, rowH = phone ? 38 : 24, p = phone ? 44 : 28,
                 classBlock = phone ? 22 : 16;
    auto inRow = [&](double top) { return y >= top && y <= top + rowH && x >= r.X + o && x <= r.X + r.W - o; };
    // The choice reaches every selected tower that takes one, or the modal's own with nothing selected.
    auto submit = [&](auto&& choose) {
        if (sel.towers.empty()) {
            choose(modalTower);
        } else {
            forEachSelected(s, [&](Tower* t) {
                if (targetingCapable(s.world(), t)) choose(t);
            });
        }
        sel.targetingModal = false;
    };
    const double first = r.Y + o + v;
    // Row 0 stands for mode -1, so row k sets k - 1. On desktop with the modal at y 300, the first
    // row starts at 328 and row 3, mode 2, at 328 + 3 * 28 = 412.
    for (int64_t k = 0; k < 10; ++k) {
        if (!inRow(first + double(k) * p)) continue;
        // Passes each tower's own class back unchanged, so a group keeps its differing classes
        // when the mode is set.
        submit([&](Tower* t) { submitTowerTargetingChoice(s, t, k - 1, t->TargetFilter); });
        return true;
    }
    for (int64_t j = 0; j < place.classRows; ++j) {
        // The class rows follow the ten mode rows: in the same example they start at 328 + 280 +
        // 16 = 624, then 652.
        if (!inRow(first + 10 * p + classBlock + double(j) * p)) continue;
        submit([&](Tower* t) { submitTowerTargetingChoice(s, t, int64_t(t->TargetingOverride), j); });
        return true;
    }
    // Inside the modal but on no row: consumed, and the modal stays open.
    return true;
}

bool requestGameSpeedFromLocalInput(inputRoom s, int64_t index) {
    if (s.world().gameMode == ModeVersus) return false;
    if (!tutorialAllowsSpeedChange(s.companionView()) || s.ariaView().missileTutorial.active) return false;
    if (index > 4 || index == s.GameSpeedIndex()) return false;
    if (s.world().gameMode == ModeCoop) {
        // With a runtime the seat asks under the two-seat rule, linked or
        // not; without one the key sets the speed itself.
        if (const std::optional<bool> asked = requestCoopSeatSpeed(s.coopOperation(), index)) return *asked;
        if (!submitTrustedCommand(s.commands(), indexCommand(commandKind::speedSet, index))) return false;
    } else {
        (void)submitTrustedCommand(s.commands(), indexCommand(commandKind::speed, index));
        // Judged by the speed now in force. The index differed from it above, so equality here
        // means the change took place.
        if (s.GameSpeedIndex() != index) return false;
    }
    if (s.world().gameMode == ModeTutorial) s.companion().noteSpeedChanged();
    return true;
}

int64_t nextSpeedCycleIndex(inputRoomView s) {
    // The cycle wraps at the last speed a local request reaches, so it never
    // stops on a development speed the request refuses.
    const int64_t last = std::min<int64_t>(4, s.maxAllowedGameSpeedIndex());
    // With a maximum of 9 the last index is 4, so 3 leads to 4 and 4 to 5 % 5 = 0. With a maximum
    // of 2, index 2 leads back to 0.
    return (s.GameSpeedIndex() + 1) % (last + 1);
}

}  // namespace hw::gameplay
