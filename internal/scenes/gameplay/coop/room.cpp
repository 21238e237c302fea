/*
 * Runs the co-op rules inside a gameplay scene: it sets an operation up, applies the two seats'
 * commands and feeds world events to the rule functions in the coop namespace. enterCoopOperation
 * resets the state, loads the mission and installs the coopWorldHooks through which the World
 * calls back. Shared controls go through applyCoopControl, where a guest's own request is just
 * sent on while the host, or a scene without a connection, applies the rule. Per tick and per
 * event, other functions move the runtime's clocks, protect convoys, register handoffs and pay the
 * seats. Many proposals and ready marks need both seats, so a first request often only records a
 * bit in the runtime.
 */
#include "internal/scenes/gameplay/coop/room.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

#include "internal/coop/proposals.hpp"
#include "internal/coop/rules.hpp"
#include "internal/coop/switchyard.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/coop/heroes.hpp"
#include "internal/scenes/gameplay/coop/terminal.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/versus_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::gameplay {

// Stores the addresses of the scene's parts and copies of the other rooms' handles. Functions here
// take a coopRoom by value and still change the same scene, and a copy must not outlive the parts
// it points to.
coopRoom::coopRoom(sceneCoop& part, World& world, sceneModeStates& modes, sceneShellState& shell,
                   sceneWaveDirector& waves, const sceneHostServices& host, const sceneEndOfLevelState& end,
                   sceneAgent& agents, const scenePresentation& presentation, const sceneARIAState& aria,
                   const sceneInputState& input, const sceneReplay& replay, sceneView view, netRoom net,
                   endOfLevelRoom stage, commandRoom commands, ariaRoom companion, repriseRoom rewinds,
                   inputRoom player)
    : part(&part), worldPart(&world), modesPart(&modes), shellPart(&shell), wavesPart(&waves), hostPart(&host),
      endPart(&end), agentsPart(&agents), presentationPart(&presentation), ariaPart(&aria), inputPart(&input),
      replayPart(&replay), viewHandle(view), netHandle(net), stageHandle(stage), commandsHandle(commands),
      companionHandle(companion), rewindsHandle(rewinds), playerHandle(player) {}

const sceneDevHooks& coopRoom::dev() const { return agentsPart->view(); }

GameState coopRoom::State() const { return shellPart->state; }
int64_t coopRoom::GameSpeedIndex() const { return shellPart->gameSpeedIndex; }
// The qualified name is needed: inside the class the plain one would find this member instead of
// the free function.
bool coopRoom::canSpawnNextWave() const { return gameplay::canSpawnNextWave(*worldPart, *wavesPart); }

