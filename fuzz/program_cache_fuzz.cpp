// The OpenGL program-binary cache file on arbitrary bytes: what decodes
// must encode back to bytes that decode to the same entries.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/opengl/program_cache.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    auto entries = drovik::opengl::decodeProgramCache(bytes);
    if (!entries) return 0;
    auto again = drovik::opengl::decodeProgramCache(drovik::opengl::encodeProgramCache(*entries));
    if (!again || *again != *entries) std::abort();
    return 0;
}
