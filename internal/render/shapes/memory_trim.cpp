/*
 * Asks the effect batches, the status rings and the lane renderer to trim their storage, skipping
 * any that do not exist yet.
 */
#include "internal/render/shapes/memory_trim.hpp"

#include <mutex>

#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"
#include "internal/render/shapes/aria_effects.hpp"
#include "internal/render/shapes/lanes.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/render/shapes/status_effects.hpp"

namespace hw::shapes {

void trimEncounterRenderMemory() {
    if (Aura() && Aura()->batch) Aura()->batch->trimEncounterMemory();
    // The batch lives in the shared orb base, so one loop serves both orbs.
    for (orbShader* o : {static_cast<orbShader*>(PulseOrb()), static_cast<orbShader*>(BlastOrb())}) {
        if (o && o->batch) o->batch->trimEncounterMemory();
    }
    if (Fortissimo() && Fortissimo()->batch) Fortissimo()->batch->trimEncounterMemory();
    if (StatusRings()) StatusRings()->trimEncounterMemory();
    if (LaneSDF()) LaneSDF()->trimEncounterMemory();
}

void registerMemoryTrim() {
    // The static flag makes repeated calls harmless, even from several threads: the hook is
    // registered once.
    static std::once_flag once;
    std::call_once(once, [] { drovik::graphicsmem::RegisterTrimHook(trimEncounterRenderMemory); });
}

}  // namespace hw::shapes
