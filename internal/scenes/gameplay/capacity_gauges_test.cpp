#include <gtest/gtest.h>

#include <string_view>

#include "internal/scenes/gameplay/freeze.hpp"
#include "internal/scenes/gameplay/headless.hpp"

namespace hw::gameplay {
namespace {

int64_t gauge(const Scene& s, std::string_view name) {
    for (const auto& g : sceneCapacityGauges()) {
        if (g.name == name) return g.read(s);
    }
    ADD_FAILURE() << "no gauge " << name;
    return -1;
}

// Storage the encounter prepares before play shows in its gauges.
TEST(CapacityGauges, PreparedStorageReads) {
    headlessEncounter enc;
    enc.enterCampaign(12, 3, 1, 1);
    for (std::string_view name :
         {"waves.procedural_spawns", "waves.procedural_boss_defs", "waves.procedural_labels",
          "waves.procedural_label_bytes", "waves.procedural_clear_labels", "waves.procedural_clear_bytes",
          "text.threat_icons", "text.threat_ids", "selection.towers", "selection.unlocked_source",
          "input.touch_pressed", "input.touch_active", "combat.active_synergies", "combat.synergy_tower_refs",
          "reprise.snapshots", "replay.actions"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(gauge(enc.scene, name), 0);
    }
}

}  // namespace
}  // namespace hw::gameplay
