// The phone stage detail page: a page over the content panel with the
// stage's briefing, mastery and enemies, its map and numbers, the difficulty
// chooser and the footer that starts the stage.

#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/data/difficulty.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/waves.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/play/level_rows.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_chrome.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"
#include "internal/scenes/stageselect/phone/phone_stages.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr RGBA pageFill{10, 15, 25, 255}, neon{0, 255, 255, 255}, backAccent{150, 150, 150, 255}, textColor{255, 255, 255, 255}, phoneStageDetailSecondary{255, 255, 255, 255}, completedStatus{255, 255, 0, 255}, unlockedStatus{0, 255, 100, 255}, briefFace{30, 25, 20, 150}, briefAccent{255, 150, 50, 100}, masteryDone{255, 190, 60, 255}, masteryOpen{255, 90, 0, 255}, enemyFace{15, 25, 40, 220}, enemyAccent{60, 100, 140, 255}, mapFace{10, 15, 25, 230}, mapAccent{60, 100, 140, 255}, statsFace{30, 40, 50, 180}, statsAccent{100, 200, 255, 150}, rule{100, 150, 200, 120}, spawnDot{255, 100, 100, 200}, chooserDim{0, 0, 0, 200};


// Height of one line of text at size s, taken as 1.2 times the scaled size. The layout uses it for
// text that stays on one line, and WH() for text that may wrap.
double TH(double s) { return 1.2 * phonePageScaled(s); }
double TW(std::string_view t, double s) { return ui::MeasureText(t, s).first; }
double WH(std::string_view t, double w, double s) { return phonePageWrapHeight(t, w, s); }

// Tier 1 and any value outside 0 to 3 read as NORMAL. detailTierColor() falls back the same way,
// so name and colour agree.
std::string_view detailTierName(int64_t t) {
    switch (t) {
    case 0: return "EASY";
    case 2: return "HARD";
    case 3: return "EXTREME";
    default: return "NORMAL";
    }
}

RGBA detailTierColor(int64_t t) {
    switch (t) {
    case 0: return {0, 255, 100, 255};
    case 2: return {255, 150, 0, 255};
    case 3: return {255, 50, 50, 255};
    default: return {0, 255, 255, 255};
    }
}

// Darkens by whole-number division and replaces the alpha. {255, 150, 0} with n = 8 becomes {31,
// 18, 0}. n must not be zero.
RGBA phoneStageDetailDim(RGBA c, int n, uint8_t a) { return {uint8_t(c.R / n), uint8_t(c.G / n), uint8_t(c.B / n), a}; }

void up(UIRect& r, double dy) { r.Y -= dy; }

}  // namespace

// Moves the scrolling parts up by dy. layout() returns unscrolled positions, so apply this once to
// a fresh layout; a second call would shift it again.
void phoneStageDetailLayout::scrollBody(double dy) {
    for (auto& s : sections) up(s.rect, dy), up(s.title, dy), up(s.body, dy);
    for (auto& e : enemies) up(e.rect, dy), up(e.icon, dy), up(e.name, dy);
    // Side by side, the map and the numbers stand in their own column and stay put. Only when
    // stacked are they part of the scrolled body.
    if (!stacked) return;
    for (UIRect* r : {&mapPanel, &mapTitle, &mapArea, &legend, &statsPanel}) up(*r, dy);
    for (auto& s : stats) up(s.rect, dy), up(s.label, dy), up(s.value, dy);
}

