// The landing grids: their cards' layout, focus and drawing, and the fades
// into a card's page and back.

#include "internal/scenes/stageselect/hub_landing.hpp"

#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/play/gates.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::stageselect {
namespace {

// Returns the label's size and its width at that size. A label too wide at 21 is shrunk in
// proportion: 280 wide in a space of 200 gives 21 * 200 / 280 = 15. The width is measured again,
// since text need not scale exactly with its size. There is no lower limit on the size.
std::pair<double, double> modeGridLabelSize(std::string_view label, double w) {
    double size = 21, width = ui::MeasureVaveText(label, size);
    if (width > w) {
        size = 21 * w / width;
        width = ui::MeasureVaveText(label, size);
    }
    return {size, width};
}

// Each grid's cards, title, colour, columns and group.
struct gridLook {
    // The function that returns the cards, not the list itself, so a list is fetched when a grid
    // is used and not when this table is built.
    const std::vector<gridCardDef>& (*cards)();
    std::string_view title;
    RGBA color;
    int cols;  // 0: by the count of cards
    TabGroup group;
};

// The landing value is the row index, so the rows must stand in the order of that enum. UPGRADES
// and GLOSSARY are section grids and carry the group of the grid they are entered from.
const gridLook& lookOf(landing g) {
    static const std::array<gridLook, 7> looks = {{
        {playGridCards, "SELECT MODE", palette::cyan, 0, GroupPlay},
        {armoryGridCards, "ARMORY", palette::magenta, 2, GroupArsenal},
        {codexGridCards, "CODEX", palette::green, 3, GroupCodex},
        {experimentalGridCards, "EXPERIMENTAL", {255, 50, 200, 255}, 0, GroupExperimental},
        {optionsCards, "OPTIONS", {255, 80, 80, 255}, 0, GroupOptions},
        {upgradeCards, "UPGRADES", amber, 3, GroupArsenal},
        {glossaryGridCards, "GLOSSARY", palette::green, 2, GroupCodex},
    }};
    return looks[size_t(g)];
}

// A fixed count wins. Otherwise five or more cards get three columns and up to four get two.
// pick() and prewarm() repeat this rule by hand, so a change here has to be made there too.
int columns(const gridLook& k) {
    if (k.cols != 0) return k.cols;
    return k.cards().size() > 4 ? 3 : 2;
}

// The width from the given left edge to the screen's right edge, less a margin and the right safe
// inset.
double gridWidth(double left) {
    return screenW() - left - (isTablet() ? 16 : 20) - double(game::Layout().SafeInsetRight);
}

}  // namespace

// The upgrade and glossary grids are never returned, because they belong to the groups of the
// armory and the codex and are reached through those. A group without a grid gives nullopt.
std::optional<landing> landingGrids::ofGroup(TabGroup g) {
    switch (g) {
    case GroupPlay: return landing::play;
    case GroupArsenal: return landing::armory;
    case GroupCodex: return landing::codex;
    case GroupExperimental: return landing::experimental;
    case GroupOptions: return landing::options;
    default: return std::nullopt;
    }
}

