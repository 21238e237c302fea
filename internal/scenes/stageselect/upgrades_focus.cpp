// Keyboard and gamepad focus in the UPGRADES sections: rows of node cards
// (and ARIA's combat-slot row above the ARIA tracks), a confirm that buys,
// refunds or opens the ability picker, and scrolling that keeps the focused
// row inside the well.

#include <algorithm>

#include "internal/data/mastery.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/mastery_perks.hpp"
#include "internal/ui/text.hpp"

namespace hw::stageselect {

bool Scene::padCursorActive() const { return gamepad != nullptr && gamepad->Connected && gamepad->CursorActive; }

// This gates only the drawing of the highlight. handleUpgradePanelNav does not ask it, so on a
// phone layout the focus can still move unseen.
bool Scene::upgradeFocusVisible() const {
    return gamepad != nullptr && gamepad->NavMode && !upgradeGridMode && !stageSelectUsesPhoneLayout();
}

// Counts only the tracks visible now, in table order, just as drawUpgradesContent numbers its
// rows, so an index means the same track in both. With the first track hidden, row 0 is the next
// visible one. Row -1, the slot row, gives null.
const upgradeTrack* Scene::upgradeFocusTrack(int row) const {
    auto* store = starStore();
    if (store == nullptr || row < 0) return nullptr;
    const bool reprise = store->IsTransmissionSeen(repriseIntroMarker);
    int seen = 0;
    for (const auto& t : upgradeSectionTracks(upg.subSection)) {
        if (!starUpgradeCategoryVisible(t.category, reprise)) continue;
        if (seen++ == row) return &t;
    }
    return nullptr;
}

// The flag says that a slot row exists at index -1; that row is not part of the count.
std::pair<int, bool> Scene::upgradeFocusRowCount() const {
    auto* store = starStore();
    if (saveManager == nullptr || store == nullptr) return {0, false};
    if (upg.subSection == upgradeSectionMastery) return {int(masteryCategories.size()), false};
    const bool reprise = store->IsTransmissionSeen(repriseIntroMarker);
    return {visibleUpgradeTrackCount(upg.subSection, reprise), upg.subSection == upgradeSectionARIA};
}

int Scene::upgradeFocusNodeCount(int row) const {
    if (saveManager == nullptr) return 0;
    if (row < 0) return row == -1 && upg.subSection == upgradeSectionARIA ? 4 : 0;
    if (upg.subSection == upgradeSectionMastery)
        return row < int(masteryCategories.size()) ? int(data::GetMasteryPerksByCategory(masteryCategories[size_t(row)]).size()) : 0;
    const auto* t = upgradeFocusTrack(row);
    return t ? int(t->ids.size()) : 0;
}

const data::StarUpgradeDef* Scene::upgradeFocusResolveStar() const {
    if (upg.subSection == upgradeSectionMastery || upg.focusCat < 0) return nullptr;
    const auto* t = upgradeFocusTrack(upg.focusCat);
    return t ? starUpgradeForCategoryIndex(t->category, upg.focusNode) : nullptr;
}

const data::MasteryPerkDef* Scene::upgradeFocusResolvePerk() const {
    if (upg.subSection != upgradeSectionMastery || upg.focusCat < 0 || upg.focusCat >= int(masteryCategories.size()))
        return nullptr;
    const auto& perks = data::GetMasteryPerksByCategory(masteryCategories[size_t(upg.focusCat)]);
    return upg.focusNode >= 0 && upg.focusNode < int(perks.size()) ? perks[size_t(upg.focusNode)] : nullptr;
}

// The stored focus may come from a longer row or section, so it is clamped before use. std::clamp
// needs a low bound no higher than its high one, which is why empty sections and rows return
// before their clamp.
void Scene::handleUpgradePanelNav() {
    if (saveManager == nullptr || upgradeGridMode) return;
    const auto [rows, slotRow] = upgradeFocusRowCount();
    if (rows == 0) return;
    const int lowest = slotRow ? -1 : 0;
    upg.focusCat = std::clamp(upg.focusCat, lowest, rows - 1);
    const int cols = upgradeFocusNodeCount(upg.focusCat);
    if (cols == 0) return;
    upg.focusNode = std::clamp(upg.focusNode, 0, cols - 1);
    auto pressed = [&](int a) { return actions != nullptr && actions->JustPressed(a); };
    // Keeps the column and cuts it to the new row's length: node 4 moved onto a row of three
    // becomes node 2. The dirty flag makes ensureUpgradeFocusVisible scroll to the row.
    auto moveRow = [&](int to) {
        upg.focusCat = to;
        upg.focusNode = std::clamp(upg.focusNode, 0, std::max(0, upgradeFocusNodeCount(to) - 1));
        upg.focusDirty = true;
    };
    if (pressed(ActionNavUp) && upg.focusCat > lowest) moveRow(upg.focusCat - 1);
    if (pressed(ActionNavDown) && upg.focusCat < rows - 1) moveRow(upg.focusCat + 1);
    if (pressed(ActionNavLeft) && upg.focusNode > 0) --upg.focusNode, upg.focusDirty = true;
    if (pressed(ActionNavRight) && upg.focusNode < cols - 1) ++upg.focusNode, upg.focusDirty = true;
    if (!pressed(ActionConfirm)) return;
    // NavMode is tested first, so one confirm acts on the focused card or on what lies under the
    // cursor, not on both.
    if (gamepad != nullptr && gamepad->NavMode) {
        activateFocusedUpgrade();
    } else if (padCursorActive()) {
        activateUpgradeAtCursor(gamepad->CursorX, gamepad->CursorY);
    }
}

void Scene::activateUpgradeAtCursor(double x, double y) {
    if (saveManager == nullptr) return;
    // The refund button swallows the confirm even when there is nothing to refund.
    if (handleUpgradeRefundAt(x, y)) return;
    if (upg.subSection == upgradeSectionMastery) {
        handleMasteryPerkClicks(x, y);
    } else {
        handleUpgradeTrackClickAt(x, y);
    }
}

void Scene::activateFocusedUpgrade() {
    auto* store = starStore();
    if (saveManager == nullptr || store == nullptr) return;
    if (upg.subSection == upgradeSectionARIA && upg.focusCat == -1) {
        if (upg.focusNode >= 0 && upg.focusNode < 4) openARIAPicker(upg.focusNode);
        return;
    }
    if (upg.subSection == upgradeSectionMastery) {
        if (const auto* perk = upgradeFocusResolvePerk()) toggleMasteryPerk(perk);
        return;
    }
    const auto* def = upgradeFocusResolveStar();
    // def is null when the focus resolves to no star upgrade; its ID is read only after a Bought
    // result.
    const auto r = toggleStarUpgrade(upgradeTapContextFor(*store), def);
    if (r == upgradeTapResult::Refunded) playSound(SoundCancel);
    if (r == upgradeTapResult::Bought) {
        playSound(SoundConfirm);
        onStarUpgradeBought(def->ID);
    }
}

void Scene::ensureUpgradeFocusVisible() {
    // Acts once per focus move, so later wheel or drag scrolling is not pulled back to the focused
    // row.
    if (!upg.focusDirty) return;
    upg.focusDirty = false;
    const double v = getLevelListHeight() - 52;
    const double b = upgradeLoadoutBlockHeight();
    // The slot row sits at the very top of the content, so showing it means scrolling to the
    // start.
    if (upg.focusCat < 0) {
        if (upg.subSection == upgradeSectionARIA) upg.scrollOffset = 0;
        return;
    }
    double stride, height;
    if (upg.subSection == upgradeSectionMastery) {
        stride = masteryCategoryStride(), height = masteryCategoryHeaderHeight() + masteryNodeHeight();
    } else {
        const auto m = upgradeTrackMetricsAt(ui::UIScalePercent());
        stride = m.stride(), height = m.blockH();
    }
    // Rows start below the loadout block, and a 12 unit margin is kept on either side. With top
    // 900, height 150, v 500 and s 300, the row ends at 1050, past 788, so s becomes 562 and the
    // row's end lands exactly on the lower margin.
    const double top = b + upg.focusCat * stride;
    double& s = upg.scrollOffset;
    if (s + 12 > top) {
        s = top - 12;
    } else if (top + height > s + v - 12) {
        s = top + height - v + 12;
    }
    // The margin can push the offset out of range: the first row at top 0 asks for -12, which
    // becomes 0.
    s = std::clamp(s, 0.0, upgradeScrollLimit());
}

// An active pad cursor replaces the ordinary pointer, and in NavMode nothing hovers, which leaves
// the focus highlight alone. The right and bottom edges are exclusive, so two touching controls
// cannot both be hovered, and a half-scrolled control reacts only inside the clip range.
bool Scene::upgradeControlHovered(double x, double y, double w, double h, double clipTop, double clipBottom) const {
    if (ui::HoverInteractionsSuppressed()) return false;
    double px, py;
    if (padCursorActive()) {
        if (gamepad->NavMode) return false;
        px = gamepad->CursorX, py = gamepad->CursorY;
    } else {
        std::tie(px, py) = in->CursorRef();
    }
    return w > 0 && h > 0 && clipTop < clipBottom && px >= x && px < x + w && py >= y && py < y + h && py >= clipTop &&
           py < clipBottom;
}

bool Scene::upgradeControlPressed(bool hovered, double x, double y, double w, double h, double clipTop,
                                  double clipBottom) const {
    if (ui::HoverInteractionsSuppressed()) return false;
    // Only the visible part can be pressed: y 90 and height 60 with clipTop 100 leave 100 to 150.
    // A control scrolled fully out has no such part and returns false.
    const double top = std::max(y, clipTop), bottom = std::min(y + h, clipBottom);
    if (!(top < bottom)) return false;
    if (!padCursorActive() || gamepad->NavMode) return stageSurfacePressed(hovered, {x, top, w, bottom - top});
    return hovered && gamepad->Confirm;
}

}  // namespace hw::stageselect
