#pragma once

// The floating-point determinism check: a fixed kernel whose result only the
// canonical arithmetic (no fused multiply-add, every operation rounded on its
// own) reproduces. Start-up, replay headers and build hashes compare it.

#include <cstdint>

namespace hw::replay {

inline constexpr uint64_t canonicalFloatKernel = 0x400E6442BA0FE8E3ULL;

// The bit pattern of the kernel's result.
uint64_t FloatKernel();

}  // namespace hw::replay
