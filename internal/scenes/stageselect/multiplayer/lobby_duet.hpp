#pragma once

// DUET's Command Suite snapshot, its summary texts and the rules that pick
// the activity and operation a host offers. Pure: the progress comes in
// through the two small sources the hub's save manager may offer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/game/layout.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::stageselect {

struct multiplayerState;

// Optional on the hub's save manager: one suite's saved co-op command.
class coopCommandProfileSource {
public:
    virtual ~coopCommandProfileSource() = default;
    virtual int64_t GetCoopCommandXP(const std::string& suite) = 0;
    virtual int64_t GetCoopCommandRecommissionCount(const std::string& suite) = 0;
    virtual int64_t GetCoopStoryFrontier() = 0;
    virtual bool IsCoopOperationCleared(int64_t op) = 0;
    virtual uint8_t GetCoopOperationMedals(int64_t op, uint8_t difficulty) = 0;
};

// Optional on the hub's save manager: the co-op campaign's progress.
class coopCampaignProgressSource {
public:
    virtual ~coopCampaignProgressSource() = default;
    virtual int64_t GetCoopStoryFrontier() = 0;
    virtual bool IsCoopOperationCleared(int64_t op) = 0;
};

// The suites in the order that indexes the cycle arrays; the first two are
// the ones Act I fields.
inline constexpr std::array<std::string_view, 5> duetSuiteOrder = {"overture", "adagio", "staccato", "crescendo",
                                                                   "cacophony"};
enum class duetSuite : uint8_t { overture, adagio, staccato, crescendo, cacophony };
// A suite by its id; none for an unknown id.
std::optional<duetSuite> duetSuiteOf(std::string_view id);
inline std::string_view duetSuiteID(duetSuite s) { return duetSuiteOrder[size_t(s)]; }
inline bool duetFieldReady(std::string_view id) {
    const auto s = duetSuiteOf(id);
    return s == duetSuite::overture || s == duetSuite::adagio;
}
// The suite's place in the cycle arrays; an unknown suite takes the first.
size_t duetSuiteIndex(std::string_view suite);

struct duetSummary {
    std::string title, body, meta, towers, aria, variation;
};

Result<multiplayer::ProfileSnapshot> duetProfileSnapshotFromSourceWithSelection(std::string_view hero,
                                                                                coopCommandProfileSource* src,
                                                                                std::string_view suite,
                                                                                int towerOffset, int ariaOffset);
Result<duetSummary> duetSuiteSummary(const multiplayer::ProfileSnapshot& p);

struct duetActivityDef {
    std::string_view title, description, lockedText;
};
inline constexpr std::array<duetActivityDef, 3> duetActivities = {{
    {"CAMPAIGN", "Continue the two-player story together.", "OPERATION 1  ·  OPEN CHANNEL"},
    {"OPERATIONS BOARD", "Replay cleared operations at any available difficulty.", "UNLOCKS AFTER YOUR FIRST CLEAR"},
    {"WEEKLY ANOMALY", "A deterministic weekly operation with cooperative mutations.", "UNLOCKS AFTER THE CAMPAIGN"},
}};
std::string_view duetDifficultyName(uint8_t d);

std::vector<int64_t> fullyAuthoredCoopOperations();
std::vector<int64_t> clearedAuthoredCoopOperations(coopCampaignProgressSource* src);
int64_t cycleReplayOperation(int64_t current, const std::vector<int64_t>& list, int step);
std::string duetOperationLabel(std::string_view prefix, int64_t op);
// The story operation the campaign activity continues.
int64_t duetCampaignOperation(coopCampaignProgressSource* src);

struct duetAvailability {
    bool available = false;
    std::string label;
};
duetAvailability duetActivityAvailability(int activity, const multiplayerState& st, coopCampaignProgressSource* src);

void configureDuetHostSelectionForOperation(multiplayerState& st, uint8_t activity, int64_t op);
void configureSelectedDuetHostOperation(multiplayerState& st, coopCampaignProgressSource* src);

// The suite screen's CYCLE EQUIPPED TOWERS, CYCLE EQUIPPED ARIA, LOCK SUITE &
// CONTINUE and BACK buttons, about the screen's centre cx and first row T.
std::array<game::UIRect, 4> duetSuiteButtonRects(double cx, double T);

}  // namespace hw::stageselect
