#pragma once

// The dual-arena state frame "HWD2": both arenas' compressed state frames in
// one record, arena 0 first, as the host sends every live versus state.

#include <cstdint>
#include <span>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::versus {

inline constexpr size_t versusDualStateMaxBytes = 0x200040;

Result<std::vector<uint8_t>> encodeVersusDualState(std::span<const uint8_t> arena0, std::span<const uint8_t> arena1);

struct versusDualStateViews {
    std::span<const uint8_t> arena0, arena1;
};
// The views point into the record.
Result<versusDualStateViews> decodeVersusDualState(std::span<const uint8_t> record);

}  // namespace hw::versus
