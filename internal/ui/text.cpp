/*
 * Draws and measures UI text, tests the pointer against boxes, and builds text buttons. Public
 * draws adjust the colour, report to the layout check if one is installed, and offer the text to a
 * queue; what the queue declines goes to the raw draws. Printable ASCII is assembled from pooled
 * glyph sets, other text comes from a prepared cache or is shaped on the spot, and symbols the
 * font lacks go to the vector fallback. Measuring uses faces in layout units, while drawing uses
 * faces multiplied by the layout scale, so the two are looked up and prewarmed separately.
 */
#include "internal/ui/text.hpp"

#include "internal/ui/text_growth.hpp"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "internal/core/numconv.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/symbol_fallback.hpp"
#include "internal/ui/textcache/glyph_pool.hpp"
#include "internal/ui/utf8util.hpp"
#include "internal/ui/vave2/vave2.hpp"
#include "internal/ui/layout_check.hpp"

namespace hw::ui {

namespace {

// Faces step by half a unit, so index i stands for size i / 2 and the table runs from 0 to 1024.
constexpr int faceCount = 2049;
// The characters 0x20 to 0x7E, the same range isCachedUIText accepts.
constexpr int glyphRows = 95;
constexpr int maxPeriod = 64;

// Not owned: whoever installs a pointer has to keep it alive until another, or null, replaces it.
// Null means nothing is hovered or held.
std::atomic<const Pointer*> pointer{nullptr};
std::atomic<bool> hoverSuppressed{false};

// The shared UI draw options; game loop only.
textcache::DrawOptions& sharedOptions() {
    static textcache::DrawOptions o;
    return o;
}

// One run string per printable ASCII character, 64 long.
const std::array<std::string, glyphRows>& runStrings() {
    static const auto* r = [] {
        auto* a = new std::array<std::string, glyphRows>;
        for (int i = 0; i < glyphRows; i++) (*a)[i] = std::string(maxPeriod, char(0x20 + i));
        return a;
    }();
    return *r;
}

struct numericUIGlyph {
    std::shared_ptr<drovik::Image> image;
    double x = 0, y = 0;
};

// One face's glyphs, a row per character and a column per position in the repeating cycle. A
// column is needed for each position because the fractional part of the pen differs between them.
struct numericUIDrawFace {
    int bucket = 0;
    uint64_t used = 0;
    int period = 1;
    double cycleWidth = 0;
    numericUIGlyph glyphs[glyphRows][maxPeriod];
};

struct glyphPool : textcache::GlyphSetPool<numericUIDrawFace, 32, faceCount> {
    std::vector<drovik::text::Glyph> scratch;
};

glyphPool& pool() {
    static glyphPool* p = [] {
        auto* g = new glyphPool;
        g->scratch.reserve(maxPeriod);
        return g;
    }();
    return *p;
}

struct metricsRow {
    bool computed = false;
    double advance = 0, height = 0;
};
// Guards the rows of metricsTable, both the computed flag and the values.
std::mutex metricsMu;
std::array<metricsRow, faceCount>& metricsTable() {
    static auto* t = new std::array<metricsRow, faceCount>();
    return *t;
}

struct textMeasureKey {
    std::string str;
    int size = 0;
};
// Lets the cache be searched with a borrowed string, so a hit allocates nothing. This works only
// while the hash and the equality are both transparent and treat a view just like the key with the
// same text and size.
struct textMeasureView {
    std::string_view str;
    int size = 0;
};
struct measureHash {
    using is_transparent = void;
    size_t operator()(const textMeasureView& k) const noexcept {
        return std::hash<std::string_view>{}(k.str) ^ (size_t(k.size) * 0x9E3779B97F4A7C15ull);
    }
    size_t operator()(const textMeasureKey& k) const noexcept { return (*this)(textMeasureView{k.str, k.size}); }
};
struct measureEqual {
    using is_transparent = void;
    static textMeasureView v(const textMeasureKey& k) { return {k.str, k.size}; }
    static textMeasureView v(const textMeasureView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
        return v(a).size == v(b).size && v(a).str == v(b).str;
    }
};
struct textMeasureValue {
    double width = 0, height = 0;
};

struct measureCache {
    std::shared_mutex mu;
    std::unordered_map<textMeasureKey, textMeasureValue, measureHash, measureEqual> m;
    measureCache() { m.reserve(4096); }
};
// Created on first use and never freed, so it can still be used while other statics are being
// destroyed.
measureCache& measures() {
    static auto* c = new measureCache;
    return *c;
}

numericUIDrawFace* numericUIDrawGlyphs(drovik::text::FlowTextFace* face);

// The face a draw uses: the effective size times the layout scale.
drovik::text::FlowTextFace* physicalFace(double size) {
    return getFontFace(EffectiveTextSize(size) * LayoutScale());
}

void setOptions(double x, double y, RGBA c) { vave2::placeTextOptions(sharedOptions(), x, y, c); }

// Places one stored glyph image per character. The text must have passed isCachedUIText, because
// each byte minus 0x20 is used as a row index without a check.
void drawNumericUIText(drovik::Image* dst, std::string_view text, drovik::text::FlowTextFace* face,
                       const textcache::DrawOptions& opts) {
    // The stored positions hold only for left-to-right text aligned to its start; other layouts go
    // through the general draw.
    if (face->direction() != drovik::text::DirectionLeftToRight ||
        opts.Layout.PrimaryAlign != drovik::text::AlignStart ||
        opts.Layout.SecondaryAlign != drovik::text::AlignStart) {
        textcache::Draw(dst, text, face, &opts);
        return;
    }
    numericUIDrawFace* set = numericUIDrawGlyphs(face);
    drovik::DrawImageOptions o = opts.Image;
    int p = set->period;
    for (size_t i = 0; i < text.size(); i++) {
        // The column is the place within the cycle, and whole cycles are added as a width. With an
        // advance of 7.25 the period is 4 and the cycle 29, so character 9 takes column 1 and
        // moves by 2 * 29 = 58.
        const numericUIGlyph& g = set->glyphs[uint8_t(text[i]) - 0x20][i % p];
        // A glyph without an image is skipped, but the spacing holds because positions come from
        // the index and not from a running pen.
        if (!g.image) continue;
        o.GeoM.Reset();
        o.GeoM.Translate(g.x + double(i / p) * set->cycleWidth, g.y);
        // The glyph's own offset has to be applied first and the caller's placement after it.
        o.GeoM.Concat(opts.Image.GeoM);
        dst->DrawImage(g.image.get(), &o);
    }
}

// Returns the glyph set for a face, filling it when the pool hands out a fresh one. Sets are keyed
// by twice the face size, so size 18 is bucket 36.
numericUIDrawFace* numericUIDrawGlyphs(drovik::text::FlowTextFace* face) {
    auto& pl = pool();
    int b = hw::ClampToInt<int>(face->Size * 2, 0, faceCount - 1);
    bool fresh = false;
    numericUIDrawFace& f = *pl.acquire(b, fresh);
    if (!fresh) return &f;
    // The advance of "0" stands for each printable ASCII character, here and in
    // measureTextUncached, so this path relies on a font whose ASCII advances are equal.
    double a = numericUIGlyphMetrics(b).first;
    f.period = numericUIPeriodFor(a);
    f.cycleWidth = f.period * a;
    const auto& runs = runStrings();
    for (int r = 0; r < glyphRows; r++) {
        // Clears the full row, not just the new period, so no image of an earlier face stays in a
        // reused set.
        for (auto& g : f.glyphs[r]) g = numericUIGlyph{};
        pl.scratch.clear();
        // Shapes a run of one repeated character, which yields that character at each fractional
        // position of the cycle in a single call.
        drovik::text::AppendGlyphs(pl.scratch, std::string_view(runs[r]).substr(0, f.period), *face, nullptr);
        for (size_t j = 0; j < pl.scratch.size() && j < size_t(f.period); j++) {
            f.glyphs[r][j] = numericUIGlyph{pl.scratch[j].Image, pl.scratch[j].X, pl.scratch[j].Y};
        }
    }
    pl.scratch.clear();
    return &f;
}

}  // namespace

// ---- Pointer ----

void SetPointer(const Pointer* p) { pointer.store(p); }
const Pointer* InstalledPointer() { return pointer.load(); }

// Takes a box in layout units. The cursor arrives in window pixels and is divided by the layout
// scale: 300 at scale 1.5 is 200. All four edges count as inside, so two boxes sharing an edge are
// both hovered on it.
bool IsHovered(double x, double y, double w, double h) {
    if (hoverSuppressed.load()) return false;
    const Pointer* p = pointer.load();
    if (!p) return false;
    auto [cx, cy] = p->LiveCursorPosition();
    double px = double(hw::ClampToInt<int64_t>(cx)), py = double(hw::ClampToInt<int64_t>(cy));
    double L = LayoutScale();
    if (L != 0) px /= L, py /= L;
    return x <= px && px <= x + w && y <= py && py <= y + h;
}

// Returns the previous setting, so a caller can put it back afterwards.
bool SetHoverInteractionsSuppressed(bool on) { return hoverSuppressed.exchange(on); }
bool HoverInteractionsSuppressed() { return hoverSuppressed.load(); }

// Ignores hover suppression; a button still does not look pressed then, because it asks for hover
// first.
bool leftMouseHeld() {
    const Pointer* p = pointer.load();
    return p && p->IsMouseButtonPressed(0);
}

// ---- Raw draws ----

bool isCachedUIText(std::string_view text) {
    if (text.empty()) return false;
    for (char ch : text) {
        auto b = uint8_t(ch);
        if (b < 0x20 || b > 0x7E) return false;
    }
    return true;
}

std::pair<double, double> numericUIGlyphMetrics(int faceIndex) {
    faceIndex = std::clamp(faceIndex, 0, faceCount - 1);
    // Held through the measuring too, so threads asking for the same row wait and it is measured
    // once.
    std::lock_guard lock(metricsMu);
    auto& row = metricsTable()[faceIndex];
    if (!row.computed) {
        auto [w, h] = drovik::text::Measure("0", *getFontFace(faceIndex * 0.5), 0);
        row.advance = w;
        row.height = h;
        row.computed = true;
    }
    return {row.advance, row.height};
}

int numericUIPeriodFor(double a) {
    // The set repeats after the fewest characters whose advance is whole.
    int p = 1;
    while (p < maxPeriod && std::trunc(p * a) != p * a) p *= 2;
    return p;
}

// Fills the face's glyph set as a side effect if the pool does not hold it yet.
int numericUIPeriod(int faceIndex) {
    return numericUIDrawGlyphs(getFontFace(std::clamp(faceIndex, 0, faceCount - 1) * 0.5))->period;
}

void drawUITextRaw(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size) {
    if (!dst || text.empty()) return;
    // Has to come first. The fallback splits the text and calls back here for the stretches
    // between symbols, which contain none, so the recursion goes one level deep.
    if (uiTextNeedsSymbols(text)) {
        drawUITextWithSymbols(dst, text, c, x, y, size);
        return;
    }
    setOptions(x, y, c);
    auto* face = physicalFace(size);
    auto& o = sharedOptions();
    if (isCachedUIText(text)) {
        drawNumericUIText(dst, text, face, o);
    } else if (auto e = uiCache().Lookup(text, face)) {
        e->Draw(dst, o);
    } else {
        textcache::Draw(dst, text, face, &o);
    }
}

void drawUITextGradientRaw(drovik::Image* dst, std::string_view text, RGBA a, double x, double y, double size,
                           RGBA b) {
    if (!dst || text.empty()) return;
    auto* face = physicalFace(size);
    double L = LayoutScale();
    int n = runeCount(text);
    // Positions are kept in window pixels, as the advance added after each rune is measured in the
    // scaled face.
    double px = x * L, py = y * L;
    auto& o = sharedOptions();
    int k = 0;
    for (size_t i = 0; i < text.size(); k++) {
        size_t len = runeLenAt(text, i);
        std::string_view rune = text.substr(i, len);
        i += len;
        RGBA col = gradientRuneColor(a, b, k, n, 0.5);
        o.Image.GeoM.Reset();
        o.Image.GeoM.Translate(px, py);
        vave2::setTextColorScale(o.Image.ColorScale, col);
        textcache::Draw(dst, rune, face, &o);
        px += drovik::text::Measure(rune, *face, 0).first;
    }
}

RGBA gradientRuneColor(RGBA a, RGBA b, int k, int n, double single) {
    // A single rune would divide 0 by 0, so it takes the given fraction instead. With three runes
    // the fractions are 0, 0.5 and 1.
    double t = n == 1 ? single : double(k) / (n - 1);
    auto mix = [&](uint8_t first, uint8_t second) { return hw::ClampByte(second * t + first * (1 - t)); };
    return RGBA{mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B), mix(a.A, b.A)};
}

