// The versus director decoders on arbitrary bytes. What decodes has passed
// its rules, so it must encode again and decode to the same record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/data/data.hpp"
#include "internal/multiplayer/versuswire.hpp"

using namespace hw::multiplayer;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hw::data::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto [req, err] = DecodeVersusCommandRequest(text); err) {
        auto e = EncodeVersusCommandRequest(req.RequestID, req.CommandID);
        if (!e) std::abort();
        auto [again, aerr] = DecodeVersusCommandRequest(*e);
        if (!aerr || !(again == req)) std::abort();
    }
    VersusDirectorSnapshotPayload snap;
    if (DecodeVersusDirectorSnapshot(text, snap)) {
        auto e = EncodeVersusDirectorSnapshot(snap);
        if (!e) std::abort();
        VersusDirectorSnapshotPayload again;
        if (!DecodeVersusDirectorSnapshot(*e, again) || !(again == snap)) std::abort();
    }
    return 0;
}
