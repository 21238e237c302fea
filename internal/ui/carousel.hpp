#pragma once

// A carousel's state and geometry: the selected item large in the middle,
// its neighbours smaller at the sides, sliding when the selection moves. The
// owner draws the items into the slots.

#include <array>
#include <span>

namespace hw::ui {

struct CarouselSlot {
    double X = 0, Y = 0, W = 0, H = 0;
    bool IsCenter = false;
    double Alpha = 0;
    double Scale = 0;
    int ItemIndex = 0;
};

struct CarouselState {
    int SelectedIndex = 0;
    int ItemCount = 0;
    double Anim = 0;  // +1 after moving to the next item, -1 to the previous; runs to 0
    double AnimSpeed = 5;
    std::array<CarouselSlot, 5> slotStorage{};

    void Update(double dt);
    void Navigate(int direction);
    void JumpTo(int index);
    bool IsAnimating() const { return Anim != 0; }
    // Valid until the next call.
    std::span<const CarouselSlot> ComputeSlots(double cx, double cy, double w, double h, double s, double g);
};

CarouselState NewCarousel(int itemCount);

}  // namespace hw::ui
