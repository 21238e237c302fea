// The seed memory: the profile's best seeds, relaunched with their archetype
// and ascension. While a run is active it asks first, since the roguelike
// scene would otherwise resume that run and leave the staged seed for a
// later, unrelated one.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {
using namespace palette;
using namespace roguedraw;

// Formats what a row shows once, so drawing only places ready strings. The saved seed itself
// travels along in p.seed, and updateRogueSeedReplay hands that, not the texts, to the launch.
rogueSeedReplayPresentation rogueSeedReplayRow(const rogueProfileStore::savedSeed& s) {
    rogueSeedReplayPresentation p;
    p.seed = s;
    p.accent = archetypeColor(s.Archetype);
    p.archetype = std::string(archetypeName(s.Archetype));
    p.bestScore = "Best: " + std::to_string(s.BestScore);
    p.ascension = "Ascension " + std::to_string(s.Ascension);
    p.seedLabel = "SEED " + std::to_string(s.Seed);
    p.clearCount = "Clears: " + std::to_string(s.ClearCount);
    char mult[48];
    // Each earlier clear adds a quarter to the factor: no clears give 1.00, three clears give 1 +
    // 0.75 = 1.75.
    std::snprintf(mult, sizeof mult, "%.2f", 1 + 0.25 * double(s.ClearCount));
    p.nextMultiplier = "Next score multiplier: " + std::string(mult) + "×";
    return p;
}

const std::string_view rogueSeedReplaySubtitle =
    "Replay a memorable run. Each repeat clear earns +25% score; the multiplier stacks per re-victory.";

// Input and drawing both take their rectangles from here, given the same screen size, so the row
// that answers a tap is the one on screen. A number changed here moves both together.
rogueSeedReplayGeometry rogueSeedReplayLayout(double sw, double sh) {
    rogueSeedReplayGeometry g;
    // The list starts under the wrapped subtitle and its rows grow with the
    // UI scale; the panel grows to hold all five while the screen has room.
    const double w = std::min(sw - 60, 720.0), k = rogueUIGrowth();
    // The header is laid out in a panel at the origin, which makes its bottom an offset from the
    // panel's top; the real top is not known until h is.
    const double top = std::max(80.0, rogueModalHeaderLayout({0, 0, w, 0}, rogueSeedReplaySubtitle).bottom + 14);
    const double rowH = 60 * k, pitch = rowH + 8;
    // The last row ends at top + 5 * pitch - 8 and listBottom lies 40 above the panel's end, so
    // the 32 lets five rows fit exactly. With top 80 and k 1 the pitch is 68, the sum is 452 and
    // the minimum of 460 applies, unless sh - 80 is smaller.
    const double h = std::min(sh - 80, std::max(460.0, top + 5 * pitch + 32));
    g.panel = {(sw - w) / 2, (sh - h) / 2, w, h};
    for (size_t i = 0; i < 5; ++i) g.rows[i] = {g.panel.x + 24, g.panel.y + top + pitch * double(i), w - 48, rowH};
    g.listTop = g.panel.y + top, g.listBottom = g.panel.y + h - 40;
    return g;
}

// Centres the question in the list's panel and splits its width into two equal buttons with 20 at
// each side and between them. At w 520 a button is 230 wide: cancel spans 20 to 250, replay 270 to
// 500.
rogueSeedConfirmGeometry rogueSeedConfirmLayout(const rogueRect& p) {
    rogueSeedConfirmGeometry g;
    const double w = std::min(p.w - 80, 520.0), h = 170;
    g.box = {p.x + (p.w - w) / 2, p.y + (p.h - h) / 2, w, h};
    const double bw = (w - 60) / 2, by = g.box.y + h - 56;
    g.cancel = {g.box.x + 20, by, bw, 40};
    g.replay = {g.box.x + 40 + bw, by, bw, 40};
    return g;
}

void roguePage::refreshRogueSeedReplayCache(hubServices& hub) {
    ++rebuilds;
    auto& t = st;
    // Set before the store is looked up, so a missing store leaves an empty list that counts as
    // ready instead of being looked up again on every update and draw. The rows stay a snapshot
    // until this flag is false again.
    t.seedReplayReady = true;
    t.seedReplayCount = 0;
    t.seedReplayRows = {};
    auto* store = rogueStore(hub);
    if (store == nullptr) return;
    // The profile keeps them best first; only five are shown.
    for (const auto& s : store->GetRogueSavedSeeds()) {
        // The layout has five row rectangles, and both the tap loop and the drawing index them by
        // seedReplayCount, so the count must not pass five.
        if (t.seedReplayCount == 5) break;
        t.seedReplayRows[size_t(t.seedReplayCount++)] = rogueSeedReplayRow(s);
    }
}

