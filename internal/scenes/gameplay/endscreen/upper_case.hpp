#pragma once

#include "internal/ui/upper_case.hpp"

namespace hw::gameplay {

using ui::simpleUpper;

}  // namespace hw::gameplay
