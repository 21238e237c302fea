#pragma once

// The versus replay viewer scene's input and screen facts from the host's
// pad, actions, keys, pointer and touches.

#include "internal/game/host.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/versusreplay/scene.hpp"

namespace desktop {

class versusReplayInput final : public hw::versusreplay::InputSource {
public:
    versusReplayInput(hw::input::Gamepad& pad, hw::input::Actions& actions) : pad(pad), actions(actions) {}
    hw::versus::present::versusReplayInput Read() override;
    hw::versus::present::versusReplayDrawFrame Frame() override;

private:
    std::pair<double, double> pointer() const;

    hw::input::Gamepad& pad;
    hw::input::Actions& actions;
    std::vector<int64_t> touchIDs;  // reused each tick
};

// The viewer scene with its input, its way back and the hub's way in.
struct versusReplayParts {
    struct sceneSwitch final : hw::versusreplay::SceneSetter {
        explicit sceneSwitch(hw::game::Game& g) : g(g) {}
        void SetScene(int64_t id) override { g.SetScene(id); }
        hw::game::Game& g;
    };
    // The hub's WATCH of a versus recording.
    struct hubEntry final : hw::stageselect::replayDataSetter {
        explicit hubEntry(hw::versusreplay::Scene& s) : s(s) {}
        void SetReplayData(std::vector<uint8_t> bytes) override { s.SetReplayData(std::move(bytes)); }
        hw::versusreplay::Scene& s;
    };

    versusReplayParts(hw::game::Game& g, hw::input::Gamepad& pad, hw::input::Actions& actions)
        : input(pad, actions), back(g), scene(&back, &input), hub(scene) {}
    versusReplayInput input;
    sceneSwitch back;
    hw::versusreplay::Scene scene;
    hubEntry hub;
};

}  // namespace desktop
