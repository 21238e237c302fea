#pragma once

// The save manager: the one owner of the active player profile and the
// machine settings for a whole run. Profile changes are written by a
// background worker 500 ms after the last request of a burst (and at least
// every 30 s while one is pending); settings are written at once by the
// setter that changed them. Files are replaced through a flushed temporary
// file and a rename, with three rotating backups of each profile.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/save/cloud.hpp"
#include "internal/save/encoder.hpp"
#include "internal/save/ledger_types.hpp"
#include "internal/save/records.hpp"
#include "internal/save/coop_ledger.hpp"
#include "internal/save/versus_career.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/evolution.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"

namespace hw::save {

// A file operation failed because the file does not exist.
extern const ErrorCode ErrNotExist;
// A read refused a save file larger than MaxSaveFileBytes: it is treated as
// damaged, like one that does not decode.
extern const ErrorCode ErrTooLarge;
// A read refused something that is not a regular file (a folder, a pipe).
extern const ErrorCode ErrNotRegular;
// Far above any real profile; a file past it is damaged or hostile, and
// reading it whole would stall whoever reads it.
inline constexpr size_t MaxSaveFileBytes = size_t{4} << 20;

// The file operations the manager uses; tests replace single ones to make
// them fail.
struct FileOps {
    std::function<Result<std::string>(const std::string& path)> readFile;
    // Creates or truncates the file and writes the bytes; no flush to disk.
    std::function<Result<void>(const std::string& path, std::string_view bytes, int perm)> writeFile;
    // Renames, replacing an existing file at the new path.
    std::function<Result<void>(const std::string& from, const std::string& to)> renameFile;
    std::function<Result<void>(const std::string& path)> removeFile;
    // Writes and flushes to disk before closing.
    std::function<Result<void>(const std::string& path, std::string_view bytes, int perm)> writeAndSync;
    // Plain existence check of a path.
    std::function<bool(const std::string& path)> exists;
};
FileOps platformFileOps();

// What the manager needs of the progression ledgers: the normalisers that
// every activated profile passes and the tower unlock by campaign progress.
// They run while the manager's write lock is held. The default answers
// neutrally (changes nothing) until the ledgers are wired in.
class LedgerNormalizers {
public:
    virtual ~LedgerNormalizers() = default;
    virtual void initCoopProgressLocked(PlayerData&) {}
    virtual void initVersusCareerLocked(PlayerData&) {}
    // Unlocks the towers whose unlock level is at most level; true when any
    // tower was newly unlocked.
    virtual bool autoUnlockTowersLocked(PlayerData&, int64_t /*level*/) { return false; }
};

// Sizes of the content that the capacity reservation reads. The defaults
// are those of the built-in content where it is known.
struct ContentCounts {
    int64_t SecondBossTable = 2;      // B
    int64_t Synergies = 50;           // S
    int64_t Heroes = 5;               // H
    int64_t StarUpgrades = 33;        // U
    int64_t EvolutionRecommendations = 50;  // R
    int64_t MusicTracks = 17;         // M
    int64_t TotalLevels = 15;         // L
    int64_t TransmissionDiscovery = 0;  // T
};

// The counts of the game's own content: the defaults, with the bound on the
// transmission IDs a profile can mark seen taken from the narrative tables.
ContentCounts GameContentCounts();

// The periods of the save worker, and the clock it reads them on. With a
// clock given, the worker sleeps until it is woken (AwaitWorkerSawClock)
// instead of until a time, so that tests move time themselves.
struct SaveWorkerTiming {
    std::chrono::milliseconds Debounce{500};
    std::chrono::milliseconds Tick{30000};
    std::function<std::chrono::steady_clock::time_point()> Now{};
};

struct ProfileSummary {
    bool Exists = false;
    int Slot = 0;
    int64_t HighestLevel = 0;
    int64_t TotalStars = 0;
    int64_t Crystals = 0;
    bool TutorialDone = false;
    int64_t AchievementCount = 0;
    // The slot's file is there but cannot be read or decoded; loading it
    // restores it from a backup or fails and keeps it.
    bool Damaged = false;
    // A backup of the slot is there to restore a damaged file from.
    bool Restorable = false;
    // Why a slot that cannot be used cannot, in the card's words; empty when it can.
    std::string Problem;
    // A file holding the slot's progress is there and is kept, unread.
    bool ProgressKept = false;
};

struct GraphicsPresetValues {
    int64_t ShapeQuality = 0;
    double RenderScale = 0;
    bool BloomEnabled = false;
    int64_t BloomQuality = 0;
    bool DualThresholdBloomEnabled = false;
    bool EmissiveBloomEnabled = false;
    bool FXAAEnabled = false;
    int64_t AAMode = 0;
    int64_t MetalFXQuality = 0;
    bool HDREnabled = false;
    int64_t HDRBrightness = 0;
    int64_t HDRDarkness = 0;
    bool ChromaticAberrationEnabled = false;
    bool ScanlinesEnabled = false;
    bool RCASEnabled = false;
    bool ReflectionsEnabled = false;
    bool RayLightingEnabled = false;
    int64_t WaveformRenderer = 0;
    bool AdaptiveQualityEnabled = false;
    bool operator==(const GraphicsPresetValues&) const = default;
};
GraphicsPresetValues resolveGraphicsPreset(int64_t preset);
GraphicsPresetValues detectRecommended();

// Leaving fixture mode: the slot now active (-1 for none) and the reload's
// error; a failed reload still names the slot it was restoring.
struct FixtureExit {
    int Slot = -1;
    Result<void> Loaded;
};

struct ProfileDiff {
    bool HasCheckpoint = false;
    int64_t CrystalsDelta = 0;
    std::vector<int64_t> LevelsCompleted;
    std::map<std::string, std::array<int64_t, 2>> StarChanges;
    std::vector<std::string> TowersUnlocked;
    std::vector<std::string> SkillsPurchased;
    std::vector<std::string> AchievementsAdded;
    std::map<std::string, int64_t> SynergyXPDeltas;
    std::map<std::string, int64_t> HeroXPDeltas;
    std::map<std::string, int64_t> CoopCommandXPDeltas;
    int64_t CoopRelayXPDelta = 0;
    std::array<int64_t, 2> CoopFrontier{};
    std::vector<int64_t> CoopOperationsCleared;
    int64_t VersusCareerXPDelta = 0;
    std::array<int64_t, 2> VersusCareerRank{};
    std::map<std::string, int64_t> VersusTowerMasteryXP;
    std::vector<std::string> VersusUnlocksAdded;
    std::vector<std::string> FlagsChanged;

