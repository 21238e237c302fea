#include <openssl/evp.h>
#include <openssl/sha.h>

#include "internal/core/panic.hpp"
#include "internal/digest/sha256.hpp"

namespace hw::digest {

void SHA256(std::span<const uint8_t> data, uint8_t out[32]) { ::SHA256(data.data(), data.size(), out); }

void SHA256Concat(std::span<const uint8_t> a, std::span<const uint8_t> b, uint8_t out[32]) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned int n = 0;
    const bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, a.data(), a.size()) == 1 && EVP_DigestUpdate(ctx, b.data(), b.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx, out, &n) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) panicf("digest: SHA-256 failed");
}

}  // namespace hw::digest
