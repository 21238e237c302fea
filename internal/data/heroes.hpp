#pragma once

// The heroes' narrative records, beside their tower records.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// The narrative record of a hero; its combat values are its tower record.
struct HeroDef {
    TowerID ID{};
    std::string Title{};
    std::string Lore{};
    std::string ArchetypeLink{};  // stands for the hero where a briefing says "[HERO]"
    std::string UniqueMechanic{};
    std::string Level5Perk{};  // each perk: title, " \u2014 ", text
    std::string Level10Perk{};
    std::string Level15Perk{};
    std::string Level20Perk{};

    bool operator==(const HeroDef&) const = default;
};

using HeroTable = std::unordered_map<TowerID, const HeroDef*, IDHash, IDEqual>;

// The five heroes by hero tower ID.
const HeroTable& HeroDefs();

// The hero record, or nullptr.
const HeroDef* GetHero(std::string_view id);

// The five hero IDs in display order, a new list every call.
std::vector<TowerID> AllHeroIDs();

// The total experience a hero level needs: 0 up to level 1, else 100 L^2 with L at most 20.
int64_t HeroXPForLevel(int64_t level);

// The hero level of an experience total, from 1 to 20.
int64_t HeroLevelFromXP(int64_t xp);

}  // namespace hw::data
