// The agent's commands: each calls the routine that serves the player's own
// input, so the simulation treats it like a click.
#include <algorithm>
#include <cctype>

#include "internal/core/format.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/commands/check.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/aria/placement_gate.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/towers/ultimate.hpp"
#include "internal/scenes/gameplay/parts/career_effects.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/input/state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"

namespace hw::gameplay::agent {

namespace {

// Carries out an agent's requests and answers each with a sentence, either what happened or why it
// was refused. Commands that act on the field share one path: refuse in a networked match or a
// replay, check the conditions that deserve a specific reason, submit an encounterCommand through
// Agent::apply, then read the live state to word the answer. The early checks do not decide alone,
// since the shared routine may still refuse. Freezing and the capture switches submit no command;
// they set flags on the world or the run directly.
Result<std::string> fail(std::string msg) { return Fail(Error(std::move(msg))); }

// Text of nothing but white space comes back empty: the first loop runs a up to b and the second
// then has nothing to do. The casts are needed because std::isspace is undefined for negative
// values, which non-ASCII bytes have where char is signed.
std::string trim(std::string_view v) {
    size_t a = 0, b = v.size();
    while (a < b && std::isspace(static_cast<unsigned char>(v[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(v[b - 1]))) --b;
    return std::string(v.substr(a, b - a));
}

// Takes the list by value, so sorting it here leaves the caller's own list, such as the cached
// roster, in its order.
std::string joined(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    std::string out;
    // The separator goes before every item but the first, so "pulse" and "beam" give "beam, pulse"
    // and an empty list gives an empty string.
    for (size_t i = 0; i < ids.size(); ++i) out += (i > 0 ? ", " : "") + ids[i];
    return out;
}

// A tower without a definition gives an empty name, so the messages below can be built without a
// check of their own.
std::string typeOf(const Tower* t) {
    const data::TowerDef* d = towerDef(t);
    return d != nullptr ? d->ID : std::string();
}

}  // namespace

// Works on its own copy of the command and stamps the local player's seat on it, whatever seat the
// caller had set. A command for another seat therefore cannot go through here; MCPStartWave sends
// the partner's ready by another route for that reason.
commandOutcome Agent::apply(encounterCommand c) {
    c.seat = uint8_t(s.modes().localPlayerID);
    return submitCommand(s.commands(), c, playerClick);
}

// Both coordinates within 0..1: fractions of the screen.
static geom::Vec2 agentPoint(double x, double y) {
    // (0.5, 0.5) becomes the middle of the base screen, while (640, 360) passes through as world
    // coordinates. Both values must be in range: (0.5, 300) is taken as a world point. The bounds
    // are included, so (1, 1) is the far corner of the screen and not the world point next to the
    // origin.
    if (x >= 0 && x <= 1 && y >= 0 && y <= 1) {
        const auto& l = game::Layout();
        return {x * double(l.BaseScreenWidth), y * double(l.BaseScreenHeight)};
    }
    return {x, y};
}

// The order of the checks decides which reason the agent hears when several apply: the id, then
// the tutorial gates and the roster, then the one-hero rule, the position and last the money.
Text Agent::MCPPlaceTower(const std::string& towerID, double x, double y) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    World& w = s.world();
    const data::TowerDef* def = data::GetTower(towerID);
    // The answer lists every defined tower id, not just those this run allows; the roster check
    // further down names the smaller set.
    if (def == nullptr) {
        std::vector<std::string> ids;
        for (const auto& [id, d] : data::TowerDefs()) ids.push_back(std::string(id));
        return fail(Sprintf("unknown tower id %q — valid ids: %s", towerID, joined(std::move(ids))));
    }
    geom::Vec2 p = agentPoint(x, y);
    // Snapping has to precede the gates and checkPlacement, so that they judge the same point the
    // command will carry.
    if (w.gameMode == ModeMaze || w.gameMode == ModeEndlessMaze) p = snapToMazeGrid(w, p.X, p.Y);
    const auto& roster = s.inputView().sel.cachedUnlocked;
    // A perf-test run skips the tutorial gates and the roster, but the hero limit, the placement
    // rules and the price below still hold for it.
    if (!s.run().devConsolePerfTest) {
        if (guidedPlacementAt(s.companion(), def, p.X, p.Y) == guidedPlacement::locked)
            return fail("placement is blocked right now (tutorial or showcase gate) — advance the overlay first");
        if (missileTutorialBlocksPlacement(s.companion(), p.X, p.Y))
            return fail("the missile tutorial only accepts placement on the highlighted pads");
        if (def->IsHero && heroShowcaseWantsElsewhere(s.companion(), p.X, p.Y))
            return fail("the hero showcase requires placing the hero within 50px of the marked position");
        // The roster holds the ids this run may build, so a valid id can still be refused here.
        if (std::find(roster.begin(), roster.end(), def->ID) == roster.end())
            return fail(Sprintf("%s is not in this run's tower roster (locked, mode-restricted, or hero not selected) "
                                "— available: %s",
                                towerID, joined(roster)));
    }
    if (def->IsHero && w.heroTower != nullptr) return fail("a hero tower is already deployed (one hero per match)");
    // Any active player id other than 1 counts as seat 0.
    const uint8_t seat = s.modes().mp.activePlayerID == 1 ? 1 : 0;
    // A true result means the spot is refused, not that it is free.
    if (checkPlacement(w, seat, def, p.X, p.Y)) {
        const auto& l = game::Layout();
        return fail(Sprintf("cannot place at world (%.1f, %.1f): blocked by a path corridor, tower overlap, or the "
                            "build-area bounds (X %.0f-%.0f, Y %.0f-%.0f) — get_placement_map shows valid cells; 0-1 "
                            "inputs are auto-converted from screen fractions",
                            p.X, p.Y, double(l.GameAreaX), double(l.GameAreaX + l.GameAreaW), double(l.GameAreaY),
                            double(l.GameAreaY + l.GameAreaH)));
    }
    // Read before the order is placed, because the answer quotes it; the remaining credits in the
    // answer are read afterwards.
    int64_t cost = s.modifiedTowerCost(def);
    if (w.currency < cost) return fail(Sprintf("insufficient credits: %s costs %d, have %d", towerID, cost, w.currency));
    // Compared after the command to prove that a tower was really added: with 7 towers before and
    // still 7 after, the request is reported as refused even if the command was accepted.
    size_t before = w.towers.size();
    // A perf-test run places what the roster would refuse: the roster is widened for this one call.
    const bool widened = s.WidenBuildList(def->ID);
    encounterCommand place;
    place.kind = commandKind::place;
    place.towerType = def->ID;
    place.x = p.X, place.y = p.Y;
    // The outcome is stored instead of returned on at once, so that the roster is narrowed again
    // on failure as well as on success.
    const bool placed = bool(apply(place));
    // Only undone when WidenBuildList reported a change, so a tower that was in the roster already
    // is not taken out of it.
    if (widened) s.NarrowBuildList(def->ID);
    if (!placed || w.towers.size() == before) return fail("encounter tower capacity exhausted");
    // Relies on a new tower being appended at the end of the list.
    const Tower* t = w.towers.back();
    return Sprintf("placed %s (id %d) at (%.0f, %.0f) for %d credits — %d credits remain", towerID, t->ID, t->Pos.X,
                   t->Pos.Y, cost, w.currency);
}

// An upgrade changes the tower in place, so t is still used after the command for the ring and for
// the new level in the answer.
Text Agent::MCPUpgradeTower(uint32_t id) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    World& w = s.world();
    Tower* t = towerByID(id);
    if (t == nullptr) return fail(Sprintf("no tower with id %d (see get_state for placed towers)", id));
    if (!upgradable(*t))
        return fail(Sprintf("%s (id %d) cannot be upgraded (already max level, or upgrades are blocked right now)",
                            typeOf(t), id));
    // Read before the upgrade so that the answer names the price of this step, beside the level
    // and credits left after it.
    int64_t price = upgradePrice(*t);
    if (w.currency < price) return fail(Sprintf("insufficient credits: upgrade costs %d, have %d", price, w.currency));
    // The shared command may still refuse: say so rather than report an upgrade that never happened.
    if (!apply(towerCommand(commandKind::upgrade, id)))
        return fail(Sprintf("%s (id %d) cannot be upgraded right now", typeOf(t), id));
    // Comes after the command, so a refused upgrade draws no ring.
    spawnUpgradeRing(w, *t);
    return Sprintf("upgraded %s (id %d) to level %d for %d credits — %d credits remain", typeOf(t), id, t->Level, price,
                   w.currency);
}

// Success is judged by looking the id up again after the command, not by the outcome alone.
Text Agent::MCPSellTower(uint32_t id) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    World& w = s.world();
    Tower* t = towerByID(id);
    if (t == nullptr) return fail(Sprintf("no tower with id %d (see get_state for placed towers)", id));
    // Value and type are both read before the sale, since the tower behind t may be gone once the
    // command has run; t must not be used after that point.
    int64_t value = towerSellValue(w, t);
    std::string type = typeOf(t);
    // The shared command may refuse (a rewind holds the field, another seat's tower): say so, not "sold".
    if (auto out = apply(towerCommand(commandKind::sell, id)); !out) return fail(std::move(*out.refusal));
    if (towerByID(id) != nullptr) return fail(Sprintf("%s (id %d) was not sold", type, id));
    return Sprintf("sold %s (id %d) for %d credits — %d credits total", type, id, value, w.currency);
}

