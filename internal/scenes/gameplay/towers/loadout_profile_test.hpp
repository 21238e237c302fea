/*
 * Answers each tower question by lookup in three public maps, filled beforehand by whoever owns
 * the object. A tower type with no entry yields an empty list or an empty mode, and since the
 * lookups use find, asking never adds one. The targeting answers are constants instead.
 */
#pragma once

// A profile that answers the tower choices from fixed tables.

#include <map>
#include <string>
#include <vector>

#include "internal/data/skills.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"

namespace hw::gameplay {

class fixedLoadouts : public towerLoadoutSource {
public:
    // std::less<> lets find take the string_view directly, without building a std::string for each
    // lookup.
    std::map<std::string, std::vector<data::SkillID>, std::less<>> skills;
    std::map<std::string, std::vector<std::string>, std::less<>> modes;
    std::map<std::string, std::string, std::less<>> active;
    std::vector<data::SkillID> GetUnlockedSkillsForTower(std::string_view t) override {
        auto it = skills.find(t);
        return it == skills.end() ? std::vector<data::SkillID>{} : it->second;
    }
    std::string GetActiveMode(std::string_view t) override {
        auto it = active.find(t);
        return it == active.end() ? "" : it->second;
    }
    std::vector<std::string> GetUnlockedModes(std::string_view t) override {
        auto it = modes.find(t);
        return it == modes.end() ? std::vector<std::string>{} : it->second;
    }
    bool IsManualTargetingUnlocked(std::string_view t) override { return t == "sniper"; }
    std::pair<int64_t, int8_t> GetTargetingMode(std::string_view) override { return {4, 2}; }
};

}  // namespace hw::gameplay
