// The hub's side of its pages: the services they may ask for, and the tabs
// that hand the frame to a page of its own.

#include "internal/scenes/stageselect/hub_services.hpp"

#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/stats_page.hpp"

namespace hw::stageselect {

class Scene::pageServices final : public hubServices {
public:
    explicit pageServices(Scene& s) : s(s) {}
    double wheelY() override { return s.in->WheelY(); }
    game::UIRect contentPanel() override {
        const double x = s.desktopContentMargin();
        return {x, s.contentTop, screenW() - x - (isTablet() ? 16 : 20), s.getLevelListHeight()};
    }
    double clock() override { return s.time; }
    SaveManager* save() override { return s.saveManager; }

private:
    Scene& s;
};

void Scene::updateStatsTab() {
    if (phoneCodexPageActive()) {
        updatePhoneCodexTab();
        return;
    }
    pageServices hub(*this);
    statsTab.update(hub);
    if (auto tp = justTapped(); tp.happened) handleTabClick(tp.x, tp.y);
}

void Scene::drawStatsContent(drovik::Image* dst) {
    if (phoneCodexPageActive()) {
        drawPhoneCodexTab(dst);
        return;
    }
    pageServices hub(*this);
    statsTab.draw(dst, hub);
}

}  // namespace hw::stageselect
