/*
 * Assembles one event row: each choice call appends a record and its effect at the same index, and
 * build joins the effects into the event's single Apply. build moves both lists out, so a Builder
 * serves for one build.
 */
#include <memory>

#include "internal/rogue/events/catalogue.hpp"

namespace hw::rogue::events {

Builder::Builder(std::string id, std::string title, int64_t minAct, EventCategory cat, std::string desc) {
    def.ID = std::move(id);
    def.Title = std::move(title);
    def.MinAct = minAct;
    def.Category = cat;
    def.Desc = std::move(desc);
}

Builder& Builder::only(ArchetypeID a) {
    def.ExclusiveArchetype = a;
    return *this;
}

Builder& Builder::choice(std::string label, std::string desc, std::string effectDesc,
                         std::function<std::string(RunState&, data::RandomSource&)> effect,
                         std::optional<ArchetypeID> onlyFor) {
    def.Choices.push_back({std::move(label), std::move(desc), std::move(effectDesc), onlyFor});
    effects.push_back(std::move(effect));
    return *this;
}

EventDef Builder::build() {
    // Copies of the EventDef share this one constant effect list, because the lambda captures a
    // shared pointer to it.
    auto fx = std::make_shared<const std::vector<std::function<std::string(RunState&, data::RandomSource&)>>>(
        std::move(effects));
    def.Apply = [fx](RunState& run, data::RandomSource& rng, int64_t index) -> std::string {
        if (index < 0 || index >= int64_t(fx->size())) return {};
        return (*fx)[size_t(index)](run, rng);
    };
    return std::move(def);
}

}  // namespace hw::rogue::events
