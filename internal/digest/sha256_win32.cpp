#include <windows.h>
#include <bcrypt.h>

#include "internal/core/panic.hpp"
#include "internal/digest/sha256.hpp"

namespace hw::digest {

// Windows' own SHA-256 (CNG). The provider stays open for the process.
void SHA256Concat(std::span<const uint8_t> a, std::span<const uint8_t> b, uint8_t out[32]) {
    static BCRYPT_ALG_HANDLE alg = [] {
        BCRYPT_ALG_HANDLE h = nullptr;
        if (BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
            panicf("digest: SHA-256 provider unavailable");
        }
        return h;
    }();
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) != 0) panicf("digest: SHA-256 hash unavailable");
    for (std::span<const uint8_t> data : {a, b}) {
        // Hashed in pieces that a ULONG can count.
        size_t off = 0;
        while (off < data.size()) {
            ULONG n = ULONG(std::min<size_t>(data.size() - off, 1u << 30));
            if (BCryptHashData(hash, const_cast<PUCHAR>(data.data() + off), n, 0) != 0) panicf("digest: SHA-256 failed");
            off += n;
        }
    }
    if (BCryptFinishHash(hash, out, 32, 0) != 0) panicf("digest: SHA-256 failed");
    BCryptDestroyHash(hash);
}

void SHA256(std::span<const uint8_t> data, uint8_t out[32]) { SHA256Concat(data, {}, out); }

}  // namespace hw::digest
