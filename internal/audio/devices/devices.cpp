/*
 * Turns the platform table of output devices into a list headed by a system default entry,
 * converting its UTF-16 ids and names to UTF-8. Each query enumerates first and then reads the
 * entries by index, so another enumeration must not come between the two steps.
 */
#include "internal/audio/devices/devices.hpp"

namespace hw::devices {

namespace {

// Encodes one code point in one to four bytes: U+00F6 takes the two-byte branch and gives C3 B6.
void appendUTF8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

class platformEnumerator final : public Enumerator {
public:
    // Runs a whole enumeration, so it also replaces the table; zero devices still count as
    // supported.
    bool IsSupported() override { return wasapiEnumerateDevices() >= 0; }

    std::pair<std::vector<AudioDevice>, std::optional<Error>> ListOutputDevices() override {
        std::vector<AudioDevice> list = {{"", "System Default", true}};
        int n = wasapiEnumerateDevices();
        if (n < 0) return {list, Error("failed to enumerate WASAPI devices")};
        for (int i = 0; i < n; ++i) {
            const char16_t* id = wasapiGetDeviceID(i);
            const char16_t* name = wasapiGetDeviceName(i);
            if (id == nullptr || name == nullptr) continue;
            list.push_back({wcharToString(id), wcharToString(name), wasapiGetDeviceIsDefault(i) != 0});
        }
        return {list, std::nullopt};
    }
};

}  // namespace

std::unique_ptr<Enumerator> NewEnumerator() { return std::make_unique<platformEnumerator>(); }

std::string wcharToString(const char16_t* s) {
    std::string out;
    if (s == nullptr) return out;
    for (size_t i = 0; s[i] != 0; ++i) {
        uint32_t c = s[i];
        // A high surrogate is nonzero, so reading s[i + 1] reaches the terminator at worst. D83C
        // DFA7 gives 0x10000 + 0xF000 + 0x3A7 = 0x1F3A7.
        if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUTF8(out, c);
    }
    return out;
}

}  // namespace hw::devices
