#pragma once

// The bot's loopback connection: a LAN host on 127.0.0.1 and a guest joined
// to it with the lobby's handshake, the handshake and then the bot's guest
// loop on a task of its own, and the host side handed to the scene as its
// connection, so the scene cannot tell the bot from a remote player. The
// link reports itself connected only once the handshake has passed.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/versus/bot/guest.hpp"

namespace hw::versus {

enum class versusBotLinkState : uint8_t { Pending, Ready, Failed };

class versusBotConn final : public multiplayer::Conn,
                            public multiplayer::SessionEpocher,
                            public multiplayer::SessionEpochCommitter,
                            public multiplayer::RecoveryObserver {
public:
    ~versusBotConn() override;

    void Close() override;
    bool Connected() const override;
    multiplayer::BoundedQueue<multiplayer::Message>& Recv() override { return host->Recv(); }
    multiplayer::BoundedQueue<multiplayer::Message>& RecvPresence() override { return host->RecvPresence(); }
    multiplayer::BoundedQueue<multiplayer::Message>* RecvState() override { return nullptr; }
    void Send(const multiplayer::Message& m) override { host->Send(m); }
    void SendPresence(const multiplayer::Message& m) override { host->SendPresence(m); }
    uint64_t SessionEpoch() const override { return host->SessionEpoch(); }
    bool CommitSessionEpoch(uint64_t epoch) override { return host->CommitSessionEpoch(epoch); }
    bool RecoveryObservationPending() const override;
    bool ConsumeRecoveryObservation() override;

    // Pending while the handshake runs on the task; Failed with LastError.
    versusBotLinkState LinkState() const;
    // True once: the first time it is asked after the handshake passed.
    bool FirstReady();
    std::optional<Error> LastError() const;
    uint64_t ReconnectCount() const;
    const std::string& Address() const { return addr; }

private:
    friend Result<std::unique_ptr<versusBotConn>> newVersusBotConn(uint8_t difficulty, uint64_t seed);
    versusBotConn() = default;
    Result<void> handshake(uint8_t difficulty, uint64_t seed);
    void runGuest();
    bool reconnectGuest(bool force);
    void shutdown();

    std::unique_ptr<multiplayer::Server> host;
    std::unique_ptr<multiplayer::Client> guest;
    std::string addr;
    std::optional<versusBotGuest> loop;  // under botMu
    std::mutex reconnectMu;               // held for a whole reconnection
    mutable std::mutex botMu, mu;
    std::condition_variable doneCV;
    bool closed = false;  // under mu
    versusBotLinkState linkState = versusBotLinkState::Pending;  // under mu
    bool readyNoticed = false;                                    // under mu
    bool recoveryNeedsObservation = false;
    uint64_t reconnectCount = 0;
    std::optional<Error> lastError;
    multiplayer::ClientHelloPayload clientHello;
    multiplayer::GameStartPayload gameStart;
    std::once_flag closeOnce;
    std::jthread task;
};

// Listens on loopback and returns at once; the guest joins on the link's task.
Result<std::unique_ptr<versusBotConn>> newVersusBotConn(uint8_t difficulty, uint64_t seed);

// The next handshake message of the queue, waiting at most `wait` or until
// `stop` answers true; past it "versus bot: timed out waiting for <label>",
// and the link fails and closes both ends.
inline constexpr std::chrono::milliseconds versusBotHandshakeWait{3000};
Result<multiplayer::Message> recvVersusBotHandshakeMessage(multiplayer::BoundedQueue<multiplayer::Message>& q,
                                                           std::string_view label,
                                                           std::chrono::milliseconds wait = versusBotHandshakeWait,
                                                           const std::function<bool()>& stop = {});

// A reconnection's attempts: each given up after this long, so that a host
// that keeps the socket without answering costs one attempt, not the dial's
// own time-out; failed ones this far apart.
inline constexpr std::chrono::milliseconds versusBotReconnectAttempt{3000}, versusBotReconnectPause{100};

// Re-dials the guest with its resume ticket until an attempt succeeds
// (true) or `pause`, the wait after a failed one, answers that the link is
// closing (false). Closing the guest cuts an attempt short.
bool redialVersusBotGuest(multiplayer::Client& guest, const std::string& addr,
                          const std::function<bool(std::chrono::milliseconds)>& pause,
                          std::chrono::milliseconds attempt = versusBotReconnectAttempt);

// A resumed guest is back on its side before the host has finished taking the
// link, so a liveness check in that gap would dial once more. Polls
// `hostConnected` until it holds (true), `limit` passes or `wait`, the short
// wait between polls, answers that the link is closing (false). `now` is the
// clock the limit is read on.
bool awaitVersusBotHost(const std::function<bool()>& hostConnected,
                        const std::function<bool(std::chrono::milliseconds)>& wait,
                        std::chrono::milliseconds limit = versusBotReconnectAttempt,
                        const std::function<std::chrono::steady_clock::time_point()>& now = std::chrono::steady_clock::now);

}  // namespace hw::versus
