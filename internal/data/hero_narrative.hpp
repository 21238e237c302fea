#pragma once

// The heroes' lines by context, for ARIA, the briefings and the hub.

#include <map>
#include <string>
#include <string_view>

#include "internal/data/narrative.hpp"

namespace hw::data {

// A hero line by context ("pick_quote", "countervoice_52", ...) and hero; "" when none.
std::string_view GetHeroNarrative(std::string_view context, std::string_view hero);
std::string_view GetHeroAlreadySelectedBriefing(std::string_view hero);
std::string_view GetHeroPickQuote(std::string_view hero);
std::string_view GetHeroPickConfirm(std::string_view hero);
std::string_view GetHeroShowcaseConfirm(std::string_view hero);

// "countervoice_52", "countervoice_60", "countervoice_75", or "" for other stages.
std::string_view countervoiceContextForStage(int64_t stage);

// The hero's name in capitals, or "DOCTRINE".
std::string HeroCountervoiceLabel(std::string_view hero);

// The body of a transmission as shown to a player with that hero (may be "").
std::string RenderBriefingForHero(const Transmission* t, std::string_view hero);

using heroLineTable = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;
heroLineTable& heroLines();

}  // namespace hw::data
