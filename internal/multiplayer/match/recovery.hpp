#pragma once

// Connection loss, pause and reconnection, outside the scene. The scene
// calls these once per update with what it sees (commands in) and acts on
// what they answer (events out); the guest's redial runs on a worker.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/match/fullsync.hpp"

namespace hw::multiplayer::match {

using RecoveryClock = std::chrono::steady_clock;
inline constexpr auto FullSyncAckWait = std::chrono::seconds(8);
inline constexpr auto RedialInterval = std::chrono::seconds(2);

// The host's side: live, guest lost, attempting, pending.
class HostRecovery {
public:
    struct Step {
        bool pause = false;          // first lost update: save the scene state, pause
        bool timedOut = false;       // "[MP Host] full sync install timed out; retrying"
        bool sendFullSync = false;   // try one now, answer with Sent or SendRefused
    };
    // lost: the link is down, or the connection reports a recovery the
    // scene has not seen. A versus match with a result never pauses.
    Step Update(bool lost, bool versusDecided, RecoveryClock::time_point now);
    void Sent(FullSyncIdentity sent, RecoveryClock::time_point now);
    void SendRefused(RecoveryClock::time_point now);

    struct AckOutcome {
        enum Kind : uint8_t { Ignored, Mismatched, CommitRefused, Committed } kind = Ignored;
        std::string log;
        // Committed: restore the state saved at the loss and send 13 with this.
        std::vector<uint8_t> ready;
    };
    // Message 11. commit makes the acknowledged epoch the link's own; unset
    // when the connection has no such ability (it commits trivially).
    AckOutcome HandleAck(std::string_view payload, uint64_t linkEpoch, const std::function<bool(uint64_t)>& commit);

    bool ClientDisconnected() const { return clientDisconnected; }
    bool FullSyncPending() const { return pending; }
    bool Recovering() const { return clientDisconnected || pending; }

private:
    bool clientDisconnected = false;
    bool pending = false;
    std::optional<RecoveryClock::time_point> deadline;
    FullSyncIdentity awaited;
};

// Redials every interval until a dial succeeds or it is stopped; reports
// its one outcome. Stopping asks the redial in progress to stop through its
// token and waits for it to end, which a dial honouring it does at once.
class ReconnectWorker {
public:
    using Dial = std::function<Result<void>(std::stop_token)>;
    ReconnectWorker(Dial dial, std::string address, RecoveryClock::duration interval = RedialInterval);
    ~ReconnectWorker();
    ReconnectWorker(const ReconnectWorker&) = delete;
    ReconnectWorker& operator=(const ReconnectWorker&) = delete;

    // The outcome once it is in: an empty error for success.
    std::optional<Result<void>> TakeReport();
    void Stop();
    int Attempts() const;

private:
    void run(std::stop_token st);

    Dial dial;
    std::string address;
    RecoveryClock::duration interval;
    mutable std::mutex mu;
    std::condition_variable_any cv;
    std::optional<Result<void>> report;
    int attempts = 0;
    std::jthread thread;
};

// The guest's side: disconnected until the host's ready commits the
// reconnect; reconnecting while a worker redials.
class GuestRecovery {
public:
    using Dial = ReconnectWorker::Dial;
    explicit GuestRecovery(RecoveryClock::duration interval = RedialInterval) : interval(interval) {}

    // connected: the link is up. dial is set for a LAN client only (the
    // versus bot's and an arena's connections are not redialled).
    void Update(bool connected, const Dial& dial, const std::string& address);
    // Takes the redial task's report when it has left one, without waiting; the
    // link's step does this before reading messages, Update again after.
    void CollectReport();
    // A full sync arrived (recovery pending whatever follows), was installed,
    // or an install failed closed.
    void FullSyncReceived() { disconnected = true; }
    // Entering a match whose link is still to be synchronised.
    void AwaitFullSync() { disconnected = true; }
    void Installed(FullSyncIdentity id) { installed = std::move(id); }
    void FailClosed() { disconnected = true; }

    struct ReadyOutcome {
        enum Kind : uint8_t { Ignored, Mismatched, Abandon, Resumed } kind = Ignored;
        std::string log;  // Abandon: the fail-closed reason
    };
    // Message 13. commit is the connection's CommitFullSync; unset when it
    // has none, which abandons the install.
    ReadyOutcome HandleReady(std::string_view payload, uint64_t linkEpoch, PlayerID localSeat,
                             const std::function<bool(uint64_t)>& commit);

    void Stop();  // leaving: cancels the redial in progress and ends the worker
    bool Disconnected() const { return disconnected; }
    bool Reconnecting() const { return worker != nullptr; }
    bool Recovering() const { return disconnected || worker != nullptr; }
    const FullSyncIdentity& InstalledSync() const { return installed; }

private:
    RecoveryClock::duration interval;
    bool disconnected = false;
    std::unique_ptr<ReconnectWorker> worker;
    FullSyncIdentity installed;
};

// Whether a connected match is recovering: commands are dropped, no state
// frames go out and the update offers only the leave button.
struct RecoveryView {
    bool hasConn = false;
    bool versusDecided = false;
    bool observationPending = false;
    bool connected = false;
    bool isHost = false;
    bool hostRecovering = false;
    bool guestRecovering = false;
};
bool multiplayerRecoveryPending(const RecoveryView& v);

}  // namespace hw::multiplayer::match
