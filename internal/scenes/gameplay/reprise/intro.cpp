/*
 * Steps a scripted sequence through repriseIntroState: 1 while the opening lines show, 2 during
 * the slow motion and its prompt, 3 from the rewind until the closing lines are dismissed, 4 when
 * it is over. Dismissed lines move it from 1 to 2 and from 3 to 4; the tick raises the prompt, and
 * starting the prompt's rewind sets 3. The speed saved on entering state 2 is the start of the
 * easing and is put back at the end.
 */
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"

#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"

namespace hw::gameplay {

namespace {

// A fixed step per call, not measured time, so playback reaches the prompt after as many ticks as
// live play did.
constexpr double slowMoStep = 1.0 / 60;
constexpr double easeSeconds = 4, holdUntil = 5.5, slowSpeed = 0.25;
constexpr int64_t missilesGranted = 6;

// Queues nothing for a missing row, and then no dismissal follows to move the chain on.
void showRepriseLine(repriseRoom s, std::string_view id) {
    const data::Transmission* t = data::GetRepriseTransmission(id);
    if (t == nullptr) return;
    s.stage().keepNextOverlayUnfaded();
    s.stage().queueAriaOverlay(t->ID, t->Text, t->Emotion);
}

void endIntro(repriseRoom s) {
    sceneRepriseState& rs = s.run();
    rs.repriseIntroState = 4;
    // A saved speed of 0 would leave the game stopped, so it falls back to 1.
    s.shell().gameSpeed = rs.reprisePreSpeed > 0 ? rs.reprisePreSpeed : 1;
    if (RepriseState* st = rs.repriseState; st != nullptr) {
        st->UsesRemaining = 2;
        st->Hidden = false;
    }
    if (s.stage().mayMarkTransmissionSeen()) {
        SaveManager* saves = s.host().saveManager;
        saves->MarkTransmissionSeen("reprise_intro_complete");
        // The cast gives null for a save manager without the ability, and the grant is skipped.
        if (auto* grant = dynamic_cast<freeRepriseGrant*>(saves); grant != nullptr) grant->GrantFreeReprise();
    }
    const World& w = s.world();
    // Comes after the speed is put back, because a running tutorial holds it at 0 and a later
    // restore would undo that.
    if (w.levelNum == 8 && w.gameMode == ModeCampaign) s.stage().initMissileTutorial();
}

}  // namespace

bool repriseIntroRunning(repriseRoomView s) {
    const sceneRepriseState& rs = s.run();
    return rs.reprisePromptActive || (rs.repriseIntroState >= 1 && rs.repriseIntroState <= 3);
}

void updateRepriseIntroSlowMo(repriseRoom s) {
    sceneShellState& shell = s.shell();
    sceneRepriseState& rs = s.run();
    if (rs.repriseIntroState != 2 || rs.reprisePromptActive) return;
    rs.repriseSlowMoTimer += slowMoStep;
    const double t = rs.repriseSlowMoTimer;
    // Playback takes the recorded speeds; the prompt still comes up when it
    // did, for the recorded answer to clear (without it the answer would
    // replay as a fresh rewind request and the replay leave its recording).
    if (s.replay().playing()) {
        if (t >= holdUntil) rs.reprisePromptActive = true;
        return;
    }
    if (t < easeSeconds) {
        // Cubic ease-out: from speed 2, at 2 s m is 0.5 and the speed is 2 - 1.75 * 0.875 =
        // 0.46875.
        const double m = 1 - t / easeSeconds;
        shell.gameSpeed = rs.reprisePreSpeed + (slowSpeed - rs.reprisePreSpeed) * (1 - m * m * m);
    } else if (t < holdUntil) {
        shell.gameSpeed = slowSpeed;
    } else {
        shell.gameSpeed = 0;
        rs.reprisePromptActive = true;
    }
}

void startReprisePromptRewind(repriseRoom s) {
    sceneRepriseState& rs = s.run();
    rs.reprisePromptActive = false;
    rs.repriseIntroState = 3;
    // Set before the start, since even a refused rewind goes on to this line, whose dismissal is
    // the way out of state 3.
    if (RepriseState* st = rs.repriseState; st != nullptr)
        setPendingLine(*st, data::GetRepriseTransmission("reprise_explain"));
    startRepriseRewind(s, true);
}


bool onRepriseIntroOverlayDismissed(repriseRoom s, std::string_view id) {
    sceneShellState& shell = s.shell();
    sceneRepriseState& rs = s.run();
    // The state is tested with the id, so the same line shown outside its step changes nothing.
    if (id == "reprise_brace" && rs.repriseIntroState == 1) {
        rs.repriseIntroState = 2;
        rs.reprisePreSpeed = shell.gameSpeed;
        rs.repriseSlowMoTimer = 0;
        return true;
    }
    if (id == "reprise_explain" && rs.repriseIntroState == 3) {
        s.waves().alerts.flyingShown = true;
        s.stage().refreshUnlockedTowers();
        if (const data::TowerDef* missile = data::GetTower("missile"); missile != nullptr)
            s.world().currency += missilesGranted * missile->Cost;
        // The state stays 3 while the warning shows, so its dismissal is accepted below; without a
        // warning the introduction has to end here.
        if (data::GetRepriseTransmission("reprise_warning") != nullptr)
            showRepriseLine(s, "reprise_warning");
        else
            endIntro(s);
        return true;
    }
    if (id == "reprise_warning" && rs.repriseIntroState == 3) {
        endIntro(s);
        return true;
    }
    if (id == "reprise_surprise" && rs.repriseIntroState == 1) {
        showRepriseLine(s, "reprise_brace");
        return true;
    }
    return false;
}

}  // namespace hw::gameplay
