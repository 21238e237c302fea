/*
 * Carries out the speed, escalation and crescendo commands on the state reached through the port.
 * Indexes are checked here, but whether a question is open is for the caller to check. Taking and
 * purging a card both close the pick and stamp the current wave.
 */
#include "internal/scenes/gameplay/commands/answers.hpp"

#include "internal/data/escalation.hpp"
#include "internal/scenes/gameplay/commands/port.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

bool setSpeedIndex(commandPort& s, int64_t index) {
    if (index < 0 || index > s.maxAllowedGameSpeedIndex()) return false;
    sceneShellState& sh = s.shell();
    sh.gameSpeedIndex = index;
    // Index and speed change together; the session's limit must stay within the speed table.
    sh.gameSpeed = gameSpeeds[size_t(index)];
    return true;
}

void takeEscalationCard(commandPort& s, int64_t index) {
    escalationState& escalation = s.modes().escalation;
    // The range test comes first, so the array is never read out of bounds.
    if (index < 0 || index > 2 || escalation.choices[size_t(index)] == nullptr) return;
    const data::EscalationModifier* m = escalation.choices[size_t(index)];
    escalation.active.push_back(m);
    if (m->BonusLives > 0) s.world().lives += m->BonusLives;
    // Runs after the list has changed, so that the new card counts.
    s.recalcEscalationMods();
    escalation.picking = false;
    escalation.pickedForWave = s.waveNumber();
}

void purgeEscalationCard(commandPort& s, int64_t index) {
    escalationState& escalation = s.modes().escalation;
    if (index < 0 || index >= int64_t(escalation.active.size())) return;
    // Later cards move down one, so indexes held from before no longer fit.
    escalation.active.erase(escalation.active.begin() + index);
    s.recalcEscalationMods();  // lives a purged card granted stay
    escalation.picking = false;
    escalation.pickedForWave = s.waveNumber();
}

void answerCrescendo(commandPort& s, int64_t answer) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    modes.crescendo.choice = answer;
    modes.crescendo.choiceUI = false;
    modes.crescendo.healing = true;
    modes.crescendo.healCycle = 0;
    modes.crescendo.healTimer = 2.0;
    // Performance runs and two-player modes leave the profile's seen marks alone; the achievement
    // call below has no such limit.
    if (!s.perfTestRun() && world.gameMode != ModeVersus && world.gameMode != ModeCoop &&
        host.saveManager != nullptr)
        host.saveManager->MarkTransmissionSeen(answer == 1 ? "crescendo_choice_yes" : "crescendo_choice_no");
    if (host.achievements != nullptr) host.achievements->OnCrescendoChoice(answer == 1);
}

}  // namespace hw::gameplay
