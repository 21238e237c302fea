#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace hw::gameplay {

class Scene;
struct World;
struct sceneHostServices;
struct sceneShellState;
struct sceneWaveDirector;
struct sceneModeStates;
struct scenePresentation;
struct sceneEndOfLevelState;
struct sceneDevHooks;
class sceneReplay;
struct sceneRepriseState;
struct sceneARIAState;
struct sceneInputState;

// What the capacity gauges read: every part's storage, read-only. The scene
// builds it from its parts; the shell and the agents' report pass the scene.
class sceneCapacityView {
public:
    sceneCapacityView(const Scene& s);  // implicit: the shell passes itself
    sceneCapacityView(const World& world, const sceneHostServices& host, const sceneWaveDirector& waves,
                      const sceneModeStates& modes, const scenePresentation& presentation,
                      const sceneEndOfLevelState& endOfLevel, const sceneDevHooks& dev, const sceneReplay& replay,
                      const sceneRepriseState& reprise, const sceneARIAState& aria, const sceneInputState& input)
        : worldPart(&world), hostPart(&host), wavesPart(&waves), modesPart(&modes), presentationPart(&presentation),
          endPart(&endOfLevel), devPart(&dev), replayPart(&replay), reprisePart(&reprise), ariaPart(&aria),
          inputPart(&input) {}

    const World& world() const { return *worldPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneModeStates& modes() const { return *modesPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    const sceneDevHooks& dev() const { return *devPart; }
    const sceneReplay& replay() const { return *replayPart; }
    const sceneRepriseState& repriseView() const { return *reprisePart; }
    const sceneARIAState& ariaView() const { return *ariaPart; }
    const sceneInputState& inputView() const { return *inputPart; }

private:
    const World* worldPart;
    const sceneHostServices* hostPart;
    const sceneWaveDirector* wavesPart;
    const sceneModeStates* modesPart;
    const scenePresentation* presentationPart;
    const sceneEndOfLevelState* endPart;
    const sceneDevHooks* devPart;
    const sceneReplay* replayPart;
    const sceneRepriseState* reprisePart;
    const sceneARIAState* ariaPart;
    const sceneInputState* inputPart;
};

using sceneCapacityGaugeKind = uint8_t;
inline constexpr sceneCapacityGaugeKind gaugeSliceCapacity = 0;
inline constexpr sceneCapacityGaugeKind gaugeNestedSliceCapacity = 1;
inline constexpr sceneCapacityGaugeKind gaugeArenaCapacity = 2;
inline constexpr sceneCapacityGaugeKind gaugeMapCardinality = 3;

// "slice_capacity", "nested_slice_capacity", "arena_capacity"; "" for maps;
// "unknown" otherwise.
std::string_view GaugeKindString(sceneCapacityGaugeKind k);

struct sceneCapacityGauge {
    std::string_view name;
    sceneCapacityGaugeKind kind;
    int64_t (*read)(const sceneCapacityView&);
};

inline constexpr int sceneCapacityGaugeCount = 194;
inline constexpr int sceneCapacitySnapshotSlots = 224;

// The watchdog's table; the row index is the snapshot slot.
const std::array<sceneCapacityGauge, sceneCapacityGaugeCount>& sceneCapacityGauges();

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

// Freezes the spatial grids and takes the baseline the freeze checks the
// encounter against.
void armEncounterCapacityFreeze(World& world, sceneShellState& shell, const sceneCapacityView& s);

void captureSceneCapacities(const sceneCapacityView& s, sceneCapacitySnapshot& out);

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
