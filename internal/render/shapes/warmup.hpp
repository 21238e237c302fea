#pragma once

// The registry of effect-shader initialisers, run once at start-up in a
// fixed order, and the warm-up that draws every compiled shader once so the
// back end builds its programs before the first frame.

#include <span>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/core/error.hpp"

namespace hw::shapes {

struct initRow {
    const char* name;
    hw::Result<void> (*init)();
};

// The rows in run order.
std::span<const initRow> initialiserTable();
// Runs each row; a failure is logged as "Warning: could not init %s shader: %v"
// and the next row runs.
void runInitialisers(std::span<const initRow> rows);
void InitAllGameShaders();

hw::Result<void> initVectorWarmupShaders();

// The compiled shaders in warm-up order, unset effects skipped; a fresh list
// each call. The host's progressive warm-up appends the post passes after it.
std::vector<drovik::Shader*> collectShaders();
inline std::vector<drovik::Shader*> CollectWarmupShaders() { return collectShaders(); }

// Draws each shader of the list once into a 4 by 4 image.
void WarmUpShaders();
void warmUp(std::span<drovik::Shader* const> shaders);

// Nothing in this build creates the shaders' readiness signal.
inline bool ShadersReady() { return true; }

}  // namespace hw::shapes
