#pragma once

// The floating-point determinism self-test: a fixed kernel whose result only
// the canonical arithmetic (no fused multiply-add, every operation rounded on
// its own) reproduces. Replays verify across machines only when it matches.

#include <cstdint>

#include "internal/replay/floatkernel.hpp"

namespace hw::game {

using replay::canonicalFloatKernel;
using replay::FloatKernel;
bool FloatSemanticsCanonical();
// Runs the kernel and logs its value; a mismatch says what it means.
void RunDeterminismSelfTest();

}  // namespace hw::game
