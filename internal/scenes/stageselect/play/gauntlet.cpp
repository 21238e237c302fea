/*
 * Lists the gauntlets, shows the selected one in a preview pane and starts runs from taps. rebuild
 * first turns the definitions into ready strings and level indexes, which the draw methods read by
 * gauntlet number. row, rowStart and previewLayout give the rectangles that drawing and hit tests
 * share, so a change there moves both together. selectedRow links the list to the preview, and a
 * tap reaches launch only on the START button of an unlocked gauntlet.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "fmt/format.h"
#include "internal/data/gauntlet.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/play/daily_page.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/play/gauntlet_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA steel{60, 100, 140, 255}, darkFace{10, 15, 25, 230}, gauntletPanelFill{15, 25, 40, 220};

// One line of text with a fifth of its size as leading: size 14 takes 16.8 at 100 % and 25.2 at
// 150 %.
double gauntletLineH(double s) { return s * ui::UIScalePercent() / 100 * 1.2; }

// A list row's lines sit at fixed offsets sized for text at 100 %; a larger UI
// scale grows the text's height, so the offsets and the row grow with it.
double gauntletRowGrowth() { return std::max(1.0, ui::UIScalePercent() / 100.0); }

// The preview's SUMMARY rows grow with the UI scale from what they read at
// 100 %, parting by their line where it passes 16; the box grows by as much.
double summarySize() { return ui::ReadableBaseSize(10); }
double summaryPitch() { return std::max(16.0, ui::TextHeight(summarySize())); }
// A pitch of 20 adds 4 for each of the four rows: 102 + 16 = 118.
double summaryHeight() { return 102 + 4 * (summaryPitch() - 16); }
constexpr std::string_view summaryLabels[4] = {"STATUS", "REWARD", "STAGES", "MODE"};
// The values' column and the rule before it keep their 86 and 98 while the
// labels fit, and move right by what the widest measured label needs.
double summaryValueX() {
    double widest = 0;
    for (std::string_view l : summaryLabels) widest = std::max(widest, ui::MeasureText(l, summarySize()).first);
    // 12 stands before the label and 24 after it, with the rule halfway through that gap. A widest
    // label of 70 puts the values at 106; one of 62 or less leaves them at 98.
    return std::max(98.0, 12 + widest + 24);
}

// The key numbers' labels, each in a third of its box: the box widens to hold
// the widest with its 12 before and 8 after, the status box beside it gives
// way by as much.
constexpr std::string_view statLabels[3] = {"STAGES", "MODS", "TOWERS"};
double statsWidth(double least) {
    double widest = 0;
    for (std::string_view l : statLabels) widest = std::max(widest, ui::MeasureText(l, ui::ReadableBaseSize(11)).first);
    // With a widest label of 80 each third needs 100, so a box of 260 becomes 300.
    return std::max(least, 3 * (12 + widest + 8));
}

// The modifiers' and rules' lines grow the same way, their rows by as much.
double bodySize() { return ui::ReadableBaseSize(11); }
// The line height already follows the UI scale; the difference of the two text heights adds what
// the readable size gains over a plain 11.
double bodyLineH() { return gauntletLineH(11) + ui::TextHeight(bodySize()) - ui::TextHeight(11); }

void gauntletText(drovik::Image* dst, std::string_view t, double x, double y, double size, RGBA c) {
    // The casts drop the fraction of a position, so text starts on whole pixels.
    ui::DrawUITextSized(dst, t, int(x), int(y), size, c);
}

// Boxes that stand still leave time at 0; the preview's outer pane passes the hub clock.
ui::SurfaceStyle boxStyle(RGBA accent, RGBA face, double time = 0) {
    ui::SurfaceStyle s;
    s.Accent = accent, s.Fill = face, s.Time = time;
    return s;
}

}  // namespace

// Runs before any drawing and again when the definitions or level names change, as texts must
// match the gauntlets index for index. levels needs at least one entry, since a stage number
// outside it falls back to the first.
void gauntletPage::rebuild(const std::vector<LevelInfo>& levels) {
    const auto& all = data::AllGauntlets();
    texts.clear();
    texts.reserve(all.size());
    for (const auto& g : all) {
        gauntletPresentation p;
        p.stars = fmt::format("{}", g.RewardStars);
        p.starsLine = fmt::format("{} stars", g.RewardStars);
        p.stageCount = fmt::format("{}", g.Levels.size());
        p.modCount = fmt::format("{}", g.Modifiers.size());
        // An empty tower list means no restriction, not that no tower is allowed.
        p.towerCount = g.AllowedTowers.empty() ? "ALL" : fmt::format("{}", g.AllowedTowers.size());
        p.stages = "STAGES: ";
        // Stages 3, 4 and 5 read "STAGES: 3 TO 4 TO 5".
        for (size_t i = 0; i < g.Levels.size(); ++i) p.stages += (i ? " TO " : "") + std::to_string(g.Levels[i]);
        if (!g.Modifiers.empty()) {
            p.mods = "MODS: ";
            for (size_t i = 0; i < g.Modifiers.size(); ++i) p.mods += (i ? ", " : "") + g.Modifiers[i].Name;
        }
        if (!g.AllowedTowers.empty()) {
            p.towers = "TOWERS: ";
            for (size_t i = 0; i < g.AllowedTowers.size(); ++i) {
                if (i) p.towers += ", ";
                const auto* t = data::GetTower(g.AllowedTowers[i]);
                // An unknown id is stored as null with an empty unlock text beside it, so
                // towerDefs and unlockLevels keep the same indexes; the preview skips the null.
                p.towerDefs.push_back(t);
                if (t != nullptr) {
                    p.towers += t->Name;
                    p.unlockLevels.push_back(fmt::format("L{}", t->UnlockLevel));
                } else {
                    p.unlockLevels.emplace_back();
                }
            }
        }
        for (size_t i = 0; i < g.Modifiers.size(); ++i)
            p.phoneModifiers += (i ? ", " : "Modifiers: ") + g.Modifiers[i].Name;
        for (const auto& id : g.AllowedTowers) {
            // The separator depends on the text so far, not on the index, so an unknown tower
            // leaves neither a stray comma nor a missing heading.
            if (const auto* t = data::GetTower(id)) p.phoneTowers += (p.phoneTowers.empty() ? "Towers: " : ", ") + t->Name;
        }
        std::string reward = fmt::format("REWARD: {} stars", g.RewardStars);
        // In order: completed, open, locked. Readers pick by position.
        p.phoneReward = {"COMPLETE   |   " + reward, reward, "LOCKED   |   " + reward};
        for (auto l : g.Levels) {
            // With 75 levels, 75 gives index 74, while 0 or 76 gives index 0.
            int64_t id = l >= 1 && l <= int64_t(levels.size()) ? l : 1;
            p.stageTitles.push_back(fmt::format("STAGE {}: {}", l, levels[size_t(id - 1)].Name));
            p.stageIndex.push_back(size_t(id - 1));
        }
        texts.push_back(std::move(p));
    }
}

// The first gauntlet is open even without a profile; each later one needs the one before it
// completed. An index past the end is locked.
bool gauntletPage::unlocked(SaveManager* save, size_t i) {
    if (i == 0) return true;
    const auto& all = data::AllGauntlets();
    return save != nullptr && i < all.size() && save->IsGauntletCompleted(all[i - 1].ID);
}

bool gauntletPage::completed(SaveManager* save, size_t i) {
    const auto& all = data::AllGauntlets();
    return save != nullptr && i < all.size() && save->IsGauntletCompleted(all[i].ID);
}

// An index past the end or a gauntlet without stages does nothing. Lock state isn't checked here,
// so callers test unlocked first.
void gauntletPage::launch(hubServices& hub, stageServices& stages, size_t i) {
    const auto& all = data::AllGauntlets();
    if (i >= all.size() || all[i].Levels.empty()) return;
    // Stage index 0 belongs with Levels.front() below: the run begins at the gauntlet's first
    // stage.
    if (auto* e = hub.encounter()) e->SetGauntlet(all[i].ID, 0);
    stages.startLevel(all[i].Levels.front(), ModeGauntlet);
}

// Sits 10 from the row's right edge and 6 from its bottom. Label, size and inset must equal those
// drawList draws the button with, or taps would miss its edges.
UIRect gauntletPage::rowStart(const UIRect& row) {
    auto [bw, bh] = ui::MeasureButtonSized("START", 16, labelInset());
    return {row.X + row.W - 10 - bw, row.Y + row.H - 6 - bh, bw, bh};
}

// Stays 116 up to a UI scale of 100 % and is 174 at 150 %.
double gauntletPage::rowHeight() { return 116 * gauntletRowGrowth(); }

UIRect gauntletPage::row(hubServices& hub, stageServices& stages, size_t i) const {
    auto lb = stages.listBounds();
    const double h = rowHeight();
    // Rows repeat every h + 4. At 100 %, row 2 starts 240 below the first, less the scroll.
    return {lb.X, hub.listTop() + 4 + (h + 4) * double(i) - hub.listScroll(), lb.W, h};
}

// Returns true only when a run was launched. A click elsewhere on a row still selects it but gives
// false, so the caller may go on testing other targets.
bool gauntletPage::handleClicks(hubServices& hub, stageServices& stages, int x, int y) {
    // Rows scrolled up past the list's top keep their rectangles; this stops clicks above the list
    // from reaching them.
    if (y < hub.listTop() + 4) return false;
    const auto& all = data::AllGauntlets();
    for (size_t i = 0; i < all.size(); ++i) {
        auto r = row(hub, stages, i);
        if (x < r.X || x > r.X + r.W || y < r.Y || y > r.Y + r.H) continue;
        selectedRow = int(i);
        // Comes before the lock test, so a locked gauntlet can be previewed too.
        if (stageSelectUsesPhoneLayout()) stages.openGauntletPreview(int(i));
        if (!unlocked(hub.save(), i)) return false;
        auto b = rowStart(r);
        if (x < b.X || x > b.X + b.W || y < b.Y || y > b.Y + b.H) return false;
        launch(hub, stages, i);
        return true;
    }
    return false;
}

bool gauntletPage::tap(hubServices& hub, stageServices& stages, int x, int y, bool phone) {
    // On a phone an open preview takes the tap, including the tap that has just opened it through
    // handleClicks.
    if (handleClicks(hub, stages, x, y) || (phone && stages.gauntletPreviewOpen())) return true;
    const auto& all = data::AllGauntlets();
    // handleClicks may have just moved selectedRow, so the button is looked up for the row
    // selected now. -1 means none, and has to be ruled out before the cast to size_t.
    if (!phone && selectedRow >= 0 && unlocked(hub.save(), size_t(selectedRow)) && size_t(selectedRow) < all.size()) {
        auto b = previewLayout(hub, all[size_t(selectedRow)]).start;
        if (x >= b.X && x <= b.X + b.W && y >= b.Y && y <= b.Y + b.H) {
            launch(hub, stages, size_t(selectedRow));
            return true;
        }
    }
    return false;
}

// Expects texts from rebuild; the loop stops at the shorter of the two lists, so rows without
// texts are left out.
void gauntletPage::drawList(drovik::Image* dst, hubServices& hub, stageServices& stages) {
    const auto& all = data::AllGauntlets();
    auto lb = stages.listBounds();
    const double listTop = hub.listTop(), time = hub.clock();
    SaveManager* save = hub.save();
    if (stageSelectUsesPhoneLayout()) {
        shapes::DrawRect(dst, gauntletPanelFill, lb.X, lb.Y, lb.W, lb.H);
        shapes::DrawRectOutline(dst, palette::deepOrange, lb.X, lb.Y, lb.W, lb.H, 1);
    }
    // From here on dst is the clipped view, so the phone panel above is drawn first, on the whole
    // target. Null means there is nothing to draw into.
    dst = clipPhoneContent(dst, lb, listView);
    if (dst == nullptr) return;
    double top = listTop + 4, bottom = listTop + 4 + (lb.H - 4);
    const double spin = 0.5 * time;
    for (size_t i = 0; i < all.size() && i < texts.size(); ++i) {
        const auto& g = all[i];
        const auto& p = texts[i];
        auto r = row(hub, stages, i);
        // Only rows wholly outside the list are skipped; one that is cut by an edge is still
        // drawn.
        if (top > r.Y + r.H || r.Y > bottom) continue;
        bool unlocked = gauntletPage::unlocked(save, i), done = completed(save, i), selected = int(i) == selectedRow;
        // Locked wins over selected for the colour, while the style below puts selected first: a
        // selected locked row is muted but keeps the selected style.
        RGBA accent = !unlocked ? palette::muted : selected ? palette::cyan : done ? palette::green : steel;
        int style = selected ? 2 : !unlocked ? 3 : ui::IsHovered(r.X, r.Y, r.W, r.H) ? 1 : 0;
        if (!unlocked) drawCardGround(dst, r.X, r.Y, r.W, r.H);
        // A locked row's stage line runs through its middle: no seal across it.
        ui::DrawCardAnimatedUnsealed(dst, r.X, r.Y, r.W, r.H, accent, style, time);
        double X = r.X, T = r.Y;
        const double k = gauntletRowGrowth();
        const ui::LayoutMutedText locked(!unlocked);  // a locked row's lines are read as locked ones
        gauntletText(dst, g.Name, X + 15, T + 8, 16, unlocked ? palette::text : palette::muted);
        double nw = ui::MeasureText(g.Name, 16).first;
        if (done) {
            gauntletText(dst, "COMPLETE", X + 15 + nw + 12, T + 10, 14, palette::green);
        } else if (!unlocked) {
            gauntletText(dst, "LOCKED", X + 15 + nw + 12, T + 10, 14, palette::muted);
        }
        // The star count is right-aligned, ending 30 before the row's edge, and its shape is
        // placed 12 to the left of wherever the digits begin.
        double sw = ui::MeasureText(p.stars, 16).first, L = X + r.W - sw - 30;
        gauntletText(dst, p.stars, L, T + 8, 16, palette::gold);
        shapes::DrawGlowShape(dst, 5, palette::deepOrange, done, L - 12, T + 16, 6, spin, palette::orange);
        RGBA dc = unlocked ? palette::muted : RGBA{127, 127, 127, 255};
        // A description wider than the row at a larger UI scale takes more lines
        // from the row's grown room; the lines below move down by them.
        double more = 0;
        if (ui::TextGrowth(14) > 0 && ui::MeasureText(g.Description, 14).first > r.W - 30) {
            // Drawing returns the height used; less one line, that is how far the later lines
            // move. At 150 %, a height of 75.6 less 25.2 moves them down by 50.4.
            more = ui::DrawUITextWrappedMaxLines(dst, g.Description, dc, 3, X + 15, T + 30 * k, r.W - 30, 14) -
                   gauntletLineH(14);
            more = std::max(0.0, more);
        } else {
            gauntletText(dst, ui::TruncateUIText(g.Description, r.W - 30, 14), X + 15, T + 30 * k, 14, dc);
        }
        gauntletText(dst, p.stages, X + 15, T + 48 * k + more, 14, palette::cyan);
        if (!p.mods.empty())
            gauntletText(dst, ui::TruncateUIText(p.mods, r.W - 30, 14), X + 15, T + 64 * k + more, 14, palette::orange);
        // Moved down, the towers line keeps clear of the START button beside it.
        const double towersRoom = r.W - 30 - (more > 0 ? rowStart(r).W + 10 : 0);
        // Without modifiers the towers line takes their place at 64 instead of standing at 80.
        if (!p.towers.empty())
            gauntletText(dst, ui::TruncateUIText(p.towers, towersRoom, 14), X + 15,
                         (p.mods.empty() ? 64 : 80) * k + T + more, 14, palette::magenta);
        if (unlocked) {
            auto b = rowStart(r);
            ui::DrawTextButtonSized(dst, "START", palette::cyan, b.X, b.Y, 16, labelInset(), palette::text,
                                    divided(palette::cyan, 6, 180));
        } else {
            double lw = ui::MeasureText("LOCKED", 14).first;
            gauntletText(dst, "LOCKED", X + r.W - lw - 15, T + 96 * k, 14, palette::muted);
        }
    }
}

// Measures in advance what drawPreview will draw in the MODIFIERS box, so wrap widths, text sizes
// and row heights have to agree with the code there.
double gauntletPage::modifiersHeight(const data::GauntletDef& g, double w) {
    double D = std::max(bodyLineH(), ui::MeasureUITextWrapped(g.Description, w - 24, bodySize()));
    double h = 12 + 14 + 34 + D;
    if (g.Modifiers.empty()) {
        h += bodyLineH();
    } else {
        for (size_t i = 0; i < g.Modifiers.size(); ++i) {
            // A row is never lower than 24, and the 6 between rows isn't added after the last one.
            h += std::max(24.0, bodyLineH() + ui::MeasureUITextWrapped(g.Modifiers[i].Description, w - 48, 9));
            if (i + 1 < g.Modifiers.size()) h += 6;
        }
    }
    return std::max(88.0, h);
}

// Two columns: summary, modifiers and tower rules on the left, the stage maps above the key
// numbers and run status on the right. Both drawing and tap take their rectangles from here.
gauntletPage::layout gauntletPage::previewLayout(hubServices& hub, const data::GauntletDef& g) const {
    layout o;
    o.panel = hub.previewPane(isTablet() ? 560 : 620);
    double gap = isTablet() ? 16 : 20;
    double x = o.panel.X + 18, y = o.panel.Y + 54, W = o.panel.W - 36, H = o.panel.H - 54 - 18;
    // The left column takes 31 % of the width within limits. Off a tablet, a width of 1000 gives
    // 310, while 800 would give 248 and is held at 290.
    double S = std::max(isTablet() ? 270.0 : 290.0, std::min(0.31 * W, isTablet() ? 300.0 : 340.0));
    // The run status word stands above START GAUNTLET: where it grows, the row grows by as much.
    double A = (isTablet() ? std::max(92.0, 50 + minTouch()) : 92) + ui::TextGrowth(14);
    // The maps get what the bottom row leaves: a height of 600 less 92 and a gap of 20 is 488.
    // They never go below 260.
    double G = std::max(260.0, H - A - gap);
    const double SH = summaryHeight();
    double M = modifiersHeight(g, S), R = H - SH - M - 2 * gap;
    // Tower rules keep at least 96 and the modifiers give way. With H 500, SH 102, M 300 and gap
    // 20, only 58 would remain, so R becomes 96 and M 262.
    if (R < 96) R = 96, M = H - SH - 96 - 2 * gap;
    // K starts at 40 % of the right column, at least 260, and widens if the labels need it; the
    // status box gets the rest less a gap.
    double V = W - S - gap, K = statsWidth(std::max(260.0, 0.4 * V));
    o.contentX = x, o.contentW = W;
    o.summary = {x, y, S, SH};
    o.modifiers = {x, y + SH + gap, S, M};
    o.towerRules = {x, y + SH + gap + M + gap, S, R};
    o.stages = {x + S + gap, y, V, G};
    o.stats = {x + S + gap, y + G + gap, K, A};
    o.status = {x + S + gap + K + gap, y + G + gap, V - K - gap, A};
    double B = isTablet() ? std::max(48.0, minTouch()) : 48;
    // Anchored 10 above the status box's bottom, so extra height in the box goes to the status
    // word above. In a row of 92, a button of 48 leaves 34 for it.
    o.start = {o.status.X, o.status.Y + o.status.H - 10 - B, o.status.W, B};
    return o;
}

// Needs selectedRow to name an existing gauntlet and texts to be rebuilt for it, since both are
// indexed without a check.
void gauntletPage::drawPreview(drovik::Image* dst, hubServices& hub, stageServices& stages) {
    const auto& all = data::AllGauntlets();
    const size_t gi = size_t(selectedRow);
    const auto& g = all[gi];
    const auto& p = texts[gi];
    auto o = previewLayout(hub, g);
    const auto& P = o.panel;
    const double time = hub.clock();
    bool unlocked = gauntletPage::unlocked(hub.save(), gi), done = completed(hub.save(), gi);
    // Completion is tested before the lock, here and in the word and accent, so a completed
    // gauntlet reads COMPLETE in green.
    RGBA statusColor = done ? palette::green : unlocked ? palette::cyan : palette::muted;
    std::string_view word = done ? "COMPLETE" : unlocked ? "READY" : "LOCKED";
    RGBA accent = done ? palette::green : unlocked ? palette::deepOrange : palette::muted;
    auto pane = boxStyle(accent, darkFace, time);
    pane.Elevation = ui::SurfaceRaised;
    ui::DrawSurface(dst, P.X, P.Y, P.W, P.H, pane);
    ui::DrawUITextInBoxSized(dst, g.Name, palette::text, P.X, P.Y + 10, P.W, 30 + ui::TextGrowth(18), 18);
    shapes::DrawLine(dst, {100, 150, 200, 120}, o.contentX, P.Y + 54, o.contentX + o.contentW, P.Y + 54, 1);

    const auto& sm = o.summary;
    ui::DrawSurface(dst, sm.X, sm.Y, sm.W, sm.H, boxStyle({255, 150, 50, 100}, {40, 30, 20, 150}));
    gauntletText(dst, "SUMMARY", sm.X + 12, sm.Y + 10, 12, palette::muted);
    const double vx = summaryValueX();
    shapes::DrawLine(dst, {100, 150, 200, 120}, sm.X + vx - 12, sm.Y + 30, sm.X + vx - 12, sm.Y + sm.H - 12, 1);
    const double rs = summarySize(), sp = summaryPitch();
    const std::string_view values[4] = {word, p.starsLine, p.stageCount, "Gauntlet run"};
    const RGBA valueColors[4] = {statusColor, palette::gold, palette::text, palette::text};
    for (int i = 0; i < 4; ++i) {
        gauntletText(dst, summaryLabels[i], sm.X + 12, sm.Y + 36 + sp * i, rs, palette::muted);
        gauntletText(dst, values[i], sm.X + vx, sm.Y + 36 + sp * i, rs, valueColors[i]);
    }

    const auto& md = o.modifiers;
    ui::DrawSurface(dst, md.X, md.Y, md.W, md.H, boxStyle({100, 150, 200, 100}, {25, 30, 35, 150}));
    gauntletText(dst, "MODIFIERS", md.X + 12, md.Y + 10, 12, palette::muted);
    // The wrapped height decides where the rule and the modifier rows start, so a longer
    // description pushes them down.
    double dh = ui::DrawUITextWrapped(dst, g.Description, palette::muted, md.X + 12, md.Y + 34, md.W - 24, bodySize());
    double dy = md.Y + 34 + dh + 4;
    shapes::DrawLine(dst, {100, 150, 200, 120}, md.X + 12, dy, md.X + md.W - 12, dy, 1);
    double row = dy + 10;
    if (g.Modifiers.empty()) gauntletText(dst, "Standard ruleset", md.X + 12, row, bodySize(), palette::muted);
    for (const auto& m : g.Modifiers) {
        bool good = isPositiveModifier(m);
        RGBA c = good ? palette::green : palette::red;
        // The same formula as in modifiersHeight, where w is this box's width; change both
        // together.
        double rh = std::max(24.0, bodyLineH() + ui::MeasureUITextWrapped(m.Description, md.W - 48, 9));
        // One shape serves both kinds: half a turn marks a modifier that isn't positive.
        shapes::DrawGlowShape(dst, 0, c, true, md.X + 18, row + rh / 2, 8, good ? 0 : std::numbers::pi, c);
        gauntletText(dst, m.Name, md.X + 34, row, bodySize(), palette::text);
        // The description sits 13 below the name, plus whatever the name's line has gained from
        // its readable size.
        ui::DrawUITextWrapped(dst, m.Description, palette::muted, md.X + 34, row + 13 + bodyLineH() - gauntletLineH(11),
                              md.W - 48, 9);
        row += rh + 6;
    }

    const auto& tr = o.towerRules;
    ui::DrawSurface(dst, tr.X, tr.Y, tr.W, tr.H, boxStyle({100, 200, 255, 150}, {30, 40, 50, 180}));
    gauntletText(dst, "TOWER RULES", tr.X + 12, tr.Y + 10, 12, palette::muted);
    if (g.AllowedTowers.empty()) {
        gauntletText(dst, "All towers available", tr.X + 12, tr.Y + 34, bodySize(), palette::text);
    } else {
        // Three columns with rows 34 apart: tower 4 lands in column 1 of row 1, both counted from
        // 0. A skipped unknown tower leaves its cell empty.
        double c = (tr.W - 24) / 3;
        for (size_t k = 0; k < p.towerDefs.size(); ++k) {
            const auto* t = p.towerDefs[k];
            if (t == nullptr) continue;
            double cx = tr.X + 12 + double(k % 3) * c, cy = tr.Y + 38 + double(k / 3) * 34;
            shapes::DrawShape(dst, static_cast<int>(t->Shape), {t->Color.R, t->Color.G, t->Color.B, t->Color.A}, true,
                              cx + 10, cy + 8, 8, 0.25 * time, 1);
            gauntletText(dst, ui::TruncateUIText(t->Name, c - 22, 9), cx + 20, cy + 1, 9, palette::text);
            gauntletText(dst, p.unlockLevels[k], cx + 20, cy + 13, 8, palette::muted);
        }
    }

    const auto& sg = o.stages;
    shapes::DrawRect(dst, darkFace, sg.X, sg.Y, sg.W, sg.H);
    shapes::DrawRectOutline(dst, rgb(steel, 150), sg.X, sg.Y, sg.W, sg.H, 1);
    size_t n = g.Levels.size();
    if (n > 0) {
        // At most three columns, or two on a tablet with more than four stages. Five stages make 3
        // columns by 2 rows, on a tablet 2 by 3.
        size_t cols = std::min<size_t>(n, 3);
        if (isTablet() && n > 4) cols = 2;
        size_t rows = (n + cols - 1) / cols;
        // 10 on each side and 10 between cells: a width of 640 with three columns leaves (640 - 20
        // - 20) / 3 = 200 for each. No stages would divide by zero, hence the test on n.
        double cw = (sg.W - 20 - double(cols - 1) * 10) / double(cols);
        double ch = (sg.H - 20 - double(rows - 1) * 10) / double(rows);
        // The stages' titles grow from what they read at 100 %, onto a second line
        // where their cells are too narrow; the map boxes move down under them, all alike.
        const double ts = ui::ReadableBaseSize(9);
        // The tallest title sets the height for all cells, from 18 up to two lines plus 3, so the
        // loop must finish before any cell is drawn.
        double th = 18;
        for (size_t i = 0; i < n; ++i)
            th = std::max(th, std::min(2 * ui::TextHeight(ts), ui::MeasureUITextWrapped(p.stageTitles[i], cw - 8, ts)) + 3);
        for (size_t i = 0; i < n; ++i) {
            double cx = sg.X + 10 + (10 + cw) * double(i % cols), cy = sg.Y + 10 + (10 + ch) * double(i / cols);
            ui::DrawUITextWrappedMaxLines(dst, p.stageTitles[i], palette::cyan, 2, cx + 2, cy, cw - 8, ts);
            UIRect mb{cx, cy + th, cw, ch - th};
            shapes::DrawRect(dst, gauntletPanelFill, mb.X, mb.Y, mb.W, mb.H);
            shapes::DrawRectOutline(dst, rgb(steel, 90), mb.X, mb.Y, mb.W, mb.H, 1);
            stages.drawMiniMap(dst, stages.presentation(p.stageIndex[i]), mb);
        }
    }

    const auto& st = o.stats;
    ui::DrawSurface(dst, st.X, st.Y, st.W, st.H, boxStyle({100, 200, 255, 150}, {30, 40, 50, 180}));
    // Pointers into the stored texts, in the order of statLabels; a change to one list needs the
    // same in the other.
    const std::string* sv[3] = {&p.stageCount, &p.modCount, &p.towerCount};
    drawStatColumns(dst, st, statLabels, sv, {11, 14, 15, 38});

    const auto& ss = o.status;
    shapes::DrawLine(dst, {100, 150, 200, 120}, ss.X, ss.Y + 8, ss.X, ss.Y + ss.H - 8, 1);
    gauntletText(dst, "RUN STATUS -", ss.X + 12, ss.Y + 14, bodySize(), palette::muted);
    // The word follows the label; at a large UI scale the label is wider than its fixed offset.
    const double wordX = std::max(99.0, 12 + ui::MeasureText("RUN STATUS -", bodySize()).first + 8);
    gauntletText(dst, word, ss.X + wordX, ss.Y + 12, 14, statusColor);
    // The button is drawn only here, matching tap, which ignores its rectangle while the gauntlet
    // is locked.
    if (unlocked) {
        RGBA base = done ? palette::green : palette::deepOrange;
        const auto& b = o.start;
        bool hov = ui::IsHovered(b.X, b.Y, b.W, b.H);
        RGBA fill = divided(base, 5, 200), edge = base;
        // Raised colours show the hover; the fill's alpha is put back to 200 afterwards, so it
        // looks no more solid than at rest.
        if (hov) fill = raised(fill, 40), fill.A = 200, edge = raised(edge, 50);
        shapes::DrawRect(dst, fill, b.X, b.Y, b.W, b.H);
        shapes::DrawRectOutline(dst, edge, b.X, b.Y, b.W, b.H, 2);
        ui::DrawUITextInBoxSized(dst, "START GAUNTLET", palette::text, b.X, b.Y, b.W, b.H, 16);
    } else {
        // The hint grows from what it reads at 100 %, onto a second line where the box is
        // too narrow; its last line keeps its place at the box's bottom.
        constexpr std::string_view hint = "Complete the previous gauntlet to unlock";
        const double hs = ui::ReadableBaseSize(9);
        const double hh = std::min(2 * ui::TextHeight(hs), ui::MeasureUITextWrapped(hint, ss.W - 24, hs));
        ui::DrawUITextWrappedMaxLines(dst, hint, palette::muted, 2, ss.X + 12, ss.Y + ss.H - 18 + ui::TextHeight(9) - hh,
                                      ss.W - 24, hs);
        // The whole pane's text is shaded with it.
        ui::FlushReadableRegion(dst, P.X + 5, P.Y + 5, P.W - 10, P.H - 10);
        // Inset by 5, so the pane's edge stays unshaded. The two lines below are drawn after the
        // shade and keep their full colour.
        shapes::DrawRect(dst, {0, 0, 0, 150}, P.X + 5, P.Y + 5, P.W - 10, P.H - 10);
        // The two boxes of 30 meet at mid + 10, so the pair spans from mid - 20 to mid + 40.
        double mid = P.Y + P.H / 2;
        ui::DrawUITextInBoxSized(dst, "COMPLETE PREVIOUS GAUNTLET", palette::muted, P.X, mid - 20, P.W, 30, 18);
        ui::DrawUITextInBoxSized(dst, "TO UNLOCK", palette::muted, P.X, mid + 10, P.W, 30, 18);
    }
}

}  // namespace hw::stageselect
