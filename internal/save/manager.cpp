/*
 * Holds the active profile and the settings in memory and moves them to and from disk. A change
 * calls requestSave, which raises a counter and wakes the worker; after a quiet period or on a
 * tick the worker runs doSave, which encodes under a shared lock and replaces the file through a
 * temporary one, keeping three older generations. Loading reads, decodes, falls back to a backup,
 * then activates and normalises. Where locks nest, saveMu or settingsSaveMu comes before mu, so
 * code holding mu must not start a save. Hermetic managers keep their slots in memory.
 */
#include "internal/save/manager.hpp"
#include "internal/save/ledger.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "internal/appdir/appdir.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/save/decode.hpp"
#include "internal/save/osfile.hpp"
#include "internal/core/localtime.hpp"


namespace hw::save {

// These kinds steer what happens to a file: ErrNotExist means there is nothing to lose,
// ErrTooLarge is handled as damage that a backup may mend, and other read failures leave the file
// untouched.
const ErrorCode ErrNotExist{"file does not exist"};
const ErrorCode ErrTooLarge{"file is too large"};
const ErrorCode ErrNotRegular{"not a regular file"};

namespace {

namespace fs = std::filesystem;

// Read by NewManager when it builds a manager. Each manager then keeps its own hermetic flag, so a
// later change here does not affect those already built.
std::atomic<bool> runHermetic{false};

std::string joinPath(const std::string& dir, std::string_view name) {
    return (fs::path(dir) / fs::path(std::string(name))).string();
}

Error errnoError(const std::string& op, const std::string& path, int e) {
    std::string msg = op + " " + path + ": " + std::strerror(e);
    // Only a missing file gets a kind of its own, since callers treat that case as an empty slot;
    // other codes carry just their text.
    if (e == ENOENT) return Error::Wrapping(msg, Error(ErrNotExist));
    return Error(msg);
}

Result<std::string> osReadFile(const std::string& path) {
    std::string out;
    // The result is 0, one of the two Read sentinels, or an errno value, and the sentinels must be
    // tested before the rest is passed to strerror.
    const int rc = readRegularFile(path, MaxSaveFileBytes, out);
    if (rc == 0) return out;
    if (rc == ReadTooLarge) {
        return Fail(Error::Wrapping(Sprintf("read %s: larger than %d bytes", path, MaxSaveFileBytes), Error(ErrTooLarge)));
    }
    if (rc == ReadNotRegular) return Fail(Error::Wrapping("open " + path + ": not a regular file", Error(ErrNotRegular)));
    return Fail(errnoError("open", path, rc));
}

// Writes the whole of bytes, or fails and may leave a partial file at path. The callers that need
// the old contents to survive therefore write to a temporary name and rename it afterwards.
Result<void> osWrite(const std::string& path, std::string_view bytes, int perm, bool sync) {
    std::FILE* f = createFile(path, perm);
    if (f == nullptr) return Fail(errnoError("open", path, errno));
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        // errno is copied first because fclose may overwrite it.
        int e = errno;
        std::fclose(f);
        return Fail(errnoError("write", path, e));
    }
    // fwrite may only have filled the stdio buffer, so a full disk can show up first here. The
    // flush also has to come before the sync, which cannot cover bytes still held in the process.
    if (std::fflush(f) != 0) {
        int e = errno;
        std::fclose(f);
        return Fail(errnoError("write", path, e));
    }
    if (sync) {
        int rc = syncFile(f);
        if (rc != 0) {
            int e = errno;
            std::fclose(f);
            return Fail(errnoError("sync", path, e));
        }
    }
    std::fclose(f);  // an error of the close is ignored
    return Ok();
}

// Local time to the second, in a form without characters that file names forbid; it marks deleted
// and migrated files.
std::string localStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm = LocalTime(t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &tm);
    return buf;
}

template <class K, class V>
void ensureMap(Map<K, V>& m) {
    if (!m) m.emplace();
}

// Moves a file that failed to decode out of the way, to "<file>.corrupt"
// (or ".corrupt.2", ".3", ... when earlier copies are there), so that what
// the player had survives whatever is written in its place.
Result<std::string> keepCorruptFile(FileOps& f, const std::string& file) {
    std::string kept = file + ".corrupt";
    for (int n = 2; f.exists(kept); ++n) kept = file + ".corrupt." + std::to_string(n);
    if (auto r = f.renameFile(file, kept); !r) return Fail(r.error());
    log::Printf("[SAVE] kept unreadable %s as %s", file, kept);
    return kept;
}

// True when one of the file's backup generations is there.
bool hasBackup(const FileOps& f, const std::string& file) {
    for (int n = 1; n <= 3; ++n) {
        if (f.exists(file + "." + std::to_string(n))) return true;
    }
    return false;
}

// The trouble log stays small: past this it starts over.
constexpr std::uintmax_t kMaxTroubleLogBytes = 256 << 10;

// Appends one dated line to the trouble log; its own failures are ignored,
// the line has already gone to the process log.
void appendTroubleLog(const std::string& path, std::string_view line) {
    if (path.empty()) return;
    std::error_code ec;
    // The temporary folder is shared: a link put there by someone else is
    // not followed.
    if (fs::is_symlink(path, ec)) return;
    // When the log does not exist yet, file_size sets ec, restart stays false and the append mode
    // creates the file.
    const auto size = fs::file_size(path, ec);
    const bool restart = !ec && size > kMaxTroubleLogBytes;
    std::FILE* f = std::fopen(path.c_str(), restart ? "wb" : "ab");
    if (f == nullptr) return;
    std::time_t t = std::time(nullptr);
    std::tm tm = LocalTime(t);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &tm);
    std::fputs(stamp, f);
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
}

}  // namespace

// An empty result turns the trouble log off, as appendTroubleLog returns at once on an empty path.
std::string DefaultTroubleLogPath() {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec || tmp.empty()) return {};
    return (tmp / "halcyonwarde-save-errors.log").string();
}

// The manager does its profile and settings reads and writes through this table, so a single
// operation can be replaced in Options, for example by a write that fails.
FileOps platformFileOps() {
    FileOps f;
    f.readFile = osReadFile;
    f.writeFile = [](const std::string& p, std::string_view b, int perm) { return osWrite(p, b, perm, false); };
    f.writeAndSync = [](const std::string& p, std::string_view b, int perm) { return osWrite(p, b, perm, true); };
    // A rename replaces an existing target in one step on POSIX systems. The saves rely on this: a
    // reader finds either the old file or the complete new one.
    f.renameFile = [](const std::string& from, const std::string& to) -> Result<void> {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) return Fail(Error("rename " + from + " " + to + ": " + ec.message()));
        return Ok();
    };
    f.removeFile = [](const std::string& p) -> Result<void> {
        std::error_code ec;
        // remove answers false both for an error and for a file that was not there; ec tells the
        // two apart.
        if (!fs::remove(p, ec)) {
            if (ec) return Fail(Error("remove " + p + ": " + ec.message()));
            return Fail(Error::Wrapping("remove " + p + ": no such file", Error(ErrNotExist)));
        }
        return Ok();
    };
    f.exists = [](const std::string& p) {
        std::error_code ec;
        // An error while looking answers false, the same as absence. Code that has to know the
        // difference, such as DeleteProfile, asks the filesystem itself.
        return fs::exists(p, ec);
    };
    return f;
}

