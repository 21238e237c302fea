#pragma once

// The container for on-screen touch buttons of the gameplay scene. In this
// build it keeps its buttons and touch mapping but handles no touches and
// draws nothing.

#include <functional>
#include <string>
#include <vector>

#include "fork/drovik/image.hpp"

namespace hw::touchcontrols {

using ActionID = int;

// An engine touch identifier to (x, y, ok) in reference pixels.
struct TouchPosition {
    double X = 0, Y = 0;
    bool OK = false;
};
using TouchPositionMapper = std::function<TouchPosition(int touchID)>;

struct ButtonState {
    ActionID ID = 0;
    std::string Label;
    double X = 0, Y = 0, W = 0, H = 0;
    std::function<bool()> Visible;
    std::function<bool()> Enabled;
    std::function<void()> OnTap;
};

class Overlay {
public:
    // The overlay keeps a reference: the owner keeps the button and may move it.
    void AddButton(ButtonState* b) { Buttons.push_back(b); }
    bool Update() {
        mapper = nullptr;
        return false;
    }
    bool UpdateMapped(TouchPositionMapper m) {
        mapper = std::move(m);
        return false;
    }
    void Draw(drovik::Image*) const {}
    bool HasMapper() const { return static_cast<bool>(mapper); }
    // The stored mapping applied to a touch; not usable without one.
    TouchPosition MappedForTesting(int touchID) const { return mapper ? mapper(touchID) : TouchPosition{}; }

    std::vector<ButtonState*> Buttons;

private:
    TouchPositionMapper mapper;
};

}  // namespace hw::touchcontrols
