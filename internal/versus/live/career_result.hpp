#pragma once

// What a finished versus match earns the local player's career, handed to
// the save manager once under an identity that makes the write idempotent.
// The scene passes what it knows as `VersusCareerInputs`.

#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/save/versus_career.hpp"

namespace hw::save {
class Manager;
}  // namespace hw::save

namespace hw::versus::live {

struct VersusCareerMatchState {
    bool persisted = false;
    int64_t xpAwarded = 0;
    int64_t previousXP = 0;
    int64_t newXP = 0;
    int64_t previousRank = 0;
    int64_t newRank = 0;
    std::vector<std::string> newUnlocks;  // sorted
    std::string unlockLabel;
    std::string errorText;
    // The durable write runs on a task of its own, looked at by each attempt
    // and never waited for; a state dropped while one runs waits for it, so
    // the result still reaches the disk.
    std::future<std::pair<save::VersusResultApplication, Result<void>>> writing;

    bool operator==(const VersusCareerMatchState& o) const {
        return persisted == o.persisted && xpAwarded == o.xpAwarded && previousXP == o.previousXP &&
               newXP == o.newXP && previousRank == o.previousRank && newRank == o.newRank &&
               newUnlocks == o.newUnlocks && unlockLabel == o.unlockLabel && errorText == o.errorText;
    }
};

// The save manager's two optional capabilities.
class VersusDurableResultWriter {
public:
    virtual ~VersusDurableResultWriter() = default;
    virtual std::pair<save::VersusResultApplication, Result<void>> ApplyVersusMatchResultDurable(
        const save::VersusMatchResult& r) = 0;
};
class VersusCareerProgressReader {
public:
    virtual ~VersusCareerProgressReader() = default;
    virtual save::VersusCareerProgress GetVersusCareerProgress() const = 0;
};

// Both capabilities over the save manager.
class SaveManagerVersusCareer final : public VersusDurableResultWriter, public VersusCareerProgressReader {
public:
    explicit SaveManagerVersusCareer(save::Manager& m) : m(m) {}
    std::pair<save::VersusResultApplication, Result<void>> ApplyVersusMatchResultDurable(
        const save::VersusMatchResult& r) override;
    save::VersusCareerProgress GetVersusCareerProgress() const override;

private:
    save::Manager& m;
};

// The save manager as the scene has it: absent, or present with what it offers.
// The writer must outlive every write it was handed.
struct VersusCareerStore {
    bool Present = false;
    VersusDurableResultWriter* Writer = nullptr;
    VersusCareerProgressReader* Reader = nullptr;
    bool InlineWrites = false;  // writes in the calling attempt (tests)
};

struct VersusCareerInputs {
    bool VersusMode = false;
    uint8_t Result = 0;  // the shared result code
    bool ReplayPlayback = false;
    bool PerformanceTest = false;
    bool DevelopmentFrozen = false;
    int LocalPlayerID = 0;
    int64_t WavesSurvived = 0;
    uint8_t BotDifficulty = 0;  // 0 against a person
    int64_t SharedSeed = 0;
    int64_t EncounterSerial = 0;
    std::vector<std::string> PlacedTowerTypes, LiveTowerTypes, SoldTowerTypes;
};

// One attempt; safe to call every update, and it never waits on the disk.
void persistVersusCareerResult(VersusCareerMatchState& c, const VersusCareerInputs& in, const VersusCareerStore& store);

// The live summary's local arena wave when it names one, else the scene's
// own; never below 0.
int64_t versusCareerWavesSurvived(std::optional<int64_t> liveSummaryLocalWave, int64_t sceneWave);
// (session id, result nonce).
std::pair<std::string, std::string> versusCareerResultIdentity(int64_t sharedSeed, int64_t encounterSerial,
                                                               int localPlayerID, uint8_t result);
std::optional<std::map<std::string, int64_t>> versusTowerMasteryAward(int64_t wavesSurvived,
                                                                      const VersusCareerInputs& in);
std::string versusCareerUnlockLabel(const std::vector<std::string>& ids);

}  // namespace hw::versus::live
