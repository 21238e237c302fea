// The end of level's port, answered by the scene: the re-entry and the other
// rooms' records it touches stay with their owners.

#include "internal/scenes/gameplay/stage_port.hpp"

#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/input/room.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/input/leave_control.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay {

// Runs a full exit and entry on the same scene object. The restarting flag is up throughout both,
// so code reached from either can tell a lesson's restart from an ordinary leave.
void sceneEndOfLevelStage::reenterStage() {
    trainingState& training = s.ariaRun().training;
    // Without a lesson the flag stays false and this is a plain restart.
    training.restarting = training.lesson != nullptr;
    s.OnExit();
    s.OnEnter();
    // Fetched anew instead of through the reference above, so the reset doesn't rely on the record
    // staying in place across the re-entry.
    s.ariaRun().training.restarting = false;
}
// The namespace qualifier is needed here and in the like-named forwards below: inside the member,
// the bare name would find the member itself and hide the free function.
void sceneEndOfLevelStage::flushEndlessSnapshot() { gameplay::flushEndlessSnapshot(s); }
void sceneEndOfLevelStage::leaveMultiplayerGame() { gameplay::leaveMultiplayerGame(s); }
void sceneEndOfLevelStage::showCompanionDeck() { s.ariaRun().aria.hudVisible = true; }
void sceneEndOfLevelStage::endPlacementPreview() { s.inputRun().sel.previewActive = false; }

// Each room handle is asked of the scene at the time of the call and returned by value, so this
// port keeps none that could go stale.
commandRoom sceneEndOfLevelStage::commands() { return s.commands(); }
coopRoom sceneEndOfLevelStage::coopOperation() { return s.coopOperation(); }
versusRoom sceneEndOfLevelStage::versusMatch() { return s.versusMatch(); }
netRoom sceneEndOfLevelStage::net() { return s.net(); }
rogueEncounterRoom sceneEndOfLevelStage::rogueFight() { return s.rogueFight(); }
sceneView sceneEndOfLevelStage::view() const { return s.view(); }

void sceneRepriseStage::refreshUnlockedTowers() { s.player().refreshBuildRoster(); }
// Both texts are borrowed views, which the caller must keep alive for the length of the call.
void sceneRepriseStage::queueAriaOverlay(std::string_view id, std::string_view text, data::AriaEmotion emotion) {
    gameplay::queueAriaOverlay(s, id, text, emotion);
}
bool sceneRepriseStage::mayMarkTransmissionSeen() const { return gameplay::mayMarkTransmissionSeen(s); }
void sceneRepriseStage::initMissileTutorial() { gameplay::initMissileTutorial(s); }
void sceneRepriseStage::keepNextOverlayUnfaded() { s.companion().keepNextOverlayUnfaded(); }
void sceneRepriseStage::dropCompanionTargeting() { s.companion().dropTargeting(); }
// The spans own nothing: the firewalls and gates behind them must stay in place until this
// returns.
void sceneRepriseStage::restoreCompanionSlots(const std::array<double, 4>& cooldowns,
                                              std::span<const ARIAFirewall> firewalls,
                                              std::span<const ARIADaCapoGate> gates) {
    s.companion().restoreSlots(cooldowns, firewalls, gates);
}

}  // namespace hw::gameplay
