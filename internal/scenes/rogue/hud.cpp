// The run HUD: the stats panel with the act, heat, lives, credits, score and
// the act's modifiers, the tower panel and the seed chip. Drawn every frame,
// so its texts go through the frame text arena instead of the heap.

#include "internal/scenes/rogue/hud.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::roguescene {

namespace {

// Turns a run's state into text chips and panel rectangles, then paints them. buildHUDLayout does
// the geometry from a screen size, insets and a scale passed in, and currentHUDLayout feeds it the
// live metrics. The drawing and both stats panel queries rebuild the layout through that one path,
// so their positions agree. Texts must be set before layoutHUDChips runs, because it measures
// them, and they live in the frame arena, so a layout belongs to the frame that built it.
constexpr ui::RGBA cyan{0, 255, 255, 255}, magenta{255, 0, 255, 255}, green{0, 255, 100, 255},
    gold{255, 190, 60, 255}, white{255, 255, 255, 255}, purple{180, 100, 255, 255};

// A label and a number composed on the stack, then kept in the frame arena.
ui::FrameText labelled(std::string_view label, int64_t n, std::string_view tail = {}) {
    char buf[160];
    // The label is cut at 112 bytes. That leaves at least 24 for the number, and an int64_t needs
    // 20 at most, so to_chars cannot run out of room.
    size_t len = std::min(label.size(), sizeof buf - 48);
    std::copy_n(label.data(), len, buf);
    auto r = std::to_chars(buf + len, buf + sizeof buf - 24, n);
    len = size_t(r.ptr - buf);
    // At least 24 bytes remain for the tail; a longer one is cut.
    const size_t t = std::min(tail.size(), sizeof buf - len);
    std::copy_n(tail.data(), t, buf + len);
    return ui::FrameString(std::string_view(buf, len + t));
}

// "+15% DMG", "-10% RATE".
ui::FrameText percentChip(double mult, std::string_view what) {
    const int64_t p = roguescreens::modifierPercent(mult);
    // to_chars writes the minus itself, so only zero and above need a sign: 1.15 reads "+15%", 0.9
    // reads "-10%".
    return labelled(p >= 0 ? "+" : "", p, what);
}

}  // namespace

std::string_view actName(int64_t act) {
    switch (act) {
        case 0: return "INCURSION";
        case 1: return "ADAPTATION";
        case 2: return "COLLAPSE";
        case 3: return "RECKONING";
        default: return "EPILOGUE";
    }
}

void layoutHUDChips(hudLayout& l, double width, double (*measure)(std::string_view, double), double uiScale) {
    // Row heights are font size times scale times a line spacing of 1.2: 21.6 and 18 at 100 %.
    const double r1 = uiScale * 18 / 100 * 1.2, r2 = uiScale * 15 / 100 * 1.2;
    // The gaps between rows grow as their text does with the UI scale; the
    // chips' gaps and the padding stay those of 100 %, so the screens below
    // keep their places and the recovery note its room at the row's end.
    const double k = std::max(1.0, uiScale / 100);
    const double x0 = l.sx + 10, xr = l.sx + width - 10;
    double x = x0, y = l.sy + 9;
    for (size_t i = 0; i < l.mainCount; ++i) {
        hudChip& c = l.main[i];
        const double w = measure(c.text, 18);
        // The first chip of a row is never wrapped, or one wider than the panel would leave an
        // empty row above it. With 220 usable, a chip of 150 and then one of 100 need 266, so the
        // second drops to the next row.
        if (x > x0 && x + w > xr) x = x0, y += r1 + 4 * k;
        c.x = x, c.y = y;
        x += w + 16;
    }
    double b = y + r1;
    if (l.modCount > 0) {
        x = x0, y = b + 5 * k;
        for (size_t i = 0; i < l.modCount; ++i) {
            hudChip& c = l.mods[i];
            const double w = measure(c.text, 15);
            if (x > x0 && x + w > xr) x = x0, y += r2 + 3 * k;
            c.x = x, c.y = y;
            x += w + 14;
        }
        b = y + r2;
    }
    // b is the bottom of the last row, so the padding of 9 matches the top. At 100 % one row gives
    // 39.6, and a modifier row below it 62.6.
    l.sh = b - l.sy + 9;
}

