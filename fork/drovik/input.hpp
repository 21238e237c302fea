#pragma once

// The input of the current tick.

#include <vector>

#include "fork/drovik/keys.hpp"
#include "fork/drovik/internal/ui/input.hpp"

namespace drovik {

using MouseButton = int;
inline constexpr MouseButton MouseButtonLeft = 0, MouseButtonMiddle = 1, MouseButtonRight = 2,
                             MouseButton3 = 3, MouseButton4 = 4;
using TouchID = ui::TouchID;

bool IsKeyPressed(Key key);
std::vector<Key>& AppendJustPressedKeys(std::vector<Key>& keys);
std::vector<char32_t>& AppendInputChars(std::vector<char32_t>& runes);
bool IsMouseButtonPressed(MouseButton b);
// The cursor in layout coordinates, truncated toward zero.
std::pair<int, int> CursorPosition();
std::pair<double, double> Wheel();
std::vector<TouchID>& AppendTouchIDs(std::vector<TouchID>& ids);
std::pair<int, int> TouchPosition(TouchID id);

// Virtual input of the development bridge: applied at the next tick.
void EnqueueVirtualKeyPress(Key key);
void EnqueueVirtualClick(MouseButton b, double x, double y);
void SetVirtualCursor(double x, double y, int ticks);
void EnqueueVirtualWheel(double dx, double dy);
void EnqueueVirtualRunes(std::string_view text);
void VirtualKeyDown(Key key);
void VirtualKeyUp(Key key);
void VirtualMouseDown(MouseButton b, double x, double y);
void VirtualMouseUp(MouseButton b);

}  // namespace drovik
