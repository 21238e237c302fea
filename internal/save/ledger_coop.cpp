// The co-op progress ledger: the story campaign and its frontier, operation
// medals, anomaly claims, the Command Suites' cycles and the shared Relay
// XP; match results applied once each.

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <utility>

#include "internal/core/format.hpp"
#include "internal/data/coop_rules.hpp"
#include "internal/save/coop_ledger.hpp"
#include "internal/save/ledger_util.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
using namespace ledger;

// Keeps co-op progress in the player data and applies match results to it. A result is validated
// without the lock; then, under the exclusive lock, the stored progress is normalised, the session
// and nonce pair is looked up, rewards are granted and the pair is recorded. The other writes
// follow the same path of normalising first and changing after, and request a save once the lock
// is released. Helpers ending in Locked, and those taking a PlayerData, rely on the caller for
// locking. Reads never normalise, so they tolerate absent entries on their own.
const ErrorCode ErrInvalidCoopMatchResult{"invalid co-op match result"};
const ErrorCode ErrInvalidCoopProgression{"invalid co-op progression change"};
const ErrorCode ErrCoopResultNotPersisted{"co-op match result was not persisted"};

namespace {

// The frontier runs from 1 to 13: the value 13, one past this, means that the whole story was
// cleared in order.
constexpr int64_t lastOperation = 12;

bool validDifficulty(int64_t d) { return d >= 1 && d <= 4; }
bool operationExists(int64_t op) { return data::GetCoopMission(op).has_value(); }
bool suiteExists(std::string_view s) { return data::GetCoopCommandDef(s).has_value(); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int64_t clampRelayXP(int64_t xp) { return std::clamp<int64_t>(xp, 0, CoopRelayMaxXP); }

// Creates the map when absent, then drops false entries and malformed IDs, so a key that remains
// is a flag that is set. The limit of 96 matches the one for reward IDs in a match result.
void normaliseFlagSet(Map<std::string, bool>& m) {
    std::erase_if(mapOf(m), [](const auto& e) { return !e.second || !validBoundedID(e.first, 96); });
}

// Creates the suite entry and both inner maps when absent, so callers may dereference them. It
// does not check the suite name: an unknown one would get an entry too, so vet the name first.
CoopCommandProgress& ensureCommand(PlayerData& p, const std::string& suite) {
    auto& slot = mapOf(p.CoopCommands)[suite];
    if (!slot) slot.emplace();
    mapOf(slot->UnlockedVariations);
    mapOf(slot->RelayAllocation);
    return *slot;
}

CoopOperationProgress& ensureOperation(PlayerData& p, int64_t op) {
    auto& slot = mapOf(p.CoopCampaign.Operations)[op];
    if (!slot) slot.emplace();
    mapOf(slot->DifficultyMedals);
    return *slot;
}

// The lookup for reads: unlike ensureCommand it never inserts, so it works under a shared lock.
// Null covers an absent map, an absent suite and an empty slot. The pointer leads into the player
// data and is good only while the lock is held.
const CoopCommandProgress* commandOf(const PlayerData& p, const std::string& suite) {
    if (!p.CoopCommands) return nullptr;
    auto it = p.CoopCommands->find(suite);
    return it == p.CoopCommands->end() || !it->second ? nullptr : &*it->second;
}

const CoopOperationProgress* operationOf(const PlayerData& p, int64_t op) {
    const auto& ops = p.CoopCampaign.Operations;
    if (!ops) return nullptr;
    auto it = ops->find(op);
    return it == ops->end() || !it->second ? nullptr : &*it->second;
}

// A save that has no frontier yet holds 0, which reads as operation 1.
int64_t frontierOf(const PlayerData& p) {
    return p.CoopCampaign.NextStoryOperation > 0 ? p.CoopCampaign.NextStoryOperation : 1;
}

// Both parts must match: the same session with another nonce is a different result.
bool appliedLocked(const PlayerData& p, std::string_view session, std::string_view nonce) {
    return p.AppliedCoopResults &&
           std::any_of(p.AppliedCoopResults->begin(), p.AppliedCoopResults->end(),
                       [&](const auto& a) { return a.SessionID == session && a.ResultNonce == nonce; });
}

// The suite takes what fits below the top rank; the rest overflows into
// the shared Relay XP up to its cap.
std::pair<int64_t, int64_t> applyXPLocked(PlayerData& p, CoopCommandProgress& c, int64_t xp) {
    if (xp <= 0) return {0, 0};
    // Floors at 0, so a cycle already at the cap sends its whole award to the Relay. With 300 XP
    // of room, an award of 500 gives the suite 300 and leaves 200 for the Relay.
    const int64_t room = std::max<int64_t>(CoopCommandMaxCycleXP - c.CurrentCycleXP, 0);
    const int64_t command = std::min(xp, room);
    c.CurrentCycleXP += command;
    // Reaching the cap opens the Relay even when nothing overflows yet.
    if (c.CurrentCycleXP >= CoopCommandMaxCycleXP) p.CoopRelayUnlocked = true;
    const int64_t old = p.CoopRelayXP;
    const int64_t rest = xp - command;
    // Compares before adding, because signed overflow is undefined. The subtraction is itself in
    // range only if old is not negative, which initCoopProgress ensures before either caller gets
    // here.
    const int64_t sum = rest > std::numeric_limits<int64_t>::max() - old ? CoopRelayMaxXP : old + rest;
    p.CoopRelayXP = clampRelayXP(sum);
    // Reports what the Relay really gained, which is less than the overflow once its cap is hit.
    return {command, p.CoopRelayXP - old};
}

void applyOperationClearLocked(PlayerData& p, const CoopMatchResult& r, CoopResultApplication& app) {
    auto& op = ensureOperation(p, r.OperationID);
    // Must be read before the flags below are set, or no clear would ever count as the first.
    app.FirstOperationClear = !op.InOrderClear && !op.AssistedClear;
    auto& medals = mapOf(op.DifficultyMedals);
    const uint8_t before = medals.count(r.Difficulty) ? medals[r.Difficulty] : 0;
    // Bit 1 is set for any clear, whatever the result carries, and earned bits are never lost.
    // With 1 stored and 4 in the result, after is 5 and the newly earned mask is 4.
    const uint8_t after = static_cast<uint8_t>((before | 1 | r.Medals) & 7);
    medals[r.Difficulty] = after;
    app.NewMedals = static_cast<uint8_t>(after & ~before);
    // With the frontier at 3, clearing 3 counts as in order and moves it on, clearing 5 is only
    // assisted, and replaying 2 changes medals but neither clear flag. An operation cleared early
    // must be cleared again once the frontier reaches it, since an assisted clear does not advance
    // the story.
    const int64_t frontier = frontierOf(p);
    if (r.OperationID == frontier) {
        op.InOrderClear = true;
        app.InOrderStoryClear = true;
        recomputeCoopFrontier(p);
    } else if (r.OperationID > frontier) {
        op.AssistedClear = true;
        app.AssistedClear = true;
    }
}

uint8_t applyAnomalyClaimLocked(PlayerData& p, int64_t version, const std::string& week, uint8_t tier) {
    // A tier claims all tiers below it as well: tier 3 gives binary 111, or 7. If the week already
    // holds 1, the fresh bits are 6. The tier must be 1 to 4, as validation ensures.
    const auto bits = static_cast<uint8_t>((1u << tier) - 1);
    auto& claims = p.CoopCampaign.AnomalyClaims ? *p.CoopCampaign.AnomalyClaims : p.CoopCampaign.AnomalyClaims.emplace();
    for (auto& c : claims) {
        // One entry per schedule version and week; a repeat widens its mask in place and does not
        // move it to the newest end.
        if (c.ScheduleVersion != version || c.WeekID != week) continue;
        const auto fresh = static_cast<uint8_t>(bits & ~c.TierMask);
        c.TierMask |= bits;
        return fresh;
    }
    claims.push_back({version, week, bits});
    // New claims go to the back, so trimming from the front drops the oldest.
    if (claims.size() > CoopAnomalyClaimWindow)
        claims.erase(claims.begin(), claims.end() - static_cast<ptrdiff_t>(CoopAnomalyClaimWindow));
    return bits;
}

}  // namespace

// The length counts bytes, and only ASCII letters, digits and a few marks pass, independent of
// locale. Both the checks on incoming results and the clean-up of stored data use it, so narrowing
// the set would also drop stored entries on the next normalisation.
bool validBoundedID(std::string_view id, size_t n) {
    if (id.empty() || id.size() > n || isSpace(id.front()) || isSpace(id.back())) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_-.:/").find(c) != std::string_view::npos;
    });
}