    // The compact JSON the development server returns.
    std::string JSON() const;
};

// Window and interface scale helpers (reference window 1920 by 1080).
double clampWindowScale(double s);
std::pair<int64_t, int64_t> legacyWindowSize(double s);
int64_t normalizeUIScale(int64_t v);

Settings defaultSettingsForPlatform(std::string_view platform);
Settings defaultSettings();
PlayerData defaultPlayerData();
bool normalizeProfile(PlayerData& p, LedgerNormalizers& ledgers);
ProfileSummary summarizeProfile(const PlayerData& p, int slot);
int64_t versusCareerRank(int64_t xp);

// The run-wide hermetic flag (agent runs).
void SetHermetic(bool on);
bool HermeticMode();
// The per-user data folder.
std::string DefaultSaveDir();

// What the platform-dependent defaults read: the screen class and the
// device tier (0 low, 1 medium, 2 high).
struct PlatformInfo {
    bool phone = false, tablet = false;
    int64_t deviceTier = 0;
};

// Everything the manager is made from; the defaults are the game's.
struct ManagerOptions {
    FileOps Files = platformFileOps();
    SaveWorkerTiming Timing;
    std::shared_ptr<LedgerNormalizers> Ledgers = std::make_shared<LedgerNormalizers>();
    ContentCounts Content;
    // The user's home folder for the oldest-layout migration; empty skips it.
    std::string Home;
    // A file outside the save folder that also receives the reasons of
    // failing saves, so that a full or read-only save folder (which holds
    // the crash log too) does not silence them; empty writes none.
    std::string TroubleLogPath;
};

// Whether saves are failing now, and why: the game tells the player while
// they are. Serial grows each time saves start failing after succeeding.
// What stops the saves, for the advice the player is given.
enum class SaveTroubleCause {
    Disk,        // writing or renaming failed: a full disk, a folder not writable
    Unreadable,  // a file there cannot be read, so it is kept and not written over
    Encoding,    // the data could not be written out at all
};

struct SaveTrouble {
    bool Failing = false;
    std::string Reason;
    uint64_t Serial = 0;
    SaveTroubleCause Cause = SaveTroubleCause::Disk;
};
// Where the game's manager keeps its trouble log: the system's temporary folder.
std::string DefaultTroubleLogPath();


class Manager {
public:
    using Options = ManagerOptions;

    static std::unique_ptr<Manager> NewManager();
    static std::unique_ptr<Manager> NewHermeticManagerWithDir(const std::string& dir);
    static std::unique_ptr<Manager> newManagerWithDir(const std::string& dir, bool hermetic);
    static std::unique_ptr<Manager> newManagerWithDir(const std::string& dir, bool hermetic, Options opts);

    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    bool Hermetic() const { return hermetic; }
    // The start-up hands the platform's answer over once; without it the
    // manager assumes a desktop of the low tier.
    void SetPlatformInfoProvider(std::function<PlatformInfo()> provider) { platformInfo = std::move(provider); }
    PlatformInfo GetPlatformInfo() const { return platformInfo ? platformInfo() : PlatformInfo{}; }
    Result<void> Load() { return Ok(); }
    void FlushNow() { (void)flushCurrent(); }
    // Returns once the worker has acted on its clock's current time and
    // gone back to sleep (or has stopped); for an injected clock.
    void AwaitWorkerSawClock();
    void Close();

    // Save bookkeeping (exposed for the host and the tests).
    void requestSave();
    bool flushCurrent();
    bool saveIfPending();
    uint64_t SaveRequested() const { return saveRequested.load(); }
    uint64_t SaveCompleted() const { return saveCompleted.load(); }
    uint64_t PresentationRevision() const { return presentationRevision.load(); }
    SaveTrouble GetSaveTrouble() const;
    // The settings members the load reset to their defaults, quoted and
    // joined by ", ", once; empty afterwards and when none was.
    std::string TakeSettingsRepairNotice();

    // Persistence.
    bool doSave();
    void saveSettings();
    void PreparePersistence();

    // Profile slots.
    std::string ProfilePath(int slot) const;
    bool IsProfileLoaded() const;
    int GetActiveSlot() const;
    Result<void> LoadProfile(int slot);
    ProfileSummary PeekProfile(int slot) const;
    void CreateProfile(int slot);
    void UnloadProfile();
    Result<void> DeleteProfile(int slot);

    // Runs f on the active profile under the write lock, then requests a
    // save: the shape of every profile change.
    template <class F>
    void UpdateProfile(F&& f) {
        {
            std::unique_lock l(mu);
            f(*data);
        }
        requestSave();
    }
    // A copy of the active profile, taken under the read lock.
    PlayerData ProfileSnapshot() const;
    Settings SettingsSnapshot() const;

