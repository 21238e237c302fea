/*
 * Turns a finished encounter into one result that both seats show and store. On the host,
 * pumpCoopTerminal builds and encodes it from the scene's figures, keeps it in the room's shared
 * coopTerminalState, stores the local share and sends the encoded bytes whenever the exchange says
 * a send is due. On the guest, handleCoopTerminal decodes, validates and holds the result, then
 * overwrites the end screen with it and stores its own share. The guest acknowledges only after
 * its store succeeded, and that acknowledgement is what lets the host count the encounter as
 * decided. Until x.Built is set, the store, acknowledgement and claims steps leave everything as
 * it is.
 */
#include "internal/scenes/gameplay/coop/terminal.hpp"

#include <algorithm>
#include <limits>

#include "internal/core/log.hpp"
#include "internal/data/enemies.hpp"
#include "internal/coop/rules.hpp"
#include "internal/coop/session.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/coopwire.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/endscreen/state.hpp"
#include "internal/scenes/gameplay/parts/end_rows.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace mp = hw::multiplayer;

namespace {

// The validator refuses a duration above a week; a session left open that
// long still gets its result.
constexpr int64_t maxDurationNanos = int64_t(604'800'000) * 1'000'000;

// Asks only that a connection object exists, not that the link is up; the send paths test
// Connected() themselves. A dropped link therefore does not by itself end the session here.
bool duetSession(coopRoom& room) {
    const multiplayerState& m = room.modes().mp;
    return m.conn != nullptr && m.matchKind == 0 && room.world().gameMode == ModeCoop && room.mission() != nullptr;
}

// installCoopTerminalPresentation writes one of these two states on the guest, so taking the
// host's result makes this true there as well.
bool ended(coopRoom& room) {
    const GameState st = room.shell().state;
    return st == StateVictory || st == StateDefeat;
}

// Creates the state on first use. The other functions read network().terminal directly and take
// null to mean that no result exists yet, so call this only when there is something to record.
coopTerminalState& terminalOf(coopRoom& room) {
    auto& t = room.network().terminal;
    if (!t) t = std::make_shared<coopTerminalState>();
    return *t;
}

// Fits a signed count into 32 unsigned bits: -3 becomes 0 and 5,000,000,000 becomes 4,294,967,295.
// Clamping before the cast matters, since a negative value cast directly would turn into a huge
// one.
uint64_t clampCount(int64_t v) {
    constexpr int64_t most = std::numeric_limits<uint32_t>::max();
    return uint64_t(std::clamp<int64_t>(v, 0, most));
}

// Describes the encounter from this room's own state, for both building and validating. The
// profile pointers are borrowed from the room and are set only once profiles are configured, so
// use the value at once and do not keep it.
coop::terminalEncounter encounterOf(coopRoom& room) {
    const multiplayerState& m = room.modes().mp;
    coop::terminalEncounter e;
    e.Mission = room.mission();
    e.SessionID = m.coopSessionID;
    e.EncounterSerial = m.encounterSerial;
    e.Seed = m.seed;
    e.Difficulty = coop::coopDifficultyFor(room.modes().selectedDifficulty);
    if (const auto* p = coopSessionProfilesOf(room); p != nullptr && m.profilesConfigured)
        e.Profiles = {&(*p)[0], &(*p)[1]};
    return e;
}

// Time for the durable store's back-off. The default is the steady clock, so changing the system
// time neither shortens nor stretches a wait.
std::chrono::steady_clock::time_point nowOf(coopRoom& room) {
    const auto& clock = room.terminalClock();
    return clock ? clock() : std::chrono::steady_clock::now();
}

}  // namespace

// The net room stages (and sanitises) the seats' profiles; co-op reads them there.
void setCoopSessionProfiles(Scene& s, const std::array<mp::ProfileSnapshot, 2>& profiles) {
    setMultiplayerProfiles(s, profiles);
}

