#pragma once

// Binding an engine to the LAN package's match manifest: the configuration
// a manifest implies, building an engine for it, and checking that an engine
// belongs to it.

#include "internal/core/error.hpp"
#include "internal/multiplayer/v3records.hpp"
#include "internal/versus/engine.hpp"

namespace hw::versus {

// The match configuration an engine for the manifest must have.
VersusMatchConfig versusMatchConfigForManifest(const multiplayer::MatchManifest& m);

Result<VersusEngine> NewVersusEngineForManifest(const multiplayer::MatchManifest& m);
Result<void> validateVersusLockstepEngine(const VersusEngine* e, const multiplayer::MatchManifest& m);

}  // namespace hw::versus
