/*
 * Describes a stored endless run as plain values: the run's counters plus a list of placed towers.
 * Each struct's Fields hands its members to a visitor under their stored keys, and because S is
 * deduced the same listing fits a const record or a writable one. The defaulted equality compares
 * member by member.
 */
#pragma once

// The endless run's snapshot, a record of the profile (records.hpp), on its
// own so the scene can hold one without the whole profile.

#include <cstdint>
#include <string>

#include "internal/save/record_kit.hpp"

namespace hw::save {

struct SavedEndlessTower {
    std::string TowerID;
    double X = 0;
    double Y = 0;
    int64_t Level = 0;
    bool Locked = false;
    int64_t TargetingOverride = 0;
    int8_t TargetFilter = 0;
    int64_t ActiveMode = 0;
    List<std::string> Skills;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("tower_id", s.TowerID);
        v("x", s.X);
        v("y", s.Y);
        v("level", s.Level);
        v("locked", s.Locked, Omit);
        v("targeting_override", s.TargetingOverride, Omit);
        v("target_filter", s.TargetFilter, Omit);
        v("active_mode", s.ActiveMode, Omit);
        v("skills", s.Skills, Omit);
    }
    bool operator==(const SavedEndlessTower&) const = default;
};

// copyEndlessRun in ledger_campaign.cpp fills this struct by position, so the member order
// matters. Swapping two of the numbers here would still compile there and store each under the
// other's name.
struct EndlessSaveData {
    int64_t LevelID = 0;
    int64_t GateIndex = 0;
    int64_t Wave = 0;
    int64_t Lives = 0;
    int64_t Currency = 0;
    int64_t Score = 0;
    int64_t Seed = 0;
    List<SavedEndlessTower> Towers;
    int64_t StartTime = 0;
    int64_t SavedAt = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("level_id", s.LevelID);
        v("gate_index", s.GateIndex, Omit);
        v("wave", s.Wave);
        v("lives", s.Lives);
        v("currency", s.Currency);
        v("score", s.Score);
        v("seed", s.Seed, Omit);
        v("towers", s.Towers, Omit);
        v("start_time", s.StartTime, Omit);
        v("saved_at", s.SavedAt, Omit);
    }
    bool operator==(const EndlessSaveData&) const = default;
};

}  // namespace hw::save
