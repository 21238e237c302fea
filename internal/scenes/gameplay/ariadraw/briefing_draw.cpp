// The pre-level briefing on screen: the stage heading, ARIA's revealed text
// beside her portrait, the prompt, the hero carousel with its cards, the
// already-chosen view and ARIA's confirmation line.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "internal/data/hero_narrative.hpp"
#include "internal/data/heroes.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"
#include "internal/scenes/gameplay/endscreendraw/draw.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/parts/coop_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::ariadraw {

namespace {

using shapes::RGBA;

constexpr RGBA cyan{0, 255, 255, 255};
constexpr RGBA white{255, 255, 255, 255};
constexpr RGBA green{0, 255, 100, 255};


// On desktop the insets are ignored and the full width counts. Elsewhere both side insets come
// off, with a floor of 0: a width of 2400 with insets of 100 and 60 gives 2240. Pair it with
// insetL, which gives the matching left edge.
double safeWidth(const layoutMetrics& m) {
    return m.screenClass == game::ScreenClassDesktop ? m.screenW : std::max(0.0, m.screenW - m.insetLeft - m.insetRight);
}
double safeHeight(const layoutMetrics& m) {
    return m.screenClass == game::ScreenClassDesktop ? m.screenH : std::max(0.0, m.screenH - m.insetTop - m.insetBottom);
}
// Zero on desktop, where safeWidth keeps the full width, so that L + sw / 2 is the middle of the
// usable area on each screen class.
double insetL(const layoutMetrics& m) { return m.screenClass == game::ScreenClassDesktop ? 0 : m.insetLeft; }
double insetT(const layoutMetrics& m) { return m.screenClass == game::ScreenClassDesktop ? 0 : m.insetTop; }

// Measures at the size it draws at, so the text stays centred on cx. Unlike textCentred it keeps
// fractions of a pixel.
void headingCentred(drovik::Image* dst, std::string_view t, RGBA c, double cx, double y, double size,
                    double stroke = 1) {
    ui::DrawVaveText(dst, t, c, cx - ui::MeasureVaveText(t, size) / 2, y, size, stroke);
}
void glowCentred(drovik::Image* dst, std::string_view t, RGBA c, RGBA glow, double cx, double y, double size,
                 double stroke) {
    ui::DrawVaveTextGlow(dst, t, c, cx - ui::MeasureVaveText(t, size) / 2, y, size, stroke, glow);
}
// Positions are cut to whole units after centring, so a text 75 wide at cx 100 starts at 62, not
// 62.5.
void textCentred(drovik::Image* dst, std::string_view t, RGBA c, double cx, double y, double size) {
    ui::drawUITextTwinned(dst, t, c, std::trunc(cx - ui::MeasureText(t, size).first / 2), std::trunc(y), size);
}
void text(drovik::Image* dst, std::string_view t, RGBA c, double x, double y, double size) {
    ui::drawUITextTwinned(dst, t, c, std::trunc(x), std::trunc(y), size);
}

// Returns the rectangle DrawSurface gives back. Callers must place their label in that one, not in
// r, so the label stays with the surface as drawn.
ui::SurfaceRect button(drovik::Image* dst, rect r, RGBA accent, uint8_t state, uint8_t side, double time) {
    return ui::DrawSurface(dst, r.X, r.Y, r.W, r.H,
                           ariaSurface(accent, {}, ui::SurfaceRaised, side, 4, state, false, time));
}

bool hovered(const overlayInputs& in, rect r) {
    return !ui::HoverInteractionsSuppressed() && r.contains(in.pointerX, in.pointerY);
}

}  // namespace

