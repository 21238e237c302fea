/*
 * Lowers graphics settings by device tier on a store that has none saved; tier 2 and unknown tiers
 * change nothing.
 */
#include "internal/desktopdefaults/desktopdefaults.hpp"

#include "internal/core/log.hpp"

namespace hw::desktopdefaults {

void ApplyFirstRunDefaults(SettingsStore* s, int64_t tier) {
    // Asked once, ahead of the setters: each of them saves, so a later check would find saved
    // settings.
    if (s == nullptr || s->HasSavedSettings()) return;
    log::Printf("[DESKTOP] Device tier: %d (0=Low, 1=Medium, 2=High)", tier);
    if (tier == 0) {
        s->SetShapeQuality(1);
        s->SetBloomQuality(1);
        s->SetReflectionsEnabled(false);
        s->SetRayLightingEnabled(false);
        s->SetDualThresholdBloomEnabled(false);
        s->SetChromaticAberrationEnabled(false);
        s->SetScanlinesEnabled(false);
        s->SetRCASEnabled(false);
    } else if (tier == 1) {
        s->SetBloomQuality(1);
        s->SetReflectionsEnabled(false);
        s->SetRayLightingEnabled(false);
    }
}

}  // namespace hw::desktopdefaults