// Computes every rectangle and text from scratch, without the scroll offset. input() and draw()
// both call it, so what is tapped is where it was drawn. The order matters: header and footer
// first, because the body gets what is left between them, then the column choice, the sections,
// the map, the numbers and last the chooser, which stands on the footer.
phoneStageDetailLayout phoneStageDetail::layout(hubServices& hub, const LevelInfo& l) const {
    phoneStageDetailLayout o;
    const double u = phoneStageDetailUnit(), P = ui::UIScalePercent();
    o.fonts = {20 * u, 15 * u, 12 * u, 16 * u, 15 * u};
    const auto& F = o.fonts;
    o.panel = game::PanelRect();
    o.unit = u, o.gap = 8 * u;
    o.hasEndless = l.Unlocked && l.EndlessOpen;
    const auto& pn = o.panel;
    const double contentX = pn.X + 12 * u, contentW = std::max(0.0, pn.W - 24 * u), right = pn.X + pn.W - 12 * u;
    // Height shared by the back button and the footer controls: never under the touch minimum or
    // 44 units, and taller when the button text needs it.
    const double c = std::max(minTouch(), std::max(44 * u, TH(F.button) + 14 * u));
    o.back = {contentX, pn.Y + 6 * u, std::max(64 * u, TW("BACK", F.button) + 20 * u), c};

    o.titleText = fmt::format("STAGE {}: {}", l.ID, l.Name);
    if (!l.Unlocked) {
        o.statusText = "Complete the previous stage to unlock";
    } else if (!l.Completed) {
        o.statusText = "Ready to deploy";
    } else {
        o.statusText = fmt::format("{}/3 stars  |  Best {}", l.StarRating, l.BestScore);
        // Without a save the highest difficulty is left out and the rest of the line still shows.
        if (SaveManager* save = hub.save())
            o.statusText += fmt::format("  |  Highest {}", detailTierName(save->GetHighestCompletedDifficulty(l.ID)));
        if (l.EndlessHighWave > 0) o.statusText += fmt::format("  |  Endless wave {}", l.EndlessHighWave);
    }
    const double titleX = o.back.Right() + 12 * u, titleW = std::max(0.0, right - titleX);
    // The title may wrap, so the status line hangs from its bottom edge, and the header ends at
    // the lower of the status and the back button.
    o.title = {titleX, o.back.Y, titleW, WH(o.titleText, titleW, F.title)};
    o.status = {titleX, o.title.Bottom() + 2 * u, titleW, WH(o.statusText, titleW, F.meta)};
    const double headerBottom = std::max(o.back.Bottom(), o.status.Bottom());

    o.footer = {contentX, pn.Y + pn.H - c - 8 * u, contentW, c};
    // Sized for the longest tier name, so the button does not change width when another difficulty
    // is chosen.
    o.difficulty = {contentX, o.footer.Y, 30 * u + TW("DIFFICULTY: EXTREME", F.button), c};
    const double startW = std::max(128 * u, TW("START", F.button) + 24 * u);
    const double endlessW = o.hasEndless ? std::max(108 * u, TW("ENDLESS", F.button) + 24 * u) : 0;
    double need = o.difficulty.W + 8 * u + startW + (o.hasEndless ? 8 * u + endlessW : 0);
    double sw = startW, ew = endlessW;
    // Too narrow for one row: the footer grows upwards by one row, the difficulty takes the upper
    // one and the start buttons fill the lower. For example, with u = 1 and widths 200, 128 and
    // 108, need is 452; in 400 units of content START and ENDLESS become 196 each.
    if (need > contentW) {
        o.footer.Y -= c + 8 * u, o.footer.H += c + 8 * u;
        o.difficulty = {contentX, o.footer.Y, contentW, c};
        if (o.hasEndless) {
            sw = ew = (contentW - 8 * u) / 2;
        } else {
            sw = contentW;
        }
    }
    // Anchored to the bottom right of the footer, so the same lines serve one row and two.
    o.start = {right - sw, o.footer.Bottom() - c, sw, c};
    if (o.hasEndless) o.endless = {o.start.X - 8 * u - ew, o.start.Y, ew, c};

    const double bodyTop = headerBottom + 6 * u + 8 * u;
    const double bodyH = std::max(0.0, o.footer.Y - 8 * u - bodyTop);
    // The left column gets 55 percent of the width after the 12 unit gap. With 1000 units and u =
    // 1 that is 543.4 on the left and 444.6 on the right.
    double leftW = 0.55 * (contentW - 12 * u), rightW = contentW - leftW - 12 * u;

    const data::LevelDef* def = nullptr;
    // The level is looked up only when there are levels at all; otherwise the last three values
    // stay as dashes.
    if (data::TotalLevels() >= 1) def = &data::GetLevel(l.ID);
    const std::array<std::string_view, 4> labels{"Waves", "Base difficulty", "Starting credits", "Starting lives"};
    std::array<std::string, 4> values{fmt::format("{}", l.Waves), "--", "--", "--"};
    if (def != nullptr) {
        values[1] = fmt::format("{:.1f}x", def->DifficultyMult);
        values[2] = ui::FormatCurrency(def->StartingCurrency);
        values[3] = fmt::format("{}", def->StartingLives);
    }
    std::array<double, 4> labelH{}, valueH{};
    std::array<double, 2> rowH{};
    // Returns the height of the two by two grid and also leaves labelH, valueH and rowH filled for
    // the width given. The cells below use those, so the last call must be the one with the final
    // width. Each row is as high as its taller cell.
    auto statsHeight = [&](double w) {
        double colW = 0.5 * w - 16 * u;
        rowH = {0, 0};
        for (size_t i = 0; i < 4; ++i) {
            labelH[i] = WH(labels[i], colW, F.meta), valueH[i] = WH(values[i], colW, F.value);
            rowH[i / 2] = std::max(rowH[i / 2], labelH[i] + valueH[i] + 8 * u);
        }
        return rowH[0] + rowH[1] + 4 * u;
    };
    double statsH = statsHeight(rightW);
    const double legendH = TH(F.meta) + 8 * u, mapTitleH = TH(F.meta) + 8 * u, minMapH = 72 * u + legendH + mapTitleH;
    // Falls back to one column when either column would be too narrow, or when the numbers and the
    // smallest map do not fit in the body height. The limit for the left column grows with the
    // interface scale: at 150 percent it is 390 units instead of 260.
    o.stacked = 260 * u * P / 100 > leftW || 220 * u > rightW || statsH + 8 * u + minMapH > bodyH;
    if (o.stacked) {
        statsH = statsHeight(contentW);
        // Both widths become the full content width before the section lambda reads leftW, which
        // it captures by reference.
        leftW = rightW = contentW;
    }
    o.body = {contentX, bodyTop, leftW, bodyH};

    // Lays out a card from top to bottom and derives its height from the wrapped text. With u = 1,
    // y = 100, a title 15 high and text 40 high, the text starts at 127 and the card is 75 high.
    auto section = [&](phoneStageDetailSection& s, double y, std::string title, std::string text) {
        double textW = std::max(0.0, leftW - 20 * u), titleH = TH(F.meta), textH = WH(text, textW, F.body);
        double textY = y + 8 * u + titleH + 4 * u;
        s.rect = {contentX, y, leftW, textY + textH + 8 * u - y};
        s.title = {contentX + 10 * u, y + 8 * u, textW, titleH};
        s.body = {contentX + 10 * u, textY, textW, textH};
        s.titleText = std::move(title), s.bodyText = std::move(text);
    };
    // An empty description gets a stock line, so the card is never left with a bare title.
    section(o.sections[0], bodyTop, "BRIEFING", l.Description.empty() ? "Hold the line." : l.Description);
    double y = o.sections[0].rect.Bottom() + 8 * u;
    // Without a challenge the second section stays unset and y does not move, so the enemies
    // follow the briefing directly. drawSection() skips a card without size.
    if (const auto* m = data::GetMasteryChallenge(l.ID)) {
        section(o.sections[1], y, l.MasteryCompleted ? "MASTERY COMPLETE" : "MASTERY OBJECTIVE",
                m->Name + "\n" + m->Description);
        y = o.sections[1].rect.Bottom() + 8 * u;
    }
    auto& S2 = o.sections[2];
    // Placed with an empty body just to fix the title and the top of the grid. The height is
    // corrected once the number of enemies is known.
    section(S2, y, "ENEMIES", "");

    std::vector<const data::EnemyDef*> kept;
    std::vector<data::EnemyID> ids = data::GetLevelEnemyTypes(l.ID);
    double nameW = 0;
    for (const auto& id : ids) {
        if (const auto* e = data::GetEnemy(id)) {
            kept.push_back(e);
            nameW = std::max(nameW, TW(e->Name, F.meta));
        }
    }
    // Two columns only if the widest name and its icon fit in half the card. With leftW = 543.4
    // and u = 1 a cell is 257.7 wide, so names up to 225.7 still allow two.
    const int columns = nameW + 32 * u > 0.5 * (leftW - 20 * u - 8 * u) ? 1 : 2;
    const double cellW = (leftW - 20 * u - (columns - 1) * 8 * u) / columns;
    const double rowHt = std::max(26 * u, TH(F.meta) + 6 * u);
    size_t n = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto* e = data::GetEnemy(ids[i]);
        // n advances only for enemies that are found, so an unknown ID leaves no hole in the grid.
        if (e == nullptr) continue;
        // The remainder gives the column and the quotient the row: with two columns, n = 3 lands
        // in the second column of the second row.
        double x = contentX + 10 * u + (cellW + 8 * u) * double(n % size_t(columns));
        double ey = S2.body.Y + double(n / size_t(columns)) * rowHt;
        phoneStageDetailEnemy en;
        en.rect = {x, ey, cellW, rowHt};
        en.icon = {x, ey, 24 * u, rowHt};
        en.name = {x + 30 * u, ey + (rowHt - TH(F.meta)) / 2, cellW - 30 * u, TH(F.meta)};
        en.id = ids[i];
        en.text = e->Name;
        o.enemies.push_back(std::move(en));
        ++n;
    }
    // A half-filled last row counts in full, so five enemies in two columns need three rows. No
    // enemies give a height of zero.
    const double gridH = std::ceil(double(n) / columns) * rowHt;
    S2.body.H = gridH;
    S2.rect.H = S2.body.Y + gridH + 8 * u - S2.rect.Y;
    double contentBottom = S2.rect.Bottom();

    double mapH = 780 * rightW / 1500;
    // Beside the sections, the card may not push the numbers below it out of the body.
    double cardH = std::min(bodyH - statsH - 8 * u, mapTitleH + mapH + legendH + 12 * u);
    double mapX, mapY;
    if (o.stacked) {
        // In the stacked layout the card scrolls, so the body height does not limit it; the map is
        // capped at 220 units instead.
        mapH = std::min(220 * u, mapH);
        cardH = mapH + mapTitleH + legendH;
        mapX = contentX, mapY = contentBottom + 8 * u;
    } else {
        mapX = contentX + leftW + 12 * u, mapY = bodyTop;
    }
    // The floor applies to both layouts. Side by side it still fits, because the stacking test has
    // already required room for it.
    cardH = std::max(minMapH, cardH);
    o.mapPanel = {mapX, mapY, rightW, cardH};
    o.mapTitle = {mapX + 10 * u, mapY + 6 * u, rightW - 20 * u, TH(F.meta)};
    o.legend = {mapX + 10 * u, o.mapPanel.Bottom() - legendH, rightW - 20 * u, legendH};
    // Whatever remains between the title strip and the legend, so a shorter card shrinks the map
    // and not its captions.
    o.mapArea = {mapX + 8 * u, mapY + mapTitleH, rightW - 16 * u, o.legend.Y - (mapY + mapTitleH)};
    o.statsPanel = {mapX, o.mapPanel.Bottom() + 8 * u, rightW, statsH};
    for (size_t i = 0; i < 4; ++i) {
        auto& s = o.stats[i];
        // Only the second row is offset, by the height of the first plus 4 units, which matches
        // the sum from statsHeight().
        double x = mapX + double(i % 2) * 0.5 * rightW, sy = o.statsPanel.Y + double(i / 2) * (rowH[0] + 4 * u);
        s.rect = {x, sy, 0.5 * rightW, rowH[i / 2]};
        s.label = {x + 8 * u, sy + 4 * u, 0.5 * rightW - 16 * u, labelH[i]};
        s.value = {x + 8 * u, sy + 4 * u + labelH[i], 0.5 * rightW - 16 * u, valueH[i]};
        s.labelText = labels[i], s.valueText = values[i];
    }
    if (o.stacked) contentBottom = o.statsPanel.Bottom();
    // Side by side, only the left column counts. Content ending at 900 over a body ending at 620
    // scrolls by 280; content that fits gives zero, not a negative range.
    o.maxScroll = std::max(0.0, contentBottom - o.body.Bottom());

    const double chooserW = std::min(contentW, std::max(320 * u, 50 * u + TW("DIFFICULTY: EXTREME", F.button)));
    const double optionH = std::max(c, TH(F.meta) + TH(F.button) + 14 * u), headH = TH(F.body) + 12 * u;
    const double chooserH = 20 * u + 2 * optionH + headH + 8 * u;
    // Opens upwards from the footer, but its top stops at the back button when the panel is short.
    const double chooserY = std::max(o.back.Y, o.footer.Y - 8 * u - chooserH);
    o.chooser = {contentX, chooserY, chooserW, chooserH};
    o.chooserTitle = {contentX + 10 * u, chooserY + 6 * u, chooserW - 20 * u, headH - 12 * u};
    const double optionW = (chooserW - 20 * u - 8 * u) / 2;
    for (size_t i = 0; i < 4; ++i)
        o.options[i] = {contentX + 10 * u + double(i % 2) * (optionW + 8 * u),
                        chooserY + headH + double(i / 2) * (optionH + 8 * u), optionW, optionH};
    return o;
}