// Replaces the contents of rects with one rectangle per card, in card order, and returns the y of
// the title. cols must be above 0. With no cards rects ends up empty.
double landingGrids::layout(hubServices& hub, std::vector<gridCardRect>& rects, const std::vector<gridCardDef>& cards,
                            int cols) {
    double p = ui::UIScalePercent();
    double left, width, header, titleY, top, height;
    if (stageSelectUsesPhoneLayout()) {
        const auto panel = hub.phonePanel();
        left = panel.X;
        width = panel.W;
        // The space kept for the title grows with the interface scale: at 100 % it is 20.25 + 12 =
        // 32.25, at 200 % it is 52.5.
        header = p * 15 / 100 * 1.35 + 6 + 6;
        titleY = panel.Y + 6;
        top = panel.Y + header;
        height = panel.H - header - 8;
    } else {
        const auto panel = hub.contentPanel();
        left = panel.X;
        width = gridWidth(left);
        header = p * 15 / 100 * 1.35 + 4 + 6;
        titleY = hub.listTop() + 4;
        top = hub.listTop() + header;
        height = panel.H - header;
    }
    size_t n = cards.size();
    // Division rounded up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = int((n + size_t(cols) - 1) / size_t(cols));
    // The gaps of 10 lie between the columns only, so there is one fewer than columns: a width of
    // 1000 with 3 columns leaves 980, or about 327 per card. The height below works the same way.
    double cw = std::min(520.0, (width - (cols - 1) * 10) / cols);
    double ch = std::min(280.0, (height - (rows - 1) * 10) / rows);
    // When the height cap leaves space over, the block is centred in it. Two rows in a height of
    // 700 are capped at 280 each and use 570 with the gap, so the grid starts 65 lower. The max
    // keeps it from moving up into the title.
    double voff = std::max(0.0, (height - (rows * ch + (rows - 1) * 10)) / 2);
    rects.clear();  // keeps its capacity
    for (size_t i = 0; i < n; ++i) {
        int r = int(i) / cols;
        size_t k = size_t(cols);
        // A last row that is not full counts only its own cards, so it is centred: with 7 cards in
        // 3 columns k is 1 for the last card.
        if (r == rows - 1 && n % size_t(cols) != 0) k = n % size_t(cols);
        double x = left + (width - (double(k) * cw + double(k - 1) * 10)) / 2 + (cw + 10) * double(int(i) % cols);
        double y = top + voff + (ch + 10) * r;
        rects.push_back({x, y, cw, ch});
    }
    return titleY;
}

// Returns the member that every grid's layout writes to, so the reference shows these cards only
// until the next layout.
const std::vector<gridCardRect>& landingGrids::laidOut(hubServices& hub, const std::vector<gridCardDef>& cards) {
    layout(hub, rects, cards, cards.size() > 4 ? 3 : 2);
    return rects;
}

// Returns a reference, to a static empty string when there is no save or the card has no status
// function, so callers may keep a view of it while drawing. statusLines gets the presentation
// revision and a function that makes the text, rather than finished text.
const std::string& landingGrids::status(hubServices& hub, Tab tab, int sub, const gridCardDef& c) {
    static const std::string empty;
    SaveManager* save = hub.save();
    if (save == nullptr || !c.StatusFunc) return empty;
    return statusLines.line(tab, sub, hub.presentationRevision(), [&] { return c.StatusFunc(*save); });
}

