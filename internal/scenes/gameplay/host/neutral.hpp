/*
 * Implements the audio, save, scene-switching and input interfaces with classes that hold no data
 * of their own. Commands have empty bodies, and queries answer without consulting any earlier
 * call, so a setter has no effect on what its matching getter reports. Calls can therefore come in
 * any order and any number of times.
 */
#pragma once

// Stand-ins for subsystems that are not wired yet. Each answers neutrally:
// nothing recorded, nothing played, zero crystals, focus kept.

#include "internal/scenes/gameplay/host/deps.hpp"

namespace hw::gameplay {

class neutralAudio : public AudioPlayer {
public:
    // Leaves the caller's vector exactly as passed, neither appending nor clearing, so entries
    // already in it are still there afterwards.
    void DrainRecentSounds(std::vector<std::string_view>&) override {}
    void PlayDefeatMusic() override {}
    void PlayMusic(int64_t) override {}
    void SetGameMusicSeed(int64_t) override {}
    void SetExternalTrackControl(bool) override {}
    void PlaySound(int64_t) override {}
    void PlayVictoryMusic(int64_t) override {}
    void SetPauseDuck(bool) override {}
    void StopVictoryMusic() override {}
};

// Not final, so a subclass can override a few of these answers and inherit the rest.
class neutralSaveManager : public SaveManager {
public:
    void AddCrystals(int64_t) override {}
    void AddCustomXP(int64_t) override {}
    void ClearActiveEndlessRun() override {}
    void CompleteChallenge(std::string_view) override {}
    void CompleteGauntlet(std::string_view) override {}
    int64_t CompleteLevelAtDifficulty(int64_t, int64_t, int64_t) override { return 0; }
    void CompleteMastery(int64_t) override {}
    void CompleteMazeLevel(int64_t) override {}
    bool IsAdaptiveQualityEnabled() override { return false; }
    bool IsMasteryCompleted(int64_t) override { return false; }
    bool IsPerfLoggingEnabled() override { return false; }
    // A fixed non-zero limit, unlike the zero returned by the other counting calls here.
    int64_t GetMaxReplays() override { return 100; }
    bool IsPhotosensitiveMode() override { return false; }
    void MarkMusicHeard(int64_t) override {}
    // The hero id is empty, so callers must cope with a name that matches no hero; GetHeroLevel
    // ignores its argument and answers 1 even for that empty id.
    std::string GetSelectedHero() override { return {}; }
    int64_t GetHeroLevel(std::string_view) override { return 1; }
    void RecordMatchStats(const MatchStatsReport&) override {}
    data::TowerStarMods GetStarTowerMods() override { return {}; }
    // Taken from the data module's own defaults, where the tower mods above are just a
    // value-initialised struct.
    data::MasteryPerkMods GetMasteryPerkMods() override { return data::DefaultMasteryPerkMods(); }
    void MarkTransmissionSeen(std::string_view) override {}
    void SetCustomBestWave(std::string_view, int64_t) override {}
    void SetCustomHighScore(std::string_view, int64_t) override {}
    void SetCustomStarRating(std::string_view, int64_t) override {}
    void SetDifficultyStars(int64_t, int64_t, int64_t) override {}
    void SetMazeHighScore(int64_t, int64_t) override {}
    void SetMazeStarRating(int64_t, int64_t) override {}
    void SetStarRating(int64_t, int64_t) override {}
    void SetTutorialCompleted(bool) override {}
    // The same pair comes back whatever score is passed, so no run is ever reported as a record.
    std::pair<bool, int64_t> UpdateDailyTrialRecord(std::string_view, int64_t, int64_t) override { return {false, 0}; }
    int64_t UpdateEndlessGateRun(int64_t, int64_t, int64_t, int64_t) override { return 0; }
    void UpdateEndlessHighScore(int64_t, int64_t) override {}
    void UpdateEndlessHighWave(int64_t, int64_t) override {}
    void UpdateEscalationHighScore(int64_t, int64_t) override {}
    void UpdateEscalationHighWave(int64_t, int64_t) override {}
    void UpdateMazeEndlessHighScore(int64_t, int64_t) override {}
    void UpdateMazeEndlessHighWave(int64_t, int64_t) override {}
    // Settings as with no save manager: full volumes, switches off, nothing kept.
    int64_t GetMusicVolume() override { return 100; }
    void SetMusicVolume(int64_t) override {}
    int64_t GetSFXVolume() override { return 100; }
    void SetSFXVolume(int64_t) override {}
    bool IsShowDamageNums() override { return false; }
    void SetShowDamageNums(bool) override {}
    bool IsScreenShake() override { return false; }
    void SetScreenShake(bool) override {}
    bool AreHUDBarsGrouped() override { return false; }
    void SetHUDBarsGrouped(bool) override {}
    // Stays false even after MarkEnemySeen for the same id, so a caller that asks again gets the
    // first-time answer again.
    bool IsEnemySeen(std::string_view) override { return false; }
    void MarkEnemySeen(std::string_view) override {}
    bool HasSeenFlyingEnemies() override { return false; }
    // A fresh profile's towers.
    std::vector<std::string> GetUnlockedTowers() override { return {"pulse", "missile"}; }
};

class neutralSceneSetter final : public SceneSetter {
public:
    void SetScene(SceneID) override {}
};

// Reports focus but no pressed action, whatever name is asked for.
class neutralInput final : public InputView {
public:
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
};

}  // namespace hw::gameplay
