#pragma once

// The run changes event effects are made of, each with the fragment of
// outcome text it reports. Every change reports what actually happened: a
// cost the run could not meet in full, or a heal at full lives, says so.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "internal/data/random_source.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/rogue/run_state.hpp"

namespace hw::rogue::events {

// Base × 0.7, halves away from zero.
int64_t scaledCredits(int64_t base);
// "+%d Credits" of the scaled amount.
std::string creditDesc(int64_t base);
// The non-empty fragments joined by "; ".
std::string eventCombine(std::initializer_list<std::string_view> parts);

std::string eventLoseLives(RunState& run, int64_t n);
std::string eventLoseMaxLives(RunState& run, int64_t n);
std::string eventSpendCredits(RunState& run, int64_t cost);
std::string eventGrantRelic(RunState& run, data::RandomSource& rng, std::string_view relicID);
std::string eventGrantCard(RunState& run, data::RandomSource& rng, bool rareOrBetter);

struct eventRemovedCard {
    std::string ID;
    std::string Name;
    CardRarity Rarity = CardRarity::COMMON;
};
std::optional<eventRemovedCard> eventRemoveRandomCard(RunState& run, data::RandomSource& rng);
std::optional<eventRemovedCard> eventRemoveCardByRarity(RunState& run, data::RandomSource& rng, bool highest);
std::optional<eventRemovedCard> eventRemoveCardAt(RunState& run, int64_t index);
std::string eventCardOrLifeCost(RunState& run, data::RandomSource& rng, int64_t lives, bool highest);
std::string eventEscalatingCardLoop(RunState& run, data::RandomSource& rng, int64_t n);
std::string eventAddHeat(RunState& run, int64_t n);
std::string eventVentHeat(RunState& run, int64_t n);

// The common rules of the catalogues.
void gainCredits(RunState& run, int64_t n);
// Gains the credits; "+%d Credits".
std::string creditGain(RunState& run, int64_t n);
// The catalogues' own heal and losses: lives stay within 1 and the maximum,
// credits stop at 0, and the text keeps the stated amount, whatever was
// actually healed or taken ("+%d Lives", "-%d Credits", "-%d Lives").
std::string healLives(RunState& run, int64_t n);
std::string creditLoss(RunState& run, int64_t n);
std::string lifeLoss(RunState& run, int64_t n);
// Raises both maximum and current lives.
void gainMaxLives(RunState& run, int64_t n);
// A drawn uniform real below p.
bool chance(data::RandomSource& rng, double p);

enum class Stat { Damage, Range, FireRate, Cooldown };
void multiply(RunState& run, Stat s, double factor);

// A fixed relic grant: adds the relic and returns granted, or, when held,
// adds the credits and returns the held text.
std::string fixedRelic(RunState& run, std::string_view relicID, std::string granted, int64_t heldCredits,
                       std::string heldText);
// The first relic of a default-size draft for the run, or null when the
// draft is empty (nothing is added then).
const Relic* draftRelic(RunState& run, data::RandomSource& rng, bool rareOrBetter);
// One of "quantum_core", "infinite_loop", "commanders_sigil" the run lacks,
// or null when it holds all three.
const Relic* legendaryPick(RunState& run, data::RandomSource& rng);

// printf-style "%d" and "%s" filling of catalogue texts.
std::string fmt(std::string_view pattern, int64_t n);

}  // namespace hw::rogue::events
