#pragma once

// The co-op room's handle and its operations, called by the shell in the
// co-op mode only: the operation's set-up at entry, its battlefield and
// waves, the two clocks, the wave-cleared hook, the enemies' deaths and
// arrivals, the seats' commands and the end-of-operation figures.

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/parts/coop_state.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"

namespace hw::multiplayer {
struct ProfileSnapshot;
}

namespace hw::gameplay {

class ariaRoomView;
class sceneAgent;
class sceneReplay;
struct sceneARIAState;
struct sceneDevHooks;
struct sceneInputState;
struct scenePresentation;
struct sceneEndOfLevelState;
struct sceneHostServices;
struct sceneModeStates;
struct sceneShellState;
struct sceneWaveDirector;
struct World;

// The co-op room's handle: its own state, the World, the modes' seats and
// session, the shell's state its controls pause and resume, the waves it
// starts, and the net room it sends and credits through. The end of the
// level's room enters the stage again; the agents' room takes the session's
// seed.
class coopRoom {
public:
    coopRoom(Scene& s);  // implicit: the shell passes itself
    coopRoom(sceneCoop& part, World& world, sceneModeStates& modes, sceneShellState& shell, sceneWaveDirector& waves,
             const sceneHostServices& host, const sceneEndOfLevelState& end, sceneAgent& agents,
             const scenePresentation& presentation, const sceneARIAState& aria, const sceneInputState& input,
             const sceneReplay& replay, sceneView view, netRoom net, endOfLevelRoom stage, commandRoom commands,
             ariaRoom companion, repriseRoom rewinds, inputRoom player);

    coop::coopRuntime& runtime() const { return part->rt; }
    std::optional<data::CoopMissionDef>& loaded() const { return part->loaded; }
    const data::CoopMissionDef* mission() const { return part->mission(); }
    std::array<coop::coopCommandRuntimeState, 2>& suites() const { return part->suites; }
    sceneCoop& state() const { return *part; }
    coopWorldHooks& hooks() const { return part->hooks; }
    std::vector<coop::damageShare>& shares() const { return part->shares; }
    void clearLinks() const { part->linkCount = 0; }
    EnemyRef& helixDown() const { return part->helixDown; }
    std::shared_ptr<netRules>& netRulesSlot() const { return part->net; }
    bool& reentryPending() const { return part->reentryPending; }
    coopNetworkState& network() const { return part->net_; }
    std::array<int64_t, 2>& seatKills() const { return part->kills; }
    phoneDecisionState& switchyardDecision() const { return part->switchyardDecision; }
    coopHUDLayoutCache& hudLayoutCache() const { return part->hudLayout; }
    bool& terminalWritesInline() const { return part->terminalWritesInline; }
    std::function<std::chrono::steady_clock::time_point()>& terminalClock() const { return part->terminalClock; }

