/*
 * Both the tick and the drawing go to the shared text page.
 */
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

void Scene::updateTowersTab() { updateTextPage(); }
void Scene::drawTowersContent(drovik::Image* dst) { drawPlaceholderPage(dst); }

}  // namespace hw::stageselect
