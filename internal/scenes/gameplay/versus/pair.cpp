/*
 * Stateless decisions and arithmetic for a live pair: whether the local arena shows alone, who has
 * won, and how screen points map onto a scaled arena. newVersusProductionBlit places a surface in
 * a viewport and mapReferencePoint inverts that blit. mapVersusSurfacePoint chains the two,
 * turning a refused blit into a point that is not ok.
 */
#include "internal/scenes/gameplay/versus/pair.hpp"

#include <algorithm>
#include <cmath>

#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::gameplay {

bool versusDirectLocalPresentation(const versusPresentationInputs& in) {
    // The two in-play states; paused, briefings and end screens show the local arena alone.
    const bool inPlay = in.state == 0 || in.state == 1;
    return !inPlay || in.modalFocus || in.fullSyncPending || in.reconnecting || in.result != 0;
}

uint8_t versusProductionResultFor(int64_t localLives, int64_t opponentLives, uint64_t matchTicks, uint64_t capTicks,
                                  uint8_t localArena, uint8_t opponentArena) {
    const bool localStands = localLives > 0, opponentStands = opponentLives > 0;
    // The cap is read only while both cores stand, so a fall still names a winner after it. With a
    // cap of 90000, tick 89999 gives 0 and tick 90000 gives 3.
    if (localStands && opponentStands) return matchTicks < capTicks ? 0 : 3;
    if (!localStands && !opponentStands) return 3;
    return uint8_t((localStands ? localArena : opponentArena) + 1);
}

std::optional<versusProductionBlit> newVersusProductionBlit(int64_t srcW, int64_t srcH, double x, double y, double w,
                                                            double h, double renderScale) {
    const bool viewport = std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
    if (srcW <= 0 || srcH <= 0 || !viewport || !std::isfinite(renderScale) || renderScale <= 0) return std::nullopt;
    const double W = w * renderScale, H = h * renderScale;
    const double sw = double(srcW), sh = double(srcH);
    // The smaller ratio fits both axes. 1920x1080 into 800x800 pixels gives k = 0.4167, drawn 800
    // by 450, with 175 pixels spare above and below.
    const double k = std::min(W / sw, H / sh);
    // Finite inputs can still multiply to infinity or underflow to zero.
    if (!std::isfinite(k) || k <= 0) return std::nullopt;
    return versusProductionBlit{k, x * renderScale + (W - sw * k) / 2, y * renderScale + (H - sh * k) / 2, sw, sh};
}

versusLocalPoint mapReferencePoint(const versusProductionBlit& b, double x, double y, double s) {
    // The negated comparisons also reject NaN, which fails every ordered comparison.
    if (!std::isfinite(s) || s <= 0 || !(b.scale > 0) || !(b.srcW > 0) || !(b.srcH > 0)) return {};
    const double px = x * s, py = y * s;
    if (!(px >= b.dx && px <= b.dx + b.srcW * b.scale && py >= b.dy && py <= b.dy + b.srcH * b.scale)) return {};
    // Dividing by the blit scale gives surface pixels, then by s reference pixels: x 150, s 2, dx
    // 200, scale 0.5 gives 100.
    return {true, (px - b.dx) / b.scale / s, (py - b.dy) / b.scale / s};
}

versusLocalPoint mapVersusSurfacePoint(double x, double y, double vx, double vy, double vw, double vh, int64_t renderW,
                                       int64_t renderH, double renderScale) {
    const auto b = newVersusProductionBlit(renderW, renderH, vx, vy, vw, vh, renderScale);
    if (!b) return {};
    return mapReferencePoint(*b, x, y, renderScale);
}

uint8_t versusWaveformPalette(uint8_t arena, uint8_t careerPalette) {
    if (careerPalette != 0) return careerPalette;
    return arena == 1 ? 2 : 1;
}

std::vector<data::WaveDef> versusArenaWaves() {
    const auto rules = versus::DefaultProductionVersusRules();
    constexpr uint64_t minWaveGapTicks = 8 * 60;
    // The extra one is the wave at tick 0: 90000 / 480 is 187 whole gaps, so 188 waves.
    const int64_t count = int64_t(rules.MatchCapTicks / minWaveGapTicks) + 1;
    std::vector<data::WaveDef> out;
    out.reserve(size_t(count));
    for (int64_t n = 1; n <= count; ++n) {
        data::WaveDef w;
        if (!versus::GetProductionVersusWave(n, rules, w)) break;
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace hw::gameplay
