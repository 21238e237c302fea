#include "internal/scenes/gameplay/net/net.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "internal/coop/suite.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/duet.hpp"
#include "internal/multiplayer/match/aria.hpp"
#include "internal/multiplayer/match/authority.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/multiplayer/profile.hpp"
#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/commands/check.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/commands/wire.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/modes/hero_start.hpp"
#include "internal/scenes/gameplay/net/room_detail.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/wire_clamp.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/parts/career_effects.hpp"
#include "internal/scenes/gameplay/parts/coop_state.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/input_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/sound_cues.hpp"
#include "internal/scenes/gameplay/parts/versus_state.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/towers/ultimate.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/versus/live/result.hpp"

namespace hw::gameplay {

namespace mp = hw::multiplayer;
namespace mm = hw::multiplayer::match;
using namespace netdetail;

netRoom::netRoom(World& world, sceneModeStates& modes, sceneHostServices& host, sceneWaveDirector& waves,
                 sceneShellState& shell, scenePresentation& presentation, repriseRoom reprise, const ariaState& aria,
                 const sceneInputState& input, const sceneCoop& coop, const sceneVersus& versus, shellStepRoom steps,
                 commandRoom commands)
    : worldPart(&world), modesPart(&modes), hostPart(&host), wavesPart(&waves), shellPart(&shell),
      presentationPart(&presentation), reprisePart(&reprise.run()), ariaPart(&aria), inputPart(&input),
      coopPart(&coop), versusPart(&versus), repriseHandle(reprise), stepsRoom(steps), commandsRoom(commands) {}

GameState netRoom::State() const { return shellPart->state; }
int64_t netRoom::GameSpeedIndex() const { return shellPart->gameSpeedIndex; }
bool netRoom::canSpawnNextWave() const { return gameplay::canSpawnNextWave(*worldPart, *wavesPart); }
int64_t netRoom::modifiedTowerCost(const data::TowerDef* def) const {
    return gameplay::modifiedTowerCost(stepsRoom.readOnly(), def);
}
void netRoom::initializeHeroTower(Tower* t) const { gameplay::initializeHeroTower(stepsRoom, t); }
void netRoom::onHeroTowerDeployed(Tower* t) const { gameplay::onHeroTowerDeployed(stepsRoom, t); }
void netRoom::clearRuntimeCombatEntities() const { stepsRoom.clearRuntimeCombatEntities(); }
void netRoom::clearRuntimeTowerRoots() const { stepsRoom.clearRuntimeTowerRoots(); }
ariaRoom netRoom::companion() const { return stepsRoom.companion(); }

namespace netdetail {

netSession& session(netRoom& s) {
    auto& p = s.modes().mp.session;
    if (!p) p = std::make_shared<netSession>();
    return *p;
}

// Where the guest's commands act on the host: the versus room's opponent
// arena, else this scene.
netRoom guestArenaOf(netRoom& s) {
    netSession* ns = s.modes().mp.session.get();
    if (ns != nullptr && ns->rules != nullptr)
        if (Scene* arena = ns->rules->guestArena()) return netRoom(*arena);
    return s;
}

// Where the host's echo of a seat's command acts on the guest: the versus
// room's arena of that seat, else this scene.
netRoom actorArenaOf(netRoom& s, uint8_t actor) {
    netSession* ns = s.modes().mp.session.get();
    if (ns != nullptr && ns->rules != nullptr)
        if (Scene* arena = ns->rules->actorArena(actor)) return netRoom(*arena);
    return s;
}

mm::CanonicalFrame frameOf(const multiplayerState& m, const World& w) {
    mm::CanonicalFrame f;
    f.worldOriginX = m.worldOriginX, f.worldOriginY = m.worldOriginY;
    f.worldScaleX = m.worldScaleX, f.worldScaleY = m.worldScaleY;
    f.phoneWorldScale = w.worldScale;
    return f;
}

void send(netRoom& s, mp::MsgType type, uint8_t pid, std::string_view payload) {
    mp::Conn* c = s.modes().mp.conn;
    if (c == nullptr) return;
    mp::Message m{type, pid, std::vector<uint8_t>(payload.begin(), payload.end())};
    c->Send(m);
}

}  // namespace netdetail

namespace {

constexpr size_t maxMessagesPerUpdate = 64;
constexpr uint32_t lastNetworkTowerNumber = 0x7ffffffe;


bool versus(const World& w) { return w.gameMode == ModeVersus; }
// One arena of a live pair: it plays for its own seat alone.
bool isolatedArena(netRoom& s) { return versus(s.world()) && (s.world().versusArenaChild || s.versus().paired()); }
mp::LobbyMatchKind kindOf(const multiplayerState& m) { return {uint8_t(m.matchKind == 1 ? 1 : 0)}; }


musicTransport* musicOf(netRoom& s) { return dynamic_cast<musicTransport*>(s.host().audio); }

// The guest's music follows the host's track, and its position within
// 150 ms, corrected at most once in 60 applied frames.
void applyMusic(netRoom& s, netSession& ns, uint8_t track, float positionSec, bool rewinding) {
    musicTransport* music = musicOf(s);
    if (music == nullptr || track == 0) return;
    if (versus(s.world()) && s.versus().competitive().result != 0) return;
    constexpr int resyncFrames = 60;
    const int64_t target = int64_t(double(positionSec) * 1e9);
    if (track != ns.lastMusicTrack) {
        music->PlayGameTrack(track);
        ns.lastMusicTrack = track;
        if (target > 0) music->SeekMusicTo(target);
        ns.musicSyncCooldown = resyncFrames;
    } else if (!rewinding && ns.musicSyncCooldown <= 0) {
        if (std::llabs(music->GetMusicPosition() - target) > 150'000'000) {
            music->SeekMusicTo(target);
            ns.musicSyncCooldown = resyncFrames;
        }
    }
    if (ns.musicSyncCooldown > 0) --ns.musicSyncCooldown;
}

void sendPayload(netRoom& s, const mp::ActionPayload& p, uint8_t pid, const char* failure) {
    auto bytes = mp::EncodePayload(p);
    if (!bytes) {
        log::Printf(failure, bytes.error());
        return;
    }
    send(s, mp::MsgType::Action, pid, *bytes);
}

void playUISound(netRoom& s, int64_t sound) {
    if (s.host().audio != nullptr) s.host().audio->PlaySound(sound);
}

mp::ActionPayload payloadOf(netRoom& s, const replay::Action& a) {
    const multiplayerState& m = s.modes().mp;
    const mm::CanonicalFrame f = frameOf(m, s.world());
    mp::ActionPayload p;
    p.Type = a.Type;
    p.PlayerID = uint8_t(s.modes().localPlayerID);
    p.ProposalID = a.ProposalID;
    p.RouteGate = a.RouteGate, p.RouteChoice = a.RouteChoice;
    p.RouteRevision = a.RouteRevision, p.RouteEncounter = a.RouteEncounter;
    p.TowerDefID = a.TowerDefID;
    const mm::Point pos = f.ToCanonical({a.PosX, a.PosY}), target = f.ToCanonical({a.TargetPosX, a.TargetPosY});
    p.PosX = pos.x, p.PosY = pos.y;
    p.TowerID = a.TowerID;
    p.TowerIDs = a.TowerIDs;
    p.SpeedIndex = a.SpeedIndex;
    p.ARIASlot = a.ARIASlot;
    p.TargetPosX = target.x, p.TargetPosY = target.y;
    p.TargetingMode = wireInt<int8_t>(int64_t(a.TargetingMode));
    p.TargetingFilter = a.TargetingFilter;
    return p;
}

// The commands a payload stands for, in world coordinates, for the seat.
std::vector<encounterCommand> commandsOfPayload(netRoom& s, const mp::ActionPayload& p, uint8_t seat) {
    std::vector<encounterCommand> out;
    if (netSession* ns = s.modes().mp.session.get(); ns != nullptr && ns->rules != nullptr)
        if (ns->rules->commandsOf(s, p, seat, out)) return out;
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    replay::Action a;
    a.Type = p.Type;
    a.TowerDefID = p.TowerDefID;
    const mm::Point pos = f.FromCanonical({p.PosX, p.PosY}), target = f.FromCanonical({p.TargetPosX, p.TargetPosY});
    a.PosX = pos.x, a.PosY = pos.y;
    a.TowerID = p.TowerID;
    a.TowerIDs = p.TowerIDs;
    a.SpeedIndex = p.SpeedIndex;
    a.ARIASlot = p.ARIASlot;
    a.TargetPosX = target.x, a.TargetPosY = target.y;
    a.TargetingMode = data::TargetMode(p.TargetingMode);
    a.TargetingFilter = p.TargetingFilter;
    commandsOf(replay::ActionToRecord(0, a), [&](encounterCommand c) {
        c.seat = seat;
        out.push_back(std::move(c));
    });
    return out;
}

bool ownedBy(const Tower* t, uint8_t seat) { return t != nullptr && t->Def != nullptr && t->OwnerID == seat; }

// Runs f with the seat's values in the working fields, then reloads the acting seat.
template <class F>
auto asSeat(netRoom& s, uint8_t seat, F&& f) {
    sceneModeStates& m = s.modes();
    if (!seatsActive(m) || seat > 1 || m.mp.activePlayerID == seat) return f();
    const int64_t acting = m.mp.activePlayerID;
    if (acting <= 1) syncToPlayer(s, acting);
    m.mp.activePlayerID = seat;
    syncFromPlayer(s, seat);
    auto out = f();
    syncToPlayer(s, seat);
    m.mp.activePlayerID = acting;
    if (acting <= 1) syncFromPlayer(s, acting);
    return out;
}

int64_t seatCurrency(netRoom& s, uint8_t seat) {
    const sceneModeStates& m = s.modes();
    if (!seatsActive(m) || seat > 1) return s.world().currency;
    return m.mp.activePlayerID == seat ? s.world().currency : m.mp.players[seat].Currency;
}

// A seat's ARIA slots and targeting slot: the working ones for the acting seat.
const std::array<ARIAAbility, 4>& seatAbilities(netRoom& s, uint8_t seat) {
    const sceneModeStates& m = s.modes();
    return !seatsActive(m) || m.mp.activePlayerID == seat ? s.aria().abilities : m.mp.players[seat].AriaAbilities;
}
int64_t seatTargetingSlot(netRoom& s, uint8_t seat) {
    const sceneModeStates& m = s.modes();
    return !seatsActive(m) || m.mp.activePlayerID == seat ? s.aria().targetingSlot : m.mp.players[seat].AriaTargetingSlot;
}

bool abilityCastable(const ARIAAbility& a) {
    return a.Type != data::ARIAAbilityType::None && a.Def != nullptr && a.Ready();
}

// The seat may rewind: uses left, no cooldown, and a shared rewind with a snapshot to go back to.
bool seatMayReprise(netRoom& s, uint8_t seat) {
    const sceneModeStates& m = s.modes();
    if (!seatsActive(m) || seat > 1) return false;
    const playerSeat& p = m.mp.players[seat];
    if (p.RepriseUsesRemaining < 1 || p.RepriseCooldown > 0) return false;
    const RepriseState* st = s.reprise().repriseState;
    return st != nullptr && !st->RewindActive && st->Count >= 1;
}

// The rewind the network ordered, for the seat that asked; the seat pays
// when the rewind restores the battlefield, not here.
bool startSeatReprise(netRoom& s, uint8_t seat) {
    repriseRoom r = s.rewinds();
    RepriseState* st = r.run().repriseState;
    if (st == nullptr) return false;
    r.run().repriseActivatingPlayer = seat;
    startRepriseRewindNetworked(r, false);
    return st->RewindActive;
}

// A hero: the seat has none on the field yet, and it is the seat's own
// (its staged profile's, else the scene's selected one).
bool seatMayPlaceHero(netRoom& s, uint8_t seat, std::string_view id) {
    const World& w = s.world();
    const sceneModeStates& m = s.modes();
    if (versus(w) || seat > 1) return false;
    if (w.gameMode == ModeCoop ? w.coopHeroTowers[seat] != nullptr : seat == 0 && w.heroTower != nullptr) return false;
    const std::string& own = m.mp.profilesConfigured ? m.mp.players[seat].SelectedHero : m.selectedHeroID;
    return !own.empty() && own == id;
}

// Which types a seat may build: versus, the rules' roster; a staged co-op
// seat, its suite and its mission reserves; otherwise the host's own build
// roster (its profile's unlocks, the custom level's list, no missile before
// flyers), since the guest brought no profile of its own.
bool multiplayerRosterAllows(netRoom& s, uint8_t seat, const data::TowerDef& def) {
    const World& w = s.world();
    const sceneModeStates& m = s.modes();
    if (versus(w)) return !def.IsHero && mm::versusRosterAllows(def.ID);
    if (seat > 1) return false;
    const bool staged = w.gameMode == ModeCoop && m.mp.profilesConfigured && m.mp.profiles != nullptr;
    if (staged && !m.mp.players[seat].TowerLoadouts.contains(def.ID)) return false;
    if (def.IsHero) return seatMayPlaceHero(s, seat, def.ID);
    if (staged) return true;
    const std::vector<std::string>& roster = s.inputView().sel.cachedUnlocked;
    return std::find(roster.begin(), roster.end(), def.ID) != roster.end();
}

// The acting seat's star modifiers live in the working fields; the other's in its record.
const data::TowerStarMods& seatStarMods(netRoom& s, uint8_t seat) {
    const sceneModeStates& m = s.modes();
    return !seatsActive(m) || seat > 1 || m.mp.activePlayerID == seat ? m.starMods : m.mp.players[seat].StarMods;
}

// An unset encounter modifier (0) leaves the price as the local one reads it.
double dailyTowerCostMult(const World& w) { return w.rules.mods.TowerCostMult != 0 ? w.rules.mods.TowerCostMult : 1; }

}  // namespace

std::optional<int64_t> multiplayerTowerCost(netRoom s, uint8_t seat, const data::TowerDef& def) {
    return mm::placementCost(double(def.Cost), dailyTowerCostMult(s.world()), seatStarMods(s, seat).CostMult);
}

std::optional<int64_t> multiplayerUpgradeCost(netRoom s, uint8_t seat, const Tower& t) {
    const data::TowerDef* d = t.Def;
    if (d == nullptr) return std::nullopt;
    const bool below = t.Level >= 0 && t.Level < 3 && size_t(t.Level) < d->UpgradeCost.size();
    const double level = below ? double(d->UpgradeCost[size_t(t.Level)]) : 0;
    return mm::upgradeCost(level, t.CostMult, seatStarMods(s, seat).UpgradeCostMult);
}

bool validateRemotePlacement(netRoom s, uint8_t seat, const mp::ActionPayload& a) {
    World& w = s.world();
    const data::TowerDef* def = data::GetTower(a.TowerDefID);
    if (def == nullptr || !mm::finiteNetworkPoint(a.PosX, a.PosY)) return false;
    if (w.nextTowerID >= lastNetworkTowerNumber ||
        versusSeatTowerCapReached(w.gameMode, w.towers, seat, w.rules.versusTowersPerSeat))
        return false;
    const mm::Point p = frameOf(s.modes().mp, s.world()).FromCanonical({a.PosX, a.PosY});
    if (!mm::finiteNetworkPoint(p.x, p.y)) return false;
    const std::optional<int64_t> cost = multiplayerTowerCost(s, seat, *def);
    if (!cost || seatCurrency(s, seat) < *cost) return false;
    if (w.capacityFrozen && (int64_t(w.towers.size()) >= w.capacityPlan.Towers || w.towers.size() >= w.towers.capacity() ||
                             w.towerArenaUsed >= int64_t(w.towerArena.size())))
        return false;
    // The tutorial, the showcases and the missile lesson gate the guest as they gate the host.
    const ariaRoomView guide(s.companion());
    if (isTutorialBlockingPlacement(guide) || heroShowcaseLocksPlacement(guide) || towerShowcaseBlocksPlacement(guide) ||
        missileTutorialBlocksPlacement(guide, p.x, p.y))
        return false;
    if (w.gameMode == ModeCoop && w.towerSide.coopLinks != nullptr && !w.towerSide.coopLinks->InsideBuildZone(seat, p.x, p.y))
        return false;
    if (def->IsHero && (w.gameMode == ModeCoop ? w.coopHeroTowers[seat] != nullptr : seat == 0 && w.heroTower != nullptr))
        return false;
    if (!multiplayerRosterAllows(s, seat, *def)) return false;
    if (def->IsHero && heroShowcaseWantsElsewhere(guide, p.x, p.y)) return false;
    return canPlaceTowerForPlayer(w, seat, p.x, p.y);
}

namespace {

void echoAccepted(netRoom& s, netRoom& arena, mp::ActionPayload p, const encounterCommand& c) {
    World& w = arena.world();
    if (p.Type == replay::ActionPlace) p.TowerID = w.nextTowerID;
    if (p.Type == replay::ActionUpgrade) {
        const Tower* t = towerNumbered(w, c.tower);
        if (t == nullptr || t->Level < 1 || t->Level > 3) return;  // nothing to echo
        p.CommittedLevel = uint8_t(t->Level);
    }
    if (netSession* ns = s.modes().mp.session.get(); ns != nullptr && ns->rules != nullptr)
        ns->rules->completeEcho(arena, p);
    p.PlayerID = 1;
    sendPayload(s, p, 1, "[MP] marshal validated action error: %v");
    ++session(s).echoesSent;
}

void refuse(netRoom& s, mp::ActionPayload p) {
    log::Printf("[MP] rejected action type=%d actor=%d", int64_t(p.Type), 1);
    p.PlayerID = 1;
    p.CommittedLevel = 0;
    p.Rejected = true;
    sendPayload(s, p, 1, "[MP] marshal rejected action error: %v");
    ++session(s).refusalsSent;
}

// Mode cycles and ultimates act for the command's seat, whichever seat is
// local; neither is refused once it got this far.
std::optional<bool> applySeatTowerCommand(netRoom& s, const encounterCommand& c) {
    if (c.kind != commandKind::cycleMode && c.kind != commandKind::ultimate) return std::nullopt;
    World& w = s.world();
    Tower* t = towerNumbered(w, c.tower);
    if (!ownedBy(t, c.seat)) return true;
    if (c.kind == commandKind::cycleMode) {
        (void)cycleTowerModeForPlayer(w, c.seat, t);
    } else if (t->UltReady && !t->UltActive && activateSceneTowerUltimate(w, s.steps().view(), t)) {
        playUISound(s, soundUltimate);
    }
    return true;
}

// A placement or an undo for the seat, as the seat: its purse, modifiers and
// loadout. A placement charges the seat and fills its undo slot; an undo pays
// the slot's price back and empties it. The guest moves the seat's purse too,
// so it reads right before the next frame confirms it.
Tower* placeForSeat(netRoom& s, const encounterCommand& c) {
    World& w = s.world();
    const uint32_t before = w.nextTowerID;
    // A seat's price that cannot be a price refuses the placement on both sides.
    const data::TowerDef* priced = data::GetTower(c.towerType);
    if (priced == nullptr || c.seat > 1 || !multiplayerTowerCost(s, c.seat, *priced)) return nullptr;
    int64_t cost = 0;
    bool& applying = s.modes().mp.applyingNetworkPlacement;
    const bool ok = asSeat(s, c.seat, [&] {
        if (const data::TowerDef* def = data::GetTower(c.towerType)) cost = s.modifiedTowerCost(def);
        applying = true;
        const bool placed = bool(applyRecordedCommand(s.commands(), c));
        applying = false;
        return placed;
    });
    Tower* t = ok && w.nextTowerID != before ? towerNumbered(w, w.nextTowerID) : nullptr;
    if (t != nullptr) s.modes().mp.undoByPlayer[c.seat] = {t->ID, w.time, cost, 3.0};
    return t;
}

bool undoForSeat(netRoom& s, const encounterCommand& c) {
    World& w = s.world();
    seatUndoRecord& u = s.modes().mp.undoByPlayer[c.seat];
    const int64_t refund = u.tower == c.tower ? u.cost : 0;
    const bool ok = asSeat(s, c.seat, [&] {
        const int64_t purse = w.currency;
        const bool done = bool(applyRecordedCommand(s.commands(), c)) && towerNumbered(w, c.tower) == nullptr;
        w.currency = done ? purse + refund : purse;
        return done;
    });
    if (ok && u.tower == c.tower) u = {};
    return ok;
}

// A sale empties the seat's undo slot when it held the tower.
void forgetSoldUndo(netRoom& s, const encounterCommand& c) {
    seatUndoRecord& u = s.modes().mp.undoByPlayer[c.seat];
    if (u.tower == c.tower) u = {};
}

// Targeting a tower that is gone needs nothing: it is never refused.
bool targetsNoTower(const netRoom& s, const encounterCommand& c) {
    return c.kind == commandKind::targetMode && towerNumbered(s.world(), c.tower) == nullptr;
}

// The simulation speed is never taken from the peer, and a game speed
// outside co-op only up to index 4.
bool refusedFromPeer(const netRoom& s, const encounterCommand& c) {
    if (c.kind == commandKind::simSpeed) return true;
    return c.kind == commandKind::speed && s.world().gameMode != ModeCoop && (c.index < 0 || c.index > 4);
}

// Outside active co-op a pause needs play or the break between waves, and a
// resume a paused scene that was in one of them.
bool pauseRefused(const netRoom& s, const encounterCommand& c) {
    if (c.kind != commandKind::pause && c.kind != commandKind::resume) return false;
    if (s.world().gameMode == ModeCoop && s.coop().runtime().Active) return false;  // the co-op room decides
    const sceneShellState& sh = s.shell();
    const auto between = [](GameState st) { return st == StatePlaying || st == StateWaveComplete; };
    if (c.seat > 1) return true;
    return c.kind == commandKind::pause ? !between(sh.state) : sh.state != StatePaused || !between(sh.prePauseState);
}

// The host's word on the guest: a placement takes the host's number and
// charges the seat, a sale and an undo pay the seat back, an upgrade rises to
// the committed level with no currency moving (the next frame carries it).
bool applyAuthoritative(netRoom& s, const peerCommand& pc) {
    World& w = s.world();
    const mp::ActionPayload& p = pc.payload;
    const encounterCommand& c = pc.cmd;
    if (refusedFromPeer(s, c) || pauseRefused(s, c)) return false;
    if (targetsNoTower(s, c)) return true;
    if (c.kind == commandKind::place) {
        if (p.TowerID != 0 && (p.TowerID >= 0x80000000u || towerNumbered(w, p.TowerID) != nullptr)) return false;
        const uint32_t before = w.nextTowerID;
        Tower* t = placeForSeat(s, c);
        if (t == nullptr) return false;
        if (p.TowerID != 0) {
            t->ID = p.TowerID;
            w.nextTowerID = std::max(before, p.TowerID);
            s.modes().mp.undoByPlayer[c.seat].tower = t->ID;
        }
        return true;
    }
    if (c.kind == commandKind::undo) return undoForSeat(s, c);
    if (c.kind == commandKind::upgrade) {
        Tower* t = towerNumbered(w, c.tower);
        if (!ownedBy(t, c.seat) || p.CommittedLevel < 1 || p.CommittedLevel > 3) return false;
        bool rose = false;
        // The host's level stands, whatever this field shows of the tower's corruption.
        while (t->Level < p.CommittedLevel && t->Level < 3) {
            Upgrade(*t, w.worldScale);
            t->UpgradeScaleTimer = 0.3;
            rose = true;
        }
        if (rose) playUISound(s, soundUpgrade);
        return true;
    }
    if (auto done = applySeatTowerCommand(s, c)) return *done;
    // A connected guest takes ARIA from the host's ARIA state, not from its commands.
    if (c.kind == commandKind::ariaSlot || c.kind == commandKind::ariaTarget) return true;
    // The seat's uses and cooldown, the shared state's rewind and snapshot:
    // a rewind that did not start is refused, as on the host.
    if (c.kind == commandKind::reprise) return seatMayReprise(s, c.seat) && startSeatReprise(s, c.seat);
    // The Switchyard's routes reach a connected guest in the director's state.
    if (c.kind == commandKind::coopRoute) return true;
    if (c.kind == commandKind::sell) {
        const bool ok = asSeat(s, c.seat, [&] { return bool(applyRecordedCommand(s.commands(), c)); });
        if (ok) forgetSoldUndo(s, c);
        return ok;
    }
    if (c.kind == commandKind::sentinelAim) {
        // An aim with no direction here leaves the tower aiming.
        const Tower* t = towerNumbered(w, c.tower);
        if (t == nullptr || t->Def == nullptr || t->Def->ID != "sentinel") return false;
        const double dx = c.x - t->Pos.X, dy = c.y - t->Pos.Y;
        if (!std::isfinite(dx) || !std::isfinite(dy) || dx * dx + dy * dy <= 1e-6) return false;
    }
    return asSeat(s, c.seat, [&] { return bool(applyRecordedCommand(s.commands(), c)); });
}

// A checked upgrade as the seat: its price with the seat's own upgrade
// modifier; a price the seat cannot pay changes nothing.
bool upgradeForSeat(netRoom& s, const encounterCommand& c) {
    return asSeat(s, c.seat, [&] {
        World& w = s.world();
        Tower* t = towerNumbered(w, c.tower);
        if (!ownedBy(t, c.seat) || !CanUpgrade(*t)) return true;
        const int64_t limit = s.modes().custom.maxUpgrade;
        const std::optional<int64_t> cost = multiplayerUpgradeCost(s, c.seat, *t);
        if ((limit >= 0 && t->Level >= limit) || !cost || w.currency < *cost) return true;
        w.currency -= *cost;
        Upgrade(*t, w.worldScale);
        t->UpgradeScaleTimer = 0.3;
        s.commands().port().devEvent("tower_upgrade", t->Def->ID);
        challengeState& ch = s.modes().challenge;
        if (w.gameMode == ModeChallenge && ch.def) ch.upgradedTower = true;
        ++w.match.upgradeCount;
        complexSynergyState& pe = w.towerSide.synergy.complex;
        pe.PerpetualEngineLastUpgrade = *cost;
        pe.PerpetualEngineUpgradeOwner = uint8_t(t->OwnerID);
        playUISound(s, soundUpgrade);
        return true;
    });
}

// The host applies a checked guest command as the guest's seat.
bool applyRemoteActionInternal(netRoom& s, const peerCommand& pc) {
    const encounterCommand& c = pc.cmd;
    if (refusedFromPeer(s, c) || pauseRefused(s, c)) return false;
    if (targetsNoTower(s, c)) return true;
    if (auto done = applySeatTowerCommand(s, c)) return *done;
    if (c.kind == commandKind::reprise) return startSeatReprise(s, c.seat);
    if (c.kind == commandKind::ariaTarget)
        // A click that leaves the ability armed found nothing to cast on.
        return asSeat(s, c.seat, [&] { return bool(applyRecordedCommand(s.commands(), c)) && s.aria().targetingSlot == -1; });
    if (c.kind == commandKind::place) return placeForSeat(s, c) != nullptr;
    if (c.kind == commandKind::undo) return undoForSeat(s, c);
    if (c.kind == commandKind::upgrade) return upgradeForSeat(s, c);
    const bool ok = asSeat(s, c.seat, [&] { return bool(applyRecordedCommand(s.commands(), c)); });
    if (ok && c.kind == commandKind::sell) forgetSoldUndo(s, c);
    return ok;
}

void applyRejectedActionFeedback(netRoom& s, uint8_t seat, const mp::ActionPayload& p) {
    if (!p.Rejected || p.CommittedLevel != 0 || seat > 1 || seat != s.modes().localPlayerID) {
        log::Printf("[MP] rejected invalid action result type=%d actor=%d", int64_t(p.Type), int64_t(seat));
        return;
    }
    ++session(s).refusalsHeard;
    World& w = s.world();
    Tower* t = towerNumbered(w, p.TowerID);
    // The guest had already put away what it asked for: a refused undo offers
    // its button again for the rest of the window, a refused aim aims again.
    if (seatUndoRecord& u = s.modes().mp.undoByPlayer[seat]; p.Type == replay::ActionUndo && t != nullptr && u.tower == t->ID) {
        const double left = 3 - (w.time - u.placedTime);  // the undo window
        if (left > 0) u.buttonTimer = left;
    }
    if (p.Type == replay::ActionSentinelAim && t != nullptr && t->OwnerID == int64_t(seat) && t->Def != nullptr &&
        t->Def->ID == "sentinel")
        t->SentinelAiming = true;
    playUISound(s, soundUICancel);
}

// The host's own lives and music track, which no command of a player
// stands for: the guest takes them as they come.
bool applyHostOnlyAction(netRoom& s, const mp::ActionPayload& p) {
    World& w = s.world();
    if (p.Type == replay::ActionLivesSync) {
        if (p.SpeedIndex < w.lives) w.coreHealthBarsRevealed = true;
        w.lives = p.SpeedIndex;
        return true;
    }
    if (p.Type == replay::ActionMusicTrack) {
        if (musicTransport* music = musicOf(s); music != nullptr) {
            music->PlayGameTrack(p.SpeedIndex);
            session(s).lastMusicTrack = p.SpeedIndex;
        }
        return true;
    }
    return false;
}

void takeAction(netRoom& s, const mp::Message& m) {
    const multiplayerState& st = s.modes().mp;
    netSession& ns = session(s);
    // Until the reconnect's snapshot is committed on both sides, an action
    // would land on a field the snapshot is about to replace.
    if (st.isHost ? ns.hostRecovery.Recovering() : ns.guestRecovery.Disconnected()) {
        log::Printf("[MP] dropped action while reconnect snapshot is uncommitted");
        return;
    }
    auto p = mp::DecodePayload<mp::ActionPayload>(mp::payloadText(m));
    if (!p) {
        log::Printf("[MP] unmarshal action error: %v", p.error());
        return;
    }
    if (st.isHost) {
        // The guest acts for seat 1, whatever its envelope and payload say.
        netRoom arena = guestArenaOf(s);
        std::vector<encounterCommand> cmds = commandsOfPayload(arena, *p, 1);
        if (cmds.empty()) return refuse(s, *p);  // nothing this encounter applies
        for (encounterCommand& c : cmds) ns.pending.push_back({std::move(c), *p, false});
        return;
    }
    if (p->Rejected) return applyRejectedActionFeedback(s, m.PlayerID, *p);
    if (m.PlayerID > 1) {
        log::Printf("[MP] rejected authoritative action type=%d actor=%d", int64_t(p->Type), int64_t(m.PlayerID));
        return;
    }
    netRoom arena = actorArenaOf(s, m.PlayerID);
    if (applyHostOnlyAction(arena, *p)) return;
    std::vector<encounterCommand> cmds = commandsOfPayload(arena, *p, m.PlayerID);
    if (cmds.empty()) {
        log::Printf("[MP] rejected authoritative action type=%d actor=%d", int64_t(p->Type), int64_t(m.PlayerID));
        return;
    }
    for (encounterCommand& c : cmds) ns.pending.push_back({std::move(c), *p, true});
}

// The frame's enemies onto the guest's field, matched by list position: new
// ones come through admission, surplus ones go back to the pool, and each
// moves from where it stands towards the frame's position (a jump beyond
// 200 units). A pool that refuses room leaves the list as it is.
// The swarm drones an enemy of the definition carries in the given boss
// phase: the dread swarm grows three a phase, up to the ring's nine.
int64_t replicaSwarmDrones(const data::EnemyDef* def, int64_t bossPhase) {
    if (def == nullptr) return 0;
    int64_t n = def->SwarmDroneCount;
    if (def->ID == "boss_dreadswarm" && bossPhase > 0) n += 3 * std::min<int64_t>(bossPhase, 2);
    return std::clamp<int64_t>(n, 0, 9);
}

void applyReplicaEnemies(netRoom& s, std::span<const mp::EnemyWire> records, uint32_t bossMaxHealth) {
    World& w = s.world();
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    const mp::EnemyDefTable& defs = session(s).enemyDefs;
    size_t n = records.size();
    if (n > w.enemies.size()) {
        const size_t from = w.enemies.size();
        int64_t droneSum = 0, droneMost = 0;
        for (size_t i = from; i < n; ++i) {
            const int64_t d = replicaSwarmDrones(mp::DefAt(defs, records[i].DefIndex), records[i].BossPhase);
            droneSum += d, droneMost = std::max(droneMost, d);
        }
        auto [adm, ok] = w.reserveEnemyAdmissionWithSwarm(int64_t(n - from), admitToEnemies, droneSum, droneMost);
        if (!ok) {
            n = from;
        } else {
            for (size_t i = from; i < n; ++i) {
                const mp::EnemyWire& r = records[i];
                const mm::Point p = f.FromCanonical({double(r.PosX) / 10, double(r.PosY) / 10});
                const data::EnemyDef* def = mp::DefAt(defs, r.DefIndex);
                Enemy* e = def != nullptr ? adm.newEnemyWithExactSwarm(def, r.PathID, p.x, p.y, 1, s.world().rules.mods,
                                                                       replicaSwarmDrones(def, r.BossPhase))
                                          : adm.checkout();
                if (e == nullptr) {
                    n = w.enemies.size();
                    break;
                }
                if (def == nullptr) keepRecordMarks(w, *e);
                w.commitEnemy(admitToEnemies, e);
            }
        }
    }
    while (w.enemies.size() > n) {
        Enemy* e = w.enemies.back();
        w.enemies.pop_back();
        releaseEnemyToPool(w, e);
    }
    for (size_t i = 0; i < n && i < records.size(); ++i) {
        Enemy* e = w.enemies[i];
        const mp::EnemyWire& r = records[i];
        const mm::Point t = f.FromCanonical({double(r.PosX) / 10, double(r.PosY) / 10});
        const double dx = t.x - e->MPTargetX, dy = t.y - e->MPTargetY;
        const bool glide = dx * dx + dy * dy < 40000 && (e->MPTargetX != 0 || e->MPTargetY != 0);
        const geom::Vec2 start = glide ? e->Pos : geom::Vec2{t.x, t.y};
        if (!glide) e->HasMotionFacing = false;
        e->MPPrevX = start.X, e->MPPrevY = start.Y;
        e->MPTargetX = t.x, e->MPTargetY = t.y;
        e->MPLerpT = 0;
        e->Pos = start;
        if (!e->HasMotionFacing) e->PrevPos = start;
        const data::EnemyDef* def = mp::DefAt(defs, r.DefIndex);
        const bool changed = def != nullptr && def != e->Def;
        if (changed) {
            e->Def = def;
            e->Kind = enemyKindOf(def);
            e->HasMotionFacing = false;
            e->PrevPos = e->Pos;
            releaseEnemyEscortDrones(e);
        }
        applyEnemyStatus(*e, r, bossMaxHealth);
        if (def != nullptr) {
            const int64_t drones = replicaSwarmDrones(def, e->BossPhase);
            if (drones != e->SwarmDrones.size() && !reconcileEnemyCoreSwarmDrones(w, e, drones) && changed)
                (void)reconcileEnemyCoreSwarmDrones(w, e, 0);
        }
        // The host's kind and resonance for a record already listed.
        noteEnemyMayBar(w, *e);
    }
}

// The frames carry the wave's number but no flag for its run: on the host a
// wave runs while it spawns or its enemies stand. The guest sees a wave start
// when the number rises and end when the field it showed is empty again; a
// first frame (entry, a rejoin) knows only whether enemies stand.
void applyWaveActivity(waveManager& wm, netSession& ns, const mp::FrameHeader& h, size_t enemies) {
    const GameState st = GameState(h.GameState);
    if (st == StateVictory || st == StateDefeat || h.WaveNumber == 0) {
        wm.isActive = false, ns.waveFieldSeen = false;
        return;
    }
    if (!ns.haveApplied) {
        wm.isActive = ns.waveFieldSeen = enemies > 0;
        return;
    }
    if (int64_t(h.WaveNumber) > wm.WaveNumber) wm.isActive = true, ns.waveFieldSeen = false;
    if (enemies > 0)
        wm.isActive = ns.waveFieldSeen = true;
    else if (ns.waveFieldSeen)
        wm.isActive = ns.waveFieldSeen = false;
}

}  // namespace

Result<mp::FrameHeader> netdetail::decodeHostFrame(netRoom& s, std::span<const uint8_t> payload, bool sceneTowers,
                                                   hostFrameFault* fault) {
    hostFrameFault none;
    hostFrameFault& f = fault != nullptr ? *fault : none;
    netSession& ns = session(s);
    if (ns.frameBytes.size() < mp::MaxFrameBytes) ns.frameBytes.resize(mp::MaxFrameBytes);
    f.stage = hostFrameFault::decompress;
    auto n = mp::DecompressFrame(ns.frameBytes, payload);
    if (!n) return Fail(n.error());
    mp::FrameHeader h;
    f.stage = hostFrameFault::deserialize;
    if (auto r = mp::DeserializeFrameInto(&h, std::span(ns.frameBytes.data(), *n), &ns.enemies, &ns.projectiles,
                                          &ns.towers, &ns.clouds, &ns.events);
        !r)
        return Fail(r.error());
    f.stage = hostFrameFault::invalid;
    f.frame = h.FrameNumber;
    // The header and the lists together, as the guest's field reads them.
    auto checked = [&]() -> Result<mp::FrameHeader> {
        if (auto r = mp::validateFrameHeader(h); !r) return Fail(r.error());
        if (h.GameState > StateBriefing) return Fail(Error(Sprintf("game state %d", int64_t(h.GameState))));
        if (h.EarlyWaveBonus < 0 || h.WaveCooldown < 0 || h.WaveCooldown > 3600)
            return Fail(Error(Sprintf("wave countdown %.3f bonus %d", double(h.WaveCooldown), int64_t(h.EarlyWaveBonus))));
        auto hours = [](float v) { return !(v < 0) && !(v > 3600); };
        if (!hours(h.BossEntranceTimer) || !hours(h.RepriseCooldownP0) || !hours(h.RepriseCooldownP1) ||
            h.BossEntranceFlashTimer > 3600 || h.MusicPositionSec > 86400 || h.MusicTrack > 17)
            return Fail(Error(Sprintf("timers or music out of range: track %d at %.3f s", int64_t(h.MusicTrack),
                                      double(h.MusicPositionSec))));
        if (h.Lives < 0 || h.P0Currency < 0 || h.P1Currency < 0 || h.Score < 0)
            return Fail(Error(Sprintf("lives %d currency %d/%d score %d", int64_t(h.Lives), int64_t(h.P0Currency),
                                      int64_t(h.P1Currency), int64_t(h.Score))));
        // Without the tables no record of the frame can be read.
        if (ns.enemyDefs.Defs.empty() || ns.towerDefs.Defs.empty()) return Fail(Error("no definition tables"));
        if ((h.Flags & mp::FrameFlagBossEntrance) != 0) {
            const data::EnemyDef* boss = mp::DefAt(ns.enemyDefs, h.BossEntranceDefIndex);
            if (boss == nullptr || !boss->IsBoss)
                return Fail(Error(Sprintf("boss entrance definition %d", int64_t(h.BossEntranceDefIndex))));
        }
        if (h.CrescendoChoice > 2 || h.CrescendoCycle > 4)
            return Fail(Error(Sprintf("crescendo choice %d cycle %d", int64_t(h.CrescendoChoice), int64_t(h.CrescendoCycle))));
        // The guest's routes and enemy table are what a record may name.
        const size_t routes = s.world().paths.size();
        for (const mp::EnemyWire& e : ns.enemies) {
            if (e.PathID >= routes) return Fail(Error(Sprintf("enemy route %d of %d", int64_t(e.PathID), int64_t(routes))));
            if (mp::DefAt(ns.enemyDefs, e.DefIndex) == nullptr)
                return Fail(Error(Sprintf("enemy definition %d", int64_t(e.DefIndex))));
            // A pin names a tower record, and with the field's towers a sentinel standing here.
            if (const uint16_t ref = e.SentinelPinnedByTowerRef; ref != 0) {
                if (size_t(ref - 1) >= ns.towers.size()) return Fail(Error(Sprintf("sentinel pin %d", int64_t(ref))));
                if (sceneTowers) {
                    const Tower* t = towerNumbered(s.world(), ns.towers[size_t(ref - 1)].TowerID);
                    if (t == nullptr || t->Def == nullptr || t->Def->ID != "sentinel")
                        return Fail(Error(Sprintf("sentinel pin %d names no sentinel", int64_t(ref))));
                }
            }
        }
        for (const mp::ProjWire& p : ns.projectiles)
            if (mp::DefAt(ns.towerDefs, p.DefIndex) == nullptr)
                return Fail(Error(Sprintf("projectile definition %d", int64_t(p.DefIndex))));
        // Every tower a frame shows stands on the field; a keyframe's are still to be installed.
        if (sceneTowers)
            for (const mp::TowerVisWire& t : ns.towers)
                if (towerNumbered(s.world(), t.TowerID) == nullptr)
                    return Fail(Error(Sprintf("tower %d is not on the field", int64_t(t.TowerID))));
        return h;
    }();
    if (checked) f.stage = hostFrameFault::none;
    return checked;
}

Result<void> netdetail::applyHostState(netRoom& s, std::span<const uint8_t> payload, hostFrameFault* fault) {
    auto decoded = decodeHostFrame(s, payload, true, fault);
    if (!decoded) return Fail(decoded.error());
    const mp::FrameHeader& h = *decoded;
    if (h.GameSpeedIndex < 0 || h.GameSpeedIndex > 4) {
        if (fault != nullptr) *fault = {hostFrameFault::speed, h.FrameNumber, h.GameSpeedIndex};
        return Fail(Error(Sprintf("speed index %d", int64_t(h.GameSpeedIndex))));
    }
    netSession& ns = session(s);
    // A frame that comes after a newer one, or again, is dropped without a word.
    if (ns.lastStateFrame != 0 && int32_t(h.FrameNumber - ns.lastStateFrame) <= 0) {
        if (fault != nullptr) *fault = {hostFrameFault::stale, h.FrameNumber, h.GameSpeedIndex};
        return Fail(Error(Sprintf("stale frame %d", int64_t(h.FrameNumber))));
    }
    ns.lastStateFrame = h.FrameNumber;
    World& w = s.world();
    sceneModeStates& md = s.modes();
    if (h.Lives < w.lives) w.coreHealthBarsRevealed = true;
    w.lives = h.Lives;
    w.score = h.Score;
    s.shell().state = GameState(h.GameState);
    // One the guest does not allow is ignored.
    (void)submitTrustedCommand(s.commands(), indexCommand(commandKind::speedSet, h.GameSpeedIndex));
    applyWaveActivity(s.waves().waveMgr, ns, h, ns.enemies.size());
    s.waves().waveMgr.WaveNumber = h.WaveNumber;
    s.waves().waveMgr.earlyBonus = h.EarlyWaveBonus;
    s.waves().waveMgr.NextWaveTimer = h.WaveCooldown;
    if (seatsActive(md)) {
        md.mp.players[0].Currency = h.P0Currency;
        md.mp.players[1].Currency = h.P1Currency;
        md.mp.players[0].Score = h.P0Score;
        md.mp.players[1].Score = h.P1Score;
        if (md.mp.activePlayerID <= 1) w.currency = md.mp.players[size_t(md.mp.activePlayerID)].Currency;
        // A replica arena deals no damage of its own: its running total is the host's.
        if (isolatedArena(s))
            w.totalDamageDealt.store(double(md.mp.players[s.versus().arenaID() & 1].Score),
                                     std::memory_order_relaxed);
    }
    applyMusic(s, ns, h.MusicTrack, h.MusicPositionSec, (h.Flags & mp::FrameFlagRewind) != 0);
    applyBossEntranceVisualState(s, h);
    applyRepriseVisualState(s, h);
    applyCrescendo(s, h);
    if (seatsActive(md)) {
        md.mp.players[0].RepriseUsesRemaining = h.RepriseUsesP0;
        md.mp.players[1].RepriseUsesRemaining = h.RepriseUsesP1;
        md.mp.players[0].RepriseCooldown = h.RepriseCooldownP0;
        md.mp.players[1].RepriseCooldown = h.RepriseCooldownP1;
    }
    if (RepriseState* st = s.reprise().repriseState) {
        // The host's count, within the slots this side holds, which it never reads past.
        st->Count = std::min<int64_t>({int64_t(h.RepriseSnapCount), st->MaxSnapshots, int64_t(st->Snapshots.size())});
    }
    applyReplicaEnemies(s, ns.enemies, h.BossMaxHealth);
    applyReplicaProjectiles(s, ns.projectiles);
    for (const mp::TowerVisWire& tw : ns.towers)
        if (Tower* t = towerNumbered(w, tw.TowerID)) applyTowerRecord(s, *t, tw, ns.towers);
    applyEnemySentinelPinVisualState(s, ns.enemies, ns.towers);
    applyReplicaClouds(s, ns.clouds);
    playVisualEvents(s, ns.events);
    // The field as the frame left it: the grid the drawing queries, and the
    // first boss standing as the active one.
    rebuildEnemyGrid(w);
    w.bossActive = nullptr;
    for (Enemy* e : w.enemies)
        if (e != nullptr && !e->Dead && e->Def != nullptr && e->Def->IsBoss) {
            w.bossActive = e;
            break;
        }
    ns.applied = h;
    ns.haveApplied = true;
    ++ns.framesApplied;
    return Ok();
}

bool seatsActive(const sceneModeStates& m) { return m.mp.seatsReady; }

playerSeat* activePlayer(sceneModeStates& m) {
    const int64_t id = m.mp.activePlayerID;
    return seatsActive(m) && id >= 0 && id <= 1 ? &m.mp.players[size_t(id)] : nullptr;
}

mm::CanonicalFrame canonicalFrameOf(const multiplayerState& m, const World& w) { return netdetail::frameOf(m, w); }

seatLoadoutChoice seatTowerLoadout(const World& w, const sceneModeStates& m, int64_t seat, std::string_view type) {
    if (w.gameMode != ModeCoop || !m.mp.profilesConfigured || !seatsActive(m)) return {};
    if (seat < 0 || seat > 1) return {true, nullptr};
    const auto& own = m.mp.players[size_t(seat)].TowerLoadouts;
    const auto it = own.find(type);
    return {true, it != own.end() ? &it->second : nullptr};
}

void setMultiplayerProfiles(netRoom s, const std::array<mp::ProfileSnapshot, 2>& p) {
    multiplayerState& m = s.modes().mp;
    auto staged = std::make_shared<stagedSeatProfiles>();
    if (m.matchKind != 0) {
        for (size_t seat = 0; seat < 2; ++seat) {
            auto clean = mp::SanitizeProfileSnapshot(p[seat]);
            if (!clean) {
                log::Printf("[MP] rejected staged profile %d: %v", int64_t(seat), clean.error());
                m.profilesConfigured = false;
                return;
            }
            staged->seats[seat] = std::move(*clean);
        }
    } else {
        auto pair = mp::SanitizeDuetProfilePair(p);
        if (!pair) {
            log::Printf("[MP] rejected staged DUET profile pair: %v", pair.error());
            m.profilesConfigured = false;
            return;
        }
        staged->seats = std::move(*pair);
    }
    m.profiles = std::move(staged);
    m.profilesConfigured = true;
}

namespace netdetail {

std::array<ARIAAbility, 4> coopARIAState(const coop::coopCommandRuntimeState& st) {
    std::array<ARIAAbility, 4> slots{};
    if (!st.Valid) return slots;
    for (size_t i = 0; i < 2; ++i) {
        const int64_t type = st.ARIALoadout[i];
        if (type < 1 || type > 6) continue;
        const data::StarUpgradeDef* d = data::GetStarUpgrade(coop::ariaStarUpgrade(type));
        if (d == nullptr) continue;
        ARIAAbility& a = slots[i];
        a.Type = data::ARIAAbilityType(type), a.Def = d, a.Cooldown = 0, a.Charges = 0;
        if (a.Type == data::ARIAAbilityType::Dissonance && (d->MutationID.empty() || !(d->Cooldown > 0))) a.Charges = 3;
    }
    return slots;
}

const data::StarUpgradeDef* seatAbilityDefinition(netRoom& s, uint8_t seat, int64_t type) {
    if (type < 1 || type > 6 || seat > 1) return nullptr;
    if (s.world().gameMode == ModeCoop) {
        const coop::coopCommandRuntimeState& st = s.coop().suite(seat);
        if (st.Valid && (st.ARIALoadout[0] == type || st.ARIALoadout[1] == type))
            return data::GetStarUpgrade(coop::ariaStarUpgrade(type));
    }
    const sceneModeStates& md = s.modes();
    if (!seatsActive(md)) return data::GetARIAAbilityDef(s.aria().upgrades, data::ARIAAbilityType(type));
    return data::GetARIAAbilityDef(md.mp.players[seat].AriaUpgrades, data::ARIAAbilityType(type));
}

}  // namespace netdetail

namespace {

bool suiteHasReprise(const coop::coopCommandRuntimeState& st) {
    return st.Valid && (st.ARIALoadout[0] == int64_t(data::ARIAAbilityType::Reprise) ||
                        st.ARIALoadout[1] == int64_t(data::ARIAAbilityType::Reprise));
}

// A seat with a staged profile plays its Command Suite, or nothing of it
// when the claim does not resolve.
void seatFromSuite(netRoom& s, playerSeat& p, const coop::coopCommandRuntimeState& st) {
    p.TowerLoadouts.clear();
    p.SelectedHero.clear();
    if (!st.Valid) {
        p.AriaUpgrades.clear();
        return;
    }
    p.SelectedHero = st.HeroID;
    p.AriaAbilities = coopARIAState(st);
    p.AriaUpgrades.clear();
    for (int64_t i = 0; i < st.TowerCount && i < int64_t(st.TowerLoadout.size()); ++i)
        p.TowerLoadouts.try_emplace(st.TowerLoadout[size_t(i)]);
    if (!st.HeroID.empty()) p.TowerLoadouts.try_emplace(st.HeroID);
    if (const data::CoopMissionDef* m = s.coop().mission())
        for (const data::CoopMissionReserve& r : m->MissionReserves[p.ID & 1])
            if (!r.TowerID.empty() && data::GetTower(r.TowerID) != nullptr) p.TowerLoadouts.try_emplace(r.TowerID);
}

// With staged co-op profiles the encounter's prepared loadouts are the local
// seat's: its entry for each type, an empty one where it has none.
void prepareLocalSeatLoadouts(netRoom& s) {
    const sceneModeStates& m = s.modes();
    const auto& own = m.mp.players[size_t(m.localPlayerID) & 1].TowerLoadouts;
    for (auto& [type, loadout] : s.world().towerSide.towerLoadouts) {
        const auto it = own.find(type);
        loadout = it != own.end() ? it->second : towerEncounterLoadout{};
    }
}

}  // namespace

namespace {

template <class... Lists>
void dropStorage(Lists&... lists) {
    ((std::remove_reference_t<decltype(lists)>().swap(lists)), ...);
}

}  // namespace

void releaseMultiplayerEncounterState(netRoom s) {
    multiplayerState& mp = s.modes().mp;
    mp.tickCounter = 0;
    // The host's mirrored visual events go with their frames; a networked host's entry reserves them.
    std::vector<towerVisualEvent>().swap(s.world().towerSide.mirrored);
    // The scene is reused: the last match's frames end with it. One that came
    // in as that match was left would show its seats and countdown here, and
    // its number would hold back every frame of this match below it.
    if (netSession* ns = mp.session.get()) {
        ns->frameNum = 0, ns->lastStateFrame = 0;
        ns->latestState.reset();
        ns->applied = {};
        ns->haveApplied = false, ns->waveFieldSeen = false;
        ns->lastMusicTrack = 0, ns->musicSyncCooldown = 0;
        ns->ariaRevision = 0;
        ns->syncAge = 0;
        // The frame storage and the transfer count go with the match: a
        // networked entry makes the storage again before its first frame.
        ns->fullSyncTransferID = 0;
        // The link's loss, its full sync pending or installed and the redial
        // are this match's; the server address stays for the next.
        ns->guestRecovery.Stop();
        ns->hostRecovery = {};
        ns->guestRecovery = mm::GuestRecovery(ns->redialInterval);
        ns->preDisconnectState = StatePlaying;
        ns->builder = mp::FrameBuilder(0);  // its room dropped: a networked entry makes it again
        // The definition tables are the match's: a generated definition they
        // name goes with its encounter.
        ns->enemyDefs = {};
        ns->towerDefs = {};
        dropStorage(ns->sendBytes, ns->frameBytes, ns->enemyScratch, ns->towerScratch, ns->projScratch,
                    ns->cloudScratch, ns->eventScratch, ns->soundEvents, ns->damageEvents, ns->enemies,
                    ns->towers, ns->projectiles, ns->clouds, ns->events);
    }
}

void initMultiplayer(netRoom s, netSeatSuites& coop) {
    sceneModeStates& m = s.modes();
    World& w = s.world();
    resetMultiplayerRecovery(s);
    releaseMultiplayerEncounterState(s);
    // The seats about to be made afresh may hold the active Reprise.
    for (const playerSeat& p : m.mp.players)
        if (p.RepriseState != nullptr && s.reprise().repriseState == p.RepriseState.get())
            s.reprise().repriseState = s.reprise().own.get();
    m.mp.seatsReady = false;
    m.mp.undoByPlayer = {};
    m.mp.tickCounter = 0;
    w.towerSide.sale.seatPerks = {};
    w.towerSide.sale.seatStars = {};
    w.towerSide.sale.seatCurrency = {};
    w.towerSide.sale.activeSeat = nullptr;
    if (w.gameMode != ModeCoop && w.gameMode != ModeVersus) return;
    const bool staged = m.mp.profilesConfigured && m.mp.profiles != nullptr;
    sceneRepriseState& reprise = s.reprise();
    std::array<std::shared_ptr<const mp::ProfileSnapshot>, 2> resolvedProfiles;
    if (staged) {
        // Each seat's Reprise comes from its suite, not the local profile's.
        reprise.repriseState = nullptr;
        reprise.own.reset();
        // Neutral star and mastery modifiers: a seat plays its suite, not its stars.
        m.starMods = data::ComputeTowerStarMods({});
        w.match.masteryPerks = data::ComputeMasteryPerkMods({});
        if (w.gameMode == ModeCoop)
            resolvedProfiles = coop.resolveSeats({&m.mp.profiles->seats[0], &m.mp.profiles->seats[1]});
    }
    static constexpr std::array<std::array<uint8_t, 4>, 2> colors{{{0, 255, 255, 255}, {255, 50, 200, 255}}};
    bool anySuiteReprise = false;
    for (uint8_t i = 0; i < 2; ++i) {
        playerSeat& p = m.mp.players[i];
        p = {};
        p.MatchTowerTypes.reserve(16);
        p.ID = i;
        p.Name = i == 0 ? "P1" : "P2";
        p.Color = colors[i];
        p.Currency = w.currency;
        p.AriaTargetingSlot = -1;
        p.SelectedTower = s.inputView().sel.tower;
        p.SelectedTowers.reserve(512);
        // A versus seat is neutral: no ARIA, no stars, no mastery.
        if (w.gameMode != ModeVersus) {
            p.AriaAbilities = s.aria().abilities, p.AriaUpgrades = s.aria().upgrades;
            p.StarMods = m.starMods, p.MasteryPerks = w.match.masteryPerks;
        } else {
            p.StarMods = data::ComputeTowerStarMods({}), p.MasteryPerks = data::ComputeMasteryPerkMods({});
        }
        if (staged && w.gameMode == ModeCoop) {
            const coop::coopCommandRuntimeState& st = s.coop().suite(i);
            seatFromSuite(s, p, st);
            p.Profile = resolvedProfiles[i];
            if (m.mp.conn != nullptr && suiteHasReprise(st)) {
                const std::unique_ptr<RepriseState> fresh = NewRepriseState(1);
                p.RepriseUsesRemaining = fresh->UsesRemaining;
                p.RepriseTier = fresh->Tier;
                p.RepriseMaxCooldown = fresh->MaxCooldown;
                anySuiteReprise = true;
            }
        } else if (const RepriseState* st = s.reprise().repriseState; st != nullptr && m.mp.conn != nullptr) {
            // Connected, each seat has the scene's Reprise uses to spend, its own cooldown counting.
            p.RepriseUsesRemaining = st->UsesRemaining;
            p.RepriseTier = st->Tier;
            p.RepriseMaxCooldown = st->MaxCooldown;
        }
        if (m.mp.conn == nullptr) {
            // Two seats at one machine: each rewinds with a Reprise of its own.
            const bool suite = staged && w.gameMode == ModeCoop && suiteHasReprise(s.coop().suite(i));
            if (suite) {
                p.RepriseState = NewRepriseState(1);
            } else if (const RepriseState* st = s.reprise().repriseState) {
                p.RepriseState = NewRepriseState(st->Tier);
                p.RepriseState->UsesRemaining = st->UsesRemaining;
            }
        }
    }
    if (anySuiteReprise && reprise.repriseState == nullptr) {
        reprise.own = NewRepriseState(1);
        reprise.repriseState = reprise.own.get();
        // The encounter's ring was sized before the seats existed: without
        // room of its own every snapshot of a field in play would be skipped.
        prepareRepriseCapacity(reprise.repriseState, w.capacityPlan);
    }
    if (m.mp.conn == nullptr) m.localPlayerID = 0;
    m.mp.activePlayerID = m.localPlayerID;
    // Both frame buffers with any link: the compressed frame S + S/255 + 20, the decoded S.
    if (m.mp.conn != nullptr) {
        netSession& ns = session(s);
        if (ns.sendBytes.size() < mp::MaxCompressedFrameBytes) ns.sendBytes.resize(mp::MaxCompressedFrameBytes);
        if (ns.frameBytes.size() < mp::MaxFrameBytes) ns.frameBytes.resize(mp::MaxFrameBytes);
        ns.builder = mp::FrameBuilder{};  // its initial room; the release dropped it
        // The frame's event lists with any link, a guest's too.
        ns.soundEvents.reserve(60);
        ns.damageEvents.reserve(150);
        s.world().towerSide.mirrored.reserve(200);
        // The definitions as this encounter holds them (a generated one is this
        // encounter's): both peers build them the same way.
        ns.enemyDefs = mp::BuildEnemyDefTable();
        ns.towerDefs = mp::BuildTowerDefTable();
    }
    // The host's shots and towers queue their visual events for the frames.
    if (m.mp.conn != nullptr && m.mp.isHost) {
        w.towerSide.mirrored.clear();
        w.towerSide.mirrorVisuals = true;
        // The frame's record lists and its compression buffer at their caps, once per encounter:
        // a frame then only copies into them.
        netSession& ns = session(s);
        ns.enemyScratch.reserve(mp::MaxFrameEnemies);
        ns.towerScratch.reserve(mp::MaxFrameTowers);
        ns.projScratch.reserve(mp::MaxFrameProjectiles);
        ns.cloudScratch.reserve(mp::MaxFrameClouds);
        ns.eventScratch.reserve(mp::MaxFrameEvents);
        // The builder takes its first room here, not in the first frame of play.
        (void)mp::SerializeFrame(ns.builder, {}, {}, {}, {}, {}, {});
        ns.builder.Reset();
    }
    // The guest's decoded frame and its replica lists, made at entry for a
    // usual field; the first frames then decode into room already there.
    if (m.mp.conn != nullptr && !m.mp.isHost) {
        netSession& ns = session(s);
        ns.enemies.reserve(512);
        ns.projectiles.reserve(256);
        ns.towers.reserve(64);
        ns.clouds.reserve(mp::MaxFrameClouds);
        ns.events.reserve(mp::MaxFrameEvents);
    }
    m.mp.seatsReady = true;
    if (m.mp.conn == nullptr) {
        // The plan was made before the seats: the rings they own share its
        // Reprise ceilings, and the scene's Reprise is the acting seat's.
        shareRepriseCeilings(w.capacityPlan, repriseSeatCount(m.mp));
        prepareSceneRepriseCapacity(s.rewinds(), w.capacityPlan);
    }
    if (m.mp.session) m.mp.session->pending.clear();
    // Selling refunds by the owner seat's perks.
    w.towerSide.sale.seatPerks = {&m.mp.players[0].MasteryPerks, &m.mp.players[1].MasteryPerks};
    w.towerSide.sale.seatStars = {&m.mp.players[0].StarMods, &m.mp.players[1].StarMods};
    // Synergy and drone income goes to the earning seat's purse.
    w.towerSide.sale.seatCurrency = {&m.mp.players[0].Currency, &m.mp.players[1].Currency};
    w.towerSide.sale.activeSeat = &m.mp.activePlayerID;
    w.towerSide.coopSeatProfiles = &m.mp.profilesConfigured;
    if (staged && m.localPlayerID >= 0 && m.localPlayerID <= 1) {
        m.selectedHeroID = m.mp.players[size_t(m.localPlayerID)].SelectedHero;
        syncFromPlayer(s, m.localPlayerID);
        if (w.gameMode == ModeCoop) prepareLocalSeatLoadouts(s);
    }
}

namespace {

// Element by element, so each set keeps the room it was given.
void copyTowerTypes(const std::unordered_set<std::string>& from, std::unordered_set<std::string>& to) {
    if (&from == &to) return;
    to.clear();
    for (const std::string& id : from) to.insert(id);
}

}  // namespace

void syncFromPlayer(netRoom s, int64_t seat) {
    sceneModeStates& m = s.modes();
    if (!seatsActive(m) || seat < 0 || seat > 1) return;
    const playerSeat& p = m.mp.players[size_t(seat)];
    s.world().currency = p.Currency;
    if (m.mp.conn == nullptr) s.reprise().repriseState = p.RepriseState.get();
    selectionState& sel = s.steps().player().run().sel;
    sel.tower = p.SelectedTower;
    sel.placed = p.SelectedPlaced;
    sel.towers.assign(p.SelectedTowers.begin(), p.SelectedTowers.end());
    sel.showingUpgradeUI = p.ShowingUpgradeUI;
    s.companion().takeSeatLoadout(p.AriaAbilities, p.AriaUpgrades, p.AriaTargetingSlot, p.AriaFirewallPlacing,
                                  p.AriaFirewallStart);
    m.starMods = p.StarMods;
    s.world().match.masteryPerks = p.MasteryPerks;
    s.world().match.currencySpent = p.MatchCurrencySpent;
    copyTowerTypes(p.MatchTowerTypes, s.world().match.towerTypes);
    s.world().match.abilityUses = p.MatchAbilityUses;
    s.world().match.reprisesUsed = p.MatchReprisesUsed;
    // The hero the scene acts on is the loaded seat's own.
    if (s.world().gameMode == ModeCoop) s.world().heroTower = s.world().coopHeroTowers[size_t(seat)];
}

void syncToPlayer(netRoom s, int64_t seat) {
    sceneModeStates& m = s.modes();
    if (!seatsActive(m) || seat < 0 || seat > 1) return;
    playerSeat& p = m.mp.players[size_t(seat)];
    p.Currency = s.world().currency;
    // The scene works on the seat's own Reprise state through its pointer:
    // what it spent is already the seat's. Handing the seat another state
    // would give two owners one object.
    const selectionState& sel = s.inputView().sel;
    p.SelectedTower = sel.tower;
    p.SelectedPlaced = sel.placed;
    p.SelectedTowers.assign(sel.towers.begin(), sel.towers.end());
    p.ShowingUpgradeUI = sel.showingUpgradeUI;
    p.AriaAbilities = s.aria().abilities;
    p.AriaUpgrades = s.aria().upgrades;
    p.AriaTargetingSlot = s.aria().targetingSlot;
    p.AriaFirewallPlacing = s.aria().firewallPlacing;
    p.AriaFirewallStart = s.aria().firewallStart;
    p.StarMods = m.starMods;
    p.MasteryPerks = s.world().match.masteryPerks;
    p.MatchCurrencySpent = s.world().match.currencySpent;
    copyTowerTypes(s.world().match.towerTypes, p.MatchTowerTypes);
    p.MatchAbilityUses = s.world().match.abilityUses;
    p.MatchReprisesUsed = s.world().match.reprisesUsed;
}

void handleMultiplayerDebugInput(netRoom s) {
    sceneModeStates& m = s.modes();
    if (m.mp.conn != nullptr || !seatsActive(m)) return;
    InputView* in = s.host().input;
    const int64_t acting = m.mp.activePlayerID;
    if (in == nullptr || acting < 0 || acting > 1 || !in->KeyJustPressed("F5")) return;
    syncToPlayer(s, acting);
    m.mp.activePlayerID = 1 - acting;
    syncFromPlayer(s, m.mp.activePlayerID);
}

void tickSeatReprise(netRoom s, double dt) {
    sceneModeStates& m = s.modes();
    if (m.mp.conn == nullptr || !seatsActive(m) || !(dt > 0)) return;
    for (playerSeat& p : m.mp.players) p.RepriseCooldown = std::max(0.0, p.RepriseCooldown - dt);
}

void creditPlayerCurrency(netRoom s, int64_t seat, int64_t amount, bool income) {
    if (amount == 0) return;
    sceneModeStates& m = s.modes();
    World& w = s.world();
    if (seatsActive(m)) {
        if (seat < 0 || seat > 1) return;
        playerSeat& p = m.mp.players[size_t(seat)];
        if (m.mp.activePlayerID == seat) p.Currency = w.currency;
        p.Currency += amount;
        if (m.mp.activePlayerID == seat) w.currency = p.Currency;
    } else {
        w.currency += amount;
    }
    if (income) w.waveIncome.add(amount);
}

bool netDropsAction(netRoom s, const replay::Action& a) {
    const multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr) return false;
    if (multiplayerRecoveryPending(s)) return true;
    if (!versus(s.world())) return false;
    // A decided versus match takes no more commands from either seat.
    const netSession* ns = m.session.get();
    if (s.versus().competitive().result != 0 || (ns != nullptr && ns->rules != nullptr && ns->rules->matchDecided(s)))
        return true;
    return a.Type == replay::ActionSendWave;
}