Text Agent::MCPStartWave() {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    World& w = s.world();
    auto& waves = s.waves();
    GameState st = s.State();
    // A paused game is refused here too, so the agent has to resume before it can send a wave.
    if (st != StatePlaying && st != StateWaveComplete)
        return fail(Sprintf("cannot start a wave in state %q", GameStateName(st)));
    const tutorialState& tut = s.ariaView().tutorial;
    // The hero showcase refuses every send. In the tutorial a send is let through only with no
    // step pending and the step at 11, or at 14 and above: step 11 passes, 12 and 13 are refused,
    // 14 passes.
    if (w.gameMode == ModeHeroShowcase ||
        (w.gameMode == ModeTutorial && (tut.pendingStep != 0 || (tut.step != 11 && tut.step < 14))))
        return fail("tutorial is currently blocking early wave sends");
    if (!s.canSpawnNextWave() || !s.hasMoreWavesToSpawn()) return fail("wave slots full — let an active wave finish first");
    // Read before the send, so the answer tells the bonus that stood when the wave was called.
    int64_t bonus = waves.waveMgr.earlyBonus;
    if (!apply(encounterCommand{commandKind::sendWave})) return fail("wave slots full — let an active wave finish first");
    // An unconnected co-op encounter seats both players here: the partner's ready goes with this one,
    // or the wave would wait for a partner no one seats while the answer said it started.
    if (w.gameMode == ModeCoop && s.modes().mp.conn == nullptr) {
        encounterCommand partner{commandKind::sendWave};
        // The other of the two seats: local player 1 gives seat 0, anything else gives seat 1. The
        // command goes straight to the co-op routine because apply would overwrite this seat with
        // the local one.
        partner.seat = uint8_t(s.modes().localPlayerID == 1 ? 0 : 1);
        if (!applyCoopSeatCommand(s.coopOperation(), partner)) return fail("the partner seat's ready was refused");
    }
    // The wave number is read after the send, so it names the wave just started.
    std::string out = Sprintf("wave %d/%d started", waves.waveMgr.WaveNumber, waves.waves.size());
    if (bonus > 0) out += Sprintf(" (early-send bonus +%d credits)", bonus);
    return out;
}

