/*
 * Counts the enemy kinds of the coming waves, then measures and draws the tooltip that lists them.
 * refreshNextWavePreview turns a wave's spawn groups into counts, orders the kinds and stores
 * finished entries, so later frames just read them. The caller passes those entries as spans in
 * wavePreviewLists to the width, bounds and draw functions. Bounds and drawing walk the same
 * sections in the same order with separately written offsets, so a change to a heading or row
 * height has to be made in both. Call prepare before the first refresh so that the lists have
 * their storage.
 */
#include "internal/scenes/gameplay/hud/wave_preview.hpp"

#include <algorithm>

#include "internal/data/enemies.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
constexpr RGBA halfCyan{0, 127, 127, 255}, tagBlue{100, 150, 255, 255};
constexpr double inset = 14, rowH = 34;

// Falls back to the ID for a kind without a lower-cased name, so every ID has a sort key. The
// result is a view into the table or the ID, not a copy.
std::string_view sortName(std::string_view id) {
    const auto& names = tables().lowerEnemyNames;
    auto it = names.find(id);
    return it == names.end() ? id : std::string_view(it->second);
}

// A linear search; a kind that was not counted gives 0.
int64_t countOf(const waveCountMap& counts, std::string_view id) {
    for (const auto& [k, v] : counts)
        if (k == id) return v;
    return 0;
}

ui::FrameText countText(frameTextBuilder& text, int64_t count) {
    auto& b = text.begin();
    appendInt(b, count);
    b.push_back('x');
    return text.finish();
}

ui::FrameText intelHeading(frameTextBuilder& text, int64_t wave) { return text.frameIntText("WAVE ", wave, ""); }

// Every entry of the tooltip, in list order.
template <class F>
void forEachEntry(const wavePreviewLists& l, F f) {
    for (const auto& e : l.current) f(e);
    for (const auto& e : l.next) f(e);
    for (const auto& w : l.intel)
        for (const auto& e : w.Entries) f(e);
}

// A section below the active waves: two rows give 34 * 2 + 42 = 110. Drawing uses 38 above the
// rows for the next wave and 36 for an intelligence wave, so 42 covers both and leaves a few
// pixels over.
double sectionHeight(size_t rows) { return rowH * double(rows) + 42; }

void separator(drovik::Image* dst, RGBA c, double x, double w, double y) {
    shapes::DrawRect(dst, c, x + inset, y, w - 2 * inset, 1);
}

// One tag right of the name, laid leftwards from limit; returns the new limit.
double drawTag(drovik::Image* dst, std::string_view label, double limit, double y) {
    const double t = ui::MeasureText(label, 11).first;
    // With a label 20 wide and limit 300, the text starts at 270, the plate spans 267 to 293, and
    // 266 goes back as the limit for the next tag.
    limit -= 10 + t;
    ui::SurfaceStyle st;
    st.Accent = tagBlue;
    st.Fill = {uint8_t(tagBlue.R / 4), uint8_t(tagBlue.G / 4), uint8_t(tagBlue.B / 4), 150};
    st.Elevation = ui::SurfaceRaised;
    st.AccentSide = ui::AccentLeft;
    st.Depth = 3;
    st.Fixed = true;
    ui::DrawSurface(dst, limit - 3, y + 7, t + 6, 20, st);
    ui::drawUITextTwinned(dst, label, tagBlue, whole(limit), whole(y + 11), 11);
    return limit - 4;
}

