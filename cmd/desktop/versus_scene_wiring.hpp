#pragma once

// The bot training scene's input and screen facts from the host's pad,
// actions, keys and pointer; its way back; the hub's way in; and where its
// replay and career result go.

#include <memory>

#include "internal/game/host.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/lobby.hpp"
#include "internal/scenes/versusbot/scene.hpp"
#include "internal/versus/live/career_result.hpp"

namespace desktop {

class versusBotInput final : public hw::versusbot::InputSource {
public:
    versusBotInput(hw::input::Gamepad& pad, hw::input::Actions& actions) : pad(pad), actions(actions) {}
    hw::versusbot::Input Read() override;
    hw::versusbot::DrawFrame Frame() override;

private:
    std::pair<double, double> pointer() const;

    hw::input::Gamepad& pad;
    hw::input::Actions& actions;
};

struct versusBotParts {
    struct sceneSwitch final : hw::versusbot::SceneSetter {
        explicit sceneSwitch(hw::game::Game& g) : g(g) {}
        void SetScene(int64_t id) override { g.SetScene(id); }
        hw::game::Game& g;
    };
    // The hub's START of bot training.
    struct hubEntry final : hw::stageselect::versusBotMatchSetter {
        explicit hubEntry(hw::versusbot::Scene& s) : s(s) {}
        hw::Result<void> SetVersusBotMatch(uint8_t difficulty, int64_t seed) override {
            if (difficulty < 1 || difficulty > 5)
                return hw::Fail(hw::Error("versus bot: invalid difficulty " + std::to_string(difficulty)));
            if (seed == 0) return hw::Fail(hw::Error("versus bot: seed must not be 0"));
            s.SetMatch(difficulty, seed);
            return hw::Ok();
        }
        hw::versusbot::Scene& s;
    };

    versusBotParts(hw::game::Game& g, hw::input::Gamepad& pad, hw::input::Actions& actions)
        : input(pad, actions), back(g), scene(&back, &input), hub(scene) {}
    versusBotInput input;
    sceneSwitch back;
    hw::versusbot::Scene scene;
    hubEntry hub;
    std::unique_ptr<hw::versus::live::SaveManagerVersusCareer> career;
};

}  // namespace desktop