bool netSendAction(netRoom s, const replay::Action& a) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || netDropsAction(s, a) || multiplayerRecoveryPending(s)) return false;
    if (!mm::actionSentToPeer(kindOf(m), a.Type)) return false;
    mp::ActionPayload p = payloadOf(s, a);
    // The host sends its own placement once it stands: the guest takes its number.
    if (m.isHost && a.Type == replay::ActionPlace) p.TowerID = s.world().nextTowerID;
    if (m.isHost && a.Type == replay::ActionUpgrade) {
        if (const Tower* t = towerNumbered(s.world(), a.TowerID); t != nullptr && t->Level >= 1 && t->Level <= 3)
            p.CommittedLevel = uint8_t(t->Level);
    }
    auto bytes = mp::EncodePayload(p);
    if (!bytes) {
        log::Printf("[MP] marshal action error: %v", bytes.error());
        return false;
    }
    send(s, mp::MsgType::Action, uint8_t(s.modes().localPlayerID), *bytes);
    if (m.isHost && (a.Type == replay::ActionARIAHotkey || a.Type == replay::ActionARIATarget)) sendARIAState(s);
    return true;
}

void sendLivesSync(netRoom s) {
    const multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.isHost || isolatedArena(s)) return;
    replay::Action a;
    a.Type = replay::ActionLivesSync;
    a.SpeedIndex = s.world().lives;
    (void)netSendAction(s, a);
}

