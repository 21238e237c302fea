// The versus career: match results applied once each, XP and rank, match
// counters, tower mastery and the cosmetic unlocks of the rank.

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <utility>

#include "internal/core/format.hpp"
#include "internal/save/ledger_util.hpp"
#include "internal/save/manager.hpp"
#include "internal/save/coop_ledger.hpp"
#include "internal/save/versus_career.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::save {
using namespace ledger;

const ErrorCode ErrInvalidVersusMatchResult{"invalid VS match result"};
const ErrorCode ErrVersusResultNotPersisted{"VS match result was not persisted"};

namespace {

// The roster is built on the first call and kept for the life of the process, so later calls only
// scan it.
bool inVersusRoster(std::string_view tower) {
    static const auto roster = versus::DefaultProductionVersusRules().TowerRoster;
    return std::find(roster.begin(), roster.end(), tower) != roster.end();
}

// Both halves must match: one session may produce several results, told apart by their nonce.
bool samePair(const AppliedVersusResult& a, const AppliedVersusResult& b) {
    return a.SessionID == b.SessionID && a.ResultNonce == b.ResultNonce;
}

}  // namespace

bool validVersusResultIdentifier(std::string_view id) { return validBoundedID(id, 128); }

// The first failing check ends the run, so a result with several faults is reported for one of
// them. Nothing is changed here, which lets ApplyVersusMatchResult refuse a result before it takes
// the lock. Each refusal wraps ErrInvalidVersusMatchResult, so a caller can match the kind and
// still read the detail.
Result<void> validateVersusMatchResult(const VersusMatchResult& r) {
    const auto k = [] { return Error(ErrInvalidVersusMatchResult); };  // made only on failure
    if (!validVersusResultIdentifier(r.SessionID) || !validVersusResultIdentifier(r.ResultNonce))
        return Fail(Errorf("%w: malformed session/result nonce", k()));
    if (!versus::Valid(r.Outcome)) return Fail(Errorf("%w: outcome %d", k(), static_cast<int>(r.Outcome)));
    if (r.XPDelta < 0 || r.XPDelta > 100000) return Fail(Errorf("%w: XP delta %d", k(), r.XPDelta));
    if (r.TowerMastery) {
        // The count is tested before the names, so a map of 17 unknown towers is refused for its
        // size without a roster lookup.
        if (r.TowerMastery->size() > 16) return Fail(Errorf("%w: tower mastery entries %d", k(), r.TowerMastery->size()));
        // A sorted map: when several entries are wrong, the first by name is named.
        for (const auto& [tower, v] : *r.TowerMastery) {
            if (!inVersusRoster(tower) || v < 0 || v > 100000)
                return Fail(Errorf("%w: tower mastery %q=%d", k(), tower, v));
        }
    }
    return Ok();
}

std::vector<AppliedVersusResult> canonicalAppliedVersusResults(const std::vector<AppliedVersusResult>& list) {
    return canonicalAppliedResults(list);
}

void initVersusCareer(PlayerData& p) {
    auto& c = p.VersusCareer;
    auto& mastery = mapOf(c.TowerMastery);
    auto& unlocks = mapOf(c.CosmeticUnlocks);
    c.XP = std::clamp<int64_t>(c.XP, 0, VersusCareerMaxXP);
    if (c.Matches < 0) c.Matches = 0;
    // The order matters: Matches bounds Wins, and both bound Draws. With 10 matches, 12 wins and 3
    // draws, Wins falls to 0 and Draws stays 3, because 3 fits in 10 - 0.
    if (c.Wins < 0 || c.Wins > c.Matches) c.Wins = 0;
    if (c.Draws < 0 || c.Draws > c.Matches - c.Wins) c.Draws = 0;
    std::erase_if(mastery, [](const auto& e) { return !inVersusRoster(e.first) || e.second < 0; });
    const auto earned = versus::VersusCareerUnlocksThroughRank(versus::VersusCareerRankFromXP(c.XP));
    const auto isEarned = [&](const std::string& id) {
        return std::any_of(earned.begin(), earned.end(), [&](const auto& u) { return u.ID == id; });
    };
    // The unlocks follow from XP alone: false and unearned entries go, then each earned one is
    // set, including those the profile lacked.
    std::erase_if(unlocks, [&](const auto& e) { return !e.second || !isEarned(e.first); });
    for (const auto& u : earned) unlocks[u.ID] = true;
    if (p.AppliedVersusResults) p.AppliedVersusResults = canonicalAppliedVersusResults(*p.AppliedVersusResults);
}

