#pragma once

// The lobby's hand-over of both seats' DUET session profiles to the
// gameplay scene (coop/terminal.cpp keeps them).

#include <array>

namespace hw::multiplayer {
struct ProfileSnapshot;
}

namespace hw::gameplay {

class Scene;

void setCoopSessionProfiles(Scene& s, const std::array<multiplayer::ProfileSnapshot, 2>& profiles);

}  // namespace hw::gameplay
