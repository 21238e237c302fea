#pragma once

// The net room: a two-seat LAN match played on one battlefield. The host's
// encounter is the authority: the guest sends its commands, the host checks
// them against the guest's seat, applies them at the next tick's start and
// echoes them with its own tower numbers; the guest applies what the host
// says and shows the host's state frames.
//
// What co-op and versus add plugs in through netRules (below).

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/scenes/gameplay/parts/command.hpp"
#include "internal/scenes/gameplay/parts/link_status.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/parts/coop_state.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"

namespace hw::data {
struct TowerDef;
}
namespace hw::replay {
struct Action;
}
namespace hw::multiplayer {
struct ActionPayload;
struct TowerSync;
struct UndoSync;
struct ARIAStatePayload;
struct FullSyncPayload;
struct ProfileSnapshot;
struct Message;
struct CoopDirectorSnapshotPayload;
}
namespace hw::multiplayer::match {
struct CanonicalFrame;
}

namespace hw::gameplay {

class Scene;
struct World;
struct Tower;
struct peerCommand;
struct ariaState;
struct sceneModeStates;
struct sceneHostServices;
struct sceneWaveDirector;
struct sceneShellState;
struct scenePresentation;
struct sceneInputState;
class sceneVersus;
class coopRoom;
struct playerSeat;
struct multiplayerState;
struct towerEncounterLoadout;

// The net room's handle: the World, the match's mode states and session,
// the shell's state the link pauses and resumes, what a frame shows (the
// presentation, ARIA's slots, the Reprise), and what it reads of the seats'
// rooms. Its shell steps (the heroes' set-up, the field's clearing) and the
// commands it applies go through the rooms it is handed.
class netRoom {
public:
    netRoom(Scene& s);  // implicit: the shell passes itself
    netRoom(World& world, sceneModeStates& modes, sceneHostServices& host, sceneWaveDirector& waves,
            sceneShellState& shell, scenePresentation& presentation, repriseRoom reprise, const ariaState& aria,
            const sceneInputState& input, const sceneCoop& coop, const sceneVersus& versus, shellStepRoom steps,
            commandRoom commands);

    World& world() const { return *worldPart; }
    sceneModeStates& modes() const { return *modesPart; }
    sceneHostServices& host() const { return *hostPart; }
    sceneWaveDirector& waves() const { return *wavesPart; }
    sceneShellState& shell() const { return *shellPart; }
    scenePresentation& presentation() const { return *presentationPart; }
    sceneRepriseState& reprise() const { return *reprisePart; }
    // The Reprise's room, which starts a rewind the network ordered.
    repriseRoom rewinds() const { return repriseHandle; }
    // ARIA's slots and effects, read; its own room changes them.
    const ariaState& aria() const { return *ariaPart; }
    ariaRoom companion() const;
    const sceneInputState& inputView() const { return *inputPart; }
    const sceneCoop& coop() const { return *coopPart; }
    const sceneVersus& versus() const { return *versusPart; }
    // The shell steps it shares with the other rooms.
    shellStepRoom steps() const { return stepsRoom; }
    // The commands' room, through which a peer's command applies.
    commandRoom commands() const { return commandsRoom; }

