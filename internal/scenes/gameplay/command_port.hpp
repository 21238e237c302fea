/*
 * Declares the adapter that lets command code act on a Scene while knowing only the commandPort
 * interface. A command drained from the shell's queue is checked through the queries here, carried
 * out through the actions, and then passed to record or send. The adapter keeps just a reference
 * to the scene, so it must not outlive it.
 */
#pragma once

// The scene's side of the commands' port: the encounter as the commands see
// it, answered by the scene's parts and the rooms that own the rest.

#include "internal/scenes/gameplay/commands/port.hpp"

namespace hw::gameplay {

class Scene;

class sceneCommandPort final : public commandPort {
public:
    explicit sceneCommandPort(Scene& s) : s(s) {}
    // Copying is ruled out, so an adapter stays the single object made for its scene.
    sceneCommandPort(const sceneCommandPort&) = delete;
    sceneCommandPort& operator=(const sceneCommandPort&) = delete;

    World& world() override;
    sceneShellState& shell() override;
    sceneModeStates& modes() override;
    sceneHostServices& host() override;
    const selectionState& selection() const override;
    void endPlacementPreview() override;
    // After a scripted target click, a slot still equal to the command's index means that nothing
    // was hit, and the aim is cancelled.
    int64_t ariaTargetingSlot() const override;
    bool replayPlaying() const override;
    bool perfTestRun() const override;
    int64_t waveNumber() const override;

    int64_t maxAllowedGameSpeedIndex() const override;
    bool validAllowedSimSpeed(double v) const override;
    int64_t modifiedTowerCost(const data::TowerDef* def) const override;
    // False for a networked guest, whose tower clicks are sent to the host instead of being
    // applied here.
    bool appliesLocally() const override;
    bool ownTower(const Tower* t) const override;
    bool seatRosterAllows(uint8_t seat, const data::TowerDef& def) override;
    int64_t towerUpgradePrice(const Tower* t) const override;
    bool towerUpgradeAllowed(const Tower* t) const override;
    double localUndoRemaining() const override;

    // Null means there was no room for the tower, which callers turn into a refusal.
    Tower* placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) override;
    void sellTower(Tower* t) override;
    bool sendNextWaveEarly() override;
    // Takes an index into the world's tower list. Removal also empties the undo slot, so a caller
    // that refunds must read the price first.
    Tower* removeRuntimeTowerAt(int64_t index) override;
    void refreshTowerRosterSelection() override;
    void clearSelection() override;
    bool cycleTowerMode(Tower* t) override;
    void activateTowerUltimate(Tower* t) override;
    void devEvent(std::string_view kind, std::string_view detail) override;
    void recalcEscalationMods() override;
    bool autoSendWaves() const override;
    void setAutoSendWaves(bool on) override;

    bool ariaHotkey(int64_t slot) override;
    bool ariaSlotIsReprise(int64_t slot) override;
    void ariaTargetClick(double x, double y) override;
    // True when the press should be sent on, whatever effect it had.
    bool ariaFromPlayerInput(int64_t slot) override;
    void cancelAriaTargeting() override;
    repriseRequestStep takeRepriseRequest() override;
    void beginRepriseUse() override;
    bool reprisePromptOpen() const override;
    void startReprisePromptRewind() override;
    void playRecordedRepriseRequest() override;
    void rewindAfterNextTick() override;

    bool isCoopControl(const encounterCommand& c) override;
    // May fill send with an answer, which the caller then sends out.
    commandOutcome applyCoopControl(const encounterCommand& c, bool local,
                                    std::optional<encounterCommand>& send) override;

    // Can be null, and callers test for that before use.
    versus::live::VersusDirector* director() override;

    // Used alone for answers that stay on this machine; other commands go through send.
    void record(const replay::Action& a) override;
    void send(const replay::Action& a) override;

private:
    Scene& s;
};

}  // namespace hw::gameplay
