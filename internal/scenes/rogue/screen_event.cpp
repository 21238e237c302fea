// The event screen: category, title and story text, one card per choice open
// to the run's archetype, the reroll, and the outcome over its flash.

#include <algorithm>
#include <cmath>

#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/scenes/rogue/hud.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

constexpr int64_t screenEventSoundUIConfirm = 11;
constexpr ui::RGBA panel{10, 15, 25, 220}, halfCyan{0, 127, 127, 255};

// Zero and negative sizes pass through unscaled. At a UI scale of 150 % a size of 24 becomes 36.
double scaled(double s) { return s > 0 ? s * double(ui::UIScalePercent()) / 100 : s; }

// A category outside the tables (a damaged save) reads cyan and its own name.
ui::RGBA categoryColor(rogue::events::EventCategory c) {
    // As size_t a negative value wraps to a huge index, so the one upper-bound test covers both
    // ends of the table.
    const auto i = size_t(c);
    return i < eventCategoryColors.size() ? eventCategoryColors[i] : rs::cyan;
}

std::string_view categoryLabel(rogue::events::EventCategory c) {
    const auto i = size_t(c);
    return i < eventCategoryLabels.size() ? eventCategoryLabels[i] : rogue::events::EventCategoryName(c);
}

ui::RGBA screenEventArchetypeColor(rogue::ArchetypeID a) {
    return rs::toRGBA(rogue::GetArchetype(a).Color);  // OVERTURE's outside 0..4
}

// What a card's fixed lines take: label, gaps, effect line and key hint.
double cardChrome(const eventCardText& t, double base) {
    // buildEventLayout adds this sum to a description's height to get the card height it wants,
    // and later subtracts it from the real height to get the description's room, so both must use
    // the same figure. The last text height is the key hint's: with a base of 18 it is 15, the
    // size drawEvent draws the hint at.
    return ui::TextHeight(t.labelSize) + 16 + 12 + 12 + ui::TextHeight(t.effectSize) + 10 + ui::TextHeight(base - 3) +
           12;
}

// A choice's label is centred 16 below its card's inner top at 100 %; a
// larger UI scale grows its line down from the same top, and the
// description starts below that line.
double choiceLabelY(double labelSize) { return 16 + ui::TextGrowth(labelSize) / 2; }

double choiceDescTop(double labelSize) {
    // The floor of 42 holds for ordinary labels: with no growth, 16 + height / 2 + 10 passes it
    // only once the label line is taller than 32.
    return std::max(42.0, choiceLabelY(labelSize) + ui::TextHeight(labelSize) / 2 + 10);
}

}  // namespace

