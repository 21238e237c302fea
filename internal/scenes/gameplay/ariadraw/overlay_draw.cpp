/*
 * Draws ARIA's transmissions, either as a full overlay or as a compact bark, and keeps the paging
 * and scrolling of their text and of the briefing's. The Upkeep methods measure or scroll a
 * viewport with the revealed text, and the drawing methods pass the same overlay viewport on, so
 * both must work from the same bounds. Drawing an overlay only records where its portrait belongs;
 * drawPortraits paints it later and then clears the flag, so it has to run after drawAriaOverlay
 * in each frame. Layouts, the scan line and the objective lines are cached in members between
 * frames.
 */
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/hero_narrative.hpp"
#include "internal/data/heroes.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/hud/mode_overlays.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::ariadraw {

namespace {

using shapes::RGBA;

constexpr RGBA overlayDrawCyan{0, 255, 255, 255};
constexpr RGBA overlayDrawWhite{255, 255, 255, 255};
// The fade timer counts upwards: alpha is untouched at 0 and reaches nothing at 0.3.
constexpr double fadeLength = 0.3;
// Scroll distance for one unit of wheel movement. Both callers negate it, so a wheelY of 1 scrolls
// by -42.
constexpr double wheelStep = 42;
constexpr std::string_view scanlineGlyphs = "=-~+*:.|#01";

// Above 100 % the scan line grows by the scale from what it reads at 100 %.
double scanlineSize() { return ui::ReadableBaseSize(11); }


// The overlay's eased alpha: in over 0.12 s, out over the fade.
std::pair<double, double> overlayAlpha(const ariaState& a) {
    // At timer 0.06, p is 0.5 and ease is 1 - 0.125 = 0.875; a fade timer of 0.15 then halves
    // alpha to 0.4375. Ease is returned apart from alpha because the slide and the growing rule
    // follow it and must not run backwards during the fade.
    const double p = std::clamp(a.overlayTimer / 0.12, 0.0, 1.0);
    const double ease = 1 - std::pow(1 - p, 3);
    double alpha = ease;
    if (a.overlayFadeTimer > 0) alpha *= 1 - a.overlayFadeTimer / fadeLength;
    return {std::clamp(alpha, 0.0, 1.0), ease};
}

}  // namespace

ui::SurfaceStyle ariaSurface(RGBA accent, RGBA fill, uint8_t elevation, uint8_t side, double depth, uint8_t state,
                             bool fixed, double time) {
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = fill;
    st.Elevation = elevation;
    st.AccentSide = side;
    st.Depth = depth;
    st.State = state;
    st.Fixed = fixed;
    st.Time = time;
    return st;
}

// Gives the first n words as a view into text, so the string must outlive the result. ends[i] is
// the byte length of the text up to the end of word i + 1: for "HOLD THE LINE" with ends 4, 8, 13
// and n = 2 it returns "HOLD THE". n is clamped first, so a negative index shows nothing.
std::string_view revealedPrefixOf(const std::string& text, const std::vector<int64_t>& ends, int64_t n,
                                  int64_t count) {
    n = std::clamp<int64_t>(n, 0, count);
    if (n == 0) return {};
    // Missing word ends, like an end outside the text below, fall back to the whole text: the
    // reveal is lost, but no words are.
    if (n >= count || int64_t(ends.size()) < n) return text;
    const int64_t end = ends[size_t(n - 1)];
    if (end < 0 || size_t(end) > text.size()) return text;
    return std::string_view(text).substr(0, size_t(end));
}

namespace {

void drawHeading(drovik::Image* dst, std::string_view t, RGBA c, double x, double y, double size, double stroke = 1) {
    ui::DrawVaveText(dst, t, c, x, y, size, stroke);
}
void drawHeadingCentred(drovik::Image* dst, std::string_view t, RGBA c, double cx, double y, double size,
                        double stroke = 1) {
    ui::DrawVaveText(dst, t, c, cx - ui::MeasureVaveText(t, size) / 2, y, size, stroke);
}
void drawTextCentred(drovik::Image* dst, std::string_view t, RGBA c, double cx, double y, double size) {
    // The position is cut to whole units after centring, so the text starts on whole coordinates
    // whatever its width.
    ui::drawUITextTwinned(dst, t, c, std::trunc(cx - ui::MeasureText(t, size).first / 2), std::trunc(y), size);
}

// An empty or unknown id gives the all-zero colour, which drawPortraitOverlayScaled reads as no
// hero.
RGBA heroColour(std::string_view hero) {
    const data::TowerDef* d = hero.empty() ? nullptr : data::GetTower(hero);
    return d != nullptr ? toRGBA(d->Color) : RGBA{};
}

}  // namespace

