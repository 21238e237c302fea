#pragma once

// The endless run (game mode 1) as the profile keeps it between sessions:
// written after every cleared wave and when the player quits from the pause
// menu; the hub resumes it through the scene's pending snapshot.

namespace hw::save {
struct EndlessSaveData;
}

namespace hw::gameplay {

class shellStepRoom;
struct EncounterCapacityPlan;

// The live run in the scene's reusable record; none outside mode 1.
const save::EndlessSaveData* serializeEndlessRun(shellStepRoom s);
// Sizes the record's tower list (and the save manager's copy) for the plan.
void prepareEndlessSnapshotCapacity(shellStepRoom s, const EncounterCapacityPlan& plan);
// Hands the run to the save manager; only in mode 1 with a save manager.
void flushEndlessSnapshot(shellStepRoom s);

}  // namespace hw::gameplay
