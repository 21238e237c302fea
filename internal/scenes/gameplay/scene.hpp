#pragma once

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
#include "internal/scenes/gameplay/combat_trace.hpp"
#include "internal/scenes/gameplay/aria/state.hpp"
#include "internal/scenes/gameplay/aria/showcase_state.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/capacity.hpp"
#include "internal/scenes/gameplay/content.hpp"
#include "internal/scenes/gameplay/deps.hpp"
#include "internal/scenes/gameplay/endscreen/layout.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/endscreen/rows.hpp"
#include "internal/scenes/gameplay/entities.hpp"
#include "internal/scenes/gameplay/enemy_admission.hpp"
#include "internal/scenes/gameplay/enemy_side.hpp"
#include "internal/scenes/gameplay/freeze.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/tower_ref.hpp"
#include "internal/scenes/gameplay/music_reactive.hpp"
#include "internal/scenes/gameplay/perf.hpp"
#include "internal/scenes/gameplay/rand.hpp"
#include "internal/scenes/gameplay/rewards.hpp"
#include "internal/scenes/gameplay/route_targets.hpp"
#include "internal/scenes/gameplay/score_bonuses.hpp"
#include "internal/scenes/gameplay/state.hpp"
#include "internal/scenes/gameplay/vfx/shake.hpp"
#include "internal/scenes/gameplay/waves.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/tower_workers.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/tower_commands.hpp"
#include "internal/scenes/gameplay/tower_state.hpp"
#include "internal/spatial/grid.hpp"

