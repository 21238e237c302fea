#pragma once

// Scoped UI scale, window scale and layout check for the screens' tests:
// each puts back 100 %, the real window or no check when its scope ends.

#include "internal/draw/primitives.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud::testing {

struct scopedUIScale {
    explicit scopedUIScale(int percent) { ui::SetUIScalePercent(percent); }
    ~scopedUIScale() { ui::SetUIScalePercent(100); }
    scopedUIScale(const scopedUIScale&) = delete;
    scopedUIScale& operator=(const scopedUIScale&) = delete;
};

// The scale is read while drawing: the guard holds its own copy.
struct scopedWindowScale {
    explicit scopedWindowScale(double s) : scale(s) { shapes::SetWindowScaleSource(&scale); }
    ~scopedWindowScale() { shapes::SetWindowScaleSource(nullptr); }
    scopedWindowScale(const scopedWindowScale&) = delete;
    scopedWindowScale& operator=(const scopedWindowScale&) = delete;

private:
    double scale;
};

struct scopedLayoutCheck {
    explicit scopedLayoutCheck(ui::LayoutCheck& check) { ui::SetLayoutCheck(&check); }
    ~scopedLayoutCheck() { ui::SetLayoutCheck(nullptr); }
    scopedLayoutCheck(const scopedLayoutCheck&) = delete;
    scopedLayoutCheck& operator=(const scopedLayoutCheck&) = delete;
};

}  // namespace hw::gameplay::hud::testing
