// The shader compiler on arbitrary text: every engine shader compile goes
// through it. A program that compiles is also translated by both back ends.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/shaderir/glsl/glsl.hpp"
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view src(reinterpret_cast<const char*>(data), size);
    auto p = drovik::graphics::CompileShader(src);
    if (!p) return 0;
    (void)drovik::shaderir::glsl::Compile(**p, drovik::shaderir::glsl::GLSLVersion::Default);
    (void)drovik::shaderir::hlsl::Compile(**p);
    return 0;
}