namespace {

constexpr int64_t SwitchyardID = 4;

// Once this is true, mission() may be dereferenced; several callers do so without another null
// test.
bool inCoop(const World& w, const sceneCoop& c) { return w.gameMode == ModeCoop && c.mission() != nullptr; }

// Also asks for an active runtime, so gates, convoys and payloads do nothing once the operation is
// inactive.
bool switchyard(const World& w, const sceneCoop& c) {
    return inCoop(w, c) && c.mission()->ID == SwitchyardID && c.runtime().Active;
}

// Unlike the route fields, the tags have no store step: callers hand this straight to
// applySetupForDuration.
coop::setupTags tagsOf(Enemy& e) { return {e.CoopSetupTags, e.CoopSetupTagCount}; }

// The rules work on this copy; whatever they change has to come back through storeRouted.
coop::routedEnemy routedOf(const Enemy& e) {
    coop::routedEnemy r;
    r.Alive = !e.Dead;
    r.Flying = e.Def != nullptr && e.Def->IsFlying;
    r.PathID = e.PathID;
    r.PathIndex = e.PathIndex;
    r.Pos = e.Pos;
    r.RoutePassed = e.CoopRoutePassed;
    r.RouteCounted = e.CoopRouteCounted;
    r.RouteAttributed = e.CoopRouteAttributed;
    r.RouteSeat = e.CoopRouteSeat;
    return r;
}

// Writes back the path and the route marks alone. A rule's change to Alive, Flying, PathIndex or
// Pos would be lost here.
void storeRouted(Enemy& e, const coop::routedEnemy& r) {
    e.PathID = r.PathID;
    e.CoopRoutePassed = r.RoutePassed;
    e.CoopRouteCounted = r.RouteCounted;
    e.CoopRouteAttributed = r.RouteAttributed;
    e.CoopRouteSeat = r.RouteSeat;
}

// An enemy without a definition gets an empty ID. The view doesn't own its text, so use the result
// while the definition lives.
coop::missionEnemy missionOf(const Enemy& e) {
    return {e.Def != nullptr ? std::string_view(e.Def->ID) : std::string_view(), e.Generation, e.SourceWaveNum};
}

// Shows the World's paths to the routing rules without copying them. It keeps a reference, so it
// is meant for a single call, as in AtJunction.
class worldRoutes final : public coop::routeList {
public:
    explicit worldRoutes(const World& w) : w(w) {}
    int64_t routeCount() const override { return int64_t(w.paths.size()); }
    // An index outside the paths, negative ones included, yields an empty span.
    std::span<const geom::Vec2> route(int64_t i) const override {
        if (i < 0 || size_t(i) >= w.paths.size()) return {};
        return w.paths[size_t(i)];
    }

private:
    const World& w;
};

// After a phase change the Switchyard's roles move: the Reprise's snapshots
// and the Gunner's bonus go with them.
void phaseChanged(coopRoom room) {
    if (room.mission() == nullptr || room.mission()->ID != SwitchyardID) return;
    clearRepriseSnapshotRuntime(room.rewinds());
    recalculateSynergies(room.world());
}

// Completes an objective at the current wave number. A true result from the rule is treated as a
// phase change, so the follow-up in phaseChanged isn't forgotten by callers.
void completeObjective(coopRoom room, std::string_view id) {
    const data::CoopMissionDef* m = room.mission();
    if (m == nullptr) return;
    if (coop::completeObjective(room.runtime(), *m, id, room.waves().waveMgr.WaveNumber)) phaseChanged(room);
}

// The active seat's money lives in the World and the other seat's in its player record. Reading
// the record of the active seat could give an old balance.
int64_t coopRoomSeatCurrency(coopRoom& room, int64_t seat) {
    const multiplayerState& mp = room.modes().mp;
    if (!seatsActive(room.modes()) || mp.activePlayerID == seat) return room.world().currency;
    return mp.players[size_t(seat)].Currency;
}

class roomPurse final : public coop::seatPurse {
public:
    explicit roomPurse(coopRoom& r) : room(r) {}
    // Without active seats neither seat has a purse of its own, so the transfer rule is told that
    // the seat is absent.
    bool hasSeat(coop::seatID seat) const override { return seat <= 1 && seatsActive(room.modes()); }
    int64_t currency(coop::seatID seat) const override { return coopRoomSeatCurrency(room, seat); }
    void credit(coop::seatID seat, int64_t amount, bool waveIncome) override {
        creditPlayerCurrency(room.net(), seat, amount, waveIncome);
    }
    int64_t transferEfficiencyBPS(coop::seatID seat) const override {
        // The mask keeps the index at 0 or 1. Without a valid suite the figure is 10000 basis
        // points, which is 100 percent.
        const auto& s = room.suites()[seat & 1];
        return s.Valid ? s.TransferEfficiencyBPS : 10000;
    }

private:
    coopRoom& room;
};

class roomSpeed final : public coop::speedControl {
public:
    explicit roomSpeed(coopRoom& r) : room(r) {}
    int64_t speedIndex() const override { return room.GameSpeedIndex(); }
    // Sets the speed through a trusted speedSet command, separate from the speed command that asks
    // the partner, so the change doesn't start another proposal.
    bool setSpeedIndex(int64_t index) override {
        return bool(submitTrustedCommand(room.commands(), indexCommand(commandKind::speedSet, index)));
    }

private:
    coopRoom& room;
};

// Fills the refusal and leaves the note empty; an outcome with no refusal counts as accepted.
commandOutcome refusedBy(std::string why) { return {std::move(why), {}}; }

// No tick runs while paused, and so no state frame: the host's frame goes
// out at the change, so the guest shows the pause whatever older frame it
// took last. Nothing elsewhere.
void showPauseChange(coopRoom& room) { (void)sendStateFrame(room.net()); }

// The rule of one co-op control for the command's seat; true when it took it.
// proposal: the identifier of the proposal it made or accepted, else 0.
bool applyControlRule(coopRoom room, const encounterCommand& c, std::string& note, uint64_t& proposal) {
    coop::coopRuntime& rt = room.runtime();
    World& w = room.world();
    sceneShellState& sh = room.shell();
    const int64_t seat = c.seat;
    // Checked before the cast, so an invalid seat number can't be narrowed into a valid-looking
    // one.
    if (!coop::validSeat(seat)) return false;
    const coop::seatID s = coop::seatID(seat);
    switch (c.kind) {
        case commandKind::sendWave: {
            if (!rt.Active || !room.canSpawnNextWave()) return false;
            // The first seat's request just sets its ready mark and is reported as taken. The code
            // below runs once both marks are there.
            if (!coop::requestWaveReady(rt, s, true)) {
                note = "waiting for the partner's ready";
                return true;
            }
            // A guest runs no tick to release or finish a wave, so a wave it
            // started would hold one of its slots for good: the host starts
            // it, and its frames bring the number, the bonus and the credits.
            if (!hostOrAlone(room.modes().mp)) {
                room.host().outlet->Sound(soundWaveStart);
                note = "both seats ready: the wave starts";
                return true;
            }
            waveManager& m = room.waves().waveMgr;
            // Each seat gets half of the early bonus in whole units: a bonus of 25 pays 12 and 12.
            if (const int64_t half = m.earlyBonus / 2; half > 0) {
                creditPlayerCurrency(room.net(), 0, half, true);
                creditPlayerCurrency(room.net(), 1, half, true);
            }
            // Cleared before the next wave starts, so the paid bonus isn't still standing when
            // startNextWave runs.
            m.earlyBonus = 0;
            startNextWave(w, room.waves());
            tellWorldReports(w, *room.host().outlet);
            note = "both seats ready: the wave starts";
            return true;
        }
        // On a guest these are the host's word: its cooldown and marks
        // decided them, and its frame or director snapshot may have brought
        // the change first.
        case commandKind::pause: {
            // True on a guest, where the command is the host's decision and not a new request. It
            // skips the pauseAllowed test, and a pause already in effect counts as done.
            const bool word = !hostOrAlone(room.modes().mp);
            if (word && sh.state == StatePaused) return true;
            if (sh.state != StatePlaying && sh.state != StateWaveComplete) return false;
            if (rt.Active && !word && !coop::pauseAllowed(rt, seat)) return false;
            // Saved before the state is overwritten, because resume returns to exactly this state.
            sh.prePauseState = sh.state;
            sh.state = StatePaused;
            if (rt.Active) coop::notePause(rt);
            showPauseChange(room);
            return true;
        }
        case commandKind::resume: {
            const bool word = !hostOrAlone(room.modes().mp);
            if (word && (sh.state == StatePlaying || sh.state == StateWaveComplete)) return true;
            if (sh.state != StatePaused) return false;
            if (rt.Active) {
                // The guest's mirror may already hold this seat's ready bit from a frame.
                // Repeating the rule isn't needed then, and the command still succeeds.
                if (word && (rt.PauseReadyMask & coop::seatBit(s)) != 0) return true;
                const coop::resumeResult r = coop::resumeReady(rt, seat);
                if (!r.Taken) return false;
                // One seat's resume leaves the game paused and reports success with a note; the
                // state changes when the second seat agrees.
                if (!r.BothReady) {
                    note = "waiting for the partner's resume";
                    return true;
                }
            }
            // Guards against resuming into some other state if prePauseState was never set by a
            // pause from play.
            if (sh.prePauseState != StatePlaying && sh.prePauseState != StateWaveComplete) return false;
            sh.state = sh.prePauseState;
            showPauseChange(room);
            return true;
        }
        case commandKind::speed: {
            if (c.index < 0) return false;
            roomSpeed speed(room);
            // The host's word that the guest's mirror already holds (its
            // director snapshot came first) is done, not refused.
            if (!hostOrAlone(room.modes().mp)) {
                const coop::coopProposal& p = rt.Proposal;
                if (c.index == speed.speedIndex()) return true;
                // Also done when the standing proposal is the same one, for the same speed, and
                // already has this seat's mark.
                if (c.proposal != 0 && p.Kind == coop::coopProposalKind::Speed && p.ID == c.proposal &&
                    p.Parameter == c.index && (p.AcceptedMask & coop::seatBit(s)) != 0)
                    return true;
            }
            const coop::proposalResult r = coop::requestGameSpeed(rt, seat, c.index, c.proposal, speed);
            proposal = r.ID;
            // Either sign means success: an identifier for a proposal made or accepted, or Done
            // for a change that took effect.
            return r.ID != 0 || r.Done;
        }
        case commandKind::coopUnison: {
            const coop::proposalResult r = coop::requestUnison(rt, seat, c.proposal);
            if (r.ID == 0) return false;
            proposal = r.ID;
            if (r.Done) {
                // Done means that Unison has begun. The links are recalculated at once because
                // their multipliers depend on it.
                completeObjective(room, "teach_unison");
                recalculateSynergies(w);
            }
            return true;
        }
        case commandKind::coopTransfer: {
            // The rule sees balances and pays through this purse, which looks in the right place
            // for the active and the inactive seat.
            roomPurse purse(room);
            proposal = coop::requestTransfer(rt, seat, c.index, c.proposal, purse).ID;
            return proposal != 0;
        }
        case commandKind::coopPing: return coop::applyPing(rt, seat, c.index, c.x, c.y, 1920, 1080);
        case commandKind::coopVote: {
            if (sh.state != StateVictory && sh.state != StateDefeat) return false;
            // Connected, nobody moves on before the result is safe in both profiles.
            if (room.modes().mp.conn != nullptr && !coopTerminalSettled(room)) return false;
            // A partner that left votes on nothing: no proposal waits for it.
            if (room.network().partnerLeft) return false;
            // Choice 1 repeats the operation and 2 moves on. Moving on needs a victory and an
            // authored next operation; any other index is refused.
            const bool next = c.index == 2;
            if (c.index != 1 && !(next && sh.state == StateVictory && coop::hasAuthoredNextOperation(w.levelNum)))
                return false;
            const coop::proposalResult r = coop::requestPostgame(rt, seat, c.index, c.proposal);
            if (r.ID == 0) return false;
            proposal = r.ID;
            // Still waiting for the other vote: the proposal stands and nothing about the session
            // changes yet.
            if (!r.Done) return true;
            if (auto carried = applyCoopResultClaimsToSessionProfiles(room); !carried) {
                log::Printf("[DUET] could not refresh committed session progression: %v", carried.error());
                // The claims are carried before the serial, seed or level is touched. On failure
                // the proposal is dropped, so the encounter stays where it is and the seats can
                // vote again.
                rt.Proposal = {};
                return false;
            }
            multiplayerState& mp = room.modes().mp;
            ++mp.encounterSerial;
            const int64_t op = w.levelNum + (next ? 1 : 0);
            // The seed is derived from the operation, the old seed and the raised serial, so the
            // serial has to be incremented first. After operation 2, a retry keeps 2 and next
            // gives 3.
            mp.seed = int64_t(coop::nextSessionSeed(op, uint64_t(mp.seed), mp.encounterSerial));
            w.levelNum = op;
            // Without a connection the scene seeds itself: the session's seed goes with it.
            if (mp.conn == nullptr) {
                room.agents().forceSeed(mp.seed);
                reenterStage(room.stage());
                return true;
            }
            // Connected, the vote reached here inside the message or command
            // loop: the stage is entered again once the update's network step
            // comes round, after the vote has gone out.
            room.reentryPending() = true;
            return true;
        }
        case commandKind::coopRoute: {
            // Accepts the three known actions before the index is cut to eight bits below, where a
            // larger number could turn into one of them.
            if (c.index != coop::RoutePreview && c.index != coop::RouteConfirm && c.index != coop::RouteCancel) return false;
            if (!switchyard(w, room.state())) return false;
            const coop::routeAction a{uint8_t(c.index), c.route.gate, c.route.choice, c.route.revision, c.route.encounter};
            const coop::routeContext ctx{sh.state, room.modes().mp.encounterSerial, false};
            return coop::applyRouteAction(rt, seat, a, ctx);
        }
        case commandKind::coopBriefing:
            if (!rt.Active) return false;
            rt.BriefingReadyMask |= coop::seatBit(s);
            // Mask 3 means that both seats have finished. The state test keeps a repeated mark
            // from ending the briefing a second time.
            if (rt.BriefingReadyMask == 3 && sh.state == StateBriefing) finishBriefingLocal(room.companion());
            return true;
        default: return false;
    }
}

// An unknown identifier counts as not owned, so a command for a missing tower is refused by the
// caller.
bool ownsTower(const World& w, uint32_t id, int64_t seat) {
    for (const Tower* t : w.towers)
        if (t != nullptr && t->ID == id) return t->OwnerID == seat;
    return false;
}

}  // namespace

