#pragma once

// The versus room's handle and its operations: the live pair's set-up and
// release, the scene's per-tick entry (both arenas, the match clock, the
// host's result and dual frames, the career), and the bot's loopback link.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/scenes/gameplay/versus/stage.hpp"
#include "internal/scenes/gameplay/parts/versus_state.hpp"

namespace hw::versus::present {
struct versusCareerPresentation;
}
namespace hw::versus::live {
struct VersusDirectorState;
class VersusDirector;
}

namespace hw::gameplay {

class Scene;
class sceneReplay;
class sceneView;
struct World;
struct sceneDevHooks;
struct sceneHostServices;
struct sceneInputState;
struct sceneModeStates;
struct scenePresentation;
struct sceneShellState;
struct sceneWaveDirector;

// The versus room's handle: its records, the scene's side of its arena
// (versus/stage.hpp: the pair's set-up, frames and link), the World, the
// modes' session, the host's services and shell state it drives, and what
// it reads of the waves, the presentation, the input, replays and the
// development hooks.
class versusRoom {
public:
    versusRoom(Scene& s);  // implicit: the shell passes itself
    versusRoom(versusStage& stage, sceneVersus& part, World& world, sceneModeStates& modes, sceneHostServices& host,
               sceneShellState& shell, const sceneWaveDirector& waves, const scenePresentation& presentation,
               const sceneInputState& input, const sceneReplay& replay, const sceneDevHooks& dev);

    sceneVersusRecords& part() const { return v->rec; }
    const sceneVersus& status() const { return *v; }
    versusStage& stage() const { return *stagePart; }

    World& world() const { return *worldPart; }
    sceneModeStates& modes() const { return *modesPart; }
    sceneHostServices& host() const { return *hostPart; }
    sceneShellState& shell() const { return *shellPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneInputState& inputView() const { return *inputPart; }
    const sceneReplay& replay() const { return *replayPart; }
    const sceneDevHooks& dev() const { return *devPart; }

private:
    versusStage* stagePart;
    sceneVersus* v;
    World* worldPart;
    sceneModeStates* modesPart;
    sceneHostServices* hostPart;
    sceneShellState* shellPart;
    const sceneWaveDirector* wavesPart;
    const scenePresentation* presentationPart;
    const sceneInputState* inputPart;
    const sceneReplay* replayPart;
    const sceneDevHooks* devPart;
};

// The scene's per-tick entry: a versus root with its opponent runs both
// arenas; every other scene runs its own frame update alone.
Result<void> updateVersusFrame(versusRoom room);

// Entry, last step: the session and the opponent child on a versus root
// with a connection. Errors leave the encounter a single arena.
Result<void> initVersusProductionArena(versusRoom room);
// Entry, first step, and exit: the child exits before its link is dropped.
void releaseVersusProductionArena(versusRoom room);
// Entry: every encounter starts undecided, with no result delay running.
void resetVersusResult(versusRoom room);
// Entry, after the capacity plan: the damage race's source lists.
void prepareVersusDamageCapacity(versusRoom room);
// The local career's cosmetics a live pair read at entry; null without them.
const versus::present::versusCareerPresentation* versusCareerPresentationOf(sceneView root);
// The palette of a scene's waveform backdrop: 0 (the default) but on the
// arenas of a live versus pair.
uint8_t versusWaveformPaletteOf(sceneView s);
// Exit: the bot's link closes with the encounter it was made for.
void closeVersusBotLink(versusRoom room);

// The host's decision once either core falls or the match cap is reached;
// sets both arenas' result and sends a dual frame at once.
uint8_t resolveVersusProductionResult(versusRoom room);
// The opponent's leave message: the match is decided for this seat, once.
uint8_t decideVersusByLeave(versusRoom room);
// The local player's LEAVE MATCH in an undecided match against a connected
// peer: the peer hears the leave, the match is decided for the peer, the
// link closes and the end screen follows. False where the leave goes
// straight to the hub (a bot match, a decided match, no link).
bool leaveVersusMatch(versusRoom room);
// The arena scene simulating an arena id: the root or its opponent; null
// for neither.
Scene* versusArenaForSeat(versusRoom root, uint8_t arena);
// True while only the local arena shows and takes input.
bool versusProductionDirectLocalPresentation(versusRoom room);
// Both arenas' frames, numbered alike, as one "HWD2" record; an error on a
// scene that is not a paired root or when an arena's frame is missing.
Result<std::vector<uint8_t>> buildVersusDualStatePayload(versusRoom root);
// That record, sent on the root's link.
bool sendVersusDualState(versusRoom room);
// The guest: hands a dual record's two frames to the two arenas, both or none.
bool installVersusDualState(versusRoom room, std::span<const uint8_t> record);
// The root's live director, which the RUSH and FERMATA commands reach; null
// outside a live pair.
versus::live::VersusDirector* liveVersusDirector(versusRoom room);
// The root's director; null outside a live pair.
const versus::live::VersusDirectorState* versusDirectorOf(sceneView root);
// The finished match into the local career; one write, failing writes back off.
void persistVersusCareer(versusRoom room);

// The shared-arena form: a versus scene with no live pair that is not an
// arena child (no link, or its opponent arena failed to set up). Both seats
// play one battlefield and the damage race decides.
bool sharedVersusArena(const versusRoom& room);
bool sharedVersusArenaView(const sceneView& s);
// The authority's damage totals and seat scores, every tick until decided.
void updateSharedVersusScores(versusRoom room);
// The match's end once its waves are spent (or its lives are out): the
// damage race decides, `finalise` marks and finalises the statistics, the
// career is stored and the result delay advances.
void startSharedVersusResultBoundary(versusRoom room, double step, const std::function<void()>& finalise);
// The guest of a shared arena, after the host's frame: the frame's result,
// its delay, and the end state seen from this seat.
void takeSharedVersusGuestFrame(versusRoom room, double step);
// Once decided, the tick only counts the result delay down: true when it did.
bool advanceSharedVersusResult(versusRoom room, double step);
// A decided match's delay: the end screen's defeat delay while it runs, else
// its victory delay, falls by the step; once run out, the outcome's end state.
void updateResolvedVersusDelay(versusRoom arena, double step);

// The "VERSUS // DAMAGE RACE" banner of a shared arena while it plays.
struct versusDamageRaceView {
    versus::live::VersusDamageRaceBanner banner;
    std::string lines[2];  // seat 0's, seat 1's
};
// The outcome's transition over a shared arena while its delay runs: the
// level-end effects of a victory or a defeat, or a draw's rings.
struct sharedVersusTransition {
    versus::live::VersusTransitionEffect effect = versus::live::VersusTransitionEffect::Victory;
    double left = 0;  // seconds of the delay
    versus::live::VersusRGBA colour;
};
std::optional<sharedVersusTransition> sharedVersusTransitionOf(const sceneView& s);
std::optional<versusDamageRaceView> versusDamageRaceViewOf(sceneView s, bool cleanCapture, double areaX, double areaY,
                                                           double areaW);

// The built-in opponent over a loopback session: the scene becomes the host
// of a versus match whose guest is the bot.
Result<void> startVersusBotMatch(versusRoom room, uint8_t difficulty, int64_t seed);
// After a bot match was set up: none while its link still joins, then
// whether it joined; a link that failed is dropped as a failed set-up is.
std::optional<Result<void>> versusBotLinkResult(versusRoom room);
// The same, and the next entry set to the versus arena (the development tools' launch).
Result<void> prepareVersusBotEncounter(versusRoom room, uint8_t difficulty, int64_t seed);

}  // namespace hw::gameplay
