#pragma once

// The entry's use of the hub's launch settings: the day to play, the saved
// endless run to resume.

namespace hw::data {
struct DailyTrialConfig;
}
namespace hw::save {
struct EndlessSaveData;
}

namespace hw::gameplay {

class shellStepRoom;

data::DailyTrialConfig takeDailyConfig(shellStepRoom s);
void applyPendingEndlessSnapshot(shellStepRoom s);
// Restores a saved endless run into the entered encounter.
void applyEndlessSnapshot(shellStepRoom s, const save::EndlessSaveData& run);

}  // namespace hw::gameplay
