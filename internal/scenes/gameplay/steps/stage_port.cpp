// The end of level's port, answered by the scene: the re-entry and the other
// rooms' records it touches stay with their owners.

#include "internal/scenes/gameplay/stage_port.hpp"

#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/coop/heroes.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/input/leave_control.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/core/log.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/encounter/capacity.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay {

// Leaves the stage and enters it again on the same scene object. A versus match against the bot is
// also set up anew between the two steps, because OnEnter must find the new match in place. If
// that setup fails, OnEnter is skipped and the method returns with the stage left.
void sceneEndOfLevelStage::reenterStage() {
    // Raised before OnExit and lowered after OnEnter, so both can tell a lesson's restart from an
    // ordinary exit. With no lesson loaded it is set to false. A new early return needs to lower
    // it too, as the failed rematch does.
    s.companion().setTrainingRestarting(s.ariaPart.view().training.lesson != nullptr);
    // A rematch against the bot is a new match: a fresh link, the next seed.
    const multiplayerState& mp = s.modeStates().mp;
    // Outside versus the difficulty counts as 0, which fails the range test below, so a value left
    // in the multiplayer state can't start a bot match in another mode. The 1 to 5 range also
    // keeps the later cast to uint8_t exact.
    const int64_t bot = s.world().gameMode == ModeVersus ? mp.versusBotDifficulty : 0;
    const bool rematch = bot >= 1 && bot <= 5;
    const int64_t seed = versusBotRematchSeed(mp.seed);
    const int64_t kind = mp.matchKind;
    // A copy, not a reference: mp refers to the scene's live mode state, and OnExit runs before
    // these values are used. The difficulty, seed and kind are copied ahead of it for the same
    // reason.
    const std::string mapMode = mp.mapMode;
    s.OnExit();
    if (rematch) {
        if (auto r = s.SetVersusBotMatch(uint8_t(bot), seed); !r) {
            log::Printf("[VS Bot] unable to start rematch: %v", r.error());
            // With no game attached there is no scene to switch to, and only the log tells of the
            // failure.
            if (s.hostPart.game != nullptr) s.hostPart.game->SetScene(2);
            s.companion().setTrainingRestarting(false);
            return;
        }
        // Set after the bot match is accepted and before OnEnter, so the fresh entry starts with
        // the kind and map mode of the match just played.
        s.SetMultiplayerMatchKind(kind);
        s.SetMultiplayerMapMode(mapMode);
    }
    s.OnEnter();
    s.companion().setTrainingRestarting(false);
}

// Derives the next seed from the last one alone, so the same seed gives the same chain of
// rematches. The sum is unsigned because it is meant to wrap, and signed overflow would be
// undefined.
int64_t versusBotRematchSeed(int64_t seed) {
    const uint64_t next = uint64_t(seed) + 0x9E3779B97F4A7C15ull;
    // Zero is never returned; a sum that wraps to exactly 0 becomes 1. Negative seeds are normal:
    // seed 0 gives 0x9E3779B97F4A7C15, whose top bit is set, so it reads as a negative int64_t.
    return next == 0 ? 1 : int64_t(next);
}
// The gameplay:: prefix is required wherever a forward shares its name with the free function it
// calls. Without it, lookup stops at the member, which takes different arguments, and the call
// does not compile.
void sceneEndOfLevelStage::flushEndlessSnapshot() { gameplay::flushEndlessSnapshot(s); }
void sceneEndOfLevelStage::leaveMultiplayerGame() { gameplay::leaveMultiplayerGame(s); }
void sceneEndOfLevelStage::showCompanionDeck() { s.companion().showDeck(); }
void sceneEndOfLevelStage::endPlacementPreview() { s.player().endPlacementPreview(); }
bool sceneEndOfLevelStage::upgradeTutorialPending() { return hasPendingUpgradeTutorial(s.companion()); }