void drawWavePreviewRow(drovik::Image* dst, frameTextBuilder& text, double x, double y, double countColumnW,
                        double w, const wavePreviewEntry& e, double time) {
    shapes::DrawGlowShape(dst, shapetype::ShapeType(e.Shape), rgba(e.Color), true, x + 26, y + 17, 10, time * 0.5,
                          rgba(e.GlowColor));
    const double top = y + (rowH - lineHeight(15)) / 2;
    ui::drawUITextTwinned(dst, countText(text, e.Count), white, whole(x + 44), whole(top), 15);
    double limit = x + w - inset;
    // AIR is drawn first and so sits rightmost; SHIELD starts from the limit that AIR returned, or
    // from the row's inset when there is no AIR tag.
    if (e.IsFlying) limit = drawTag(dst, "AIR", limit, y);
    if (e.IsShielded) limit = drawTag(dst, "SHIELD", limit, y);
    // The name starts after the shared count column, not after this row's own count, so names line
    // up across all sections.
    const double nx = x + 44 + countColumnW + 12;
    // The name shrinks to fit between the count column and the tags. The width is floored at 24
    // because wide tags in a narrow panel could otherwise make it zero or negative.
    const double size = ui::FitUIFontSize(e.Name, std::max(24.0, limit - nx - 8), 15, 7);
    ui::drawUITextTwinned(dst, e.Name, rgba(e.Color), whole(nx), whole(top), size);
}

}  // namespace

// The ID comparison at the end makes the order total: two kinds with equal counts and equal names
// still have one fixed order.
void sortWavePreviewEnemyIDs(std::vector<std::string_view>& v, const waveCountMap& counts) {
    auto before = [&](std::string_view a, std::string_view b) {
        const int64_t ca = countOf(counts, a), cb = countOf(counts, b);
        if (ca != cb) return ca > cb;
        const std::string_view na = sortName(a), nb = sortName(b);
        if (na != nb) return na < nb;
        return a < b;
    };
    // An insertion sort in place, which needs no extra storage. Everything left of i is already
    // ordered; larger positions shift right until x fits. With counts 5, 8, 6 the list becomes 8,
    // 5, 6 and then 8, 6, 5.
    for (size_t i = 1; i < v.size(); ++i) {
        const std::string_view x = v[i];
        size_t j = i;
        while (j > 0 && before(x, v[j - 1])) v[j] = v[j - 1], --j;
        v[j] = x;
    }
}

// Clearing keeps the capacity, so a repeated call with the same table size does not allocate these
// lists again.
void wavePreviewCache::prepare(size_t enemyDefs) {
    const size_t n = enemyDefs;
    next.clear(), counts.clear(), ids.clear();
    next.reserve(n), counts.reserve(n), ids.reserve(n);
    // Grows to two slots but does not shrink, so slots added for a longer intelligence range keep
    // their storage.
    intel.resize(std::max<size_t>(intel.size(), 2));
    for (auto& w : intel) w.Entries.clear(), w.Entries.reserve(n);
    intelCount = 0;
    // Wave numbers count from 1, so a key of 0 matches no real wave and the next refresh builds.
    nextWaveNum = nextWaveTotal = 0;
    nextWaveMode = 0;
}

void wavePreviewCache::clearNext() {
    // The zero number alone breaks the key for any wave from 1 up; the stored total and mode can
    // stay.
    nextWaveNum = 0;
    next.clear();
    intelCount = 0;
}

// Appends to out without clearing it, so callers clear it first. counts and ids hold views of the
// group IDs, not copies, and are scratch space that the next build clears.
void wavePreviewCache::buildEntries(const data::WaveDef& wave, std::vector<wavePreviewEntry>& out) {
    counts.clear();
    for (const auto& g : wave.Spawns) {
        // Only known kinds are listed: the lists hold one entry per definition at most.
        if (data::GetEnemy(g.EnemyID) == nullptr) continue;
        // Groups of the same kind are merged: 5 and later 3 of one enemy become a single entry of
        // 8.
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == g.EnemyID; });
        if (it != counts.end()) {
            it->second += g.Count;
        } else {
            counts.emplace_back(g.EnemyID, g.Count);
        }
    }
    ids.clear();
    for (const auto& c : counts) ids.push_back(c.first);
    sortWavePreviewEnemyIDs(ids, counts);
    for (std::string_view id : ids) {
        const data::EnemyDef* d = data::GetEnemy(id);
        if (d == nullptr) continue;
        out.push_back({d->Name, countOf(counts, id), d->Shape, d->Color, d->GlowColor, d->IsFlying,
                       d->ShieldHealth > 0});
    }
}

