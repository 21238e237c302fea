#pragma once

// What the gameplay scene needs of the other subsystems. The host hands in
// the concrete objects; until a subsystem exists its neutral stand-in (see
// neutral.hpp) answers.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/game/screen_class.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"
#include "internal/scenes/gameplay/world/achievement_outlet.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/text_measurer.hpp"

namespace hw::save {
struct EndlessSaveData;
struct RogueSaveData;
}

namespace hw::gameplay {

struct World;

using SceneID = int64_t;

// One encounter's figures for the profile's lifetime statistics.
struct MatchStatsReport {
    std::string GameMode;
    bool Victory = false;
    int64_t EnemiesKilled = 0;
    double DamageDealt = 0;
    int64_t Score = 0;
    double TimePlayed = 0;
    int64_t TowersPlaced = 0;
    std::set<std::string> TowerTypes;
    std::map<std::string, double> TowerDamage{};
    int64_t CurrencyEarned = 0;
    int64_t CurrencySpent = 0;
    int64_t ReprisesUsed = 0;
    int64_t LivesLost = 0;
    int64_t UpgradeCount = 0;
    int64_t AbilityUses = 0;
    int64_t StarsAwarded = 0;
    int64_t WaveReached = 0;
    int64_t BossesDefeated = 0;
    std::map<std::string, int64_t> EnemyKills{};
};

// The host's scene switcher.
class SceneSetter {
public:
    virtual ~SceneSetter() = default;
    virtual void SetScene(SceneID id) = 0;
};

// Optional ability of the host, discovered on entry and exit.
class AdaptiveRenderController {
public:
    virtual ~AdaptiveRenderController() = default;
    virtual int64_t AdaptiveRenderCapacity() = 0;
    virtual void CaptureAdaptiveRenderBaseline() = 0;
    virtual void RestoreAdaptiveRenderBaseline() = 0;
    virtual void SetAdaptiveRenderTier(int64_t tier) = 0;
};

// The audio manager as the shell uses it.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // Names of the sounds played since the last call, appended to out.
    virtual void DrainRecentSounds(std::vector<std::string_view>& out) = 0;
    virtual void PlayDefeatMusic() = 0;
    virtual void PlayMusic(int64_t track) = 0;
    virtual void SetGameMusicSeed(int64_t seed) = 0;
    virtual void SetExternalTrackControl(bool on) = 0;
    virtual void PlaySound(int64_t sound) = 0;
    virtual void PlayVictoryMusic(int64_t track) = 0;
    virtual void SetPauseDuck(bool duck) = 0;
    virtual void StopVictoryMusic() = 0;
    // A boss fight's track, from its start; stopping returns to the level's music.
    virtual void PlayBossMusic(int64_t) {}
    virtual void StopBossMusic() {}
    // The pause menu's volumes, 0 to 1; a player without them keeps its own.
    virtual void SetMusicVolume(double) {}
    virtual void SetSFXVolume(double) {}
};

// The optional priority-sound view of the audio player.
class prioritySoundPlayer {
public:
    virtual ~prioritySoundPlayer() = default;
    virtual bool TryPlaySound(int64_t sound) = 0;
};