// A borrowed pointer into the room's profiles, null until they are staged.
const std::array<mp::ProfileSnapshot, 2>* coopSessionProfilesOf(coopRoom room) {
    const auto& p = room.modes().mp.profiles;
    return p ? &p->seats : nullptr;
}

void setCoopTerminalWritesInline(Scene& s, bool on) { coopRoom(s).terminalWritesInline() = on; }

// Passing an empty function puts nowOf back on the steady clock.
void setCoopTerminalClock(Scene& s, std::function<std::chrono::steady_clock::time_point()> now) {
    coopRoom(s).terminalClock() = std::move(now);
}

// Collects one seat's figures from three places: tower count and damage from the world's towers,
// score, kills and spending from the seat records, and hand-off counts from the co-op runtime. An
// invalid seat gets default stats, and the test comes before the cast because the seat then
// indexes two-element arrays.
mp::CoopTerminalStats coopTerminalStatsForSeat(coopRoom room, int64_t seat) {
    mp::CoopTerminalStats st;
    if (!coop::validSeat(seat)) return st;
    const size_t i = size_t(seat);
    double damage = 0;
    int64_t built = 0;
    for (const Tower* t : room.world().towers) {
        if (t == nullptr || t->OwnerID != seat) continue;
        ++built;
        damage += t->TotalDamage;
    }
    st.DamageDealt = coop::clampCoopStat(damage);
    st.TowersBuilt = clampCount(built);
    const sceneModeStates& m = room.modes();
    // Without active seats the score, kill and spending fields keep their defaults; the tower and
    // hand-off figures are filled either way.
    if (seatsActive(m)) {
        const playerSeat& p = m.mp.players[i];
        st.Score = coop::clampCoopStat(double(p.Score));
        st.EnemiesDefeated = clampCount(room.seatKills()[i]);
        // The acting seat's tallies are the match's working copy.
        const matchState& match = room.world().match;
        // With seat 1 acting, seat 1 reads world().match while seat 0 reads its own player record.
        // Taking both from the records would miss what the acting seat has done in the working
        // copy.
        const bool acting = m.mp.activePlayerID == seat;
        st.CurrencySpent = clampCount(acting ? match.currencySpent : p.MatchCurrencySpent);
        st.AbilityUses = clampCount(acting ? match.abilityUses : p.MatchAbilityUses);
        st.ReprisesUsed = clampCount(acting ? match.reprisesUsed : p.MatchReprisesUsed);
    }
    const coop::coopRuntime& rt = room.runtime();
    st.Handoffs = clampCount(rt.Handoffs[i]);
    st.HandoffSetups = clampCount(rt.HandoffSetups[i]);
    st.HandoffFinishes = clampCount(rt.HandoffFinishes[i]);
    // One counter serves both seats, so each reports the same number; adding the two would count
    // every unison twice.
    st.UnisonContributions = clampCount(rt.UnisonCount);
    return st;
}

mp::CoopTerminalMatch coopTerminalMatchOf(coopRoom room) {
    const World& w = room.world();
    mp::CoopTerminalMatch m;
    // The figures the host's end screen shows: once settled they are the
    // settle's, not the world's, which a defeat's last seconds still add leaks to.
    const endScreenState& e = room.stage().run().endScreen;
    // Both flags are needed for score, kills and leaks, whereas the damage figure below depends on
    // statsFinalized alone.
    const bool settled = e.statsFinalized && e.settled;
    m.Score = coop::clampCoopStat(double(settled ? e.finalScore : w.score));
    // The damage the host's end screen shows: its towers' credited total when that is the larger.
    m.DamageDealt = coop::clampCoopStat(e.statsFinalized ? endScreenShownDamage(e.finalDamageDealt, e.finalTowerTypeStats)
                                                         : w.totalDamageDealt.load());
    m.EnemiesKilled = clampCount(settled ? e.finalEnemiesKilled : w.enemiesKilled);
    // The latest leaks: the end screen names the last one as the killing blow.
    const auto& leaks = settled ? e.finalCoreZizidues : w.coreZizidues;
    // Keeps the tail of the list: with two leaks more than the limit, from is 2 and the two oldest
    // are dropped. The comparison comes first because the unsigned subtraction would wrap on a
    // shorter list.
    const size_t n = leaks.size(), from = n > mp::CoopTerminalMaxLeaks ? n - mp::CoopTerminalMaxLeaks : 0;
    for (size_t i = from; i < n; ++i) m.CoreZizidues.push_back({std::string(leaks[i].EnemyID), clampCount(leaks[i].Wave)});
    return m;
}

