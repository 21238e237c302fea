// The discovery card's life on the simulation tick. The card slows the game
// when it appears, halts it from 0.5 s and waits for the player from 0.8 s;
// after a 0.3 s fade the scene's own speed step comes back. Headless runs
// never wait here: without a profile nothing is new, so nothing is announced.

#include <algorithm>

#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {
constexpr double tickStep = 1.0 / 60;
}

bool advanceSynergyBadge(World& s, double& gameSpeed, bool dismissPressed) {
    synergyBadgeState& b = s.towerSide.synergy.badge;
    if (!b.active) advanceSynergyAnnouncements(s);
    if (!b.active) return false;
    if (b.speedPending) {
        b.speedPending = false;
        b.preSpeed = gameSpeed;
        gameSpeed = std::max(0.375, 0.75 * gameSpeed);
    }
    if (b.dismissing) {
        b.fadeOut += tickStep;
        if (b.fadeOut < 0.3) return false;
        b.active = b.dismissing = false;
        b.fadeOut = 0;
        return true;
    }
    if (b.timer < 0.8) b.timer += tickStep;
    if (b.timer >= 0.5) gameSpeed = 0;
    if (b.timer >= 0.8 && dismissPressed) b.dismissing = true, b.fadeOut = 0;
    return false;
}

}  // namespace hw::gameplay