ariaOverlayDrawer::ariaOverlayDrawer() {
    // Room is reserved up front for buffers that are refilled again and again, so texts within
    // these sizes need no allocation while drawing. The longest fixed objective line has 41
    // characters and fits the 48 given to each row.
    in.keepClear.reserve(4);
    overlayLayout.reserve(ariaTextTokenRoom);
    overlayVisLayout.reserve(ariaTextTokenRoom);
    promptScratch.reserve(96);
    cardScratch.reserve(256);
    carousel = ui::NewCarousel(5);
    for (std::string& l : objectives.lines) l.reserve(48);
    objectives.waveGoal.reserve(32);
}

void ariaOverlayDrawer::releaseEncounter() {
    overlayLayout.clear();
    overlayVisLayout.clear();
    // These are the keys of the two layout caches. No real width, size or word count is -1, so the
    // next request rebuilds both instead of returning the cleared vectors.
    overlayLayoutWidth = overlayLayoutSize = overlayVisWidth = overlayVisSize = -1;
    overlayLayoutH = overlayVisLayoutH = 0;
    overlayLayoutCount = overlayVisCount = -1;
    // Drops the view into the old transmission's text, which may not outlive the encounter.
    overlayLayoutText = {};
    // Their pages and scroll go with the encounter; the copy keeps the storage.
    overlayViewport = ui::ARIATextViewportState{};
    briefingViewport = ui::ARIATextViewportState{};
}

// A phone always counts as touch; a tablet does only while neither a pad cursor nor keyboard hints
// are in use.
bool ariaOverlayDrawer::touchPresentation() const {
    const layoutMetrics& m = in.metrics;
    return m.phone() || (m.tablet() && !in.padCursor && !in.keyboardHints);
}

std::string_view ariaOverlayDrawer::revealedOverlayText(const ariaState& a) const {
    return revealedPrefixOf(a.overlayText, a.overlayWordEnds, a.overlayWordIdx, int64_t(a.overlayWords.size()));
}

std::string_view ariaOverlayDrawer::revealedBriefingText(const ariaState& a) const {
    // Once the briefing is done the whole text shows, wherever the word index stands.
    if (a.briefingDone) return a.briefingText;
    return revealedPrefixOf(a.briefingText, a.briefingWordEnds, a.briefingWordIdx, int64_t(a.briefingWords.size()));
}

// Gathers the inputs from the scene and the current frame. The result points into the objectives
// member and is refilled by every call, including the one made through
// currentAriaTextViewportBounds, so use it before asking again with other inputs.
std::span<const std::string> ariaOverlayDrawer::objectiveLines(const sceneView& s) {
    const World& w = s.world();
    objectiveInputs oi;
    oi.gameMode = w.gameMode;
    oi.cores = w.corePositions;
    oi.routes = w.paths;
    oi.hazards = w.hazards;
    oi.waveCount = int64_t(s.waveDirector().waves.size());
    oi.overlayID = s.ariaView().aria.overlayID;
    oi.missileTutorial = missileTutorialActive(s);
    oi.showcaseStep = s.ariaView().towerShowcase.step;
    oi.areaX = in.gameAreaX, oi.areaY = in.gameAreaY, oi.areaW = in.gameAreaW, oi.areaH = in.gameAreaH;
    oi.screenW = in.metrics.screenW, oi.screenH = in.metrics.screenH;
    return overlayObjectiveLines(objectives, oi);
}

// Picks the text area for whichever form the transmission takes now. For the full overlay it
// passes a slide of 0, so measuring and paging use the resting position while the drawing passes
// the real slide.
ariaTextViewportBounds ariaOverlayDrawer::currentAriaTextViewportBounds(const sceneView& s) {
    if (usesCompactAriaBark(s))
        return ariaBarkTextViewportBounds(computeAriaBarkLayout(in.metrics, in.keepClear), in.metrics);
    return ariaOverlayTextViewportBounds(in.metrics, ariaOverlayArea(in.metrics), 0, s.world().bossActive != nullptr,
                                         int64_t(objectiveLines(s).size()));
}

// ---- the views the updates page and scroll ----

void ariaOverlayDrawer::ResetOverlayView(bool scroll) {
    overlayViewport.Page = 0;
    // Without scroll only the page goes back to the first; the offset and the scan line carry on.
    if (!scroll) return;
    overlayViewport.ScrollOffset = 0;
    // A new transmission's clock starts at 0: the scan line flickers from there.
    scanlineCacheReady = false;
    scanlineCacheT = 0;
}

