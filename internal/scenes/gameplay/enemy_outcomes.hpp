#pragma once

// The shell's steps within a death or a leak: the reports' drain, sound, the
// co-op seats, the run's relics, the challenge's count, the end screen's
// leaks and the boss's fall on screen.
#include "internal/scenes/gameplay/encounter/outcomes.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::gameplay {

class shellEnemyOutcomes final : public enemyOutcomeSteps {
public:
    explicit shellEnemyOutcomes(shellStepRoom s) : room(s) {}
    bool heldAtDeath(Enemy& e) override;
    void deathBegins(Enemy& e) override;
    void coopDefeated(Enemy& e) override;
    bool seatsTakeDrop(Enemy& e, int64_t drop, bool rewarded) override;
    void killCounted(Enemy& e) override;
    void runKill(Enemy& e) override;
    void bossFalls(Enemy& e) override;
    void bossDefeated(Enemy& e, Tower* killer) override;
    void deathSound(const Enemy& e) override;
    void leakBegins(Enemy& e) override;
    void crescendoCoreReached(Enemy& e) override;
    void coopLeaked(Enemy& e) override;
    bool waveShieldTakes(Enemy& e) override;
    bool chargeTakesLife() override;
    void challengeLifeLost() override;
    void runLifeLost() override;
    void coreLeakNoted(const Enemy& e) override;
    void secondWind() override;
    void lastLifeRewind() override;
    void bossMusicEnds() override;
    void leakSound() override;
    void livesSync() override;
    void coreHitHaptic() override;

private:
    shellStepRoom room;
};

}  // namespace hw::gameplay
