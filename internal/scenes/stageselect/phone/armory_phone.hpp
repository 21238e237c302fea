#pragma once
// The compact layout's ARMORY overlays over the TOWERS and HEROES lists:
// whether each is open, their scroll, their input and drawing. The tower and
// hero shown are the pages' own selections.
#include <string>
#include <string_view>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class towersPage;
class heroesPage;

class phoneArmoryOverlays {
public:
    phoneArmoryOverlays(towersPage& towers, heroesPage& heroes) : towersTab(towers), heroesTab(heroes) {}
    bool towerOpen() const { return towerShown; }
    bool heroOpen() const { return heroShown; }
    void openTower() { towerShown = true, towerScroll = towerMaxScroll = 0; }
    void openHero() { heroShown = true, heroScroll = 0; }
    // Both shut, as on entering the hub.
    void reset() { towerShown = heroShown = false, heroScroll = 0; }
    // The layout changed under the open tower preview: back to its top.
    void layoutChanged() { towerScroll = 0; }
    // The window just took the phone form over the TOWERS list: its preview
    // shows what the desktop preview pane was showing.
    void enteredCompact();

    game::UIRect overlay(hubServices& hub) const;
    game::UIRect towerSkillsButton(hubServices& hub) const;
    game::UIRect heroButton(hubServices& hub, int k) const;  // SELECT, SKILLS, TUTORIAL, DESELECT
    // True while the overlay takes the tick's input.
    bool updateTower(hubServices& hub);
    bool updateHero(hubServices& hub, int heroCount);
    void drawTower(hubServices& hub, drovik::Image* dst);
    void drawHero(hubServices& hub, drovik::Image* dst, std::string_view saved);

private:
    bool tapCloses(hubServices& hub, double x, double y) const;
    void close(hubServices& hub);
    void drawFrame(hubServices& hub, drovik::Image* dst, shapes::RGBA accent);

    towersPage& towersTab;
    heroesPage& heroesTab;
    bool towerShown = false, heroShown = false;
    double towerScroll = 0, towerMaxScroll = 0, heroScroll = 0;
    std::string textBuf;  // short texts of a frame
};

}  // namespace hw::stageselect
