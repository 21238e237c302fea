#pragma once

// The ARIA TRANSMISSIONS page: every transmission in story order, the
// received ones by title, and the selected one in full for the player's hero.

#include <string>

#include "internal/game/layout.hpp"

namespace drovik {
class Image;
}
namespace hw::data {
struct Transmission;
}

namespace hw::stageselect {

class hubServices;
class SaveManager;

class transmissionsPage {
public:
    // The list's panel, 400 wide beside the sidebar.
    static game::UIRect listBounds(hubServices& hub);
    // A line's text for the profile's hero ("DOCTRINE" standing in for none).
    static std::string bodyText(const data::Transmission& t, SaveManager* save);

    void update(hubServices& hub);
    // The list, and on the desktop the selected line in full with ARIA's
    // portrait asked of the hub's overlay pass; the phone's detail overlay
    // is the hub's to draw.
    void draw(drovik::Image* dst, hubServices& hub);

    // Selection and scroll survive leaving the hub; opening the page afresh
    // starts at the first line.
    void opened() { selectedLine = 0, scrollY = 0; }
    int selected() const { return selectedLine; }
    void select(int i) { selectedLine = i; }
    void setScroll(double y) { scrollY = y; }
    double scroll() const { return scrollY; }
    // The phone's detail overlay over the list.
    bool detailOpen() const { return phoneDetailOpen; }
    void openDetail() { phoneDetailOpen = true; }
    void closeDetail() { phoneDetailOpen = false; }

private:
    int selectedLine = 0;
    double scrollY = 0;  // reference pixels, never below 0
    bool phoneDetailOpen = false;
    drovik::ImageView listView;  // the rows, down to the footer's band
};

}  // namespace hw::stageselect