// Reads live scene figures, so two calls may give different results. pumpCoopTerminal therefore
// stops calling it once a result is held. It fails, changing nothing, unless the mission and the
// first seat's profile are set and the encounter has ended.
Result<coop::terminalResult> buildCoopTerminalResult(coopRoom room) {
    const coop::terminalEncounter e = encounterOf(room);
    if (e.Mission == nullptr || e.Profiles[0] == nullptr || !ended(room))
        return Fail(Error("DUET terminal prerequisites are incomplete"));
    coop::terminalOutcome o;
    o.Victory = room.shell().state == StateVictory;
    o.Phase = room.runtime().Phase;
    o.Tick = room.runtime().Tick;
    o.ElapsedNanos = std::min<int64_t>(room.endOfLevel().levelElapsedTime.count(), maxDurationNanos);
    o.Medals = coopMedalsForTerminal(room, o.Victory);
    for (int64_t seat = 0; seat < 2; ++seat) o.Stats[size_t(seat)] = coopTerminalStatsForSeat(room, seat);
    o.Match = coopTerminalMatchOf(room);
    return coop::buildTerminalResult(e, o);
}

// The expected side comes from this room's own state and not from the message, so the host's
// result is checked against what the guest itself was playing.
Result<void> validateCoopTerminalForEncounter(coopRoom room, const coop::terminalResult& r) {
    return coop::validateTerminalForEncounter(encounterOf(room), r);
}

// Combines the fields both seats share with the local seat's own suite, XP and crystals. A local
// player id that is no valid seat gives nullopt, and persistLocalCoopTerminal then reports false
// without touching the store.
std::optional<save::CoopMatchResult> localCoopSaveResult(coopRoom room, const coop::terminalResult& r) {
    const int64_t seat = room.modes().localPlayerID;
    if (!coop::validSeat(seat)) return std::nullopt;
    const auto& mine = r.Seats[size_t(seat)];
    save::CoopMatchResult out;
    out.SessionID = r.SessionID;
    out.ResultNonce = r.ResultNonce;
    out.OperationID = r.OperationID;
    out.Difficulty = r.Difficulty;
    out.CommandSuiteID = mine.CommandSuiteID;
    out.Completed = r.Victory;
    out.XPDelta = mine.XPDelta;
    out.CrystalDelta = mine.CrystalDelta;
    // Keeps the low three bits only: 13 (binary 1101) becomes 5 (binary 101).
    out.Medals = r.Medals & 7;
    out.StoryFlags = r.StoryFlags;
    out.CosmeticUnlocks = r.CosmeticUnlocks;
    return out;
}

// Sends nothing on the host, while disconnected or before a result is held. Skipping is harmless
// because persistLocalCoopTerminal calls this again on later pumps.
void sendCoopTerminalAck(coopRoom room) {
    multiplayerState& m = room.modes().mp;
    const auto& t = room.network().terminal;
    if (m.conn == nullptr || m.isHost || !m.conn->Connected() || !t || !t->x.Built) return;
    auto bytes = mp::MarshalCoopTerminalAck(t->x.Held.SessionID, t->x.Held.ResultNonce);
    if (!bytes) return;
    m.conn->Send(mp::Message{mp::MsgType::DuetTerminalAck, uint8_t(room.modes().localPlayerID),
                             std::vector<uint8_t>(bytes->begin(), bytes->end())});
}

