/*
 * Checks the frame layer by building frames with the encoders and damaging single header bytes
 * before decoding. The expected messages pin both the layout and the order in which DecodeV3Frame
 * tests its rules. A frame with several faults therefore shows which rule is tested first. Size
 * limits depend on the message type, so the tests step just over them.
 */
#include <gtest/gtest.h>

#include "internal/multiplayer/v3frame.hpp"

namespace hw::multiplayer {
namespace {

// Turns a decode result into text, so an accepted frame compares as "ok" and a rejected one as its
// message.
std::string errorOf(std::span<const uint8_t> f) {
    auto r = DecodeV3Frame(f);
    return r ? "ok" : r.error().Message();
}

TEST(V3Frame, RoundTripsAndEmptyPayload) {
    auto f = EncodeV3Frame(V3TickAck, {});
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->size(), 48u);
    const uint8_t head[] = {'H', 'W', 'L', '3', 0, 3, 0x31, 0x03, 0, 0, 0, 48, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), f->begin()));
    auto d = DecodeV3Frame(*f);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->first, V3TickAck);
    EXPECT_TRUE(d->second.empty());

    // 512 bytes is the exact limit for a manifest, so this size passes and 513 below fails.
    const std::vector<uint8_t> body(512, 7);
    ASSERT_TRUE(EncodeV3Frame(V3MatchManifest, body).has_value());
    std::vector<uint8_t> more(513, 7);
    EXPECT_EQ(EncodeV3Frame(V3MatchManifest, more).error().Message(), "v3 message 3001 payload exceeds 512 bytes");
    EXPECT_EQ(EncodeV3Frame(0x3000, {}).error().Message(), "unknown v3 message type 3000");
    EXPECT_EQ(EncodeV3TypedFrame(nullptr).error().Message(), "nil v3 payload");
}

TEST(V3Frame, DecodeChecksInOrder) {
    const std::vector<uint8_t> body = {1, 2, 3, 4};
    const std::vector<uint8_t> good = *EncodeV3Frame(V3StateDigest, body);
    EXPECT_EQ(errorOf(std::span(good).first(47)), "v3 frame is truncated");
    // Works on a copy of the good frame, so changes do not add up between calls.
    auto with = [&](size_t at, uint8_t v) {
        auto f = good;
        f[at] = v;
        return errorOf(f);
    };
    EXPECT_EQ(with(0, 'X'), "v3 frame magic mismatch");
    EXPECT_EQ(with(5, 4), "unsupported v3 frame version 4");
    auto f = good;
    f[7] = 0x99, f[9] = 1, f[11] = 40;  // unknown type first
    EXPECT_EQ(errorOf(f), "unknown v3 message type 3199");
    f = good;
    f[9] = 1, f[11] = 40;  // flags before the header length
    EXPECT_EQ(errorOf(f), "v3 frame has unsupported flags");
    EXPECT_EQ(with(11, 40), "v3 frame header length mismatch");
    EXPECT_EQ(with(15, 129), "v3 message 3104 payload exceeds 128 bytes");
    EXPECT_EQ(with(15, 5), "v3 frame payload length mismatch");
    EXPECT_EQ(with(15, 3), "v3 frame payload length mismatch");
    // Byte 8 is already 0 in the good frame, so this decodes an unchanged copy.
    EXPECT_EQ(with(8 + 0, 0), "ok");
    EXPECT_EQ(with(20, good[20] ^ 1), "v3 frame checksum mismatch");
    EXPECT_EQ(with(49, 9), "v3 frame checksum mismatch");
    f = good;
    // The checksum covers the type in bytes 6 and 7, so relabelling a frame breaks it even when
    // the size fits.
    f[6] = 0x31, f[7] = 0x03;  // another known type with room for the payload
    EXPECT_EQ(errorOf(f), "v3 frame checksum mismatch");
}

}  // namespace
}  // namespace hw::multiplayer
