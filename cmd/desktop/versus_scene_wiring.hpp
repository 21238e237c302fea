#pragma once

// The two versus scenes of their own, bot training and the replay viewer:
// their input and screen facts from the host's pad, actions, keys, pointer
// and touches; their way back; the hub's way in; and, for training, where
// its replay and career result go.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/game/host.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/versusbot/scene.hpp"
#include "internal/scenes/versusreplay/scene.hpp"
#include "internal/versus/live/career_result.hpp"

namespace desktop {

// What both versus scenes read alike each tick: the screen, the pointer and
// its press, and the view controls.
class versusViewInput {
protected:
    versusViewInput(hw::input::Gamepad& pad, hw::input::Actions& actions) : pad(pad), actions(actions) {}

    struct facts {
        hw::versus::present::versusPresentationMetrics Metrics;
        double ScreenW = 0, ScreenH = 0;
        bool PointerPressed = false;
        double PointerX = 0, PointerY = 0;
        bool MouseHeld = false;
        bool PeekHeld = false, ToggleSplit = false, TogglePIP = false;
    };
    facts read() const;
    std::string pipHint() const;

    template <class In>
    void readView(In& r) const {
        const facts f = read();
        r.Metrics = f.Metrics;
        r.ScreenW = f.ScreenW, r.ScreenH = f.ScreenH;
        r.PointerPressed = f.PointerPressed;
        r.PointerX = f.PointerX, r.PointerY = f.PointerY;
        r.PeekHeld = f.PeekHeld, r.ToggleSplit = f.ToggleSplit, r.TogglePIP = f.TogglePIP;
    }
    template <class Frame>
    void frameView(Frame& out) const {
        const facts f = read();
        out.Metrics = f.Metrics;
        out.Modal.Screen.W = f.ScreenW, out.Modal.Screen.H = f.ScreenH;
        out.Modal.Screen.MouseHeld = f.MouseHeld;
        out.PointerX = f.PointerX, out.PointerY = f.PointerY;
        out.PIPHint = pipHint();
    }

    hw::input::Gamepad& pad;
    hw::input::Actions& actions;
};

// A versus scene's way back, through the host.
template <class Setter>
struct versusSceneSwitch final : Setter {
    explicit versusSceneSwitch(hw::game::Game& g) : g(g) {}
    void SetScene(int64_t id) override { g.SetScene(id); }
    hw::game::Game& g;
};

class versusBotInput final : public hw::versusbot::InputSource, versusViewInput {
public:
    versusBotInput(hw::input::Gamepad& pad, hw::input::Actions& actions) : versusViewInput(pad, actions) {}
    hw::versusbot::Input Read() override;
    hw::versusbot::DrawFrame Frame() override;
};

// The hub's START of bot training.
struct versusBotHubEntry final : hw::stageselect::versusBotMatchSetter {
    explicit versusBotHubEntry(hw::versusbot::Scene& s) : s(s) {}
    hw::Result<void> SetVersusBotMatch(uint8_t difficulty, int64_t seed) override {
        if (difficulty < 1 || difficulty > 5)
            return hw::Fail(hw::Error("versus bot: invalid difficulty " + std::to_string(difficulty)));
        if (seed == 0) return hw::Fail(hw::Error("versus bot: seed must not be 0"));
        s.SetMatch(difficulty, seed);
        return hw::Ok();
    }
    hw::versusbot::Scene& s;
};

// A versus scene with its input, its way back and the hub's way in.
template <class Input, class SceneT, class Setter, class HubEntry>
struct versusSceneParts {
    versusSceneParts(hw::game::Game& g, hw::input::Gamepad& pad, hw::input::Actions& actions)
        : input(pad, actions), back(g), scene(&back, &input), hub(scene) {}
    Input input;
    versusSceneSwitch<Setter> back;
    SceneT scene;
    HubEntry hub;
};

struct versusBotParts
    : versusSceneParts<versusBotInput, hw::versusbot::Scene, hw::versusbot::SceneSetter, versusBotHubEntry> {
    using versusSceneParts::versusSceneParts;
    std::unique_ptr<hw::versus::live::SaveManagerVersusCareer> career;
};

class versusReplayInput final : public hw::versusreplay::InputSource, versusViewInput {
public:
    versusReplayInput(hw::input::Gamepad& pad, hw::input::Actions& actions) : versusViewInput(pad, actions) {}
    hw::versus::present::versusReplayInput Read() override;
    hw::versus::present::versusReplayDrawFrame Frame() override;

private:
    std::vector<int64_t> touchIDs;  // reused each tick
};

// The hub's WATCH of a versus recording.
struct versusReplayHubEntry final : hw::stageselect::replayDataSetter {
    explicit versusReplayHubEntry(hw::versusreplay::Scene& s) : s(s) {}
    void SetReplayData(std::vector<uint8_t> bytes) override { s.SetReplayData(std::move(bytes)); }
    hw::versusreplay::Scene& s;
};

using versusReplayParts = versusSceneParts<versusReplayInput, hw::versusreplay::Scene, hw::versusreplay::SceneSetter,
                                           versusReplayHubEntry>;

}  // namespace desktop
