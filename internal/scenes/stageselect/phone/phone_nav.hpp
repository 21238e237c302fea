#pragma once
// The phone's bottom navigation and its More popup: whether the popup is
// open, its rows and keyboard focus.
#include <cstddef>
#include <vector>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class SaveManager;

class phoneNavBar {
public:
    struct item {
        TabGroup Group;
        const char* Label;
        shapes::RGBA Color;
    };
    bool moreOpen() const { return open; }
    static game::UIRect popupBounds(size_t n);
    // The popup's rows; CREDITS only once the profile has unlocked them.
    const std::vector<item>& visibleItems(SaveManager* save);
    // The open popup's keys and the chrome's press; true when they took the tick.
    bool updateFocus(hubServices& hub);
    // A press on the chrome: true when the bar, the popup or an open modal took it.
    bool chromeInput(hubServices& hub);
    bool tap(hubServices& hub, int x, int y);
    // stageList: the campaign list is the view, with nothing over it.
    void draw(hubServices& hub, drovik::Image* dst, bool stageList);
    void drawMore(hubServices& hub, drovik::Image* dst);

private:
    void resetFocus(hubServices& hub);
    bool applyFocusInput(hubServices& hub, bool close, bool up, bool down, bool confirm);
    bool moreTap(hubServices& hub, int x, int y);
    static bool surfacePressed(hubServices& hub, const game::UIRect& r);

    bool open = false;
    phonePageState focus;
    std::vector<item> itemsBuf;
};

}  // namespace hw::stageselect
