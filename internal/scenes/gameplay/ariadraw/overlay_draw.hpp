#pragma once

// ARIA's transmissions and briefing on screen: the full overlay that holds the
// battlefield, the compact combat bark, the objective block, the pre-level
// briefing with its hero carousel, and the portraits drawn above the finished
// frame. One drawer per scene; it is also the scene's ariaTextViews, keeping
// the viewports that the updates page and scroll.

#include <array>
#include <span>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/ariadraw/objectives.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/ui/aria_text.hpp"
#include "internal/ui/carousel.hpp"
#include "internal/ui/surface.hpp"

namespace hw::gameplay {
class sceneView;
}  // namespace hw::gameplay

namespace hw::gameplay::ariadraw {

struct rect {
    double X = 0, Y = 0, W = 0, H = 0;
    bool contains(double x, double y) const { return x >= X && x <= X + W && y >= Y && y <= Y + H; }
};

// The music's spectrum as ARIA's equaliser reads it: one band (0 to 31) at
// a horizontal screen position.
class ariaSpectrum {
public:
    virtual ~ariaSpectrum() = default;
    virtual double BandAt(int band, double x) = 0;
    // The 32 bands as the boosted towers' rings show them.
    virtual std::array<float, 32> Bands32() { return {}; }
};

// What the drawing reads besides the scene, gathered by the host each frame.
struct overlayInputs {
    layoutMetrics metrics;
    double pointerX = -1, pointerY = -1;
    bool mouseHeld = false;
    bool padCursor = false;     // a connected gamepad's virtual cursor is in use
    bool keyboardHints = true;  // the last input came from keys or the mouse
    bool photosensitive = false;
    int family = 0;  // the pad's controller family, for prompt icons
    std::string profileHero;           // the profile's selected hero; empty: none
    double time = 0;                   // the scene clock
    double gameAreaX = 300, gameAreaY = 70, gameAreaW = 1600, gameAreaH = 990;
    ariaSpectrum* spectrum = nullptr;  // null: no equaliser
    // The tower panels the last frame drew, which the bark keeps clear of.
    std::vector<rect> keepClear;
};

// One placed word of the overlay's word layout, relative to the text origin.
struct overlayWordPlacement {
    std::string_view Text;
    double X = 0, Y = 0, W = 0;
};

struct wordLayout {
    const std::vector<overlayWordPlacement>* placements = nullptr;
    double lineHeight = 0, height = 0;
};

// Lays the words out at the width and size; "\n" and "\n\n" break lines.
wordLayout layoutOverlayWordsInto(std::vector<overlayWordPlacement>& out, std::span<const std::string_view> words,
                                  double width, double size);
// The typing caret after the last placement.
std::pair<double, double> overlayCaretPosition(const wordLayout& l, double x0, double y0, double width, double size);

// Drawing helpers of ARIA's panels: a colour at an alpha (clamped to 0..255),
// a content colour, and a surface description.
inline shapes::RGBA withAlpha(shapes::RGBA c, double a) {
    return {c.R, c.G, c.B, uint8_t(a < 0 ? 0 : a > 255 ? 255 : int(a))};
}
inline shapes::RGBA toRGBA(data::Color c) { return {c.R, c.G, c.B, c.A}; }
ui::SurfaceStyle ariaSurface(shapes::RGBA accent, shapes::RGBA fill, uint8_t elevation, uint8_t side, double depth,
                             uint8_t state, bool fixed, double time);

// The prefix of text up to the end of token n of count, as a view of it.
std::string_view revealedPrefixOf(const std::string& text, const std::vector<int64_t>& ends, int64_t n,
                                  int64_t count);

// The text viewport: its rectangle and ARIA text style.
struct ariaTextViewportBounds {
    double X = 0, Y = 0, W = 0, H = 0;
    ui::ARIATextStyle style;
};

rect ariaOverlayArea(const layoutMetrics& m);
// Where the objectives stand under the text: the first row below their
// heading, each next row below the last, and the continue prompt below the
// last row; each step grows by what the line above it grows.
struct ariaObjectiveSteps {
    double first = 28, next = 28, prompt = 36;
};
ariaObjectiveSteps ariaOverlayObjectiveSteps();
double ariaOverlayObjectiveReserve(int64_t lines);
ariaTextViewportBounds ariaOverlayTextViewportBounds(const layoutMetrics& m, rect area, double slide, bool bossActive,
                                                 int64_t objectiveLines);

struct ariaBarkLayout {
    double X = 0, Y = 0, W = 0, H = 0;
    double portraitX = 0, portraitY = 0, portraitScale = 0;
    double headerX = 0, headerY = 0, headerSize = 14;
    double dividerY = 0;
    double textX = 0, textY = 0, textW = 0, textH = 0;
    double promptY = 0, promptSize = 10;
};
double ariaBarkDesiredHeight(const layoutMetrics& m);
// The bark's rectangle: the overlay area's bottom right; with a tower panel
// open there, the first corner or side place clear of every rectangle kept
// clear, else the bottom right over it.
rect ariaBarkArea(const layoutMetrics& m, std::span<const rect> keepClear = {});
// The bark over a kept-clear rectangle (no place was free of them).
bool ariaBarkCovers(const rect& bark, std::span<const rect> keepClear);
ariaBarkLayout computeAriaBarkLayout(const layoutMetrics& m, std::span<const rect> keepClear = {});
ariaTextViewportBounds ariaBarkTextViewportBounds(const ariaBarkLayout& l, const layoutMetrics& m);

// The briefing's geometry for the screen class.
struct briefingLayout {
    double centerX = 0, headerY = 0, dividerY = 0, footerTop = 0;
    double portraitLeft = 0, portraitTop = 0, portraitFactor = 0;
    double textLeft = 0, textTop = 0, textWidth = 0, textHeight = 0;
};
briefingLayout currentBriefingLayout(const layoutMetrics& m);
double briefingHeroButtonHeight(const layoutMetrics& m);
rect heroCarouselCenterCard(const layoutMetrics& m);
std::pair<rect, rect> briefingHeroNavigationBounds(const layoutMetrics& m);
rect briefingHeroSelectButton(const layoutMetrics& m);
std::pair<rect, rect> briefingPreselectedButtonBounds(const layoutMetrics& m);
uint8_t briefingControlSurfaceState(bool selected, bool hovered, bool mouseHeld);

// The briefing's heading over the text: the stage's, or in co-op the
// operation's, composed in storage the caller keeps.
struct briefingHeading {
    std::string_view title, subtitle;
};
briefingHeading briefingHeadingOf(const sceneView& s, std::string& scratch);
// A co-op seat that finished reading waits for its partner's finish.
bool briefingAwaitsPartner(const sceneView& s);

// A hero's card statistics as display strings.
struct heroCardStats {
    std::string damage, range_, fireRate, extra;
    bool built = false;
};
heroCardStats buildHeroCardStats(const data::TowerDef& d);

class ariaOverlayDrawer final : public ariaTextViews,
                                public heroShowcaseViews,
                                public heroCardBody,
                                public hud::transmissionTextSource {
public:
    ariaOverlayDrawer();

    // The frame's inputs; set before the update's view calls and the drawing.
    overlayInputs in;

    // The full overlay or the bark, while a transmission is shown.
    void drawAriaOverlay(drovik::Image* dst, const sceneView& s);
    // The whole briefing, in state 5 over the battlefield's backdrop.
    void drawBriefingScreen(drovik::Image* dst, const sceneView& s);
    // Above everything: the portraits the two passes above placed this frame.
    void drawPortraits(drovik::Image* dst, const sceneView& s);
    // ARIA's 16 bars under a portrait.
    void drawEqualizer(drovik::Image* dst, double x, double y, double width);
    void drawPortraitOverlayScaled(drovik::Image* dst, const sceneView& s, int emotion, double x, double y, double alpha,
                                   double scale);
    // Measures the texts the overlay draws before play.
    void prewarm(const sceneView& s);
    // The encounter prewarm's view of the overlay: its own texts, and where
    // the bark and the overlay wrap a transmission.
    void PrewarmOverlayTexts(const sceneView& s) override { prewarm(s); }
    hud::transmissionViewport BarkTextViewport(const layoutMetrics& m) override;
    hud::transmissionViewport OverlayTextViewport(const sceneView& s, const layoutMetrics& m) override;

    void ResetOverlayView(bool scroll) override;
    void UpkeepOverlayView(const sceneView& s, double wheelY) override;
    bool AdvanceOverlayPage(const sceneView& s) override;
    bool BarkContains(const sceneView& s, double x, double y) override;
    void ResetBriefingView(bool scroll) override;
    void UpkeepBriefingView(const sceneView& s, double wheelY) override;
    bool AdvanceBriefingPage(const sceneView& s) override;
    int64_t BriefingHeroPress(const sceneView& s, double x, double y) override;

    bool briefingHasNextPage(const sceneView& s);
    // The objective lines the full overlay shows under the transmission.
    std::span<const std::string> objectiveLines(const sceneView& s);
    // The word layouts' prepared storage, for the capacity gauges.
    std::pair<size_t, size_t> layoutCapacities() const { return {overlayLayout.capacity(), overlayVisLayout.capacity()}; }
    std::pair<size_t, size_t> layoutSizes() const { return {overlayLayout.size(), overlayVisLayout.size()}; }
    // The encounter's word layouts emptied, their storage kept, and their keys
    // reset: the next encounter's text may sit in the same storage.
    void releaseEncounter();

    // The hero showcase's hero choice (step 17) and training offer (step 19).
    void drawHeroShowcaseChoice(drovik::Image* dst, const sceneView& s);
    void drawHeroShowcaseTutorialOffer(drovik::Image* dst, const sceneView& s);
    int64_t ShowcaseChoicePress(const sceneView& s, double x, double y) override;
    bool HeroCardBody(double& x, double& y, double& w, double& h, double& contentH) override;

    // For tests and the visual generator's seed.
    Rand visualRNG{1};
    ui::ARIATextViewportState overlayViewport, briefingViewport;
    bool portraitVisible = false, briefingOverlayVisible = false;
    double portraitX = 0, portraitY = 0, portraitScale = 0;
    double briefingPortraitX = 0, briefingPortraitY = 0, briefingPortraitScale = 0;
    std::array<double, 16> eqLevels{};

private:
    std::string_view revealedOverlayText(const ariaState& a) const;
    std::string_view revealedBriefingText(const ariaState& a) const;
    ariaTextViewportBounds currentAriaTextViewportBounds(const sceneView& s);
    bool touchPresentation() const;
    void drawAriaOverlayContent(drovik::Image* dst, const sceneView& s, rect area, double a, double ease, double slide);
    wordLayout cachedOverlayWordLayout(const ariaState& st, double width, double size);
    wordLayout cachedVisibleOverlayWordLayout(const ariaState& st, int64_t revealed, double width, double size);
    void drawBark(drovik::Image* dst, const sceneView& s, double a);
    void drawHeroCards(drovik::Image* dst, const sceneView& s);
    void drawPreSelected(drovik::Image* dst, const sceneView& s, double x);
    void drawHeroCard(drovik::Image* dst, std::string_view hero, std::string_view quote, bool centre, bool selected,
                      double x, double y, double w, double h);
    void drawConfirmation(drovik::Image* dst, const sceneView& s, double x, double y);
    void drawHeroIcon(drovik::Image* dst, std::string_view hero, double x, double y, double iconSize, double radius,
                      bool frozen);

    ariaObjectives objectives;
    std::vector<overlayWordPlacement> overlayLayout, overlayVisLayout;
    double overlayLayoutWidth = -1, overlayLayoutSize = -1, overlayLayoutH = 0, overlayVisWidth = -1, overlayVisSize = -1, overlayVisLayoutH = 0;
    int64_t overlayLayoutCount = -1, overlayVisCount = -1;
    std::string_view overlayLayoutText;  // the text the whole-layout cache was built for
    std::array<char, 50> scanlineCache{};
    bool scanlineCacheReady = false;
    double scanlineCacheT = 0;
    std::string promptScratch, cardScratch;
    drovik::ImageView cardClip;
    ui::CarouselState carousel;
    std::array<heroCardStats, 5> heroCardStatCache{};
    double heroContentH = 0;
    // The centre card's body as last drawn, and the scroll it is drawn at.
    rect heroBody;
    bool heroBodyDrawn = false;
    double cardScrollOffset = 0;
};

}  // namespace hw::gameplay::ariadraw
