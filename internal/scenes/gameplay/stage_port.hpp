/*
 * Adapts one Scene to the separate interfaces through which the rooms reach it, so a room depends
 * on its own small port and not on the whole scene. Each adapter holds just a reference to the
 * scene and keeps no state of its own, so several can stand over one scene and see the same data.
 * Calls go in through the interface's virtual methods and on to the scene or the room that owns
 * the record. The scene must outlive its adapters.
 */
#pragma once

// The scene's side of the rooms' ports (the end of level's, the Reprise's,
// the roguelike fight's, the replay's, the shell steps' and the agents'):
// the re-entry, the endless snapshot and the leave as the shell takes them,
// the other rooms' records they touch (each through its owner), and the
// rooms' handles.

#include "internal/scenes/gameplay/agent/stage.hpp"
#include "internal/scenes/gameplay/endscreen/stage.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/stage.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/versus/stage.hpp"

namespace hw::gameplay {

// A forward declaration is enough, as the adapters only hold and return references to it; the
// files that implement them need the full type.
class Scene;

// The seed of a rematch against the bot: the match's plus the golden-ratio
// step, wrapping; never 0.
int64_t versusBotRematchSeed(int64_t seed);

// Serves the end of level: restarting or leaving, the votes and pauses of a shared game, and the
// handles the end screen works through.
class sceneEndOfLevelStage final : public endOfLevelStage {
public:
    // In s(s) the outer name is the member and the inner one the parameter. Explicit keeps a Scene
    // from turning into a stage unasked.
    explicit sceneEndOfLevelStage(Scene& s) : s(s) {}
    sceneEndOfLevelStage(const sceneEndOfLevelStage&) = delete;
    sceneEndOfLevelStage& operator=(const sceneEndOfLevelStage&) = delete;

    void reenterStage() override;
    void flushEndlessSnapshot() override;
    void leaveMultiplayerGame() override;
    void showCompanionDeck() override;
    void endPlacementPreview() override;
    bool upgradeTutorialPending() override;

    commandRoom commands() override;
    bool coopEndResultsPending() override;
    bool coopPartnerLeft() override;
    // The view owns no text, so a caller that keeps the label longer should copy it.
    std::string_view coopVoteLabel(int64_t choice) override;
    bool castCoopEndScreenVote(int64_t choice) override;
    uint64_t coopControlTick() override;
    // An empty optional is a third answer beside true and false. Test for it before reading the
    // value; the same holds for the resume request.
    std::optional<bool> requestCoopSeatPause() override;
    std::optional<bool> requestCoopSeatResume() override;
    bool leaveVersusMatch() override;
    void shutdownMultiplayerConnection() override;
    bool versusInputBlocked() override;
    rogueEncounterRoom rogueFight() override;
    sceneView view() const override;

private:
    // Not owned. The adapter must not be used once the scene is gone.
    Scene& s;
};

// Serves the Reprise, whose work reaches into the build roster, the overlays, the selection and
// the companion's slots, each kept by another room.
class sceneRepriseStage final : public repriseStage {
public:
    explicit sceneRepriseStage(Scene& s) : s(s) {}
    sceneRepriseStage(const sceneRepriseStage&) = delete;
    sceneRepriseStage& operator=(const sceneRepriseStage&) = delete;

    void refreshUnlockedTowers() override;
    void queueAriaOverlay(std::string_view id, std::string_view text, data::AriaEmotion emotion) override;
    bool mayMarkTransmissionSeen() const override;
    void initMissileTutorial() override;
    void keepNextOverlayUnfaded() override;
    void clearSelection() override;
    void dropCompanionTargeting() override;
    // The cooldowns are exactly four by type, while the firewalls and gates may be any number,
    // including none.
    void restoreCompanionSlots(const std::array<double, 4>& cooldowns, std::span<const ARIAFirewall> firewalls,
                               std::span<const ARIADaCapoGate> gates) override;

private:
    Scene& s;
};

// The companion as the roguelike fight may change it: slots, cooldowns and gates, and nothing else
// of the scene.
class sceneRogueCompanion final : public rogueCompanion {
public:
    explicit sceneRogueCompanion(Scene& s) : s(s) {}
    sceneRogueCompanion(const sceneRogueCompanion&) = delete;
    sceneRogueCompanion& operator=(const sceneRogueCompanion&) = delete;

    // The definition comes by value, so the implementation has a copy of its own and the caller's
    // may go.
    void fillSlot(size_t n, data::StarUpgradeDef def) override;
    bool refundCooldowns(double refund) override;
    void refreshSlots() override;
    void addDaCapoGate(const ARIADaCapoGate& gate) override;

private:
    Scene& s;
};

// Gives the replay a single way in, the star upgrades the companion is to take.
class sceneReplayCompanion final : public replayCompanion {
public:
    explicit sceneReplayCompanion(Scene& s) : s(s) {}
    sceneReplayCompanion(const sceneReplayCompanion&) = delete;
    sceneReplayCompanion& operator=(const sceneReplayCompanion&) = delete;