// Works from the top down, each row placed from the one above. The cards need several passes
// because each result feeds the next: the effect lines set the card width, the width sets the
// label and effect sizes, these and the descriptions set the height, and the final height sets the
// description sizes.
eventLayout buildEventLayout(const rogue::events::EventDef& ev, std::span<const int64_t> visible, double base,
                             int64_t rerolls, double top) {
    eventLayout l;
    const rogueScreen sc = currentRogueScreen();
    const double SW = sc.usableW(), SH = sc.A();
    // The story text and the cards' descriptions keep their own floors per class.
    const double descMin = sc.pick(11, 10, 8), minSize = sc.pick(10, 9, 8);
    // The cap keeps every k below inside both l.cards and visible.
    l.count = std::min(visible.size(), maxEventCards);
    l.categoryY = top < 0 ? sc.T + 46 : top;
    if (sc.desktop())
        l.rerollWidth = 220, l.rerollHeight = 36;
    else
        l.rerollWidth = 260, l.rerollHeight = sc.touch;
    l.descWidth = std::min(SW - 80, sc.phone() ? 820.0 : 560.0);
    l.titleSize = rs::fitVaveSize(ev.Title, SW - 80, base + 6);
    // The category line is drawn at 16, which is base - 2 for the base of 18 that
    // eventScreenLayout passes; changing one without the other shifts the title's gap.
    l.titleY = l.categoryY + ui::TextHeight(base - 2) + 12;
    // The cards widen with the UI scale where the row has room, as their text
    // grows; the description's room deepens with it, so its lines keep their size.
    const double grow = std::max(1.0, double(ui::UIScalePercent()) / 100);
    // The fitted height is kept as well as the size, since the cards start below it. Off a phone,
    // at 150 % the cap of 120 becomes 180, still held to 18 % of SH.
    const auto [descSize, descHeight] =
        rs::fitWrappedTextSize(ev.Desc, l.descWidth,
                               sc.phone() ? std::min(0.22 * SH, 200.0 * grow) : std::min(0.18 * SH, 120.0 * grow),
                               base - 1, descMin);
    l.descSize = descSize;
    l.descY = l.titleY + 1.35 * scaled(l.titleSize) + 18;
    // And where the readable floor keeps an effect line from shrinking to the
    // card; above 100 % to the effect line at its size.
    double cardW = 240 * grow;
    for (size_t k = 0; k < l.count; ++k) {
        const int64_t i = visible[k];
        // An index outside the event's choices leaves its slot empty instead of moving later cards
        // up, so slot k keeps matching visible[k].
        if (i < 0 || i >= int64_t(ev.Choices.size())) continue;
        const std::string_view e = ev.Choices[size_t(i)].EffectDesc;
        // At 100 % and below, the effect line is first fitted to 216, the 240 card less 12 on each
        // side. If it still measures 300, the card widens to 324.
        const double es = grow > 1 ? base - 3 : rs::fitTextSize(e, 240 * grow - 24, base - 3);
        cardW = std::max(cardW, ui::MeasureText(e, es).first + 24);
    }
    // With no visible choices the row is still computed for one card. The width it returns may
    // differ from the one asked for, so the texts below are fitted to l.cardWidth and not to
    // cardW.
    const cardRow row = scaledCardRow(int64_t(std::max<size_t>(l.count, 1)), cardW, 20, 20, sc.L, SW);
    l.cardWidth = row.cardWidth, l.cardGap = row.gap, l.cardsX = row.x;
    // All cards share one height, that of the neediest card and at least 140.
    double wanted = 140;
    for (size_t k = 0; k < l.count; ++k) {
        const int64_t i = visible[k];
        if (i < 0 || i >= int64_t(ev.Choices.size())) continue;
        const rogue::events::EventChoice& c = ev.Choices[size_t(i)];
        eventCardText& t = l.cards[k];
        t.labelSize = rs::fitTextSize(c.Label, l.cardWidth - 24, base);
        t.effectSize = rs::fitTextSize(c.EffectDesc, l.cardWidth - 24, base - 3);
        wanted = std::max(wanted, cardChrome(t, base) + ui::MeasureUITextWrapped(c.Desc, l.cardWidth - 24, base - 3));
    }
    l.cardsY = l.descY + descHeight + 26;
    // What is left between the cards' top and the bottom inset, less a margin of 24 and, when a
    // reroll is offered, its button and gap. With H 1080, no inset, cards at 500 and the desktop
    // button this is 1080 - 500 - 60 - 24 = 496. It never falls below 120.
    const double room = std::max(120.0, (sc.H - sc.B) - l.cardsY - (rerolls >= 1 ? l.rerollHeight + 24 : 0) - 24);
    l.cardHeight = std::min(wanted, room);
    for (size_t k = 0; k < l.count; ++k) {
        const int64_t i = visible[k];
        if (i < 0 || i >= int64_t(ev.Choices.size())) continue;
        eventCardText& t = l.cards[k];
        // A card as tall as wanted has room for its description at base - 3; the text needs to
        // shrink only when the room cut the height. One line at the smallest size is always
        // allowed for.
        const double descRoom = std::max(l.cardHeight - cardChrome(t, base), ui::TextHeight(minSize));
        t.descSize = rs::fitWrappedTextSize(ev.Choices[size_t(i)].Desc, l.cardWidth - 24, descRoom, base - 3, minSize)
                         .first;
    }
    // The button's place is filled in even with no rerolls left, so callers test the count before
    // drawing or tapping it.
    l.rerollX = sc.cx() - l.rerollWidth / 2;
    l.rerollY = l.cardsY + l.cardHeight + 24;
    return l;
}

// Dereferences activeEvent, so callers check it first. Input and drawing both take their
// rectangles from here, which keeps taps on the cards as drawn.
eventLayout Scene::eventScreenLayout(int64_t rerolls) const {
    // The category line starts below the run HUD's stats panel, as the map's
    // title does: at 46 the panel, drawn over the screen, covered its top.
    const double t = currentRogueScreen().T;
    // The category line is placed by its centre, so half its height is added to keep its top 12
    // below the panel.
    const double top =
        runState ? std::max(t + 46, runHUDStatsBottom(*runState) + 12 + ui::TextHeight(16) / 2) : t + 46;
    return buildEventLayout(*activeEvent, eventVisibleChoices, 18, rerolls, top);
}

