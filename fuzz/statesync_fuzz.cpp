// The guest's state-frame decoder on arbitrary bytes, as a serialized frame
// and as a compressed payload. A frame that decodes must encode to a frame
// that decodes and encodes to the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "internal/multiplayer/statesync.hpp"
#include "internal/multiplayer/statesync_fixture.hpp"

using namespace hw::multiplayer;

namespace {

struct records : DecodedFrame {
    bool decode(std::span<const uint8_t> b) { return DecodedFrame::decode(b).has_value(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    records a;
    if (a.decode(bytes)) {
        FrameBuilder first, second;
        auto once = SerializeFrame(first, a.h, a.enemies, a.projectiles, a.towers, a.clouds, a.events);
        records b;
        if (!b.decode(once)) std::abort();
        auto twice = SerializeFrame(second, b.h, b.enemies, b.projectiles, b.towers, b.clouds, b.events);
        if (once.size() != twice.size() || std::memcmp(once.data(), twice.data(), once.size()) != 0) std::abort();
    }
    static std::vector<uint8_t> out(MaxFrameBytes);
    if (auto n = DecompressFrame(out, bytes)) {
        records c;
        (void)c.decode(std::span<const uint8_t>(out).first(*n));
    }
    return 0;
}