    World& world() const { return *worldPart; }
    sceneModeStates& modes() const { return *modesPart; }
    sceneShellState& shell() const { return *shellPart; }
    sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    sceneAgent& agents() const { return *agentsPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneARIAState& ariaView() const { return *ariaPart; }
    const sceneInputState& inputView() const { return *inputPart; }
    const sceneReplay& replay() const { return *replayPart; }
    const sceneDevHooks& dev() const;
    // What the overlays and the flare read of the whole encounter.
    sceneView view() const { return viewHandle; }
    // The rooms it works through: the link, the stage's re-entry, the
    // commands, the companion's lines, the Reprise and the player's input.
    netRoom net() const { return netHandle; }
    endOfLevelRoom stage() const { return stageHandle; }
    commandRoom commands() const { return commandsHandle; }
    ariaRoom companion() const { return companionHandle; }
    repriseRoom rewinds() const { return rewindsHandle; }
    inputRoom player() const { return playerHandle; }

    GameState State() const;
    int64_t GameSpeedIndex() const;
    bool canSpawnNextWave() const;

private:
    sceneCoop* part;
    World* worldPart;
    sceneModeStates* modesPart;
    sceneShellState* shellPart;
    sceneWaveDirector* wavesPart;
    const sceneHostServices* hostPart;
    const sceneEndOfLevelState* endPart;
    sceneAgent* agentsPart;
    const scenePresentation* presentationPart;
    const sceneARIAState* ariaPart;
    const sceneInputState* inputPart;
    const sceneReplay* replayPart;
    sceneView viewHandle;
    netRoom netHandle;
    endOfLevelRoom stageHandle;
    commandRoom commandsHandle;
    ariaRoom companionHandle;
    repriseRoom rewindsHandle;
    inputRoom playerHandle;
};

// The host, or a scene with no link, decides for both seats.
bool hostOrAlone(const multiplayerState& mp);

// Entry, after the generators are seeded: loads and configures the operation
// in the co-op mode and clears the room in every other mode.
void enterCoopOperation(coopRoom room);
// Entry, after the encounter modifiers are reset: the co-op difficulty.
void applyCoopDifficulty(coopRoom room);
// The operation's battlefield and waves; null / false outside the co-op mode.
const LevelDef* coopOperationLevel(coopRoom room);
bool loadCoopOperationWaves(coopRoom room);
// The seats' starting currency, after the economy is set; a development
// override takes the place of every seat's.
void applyCoopStartingCurrency(coopRoom room, std::optional<int64_t> devCurrency = std::nullopt);
// The seats' Command Suites from their session profiles (null: no suite);
// the team's Unison window follows them. Gives each seat's cleaned profile,
// none where its claim does not resolve.
std::array<std::shared_ptr<const multiplayer::ProfileSnapshot>, 2> resolveCoopSeats(
    coopRoom room, std::array<const multiplayer::ProfileSnapshot*, 2> profiles);
// The seats' set-up's co-op step (netSeatSuites, net/net.hpp) over the room.
class coopSeatSuites final : public netSeatSuites {
public:
    explicit coopSeatSuites(coopRoom r) : room(r) {}
    std::array<std::shared_ptr<const multiplayer::ProfileSnapshot>, 2> resolveSeats(
        std::array<const multiplayer::ProfileSnapshot*, 2> profiles) override {
        return resolveCoopSeats(room, profiles);
    }

private:
    coopRoom room;
};
// The same from suites already resolved (a zero record: no suite).
void setCoopSeatSuites(coopRoom room, std::array<coop::coopCommandRuntimeState, 2> suites);
// Once per simulation step, first of the step.
void advanceCoopRuntime(coopRoom room);
// In the same step, after the enemies and the cleared-wave hook and before the
// end-of-level check: once the last wave is over an open objective loses.
void checkCoopOperationEnd(coopRoom room);
// At the start of every scene update, in every state.
void advanceCoopControlTick(coopRoom room);
// The wave manager reported a cleared wave.
void coopWaveCleared(coopRoom room);

// The enemy phase's co-op steps: the convoy's protection before and after
// it, and after it the routed enemies' count and setup tags.
void coopBeforeEnemyPhase(coopRoom room);
void coopAfterEnemyPhase(coopRoom room);
// An enemy died (its damage flushed): the payloads, handoffs and objectives.
void coopEnemyDefeated(coopRoom room, Enemy& e);
// A dead enemy's bounty in co-op or versus with seats: the drop divided by 2
// (in versus by the rules' kill-bounty divisor) is each seat's base, 0 then
// 1, paid as its own reward as wave income; a versus arena pays only its own
// seat, and only for a rewarded kill. The lethal seat counts the kill when it
// is rewarded. False outside them: the working currency takes the drop.
bool creditSeatedKill(coopRoom room, const Enemy& e, int64_t drop, bool rewarded);
// A cleared wave's reward in the co-op mode with seats: each seat, 0 then 1,
// is paid its own reward of the base as wave income. False outside it.
bool payCoopWaveClear(coopRoom room, int64_t base);
// A finished wave's bonus for the seats: a versus share to the arena's own
// seat, or to every seat; false when the encounter has no seats.
bool payCoopWaveBonus(coopRoom room, int64_t bonus);
// A seat's reward of a base drop: nothing below 1, the base itself for a
// seat with a valid Command Suite, else the base times the star factor.
int64_t coopSeatCurrencyReward(coopRoom room, int64_t seat, int64_t base);

// A helix twin found dead while its sibling lives is held at 1 health for
// the response window: true when its death is held back.
bool interceptCoopHelixDeath(coopRoom room, Enemy& e);
// An enemy reached the core: a payload there loses the operation.
void coopEnemyReachedCore(coopRoom room, const Enemy& e);

// Whether a command is one of the co-op controls: the co-op kinds, and in
// the co-op mode a wave start, pause, resume or speed change.
bool isCoopControl(coopRoom room, const encounterCommand& c);
// A co-op control of the command's seat by the shared rules; on the host or
// an unconnected scene it applies, and send names what goes on when a rule
// took it. local: the seat's own request (a guest only sends it); otherwise
// a peer's or the host's word, applied with nothing to send. The drain alone
// calls this and sends.
commandOutcome applyCoopControl(coopRoom room, const encounterCommand& c, bool local,
                                std::optional<encounterCommand>& send);
// Any command of a seat through the host's path: the co-op controls by their
// rules, the rest with the seat's purse and as the seat's towers.
commandOutcome applyCoopSeatCommand(coopRoom room, const encounterCommand& c);

// On a connected session in the co-op mode, the co-op room's netRules; off
// it, none of the co-op room's left behind. Called by the entry.
void installCoopNetRules(coopRoom room);
// The co-op part of each update's network step, after the receive loop: on
// the host in the briefing, while paused and at the operation's end (where
// no tick runs) the guest's commands, on a guest under its open pause menu
// the host's, then the stage
// entered again once both seats agreed on it (true: the rest of the update
// waits for the next one); the partner's presence samples; on the host the
// director snapshot when it changed or its heartbeat is due.
bool updateCoopNetwork(coopRoom room);
// The host's director snapshot, sent when it changed or six runtime ticks
// after the last one; true when one went out.
bool sendCoopDirectorIfNeeded(coopRoom room);
// The guest's side of a director snapshot (message 15); false when refused.
bool handleCoopDirector(coopRoom room, std::string_view payload);
// A partner's presence sample from the seat; false when refused.
bool installCoopPresence(coopRoom room, uint8_t senderSeat, std::string_view payload);
// The partner's newest presence sample while it shows, with its opacity.
struct coopPartnerPresence {
    coop::presenceSample sample;
    uint8_t seat = 0;
    double opacity = 0;
};
std::optional<coopPartnerPresence> activeRemoteCoopPresence(coopRoom room);
// The presence channel and the director, run by updateCoopNetwork.
void pumpCoopNetwork(coopRoom room);

// A seat finished reading the briefing on a connected co-op session: its
// bit is set and the finish sent once; the briefing ends when both bits are
// (the host's rule, the guest's director snapshot). False elsewhere: the
// briefing ends at once.
bool finishCoopBriefing(coopRoom room);

// The encounter's terminal result is held, stored here and, on the host,
// stored by both seats (coop/terminal.cpp).
bool coopTerminalSettled(coopRoom room);
// The ended operation no longer waits for a lost partner: the host holds the
// guest's acknowledgement, or the partner said it left.
bool coopEncounterDecided(coopRoom room);

// The end screen's co-op choices. Pending: a connected encounter whose
// result is not yet safe on both sides (only leaving is offered). The vote
// label of a choice (1 retry, 2 next operation) after the live postgame
// proposal; the vote itself as this seat's (false when refused).
bool coopEndResultsPending(coopRoom room);
// The partner left the ended operation: the seat stays on its result alone.
bool coopPartnerLeft(coopRoom room);
std::string_view coopVoteLabel(coopRoom room, int64_t choice);
bool castCoopEndScreenVote(coopRoom room, int64_t choice);

// A co-op seat's own pause and resume (its menu, its pause key): the active
// seat's request under the two-seat rule, which the host or a scene without
// a link applies and a guest's only sends. A resume marks the seat ready;
// play goes on once both are. Whether it was taken; nothing where the shell
// acts by itself (not a co-op operation; a resume without a link).
std::optional<bool> requestCoopSeatPause(coopRoom room);
std::optional<bool> requestCoopSeatResume(coopRoom room);
// The same seat's speed keys and buttons: a lower speed is set for both
// seats at once, a higher one is the seat's proposal, or its acceptance of
// the partner's proposal of that speed, and both seats change once both
// asked. Whether it went out; nothing where no seat asks.
std::optional<bool> requestCoopSeatSpeed(coopRoom room, int64_t index);

// The medal mask of the operation's end (bit 1 clear, 2 integrity, 4 duet).
uint8_t coopMedalsForTerminal(coopRoom room, bool victory);

}  // namespace hw::gameplay