// Touches no player data and needs no lock. Everything that can be judged from the result alone is
// refused here, so the apply step can shift by the tier and add the deltas without checking their
// ranges again.
Result<void> validateCoopMatchResult(const CoopMatchResult& r) {
    const Error k(ErrInvalidCoopMatchResult);
    if (!validBoundedID(r.SessionID, 128) || !validBoundedID(r.ResultNonce, 128))
        return Fail(Errorf("%w: missing or malformed session/result nonce", k));
    if (!operationExists(r.OperationID)) return Fail(Errorf("%w: unknown operation %d", k, r.OperationID));
    if (!suiteExists(r.CommandSuiteID)) return Fail(Errorf("%w: unknown Command Suite %q", k, r.CommandSuiteID));
    // Widened so that the formatter gets a plain integer rather than a byte type.
    if (!validDifficulty(r.Difficulty)) return Fail(Errorf("%w: difficulty %d", k, int64_t{r.Difficulty}));
    if (r.XPDelta < 0 || r.XPDelta > 100000) return Fail(Errorf("%w: XP delta %d", k, r.XPDelta));
    if (r.CrystalDelta < 0 || r.CrystalDelta > 100000) return Fail(Errorf("%w: crystal delta %d", k, r.CrystalDelta));
    if (r.Medals > 7) return Fail(Errorf("%w: medal mask %#x", k, int64_t{r.Medals}));
    // A match that was not completed may still bring XP and crystals, but nothing tied to
    // finishing it.
    if (!r.Completed && (r.Medals != 0 || r.Anomaly || !r.StoryFlags.empty() || !r.CosmeticUnlocks.empty()))
        return Fail(Errorf("%w: incomplete match carries completion rewards", k));
    if (r.StoryFlags.size() > 32 || r.CosmeticUnlocks.size() > 32) return Fail(Errorf("%w: too many flag rewards", k));
    for (const auto* list : {&r.StoryFlags, &r.CosmeticUnlocks}) {
        for (const auto& id : *list)
            if (!validBoundedID(id, 96)) return Fail(Errorf("%w: malformed reward ID %q", k, id));
    }
    if (r.Anomaly && (r.Anomaly->ScheduleVersion < 1 || r.Anomaly->ScheduleVersion > 65535 ||
                      !validBoundedID(r.Anomaly->WeekID, 32) || !validDifficulty(r.Anomaly->Tier)))
        return Fail(Errorf("%w: malformed anomaly claim", k));
    return Ok();
}

