#pragma once

// Compiling engine shaders: a Zemt source is completed with the engine
// prelude (reserved uniforms, image access helpers, the vertex entry) and
// compiled with the entry points "__vertex" and "Fragment".

#include <memory>
#include <string>
#include <string_view>

#include "fork/drovik/internal/shaderir/program.hpp"
#include "internal/core/error.hpp"

namespace drovik::graphics {

// The prepared (uniform filtering done), read-only program; safe to share.
hw::Result<std::shared_ptr<shaderir::Program>> CompileShader(std::string_view source);

// The source followed by the prelude for its unit.
hw::Result<std::string> completeShaderSource(std::string_view source);
std::string shaderSuffix(shaderir::Unit unit);

}  // namespace drovik::graphics
