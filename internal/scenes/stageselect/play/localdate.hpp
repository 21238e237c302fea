#pragma once

// Today's local date, for the daily trial's pages.

#include <ctime>

namespace hw::stageselect {

// Today's calendar date on the local clock.
std::tm localDate();

}  // namespace hw::stageselect
