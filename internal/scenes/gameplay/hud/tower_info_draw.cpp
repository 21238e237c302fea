/*
 * Draws the selected tower's perk card, synergy chips and corruption chip, then the tooltip for
 * one of them, and answers which chip lies under a point. The methods share towerInfoTip:
 * beginTowerInfoFrame must run first to drop last frame's hover or a stale pin, drawing the chips
 * then records the one under the pointer, and drawTowerInfoTooltip reads the result, so it has to
 * come last. Taps take another path: the point is resolved against the desktop or touch layout and
 * the target is pinned, which hovering can't replace. Positions used for drawing and for hit tests
 * are computed separately, so a change of spacing has to be made in both.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/escalation.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/hud/clipped_text.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/tower_info.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
double lh(double size) { return clippedLineHeight(size); }
// Overlap of a row with the half-open band [bt, bb). Both tests are strict, so a row that only
// touches an edge is skipped: in the band 100 to 200, a 22-high chip at 78 ends at 100 and isn't
// drawn.
bool visible(double bt, double bb, double top, double h) { return bt < top + h && top < bb; }

// Red serves Negative and also any value outside the three categories.
RGBA corruptionColor(data::CorruptionCategory c) {
    if (c == data::CorruptionCategory::Positive) return {80, 255, 120, 255};
    if (c == data::CorruptionCategory::Chaotic) return {180, 100, 255, 255};
    return {255, 80, 80, 255};
}

std::string_view corruptionCategoryLine(data::CorruptionCategory c) {
    switch (c) {
    case data::CorruptionCategory::Negative: return "Category: Negative";
    case data::CorruptionCategory::Positive: return "Category: Positive";
    case data::CorruptionCategory::Chaotic: return "Category: Chaotic";
    }
    // Reached only by a value that is none of the three enumerators; the switch has no default.
    return "Category: Unknown";
}

// The mark placed for a ring of radius r; the ring drawn wider where its
// letter stands taller than r (the readable floor lifts the letter in a small
// window), so it passes round the letter's stem and dot, not through them.
// Ring and letter about one centre, the whole pixel the letter is placed at.
void drawInfoMark(drovik::Image* dst, double cx, double cy, double r, double letterSize, bool hovered) {
    const RGBA c{255, 255, 255, uint8_t(hovered ? 255 : 180)};
    const auto [lw, lh] = ui::MeasureText("i", letterSize);
    // In a window scaled below 1 the gap is divided by the scale, so it keeps its width in window
    // pixels: at 0.5 it is 2.5 units. A scale of zero or less counts as 1.
    const double L = shapes::WindowScale(), clear = 1.25 / (L > 0 && L < 1 ? L : 1);  // over a window pixel
    // Half the diagonal of the letter's trimmed box, plus the gap, is the least radius that clears
    // it. A letter measured 6 by 20 gives half of hypot(2, 9.6), about 4.9, and 6.15 with a gap of
    // 1.25, which replaces a requested 4.84. The inner maxima keep a tiny letter from giving
    // negative sides.
    const double ring = std::max(r, 0.5 * std::hypot(std::max(0.0, lw - 4), std::max(0.0, 0.58 * lh - 2)) + clear);
    shapes::DrawPolygonOutline(dst, c, std::trunc(cx), std::trunc(cy), ring, 64, 0, 1);
    ui::DrawUITextCenteredSized(dst, "i", int(cx), int(cy), c, letterSize);
}

double tooltipWidth(const hudMetrics& m) { return m.phone() ? 320 : 340; }

// The callback does nothing because only the returned height is wanted. The result is never less
// than one line, so an empty text still takes up a row.
double rowHeight(std::string_view text, double width) {
    return std::max(lh(13), walkWrappedText(text, 0, [](std::string_view, int, bool) {}, width, 13));
}

// Returns a pointer into the live records, or null when none has this ID, so use it at once and
// don't keep it over a change of the records. Entries without a definition are skipped before
// their ID is read.
const activeSynergy* findSynergy(const World& w, std::string_view id) {
    for (const auto& a : w.towerSide.synergy.records)
        if (a.Def != nullptr && a.Def->ID == id) return &a;
    return nullptr;
}

}  // namespace

ui::SurfaceRect drawTowerInfoChipSurface(drovik::Image* dst, RGBA accent, RGBA face, double x, double y, double w,
                                         double h, double time, bool hovered) {
    return ui::DrawSurface(dst, x, y, w, h,
                           {.Accent = accent, .Fill = face, .Elevation = ui::SurfaceRaised,
                            .State = hovered ? ui::StateHover : ui::StateIdle, .AccentSide = ui::AccentLeft,
                            .Depth = 3, .Time = time});
}

ui::SurfaceRect drawTowerInfoTooltipSurface(drovik::Image* dst, RGBA accent, double x, double y, double w, double h,
                                            double time) {
    // The region reaches 5 past the left and top edges and 10 past the right and bottom: a
    // 340-wide tooltip at x 100 covers 95 to 450. It is handed over before the surface is drawn.
    const ui::ReadableRect flush{x - 5, y - 5, w + 15, h + 15};
    ui::FlushReadableRegions(dst, {&flush, 1});
    return ui::DrawSurface(dst, x, y, w, h,
                           {.Accent = accent, .Fill = {10, 15, 25, 230}, .Elevation = ui::SurfaceFloating,
                            .AccentSide = ui::AccentTop, .Depth = 5, .Time = time});
}

void gameplayHUD::drawChip(drovik::Image* dst, const sceneView& s, std::string_view label, RGBA c, bool hovered, double x,
                           double y, double w, double h) {
    // The face is the accent darkened to a fifth, or a third under the pointer: a channel of 255
    // becomes 51 or 85. Hovering also makes it more opaque.
    const RGBA face{uint8_t(c.R / (hovered ? 3 : 5)), uint8_t(c.G / (hovered ? 3 : 5)),
                    uint8_t(c.B / (hovered ? 3 : 5)), uint8_t(hovered ? 230 : 200)};
    drawTowerInfoChipSurface(dst, {c.R, c.G, c.B, 255}, face, x, y, w, h, s.world().time, hovered);
    // A chip deeper than 22 holds its label on two lines, its mark kept at its
    // size; above 100 % the mark grows by the scale from what its letter
    // reads at 100 %, its ring with it, and the label gives it the room.
    const double mark = ui::ReadableBaseSize(8);
    // With an ungrown mark in a 22-high chip, r is 4.84 and tw is w - 21.68. The label then gets
    // tw - 8, the same room chipLabelWidth gives, so the height chosen from that width fits the
    // text drawn here.
    const double r = 0.22 * std::min(h, 22.0) * ui::EffectiveTextSize(mark) / mark, tw = w - (12 + 2 * r);
    if (h > 22) {
        // Centres a block of two lines in the chip: at height 40 with 14-high lines the first
        // starts 6 below the top. This local lh hides the helper of the same name.
        const double lh = ui::TextHeight(10), top = y + (h - 2 * lh) / 2;
        walkWrappedText(label, 2, [&](std::string_view line, int i, bool more) {
            // The second line cut only where the label runs past both.
            const std::string_view rest = more && i == 1 ? label.substr(size_t(line.data() - label.data())) : line;
            // For an overflowing second line, rest runs on to the label's end, so the truncation
            // sees text that is too long and cuts it. The offset is a pointer difference, which is
            // valid only while the wrapped lines are views into label itself.
            const auto cut = ui::TruncateUIText(rest, tw - 8, 10);
            const double cw = ui::MeasureText(cut, 10).first;
            ui::drawUITextTwinned(dst, cut, white, x + 6 + (tw - cw) / 2, top + i * lh, 10);
        }, tw - 8, 10);
    } else {
        const auto cut = ui::TruncateUIText(label, tw - 8, 10);
        ui::DrawUITextInBoxSized(dst, cut, white, x + 6, y, tw, h, 10);
    }
    drawInfoMark(dst, x + w - r - 4, y + h / 2, r, mark, hovered);
}

void gameplayHUD::drawTowerXPPerkInfoCard(drovik::Image* dst, const sceneView& s, bool hovered, double x, double y,
                                          double w, double h, double bt, double bb, const towerXPPerkCard& card,
                                          int lines) {
    if (dst == nullptr) return;
    const bool phone = currentHUDMetrics().phone();
    const RGBA c = card.color;
    // Hovering takes precedence over the active state. A larger divisor gives a darker face, so an
    // inactive card is the dimmest of the three.
    const int div = hovered ? 4 : card.active ? 6 : 8;
    const RGBA face{uint8_t(c.R / div), uint8_t(c.G / div), uint8_t(c.B / div),
                    uint8_t(hovered ? 220 : card.active ? 190 : 130)};
    drawTowerInfoChipSurface(dst, {c.R, c.G, c.B, uint8_t(card.active ? 190 : 120)}, face, x, y, w, h,
                             s.world().time, hovered);
    const double body = ui::ReadableBaseSize(phone ? 10 : 11), small = perkDescriptionSize(phone);
    // The badge is measured first because it is right-aligned and the title gets what it leaves: w
    // - 24 - bw, which is 8 at each side and 8 between them.
    const double bw = ui::MeasureText(card.badge, small).first;
    ui::drawUITextTwinned(dst, card.badge, c, x + w - 8 - bw, y + 8, small);
    ui::drawUITextTwinned(dst, ui::TruncateUIText(card.title, w - 24 - bw, body), white, x + 8, y + 8, body);
    // Without growth the description starts 26 below the card's top, or 25 on the phone. The
    // title's growth is added so the larger title doesn't run into it, and lines outside bt to bb
    // are clipped.
    drawUITextWrappedMaxLinesClipped(dst, card.description, {255, 255, 255, 170}, lines, x + 8,
                                     y + 8 + (phone ? 10 : 11) + 7 + ui::ReadableBaseGrowth(phone ? 10 : 11), w - 16,
                                     small, bt, bb);
    // Above 100 % the mark grows with the scale from what its letter reads at
    // 100 %, its ring about it, in the corner the deepened card gives it.
    const double mark = ui::ReadableBaseSize(7), r = (phone ? 3.5 : 4) * ui::EffectiveTextSize(mark) / mark;
    drawInfoMark(dst, x + w - 8 - r, y + h - 8 - r, r, mark, hovered);
}

// Fills the card and, for an endless tower at level 5 or above with pseudo levels, swaps in the
// longer description. That text is built in the shared labelBuf, which is cleared first because
// the helper appends. On false there is no card to draw.
bool gameplayHUD::sceneTowerPerkCard(const Tower& t, towerXPPerkCard& card) {
    if (!towerXPPerkCardForTower(infoText, &t, card)) return false;
    if (card.level >= 5 && t.IsEndlessMode && t.XPPseudoLevel > 0) {
        towerInfoTip.labelBuf.clear();
        appendEndlessPerkDescription(towerInfoTip.labelBuf, &t, card.description);
        card.description = ui::FrameString(towerInfoTip.labelBuf);
    }
    return true;
}

// Walks the column from top to bottom and returns the y below the last section, or y unchanged
// when the tower has none. Sections outside the band are not drawn but still advance y, so
// scrolling never shifts the rest. At 100 % a perk card, two one-line synergy chips and a
// corruption take 82 + 14 + 52 + 40 = 188.
double gameplayHUD::drawTowerInfoChips(drovik::Image* dst, const sceneView& s, const hudInputs& in, const Tower& t,
                                       double x, double y, double w, double bt, double bb) {
    const World& world = s.world();
    auto& tip = towerInfoTip;
    const double g = chipCaptionGrowth();
    towerXPPerkCard card;
    if (sceneTowerPerkCard(t, card)) {
        if (visible(bt, bb, y, 14 + g))
            ui::drawUITextTwinned(dst, "PERK", card.color, towardZero(x), towardZero(y), ui::ReadableBaseSize(10));
        // Lines as measured: from the card's own description, an endless run's addition cut to them.
        const bool phone = currentHUDMetrics().phone();
        const int lines = perkDescriptionLines(infoText, t, phone, w);
        const double k = perkCardGrowth(phone, lines);
        // The same rectangle is used for drawing, for the hover test and as the tooltip's anchor.
        const UIRect r{x, y + 14 + g, w, 64 + k};
        if (visible(bt, bb, r.Y, r.H)) {
            const bool hov = hovered(in, r);
            drawTowerXPPerkInfoCard(dst, s, hov, r.X, r.Y, r.W, r.H, bt, bb, card, lines);
            // A pinned tooltip keeps its target; hovering another chip changes its look but not
            // the tooltip.
            if (hov && !tip.sticky) tip.hover(towerInfoPerks, t.ID, r);
        }
        // 82 is the 14 of the caption, the card's 64 and a gap of 4.
        y += 82 + g + k;
    }
    bool any = false;
    double row = 0;
    for (const auto& a : world.towerSide.synergy.records) {
        if (a.Def == nullptr || !synergyHasTower(world, a, &t)) continue;
        // The caption is drawn at the first synergy that holds this tower, so a tower in none
        // leaves no empty heading.
        if (!any) {
            any = true;
            if (visible(bt, bb, y, 14 + g))
                ui::drawUITextTwinned(dst, "SYNERGIES", cyan, towardZero(x), towardZero(y), ui::ReadableBaseSize(10));
            row = y + 14 + g;
        }
        const UIRect r{x, row, w, synergyChipHeight(world, a, t, w)};
        if (visible(bt, bb, r.Y, r.H)) {
            const bool hov = hovered(in, r);
            // One buffer serves all the labels in turn, so it must be emptied before each is
            // built.
            tip.labelBuf.clear();
            appendTowerSynergyChipLabel(tip.labelBuf, world, &a, &t);
            const auto label = ui::FrameString(tip.labelBuf);
            const auto& col = a.Def->Color;
            drawChip(dst, s, label, {col.R, col.G, col.B, 255}, hov, r.X, r.Y, r.W, r.H);
            if (hov && !tip.sticky) tip.hover(towerInfoSynergy, t.ID, r, a.Def->ID);
        }
        row += r.H + 4;
    }
    // row was never set if no synergy matched, so y moves only when one did.
    if (any) y = row;
    const int64_t e = int64_t(t.CorruptionEffect);
    // This test must stay ahead of the table lookup: it lets through only 1 to 15, which keeps the
    // index in range.
    if (!corruptionChipShown(e)) return y;
    const auto& def = data::CorruptionEffects()[size_t(e)];
    const RGBA c = corruptionColor(def.Category);
    if (visible(bt, bb, y, 14 + g))
        ui::drawUITextTwinned(dst, "CORRUPTION", c, towardZero(x), towardZero(y), ui::ReadableBaseSize(10));
    const UIRect r{x, y + 14 + g, w, 22};
    if (visible(bt, bb, r.Y, r.H)) {
        const bool hov = hovered(in, r);
        drawChip(dst, s, def.Name, c, hov, r.X, r.Y, r.W, r.H);
        // drawTowerInfoTooltip uses the stored ID as an index into the same table, so each
        // definition's ID has to equal its row for chip and tooltip to agree.
        if (hov && !tip.sticky) tip.hover(towerInfoCorruption, t.ID, r, {}, def.ID);
    }
    // 14 for the caption, 22 for the chip and a gap of 4.
    return y + 40 + g;
}

void gameplayHUD::beginTowerInfoFrame(const sceneView& s) {
    auto& tip = towerInfoTip;
    const auto& sel = s.inputView().sel;
    const Tower* placed = sel.placed.get();
    // A pin lives only while the upgrade UI shows exactly the one tower it was set on. The null
    // test stands before the ID comparison because that reads through placed.
    if (tip.sticky && (!sel.showingUpgradeUI || placed == nullptr || sel.towers.size() != 1 ||
                       tip.towerID != placed->ID)) {
        tip.clear();
    }
    // Resetting the kind alone is enough to hide the tooltip; the other fields are ignored until a
    // chip sets them again.
    if (!tip.sticky) tip.kind = towerInfoNone;
}

// Each case first adds up its height, then places the box, draws the surface and last the text,
// since the position depends on the full size. A target that no longer exists draws nothing.
void gameplayHUD::drawTowerInfoTooltip(drovik::Image* dst, const sceneView& s) {
    if (dst == nullptr) return;
    auto& tip = towerInfoTip;
    const World& world = s.world();
    const hudMetrics m = currentHUDMetrics();
    const double W = tooltipWidth(m), textW = W - 20, time = world.time;
    // The title band: 10 of padding, one line at size 15 and 5 below it. Every case starts its
    // body at this offset.
    const double head = 10 + lh(15) + 5;
    switch (tip.kind) {
    case towerInfoPerks: {
        const Tower* t = s.inputView().sel.placed.get();
        // The kind may have been set for another tower; without this check the rows of the present
        // one would appear at the old anchor.
        if (t == nullptr || t->ID != tip.towerID) return;
        const size_t n = towerPerkTooltipRows(infoText, t, tip.perkRows, tip.labelBuf);
        if (n == 0) return;
        double H = head + 10;
        for (size_t i = 0; i < n; ++i) {
            // A row is its title line, 4 more and the wrapped description, with a further 4 before
            // the next. With 16-high lines and a two-line description it is 52, so the box grows
            // by 56. The heights are kept so that drawing needn't wrap the text again to advance.
            tip.perkHeights[i] = rowHeight(tip.perkRows[i].Description, textW) + lh(13) + 4;
            H += tip.perkHeights[i] + 4;
        }
        const auto [x, y] = placeTowerInfoTooltip(m, tip, W, H);
        // The first row's colour tints the whole tooltip, even when that row is inactive; the
        // return on n == 0 makes the access valid.
        const RGBA accent = tip.perkRows[0].Color;
        drawTowerInfoTooltipSurface(dst, accent, x, y, W, H, time);
        ui::drawUITextTwinned(dst, "ACTIVE PERKS", accent, towardZero(x + 10), towardZero(y + 10), 15);
        double r = y + head;
        for (size_t i = 0; i < n; ++i) {
            const auto& row = tip.perkRows[i];
            // A level that isn't active keeps its description in white, and only its title turns
            // grey.
            ui::drawUITextTwinned(dst, row.Title, row.Active ? row.Color : perkGrey, towardZero(x + 10), towardZero(r), 13);
            drawUITextWrappedClipped(dst, row.Description, white, x + 10, r + lh(13), textW, 13, y, y + H);
            r += tip.perkHeights[i] + 4;
        }
        return;
    }
    case towerInfoUltLocked: {
        static constexpr std::string_view body =
            "Invest skill points in this tower's skill tree to unlock its ultimate ability.";
        const double H = head + rowHeight(body, textW) + 10;
        const auto [x, y] = placeTowerInfoTooltip(m, tip, W, H);
        drawTowerInfoTooltipSurface(dst, yellow, x, y, W, H, time);
        ui::drawUITextTwinned(dst, "ULTIMATE LOCKED", yellow, towardZero(x + 10), towardZero(y + 10), 15);
        drawUITextWrappedClipped(dst, body, white, x + 10, y + head, textW, 13, y, y + H);
        return;
    }
    case towerInfoSynergy: {
        // The synergy is looked up by ID again each time, since a pinned one can dissolve between
        // frames. Both the live record and its prepared text are needed.
        const activeSynergy* a = findSynergy(world, tip.synergyID);
        auto it = a != nullptr ? infoText.synergy.find(std::string_view(tip.synergyID)) : infoText.synergy.end();
        if (a == nullptr || it == infoText.synergy.end()) return;
        const auto& text = it->second;
        const bool plus = a->IsPlus && !text.plus.empty();
        double H = head + 10;
        // Measuring and drawing share this walk, so both see the same rows in the same order.
        // Partners and the plus line are left out when empty; the radius row is always passed.
        auto forRows = [&](auto&& f) {
            if (!text.partners.empty()) f(std::string_view(text.partners), white);
            for (const auto& e : text.effects) f(std::string_view(e), white);
            if (plus) f(std::string_view(text.plus), gold);
            f(std::string_view(text.radius), white);
        };
        forRows([&](std::string_view row, RGBA) { H += rowHeight(row, textW) + 4; });
        const auto [x, y] = placeTowerInfoTooltip(m, tip, W, H);
        const RGBA c{a->Def->Color.R, a->Def->Color.G, a->Def->Color.B, 255};
        drawTowerInfoTooltipSurface(dst, c, x, y, W, H, time);
        ui::drawUITextTwinned(dst, a->Def->Name, c, towardZero(x + 10), towardZero(y + 10), 15);
        double r = y + head;
        forRows([&](std::string_view row, RGBA col) {
            drawUITextWrappedClipped(dst, row, col, x + 10, r, textW, 13, y, y + H);
            r += rowHeight(row, textW) + 4;
        });
        return;
    }
    case towerInfoCorruption: {
        // Checked again here because the ID comes from the stored state, not straight from the
        // tower; a negative value would turn into a huge index.
        if (tip.corruptID < 0 || tip.corruptID >= 16) return;
        const auto& def = data::CorruptionEffects()[size_t(tip.corruptID)];
        if (def.Name.empty()) return;
        const RGBA c = corruptionColor(def.Category);
        const double H = head + lh(13) + 4 + rowHeight(def.Description, textW) + 10;
        const auto [x, y] = placeTowerInfoTooltip(m, tip, W, H);
        drawTowerInfoTooltipSurface(dst, c, x, y, W, H, time);
        ui::drawUITextTwinned(dst, def.Name, c, towardZero(x + 10), towardZero(y + 10), 15);
        ui::drawUITextTwinned(dst, corruptionCategoryLine(def.Category), white, towardZero(x + 10), towardZero(y + head), 13);
        drawUITextWrappedClipped(dst, def.Description, white, x + 10, y + head + lh(13) + 4, textW, 13, y, y + H);
        return;
    }
    case towerInfoNone: return;
    }
}

// Rebuilds the panel's vertical layout down to the ultimate row and the chips below it. With g at
// 22 a row is 42 high and u starts 134 below the panel's top; the mode and targeting rows each
// push it 48 further, to 230 with both.
towerInfoTarget gameplayHUD::desktopTowerInfoTargetUnderPoint(const sceneView& s, const Tower& t, double x, double y) {
    const auto l = upgradePanelPlace(s, t);
    const double g = lh(18), rh = 20 + g;
    double u = l.y + 10 + 3 * g + 10 + rh + 6;
    if (t.AvailableModeCount >= 2) u += 6 + rh;
    if (l.targetingRow) u += 6 + rh;
    const UIRect ult{l.x + 10, u, l.w - 20, rh};
    // Only a locked ultimate is a target. Once it is unlocked, a point on its row goes on to the
    // chip test.
    if (!t.UltUnlocked && insideInclusive(ult, x, y)) return {towerInfoUltLocked, {}, 0, ult};
    if (measureChipsHeight(infoText, s.world(), t, l.w - 20) <= 0) return {};
    const double c = u + rh + 10 + upgradeXPTrackHeight() + 6;
    // The chips start below the ultimate row and the XP track. The band is far wider than the
    // column, so in effect nothing is cut off here, unlike in the scrolling touch panel.
    return infoChipUnderPointInLayout(infoText, s.world(), t, x, y, l.x + 10, c, l.w - 20, c - 1000, c + 10000);
}

// The chips of the docked touch panel begin 24 px below its content area's
// top, moved up by its scroll; only their parts inside the area count.
static double touchChipsTop(const sceneView& s, const phoneControlRect& content) {
    return content.Y + 4 + 20 - s.inputView().phone.upgradePanel.scrollOffset;
}

void gameplayHUD::drawPhoneUpgradeChips(drovik::Image* dst, const sceneView& s, const hudInputs& in,
                                        const hudMetrics& m) {
    const Tower* t = phoneUpgradePanelTower(s);
    if (dst == nullptr || t == nullptr || t->Def == nullptr) return;
    phoneControlRect p = phoneUpgradePanelRect(m);
    if (p.W <= 0 || p.H <= 0) return;
    // With the panel as it slides in.
    const double slide = std::clamp(s.presentation().uiAnim.upgradePanelSlide, 0.0, 1.0);
    // The offset falls with the cube of what is left: half way in, the panel still stands an
    // eighth of its width to the right. From 0.9 on it is at most a thousandth, and is dropped.
    if (slide < 0.9) p.X += std::pow(1 - slide, 3) * p.W;
    const phoneControlRect c = phoneUpgradeLayout(s, t, p).content;
    if (c.W <= 0 || c.H <= 0) return;
    // The clip keeps scrolled chips inside the content area, with coordinates still those of the
    // whole screen. Null means there is nothing to draw into.
    drovik::Image* box = phoneControlClip(dst, clipView, c);
    if (box == nullptr) return;
    (void)drawTowerInfoChips(box, s, in, *t, c.X, touchChipsTop(s, c), c.W, c.Y, c.Bottom());
    // Released only after the last draw, because box was obtained through clipView.
    clipView.Reset();
}

// Chips are tried first and only inside the content area, so parts scrolled out of it can't be
// hit. A point that finds no chip may still meet the locked ultimate's button, tested with the
// panel at its resting place.
towerInfoTarget gameplayHUD::touchTowerInfoTargetUnderPoint(const sceneView& s, const Tower& t, const hudMetrics& m,
                                                             double x, double y) {
    const phoneUpgradePanelLayout l = phoneUpgradeLayout(s, &t, phoneUpgradePanelRect(m));
    const phoneControlRect& c = l.content;
    if (c.ContainsHalfOpen(x, y)) {
        const double top = touchChipsTop(s, c);
        const auto hit = infoChipUnderPointInLayout(infoText, s.world(), t, x, y, c.X, top, c.W, c.Y, c.Bottom());
        if (hit.kind != towerInfoNone) return hit;
    }
    if (t.UltUnlocked) return {};
    const auto ult = phoneUpgradeActionRect(s, m, &t, phoneUpgradeActionKind::ultimate);
    // The rectangle is optional, so it is tested before it is read.
    if (!ult || !ult->ContainsInclusive(x, y)) return {};
    return {towerInfoUltLocked, {}, 0, {ult->X, ult->Y, ult->W, ult->H}};
}

towerInfoTarget gameplayHUD::towerInfoTargetUnderPoint(const sceneView& s, const Tower* t, double x, double y) {
    if (t == nullptr) return {};
    const hudMetrics m = currentHUDMetrics();
    // The tablet draws the desktop panel, so it is hit where that one is drawn.
    if (m.phone()) return touchTowerInfoTargetUnderPoint(s, *t, m, x, y);
    return desktopTowerInfoTargetUnderPoint(s, *t, x, y);
}

// Pins the tooltip to a target, replacing any earlier pin. A null tower or an empty kind changes
// nothing, so this can't be used to unpin.
void gameplayHUD::setStickyTowerInfoTooltip(towerInfoKind kind, const Tower* t, std::string_view synergy,
                                            int64_t corrupt, const UIRect& anchor) {
    if (t == nullptr || kind == towerInfoNone) return;
    auto& tip = towerInfoTip;
    tip.kind = kind;
    // The ID is copied into the state's own string, so the pin doesn't depend on the text the
    // caller's view points to.
    tip.synergyID.assign(synergy);
    tip.corruptID = corrupt;
    tip.towerID = t->ID;
    tip.anchorX = anchor.X, tip.anchorY = anchor.Y, tip.anchorW = anchor.W, tip.anchorH = anchor.H;
    tip.sticky = true;
}

// Returns whether the tap was used up. A tap on a target pins it, even over another pin; a tap
// elsewhere closes an open pin and still counts as used, so it doesn't also act on what lies
// beneath. Only a miss with nothing pinned returns false. A null tower has no target but can still
// close a pin.
bool gameplayHUD::handleTowerInfoTooltipTap(const sceneView& s, const Tower* t, double x, double y) {
    const auto target = towerInfoTargetUnderPoint(s, t, x, y);
    if (target.kind != towerInfoNone) {
        setStickyTowerInfoTooltip(target.kind, t, target.synergyID, target.corruptID, target.anchor);
        requestHaptic(s, hapticModeCycle);  // the pin's light pulse
        return true;
    }
    if (towerInfoTip.sticky) {
        towerInfoTip.clear();
        return true;
    }
    return false;
}

}  // namespace hw::gameplay::hud
