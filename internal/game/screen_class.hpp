#pragma once

// The screen classes the layout lays out against, apart from the layout's
// state, so code that only tells the classes apart needs nothing else.

#include <cstdint>

namespace hw::game {

using ScreenClass = int64_t;
inline constexpr ScreenClass ScreenClassDesktop = 0, ScreenClassTablet = 1, ScreenClassPhone = 2;

}  // namespace hw::game