// Runs on every pump and on each accepted message, so it must bear repetition: the store step is
// skipped once LocalPersisted is set, and a guest then only acknowledges again.
bool persistLocalCoopTerminal(coopRoom room) {
    const auto& held = room.network().terminal;
    if (!held || !held->x.Built) return false;
    coopTerminalState& t = *held;
    if (!t.x.LocalPersisted) {
        auto local = localCoopSaveResult(room, t.x.Held);
        if (!local) return false;
        // The cast gives null when the save manager does not offer durable results, and that null
        // is handed to the store as it is.
        auto* writer = dynamic_cast<coop::coopDurableResultWriter*>(room.host().saveManager);
        // Passed on before each store attempt, so a change of the setting after the state was
        // created still takes effect.
        t.store.writeInline(room.terminalWritesInline());
        const bool stored = t.store.store(writer, *local, nowOf(room));
        t.application = t.store.application();
        if (!stored) {
            t.error = t.store.error();
            return false;
        }
        t.error.clear();
        coop::noteStored(t.x, room.modes().localPlayerID);
        if (const auto* xp = dynamic_cast<const coop::coopCommandXPReader*>(room.host().saveManager))
            t.currentSuiteXP = xp->GetCoopCommandXP(local->CommandSuiteID);
    }
    // Reached only with the result stored, now or earlier, so an acknowledgement is never sent for
    // a result this seat failed to save.
    if (!room.modes().mp.isHost) sendCoopTerminalAck(room);
    return true;
}

// Also runs when the host resends the same result, so it assigns totals and clears lists before
// filling them; adding to the old values would double the figures.
void installCoopTerminalPresentation(coopRoom room, const coop::terminalResult& r) {
    endOfLevelRoom end = room.stage();
    sceneEndOfLevelState& run = end.run();
    room.shell().state = r.Victory ? StateVictory : StateDefeat;
    run.rewardGiven = true;
    run.endScreen.victoryDelayTimer = 0;
    run.endScreen.defeatDelayTimer = 0;
    World& w = room.world();
    const int64_t seat = room.modes().localPlayerID;
    if (coop::validSeat(seat)) run.crystalsAwarded = r.Seats[size_t(seat)].CrystalDelta;
    // The figures are the encounter's, as the host's end screen shows them;
    // a result without them gives the seats' sums and the last frame's score.
    auto whole = [](uint64_t v) { return int64_t(std::min<uint64_t>(v, uint64_t(std::numeric_limits<int64_t>::max()))); };
    // Without match figures, the seats' kills and damage are summed, so 40 and 25 kills show as
    // 65. The leak list then stays empty.
    mp::CoopTerminalMatch match;
    if (r.Match) {
        match = *r.Match;
    } else {
        // Raised to zero before the cast, as a negative score would otherwise become an enormous
        // unsigned one.
        match.Score = uint64_t(std::max<int64_t>(0, w.score));
        for (const auto& seatResult : r.Seats) {
            match.EnemiesKilled += seatResult.Stats.EnemiesDefeated;
            match.DamageDealt += seatResult.Stats.DamageDealt;
        }
    }
    w.score = run.endScreen.finalScore = whole(match.Score);
    w.enemiesKilled = run.endScreen.finalEnemiesKilled = whole(match.EnemiesKilled);
    run.endScreen.finalDamageDealt = double(match.DamageDealt);
    w.totalDamageDealt.store(run.endScreen.finalDamageDealt);
    endScreenState& e = run.endScreen;
    e.finalCoreZizidues.clear();
    e.finalZiziduByType.clear();
    // Fills two lists at once: one entry per leak in order, and one tally per type in order of
    // first appearance. Leaks A, B, A give three entries, and the tallies A 2 and B 1.
    for (const mp::CoopTerminalLeak& z : match.CoreZizidues) {
        const data::EnemyDef* d = data::GetEnemy(z.EnemyID);
        if (d == nullptr) continue;  // a type this build does not know has no name to show
        e.finalCoreZizidues.push_back({d->ID, d->Name, whole(z.Wave)});
        auto at = std::find_if(e.finalZiziduByType.begin(), e.finalZiziduByType.end(),
                               [&](const ziziduStat& t) { return t.EnemyID == d->ID; });
        if (at == e.finalZiziduByType.end())
            e.finalZiziduByType.push_back({d->ID, d->Name, 1});
        else
            ++at->Count;
    }
    // Capped before multiplying: a week of milliseconds is 604,800,000,000,000 nanoseconds and
    // fits, while an unbounded value could overflow. For instance, 90,000 ms becomes 90 seconds.
    run.levelElapsedTime = std::chrono::nanoseconds(int64_t(std::min<uint64_t>(r.DurationMillis, 604'800'000)) * 1'000'000);
    // Each seat's count is capped before the addition, so the sum cannot wrap whatever numbers
    // arrive.
    run.endScreen.finalTotalTowers = int64_t(std::min<uint64_t>(r.Seats[0].Stats.TowersBuilt, UINT32_MAX) +
                                             std::min<uint64_t>(r.Seats[1].Stats.TowersBuilt, UINT32_MAX));
    run.endScreen.statsFinalized = true;
    end.computeZiziduStats(e.finalZiziduStats);
    coop::coopRuntime& rt = room.runtime();
    for (size_t i = 0; i < 2; ++i) {
        const auto& st = r.Seats[i].Stats;
        rt.Handoffs[i] = int64_t(std::min<uint64_t>(st.Handoffs, UINT32_MAX));
        rt.HandoffSetups[i] = int64_t(std::min<uint64_t>(st.HandoffSetups, UINT32_MAX));
        rt.HandoffFinishes[i] = int64_t(std::min<uint64_t>(st.HandoffFinishes, UINT32_MAX));
    }
    // The guest never settles an encounter of its own: the end screen's
    // figures are formatted from the host's result.
    buildEndScreenTextCache(end);
}

