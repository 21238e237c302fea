/*
 * Adapts a save manager and an achievement manager to the small interfaces through which the hub's
 * screens read and change player data. saveView answers out of one shared save manager and caches
 * nothing, so a change made through one interface is there for the next read through another.
 * Simple calls are forwarded as they stand; the rogue calls also reshape saved records into the
 * hub's own structs and turn absent containers into empty ones. achievementView copies the
 * definitions once, when built, and asks its manager for unlocks and progress at the time of the
 * call.
 */
#pragma once

// The hub's views of the save manager and the achievements, for the
// executable's start-up (the scene's view is gameplay_view.hpp).

#include <memory>

#include "internal/achievement/catalogue.hpp"
#include "internal/achievement/manager.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/codex/achievements.hpp"
#include "internal/scenes/stageselect/codex/codex_tabs.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/armory/evolution.hpp"
#include "internal/scenes/stageselect/codex/glossary.hpp"
#include "internal/scenes/stageselect/phone/phone_rogue.hpp"
#include "internal/scenes/stageselect/options/keybinds.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_duet.hpp"
#include "internal/scenes/stageselect/armory/mastery_perks.hpp"
#include "internal/scenes/stageselect/rogue/rogue_tab.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/scenes/stageselect/armory/upgrade_tutorial.hpp"
#include "internal/scenes/stageselect/armory/upgrades.hpp"

