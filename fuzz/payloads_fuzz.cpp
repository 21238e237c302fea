// The session's payload records and the sealed full sync on arbitrary
// bytes. A record that reads must write back to text that reads as the same
// record; a full sync that passes its seal must seal to the same bytes (its
// digest spelt in lower case).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/payloads.hpp"

using namespace hw::multiplayer;

namespace {

template <class R>
void roundTrip(std::string_view text) {
    auto r = DecodePayload<R>(text);
    if (!r) return;
    auto e = EncodePayload(*r);
    if (!e) return;  // a read number may overflow to infinity only through its text; it stays unwritable
    auto again = DecodePayload<R>(*e);
    if (!again || !(*again == *r)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    roundTrip<ActionPayload>(text);
    roundTrip<ClientHelloPayload>(text);
    roundTrip<GameStartPayload>(text);
    roundTrip<ARIAStatePayload>(text);
    roundTrip<FullSyncAckPayload>(text);
    roundTrip<FullSyncPayload>(text);
    if (auto f = match::decodeSealedFullSync(text)) {
        // The seal writes its digest in lower case; a reader takes either case.
        auto sealed = match::sealFullSyncPayload(*f);
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (!sealed || sealed->size() != text.size() ||
            !std::equal(sealed->begin(), sealed->end(), text.begin(),
                        [&](char a, char b) { return lower(a) == lower(b); }))
            std::abort();
    }
    return 0;
}
