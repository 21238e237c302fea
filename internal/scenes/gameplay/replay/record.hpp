#pragma once

// Recording the encounter for a replay, and playing a replay back inside it.
// Game-loop thread only; the file saves run on background threads of the sink.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/replay/action.hpp"
#include "internal/replay/files.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/world/tallies.hpp"

namespace hw::gameplay {

class Scene;
struct World;
struct ariaState;
struct sceneHostServices;
struct sceneModeStates;
struct sceneShellState;
struct sceneWaveDirector;
struct scenePresentation;
struct sceneEndOfLevelState;
struct sceneInputState;
struct sceneDevHooks;
class sceneAgent;

// What a playback's entry asks of the companion, which keeps its upgrades:
// the file's in place of the profile's.
class replayCompanion {
public:
    virtual void takeStarUpgrades(const data::StarUpgradeSet& owned) = 0;

protected:
    ~replayCompanion() = default;
};

// The replay room's handle: its own records, the World and the parts a
// recording reads, the states a playback's entry sets (the hero, the star
// figures, the watched profile; the companion's upgrades through it), and
// the commands a played-back action runs through.
class replayRoom {
public:
    replayRoom(Scene& s);  // implicit: the shell passes itself
    replayRoom(sceneReplay& replay, World& world, sceneHostServices& host, sceneModeStates& modes,
               const ariaState& aria, replayCompanion& companion, sceneAgent& agents, commandRoom commands,
               const sceneShellState& shell, const sceneWaveDirector& waves, const scenePresentation& presentation,
               const sceneEndOfLevelState& end, const sceneInputState& input)
        : replayPart(&replay), worldPart(&world), hostPart(&host), modesPart(&modes), ariaPart(&aria),
          companionPart(&companion), agentsPart(&agents), commandsPart(std::move(commands)), shellPart(&shell),
          wavesPart(&waves), presentationPart(&presentation), endPart(&end), inputPart(&input) {}

    // The room's own records.
    sceneReplayState& run() const { return replayPart->run; }
    const sceneReplay& part() const { return *replayPart; }
    World& world() const { return *worldPart; }
    sceneHostServices& host() const { return *hostPart; }
    sceneModeStates& modes() const { return *modesPart; }
    const ariaState& aria() const { return *ariaPart; }
    replayCompanion& companion() const { return *companionPart; }
    sceneAgent& agents() const { return *agentsPart; }
    const commandRoom& commands() const { return commandsPart; }
    const sceneShellState& shell() const { return *shellPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    const sceneInputState& inputView() const { return *inputPart; }
    const sceneDevHooks& dev() const;

private:
    sceneReplay* replayPart;
    World* worldPart;
    sceneHostServices* hostPart;
    sceneModeStates* modesPart;
    const ariaState* ariaPart;
    replayCompanion* companionPart;
    sceneAgent* agentsPart;
    commandRoom commandsPart;
    const sceneShellState* shellPart;
    const sceneWaveDirector* wavesPart;
    const scenePresentation* presentationPart;
    const sceneEndOfLevelState* endPart;
    const sceneInputState* inputPart;
};

// The same, read-only: the file's header and summary, the overlay's figures.
class replayRoomView {
public:
    replayRoomView(const Scene& s);  // implicit, like the room
    replayRoomView(const replayRoom& r)
        : replayRoomView(r.part(), r.world(), r.host(), r.modes(), r.aria(), r.waves(), r.endOfLevel(),
                         r.inputView(), r.dev()) {}
    replayRoomView(const sceneReplay& replay, const World& world, const sceneHostServices& host,
                   const sceneModeStates& modes, const ariaState& aria, const sceneWaveDirector& waves,
                   const sceneEndOfLevelState& end, const sceneInputState& input, const sceneDevHooks& dev)
        : replayPart(&replay), worldPart(&world), hostPart(&host), modesPart(&modes), ariaPart(&aria),
          wavesPart(&waves), endPart(&end), inputPart(&input), devPart(&dev) {}