// Derives the frontier from the clear flags, so the stored number is only a cached result. If 1, 2
// and 4 are marked in order but 3 is not, the frontier becomes 3 and 4 is turned into an assisted
// clear.
void recomputeCoopFrontier(PlayerData& p) {
    int64_t frontier = 1;
    bool unbroken = true;
    auto& ops = mapOf(p.CoopCampaign.Operations);
    for (int64_t n = 1; n <= lastOperation; ++n) {
        auto it = ops.find(n);
        CoopOperationProgress* op = it == ops.end() || !it->second ? nullptr : &*it->second;
        if (unbroken) {
            if (op != nullptr && op->InOrderClear) frontier = n + 1;
            else unbroken = false;
        } else if (op != nullptr && op->InOrderClear) {
            // Without this demotion, clearing the gap later would make the frontier jump over this
            // operation. The clear itself is kept, as assisted.
            op->InOrderClear = false;
            op->AssistedClear = true;
        }
    }
    p.CoopCampaign.NextStoryOperation = frontier;
}

// Returns copies of the keys, so the caller may erase from the map while looping, and in an order
// that does not depend on hashing.
std::vector<std::string> sortedCoopCommandIDs(
    const std::unordered_map<std::string, std::optional<CoopCommandProgress>>& m) {
    std::vector<std::string> ids;
    ids.reserve(m.size());
    for (const auto& [k, v] : m) ids.push_back(k);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Rebuilds an allocation that fits the points earned. Only axes of the matrix are read, so unknown
// names vanish, and zero entries are not stored.
std::unordered_map<std::string, int64_t> canonicalCoopRelayAllocation(const Map<std::string, int64_t>& a,
                                                                      int64_t earned) {
    const auto& matrix = data::CoopRelayMatrix();
    std::unordered_map<std::string, int64_t> out;
    int64_t budget = std::min(matrix.MaxPoints, earned);
    for (const auto& b : matrix.Branches) {
        for (const auto* axis : {&b.FirstAxis, &b.SecondAxis}) {
            int64_t v = std::clamp<int64_t>(valueOf(a, *axis), 0, matrix.MaxPointsPerAxis);
            // The budget is spent in matrix order, so later axes lose out first. With 5 points
            // earned and stored values of 3 and 4, both within the axis limit, the first axis
            // keeps 3 and the second gets 2.
            v = std::min(v, budget);
            if (v <= 0) continue;
            out[*axis] = v;
            budget -= v;
        }
    }
    return out;
}

// Does not look for duplicates; the caller checks first. Past the window the oldest pairs go, so a
// result is recognised as a repeat only while its pair is still in the list.
void appendAppliedResult(List<AppliedMatchResult>& keys, AppliedMatchResult pair) {
    auto& list = keys ? *keys : keys.emplace();
    list.push_back(std::move(pair));
    if (list.size() > CoopAppliedResultWindow)
        list.erase(list.begin(), list.end() - static_cast<ptrdiff_t>(CoopAppliedResultWindow));
}

std::vector<AppliedMatchResult> canonicalAppliedResults(const std::vector<AppliedMatchResult>& list) {
    std::vector<AppliedCoopResult> taken;
    std::set<std::pair<std::string_view, std::string_view>> seen;
    // Goes from newest to oldest so that the window keeps the most recent pairs, and the newest
    // copy of a duplicate. The reversal at the end restores oldest first, which
    // appendAppliedResult relies on when it trims the front.
    for (auto it = list.rbegin(); it != list.rend() && taken.size() < CoopAppliedResultWindow; ++it) {
        if (!validBoundedID(it->SessionID, 128) || !validBoundedID(it->ResultNonce, 128)) continue;
        // The set holds views into the input list, so that list must stay unchanged during the
        // loop.
        if (!seen.emplace(it->SessionID, it->ResultNonce).second) continue;
        taken.push_back(*it);
    }
    std::reverse(taken.begin(), taken.end());
    return taken;
}

std::vector<CoopAnomalyClaim> canonicalCoopAnomalyClaims(const std::vector<CoopAnomalyClaim>& list) {
    std::vector<CoopAnomalyClaim> taken;
    // Does not stop when the window is full: an older entry can still add its tier bits to a week
    // already taken.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // Only the four tier bits count; an entry with none of them set is dropped.
        const uint8_t bits = it->TierMask & 0x0f;
        if (it->ScheduleVersion < 1 || it->ScheduleVersion > 65535 || !validBoundedID(it->WeekID, 32) || bits == 0)
            continue;
        auto same = std::find_if(taken.begin(), taken.end(), [&](const auto& c) {
            return c.ScheduleVersion == it->ScheduleVersion && c.WeekID == it->WeekID;
        });
        if (same != taken.end()) same->TierMask |= bits;
        else if (taken.size() < CoopAnomalyClaimWindow) taken.push_back({it->ScheduleVersion, it->WeekID, bits});
    }
    std::reverse(taken.begin(), taken.end());
    return taken;
}

