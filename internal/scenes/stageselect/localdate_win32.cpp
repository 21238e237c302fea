/*
 * Reads the clock and converts it with Windows' localtime_s, destination first.
 */
#include "internal/scenes/stageselect/localdate.hpp"

namespace hw::stageselect {

std::tm localDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return local;
}

}  // namespace hw::stageselect
