// The reconnect full sync of a live pair: the host seals both arenas and the
// director; the guest checks everything for both arenas before it changes
// either, rebuilds them, installs the director and acknowledges.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/multiplayer/versuswire.hpp"
#include "internal/multiplayer/wirejson.hpp"
#include "internal/multiplayer/wirerecord.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
// The install rebuilds each arena as the net room's own install does, with its frame decoder.
#include "internal/scenes/gameplay/net/room_detail.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/versus/director.hpp"
#include "internal/scenes/gameplay/versus/fullsync.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/parts/tower_kit.hpp"
#include "internal/versus/dualstate.hpp"
#include "internal/versus/live/arena_wire.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::gameplay {

namespace mp = multiplayer;
namespace mm = multiplayer::match;

namespace {

// Bounds the packed record that holds both arenas' keyframes; a record of exactly this size still
// passes.
constexpr size_t maxKeyframeBytes = 2097216;
constexpr size_t maxArenaTowers = 2048;
// The first next-tower number that is refused. The host and the guest draw the same line:
// 2147483646 passes on both sides, 2147483647 on neither.
constexpr uint32_t exhaustedTowerID = 2147483647;
constexpr size_t maxAckBytes = 1024;

// Finds a scene by arena number, so callers can loop over 0 and 1 without knowing which one is
// local. The root's own arena is tried first, then the opponent held by the production session.
// The result is null when there is no session or opponent, or when neither scene carries that
// number.
Scene* arenaSceneOf(versusRoom& root, uint8_t arena) {
    if (root.part().arena == arena) return &root.stage().arena();
    versusProductionSession* ses = root.part().production.get();
    Scene* o = ses != nullptr ? ses->opponent.get() : nullptr;
    if (o != nullptr && versusRoom(*o).status().arenaID() == arena) return o;
    return nullptr;
}

// Creates the session on first use, so callers always get a usable reference.
netSession& sessionOf(sceneModeStates& m) {
    auto& ns = m.mp.session;
    if (!ns) ns = std::make_shared<netSession>();
    return *ns;
}
netSession& sessionOf(Scene& s) { return sessionOf(shellStepRoom(s).modes()); }

std::span<const mp::TowerSync> towersOf(const mp::VersusArenaFullSync& b) {
    return b.Towers ? std::span<const mp::TowerSync>(*b.Towers) : std::span<const mp::TowerSync>();
}

// Turns the raw JSON back into text so that the snapshot decoder can read it. A missing field, a
// failed write and a failed decode all give an empty result. The content rules are checked
// separately by the install handler.
std::optional<mp::VersusDirectorSnapshotPayload> directorOf(const mp::FullSyncPayload& p) {
    if (!p.VersusDirector) return std::nullopt;
    mp::JSONWriter w;
    mp::wire::writeRaw(w, p.VersusDirector->value);
    if (w.Failed()) return std::nullopt;
    mp::VersusDirectorSnapshotPayload d;
    if (!mp::DecodeVersusDirectorSnapshot(w.Text(), d)) return std::nullopt;
    return d;
}

// Borrows everything it points at: the block belongs to the payload and the keyframe comes from
// the decoded dual views, so both must stay alive until the installs are done.
struct installPlan {
    Scene* scene = nullptr;
    const mp::VersusArenaFullSync* block = nullptr;
    std::span<const uint8_t> keyframe;
};

// Removes towers, combat entities and reprise state, but leaves the next tower number and the
// session's frame tracking alone; both callers set those themselves.
void clearArena(Scene& s) {
    netRoom r(s);
    r.clearRuntimeTowerRoots();
    r.clearRuntimeCombatEntities();
    clearRepriseSnapshotRuntime(s);
}

// Runs every check for one arena without touching its world. The null test comes first because the
// later tests dereference the scene.
Result<void> validatePlan(uint32_t stateFrame, const installPlan& plan) {
    if (plan.scene == nullptr || plan.block->ArenaID > 1 ||
        plan.block->ArenaID != versusRoom(*plan.scene).status().arenaID())
        return Fail(Error("arena identity mismatch"));
    const World& w = shellStepRoom(*plan.scene).world();
    // A frozen arena must fit both its planned count and the storage really reserved. With a plan
    // of 100 and a capacity of 128, 101 towers are refused; a negative plan counts as 0.
    const size_t towers = towersOf(*plan.block).size();
    if (towers > maxArenaTowers ||
        (w.capacityFrozen && (towers > size_t(std::max<int64_t>(0, w.capacityPlan.Towers)) || towers > w.towers.capacity())))
        return Fail(Error(Sprintf("tower count %d exceeds capacity", towers)));
    if (plan.block->NextTowerID >= exhaustedTowerID)
        return Fail(Error(Sprintf("next tower id %d is exhausted", plan.block->NextTowerID)));
    netSession& ns = sessionOf(*plan.scene);
    // The keyframe checked whole, as the live frames are (its towers are
    // still to be installed), before anything of the arena changes.
    netRoom room(*plan.scene);
    netdetail::hostFrameFault fault;
    auto decoded = netdetail::decodeHostFrame(room, plan.keyframe, false, &fault);
    if (!decoded && fault.stage == netdetail::hostFrameFault::decompress)
        return Fail(Errorf("keyframe compression: %w", decoded.error()));
    if (!decoded && fault.stage == netdetail::hostFrameFault::deserialize)
        return Fail(Errorf("keyframe decode: %w", decoded.error()));
    // Catches any remaining decode failure as well as a keyframe from another frame than the one
    // the transfer names.
    if (!decoded || decoded->FrameNumber != stateFrame)
        return Fail(Error(Sprintf("keyframe %d does not match transfer %d", fault.frame, stateFrame)));
    // These counts are read from the session, so the test has to follow the decode above. A count
    // equal to the limit passes.
    if (w.capacityFrozen) {
        const auto over = [](size_t n, int64_t planned, size_t cap) {
            return n > size_t(std::max<int64_t>(0, planned)) || n > cap;
        };
        if (over(ns.enemies.size(), w.capacityPlan.Enemies, w.enemies.capacity()) ||
            over(ns.projectiles.size(), w.capacityPlan.Projectiles, w.projectiles.capacity()) ||
            over(ns.clouds.size(), w.capacityPlan.PoisonClouds, w.poisonClouds.capacity()))
            return Fail(Error("keyframe entities exceed frozen arena capacity"));
    }
    // Last, the towers from the keyframe are checked against the block's own tower list, its next
    // number and its undo data, so the two descriptions of the arena must agree.
    return versus::validateProductionVersusArenaWire(ns.towers, plan.block->ArenaID, plan.block->NextTowerID,
                                                     towersOf(*plan.block), plan.block->Undo);
}

// Rebuilds one arena in a fixed order: clear, towers, synergies, keyframe, sentinel facing, undo.
// A failure returns at once and leaves the arena half built, so the caller must then empty both
// arenas.
Result<void> installPlanOf(uint32_t stateFrame, const installPlan& plan) {
    Scene& s = *plan.scene;
    World& w = shellStepRoom(s).world();
    sceneModeStates& md = shellStepRoom(s).modes();
    const mp::VersusArenaFullSync& b = *plan.block;
    clearArena(s);
    w.nextTowerID = b.NextTowerID;
    // Tower positions arrive in canonical coordinates; this frame converts them to the local
    // arena's.
    const mm::CanonicalFrame frame = netdetail::frameOf(md.mp, w);
    netRoom room(s);
    for (const mp::TowerSync& r : towersOf(b)) {
        const data::TowerDef* def = data::GetTower(r.DefID);
        if (def == nullptr) return Fail(Error("tower capacity changed during install"));
        const mm::Point pos = frame.FromCanonical({r.PosX, r.PosY});
        Tower* t = acquireTower(w, def, w.rules.mods, pos.x, pos.y);
        // The size test keeps the push_back below from growing a frozen tower list beyond its
        // reserved storage.
        if (t == nullptr || (w.capacityFrozen && w.towers.size() >= w.towers.capacity()))
            return Fail(Error("tower capacity changed during install"));
        // The host's number replaces whatever the new tower had, so that later lookups by number,
        // such as the sentinel pass below, find it.
        t->ID = r.ID;
        t->OwnerID = b.ArenaID;
        t->Level = r.Level, t->XPLevel = r.XPLevel, t->XP = r.XP;
        // An unknown mode name falls back to mode 0 instead of failing; the install fails only if
        // the kit cannot be applied.
        const auto [mode, known] = ParseTowerMode(r.ActiveMode);
        if (!applyProductionVersusTowerKit(t, known ? mode : TowerMode(0)))
            return Fail(Error("tower competitive kit changed during install"));
        t->TargetingOverride = data::TargetMode(r.TargetingMode);
        t->TargetFilter = r.TargetFilter;
        t->Locked = r.Locked;
        if (t->Kind == towerKind::sentinel) t->SentinelFacing = r.SentinelFacing, t->SentinelAiming = r.SentinelAiming;
        // The owner seat's star figures and mastery XP gain, for either seat's arena.
        if (seatsActive(md) && b.ArenaID <= 1) {
            const playerSeat& owner = md.mp.players[size_t(b.ArenaID)];
            const data::TowerStarMods& star = owner.StarMods;
            t->StarDamageMult = star.DamageMult, t->StarRangeMult = star.RangeMult, t->StarFireRateMult = star.FireRateMult;
            t->MasteryXPMult = owner.MasteryPerks.XPGainMult;
        }
        // Progression goes on after the owner's star and mastery multipliers are set, and the
        // stats are recalculated only once all of these are in place.
        netdetail::applyAuthoritativeTowerProgression(room, t, r.Level, r.XPLevel, r.XP, false);
        recalculateStats(*t, w.worldScale);
        w.towers.push_back(t);
        w.markTowerSpatialDirty();
        w.match.towerTypes.insert(def->ID);
        if (seatsActive(md) && b.ArenaID <= 1) md.mp.players[size_t(b.ArenaID)].MatchTowerTypes.insert(def->ID);
    }
    // Waits until every tower is in the list, since synergies depend on which other towers stand
    // in the arena.
    recalculateSynergies(w);
    netSession& ns = sessionOf(s);
    // Forgets all frames received earlier, so the keyframe is applied to a session with no
    // previous state or queued frames.
    ns.latestState.reset();
    ns.haveApplied = false;
    ns.applied = {};
    ns.lastStateFrame = 0;
    ns.pending.clear();
    // Success alone is not enough: the frame recorded as applied must also carry the transfer's
    // number.
    if (auto r = netdetail::applyHostState(room, plan.keyframe); !r || ns.applied.FrameNumber != stateFrame)
        return Fail(Error("state keyframe install failed"));
    // The keyframe may have turned the sentinels.
    for (const mp::TowerSync& r : towersOf(b)) {
        // Looks the tower up again by number after the keyframe; one that is no longer there is
        // skipped.
        Tower* t = netdetail::towerNumbered(w, r.ID);
        if (t != nullptr && t->Kind == towerKind::sentinel)
            t->SentinelFacing = r.SentinelFacing, t->SentinelAiming = r.SentinelAiming;
    }
    // Undo comes last because it is installed against the rebuilt arena.
    if (!installFullSyncUndo(room, b.Undo)) return Fail(Error("undo projection validation failed"));
    return Ok();
}

}  // namespace

