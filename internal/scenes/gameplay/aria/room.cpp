/*
 * Implements the two handles through which the companion's state is changed and read. Both hold
 * pointers to parts the scene keeps, so copying a handle is cheap, copies see the same state, and
 * the parts must outlive them. The writing handle's methods are const because the pointers stay as
 * they are while the state behind them changes. Most are small edits of the ability slots,
 * firewalls, gates, hint and EMP timers; callers pass the elapsed seconds to the ones that count
 * down.
 */
#include "internal/scenes/gameplay/aria/room.hpp"

#include <algorithm>
#include <vector>

#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// Stores the address of each reference it is given, so none of them may be a temporary.
ariaRoom::ariaRoom(sceneARIAState& run, World& world, sceneHostServices& host, sceneShellState& shell,
                   sceneWaveDirector& waves, sceneModeStates& modes, scenePresentation& presentation,
                   const sceneEndOfLevelState& end, sceneAgent& agents, const sceneRepriseState& reprise,
                   const sceneReplay& replay, const sceneInputState& input, ariaShellSteps steps)
    : runPart(&run),
      worldPart(&world),
      hostPart(&host),
      shellPart(&shell),
      wavesPart(&waves),
      modesPart(&modes),
      presentationPart(&presentation),
      endPart(&end),
      agentsPart(&agents),
      reprisePart(&reprise),
      replayPart(&replay),
      inputPart(&input),
      steps(steps) {}

const sceneDevHooks& ariaRoom::dev() const { return agentsPart->view(); }

// This and the next three notes set their flag only during the matching tutorial step. The same
// action done earlier is ignored, so it cannot complete a step the player has not reached.
void ariaRoom::noteWaveSummoned() const {
    if (runPart->tutorial.step == 11) runPart->tutorial.waveSummoned = true;
}
void ariaRoom::noteWaveInfoSeen() const {
    if (runPart->tutorial.step == 5) runPart->tutorial.waveInfoSeen = true;
}
void ariaRoom::noteGroupUpgrade() const {
    if (runPart->tutorial.step == 10) runPart->tutorial.multiUpDone = true;
}
void ariaRoom::noteSpeedChanged() const {
    if (runPart->tutorial.step == 13) runPart->tutorial.speedChanged = true;
}
// Reads and clears the flag in one go: a second call in the same tick returns false unless the
// flag was set again.
bool ariaRoom::takeCompactInput() const {
    if (!runPart->aria.compactInputUsed) return false;
    runPart->aria.compactInputUsed = false;
    return true;
}

ariaRoomView::ariaRoomView(const sceneARIAState& run, const World& world, const sceneHostServices& host,
                           const sceneShellState& shell, const sceneWaveDirector& waves, const sceneModeStates& modes,
                           const scenePresentation& presentation, const sceneEndOfLevelState& end,
                           const sceneAgent& agents, const sceneRepriseState& reprise, const sceneReplay& replay,
                           const sceneInputState& input, ariaShellView rooms)
    : runPart(&run),
      worldPart(&world),
      hostPart(&host),
      shellPart(&shell),
      wavesPart(&waves),
      modesPart(&modes),
      presentationPart(&presentation),
      endPart(&end),
      agentsPart(&agents),
      reprisePart(&reprise),
      replayPart(&replay),
      inputPart(&input),
      rooms(rooms) {}

// Points at the same parts as the writing handle, so changes made through that handle afterwards
// show up here too.
ariaRoomView::ariaRoomView(const ariaRoom& r)
    : ariaRoomView(r.run(), r.world(), r.host(), r.shell(), r.waves(), r.modes(), r.presentation(), r.endOfLevel(),
                   r.agents(), r.repriseView(), r.replay(), r.inputView(), r.shellSteps().readOnly()) {}

const sceneDevHooks& ariaRoomView::dev() const { return agentsPart->view(); }