void wavePreviewCache::refreshNextWavePreview(int64_t n, std::span<const data::WaveDef> waves, GameMode mode,
                                              const data::WaveDef* generated, int64_t intelRange) {
    const auto total = int64_t(waves.size());
    if (builtFor(n, total, mode)) return;
    // The key is stored before the early return below, so a wave without groups counts as built
    // and is not tried again on each call.
    nextWaveNum = n, nextWaveTotal = total, nextWaveMode = mode;
    next.clear();
    // n counts from 1: with ten authored waves, n = 10 reads waves[9] and n = 11 takes the
    // generated wave.
    const data::WaveDef* wave = n >= 1 && n <= total ? &waves[size_t(n - 1)] : generated;
    if (wave == nullptr || wave->Spawns.empty()) return;
    buildEntries(*wave, next);
    intelCount = 0;
    // Stops at the end of the authored list: with ten waves, n = 9 and a range of 3, only wave 10
    // is added.
    for (int64_t k = 1; k <= intelRange && n + k <= total; ++k) {
        // The vector has to grow before slot is taken, since growing may move the elements and
        // leave the reference dangling.
        if (intelCount == intel.size()) intel.emplace_back();  // beyond the two kept lists
        auto& slot = intel[intelCount];
        slot.WaveNum = n + k;
        slot.Entries.clear();
        buildEntries(waves[size_t(n + k - 1)], slot.Entries);
        // A wave with no known kinds does not advance the count, so the next wave reuses its slot
        // and no bare heading is shown.
        if (!slot.Entries.empty()) ++intelCount;
    }
}

// An entry without tags gives 0, which also tells the tooltip width to leave out the gap before
// the tags.
double wavePreviewTagWidth(const wavePreviewEntry& e) {
    const double air = e.IsFlying ? ui::MeasureText("AIR", 11).first : 0;
    if (e.IsShielded) return 10 + ui::MeasureText("SHIELD", 11).first + (e.IsFlying ? air + 4 : 0);
    return e.IsFlying ? 10 + air : 0;
}

double wavePreviewCountColumnW(const wavePreviewLists& l, frameTextBuilder& text) {
    // One column width serves all rows: at least 54, wider when a large count needs it, with 4 px
    // to spare.
    double w = 54;
    forEachEntry(l, [&](const wavePreviewEntry& e) {
        w = std::max(w, ui::MeasureText(countText(text, e.Count), 15).first + 4);
    });
    return w;
}

double wavePreviewTooltipWidth(const wavePreviewLists& l, frameTextBuilder& text, double screenW, double room) {
    const double col = wavePreviewCountColumnW(l, text);
    double w = 340;
    forEachEntry(l, [&](const wavePreviewEntry& e) {
        const double tag = wavePreviewTagWidth(e);
        // The 70 is the name's offset without the count column, 44 + 12, plus the right inset of
        // 14.
        w = std::max(w, ui::MeasureText(e.Name, 15).first + tag + 70 + col + (tag > 0 ? 12 : 0));
    });
    for (const auto& wave : l.intel)
        w = std::max(w, 28 + ui::MeasureText(intelHeading(text, wave.WaveNum), 13).first);
    // The cap beats the 340 minimum: a room of 300 gives 300, and a room of 100 is raised to 160.
    // A negative room on a 1280 px screen gives 1260, held to 460.
    return std::min(w, std::clamp(room < 0 ? screenW - 20 : room, 160.0, 460.0));
}