Text Agent::MCPSetGameSpeed(int64_t index) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    int64_t hi = s.maxAllowedGameSpeedIndex();
    // The top index itself is allowed: with hi at 3, index 3 passes and 4 is refused. The clamp
    // touches only the message, keeping its lookup in gameSpeeds within entries 0 to 9.
    if (index < 0 || index > hi)
        return fail(Sprintf("speed index must be 0-%d (0.5x-%.0fx)", hi, gameSpeeds[size_t(std::clamp<int64_t>(hi, 0, 9))]));
    // A refused outcome is expected to carry its reason, which is moved out as the answer; the
    // refusal is read only when the outcome tests false.
    if (auto out = apply(indexCommand(commandKind::speed, index)); !out) return fail(std::move(*out.refusal));
    // The speed is read back from the room, so the answer shows what is in force and not what was
    // asked for.
    return Sprintf("game speed set to %.1fx (index %d)", s.GameSpeed(), index);
}

// Ends in one of two ways: the ability fires at once, or its slot is left waiting for a point that
// MCPAriaTarget supplies.
Text Agent::MCPActivateARIA(int64_t slot) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    if (slot < 0 || slot > 3) return fail(Sprintf("slot must be 0-3, got %d", slot));
    // A reference into the live slots, so the cooldown quoted in the last answer is the one that
    // holds after activation. The range check above is what makes the index valid.
    const ARIAAbility& ab = s.ariaView().aria.abilities[size_t(slot)];
    if (ab.Type == data::ARIAAbilityType::None || ab.Def == nullptr) return fail(Sprintf("ARIA slot %d is empty", slot));
    // An ability is held back by charges or by cooldown, never both here: one that uses charges is
    // not asked about its cooldown, and the other way round.
    if (ab.IsChargeBased() && ab.Charges < 1) return fail(Sprintf("%s has no charges remaining", ab.Def->Name));
    if (!ab.IsChargeBased() && ab.Cooldown > 0)
        return fail(Sprintf("%s is on cooldown for %.1fs more", ab.Def->Name, ab.Cooldown));
    if (auto out = apply(indexCommand(commandKind::ariaSlot, slot)); !out) return fail(std::move(*out.refusal));
    // The slot is now the one being aimed, so nothing has been cast yet and the answer must not
    // say it was.
    if (s.ariaView().aria.targetingSlot == slot)
        return Sprintf("%s armed — call aria_target with world coordinates to cast", ab.Def->Name);
    return Sprintf("%s activated (cooldown %.0fs)", ab.Def->Name, ab.Cooldown);
}

