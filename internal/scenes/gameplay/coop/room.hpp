#pragma once

// The co-op room's handle and its operations, called by the shell in the
// co-op mode only: the operation's set-up at entry, its battlefield and
// waves, the two clocks and the wave-cleared hook.

#include <cstdint>

#include "internal/scenes/gameplay/coop/state.hpp"
#include "internal/scenes/gameplay/content.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

class coopRoom : public everyPartRoom {
public:
    coopRoom(Scene& s);  // implicit: the shell passes itself

    coop::coopRuntime& runtime() { return part->rt; }
    std::optional<data::CoopMissionDef>& loaded() { return part->loaded; }
    const data::CoopMissionDef* mission() const { return part->mission(); }

private:
    sceneCoop* part;
};

// Entry, after the generators are seeded: loads and configures the operation
// in the co-op mode and clears the room in every other mode.
void enterCoopOperation(coopRoom room);
// Entry, after the encounter modifiers are reset: the co-op difficulty.
void applyCoopDifficulty(coopRoom room);
// The operation's battlefield and waves; null / false outside the co-op mode.
const LevelDef* coopOperationLevel(coopRoom room);
bool loadCoopOperationWaves(coopRoom room);
// The seats' starting currency, after the economy is set.
void applyCoopStartingCurrency(coopRoom room);
// Once per simulation step, first of the step.
void advanceCoopRuntime(coopRoom room);
// At the start of every scene update, in every state.
void advanceCoopControlTick(coopRoom room);
// The wave manager reported a cleared wave.
void coopWaveCleared(coopRoom room);

}  // namespace hw::gameplay