    GameState State() const;
    int64_t GameSpeedIndex() const;
    bool canSpawnNextWave() const;
    int64_t modifiedTowerCost(const data::TowerDef* def) const;
    void initializeHeroTower(Tower* t) const;
    void onHeroTowerDeployed(Tower* t) const;
    void clearRuntimeCombatEntities() const;
    void clearRuntimeTowerRoots() const;

private:
    World* worldPart;
    sceneModeStates* modesPart;
    sceneHostServices* hostPart;
    sceneWaveDirector* wavesPart;
    sceneShellState* shellPart;
    scenePresentation* presentationPart;
    sceneRepriseState* reprisePart;
    const ariaState* ariaPart;
    const sceneInputState* inputPart;
    const sceneCoop* coopPart;
    const sceneVersus* versusPart;
    repriseRoom repriseHandle;
    shellStepRoom stepsRoom;
    commandRoom commandsRoom;
};

// The co-op and versus rooms' seam: asked before the plain rules, each may
// answer for a command it owns. Installed on the match's session; none by
// default.
class netRules {
public:
    virtual ~netRules() = default;
    // Accepted, refused, or none to leave the command to the plain rules.
    virtual int validate(netRoom s, uint8_t seat, const multiplayer::ActionPayload& a) {
        (void)s, (void)seat, (void)a;
        return -1;
    }
    // A versus match with a result: a lost link no longer pauses it.
    virtual bool matchDecided(netRoom s) {
        (void)s;
        return false;
    }
    // On the host, the scene whose arena the guest's commands act on; none:
    // this one. A room with an arena of its own also sends the state frames.
    virtual Scene* guestArena() { return nullptr; }
    // On the guest, the scene whose arena an echoed command of the actor's
    // seat acts on; none: this one.
    virtual Scene* actorArena(uint8_t actor) {
        (void)actor;
        return nullptr;
    }
    // On the guest, a state message the room installs itself; false leaves
    // it to the plain frames.
    virtual bool takeState(netRoom s, const multiplayer::Message& m) {
        (void)s, (void)m;
        return false;
    }
    // The commands of a payload the room reads itself, for the seat; false
    // leaves it to the replay's form.
    virtual bool commandsOf(netRoom s, const multiplayer::ActionPayload& p, uint8_t seat,
                            std::vector<encounterCommand>& out) {
        (void)s, (void)p, (void)seat, (void)out;
        return false;
    }
    // The host's echo of a guest command it applied, before it goes out.
    virtual void completeEcho(netRoom s, multiplayer::ActionPayload& p) { (void)s, (void)p; }
    // A message of a type the plain loop does not know; false: not the room's.
    virtual bool takeMessage(netRoom s, const multiplayer::Message& m) {
        (void)s, (void)m;
        return false;
    }
    // The host's full sync: the room adds its own records; false refuses
    // to send it.
    virtual bool fillFullSync(netRoom s, multiplayer::FullSyncPayload& p) {
        (void)s, (void)p;
        return true;
    }
    // The guest's full sync of a room that rebuilds its battlefields itself,
    // after the envelope's checks; false: not the room's.
    virtual bool takeFullSync(netRoom s, const multiplayer::FullSyncPayload& p) {
        (void)s, (void)p;
        return false;
    }
    // A failed install of such a room's full sync; false: not the room's.
    virtual bool failFullSync(netRoom s, std::string_view reason) {
        (void)s, (void)reason;
        return false;
    }
    // The guest's, once the battlefield is in: false fails it closed with
    // the reason.
    virtual bool installFullSync(netRoom s, const multiplayer::FullSyncPayload& p, std::string& reason) {
        (void)s, (void)p, (void)reason;
        return true;
    }
};

// The lobby's profiles of both seats for the next encounters: sanitised as
// a DUET pair in co-op, one by one otherwise; a refused one leaves none
// configured.
void setMultiplayerProfiles(netRoom s, const std::array<multiplayer::ProfileSnapshot, 2>& p);
// The co-op room's step in the seats' set-up, which it implements
// (coopSeatSuites, coop/room.hpp): each seat's Command Suite from its staged
// profile, resolved before the seats take them.
class netSeatSuites {
public:
    // Each seat's cleaned profile, none where its claim does not resolve.
    virtual std::array<std::shared_ptr<const multiplayer::ProfileSnapshot>, 2> resolveSeats(
        std::array<const multiplayer::ProfileSnapshot*, 2> profiles) = 0;

protected:
    ~netSeatSuites() = default;
};
// Seats: both created at entry in modes 7 and 16 (the acting seat loaded).
// With staged profiles in co-op each seat plays its Command Suite: its ARIA,
// hero, tower types and Reprise, which the co-op room resolves.
void initMultiplayer(netRoom s, netSeatSuites& coop);
// The match's per-encounter frame state back to its start (frame numbers,
// the last frame taken, the tick cadence); the link and its session stay.
void releaseMultiplayerEncounterState(netRoom s);
bool seatsActive(const sceneModeStates& m);
// The acting seat's record; none without seats or for an acting seat above 1.
playerSeat* activePlayer(sceneModeStates& m);
// Whether a seat may build a tower type: the rule a guest's placement meets
// on the host, which the local placement meets as well.
bool seatRosterAllows(netRoom s, uint8_t seat, const data::TowerDef& def);
// The loadout a seat places a tower type with. It decides only in co-op with
// staged profiles and seats: the seat's own entry, none for a type it lacks
// (the placement is refused); elsewhere the prepared loadouts do.
struct seatLoadoutChoice {
    bool decides = false;
    const towerEncounterLoadout* loadout = nullptr;
};
// The battlefield's canonical frame, in which the seats exchange points.
multiplayer::match::CanonicalFrame canonicalFrameOf(const multiplayerState& m, const World& w);
seatLoadoutChoice seatTowerLoadout(const World& w, const sceneModeStates& m, int64_t seat, std::string_view type);
void syncFromPlayer(netRoom s, int64_t seat);
void syncToPlayer(netRoom s, int64_t seat);
// Local two-seat play only: F5 hands the controls to the other seat.
void handleMultiplayerDebugInput(netRoom s);
// Adds to a seat's currency (negative spends); the acting seat's also to the
// working currency. Without seats the working currency changes.
void creditPlayerCurrency(netRoom s, int64_t seat, int64_t amount, bool income);
// While connected, each seat's Reprise cooldown counts down with the tick.
void tickSeatReprise(netRoom s, double dt);

// Whether a command is dropped before it is recorded: versus sends no early wave.
bool netDropsAction(netRoom s, const replay::Action& a);
// The send step of a command once it is taken: recorded, then sent on when
// connected. A command dropped for recovery or versus rules is neither.
bool netSendAction(netRoom s, const replay::Action& a);
// The host tells its guest the lives left after a leak (a lives-sync action);
// an arena of a versus pair keeps its lives to itself.
void sendLivesSync(netRoom s);

// The per-update receive loop: at most 64 messages, then the newest state frame.
void processNetworkMessages(netRoom s);
// The tick-start queue: the peer's commands apply here, as playback's do.
void applyPeerCommands(netRoom s);
// The host's frame cadence, every third tick; sendStateFrame sends one now.
void sendStateSync(netRoom s);
bool sendStateFrame(netRoom s);
// The host's compressed frame of this scene's arena, valid until the next
// build; frame number 0 takes the scene's tick.
std::optional<std::span<const uint8_t>> buildStateFrame(netRoom s, uint32_t frameNumber);
// The guest: a host frame decoded into this scene's receive lists with every
// check its apply makes; its frame number, versus result and music, or why it was refused.
struct checkedHostFrame {
    uint32_t frameNumber = 0;
    uint8_t versusResult = 0;
    uint8_t musicTrack = 0;  // 0: the frame names no music
    float musicPositionSec = 0;
    bool rewinding = false;
};
Result<checkedHostFrame> checkHostStateFrame(netRoom s, std::span<const uint8_t> frame);
// The guest's music follows the music a checked frame names, as it follows
// its own frames'; a frame older than the scene's last is passed over.
void followHostMusic(netRoom s, const checkedHostFrame& f);
// The guest's update: the host's commands, then the newest frame.
void updateGuest(netRoom s);
// The guest's animation between frames: shots fly on along their velocity,
// the towers' passing visuals count down.
void updateClientVisuals(netRoom s, double dt);

// Connection loss. The per-update step: the receive loop, then the host
// pauses once on a lost guest and sends full syncs until one is
// acknowledged; the guest redials on a worker until it is back.
void updateMultiplayerConnection(netRoom s);
// While true no command or state frame is sent and the update offers only
// the leave control.
bool multiplayerRecoveryPending(netRoom s);
// A bot's link made while another encounter still runs waits for its
// match: that encounter neither reads nor writes it.
bool linkKeptForNextMatch(netRoom s);
// What the scene's overlay shows: nothing over a decided versus match, whose
// lost link is never recovered.
netLinkStatus shownLinkStatusOf(netRoom s);
// Ends a running redial, waiting at most for the one in progress.
void stopReconnectLoop(netRoom s);
// Stops redialling, closes the connection and forgets it.
void shutdownMultiplayerConnection(netRoom s);
// Entry: recovery starts afresh (the host's transfer numbers go on).
void resetMultiplayerRecovery(netRoom s);

// The full sync after a reconnect. The host seals its whole battlefield and
// sends it (true when sent); the guest checks all of it before it touches
// its battlefield, installs it and acknowledges; the host commits the
// acknowledgement and answers with the ready that lets the guest resume.
bool sendFullSync(netRoom s);
void handleFullSync(netRoom s, std::string_view bytes);
void handleFullSyncAck(netRoom s, std::string_view bytes);
void handleFullSyncReady(netRoom s, std::string_view bytes);
// A failed install leaves the battlefield empty and the guest waiting for
// the host's next transfer.
void failClosedFullSyncInstall(netRoom s, std::string_view reason);
std::vector<multiplayer::TowerSync> authoritativeTowerSync(netRoom s);
std::array<multiplayer::UndoSync, 2> authoritativeFullSyncUndo(netRoom s);
bool installFullSyncUndo(netRoom s, const std::array<multiplayer::UndoSync, 2>& undo);

// ARIA's state, decided by the host: numbered, sent after an ARIA command
// to a co-op peer only, and installed by the guest when newer (or forced by
// a full sync) and sound in every value.
multiplayer::ARIAStatePayload nextAuthoritativeARIAState(netRoom s);
void sendARIAState(netRoom s);
bool applyAuthoritativeARIAState(netRoom s, bool force, const multiplayer::ARIAStatePayload& p);
void handleARIAState(netRoom s, std::string_view bytes);
// The guest counts ARIA's cooldowns and effects down between states.
void updateClientARIAVisuals(netRoom s, double dt);

// The host's checks of a guest's command for its seat.
bool validateRemoteAction(netRoom s, uint8_t seat, const multiplayer::ActionPayload& a);
bool validateRemotePlacement(netRoom s, uint8_t seat, const multiplayer::ActionPayload& a);
// A checked command applied as the seat's; false when refused or it did not apply.
bool validateAndApplyRemoteAction(netRoom s, uint8_t seat, const peerCommand& pc);
// A seat's prices with its own modifiers; none when a factor or the price is unusable.
std::optional<int64_t> multiplayerTowerCost(netRoom s, uint8_t seat, const data::TowerDef& def);
std::optional<int64_t> multiplayerUpgradeCost(netRoom s, uint8_t seat, const Tower& t);

}  // namespace hw::gameplay
