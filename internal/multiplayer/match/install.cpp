/*
 * Decides whether a decoded full sync may be installed, changing no state itself: both checks
 * return Ok or a failure that names the first broken rule. The binding check compares the
 * payload's identity with the link and the last install. The tower check walks the records in
 * order and indexes them by id, then uses that index to resolve each seat's undo and the highest
 * id to bound the next one. Content rules come from the context's callbacks, and once there are
 * towers those other than rosterAllows must be set.
 */
#include "internal/multiplayer/match/install.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "internal/core/format.hpp"
#include "internal/multiplayer/match/canonical.hpp"

namespace hw::multiplayer::match {

Result<void> checkFullSyncBinding(const FullSyncPayload& p, const FullSyncBinding& b) {
    // A zero link epoch or zero installed value skips its comparison, but zeros in the payload are
    // refused. Transfer ids must grow while the epoch may repeat: after transfer 5 in epoch 3,
    // transfer 6 in epoch 3 passes and transfer 5 in epoch 4 does not.
    const bool ok = p.TransferID != 0 && p.ResumeEpoch != 0 && p.StateFrame != 0 &&
                    (b.linkEpoch == 0 || b.linkEpoch == p.ResumeEpoch) && p.SeatID == b.localSeat && p.SeatID == 1 &&
                    (b.installedTransferID == 0 || b.installedTransferID < p.TransferID) &&
                    (b.installedEpoch == 0 || b.installedEpoch <= p.ResumeEpoch);
    if (!ok) {
        return Fail(Errorf("[MP Client] rejected stale or misbound full sync transfer=%d epoch=%d seat=%d", p.TransferID,
                           p.ResumeEpoch, p.SeatID));
    }
    return Ok();
}

namespace {

bool malformed(const TowerSync& t, const TowerCheckContext& ctx, bool seen) {
    const int64_t maxFilter = ctx.gameMode == 8 ? 3 : 2;
    if (t.ID == 0 || t.ID > 2147483647u || seen || !ctx.knownTower(t.DefID)) return true;
    if (t.Level < 0 || t.Level > 3 || t.XPLevel < 1 || t.XPLevel > 5 || t.XP < 0 || t.XP > 1000000000) return true;
    if (t.TargetingMode < -1 || t.TargetingMode > 8 || t.TargetFilter < 0 || t.TargetFilter > maxFilter) return true;
    if (t.AvailableModes.size() > 8 || !ctx.isModeName(t.ActiveMode)) return true;
    if (t.CorruptionEffect < 0 || t.CorruptionEffect > 15 || t.CorruptionDepth < 0 || t.CorruptionDepth > 2) return true;
    if (!boundedCanonicalNetworkPoint(t.PosX, t.PosY)) return true;
    return t.DefID == "sentinel" && !std::isfinite(t.SentinelFacing);
}

}  // namespace

Result<void> checkFullSyncTowers(const FullSyncPayload& p, const TowerCheckContext& ctx) {
    // Gives the reference below an empty list to bind to when the payload carries no towers; the
    // undo and next-id rules still run then.
    static const std::vector<TowerSync> none;
    const auto& towers = p.Towers ? *p.Towers : none;
    if (towers.size() > FullSyncMaxTowers || (ctx.frozenTowerCapacity && towers.size() > *ctx.frozenTowerCapacity)) {
        return Fail(Errorf("[MP Client] rejected oversized full sync tower set: %d", towers.size()));
    }
    std::map<uint32_t, const TowerSync*> byID;
    uint32_t highest = 0;
    for (const auto& t : towers) {
        if (t.OwnerID > 1) return Fail(Errorf("[MP Client] rejected full sync tower %d with owner %d", t.ID, t.OwnerID));
        // The id is looked up before it is indexed further down, so the second record with the
        // same id is the one refused.
        if (malformed(t, ctx, byID.contains(t.ID))) {
            return Fail(Errorf("[MP Client] rejected malformed full sync tower %d", t.ID));
        }
        if (t.MissionReserve != ctx.usesMissionReserve(t.OwnerID, t.DefID)) {
            return Fail(Errorf("[MP Client] rejected full sync tower %d with mismatched mission-reserve provenance", t.ID));
        }
        if (ctx.isHero(t.DefID)) {
            if (t.HeroLevel < 1 || t.HeroLevel > 20 || t.HeroXPEarned < 0 || t.HeroXPEarned > 1000000000 ||
                t.HeroKills < 0 || t.HeroKills > 1000000000) {
                return Fail(Errorf("[MP Client] rejected malformed hero progress for tower %d", t.ID));
            }
        } else if (t.HeroLevel != 0 || t.HeroXPEarned != 0 || t.HeroKills != 0) {
            return Fail(Errorf("[MP Client] rejected hero progress on non-hero tower %d", t.ID));
        }
        if (!std::all_of(t.AvailableModes.begin(), t.AvailableModes.end(), ctx.isModeName)) {
            return Fail(Errorf("[MP Client] rejected full sync tower %d with invalid mode", t.ID));
        }
        byID[t.ID] = &t;
        if (ctx.rosterAllows && !ctx.rosterAllows(t.OwnerID, t.DefID)) {
            return Fail(Errorf("[MP Client] rejected full sync tower %d outside owner roster", t.ID));
        }
        highest = std::max(highest, t.ID);
    }
    for (uint8_t seat = 0; seat < 2; ++seat) {
        const UndoSync& u = p.Undo[seat];
        if (u.TowerID != 0) {
            const auto it = byID.find(u.TowerID);
            // A negative integer cost wraps to a huge value in the cast, so the one upper bound
            // refuses it too. Remaining may be exactly 3 but not 0.
            const bool ok = it != byID.end() && it->second->OwnerID == seat && it->second->Level == 0 &&
                            static_cast<uint64_t>(u.Cost) <= 1000000000u && std::isfinite(u.Remaining) &&
                            u.Remaining > 0 && u.Remaining <= 3;
            if (!ok) return Fail(Errorf("[MP Client] rejected malformed undo for seat %d", seat));
        } else if (u.Cost != 0 || u.Remaining != 0) {
            return Fail(Errorf("[MP Client] rejected empty undo with state for seat %d", seat));
        }
    }
    // With towers 4 and 9 the next id may be 9 but not 8. A tower with id 2147483647 passes its
    // own range check yet always fails here, because no next id can reach it within MaxTowerID.
    if (p.NextTowerID < highest || p.NextTowerID > MaxTowerID) {
        return Fail(Errorf("[MP Client] rejected full sync next tower ID %d below live maximum %d", p.NextTowerID, highest));
    }
    return Ok();
}

}  // namespace hw::multiplayer::match
