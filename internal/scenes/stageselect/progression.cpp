// Where the UPGRADES pages' modal owners and layers meet the hub's entry,
// tick and frame, and the EVOLUTIONS entry control of the TOWERS preview.

#include <algorithm>

#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/progression_controls.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"

namespace hw::stageselect {
// Order matters here: tutorial.enter has to run before clearReturning, because clearing the flag
// first would lose the hold on tutorials that a return from a lesson asks for. The picker is reset
// first, so none stays open from an earlier visit.
void Scene::enterUpgradePages() {
    ariaPicker.reset();
    // A null store skips the sync; the rest of the entry still runs.
    if (auto* store = upgradesPage::starStore(pageHub())) syncARIASlots(*store);
    tutorial.enter(pageHub(), tutorialPages());
    // The return from a lesson held the tutorials back for this entry only.
    trainingTab.clearReturning();
    evolution.prepareRewards(pageHub());
    tutorial.dressSpotlight();
}

bool Scene::evolutionViewOpen() const { return evolution.isOpen(); }
bool Scene::ariaAbilityPickerOpen() const { return ariaPicker.isOpen(); }

// True means the picker was open when the tick began, even if its own update has just closed it.
bool Scene::updateARIAAbilityPicker() {
    if (!ariaPicker.isOpen()) return false;
    ariaPicker.update(pageHub());
    return true;
}

// Tab 20 has no page of its own: it is the evolution view's overview.
bool Scene::updateEvolutionView() {
    // Opening is driven by the tab, so closing the view while still on this tab makes it open
    // again on the next tick.
    if (!evolution.isOpen() && nav.tab() == TabEvolution) evolution.open(pageHub(), "", "", "");
    if (!evolution.isOpen()) return false;
    evolution.update(pageHub());
    return true;
}

void Scene::drawEvolutionView(drovik::Image* dst) { evolution.draw(dst, pageHub()); }
void Scene::drawARIAAbilityPicker(drovik::Image* dst) { ariaPicker.draw(dst, pageHub()); }

// The tallest of three minimums wins. With u = 1.5 and a UI scale of 100 percent, s is 21, so the
// text needs 1.2 * 21 + 24 = 49.2 while the 44 * u floor gives 66. The text term passes that floor
// only above roughly 166 percent.
double evolutionEntryControlHeight() {
    const auto& m = game::Layout();
    const bool compact = m.screenClass == game::ScreenClassTablet || m.screenClass == game::ScreenClassPhone;
    const double u = compact && m.nativePanels ? m.nativeUIScale : 1;
    const double s = 14 * u * ui::UIScalePercent() / 100;
    return std::max({double(m.MinTouchSize), 44 * u, 1.2 * s + 16 * u});
}

// Update, draw and report all take the entry from here, so the control's hit area, picture and
// reported rectangle agree.
evolutionPage::entry Scene::evolutionEntry() {
    if (saveManager == nullptr || topLevelGridVisible() || skillsTab.isOpen()) return {};
    if (nav.tab() != TabTowers || stageSelectUsesPhoneLayout()) return {};
    const auto& towers = getVisibleTowerIDs();
    const int selectedTower = towersTab.selected();
    // The selection is an index into the visible towers and may be negative or past the end; this
    // must precede the size_t cast below.
    if (selectedTower < 0 || selectedTower >= int(towers.size())) return {};
    return evolutionPage::entryIn(towers[size_t(selectedTower)], computeDesktopTowerPreviewLayout().Synergies);
}

bool Scene::updateEvolutionEntryControl() {
    if (evolution.isOpen()) return false;
    return evolution.updateEntry(pageHub(), evolutionEntry());
}
void Scene::drawEvolutionEntryControl(drovik::Image* dst) { evolutionPage::drawEntry(dst, pageHub(), evolutionEntry()); }

// The picker outranks the evolution view, and each returns early so that controls beneath an open
// modal go unreported.
void Scene::reportUpgradePages(game::MCPUIState& s) {
    if (ariaPicker.isOpen()) {
        ariaPicker.report(pageHub(), s);
        return;
    }
    if (evolution.isOpen()) {
        evolution.report(pageHub(), s);
        return;
    }
    if (nav.tab() == TabUpgrades && !topLevelGridVisible() && !grids.shown(landing::upgrade))
        upgradesTab.report(pageHub(), s);
    if (const auto e = evolutionEntry(); e.shown) reportItem(s, "EVOLUTIONS", "button", e.rect, false);
}

uint8_t Scene::progressionSurfaceState(bool enabled, bool locked, bool selected, bool active, bool hovered,
                                       const UIRect&) const {
    // The stageselect:: qualifier is required: the member hides the free function of the same
    // name. The rectangle is ignored, so hovered must already hold the caller's hit test.
    return stageselect::progressionSurfaceState(in->LeftDown(), enabled, locked, selected, active, hovered);
}

UIRect Scene::drawProgressWell(drovik::Image* dst, RGBA track, RGBA fill, const UIRect& r, double fraction) const {
    return stageselect::drawProgressWell(dst, time, track, fill, r, fraction);
}

UIRect Scene::drawProgressionControl(drovik::Image* dst, RGBA accent, RGBA fill, const UIRect& r, double textSize,
                                     uint8_t state, std::string_view label, RGBA labelColor) const {
    return stageselect::drawProgressionControl(dst, time, accent, fill, r, textSize, state, label, labelColor);
}

}  // namespace hw::stageselect