Text Agent::MCPAriaTarget(double x, double y) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    // Held by reference, because the cast is judged further down by how targetingSlot has changed
    // after the click.
    const ariaState& aria = s.ariaView().aria;
    const int64_t slot = aria.targetingSlot;
    // Any slot outside 0 to 3 means no ability is being aimed; the test also protects the array
    // lookup that follows.
    if (slot < 0 || slot > 3) return fail("no ARIA ability is awaiting a target — call activate_aria first");
    const ARIAAbility& ab = aria.abilities[size_t(slot)];
    const std::string name = ab.Def != nullptr ? ab.Def->Name : "ability";
    const geom::Vec2 p = agentPoint(x, y);
    // The click is recorded whatever it achieved, as a player's is.
    encounterCommand c = indexCommand(commandKind::ariaTarget, slot);
    // Carries the converted point, so a fraction of the screen is submitted as world coordinates.
    c.x = p.X, c.y = p.Y;
    (void)apply(c);
    // A completed cast drops targetingSlot below zero. That, not the command's outcome, decides
    // the answer, and a click that failed leaves the ability armed for another try.
    if (aria.targetingSlot < 0) return Sprintf("%s cast at (%.0f, %.0f)", name, p.X, p.Y);
    return Sprintf("%s: click at (%.0f, %.0f) did not complete the cast (still targeting — position may be invalid)",
                   name, p.X, p.Y);
}

