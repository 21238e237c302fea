#pragma once

// The text identifiers by which saves, replays and messages name content records.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hw::data {

// Text identifiers by which saves, replays, network messages and the other
// tables name content records. They compare as plain strings.
using TowerID = std::string;
using EnemyID = std::string;
using SkillID = std::string;
using SkillPath = std::string;
using StarUpgradeID = std::string;
using StarUpgradePath = std::string;
using StarUpgradeCategory = std::string;
using MasteryPerkID = std::string;
using MasteryPerkCategory = std::string;
using SynergyID = std::string;
using EvolutionPathID = std::string;

// A content colour: four 8-bit channels.
struct Color {
    uint8_t R = 0, G = 0, B = 0, A = 0;
    bool operator==(const Color&) const = default;
};

// Lets keyed tables be searched with a string_view without building a string.
struct IDHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct IDEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

}  // namespace hw::data