// Builds the title in out, replacing what it held, so the caller's buffer can be reused from frame
// to frame. A co-op game without a mission falls through to the stage form. Ordinal 3 gives "OP 03
// - NAME", while level 3 gives "STAGE 3 - " and the level's name, unpadded and in its own case.
briefingHeading briefingHeadingOf(const sceneView& s, std::string& out) {
    const World& w = s.world();
    const data::CoopMissionDef* op = w.gameMode == ModeCoop ? s.coop().mission() : nullptr;
    char buf[24];
    if (op != nullptr) {
        // "OP 01 - NAME", the ordinal with two digits at least.
        const int64_t n = op->Ordinal;
        // The sign is written apart from the digits, so the padding test counts digits alone and
        // -3 becomes "OP -03". The 24 bytes hold any 64-bit number, which needs 20 at most.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n < 0 ? -n : n);
        out.assign("OP ");
        if (n < 0) out += '-';
        if (end - buf < 2) out += '0';
        out.append(buf, size_t(end - buf));
        out.append(" - ");
        // Only the ASCII letters a to z are raised; other bytes, such as those of a multi-byte
        // character, pass through unchanged.
        for (char c : op->Name) out += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        return {out, "ARIA // RAZU VOZEDAVE"};
    }
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, w.levelNum);
    out.assign("STAGE ");
    out.append(buf, size_t(end - buf));
    out.append(" - ");
    out.append(data::GetLevel(w.levelNum).Name);
    return {out, "ARIA"};
}

// Looks only at the local seat's own bit in the ready mask: seat 2 tests the value 4. Outside an
// active co-op run the answer is false.
bool briefingAwaitsPartner(const sceneView& s) {
    if (s.world().gameMode != ModeCoop || !s.coop().runtime().Active) return false;
    const int64_t seat = s.modeStates().localPlayerID;
    // Must come before the shift below, because shifting by a negative count or by 64 and more is
    // undefined.
    if (seat < 0 || seat >= 32) return false;
    return (s.coop().runtime().BriefingReadyMask & (uint64_t(1) << seat)) != 0;
}

// Tries the 3D model first and falls back to a flat glowing shape when that call returns false.
// iconSize serves only the model and radius only the shape, so a caller has to choose both to
// match. An unknown hero draws nothing.
void ariaOverlayDrawer::drawHeroIcon(drovik::Image* dst, std::string_view hero, double x, double y, double iconSize,
                                     double radius, bool frozen) {
    const data::TowerDef* d = data::GetTower(hero);
    if (d == nullptr) return;
    // frozen alone does not stop the motion; it takes effect only together with the photosensitive
    // setting, and then time is held at 0.
    const double t = frozen && in.photosensitive ? 0 : in.time;
    if (shapes::TryDrawHero3D(dst, hero, x, y, t, toRGBA(d->Color), int(iconSize))) return;
    shapes::DrawGlowShape(dst, shapetype::ShapeType(d->Shape), toRGBA(d->Color), false, x, y, radius,
                          t / 2, toRGBA(d->GlowColor));
}