bool validateRemoteAction(netRoom s, uint8_t seat, const mp::ActionPayload& a) {
    const World& w = s.world();
    const sceneModeStates& m = s.modes();
    const bool seatPresent = seatsActive(m) && seat <= 1;
    netSession* rules = m.mp.session.get();
    const bool decided = versus(w) && (s.versus().competitive().result != 0 ||
                                       (rules != nullptr && rules->rules != nullptr && rules->rules->matchDecided(s)));
    if (!mm::remoteActionAdmissible(a, seat, seatPresent, decided)) return false;
    if (mm::hostOnlyAction(a.Type)) return false;
    if (netSession* ns = rules; ns != nullptr && ns->rules != nullptr) {
        const int said = ns->rules->validate(s, seat, a);
        if (said >= 0) return said == 1;
    }
    const GameState st = s.State();
    Tower* t = towerNumbered(w, a.TowerID);
    switch (a.Type) {
        case replay::ActionPlace: return validateRemotePlacement(s, seat, a);
        case replay::ActionSell: return ownedBy(t, seat) && !t->Locked;
        case replay::ActionUpgrade: {
            if (!ownedBy(t, seat) || t->Level > 2 || !CanUpgrade(*t)) return false;
            const int64_t limit = m.custom.maxUpgrade;
            if (limit >= 0 && t->Level >= limit) return false;
            const std::optional<int64_t> cost = multiplayerUpgradeCost(s, seat, *t);
            return cost && seatCurrency(s, seat) >= *cost;
        }
        case replay::ActionCycleMode:
            return ownedBy(t, seat) && !t->Reconfiguring && !t->UltActive &&
                   t->CorruptionEffect == corruptionEffect::none && !t->Disabled && t->AvailableModeCount > 1;
        case replay::ActionUltimate: return ownedBy(t, seat) && t->UltUnlocked && t->UltReady && !t->UltActive;
        case replay::ActionSendWave: return !versus(w) && s.canSpawnNextWave();
        case replay::ActionARIAHotkey: {
            if (a.ARIASlot < 0 || a.ARIASlot > 3) return false;
            const ARIAAbility& ab = seatAbilities(s, seat)[size_t(a.ARIASlot)];
            return ab.Type != data::ARIAAbilityType::Reprise && abilityCastable(ab);
        }
        case replay::ActionARIATarget: {
            const int64_t slot = seatTargetingSlot(s, seat);
            if (!mm::finiteNetworkPoint(a.TargetPosX, a.TargetPosY) || slot < 0 || slot > 3) return false;
            const mm::Point p = frameOf(m.mp, s.world()).FromCanonical({a.TargetPosX, a.TargetPosY});
            return mm::insideLayout(p, mm::CanonicalScreenW, mm::CanonicalScreenH) &&
                   abilityCastable(seatAbilities(s, seat)[size_t(slot)]);
        }
        case replay::ActionReprise: return seatMayReprise(s, seat);
        case replay::ActionSpeed: return !versus(w) && a.SpeedIndex >= 0 && a.SpeedIndex <= 4;
        case replay::ActionPause: return !versus(w) && st < StateVictory;
        case replay::ActionResume: return !versus(w) && st == StatePaused;
        case replay::ActionUndo: {
            const seatUndoRecord& u = m.mp.undoByPlayer[seat];
            return ownedBy(t, seat) && t->Level == 0 && !t->UltActive && u.tower == t->ID && u.cost >= 0 &&
                   mm::undoWindowOpen(s.world().time, u.placedTime);
        }
        case replay::ActionTargeting: {
            const bool rogue = w.gameMode == ModeRoguelike;
            if (!ownedBy(t, seat) || !(rogue || versus(w) || t->ManualTargetUnlock) ||
                int64_t(a.TargetingMode) < -1 || int64_t(a.TargetingMode) > 8)
                return false;
            // A filter chooses between air and ground only for a tower that hits both.
            if (!rogue && !canChooseGroundOrFlying(*t)) return a.TargetingFilter == 0;
            return a.TargetingFilter >= 0 && a.TargetingFilter <= (rogue ? 3 : 2);
        }
        case replay::ActionSentinelAim: {
            if (!ownedBy(t, seat) || t->Def->ID != "sentinel" || !mm::finiteNetworkPoint(a.TargetPosX, a.TargetPosY))
                return false;
            const mm::Point p = frameOf(m.mp, s.world()).FromCanonical({a.TargetPosX, a.TargetPosY});
            const double dx = p.x - t->Pos.X, dy = p.y - t->Pos.Y;
            return mm::insideLayout(p, mm::CanonicalScreenW, mm::CanonicalScreenH) && dx * dx + dy * dy > 1e-6;
        }
        default: return false;
    }
}

