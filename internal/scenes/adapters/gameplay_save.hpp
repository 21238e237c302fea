/*
 * Lets one object stand in for the many small storage interfaces the gameplay scene, the versus
 * career and the co-op results ask for. A call enters through one of those interfaces, has its
 * string views copied into strings where needed, and goes on to the one save manager the adapter
 * shares. The adapter caches no profile data, so what one interface writes is read back through
 * another from the same manager. Its other state is the optional hook for abandoning a rogue run,
 * which has to be installed before ClearActiveRogueRun is called if the scene is to drop a loaded
 * run.
 */
#pragma once

// The gameplay scene's save-manager interface over the real save manager:
// every call is one of the manager's progression-ledger operations.

#include <functional>
#include <memory>

#include "internal/coop/durable.hpp"
#include "internal/save/manager.hpp"
#include "internal/versus/live/career_result.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/reprise/corruption_codex.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"

namespace hw::game {

// Holds a shared reference, so the manager stays alive as long as the adapter does. The
// constructor takes the pointer as it is and the methods dereference it without a check, so it
// must not be null. Where two bases declare the same signature, one override answers for both, and
// changing it changes both. The practice and replay copies are also instances of this class, each
// around a different manager, so code that holds an adapter cannot assume that it writes to the
// player's own profile.
class GameplaySaveAdapter final : public gameplay::SaveManager,
                                  public gameplay::profileFlusher,
                                  public gameplay::trainingLessonRecorder,
                                  public gameplay::progressCapacityPreparer,
                                  public gameplay::enemyProfileSink,
                                  public gameplay::heroXPStore,
                                  public gameplay::phonePlacementPreviewSetting,
                                  public gameplay::autoSendSetting,
                                  public gameplay::masteryPerkOwner,
                                  public gameplay::targetingChoiceStore,
                                  public gameplay::ariaProfile,
                                  public gameplay::endlessRunStore,
                                  public gameplay::synergyProgressStore,
                                  public gameplay::towerShowcaseProfile,
                                  public gameplay::heroShowcaseProfile,
                                  public gameplay::trainingPracticeSource,
                                  public gameplay::guidedProgressProfile,
                                  public gameplay::freeRepriseGrant,
                                  public gameplay::rogueRunStore,
                                  public gameplay::presentationPresetSource,
                                  public gameplay::laneStyleReader,
                                  public gameplay::unlockedTowerReader,
                                  public gameplay::towerLoadoutSource,
                                  public gameplay::corruptionCodexStore,
                                  public gameplay::profileCopySource,
                                  public versus::live::VersusDurableResultWriter,
                                  public versus::live::VersusCareerProgressReader,
                                  public coop::coopDurableResultWriter,
                                  public coop::coopCommandXPReader {
public:
    int64_t GetCoopCommandXP(const std::string& suite) const override { return m->GetCoopCommandXP(suite); }
    std::pair<save::CoopResultApplication, Result<void>> ApplyCoopMatchResultDurable(
        const save::CoopMatchResult& r) override {
        // Co-op results go straight to the manager, while versus results pass through a wrapper
        // first. The pair keeps what the application did apart from whether the call succeeded, so
        // a caller has to read the second half as well as the first.
        return m->ApplyCoopMatchResultDurable(r);
    }
    std::pair<save::VersusResultApplication, Result<void>> ApplyVersusMatchResultDurable(
        const save::VersusMatchResult& r) override {
        // The wrapper is a temporary built for this one call, so it can carry nothing over to the
        // next. Nothing here waits or retries: a caller that tries again must send the same
        // session id and nonce, since that pair is what identifies the match, and must keep its
        // own back-off. With VersusCareerWriteBackoff, failures in a row give delays of 1, 2, 4, 8
        // and 16 seconds, then 30, because doubling 16 to 32 passes the ceiling.
        return versus::live::SaveManagerVersusCareer(*m).ApplyVersusMatchResultDurable(r);
    }
    save::VersusCareerProgress GetVersusCareerProgress() const override {
        // The method is const, but that covers the pointer and not what it points to, so *m is
        // still a non-const manager and the same wrapper can be built here as for applying a
        // result.
        return versus::live::SaveManagerVersusCareer(*m).GetVersusCareerProgress();
    }
    int64_t GetPresentationPreset() override { return m->GetPresentationPreset(); }
    int64_t GetLaneStyle() override { return m->GetLaneStyle(); }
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
    int64_t GetMaxReplays() override { return m->GetMaxReplays(); }
    bool IsPhotosensitiveMode() override { return m->IsPhotosensitiveMode(); }
    void MarkMusicHeard(int64_t track) override;
    std::string GetSelectedHero() override;
    int64_t GetHeroLevel(std::string_view hero) override;
    void RecordMatchStats(const gameplay::MatchStatsReport& report) override;
    data::TowerStarMods GetStarTowerMods() override;
    data::MasteryPerkMods GetMasteryPerkMods() override;
    std::vector<std::string> OwnedMasteryPerks() override;
    void MarkTransmissionSeen(std::string_view id) override;
    void SetCustomBestWave(std::string_view id, int64_t wave) override;
    void SetCustomHighScore(std::string_view id, int64_t score) override;
    void SetCustomStarRating(std::string_view id, int64_t stars) override;
    void SetDifficultyStars(int64_t level, int64_t difficulty, int64_t stars) override;
    void SetMazeHighScore(int64_t level, int64_t score) override;
    void SetMazeStarRating(int64_t level, int64_t stars) override;
    void SetStarRating(int64_t level, int64_t stars) override;
    void SetTutorialCompleted(bool done) override { m->SetTutorialCompleted(done); }
    void GrantFreeReprise() override { m->GrantFreeReprise(); }
    std::pair<bool, int64_t> UpdateDailyTrialRecord(std::string_view date, int64_t wave, int64_t score) override;
    int64_t UpdateEndlessGateRun(int64_t gate, int64_t wave, int64_t score, int64_t threshold) override;
    void UpdateEndlessHighScore(int64_t level, int64_t score) override;
    void UpdateEndlessHighWave(int64_t level, int64_t wave) override;
    void UpdateEscalationHighScore(int64_t level, int64_t score) override;
    void UpdateEscalationHighWave(int64_t level, int64_t wave) override;
    void UpdateMazeEndlessHighScore(int64_t level, int64_t score) override;
    void UpdateMazeEndlessHighWave(int64_t level, int64_t wave) override;
    bool IsEnemySeen(std::string_view id) override { return m->IsEnemySeen(std::string(id)); }
    void MarkEnemySeen(std::string_view id) override { m->MarkEnemySeen(std::string(id)); }
    void MarkEnemyIntroShown(std::string_view id) override { m->MarkEnemyIntroShown(std::string(id)); }
    void MarkCorruptionSeen(std::string_view name) override { m->MarkCorruptionSeen(std::string(name)); }
    bool HasSeenFlyingEnemies() override { return m->HasSeenFlyingEnemies(); }
    std::vector<std::string> GetUnlockedTowers() override { return m->GetUnlockedTowers(); }
    int64_t GetMusicVolume() override { return m->GetMusicVolume(); }
    void SetMusicVolume(int64_t v) override { m->SetMusicVolume(v); }
    int64_t GetSFXVolume() override { return m->GetSFXVolume(); }
    void SetSFXVolume(int64_t v) override { m->SetSFXVolume(v); }
    bool IsShowDamageNums() override { return m->IsShowDamageNums(); }
    void SetShowDamageNums(bool on) override { m->SetShowDamageNums(on); }
    bool IsScreenShake() override { return m->IsScreenShake(); }
    void SetScreenShake(bool on) override { m->SetScreenShake(on); }
    bool AreHUDBarsGrouped() override { return m->AreHUDBarsGrouped(); }
    void SetHUDBarsGrouped(bool on) override { m->SetHUDBarsGrouped(on); }
    bool IsPhonePlacementPreview() override { return m->IsPhonePlacementPreview(); }
    void SetPhonePlacementPreview(bool on) override { m->SetPhonePlacementPreview(on); }
    void SetAutoSendWaves(bool on) override { m->SetAutoSendWaves(on); }
    void SetTargetingMode(std::string_view tower, int64_t mode, int8_t filter) override {
        // Mode comes before filter, the same order as in the pair from GetTargetingMode. Both are
        // integers that convert to each other silently, so swapped arguments would still compile.
        m->SetTargetingMode(std::string(tower), mode, filter);
    }
    void FlushNow() override { m->FlushNow(); }
    void RecordTrainingLesson(std::string_view lesson, bool practiced, bool completed, bool deferred) override {
        // Three flags of the same type follow the lesson name. Their order, practiced, completed,
        // deferred, has to match the manager's, as the compiler would not notice a swap.
        m->RecordTrainingLesson(std::string(lesson), practiced, completed, deferred);
    }
    int64_t GetHeroXP(std::string_view hero) override { return m->GetHeroXP(std::string(hero)); }
    void AddHeroXP(std::string_view hero, int64_t xp) override { m->AddHeroXP(std::string(hero), xp); }
    void SaveActiveEndlessRun(const save::EndlessSaveData& run) override { m->SaveActiveEndlessRun(run); }
    void PrepareEndlessSnapshotCapacity(int64_t towers) override { m->PrepareEndlessSnapshotCapacity(towers); }
    // A loaded run is dropped by the roguelike scene when one is installed
    // (the pause menu's ABANDON RUN), else only the saved record.
    void ClearActiveRogueRun() override {
        // The two branches exclude each other: with a hook installed the manager is not called
        // from here, so anything that should happen to the saved record has to come from the hook.
        // The hook must not call ClearActiveRogueRun on this same adapter, or it would call itself
        // without end. Whatever it captures has to stay valid while it is installed; passing an
        // empty function to SetRogueAbandon removes it and brings back the plain clearing of the
        // record.
        if (abandonRogueRun) abandonRogueRun();
        else m->ClearActiveRogueRun();
    }
    void SaveActiveRogueRun(const save::RogueSaveData& run) override { m->SaveActiveRogueRun(run); }
    void SetRogueAbandon(std::function<void()> f) { abandonRogueRun = std::move(f); }
    int64_t GetSynergyXP(std::string_view id) override { return m->GetSynergyXP(std::string(id)); }
    void AddSynergyXP(std::string_view id, int64_t xp) override { m->AddSynergyXP(std::string(id), xp); }
    bool IsSynergySeen(std::string_view id) override { return m->IsSynergySeen(std::string(id)); }
    void MarkSynergySeen(std::string_view id) override { m->MarkSynergySeen(std::string(id)); }
    bool IsSynergyPlusSeen(std::string_view id) override { return m->IsSynergyPlusSeen(std::string(id)); }
    void MarkSynergyPlusSeen(std::string_view id) override { m->MarkSynergyPlusSeen(std::string(id)); }
    bool HasSeenTowerShowcase(std::string_view tower) override { return m->HasSeenTowerShowcase(std::string(tower)); }
    void SetTowerShowcaseSeen(std::string_view tower) override { m->SetTowerShowcaseSeen(std::string(tower)); }
    bool IsFirstEvolutionTutorialSeen() override { return m->IsFirstEvolutionTutorialSeen(); }
    std::vector<std::string> GetActiveEquippedPathIDs() override {
        // Null entries in the manager's list are skipped, so the result can be shorter than that
        // list and an index in it does not name a slot. For example, a path A, a null and a path B
        // give the two ids A and B, with B at index 1. The ids are copied out, so the caller holds
        // no pointers to path definitions. With nothing equipped the list is empty.
        std::vector<std::string> ids;
        for (const data::EvolutionPath* p : m->GetActiveEquippedPaths())
            if (p != nullptr) ids.push_back(p->ID);
        return ids;
    }
    void PrepareProgressCapacity(int64_t dynamicEnemyDefs, int64_t achievementDefs) override {
        // Passes on two counts of the same type, enemy definitions first and achievement
        // definitions second; swapping them would compile.
        m->PrepareProgressCapacity(dynamicEnemyDefs, achievementDefs);
    }
    // ARIA's records: seen transmissions, her slots, the hero the briefing picks.
    bool IsTransmissionSeen(std::string_view id) override { return m->IsTransmissionSeen(std::string(id)); }
    data::StarUpgradeSet GetStarUpgradesMap() override;
    std::array<data::ARIAAbilityType, 4> GetARIASlots() override;
    void SetARIASlot(int index, data::ARIAAbilityType t) override { m->SetARIASlot(index, int64_t(t)); }
    void SetSelectedHero(std::string_view hero) override { m->SetSelectedHero(std::string(hero)); }
    bool IsHeroShowcaseCompleted() override { return m->IsHeroShowcaseCompleted(); }
    // The hero showcase's progress.
    bool IsTutorialCompleted() override { return m->IsTutorialCompleted(); }
    int64_t GetHeroShowcasePhase() override { return m->GetHeroShowcasePhase(); }
    void SetHeroShowcasePhase(int64_t p) override { m->SetHeroShowcasePhase(p); }
    void SetHeroShowcaseCompleted(bool done) override { m->SetHeroShowcaseCompleted(done); }
    // A lesson's throwaway copy: in memory only, a fresh default profile.
    std::unique_ptr<gameplay::SaveManager> NewTrainingPractice() override;
    // A watched replay's copy: the player's profile and settings, in memory only.
    std::unique_ptr<gameplay::SaveManager> NewProfileCopy() override {
        // Uses the same manager call as the practice version but loads no default profile over it,
        // so the replay keeps the player's data. Calls on the returned adapter go to the new
        // manager and not to this one's. The caller owns the adapter, and the adapter keeps its
        // manager alive. The rogue hook is not passed on, so ClearActiveRogueRun on the copy
        // clears the record in the copy's manager and leaves the scene's loaded run alone.
        return std::make_unique<GameplaySaveAdapter>(std::shared_ptr<save::Manager>(m->NewTrainingPractice()));
    }
    // The evolution banner and the upgrade tutorials.
    void MarkFirstEvolutionTutorialSeen() override { m->MarkFirstEvolutionTutorialSeen(); }
    bool HasSeenUpgradeTutorial(std::string_view t) override { return m->HasSeenUpgradeTutorial(std::string(t)); }
    bool IsUpgradeTutorialDone(std::string_view t) override { return m->IsUpgradeTutorialDone(std::string(t)); }
    void SetUpgradeTutorialSeen(std::string_view t) override { m->SetUpgradeTutorialSeen(std::string(t)); }
    void AddBonusStars(int64_t n) override { m->AddBonusStars(n); }
    void AddBonusMasteryStars(int64_t n) override { m->AddBonusMasteryStars(n); }
    int64_t UnlockedSkillCount(std::string_view tower) override {
        // The count is the size of a list that the manager hands over for this call: three skills
        // give 3, none give 0. A caller that needs the skills as well can take the list once and
        // use its size. HeroSkillCount and UnlockedARIAAbilityCount count in the same way.
        return int64_t(m->GetUnlockedSkillsForTower(std::string(tower)).size());
    }
    int64_t HeroSkillCount(std::string_view hero) override { return int64_t(m->GetHeroSkills(std::string(hero)).size()); }
    data::StarUpgradeSet OwnedStarUpgrades() override { return GetStarUpgradesMap(); }
    int64_t UnlockedARIAAbilityCount() override { return int64_t(m->GetUnlockedARIAAbilities().size()); }
    // The build list and what each new tower brings from the profile.
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { m->GetUnlockedTowersInto(out); }
    std::vector<data::SkillID> GetUnlockedSkillsForTower(std::string_view tower) override {
        // The list is returned by value, so it belongs to the caller and does not change when a
        // skill is unlocked later; ask again to see the new one.
        return m->GetUnlockedSkillsForTower(std::string(tower));
    }
    std::string GetActiveMode(std::string_view tower) override { return m->GetActiveMode(std::string(tower)); }
    std::vector<std::string> GetUnlockedModes(std::string_view tower) override {
        // Also a list of the caller's own, taken at the time of the call.
        return m->GetUnlockedModes(std::string(tower));
    }
    bool IsManualTargetingUnlocked(std::string_view tower) override {
        // Asked afresh on each call, as the adapter remembers no answer for a tower.
        return m->IsManualTargetingUnlocked(std::string(tower));
    }
    std::pair<int64_t, int8_t> GetTargetingMode(std::string_view tower) override {
        // The first value is the mode and the second the filter, so they can go back to
        // SetTargetingMode in the same order. The types differ in width, and the filter has to fit
        // in eight bits.
        return m->GetTargetingMode(std::string(tower));
    }

private:
    std::shared_ptr<save::Manager> m;
    std::function<void()> abandonRogueRun;
};

}  // namespace hw::game
