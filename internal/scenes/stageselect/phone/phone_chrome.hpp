#pragma once

// The phone shell's own pieces around the pages: the header band with the
// crystal count, and the watch on the layout the pages are laid out in.

#include <array>
#include <cstdint>
#include <string>

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;

// The band over the pages: its rule and the crystal count, whose text is
// made again only when the count changes.
class phoneHeaderBand {
public:
    void draw(hubServices& hub, drovik::Image* dst);

private:
    int64_t crystals = -1;
    std::string text;
};

// A resize, a new safe area, touch size or game canvas, or a new layout
// revision, in either layout: a press held across it never lands on the
// new layout.
class phoneLayoutWatch {
public:
    struct look {
        bool changed = false;
        bool enteredCompact = false;  // the pages took their phone form with this change
    };
    // One look at the layout now; compact: whether the pages take their phone form.
    look at(bool compact);
    // After a change the pages take no input until the pointer is released.
    bool awaitingRelease() const { return awaitRelease; }
    void holdUntilRelease() { awaitRelease = true; }
    void released() { awaitRelease = false; }

private:
    std::array<int64_t, 9> snapshot{};
    bool valid = false, awaitRelease = false, wasCompact = false;
    uint64_t revision = 0;
};

}  // namespace hw::stageselect