// Brings stored co-op progress into the form the writes rely on: maps present, values in range,
// unknown operations and suites gone. Each write runs it under the exclusive lock before its own
// change. The order matters, since later steps use values that earlier ones have repaired.
void initCoopProgress(PlayerData& p) {
    if (p.Version < 2) p.Version = 2;
    auto& camp = p.CoopCampaign;
    auto& ops = mapOf(camp.Operations);
    mapOf(camp.StoryFlags);
    mapOf(camp.CosmeticUnlocks);
    for (auto it = ops.begin(); it != ops.end();) {
        if (!operationExists(it->first)) {
            it = ops.erase(it);
            continue;
        }
        if (!it->second) it->second.emplace();
        auto& medals = mapOf(it->second->DifficultyMedals);
        // Entries without a known medal bit go first; the loop after it strips stray bits from
        // those that stay.
        std::erase_if(medals, [](auto& e) { return !validDifficulty(e.first) || (e.second & 7) == 0; });
        for (auto& [d, mask] : medals) mask &= 7;
        ++it;
    }
    normaliseFlagSet(camp.StoryFlags);
    normaliseFlagSet(camp.CosmeticUnlocks);
    // Comes after unknown operations are removed and empty slots filled, so the frontier is
    // counted on cleaned entries.
    recomputeCoopFrontier(p);
    if (camp.AnomalyClaims) camp.AnomalyClaims = canonicalCoopAnomalyClaims(*camp.AnomalyClaims);
    auto& suites = mapOf(p.CoopCommands);
    // Must precede the points calculation, which would otherwise start from an XP value out of
    // range.
    p.CoopRelayXP = clampRelayXP(p.CoopRelayXP);
    if (p.CoopRelayXP > 0) p.CoopRelayUnlocked = true;
    // Each suite is checked against the full number of points; suites do not share one budget.
    const int64_t earned = data::CoopRelayPointsFromXP(p.CoopRelayXP);
    // Loops over a copied list because the body erases from the map.
    for (const auto& id : sortedCoopCommandIDs(suites)) {
        if (!suiteExists(id)) {
            suites.erase(id);
            continue;
        }
        auto& c = ensureCommand(p, id);
        c.CurrentCycleXP = std::clamp<int64_t>(c.CurrentCycleXP, 0, CoopCommandMaxCycleXP);
        // Either a full cycle or a past recommission shows that the cap was once reached, so the
        // Relay stays open after the cycle XP has gone back to 0.
        if (c.CurrentCycleXP == CoopCommandMaxCycleXP || c.RecommissionCount > 0) p.CoopRelayUnlocked = true;
        // Has to be clamped before the filter below, which decides by this count which Variations
        // may stay.
        c.RecommissionCount = std::clamp<int64_t>(c.RecommissionCount, 0, CoopMaxRecommissions);
        std::erase_if(*c.UnlockedVariations, [&](const auto& e) {
            if (!e.second) return true;
            const auto v = data::GetCoopVariation(e.first);
            return !v || v->SuiteID != id || !data::CoopVariationUnlocked(e.first, c.RecommissionCount);
        });
        // Runs after the filter, so an active Variation that was just removed is cleared too.
        if (!c.ActiveVariation.empty() && !valueOf(c.UnlockedVariations, c.ActiveVariation)) c.ActiveVariation.clear();
        c.RelayAllocation = canonicalCoopRelayAllocation(c.RelayAllocation, earned);
    }
    if (p.AppliedCoopResults) p.AppliedCoopResults = canonicalAppliedResults(*p.AppliedCoopResults);
}

