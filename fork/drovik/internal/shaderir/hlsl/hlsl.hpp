#pragma once

// HLSL (shader model 4) text for a compiled shader program: a vertex stage
// with entry "VSMain" and a pixel stage with entry "PSMain", reading the
// uniforms from one constant buffer.

#include <string>
#include <vector>

#include "fork/drovik/internal/shaderir/program.hpp"

namespace drovik::shaderir::hlsl {

struct Result {
    std::string Vertex;
    std::string Pixel;
    std::string VertexPrelude;
    std::string PixelPrelude;
};

Result Compile(const Program& p);
// One offset in 32-bit words per uniform, in uniform order.
std::vector<int> UniformVariableOffsetsInDwords(const Program& p);

}  // namespace drovik::shaderir::hlsl
