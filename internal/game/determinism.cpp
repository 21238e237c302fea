/*
 * Compares the result of a fixed floating-point kernel with the canonical constant, as a yes-or-no
 * query and as a logged self-test; a mismatch is only reported, so the self-test returns normally
 * either way.
 */
#include "internal/game/determinism.hpp"

#include "internal/core/log.hpp"

namespace hw::game {

bool FloatSemanticsCanonical() { return FloatKernel() == canonicalFloatKernel; }

void RunDeterminismSelfTest() {
    uint64_t v = FloatKernel();
    if (v == canonicalFloatKernel) {
        log::Printf("[DETERMINISM] float kernel 0x%016X: canonical", v);
        return;
    }
    log::Printf(
        "[DETERMINISM] float kernel 0x%016X, want 0x%016X: floating-point arithmetic is not canonical (fused "
        "multiply-add is active in the simulation packages); replays recorded by this build verify only on the "
        "same processor architecture. Build with the canonical command: bash tools/hw.sh windows",
        v, canonicalFloatKernel);
}

}  // namespace hw::game
