#pragma once

// The gameplay scene: the class the host runs and the rooms it holds.

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/data/challenges.hpp"
#include "internal/data/escalation.hpp"
#include "internal/data/gauntlet.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/save/records.hpp"
#include "internal/data/mastery.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/command_port.hpp"
#include "internal/scenes/gameplay/stage_port.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/parts/coop_state.hpp"
#include "internal/scenes/gameplay/parts/versus_state.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/parts/end_rows.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/handles/capacity_view.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/state.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"
#include "internal/scenes/gameplay/music_reactive.hpp"
#include "internal/scenes/gameplay/world/perf.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/rewards.hpp"
#include "internal/scenes/gameplay/route_targets.hpp"
#include "internal/scenes/gameplay/modes/score_bonuses.hpp"
#include "internal/scenes/gameplay/world/state.hpp"
#include "internal/scenes/gameplay/vfx/shake.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/tick_events.hpp"
#include "internal/scenes/gameplay/world/tower_workers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"
#include "internal/spatial/grid.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/endscreen/state.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"

namespace hw::gameplay {

class Scene;
class netRoom;
class shellStepRoom;
class shellStepRoomView;
class coopRoom;
class versusRoom;
namespace agent {
class agentRoom;
}
class repriseRoom;
class repriseRoomView;
class ariaRoom;
class ariaRoomView;
class inputRoom;
class inputRoomView;

// The scene's side of the World's event outlet: sounds to the audio player
// and notices to the tutorial challenge.
class sceneCombatEvents final : public combatEvents,
                                public towerSkillFallback,
                                public waveDirectorView,
                                public waveDirectorHooks,
                                public towerSaleHooks,
                                public towerPlacementHooks {
public:
    explicit sceneCombatEvents(Scene& s) : scene(s) {}
    void Sound(int64_t sound) override;
    void Notice(playNotice n, const data::TowerDef* tower) override;
    void CrescendoDue() override;
    void HiveSplit() override;
    void DevEvent(std::string_view kind, std::string_view detail) override;
    void NarrativeOverlay(std::string_view id) override;
    void OmegaPhaseLine(int64_t phase) override;
    bool SkillsFor(std::string_view type, std::vector<data::SkillID>& out) override;
    bool WaveActive() const override;
    bool CanSpawnNextWave() const override;
    // The wave director's hooks and reports: the modes' gates and scores, the screen's flashes.
    bool HoldWaveForPick(int64_t wavesStarted) override;
    bool PickerOpen() const override;
    bool HoldAutoSend() const override;
    void WaveStarted(const WaveDef& def) override;
    void WaveCleared() override;
    void WaveClearSettled() override;
    bool PaySeatsWaveClear(int64_t base) override;
    bool PaySeatsWaveBonus(int64_t bonus) override;
    bool PaySeatsInterest(int64_t cap) override;
    void RunWaveStarting() override;
    void RunWaveStarted() override;
    void RunWaveCleared() override;
    int64_t RunWaveClearReward(int64_t amount) override;
    void BossEntering() override;
    void BossArrived() override;
    enemyCodexFlags EnemyReleased(const data::EnemyDef& def) override;
    bool FlyerSurpriseDue() override;
    void StartFlyerSurprise() override;
    void RefreshBuildRoster() override;
    void FirstFlyerOnboarding() override;
    // Selling a tower.
    void SaleStarting(Tower* t) override;
    bool CreditSale(const Tower& t, int64_t refund) override;
    void TowerSold(Tower* t) override;
    void HeroLeft() override;
    void RemoveTower(int64_t index) override;
    void HeroPlaced(Tower* t) override;

private:
    Scene& scene;
};

// The encounter: one long-lived record reused for every encounter. Setters
// configure the next one between encounters; OnEnter builds it; Update runs
// once per host tick.
class Scene {
    friend class sceneCombatEvents;
    friend class sceneCommandPort;
    friend class sceneEndOfLevelStage;
    friend class sceneRepriseStage;
    friend class SceneDoor;

