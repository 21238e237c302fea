/*
 * Gathers a World's reports into plain lists that a test can compare. Reading goes through take,
 * which has tellReports replay the waiting reports into the overrides below, and these append to
 * the lists. One read therefore brings all the lists up to date, not just the one asked for.
 * Nothing here clears a list, so each holds everything heard since the object was made.
 */
#pragma once

// A combat event outlet that keeps what it is told, for tests that run a
// World without a scene. Attached, it takes the World's reports whenever
// one of its lists is read.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/world/events.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

class recordingEvents final : public combatEvents {
public:
    // The World is held by plain pointer, so it must outlive every later read. Attaching another
    // World changes the source but keeps what was heard before.
    void attach(World& w) {
        from = &w;
        w.posted.kept = true;
    }

    // The reference is to the live list, which a later read of any list may lengthen; copy it to
    // compare before and after.
    const std::vector<int64_t>& sounds() { return take().heardSounds; }
    const std::vector<std::pair<std::string, std::string>>& notices() { return take().heardNotices; }
    const std::vector<std::string>& overlays() { return take().heardOverlays; }
    const std::vector<int64_t>& phaseLines() { return take().heardPhaseLines; }
    int64_t crescendoStarts() { return take().heardCrescendos; }
    int64_t hiveSplits() { return take().heardHiveSplits; }
    const std::vector<std::pair<std::string, std::string>>& devEvents() { return take().heardDevEvents; }
    // The wave director's reports by name, in order: "started", "boss entering",
    // "boss arrived", "roster", "surprise".
    const std::vector<std::string>& directorReports() { return take().heardDirector; }

    void Sound(int64_t sound) override { heardSounds.push_back(sound); }
    // A notice without a tower is kept with an empty second string.
    void Notice(playNotice n, const data::TowerDef* tower) override {
        heardNotices.emplace_back(playNoticeName(n), tower != nullptr ? tower->ID : std::string());
    }
    void CrescendoDue() override { ++heardCrescendos; }
    void HiveSplit() override { ++heardHiveSplits; }
    // The views are copied into strings, so the entry does not depend on the caller's text staying
    // alive.
    void DevEvent(std::string_view kind, std::string_view detail) override { heardDevEvents.emplace_back(kind, detail); }
    void NarrativeOverlay(std::string_view id) override { heardOverlays.emplace_back(id); }
    void OmegaPhaseLine(int64_t phase) override { heardPhaseLines.push_back(phase); }
    void WaveStarted(const data::WaveDef&) override { heardDirector.emplace_back("started"); }
    void BossEntering() override { heardDirector.emplace_back("boss entering"); }
    void BossArrived() override { heardDirector.emplace_back("boss arrived"); }
    void RefreshBuildRoster() override { heardDirector.emplace_back("roster"); }
    void StartFlyerSurprise() override { heardDirector.emplace_back("surprise"); }

private:
    // Without an attached World this skips the replay, and the lists hold just what was called on
    // the outlet directly.
    recordingEvents& take() {
        if (from != nullptr) tellReports(from->posted, *this);
        return *this;
    }
    World* from = nullptr;
    std::vector<int64_t> heardSounds;
    std::vector<std::pair<std::string, std::string>> heardNotices;
    std::vector<std::string> heardOverlays;
    std::vector<int64_t> heardPhaseLines;
    int64_t heardCrescendos = 0;
    int64_t heardHiveSplits = 0;
    std::vector<std::pair<std::string, std::string>> heardDevEvents;
    std::vector<std::string> heardDirector;
};

}  // namespace hw::gameplay