bool validateAndApplyRemoteAction(netRoom s, uint8_t seat, const peerCommand& pc) {
    if (!validateRemoteAction(s, seat, pc.payload)) return false;
    peerCommand taken = pc;
    taken.payload.PlayerID = seat;
    taken.cmd.seat = seat;
    return applyRemoteActionInternal(s, taken);
}

void processNetworkMessages(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr) return;
    netSession& ns = session(s);
    for (size_t taken = 0; taken < maxMessagesPerUpdate; ++taken) {
        std::optional<mp::Message> msg = m.conn->Recv().TryPop();
        if (!msg) break;
        switch (msg->Type) {
            case mp::MsgType::Action: takeAction(s, *msg); break;
            case mp::MsgType::Ping: send(s, mp::MsgType::Pong, 0, {}); break;
            case mp::MsgType::State:
                if (!m.isHost && !ns.guestRecovery.Disconnected() &&
                    (ns.rules == nullptr || !ns.rules->takeState(s, *msg)))
                    ns.latestState = std::move(*msg);
                break;
            case mp::MsgType::FullSync:
                if (!m.isHost) handleFullSync(s, mp::payloadText(*msg));
                break;
            case mp::MsgType::FullSyncAck:
                if (m.isHost) handleFullSyncAck(s, mp::payloadText(*msg));
                break;
            case mp::MsgType::FullSyncReady:
                if (!m.isHost) handleFullSyncReady(s, mp::payloadText(*msg));
                break;
            case mp::MsgType::ARIAState: handleARIAState(s, mp::payloadText(*msg)); break;
            default:  // the transport's, or a room's
                if (ns.rules != nullptr) (void)ns.rules->takeMessage(s, *msg);
                break;
        }
        if (m.conn == nullptr) return;
    }
    if (mp::BoundedQueue<mp::Message>* states = m.conn->RecvState())
        while (std::optional<mp::Message> f = states->TryPop())
            if (!m.isHost && !ns.guestRecovery.Disconnected() &&
                (ns.rules == nullptr || !ns.rules->takeState(s, *f)))
                ns.latestState = std::move(*f);
}