    const sceneReplayState& run() const { return replayPart->run; }
    const World& world() const { return *worldPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneModeStates& modes() const { return *modesPart; }
    const ariaState& aria() const { return *ariaPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    const sceneInputState& inputView() const { return *inputPart; }
    const sceneDevHooks& dev() const { return *devPart; }

private:
    const sceneReplay* replayPart;
    const World* worldPart;
    const sceneHostServices* hostPart;
    const sceneModeStates* modesPart;
    const ariaState* ariaPart;
    const sceneWaveDirector* wavesPart;
    const sceneEndOfLevelState* endPart;
    const sceneInputState* inputPart;
    const sceneDevHooks* devPart;
};

// Where a finished replay file goes. The scene hands over the bytes on the
// game loop; the sink owns them from then on.
class replayFileSink {
public:
    virtual ~replayFileSink() = default;
    virtual void SaveReplay(std::vector<uint8_t> bytes, int64_t level, int64_t maxReplays) = 0;
    // Returns once every save handed over so far has finished.
    virtual void WaitSaves() {}
};

// The replays folder: each save on a background thread, joined by WaitSaves
// and when the sink goes.
class replayFolderSink final : public replayFileSink {
public:
    explicit replayFolderSink(std::filesystem::path dataDir) : dir(replay::ReplayDir(dataDir)) {}
    void SaveReplay(std::vector<uint8_t> bytes, int64_t level, int64_t maxReplays) override;
    void WaitSaves() override { saves.Wait(); }

private:
    std::filesystem::path dir;
    replay::SaveQueue saves;
};

// The game's version as replays record it.
inline constexpr std::string_view replayGameVersion = "v0.0.182-demo";

// Recording.
void initReplayRecorder(replayRoom s);
void recordReplayAction(replayRoom s, const replay::Action& a);
// The hero chosen before the first tick (the briefing holds the game) is the
// one the recording starts with.
void recordStartingHero(replayRoom s);
// The file bytes of the recording so far with the encounter's summary.
Result<std::vector<uint8_t>> buildReplayFile(replayRoomView s, bool victory);
// Called when the end delay runs out, so what the player did during the
// delay is in the file.
void finalizeReplay(replayRoom s, bool victory);
// An encounter left during its end delay (a retry, the hub) still leaves the
// replay of what was settled.
void finishSettledReplay(replayRoom s);
void waitReplaySaves(replayRoom s);

// Playback.
void SetReplayData(replayRoom s, std::vector<uint8_t> bytes);
Result<void> setupReplayPlayback(replayRoom s);
// At entry: the file armed for playback set up, its header for the shell to
// take the level, mode, difficulty and daily seed from; none without a file,
// and an error plays the encounter without playback.
const replay::Header* beginReplayPlayback(replayRoom s);
// Then the header's hero and seed, and the watch on a copy of the profile.
void watchReplay(replayRoom s);
void applyReplayStarMods(replayRoom s);
// At the start of each simulation tick: records the speed change and
// applies the recorded actions due.
void replayTickStarted(replayRoom s);
void injectReplayActions(replayRoom s);
void applyReplayAction(replayRoom s, const replay::ActionRecord& r);
void noteReplayDesync(replayRoom s, std::string_view message);
// While the crescendo's question holds the game in playback: applies the
// records up to its recorded answer, when one is due; false when there is
// none, and the viewer answers.
bool playRecordedCrescendoAnswer(replayRoom s);
// In playback, the level time the end screen shows: the recorded game's, as
// its own end screen showed it, not the watch's, which a faster speed
// shortens; a file without it counts the ticks played. None outside playback.
std::optional<std::chrono::nanoseconds> recordedLevelTime(replayRoomView s);
// In playback of a file that keeps them, the crystals the run's end screen
// showed: the watch settles into a copy of today's profile, which pays
// another figure. None otherwise.
std::optional<int64_t> recordedCrystals(replayRoomView s);
// In playback of a file that keeps it, the synergy progress the run's end
// screen showed: a watch earns no synergy experience. None otherwise.
std::optional<std::vector<endSynergyProgress>> recordedSynergyProgress(replayRoomView s);
// Leaving the scene forgets the replay; the desync count stays readable.
void leaveReplayPlayback(replayRoom s);
// In playback the digit keys 1 to 4 choose 1x, 2x, 4x or 8x; false outside
// playback or with none of them pressed.
bool handleReplaySpeedInput(replayRoom s);

// What the replay overlay shows; inactive outside playback.
struct replayHUDView {
    bool active = false;
    double speed = 1;
    double progress = 0;  // 0 to 1
    std::string_view playerName;
};
replayHUDView replayHUDOf(replayRoomView s);

}  // namespace hw::gameplay
