/*
 * Declares three abstract surfaces through which the bridge drives the game without knowing the
 * concrete scene or audio classes. Operations returning Text can report a failure to the client,
 * while those returning a plain string have to express trouble within the string itself. The audio
 * interface is read in two ways, by periodic sampling and by on-demand snapshots.
 */
#pragma once

// What the agent bridge asks of the gameplay and roguelike scenes. A scene
// offers these operations by implementing the interface; the bridge finds
// them with dynamic_cast on the scene the host registered. Every operation
// runs on the game loop, between ticks.

#include <cstdint>
#include <string>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/game/scene.hpp"

namespace hw::devbridge {

using Text = Result<std::string>;

// The gameplay scene's agent surface (scene 3).
class GameplayAgent {
public:
    virtual ~GameplayAgent() = default;
    virtual Text MCPActivateARIA(int64_t slot) = 0;
    virtual Text MCPActivateReprise() = 0;
    virtual Text MCPActivateUltimate(uint32_t towerID) = 0;
    virtual Text MCPAdvanceUntil(const std::string& condition, int64_t maxTicks) = 0;
    virtual Text MCPAriaTarget(double x, double y) = 0;
    virtual std::string MCPArmReplay(const std::vector<std::uint8_t>& replayFile) = 0;
    virtual std::string MCPCombatTraceJSON(int64_t afterSeq, int64_t max) = 0;
    virtual Text MCPCycleTowerMode(uint32_t towerID) = 0;
    virtual std::string MCPEventsJSON(int64_t sinceTick, int64_t afterSeq, int64_t max, bool includeSFX) = 0;
    virtual Text MCPExportReplay(const std::string& filename) = 0;
    virtual Text MCPInspectEnemyJSON(uint64_t enemyID) = 0;
    virtual Text MCPInspectTowerJSON(uint32_t towerID) = 0;
    // The bridge switches to the gameplay scene only after this succeeds, so it can be called
    // while another scene is current.
    virtual Text MCPLoadScenario(const std::string& id, int64_t seed, bool startFrozen) = 0;
    virtual std::string MCPPerfJSON() = 0;
    virtual Text MCPPlaceTower(const std::string& towerID, double x, double y) = 0;
    virtual std::string MCPPlacementMapJSON(double cellSize) = 0;
    // Prepares the level without being the current scene; the bridge queues the switch itself once
    // this has succeeded.
    virtual Text MCPPrepareLevel(int64_t level, const std::string& mode, int64_t seed, int64_t currency, int64_t lives,
                                 int64_t startWave, int64_t difficulty, bool skipIntro, bool recordStats,
                                 bool startFrozen) = 0;
    virtual Text MCPPressContinue() = 0;
    virtual std::string MCPReplayStatusJSON() = 0;
    virtual Text MCPResolveBlocker(const std::string& id, const std::string& choice) = 0;
    // Also the bridge's answer to a scenario request with an empty id.
    virtual std::string MCPScenariosJSON() = 0;
    virtual Text MCPSellTower(uint32_t towerID) = 0;
    virtual std::string MCPSetCaptureMode(bool on) = 0;
    virtual std::string MCPSetCleanCapture(bool on) = 0;
    virtual std::string MCPSetFrozen(bool frozen) = 0;
    virtual Text MCPSetGameSpeed(int64_t index) = 0;
    virtual Text MCPSetPaused(bool paused) = 0;
    virtual Text MCPSetTargeting(uint32_t towerID, const std::string& mode, int64_t filter) = 0;
    virtual Text MCPShowTransmission(const std::string& id, const std::string& textOverride) = 0;
    virtual std::string MCPStartCombatTrace(uint32_t towerID, uint64_t enemyID) = 0;
    virtual Text MCPStartWave() = 0;
    // Goes into a JSON object as a string value, so it need not be JSON itself.
    virtual std::string MCPStateDigest() = 0;
    virtual std::string MCPStateDigestRows() = 0;
    // The bridge puts its frame and tick counts right after the opening brace; text that does not
    // begin with one is passed on without them.
    virtual std::string MCPStateJSON(bool includeEnemies, int64_t maxEnemies) = 0;
    virtual Text MCPStep(int64_t ticks) = 0;
    virtual std::string MCPStopCombatTrace() = 0;
    virtual Text MCPUndoTower() = 0;
    virtual Text MCPUpgradeTower(uint32_t towerID) = 0;
};

// The roguelike scene's agent surface (scene 9).
class RogueAgent {
public:
    virtual ~RogueAgent() = default;
    virtual Text MCPRogueChoose(int64_t index) = 0;
    virtual Text MCPRogueEnterNode(int64_t nodeID) = 0;
    virtual Text MCPRogueReroll() = 0;
    virtual Text MCPRogueShopBuy(int64_t index) = 0;
    // Serves as the general state answer while the roguelike scene is current, and gets the same
    // counters in front.
    virtual std::string MCPRogueStateJSON() = 0;
};

// The audio manager's side the bridge samples and drives; found on the
// host's audio manager with dynamic_cast.
class AudioTelemetry {
public:
    virtual ~AudioTelemetry() = default;
    virtual bool IsEnabled() = 0;
    // The bridge takes 0 to mean that no track is selected.
    virtual int64_t GetCurrentMusic() = 0;
    virtual double GetMusicPosition() = 0;  // seconds
    // A duration of 0 makes the bridge refuse to seek.
    virtual double GetTrackDuration(int64_t track) = 0;  // seconds, 0 when unknown
    virtual bool IsMusicPaused() = 0;
    virtual bool IsMusicPlaying() = 0;
    virtual double GetMusicVolume() = 0;
    virtual double GetSFXVolume() = 0;
    // When false, the bridge reports the three energies and the waveform time as 0 without calling
    // their getters; tempo, beat and spectrum are still read.
    virtual bool HasAnalyser() = 0;
    virtual double GetBassEnergy() = 0;
    virtual double GetMidEnergy() = 0;
    virtual double GetTrebleEnergy() = 0;
    virtual bool BeatDetected() = 0;
    virtual double GetEstimatedBPM() = 0;
    virtual double GetBeatPhase() = 0;
    virtual double GetWaveformTimeSeconds() = 0;
    // Has to fill all 32 bands, and is called whether or not there is an analyser.
    virtual void GetSpectrum32(float out[32]) = 0;
    virtual void StopMusic() = 0;
    // The bridge assumes that the track plays after this, even if music was paused before.
    virtual void PlaySpecificTrack(int64_t track) = 0;
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    // Takes nanoseconds where the getters use seconds: 1.5 s is passed as 1500000000. The bridge
    // pauses the music before calling it.
    virtual void SeekMusicTo(int64_t nanos) = 0;
};

}  // namespace hw::devbridge
