#pragma once

// The Zemt front end: turns the text of a shader program into the program
// model. The grammar it reads is written down in grammar.md beside it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/internal/shader/ast.hpp"
#include "fork/drovik/internal/shaderir/program.hpp"
#include "internal/core/error.hpp"

namespace drovik::shader {

// The unit directive "//zemt:unit pixels|texels"; texels when absent.
hw::Result<shaderir::Unit> ParseCompilerDirectives(std::string_view source);

// Compile errors are one error whose message is the lines "pos: message"
// joined by "\n".
hw::Result<std::unique_ptr<shaderir::Program>> Compile(std::string_view source, std::string_view vertexEntry,
                                                       std::string_view fragmentEntry, int textureCount);
// Compile for a source already parsed into file (its declarations may come
// from more than one parse); source is the text the program's hash covers.
hw::Result<std::unique_ptr<shaderir::Program>> CompileFile(const ast::File& file, std::string_view source,
                                                           shaderir::Unit unit, std::string_view vertexEntry,
                                                           std::string_view fragmentEntry, int textureCount);

}  // namespace drovik::shader
