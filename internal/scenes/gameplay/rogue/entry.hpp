#pragma once

// The roguelike encounter inside the gameplay scene: the configuration the
// roguelike scene hands over, and the result written back into its run.

#include <cstdint>

#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

// The roguelike encounter's handle: every part and the Reprise.
class rogueEncounterRoom : public everyPartRoom {
public:
    rogueEncounterRoom(Scene& s) : everyPartRoom(s) {}  // implicit, like the other rooms
    rogueEncounterRoom(const sceneRoom& r) : everyPartRoom(r) {}
    using sceneRoomView::repriseView;
};

// Its read-only twin, for the price and factor queries.
class rogueEncounterRoomView : public everyPartRoomView {
public:
    rogueEncounterRoomView(const Scene& s) : everyPartRoomView(s) {}  // implicit, like the rooms
    rogueEncounterRoomView(const sceneRoom& r) : everyPartRoomView(static_cast<const sceneRoomView&>(r)) {}
};

// The encounter's base credits: the whole part of 4 x the difficulty (when
// above 0) plus the score / 50, at least 0.
int64_t rogueEncounterBaseCredits(const World& w, const sceneModeStates& m, const sceneEndOfLevelState& end);

// Writes the encounter's result into the run and stores the run; nothing
// outside a configured roguelike encounter.
void prepareRogueEndResult(rogueEncounterRoom room);

// Every 30 s of updates in a roguelike encounter (paused and on the end
// screen too) stores the run as a fight in progress, with the roguelike
// scene's briefing as its screen half; nothing outside a configured one.
void rogueAutosaveTick(rogueEncounterRoom room, double dt);

}  // namespace hw::gameplay
