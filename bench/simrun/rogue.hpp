#pragma once

// One fight of a roguelike run for simrun: the run started from its seed
// with the first starter tower, the node engaged, and its encounter handed
// to the gameplay scene exactly as the roguelike scene hands it over.

#include <cstdint>
#include <memory>

#include "internal/core/error.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::simrun {

class rogueRun {
public:
    rogueRun();
    ~rogueRun();
    // Prepares the encounter of node in the run of seed and archetype; the
    // gameplay scene's next entry plays it. The run lives as long as this.
    hw::Result<void> Prepare(hw::gameplay::Scene& s, int64_t seed, int64_t archetype, int64_t node);

private:
    struct parts;
    std::unique_ptr<parts> p;
};

}  // namespace hw::simrun
