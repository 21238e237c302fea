/*
 * Gives the upgrade tutorial a narrow way into the scene's pages. An adapter turns the tutorial's
 * questions and commands into calls on the scene's tabs, grids and modals, and the scene's own
 * tutorial methods pass it along with the page hub. The adapter holds no state beyond a reference
 * to the scene, so its answers follow the scene as it is at the time of the call.
 */
#include <algorithm>

#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

// Nested in Scene so that it can reach the scene's private members. It must not outlive the scene
// it refers to.
class Scene::tutorialAccess final : public tutorialHost {
public:
    explicit tutorialAccess(Scene& s) : s(s) {}
    // The skills panel is closed before the switch and the armory grid hidden after it, so neither
    // is left covering the opened tab.
    void openTab(Tab tab) override {
        s.closeSkillsPanel();
        s.activateSubTabInternal(tab, 0, "", false);
        s.grids.setShown(landing::armory, false);
    }
    const std::vector<std::string>& visibleTowers() override { return s.getVisibleTowerIDs(); }
    int selectedTower() override { return s.towersTab.selected(); }
    void selectTower(int index) override { s.towersTab.select(index); }
    void revealSelectedTower() override { s.ensureSelectedTowerVisible(); }
    game::UIRect towerCard(int index) override { return s.towerCardBounds(index); }
    int selectedHero() override { return s.heroesTab.selected(); }
    void selectHero(int index) override { s.heroesTab.select(index); }
    upgradesPage& upgrades() override { return s.upgradesTab; }
    // The landing grid is hidden first, so that the section itself is on show.
    void showUpgradeSection(int section) override {
        s.grids.setShown(landing::upgrade, false);
        s.upgradesTab.showSection(section);
    }
    bool upgradeGridShown() override { return s.grids.shown(landing::upgrade); }
    const skillsPage& skills() override { return s.skillsTab; }
    Tab activeTab() override { return s.nav.tab(); }
    bool gridShown() override { return s.topLevelGridVisible(); }
    bool modalOpen() override { return s.evolution.isOpen() || s.ariaPicker.isOpen(); }
    bool returningFromTraining() override { return s.trainingTab.returning(); }

private:
    Scene& s;
};

// Built on first use and then reused. It keeps a reference to this very Scene, so the scene must
// stay at its address once this has been called.
tutorialHost& Scene::tutorialPages() {
    if (!tutorialStore) tutorialStore = std::make_unique<tutorialAccess>(*this);
    return *tutorialStore;
}

void Scene::updateUpgradeTutorial() { tutorial.update(pageHub(), tutorialPages()); }
void Scene::drawUpgradeTutorialDim(drovik::Image* dst) { tutorial.drawDim(dst, pageHub(), tutorialPages()); }
void Scene::drawUpgradeTutorialPanel(drovik::Image* dst) { tutorial.drawPanel(dst); }
std::string_view Scene::upgradeTutorialTargetSkill() { return tutorial.targetSkill(pageHub(), tutorialPages()); }
std::string_view Scene::upgradeTutorialHighlightTower() { return tutorial.highlightTower(pageHub(), tutorialPages()); }
bool Scene::upgradeTutorialActive(upgradeTutorialKind kind) const { return tutorial.runs(kind); }
double Scene::upgradeTutorialPulse() const { return tutorial.pulse(); }

}  // namespace hw::stageselect