// The state is kept as a pointer and read again after the command, since the answer depends on
// what the start did to RewindActive and UsesRemaining.
Text Agent::MCPActivateReprise() {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    const RepriseState* st = s.repriseView().repriseState;
    if (st == nullptr) return fail("Reprise is not available in this mode");
    // The level has ended: no tick runs any more, so a rewind would never finish.
    if (const GameState gs = s.State(); gs == StateVictory || gs == StateDefeat)
        return fail(Sprintf("cannot use Reprise in state %q", GameStateName(gs)));
    if (s.world().crescendoActive)
        return fail("Reprise is auto-fired during the crescendo — manual activation is blocked");
    if (st->RewindActive) return fail("a Reprise rewind is already running");
    if (st->UsesRemaining <= 0) return fail("no Reprise uses remaining");
    if (st->Cooldown > 0) return fail(Sprintf("Reprise on cooldown for %.1fs more", st->Cooldown));
    // With no snapshot stored there is nothing to go back to, even when uses remain and the
    // cooldown is over.
    if (st->Count == 0) return fail("no rewind history recorded yet — advance the sim first");
    // Kept to word the answer the same way whenever the use is taken. With 3 uses before, a rewind
    // still running leaves the count at 3 and min(3, 2) gives 2; one that spent its use at once
    // leaves 2 and min(2, 2) gives 2 as well. An unchanged count with no rewind running means the
    // start was refused.
    const int64_t before = st->UsesRemaining;
    apply(indexCommand(commandKind::reprise, 0));
    // A use is spent when the rewind restores (ritardando spends it at once).
    const int64_t after = std::min(st->UsesRemaining, before - 1);
    // A start the Reprise routine refused is not reported as a rewind started.
    if (!st->RewindActive && st->UsesRemaining == before) return fail("the Reprise rewind did not start");
    return Sprintf("Reprise rewind started (%d uses remain after this)", after);
}

Text Agent::MCPCycleTowerMode(uint32_t id) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    Tower* t = towerByID(id);
    if (t == nullptr) return fail(Sprintf("no tower with id %d", id));
    // The count includes the mode the tower is in, so one available mode leaves nothing to cycle
    // to.
    if (t->AvailableModeCount < 2) return fail(Sprintf("%s (id %d) has no alternate modes unlocked", typeOf(t), id));
    // Besides giving a clear reason, this makes the later test meaningful: since the flag is false
    // here, finding it true after the command shows that this command started the change.
    if (t->Reconfiguring) return fail(Sprintf("%s (id %d) is already reconfiguring", typeOf(t), id));
    (void)apply(towerCommand(commandKind::cycleMode, id));
    if (t->Reconfiguring)
        return Sprintf("%s (id %d) reconfiguring to %s (takes 1.5s game time)", typeOf(t), id,
                       TowerModeString(t->ReconfigureToMode));
    return fail(Sprintf("%s (id %d) cannot change modes right now (corrupted, disabled, or ultimate active)", typeOf(t), id));
}

// The choice saved for later towers is read back from the tower after the command, not taken from
// the arguments. Roguelike and perf-test runs save nothing, and a save manager that does not
// implement targetingChoiceStore is passed over silently.
Text Agent::MCPSetTargeting(uint32_t id, const std::string& mode, int64_t filter) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    std::string low = mode;
    // Mode names match in any letter case, so "First" works like "first"; the answers still quote
    // the caller's spelling.
    for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
    auto m = targetingModeByName(low);
    if (!m)
        return fail(Sprintf("unknown targeting mode %q (default, first, last, strongest, closest, weakest, fastest, "
                            "farthest, armored, shielded)",
                            mode));
    // Also makes the narrowing to int8_t below lossless, as only 0 to 3 gets that far.
    if (filter < 0 || filter > 3)
        return fail("filter must be 0 (any), 1 (ground first), 2 (air first), or 3 (air only, rogue)");
    Tower* t = towerByID(id);
    if (t == nullptr) return fail(Sprintf("no tower with id %d", id));
    if (!t->ManualTargetUnlock) return fail(Sprintf("%s (id %d) has not unlocked manual targeting", typeOf(t), id));
    // The tower command carries only kind and id, so the mode and filter are filled in separately
    // before it is submitted.
    encounterCommand choice = towerCommand(commandKind::targetMode, id);
    choice.index = int64_t(*m);
    choice.filter = int8_t(filter);
    // A refused choice is neither reported as set nor kept for the next tower of the type.
    if (auto out = apply(choice); !out) return fail(std::move(*out.refusal));
    // The next tower of the type starts with this choice, as the player's does.
    if (s.world().gameMode != ModeRoguelike && !s.run().devConsolePerfTest)
        if (auto* store = dynamic_cast<targetingChoiceStore*>(s.host().saveManager))
            store->SetTargetingMode(t->Def->ID, int64_t(t->TargetingOverride), t->TargetFilter);
    return Sprintf("%s (id %d) targeting set to %s, filter %d", typeOf(t), id, mode, filter);
}

