#pragma once

// The wave preview: which enemy types the waves in play and the next wave
// bring, how many of each, with their icons and AIR and SHIELD tags; in
// roguelike runs with wave intelligence also the waves after the next. The
// waves in play are listed by the wave side; the next wave's list is this
// cache, rebuilt only when its wave number, the wave list or the mode change.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/data/waves.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::gameplay::hud {

struct waveIntelEntry {
    int64_t WaveNum = 0;
    std::vector<wavePreviewEntry> Entries;
};

using waveCountMap = std::vector<std::pair<std::string_view, int64_t>>;

// Higher count first, then the lower-cased display name, then the ID: the
// same order on every run whatever order the counts were gathered in.
void sortWavePreviewEnemyIDs(std::vector<std::string_view>& ids, const waveCountMap& counts);

class wavePreviewCache {
public:
    // Sizes every list for the enemy table, once per encounter entry.
    void prepare(size_t enemyDefs);
    // Whether the next-wave list was built for this key.
    bool builtFor(int64_t waveNumber, int64_t waveTotal, GameMode mode) const {
        return waveNumber == nextWaveNum && waveTotal == nextWaveTotal && mode == nextWaveMode;
    }
    // Builds the list of wave n from the authored list, or past its end from
    // the generated wave (null: nothing generated, the list stays empty);
    // intelligence waves follow, never generated.
    void refreshNextWavePreview(int64_t n, std::span<const data::WaveDef> waves, GameMode mode,
                                const data::WaveDef* generated, int64_t intelRange);
    // No next wave: empties the lists and forces a rebuild next time.
    void clearNext();

    std::span<const wavePreviewEntry> nextWaveComp() const { return next; }
    std::span<const waveIntelEntry> intelWaves() const { return {intel.data(), intelCount}; }

    // The prepared storage, for the capacity gauges.
    struct storageFigures {
        size_t next = 0, ids = 0, counts = 0, intel = 0, intelEntries = 0;
    };
    storageFigures storage() const {
        storageFigures f{next.capacity(), ids.capacity(), counts.size(), intel.capacity(), 0};
        for (const auto& w : intel) f.intelEntries += w.Entries.capacity();
        return f;
    }

private:
    // Counts a wave's groups into the cleared count map, then appends its
    // entries, ordered, to out.
    void buildEntries(const data::WaveDef& wave, std::vector<wavePreviewEntry>& out);

    int64_t nextWaveNum = 0, nextWaveTotal = 0;
    GameMode nextWaveMode = 0;
    std::vector<wavePreviewEntry> next;
    waveCountMap counts;
    std::vector<std::string_view> ids;
    std::vector<waveIntelEntry> intel;  // storage kept; the first intelCount are shown
    size_t intelCount = 0;
};

// The lists a tooltip shows and its geometry.
struct wavePreviewLists {
    std::span<const wavePreviewEntry> current, next;
    std::span<const waveIntelEntry> intel;
    bool empty() const { return current.empty() && next.empty(); }
};
double wavePreviewTagWidth(const wavePreviewEntry& e);
double wavePreviewCountColumnW(const wavePreviewLists& l, frameTextBuilder& text);
// The width is capped by room (clamped into 160..460); a negative room stands
// for the desktop's, the screen width less 20.
double wavePreviewTooltipWidth(const wavePreviewLists& l, frameTextBuilder& text, double screenW, double room = -1);
struct wavePreviewBounds {
    bool ok = false;
    double x = 0, y = 0, w = 0, h = 0;
};
wavePreviewBounds wavePreviewTooltipBounds(const wavePreviewLists& l, frameTextBuilder& text, double screenW,
                                           double x, double y, double room = -1);
// Under the telemetry material, 4 px below it.
inline std::pair<double, double> wavePreviewTooltipAnchor(const hudMetrics& m) {
    const UIRect t = desktopWaveTelemetryBounds(m);
    return {t.X, t.Y + t.H + 4};
}
void drawWavePreviewTooltip(drovik::Image* dst, const wavePreviewLists& l, frameTextBuilder& text, double screenW,
                            double x, double y, double time, double room = -1);
// The phone's: under the band (and the boss bar), centred on the wave zone
// and kept inside the panel; its width is capped by the room right of the rail.
double phoneWavePreviewRoom(const hudMetrics& m);
std::pair<double, double> phoneWavePreviewTooltipAnchor(const hudMetrics& m, bool bossActive, double width);

}  // namespace hw::gameplay::hud