    // The development combat trace the scene owns for the process: its World
    // and a versus opponent's arena write into it, and it outlives encounters.
    combatTrace tracePart;
    // The encounter's parts, built in this order before the rooms.
    World worldPart;
    sceneHostServices hostPart;
    sceneShellState shellPart;
    sceneWaveDirector wavesPart;
    sceneModeStates modesPart;
    scenePresentation presentationPart;

public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Configuration (between encounters).
    void SetLevel(int64_t level) { worldPart.levelNum = level; }
    void SetMode(int64_t mode);
    void SetEndlessGate(int64_t index, int64_t threshold) { modesPart.endlessGateIndex = index, modesPart.endlessGateThreshold = threshold; }
    void SetDifficulty(int64_t tier) { modesPart.selectedDifficulty = tier; }
    void SetDailySeed(int64_t seed) { worldPart.rules.waveSeed = seed; }
    void SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& waves);
    void SetCustomLevelMeta(std::string_view id, int64_t diffScore, bool endless, double speedMult, int64_t bossFreq,
                            const std::vector<std::string>& enabledEnemies, int64_t baseWaveCount);
    // A puzzle level's rules: its build list, upgrade cap and skill limits (-1: no cap).
    void SetCustomPuzzleMeta(const std::vector<std::string>& allowedTowers, int64_t maxUpgrade, int64_t maxSkillTier,
                             const std::map<std::string, std::vector<std::string>, std::less<>>& allowedSkills);
    void SetAudio(AudioPlayer* player);
    void SetSaveManager(SaveManager* manager);
    // The save's presentation preset (0 without a reader) and whether its
    // lanes are mitered, through the readers found on the save manager.
    int64_t presentationPreset();
    bool laneStyle();
    // Finds those readers again; every encounter entry does.
    void preparePresentationReader();
    // The scene's toasts start empty with every new manager.
    void SetAchievements(AchievementReporter* a) {
        hostPart.achievements = a, worldPart.match.achievements = a, worldPart.match.savedAchievements = nullptr;
        achievementToasts.clear();
    }
    void SetSceneSetter(SceneSetter* host);
    void SetInput(InputView* in) { hostPart.input = in; }
    void SetEngineMetrics(EngineMetrics* m) { hostPart.engine = m; }
    void SetTowerRoster(TowerRoster* r) { hostPart.roster = r; }
    void SetTickObserver(TickObserver* o) { hostPart.tickObserver = o; }
    void SetReprise(RepriseRewinder* r) { hostPart.reprise = r; }
    // Where finished replay files go; none keeps no replay files.
    void SetReplaySink(replayFileSink* sink) { replayPart.setSink(sink); }
    void SetAriaOverlay(AriaOverlayQueue* q) { hostPart.ariaOverlay = q; }
    void SetTextMeasurer(TextMeasurer* m) { hostPart.textMeasure = worldPart.numberRules.measure = m; }
    void SetPresentationControls(presentationControls* c) { hostPart.controls = c; }
    // Whether the pointer at a point of the scene's surface would select an
    // enemy: the host shows its selectable cursor there. The arena form takes
    // a point already in the arena; the availability form holds the rules
    // that keep the pointer from the battlefield.
    bool CursorSelectableAt(double x, double y);
    bool cursorSelectableAtArenaPoint(double x, double y);
    bool enemyCursorSelectionAvailable(double x, double y);
    void SetTouchOverlay(touchcontrols::Overlay* o) { hostPart.overlay = o; }
    touchcontrols::Overlay* TouchOverlay() const { return hostPart.overlay; }
    // The host's pointer claims: the overlays drawn over the level take the pointer in them.
    void SetPointerClaims(ui::PointerClaims* c) { hostPart.pointer = c; }
    // What shows the combat's particles; all none in headless runs.
    // The World's sides post their particles only while a sink shows them.
    void SetEffectSinks(towerEffectSink* towers, enemyEffectSink* foes, particleLayer* shown) {
        presentationPart.effects = {towers, foes}, presentationPart.particles = shown;
        worldPart.towerSide.effectsShown = towers != nullptr, worldPart.enemySide.effectsShown = foes != nullptr;
    }
    int64_t LiveParticles() const { return presentationPart.LiveParticles(); }
    // The explosion strip's duration, once the host has baked one.
    void SetExplosionStripDuration(double d) { presentationPart.explosions.stripDuration = d > 0 ? d : 0.5; }
    void SetRemoteRailVisuals(const remoteRailVisuals& r) { hostPart.railVisuals = r; }
    // Kept until set to null: it must outlive the scene or be detached first.
    void SetRenderCapacityPreparer(RenderCapacityPreparer* p) { hostPart.renderCapacity = p; }
    void SetPresentationStorage(const presentationStorage* p) { hostPart.presentationStore = p; }
    // The scene keeps these (release still clears the targets): they must
    // outlive it, or be detached first by setting them all to null.
    void SetRouteTargets(RenderTargetBuffer* first, RenderTargetBuffer* second, CanvasLayout* layout,
                         RouteRendererPrep* routes) {
        hostPart.pathTargets = {first, second}, hostPart.canvasLayout = layout, hostPart.routeRenderer = routes;
    }

