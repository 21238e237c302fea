#include <cstdlib>

#include "internal/scenes/stageselect/scene.hpp"

namespace hw::stageselect {

std::string userHomeDir() {
    const char* h = std::getenv("USERPROFILE");
    return h == nullptr ? std::string() : std::string(h);
}

}  // namespace hw::stageselect
