#pragma once

// Tests' links: an in-memory pair whose sends land in the other end's
// queues, state frames on the state queue of a guest end.

#include <atomic>

#include "internal/multiplayer/conn.hpp"

namespace hw::gameplay {

class memoryConn : public multiplayer::Conn,
                   public multiplayer::SessionEpocher,
                   public multiplayer::SessionEpochCommitter,
                   public multiplayer::FullSyncCommitter,
                   public multiplayer::ImmediateSender {
public:
    explicit memoryConn(bool host = true) : isHost(host) {}
    memoryConn* peer = nullptr;
    bool closed = false;
    std::atomic<bool> connected{true};  // a redial's worker brings the link back
    // The session epoch a reconnect agreed on; 0: none. The guest's commit answers commitReady.
    uint64_t epoch = 0;
    bool commitReady = true;
    uint64_t SessionEpoch() const override { return epoch; }
    bool CommitSessionEpoch(uint64_t e) override { return e != 0 && e == epoch; }
    bool CommitFullSync(uint64_t e) override { return commitReady && e == epoch; }
    multiplayer::BoundedQueue<multiplayer::Message> recv{256}, presence{8}, state{4};
    std::vector<multiplayer::Message> sent, sentPresence;

    void Close() override { closed = true; }
    bool Connected() const override { return connected && !closed; }
    multiplayer::BoundedQueue<multiplayer::Message>& Recv() override { return recv; }
    multiplayer::BoundedQueue<multiplayer::Message>& RecvPresence() override { return presence; }
    multiplayer::BoundedQueue<multiplayer::Message>* RecvState() override { return isHost ? nullptr : &state; }
    void Send(const multiplayer::Message& m) override {
        sent.push_back(m);
        if (peer == nullptr) return;
        if (m.Type == multiplayer::MsgType::State)
            peer->state.PutLatest(m);
        else
            (void)peer->recv.TryPush(m);
    }
    void SendPresence(const multiplayer::Message& m) override { sentPresence.push_back(m); }
    Result<void> SendImmediate(const multiplayer::Message& m) override {
        Send(m);
        return Ok();
    }

    static void link(memoryConn& a, memoryConn& b) { a.peer = &b, b.peer = &a; }

private:
    bool isHost;
};

}  // namespace hw::gameplay