// Relies on a layout() for the same cards having just filled rects. The loop stops at the shorter
// of the two lists, and a hover of -1 matches no card.
void landingGrids::drawCards(drovik::Image* dst, hubServices& hub, std::string_view title, RGBA titleColor, int hover,
                             double titleY, const std::vector<gridCardDef>& cards) {
    double p = ui::UIScalePercent();
    const bool phone = stageSelectUsesPhoneLayout();
    const double fadeIn = hub.tabFade(), time = hub.clock();
    // The phone layout centres the title between the safe insets.
    const auto& m = game::Layout();
    const double left = phone ? double(m.SafeInsetLeft) : hub.contentPanel().X;
    const double width = phone ? screenW() - double(m.SafeInsetLeft) - double(m.SafeInsetRight)
                               : screenW() - left - (isTablet() ? 16 : 20) - double(m.SafeInsetRight);
    double tw = ui::MeasureVaveText(title, 15);
    ui::DrawVaveText(dst, title, titleColor, left + (width - tw) / 2, titleY, 15, 1.5);
    for (size_t i = 0; i < cards.size() && i < rects.size(); ++i) {
        const auto& c = cards[i];
        auto r = rects[i];
        // Each card starts 0.06 after the one before and takes 0.3 to appear. At fadeIn 0.12 card
        // 0 has u = 0.4 and e = 0.784, card 1 has u = 0.2 and e = 0.488, and card 2 is still at 0
        // and is skipped.
        double u = std::clamp((fadeIn - 0.06 * double(i)) / 0.3, 0.0, 1.0);
        double e = 1 - std::pow(1 - u, 3);
        if (e < 0.01) continue;
        // Alpha 0 stands for "no colour set": the card's own colour comes first, then the tab's
        // accent, then cyan.
        RGBA col = c.Color.A != 0 ? c.Color : tabAccentColor(c.Tab);
        if (col.A == 0) col = palette::cyan;
        uint8_t a = e < 1 ? uint8_t(double(col.A) * e) : col.A;
        bool unlocked = hub.modeOpen(c.Tab, c.SubIndex);
        // The card slides up its last 20 units as it fades in. r is a copy, so the rectangles that
        // pick() tests stay at their resting places.
        r.y += (1 - e) * 20;
        // Locked comes before hovered, so a locked card looks the same with the focus on it.
        int style = !unlocked ? 3 : int(i) == hover ? 1 : 0;
        // The card's face lets a tenth of what lies below through: over the
        // waveform's peaks its white text stands on the page's ground.
        drawCardGround(dst, r.x, r.y, r.w, r.h, e);
        ui::DrawCardAnimated(dst, r.x, r.y, r.w, r.h, rgb(col, a), style, time);
        if (hub.campaignCardLit() && c.Tab == TabStages && c.SubIndex == 0 && unlocked) {
            double q = ui::GlowPulse(time, 4);
            // For q from 0 to 1 the alpha runs from 100 to 255, which just fits the byte; a larger
            // q would wrap round.
            uint8_t k = uint8_t(int(155 * q) + 100);
            shapes::DrawRectOutline(dst, {0, 255, 255, k}, r.x - 2, r.y - 2, r.w + 4, r.h + 4, 3);
            // The word keeps its gap above the frame as its line grows, and
            // stands on the page's ground: at the pulse's low the waveform's
            // peaks behind it drowned it.
            double hw = ui::MeasureVaveText("START HERE", 11), top = r.y - 23 - ui::VaveTextGrowth(11);
            drawCardGround(dst, r.x + (r.w - hw) / 2 - 6, top - 3, hw + 12, ui::VaveTextHeight(11) + 5, e);
            // A named object, so that it lives until the end of this block and covers the text
            // drawn next. It is given the lowest and highest alpha of the pulse, by the same
            // formula as k.
            const ui::PulsingText pulsing(int(155 * ui::GlowPulseLow()) + 100, 255);
            ui::DrawVaveText(dst, "START HERE", {0, 255, 255, k}, r.x + (r.w - hw) / 2, top, 11, 1.5);
        }
        auto [s, lw] = modeGridLabelSize(c.Label, r.w - 32);
        // A locked card's label has a third of the colour, 255 becoming 85. The icon is drawn in
        // this colour as well.
        RGBA lc = unlocked ? rgb(col, a) : RGBA{uint8_t(col.R / 3), uint8_t(col.G / 3), uint8_t(col.B / 3), a};
        ui::DrawVaveText(dst, c.Label, lc, r.x + (r.w - lw) / 2, r.y + 24, s, 1.5);
        // y1 is the running top of the free space under the label. At 100 % and label size 21 it
        // starts 24 + 8 + 28.35 = 60.35 below the card's top.
        double y1 = r.y + 24 + 8 + 1.35 * s * p / 100;
        std::string_view line;
        RGBA lineColor = rgb(col, a);
        if (!unlocked) {
            // A locked card without a presented gate leaves the line empty, and the block below
            // then takes up no room.
            if (const auto* g = modeGates::presented(c.Tab, c.SubIndex)) line = g->UnlockLabel;
            lineColor = {127, 127, 127, 255};
        } else {
            line = status(hub, c.Tab, c.SubIndex, c);
        }
        if (!line.empty()) {
            double f = ui::FitUIFontSize(line, r.w - 32, 14, 7);
            // The text is placed by its centre, hence y1 + h / 2; afterwards y1 moves past the
            // line and a gap of 4.
            double h = ui::MeasureText(line, f).second;
            ui::DrawUITextCenteredSized(dst, line, int(r.x + r.w / 2), int(y1 + h / 2), lineColor, f);
            y1 += h + 4;
        }
        // No number hint in the phone layout. Where the hint stands taller
        // than at 100 % it rises by as much, the description with it, so its
        // foot stays above the card's bottom edge.
        const double lift = ui::ReadableBaseGrowth(10), hint = phone ? 0 : 14 + lift;
        char num[8];
        // format_to_n writes no terminating zero and stops at the buffer's size, so the length of
        // the text comes from the returned end pointer.
        auto end = fmt::format_to_n(num, sizeof num, "[{}]", i + 1).out;
        const std::string_view key(num, size_t(end - num));
        // 24 from the right edge, or further when the scaled hint is wider than
        // 20; above 100 % it grows by the scale from what it reads at 100 %.
        // Bright enough to read on the card's tinted face; a locked card's dimmer.
        const double ks = ui::ReadableBaseSize(10), kx = r.x + r.w - std::max(24.0, ui::MeasureText(key, ks).first + 4);
        if (!phone) {
            const ui::LayoutMutedText locked(!unlocked);
            ui::drawUITextTwinned(dst, key, rgb(col, unlocked ? 210 : 110), double(int(kx)), double(int(r.y + r.h - 30 - lift)),
                                  ks);
        }
        double D = c.Description.empty() ? 0 : ui::MeasureUITextWrapped(c.Description, r.w - 32, 14);
        // The description is set from the bottom up. With a hint of 14, a card 200 high and a text
        // of 40, it starts at 200 - 16 - 14 - 4 - 40 = 126. If the lines above reach lower than
        // that, it starts 4 below them instead of covering them.
        double t = std::max(y1 + 4, r.y + r.h - 16 - hint - 4 - D);
        if (c.IconFunc != nullptr) {
            // The icon takes the gap between status and description. From 60.35 to 126 the gap is
            // 65.65, which gives a size of about 28.8. A gap of 20 or less gives 6 or below, and
            // the icon is left out.
            double R = t - y1;
            double size = std::min(30.0, (R - 8) / 2);
            if (size > 6) c.IconFunc(dst, r.x + r.w / 2, y1 + R / 2, size, time, lc);
        }
        if (!c.Description.empty()) {
            RGBA dc = unlocked ? RGBA{255, 255, 255, 255} : RGBA{85, 85, 85, 255};
            ui::DrawUITextWrapped(dst, c.Description, dc, r.x + 16, t, r.w - 32, 14);
        }
    }
}