// Host side. Every refusal returns before the first write to the payload, so on false the caller's
// payload is as it was passed in.
bool fillVersusFullSync(versusRoom root, mp::FullSyncPayload& p) {
    if (!root.status().paired() || !root.modes().mp.isHost) return false;
    versusProductionSession& ses = *root.part().production;
    // Both keyframes carry one number, the next of the dual frames' count.
    auto record = buildVersusDualStatePayload(root);
    if (!record) {
        log::Printf("[MP Host] refused reconnect without dual arena keyframe: %v", record.error());
        return false;
    }
    if (record->empty() || record->size() > maxKeyframeBytes) {
        log::Printf("[MP Host] refused reconnect without a bounded state keyframe");
        return false;
    }
    const size_t perSeat = versus::DefaultProductionVersusRules().MaxTowersPerSeat;
    std::vector<mp::VersusArenaFullSync> blocks;
    for (uint8_t a = 0; a < 2; ++a) {
        Scene* s = arenaSceneOf(root, a);
        const World* w = s != nullptr ? &shellStepRoom(*s).world() : nullptr;
        // Both tower limits apply, so the smaller one decides. The last test keeps the next number
        // within the range the guest accepts.
        if (w == nullptr || w->towers.size() > maxArenaTowers || w->towers.size() > perSeat ||
            w->nextTowerID > int64_t(exhaustedTowerID) - 1) {
            log::Printf("[MP Host] refused invalid arena %d reconnect structure", a);
            return false;
        }
        mp::VersusArenaFullSync b;
        b.ArenaID = a;
        // The upper bound was checked above, so only negatives need care before the cast: -1 is
        // sent as 0.
        b.NextTowerID = uint32_t(std::max<int64_t>(0, w->nextTowerID));
        b.Towers = authoritativeTowerSync(*s);
        b.Undo = authoritativeFullSyncUndo(*s);
        blocks.push_back(std::move(b));
    }
    // The snapshot is encoded and then parsed back into a JSON value, the form the payload
    // carries. A failure at any step passes down the chain, so the single test below covers all
    // three.
    auto [snap, ok] = ses.director->director().buildSnapshot();
    auto bytes = ok ? mp::EncodeVersusDirectorSnapshot(snap) : Result<std::string>(Fail(Error("invalid director")));
    auto value = bytes ? mp::readStrictJSON(*bytes, 8, "trailing data") : Result<mp::JSONValue>(Fail(bytes.error()));
    if (!value) {
        log::Print("[MP Host] refused full sync without VS director state");
        return false;
    }
    p.Start.Versus = mp::LocalVersusLobbyContract();
    p.Start.Difficulty = 0;
    p.VersusDirector = mp::RawJSON{std::move(*value)};
    p.VersusArenas = std::move(blocks);
    // The single-arena fields are emptied because the guest rejects a versus payload whose legacy
    // part still holds anything.
    p.Towers.reset();
    p.NextTowerID = 0;
    p.Undo = {};
    p.ARIA = {};
    p.StateData = std::move(*record);
    // Must be read after the dual record is built. The guest compares it with the number inside
    // each keyframe and refuses a mismatch.
    p.StateFrame = ses.frameNumber;  // the number both keyframes carry
    return true;
}