// Dims the screen, then branches on the phase: 0 is the text with its prompt, 1 the choice of
// hero, 2 the confirmation. Any other value leaves just the dimmed screen.
void ariaOverlayDrawer::drawBriefingScreen(drovik::Image* dst, const sceneView& s) {
    if (dst == nullptr) return;
    const ariaState& a = s.ariaView().aria;
    const layoutMetrics& m = in.metrics;
    const briefingLayout l = currentBriefingLayout(m);
    const double t = in.time;
    // Uses the raw screen size, not the safe area, so the dimming also covers the inset margins.
    shapes::DrawRect(dst, {0, 0, 0, 160}, 0, 0, m.screenW, m.screenH);

    if (a.briefingPhase == 1) {
        // Without a hero in the profile the carousel opens; with one, the player is asked to keep
        // it or choose another.
        if (in.profileHero.empty()) drawHeroCards(dst, s);
        else drawPreSelected(dst, s, l.centerX);
        return;
    }
    if (a.briefingPhase == 2) {
        drawConfirmation(dst, s, l.centerX, l.footerTop);
        return;
    }
    if (a.briefingPhase != 0) return;

    const briefingHeading heading = briefingHeadingOf(s, promptScratch);
    glowCentred(dst, ui::FrameString(heading.title), withAlpha(cyan, 200), withAlpha(cyan, 100), l.centerX, l.headerY,
                20, 2);
    glowCentred(dst, heading.subtitle, cyan, withAlpha(cyan, 150), l.centerX, l.headerY + 50, 16, 2);
    shapes::DrawLine(dst, withAlpha(cyan, 80), l.centerX - 150, l.dividerY, l.centerX + 150, l.dividerY, 1);

    // No portrait is drawn in this function. It only records the place, scale and visibility for
    // one, and only in phase 0, since the other phases have returned by now.
    briefingPortraitX = l.portraitLeft, briefingPortraitY = l.portraitTop, briefingPortraitScale = l.portraitFactor;
    briefingOverlayVisible = true;
    ui::ARIATextStyle style;
    style.TextColor = {255, 255, 255, 220};
    style.AccentColor = cyan;
    style.Size = 16;
    style.ShowScrollbar = style.ShowPageIndicator = true;
    // The viewport is passed by address and belongs to the drawer, so its state outlives this
    // frame.
    ui::DrawARIATextViewport(dst, revealedBriefingText(a), &briefingViewport, touchPresentation(), l.textLeft,
                             l.textTop, l.textWidth, l.textHeight, style);

    const bool stage1 = s.world().levelNum == 1;
    const bool nextPage = briefingHasNextPage(s);
    const bool waiting = briefingAwaitsPartner(s);
    // Away from phones the waiting line replaces the prompt altogether. A phone with touch gets
    // the same words from the touch branch below.
    if (waiting && !m.phone()) {
        // A named local, so that it lives until the draw after it is done; an unnamed temporary
        // would be destroyed at the end of this statement. The two numbers are the lowest and
        // highest alpha of the pulse.
        const ui::PulsingText pulsing(200 * ui::GlowPulseLow(), 200);
        headingCentred(dst, "WAITING FOR PARTNER", withAlpha(cyan, 200 * ui::GlowPulse(t, 2.5)), l.centerX,
                       l.footerTop - 7, 14);
        return;
    }
    if (touchPresentation()) {
        std::string_view p = stage1 ? "TAP TO CONTINUE" : "TAP TO BEGIN";
        // The order sets the priority: an unfinished text beats the next page, which beats the
        // stage word, and waiting overrides them all. A finished text on stage 1 with a page left
        // reads "TAP FOR NEXT PAGE".
        if (!a.briefingDone) p = "TAP TO SKIP";
        else if (nextPage) p = "TAP FOR NEXT PAGE";
        if (waiting) p = "WAITING FOR PARTNER";
        // The phone's plain sine runs from 0 to 1, so the prompt fades out completely at its
        // lowest. The lower bound given to PulsingText is therefore 0 on a phone; change the two
        // together.
        const double pulse = m.phone() ? 0.5 + 0.5 * std::sin(2.5 * t) : ui::GlowPulse(t, 2.5);
        const ui::PulsingText pulsing(200 * (m.phone() ? 0 : ui::GlowPulseLow()), 200);
        headingCentred(dst, p, withAlpha(cyan, 200 * pulse), l.centerX, l.footerTop, 14);
        return;
    }
    std::string_view word = a.briefingDone ? (stage1 ? "CONTINUE" : "BEGIN") : "SKIP";
    const double pulse = ui::GlowPulse(t, 2.5);
    const prompts::Source src = in.padCursor ? prompts::SourceGamepad : prompts::SourceKeyboard;
    const auto fam = input::ControllerFamily(in.family);
    // Measured with the same action, word, source, family and height as the draw below. If one of
    // them differed, the prompt would sit off centre.
    const double w = prompts::InlineWidth(prompts::ActionConfirm, word, src, fam, 28);
    const ui::PulsingText pulsing(200 * ui::GlowPulseLow(), 200);
    prompts::DrawInline(dst, prompts::ActionConfirm, word, src, fam, l.centerX - w / 2, l.footerTop - 14, 28,
                        withAlpha(cyan, 200 * pulse));
}