// True for the side that decides the rules: a scene with no connection, or the host of one.
bool hostOrAlone(const multiplayerState& mp) { return mp.conn == nullptr || mp.isHost; }

// Sets up or takes down co-op for the encounter being entered. The state is cleared for every mode
// first, so suites, links, kills and partner status don't leak from the last encounter.
void enterCoopOperation(coopRoom room) {
    auto& w = room.world();
    coopWorldHooks& hooks = room.hooks();
    room.suites() = {};
    room.clearLinks();
    room.reentryPending() = false;
    room.network() = {};
    room.seatKills() = {};
    if (w.gameMode != ModeCoop) {
        installCoopNetRules(room);
        room.loaded().reset();
        room.runtime() = coop::configureRuntime(nullptr);
        // Unhooks only pointers that still refer to this room's hooks, so hooks set by another
        // mode stay in place.
        if (w.enemySide.coop == &hooks) w.enemySide.coop = nullptr;
        if (w.towerSide.coopLinks == &hooks) w.towerSide.coopLinks = nullptr;
        if (w.enemySide.modes == &hooks) w.enemySide.modes = nullptr;
        return;
    }
    // The session keeps its name; an encounter entered without one takes the shared seed's.
    if (std::string& id = room.modes().mp.coopSessionID; id.empty())
        id = Sprintf("duet-%016x", uint64_t(room.modes().mp.seed));
    auto op = coop::loadOperation(w.levelNum);
    // The loader's level number replaces the requested one, so later steps such as the
    // next-operation vote count from the operation that was really loaded.
    w.levelNum = op.LevelNum;
    room.loaded() = std::move(op.Mission);
    // Must follow the line above, since mission() reads the mission just stored.
    room.runtime() = coop::configureRuntime(room.mission());
    // ARIA's closing words after a won operation: its outro transmission.
    if (const data::Transmission* outro = data::GetCoopTransmission(room.mission()->OutroID))
        room.stage().setVictoryQuote(outro->Text);
    // The seats' suites come from the lobby's session profiles.
    if (const auto* p = coopSessionProfilesOf(room); p != nullptr && room.modes().mp.profilesConfigured)
        resolveCoopSeats(room, {&(*p)[0], &(*p)[1]});
    // Bound before the World gets the pointers: with no part bound, the hooks answer with neutral
    // values or do nothing.
    hooks.bind(&room.state(), &w, &room.modes().mp, &room.waves().waveMgr.WaveNumber);
    room.helixDown() = {};
    w.enemySide.coop = &hooks;
    w.enemySide.modes = &hooks;
    w.towerSide.coopLinks = &hooks;
    installCoopNetRules(room);
}

// Runs the network step of one update. True means that the stage has been entered anew, and the
// network pump is left out in that case.
bool updateCoopNetwork(coopRoom room) {
    if (room.world().gameMode != ModeCoop || room.mission() == nullptr) return false;
    multiplayerState& mp = room.modes().mp;
    if (mp.conn == nullptr) return false;
    // The host runs no tick in the briefing, while paused or after the end:
    // there the guest's finish, resume or vote applies here.
    const GameState st = room.shell().state;
    if (mp.isHost && (st == StateVictory || st == StateDefeat || st == StateBriefing || st == StatePaused))
        applyPeerCommands(room.net());
    // A guest's open pause menu takes the rest of the frame: the host's word,
    // its pause and resume among it, applies here.
    if (!mp.isHost && room.presentation().pauseMenuOpen) applyPeerCommands(room.net());
    // The flag is taken and cleared in one step before re-entry, so one vote can't enter the stage
    // twice.
    if (std::exchange(room.reentryPending(), false)) {
        reenterStage(room.stage());
        return true;
    }
    pumpCoopNetwork(room);
    return false;
}

// Scales the encounter's modifiers by the mission's override for the chosen difficulty, if it has
// one. The factors multiply what is there (12500 basis points means 1.25), so run it once on fresh
// modifiers; a second run would scale them again.
void applyCoopDifficulty(coopRoom room) {
    const data::CoopMissionDef* m = room.mission();
    if (room.world().gameMode != ModeCoop || m == nullptr) return;
    auto& mods = room.world().rules.mods;
    const auto* o = coop::difficultyOverride(*m, coop::coopDifficultyFor(room.modes().selectedDifficulty));
    if (o == nullptr) return;
    mods.EnemyHealthMult *= double(o->EnemyHealthBPS) / 10000;
    mods.EnemySpeedMult *= double(o->EnemySpeedBPS) / 10000;
    mods.CurrencyMult *= double(o->EconomyBPS) / 10000;
}

// Points into the loaded mission, so the result is valid until another mission is stored. Null
// outside co-op.
const LevelDef* coopOperationLevel(coopRoom room) {
    if (room.world().gameMode != ModeCoop || room.mission() == nullptr) return nullptr;
    return &room.mission()->Level;
}

bool loadCoopOperationWaves(coopRoom room) {
    if (room.world().gameMode != ModeCoop || room.mission() == nullptr) return false;
    // The director gets its own clone of the wave list, so the loaded mission keeps its list.
    room.waves().waves = cloneEncounterWaves(room.mission()->Waves);
    return true;
}

