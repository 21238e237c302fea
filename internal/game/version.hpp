#pragma once

namespace hw::game {

// The build's version, as the main menu shows it.
inline constexpr const char* Version = "v0.0.182-demo";

}  // namespace hw::game
