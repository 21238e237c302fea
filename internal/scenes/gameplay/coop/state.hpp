#pragma once

// The co-op room's records: the loaded operation (a private copy; none
// outside the co-op mode) and the DUET runtime. Only the room's handle
// writes them; the rest of the encounter reads runtime() and mission().

#include <optional>

#include "internal/coop/runtime.hpp"
#include "internal/data/coop.hpp"

namespace hw::gameplay {

class sceneCoop {
public:
    const coop::coopRuntime& runtime() const { return rt; }
    const data::CoopMissionDef* mission() const { return loaded ? &*loaded : nullptr; }

private:
    friend class coopRoom;
    friend class SceneDoor;

    std::optional<data::CoopMissionDef> loaded;
    coop::coopRuntime rt;
};

}  // namespace hw::gameplay
