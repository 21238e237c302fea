#pragma once

// What the desktop run screens share with the phone pages.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/rogue/map.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::roguescene {

// The briefing the overlay shows: the framing transmission while it is
// due, else the run archetype's; false without one.
struct runBriefing {
    std::string_view title, subtitle, body;
    ui::RGBA accent;
};
bool runBriefingContent(const rogue::RunState* run, bool framing, runBriefing& out);

// The event screen's category label and accent, by event category.
inline constexpr std::array<std::string_view, 3> eventCategoryLabels = {"BLESSING", "GAMBLE", "TRAP"};
inline constexpr std::array<ui::RGBA, 3> eventCategoryColors = {
    ui::RGBA{0, 255, 100, 255}, ui::RGBA{255, 190, 60, 255}, ui::RGBA{255, 60, 60, 255}};

// The archetype's line on the act card; "Sector cleared." for none.
std::string_view archetypeTagline(rogue::ArchetypeID a);

// The words for a card's rarity and a relic's tier ("CARD" and "UNKNOWN"
// outside the tables).
std::string_view cardRarityName(rogue::CardRarity r);
std::string_view relicTierName(rogue::RelicTier t);

// The ascension level's effect chips as texts, in the archetype screen's order.
std::vector<std::string> rogueAscensionEffectLabels(const rogue::AscensionMods& m);

// A node's first anomaly, first contract and elite directive; null where it
// has none.
inline const rogue::AnomalyInstance* nodeFirstAnomaly(const rogue::Node& n) {
    return n.Anomalies.empty() ? nullptr : &n.Anomalies.front();
}
inline const rogue::ContractInstance* nodeFirstContract(const rogue::Node& n) {
    return n.Contracts.empty() ? nullptr : &n.Contracts.front();
}
inline const rogue::EliteDirectiveInstance* nodeEliteDirective(const rogue::Node& n) {
    return n.EliteDirective ? &*n.EliteDirective : nullptr;
}

}  // namespace hw::roguescene