// The save manager as the shell uses it.
class SaveManager : public damageNumberSwitch {
public:
    virtual ~SaveManager() = default;
    virtual void AddCrystals(int64_t n) = 0;
    virtual void AddCustomXP(int64_t n) = 0;
    virtual void ClearActiveEndlessRun() = 0;
    virtual void CompleteChallenge(std::string_view id) = 0;
    virtual void CompleteGauntlet(std::string_view id) = 0;
    virtual int64_t CompleteLevelAtDifficulty(int64_t level, int64_t difficulty, int64_t score) = 0;
    virtual void CompleteMastery(int64_t level) = 0;
    virtual void CompleteMazeLevel(int64_t level) = 0;
    virtual bool IsAdaptiveQualityEnabled() = 0;
    virtual bool IsMasteryCompleted(int64_t level) = 0;
    virtual bool IsPerfLoggingEnabled() = 0;
    // How many replay files the replay folder keeps; 0 or less keeps all.
    virtual int64_t GetMaxReplays() = 0;
    virtual bool IsPhotosensitiveMode() = 0;
    virtual void MarkMusicHeard(int64_t track) = 0;
    // Empty when no hero is selected.
    virtual std::string GetSelectedHero() = 0;
    virtual int64_t GetHeroLevel(std::string_view hero) = 0;
    virtual void RecordMatchStats(const MatchStatsReport& report) = 0;
    virtual data::TowerStarMods GetStarTowerMods() = 0;
    virtual data::MasteryPerkMods GetMasteryPerkMods() = 0;
    virtual void MarkTransmissionSeen(std::string_view id) = 0;
    virtual void SetCustomBestWave(std::string_view id, int64_t wave) = 0;
    virtual void SetCustomHighScore(std::string_view id, int64_t score) = 0;
    virtual void SetCustomStarRating(std::string_view id, int64_t stars) = 0;
    virtual void SetDifficultyStars(int64_t level, int64_t difficulty, int64_t stars) = 0;
    virtual void SetMazeHighScore(int64_t level, int64_t score) = 0;
    virtual void SetMazeStarRating(int64_t level, int64_t stars) = 0;
    virtual void SetStarRating(int64_t level, int64_t stars) = 0;
    virtual void SetTutorialCompleted(bool done) = 0;
    // (is new record, crystals)
    virtual std::pair<bool, int64_t> UpdateDailyTrialRecord(std::string_view date, int64_t wave, int64_t score) = 0;
    // The fourth answer, the gate's first-clear crystals, is the one the shell reads.
    virtual int64_t UpdateEndlessGateRun(int64_t gate, int64_t wave, int64_t score, int64_t threshold) = 0;
    virtual void UpdateEndlessHighScore(int64_t level, int64_t score) = 0;
    virtual void UpdateEndlessHighWave(int64_t level, int64_t wave) = 0;
    virtual void UpdateEscalationHighScore(int64_t level, int64_t score) = 0;
    virtual void UpdateEscalationHighWave(int64_t level, int64_t wave) = 0;
    virtual void UpdateMazeEndlessHighScore(int64_t level, int64_t score) = 0;
    virtual void UpdateMazeEndlessHighWave(int64_t level, int64_t wave) = 0;
    // The pause menu's settings: each write is stored in the settings record
    // and the settings file is scheduled to be written. Volumes 0 to 100.
    virtual int64_t GetMusicVolume() = 0;
    virtual void SetMusicVolume(int64_t volume) = 0;
    virtual int64_t GetSFXVolume() = 0;
    virtual void SetSFXVolume(int64_t volume) = 0;
    bool IsShowDamageNums() override = 0;
    // Also sets a chosen presentation preset back to none.
    virtual void SetShowDamageNums(bool on) = 0;
    virtual bool IsScreenShake() = 0;
    virtual void SetScreenShake(bool on) = 0;
    virtual bool AreHUDBarsGrouped() = 0;
    virtual void SetHUDBarsGrouped(bool on) = 0;
    // The codex of enemies met.
    virtual bool IsEnemySeen(std::string_view id) = 0;
    virtual void MarkEnemySeen(std::string_view id) = 0;
    virtual bool HasSeenFlyingEnemies() = 0;
    // The profile's unlocked tower types, in its order.
    virtual std::vector<std::string> GetUnlockedTowers() = 0;
};

// One finished level as the achievements read it.
struct levelAchievementReport {
    int64_t LevelNum = 0;
    int64_t Stars = 0;  // 0 for an endless or daily run that ended in defeat
    int64_t LivesLost = 0;
    int64_t TowersPlaced = 0;  // towers placed in the match, sold ones too
    std::vector<std::string> TowerTypes;  // every type placed in the match
    int64_t CurrencySpent = 0;
    int64_t CurrencyEarned = 0;  // the level result carries none
    int64_t StartCurrency = 0;
    int64_t GameMode = 0;
    int64_t WaveReached = 0;
    int64_t ReprisesUsed = 0;
    int64_t LivesAtEnd = 0;
    int64_t Difficulty = 0;
};

