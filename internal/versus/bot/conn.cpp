/*
 * Plays both ends of a loopback match link in one process. newVersusBotConn starts the host and
 * returns, while a task joins the guest, runs the handshake and then pumps the bot's guest loop
 * until the link closes. The flag closed, guarded by mu, ends the waits, and doneCV wakes those
 * that sleep on it. Locks nest in the order botMu, reconnectMu, mu, because a reconnection runs
 * inside the loop's step; code holding mu must not take the other two.
 */
#include "internal/versus/bot/conn.hpp"

#include <chrono>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/lobby.hpp"

namespace hw::versus {

namespace {

using namespace std::chrono_literals;
using multiplayer::Message;
using multiplayer::MsgType;

// Byte limits on the encoded JSON, checked before sending; a payload of exactly the limit passes.
constexpr size_t helloLimit = 65536, gameStartLimit = 262144;


std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string_view text(const Message& m) { return {reinterpret_cast<const char*>(m.Payload.data()), m.Payload.size()}; }

// The record as JSON of at most limit bytes; a failure is the step's own
// message wrapping its cause.
template <class R>
Result<std::string> encodeBounded(const R& r, size_t limit, const char* failure) {
    auto json = multiplayer::EncodePayload(r);
    if (!json) return Fail(Errorf(failure, json.error()));
    if (json->size() > limit) return Fail(Errorf(failure, Errorf("payload exceeds %d bytes", limit)));
    return json;
}

multiplayer::VersusLobbyContract contract() { return multiplayer::LocalVersusLobbyContract(); }

bool contractOK(const std::optional<multiplayer::VersusLobbyContract>& c) {
    return bool(multiplayer::ValidateVersusLobbyContract(c, contract()));
}

}  // namespace

// Polls the queue each millisecond. The queue is tried before stop and the deadline, so a message
// already there is delivered even with a wait of zero.
Result<Message> recvVersusBotHandshakeMessage(multiplayer::BoundedQueue<Message>& q, std::string_view label,
                                              std::chrono::milliseconds wait, const std::function<bool()>& stop) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (auto m = q.TryPop()) return std::move(*m);
        if (stop && stop()) return Fail(Errorf("versus bot: closed while waiting for %s", label));
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(1ms);
    }
    return Fail(Errorf("versus bot: timed out waiting for %s", label));
}

// Fails only when the host cannot start listening. Trouble in joining or in the handshake shows up
// later through LinkState and LastError.
Result<std::unique_ptr<versusBotConn>> newVersusBotConn(uint8_t difficulty, uint64_t seed) {
    std::unique_ptr<versusBotConn> c(new versusBotConn());
    c->host = std::make_unique<multiplayer::Server>();
    auto port = c->host->Start("127.0.0.1");
    if (!port) {
        c->host->Close();
        return Fail(Errorf("versus bot: start loopback host: %w", port.error()));
    }
    c->addr = Sprintf("127.0.0.1:%d", *port);
    c->guest = std::make_unique<multiplayer::Client>();
    // The handshake waits on the sockets, so it runs on the task too.
    versusBotConn* self = c.get();
    // The task keeps a plain pointer to the link. This holds because the destructor joins the task
    // before the members go away.
    c->task = std::jthread([self, difficulty, seed] {
        auto r = self->handshake(difficulty, seed);
        {
            // State and error change under one lock, so a caller that sees Failed also finds the
            // error. The lock is released before shutdown, which takes mu itself.
            std::lock_guard l(self->mu);
            self->linkState = r ? versusBotLinkState::Ready : versusBotLinkState::Failed;
            if (!r && !self->lastError) self->lastError = r.error();
        }
        if (!r) {
            self->shutdown();
            return;
        }
        self->runGuest();
    });
    return c;
}

