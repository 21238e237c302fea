/*
 * Binds the command functions, which work against an abstract commandPort, to a live encounter
 * reached through a commandRoom handle. The entry points at the bottom each wrap the handle in a
 * short-lived sceneCommandPort and call the overload of the same name that takes a port;
 * sendAction is the exception and works on the handle directly. While a command runs, its reads
 * and effects come back through the port's overrides, which forward to the room or to free
 * functions in this namespace. Calls that apply or submit commands finish by telling the world's
 * reports, while the two send functions do not.
 */
#include "internal/scenes/gameplay/submit.hpp"

#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/commands/port.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/modes/escalation.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/report_outlet.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/room_parts.hpp"
#include "internal/scenes/gameplay/versus/career_effects.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay {

namespace {

// The encounter as the commands see it, over the commands' handle.
class sceneCommandPort final : public commandPort {
public:
    // Keeps its own copy of the handle. The accessors below ask that handle again on each call and
    // cache no reference, so a command sees whatever the room returns at that moment.
    explicit sceneCommandPort(commandRoom r) : s(r) {}

    World& world() override { return s.world(); }
    sceneShellState& shell() override { return s.shell(); }
    sceneModeStates& modes() override { return s.modes(); }
    sceneHostServices& host() override { return s.host(); }
    selectionState& selection() override { return inputRoom(s).run().sel; }
    ariaState& aria() override { return ariaRoom(s).run().aria; }
    bool replayPlaying() const override { return s.replay().playing(); }
    bool perfTestRun() const override { return s.dev().devConsolePerfTest; }
    int64_t waveNumber() const override { return s.waves().waveMgr.WaveNumber; }

    int64_t maxAllowedGameSpeedIndex() const override { return s.maxAllowedGameSpeedIndex(); }
    bool validAllowedSimSpeed(double v) const override { return s.validAllowedSimSpeed(v); }
    int64_t modifiedTowerCost(const data::TowerDef* def) const override { return s.modifiedTowerCost(def); }
    // The gameplay:: qualifier is required here and in the similar forwards below. Inside the
    // class, the member of the same name hides the free function, so an unqualified call would
    // find only the member and fail to compile with the extra argument.
    bool appliesLocally() const override { return gameplay::appliesLocally(s); }
    bool ownTower(const Tower* t) const override { return gameplay::ownTower(s, t); }
    bool seatRosterAllows(uint8_t seat, const data::TowerDef& def) override {
        return gameplay::seatRosterAllows(s, seat, def);
    }
    int64_t towerUpgradePrice(const Tower* t) const override { return gameplay::towerUpgradePrice(s, t); }
    bool towerUpgradeAllowed(const Tower* t) const override { return gameplay::towerUpgradeAllowed(s, t); }
    double localUndoRemaining() const override { return gameplay::localUndoRemaining(s); }

    Tower* placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) override {
        return s.placeTowerCore(def, cost, x, y);
    }
    void sellTower(Tower* t) override { s.sellTower(t); }
    bool sendNextWaveEarly() override { return s.sendNextWaveEarly(); }
    Tower* removeRuntimeTowerAt(int64_t index) override { return s.removeRuntimeTowerAt(index); }
    void refreshTowerRosterSelection() override { s.refreshTowerRosterSelection(); }
    void clearSelection() override { gameplay::clearSelection(s); }
    bool cycleTowerMode(Tower* t) override {
        // Acts as the local player, not as a seat passed in by the caller. The ID is narrowed to
        // eight bits, so it must lie in 0 to 255; 256 would wrap to 0.
        return cycleTowerModeForPlayer(s.world(), uint8_t(s.modes().localPlayerID), t);
    }
    // The result is discarded, so a command cannot learn from this call whether the ultimate
    // fired.
    void activateTowerUltimate(Tower* t) override { (void)activateSceneTowerUltimate(s.world(), s, t); }
    void devEvent(std::string_view kind, std::string_view detail) override { s.mcpEmit(kind, detail); }
    void recalcEscalationMods() override { gameplay::recalcEscalationMods(s); }

    bool ariaHotkey(int64_t slot) override { return handleARIAHotkey(s, slot); }
    bool ariaSlotIsReprise(int64_t slot) override { return ariaSlotHoldsReprise(ariaRoom(s).run().aria, slot); }
    void ariaTargetClick(double x, double y) override { handleARIATargetClick(s, x, y); }
    bool ariaFromPlayerInput(int64_t slot) override { return activateARIAFromPlayerInput(s, slot); }
    void cancelAriaTargeting() override { cancelARIATargeting(s); }
    repriseRequestStep takeRepriseRequest() override { return gameplay::takeRepriseRequest(s); }
    void beginRepriseUse() override { gameplay::beginRepriseUse(s); }
    bool reprisePromptOpen() const override { return s.repriseView().reprisePromptActive; }
    void startReprisePromptRewind() override { gameplay::startReprisePromptRewind(s); }
    void playRecordedRepriseRequest() override { gameplay::playRecordedRepriseRequest(s); }

    bool isCoopControl(const encounterCommand& c) override { return gameplay::isCoopControl(s, c); }
    // The send optional is passed on by reference, so whatever the co-op code stores in it reaches
    // the caller alongside the returned outcome.
    commandOutcome applyCoopControl(const encounterCommand& c, bool local,
                                    std::optional<encounterCommand>& send) override {
        return gameplay::applyCoopControl(s, c, local, send);
    }

    versus::live::VersusDirector* director() override { return liveVersusDirector(s); }

    // Only records. The send override below already records through sendAction, so using both for
    // one action would record it twice unless the network check drops it.
    void record(const replay::Action& a) override { recordReplayAction(s.replays(), a); }
    void send(const replay::Action& a) override { sendAction(s, a); }

private:
    commandRoom s;
};

}  // namespace

commandOutcome applyRecordedCommand(commandRoom s, const encounterCommand& c) {
    sceneCommandPort port(s);
    // The port argument selects the commandPort overload, so this is not recursion. The outcome is
    // held while the reports are told, then returned unchanged.
    const commandOutcome o = applyRecordedCommand(port, c);
    tellWorldReports(s.world());
    return o;
}

commandOutcome submitCommand(commandRoom s, const encounterCommand& c, playerCommandForm form) {
    sceneCommandPort port(s);
    const commandOutcome o = submitCommand(port, c, form);
    // Runs whatever the outcome was, so reports raised by a refused command are told too.
    tellWorldReports(s.world());
    return o;
}

commandOutcome submitTrustedCommand(commandRoom s, const encounterCommand& c) {
    sceneCommandPort port(s);
    const commandOutcome o = submitTrustedCommand(port, c);
    tellWorldReports(s.world());
    return o;
}

void drainCommands(commandRoom s) {
    sceneCommandPort port(s);
    // One port serves the whole drain, and reports are told once after it, not after each command.
    drainCommands(port);
    tellWorldReports(s.world());
}

void sendAction(commandRoom s, const replay::Action& a) {
    // This check must come first: a dropped action is neither recorded nor sent, which keeps it
    // out of the replay.
    if (netDropsAction(s, a)) return;
    // Recording precedes the network send, whose result is ignored, so a failed send still leaves
    // the action in the recording.
    recordReplayAction(s.replays(), a);
    (void)netSendAction(s, a);
}

void sendCommand(commandRoom s, const encounterCommand& c) {
    sceneCommandPort port(s);
    sendCommand(port, c);
}

}  // namespace hw::gameplay