// Draws in two passes, the side cards first and the centre card after them, so the centre card
// lies on top where they overlap. The buttons and the hint follow.
void ariaOverlayDrawer::drawHeroCards(drovik::Image* dst, const sceneView& s) {
    const ariaState& a = s.ariaView().aria;
    const layoutMetrics& m = in.metrics;
    // The index is used unclamped on the five-entry hero and quote arrays further down, so a value
    // outside 0 to 4 ends the drawing here.
    if (a.heroCarouselIndex < 0 || a.heroCarouselIndex > 4) return;
    carousel.SelectedIndex = int(a.heroCarouselIndex);
    carousel.Anim = a.heroCarouselAnim;
    // The scroll belongs to the card it was made on; another card starts at the top.
    cardScrollOffset = a.heroScrollIndex == a.heroCarouselIndex ? a.heroScrollOffset : 0;
    const double sw = safeWidth(m), sh = safeHeight(m), L = insetL(m), T = insetT(m);
    const bool narrow = sw < 1400;
    // Drives both the button labels, at 0.55 of it (8.8 or 11), and the value handed to the slot
    // layout, 51 or 55.
    const double v = narrow ? 16 : 20;
    const double t = in.time;

    std::array<std::string_view, 5> quotes{};
    for (size_t i = 0; i < 5; ++i) quotes[i] = data::GetHeroNarrative("pick_quote", ariaHeroOrder[i]);

    headingCentred(dst, "CHOOSE YOUR DOCTRINE", withAlpha(cyan, 200), L + sw / 2, T + 0.06 * sh, narrow ? 12 : 14);
    const auto [prev, next] = briefingHeroNavigationBounds(m);
    for (const auto& [r, label] : {std::pair{prev, std::string_view("PREV")}, std::pair{next, std::string_view("NEXT")}}) {
        const ui::SurfaceRect in2 =
            button(dst, r, cyan, briefingControlSurfaceState(false, hovered(in, r), in.mouseHeld), ui::AccentNone, t);
        ui::DrawVaveTextInBox(dst, label, cyan, in2.X, in2.Y, in2.W, in2.H, 0.55 * v, 2);
    }

    const rect card = heroCarouselCenterCard(m);
    const auto slots = carousel.ComputeSlots(card.X + card.W / 2, card.Y + card.H / 2, card.W, card.H, 0.5, v + 35);
    for (const ui::CarouselSlot& sl : slots) {
        // Skips cards that are fully transparent or wholly past an edge. A card 280 wide is
        // dropped at X -300 but still drawn at -200, where 80 of it shows.
        if (sl.IsCenter || sl.Alpha <= 0 || sl.X < -sl.W || sl.X > sw) continue;
        const size_t i = size_t(std::clamp(sl.ItemIndex, 0, 4));
        drawHeroCard(dst, ariaHeroOrder[i], quotes[i], false, false, sl.X, sl.Y, sl.W, sl.H);
    }
    const std::string_view centred = ariaHeroOrder[size_t(a.heroCarouselIndex)];
    const bool isProfileHero = centred == in.profileHero;
    for (const ui::CarouselSlot& sl : slots) {
        if (!sl.IsCenter) continue;
        drawHeroCard(dst, centred, quotes[size_t(a.heroCarouselIndex)], true, isProfileHero, sl.X, sl.Y, sl.W, sl.H);
    }

    const rect sel = briefingHeroSelectButton(m);
    // A hero without a tower entry still gets a working button, in cyan.
    const data::TowerDef* d = data::GetTower(centred);
    const RGBA accent = d != nullptr ? toRGBA(d->Color) : cyan;
    const ui::SurfaceRect r =
        button(dst, sel, accent, briefingControlSurfaceState(isProfileHero, hovered(in, sel), in.mouseHeld),
               ui::AccentNone, t);
    ui::DrawVaveTextInBox(dst, isProfileHero ? "SELECTED" : "SELECT", white, r.X, r.Y, r.W, r.H, narrow ? 12 : 14, 1);
    // The touch wording needs a non-desktop screen and neither a pad cursor nor keyboard hints;
    // otherwise the keys are named.
    const bool touchHint = m.screenClass != game::ScreenClassDesktop && !in.padCursor && !in.keyboardHints;
    // White at the least alpha that reads at 3:1 on the dimmed screen (80 reads under it).
    textCentred(dst, touchHint ? "Tap PREV / NEXT to browse" : "[A/D] or [LEFT/RIGHT] to browse", withAlpha(white, 90),
                L + sw / 2, sel.Y + sel.H + 12, 10);
}

