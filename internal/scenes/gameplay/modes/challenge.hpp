#pragma once

// The tutorial challenge: its entry (the pre-placed towers, the start
// figures), its objectives and the events that tick them off.

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::data {
enum class ObjectiveType : int64_t;
struct PrePlacedTower;
}  // namespace hw::data

namespace hw::gameplay {

void initChallenge(shellStepRoom s);
// Where a pre-placed tower stands: its own point, or beside its route.
geom::Vec2 challengeTowerPos(shellStepRoom s, const data::PrePlacedTower& p);
bool isObjectiveMet(shellStepRoomView s, data::ObjectiveType type, std::string_view label, std::string_view param);
std::vector<ChallengeObjectiveStatus> GetChallengeObjectiveStatuses(shellStepRoomView s);
bool AllChallengeObjectivesMet(shellStepRoomView s);
void NotifyChallengeEvent(shellStepRoom s, std::string_view event, std::string_view param);

}  // namespace hw::gameplay
