/*
 * Keeps the events in a vector sorted by ID and picks from it, by weighted draw for event nodes
 * and by step for story events. Both walk the registry in ID order and share the archetype and
 * seen tests. The pointers they return lead into that vector, so a later Register on the same
 * registry can invalidate them.
 */
#include "internal/rogue/events/events.hpp"

#include <algorithm>

#include "internal/rogue/events/catalogue.hpp"

namespace hw::rogue::events {

std::string_view EventCategoryName(EventCategory c) {
    switch (c) {
        case EventCategory::BLESSING: return "BLESSING";
        case EventCategory::GAMBLE: return "GAMBLE";
        case EventCategory::TRAP: return "TRAP";
    }
    return "BLESSING";
}

void EventRegistry::Register(EventDef def) {
    auto it = std::lower_bound(events.begin(), events.end(), def.ID,
                               [](const EventDef& e, const std::string& id) { return e.ID < id; });
    if (it != events.end() && it->ID == def.ID) {
        *it = std::move(def);
        return;
    }
    // Inserting at the lower bound keeps the order that both binary searches depend on.
    events.insert(it, std::move(def));
}

const EventDef* EventRegistry::Find(std::string_view id) const {
    auto it = std::lower_bound(events.begin(), events.end(), id,
                               [](const EventDef& e, std::string_view key) { return e.ID < key; });
    if (it == events.end() || it->ID != id) return nullptr;
    return &*it;
}

EventRegistry BuildRegistry() {
    EventRegistry reg;
    registerBaseEvents(reg);
    registerEvolvedEvents(reg);
    registerArchetypeRewardEvents(reg);
    registerExpansionEvents(reg);
    registerHeatEvents(reg);
    registerLongStoryEvents(reg);
    return reg;
}

const EventRegistry& Registry() {
    static const EventRegistry reg = BuildRegistry();
    return reg;
}

std::array<int64_t, 3> categoryWeights(int64_t act) {
    static constexpr std::array<std::array<int64_t, 3>, 4> rows = {{{60, 35, 5}, {45, 40, 15}, {25, 45, 30}, {15, 40, 45}}};
    return rows[size_t(clampAct(act))];
}

namespace {

bool isSeen(const std::unordered_map<std::string, bool>& seen, const std::string& id) {
    auto it = seen.find(id);
    // An ID stored with false counts as unseen, so presence alone is not enough.
    return it != seen.end() && it->second;
}

bool allowedFor(const std::optional<ArchetypeID>& only, ArchetypeID archetype) {
    return !only || *only == archetype;
}

}  // namespace

const EventDef* SelectEventForProgress(const EventRegistry& reg, data::RandomSource& rng, int64_t act,
                                       std::unordered_map<std::string, bool>& seen, ArchetypeID archetype,
                                       int64_t storyStep, int64_t wins) {
    // The MinAct test below uses the capped act too: act 4 opens the events of act 3 and none
    // above.
    act = std::min<int64_t>(act, 3);
    auto weights = categoryWeights(act);
    struct Candidate {
        const EventDef* def;
        int64_t weight;
    };
    std::vector<Candidate> cands;
    cands.reserve(reg.size());
    auto gather = [&](bool skipSeen) {
        cands.clear();
        for (const EventDef& e : reg.All()) {
            if (e.IsStory || e.MinAct > act || e.MinStoryStep > storyStep || e.MinArchetypeWins > wins) continue;
            if (!allowedFor(e.ExclusiveArchetype, archetype)) continue;
            if (skipSeen && isSeen(seen, e.ID)) continue;
            int64_t w = weights[size_t(e.Category)];
            if (w <= 0) continue;
            cands.push_back({&e, w});
        }
    };
    gather(true);
    if (cands.empty()) {
        // This drops entries for IDs outside this registry as well. The second pass then ignores
        // the seen test, but every other condition still holds, so it can also come back empty.
        seen.clear();
        gather(false);
        if (cands.empty()) return nullptr;
    }
    int64_t total = 0;
    for (const Candidate& c : cands) total += c.weight;
    int64_t r = rng.Intn(total);
    int64_t sum = 0;
    // With weights 60, 35 and 5 the total is 100: r 0 to 59 takes the first, 60 to 94 the second,
    // 95 to 99 the third. The comparison must be strict, or r 60 would fall to the first.
    for (const Candidate& c : cands) {
        sum += c.weight;
        if (sum > r) return c.def;
    }
    return cands.back().def;
}

const EventDef* StoryEventFor(const EventRegistry& reg, int64_t act,
                              const std::unordered_map<std::string, bool>& seen, ArchetypeID archetype,
                              int64_t storyStep, int64_t wins) {
    for (const EventDef& e : reg.All()) {
        if (!e.IsStory || !allowedFor(e.ExclusiveArchetype, archetype) || e.StoryStep != storyStep) continue;
        if (e.MinAct > act || e.MinArchetypeWins > wins) continue;
        // From here the first match decides: too few wins or a seen ID ends the search, where the
        // tests above move on to the next event.
        if (e.StoryMinWins > 0 && e.StoryMinWins > wins) return nullptr;
        if (isSeen(seen, e.ID)) return nullptr;
        return &e;
    }
    return nullptr;
}

std::vector<int64_t> VisibleChoices(const EventDef& def, ArchetypeID archetype) {
    std::vector<int64_t> out;
    for (size_t i = 0; i < def.Choices.size(); ++i) {
        if (allowedFor(def.Choices[i].ExclusiveArchetype, archetype)) out.push_back(int64_t(i));
    }
    // The indices refer to the full choice list, so they can be handed to Apply unchanged.
    if (out.empty()) {
        for (size_t i = 0; i < def.Choices.size(); ++i) out.push_back(int64_t(i));
    }
    return out;
}

}  // namespace hw::rogue::events
