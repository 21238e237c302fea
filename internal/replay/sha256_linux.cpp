/*
 * Hashes a byte span with OpenSSL, whose global function the leading :: picks out.
 */
#include <openssl/sha.h>

#include "internal/replay/format.hpp"

namespace hw::replay {

void SHA256(std::span<const uint8_t> data, uint8_t out[32]) { ::SHA256(data.data(), data.size(), out); }

}  // namespace hw::replay
