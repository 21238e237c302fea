#pragma once

// The roguelike fight's answers to the tower and projectile code, installed
// at the fight's entry; the fight's own sources only.

#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// The tower and projectile code's view of the run.
class rogueRunHooks final : public modeRunHooks {
public:
    explicit rogueRunHooks(rogueEncounterRoom r) : room(r) {}
    double DamageModifier(const Enemy* e) override;
    std::pair<bool, double> FirstHitEffects(Tower* t, Enemy* e, bool crit, double damage) override;
    std::pair<bool, double> ProjectileFirstHitEffects(double critMultiplier, Enemy* e, bool crit,
                                                      double damage) override;
    void PostDamageEffects(Enemy* e, double dealt) override;
    bool PoisonOnSlow() override;
    double MirrorShot() override;
    bool QuicksilverArrayEnabled() override;
    void TowerPlaced(Tower* t) override;
    // The enemy side's view of the run's relics.
    double CryoLockDamageMult() const override;
    void LifeLost() override;

    // The Reprise remix's scratch of tower positions and its candidate
    // definitions: every non-boss enemy in ID order, so a seed fixes the pick.
    std::vector<geom::Vec2> remixPositions;
    std::vector<const data::EnemyDef*> remixDefs;

private:
    rogueEncounterRoom room;
};

// A grid query into the relics' own buffer (a hook may run inside a caller's
// walk of the shared one), and a returned index as an enemy: none past the list.
const std::vector<int>& rogueQuery(rogueEncounterRoom& room, geom::Vec2 at, double r);
Enemy* rogueCandidate(const World& w, int idx);

// The fight's hooks, which the World owns; none outside a configured fight.
rogueRunHooks* rogueRunHooksOf(rogueEncounterRoom room);

}  // namespace hw::gameplay
