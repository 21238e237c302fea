#pragma once

// The shared controls of a DUET encounter as rules over the runtime: the
// ready masks, the pause cooldown and the one pending proposal (Unison,
// currency transfer, postgame vote, game speed). Each rule takes the acting
// seat; the scene carries out what a rule grants (starting the wave,
// setting the speed, moving currency).

#include <cstdint>

#include "internal/coop/runtime.hpp"

namespace hw::coop {

inline constexpr int64_t TransferAmount = 100;
inline constexpr uint64_t PauseCooldownTicks = 120;
inline constexpr uint64_t PostgameWindow = 720;

// A rule's answer: the proposal identifier (0 when refused) and whether the
// proposal was carried out.
struct proposalResult {
    uint64_t ID = 0;
    bool Done = false;
    bool operator==(const proposalResult&) const = default;
};

// The next identifier from ProposalSerial (0 becomes 1).
uint64_t nextProposalID(coopRuntime& rt);
// A given identifier (0: the next one); false when it is below ProposalSerial.
bool takeProposalID(coopRuntime& rt, uint64_t given, uint64_t& id);
bool proposalExpired(const coopRuntime& rt);
// The control-tick step at the start of every update: the tick rises, an
// expired route preview and an expired proposal are cleared.
void advanceControlTick(coopRuntime& rt);

// Both seats asked for the next wave; the mask is then cleared.
bool requestWaveReady(coopRuntime& rt, seatID seat, bool canSpawnNextWave);
bool pauseAllowed(const coopRuntime& rt, int64_t seat);
void notePause(coopRuntime& rt);
struct resumeResult {
    bool Taken = false;      // the confirmation counted
    bool BothReady = false;  // play resumes
};
resumeResult resumeReady(coopRuntime& rt, int64_t seat);

proposalResult requestUnison(coopRuntime& rt, int64_t seat, uint64_t id);
proposalResult requestPostgame(coopRuntime& rt, int64_t seat, int64_t choice, uint64_t id);

// The scene's speed, read and set (the set refuses an index outside 0..4).
class speedControl {
public:
    virtual int64_t speedIndex() const = 0;
    virtual bool setSpeedIndex(int64_t index) = 0;

protected:
    ~speedControl() = default;
};
proposalResult requestGameSpeed(coopRuntime& rt, int64_t seat, int64_t index, uint64_t id, speedControl& speed);

// The seats' purses. A seat without a player state has none.
class seatPurse {
public:
    virtual bool hasSeat(seatID seat) const = 0;
    virtual int64_t currency(seatID seat) const = 0;
    // An amount to a seat (negative to charge it), as wave income or not.
    virtual void credit(seatID seat, int64_t amount, bool waveIncome) = 0;
    // The seat's transfer efficiency, 10,000 when it has no valid suite.
    virtual int64_t transferEfficiencyBPS(seatID seat) const = 0;

protected:
    ~seatPurse() = default;
};
proposalResult requestTransfer(coopRuntime& rt, int64_t seat, int64_t amount, uint64_t id, seatPurse& purse);

// The session seed after an agreed postgame vote (never 0).
uint64_t nextSessionSeed(int64_t nextOperation, uint64_t oldSeed, uint64_t encounterSerial);

}  // namespace hw::coop
