/*
 * Works out whether a match is waiting for its link to recover, sends messages over that link and
 * closes a match. Sending takes its path from what the connection can do, found by dynamic_cast,
 * and turns a refusal into an error. finishVersusRuntime settles an open match before it calls
 * finalizeVersusReplay, so the summary reads the settled result. The terminal and replayFinalized
 * flags on the runtime keep repeated calls from sending or saving twice.
 */
#include "internal/versus/lockstep/scene_runtime.hpp"

#include "internal/core/log.hpp"
#include "internal/core/format.hpp"

namespace hw::versus {

const ErrorCode errVersusTransportUnavailable{"versus transport unavailable"};

namespace {

Error transportError(const char* rest) { return Errorf("%w: %s", Error(errVersusTransportUnavailable), rest); }

bool linkConnected(const versusRuntimeLink& link) { return link.conn != nullptr && link.conn->Connected(); }

multiplayer::Message messageOf(multiplayer::MsgType type, uint8_t sender, std::span<const uint8_t> payload) {
    multiplayer::Message m;
    m.Type = type;
    m.PlayerID = sender;
    m.Payload.assign(payload.begin(), payload.end());
    return m;
}

}  // namespace

bool multiplayerVersusRecoveryPending(const versusSceneRuntime* rt, const versusRuntimeLink& link) {
    // A bot opponent needs no link, so this test comes before the connection test; after it, a
    // null or dropped link would count as pending.
    if (rt != nullptr && rt->botClient) return false;
    if (!linkConnected(link)) return true;
    if (link.isHost) {
        if (link.guestDisconnected) return true;
        return rt != nullptr && rt->reconnectSnapshot;
    }
    return link.disconnected || link.reconnecting;
}

Result<void> sendVersusMessage(const versusRuntimeLink& link, multiplayer::MsgType type, uint8_t sender,
                               std::span<const uint8_t> payload) {
    if (!linkConnected(link)) return Fail(transportError("disconnected"));
    auto m = messageOf(type, sender, payload);
    if (auto* t = dynamic_cast<multiplayer::TrySender*>(link.conn)) {
        if (t->TrySend(m)) return Ok();
        // A refused message is not retried through Send, so the caller sees the full queue as an
        // error.
        return Fail(transportError("reliable queue unavailable"));
    }
    link.conn->Send(m);
    // Send returns nothing, so a link that dropped during the call shows up only by asking again.
    if (link.conn->Connected()) return Ok();
    return Fail(transportError("closed while queuing"));
}

Result<void> sendVersusLeaveNow(const versusRuntimeLink& link) {
    if (!linkConnected(link)) return Fail(transportError("disconnected"));
    if (auto* i = dynamic_cast<multiplayer::ImmediateSender*>(link.conn))
        return i->SendImmediate(messageOf(multiplayer::MsgType::Leave, link.localPlayerID, {}));
    return sendVersusMessage(link, multiplayer::MsgType::Leave, link.localPlayerID, {});
}

void finalizeVersusReplay(versusSceneRuntime* rt, const versusRuntimeServices& services) {
    if (rt == nullptr || rt->replayFinalized || !rt->recorder || rt->replayErr || !rt->host) return;
    const VersusEngine* engine =
        rt->replayViewer && rt->playbackEngine != nullptr ? rt->playbackEngine : &rt->host->Engine();
    if (engine == nullptr || engine->Match() == nullptr) return;
    const uint64_t tick = engine->Match()->Tick();
    if (tick == 0) return;  // nothing stepped yet; a later call can still finalise
    // Set before the steps that can fail, so a failed digest or Finalize is logged and not tried
    // again.
    rt->replayFinalized = true;

    auto digest = engine->GetDigest();
    if (!digest) {
        log::Printf("[VS REPLAY] final digest failed: %v", digest.error().Message());
        return;
    }
    // A digest already recorded for the final tick is not repeated: with 2 recorded and an end at
    // 2 none is added, with 0 and 3 one is.
    if (tick != rt->lastRecordedDigestTick) {
        replay::VersusDigestRecord d;
        d.Tick = tick;
        d.Scope = 255;
        d.Digest = *digest;
        if (auto r = rt->recorder->RecordDigest(d); !r) {
            log::Printf("[VS REPLAY] final digest record failed: %v", r.error().Message());
            return;
        }
        rt->lastRecordedDigestTick = tick;
    }

    replay::VersusSummary s;
    // A win is stored as the seat plus one, so 2 gives seat 1. Any value but 1 or 2, including 0,
    // is written as outcome 3 with seat -1.
    switch (rt->result) {
    case 1:
        s.Outcome = 1;
        s.WinningSeat = 0;
        break;
    case 2:
        s.Outcome = 2;
        s.WinningSeat = 1;
        break;
    default:
        s.Outcome = 3;
        s.WinningSeat = -1;
    }
    const auto views = engine->Views();
    const auto& local = views[rt->localSeat < 2 ? rt->localSeat : 0];
    s.Base.WavesCompleted = local.WaveNumber;
    s.Base.LivesRemaining = local.Foundation.Resources.Integrity;
    s.Base.FinalLives = local.Foundation.Resources.Integrity;
    s.Base.FinalCurrency = local.Foundation.Resources.Currency;
    s.Base.Victory = rt->result == rt->localSeat + 1;
    const auto elapsed = services.now() - rt->startedAt;
    s.Base.DurationSec = std::chrono::duration<double>(elapsed).count();
    s.EndReason = rt->endReason;
    s.EndTick = tick;
    s.FinalStateDigest = *digest;

    auto bytes = rt->recorder->Finalize(s);
    if (!bytes) {
        log::Printf("[VS REPLAY] finalize failed: %v", bytes.error().Message());
        return;
    }
    if (services.save) services.save(versusReplayLevel, std::move(*bytes), services.maxReplays);
}

void finishVersusRuntime(versusSceneRuntime* rt, const versusRuntimeLink& link, bool sendLeave,
                         const versusRuntimeServices& services) {
    if (rt == nullptr || rt->replayViewer) return;
    // A match that already ended keeps its result and end reason and sends no leave, but its
    // replay is still finalised below.
    if (!rt->terminal) {
        rt->leaveConfirm = false;
        rt->terminal = true;
        rt->result = 3;
        rt->endReason = 4;  // the host ended the session
        // The send result is dropped because neither the draw nor the replay depends on it.
        if (sendLeave && linkConnected(link)) (void)sendVersusLeaveNow(link);
    }
    finalizeVersusReplay(rt, services);
}

}  // namespace hw::versus
