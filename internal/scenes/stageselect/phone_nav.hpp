#pragma once
// The phone's bottom navigation and its More popup: whether the popup is
// open, its rows and keyboard focus.
#include <cstddef>
#include <vector>

#include "internal/game/layout.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/stageselect/phone_page.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class Scene;

class phoneNavBar {
public:
    struct item {
        int Group;
        const char* Label;
        shapes::RGBA Color;
    };
    bool moreOpen() const { return open; }
    static game::UIRect popupBounds(size_t n);
    // The popup's rows; CREDITS only once the profile has unlocked them.
    const std::vector<item>& visibleItems(Scene& hub);
    // The open popup's keys and the chrome's press; true when they took the tick.
    bool updateFocus(Scene& hub);
    // A press on the chrome: true when the bar, the popup or an open modal took it.
    bool chromeInput(Scene& hub);
    bool tap(Scene& hub, int x, int y);
    void draw(Scene& hub, drovik::Image* dst);
    void drawMore(Scene& hub, drovik::Image* dst);

private:
    void resetFocus(Scene& hub);
    bool applyFocusInput(Scene& hub, bool close, bool up, bool down, bool confirm);
    bool moreTap(Scene& hub, int x, int y);
    static bool surfacePressed(const Scene& hub, const game::UIRect& r);

    bool open = false;
    phonePageState focus;
    std::vector<item> itemsBuf;
};

}  // namespace hw::stageselect
