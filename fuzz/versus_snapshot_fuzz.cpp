// The versus match and engine snapshot decoders on arbitrary bytes. A
// snapshot that decodes must encode back to the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "internal/data/data.hpp"
#include "internal/versus/engine.hpp"
#include "internal/versus/snapshot.hpp"

using namespace hw::versus;

namespace {
template <class B>
void sameBytes(const B& again, const std::uint8_t* data, std::size_t size) {
    if (!again || again->size() != size || !std::equal(again->begin(), again->end(), data)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (hw::data::Init(), true);
    (void)ready;
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto m = NewVersusMatchFromSnapshot(bytes)) sameBytes(MarshalVersusMatch(*m), data, size);
    if (auto e = NewVersusEngineFromSnapshot(bytes)) sameBytes(e->MarshalBinary(), data, size);
    return 0;
}
