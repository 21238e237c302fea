/*
 * Dims the play area and puts a pulsing card with the reprise prompt at its centre, while the
 * scene marks the prompt active. Both lines of text are measured first, the card is sized to the
 * wider one, and each line is then centred by its own width. One pulse value drives the accent and
 * the prompt text together.
 */
#include "internal/scenes/gameplay/hud/reprise_prompt.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
constexpr std::string_view promptLabel = "USE REPRISE";
constexpr std::string_view subtitle = "ARIA has given you the power to rewind time";
constexpr double promptSize = 28, subtitleSize = 13;

}  // namespace

void drawReprisePrompt(drovik::Image* dst, const sceneView& s, const hudMetrics& m, const reprisePromptInput& in) {
    if (dst == nullptr || !s.repriseView().reprisePromptActive) return;
    ui::FlushReadableLayer(dst);  // the dimming covers the queued text too
    // On a phone the dimming starts 5 below the bar's height, so a bar of 40 gives 45.
    const double top = m.phone() ? 5 + m.barHeight() : 60;
    const double left = m.gameAreaX;
    shapes::DrawRect(dst, {2, 4, 12, 140}, left, top, m.screenW - left, m.screenH - top);

    const double time = s.world().time;
    // Swings between 0 and 1, taking the accent alpha from 0 to 180 and the prompt alpha from 0 to
    // 240.
    const double pulse = 0.5 + 0.5 * std::sin(3 * time);
    const prompts::Source src = in.gamepad ? prompts::SourceGamepad : prompts::SourceKeyboard;
    const auto family = input::ControllerFamily(in.family);
    const double pw = prompts::InlineWidth(prompts::ActionReprise, promptLabel, src, family, promptSize);
    const double tw = ui::MeasureVaveText(subtitle, subtitleSize);
    const double w = std::max(pw, tw);
    // Centres on the dimmed area, not the screen: a width of 1280 with left at 200 gives 740.
    const double cx = left + (m.screenW - left) / 2, cy = top + (m.screenH - top) / 2;
    ui::DrawSurface(dst, cx - (w + 60) / 2, cy - 60, w + 60, 100,
                    {.Accent = {0, 255, 255, clampedChannel(180 * pulse)},
                     .Fill = {10, 15, 25, 230},
                     .Elevation = ui::SurfaceFloating,
                     .State = ui::StateSelected,
                     .AccentSide = ui::AccentBottom,
                     .Depth = 5,
                     .Time = time,
                     .Fixed = true});
    {
        // The braces end this object's life before the subtitle is drawn with its own fixed alpha.
        const ui::PulsingText pulsing(0, 240);
        prompts::DrawInline(dst, prompts::ActionReprise, promptLabel, src, family, cx - pw / 2, cy - 44, promptSize,
                            {0, 255, 255, clampedChannel(240 * pulse)});
    }
    ui::DrawVaveText(dst, subtitle, {180, 180, 200, 160}, cx - tw / 2, cy + 10, subtitleSize, 1);
}

}  // namespace hw::gameplay::hud
