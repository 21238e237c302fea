#pragma once

// The panel surface that paints every panel, card, button, bar track, toast
// and tooltip background, and the keyboard/gamepad focus frame.

#include <cstdint>

#include "fork/drovik/image.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::ui {

inline constexpr uint8_t SurfaceRecessed = 0, SurfaceRaised = 1, SurfaceFloating = 2;
inline constexpr uint8_t StateIdle = 0, StateHover = 1, StateFocused = 2, StatePressed = 3, StateSelected = 4,
                         StateDisabled = 5, StateLocked = 6;
inline constexpr uint8_t AccentNone = 0, AccentTop = 1, AccentRight = 2, AccentBottom = 3, AccentLeft = 4;

struct SurfaceStyle {
    RGBA Accent{};  // zero: (60,120,170,255)
    RGBA Fill{};    // zero: (14,22,36,242)
    uint8_t Elevation = SurfaceRecessed;
    uint8_t State = StateIdle;
    uint8_t AccentSide = AccentNone;
    double Depth = 0;
    double Time = 0;
    bool Fixed = false;
    bool HoldsText = true;  // false: a bar's track, drawn under its value's label and holding no text
    bool Sealed = true;     // false: a locked face without the seal across its middle, where lines run
};

struct SurfaceRect {
    double X = 0, Y = 0, W = 0, H = 0;
};

SurfaceRect DrawSurface(drovik::Image* dst, double x, double y, double w, double h, SurfaceStyle style);
SurfaceRect DrawControlSurface(drovik::Image* dst, double x, double y, double w, double h, RGBA accent,
                               uint8_t state, double time);
SurfaceRect DrawInsetSurface(drovik::Image* dst, double x, double y, double w, double h, RGBA accent);
void DrawFocusFrame(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double time);

// Colour arithmetic of surfaces (R, G, B; alpha as given).
RGBA surfaceLighten(RGBA c, double t, uint8_t alpha);
RGBA surfaceDarken(RGBA c, double t, uint8_t alpha);
RGBA surfaceMixRGB(RGBA c, RGBA d, double t, uint8_t alpha);
uint8_t surfaceScaleAlpha(uint8_t a, int k);
// The contrast ratio of two colours (their R, G, B), 1 to 21.
double ColourContrast(RGBA a, RGBA b);
// c's channels scaled by the least part, from least up to 1, that reads at
// ratio against ground (c itself when none does); alpha kept.
RGBA ScaledToContrast(RGBA c, double least, RGBA ground, double ratio);
// c mixed toward white by the least part that reads at ratio against
// ground, seen at its alpha over it (c itself when it reads already): the
// same hue, lighter.
RGBA LiftedToContrast(RGBA c, RGBA ground, double ratio);
// The idle face of a control surface with the default fill, at its lightest
// corner: what a label drawn on it is read against.
RGBA ControlFaceIdle();
double resolveSurfaceDepth(uint8_t elevation, double depth);
SurfaceRect resolveSurface(double x, double y, double w, double h, const SurfaceStyle& st, bool steady);
uint8_t surfaceFocusAlpha(double time, bool steady);
int surfaceRailSpecularAlpha(uint8_t state, bool steady);

}  // namespace hw::ui