    // Route render-target cache.
    void ensurePathCacheForCount(int64_t layers);
    uint64_t RenderTargetAllocations() const;
    uint64_t RenderTargetBytes() const;
    void SetChallenge(std::string_view id);
    void SetGauntlet(std::string_view id, int64_t levelIndex) {
        modesPart.gauntletDef = data::GetGauntlet(id);
        modesPart.gauntletLevelIndex = levelIndex;
    }
    void SetPlayerIdentity(std::string name, std::string id) { replayPart.setPlayerIdentity(std::move(name), std::move(id)); }
    void SetMultiplayerMapMode(std::string mode) { modesPart.mp.mapMode = std::move(mode); }
    // Both seats' lobby profiles, staged for the next encounters.
    void SetMultiplayerProfiles(const std::array<multiplayer::ProfileSnapshot, 2>& p);
    // The opponent's arena of a live versus pair, which its root runs.
    void SetVersusArenaChild() { worldPart.versusArenaChild = true; }
    // The trace this scene's World writes into from now on: its root's, which
    // outlives it (the root owns the opponent's arena).
    void ShareCombatTrace(combatTrace& trace) { worldPart.damageTrace = &trace; }
    void SetMultiplayerMatchKind(int64_t kind) { modesPart.mp.matchKind = (kind == 0 || kind == 1) ? kind : 0; }
    void SetMultiplayerConn(Conn* conn, bool host, int64_t seed, int64_t localSeat);
    // The lobby's kept connection: the scene holds a share of it for the match.
    void SetMultiplayerConn(std::shared_ptr<Conn> conn, bool host, int64_t seed, int64_t localSeat);
    // A development seed for the next encounter only.
    void SetForcedSeed(int64_t seed) { devRun().mcpForcedSeed = seed; }
    // The hub starts a training lesson with it (stageselect's trainingLessonSetter); false when refused.
    bool SetTrainingLesson(std::string_view id);
    // The hub's launch settings for the next entry.
    void SetPendingEndlessSnapshot(const save::EndlessSaveData& run);
    void SetDailyConfig(const data::DailyTrialConfig& day);
    // The roguelike scene's encounter for the next entry.
    void SetRogueEncounter(const rogue::RogueEncounterConfig& cfg);
    void SetSynesthesiaConfig(const LevelDef& level, const std::vector<WaveDef>& waves,
                              std::shared_ptr<const std::vector<std::byte>> song);
    // The music-generated level's song as PCM to play and its per-tick analysis (launch_song.hpp).
    void SetSynesthesiaSong(std::shared_ptr<const std::vector<std::byte>> pcm, std::vector<musicSample> timeline);

