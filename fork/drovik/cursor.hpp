#pragma once

// The game-facing cursor mode and shape calls over the window port.

#include "fork/drovik/internal/ui/ui.hpp"

namespace drovik {

using CursorModeType = ui::CursorMode;
inline constexpr CursorModeType CursorModeVisible = 0, CursorModeHidden = 1, CursorModeCaptured = 2;
using CursorShapeType = ui::CursorShape;
inline constexpr CursorShapeType CursorShapeDefault = 0, CursorShapeText = 1, CursorShapeCrosshair = 2,
                                 CursorShapePointer = 3, CursorShapeEWResize = 4, CursorShapeNSResize = 5,
                                 CursorShapeNESWResize = 6, CursorShapeNWSEResize = 7, CursorShapeMove = 8,
                                 CursorShapeNotAllowed = 9;

CursorModeType CursorMode();
void SetCursorMode(CursorModeType mode);
CursorShapeType CursorShape();
void SetCursorShape(CursorShapeType shape);
// An RGBA image with its hot spot, or null to go back to the shape; answers
// whether the window's cursor changed.
bool SetCursorImage(const winsys::Image* image, int hotX, int hotY);

}  // namespace drovik
