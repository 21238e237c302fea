#pragma once

// The capacity watchdog's records: its gauges, snapshots and the freeze the
// shell keeps, and the storage figures the drawing host reports.

#include <array>
#include <cstdint>
#include <string_view>

namespace hw::gameplay {

class sceneCapacityView;  // every part, read-only (freeze.hpp); the scene builds it

using sceneCapacityGaugeKind = uint8_t;
inline constexpr sceneCapacityGaugeKind gaugeSliceCapacity = 0;
inline constexpr sceneCapacityGaugeKind gaugeNestedSliceCapacity = 1;
inline constexpr sceneCapacityGaugeKind gaugeArenaCapacity = 2;
inline constexpr sceneCapacityGaugeKind gaugeMapCardinality = 3;

struct sceneCapacityGauge {
    std::string_view name;
    sceneCapacityGaugeKind kind;
    int64_t (*read)(const sceneCapacityView&);
};

inline constexpr int sceneCapacityGaugeCount = 194;
inline constexpr int sceneCapacitySnapshotSlots = 224;

struct sceneCapacitySnapshot {
    std::array<int64_t, sceneCapacitySnapshotSlots> values{};
};

// Records every storage gauge at arming and counts the observations at which
// any had grown. It never stops play and never logs.
struct sceneCapacityFreeze {
    sceneCapacitySnapshot baseline;
    sceneCapacitySnapshot highWater;
    uint64_t checks = 0;
    uint64_t zizidues = 0;
    bool armed = false;

    void arm(const sceneCapacityView& s);
    int observe(const sceneCapacityView& s);
    int highWaterGrowthCount() const;
};

// Storage the scene's drawing keeps outside the scene (the battlefield
// renderer's route tables, the HUD's text caches), as the host reports it.
struct presentationStorageFigures {
    int64_t routeLengths = 0, routeDistances = 0, routeDistanceNodes = 0;
    int64_t sidebarCosts = 0, sidebarStats = 0, sidebarIDs = 0;
    // The sidebar's labels are kept by roster index: their entry counts stand
    // for the by-ID maps.
    int64_t sidebarCostEntries = 0, sidebarStatEntries = 0;
    int64_t formatBuffer = 0;
    int64_t nextWaveComp = 0, nextWaveIDs = 0, nextWaveCounts = 0, intelWaves = 0, intelEntries = 0;
    int64_t threatVisible = 0, threatDetailRows = 0;
    // The group panel's type counts are one ordered list: its capacity is the
    // order, its entries the counts.
    int64_t multiUpgradeOrder = 0, multiUpgradeCounts = 0;
    int64_t ariaOverlayLayout = 0, ariaOverlayVisibleLayout = 0;
};

// Installed by the host that draws the scene; without one those gauges read 0.
class presentationStorage {
public:
    virtual ~presentationStorage() = default;
    // Fills what it owns; must neither allocate nor change anything.
    virtual void ReadStorage(presentationStorageFigures& out) const = 0;
};

}  // namespace hw::gameplay
