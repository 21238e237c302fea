#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "fork/drovik/text/v2/utf8.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/symbol_fallback.hpp"

#include "internal/ui/layout_check.hpp"
#include "internal/ui/vave.hpp"

// UI text with a symbol the UI font has no glyph for (the star of costs and
// completed trials): the font draws the runs around it and the symbol is drawn
// from the vector letters, at the font's cap height.

namespace hw::ui {
namespace {

constexpr double boxScale = 0.78, boxTop = 0.2, gapAfter = 0.12;

// Whether the UI font shapes the rune to a real glyph; asked once per rune.
bool fontHas(char32_t r) {
    char u[5] = {};
    size_t n = 0;
    if (r < 0x80) {
        u[n++] = char(r);
    } else if (r < 0x800) {
        u[n++] = char(0xC0 | (r >> 6)), u[n++] = char(0x80 | (r & 0x3F));
    } else if (r < 0x10000) {
        u[n++] = char(0xE0 | (r >> 12)), u[n++] = char(0x80 | ((r >> 6) & 0x3F)), u[n++] = char(0x80 | (r & 0x3F));
    } else {
        u[n++] = char(0xF0 | (r >> 18)), u[n++] = char(0x80 | ((r >> 12) & 0x3F));
        u[n++] = char(0x80 | ((r >> 6) & 0x3F)), u[n++] = char(0x80 | (r & 0x3F));
    }
    std::vector<drovik::text::Glyph> g;
    drovik::text::AppendGlyphs(g, std::string_view(u, n), *getFontFace(18), nullptr);
    for (const auto& x : g) {
        if (x.GID == 0) return false;
    }
    return !g.empty();
}

struct knownRune {
    char32_t rune = 0;
    std::atomic<int> has{-1};
};
// The vector symbols are few; their answers are kept here.
std::array<knownRune, 32>& known() {
    static std::array<knownRune, 32> k;
    return k;
}

// The symbol to draw for a rune the font lacks, or nullptr.
const LetterDef* fallbackFor(char32_t r) {
    const LetterDef* def = uiFallbackLetter(r);
    if (def == nullptr) return nullptr;
    return uiFontHasRune(r) ? nullptr : def;
}

double symbolAdvance(const LetterDef& d, double n) { return ((d.Width == 0 ? 1 : d.Width) * boxScale + gapAfter) * n; }

}  // namespace

bool uiFontHasRune(char32_t r) {
    for (auto& k : known()) {
        if (k.rune == r) {
            int h = k.has.load();
            if (h >= 0) return h == 1;
            break;
        }
    }
    bool has = fontHas(r);
    for (auto& k : known()) {
        if (k.rune == r || k.rune == 0) {
            k.rune = r;
            k.has.store(has ? 1 : 0);
            break;
        }
    }
    return has;
}

bool UITextHasGlyph(char32_t r) { return uiFontHasRune(r) || uiFallbackLetter(r) != nullptr; }

bool uiTextNeedsSymbols(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (uint8_t(text[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t n = 1;
        char32_t r = drovik::text::decodeAt(text, i, n);
        if (fallbackFor(r) != nullptr) return true;
        i += n;
    }
    return false;
}

// Walks the text's runs and fallback symbols in order: run(part) for each
// stretch the font draws, symbol(def) for each symbol.
template <class Run, class Symbol>
void walkSymbols(std::string_view text, Run run, Symbol symbol) {
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        size_t k = 1;
        char32_t r = uint8_t(text[i]) < 0x80 ? char32_t(text[i]) : drovik::text::decodeAt(text, i, k);
        const LetterDef* def = r >= 0x80 ? fallbackFor(r) : nullptr;
        i += k;
        if (def == nullptr) continue;
        if (i - k > start) run(text.substr(start, i - k - start));
        symbol(*def);
        start = i;
    }
    if (start < text.size()) run(text.substr(start));
}

std::pair<double, double> measureUITextWithSymbols(std::string_view text, double n) {
    double w = 0;
    walkSymbols(
        text, [&](std::string_view part) { w += measureTextUncached(part, n).first; },
        [&](const LetterDef& d) { w += symbolAdvance(d, n); });
    return {w, measureTextUncached("0", n).second};
}

void drawUITextWithSymbols(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size) {
    double n = EffectiveTextSize(size), p = x;
    walkSymbols(
        text,
        [&](std::string_view part) {
            drawUITextRaw(dst, part, c, p, y, size);
            p += measureTextUncached(part, n).first;
        },
        [&](const LetterDef& d) {
            double bw = (d.Width == 0 ? 1 : d.Width) * boxScale * n, bh = boxScale * n, top = y + boxTop * n;
            const LayoutGlyphShapes ownGlyph;
            for (const auto& l : d.Lines)
                shapes::DrawLine(dst, c, p + l[0] * bw, top + l[1] * bh, p + l[2] * bw, top + l[3] * bh,
                                 std::max(1.0, 0.1 * n));
            for (const auto& rc : d.Rects) shapes::DrawRect(dst, c, p + rc[0] * bw, top + rc[1] * bh, rc[2] * bw, rc[3] * bh);
            for (const auto& t : d.Tris)
                shapes::DrawTriangleFilled(dst, c, p + t[0] * bw, top + t[1] * bh, p + t[2] * bw, top + t[3] * bh,
                                           p + t[4] * bw, top + t[5] * bh);
            p += symbolAdvance(d, n);
        });
}

}  // namespace hw::ui