// Has no replay guard, so a replay can be paused and resumed as well. Asking for the state the
// game is already in counts as success, which lets an agent repeat the call without handling an
// error.
Text Agent::MCPSetPaused(bool paused) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    auto& shell = s.shell();
    // The state before the command. The last answer reads shell.state again through the reference,
    // because only the resume itself settles which state the game returns to.
    GameState st = shell.state;
    if (paused) {
        if (st == StatePaused) return std::string("already paused (game state)");
        if (st != StatePlaying && st != StateWaveComplete)
            return fail(Sprintf("cannot pause in state %q", GameStateName(st)));
        (void)apply(encounterCommand{commandKind::pause});
        return std::string("paused (game state) — unpause with set_paused(false)");
    }
    if (st == StatePlaying || st == StateWaveComplete) return Sprintf("already resumed in %q", GameStateName(st));
    // Anything that is neither running nor paused, such as a victory or a defeat, cannot be
    // resumed.
    if (st != StatePaused) return fail(Sprintf("not paused (state %q)", GameStateName(st)));
    (void)apply(encounterCommand{commandKind::resume});
    return Sprintf("resumed to %q", GameStateName(shell.state));
}

Text Agent::MCPPressContinue() {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    // The ARIA overlay's update takes this as one continue press on its next tick.
    s.PressAriaContinue();
    // Can still be true right after the press, since the overlay moves on only at its next tick;
    // the answer can therefore name the line about to advance.
    if (overlayBlocking())
        return Sprintf("continue pressed — blocking transmission %q will advance on the next tick (step ~30 ticks, "
                       "then check overlay_blocking; press again if still shown)",
                       s.ariaView().aria.overlayID);
    return std::string("continue pressed — no blocking transmission right now; the press is consumed on the next tick "
                       "either way");
}

Text Agent::MCPActivateUltimate(uint32_t id) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    Tower* t = towerByID(id);
    if (t == nullptr) return fail(Sprintf("no tower with id %d", id));
    if (!t->UltUnlocked)
        return fail(Sprintf("tower %d has no ultimate unlocked (tier-5 skill required — see get_skills)", id));
    // Unlocked and ready are separate conditions with separate answers: the first needs a skill,
    // the second only time or charge.
    if (!t->UltReady) return fail(Sprintf("tower %d's ultimate is not charged yet", id));
    if (auto out = apply(towerCommand(commandKind::ultimate, id)); !out) return fail(std::move(*out.refusal));
    // Sent only once the command was accepted, so a refused ultimate produces no event.
    s.mcpEmit("ultimate", typeOf(t));
    return Sprintf("ultimate activated on %s (id %d)", typeOf(t), id);
}

// Can undo only the one placement held in the undo record; the tower to remove is not the caller's
// choice.
Text Agent::MCPUndoTower() {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    if (replayGuard()) return fail(std::string(replayRefusal));
    const World& w = s.world();
    const undoRecord& u = w.towerSide.undo;
    if (u.tower == nullptr) return fail("nothing to undo — no recent tower placement");
    // The window is counted in tickTime and its end is excluded: a tower placed at 10.0 can be
    // undone at 12.9 but not at 13.0.
    if (w.tickTime - u.placedTime >= 3) return fail(Sprintf("undo window expired (%.0fs after placement)", 3.0));
    // Type and id are copied out first, because u refers to the live record and a successful undo
    // may clear it.
    std::string type = typeOf(u.tower.get());
    uint32_t id = u.tower->ID;
    // The undo rules may still refuse (a rewind, an upgraded tower, its ultimate running): say so, not "undid".
    if (auto out = apply(towerCommand(commandKind::undo, id)); !out) return fail(std::move(*out.refusal));
    // Looked up by id once more, so that an accepted command that left the tower standing is not
    // reported as undone.
    if (towerByID(id) != nullptr) return fail(Sprintf("the placement of %s (id %d) was not undone", type, id));
    return Sprintf("undid placement of %s (id %d) — full refund", type, id);
}

