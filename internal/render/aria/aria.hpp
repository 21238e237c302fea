#pragma once

// ARIA's pictures: the ability icons (decoded once, 64 by 64), the 17
// emotion portraits (decoded off the game loop, 300 by 450, then uploaded),
// and tinted portrait drawing through a hue-shift shader.

#include <cstdint>
#include <memory>

#include "fork/drovik/image.hpp"
#include "fork/drovik/image_host.hpp"
#include "internal/core/error.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::aria {

using ARIAAbilityType = int;  // 1 Da Capo, 2 Dissonance, 3 Fortissimo, 5 Fermata, 6 Sforzando
using AriaEmotion = int;      // 0 to 16
using shapes::RGBA;

void InitAbilityIcons();
drovik::Image* AbilityIcon(ARIAAbilityType t);
drovik::Image* RepriseIcon();

void BeginLoad();
void EnsureGPUUploaded();
drovik::Image* Portrait(AriaEmotion e);

hw::Result<void> InitHueShiftShader();
drovik::Shader* hueShiftShader();
void DrawPortraitTinted(drovik::Image* dst, drovik::Image* portrait, RGBA tint, double x, double y, double scale,
                        double alpha);
double rgbToHue(RGBA c);

// Resamples the whole source into a w by h bitmap with a tent filter.
drovik::RGBAImage scaleBilinear(const drovik::RGBAImage& src, drovik::Rectangle from, int w, int h);

// For tests: the decode task has finished.
bool portraitsDecoded();

}  // namespace hw::aria