namespace hw::gameplay {

class presentationControls;
class multiplayerDialogSource;
class touchOverlay;

// A network peer as the shell sees it: only whether one is there.
class Conn {
public:
    virtual ~Conn() = default;
};

struct multiplayerState {
    Conn* conn = nullptr;
    bool isHost = false;
    int64_t seed = 0;
    int64_t matchKind = 0;
    int64_t versusBotDifficulty = 0;
    bool profilesConfigured = false;
    std::string mapMode;
    uint64_t encounterSerial = 0;
    bool preserveConnection = false;
    std::string coopSessionID;
    double worldOriginX = 300, worldOriginY = 70, worldScaleX = 0, worldScaleY = 0;
};

// A standing tower's figures frozen at the end; kept sorted by instance.
struct finalTowerStat {
    uint32_t InstanceID = 0;
    double Damage = 0;
    int64_t Kills = 0;
};

// Everything the end-of-level screen keeps: the settling timers, the frozen
// figures, the rows of every tab, the text cache and the tab state. Lists
// and tables are sized before play and keep their storage across encounters.
struct endScreenState {
    double victoryDelayTimer = 0;
    int64_t victoryStableCount = 0;
    double defeatDelayTimer = 0;
    bool statsFinalized = false;
    // The one-time settling (figures, replay, hero experience, lifetime
    // statistics, rewards) ran for this encounter.
    bool settled = false;
    double victoryAngle = 0;
    int64_t finalEnemiesKilled = 0;
    double finalDamageDealt = 0;
    int64_t finalScore = 0;
    std::vector<finalTowerStat> finalTowerStats;
    perTowerType<int64_t> finalTowerCounts;
    int64_t finalTotalTowers = 0;
    int64_t finalFullyUpgraded = 0;
    std::vector<TowerTypeStats> finalTowerTypeStats;
    std::vector<TowerTypeStats> finalTimelineTypeStats;
    perTowerType<int64_t> soldTowerCounts;
    perTowerType<double> soldTowerDamage;
    perTowerType<int64_t> soldTowerKills;
    int64_t soldTotalTowers = 0;
    int64_t soldFullyUpgraded = 0;
    std::vector<towerStatsSource*> soldTowerSources;
    std::vector<endTowerResult> soldTowerResults;
    std::vector<endTowerResult> finalTowerResults;
    // finalTowerResults grouped by type in the fixed tower order; the span of
    // each type (first, count) by its order index.
    std::vector<endTowerResult> finalTowerResultsByType;
    std::vector<std::pair<int32_t, int32_t>> finalTowerResultSpans;
    bool resultsGrouped = false;
    std::vector<coreZizidu> finalCoreZizidues;
    std::vector<ziziduStat> finalZiziduByType;
    std::vector<ziziduStat> finalZiziduStats;
    std::vector<endSynergyProgress> finalSynergyProgress;
    // The damage timeline: series in order of creation, their index + 1 by
    // type, the instances already placed (a bit per instance id), the
    // sampling's per-type scratch.
    std::vector<endScreenTimelineSeries> timelineSeries;
    perTowerType<int32_t> timelineSeriesByType;
    std::vector<uint64_t> timelinePlacementSeen;
    perTowerType<double> timelineDamageScratch;
    perTowerType<int64_t> timelineCountScratch;
    bool timelineInitialized = false;
    std::vector<Tower*> sortedTowers;
    bool hasTextCache = false;
    std::map<std::string, std::string, std::less<>> cachedText;
    std::vector<std::string> tsPrefixes, bsPrefixes, twPrefixes, bwPrefixes, syPrefixes;
    std::array<endScreenAction, 3> actionBuf{};
    uint64_t coopAbandonConfirmUntil = 0;
    endScreenTabbedState tabs;
    double seedCopiedTimer = 0;
    double ariaRevealTimer = 0;
    bool tutorialMarked = false;
};

// The pause menu beyond its open flag (`pauseMenuOpen`): the shown page,
// the selection and the body's scroll.
struct pauseState {
    // The last input came from keyboard or mouse (touch screens word their hints by it).
    bool keyboardHints = false;
    pauseScrollState scroll;
    bool settings = false;
    bool statsOpen = false, statsDirect = false;
    bool controlsOpen = false, controlsDirect = false;
    int64_t selected = 0;
    // The touches that began this frame, for the footer's help button.
    std::vector<int64_t> newTouches = std::vector<int64_t>(16);
};

struct explosionSlot {
    bool Active = false;
    double Timer = 0;
    double Duration = 0;
};

struct uiAnimState {
    double pauseFadeAlpha = 0;
    double pauseMenuAnim = 0;
    double displayedCurrency = 0;
    double displayedLives = 0;
    double currencyFlashTimer = 0;
    double livesFlashTimer = 0;
    int64_t lastCurrency = 0;
    int64_t lastLives = 0;
    bool towerSidebarDirty = false;
    bool showKeybindHelp = false;  // the key-binding card; input closes it
    // The single-tower upgrade panel's opening (0..1) and the tower it shows,
    // kept while the panel closes so the closing panel can still be drawn.
    double upgradePanelSlide = 0;
    towerRef upgradePanelTower;
    double targetingSlide = 0;  // the targeting modal's opening (0..1)
};

// One entry of the development event rings. The detail is copied in (a wave
// label is formatted on the spot), so an entry owns everything it shows.
struct mcpEvent {
    uint32_t Tick = 0;
    uint64_t Seq = 0;
    std::string_view Kind;  // a literal
    inlineText<62> Detail;
};
using sfxEvent = mcpEvent;

// The scripted finale of the last boss.
struct crescendoState {
    int64_t cycle = 0;
    int64_t choice = 0;  // 0 none yet, 1 yes, 2 no
    bool choiceUI = false;
    bool allCorrupt = false;
    bool healing = false;
    int64_t healCycle = 0;
    double healTimer = 0;
    bool finale = false;
};

// What the Reprise rewind offers the crescendo. Absent: no rewinds run.
class RepriseRewinder {
public:
    virtual ~RepriseRewinder() = default;
    // Sets uses and cooldown of the encounter's Reprise.
    virtual void SetUsesAndCooldown(int64_t uses, double cooldown) = 0;
    // Starts a rewind that corrupts this many towers (0: none); the overlay
    // id, when not empty, is shown when the rewind ends.
    virtual void StartRewind(int64_t corruptions, std::string_view overlayID) = 0;
    virtual bool IsRewinding() = 0;
    // Advances a running rewind by the frame step; the rewind finishes itself.
    virtual void AdvanceRewind(double dt) = 0;
};

// The player's selection and build choice. The HUD reads it through
// modeStates().sel: towers (the selected towers, one or more), placed (the
// single selection whose upgrade panel shows), showingUpgradeUI, the two-click
// sale (sellArmedTower, sellArmedAt, sellAllArmed), selectedEnemy and
// panelScroll; it writes back only through the scene's operations.
struct selectionState {
    std::string tower;  // the tower type to build next; empty for none
    double towerTime = 0;
    towerRef placed;
    std::vector<towerRef> towers;  // reserved for the encounter's towers
    bool showingUpgradeUI = false;
    std::vector<std::string> cachedUnlocked;
    std::vector<std::string> unlockedTowerSourceScratch;  // the roster's source list
    double panelScroll = 0;
    geom::Vec2 preview;
    bool previewActive = false;
    bool isDragging = false;
    geom::Vec2 dragStart, dragCurrent;
    towerRef sentinelAimTower;
    bool sentinelAimDragging = false;
    double sentinelAimOriginalFacing = 0;
    bool sentinelAimOriginalAiming = false;
    EnemyRef selectedEnemy;
    double enemyInfoSlide = 0;
    double enemyInfoPanelRect[4] = {};  // X, Y, W, H where the enemy panel was last drawn
    towerRef hoveredTower;
    std::string hoveredPanelTower;
    double hoveredPanelY = 0;
    towerRef sellArmedTower;
    double sellArmedAt = 0;
    bool sellAllArmed = false;
    towerRef targetingTower;  // the targeting modal's tower, kept while it closes
    bool targetingModal = false;
    double cursorLastX = 0, cursorLastY = 0, cursorVelX = 0, cursorVelY = 0;
    int64_t cursorReversals = 0;
    double cursorReverseDecay = 0, cursorShakeScale = 0;
    // The tablet build panel's touch: tracked from a press in the panel,
    // a drag once it moves or a second finger lands.
    struct {
        bool touchActive = false, dragging = false;
        int64_t touchID = 0;
        double pressX = 0, dragStartY = 0, dragStartOff = 0, holdTimer = 0;
    } panelTouch;
    std::vector<int64_t> activeTouchBuf, touchIDBuf;  // reserved before play
};

// One update step of the HUD panels' slides: the upgrade panel opens in 0.2 s
// and closes in 0.15 s, the targeting modal in 0.15 s and 0.1 s, the enemy
// panel in 0.2 s and 0.15 s; an enemy selection whose panel has closed is dropped.
void advanceHUDSlides(uiAnimState& a, selectionState& sel, double dt);

// A tutorial challenge's definition and the state of its objectives.
struct challengeState {
    std::optional<data::ChallengeDef> def;
    int64_t step = 0;
    double pulse = 0, timer = 0;
    bool rewardGiven = false;
    bool abilityUsed = false;
    bool synergyActive = false;
    bool soldTower = false;
    bool upgradedTower = false;
    std::unordered_set<std::string> placedTowers;
    int64_t livesAtStart = 0;
    int64_t livesLost = 0;
};

struct ChallengeObjectiveStatus {
    std::string Label;
    bool Completed = false;
};


// Where the escalation picker's cards sit: the row is centred on the screen
// and hangs below the top of the game area.
struct escalationCardLayoutResult {
    double cardW = 0, cardH = 0, gap = 0, startX = 0, startY = 0;
};
inline constexpr double escalationScreenW = 1920;
inline constexpr double escalationAreaY = 70;

// The escalation mode's cards: the ones taken and the ones on offer.
struct escalationState {
    std::vector<const data::EscalationModifier*> active;
    std::array<const data::EscalationModifier*, 3> choices{};
    bool picking = false;
    int64_t pickedForWave = 0;
    bool showPurge = false;
    int64_t score = 0;
    double multiplier = 0;
    bool phoneInspect = false;   // the phone's read-only sheet of active modifiers is open
    phoneEscalationState phone;  // the phone picker's sheet
};

// The roguelike run's modifiers inside the encounter.
struct rogueState {
    double crescendoBuff = 0;
    double cacophonyDmgBuff = 0;
    double cacophonyTimer = 0;
    // The run's encounter configuration as the opening hero reads it.
    bool hasEncounterCfg = false;
    std::vector<std::string> allowedTowers;
    std::vector<std::string> runTowers;
    int64_t heroXP = 0;
};

// The scene's owned parts besides the World, one room each.

// Services the host installs between encounters.
struct sceneHostServices {
    SceneSetter* game = nullptr;
    AdaptiveRenderController* renderController = nullptr;
    AudioPlayer* audio = nullptr;
    prioritySoundPlayer* priorityAudio = nullptr;
    bool audioReadersReady = false;
    SaveManager* saveManager = nullptr;
    AchievementReporter* achievements = nullptr;  // none: nothing is granted
    const presentationStorage* presentationStore = nullptr;  // the drawing's storage, for the gauges
    bool presetReaderReady = false;
    InputView* input = nullptr;
    EngineMetrics* engine = nullptr;
    int64_t screenClass = 0;  // 0 desktop, 1 tablet, 2 phone
    TowerRoster* roster = nullptr;
    RepriseRewinder* reprise = nullptr;
    AriaOverlayQueue* ariaOverlay = nullptr;
    TextMeasurer* textMeasure = nullptr;
    TickObserver* tickObserver = nullptr;
    // Route layer images and their backing buffers.
    std::array<RenderTargetBuffer*, 2> pathTargets{};
    CanvasLayout* canvasLayout = nullptr;
    RouteRendererPrep* routeRenderer = nullptr;
    bufferMetrics* waveformMetrics = nullptr;  // the waveform renderer's figures, when it offers them
    presentationControls* controls = nullptr;  // the HUD's buttons and panels as input hit-tests them
    multiplayerDialogSource* multiplayerDialogs = nullptr;  // the match's dialogs on the phone; none: none shown
    touchOverlay* overlay = nullptr;  // the toolkit's touch overlay, when the tablet shows one
};

// The shell's own state: encounter state, speed, replay playback, the freeze.
struct sceneShellState {
    sceneCapacityFreeze capacityFreeze;
    bool replayMode = false;
    double replaySpeed = 1;
    int64_t replayHeaderSeed = 0;
    double recordedSimSpeed = 0;
    bool inSimTick = false;
    std::string replayPlayerName, replayPlayerID;
    Rand visualRNG;
    GameState state = StatePlaying;
    GameState prePauseState = StatePlaying;
    double gameSpeed = 1;
    int64_t gameSpeedIndex = 1;
    double gamePlayTime = 0;
    // Replay recording (replay/).
    std::unique_ptr<replay::Recorder> recorder;
    replayFileSink* replaySink = nullptr;
    // Replay playback (replay/).
    std::vector<uint8_t> replayData;
    std::optional<replay::Header> replayHeader;
    std::optional<replay::Summary> replaySummary;
    std::vector<replay::ActionRecord> replayActions;
    std::vector<replay::MusicRun> replayMusic;  // the music each recorded tick read (format 5)
    int64_t replayNextIdx = 0;
    int64_t replayDesyncs = 0;
    std::string replayFirstDesync;
    // The Reprise (reprise/) and the rewinder the scene offers when the host gives none.
    sceneRepriseState repriseRun;
    std::unique_ptr<RepriseRewinder> ownRewinder;
};


// The states of the modes that run inside an encounter.
struct sceneModeStates {
    // Two-seat play.
    multiplayerState mp;
    int64_t localPlayerID = 0;
    int64_t dailySeed = 0;
    int64_t selectedDifficulty = 0;
    Modifier dailyMods;
    struct {
        LevelDef def;
        std::vector<WaveDef> waves;
        bool hasDef = false;
        bool endless = false;
        std::string id;
        double speedMult = 0;
        int64_t bossFreq = 0;
        std::vector<std::string> enabledEnemies;
        int64_t diffScore = 0;
        int64_t baseWaveCount = 0;
        int64_t maxUpgrade = -1;
        int64_t maxSkillTier = -1;
        std::map<std::string, std::vector<std::string>, std::less<>> allowedSkills;
    } custom;
    std::optional<data::GauntletDef> gauntletDef;
    int64_t gauntletLevelIndex = 0;
    int64_t endlessGateIndex = -1;
    int64_t endlessGateThreshold = 0;
    int64_t pendingEndlessSnapshotTowers = -1;  // -1: no snapshot pending
    // The saved endless run the next entry resumes, and the daily trial the
    // hub showed (the entry reads the clock only without one).
    std::optional<save::EndlessSaveData> pendingEndlessSnapshot;
    save::EndlessSaveData endlessSnapshotScratch;  // every snapshot of the run overwrites it
    std::optional<data::DailyTrialConfig> pendingDailyConfig;
    // The music-generated level of mode 11 and the song's bytes it came from.
    struct {
        LevelDef level;
        std::vector<WaveDef> waves;
        std::shared_ptr<const std::vector<std::byte>> song;
        bool set = false;
        // The song's 48 kHz PCM to play and its analysis, one sample per tick.
        std::shared_ptr<const std::vector<std::byte>> pcm;
        std::shared_ptr<const std::vector<musicSample>> timeline;
    } synesthesiaCfg;
    // The date of the daily trial being played; its record is kept under it.
    std::string dailyTrialDate;
    // Heroes, roster and selection.
    std::string selectedHeroID;
    selectionState sel;
    phoneUIState phone;
    longPressState longPress;
    data::TowerStarMods starMods;
    challengeState challenge;
    crescendoState crescendo;
    escalationState escalation;
    rogueState rogue;
    std::vector<const data::EscalationModifier*> escalationCandidates;
    // ARIA: slots, world effects, transmissions, briefing.
    ariaState aria;
    // Guided play.
    tutorialState tutorial;
    trainingState training;
    towerShowcaseState towerShowcase;
    heroShowcaseState heroShowcase;
    missileTutorialState missileTutorial;
    guidedPlayState guided;
};

// What only the screen shows: animations, the shake, the route images, quality.
struct scenePresentation {
    double gridOffset = 0;
    uiAnimState uiAnim;
    bool wasFocused = true;
    vfx::ScreenShake shake;
    bool pauseMenuOpen = false;
    pauseState pause;
    double waveFlashTimer = 0;
    double bossEntranceFlashTimer = 0;
    double bossHealthBarAlpha = 0;
    bool bossDeathAnimation = false;
    // The boss death sequence: seconds left of it and of its white flash,
    // where the boss fell, its colours and its name (the definition's).
    double bossDeathTimer = 0, bossDeathFlashTimer = 0, bossDeathX = 0, bossDeathY = 0;
    data::Color bossDeathColor{}, bossDeathGlowColor{};
    std::string_view bossDeathName;
    double hitstopTimer = 0;
    routeLayerImage pathCache, pathDepthCache;
    std::array<explosionSlot, 64> explosions{};
    std::vector<char> profBuf;
    musicReactive musicReact;  // the music as this tick reads it (music_reactive.hpp)
};

// The end of the level: the end screen, its figures and the rewards.
struct sceneEndOfLevel {
    endScreenState endScreen;
    int64_t crystalsAwarded = 0;
    bool rewardGiven = false;
    int64_t starsAwarded = 0;
    std::chrono::nanoseconds levelElapsedTime{0};
    std::chrono::steady_clock::time_point levelStartTime;
    std::string victoryQuote;  // the companion's closing words after the last level
    uint64_t stageReentries = 0;  // retry and next re-enter in place; the host re-prepares on a change
    // The timeline's flat stores: 720 samples and G placements per tower type.
    std::vector<endScreenTimelineSample> timelineSampleArena;
    std::vector<endScreenTimelinePlacement> timelinePlacementArena;
    size_t timelinePlacementSlots = 0;  // G
    // The end screen's tower breakdown.
    bool showTowerBreakdown = false, breakdownDragging = false;
    double breakdownDragDistance = 0;
};

// Development hooks.
struct sceneDevHooks {
    bool devEditPaused = false;
    int64_t mcpForcedSeed = 0;
    // Console overrides for the next entry only; applied last, after every other economy rule.
    std::optional<int64_t> devCurrencyOverride, devLivesOverride;
    int64_t devStartWave = 0;
    bool mcpCaptureMode = false;
    bool devConsolePerfTest = false;
    std::vector<sfxEvent> sfxEvents;
    int64_t sfxEventsHead = 0;
    uint64_t mcpEventSeq = 0;
    std::vector<std::string_view> sfxDrainBuf;
    std::vector<mcpEvent> mcpEvents;
    int64_t mcpEventsHead = 0;
    // Agent control: the pending values wait for the next entry, which consumes them.
    bool mcpStartFrozenPending = false;
    bool perfTestPending = false;
    bool skipTowerShowcase = false;
    std::vector<std::uint8_t> mcpPendingReplayData;
    std::string mcpScenarioIDPending, mcpScenarioID;
    int64_t mcpMatchCount = 0;
    bool mcpStepping = false;  // a stepping call runs: no player input this tick
    bool mcpPressContinue = false;
    bool mcpCleanCapture = false;
    // The projectile anomaly log (HALCYONWARDE_DEBUG_PROJECTILES), set at every entry.
    bool debugProjectileDiagnostics = false;
    double projectileNoSpawnTimer = 0;
    bool projectileAnomalyActive = false;
};

class Scene;

// The scene's side of the World's event outlet: sounds to the audio player,
// shakes to the screen shake, notices to the tutorial challenge.
class sceneCombatEvents final : public combatEvents,
                                public towerSkillFallback,
                                public waveDirectorView,
                                public waveDirectorHooks,
                                public towerSaleHooks,
                                public towerPlacementHooks {
public:
    explicit sceneCombatEvents(Scene& s) : scene(s) {}
    void Sound(int64_t sound) override;
    void Shake(double magnitude, double duration) override;
    void Notice(std::string_view event, std::string_view param) override;
    void CrescendoDue(Enemy* boss) override;
    void HiveSplit() override;
    void DevEvent(std::string_view kind, std::string_view detail) override;
    bool SkillsFor(std::string_view type, std::vector<data::SkillID>& out) override;
    bool WaveActive() const override;
    bool CanSpawnNextWave() const override;
    // The wave director's hooks: the modes' gates and scores, the screen's flashes.
    bool CustomEndless() const override;
    int64_t WaveSeed() const override;
    const Modifier& EnemyMods() const override;
    bool HoldWaveForPick(int64_t wavesStarted) override;
    bool PickerOpen() const override;
    void WaveStarted(const WaveDef& def) override;
    void WaveCleared() override;
    void BossEntering() override;
    void BossArrived() override;
    enemyCodexFlags EnemyReleased(const data::EnemyDef& def) override;
    bool FlyerSurpriseDue() override;
    void StartFlyerSurprise() override;
    void RefreshBuildRoster() override;
    void FirstFlyerOnboarding() override;
    // Selling a tower.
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
class Scene : private World,
              private sceneHostServices,
              private sceneShellState,
              private sceneWaveDirector,
              private sceneModeStates,
              private scenePresentation,
              private sceneEndOfLevel,
              private sceneDevHooks {
    friend class sceneCombatEvents;
    friend class SceneDoor;

public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Configuration (between encounters).
    void SetLevel(int64_t level) { levelNum = level; }
    void SetMode(int64_t mode);
    void SetEndlessGate(int64_t index, int64_t threshold) { endlessGateIndex = index, endlessGateThreshold = threshold; }
    void SetDifficulty(int64_t tier) { selectedDifficulty = tier; }
    void SetDailySeed(int64_t seed) { dailySeed = seed; }
    void SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& waves);
    void SetCustomLevelMeta(std::string_view id, int64_t diffScore, bool endless, double speedMult, int64_t bossFreq,
                            const std::vector<std::string>& enabledEnemies, int64_t baseWaveCount);
    void SetAudio(AudioPlayer* player);
    void SetSaveManager(SaveManager* manager);
    void SetAchievements(AchievementReporter* a) { achievements = a, match.achievements = a; }
    void SetSceneSetter(SceneSetter* host);
    void SetInput(InputView* in) { input = in; }
    void SetEngineMetrics(EngineMetrics* m) { engine = m; }
    void SetTowerRoster(TowerRoster* r) { roster = r; }
    void SetTickObserver(TickObserver* o) { tickObserver = o; }
    void SetReprise(RepriseRewinder* r) { reprise = r; }
    // Where finished replay files go; none keeps no replay files.
    void SetReplaySink(replayFileSink* sink) { replaySink = sink; }
    void SetAriaOverlay(AriaOverlayQueue* q) { ariaOverlay = q; }
    void SetTextMeasurer(TextMeasurer* m) { textMeasure = m; }
    void SetPresentationControls(presentationControls* c) { controls = c; }
    void SetMultiplayerDialogSource(multiplayerDialogSource* d) { multiplayerDialogs = d; }
    void SetTouchOverlay(touchOverlay* o) { overlay = o; }
    void SetPresentationStorage(const presentationStorage* p) { presentationStore = p; }
    // The scene keeps these (release still clears the targets): they must
    // outlive it, or be detached first by setting them all to null.
    void SetRouteTargets(RenderTargetBuffer* first, RenderTargetBuffer* second, CanvasLayout* layout,
                         RouteRendererPrep* routes) {
        pathTargets = {first, second}, canvasLayout = layout, routeRenderer = routes;
    }

    // Route render-target cache.
    void ensurePathCacheForCount(int64_t layers);
    uint64_t RenderTargetAllocations() const;
    uint64_t RenderTargetBytes() const;
    void SetChallenge(std::string_view id);
    void SetGauntlet(std::string_view id, int64_t levelIndex) {
        gauntletDef = data::GetGauntlet(id);
        gauntletLevelIndex = levelIndex;
    }
    void SetPlayerIdentity(std::string name, std::string id) { replayPlayerName = std::move(name), replayPlayerID = std::move(id); }
    void SetMultiplayerMapMode(std::string mode) { mp.mapMode = std::move(mode); }
    void SetMultiplayerMatchKind(int64_t kind) { mp.matchKind = (kind == 0 || kind == 1) ? kind : 0; }
    void SetMultiplayerConn(Conn* conn, bool host, int64_t seed, int64_t localSeat);
    // A development seed for the next encounter only.
    void SetForcedSeed(int64_t seed) { mcpForcedSeed = seed; }
    // The hub starts a training lesson with it (stageselect's trainingLessonSetter); false when refused.
    bool SetTrainingLesson(std::string_view id);
    // The hub's launch settings for the next entry (launch_setters.cpp).
    void SetPendingEndlessSnapshot(const save::EndlessSaveData& run);
    void SetDailyConfig(const data::DailyTrialConfig& day);
    void SetSynesthesiaConfig(const LevelDef& level, const std::vector<WaveDef>& waves,
                              std::shared_ptr<const std::vector<std::byte>> song);
    // The music-generated level's song as PCM to play and its per-tick analysis (launch_song.hpp).
    void SetSynesthesiaSong(std::shared_ptr<const std::vector<std::byte>> pcm, std::vector<musicSample> timeline);
    // Restores a saved endless run into the entered encounter.
    void applyEndlessSnapshot(const save::EndlessSaveData& run);
    // The entry's use of the launch settings: the day to play, the run to resume.
    data::DailyTrialConfig takeDailyConfig();
    void applyPendingEndlessSnapshot();

    // Host interface.
    void OnEnter();
    void OnExit();
    Result<void> Update() { return updateProductionFrame(); }

    // Read by the host and the development tools.
    GameState State() const { return state; }
    double GameSpeed() const { return gameSpeed; }
    int64_t GameSpeedIndex() const { return gameSpeedIndex; }
    int64_t SimSeed() const { return simRNGSeed; }
    uint64_t ReplayTick() const { return replayTick; }
    std::pair<double, double> ScreenShakeOffset() const { return {shake.OffsetX, shake.OffsetY}; }
    const EncounterCapacityPlan& CapacityPlan() const { return capacityPlan; }
    bool CapacityFrozen() const { return capacityFrozen; }
    // A development capture leaves out the transient alerts.
    bool captureMode() const { return mcpCaptureMode; }
    const sceneCapacityFreeze& CapacityFreeze() const { return capacityFreeze; }
    // Read-only views for presentation (renderer, HUD) and tools.
    const World& world() const { return *this; }
    const scenePresentation& presentation() const { return *this; }
    const sceneEndOfLevel& endOfLevel() const { return *this; }
    const sceneWaveDirector& waveDirector() const { return *this; }
    const sceneModeStates& modeStates() const { return *this; }
    // The Reprise and its ring, for the rewind drawing and the HUD.
    const sceneRepriseState& repriseView() const { return repriseRun; }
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
    bool setGameSpeedIndex(int64_t index);
    bool validAllowedSimSpeed(double v) const;

    Result<void> updateProductionFrame();
    void updatePlaying(double dt);


    EncounterCapacityPlan compileEncounterCapacityPlan() const;
    void prepareEncounterCapacity();
    void prepareSpatialGridCapacity(const EncounterCapacityPlan& plan);
    void armEncounterCapacityFreeze();
    int observeEncounterCapacityFreeze() { return capacityFreeze.observe(*this); }

    void releaseEncounterState();
    void clearRuntimeCombatEntities();
    void clearRuntimeTowerRoots();
    Tower* removeRuntimeTowerAt(int64_t index);
    void releaseEncounterLevelState();
    const data::EnemyDef* registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def);
    void resetEncounterRenderState();
    void triggerScreenShake(double magnitude, double duration) { shake.Trigger(magnitude, duration); }
    void clearScreenShake() { shake.Clear(); }

