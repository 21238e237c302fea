#pragma once

// What every effect shader shares: compiling its embedded source with the
// uniform-layout check, and the instance-quad batch of the batched twins.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/core/error.hpp"

namespace hw::shapes {

// The Zemt source of an effect embedded under assets/shaders ("pulse_orb"
// is shaders/pulse_orb.zemt); empty when absent.
std::string_view effectSource(std::string_view file);

// Compiles an effect source. A compile error is returned unchanged; a shader
// whose own uniforms are not dwords long stops the program with
// "<shortName>: uniform struct size mismatch with shader" (dwords < 0: no check).
hw::Result<std::unique_ptr<drovik::Shader>> compileEffect(std::string_view file, std::string_view shortName,
                                                          std::int64_t dwords);

// Instance quads of one batched shader: each quad carries its instance's
// values in the vertex colour.
class ShaderBatch {
public:
    ShaderBatch(drovik::Shader* shader, std::int64_t dwords);

    void ReserveQuads(std::int64_t n);
    void AddQuad(int w, int h, double x, double y, float c0, float c1, float c2, float c3);
    void Draw(drovik::Image* dst, const void* uniforms);
    void Reset();
    void trimEncounterMemory();

    size_t vertexCount() const { return vertices.size(); }
    size_t vertexCapacity() const { return vertices.capacity(); }
    size_t indexCapacity() const { return indices.capacity(); }
    const std::vector<drovik::Vertex>& queuedVertices() const { return vertices; }
    const std::vector<std::uint32_t>& queuedIndices() const { return indices; }

private:
    drovik::Shader* shader;
    std::vector<drovik::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    drovik::DrawTrianglesShaderOptions opts;
    std::int64_t dwords;
};

// Sizes the per-frame instance batches from the encounter's capacity plan.
void PrepareEncounterBatchCapacity(int enemies, int projectiles, int towers);

}  // namespace hw::shapes

namespace hw::shapes {

// One effect: its shader, its uniform record and reusable draw options.
template <class U>
struct effectObject {
    std::unique_ptr<drovik::Shader> shader;
    drovik::DrawRectShaderRawOptions opts;
    U uniforms{};
    std::int64_t dwords = sizeof(U) / 4;

    // A w by h rectangle with its top-left at (left, top) in target pixels.
    void draw(drovik::Image* dst, double left, double top, int w, int h) {
        opts.RawUniforms = reinterpret_cast<const std::uint32_t*>(&uniforms);
        opts.DwordCount = dwords;
        opts.GeoM.Reset();
        auto origin = dst->Bounds().Min;  // raw draws are placed in the parent's coordinates
        opts.GeoM.Translate(left + origin.X, top + origin.Y);
        dst->DrawRectShaderRaw(w, h, shader.get(), &opts);
    }
};

// Compiles an effect into its package-level slot once; a set slot is kept.
template <class E>
hw::Result<void> initEffect(std::unique_ptr<E>& slot, std::string_view file, std::string_view shortName) {
    if (slot) return hw::Ok();
    auto e = std::make_unique<E>();
    auto sh = compileEffect(file, shortName, e->dwords);
    if (!sh) return hw::Fail(sh.error());
    e->shader = std::move(*sh);
    slot = std::move(e);
    return hw::Ok();
}

// An effect with a batched twin: both compiled and checked, the twin's
// batch created; the slot is set only when both succeed.
template <class E>
hw::Result<void> initBatchedEffect(std::unique_ptr<E>& slot, std::string_view file, std::string_view shortName,
                                   std::string_view twinFile, std::string_view twinName) {
    if (slot) return hw::Ok();
    auto e = std::make_unique<E>();
    auto sh = compileEffect(file, shortName, e->dwords);
    if (!sh) return hw::Fail(sh.error());
    auto twin = compileEffect(twinFile, twinName, e->batchDwords);
    if (!twin) return hw::Fail(twin.error());
    e->shader = std::move(*sh);
    e->batchShader = std::move(*twin);
    e->batch = std::make_unique<ShaderBatch>(e->batchShader.get(), e->batchDwords);
    slot = std::move(e);
    return hw::Ok();
}

// A side given as a·R + b in reference pixels, in whole target pixels.
int effectSide(double a, double r, double b, double scale);

inline float channel(std::uint8_t v) { return v / 255.f; }

}  // namespace hw::shapes