// A side card ends after its surface, icon and title. The centre card goes on to a scrolling body
// and stores that body's rectangle and content height, which HeroCardBody hands out and the next
// frame's scroll limit uses.
void ariaOverlayDrawer::drawHeroCard(drovik::Image* dst, std::string_view hero, std::string_view quote, bool centre,
                                     bool selected, double x, double y, double w, double h) {
    const data::TowerDef* d = data::GetTower(hero);
    const data::HeroDef* hd = data::GetHero(hero);
    if (d == nullptr || hd == nullptr) return;
    const RGBA col = toRGBA(d->Color);
    const bool lit = selected && centre;
    // The sum is made as an int and capped before the cast: 100 becomes 180 and 200 becomes 255.
    // Without the cap, 280 would wrap round to 24.
    auto raise = [&](uint8_t c) { return uint8_t(lit ? std::min(255, c + 80) : c); };
    const ui::SurfaceRect r = ui::DrawSurface(
        dst, x, y, w, h,
        ariaSurface({raise(col.R), raise(col.G), raise(col.B), uint8_t(centre ? 255 : 100)},
                    {uint8_t(col.R / 6), uint8_t(col.G / 6), uint8_t(col.B / 6), uint8_t(selected ? 220 : 160)},
                    ui::SurfaceRaised, ui::AccentLeft, 4, selected ? ui::StateSelected : ui::StateIdle, false, in.time));

    const double s = centre ? 44 : 22;
    drawHeroIcon(dst, hero, r.X + r.W / 2, r.Y + 28 + s, centre ? 90 : 50, s, true);
    // A side card's title stays inside the card as a larger UI scale grows it.
    double ts = centre ? 24 : 14;
    // With r.W at 176 there is room for 160, so a title measuring 200 at size 14 is drawn at 11.2.
    // The centre title is left at 24.
    if (const double tw = ui::MeasureVaveText(hd->Title, ts); !centre && tw > r.W - 16) ts *= (r.W - 16) / tw;
    headingCentred(dst, hd->Title, col, r.X + r.W / 2, r.Y + 2 * s + 44, ts);
    if (!centre) return;

    // The scrolled body, clipped to its rectangle.
    const double G = r.Y + 2 * s + 44 + 24 + 22, left = r.X + 24, bw = r.W - 48;
    const double visible = std::max(0.0, r.Y + r.H - 16 - G);
    drovik::Image* body = endscreen::endScreenClipImage(dst, cardClip, {left, G, bw, visible});
    // The limit uses the content height stored by the previous drawing, since this one's is known
    // only at the end. With 500 of content and 300 visible, an offset of 260 is cut to 200.
    const double offset = std::clamp(cardScrollOffset, 0.0, std::max(0.0, heroContentH - visible));
    // Stored before the early return below, so HeroCardBody reports a rectangle even when the text
    // itself has no room.
    heroBody = {left, G, bw, visible};
    heroBodyDrawn = true;
    // A body with no room on the image gets the whole image back: drawn there it would run past its card.
    if (body == dst) return;
    // The scroll is applied once, here. Every later block adds its own height to cy, so whatever
    // wraps to more lines pushes the rest down.
    double cy = G - offset;
    cardScratch.assign("\"");
    cardScratch.append(quote);
    cardScratch.append("\"");
    const ui::FrameText q = ui::FrameString(cardScratch);
    cy += ui::DrawUITextWrapped(body, q, withAlpha(white, 200), left, cy, bw, 17);
    cy += 16;
    shapes::DrawLine(body, withAlpha(col, 60), left, cy, r.X + r.W - 24, cy, 1);
    cy += 14;
    size_t idx = 0;
    for (size_t i = 0; i < 5; ++i)
        if (ariaHeroOrder[i] == hero) idx = i;
    // The stat texts are built once per hero and kept, not formatted again each frame. The callers
    // take the centre hero from ariaHeroOrder, so the search above finds its slot.
    if (!heroCardStatCache[idx].built) heroCardStatCache[idx] = buildHeroCardStats(*d);
    const heroCardStats& hs = heroCardStatCache[idx];
    const RGBA label = withAlpha(white, 150), value = withAlpha(col, 245);
    const double mid = r.X + r.W / 2;
    // Each value at its offset, or past its label where a larger UI scale widens it.
    auto stat = [&](std::string_view name, std::string_view v, double x, double offset) {
        // cy is captured by reference, so stepping it between calls moves the next row down.
        text(body, name, label, x, cy, 16);
        // With an offset of 90, a label 70 wide leaves the value at 90, and one 100 wide moves it
        // to 108.
        text(body, v, value, x + std::max(offset, ui::MeasureText(name, 16).first + 8), cy, 16);
    };
    stat("DAMAGE", hs.damage, left, 90);
    stat("RANGE", hs.range_, mid, 76);
    cy += 28;
    stat("FIRE RATE", hs.fireRate, left, 110);
    // Both cases share the one extra text, and slow is tested first: a hero with slow and splash
    // shows only the slow.
    if (d->SlowAmount > 0) stat("SLOW", hs.extra, mid, 62);
    else if (d->SplashRadius > 0) stat("SPLASH", hs.extra, mid, 80);
    cy += 36;
    shapes::DrawLine(body, withAlpha(col, 40), left, cy, r.X + r.W - 24, cy, 1);
    cy += 14;
    text(body, "UNIQUE MECHANIC", withAlpha(col, 230), left, cy, 16);
    cy += 26;
    cy += ui::DrawUITextWrapped(body, hd->UniqueMechanic, withAlpha(white, 190), left, cy, bw, 17);
    if (!hd->Lore.empty()) {
        cy += 16;
        shapes::DrawLine(body, withAlpha(col, 30), left, cy, r.X + r.W - 24, cy, 1);
        cy += 12;
        cy += ui::DrawUITextWrapped(body, hd->Lore, withAlpha(white, 120), left, cy, bw, 15);
    }
    // Comes after the last draw into body; the scrollbar below goes straight onto dst.
    cardClip.Reset();
    // Adding the offset back makes the height independent of the scroll. With G 300 and an offset
    // of 50 the text starts at 250; if it ends at 700, the height is 450.
    heroContentH = cy + offset - G;
    // Shown only when the content overflows. The scroll range passed on, 150 for 450 of content in
    // 300, is the same limit the offset is clamped to.
    if (heroContentH > visible)
        ui::DrawScrollbar(dst, r.X + r.W - 20, G, 4, visible, offset, heroContentH - visible, heroContentH, visible);
}