// Updates hover and returns the card to open, or -1. Hover is settled first, then a tap, the
// number keys, and last the navigation and confirm actions. Each way of opening a card asks
// modeOpen(), so a locked card can hold the focus but is not returned.
int landingGrids::pick(hubServices& hub, const std::vector<gridCardDef>& cards, const std::vector<gridCardRect>& rects,
                       int& hover) {
    int n = int(std::min(cards.size(), rects.size()));
    input::Gamepad* pad = hub.gamepad();
    if (stageSelectUsesPhoneLayout()) {
        hover = -1;
    } else if (pad != nullptr && pad->NavMode) {
        // In pad navigation the pointer is not read and the focus carries over between calls. An
        // index that does not fit this list falls back to the first card.
        if (hover < 0 || hover >= n) hover = 0;
    } else {
        // The pad's own cursor replaces the hub's cursor only while the pad is connected and that
        // cursor is active.
        auto [px, py] = pad != nullptr && pad->Connected && pad->CursorActive ? std::pair{pad->CursorX, pad->CursorY}
                                                                              : hub.cursor();
        hover = -1;
        for (int i = 0; i < n; ++i) {
            if (rects[size_t(i)].contains(px, py)) {
                hover = i;
                break;
            }
        }
    }
    auto t = hub.pageTap();
    if (t.left) return -1;  // the sidebar took it
    if (t.happened) {
        for (int i = 0; i < n; ++i) {
            if (rects[size_t(i)].contains(t.x, t.y)) {
                // The first card under the tap decides. A tap on a locked card ends the call with
                // -1, so keys pressed at the same time are not looked at.
                return hub.modeOpen(cards[size_t(i)].Tab, cards[size_t(i)].SubIndex) ? i : -1;
            }
        }
    }
    for (int i = 0; i < n && i < 9; ++i) {
        if (hub.keyJustPressed(keyDigit1 + i) && hub.modeOpen(cards[size_t(i)].Tab, cards[size_t(i)].SubIndex))
            return i;
    }
    // Must come before the steps below, which take remainders by n.
    if (n == 0) return -1;
    bool r = hub.justPressed(ActionNavRight), l = hub.justPressed(ActionNavLeft), d = hub.justPressed(ActionNavDown),
         u = hub.justPressed(ActionNavUp);
    // With nothing focused, the first direction press only puts the focus on card 0 and does not
    // move it further.
    if ((r || l || d || u) && hover < 0) {
        hover = 0;
    } else {
        // Left and right wrap round the whole list, while up and down stop at its ends. With 7
        // cards in 3 columns, right from 6 goes to 0, down from 3 goes to 6, and down from 5
        // stays, since 8 is past the end.
        int cols = std::min(n, n > 4 ? 3 : 2);
        if (r) hover = (hover + 1) % n;
        if (l) hover = (hover - 1 + n) % n;
        if (d && hover + cols < n) hover += cols;
        if (u && hover - cols >= 0) hover -= cols;
    }
    // Tested after the move, so a direction and confirm pressed together open the newly focused
    // card.
    if (hub.justPressed(ActionConfirm) && hover >= 0 && hover < n &&
        hub.modeOpen(cards[size_t(hover)].Tab, cards[size_t(hover)].SubIndex))
        return hover;
    return -1;
}

