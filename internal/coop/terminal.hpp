#pragma once

// A DUET encounter's terminal result: what the host seals (identity,
// outcome, medals, each seat's XP, crystals and statistics) and the guest's
// check of it, which recomputes every reward from its own copies of both
// seats' profiles. The scene gathers the inputs; these rules need no scene.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "internal/core/error.hpp"
#include "internal/data/coop.hpp"
#include "internal/multiplayer/coopwire.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::coop {

using terminalResult = multiplayer::CoopTerminalResultPayload;

// 0 for nothing above 0 (a NaN included), at most 1,000,000,000,000, else
// rounded half away from zero.
uint64_t clampCoopStat(double v);
std::string terminalNonce(int64_t operation, uint64_t encounterSerial, int64_t seed, uint64_t terminalTick);
// The seat's command XP: the completion XP of a victory with the medals that
// are new to it, and the mentor bonus of a partner five ranks above.
Result<int64_t> coopSeatXP(const data::CoopMissionDef& m, data::CoopDifficulty d, bool victory, uint8_t medals,
                           const multiplayer::CoopCommandProfile& seat, const multiplayer::CoopCommandProfile& partner);
int64_t coopSeatCrystals(const data::CoopMissionDef& m, bool victory, const multiplayer::CoopCommandProfile& seat);

// What the host seals and the guest compares.
struct terminalEncounter {
    const data::CoopMissionDef* Mission = nullptr;
    std::string SessionID;
    uint64_t EncounterSerial = 0;
    int64_t Seed = 0;
    data::CoopDifficulty Difficulty = data::CoopDifficulty::Normal;
    std::array<const multiplayer::ProfileSnapshot*, 2> Profiles{};
};
struct terminalOutcome {
    bool Victory = false;
    int64_t Phase = 0;
    uint64_t Tick = 0;
    int64_t ElapsedNanos = 0;
    uint8_t Medals = 0;
    std::array<multiplayer::CoopTerminalStats, 2> Stats{};
    std::optional<multiplayer::CoopTerminalMatch> Match;
};
Result<terminalResult> buildTerminalResult(const terminalEncounter& e, const terminalOutcome& o);
Result<void> validateTerminalForEncounter(const terminalEncounter& e, const terminalResult& r);

}  // namespace hw::coop
