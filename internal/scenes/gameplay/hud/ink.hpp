#pragma once

// The colours and the small pixel conversions the HUD's panels share, so
// each panel's own file keeps only what is its own.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

inline constexpr ui::RGBA white{255, 255, 255, 255}, cyan{0, 255, 255, 255}, green{0, 255, 100, 255},
    red{255, 50, 50, 255}, yellow{255, 255, 0, 255}, amber{255, 190, 60, 255}, orange{255, 150, 0, 255},
    gold{255, 215, 0, 255}, magenta{255, 0, 255, 255}, pink{255, 100, 200, 255}, purple{180, 80, 255, 255},
    grey{100, 100, 100, 255}, darkGrey{80, 80, 80, 255}, dimGrey{180, 180, 200, 255};

// A pixel coordinate or size, through the checked conversion.
inline int whole(double v) { return int(checkedInt(v)); }
// A channel: the whole part clamped to 0..255.
inline uint8_t clampedChannel(double v) { return uint8_t(std::clamp(std::trunc(v), 0.0, 255.0)); }
// The whole part toward zero, kept a real.
inline double towardZero(double v) { return double(int64_t(v)); }
// The height of a text line of the given size at the UI scale.
inline double lineHeight(double size) { return ui::UIScalePercent() * size / 100 * 1.2; }
inline ui::RGBA rgba(data::Color c) { return {c.R, c.G, c.B, c.A}; }
inline ui::RGBA rgba(data::Color c, uint8_t a) { return {c.R, c.G, c.B, a}; }
inline ui::RGBA withAlpha(ui::RGBA c, uint8_t a) { return {c.R, c.G, c.B, a}; }

}  // namespace hw::gameplay::hud