// Queues one line and then looks at the companion's state to see what became of it: on screen now,
// held behind a running chain, or not taken at all. Each case has its own answer.
Text Agent::MCPShowTransmission(const std::string& id, const std::string& textOverride) {
    if (networkGuard()) return fail(std::string(networkedRefusal));
    std::string key = trim(id);
    // The Reprise lines are searched first, so an id present in both tables resolves to the
    // Reprise one.
    const data::Transmission* tr = data::GetRepriseTransmission(key);
    if (tr == nullptr) tr = data::GetOverlayTransmission(key);
    if (tr == nullptr) return fail(Sprintf("unknown ARIA/Reprise transmission %q", key));
    std::string body = trim(textOverride);
    // An override of only white space has been trimmed to nothing and so falls back to the line's
    // own text.
    if (body.empty()) body = tr->Text;
    // The report counts the words a player reads, input placeholders replaced.
    if (body.find('[') != std::string::npos) body = renderNarrativeOverlayText(s.companion(), body);
    // Counts the starts of words, that is each non-space character that follows a space or the
    // beginning. "hold  the line" gives 3 in spite of the double space, and empty text gives 0.
    int64_t words = 0;
    bool in = false;
    for (char c : body) {
        bool sp = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!sp && !in) ++words;
        in = !sp;
    }
    // Queues the text with its placeholders already replaced, because the check below compares it
    // with the overlay's text exactly. With no overlay service nothing is queued, and the call
    // normally ends in the refusal at the bottom.
    if (auto* q = s.host().ariaOverlay) q->QueueOverlay(tr->ID, body, int64_t(tr->Emotion));
    ariaState& a = s.companion().run().aria;
    // A staged line is for a capture: shown whole at once, and closing it
    // marks nothing seen and sets off none of the line's reactions.
    if (a.overlayActive && a.overlayID == tr->ID && a.overlayText == body) {
        a.overlayCaptureOnly = true;
        a.overlayTimer = 0.12;
        // An index equal to the number of words means that none is left to reveal.
        a.overlayWordIdx = int64_t(a.overlayWords.size());
        return Sprintf("transmission %q staged and fully revealed (%d words)", tr->ID, words);
    }
    // A running chain holds the line for its turn: it then types out as any
    // line does, so the answer must not claim it is on screen whole.
    if (a.pendingSet && a.pendingID == tr->ID)
        return Sprintf("transmission %q held until the running ARIA chain ends, then typed out as a normal line (%d "
                       "words)",
                       tr->ID, words);
    // Nothing took the line: not reported as staged.
    return fail(Sprintf("transmission %q was not staged: this scene shows no ARIA overlay", tr->ID));
}

// Sets a flag on the world and leaves the game state alone, so this is not the pause that
// MCPSetPaused controls, and neither call undoes the other.
std::string Agent::MCPSetFrozen(bool frozen) {
    s.world().mcpFrozen = frozen;
    return frozen ? "simulation frozen — rendering continues; advance with step_ticks / advance_until"
                  : "simulation resumed (realtime)";
}

// Switching on also asks the room to resolve the blockers standing at this moment; switching off
// only clears the flag.
std::string Agent::MCPSetCleanCapture(bool on) {
    s.run().mcpCleanCapture = on;
    if (on) s.mcpResolveCaptureBlockers();
    return on ? "clean capture enabled — narrative/tutorial gates auto-advance; HUD, waveform, combat, and VFX remain "
                "visible"
              : "clean capture disabled — normal narrative and tutorial presentation restored";
}

// Changes the flag alone, so neither the game state nor a pause already in force is affected.
std::string Agent::MCPSetCaptureMode(bool on) {
    s.run().mcpCaptureMode = on;
    return on ? "capture mode enabled — focus loss will not auto-pause; transient support alerts are hidden"
              : "capture mode disabled — normal focus-loss auto-pause restored";
}

}  // namespace hw::gameplay::agent