// Notices when the layout revision, the interface scale or the stage differs from the last call,
// then closes the chooser, resets the scroll and ends any drag. The first call has nothing to
// compare with, so it only records the values and returns false.
bool phoneStageDetail::sync(hubServices& hub, stageServices& stages, const LevelInfo& l) {
    std::array<uint64_t, 3> sig{game::CurrentLayoutMetrics().Revision, uint64_t(ui::UIScalePercent()), uint64_t(l.ID)};
    bool changed = signatureValid && sig != signature;
    signature = sig;
    signatureValid = true;
    if (!changed) return false;
    chooserIsOpen = false;
    stages.overlayScroll() = 0;
    hub.endDrag();
    watch.holdUntilRelease();
    return true;
}

// ---- Input ----

void phoneStageDetail::input(hubServices& hub, stageServices& stages, const LevelInfo& l) {
    // A change uses up this frame's input, so a press aimed at the old layout does not land on the
    // new one.
    if (sync(hub, stages, l)) return;
    auto o = layout(hub, l);
    auto act = [&hub](int a) { return hub.justPressed(a); };
    // Comes before everything else, so cancel works the same with the chooser open or closed.
    if (hub.keyJustPressed(keyEscape) || act(ActionCancel)) {
        closeLayer(hub, stages);
        return;
    }
    const input::Gamepad* g = hub.gamepad();
    bool pad = g != nullptr && g->Connected && g->CursorActive;
    // While the chooser is open it takes the navigation and confirm. Starting a stage and
    // scrolling are in the other branch and cannot happen behind it.
    if (chooserIsOpen) {
        int64_t step = 0;
        if (act(ActionNavLeft)) step = -1;
        if (act(ActionNavRight)) step = 1;
        // The options stand two to a row, so up and down step by two.
        if (act(ActionNavUp)) step = -2;
        if (act(ActionNavDown)) step = 2;
        // Wraps both ways. % keeps the sign in C++, so 4 is added before the second one: from 0,
        // left gives -1, then 3; from 3, down gives 5, then 1.
        focus = ((focus + step) % 4 + 4) % 4;
        if (act(ActionConfirm)) {
            selectDifficulty(hub, stages, focus, l);
            return;
        }
    } else {
        // With a gamepad cursor, confirm means a tap where it points. This must come before the
        // plain confirm, which would start the campaign wherever the cursor is.
        if (pad && g->Confirm && act(ActionConfirm)) {
            tap(hub, stages, g->CursorX, g->CursorY, l, o);
            return;
        }
        if (l.Unlocked && act(ActionConfirm)) {
            stages.startLevel(l.ID, ModeCampaign);
            return;
        }
        if (o.hasEndless && hub.keyJustPressed(keyE)) {
            stages.startLevel(l.ID, ModeEndless);
            return;
        }
        double& scroll = stages.overlayScroll();
        stages.overlayScrollLimit() = o.maxScroll;
        double wheel = hub.wheelY();
        if (wheel != 0) scroll -= 40 * wheel;
        hub.dragScroll(scroll, stages.overlayScrollLimit(), o.body.X, o.body.Y, o.body.Right(), o.body.Bottom());
        // Full tilt moves 10 units per call.
        if (pad && g->RightY != 0) scroll += g->RightY * 600 / 60;
        // Clamped once after the wheel, the drag and the stick have all had their share.
        scroll = std::max(0.0, std::min(scroll, o.maxScroll));
    }
    // Reached with the chooser open or closed; tap() sorts out which layer the point belongs to.
    auto t = hub.overlayTap(nullptr);
    if (t.happened) tap(hub, stages, double(t.x), double(t.y), l, o);
}