// Returns true only when a tap took a choice or a reroll. The count passed in must agree with the
// one drawEvent works out, because the reroll button's room can change the card height.
bool Scene::updateEventPointer(int64_t rerolls) {
    if (activeEvent == nullptr) return false;
    const eventLayout l = eventScreenLayout(rerolls);
    auto [hx, hy] = hoverPos();
    // Cleared before the hit test, so a pointer that has left the cards stops highlighting one.
    eventHover = -1;
    for (size_t k = 0; k < l.count; ++k)
        if (l.card(k).contains(hx, hy)) {
            eventHover = int64_t(k);
            break;
        }
    double tx = 0, ty = 0;
    if (!justTapped(tx, ty)) return false;
    for (size_t k = 0; k < l.count; ++k)
        if (l.card(k).contains(tx, ty)) {
            playSound(screenEventSoundUIConfirm);
            // The card's position is mapped back to the event's own choice index: with visible
            // choices 0 and 2, the second card applies choice 2.
            applyEventChoice(eventVisibleChoices[k]);
            return true;
        }
    // A tap outside the cards drops the selection, even when it hits nothing else.
    eventSelected = -1;
    if (rerolls >= 1 && l.reroll().contains(tx, ty)) {
        rerollEvent();
        eventSelected = -1;
        playSound(screenEventSoundUIConfirm);
        return true;
    }
    return false;
}

void Scene::drawEvent(drovik::Image* dst) {
    if (activeEvent == nullptr) return;
    const rogue::events::EventDef& ev = *activeEvent;
    // Story events, and a screen without a run, offer no reroll; the cards then get the button's
    // room too.
    const int64_t rerolls = ev.IsStory || !runState ? 0 : runState->EventRerollsLeft;
    const eventLayout l = eventScreenLayout(rerolls);
    const ui::RGBA accent = categoryColor(ev.Category);
    const rogueScreen sc = currentRogueScreen();
    const double W = sc.W, H = sc.H, CX = sc.cx();
    shapes::DrawRect(dst, panel, 0, 0, W, H);
    ui::DrawUITextCenteredSized(dst, categoryLabel(ev.Category), int(CX), int(l.categoryY), accent,
                                16);
    ui::DrawVaveText(dst, ev.Title, rs::purple, CX - ui::MeasureVaveText(ev.Title, l.titleSize) / 2, l.titleY,
                     l.titleSize, 1.5);
    ui::DrawUITextWrapped(dst, ev.Desc, rs::white, CX - l.descWidth / 2, l.descY, l.descWidth, l.descSize);
    // The outcome takes the place of the cards and the reroll button, while the category, title
    // and story text stay.
    if (!eventOutcome.empty()) {
        drawEventOutcome(dst, 18);
        return;
    }
    for (size_t k = 0; k < l.count; ++k) {
        const int64_t i = eventVisibleChoices[k];
        if (i < 0 || i >= int64_t(ev.Choices.size())) continue;
        const rogue::events::EventChoice& c = ev.Choices[size_t(i)];
        const eventCardText& t = l.cards[k];
        const bool exclusive = c.ExclusiveArchetype.has_value();
        const ui::RGBA archColor = exclusive ? screenEventArchetypeColor(*c.ExclusiveArchetype) : accent;
        const ui::RGBA cardAccent = exclusive ? archColor : accent;
        ui::SurfaceStyle st;
        st.Accent = cardAccent;
        // An exclusive card is tinted with a tenth of its archetype's colour, so a channel of 200
        // gives 20. The alpha of 0 is a placeholder in both branches, set by hover on the next
        // line.
        st.Fill = exclusive ? ui::RGBA{uint8_t(archColor.R / 10), uint8_t(archColor.G / 10), uint8_t(archColor.B / 10), 0}
                            : ui::RGBA{10, 15, 25, 0};
        st.Fill.A = int64_t(k) == eventHover ? 240 : 200;
        st.Elevation = ui::SurfaceRaised;
        st.AccentSide = ui::AccentLeft;
        st.Depth = 4;
        st.State = surfaceState(true, false, int64_t(k) == eventHover);
        st.Time = time;
        const rs::screenRect r = l.card(k);
        const ui::SurfaceRect in = ui::DrawSurface(dst, r.x, r.y, r.w, r.h, st);
        const int mx = int(in.X + l.cardWidth / 2);
        if (exclusive) {
            std::string badge(rogue::GetArchetype(*c.ExclusiveArchetype).Name);
            badge += " ONLY";
            ui::DrawUITextCenteredSized(dst, badge, mx, int(in.Y - 14), archColor,
                                        ui::FitUIFontSize(badge, l.cardWidth - 8, 15, 7));
        }
        ui::DrawUITextCenteredSized(dst, c.Label, mx, int(in.Y + choiceLabelY(t.labelSize)), cardAccent, t.labelSize);
        ui::DrawUITextWrapped(dst, c.Desc, rs::white, in.X + 12, in.Y + choiceDescTop(t.labelSize), l.cardWidth - 24,
                              t.descSize);
        // The effect line sits a line above the key hint at any UI scale.
        const double hintY = in.Y + l.cardHeight - 16;
        const double effectY = hintY - std::max(20.0, (ui::TextHeight(t.effectSize) + ui::TextHeight(15)) / 2 + 2);
        ui::DrawUITextCenteredSized(dst, c.EffectDesc, mx, int(effectY), cardAccent, t.effectSize);
        // One digit is enough, since k stays below maxEventCards.
        const char hint[4] = {'[', char('1' + k), ']', 0};
        ui::DrawUITextCenteredSized(dst, hint, mx, int(hintY), halfCyan, 15);
    }
    if (rerolls >= 1) {
        const rs::screenRect b = l.reroll();
        ui::SurfaceStyle st;
        st.Accent = rs::cyan;
        st.Elevation = ui::SurfaceRaised;
        st.AccentSide = ui::AccentBottom;
        st.Depth = 4;
        // The button's hover is read while drawing, whereas the cards use the eventHover left by
        // updateEventPointer.
        st.State = surfaceState(true, false, ui::IsHovered(b.x, b.y, b.w, b.h));
        st.Time = time;
        const ui::SurfaceRect in = ui::DrawSurface(dst, b.x, b.y, b.w, b.h, st);
        char text[48];
        // The view points into text, so the buffer has to outlive the draw call below.
        const std::string_view s = formatInto(text, "REROLL (%lld) [R]", static_cast<long long>(rerolls));
        ui::DrawUITextInBoxSized(dst, s, rs::cyan, in.X, in.Y, in.W, in.H,
                                 ui::FitUIFontSize(s, l.rerollWidth - 18, 16, 9));
    }
}

