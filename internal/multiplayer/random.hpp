#pragma once

// The operating system's cryptographic random source, and the session
// credentials drawn from it. Credentials are compared in time that does not
// depend on where they differ, and are never logged.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace hw::multiplayer {

// Fills the bytes from the OS's cryptographic source.
Result<void> cryptoRandom(std::span<uint8_t> out);

// A uniform integer in [0, n) by rejection sampling, so no value is likelier.
Result<uint32_t> cryptoUniform(uint32_t n);

// Six decimal digits with leading zeros.
Result<std::string> generateJoinCode();
std::string formatJoinCode(uint32_t v);
// 32 random bytes as 64 lower-case hexadecimal digits.
Result<std::string> generateResumeTicket();

// Equal length and equal bytes, in time independent of the first difference.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace hw::multiplayer
