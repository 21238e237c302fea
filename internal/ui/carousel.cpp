/*
 * Computes where up to five carousel items sit and how they slide after the selection moves.
 * Navigate and JumpTo change the selection at once and set Anim; Update then runs Anim to 0, while
 * ComputeSlots blends each slot from where its item was to where it rests. Both movers ignore
 * calls while Anim is not 0, so one slide has to end before the next can begin.
 */
#include "internal/ui/carousel.hpp"

#include <cmath>

namespace hw::ui {

namespace {

// The resting slot of an offset from -2 to +2.
CarouselSlot restingSlot(int offset, double cx, double cy, double w, double h, double s, double g) {
    double x0 = cx - w / 2, y0 = cy - h / 2;
    switch (offset) {
    case -2: return CarouselSlot{x0 - g - s * w - g - w, y0, w, h, false, 0, 0, 0};
    case -1: return CarouselSlot{x0 - g - s * w, cy - s * h / 2, s * w, s * h, false, 0.6, 0, 0};
    case 0: return CarouselSlot{x0, y0, w, h, true, 1, 0, 0};
    case 1: return CarouselSlot{x0 + w + g, cy - s * h / 2, s * w, s * h, false, 0.6, 0, 0};
    default: return CarouselSlot{x0 + w + g + g + w, y0, w, h, false, 0, 0, 0};
    }
}

double boolScale(bool center, double s) { return center ? 1 : s; }

}  // namespace

CarouselState NewCarousel(int itemCount) {
    CarouselState c;
    c.ItemCount = itemCount;
    return c;
}

void CarouselState::Update(double dt) {
    if (Anim == 0) return;
    double step = dt * AnimSpeed;
    if (Anim > 0) {
        Anim = Anim - step <= 0 ? 0 : Anim - step;
    } else {
        Anim = Anim + step >= 0 ? 0 : Anim + step;
    }
}

void CarouselState::Navigate(int direction) {
    if (Anim != 0 || ItemCount == 0) return;
    // The second modulo keeps the index in range for steps below zero: from 0 with -1 among 5
    // items, -1 % 5 is -1, and (-1 + 5) % 5 gives 4.
    SelectedIndex = ((SelectedIndex + direction) % ItemCount + ItemCount) % ItemCount;
    Anim = direction;
}

void CarouselState::JumpTo(int index) {
    if (Anim != 0 || ItemCount == 0 || index < 0 || index == SelectedIndex || index >= ItemCount) return;
    int d = index - SelectedIndex;
    // Takes the shorter way round: from 1 to 9 among 10 items d is 8, above 5, so it becomes -2
    // and the slide runs backwards.
    if (d > ItemCount / 2) {
        d -= ItemCount;
    } else if (d < -(ItemCount / 2)) {
        d += ItemCount;
    }
    SelectedIndex = index;
    Anim = d > 0 ? 1 : -1;
}

std::span<const CarouselSlot> CarouselState::ComputeSlots(double cx, double cy, double w, double h, double s,
                                                          double g) {
    if (ItemCount == 0) return {};
    double a = std::abs(Anim);
    // Cubic ease-out: Anim at 1 gives t = 0 and at 0.5 already 0.875, so the slide starts fast and
    // settles slowly.
    double t = 1 - a * a * a;
    size_t n = 0;
    for (int off = -2; off <= 2; off++) {
        if (ItemCount <= 3 && (off == -2 || off == 2)) continue;
        int item = SelectedIndex + off;
        if (item < 0) item += ItemCount;
        if (item >= ItemCount) item -= ItemCount;
        CarouselSlot target = restingSlot(off, cx, cy, w, h, s, g);
        CarouselSlot slot = target;
        bool center = off == 0;
        if (Anim == 0) {
            slot.Scale = boolScale(center, s);
        } else {
            // After a step forward the item now at off stood one slot to the right, so its slide
            // starts there.
            int from = Anim > 0 ? off + 1 : off - 1;
            if (from >= -2 && from <= 2) {
                CarouselSlot o = restingSlot(from, cx, cy, w, h, s, g);
                auto lerp = [&](double p, double q) { return p + (q - p) * t; };
                slot.X = lerp(o.X, target.X), slot.Y = lerp(o.Y, target.Y);
                slot.W = lerp(o.W, target.W), slot.H = lerp(o.H, target.H);
                slot.Alpha = lerp(o.Alpha, target.Alpha);
                slot.Scale = 1 - (1 - s) * (1 - t);
            } else {
                slot.Alpha = target.Alpha * t;
                slot.Scale = boolScale(center, s);
            }
            slot.IsCenter = center && t > 0.85;
        }
        slot.ItemIndex = item;
        slotStorage[n++] = slot;
    }
    return std::span<const CarouselSlot>(slotStorage.data(), n);
}

}  // namespace hw::ui
