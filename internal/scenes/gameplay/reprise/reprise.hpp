#pragma once

// The Reprise: ARIA's rewind of the encounter to a snapshot of the last few
// seconds. Everything here runs on the game-loop thread inside the scene.

#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>

#include "internal/scenes/gameplay/commands/port.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::data {
struct Transmission;
}

namespace hw::gameplay {

class Scene;
struct EncounterCapacityPlan;

// The Reprise room's handle: the snapshots' parts, and the few shell steps a
// restore takes.
class repriseRoom : public sceneRoom {
public:
    repriseRoom(Scene& s) : sceneRoom(s) {}  // implicit: the shell passes itself
    repriseRoom(const sceneRoom& r) : sceneRoom(r) {}
    using sceneRoom::ariaView;
    using sceneRoom::endOfLevel;
    using sceneRoom::host;
    using sceneRoom::modes;
    using sceneRoom::presentation;
    using sceneRoom::shell;
    using sceneRoom::waves;
    using sceneRoom::world;
    using sceneRoom::dev;

    using sceneRoom::mcpEmit;
    using sceneRoom::rebuildSpatialGrid;
    using sceneRoom::replay;
    using sceneRoom::reprise;
    using sceneRoom::removeRuntimeTowerAt;
    using sceneRoom::rogueFight;

    // The room's own state.
    sceneRepriseState& run() { return reprise().run; }
    std::unique_ptr<RepriseRewinder>& ownRewinder() { return reprise().ownRewinder; }
};

// The same, read-only: the fit checks and the rewind's frames.
class repriseRoomView : public sceneRoomView {
public:
    repriseRoomView(const Scene& s) : sceneRoomView(s) {}  // implicit, like the room
    repriseRoomView(const sceneView& v) : sceneRoomView(v) {}
    repriseRoomView(const sceneRoomView& r) : sceneRoomView(r) {}
    using sceneRoomView::ariaView;
    using sceneRoomView::endOfLevel;
    using sceneRoomView::host;
    using sceneRoomView::modes;
    using sceneRoomView::shell;
    using sceneRoomView::reprise;
    using sceneRoomView::waves;
    using sceneRoomView::world;

    const sceneRepriseState& run() const { return reprise().run; }
};

// Storage.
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
void countDownReprise(repriseRoom s, double scaled);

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