    // The headless runners' and the benchmarks' settings.
    // The tower phase's worker threads (0: the processor count, at most 4);
    // stopped before the scene goes.
    void SetWorkerCount(int64_t workers);
    void StopWorkers();
    // With no player to read it, the briefing plays out at once, as after a vote.
    void SetSkipBriefing(bool skip) { ariaRun().aria.mcpSkipBriefing = skip; }
    // The next entry goes without the tower showcase.
    void SkipNextTowerShowcase() { devPart.skipNextTowerShowcase(); }
    // Where the companion keeps its progress; none: the save manager's own.
    void SetAriaProfile(ariaProfile* p) { ariaRun().aria.profile = p; }
    // A development start wave for a maze entry.
    void SetDevStartWave(int64_t wave) { devRun().devStartWave = wave; }
    // No wave comes until one is started.
    void HoldNextWave() { wavesPart.waveMgr.NextWaveTimer = 1e9; }
    // The build list and the tower picked from it, as the panel shows them.
    void SetBuildList(std::vector<std::string> towers) { inputRun().sel.cachedUnlocked = std::move(towers); }
    void SetBuildTower(std::string id) { inputRun().sel.tower = std::move(id); }
    // The frame's hovered tower, worked out at its start for the tower layers and
    // the HUD: the first whose body holds the cursor; none while a modal holds the pointer.
    const Tower* TakeFrameHover(double x, double y, bool modal);
    // A performance test places what the build list would refuse: the list is
    // widened for that one placement (true when the tower was added) and narrowed after.
    bool WidenBuildList(const std::string& id);
    void NarrowBuildList(std::string_view id);
    // The phone's docked upgrade panel all the way out, as its slide ends.
    void OpenUpgradePanel() { presentationPart.uiAnim.upgradePanelSlide = 1; }
    // Enemies of one kind on the first route at these points, outside any wave;
    // false when the field has no room for them all.
    bool AdmitEnemies(const data::EnemyDef* def, std::span<const geom::Vec2> at);
    // Rebuilds the towers' links now, as a placement does.
    void RecalculateSynergies();
    // The simulation's step trace, and the enemy phase timing its own steps.
    void SetStepTrace(void (*trace)(void* ctx, std::string_view step, double s), void* ctx) {
        worldPart.stepTrace = trace, worldPart.stepTraceCtx = ctx;
    }
    void SetProfiling(bool on) { worldPart.perf.showProfiling = on; }

    // Host interface.
    void OnEnter();
    void OnExit();
    // One frame: one update, or in playback one per step of the replay's
    // speed; a versus pair runs both arenas (versus/room.hpp).
    Result<void> Update();
    // A versus match against the built-in bot on this machine, after the
    // connection (none) is given: the scene hosts it over a loopback session.
    Result<void> SetVersusBotMatch(uint8_t difficulty, int64_t seed);
    // Its link joins off the game loop: none while it joins, then the outcome.
    std::optional<Result<void>> VersusBotLinkResult();
    // The opponent's arena of a versus pair, for the drawing; none otherwise.
    Scene* VersusOpponent();

