#pragma once

// The achievement manager's view over the real save manager.

#include <memory>

#include "internal/achievement/manager.hpp"
#include "internal/save/manager.hpp"

namespace hw::achievement {

// The save manager must outlive the view.
std::shared_ptr<SaveAccess> NewSaveAccess(save::Manager& m);

}  // namespace hw::achievement