// The duplicate check, the rewards and the record of the pair share one hold of the write lock, so
// two threads bringing the same result cannot both count it. A duplicate returns early and
// requests no save.
Result<VersusResultApplication> Manager::ApplyVersusMatchResult(const VersusMatchResult& r) {
    VersusResultApplication app;
    if (auto v = validateVersusMatchResult(r); !v) return Fail(v.error());
    {
        std::unique_lock l(mu);
        PlayerData& p = *data;
        initVersusCareer(p);
        auto& c = p.VersusCareer;
        app.PreviousXP = c.XP;
        app.PreviousRank = versus::VersusCareerRankFromXP(c.XP);
        const AppliedVersusResult pair{r.SessionID, r.ResultNonce};
        if (p.AppliedVersusResults &&
            std::any_of(p.AppliedVersusResults->begin(), p.AppliedVersusResults->end(),
                        [&](const auto& a) { return samePair(a, pair); })) {
            app.Duplicate = true;
            app.NewXP = app.PreviousXP;
            app.NewRank = app.PreviousRank;
            return app;
        }
        // Only what fits under the cap is awarded: at 2500 XP with a cap of 33000, an offer of
        // 100000 gives 30500. XPAwarded reports the amount added, not the amount offered.
        app.XPAwarded = std::clamp<int64_t>(r.XPDelta, 0, std::max<int64_t>(VersusCareerMaxXP - c.XP, 0));
        c.XP = addCount(c.XP, app.XPAwarded);
        app.NewXP = c.XP;
        c.Matches = addCount(c.Matches, int64_t{1});
        if (r.Outcome == versus::VersusCareerOutcome::Draw) c.Draws = addCount(c.Draws, int64_t{1});
        if (r.Outcome == versus::VersusCareerOutcome::Win) c.Wins = addCount(c.Wins, int64_t{1});
        if (r.TowerMastery) {
            auto& awarded = app.TowerMasteryAwarded.emplace();
            auto& mastery = mapOf(c.TowerMastery);
            for (const auto& [tower, offered] : *r.TowerMastery) {
                int64_t& total = mastery[tower];
                // The room left is worked out before adding, so the sum cannot overflow: a total
                // of INT64_MAX - 3 offered 10 takes 3. The subtraction needs total to be
                // non-negative, which holds because initVersusCareer dropped negative entries and
                // a new key starts at 0.
                const int64_t add = std::min(offered, std::numeric_limits<int64_t>::max() - total);
                total += add;
                awarded[tower] = add;
            }
        }
        app.NewRank = versus::VersusCareerRankFromXP(c.XP);
        auto& unlocks = mapOf(c.CosmeticUnlocks);
        for (const auto& u : versus::VersusCareerUnlocks()) {
            // Looks at ranks above the previous one up to and including the new one: from rank 1
            // to 3 that is 2 and 3.
            if (u.Rank <= app.PreviousRank || u.Rank > app.NewRank || valueOf(c.CosmeticUnlocks, u.ID)) continue;
            unlocks[u.ID] = true;
            app.NewCosmeticUnlocks.push_back(u.ID);
        }
        // Recorded under the same lock as the rewards, so a saved snapshot never holds the XP
        // without the pair that stops it from counting twice.
        appendAppliedResult(p.AppliedVersusResults, pair);
        app.Applied = true;
    }
    requestSave();
    return app;
}

// Writes on the calling thread instead of leaving it to the worker. When the write fails, the
// application is still returned beside the error, because the reward already stands in memory.
std::pair<VersusResultApplication, Result<void>> Manager::ApplyVersusMatchResultDurable(const VersusMatchResult& r) {
    auto applied = ApplyVersusMatchResult(r);
    if (!applied) return {VersusResultApplication{}, Fail(applied.error())};
    // Duplicates write too: a repeat after a failed write is how the caller
    // gets its result onto the disk.
    if (!flushCurrent()) return {*applied, Fail(Error(ErrVersusResultNotPersisted))};
    return {*applied, Ok()};
}

VersusCareerProgress Manager::GetVersusCareerProgress() const {
    std::shared_lock l(mu);
    return data->VersusCareer;
}

int64_t Manager::GetVersusCareerRank() const {
    int64_t xp;
    {
        std::shared_lock l(mu);
        xp = data->VersusCareer.XP;
    }
    // The rank is computed from a copy, after the lock is released.
    return versus::VersusCareerRankFromXP(xp);
}

}  // namespace hw::save
