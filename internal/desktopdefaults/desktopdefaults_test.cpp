/*
 * Runs the defaults against a store that writes down each setter call as text, then compares the
 * whole list for each tier. A case with saved settings and a null store cover the two ways in
 * which nothing may happen.
 */
#include "internal/desktopdefaults/desktopdefaults.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hw::desktopdefaults {
namespace {

// Records calls instead of applying them, so a test sees the order, the values and any unexpected
// extra call. Its setters leave the saved flag alone.
class recordingStore final : public SettingsStore {
public:
    bool saved = false;
    std::vector<std::string> calls;
    bool HasSavedSettings() const override { return saved; }
    void SetShapeQuality(int64_t v) override { calls.push_back("shape=" + std::to_string(v)); }
    void SetBloomQuality(int64_t v) override { calls.push_back("bloom=" + std::to_string(v)); }
    void SetReflectionsEnabled(bool v) override { calls.push_back(std::string("reflections=") + (v ? "on" : "off")); }
    void SetRayLightingEnabled(bool v) override { calls.push_back(std::string("rays=") + (v ? "on" : "off")); }
    void SetDualThresholdBloomEnabled(bool v) override { calls.push_back(std::string("dual=") + (v ? "on" : "off")); }
    void SetChromaticAberrationEnabled(bool v) override { calls.push_back(std::string("ca=") + (v ? "on" : "off")); }
    void SetScanlinesEnabled(bool v) override { calls.push_back(std::string("scan=") + (v ? "on" : "off")); }
    void SetRCASEnabled(bool v) override { calls.push_back(std::string("rcas=") + (v ? "on" : "off")); }
};

TEST(FirstRunDefaults, ByTier) {
    struct Case {
        const char* name;
        bool saved;
        int64_t tier;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"low", false, 0,
         {"shape=1", "bloom=1", "reflections=off", "rays=off", "dual=off", "ca=off", "scan=off", "rcas=off"}},
        {"medium", false, 1, {"bloom=1", "reflections=off", "rays=off"}},
        {"high", false, 2, {}},
        {"settings file present", true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case keeps the calls of one tier out of the next.
        recordingStore s;
        s.saved = c.saved;
        ApplyFirstRunDefaults(&s, c.tier);
        // Whole lists are compared, so reordering the setters in the defaults fails here as well.
        EXPECT_EQ(s.calls, c.want);
    }
    ApplyFirstRunDefaults(nullptr, 0);  // no store: nothing at all
}

}  // namespace
}  // namespace hw::desktopdefaults
