#pragma once

// GLSL text for a compiled shader program: desktop "#version 150" or
// "#version 300 es", uniforms "U%d", samplers "T%d", inputs "A%d",
// varyings "V%d".

#include <string>

#include "fork/drovik/internal/shaderir/program.hpp"

namespace drovik::shaderir::glsl {

enum class GLSLVersion : int { Default = 0, ES300 = 1 };

struct Result {
    std::string Vertex;
    std::string Fragment;
};

Result Compile(const Program& p, GLSLVersion version);
std::string VertexPrelude(GLSLVersion version);
std::string FragmentPrelude(GLSLVersion version);

}  // namespace drovik::shaderir::glsl
