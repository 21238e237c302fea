/*
 * Carries out what commands ask of the scene, so command code needs the port and not the scene's
 * layout. Queries read the scene's parts or its views, and actions go on to the scene or to the
 * free functions of the room concerned. Several actions add a step that must follow a success,
 * such as telling a started wave's reports. At the end stand the two ways a player's action is
 * kept, recorded alone or recorded and sent, and the making of the command handle itself.
 */
#include "internal/scenes/gameplay/command_port.hpp"

#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/modes/escalation.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/parts/career_effects.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"

namespace hw::gameplay {

// This and the next three return live references: a write through them changes the scene at once.
World& sceneCommandPort::world() { return s.worldPart; }
sceneShellState& sceneCommandPort::shell() { return s.shellPart; }
sceneModeStates& sceneCommandPort::modes() { return s.modesPart; }
sceneHostServices& sceneCommandPort::host() { return s.hostPart; }
// Reading goes through the const view, while ending the preview below goes through the input room,
// which owns that record.
const selectionState& sceneCommandPort::selection() const { return s.inputView().sel; }
void sceneCommandPort::endPlacementPreview() { inputRoom(s).endPlacementPreview(); }
int64_t sceneCommandPort::ariaTargetingSlot() const { return s.ariaView().aria.targetingSlot; }
bool sceneCommandPort::replayPlaying() const { return s.replayPart.playing(); }
bool sceneCommandPort::perfTestRun() const { return s.devPart.view().devConsolePerfTest; }
int64_t sceneCommandPort::waveNumber() const { return s.wavesPart.waveMgr.WaveNumber; }

int64_t sceneCommandPort::maxAllowedGameSpeedIndex() const { return s.maxAllowedGameSpeedIndex(); }
bool sceneCommandPort::validAllowedSimSpeed(double v) const { return s.validAllowedSimSpeed(v); }
int64_t sceneCommandPort::modifiedTowerCost(const data::TowerDef* def) const { return s.modifiedTowerCost(def); }
bool sceneCommandPort::appliesLocally() const { return gameplay::appliesLocally(s); }
bool sceneCommandPort::ownTower(const Tower* t) const { return gameplay::ownTower(s, t); }
// The scene's net handle decides by the seat given, which need not be the local one.
bool sceneCommandPort::seatRosterAllows(uint8_t seat, const data::TowerDef& def) {
    return gameplay::seatRosterAllows(s.net(), seat, def);
}
int64_t sceneCommandPort::towerUpgradePrice(const Tower* t) const { return gameplay::towerUpgradePrice(s, t); }
bool sceneCommandPort::towerUpgradeAllowed(const Tower* t) const { return gameplay::towerUpgradeAllowed(s, t); }
double sceneCommandPort::localUndoRemaining() const { return gameplay::localUndoRemaining(s); }

Tower* sceneCommandPort::placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) {
    return s.placeTowerCore(def, cost, x, y);
}
void sceneCommandPort::sellTower(Tower* t) { s.sellTower(t); }
// A started wave's reports are told before the command goes on.
bool sceneCommandPort::sendNextWaveEarly() {
    // A refused send returns false and tells no reports.
    const bool sent = gameplay::sendNextWaveEarly(s.worldPart, s.wavesPart);
    if (sent) tellWorldReports(s.worldPart, s.outlet);
    return sent;
}
Tower* sceneCommandPort::removeRuntimeTowerAt(int64_t index) { return s.removeRuntimeTowerAt(index); }
void sceneCommandPort::refreshTowerRosterSelection() { s.refreshTowerRosterSelection(); }
void sceneCommandPort::clearSelection() { gameplay::clearSelection(s); }
// A started switch pulses whoever asked for it: the player, a replay or a script.
bool sceneCommandPort::cycleTowerMode(Tower* t) {
    // A refusal leaves before the pulse, so the player feels only a switch that took place. The
    // seat passed is the one now acting, narrowed to a byte.
    if (!cycleTowerModeForPlayer(s.worldPart, uint8_t(s.modesPart.mp.activePlayerID), t)) return false;
    requestHaptic(s, hapticModeCycle);
    return true;
}
// The result is dropped, so the caller can't learn here whether the ultimate started.
void sceneCommandPort::activateTowerUltimate(Tower* t) { (void)activateSceneTowerUltimate(s.worldPart, s, t); }
void sceneCommandPort::devEvent(std::string_view kind, std::string_view detail) { s.mcpEmit(kind, detail); }
void sceneCommandPort::recalcEscalationMods() { gameplay::recalcEscalationMods(s); }

