/*
 * Wraps typed payloads in a checksummed binary frame and unwraps them. The big-endian header holds
 * magic at 0, version at 4, type at 6, flags at 8, header length at 10, payload length at 12 and a
 * SHA-256 digest at 16. Encoder and decoder share the payload caps and the digest helper, so a
 * change to either affects both directions.
 */
#include "internal/multiplayer/v3frame.hpp"

#include <cstring>

#include "internal/core/format.hpp"
#include "internal/digest/sha256.hpp"

namespace hw::multiplayer {

namespace {

constexpr uint8_t magic[4] = {'H', 'W', 'L', '3'};

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// The bytes are widened before shifting, since a byte of 128 or more shifted by 24 would overflow
// a signed int.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8), p[1] = uint8_t(v); }
void put32(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v); }

}  // namespace

// Fails for an unlisted type, which is how both encoding and decoding refuse unknown messages. A
// new type needs a case here first.
Result<int64_t> maxV3PayloadForType(V3MessageType t) {
    switch (t) {
        case V3MatchManifest: return 512;
        case V3InputProposal: return 4160;
        case V3TickBatch: return 2097152;
        case V3TickAck: return 64;
        case V3StateDigest: return 128;
        case V3SnapshotBegin: return 512;
        case V3SnapshotChunk: return 65600;
        case V3SnapshotCommit:
        case V3SnapshotAck:
        case V3SnapshotAbort: return 256;
        default: return Fail(Errorf("unknown v3 message type %x", t));
    }
}

// Covers the first 16 header bytes and the payload, but not the digest field itself.
void v3FrameChecksum(std::span<const uint8_t> header16, std::span<const uint8_t> payload, uint8_t out[32]) {
    digest::SHA256Concat(header16, payload, out);
}

Result<std::vector<uint8_t>> EncodeV3Frame(V3MessageType t, std::span<const uint8_t> payload) {
    auto cap = maxV3PayloadForType(t);
    if (!cap) return Fail(std::move(cap.error()));
    if (static_cast<int64_t>(payload.size()) > *cap || payload.size() > 4294967295u) {
        return Fail(Errorf("v3 message %x payload exceeds %d bytes", t, *cap));
    }
    // The vector starts zeroed, which leaves the flags at bytes 8 and 9 as the 0 the decoder
    // insists on.
    std::vector<uint8_t> f(V3HeaderSize + payload.size());
    std::memcpy(f.data(), magic, 4);
    put16(f.data() + 4, 3);
    put16(f.data() + 6, t);
    put16(f.data() + 10, V3HeaderSize);
    put32(f.data() + 12, static_cast<uint32_t>(payload.size()));
    if (!payload.empty()) std::memcpy(f.data() + V3HeaderSize, payload.data(), payload.size());
    // Must come after the header fields are written, because they are part of the digest's input.
    v3FrameChecksum(std::span(f).first(16), payload, f.data() + 16);
    return f;
}

Result<std::vector<uint8_t>> EncodeV3TypedFrame(const V3Payload* payload) {
    if (payload == nullptr) return Fail(Error("nil v3 payload"));
    auto bytes = payload->MarshalBinary();
    if (!bytes) return Fail(std::move(bytes.error()));
    return EncodeV3Frame(payload->MessageType(), *bytes);
}

// Answers an owned copy of the payload, so the caller may reuse the frame's buffer afterwards.
Result<std::pair<V3MessageType, std::vector<uint8_t>>> DecodeV3Frame(std::span<const uint8_t> frame) {
    const uint8_t* d = frame.data();
    if (frame.size() < V3HeaderSize) return Fail(Error("v3 frame is truncated"));
    if (std::memcmp(d, magic, 4) != 0) return Fail(Error("v3 frame magic mismatch"));
    if (be16(d + 4) != 3) return Fail(Errorf("unsupported v3 frame version %d", be16(d + 4)));
    const V3MessageType t = be16(d + 6);
    auto cap = maxV3PayloadForType(t);
    if (!cap) return Fail(std::move(cap.error()));
    if (be16(d + 8) != 0) return Fail(Error("v3 frame has unsupported flags"));
    if (be16(d + 10) != V3HeaderSize) return Fail(Error("v3 frame header length mismatch"));
    const uint32_t n = be32(d + 12);
    // The claimed length is held to the cap before any payload is hashed or copied.
    if (int64_t(n) > *cap || n > 2097152u) return Fail(Errorf("v3 message %x payload exceeds %d bytes", t, *cap));
    // An exact match is required: trailing bytes are refused just like missing ones.
    if (frame.size() != V3HeaderSize + n) return Fail(Error("v3 frame payload length mismatch"));
    uint8_t sum[32];
    const auto payload = frame.subspan(V3HeaderSize);
    v3FrameChecksum(frame.first(16), payload, sum);
    uint8_t diff = 0;
    // Gathers the differences of all 32 bytes without stopping early; a single wrong bit leaves
    // diff nonzero.
    for (int i = 0; i < 32; ++i) diff |= static_cast<uint8_t>(sum[i] ^ d[16 + i]);
    if (diff != 0) return Fail(Error("v3 frame checksum mismatch"));
    return std::pair<V3MessageType, std::vector<uint8_t>>(t, std::vector<uint8_t>(payload.begin(), payload.end()));
}

}  // namespace hw::multiplayer
