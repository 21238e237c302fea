#pragma once

// The credits, scene 7: thanks and the makers over the grid and the
// waveform, with drifting outline shapes; after a second on screen any
// confirm, cancel or click returns to the hub.

#include <memory>

#include "internal/game/scene.hpp"
#include "internal/scenes/mainmenu/mainmenu.hpp"

namespace hw::credits {

using mainmenu::ActionState;
using mainmenu::AudioManager;
using mainmenu::PointerInput;
using mainmenu::SceneSetter;

struct creditRow {
    const char* role;
    const char* name;
};
// The credit rows in drawing order, then the special-thanks row and the
// attribution of the input prompt icons.
extern const creditRow creditRows[2];
extern const char* const specialThanks;
extern const char* const promptIconAttribution;

class Scene final : public game::Scene {
public:
    explicit Scene(SceneSetter* setter, PointerInput* pointer = nullptr);

    void SetAudioManager(AudioManager* a) { audioManager = a; }
    void SetGamepad(const input::Gamepad* g) { gamepad = g; }
    void SetActions(const ActionState* a) { actions = a; }

    void OnEnter() override;
    void OnExit() override {}
    Result<void> Update() override;
    void Draw(drovik::Image* screen) override;

    double Time() const { return time; }
    double FadeIn() const { return fadeIn; }

private:
    void drawFloatingShapes(drovik::Image* dst);
    void drawHeader(drovik::Image* dst, uint8_t a);
    void drawBacking(drovik::Image* dst, uint8_t a);
    void drawCredits(drovik::Image* dst, uint8_t a);
    void drawPrompt(drovik::Image* dst, uint8_t a);

    SceneSetter* game;
    PointerInput* pointer;
    AudioManager* audioManager = nullptr;
    const input::Gamepad* gamepad = nullptr;
    const ActionState* actions = nullptr;
    double time = 0;
    double fadeIn = 0;
    std::unique_ptr<shapes::WaveformShader> waveformShader;
    std::unique_ptr<shapes::LineBatch> gridBatch;
};

}  // namespace hw::credits