void SetHermetic(bool on) { runHermetic.store(on); }
bool HermeticMode() { return runHermetic.load(); }
std::string DefaultSaveDir() { return appdir::HalcyonwardeDir(); }

PlayerData defaultPlayerData() {
    PlayerData p;
    p.Version = 2;
    p.UnlockedTowers.emplace();
    (*p.UnlockedTowers)["pulse"] = true;
    (*p.UnlockedTowers)["missile"] = true;
    p.UnlockedSkills.emplace();
    p.ActiveModes.emplace();
    p.TargetingModes.emplace();
    p.TargetingFilters.emplace();
    p.CompletedLevels.emplace();
    p.HighScores.emplace();
    p.EndlessHighWaves.emplace();
    p.EndlessHighScores.emplace();
    p.DailyTrialWaves.emplace();
    p.DailyTrialScores.emplace();
    p.StarRatings.emplace();
    p.SeenEnemies.emplace();
    p.HeardMusic.emplace();
    p.SeenTransmissions.emplace();
    p.SeenSynergies.emplace();
    p.SynergyXP.emplace();
    p.SynergyPlusSeen.emplace();
    p.StarUpgrades.emplace();
    p.Achievements.emplace();
    p.AchievementProgress.emplace();
    p.MasteryCompleted.emplace();
    p.MasteryPerks.emplace();
    p.GauntletCompleted.emplace();
    p.CompletedChallenges.emplace();
    p.DifficultyCompleted.emplace();
    p.DifficultyHighScores.emplace();
    p.DifficultyStars.emplace();
    p.CustomHighScores.emplace();
    p.CustomStarRatings.emplace();
    p.CustomBestWaves.emplace();
    p.CoopCommands.emplace();
    p.CoopCampaign.NextStoryOperation = 1;
    p.CoopCampaign.Operations.emplace();
    p.CoopCampaign.StoryFlags.emplace();
    p.CoopCampaign.CosmeticUnlocks.emplace();
    p.VersusCareer.TowerMastery.emplace();
    p.VersusCareer.CosmeticUnlocks.emplace();
    return p;
}

namespace {

// Stars are 0 to 3 per level; a file may claim anything.
constexpr int64_t kMaxStars = 3;
int64_t boundedStars(int64_t v) { return std::clamp<int64_t>(v, 0, kMaxStars); }

// Level numbers past this take no part in the values derived from them
// (difficulty keys level × 4 + tier, the unlock level), which would
// overflow for the huge keys a corrupt or edited file may hold.
constexpr int64_t kMaxDerivedLevel = int64_t{1} << 40;
// The limit is 2^40, so level * 4 + 1 stays near 2^42, far inside int64. Zero and negative keys
// are refused as well.
bool derivableLevel(int64_t lvl) { return lvl > 0 && lvl <= kMaxDerivedLevel; }

template <typename K>
void boundStarMap(Map<K, int64_t>& m) {
    if (!m) return;
    for (auto& [_, v] : *m) v = boundedStars(v);
}

}  // namespace

// Takes profiles straight from the decoder, before normalizeProfile has seen them, so absent maps
// and out-of-range values have to be handled here. A level counts by the presence of its key; an
// achievement counts only when its flag is true.
ProfileSummary summarizeProfile(const PlayerData& p, int slot) {
    ProfileSummary s;
    s.Slot = slot;
    if (p.CompletedLevels) {
        for (const auto& [lvl, _] : *p.CompletedLevels) {
            if (derivableLevel(lvl)) s.HighestLevel = std::max(s.HighestLevel, lvl);
        }
    }
    if (p.StarRatings) {
        // Bounded terms: a map cannot hold enough of them to overflow.
        for (const auto& [_, v] : *p.StarRatings) s.TotalStars += boundedStars(v);
    }
    s.Crystals = p.Crystals;
    s.TutorialDone = p.TutorialCompleted;
    if (p.Achievements) {
        for (const auto& [_, v] : *p.Achievements) s.AchievementCount += v ? 1 : 0;
    }
    return s;
}

// ---- construction and the worker ----

Manager::Manager(const std::string& dir, bool herm, Options o)
    : saveDir(dir), settingsPath(joinPath(dir, "settings.json")), hermetic(herm), opts(std::move(o)) {}

std::unique_ptr<Manager> Manager::NewManager() {
    Options o;
    o.Home = appdir::systemHome();
    // The game's manager unlocks towers by campaign progress from the content tables.
    o.Ledgers = NewContentLedgerNormalizers();
    o.Content = GameContentCounts();
    // Without a path a hermetic manager leaves no trouble log in the temporary folder.
    if (!HermeticMode()) o.TroubleLogPath = DefaultTroubleLogPath();
    return newManagerWithDir(DefaultSaveDir(), HermeticMode(), std::move(o));
}

std::unique_ptr<Manager> Manager::NewHermeticManagerWithDir(const std::string& dir) {
    return newManagerWithDir(dir, true);
}

std::unique_ptr<Manager> Manager::newManagerWithDir(const std::string& dir, bool herm) {
    return newManagerWithDir(dir, herm, Options{});
}

// The order of construction matters. The defaults and encoders exist before anything is loaded;
// the two migrations run before the settings are read, because they may create the settings file;
// and the worker starts last, so that its thread never sees a half-built manager.
std::unique_ptr<Manager> Manager::newManagerWithDir(const std::string& dir, bool herm, Options o) {
    if (!herm) {
        std::error_code ec;
        createFolders(dir, ec);
        if (ec) log::Printf("[SAVE] failed to create save dir %s: %v", dir, ec.message());
    }
    std::unique_ptr<Manager> m(new Manager(dir, herm, std::move(o)));
    m->data = std::make_shared<PlayerData>(defaultPlayerData());
    m->profileEnc = newProfileEncoder();
    m->settingsEnc = newSettingsEncoder();
    m->settings = defaultSettings();
    if (!herm) {
        m->handleMigration();
        m->migrateToProfiles();
        m->loadSettingsForPlatform("windows");
    }
    m->prepareSettingsPersistence();
    // The repair flag is set during loading but acted on only here, once the encoder has been
    // prepared. Clearing it in the same step limits this to one write.
    if (std::exchange(m->settingsRepairWrite, false)) m->saveSettings();
    m->worker = std::jthread([mp = m.get()] { mp->runSaveWorker(); });
    return m;
}

Manager::~Manager() { Close(); }

// The first call stops the worker and waits for its final flush; later calls return at once, so
// the destructor does nothing more after an explicit Close. The cloud side is closed after the
// join because that flush may still hand it a snapshot.
void Manager::Close() {
    {
        std::lock_guard l(workerMu);
        if (closed) return;
        closed = true;
        stopping = true;
    }
    workerCv.notify_all();
    if (worker.joinable()) worker.join();
    if (auto cs = getCloudSync()) cs->Close();
}

// The revision rises even when nothing will be written, so hermetic and fixture managers still
// signal a change. The request counter rises before the token is set, so a worker woken by the
// token finds the request pending. No file is touched on this thread.
void Manager::requestSave() {
    presentationRevision.fetch_add(1);
    if (fixtureMode.load() || hermetic) return;
    saveRequested.fetch_add(1);
    {
        // The worker tests token under this mutex before it sleeps; setting it without the lock
        // could slip between that test and the wait, and the wake-up would be lost.
        std::lock_guard l(workerMu);
        token = true;  // a second token while one waits is dropped
    }
    workerCv.notify_one();
}

