/*
 * Fills a buffer with one call to the system's preferred generator; that flag is what allows the
 * null algorithm handle.
 */
#include <windows.h>
#include <bcrypt.h>

#include "internal/core/format.hpp"
#include "internal/multiplayer/random.hpp"

namespace hw::multiplayer {

Result<void> cryptoRandom(std::span<uint8_t> out) {
    const NTSTATUS st = ::BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Negative NTSTATUS values are the errors.
    if (st < 0) return Fail(Errorf("BCryptGenRandom: status %#x", static_cast<unsigned long>(st)));
    return Ok();
}

}  // namespace hw::multiplayer