commandRoom sceneEndOfLevelStage::commands() { return s.commands(); }
bool sceneEndOfLevelStage::coopEndResultsPending() { return gameplay::coopEndResultsPending(s.coopOperation()); }
bool sceneEndOfLevelStage::coopPartnerLeft() { return gameplay::coopPartnerLeft(s.coopOperation()); }
// The caller gets a view, not a copy, so the label's text has to live somewhere that outlasts this
// call.
std::string_view sceneEndOfLevelStage::coopVoteLabel(int64_t choice) {
    return gameplay::coopVoteLabel(s.coopOperation(), choice);
}
bool sceneEndOfLevelStage::castCoopEndScreenVote(int64_t choice) {
    return gameplay::castCoopEndScreenVote(s.coopOperation(), choice);
}
uint64_t sceneEndOfLevelStage::coopControlTick() { return s.coopOperation().runtime().ControlTick; }
// The result has three states: empty, true and false. Testing the optional itself only shows that
// there is an answer, so a caller must also read the value inside; the resume below works alike.
std::optional<bool> sceneEndOfLevelStage::requestCoopSeatPause() {
    return gameplay::requestCoopSeatPause(s.coopOperation());
}
std::optional<bool> sceneEndOfLevelStage::requestCoopSeatResume() {
    return gameplay::requestCoopSeatResume(s.coopOperation());
}
bool sceneEndOfLevelStage::leaveVersusMatch() { return gameplay::leaveVersusMatch(s.versusMatch()); }
void sceneEndOfLevelStage::shutdownMultiplayerConnection() { gameplay::shutdownMultiplayerConnection(s.net()); }
bool sceneEndOfLevelStage::versusInputBlocked() { return s.versusMatch().status().inputBlocked(); }
rogueEncounterRoom sceneEndOfLevelStage::rogueFight() { return s.rogueFight(); }
sceneView sceneEndOfLevelStage::view() const { return s.view(); }

void sceneRepriseStage::refreshUnlockedTowers() { s.player().refreshBuildRoster(); }
void sceneRepriseStage::queueAriaOverlay(std::string_view id, std::string_view text, data::AriaEmotion emotion) {
    gameplay::queueAriaOverlay(s, id, text, emotion);
}
bool sceneRepriseStage::mayMarkTransmissionSeen() const { return gameplay::mayMarkTransmissionSeen(s); }
void sceneRepriseStage::initMissileTutorial() { gameplay::initMissileTutorial(s); }
void sceneRepriseStage::keepNextOverlayUnfaded() { s.companion().keepNextOverlayUnfaded(); }
void sceneRepriseStage::clearSelection() { gameplay::clearSelection(s.player()); }
void sceneRepriseStage::dropCompanionTargeting() { s.companion().dropTargeting(); }
// There are exactly four cooldowns, while the spans can have any length, zero included. The spans
// only borrow their elements, so the caller's arrays must stay alive for the call.
void sceneRepriseStage::restoreCompanionSlots(const std::array<double, 4>& cooldowns,
                                              std::span<const ARIAFirewall> firewalls,
                                              std::span<const ARIADaCapoGate> gates) {
    s.companion().restoreSlots(cooldowns, firewalls, gates);
}

// The definition is taken by value and moved on, so a caller that passes a named object keeps its
// own copy intact.
void sceneRogueCompanion::fillSlot(size_t n, data::StarUpgradeDef def) { s.companion().fillSlot(n, std::move(def)); }
bool sceneRogueCompanion::refundCooldowns(double refund) { return s.companion().refundCooldowns(refund); }
void sceneRogueCompanion::refreshSlots() { s.companion().refreshSlots(); }
void sceneRogueCompanion::addDaCapoGate(const ARIADaCapoGate& gate) { s.companion().addDaCapoGate(gate); }

void sceneReplayCompanion::takeStarUpgrades(const data::StarUpgradeSet& owned) {
    s.companion().takeStarUpgrades(owned);
}

commandRoom sceneShellStepStage::commands() { return s.commands(); }
rogueEncounterRoom sceneShellStepStage::rogueFight() { return s.rogueFight(); }
coopRoom sceneShellStepStage::coopOperation() { return s.coopOperation(); }
void sceneShellStepStage::relayCoopHero(Tower& t) {
    coopRoom room = s.coopOperation();
    // The relay runs before the unlock, so the flag set below stands whatever the relay leaves in
    // the tower. The owner is checked before the suite lookup because the cast would turn an owner
    // of -1 into a huge index. The flag is only ever raised here, not cleared.
    applyCoopHeroRelay(room, t);
    // A seat that brought a valid command suite plays its hero with the ultimate open.
    if ((t.OwnerID == 0 || t.OwnerID == 1) && room.state().suite(size_t(t.OwnerID)).Valid) t.UltUnlocked = true;
}
endOfLevelRoom sceneShellStepStage::levelEnd() { return s.levelEnd(); }
inputRoom sceneShellStepStage::player() { return s.player(); }
ariaRoom sceneShellStepStage::companion() { return s.companion(); }
sceneView sceneShellStepStage::view() const { return s.view(); }
worldCapacityHost sceneShellStepStage::capacityHost() { return s.capacityHost(); }
void sceneShellStepStage::clearRuntimeCombatEntities() { s.clearRuntimeCombatEntities(); }
void sceneShellStepStage::clearRuntimeTowerRoots() { s.clearRuntimeTowerRoots(); }
// More than a log call: the scene first delivers the pending world reports, then stores the event
// with the current tick and the next sequence number. The ring holds 1024 events, so the 1025th
// overwrites the first.
void sceneShellStepStage::mcpEmit(std::string_view kind, std::string_view detail) { s.mcpEmit(kind, detail); }
// The caller's share of the definition is moved into the scene. The raw pointer that comes back
// owns nothing and is good only while some shared owner keeps the definition alive.
const data::EnemyDef* sceneShellStepStage::registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def) {
    return s.registerEncounterEnemyDef(std::move(def));
}

