/*
 * Turns a fight's configuration into plain readouts and badge values, and draws those badges in
 * colours picked by level. The readouts clamp the heat level because it indexes a prebuilt table
 * of texts, while the badges keep the configured number as it is. Drawing works only from the
 * badge values and never looks at the configuration.
 */
#include "internal/scenes/gameplay/hud/rogue_badges.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "internal/game/layout.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

namespace {

// The surface returns its inner rectangle, and the text is boxed into that rather than into the
// full 120 by 24.
void badge(drovik::Image* dst, std::string_view text, ui::RGBA band, double x, double y) {
    ui::SurfaceStyle st;
    st.Accent = band;
    st.Fill = {10, 15, 25, 220};
    st.Elevation = ui::SurfaceRaised;
    const ui::SurfaceRect in = ui::DrawSurface(dst, x, y, 120, 24, st);
    ui::DrawUITextInBoxSized(dst, text, band, in.X, in.Y, in.W, in.H, 15);
}

// The impact text of every heat level, built once: a frame only looks one up.
const std::array<std::string, 31>& heatImpactTexts() {
    static const std::array<std::string, 31> texts = [] {
        std::array<std::string, 31> t;
        for (int64_t l = 0; l <= 30; ++l) t[size_t(l)] = rogue::HeatImpactSummary(l);
        return t;
    }();
    return texts;
}

}  // namespace

std::optional<rogueHUDReadouts> rogueHUDReadoutsOf(GameMode mode, const rogue::RogueEncounterConfig* cfg,
                                                   int64_t waveShieldsLeft, int64_t waveIntelRange) {
    if (mode != ModeRoguelike || cfg == nullptr) return std::nullopt;
    rogueHUDReadouts r;
    r.heatMods = true;
    // The clamp keeps the lookup below inside the table's 31 entries: level 35 reads entry 30,
    // level -2 reads entry 0.
    r.heatLevel = std::clamp<int64_t>(cfg->HeatMods.Level, 0, 30);
    r.heatImpact = heatImpactTexts()[size_t(r.heatLevel)];
    r.waveShieldsLeft = waveShieldsLeft;
    r.waveIntelRange = waveIntelRange;
    return r;
}

rogueBadges rogueBadgesOf(const rogue::RogueEncounterConfig* cfg) {
    rogueBadges b;
    if (cfg == nullptr) return b;
    // The tier name is held as a view, so the text behind it must outlive the badges.
    if (cfg->AscensionMods) b.ascension = cfg->AscensionMods->Level, b.tierName = cfg->AscensionMods->TierName;
    b.heat = cfg->HeatMods.Level;
    return b;
}

ui::RGBA rogueAscensionBandColor(int64_t level) {
    // The highest limit is tested first, so the first match wins: 12 fails 20 and 15 and stops at
    // 10.
    if (level >= 20) return magenta;
    if (level >= 15) return {255, 60, 60, 255};
    if (level >= 10) return {255, 120, 40, 255};
    if (level >= 5) return amber;
    return green;
}

ui::RGBA rogueHeatBandColor(int64_t level) {
    // Unlike the ascension bands, a limit belongs to the band below it: 20 is still red, 21 is
    // magenta.
    if (level > 20) return magenta;
    if (level > 15) return {255, 50, 50, 255};
    if (level > 10) return amber;
    if (level > 5) return green;
    return {0, 255, 255, 255};
}

void drawRogueAscensionBadge(drovik::Image* dst, const rogueBadges& b) {
    if (dst == nullptr) return;
    const auto& l = game::Layout();
    // 130 is the badge's width of 120 plus a margin of 10 to the game area's right edge.
    const double x = double(l.GameAreaX + l.GameAreaW) - 130;
    double y = double(l.GameAreaY) + 10;
    // Composed on the stack: a frame's badges allocate nothing.
    char buf[96];
    // The number must end within the first 32 bytes, which the short heads used here leave room
    // for; only the tail is cut to the space left. "A", 7 and " " take 3 bytes, so up to 93 bytes
    // of tier name fit. The result points into buf and the next call overwrites it, so each text
    // is drawn before another is composed.
    auto compose = [&](std::string_view head, int64_t n, std::string_view sep, std::string_view tail) {
        char* p = std::copy(head.begin(), head.end(), buf);
        p = std::to_chars(p, buf + 32, n).ptr;
        p = std::copy(sep.begin(), sep.end(), p);
        p = std::copy_n(tail.begin(), std::min(size_t(buf + sizeof buf - p), tail.size()), p);
        return std::string_view(buf, size_t(p - buf));
    };
    if (b.ascension >= 1) {
        badge(dst, compose("A", b.ascension, " ", b.tierName), rogueAscensionBandColor(b.ascension), x, y);
        y += 30;
    }
    if (b.heat >= 1) badge(dst, compose("HEAT ", b.heat, "", ""), rogueHeatBandColor(b.heat), x, y);
}

}  // namespace hw::gameplay::hud