// Sets the balances to the operation's starting amounts, overwriting what the seats hold.
// CurrencyMult is read now, so a difficulty override counts only if it was applied before.
void applyCoopStartingCurrency(coopRoom room, std::optional<int64_t> devCurrency) {
    auto& w = room.world();
    const data::CoopMissionDef* m = room.mission();
    if (w.gameMode != ModeCoop || m == nullptr) return;
    const double mult = room.world().rules.mods.CurrencyMult;
    auto amount = [&](size_t seat) {
        // A development amount replaces the whole formula, for both seats alike.
        if (devCurrency) return *devCurrency;
        const auto& s = room.suites()[seat];
        return coop::startingCurrency(m->StartingCurrency[seat], mult, s.Valid ? s.EconomyBPS : 0);
    };
    multiplayerState& mp = room.modes().mp;
    // Without active seats there is one purse, and it gets seat 0's amount.
    if (!seatsActive(room.modes())) {
        w.currency = amount(0);
        return;
    }
    for (size_t seat = 0; seat < 2; ++seat) mp.players[seat].Currency = amount(seat);
    // Brings the active seat's new balance into the World, where the active seat's money is read
    // from.
    syncFromPlayer(room.net(), mp.activePlayerID);
}

// Resolves each seat's profile into its suite and returns the cleaned profiles. A null profile or
// a failed resolve leaves that seat with a default suite and a null result, and doesn't stop the
// other seat. Both suites are replaced either way.
std::array<std::shared_ptr<const multiplayer::ProfileSnapshot>, 2> resolveCoopSeats(
    coopRoom room, std::array<const multiplayer::ProfileSnapshot*, 2> profiles) {
    std::array<coop::coopCommandRuntimeState, 2> suites{};
    std::array<std::shared_ptr<const multiplayer::ProfileSnapshot>, 2> clean;
    for (size_t seat = 0; seat < 2; ++seat)
        if (profiles[seat] != nullptr)
            if (auto r = coop::resolveCoopCommandRuntime(*profiles[seat])) {
                suites[seat] = std::move(r->State);
                clean[seat] = std::make_shared<const multiplayer::ProfileSnapshot>(std::move(r->Profile));
            }
    setCoopSeatSuites(room, std::move(suites));
    return clean;
}

// Installs the suites and everything that depends on them: hero, Unison length and starting
// currency. The last of these resets the balances, so calling it in the middle of an encounter
// would wipe out what the seats earned.
void setCoopSeatSuites(coopRoom room, std::array<coop::coopCommandRuntimeState, 2> suites) {
    std::array<int64_t, 2> unison{};
    for (size_t seat = 0; seat < 2; ++seat)
        if (suites[seat].Valid) unison[seat] = suites[seat].UnisonDurationBPS;
    // A seat already set up plays its suite's hero.
    if (seatsActive(room.modes()))
        for (size_t seat = 0; seat < 2; ++seat)
            if (suites[seat].Valid) room.modes().mp.players[seat].SelectedHero = suites[seat].HeroID;
    // The suites are moved from here, so the heroes and Unison figures had to be read above. The
    // currency step below needs them already in place.
    room.suites() = std::move(suites);
    // A runtime without a Unison window keeps none.
    if (room.world().gameMode == ModeCoop && room.mission() != nullptr && room.runtime().UnisonDuration != 0)
        room.runtime().UnisonDuration = coop::teamUnisonDuration(room.mission(), unison);
    applyCoopStartingCurrency(room);
}

// Advances the rule clock by one tick and ends whatever runs out on it. Proposals expire on the
// separate ControlTick instead.
void advanceCoopRuntime(coopRoom room) {
    auto& rt = room.runtime();
    World& w = room.world();
    if (w.gameMode != ModeCoop || !rt.Active) return;
    // Taken before the tick is raised; comparing it afterwards finds the one tick on which Unison
    // ends.
    const bool unisonBefore = rt.unisonActive();
    ++rt.Tick;
    // The links lose Unison's strength at the window's end.
    if (unisonBefore && !rt.unisonActive()) recalculateSynergies(w);
    // A held helix twin whose window ran out comes back at 35 %.
    if (EnemyRef& held = room.helixDown(); held.E != nullptr && rt.Tick >= rt.HelixRecoveryUntilTick) {
        // If the generation differs, the object now stands for another enemy and is left alone.
        // The hold is cleared in both cases.
        if (held.E->Generation == held.Generation) {
            held.E->Invulnerable = false;
            held.E->HP = coop::helixReviveHealth(held.E->MaxHP);
        }
        held = {};
        rt.HelixRecoveryUntilTick = 0;
    }
}

void checkCoopOperationEnd(coopRoom room) {
    const auto& rt = room.runtime();
    World& w = room.world();
    if (w.gameMode != ModeCoop || !rt.Active) return;
    // After the last wave an open objective other than a defend one loses the operation.
    const data::CoopMissionDef* m = room.mission();
    const waveManager& wm = room.waves().waveMgr;
    // Requires that nothing can still come: no active wave, the last wave reached, no enemy on the
    // field and no boss pending. Setting lives to 0 is the only effect.
    if (m != nullptr && w.lives > 0 && wm.activeCount == 0 && wm.WaveNumber >= int64_t(m->Waves.size()) &&
        w.enemies.empty() && w.bossPendingEnemy == nullptr && coop::openObjectiveLoses(rt, *m))
        w.lives = 0;
}

// Advances the clock by which proposals and the exit confirmation expire, leaving Tick and its
// windows untouched.
void advanceCoopControlTick(coopRoom room) {
    if (room.world().gameMode != ModeCoop || !room.runtime().Active) return;
    coop::advanceControlTick(room.runtime());
}

void coopWaveCleared(coopRoom room) {
    auto& rt = room.runtime();
    const data::CoopMissionDef* m = room.mission();
    if (room.world().gameMode != ModeCoop || m == nullptr) return;
    // Cleared even if the runtime is inactive, so a ready mark from this wave can't count toward
    // the next.
    rt.WaveReadyMask = 0;
    if (!rt.Active) return;
    const int64_t wave = room.waves().waveMgr.WaveNumber;
    // Recorded before advancePhase, which gets the same runtime and should find the finished wave
    // in it.
    if (m->ID == SwitchyardID) rt.Switchyard.CompletedWave = wave;
    if (coop::advancePhase(rt, *m, wave)) phaseChanged(room);
}

namespace {

// Works out afresh which convoy payloads are protected: a living payload is, while a living warden
// of its own wave is on the same branch. Both the enemy's flag and the shared mask are cleared
// first, so protection ends as soon as the warden dies or leaves.
void updateConvoyProtection(coopRoom room) {
    World& w = room.world();
    if (!switchyard(w, room.state())) return;
    coop::coopRuntime& rt = room.runtime();
    auto& wire = rt.Switchyard.Wire;
    wire.ProtectedMask = 0;
    for (Enemy* e : w.enemies) e->CoopConvoyProtected = false;
    for (int i = 0; i < 2; ++i) {
        // Payload 0 belongs to phase 2 and payload 1 to phase 3. A payload whose ConvoyMask bit is
        // set is skipped.
        if (rt.Phase != i + 2 || (wire.ConvoyMask & (1u << i)) != 0) continue;
        for (Enemy* p : w.enemies) {
            if (p->Dead || p->Def == nullptr) continue;
            if (coop::payloadIndex(rt, p->Def->ID, p->SourceWaveNum, p->Generation) != i) continue;
            const auto branch = coop::switchyardBranch(rt, routedOf(*p));
            if (!branch) continue;
            for (const Enemy* o : w.enemies) {
                if (o->Dead || o->Def == nullptr || o->Def->ID != "warden" || o->SourceWaveNum != p->SourceWaveNum) continue;
                // The payload's branch is known to exist here, so a warden with no branch can't
                // match it by accident.
                if (coop::switchyardBranch(rt, routedOf(*o)) != branch) continue;
                p->CoopConvoyProtected = true;
                wire.ProtectedMask |= uint8_t(1u << i);
                break;
            }
        }
    }
}

}  // namespace

// Refreshes protection before the enemies act; coopAfterEnemyPhase repeats it because movement and
// deaths can change the answer.
void coopBeforeEnemyPhase(coopRoom room) { updateConvoyProtection(room); }