    void takeStarUpgrades(const data::StarUpgradeSet& owned) override;

private:
    Scene& s;
};

// Serves the shell's steps, which need most room handles and a few operations on the world's
// entities.
class sceneShellStepStage final : public shellStepStage {
public:
    explicit sceneShellStepStage(Scene& s) : s(s) {}
    sceneShellStepStage(const sceneShellStepStage&) = delete;
    sceneShellStepStage& operator=(const sceneShellStepStage&) = delete;

    commandRoom commands() override;
    rogueEncounterRoom rogueFight() override;
    coopRoom coopOperation() override;
    endOfLevelRoom levelEnd() override;
    inputRoom player() override;
    ariaRoom companion() override;
    sceneView view() const override;

    worldCapacityHost capacityHost() override;
    void clearRuntimeCombatEntities() override;
    void clearRuntimeTowerRoots() override;
    void mcpEmit(std::string_view kind, std::string_view detail) override;
    // Taken by reference, so a caller holding a pointer must check it for null first.
    void relayCoopHero(Tower& t) override;
    // The shared pointer passes a share in the definition, while the raw pointer returned carries
    // none and must not be deleted.
    const data::EnemyDef* registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def) override;

private:
    Scene& s;
};

// Lets an agent set up, enter, step and inspect an encounter. The scene's entry reads level, mode,
// difficulty and custom level while it builds the field, so these choices belong before OnEnter; a
// replay being started replaces the level, mode and difficulty with its own.
class sceneAgentStage final : public agent::agentStage {
public:
    explicit sceneAgentStage(Scene& s) : s(s) {}
    sceneAgentStage(const sceneAgentStage&) = delete;
    sceneAgentStage& operator=(const sceneAgentStage&) = delete;

    commandRoom commands() override;
    coopRoom coopOperation() override;
    versusRoom versusMatch() override;
    endOfLevelRoom levelEnd() override;
    ariaRoom companion() override;
    sceneView view() const override;
    sceneCapacityView capacityView() const override;

    int64_t maxAllowedGameSpeedIndex() const override;
    bool canSpawnNextWave() const override;
    bool hasMoreWavesToSpawn() const override;
    int64_t modifiedTowerCost(const data::TowerDef* def) const override;
    std::vector<ChallengeObjectiveStatus> GetChallengeObjectiveStatuses() const override;
    bool AllChallengeObjectivesMet() const override;

    void OnEnter() override;
    void SetLevel(int64_t level) override;
    void SetMode(int64_t mode) override;
    void SetDifficulty(int64_t tier) override;
    void SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& waves) override;
    void SetSkipBriefing(bool skip) override;
    void PressAriaContinue() override;
    bool WidenBuildList(const std::string& id) override;
    void NarrowBuildList(std::string_view id) override;
    void updatePlaying(double dt) override;
    Tower* removeRuntimeTowerAt(int64_t index) override;
    void mcpEmit(std::string_view kind, std::string_view detail) override;
    void mcpResolveCaptureBlockers() override;

private:
    Scene& s;
};

// Serves the versus match, including the setters that prepare a scene for its launch.
class sceneVersusStage final : public versusStage {
public:
    explicit sceneVersusStage(Scene& s) : s(s) {}
    sceneVersusStage(const sceneVersusStage&) = delete;
    sceneVersusStage& operator=(const sceneVersusStage&) = delete;

    // Hands out the whole scene, not a room handle, so changes made through it bypass this
    // interface.
    Scene& arena() override { return s; }
    Result<void> updateProductionFrame() override;
    void recordDevEvent(std::string_view kind) override;
    void clearScreenShake() override;
    void clearAriaOverlay() override;

    commandRoom commands() override;
    endOfLevelRoom levelEnd() override;
    netRoom net() override;

    // The scene's entry takes the match seed only when a link is set. A versus scene without one
    // falls back to a forced seed or the clock, so two such scenes would not share their random
    // sequence.
    void SetMultiplayerConn(multiplayer::Conn* conn, bool host, int64_t seed, int64_t localSeat) override;
    void SetMultiplayerMatchKind(int64_t kind) override;
    void SetMultiplayerMapMode(std::string mode) override;
    void SetMode(int64_t mode) override;
    // A versus field comes from the versus arena whatever the number, but the level still decides
    // which music tracks are prepared.
    void SetLevel(int64_t level) override;

private:
    Scene& s;
};

}  // namespace hw::gameplay
