// The tick's steps that run in the rooms: the shell names the step and hands
// the room its handle.

#include <chrono>

#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"

namespace hw::gameplay {

void Scene::captureSnapshot() {
    worldPart.traceStep("captureSnapshot");
    if (worldPart.perf.timingOn) {
        const auto t0 = std::chrono::steady_clock::now();
        captureRepriseSnapshot(*this);
        worldPart.perf.timeSnapshot = std::chrono::steady_clock::now() - t0;
    } else {
        captureRepriseSnapshot(*this);
    }
    // The seats' cooldowns, or in play without networked seats the scene's,
    // fall on the tick's step, which a hit-stop holds at 0.
    const bool seatCooldowns = modesPart.mp.conn != nullptr && seatsActive(modesPart);
    tickSeatReprise(*this, worldPart.lastStepS);
    countDownReprise(*this, worldPart.lastStepS, !seatCooldowns);
    updateRepriseIntroSlowMo(*this);
}

void Scene::updateARIAEffects(double dt) { gameplay::updateARIAEffects(*this, dt); }

// A clean capture clears what would hold the picture: transmissions, the
// new-enemy card, the synergy card, the crescendo's question (answered yes)
// and the Reprise prompt (its rewind starts).
void Scene::mcpResolveCaptureBlockers() {
    mcpDismissOverlaysForCapture(*this);
    if (worldPart.enemySide.intro.active) finishEnemyIntro(*this);
    if (synergyBadgeState& b = worldPart.towerSide.synergy.badge; b.active) {
        b.active = b.dismissing = false;
        b.fadeOut = 0;
        (void)submitTrustedCommand(*this, indexCommand(commandKind::speedSet, shellPart.gameSpeedIndex));
    }
    if (modesPart.crescendo.choiceUI) (void)submitCommand(*this, indexCommand(commandKind::crescendoAnswer, 1), playerClick);
    if (reprisePart.promptActive()) startReprisePromptRewind(*this);
}

}  // namespace hw::gameplay
