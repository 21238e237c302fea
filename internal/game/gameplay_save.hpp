#pragma once

// The gameplay scene's save-manager interface over the real save manager:
// every call is one of the manager's progression-ledger operations.

#include <memory>

#include "internal/save/manager.hpp"
#include "internal/scenes/gameplay/deps.hpp"

namespace hw::game {

class GameplaySaveAdapter final : public gameplay::SaveManager, public gameplay::profileFlusher {
public:
    explicit GameplaySaveAdapter(std::shared_ptr<save::Manager> m) : m(std::move(m)) {}

    void AddCrystals(int64_t n) override;
    void AddCustomXP(int64_t n) override;
    void ClearActiveEndlessRun() override;
    void CompleteChallenge(std::string_view id) override;
    void CompleteGauntlet(std::string_view id) override;
    int64_t CompleteLevelAtDifficulty(int64_t level, int64_t difficulty, int64_t score) override;
    void CompleteMastery(int64_t level) override;
    void CompleteMazeLevel(int64_t level) override;
    bool IsAdaptiveQualityEnabled() override { return m->IsAdaptiveQualityEnabled(); }
    bool IsMasteryCompleted(int64_t level) override;
    bool IsPerfLoggingEnabled() override { return m->IsPerfLoggingEnabled(); }
    bool IsPhotosensitiveMode() override { return m->IsPhotosensitiveMode(); }
    void MarkMusicHeard(int64_t track) override;
    std::string GetSelectedHero() override;
    int64_t GetHeroLevel(std::string_view hero) override;
    void RecordMatchStats(const gameplay::MatchStatsReport& report) override;
    data::TowerStarMods GetStarTowerMods() override;
    data::MasteryPerkMods GetMasteryPerkMods() override;
    void MarkTransmissionSeen(std::string_view id) override;
    void SetCustomBestWave(std::string_view id, int64_t wave) override;
    void SetCustomHighScore(std::string_view id, int64_t score) override;
    void SetCustomStarRating(std::string_view id, int64_t stars) override;
    void SetDifficultyStars(int64_t level, int64_t difficulty, int64_t stars) override;
    void SetMazeHighScore(int64_t level, int64_t score) override;
    void SetMazeStarRating(int64_t level, int64_t stars) override;
    void SetStarRating(int64_t level, int64_t stars) override;
    void SetTutorialCompleted(bool done) override { m->SetTutorialCompleted(done); }
    std::pair<bool, int64_t> UpdateDailyTrialRecord(std::string_view date, int64_t wave, int64_t score) override;
    int64_t UpdateEndlessGateRun(int64_t gate, int64_t wave, int64_t score, int64_t threshold) override;
    void UpdateEndlessHighScore(int64_t level, int64_t score) override;
    void UpdateEndlessHighWave(int64_t level, int64_t wave) override;
    void UpdateEscalationHighScore(int64_t level, int64_t score) override;
    void UpdateEscalationHighWave(int64_t level, int64_t wave) override;
    void UpdateMazeEndlessHighScore(int64_t level, int64_t score) override;
    void UpdateMazeEndlessHighWave(int64_t level, int64_t wave) override;
    void FlushNow() override { m->FlushNow(); }

private:
    std::shared_ptr<save::Manager> m;
};

}  // namespace hw::game
