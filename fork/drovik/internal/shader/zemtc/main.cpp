// zemtc --glsl|--glsl-es|--hlsl FILE: compiles a Zemt source with the engine
// prelude and prints the vertex and fragment (pixel) texts, or the errors.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/shaderir/glsl/glsl.hpp"
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"

namespace {

// Returns 2, so a caller of the tool can tell a wrong command line from the 1 that main gives for
// an unreadable file or a source that does not compile.
int usage() {
    std::cerr << "usage: zemtc --glsl|--glsl-es|--hlsl FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    std::string mode = argv[1];
    if (mode != "--glsl" && mode != "--glsl-es" && mode != "--hlsl") return usage();
    // Binary mode keeps the bytes as they stand in the file, with no newline translation on
    // Windows.
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "zemtc: cannot open " << argv[2] << "\n";
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto prog = drovik::graphics::CompileShader(ss.str());
    if (!prog) {
        std::cerr << prog.error().Message() << "\n";
        return 1;
    }
    if (mode == "--hlsl") {
        // The first star unwraps the result checked above, the second follows the pointer it
        // holds.
        auto r = drovik::shaderir::hlsl::Compile(**prog);
        std::cout << "// vertex\n" << r.Vertex << "// pixel\n" << r.Pixel;
    } else {
        // The mode was checked at the start, so what is left here is --glsl or --glsl-es.
        auto v = mode == "--glsl" ? drovik::shaderir::glsl::GLSLVersion::Default
                                  : drovik::shaderir::glsl::GLSLVersion::ES300;
        auto r = drovik::shaderir::glsl::Compile(**prog, v);
        std::cout << "// vertex\n" << r.Vertex << "// fragment\n" << r.Fragment;
    }
    return 0;
}