void ariaRoom::keepNextOverlayUnfaded() const { runPart->aria.overlayNoFade = true; }
// Replaces a hint that is still showing, text and time together; nothing is queued.
void ariaRoom::showHint(std::string_view title, std::string_view text, double seconds) const {
    ariaState& a = runPart->aria;
    a.hintTitle.assign(title);
    a.hintText.assign(text);
    a.hintTimer = seconds;
}
// The spans must not look into this room's own lists, which are emptied before the copying starts.
void ariaRoom::restoreSlots(const std::array<double, 4>& cooldowns, std::span<const ARIAFirewall> firewalls,
                            std::span<const ARIADaCapoGate> gates) const {
    ariaState& aria = runPart->aria;
    // Cooldowns are matched by slot index, so the four values must be in the slots' order.
    for (size_t i = 0; i < 4; ++i)
        if (aria.abilities[i].Type != data::ARIAAbilityType::Reprise) aria.abilities[i].Cooldown = cooldowns[i];
    aria.firewalls.clear();
    for (const ARIAFirewall& f : firewalls) aria.firewalls.push_back(f);
    aria.daCapoGates.clear();
    for (const ARIADaCapoGate& g : gates) aria.daCapoGates.push_back(g);
}
void ariaRoom::takeSeatLoadout(const std::array<ARIAAbility, 4>& abilities, const data::StarUpgradeSet& upgrades,
                               int64_t targetingSlot, bool firewallPlacing, geom::Vec2 firewallStart) const {
    ariaState& aria = runPart->aria;
    aria.abilities = abilities;
    aria.upgrades = upgrades;
    aria.targetingSlot = targetingSlot;
    aria.firewallPlacing = firewallPlacing;
    aria.firewallStart = firewallStart;
}
void ariaRoom::takeSeatSlots(const std::array<ARIAAbility, 4>& abilities, int64_t targetingSlot) const {
    runPart->aria.abilities = abilities;
    runPart->aria.targetingSlot = targetingSlot;
}
void ariaRoom::takeSeatAbilities(const std::array<ARIAAbility, 4>& abilities) const {
    runPart->aria.abilities = abilities;
}
void ariaRoom::takeStarUpgrades(const data::StarUpgradeSet& owned) const { runPart->aria.upgrades = owned; }
// Clears and refills the existing vector, which keeps its capacity for the next state. The span
// must not view that same vector.
void ariaRoom::replaceFirewalls(std::span<const ARIAFirewall> firewalls) const {
    std::vector<ARIAFirewall>& kept = runPart->aria.firewalls;
    kept.clear();
    for (const ARIAFirewall& f : firewalls) kept.push_back(f);
}
void ariaRoom::replaceDaCapoGates(std::span<const ARIADaCapoGate> gates) const {
    std::vector<ARIADaCapoGate>& kept = runPart->aria.daCapoGates;
    kept.clear();
    for (const ARIADaCapoGate& g : gates) kept.push_back(g);
}
// Overwrites both values, even with a shorter flash, unlike raiseEmpFlash, which never shortens
// one.
void ariaRoom::setEmpEffect(double flashTimer, double stunDuration) const {
    runPart->aria.empFlashTimer = flashTimer;
    runPart->aria.empStunDuration = stunDuration;
}
// Stops at 0, so a slot with 0.01 s left and a tick of 0.016 s ends at exactly 0.
void ariaRoom::countDownCooldowns(double dt) const {
    for (ARIAAbility& a : runPart->aria.abilities) a.Cooldown = std::max(0.0, a.Cooldown - dt);
}
void ariaRoom::ageFirewalls(double dt) const {
    // The predicate also does the counting down, which works because erase_if calls it once per
    // element.
    std::erase_if(runPart->aria.firewalls, [&](ARIAFirewall& f) {
        if (f.Permanent) return false;
        f.Timer -= dt;
        return f.Timer <= 0;
    });
}
void ariaRoom::ageDaCapoGates(double dt) const {
    std::erase_if(runPart->aria.daCapoGates, [&](ARIADaCapoGate& g) { return (g.Timer -= dt) <= 0; });
}
// Takes the definition by value and moves it into the run's own storage, since the slot keeps only
// a pointer to it. Filling the same slot again overwrites the definition that pointer refers to.
void ariaRoom::fillSlot(size_t n, data::StarUpgradeDef def) const {
    ARIAAbility& slot = runPart->aria.abilities[n];
    const data::StarUpgradeDef& kept = runPart->aria.runDefs[n] = std::move(def);
    slot.Type = kept.AbilityType;
    slot.Def = &kept;
    slot.Cooldown = 0;
    // Asked after the type and definition are set, so the answer concerns the new ability and not
    // the one before it.
    slot.Charges = slot.IsChargeBased() ? 3 : 0;
}
// With cooldowns of 5 and 0 and a refund of 8, both end at 0 and the result is true because of the
// first. With every slot ready it is false, so a caller can tell that nothing was refunded.
bool ariaRoom::refundCooldowns(double refund) const {
    bool any = false;
    for (ARIAAbility& a : runPart->aria.abilities) {
        if (!(a.Cooldown > 0)) continue;
        a.Cooldown = std::max(0.0, a.Cooldown - refund);
        any = true;
    }
    return any;
}
void ariaRoom::refreshSlots() const {
    for (ARIAAbility& a : runPart->aria.abilities) {
        a.Cooldown = 0;
        if (a.IsChargeBased()) a.Charges = 3;
    }
}
void ariaRoom::addDaCapoGate(const ARIADaCapoGate& gate) const { runPart->aria.daCapoGates.push_back(gate); }
void ariaRoom::dropTargeting() const { runPart->aria.targetingSlot = -1; }
void ariaRoom::showDeck() const { runPart->aria.hudVisible = true; }
void ariaRoom::markSpotlightShown() const { runPart->guided.spotlightActive = true; }
void ariaRoom::setSpotlightPanelPending(bool pending) const { runPart->guided.spotlightPanelPending = pending; }
void ariaRoom::setTrainingRestarting(bool restarting) const { runPart->training.restarting = restarting; }
void ariaRoom::raiseEmpFlash(double seconds) const {
    double& t = runPart->aria.empFlashTimer;
    t = std::max(t, seconds);
}
void ariaRoom::ageHint(double dt) const {
    ariaState& a = runPart->aria;
    // A hint that has already run out is left alone, so its texts are cleared once and not on
    // every tick.
    if (!(a.hintTimer > 0)) return;
    a.hintTimer -= dt;
    if (a.hintTimer <= 0) {
        a.hintTimer = 0;
        a.hintTitle.clear();
        a.hintText.clear();
    }
}
// The flash timer may end slightly below 0, so the test after it uses <= 0. Dead enemies are
// passed over: a stun timer left on one would otherwise hold the stun's record open.
void ariaRoom::ageFermata(double dt) const {
    ariaState& a = runPart->aria;
    if (a.empFlashTimer > 0) a.empFlashTimer -= dt;
    if (a.empStunDuration > 0 && a.empFlashTimer <= 0 &&
        std::none_of(worldPart->enemies.begin(), worldPart->enemies.end(),
                     [](const Enemy* e) { return !e->Dead && e->StunTimer > 0; }))
        a.empStunDuration = 0;
}

}  // namespace hw::gameplay
