#pragma once

// Effect steps the table-driven catalogues are written in: each applies one
// change and returns its fragment; a sequence joins the fragments with ", ".

#include <functional>
#include <string>
#include <vector>

#include "internal/rogue/events/helpers.hpp"

namespace hw::rogue::events::steps {

using Step = std::function<std::string(RunState&, data::RandomSource&)>;

Step seq(std::vector<Step> list);
Step txt(std::string text);
Step gain(int64_t n);     // "+%d Credits"
Step pay(int64_t n);      // "-%d Credits"
Step lose(int64_t n);     // "-%d Lives"
Step heal(int64_t n);     // "+%d Lives"
Step maxLives(int64_t n); // "+%d Max Lives"
Step mul(Stat s, double f);
Step mulAll(double f);  // damage, range and fire rate
Step reprise();
Step bonus(int64_t n);
// "Acquired: " + the first drafted relic, or the fallback credits.
Step relic(bool rare);
Step legendary();
Step chanceOf(double p, Step then, Step otherwise);
Step suffix(Step s, std::string tail);
// Applies the step and drops its text.
Step silent(Step s);
// Applies the steps in order and returns the choice's own text.
Step fixed(std::vector<Step> list, std::string text);

// Gives the run one of the legendary trio, else a rare draft's first relic,
// else 105 credits.
std::string grantLegendaryRelic(RunState& run, data::RandomSource& rng);
// A tier-1 skill of the tower's tree the run has not learned, or empty.
std::string randomT1Skill(data::RandomSource& rng, std::string_view tower, const RunState& run);

}  // namespace hw::rogue::events::steps
