/*
 * Loads the wireframe shaders once into a single shared manager and draws bosses, heroes, the core
 * and zizidu as squares centred on a layout position. Each kind of draw fills the one 16-float
 * uniform block by position, then hands over to a common step that places the square, issues the
 * draw and counts it. The flat effect shaders are required and their failure stops initialisation;
 * the 3D bodies are optional, and drawing one that did not load returns false.
 */
#include "internal/render/shapes/wireframe_shaders.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "internal/core/log.hpp"
#include "internal/core/numconv.hpp"
#include "internal/core/panic.hpp"
#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<WireframeShaderManager> manager;

struct bossEntry {
    std::string_view id;
    int size;
};
// The order matters: bossShader uses an entry's position here to pick from its own table of
// shaders, so both lists must be changed together.
constexpr bossEntry kBossSizes[] = {
    {"boss_helix7", 180},     {"boss_titanx", 350},     {"boss_nexusprime", 250}, {"boss_stormwing", 280},
    {"boss_voidkeeper", 300}, {"boss_dreadswarm", 320}, {"boss_omegacore", 380},
};

int scaled(double refPixels) { return hw::ClampToInt<int>(refPixels * LayoutScale(), 0, 1 << 20); }

// A body shader: a missing or broken one is logged and left out.
std::unique_ptr<drovik::Shader> loadBody(const char* kind, const char* tag, const char* name) {
    std::string file = std::string(kind) + "_" + name + "_3d";
    auto src = effectSource(file);
    hw::Result<std::unique_ptr<drovik::Shader>> sh =
        src.empty() ? hw::Result<std::unique_ptr<drovik::Shader>>(
                          hw::Fail(hw::Errorf("shapes: no embedded shader source %q", file)))
                    : drovik::newShader(src, file);
    if (!sh) {
        hw::log::Printf("Warning: %s_%s_3d shader compile error: %v", kind, name, sh.error());
        return nullptr;
    }
    // draw3D passes 16 dwords for every body, so a shader that expects another number is dropped
    // and its slot stays empty.
    std::int64_t n = (*sh)->UniformDwordCount();
    if (n != 16) {
        hw::log::Printf("Warning: %s_%s_3d uniform count mismatch: got %d, want %d", kind, name, n, 16);
        return nullptr;
    }
    hw::log::Printf("%s 3D wireframe shader loaded: %s (%d dwords)", tag, name, 16);
    return std::move(*sh);
}

}  // namespace

WireframeShaderManager* Wireframes() { return manager.get(); }

int bossDefaultSize(std::string_view id) {
    for (const auto& e : kBossSizes) {
        if (e.id == id) return e.size;
    }
    return 0;
}

hw::Result<void> InitWireframeShaders() {
    if (manager) return hw::Ok();
    // Built in a local and published only at the end, so a failed flat shader leaves manager null
    // and a later call starts over.
    auto m = std::make_unique<WireframeShaderManager>();
    struct flat {
        const char* name;
        std::unique_ptr<drovik::Shader>& slot;
    };
    const flat flats[] = {{"helix7", m->helix7Shader},         {"titanx", m->titanxShader},
                          {"nexusprime", m->nexusprimeShader}, {"voidkeeper", m->voidkeeperShader},
                          {"omegacore", m->omegacoreShader},   {"rogue_aura", m->rogueAuraShader}};
    for (const flat& f : flats) {
        std::string file = std::string("boss_") + f.name;
        auto sh = compileEffect(file, file, 11);
        if (!sh) return hw::Fail(sh.error());
        f.slot = std::move(*sh);
    }
    m->dwords = 11;
    m->dwords3D = 16;
    struct body {
        const char* name;
        std::unique_ptr<drovik::Shader>& slot;
    };
    const body bosses[] = {{"helix7", m->helix7_3D},         {"titanx", m->titanX_3D},
                           {"nexusprime", m->nexusPrime3D},  {"stormwing", m->stormWing3D},
                           {"voidkeeper", m->voidKeeper3D},  {"dreadswarm", m->dreadSwarm3D},
                           {"omegacore", m->omegaCore3D}};
    // A null result is stored as it is: that one body returns false when drawn and the others
    // still work.
    for (const body& b : bosses) b.slot = loadBody("boss", "[BOSS]", b.name);
    const body heroes[] = {{"overture", m->heroOverture3D},   {"adagio", m->heroAdagio3D},
                           {"staccato", m->heroStaccato3D},   {"crescendo", m->heroCrescendo3D},
                           {"cacophony", m->heroCacophony3D}, {"core", m->core3D},
                           {"zizidu", m->zizidu3D}};
    for (const body& b : heroes) b.slot = loadBody("hero", "[HERO]", b.name);
    manager = std::move(m);
    return hw::Ok();
}

