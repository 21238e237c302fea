#pragma once

// A combat event outlet that keeps what it is told, for tests that run a
// World without a scene.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/world/events.hpp"

namespace hw::gameplay {

struct recordingEvents final : combatEvents {
    std::vector<int64_t> sounds;
    std::vector<std::pair<std::string, std::string>> notices;
    std::vector<std::string> overlays;
    std::vector<int64_t> phaseLines;
    std::vector<const Enemy*> crescendoBosses;
    int64_t hiveSplits = 0;
    std::vector<std::pair<std::string, std::string>> devEvents;
    void Sound(int64_t sound) override { sounds.push_back(sound); }
    void Notice(playNotice n, const data::TowerDef* tower) override {
        notices.emplace_back(playNoticeName(n), tower != nullptr ? tower->ID : std::string());
    }
    void CrescendoDue(Enemy* boss) override { crescendoBosses.push_back(boss); }
    void HiveSplit() override { ++hiveSplits; }
    void DevEvent(std::string_view kind, std::string_view detail) override { devEvents.emplace_back(kind, detail); }
    void NarrativeOverlay(std::string_view id) override { overlays.emplace_back(id); }
    void OmegaPhaseLine(int64_t phase) override { phaseLines.push_back(phase); }
};

}  // namespace hw::gameplay
