/*
 * Draws two effects as shader rectangles, a square portal and a transition covering the whole
 * target, each fed by a flat block of float uniforms. The init functions set up file-level state,
 * and repeat calls return early once that has succeeded. The portal manager owns its shader, while
 * level-end objects look up one shared program at each draw and draw nothing if it is unset.
 */
#include "internal/render/shapes/encounter_frame_effects.hpp"

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/numconv.hpp"
#include "internal/core/panic.hpp"
#include "internal/draw/draw_counters.hpp"
#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<PortalShaderManager> portal;
std::unique_ptr<drovik::Shader> levelEnd;

}  // namespace

PortalShaderManager* Portal() { return portal.get(); }
drovik::Shader* levelEndProgram() { return levelEnd.get(); }

hw::Result<void> InitPortalShader() {
    if (portal) return hw::Ok();
    auto sh = compileEffect("portal", "portal", -1);
    if (!sh) return hw::Fail(sh.error());
    std::int64_t n = (*sh)->UniformDwordCount();
    if (n != 9) {
        hw::log::Printf("Warning: portal shader uniform count mismatch: got %d, want %d", n, 9);
        // Success is returned although Portal() stays null, so callers must test the pointer as
        // well as the result. A later call compiles again.
        return hw::Ok();
    }
    portal = std::make_unique<PortalShaderManager>();
    portal->shader = std::move(*sh);
    return hw::Ok();
}

void PortalShaderManager::DrawPortal(drovik::Image* dst, RGBA c, double x, double y, double time, double lifetime,
                                     double flash) {
    if (!shader) return;
    double s = LayoutScale();
    // The side is a whole number of pixels, and half of it is passed on as a float so odd sides
    // stay centred: scale 0.75 gives side 105, half 52.5, and the rectangle starts 52.5 left of
    // and above the scaled centre.
    int side = hw::ClampToInt<int>(140 * s, 0, 1 << 20);
    if (side < 1) return;
    uniforms = {static_cast<float>(time), f32(x * s),   f32(y * s),   static_cast<float>(side / 2.0), channel(c.R),
                channel(c.G),             channel(c.B), f32(lifetime), f32(flash)};
    draw(dst, x * s - side / 2.0, y * s - side / 2.0, side, side);
    countShaderDraw(&ShaderDrawCounters::portal);
}

hw::Result<void> InitLevelEndShader() {
    if (levelEnd) return hw::Ok();
    auto sh = compileEffect("level_end", "level_end", -1);
    if (!sh) return hw::Fail(hw::Errorf("level_end shader compile: %w", sh.error()));
    // Unlike the portal, a uniform count other than 5 stops here with a panic, before levelEnd is
    // set.
    if ((*sh)->UniformDwordCount() != 5) hw::panicf("level_end: uniform struct size mismatch with shader");
    levelEnd = std::move(*sh);
    return hw::Ok();
}

hw::Result<std::unique_ptr<LevelEndShader>> NewLevelEndShader() {
    if (auto r = InitLevelEndShader(); !r) return hw::Fail(r.error());
    auto l = std::make_unique<LevelEndShader>();
    l->shader.reset();  // the program is shared; the object only borrows it
    return l;
}

void LevelEndShader::Draw(drovik::Image* dst, double progress, bool victory, double time) {
    drovik::Shader* sh = levelEndProgram();
    if (!sh) return;
    auto [w, h] = dst->Size();
    uniforms = {f32(progress), static_cast<float>(w), static_cast<float>(h), victory ? 1.f : 0.f,
                static_cast<float>(time)};
    opts.RawUniforms = reinterpret_cast<const std::uint32_t*>(&uniforms);
    opts.DwordCount = dwords;
    opts.GeoM.Reset();
    auto origin = dst->Bounds().Min;
    // Moves the rectangle to the target's own origin, so an image whose bounds start at (100, 50)
    // is covered from there and not from (0, 0).
    opts.GeoM.Translate(origin.X, origin.Y);
    dst->DrawRectShaderRaw(w, h, sh, &opts);
    countShaderDraw(&ShaderDrawCounters::effects);
}

}  // namespace hw::shapes
