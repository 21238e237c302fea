#pragma once

// Today's local date, for the daily trial's pages.

#include <ctime>
#include <string_view>

#include "internal/core/error.hpp"

namespace hw::stageselect {

// Today's calendar date on the local clock.
std::tm localDate();

// A calendar date written as the daily trial shows it, "2027-01-01": the day
// a test holds the trial on. Anything else, or a day its month lacks, is an
// error that names the text.
Result<std::tm> ParseLocalDate(std::string_view text);

}  // namespace hw::stageselect
