#pragma once

// The guest's endpoint of a LAN session: joins a host with its join code,
// reconnects with the resume ticket and epoch the host handed back, and
// carries messages; the host's state frames arrive in RecvState. Network
// work runs on the client's own thread; the game loop touches only queues.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/queue.hpp"

namespace hw::multiplayer {

// The session headers of the host's handshake answer, each absent when not sent.
struct handshakeMetadata {
    std::optional<std::string> ticket, epoch;
};
// The ticket and epoch a handshake answer grants, the epoch above the held
// one; none when the dial gave no answer to read them from.
Result<std::pair<std::string, uint64_t>> resumeCredential(const handshakeMetadata* res, uint64_t previousEpoch);

// A host-name lookup: the addresses a name stands for, as texts. It may
// block for as long as the system's lookup does; a dial waits for it no
// longer than its time-out, Close or a stop allow, and leaves it running.
using HostLookup = std::function<Result<std::vector<std::string>>(const std::string& host)>;
// The system's own lookup, both address families.
Result<std::vector<std::string>> systemHostLookup(const std::string& host);

class Client final : public Conn, public TrySender, public ImmediateSender, public SessionEpocher, public FullSyncCommitter {
public:
    // Joins with this build's content-contract hash.
    Client();
    // Another content hash, for tests.
    explicit Client(std::string contentHash);
    // Another lookup of host names as well, for tests.
    Client(std::string contentHash, HostLookup lookup);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Both wait for the handshake: call them off the game loop.
    // address: "host:port".
    Result<void> ConnectWithJoinCode(const std::string& address, const std::string& code);
    // A join without a code: sends no code and no resume credential.
    Result<void> Connect(const std::string& address);
    // No time limit of its own: the dial's handshake time-out ends it, and
    // Close or a stop requested on `cancel` cut it short.
    Result<void> Reconnect(const std::string& address, std::stop_token cancel = {});
    // A reconnect whose dial (the host name's lookup, connect and handshake)
    // gives up once `limit` has passed; Close cuts it short as it does any
    // dial, and so does a stop requested on `cancel` (the error "operation
    // was canceled"), the client staying open.
    Result<void> ReconnectContext(std::chrono::milliseconds limit, const std::string& address,
                                  std::stop_token cancel = {});

    void Close() override;
    bool Connected() const override;
    BoundedQueue<Message>& Recv() override;
    BoundedQueue<Message>& RecvPresence() override;
    // The host's newest state frame (message 8), payload bytes alone.
    BoundedQueue<Message>* RecvState() override;
    void Send(const Message& m) override;
    bool TrySend(const Message& m) override;
    Result<void> SendImmediate(const Message& m) override;
    void SendPresence(const Message& m) override;
    uint64_t SessionEpoch() const override;
    bool CommitFullSync(uint64_t epoch) override;
    // A fresh join that the host took into its running match: after the game
    // start the link stays in recovery until the host's full sync commits.
    bool AwaitingFullSync() const;
    // The host's address of the last join or reconnect, "host:port".
    std::string ServerAddr() const;

    struct Impl;

private:
    std::shared_ptr<Impl> p;
};

}  // namespace hw::multiplayer
