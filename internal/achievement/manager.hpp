#pragma once

// The achievement manager: grants achievements from game events, stores
// them in the active profile through a narrow view of the save manager and
// passes them on to the platform provider.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/achievement/catalogue.hpp"
#include "internal/achievement/provider.hpp"

namespace hw::achievement {

// The manager's view of the save manager. Each operation takes and releases
// the save manager's lock by itself.
class SaveAccess {
public:
    virtual ~SaveAccess() = default;
    virtual int64_t GetAchievementProgress(const std::string& key) = 0;
    virtual int64_t GetDailyTrialsCompleted() = 0;
    virtual int64_t GetEndlessHighWave(int64_t level) = 0;
    virtual int64_t GetHeroLevel(const std::string& hero) = 0;
    virtual int64_t GetMazeEndlessHighWave(int64_t map) = 0;
    virtual int64_t GetRogueBestAct() = 0;
    virtual int64_t GetRogueBestScore() = 0;
    virtual int64_t GetRogueTotalRuns() = 0;
    virtual int64_t GetRogueWins() = 0;
    virtual int64_t GetStarRating(int64_t level) = 0;
    virtual int64_t GetSynergyLevel(const std::string& synergy) = 0;
    virtual int64_t GetTotalStars() = 0;
    virtual int64_t IncrementAchievementProgress(const std::string& key) = 0;
    virtual bool IsAchievementUnlocked(const std::string& id) = 0;
    virtual bool IsGauntletCompleted(const std::string& id) = 0;
    virtual bool IsLevelCompleted(int64_t level) = 0;
    virtual bool IsLevelCompletedAtDifficulty(int64_t level, int64_t tier) = 0;
    virtual bool IsMasteryCompleted(int64_t level) = 0;
    virtual bool IsSynergySeen(const std::string& synergy) = 0;
    virtual bool IsTowerUnlocked(const std::string& tower) = 0;
    virtual bool IsTransmissionSeen(const std::string& id) = 0;
    virtual void SetAchievementProgress(const std::string& key, int64_t v) = 0;
    virtual void UnlockAchievement(const std::string& id) = 0;
};

// The facts of a finished level.
struct LevelResult {
    int64_t LevelNum = 0;
    int64_t Stars = 0;
    int64_t LivesLost = 0;
    int64_t TowersPlaced = 0;
    std::map<std::string, bool> TowerTypes{};
    int64_t CurrencySpent = 0;
    int64_t CurrencyEarned = 0;
    int64_t StartCurrency = 0;
    int64_t GameMode = 0;
    int64_t WaveReached = 0;
    int64_t ReprisesUsed = 0;
    int64_t LivesAtEnd = 0;
    int64_t Difficulty = 0;
};

// The facts of a boss kill.
struct BossResult {
    std::string BossID{};
    std::string KillerTowerType{};
    std::vector<std::string> WeakToTowers{};
    int64_t LivesLostInLevel = 0;
    int64_t GameMode = 0;
    bool IsRogueProtocol = false;
};

// The facts of a finished roguelike run.
struct RogueRunResult {
    bool Victory = false;
    int64_t Archetype = 0;
    int64_t Score = 0;
    int64_t Act = 0;
    int64_t Lives = 0;
    int64_t MaxLives = 0;
    int64_t Currency = 0;
    int64_t RelicCount = 0;
    int64_t NodesCompleted = 0;
    int64_t ElitesDefeated = 0;
    int64_t BossesDefeated = 0;
    int64_t RestNodesUsed = 0;
    double RunDurationSec = 0;
};

// What the profile selection calls each time a profile becomes active.
class AchievementSyncer {
public:
    virtual ~AchievementSyncer() = default;
    virtual void CheckRetroactive() = 0;
    virtual void SyncOffline() = 0;
};

// Used from the game-loop thread only; it has no lock of its own.
class Manager final : public AchievementSyncer {
public:
    Manager(std::shared_ptr<SaveAccess> save, std::shared_ptr<Provider> provider);

    void Unlock(const std::string& id) { unlock(id); }
    bool IsUnlocked(const std::string& id);
    // The IDs granted since the last call, in grant order.
    std::vector<std::string> PopPending();
    bool ShowLocalToasts();
    void SyncOffline() override;
    void Close();

    // Game events.
    void OnLevelCompleted(const LevelResult& r);
    void OnBossDefeated(const BossResult& b);
    void OnPierceHit(int64_t enemiesHit);
    void OnSplashKills(int64_t kills);
    void OnPoisonCount(int64_t poisoned);
    void OnTowerXPLevel(int64_t level);
    void OnTowerTypesInMatch(int64_t types);
    void OnRepriseUsed(int64_t used);
    void OnCrescendoChoice(bool trusted);
    void OnTowerUnlocked();
    void OnARIASlotUnlocked(int64_t abilities);
    void OnTransmissionViewed();
    void OnSynergyDiscovered();
    void OnCustomMapCreated();
    void OnHeroLevel(const std::string& hero, int64_t level);
    void OnSynergyPlusUnlocked();
    void OnMasteryCompleted(int64_t level);
    void OnRogueRunCompleted(const RogueRunResult& x);

    // (current, target) for the tab's progress bar; (0, 0) for no bar.
    std::pair<int64_t, int64_t> GetProgress(const std::string& id);
    int64_t GetProgressMask(const std::string& id);
    bool IsAintBrokeLevelDone(int64_t level);
    void CheckRetroactive() override;

private:
    void unlock(const std::string& id);
    void unlockIf(bool cond, const char* id) {
        if (cond) unlock(id);
    }
    // Sets a bit of a mask key; true when the mask became full.
    bool setMaskBit(const char* key, int64_t bit, int64_t full);
    // Adds to a sum key and returns the new sum.
    int64_t addToSum(const char* key, int64_t n);
    bool allTowersUnlocked(int64_t* count);
    int64_t campaignLevelsCompleted(int64_t except);
    int64_t synergiesSeen();
    int64_t synergiesAtTop();
    int64_t gauntletsCompleted();

    std::shared_ptr<SaveAccess> save;
    std::shared_ptr<Provider> provider;
    std::vector<std::string> pending;
};

std::unique_ptr<Manager> NewManager(std::shared_ptr<SaveAccess> save, std::shared_ptr<Provider> provider);

}  // namespace hw::achievement
