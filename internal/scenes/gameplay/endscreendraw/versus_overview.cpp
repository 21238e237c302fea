/*
 * Draws the overview of a finished versus match: a strip of four figures on top, a verdict card at
 * the left and a card of per-arena numbers at the right. drawVersusOverview takes one set of facts
 * from the scene, derives all card edges from the content rectangle and hands the strip and the
 * label-value rows to the two helpers. Whether the facts hold a live pair decides the path: a live
 * pair gets the career block and two arena columns, otherwise a legacy snapshot is drawn and the
 * method returns early. Number strings go through the drawer's shared text member, and each card
 * is drawn before its contents so that these lie on top.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/endscreendraw/draw.hpp"
#include "internal/scenes/gameplay/endscreendraw/kit.hpp"
#include "internal/scenes/gameplay/versus/endscreen.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/versusrules/career.hpp"

namespace hw::gameplay::endscreen {

namespace {

using kit::fade;
using kit::labelColor;
using kit::mutedColor;
using kit::windowLift;
using ui::RGBA;

// Cyan marks the first seat and magenta the second in both layouts. The career block reuses them
// for a plain rank line and a rank-up, and defeatColor for a failed save.
constexpr RGBA versusOverviewCyan{0, 255, 255, 255}, magenta{255, 0, 255, 255}, victoryColor{0, 255, 100, 255},
    defeatColor{255, 50, 50, 255}, versusOverviewStripFace{30, 40, 50, 255}, separator{60, 80, 100, 255},
    divider{60, 100, 140, 255};

// The local verdict's word and colour.
std::pair<std::string_view, RGBA> verdictOf(uint8_t result, int localSeat, RGBA accent) {
    // Checked first, so that values above 3 read as pending too and the seat test below sees only
    // 1 and 2.
    if (result == 0 || result > 3) return {"RESULT PENDING", accent};
    if (result == 3) return {"DRAW", versusOverviewCyan};
    // Result 1 is a win for seat 0 and 2 a win for seat 1. Result 1 seen from seat 0 compares
    // false with false, a victory; seen from seat 1 it compares false with true and falls through
    // to DEFEAT.
    if ((result == 2) == (localSeat == 1)) return {"VICTORY", victoryColor};
    return {"DEFEAT", defeatColor};
}

// The glow a career frame lends the verdict.
RGBA frameGlow(std::string_view frame, RGBA verdict) {
    // The glow is independent of the outcome: a win under SUDDEN DEATH keeps its green word but
    // glows red. An unlisted frame glows in the verdict's own colour.
    if (frame == "RESONANT") return {255, 150, 0, 255};
    if (frame == "SUDDEN DEATH") return {255, 50, 50, 255};
    if (frame == "MIRROR MASTER") return {255, 255, 0, 255};
    return verdict;
}

// A row label at its lifted size where it fits, else at what it reads at 100 %.
double roomyLabel(std::string_view text, double size, double maxW, double maxH) {
    // The lifted size is taken only if both width and height fit; there is no step between it and
    // the fallback.
    const double grown = size * windowLift();
    if (windowLift() > 1 && ui::MeasureText(text, grown).first <= maxW && ui::TextHeight(grown) <= maxH) return grown;
    return ui::ReadableBaseSize(size);
}

// How far the rank's XP band is filled.
double rankProgress(int64_t rank, int64_t xp) {
    // A rank below 1 counts as 1. Rank 15 has no following threshold to measure against, so its
    // bar is full whatever the XP.
    const int r = int(std::clamp<int64_t>(rank, 1, 15));
    if (r > 14) return 1;
    const int64_t lo = versus::VersusCareerXPForRank(r), hi = versus::VersusCareerXPForRank(r + 1);
    // An empty or reversed band would make the division below meaningless, so it counts as filled.
    if (hi <= lo) return 1;
    // In a band from 100 to 300, 150 XP gives 50 / 200 = 0.25. XP outside the band stops at an
    // empty or full bar.
    return std::clamp(double(xp - lo) / double(hi - lo), 0.0, 1.0);
}

}  // namespace

void endScreenDrawer::drawMetricStrip(drovik::Image* dst, RGBA accent, endScreenRect r, double o,
                                      const std::array<std::string_view, 4>& labels,
                                      const std::array<std::string_view, 4>& values) {
    ui::SurfaceStyle st;
    st.Accent = fade(accent, 145, o), st.Fill = fade(versusOverviewStripFace, 185, o), st.Elevation = ui::SurfaceRecessed;
    st.State = ui::StateIdle, st.AccentSide = ui::AccentTop, st.Depth = 3, st.Time = surfaceTime;
    const ui::SurfaceRect in = ui::DrawSurface(dst, r.x, r.y, r.w, r.h, st);
    // The cells share the inner rectangle that DrawSurface returns, not r, so they follow whatever
    // room the surface's edge leaves.
    const double cw = in.W / 4;
    for (size_t i = 0; i < 4; ++i) {
        const endScreenRect cell{in.X + double(i) * cw, in.Y, cw, in.H};
        // Separators stand only between cells, hence none before the first.
        if (i > 0) shapes::DrawLine(dst, fade(separator, 160, o), cell.x, in.Y + 9, cell.x, in.Y + in.H - 9, 1);
        const kit::metricStack m =
            kit::computeEndScreenMetricStack(labels[i], values[i], cell, 10, 5, 3, 9 * windowLift(), 8, 15, 12);
        ui::drawUITextTwinned(dst, labels[i], fade(labelColor, 205, o), std::trunc(m.labelX), std::trunc(m.labelY),
                              m.labelSize);
        ui::DrawVaveText(dst, values[i], fade(accent, 250, o), m.valueX, m.valueY, m.valueSize, 1.2);
    }
}

void endScreenDrawer::drawEndScreenMetricPair(drovik::Image* dst, std::string_view label, std::string_view value,
                                              double x, double y, double w, double o, RGBA colour) {
    // The value is measured first because it is right-aligned to x + w and the label may use only
    // what remains, less a gap of 8. With w 240 and a value 40 wide, the label's lifted size must
    // fit in 192.
    const double vw = ui::MeasureVaveText(value, 14);
    ui::drawUITextTwinned(dst, label, fade(labelColor, 205, o), std::trunc(x), std::trunc(y),
                          roomyLabel(label, 9, w - vw - 8, 30));
    ui::DrawVaveText(dst, value, fade(colour, 250, o), x + w - vw, y - 2, 14, 1.2);
}

void endScreenDrawer::drawVersusOverview(drovik::Image* dst, const sceneOverlayView& s, RGBA accent, double o,
                                         const endScreenLayout& l) {
    const versusEndScreenFacts f = versusEndScreenFactsOf(s);
    const endScreenRect& c = l.content;
    const double A = std::max(0.0, c.w - 28), L = c.x + 14, T = c.y + 102;
    // The strip ends at c.y + 88, so T leaves a gap of 14 under it. For a content height of 500
    // the cards are 384 high and end 14 above the content's bottom; a content too short for them
    // gives height 0, not a negative one.
    const double cardH = std::max(0.0, std::max(0.0, c.h - 28) + c.y + 14 - T);
    const double bottom = T + cardH;
    const bool live = f.live.has_value();
    const double V = std::max(0.0, (live ? 0.46 : 0.52) * (A - 14));
    // The right card takes what the left one and the gap of 14 leave. With A at 1000 a live
    // verdict card is about 454 wide and this one about 532.
    const double Lc = L + V + 14, Wc = std::max(0.0, A - V - 14);
    const auto [word, wordColour] = verdictOf(f.result, f.localSeat, accent);

    std::array<std::string_view, 4> labels{}, values{};
    if (live) {
        const auto& rows = f.live->rows;
        labels = {"P1 CORE", f.live->botMatch ? "BOT CORE" : "P2 CORE", "P1 WAVE",
                  f.live->botMatch ? "BOT WAVE" : "P2 WAVE"};
        // The four views are drawn only after the last one is made, so each frameIntText result
        // has to stay valid across the later calls.
        values = {text.frameIntText("", rows[0].lives, ""), text.frameIntText("", rows[1].lives, ""),
                  text.frameIntText("", rows[0].waves, ""), text.frameIntText("", rows[1].waves, "")};
    } else {
        labels = {"P1 DAMAGE", "P2 DAMAGE", "MARGIN", "WAVES"};
        // The margin is absolute: 120 against 200 shows 80, whichever seat leads.
        values = {text.frameIntText("", f.seatScore[0], ""), text.frameIntText("", f.seatScore[1], ""),
                  text.frameIntText("", std::llabs(f.seatScore[0] - f.seatScore[1]), ""),
                  text.frameIntText("", f.wave, "")};
    }
    drawMetricStrip(dst, accent, {L, c.y + 14, A, 74}, o, labels, values);

    kit::drawCard(dst, "MATCH VERDICT", {L, T, V, cardH}, accent, o, surfaceTime);
    const versus::present::versusCareerPresentation* career = f.career;
    if (live && career != nullptr && career->ziziduVerdictGlow) {
        ui::DrawVaveTextGlow(dst, word, kit::onCard(wordColour, 255, o), L + 18, T + 58, 25, 2.4,
                             fade(frameGlow(career->frame, wordColour), 150, o));
    } else {
        ui::DrawVaveText(dst, word, kit::onCard(wordColour, 255, o), L + 18, T + 58, 25, 1.5);
    }
    // The verdict's lines start below the word by what the word grows; in a
    // small window they keep the reference window's size, the card has the room.
    const double bodyY = T + 102 + ui::VaveTextGrowth(25), bodySize = 12 * windowLift();

    if (!live) {
        const std::string_view body = f.result == 3
                                          ? "The recorded compatibility match ended without a winner."
                                          : "This compatibility result follows the rules sealed into its original match contract.";
        ui::DrawUITextWrappedMaxLines(dst, body, fade(labelColor, 220, o), 4, L + 18, bodyY, V - 36, bodySize);
        kit::drawCard(dst, "RECORDED FIELD SNAPSHOT", {Lc, T, Wc, cardH}, accent, o, surfaceTime);
        const double pw = std::max(0.0, Wc - 32);
        drawEndScreenMetricPair(dst, "CORE INTEGRITY", text.frameIntText("", f.lives, ""), Lc + 16, T + 54, pw, o,
                                accent);
        drawEndScreenMetricPair(dst, "P1 ACTIVE DEFENSES", text.frameIntText("", f.seatTowers[0], ""), Lc + 16, T + 88,
                                pw, o, versusOverviewCyan);
        drawEndScreenMetricPair(dst, "P2 ACTIVE DEFENSES", text.frameIntText("", f.seatTowers[1], ""), Lc + 16,
                                T + 122, pw, o, magenta);
        // The legacy layout ends here, so the code below may dereference f.live.
        return;
    }

    const versus::present::versusEndScreenSummary& sum = *f.live;
    const double bodyH =
        ui::DrawUITextWrappedMaxLines(dst, sum.verdictDetail(), fade(labelColor, 220, o), 5, L + 18, bodyY, V - 36, bodySize);

    // The career block needs 72 px under its top, its next line 86; it
    // keeps below the verdict's lines as they grow with the text scale, and
    // its lines step down by what those above them grow.
    const double U = std::max(T + 192, bodyY + bodyH + 18);
    // statusDy is what the heading grows and moves the status line; barDy adds that line's own
    // growth and moves the bar and the next line.
    const double statusDy = ui::ReadableBaseGrowth(10), barDy = statusDy + ui::ReadableBaseGrowth(12);
    const versus::live::VersusCareerMatchState* cr = f.careerResult;
    // Without a career result, or with too little height left in the card, the whole block is left
    // out rather than drawn past the edge.
    if (cr != nullptr && bottom - U >= 72 + barDy) {
        ui::drawUITextTwinned(dst, "MIRROR CAREER", fade(labelColor, 220, o), std::trunc(L + 18), std::trunc(U),
                              ui::ReadableBaseSize(10));
        RGBA status = mutedColor;
        std::string& b = text.begin();
        // A saved result wins over an error text. A rise from 3 to 4 with 210 XP reads "RANK 4
        // ACHIEVED   +210 XP"; ranks below 2 are shown as 1.
        if (cr->persisted) {
            const bool rose = cr->previousRank < cr->newRank;
            status = rose ? magenta : versusOverviewCyan;
            b += "RANK ";
            hud::appendInt(b, cr->newRank < 2 ? 1 : cr->newRank);
            b += rose ? " ACHIEVED   +" : "   +";
            hud::appendInt(b, cr->xpAwarded);
            b += " XP";
        } else if (!cr->errorText.empty()) {
            status = defeatColor;
            b += "CAREER SAVE PENDING";
        } else {
            b += "CAREER RESULT PENDING";
        }
        ui::drawUITextTwinned(dst, text.finish(), fade(status, 255, o), std::trunc(L + 18),
                              std::trunc(U + 19 + statusDy), ui::ReadableBaseSize(12));
        ui::SurfaceStyle st;
        st.Accent = fade(status, 180, o), st.Elevation = ui::SurfaceRecessed, st.State = ui::StateIdle;
        st.AccentSide = ui::AccentLeft, st.Depth = 3, st.Fixed = true, st.Time = surfaceTime;
        const ui::SurfaceRect bar = ui::DrawSurface(dst, L + 18, U + 42 + barDy, V - 36, 12, st);
        // Until the career is saved the track stays empty, as the new rank and XP are not yet
        // confirmed.
        if (cr->persisted && bar.W > 0) {
            const double fill = rankProgress(cr->newRank, cr->newXP);
            if (fill > 0) shapes::DrawRect(dst, fade(status, 190, o), bar.X, bar.Y, bar.W * fill, bar.H);
        }
        if (bottom - U >= 86 + barDy + ui::ReadableBaseGrowth(9)) {
            std::string_view next;
            // The result's own unlock label goes first. Otherwise the first unlock exactly one
            // rank up is named, and if that rank has none the line is skipped.
            if (!cr->unlockLabel.empty()) {
                next = cr->unlockLabel;
            } else if (cr->persisted) {
                for (const versus::VersusCareerUnlock& u : versus::VersusCareerUnlocks()) {
                    if (u.Rank != cr->newRank + 1) continue;
                    std::string& nb = text.begin();
                    nb += "NEXT // RANK ";
                    hud::appendInt(nb, u.Rank);
                    nb += " \u00b7 ";
                    nb += u.Name;
                    hud::asciiUpperInPlace(nb);
                    next = text.finish();
                    break;
                }
            }
            if (!next.empty())
                ui::drawUITextTwinned(dst, next, fade(labelColor, 220, o), std::trunc(L + 18), std::trunc(U + 62 + barDy),
                                      ui::FitUIFontSize(next, V - 36, ui::ReadableBaseSize(9), 6));
        }
    }

    kit::drawCard(dst, "ISOLATED ARENAS", {Lc, T, Wc, cardH}, accent, o, surfaceTime);
    // The 46 are two side margins of 16 and the gap of 14 between the columns; a card 532 wide
    // gives columns of 243.
    const double C = std::max(0.0, (Wc - 46) * 0.5);
    // Above 100 % the rows stand below the columns' titles by what those grow
    // past their 100 % line, keeping their 100 % gap under them.
    const double titleDy = std::max(0.0, ui::VaveTextHeight(11) - 1.35 * ui::ReadableBaseSize(11));
    constexpr std::string_view pairLabels[4] = {"CORE INTEGRITY", "WAVE REACHED", "ACTIVE TOWERS", "DAMAGE DEALT"};
    for (size_t j = 0; j < 2; ++j) {
        const versus::present::versusEndScreenRow& row = sum.rows[j];
        const RGBA col = j == 0 ? versusOverviewCyan : magenta;
        const double x = Lc + 16 + (C + 14) * double(j);
        ui::DrawVaveText(dst, j == 0 ? "P1 ARENA" : sum.botMatch ? "BOT ARENA" : "P2 ARENA", fade(col, 255, o), x,
                         T + 51, 11, 1.1);
        const int64_t figures[4] = {row.lives, row.waves, row.towers, row.score};
        // Rows are 34 apart, so the last begins 102 below the first. All of them shift by titleDy,
        // as does the divider's lower end, which also stops 14 above the card's bottom.
        for (size_t k = 0; k < 4; ++k)
            drawEndScreenMetricPair(dst, pairLabels[k], text.frameIntText("", figures[k], ""), x,
                                    T + 82 + titleDy + 34 * double(k), C, o, col);
    }
    shapes::DrawLine(dst, fade(divider, 100, o), Lc + Wc / 2, T + 48, Lc + Wc / 2,
                     std::min(bottom - 14, T + 224 + titleDy), 1);
}

}  // namespace hw::gameplay::endscreen
