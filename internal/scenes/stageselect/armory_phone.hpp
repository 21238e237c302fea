#pragma once
// The compact layout's ARMORY overlays over the TOWERS and HEROES lists:
// whether each is open, the hero detail's scroll, their input and drawing.
#include <string_view>

#include "internal/game/layout.hpp"
#include "internal/render/shapes/primitives.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class Scene;

class phoneArmoryOverlays {
public:
    bool towerOpen() const { return towerShown; }
    bool heroOpen() const { return heroShown; }
    void openTower() { towerShown = true; }
    void openHero() { heroShown = true, heroScroll = 0; }
    // Both shut, as on entering the hub.
    void reset() { towerShown = heroShown = false, heroScroll = 0; }

    game::UIRect overlay(const Scene& s) const;
    game::UIRect towerSkillsButton(const Scene& s) const;
    game::UIRect heroButton(const Scene& s, int k) const;  // SELECT, SKILLS, TUTORIAL, DESELECT
    // True while the overlay takes the tick's input.
    bool updateTower(Scene& s);
    bool updateHero(Scene& s, int heroCount);
    void drawTower(Scene& s, drovik::Image* dst);
    void drawHero(Scene& s, drovik::Image* dst, std::string_view saved);

private:
    bool tapCloses(const Scene& s, double x, double y) const;
    void close(Scene& s);
    void drawFrame(Scene& s, drovik::Image* dst, shapes::RGBA accent);

    bool towerShown = false, heroShown = false;
    double heroScroll = 0;
};

}  // namespace hw::stageselect
