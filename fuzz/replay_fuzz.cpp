// The replay reader on arbitrary bytes, both as a whole file and as a bare
// action section. A section that decodes must encode back to the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "internal/replay/format.hpp"
#include "internal/replay/recorder.hpp"

using namespace hw::replay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)ParseReplay(bytes);
    // Sections the writer may make must survive a round trip.
    if (auto recs = decodeActions(bytes); recs && size <= maxActionBytes) {
        auto again = encodeActions(*recs);
        if (!again || again->size() != size || !std::equal(again->begin(), again->end(), data)) std::abort();
    }
    return 0;
}