// ---- Public draws ----


namespace {

// A text's box as the check sees it: its spaces at either end are no ink, so
// " TO " set against the value before it does not touch it.
void recordUIText(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size) {
    // Text made only of spaces leaves no mark and is not recorded.
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return;
    const std::string_view ink = text.substr(b, text.find_last_not_of(' ') - b + 1);
    const double lead = b > 0 ? MeasureText(text.substr(0, b), size).first : 0;
    const auto [w, h] = MeasureText(ink, size);
    // The glyphs are drawn in the face of the window's pixels, whose advances
    // round apart from the measuring face's: how far they reach as drawn.
    double drawn = 0;
    // Measures from the start of the text, leading spaces included, and takes the lead off again,
    // so rounding matches the real draw. Text with fallback symbols is left at 0, since the font
    // alone cannot measure it.
    if (const double L = LayoutScale(); L > 0 && !uiTextNeedsSymbols(ink))
        drawn = drovik::text::Measure(text.substr(0, b + ink.size()), *physicalFace(size), 0).first / L - lead;
    recordLayoutText(dst, ink, x + lead, y, w, h, c, false, drawn);
}

}  // namespace

// The common path of the plain public draws. The colour is adjusted before the record and the
// queue so that both see the one drawn. Once the queue takes the text, drawing it here as well
// would paint it twice.
void drawUITextTwinned(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size) {
    if (text.empty()) return;
    c = AccessibleTextColor(c);
    if (InstalledLayoutCheck() != nullptr) recordUIText(dst, text, c, x, y, size);
    if (queueReadableUIText(dst, text, c, x, y, size)) return;
    drawUITextRaw(dst, text, c, x, y, size);
}