    // Read by the host and the development tools.
    GameState State() const { return shellPart.state; }
    double GameSpeed() const { return shellPart.gameSpeed; }
    int64_t GameSpeedIndex() const { return shellPart.gameSpeedIndex; }
    int64_t SimSeed() const { return worldPart.simRNGSeed; }
    uint64_t ReplayTick() const { return worldPart.replayTick; }
    std::pair<double, double> ScreenShakeOffset() const { return {presentationPart.shownShake.OffsetX, presentationPart.shownShake.OffsetY}; }
    const EncounterCapacityPlan& CapacityPlan() const { return worldPart.capacityPlan; }
    bool CapacityFrozen() const { return worldPart.capacityFrozen; }
    // A development capture leaves out the transient alerts.
    bool captureMode() const { return devRun().mcpCaptureMode; }
    // The development tools take a picture without narrative or tutorial overlays.
    bool cleanCapture() const { return devRun().mcpCleanCapture; }
    const sceneCapacityFreeze& CapacityFreeze() const { return shellPart.capacityFreeze; }
    // Read-only views for presentation (renderer, HUD) and tools.
    // The frame's draw times as the compositor measured them: the sections
    // only while they were timed, the total on every frame drawn to its end.
    void keepDrawTimings(bool sections, const std::array<std::chrono::nanoseconds, 6>& parts,
                         std::chrono::nanoseconds total) {
        if (sections) {
            worldPart.perf.timeDrawTerrain = parts[0], worldPart.perf.timeDrawTowers = parts[1], worldPart.perf.timeDrawProj = parts[2];
            worldPart.perf.timeDrawEnemies = parts[3], worldPart.perf.timeDrawEffects = parts[4], worldPart.perf.timeDrawUI = parts[5];
        }
        worldPart.perf.timeDraw = total;
    }
    // A frame that stops after its terrain (the rewind view) keeps that section's time.
    void keepTerrainDrawTime(std::chrono::nanoseconds terrain) { worldPart.perf.timeDrawTerrain = terrain; }
    const World& world() const { return worldPart; }
    const scenePresentation& presentation() const { return presentationPart; }
    // An achievement granted in play, shown until its timer reaches 3.9 s.
    struct AchievementToast {
        std::string title, message, desc;
        double timer = 0;
    };
    const std::vector<AchievementToast>& AchievementToasts() const { return achievementToasts; }
    const sceneEndOfLevelState& endOfLevel() const { return endOfLevelPart.view(); }
    const sceneWaveDirector& waveDirector() const { return wavesPart; }
    const sceneModeStates& modeStates() const { return modesPart; }
    // The Reprise and its ring, for the rewind drawing and the HUD.
    const sceneRepriseState& repriseView() const { return reprisePart.view(); }
    // The companion and guided play, for the deck, the overlays and the highlights.
    const sceneARIAState& ariaView() const { return ariaPart.view(); }
    // Whether a file plays back, and how far it went astray.
    const sceneReplay& replayView() const { return replayPart; }
    // The host's input, for the drawing outside the package.
    InputView* Input() const { return hostPart.input; }
    // The player's selection and the touch controls, for the HUD and the host.
    const sceneInputState& inputView() const { return inputPart.view(); }
    // The roguelike fight's handle over the scene's parts.
    rogueEncounterRoom rogueFight();
    // The replay room's handle and its read-only twin.
    replayRoom replays();
    replayRoomView replaysView() const;
    // The commands' handle, over the scene's port.
    commandRoom commands();
    // The net room's handle over the scene's parts.
    netRoom net();
    // The co-op room's handle over the scene's parts.
    coopRoom coopOperation();
    // The versus room's handle over the scene and its parts.
    versusRoom versusMatch();
    // The development agents' handle over the scene and its parts.
    agent::agentRoom agentControl();
    // The handles of the shell's free functions, over the scene and its parts.
    shellStepRoom shellSteps();
    shellStepRoomView shellStepsView() const;
    // What the capacity gauges read, over the scene's parts.
    sceneCapacityView capacityView() const;
    // The companion's continue press the agents give, taken on the overlay's next tick.
    void PressAriaContinue() { ariaRun().aria.mcpPressContinue = true; }
    // The end of level's handle and its read-only twin.
    endOfLevelRoom levelEnd();
    endOfLevelRoomView levelEndView() const;
    // The Reprise room's handle and its read-only twin.
    repriseRoom rewinds();
    repriseRoomView rewindsView() const;
    // The companion's handle over the scene's parts, and its read-only twin.
    ariaRoom companion();
    ariaRoomView companionView() const;
    // Player input's handle over the scene's parts, and its read-only twin.
    inputRoom player();
    inputRoomView playerView() const;
    // The drawing's handles: the read-only view, and the overlays' one.
    sceneView view() const;
    sceneOverlayView overlayView();
    // Records a development event ("tower_sell", "tower_upgrade", ...) for the development server.
    void recordDevEvent(std::string_view kind) { pushMcpEvent(kind); }
    // Writes a development event (kind: a literal) into the event ring.
    void mcpEmit(std::string_view kind, std::string_view detail);
    // Writes a played sound into the sound-effect ring.
    void mcpEmitSFX(std::string_view name);
    // A digest of the encounter state that reproducibility checks compare.
    uint64_t StateChecksum() const;

    // --- shell operations used across the package ---
    int64_t maxAllowedGameSpeedIndex() const;
    bool validAllowedSimSpeed(double v) const;

    Result<void> updateProductionFrame();
    // One frame of play: the simulation tick, then the settlement of what it reported.
    void updatePlaying(double dt);
    void reenterAfterTowerShowcase();

    int observeEncounterCapacityFreeze() { return shellPart.capacityFreeze.observe(*this); }
    // Moves the rings, flashes and particles posted to the World into what the frame draws.
    void takeCombatVisuals();