// Null means either an unknown id or a body that failed to load; the result does not tell which.
drovik::Shader* WireframeShaderManager::bossShader(std::string_view id) const {
    const std::unique_ptr<drovik::Shader>* table[] = {&helix7_3D,   &titanX_3D,    &nexusPrime3D, &stormWing3D,
                                                      &voidKeeper3D, &dreadSwarm3D, &omegaCore3D};
    for (size_t i = 0; i < std::size(kBossSizes); i++) {
        if (kBossSizes[i].id == id) return table[i]->get();
    }
    return nullptr;
}

// The core and zizidu bodies have no id here and are drawn only through their own methods.
drovik::Shader* WireframeShaderManager::heroShader(std::string_view id) const {
    if (id == "hero_overture") return heroOverture3D.get();
    if (id == "hero_adagio") return heroAdagio3D.get();
    if (id == "hero_staccato") return heroStaccato3D.get();
    if (id == "hero_crescendo") return heroCrescendo3D.get();
    if (id == "hero_cacophony") return heroCacophony3D.get();
    return nullptr;
}

bool WireframeShaderManager::Has3DShader(std::string_view id) const { return bossShader(id) != nullptr; }
bool WireframeShaderManager::HasHero3DShader(std::string_view id) const { return heroShader(id) != nullptr; }

std::array<drovik::Shader*, 6> WireframeShaderManager::flatShaders() const {
    return {helix7Shader.get(), titanxShader.get(), nexusprimeShader.get(), voidkeeperShader.get(),
            omegacoreShader.get(), rogueAuraShader.get()};
}

// Entries are null for bodies that did not load, unlike flatShaders, which is full after a
// successful initialisation.
std::array<drovik::Shader*, 14> WireframeShaderManager::bodyShaders() const {
    return {helix7_3D.get(),      titanX_3D.get(),      nexusPrime3D.get(),   stormWing3D.get(),    voidKeeper3D.get(),
            dreadSwarm3D.get(),   omegaCore3D.get(),    heroOverture3D.get(), heroAdagio3D.get(),   heroStaccato3D.get(),
            heroCrescendo3D.get(), heroCacophony3D.get(), core3D.get(),         zizidu3D.get()};
}

// The uniforms are written first, also when the body is missing.
bool WireframeShaderManager::draw3D(drovik::Image* dst, drovik::Shader* sh, int square, double x, double y,
                                    std::uint64_t ShaderDrawCounters::*counter) {
    if (!sh || !dst || square <= 0) return false;
    opts3D.RawUniforms = reinterpret_cast<const std::uint32_t*>(&uniforms3D);
    opts3D.DwordCount = dwords3D;
    opts3D.GeoM.Reset();
    double s = LayoutScale();
    // x and y name the centre. At scale 1.5, (400, 300) with a 270 pixel square becomes (600, 450)
    // less 135, so the corner sits at (465, 315).
    opts3D.GeoM.Translate(x * s - square / 2.0, y * s - square / 2.0);
    dst->DrawRectShaderRaw(square, square, sh, &opts3D);
    countShaderDraw(counter);
    return true;
}

namespace {

float colourOf(std::uint8_t v) { return channel(v); }

}  // namespace

// The unnamed double is ignored; the size comes from the boss table, and an unknown id returns
// before the uniforms are touched.
bool WireframeShaderManager::DrawBoss3DEffect(drovik::Image* dst, double x, double y, double, double time,
                                              double health, int phase, bool shield, double shieldAngle, RGBA c,
                                              double rotX, double rotY, double rotZ, double animBlend,
                                              std::string_view bossID) {
    int size = bossDefaultSize(bossID);
    if (size == 0) return false;
    return DrawBoss3DEffectSized(dst, x, y, size, time, health, phase, shield, shieldAngle, c, rotX, rotY, rotZ,
                                 animBlend, bossID);
}

bool WireframeShaderManager::DrawBoss3DEffectSized(drovik::Image* dst, double x, double y, int size, double time,
                                                   double health, int phase, bool shield, double shieldAngle, RGBA c,
                                                   double rotX, double rotY, double rotZ, double animBlend,
                                                   std::string_view bossID) {
    drovik::Shader* sh = bossShader(bossID);
    int square = scaled(size);
    double s = LayoutScale();
    drovik::Point origin{};
    if (dst) origin = dst->Bounds().Min;  // the shader's pixels count from a sub-image's own corner
    // Values go in by position and must match the shader's 16 dwords. The square is placed in the
    // parent's pixels while the centre is given relative to the sub-image: a centre at 600 in a
    // sub-image starting at 100 is passed as 500.
    uniforms3D = {static_cast<float>(time), f32(x * s - origin.X), f32(y * s - origin.Y), f32(square / 2.0),
                  colourOf(c.R),            colourOf(c.G),      colourOf(c.B),       f32(health),
                  shield ? 1.f : 0.f,       f32(shieldAngle),   static_cast<float>(phase),
                  f32(rotX),                f32(rotY),          f32(rotZ),           f32(animBlend), 3};
    return draw3D(dst, sh, square, x, y, &ShaderDrawCounters::boss3D);
}

