#pragma once

// The battlefield of a roguelike fight: the last act's boss on the
// archetype's arena, every other fight on a template picked by weight from
// the catalogue (favouring layouts that suit the act, node kind and path
// role, avoiding the ones the run saw lately), then scaled.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/rogue/encounter/templates.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue::encounter {

using LevelLayoutTag = std::string;

// The template's effective tags: "multi_path" or "single_lane", its own tags,
// then its listed ones; empty strings and later repeats dropped.
std::vector<LevelLayoutTag> levelTemplateTags(const LevelTemplate& t);

// The raw weight of a template (the caller floors it at 1).
double templateSelectionWeight(const LevelTemplate& t, int64_t act, NodeType kind, std::string_view effectiveRole,
                               const RunState* run);

// The weighted pick from the catalogue: one float draw, none when no
// template is allowed (an act index below 0: the first template).
const LevelTemplate& selectLevelTemplate(data::RandomSource& rng, int64_t act, NodeType kind,
                                         std::string_view effectiveRole, const RunState* run);

// Appends the template's tags to the run's memory, keeping the last 14.
void rememberLevelTemplate(RunState* run, const LevelTemplate& t);

// The fight's battlefield; a null run has no arena and no memory. Draws the
// pick (not on the arena), the template's own draws, then the scaling's.
data::LevelDef GenerateLevel(data::RandomSource& rng, int64_t act, NodeType kind, RunState* run, double progress,
                             std::optional<std::string_view> pathRole = std::nullopt);

}  // namespace hw::rogue::encounter