// ---- reads ----

CoopCommandProgress Manager::GetCoopCommandProgress(const std::string& suite) const {
    std::shared_lock l(mu);
    if (const auto* c = commandOf(*data, suite)) {
        CoopCommandProgress out = *c;
        mapOf(out.UnlockedVariations);
        mapOf(out.RelayAllocation);
        return out;
    }
    CoopCommandProgress zero;
    zero.UnlockedVariations.emplace();
    zero.RelayAllocation.emplace();
    return zero;
}

// Reads may run before any normalisation, so a negative stored value is reported as 0.
int64_t Manager::GetCoopCommandXP(const std::string& suite) const {
    std::shared_lock l(mu);
    const auto* c = commandOf(*data, suite);
    return c != nullptr && c->CurrentCycleXP > 0 ? c->CurrentCycleXP : 0;
}

int64_t Manager::GetCoopCommandRank(const std::string& suite) const {
    return data::CoopCommandRankFromXP(GetCoopCommandXP(suite));
}

// Derives rank and remainder from a single XP read, so they always belong together. At rank 15
// there is no next rank and the result is 0 with true.
std::pair<int64_t, bool> Manager::GetCoopCommandXPToNextRank(const std::string& suite) const {
    const int64_t xp = GetCoopCommandXP(suite);
    const int64_t rank = data::CoopCommandRankFromXP(xp);
    if (rank >= 15) return {0, true};
    return {data::CoopCommandXPForRank(rank + 1) - xp, false};
}

int64_t Manager::GetCoopCommandRecommissionCount(const std::string& suite) const {
    std::shared_lock l(mu);
    const auto* c = commandOf(*data, suite);
    return c != nullptr && c->RecommissionCount > 0 ? c->RecommissionCount : 0;
}

std::string Manager::GetActiveCoopVariation(const std::string& suite) const {
    std::shared_lock l(mu);
    const auto* c = commandOf(*data, suite);
    return c != nullptr ? c->ActiveVariation : std::string();
}

bool Manager::IsCoopVariationUnlocked(const std::string& suite, const std::string& variation) const {
    std::shared_lock l(mu);
    const auto* c = commandOf(*data, suite);
    return c != nullptr && valueOf(c->UnlockedVariations, variation);
}

namespace {
// Splits an optional list into a list and a flag, so that an empty list that was found differs
// from none found.
template <class T>
std::pair<std::vector<T>, bool> found(std::optional<std::vector<T>> v) {
    if (!v) return {{}, false};
    return {std::move(*v), true};
}
}  // namespace

// Holds no lock itself, because GetCoopCommandRank takes it further down. An unknown suite gives
// false instead of being treated as one with no XP.
std::pair<std::vector<data::CoopUnlockPackage>, bool> Manager::GetCoopCommandUnlockedPackages(
    const std::string& suite) const {
    if (!suiteExists(suite)) return {{}, false};
    return found(data::CoopCommandUnlockedPackages(suite, GetCoopCommandRank(suite)));
}

