// What the encounter reports to the achievement manager: the settled
// rewards, the finished level, boss kills and the hero's level.

#include "internal/scenes/gameplay/achievement_hooks.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {

namespace {

// A performance test writes nothing to the profile: its achievements neither.
// A mode that grants none holds the match's manager back; the rows only such
// a mode can reach (a maze level cleared, a roguelike's own boss felled) still
// reach the manager it holds, or they could never be earned.
AchievementReporter* grantingReporter(shellStepRoomView s, bool modesOwnRow = false) {
    if (s.dev().devConsolePerfTest) return nullptr;
    const World& w = s.world();
    if (w.match.achievements == nullptr && !(modesOwnRow && w.match.savedAchievements != nullptr)) return nullptr;
    return s.host().achievements;
}

}  // namespace

void reportRewardAchievements(shellStepRoomView s, bool given, bool masteryEarned) {
    AchievementReporter* achievements = grantingReporter(s);
    const World& w = s.world();
    if (achievements == nullptr || !given) return;
    switch (w.gameMode) {
        case ModeTutorial:
        case ModeCampaign:
        case ModeGauntlet:
        case ModeSynesthesia:
        case ModeChallenge: achievements->OnTowerUnlocked(); break;
        default: return;
    }
    if (masteryEarned) achievements->OnMasteryCompleted(w.levelNum);
}

void reportLevelCompleted(shellStepRoomView s, int64_t stars) {
    const World& w = s.world();
    AchievementReporter* achievements = grantingReporter(s, w.gameMode == ModeMaze);
    if (achievements == nullptr) return;
    levelAchievementReport r;
    r.LevelNum = w.levelNum;
    r.Stars = stars;
    r.LivesLost = w.match.livesLost;
    // The towers standing at the end: one sold on the way is not counted.
    r.TowersPlaced = 0;
    for (const Tower* t : w.towers) r.TowersPlaced += t != nullptr ? 1 : 0;
    r.TowerTypes.assign(w.match.towerTypes.begin(), w.match.towerTypes.end());
    r.CurrencySpent = w.match.currencySpent;
    r.CurrencyEarned = 0;
    r.StartCurrency = w.match.startCurrency;
    r.GameMode = w.gameMode;
    r.WaveReached = s.waves().waveMgr.WaveNumber;
    r.ReprisesUsed = w.match.reprisesUsed;
    r.LivesAtEnd = w.lives;
    r.Difficulty = s.modes().selectedDifficulty;
    achievements->OnLevelCompleted(r);
}

void reportBossDefeated(shellStepRoomView s, const Enemy& boss, const Tower* killer) {
    const World& w = s.world();
    if (boss.Def == nullptr) return;
    AchievementReporter* achievements =
        grantingReporter(s, w.gameMode == ModeRoguelike && boss.Def->ID.starts_with("rogue_"));
    if (achievements == nullptr) return;
    bossAchievementReport b;
    b.BossID = boss.Def->ID;
    if (const data::TowerDef* k = towerDef(killer); k != nullptr) b.KillerTowerType = k->ID;
    b.WeakToTowers = &boss.Def->BossWeakness.WeakToTowers;
    b.LivesLostInLevel = w.match.livesLost;
    b.GameMode = w.gameMode;
    achievements->OnBossDefeated(b);
}

void reportHeroLevel(shellStepRoomView s, bool victory) {
    AchievementReporter* achievements = grantingReporter(s);
    SaveManager* saveManager = s.host().saveManager;
    const World& w = s.world();
    if (achievements == nullptr || saveManager == nullptr || w.gameMode == ModeRoguelike || w.gameMode == ModeCoop) return;
    const Tower* h = w.heroTower;
    if (h == nullptr || !h->IsHero || (!victory && h->HeroXPEarned <= 0)) return;
    const std::string_view id = heroID(h);
    achievements->OnHeroLevel(id, saveManager->GetHeroLevel(id));
}

}  // namespace hw::gameplay
