#pragma once

// The roguelike encounter inside the gameplay scene: the configuration the
// roguelike scene hands over, and the result written back into its run.

#include <cstddef>
#include <cstdint>

#include "internal/data/star_upgrades.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::gameplay {

struct World;
struct sceneModeStates;
struct ariaState;
struct ARIADaCapoGate;
struct sceneHostServices;
struct sceneWaveDirector;
struct sceneShellState;
struct sceneRepriseState;
struct sceneEndOfLevelState;
struct RepriseState;

// What the fight asks of the companion, which keeps its slots: the run's
// abilities put in, their cooldowns refunded or refreshed, the gates the
// run places.
class rogueCompanion {
public:
    // The companion keeps the run's definition beside the slot.
    virtual void fillSlot(size_t n, data::StarUpgradeDef def) = 0;
    // True when any slot was cooling.
    virtual bool refundCooldowns(double refund) = 0;
    virtual void refreshSlots() = 0;
    virtual void addDaCapoGate(const ARIADaCapoGate& gate) = 0;

protected:
    ~rogueCompanion() = default;
};

// The roguelike fight's handle: the World, the mode states the run keeps, the
// companion's slots and gates the fight reads and fills through it, and what
// it reads of the rest.
class rogueEncounterRoom {
public:
    rogueEncounterRoom(Scene& s);  // implicit: the shell passes itself
    rogueEncounterRoom(World& world, sceneModeStates& modes, const ariaState& aria, rogueCompanion& companion,
                       const sceneHostServices& host, const sceneWaveDirector& waves, const sceneShellState& shell,
                       const sceneRepriseState& reprise, const sceneEndOfLevelState& end)
        : worldPart(&world), modesPart(&modes), ariaPart(&aria), companionPart(&companion), hostPart(&host),
          wavesPart(&waves), shellPart(&shell), reprisePart(&reprise), endPart(&end) {}

    World& world() const { return *worldPart; }
    sceneModeStates& modes() const { return *modesPart; }
    const ariaState& aria() const { return *ariaPart; }
    rogueCompanion& companion() const { return *companionPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneShellState& shell() const { return *shellPart; }
    // The encounter's Reprise; none without one.
    const RepriseState* reprise() const;
    // The seat whose Reprise is in use (networked play spends that seat's).
    uint8_t repriseActivatingPlayer() const;
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }

private:
    World* worldPart;
    sceneModeStates* modesPart;
    const ariaState* ariaPart;
    rogueCompanion* companionPart;
    const sceneHostServices* hostPart;
    const sceneWaveDirector* wavesPart;
    const sceneShellState* shellPart;
    const sceneRepriseState* reprisePart;
    const sceneEndOfLevelState* endPart;
};

// Its read-only twin, for the price and factor queries.
class rogueEncounterRoomView {
public:
    rogueEncounterRoomView(const Scene& s);  // implicit, like the room
    rogueEncounterRoomView(const rogueEncounterRoom& r) : rogueEncounterRoomView(r.world(), r.modes(), r.waves()) {}
    rogueEncounterRoomView(const World& world, const sceneModeStates& modes, const sceneWaveDirector& waves)
        : worldPart(&world), modesPart(&modes), wavesPart(&waves) {}

    const World& world() const { return *worldPart; }
    const sceneModeStates& modes() const { return *modesPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }

private:
    const World* worldPart;
    const sceneModeStates* modesPart;
    const sceneWaveDirector* wavesPart;
};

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
