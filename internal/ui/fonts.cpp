/*
 * Keeps the process-wide text settings in atomics and derives sizes, heights, colours and font
 * faces from them. Sizes go through EffectiveTextSize, which applies the scale and then the
 * readable floor; the height and growth functions build on it. Faces come from a table filled on
 * first use.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "internal/core/assets.hpp"
#include "internal/core/numconv.hpp"
#include "internal/core/panic.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave2/vave2.hpp"

namespace hw::ui {

namespace {

// One face per half unit: index 2048 is size 1024.
constexpr int uiFaceCount = 2049;
constexpr int scaleTable[] = {100, 125, 150};

std::atomic<int> uiScalePercent{0};
std::atomic<bool> highContrast{false};
std::atomic<bool> reducedMotion{false};

struct uiFont {
    std::shared_ptr<drovik::text::FlowTextFaceSource> source;
    std::array<drovik::text::FlowTextFace, uiFaceCount> faces;
};

// Built on the first call and never freed, so face pointers handed out stay valid until the
// process ends.
uiFont& font() {
    static uiFont* f = [] {
        auto* u = new uiFont;
        auto bytes = hw::assets::Get("fonts/Go-Mono.ttf");
        auto src = drovik::text::NewFlowTextFaceSource({bytes.data(), bytes.size()});
        if (!src) hw::Panic(src.error().Message());
        u->source = *src;
        for (int i = 0; i < uiFaceCount; i++) {
            u->faces[i].Source = u->source;
            u->faces[i].Size = i * 0.5;
        }
        return u;
    }();
    return *f;
}

}  // namespace

double LayoutScale() { return vave2::LayoutScale(); }

double EffectiveTextSize(double size) {
    // Written negated so that NaN, like zero and negatives, comes back unchanged.
    if (!(size > 0)) return size;
    return std::max(UIScalePercent() * size / 100, ReadableTextSize());
}

// Undoes the scale ahead of EffectiveTextSize: at 125, 20 becomes 16, which is drawn at 20 again
// unless the readable floor is higher.
double FixedDisplayTextSize(double size) {
    if (!(size > 0)) return size;
    return size * 100 / UIScalePercent();
}

double TextHeight(double size) { return 1.2 * EffectiveTextSize(size); }

double TextGrowth(double size) { return size > 0 ? std::max(0.0, TextHeight(size) - 1.2 * size) : 0; }

double ReadableBaseSize(double size) { return size > 0 ? std::max(size, ReadableTextSize()) : size; }

// Growth counts from the size asked, so the lift to the readable floor is part of it.
double ReadableBaseGrowth(double size) {
    return size > 0 ? std::max(0.0, TextHeight(ReadableBaseSize(size)) - 1.2 * size) : 0;
}

// Rounds to the nearest half: 13.3 gives 27.1, cut to 27, so 13.5.
double normalizeFontMetric(double v) { return std::trunc(v * 2 + 0.5) / 2; }

int metricCacheKey(double v) { return hw::ClampToInt<int>(v * 2 + 0.5); }

int uiFaceIndex(double size) { return hw::ClampToInt<int>(size * 2 + 0.5, 0, uiFaceCount - 1); }

drovik::text::FlowTextFace* getFontFace(double size) { return &font().faces[uiFaceIndex(size)]; }

// Picks the nearest step: 112 gives 100, 113 gives 125.
int normalizeUIScalePercent(int p) {
    int best = scaleTable[0];
    long bestDiff = std::labs(long(p) - best);
    for (int v : scaleTable) {
        long d = std::labs(long(p) - v);
        if (d < bestDiff) best = v, bestDiff = d;
    }
    return best;
}

void SetUIScalePercent(int p) { uiScalePercent.exchange(p < 1 ? 100 : normalizeUIScalePercent(p)); }

int UIScalePercent() {
    int v = uiScalePercent.load();
    return v <= 0 ? 100 : normalizeUIScalePercent(v);
}

void SetHighContrastText(bool on) { highContrast.store(on); }
bool HighContrastText() { return highContrast.load(); }
void SetReducedMotion(bool on) { reducedMotion.store(on); }
bool ReducedMotion() { return reducedMotion.load(); }
bool TextGlowEnabled() { return !HighContrastText(); }

RGBA AccessibleTextColor(RGBA c) {
    if (!HighContrastText()) return c;
    // Moves each channel 22 % of the way to 255: 0 rises to about 56, 255 stays.
    auto lift = [](uint8_t v) { return hw::ClampByte(v * 0.78 + 56.1 + 0.5); };
    return RGBA{lift(c.R), lift(c.G), lift(c.B), c.A};
}

RGBA BrightenColor(RGBA c, uint8_t amount) {
    // Summed as int, so 200 + 100 stops at 255 instead of wrapping to 44.
    auto up = [&](uint8_t v) { return uint8_t(std::min(255, int(v) + int(amount))); };
    return RGBA{up(c.R), up(c.G), up(c.B), c.A};
}

}  // namespace hw::ui
