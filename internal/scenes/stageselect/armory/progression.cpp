// Where the UPGRADES pages' modal owners and layers meet the hub's entry,
// tick and frame, and the EVOLUTIONS entry control of the TOWERS preview.

#include <algorithm>

#include "internal/data/synergies.hpp"
#include "internal/game/layout.hpp"
#include "internal/game/scene.hpp"
#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/play/localdate.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/upgrades.hpp"
#include "internal/ui/text.hpp"

namespace hw::stageselect {

// An unset dailyClock falls back to the local date; a set one decides the date by itself.
void hubPages::refreshDailyConfig() { dailyTab.refreshConfig(dailyClock ? dailyClock() : localDate()); }

void hubPages::enterUpgrades(hubServices& hub, tutorialHost& host) {
    ariaPicker.reset();
    // Without a star store the ARIA slots are left as they are, and the rest of the entry still
    // runs.
    if (auto* store = upgradesPage::starStore(hub)) syncARIASlots(*store);
    tutorial.enter(hub, host);
    // The return from a lesson held the tutorials back for this entry only.
    trainingTab.clearReturning();
    evolution.prepareRewards(hub);
    tutorial.dressSpotlight(hub);
}

// Returns true when a modal took the tick. The picker is asked first, so while it is open the
// evolution page gets no update and is not opened either.
bool hubPages::updateModals(hubServices& hub, tutorialHost& host) {
    if (ariaPicker.isOpen()) {
        ariaPicker.update(hub);
        return true;
    }
    // On its own tab a closed page is opened again here, and the check below then updates it in
    // the same tick.
    if (!evolution.isOpen() && hub.activeTab() == TabEvolution) evolution.open(hub, "", "", "");
    if (evolution.isOpen()) {
        evolution.update(hub);
        return true;
    }
    return evolution.updateEntry(hub, evolutionEntry(hub, host));
}

double evolutionEntryUnit() {
    const auto& m = game::Layout();
    const bool compact = m.screenClass == game::ScreenClassTablet || m.screenClass == game::ScreenClassPhone;
    return compact && m.nativePanels ? m.nativeUIScale : 1;
}

// The largest of three floors wins, so the label fits as text grows. With a unit of 1, 100 % text
// needs 1.2 * 14 + 16 = 32.8 and stays at 44 or the touch size; 200 % needs 49.6 and outgrows the
// 44.
double evolutionEntryControlHeight() {
    const auto& m = game::Layout();
    const double u = evolutionEntryUnit();
    const double s = 14 * u * ui::UIScalePercent() / 100;
    return std::max({double(m.MinTouchSize), 44 * u, 1.2 * s + 16 * u});
}

// Works out afresh where the control stands; an empty entry means none. Updating and reporting
// both call this, so the reported rectangle follows the same rules as the one that takes input.
evolutionPage::entry hubPages::evolutionEntry(hubServices& hub, tutorialHost& host) {
    if (hub.save() == nullptr || host.gridShown() || skillsTab.isOpen() || bindingsTab.shown() ||
        optionsTab.resetConfirmOpen())
        return {};
    if (hub.activeTab() == TabGlossary) {
        if (game::IsPhone() || host.glossaryGridShown() || glossaryTab.section() != GlossarySynergies) return {};
        const auto& all = data::SynergyDefs();
        const int i = glossaryTab.selectedSynergy();
        if (i < 0 || i >= int(all.size())) return {};
        const auto l = glossaryPage::layout(hub);
        return evolutionPage::entryForSynergy(all[size_t(i)]->ID, {l.detailX, l.detailY, l.detailW, l.detailH});
    }
    if (hub.activeTab() != TabTowers) return {};
    const auto& towers = towersTab.visibleTowers(hub);
    const int selectedTower = towersTab.selected();
    // The range check must come before the cast: -1 as a size_t would index far past the end.
    if (selectedTower < 0 || selectedTower >= int(towers.size())) return {};
    const std::string& tower = towers[size_t(selectedTower)];
    if (stageSelectUsesPhoneLayout()) {
        // Beside the open phone preview's SKILLS button, the same size.
        const auto b = host.phoneTowerSkillsButton();
        if (!b) return {};
        evolutionPage::entry e;
        e.tower = tower, e.shown = true;
        // A SKILLS button at X 100 and 80 wide puts this one at 192, leaving a gap of 12.
        e.rect = {b->X + b->W + 12, b->Y, b->W, b->H};
        return e;
    }
    return evolutionPage::entryIn(tower, towersPage::desktopPreviewLayout(hub, tower).Synergies);
}

// Keeps the precedence of updateModals: an open picker or evolution page is reported alone, and
// the controls beneath it are left out.
void hubPages::reportUpgrades(hubServices& hub, tutorialHost& host, game::MCPUIState& s) {
    if (ariaPicker.isOpen()) {
        ariaPicker.report(hub, s);
        return;
    }
    if (evolution.isOpen()) {
        evolution.report(hub, s);
        return;
    }
    if (hub.activeTab() == TabUpgrades && !host.gridShown() && !host.upgradeGridShown()) upgradesTab.report(hub, s);
    if (const auto e = evolutionEntry(hub, host); e.shown) reportItem(s, "EVOLUTIONS", "button", e.rect, false);
}

}  // namespace hw::stageselect