// Checks run from cheap to binding: role and session, decoding, validation, then the exchange's
// decision. The scene is changed only after all of them pass. True means the result was accepted,
// not that it was saved; a failed store is retried by the pump.
bool handleCoopTerminal(coopRoom room, std::string_view payload) {
    if (room.modes().mp.isHost || !duetSession(room)) return false;
    auto r = mp::DecodeCoopTerminalResult(payload);
    if (!r) {
        log::Printf("[DUET Client] rejected terminal result: %v", r.error());
        return false;
    }
    if (auto v = validateCoopTerminalForEncounter(room, *r); !v) {
        log::Printf("[DUET Client] rejected terminal result: %v", v.error());
        return false;
    }
    // Fetched only after validation, so a refused message does not create a terminal state.
    coopTerminalState& t = terminalOf(room);
    switch (coop::guestTakeTerminal(t.x, *r)) {
        case coop::terminalReceipt::Competing:
            log::Print("[DUET Client] rejected competing terminal result for one encounter");
            return false;
        case coop::terminalReceipt::Conflicting:
            log::Printf("[DUET Client] rejected conflicting resend for terminal nonce %q", r->ResultNonce);
            return false;
        case coop::terminalReceipt::Taken:
        case coop::terminalReceipt::SameAgain: break;
    }
    // A repeat of the held result takes this path too, which lets the store step below answer the
    // resend with a fresh acknowledgement.
    installCoopTerminalPresentation(room, t.x.Held);
    (void)persistLocalCoopTerminal(room);
    return true;
}

bool handleCoopTerminalAck(coopRoom room, uint8_t fromPlayer, std::string_view payload) {
    const auto& t = room.network().terminal;
    // Seat 1 is the guest; an acknowledgement from another seat, or one arriving before a result
    // is held, is dropped without a log line.
    if (!room.modes().mp.isHost || fromPlayer != 1 || !t || !t->x.Built) return false;
    if (coop::hostTakeAck(t->x, fromPlayer, payload)) return true;
    log::Print("[DUET Host] ignored mismatched terminal ACK");
    return false;
}

