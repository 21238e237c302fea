#pragma once

// The deterministic core of the lockstep versus mode: one match and the
// simulations of its two arenas, stepped all-or-nothing, with a canonical
// binary snapshot ("HWVE") and its SHA-256 digest.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/versus/match.hpp"
#include "internal/versus/simulation.hpp"
#include "internal/versus/snapshot.hpp"

namespace hw::versus {

class VersusEngine {
public:
    VersusMatch* Match() { return match.get(); }
    const VersusMatch* Match() const { return match.get(); }
    VersusSimulation* Simulation(uint8_t arena) { return arena < 2 ? sims[arena].get() : nullptr; }
    const VersusSimulation* Simulation(uint8_t arena) const { return arena < 2 ? sims[arena].get() : nullptr; }
    std::array<VersusArenaView, 2> Views() const;
    Result<VersusMatchStepResult> Step(const VersusMatchStepInput& in);
    Result<std::vector<uint8_t>> MarshalBinary() const;
    Result<Digest> GetDigest() const;
    Result<void> Validate() const;
    // Replaces this engine's state with the snapshot's when both belong to
    // the same match configuration; unchanged on any error.
    Result<void> RestoreBinary(std::span<const uint8_t> b);

private:
    friend Result<VersusEngine> NewVersusEngine(const VersusMatchConfig& c);
    friend Result<VersusEngine> NewVersusEngineFromSnapshot(std::span<const uint8_t> b);
    std::unique_ptr<VersusMatch> match;
    std::array<std::unique_ptr<VersusSimulation>, 2> sims;
    // What a failed step puts back; kept so that a step never allocates.
    std::array<std::unique_ptr<VersusSimulation>, 2> before;
};

Result<VersusEngine> NewVersusEngine(const VersusMatchConfig& c);
Result<VersusEngine> NewVersusEngineFromSnapshot(std::span<const uint8_t> b);

void writeVersusSimulation(versusSnapshotWriter& w, const VersusSimulation* s);
std::unique_ptr<VersusSimulation> readVersusSimulation(versusSnapshotReader& r, const VersusRules& rules);

// A digest as 64 lower-case hex digits.
std::string versusDigestHex(const Digest& d);

}  // namespace hw::versus