// GCC 12 takes the engaged check of an optional time point for a read of
// an unset value (a false alarm; the read is guarded).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Two deadlines drive the writes: the debounce, set anew by each token, and a regular tick. The
// tick guarantees progress during a steady stream of changes, and it also retries failed saves,
// because a failure leaves the request counted as pending. A tick does not cancel a waiting
// debounce; that one then finds nothing pending and writes nothing.
void Manager::runSaveWorker() {
    using clock = std::chrono::steady_clock;
    const bool injected = static_cast<bool>(opts.Timing.Now);
    auto now = [&] { return injected ? opts.Timing.Now() : clock::now(); };
    auto nextTick = now() + opts.Timing.Tick;
    std::optional<clock::time_point> debounce;
    std::unique_lock lk(workerMu);
    while (!stopping) {
        if (token) {
            token = false;
            // Each change restarts the quiet period; a steady stream of them
            // is written by the ticks.
            debounce = now() + opts.Timing.Debounce;
            continue;
        }
        clockMoved = false;
        auto wake = nextTick;
        if (debounce && *debounce < wake) wake = *debounce;
        auto at = now();
        if (at >= wake) {
            bool fromDebounce = debounce && at >= *debounce;
            if (fromDebounce) {
                debounce.reset();
            } else {
                // Ticks missed while busy are dropped, not queued.
                while (nextTick <= at) nextTick += opts.Timing.Tick;
            }
            // Released for the disk work, so requestSave never waits for a write. A token set
            // meanwhile is seen when the loop comes round.
            lk.unlock();
            (void)saveIfPending();
            lk.lock();
            continue;
        }
        // Counted just before the wait and under the lock, which lets AwaitWorkerSawClock
        // recognise that the worker has finished a pass over the clock.
        ++workerSleeps;
        workerSleptCv.notify_all();
        auto woken = [&] { return token || clockMoved || stopping; };
        // An injected clock does not advance with real time, so a timed wait would mean nothing;
        // the worker sleeps until a token, a clock notice or a stop wakes it.
        if (injected) workerCv.wait(lk, woken);
        else workerCv.wait_until(lk, wake, woken);
    }
    // Announced before the last flush, so a thread waiting in AwaitWorkerSawClock is let go
    // without waiting for the disk. The flush below runs whether or not a debounce was due, which
    // is how changes made just before Close reach the file.
    workerStopped = true;
    workerSleptCv.notify_all();
    lk.unlock();
    (void)flushCurrent();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Call it after moving the injected clock. It wakes the worker, which reads the clock again, runs
// any save that is due and goes back to sleep; the rise in workerSleeps proves that this has
// happened. The count is read under the lock, so an earlier sleep cannot be mistaken for the new
// one.
void Manager::AwaitWorkerSawClock() {
    std::unique_lock lk(workerMu);
    if (workerStopped || !worker.joinable()) return;
    clockMoved = true;
    const uint64_t before = workerSleeps;
    workerCv.notify_all();
    // Bounded so that a broken worker fails a test instead of hanging it.
    workerSleptCv.wait_for(lk, std::chrono::seconds(30), [&] { return workerSleeps > before || workerStopped; });
}

// Only ever raises the counter: with 5 stored, a late report of 3 changes nothing. A failed
// exchange reloads c, so the loop compares again with the newer value.
void Manager::markSaveCompleted(uint64_t r) {
    uint64_t c = saveCompleted.load();
    while (c < r && !saveCompleted.compare_exchange_weak(c, r)) {
    }
}

// The counter is read before the snapshot is taken. If it is 7 and a change raises it to 8 during
// the write, only 7 is marked complete and the next tick writes again. Reading it afterwards could
// mark a change as saved that the snapshot missed. At worst a change is written twice.
bool Manager::saveIfPending() {
    uint64_t r = saveRequested.load();
    if (r == saveCompleted.load()) return false;
    if (!doSave()) return false;
    markSaveCompleted(r);
    return true;
}

// Unlike saveIfPending this writes even when no request is open, which a durable retry depends on.
// The counter is read before the snapshot for the same reason as there.
bool Manager::flushCurrent() {
    uint64_t r = saveRequested.load();
    if (!doSave()) return false;
    markSaveCompleted(r);
    return true;
}

// ---- persistence ----

bool Manager::doSave() {
    // Held from the encoding to the end of the write. bytes is only a view and is used after mu is
    // released, so no other save may use the encoder in between. It also keeps the temporary file
    // and the backup rotation to one thread at a time.
    std::lock_guard sl(saveMu);
    std::string file;
    int slot = -1;
    Result<std::string_view> bytes = std::string_view();
    {
        std::shared_lock l(mu);
        // Nothing to write counts as success, here and for an empty slot below, so callers mark
        // the request complete instead of retrying it.
        if (fixtureMode.load() || hermetic) return true;
        // The path and slot are copied under the same lock as the data, so a profile switch during
        // the write cannot send these bytes to another slot's file.
        file = filePath;
        slot = activeSlot;
        if (activeSlot < 0) return true;
        if (!profileEnc) profileEnc = newProfileEncoder();
        bytes = profileEnc->encode(data.get());
    }
    if (!bytes) {
        saveFailed(false, SaveTroubleCause::Encoding, Sprintf("[SAVE] marshal error: %v", bytes.error()));
        return false;
    }
    if (!persistProfileSnapshot(file, *bytes)) return false;
    saveSucceeded(false);
    // The cloud gets the snapshot only after it is on the local disk.
    if (auto cs = getCloudSync()) cs->syncSnapshotOnSave(slot, *bytes);
    return true;
}

// The steps are: read the present file, write and sync the new one beside it, rotate the backups,
// rename. A failure before the rename leaves the player's file as it was.
bool Manager::persistProfileSnapshot(const std::string& file, std::string_view bytes) {
    auto& f = opts.Files;
    auto cur = f.readFile(file);
    bool hadFile = cur.has_value();
    // A missing file is the only read failure that may be passed over. For any other, the contents
    // are unknown and could not be kept as a backup, so nothing is replaced.
    if (!cur && !cur.error().Is(ErrNotExist)) {
        saveFailed(false, SaveTroubleCause::Unreadable,
                   Sprintf("[SAVE] refusing to replace unreadable profile (path=%s): %v", file, cur.error()));
        return false;
    }
    std::string tmp = file + ".tmp";
    if (auto w = f.writeAndSync(tmp, bytes, 0644); !w) {
        saveFailed(false, SaveTroubleCause::Disk, Sprintf("[SAVE] temp write error (path=%s): %v", tmp, w.error()));
        (void)f.removeFile(tmp);
        return false;
    }
    // Rotated only once the new contents are on disk. Done earlier, repeated failures on a full
    // disk would push the good generations out one by one.
    if (hadFile) copySnapshotToBackup(file, *cur);
    if (auto r = f.renameFile(tmp, file); !r) {
        saveFailed(false, SaveTroubleCause::Disk, Sprintf("[SAVE] atomic rename error: %v", r.error()));
        (void)f.removeFile(tmp);
        return false;
    }
    return true;
}

// Generation 1 is the newest. Failures are logged and do not stop the save, since the new contents
// are already written.
void Manager::copySnapshotToBackup(const std::string& file, const std::string& previous) {
    auto& f = opts.Files;
    // From the oldest up: 2 moves to 3, then 1 to 2. The other way round, 1 would land on 2 and
    // that same file would move on to 3, losing a generation.
    for (int n : {2, 1}) {
        std::string from = file + "." + std::to_string(n);
        std::string to = file + "." + std::to_string(n + 1);
        if (f.exists(from)) {
            if (auto r = f.renameFile(from, to); !r) {
                log::Printf("[SAVE] backup rotate %s -> %s: %v", from, to, r.error());
            }
        }
    }
    if (auto w = f.writeFile(file + ".1", previous, 0644); !w) {
        log::Printf("[SAVE] backup copy to .1: %v", w.error());
    }
}

// Runs on the calling thread and replaces the file as a profile save does, but keeps no numbered
// backups. The caller must not hold mu, which is taken here after settingsSaveMu.
void Manager::saveSettings() {
    std::lock_guard sl(settingsSaveMu);
    Result<std::string_view> bytes = std::string_view();
    {
        std::shared_lock l(mu);
        if (hermetic) return;
        if (!settingsEnc) settingsEnc = newSettingsEncoder();
        bytes = settingsEnc->encodeSettings(&settings);
    }
    if (!bytes) {
        saveFailed(true, SaveTroubleCause::Encoding, Sprintf("[SAVE] settings marshal error: %v", bytes.error()));
        return;
    }
    if (settingsUnreadable) {
        // What could not be read may still hold the player's settings.
        if (!settingsRefusalLogged) {
            settingsRefusalLogged = true;
            saveFailed(true, SaveTroubleCause::Unreadable,
                       Sprintf("[SAVE] not saving settings: %s could not be read at start", settingsPath));
        }
        return;
    }
    // Tried again on each save until the bad file has been put aside; up to then nothing is
    // written over it.
    if (settingsCorruptPending && !keepCorruptSettings()) return;
    auto& f = opts.Files;
    std::string tmp = settingsPath + ".tmp";
    if (auto w = f.writeAndSync(tmp, *bytes, 0644); !w) {
        saveFailed(true, SaveTroubleCause::Disk, Sprintf("[SAVE] settings temp write error: %v", w.error()));
        (void)f.removeFile(tmp);
        return;
    }
    if (auto r = f.renameFile(tmp, settingsPath); !r) {
        saveFailed(true, SaveTroubleCause::Disk, Sprintf("[SAVE] settings atomic rename error: %v", r.error()));
        (void)f.removeFile(tmp);
        return;
    }
    saveSucceeded(true);
}

SaveTrouble Manager::GetSaveTrouble() const {
    std::lock_guard l(troubleMu);
    return trouble;
}

// Profile and settings failures are tracked apart but shown as one trouble. Serial rises only when
// a new run of failures begins, so a reader can tell a fresh trouble from one it has already seen.
// A changed reason within the run updates the text and adds a log line.
void Manager::saveFailed(bool settingsSide, SaveTroubleCause cause, const std::string& reason) {
    log::Print(reason);
    bool record = false;
    {
        std::lock_guard l(troubleMu);
        const bool fresh = !trouble.Failing;
        (settingsSide ? settingsFailing : profileFailing) = true;
        record = fresh || trouble.Reason != reason;
        if (fresh) ++trouble.Serial;
        trouble.Failing = true;
        trouble.Reason = reason;
        trouble.Cause = cause;
    }
    // Retries with the same reason add nothing to the trouble log.
    if (record) appendTroubleLog(opts.TroubleLogPath, reason);
}

void Manager::saveSucceeded(bool settingsSide) {
    bool recovered = false;
    {
        std::lock_guard l(troubleMu);
        (settingsSide ? settingsFailing : profileFailing) = false;
        // Both sides must be well again: a settings save that succeeds while the profile still
        // fails leaves the trouble standing.
        recovered = trouble.Failing && !profileFailing && !settingsFailing;
        if (recovered) trouble.Failing = false;
    }
    if (recovered) {
        log::Print("[SAVE] saving works again");
        appendTroubleLog(opts.TroubleLogPath, "[SAVE] saving works again");
    }
}

namespace {

const MonitorFullscreenTarget* findTarget(const Settings& s, std::string_view name, int64_t w, int64_t h);

void migrateMonitorFullscreenTargets(Settings& s);

// Fills in sizes that older settings lack. The window size is settled first, because the scale may
// be derived from it, and the fullscreen size may in turn be derived from the scale.
void migrateDisplaySettings(Settings& s) {
    if (s.WindowWidth < 1 || s.WindowHeight < 1) {
        if (s.WindowScale >= 0.5) {
            auto [w, h] = legacyWindowSize(clampWindowScale(s.WindowScale));
            s.WindowWidth = w;
            s.WindowHeight = h;
        } else {
            s.WindowWidth = 1920;
            s.WindowHeight = 1080;
        }
    }
    // A missing scale comes from the width: 2560 gives about 1.33.
    if (s.WindowScale < 0.5) s.WindowScale = static_cast<double>(s.WindowWidth) / 1920.0;
    // A scale derived from a narrow window does not qualify: 800 / 1920 is about 0.42, so the
    // fullscreen size stays unset.
    if ((s.FullscreenWidth < 1 || s.FullscreenHeight < 1) && s.Fullscreen && s.WindowScale >= 0.5) {
        auto [w, h] = legacyWindowSize(clampWindowScale(s.WindowScale));
        s.FullscreenWidth = w;
        s.FullscreenHeight = h;
    }
    // Last, because it records the fullscreen size that may just have been filled in.
    migrateMonitorFullscreenTargets(s);
}

}  // namespace

std::string trimSpace(std::string_view s);

namespace {

// The name is compared without surrounding space and the size exactly, so one monitor at two
// resolutions has two entries. The pointer refers into the vector and is lost once an entry is
// added.
const MonitorFullscreenTarget* findTarget(const Settings& s, std::string_view name, int64_t w, int64_t h) {
    if (!s.MonitorFullscreenTargets) return nullptr;
    std::string n = trimSpace(name);
    for (const auto& t : *s.MonitorFullscreenTargets) {
        if (trimSpace(t.MonitorName) == n && t.MonitorWidth == w && t.MonitorHeight == h) return &t;
    }
    return nullptr;
}

// Adds the single remembered size to the per-monitor list. It needs a usable size and something
// that identifies the monitor, and an entry already there is left alone, so running it on each
// load adds no duplicates.
void migrateMonitorFullscreenTargets(Settings& s) {
    std::string name = trimSpace(s.MonitorName);
    if (s.FullscreenWidth < 1 || s.FullscreenHeight < 1) return;
    if (name.empty() && s.MonitorWidth < 1 && s.MonitorHeight < 1) return;
    if (findTarget(s, name, s.MonitorWidth, s.MonitorHeight) != nullptr) return;
    if (!s.MonitorFullscreenTargets) s.MonitorFullscreenTargets.emplace();
    s.MonitorFullscreenTargets->push_back({name, s.MonitorWidth, s.MonitorHeight, s.FullscreenWidth, s.FullscreenHeight});
}

// A settings object whose members decode on their own but for a few: those
// members, each with its decoder's reason, and the object with each of them
// back at its first-run value (left out where the first run writes none).
struct settingsRepair {
    nlohmann::json doc;
    std::vector<std::pair<std::string, std::string>> bad;
};

// Finds the bad members by decoding each one alone, in an object with only that key. The result is
// empty when the text is not a JSON object or when no member fails by itself; the caller then
// stays with its defaults.
std::optional<settingsRepair> repairSettingsMembers(std::string_view bytes, const Settings& firstRun) {
    settingsRepair r;
    try {
        r.doc = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (!r.doc.is_object()) return std::nullopt;
    nlohmann::json defaults;
    profileEncoder enc = newSettingsEncoder();
    auto firstBytes = enc.encodeSettings(&firstRun);
    if (!firstBytes) return std::nullopt;
    try {
        defaults = nlohmann::json::parse(firstBytes->begin(), firstBytes->end());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    // The loop runs over a copy because it changes and erases members of r.doc.
    const nlohmann::json original = r.doc;
    for (const auto& [key, value] : original.items()) {
        Settings probe;
        nlohmann::json one = nlohmann::json::object();
        one[key] = value;
        auto d = decodeSettings(one.dump(), probe);
        if (d) continue;
        r.bad.emplace_back(key, d.error().Message());
        if (defaults.contains(key)) r.doc[key] = defaults[key];
        else r.doc.erase(key);
    }
    if (r.bad.empty()) return std::nullopt;  // the members are sound: the fault is elsewhere
    return r;
}

}  // namespace

MonitorFullscreenTarget* findMonitorFullscreenTarget(Settings& s, std::string_view name, int64_t w, int64_t h) {
    // Dropping const is allowed here because s itself was passed as non-const.
    return const_cast<MonitorFullscreenTarget*>(findTarget(s, name, w, h));
}

// True means that settingsPath may be written. If the file has gone in the meantime there is
// nothing left to keep, and the pending flag is dropped.
bool Manager::keepCorruptSettings() {
    if (!settingsCorruptPending) return true;
    if (!opts.Files.exists(settingsPath)) {
        settingsCorruptPending = false;
        return true;
    }
    if (auto kept = keepCorruptFile(opts.Files, settingsPath); !kept) {
        saveFailed(true, SaveTroubleCause::Unreadable,
                   Sprintf("[SAVE] not saving settings: could not keep the unreadable file: %v", kept.error()));
        return false;
    }
    settingsCorruptPending = false;
    return true;
}

// Writes settings without taking mu, which relies on being called during construction, before the
// worker starts. A missing file is a first run and leaves the defaults in place without any
// message.
void Manager::loadSettingsForPlatform(std::string_view platform) {
    auto bytes = opts.Files.readFile(settingsPath);
    if (!bytes && !bytes.error().Is(ErrTooLarge)) {
        if (bytes.error().Is(ErrNotExist)) return;
        // Kept as it is and never written over: the defaults hold for this run.
        settingsUnreadable = true;
        log::Printf("[SAVE] settings file unreadable, keeping it and not saving settings: %v", bytes.error());
        return;
    }
    Settings s;
    Result<void> decoded = bytes ? decodeSettings(*bytes, s) : Result<void>(Fail(bytes.error()));
    std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    if (auto& d = decoded; !d) {
        log::Printf("[SAVE] settings unmarshal error: %v", d.error());
        // A member of the wrong type costs only that member: the others are
        // kept and it takes its first-run value.
        std::optional<settingsRepair> repair = bytes ? repairSettingsMembers(*bytes, settings) : std::nullopt;
        Settings repaired;
        if (repair && decodeSettings(repair->doc.dump(), repaired)) {
            for (const auto& [key, why] : repair->bad)
                log::Printf("[SAVE] settings field %q reset to its default: %v", key, why);
            s = std::move(repaired);
            text = repair->doc.dump();
            std::string fields;
            for (const auto& [key, why] : repair->bad) fields += (fields.empty() ? "\"" : ", \"") + key + "\"";
            settingsRepairNotice = fields;
        }
        // The file is kept beside before any save replaces it; until it is,
        // settings are not written.
        settingsCorruptPending = true;
        // If the file cannot be moved now, the flag stays set and saveSettings tries again later.
        // The repaired values still serve this run; only the immediate write is skipped.
        const bool kept = keepCorruptSettings();
        if (!repair) return;
        // The repaired settings are written at once, once the bad file is kept.
        settingsRepairWrite = kept;
    }
    // The decoded struct cannot show whether a member was absent or stored as 0, so the text is
    // parsed once more. An absent hdr_darkness becomes 100, while a stored 0 is kept.
    try {
        auto obj = nlohmann::json::parse(text);
        if (obj.is_object()) {
            if (!obj.contains("hdr_brightness")) s.HDRBrightness = 100;
            if (!obj.contains("hdr_darkness")) s.HDRDarkness = 100;
            if (!obj.contains("ui_scale")) s.UIScale = 100;
        }
    } catch (const nlohmann::json::exception&) {
    }
    s.UIScale = normalizeUIScale(s.UIScale);
    migrateDisplaySettings(s);
    if (platform == "ios" && s.GraphicsPreset >= 1 && s.GraphicsPreset <= 3 &&
        (s.AAMode == 1 || (s.AAMode == 0 && s.FXAAEnabled))) {
        s.AAMode = 4;
        s.FXAAEnabled = false;
    }
    settings = std::move(s);
    settingsLoaded = true;
}

// The two halves take their locks one after the other, so saveMu is free again before
// settingsSaveMu is taken.
void Manager::PreparePersistence() {
    {
        std::lock_guard sl(saveMu);
        preparePersistenceLocked();
    }
    prepareSettingsPersistence();
}

// The caller holds saveMu, because the profile encoder prepared here is the one doSave uses.
// loadLocalProfile already has that lock and therefore calls this form and not PreparePersistence.
void Manager::preparePersistenceLocked() {
    std::unique_lock l(mu);
    if (hermetic || fixtureMode.load() || activeSlot < 0) return;
    if (data) reserveProgressCapacityLocked(0, 0);
    if (!profileEnc) profileEnc = newProfileEncoder();
    auto [t, i] = progressRootKeyCapacityLocked(0, 0);
    profileEnc->reserveRootKeys(t, i);
    profileEnc->prepare(data.get());
}

void Manager::prepareSettingsPersistence() {
    std::lock_guard sl(settingsSaveMu);
    std::shared_lock l(mu);
    if (hermetic) return;
    if (!settingsEnc) settingsEnc = newSettingsEncoder();
    settingsEnc->prepareSettings(&settings);
}

// ---- profile slots ----

std::string Manager::ProfilePath(int slot) const { return joinPath(saveDir, Sprintf("profile_%d.json", slot + 1)); }

bool Manager::IsProfileLoaded() const {
    std::shared_lock l(mu);
    return activeSlot >= 0;
}

int Manager::GetActiveSlot() const {
    std::shared_lock l(mu);
    return activeSlot;
}

// A copy made under the lock: the caller may read it at leisure, and changing it does not touch
// the live profile.
PlayerData Manager::ProfileSnapshot() const {
    std::shared_lock l(mu);
    return *data;
}

// Hands the notice over once; later calls get an empty string until another repair sets it.
std::string Manager::TakeSettingsRepairNotice() {
    std::unique_lock l(mu);
    return std::exchange(settingsRepairNotice, std::string());
}

Settings Manager::SettingsSnapshot() const {
    std::shared_lock l(mu);
    return settings;
}

// Switching away from a profile writes its pending changes first, so that a
// change made just before the switch is never dropped.
void Manager::flushBeforeSwitch() {
    bool active = false;
    {
        std::shared_lock l(mu);
        active = activeSlot >= 0 && !fixtureMode.load() && !hermetic;
    }
    // Runs after mu is released, since doSave takes saveMu and then mu. It must also come before
    // the switch: doSave writes whatever data and path are current, so the old changes would
    // otherwise have no way to disk.
    if (active && saveRequested.load() != saveCompleted.load()) (void)flushCurrent();
}

Result<void> Manager::LoadProfile(int slot) {
    if (slot < 0 || slot > 2) return Fail(Errorf("invalid profile slot %d", slot));
    if (hermetic) {
        std::shared_ptr<PlayerData> rec;
        {
            std::unique_lock l(mu);
            auto it = hermeticSlots.find(slot);
            if (it != hermeticSlots.end()) {
                // The slot table and the active profile share this one object, so progress made in
                // a hermetic slot is still there when the slot is loaded again.
                rec = it->second;
                log::Printf("[SAVE] Hermetic: reactivated in-memory profile in slot %d", slot);
            } else {
                rec = std::make_shared<PlayerData>(defaultPlayerData());
                hermeticSlots[slot] = rec;
                log::Printf("[SAVE] Hermetic: created in-memory profile in slot %d", slot);
            }
        }
        activateLoadedProfile(slot, "", rec);
        return Ok();
    }
    flushBeforeSwitch();
    auto out = loadLocalProfile(slot);
    if (!out) return Fail(out.error());
    // Called after loadLocalProfile has returned and so released saveMu. The created flag goes
    // with it, as a fresh local profile has no progress of its own to weigh.
    if (syncProfileFromCloud(slot, out->created)) {
        log::Printf("[SAVE] Loaded profile slot %d from cloud-backed local state", slot);
    } else if (out->restored) {
        log::Printf("[SAVE] Recovered profile slot %d from backup", slot);
    } else if (out->created) {
        log::Printf("[SAVE] Created new profile in slot %d", slot);
    } else {
        log::Printf("[SAVE] Loaded profile slot %d from %s", slot, ProfilePath(slot));
    }
    return Ok();
}

Result<Manager::LoadOutcome> Manager::loadLocalProfile(int slot) {
    // Held across reading, recovery and activation, so no save can replace the file between these
    // steps.
    std::lock_guard sl(saveMu);
    LoadOutcome out;
    std::string file = ProfilePath(slot);
    auto bytes = opts.Files.readFile(file);
    // An oversized file is damaged like one that does not decode; any other
    // failed read leaves the slot unusable and the file as it is.
    const bool tooLarge = !bytes && bytes.error().Is(ErrTooLarge);
    if (!bytes && !bytes.error().Is(ErrNotExist) && !tooLarge) {
        return Fail(Errorf("read profile %d: %w", slot, bytes.error()));
    }
    auto rec = std::make_shared<PlayerData>();
    Result<void> decoded = Ok();
    if (bytes) decoded = decodePlayerData(*bytes, *rec);
    else if (tooLarge) decoded = Fail(bytes.error());
    // A missing file and a damaged one both try the backups but differ when there are none: a
    // missing file becomes a new profile, while a damaged one fails the load, so that a new game
    // is not started over it.
    if (!bytes || !decoded) {
        auto rec2 = tryRecoverProfile(file);
        if (!rec2) return Fail(Errorf("recover profile %d: %w", slot, rec2.error()));
        if (*rec2) {
            *rec = std::move(**rec2);
            out.restored = true;
        } else if (bytes || tooLarge) {
            return Fail(Errorf("profile %d unmarshal: %w", slot, decoded.error()));
        } else {
            *rec = defaultPlayerData();
            out.created = true;
        }
    }
    if (rec->Version < 2) rec->Version = 2;
    activateLoadedProfile(slot, file, rec);
    preparePersistenceLocked();
    return out;
}

// Tries the generations from newest to oldest and takes the first that decodes. An empty optional
// means that none was usable; an error means that one exists but could not be read, which ends the
// search instead of settling for an older one.
Result<std::optional<PlayerData>> Manager::tryRecoverProfile(const std::string& file) {
    auto& f = opts.Files;
    for (int n = 1; n <= 3; ++n) {
        std::string backup = file + "." + std::to_string(n);
        auto bytes = f.readFile(backup);
        if (!bytes) {
            // An oversized backup is damaged like one that does not decode.
            if (bytes.error().Is(ErrNotExist) || bytes.error().Is(ErrTooLarge)) continue;
            return Fail(Errorf("read backup %s: %w", backup, bytes.error()));
        }
        PlayerData p;
        if (!decodePlayerData(*bytes, p)) continue;
        // The corrupt file is kept beside the restored one; if it cannot be
        // moved, it stays in place and the next save backs it up first.
        if (f.exists(file)) {
            if (auto kept = keepCorruptFile(f, file); !kept) {
                log::Printf("[SAVE] could not keep corrupt profile %s: %v", file, kept.error());
                return std::optional<PlayerData>(std::move(p));
            }
        }
        std::string tmp = file + ".tmp";
        // The backup's own bytes are put back under the main name. A failure here does not fail
        // the recovery: the profile is in memory, and the next save writes it.
        if (!f.writeAndSync(tmp, *bytes, 0644) || !f.renameFile(tmp, file)) (void)f.removeFile(tmp);
        return std::optional<PlayerData>(std::move(p));
    }
    return std::optional<PlayerData>();
}

// Data, slot and path change together under one lock, so a save sees either the old profile with
// its path or the new one with its own. initMaps takes mu itself and must stay outside the block.
void Manager::activateLoadedProfile(int slot, const std::string& path, std::shared_ptr<PlayerData> p) {
    {
        std::unique_lock l(mu);
        data = std::move(p);
        activeSlot = slot;
        filePath = path;
    }
    initMaps();
}

// The repairs every activated profile receives; true when the tower unlock
// changed something that must be saved.
bool normalizeProfile(PlayerData& p, LedgerNormalizers& ledgers) {
    bool unlocked = false;
    ledgers.initCoopProgressLocked(p);
    ledgers.initVersusCareerLocked(p);
    if (p.Version < 2) p.Version = 2;
    if (!p.UnlockedTowers) {
        p.UnlockedTowers.emplace();
        (*p.UnlockedTowers)["pulse"] = true;
        (*p.UnlockedTowers)["missile"] = true;
    }
    // The loops further down dereference these maps without a check, so each map they use has to
    // be present before they run.
    ensureMap(p.UnlockedSkills);
    ensureMap(p.ActiveModes);
    ensureMap(p.TargetingModes);
    ensureMap(p.TargetingFilters);
    ensureMap(p.CompletedLevels);
    ensureMap(p.HighScores);
    ensureMap(p.EndlessHighWaves);
    ensureMap(p.EndlessHighScores);
    ensureMap(p.DailyTrialWaves);
    ensureMap(p.DailyTrialScores);
    ensureMap(p.StarRatings);
    ensureMap(p.SeenEnemies);
    ensureMap(p.HeardMusic);
    ensureMap(p.SeenTransmissions);
    ensureMap(p.SeenSynergies);
    ensureMap(p.SynergyXP);
    ensureMap(p.SynergyPlusSeen);
    ensureMap(p.SeenCorruptions);
    ensureMap(p.StarUpgrades);
    ensureMap(p.Achievements);
    ensureMap(p.AchievementProgress);
    ensureMap(p.MasteryCompleted);
    ensureMap(p.MasteryPerks);
    ensureMap(p.GauntletCompleted);
    ensureMap(p.CompletedChallenges);
    ensureMap(p.DifficultyCompleted);
    ensureMap(p.DifficultyHighScores);
    ensureMap(p.DifficultyStars);
    ensureMap(p.CustomHighScores);
    ensureMap(p.CustomStarRatings);
    ensureMap(p.CustomBestWaves);
    ensureMap(p.RogueArchetypeStats);
    if (!p.LifetimeStats) p.LifetimeStats.emplace();
    ensureMap(p.LifetimeStats->TowerUsageCounts);
    ensureMap(p.LifetimeStats->TowerDamageDealt);
    ensureMap(p.LifetimeStats->EnemyKillCounts);
    ensureMap(p.LifetimeStats->ModeStat);
    // Slot types and targeting modes outside their ranges would reach play
    // as abilities and modes that do not exist; they are dropped.
    for (auto& t : p.ARIASlots) {
        if (t < 0 || t > 6) t = 0;
    }
    std::erase_if(*p.TargetingModes, [](const auto& e) { return e.second < 0 || e.second > 8; });
    boundStarMap(p.StarRatings);
    boundStarMap(p.DifficultyStars);
    boundStarMap(p.CustomStarRatings);
    // This map is not created above; boundStarMap passes over one that is absent.
    boundStarMap(p.MazeStarRatings);
    int64_t highest = 0;
    for (const auto& [lvl, _] : *p.CompletedLevels) {
        if (!derivableLevel(lvl)) continue;  // kept as it is, but derives nothing
        highest = std::max(highest, lvl);
        // The old per-level records are carried into the difficulty records as tier 1: level 5
        // becomes key 21. Values there are only raised, so a better result already stored under
        // the key stays, and repeating this on each load changes nothing.
        int64_t k = lvl * 4 + 1;
        (*p.DifficultyCompleted)[k] = true;
        auto star = p.StarRatings->find(lvl);
        if (star != p.StarRatings->end() && star->second > 0) {
            auto& ds = (*p.DifficultyStars)[k];
            if (star->second > ds) ds = star->second;
        }
        auto hs = p.HighScores->find(lvl);
        if (hs != p.HighScores->end() && hs->second > 0) {
            auto& dh = (*p.DifficultyHighScores)[k];
            if (hs->second > dh) dh = hs->second;
        }
    }
    (*p.UnlockedTowers)["pulse"] = true;
    (*p.UnlockedTowers)["missile"] = true;
    // The argument is the level after the highest completed one: finishing 5 asks for what level 6
    // opens. Only this step decides the return value; the other repairs are made again on each
    // load and request no save themselves.
    if (highest > 0) unlocked = ledgers.autoUnlockTowersLocked(p, highest + 1);
    auto rp = p.SeenTransmissions->find("reprise_intro_complete");
    if (rp != p.SeenTransmissions->end() && rp->second) {
        auto& st = (*p.StarUpgrades)["star_rp_1"];
        st = true;
    }
    return unlocked;
}

void Manager::initMaps() {
    bool unlocked = false;
    {
        std::unique_lock l(mu);
        // The write lock is held for the whole pass, because normalizeProfile changes the profile
        // in place. The revision rises even without repairs, since a different profile is now
        // active.
        unlocked = normalizeProfile(*data, *opts.Ledgers);
        presentationRevision.fetch_add(1);
    }
    // Outside the block, and only for new unlocks, so merely opening a profile does not ask for a
    // write.
    if (unlocked) requestSave();
}

// Describes a slot without activating or repairing it: the file is decoded into a local profile,
// and a damaged one is reported, not restored. LoadProfile does the recovery.
ProfileSummary Manager::PeekProfile(int slot) const {
    ProfileSummary empty;
    empty.Slot = slot;
    if (slot < 0 || slot > 2) return empty;
    if (hermetic) {
        std::shared_lock l(mu);
        auto it = hermeticSlots.find(slot);
        if (it == hermeticSlots.end()) return empty;
        auto s = summarizeProfile(*it->second, slot);
        s.Exists = true;
        return s;
    }
    auto bytes = opts.Files.readFile(ProfilePath(slot));
    // A file that is there but cannot be used is shown as damaged, not as
    // an empty slot that invites a new game over it.
    if (!bytes) {
        empty.Damaged = !bytes.error().Is(ErrNotExist);
        // Only an oversized file is restored; one that cannot be read fails the load.
        empty.Restorable = bytes.error().Is(ErrTooLarge) && hasBackup(opts.Files, ProfilePath(slot));
        if (empty.Damaged) {
            // No file can be in a folder that is not one: that slot never had progress here.
            // Nor does a pipe, a device or a folder in the file's place hold any.
            std::error_code ec;
            const bool folder = fs::is_directory(saveDir, ec);
            empty.Problem = !folder                           ? "SAVE FOLDER IS NOT A FOLDER"
                            : bytes.error().Is(ErrTooLarge)   ? "SAVE FILE TOO LARGE"
                                                              : "SAVE FILE CANNOT BE READ";
            empty.ProgressKept = folder && !bytes.error().Is(ErrNotRegular);
        }
        return empty;
    }
    PlayerData p;
    if (auto d = decodePlayerData(*bytes, p); !d) {
        log::Printf("[SAVE] PeekProfile slot %d unmarshal error: %v", slot, d.error());
        empty.Damaged = true;
        empty.Restorable = hasBackup(opts.Files, ProfilePath(slot));
        // With a backup at hand the slot is shown as restorable and no problem text is set.
        if (!empty.Restorable) empty.Problem = "SAVE FILE DAMAGED, NO BACKUP";
        empty.ProgressKept = true;
        return empty;
    }
    auto s = summarizeProfile(p, slot);
    s.Exists = true;
    return s;
}

void Manager::CreateProfile(int slot) {
    auto rec = std::make_shared<PlayerData>(defaultPlayerData());
    if (hermetic) {
        {
            std::unique_lock l(mu);
            hermeticSlots[slot] = rec;
        }
        activateLoadedProfile(slot, "", rec);
        log::Printf("[SAVE] Hermetic: created in-memory profile in slot %d", slot);
        return;
    }
    flushBeforeSwitch();
    // The profile is active in memory before its file exists, so the path is set here and a later
    // save creates the file.
    activateLoadedProfile(slot, ProfilePath(slot), rec);
    PreparePersistence();
    if (syncProfileFromCloud(slot, true)) {
        log::Printf("[SAVE] Applied cloud save to new profile slot %d", slot);
    } else {
        log::Printf("[SAVE] Created new profile in slot %d", slot);
    }
}

void Manager::UnloadProfile() {
    (void)flushCurrent();
    // Taken after the flush, which needs mu for itself. From here on a slot of -1 makes doSave
    // write nothing, so the default profile put in place cannot reach the old file.
    std::unique_lock l(mu);
    activeSlot = -1;
    data = std::make_shared<PlayerData>(defaultPlayerData());
    presentationRevision.fetch_add(1);
}

// The caller holds mu exclusively. Setting the slot to -1 is what stops later saves from
// recreating a deleted file.
void Manager::resetLocked() {
    activeSlot = -1;
    data = std::make_shared<PlayerData>(defaultPlayerData());
    presentationRevision.fetch_add(1);
}

// Files are renamed, not erased. The cloud marker is written before the local file moves, so an
// interruption between the two still leaves a record that the cloud copy has to go. If the move
// fails, the marker is removed again, unless it was there from an earlier delete.
Result<void> Manager::DeleteProfile(int slot) {
    if (slot < 0 || slot > 2) return Fail(Errorf("invalid profile slot %d", slot));
    if (hermetic) {
        std::unique_lock l(mu);
        hermeticSlots.erase(slot);
        if (activeSlot == slot) resetLocked();
        log::Printf("[SAVE] Hermetic: deleted in-memory profile slot %d", slot);
        return Ok();
    }
    // Held to the end, so the worker cannot write the profile back between the rename and
    // resetLocked.
    std::lock_guard sl(saveMu);
    auto cs = getCloudSync();
    auto& f = opts.Files;
    std::string file = ProfilePath(slot);
    std::error_code ec;
    bool exists = fs::exists(file, ec);
    if (ec) return Fail(Errorf("inspect profile %d before delete: %w", slot, Error(ec.message())));
    if (!exists) return Ok();
    std::string tomb = file + ".cloud-delete";
    bool hadTomb = fs::exists(tomb, ec);
    if (ec) return Fail(Errorf("inspect cloud-delete tombstone for profile %d: %w", slot, Error(ec.message())));
    if (auto w = markCloudDeletePending(slot); !w) return Fail(Errorf("delete profile %d: %w", slot, w.error()));
    if (cs) cs->bumpDeleteEpoch(slot);
    std::string stamp = localStamp();
    std::string moved = file + ".deleted." + stamp;
    if (auto r = f.renameFile(file, moved); !r) {
        if (!hadTomb) (void)f.removeFile(tomb);
        return Fail(Errorf("delete profile %d: %w", slot, r.error()));
    }
    log::Printf("[SAVE] Deleted profile slot %d -> %s", slot, moved);
    // The backups move as well; left in place, they would let the next LoadProfile restore the
    // deleted profile, since a missing file also looks for backups.
    for (int n = 1; n <= 3; ++n) {
        std::string b = file + "." + std::to_string(n);
        if (f.exists(b)) (void)f.renameFile(b, b + ".deleted." + stamp);
    }
    {
        std::unique_lock l(mu);
        if (activeSlot == slot) resetLocked();
    }
    // The local delete is done by this point. An error from here means that the cloud delete is
    // still queued, not that the profile is back.
    if (cs) {
        std::lock_guard ol(cs->opMu);
        if (auto r = cs->retryPendingDeleteLocked(slot); !r) {
            log::Printf("[CLOUD] delete slot %d remains queued: %v", slot, r.error());
            return Fail(r.error());
        }
    }
    return Ok();
}

std::string Manager::cloudDeleteTombstonePath(int slot) const { return ProfilePath(slot) + ".cloud-delete"; }

namespace {

// The current UTC time as RFC 3339 with up to nine fraction digits.
std::string rfc3339NanoUTC() {
    auto now = std::chrono::system_clock::now();
    auto secs = std::chrono::floor<std::chrono::seconds>(now);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - secs).count();
    std::time_t t = std::chrono::system_clock::to_time_t(secs);
    std::tm tm = UtcTime(t);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string out = buf;
    // The fraction is padded to nine digits and then loses its trailing zeros: 120000000 ns gives
    // .120000000 and then .12. The loop ends because a non-zero count has a digit other than 0. A
    // whole second gets no fraction.
    if (nanos > 0) {
        char frac[24];
        std::snprintf(frac, sizeof frac, ".%09lld", static_cast<long long>(nanos));
        std::string f = frac;
        while (f.back() == '0') f.pop_back();
        out += f;
    }
    return out + "Z";
}

}  // namespace

Result<void> Manager::markCloudDeletePending(int slot) {
    auto& f = opts.Files;
    std::string tomb = cloudDeleteTombstonePath(slot);
    std::string tmp = tomb + ".tmp";
    // Written and synced under a temporary name first, so the marker appears under its real name
    // only when it is complete.
    if (auto w = f.writeAndSync(tmp, rfc3339NanoUTC() + "\n", 0600); !w) {
        (void)f.removeFile(tmp);
        return Fail(Errorf("persist cloud-delete tombstone: %w", w.error()));
    }
    if (auto r = f.renameFile(tmp, tomb); !r) {
        (void)f.removeFile(tmp);
        return Fail(Errorf("commit cloud-delete tombstone: %w", r.error()));
    }
    return Ok();
}

// ---- migrations ----

void Manager::handleMigration() {
    // Copies a save from the old folder in the home directory into the save folder, where
    // migrateToProfiles picks it up. A save already there wins, and an empty Home switches the
    // step off.
    if (opts.Home.empty()) return;
    auto& f = opts.Files;
    std::string dst = joinPath(saveDir, "save.json");
    if (f.exists(dst)) return;
    std::string cand = (fs::path(opts.Home) / ".quarl_bastion" / "save.json").string();
    if (!f.exists(cand)) return;
    auto bytes = f.readFile(cand);
    if (!bytes) return;
    std::error_code ec;
    fs::create_directories(saveDir, ec);
    if (ec) return;
    if (!f.writeFile(dst, *bytes, 0644)) return;
    // The copy is read back and compared byte for byte before the original is removed, so any
    // doubt leaves the original where it was.
    auto back = f.readFile(dst);
    if (!back || *back != *bytes) return;
    (void)f.removeFile(cand);
    fs::remove(fs::path(cand).parent_path(), ec);  // only when empty
}

// The old single file held both the profile and the settings, so the same bytes are decoded twice,
// once as each. An existing profile_1.json means that slot is taken, and nothing is done. Both
// parts must decode before the first file is written.
void Manager::migrateToProfiles() {
    auto& f = opts.Files;
    std::string legacy = joinPath(saveDir, "save.json");
    std::string profile1 = joinPath(saveDir, "profile_1.json");
    if (!f.exists(legacy) || f.exists(profile1)) return;
    log::Printf("[SAVE] Migrating save.json to profile system...");
    auto bytes = f.readFile(legacy);
    if (!bytes) {
        log::Printf("[SAVE] migration read error: %v", bytes.error());
        return;
    }
    PlayerData p = defaultPlayerData();
    if (auto d = decodePlayerData(*bytes, p); !d) {
        log::Printf("[SAVE] migration unmarshal player data error: %v", d.error());
        return;
    }
    Settings s = defaultSettings();
    if (auto d = decodeSettings(*bytes, s); !d) {
        log::Printf("[SAVE] migration unmarshal settings error: %v", d.error());
        return;
    }
    profileEncoder enc = newProfileEncoder();
    auto pb = enc.encode(&p);
    if (!pb) {
        log::Printf("[SAVE] migration marshal profile error: %v", pb.error());
        return;
    }
    if (auto w = f.writeFile(profile1, *pb, 0644); !w) {
        log::Printf("[SAVE] migration write profile error: %v", w.error());
        return;
    }
    // The same encoder serves both parts. pb is only a view, so the profile has to be written
    // before this second encoding.
    auto sb = enc.encodeSettings(&s);
    if (!sb) {
        log::Printf("[SAVE] migration marshal settings error: %v", sb.error());
        return;
    }
    if (auto w = f.writeFile(settingsPath, *sb, 0644); !w) {
        log::Printf("[SAVE] migration write settings error: %v", w.error());
        return;
    }
    (void)f.renameFile(legacy, legacy + ".migrated." + localStamp());
    // The numbered backups take the new profile's name, which is where tryRecoverProfile looks for
    // them.
    for (int n = 1; n <= 3; ++n) {
        std::string b = legacy + "." + std::to_string(n);
        if (f.exists(b)) (void)f.renameFile(b, profile1 + "." + std::to_string(n));
    }
    log::Printf("[SAVE] Migration complete: save.json -> profile_1.json + settings.json");
}

}  // namespace hw::save
