#pragma once

// Heading text: upper-cased display-font lettering at 1.35 times the scaled
// size, with nine symbols drawn as vector shapes in the caller's stroke.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::ui {

// One vector symbol in a unit box: a runs across the width, b down the size.
struct LetterDef {
    std::vector<std::array<double, 4>> Lines;
    std::vector<std::array<double, 4>> Rects;
    std::vector<std::array<double, 6>> Tris;
    double Width = 0;  // fraction of the size; 0 means 1
};
// The definition of a vector rune, or nullptr for a display-font rune.
const LetterDef* vectorLetter(char32_t r);
// The symbol UI text draws for a rune its font lacks: the heading symbols, the
// large play triangles and the check mark.
const LetterDef* uiFallbackLetter(char32_t r);

// The text upper-cased rune by rune into this thread's scratch.
std::string_view upperCaseInto(std::string_view text);

double VaveTextHeight(double size);
void DrawVaveText(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                  double thickness);
void DrawVaveTextScaled(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                        double visualScale, double thickness);
void DrawVaveTextGradient(drovik::Image* dst, std::string_view text, RGBA a, double x, double y, double size,
                          double thickness, RGBA b);
void DrawVaveTextGlow(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                      double thickness, RGBA glow);
void DrawVaveTextGlowScaled(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                            double visualScale, double thickness, RGBA glow);
void DrawVaveTextGradientGlow(drovik::Image* dst, std::string_view text, RGBA a, double x, double y, double size,
                              double thickness, RGBA b, RGBA glowA, RGBA glowB);
double MeasureVaveText(std::string_view text, double size);
double VerticalCenterVaveY(double boxY, double boxH, double size);
void DrawVaveTextInBox(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double w, double h,
                       double size, double thickness);
FrameText TruncateVaveText(std::string_view text, double maxWidth, double size);
void PrewarmVaveText(std::string_view text, double size);
void PrewarmNumericVaveText(std::span<const double> sizes);

// Raw draws: colour already accessible, drawn at once.
void drawVaveTextRaw(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                     double thickness);
void drawVaveTextScaledRaw(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                           double visualScale, double thickness);
void drawVaveTextGradientRaw(drovik::Image* dst, std::string_view text, RGBA a, double x, double y, double size,
                             double thickness, RGBA b);

}  // namespace hw::ui
