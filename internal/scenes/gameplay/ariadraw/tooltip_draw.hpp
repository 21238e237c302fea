#pragma once

// ARIA's guidance over the deck: the tooltip of a hovered ability or Reprise
// card, and the hint panel near the bottom of the screen that says how to aim
// the armed slot or, for a while after an ability's first use, what it did.

#include <span>
#include <string>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/ariadraw/deck_draw.hpp"
#include "internal/scenes/gameplay/aria/tooltips.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/ui/aria_text.hpp"

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::ariadraw {

// Where a tooltip of n lines sits above an anchor (x, y, width), and whether
// its lines had to be shortened to the screen.
struct tooltipPlace {
    double X = 0, Y = 0, W = 0, H = 0;
    double lineHeight = 0, titleHeight = 0;
    bool shortened = false;
};
tooltipPlace placeARIATooltip(std::string_view title, std::span<const std::string> lines, double ax, double ay,
                              double aw, double screenW);

// The hint panel's rectangle for a body of wrapped height tb.
struct hintPanelPlace {
    double X = 0, Y = 0, W = 0, H = 0;
};
double hintPanelWidth(const layoutMetrics& m);
hintPanelPlace placeARIAHintPanel(const layoutMetrics& m, double tb);

class ariaGuidanceDrawer final : public hud::ariaHintPanel {
public:
    ariaGuidanceDrawer();

    // The ability's tooltip above the anchor; a.Def must be set.
    void drawARIATooltip(drovik::Image* dst, const ARIAAbility& a, double ax, double ay, double aw, double screenW,
                         double time);
    // The Reprise's tooltip; nothing when the encounter has no Reprise.
    void drawRepriseTooltip(drovik::Image* dst, const sceneView& s, double ax, double ay, double aw, double screenW);
    // The tooltip of the card drawARIAHUD found under the pointer.
    void drawDeckTooltip(drovik::Image* dst, const sceneView& s, const deckInputs& in, int hovered);
    // The hint panel, hidden while a transmission is shown.
    void drawARIAHintPanel(drovik::Image* dst, const sceneView& s, const layoutMetrics& m);
    // The phone frame draws it with the rest of its panels.
    void DrawARIAHintPanel(drovik::Image* dst, const sceneView& s, const layoutMetrics& m) override {
        drawARIAHintPanel(dst, s, m);
    }
    void DrawARIATooltip(drovik::Image* dst, const ARIAAbility& a, double ax, double ay, double aw, double screenW,
                         double time) override {
        drawARIATooltip(dst, a, ax, ay, aw, screenW, time);
    }

    ui::ARIATextViewportState hintViewport;

private:
    void drawPanel(drovik::Image* dst, shapes::RGBA accent, double ax, double ay, double aw, double screenW,
                   double time);

    ariaTooltipCopy copy;
    std::string hintBuf;
};

}  // namespace hw::gameplay::ariadraw
