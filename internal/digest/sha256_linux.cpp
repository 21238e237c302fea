/*
 * Computes SHA-256 through OpenSSL, in one call or through a stream whose untyped ctx holds an
 * EVP_MD_CTX. The constructor readies the context, Update feeds it and Finish restarts it; a
 * failed EVP step ends in panicf.
 */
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
    // Freed before the check; EVP_MD_CTX_free accepts null, so a failed allocation needs no
    // branch.
    EVP_MD_CTX_free(ctx);
    if (!ok) panicf("digest: SHA-256 failed");
}

SHA256Stream::SHA256Stream() {
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    if (c == nullptr || EVP_DigestInit_ex(c, EVP_sha256(), nullptr) != 1) panicf("digest: SHA-256 failed");
    ctx = c;
}

// A moved-from stream has a null ctx, which the free call ignores.
SHA256Stream::~SHA256Stream() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx)); }

void SHA256Stream::Update(std::span<const uint8_t> data) {
    if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx), data.data(), data.size()) != 1) {
        panicf("digest: SHA-256 failed");
    }
}

void SHA256Stream::Finish(uint8_t out[32]) {
    auto* c = static_cast<EVP_MD_CTX*>(ctx);
    unsigned int n = 0;
    // Initialising the same context again is what lets Update follow Finish.
    if (EVP_DigestFinal_ex(c, out, &n) != 1 || EVP_DigestInit_ex(c, EVP_sha256(), nullptr) != 1) {
        panicf("digest: SHA-256 failed");
    }
}

}  // namespace hw::digest