// Resolves a point against the layout the caller has just computed. It returns true on every path,
// also when nothing was hit. The scroll offset plays no part, because the back button, the footer
// and the chooser do not move with the body.
bool phoneStageDetail::tap(hubServices& hub, stageServices& stages, double x, double y, const LevelInfo& l,
                           const phoneStageDetailLayout& o) {
    if (chooserIsOpen) {
        for (size_t i = 0; i < o.options.size(); ++i) {
            if (o.options[i].Contains(x, y)) {
                // selectDifficulty() closes the chooser only when the choice is accepted, so
                // tapping a locked option leaves it open.
                selectDifficulty(hub, stages, int64_t(i), l);
                return true;
            }
        }
        // A tap outside closes the chooser and does nothing else, even over START. A tap on its
        // border or title is swallowed.
        if (!o.chooser.Contains(x, y)) chooserIsOpen = false;
        return true;
    }
    if (o.back.Contains(x, y)) {
        closeLayer(hub, stages);
        return true;
    }
    // On a locked stage only the back button responds.
    if (!l.Unlocked) return true;
    if (o.difficulty.Contains(x, y)) {
        chooserIsOpen = true;
        // Navigation starts from the difficulty now in force, not from where it was left last
        // time.
        focus = stages.chosenDifficulty(l.ID);
        hub.endDrag();
    } else if (o.start.Contains(x, y)) {
        stages.startLevel(l.ID, ModeCampaign);
    } else if (o.hasEndless && o.endless.Contains(x, y)) {
        stages.startLevel(l.ID, ModeEndless);
    }
    return true;
}

