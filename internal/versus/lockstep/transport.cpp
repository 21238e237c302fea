/*
 * Moves encoded frames between the match endpoints and turns each received frame into at most one
 * endpoint call. Outgoing messages go straight to a link or wait in a queue that is drained by a
 * budget. Incoming frames are decoded in two stages, first into type and payload, then the payload
 * into its record. The caller drives both directions: nothing here polls a link for frames, and
 * replies to a guest's record are only collected for the caller to send.
 */
#include "internal/versus/lockstep/transport.hpp"

#include "internal/core/format.hpp"

namespace hw::versus {

// The frame is copied into the other end's inbox, so the caller may reuse its buffer at once.
// Before Connect the frame is dropped without an error. Connect sets one direction only, so
// two-way traffic needs a call on each end, and the other end must outlive this pointer.
void VersusLoopbackLink::Send(std::span<const uint8_t> frame) {
    if (peer != nullptr) peer->inbox.emplace_back(frame.begin(), frame.end());
}

bool VersusLoopbackLink::Receive(std::vector<uint8_t>& frame) {
    if (inbox.empty()) return false;
    // The oldest frame is moved out before its slot is popped. When the inbox is empty the
    // caller's buffer is left as it was.
    frame = std::move(inbox.front());
    inbox.pop_front();
    return true;
}

void VersusPacedSender::Queue(std::span<const VersusV3Outbound> messages) {
    for (const auto& m : messages) frames.push_back(m.Frame);
}

size_t VersusPacedSender::Pump(VersusLockstepLink& link, size_t budget) {
    size_t sent = 0;
    // With five frames waiting and a budget of three, this sends three, returns 3 and leaves two
    // for the next pump.
    for (; sent < budget && !frames.empty(); ++sent) {
        // The link gets a view into the queue's front element, so the pop has to come after Send.
        link.Send(frames.front());
        frames.pop_front();
    }
    return sent;
}

void sendVersusOutbound(VersusLockstepLink& link, std::span<const VersusV3Outbound> messages) {
    for (const auto& m : messages) link.Send(m.Frame);
}

Result<void> deliverToVersusHost(VersusLockstepHost& host, uint8_t seat, std::span<const uint8_t> frame) {
    auto f = multiplayer::DecodeV3Frame(frame);
    if (!f) {
        host.ProtocolFault(seat);
        return Fail(f.error());
    }
    const auto& [type, payload] = *f;
    // Payload decode errors go through here so that the seat is marked before the error returns. A
    // refusal by one of the host's Receive calls is returned as it is, without a fault raised
    // here.
    auto fault = [&](const Error& e) {
        host.ProtocolFault(seat);
        return Fail(e);
    };
    switch (type) {
        case multiplayer::V3InputProposal: {
            auto p = multiplayer::DecodeV3InputProposal(payload);
            if (!p) return fault(p.error());
            return host.ReceiveProposal(seat, *p);
        }
        case multiplayer::V3TickAck: {
            auto a = multiplayer::DecodeV3TickAck(payload);
            if (!a) return fault(a.error());
            return host.ReceiveTickAck(seat, *a);
        }
        case multiplayer::V3StateDigest: {
            auto d = multiplayer::DecodeV3StateDigest(payload);
            if (!d) return fault(d.error());
            return host.ReceiveStateDigest(seat, *d);
        }
        case multiplayer::V3SnapshotAck: {
            auto a = multiplayer::DecodeV3SnapshotAck(payload);
            if (!a) return fault(a.error());
            return host.ReceiveSnapshotAck(seat, *a);
        }
        case multiplayer::V3SnapshotAbort: {
            auto a = multiplayer::DecodeV3SnapshotAbort(payload);
            if (!a) return fault(a.error());
            return host.ReceiveSnapshotAbort(seat, *a);
        }
        default:
            return Fail(Errorf("%w: message type %d", Error(ErrInvalidVersusLockstepCommit), type));
    }
}

// Replies are appended and out is never cleared, so one vector can gather them over several
// frames; the caller empties it after sending.
Result<void> deliverToVersusClient(VersusLockstepClient& client, std::span<const uint8_t> frame,
                                   std::vector<VersusV3Outbound>& out) {
    auto f = multiplayer::DecodeV3Frame(frame);
    if (!f) {
        client.ProtocolFault();
        return Fail(f.error());
    }
    const auto& [type, payload] = *f;
    switch (type) {
        case multiplayer::V3TickBatch: {
            auto b = multiplayer::DecodeV3TickBatch(payload);
            if (!b) {
                client.ProtocolFault();
                return Fail(b.error());
            }
            auto r = client.ApplyTickBatch(*b);
            // A refused batch returns before the loop, so it adds no messages.
            if (!r) return Fail(r.error());
            for (auto& m : r->Messages) out.push_back(std::move(m));
            return Ok();
        }
        case multiplayer::V3StateDigest: {
            auto d = multiplayer::DecodeV3StateDigest(payload);
            if (!d) {
                client.ProtocolFault();
                return Fail(d.error());
            }
            return client.ReceiveStateDigest(*d);
        }
        case multiplayer::V3SnapshotBegin: {
            auto b = multiplayer::DecodeV3SnapshotBegin(payload);
            if (!b) return Fail(b.error());
            return client.ReceiveSnapshotBegin(*b);
        }
        case multiplayer::V3SnapshotChunk:
        case multiplayer::V3SnapshotCommit: {
            std::optional<VersusV3Outbound> reply;
            Result<void> r = Ok();
            if (type == multiplayer::V3SnapshotChunk) {
                auto c = multiplayer::DecodeV3SnapshotChunk(payload);
                // The explicit Result<void> gives both branches of the conditional the same type.
                r = c ? client.ReceiveSnapshotChunk(*c, reply) : Result<void>(Fail(c.error()));
            } else {
                auto c = multiplayer::DecodeV3SnapshotCommit(payload);
                r = c ? client.ReceiveSnapshotCommit(*c, reply) : Result<void>(Fail(c.error()));
            }
            // The reply is queued before r is looked at, so an answer the client sets along with
            // an error still goes out.
            if (reply) out.push_back(std::move(*reply));
            return r;
        }
        case multiplayer::V3SnapshotAbort: {
            auto a = multiplayer::DecodeV3SnapshotAbort(payload);
            if (!a) return Fail(a.error());
            return client.ReceiveSnapshotAbort(*a);
        }
        default:
            return Fail(Errorf("%w: message type %d", Error(ErrInvalidVersusLockstepCommit), type));
    }
}

}  // namespace hw::versus