    // Cloud sync. The game installs no provider; without one these give
    // fixed answers and deletion still leaves its tombstone.
    void SetCloudProvider(std::shared_ptr<CloudProvider> p);
    std::shared_ptr<CloudSync> getCloudSync() const;
    // Re-reads a slot's file and activates it; the caller holds saveMu.
    bool reloadProfile(int slot);
    Result<std::pair<PlayerData, std::string>> snapshotActivePlayerData(int slot) const;
    Result<std::string> canonicalProfileJSON(const PlayerData* p) const;
    std::string cloudDeleteTombstonePath(int slot) const;
    Result<void> markCloudDeletePending(int slot);
    CloudSyncInfo GetCloudSyncInfo() const;
    bool HasCloudConflict(int slot) const;
    Result<void> ResolveCloudConflict(int slot, bool useCloud);
    Result<void> RetryCloudSync(int slot);

    // Progress capacity.
    void PrepareProgressCapacity(int64_t extraEnemies, int64_t achievements);
    std::pair<size_t, size_t> progressRootKeyCapacityLocked(int64_t extraEnemies, int64_t achievements) const;

    // Fixtures and checkpoints.
    void LoadProfileFixture(PlayerData p);
    // A new profile held in memory and never written: play for a slot whose
    // file or folder cannot be used. Ended by ExitProfileFixture.
    void StartUnsavedProfile() { LoadProfileFixture(defaultPlayerData()); }
    FixtureExit ExitProfileFixture();
    bool FixtureActive() const;
    void CheckpointProfile();
    ProfileDiff GetProfileDiff() const;

    // Store facts.
    const std::string& SaveDir() const { return saveDir; }
    bool HasSavedSettings() const;

    // Settings store: audio.
    bool IsAudioEnabled() const;
    void SetAudioEnabled(bool v);
    int64_t GetMusicVolume() const;
    void SetMusicVolume(int64_t v);
    int64_t GetSFXVolume() const;
    void SetSFXVolume(int64_t v);
    std::pair<std::string, std::string> GetAudioDevice() const;
    void SetAudioDevice(const std::string& id, const std::string& name);
    // Display and window.
    bool IsFullscreen() const;
    void SetFullscreen(bool v);
    std::pair<int64_t, int64_t> GetWindowedResolution() const;
    void SetWindowedResolution(int64_t w, int64_t h);
    double GetWindowScale() const;
    void SetWindowScale(double s);
    std::pair<int64_t, int64_t> GetFullscreenResolution() const;
    void SetFullscreenResolution(int64_t w, int64_t h);
    std::pair<int64_t, int64_t> GetFullscreenResolutionForMonitor(std::string_view name, int64_t mw, int64_t mh) const;
    void SetFullscreenResolutionForMonitor(std::string_view name, int64_t mw, int64_t mh, int64_t fw, int64_t fh);
    std::tuple<std::string, int64_t, int64_t> GetMonitorPreference() const;
    void SetMonitorPreference(std::string_view name, int64_t w, int64_t h);
    bool IsVSyncEnabled() const;
    void SetVSyncEnabled(bool v);
    bool IsLowLatency() const;
    void SetLowLatency(bool v);
    // Graphics quality and effects.
    int64_t GetGraphicsPreset() const;
    void SetGraphicsPreset(int64_t v);
    int64_t GetShapeQuality() const;
    void SetShapeQuality(int64_t v);
    double GetRenderScale() const;
    void SetRenderScale(double v);
    bool IsBloomEnabled() const;
    void SetBloomEnabled(bool v);
    int64_t GetBloomQuality() const;
    void SetBloomQuality(int64_t v);
    bool IsDualThresholdBloomEnabled() const;
    void SetDualThresholdBloomEnabled(bool v);
    bool IsEmissiveBloomEnabled() const;
    void SetEmissiveBloomEnabled(bool v);
    int64_t GetEmissiveBloomBrightness() const;
    void SetEmissiveBloomBrightness(int64_t v);
    int64_t GetEmissiveBloomDarkness() const;
    void SetEmissiveBloomDarkness(int64_t v);
    bool IsFXAAEnabled() const;
    void SetFXAAEnabled(bool v);
    int64_t GetAAMode() const;
    void SetAAMode(int64_t v);
    int64_t GetMetalFXQuality() const;
    void SetMetalFXQuality(int64_t v);
    bool IsRCASEnabled() const;
    void SetRCASEnabled(bool v);
    bool IsChromaticAberrationEnabled() const;
    void SetChromaticAberrationEnabled(bool v);
    bool IsScanlinesEnabled() const;
    void SetScanlinesEnabled(bool v);
    bool IsReflectionsEnabled() const;
    void SetReflectionsEnabled(bool v);
    bool IsRayLightingEnabled() const;
    void SetRayLightingEnabled(bool v);
    int64_t GetWaveformRenderer() const;
    void SetWaveformRenderer(int64_t v);
    bool IsAdaptiveQualityEnabled() const;
    void SetAdaptiveQualityEnabled(bool v);
    // HDR.
    bool IsHDREnabled() const;
    void SetHDREnabled(bool v);
    int64_t GetHDRBrightness() const;
    void SetHDRBrightness(int64_t v);
    int64_t GetHDRDarkness() const;
    void SetHDRDarkness(int64_t v);
    // Accessibility, presentation and play preferences.
    int64_t GetUIScale() const;
    void SetUIScale(int64_t v);
    bool IsHighContrastTextEnabled() const;
    void SetHighContrastTextEnabled(bool v);
    bool IsPhotosensitiveMode() const;
    void SetPhotosensitiveMode(bool v);
    int64_t GetColorblindMode() const;
    void SetColorblindMode(int64_t v);
    bool IsShowFPS() const;
    void SetShowFPS(bool v);
    bool IsShowDamageNums() const;
    void SetShowDamageNums(bool v);
    bool IsScreenShake() const;
    void SetScreenShake(bool v);
    bool AreHUDBarsGrouped() const;
    void SetHUDBarsGrouped(bool v);
    bool IsAutoSendWaves() const;
    void SetAutoSendWaves(bool v);
    bool IsPhonePlacementPreview() const;
    void SetPhonePlacementPreview(bool v);
    int64_t GetMaxReplays() const;
    void SetMaxReplays(int64_t v);
    // Input.
    bool IsHapticsEnabled() const;
    void SetHapticsEnabled(bool v);
    int64_t GetGamepadCursorSpeed() const;
    void SetGamepadCursorSpeed(int64_t v);
    int64_t GetMouseCursorStyle() const;
    void SetMouseCursorStyle(int64_t v);
    BindingData GetInputBindings() const;
    void SetInputBindings(const BindingData& b);
    // Development and logging.
    bool IsPerfLoggingEnabled() const;
    void SetPerfLoggingEnabled(bool v);
    std::string GetRemoteLogTarget() const;
    void SetRemoteLogTarget(std::string_view v);
    // Profile-backed flags and counters.
    bool IsTutorialCompleted() const;
    void SetTutorialCompleted(bool v);
    bool IsHeroShowcaseCompleted() const;
    void SetHeroShowcaseCompleted(bool v);
    int64_t GetHeroShowcasePhase() const;
    void SetHeroShowcasePhase(int64_t v);
    bool HasSeenTowerShowcase(const std::string& id) const;
    void SetTowerShowcaseSeen(const std::string& id);
    bool HasSeenUpgradeTutorial(const std::string& key) const;
    void SetUpgradeTutorialSeen(const std::string& key);
    bool IsUpgradeTutorialDone(const std::string& key) const;
    void SetUpgradeTutorialDone(const std::string& key);
    void AddBonusStars(int64_t n);
    void AddBonusMasteryStars(int64_t n);

