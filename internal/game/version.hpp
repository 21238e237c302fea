#pragma once

// The build's version, for the main menu and the options' developer check.

namespace hw::game {

// The build's version, as the main menu shows it.
inline constexpr const char* Version = "v0.0.182-demo";

}  // namespace hw::game