    void releaseEncounterState();
    void clearRuntimeCombatEntities();
    void clearRuntimeTowerRoots();
    Tower* removeRuntimeTowerAt(int64_t index);
    void releaseEncounterLevelState();
    const data::EnemyDef* registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def);
    void resetEncounterRenderState();
    void releaseMultiplayerEncounterState();
    void releaseMazeEncounterState();
    // ARIA's record back to its zero state, its lists emptied with their storage kept.
    void resetEncounterARIAState();
    // The scene's HUD text lists emptied (storage kept), the threat roster to be rebuilt.
    void resetEncounterTextCache();
    // Suspends the match's achievement granting for the modes that grant none,
    // and gives it back to the modes that do.
    void configureEncounterAchievements();
    void triggerScreenShake(double magnitude, double duration) { worldPart.shake.Trigger(magnitude, duration); }
    void clearScreenShake() {
        worldPart.shake.Clear();
        presentationPart.shownShake.Clear();
    }
    void clearAriaOverlay() { ariaPart.run.aria.overlayActive = false; }
    // The end screen takes the screen: the transmission goes, its reveal starts over.
    void hideAriaOverlayForEnding() {
        ariaPart.run.aria.overlayActive = false;
        ariaPart.run.aria.overlayTimer = 0;
    }

    // The steps the other combat subsystems fill; called in tick order.
    void updateWaves(double s);
    // Wave manager.
    void updateBossEntrance(double dt);
    int64_t longestPathID() const;
    int64_t waveRouteCount() const;
    bool hasUnboundedWaveSource() const;
    bool hasMoreWavesToSpawn() const;
    int64_t activeWavePipCount() const;
    void startNextWave();
    bool canSpawnNextWave() const;
    void onWaveCleared();
    std::pair<const WaveDef*, bool> getWavePrepared(int64_t n);
    bool appendActiveWavePrepared(int64_t number, const WaveDef& def);
    void releaseWaveUnit(activeWave& w, const WaveSpawn& group, int64_t count);
    // Enemy phase.
    void rebuildSpatialGrid();
    void handleDeadEnemy(Enemy* e);
    void handleEnemyReachedCore(Enemy* e);
    void updateEnemiesSequential(double s);
    void updateARIAEffects(double s);
    void captureSnapshot();
    void mcpResolveCaptureBlockers();
    void handleInput();


    // Escalation cards.
    bool generateEscalationChoices();
    void recalcEscalationMods();
    escalationCardLayoutResult escalationCardLayout() const;
    void updateEscalationPicker();

    // Score bonuses.
    void resetScoreSkill();
    void onScoreSkillWaveStart(const WaveDef& w);
    void advanceScoreSkillWave(double s);
    void onScoreSkillWaveCleared();
    void applyEndLevelBonuses();
    const std::string& scoreSkillMultText();

    // End-of-level statistics.
    void finalizeStats();
    void recordLifetimeStats(bool victory);
    void accumulateSoldTowerStats(Tower* t);
    // The ended encounter as its rewards read it (settleEncounterRewards).
    encounterResult encounterResultOf(bool victory);

    // The end screen's figures (endscreen/room.hpp has the screen itself).
    void refreshSoldTowerSnapshots();
    double elapsedSeconds() const;
    std::span<const endTowerResult> endTowerResultsForType(std::string_view towerID);
    const std::vector<TowerTypeStats>& getTowerStatsByType();
    void computeZiziduStats(std::vector<ziziduStat>& out) const;

    // Opening hero.
    void loadSelectedHeroForLevel();
    std::string openingHeroTowerID() const;
    std::string rogueOpeningHeroTowerID() const;
    void ensureOpeningHeroCurrency();
    void initializeHeroTower(Tower* t);
    void onHeroTowerDeployed(Tower* t);
    void refreshTowerRosterSelection();
    // The encounter's build cost of a tower type, as the build menu shows it.
    int64_t modifiedTowerCost(const data::TowerDef* def) const;
    // The player's placement and sale over the World, the scene's outlet answering the hooks.
    Tower* placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y);
    Tower* prePlaceTower(const data::TowerDef* def, double x, double y) {
        return gameplay::prePlaceTower(worldPart, worldPart.rules.mods, def, x, y);
    }
    void sellTower(Tower* t);
    // What the World's storage preparation asks of the host: the profile's sources and rules.
    worldCapacityHost capacityHost();

    // Tutorial challenge.
    geom::Vec2 challengeTowerPos(const data::PrePlacedTower& p);
    std::vector<ChallengeObjectiveStatus> GetChallengeObjectiveStatuses() const;
    bool AllChallengeObjectivesMet() const;
    bool isObjectiveMet(data::ObjectiveType type, std::string_view label, std::string_view param) const;
    void NotifyChallengeEvent(std::string_view event, std::string_view param);

    // Crescendo finale.
    void startCrescendo(Enemy* boss);
    void handleCrescendoCoreReach(Enemy* boss);
    bool onCrescendoOverlayDismissed(std::string_view id);
    void updateCrescendoChoice();
    void updateCrescendoHealing(double dt);
    void moveBossToPathFraction(double f);
    void healRandomTowers(double share);
    // The question's two buttons: (x, y, w, h) each; widths come from the text measurer.
    std::array<std::array<double, 4>, 2> crescendoButtonRects() const;

