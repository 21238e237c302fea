/*
 * Draws and measures upper-cased display text, with a few symbols built from lines, rectangles and
 * triangles. The text is upper-cased into a reused buffer and split at those symbols; the runs
 * between them go to the vave2 display functions. The public draws adjust the colour, report to an
 * installed layout check and offer the text to the readable-text queue, and the Raw forms draw it
 * when the queue declines. Measuring and prewarming split the text as the plain and scaled draws
 * do, while gradients go rune by rune.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "fork/drovik/text/v2/utf8.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/utf8util.hpp"
#include "internal/ui/vave2/vave2.hpp"
#include "internal/core/numconv.hpp"
#include "internal/core/threadscratch.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/upper_case.hpp"

namespace hw::ui {

namespace {

// A rune and its shapes in a unit box, with x as a share of the symbol's width and y running down
// from the top. A line holds two end points, a rectangle its corner, width and height, a triangle
// three corners. Drawing and measuring read a Width of 0 as 1.
struct symbol {
    char32_t rune;
    LetterDef def;
};

// Built on the first call and never freed, so the pointers vectorLetter hands out stay valid until
// the program ends.
const std::vector<symbol>& symbols() {
    static const auto* t = new std::vector<symbol>{
        {0x23F8, {{}, {{0.2, 0.1, 0.2, 0.8}, {0.6, 0.1, 0.2, 0.8}}, {}, 0}},
        {0x25B8, {{}, {}, {{0.15, 0.1, 0.85, 0.5, 0.15, 0.9}}, 0}},
        {U'<', {{{0.8, 0.1, 0.2, 0.5}, {0.2, 0.5, 0.8, 0.9}}, {}, {}, 0.5}},
        {U'>', {{{0.2, 0.1, 0.8, 0.5}, {0.8, 0.5, 0.2, 0.9}}, {}, {}, 0.5}},
        {0x2605,
         {{},
          {{0.35, 0.38, 0.3, 0.24}},
          {{0.5, 0, 0.62, 0.38, 0.38, 0.38},
           {0.38, 0.38, 0, 0.38, 0.28, 0.62},
           {0.62, 0.38, 1, 0.38, 0.72, 0.62},
           {0.28, 0.62, 0.72, 0.62, 0.5, 1},
           {0.38, 0.38, 0.62, 0.38, 0.72, 0.62}},
          0}},
        {0x25CF, {{}, {{0.15, 0.15, 0.7, 0.7}}, {}, 0.6}},
        {0x25CB,
         {{{0.5, 0.1, 0.85, 0.3},
           {0.85, 0.3, 0.85, 0.7},
           {0.85, 0.7, 0.5, 0.9},
           {0.5, 0.9, 0.15, 0.7},
           {0.15, 0.7, 0.15, 0.3},
           {0.15, 0.3, 0.5, 0.1}},
          {},
          {},
          0.6}},
        {0x2192, {{{0.1, 0.5, 0.9, 0.5}, {0.6, 0.2, 0.9, 0.5}, {0.6, 0.8, 0.9, 0.5}}, {}, {}, 0}},
        {0x26E8,
         {{{0.1, 0, 0.9, 0}, {0.1, 0, 0.1, 0.55}, {0.9, 0, 0.9, 0.55}, {0.1, 0.55, 0.5, 1}, {0.9, 0.55, 0.5, 1}},
          {},
          {},
          0}},
    };
    return *t;
}

// Picks the sequence length by range: 0x2605 takes the three-byte branch and becomes E2 98 85.
void appendUTF8(std::string& out, char32_t r) {
    if (r < 0x80) {
        out.push_back(char(r));
    } else if (r < 0x800) {
        out.push_back(char(0xC0 | (r >> 6)));
        out.push_back(char(0x80 | (r & 0x3F)));
    } else if (r < 0x10000) {
        out.push_back(char(0xE0 | (r >> 12)));
        out.push_back(char(0x80 | ((r >> 6) & 0x3F)));
        out.push_back(char(0x80 | (r & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (r >> 18)));
        out.push_back(char(0x80 | ((r >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((r >> 6) & 0x3F)));
        out.push_back(char(0x80 | (r & 0x3F)));
    }
}

// Lets callers pass a text without symbols to the display functions in one piece.
bool hasSymbol(std::string_view u) {
    for (size_t i = 0; i < u.size();) {
        size_t n = 1;
        char32_t r = drovik::text::decodeAt(u, i, n);
        if (vectorLetter(r)) return true;
        i += n;
    }
    return false;
}

// Carries a thickness given for size S over to the effective size s: 3 at S = 20 becomes 4.5 at s
// = 30. A size of 0 or below keeps T and avoids the division.
double scaledThickness(double T, double S, double s) { return S > 0 ? T * s / S : T; }

// The walk shared by plain and scaled drawing; v = 0 draws unscaled.
void drawVaveWalk(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double s, double T,
                  double v) {
    // U views the buffer that upperCaseInto reuses, so another call to it during the walk would
    // change the text underneath.
    std::string_view U = upperCaseInto(text);
    double D = 1.35 * s;
    bool scaled = v > 0;
    double k = scaled ? v : 1;
    auto display = [&](std::string_view run, double px) {
        if (scaled) {
            vave2::DrawDisplayScaled(dst, run, c, px, y, D, v);
        } else {
            vave2::DrawDisplay(dst, run, c, px, y, D);
        }
    };
    if (!hasSymbol(U)) {
        display(U, x);
        return;
    }
    double p = x;
    size_t runStart = 0;
    for (size_t i = 0; i < U.size();) {
        size_t n = 1;
        char32_t r = drovik::text::decodeAt(U, i, n);
        const LetterDef* def = vectorLetter(r);
        if (!def) {
            i += n;
            continue;
        }
        // The text gathered since the last symbol is drawn first. MeasureDisplay knows nothing of
        // v, so its width is multiplied by k before the pen moves.
        if (i > runStart) {
            std::string_view run = U.substr(runStart, i - runStart);
            display(run, p);
            p += vave2::MeasureDisplay(run, D) * k;
        }
        double w = (def->Width == 0 ? 1 : def->Width) * s;
        // The symbol's box grows with v, but T does not: its lines keep the thickness passed in.
        double bw = w * k, bh = s * k;
        const LayoutGlyphShapes ownGlyph;
        for (const auto& l : def->Lines) {
            shapes::DrawLine(dst, c, p + l[0] * bw, y + l[1] * bh, p + l[2] * bw, y + l[3] * bh, T);
        }
        for (const auto& rc : def->Rects) {
            shapes::DrawRect(dst, c, p + rc[0] * bw, y + rc[1] * bh, rc[2] * bw, rc[3] * bh);
        }
        for (const auto& t : def->Tris) {
            shapes::DrawTriangleFilled(dst, c, p + t[0] * bw, y + t[1] * bh, p + t[2] * bw, y + t[3] * bh,
                                       p + t[4] * bw, y + t[5] * bh);
        }
        // The gap of 0.2 of the size follows the last symbol too, and MeasureVaveText counts it
        // the same way.
        p += bw + 0.2 * s * k;
        i += n;
        runStart = i;
    }
    if (runStart < U.size()) display(U.substr(runStart), p);
}

// k is a share of 255 taken from the glow's own alpha, rounded down: k = 30 with an alpha of 128
// gives 15.
RGBA glowAlpha(RGBA g, int k) { return RGBA{g.R, g.G, g.B, uint8_t(k * g.A / 255)}; }

// Handed to truncateText as its width function, so that headings are cut by heading widths.
double vaveWidth(std::string_view text, double size) { return MeasureVaveText(text, size); }

}  // namespace

// Null is the usual answer and tells the walks to leave the rune in the current display run.
const LetterDef* vectorLetter(char32_t r) {
    for (const auto& s : symbols()) {
        if (s.rune == r) return &s.def;
    }
    return nullptr;
}

// UI text also draws the large play triangles and the check mark its font lacks; headings draw
// them with the display font like any other rune.
const LetterDef* uiFallbackLetter(char32_t r) {
    static const LetterDef right{{}, {}, {{0.1, 0.05, 0.95, 0.5, 0.1, 0.95}}, 0};
    static const LetterDef left{{}, {}, {{0.95, 0.05, 0.1, 0.5, 0.95, 0.95}}, 0};
    static const LetterDef check{{{0.05, 0.55, 0.35, 0.9}, {0.35, 0.9, 0.95, 0.1}}, {}, {}, 0};
    if (r == 0x25B6) return &right;
    if (r == 0x25C0) return &left;
    if (r == 0x2713) return &check;
    return vectorLetter(r);
}

// The returned view lasts only until the next call that reuses the buffer; PrewarmVaveText copies
// it for that reason. The argument must not be such a view itself, because the buffer is cleared
// before the text is read.
std::string_view upperCaseInto(std::string_view text) {
    struct upperCaseTag;
    std::string& scratch = ThreadScratch<upperCaseTag>();
    if (scratch.capacity() < 4096) scratch.reserve(4096);
    scratch.clear();
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        char32_t r = drovik::text::decodeAt(text, i, n);
        // The length tells a bad byte from a genuine U+FFFD, which takes three bytes in the text.
        if (r == 0xFFFD && n == 1 && uint8_t(text[i]) >= 0x80) {
            scratch.push_back(text[i]);  // an invalid byte stays as it is
        } else {
            appendUTF8(scratch, simpleUpper(r));
        }
        i += n;
    }
    return scratch;
}

double VaveTextHeight(double size) { return 1.35 * EffectiveTextSize(size); }

// The height gained over the nominal size: 20 drawn at an effective 30 gives 40.5 - 27 = 13.5. It
// is never negative, and 0 for a size of 0 or below.
double VaveTextGrowth(double size) { return size > 0 ? std::max(0.0, VaveTextHeight(size) - 1.35 * size) : 0; }

// Expects the nominal size and converts it here, so a size that was already scaled would be scaled
// twice.
void drawVaveTextRaw(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                     double thickness) {
    if (!dst || text.empty()) return;
    double s = EffectiveTextSize(size);
    drawVaveWalk(dst, text, c, x, y, s, scaledThickness(thickness, size, s), 0);
}

void drawVaveTextScaledRaw(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                           double v, double thickness) {
    // Written as a negation so that a NaN scale is turned away as well.
    if (!dst || text.empty() || !(v > 0)) return;
    double s = EffectiveTextSize(size);
    drawVaveWalk(dst, text, c, x, y, s, scaledThickness(thickness, size, s), v);
}

// Draws each rune on its own, in its own colour, and moves the pen by that rune's measured width.
// Symbol shapes are not used here, so the thickness has no effect and stays unnamed.
void drawVaveTextGradientRaw(drovik::Image* dst, std::string_view text, RGBA a, double x, double y, double size,
                             double, RGBA b) {
    if (!dst || text.empty()) return;
    double s = EffectiveTextSize(size), D = 1.35 * s;
    std::string_view U = upperCaseInto(text);
    int n = runeCount(U);
    if (n == 0) return;
    double p = x;
    int k = 0;
    for (size_t i = 0; i < U.size(); k++) {
        size_t len = runeLenAt(U, i);
        std::string_view rune = U.substr(i, len);
        i += len;
        // A single rune takes the first colour here (UI text takes the midpoint).
        RGBA col = gradientRuneColor(a, b, k, n, 0);
        vave2::DrawDisplay(dst, rune, col, p, y, D);
        p += vave2::MeasureDisplay(rune, D);
    }
}

namespace {

// A heading's box as the check sees it: its spaces at either end are no ink.
void recordVaveText(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size, double v) {
    const size_t b = text.find_first_not_of(' ');
    // A text of spaces alone has no ink, so nothing is recorded.
    if (b == std::string_view::npos) return;
    const std::string_view ink = text.substr(b, text.find_last_not_of(' ') - b + 1);
    // Widths are measured unscaled, so the shift past the leading spaces is multiplied by v, like
    // the box itself.
    const double lead = b > 0 ? v * MeasureVaveText(text.substr(0, b), size) : 0;
    recordLayoutText(dst, ink, x + lead, y, v * MeasureVaveText(ink, size), v * VaveTextHeight(size), c, true);
}

}  // namespace

// The order matters. The colour is settled first, so the record, the queue and the direct draw all
// get the same one, and the record comes before the queue because a queued text ends the call.
void DrawVaveText(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                  double thickness) {
    if (text.empty()) return;
    c = AccessibleTextColor(c);
    if (InstalledLayoutCheck() != nullptr)
        recordVaveText(dst, text, c, x, y, size, 1);
    if (queueReadableVaveText(dst, text, c, x, y, size, thickness)) return;
    drawVaveTextRaw(dst, text, c, x, y, size, thickness);
}

void DrawVaveTextScaled(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                        double v, double thickness) {
    if (text.empty() || !(v > 0)) return;
    c = AccessibleTextColor(c);
    if (InstalledLayoutCheck() != nullptr)
        recordVaveText(dst, text, c, x, y, size, v);
    if (queueReadableVaveTextScaled(dst, text, c, x, y, size, v, thickness)) return;
    drawVaveTextScaledRaw(dst, text, c, x, y, size, v, thickness);
}

void DrawVaveTextGradient(drovik::Image* dst, std::string_view text, RGBA a, double x, double y, double size,
                          double thickness, RGBA b) {
    if (text.empty()) return;
    a = AccessibleTextColor(a);
    b = AccessibleTextColor(b);
    // The record holds one colour, so the more opaque end stands for the gradient; on a tie it is
    // the first.
    if (InstalledLayoutCheck() != nullptr)
        recordVaveText(dst, text, a.A >= b.A ? a : b, x, y, size, 1);
    if (queueReadableVaveTextGradient(dst, text, a, x, y, size, thickness, b)) return;
    drawVaveTextGradientRaw(dst, text, a, x, y, size, thickness, b);
}

// Lays three faint layers under the text: thickness + 6 at k = 10, + 4 at 15 and + 2 at 30, so the
// glow gets stronger towards the stroke. The extra thickness reaches only symbol lines, as display
// runs take none. The layers use the raw draw and are neither recorded nor queued here.
void DrawVaveTextGlow(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                      double thickness, RGBA glow) {
    if (TextGlowEnabled()) {
        const int ks[] = {10, 15, 30};
        for (int i = 0; i < 3; i++) {
            int n = 3 - i;
            drawVaveTextRaw(dst, text, glowAlpha(glow, ks[i]), x, y, size, thickness + 2 * n);
        }
    }
    DrawVaveText(dst, text, c, x, y, size, thickness);
}

void DrawVaveTextGlowScaled(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                            double v, double thickness, RGBA glow) {
    if (text.empty() || !(v > 0)) return;
    if (TextGlowEnabled()) {
        const int ks[] = {10, 15, 30};
        for (int i = 0; i < 3; i++) {
            int n = 3 - i;
            drawVaveTextScaledRaw(dst, text, glowAlpha(glow, ks[i]), x, y, size, v, thickness + 2 * n);
        }
    }
    DrawVaveTextScaled(dst, text, c, x, y, size, v, thickness);
}

void DrawVaveTextGradientGlow(drovik::Image* dst, std::string_view text, RGBA a, double x, double y, double size,
                              double thickness, RGBA b, RGBA glowA, RGBA glowB) {
    if (TextGlowEnabled()) {
        const int ks[] = {10, 15, 30};
        for (int i = 0; i < 3; i++) {
            int n = 3 - i;
            // Both ends fade by the same k, so the glow keeps its own change of colour along the
            // text.
            drawVaveTextGradientRaw(dst, text, glowAlpha(glowA, ks[i]), x, y, size, thickness + 2 * n,
                                    glowAlpha(glowB, ks[i]));
        }
    }
    DrawVaveTextGradient(dst, text, a, x, y, size, thickness, b);
}

// Adds up the same steps the drawing walk moves its pen by; if one changes without the other,
// centred text shifts. At an effective size of 20, a lone < measures 0.5 * 20 + 0.2 * 20 = 14,
// trailing gap included.
double MeasureVaveText(std::string_view text, double size) {
    double s = EffectiveTextSize(size), D = 1.35 * s;
    std::string_view U = upperCaseInto(text);
    if (!hasSymbol(U)) return vave2::MeasureDisplay(U, D);
    double w = 0;
    size_t runStart = 0;
    for (size_t i = 0; i < U.size();) {
        size_t n = 1;
        char32_t r = drovik::text::decodeAt(U, i, n);
        if (const LetterDef* def = vectorLetter(r)) {
            if (i > runStart) w += vave2::MeasureDisplay(U.substr(runStart, i - runStart), D);
            w += (def->Width == 0 ? 1 : def->Width) * s + 0.2 * s;
            runStart = i + n;
        }
        i += n;
    }
    if (runStart < U.size()) w += vave2::MeasureDisplay(U.substr(runStart), D);
    return w;
}

// Centres the line, then lifts it by up to 0.18 of the size, but never above the box's top. For a
// box 40 high and an effective size of 20, the line is 27, b is 6.5 and the lift 3.6, so the text
// starts 2.9 below boxY. A line taller than the box gets no lift and overhangs equally above and
// below.
double VerticalCenterVaveY(double boxY, double boxH, double size) {
    double s = EffectiveTextSize(size);
    double b = (boxH - 1.35 * s) / 2;
    double raise = std::min(0.18 * s, b);
    return boxY + b - std::max(raise, 0.0);
}

void DrawVaveTextInBox(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double w, double h,
                       double size, double thickness) {
    // A text wider than w makes the offset negative and sticks out equally on both sides; one that
    // must fit has to be shortened beforehand.
    double tx = x + (w - MeasureVaveText(text, size)) / 2;
    DrawVaveText(dst, text, c, tx, VerticalCenterVaveY(y, h, size), size, thickness);
}

FrameText TruncateVaveText(std::string_view text, double maxWidth, double size) {
    return truncateText(text, maxWidth, size, vaveWidth, false);
}

// Splits at the symbols as drawing does, so PrewarmDisplayText gets the runs and the height a
// later draw will use. Symbols are left out because they are drawn as shapes. The effective size
// is read at this call, so text drawn after it changes has another height.
void PrewarmVaveText(std::string_view text, double size) {
    double D = 1.35 * EffectiveTextSize(size);
    // A copy, so the views passed on below hold even if the shared buffer is written again.
    std::string U(upperCaseInto(text));
    size_t runStart = 0;
    for (size_t i = 0; i < U.size();) {
        size_t n = 1;
        char32_t r = drovik::text::decodeAt(U, i, n);
        if (vectorLetter(r)) {
            if (i > runStart) vave2::PrewarmDisplayText(std::string_view(U).substr(runStart, i - runStart), D);
            runStart = i + n;
        }
        i += n;
    }
    if (runStart < U.size()) vave2::PrewarmDisplayText(std::string_view(U).substr(runStart), D);
}

void PrewarmNumericVaveText(std::span<const double> sizes) {
    for (double S : sizes) {
        // Converts one size at a time in an array on the stack, so no list has to be allocated for
        // the whole span.
        double d[] = {1.35 * EffectiveTextSize(S)};
        vave2::PrewarmNumericDisplay(d);
    }
}

}  // namespace hw::ui
