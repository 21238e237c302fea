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
#include <thread>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/data/tower_showcase.hpp"
#include "internal/devserver/console/console.hpp"
#include "internal/scenes/gameplay/aria/showcase_state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay::agent {

// The agents' handle: every part (they report and steer the whole encounter)
// and the shell's operations the commands, the stepping and the reports use.
class agentRoom : public everyPartRoom {
public:
    agentRoom(Scene& s) : everyPartRoom(s) {}  // implicit: the host passes the scene
    agentRoom(const sceneRoom& r) : everyPartRoom(r) {}

    using sceneRoom::AllChallengeObjectivesMet;
    using sceneRoom::canSpawnNextWave;
    using sceneRoom::CapacityFrozen;
    using sceneRoom::CapacityPlan;
    using sceneRoom::GameSpeed;
    using sceneRoom::GetChallengeObjectiveStatuses;
    using sceneRoom::hasMoreWavesToSpawn;
    using sceneRoom::mcpResolveCaptureBlockers;
    using sceneRoom::maxAllowedGameSpeedIndex;
    using sceneRoom::mcpEmit;
    using sceneRoom::modifiedTowerCost;
    using sceneRoom::OnEnter;
    using sceneRoom::removeRuntimeTowerAt;
    using sceneRoom::repriseView;
    using sceneRoom::sellTower;
    using sceneRoom::sendNextWaveEarly;
    using sceneRoom::SetCustomLevel;
    using sceneRoom::SetDifficulty;
    using sceneRoom::SetLevel;
    using sceneRoom::SetMode;
    using sceneRoom::State;
    using sceneRoom::updatePlaying;

    // The room's own records: this handle is their only writer.
    sceneDevHooks& run() { return agents().run; }
    const sceneDevHooks& run() const { return agents().run; }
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

    // The running tower showcase, and the one the next entry starts; the
    // showcase set-up reads and clears the second.
    std::optional<data::TowerShowcaseDef> towerShowcase, devConsoleForcedShowcase;

    devconsole::SavedLayout devConsoleSavePositions();
    // Told of every layout saved, so showcases place it at once.
    void SetOverrideSource(showcaseOverrideFileSource* s) { overrides = s; }

private:
    agentRoom room() const { return *scene; }

    agentRoom* scene;
    std::function<void()> enter;
    showcaseOverrideFileSource* overrides = nullptr;
};

}  // namespace hw::gameplay::agent
