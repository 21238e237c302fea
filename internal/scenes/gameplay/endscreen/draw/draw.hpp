#pragma once

// Drawing of the end-of-level screen and of the pause menu, over the frozen
// battlefield. Both read the scene through its views and the shared layout
// functions, so the pointer hits what is drawn.

#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::gameplay::endscreen {

// The drawer keeps only its text scratch; the screen's state is the scene's.
class endScreenDrawer {
public:
    // The screen's opacity: it fades in over the settling delay.
    static double opacityOf(const Scene& s);
    // Whether the end screen is showing or fading in.
    static bool shown(const Scene& s);
    // The whole screen: backdrop, shell, header, tab bar, the active tab, footer.
    void drawEndScreen(drovik::Image* dst, Scene& s, std::string_view title, ui::RGBA accent, double opacity);
    // The end screen as the scene's outcome gives it (title, accent, fade).
    void drawForScene(drovik::Image* dst, Scene& s);
    // The pause menu while it is open (and fading).
    void drawPauseMenu(drovik::Image* dst, Scene& s);

private:
    void drawHeader(drovik::Image* dst, Scene& s, std::string_view title, ui::RGBA accent, double o,
                    const endScreenLayout& l);
    void drawTabs(drovik::Image* dst, Scene& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawFooter(drovik::Image* dst, Scene& s, ui::RGBA accent, double o, const endScreenLayout& l,
                    std::span<const endScreenAction> actions);
    void drawOverview(drovik::Image* dst, Scene& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawTowers(drovik::Image* dst, Scene& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawTimeline(drovik::Image* dst, Scene& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawZizidues(drovik::Image* dst, Scene& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawProgress(drovik::Image* dst, Scene& s, ui::RGBA accent, double o, const endScreenLayout& l);
    void drawMetricGrid(drovik::Image* dst, std::string_view title, std::span<const std::string_view> labels,
                        std::span<const std::string_view> values, int columns, endScreenRect r, double rowH,
                        ui::RGBA accent, double o);

    hud::frameTextBuilder text;
};

// Prepares the glyphs of every text the pause menu can show.
void prewarmPauseMenuText();
// Prepares the end screen's fixed texts.
void prewarmEndScreenText();

}  // namespace hw::gameplay::endscreen
