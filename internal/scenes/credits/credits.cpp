/*
 * Runs a timed credits screen: the update step advances a clock and a fade, and drawing derives
 * its animation from that clock. Entering resets both, so a revisit starts over. The backdrop of
 * waveform, grid and drifting shapes ignores the fade, while the backing panel and text take their
 * opacity from it. Leaving goes through the scene setter and is accepted only once the clock
 * reaches one second, which is also when the continue prompt appears.
 */
#include "internal/scenes/credits/credits.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/log.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/ui.hpp"

namespace hw::credits {

// Read twice per frame, to size the backing and to print. Each row moves the text below it down by
// 80 on desktop (16 + 12 + 22 + 30) or 74 on a phone.
const creditRow creditRows[2] = {
    {"A GAME BY", "THE HALCYONWARDE TEAM"},
    {"ADDITIONAL MUSIC COMPOSITION", "THE HALCYONWARDE SOUND TEAM"},
};
const char* const specialThanks = "EVERY PLAYTESTER — FOR HOLDING THE LINE THROUGH EVERY BROKEN BUILD";
const char* const promptIconAttribution = "INPUT PROMPT ICONS BY THE HALCYONWARDE TEAM — CC0";

namespace {

using shapes::RGBA;
double W() { return static_cast<double>(game::Layout().ScreenWidth); }
double H() { return static_cast<double>(game::Layout().ScreenHeight); }
// Clamps first, because converting a double outside 0 to 255 to uint8_t is undefined; fractions
// are cut off.
uint8_t byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

void centred(drovik::Image* dst, std::string_view t, RGBA c, double y, double size, double stroke) {
    ui::DrawVaveText(dst, t, c, W() / 2 - ui::MeasureVaveText(t, size) / 2, y, size, stroke);
}
void centredGlow(drovik::Image* dst, std::string_view t, RGBA c, double y, double size, double stroke, RGBA glow) {
    ui::DrawVaveTextGlow(dst, t, c, W() / 2 - ui::MeasureVaveText(t, size) / 2, y, size, stroke, glow);
}

}  // namespace

// A null pointer input falls back to the engine's. The setter may be null too; Update then stays
// on this scene.
Scene::Scene(SceneSetter* setter, PointerInput* p)
    : game(setter), pointer(p != nullptr ? p : &mainmenu::EnginePointer()) {}

void Scene::OnEnter() {
    time = 0;
    fadeIn = 0;
    // The shader is kept between visits. If creation fails, Draw skips the waveform and the next
    // entry tries again.
    if (!waveformShader) {
        if (auto w = shapes::NewWaveformShader(); w) {
            waveformShader = std::move(*w);
        } else {
            log::Printf("Warning: could not init waveform shader: %v", w.error());
        }
    }
    if (audioManager != nullptr) audioManager->PlayCreditsMusic();
}

Result<void> Scene::Update() {
    // Assumes 60 updates per second; both values drift from real time at another rate.
    time += 1.0 / 60.0;
    if (fadeIn < 1) fadeIn = std::min(1.0, fadeIn + 1.0 / 60.0);
    if (time >= 1) {
        bool act = (actions != nullptr &&
                    (actions->JustPressed(mainmenu::ActionConfirm) || actions->JustPressed(mainmenu::ActionCancel))) ||
                   pointer->LeftJustPressed();
        if (act && game != nullptr) game->SetScene(game::SceneStageSelect);
    }
    return Ok();
}

void Scene::Draw(drovik::Image* dst) {
    auto a = static_cast<uint8_t>(255 * fadeIn);
    if (audioManager != nullptr && waveformShader) waveformShader->Draw(dst, audioManager->Waveform(), time);
    // Built on the first draw and reused afterwards.
    if (!gridBatch) gridBatch = std::make_unique<shapes::LineBatch>(shapes::NewLineBatch(100));
    mainmenu::drawGrid(dst, *gridBatch, W(), H(), mainmenu::gridOffset(time));
    drawFloatingShapes(dst);
    drawBacking(dst, a);
    drawHeader(dst, a);
    drawCredits(dst, a);
    drawPrompt(dst, a);
}

void Scene::drawFloatingShapes(drovik::Image* dst) {
    constexpr RGBA c{0, 80, 120, 30};
    for (int i = 0; i < 4; ++i) {
        // Sizes run 25, 35, 45, 25. The left group spans 5% to 20% of the width and the right
        // group 85% to 97%, leaving the middle to the text.
        double size = 25 + 10 * (i % 3);
        shapes::DrawShape(dst, mainmenu::floatingShapes[i % 5], c, false, (0.05 + 0.05 * i) * W(),
                          0.4 * H() + 200 * std::sin(0.3 * time + 1.5 * i), size, 0.15 * time + 1.5 * i, 1.5);
        shapes::DrawShape(dst, mainmenu::floatingShapes[(i + 2) % 5], c, false, (0.85 + 0.04 * i) * W(),
                          0.5 * H() + 200 * std::sin(0.3 * time + 1.5 * i + 3), size, 0.15 * time + 1.5 * i + 3,
                          1.5);
    }
}

// The credits' lines, thin and grey, stand on a dark backing, not straight on the bright waveform.
void Scene::drawBacking(drovik::Image* dst, uint8_t a) {
    const bool phone = game::IsPhone();
    // These sizes must match those in drawCredits, or the measured width no longer fits the text.
    const double n = phone ? 18 : 22, r = phone ? 14 : 16;
    double wide = ui::MeasureVaveText(specialThanks, 16);
    for (const auto& row : creditRows)
        wide = std::max({wide, ui::MeasureVaveText(row.role, r), ui::MeasureVaveText(row.name, n)});
    wide = std::max(wide, ui::MeasureVaveText(promptIconAttribution, phone ? 10 : 11));
    const double top = 0.28 * H() - 16, bottom = 0.75 * H() + ui::VaveTextHeight(30) + 12, w = wide + 64;
    // Scales a peak opacity of 225 by the fade: a = 128 gives 112.
    shapes::DrawRect(dst, {6, 10, 20, byte(225 * a / 255)}, W() / 2 - w / 2, top, w, bottom - top);
}

void Scene::drawHeader(drovik::Image* dst, uint8_t a) {
    double s = 0.7 + 0.3 * std::sin(2 * time);
    centredGlow(dst, "THANK YOU FOR PLAYING", {0, 255, 255, a}, 0.2 * H(), game::IsPhone() ? 35 : 50, 3, {0, byte(200 * s), byte(255 * s), a});
}

void Scene::drawCredits(drovik::Image* dst, uint8_t a) {
    double m = 0.8 + 0.2 * std::sin(1.5 * time);
    const bool phone = game::IsPhone();
    double n = phone ? 18 : 22, r = phone ? 14 : 16;
    // The rows flow down from here, but the attribution and title hang from 75% of the height. At
    // height 1080 the thanks line starts near 517 and the attribution at 774, so added rows use up
    // that gap.
    double y = 0.28 * H();
    for (const auto& row : creditRows) {
        centred(dst, row.role, {150, 150, 180, a}, y, r, 1.5);
        centredGlow(dst, row.name, {255, 255, 255, a}, y + r + 12, n, 2, {255, byte(200 * m), byte(255 * m), a});
        y = y + r + 12 + n + 30;
    }
    centredGlow(dst, "SPECIAL THANKS", {0, 200, 255, a}, y + 15, 20, 2, {0, 150, 200, a});
    centred(dst, specialThanks, {200, 200, 220, a}, y + 15 + 20 + 20, 16, 1.5);
    centred(dst, promptIconAttribution, {140, 140, 160, byte(0.75 * a)}, 0.75 * H() - 36, phone ? 10 : 11, 1);
    centredGlow(dst, "HALCYON WARDE", {255, 0, 200, a}, 0.75 * H(), 30, 2, {255, 100, 200, a});
}

void Scene::drawPrompt(drovik::Image* dst, uint8_t a) {
    if (time < 1) return;
    auto [src, fam] = prompts::SourceFamily(gamepad);
    // Blinks about every 2.1 seconds between full and 55% opacity, 255 and 140 once faded in.
    uint8_t alpha = std::sin(3 * time) > 0 ? a : static_cast<uint8_t>(0.55 * a);
    double w = prompts::InlineWidth(prompts::ActionContinue, "CONTINUE", src, fam, 28);
    prompts::DrawInline(dst, prompts::ActionContinue, "CONTINUE", src, fam, W() / 2 - w / 2, 0.85 * H() - 14, 28,
                        {180, 180, 200, alpha});
}

}  // namespace hw::credits
