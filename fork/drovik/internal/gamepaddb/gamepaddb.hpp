#pragma once

// The controller mapping database: SDL game-controller mapping lines keyed by
// a controller's model identifier, turning raw axes, buttons and hats into
// the standard layout (17 buttons, 4 axes).

#include <span>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace drovik::gamepaddb {

enum class Platform { Windows, MacOSX, Linux, Android, IOS };

// The platform this build runs on.
Platform CurrentPlatform();

// How the database reads a device.
class GamepadState {
public:
    virtual ~GamepadState() = default;
    virtual double Axis(int axis) = 0;
    virtual bool Button(int button) = 0;
    virtual int Hat(int hat) = 0;
    virtual bool IsAxisReady(int axis) = 0;
};

enum class mappingType { Button = 0, Axis = 1, Hat = 2 };

struct mapping {
    mappingType Type = mappingType::Button;
    int Index = 0;
    double AxisScale = 0, AxisOffset = 0;
    int HatState = 0;
};

// Parses one value ("b3", "h0.4", "+a2~").
hw::Result<mapping> parseMappingElement(std::string_view v);

// Loads every line of the text for the platform; applies nothing on error.
hw::Result<void> Update(std::span<const unsigned char> text, Platform p = CurrentPlatform());
hw::Result<void> Update(std::string_view text, Platform p = CurrentPlatform());

bool HasStandardLayoutMapping(std::string_view id);
std::string Name(std::string_view id);
bool HasStandardAxis(std::string_view id, int axis);
bool HasStandardButton(std::string_view id, int button);
double StandardAxisValue(std::string_view id, int axis, GamepadState& g);
double StandardButtonValue(std::string_view id, int button, GamepadState& g);
bool IsStandardButtonPressed(std::string_view id, int button, GamepadState& g);

// Loads the embedded mapping texts for this platform; stops the program on
// a bad text.
void LoadEmbedded();

void ResetForTesting();

}  // namespace drovik::gamepaddb