    // Presets and lane styles.
    GraphicsPresetValues ApplyGraphicsPreset(int64_t preset);
    int64_t GetPresentationPreset() const;
    bool ApplyPresentationPreset(int64_t preset);
    int64_t GetLaneStyle() const;
    void SetLaneStyle(int64_t style);

    // Progression ledgers (ledger_*.cpp). Each takes mu by itself: shared
    // for a query, alone for a change; a change requests a save. mu is not
    // re-entrant, so an operation holding it uses only the *Locked forms.
    // Campaign and mode records.
    bool IsLevelCompleted(int64_t level) const;
    int64_t CompleteLevel(int64_t level, int64_t score);
    int64_t CompleteLevelAtDifficulty(int64_t level, int64_t tier, int64_t score);
    int64_t GetHighScore(int64_t level) const;
    int64_t GetStarRating(int64_t level) const;
    void SetStarRating(int64_t level, int64_t stars);
    bool IsLevelCompletedAtDifficulty(int64_t level, int64_t tier) const;
    bool IsDifficultyUnlocked(int64_t level, int64_t tier) const;
    int64_t GetHighestCompletedDifficulty(int64_t level) const;
    int64_t GetDifficultyStars(int64_t level, int64_t tier) const;
    void SetDifficultyStars(int64_t level, int64_t tier, int64_t stars);
    bool UpdateEndlessHighWave(int64_t level, int64_t wave);
    int64_t GetEndlessHighWave(int64_t level) const;
    bool UpdateEndlessHighScore(int64_t level, int64_t score);
    int64_t GetEndlessHighScore(int64_t level) const;
    struct EndlessGateRunResult {
        bool NewBestWaves = false;
        bool NewBestScore = false;
        bool NextGateUnlocked = false;
        int64_t Crystals = 0;
    };
    EndlessGateRunResult UpdateEndlessGateRun(int64_t gate, int64_t waves, int64_t score, int64_t clearWaves);
    double EndlessCrystalGainMult() const;
    std::string EndlessZiziduRankLabel() const;
    int64_t GetEndlessGateHighestUnlocked() const;
    // The endless run saved to be resumed. Saving copies into storage the
    // manager keeps and swaps it in, so a run saved every wave reuses it.
    void SaveActiveEndlessRun(const std::optional<EndlessSaveData>& run) {
        if (run) SaveActiveEndlessRun(*run);
    }
    void SaveActiveEndlessRun(const EndlessSaveData& run);
    void PrepareEndlessSnapshotCapacity(int64_t towers);
    std::optional<EndlessSaveData> GetActiveEndlessRun() const;
    void ClearActiveEndlessRun();
    void SetMazeHighScore(int64_t map, int64_t score);
    void CompleteMazeLevel(int64_t map);
    void SetMazeStarRating(int64_t map, int64_t stars);
    void UpdateMazeEndlessHighWave(int64_t map, int64_t wave);
    void UpdateMazeEndlessHighScore(int64_t map, int64_t score);
    void UpdateEscalationHighScore(int64_t level, int64_t score);
    void UpdateEscalationHighWave(int64_t level, int64_t wave);
    std::pair<bool, int64_t> UpdateDailyTrialRecord(const std::string& date, int64_t waves, int64_t score);
    // Codex markers the scene uses.
    void MarkMusicHeard(int64_t track);
    void MarkTransmissionSeen(const std::string& id);
    // Crystals and tower unlocks.
    int64_t GetCrystals() const;
    void AddCrystals(int64_t amount);
    bool SpendCrystals(int64_t amount);
    bool IsTowerUnlocked(const std::string& tower) const;
    bool UnlockTower(const std::string& tower);
    bool RefundTower(const std::string& tower);
    void AutoUnlockTowers(int64_t level);
    std::vector<std::string> GetUnlockedTowers() const;
    // Stars.
    int64_t GetTotalStars() const;
    // Mastery, achievements and records.
    bool IsAchievementUnlocked(const std::string& id) const;
    void UnlockAchievement(const std::string& id);
    int64_t GetAchievementProgress(const std::string& key) const;
    void SetAchievementProgress(const std::string& key, int64_t v);
    int64_t IncrementAchievementProgress(const std::string& key);
    int64_t GetDailyTrialsCompleted() const;
    bool IsMasteryCompleted(int64_t level) const;
    void CompleteMastery(int64_t level);
    bool IsGauntletCompleted(const std::string& id) const;
    void CompleteGauntlet(const std::string& id);
    bool IsChallengeCompleted(const std::string& id) const;
    void CompleteChallenge(const std::string& id);
    void SetCustomHighScore(const std::string& id, int64_t score);
    void SetCustomStarRating(const std::string& id, int64_t stars);
    void SetCustomBestWave(const std::string& id, int64_t wave);
    void AddCustomXP(int64_t amount);
    // Heroes.
    int64_t GetHeroXP(const std::string& hero) const;
    void AddHeroXP(const std::string& hero, int64_t amount);
    int64_t GetHeroLevel(const std::string& hero) const;
    std::string GetSelectedHero() const;
    void SetSelectedHero(const std::string& hero);
    // Lifetime statistics; the maps of the copy are the profile's at the time.
    void RecordMatchStats(const MatchStatsReport& r);
    LifetimeStats GetLifetimeStats() const;

