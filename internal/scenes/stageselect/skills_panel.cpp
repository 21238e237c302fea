#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

void Scene::updateSkillsTreePanel() {}
void Scene::drawSkillsTreePanel(drovik::Image*) {}

}  // namespace hw::stageselect