    // The steps the other combat subsystems fill; called in tick order.
    void updateWaves(double s);
    // Wave manager.
    void updateBossEntrance(double dt);
    // The boss death sequence: started as the active boss dies, then played
    // instead of the tick until it ends.
    void triggerBossDeathAnimation(const Enemy& boss);
    void updateBossDeathAnimation(double dt);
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
    void handleInput();


    // Escalation cards.
    bool generateEscalationChoices();
    void applyEscalationModifier(int64_t index);
    void purgeEscalationModifier(int64_t index);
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
    bool checkMasteryChallenge();
    // The ended encounter as its rewards read it (settleEncounterRewards).
    encounterResult encounterResultOf(bool victory);

    // End-of-level screen: storage, figures and texts.
    void prepareEndScreenCapacity(const EncounterCapacityPlan& plan);
    void resetEndScreenCapacityState();
    int64_t enemyIDCapacityCount() const;
    void appendCoreZizidu(const Enemy& e);
    void refreshSoldTowerSnapshots();
    double elapsedSeconds() const;
    void groupEndTowerResults();
    std::span<const endTowerResult> endTowerResultsForType(std::string_view towerID);
    void fillTowerTypeStats(std::vector<TowerTypeStats>& out, bool withSold) const;
    const std::vector<TowerTypeStats>& getTowerStatsByType();
    void computeZiziduStats(std::vector<ziziduStat>& out) const;
    // The damage timeline.
    void sampleEndScreenTimelineMode(bool final, bool event);
    std::span<const endScreenTimelineSample> endScreenTimelineForTowerType(std::string_view towerID) const;
    std::span<const endScreenTimelinePlacement> endScreenTimelinePlacementsForTowerType(std::string_view towerID) const;
    const endScreenTimelineSeries* endScreenTimelineSeriesOf(std::string_view towerID) const;
    void buildFinalEndScreenTimelineTypeStats(std::vector<TowerTypeStats>& out) const;
    double endScreenTimelineRunDuration() const;
    void buildEndScreenTextCache();
    // The cached text of a key, or of a row key (prefix + suffix); empty when absent.
    std::string_view endScreenText(std::string_view key) const;
    std::string_view endScreenRowText(std::string_view prefix, std::string_view suffix) const;
    int64_t rogueEncounterDisplayedCreditsEarned() const;
    // End-of-level screen: actions and re-entry.
    bool endScreenVictory() const;
    bool endScreenDefeat() const;
    bool endScreenHasNextLevel() const;
    bool endScreenHasNextGauntletLevel() const;
    std::string_view endScreenExitLabel() const;
    SceneID endScreenExitScene() const;
    std::span<const endScreenAction> endScreenAvailableActions();
    bool performEndScreenAction(endScreenActionID id);
    void reenterStage();
    void restartLevel();
    void startNextLevel();
    void restartGauntlet();
    void startNextGauntletLevel();
    // End-of-level screen: tabs, navigation and input.
    endScreenViewport endScreenView() const;
    std::span<const endScreenTab> endScreenVisibleTabs() const;
    void normalizeEndScreenTab();
    void cycleEndScreenTab(int step);
    int64_t endScreenTimelineRowCount();
    int64_t endScreenZiziduRowCount();
    std::span<const endTowerResult> selectedEndTowerResults();
    int64_t selectedEndZiziduEventCount() const;
    endScreenTabPanes endScreenTowerPanes(const endScreenLayout& l);
    endScreenTabPanes endScreenZiziduPanes(const endScreenLayout& l);
    endScreenOverviewOptions endScreenOverviewLayoutOptions() const;
    endScreenProgressOptions endScreenProgressLayoutOptions(double width) const;
    bool moveEndScreenSelection(int step, const endScreenLayout& l);
    bool handleEndScreenContentClick(double x, double y, const endScreenLayout& l);
    bool activateEndScreenPointer(std::span<const endScreenAction> actions, double x, double y,
                                  const endScreenLayout& l);
    void updateEndScreenPointerScroll(double x, double y, const endScreenLayout& l, double wheel);
    void updateTabbedEndScreen();
    // Pause menu.
    int pauseMenuRowCount() const;
    int pauseMenuRowID(int row) const;
    int pauseMenuIDRow(int id) const;
    std::string_view pauseMenuLabel(int id) const;
    pauseListLayout currentPauseMenuLayout() const;
    bool requestLocalPause();
    bool pauseForMenu();
    void requestLocalResume();
    void openPausePage(bool stats, bool controls);
    bool pauseAndOpenMenu();
    bool pauseAndOpenStats();
    bool pauseAndOpenControls();
    void closePauseMenuFlags();
    void dismissPauseMenu();
    void activatePauseMenuItem(int id);
    int pauseMenuHitTest(double x, double y);
    bool handlePauseMenuInput();
    bool handleDesktopFooterHelpInput();
    void updatePauseAnimations(double dt);
    // The pause pages: SETTINGS, STATS (run telemetry) and CONTROLS.
    layoutMetrics pauseLayoutMetrics() const;
    int pauseSettingsRowCount() const;
    pauseListLayout currentPauseSettingsLayout() const;
    int64_t pauseMenuVolume(int row) const;
    bool pauseMenuToggle(int row) const;
    bool getPauseMenuPhonePlacementPreview() const;
    void setPauseMenuVolume(int row, int64_t volume);
    void adjustPauseMenuSetting(int row, int step);
    void activatePauseMenuSetting(int row);
    int pauseSettingsHitTest(double x, double y);
    void handlePauseSettingsClick(double x, double y);
    void leavePauseSettings();
    bool handlePauseMenuSettingsInput();
    pauseStatsLayout currentPauseStatsLayoutForScene() const;
    bool handlePauseMenuStatsInput();
    bool handlePauseMenuControlsInput();
    void fillPauseTowerStats(pauseStatsData& out) const;
    void fillPauseZiziduStats(pauseStatsData& out) const;
    void pauseStatsSnapshot(pauseStatsData& out) const;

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

