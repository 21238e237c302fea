#pragma once

// The capacity watchdog's table and its arming: they read every part.

#include <array>
#include <string_view>

#include "internal/scenes/gameplay/parts/freeze.hpp"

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

// "slice_capacity", "nested_slice_capacity", "arena_capacity"; "" for maps;
// "unknown" otherwise.
std::string_view GaugeKindString(sceneCapacityGaugeKind k);

// The watchdog's table; the row index is the snapshot slot.
const std::array<sceneCapacityGauge, sceneCapacityGaugeCount>& sceneCapacityGauges();

// Freezes the spatial grids and takes the baseline the freeze checks the
// encounter against.
void armEncounterCapacityFreeze(World& world, sceneShellState& shell, const sceneCapacityView& s);

void captureSceneCapacities(const sceneCapacityView& s, sceneCapacitySnapshot& out);

}  // namespace hw::gameplay
