#pragma once

// What the hub needs of its neighbours. Each is a small interface of its
// own; the start-up hands in the concrete objects.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/save/records.hpp"
#include "internal/scenes/gameplay/music_reactive.hpp"

namespace hw::shapes {
class AudioManager;
}
namespace hw::data {
struct LevelDef;
struct WaveDef;
struct DailyTrialConfig;
}  // namespace hw::data

namespace hw::stageselect {

// The host's scene switch.
class SceneSetter {
public:
    virtual ~SceneSetter() = default;
    virtual void SetScene(int64_t id) = 0;
};

// A saved endless run, as the hub hands it back to the gameplay scene.
struct EndlessSnapshot {
    int64_t LevelID = 0, GateIndex = 0, Wave = 0, Lives = 0, Currency = 0, Score = 0, Seed = 0;
};

// The gameplay scene's configuration between encounters. Setting the mode
// clears the other modes' settings, so callers set it first.
class LevelSetter {
public:
    virtual ~LevelSetter() = default;
    virtual void SetChallenge(std::string_view id) = 0;
    virtual void SetDifficulty(int64_t tier) = 0;
    virtual void SetEndlessGate(int64_t index, int64_t threshold) = 0;
    virtual void SetGauntlet(std::string_view id, int64_t stage) = 0;
    virtual void SetLevel(int64_t level) = 0;
    virtual void SetMode(int64_t mode) = 0;
};
// Game modes the hub starts.
inline constexpr int64_t ModeCampaign = 0, ModeEndless = 1, ModeDaily = 2, ModeGauntlet = 6, ModeMaze = 9,
                         ModeEndlessMaze = 10, ModeSynesthesia = 11, ModeEscalation = 12, ModeChallenge = 13;

// Optional on a LevelSetter: a recording to play back; the gameplay scene
// takes level, mode and seed from the file itself.
class replayDataSetter {
public:
    virtual ~replayDataSetter() = default;
    virtual void SetReplayData(std::vector<uint8_t> bytes) = 0;
};

// Optional on a LevelSetter: the music-generated level of the next encounter.
class SynesthesiaConfigSetter {
public:
    virtual ~SynesthesiaConfigSetter() = default;
    virtual void SetSynesthesiaConfig(const data::LevelDef& level, const std::vector<data::WaveDef>& waves,
                                      std::shared_ptr<const std::vector<std::byte>> song) = 0;
    // The song as its analysis heard it (48 kHz PCM) and that analysis as
    // one music sample per tick, so the music keeps time with the waves.
    virtual void SetSynesthesiaSong(std::shared_ptr<const std::vector<std::byte>>, std::vector<gameplay::musicSample>) {}
};

// Optional on a LevelSetter: the daily trial the hub showed, so that the
// encounter plays that day even when the clock passes midnight meanwhile.
class dailyConfigSetter {
public:
    virtual ~dailyConfigSetter() = default;
    virtual void SetDailyConfig(const data::DailyTrialConfig& day) = 0;
};

// Optional on a LevelSetter: the saved endless run to resume when the
// encounter enters.
class endlessRunResumer {
public:
    virtual ~endlessRunResumer() = default;
    virtual void SetPendingEndlessSnapshot(const save::EndlessSaveData& run) = 0;
};

// Optional on a LevelSetter: starts a training lesson; false when refused.
class trainingLessonSetter {
public:
    virtual ~trainingLessonSetter() = default;
    virtual bool SetTrainingLesson(std::string_view id) = 0;
};

// Optional on a SaveManager: a training lesson's progress flags.
class trainingProgressReader {
public:
    virtual ~trainingProgressReader() = default;
    virtual save::TrainingLessonProgress GetTrainingLessonProgress(std::string_view lesson) = 0;
};

// The settings and progress the hub reads; each query takes the save
// manager's own read lock.
class SaveManager {
public:
    virtual ~SaveManager() = default;
    virtual int64_t GetUIScale() = 0;
    virtual bool IsHighContrastTextEnabled() = 0;
    virtual bool IsPhotosensitiveMode() = 0;
    virtual bool IsPerfLoggingEnabled() = 0;
    virtual int64_t GetGamepadCursorSpeed() = 0;
    virtual std::string GetSelectedHero() = 0;
    virtual bool IsTutorialCompleted() = 0;
    virtual bool IsTransmissionSeen(std::string_view id) = 0;
    virtual void GrantFreeReprise() = 0;
    virtual void MarkMusicHeard(int64_t track) = 0;
    virtual int64_t GetCrystals() = 0;

