/*
 * Rebuilds the guest's encounter from the host's after a lost link, in three messages: the host's
 * full sync, the guest's acknowledgement and the host's ready. The host gathers keyframe, towers,
 * undo and ARIA state, seals them and remembers the transfer's identity. The guest runs its checks
 * first, then clears the battlefield and installs in a fixed order; a failure from there on goes
 * through failClosedFullSyncInstall. The session's two recovery objects and the link's epoch tie
 * the three steps together. A versus match hands its payload to the session's rules instead of the
 * common install.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "internal/coop/director.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/match/install.hpp"
#include "internal/multiplayer/profile.hpp"
#include "internal/multiplayer/coopwire.hpp"
#include "internal/multiplayer/versuswire.hpp"
#include "internal/multiplayer/wirejson.hpp"
#include "internal/multiplayer/wirerecord.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/room_detail.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/wire_clamp.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/parts/coop_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/parts/tower_kit.hpp"

namespace hw::gameplay {

namespace mp = hw::multiplayer;
namespace mm = hw::multiplayer::match;
using namespace netdetail;

namespace {

// The full sync's director record, read as the message reader does.
std::optional<mp::CoopDirectorSnapshotPayload> netFullsyncDirectorOf(const mp::FullSyncPayload& p) {
    // A missing record, a failed write and a failed decode all end as nullopt; acceptMatch refuses
    // the sync on it when a mission is set.
    if (!p.CoopDirector) return std::nullopt;
    mp::JSONWriter w;
    mp::wire::writeRaw(w, p.CoopDirector->value);
    if (w.Failed()) return std::nullopt;
    auto d = mp::DecodeCoopDirectorSnapshot(w.Text());
    if (!d) return std::nullopt;
    return std::move(*d);
}

// A versus full sync's director record, strictly decoded and sound.
bool versusDirectorValid(const mp::FullSyncPayload& p) {
    // The order of the tests matters: d is filled by the decode before the validation reads it.
    if (!p.VersusDirector) return false;
    mp::JSONWriter w;
    mp::wire::writeRaw(w, p.VersusDirector->value);
    mp::VersusDirectorSnapshotPayload d;
    return !w.Failed() && mp::DecodeVersusDirectorSnapshot(w.Text(), d) && mp::ValidateVersusDirectorSnapshot(d);
}

// The largest binary state frame the transport accepts.
constexpr size_t netFullsyncMaxKeyframeBytes = 2097216;
// Tested when the host builds the undo records and again when the guest installs them, so both
// ends must keep the same bound.
constexpr int64_t maxUndoCost = 1000000000;

// Gives 0 when there is no link or the link has no session epoch; sendFullSync refuses to send on
// 0.
uint64_t linkEpoch(const multiplayerState& m) {
    const auto* e = dynamic_cast<const mp::SessionEpocher*>(m.conn);
    return e != nullptr ? e->SessionEpoch() : 0;
}

// The co-op difficulty of the scene's tier.
uint8_t coopDifficultyOfTier(int64_t tier) {
    // Tier 0 becomes 1, tier 2 becomes 3, tier 3 becomes 4; tier 1 and values outside the range
    // become 2. The result is never 0, which is what a versus payload carries.
    switch (tier) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 4;
        default: return 2;
    }
}

// The five values by which both ends recognise one transfer. The host takes them after sealing,
// the guest after its install.
mm::FullSyncIdentity identityOf(const mp::FullSyncPayload& p) {
    return {p.TransferID, p.ResumeEpoch, p.StateFrame, p.SnapshotBytes, p.SnapshotHash};
}

// Used before an install and after a failed one, so both leave the same empty field.
void clearBattlefield(netRoom& s) {
    s.clearRuntimeTowerRoots();
    s.clearRuntimeCombatEntities();
    clearRepriseSnapshotRuntime(s.rewinds());
}

// The checks that need the scene, before the tower records'.
bool acceptMatch(netRoom& s, mp::FullSyncPayload& p) {
    // Changes nothing in the scene, but does write to p: the received profiles are replaced by
    // their sanitized copies.
    const multiplayerState& m = s.modes().mp;
    const World& w = s.world();
    // Protocol and content come first, since the IDs and values below mean the same on both ends
    // only when these agree.
    if (p.Start.ProtocolVersion != uint32_t(mp::ProtocolVersion)) {
        log::Printf("[MP Client] rejected full sync protocol %d (local %d)", p.Start.ProtocolVersion,
                    mp::ProtocolVersion);
        return false;
    }
    if (p.Start.ContentHash != mp::ContentTableHash()) {
        log::Printf("[MP Client] rejected full sync content hash %q", p.Start.ContentHash);
        return false;
    }
    // These were fixed when the match began. A difference means the payload belongs to another
    // match, so it is refused rather than adopted.
    if (p.Start.HostID != 0 || p.Start.Seed != m.seed || p.Start.LevelID != w.levelNum ||
        p.Start.MapMode != m.mapMode || int64_t(p.Start.MatchKind) != m.matchKind) {
        log::Printf("[MP Client] rejected full sync immutable match change");
        return false;
    }
    if (p.Start.MatchKind == 1) {
        // Each match kind must leave the other's fields empty: versus carries difficulty 0 and no
        // co-op director, co-op no arenas and no versus director.
        if (p.Start.Difficulty != 0) {
            log::Printf("[MP Client] rejected VS full sync carrying DUET difficulty");
            return false;
        }
        if (auto r = mp::ValidateVersusLobbyContract(p.Start.Versus, mp::LocalVersusLobbyContract()); !r) {
            log::Printf("[MP Client] rejected full sync VS contract: %v", r.error());
            return false;
        }
        if (!versusDirectorValid(p)) {
            log::Printf("[MP Client] rejected full sync without valid VS director");
            return false;
        }
        if (p.CoopDirector) {
            log::Printf("[MP Client] rejected VS full sync carrying DUET director");
            return false;
        }
    } else if (!p.VersusArenas.empty() || p.VersusDirector) {
        log::Printf("[MP Client] rejected DUET full sync carrying VS arenas");
        return false;
    }
    // Resolved for both kinds but judged just for co-op, where it must equal the guest's own tier:
    // a guest on tier 2 takes only 3.
    auto difficulty = mp::ResolveDuetDifficulty(p.Start.Difficulty);
    if (p.Start.MatchKind != 1 && (!difficulty || *difficulty != coopDifficultyOfTier(s.modes().selectedDifficulty))) {
        log::Printf("[MP Client] rejected full sync DUET difficulty %d", p.Start.Difficulty);
        return false;
    }
    // A co-op match without a mission has no director to compare, so this step is skipped.
    if (const data::CoopMissionDef* mission = p.Start.MatchKind != 1 ? s.coop().mission() : nullptr) {
        std::optional<mp::CoopDirectorSnapshotPayload> d = netFullsyncDirectorOf(p);
        // The mission ID and the encounter serial must both match the guest's, so a sound record
        // from another encounter is still refused.
        if (!d || !mp::ValidateCoopDirectorSnapshot(*d) || d->OperationID != mission->ID ||
            d->EncounterSerial != m.encounterSerial) {
            log::Printf("[MP Client] rejected full sync without matching DUET director");
            return false;
        }
    }
    for (size_t seat = 0; seat < 2; ++seat) {
        // The sanitized copy, not the received profile, is compared with the lobby's and then
        // kept.
        auto clean = mp::SanitizeProfileSnapshot(p.Start.Profiles[seat]);
        if (!clean) {
            log::Printf("[MP Client] rejected full sync profile %d: %v", seat, clean.error());
            return false;
        }
        // The lobby's profiles hold for the whole match: a host that sends others is not this match's.
        if (m.profilesConfigured && (!m.profiles || !(*clean == m.profiles->seats[seat]))) {
            log::Printf("[MP Client] rejected full sync profile change for seat %d", seat);
            return false;
        }
        p.Start.Profiles[seat] = std::move(*clean);
    }
    return true;
}

// The callbacks hold references to the world and the co-op state, so the context is meant for use
// within the caller's check and not for keeping.
mm::TowerCheckContext towerContext(netRoom& s) {
    const World& w = s.world();
    mm::TowerCheckContext c;
    c.knownTower = [](std::string_view id) { return data::GetTower(id) != nullptr; };
    c.isHero = [](std::string_view id) {
        const data::TowerDef* d = data::GetTower(id);
        return d != nullptr && d->IsHero;
    };
    // An empty name passes and stands for no mode; other names must parse.
    c.isModeName = [](std::string_view name) { return name.empty() || ParseTowerMode(name).second; };
    // The host set the flag at placement from the mission and the seat's suite; the guest knows both.
    c.usesMissionReserve = [&w, &coop = s.coop()](uint8_t seat, std::string_view def) {
        return coopTowerUsesMissionReserve(w, coop, seat, def);
    };
    // With the lobby's profiles staged, every tower stands on its owner's roster.
    if (s.modes().mp.profilesConfigured)
        c.rosterAllows = [&w, &coop = s.coop()](uint8_t seat, std::string_view def) {
            return coopRosterAllows(w, coop, seat, def);
        };
    c.gameMode = int(w.gameMode);
    // A negative plan counts as 0. Cast straight to size_t it would turn into a huge capacity.
    if (w.capacityFrozen) c.frozenTowerCapacity = size_t(std::max<int64_t>(0, w.capacityPlan.Towers));
    return c;
}

// The keyframe's checks; it is decoded into the session's lists.
bool acceptKeyframe(netRoom& s, const mp::FullSyncPayload& p) {
    // Applies nothing to the scene yet; what changes is the session's buffers and decoded lists.
    netSession& ns = session(s);
    // The size is tested before any decompression work is done.
    if (p.StateData.empty() || p.StateData.size() > netFullsyncMaxKeyframeBytes) {
        log::Printf("[MP Client] rejected missing or oversized reconnect keyframe");
        return false;
    }
    // The buffer grows once to the largest frame and is reused later.
    if (ns.frameBytes.size() < mp::MaxFrameBytes) ns.frameBytes.resize(mp::MaxFrameBytes);
    // A trial run that asks whether the data unpacks within the buffer; decodeHostFrame is given
    // the compressed bytes again.
    if (auto n = mp::DecompressFrame(ns.frameBytes, p.StateData); !n) {
        log::Printf("[MP Client] rejected reconnect keyframe compression: %v", n.error());
        return false;
    }
    // Fills ns.towers, which the undo check below searches, so it has to come first.
    auto h = decodeHostFrame(s, p.StateData, false);
    if (!h) {
        log::Printf("[MP Client] rejected malformed reconnect keyframe: %v", h.error());
        return false;
    }
    // The payload names the frame its keyframe was taken at; handleFullSync compares the same
    // number again after applying it.
    if (h->FrameNumber != p.StateFrame) {
        log::Printf("[MP Client] rejected malformed reconnect keyframe: %v",
                    Error(Sprintf("frame %d, want %d", h->FrameNumber, p.StateFrame)));
        return false;
    }
    for (uint8_t seat = 0; seat < 2; ++seat) {
        const uint32_t id = p.Undo[seat].TowerID;
        // A tower ID of 0 means that the seat has nothing to undo.
        if (id == 0) continue;
        const auto it = std::find_if(ns.towers.begin(), ns.towers.end(), [&](const auto& t) { return t.TowerID == id; });
        // An undo holds only for a tower that is in the keyframe, at level 0 and with the lowest
        // flag bit clear.
        if (it == ns.towers.end() || it->Level != 0 || (it->Flags & 1) != 0) {
            log::Printf("[MP Client] rejected undo/keyframe mismatch for seat %d", seat);
            return false;
        }
    }
    return true;
}

// One tower record onto the battlefield; an empty text when it stands.
std::string installTower(netRoom& s, const mp::TowerSync& r) {
    World& w = s.world();
    // The tower check has already asked for known names; this keeps a null definition from being
    // used below.
    const data::TowerDef* def = data::GetTower(r.DefID);
    if (def == nullptr) return "tower capacity changed during install";
    const mm::Point pos = frameOf(s.modes().mp, s.world()).FromCanonical({r.PosX, r.PosY});
    Tower* t = acquireTower(w, def, s.world().rules.mods, pos.x, pos.y);
    // With frozen capacity the list must not grow past its reserved room, so a tower too many
    // fails the install.
    if (t == nullptr || (w.capacityFrozen && w.towers.size() >= w.towers.capacity()))
        return "tower capacity changed during install";
    // Keeps the host's number and not a local one: the undo records and the sentinel pass in
    // handleFullSync find the tower by it.
    t->ID = r.ID;
    t->OwnerID = r.OwnerID;
    t->CoopMissionReserve = r.MissionReserve;
    t->IsEndlessMode = w.gameMode == ModeEndless;
    t->CorruptionEffect = corruptionEffect(r.CorruptionEffect);
    t->CorruptionDepth = r.CorruptionDepth;
    if (t->Kind == towerKind::sentinel) t->SentinelFacing = r.SentinelFacing, t->SentinelAiming = r.SentinelAiming;
    const sceneModeStates& md = s.modes();
    // The owner seat's modifiers and loadout, as its placement gave them.
    const bool seat = seatsActive(md) && r.OwnerID <= 1;
    // The acting seat's modifiers are the scene's working ones, the other seat's are in its
    // record. With seat 0 acting, a tower of seat 1 reads players[1].StarMods. Without active
    // seats everything counts as acting.
    const bool acting = !seatsActive(md) || md.mp.activePlayerID == r.OwnerID;
    const data::TowerStarMods& star = acting || !seat ? md.starMods : md.mp.players[r.OwnerID].StarMods;
    t->StarDamageMult = star.DamageMult, t->StarRangeMult = star.RangeMult, t->StarFireRateMult = star.FireRateMult;
    if (seat) t->MasteryXPMult = (acting ? w.match.masteryPerks : md.mp.players[r.OwnerID].MasteryPerks).XPGainMult;
    // One source supplies the kit, tried in this order: the versus kit, the owner seat's loadout
    // when it decides, the prepared loadout, the fallback skills.
    if (w.gameMode == ModeVersus) {
        if (!applyProductionVersusTowerKit(t, ParseTowerMode(r.ActiveMode).first))
            return "competitive tower kit changed during install";
    } else if (const seatLoadoutChoice l = seatTowerLoadout(w, md, r.OwnerID, def->ID); l.decides) {
        // The seat's loadout decides here but holds nothing for this tower, so the install stops
        // instead of falling through to the other sources.
        if (l.loadout == nullptr) return "owner loadout changed during install";
        applyTowerLoadout(t, *l.loadout);
    } else if (std::vector<data::SkillID> skills;
               !applyPreparedTowerLoadout(w, t, def->ID) && w.skillFallback != nullptr &&
               w.skillFallback->SkillsFor(def->ID, skills)) {
        // No prepared loadout: the profile's unlocked skills, as a placement takes them.
        ApplySkills(*t, skills, ParseTowerMode(r.ActiveMode).first);
    }
    if (w.gameMode == ModeRoguelike) t->ManualTargetUnlock = true;
    // Written after the kits, so the host's mode stands whatever a kit has set.
    t->ActiveMode = ParseTowerMode(r.ActiveMode).first;
    // The buffer has a fixed size; a longer list is refused rather than cut short.
    if (r.AvailableModes.size() > t->availableModeBuf.size()) return "tower modes exceed runtime capacity";
    setAvailableModeStrings(*t, r.AvailableModes);
    t->TargetingOverride = data::TargetMode(r.TargetingMode);
    t->TargetFilter = r.TargetFilter;
    t->Locked = r.Locked;
    while (t->Level < r.Level && CanUpgrade(*t)) Upgrade(*t, w.worldScale);
    // The loop above replays the upgrades one by one instead of writing the level, so each step
    // has its effect on the tower. XP follows, and the stats are then computed from the final
    // values.
    t->XPLevel = r.XPLevel;
    t->XP = r.XP;
    recalculateStats(*t, w.worldScale);
    // The received hero values go in after the initialization, which sets up the hero's state, and
    // the stats are computed again because the hero level has changed since the last pass.
    if (def->IsHero) {
        s.initializeHeroTower(t);  // its mechanics' state, as a placement gives it
        t->HeroLevel = r.HeroLevel, t->HeroXPEarned = r.HeroXPEarned, t->HeroKills = r.HeroKills;
        recalculateStats(*t, w.worldScale);
        s.onHeroTowerDeployed(t);  // the owner seat's, as its placement recorded it
    }
    // The tower joins the list as the last step, so a record that failed above is not in it.
    w.towers.push_back(t);
    w.markTowerSpatialDirty();
    return {};
}

}  // namespace

// The host's counterpart of installTower: each field written here is read there, so a new field
// has to be added to both.
std::vector<mp::TowerSync> authoritativeTowerSync(netRoom s) {
    const World& w = s.world();
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    std::vector<mp::TowerSync> out;
    out.reserve(w.towers.size());
    for (const Tower* t : w.towers) {
        // Empty entries are skipped, so the result can be shorter than the world's list.
        if (t == nullptr || t->Def == nullptr) continue;
        mp::TowerSync r;
        r.ID = t->ID;
        r.DefID = t->Def->ID;
        const mm::Point p = f.ToCanonical({t->Pos.X, t->Pos.Y});
        r.PosX = p.x, r.PosY = p.y;
        r.OwnerID = wireInt<uint8_t>(t->OwnerID);
        r.MissionReserve = t->CoopMissionReserve;
        r.Level = t->Level, r.XPLevel = t->XPLevel, r.XP = t->XP;
        // Modes travel as text and are parsed back with ParseTowerMode on the guest.
        r.ActiveMode = std::string(TowerModeString(t->ActiveMode));
        // Bounded by the count and by the buffer's size, so a count that is too large can't read
        // past the end.
        for (int64_t i = 0; i < t->AvailableModeCount && size_t(i) < t->availableModeBuf.size(); ++i)
            r.AvailableModes.emplace_back(TowerModeString(t->availableModeBuf[size_t(i)]));
        r.TargetingMode = int8_t(int64_t(t->TargetingOverride));
        r.TargetFilter = t->TargetFilter;
        r.Locked = t->Locked;
        r.CorruptionEffect = int64_t(t->CorruptionEffect), r.CorruptionDepth = t->CorruptionDepth;
        r.HeroLevel = t->HeroLevel, r.HeroXPEarned = t->HeroXPEarned, r.HeroKills = t->HeroKills;
        r.SentinelFacing = t->SentinelFacing, r.SentinelAiming = t->SentinelAiming;
        out.push_back(std::move(r));
    }
    return out;
}

// Offers an undo under the conditions installFullSyncUndo tests again. A seat that misses one
// keeps the zero record, which the guest reads as no undo.
std::array<mp::UndoSync, 2> authoritativeFullSyncUndo(netRoom s) {
    const World& w = s.world();
    std::array<mp::UndoSync, 2> out{};
    for (uint8_t seat = 0; seat < 2; ++seat) {
        const seatUndoRecord& u = s.modes().mp.undoByPlayer[seat];
        const Tower* t = u.tower != 0 ? towerNumbered(w, u.tower) : nullptr;
        if (t == nullptr || t->ID == 0 || t->Def == nullptr || t->OwnerID != seat || t->Level != 0 || t->UltActive)
            continue;
        if (u.cost < 0 || u.cost > maxUndoCost) continue;
        // The window is 3 long. Placed at 10 with the clock at 11, since is 1 and left is 2; a
        // buttonTimer of 1.5 is shorter and wins, while one of 0 leaves 2. A time that is
        // negative, not finite or at least 3 drops the undo.
        const double since = w.time - u.placedTime;
        if (!std::isfinite(since) || since < 0 || since >= 3) continue;
        const double left = 3 - since;
        const double remaining = u.buttonTimer > 0 && u.buttonTimer < left ? u.buttonTimer : left;
        if (remaining <= 0 || remaining > 3) continue;
        out[seat] = {t->ID, u.cost, remaining};
    }
    return out;
}

// Clears both slots first. On false, seat 0 may already be filled, so the caller has to treat the
// whole install as failed, which handleFullSync does.
bool installFullSyncUndo(netRoom s, const std::array<mp::UndoSync, 2>& undo) {
    World& w = s.world();
    auto& slots = s.modes().mp.undoByPlayer;
    slots = {};
    for (uint8_t seat = 0; seat < 2; ++seat) {
        const mp::UndoSync& u = undo[seat];
        if (u.TowerID == 0) continue;
        const Tower* t = towerNumbered(w, u.TowerID);
        // Looks at the installed tower rather than the keyframe's record: it must exist, belong to
        // this seat and still be undoable.
        if (t == nullptr || t->OwnerID != seat || t->Level != 0 || t->UltActive) return false;
        if (u.Cost < 0 || u.Cost > maxUndoCost || !std::isfinite(u.Remaining) || u.Remaining <= 0 || u.Remaining > 3)
            return false;
        // Turns the time left back into a placement time on the guest's clock. With Remaining 1.5
        // and w.time 50 the placement becomes 48.5, so the 3-long window ends at 51.5.
        slots[seat] = {t->ID, w.time - (3 - u.Remaining), u.Cost, u.Remaining};
    }
    return true;
}

// Uses the limit acceptKeyframe tests on the guest, so the host doesn't send a keyframe that would
// be refused for its size. The error is handled first, since the size can be read only from a good
// result.
bool netdetail::boundedKeyframe(const Result<size_t>& n) {
    if (!n) {
        log::Printf("[MP Host] compress error: %v", n.error());
        return false;
    }
    if (*n == 0 || *n > netFullsyncMaxKeyframeBytes) {
        log::Printf("[MP Host] refused reconnect without a bounded state keyframe");
        return false;
    }
    return true;
}

// Returns false when nothing was sent. A late failure may still have used up a transfer ID and an
// ARIA revision; both just move on at the next try.
bool sendFullSync(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.isHost) return false;
    netSession& ns = session(s);
    const World& w = s.world();
    // A versus pair seals both its arenas through its rules; nothing else may recover a versus link.
    const bool pair = ns.rules != nullptr && ns.rules->guestArena() != nullptr;
    // Catches both mismatches: a versus match without a guest arena, and another match that has
    // one.
    if ((m.matchKind == 1) != pair) {
        log::Printf("[MP Host] refused reconnect with incomplete VS production arena topology");
        return false;
    }
    // Refused as a whole, since a shortened list would leave the guest without some of the host's
    // towers.
    if (w.towers.size() > mm::FullSyncMaxTowers) {
        log::Printf("[MP Host] refused oversized full sync tower set: %d", w.towers.size());
        return false;
    }
    if (w.nextTowerID > mm::MaxTowerID) {
        log::Printf("[MP Host] refused exhausted tower ID space: %d", w.nextTowerID);
        return false;
    }
    mp::FullSyncPayload p;
    // A versus pair leaves these fields to fillFullSync below.
    if (!pair) {
        // Writes the frame into ns.sendBytes and returns its length. The buffer may be longer, so
        // just the first n bytes are copied out.
        auto n = buildStateSyncPayload(s);
        if (!boundedKeyframe(n)) return false;
        p.StateData.assign(ns.sendBytes.begin(), ns.sendBytes.begin() + long(*n));
        p.Towers = authoritativeTowerSync(s);
        p.NextTowerID = w.nextTowerID;
        p.Undo = authoritativeFullSyncUndo(s);
        p.ARIA = nextAuthoritativeARIAState(s);
    }
    // A new ID for each attempt, so an acknowledgement of an earlier one can be told apart.
    ns.fullSyncTransferID = mm::nextFullSyncTransferID(ns.fullSyncTransferID);
    const uint64_t epoch = linkEpoch(m);
    if (epoch == 0) {
        log::Printf("[MP Host] refused full sync without a transport epoch");
        return false;
    }
    // Match kinds other than 0 send 0, which the guest demands of a versus payload.
    p.Start.Difficulty = m.matchKind == 0 ? coopDifficultyOfTier(s.modes().selectedDifficulty) : 0;
    p.Start.ProtocolVersion = uint32_t(mp::ProtocolVersion);
    p.Start.ContentHash = mp::ContentTableHash();
    p.Start.Seed = m.seed;
    p.Start.LevelID = w.levelNum;
    p.Start.HostID = 0;
    p.Start.MatchKind = uint8_t(m.matchKind);
    p.Start.MapMode = m.mapMode;
    if (m.profiles) p.Start.Profiles = m.profiles->seats;
    p.TransferID = ns.fullSyncTransferID;
    p.ResumeEpoch = epoch;
    p.SeatID = 1;
    p.StateFrame = ns.frameNum;  // the keyframe's, built above
    // The rules add their part before the sealing, so that the seal covers it.
    if (ns.rules != nullptr && !ns.rules->fillFullSync(s, p)) return false;
    auto sealed = mm::sealFullSyncPayload(p);
    if (!sealed) {
        log::Printf("[MP Host] seal full sync error: %v", sealed.error());
        return false;
    }
    // Recorded before the bytes leave, so that the acknowledgement finds the identity it is
    // compared with.
    ns.hostRecovery.Sent(identityOf(p), ns.now());
    send(s, mp::MsgType::FullSync, 0, *sealed);
    ++ns.fullSyncsSent;
    return true;
}

// Ends an install that can't be finished. The rules may take the failure over; otherwise the field
// is emptied, the last state dropped and the recovery marked as failed, so a half-built encounter
// is not left standing.
void failClosedFullSyncInstall(netRoom s, std::string_view reason) {
    netSession& ns = session(s);
    if (ns.rules != nullptr && ns.rules->failFullSync(s, reason)) return;
    clearBattlefield(s);
    ns.latestState.reset();
    ns.guestRecovery.FailClosed();
    log::Printf("[MP Client] full sync install failed closed: %s", reason);
}

void handleFullSync(netRoom s, std::string_view bytes) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || m.isHost) return;
    netSession& ns = session(s);
    // Noted before decoding, so a payload refused below counts as received too.
    ns.guestRecovery.FullSyncReceived();
    auto decoded = mm::decodeSealedFullSync(bytes);
    if (!decoded) {
        log::Printf("[MP Client] rejected full sync envelope: %v", decoded.error());
        return;
    }
    mp::FullSyncPayload& p = *decoded;
    const mm::FullSyncIdentity& installed = ns.guestRecovery.InstalledSync();
    // Ties the payload to this link's epoch, to the local seat and to the transfer installed last.
    const mm::FullSyncBinding binding{linkEpoch(m), wireInt<uint8_t>(s.modes().localPlayerID), installed.transferID,
                                      installed.epoch};
    if (auto r = mm::checkFullSyncBinding(p, binding); !r) {
        log::Printf("%v", r.error());
        return;
    }
    if (!acceptMatch(s, p)) return;
    // The common install and its acknowledgement below are for co-op; a versus payload goes to the
    // rules whole.
    if (p.Start.MatchKind == 1) {
        if (ns.rules == nullptr || !ns.rules->takeFullSync(s, p))
            log::Printf("[MP Client] rejected VS full sync without both production arenas");
        return;
    }
    if (auto r = mm::checkFullSyncTowers(p, towerContext(s)); !r) {
        log::Printf("%v", r.error());
        return;
    }
    if (!acceptKeyframe(s, p)) return;

    // Every check passed: from here a failure empties the battlefield.
    World& w = s.world();
    // The order from here matters: the towers must stand before the synergies, the keyframe and
    // the undo records that work on them.
    clearBattlefield(s);
    // Continues the host's numbering, so that later towers don't reuse an installed ID.
    w.nextTowerID = p.NextTowerID;
    const std::vector<mp::TowerSync> none;
    const auto& towers = p.Towers ? *p.Towers : none;
    for (const mp::TowerSync& r : towers) {
        if (std::string why = installTower(s, r); !why.empty()) return failClosedFullSyncInstall(s, why);
    }
    // Forced, unlike a live snapshot, and it sets the guest's revision to the payload's.
    if (!applyAuthoritativeARIAState(s, true, p.ARIA))
        return failClosedFullSyncInstall(s, "ARIA projection validation failed");
    // Done once, when the last tower stands, as it works on the whole world.
    recalculateSynergies(w);
    ns.latestState.reset();
    ns.pending.clear();  // the host's words from before the loss are in the picture
    ns.lastStateFrame = 0;  // the keyframe applies whatever frame came before it
    // Success alone is not enough: the frame now applied must be the one the payload names.
    if (auto r = applyHostState(s, p.StateData); !r || ns.applied.FrameNumber != p.StateFrame)
        return failClosedFullSyncInstall(s, "state keyframe install failed");
    // The keyframe may have turned the sentinels.
    for (const mp::TowerSync& r : towers) {
        Tower* t = towerNumbered(w, r.ID);
        if (t != nullptr && t->Kind == towerKind::sentinel)
            t->SentinelFacing = r.SentinelFacing, t->SentinelAiming = r.SentinelAiming;
    }
    // After the keyframe, because it tests the towers' level and ultimate state as they now stand.
    if (!installFullSyncUndo(s, p.Undo)) return failClosedFullSyncInstall(s, "undo projection validation failed");
    if (std::string why; ns.rules != nullptr && !ns.rules->installFullSync(s, p, why))
        return failClosedFullSyncInstall(s, why);
    // Recorded only once every part is in place; the next full sync is checked against this
    // identity.
    ns.guestRecovery.Installed(identityOf(p));
    // Without an acknowledgement the host can't commit, so a failure here also gives up the
    // finished install.
    auto ack = mp::EncodePayload(mm::fullSyncAckOf(p));
    if (!ack || m.conn == nullptr) return failClosedFullSyncInstall(s, "could not encode install acknowledgement");
    send(s, mp::MsgType::FullSyncAck, wireInt<uint8_t>(s.modes().localPlayerID), *ack);
    ++ns.fullSyncsInstalled;
    log::Printf("[MP Client] full sync installed, awaiting host commit: transfer=%d frame=%d towers=%d", p.TransferID,
                p.StateFrame, w.towers.size());
}

void handleFullSyncAck(netRoom s, std::string_view bytes) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.isHost) return;
    netSession& ns = session(s);
    std::function<bool(uint64_t)> commit;
    // If the link can't commit epochs, commit stays empty and HandleAck is given that.
    if (auto* c = dynamic_cast<mp::SessionEpochCommitter*>(m.conn))
        commit = [c](uint64_t e) { return c->CommitSessionEpoch(e); };
    auto out = ns.hostRecovery.HandleAck(bytes, linkEpoch(m), commit);
    if (out.kind == mm::HostRecovery::AckOutcome::Ignored) return;
    if (out.kind == mm::HostRecovery::AckOutcome::Committed) {
        // Only a commit resumes the host: the shell goes back to its state from before the loss,
        // and the guest gets the ready message that the recovery prepared.
        s.shell().state = ns.preDisconnectState;
        send(s, mp::MsgType::FullSyncReady, 0,
             std::string_view(reinterpret_cast<const char*>(out.ready.data()), out.ready.size()));
    }
    log::Printf("%s", out.log);
}

// The last step, on the guest: until it arrives the installed state is waiting for the host's
// commit. The link is asked for a different commit interface than on the host.
void handleFullSyncReady(netRoom s, std::string_view bytes) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || m.isHost) return;
    netSession& ns = session(s);
    std::function<bool(uint64_t)> commit;
    if (auto* c = dynamic_cast<mp::FullSyncCommitter*>(m.conn)) commit = [c](uint64_t e) { return c->CommitFullSync(e); };
    auto out = ns.guestRecovery.HandleReady(bytes, linkEpoch(m), wireInt<uint8_t>(s.modes().localPlayerID), commit);
    switch (out.kind) {
        case mm::GuestRecovery::ReadyOutcome::Ignored: return;
        // Abandoning empties the battlefield even though the install itself had succeeded.
        case mm::GuestRecovery::ReadyOutcome::Abandon: return failClosedFullSyncInstall(s, out.log);
        default: log::Printf("%s", out.log);
    }
}

}  // namespace hw::gameplay