namespace hw::stageselect {

// One object stands behind this whole list of bases, so start-up can hand the same view to screens
// that want different slices of the save. Where two bases declare a method with the same
// signature, the single override here serves both.
class saveView final : public SaveManager, public presentationRevisionReader, public towerSkillCounter,
                       public trainingProgressReader, public achievementSeenStore,
                       public starUpgradeStore, public bindingsReader, public progressionStore,
                       public evolutionPersistence, public masteryRefundChecker, public masteryPerkStore,
                       public upgradeTutorialStore, public codexSeenReader, public synergyProgressReader,
                       public lifetimeStatsReader, public rogueProfileStore, public musicHeardReader,
                       public bindingsStore, public coopCommandProfileSource, public coopCampaignProgressSource,
                       public versusCareerProgressSource, public activeRogueRunReader {
public:
    // The manager must not be null, as the methods below dereference it without a test. In the
    // initialiser the outer m is the member and the inner one the parameter.
    explicit saveView(std::shared_ptr<save::Manager> m) : m(std::move(m)) {}
    std::optional<save::RogueSaveData> GetActiveRogueRun() override { return m->GetActiveRogueRun(); }
    int64_t GetCoopCommandXP(const std::string& s) override { return m->GetCoopCommandXP(s); }
    int64_t GetCoopCommandRecommissionCount(const std::string& s) override {
        return m->GetCoopCommandRecommissionCount(s);
    }
    int64_t GetCoopStoryFrontier() override { return m->GetCoopStoryFrontier(); }
    bool IsCoopOperationCleared(int64_t op) override { return m->IsCoopOperationCleared(op); }
    uint8_t GetCoopOperationMedals(int64_t op, uint8_t d) override { return m->GetCoopOperationMedals(op, d); }
    save::VersusCareerProgress GetVersusCareerProgress() override { return m->GetVersusCareerProgress(); }
    int64_t GetAchievementLastSeenCount() override { return m->GetAchievementLastSeenCount(); }
    void SetAchievementLastSeenCount(int64_t n) override { m->SetAchievementLastSeenCount(n); }
    int64_t GetUIScale() override { return m->GetUIScale(); }
    bool IsHighContrastTextEnabled() override { return m->IsHighContrastTextEnabled(); }
    bool IsPhotosensitiveMode() override { return m->IsPhotosensitiveMode(); }
    bool IsPerfLoggingEnabled() override { return m->IsPerfLoggingEnabled(); }
    int64_t GetGamepadCursorSpeed() override { return m->GetGamepadCursorSpeed(); }
    save::BindingData GetInputBindings() override { return m->GetInputBindings(); }
    void SetInputBindings(const save::BindingData& b) override { m->SetInputBindings(b); }
    void SetGamepadCursorSpeed(int64_t v) override { m->SetGamepadCursorSpeed(v); }
    std::string GetSelectedHero() override { return m->GetSelectedHero(); }
    bool IsTutorialCompleted() override { return m->IsTutorialCompleted(); }
    // Ids arrive as string_view, and std::string's constructor from a view is explicit, so this
    // and the calls like it spell the conversion out. The temporary string lives until the
    // forwarded call returns.
    bool IsTransmissionSeen(std::string_view id) override { return m->IsTransmissionSeen(std::string(id)); }
    void GrantFreeReprise() override { m->GrantFreeReprise(); }
    void MarkMusicHeard(int64_t track) override { m->MarkMusicHeard(track); }
    bool IsMusicHeard(int64_t track) override { return m->IsMusicHeard(track); }
    int64_t GetCrystals() override { return m->GetCrystals(); }
    bool IsLevelCompleted(int64_t l) override { return m->IsLevelCompleted(l); }
    int64_t GetHighScore(int64_t l) override { return m->GetHighScore(l); }
    int64_t GetStarRating(int64_t l) override { return m->GetStarRating(l); }
    int64_t GetEndlessHighWave(int64_t l) override { return m->GetEndlessHighWave(l); }
    int64_t GetEndlessHighScore(int64_t l) override { return m->GetEndlessHighScore(l); }
    bool IsMasteryCompleted(int64_t l) override { return m->IsMasteryCompleted(l); }
    int64_t GetHighestCompletedDifficulty(int64_t l) override { return m->GetHighestCompletedDifficulty(l); }
    bool IsDifficultyUnlocked(int64_t l, int64_t t) override { return m->IsDifficultyUnlocked(l, t); }
    bool IsGauntletCompleted(std::string_view id) override { return m->IsGauntletCompleted(std::string(id)); }
    bool IsChallengeCompleted(std::string_view id) override { return m->IsChallengeCompleted(std::string(id)); }
    bool IsTowerUnlocked(std::string_view t) override { return m->IsTowerUnlocked(std::string(t)); }
    int64_t CountUnlockedSkillsForTower(std::string_view t) override {
        return int64_t(m->GetUnlockedSkillsForTower(std::string(t)).size());
    }
    bool IsSynergySeen(std::string_view id) override { return m->IsSynergySeen(std::string(id)); }
    save::LifetimeStats GetLifetimeStats() override { return m->GetLifetimeStats(); }
    bool IsEnemySeen(std::string_view id) override { return m->IsEnemySeen(std::string(id)); }
    bool IsCorruptionSeen(std::string_view n) override { return m->IsCorruptionSeen(std::string(n)); }
    int64_t GetSynergyXP(std::string_view s) override { return m->GetSynergyXP(std::string(s)); }
    int64_t GetEndlessGateHighestUnlocked() override { return m->GetEndlessGateHighestUnlocked(); }
    int64_t GetEndlessGateBestWaves(int64_t g) override { return m->GetEndlessGateBestWaves(g); }
    int64_t GetEndlessGateBestScore(int64_t g) override { return m->GetEndlessGateBestScore(g); }
    std::string EndlessZiziduRankLabel() override { return m->EndlessZiziduRankLabel(); }
    double EndlessCrystalGainMult() override { return m->EndlessCrystalGainMult(); }
    std::optional<save::EndlessSaveData> GetActiveEndlessRun() override { return m->GetActiveEndlessRun(); }
    int64_t GetEscalationHighScore(int64_t l) override { return m->GetEscalationHighScore(l); }
    int64_t GetEscalationHighWave(int64_t l) override { return m->GetEscalationHighWave(l); }
    std::pair<int64_t, int64_t> GetDailyTrialRecord(std::string_view date) override {
        return m->GetDailyTrialRecord(std::string(date));
    }
    bool IsMazeLevelCompleted(int64_t map) override { return m->IsMazeLevelCompleted(map); }
    int64_t GetMazeStarRating(int64_t map) override { return m->GetMazeStarRating(map); }
    int64_t GetMazeHighScore(int64_t map) override { return m->GetMazeHighScore(map); }
    int64_t GetMazeEndlessHighWave(int64_t map) override { return m->GetMazeEndlessHighWave(map); }
    int64_t GetMazeEndlessHighScore(int64_t map) override { return m->GetMazeEndlessHighScore(map); }
    save::TrainingLessonProgress GetTrainingLessonProgress(std::string_view l) override {
        return m->GetTrainingLessonProgress(std::string(l));
    }
    uint64_t PresentationRevision() override { return m->PresentationRevision(); }
    // Builds a fresh snapshot from several manager calls, so later changes to the save don't show
    // in a summary already handed out. Of the saved seeds it keeps just the number.
    summary GetRogueSummary() override {
        summary s;
        const auto st = m->GetRogueStats();
        s.Runs = st.Runs, s.Wins = st.Wins, s.BestScore = st.BestScore, s.BestAct = st.BestAct;
        s.Ascension = m->GetRogueAscensionLevel();
        s.Seeds = int64_t(m->GetRogueSavedSeeds().size());
        // Keeps the archetype's key and copies three figures in the order runs, wins, best score.
        // The braces fill the target by position, so reordering its fields would mix the numbers
        // up without a compile error when the types agree.
        for (const auto& [j, a] : m->GetRogueArchetypeStats()) s.Archetypes[j] = {a.Runs, a.Wins, a.BestScore};
        if (const auto relics = m->GetRogueRelicsDiscovered()) s.Relics.insert(relics->begin(), relics->end());
        return s;
    }
    int64_t GetRogueArchetypeMastery(int64_t a) override { return m->GetRogueArchetypeMastery(a); }
    bool HasRogueAscensionMilestone(int64_t l) override { return m->HasRogueAscensionMilestone(l); }
    int64_t GetRogueDataShards() override { return m->GetRogueDataShards(); }
    // The saved level goes through rogue::ClampedUpgradeLevel together with its id, so the hub
    // works with that result and not with the raw number in the save.
    int64_t GetRogueUpgradeLevel(std::string_view id) override {
        return rogue::ClampedUpgradeLevel(id, m->GetRogueUpgradeLevel(std::string(id)));
    }
    // Looks the id up in the rogue catalogue first. An unknown id returns -1 before the save
    // manager is called, so nothing is bought; otherwise the manager's own return value goes back
    // unchanged.
    int64_t BuyRogueUpgrade(std::string_view id) override {
        const rogue::RogueUpgrade* u = rogue::FindUpgrade(id);
        if (u == nullptr) return -1;
        // The manager gets the level cap and a price function instead of the catalogue entry. The
        // lambda copies the pointer u, not the upgrade, so the entry has to stay alive while the
        // function is in use.
        return m->BuyRogueUpgrade(std::string(id), u->MaxLevel, [u](int64_t l) { return rogue::UpgradeCost(*u, l); });
    }
    // Flattens the optional selection to a pair, with {-1, -1} standing for no selection. A stored
    // choice of archetype 2, ability 1 comes back as {2, 1}.
    std::pair<int64_t, int64_t> GetRogueCrossover() override {
        const auto sel = m->GetRogueCrossoverAbility();
        return sel ? std::pair{sel->SourceArchetype, sel->AbilityIndex} : std::pair<int64_t, int64_t>{-1, -1};
    }
    // The inverse of GetRogueCrossover: a negative first number clears the selection and the
    // second is then ignored, so {-1, -1} and {-1, 3} both clear it. A pair read there can be
    // passed back here as it is.
    void SetRogueCrossover(std::pair<int64_t, int64_t> c) override {
        if (c.first < 0) return m->SetRogueCrossoverAbility(std::nullopt);
        m->SetRogueCrossoverAbility(save::RogueCrossoverAbilitySel{c.first, c.second});
    }
    // Copies the saved seeds into the hub's own struct, in the manager's order. The braces below
    // fill savedSeed by position, so its fields have to stay in the order seed, archetype,
    // ascension, best score, clear count, timestamp.
    std::vector<savedSeed> GetRogueSavedSeeds() override {
        std::vector<savedSeed> out;
        for (const auto& s : m->GetRogueSavedSeeds())
            out.push_back({s.Seed, s.Archetype, s.Ascension, s.BestScore, s.ClearCount, s.Timestamp});
        return out;
    }
    // Turns saved runs into records that own their data, in the manager's order. In the save the
    // towers, relics, cards, modes and skills may each be missing; the record's container is then
    // left as it started, with nothing copied in.
    std::vector<runRecord> GetRogueRunHistory() override {
        std::vector<runRecord> out;
        for (const auto& r : m->GetRogueRunHistory()) {
            runRecord o;
            o.Archetype = r.Archetype, o.Score = r.Score, o.Act = r.Act, o.Shards = r.Shards, o.Timestamp = r.Timestamp;
            // HasSkills tells whether the skills map has an entry at all, not whether a skill is
            // in it. A map with one tower and an empty or missing list gives HasSkills true while
            // nothing is added to SkillCount.
            o.Seed = r.Seed, o.Victory = r.Victory, o.HasSkills = r.Skills && !r.Skills->empty();
            // Sums the skills over the towers, a missing list counting as 0: lists of 3 and 2 and
            // one missing add 5.
            if (r.Skills)
                for (const auto& [tower, skills] : *r.Skills) o.SkillCount += skills ? int64_t(skills->size()) : 0;
            o.EnemiesKilled = r.EnemiesKilled, o.LivesRemaining = r.LivesRemaining, o.MaxLives = r.MaxLives;
            o.AscensionLevel = r.AscensionLevel, o.DurationSec = r.DurationSec;
            if (r.Towers) o.Towers = *r.Towers;
            if (r.RelicsFound) o.RelicsFound = *r.RelicsFound;
            o.NodesCleared = r.NodesCleared, o.ElitesDefeated = r.ElitesDefeated, o.BossesDefeated = r.BossesDefeated;
            o.HeatPeak = r.HeatPeak, o.MutationsUsed = r.MutationsUsed;
            if (r.CardsFound) o.CardsFound = *r.CardsFound;
            if (r.TowerModes) o.TowerModes.insert(r.TowerModes->begin(), r.TowerModes->end());
            // Keeps a tower whose list is missing and gives it an empty list, so the record names
            // the same towers as the save. With two lists and one missing, three towers appear
            // here.
            if (r.Skills)
                for (const auto& [tower, skills] : *r.Skills) o.Skills[tower] = skills ? *skills : std::vector<std::string>{};
            out.push_back(std::move(o));
        }
        return out;
    }
    void SetRogueSelectedAscension(int64_t level) override { m->SetRogueSelectedAscension(level); }
    void StageRogueReplay(int64_t seed, int64_t archetype, int64_t clears) override {
        m->StageRogueReplay(seed, archetype, clears);
    }
    // An absent collection and an empty one both come back as an empty map. The copy is the
    // caller's own, so changing it does not touch the save.
    std::map<std::string, bool> GetRogueCardsDiscovered() override {
        std::map<std::string, bool> out;
        if (const auto cards = m->GetRogueCardsDiscovered()) out.insert(cards->begin(), cards->end());
        return out;
    }
    int64_t GetRogueArchetypeStoryStep(int64_t a) override { return m->GetRogueArchetypeStoryStep(a); }
    std::string GetRogueInheritedRelicID() override { return m->GetRogueInheritedRelicID(); }
    void SetRogueInheritedRelicID(std::string_view id) override { m->SetRogueInheritedRelicID(std::string(id)); }
    int64_t CountUnlockedTowerSkills() override { return m->CountUnlockedTowerSkills(); }
    int64_t GetTotalStars() override { return m->GetTotalStars(); }
    int64_t GetAvailableStars() override { return m->GetAvailableStars(); }
    int64_t GetSpentStars() override { return m->GetSpentStars(); }
    bool IsStarUpgradeUnlocked(std::string_view id) override { return m->IsStarUpgradeUnlocked(std::string(id)); }
    bool CanUnlockStarUpgrade(std::string_view id) override { return m->CanUnlockStarUpgrade(std::string(id)); }
    bool UnlockStarUpgrade(std::string_view id) override { return m->UnlockStarUpgrade(std::string(id)); }
    bool RefundStarUpgrade(std::string_view id) override { return m->RefundStarUpgrade(std::string(id)); }
    void RefundAllStarUpgrades() override { m->RefundAllStarUpgrades(); }
    std::vector<const data::StarUpgradeDef*> GetUnlockedARIAAbilities() override {
        return m->GetUnlockedARIAAbilities();
    }
    std::array<int64_t, 4> GetARIASlots() override { return m->GetARIASlots(); }
    void SetARIASlot(int64_t slot, int64_t type) override { m->SetARIASlot(slot, type); }
    std::unordered_map<std::string, bool> GetStarUpgradesMap() override { return m->GetStarUpgradesMap(); }
    void MarkTransmissionSeen(std::string_view id) override { m->MarkTransmissionSeen(std::string(id)); }
    void DismissEvolutionReward(std::string_view s) override { m->DismissEvolutionReward(std::string(s)); }
    save::EvolutionState GetEvolutionSetupState(int64_t i) override { return m->GetEvolutionSetupState(i); }
    save::EvolutionState GetEvolutionState() override { return m->GetEvolutionState(); }
    std::vector<save::EvolutionReward> GetPendingEvolutionRewards() override { return m->GetPendingEvolutionRewards(); }
    void PrepareEvolutionRewards() override { m->PrepareEvolutionRewards(); }
    save::EvolutionChangeResult PreviewEquippedEvolutions(const std::vector<std::string>& ids) override {
        return m->PreviewEquippedEvolutions(ids);
    }
    save::EvolutionChangeResult SetEquippedEvolutions(const std::vector<std::string>& ids) override {
        return m->SetEquippedEvolutions(ids);
    }
    save::EvolutionChangeResult UseEvolutionSetup(int64_t i) override { return m->UseEvolutionSetup(i); }
    // The manager can answer that there are no loadouts at all; that becomes an empty list here,
    // so a caller can't tell a missing set from one with no entries.
    std::vector<save::Loadout> GetLoadouts() override { return m->GetLoadouts().value_or(std::vector<save::Loadout>{}); }
    void EnsureDefaultLoadouts() override { m->EnsureDefaultLoadouts(); }
    int64_t GetSynergyLevel(std::string_view s) override { return m->GetSynergyLevel(std::string(s)); }
    bool HasSeenUpgradeTutorial(std::string_view k) override { return m->HasSeenUpgradeTutorial(std::string(k)); }
    bool IsUpgradeTutorialDone(std::string_view k) override { return m->IsUpgradeTutorialDone(std::string(k)); }
    void SetUpgradeTutorialDone(std::string_view k) override { m->SetUpgradeTutorialDone(std::string(k)); }
    bool CanUnlockMasteryPerk(std::string_view id) override { return m->CanUnlockMasteryPerk(std::string(id)); }
    bool IsMasteryPerkUnlocked(std::string_view id) override { return m->IsMasteryPerkUnlocked(std::string(id)); }
    bool RefundMasteryPerk(std::string_view id) override { return m->RefundMasteryPerk(std::string(id)); }
    bool UnlockMasteryPerk(std::string_view id) override { return m->UnlockMasteryPerk(std::string(id)); }
    void RefundAllMasteryPerks() override { m->RefundAllMasteryPerks(); }
    int64_t GetTotalMasteryStars() override { return m->GetTotalMasteryStars(); }
    int64_t GetAvailableMasteryStars() override { return m->GetAvailableMasteryStars(); }
    int64_t GetSpentMasteryStars() override { return m->GetSpentMasteryStars(); }
    // The view does not link this to the refund itself: RefundMasteryPerk above is forwarded
    // without asking here first, so a screen that wants the status has to call it on its own.
    save::EvolutionChangeResult MasteryRefundEvolutionStatus(std::string_view perk) override {
        return m->MasteryRefundEvolutionStatus(std::string(perk));
    }
    bool IsSkillUnlocked(std::string_view t, std::string_view s) override {
        return m->IsSkillUnlocked(std::string(t), std::string(s));
    }
    bool CanUnlockSkill(std::string_view t, std::string_view s) override {
        return m->CanUnlockSkill(std::string(t), std::string(s));
    }
    bool UnlockSkill(std::string_view t, std::string_view s) override {
        return m->UnlockSkill(std::string(t), std::string(s));
    }
    bool RefundSkill(std::string_view t, std::string_view s) override {
        return m->RefundSkill(std::string(t), std::string(s));
    }
    std::vector<std::string> GetUnlockedSkillsForTower(std::string_view t) override {
        return m->GetUnlockedSkillsForTower(std::string(t));
    }
    std::string GetActiveMode(std::string_view t) override { return m->GetActiveMode(std::string(t)); }
    void SetActiveMode(std::string_view t, std::string_view mode) override {
        m->SetActiveMode(std::string(t), std::string(mode));
    }
    std::vector<std::string> GetUnlockedModes(std::string_view t) override {
        return m->GetUnlockedModes(std::string(t));
    }
    int64_t GetTotalSkillInvestment(std::string_view t) override { return m->GetTotalSkillInvestment(std::string(t)); }
    bool HasSeenFlyingEnemies() override { return m->HasSeenFlyingEnemies(); }
    int64_t GetHeroXP(std::string_view h) override { return m->GetHeroXP(std::string(h)); }
    void SetSelectedHero(std::string_view h) override { m->SetSelectedHero(std::string(h)); }

private:
    // Shared ownership: the save manager stays alive at least as long as this view, even if
    // start-up lets go of its own pointer.
    std::shared_ptr<save::Manager> m;
};

// Keeps fixed texts, held in rows, apart from live state, asked from the manager. Pass it by
// reference or pointer: a copy's rows would still point at the texts in the first object's defs.
class achievementView final : public AchievementFeed, public achievementBook, public upgradeAchievementSink {
public:
    // Fills defs completely before a row is made, because the rows refer to its strings; adding to
    // or reordering defs afterwards would leave them pointing at moved or freed text. Hidden
    // achievements get a row too, with the flag passed on.
    explicit achievementView(achievement::Manager& m) : m(m) {
        defs = achievement::AllDefinitions();
        rows.reserve(defs.size());
        // d has to be a reference. A copy made per pass would die at the end of it and leave the
        // row's texts dangling.
        for (const auto& d : defs)
            rows.push_back({d.ID, d.Name, d.Description, int64_t(d.Category), int64_t(d.Difficulty), d.Hidden});
    }
    // A window onto the list built in the constructor, in the order of AllDefinitions. It stays
    // valid as long as this view exists, since rows is not changed again.
    std::span<const achievementRow> Rows() override { return rows; }
    bool IsUnlocked(std::string_view id) override { return m.IsUnlocked(std::string(id)); }
    std::pair<int64_t, int64_t> Progress(std::string_view id) override { return m.GetProgress(std::string(id)); }
    bool IsAintBrokeLevelDone(int64_t level) override { return m.IsAintBrokeLevelDone(level); }
    void OnARIASlotUnlocked(int64_t abilities) override { m.OnARIASlotUnlocked(abilities); }
    void OnTransmissionViewed() override { m.OnTransmissionViewed(); }
    std::vector<std::string> PopPending() override { return m.PopPending(); }
    bool ShowLocalToasts() override { return m.ShowLocalToasts(); }
    // Goes past both the manager and the rows: the free function gets the id and the two strings
    // to fill, and its bool is handed back as it is.
    bool Describe(std::string_view id, std::string& name, std::string& description) override {
        return achievement::Describe(id, name, description);
    }

private:
    // A plain reference, unlike the shared pointer in saveView: whoever builds this view must keep
    // the achievement manager alive for at least as long.
    achievement::Manager& m;
    std::vector<achievement::AchievementDef> defs;  // the rows' texts point into it
    // Declared after defs, so it is destroyed before the texts it points at.
    std::vector<achievementRow> rows;
};

}  // namespace hw::stageselect