void DrawUIText(drovik::Image* dst, std::string_view text, int x, int y, RGBA c) {
    drawUITextTwinned(dst, text, c, x, y, 18);
}

void DrawUITextSized(drovik::Image* dst, std::string_view text, int x, int y, double size, RGBA c) {
    drawUITextTwinned(dst, text, c, x, y, size);
}

void DrawUITextCenteredSized(drovik::Image* dst, std::string_view text, int cx, int cy, RGBA c, double size) {
    if (text.empty()) return;
    auto [w, h] = MeasureText(text, size);
    drawUITextTwinned(dst, text, c, cx - w / 2, cy - h / 2, size);
}

void DrawUITextCentered(drovik::Image* dst, std::string_view text, int cx, int cy, RGBA c) {
    DrawUITextCenteredSized(dst, text, cx, cy, c, 18);
}

void DrawUITextInBoxSized(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double w, double h,
                          double size) {
    if (text.empty()) return;
    // The box gets the shrunken size, and the text is measured again at that size, so it is
    // centred by its real extent.
    double s = fitUITextSize(text, w, h, size);
    if (s < size) recordLayoutFit(text, size, s);
    auto [tw, th] = MeasureText(text, s);
    drawUITextTwinned(dst, text, c, x + (w - tw) / 2, y + (h - th) / 2, s);
}

