/*
 * Computes SHA-256 through Windows CNG. Hash objects come from newHash on one shared provider and
 * take their input through feed, for the one-call digests and the stream alike. A failure to open,
 * create, feed or finish ends in panicf.
 */
#include <windows.h>
#include <algorithm>
#include <bcrypt.h>

#include "internal/core/panic.hpp"
#include "internal/digest/sha256.hpp"

namespace hw::digest {

namespace {

// Windows' own SHA-256 (CNG). The provider stays open for the process.
BCRYPT_ALG_HANDLE provider() {
    // A function-local static is initialised once, even when several threads arrive together.
    static BCRYPT_ALG_HANDLE alg = [] {
        BCRYPT_ALG_HANDLE h = nullptr;
        if (BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
            panicf("digest: SHA-256 provider unavailable");
        }
        return h;
    }();
    return alg;
}

BCRYPT_HASH_HANDLE newHash() {
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptCreateHash(provider(), &hash, nullptr, 0, nullptr, 0, 0) != 0) panicf("digest: SHA-256 hash unavailable");
    return hash;
}

// Hashed in pieces that a ULONG can count.
void feed(BCRYPT_HASH_HANDLE hash, std::span<const uint8_t> data) {
    size_t off = 0;
    while (off < data.size()) {
        // At most 1 GiB per call: 2.5 GiB goes in as 1, 1 and 0.5 GiB. Empty input makes no call.
        ULONG n = ULONG(std::min<size_t>(data.size() - off, 1u << 30));
        if (BCryptHashData(hash, const_cast<PUCHAR>(data.data() + off), n, 0) != 0) panicf("digest: SHA-256 failed");
        off += n;
    }
}

}  // namespace

void SHA256Concat(std::span<const uint8_t> a, std::span<const uint8_t> b, uint8_t out[32]) {
    BCRYPT_HASH_HANDLE hash = newHash();
    feed(hash, a);
    feed(hash, b);
    if (BCryptFinishHash(hash, out, 32, 0) != 0) panicf("digest: SHA-256 failed");
    BCryptDestroyHash(hash);
}

SHA256Stream::SHA256Stream() : ctx(newHash()) {}

SHA256Stream::~SHA256Stream() {
    // ctx is null after the stream has been moved from.
    if (ctx != nullptr) BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(ctx));
}

void SHA256Stream::Update(std::span<const uint8_t> data) { feed(static_cast<BCRYPT_HASH_HANDLE>(ctx), data); }

void SHA256Stream::Finish(uint8_t out[32]) {
    auto hash = static_cast<BCRYPT_HASH_HANDLE>(ctx);
    if (BCryptFinishHash(hash, out, 32, 0) != 0) panicf("digest: SHA-256 failed");
    // A hash created without the reusable flag takes no input after finishing, so a new one
    // replaces it.
    BCryptDestroyHash(hash);
    ctx = newHash();
}

void SHA256(std::span<const uint8_t> data, uint8_t out[32]) { SHA256Concat(data, {}, out); }

}  // namespace hw::digest
