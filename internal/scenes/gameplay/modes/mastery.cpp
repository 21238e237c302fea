/*
 * Checks a finished encounter against the one mastery challenge of its level, reading the match
 * counters, the elapsed time and the towers on the field. It changes nothing, and limits are
 * inclusive: meeting one exactly still passes.
 */
#include <algorithm>
#include <chrono>

#include "internal/data/mastery.hpp"
#include "internal/scenes/gameplay/modes/mastery.hpp"
#include "internal/scenes/gameplay/endscreen/state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

bool checkMasteryChallenge(shellStepRoomView s) {
    const World& w = s.world();
    const data::MasteryChallengeDef* c = data::GetMasteryChallenge(w.levelNum);
    if (c == nullptr) return false;
    switch (c->Type) {
        case data::MasteryNoLivesLost: return w.match.livesLost == 0;
        case data::MasteryTimeLimit: {
            // Splits the time into whole seconds and a remainder so that fractions count: 90.5
            // seconds passes a target of 90.5 but not one of 90.
            auto secs = std::chrono::duration_cast<std::chrono::seconds>(s.endOfLevel().levelElapsedTime);
            auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(s.endOfLevel().levelElapsedTime - secs);
            return double(secs.count()) + double(rest.count()) / 1e9 <= c->TargetSeconds;
        }
        // Counts the towers standing at the time of the check.
        case data::MasteryTowerLimit: return int64_t(w.towers.size()) <= c->MaxTowers;
        case data::MasteryNoAssist: return w.match.abilityUses == 0 && w.match.reprisesUsed == 0;
        case data::MasterySpendLimit: return w.match.currencySpent <= c->MaxSpend;
        case data::MasteryTowerRestriction:
            // A single type outside the allowed list fails; using no towers passes.
            for (const auto& t : w.match.towerTypes) {
                if (std::find(c->AllowedTowers.begin(), c->AllowedTowers.end(), t) == c->AllowedTowers.end())
                    return false;
            }
            return true;
        case data::MasteryNoUpgrades: return w.match.upgradeCount == 0;
        // There is no further condition to test here.
        case data::MasteryReducedLives: return true;
        default: return false;
    }
}

}  // namespace hw::gameplay