bool sceneCommandPort::autoSendWaves() const { return s.wavesPart.waveMgr.AutoSend; }

// Changes the running encounter first and the saved setting last. In endless play, on sets both;
// in co-op only the wave manager's flag changes. That flag lasts one encounter, as the scene's
// entry sets it back to false.
void sceneCommandPort::setAutoSendWaves(bool on) {
    const GameMode g = s.worldPart.gameMode;
    // Forced before anything reads the value, so the wave manager and the tutorial both see versus
    // as off.
    if (g == ModeVersus) on = false;
    s.wavesPart.waveMgr.AutoSend = on;
    // Only turning it on during step 12 counts, and turning it off again doesn't take the mark
    // back.
    if (tutorialState& t = s.ariaRun().tutorial; on && t.step == 12) t.autoSendOn = true;
    // A replay plays the recorded switch without touching the watcher's settings.
    if (s.replayPart.playing() || s.devPart.view().devConsolePerfTest || g == ModeCoop || g == ModeVersus) return;
    // With no save manager, or one without this setting, the cast gives null and the switch holds
    // for this encounter alone.
    if (auto* setting = dynamic_cast<autoSendSetting*>(s.hostPart.saveManager)) setting->SetAutoSendWaves(on);
}

bool sceneCommandPort::ariaHotkey(int64_t slot) { return handleARIAHotkey(s, slot); }
// Only asks what the slot holds, through the const view; the calls around it act on the scene.
bool sceneCommandPort::ariaSlotIsReprise(int64_t slot) { return ariaSlotHoldsReprise(s.ariaView().aria, slot); }
void sceneCommandPort::ariaTargetClick(double x, double y) { handleARIATargetClick(s, x, y); }
bool sceneCommandPort::ariaFromPlayerInput(int64_t slot) { return activateARIAFromPlayerInput(s, slot); }
void sceneCommandPort::cancelAriaTargeting() { cancelARIATargeting(s); }
repriseRequestStep sceneCommandPort::takeRepriseRequest() { return gameplay::takeRepriseRequest(s); }
// The pulse is requested before the use begins, whatever the use then does to the scene.
void sceneCommandPort::beginRepriseUse() {
    requestHaptic(s, hapticReprise);
    gameplay::beginRepriseUse(s);
}
bool sceneCommandPort::reprisePromptOpen() const { return s.repriseView().reprisePromptActive; }
void sceneCommandPort::startReprisePromptRewind() { gameplay::startReprisePromptRewind(s); }
void sceneCommandPort::playRecordedRepriseRequest() { gameplay::playRecordedRepriseRequest(s); }
void sceneCommandPort::rewindAfterNextTick() { gameplay::rewindAfterNextTick(s); }

bool sceneCommandPort::isCoopControl(const encounterCommand& c) { return gameplay::isCoopControl(s.coopOperation(), c); }
// send is filled for the caller: a command left in it is for the caller to pass on, and this port
// doesn't send it.
commandOutcome sceneCommandPort::applyCoopControl(const encounterCommand& c, bool local,
                                                  std::optional<encounterCommand>& send) {
    return gameplay::applyCoopControl(s.coopOperation(), c, local, send);
}

versus::live::VersusDirector* sceneCommandPort::director() { return liveVersusDirector(s.versusMatch()); }

// Keeps the action in the replay only; nothing goes over the link.
void sceneCommandPort::record(const replay::Action& a) { recordReplayAction(s, a); }
void sceneCommandPort::send(const replay::Action& a) {
    // Asked first, so a dropped action reaches neither the recording nor the other seat. Recording
    // before this check would leave the replay with an action the match never took.
    if (netDropsAction(s.net(), a)) return;
    // Recorded before sending, and the send's result is ignored, so a failed send still leaves the
    // action in the replay.
    recordReplayAction(s, a);
    (void)netSendAction(s.net(), a);
}

// Both ways of getting a handle meet here: the constructor below takes a scene and delegates to
// this method, so each handle stands over the scene's one commandsPart.
commandRoom Scene::commands() { return commandRoom(commandsPart); }
commandRoom::commandRoom(Scene& s) : commandRoom(s.commands()) {}

}  // namespace hw::gameplay