    // Campaign and mode record queries.
    int64_t GetEndlessGateBestWaves(int64_t gate) const;
    int64_t GetEndlessGateBestScore(int64_t gate) const;
    int64_t GetMazeHighScore(int64_t map) const;
    bool IsMazeLevelCompleted(int64_t map) const;
    int64_t GetMazeStarRating(int64_t map) const;
    int64_t GetMazeEndlessHighWave(int64_t map) const;
    int64_t GetMazeEndlessHighScore(int64_t map) const;
    int64_t GetEscalationHighScore(int64_t level) const;
    int64_t GetEscalationHighWave(int64_t level) const;
    // (best waves, best score) of a daily trial.
    std::pair<int64_t, int64_t> GetDailyTrialRecord(const std::string& date) const;
    // Codex.
    void MarkEnemySeen(const std::string& id);
    bool IsEnemySeen(const std::string& id) const;
    // The seen kinds of the content's regular enemy list, in that list's order.
    std::vector<std::string> GetSeenEnemies() const;
    bool IsEnemyIntroShown(const std::string& id) const;
    void MarkEnemyIntroShown(const std::string& id);
    bool HasSeenFlyingEnemies() const;
    void MarkSynergySeen(const std::string& id);
    bool IsSynergySeen(const std::string& id) const;
    int64_t GetSynergyXP(const std::string& id) const;
    void AddSynergyXP(const std::string& id, int64_t amount);
    int64_t GetSynergyLevel(const std::string& id) const;
    void MarkSynergyPlusSeen(const std::string& id);
    bool IsSynergyPlusSeen(const std::string& id) const;
    std::unordered_map<std::string, int64_t> GetAllSynergyXP() const;
    void MarkCorruptionSeen(const std::string& id);
    bool IsCorruptionSeen(const std::string& id) const;
    bool IsMusicHeard(int64_t track) const;
    std::vector<int64_t> GetHeardMusic() const;
    bool IsTransmissionSeen(const std::string& id) const;
    std::vector<std::string> GetSeenTransmissions() const;
    // Skill trees, firing modes and remembered targeting.
    std::vector<std::string>& GetUnlockedTowersInto(std::vector<std::string>& out) const;
    bool IsSkillUnlocked(const std::string& tower, const std::string& skill) const;
    bool CanUnlockSkill(const std::string& tower, const std::string& skill) const;
    bool HasSkillPrerequisite(const std::string& tower, const std::string& skill) const;
    bool UnlockSkill(const std::string& tower, const std::string& skill);
    bool RefundSkill(const std::string& tower, const std::string& skill);
    std::vector<std::string> GetUnlockedSkillsForTower(const std::string& tower) const;
    int64_t GetHighestTierInPath(const std::string& tower, const std::string& path) const;
    void SetActiveMode(const std::string& tower, const std::string& mode);
    std::string GetActiveMode(const std::string& tower) const;
    std::vector<std::string> GetUnlockedModes(const std::string& tower) const;
    int64_t GetTotalSkillInvestment(const std::string& tower) const;
    bool IsManualTargetingUnlocked(const std::string& tower) const;
    std::pair<int64_t, int8_t> GetTargetingMode(const std::string& tower) const;
    void SetTargetingMode(const std::string& tower, int64_t mode, int8_t filter);
    int64_t CountUnlockedTowerSkills() const;
    // Hero skills.
    std::vector<std::string> GetHeroSkills(const std::string& hero) const;
    bool UnlockHeroSkill(const std::string& hero, const std::string& skill);
    bool IsHeroSkillUnlocked(const std::string& hero, const std::string& skill) const;
    // Star upgrades and the ARIA slots.
    int64_t GetSpentStars() const;
    int64_t GetAvailableStars() const;
    bool IsStarUpgradeUnlocked(const std::string& id) const;
    bool CanUnlockStarUpgrade(const std::string& id) const;
    bool UnlockStarUpgrade(const std::string& id);
    bool RefundStarUpgrade(const std::string& id);
    void RefundAllStarUpgrades();
    data::TowerStarMods GetStarTowerMods() const;
    std::vector<const data::StarUpgradeDef*> GetUnlockedARIAAbilities() const;
    void GrantFreeReprise();
    int64_t GetARIAStarsSpent() const;
    std::array<int64_t, 4> GetARIASlots() const;
    void SetARIASlot(int64_t slot, int64_t type);
    std::unordered_map<std::string, bool> GetStarUpgradesMap() const;
    void ResetProgress();
    // Mastery stars and perks, custom-level records.
    std::unordered_map<std::string, bool> GetAllAchievements() const;
    int64_t GetTotalMasteryStars() const;
    int64_t GetSpentMasteryStars() const;
    int64_t GetAvailableMasteryStars() const;
    bool IsMasteryPerkUnlocked(const std::string& id) const;
    bool CanUnlockMasteryPerk(const std::string& id) const;
    bool UnlockMasteryPerk(const std::string& id);
    bool RefundMasteryPerk(const std::string& id);
    void RefundAllMasteryPerks();
    data::MasteryPerkMods GetMasteryPerkMods() const;
    int64_t GetCustomHighScore(const std::string& id) const;
    int64_t GetCustomStarRating(const std::string& id) const;
    int64_t GetCustomBestWave(const std::string& id) const;
    int64_t GetCustomXP() const;
    // Evolution loadouts and the ARIA capacity.
    EvolutionChangeResult MasteryRefundEvolutionStatus(const std::string& perk) const;
    EvolutionState GetEvolutionState() const;
    // The setup at an index; an index outside the list describes an empty setup.
    EvolutionState GetEvolutionSetupState(int64_t index) const;
    // The verdict on equipping a candidate in the active setup, nothing stored.
    EvolutionChangeResult PreviewEquippedEvolutions(const std::vector<std::string>& candidate) const;
    // Stores the candidate, with the setup's dormant IDs carried over, when the verdict is OK.
    EvolutionChangeResult SetEquippedEvolutions(const std::vector<std::string>& candidate);
    EvolutionChangeResult UseEvolutionSetup(int64_t index);
    // Turns queued level-10 crossings into prepared rewards, equipping the
    // recommended path where it fits.
    void PrepareEvolutionRewards();
    std::vector<EvolutionReward> GetPendingEvolutionRewards() const;
    void DismissEvolutionReward(const std::string& synergy);
    List<Loadout> GetLoadouts() const;
    void EnsureDefaultLoadouts();
    void SetLoadoutName(int64_t index, const std::string& name);
    void SetLoadoutEquipped(int64_t index, const std::vector<std::string>& paths);
    int64_t GetActiveLoadoutIndex() const;
    void SetActiveLoadoutIndex(int64_t index);
    std::vector<const data::EvolutionPath*> GetUnlockedEvolutionPaths() const;
    bool IsPathEquipped(int64_t index, const std::string& path) const;
    // (equipped afterwards, changed)
    std::pair<bool, bool> ToggleLoadoutPath(int64_t index, const std::string& path, int64_t ceiling);
    int64_t LoadoutCost(int64_t index) const;
    std::vector<const data::EvolutionPath*> GetActiveEquippedPaths() const;
    bool IsFirstEvolutionTutorialSeen() const;
    void MarkFirstEvolutionTutorialSeen();
    int64_t ComputeARIACapacity() const;
    // Roguelike meta progress.
    int64_t GetRogueDataShards() const;
    void AddRogueDataShards(int64_t amount);
    bool SpendRogueDataShards(int64_t amount);
    int64_t GetRogueUpgradeLevel(const std::string& id) const;
    void SetRogueUpgradeLevel(const std::string& id, int64_t level);
    // Buys the next level of a meta upgrade: reads the owned level, prices it
    // with priceAt, spends the shards and raises the level under one write
    // lock, so a crash or a second buyer can neither lose nor double it.
    // Returns the new level, or -1 when maxed, priced below 1 or unaffordable.
    int64_t BuyRogueUpgrade(const std::string& id, int64_t maxLevel, const std::function<int64_t(int64_t)>& priceAt);
    std::unordered_map<std::string, int64_t> GetRogueUpgrades() const;
    struct RogueStats {
        int64_t Runs = 0, Wins = 0, BestScore = 0, BestAct = 0;
    };
    RogueStats GetRogueStats() const;
    int64_t GetRogueTotalRuns() const;
    int64_t GetRogueWins() const;
    int64_t GetRogueBestScore() const;
    int64_t GetRogueBestAct() const;
    void RecordRogueRun(RogueRunRecord r);
    void AppendRogueAnomalyEncounter(SavedAnomalyEncounter e);
    std::vector<SavedAnomalyEncounter> GetRogueAnomalyLog() const;
    std::vector<RogueRunRecord> GetRogueRunHistory() const;
    std::unordered_map<int64_t, RogueArchetypeStat> GetRogueArchetypeStats() const;
    int64_t GetRogueArchetypeStoryStep(int64_t archetype) const;
    void SetRogueArchetypeStoryStep(int64_t archetype, int64_t step);
    void SaveActiveRogueRun(const std::optional<RogueSaveData>& run);
    std::optional<RogueSaveData> GetActiveRogueRun() const;
    void ClearActiveRogueRun();
    int64_t GetRogueAscensionLevel() const;
    void SetRogueAscensionLevel(int64_t level);
    int64_t GetRogueSelectedAscension() const;
    void SetRogueSelectedAscension(int64_t level);
    bool HasRogueAscensionMilestone(int64_t milestone) const;
    void ClaimRogueAscensionMilestone(int64_t milestone);
    int64_t GetRogueArchetypeMastery(int64_t archetype) const;
    void AddRogueArchetypeMastery(int64_t archetype, int64_t amount);
    void DiscoverRogueRelic(const std::string& id);
    void DiscoverRogueCard(const std::string& id);
    Map<std::string, bool> GetRogueRelicsDiscovered() const;
    Map<std::string, bool> GetRogueCardsDiscovered() const;
    std::string GetRogueInheritedRelicID() const;
    void SetRogueInheritedRelicID(const std::string& id);
    std::optional<RogueCrossoverAbilitySel> GetRogueCrossoverAbility() const;
    void SetRogueCrossoverAbility(const std::optional<RogueCrossoverAbilitySel>& sel);
    std::vector<RogueSavedSeed> GetRogueSavedSeeds() const;
    void SetRogueSavedSeeds(const std::vector<RogueSavedSeed>& seeds);
    int64_t GetRogueOuroborosAsc() const;
    void SetRogueOuroborosAsc(int64_t v);
    void StageRogueReplay(int64_t seed, int64_t archetype, int64_t clears);
    struct StagedRogueReplay {
        int64_t Seed = 0, Archetype = 0, Clears = 0;
        bool Active = false;
    };
    StagedRogueReplay ConsumeRogueReplay();
    int64_t GetAchievementLastSeenCount() const;
    void SetAchievementLastSeenCount(int64_t n);
    // Versus career (ledger_versus.cpp). A duplicate identity is no error and
    // changes nothing; the durable form writes the profile before it answers
    // and returns the application even when that write fails.
    Result<VersusResultApplication> ApplyVersusMatchResult(const VersusMatchResult& r);
    std::pair<VersusResultApplication, Result<void>> ApplyVersusMatchResultDurable(const VersusMatchResult& r);
    VersusCareerProgress GetVersusCareerProgress() const;
    int64_t GetVersusCareerRank() const;
    // Co-op progress (ledger_coop.cpp). Reads never normalise; every write
    // normalises first. A duplicate result is no error and changes nothing.
    CoopCommandProgress GetCoopCommandProgress(const std::string& suite) const;
    int64_t GetCoopCommandXP(const std::string& suite) const;
    int64_t GetCoopCommandRank(const std::string& suite) const;
    std::pair<int64_t, bool> GetCoopCommandXPToNextRank(const std::string& suite) const;
    int64_t GetCoopCommandRecommissionCount(const std::string& suite) const;
    std::string GetActiveCoopVariation(const std::string& suite) const;
    bool IsCoopVariationUnlocked(const std::string& suite, const std::string& variation) const;
    std::pair<std::vector<data::CoopUnlockPackage>, bool> GetCoopCommandUnlockedPackages(const std::string& suite) const;
    std::pair<std::vector<data::TowerID>, bool> GetCoopCommandUnlockedTowers(const std::string& suite) const;
    std::pair<std::vector<data::ARIAAbilityType>, bool> GetCoopCommandUnlockedARIA(const std::string& suite) const;
    int64_t GetCoopCommandLoadoutSlots(const std::string& suite) const;
    bool IsCoopRelayMatrixUnlocked() const;
    int64_t GetCoopRelayXP() const;
    int64_t GetCoopRelayPoints() const;
    std::unordered_map<std::string, int64_t> GetCoopRelayAllocation(const std::string& suite) const;
    int64_t GetCoopStoryFrontier() const;
    CoopCampaignProgress GetCoopCampaignProgress() const;
    bool IsCoopCampaignComplete() const;
    bool IsCoopStoryOperationUnlocked(int64_t op) const;
    bool IsCoopWeeklyAnomalyUnlocked() const;
    bool HasAppliedCoopResult(const std::string& session, const std::string& nonce) const;
    CoopOperationProgress GetCoopOperationProgress(int64_t op) const;
    bool IsCoopOperationCleared(int64_t op) const;
    bool IsCoopOperationReplayUnlocked(int64_t op) const;
    uint8_t GetCoopOperationMedals(int64_t op, uint8_t difficulty) const;
    uint8_t GetHighestCoopDifficulty(int64_t op) const;
    bool HasCoopStoryFlag(const std::string& id) const;
    bool HasCoopCosmetic(const std::string& id) const;
    bool IsCoopAnomalyTierClaimed(int64_t version, const std::string& week, uint8_t tier) const;
    std::pair<CoopResultApplication, Result<void>> ApplyCoopMatchResult(const CoopMatchResult& r);
    // Writes the profile before it answers; refuses without an active slot
    // (there is nowhere the result could last).
    std::pair<CoopResultApplication, Result<void>> ApplyCoopMatchResultDurable(const CoopMatchResult& r);
    Result<std::pair<int64_t, int64_t>> AddCoopCommandXP(const std::string& suite, int64_t xp);
    Result<void> RecommissionCoopCommand(const std::string& suite, const std::string& variation);
    Result<void> SetActiveCoopVariation(const std::string& suite, const std::string& variation);
    Result<void> SetCoopRelayAllocation(const std::string& suite,
                                        const std::optional<std::unordered_map<std::string, int64_t>>& allocation);
    // Training lessons.
    TrainingLessonProgress GetTrainingLessonProgress(const std::string& lesson) const;
    void RecordTrainingLesson(const std::string& lesson, bool practiced, bool completed, bool deferred);
    // A hermetic copy of this manager's profile and settings for a practice
    // run; it never touches a file. The caller closes it.
    std::unique_ptr<Manager> NewTrainingPractice() const;

private:
    std::function<PlatformInfo()> platformInfo;
    friend class CloudSync;
    Manager(const std::string& dir, bool hermetic, Options opts);
    bool syncProfileFromCloud(int slot, bool created);