void roguePage::launchRogueWithSavedSeed(hubServices& hub, const rogueProfileStore::savedSeed& s) {
    auto* store = rogueStore(hub);
    if (store == nullptr) return;
    // The ascension and the replay are both handed to the store before the scene changes, so that
    // they are in place when the run is entered.
    store->SetRogueSelectedAscension(s.Ascension);
    store->StageRogueReplay(s.Seed, s.Archetype, s.ClearCount);
    hub.enterRogueRun();
}

// Handles one frame of input, with the question taking precedence over the list. It does not test
// seedReplayOpen itself, unlike the drawing, so the caller must run it only while the panel is
// open.
void roguePage::updateRogueSeedReplay(hubServices& hub) {
    auto& t = st;
    if (!t.seedReplayReady) refreshRogueSeedReplayCache(hub);
    const auto g = rogueSeedReplayLayout(screenW(), screenH());
    // seedReplayConfirm holds the index of the row being asked about, and a negative value means
    // that no question is up.
    if (t.seedReplayConfirm >= 0) {
        // The question takes the input until it is answered.
        if (rogueCancelPressed(hub)) {
            // Only the question goes away. The return below keeps the same press from reaching the
            // later check that closes the whole panel.
            t.seedReplayConfirm = -1;
            hub.claimCancel();
            return;
        }
        const auto tp = hub.overlayTap(nullptr);
        if (!tp.happened) return;
        const auto c = rogueSeedConfirmLayout(g.panel);
        const int row = t.seedReplayConfirm;
        if (c.replay.contains(tp.x, tp.y)) {
            t.seedReplayConfirm = -1;
            // The index was stored in an earlier update, so it is checked against the present
            // count before it is used.
            if (row >= t.seedReplayCount) return;
            // This is a copy, so the launch does not lean on the cached row once the panel is
            // closed.
            const auto seed = t.seedReplayRows[size_t(row)].seed;
            // Whether a run is active is asked again at the moment of the answer, and the run is
            // given up before the new seed is staged.
            if (rogueRunActive(hub)) hub.rogueRun()->AbandonRun();
            t.seedReplayOpen = false;
            launchRogueWithSavedSeed(hub, seed);
        } else if (c.cancel.contains(tp.x, tp.y) || !c.box.contains(tp.x, tp.y)) {
            // CANCEL and a tap outside the box both withdraw the question. A tap on the box beside
            // the buttons does neither and leaves it standing.
            t.seedReplayConfirm = -1;
        }
        return;
    }
    if (rogueCancelPressed(hub)) {
        t.seedReplayOpen = false;
        hub.claimCancel();
        return;
    }
    const auto tp = hub.overlayTap(nullptr);
    if (!tp.happened) return;
    // Tested before the list's limits, because the header lies above listTop and the next check
    // would discard a tap on it.
    if (!g.panel.contains(tp.x, tp.y) || rogueHeaderControlsFor(false, g.panel).close().contains(tp.x, tp.y)) {
        t.seedReplayOpen = false;
        hub.claimCancel();
        return;
    }
    // On a short screen rows can reach past listBottom, where the drawing clips them, so a tap
    // there must not pick one.
    if (tp.y < g.listTop || tp.y > g.listBottom) return;
    for (int i = 0; i < t.seedReplayCount; ++i) {
        if (!g.rows[size_t(i)].contains(tp.x, tp.y)) continue;
        if (rogueRunActive(hub)) {
            // With a run active the tap only remembers the row; the launch waits for a later
            // update in which REPLAY SEED is tapped.
            t.seedReplayConfirm = i;
            return;
        }
        t.seedReplayOpen = false;
        launchRogueWithSavedSeed(hub, t.seedReplayRows[size_t(i)].seed);
        return;
    }
}

