#pragma once

// The guest's endpoint of a LAN session: joins a host with its join code,
// reconnects with the resume ticket and epoch the host handed back, and
// carries messages; the host's state frames arrive in RecvState. Network
// work runs on the client's own thread; the game loop touches only queues.

#include <cstdint>
#include <memory>
#include <string>

#include "internal/core/error.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/queue.hpp"

namespace hw::multiplayer {

class Client {
public:
    explicit Client(std::string contentHash);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Both wait for the handshake: call them off the game loop.
    // address: "host:port".
    Result<void> ConnectWithJoinCode(const std::string& address, const std::string& code);
    Result<void> Reconnect(const std::string& address);

    void Close();
    bool Connected() const;
    BoundedQueue<Message>& Recv();
    BoundedQueue<Message>& RecvPresence();
    // The host's newest state frame (message 8), payload bytes alone.
    BoundedQueue<Message>& RecvState();
    void Send(const Message& m);
    bool TrySend(const Message& m);
    Result<void> SendImmediate(const Message& m);
    void SendPresence(const Message& m);
    uint64_t SessionEpoch() const;
    bool CommitFullSync(uint64_t epoch);

    struct Impl;

private:
    std::shared_ptr<Impl> p;
};

}  // namespace hw::multiplayer