// Keeps the viewport in step with the text revealed so far. Phones turn pages and ignore the
// wheel; everything else scrolls.
void ariaOverlayDrawer::UpkeepOverlayView(const sceneView& s, double wheelY) {
    const ariaState& a = s.ariaView().aria;
    if (!a.overlayActive) return;
    const ariaTextViewportBounds b = currentAriaTextViewportBounds(s);
    const std::string_view text = revealedOverlayText(a);
    if (in.metrics.phone()) {
        ui::MeasureARIATextViewport(text, &overlayViewport, true, b.W, b.H, b.style);
        return;
    }
    if (a.overlayWordIdx < int64_t(a.overlayWords.size())) {
        // While words are still appearing the view is held at the top, so the wheel has no effect
        // until the last one is out.
        overlayViewport.ScrollOffset = 0;
        ui::MeasureARIATextViewport(text, &overlayViewport, false, b.W, b.H, b.style);
    } else if (wheelY != 0) {
        ui::ScrollARIATextViewport(text, &overlayViewport, b.W, b.H, b.style, -wheelStep * wheelY);
    } else {
        ui::MeasureARIATextViewport(text, &overlayViewport, false, b.W, b.H, b.style);
    }
}

// Pages through the complete text rather than the revealed prefix, so the number of pages does not
// depend on how far the reveal has come.
bool ariaOverlayDrawer::AdvanceOverlayPage(const sceneView& s) {
    const ariaState& a = s.ariaView().aria;
    const ariaTextViewportBounds b = currentAriaTextViewportBounds(s);
    return ui::AdvanceARIATextPage(a.overlayText, &overlayViewport, b.W, b.H, b.style);
}

bool ariaOverlayDrawer::BarkContains(const sceneView&, double x, double y) {
    // An area without size means that there is no place for a bark, and then no point counts as
    // inside.
    const rect r = ariaBarkArea(in.metrics, in.keepClear);
    return r.W > 0 && r.H > 0 && r.contains(x, y);
}

namespace {
ariaTextViewportBounds briefingTextViewportBounds(const briefingLayout& l) {
    ariaTextViewportBounds b;
    b.X = l.textLeft, b.Y = l.textTop, b.W = l.textWidth, b.H = l.textHeight;
    b.style.TextColor = {255, 255, 255, 220};
    b.style.AccentColor = overlayDrawCyan;
    b.style.Size = 16;
    b.style.ShowScrollbar = b.style.ShowPageIndicator = true;
    return b;
}
}  // namespace

void ariaOverlayDrawer::ResetBriefingView(bool scroll) {
    briefingViewport.Page = 0;
    if (scroll) briefingViewport.ScrollOffset = 0;
}

// Works like the overlay's upkeep but runs only in phase 0, where the text is read. It pages for
// every touch presentation, so a tablet used by touch turns pages here while the full overlay
// scrolls on it.
void ariaOverlayDrawer::UpkeepBriefingView(const sceneView& s, double wheelY) {
    const ariaState& a = s.ariaView().aria;
    if (a.briefingPhase != 0) return;
    const ariaTextViewportBounds b = briefingTextViewportBounds(currentBriefingLayout(in.metrics));
    const std::string_view text = revealedBriefingText(a);
    if (touchPresentation()) {
        ui::MeasureARIATextViewport(text, &briefingViewport, true, b.W, b.H, b.style);
        return;
    }
    if (!a.briefingDone) {
        briefingViewport.ScrollOffset = 0;
        ui::MeasureARIATextViewport(text, &briefingViewport, false, b.W, b.H, b.style);
    } else if (wheelY != 0) {
        ui::ScrollARIATextViewport(text, &briefingViewport, b.W, b.H, b.style, -wheelStep * wheelY);
    } else {
        ui::MeasureARIATextViewport(text, &briefingViewport, false, b.W, b.H, b.style);
    }
}

// Returns false outside touch presentation, where the briefing scrolls and has no page to turn.
bool ariaOverlayDrawer::AdvanceBriefingPage(const sceneView& s) {
    if (!touchPresentation()) return false;
    const ariaTextViewportBounds b = briefingTextViewportBounds(currentBriefingLayout(in.metrics));
    return ui::AdvanceARIATextPage(s.ariaView().aria.briefingText, &briefingViewport, b.W, b.H, b.style);
}

bool ariaOverlayDrawer::briefingHasNextPage(const sceneView& s) {
    const ariaState& a = s.ariaView().aria;
    // During the reveal the answer is no, even if the finished text will need more pages.
    if (!touchPresentation() || !a.briefingDone) return false;
    const ariaTextViewportBounds b = briefingTextViewportBounds(currentBriefingLayout(in.metrics));
    return ui::ARIATextHasNextPage(a.briefingText, &briefingViewport, b.W, b.H, b.style);
}

