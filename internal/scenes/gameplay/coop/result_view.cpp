/*
 * Turns the outcome of a co-op encounter into what the end screen shows: a status line, a result
 * card and the suite's XP progress. coopResultInputsOf copies the scene's live state into a plain
 * coopResultInputs, and the view functions read that copy, so they can run without a scene.
 * coopProgressFeedback first works out provisional figures from the claimed XP, replaces them with
 * the applied ones where the result has them, and hands over to buildCoopProgressFeedback for
 * clamping and unlocks. Nothing here writes to the scene.
 */
#include "internal/scenes/gameplay/parts/coop_result_view.hpp"

#include "internal/scenes/gameplay/coop/text.hpp"

#include <algorithm>
#include <cctype>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/scenes/gameplay/parts/coop_state.hpp"
#include "internal/scenes/gameplay/coop/terminal.hpp"
#include "internal/scenes/gameplay/endscreen/state.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"

namespace hw::gameplay {

namespace {

// Total XP at which each rank begins: rank r starts at rankXP[r - 1], so rank 3 starts at 2200.
constexpr std::array<int64_t, 15> rankXP{0,     1000,  2200,  3600,  5200,  7000,  9100, 11500,
                                         14200, 17200, 20500, 24100, 28000, 32200, 36700};
// These follow the table and must change with it: 36700 is where rank 15 begins, and 9100 is where
// rank 7, the highest rank shown, begins.
constexpr int64_t suiteXPCap = 36700, shownXPCap = 9100, fieldCapRank = 7;

// A guest is settled once its own profile is saved; a host also needs both bits of ackMask.
bool settled(const coopResultInputs& in) {
    const coopTerminalView& t = in.terminal;
    return t.built && t.localPersisted && (!in.isHost || t.ackMask == 3);
}

}  // namespace

// Tries the ranks from the top, so the first threshold reached wins: 2200 gives 3, 2199 gives 2.
// Anything below 1000, negative values included, falls through to rank 1.
int64_t coopSuiteRankOf(int64_t xp) {
    for (int64_t r = 15; r >= 2; --r)
        if (xp >= rankXP[size_t(r - 1)]) return r;
    return 1;
}

// The order of the tests is the priority of the messages. An armed exit warning beats everything
// while the result is unsettled, and a save error hides the later progress lines even if the local
// profile is already marked saved.
std::string coopPersistenceStatus(const coopResultInputs& in) {
    const coopTerminalView& t = in.terminal;
    if (in.peer && !settled(in) && in.exitConfirmArmed) return "CONFIRM EXIT // UNSAVED OR UNACKNOWLEDGED REWARD MAY BE LOST";
    if (!t.built) return "FINALIZING RESULT // DO NOT LEAVE";
    if (!t.error.empty()) return "SAVE RETRYING // RESULT WILL NOT ADVANCE";
    if (!t.localPersisted) return "PERSISTING LOCAL PROFILE";
    // Nobody is left to vote with: the seat hears so instead of waiting.
    if (in.partnerLeft) return "PARTNER LEFT THE SESSION // RESULT SAVED";
    if (!in.isHost) return "LOCAL PROFILE SAVED // ACKNOWLEDGED";
    return t.ackMask == 3 ? "BOTH PROFILES SAVED // SESSION READY" : "LOCAL PROFILE SAVED // WAITING FOR PARTNER ACK";
}

coopResultViewModel coopResultView(const coopResultInputs& in) {
    coopResultViewModel v;
    if (in.operationOrdinal > 0) v.title = Sprintf("OP %02d // %s", in.operationOrdinal, coopUpper(in.operationName));
    v.status = coopPersistenceStatus(in);
    const coopTerminalView& t = in.terminal;
    // Without a built result or a real seat the model carries just the title and status; hasResult
    // stays as it was constructed. The check also guards the seat index below.
    if (!t.built || (in.localSeat != 0 && in.localSeat != 1)) return v;
    v.hasResult = true;
    const auto& seat = t.seats[size_t(in.localSeat)];
    v.suite = coopUpper(seat.suiteID);
    v.xp = seat.xpDelta;
    v.previousRank = std::min<int64_t>(t.applied.previousRank, fieldCapRank);
    v.newRank = std::min<int64_t>(t.applied.newRank, fieldCapRank);
    // Medals are bits of one mask and are named in this order: mask 5 (1 + 4) reads "CLEAR  +
    // DUET".
    constexpr std::pair<uint8_t, const char*> names[] = {{1, "CLEAR"}, {2, "INTEGRITY"}, {4, "DUET"}};
    for (auto [bit, name] : names) {
        if (!(t.medals & bit)) continue;
        if (!v.medals.empty()) v.medals += "  +  ";
        v.medals += name;
    }
    if (v.medals.empty()) v.medals = "NO MEDALS // CLEAR THE OPERATION TO EARN XP";
    for (size_t s = 0; s < 2; ++s) v.setups[s] = t.seats[s].setups, v.finishes[s] = t.seats[s].finishes;
    return v;
}

std::optional<coopProgressFeedbackView> buildCoopProgressFeedback(std::string_view suite, int64_t previousRank,
                                                                   int64_t newRank, int64_t total, int64_t gained,
                                                                   int64_t banked) {
    const std::optional<data::CoopCommandDef> def = data::GetCoopCommandDef(suite);
    if (!def) return std::nullopt;
    coopProgressFeedbackView f;
    f.suiteName = coopUpper(def->Name);
    f.suiteXPGained = gained, f.accountXPBanked = banked;
    f.previousRank = std::clamp<int64_t>(previousRank, 1, fieldCapRank);
    // The lower bound is the already clamped previous rank, so a new rank below the old one shows
    // as no change, and the bounds can't cross because previousRank is at most 7.
    f.newRank = std::clamp<int64_t>(newRank, f.previousRank, fieldCapRank);
    f.xp = std::clamp<int64_t>(total, 0, shownXPCap);
    auto rankEntry = [&](int64_t r) {
        const data::CoopUnlockPackage& p = def->Ranks[size_t(r - 1)].Package;
        return coopUnlockedRank{r, p.Name, p.Description};
    };
    // Lists each rank passed on the way: 2 to 3 gives one entry, 5 to 9 is clamped to 7 and gives
    // 6 and 7.
    for (int64_t r = f.previousRank + 1; r <= f.newRank && f.unlocked.size() < 15; ++r) f.unlocked.push_back(rankEntry(r));
    f.capped = f.newRank == fieldCapRank;
    if (!f.capped) {
        f.next = rankEntry(f.newRank + 1);
        // Indexing with newRank itself yields the threshold of the rank after it. At rank 3 with
        // 2500 XP that is rankXP[3] = 3600, leaving 1100.
        f.nextRequiredXP = rankXP[size_t(f.newRank)];
        f.remaining = std::max<int64_t>(0, f.nextRequiredXP - f.xp);
    }
    return f;
}

std::optional<coopProgressFeedbackView> coopProgressFeedback(const coopResultInputs& in) {
    const coopTerminalView& t = in.terminal;
    if (!t.built || (in.localSeat != 0 && in.localSeat != 1) || !in.hasClaim) return std::nullopt;
    const auto& seat = t.seats[size_t(in.localSeat)];
    // A claim for another suite says nothing about this seat's starting XP, so no figures are
    // given.
    if (in.claimSuiteID != seat.suiteID) return std::nullopt;
    const int64_t c = in.claimedXP, d = seat.xpDelta;
    // The suite takes what fits under its cap and the rest is banked: 36000 claimed plus 1000
    // earned gives 700 gained and 300 banked.
    int64_t gained = std::min(std::max<int64_t>(0, suiteXPCap - c), d);
    int64_t banked = d - gained;
    int64_t total = c + gained;
    int64_t previous = c > 0 ? coopSuiteRankOf(c) : 1;
    int64_t next = total > 0 ? coopSuiteRankOf(total) : 1;
    const auto& a = t.applied;
    if (!t.error.empty() && !a.applied) return std::nullopt;
    if (t.localPersisted || a.applied) {
        // A duplicate application keeps the provisional split. Ranks below 1 count as absent, so
        // the computed ones stay.
        if (!a.duplicate) gained = a.commandXPAwarded, banked = a.relayXPAwarded;
        if (a.previousRank >= 1) previous = a.previousRank;
        if (a.newRank >= 1) next = a.newRank;
        // The stored suite total wins when there is one; otherwise it is the claim plus whatever
        // gained now holds, so this has to follow the replacement above.
        total = in.currentSuiteXP ? *in.currentSuiteXP : gained + c;
        if (a.duplicate && a.newRank == 0) next = total >= 1 ? coopSuiteRankOf(total) : 1;
    }
    return buildCoopProgressFeedback(seat.suiteID, previous, next, total, gained, banked);
}

coopResultInputs coopResultInputsOf(sceneView s) {
    coopResultInputs in;
    const sceneCoop& coop = s.coop();
    if (const data::CoopMissionDef* m = coop.mission()) in.operationOrdinal = m->Ordinal, in.operationName = m->Name;
    const sceneModeStates& modes = s.modeStates();
    in.localSeat = modes.localPlayerID;
    // An unconnected scene counts as host here, while peer below stays false.
    in.isHost = modes.mp.conn == nullptr || modes.mp.isHost;
    in.peer = modes.mp.conn != nullptr;
    if (coop::validSeat(in.localSeat)) {
        const coop::coopCommandRuntimeState& suite = coop.suite(size_t(in.localSeat));
        in.hasClaim = suite.Valid;
        in.claimSuiteID = suite.SuiteID;
        in.claimedXP = suite.ClaimedXP;
    }
    const uint64_t until = s.endOfLevel().endScreen.coopAbandonConfirmUntil;
    // The deadline tick itself still counts as armed; zero means no confirmation was asked.
    in.exitConfirmArmed = until != 0 && until >= coop.runtime().ControlTick;
    in.partnerLeft = modes.mp.conn != nullptr && coop.network().partnerLeft;
    const coopTerminalState* held = coopTerminalOf(s);
    // The title, role and claim are filled by now, so the caller can show a status while the
    // result is still being built.
    if (held == nullptr || !held->x.Built) return in;
    coopTerminalView& t = in.terminal;
    const coop::terminalResult& r = held->x.Held;
    t.built = true;
    t.medals = r.Medals;
    for (size_t i = 0; i < 2; ++i) {
        t.seats[i].suiteID = r.Seats[i].CommandSuiteID;
        t.seats[i].xpDelta = r.Seats[i].XPDelta;
        // Limits the unsigned 64-bit counter before the cast, so a huge value can't turn negative.
        t.seats[i].setups = int64_t(std::min<uint64_t>(r.Seats[i].Stats.HandoffSetups, UINT32_MAX));
        t.seats[i].finishes = int64_t(std::min<uint64_t>(r.Seats[i].Stats.HandoffFinishes, UINT32_MAX));
    }
    t.ackMask = held->x.AckMask;
    t.localPersisted = held->x.LocalPersisted;
    t.error = held->error;
    if (const auto& a = held->application) {
        t.applied.applied = a->Applied, t.applied.duplicate = a->Duplicate;
        t.applied.commandXPAwarded = a->CommandXPAwarded, t.applied.relayXPAwarded = a->RelayXPAwarded;
        t.applied.previousRank = a->PreviousRank, t.applied.newRank = a->NewRank;
    }
    in.currentSuiteXP = held->currentSuiteXP;
    return in;
}

}  // namespace hw::gameplay
