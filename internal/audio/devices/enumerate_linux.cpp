// Linux lists SDL's playback devices, which SDL names but gives no other
// identifier, so the name serves as both. Without SDL's audio running (or
// with its dummy driver) the list is empty and the options show "System
// Default" alone; the output itself always goes to SDL's default device.

#include <SDL.h>

#include <string>
#include <vector>

#include "internal/audio/devices/devices.hpp"

namespace hw::devices {

namespace {

struct entry {
    std::u16string name;
};
// The platform table of the last enumeration; read right after it.
std::vector<entry>& table() {
    static std::vector<entry> t;
    return t;
}

std::u16string toUTF16(const char* s) {
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p != 0) {
        char32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more > 0) c &= (0x3F >> more);
        for (; more > 0 && (*p & 0xC0) == 0x80; --more) c = (c << 6) | (*p++ & 0x3F);
        if (more > 0 || c > 0x10FFFF) c = 0xFFFD;
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

}  // namespace

int wasapiEnumerateDevices() {
    auto& t = table();
    t.clear();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return 0;
    int n = SDL_GetNumAudioDevices(0);
    if (n < 0) return 0;
    for (int i = 0; i < n; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (name != nullptr && *name != 0) t.push_back({toUTF16(name)});
    }
    return int(t.size());
}
const char16_t* wasapiGetDeviceID(int i) {
    auto& t = table();
    return i >= 0 && size_t(i) < t.size() ? t[size_t(i)].name.c_str() : nullptr;
}
const char16_t* wasapiGetDeviceName(int i) { return wasapiGetDeviceID(i); }
int wasapiGetDeviceIsDefault(int) { return 0; }

}  // namespace hw::devices