    void runSaveWorker();
    void markSaveCompleted(uint64_t r);
    bool persistProfileSnapshot(const std::string& file, std::string_view bytes);
    void copySnapshotToBackup(const std::string& file, const std::string& previous);
    void loadSettingsForPlatform(std::string_view platform);
    void preparePersistenceLocked();
    void prepareSettingsPersistence();
    void reserveProgressCapacityLocked(int64_t extraEnemies, int64_t achievements);
    struct LoadOutcome {
        bool created = false;
        bool restored = false;
    };
    Result<LoadOutcome> loadLocalProfile(int slot);
    Result<std::optional<PlayerData>> tryRecoverProfile(const std::string& file);
    void activateLoadedProfile(int slot, const std::string& path, std::shared_ptr<PlayerData> p);
    void initMaps();
    void resetLocked();
    void flushBeforeSwitch();
    void handleMigration();
    void migrateToProfiles();
    void markPresetCustomLocked();
    // Ledger helpers that expect mu held (ledger_*.cpp).
    bool isSkillUnlockedLocked(const std::string& tower, const std::string& skill) const;
    bool canUnlockSkillLocked(const std::string& tower, const std::string& skill, bool checkCost) const;
    void refundSingleSkillLocked(const std::string& tower, const std::string& skill);
    int64_t getSpentStarsLocked() const;
    bool canUnlockStarUpgradeLocked(const std::string& id) const;
    void refundStarDependentsLocked(const std::string& id);
    int64_t getTotalMasteryStarsLocked() const;
    bool canUnlockMasteryPerkLocked(const std::string& id) const;
    void refundMasteryDependentsLocked(const std::string& id);
    EvolutionChangeResult masteryRefundEvolutionStatusLocked(const std::string& perk) const;
    EvolutionState evolutionStateLocked(int64_t index) const;
    EvolutionChangeResult validateEvolutionSetLocked(const std::vector<std::string>& candidate,
                                                     const std::vector<std::string>& current) const;
    int64_t ariaCapacityLocked(const std::unordered_map<std::string, bool>* perks) const;
    int64_t activeLoadoutIndexLocked() const;
    bool evolutionPathValidLocked(const std::string& id) const;
    std::vector<std::string> preserveDormantEvolutionIDsLocked(const std::vector<std::string>& chosen,
                                                               const std::vector<std::string>& previous) const;
    std::pair<EvolutionChangeResult, std::vector<std::string>> previewEquippedEvolutionsLocked(
        const std::vector<std::string>& candidate) const;
    void ensureEvolutionSetupsLocked();
    void queueEvolutionCrossingLocked(const std::string& synergy, int64_t before, int64_t after);

