/*
 * Moves both seats' co-op claims on after a settled result. advanceCoopSessionCommand adds the XP,
 * derives the rank from the new total, then rebuilds what depends on the rank: packages first,
 * then the tower loadout. applyResultToSessionProfiles runs it for each seat, adds the victory
 * claims on top, and sends every changed snapshot through the sanitiser before it counts. No state
 * is kept between calls.
 */
#include "internal/coop/session.hpp"

#include <algorithm>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/coop_rules.hpp"
#include "internal/multiplayer/duet.hpp"

namespace hw::coop {

namespace {

// Ranks below 4 get 3 slots, 4 to 9 get 4, and 10 upwards get 5.
size_t loadoutSize(int64_t rank) { return rank < 4 ? 3 : rank < 10 ? 4 : 5; }

}  // namespace

// Works on a copy of the claim, so p is unchanged on success and on failure. The stored rank is
// ignored: XP 2200 plus 1400 gives 3600, and the rank comes from that sum alone.
Result<multiplayer::ProfileSnapshot> advanceCoopSessionCommand(int32_t xpDelta, const multiplayer::ProfileSnapshot& p) {
    if (!p.Coop) return Fail(Error("DUET session profile is missing a Command Suite"));
    if (xpDelta < 0) return Fail(Error("DUET session XP delta is negative"));
    multiplayer::CoopCommandProfile c = *p.Coop;
    // The sum is made in 64 bits, so a large int32 delta cannot overflow it before the clamp. XP
    // past the cap is dropped: 9000 plus 500 ends at 9100.
    c.ClaimedXP = std::clamp<int64_t>(c.ClaimedXP + xpDelta, 0, SessionXPCap);
    c.Rank = 1;
    // Runs from the top down so that the first threshold met is the highest rank earned; rank 1
    // stands when none is met.
    for (int64_t r = 15; r >= 2; --r)
        if (data::CoopCommandXPForRank(r) <= c.ClaimedXP) {
            c.Rank = r;
            break;
        }
    auto packages = data::CoopCommandUnlockedPackages(c.SuiteID, c.Rank);
    if (!packages) return Fail(Errorf("DUET session profile has unknown Command Suite %q", c.SuiteID));
    std::vector<std::string> ids;
    for (const auto& pkg : *packages) ids.push_back(pkg.ID);
    // The list is replaced, not extended, and keeps the data's order, because
    // resolveCoopCommandRuntime compares it position by position.
    c.PackageIDs = std::move(ids);
    auto towers = data::CoopCommandUnlockedTowers(c.SuiteID, c.Rank);
    if (!towers) return Fail(Errorf("DUET session profile has no roster for %q", c.SuiteID));
    std::vector<std::string> loadout = c.TowerLoadout.value_or(std::vector<std::string>{});
    const size_t size = loadoutSize(c.Rank);
    // Towers already chosen keep their slots and order; only free slots are filled, in roster
    // order and without duplicates. Nothing is removed, so a loadout too long for the rank fails
    // below just as one that cannot be filled does.
    for (const auto& t : *towers)
        if (loadout.size() < size && std::find(loadout.begin(), loadout.end(), t) == loadout.end()) loadout.push_back(t);
    if (loadout.size() != size) return Fail(Errorf("DUET session profile cannot fill %d loadout slots", int64_t(size)));
    c.TowerLoadout = std::move(loadout);
    // Only the co-op claim is carried over; the other fields of p do not reach the result.
    multiplayer::ProfileSnapshot out;
    out.Coop = std::move(c);
    return multiplayer::SanitizeDuetProfileSnapshot(out);
}

Result<void> applyResultToSessionProfiles(const terminalResult& r,
                                          std::array<multiplayer::ProfileSnapshot, 2>& profiles) {
    std::array<multiplayer::ProfileSnapshot, 2> next;
    for (int seat = 0; seat < 2; ++seat) {
        auto advanced = advanceCoopSessionCommand(r.Seats[size_t(seat)].XPDelta, profiles[size_t(seat)]);
        if (!advanced) return Fail(Errorf("refresh DUET session profile for seat %d: %w", seat, advanced.error()));
        // A defeat still moves XP and rank on, but records no clear, medals or frontier.
        if (r.Victory && advanced->Coop) {
            auto& c = *advanced->Coop;
            if (!c.OperationCleared(r.OperationID)) {
                c.ClearedOperations.push_back(r.OperationID);
                std::sort(c.ClearedOperations.begin(), c.ClearedOperations.end());
            }
            // Only the low three bits count as medals.
            const uint8_t medals = r.Medals & 7;
            auto claim = std::find_if(c.OperationMedals.begin(), c.OperationMedals.end(), [&](const auto& m) {
                return m.OperationID == r.OperationID && m.Difficulty == r.Difficulty;
            });
            if (claim != c.OperationMedals.end()) {
                // Medals merge by OR, so a weaker replay takes none away: 3 then 5 leaves 7.
                claim->Medals |= medals;
            } else {
                multiplayer::CoopOperationMedalClaim m;
                m.OperationID = r.OperationID, m.Difficulty = r.Difficulty, m.Medals = medals;
                c.OperationMedals.push_back(m);
                // Ordered by operation, then difficulty, the same pair that identifies a claim.
                std::sort(c.OperationMedals.begin(), c.OperationMedals.end(), [](const auto& a, const auto& b) {
                    return a.OperationID != b.OperationID ? a.OperationID < b.OperationID : a.Difficulty < b.Difficulty;
                });
            }
            while (c.StoryFrontier <= 12 && c.OperationCleared(c.StoryFrontier)) ++c.StoryFrontier;
            // The claims were added after the first sanitising, so the snapshot has to pass it
            // again.
            auto sealed = multiplayer::SanitizeDuetProfileSnapshot(*advanced);
            if (!sealed) return Fail(Errorf("seal DUET session claims for seat %d: %w", seat, sealed.error()));
            advanced = std::move(sealed);
        }
        next[size_t(seat)] = std::move(*advanced);
    }
    // Reached only once both seats have succeeded, which is what keeps an error in seat 1 from
    // leaving seat 0 advanced.
    profiles = std::move(next);
    return Ok();
}

}  // namespace hw::coop