// Accepts only tiers 0 to 3 that the save reports as unlocked, on an unlocked stage. Anything else
// returns early and leaves both the choice and the chooser as they were.
void phoneStageDetail::selectDifficulty(hubServices& hub, stageServices& stages, int64_t option, const LevelInfo& l) {
    SaveManager* save = hub.save();
    if (!l.Unlocked || option < 0 || option >= 4 || save == nullptr) return;
    if (!save->IsDifficultyUnlocked(l.ID, option)) return;
    stages.chooseDifficulty(l.ID, option);
    chooserIsOpen = false;
}

// Peels off one layer at a time: the chooser first if it is open, otherwise the page. The back
// button comes here too.
void phoneStageDetail::closeLayer(hubServices& hub, stageServices& stages) {
    hub.claimCancel();
    if (chooserIsOpen) {
        chooserIsOpen = false;
        return;
    }
    stages.closeOverlays();
}

// ---- Drawing ----

namespace {

void drawSection(drovik::Image* dst, const phoneStageDetailSection& s, RGBA face, const phoneStageDetailFonts& f,
                 RGBA accent, RGBA titleColor) {
    if (s.rect.W <= 0 || s.rect.H <= 0) return;
    ui::DrawInfoCard(dst, s.rect.X, s.rect.Y, s.rect.W, s.rect.H, accent, face);
    drawPhoneStageDetailWrappedText(dst, s.titleText, titleColor, s.title, f.meta);
    drawPhoneStageDetailWrappedText(dst, s.bodyText, textColor, s.body, f.body);
}

}  // namespace

