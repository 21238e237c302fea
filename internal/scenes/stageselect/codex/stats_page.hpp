#pragma once

// The STATS page: the profile's lifetime statistics in one scrolling panel.

#include <string>

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;

class statsPage {
public:
    // The wheel scrolls the panel; taps stay with the hub.
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    void opened() { scrollOffset = 0; }

private:
    double scrollOffset = 0, maxScroll = 0;
};

// The page's figures: "2h 5m", "5m 3s", "42s"; "2.5M", "1.5K", "999".
std::string formatStatsDuration(double seconds);
std::string formatLargeNumber(double x);

}  // namespace hw::stageselect
