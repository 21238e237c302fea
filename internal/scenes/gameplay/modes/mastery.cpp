#include <algorithm>
#include <chrono>

#include "internal/data/mastery.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

bool Scene::checkMasteryChallenge() {
    const data::MasteryChallengeDef* c = data::GetMasteryChallenge(levelNum);
    if (c == nullptr) return false;
    switch (c->Type) {
        case data::MasteryNoLivesLost: return match.livesLost == 0;
        case data::MasteryTimeLimit: {
            auto secs = std::chrono::duration_cast<std::chrono::seconds>(endRun().levelElapsedTime);
            auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(endRun().levelElapsedTime - secs);
            return double(secs.count()) + double(rest.count()) / 1e9 <= c->TargetSeconds;
        }
        case data::MasteryTowerLimit: return int64_t(towers.size()) <= c->MaxTowers;
        case data::MasteryNoAssist: return match.abilityUses == 0 && match.reprisesUsed == 0;
        case data::MasterySpendLimit: return match.currencySpent <= c->MaxSpend;
        case data::MasteryTowerRestriction:
            for (const auto& t : match.towerTypes) {
                if (std::find(c->AllowedTowers.begin(), c->AllowedTowers.end(), t) == c->AllowedTowers.end())
                    return false;
            }
            return true;
        case data::MasteryNoUpgrades: return match.upgradeCount == 0;
        case data::MasteryReducedLives: return true;
        default: return false;
    }
}

}  // namespace hw::gameplay
