#pragma once

// Ready-made widgets over the panel surface, and the small colour, pulse and
// easing functions the scenes use.

#include <cstdint>
#include <string>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/ui/surface.hpp"

namespace hw::ui {

RGBA DimColor(RGBA c, uint8_t divisor);
RGBA DimColorAlpha(RGBA c, uint8_t divisor, uint8_t alpha);
RGBA WithAlpha(RGBA c, uint8_t alpha);
RGBA BlendColors(RGBA a, RGBA b, double t);
RGBA LerpColor(RGBA a, RGBA b, double t);
uint8_t PulseAlpha(uint8_t alpha, double factor);
// A pulse between 0 and 1 at rate radians a second (still, with reduced motion).
double GlowPulse(double time, double rate);
// The least GlowPulse returns: a colour it pulses is at its faintest there,
// which the layout check weighs a pulsing text at (PulsingText).
double GlowPulseLow();

class LayoutCheck;
// While one lives, the texts drawn pulse, their alpha falling to low and
// rising to high (0-255): the layout check weighs each at its lowest.
class PulsingText {
public:
    PulsingText(double low, double high);
    ~PulsingText();
    PulsingText(const PulsingText&) = delete;
    PulsingText& operator=(const PulsingText&) = delete;

private:
    LayoutCheck* check;
};
double Clamp01(double x);
double EaseOutCubic(double t);
double EaseInCubic(double t);
std::string FormatCurrency(int64_t amount);

void DrawCard(drovik::Image* dst, double x, double y, double w, double h, RGBA c, int style);
void DrawCardAnimated(drovik::Image* dst, double x, double y, double w, double h, RGBA c, int style, double time);
// The same, a locked card (style 3) without the seal across its middle: for a card whose lines run there.
void DrawCardAnimatedUnsealed(drovik::Image* dst, double x, double y, double w, double h, RGBA c, int style,
                              double time);
void DrawInfoCard(drovik::Image* dst, double x, double y, double w, double h, RGBA accent, RGBA fill);
void DrawNeonPanel(drovik::Image* dst, double x, double y, double w, double h, RGBA accent, double time);
double DrawSectionHeader(drovik::Image* dst, std::string_view label, RGBA c, double cx, double y, double w);
void DrawScrollbar(drovik::Image* dst, double x, double y, double w, double h, double offset, double maxOffset,
                   double content, double visible);
void DrawProgressBar(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double fraction);
void DrawNeonBar(drovik::Image* dst, RGBA c, RGBA background, double x, double y, double w, double h,
                 double fraction);
void DrawAccentButton(drovik::Image* dst, std::string_view label, RGBA accent, uint8_t state, bool disabled,
                      double x, double y, double w, double h);
void DrawCrystalIcon(drovik::Image* dst, double x, double y, double size);
void DrawCrystalIconAlpha(drovik::Image* dst, uint8_t alpha, double x, double y, double size);

}  // namespace hw::ui