private:
    sceneCombatEvents outlet{*this};
    std::vector<AchievementToast> achievementToasts;
    std::vector<std::string> pendingGrants;  // reused for each update's grants
    // Takes the grants since the last update into toasts and ages the toasts.
    void updateAchievementToasts(double dt);
    // The rooms that keep their own state.
    sceneReprise reprisePart;
    sceneReplay replayPart;
    sceneEndOfLevel endOfLevelPart;
    sceneARIA ariaPart;
    sceneAgent devPart;
    sceneInput inputPart;
    sceneCoop coopPart;
    sceneVersus versusPart;
    // The encounter as the commands see it.
    sceneCommandPort commandsPart{*this};
    // The shell's steps as the end of level takes them.
    sceneEndOfLevelStage stagePart{*this};
    // The shell's steps as the Reprise takes them.
    sceneRepriseStage rewindStagePart{*this};
    // The companion's slots as the roguelike fight and a playback's entry change them.
    sceneRogueCompanion rogueCompanionPart{*this};
    sceneReplayCompanion replayCompanionPart{*this};
    // The scene as the shell's free functions and the agents ask of it.
    sceneShellStepStage shellStagePart{*this};
    sceneAgentStage agentStagePart{*this};
    // The scene as its versus room asks of its arena.
    sceneVersusStage versusStagePart{*this};
    // One update of the frame, and whether playback takes another in it.
    Result<void> updateOnce();
    bool playbackRunsOn(bool sceneSwitchAsked) const;
    // The end of level's records as the shell's own steps settle them.
    sceneEndOfLevelState& endRun();
    const sceneEndOfLevelState& endRun() const { return endOfLevelPart.view(); }
    // The companion's records as the shell's own steps change them.
    sceneARIAState& ariaRun();
    const sceneARIAState& ariaRun() const { return ariaPart.view(); }
    // The development hooks as the shell's own steps read and change them.
    sceneDevHooks& devRun();
    const sceneDevHooks& devRun() const { return devPart.view(); }
    // The input room's records as the shell's own steps change them.
    sceneInputState& inputRun();
    const sceneInputState& inputRun() const { return inputPart.view(); }

    void tickEncounter(double dt);
    void settleAfterTick();
    // Plays the sounds the tick has reported so far, in order.
    void playTickSounds();
    // An ending or the shake into the tick's buffer: never crowded out by sounds.
    void postTickEvent(const tickEvent& e);
    void tellNotice(playNotice n, const data::TowerDef* tower);
    void playOneSound(int64_t sound);

    // Where placed towers take their skills: the replay's recorded loadout, else the profile.
    towerLoadoutSource* loadoutSource() const;
    heroXPStore* heroXPSource() const;
    synergyEncounterRules synergyRules();

    void seedGenerators();
    void enterMazeGrid();
    void loadBattlefield();
    void loadWaves();
    void startingEconomy();
    void noteElapsed();
    // Settles the rewards with the save manager and keeps what they awarded.
    void settleRewards(bool victory);
    // What the encounter tells the achievement manager, when there is one.
    void processVictory();
    void completeVictory();
    void processDefeat();
    void completeDefeat();
    bool modeCanBeWon() const;
    void pushMcpEvent(std::string_view kind);
    void updateIncome(double dt);
    void updateParticlesAfterTick(double s);
    void updatePresentationAfterTick(double s);
    void advanceScreenShake(double s);
