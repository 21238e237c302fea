#include <algorithm>
#include <cstdio>
#include <cstring>

#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"

// The developer's timing overlay: the last update's and draw's phases, their
// totals and the live counts, one reused line buffer for every line.

namespace hw::gameplay::render {

namespace {

constexpr RGBA cyan{0, 255, 255, 255}, white{255, 255, 255, 255};

struct lineBuf {
    std::span<char> buf;
    size_t n = 0;
    void put(std::string_view s) {
        const size_t k = std::min(s.size(), buf.size() - n);
        std::memcpy(buf.data() + n, s.data(), k);
        n += k;
    }
    std::string_view view() const { return {buf.data(), n}; }
};

}  // namespace

std::string_view appendDuration(std::span<char> buf, size_t used, std::chrono::nanoseconds d) {
    const int64_t ns = d.count(), ms = ns / 1000000, h = (ns / 1000 - ms * 1000) / 10;
    if (used < buf.size()) {
        const int w = std::snprintf(buf.data() + used, buf.size() - used, "%lld.%02lldms", (long long)ms, (long long)h);
        if (w > 0) used += std::min(size_t(w), buf.size() - used - 1);
    }
    return {buf.data(), std::min(used, buf.size())};
}

RGBA profilingDurationColor(std::chrono::nanoseconds d) {
    if (d.count() > 4000000) return rgba(255, 80, 80, 255);
    if (d.count() > 2000000) return rgba(255, 200, 50, 255);
    return white;
}

void battlefieldRenderer::drawProfilingOverlay(drovik::Image* dst, const World& w) {
    if (dst == nullptr) return;
    // 220 from the right edge, or further in where the counts' line (the
    // widest) would run past it at the text's grown size.
    const int counts = std::snprintf(profBuf.data(), profBuf.size(), "Enemies: %zu  Proj: %zu  Towers: %zu",
                                     w.enemies.size(), w.projectiles.size(), w.towers.size());
    const std::string_view countLine{profBuf.data(), size_t(std::clamp(counts, 0, int(profBuf.size()) - 1))};
    const double screenW = game::Layout().ScreenWidth;
    const int x = int(std::min(screenW - 220, screenW - 8 - ui::MeasureText(countLine, 18).first));
    // The rows 16 apart spread to the measured line where it is taller (the
    // face's own line, the readable floor, a larger UI scale), so no line
    // runs into the next.
    const double spread = std::max(1.0, ui::TextHeight(18) / 16);
    auto row = [&](int y) { return int(65 + (y - 65) * spread); };
    // The counts last in the column, drawn while their text is in the buffer.
    ui::DrawUITextSized(dst, ui::FrameString(countLine), x, row(341), 18, white);
    auto line = [&](int y, RGBA c, std::string_view label, const std::chrono::nanoseconds* d) {
        lineBuf b{profBuf};
        b.put(label);
        std::string_view text = b.view();
        if (d != nullptr) text = appendDuration(profBuf, b.n, *d);
        ui::DrawUITextSized(dst, ui::FrameString(text), x, row(y), 18, c);
    };
    const auto& p = w.perf;
    const std::chrono::nanoseconds update[] = {p.timeInput, p.timeWaves, p.timeEnemies,
                                               p.timeTowers, p.timeProjectiles, p.timeParticles};
    static constexpr std::string_view updateLabels[] = {"Input: ", "Waves: ", "Enemies: ",
                                                        "Towers: ", "Projectiles: ", "Particles: "};
    line(65, cyan, "--- UPDATE ---", nullptr);
    std::chrono::nanoseconds sum{0};
    for (int i = 0; i < 6; ++i) {
        line(83 + 16 * i, profilingDurationColor(update[i]), updateLabels[i], &update[i]);
        sum += update[i];
    }
    line(179, cyan, "Total: ", &sum);
    const auto& t = stats.timings;
    const std::chrono::nanoseconds draw[] = {t.terrain, t.towers, t.proj, t.enemies, t.effects, t.ui};
    static constexpr std::string_view drawLabels[] = {"Terrain: ", "Towers: ", "Projectiles: ",
                                                      "Enemies: ", "Effects+HP: ", "UI: "};
    line(203, cyan, "--- DRAW ---", nullptr);
    for (int i = 0; i < 6; ++i) line(221 + 16 * i, profilingDurationColor(draw[i]), drawLabels[i], &draw[i]);
    line(317, cyan, "Draw Total: ", &t.total);
}

}  // namespace hw::gameplay::render