void DrawUITextInBox(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double w, double h) {
    DrawUITextInBoxSized(dst, text, c, x, y, w, h, 18);
}

void DrawUITextGradientSized(drovik::Image* dst, std::string_view text, int x, int y, RGBA a, double size, RGBA b) {
    if (text.empty()) return;
    a = AccessibleTextColor(a);
    b = AccessibleTextColor(b);
    // The check takes a single colour, so it is given the more opaque end of the gradient.
    if (InstalledLayoutCheck() != nullptr) recordUIText(dst, text, a.A >= b.A ? a : b, x, y, size);
    if (queueReadableUITextGradient(dst, text, a, x, y, size, b)) return;
    drawUITextGradientRaw(dst, text, a, x, y, size, b);
}

// ---- Measuring ----

std::pair<double, double> measureTextUncached(std::string_view text, double n) {
    if (text.empty()) return {0, n};
    if (uiTextNeedsSymbols(text)) return measureUITextWithSymbols(text, n);
    int idx = std::clamp(metricCacheKey(n), 0, faceCount - 1);
    if (isCachedUIText(text)) {
        auto [a, h] = numericUIGlyphMetrics(idx);
        // Width is count times advance, so ASCII needs no shaping and no entry in the measure
        // cache.
        return {double(text.size()) * a, h};
    }
    auto* face = getFontFace(idx * 0.5);
    if (auto e = uiCache().Lookup(text, face)) return {e->Width, e->Height};
    return drovik::text::Measure(text, *face, 0);
}