void coopAfterEnemyPhase(coopRoom room) {
    World& w = room.world();
    if (!switchyard(w, room.state())) return;
    coop::coopRuntime& rt = room.runtime();
    // Right after the phase, as right after each enemy's movement: one dead
    // by now died after it moved (the walk took off those dead before), and
    // it was living when it moved past the junction.
    for (Enemy* e : w.enemies) {
        // Takes enemies that have passed the junction but aren't counted yet, so each passage is
        // recorded once.
        if (!e->CoopRoutePassed || e->CoopRouteCounted) continue;
        coop::routedEnemy r = routedOf(*e);
        const bool tag = coop::recordRouting(rt, r);
        // Stores the marks whether or not a tag follows; without this the enemy would be taken as
        // uncounted again next time.
        storeRouted(*e, r);
        // The routing seat gets a Route setup on the enemy with no tower, potency 1 and 30
        // seconds, which a later defeat can turn into a handoff.
        if (tag) coop::applySetupForDuration(rt, tagsOf(*e), coop::CoopSetupKind::Route, r.RouteSeat, 0, 1, 30);
    }
    updateConvoyProtection(room);
}

// Feeds a defeat to the rules in order: first a convoy payload's objective, then the handoff
// between the seats with its hero effects and bonus, then the objectives that count handoffs.
void coopEnemyDefeated(coopRoom room, Enemy& e) {
    World& w = room.world();
    const data::CoopMissionDef* m = room.mission();
    if (!inCoop(w, room.state())) return;
    coop::coopRuntime& rt = room.runtime();
    if (switchyard(w, room.state()) && e.Def != nullptr) {
        if (auto i = coop::payloadIndex(rt, e.Def->ID, e.SourceWaveNum, e.Generation))
            if (coop::resolvePayloadDeath(rt, *i, e.CoopLethalValid, e.CoopLethalSeat))
                completeObjective(room, coop::convoyObjective(*i));
    }
    if (!rt.Active) return;
    std::vector<coop::damageShare>& shares = room.shares();
    // This list belongs to the room and is reused for each defeat. d.Sources refers to it, so it
    // must stay unchanged until registerDefeat returns.
    shares.clear();
    if (e.DamageSources != nullptr)
        for (const auto& [src, dealt] : *e.DamageSources) {
            if (src == nullptr) continue;
            // A living tower reports its current identifier; for one that is gone, the instance
            // identifier stands in.
            const uint32_t tower = src->live != nullptr ? src->live->ID : src->InstanceID;
            shares.push_back({src->OwnerID, src->InstanceID, tower, dealt});
        }
    coop::enemyDefeat d;
    d.LethalValid = e.CoopLethalValid;
    d.LethalSeat = e.CoopLethalSeat;
    d.LethalTowerID = e.CoopLethalTowerID;
    d.MaxHealth = e.MaxHP;
    d.Sources = shares;
    // The count is limited to 4, so the span can't run past that many tags even if the counter is
    // larger.
    d.Tags = std::span<const coop::CoopSetupTag>(e.CoopSetupTags.data(), std::min<size_t>(e.CoopSetupTagCount, 4));
    const std::optional<coop::coopHandoffEvent> handoff = coop::registerDefeat(rt, d);
    // No handoff means no bonus and no progress on handoff objectives.
    if (!handoff) return;
    applyCoopHandoffHeroSystems(room, handoff->SetupSeat, handoff->FinishSeat, handoff->Kind);
    // Each seat gets half, rounded down: a bonus of 15 pays 7 and 7.
    if (rt.HandoffBonus > 0) {
        creditPlayerCurrency(room.net(), 0, rt.HandoffBonus / 2, true);
        creditPlayerCurrency(room.net(), 1, rt.HandoffBonus / 2, true);
    }
    // Kept for comparison, since the phase may move inside the objective update and the
    // Switchyard's roles must follow.
    const int64_t before = rt.Phase;
    coop::updateHandoffObjectives(rt, *m, missionOf(e), room.waves().waveMgr.WaveNumber);
    if (rt.Phase != before) phaseChanged(room);
}

// Gives one seat's share after its own multiplier. With a valid suite the base is paid unchanged;
// otherwise the seat's star modifier applies, cut to whole units: 15 at 1.1 gives 16. An invalid
// seat, inactive seats or a base below 1 give 0.
int64_t coopSeatCurrencyReward(coopRoom room, int64_t seat, int64_t base) {
    if (!coop::validSeat(seat) || !seatsActive(room.modes()) || base < 1) return 0;
    if (room.suites()[size_t(seat)].Valid) return base;
    double mult = room.modes().mp.players[size_t(seat)].StarMods.CurrencyMult;  // the seat's own stars
    // The negated test also catches NaN, so zero, negative and non-finite multipliers all count as
    // 1.
    if (!(mult > 0) || !std::isfinite(mult)) mult = 1;
    const double v = std::trunc(double(base) * mult);
    // The limit comes before the cast, because converting a double too large for int64_t is
    // undefined.
    return v >= 1e15 ? int64_t(1e15) : int64_t(v);
}

// Pays both seats the full base, each with its own multiplier, and doesn't split it. False means
// that nothing was paid here.
bool payCoopWaveClear(coopRoom room, int64_t base) {
    if (room.world().gameMode != ModeCoop || !seatsActive(room.modes())) return false;
    for (int64_t seat = 0; seat < 2; ++seat)
        creditPlayerCurrency(room.net(), seat, coopSeatCurrencyReward(room, seat, base), true);
    return true;
}

// Pays the bonus to both seats, or in a versus arena to that arena's own seat. It is credited
// without the wave-income flag that the wave clear uses.
bool payCoopWaveBonus(coopRoom room, int64_t bonus) {
    const World& w = room.world();
    const bool vs = w.gameMode == ModeVersus;
    if ((w.gameMode != ModeCoop && !vs) || !seatsActive(room.modes())) return false;
    // Versus scales the bonus in whole numbers, multiplying first: 50 at 5000 basis points gives
    // 25.
    if (vs) bonus = bonus * int64_t(versus::DefaultProductionVersusRules().AuthoredWaveBonusBPS) / 10000;
    if (vs && (w.versusArenaChild || w.versusProductionLive)) {
        const int64_t own = room.net().versus().arenaID();
        if (coop::validSeat(own)) creditPlayerCurrency(room.net(), own, bonus, false);
        // Reports the bonus as handled even when the arena has no valid seat, in which case nobody
        // is credited.
        return true;
    }
    for (int64_t seat = 0; seat < 2; ++seat) creditPlayerCurrency(room.net(), seat, bonus, false);
    return true;
}

