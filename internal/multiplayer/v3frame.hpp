#pragma once

// The v3 lockstep frame: a 48-byte big-endian header ("HWL3", version 3,
// type, flags 0, header length 48, payload length, SHA-256 of the first 16
// header bytes and the payload) followed by the record's bytes.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::multiplayer {

using V3MessageType = uint16_t;

inline constexpr V3MessageType V3MatchManifest = 0x3001;
inline constexpr V3MessageType V3InputProposal = 0x3101;
inline constexpr V3MessageType V3TickBatch = 0x3102;
inline constexpr V3MessageType V3TickAck = 0x3103;
inline constexpr V3MessageType V3StateDigest = 0x3104;
inline constexpr V3MessageType V3SnapshotBegin = 0x3201;
inline constexpr V3MessageType V3SnapshotChunk = 0x3202;
inline constexpr V3MessageType V3SnapshotCommit = 0x3203;
inline constexpr V3MessageType V3SnapshotAck = 0x3204;
inline constexpr V3MessageType V3SnapshotAbort = 0x3205;

inline constexpr size_t V3HeaderSize = 48;

// A record that can be framed.
class V3Payload {
public:
    virtual ~V3Payload() = default;
    virtual Result<std::vector<uint8_t>> MarshalBinary() const = 0;
    virtual V3MessageType MessageType() const = 0;
    // Lets the records compare as plain values.
    bool operator==(const V3Payload&) const = default;
};

Result<int64_t> maxV3PayloadForType(V3MessageType t);
void v3FrameChecksum(std::span<const uint8_t> header16, std::span<const uint8_t> payload, uint8_t out[32]);

Result<std::vector<uint8_t>> EncodeV3Frame(V3MessageType t, std::span<const uint8_t> payload);
Result<std::vector<uint8_t>> EncodeV3TypedFrame(const V3Payload* payload);
// The type and a copy of the payload; the checks run in a fixed order.
Result<std::pair<V3MessageType, std::vector<uint8_t>>> DecodeV3Frame(std::span<const uint8_t> frame);

}  // namespace hw::multiplayer