// Translates a press during phase 1 into an action. With a hero from the profile there are two
// buttons, keep or choose another; otherwise the carousel's arrows and its select button answer.
int64_t ariaOverlayDrawer::BriefingHeroPress(const sceneView& s, double x, double y) {
    const ariaState& a = s.ariaView().aria;
    const layoutMetrics& m = in.metrics;
    if (a.briefingPhase != 1) return heroPressNone;
    if (!in.profileHero.empty()) {
        const auto [keep, other] = briefingPreselectedButtonBounds(m);
        if (keep.contains(x, y)) return heroPressKeep;
        if (y >= other.Y && y <= other.Y + other.H && x >= other.X && x <= other.X + other.W)
            return heroPressChooseAnother;
        return heroPressNone;
    }
    const auto [prev, next] = briefingHeroNavigationBounds(m);
    // The arrows answer at any height: a press anywhere left of the previous arrow's right edge
    // goes back, and one anywhere right of the next arrow's left edge goes forward. Both are
    // ignored while the carousel is moving, so a turn cannot be started on top of another; the
    // select button still answers.
    if (a.heroCarouselAnim == 0) {
        if (x <= prev.X + prev.W) return heroPressBack;
        if (x >= next.X) return heroPressForward;
    }
    return briefingHeroSelectButton(m).contains(x, y) ? heroPressChoose : heroPressNone;
}

// ---- the full overlay and the bark ----

void ariaOverlayDrawer::drawAriaOverlay(drovik::Image* dst, const sceneView& s) {
    // At timer 0 alpha is 0, so nothing is drawn on that frame and no portrait is placed.
    const ariaState& a = s.ariaView().aria;
    if (dst == nullptr || !a.overlayActive) return;
    const auto [alpha, ease] = overlayAlpha(a);
    if (alpha <= 0) return;
    if (usesCompactAriaBark(s)) {
        drawBark(dst, s, alpha);
        return;
    }
    const rect area = ariaOverlayArea(in.metrics);
    ui::FlushReadableRegion(dst, area.X, area.Y, area.W, area.H);
    // The slide begins at 14 below the resting place and shrinks to 0 as ease reaches 1; at ease
    // 0.875 it is 1.75.
    drawAriaOverlayContent(dst, s, area, alpha, ease, 14 * (1 - ease));
}

namespace {
// At 100 % a size of 18 gives 21.6, at 125 % it gives 27. A size of 0 or less is not scaled.
double overlayLineHeight(double size) { return 1.2 * (size > 0 ? size * ui::UIScalePercent() / 100 : size); }
}  // namespace

// The word layouts are rebuilt only when the width, the size or the (revealed)
// word count changes; the line height follows the UI scale every time.
wordLayout ariaOverlayDrawer::cachedOverlayWordLayout(const ariaState& st, double width, double size) {
    const int64_t count = int64_t(st.overlayWords.size());
    if (overlayLayoutCount != count || overlayLayoutWidth != width || overlayLayoutSize != size ||
        overlayLayoutText.data() != st.overlayText.data()) {
        overlayLayoutH = layoutOverlayWordsInto(overlayLayout, st.overlayWords, width, size).height;
        overlayLayoutCount = count, overlayLayoutWidth = width, overlayLayoutSize = size, overlayLayoutText = st.overlayText;
        // The revealed layout below has no key for the text itself, so it is invalidated here
        // whenever the full layout changes. For that to work the full layout must be asked for
        // first, as drawAriaOverlayContent does for its sweep bar.
        overlayVisCount = -1;
    }
    // The result points at the member vector, so it holds only until the next rebuild or
    // releaseEncounter.
    return {&overlayLayout, overlayLineHeight(size), overlayLayoutH};
}

wordLayout ariaOverlayDrawer::cachedVisibleOverlayWordLayout(const ariaState& st, int64_t revealed, double width,
                                                             double size) {
    // The clamp also guards the span below, since first(n) must not ask for more words than there
    // are.
    const int64_t n = std::clamp<int64_t>(revealed, 0, int64_t(st.overlayWords.size()));
    if (overlayVisCount != n || overlayVisWidth != width || overlayVisSize != size) {
        overlayVisLayoutH =
            layoutOverlayWordsInto(overlayVisLayout, std::span(st.overlayWords).first(size_t(n)), width, size).height;
        overlayVisCount = n, overlayVisWidth = width, overlayVisSize = size;
    }
    return {&overlayVisLayout, overlayLineHeight(size), overlayVisLayoutH};
}

