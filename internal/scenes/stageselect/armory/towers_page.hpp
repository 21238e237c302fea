#pragma once

// The TOWERS page: the tower cards with their SKILLS buttons and, on the
// desktop, the selected tower's preview with its live demo. The phone's tower
// overlay, the skill tree and the evolutions control are the hub's.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay::ariadraw {
class towerPreviewHost;
}

namespace hw::stageselect {

class hubServices;

class towersPage {
public:
    int selected() const { return selectedTower; }
    void select(int index) { selectedTower = index; }
    // The towers the list shows: all 21, less "missile" until a flying enemy
    // was seen. Kept until forgotten.
    const std::vector<std::string>& visibleTowers(hubServices& hub);
    std::optional<size_t> visibleCount() const {
        return cachedVisibleTowers ? std::optional<size_t>(cachedVisibleTowers->size()) : std::nullopt;
    }
    void forgetTowers() { cachedVisibleTowers.reset(); }

    static double getActualTowerCardHeight();
    static double listWidth();
    static game::UIRect cardBounds(hubServices& hub, int index);
    void ensureSelectedVisible(hubServices& hub);

    struct previewLayout {
        game::UIRect Panel;
        double ContentX = 0, ContentY = 0, ContentW = 0, HeaderHeight = 54, Gap = 20;
        game::UIRect Left, Status, Loadout, DPS, Synergies, Demo, Stats, Skills;
    };
    // With the shown tower's id the LOADOUT box holds the lines its description draws.
    static previewLayout desktopPreviewLayout(hubServices& hub, std::string_view tower = {});
    static game::UIRect desktopSkillsButton(hubServices& hub);
    // How many of the discovered synergies the box lists above its EVOLUTIONS control.
    static int synergyRows(double boxH, int discovered);
    struct dpsProfile {
        double HitDamage = 0, FireRate = 0, BaseDPS = 0, DPS = 0, DPSPerCost = 0, PoisonDPS = 0, PoisonDuration = 0;
        int64_t BurstCount = 0;
        double BurstTotal = 0;
    };
    static dpsProfile dpsStats(hubServices& hub, std::string_view tower, const data::TowerDef& def);

    // The demo of the tower playing in the box; made on its first tick.
    void updateDemo(std::string_view tower, const game::UIRect& box);
    gameplay::ariadraw::towerPreviewHost* demo() const { return towerDemo.get(); }
    // Where the demo clock comes from (tests fix it); null is the wall clock.
    int64_t (*demoClock)() = nullptr;
    // The double click's clock (tests step it).
    std::function<std::chrono::steady_clock::time_point()> clickClock;

    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);

private:
    void drawCard(drovik::Image* dst, hubServices& hub, int index, std::string_view tower, double y);
    void drawPreviewPanel(drovik::Image* dst, hubServices& hub);

    int selectedTower = 0;
    std::optional<std::vector<std::string>> cachedVisibleTowers;
    std::chrono::steady_clock::time_point lastTowerClickTime{};
    int lastClickedTower = -1;
    struct demoDeleter {
        void operator()(gameplay::ariadraw::towerPreviewHost* h) const;
    };
    std::unique_ptr<gameplay::ariadraw::towerPreviewHost, demoDeleter> towerDemo;
    std::string textBuf, statBuf[4];  // a card's label and its four stat texts
    drovik::ImageView listView;

    friend struct hubTestAccess;
};

}  // namespace hw::stageselect