// The layout comes before pick(), because rects is shared by all the grids and may still hold
// another one's cards.
void landingGrids::update(landing g, hubServices& hub) {
    const auto& k = lookOf(g);
    layout(hub, rects, k.cards(), columns(k));
    int i = pick(hub, k.cards(), rects, grids[size_t(g)].hover);
    if (i < 0) return;
    // Card 0 of the play grid is the campaign, by the order in playGridCards().
    if (g == landing::play && i == 0 && hub.campaignCardLit()) hub.campaignCardOpened();
    drillIn(g, hub, i);
}

// Repeats the range check, and for the play grid the lock check, so it does not depend on the
// index having come from pick().
void landingGrids::drillIn(landing g, hubServices& hub, int i) {
    const auto& cards = lookOf(g).cards();
    if (i < 0 || i >= int(cards.size())) return;
    const auto& c = cards[size_t(i)];
    if (g == landing::play && !hub.modeOpen(c.Tab, c.SubIndex)) return;
    hub.playSound(SoundConfirm);
    const Tab tab = c.Tab;
    const int sub = c.SubIndex;
    // The page change is handed to the fade as a closure. It copies the tab and section but refers
    // to this object and the hub, so both must outlive it.
    fade.arm([this, &hub, g, tab, sub] {
        grids[size_t(g)].shown = false;
        if (g == landing::play) setPlayDrilled(tab, sub);
        // UPGRADES and GLOSSARY always open on their section grid, whatever was open before.
        if (g == landing::armory && tab == TabUpgrades) show(landing::upgrade);
        if (g == landing::codex && tab == TabGlossary) show(landing::glossary);
        for (const auto& e : tabGroups()[size_t(lookOf(g).group)].entries) {
            // The section decides only where several cards share a tab: among the options, and for
            // campaign and gauntlet on TabStages. Elsewhere the first entry with the tab matches,
            // and the page opens with that entry's section, not the card's -1.
            const bool bySub = g == landing::options || (g == landing::play && tab == TabStages);
            if (e.tab == tab && (!bySub || e.sub == sub)) {
                hub.openPage(e.tab, e.sub, true);
                break;
            }
        }
    });
}

// The counterpart of update() for the upgrade and glossary grids, whose cards open a section
// through the callback and not a page of the hub. It passes k.cols straight to layout(), so the
// grid must have a fixed column count; 0 would divide by zero.
void landingGrids::updateSections(landing g, hubServices& hub, std::function<void(int)> open) {
    const auto& k = lookOf(g);
    layout(hub, rects, k.cards(), k.cols);
    int i = pick(hub, k.cards(), rects, grids[size_t(g)].hover);
    if (i < 0 || i >= int(k.cards().size())) return;
    if (g == landing::upgrade) hub.playSound(SoundConfirm);  // the glossary's drill-in is silent
    fade.arm([this, &hub, g, i, open = std::move(open)] {
        if (g == landing::upgrade) {
            // The order differs on purpose of effect: open() runs with the upgrade grid already
            // hidden, but with the glossary grid still marked as shown, and a change it made to
            // the glossary's flag would be overwritten.
            grids[size_t(g)].shown = false;
            open(i);
        } else {
            open(i);
            grids[size_t(g)].shown = false;
        }
        hub.restartTabFade();
    });
}

