/*
 * Turns the gameplay scene's save calls into calls on the shared save manager, converting
 * arguments and results where the two sides use different types. Most bodies are a plain
 * hand-over; the ones with work of their own rebuild a match report, list owned perks, convert
 * star upgrades and ability slots, or set up a practice profile. No result is kept here, so a read
 * after a write asks the manager again.
 */
#include "internal/scenes/adapters/gameplay_save.hpp"

#include <algorithm>

namespace hw::game {

// Every record goes through the save manager's ledger operations, which
// hold its profile lock and request a save themselves.

void GameplaySaveAdapter::AddCrystals(int64_t n) { m->AddCrystals(n); }
void GameplaySaveAdapter::AddCustomXP(int64_t n) { m->AddCustomXP(n); }

void GameplaySaveAdapter::ClearActiveEndlessRun() {
    // Drops the stored run inside the manager's own profile update; with no run stored the reset
    // changes nothing.
    m->UpdateProfile([](save::PlayerData& p) { p.ActiveEndlessRun.reset(); });
}

// The view is copied into a string for the call, so the caller's buffer need not outlive it. The
// other id and name arguments work the same way.
void GameplaySaveAdapter::CompleteChallenge(std::string_view id) { m->CompleteChallenge(std::string(id)); }
void GameplaySaveAdapter::CompleteGauntlet(std::string_view id) { m->CompleteGauntlet(std::string(id)); }

int64_t GameplaySaveAdapter::CompleteLevelAtDifficulty(int64_t level, int64_t difficulty, int64_t score) {
    return m->CompleteLevelAtDifficulty(level, difficulty, score);
}

void GameplaySaveAdapter::CompleteMastery(int64_t level) { m->CompleteMastery(level); }
void GameplaySaveAdapter::CompleteMazeLevel(int64_t level) { m->CompleteMazeLevel(level); }
bool GameplaySaveAdapter::IsMasteryCompleted(int64_t level) { return m->IsMasteryCompleted(level); }
void GameplaySaveAdapter::MarkMusicHeard(int64_t track) { m->MarkMusicHeard(track); }
std::string GameplaySaveAdapter::GetSelectedHero() { return m->GetSelectedHero(); }
int64_t GameplaySaveAdapter::GetHeroLevel(std::string_view hero) { return m->GetHeroLevel(std::string(hero)); }

void GameplaySaveAdapter::RecordMatchStats(const gameplay::MatchStatsReport& r) {
    // The two report types are separate, so a field added to both also needs a line here; without
    // one it would keep its default and the build would still pass.
    save::MatchStatsReport s{
        .GameMode = r.GameMode,
        .Victory = r.Victory,
        .EnemiesKilled = r.EnemiesKilled,
        .DamageDealt = r.DamageDealt,
        .Score = r.Score,
        .TimePlayed = r.TimePlayed,
        .TowersPlaced = r.TowersPlaced,
        .TowerTypes = {},
        .TowerDamage = r.TowerDamage,
        .CurrencyEarned = r.CurrencyEarned,
        .CurrencySpent = r.CurrencySpent,
        .ReprisesUsed = r.ReprisesUsed,
        .LivesLost = r.LivesLost,
        .StarsAwarded = r.StarsAwarded,
        .UpgradeCount = r.UpgradeCount,
        .AbilityUses = r.AbilityUses,
        .WaveReached = r.WaveReached,
        .BossesDefeated = r.BossesDefeated,
        .EnemyKills = r.EnemyKills,
    };
    // The scene sends a list, the manager wants keys set to true: a list of a, b, a ends as two
    // entries, a and b. This has to run before the report is handed over.
    for (const auto& t : r.TowerTypes) s.TowerTypes[t] = true;
    m->RecordMatchStats(s);
}

data::TowerStarMods GameplaySaveAdapter::GetStarTowerMods() { return m->GetStarTowerMods(); }
data::MasteryPerkMods GameplaySaveAdapter::GetMasteryPerkMods() { return m->GetMasteryPerkMods(); }
std::vector<std::string> GameplaySaveAdapter::OwnedMasteryPerks() {
    std::vector<std::string> out;
    // Walks the perk table and asks the manager about each id, so an id in the profile that the
    // table no longer has is left out. The result is empty when nothing is unlocked.
    for (const auto& [id, def] : data::MasteryPerkDefs())
        if (m->IsMasteryPerkUnlocked(id)) out.push_back(id);
    std::sort(out.begin(), out.end());  // the table's order is no order
    return out;
}

void GameplaySaveAdapter::MarkTransmissionSeen(std::string_view id) { m->MarkTransmissionSeen(std::string(id)); }

data::StarUpgradeSet GameplaySaveAdapter::GetStarUpgradesMap() {
    data::StarUpgradeSet out;
    // Entries are carried over whatever their value is, so a caller should read the value and not
    // rely on the key being present.
    for (auto& [id, owned] : m->GetStarUpgradesMap()) out.emplace(id, owned);
    return out;
}

std::unique_ptr<gameplay::SaveManager> GameplaySaveAdapter::NewTrainingPractice() {
    // Starts from the same manager call as NewProfileCopy, then replaces the profile with a
    // default one and a fixed hero, so the lesson does not depend on the player's progress. The
    // fixture is loaded before the adapter is built, so the scene sees the finished profile.
    std::shared_ptr<save::Manager> practice = m->NewTrainingPractice();
    save::PlayerData fresh = save::defaultPlayerData();
    fresh.SelectedHero = "hero_overture";
    practice->LoadProfileFixture(std::move(fresh));
    return std::make_unique<GameplaySaveAdapter>(std::move(practice));
}

std::array<data::ARIAAbilityType, 4> GameplaySaveAdapter::GetARIASlots() {
    std::array<data::ARIAAbilityType, 4> out{};
    const auto saved = m->GetARIASlots();
    // The saved number is the enum's own value, the reverse of the cast in SetARIASlot.
    // Renumbering the enum would therefore change what existing profiles mean. The saved list must
    // have at least four entries.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<data::ARIAAbilityType>(saved[i]);
    return out;
}
void GameplaySaveAdapter::SetCustomBestWave(std::string_view id, int64_t wave) {
    m->SetCustomBestWave(std::string(id), wave);
}
void GameplaySaveAdapter::SetCustomHighScore(std::string_view id, int64_t score) {
    m->SetCustomHighScore(std::string(id), score);
}
void GameplaySaveAdapter::SetCustomStarRating(std::string_view id, int64_t stars) {
    m->SetCustomStarRating(std::string(id), stars);
}
void GameplaySaveAdapter::SetDifficultyStars(int64_t level, int64_t difficulty, int64_t stars) {
    m->SetDifficultyStars(level, difficulty, stars);
}
void GameplaySaveAdapter::SetMazeHighScore(int64_t level, int64_t score) { m->SetMazeHighScore(level, score); }
void GameplaySaveAdapter::SetMazeStarRating(int64_t level, int64_t stars) { m->SetMazeStarRating(level, stars); }
void GameplaySaveAdapter::SetStarRating(int64_t level, int64_t stars) { m->SetStarRating(level, stars); }

std::pair<bool, int64_t> GameplaySaveAdapter::UpdateDailyTrialRecord(std::string_view date, int64_t wave,
                                                                     int64_t score) {
    return m->UpdateDailyTrialRecord(std::string(date), wave, score);
}

int64_t GameplaySaveAdapter::UpdateEndlessGateRun(int64_t gate, int64_t wave, int64_t score, int64_t threshold) {
    // The manager returns a larger result; the scene gets just its crystal count.
    return m->UpdateEndlessGateRun(gate, wave, score, threshold).Crystals;
}

void GameplaySaveAdapter::UpdateEndlessHighScore(int64_t level, int64_t score) {
    m->UpdateEndlessHighScore(level, score);
}
void GameplaySaveAdapter::UpdateEndlessHighWave(int64_t level, int64_t wave) { m->UpdateEndlessHighWave(level, wave); }
void GameplaySaveAdapter::UpdateEscalationHighScore(int64_t level, int64_t score) {
    m->UpdateEscalationHighScore(level, score);
}
void GameplaySaveAdapter::UpdateEscalationHighWave(int64_t level, int64_t wave) {
    m->UpdateEscalationHighWave(level, wave);
}
void GameplaySaveAdapter::UpdateMazeEndlessHighScore(int64_t level, int64_t score) {
    m->UpdateMazeEndlessHighScore(level, score);
}
void GameplaySaveAdapter::UpdateMazeEndlessHighWave(int64_t level, int64_t wave) {
    m->UpdateMazeEndlessHighWave(level, wave);
}

}  // namespace hw::game
