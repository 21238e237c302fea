#pragma once

// The HEROES page: the five hero cards, TRY ALL HEROES under them and, on the
// desktop, the selected hero's profile with its SELECT / SKILLS / TUTORIAL /
// DESELECT row. The phone's hero overlay is the hub's; it runs the same actions.

#include <string>
#include <string_view>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;

class heroesPage {
public:
    static constexpr int heroCount = 5;

    int selected() const { return selectedHero; }
    void select(int index) { selectedHero = index; }

    static game::UIRect listBounds(hubServices& hub);
    static double cardX(hubServices& hub);
    static double cardWidth(hubServices& hub);
    static double cardHeight();
    game::UIRect tryAllButton(hubServices& hub) const;
    // The limit reaches the TRY ALL HEROES button too.
    static double scrollLimit(hubServices& hub);
    // The profile's action row under the preview pane: SELECT, SKILLS, TUTORIAL, DESELECT.
    static game::UIRect actionButton(const game::UIRect& preview, int k);
    // An action of that row: 0 selects, 1 opens the skills, 2 starts the trial.
    void runAction(hubServices& hub, std::string_view id, int action);

    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);

private:
    static void clampScroll(hubServices& hub);
    void ensureVisible(hubServices& hub);
    // Whether the tap hit a control.
    bool handleClick(hubServices& hub, double x, double y);
    bool handleDesktopButtons(hubServices& hub, double x, double y);
    void confirmSelected(hubServices& hub);
    void drawTryAllButton(drovik::Image* dst, hubServices& hub, const game::UIRect& b);
    void drawCard(drovik::Image* dst, hubServices& hub, int index, std::string_view hero, shapes::RGBA c, double y,
                  std::string_view saved);
    void drawDetailPanel(drovik::Image* dst, hubServices& hub, shapes::RGBA c, std::string_view saved,
                         const game::UIRect& preview);

    int selectedHero = 0;
    std::string textBuf;

    friend struct hubTestAccess;
};

}  // namespace hw::stageselect
