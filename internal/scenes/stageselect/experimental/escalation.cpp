/*
 * Turns the wheel, keys and taps into scrolling, selection or the launch of an escalation run, and
 * draws the stage cards beside a preview of the selected stage. The selection and the scroll
 * position live in the two services passed in; the page itself keeps only its formatted record
 * lines. Tap handling and drawing place the cards by the same formula and take the start button
 * from the same function, so a change to one side of the layout must reach the other. Keyboard,
 * pad and tap launches all go through one check that refuses a locked stage.
 */
#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/experimental/escalation_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA accentEscalation{255, 150, 50, 255};
// The preview takes both its loop and the space it reserves from the size of this array, so
// another rule pushes the map down and leaves it less height.
constexpr std::string_view escalationRules[] = {"Choose 1 of 3 modifiers each wave.", "Modifiers stack permanently.",
                                                "Every 5 waves: option to PURGE one.", "Survive 20 waves to complete."};

bool inside(const UIRect& r, double x, double y) { return x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H; }

}  // namespace

UIRect escalationPage::startButton(hubServices& hub) const {
    // The pane width must match the one in drawPreview, or the button would leave its pane. It
    // starts 66 above the pane's bottom and is 46 high, which leaves 20 below it.
    auto p = hub.previewPane(isTablet() ? 560 : 620);
    return {p.X + 20, p.Y + p.H - 66, p.W - 40, 46};
}

void escalationPage::start(stageServices& stages) {
    const auto& levels = stages.levels();
    const int sel = stages.selectedLevel();
    // The selection may name no row, for example when the list is empty, so the index is checked
    // before it is used.
    if (sel < 0 || sel >= int(levels.size())) return;
    const auto& l = levels[size_t(sel)];
    if (l.Unlocked) stages.startLevel(l.ID, ModeEscalation);
}

void escalationPage::update(hubServices& hub, stageServices& stages) {
    if (double dy = hub.wheelY(); dy != 0) {
        // A positive wheel step moves towards the top of the list. The subtraction alone can pass
        // either end, so the clamp has to follow it.
        hub.listScroll() -= dy * 40;
        stages.clampListScroll();
    }
    const auto& levels = stages.levels();
    const int n = int(levels.size());
    // Walks from the selection in one direction to the next unlocked stage, passing over locked
    // ones. It does not wrap: with none left that way, the selection stays.
    auto stepTo = [&](int dir) {
        for (int i = stages.selectedLevel() + dir; i >= 0 && i < n; i += dir) {
            if (levels[size_t(i)].Unlocked) {
                stages.selectLevel(i);
                return;
            }
        }
    };
    if (hub.keyJustPressed(keyArrowUp) || hub.justPressed(ActionNavUp)) stepTo(-1);
    if (hub.keyJustPressed(keyArrowDown) || hub.justPressed(ActionNavDown)) stepTo(1);
    // Confirm is read after the arrows, so a tick that brings both starts the stage just moved to.
    if (hub.justPressed(ActionConfirm)) start(stages);
    auto t = hub.pageTap();
    if (t.happened) click(hub, stages, t.x, t.y);
}

void escalationPage::click(hubServices& hub, stageServices& stages, int x, int y) {
    const auto& levels = stages.levels();
    const double T = hub.listTop(), L = stages.listHeight(), h = stages.cardHeight(), cx = stages.cardX();
    const double scroll = hub.listScroll();
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto& l = levels[i];
        // A tap on a locked card leaves the selection alone and goes on to the start button's test
        // below.
        if (!l.Unlocked) continue;
        double c = T + 4 + double(i) * (h + 4) - scroll;
        if (!(T + 4 < c + h && c < T + L)) continue;  // a card takes taps while it shows
        // The lower edge is excluded and the next card begins 4 further down, so a tap in the gap
        // selects nothing.
        if (y >= c && y < c + h && x >= cx && x <= cx + stages.cardWidth(l)) {
            stages.selectLevel(int(i));
            return;
        }
    }
    const int sel = stages.selectedLevel();
    if (sel >= 0 && sel < int(levels.size()) && levels[size_t(sel)].Unlocked && inside(startButton(hub), x, y))
        start(stages);
}