// Draws the page back to front, with the scrolled body before the footer and the chooser over
// everything. It also stores the scroll limit and the clamped scroll, so a smaller range takes
// effect even in a frame where input() did not get that far.
void phoneStageDetail::draw(drovik::Image* dst, hubServices& hub, stageServices& stages, const LevelInfo& l) {
    auto o = layout(hub, l);
    const double u = o.unit, time = hub.clock();
    double& scroll = stages.overlayScroll();
    stages.overlayScrollLimit() = o.maxScroll;
    scroll = std::max(0.0, std::min(scroll, o.maxScroll));
    o.scrollBody(scroll);
    const double W = screenW(), H = screenH();
    ui::FlushReadableRegion(dst, 0, 0, W, H);
    shapes::DrawRect(dst, pageFill, 0, 0, W, H);
    const auto& pn = o.panel;
    shapes::DrawRect(dst, pageFill, pn.X, pn.Y, pn.W, pn.H);
    ui::DrawNeonPanel(dst, pn.X, pn.Y, pn.W, pn.H, neon, time);
    {
        // The page beneath must not react to hovering while the chooser is open. The OR keeps a
        // suppression that was already on, and the inner block ends before drawChooser(), so the
        // options do respond.
        hoverRestore restore{ui::SetHoverInteractionsSuppressed(ui::HoverInteractionsSuppressed() || chooserIsOpen),
                             true};
        // The call returns the inner rectangle of the button, and the label is centred in that and
        // not in the outer one.
        auto bi = ui::DrawControlSurface(dst, o.back.X, o.back.Y, o.back.W, o.back.H, backAccent,
                                         phoneDetailControlState(hub.leftDown(), true, false, false, o.back), time);
        drawPhoneStageDetailCenteredText(dst, "BACK", textColor, {bi.X, bi.Y, bi.W, bi.H}, o.fonts.button);
        drawPhoneStageDetailWrappedText(dst, o.titleText, textColor, o.title, o.fonts.title);
        drawPhoneStageDetailWrappedText(dst, o.statusText,
                                        l.Completed ? completedStatus : l.Unlocked ? unlockedStatus : phoneStageDetailSecondary,
                                        o.status, o.fonts.meta);
        const levelPresentation* pres = stages.presentationAt(stages.selectedLevel());
        if (o.body.W > 0 && o.body.H > 0) {
            if (drovik::Image* v = clipPhoneContent(dst, o.body, view)) {
                drawSection(v, o.sections[0], briefFace, o.fonts, briefAccent, phoneStageDetailSecondary);
                drawSection(v, o.sections[1], briefFace, o.fonts, briefAccent,
                            l.MasteryCompleted ? masteryDone : masteryOpen);
                drawSection(v, o.sections[2], enemyFace, o.fonts, enemyAccent, phoneStageDetailSecondary);
                for (const auto& e : o.enemies) {
                    if (const auto* d = data::GetEnemy(e.id)) {
                        double cx = e.icon.X + e.icon.W / 2, cy = e.icon.Y + e.icon.H / 2;
                        shapes::DrawGlowShape(v, static_cast<int>(d->Shape), toRGBA(d->Color), false, cx, cy,
                                              0.38 * std::min(e.icon.W, e.icon.H), time * 0.3, toRGBA(d->GlowColor));
                    }
                    drawPhoneStageDetailWrappedText(v, e.text, textColor, e.name, o.fonts.meta);
                }
                // Drawn into the clip when stacked, so that it scrolls with the sections and is
                // cut at the body's edge. Otherwise it goes straight to the page below.
                if (o.stacked) drawMap(v, hub, stages, pres, o);
            }
        }
        if (!o.stacked) drawMap(dst, hub, stages, pres, o);
        if (o.maxScroll > 0 && o.body.H > 0)
            ui::DrawScrollbar(dst, o.body.Right() + 3 * u, o.body.Y, 4 * u, o.body.H, scroll, o.maxScroll,
                              o.body.H + o.maxScroll, o.body.H);
        const auto& f = o.footer;
        ui::FlushReadableRegion(dst, f.X, f.Y, f.W, f.H);
        shapes::DrawRect(dst, pageFill, f.X, f.Y, f.W, f.H);
        shapes::DrawLine(dst, rule, f.X, f.Y, f.Right(), f.Y, 1);
        int64_t tier = stages.chosenDifficulty(l.ID);
        RGBA tc = detailTierColor(tier);
        // The label is passed empty because the arrow needs room: the text is centred below in a
        // width reduced by 18 units.
        auto inner = drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), "", tc, l.Unlocked, o.difficulty,
                                            o.fonts.button, 4, phoneStageDetailDim(tc, 8, 170), chooserIsOpen, false);
        RGBA lc = l.Unlocked ? textColor : phoneStageDetailSecondary;
        std::string label = "DIFFICULTY: ";
        label += detailTierName(tier);
        drawPhoneStageDetailCenteredText(dst, label, lc, {inner.X, inner.Y, std::max(0.0, inner.W - 18 * u), inner.H},
                                         o.fonts.button);
        if (inner.W > 0 && inner.H > 0) {
            // Two short strokes meeting at the lower middle form the down arrow, 10 units in from
            // the right edge.
            double q = inner.Right() - 10 * u, m = inner.Y + inner.H / 2;
            shapes::DrawLine(dst, lc, q - 3 * u, m - 2 * u, q, m + 2 * u, u);
            shapes::DrawLine(dst, lc, q, m + 2 * u, q + 3 * u, m - 2 * u, u);
        }
        if (o.hasEndless)
            drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), "ENDLESS", magenta, l.Unlocked, o.endless,
                                   o.fonts.button, 4, phoneStageDetailDim(magenta, 6, 180), false, false);
        drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), "START", tc, l.Unlocked, o.start, o.fonts.button, 4,
                               phoneStageDetailDim(tc, 4, 200), false, false);
    }
    // Last, so that its dimming covers the footer too.
    if (chooserIsOpen) drawChooser(dst, hub, stages, o, l);
}

