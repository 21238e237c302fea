#pragma once

// The run's events: the records every event is built from, the registry of
// all events by ID, and the seeded weighted draw of an event node's event.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue::events {

enum class EventCategory : int64_t { BLESSING = 0, GAMBLE = 1, TRAP = 2 };
// "BLESSING", "GAMBLE", "TRAP".
std::string_view EventCategoryName(EventCategory c);

struct EventChoice {
    std::string Label;
    std::string Desc;
    std::string EffectDesc;
    std::optional<ArchetypeID> ExclusiveArchetype;
};

// The effect of a choice: the live run, the run's generator and the index
// into the full choice list; returns the outcome text, empty for an index
// the event does not define.
using EventEffect = std::function<std::string(RunState&, data::RandomSource&, int64_t)>;

struct EventDef {
    std::string ID;
    std::string Title;
    std::string Desc;
    int64_t MinAct = 0;
    int64_t MinStoryStep = 0;
    int64_t MinArchetypeWins = 0;
    EventCategory Category = EventCategory::BLESSING;
    std::optional<ArchetypeID> ExclusiveArchetype;
    bool IsStory = false;
    int64_t StoryStep = 0;
    int64_t StoryMinWins = 0;
    std::vector<EventChoice> Choices;
    EventEffect Apply;
};

// Every event of the game, kept sorted by ID (byte order): the draw walks
// it in that order, so no hash order decides which event comes up.
class EventRegistry {
public:
    // Inserts the event, replacing an earlier one with the same ID.
    void Register(EventDef def);
    const EventDef* Find(std::string_view id) const;
    std::span<const EventDef> All() const { return events; }
    size_t size() const { return events.size(); }

private:
    std::vector<EventDef> events;
};

// The registry with every group entered in start-up order; built on first
// use and read-only afterwards.
const EventRegistry& Registry();
// A fresh registry built the same way (tests and tools).
EventRegistry BuildRegistry();

// Relative category weights (BLESSING, GAMBLE, TRAP) of an act; above 3 reads 3.
std::array<int64_t, 3> categoryWeights(int64_t act);

// The event of an event node, or null. May empty the seen set; draws
// exactly one integer from the generator when there is a candidate.
const EventDef* SelectEventForProgress(const EventRegistry& reg, data::RandomSource& rng, int64_t act,
                                       std::unordered_map<std::string, bool>& seen, ArchetypeID archetype,
                                       int64_t storyStep, int64_t wins);

// The story event the scene offers when the map opens, or null: the one
// story event of the archetype at the saved step that the act and wins
// allow and the run has not seen.
const EventDef* StoryEventFor(const EventRegistry& reg, int64_t act,
                              const std::unordered_map<std::string, bool>& seen, ArchetypeID archetype,
                              int64_t storyStep, int64_t wins);

// The indices of the choices a run of the archetype is shown, in order;
// all of them when none would be.
std::vector<int64_t> VisibleChoices(const EventDef& def, ArchetypeID archetype);

}  // namespace hw::rogue::events