// A face whose capitals the window would draw shorter than this many pixels
// cannot be read, so it draws at the least size whose capitals reach it.
constexpr double readableCapitalPixels = 7;
// Below a 1280-wide window the layouts have no room for faces that large:
// there a face keeps at least this many window pixels, as before.
constexpr double smallestRoomyWindow = 2.0 / 3, smallWindowFacePixels = 8;

double ReadableTextSize() { return ReadableTextSizeAt(shapes::WindowScale()); }

double ReadableTextSizeAt(double L) {
    // A zero, negative or NaN scale has no readable minimum, so it yields 0.
    if (!(L > 0)) return 0;
    // The tolerance makes a scale of exactly two thirds count as roomy despite rounding.
    const double face = L < smallestRoomyWindow - 1e-9 ? smallWindowFacePixels : readableCapitalPixels / UIFaceCap();
    // Turns window pixels back into layout units and rounds up to a half. At scale 0.6 the
    // small-window rule gives 8 / 0.6 = 13.33, so 13.5. The small subtraction keeps floating-point
    // noise from adding another half step.
    return std::ceil(face / L * 2 - 1e-9) / 2;  // the face table steps by halves
}

double UIFaceLine() {
    static const double line = measureTextUncached("Hg", 64).second / 64;
    return line;
}

double UIFaceCap() {
    static const double cap = getFontFace(64)->Metrics().CapHeight / 64;
    return cap;
}

// Looks in the cheapest place first: ASCII arithmetic, then prepared text, then the measure cache,
// and only then shapes the text.
std::pair<double, double> MeasureText(std::string_view text, double size) {
    double n = normalizeFontMetric(EffectiveTextSize(size));
    if (isCachedUIText(text)) return measureTextUncached(text, n);
    int key = metricCacheKey(n);
    auto* face = getFontFace(std::clamp(key, 0, faceCount - 1) * 0.5);
    if (auto e = uiCache().Lookup(text, face)) return {e->Width, e->Height};
    auto& mc = measures();
    {
        // Readers share the lock, and it is released before the slow measuring. Two threads may
        // then measure the same text, but emplace keeps the first entry.
        std::shared_lock lock(mc.mu);
        if (auto it = mc.m.find(textMeasureView{text, key}); it != mc.m.end()) {
            return {it->second.width, it->second.height};
        }
    }
    auto v = measureTextUncached(text, n);
    // Arena strings change next frame; never a cache key.
    if (isFrameString(text)) return v;
    std::unique_lock lock(mc.mu);
    // At 4096 entries the whole map is dropped, which bounds its memory without tracking use.
    if (mc.m.size() > 4095) mc.m.clear();
    mc.m.emplace(textMeasureKey{std::string(text), key}, textMeasureValue{v.first, v.second});
    return v;
}

// How much wider text gets from the enlargement in EffectiveTextSize, compared with the size asked
// for; 0 when there is no enlargement.
double TextWidthGrowth(std::string_view text, double size) {
    if (!(size > 0) || EffectiveTextSize(size) <= size) return 0;
    return std::max(0.0, MeasureText(text, size).first - measureTextUncached(text, normalizeFontMetric(size)).first);
}

std::pair<double, double> MeasureUIText(std::string_view text) { return MeasureText(text, 18); }