// Splits a kill's drop between the seats, then counts the kill and its score for the seat that
// landed it. The recorded lethal seat is preferred; the damage list is the fallback.
bool creditSeatedKill(coopRoom room, const Enemy& e, int64_t drop, bool rewarded) {
    const World& w = room.world();
    const bool vs = w.gameMode == ModeVersus;
    if ((w.gameMode != ModeCoop && !vs) || !seatsActive(room.modes())) return false;
    // Stays -1 when no seat can be named; the drop is still paid, but no kill or score is counted.
    int64_t lethal = -1;
    if (e.CoopLethalValid && coop::validSeat(e.CoopLethalSeat)) {
        lethal = e.CoopLethalSeat;
    } else if (e.DamageSources != nullptr) {
        // The seat of the source with the most damage; a tie goes to the lower seat.
        double best = 0;
        for (const auto& [src, dealt] : *e.DamageSources) {
            // Skips sources without a real seat, and damage that is zero, negative or NaN.
            if (src == nullptr || !(dealt > 0) || !coop::validSeat(src->OwnerID)) continue;
            if (dealt > best || (dealt == best && src->OwnerID < lethal)) best = dealt, lethal = src->OwnerID;
        }
    }
    // At least 1, so a divisor of zero in the rules can't cause a division by zero. In co-op a
    // drop of 15 gives each seat a base of 7.
    const int64_t divisor = vs ? std::max<int64_t>(1, versus::DefaultProductionVersusRules().KillBountyDivisor) : 2;
    const int64_t base = drop / divisor;
    if (vs && (w.versusArenaChild || w.versusProductionLive)) {
        // Each arena pays the seat that defends it, and only for its wave enemies.
        const int64_t own = room.net().versus().arenaID();
        if (rewarded && coop::validSeat(own))
            creditPlayerCurrency(room.net(), own, coopSeatCurrencyReward(room, own, base), true);
    } else {
        for (int64_t seat = 0; seat < 2; ++seat)
            creditPlayerCurrency(room.net(), seat, coopSeatCurrencyReward(room, seat, base), true);
    }
    if (rewarded && lethal >= 0) ++room.seatKills()[size_t(lethal)];
    // In co-op the kill's score goes to the seat that landed it as well as to
    // the team; a versus seat's score is its arena's race figure.
    if (!vs && lethal >= 0 && e.Def != nullptr && e.Def->ScoreValue > 0)
        room.modes().mp.players[size_t(lethal)].Score +=
            int64_t(room.world().scoreSkill.factor() * double(e.Def->ScoreValue));
    return true;
}

// Decides whether a helix twin's death stands. The first twin to fall is held at 1 HP and true is
// returned; if the other falls within the window, both die and the objective is completed. If the
// window runs out, advanceCoopRuntime revives the held twin.
bool interceptCoopHelixDeath(coopRoom room, Enemy& e) {
    World& w = room.world();
    const data::CoopMissionDef* m = room.mission();
    if (!inCoop(w, room.state()) || m->BossRemixID != "coop_helix_twins_v1") return false;
    if (e.Def == nullptr || e.Def->ID != "boss_helix7" || !e.Dead) return false;
    coop::coopRuntime& rt = room.runtime();
    EnemyRef& held = room.helixDown();
    // The generation shows that the hold still refers to the same enemy, and the last test keeps a
    // twin from pairing with itself.
    const bool other = held.E != nullptr && held.E->Generation == held.Generation && held.E != &e;
    // The end tick is outside the window: if it opens at tick 1000 for 300 ticks, a death at 1299
    // counts and one at 1300 doesn't, matching the revival test.
    if (other && rt.Tick < rt.HelixRecoveryUntilTick) {
        // The held twin is made to die by hand, since it was kept alive and invulnerable. The hold
        // is cleared before the objective is completed.
        held.E->Invulnerable = false;
        held.E->HP = 0;
        held.E->Dead = true;
        held = {};
        rt.HelixRecoveryUntilTick = 0;
        rt.HelixWindowSuccess = true;
        completeObjective(room, "helix_window");
        return false;
    }
    // Another living twin must exist for the hold to make sense; with none left, the death stands.
    for (const Enemy* o : w.enemies) {
        if (o == &e || o->Dead || o->Def == nullptr || o->Def->ID != "boss_helix7") continue;
        // Undoes the death and keeps the enemy in place. Invulnerability stops further damage from
        // killing it again during the window.
        e.Dead = false;
        reviveRecordMarks(w, e);
        e.HP = 1;
        e.Invulnerable = true;
        held = {&e, e.Generation};
        rt.HelixRecoveryUntilTick =
            rt.Tick + coop::helixWindowTicks(*m, coop::coopDifficultyFor(room.modes().selectedDifficulty));
        return true;
    }
    return false;
}

void coopEnemyReachedCore(coopRoom room, const Enemy& e) {
    World& w = room.world();
    if (!switchyard(w, room.state()) || e.Def == nullptr) return;
    // A payload that gets through loses the operation at once, whatever lives were left.
    if (coop::payloadIndex(room.runtime(), e.Def->ID, e.SourceWaveNum, e.Generation)) w.lives = 0;
}

// Tells which commands take the two-seat path. The co-op kinds do in any state, while wave, pause,
// resume and speed do so during an active operation and are ordinary commands otherwise.
bool isCoopControl(coopRoom room, const encounterCommand& c) {
    switch (c.kind) {
        case commandKind::coopUnison:
        case commandKind::coopPing:
        case commandKind::coopTransfer:
        case commandKind::coopVote:
        case commandKind::coopRoute:
        case commandKind::coopBriefing: return true;
        case commandKind::sendWave:
        case commandKind::pause:
        case commandKind::resume:
        case commandKind::speed: return room.world().gameMode == ModeCoop && room.runtime().Active;
        default: return false;
    }
}

// Applies a control, or passes it on, and fills send with the command the other side should get.
// For a guest's own request nothing changes locally. A refused command leaves send untouched.
commandOutcome applyCoopControl(coopRoom room, const encounterCommand& c, bool local,
                                std::optional<encounterCommand>& send) {
    if (room.world().gameMode != ModeCoop || room.mission() == nullptr) return refusedBy("not a co-op encounter");
    const multiplayerState& mp = room.modes().mp;
    // A guest's own request only travels: the host answers with its echo.
    if (local && !hostOrAlone(mp)) {
        send = c;
        return {};
    }
    std::string note;
    uint64_t proposal = 0;
    if (!applyControlRule(room, c, note, proposal))
        return refusedBy(Sprintf("the co-op rules refuse this for seat %d", int64_t(c.seat)));
    // An unconnected vote has already entered the next encounter.
    if (local && (c.kind != commandKind::coopVote || mp.conn != nullptr)) {
        // The partner takes the proposal by the identifier the rule gave it.
        send = c;
        if (proposal != 0) send->proposal = proposal;
    }
    return {std::nullopt, std::move(note)};
}

// Runs a command as the given seat, even when the other seat is the active one. Controls carry
// their seat with them and skip the exchange below.
commandOutcome applyCoopSeatCommand(coopRoom room, const encounterCommand& c) {
    if (isCoopControl(room, c)) return submitCommand(room.commands(), c);
    World& w = room.world();
    sceneModeStates& m = room.modes();
    if (!coop::validSeat(c.seat)) return refusedBy("no such seat");
    switch (c.kind) {
        case commandKind::sell:
        case commandKind::upgrade:
        case commandKind::cycleMode:
        case commandKind::ultimate:
        case commandKind::undo:
        case commandKind::targetMode:
        case commandKind::sentinelAim:
            // Seats may only act on their own towers; without active seats there is nothing to
            // tell apart.
            if (seatsActive(m) && !ownsTower(w, c.tower, c.seat))
                return refusedBy(Sprintf("tower %d is not seat %d's", c.tower, int64_t(c.seat)));
            break;
        default: break;
    }
    const int64_t acting = m.mp.activePlayerID;
    const bool swap = seatsActive(m) && acting != c.seat;
    if (swap) {
        // The acting seat's live values are saved first, then the other seat's are loaded. In the
        // other order the acting seat's balance would be overwritten.
        syncToPlayer(room.net(), acting);
        m.mp.activePlayerID = c.seat;
        syncFromPlayer(room.net(), c.seat);
    }
    const uint32_t before = w.nextTowerID;
    commandOutcome out = submitCommand(room.commands(), c);
    if (out && c.kind == commandKind::place && w.nextTowerID != before) {
        for (Tower* t : w.towers)
            if (t != nullptr && t->ID == w.nextTowerID) t->OwnerID = c.seat;
        recalculateSynergies(w);  // the links read the owner
    }
    // Has to run for refused commands too, so nothing may return between the first exchange and
    // this one; otherwise the wrong seat would stay active.
    if (swap) {
        syncToPlayer(room.net(), c.seat);
        m.mp.activePlayerID = acting;
        syncFromPlayer(room.net(), acting);
    }
    return out;
}