// Draws from the back forward: the ground, the heading and its rule, the scan line, the text, the
// sweep and the caret. The objectives and the prompt follow only when the last word is out. Here a
// is the overlay's alpha, which the drawing colours are scaled by, and slide shifts the contents
// but not the ground.
void ariaOverlayDrawer::drawAriaOverlayContent(drovik::Image* dst, const sceneView& s, rect area, double a, double ease,
                                    double slide) {
    const ariaState& st = s.ariaView().aria;
    const layoutMetrics& m = in.metrics;
    const double c = area.X + area.W / 2;
    const bool boss = s.world().bossActive != nullptr;
    const double t = in.time;

    ui::DrawSurface(dst, area.X, area.Y, area.W, area.H,
                    ariaSurface(withAlpha(overlayDrawCyan, 150 * a), {2, 4, 12, uint8_t(int(160 * a))}, ui::SurfaceFloating,
                                ui::AccentLeft, 5, ui::StateIdle, true, t));

    const double top = area.Y + slide + (boss ? 80 : 30);
    // Only the place is noted here; drawPortraits paints the picture later. A phone gets it at
    // half size at the left edge, others at full size in the centre.
    if (m.phone()) portraitX = area.X + 20, portraitY = top, portraitScale = 0.5;
    else portraitX = c - 150, portraitY = top, portraitScale = 1;
    portraitVisible = true;

    // A full-size portrait with its frame and equalizer ends about 508 below top, so 524 puts the
    // heading clear beneath it. On a phone the heading starts level with the portrait instead.
    const double header = m.phone() ? top : top + 524;
    const double w1 = ui::MeasureVaveText("ARIA // ", 16), w2 = ui::MeasureVaveText("RESONANCE LINK ACTIVE", 16);
    // The two pieces differ in colour and are drawn separately, so they are centred by their joint
    // width and the second starts where the first ends.
    const double hx = c - (w1 + w2) / 2;
    // Fetched before the text bounds, which depend on the number of lines.
    const std::span<const std::string> lines = objectiveLines(s);
    const ariaTextViewportBounds b = ariaOverlayTextViewportBounds(m, area, slide, boss, int64_t(lines.size()));
    drawHeading(dst, "ARIA // ", withAlpha(overlayDrawWhite, 220 * a), hx, header, 16);
    drawHeading(dst, "RESONANCE LINK ACTIVE", withAlpha(overlayDrawCyan, 220 * a), hx + w1, header, 16);
    // The rule stands below the heading by what its line grows, clear of its letters' feet.
    const double rule = header + 24 + ui::VaveTextGrowth(16);
    // The rule grows from its left end to its full 300 as ease rises; at ease 0.875 it is 262.5
    // long.
    if (ease > 0) shapes::DrawLine(dst, withAlpha(overlayDrawCyan, 80 * a), c - 150, rule, c - 150 + 300 * ease, rule, 1);

    // The scan line flickers every 0.08 s of overlay time.
    if (!scanlineCacheReady || st.overlayTimer - scanlineCacheT > 0.08) {
        for (char& ch : scanlineCache) ch = scanlineGlyphs[size_t(visualRNG.Intn(int64_t(scanlineGlyphs.size())))];
        // Two dots at its end read as a line cut short: the last glyph is another.
        if (scanlineCache.size() >= 2 && scanlineCache.back() == '.' && scanlineCache[scanlineCache.size() - 2] == '.')
            scanlineCache.back() = scanlineGlyphs.front();
        scanlineCacheReady = true;
        // Stamped with the overlay's own clock, which starts again for a new transmission.
        // ResetOverlayView clears the stamp for that reason: an old, larger one would make the
        // difference negative and freeze the line until the clock caught up.
        scanlineCacheT = st.overlayTimer;
    }
    const std::string_view scan(scanlineCache.data(), scanlineCache.size());
    const ui::FrameText scanText = ui::FrameString(scan);
    drawTextCentred(dst, scanText, withAlpha(overlayDrawCyan, 120 * a), c, header + 40, scanlineSize());

    ui::ARIATextStyle style = b.style;
    style.TextColor = withAlpha(overlayDrawWhite, 220 * a);
    const std::string_view text = revealedOverlayText(st);
    const ui::ARIATextViewportMetrics vm =
        ui::DrawARIATextViewport(dst, text, &overlayViewport, m.phone(), b.X, b.Y, b.W, b.H, style);

    const int64_t count = int64_t(st.overlayWords.size());
    // As tall as the full text, but at least 18 and no taller than the area. The upper limit is
    // itself raised to 18 because std::clamp needs its bounds in order, even for an area lower
    // than that.
    const double bar = std::clamp(cachedOverlayWordLayout(st, b.W, 18).height, 18.0, std::max(18.0, b.H));
    if (bar > 0) {
        // The sweep enters 40 left of the text, leaves 40 right of it and starts over. With a
        // width of 800 it covers 880 at 220 a second, so one pass takes 4 seconds.
        const double sx = b.X - 40 + std::fmod(st.overlayTimer * 220, b.W + 80);
        shapes::DrawRect(dst, withAlpha(overlayDrawCyan, 14 * a), sx, b.Y - 4, 24, bar + 8);
        shapes::DrawLine(dst, withAlpha(overlayDrawCyan, 28 * a), sx + 24, b.Y - 4, sx + 24, b.Y + bar + 4, 1);
    }

    const bool revealed = st.overlayWordIdx >= count;
    // The caret is placed from a layout that begins at the top of the area, so it is left out as
    // soon as the text overflows and may be paged or scrolled.
    if (!revealed && !vm.Overflow) {
        const wordLayout vl = cachedVisibleOverlayWordLayout(st, st.overlayWordIdx, b.W, 18);
        const auto [cx, cy] = overlayCaretPosition(vl, b.X, b.Y, b.W, 18);
        const double ca = 90 + (0.5 * std::sin(9 * t) + 0.5) * 90 * a;
        shapes::DrawRect(dst, withAlpha(overlayDrawCyan, ca), cx, cy + 2, 2, std::max(10.0, vl.lineHeight - 4));
    }
    if (!revealed) return;

    // Without objectives the prompt takes the place of their heading; otherwise it is moved below
    // the last row.
    double promptY = b.Y + b.H + 24;
    if (!lines.empty()) {
        drawHeadingCentred(dst, "OBJECTIVE:", withAlpha(overlayDrawWhite, 220 * a), c, b.Y + b.H + 24, 14);
        double rowY = b.Y + b.H + 24;
        const ariaObjectiveSteps step = ariaOverlayObjectiveSteps();
        // The row's pointer is drawn as a shape: the UI font has no glyph for it.
        const double arrow = 10, half = ui::TextHeight(16) / 2;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // The first row keeps its own distance from the heading and later rows are spaced
            // evenly.
            rowY += i == 0 ? step.first : step.next;
            const double lw = ui::MeasureText(line, 16).first;
            const double x0 = std::trunc(c - (arrow + 8 + lw) / 2);
            shapes::DrawFilledPolygon(dst, withAlpha(overlayDrawWhite, 200 * a), x0 + arrow / 2, std::trunc(rowY) + half, arrow / 2,
                                      3, 0);
            ui::drawUITextTwinned(dst, line, withAlpha(overlayDrawWhite, 200 * a), std::trunc(x0 + arrow + 8), std::trunc(rowY), 16);
        }
        promptY = rowY + step.prompt;
    }
    // No prompt once the fade has begun, since the transmission is already on its way out.
    if (st.overlayFadeTimer > 0) return;
    std::string_view prompt = "[CLICK / ENTER / SPACE] CONTINUE";
    if (in.padCursor) {
        promptScratch.clear();
        promptScratch += '[';
        appendGamepadActionLabel(s, promptScratch, "confirm", "CONFIRM").append("] CONTINUE");
        // The view is taken only after the string is complete, because appending could move its
        // storage. promptScratch must then stay untouched until the prompt is drawn.
        prompt = promptScratch;
    } else if (m.phone() && vm.Page + 1 < vm.PageCount) {
        // Page counts from 0: with three pages this shows on pages 0 and 1, and the last page has
        // the usual prompt.
        prompt = "TAP FOR NEXT PAGE";
    }
    const ui::FrameText promptText = ui::FrameString(prompt);
    // Swings between 0 and int(200 * a), one cycle in about 2.5 seconds; the line below passes on
    // the same range.
    const double pa = int(200 * a) * (0.5 * std::sin(2.5 * t) + 0.5);
    const ui::PulsingText pulsing(0, int(200 * a));
    drawHeadingCentred(dst, promptText, withAlpha(overlayDrawCyan, pa), c, promptY, 12);
}

