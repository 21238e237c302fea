#pragma once

// SHA-256, for the replay files and the LAN session alike: OpenSSL's on
// Linux, Windows' own (CNG) on Windows.

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace hw::digest {

// The 32-byte digest.
void SHA256(std::span<const uint8_t> data, uint8_t out[32]);
// The digest of a followed by b, in one pass without joining them.
void SHA256Concat(std::span<const uint8_t> a, std::span<const uint8_t> b, uint8_t out[32]);
// The digest as 64 lower-case hexadecimal digits.
std::string SHA256Hex(std::span<const uint8_t> data);

// A digest fed piece by piece. Finish answers the digest of everything fed
// and starts the stream afresh.
class SHA256Stream {
public:
    SHA256Stream();
    ~SHA256Stream();
    SHA256Stream(SHA256Stream&& o) noexcept : ctx(o.ctx) { o.ctx = nullptr; }
    SHA256Stream& operator=(SHA256Stream&& o) noexcept;
    SHA256Stream(const SHA256Stream&) = delete;
    SHA256Stream& operator=(const SHA256Stream&) = delete;

    void Update(std::span<const uint8_t> data);
    void Finish(uint8_t out[32]);

private:
    void* ctx = nullptr;
};

}  // namespace hw::digest