// Marks the acting seat as done with the briefing. True means that the two-seat rule has dealt
// with it, even for an invalid or already marked seat; false means it doesn't apply.
bool finishCoopBriefing(coopRoom room) {
    const multiplayerState& mp = room.modes().mp;
    coop::coopRuntime& rt = room.runtime();
    if (room.world().gameMode != ModeCoop || !rt.Active) return false;
    // Without a link both seats read at one screen: each marks the seat acting then.
    const int64_t seat = mp.activePlayerID;
    if (!coop::validSeat(seat)) return true;
    const uint8_t bit = coop::seatBit(coop::seatID(seat));
    if ((rt.BriefingReadyMask & bit) != 0) return true;  // sent once
    encounterCommand c;
    c.kind = commandKind::coopBriefing, c.seat = uint8_t(seat);
    // The guest marks its own seat at once; the host's mark is the command's.
    if (mp.conn != nullptr && !mp.isHost) rt.BriefingReadyMask |= bit;
    (void)submitCommand(room.commands(), c);
    return true;
}

// Results are pending while a connected session isn't settled, but a partner that has left ends
// the wait.
bool coopEndResultsPending(coopRoom room) {
    return room.modes().mp.conn != nullptr && !coopTerminalSettled(room) && !room.network().partnerLeft;
}

bool coopPartnerLeft(coopRoom room) { return room.modes().mp.conn != nullptr && room.network().partnerLeft; }

namespace {

// Returns the end-screen proposal if it hasn't run out; at its expiry tick it still counts. The
// pointer leads into the runtime, so use it before the proposal changes.
const coop::coopProposal* livePostgame(coopRoom& room) {
    const coop::coopRuntime& rt = room.runtime();
    const coop::coopProposal& p = rt.Proposal;
    if (p.Kind != coop::coopProposalKind::Postgame || p.ExpiresTick < rt.ControlTick) return nullptr;
    return &p;
}

}  // namespace

// Picks the wording from the live proposal: none standing, one for the other choice, one this seat
// already accepted, or one waiting for its agreement. Any choice other than 1 reads as the next
// operation.
std::string_view coopVoteLabel(coopRoom room, int64_t choice) {
    const bool retry = choice == 1;
    const coop::coopProposal* p = livePostgame(room);
    if (p == nullptr) return retry ? "RETRY TOGETHER" : "NEXT OPERATION";
    if (p->Parameter != choice) return retry ? "CHANGE VOTE: RETRY TOGETHER" : "CHANGE VOTE: NEXT OPERATION";
    const int64_t seat = room.modes().localPlayerID;
    if (coop::validSeat(seat) && (p->AcceptedMask & coop::seatBit(coop::seatID(seat))) != 0)
        return retry ? "VOTED: RETRY TOGETHER" : "VOTED: NEXT OPERATION";
    return retry ? "AGREE: RETRY TOGETHER" : "AGREE: NEXT OPERATION";
}

bool castCoopEndScreenVote(coopRoom room, int64_t choice) {
    const int64_t seat = room.modes().localPlayerID;
    if (!coop::validSeat(seat) || (choice != 1 && choice != 2)) return false;
    encounterCommand c = indexCommand(commandKind::coopVote, choice);
    c.seat = uint8_t(seat);
    // Names the standing proposal so that the rule can match this vote to it; with none, the
    // identifier keeps its default and the rule may start one.
    if (const coop::coopProposal* p = livePostgame(room)) c.proposal = p->ID;
    return !submitCommand(room.commands(), c).refusal;
}

namespace {

// The seat whose commands the scene executes asks under the two-seat rule,
// linked or not: without a link the other seat is the one the seat key
// switches to. A resume waits for both seats only when linked, since a
// paused scene never reads the seat key and alone would stay paused.
bool seatAsks(coopRoom& room, bool alone = true) {
    // Callers that get false here report nullopt, meaning that the two-seat rule doesn't apply.
    return room.world().gameMode == ModeCoop && room.mission() != nullptr && room.runtime().Active &&
           (alone || room.modes().mp.conn != nullptr);
}

// The active seat asks for pause, resume and speed, whereas the end-screen vote uses the local
// player's seat.
int64_t askingSeat(coopRoom& room) { return room.modes().mp.activePlayerID; }

bool submitSeatPauseControl(coopRoom& room, commandKind k) {
    encounterCommand c;
    c.kind = k, c.seat = uint8_t(askingSeat(room));
    return !submitCommand(room.commands(), c).refusal;
}

}  // namespace

// No value means that the two-seat rule doesn't apply; false means that the pause isn't possible
// now or was refused.
std::optional<bool> requestCoopSeatPause(coopRoom room) {
    if (!seatAsks(room)) return std::nullopt;
    const GameState st = room.shell().state;
    if ((st != StatePlaying && st != StateWaveComplete) || !coop::validSeat(askingSeat(room))) return false;
    return submitSeatPauseControl(room, commandKind::pause);
}

// Works as the pause request does, but for an unconnected scene it gives no value.
std::optional<bool> requestCoopSeatResume(coopRoom room) {
    if (!seatAsks(room, false)) return std::nullopt;
    const int64_t seat = askingSeat(room);
    if (room.shell().state != StatePaused || !coop::validSeat(seat)) return false;
    // Asked once: the seat waits for its partner.
    if ((room.runtime().PauseReadyMask & coop::seatBit(coop::seatID(seat))) != 0) return false;
    return submitSeatPauseControl(room, commandKind::resume);
}

// Asks for a speed index from 0 to 4 other than the current one. Lowering the speed, or raising it
// with no matching live proposal, goes out without an identifier; raising to the proposed speed
// carries the proposal's.
std::optional<bool> requestCoopSeatSpeed(coopRoom room, int64_t index) {
    if (!seatAsks(room)) return std::nullopt;
    const int64_t seat = askingSeat(room);
    if (!coop::validSeat(seat) || index < 0 || index > 4 || index == room.GameSpeedIndex()) return false;
    const coop::coopRuntime& rt = room.runtime();
    const coop::coopProposal& p = rt.Proposal;
    encounterCommand c = indexCommand(commandKind::speed, index);
    c.seat = uint8_t(seat);
    // Raising to the speed the partner proposed accepts it, once.
    if (index > room.GameSpeedIndex() && p.Kind == coop::coopProposalKind::Speed && p.Parameter == index &&
        p.ExpiresTick >= rt.ControlTick) {
        // This seat has already agreed, so sending the acceptance again would add nothing.
        if ((p.AcceptedMask & coop::seatBit(coop::seatID(seat))) != 0) return false;
        c.proposal = p.ID;
    }
    return !submitCommand(room.commands(), c).refusal;
}

uint8_t coopMedalsForTerminal(coopRoom room, bool victory) {
    return coop::terminalMedals(room.runtime(), room.mission(), victory, room.world().lives);
}

// ---- the World's hooks ----

bool coopWorldHooks::HelixTwinsRemix() const {
    return part != nullptr && world != nullptr && inCoop(*world, *part) &&
           part->mission()->BossRemixID == "coop_helix_twins_v1";
}

// In the Switchyard the active gate decides the route and the planned one is ignored: gate 0 gives
// route 2 and gate 1 gives route 5.
int64_t coopWorldHooks::SpawnRoute(int64_t route) const {
    if (part == nullptr || world == nullptr || !switchyard(*world, *part)) return route;
    return 3 * int64_t(part->rt.Switchyard.Wire.ActiveGate) + 2;
}

bool coopWorldHooks::OneWaveAtATime() const { return part != nullptr && world != nullptr && switchyard(*world, *part); }

