#pragma once

// The deterministic engine's command: place, sell, upgrade, undo or set
// targeting on one's own arena, with positions in Q8 fixed point (256 = one
// arena unit), its canonical form and its byte form.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/data/ids.hpp"
#include "internal/replay/action.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

inline constexpr ErrorCode ErrInvalidVersusAction{"gameplay: invalid versus action"};

inline constexpr size_t maxVersusTowerDefIDBytes = 32;
inline constexpr size_t maxVersusActionTowerIDs = 64;
inline constexpr size_t minVersusActionBytes = 19;

struct VersusAction {
    replay::ActionType Type = 0;
    data::TowerID TowerDefID;
    int32_t PosXQ8 = 0, PosYQ8 = 0;
    uint32_t TowerID = 0;
    std::vector<uint32_t> TowerIDs;
    int8_t TargetingMode = 0;
    int8_t TargetingFilter = 0;

    // An error unless the action is canonical for the rules' Core Set.
    Result<void> Validate(const VersusRules& r) const;
    Result<std::vector<uint8_t>> MarshalBinary() const;
    // Appends the byte form to out; false (out unchanged) past the limits.
    bool appendBinary(std::vector<uint8_t>& out) const;
    replay::Action LegacyAction() const;
    std::string String() const;
    bool operator==(const VersusAction&) const = default;
};

Result<VersusAction> CanonicalizeVersusAction(const replay::Action& a, const VersusRules& r);
Result<VersusAction> DecodeVersusAction(std::span<const uint8_t> b, const VersusRules& r);

bool versusActionTypeAllowed(replay::ActionType t);
bool coreSetContains(const VersusRules& r, std::string_view tower);
bool finiteArenaFloat(double v);
std::optional<int32_t> encodeVersusPosition(double v);
double decodeVersusPosition(int64_t q8);

}  // namespace hw::versus