void roguePage::drawRogueSeedReplay(drovik::Image* dst, hubServices& hub) {
    auto& t = st;
    if (!t.seedReplayOpen) return;
    // Fills the cache here too, so a draw that comes before the first update still has its rows.
    if (!t.seedReplayReady) refreshRogueSeedReplayCache(hub);
    const auto g = rogueSeedReplayLayout(screenW(), screenH());
    const rogueRect& p = g.panel;
    drawModalPlane(dst, gold, p, hub.clock());
    ui::DrawVaveText(dst, "SEED MEMORY", gold, std::trunc(p.x + 20), std::trunc(p.y + 14), 22, 2);
    ui::DrawUITextWrapped(dst, rogueSeedReplaySubtitle, dim(text), std::trunc(p.x + 20),
                          std::trunc(rogueModalHeaderLayout(p, rogueSeedReplaySubtitle).subtitleTop), p.w - 40, 16);
    drawRoguePickerControl(dst, hub, "X", cyan, rogueHeaderControlsFor(false, p).close(), 17);
    const double listH = g.listBottom - g.listTop;
    drawModalViewport(dst, gold, {p.x + 12, g.listTop - 3, p.w - 24, listH + 6});
    const rogueRect clip{p.x + 14, g.listTop, p.w - 28, listH};
    drovik::ImageView view;
    drovik::Image* list = clipImage(dst, clip, view);
    const bool asking = t.seedReplayConfirm >= 0;
    const auto [cx, cy] = hub.cursor();
    if (t.seedReplayCount == 0)
        drawModalNote(dst, "No seeds saved yet. Clear a run while Seed Memory is active to add it here.", dim(text), p);
    for (int i = 0; i < t.seedReplayCount; ++i) {
        const auto& row = t.seedReplayRows[size_t(i)];
        const rogueRect& r = g.rows[size_t(i)];
        // The cursor must be inside the clip as well as the row, and no row lights up while the
        // question is open.
        const bool over = !asking && hovered(clip, cx, cy) && hovered(r, cx, cy);
        const uint8_t state = pressed(hub, over) ? ui::StatePressed : over ? ui::StateHover : ui::StateIdle;
        const auto f = surface(list, r, ui::SurfaceRaised, ui::AccentBottom, 4, row.accent, divided(row.accent, 8, 170),
                               state, hub.clock());
        const double fx = std::trunc(f.X), fy = std::trunc(f.Y);
        // Each column starts past the one before it, and the last of a line
        // shrinks to end before PLAY: a larger UI scale keeps them apart.
        const double k = rogueUIGrowth();
        // A line may end at right when it passes clear of PLAY, or at beside when it shares its
        // height with it.
        const double playW = ui::MeasureText("PLAY", 18).first, right = f.X + f.W - 14, beside = right - playW - 12;
        // Where the last cell of a line starts, and the size it is drawn at to end by `end`.
        auto columns = [&](std::array<std::pair<std::string_view, RGBA>, 3> cells, std::array<double, 3> at,
                           std::array<double, 3> sizes, double y, double end, bool draw) {
            double x = fx + at[0];
            for (size_t c = 0; c < 3; ++c) {
                // A column keeps its fixed start unless the text before it comes too close. If
                // that text ends at fx + 200, the column meant for fx + 180 starts at fx + 216.
                if (c > 0) x = std::max(fx + at[c], x + 16);
                double s = sizes[c];
                // Only the third cell shrinks, down to size 8, and it is fitted to at least 20
                // even when nothing is left before the limit.
                if (c == 2) s = ui::FitUIFontSize(cells[c].first, std::max(20.0, end - x), s, 8);
                if (draw) textAt(list, cells[c].first, cells[c].second, x, y, s);
                x += ui::MeasureText(cells[c].first, s).first;
            }
            // By now x has also passed the third cell, so the result is where the line's text
            // ends, measured at the fitted size.
            return x;
        };
        const std::array<std::pair<std::string_view, RGBA>, 3> top{
            {{row.archetype, row.accent}, {row.bestScore, green}, {row.ascension, gold}}},
            bottom{{{row.seedLabel, dim(text)}, {row.clearCount, text}, {row.nextMultiplier, cyan}}};
        const double y1 = fy + 8, y2 = fy + 8 + 22 * k;
        // PLAY sits between the lines; when the second line needs its room, beside the first.
        const bool high = columns(bottom, {14, 280, 410}, {16, 16, 16}, y2, 1e9, false) > beside;
        // The measuring call above passes 1e9 as the limit, so the last cell keeps its full size,
        // and draws nothing. If right is fx + 658 and PLAY is 40 wide, beside is fx + 606; a
        // second line ending at fx + 630 moves PLAY up, and the first line then has to stop at
        // beside.
        columns(top, {14, 180, 360}, {18, 17, 17}, y1, high ? beside : right, true);
        columns(bottom, {14, 280, 410}, {16, 16, 16}, y2, high ? right : beside, true);
        textRight(list, "PLAY", raised(row.accent, 40), right, high ? y1 : f.Y + f.H / 2 - 4 * k, 18);
    }
    drawModalFooter(dst, "Click a row to relaunch that run • ESC to close", dim(text), p);
    if (!asking) return;
    const auto c = rogueSeedConfirmLayout(p);
    ui::FlushReadableLayer(dst);  // the rows' text stays under the question
    // Darkens the whole panel, so the question stands out from the rows, which no longer react.
    shapes::DrawRect(dst, {1, 3, 8, 200}, p.x, p.y, p.w, p.h);
    surface(dst, c.box, ui::SurfaceFloating, ui::AccentTop, 5, orange, {10, 15, 25, 250}, ui::StateIdle, hub.clock());
    ui::DrawVaveText(dst, "REPLAY THIS SEED?", orange, std::trunc(c.box.x + 20), std::trunc(c.box.y + 14), 20, 2);
    ui::DrawUITextWrapped(dst,
                          "Your active run will be abandoned before starting this saved seed. Permanent upgrades "
                          "and completed run records are retained.",
                          text, std::trunc(c.box.x + 20), std::trunc(c.box.y + 46), c.box.w - 40, 16);
    drawRoguePickerControl(dst, hub, "CANCEL", cyan, c.cancel, 17);
    drawRoguePickerControl(dst, hub, "REPLAY SEED", orange, c.replay, 17);
}

}  // namespace hw::stageselect
