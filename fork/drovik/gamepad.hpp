/*
 * Declares free functions that name a pad by GamepadID, an alias of the internal gamepad::ID, so
 * the raw and the standard-layout queries take the same value. The virtual pad's two setters take
 * no ID; EnsureVirtualGamepad returns the GamepadID to pass to the queries.
 */
#pragma once

// The game-facing gamepad calls: IDs, buttons, axes, vibration and the virtual pad.

#include <string>
#include <vector>

#include "fork/drovik/internal/gamepad/gamepad.hpp"

namespace drovik {

using GamepadID = gamepad::ID;

std::vector<GamepadID>& AppendGamepadIDs(std::vector<GamepadID>& ids);
std::string GamepadName(GamepadID id);
std::string GamepadSDLID(GamepadID id);
bool IsGamepadButtonPressed(GamepadID id, int button);
int GamepadAxisCount(GamepadID id);
double GamepadAxisValue(GamepadID id, int axis);
double StandardGamepadAxisValue(GamepadID id, int axis);
double StandardGamepadButtonValue(GamepadID id, int button);
bool IsStandardGamepadButtonPressed(GamepadID id, int button);
bool IsStandardGamepadLayoutAvailable(GamepadID id);
void VibrateGamepad(GamepadID id, std::int64_t durationNs, double strong, double weak);

GamepadID EnsureVirtualGamepad();
void SetVirtualGamepadButton(int button, double value);
void SetVirtualGamepadAxis(int axis, double value);

}  // namespace drovik
