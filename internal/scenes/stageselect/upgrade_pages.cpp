#include "internal/scenes/stageselect/internal.hpp"

// The UPGRADES pages' modal owners and layers that have no page of their own
// yet: each gives its neutral answer (closed, nothing drawn, the tick not
// taken) until its page replaces it here.

namespace hw::stageselect {

void Scene::updateUpgradeTutorial() {}
bool Scene::updateARIAAbilityPicker() { return false; }
bool Scene::updateEvolutionView() { return false; }
bool Scene::updateEvolutionEntryControl() { return false; }
bool Scene::evolutionViewOpen() const { return false; }
bool Scene::ariaAbilityPickerOpen() const { return false; }
void Scene::drawEvolutionEntryControl(drovik::Image*) {}
void Scene::drawUpgradeTutorialDim(drovik::Image*) {}
void Scene::drawEvolutionView(drovik::Image*) {}
void Scene::drawARIAAbilityPicker(drovik::Image*) {}
void Scene::drawUpgradeTutorialPanel(drovik::Image*) {}
void Scene::enterUpgradePages() {}
std::string_view Scene::upgradeTutorialTargetSkill() const { return {}; }
void Scene::upgradeTutorialTargetBought() {}
std::string_view Scene::upgradeTutorialHighlightTower() const { return {}; }
bool Scene::upgradeTutorialActive(std::string_view) const { return false; }
double Scene::upgradeTutorialPulse() const { return 0; }

}  // namespace hw::stageselect