    // Tutorial challenge.
    void initChallenge();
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
    void makeCrescendoChoice(int64_t answer);
    void updateCrescendoHealing(double dt);
    void fireHealingRewind();
    void fireFinaleRewind();
    void setupFinale();
    void moveBossToPathFraction(double f);
    void healRandomTowers(double share);
    // The question's two buttons: (x, y, w, h) each; widths come from the text measurer.
    std::array<std::array<double, 4>, 2> crescendoButtonRects() const;

private:
    sceneCombatEvents outlet{*this};

    void seedGenerators();
    void loadBattlefield();
    void loadWaves();
    void startingEconomy();
    void noteElapsed();
    // Settles the rewards with the save manager and keeps what they awarded.
    void settleRewards(bool victory);
    // What the encounter tells the achievement manager, when there is one.
    void reportRewardAchievements(bool given, bool masteryEarned);
    void reportLevelCompleted(int64_t stars);
    void reportBossDefeated(const Enemy& boss, const Tower* killer);
    void reportHeroLevel(bool victory);
    void processVictory();
    void completeVictory();
    void processDefeat();
    void completeDefeat();
    bool modeCanBeWon() const;
    void pushMcpEvent(std::string_view kind);
    void updateIncome(double dt);
    void updatePresentationAfterTick(double s);
public:
    void updateAdaptiveQuality(double s);
    // Performance diagnostics.
    void preparePerfDropDiagnostics();
    void logPerformanceDrop(double fps);
    void emitPerformanceDrop(double fps, std::chrono::system_clock::time_point now, const runtimeMemorySample& mem,
                             uint64_t memLimit, uint32_t gcSince, double gpuFrame, double tps);
    bool isPerfLoggingEnabled() const { return saveManager != nullptr && saveManager->IsPerfLoggingEnabled(); }
private:
};