    virtual bool IsLevelCompleted(int64_t level) = 0;
    virtual int64_t GetHighScore(int64_t level) = 0;
    virtual int64_t GetStarRating(int64_t level) = 0;
    virtual int64_t GetEndlessHighWave(int64_t level) = 0;
    virtual int64_t GetEndlessHighScore(int64_t level) = 0;
    virtual bool IsMasteryCompleted(int64_t level) = 0;
    virtual int64_t GetHighestCompletedDifficulty(int64_t level) = 0;
    virtual bool IsDifficultyUnlocked(int64_t level, int64_t tier) = 0;
    virtual bool IsGauntletCompleted(std::string_view id) = 0;
    virtual bool IsChallengeCompleted(std::string_view id) = 0;
    virtual bool IsTowerUnlocked(std::string_view tower) = 0;
    virtual int64_t CountUnlockedSkillsForTower(std::string_view tower) = 0;
    virtual bool IsSynergySeen(std::string_view id) = 0;
    virtual int64_t GetEndlessGateHighestUnlocked() = 0;
    virtual int64_t GetEndlessGateBestWaves(int64_t gate) = 0;
    virtual int64_t GetEndlessGateBestScore(int64_t gate) = 0;
    virtual std::string EndlessZiziduRankLabel() = 0;
    virtual double EndlessCrystalGainMult() = 0;
    // The saved endless run (the caller's copy), or none.
    virtual std::optional<save::EndlessSaveData> GetActiveEndlessRun() = 0;
    virtual int64_t GetEscalationHighScore(int64_t level) = 0;
    virtual int64_t GetEscalationHighWave(int64_t level) = 0;
    // (best waves, best score) recorded for the date; (0, 0) when none.
    virtual std::pair<int64_t, int64_t> GetDailyTrialRecord(std::string_view date) = 0;
    virtual bool IsMazeLevelCompleted(int64_t map) = 0;
    virtual int64_t GetMazeStarRating(int64_t map) = 0;
    virtual int64_t GetMazeHighScore(int64_t map) = 0;
    virtual int64_t GetMazeEndlessHighWave(int64_t map) = 0;
    virtual int64_t GetMazeEndlessHighScore(int64_t map) = 0;
};

// Optional views of the save manager, found by type check.
class presentationRevisionReader {
public:
    virtual ~presentationRevisionReader() = default;
    virtual uint64_t PresentationRevision() = 0;
};
class towerSkillCounter {
public:
    virtual ~towerSkillCounter() = default;
    virtual int64_t CountUnlockedTowerSkills() = 0;
};
// The profile's lifetime statistics: a copy.
class lifetimeStatsReader {
public:
    virtual ~lifetimeStatsReader() = default;
    virtual save::LifetimeStats GetLifetimeStats() = 0;
};
// What the glossary has seen of the battlefield.
class codexSeenReader {
public:
    virtual ~codexSeenReader() = default;
    virtual bool IsEnemySeen(std::string_view id) = 0;
    virtual bool IsCorruptionSeen(std::string_view name) = 0;
};

// The music and sounds the hub plays.
class AudioManager {
public:
    virtual ~AudioManager() = default;
    virtual void PlayMusic(int64_t track) = 0;
    virtual void PlaySound(int64_t sound) = 0;
    virtual bool IsMusicPlaying() = 0;
    virtual bool IsMusicPaused() = 0;
    // The waveform backdrop's view of the same manager; may be null.
    virtual shapes::AudioManager* Waveform() = 0;
};

// The achievement manager as the hub's toasts read it.
class AchievementFeed {
public:
    virtual ~AchievementFeed() = default;
    // The identifiers granted since the last call, in grant order.
    virtual std::vector<std::string> PopPending() = 0;
    // False when the platform shows its own notifications.
    virtual bool ShowLocalToasts() = 0;
    // The name and description of a known achievement; false for an unknown one.
    virtual bool Describe(std::string_view id, std::string& name, std::string& description) = 0;
};

// The roguelike scene's run check; the hub only stores it.
class RogueRunChecker {
public:
    virtual ~RogueRunChecker() = default;
    virtual void AbandonRun() = 0;
    virtual bool HasActiveRun() = 0;
};
// Optional on the RogueRunChecker: the scene's one line on the run in
// progress; empty when it has none to give.
class rogueRunSummarySource {
public:
    virtual ~rogueRunSummarySource() = default;
    virtual std::string ActiveRunSummary() = 0;
};

// The resolved game actions of this tick (pressed by key or pad button).
class ActionState {
public:
    virtual ~ActionState() = default;
    virtual bool JustPressed(int action) const = 0;
};
// Optional views, found by type check: the profile's saved key bindings,
// and the actions that take them in (adding defaults for what is missing).
class bindingsReader {
public:
    virtual ~bindingsReader() = default;
    virtual save::BindingData GetInputBindings() = 0;
};
class BindingLoader {
public:
    virtual ~BindingLoader() = default;
    virtual void LoadBindings(const save::BindingData& b) = 0;
};

// The keyboard, mouse and wheel of this tick; the engine's by default, a
// scripted snapshot in tests.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual bool KeyPressed(int key) = 0;
    virtual bool KeyJustPressed(int key) = 0;
    virtual bool LeftDown() = 0;
    virtual bool LeftJustPressed() = 0;
    virtual bool LeftJustReleased() = 0;
    // The mouse in reference pixels.
    virtual std::pair<double, double> CursorRef() = 0;
    virtual double WheelY() = 0;
};
InputSource& EngineInput();

}  // namespace hw::stageselect
