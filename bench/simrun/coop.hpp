#pragma once

// A co-op operation for simrun: both seats on this machine, no peer, the
// operation's battlefield, waves and runtime as the development server's
// co-op load enters them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/scenes/gameplay/headless.hpp"

namespace hw::simrun {

// An operation number from 1 to the last fully authored one.
std::optional<int64_t> parseCoopOperation(std::string_view v);
void enterCoopOperation(gameplay::headlessEncounter& enc, int64_t operation, int64_t seed, int64_t difficulty,
                        int64_t workers);

}  // namespace hw::simrun