// One boss kill as the achievements read it.
struct bossAchievementReport {
    std::string_view BossID;
    std::string_view KillerTowerType;  // empty when no tower dealt the blow
    const std::vector<std::string>* WeakToTowers = nullptr;
    int64_t LivesLostInLevel = 0;
    int64_t GameMode = 0;
};

// The achievement manager as the scene reports to it. None: nothing is granted.
// Play's own moments (hits, kills, levels, formed synergies) come through the
// bases, which the World and the synergies hold.
class AchievementReporter : public matchAchievements, public synergyAchievementSink {
public:
    virtual ~AchievementReporter() = default;
    virtual void Unlock(std::string_view id) = 0;
    virtual void OnLevelCompleted(const levelAchievementReport& r) = 0;
    virtual void OnBossDefeated(const bossAchievementReport& b) = 0;
    virtual void OnCrescendoChoice(bool trusted) = 0;
    virtual void OnTowerUnlocked() = 0;
    virtual void OnTransmissionViewed() = 0;
    virtual void OnHeroLevel(std::string_view hero, int64_t level) = 0;
    virtual void OnMasteryCompleted(int64_t level) = 0;
    // The grants since the last call, in grant order, appended to out.
    virtual void PopPending(std::vector<std::string>& out) = 0;
    // The platform shows no notifications of its own: the game toasts grants.
    virtual bool ShowLocalToasts() = 0;
    // The name and description of a known achievement; false for an unknown id.
    virtual bool Describe(std::string_view id, std::string& name, std::string& description) = 0;
};

// Optional on a SaveManager: the targeting choice remembered per tower type.
class targetingChoiceStore {
public:
    virtual ~targetingChoiceStore() = default;
    virtual void SetTargetingMode(std::string_view tower, int64_t mode, int8_t filter) = 0;
};

// Optional on a SaveManager: the AUTO switch as the settings keep it.
class autoSendSetting {
public:
    virtual ~autoSendSetting() = default;
    virtual void SetAutoSendWaves(bool on) = 0;
};

// Optional on a SaveManager: the mastery perks the profile owns, which a
// replay carries so that its playback fights with the recorder's.
class masteryPerkOwner {
public:
    virtual ~masteryPerkOwner() = default;
    virtual std::vector<std::string> OwnedMasteryPerks() = 0;
};

// Optional on a SaveManager: the phone's tap-twice placement setting.
class phonePlacementPreviewSetting {
public:
    virtual ~phonePlacementPreviewSetting() = default;
    virtual bool IsPhonePlacementPreview() = 0;
    virtual void SetPhonePlacementPreview(bool on) = 0;
};

// Optional: records a training lesson's outcome.
class trainingLessonRecorder {
public:
    virtual ~trainingLessonRecorder() = default;
    virtual void RecordTrainingLesson(std::string_view lesson, bool practiced, bool completed, bool deferred) = 0;
};

// Optional on a SaveManager: a copy of the profile held in memory only, which
// a watched replay settles into so that watching changes nothing.
class profileCopySource {
public:
    virtual ~profileCopySource() = default;
    virtual std::unique_ptr<SaveManager> NewProfileCopy() = 0;
};

// Optional: presizes progress storage before play.
class progressCapacityPreparer {
public:
    virtual ~progressCapacityPreparer() = default;
    virtual void PrepareProgressCapacity(int64_t dynamicEnemyDefs, int64_t achievementDefs) = 0;
};

// Optional: keeps the endless run to be resumed. Saving copies the record,
// so the caller may overwrite it once the call returns.
class endlessRunStore {
public:
    virtual ~endlessRunStore() = default;
    virtual void SaveActiveEndlessRun(const save::EndlessSaveData& run) = 0;
    virtual void PrepareEndlessSnapshotCapacity(int64_t towers) = 0;
};