hudLayout buildHUDLayout(const rogue::RunState& run, double W, double H, double left, double top, double right,
                         double bottom, double uiScale, double (*measure)(std::string_view, double)) {
    hudLayout l;
    const double usable = std::max(0.0, W - left - right);
    // The tower panel widens with the UI scale, as its names grow.
    const double k = std::max(1.0, uiScale / 100);
    // The tower panel is sized first and anchored right; the stats panel takes what is left. At
    // 1920 wide without insets, tw is 200, tx 1704 and sw 1680.
    l.tw = std::min(0.28 * usable, 200.0 * k);
    l.tx = W - right - l.tw - 16;
    l.sx = left + 12;
    l.sy = top + 8;
    l.sw = std::max(240.0, l.tx - l.sx - 12);
    const int64_t act = run.Act;
    char actBuf[64];
    // Number, dash and the longest name take at most 35 of the 64 bytes. std::copy checks no
    // bounds, so longer names must still fit. The act counts from zero, hence the + 1.
    auto r = std::to_chars(actBuf, actBuf + 20, act + 1);
    std::string_view name = actName(act);
    const std::string_view dash = " — ";
    char* p = std::copy(dash.begin(), dash.end(), r.ptr);
    p = std::copy(name.begin(), name.end(), p);
    l.main[0] = {ui::frameStringJoin("ACT ", std::string_view(actBuf, size_t(p - actBuf))), cyan};
    l.main[1] = {labelled("HEAT: ", run.Heat, "/30"), roguescreens::heatColor(run.Heat)};
    l.main[2] = {labelled("LIVES: ", run.Lives), green};
    l.main[3] = {labelled("CREDITS: ", run.Currency), gold};
    l.main[4] = {labelled("SCORE: ", run.Score), white};
    l.mainCount = 5;
    const rogue::EventMods& m = run.EventMods;
    // Three multipliers, the rerolls and the shields can fill all five slots of mods; a sixth kind
    // of chip needs a larger array.
    if (!m.IsNeutral()) {
        if (m.DamageMult != 1) l.mods[l.modCount++] = {percentChip(m.DamageMult, "% DMG"), gold};
        if (m.RangeMult != 1) l.mods[l.modCount++] = {percentChip(m.RangeMult, "% RNG"), gold};
        if (m.FireRateMult != 1) l.mods[l.modCount++] = {percentChip(m.FireRateMult, "% RATE"), gold};
    }
    if (run.EventRerollsLeft > 0) l.mods[l.modCount++] = {labelled("EVENT REROLL: ", run.EventRerollsLeft), purple};
    if (run.EmergencyShieldCharges > 0)
        l.mods[l.modCount++] = {labelled("ACT SHIELDS: ", run.EmergencyShieldCharges), cyan};
    layoutHUDChips(l, l.sw, measure, uiScale);

    int64_t known = 0;
    // Only names GetTower finds are counted, since drawRunHUD skips the others too; the panel
    // height relies on both agreeing.
    for (const std::string& t : run.Towers)
        if (data::GetTower(t) != nullptr) ++known;
    l.wideTowers = usable >= 900;
    // The rows grow with the UI scale, and part a little more than the text
    // does, so the names keep clear of the title and of each other.
    // Where the text has grown the first name stands 3 below the title's
    // line: grown by the scale alone its capitals met the feet of "TOWERS".
    const bool grown = k > 1 || ui::TextGrowth(18) > 0 || ui::TextGrowth(16) > 0;
    l.rowTop = grown ? std::max(27 * k + 6 * (k - 1), 9 + ui::TextHeight(18) + 3 * k) : 27;
    l.rowPitch = 20 * k + 4 * (k - 1);
    // At 100 % without text growth, one known tower gives 27 + 1 + 20 = 48; with none the floor of
    // 46 holds.
    l.th = l.wideTowers ? std::max(46 * k, l.rowTop + k + l.rowPitch * double(known)) : 46 * k;
    l.seed = labelled("SEED: ", run.Seed);
    l.cw = measure(l.seed, 15) + 20;
    l.ch = uiScale * 15 / 100 * 1.2 + 10;
    l.cx = W - right - l.cw - 12;
    l.cy = H - l.ch - bottom - 8;
    return l;
}

void Scene::drawHUD(drovik::Image* dst) {
    if (runState) drawRunHUD(dst, *runState, time);
}

namespace {

// The layout on the current screen.
hudLayout currentHUDLayout(const rogue::RunState& run) {
    const game::UILayoutMetrics m = game::CurrentLayoutMetrics();
    const double W = m.ScreenWidth > 0 ? m.ScreenWidth : 1920, H = m.ScreenHeight > 0 ? m.ScreenHeight : 1080;
    const double left = m.SafeX, top = m.SafeY;
    // The right inset is what remains beyond the safe area: 1920 - 100 - 1720 = 100. A safe width
    // of zero counts as no inset, not as a screen without room.
    const double right = m.SafeWidth > 0 ? std::max(0.0, W - m.SafeX - m.SafeWidth) : 0;
    const double bottom = m.SafeHeight > 0 ? std::max(0.0, H - m.SafeY - m.SafeHeight) : 0;
    // The lambda must stay without captures to convert to the plain function pointer
    // buildHUDLayout takes.
    auto measure = [](std::string_view t, double s) { return ui::MeasureText(t, s).first; };
    return buildHUDLayout(run, W, H, left, top, right, bottom, double(ui::UIScalePercent()), measure);
}

}  // namespace

