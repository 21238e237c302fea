#pragma once

// A roguelike fight's configuration as its replay carries it: what the scene
// built the fight from, so playback plays that fight whatever the run or the
// profile holds later. The run's own values the fight reads (its towers,
// relics, crescendo and motif bonus) travel with it; the briefing the scene
// rewinds to on resume and the autosave count do not, since a watched fight
// saves nothing.

#include <memory>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"

namespace hw::rogue {

// The configuration as one JSON object.
std::string EncounterRecordJSON(const RogueEncounterConfig& c);

// The configuration of such an object. Its shared fields point into storage
// the returned pointer owns. Unknown keys are ignored; a value of the wrong
// type fails.
Result<std::shared_ptr<RogueEncounterConfig>> DecodeEncounterRecord(std::string_view text);

}  // namespace hw::rogue
