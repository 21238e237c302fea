#pragma once

#include <ctime>

namespace hw::stageselect {

// Today's calendar date on the local clock.
std::tm localDate();

}  // namespace hw::stageselect