// One thread drives both ends, so each send is followed by the receive on the opposite end. Both
// messages are decoded and checked again after the trip, and the loop is created only once both
// have passed.
Result<void> versusBotConn::handshake(uint8_t difficulty, uint64_t seed) {
    versusBotConn* c = this;
    // Lets Close cut a handshake wait short instead of sitting out its whole time limit.
    auto stopped = [this] {
        std::lock_guard l(mu);
        return closed;
    };
    if (auto r = c->guest->ConnectWithJoinCode(c->addr, c->host->JoinCode()); !r)
        return Fail(Errorf("versus bot: connect loopback guest: %w", r.error()));

    multiplayer::ClientHelloPayload hello;
    hello.ProtocolVersion = multiplayer::ProtocolVersion;
    hello.ContentHash = multiplayer::ContentTableHash();
    hello.Versus = contract();
    auto helloJSON = encodeBounded(hello, helloLimit, "versus bot: encode client hello: %w");
    if (!helloJSON) return Fail(helloJSON.error());
    c->guest->Send(Message{MsgType::ClientHello, 0, bytes(*helloJSON)});
    auto got = recvVersusBotHandshakeMessage(c->host->Recv(), "client hello", versusBotHandshakeWait, stopped);
    if (!got) return Fail(got.error());
    // The guest sends the hello with player id 0, but the host side must receive it as player 1.
    if (got->Type != MsgType::ClientHello || got->PlayerID != 1)
        return Fail(Errorf("versus bot: invalid loopback client hello type=%d actor=%d", uint8_t(got->Type),
                           got->PlayerID));
    auto decodedHello = multiplayer::DecodePayload<multiplayer::ClientHelloPayload>(text(*got));
    if (!decodedHello || decodedHello->ProtocolVersion != uint32_t(multiplayer::ProtocolVersion) ||
        decodedHello->ContentHash != multiplayer::ContentTableHash() || !contractOK(decodedHello->Versus))
        return Fail(Error("versus bot: loopback client hello failed VS validation"));

    multiplayer::GameStartPayload start;
    start.ProtocolVersion = multiplayer::ProtocolVersion;
    start.LevelID = 200;
    start.HostID = 0;
    start.MatchKind = 1;
    start.MapMode = "versus";
    start.ContentHash = multiplayer::ContentTableHash();
    // The seed travels as a signed number, so one above the signed range turns negative. The check
    // below compares the same signed form, while newVersusBot gets the unsigned original.
    start.Seed = static_cast<int64_t>(seed);
    start.Versus = contract();
    auto startJSON = encodeBounded(start, gameStartLimit, "versus bot: encode game start: %w");
    if (!startJSON) return Fail(startJSON.error());
    c->host->Send(Message{MsgType::GameStart, 0, bytes(*startJSON)});
    auto gs = recvVersusBotHandshakeMessage(c->guest->Recv(), "game start", versusBotHandshakeWait, stopped);
    if (!gs) return Fail(gs.error());
    if (gs->Type != MsgType::GameStart)
        return Fail(Errorf("versus bot: invalid loopback game start type=%d", uint8_t(gs->Type)));
    auto decodedStart = multiplayer::DecodePayload<multiplayer::GameStartPayload>(text(*gs));
    if (!decodedStart || decodedStart->ProtocolVersion != uint32_t(multiplayer::ProtocolVersion) ||
        decodedStart->ContentHash != multiplayer::ContentTableHash() || decodedStart->Seed != start.Seed ||
        decodedStart->LevelID != 200 || decodedStart->HostID != 0 || decodedStart->MatchKind != 1 ||
        decodedStart->MapMode != "versus" || !contractOK(decodedStart->Versus))
        return Fail(Error("versus bot: loopback game start failed VS validation"));
    c->clientHello = std::move(*decodedHello);
    c->gameStart = std::move(*decodedStart);
    std::lock_guard b(botMu);
    // The loop takes the decoded game start, so that must be stored first. Its reconnect callback
    // runs during pump with botMu held, hence reconnectGuest must not lock botMu.
    c->loop.emplace(*c->guest, newVersusBot(difficulty, seed), [c](bool force) { return c->reconnectGuest(force); },
                    c->gameStart, [c] { return c->host->Connected(); });
    return Ok();
}

bool versusBotConn::FirstReady() {
    std::lock_guard l(mu);
    // Asking too early does not use up the notice: readyNoticed is set only once the link is
    // Ready.
    if (linkState != versusBotLinkState::Ready || readyNoticed) return false;
    readyNoticed = true;
    return true;
}

versusBotLinkState versusBotConn::LinkState() const {
    std::lock_guard l(mu);
    return linkState;
}

versusBotConn::~versusBotConn() { Close(); }

// Steps the loop with the milliseconds since this function began, so the bot's clock starts near
// zero after the handshake, not at the creation of the link.
void versusBotConn::runGuest() {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock l(mu);
            if (closed) return;
        }
        bool ok = true;
        {
            std::lock_guard b(botMu);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            ok = loop->pump(uint64_t(ms.count()));
            if (!ok) {
                // A reconnection that ends because the link was closed is no failure.
                std::lock_guard l(mu);
                // Keeps the first error. mu is taken here while botMu is held, which fixes their
                // order.
                if (!lastError && !closed && loop->LastError()) lastError = *loop->LastError();
            }
        }
        if (!ok) {
            // Not Close, since this is the task itself; joining is left to the owner's thread.
            shutdown();
            return;
        }
        std::unique_lock l(mu);
        // Sets the pause between steps. The predicate also covers a close that came before the
        // wait began, so no wake-up is missed.
        doneCV.wait_for(l, 2ms, [&] { return closed; });
    }
}

