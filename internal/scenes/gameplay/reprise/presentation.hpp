#pragma once

// What the rewind's drawing needs besides the snapshots: the eased progress
// and the counter text "REWINDING: -3.5S", with the counters of every tier's
// rewind (0.0 to 8.0 s in tenths) made before play so a rewind frame
// allocates nothing.

#include <string>
#include <string_view>

#include "internal/scenes/gameplay/reprise/state.hpp"

namespace hw::gameplay {

// min((RewindTimer / RewindAnimDur)^2, 1): slow at first, fast at the end.
double rewindProgress(const RepriseState& st);
// Appends "REWINDING: -" + seconds with one decimal + "S" to buf.
void appendRewindCounter(std::string& buf, double seconds);
// The prepared counter equal to text; empty when it was not prepared.
std::string_view cachedRewindCounter(std::string_view text);
// Fills the counter cache once per process; buf gets room for a counter.
void prepareRewindCounters(std::string& buf);

}  // namespace hw::gameplay
