#pragma once

// The replay room's records: the recording of this encounter and the file
// it plays back, kept by the room and read by the rest of the encounter.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/replay/recorder.hpp"
#include "internal/save/endless_record.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/replay/loadout.hpp"

namespace hw::rogue {
struct RogueEncounterConfig;
}

namespace hw::gameplay {

class replayFileSink;
class replayRoom;
class replayRoomView;
class SceneDoor;

struct sceneReplayState {
    // Playback.
    bool replayMode = false;
    double replaySpeed = 1;
    int64_t replayHeaderSeed = 0;
    std::vector<uint8_t> replayData;
    std::optional<replay::Header> replayHeader;
    // The header's tower loadout, which playback places towers with.
    std::unique_ptr<replayHeaderLoadout> replayLoadout;
    std::optional<replay::Summary> replaySummary;
    std::vector<replay::ActionRecord> replayActions;
    std::vector<replay::MusicRun> replayMusic;  // the music each recorded tick read (format 5)
    int64_t replayNextIdx = 0;
    // The roguelike fight the header carries; none in older files.
    std::shared_ptr<rogue::RogueEncounterConfig> replayRogueEncounter;
    // The resumed endless run's snapshot the header carries; none otherwise.
    std::optional<save::EndlessSaveData> replayEndlessResume;
    // The file keeps the escalation picks (older files do not: the viewer picks).
    bool replayPicksRecorded = false;
    int64_t replayDesyncs = 0;
    std::string replayFirstDesync;
    // Watching settles into a copy of the profile and reports to no
    // achievements; the player's own come back when playback ends.
    bool watching = false;
    std::unique_ptr<SaveManager> watchCopy;
    SaveManager* watchedProfile = nullptr;
    AchievementReporter* watchedAchievements = nullptr;
    matchAchievements* watchedMatchAchievements = nullptr;
    // Recording.
    double recordedSimSpeed = 0;
    std::string replayPlayerName, replayPlayerID;
    std::unique_ptr<replay::Recorder> recorder;
    replayFileSink* replaySink = nullptr;
};

// The replay room. Its own handle records and plays back; the rest of the
// encounter asks whether a file plays and reads its header.
class sceneReplay {
public:
    bool playing() const { return run.replayMode; }
    double speed() const { return run.replaySpeed; }
    int64_t headerSeed() const { return run.replayHeaderSeed; }
    // The file's header once playback is set up; none before and after.
    const replay::Header* header() const { return run.replayHeader ? &*run.replayHeader : nullptr; }
    // The loadout the header carries; none without a file of format 2 or later.
    replayHeaderLoadout* loadout() const { return run.replayLoadout.get(); }
    const std::vector<replay::MusicRun>& music() const { return run.replayMusic; }
    // The roguelike fight the file was recorded in, in playback of a file that carries it.
    const std::shared_ptr<rogue::RogueEncounterConfig>& rogueEncounter() const { return run.replayRogueEncounter; }
    // The recording of this encounter; none when it keeps none.
    const replay::Recorder* recorder() const { return run.recorder.get(); }
    int64_t desyncs() const { return run.replayDesyncs; }
    // In playback of a file that keeps its escalation picks, the picker takes no input.
    bool picksRecorded() const { return run.replayMode && run.replayPicksRecorded; }
    const std::string& firstDesync() const { return run.replayFirstDesync; }

    void setSink(replayFileSink* sink) { run.replaySink = sink; }
    void setPlayerIdentity(std::string name, std::string id) {
        run.replayPlayerName = std::move(name), run.replayPlayerID = std::move(id);
    }
    // The encounter goes on as live play.
    void stopPlayback() { run.replayMode = false; }
    // The encounter's playback ends with it: the file, its actions, header and
    // summary go. Raw data handed over for the next encounter stays.
    void releasePlayback() {
        if (run.replayMode) std::vector<uint8_t>().swap(run.replayData);
        run.replayMode = false;
        std::vector<replay::ActionRecord>().swap(run.replayActions);
        run.replayNextIdx = 0;
        run.replayHeader.reset();
        run.replaySummary.reset();
        run.replaySpeed = 0;
    }
    void clearDesyncs() {
        run.replayDesyncs = 0;
        run.replayFirstDesync.clear();
    }
    void dropRecording() { run.recorder.reset(); }

private:
    friend class replayRoom;
    friend class replayRoomView;
    friend class SceneDoor;

    sceneReplayState run;
};

}  // namespace hw::gameplay
