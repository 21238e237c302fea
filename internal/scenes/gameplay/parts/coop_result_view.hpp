#pragma once

// What the end screen's two co-op cards show of a DUET result: the context
// card's figures and persistence line, and the Command Suite progression.
// Built from plain inputs, so the cards can be drawn from any state of the
// result exchange; coopResultInputsOf reads them from the co-op room.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hw::gameplay {

class sceneView;

// The terminal result as the result exchange offers it.
struct coopTerminalView {
    bool built = false;  // a terminal result exists
    uint8_t medals = 0;  // bit 1 clear, 2 integrity, 4 duet
    struct seatResult {
        std::string suiteID;
        int64_t xpDelta = 0;
        int64_t setups = 0, finishes = 0;
    };
    std::array<seatResult, 2> seats;
    uint8_t ackMask = 0;          // bit s: seat s acknowledged
    bool localPersisted = false;  // the local profile durably holds it
    std::string error;            // non-empty while saving fails and is retried
    // What the save manager reported it applied.
    struct application {
        bool applied = false, duplicate = false;
        int64_t commandXPAwarded = 0, relayXPAwarded = 0;
        int64_t previousRank = 0, newRank = 0;
    } applied;
};

struct coopResultInputs {
    int64_t operationOrdinal = 0;  // 0: no operation
    std::string operationName;
    int64_t localSeat = 0;
    bool isHost = true;
    bool peer = false;              // a peer connection exists
    bool exitConfirmArmed = false;  // the end screen's co-op exit confirmation is armed
    bool partnerLeft = false;       // the partner left the ended operation
    coopTerminalView terminal;
    // The local seat's Command Suite claim, when it has one.
    bool hasClaim = false;
    std::string claimSuiteID;
    int64_t claimedXP = 0;
    std::optional<int64_t> currentSuiteXP;  // the save manager's figure, when it offers one
};

struct coopResultViewModel {
    std::string title = "RAZU VOZEDAVE";
    std::string suite;
    int64_t xp = 0;
    int64_t previousRank = 0, newRank = 0;
    std::string medals;
    std::array<int64_t, 2> setups{}, finishes{};
    std::string status;
    bool hasResult = false;
};

struct coopUnlockedRank {
    int64_t rank = 0;
    std::string package, description;
};

struct coopProgressFeedbackView {
    std::string suiteName;
    int64_t suiteXPGained = 0, accountXPBanked = 0;
    int64_t xp = 0;
    int64_t previousRank = 1, newRank = 1;
    std::vector<coopUnlockedRank> unlocked;
    std::optional<coopUnlockedRank> next;
    int64_t nextRequiredXP = 0, remaining = 0;
    bool capped = false;
};

// The rank of a suite XP total: 1 to 15.
int64_t coopSuiteRankOf(int64_t xp);
std::string coopPersistenceStatus(const coopResultInputs& in);
coopResultViewModel coopResultView(const coopResultInputs& in);
// None for a suite without a definition.
std::optional<coopProgressFeedbackView> buildCoopProgressFeedback(std::string_view suite, int64_t previousRank,
                                                                   int64_t newRank, int64_t total, int64_t gained,
                                                                   int64_t banked);
// The local seat's feedback; none while none can be given.
std::optional<coopProgressFeedbackView> coopProgressFeedback(const coopResultInputs& in);

// What the co-op room knows: the operation, the seats and the local suite.
// The terminal result stays unbuilt until the result exchange offers it.
coopResultInputs coopResultInputsOf(sceneView s);

}  // namespace hw::gameplay
