/*
 * Builds a filled-in replay header and returns it by value, so a test can change its own.
 */
#pragma once

// A loaded replay header shared by the replay tests.

#include "internal/replay/format.hpp"

namespace hw::replay {

inline Header sampleHeader() {
    Header h;
    h.GameVersion = "0.0.182-demo";
    h.PlayerName = "Ada";
    h.PlayerID = "p-1";
    h.Platform = "windows";
    h.LevelNum = 15;
    h.Difficulty = 2;
    // The magnitude is 2^53 + 1, which a double cannot hold, so passing through floating point
    // would change it.
    h.Seed = -9007199254740993;
    h.StartCurrency = 450;
    h.StartLives = 20;
    h.TotalWaves = 30;
    h.UnlockedSkills = {{"pulse", {"overcharge", "focus"}}};
    h.ActiveModes = {{"beam", "freeze_ray"}};
    h.SynergyLevels = {{"chain_reaction", 3}};
    h.EvolutionSnapshotVersion = 1;
    h.ARIASlots = {1, 2, 0, 4};
    h.TargetingModes = {{"pulse", -1}};
    h.CanonicalFloats = true;
    h.NumCPU = 8;
    return h;
}

}  // namespace hw::replay
