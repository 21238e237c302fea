// The save decoder on arbitrary bytes, as a profile and as settings. What
// decodes goes through the load-time repair and the slot summary (the paths
// where a decoded value meets arithmetic), then is encoded and decoded
// again, which must succeed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/save/decode.hpp"
#include "internal/save/encoder.hpp"
#include "internal/save/manager.hpp"

using namespace hw::save;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    PlayerData p;
    if (decodePlayerData(bytes, p)) {
        (void)summarizeProfile(p, 0);
        LedgerNormalizers ledgers;
        (void)normalizeProfile(p, ledgers);
        auto enc = newProfileEncoder();
        if (auto out = enc.encode(&p)) {
            PlayerData again;
            if (!decodePlayerData(*out, again)) std::abort();
        }
    }
    Settings s;
    if (decodeSettings(bytes, s)) {
        auto enc = newSettingsEncoder();
        if (auto out = enc.encodeSettings(&s)) {
            Settings again;
            if (!decodeSettings(*out, again)) std::abort();
        }
    }
    return 0;
}
