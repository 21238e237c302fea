#pragma once

// The developer console's host on the live encounter: find, move, label,
// delete and list towers, launch tutorials, showcases, challenges and endless
// runs, pause for layout editing and save the placed towers' positions to the
// showcase override file.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/data/tower_showcase.hpp"
#include "internal/devserver/console/console.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/agent/stage.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::gameplay {
class Scene;
struct World;
struct sceneModeStates;
struct sceneShellState;
struct scenePresentation;
class sceneReplay;
struct sceneHostServices;
struct sceneWaveDirector;
struct sceneEndOfLevelState;
struct sceneARIAState;
struct sceneRepriseState;
struct sceneInputState;
struct EncounterCapacityPlan;
struct ChallengeObjectiveStatus;
struct Tower;
class commandRoom;
class coopRoom;
class versusRoom;
class endOfLevelRoom;
class sceneView;
class sceneCapacityView;
}  // namespace hw::gameplay
namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay::agent {

// The agents' handle: they report and steer the whole encounter. The parts
// its commands and reports change, the rest read-only, its own records, and
// the scene's side of what it steers (its entries, the level set-up, the
// stepping, and the other rooms built from it).
class agentRoom {
public:
    agentRoom(Scene& s);  // implicit: the host passes the scene
    agentRoom(agentStage& stage, sceneAgent& agents, World& world, sceneModeStates& modes, sceneShellState& shell,
              scenePresentation& presentation, sceneReplay& replay, const sceneHostServices& host,
              const sceneWaveDirector& waves, const sceneEndOfLevelState& endOfLevel, const sceneARIAState& aria,
              const sceneRepriseState& reprise, const sceneInputState& input)
        : stagePart(&stage), agentsPart(&agents), worldPart(&world), modesPart(&modes), shellPart(&shell),
          presentationPart(&presentation), replayPart(&replay), hostPart(&host), wavesPart(&waves),
          endPart(&endOfLevel), ariaPart(&aria), reprisePart(&reprise), inputPart(&input) {}

    World& world() const { return *worldPart; }
    sceneModeStates& modes() const { return *modesPart; }
    sceneShellState& shell() const { return *shellPart; }
    scenePresentation& presentation() const { return *presentationPart; }
    sceneReplay& replay() const { return *replayPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    const sceneARIAState& ariaView() const { return *ariaPart; }
    const sceneRepriseState& repriseView() const { return *reprisePart; }
    const sceneInputState& inputView() const { return *inputPart; }

    // The other rooms' handles, built by the scene.
    commandRoom commands() const;
    coopRoom coopOperation() const;
    versusRoom versusMatch() const;
    endOfLevelRoom levelEnd() const;
    ariaRoom companion() const;
    sceneView view() const;
    // What the capacity gauges read.
    sceneCapacityView capacityView() const;

    // The shell's queries the reports and the stepping read.
    GameState State() const;
    double GameSpeed() const;
    const EncounterCapacityPlan& CapacityPlan() const;
    bool CapacityFrozen() const;
    int64_t maxAllowedGameSpeedIndex() const { return stagePart->maxAllowedGameSpeedIndex(); }
    bool canSpawnNextWave() const { return stagePart->canSpawnNextWave(); }
    bool hasMoreWavesToSpawn() const { return stagePart->hasMoreWavesToSpawn(); }
    int64_t modifiedTowerCost(const data::TowerDef* def) const { return stagePart->modifiedTowerCost(def); }
    std::vector<ChallengeObjectiveStatus> GetChallengeObjectiveStatuses() const;
    bool AllChallengeObjectivesMet() const { return stagePart->AllChallengeObjectivesMet(); }

    // The shell's operations the launches, the preparation and the stepping call.
    void OnEnter() const { stagePart->OnEnter(); }
    void SetLevel(int64_t level) const { stagePart->SetLevel(level); }
    void SetMode(int64_t mode) const { stagePart->SetMode(mode); }
    void SetDifficulty(int64_t tier) const { stagePart->SetDifficulty(tier); }
    void SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& waves) const {
        stagePart->SetCustomLevel(level, waves);
    }
    void SetSkipBriefing(bool skip) const { stagePart->SetSkipBriefing(skip); }
    void PressAriaContinue() const { stagePart->PressAriaContinue(); }
    bool WidenBuildList(const std::string& id) const { return stagePart->WidenBuildList(id); }
    void NarrowBuildList(std::string_view id) const { stagePart->NarrowBuildList(id); }
    void updatePlaying(double dt) const { stagePart->updatePlaying(dt); }
    Tower* removeRuntimeTowerAt(int64_t index) const { return stagePart->removeRuntimeTowerAt(index); }
    void mcpEmit(std::string_view kind, std::string_view detail) const { stagePart->mcpEmit(kind, detail); }
    void mcpResolveCaptureBlockers() const { stagePart->mcpResolveCaptureBlockers(); }

    // The room's own records: this handle is their only writer.
    sceneDevHooks& run() const { return agentsPart->run; }

private:
    agentStage* stagePart;
    sceneAgent* agentsPart;
    World* worldPart;
    sceneModeStates* modesPart;
    sceneShellState* shellPart;
    scenePresentation* presentationPart;
    sceneReplay* replayPart;
    const sceneHostServices* hostPart;
    const sceneWaveDirector* wavesPart;
    const sceneEndOfLevelState* endPart;
    const sceneARIAState* ariaPart;
    const sceneRepriseState* reprisePart;
    const sceneInputState* inputPart;
};

struct showcaseOverrideEntry {
    std::string TowerID;
    double X = 0, Y = 0;
    std::string Role;
};
using showcaseLayouts = std::map<std::string, std::vector<showcaseOverrideEntry>>;

struct showcaseOverrideFile {
    std::string GeneratedAt;
    showcaseLayouts Entries;
};

// The directory holding the source tree's module manifest, from the working
// directory upwards.
std::optional<std::string> findRepoRoot();
std::string resolveOverrideWritePath();
// The first override file that reads and decodes.
std::optional<showcaseOverrideFile> tryReadOverrideFile();
// The file, or the built-in copy when none can be read.
showcaseOverrideFile loadShowcaseOverrides();
// The tower showcase's placements. A player's run uses the built-in copy
// alone; an agent or development run reads the override file too, on a
// thread of its own: each showcase takes the latest read and starts the
// next, so edits to the file show from the showcase after.
class showcaseOverrideFileSource final : public showcaseOverrideSource {
public:
    ~showcaseOverrideFileSource() override;
    void SetFileReading(bool on);
    bool ShowcaseOverrides(std::string_view key, std::vector<showcaseOverride>& out) override;
    // What was just written to the file, so the next showcase need not wait
    // for a read to see it.
    void Remember(const showcaseOverrideFile& f);
    // Waits for a read that is running (for tests).
    void AwaitRead();

private:
    void startRead();

    std::mutex mu;
    std::optional<showcaseOverrideFile> latest;  // under mu; absent: no file read
    std::atomic<bool> fileReading{false};
    std::atomic<bool> reading{false};
    std::mutex readerMu;
    std::jthread reader;  // under readerMu
};

// The file's text: sorted layout keys, two-space indent, no final line break.
Result<std::string> encodeShowcaseOverrides(const showcaseOverrideFile& f);
Result<showcaseOverrideFile> decodeShowcaseOverrides(std::string_view text);

class DevConsoleHost final : public devconsole::Host {
public:
    // enter runs the scene's entry at once (the host entry's, so its renderer prepares too).
    DevConsoleHost(agentRoom* s, std::function<void()> enter) : scene(s), enter(std::move(enter)) {}

    std::vector<devconsole::TutorialEntry> AvailableChallenges() override;
    std::vector<devconsole::TutorialEntry> AvailableTutorials() override;
    std::pair<double, double> CursorPos() override;
    bool DeleteTower(devconsole::TowerHandle h) override;
    bool DeleteTowerAtIndex(int64_t i) override;
    std::vector<devconsole::TowerEntry> EnumerateTowers() override;
    devconsole::TowerHit HitTestTower(double x, double y) override;
    Result<void> LaunchChallenge(const std::string& id) override;
    Result<void> LaunchEndlessAtWave(int64_t wave) override;
    Result<void> LaunchHeroShowcase() override;
    Result<void> LaunchTowerShowcase(const std::string& towerID) override;
    Result<void> LaunchTutorial() override;
    std::string LayoutKey() override;
    Result<void> Restart() override;
    devconsole::SavedLayout SaveCurrentLayout() override;
    void SetEditMode(bool on) override;
    void SetTowerPos(devconsole::TowerHandle h, double x, double y) override;
    std::string TowerLabelFor(devconsole::TowerHandle h) override;

    // The showcase the next entry starts; the showcase set-up reads and
    // clears it.
    std::optional<data::TowerShowcaseDef> devConsoleForcedShowcase;

    devconsole::SavedLayout devConsoleSavePositions();
    // Told of every layout saved, so showcases place it at once.
    void SetOverrideSource(showcaseOverrideFileSource* s) { overrides = s; }

private:
    agentRoom room() const { return *scene; }
    // The scene's running tower showcase, none outside one.
    const data::TowerShowcaseDef* towerShowcase() const;

    agentRoom* scene;
    std::function<void()> enter;
    showcaseOverrideFileSource* overrides = nullptr;
};

}  // namespace hw::gameplay::agent
