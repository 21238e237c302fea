/*
 * Keeps the first-encounter alerts: a release adds a kind to the shown list and may start its 5
 * second timer, which the ticks run down and the lookup reads. resetEnemyAlerts must come first,
 * because the capacity it reserves is the limit on new entries.
 */
#include <algorithm>

#include "internal/data/factions.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

void resetEnemyAlerts(enemyAlerts& a, size_t kinds) {
    a.flyingShown = false;
    a.flyingTimer = 0;
    a.hiveSplitTimer = 0;
    a.enemyShown.clear();
    a.enemyTimers.clear();
    a.enemyShown.reserve(kinds);
    a.enemyTimers.reserve(kinds);
}

void triggerEnemyIntroAlert(World& w, sceneWaveDirector& d, const data::EnemyDef* def, bool seen) {
    if (def == nullptr || def->ID == "flying" || data::GetEnemyIntro(def->ID) == nullptr) return;
    enemyAlerts& a = d.alerts;
    const std::string_view id = def->ID;
    if (std::find(a.enemyShown.begin(), a.enemyShown.end(), id) != a.enemyShown.end()) return;
    // The lists hold one entry per kind of the table; a kind beyond it goes unannounced.
    if (a.enemyShown.size() == a.enemyShown.capacity()) return;
    // A kind the profile has seen is still listed and refreshes the threat icons, but gets no
    // timer. The entry is a view, so the characters behind def->ID must outlive it.
    a.enemyShown.push_back(id);
    w.enemySide.roster.threatIconsDirty = true;
    if (seen) return;
    auto it = std::find_if(a.enemyTimers.begin(), a.enemyTimers.end(), [&](const auto& e) { return e.first == id; });
    if (it != a.enemyTimers.end()) {
        it->second = 5;
    } else if (a.enemyTimers.size() < a.enemyTimers.capacity()) {
        a.enemyTimers.emplace_back(id, 5);
    }
}

void tickEnemyAlerts(enemyAlerts& a, double step) {
    if (a.flyingTimer > 0) a.flyingTimer -= step;
    if (a.hiveSplitTimer > 0) a.hiveSplitTimer -= step;
    size_t keep = 0;
    for (auto& e : a.enemyTimers) {
        e.second -= step;
        if (e.second > 0) a.enemyTimers[keep++] = e;
    }
    // Live timers were moved to the front in order; shrinking keeps the reserved capacity.
    a.enemyTimers.resize(keep);
}

double enemyAlertTimer(const enemyAlerts& a, std::string_view id) {
    for (const auto& [k, t] : a.enemyTimers) {
        if (k == id) return t;
    }
    return 0;
}

}  // namespace hw::gameplay
