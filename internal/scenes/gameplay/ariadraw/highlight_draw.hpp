#pragma once

// Guided play's spotlight on screen: the frame's highlight passes (tower
// showcase, missile tutorial, tutorial, ability lesson) and the overlay
// pass's text panel with ARIA's portrait. One painter per gameplay scene,
// owned by the host; it keeps the toolkit's spotlight between frames.

#include <optional>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/screen_class.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/ui/spotlight.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay {
class sceneOverlayView;
}

namespace hw::gameplay::ariadraw {

struct guidedDrawInputs {
    guidedDrawInputs() { openPanels.reserve(4); }
    double screenW = 1920, screenH = 1080;
    double topBarHeight = 60, footerHeight = 72;
    double time = 0;            // the scene clock
    bool cleanCapture = false;  // the development tools take a clean picture
    tutorialHudRects hud;       // the HUD's rectangles, from its layouts
    // The tower panels drawn under the highlights this frame, whose text the
    // caption under the top bar keeps clear of.
    std::vector<guidedRect> openPanels;
    // The compact classes' native text panel where the layout reports one
    // (its rectangle and UI unit), and what that panel keeps clear of.
    game::ScreenClass screenClass = game::ScreenClassDesktop;
    bool nativePanel = false;
    guidedRect panel;
    double uiUnit = 0;
    double phoneHudHeight = 0, actionBarTop = 0;  // the phone's
    double bottomSafeInset = 0, minTouch = 0;
    std::optional<guidedRect> towerRail;           // the phone's tower rail
    std::optional<guidedRect> singleUpgradePanel;  // one selected tower's upgrade panel, open
    const data::TowerDef* profileHero = nullptr;    // the save's selected hero, where it names one
};

// The panel's colour at entry: the selected hero's, else the hero tower's,
// else the save's selected hero's, else the interface accent. Once a tick
// has set the hero colour (updateSpotlightPanelColor), that one is drawn.
ui::RGBA spotlightPanelColor(const sceneOverlayView& s, const data::TowerDef* profileHero = nullptr);

class guidedHighlights {
public:
    guidedHighlights();
    guidedHighlights(const guidedHighlights&) = delete;
    guidedHighlights& operator=(const guidedHighlights&) = delete;
    // The frame compositor's last step: clears the panel request, then runs
    // the passes in their order unless a clean capture is taken.
    void Draw(drovik::Image* dst, const sceneOverlayView& s, const guidedDrawInputs& in);
    // The overlay pass: the text panel alone, then the request is cleared.
    void DrawPanel(drovik::Image* dst, const sceneOverlayView& s, const guidedDrawInputs& in);
    // The encounter's release: the spotlight off, no rectangle, text or
    // request left. The portrait drawing stays: it is this record's own.
    void releaseEncounter();

    ui::Spotlight spot;

private:
    void apply(drovik::Image* dst, const sceneOverlayView& s, const guidedDrawInputs& in);
    void keepHudClear(const guidedDrawInputs& in);
    void prepareTutorialSpotlightLayout(const guidedDrawInputs& in);
    double captionDrop(const guidedDrawInputs& in) const;
    guidedHighlight plan;
    std::vector<ui::SpotlightRect> rects;
    int64_t portraitEmotion = 1;
};

}  // namespace hw::gameplay::ariadraw
