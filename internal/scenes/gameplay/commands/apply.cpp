#include "internal/scenes/gameplay/commands/apply.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/towers.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/commands/answers.hpp"
#include "internal/scenes/gameplay/commands/director.hpp"
#include "internal/scenes/gameplay/commands/port.hpp"
#include "internal/scenes/gameplay/parts/command_queue.hpp"
#include "internal/scenes/gameplay/commands/wire.hpp"
#include "internal/scenes/gameplay/commands/sounds.hpp"
#include "internal/scenes/gameplay/parts/input_state.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/versus/live/director.hpp"

namespace hw::gameplay {

namespace {

commandOutcome refused(std::string why) { return {std::move(why), {}}; }
std::string typeName(const Tower& t) { return t.Def != nullptr ? t.Def->ID : std::string(); }

// Priced and limited as the live upgrade is (the star discount, the custom
// level's cap), and counted as one; the currency must still cover it.
commandOutcome recordedUpgrade(commandPort& s, uint32_t id) {
    World& w = s.world();
    Tower* t = towerNumbered(w, id);
    // Playback traces a missing target; it is no refusal.
    if (t == nullptr) return {};
    const bool allowed = s.towerUpgradeAllowed(t);
    const int64_t cost = t->Level < 3 ? s.towerUpgradePrice(t) : 0;
    if (!allowed || w.currency < cost)
        return refused(Sprintf("upgrade rejected: tower %d (%s) level=%d canUpgrade=%v cost=%d currency=%d", id,
                               typeName(*t), t->Level, allowed, cost, w.currency));
    w.currency -= cost;
    w.match.currencySpent += cost;
    Upgrade(*t, w.worldScale);
    ++w.match.upgradeCount;
    complexSynergyState& pe = w.towerSide.synergy.complex;
    pe.PerpetualEngineLastUpgrade = cost;
    pe.PerpetualEngineUpgradeOwner = uint8_t(t->OwnerID);
    return {};
}

// The player's placement: the type must be in the build list, a hero must
// not be on the field, the point must be free and the price covered; the
// refusal sound plays otherwise. A networked guest only sends it.
std::optional<std::string> placeForPlayer(commandPort& s, const data::TowerDef* def, double x, double y) {
    World& w = s.world();
    const selectionState& sel = s.selection();
    if (def == nullptr) return "no tower type is selected";
    auto refuse = [&](std::string why) {
        s.host().outlet->Sound(soundRefusal);
        return std::optional<std::string>(std::move(why));
    };
    if (std::find(sel.cachedUnlocked.begin(), sel.cachedUnlocked.end(), def->ID) == sel.cachedUnlocked.end())
        return refuse(Sprintf("%s is not in the build list", def->ID));
    const uint8_t seat = s.modes().mp.activePlayerID == 1 ? 1 : 0;
    if (auto why = checkHeroPlacement(w, seat, *def)) return refuse(std::move(*why));
    // A staged co-op seat meets the host's own roster rule here as well.
    if (w.gameMode == ModeCoop && s.modes().mp.profilesConfigured && !s.seatRosterAllows(seat, *def))
        return refuse(Sprintf("%s is not in the seat's roster", def->ID));
    if (auto why = checkPlacement(w, seat, def, x, y)) return refuse(std::move(*why));
    int64_t cost = s.modifiedTowerCost(def);
    if (w.currency < cost) return refuse(Sprintf("it costs %d, currency is %d", cost, w.currency));
    const bool local = s.appliesLocally();
    Tower* t = local ? s.placeTowerCore(def, cost, x, y) : nullptr;
    if (local && t == nullptr) return refuse("no room for another tower");
    encounterCommand placed;
    placed.kind = commandKind::place;
    placed.towerType = def->ID;
    placed.x = x, placed.y = y;
    sendCommand(s, placed);
    s.endPlacementPreview();
    return std::nullopt;
}

// One upgrade as the panel's row does it: payment, level, the records, then the send step.
commandOutcome upgradeForPlayer(commandPort& s, Tower* t, playerCommandForm form) {
    World& w = s.world();
    const int64_t price = s.towerUpgradePrice(t);
    if (!s.towerUpgradeAllowed(t) || w.currency < price) return refused(Sprintf("tower %d cannot be upgraded", t->ID));
    w.currency -= price;
    w.match.currencySpent += price;
    Upgrade(*t, w.worldScale);
    s.devEvent("tower_upgrade", t->Def != nullptr ? std::string_view(t->Def->ID) : std::string_view());
    challengeState& ch = s.modes().challenge;
    if (w.gameMode == ModeChallenge && ch.def) ch.upgradedTower = true;
    ++w.match.upgradeCount;
    complexSynergyState& pe = w.towerSide.synergy.complex;
    pe.PerpetualEngineLastUpgrade = price;
    pe.PerpetualEngineUpgradeOwner = uint8_t(t->OwnerID);
    sendCommand(s, towerCommand(commandKind::upgrade, t->ID));
    if (form.sound) s.host().outlet->Sound(soundUpgrade);
    return {};
}

commandOutcome ultimateForPlayer(commandPort& s, Tower* t, playerCommandForm form) {
    const encounterCommand sent = towerCommand(commandKind::ultimate, t->ID);
    if (!t->UltReady) return refused(Sprintf("tower %d's ultimate is not ready", t->ID));
    s.activateTowerUltimate(t);
    if (form.sound) s.host().outlet->Sound(soundUltimate);
    sendCommand(s, sent);
    return {};
}

// Takes back the last placement and refunds its price while the window lasts.
void undoForPlayer(commandPort& s) {
    if (s.localUndoRemaining() <= 0) return;
    World& w = s.world();
    undoRecord& u = w.towerSide.undo;
    Tower* t = u.tower.get();
    if (!s.appliesLocally()) {
        // The host removes it and refunds; the echo takes it off here. A
        // seated guest asks for its seat's last placement.
        sceneModeStates& m = s.modes();
        uint32_t id = t != nullptr ? t->ID : 0;
        if (m.localPlayerID == 0 || m.localPlayerID == 1) {
            seatUndoRecord& g = m.mp.undoByPlayer[size_t(m.localPlayerID)];
            g.buttonTimer = 0;
            id = g.tower;
        } else {
            u.buttonTimer = 0;
        }
        sendCommand(s, towerCommand(commandKind::undo, id));
        return;
    }
    auto it = std::find(w.towers.begin(), w.towers.end(), t);
    if (it == w.towers.end()) {
        // Already gone (sold, or removed by another path): nothing to refund.
        u = undoRecord{};
        return;
    }
    // Removal empties the slot itself: take what it holds first.
    const uint32_t id = t->ID;
    const int64_t refund = u.cost;
    const bool hero = t->IsHero;  // the removal lets the hero go
    s.removeRuntimeTowerAt(int64_t(it - w.towers.begin()));
    w.currency += refund;
    recalculateSynergies(w);
    if (hero) s.refreshTowerRosterSelection();
    s.clearSelection();
    u = undoRecord{};
    sendCommand(s, towerCommand(commandKind::undo, id));
}

void undoPlacement(commandPort& s, Tower* t) {
    World& w = s.world();
    if (t->Level > 0 || t->UltActive) return;
    const bool hero = t->IsHero;  // the removal lets the hero go
    // The live undo refunds the price its slot holds, modifiers and discounts
    // and all; the recorded placement filled the same slot here. The removal
    // empties it, so it is read first.
    const undoRecord& u = w.towerSide.undo;
    const std::optional<int64_t> paid = u.tower.get() == t ? std::optional(u.cost) : std::nullopt;
    for (size_t i = 0; i < w.towers.size(); ++i)
        if (w.towers[i] == t) {
            s.removeRuntimeTowerAt(int64_t(i));
            break;
        }
    if (hero) s.refreshTowerRosterSelection();
    const data::TowerDef* d = t->Def;
    if (paid)
        w.currency += *paid;
    else if (d != nullptr)
        w.currency += int64_t(double(d->Cost) * s.modes().starMods.CostMult);
}

// The aim ends as the player's release ends it: the drag has pointed the
// tower at the release point, however close to the tower, and the aim is over.
void aimSentinel(Tower* t, double x, double y) {
    if (t->Def == nullptr || t->Def->ID != "sentinel") return;
    const double dx = x - t->Pos.X, dy = y - t->Pos.Y;
    if (std::isfinite(dx) && std::isfinite(dy)) t->SentinelFacing = pmath::Atan2(dy, dx);
    t->SentinelAiming = false;
}

// A co-op control, decided by the co-op room; what it answers goes out here.
commandOutcome takeCoopControl(commandPort& s, const encounterCommand& c, bool local) {
    std::optional<encounterCommand> send;
    commandOutcome out = s.applyCoopControl(c, local, send);
    if (send) sendCommand(s, *send);
    return out;
}

// A request from outside the tick is recorded for the next tick, and playback
// starts its rewind at that tick's start, then runs the tick: the live rewind
// lets that tick run too.
void rewindFromRecordedTick(commandPort& s) {
    if (!s.shell().inSimTick) s.rewindAfterNextTick();
}

// The Reprise request: a guest's goes to the host; a use here goes out
// before its rewind starts.
void requestReprise(commandPort& s) {
    const repriseRequestStep step = s.takeRepriseRequest();
    if (step == repriseRequestStep::none) return;
    encounterCommand req;
    req.kind = commandKind::reprise;
    sendCommand(s, req);
    if (step != repriseRequestStep::use) return;
    s.beginRepriseUse();
    rewindFromRecordedTick(s);
}

// The introduction's prompt answered: the answer is the player's decision,
// which a replay holds as a Reprise request and playback turns back into
// this answer.
void answerReprisePrompt(commandPort& s) {
    encounterCommand answer;
    answer.kind = commandKind::repriseAnswer;
    sendCommand(s, answer);
    s.startReprisePromptRewind();
}

}  // namespace

commandOutcome applyRecordedCommand(commandPort& s, const encounterCommand& c) {
    if (s.isCoopControl(c)) return takeCoopControl(s, c, false);
    World& w = s.world();
    sceneShellState& sh = s.shell();
    // The commands on one tower name it by its number.
    Tower* t = nullptr;
    switch (c.kind) {
        case commandKind::sell:
        case commandKind::cycleMode:
        case commandKind::ultimate:
        case commandKind::undo:
        case commandKind::targetMode:
        case commandKind::sentinelAim:
            t = towerNumbered(w, c.tower);
            if (t == nullptr) return refused(Sprintf("recorded tower id %d not found", c.tower));
            break;
        default: break;
    }
    switch (c.kind) {
        case commandKind::place: {
            const data::TowerDef* def = data::GetTower(c.towerType);
            if (def == nullptr) return refused(Sprintf("unknown tower def %q", c.towerType));
            if (s.placeTowerCore(def, s.modifiedTowerCost(def), c.x, c.y) == nullptr)
                return refused("tower capacity exhausted");
            return {};
        }
        case commandKind::sell: s.sellTower(t); return {};
        case commandKind::upgrade: return recordedUpgrade(s, c.tower);
        case commandKind::cycleMode: s.cycleTowerMode(t); return {};
        case commandKind::sendWave: s.sendNextWaveEarly(); return {};
        case commandKind::ariaSlot:
            if (s.ariaHotkey(c.index)) requestReprise(s);
            return {};
        case commandKind::ariaTarget: s.ariaTargetClick(c.x, c.y); return {};
        case commandKind::speed: setSpeedIndex(s, c.index); return {};
        case commandKind::speedSet:
            if (!setSpeedIndex(s, c.index))
                return refused(Sprintf("speed index %d is unavailable in the current session", c.index));
            return {};
        // While the introduction's prompt is up, the request is its answer,
        // as the prompt takes every live press.
        case commandKind::reprise:
        case commandKind::repriseAnswer:
            if (s.reprisePromptOpen())
                answerReprisePrompt(s);
            else
                s.playRecordedRepriseRequest();
            return {};
        case commandKind::pause:
        case commandKind::resume:
        case commandKind::pauseSet:
            if (c.kind == commandKind::pause || (c.kind == commandKind::pauseSet && c.index != 0)) {
                if (sh.state == StatePlaying || sh.state == StateWaveComplete) {
                    sh.prePauseState = sh.state;
                    sh.state = StatePaused;
                }
            } else if (sh.state == StatePaused) {
                sh.state = sh.prePauseState;
            }
            return {};
        case commandKind::undo: undoPlacement(s, t); return {};
        case commandKind::targetMode:
            t->TargetingOverride = data::TargetMode(c.index);
            t->TargetFilter = c.filter;
            return {};
        case commandKind::simSpeed:
            if (!s.validAllowedSimSpeed(c.value))
                return refused(Sprintf("simulation speed %.3g is unavailable in the current session", c.value));
            sh.gameSpeed = c.value;
            return {};
        case commandKind::sentinelAim: aimSentinel(t, c.x, c.y); return {};
        // The answers act only while their question is open.
        case commandKind::escalationPick: {
            const escalationState& e = s.modes().escalation;
            if (!e.picking || c.index < 0 || c.index > 2 || e.choices[size_t(c.index)] == nullptr)
                return refused(Sprintf("no escalation card %d is offered", c.index));
            takeEscalationCard(s, c.index);
            return {};
        }
        case commandKind::escalationPurge: {
            const escalationState& e = s.modes().escalation;
            if (!e.picking || c.index < 0 || c.index >= int64_t(e.active.size()))
                return refused(Sprintf("no active escalation card %d to purge", c.index));
            purgeEscalationCard(s, c.index);
            return {};
        }
        case commandKind::autoSend: s.setAutoSendWaves(c.index != 0); return {};
        case commandKind::crescendoAnswer:
            if (!s.modes().crescendo.choiceUI) return refused("no crescendo question is open");
            if (c.index != 1 && c.index != 2) return refused(Sprintf("crescendo answer %d is neither 1 nor 2", c.index));
            answerCrescendo(s, c.index);
            return {};
        // A guest's request, numbered, as the host takes it off the link.
        case commandKind::rush:
        case commandKind::fermata: {
            versus::live::VersusDirector* d = s.director();
            if (c.seat != 1 || c.proposal == 0 || d == nullptr)
                return refused("the director takes a recorded command only as the guest's numbered request");
            if (!d->applyGuestCommand(c.proposal, directorCommandName(c.kind)))
                return refused(Sprintf("the director refused the guest's request %d", c.proposal));
            return {};
        }
        // The recorded press acted only on a charged ultimate.
        case commandKind::ultimate:
            if (t->UltReady) {
                s.activateTowerUltimate(t);
                s.host().outlet->Sound(soundUltimate);
            }
            return {};
        default: break;  // the co-op controls, taken above
    }
    return {};
}

namespace {

// No tick runs while the Reprise rewinds the field and a command is taken only
// inside one: a command that would change the field then is refused, so the
// replay never meets it at another tick. Speed and pause change no tick, the
// director's commands act on the director and a briefing read only marks a seat.
bool heldByRewind(commandPort& s, commandKind k) {
    RepriseRewinder* r = s.host().reprise;
    if (r == nullptr || !r->IsRewinding()) return false;
    switch (k) {
        case commandKind::speed:
        case commandKind::speedSet:
        case commandKind::pauseSet:
        case commandKind::simSpeed:
        case commandKind::pause:
        case commandKind::resume:
        case commandKind::rush:
        case commandKind::fermata:
        case commandKind::coopBriefing: return false;
        default: return true;
    }
}

// A local player's command, with the player's checks and its send step:
// recorded for the replay (and sent on to a peer) once it is taken. A
// networked guest's clicks on towers and waves are only sent; the host
// applies them and answers.
commandOutcome applyPlayerCommand(commandPort& s, const encounterCommand& c, playerCommandForm form) {
    if (heldByRewind(s, c.kind)) return refused("the Reprise rewind holds the field");
    if (s.isCoopControl(c)) return takeCoopControl(s, c, true);
    World& w = s.world();
    Tower* t = nullptr;
    switch (c.kind) {
        case commandKind::sell:
        case commandKind::upgrade:
        case commandKind::cycleMode:
        case commandKind::ultimate:
        case commandKind::targetMode:
        case commandKind::sentinelAim:
            t = towerNumbered(w, c.tower);
            if (t == nullptr) return refused(Sprintf("no tower %d on the field", c.tower));
            // With seats a player commands its own towers only.
            if (!s.ownTower(t)) return refused(Sprintf("tower %d belongs to seat %d", c.tower, t->OwnerID));
            break;
        default: break;
    }
    // A networked guest's click only asks the host. A script keeps the forms
    // the headless runners were written against: a guest's upgrade is refused,
    // its sale, mode switch, wave and target choice act here too.
    const bool local = s.appliesLocally();
    const bool asks = form.click && !local;
    switch (c.kind) {
        case commandKind::place:
            // Placement sends itself once it is taken.
            if (auto why = placeForPlayer(s, data::GetTower(c.towerType), c.x, c.y)) return refused(std::move(*why));
            return {};
        case commandKind::upgrade:
            if (asks) {
                sendCommand(s, towerCommand(commandKind::upgrade, t->ID));
                return {};
            }
            if (!local) return refused(Sprintf("tower %d cannot be upgraded", c.tower));
            return upgradeForPlayer(s, t, form);
        case commandKind::sell:
            sendCommand(s, c);
            if (!asks) s.sellTower(t);
            return {};
        case commandKind::cycleMode: {
            // Sent whether or not the switch started; the host applies it.
            const bool started = !asks && s.cycleTowerMode(t);
            sendCommand(s, c);
            if (!asks && !started) return refused(Sprintf("tower %d cannot switch modes now", c.tower));
            return {};
        }
        case commandKind::ultimate:
            if (!local) {
                sendCommand(s, towerCommand(commandKind::ultimate, t->ID));
                return {};
            }
            return ultimateForPlayer(s, t, form);
        case commandKind::sendWave:
            if (!asks && !s.sendNextWaveEarly() && !form.click) return refused("no wave may start now");
            sendCommand(s, c);
            return {};
        case commandKind::speed: {
            if (!setSpeedIndex(s, c.index))
                return refused(Sprintf("speed index %d is unavailable in the current session", c.index));
            encounterCommand sent = c;
            sent.value = s.shell().gameSpeed;
            sendCommand(s, sent);
            return {};
        }
        case commandKind::ariaSlot:
            // A slot holding the Reprise is the Reprise request.
            if (s.ariaSlotIsReprise(c.index)) {
                requestReprise(s);
                return {};
            }
            // The press is recorded (and sent to a peer) whatever it did.
            if (s.ariaFromPlayerInput(c.index)) sendCommand(s, indexCommand(commandKind::ariaSlot, c.index));
            return {};
        case commandKind::ariaTarget: {
            if (form.click) {
                // The click is recorded whatever it hit; a guest's is aimed by the host.
                // It goes out with the slot as the click left it: -1 after a cast.
                encounterCommand sent = c;
                if (local) {
                    s.ariaTargetClick(c.x, c.y);
                    sent.index = s.ariaTargetingSlot();
                }
                sendCommand(s, sent);
                return {};
            }
            s.ariaTargetClick(c.x, c.y);
            if (s.ariaTargetingSlot() == c.index) {
                s.cancelAriaTargeting();
                return refused(Sprintf("ARIA slot %d found no target at %.1f %.1f", c.index, c.x, c.y));
            }
            sendCommand(s, c);
            return {};
        }
        case commandKind::reprise: requestReprise(s); return {};
        case commandKind::repriseAnswer:
            answerReprisePrompt(s);
            rewindFromRecordedTick(s);
            return {};
        case commandKind::undo: undoForPlayer(s); return {};
        case commandKind::targetMode:
            if (!asks) {
                t->TargetingOverride = data::TargetMode(c.index);
                t->TargetFilter = c.filter;
            }
            sendCommand(s, c);
            return {};
        case commandKind::rush:
        case commandKind::fermata:
            if (versus::live::VersusDirector* d = s.director(); d == nullptr || !requestDirectorCommand(*d, c))
                return refused("the director refused the command");
            return {};
        // The answers are recorded as they apply.
        case commandKind::escalationPick:
        case commandKind::escalationPurge:
        case commandKind::crescendoAnswer: {
            commandOutcome out = applyRecordedCommand(s, c);
            if (out) sendCommand(s, c);
            return out;
        }
        case commandKind::autoSend: {
            // Kept only when the switch moved: a locked switch records nothing.
            const bool was = s.autoSendWaves();
            commandOutcome out = applyRecordedCommand(s, c);
            if (out && s.autoSendWaves() != was) sendCommand(s, c);
            return out;
        }
        // The tick's start records a change of the simulation speed itself.
        case commandKind::simSpeed:
        case commandKind::speedSet:
        case commandKind::pauseSet: return applyRecordedCommand(s, c);
        case commandKind::pause:
        case commandKind::resume:
        case commandKind::sentinelAim: {
            const bool wasPaused = s.shell().state == StatePaused;
            commandOutcome out = applyRecordedCommand(s, c);
            if (!out) return out;
            // The player's own pause loses "No pauses"; a replay's viewer pausing loses nothing.
            if (c.kind == commandKind::pause && !wasPaused && s.shell().state == StatePaused && !s.replayPlaying())
                w.scoreSkill.paused = true;
            sendCommand(s, c);
            return out;
        }
        default: break;  // the co-op controls, taken above
    }
    return {};
}

}  // namespace

void sendCommand(commandPort& s, const encounterCommand& c) {
    auto a = actionOf(c);
    if (!a) return;
    switch (c.kind) {
        // The encounter's own answers stay on this machine: no peer takes them.
        case commandKind::escalationPick:
        case commandKind::escalationPurge:
        case commandKind::crescendoAnswer:
        case commandKind::autoSend: s.record(*a); return;
        default: s.send(*a); return;
    }
}

namespace {

commandOutcome takeQueued(commandPort& s, const queuedCommand& q) {
    return q.origin == commandOrigin::trusted ? applyRecordedCommand(s, q.cmd) : applyPlayerCommand(s, q.cmd, q.form);
}

commandOutcome postAndDrain(commandPort& s, queuedCommand q) {
    commandQueue& queue = s.shell().pendingCommands;
    queue.post(std::move(q));
    commandOutcome last;
    queue.drain([&](const queuedCommand& each) { last = takeQueued(s, each); });
    return last;
}

}  // namespace

commandOutcome submitCommand(commandPort& s, const encounterCommand& c, playerCommandForm form) {
    return postAndDrain(s, {c, commandOrigin::player, form});
}

commandOutcome submitTrustedCommand(commandPort& s, const encounterCommand& c) {
    return postAndDrain(s, {c, commandOrigin::trusted, {}});
}

void drainCommands(commandPort& s) {
    s.shell().pendingCommands.drain([&](const queuedCommand& q) {
        if (commandOutcome out = takeQueued(s, q); out.refusal) log::Printf("[CMD] refused: %s", *out.refusal);
    });
}

}  // namespace hw::gameplay
