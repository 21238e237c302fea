// The DUET payload decoders on arbitrary bytes. A record that decodes has
// passed its rules, so it must encode again and decode to the same record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/data/data.hpp"
#include "internal/multiplayer/coopwire.hpp"

using namespace hw::multiplayer;

namespace {

// Input the decoder refuses is skipped. Once it accepts, a failed marshal, a failed second decode
// or an unequal record aborts. Records are compared, not bytes, so another spelling of the same
// record passes.
template <class R, class Decode, class Marshal>
void roundTrip(std::string_view text, Decode decode, Marshal marshal) {
    auto r = decode(text);
    if (!r) return;
    auto e = marshal(*r);
    if (!e) std::abort();
    auto again = decode(*e);
    if (!again || !(*again == *r)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // libFuzzer calls this once, ahead of the first input, so the set-up is not repeated for each
    // one.
    hw::data::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The marshaller takes separate fields, so the lambda unpacks the record; two swapped fields
    // of one type would still compile.
    roundTrip<CoopPresencePayload>(text, DecodeCoopPresence, [](const CoopPresencePayload& p) {
        return MarshalCoopPresence(p.EncounterSerial, p.Sequence, p.CursorActive, p.TowerDefID, p.SelectedTowerID,
                                   p.CursorX, p.CursorY);
    });
    roundTrip<CoopDirectorSnapshotPayload>(text, DecodeCoopDirectorSnapshot, MarshalCoopDirectorSnapshot);
    roundTrip<CoopTerminalResultPayload>(text, DecodeCoopTerminalResult, MarshalCoopTerminalResult);
    roundTrip<CoopTerminalAckPayload>(text, DecodeCoopTerminalAck, [](const CoopTerminalAckPayload& a) {
        return MarshalCoopTerminalAck(a.SessionID, a.ResultNonce);
    });
    return 0;
}