size_t measureCacheSize() {
    auto& mc = measures();
    std::shared_lock lock(mc.mu);
    return mc.m.size();
}

// Scales the size in proportion, leaving 2 free on each side; it never enlarges. Text of 100 by 20
// at size 18 in a box of 54 by 30 gets the factor 50 / 100, so size 9. A dimension of 4 or less is
// ignored, as no factor could fit it.
double fitUITextSize(std::string_view text, double w, double h, double size) {
    auto [tw, th] = MeasureText(text, size);
    double f = 1;
    if (w - 4 > 0 && tw > w - 4) f = (w - 4) / tw;
    if (h - 4 > 0 && f * th > h - 4) f = (h - 4) / th;
    return f < 1 ? size * f : size;
}

// ---- Preparation ----

textcache::Cache& uiCache() {
    static auto* c = new textcache::Cache;
    return *c;
}

// Empties the prepared text, so prewarming for the encounter has to come after this call.
void BeginEncounterTextPreparation() {
    uiCache().Reset();
    vave2::ResetPreparedDisplayText();
}

void PrewarmNumericUIText(std::span<const double> sizes) {
    double L = LayoutScale();
    for (double size : sizes) {
        double s = EffectiveTextSize(size);
        // Measuring needs the metrics at layout size, drawing the glyph set at the scaled size;
        // each is warmed from its own face.
        numericUIGlyphMetrics(uiFaceIndex(s));
        numericUIDrawGlyphs(getFontFace(s * L));
    }
}

void PrewarmUIText(std::string_view text, double size) {
    if (text.empty()) return;
    if (isCachedUIText(text)) {
        double one[] = {size};
        PrewarmNumericUIText(one);
        return;
    }
    double s = EffectiveTextSize(size);
    // Entries are found by text and face, so the text is prepared twice: once for measuring and
    // once for drawing.
    uiCache().Prepare(text, getFontFace(normalizeFontMetric(s)));
    uiCache().Prepare(text, getFontFace(s * LayoutScale()));
}

// ---- Buttons ----

std::pair<double, double> MeasureButtonSized(std::string_view text, double size, double margin) {
    auto [w, h] = MeasureText(text, size);
    return {w + 2 * margin, h + 2 * margin};
}

SurfaceRect drawTextButtonSurface(drovik::Image* dst, RGBA accent, RGBA face, double x, double y, double w,
                                  double h) {
    // Tests the resting box and not the shifted face, so the hover lift cannot move the button out
    // from under the cursor.
    bool hovered = IsHovered(x, y, w, h);
    bool pressed = hovered && leftMouseHeld();
    SurfaceStyle st;
    st.Accent = accent;
    st.Fill = face;
    st.Elevation = SurfaceRaised;
    st.AccentSide = AccentBottom;
    st.Depth = 3;
    st.State = pressed ? StatePressed : hovered ? StateHover : StateIdle;
    return DrawSurface(dst, x, y, w, h, st);
}

std::pair<double, double> DrawTextButtonSizedWithMinWidth(drovik::Image* dst, std::string_view label, RGBA accent,
                                                          double x, double y, double size, double margin,
                                                          RGBA labelColor, RGBA faceColor, double minWidth) {
    auto [tw, th] = MeasureText(label, size);
    double w = std::max(2 * margin + tw, minWidth), h = 2 * margin + th;
    SurfaceRect f = drawTextButtonSurface(dst, accent, faceColor, x, y, w, h);
    // Centred in the returned face, so the label moves with it on a press. Truncation keeps it on
    // whole units.
    drawUITextTwinned(dst, label, labelColor, std::trunc(f.X + (f.W - tw) / 2), std::trunc(f.Y + (f.H - th) / 2),
                      size);
    // Reports the resting size, without the shadow and walls that reach past it.
    return {w, h};
}

std::pair<double, double> DrawTextButtonSized(drovik::Image* dst, std::string_view label, RGBA accent, double x,
                                              double y, double size, double margin, RGBA labelColor,
                                              RGBA faceColor) {
    return DrawTextButtonSizedWithMinWidth(dst, label, accent, x, y, size, margin, labelColor, faceColor, 0);
}

}  // namespace hw::ui