std::optional<std::pair<double, double>> runHUDNoteOrigin(const rogue::RunState& run, double w, double h) {
    const hudLayout l = currentHUDLayout(run);
    double used = l.sx + 10;
    // Wrapped chips do not count. Comparing y exactly works because chips of one row are assigned
    // the same value.
    for (size_t i = 0; i < l.mainCount; ++i)
        if (l.main[i].y == l.main[0].y) used = std::max(used, l.main[i].x + ui::MeasureText(l.main[i].text, 18).first);
    // The note ends 12 inside the panel and needs 24 clear of the last chip. With sx 12 and sw
    // 1680, a note 200 wide starts at 1480, so the chips must end by 1456.
    const double x = l.sx + l.sw - 12 - w;
    if (x < used + 24) return std::nullopt;
    const double rowH = ui::TextHeight(18);
    return std::pair{x, l.main[0].y + (rowH - h) / 2};
}

double runHUDStatsBottom(const rogue::RunState& run) {
    const hudLayout l = currentHUDLayout(run);
    return l.sy + l.sh;
}

void drawRunHUD(drovik::Image* dst, const rogue::RunState& run, double time) {
    const hudLayout l = currentHUDLayout(run);

    // Each region reaches 5 past its panel at the left and top and 10 at the right and bottom.
    const std::array<ui::ReadableRect, 3> rects = {{{l.sx - 5, l.sy - 5, l.sw + 15, l.sh + 15},
                                                   {l.tx - 5, l.sy - 5, l.tw + 15, l.th + 15},
                                                   {l.cx - 5, l.cy - 5, l.cw + 15, l.ch + 15}}};
    ui::FlushReadableRegions(dst, rects);
    ui::SurfaceStyle panel{cyan, {4, 21, 30, 218}, 2, ui::StateIdle, ui::AccentBottom, 5, time, true};
    ui::DrawSurface(dst, l.sx, l.sy, l.sw, l.sh, panel);
    // Positions are cut to whole pixels only here; the layout keeps fractions, so rounding does
    // not add up over rows.
    for (size_t i = 0; i < l.mainCount; ++i)
        ui::drawUITextTwinned(dst, l.main[i].text, l.main[i].color, std::trunc(l.main[i].x), std::trunc(l.main[i].y),
                              18);
    for (size_t i = 0; i < l.modCount; ++i)
        ui::drawUITextTwinned(dst, l.mods[i].text, l.mods[i].color, std::trunc(l.mods[i].x), std::trunc(l.mods[i].y),
                              15);

    // The style is reused from the stats panel; only accent and fill change, so the two share
    // border, state and animation time.
    panel.Accent = magenta;
    panel.Fill = {15, 9, 29, 218};
    ui::DrawSurface(dst, l.tx, l.sy, l.tw, l.th, panel);
    ui::drawUITextTwinned(dst, "TOWERS", magenta, std::trunc(l.tx + 10), std::trunc(l.main[0].y), 18);
    if (!l.wideTowers) {
        // This counts every drafted entry, also names GetTower does not find.
        const ui::FrameText count = labelled("", int64_t(run.Towers.size()), " DRAFTED");
        ui::drawUITextTwinned(dst, count, white, std::trunc(l.tx + 10), std::trunc(l.sy + l.rowTop),
                              ui::FitUIFontSize(count, l.tw - 20, 16, 8));
    } else {
        int64_t k = 0;
        for (const std::string& t : run.Towers) {
            const data::TowerDef* d = data::GetTower(t);
            if (d == nullptr) continue;
            const ui::RGBA c{d->Color.R, d->Color.G, d->Color.B, d->Color.A};
            ui::drawUITextTwinned(dst, d->Name, c, std::trunc(l.tx + 10), std::trunc(l.sy + l.rowTop + l.rowPitch * double(k)),
                                  ui::FitUIFontSize(d->Name, l.tw - 20, 16, 8));
            // Advances only for drawn names, so a skipped one leaves no gap in the rows.
            ++k;
        }
    }
    ui::SurfaceStyle chip{{0, 255, 255, 150}, {5, 10, 20, 205}, 2, ui::StateIdle, ui::AccentTop, 4,
                          time, true};
    ui::DrawSurface(dst, l.cx, l.cy, l.cw, l.ch, chip);
    // The chip is 20 wider than its text and the box 16 narrower than the chip, which leaves the
    // text 4 to spare.
    ui::DrawUITextInBoxSized(dst, l.seed, {85, 85, 85, 255}, l.cx + 8, l.cy, l.cw - 16, l.ch, 15);
}

}  // namespace hw::roguescene
