#pragma once

// UI text in the monospaced UI font: faces, the player's text scale, the two
// accessibility switches, drawing, measuring, wrapping and fitting. All
// positions and sizes are reference pixels; sizes are given before the text
// scale, which every operation applies once.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "fork/drovik/image.hpp"
#include "fork/drovik/text/v2/face.hpp"
#include "internal/ui/vave2/rgba.hpp"
#include "internal/ui/textcache/textcache.hpp"

namespace hw::ui {

// ---- Faces, scale and switches ----

// Physical pixels per reference pixel: the shape layer's
// (shapes::SetLayoutScaleSource, installed by the host's layout).
double LayoutScale();

// The least face size whose glyphs stand readable in this window; smaller
// sizes draw and measure at it.
double ReadableTextSize();
// The same at a window of the scale given (window pixels per reference pixel).
double ReadableTextSizeAt(double windowScale);
// The UI face's line (ascent and descent) per unit of its size.
double UIFaceLine();
// The UI face's capitals' height per unit of its size.
double UIFaceCap();
double EffectiveTextSize(double size);
double FixedDisplayTextSize(double size);
double TextHeight(double size);
double normalizeFontMetric(double v);
int metricCacheKey(double v);
int uiFaceIndex(double size);
drovik::text::FlowTextFace* getFontFace(double size);

void SetUIScalePercent(int p);
int UIScalePercent();
int normalizeUIScalePercent(int p);

void SetHighContrastText(bool on);
bool HighContrastText();
void SetReducedMotion(bool on);
bool ReducedMotion();
bool TextGlowEnabled();

RGBA AccessibleTextColor(RGBA c);
RGBA BrightenColor(RGBA c, uint8_t amount);

// ---- The live pointer, for hover tests ----

// What the toolkit needs of the engine's pointer; the host installs one.
class Pointer {
public:
    virtual ~Pointer() = default;
    // The cursor as last reported by the window system, layout pixels.
    virtual std::pair<double, double> LiveCursorPosition() const = 0;
    // Whether the mouse button is held in this tick's snapshot (0 left).
    virtual bool IsMouseButtonPressed(int button) const = 0;
};
// nullptr uninstalls; without a pointer nothing is hovered.
void SetPointer(const Pointer* p);
// The pointer installed now, or null.
const Pointer* InstalledPointer();

bool IsHovered(double x, double y, double w, double h);
bool SetHoverInteractionsSuppressed(bool on);  // returns the previous value
bool HoverInteractionsSuppressed();

// ---- Drawing ----

void DrawUIText(drovik::Image* dst, std::string_view text, int x, int y, RGBA c);
void DrawUITextSized(drovik::Image* dst, std::string_view text, int x, int y, double size, RGBA c);
void DrawUITextCentered(drovik::Image* dst, std::string_view text, int cx, int cy, RGBA c);
void DrawUITextCenteredSized(drovik::Image* dst, std::string_view text, int cx, int cy, RGBA c, double size);
void DrawUITextInBox(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double w, double h);
void DrawUITextInBoxSized(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double w, double h,
                          double size);
void DrawUITextGradientSized(drovik::Image* dst, std::string_view text, int x, int y, RGBA a, double size, RGBA b);
void drawUITextTwinned(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size);

// Raw draws: colour already accessible, drawn at once.
void drawUITextRaw(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size);
void drawUITextGradientRaw(drovik::Image* dst, std::string_view text, RGBA a, double x, double y, double size,
                           RGBA b);
bool isCachedUIText(std::string_view text);
// The colour of rune k of n in a two-colour gradient; single is the position
// of a lone rune.
RGBA gradientRuneColor(RGBA a, RGBA b, int k, int n, double single);

// ---- Measuring ----

std::pair<double, double> MeasureText(std::string_view text, double size);
std::pair<double, double> MeasureUIText(std::string_view text);
std::pair<double, double> measureTextUncached(std::string_view text, double n);
double fitUITextSize(std::string_view text, double w, double h, double size);
// Advance of "0" and line height of a face index, physical pixels of that face.
std::pair<double, double> numericUIGlyphMetrics(int faceIndex);
// The glyph-set period of a face index (for tests and prewarming).
int numericUIPeriod(int faceIndex);
int numericUIPeriodFor(double advance);
size_t measureCacheSize();

// ---- Preparation ----

void BeginEncounterTextPreparation();
void PrewarmNumericUIText(std::span<const double> sizes);
void PrewarmUIText(std::string_view text, double size);
textcache::Cache& uiCache();

// ---- Buttons ----

struct SurfaceRect;
std::pair<double, double> MeasureButtonSized(std::string_view text, double size, double margin);
std::pair<double, double> DrawTextButtonSized(drovik::Image* dst, std::string_view label, RGBA accent, double x,
                                              double y, double size, double margin, RGBA labelColor,
                                              RGBA faceColor);
std::pair<double, double> DrawTextButtonSizedWithMinWidth(drovik::Image* dst, std::string_view label, RGBA accent,
                                                          double x, double y, double size, double margin,
                                                          RGBA labelColor, RGBA faceColor, double minWidth);

// ---- Wrapped text ----

// Lines are parts of the text (or of the cache's own copy of it); `keep`
// holds a cached layout alive while the caller uses it.
struct wrappedTextLayout {
    std::span<const std::string_view> lines;
    double lineHeight = 0, totalHeight = 0;
    std::shared_ptr<const void> keep;
};

wrappedTextLayout measureWrappedTextLayoutInto(std::vector<std::string_view>& storage, std::string_view text,
                                               double maxWidth, double size);
wrappedTextLayout getWrappedTextLayout(std::string_view text, double maxWidth, double size);
size_t wrappedLayoutCacheSize();

double MeasureUITextWrapped(std::string_view text, double maxWidth, double size);
double DrawUITextWrapped(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double maxWidth,
                         double size);
void DrawUITextWrappedCentered(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double w,
                               double h, double size);
double DrawUITextWrappedMaxLines(drovik::Image* dst, std::string_view text, RGBA c, int maxLines, double x,
                                 double y, double maxWidth, double size);
double FitUIFontSize(std::string_view text, double maxWidth, double start, double floor);
double FitWrappedUIFontSize(std::string_view text, double maxWidth, double maxHeight, double start, double floor);
void PrewarmUIParagraph(std::string_view text, double maxWidth, double size);

}  // namespace hw::ui

#include "internal/ui/crisp.hpp"

namespace hw::ui {
// The text cut with ".." to fit the width; unchanged when it fits.
FrameText TruncateUIText(std::string_view text, double maxWidth, double size);
// The truncation rule over any width measure; alwaysMark cuts and marks even
// a text that fits (the last line of a paragraph cut by a line limit).
using widthFunc = double (*)(std::string_view, double);
FrameText truncateText(std::string_view text, double maxWidth, double size, widthFunc width, bool alwaysMark);
}  // namespace hw::ui