// On false the outputs are left untouched, so the caller has to test the result before reading
// them. The height is that of the last body drawn in full.
bool ariaOverlayDrawer::HeroCardBody(double& x, double& y, double& w, double& h, double& contentH) {
    if (!heroBodyDrawn) return false;
    x = heroBody.X, y = heroBody.Y, w = heroBody.W, h = heroBody.H;
    contentH = heroContentH;
    return true;
}

// Needs no known hero: without a tower entry the icon and title are left out, and the question
// then speaks of "your doctrine".
void ariaOverlayDrawer::drawPreSelected(drovik::Image* dst, const sceneView&, double x) {
    const layoutMetrics& m = in.metrics;
    const double sh = safeHeight(m), T = insetT(m);
    const data::TowerDef* d = data::GetTower(in.profileHero);
    const data::HeroDef* hd = data::GetHero(in.profileHero);
    const std::string_view label = d != nullptr && hd != nullptr ? std::string_view(hd->Title) : "your doctrine";
    // The anchor for the column: the title sits 54 below it and the question 110 below, so moving
    // it moves all three.
    const double iy = T + 0.3 * sh;
    if (d != nullptr) {
        drawHeroIcon(dst, in.profileHero, x, iy, 100, 44, true);
        headingCentred(dst, label, toRGBA(d->Color), x, iy + 54, 18);
    }
    cardScratch.assign("Are you sure you want ");
    cardScratch.append(label);
    cardScratch.append(" watching your back?");
    textCentred(dst, ui::FrameString(cardScratch), withAlpha(white, 200), x, iy + 110, 14);
    const auto [keep, other] = briefingPreselectedButtonBounds(m);
    for (const auto& [r, accent, word] : {std::tuple{keep, green, std::string_view("YES, LET'S GO")},
                                          std::tuple{other, cyan, std::string_view("CHOOSE ANOTHER")}}) {
        const ui::SurfaceRect in2 =
            button(dst, r, accent, briefingControlSurfaceState(false, hovered(in, r), in.mouseHeld), ui::AccentBottom,
                   in.time);
        ui::DrawVaveTextInBox(dst, word, white, in2.X, in2.Y, in2.W, in2.H, 14, 1);
    }
}

