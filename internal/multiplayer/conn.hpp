#pragma once

// The scene's view of a peer link, and the optional abilities it looks up
// on the endpoint behind it (once, at wiring time, by dynamic_cast).

#include <cstdint>
#include <future>

#include "internal/core/error.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/queue.hpp"

namespace hw::multiplayer {

// A link generation's end: ready (wait_for(0) is ready) once that link is gone.
using LinkDone = std::shared_future<void>;

class Conn {
public:
    virtual ~Conn() = default;
    // Closes the endpoint for good; a second call does nothing more.
    virtual void Close() = 0;
    virtual bool Connected() const = 0;
    virtual BoundedQueue<Message>& Recv() = 0;
    virtual BoundedQueue<Message>& RecvPresence() = 0;
    // The inbound state frames, or nullptr on the host, which receives none.
    virtual BoundedQueue<Message>* RecvState() = 0;
    // A refused message, or one not queued within 500 ms, closes the link.
    virtual void Send(const Message& m) = 0;
    // Latest-only; a message the presence rules refuse is dropped.
    virtual void SendPresence(const Message& m) = 0;
};

// As Send without waiting: true when queued.
class TrySender {
public:
    virtual ~TrySender() = default;
    virtual bool TrySend(const Message& m) = 0;
};

// Message 1 only, written past the queues.
class ImmediateSender {
public:
    virtual ~ImmediateSender() = default;
    virtual Result<void> SendImmediate(const Message& m) = 0;
};

class SessionEpocher {
public:
    virtual ~SessionEpocher() = default;
    virtual uint64_t SessionEpoch() const = 0;
};

// The guest's end of a reconnect's recovery.
class FullSyncCommitter {
public:
    virtual ~FullSyncCommitter() = default;
    virtual bool CommitFullSync(uint64_t epoch) = 0;
};

// The host's end of a reconnect's recovery.
class SessionEpochCommitter {
public:
    virtual ~SessionEpochCommitter() = default;
    virtual bool CommitSessionEpoch(uint64_t epoch) = 0;
};

// A link that can come back between two of the scene's looks at it (the
// versus bot's loopback): it keeps the recovery until the scene has seen it.
class RecoveryObserver {
public:
    virtual ~RecoveryObserver() = default;
    // True while a recovery waits to be seen.
    virtual bool RecoveryObservationPending() const = 0;
    // True once per recovery, and clears it.
    virtual bool ConsumeRecoveryObservation() = 0;
};

}  // namespace hw::multiplayer
