// The v3 lockstep frame decoder on arbitrary bytes. A frame that decodes
// must encode back to the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "internal/multiplayer/v3frame.hpp"

using namespace hw::multiplayer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto d = DecodeV3Frame(bytes)) {
        auto again = EncodeV3Frame(d->first, d->second);
        if (!again || again->size() != size || !std::equal(again->begin(), again->end(), data)) std::abort();
    }
    return 0;
}
