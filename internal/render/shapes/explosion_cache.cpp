#include <algorithm>
#include <cmath>

#include "internal/core/numconv.hpp"
#include "internal/core/panic.hpp"
#include "internal/render/shapes/projectile_effects.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<ExplosionCache> explosions;
// A bake put off until its shader exists: the desktop start-up bakes it
// behind the main menu, which draws no explosion.
int pendingQuality = 0;
std::unique_ptr<drovik::Shader> pendingShader;
// The baked shader is kept, not deallocated: draws made before the first
// frame run deferred, and the engine would meet a released program there.
std::unique_ptr<drovik::Shader> bakedShader;

int frameSizeFor(int quality) {
    switch (quality) {
    case 1: return 32;
    case 2: return 64;
    case 3: return 96;
    case 4: return 128;
    default: return 64;
    }
}

}  // namespace

ExplosionCache* Explosions() { return explosions.get(); }
drovik::Shader* pendingExplosionShader() { return pendingShader.get(); }

hw::Result<void> InitExplosionCache(int quality) {
    auto sh = compileEffect("explosion", "explosion", -1);
    if (!sh) return hw::Fail(sh.error());
    bakeExplosionCache(quality, std::move(*sh));
    return hw::Ok();
}

void bakeExplosionCache(int quality, std::unique_ptr<drovik::Shader> shader) {
    struct retire {
        std::unique_ptr<drovik::Shader>& s;
        ~retire() { bakedShader = std::move(s); }
    } r{shader};
    if (shader->UniformDwordCount() != 5) hw::panicf("explosion: uniform struct size mismatch with shader");
    int f = frameSizeFor(quality);
    auto cache = std::make_unique<ExplosionCache>();
    cache->strip = drovik::NewImage(24 * f, f);
    auto scratch = drovik::NewImage(f, f);
    explosionBakeUniforms u{0, static_cast<float>(f), 1, 0.4f, 0.15f};
    drovik::DrawRectShaderRawOptions o;
    o.RawUniforms = reinterpret_cast<const std::uint32_t*>(&u);
    o.DwordCount = 5;
    drovik::DrawImageOptions place;
    for (int i = 0; i < 24; i++) {
        u.Time = static_cast<float>(i / 23.0 * 0.5);
        scratch->Clear();
        scratch->DrawRectShaderRaw(f, f, shader.get(), &o);
        place.GeoM.Reset();
        place.GeoM.Translate(f * i, 0);
        cache->strip->DrawImage(scratch.get(), &place);
    }
    scratch->Deallocate();
    cache->strip->PrepareAsSource();
    cache->frameW = cache->frameH = f;
    for (int i = 0; i < 24; i++) {
        cache->frameSubs[i] = cache->strip->SubImage(drovik::Rectangle::Rect(f * i, 0, f * i + f, f));
    }
    explosions = std::move(cache);
}

void DeferExplosionCache(int quality) {
    // The frame sizes' fallback, as the immediate bake has it; 0 means none pending.
    pendingQuality = quality >= 1 && quality <= 4 ? quality : 2;
}

hw::Result<void> initDeferredExplosionShader() {
    if (pendingQuality == 0) return hw::Ok();
    auto sh = compileEffect("explosion", "explosion", -1);
    if (!sh) return hw::Fail(sh.error());
    pendingShader = std::move(*sh);
    return hw::Ok();
}

hw::Result<void> FinishDeferredExplosionCache() {
    if (pendingQuality == 0) return hw::Ok();
    const int quality = pendingQuality;
    pendingQuality = 0;  // a failed bake is reported once; the game plays on without explosion sprites
    if (!pendingShader) return hw::Fail(hw::Error("the explosion shader was not built"));
    bakeExplosionCache(quality, std::move(pendingShader));
    return hw::Ok();
}

void ExplosionCache::Draw(drovik::Image* dst, double x, double y, double scale, double age, RGBA c) {
    int frame = std::clamp(hw::ClampToInt<int>(frames * age), 0, frames - 1);
    double s = LayoutScale();
    drawOpts.GeoM.Reset();
    drawOpts.ColorScale.Reset();
    drawOpts.GeoM.Translate(-frameW / 2.0, -frameH / 2.0);
    drawOpts.GeoM.Scale(scale * s, scale * s);
    drawOpts.GeoM.Translate(x * s, y * s);
    drawOpts.ColorScale.Set(channel(c.R), channel(c.G), channel(c.B), channel(c.A));
    dst->DrawImage(frameSubs[frame], &drawOpts);
}

}  // namespace hw::shapes