// Draws the map card, its legend and the numbers at the positions in o, which the caller has
// already scrolled.
void phoneStageDetail::drawMap(drovik::Image* dst, hubServices& hub, stageServices& stages, const levelPresentation* p,
                               const phoneStageDetailLayout& o) {
    const auto& mp = o.mapPanel;
    if (mp.W <= 0 || mp.H <= 0) return;
    const double u = o.unit;
    ui::DrawInfoCard(dst, mp.X, mp.Y, mp.W, mp.H, mapAccent, mapFace);
    drawPhoneStageDetailWrappedText(dst, "MAP PREVIEW", textColor, o.mapTitle, o.fonts.meta);
    if (p != nullptr && o.mapArea.W > 0 && o.mapArea.H > 0) {
        // Needs its own mapView: in the stacked layout dst is itself the clip held in view, and
        // that one is still being drawn into.
        if (drovik::Image* v = clipPhoneContent(dst, o.mapArea, mapView)) stages.drawMiniMap(v, *p, o.mapArea);
    }
    const auto& lg = o.legend;
    if (lg.W > 0 && lg.H > 0) {
        double r = 5 * u, s = 7 * u, wS = TW("SPAWN", o.fonts.meta), wC = TW("CORE", o.fonts.meta);
        // Centres both symbols and words as one group. With u = 1 and words 40 and 32 wide the
        // group is 124, so a legend of 300 leaves 88 on each side. If it does not fit, it starts
        // at the left edge.
        double x0 = lg.X + std::max(0.0, (lg.W - (4 * r + 2 * s + wS + wC + 18 * u)) / 2), m = lg.Y + lg.H / 2;
        shapes::DrawCircleFilled(dst, spawnDot, x0 + r, m, r);
        drawPhoneStageDetailCenteredText(dst, "SPAWN", phoneStageDetailSecondary, {x0 + 2 * r + s, lg.Y, wS, lg.H}, o.fonts.meta);
        double x1 = x0 + 2 * r + s + wS + 18 * u;
        shapes::DrawGlowShape(dst, 3, neon, true, x1 + r, m, r, hub.clock() * 0.5, magenta);
        drawPhoneStageDetailCenteredText(dst, "CORE", phoneStageDetailSecondary, {x1 + 2 * r + s, lg.Y, wC, lg.H}, o.fonts.meta);
    }
    const auto& sp = o.statsPanel;
    if (sp.W <= 0 || sp.H <= 0) return;
    ui::DrawInfoCard(dst, sp.X, sp.Y, sp.W, sp.H, statsAccent, statsFace);
    for (const auto& c : o.stats) {
        // Dividers are drawn on the left of the second column and on top of the second row only,
        // so none falls on the card's outer edge.
        if (c.rect.X > sp.X) shapes::DrawLine(dst, rule, c.rect.X, c.rect.Y + 6 * u, c.rect.X, c.rect.Bottom() - 6 * u, 1);
        if (c.rect.Y > sp.Y) shapes::DrawLine(dst, rule, c.rect.X + 6 * u, c.rect.Y, c.rect.Right() - 6 * u, c.rect.Y, 1);
        drawPhoneStageDetailWrappedText(dst, c.labelText, phoneStageDetailSecondary, c.label, o.fonts.meta);
        drawPhoneStageDetailWrappedText(dst, c.valueText, textColor, c.value, o.fonts.value);
    }
}