// x and y place the prompt at the footer, while the hero and the line hang from 35% of the full
// screen height. A choice with no tower entry loses only its picture.
void ariaOverlayDrawer::drawConfirmation(drovik::Image* dst, const sceneView& s, double x, double y) {
    const ariaState& a = s.ariaView().aria;
    const double iy = 0.35 * in.metrics.screenH;
    if (const data::TowerDef* d = data::GetTower(a.briefingHeroChoice); d != nullptr) {
        if (!shapes::TryDrawHero3D(dst, a.briefingHeroChoice, x, iy, in.time, toRGBA(d->Color), 70))
            shapes::DrawGlowShape(dst, shapetype::ShapeType(d->Shape), toRGBA(d->Color), false, x, iy, 28, 0,
                                  toRGBA(d->GlowColor));
    }
    // Until the reveal is done only a prefix is shown. It is measured afresh each frame, so the
    // line stays centred as it grows.
    const std::string_view line =
        a.briefingConfirmDone ? std::string_view(a.briefingConfirmText)
                              : revealedPrefixOf(a.briefingConfirmText, a.briefingConfirmEnds, a.briefingConfirmIdx,
                                                 int64_t(a.briefingConfirmWords.size()));
    textCentred(dst, line, withAlpha(white, 220), x, iy + 40, 16);
    // The prompt to begin is held back until the whole line has been revealed.
    if (!a.briefingConfirmDone) return;
    const prompts::Source src = in.padCursor ? prompts::SourceGamepad : prompts::SourceKeyboard;
    const auto fam = input::ControllerFamily(in.family);
    const double w = prompts::InlineWidth(prompts::ActionConfirm, "BEGIN", src, fam, 28);
    // The lower bound is 0 because the sine below takes the alpha from 0 to 200.
    const ui::PulsingText pulsing(0, 200);
    prompts::DrawInline(dst, prompts::ActionConfirm, "BEGIN", src, fam, x - w / 2, y - 14, 28,
                        withAlpha(cyan, 200 * (0.5 + 0.5 * std::sin(2.5 * in.time))));
}

}  // namespace hw::gameplay::ariadraw
