#pragma once

// Everything the companion's room holds: ARIA's own records and the guided
// play's. The end screen and the pause menu read them through their handles.

#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"

namespace hw::gameplay {

struct sceneARIAState {
    // ARIA: slots, world effects, transmissions, briefing.
    ariaState aria;
    // Guided play.
    tutorialState tutorial;
    trainingState training;
    towerShowcaseState towerShowcase;
    heroShowcaseState heroShowcase;
    missileTutorialState missileTutorial;
    guidedPlayState guided;
};

}  // namespace hw::gameplay
