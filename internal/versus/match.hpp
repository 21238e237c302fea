#pragma once

// The two arenas of one deterministic versus match, stepped together once
// per tick with the commands committed for it, and the match's outcome.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/arena/arena.hpp"
#include "internal/core/error.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

inline constexpr ErrorCode ErrInvalidVersusStepInput{"gameplay: invalid versus step input"};
inline constexpr ErrorCode ErrVersusMatchComplete{"gameplay: versus match is complete"};

// 0 undecided, 1 arena 0's player won, 2 arena 1's player won, 3 draw.
using VersusMatchResult = uint8_t;
inline constexpr VersusMatchResult versusUndecided = 0, versusSeat0Won = 1, versusSeat1Won = 2, versusDraw = 3;

struct VersusMatchConfig {
    uint64_t RootSeed = 0;
    std::string MapID;
    arena::ArenaHash ContentHash{};
    VersusRules Rules;

    Result<void> Validate() const;
    bool operator==(const VersusMatchConfig&) const = default;
};

struct VersusMatchStepInput {
    uint64_t Tick = 0;
    std::vector<arena::ArenaCommand> Commands;
};

struct VersusMatchStepResult {
    uint64_t Tick = 0;
    std::array<arena::ArenaStepResult, 2> Arenas{};
    VersusMatchResult Result = versusUndecided;
};

class VersusMatch {
public:
    const VersusMatchConfig& Config() const { return config; }
    uint64_t Tick() const { return tick; }
    VersusMatchResult Result() const { return result; }
    arena::Arena* Arena(arena::ArenaID id) { return id < 2 ? &arenas[id] : nullptr; }
    const arena::Arena* Arena(arena::ArenaID id) const { return id < 2 ? &arenas[id] : nullptr; }
    std::array<arena::ArenaView, 2> Views() const { return {arenas[0].View(), arenas[1].View()}; }
    hw::Result<VersusMatchStepResult> Step(const VersusMatchStepInput& in, arena::ArenaSimulation* sim0,
                                           arena::ArenaSimulation* sim1);

    // For the snapshot reader: installs a decoded tick and result.
    void restoreProgress(uint64_t t, VersusMatchResult r) { tick = t, result = r; }

private:
    friend hw::Result<VersusMatch> NewVersusMatch(const VersusMatchConfig& c);
    VersusMatch(VersusMatchConfig c, arena::Arena a0, arena::Arena a1)
        : config(std::move(c)), arenas{std::move(a0), std::move(a1)} {}

    VersusMatchConfig config;
    uint64_t tick = 0;
    std::array<arena::Arena, 2> arenas;
    VersusMatchResult result = versusUndecided;
    // Per-arena command lists and state backups, kept between steps.
    std::array<arena::ArenaStepInput, 2> split;
    std::array<arena::ArenaState, 2> backup;
};

hw::Result<VersusMatch> NewVersusMatch(const VersusMatchConfig& c);

}  // namespace hw::versus
