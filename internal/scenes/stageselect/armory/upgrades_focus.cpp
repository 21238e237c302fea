// Keyboard and gamepad focus in the UPGRADES sections: rows of node cards
// (and ARIA's combat-slot row above the ARIA tracks), a confirm that buys,
// refunds or opens the ability picker, and scrolling that keeps the focused
// row inside the well.

#include <algorithm>

#include "internal/data/mastery.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/input/actions.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/armory/mastery_perks.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/upgrades_page.hpp"
#include "internal/ui/text.hpp"

namespace hw::stageselect {

namespace {
// Both flags must hold: a connected pad whose cursor is hidden leaves the mouse in charge of
// hovering.
bool padCursorShown(const input::Gamepad* pad) { return pad != nullptr && pad->Connected && pad->CursorActive; }
}  // namespace

// Drawn only off the section grid, which the hub keeps.
bool upgradesPage::focusVisible(hubServices& hub) {
    const input::Gamepad* pad = hub.gamepad();
    return pad != nullptr && pad->NavMode && !stageSelectUsesPhoneLayout();
}

// Counts visible tracks alone, so a row number matches the screen: with the first of three tracks
// hidden, row 0 is the second. The pointer refers to the element behind the section's span, not to
// a copy. Negative rows and rows past the end give nullptr.
const upgradeTrack* upgradesPage::focusTrack(hubServices& hub, int row) const {
    const auto& upg = tab;
    auto* store = starStore(hub);
    if (store == nullptr || row < 0) return nullptr;
    const bool reprise = store->IsTransmissionSeen(repriseIntroMarker);
    int seen = 0;
    for (const auto& t : upgradeSectionTracks(upg.subSection)) {
        if (!starUpgradeCategoryVisible(t.category, reprise)) continue;
        if (seen++ == row) return &t;
    }
    return nullptr;
}

// Gives the number of rows from 0 up, and whether the slot row, numbered -1, sits above them.
// Without a star store there are no rows, in the mastery section too.
std::pair<int, bool> upgradesPage::focusRowCount(hubServices& hub) const {
    const auto& upg = tab;
    auto* store = starStore(hub);
    if (hub.save() == nullptr || store == nullptr) return {0, false};
    if (upg.subSection == upgradeSectionMastery) return {int(masteryCategories.size()), false};
    const bool reprise = store->IsTransmissionSeen(repriseIntroMarker);
    return {visibleUpgradeTrackCount(upg.subSection, reprise), upg.subSection == upgradeSectionARIA};
}

// A row outside the section counts 0 nodes, which panelNav() takes as nothing to move over.
int upgradesPage::focusNodeCount(hubServices& hub, int row) const {
    const auto& upg = tab;
    if (hub.save() == nullptr) return 0;
    if (row < 0) return row == -1 && upg.subSection == upgradeSectionARIA ? 4 : 0;
    if (upg.subSection == upgradeSectionMastery)
        return row < int(masteryCategories.size()) ? int(data::GetMasteryPerksByCategory(masteryCategories[size_t(row)]).size()) : 0;
    const auto* t = focusTrack(hub, row);
    return t ? int(t->ids.size()) : 0;
}

const data::StarUpgradeDef* upgradesPage::focusResolveStar(hubServices& hub) const {
    const auto& upg = tab;
    if (upg.subSection == upgradeSectionMastery || upg.focusCat < 0) return nullptr;
    const auto* t = focusTrack(hub, upg.focusCat);
    return t ? starUpgradeForCategoryIndex(t->category, upg.focusNode) : nullptr;
}

const data::MasteryPerkDef* upgradesPage::focusResolvePerk() const {
    const auto& upg = tab;
    if (upg.subSection != upgradeSectionMastery || upg.focusCat < 0 || upg.focusCat >= int(masteryCategories.size()))
        return nullptr;
    const auto& perks = data::GetMasteryPerksByCategory(masteryCategories[size_t(upg.focusCat)]);
    return upg.focusNode >= 0 && upg.focusNode < int(perks.size()) ? perks[size_t(upg.focusNode)] : nullptr;
}

// Focus may be left over from another section, since showSection() keeps it, so it is clamped
// before use: -1 from the ARIA slots becomes 0 in a section without them. The zero-row return
// comes first because std::clamp needs an upper bound that is not below the lower one.
void upgradesPage::panelNav(hubServices& hub) {
    auto& upg = tab;
    if (hub.save() == nullptr) return;
    const auto [rows, slotRow] = focusRowCount(hub);
    if (rows == 0) return;
    const int lowest = slotRow ? -1 : 0;
    upg.focusCat = std::clamp(upg.focusCat, lowest, rows - 1);
    const int cols = focusNodeCount(hub, upg.focusCat);
    if (cols == 0) return;
    upg.focusNode = std::clamp(upg.focusNode, 0, cols - 1);
    auto pressed = [&](int a) { return hub.justPressed(a); };
    // Rows can differ in length, so the column is pulled back to the new row's last node: from
    // node 3 into a row of two it lands on 1.
    auto moveRow = [&](int to) {
        upg.focusCat = to;
        upg.focusNode = std::clamp(upg.focusNode, 0, std::max(0, focusNodeCount(hub, to) - 1));
        upg.focusDirty = true;
    };
    if (pressed(ActionNavUp) && upg.focusCat > lowest) moveRow(upg.focusCat - 1);
    if (pressed(ActionNavDown) && upg.focusCat < rows - 1) moveRow(upg.focusCat + 1);
    if (pressed(ActionNavLeft) && upg.focusNode > 0) --upg.focusNode, upg.focusDirty = true;
    if (pressed(ActionNavRight) && upg.focusNode < cols - 1) ++upg.focusNode, upg.focusDirty = true;
    if (!pressed(ActionConfirm)) return;
    const input::Gamepad* pad = hub.gamepad();
    // Nav mode wins over a shown cursor; with neither, confirm does nothing here.
    if (pad != nullptr && pad->NavMode) {
        activateFocused(hub);
    } else if (padCursorShown(pad)) {
        activateAtCursor(hub, pad->CursorX, pad->CursorY);
    }
}

// The refund button is tested first and swallows the tap even when nothing could be refunded, the
// same order update() uses for a pointer tap.
void upgradesPage::activateAtCursor(hubServices& hub, double x, double y) {
    if (hub.save() == nullptr) return;
    if (refundAt(hub, x, y)) return;
    if (tab.subSection == upgradeSectionMastery) {
        masteryPerkTapAt(hub, x, y);
    } else {
        trackTapAt(hub, x, y);
    }
}

void upgradesPage::activateFocused(hubServices& hub) {
    const auto& upg = tab;
    auto* store = starStore(hub);
    if (hub.save() == nullptr || store == nullptr) return;
    // The slot row has no upgrade behind it, so it is handled before focusResolveStar(), which
    // gives nullptr for a negative row.
    if (upg.subSection == upgradeSectionARIA && upg.focusCat == -1) {
        if (upg.focusNode >= 0 && upg.focusNode < 4) hub.openAriaPicker(upg.focusNode);
        return;
    }
    if (upg.subSection == upgradeSectionMastery) {
        if (const auto* perk = focusResolvePerk()) toggleMasteryPerk(hub, perk);
        return;
    }
    const auto* def = focusResolveStar(hub);
    const auto r = toggleStarUpgrade(tapContext(hub, *store), def);
    if (r == upgradeTapResult::Refunded) hub.playSound(SoundCancel);
    if (r == upgradeTapResult::Bought) {
        hub.playSound(SoundConfirm);
        hub.starUpgradeBought(def->ID);
    }
}

void upgradesPage::ensureFocusVisible(hubServices& hub) {
    auto& upg = tab;
    // Acts once per focus change, so wheel and drag scrolling are not pulled back to the focused
    // row on later frames.
    if (!upg.focusDirty) return;
    upg.focusDirty = false;
    const double v = hub.contentPanel().H - 52;
    const double b = loadoutBlockHeight(hub);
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
    // Top of the row in content coordinates, kept 12 inside either edge. With b 100, stride 150,
    // height 134, v 400 and scroll 0, row 2 spans 400 to 534; that passes 388, so the scroll
    // becomes 534 - 400 + 12 = 146.
    const double top = b + upg.focusCat * stride;
    double& s = upg.scrollOffset;
    if (s + 12 > top) {
        s = top - 12;
    } else if (top + height > s + v - 12) {
        s = top + height - v + 12;
    }
    // A first row at top 0 asks for -12 above; the clamp turns that into 0.
    s = std::clamp(s, 0.0, scrollLimit(hub));
}

// The clip range keeps parts of a control scrolled out of the well from reacting. Right and bottom
// edges are exclusive, so two touching controls are not hovered at once.
bool upgradesPage::controlHovered(hubServices& hub, double x, double y, double w, double h, double clipTop,
                                  double clipBottom) {
    if (ui::HoverInteractionsSuppressed()) return false;
    double px, py;
    if (const input::Gamepad* pad = hub.gamepad(); padCursorShown(pad)) {
        if (pad->NavMode) return false;
        px = pad->CursorX, py = pad->CursorY;
    } else {
        std::tie(px, py) = hub.cursor();
    }
    return w > 0 && h > 0 && clipTop < clipBottom && px >= x && px < x + w && py >= y && py < y + h && py >= clipTop &&
           py < clipBottom;
}

bool upgradesPage::controlPressed(hubServices& hub, bool hovered, double /*x*/, double y, double /*w*/, double h,
                                  double clipTop, double clipBottom) {
    if (ui::HoverInteractionsSuppressed()) return false;
    // The part left inside the clip: y 90 and h 40 in a clip from 100 to 300 leave 100 to 130,
    // while y 50 leaves nothing and cannot look pressed.
    const double top = std::max(y, clipTop), bottom = std::min(y + h, clipBottom);
    if (!(top < bottom)) return false;
    const input::Gamepad* pad = hub.gamepad();
    if (!padCursorShown(pad) || pad->NavMode) return hovered && hub.leftDown();
    return hovered && pad->Confirm;
}

}  // namespace hw::stageselect