// The one door into the scene's parts, for the tests, the headless runner and
// the free functions of the package that still need a part besides the World.
// Everything else reads the const views or calls the scene's operations.
class SceneDoor {
public:
    static World& world(Scene& s) { return s; }
    static const World& world(const Scene& s) { return s; }
    static sceneHostServices& host(Scene& s) { return s; }
    static const sceneHostServices& host(const Scene& s) { return s; }
    static sceneShellState& shell(Scene& s) { return s; }
    static const sceneShellState& shell(const Scene& s) { return s; }
    static sceneWaveDirector& waves(Scene& s) { return s; }
    static const sceneWaveDirector& waves(const Scene& s) { return s; }
    static sceneModeStates& modes(Scene& s) { return s; }
    static const sceneModeStates& modes(const Scene& s) { return s; }
    static scenePresentation& presentation(Scene& s) { return s; }
    static const scenePresentation& presentation(const Scene& s) { return s; }
    static sceneEndOfLevel& endOfLevel(Scene& s) { return s; }
    static const sceneEndOfLevel& endOfLevel(const Scene& s) { return s; }
    static sceneDevHooks& dev(Scene& s) { return s; }
    static towerSaleHooks& saleHooks(Scene& s) { return s.outlet; }
    static towerPlacementHooks& placementHooks(Scene& s) { return s.outlet; }
    static const sceneDevHooks& dev(const Scene& s) { return s; }
};

// A deep copy: every wave's spawn list in fresh storage.
std::vector<WaveDef> cloneEncounterWaves(const std::vector<WaveDef>& src);

}  // namespace hw::gameplay
