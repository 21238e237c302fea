#pragma once

// The stylised hair shader of ARIA's portraits: compiled and warmed up with
// the effects; nothing in the game draws with it yet.

#include <memory>

#include "internal/draw/effect.hpp"

namespace hw::shapes {

struct hairUniforms {
    float Time, HairR, HairG, HairB, HighR, HighG, HighB, Density, Brightness, Contrast, Thinness, DetailScale,
        DetailStr, ShadowPos, ShadowFade, ShadowDark, FlowAngle, WindStr, TintMix, TintH, TintS, TintV;
};

class HairShader : public effectObject<hairUniforms> {};

hw::Result<void> InitHairShader();
HairShader* Hair();

}  // namespace hw::shapes
