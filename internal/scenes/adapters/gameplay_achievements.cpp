/*
 * Copies the scene's level and boss reports field by field into the achievement manager's own
 * result types, hands each over in one call, and passes pending ids and their texts back to the
 * scene.
 */
#include "internal/scenes/adapters/gameplay_achievements.hpp"

#include "internal/achievement/catalogue.hpp"

namespace hw::game {

void GameplayAchievementAdapter::OnLevelCompleted(const gameplay::levelAchievementReport& r) {
    achievement::LevelResult x;
    x.LevelNum = r.LevelNum;
    x.Stars = r.Stars;
    x.LivesLost = r.LivesLost;
    x.TowersPlaced = r.TowersPlaced;
    // The list becomes a set of keys, so a type listed twice counts once.
    for (const auto& t : r.TowerTypes) x.TowerTypes[t] = true;
    x.CurrencySpent = r.CurrencySpent;
    x.CurrencyEarned = r.CurrencyEarned;
    x.StartCurrency = r.StartCurrency;
    x.GameMode = r.GameMode;
    x.WaveReached = r.WaveReached;
    x.ReprisesUsed = r.ReprisesUsed;
    x.LivesAtEnd = r.LivesAtEnd;
    x.Difficulty = r.Difficulty;
    m.OnLevelCompleted(x);
}

void GameplayAchievementAdapter::OnBossDefeated(const gameplay::bossAchievementReport& b) {
    achievement::BossResult x;
    x.BossID = std::string(b.BossID);
    x.KillerTowerType = std::string(b.KillerTowerType);
    // A null pointer leaves the result's own default in place.
    if (b.WeakToTowers != nullptr) x.WeakToTowers = *b.WeakToTowers;
    x.LivesLostInLevel = b.LivesLostInLevel;
    x.GameMode = b.GameMode;
    // Reads x.BossID, so the id must be set first.
    x.IsRogueProtocol = achievement::IsRogueProtocol(x.BossID);
    m.OnBossDefeated(x);
}

void GameplayAchievementAdapter::PopPending(std::vector<std::string>& out) {
    // Ids are appended; what out already holds stays.
    for (auto& id : m.PopPending()) out.push_back(std::move(id));
}

bool GameplayAchievementAdapter::Describe(std::string_view id, std::string& name, std::string& description) {
    return achievement::Describe(id, name, description);
}

}  // namespace hw::game
