#pragma once

// The game's own pointers: the pad's cyan reticle, the five mouse cursor
// styles and the amber brackets over something selectable, drawn into the
// frame in reference pixels with the hot spot on the pointer.

#include "fork/drovik/image.hpp"

namespace hw::input {

// Mouse cursor styles: 0 the system cursor, 1 reticle, 2 arrow, 3 crosshair,
// 4 needle, 5 dot.
inline bool IsSystemCursor(int style) { return style == 0; }

// Styles 1 to 5; any other draws nothing.
void DrawMouseCursor(drovik::Image* dst, int style, double x, double y, double pulse);
// The pad's virtual cursor: the reticle.
void DrawCursor(drovik::Image* dst, double x, double y, double pulse);
// Corner brackets with the centre marker.
void DrawSelectableCursor(drovik::Image* dst, double x, double y, double pulse);
// Corner brackets only, over the system cursor.
void DrawSelectableCursorHint(drovik::Image* dst, double x, double y, double pulse);
// The UI glow pulse of the pad's clock at rate 4, 0 to 1.
double CursorPulse(double time);

}  // namespace hw::input
