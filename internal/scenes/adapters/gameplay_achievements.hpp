#pragma once

// The gameplay scene's achievement reporter over the real achievement
// manager: each report becomes the manager's hook with its facts.

#include "internal/achievement/manager.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"

namespace hw::game {

// The manager must outlive the adapter; both live on the game-loop thread.
class GameplayAchievementAdapter final : public gameplay::AchievementReporter {
public:
    explicit GameplayAchievementAdapter(achievement::Manager& m) : m(m) {}

    void Unlock(std::string_view id) override { m.Unlock(std::string(id)); }
    void OnLevelCompleted(const gameplay::levelAchievementReport& r) override;
    void OnBossDefeated(const gameplay::bossAchievementReport& b) override;
    void OnPierceHit(int64_t enemiesHit) override { m.OnPierceHit(enemiesHit); }
    void OnSplashKills(int64_t kills) override { m.OnSplashKills(kills); }
    void OnPoisonCount(int64_t poisoned) override { m.OnPoisonCount(poisoned); }
    void OnTowerXPLevel(int64_t level) override { m.OnTowerXPLevel(level); }
    void OnTowerTypesInMatch(int64_t types) override { m.OnTowerTypesInMatch(types); }
    void OnRepriseUsed(int64_t used) override { m.OnRepriseUsed(used); }
    void OnCrescendoChoice(bool trusted) override { m.OnCrescendoChoice(trusted); }
    void OnTowerUnlocked() override { m.OnTowerUnlocked(); }
    void OnTransmissionViewed() override { m.OnTransmissionViewed(); }
    // The manager's rules walk every synergy; which one formed is not read.
    void OnSynergyDiscovered(std::string_view) override { m.OnSynergyDiscovered(); }
    void OnSynergyPlusUnlocked(std::string_view) override { m.OnSynergyPlusUnlocked(); }
    void OnHeroLevel(std::string_view hero, int64_t level) override { m.OnHeroLevel(std::string(hero), level); }
    void OnMasteryCompleted(int64_t level) override { m.OnMasteryCompleted(level); }
    void PopPending(std::vector<std::string>& out) override;
    bool ShowLocalToasts() override { return m.ShowLocalToasts(); }
    bool Describe(std::string_view id, std::string& name, std::string& description) override;

private:
    achievement::Manager& m;
};

}  // namespace hw::game
