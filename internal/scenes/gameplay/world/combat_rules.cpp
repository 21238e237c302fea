/*
 * Works out damage by multiplying factors, without changing any state. calculateSkillBonuses folds
 * a list of skills into three independent factors, while CalculateBossDamage takes one hit through
 * the boss's immunities first, then its weakness, resistance and slam charge. A blocked hit
 * returns zero damage and zero piercing at once.
 */
#include "internal/scenes/gameplay/world/combat_rules.hpp"

#include <cmath>
#include <numbers>

#include "internal/data/skills.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {

std::tuple<double, double, double> calculateSkillBonuses(const std::vector<data::SkillID>& skills,
                                                         std::string_view activeMode) {
    double dmg = 1, rng = 1, rate = 1;
    for (const auto& id : skills) {
        const data::SkillDef* s = data::GetSkillDef(id);
        if (s == nullptr) continue;
        // A factor of 0 or less counts as not set and leaves the product alone; 1.2 and 1.5 give
        // 1.8.
        if (s->DamageMult > 0) dmg *= s->DamageMult;
        if (s->RangeMult > 0) rng *= s->RangeMult;
        if (s->FireRateMult > 0) rate *= s->FireRateMult;
        if (s->IsAlternateMode && s->ModeID == activeMode) {
            if (s->ModeDamageMult > 0) dmg *= s->ModeDamageMult;
            if (s->ModeRangeMult > 0) rng *= s->ModeRangeMult;
            if (s->ModeFireRateMult > 0) rate *= s->ModeFireRateMult;
        }
    }
    return {dmg, rng, rate};
}

std::pair<double, double> CalculateBossDamage(const Enemy* target, std::string_view towerID, double damage,
                                              double originX, double originY) {
    if (target == nullptr || target->Def == nullptr || !target->Def->IsBoss) return {damage, 0};
    if (target->Invulnerable) return {0, 0};
    const data::BossWeakness& w = target->Def->BossWeakness;
    if (w.ShieldType == data::BossShieldType::Timed && target->BossShieldActive) return {0, 0};
    if (w.ShieldType == data::BossShieldType::RotatingBarrier) {
        double a = pmath::Atan2(originY - target->Pos.Y, originX - target->Pos.X);
        a = std::fmod(a + twoPi, twoPi);
        double f = std::fmod(target->BossShieldAngle + twoPi, twoPi);
        double d = std::fabs(a - f);
        // Takes the short way round the circle: bearings of 350 and 10 degrees are 340 apart,
        // which becomes 20. The barrier stops whatever comes from less than a quarter turn to
        // either side of its angle.
        if (d > std::numbers::pi) d = twoPi - d;
        if (d < std::numbers::pi / 2) return {0, 0};
    }
    double pierce = 0;
    for (const auto& t : w.WeakToTowers) {
        if (t == towerID) {
            damage *= w.WeakDamageMult;
            pierce = 1;
            break;
        }
    }
    // 100 damage with a weakness factor of 2, a resistance of 0.25 and a charging slam comes to
    // 100 * 2 * 0.75 * 2 = 300.
    if (w.DamageResistance > 0) damage *= 1 - w.DamageResistance;
    if (target->BossSlamCharging) damage *= 2;
    return {damage, pierce};
}

}  // namespace hw::gameplay
