#include <gtest/gtest.h>

#include <cstdint>

#include "fork/qorvid/qorvid.hpp"

namespace {

std::uintptr_t sum3(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) { return a + 10 * b + 100 * c; }

std::uintptr_t lastOf15(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
                        std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
                        std::uintptr_t, std::uintptr_t n14, std::uintptr_t n15) {
    return n14 * 1000 + n15;
}

void writeThrough(std::uint32_t* out, std::uintptr_t v) { *out = static_cast<std::uint32_t>(v); }

TEST(SyscallN, PassesWordsAndZeroFillsTheRest) {
    EXPECT_EQ(qorvid::SyscallN(reinterpret_cast<std::uintptr_t>(&sum3), {1, 2, 3}).R1, 321u);
    EXPECT_EQ(qorvid::SyscallN(reinterpret_cast<std::uintptr_t>(&sum3), {7}).R1, 7u);
    EXPECT_EQ(qorvid::SyscallN(reinterpret_cast<std::uintptr_t>(&lastOf15),
                               {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5})
                  .R1,
              4005u);
    std::uint32_t got = 0;
    qorvid::SyscallN(reinterpret_cast<std::uintptr_t>(&writeThrough), {reinterpret_cast<std::uintptr_t>(&got), 99});
    EXPECT_EQ(got, 99u);
}

TEST(SyscallNDeathTest, RefusesNilAndTooManyWords) {
    EXPECT_DEATH(qorvid::SyscallN(0, {}), "qorvid: fn is nil");
    EXPECT_DEATH(qorvid::SyscallN(reinterpret_cast<std::uintptr_t>(&sum3), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                 "qorvid: too many arguments to SyscallN");
}

}  // namespace
