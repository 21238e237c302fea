#pragma once

// The guest's acceptance checks on a decoded full sync before it touches
// its battlefield: the binding to this link and the last install, and the
// tower and undo records. Each refusal's error is the line the scene logs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "internal/core/error.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::multiplayer::match {

inline constexpr size_t FullSyncMaxTowers = 2048;
inline constexpr uint32_t MaxTowerID = 2147483646;

// The guest's side of the binding.
struct FullSyncBinding {
    uint64_t linkEpoch = 0;  // 0 when the link has none
    PlayerID localSeat = 0;
    uint64_t installedTransferID = 0;
    uint64_t installedEpoch = 0;
};
Result<void> checkFullSyncBinding(const FullSyncPayload& p, const FullSyncBinding& b);

// What the checks ask of the content and the scene.
struct TowerCheckContext {
    std::function<bool(std::string_view def)> knownTower;
    std::function<bool(std::string_view def)> isHero;
    std::function<bool(std::string_view mode)> isModeName;
    // Whether the owner's tower of this definition draws on the mission reserve.
    std::function<bool(uint8_t owner, std::string_view def)> usesMissionReserve;
    // Whether the owner may field the definition; unset when the lobby
    // profiles are not configured.
    std::function<bool(uint8_t owner, std::string_view def)> rosterAllows;
    int gameMode = 0;
    // The capacity plan's tower count while the encounter's storage is frozen.
    std::optional<size_t> frozenTowerCapacity;
};

// Tower records, then undo records, then the next tower id.
Result<void> checkFullSyncTowers(const FullSyncPayload& p, const TowerCheckContext& ctx);

}  // namespace hw::multiplayer::match