// Draws the compact form. It lays the panel out, claims the pointer, draws the ground, then moves
// the contents to where the ground really landed before drawing them.
void ariaOverlayDrawer::drawBark(drovik::Image* dst, const sceneView& s, double a) {
    const ariaState& st = s.ariaView().aria;
    const layoutMetrics& m = in.metrics;
    ariaBarkLayout l = computeAriaBarkLayout(m, in.keepClear);
    // Leaves before a portrait is noted, so a bark without room shows none either.
    if (l.W <= 0 || l.H <= 0) return;
    ui::FlushReadableRegion(dst, l.X - 4, l.Y - 4, l.W + 13, l.H + 14);
    // With no place beside the open panels the bark lies wholly over them, on
    // a ground of its own that hides what is under it, and takes the pointer there.
    const bool over = ariaBarkCovers({l.X, l.Y, l.W, l.H}, in.keepClear);
    // The address of the ARIA state stands for the bark as claimant. The same address goes to
    // pointerFor below, so the claim and the question name the same owner.
    ui::TakePointer(s.pointerClaims(), &st, l.X, l.Y, l.W, l.H);

    // Lit only where the last shown frame lets the pointer reach the bark (not under the pause menu).
    const hud::modeOverlayPointer p = hud::pointerFor(s, &st, {in.pointerX, in.pointerY, in.mouseHeld});
    const bool hovered = p.x >= l.X && p.x <= l.X + l.W && p.y >= l.Y && p.y <= l.Y + l.H;
    uint8_t state = ui::StateIdle;
    // The order matters: a held press wins over the pad's focus, and the focus wins over a mere
    // hover.
    if (hovered && p.leftHeld) state = ui::StatePressed;
    else if (in.padCursor) state = ui::StateFocused;
    else if (hovered) state = ui::StateHover;
    const ui::SurfaceRect r = ui::DrawSurface(
        dst, l.X, l.Y, l.W, l.H,
        ariaSurface(withAlpha(overlayDrawCyan, 235 * a), {2, 7, 16, uint8_t(int((over ? 255 : 228) * a))}, ui::SurfaceFloating, ui::AccentLeft, 5,
                    state, false, in.time));
    // DrawSurface returns the rectangle it really used, which may differ from the one asked for.
    // Everything laid out inside moves by the difference, the portrait included, so this must come
    // before the positions are read. The divider takes only dy, because its left end is headerX.
    const double dx = r.X - l.X, dy = r.Y - l.Y;
    l.portraitX += dx, l.portraitY += dy, l.headerX += dx, l.headerY += dy, l.dividerY += dy;
    l.textX += dx, l.textY += dy, l.promptY += dy;

    portraitX = l.portraitX, portraitY = l.portraitY, portraitScale = l.portraitScale;
    portraitVisible = true;

    drawHeading(dst, "ARIA // LIVE COMMS", withAlpha(overlayDrawCyan, 235 * a), l.headerX, l.headerY, l.headerSize);
    shapes::DrawLine(dst, withAlpha(overlayDrawCyan, 70 * a), l.headerX, l.dividerY, r.X + r.W - 16, l.dividerY, 1);

    ariaTextViewportBounds b = ariaBarkTextViewportBounds(l, m);
    b.style.TextColor = withAlpha(overlayDrawWhite, 235 * a);
    b.style.AccentColor = withAlpha(overlayDrawCyan, 255 * a);
    // Only the style comes from b; the place and size come from the shifted layout.
    ui::DrawARIATextViewport(dst, revealedOverlayText(st), &overlayViewport, m.phone(), l.textX, l.textY, l.textW,
                             l.textH, b.style);

    // The way to dismiss is shown only between the last word and the start of the fade.
    if (st.overlayWordIdx < int64_t(st.overlayWords.size()) || st.overlayFadeTimer > 0) return;
    std::string_view prompt = m.phone() ? "TAP COMMS TO DISMISS" : "CLICK COMMS OR PRESS ENTER TO DISMISS";
    if (in.padCursor) {
        promptScratch.clear();
        appendGamepadActionLabel(s, promptScratch, "confirm", "CONFIRM").append("  DISMISS");
        prompt = promptScratch;
    }
    // The pad's label can vary in length, so the prompt is cut to the width of the text column.
    const ui::FrameText fitted = ui::TruncateVaveText(prompt, l.textW, l.promptSize);
    drawHeading(dst, fitted, withAlpha(overlayDrawCyan, 165 * a), l.textX, l.promptY, l.promptSize);
}

