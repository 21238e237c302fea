#include <windows.h>
#include <bcrypt.h>

#include "internal/core/panic.hpp"
#include "internal/replay/format.hpp"

namespace hw::replay {

// Windows' own SHA-256 (CNG). The provider stays open for the process.
void SHA256(std::span<const uint8_t> data, uint8_t out[32]) {
    static BCRYPT_ALG_HANDLE alg = [] {
        BCRYPT_ALG_HANDLE h = nullptr;
        if (BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
            panicf("replay: SHA-256 provider unavailable");
        }
        return h;
    }();
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) != 0) panicf("replay: SHA-256 hash unavailable");
    // Hashed in pieces that a ULONG can count.
    size_t off = 0;
    do {
        ULONG n = ULONG(std::min<size_t>(data.size() - off, 1u << 30));
        if (BCryptHashData(hash, const_cast<PUCHAR>(data.data() + off), n, 0) != 0) panicf("replay: SHA-256 failed");
        off += n;
    } while (off < data.size());
    if (BCryptFinishHash(hash, out, 32, 0) != 0) panicf("replay: SHA-256 failed");
    BCryptDestroyHash(hash);
}

}  // namespace hw::replay