bool redialVersusBotGuest(multiplayer::Client& guest, const std::string& addr,
                          const std::function<bool(std::chrono::milliseconds)>& pause,
                          std::chrono::milliseconds attempt) {
    for (;;) {
        if (guest.ReconnectContext(attempt, addr)) return true;
        // The pause follows a failed attempt, so the first dial goes out at once. There is no
        // limit on the number of attempts.
        if (pause(versusBotReconnectPause)) return false;
    }
}

bool awaitVersusBotHost(const std::function<bool()>& hostConnected,
                        const std::function<bool(std::chrono::milliseconds)>& wait, std::chrono::milliseconds limit,
                        const std::function<std::chrono::steady_clock::time_point()>& now) {
    const auto until = now() + limit;
    for (;;) {
        // Asked ahead of the deadline, so a host that is already back counts even with a limit of
        // zero.
        if (hostConnected()) return true;
        if (now() >= until || wait(std::chrono::milliseconds(1))) return false;
    }
}

// Runs on the link's task, inside the guest loop's step, which has already
// logged the drop and forgotten what the old socket had pending.
bool versusBotConn::reconnectGuest(bool force) {
    if (!host || !guest) return false;
    std::lock_guard r(reconnectMu);
    {
        std::lock_guard l(mu);
        if (closed) return false;
    }
    // Without force, a link that is up on both ends needs no new dial. With force it is dialled
    // again regardless.
    if (!force && host->Connected() && guest->Connected()) return true;
    {
        std::lock_guard l(mu);
        // Checked again because mu was free during the liveness test. The flag is set before
        // dialling and stays set if the dial is given up.
        if (closed) return false;
        recoveryNeedsObservation = true;
    }
    const bool back = redialVersusBotGuest(*guest, addr, [this](std::chrono::milliseconds wait) {
        std::unique_lock l(mu);
        return doneCV.wait_for(l, wait, [&] { return closed; });
    });
    if (!back) return false;
    // The answer is not used: the guest has already resumed, and this merely bridges the gap until
    // the host agrees. A wait that runs out still counts as a reconnection.
    awaitVersusBotHost([this] { return host->Connected(); }, [this](std::chrono::milliseconds wait) {
        std::unique_lock l(mu);
        return doneCV.wait_for(l, wait, [&] { return closed; });
    });
    std::lock_guard l(mu);
    ++reconnectCount;
    return true;
}

void versusBotConn::shutdown() {
    // Runs once however many callers there are; a second one waits for the first to finish. closed
    // is set before the ends close, so a redial that fails because of it stops instead of trying
    // again. mu is free while they close, so the state getters are not held up.
    std::call_once(closeOnce, [&] {
        {
            std::lock_guard l(mu);
            closed = true;
        }
        doneCV.notify_all();
        if (guest) guest->Close();
        if (host) host->Close();
    });
}

void versusBotConn::Close() {
    shutdown();
    // A thread cannot join itself, so a call from the task skips the join. A repeated Close finds
    // nothing left to join.
    if (task.joinable() && task.get_id() != std::this_thread::get_id()) task.join();
}

bool versusBotConn::Connected() const {
    if (!host || !guest) return false;
    std::lock_guard l(mu);
    // A socket pair that is up but still in its handshake reports false here.
    return !closed && linkState == versusBotLinkState::Ready && host->Connected() && guest->Connected();
}

bool versusBotConn::RecoveryObservationPending() const {
    std::lock_guard l(mu);
    return !closed && recoveryNeedsObservation;
}

bool versusBotConn::ConsumeRecoveryObservation() {
    // Test and reset share one lock, so a single recovery is handed to one caller. Two
    // reconnections before the flag is consumed are seen as one.
    std::lock_guard l(mu);
    if (closed || !recoveryNeedsObservation) return false;
    recoveryNeedsObservation = false;
    return true;
}

std::optional<Error> versusBotConn::LastError() const {
    // The error is copied out under the lock, so the caller's value does not change if the task
    // records one later.
    std::lock_guard l(mu);
    return lastError;
}

uint64_t versusBotConn::ReconnectCount() const {
    // Counts completed redials; one abandoned because the link closed is not included.
    std::lock_guard l(mu);
    return reconnectCount;
}

}  // namespace hw::versus