wavePreviewBounds wavePreviewTooltipBounds(const wavePreviewLists& l, frameTextBuilder& text, double screenW,
                                           double x, double y, double room) {
    // Intelligence waves alone do not open the tooltip; ok stays false and drawing stops there.
    if (l.empty()) return {};
    wavePreviewBounds b{.ok = true, .x = x, .y = y, .w = wavePreviewTooltipWidth(l, text, screenW, room)};
    // Both cases include 12 px of bottom padding; the other 42 are the active section's 36 above
    // its rows and 6 below.
    b.h = l.current.empty() ? 12 : rowH * double(l.current.size()) + 54;
    if (!l.next.empty()) b.h += sectionHeight(l.next.size());
    for (const auto& wave : l.intel) b.h += sectionHeight(wave.Entries.size());
    // Slides left rather than shrinking: on an 800 px screen, x = 600 with width 340 becomes 450.
    // The left margin is applied last and wins when both cannot hold.
    if (b.x + b.w > screenW - 10) b.x = screenW - 10 - b.w;
    b.x = std::max(b.x, 10.0);
    return b;
}

void drawWavePreviewTooltip(drovik::Image* dst, const wavePreviewLists& l, frameTextBuilder& text, double screenW,
                            double x0, double y0, double time, double room) {
    const auto b = wavePreviewTooltipBounds(l, text, screenW, x0, y0, room);
    if (!b.ok) return;
    const double x = b.x, w = b.w;
    drawHUDPanel(dst, {0, 255, 255, 190}, 230, x, b.y, w, b.h, time, true);
    const double col = wavePreviewCountColumnW(l, text);
    // Draws the rows from top down and returns the y just below the last one, from which the next
    // section continues.
    auto rows = [&](std::span<const wavePreviewEntry> entries, double top) {
        for (size_t i = 0; i < entries.size(); ++i)
            drawWavePreviewRow(dst, text, x, top + rowH * double(i), col, w, entries[i], time);
        return top + rowH * double(entries.size());
    };
    // Each section: heading, a faint line in its colour, then its rows.
    double y = b.y;
    if (!l.current.empty()) {
        ui::drawUITextTwinned(dst, "ACTIVE WAVES", orange, whole(x + inset), whole(y + 8), 14);
        separator(dst, {orange.R, orange.G, orange.B, 60}, x, w, y + 30);
        y = rows(l.current, y + 36) + 6;
    }
    if (!l.next.empty()) {
        y += 2;
        ui::drawUITextTwinned(dst, "NEXT WAVE", cyan, whole(x + inset), whole(y + 8), 14);
        separator(dst, {cyan.R, cyan.G, cyan.B, 60}, x, w, y + 30);
        y = rows(l.next, y + 36);
    }
    for (const auto& wave : l.intel) {
        y += 6;
        separator(dst, {cyan.R, cyan.G, cyan.B, 40}, x, w, y);
        ui::drawUITextTwinned(dst, intelHeading(text, wave.WaveNum), halfCyan, whole(x + inset), whole(y + 4), 13);
        y = rows(wave.Entries, y + 30);
    }
}

double phoneWavePreviewRoom(const hudMetrics& m) {
    return m.panelX + m.panelW - currentPhoneTowerRailLayout(m).rail.Right() - 20;
}

std::pair<double, double> phoneWavePreviewTooltipAnchor(const hudMetrics& m, bool bossActive, double width) {
    const double y = m.insetTop + m.topBarHeight + 2 + (bossActive ? 64 : 0);
    const phoneControlRect zone = phoneHUDWaveZoneBounds(m);
    // Centred on the wave zone: X = 400, W = 200 and a width of 340 give x = 330. A zone without
    // width falls back to just right of the rail.
    double x = zone.W > 0 ? zone.X + zone.W / 2 - width / 2 : currentPhoneTowerRailLayout(m).rail.Right() + 10;
    // Inside the panel; the right bound wins when the two cross.
    x = std::min(std::max(x, m.panelX + 8), m.panelX + m.panelW - width - 8);
    return {x, y};
}

}  // namespace hw::gameplay::hud