std::pair<std::vector<data::TowerID>, bool> Manager::GetCoopCommandUnlockedTowers(const std::string& suite) const {
    if (!suiteExists(suite)) return {{}, false};
    return found(data::CoopCommandUnlockedTowers(suite, GetCoopCommandRank(suite)));
}

std::pair<std::vector<data::ARIAAbilityType>, bool> Manager::GetCoopCommandUnlockedARIA(
    const std::string& suite) const {
    if (!suiteExists(suite)) return {{}, false};
    return found(data::CoopCommandUnlockedARIA(suite, GetCoopCommandRank(suite)));
}

int64_t Manager::GetCoopCommandLoadoutSlots(const std::string& suite) const {
    if (!suiteExists(suite)) return 0;
    return data::CoopCommandLoadoutSlots(GetCoopCommandRank(suite));
}

bool Manager::IsCoopRelayMatrixUnlocked() const {
    std::shared_lock l(mu);
    return data->CoopRelayUnlocked;
}

int64_t Manager::GetCoopRelayXP() const {
    std::shared_lock l(mu);
    return std::max<int64_t>(data->CoopRelayXP, 0);
}

int64_t Manager::GetCoopRelayPoints() const { return data::CoopRelayPointsFromXP(GetCoopRelayXP()); }

// An unknown suite or one without an allocation gives an empty map; the result is a copy.
std::unordered_map<std::string, int64_t> Manager::GetCoopRelayAllocation(const std::string& suite) const {
    std::shared_lock l(mu);
    const auto* c = commandOf(*data, suite);
    return c != nullptr && c->RelayAllocation ? *c->RelayAllocation : std::unordered_map<std::string, int64_t>{};
}

int64_t Manager::GetCoopStoryFrontier() const {
    std::shared_lock l(mu);
    return frontierOf(*data);
}

CoopCampaignProgress Manager::GetCoopCampaignProgress() const {
    std::shared_lock l(mu);
    return data->CoopCampaign;
}

// True only when the frontier has passed 12, so assisted clears alone never complete the campaign.
bool Manager::IsCoopCampaignComplete() const { return GetCoopStoryFrontier() > lastOperation; }

// Operations before the frontier count as unlocked too. An assisted clear further ahead does not
// unlock its operation here, though it does unlock the replay.
bool Manager::IsCoopStoryOperationUnlocked(int64_t op) const {
    return operationExists(op) && GetCoopStoryFrontier() >= op;
}

bool Manager::IsCoopWeeklyAnomalyUnlocked() const { return IsCoopCampaignComplete(); }

bool Manager::HasAppliedCoopResult(const std::string& session, const std::string& nonce) const {
    std::shared_lock l(mu);
    return appliedLocked(*data, session, nonce);
}

CoopOperationProgress Manager::GetCoopOperationProgress(int64_t op) const {
    std::shared_lock l(mu);
    CoopOperationProgress out;
    if (const auto* o = operationOf(*data, op)) out = *o;
    mapOf(out.DifficultyMedals);
    return out;
}

bool Manager::IsCoopOperationCleared(int64_t op) const {
    std::shared_lock l(mu);
    const auto* o = operationOf(*data, op);
    return o != nullptr && (o->InOrderClear || o->AssistedClear);
}

bool Manager::IsCoopOperationReplayUnlocked(int64_t op) const { return IsCoopOperationCleared(op); }

uint8_t Manager::GetCoopOperationMedals(int64_t op, uint8_t difficulty) const {
    std::shared_lock l(mu);
    const auto* o = operationOf(*data, op);
    return o != nullptr ? static_cast<uint8_t>(valueOf(o->DifficultyMedals, difficulty) & 7) : 0;
}

// Bit 1 is the one set on any clear, so it tells whether a difficulty was beaten. With clears on 2
// and 4 the answer is 4; 0 means none.
uint8_t Manager::GetHighestCoopDifficulty(int64_t op) const {
    std::shared_lock l(mu);
    const auto* o = operationOf(*data, op);
    if (o == nullptr) return 0;
    for (uint8_t d = 4; d >= 1; --d)
        if (valueOf(o->DifficultyMedals, d) & 1) return d;
    return 0;
}

bool Manager::HasCoopStoryFlag(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->CoopCampaign.StoryFlags, id);
}

bool Manager::HasCoopCosmetic(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->CoopCampaign.CosmeticUnlocks, id);
}

