// The rest screen's update: the heal and heat vent half a second in, then
// back to the map by itself or on input.

#include <algorithm>

#include "internal/input/actions.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

void Scene::ageFloatingNumbers() {
    for (floatingNumber& f : floatingNumbers) {
        f.timer += 1.0 / 60;
        f.y += f.vy / 60;
        f.alpha = 1 - f.timer / 1.5;
    }
    std::erase_if(floatingNumbers, [](const floatingNumber& f) { return f.alpha <= 0; });
}

void Scene::updateRest() {
    constexpr double dt = 1.0 / 60;
    restTimer += dt;
    if (!restComplete && restTimer > 0.5 && runState) {
        rogue::RunState& run = *runState;
        restComplete = true;
        run.Lives = std::min(run.Lives + restHealAmount, run.MaxLives);
        ++run.RestNodesUsed;
        const int64_t vented = run.VentHeat(3);
        persistRun();
        addFloating("+" + std::to_string(restHealAmount) + " LIVES", {0, 255, 100, 255}, -20);
        if (vented > 0) addFloating("HEAT -" + std::to_string(vented), {0, 255, 255, 255}, 18);
    }
    // The numbers rise twice as fast here: the tick has aged them once already.
    ageFloatingNumbers();
    const bool input = confirmOrTap() || keyPressed(keyCode.escape) || actionsJustPressed(input::ActionCancel);
    if (restComplete && (restTimer >= 2 || input)) {
        startTransition(StateMap);
        persistRun();
    }
}

void Scene::updateActTransition() {
    actTransitionTimer += 1.0 / 60;
    if (actTransitionTimer > 0.5 &&
        (confirmOrTap() || keyPressed(keyCode.escape) || actionsJustPressed(input::ActionCancel)))
        finishActTransition();
}

}  // namespace hw::roguescene
