#pragma once

// The effects that frame an encounter: the swirling spawn portal of portal
// enemies and the full-screen level-end transition.

#include <memory>

#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {

struct portalUniforms {
    float Time, CenterX, CenterY, Size, ColorR, ColorG, ColorB, LifetimePct, SpawnFlash;
};
class PortalShaderManager : public effectObject<portalUniforms> {
public:
    void DrawPortal(drovik::Image* dst, RGBA c, double x, double y, double time, double lifetime, double flash);
};

struct levelEndUniforms {
    float Progress, ScreenWidth, ScreenHeight, IsVictory, Time;
};
class LevelEndShader : public effectObject<levelEndUniforms> {
public:
    void Draw(drovik::Image* dst, double progress, bool victory, double time);
};

// A wrong uniform count is logged and leaves the portal unset.
hw::Result<void> InitPortalShader();
PortalShaderManager* Portal();

// Compiles the shared level-end shader once.
hw::Result<void> InitLevelEndShader();
drovik::Shader* levelEndProgram();
hw::Result<std::unique_ptr<LevelEndShader>> NewLevelEndShader();

}  // namespace hw::shapes