void phoneStageDetail::drawChooser(drovik::Image* dst, hubServices& hub, stageServices& stages,
                                   const phoneStageDetailLayout& o, const LevelInfo& l) {
    const double u = o.unit;
    // Flush and dim span the whole screen, because the entire page lies behind the chooser.
    ui::FlushReadableRegion(dst, 0, 0, screenW(), screenH());
    shapes::DrawRect(dst, chooserDim, 0, 0, screenW(), screenH());
    const auto& c = o.chooser;
    shapes::DrawRect(dst, pageFill, c.X, c.Y, c.W, c.H);
    ui::DrawNeonPanel(dst, c.X, c.Y, c.W, c.H, neon, hub.clock());
    drawPhoneStageDetailWrappedText(dst, "DIFFICULTY", textColor, o.chooserTitle, o.fonts.body);
    const int64_t selected = stages.chosenDifficulty(l.ID);
    const input::Gamepad* g = hub.gamepad();
    const bool pad = g != nullptr && g->Connected && g->CursorActive;
    SaveManager* save = hub.save();
    for (size_t i = 0; i < 4; ++i) {
        const int64_t tier = int64_t(i);
        RGBA tc = detailTierColor(tier);
        // Without a save every tier shows as locked, in line with selectDifficulty(), which then
        // refuses them all.
        bool unlocked = l.Unlocked && save != nullptr && save->IsDifficultyUnlocked(l.ID, tier);
        RGBA face = tier == selected ? phoneStageDetailDim(tc, 3, 215) : phoneStageDetailDim(tc, 8, 170);
        // The focus frame appears only with an active gamepad cursor, though the arrow actions
        // move focus regardless.
        bool focused = tier == focus && pad;
        // A locked tier gets no label here, because its name and LOCKED are drawn as two lines
        // below.
        auto inner = drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), unlocked ? detailTierName(tier) : "", tc,
                                            unlocked, o.options[i], o.fonts.button, 3, face, tier == selected, focused);
        if (unlocked || inner.W <= 0) continue;
        double nH = ui::MeasureText(detailTierName(tier), o.fonts.button).second;
        double lH = ui::MeasureText("LOCKED", o.fonts.meta).second;
        // Centres the pair of lines with 3 units between them. For u = 1, heights 18 and 14 in a
        // button 44 high leave 4.5 above and below.
        double y0 = inner.Y + (inner.H - nH - 3 * u - lH) / 2;
        drawPhoneStageDetailCenteredText(dst, detailTierName(tier), phoneStageDetailSecondary, {inner.X, y0, inner.W, nH},
                                         o.fonts.button);
        drawPhoneStageDetailCenteredText(dst, "LOCKED", phoneStageDetailSecondary, {inner.X, y0 + nH + 3 * u, inner.W, lH},
                                         o.fonts.meta);
    }
}

}  // namespace hw::stageselect