void applyPeerCommands(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.session || m.session->pending.empty()) return;
    netSession& ns = *m.session;
    // Applying may queue nothing, but a command's effect must not see the list move.
    std::vector<peerCommand> due;
    due.swap(ns.pending);
    netRoom arena = guestArenaOf(s);
    for (const peerCommand& pc : due) {
        if (pc.authoritative) {
            netRoom actor = actorArenaOf(s, pc.cmd.seat);
            if (!applyAuthoritative(actor, pc))
                log::Printf("[MP] rejected authoritative action type=%d actor=%d", int64_t(pc.payload.Type),
                            int64_t(pc.cmd.seat));
            continue;
        }
        if (!validateAndApplyRemoteAction(arena, 1, pc)) {
            refuse(s, pc.payload);
            continue;
        }
        echoAccepted(s, arena, pc.payload, pc.cmd);
        if (pc.payload.Type == replay::ActionARIAHotkey || pc.payload.Type == replay::ActionARIATarget) sendARIAState(s);
    }
    due.clear();
    if (ns.pending.empty()) ns.pending.swap(due);  // keep the storage
}

Result<size_t> netdetail::buildStateSyncPayload(netRoom& s, uint32_t frameNumber) {
    const multiplayerState& m = s.modes().mp;
    // Only a linked host builds a frame; nothing else counts one.
    if (m.conn == nullptr || !m.isHost || !m.conn->Connected()) return size_t(0);
    netSession& ns = session(s);
    const World& w = s.world();
    const mm::CanonicalFrame f = frameOf(m, w);
    mp::FrameHeader h;
    // Every frame built gets the next number, sent or not; a versus pair
    // numbers both arenas' frames itself.
    h.FrameNumber = frameNumber != 0 ? frameNumber : ++ns.frameNum;
    // While the guest is lost the host only pauses for it: the keyframe of
    // its full sync carries the state the match resumes in.
    const GameState state = ns.hostRecovery.ClientDisconnected() ? ns.preDisconnectState : s.State();
    h.GameState = wireInt<uint8_t>(int64_t(state));
    h.GameSpeedIndex = wireInt<int8_t>(s.GameSpeedIndex());
    h.WaveNumber = wireInt<uint16_t>(s.waves().waveMgr.WaveNumber);
    h.Lives = wireInt<int16_t>(w.lives);
    // A guest refuses a frame with a negative bonus or a countdown past an
    // hour: the host never sends one, or the guest would lose every frame.
    h.EarlyWaveBonus = wireInt<int16_t>(std::max<int64_t>(0, s.waves().waveMgr.earlyBonus));
    h.WaveCooldown = wireBounded(s.waves().waveMgr.NextWaveTimer, 3600);
    const sceneModeStates& md = s.modes();
    const bool seats = seatsActive(md);
    // The acting seat's purse is the working one; no seats, no purses.
    auto currencyOf = [&](size_t seat) -> int64_t {
        if (!seats) return 0;
        return md.mp.activePlayerID != int64_t(seat) ? md.mp.players[seat].Currency : w.currency;
    };
    h.P0Currency = wireInt<int32_t>(currencyOf(0));
    h.P1Currency = wireInt<int32_t>(currencyOf(1));
    h.Score = wireInt<int32_t>(w.score);
    if (seats) {
        // A versus seat scores the damage its towers dealt.
        auto scoreOf = [&](size_t seat) -> int64_t {
            // An isolated arena's damage is all its own seat's: the guest's
            // replica deals none and shows this figure.
            if (isolatedArena(s))
                return seat == s.versus().arenaID()
                           ? versus::live::versusScoreInt(w.totalDamageDealt.load(std::memory_order_relaxed))
                           : 0;
            if (versus(w)) return versus::live::versusScoreInt(s.versus().competitive().damage[seat]);
            return md.mp.players[seat].Score;
        };
        h.P0Score = wireInt<int32_t>(std::max<int64_t>(0, scoreOf(0)));
        h.P1Score = wireInt<int32_t>(std::max<int64_t>(0, scoreOf(1)));
        h.RepriseUsesP0 = wireInt<uint8_t>(md.mp.players[0].RepriseUsesRemaining);
        h.RepriseUsesP1 = wireInt<uint8_t>(md.mp.players[1].RepriseUsesRemaining);
        h.RepriseCooldownP0 = float(std::clamp(md.mp.players[0].RepriseCooldown, 0.0, 3600.0));
        h.RepriseCooldownP1 = float(std::clamp(md.mp.players[1].RepriseCooldown, 0.0, 3600.0));
    }
    if (w.gameMode == ModeVersus) h.VersusResult = s.versus().competitive().result;
    // Where each enemy stands in the frame: the towers' aim and the beams' chains name it.
    for (Enemy* e : w.enemies)
        if (e != nullptr) e->MPWireIndex = 0xFFFF;
    ns.enemyScratch.clear();
    for (Enemy* e : w.enemies) {
        if (e == nullptr || e->Dead || ns.enemyScratch.size() >= mp::MaxFrameEnemies) continue;
        mp::EnemyWire ew;
        const mm::Point p = f.ToCanonical({e->Pos.X, e->Pos.Y});
        ew.PosX = mp::QuantizePos(p.x);
        ew.PosY = mp::QuantizePos(p.y);
        ew.DefIndex = mp::IndexOf(ns.enemyDefs, e->Def).value_or(0);
        packEnemyStatus(*e, ew);
        e->MPWireIndex = uint16_t(ns.enemyScratch.size());
        packSentinelPin(s, *e, ew);
        ns.enemyScratch.push_back(ew);
    }
    packBossEntrance(s, h);
    packRepriseVisualState(s, h);
    packCrescendo(s, h);
    if (const Enemy* boss = w.bossActive; boss != nullptr && boss->MaxHP > 65535)
        h.BossMaxHealth = wireInt<uint32_t>(boss->MaxHP);
    if (musicTransport* music = musicOf(s)) {
        // Only the built-in tracks have numbers a guest knows: it refuses a
        // frame with any other, so another track is sent as none.
        const int64_t track = music->GetCurrentTrack();
        h.MusicTrack = track >= 1 && track <= 17 ? uint8_t(track) : 0;
        const int64_t pos = music->GetMusicPosition();
        h.MusicPositionSec = pos > 0 ? float(pos / 1'000'000'000) + float(pos % 1'000'000'000) / 1e9f : 0;
    }
    packReplicaProjectiles(s, ns.projScratch);
    packReplicaClouds(s, ns.cloudScratch);
    packVisualEvents(s, ns.eventScratch);
    ns.towerScratch.clear();
    for (const Tower* t : w.towers) {
        if (t == nullptr || ns.towerScratch.size() >= mp::MaxFrameTowers) continue;
        mp::TowerVisWire tw;
        packTowerRecord(s, *t, ns.enemyScratch.size(), tw);
        ns.towerScratch.push_back(tw);
    }
    ns.builder.Reset();
    std::span<const uint8_t> raw = mp::SerializeFrame(ns.builder, h, ns.enemyScratch, ns.projScratch, ns.towerScratch, ns.cloudScratch, ns.eventScratch);
    if (ns.sendBytes.size() < mp::MaxCompressedFrameBytes) ns.sendBytes.resize(mp::MaxCompressedFrameBytes);
    auto n = mp::CompressFrame(ns.sendBytes, raw);
    // A frame that failed keeps the events for the next one.
    if (n) {
        s.world().towerSide.mirrored.clear();
        ns.soundEvents.clear();
        ns.damageEvents.clear();
    }
    return n;
}