// Guest side, in two phases. Until both plans have been validated, a rejection just returns false
// and leaves both worlds as they were. After that, every failure goes through the fail-closed
// path, so false can also mean that both arenas are now empty.
bool handleVersusFullSyncInstall(versusRoom root, const mp::FullSyncPayload& p) {
    std::optional<mp::VersusDirectorSnapshotPayload> director = directorOf(p);
    if (!root.status().paired() || p.VersusArenas.size() != 2 || !versus::versusLegacyFullSyncProjectionEmpty(p) ||
        !director || !mp::ValidateVersusDirectorSnapshot(*director)) {
        log::Print("[MP Client] rejected VS full sync arena structure");
        return false;
    }
    auto views = versus::decodeVersusDualState(p.StateData);
    if (!views) {
        log::Printf("[MP Client] rejected VS dual reconnect keyframe: %v", views.error());
        return false;
    }
    installPlan plans[2];
    for (uint8_t a = 0; a < 2; ++a) {
        Scene* s = arenaSceneOf(root, a);
        // Block order is part of the contract: index and arena number must match, so blocks
        // numbered 1, 0 or 0, 0 are refused.
        if (s == nullptr || p.VersusArenas[a].ArenaID != a) {
            log::Print("[MP Client] rejected VS full sync arena order");
            return false;
        }
        plans[a] = {s, &p.VersusArenas[a], a == 0 ? views->arena0 : views->arena1};
        if (auto r = validatePlan(p.StateFrame, plans[a]); !r) {
            log::Printf("[MP Client] rejected VS arena %d snapshot: %v", a, r.error());
            return false;
        }
    }
    // Every check passed: from here a failure empties both arenas.
    for (const installPlan& plan : plans)
        if (auto r = installPlanOf(p.StateFrame, plan); !r) {
            failClosedVersusFullSyncInstall(root, r.error().Message());
            return false;
        }
    // The director follows the arenas, so it is never installed over an arena that failed to
    // rebuild.
    if (!root.part().production->director->director().installSnapshot(true, *director)) {
        failClosedVersusFullSyncInstall(root, "director snapshot install failed");
        return false;
    }
    netSession& ns = sessionOf(root.modes());
    // Records which transfer was installed before the acknowledgement goes out; if that then
    // fails, the fail-closed call below overrides this on the same recovery object.
    ns.guestRecovery.Installed({p.TransferID, p.ResumeEpoch, p.StateFrame, p.SnapshotBytes, p.SnapshotHash});
    multiplayerState& m = root.modes().mp;
    auto ack = mp::EncodePayload(mm::fullSyncAckOf(p));
    // Without an acknowledgement to send, or a connection to send it on, the finished install is
    // thrown away as well.
    if (!ack || ack->size() > maxAckBytes || m.conn == nullptr) {
        failClosedVersusFullSyncInstall(root, "could not encode install acknowledgement");
        return false;
    }
    // The seat travels as one byte, so it is clamped first: -1 becomes 0 and 300 becomes 255.
    const uint8_t seat = uint8_t(std::clamp<int64_t>(root.modes().localPlayerID, 0, 255));
    m.conn->Send(mp::Message{mp::MsgType::FullSyncAck, seat, std::vector<uint8_t>(ack->begin(), ack->end())});
    ++ns.fullSyncsInstalled;
    log::Printf("[MP Client] dual VS full sync installed, awaiting host commit: transfer=%d frame=%d towers=%d/%d",
                p.TransferID, p.StateFrame, shellStepRoom(*plans[0].scene).world().towers.size(),
                shellStepRoom(*plans[1].scene).world().towers.size());
    return true;
}

// Works from any stage of a broken install: an arena or session that is absent is skipped, and the
// rest is still emptied. Both arenas go even if only one failed, so a rebuilt arena never plays on
// beside an empty one.
void failClosedVersusFullSyncInstall(versusRoom root, std::string_view reason) {
    for (uint8_t a = 0; a < 2; ++a) {
        Scene* s = arenaSceneOf(root, a);
        if (s == nullptr) continue;
        clearArena(*s);
        shellStepRoom(*s).world().nextTowerID = 0;
        netSession& ns = sessionOf(*s);
        ns.latestState.reset();
        ns.lastStateFrame = 0;
        ns.haveApplied = false;
        ns.applied = {};
    }
    // Arenas and director are reset together, and the match clock returns to 0 with them.
    if (versusProductionSession* ses = root.part().production.get()) {
        ses->director->reset(false);
        ses->matchTicks = 0;
    }
    // Recovery is tracked on the root's session alone, so it is marked once here instead of per
    // arena.
    sessionOf(root.modes()).guestRecovery.FailClosed();
    log::Printf("[MP Client] dual VS full sync install failed closed: %s", reason);
}

}  // namespace hw::gameplay
