#include "internal/scenes/gameplay/endscreendraw/coop_cards.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "internal/core/format.hpp"
#include "internal/scenes/gameplay/endscreendraw/kit.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"

namespace hw::gameplay::endscreen {

namespace {

using kit::fade;
using ui::RGBA;
constexpr RGBA cyan{0, 255, 255, 255}, green{0, 255, 100, 255}, yellow{255, 255, 0, 255}, muted{150, 170, 200, 255};
constexpr std::string_view cardTitle = "COMMAND SUITE PROGRESSION";

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A heading cut with ".." to the width at its size.
std::string cutHeading(std::string_view text, double maxW, double size) {
    if (ui::MeasureVaveText(text, size) <= maxW) return std::string(text);
    std::string t(text);
    while (!t.empty() && ui::MeasureVaveText(t + "..", size) > maxW) t.pop_back();
    return t + "..";
}

void text(drovik::Image* dst, std::string_view s, double x, double y, double size, RGBA c) {
    ui::DrawUITextSized(dst, s, int(x), int(y), size, c);
}

}  // namespace

void drawCoopEndScreenContext(drovik::Image* dst, const coopResultViewModel& v, endScreenRect r, double f, double time) {
    if (dst == nullptr || !(r.w > 0 && r.h > 0)) return;
    kit::drawCard(dst, cardTitle, r, cyan, f, time);
    // The lines under the card's title step down by what the title grows.
    const double dy = ui::VaveTextGrowth(12);
    ui::DrawVaveText(dst, cutHeading(v.title, 0.48 * r.w, 13), fade(cyan, 245, f), r.x + 16, r.y + 38 + dy, 13, 1.1);
    // The status grows with the UI scale from what it reads at 100 % and keeps its lower edge.
    const double statusSize = ui::ReadableBaseSize(9), statusW = ui::MeasureText(v.status, statusSize).first;
    const double statusX = r.x + r.w - 16 - statusW, statusY = r.y + r.h - 20 - ui::ReadableBaseGrowth(9);
    if (v.hasResult) {
        std::string line = Sprintf("%s  //  +%d XP", v.suite, v.xp);
        if (v.newRank > 0) AppendSprintf(line, "  //  RANK %d", v.newRank);
        if (v.previousRank > 0 && v.previousRank < v.newRank) line += " UP";
        // Both lines lifted as the end screen's other small texts, where their room holds them; the
        // seats' line below the heading by what it grows, so the two never touch.
        const double seatsY = r.y + 63 + dy + ui::VaveTextGrowth(13);
        const double lineW = 0.52 * r.w - 24, lineS = kit::roomySize(line, 11, lineW, seatsY - (r.y + 39 + dy) - 1);
        text(dst, ui::TruncateUIText(line, lineW, lineS), r.x + 0.48 * r.w, r.y + 39 + dy, lineS, fade(green, 240, f));
        const std::string seats = Sprintf("%s  //  P1 SETUP %d FINISH %d  //  P2 SETUP %d FINISH %d", v.medals, v.setups[0],
                                          v.finishes[0], v.setups[1], v.finishes[1]);
        // Short of the status only where the two lines share a row: a low card, or both grown.
        const double seatsRoom = r.y + r.h - 4 - seatsY, wide = r.w - 32;
        const double seatsH = ui::MeasureText(seats, kit::roomySize(seats, 10, wide, seatsRoom)).second;
        const bool shareRow = !v.status.empty() && seatsY + seatsH > statusY;
        const double seatsW = shareRow ? std::max(0.0, std::min(wide, statusX - 16 - (r.x + 16))) : wide;
        const double seatsS = kit::roomySize(seats, 10, seatsW, seatsRoom);
        text(dst, ui::TruncateUIText(seats, seatsW, seatsS), r.x + 16, seatsY, seatsS, fade(muted, 220, f));
    }
    text(dst, v.status, statusX, statusY, statusSize, fade(yellow, 225, f));
}

void drawCoopProgressionCard(drovik::Image* dst, const std::optional<coopProgressFeedbackView>& fb, endScreenRect r,
                             double f, double time) {
    if (dst == nullptr || !(r.w > 0 && r.h > 0)) return;
    // Each line, the title too, grows by the UI scale from what it reads at
    // 100 %, stepping down by what the lines above it grow; the card deepens
    // by as much.
    kit::drawCard(dst, cardTitle, r, cyan, f, time, ui::ReadableBaseSize(12));
    const double x = r.x + 18, tw = r.w - 36, titleDy = endScreenVaveScaleGrowth(12);
    const double headSize = ui::ReadableBaseSize(11), noteSize = ui::ReadableBaseSize(9);
    if (!fb) {
        text(dst, "FINALIZING DURABLE RESULT", x, r.y + 46 + titleDy, headSize, fade(yellow, 225, f));
        return;
    }
    const endScreenCoopCardGrowth g = endScreenCoopCardGrowthNow();
    const double noteDy = endScreenVaveScaleGrowth(11);
    std::string head = Sprintf("%s  //  +%d SUITE XP", fb->suiteName, fb->suiteXPGained);
    if (fb->accountXPBanked >= 1) AppendSprintf(head, "  //  +%d ACCOUNT XP BANKED", fb->accountXPBanked);
    // Above 100 % a head the width cannot hold takes a second line, which the
    // card keeps room for; the rows stand below it.
    double y = r.y + 70 + g.head;
    if (g.wrap > 0 && ui::MeasureText(head, headSize).first > tw) {
        const double h = ui::DrawUITextWrappedMaxLines(dst, head, fade(green, 245, f), 2, x, r.y + 42 + titleDy, tw,
                                                       headSize);
        y += std::clamp(h - ui::TextHeight(headSize), 0.0, g.wrap);
    } else {
        text(dst, ui::TruncateUIText(head, tw, headSize), x, r.y + 42 + titleDy, headSize, fade(green, 245, f));
    }
    for (const coopUnlockedRank& u : fb->unlocked) {
        ui::DrawVaveText(dst, cutHeading(Sprintf("RANK %d UNLOCKED  //  %s", u.rank, upper(u.package)), tw, headSize),
                         fade(yellow, 245, f), x, y, headSize, 1.1);
        ui::DrawUITextWrappedMaxLines(dst, u.description, fade(muted, 215, f), 2, x, y + 18 + noteDy, tw, noteSize);
        y += 56 + g.row;
    }
    if (fb->capped) {
        ui::DrawVaveText(dst, "RANK 7 // ACT I FIELD CAP", fade(cyan, 245, f), x, y, headSize, 1.1);
        text(dst, "FURTHER ACCOUNT XP IS BANKED FOR FUTURE CAMPAIGN FEATURES", x, y + 18 + noteDy, noteSize,
             fade(muted, 215, f));
    } else if (fb->next) {
        ui::DrawVaveText(dst, cutHeading(Sprintf("NEXT // RANK %d %s", fb->next->rank, upper(fb->next->package)), tw,
                                         headSize),
                         fade(cyan, 235, f), x, y, headSize, 1.1);
        ui::DrawUITextWrappedMaxLines(dst,
                                      Sprintf("%d / %d XP  //  %d REMAINING  //  %s", fb->xp, fb->nextRequiredXP,
                                              fb->remaining, fb->next->description),
                                      fade(muted, 215, f), 2, x, y + 18 + noteDy, tw, noteSize);
    }
}

}  // namespace hw::gameplay::endscreen
