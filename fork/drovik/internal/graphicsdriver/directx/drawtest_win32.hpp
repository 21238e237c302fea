#pragma once

// What the Direct3D drivers' draw tests share: a colour-only shader, quads
// of one colour on a 16 x 16 image and that image's uniforms.

#include <cstdint>
#include <cstring>
#include <vector>

namespace drovik::directx::drawtest {

inline constexpr const char* colorShader =
    "//zemt:unit pixels\npackage main\n\n"
    "func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n"
    "\treturn color\n}\n";

// Appends a quad's four vertices and its two triangles.
inline void quad(std::vector<float>& v, std::vector<std::uint32_t>& idx, float x0, float y0, float x1, float y1,
                 float r, float g, float b, float a) {
    const auto first = static_cast<std::uint32_t>(v.size() / 12);
    for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
        v.insert(v.end(), {x, y, 0, 0, r, g, b, a, 0, 0, 0, 0});
    }
    for (std::uint32_t i : {0u, 1u, 2u, 1u, 2u, 3u}) idx.push_back(first + i);
}

// Moves the quads after the first full ones to the short run: their
// vertices without the custom values, their indices counted from the short
// run's start.
inline std::vector<float> shortRun(std::vector<float>& v, std::vector<std::uint32_t>& idx, std::size_t fullQuads) {
    std::vector<float> part;
    for (std::size_t i = 48 * fullQuads; i < v.size(); i += 12) part.insert(part.end(), &v[i], &v[i] + 8);
    v.resize(48 * fullQuads);
    for (std::size_t i = 6 * fullQuads; i < idx.size(); ++i) idx[i] -= static_cast<std::uint32_t>(4 * fullQuads);
    return part;
}

// The engine's uniforms for a 16 x 16 destination: its size and projection.
inline std::vector<std::uint32_t> uniforms16() {
    std::vector<std::uint32_t> u(46);
    const float proj[16] = {2.f / 16, 0, 0, 0, 0, 2.f / 16, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    const float size[2] = {16, 16};
    std::memcpy(u.data(), size, sizeof size);
    std::memcpy(u.data() + 30, proj, sizeof proj);
    return u;
}

}  // namespace drovik::directx::drawtest
