#pragma once

// The roguelike encounter inside the gameplay scene: the configuration the
// roguelike scene hands over, and the result written back into its run.

#include <cstdint>

#include "internal/data/star_upgrades.hpp"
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
    rogueEncounterRoomView(const sceneRoomView& r) : everyPartRoomView(r) {}
};

struct RepriseState;
struct LevelDef;

// The entry's roguelike steps: the configuration taken over (a restart keeps
// the one in force), its level, its starting economy and its waves.
void takeRogueEncounter(shellStepRoom s);
const LevelDef* rogueEncounterLevel(shellStepRoomView s);
void applyRogueEncounterEconomy(shellStepRoom s);
bool loadRogueEncounterWaves(shellStepRoom s);

// A configured roguelike fight's star figures: the relics', the run's and
// the event's factors, the anomaly's currency factor, the upgrades' range
// and fire rate and the contract's range; neutral outside one.
data::TowerStarMods rogueEncounterStarMods(const rogueEncounterRoomView& room);

// The run's ARIA abilities into the four slots, in order, the Reprise's
// entries skipped; each cooldown times the relic, event, upgrade, anomaly
// and contract factors. Nothing outside a configured fight.
void rogueFillARIASlots(rogueEncounterRoom room);

// The fight's Reprise (tier 1) from the run's Reprise entry: its mutation,
// cooldown (less the run's motif bonus, at least 30 s) and rewind length,
// and the extra uses of the upgrades, relics and events.
void rogueConfigureReprise(rogueEncounterRoom room, RepriseState& st);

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
