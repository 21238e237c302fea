#pragma once

// Drawing of the end-of-level screen and of the pause menu, over the frozen
// battlefield. Both read the scene through its views and the shared layout
// functions, so the pointer hits what is drawn.

#include <array>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::gameplay::endscreen {

// A footer button's face: its label, and under it the key's prompt glyph
// (prompt >= 0) or its key text; a button with no key centres its label.
struct endScreenButtonFace {
    int prompt = -1;  // the prompt action of the key, or -1
    double labelSize = 0, labelX = 0, labelY = 0;
    double iconX = 0, iconY = 0, iconSize = 0;  // the glyph's square, or where the key text starts
};
endScreenButtonFace endScreenButtonFaceFor(const endScreenAction& a, endScreenRect inner);

// The toolkit's pointer holds its left button now.
bool pointerLeftHeld();
// A pause menu control's surface state: pressed while hovered with the left
// button held, else focused when selected, else hovered, else idle.
uint8_t pauseMenuSurfaceState(bool selected, bool hovered);

// The drawer keeps only its text scratch; the screen's state is the scene's.
class endScreenDrawer {
public:
    // The screen's opacity: it fades in over the settling delay.
    static double opacityOf(const sceneView& s);
    // Whether the end screen is showing or fading in.
    static bool shown(const sceneView& s);
    // The whole screen: backdrop, shell, header, tab bar, the active tab, footer.
    void drawEndScreen(drovik::Image* dst, const sceneOverlayView& s, std::string_view title, ui::RGBA accent, double opacity);
    // The end screen as the scene's outcome gives it (title, accent, fade).
    void drawForScene(drovik::Image* dst, const sceneOverlayView& s);
    // The pause menu while it is open (and fading).
    void drawPauseMenu(drovik::Image* dst, const sceneOverlayView& s);
    // Where the toasts go while the end screen shows: in its header between
    // the title and the chips, not over the chips' labels. The default
    // anchor when the last frame drew no end screen.
    ui::ToastAnchor toastAnchor() const { return drewHeader ? headerToasts : ui::ToastAnchor{}; }
    // The run's context in one line: the gauntlet, the seed, the combat pay,
    // the challenge, the difficulty, or the wave and score.
    ui::FrameText contextDetail(const sceneOverlayView& s);

private:
    ui::ToastAnchor headerToasts;
    bool drewHeader = false;
    double surfaceTime = 0;  // the scene clock of the frame drawn, which the surfaces animate on
    void drawHeader(drovik::Image* dst, const sceneOverlayView& s, std::string_view title, ui::RGBA accent, double o,
                    const endScreenLayout& l);
    void drawTabs(drovik::Image* dst, const sceneOverlayView& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawFooter(drovik::Image* dst, const sceneOverlayView& s, ui::RGBA accent, double o, const endScreenLayout& l,
                    std::span<const endScreenAction> actions);
    void drawButtonFace(drovik::Image* dst, const endScreenAction& a, const ui::SurfaceRect& in, double o,
                        std::pair<prompts::Source, input::ControllerFamily> pad);
    void drawOverview(drovik::Image* dst, const sceneOverlayView& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawTowers(drovik::Image* dst, const sceneOverlayView& s, ui::RGBA accent, double o, const endScreenLayout& l);
    // The detail ledger of the selected tower type, in the detail pane.
    void drawTowerResultLedger(drovik::Image* dst, const sceneOverlayView& s, std::span<const TowerTypeStats> types,
                               ui::RGBA accent, const endScreenRect& d, double total, double o);
    void drawTimeline(drovik::Image* dst, const sceneOverlayView& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawZizidues(drovik::Image* dst, const sceneOverlayView& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawProgress(drovik::Image* dst, const sceneOverlayView& s, ui::RGBA accent, double o, const endScreenLayout& l);
    // A versus match's body: the live two-arena overview, or the legacy one.
    void drawVersusOverview(drovik::Image* dst, const sceneOverlayView& s, ui::RGBA accent, double o,
                            const endScreenLayout& l);
    void drawMetricStrip(drovik::Image* dst, ui::RGBA accent, endScreenRect r, double o,
                         const std::array<std::string_view, 4>& labels, const std::array<std::string_view, 4>& values);
    void drawEndScreenMetricPair(drovik::Image* dst, std::string_view label, std::string_view value, double x, double y,
                        double w, double o, ui::RGBA colour);
    void drawMetricGrid(drovik::Image* dst, std::string_view title, std::span<const std::string_view> labels,
                        std::span<const std::string_view> values, int columns, endScreenRect r, double rowH,
                        ui::RGBA accent, double o);

    void drawTimelineChart(drovik::Image* dst, const sceneOverlayView& s, endScreenRect r, std::string_view name,
                           std::string_view selectedID, ui::RGBA c, std::span<const TowerTypeStats> rows, double D,
                           double o);
    void batchLine(drovik::Image* dst, ui::RGBA c, double x1, double y1, double x2, double y2, double w);
    double drawTimelineLegend(drovik::Image* dst, endScreenRect r, double m, bool phone, double o, ui::RGBA c);
    void drawTimelineStep(drovik::Image* dst, std::span<const endScreenTimelineSample> v, endScreenRect plot, double D,
                          double A, double o, ui::RGBA c, int lineAlpha, int shadowAlpha, double lineW, double shadowW,
                          bool endDot);
    void drawTimelineMarkers(drovik::Image* dst, std::span<const endScreenTimelinePlacement> ps, endScreenRect plot,
                             double D, double o, ui::RGBA c);
    // The pause pages.
    void drawPauseSettings(drovik::Image* dst, const sceneOverlayView& s);
    void drawPauseStats(drovik::Image* dst, const sceneOverlayView& s, double f);
    void drawPauseControls(drovik::Image* dst, const sceneOverlayView& s, double f);
    void drawPauseBackButton(drovik::Image* dst, const pauseStatsLayout& l, std::string_view label, double f,
                             double time);
    void drawPauseCard(drovik::Image* dst, std::string_view label, std::string_view value, double x, double y,
                       double w, double h, double f, ui::RGBA c, bool phone);
    struct statsRow {
        std::string_view label, value;
        ui::RGBA colour;
    };
    void drawPauseSection(drovik::Image* dst, std::string_view title, std::span<const statsRow> rows, ui::RGBA c,
                          double x, double y, double w, double h, double f, bool phone);
    // depthAt100: the box's depth at 100 %, whose row pitch the rows keep above it.
    void drawPauseTowerPerformance(drovik::Image* dst, int maxRows, double x, double y, double w, double h,
                                   double depthAt100, double f, bool phone);
    void drawPauseZiziduPanel(drovik::Image* dst, int maxRows, double x, double y, double w, double h, double f);

    hud::frameTextBuilder text;
    shapes::LineBatch timelineBatch;
    pauseStatsData stats;
    std::string volumeFallback;
    std::string padLabel;  // the controls page's confirm button
    std::string modeScratch;  // a tower mode's name in capitals
    drovik::ImageView clipView;
};

// The header's title: a training lesson's "LESSON COMPLETE" or "PRACTICE
// ENDED", else the caller's, upper-cased unless it is "VICTORY" or "DEFEAT".
// The inset that keeps a line of the width inside its rectangle at the layout scale.
double endScreenOutlineInset(double width);
// The run highlight card's left bar and top strip, inset as its 2 px outline.
struct endScreenHeroStripeRects {
    endScreenRect bar, top;
};
endScreenHeroStripeRects endScreenHeroStripes(endScreenRect h);

ui::FrameText endScreenTitle(const sceneView& s, std::string_view title, hud::frameTextBuilder& text);

// The image clipped to a rectangle in reference pixels (start rounded down,
// end rounded up, at the layout scale) through the caller's view; the whole
// image when that is empty.
drovik::Image* endScreenClipImage(drovik::Image* dst, drovik::ImageView& view, endScreenRect r);

// The timeline tab's number rules.
double niceEndScreenTimelineAxisMax(double x);
// m:ss below an hour, h:mm:ss from then on; minutes and seconds two digits.
void formatEndScreenTimelineTime(std::string& out, double seconds);
double endScreenTimelineLifetimeDPS(bool found, double damage, double duration, double firstActive);

// Prepares the glyphs of every text the pause menu can show.
void prewarmPauseMenuText();
// Prepares the end screen's fixed texts.
void prewarmEndScreenText();

}  // namespace hw::gameplay::endscreen