Result<checkedHostFrame> checkHostStateFrame(netRoom s, std::span<const uint8_t> frame) {
    auto h = netdetail::decodeHostFrame(s, frame, true);
    if (!h) return Fail(h.error());
    return checkedHostFrame{h->FrameNumber, h->VersusResult, h->MusicTrack, h->MusicPositionSec,
                            (h->Flags & mp::FrameFlagRewind) != 0};
}

void followHostMusic(netRoom s, const checkedHostFrame& f) {
    netSession& ns = session(s);
    if (ns.lastStateFrame != 0 && int32_t(f.frameNumber - ns.lastStateFrame) <= 0) return;
    applyMusic(s, ns, f.musicTrack, f.musicPositionSec, f.rewinding);
}

std::optional<std::span<const uint8_t>> buildStateFrame(netRoom s, uint32_t frameNumber) {
    auto n = netdetail::buildStateSyncPayload(s, frameNumber);
    if (!n) {
        log::Printf("[MP Host] compress error: %v", n.error());  // compression is the one step that fails
        return std::nullopt;
    }
    return std::span<const uint8_t>(session(s).sendBytes.data(), *n);
}

bool sendStateFrame(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.isHost || !m.conn->Connected() || multiplayerRecoveryPending(s)) return false;
    netSession& ns = session(s);
    auto frame = buildStateFrame(s, 0);
    if (!frame) return false;
    mp::Message msg{mp::MsgType::State, 0, std::vector<uint8_t>(frame->begin(), frame->end())};
    m.conn->Send(msg);
    ++ns.framesSent;
    return true;
}