// Tells whether this enemy is the twin being held, using the same generation and window tests as
// the death rule.
bool coopWorldHooks::HeldDown(const Enemy& e) const {
    if (part == nullptr || world == nullptr || part->helixDown.E != &e || !inCoop(*world, *part)) return false;
    return part->helixDown.Generation == e.Generation && part->rt.Tick < part->rt.HelixRecoveryUntilTick;
}

void coopWorldHooks::Released(const Enemy& e) {
    if (part == nullptr || world == nullptr || !inCoop(*world, *part)) return;
    coop::identifyMissionEnemy(part->rt, *part->mission(), missionOf(e));
}

void coopWorldHooks::AtJunction(Enemy& e) const {
    if (part == nullptr || world == nullptr || !switchyard(*world, *part)) return;
    // Acts at path index 1 and just once per enemy, since the passed mark is stored when routing
    // succeeds.
    if (e.CoopRoutePassed || e.PathIndex != 1) return;
    coop::routedEnemy r = routedOf(e);
    if (coop::routeAtJunction(part->rt, worldRoutes(*world), r)) storeRouted(e, r);
}

void coopWorldHooks::MarkSetup(Enemy& e, int64_t seat, uint32_t towerID, double potency, double seconds) {
    if (part == nullptr || world == nullptr || !inCoop(*world, *part)) return;
    coop::applySetupForDuration(part->rt, tagsOf(e), coop::CoopSetupKind::Mark, seat, towerID, potency, seconds);
}

// Uses the same formula as coopSeatCurrencyReward but doesn't ask whether the seats are active.
// Change both together.
int64_t coopWorldHooks::SeatCurrencyReward(int64_t seat, int64_t base) const {
    if (part == nullptr || mp == nullptr || !coop::validSeat(seat) || base < 1) return 0;
    if (part->suites[size_t(seat)].Valid) return base;
    double mult = mp->players[size_t(seat)].StarMods.CurrencyMult;
    if (!(mult > 0) || !std::isfinite(mult)) mult = 1;
    const double v = std::trunc(double(base) * mult);
    return v >= 1e15 ? int64_t(1e15) : int64_t(v);
}

bool coopWorldHooks::InsideBuildZone(uint8_t seat, double x, double y) const {
    // Outside co-op there are no seat zones, so every position is allowed.
    if (part == nullptr || world == nullptr || !inCoop(*world, *part)) return true;
    return coop::insideSeatZone(*part->mission(), seat, x, y);
}

// Rebuilds the links and tower multipliers from nothing, so it can be called again at any time
// without adding up. Pairs are matched first, then techniques and caps are applied, and the
// Gunner's bonus comes last.
void coopWorldHooks::ApplyLinks(World& w) {
    if (part == nullptr) return;
    coop::coopRuntime& rt = part->rt;
    // Done before any mode test, so bonuses from an earlier co-op encounter are cleared in other
    // modes too.
    for (Tower* t : w.towers)
        if (t != nullptr) t->CoopLinkDamageMult = t->CoopLinkRangeMult = t->CoopLinkFireRateMult = 1;
    part->linkCount = 0;
    rt.ActiveLinkCount = 0;
    const data::CoopMissionDef* m = part->mission();
    if (w.gameMode != ModeCoop || m == nullptr) return;
    const bool unison = rt.unisonActive();
    const bool links = std::find(m->Rules.begin(), m->Rules.end(), "resonance_links") != m->Rules.end();
    auto apply = [&](Tower* t, int64_t mult, const data::CoopLinkDef& def) {
        // 10000 is normal potency. A mission's reserve tower keeps it even when its owner has a
        // valid suite.
        int64_t potency = 10000;
        if (!t->CoopMissionReserve && coop::validSeat(t->OwnerID) && part->suites[size_t(t->OwnerID)].Valid)
            potency = part->suites[size_t(t->OwnerID)].LinkPotencyBPS;
        const coop::linkMultipliers b = coop::linkBonus(def, coop::linkFactor(mult, potency));
        // Several links on one tower multiply together; the cap is applied after all of them.
        t->CoopLinkDamageMult *= b.Damage;
        t->CoopLinkRangeMult *= b.Range;
        t->CoopLinkFireRateMult *= b.FireRate;
    };
    for (size_t d = 0; links && d < data::CoopLinkDefs.size(); ++d) {
        const data::CoopLinkDef& def = data::CoopLinkDefs[d];
        const double reach = def.Radius * w.worldScale;
        for (size_t j = 0; j < w.towers.size(); ++j) {
            Tower* a = w.towers[j];
            if (a == nullptr || a->Def == nullptr) continue;
            // Starting at j + 1 visits each pair once per definition. When MaxCoopLinks is reached
            // the rest are dropped, so earlier definitions and towers come first.
            for (size_t k = j + 1; k < w.towers.size() && part->linkCount < MaxCoopLinks; ++k) {
                Tower* b = w.towers[k];
                if (b == nullptr || b->Def == nullptr) continue;
                if (!coop::linkEndpointsMatch(a->Def->ID, a->OwnerID, b->Def->ID, b->OwnerID, def)) continue;
                const double dx = a->Pos.X - b->Pos.X, dy = a->Pos.Y - b->Pos.Y;
                // Compares squares to avoid a root. A distance exactly equal to the reach still
                // links.
                if (dx * dx + dy * dy > reach * reach) continue;
                part->links_[part->linkCount++] = {&def, a, b};
                const int64_t mult = coop::linkMultiplierBPS(def, unison);
                apply(a, mult, def);
                apply(b, mult, def);
            }
        }
    }
    if (links) {
        for (Tower* t : w.towers) {
            if (t == nullptr) continue;
            bool linked = false;
            for (size_t i = 0; i < part->linkCount && !linked; ++i)
                linked = part->links_[i].A == t || part->links_[i].B == t;
            // Runs before the caps, so whatever a suite's technique adds is limited together with
            // the links.
            applyCoopCommandLinkTechnique(*part, *t, linked);
            t->CoopLinkDamageMult = std::min(t->CoopLinkDamageMult, coop::LinkMultiplierCap);
            t->CoopLinkRangeMult = std::min(t->CoopLinkRangeMult, coop::LinkMultiplierCap);
            t->CoopLinkFireRateMult = std::min(t->CoopLinkFireRateMult, coop::LinkMultiplierCap);
        }
        rt.ActiveLinkCount = int64_t(part->linkCount);
        // A negative index means that the mission has no such objective.
        if (const int64_t i = coop::objectiveIndex(*m, "build_links");
            i >= 0 && rt.ActiveLinkCount >= m->Objectives[size_t(i)].RequiredCount)
            coop::completeObjective(rt, *m, "build_links", waveNumber != nullptr ? *waveNumber : 0);
    }
    // The Switchyard's Gunner: its towers in its kill box hit harder.
    if (m->ID != SwitchyardID || !rt.Active || mp == nullptr) return;
    // The kill box is tested in canonical coordinates, so tower positions are converted with the
    // session's origin and scale first.
    multiplayer::match::CanonicalFrame f;
    f.worldOriginX = mp->worldOriginX, f.worldOriginY = mp->worldOriginY;
    f.worldScaleX = mp->worldScaleX, f.worldScaleY = mp->worldScaleY;
    f.phoneWorldScale = w.worldScale;
    for (Tower* t : w.towers) {
        if (t == nullptr) continue;
        const auto p = f.ToCanonical({t->Pos.X, t->Pos.Y});
        // Multiplied after the cap, so this bonus can lift a tower's damage above
        // LinkMultiplierCap.
        if (coop::insideGunnerBox(rt, t->OwnerID, {p.x, p.y})) t->CoopLinkDamageMult *= coop::GunnerBonus;
    }
}

}  // namespace hw::gameplay
