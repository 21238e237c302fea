#pragma once

// The host's endpoint of a LAN session: listens for one guest over
// WebSocket on "/ws", admits it by its join code, hands it a resume ticket
// for reconnecting, and carries messages and state frames. All network work
// runs on the server's own thread; the game loop touches only the queues.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/queue.hpp"

namespace hw::multiplayer {

// The wrong-join-code back-off, per remote host, and a budget of failed
// checks shared by all of them: many addresses that each start afresh try
// no more codes than the budget allows.
class joinGuard {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t failureBudget = 64;  // failed checks ...
    static constexpr auto failureWindow = std::chrono::seconds(30);  // ... within any such span
    // 0 when admitted, else the HTTP status (401 or 429).
    int authorizeJoin(const std::string& remoteHost, std::string_view code, std::string_view joinCode, Clock::time_point now);
    size_t Size() const { return table.size(); }

private:
    struct joinAuthFailure {
        uint8_t failures = 0;
        Clock::time_point lastSeen, retryAt;
    };
    std::map<std::string, joinAuthFailure> table;
    // The times of the latest failed checks, oldest first, at most the budget.
    std::deque<Clock::time_point> recentFailures;
};

// The upgrade's origin check: no Origin is allowed; otherwise the origin's
// host must be the Host header's host (both cut at the first ":", any case).
bool allowOrigin(const std::optional<std::string_view>& origin, std::string_view host);

class Server final : public Conn, public TrySender, public ImmediateSender, public SessionEpocher, public SessionEpochCommitter {
public:
    // The guest's "content" must equal this build's content-contract hash.
    Server();
    // Another content hash, for tests.
    explicit Server(std::string contentHash);
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // For tests, set before Start: each upgrade whose checks passed waits
    // until the gate calls `proceed` (from any thread), the host serving on.
    using UpgradeGate = std::function<void(std::function<void()> proceed)>;
    void SetUpgradeGate(UpgradeGate gate);

    const std::string& JoinCode() const;
    // Listens on the address (an IPv4 literal or a host name) with a port
    // the system picks; answers the port.
    Result<int> Start(const std::string& address);
    int Port() const;

    void Close() override;
    bool Connected() const override;
    // Whether a guest took the seat, even one already gone: a lobby polling
    // between frames can miss a link that lived a moment. A joiner dropped
    // before a word of it was admitted took no seat.
    bool GuestEverConnected() const;
    // Connected and GuestEverConnected in one reading, for a poll that acts
    // on both: two calls could straddle a link's admission or a dropped
    // joiner's seat given back, and mix the two moments.
    struct GuestSeat {
        bool connected = false;
        bool everConnected = false;
    };
    GuestSeat Seat() const;
    // The latest guest link's end, ready once that link is gone; none
    // before the first guest.
    std::optional<LinkDone> DisconnectNotify() const;
    BoundedQueue<Message>& Recv() override;
    BoundedQueue<Message>& RecvPresence() override;
    BoundedQueue<Message>* RecvState() override { return nullptr; }
    void Send(const Message& m) override;
    bool TrySend(const Message& m) override;
    Result<void> SendImmediate(const Message& m) override;
    void SendPresence(const Message& m) override;
    uint64_t SessionEpoch() const override;
    bool CommitSessionEpoch(uint64_t epoch) override;

    struct Impl;

private:
    std::shared_ptr<Impl> p;
};

}  // namespace hw::multiplayer
