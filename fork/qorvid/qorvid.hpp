#pragma once

// A native-call shim: calls a function by address with integer-class machine
// words, as a foreign-call module would.

#include <cstdint>
#include <initializer_list>

namespace qorvid {

struct CallResult {
    std::uintptr_t R1 = 0;
    std::uintptr_t R2 = 0;
    std::uint32_t Err = 0;  // the calling thread's last-error code after the call
};

inline constexpr int MaxArgs = 15;

// Calls fn with the given words; words beyond them are 0. Every argument is
// an integer, enumeration, boolean or address. Stops the program when fn is 0
// or there are more than 15 words.
CallResult SyscallN(std::uintptr_t fn, std::initializer_list<std::uintptr_t> args);

// The calling thread's last-error code (0 where the system keeps none):
// read straight after a call, before anything else can change it.
std::uint32_t lastSystemError();

}  // namespace qorvid
