// What the encounter reports to the achievement manager: the settled
// rewards, the finished level, boss kills, the hero's level and the
// poisoned-enemy sample.

#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"

namespace hw::gameplay {

void samplePoisonedEnemies(World& w, double dt) {
    matchAchievements* a = w.match.achievements;
    if (a == nullptr) return;
    double& timer = w.enemySide.poisonCountTimer;
    timer -= dt;
    if (timer > 0) return;
    timer = 1;
    int64_t poisoned = 0;
    for (const Enemy* e : w.enemies) poisoned += (!e->Dead && e->PoisonTimer > 0) ? 1 : 0;
    a->OnPoisonCount(poisoned);
}

void Scene::reportRewardAchievements(bool given, bool masteryEarned) {
    if (achievements == nullptr || !given) return;
    switch (gameMode) {
        case ModeTutorial:
        case ModeCampaign:
        case ModeGauntlet:
        case ModeSynesthesia:
        case ModeChallenge: achievements->OnTowerUnlocked(); break;
        default: return;
    }
    if (masteryEarned) achievements->OnMasteryCompleted(levelNum);
}

void Scene::reportLevelCompleted(int64_t stars) {
    if (achievements == nullptr) return;
    levelAchievementReport r;
    r.LevelNum = levelNum;
    r.Stars = stars;
    r.LivesLost = match.livesLost;
    r.TowersPlaced = match.towersPlaced;
    r.TowerTypes.assign(match.towerTypes.begin(), match.towerTypes.end());
    r.CurrencySpent = match.currencySpent;
    r.StartCurrency = match.startCurrency;
    r.GameMode = gameMode;
    r.WaveReached = waveMgr.WaveNumber;
    r.ReprisesUsed = match.reprisesUsed;
    r.LivesAtEnd = lives;
    r.Difficulty = selectedDifficulty;
    achievements->OnLevelCompleted(r);
}

void Scene::reportBossDefeated(const Enemy& boss, const Tower* killer) {
    if (achievements == nullptr || boss.Def == nullptr) return;
    bossAchievementReport b;
    b.BossID = boss.Def->ID;
    if (const data::TowerDef* k = towerDef(killer); k != nullptr) b.KillerTowerType = k->ID;
    b.WeakToTowers = &boss.Def->BossWeakness.WeakToTowers;
    b.LivesLostInLevel = match.livesLost;
    b.GameMode = gameMode;
    achievements->OnBossDefeated(b);
}

// After the end-of-level hero experience reached the profile.
void Scene::reportHeroLevel(bool victory) {
    if (achievements == nullptr || saveManager == nullptr || gameMode == ModeRoguelike || gameMode == ModeCoop) return;
    const Tower* h = heroTower;
    if (h == nullptr || !h->IsHero || (!victory && h->HeroXPEarned <= 0)) return;
    const std::string_view id = heroID(h);
    achievements->OnHeroLevel(id, saveManager->GetHeroLevel(id));
}

}  // namespace hw::gameplay
