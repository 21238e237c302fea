/*
 * Lets one object answer five gameplay interfaces from a single shared save manager. Settings,
 * training lessons, hero XP, capacity and flushing are forwarded inline to the manager's own
 * methods, while most progress records are written in the source file by editing the profile. The
 * adapter holds no state besides the manager pointer, so whatever it reports comes from the
 * manager or is fixed in code.
 */
#pragma once

// The gameplay scene's save-manager interface over the real save manager:
// every call is one of the manager's progression-ledger operations.

#include <memory>

#include "internal/save/manager.hpp"
#include "internal/scenes/gameplay/deps.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"

namespace hw::game {

// Each base is a separate interface, so gameplay code can hold the same adapter through whichever
// one it needs.
class GameplaySaveAdapter final : public gameplay::SaveManager,
                                  public gameplay::profileFlusher,
                                  public gameplay::trainingLessonRecorder,
                                  public gameplay::progressCapacityPreparer,
                                  public gameplay::heroXPStore {
public:
    // The parameter hides the member of the same name: the m inside std::move is the parameter,
    // the m being initialized is the field. The pointer must not be null, as the methods
    // dereference it without a check.
    explicit GameplaySaveAdapter(std::shared_ptr<save::Manager> m) : m(std::move(m)) {}

    void AddCrystals(int64_t n) override;
    void AddCustomXP(int64_t n) override;
    void ClearActiveEndlessRun() override;
    void CompleteChallenge(std::string_view id) override;
    void CompleteGauntlet(std::string_view id) override;
    int64_t CompleteLevelAtDifficulty(int64_t level, int64_t difficulty, int64_t score) override;
    void CompleteMastery(int64_t level) override;
    void CompleteMazeLevel(int64_t level) override;
    // Asked of the manager on each call and not cached here, as with the other two setting queries
    // below.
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
    // Passes the flag on in both directions, unlike the Complete methods, which can only set a
    // record to true.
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
    void RecordTrainingLesson(std::string_view lesson, bool practiced, bool completed, bool deferred) override {
        // The manager is handed a string built from the view, so the caller's text only has to
        // stay valid during the call. The hero XP calls do the same.
        m->RecordTrainingLesson(std::string(lesson), practiced, completed, deferred);
    }
    int64_t GetHeroXP(std::string_view hero) override { return m->GetHeroXP(std::string(hero)); }
    void AddHeroXP(std::string_view hero, int64_t xp) override { m->AddHeroXP(std::string(hero), xp); }
    void PrepareProgressCapacity(int64_t dynamicEnemyDefs, int64_t achievementDefs) override {
        m->PrepareProgressCapacity(dynamicEnemyDefs, achievementDefs);
    }

private:
    // Shared ownership keeps the manager alive at least as long as this adapter.
    std::shared_ptr<save::Manager> m;
};

}  // namespace hw::game
