/*
 * Derives the win from the shell's state and the victory timer on each call, storing nothing.
 */
#include "internal/scenes/gameplay/parts/end_state.hpp"

#include "internal/scenes/gameplay/parts/shell_state.hpp"

namespace hw::gameplay {

bool endScreenVictory(const sceneShellState& shell, const sceneEndOfLevelState& end) {
    return shell.state == StateVictory || end.endScreen.victoryDelayTimer > 0;
}

}  // namespace hw::gameplay