// ---- portraits above the finished frame ----

void ariaOverlayDrawer::drawPortraits(drovik::Image* dst, const sceneView& s) {
    if (dst == nullptr) return;
    const ariaState& a = s.ariaView().aria;
    // A clean capture shows no portrait.
    const bool capture = s.cleanCapture();
    // The briefing's portrait is always drawn at full alpha, and the overlay's fades with its
    // text. A scale of 0 or less counts as unset and becomes 1.
    if (briefingOverlayVisible && !capture)
        drawPortraitOverlayScaled(dst, s, int(a.briefingEmotion), briefingPortraitX, briefingPortraitY, 1,
                                  briefingPortraitScale > 0 ? briefingPortraitScale : 1);
    if (portraitVisible && !capture)
        drawPortraitOverlayScaled(dst, s, int(a.overlayEmotion), portraitX, portraitY, overlayAlpha(a).first,
                                  portraitScale > 0 ? portraitScale : 1);
    // Only frames whose overlay drawing placed it show it.
    portraitVisible = false;
}

// Paints the framed picture with the equalizer beneath it. x and y are the picture's top left
// corner; the frame reaches 4 further out on the left, right and top.
void ariaOverlayDrawer::drawPortraitOverlayScaled(drovik::Image* dst, const sceneView& s, int emotion, double x,
                                                  double y, double alpha, double scale) {
    const double w = 300 * scale, h = 450 * scale;
    aria::EnsureGPUUploaded();
    drovik::Image* pic = aria::Portrait(emotion);
    if (pic == nullptr) {
        // With no picture to show, the equalizer stands in at its normal width, centred on the
        // space the portrait would have filled.
        drawEqualizer(dst, x + (w - 300) / 2, y, 300);
        return;
    }
    // Height kept for the equalizer under the picture. At half scale w is 150, so it gets 146 /
    // 299 * 50, about 24.4.
    const double q = w - 4 >= 299 ? 50 : (w - 4) / 299 * 50;
    const RGBA hero = heroColour(s.modeStates().selectedHeroID);
    const bool none = hero.R == 0 && hero.G == 0 && hero.B == 0 && hero.A == 0;
    // Without a hero the frame turns amber, while the picture itself is still given the all-zero
    // colour.
    const RGBA frame = none ? RGBA{255, 190, 60, 255} : hero;
    ui::DrawSurface(dst, x - 4, y - 4, w + 8, h + 4 + q + 8,
                    ariaSurface(withAlpha(frame, 255 * alpha), {2, 5, 10, uint8_t(int(150 * alpha))}, ui::SurfaceRaised,
                                ui::AccentBottom, 4, ui::StateIdle, true, in.time));
    aria::DrawPortraitTinted(dst, pic, hero, x, y, scale, alpha);
    drawEqualizer(dst, x, y + h + 4, w);
}

