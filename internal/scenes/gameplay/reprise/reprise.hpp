#pragma once

// The Reprise: ARIA's rewind of the encounter to a snapshot of the last few
// seconds. Everything here runs on the game-loop thread inside the scene.

#include <cstdint>
#include <string_view>
#include <tuple>

#include "internal/scenes/gameplay/enemy_admission.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"

namespace hw::data {
struct Transmission;
}

namespace hw::gameplay {

class Scene;
struct EncounterCapacityPlan;

// Storage.
void prepareSceneRepriseCapacity(Scene& s, const EncounterCapacityPlan& plan);
void prepareRepriseCapacity(RepriseState* st, const EncounterCapacityPlan& plan);
bool repriseSnapshotFits(const Scene& s, const GameSnapshot& slot);
void clearRepriseSnapshotRuntime(Scene& s);
GameSnapshot* findSnapshot(Scene& s, double t);

// The encounter's Reprise as its set-up gives it: tier from the star
// upgrades, a tier-1 one from level 8 on (hidden with one use at level 8).
void setupEncounterReprise(Scene& s);

// Capture, once per simulation tick; then the cooldowns count down.
void captureRepriseSnapshot(Scene& s);
void countDownReprise(Scene& s, double scaled);

// Restore.
bool repriseEnemyRestoreFits(Scene& s, const GameSnapshot* snap);
bool restoreEnemySwarmDrones(enemyAdmission& adm, Enemy* e, const EnemySnapshot& rec);
void restoreOmegaRouteSnapshot(Scene& s, const GameSnapshot& snap);
void restoreSnapshot(Scene& s, GameSnapshot* snap, bool skipCorruption);

// The music's side of a rewind: the last seconds play backwards while it
// runs. An optional ability of the audio player, found by a cast.
class rewindAudio {
public:
    virtual ~rewindAudio() = default;
    virtual void StartRewindAudio(double seconds) = 0;
    virtual void StopRewindAudio() = 0;
};

// The rewind flow.
// The line ARIA speaks when the rewind ends; nothing for a missing row.
void setPendingLine(RepriseState& st, const data::Transmission* t);
void handleRepriseActivation(Scene& s);
// ARIA's line for a use, drawn as the live request draws it.
void chooseRepriseLine(Scene& s, RepriseState& st, int64_t usesLeft);
void startRepriseRewind(Scene& s, bool skipCorruption);
void recoverRepriseIntro(Scene& s);
void doStartRepriseRewind(Scene& s, RepriseState& st, bool skipCorruption);
// (A newer, B older or none, t): the snapshots the rewind shows now.
std::tuple<const GameSnapshot*, const GameSnapshot*, double> getRewindFrame(const Scene& s);
std::tuple<const GameSnapshot*, const GameSnapshot*, double> getRewindFrame(const RepriseState* st);
void finishRepriseRewind(Scene& s);

// Corruption.
void corruptRandomTowers(Scene& s, int64_t count);
void applyCorruptionEffect(Scene& s, Tower* t, double bias);
void applyCorruptionEffectByCategory(Scene& s, Tower* t, int64_t category, double bias);
bool corruptionEffectCompatible(const Scene& s, const Tower* t, int64_t effect);
std::tuple<bool, double, double> findRandomEmptyTile(Scene& s, double x, double y);

// What the crescendo and the tick reach the Reprise through.
class sceneRepriseRewinder final : public RepriseRewinder {
public:
    explicit sceneRepriseRewinder(Scene& s) : scene(s) {}
    void SetUsesAndCooldown(int64_t uses, double cooldown) override;
    void StartRewind(int64_t corruptions, std::string_view overlayID) override;
    bool IsRewinding() override;
    void AdvanceRewind(double dt) override;

private:
    Scene& scene;
};

}  // namespace hw::gameplay
