#pragma once

// The Reprise: ARIA's rewind of the encounter to a snapshot of the last few
// seconds. Everything here runs on the game-loop thread inside the scene.

#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>

#include "internal/scenes/gameplay/commands/port.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/reprise/stage.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"

namespace hw::data {
struct Transmission;
}

namespace hw::gameplay {

class Scene;
struct World;
struct sceneShellState;
struct sceneModeStates;
struct multiplayerState;
struct scenePresentation;
struct sceneWaveDirector;
struct sceneDevHooks;
struct ariaState;
class sceneReplay;
struct EncounterCapacityPlan;

// The Reprise room's handle: its own records, the World and the parts the
// snapshots take and restore, and the rooms a restore goes through (the
// commands for a tower's removal and the development event, the roguelike's
// mutations, the end of level's settling outcome).
class repriseRoom {
public:
    repriseRoom(Scene& s);  // implicit: the shell passes itself
    repriseRoom(sceneReprise& part, World& world, sceneHostServices& host, sceneShellState& shell,
                sceneModeStates& modes, sceneWaveDirector& waves, scenePresentation& presentation,
                const ariaState& aria, commandRoom commands, rogueEncounterRoom rogue, endOfLevelRoom end,
                repriseStage& stage, const sceneReplay& replay, const sceneDevHooks& dev)
        : reprisePart(&part), worldPart(&world), hostPart(&host), shellPart(&shell), modesPart(&modes),
          wavesPart(&waves), presentationPart(&presentation), ariaPart(&aria), commandsHandle(commands),
          rogueHandle(rogue), endHandle(end), stagePart(&stage), replayPart(&replay), devPart(&dev) {}

    // The room's own state.
    sceneReprise& reprise() const { return *reprisePart; }
    sceneRepriseState& run() const { return reprisePart->run; }
    std::unique_ptr<RepriseRewinder>& ownRewinder() const { return reprisePart->ownRewinder; }
    World& world() const { return *worldPart; }
    sceneHostServices& host() const { return *hostPart; }
    sceneShellState& shell() const { return *shellPart; }
    sceneModeStates& modes() const { return *modesPart; }
    sceneWaveDirector& waves() const { return *wavesPart; }
    scenePresentation& presentation() const { return *presentationPart; }
    // The companion's slot records a snapshot holds; a restore puts them back through the stage.
    const ariaState& aria() const { return *ariaPart; }
    const commandRoom& commands() const { return commandsHandle; }
    const rogueEncounterRoom& rogueFight() const { return rogueHandle; }
    const endOfLevelRoom& levelEnd() const { return endHandle; }
    repriseStage& stage() const { return *stagePart; }
    const sceneReplay& replay() const { return *replayPart; }
    const sceneDevHooks& dev() const { return *devPart; }

private:
    sceneReprise* reprisePart;
    World* worldPart;
    sceneHostServices* hostPart;
    sceneShellState* shellPart;
    sceneModeStates* modesPart;
    sceneWaveDirector* wavesPart;
    scenePresentation* presentationPart;
    const ariaState* ariaPart;
    commandRoom commandsHandle;
    rogueEncounterRoom rogueHandle;
    endOfLevelRoom endHandle;
    repriseStage* stagePart;
    const sceneReplay* replayPart;
    const sceneDevHooks* devPart;
};

// The same, read-only: the fit checks and the rewind's frames.
class repriseRoomView {
public:
    repriseRoomView(const Scene& s);  // implicit, like the room
    repriseRoomView(const repriseRoom& r)
        : repriseRoomView(r.run(), r.world(), r.host(), r.shell(), r.modes(), r.waves(), r.aria()) {}
    repriseRoomView(const sceneRepriseState& run, const World& world, const sceneHostServices& host,
                    const sceneShellState& shell, const sceneModeStates& modes, const sceneWaveDirector& waves,
                    const ariaState& aria)
        : runPart(&run), worldPart(&world), hostPart(&host), shellPart(&shell), modesPart(&modes),
          wavesPart(&waves), ariaPart(&aria) {}

