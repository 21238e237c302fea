#pragma once

// The event groups, entered into the registry at start-up in this order:
// base, evolved archetype, archetype reward, expansion, heat, story beats.

#include "internal/rogue/events/events.hpp"

namespace hw::rogue::events {

// Short names the catalogue tables are written with.
namespace table {
using A = ArchetypeID;
using C = EventCategory;
using R = RunState;
using G = data::RandomSource;
}  // namespace table

void registerBaseEvents(EventRegistry& reg);
void registerEvolvedEvents(EventRegistry& reg);
void registerArchetypeRewardEvents(EventRegistry& reg);
void registerExpansionEvents(EventRegistry& reg);
void registerHeatEvents(EventRegistry& reg);
void registerLongStoryEvents(EventRegistry& reg);

// Event builder: choices are appended with their effect, so a table row
// and its effect stay side by side.
struct Builder {
    EventDef def;
    std::vector<std::function<std::string(RunState&, data::RandomSource&)>> effects;

    Builder(std::string id, std::string title, int64_t minAct, EventCategory cat, std::string desc);
    Builder& only(ArchetypeID a);
    Builder& choice(std::string label, std::string desc, std::string effectDesc,
                    std::function<std::string(RunState&, data::RandomSource&)> effect,
                    std::optional<ArchetypeID> onlyFor = std::nullopt);
    EventDef build();
};

}  // namespace hw::rogue::events