void escalationPage::draw(drovik::Image* dst, hubServices& hub, stageServices& stages) {
    const RGBA A = accentEscalation;
    const auto& levels = stages.levels();
    const double T = hub.listTop(), L = stages.listHeight(), h = stages.cardHeight(), scrollOffset = hub.listScroll();
    const double n = double(levels.size());
    // Each row takes h + 4 and the first begins 4 below the list's top. With 30 rows, h = 80 and L
    // = 800, the rows need 2520 against 796 visible, so the list can scroll by 1724.
    const double excess = n * (h + 4) - (L - 4);
    if (excess > 0) {
        double x = stages.cardX() + (levels.empty() ? 580 : stages.cardWidth(levels.front())) + 4;
        ui::DrawScrollbar(dst, x, T + 4, 6, L - 4, scrollOffset, excess, n * (h + 4), L - 4);
    }
    // A card scrolled partly out is cut at the list's edges, so that nothing
    // runs under the sub-tab bar or the footer; its texts show only whole, as
    // a line cut across its middle cannot be read.
    drovik::ImageView view;
    if (drovik::Image* list = clipPhoneContent(dst, {0, T, screenW(), L}, view)) {
        for (size_t i = 0; i < levels.size(); ++i) {
            double c = T + 4 + double(i) * (h + 4) - scrollOffset;
            if (T <= c + h && c <= T + L) drawCard(list, hub, stages, int(i), A, c, levels[i]);
        }
    }
    const int sel = stages.selectedLevel();
    if (sel >= 0 && sel < int(levels.size())) drawPreview(dst, hub, stages, A, size_t(sel));
}

void escalationPage::drawCard(drovik::Image* dst, hubServices& hub, stageServices& stages, int index, RGBA accent,
                              double c, const LevelInfo& l) {
    const double h = stages.cardHeight(), L = stages.listHeight(), listTop = hub.listTop(), time = hub.clock();
    if (c + h < listTop || c > listTop + L) return;
    const auto& p = stages.presentation(size_t(index));
    const double x = stages.cardX(), w = stages.cardWidth(l);
    RGBA col;
    int style;
    // Selection is tested before the lock, so a selected locked stage still gets the accent frame;
    // its shape stays grey, as that colour depends on the lock alone.
    if (index == stages.selectedLevel()) {
        col = accent, style = 2;
    } else if (l.Unlocked) {
        col = {60, 100, 140, 255}, style = ui::IsHovered(x, c, w, h) ? 1 : 0;
    } else {
        col = {60, 60, 70, 255}, style = 3;
    }
    ui::DrawCardAnimated(dst, x, c, w, h, col, style, time);
    RGBA core = l.Unlocked ? accent : RGBA{50, 50, 60, 255}, glow = l.Unlocked ? accent : RGBA{40, 40, 50, 255};
    shapes::DrawGlowShape(dst, shapes::ShapeType(l.ID % 6), core, false, x + 40, c + h / 2, 22, 0.3 * time, glow);
    // Each half of the card is tested on its own, with one pixel of tolerance. With the list's top
    // at 100, h = 80 and c = 70, the title's half (70 to 110) is cut and left out, while the wave
    // line's half (110 to 150) is drawn.
    const auto whole = [&](double top, double bottom) { return top >= listTop - 1 && bottom <= listTop + L + 1; };
    if (whole(c, c + h / 2)) ui::DrawUITextInBoxSized(dst, p.title, palette::text, x + 80, c, w - 100, h / 2, 18);
    // Leaving here drops the stars too, as they sit in the lower half.
    if (!whole(c + h / 2, c + h)) return;
    ui::DrawUITextInBoxSized(dst, p.waveLine, palette::text, x + 80, c + h / 2, w - 100, h / 2, 16);
    if (l.StarRating > 0) {
        // The UI font has no star glyph: the stars are drawn as shapes, 16 wide each.
        const int64_t n = std::min<int64_t>(l.StarRating, 5);
        // The row is aligned right: the last star's centre stays 23 from the card's right edge and
        // earlier ones step left by 16. Three stars lie 55, 39 and 23 from the edge.
        for (int64_t i = 0; i < n; ++i)
            shapes::DrawShape(dst, shapetype::Star, palette::gold, true, x + w - 15 - 8 - 16 * double(n - 1 - i),
                              c + h / 2 + 5 + 8, 6, 0, 1);
    }
}