    const sceneRepriseState& run() const { return *runPart; }
    const World& world() const { return *worldPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneShellState& shell() const { return *shellPart; }
    const sceneModeStates& modes() const { return *modesPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const ariaState& aria() const { return *ariaPart; }

private:
    const sceneRepriseState* runPart;
    const World* worldPart;
    const sceneHostServices* hostPart;
    const sceneShellState* shellPart;
    const sceneModeStates* modesPart;
    const sceneWaveDirector* wavesPart;
    const ariaState* ariaPart;
};

// Storage.
// The seats that own a Reprise ring of their own: those of local two-seat
// play that hold one, at least 1; 1 when connected or without seats.
int64_t repriseSeatCount(const multiplayerState& mp);
void prepareSceneRepriseCapacity(repriseRoom s, const EncounterCapacityPlan& plan);
void prepareRepriseCapacity(RepriseState* st, const EncounterCapacityPlan& plan);
bool repriseSnapshotFits(repriseRoomView s, const GameSnapshot& slot);
void clearRepriseSnapshotRuntime(repriseRoom s);
GameSnapshot* findSnapshot(repriseRoom s, double t);

// The encounter's Reprise as its set-up gives it: tier from the star
// upgrades, a tier-1 one from level 8 on (hidden with one use at level 8).
void setupEncounterReprise(repriseRoom s);

// Capture, once per simulation tick; then the cooldowns count down.
void captureRepriseSnapshot(repriseRoom s);
// The scene's cooldown falls only where no seat counts its own.
void countDownReprise(repriseRoom s, double scaled, bool sceneCooldown);

// Restore.
bool repriseEnemyRestoreFits(repriseRoom s, const GameSnapshot* snap);
bool restoreEnemySwarmDrones(enemyAdmission& adm, Enemy* e, const EnemySnapshot& rec);
void restoreOmegaRouteSnapshot(repriseRoom s, const GameSnapshot& snap);
void restoreSnapshot(repriseRoom s, GameSnapshot* snap, bool skipCorruption);

// The music's side of a rewind: the last seconds play backwards while it
// runs. An optional ability of the audio player, found by a cast.
class rewindAudio {
public:
    virtual ~rewindAudio() = default;
    virtual void StartRewindAudio(double seconds) = 0;
    virtual void StopRewindAudio() = 0;
};

// The rewind flow.
// Networked co-op or versus with seat records: a seat's own uses and
// cooldown count, not the shared rewind state's.
bool networkedSeatPlay(repriseRoomView s);
// The line ARIA speaks when the rewind ends; nothing for a missing row.
void setPendingLine(RepriseState& st, const data::Transmission* t);
// A Reprise request weighed: a guest only asks the host; a use here has
// ARIA's line chosen and the seat noted. Nothing is sent or started: the
// request goes out first, then beginRepriseUse starts the rewind.
repriseRequestStep takeRepriseRequest(repriseRoom s);
void beginRepriseUse(repriseRoom s);
// A running rewind lets the next tick run before it holds the ticks: a
// request from outside the tick is recorded for that tick, where playback
// starts the rewind. A request at a tick's start, its hold passed, is
// recorded for that same tick, and the next one is held.
void rewindAfterNextTick(repriseRoom s);
// The tick about to run is that tick.
bool tickRunsBeforeRewind(repriseRoomView s);
// A recorded Reprise request in playback, the introduction's prompt being
// down (while it is up the request is the prompt's answer): the rewind the
// live request started.
void playRecordedRepriseRequest(repriseRoom s);
// ARIA's line for a use, drawn as the live request draws it.
void chooseRepriseLine(repriseRoom s, RepriseState& st, int64_t usesLeft);
void startRepriseRewind(repriseRoom s, bool skipCorruption);
// The last life gone with a use ready: one life back and the final-use line,
// and the rewind starts (outside the crescendo). True when it started.
bool rewindAtLastLife(repriseRoom s);
// The rewind the network host ordered for the seat in repriseActivatingPlayer,
// whose uses and cooldown the caller tested; a refusal does nothing.
void startRepriseRewindNetworked(repriseRoom s, bool skipCorruption);
// The rewind's length and corruptions from the activating seat's tier.
void configureNetworkRepriseTier(repriseRoom s, RepriseState* st);
void recoverRepriseIntro(repriseRoom s);
void doStartRepriseRewind(repriseRoom s, RepriseState& st, bool skipCorruption);
// (A newer, B older or none, t): the snapshots the rewind shows now.
std::tuple<const GameSnapshot*, const GameSnapshot*, double> getRewindFrame(repriseRoomView s);
std::tuple<const GameSnapshot*, const GameSnapshot*, double> getRewindFrame(const RepriseState* st);
void finishRepriseRewind(repriseRoom s);

// Corruption.
void corruptRandomTowers(repriseRoom s, int64_t count);
void applyCorruptionEffect(repriseRoom s, Tower* t, double bias);
void applyCorruptionEffectByCategory(repriseRoom s, Tower* t, int64_t category, double bias);
bool corruptionEffectCompatible(repriseRoomView s, const Tower* t, int64_t effect);
std::tuple<bool, double, double> findRandomEmptyTile(repriseRoom s, double x, double y);

// What the crescendo and the tick reach the Reprise through.
class sceneRepriseRewinder final : public RepriseRewinder {
public:
    explicit sceneRepriseRewinder(repriseRoom s) : scene(s) {}
    void SetUsesAndCooldown(int64_t uses, double cooldown) override;
    void StartRewind(int64_t corruptions, std::string_view overlayID) override;
    bool IsRewinding() override;
    void AdvanceRewind(double dt) override;

private:
    repriseRoom scene;
};

}  // namespace hw::gameplay