// Optional: drops the saved roguelike run (the pause menu's ABANDON RUN).
class rogueRunStore {
public:
    virtual ~rogueRunStore() = default;
    virtual void ClearActiveRogueRun() = 0;
    // Stores a copy as the active run (the encounter's result written back).
    virtual void SaveActiveRogueRun(const save::RogueSaveData&) {}
};

// An optional view of the save manager: the profile's unlocked towers and
// whether it has met flying enemies. A save manager without it leaves the
// roster to the fixed starting pair.
// The save's route lane style: 1 mitered, anything else rounded.
class laneStyleReader {
public:
    virtual ~laneStyleReader() = default;
    virtual int64_t GetLaneStyle() = 0;
};

class unlockedTowerReader {
public:
    virtual ~unlockedTowerReader() = default;
    // Fills out (cleared first, storage reused) with the unlocked tower types.
    virtual void GetUnlockedTowersInto(std::vector<std::string>& out) = 0;
    virtual bool HasSeenFlyingEnemies() = 0;
};

// Optional: writes pending profile changes at once.
class profileFlusher {
public:
    virtual ~profileFlusher() = default;
    virtual void FlushNow() = 0;
};

// The engine's measurements the adaptive quality reads.
class EngineMetrics {
public:
    virtual ~EngineMetrics() = default;
    virtual double ActualFPS() = 0;
    virtual double ActualTPS() = 0;
    // Seconds of the last frame on the graphics device; 0 or less when unmeasured.
    virtual double LastGPUFrameSeconds() = 0;
    // The engine's running draw-call and batched draw-call totals; 0 when uncounted.
    virtual std::pair<uint64_t, uint64_t> DrawCallTotals() { return {0, 0}; }
    virtual bool IsFullscreen() = 0;
    // Gives graphics memory back when a scene is left.
    virtual void TrimGraphicsMemory() {}
};

// The screen values the player controls lay out against, in reference
// pixels of the current screen class (0 desktop, 1 tablet, 2 phone).
struct layoutMetrics {
    int64_t screenClass = game::ScreenClassDesktop;
    double screenW = 1920, screenH = 1080;
    double insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;  // the tablet's safe area
    double topBarHeight = 60, footerHeight = 72, minTouchTarget = 42;
    // What the phone and tablet controls also watch: the battlefield viewport,
    // the panel rectangle inside the safe area, the layout's revision, the
    // render target's size, the text scale and the platform's own safe area.
    double gameAreaX = 300, gameAreaY = 70, gameAreaW = 1600, gameAreaH = 990;
    double panelX = 0, panelY = 0, panelW = 1920, panelH = 1080;
    uint64_t revision = 0;
    int64_t renderW = 1920, renderH = 1080;
    double layoutScale = 1;
    int64_t uiScalePercent = 100;
    double nativePointScale = 1;
    bool nativeSafeArea = false;

    bool tablet() const { return screenClass == game::ScreenClassTablet; }
    bool phone() const { return screenClass == game::ScreenClassPhone; }
    // Insets count only on the tablet class.
    double left() const { return tablet() ? insetLeft : 0; }
    double top() const { return tablet() ? insetTop : 0; }
    double rightEdge() const { return screenW - (tablet() ? insetRight : 0); }
    double barHeight() const { return topBarHeight < 1 ? 60 : topBarHeight; }
};

