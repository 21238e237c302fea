#include <algorithm>

#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/parts/consumed_input.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay {

namespace {

// Passes a scene switch on and notes that one was asked for.
struct sceneSwitchWatch final : SceneSetter {
    SceneSetter* inner = nullptr;
    bool asked = false;
    void SetScene(SceneID id) override {
        asked = true;
        inner->SetScene(id);
    }
};

}  // namespace

Result<void> Scene::Update() {
    // The touch controls follow the layout before this frame's update looks at any touch.
    if (hostPart.input != nullptr) syncPhoneControlLayout(*this, hostPart.input, hostPart.input->Layout());
    // Playback at N times speed runs N of the updates speed 1 runs before the
    // frame is drawn, so every speed plays the recorded encounter. The speed
    // a key chooses in this frame counts from the next.
    const int64_t updates = replayPart.playing() ? std::clamp<int64_t>(int64_t(replayPart.speed()), 1, 8) : 1;
    if (updates == 1) return updateOnce();

    sceneSwitchWatch watch;
    repeatedFrameInput later;
    struct restore {
        sceneHostServices& host;
        SceneSetter* game;
        InputView* input;
        ~restore() { host.game = game, host.input = input; }
    } put{hostPart, hostPart.game, hostPart.input};
    if (hostPart.game != nullptr) watch.inner = hostPart.game, hostPart.game = &watch;
    Result<void> r = updateOnce();
    // The frame's presses were the first update's.
    if (hostPart.input != nullptr) later.inner = hostPart.input, hostPart.input = &later;
    for (int64_t i = 1; r && i < updates && playbackRunsOn(watch.asked); ++i) r = updateOnce();
    return r;
}

Result<void> Scene::updateOnce() {
    Result<void> r = updateVersusFrame(*this);
    // What the World reported outside a tick acts in this frame.
    tellWorldReports(worldPart, outlet);
    if (Scene* opponent = VersusOpponent(); opponent != nullptr) tellWorldReports(opponent->worldPart, opponent->outlet);
    // What was posted outside a tick is shown in this frame.
    takeCombatVisuals();
    if (Scene* opponent = VersusOpponent(); opponent != nullptr) opponent->takeCombatVisuals();
    return r;
}

bool Scene::playbackRunsOn(bool sceneSwitchAsked) const {
    // Once the encounter stops ticking (paused, its menu up, the end settling
    // or shown), or leaves for another scene, the frame's pace is the screen's.
    if (!replayPart.playing() || sceneSwitchAsked) return false;
    if (shellPart.state != StatePlaying && shellPart.state != StateWaveComplete) return false;
    if (presentationPart.pauseMenuOpen) return false;
    const endScreenState& e = endRun().endScreen;
    return !(e.victoryDelayTimer > 0) && !(e.defeatDelayTimer > 0);
}

Result<void> Scene::SetVersusBotMatch(uint8_t difficulty, int64_t seed) {
    return startVersusBotMatch(*this, difficulty, seed);
}

std::optional<Result<void>> Scene::VersusBotLinkResult() { return versusBotLinkResult(*this); }

Scene* Scene::VersusOpponent() {
    versusRoom room(*this);
    return room.status().paired() ? room.part().production->opponent.get() : nullptr;
}

}  // namespace hw::gameplay