void sendStateSync(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.isHost || linkKeptForNextMatch(s)) return;
    // A versus pair sends both arenas in one record from its own room.
    if (s.world().versusArenaChild) return;
    if (m.session && m.session->rules != nullptr && m.session->rules->guestArena() != nullptr) return;
    if (++m.tickCounter > 2) {
        m.tickCounter = 0;
        (void)sendStateFrame(s);
    }
}

void updateGuest(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || m.isHost || multiplayerRecoveryPending(s)) return;
    applyPeerCommands(s);
    netSession& ns = session(s);
    if (std::optional<mp::Message> f = std::exchange(ns.latestState, std::nullopt)) {
        netdetail::hostFrameFault fault;
        if (auto r = applyHostState(s, f->Payload, &fault); !r && fault.stage != netdetail::hostFrameFault::stale) {
            ++ns.rejectedFrames;
            switch (fault.stage) {
                case netdetail::hostFrameFault::decompress:
                    log::Printf("[MP Client] decompress error: %v", r.error());
                    break;
                case netdetail::hostFrameFault::deserialize:
                    log::Printf("[MP Client] state sync error: %v", r.error());
                    break;
                case netdetail::hostFrameFault::speed:
                    log::Printf("[MP Client] rejected state frame %d with non-production speed index %d", fault.frame,
                                fault.speedIndex);
                    break;
                default:
                    log::Printf("[MP Client] rejected semantically invalid state frame %d", fault.frame);
                    break;
            }
        }
    }
}

bool seatRosterAllows(netRoom s, uint8_t seat, const data::TowerDef& def) {
    return multiplayerRosterAllows(s, seat, def);
}

}  // namespace hw::gameplay