// A guest has nothing to build, so it only retries its store and acknowledgement and returns true.
// The host path needs m.conn to be set once a result is held.
bool pumpCoopTerminal(coopRoom room) {
    multiplayerState& m = room.modes().mp;
    if (!m.isHost) {
        (void)persistLocalCoopTerminal(room);
        return true;
    }
    // A reference to the room's pointer, not a copy: when terminalOf creates the state below, the
    // later tests see it. A copied null would end this pump before storing and sending.
    const auto& existing = room.network().terminal;
    if ((!existing || !existing->x.Built) && ended(room)) {
        coopTerminalState& t = terminalOf(room);
        auto r = buildCoopTerminalResult(room);
        // Encoded before anything is marked built, and before the result is moved away. On failure
        // Built stays false, so the next pump tries again while the error text remains for the
        // status line.
        auto bytes = r ? mp::MarshalCoopTerminalResult(*r) : Result<std::string>(Fail(r.error()));
        if (!bytes) {
            t.error = bytes.error().Message();
            return false;
        }
        t.x.Built = true;
        t.x.Held = std::move(*r);
        t.wire = std::move(*bytes);
        t.error.clear();
    }
    if (!existing || !existing->x.Built) return true;
    coopTerminalState& t = *existing;
    (void)persistLocalCoopTerminal(room);
    // Resends reuse the bytes encoded at build time, so the guest receives the same result and not
    // a rebuilt one that could conflict. The local store's outcome is ignored above, so a failing
    // save on the host does not hold back the guest's copy.
    if (coop::hostTerminalSendDue(t.x, m.conn->Connected()))
        m.conn->Send(mp::Message{mp::MsgType::DuetTerminal, 0, std::vector<uint8_t>(t.wire.begin(), t.wire.end())});
    return true;
}

// Ok also covers having nothing to apply, with no held result or no staged profiles. Otherwise it
// works in place on the array coopSessionProfilesOf exposes, so the next encounter starts from the
// updated profiles.
Result<void> applyCoopResultClaimsToSessionProfiles(coopRoom room) {
    const auto& t = room.network().terminal;
    auto& p = room.modes().mp.profiles;
    if (!t || !t->x.Built || !p) return Ok();
    return coop::applyResultToSessionProfiles(t->x.Held, p->seats);
}

bool coopTerminalSettled(coopRoom room) {
    const auto& t = room.network().terminal;
    return t && t->x.settled(room.modes().mp.isHost);
}

// A partner who left decides an ended encounter at once, stored or not. While the partner is
// present a guest gets false, even after saving its own share.
bool coopEncounterDecided(coopRoom room) {
    if (!duetSession(room) || !ended(room)) return false;
    if (room.network().partnerLeft) return true;
    // Only the host knows the guest stored the result: its acknowledgement says so.
    return room.modes().mp.isHost && coopTerminalSettled(room);
}

// Non-null does not mean a result is held: a failed build leaves a state with only its error, so
// check x.Built before reading x.Held.
const coopTerminalState* coopTerminalOf(sceneView s) { return s.coop().network().terminal.get(); }

std::string_view coopResultStatus(sceneView s) {
    const sceneModeStates& m = s.modeStates();
    const coopTerminalState* t = coopTerminalOf(s);
    // Stands in for a missing state. Being static it outlives the call, so a returned view into
    // its text would stay valid.
    static const coopTerminalState none;
    const coopTerminalState& at = t != nullptr ? *t : none;
    const uint64_t until = s.endOfLevel().endScreen.coopAbandonConfirmUntil;
    // Zero means not armed, and the last tick is included: with until at 500, the confirmation
    // still holds at ControlTick 500 and lapses at 501.
    const bool armed = until != 0 && until >= s.coop().runtime().ControlTick;
    return coop::terminalPersistenceStatus(at.x, m.mp.isHost, m.mp.conn != nullptr, armed, at.error);
}

}  // namespace hw::gameplay
