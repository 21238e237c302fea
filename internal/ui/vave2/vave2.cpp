/*
 * Draws and measures display text by two routes, chosen by isNumericDisplay. Numbers are laid out
 * glyph by glyph from pooled sets with whole 1/64 px advances; other text goes through
 * displayCache, or textcache::Draw when no entry is found. Public sizes are multiplied by the
 * layout scale, and getFace maps the result to a fixed half-pixel face. The advance table has a
 * lock, but the glyph pool and the shared options have none, so draws must not overlap.
 */
#include "internal/ui/vave2/vave2.hpp"

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include "internal/core/assets.hpp"
#include "internal/core/log.hpp"
#include "internal/core/numconv.hpp"
#include "internal/core/panic.hpp"
#include "internal/ui/textcache/glyph_pool.hpp"

namespace hw::vave2 {

namespace {

// Index i stands for i / 2 px, so 1 to 2048 cover 0.5 to 1024 px; entry 0 gets no source and
// faceIndex does not return it.
constexpr int faceCount = 2049;

struct fontState {
    std::shared_ptr<drovik::text::FlowTextFaceSource> source;
    std::array<drovik::text::FlowTextFace, faceCount> faces;
};

fontState& font() {
    static fontState* s = [] {
        auto* st = new fontState;
        auto bytes = hw::assets::Get("fonts/Orbitron-Regular.ttf");
        auto src = drovik::text::NewFlowTextFaceSource({bytes.data(), bytes.size()});
        if (!src) hw::panicf("vave2: failed to load Orbitron: %v", src.error().Message());
        st->source = *src;
        for (int i = 1; i < faceCount; i++) {
            st->faces[i].Source = st->source;
            st->faces[i].Size = i * 0.5;
        }
        return st;
    }();
    return *s;
}

// The shared display draw options; game loop only.
textcache::DrawOptions& sharedOptions() {
    static textcache::DrawOptions o;
    return o;
}

void setOptions(double x, double y, RGBA c) { placeTextOptions(sharedOptions(), x, y, c); }

int numericIndex(char ch) {
    auto p = numericSet.find(ch);
    return p == std::string_view::npos ? -1 : int(p);
}

struct advanceRow {
    bool computed = false;
    std::array<int32_t, 17> adv{};
};
// Guards the filling of a row. A computed row is not written again, so the span handed out can be
// read after the lock is released.
std::mutex advanceMu;
std::array<advanceRow, faceCount>& advanceTable() {
    static auto* t = new std::array<advanceRow, faceCount>();
    return *t;
}

// Holds 32 sets and reuses their slots for other sizes, so a set's pointer must not be kept across
// later calls to numericDisplayRaster.
struct rasterPool : textcache::GlyphSetPool<numericDisplayFace, 32, faceCount> {
    std::vector<drovik::text::Glyph> scratch;
};
rasterPool& pool() {
    static rasterPool* p = [] {
        auto* r = new rasterPool;
        r->scratch.reserve(128);
        return r;
    }();
    return *p;
}

int bucketOf(const drovik::text::FlowTextFace* face) { return hw::ClampToInt<int>(face->Size * 2, 0, faceCount - 1); }

}  // namespace

// Rounds to the nearest half pixel: 17.3 gives 35.1, cut to 35, the 17.5 px face.
int faceIndex(double v) { return hw::ClampToInt<int>(v * 2 + 0.5, 1, faceCount - 1); }

drovik::text::FlowTextFace* getFace(double v) { return &font().faces[faceIndex(v)]; }

void placeTextOptions(textcache::DrawOptions& o, double x, double y, RGBA c) {
    double L = LayoutScale();
    o.Image.GeoM.Reset();
    o.Image.GeoM.Translate(x * L, y * L);
    setTextColorScale(o.Image.ColorScale, c);
}

textcache::Cache& displayCache() {
    static auto* c = new textcache::Cache;
    return *c;
}

bool isNumericDisplay(std::string_view text) {
    bool digit = false;
    for (char ch : text) {
        if (numericIndex(ch) < 0) return false;
        if (ch >= '0' && ch <= '9') digit = true;
    }
    return digit;
}

std::span<const int32_t, 17> numericDisplayAdvances(drovik::text::FlowTextFace* face) {
    std::lock_guard lock(advanceMu);
    auto& row = advanceTable()[bucketOf(face)];
    if (!row.computed) {
        for (int k = 0; k < 17; k++) {
            row.adv[k] = hw::ClampToInt<int32_t>(face->advance(numericSet.substr(k, 1)) * 64);
        }
        row.computed = true;
    }
    return std::span<const int32_t, 17>(row.adv);
}

double measureNumericDisplay(std::string_view text, drovik::text::FlowTextFace* face) {
    auto adv = numericDisplayAdvances(face);
    int64_t sum = 0;
    for (char ch : text) {
        int k = numericIndex(ch);
        if (k >= 0) sum += adv[k];
    }
    return double(sum) / 64;
}

numericDisplayFace* numericDisplayRaster(drovik::text::FlowTextFace* face) {
    auto& p = pool();
    bool fresh = false;
    numericDisplayFace& f = *p.acquire(bucketOf(face), fresh);
    if (!fresh) return &f;
    auto adv = numericDisplayAdvances(face);
    // A recycled slot may still hold another size's glyphs, so every phase is cleared before
    // filling.
    for (int k = 0; k < 17; k++) {
        f.advance[k] = adv[k];
        for (auto& g : f.glyphs[k]) g = numericDisplayGlyph{};
    }
    // Every pen position is a multiple of the coarsest power-of-two step
    // shared by all advances; those are the phases to rasterise.
    auto granularity = [](int32_t a) {
        int g = 64;
        while (g > 1 && a % g != 0) g /= 2;
        return g;
    };
    // d becomes the finest step found and e a character that has it. With d = 16 there are 4
    // phases: 0, 16, 32 and 48.
    int d = 64, e = 0;
    for (int k = 0; k < 17; k++) {
        int fk = granularity(f.advance[k]);
        if (fk < d) d = fk, e = k;
    }
    int reps = 64 / d;
    char buf[128];
    for (int k = 0; k < 17; k++) {
        // An advance that is an odd multiple of d reaches all phases by repeating itself: 48 steps
        // through 0, 48, 32, 16. Otherwise e goes between the copies to make the sum odd: 64 + 48
        // = 112 visits the same four. At d = 1 this can write 64 pairs, exactly the 128 bytes of
        // buf.
        bool alone = f.advance[k] % (2 * d) != 0;
        int n = 0;
        for (int r = 0; r < reps; r++) {
            buf[n++] = numericSet[k];
            if (!alone) buf[n++] = numericSet[e];
        }
        p.scratch.clear();
        drovik::text::AppendGlyphs(p.scratch, std::string_view(buf, n), *face, nullptr);
        for (size_t j = 0; j < p.scratch.size(); j += alone ? 1 : 2) {
            const auto& g = p.scratch[j];
            // An origin of 13.75 gives 880, phase 48. Taking off the whole 13 leaves an offset the
            // draw can add to any whole-pixel pen: a pen of 304 uses phase 48 at pixel 4.
            int phase = hw::ClampToInt<int>(64 * g.OriginX) % 64;
            if (phase < 0) phase += 64;
            f.glyphs[k][phase] = numericDisplayGlyph{g.Image, g.X - std::floor(g.OriginX), g.Y};
        }
    }
    p.scratch.clear();
    return &f;
}

void drawDisplayText(drovik::Image* dst, std::string_view text, drovik::text::FlowTextFace* face,
                     const textcache::DrawOptions& opts) {
    if (!dst || text.empty()) return;
    if (!isNumericDisplay(text)) {
        if (auto e = displayCache().Lookup(text, face)) {
            e->Draw(dst, opts);
        } else {
            textcache::Draw(dst, text, face, &opts);
        }
        return;
    }
    numericDisplayFace* set = numericDisplayRaster(face);
    // A copy, because the loop rewrites GeoM for each glyph while opts may be the shared options.
    drovik::DrawImageOptions o = opts.Image;
    int64_t pen = 0;
    for (char ch : text) {
        int k = numericIndex(ch);
        const numericDisplayGlyph& g = set->glyphs[k][pen % 64];
        if (g.image) {
            // The glyph's offset comes first and the caller's transform second, so a scaled draw
            // scales the spacing too.
            o.GeoM.Reset();
            o.GeoM.Translate(g.x + double(pen / 64), g.y);
            o.GeoM.Concat(opts.Image.GeoM);
            dst->DrawImage(g.image.get(), &o);
        }
        pen += set->advance[k];
    }
}

void DrawDisplay(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size) {
    if (!dst || text.empty()) return;
    setOptions(x, y, c);
    drawDisplayText(dst, text, getFace(size * LayoutScale()), sharedOptions());
}

void DrawDisplayScaled(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double size,
                       double v) {
    // The form !(v > 0) turns away NaN along with zero and negative scales.
    if (!dst || text.empty() || !(v > 0)) return;
    // Letters are rasterised at 1.6 times and scaled, so a popping number
    // stays sharp up to 1.6 times its size.
    auto& o = sharedOptions();
    double L = LayoutScale();
    o.Image.GeoM.Reset();
    // Scaling comes before the translation so that it leaves the position alone. With a layout
    // scale of 1 and v = 1, size 20 uses the 32 px face shrunk by 0.625.
    o.Image.GeoM.Scale(v / 1.6, v / 1.6);
    o.Image.GeoM.Translate(x * L, y * L);
    setTextColorScale(o.Image.ColorScale, c);
    drawDisplayText(dst, text, getFace(size * 1.6 * L), o);
}

// Takes the same branches as drawDisplayText, then divides by the layout scale to return reference
// pixels.
double MeasureDisplay(std::string_view text, double size) {
    double L = LayoutScale();
    if (!(L > 0)) L = 1;
    auto* face = getFace(size * L);
    if (text.empty()) return 0;
    if (isNumericDisplay(text)) return measureNumericDisplay(text, face) / L;
    if (auto e = displayCache().Lookup(text, face)) return e->Width / L;
    return drovik::text::Measure(text, *face, 0).first / L;
}

// Each size warms two faces, for plain and for scaled draws. Beyond 16 sizes with distinct faces,
// the pool starts to recycle sets warmed earlier in the call.
void PrewarmNumericDisplay(std::span<const double> sizes) {
    double L = LayoutScale();
    for (double s : sizes) {
        numericDisplayRaster(getFace(s * L));
        numericDisplayRaster(getFace(s * 1.6 * L));
    }
}

// Serves non-numeric text, since drawDisplayText does not look numbers up in this cache. The faces
// depend on the layout scale at the time of the call.
void PrewarmDisplayText(std::string_view text, double size) {
    double L = LayoutScale();
    displayCache().Prepare(text, getFace(size * L));
    displayCache().Prepare(text, getFace(size * 1.6 * L));
}

void ResetPreparedDisplayText() { displayCache().Reset(); }

}  // namespace hw::vave2
