/*
 * Runs one versus match in a single process by passing messages by hand between a host endpoint
 * and a client endpoint, each with its own engine. In each step the local input and the bot's
 * proposal go to the host, the host commits a tick, and the resulting batch is recorded and then
 * applied on the client. The client's acknowledgements and digests go back to the host, and its
 * engine supplies the frames the bot reads. What the bot sends while it is pumped waits in the
 * link until the next step. An error in a step ends the match through the same path as leaving it.
 */
#include "internal/versus/bot/lockstep_match.hpp"

#include <variant>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/buildhash.hpp"
#include "internal/multiplayer/v3rules.hpp"
#include "internal/multiplayer/versuswire.hpp"
#include "internal/replay/format.hpp"
#include "internal/versus/dualstate.hpp"
#include "internal/versus/lockstep/manifest.hpp"

namespace hw::versus {

namespace {

using multiplayer::Message;
using multiplayer::MsgType;

std::string_view textOf(const Message& m) { return {reinterpret_cast<const char*>(m.Payload.data()), m.Payload.size()}; }

// The match's terms: this build's fingerprint, the default rules, an id drawn
// from the seed so that two matches never share one.
multiplayer::MatchManifest botMatchTerms(uint64_t seed, const VersusRules& r) {
    // Both engines, both endpoints and the recorder are built from this one manifest, so a field
    // changed here changes for all of them together.
    multiplayer::MatchManifest m;
    m.Version = 1;
    uint8_t idSource[8];
    // Shifting takes the lowest byte first on any machine, so a seed gives the same id everywhere:
    // seed 0x0102 fills the array with 02 01 and then six zeros.
    for (int i = 0; i < 8; ++i) idSource[i] = uint8_t(seed >> (8 * i));
    uint8_t sum[32];
    digest::SHA256(std::span<const uint8_t>(idSource, 8), sum);
    std::copy(sum, sum + m.MatchID.size(), m.MatchID.begin());
    m.Epoch = 1;
    m.Kind = multiplayer::V3MatchKindVersus;
    m.SeatCount = m.ArenaCount = 2;
    m.RulesVersion = r.Version;
    m.ActionListSchema = m.ActionSchema = m.SnapshotSchema = m.PRNGSchema = 1;
    m.TickRate = r.TickRate;
    m.InputDelayTicks = r.InputDelayTicks;
    m.DigestIntervalTicks = r.DigestIntervalTicks;
    m.MaxUnackedTicks = r.MaxUnackedTicks;
    m.LevelID = uint32_t(versusReplayLevel);
    // The cast keeps the bits, so a seed of 2^63 or more shows as a negative number here.
    m.Seed = static_cast<int64_t>(seed);
    m.Fingerprint = multiplayer::VersusSimFingerprint(multiplayer::VersusBuildHash());
    return m;
}

replay::VersusRecorder recorderFor(const multiplayer::MatchManifest& m, const versusLockstepBotMatchConfig& c,
                                   const VersusRules& rules) {
    // The header is complete before the first tick is recorded. The base part takes its starting
    // currency, lives and wave count from the rules, while the match identity is copied from the
    // manifest so that it agrees with what the endpoints run.
    replay::VersusRecorder rec;
    auto& h = rec.Replay.Header;
    h.Base.GameVersion = c.gameVersion;
    h.Base.Timestamp = c.timestamp;
    h.Base.PlayerName = c.playerName;
    h.Base.PlayerID = c.playerID;
    h.Base.GameMode = 16;
    h.Base.LevelNum = int64_t(m.LevelID);
    h.Base.Seed = m.Seed;
    h.Base.StartCurrency = rules.StartingCurrency;
    h.Base.StartLives = rules.StartingIntegrity;
    h.Base.TotalWaves = rules.AuthoredWaveCount;
    h.Base.CanonicalFloats = true;
    auto& id = h.Match;
    id.MatchID = m.MatchID, id.Epoch = m.Epoch, id.LevelID = m.LevelID, id.Seed = m.Seed;
    id.RulesVersion = m.RulesVersion, id.TickRate = m.TickRate, id.InputDelayTicks = m.InputDelayTicks;
    id.DigestIntervalTicks = m.DigestIntervalTicks, id.MaxUnackedTicks = m.MaxUnackedTicks;
    id.SimulationSchema = m.Fingerprint.SchemaVersion;
    id.ActionListSchema = m.ActionListSchema, id.ActionSchema = m.ActionSchema;
    id.SnapshotSchema = m.SnapshotSchema, id.PRNGSchema = m.PRNGSchema, id.WorkerPolicy = 1;
    id.BuildHash = m.Fingerprint.BuildHash, id.ContentHash = m.Fingerprint.ContentHash;
    id.RulesHash = m.Fingerprint.RulesHash;
    id.Seats[0] = {0, c.playerID, c.playerName};
    id.Seats[1] = {1, "bot", "BOT"};  // the verdict names a bot match's arena 1 "BOT"
    rec.Replay.Streams[0].SeatID = 0;
    rec.Replay.Streams[1].SeatID = 1;
    return rec;
}

// The restriction is applied before the guest loop receives the bot, so it never plans with a
// tower outside the rules' Core Set.
versusBot lockstepArenaBot(uint8_t difficulty, uint64_t seed, const VersusRules& rules) {
    versusBot b = newVersusBot(difficulty, seed);
    versusBotRestrictToArena(b, rules.CoreSet);
    return b;
}

}  // namespace

// The guest's initializer reads the config member because c has already been moved from. This
// relies on the declaration order in the class: config and link come before guest, and must stay
// there.
versusLockstepBotMatch::versusLockstepBotMatch(versusLockstepBotMatchConfig c, versusRuntimeServices s,
                                               const VersusRules& rules)
    : config(std::move(c)), services(std::move(s)), guest(link, lockstepArenaBot(config.difficulty, config.seed, rules)) {}

Result<std::unique_ptr<versusLockstepBotMatch>> versusLockstepBotMatch::New(const versusLockstepBotMatchConfig& c,
                                                                            versusRuntimeServices services) {
    // Refused before anything is built; each later failure also returns before a match object
    // exists, so a caller gets either a complete match or an error.
    if (c.seed == 0) return Fail(Error("versus bot match: seed 0"));
    const VersusRules rules = DefaultVersusRules();
    const auto terms = botMatchTerms(c.seed, rules);
    auto hostEngine = NewVersusEngineForManifest(terms);
    if (!hostEngine) return Fail(Errorf("versus bot match: %w", hostEngine.error()));
    // A second engine from the same terms: the client steps its own replica from the batches and
    // shares no state with the host's engine.
    auto botEngine = NewVersusEngineForManifest(terms);
    if (!botEngine) return Fail(Errorf("versus bot match: %w", botEngine.error()));
    auto host = VersusLockstepHost::New(terms, 0, std::move(*hostEngine));
    if (!host) return Fail(Errorf("versus bot match: %w", host.error()));
    auto client = VersusLockstepClient::New(terms, 1, 0, std::move(*botEngine));
    if (!client) return Fail(Errorf("versus bot match: %w", client.error()));

    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<versusLockstepBotMatch> m(new versusLockstepBotMatch(c, std::move(services), rules));
    m->rt.host.emplace(std::move(*host));
    m->rt.botClient.emplace(std::move(*client));
    m->rt.localSeat = 0;
    m->rt.startedAt = m->services.now();
    m->rt.recorder.emplace(recorderFor(terms, c, rules));
    return m;
}

void versusLockstepBotMatch::fail(const Error& e) {
    // A fault the match cannot recover from ends it as the host ending the
    // session; what was played so far is still recorded.
    log::Printf("[VS BOT] lockstep match stopped: %v", e.Message());
    Finish();
}

// Moves everything the bot sent into a queue, then proposes at most one action for the next tick.
// Three actions sent during one pump therefore go out over three steps, in the order they were
// sent.
Result<void> versusLockstepBotMatch::botProposal() {
    for (const Message& m : link.sent) {
        if (m.Type != MsgType::Action) continue;  // director requests have no lockstep form
        auto p = multiplayer::DecodePayload<multiplayer::ActionPayload>(textOf(m));
        if (!p) return Fail(Errorf("versus bot match: undecodable proposal: %w", p.error()));
        proposals.push_back(std::move(*p));
    }
    link.sent.clear();

    const VersusRules& rules = Engine().Match()->Config().Rules;
    std::vector<VersusAction> list;
    std::optional<multiplayer::ActionPayload> taken;
    if (!proposals.empty()) {
        taken = std::move(proposals.front());
        proposals.pop_front();
        // An action with no versus form, or one the rules cannot canonicalize, leaves the list
        // empty. The proposal is still made, and the action is still kept for its echo, so the bot
        // hears back about it.
        if (auto a = versusBotActionOf(*taken))
            if (auto v = CanonicalizeVersusAction(*a, rules)) list.push_back(*v);
    }
    auto out = rt.botClient->ProposeActionsNext(list);
    if (!out) return Fail(out.error());
    const auto* p = std::get_if<multiplayer::InputProposal>(&out->Payload);
    if (p == nullptr) return Fail(Error("versus bot match: the client proposed no input"));
    // Filed under the tick the client chose for the proposal, which is the key echoCommitted looks
    // up once that tick has been applied.
    if (taken) pending[p->Tick] = std::move(*taken);
    return rt.host->ReceiveProposal(1, *p);
}

// Answers the bot's proposals after the client has applied their ticks, reading the outcome from
// the replica's arena 1. Ticks for which the bot proposed nothing have no entry and get no echo.
void versusLockstepBotMatch::echoCommitted(const VersusCommitResult& clientOut) {
    const VersusEngine& replica = rt.botClient->Engine();
    const VersusSimulation* sim = replica.Simulation(1);
    for (const auto& step : clientOut.Steps) {
        auto it = pending.find(step.Tick);
        if (it == pending.end()) continue;
        auto echo = std::move(it->second);
        pending.erase(it);
        echo.PlayerID = 1;
        bool ok = step.Arenas[1].Applied > 0;
        if (ok && echo.Type == replay::ActionPlace) {
            // A placement counts only if the arena's last placed tower has changed. With lastTower
            // 4 and a new value of 5, the echo is accepted and carries tower 5; if it is still 4,
            // the echo is rejected.
            ok = sim->LastPlacedTower != lastTower;
            echo.TowerID = sim->LastPlacedTower;
        } else if (ok && echo.Type == replay::ActionUpgrade) {
            // Starts over as a refusal and turns true only if the upgraded tower is found in the
            // arena, so an accepted echo carries the level the tower really has.
            ok = false;
            for (const auto& t : sim->Towers)
                if (t.ID == echo.TowerID) ok = true, echo.CommittedLevel = t.Level;
        }
        lastTower = sim->LastPlacedTower;
        echo.Rejected = !ok;
        if (auto json = multiplayer::EncodePayload(echo))
            link.control.TryPush(Message{MsgType::Action, 1, std::vector<uint8_t>(json->begin(), json->end())});
    }
}

// Handles the host's messages in the order they were issued. Any error returned from here stops
// the match.
Result<void> versusLockstepBotMatch::deliver(const VersusCommitResult& hostOut) {
    for (const auto& o : hostOut.Messages) {
        if (const auto* b = std::get_if<multiplayer::TickBatch>(&o.Payload)) {
            // Recorded before the client sees it: the host's engine has
            // stepped, so the file keeps up with it whatever follows.
            uint64_t t = b->FirstTick;
            for (const auto& f : b->Ticks) {
                std::array<replay::VersusCommittedInput, 2> in;
                // A synthesized input (sequence 0) is recorded as no command.
                for (const auto& c : f.Inputs)
                    if (c.SeatID < 2 && c.ProposalSequence != 0) in[c.SeatID] = {c.ProposalSequence, c.Input};
                if (auto r = rt.recorder->RecordCommittedTick(t, b->BatchID, in[0], in[1]); !r) {
                    rt.replayErr = r.error();  // a file missing a tick would not replay
                    return Fail(r.error());
                }
                ++t;
            }
            auto applied = rt.botClient->ApplyTickBatch(*b);
            if (!applied) return Fail(applied.error());
            for (const auto& back : applied->Messages) {
                if (const auto* a = std::get_if<multiplayer::TickAck>(&back.Payload)) {
                    // The acknowledgement goes back within the same step, so the host does not
                    // build up unacknowledged ticks from seat 1.
                    if (auto r = rt.host->ReceiveTickAck(1, *a); !r) return Fail(r.error());
                } else if (const auto* d = std::get_if<multiplayer::StateDigest>(&back.Payload)) {
                    if (auto r = rt.host->ReceiveStateDigest(1, *d); !r) return Fail(r.error());
                }
            }
            echoCommitted(*applied);
        } else if (const auto* d = std::get_if<multiplayer::StateDigest>(&o.Payload)) {
            if (auto r = rt.botClient->ReceiveStateDigest(*d); !r) return Fail(r.error());
        }
    }
    return Ok();
}

// Stores the host engine's digest for the whole match. A failed write is also kept in replayErr,
// as for a missed tick, while a digest that cannot be computed is only returned.
Result<void> versusLockstepBotMatch::recordDigest(uint64_t tick) {
    auto d = Engine().GetDigest();
    if (!d) return Fail(d.error());
    replay::VersusDigestRecord rec;
    rec.Tick = tick;
    rec.Scope = replay::versusScopeMatch;
    rec.Digest = *d;
    if (auto r = rt.recorder->RecordDigest(rec); !r) {
        rt.replayErr = r.error();
        return Fail(r.error());
    }
    rt.lastRecordedDigestTick = tick;
    return Ok();
}

Result<void> versusLockstepBotMatch::Step(std::span<const VersusAction> local) {
    if (rt.terminal) return Ok();
    // The lambda gives all the early returns one exit, so the failure handling below is written
    // once and runs once.
    auto run = [&]() -> Result<void> {
        if (auto r = rt.host->QueueLocalActionsNext(local); !r) {
            // A list the match cannot take is refused alone; the tick goes on without it.
            log::Printf("[VS BOT] local input refused: %v", r.error().Message());
            // The empty list replaces the refused one, so seat 0 still has an input for this tick.
            if (auto e = rt.host->QueueLocalActionsNext({}); !e) return Fail(e.error());
        }
        // Must come before the commit, or the bot's action would miss the tick it was proposed
        // for.
        if (auto r = botProposal(); !r) return r;
        auto out = rt.host->CommitNextTick();
        if (!out) return Fail(out.error());
        if (auto r = deliver(*out); !r) return r;
        const VersusMatch* match = Engine().Match();
        const uint64_t tick = match->Tick();
        if (tick % rt.host->Manifest().DigestIntervalTicks == 0)
            if (auto r = recordDigest(tick); !r) return r;

        // The bot's frames as a live host numbers them: one every third tick.
        if (tick % 3 == 0) {
            // Frames count from 1: ticks 3, 6 and 9 carry frames 1, 2 and 3. Both arenas in a dual
            // state share the number, and only arena 1 is encoded as the guest's own.
            ++frame;
            const auto views = rt.botClient->Engine().Views();
            auto dual = encodeVersusDualState(versusBotArenaFrame(builder, raw, views[0], frame, false),
                                              versusBotArenaFrame(builder, raw, views[1], frame, true));
            if (!dual) return Fail(dual.error());
            link.state.TryPush(Message{MsgType::State, 0, std::move(*dual)});
        }
        // Pumped after the echoes and the frame are queued, so the bot decides on this tick's
        // outcome. The clock is simulated milliseconds worked out from the tick itself, so
        // rounding does not add up: at 60 ticks a second, tick 100 gives 1666.
        if (!guest.pump(tick * 1000 / rt.host->Manifest().TickRate))
            return Fail(Errorf("the bot stopped: %v",
                               guest.LastError() ? guest.LastError()->Message() : std::string("no error")));

        if (match->Result() != versusUndecided) {
            rt.terminal = true;
            rt.result = match->Result();
            // Reason 2 is only for a draw at or past the tick cap. A win at the cap, or a draw
            // before it, gets 1. It is set before the replay is finalized, which is handed this
            // state.
            rt.endReason = tick >= match->Config().Rules.MatchCapTicks && rt.result == versusDraw ? 2 : 1;
            finalizeVersusReplay(&rt, services);
        }
        return Ok();
    };
    auto r = run();
    if (!r) {
        // The match is closed first, and the caller still receives the error.
        fail(r.error());
        return r;
    }
    return Ok();
}

// Reached both from fail and from a caller who leaves. The default link stands in because this
// match has no remote peer.
void versusLockstepBotMatch::Finish() { finishVersusRuntime(&rt, versusRuntimeLink{}, false, services); }

}  // namespace hw::versus