// Works without an active event: there is then no flash and the text is cyan, as it is for a
// category outside 0 to 2.
void Scene::drawEventOutcome(drovik::Image* dst, double base) {
    const rogueScreen sc = currentRogueScreen();
    const double W = sc.W, H = sc.H, CX = sc.cx();
    if (activeEvent != nullptr && eventOutcomeFlash > 0) {
        const double f = eventOutcomeFlash;
        ui::RGBA flash{0, 0, 0, 0};
        // The flash's alpha follows eventOutcomeFlash, so it fades as that falls: at 0.5 category
        // 0 draws with 15 of its 30.
        switch (int64_t(activeEvent->Category)) {
            case 0: flash = {0, 255, 80, uint8_t(int(30 * f))}; break;
            case 1: flash = {255, 180, 0, uint8_t(int(25 * f))}; break;
            case 2: flash = {255, 40, 40, uint8_t(int(30 * f))}; break;
            default: break;
        }
        shapes::DrawRect(dst, flash, 0, 0, W, H);
    }
    ui::RGBA c = rs::cyan;
    if (activeEvent != nullptr) switch (int64_t(activeEvent->Category)) {
            case 0: c = {0, 255, 100, 255}; break;
            case 1: c = {255, 190, 60, 255}; break;
            case 2: c = {255, 100, 60, 255}; break;
            default: break;
        }
    // The alpha switches at each quarter of a unit of time: 255 from 0 to 0.25, 220 from 0.25 to
    // 0.5, and so on.
    c.A = int64_t(4 * time) % 2 == 1 ? 220 : 255;
    ui::DrawUITextCenteredSized(dst, eventOutcome, int(CX), int(H / 2 + 50), c,
                                rs::fitTextSize(eventOutcome, W - 100, base + 2));
    if (eventOutcomeTimer > 1) {
        const auto [src, family] = promptSource();
        const double size = 1.6 * base;
        const double w = prompts::InlineWidth(prompts::ActionContinue, "CONTINUE", src, family, size);
        ui::RGBA pc = rs::cyan;
        pc.A = int64_t(3 * time) % 2 == 1 ? 180 : 255;
        // The prompt is placed by its top left corner. Taking off 0.8 * base, half its size,
        // centres it on H / 2 + 110; with a base of 18 it is 28.8 tall and starts 14.4 above that.
        prompts::DrawInline(dst, prompts::ActionContinue, "CONTINUE", src, family, CX - w / 2, H / 2 + 110 - 0.8 * base,
                            size, pc);
    }
}

}  // namespace hw::roguescene