bool Manager::IsCoopAnomalyTierClaimed(int64_t version, const std::string& week, uint8_t tier) const {
    // Keeps the shift below in range: tier 1 reads bit 0 and tier 4 reads bit 3.
    if (tier < 1 || tier > 4) return false;
    std::shared_lock l(mu);
    const auto& claims = data->CoopCampaign.AnomalyClaims;
    if (!claims) return false;
    // The first entry for the version and week decides, which is enough because claims are merged
    // into one entry per week.
    for (const auto& c : *claims)
        if (c.ScheduleVersion == version && c.WeekID == week) return (c.TierMask >> (tier - 1)) & 1;
    return false;
}

// ---- writes ----

std::pair<CoopResultApplication, Result<void>> Manager::ApplyCoopMatchResult(const CoopMatchResult& r) {
    CoopResultApplication app;
    // Refused before the lock is taken, so an invalid result leaves the player data untouched.
    if (auto v = validateCoopMatchResult(r); !v) return {app, Fail(v.error())};
    {
        std::unique_lock l(mu);
        PlayerData& p = *data;
        // Comes before the frontier is read, because normalising can move it.
        initCoopProgress(p);
        app.FrontierBefore = frontierOf(p);
        // A repeat is a success without awards, so a caller may send the same result again. It
        // returns before the save request.
        if (appliedLocked(p, r.SessionID, r.ResultNonce)) {
            app.Duplicate = true;
            app.FrontierAfter = app.FrontierBefore;
            return {app, Ok()};
        }
        // Checked before anything is granted, so a refusal never leaves half of the rewards
        // behind. The pair is not recorded either.
        if (r.CrystalDelta > 0 && p.Crystals > std::numeric_limits<int64_t>::max() - r.CrystalDelta)
            return {CoopResultApplication{}, Fail(Errorf("%w: crystal balance overflow", Error(ErrInvalidCoopMatchResult)))};
        auto& c = ensureCommand(p, r.CommandSuiteID);
        // Taken before the XP goes in; the new rank is read afterwards, so the caller can see a
        // rank-up.
        app.PreviousRank = data::CoopCommandRankFromXP(c.CurrentCycleXP);
        std::tie(app.CommandXPAwarded, app.RelayXPAwarded) = applyXPLocked(p, c, r.XPDelta);
        app.NewRank = data::CoopCommandRankFromXP(c.CurrentCycleXP);
        if (r.CrystalDelta > 0) {
            p.Crystals += r.CrystalDelta;
            app.CrystalAwarded = r.CrystalDelta;
        }
        if (r.Completed) {
            // An anomaly match claims its tiers instead of clearing the operation: it gives no
            // medals and leaves the frontier alone.
            if (r.Anomaly) {
                app.NewAnomalyTierMask =
                    applyAnomalyClaimLocked(p, r.Anomaly->ScheduleVersion, r.Anomaly->WeekID, r.Anomaly->Tier);
            } else {
                applyOperationClearLocked(p, r, app);
            }
            for (const auto& f : r.StoryFlags) mapOf(p.CoopCampaign.StoryFlags)[f] = true;
            for (const auto& f : r.CosmeticUnlocks) mapOf(p.CoopCampaign.CosmeticUnlocks)[f] = true;
        }
        // Recorded for incomplete matches as well, so their XP and crystals can't be granted twice
        // by a repeat.
        appendAppliedResult(p.AppliedCoopResults, {r.SessionID, r.ResultNonce});
        app.Applied = true;
        app.FrontierAfter = frontierOf(p);
    }
    // Requested after the block has released the lock.
    requestSave();
    return {app, Ok()};
}

std::pair<CoopResultApplication, Result<void>> Manager::ApplyCoopMatchResultDurable(const CoopMatchResult& r) {
    // Without a slot the write below has no file to reach and would report
    // success for a result that is gone with the process.
    if (GetActiveSlot() < 0)
        return {CoopResultApplication{}, Fail(Errorf("%w: no active profile slot", Error(ErrCoopResultNotPersisted)))};
    // Changes memory first and writes the slot afterwards. If that write fails the result stays
    // applied in memory, and a second call finds it as a duplicate and goes straight to the write.
    auto [app, err] = ApplyCoopMatchResult(r);
    if (!err) return {app, std::move(err)};
    // Duplicates write too: a repeat after a failed write is how the caller
    // gets its result onto the disk.
    if (!flushCurrent()) return {app, Fail(Error(ErrCoopResultNotPersisted))};
    return {app, Ok()};
}

