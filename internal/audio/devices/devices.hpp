#pragma once

// The output devices the options page offers: "System Default" first, then
// every active render endpoint of the machine.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::devices {

struct AudioDevice {
    std::string ID;  // empty for the system default
    std::string Name;
    bool IsDefault = false;
    bool operator==(const AudioDevice&) const = default;
};

class Enumerator {
public:
    virtual ~Enumerator() = default;
    virtual bool IsSupported() = 0;
    // The list, and the error when the endpoints could not be enumerated
    // (the list then holds "System Default" alone).
    virtual std::pair<std::vector<AudioDevice>, std::optional<Error>> ListOutputDevices() = 0;
};

std::unique_ptr<Enumerator> NewEnumerator();

// A 0-terminated UTF-16 string as UTF-8; lone surrogates become U+FFFD.
std::string wcharToString(const char16_t* s);

// The platform table: count (or -1), then each entry's id, name and flag.
int wasapiEnumerateDevices();
const char16_t* wasapiGetDeviceID(int i);
const char16_t* wasapiGetDeviceName(int i);
int wasapiGetDeviceIsDefault(int i);

}  // namespace hw::devices