// The way back from a page to its grid. The grid is shown inside the closure, together with the
// restart of the fade that drawCards() reads for its cards' entrance.
void landingGrids::drillOut(landing g, hubServices& hub, bool sound) {
    if (sound) hub.playSound(SoundCancel);
    fade.arm([this, &hub, g] {
        show(g);
        hub.restartTabFade();
    });
}

void landingGrids::draw(landing g, drovik::Image* dst, hubServices& hub) {
    const auto& k = lookOf(g);
    // Laid out again here, since another grid may have used rects in between, and because the
    // title's y is needed.
    double ty = layout(hub, rects, k.cards(), columns(k));
    drawCards(dst, hub, k.title, k.color, grids[size_t(g)].hover, ty, k.cards());
    // A short last row leaves its right cell free: toasts go down there, not
    // across the top right card's title in the screen's corner.
    const size_t cols = size_t(columns(k));
    // Needs one full row and a short last one, such as 7 cards in 3 columns. The free room starts
    // 10 to the right of the last card, at that card's top, and ends at the right edge of the last
    // column.
    if (rects.size() > cols && rects.size() % cols != 0) {
        const auto& corner = rects[cols - 1];
        const auto& last = rects.back();
        hub.setToastRoom({corner.x + corner.w, last.y, last.x + last.w + 10});
    }
    if (g != landing::experimental) return;
    constexpr std::string_view notice = "These modes are not final. They can and will be changed or removed.";
    double x, w, top;
    if (stageSelectUsesPhoneLayout()) {
        const auto panel = hub.phonePanel();
        x = panel.X + 8, w = panel.W - 16;
        top = ty + ui::UIScalePercent() * 15.0 / 100 * 1.35 + 4;
    } else {
        const double m = hub.contentPanel().X;
        // Inset by 24 on both sides, hence 48 off the width. The text is then centred in this
        // strip by its measured width.
        x = m + 24, w = gridWidth(m) - 48;
        top = ty + ui::UIScalePercent() * 15.0 / 100 * 1.35 + 6;
    }
    double size = ui::FitUIFontSize(notice, w, 13, 10);
    const auto [nw, nh] = ui::MeasureText(notice, size);
    // Grey on the waveform's peaks reads as neither: the line stands on the page's ground.
    drawCardGround(dst, x + (w - nw) / 2 - 10, top - 3, nw + 20, nh + 6);
    ui::drawUITextTwinned(dst, notice, {127, 127, 127, 255}, x + (w - nw) / 2, top, size);
}

// Goes through the play grid's texts with the sizes drawCards() will use, which is why it lays the
// grid out first: the fitted sizes depend on the card width. The sizes 15 and 11 and the fitting
// limits must match those in drawCards().
void landingGrids::prewarm(hubServices& hub) {
    ui::PrewarmVaveText("SELECT MODE", 15);
    ui::PrewarmVaveText("START HERE", 11);
    const auto& cards = playGridCards();
    layout(hub, rects, cards, cards.size() > 4 ? 3 : 2);
    for (size_t i = 0; i < cards.size() && i < rects.size(); ++i) {
        const auto& c = cards[i];
        double w = rects[i].w;
        // Both sizes are warmed, because modeGridLabelSize() measures at 21 even when the label is
        // then drawn smaller.
        ui::PrewarmVaveText(c.Label, 21);
        ui::PrewarmVaveText(c.Label, modeGridLabelSize(c.Label, w - 32).first);
        // The unlock text is prepared whenever a gate is presented, without asking whether the
        // mode is open.
        if (const auto* g = modeGates::presented(c.Tab, c.SubIndex)) {
            ui::PrewarmUIText(g->UnlockLabel, ui::FitUIFontSize(g->UnlockLabel, w - 32, 14, 7));
        }
        if (hub.save() != nullptr) {
            const auto& s = status(hub, c.Tab, c.SubIndex, c);
            if (!s.empty()) ui::PrewarmUIText(s, ui::FitUIFontSize(s, w - 32, 14, 7));
        }
    }
}

}  // namespace hw::stageselect