commandRoom sceneAgentStage::commands() { return s.commands(); }
coopRoom sceneAgentStage::coopOperation() { return s.coopOperation(); }
versusRoom sceneAgentStage::versusMatch() { return s.versusMatch(); }
endOfLevelRoom sceneAgentStage::levelEnd() { return s.levelEnd(); }
ariaRoom sceneAgentStage::companion() { return s.companion(); }
sceneView sceneAgentStage::view() const { return s.view(); }
sceneCapacityView sceneAgentStage::capacityView() const { return s.capacityView(); }
int64_t sceneAgentStage::maxAllowedGameSpeedIndex() const { return s.maxAllowedGameSpeedIndex(); }
bool sceneAgentStage::canSpawnNextWave() const { return s.canSpawnNextWave(); }
bool sceneAgentStage::hasMoreWavesToSpawn() const { return s.hasMoreWavesToSpawn(); }
int64_t sceneAgentStage::modifiedTowerCost(const data::TowerDef* def) const { return s.modifiedTowerCost(def); }
std::vector<ChallengeObjectiveStatus> sceneAgentStage::GetChallengeObjectiveStatuses() const {
    return s.GetChallengeObjectiveStatuses();
}
bool sceneAgentStage::AllChallengeObjectivesMet() const { return s.AllChallengeObjectivesMet(); }
void sceneAgentStage::OnEnter() { s.OnEnter(); }
void sceneAgentStage::SetLevel(int64_t level) { s.SetLevel(level); }
void sceneAgentStage::SetMode(int64_t mode) { s.SetMode(mode); }
void sceneAgentStage::SetDifficulty(int64_t tier) { s.SetDifficulty(tier); }
void sceneAgentStage::SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& waves) {
    s.SetCustomLevel(level, waves);
}
void sceneAgentStage::SetSkipBriefing(bool skip) { s.SetSkipBriefing(skip); }
void sceneAgentStage::PressAriaContinue() { s.PressAriaContinue(); }
bool sceneAgentStage::WidenBuildList(const std::string& id) { return s.WidenBuildList(id); }
void sceneAgentStage::NarrowBuildList(std::string_view id) { s.NarrowBuildList(id); }
// One call is not always one tick. A boss entrance, a rewind or an open crescendo question can
// hold the game with replayTick unchanged, so compare that counter to see whether the simulation
// moved. The call may also end by leaving and re-entering the stage after a tower showcase. dt is
// the unscaled step; the game speed is applied inside.
void sceneAgentStage::updatePlaying(double dt) { s.updatePlaying(dt); }
Tower* sceneAgentStage::removeRuntimeTowerAt(int64_t index) { return s.removeRuntimeTowerAt(index); }
void sceneAgentStage::mcpEmit(std::string_view kind, std::string_view detail) { s.mcpEmit(kind, detail); }
// Runs the step on demand. While clean capture is on, tickEncounter calls it by itself too, unless
// a decided versus match has already ended the call.
void sceneAgentStage::mcpResolveCaptureBlockers() { s.mcpResolveCaptureBlockers(); }

// A failure is passed up to the caller, not handled here.
Result<void> sceneVersusStage::updateProductionFrame() { return s.updateProductionFrame(); }
void sceneVersusStage::recordDevEvent(std::string_view kind) { s.recordDevEvent(kind); }
void sceneVersusStage::clearScreenShake() { s.clearScreenShake(); }
void sceneVersusStage::clearAriaOverlay() { s.clearAriaOverlay(); }
commandRoom sceneVersusStage::commands() { return s.commands(); }
endOfLevelRoom sceneVersusStage::levelEnd() { return s.levelEnd(); }
netRoom sceneVersusStage::net() { return s.net(); }
// The connection passes through as a plain pointer; this forward neither keeps nor frees it.
void sceneVersusStage::SetMultiplayerConn(multiplayer::Conn* conn, bool host, int64_t seed, int64_t localSeat) {
    s.SetMultiplayerConn(conn, host, seed, localSeat);
}
void sceneVersusStage::SetMultiplayerMatchKind(int64_t kind) { s.SetMultiplayerMatchKind(kind); }
void sceneVersusStage::SetMultiplayerMapMode(std::string mode) { s.SetMultiplayerMapMode(std::move(mode)); }
void sceneVersusStage::SetMode(int64_t mode) { s.SetMode(mode); }
void sceneVersusStage::SetLevel(int64_t level) { s.SetLevel(level); }

}  // namespace hw::gameplay
