#pragma once

// The terms of one lockstep match as the endpoints read them: ids, seat
// count, seed, content hash and the windows, with the checks a record must
// pass against them. The LAN package holds the record formats themselves.

#include <cstdint>

#include "internal/core/error.hpp"
#include "internal/multiplayer/v3records.hpp"
#include "internal/versus/engine.hpp"

namespace hw::versus {

struct VersusLockstepTerms {
    multiplayer::V3MatchID MatchID{};
    uint64_t Epoch = 0;
    uint8_t SeatCount = 2;
    uint64_t Seed = 0;
    arena::ArenaHash ContentHash{};
    uint16_t InputDelayTicks = 4;
    uint16_t DigestIntervalTicks = 120;
    uint16_t MaxUnackedTicks = 60;

    Result<void> Validate() const;
    // The match configuration an engine for these terms must have.
    VersusMatchConfig MatchConfig() const;

    Result<void> checkProposal(const multiplayer::InputProposal& p, uint8_t seat) const;
    Result<void> checkBatch(const multiplayer::TickBatch& b) const;
    Result<void> checkAck(const multiplayer::TickAck& a) const;
    Result<void> checkDigest(const multiplayer::StateDigest& d) const;
};

Result<VersusEngine> NewVersusEngineForManifest(const VersusLockstepTerms& m);
Result<void> validateVersusLockstepEngine(const VersusEngine* e, const VersusLockstepTerms& m);

}  // namespace hw::versus
