#pragma once

// What carries the endpoints' frames: a link sends frames to a seat and
// hands back the frames that arrived. The deliver functions decode one
// received frame and pass the record to an endpoint, so any carrier (the LAN
// session, an in-process pair) drives the endpoints the same way.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/versus/lockstep/client.hpp"
#include "internal/versus/lockstep/host.hpp"

namespace hw::versus {

class VersusLockstepLink {
public:
    virtual ~VersusLockstepLink() = default;
    virtual void Send(std::span<const uint8_t> frame) = 0;
    // The next received frame; false when none is waiting.
    virtual bool Receive(std::vector<uint8_t>& frame) = 0;
};

// Two ends of an in-process link; frames arrive in order.
class VersusLoopbackLink final : public VersusLockstepLink {
public:
    void Connect(VersusLoopbackLink* other) { peer = other; }
    void Send(std::span<const uint8_t> frame) override;
    bool Receive(std::vector<uint8_t>& frame) override;

private:
    VersusLoopbackLink* peer = nullptr;
    std::deque<std::vector<uint8_t>> inbox;
};

// Holds frames back and sends at most a budget of them per pump, so a
// snapshot transfer of thousands of chunks never floods a bounded send
// queue (the LAN session's closes the link when it overflows).
class VersusPacedSender {
public:
    void Queue(std::span<const VersusV3Outbound> messages);
    // Sends up to budget frames in order; returns how many went.
    size_t Pump(VersusLockstepLink& link, size_t budget);
    size_t Pending() const { return frames.size(); }
    void Clear() { frames.clear(); }

private:
    std::deque<std::vector<uint8_t>> frames;
};

// Sends every message's frame.
void sendVersusOutbound(VersusLockstepLink& link, std::span<const VersusV3Outbound> messages);

// A guest's record to the host; a frame of a type the host does not take
// is refused. The host takes a protocol fault of the seat for a frame that
// does not decode.
Result<void> deliverToVersusHost(VersusLockstepHost& host, uint8_t seat, std::span<const uint8_t> frame);
// The authority's record to the guest; the messages to send back are
// appended to out.
Result<void> deliverToVersusClient(VersusLockstepClient& client, std::span<const uint8_t> frame,
                                   std::vector<VersusV3Outbound>& out);

}  // namespace hw::versus
