#pragma once

// What applying a command needs of the encounter, and no more: the shell
// gives the drain this, so the commands see the World, the few states a
// command writes and the operations it calls, never a room.

#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/parts/command.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::versus::live {
class VersusDirector;
}

namespace hw::gameplay {

struct World;
struct Tower;
struct sceneShellState;
struct sceneModeStates;
struct sceneHostServices;
struct selectionState;
struct commandOutcome;

// What a Reprise request comes to: nothing, a guest's ask of the host, or a
// use here.
enum class repriseRequestStep : uint8_t { none, askHost, use };

class commandPort {
public:
    // The states the commands read and write.
    virtual World& world() = 0;
    virtual sceneShellState& shell() = 0;
    virtual sceneModeStates& modes() = 0;
    virtual sceneHostServices& host() = 0;
    // The player's selection, read; its own room ends the placement preview.
    virtual const selectionState& selection() const = 0;
    virtual void endPlacementPreview() = 0;
    // The companion's slot being aimed (-1: none).
    virtual int64_t ariaTargetingSlot() const = 0;
    virtual bool replayPlaying() const = 0;
    virtual bool perfTestRun() const = 0;
    virtual int64_t waveNumber() const = 0;

    // The rules a command is weighed by.
    virtual int64_t maxAllowedGameSpeedIndex() const = 0;
    virtual bool validAllowedSimSpeed(double v) const = 0;
    virtual int64_t modifiedTowerCost(const data::TowerDef* def) const = 0;
    virtual bool appliesLocally() const = 0;  // offline, or the host
    virtual bool ownTower(const Tower* t) const = 0;
    virtual bool seatRosterAllows(uint8_t seat, const data::TowerDef& def) = 0;
    virtual int64_t towerUpgradePrice(const Tower* t) const = 0;
    virtual bool towerUpgradeAllowed(const Tower* t) const = 0;
    virtual double localUndoRemaining() const = 0;

    // The field's operations.
    virtual Tower* placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) = 0;
    virtual void sellTower(Tower* t) = 0;
    virtual bool sendNextWaveEarly() = 0;
    virtual Tower* removeRuntimeTowerAt(int64_t index) = 0;
    virtual void refreshTowerRosterSelection() = 0;
    virtual void clearSelection() = 0;
    virtual bool cycleTowerMode(Tower* t) = 0;  // the local seat's switch
    virtual void activateTowerUltimate(Tower* t) = 0;
    virtual void devEvent(std::string_view kind, std::string_view detail) = 0;
    virtual void recalcEscalationMods() = 0;
    // The AUTO switch: read, and set as the player sets it (kept in the settings).
    virtual bool autoSendWaves() const = 0;
    virtual void setAutoSendWaves(bool on) = 0;

    // The companion's slots and the Reprise.
    // True: the slot is the Reprise's, which the drain takes as its request.
    virtual bool ariaHotkey(int64_t slot) = 0;
    virtual bool ariaSlotIsReprise(int64_t slot) = 0;
    virtual void ariaTargetClick(double x, double y) = 0;
    virtual bool ariaFromPlayerInput(int64_t slot) = 0;  // true: the press is to be sent
    virtual void cancelAriaTargeting() = 0;
    virtual repriseRequestStep takeRepriseRequest() = 0;
    virtual void beginRepriseUse() = 0;
    virtual bool reprisePromptOpen() const = 0;
    virtual void startReprisePromptRewind() = 0;
    virtual void playRecordedRepriseRequest() = 0;
    // A running rewind lets the next tick run before it holds the ticks.
    virtual void rewindAfterNextTick() = 0;

    // The co-op controls, which the co-op room decides.
    virtual bool isCoopControl(const encounterCommand& c) = 0;
    // send: what the drain sends once the control is taken, if anything.
    virtual commandOutcome applyCoopControl(const encounterCommand& c, bool local,
                                            std::optional<encounterCommand>& send) = 0;

    // The versus director; null outside a live pair.
    virtual versus::live::VersusDirector* director() = 0;

    // The replay recorder, and the recorder then the peer.
    virtual void record(const replay::Action& a) = 0;
    virtual void send(const replay::Action& a) = 0;

protected:
    ~commandPort() = default;
};

}  // namespace hw::gameplay
