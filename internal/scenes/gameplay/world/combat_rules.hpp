#pragma once

// Skill bonuses and boss damage rules shared by towers, projectiles and the HUD.

#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::gameplay {

struct Enemy;

// Damage, range and fire-rate factors of a list of skills; a mode skill adds
// its mode factors only while its mode is the active one.
std::tuple<double, double, double> calculateSkillBonuses(const std::vector<data::SkillID>& skills,
                                                         std::string_view activeMode);

// The damage a boss takes from a tower's hit arriving from (originX, originY),
// and the armour piercing its weakness grants (1 when weak to the tower).
std::pair<double, double> CalculateBossDamage(const Enemy* target, std::string_view towerID, double damage,
                                              double originX, double originY);

}  // namespace hw::gameplay
