#pragma once

// The battlefield templates of the roguelike: each row names a shape and
// carries the generator that draws its routes and cores from the run's
// generator. Catalogue order matters (the weighted pick walks it).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue::encounter {

struct LevelTemplate {
    std::string Name;
    int64_t NumPaths = 0;
    int64_t MinAct = 0;
    std::vector<std::string> Tags;
    std::function<data::LevelDef(data::RandomSource&)> Generator;
};

// The twelve base rows, present from the first act on.
std::span<const LevelTemplate> BaseTemplates();
// The rows that become available in the first act, after the base rows.
std::span<const LevelTemplate> Act0Templates();
// The rows that become available in the second act.
std::span<const LevelTemplate> Act1Templates();
// The rows that become available in the third act.
std::span<const LevelTemplate> Act2Templates();
// The rows offered only in the last act.
std::span<const LevelTemplate> Act3Templates();

// The whole catalogue, in order: the base rows, then each act's rows.
std::span<const LevelTemplate> LevelTemplates();

// The archetypes' own battlefields for the last act's boss; not in the catalogue.
std::span<const std::pair<ArchetypeID, LevelTemplate>> BossArenaTemplates();
// The archetype's arena, or null for an archetype that has none.
const LevelTemplate* FindBossArena(ArchetypeID a);

}  // namespace hw::rogue::encounter