bool WireframeShaderManager::DrawHero3D(drovik::Image* dst, std::string_view heroID, double x, double y, double time,
                                        RGBA c, double rotX, double rotY, double rotZ, double health, double phase,
                                        double animBlend, double shieldActive, double shieldAngle, int size) {
    drovik::Shader* sh = heroShader(heroID);
    // Zero or a negative size selects the default of 120 layout units.
    if (size <= 0) size = 120;
    int square = scaled(size);
    double s = LayoutScale();
    drovik::Point origin{};
    if (dst) origin = dst->Bounds().Min;  // heroes draw correctly into sub-images
    uniforms3D = {static_cast<float>(time), f32(x * s - origin.X), f32(y * s - origin.Y), f32(square / 2.0),
                  colourOf(c.R),            colourOf(c.G),         colourOf(c.B),         f32(health),
                  f32(shieldActive),        f32(shieldAngle),      f32(phase),            f32(rotX),
                  f32(rotY),                f32(rotZ),             f32(animBlend),        3};
    return draw3D(dst, sh, square, x, y, &ShaderDrawCounters::hero3D);
}

bool WireframeShaderManager::DrawHero3DSized(drovik::Image* dst, std::string_view heroID, double x, double y,
                                             double time, RGBA c, int size) {
    // rotY is the time itself, so it keeps changing from frame to frame, while rotX stays at 0.3
    // and health at 0.5.
    return DrawHero3D(dst, heroID, x, y, time, c, 0.3, time, 0, 0.5, 0, 0, 4, 4, size);
}

bool TryDrawHero3D(drovik::Image* dst, std::string_view heroID, double x, double y, double time, RGBA c, int size) {
    // False before the shaders are initialised as well as for an unknown hero, so a caller can
    // fall back on another drawing.
    return manager && manager->DrawHero3DSized(dst, heroID, x, y, time, c, size);
}

bool WireframeShaderManager::DrawCore3D(drovik::Image* dst, double x, double y, double time, double health,
                                        double phase, bool waveRunning, double animBlend, RGBA c) {
    int square = scaled(180);
    double s = LayoutScale();
    // Same slots as the boss and hero bodies: the running-wave flag takes the place of the shield,
    // its angle is 0, and the rotation is fixed at 0.3, 0, 0.
    uniforms3D = {static_cast<float>(time), f32(x * s),    f32(y * s),    f32(square / 2.0), colourOf(c.R),
                  colourOf(c.G),            colourOf(c.B), f32(health),   waveRunning ? 1.f : 0.f,
                  0,                        f32(phase),    0.3f,          0,
                  0,                        f32(animBlend), 3};
    return draw3D(dst, core3D.get(), square, x, y, &ShaderDrawCounters::hero3D);
}

bool WireframeShaderManager::DrawZizidu3D(drovik::Image* dst, double x, double y, double time, double rotZ,
                                          std::uint32_t packed, bool shield, double animBlend, double health, RGBA c,
                                          bool nearPass) {
    int square = scaled(160);
    double s = LayoutScale();
    // The low 24 bits are a fraction of a full turn: 0x400000 is 4194304 / 16777216 = 0.25, giving
    // about 1.571 radians. A float holds any 24-bit integer exactly, so nothing is lost in the
    // cast.
    float angle = static_cast<float>(packed & 0xFFFFFFu) * 6.28318531f / 16777216.f;
    // Bits 24 to 26 hold 0 to 7; less 3 that is -3 to 4, so the tilt runs from -0.042 to 0.056. A
    // stored 3 means no tilt.
    float tilt = 0.014f * (static_cast<float>((packed >> 24) & 7u) - 3.f);
    // The slots that bosses use for phase, rotX and rotY carry nearPass, bit 31 of packed and tilt
    // here. The fourth slot gets 95 layout units where the other bodies give half their side,
    // which would be 80. Health and blend are clamped to 0 to 1 here but not in the other draw
    // methods.
    uniforms3D = {static_cast<float>(time),
                  f32(x * s),
                  f32(y * s),
                  f32(95 * s),
                  colourOf(c.R),
                  colourOf(c.G),
                  colourOf(c.B),
                  f32(std::clamp(health, 0.0, 1.0)),
                  shield ? 1.f : 0.f,
                  angle,
                  nearPass ? 1.f : 0.f,
                  (packed & 0x80000000u) ? 1.f : 0.f,
                  tilt,
                  f32(rotZ),
                  f32(std::clamp(animBlend, 0.0, 1.0)),
                  2.8f};
    return draw3D(dst, zizidu3D.get(), square, x, y, &ShaderDrawCounters::portal);
}

}  // namespace hw::shapes
