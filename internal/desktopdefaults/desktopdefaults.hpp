#pragma once

// First-run graphics defaults: on a machine that has never saved its
// settings, the expensive effects are switched off by device tier.

#include <cstdint>

namespace hw::desktopdefaults {

// What the defaults need of the save manager; each setter clamps, marks the
// graphics preset custom and saves the settings.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool HasSavedSettings() const = 0;
    virtual void SetShapeQuality(int64_t v) = 0;
    virtual void SetBloomQuality(int64_t v) = 0;
    virtual void SetReflectionsEnabled(bool v) = 0;
    virtual void SetRayLightingEnabled(bool v) = 0;
    virtual void SetDualThresholdBloomEnabled(bool v) = 0;
    virtual void SetChromaticAberrationEnabled(bool v) = 0;
    virtual void SetScanlinesEnabled(bool v) = 0;
    virtual void SetRCASEnabled(bool v) = 0;
};

// tier: 0 Low, 1 Medium, 2 High. store may be null.
void ApplyFirstRunDefaults(SettingsStore* store, int64_t tier);

}  // namespace hw::desktopdefaults
