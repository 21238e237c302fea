/*
 * Finds and compiles the embedded effect shaders, and collects quads so that many instances of one
 * effect go out in a single draw. The caller queues quads with AddQuad, sends them with Draw and
 * empties the queue with Reset; Draw leaves the queue as it is, so without a Reset the same quads
 * are drawn again. SetShaderDrawCounters fills the slot that countShaderDraw reads, which may stay
 * null.
 */
#include "internal/draw/effect.hpp"

#include <algorithm>
#include <string>

#include "internal/core/assets.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"
#include "internal/draw/draw_counters.hpp"

namespace hw::shapes {

void SetShaderDrawCounters(ShaderDrawCounters* c) { shaderDrawCountersSlot() = c; }

std::string_view effectSource(std::string_view file) {
    char path[96];
    int n = std::snprintf(path, sizeof path, "shaders/%.*s.zemt", static_cast<int>(file.size()), file.data());
    // snprintf returns the length the whole path needs, so 96 or more means it was cut short. That
    // and an error both give an empty view, which compileEffect reports as a missing source.
    if (n <= 0 || n >= static_cast<int>(sizeof path)) return {};
    auto bytes = hw::assets::Get(std::string_view(path, static_cast<size_t>(n)));
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

hw::Result<std::unique_ptr<drovik::Shader>> compileEffect(std::string_view file, std::string_view shortName,
                                                          std::int64_t dwords) {
    std::string_view src = effectSource(file);
    if (src.empty()) return hw::Fail(hw::Errorf("shapes: no embedded shader source %q", std::string(file)));
    auto sh = drovik::newShader(src, std::string(shortName));
    if (!sh) return hw::Fail(sh.error());
    // Uniforms are handed over as a bare run of dwords, so a record and a shader of different
    // lengths must not get past this point.
    if (dwords >= 0 && (*sh)->UniformDwordCount() != dwords)
        hw::panicf("%s: uniform struct size mismatch with shader", std::string(shortName));
    return std::move(*sh);
}

ShaderBatch::ShaderBatch(drovik::Shader* s, std::int64_t d) : shader(s), dwords(d) {
    vertices.reserve(256);
    indices.reserve(384);
}

void ShaderBatch::ReserveQuads(std::int64_t n) {
    if (n < 0) hw::panicf("shapes: negative shader batch capacity");
    size_t nv = static_cast<size_t>(4 * n), ni = static_cast<size_t>(6 * n);
    if (vertices.capacity() < nv) vertices.reserve(nv);
    if (indices.capacity() < ni) indices.reserve(ni);
}

void ShaderBatch::AddQuad(int w, int h, double x, double y, float c0, float c1, float c2, float c3) {
    std::uint32_t n = static_cast<std::uint32_t>(vertices.size());
    float fx = static_cast<float>(x), fy = static_cast<float>(y), fw = static_cast<float>(w),
          fh = static_cast<float>(h);
    const float corner[4][2] = {{0, 0}, {fw, 0}, {0, fh}, {fw, fh}};
    for (const auto& c : corner) {
        drovik::Vertex v;
        v.DstX = fx + c[0];
        v.DstY = fy + c[1];
        v.SrcX = c[0];
        v.SrcY = c[1];
        v.ColorR = c0, v.ColorG = c1, v.ColorB = c2, v.ColorA = c3;
        vertices.push_back(v);
    }
    // The two triangles share the edge between corners 1 and 2; the second quad, with n = 4, adds
    // 4 5 6 and 5 7 6.
    for (std::uint32_t k : {n, n + 1, n + 2, n + 1, n + 3, n + 2}) indices.push_back(k);
}

void ShaderBatch::Draw(drovik::Image* dst, const void* uniforms) {
    if (vertices.empty() || !shader) return;
    opts.Uniforms.clear();
    dst->DrawTrianglesShaderRaw(vertices, indices, shader, static_cast<const std::uint32_t*>(uniforms), dwords,
                                &opts);
}

void ShaderBatch::Reset() {
    vertices.clear();
    indices.clear();
}

void ShaderBatch::trimEncounterMemory() {
    // Zeroed first up to the capacity, so nothing of the last encounter
    // lingers in the storage, not even past the queue a Reset emptied.
    vertices.assign(vertices.capacity(), drovik::Vertex{});
    indices.assign(indices.capacity(), 0u);
    if (vertices.capacity() > 256) {
        // Swapping with an empty vector gives the storage back, which clear() would not; the
        // reserve then restores the constructor's room for 64 quads.
        std::vector<drovik::Vertex>().swap(vertices);
        vertices.reserve(256);
    } else {
        vertices.clear();
    }
    if (indices.capacity() > 384) {
        std::vector<std::uint32_t>().swap(indices);
        indices.reserve(384);
    } else {
        indices.clear();
    }
}

}  // namespace hw::shapes
