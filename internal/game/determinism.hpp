#pragma once

// The floating-point determinism self-test: a fixed kernel whose result only
// the canonical arithmetic (no fused multiply-add, every operation rounded on
// its own) reproduces. Replays verify across machines only when it matches.

#include <cstdint>

namespace hw::game {

inline constexpr uint64_t canonicalFloatKernel = 0x400E6442BA0FE8E3ULL;

// The bit pattern of the kernel's result.
uint64_t FloatKernel();
bool FloatSemanticsCanonical();
// Runs the kernel and logs its value; a mismatch says what it means.
void RunDeterminismSelfTest();

}  // namespace hw::game
