/*
 * Checks the capacity gauges and the preparation that encounter entry performs. Each test builds a
 * headless encounter, enters a campaign level, then reads gauges by name or inspects the calls a
 * test double recorded. Doubles stand in for audio, saves and drawing storage, and are declared
 * before the encounter so that they outlive it.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/handles/capacity_view.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/sound_cues.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

// Finds a gauge by its exact name. An unknown name records a failure without ending the test and
// returns -1, which no expectation here accepts, so a renamed gauge cannot pass unnoticed.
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
          "text.threat_icons", "text.threat_ids", "selection.towers", "selection.unlocked", "selection.unlocked_scratch",
          "selection.unlocked_source",
          "input.touch_pressed", "input.touch_active", "combat.active_synergies", "combat.synergy_tower_refs",
          "reprise.snapshots", "replay.actions", "scratch.nexus_matching", "combat.nexus_buffed_refs",
          "ui.synergy_badge_towers",
          "endscreen.timeline_samples", "endscreen.timeline_placements"}) {
        // The loop shares one expectation; the trace tells which gauge failed.
        SCOPED_TRACE(name);
        // Only a positive reading is required, so the planned sizes may change without touching
        // this list.
        EXPECT_GT(gauge(enc.scene, name), 0);
    }
}

// The roster's lists hold every tower definition before play, also on the
// first level, whose hero-only roster never reads the profile's towers.
TEST(CapacityGauges, EntryReservesTheRosterLists) {
    headlessEncounter enc;
    enc.enterCampaign(1, 3, 1, 1);
    // One more than the number of definitions: with 20 definitions the gauges must read at least
    // 21. A larger capacity also passes.
    const int64_t want = int64_t(data::TowerDefs().size()) + 1;
    EXPECT_GE(gauge(enc.scene, "selection.unlocked"), want);
    EXPECT_GE(gauge(enc.scene, "selection.unlocked_source"), want);
}

// The entry prepares the encounter's tracks before it seeds and starts the music.
TEST(CapacityGauges, EntryPreparesItsTracksBeforeTheMusicStarts) {
    // Both interfaces write to one list, so the order between preparing tracks and ordinary audio
    // calls can be compared.
    struct orderAudio final : neutralAudio, gameplayMusicPreparer {
        std::vector<std::string> calls;
        Result<void> PrepareGameplayMusic(std::span<const int64_t>) override {
            calls.emplace_back("prepare");
            return Ok();
        }
        void SetGameMusicSeed(int64_t) override { calls.emplace_back("seed"); }
        // Handing control back is logged as "own", so the expected third entry means a call with
        // false.
        void SetExternalTrackControl(bool on) override { calls.emplace_back(on ? "external" : "own"); }
        void PlayMusic(int64_t) override { calls.emplace_back("play"); }
    } audio;
    headlessEncounter enc;
    enc.scene.SetAudio(&audio);
    enc.enterCampaign(3, 1, 1, 1);
    // Stops the test when there are fewer than four calls, since the range below would otherwise
    // run past the end.
    ASSERT_GE(audio.calls.size(), 4u);
    // Only the first four calls are fixed; entry may make more after them.
    EXPECT_EQ(std::vector<std::string>(audio.calls.begin(), audio.calls.begin() + 4),
              (std::vector<std::string>{"prepare", "seed", "own", "play"}));
    enc.scene.SetAudio(nullptr);
}

// A two-seat match's frame lists read through its session, and 0 before one exists.
TEST(CapacityGauges, MatchFrameListsReadThroughTheSession) {
    headlessEncounter enc;
    enc.enterCampaign(1, 3, 1, 1);
    EXPECT_EQ(gauge(enc.scene, "multiplayer.host_enemies"), 0);
    auto ns = std::make_shared<netSession>();
    // Each list gets a different capacity, so a gauge reading the wrong list shows the wrong
    // number.
    ns->enemyScratch.reserve(7), ns->enemies.reserve(9), ns->frameBytes.reserve(11), ns->eventScratch.reserve(13);
    SceneDoor::modes(enc.scene).mp.session = ns;
    const std::pair<std::string_view, int64_t> want[] = {{"multiplayer.host_enemies", 7},
                                                         {"multiplayer.client_enemies", 9},
                                                         {"multiplayer.decompress", 11},
                                                         {"multiplayer.host_events", 13}};
    for (const auto& [name, n] : want) EXPECT_EQ(gauge(enc.scene, name), n) << name;
    // Detaches the session from the scene; the local pointer keeps it alive until the test ends.
    SceneDoor::modes(enc.scene).mp.session.reset();
}

// The drawing's storage reads through the host's report, and 0 without one.
TEST(CapacityGauges, PresentationStorageReadsThroughTheHost) {
    struct drawingStorage final : presentationStorage {
        void ReadStorage(presentationStorageFigures& out) const override {
            out.routeLengths = 3, out.routeDistances = 3, out.routeDistanceNodes = 96;
            out.sidebarCosts = 21, out.sidebarStats = 22, out.sidebarIDs = 23;
        }
    } drawing;
    headlessEncounter enc;
    enc.enterCampaign(1, 3, 1, 1);
    // Read before any storage is attached, which pins the zero reading.
    EXPECT_EQ(gauge(enc.scene, "level.route_distance_nodes"), 0);
    // Attached after entry, so the figures below must come from a read made when the gauge is
    // asked, not from values kept at entry.
    enc.scene.SetPresentationStorage(&drawing);
    const std::pair<std::string_view, int64_t> want[] = {
        {"level.route_lengths", 3}, {"level.route_distances", 3}, {"level.route_distance_nodes", 96},
        {"text.sidebar_costs", 21}, {"text.sidebar_stats", 22},   {"text.sidebar_ids", 23}};
    for (const auto& [name, n] : want) EXPECT_EQ(gauge(enc.scene, name), n) << name;
    enc.scene.SetPresentationStorage(nullptr);
}

// Every encounter entry presizes the profile's progress maps, with the
// generated enemies and the whole achievement catalogue.
TEST(CapacityGauges, EntryPreparesTheProfilesProgressCapacity) {
    // Inherits both interfaces because the preparation finds the capacity one by a dynamic_cast
    // from the save manager.
    struct progressSaves final : neutralSaveManager, progressCapacityPreparer {
        std::vector<std::pair<int64_t, int64_t>> calls;
        void PrepareProgressCapacity(int64_t enemies, int64_t achievements) override {
            calls.emplace_back(enemies, achievements);
        }
    } saves;
    headlessEncounter enc;
    // Must be set before entry, which is when the preparation calls it.
    enc.scene.SetSaveManager(&saves);
    enc.enterCampaign(1, 3, 1, 1);
    // Exactly one call per entry; the assertion also guards the element reads below.
    ASSERT_EQ(saves.calls.size(), 1u);
    // This entry has no generated enemy definitions, so the first count is zero.
    EXPECT_EQ(saves.calls[0].first, 0);
    // The regular and rogue achievements together; adding or removing one in either catalogue
    // changes this number.
    EXPECT_EQ(saves.calls[0].second, 62);
}

}  // namespace
}  // namespace hw::gameplay