// Carries no session or nonce, so each call grants XP again. The pair returned is the suite's
// share and the Relay's share.
Result<std::pair<int64_t, int64_t>> Manager::AddCoopCommandXP(const std::string& suite, int64_t xp) {
    if (!suiteExists(suite) || xp < 0 || xp > 100000)
        return Fail(Errorf("%w: Command Suite %q XP %d", Error(ErrInvalidCoopProgression), suite, xp));
    std::pair<int64_t, int64_t> awarded;
    {
        std::unique_lock l(mu);
        initCoopProgress(*data);
        awarded = applyXPLocked(*data, ensureCommand(*data, suite), xp);
    }
    // With both at their caps, or with 0 XP, nothing was awarded and no save is asked for.
    if (awarded.first > 0 || awarded.second > 0) requestSave();
    return awarded;
}

// Trades a full cycle for one Variation. The check that the Variation belongs to the suite also
// rejects unknown Variations, before the lock is taken.
Result<void> Manager::RecommissionCoopCommand(const std::string& suite, const std::string& variation) {
    const Error k(ErrInvalidCoopProgression);
    const auto v = data::GetCoopVariation(variation);
    if (!v || v->SuiteID != suite) return Fail(Errorf("%w: Variation %q does not belong to %q", k, variation, suite));
    {
        std::unique_lock l(mu);
        initCoopProgress(*data);
        auto& c = ensureCommand(*data, suite);
        if (data::CoopCommandRankFromXP(c.CurrentCycleXP) != 15) {
            // The message is built after unlocking, so formatting does not hold up other threads.
            l.unlock();
            return Fail(Errorf("%w: Command Suite %q is not rank %d", k, suite, 15));
        }
        // Tests against the count this recommission would reach. On the first one, with the count
        // at 0, the Variation must be unlocked at 1 and not be owned yet.
        if (valueOf(c.UnlockedVariations, variation) || !data::CoopVariationUnlocked(variation, c.RecommissionCount + 1)) {
            l.unlock();
            return Fail(Errorf("%w: Variation %q is already unlocked or not next", k, variation));
        }
        // Only the cycle starts over, which drops the rank. Earlier Variations, the active one and
        // the Relay allocation stay.
        c.CurrentCycleXP = 0;
        c.RecommissionCount = addCount(c.RecommissionCount, int64_t{1});
        mapOf(c.UnlockedVariations)[variation] = true;
    }
    requestSave();
    return Ok();
}

Result<void> Manager::SetActiveCoopVariation(const std::string& suite, const std::string& variation) {
    const Error k(ErrInvalidCoopProgression);
    if (!suiteExists(suite)) return Fail(Errorf("%w: unknown Command Suite %q", k, suite));
    {
        std::unique_lock l(mu);
        initCoopProgress(*data);
        auto& c = ensureCommand(*data, suite);
        // An empty name skips the ownership check and switches the active Variation off.
        if (!variation.empty()) {
            const auto v = data::GetCoopVariation(variation);
            if (!v || v->SuiteID != suite || !valueOf(c.UnlockedVariations, variation)) {
                l.unlock();
                return Fail(Errorf("%w: Variation %q is not unlocked for %q", k, variation, suite));
            }
        }
        c.ActiveVariation = variation;
    }
    requestSave();
    return Ok();
}

Result<void> Manager::SetCoopRelayAllocation(const std::string& suite,
                                             const std::optional<std::unordered_map<std::string, int64_t>>& allocation) {
    const Error k(ErrInvalidCoopProgression);
    if (!suiteExists(suite)) return Fail(Errorf("%w: unknown Command Suite %q", k, suite));
    // No allocation is treated as an empty one, which takes all points back. The copy is made
    // before locking and moved in at the end.
    std::unordered_map<std::string, int64_t> copy = allocation.value_or(std::unordered_map<std::string, int64_t>{});
    {
        std::unique_lock l(mu);
        initCoopProgress(*data);
        const int64_t earned = data::CoopRelayPointsFromXP(data->CoopRelayXP);
        // A request that does not fit is refused as a whole, whereas stored data is trimmed to fit
        // by canonicalCoopRelayAllocation.
        if (auto v = data::ValidateCoopRelayAllocation(copy, earned); !v) {
            l.unlock();
            return Fail(Errorf("%w: %v", k, v.error()));
        }
        // Replaces the whole allocation, so axes that the request leaves out lose their points.
        ensureCommand(*data, suite).RelayAllocation = std::move(copy);
    }
    requestSave();
    return Ok();
}

}  // namespace hw::save
