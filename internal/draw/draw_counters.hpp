#pragma once

// The battlefield renderer's per-frame shader-draw counters. It owns and
// resets them; the effect draws here only add one per draw.

#include <cstdint>

namespace hw::shapes {

struct ShaderDrawCounters {
    std::uint64_t boss3D = 0, hero3D = 0, bloom = 0, aura = 0, teslaBolt = 0, plasma = 0, blastOrb = 0,
                  portal = 0, wireframe = 0, effects = 0;
};

// The renderer hands in its record at start-up; without one nothing counts.
void SetShaderDrawCounters(ShaderDrawCounters* c);

inline ShaderDrawCounters*& shaderDrawCountersSlot() {
    static ShaderDrawCounters* c = nullptr;
    return c;
}
inline void countShaderDraw(std::uint64_t ShaderDrawCounters::*field) {
    if (ShaderDrawCounters* c = shaderDrawCountersSlot()) ++(c->*field);
}

}  // namespace hw::shapes