// Draws 16 bars, each the mean of two neighbouring spectrum bands, so 32 bands are read. Without a
// spectrum nothing is drawn, not even the base line.
void ariaOverlayDrawer::drawEqualizer(drovik::Image* dst, double x, double y, double width) {
    if (in.spectrum == nullptr) return;
    // 299 is the width of the bars at full size: 16 * 14 + 15 * 5. If that does not fit between
    // margins of 2, every measure shrinks by the same factor.
    const bool full = width - 4 >= 299;
    const double k = full ? 1 : (width - 4) / 299;
    const double bw = 14 * k, gap = 5 * k, range = 40 * k;
    const double span = 16 * bw + 15 * gap;
    const double left = x + (width - span) / 2;
    const double bottom = full ? y + 45 : y + 50 * k - 5;
    for (int i = 0; i < 16; ++i) {
        const double v = (in.spectrum->BandAt(2 * i, in.metrics.screenW / 2) +
                          in.spectrum->BandAt(2 * i + 1, in.metrics.screenW / 2)) /
                         2;
        // A bar jumps up at once but falls by 12 % each time it is drawn: 1 becomes 0.88, then
        // about 0.77. The levels must therefore outlast the frame, and the fall follows the number
        // of drawings, not the clock.
        eqLevels[size_t(i)] = v > eqLevels[size_t(i)] ? v : eqLevels[size_t(i)] * 0.88;
        // Silence still leaves a bar 2 high, so the row never disappears.
        const double bh = std::max(2.0, eqLevels[size_t(i)] * range);
        // The colour runs from magenta at the first bar to cyan at the last; dividing by 15 makes
        // bar 15 reach the end exactly.
        const RGBA c{uint8_t(int((1 - i / 15.0) * 255)), uint8_t(int(i / 15.0 * 255)), 255, 255};
        shapes::DrawRect(dst, c, left + i * (bw + gap), bottom - bh, bw, bh);
    }
    shapes::DrawLine(dst, withAlpha(overlayDrawCyan, 60), x, y, x + width, y, 1);
}

// Works from the metrics passed in and without the areas to keep clear, so open panels do not
// change the answer.
hud::transmissionViewport ariaOverlayDrawer::BarkTextViewport(const layoutMetrics& m) {
    const ariaTextViewportBounds b = ariaBarkTextViewportBounds(computeAriaBarkLayout(m), m);
    return {b.W, ui::normalizeARIATextStyle(b.style).Size};
}

// At rest: slid in, no boss, with the encounter's objective lines.
hud::transmissionViewport ariaOverlayDrawer::OverlayTextViewport(const sceneView& s, const layoutMetrics& m) {
    const int64_t lines = int64_t(objectiveLines(s).size());
    const ariaTextViewportBounds b = ariaOverlayTextViewportBounds(m, ariaOverlayArea(m), 0, false, lines);
    return {b.W, ui::normalizeARIATextStyle(b.style).Size};
}

void ariaOverlayDrawer::prewarm(const sceneView& s) {
    for (std::string_view t : {"ARIA // ", "RESONANCE LINK ACTIVE", "OBJECTIVE:", "[CLICK / ENTER / SPACE] CONTINUE",
                               "ARIA // LIVE COMMS", "CLICK COMMS OR PRESS ENTER TO DISMISS", "TAP FOR NEXT PAGE"})
        ui::PrewarmVaveText(t, 16);
    // The scan line is mixed from these glyphs alone, so preparing the set once covers every
    // random line.
    ui::PrewarmUIText(scanlineGlyphs, scanlineSize());
    // Asking for the lines also fills the objectives member, so a wave goal is already built
    // before the first overlay is drawn.
    for (const std::string& l : objectiveLines(s)) ui::PrewarmUIText(l, 16);
}

}  // namespace hw::gameplay::ariadraw
