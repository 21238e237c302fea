#pragma once

// The versus replay viewer scene: it takes a recording's bytes, verifies
// them off the game thread and plays them back; Escape or EXIT leave for the
// hub. A playback error never ends the program: the update keeps it, shows
// it and returns no error; a viewer that cannot be made leaves a blank
// screen that says so.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/game/scene.hpp"
#include "internal/versus/present/viewer/viewer.hpp"

namespace hw::versusreplay {

inline constexpr int64_t sceneHub = game::SceneStageSelect;

class SceneSetter {
public:
    virtual ~SceneSetter() = default;
    virtual void SetScene(int64_t id) = 0;
};

// One tick's input and the screen's facts, in reference pixels.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual versus::present::versusReplayInput Read() = 0;
    virtual versus::present::versusReplayDrawFrame Frame() = 0;
};

// Makes the viewer for an entry; none when it cannot be made.
using ViewerMaker = std::function<std::unique_ptr<versus::present::versusReplayViewer>()>;

class Scene final : public game::Scene,
                    public game::mcpUIProvider,
                    public game::mcpClockProvider,
                    public game::mcpTickStepper {
public:
    Scene(SceneSetter* setter, InputSource* input, ViewerMaker make = {});

    // The recording to show when the scene is next entered.
    void SetReplayData(std::vector<uint8_t> bytes) { pending = std::move(bytes); }
    // The development server's load_replay: the next entry starts paused.
    void SetFrozen(bool f) { frozen = f; }

    void OnEnter() override;
    void OnExit() override {}
    Result<void> Update() override;
    void Draw(drovik::Image* screen) override;

    // The development server's view: the state as the band and overlay show
    // it, the four controls, and its time mode holding this playback paused.
    game::MCPUIState MCPUIState() override;
    std::string MCPSetFrozen(bool f) override;
    // step_ticks: the recording's next ticks, as a held playback steps.
    Result<std::string> MCPStepTicks(int64_t ticks) override;

    // The entry's viewer; none when it could not be made.
    const versus::present::versusReplayViewer* Viewer() const { return viewer.get(); }

private:
    SceneSetter* setter;
    InputSource* input;
    ViewerMaker make;
    std::vector<uint8_t> pending;
    bool frozen = false;
    double screenW = 1920, screenH = 1080;  // the last tick's logical screen
    std::unique_ptr<versus::present::versusReplayViewer> viewer;
    // Viewers left while still loading, kept until their worker is done so
    // that entering again never waits on one.
    std::vector<std::unique_ptr<versus::present::versusReplayViewer>> retiring;
};

}  // namespace hw::versusreplay
