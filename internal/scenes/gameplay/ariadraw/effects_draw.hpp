#pragma once

// What ARIA has put on the battlefield, drawn under the enemies: barriers,
// boost zones, Da Capo gates, the Fermata flash, Sforzando marks, the armed
// slot's preview and the stun markers. Without the effect shaders (or with
// reduced quality, for all but the barriers) an effect takes its simple form.

#include <array>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"

namespace hw::gameplay {
struct World;
}

namespace hw::shapes {
class EnergyBeamShader;
class FrostBarrierShader;
class FortissimoShader;
class DaCapoShader;
class SforzandoShader;
class FermataShader;
}  // namespace hw::shapes

namespace hw::gameplay::ariadraw {

// The effect shaders to draw with; a null one selects its simple form.
struct ariaEffectShaders {
    shapes::EnergyBeamShader* energyBeam = nullptr;
    shapes::FrostBarrierShader* frostBarrier = nullptr;
    shapes::FortissimoShader* fortissimo = nullptr;
    shapes::DaCapoShader* daCapo = nullptr;
    shapes::SforzandoShader* sforzando = nullptr;
    shapes::FermataShader* fermata = nullptr;
};
// The registered shaders, those not built left null.
ariaEffectShaders registeredARIAEffectShaders();

struct effectInputs {
    double time = 0;
    double pointerX = 0, pointerY = 0;  // battlefield reference pixels
    double screenW = 1920, screenH = 1080;
    bool reducedQuality = false;
    std::array<float, 32> spectrum{};  // the music's bands, zeros without audio
    ariaEffectShaders shaders;
};

void drawARIAEffects(drovik::Image* dst, const World& w, const ariaState& a, const effectInputs& in);

}  // namespace hw::gameplay::ariadraw
