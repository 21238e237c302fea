#pragma once

// Bosses, hero towers, the player's core and the route spawn zizidu drawn
// as small three-dimensional scenes computed per pixel; one manager keeps
// their shaders and draws each kind of body over one square. Every draw
// answers whether it drew, so callers can fall back to flat shapes.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "internal/draw/draw_counters.hpp"
#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {

struct bossUniforms {
    float Time, CenterX, CenterY, Size, ColorR, ColorG, ColorB, HealthPercent, ShieldActive, ShieldAngle, Phase;
};
struct boss3DUniforms {
    float Time, CenterX, CenterY, Size, ColorR, ColorG, ColorB, HealthPercent, ShieldActive, ShieldAngle, Phase, RotX,
        RotY, RotZ, AnimBlend, CamDist;
};

class WireframeShaderManager {
public:
    bool DrawBoss3DEffect(drovik::Image* dst, double x, double y, double size, double time, double health, int phase,
                          bool shield, double shieldAngle, RGBA c, double rotX, double rotY, double rotZ,
                          double animBlend, std::string_view bossID);
    bool DrawBoss3DEffectSized(drovik::Image* dst, double x, double y, int size, double time, double health,
                               int phase, bool shield, double shieldAngle, RGBA c, double rotX, double rotY,
                               double rotZ, double animBlend, std::string_view bossID);
    bool DrawHero3D(drovik::Image* dst, std::string_view heroID, double x, double y, double time, RGBA c, double rotX,
                    double rotY, double rotZ, double health, double phase, double animBlend, double shieldActive,
                    double shieldAngle, int size);
    bool DrawHero3DSized(drovik::Image* dst, std::string_view heroID, double x, double y, double time, RGBA c,
                         int size);
    bool DrawCore3D(drovik::Image* dst, double x, double y, double time, double health, double phase, bool waveRunning,
                    double animBlend, RGBA c);
    bool DrawZizidu3D(drovik::Image* dst, double x, double y, double time, double rotZ, std::uint32_t packed,
                      bool shield, double animBlend, double health, RGBA c, bool nearPass);

    bool Has3DShader(std::string_view bossID) const;
    bool HasHero3DShader(std::string_view heroID) const;
    bool HasCore3DShader() const { return core3D != nullptr; }
    bool HasZizidu3DShader() const { return zizidu3D != nullptr; }

    // The two-dimensional boss shaders, then the bodies, in warm-up order.
    std::array<drovik::Shader*, 6> flatShaders() const;
    std::array<drovik::Shader*, 14> bodyShaders() const;
    const boss3DUniforms& lastUniforms() const { return uniforms3D; }

private:
    friend hw::Result<void> InitWireframeShaders();
    drovik::Shader* bossShader(std::string_view id) const;
    drovik::Shader* heroShader(std::string_view id) const;
    bool draw3D(drovik::Image* dst, drovik::Shader* sh, int square, double x, double y,
                std::uint64_t ShaderDrawCounters::*counter);

    std::unique_ptr<drovik::Shader> helix7Shader, titanxShader, nexusprimeShader, voidkeeperShader, omegacoreShader,
        rogueAuraShader;
    drovik::DrawRectShaderRawOptions opts;
    bossUniforms uniforms{};
    std::int64_t dwords = 11;
    std::unique_ptr<drovik::Shader> helix7_3D, titanX_3D, nexusPrime3D, stormWing3D, voidKeeper3D, dreadSwarm3D,
        omegaCore3D, heroOverture3D, heroAdagio3D, heroStaccato3D, heroCrescendo3D, heroCacophony3D, core3D, zizidu3D;
    drovik::DrawRectShaderRawOptions opts3D;
    boss3DUniforms uniforms3D{};
    std::int64_t dwords3D = 16;
};

hw::Result<void> InitWireframeShaders();
WireframeShaderManager* Wireframes();
bool TryDrawHero3D(drovik::Image* dst, std::string_view heroID, double x, double y, double time, RGBA c, int size);
// How far a hero's wireframe drawn in a square of the given side reaches to
// either side of its centre: the widest of the heroes, over their turn.
constexpr double HeroWireframeHalfWidth(double side) { return 0.3 * side; }

// A boss's square in reference pixels; 0 for an identifier without one.
int bossDefaultSize(std::string_view bossID);

}  // namespace hw::shapes