public:
    // Performance diagnostics (the drop's log block: perf_drop.hpp).
    bool isPerfLoggingEnabled() const { return hostPart.saveManager != nullptr && hostPart.saveManager->IsPerfLoggingEnabled(); }
private:
};

// The one door into the scene's parts, for the tests and the free functions of
// the package that still need a part besides the World. Everything else (the
// headless runners and the benchmarks among them) reads the const views or
// calls the scene's operations.
class SceneDoor {
public:
    static World& world(Scene& s) { return s.worldPart; }
    static const World& world(const Scene& s) { return s.worldPart; }
    static sceneHostServices& host(Scene& s) { return s.hostPart; }
    static const sceneHostServices& host(const Scene& s) { return s.hostPart; }
    static sceneShellState& shell(Scene& s) { return s.shellPart; }
    static const sceneShellState& shell(const Scene& s) { return s.shellPart; }
    static sceneWaveDirector& waves(Scene& s) { return s.wavesPart; }
    static const sceneWaveDirector& waves(const Scene& s) { return s.wavesPart; }
    static sceneModeStates& modes(Scene& s) { return s.modesPart; }
    static const sceneModeStates& modes(const Scene& s) { return s.modesPart; }
    static scenePresentation& presentation(Scene& s) { return s.presentationPart; }
    static const scenePresentation& presentation(const Scene& s) { return s.presentationPart; }
    static sceneEndOfLevel& endOfLevel(Scene& s) { return s.endOfLevelPart; }
    static const sceneEndOfLevel& endOfLevel(const Scene& s) { return s.endOfLevelPart; }
    // The end of level's records, for the tests that set them up.
    static sceneEndOfLevelState& endOfLevelRun(Scene& s) { return s.endOfLevelPart.run; }
    static sceneAgent& agents(Scene& s) { return s.devPart; }
    static const sceneAgent& agents(const Scene& s) { return s.devPart; }
    // The development hooks' records, for the tests and the shell's free functions.
    static sceneDevHooks& dev(Scene& s) { return s.devPart.run; }
    static towerSaleHooks& saleHooks(Scene& s) { return s.outlet; }
    static towerPlacementHooks& placementHooks(Scene& s) { return s.outlet; }
    static const sceneDevHooks& dev(const Scene& s) { return s.devPart.view(); }
    static sceneReprise& reprise(Scene& s) { return s.reprisePart; }
    static const sceneReprise& reprise(const Scene& s) { return s.reprisePart; }
    // The Reprise's run itself, for the tests that set it up.
    static sceneRepriseState& repriseRun(Scene& s) { return s.reprisePart.run; }
    static sceneARIA& aria(Scene& s) { return s.ariaPart; }
    static const sceneARIA& aria(const Scene& s) { return s.ariaPart; }
    // The companion's records, for the tests and the shell's free functions.
    static sceneARIAState& ariaRun(Scene& s) { return s.ariaPart.run; }
    static sceneInput& input(Scene& s) { return s.inputPart; }
    static const sceneInput& input(const Scene& s) { return s.inputPart; }
    // The input room's records, for the tests.
    static sceneInputState& inputRun(Scene& s) { return s.inputPart.run; }
    static sceneReplay& replay(Scene& s) { return s.replayPart; }
    static const sceneReplay& replay(const Scene& s) { return s.replayPart; }
    static sceneCoop& coop(Scene& s) { return s.coopPart; }
    static const sceneCoop& coop(const Scene& s) { return s.coopPart; }
    static sceneVersus& versus(Scene& s) { return s.versusPart; }
    static const sceneVersus& versus(const Scene& s) { return s.versusPart; }
    // The replay room's records, for the tests.
    static sceneReplayState& replayRun(Scene& s) { return s.replayPart.run; }
};

}  // namespace hw::gameplay
