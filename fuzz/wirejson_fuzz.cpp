// The session envelope's strict reader on arbitrary bytes. An envelope that
// reads must write back to text that reads as the same message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/wirejson.hpp"

using namespace hw::multiplayer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto m = decodeMessageEnvelope(text)) {
        auto again = decodeMessageEnvelope(encodeMessageEnvelope(*m));
        if (!again || !(*again == *m)) std::abort();
    }
    (void)readStrictJSON(text, 8, "trailing payload data");
    if (auto b = DecodeBase64(text)) {
        if (EncodeBase64(*b) != text) std::abort();  // one text for each byte string
    }
    return 0;
}
