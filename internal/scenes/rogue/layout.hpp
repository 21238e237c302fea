#pragma once

// Layout helpers the run screens share: a row of equal cards fitted into
// the safe width. Wrapped text is fitted with the run-screen kit's
// `fitWrappedTextSize` (internal/render/roguescreens/painters.hpp).

#include <algorithm>
#include <cstdint>

#include "internal/render/roguescreens/tooltips.hpp"

namespace hw::roguescene {

struct cardRow {
    double cardWidth = 0, gap = 0, x = 0;
};

// n cards of the width with the gap, centred in the safe area that starts
// at `safeLeft` and is `safeWidth` wide; shrunk (never enlarged) so the row
// keeps the margin on both sides. n below 1 counts as 1.
cardRow scaledCardRow(int64_t n, double cardWidth, double gap, double margin, double safeLeft, double safeWidth);
// The same on the current layout's safe area.
cardRow scaledCardRow(int64_t n, double cardWidth, double gap, double margin);

// The screen the run screens lay out on: its class, its reference size
// W x H, the safe-area insets L, T, R, B and the minimum touch size.
struct rogueScreen {
    roguescreens::ScreenClass cls = roguescreens::ScreenClass::Desktop;
    double W = 1920, H = 1080, L = 0, T = 0, R = 0, B = 0, touch = 42;

    bool phone() const { return cls == roguescreens::ScreenClass::Phone; }
    bool tablet() const { return cls == roguescreens::ScreenClass::Tablet; }
    bool desktop() const { return cls == roguescreens::ScreenClass::Desktop; }
    // The usable width and height and the safe area's centre.
    double usableW() const { return std::max(0.0, W - L - R); }
    double A() const { return std::max(0.0, H - T - B); }
    double cx() const { return L + usableW() / 2; }
    double cy() const { return T + A() / 2; }
    // A value by class: phone, tablet, desktop.
    double pick(double p, double t, double d) const { return phone() ? p : tablet() ? t : d; }
};
// The current layout's screen.
rogueScreen currentRogueScreen();

}  // namespace hw::roguescene
