#include "internal/scenes/stageselect/play/localdate.hpp"

#include "internal/core/localtime.hpp"

namespace hw::stageselect {

std::tm localDate() { return LocalTime(std::time(nullptr)); }

}  // namespace hw::stageselect