    template <class T, class F>
    T readSetting(F&& f) const {
        std::shared_lock l(mu);
        return f(settings);
    }
    template <class F>
    void changeSetting(bool graphics, F&& f) {
        {
            std::unique_lock l(mu);
            f(settings);
            if (graphics) markPresetCustomLocked();
        }
        saveSettings();
    }

    // Guarded by mu.
    std::shared_ptr<PlayerData> data;
    Settings settings;
    int activeSlot = -1;
    std::string filePath;
    bool settingsLoaded = false;
    // The settings file failed to decode and is not yet moved aside; guarded
    // like the settings writes (loading happens before the worker starts).
    bool settingsCorruptPending = false;
    bool keepCorruptSettings();
    // The load reset members of the wrong type: the repaired settings are
    // written at the end of construction, and the player is told once which
    // members (quoted, joined by ", ") went back to their defaults.
    bool settingsRepairWrite = false;
    std::string settingsRepairNotice;
    // The settings file exists but could not be read at start (no
    // permission, a folder, a pipe): it is never replaced in this run.
    bool settingsUnreadable = false;
    bool settingsRefusalLogged = false;

    // Logs a failed profile or settings save and records it for the notice.
    void saveFailed(bool settingsSide, SaveTroubleCause cause, const std::string& reason);
    void saveSucceeded(bool settingsSide);
    mutable std::mutex troubleMu;
    bool profileFailing = false, settingsFailing = false;  // under troubleMu
    SaveTrouble trouble;                                   // under troubleMu
    bool applyingPreset = false;
    std::atomic<bool> fixtureMode{false};
    int fixturePrevSlot = -1;
    std::map<int, std::shared_ptr<PlayerData>> hermeticSlots;
    std::optional<PlayerData> profileCheckpoint;
    std::shared_ptr<CloudSync> cloudSync;

