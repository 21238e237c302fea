/*
 * Passes the heroes tab's update to updateTextPage and its drawing to drawPlaceholderPage.
 */
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

void Scene::updateHeroesTab() { updateTextPage(); }
void Scene::drawHeroesContent(drovik::Image* dst) { drawPlaceholderPage(dst); }

}  // namespace hw::stageselect