// The window focus as the per-frame update reads it, and the player's
// actions resolved for this tick.
class InputView {
public:
    virtual ~InputView() = default;
    virtual bool Focused() = 0;
    virtual bool ActionPressed(std::string_view action) = 0;
    // The action's gamepad binding alone went down this tick (the virtual
    // cursor's confirm and cancel read it).
    virtual bool GamepadActionPressed(std::string_view) { return false; }
    // The action held in this tick, on a key or the pad, and on the pad alone
    // (a held peek; the virtual cursor's held confirm).
    virtual bool ActionHeld(std::string_view) { return false; }
    virtual bool GamepadActionHeld(std::string_view) { return false; }
    // Keys by name ("1", "Y", "F3", "Tab", ...) and the left mouse button,
    // pressed since the last tick; the pointer in reference pixels.
    virtual bool KeyJustPressed(std::string_view) { return false; }
    virtual bool MouseJustPressed() { return false; }
    virtual bool MouseHeld() { return false; }
    virtual bool MouseJustReleased() { return false; }
    virtual std::pair<double, double> PointerPosition() { return {0, 0}; }
    // The mouse's own cursor in reference pixels, even while the pad's
    // virtual cursor drives the pointer (an input without a pad: the pointer).
    virtual std::pair<double, double> MousePosition() { return PointerPosition(); }
    // Control, ControlLeft or ControlRight held.
    virtual bool CtrlHeld() { return false; }
    // A key held in this tick, by name ("ShiftLeft", "ShiftRight", ...).
    virtual bool KeyHeld(std::string_view) { return false; }
    virtual bool RightMouseJustPressed() { return false; }
    virtual bool RightMouseJustReleased() { return false; }
    // The vertical wheel offset of this tick.
    virtual double WheelY() { return 0; }
    // A connected gamepad drives the virtual cursor; PointerPosition is then that cursor.
    virtual bool VirtualCursorActive() { return false; }
    // The connected pad's controller family (input::ControllerFamily), for its button art.
    virtual int PadFamily() { return 0; }
    // The pad's X (west) button went down this tick, whatever it is bound to.
    virtual bool PadXPressed() { return false; }
    // The pad's left stick on one axis as menu steps of this frame, through the
    // pad's own repeating stick navigation: -1 up or left, +1 down or right, 0
    // none. Menus ask once per axis and frame.
    virtual int StickNavStep(bool /*vertical*/) { return 0; }
    // Fingers down now.
    virtual int64_t TouchCount() { return 0; }
    // The fingers down now and those that went down this tick: out is
    // cleared first and keeps its storage.
    virtual void TouchIDs(std::vector<int64_t>& out) { out.clear(); }
    virtual void JustPressedTouchIDs(std::vector<int64_t>& out) { out.clear(); }
    // The fingers lifted this tick.
    virtual void JustReleasedTouchIDs(std::vector<int64_t>& out) { out.clear(); }
    virtual bool RightMouseHeld() { return false; }
    // A finger's position in the scene's local reference pixels, now and in
    // the previous tick; false when it cannot be read.
    virtual bool TouchPosition(int64_t, double&, double&) { return false; }
    virtual bool PreviousTouchPosition(int64_t, double&, double&) { return false; }
    virtual layoutMetrics Layout() { return {}; }
};

// Optional ability of the host: writes text to the system clipboard.
class ClipboardWriter {
public:
    virtual ~ClipboardWriter() = default;
    virtual void WriteClipboard(std::string_view text) = 0;
};

// ARIA's overlay: queued transmissions show one after the other.
class AriaOverlayQueue {
public:
    virtual ~AriaOverlayQueue() = default;
    virtual void QueueOverlay(std::string_view id, std::string_view text, int64_t emotion) = 0;
    virtual void Update(double) {}
    // A full overlay that is shown and settled holds the simulation.
    virtual bool HoldsGame() { return false; }
    virtual bool Showing() { return false; }
};

// Told at the start of every simulation tick, before anything moves (the
// renderer keeps the previous positions it draws between ticks). It never
// changes what the simulation reads.
class TickObserver {
public:
    virtual ~TickObserver() = default;
    virtual void TickStarting(World& w) = 0;
};

// The placement question as the player controls ask it.
class TowerRoster {
public:
    virtual ~TowerRoster() = default;
    // Whether the active seat may place a tower at (x, y).
    virtual bool CanPlaceTower(double x, double y) = 0;
};

}  // namespace hw::gameplay