    const std::string saveDir;
    const std::string settingsPath;
    const bool hermetic;
    Options opts;

    // Used only under saveMu and settingsSaveMu respectively.
    std::optional<profileEncoder> profileEnc;
    std::optional<profileEncoder> settingsEnc;
    std::string previousBytes;

    mutable std::shared_mutex mu;
    std::mutex saveMu;
    std::mutex settingsSaveMu;

    std::atomic<uint64_t> saveRequested{0};
    std::atomic<uint64_t> saveCompleted{0};
    std::atomic<uint64_t> presentationRevision{0};

    std::mutex workerMu;
    // A plain condition variable and a flag, not a stop token: the
    // stop-callback hand-off of the Windows toolchain's C++ library can miss
    // its wake-up and leave Close() joining a worker that never returns.
    std::condition_variable workerCv;
    std::condition_variable workerSleptCv;
    bool token = false;
    bool clockMoved = false;
    bool closed = false;
    bool stopping = false;  // tells the worker to write what is pending and end
    bool workerStopped = false;
    uint64_t workerSleeps = 0;
    std::jthread worker;
    std::optional<EndlessSaveData> endlessSnapshotScratch;  // under mu
};

}  // namespace hw::save

namespace hw::save {

// What the two fixture profiles read of the content tables and of the co-op
// ledger definitions. The defaults answer with the built-in numbers the
// fixtures name and empty lists where the content is needed; the host hands
// in the real tables.
class FixtureContent {
public:
    struct Skill {
        std::string ID;
        std::string Path;
        int64_t Tier = 0;
    };
    struct CoopVariation {
        std::string ID;
        int64_t RecommissionRequired = 0;
    };
    virtual ~FixtureContent() = default;
    virtual std::vector<Skill> GetSkillsForTower(std::string_view) const { return {}; }
    virtual bool IsHeroTower(std::string_view id) const { return std::string_view(id).starts_with("hero_"); }
    virtual int64_t TotalLevels() const { return 15; }
    virtual std::vector<std::string> SynergyIDs() const { return {}; }
    virtual std::vector<std::string> AllCoopCommandSuiteIDs() const {
        return {"overture", "adagio", "staccato", "crescendo", "cacophony"};
    }
    // The suite's variations, or nothing for a suite the content lacks.
    virtual std::optional<std::vector<CoopVariation>> GetCoopCommandDef(std::string_view) const { return std::nullopt; }
    // The Relay point cap times the XP per point, clamped.
    virtual int64_t CoopRelayXPCap() const { return 60 * 1000; }
    virtual int64_t CoopCommandXPForTopRank() const { return 36700; }
};

// Each caller names the content it reads: a fixture built from no tables
// would hold no skills, synergies or command variations.
PlayerData FixtureMid(const FixtureContent& c);
PlayerData FixtureComplete(const FixtureContent& c);

}  // namespace hw::save