void escalationPage::drawPreview(drovik::Image* dst, hubServices& hub, stageServices& stages, RGBA accent,
                                 size_t index) {
    auto pane = hub.previewPane(isTablet() ? 560 : 620);
    const double px = pane.X, py = pane.Y, pw = pane.W, ph = pane.H;
    const auto& l = stages.levels()[index];
    const auto& p = stages.presentation(index);
    SaveManager* saveManager = hub.save();
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = {10, 15, 25, 230}, st.Time = hub.clock();
    ui::DrawSurface(dst, px, py, pw, ph, st);
    // The title's box grows with its line at a larger UI scale; the rule and what follows move down by as much.
    const double tg = ui::TextGrowth(18);
    ui::DrawUITextInBox(dst, p.title, palette::text, px, py + 10, pw, 28 + tg);
    shapes::DrawLine(dst, rgb(accent, 80), px + 18, py + 42 + tg, px + pw - 18, py + 42 + tg, 1);

    double y = py + 56 + tg;
    // Without a save manager there is no record box and the rules move up into its place.
    if (saveManager != nullptr) {
        auto& r = texts;
        int64_t score = saveManager->GetEscalationHighScore(l.ID), wave = saveManager->GetEscalationHighWave(l.ID);
        // The records are queried on every draw but formatted only on a difference, so a new best
        // appears without anyone having to reset the cache.
        if (r.level != l.ID || r.score != score || r.wave != wave) {
            r.level = l.ID, r.score = score, r.wave = wave;
            r.scoreLine = fmt::format("BEST SCORE: {}", score);
            r.waveLine = fmt::format("BEST WAVE: {}", wave);
        }
        // A stage with neither record gets no box, and y stays put for the rules.
        if (score > 0 || wave > 0) {
            // Above 100 % the second line moves down by what the first grew,
            // and the box by what both grew, keeping the gaps of 100 %.
            const double g = ui::TextGrowth(12);
            ui::SurfaceStyle box;
            box.Accent = {255, 150, 50, 100}, box.Fill = {40, 30, 20, 150};
            ui::DrawSurface(dst, px + 20, y, pw - 40, 50 + 2 * g, box);
            ui::DrawUITextSized(dst, r.scoreLine, int(px + 32), int(y + 10), 12, palette::gold);
            ui::DrawUITextSized(dst, r.waveLine, int(px + 32), int(y + 28 + g), 12, palette::gold);
            y += 58 + 2 * g;
        }
    }
    // Above 100 % the rules grow from what they read at 100 %, their lines
    // parting by their height where it passes 16; the map gives way.
    const double rs = ui::ReadableBaseSize(10), rh = std::max(16.0, ui::TextHeight(rs));
    for (size_t i = 0; i < std::size(escalationRules); ++i)
        ui::DrawUITextSized(dst, escalationRules[i], int(px + 20), int(y + rh * double(i)), rs, palette::muted);
    y += rh * double(std::size(escalationRules));

    y += 8;
    // The 80 kept free ends the map 14 above the start button, whose top is 66 from the pane's
    // bottom.
    const double mh = ph - (y - py) - 80;
    // The map is dropped rather than squeezed. With no text growth, rule lines of 16 and a record
    // box, y is 186 below the pane's top, so the pane must be higher than 366 for the map to show.
    if (mh > 100) {  // every row has its level's definition
        shapes::DrawRect(dst, {10, 15, 25, 230}, px + 20, y, pw - 40, mh);
        shapes::DrawRectOutline(dst, {60, 100, 140, 150}, px + 20, y, pw - 40, mh, 1);
        stages.drawMiniMap(dst, p, {px + 30, y + 10, pw - 60, mh - 20});
    }
    auto b = startButton(hub);
    // The button is drawn disabled for a locked stage, in step with the refusal in start.
    ui::DrawAccentButton(dst, "START ESCALATION", accent, ui::IsHovered(b.X, b.Y, b.W, b.H) ? ui::StateHover : ui::StateIdle,
                         !l.Unlocked, b.X, b.Y, b.W, b.H);
}

}  // namespace hw::stageselect
