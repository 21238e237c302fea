#pragma once

// Recording the encounter for a replay, and playing a replay back inside it.
// Game-loop thread only; the file saves run on background threads of the sink.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/replay/action.hpp"
#include "internal/replay/files.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

class Scene;

// The replay room's handle: the parts recording and playback keep and read,
// and the shell's commands a played-back action runs.
class replayRoom : public everyPartRoom {
public:
    replayRoom(Scene& s) : everyPartRoom(s) {}  // implicit: the shell passes itself
    replayRoom(const sceneRoom& r) : everyPartRoom(r) {}

    using sceneRoom::modifiedTowerCost;
    using sceneRoom::placeTowerCore;
    using sceneRoom::refreshTowerRosterSelection;
    using sceneRoom::removeRuntimeTowerAt;
    using sceneRoom::sellTower;
    using sceneRoom::sendNextWaveEarly;
    using sceneRoom::SetDailySeed;
    using sceneRoom::SetDifficulty;
    using sceneRoom::SetLevel;
    using sceneRoom::SetMode;
    using sceneRoom::validAllowedSimSpeed;

    // The room's own records.
    sceneReplayState& run() { return replay().run; }
};

// The same, read-only: the file's header and summary, the overlay's figures.
class replayRoomView : public everyPartRoomView {
public:
    replayRoomView(const Scene& s) : everyPartRoomView(s) {}  // implicit, like the room
    replayRoomView(const sceneView& v) : everyPartRoomView(v) {}
    replayRoomView(const sceneRoomView& r) : everyPartRoomView(r) {}
    using sceneRoomView::modifiedTowerCost;
    using sceneRoomView::validAllowedSimSpeed;

    const sceneReplayState& run() const { return replay().run; }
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
// The send step of a player command: recorded for the replay (a peer link,
// when one exists, sends it on as well).
void sendAction(replayRoom s, const replay::Action& a);
void recordReplayAction(replayRoom s, const replay::Action& a);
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
// At entry: the header's level, mode, difficulty, seeds and hero; an error
// plays the encounter without playback.
void beginReplayPlayback(replayRoom s);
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
