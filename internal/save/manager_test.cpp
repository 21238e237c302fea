/*
 * Runs the save manager against real files in a temporary folder, with the worker's clock and the
 * low-level file calls replaced by hooks. The SaveDir fixture fills an options value, a test may
 * change it, and make() then builds a manager from it, so changes to the options come before
 * make(). Tests save directly through FlushNow or flushCurrent, or let the worker save by moving
 * the clock, and then read the files back. Faults come from flags the hooks look at, or from odd
 * files put where a save belongs. The cloud tests add a provider that lives in memory.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <map>
#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

#include "internal/core/log.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/core/testing/special_files.hpp"
#include "internal/save/decode.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using hw::testing::LogCapture;

// The save worker's clock, moved by the test alone.
class ManualClock {
public:
    // The count is in steady_clock's own unit and starts at zero, so the first time handed out is
    // the clock's epoch and later ones depend on Advance alone.
    std::chrono::steady_clock::time_point Now() const {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks.load()));
    }
    // The milliseconds are converted to steady_clock's unit before they are added. Where that unit
    // is the nanosecond, 20 ms adds 20,000,000 ticks.
    void Advance(std::chrono::milliseconds d) {
        ticks.fetch_add(std::chrono::duration_cast<std::chrono::steady_clock::duration>(d).count());
    }

private:
    // Atomic because the test thread adds to it while the save worker may be reading the time.
    std::atomic<std::chrono::steady_clock::rep> ticks{0};
};

// Whether the file system keeps POSIX permission bits (Windows keeps none:
// every file reads as open to the group).
bool keepsPermissionBits(const fs::path& dir) {
    fs::path probe = dir / "permission-probe";
    // The unnamed stream closes at the end of this statement, so the file exists and is complete
    // before its permissions are changed.
    std::ofstream(probe) << "x";
    std::error_code ec;
    fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_write, ec);
    // The file was asked to be 0600. If the group can still read it, the file system ignored the
    // request, and an error while setting the bits counts as not kept too.
    bool kept = !ec && (fs::status(probe).permissions() & fs::perms::group_read) == fs::perms::none;
    fs::remove(probe, ec);
    return kept;
}

// The hooks set up here capture the fixture itself, so a manager must not outlive it. The tests
// hold their managers in locals, which are gone before TearDown removes the folder.
class SaveDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps test programs running side by side apart, and the counter does the
        // same for the tests within one process.
        static std::atomic<int> n{0};
        dir = fs::temp_directory_path() /
              ("hw_save_" + std::to_string(::getpid()) + "_" + std::to_string(n.fetch_add(1)));
        // A process ID can come round again, so a folder left by an earlier run is cleared before
        // it could pass for this test's saves.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The worker writes only when a test moves its clock.
        opts.Timing = {20ms, 10s, [this] { return clock.Now(); }};
        // The plain operations are copied before the hooks replace them. The hooks forward to this
        // copy; forwarding to opts.Files would make them call themselves without end.
        base = opts.Files;
        opts.Files.writeAndSync = [this](const std::string& p, std::string_view b, int perm) -> Result<void> {
            // The count goes up before the failure flag is looked at, so refused attempts count as
            // well. Settings writes are left out because their path has no "profile_" in it.
            if (p.find("profile_") != std::string::npos) profileWrites.fetch_add(1);
            // Returning before the real call means that a refused write leaves no temporary file
            // of its own behind.
            if (failSyncWrite.load()) return Fail(Error("no space left on device"));
            return base.writeAndSync(p, b, perm);
        };
        opts.Files.renameFile = [this](const std::string& a, const std::string& b) -> Result<void> {
            // Only a rename from a .tmp file is refused, which is the step that puts new content
            // in place. Renames of other files, such as backups, still go through.
            if (failRename.load() && a.ends_with(".tmp")) return Fail(Error("rename refused"));
            return base.renameFile(a, b);
        };
    }
    void TearDown() override { fs::remove_all(dir); }

    // Tests that need other timing, hooks or content counts change opts before they call this.
    std::unique_ptr<Manager> make(bool hermetic = false) { return Manager::newManagerWithDir(dir.string(), hermetic, opts); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // A missing file reads as an empty string and raises no error, so a test that cares about the
    // difference also asks exists().
    std::string read(const std::string& name) const {
        std::ifstream f(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Binary mode keeps the bytes as given, and an existing file is cut to nothing first. The
    // stream closes with the statement, so the file is complete on return.
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir / name, std::ios::binary) << text; }
    bool exists(const std::string& name) const { return fs::exists(dir / name); }
    // Text that does not decode fails the test without stopping it, and the number returned is
    // then whatever the player data holds at that point.
    static int64_t crystalsOf(const std::string& text) {
        PlayerData p;
        EXPECT_TRUE(decodePlayerData(text, p).has_value());
        return p.Crystals;
    }

    // Moves the worker's clock and waits until the worker has acted on it.
    void advance(Manager& m, std::chrono::milliseconds d) {
        // The clock has to move before the wait, or the wait could end on the old time. Without
        // the wait, a check of profileWrites could run before the worker has acted.
        clock.Advance(d);
        m.AwaitWorkerSawClock();
    }

    ManualClock clock;
    fs::path dir;
    Manager::Options opts;
    // The file operations as they were before SetUp put its hooks in. A test with a hook of its
    // own can forward here to get past the flags.
    FileOps base;
    // Counts attempts to write a file with "profile_" in its path. Tests compare it with a value
    // taken earlier, since setup steps write too.
    std::atomic<int> profileWrites{0};
    std::atomic<bool> failSyncWrite{false};
    std::atomic<bool> failRename{false};
};

TEST_F(SaveDir, FirstRunSettingsAndNewProfile) {
    LogCapture logs;
    auto m = make();
    EXPECT_FALSE(m->HasSavedSettings());
    m->SetMusicVolume(80);  // writes the settings file at once
    // The test sets 80, which is also the first-run volume, so the file must equal the encoded
    // defaults. It also shows that the setter writes the file even when the value does not change.
    EXPECT_EQ(read("settings.json"), [] {
        auto e = newSettingsEncoder();
        Settings s = defaultSettings();
        // The text is copied into a string of its own, so nothing returned depends on the local
        // encoder or settings.
        return std::string(*e.encodeSettings(&s));
    }());
    // Slots count from 0 and files from 1: slot 0 is profile_1.json and slot 2 is profile_3.json.
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    EXPECT_TRUE(logs.Has("[SAVE] Created new profile in slot 0"));
    // The file is on disk when FlushNow returns. The clock has not moved, so this save does not
    // come from the worker's timing.
    m->FlushNow();
    ASSERT_TRUE(exists("profile_1.json"));
    EXPECT_FALSE(exists("profile_1.json.1"));  // a first save makes no backup
    PlayerData p;
    ASSERT_TRUE(decodePlayerData(read("profile_1.json"), p).has_value());
    EXPECT_EQ(p.Crystals, 0);
    EXPECT_TRUE(p.UnlockedTowers->at("pulse"));
    EXPECT_TRUE(p.UnlockedTowers->at("missile"));
    ASSERT_TRUE(p.LifetimeStats.has_value());
    // The first manager is closed before a second one opens the same folder, so what the second
    // finds is the finished state on disk.
    m->Close();
    auto again = make();
    EXPECT_TRUE(again->HasSavedSettings());
    EXPECT_EQ(again->SettingsSnapshot(), defaultSettings());
}

// The folder and its missing parents are made 0755 whatever the umask leaves.
TEST_F(SaveDir, MissingFoldersAreMade0755) {
    // With the usual mask of 022, a folder asked for as 0777 would come out as 0755 as well and
    // the test would prove nothing. A mask of 0 shows the mode that was really asked for. The mask
    // belongs to the whole process, so it is put back right after the call.
    const mode_t old = ::umask(0);
    const fs::path nested = dir / "a" / "b";
    auto m = Manager::newManagerWithDir(nested.string(), false, opts);
    ::umask(old);
    // Both the parent and the innermost folder are checked, since a mode given to the last folder
    // alone would leave "a" different.
    for (const fs::path& p : {dir / "a", nested})
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms(0755)) << p;
}

TEST_F(SaveDir, EverySaveRotatesTheBackups) {
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    // Each save moves the current file to .1, .1 to .2 and .2 to .3. After saving 1, 2, 3 and 4,
    // the main file holds 4 and the backups hold 3, 2 and 1. The clock stands still, so the worker
    // adds no save that would shift them further.
    for (int i = 1; i <= 4; ++i) {
        m->UpdateProfile([&](PlayerData& p) { p.Crystals = i; });
        m->FlushNow();
    }
    EXPECT_EQ(crystalsOf(read("profile_1.json")), 4);
    EXPECT_EQ(crystalsOf(read("profile_1.json.1")), 3);
    EXPECT_EQ(crystalsOf(read("profile_1.json.2")), 2);
    EXPECT_EQ(crystalsOf(read("profile_1.json.3")), 1);
    // A fifth save drops the first, in the same run as in a later one.
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 5; });
    // The files now hold 5, 4, 3 and 2. The copy with 1 has gone and no .4 is made for it.
    m->FlushNow();
    EXPECT_EQ(crystalsOf(read("profile_1.json.1")), 4);
    EXPECT_EQ(crystalsOf(read("profile_1.json.3")), 2);
    EXPECT_FALSE(exists("profile_1.json.tmp"));
    EXPECT_FALSE(exists("profile_1.json.4"));
    m->Close();
}

TEST_F(SaveDir, FailedWritesLoseNothing) {
    LogCapture logs;
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 7; });
    // flushCurrent tells whether the save succeeded, which FlushNow does not do here, so the fault
    // tests use it.
    ASSERT_TRUE(m->flushCurrent());
    std::string good = read("profile_1.json");

    // A crash between the temporary write and the rename.
    failRename = true;
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 8; });
    // The temporary file is written and then refused its place. The old profile keeps its bytes
    // and the temporary file is cleaned up.
    EXPECT_FALSE(m->flushCurrent());
    EXPECT_TRUE(logs.Has("[SAVE] atomic rename error: rename refused"));
    EXPECT_EQ(read("profile_1.json"), good);
    EXPECT_FALSE(exists("profile_1.json.tmp"));
    // The completed count stays behind the requested one after a failure. That gap is what marks
    // the change to 8 as still unsaved.
    EXPECT_LT(m->SaveCompleted(), m->SaveRequested());  // still pending
    failRename = false;

    // A full disk.
    failSyncWrite = true;
    // Nothing has been updated since the refused rename. This flush tries the same pending change
    // again and meets the second fault.
    EXPECT_FALSE(m->flushCurrent());
    EXPECT_TRUE(logs.Has("[SAVE] temp write error (path=" + path("profile_1.json.tmp") + "): no space left on device"));
    EXPECT_EQ(read("profile_1.json"), good);
    failSyncWrite = false;

    // With both faults gone, the change from before the first failure is written and the counts
    // meet again, with no new update needed.
    EXPECT_TRUE(m->flushCurrent());
    EXPECT_EQ(crystalsOf(read("profile_1.json")), 8);
    EXPECT_EQ(m->SaveCompleted(), m->SaveRequested());
}

TEST_F(SaveDir, UnreadableProfileIsNeverReplaced) {
    LogCapture logs;
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->FlushNow();
    // Something that exists but cannot be read as a file.
    fs::remove(dir / "profile_1.json");
    fs::create_directory(dir / "profile_1.json");
    // A folder with something in it cannot be taken away by a plain remove, so an attempt to clear
    // the path for a new file would fail here.
    write("profile_1.json/keep", "x");
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 3; });
    EXPECT_FALSE(m->flushCurrent());
    EXPECT_TRUE(logs.Has("[SAVE] refusing to replace unreadable profile (path=" + path("profile_1.json") + "): "));
    EXPECT_TRUE(fs::is_directory(dir / "profile_1.json"));
    EXPECT_FALSE(exists("profile_1.json.tmp"));
    // No .1 means that the save was refused before the backups were touched. Rotating first would
    // have moved the unreadable entry into the backup chain.
    EXPECT_FALSE(exists("profile_1.json.1"));
    m->Close();
}

TEST_F(SaveDir, RecoveryFromBackups) {
    LogCapture logs;
    PlayerData p = defaultPlayerData();
    p.Crystals = 11;
    auto e = newProfileEncoder();
    // The encoded bytes are kept so that a restored file can be compared byte for byte, not just
    // by its crystals.
    std::string good(*e.encode(&p));
    {
        // The blocks share one folder on purpose: the next one needs the .1 backup and the
        // .corrupt copy that this one leaves behind.
        SCOPED_TRACE("corrupt main, good .1");
        write("profile_1.json", "{");
        write("profile_1.json.1", good);
        auto m = make();
        ASSERT_TRUE(m->LoadProfile(0).has_value());
        EXPECT_TRUE(logs.Has("[SAVE] Recovered profile slot 0 from backup"));
        EXPECT_EQ(m->ProfileSnapshot().Crystals, 11);
        EXPECT_EQ(read("profile_1.json"), good);
        EXPECT_EQ(read("profile_1.json.corrupt"), "{");  // what was there is kept
        EXPECT_TRUE(logs.Has("[SAVE] kept unreadable "));
    }
    {
        SCOPED_TRACE("corrupt again: an earlier copy is not overwritten");
        write("profile_1.json", "{{");
        auto m = make();
        ASSERT_TRUE(m->LoadProfile(0).has_value());
        EXPECT_EQ(read("profile_1.json.corrupt"), "{");
        // The name .corrupt is taken by the first damaged file, so the second one gets the next
        // free number and both stay available.
        EXPECT_EQ(read("profile_1.json.corrupt.2"), "{{");
    }
    {
        SCOPED_TRACE("missing main, .2 only");
        // Slot 1 has neither a main file nor a .1. The search passes over the missing backup to
        // .2, and the slot is restored instead of being started as a new profile.
        write("profile_2.json.2", good);
        auto m = make();
        ASSERT_TRUE(m->LoadProfile(1).has_value());
        EXPECT_EQ(m->ProfileSnapshot().Crystals, 11);
        EXPECT_EQ(read("profile_2.json"), good);
    }
    {
        SCOPED_TRACE("corrupt main, every backup corrupt");
        write("profile_3.json", "{\"crystals\": \"x\"}");
        write("profile_3.json.1", "[");
        write("profile_3.json.2", "nope");
        write("profile_3.json.3", "{\"version\": 1.5}");
        auto m = make();
        auto r = m->LoadProfile(2);
        ASSERT_FALSE(r.has_value());
        // rfind with position 0 can match at the very start alone, so this tests for a prefix. The
        // error names the main file's own problem, a string where a number belongs, and not what
        // was wrong with the backups.
        EXPECT_EQ(r.error().Message().rfind("profile 2 unmarshal: json: cannot unmarshal string", 0), 0u)
            << r.error().Message();
        // A slot of -1 means that no profile is active.
        EXPECT_EQ(m->GetActiveSlot(), -1);
        // With nothing to put in its place, the damaged file is left where it was and is not moved
        // aside.
        EXPECT_EQ(read("profile_3.json"), "{\"crystals\": \"x\"}");
    }
}

// Runs f on a thread of its own and fails the test, instead of hanging it,
// when it has not returned within a generous bound; a pipe left blocking is
// then opened from this side so that f can end.
template <class F>
void returnsPromptly(F&& f, const fs::path& pipe) {
    // Set by the thread that runs f and read by the one waiting for it, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread t([&] {
        f();
        done = true;
    });
    // Up to 1000 waits of 10 ms give f about ten seconds, and the loop ends as soon as f is done,
    // so a normal run costs little.
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(done.load()) << "blocked on " << pipe;
    // A reader that opens a pipe blocks until some process opens it for writing. Opening it here
    // frees that reader, and closing it again gives an end of file; without this the join below
    // would hang.
    if (!done) std::ofstream(pipe) << "x";
    // The join also makes what f wrote to the caller's variables visible, so results captured by
    // reference may be read once this function returns.
    t.join();
}

// The kinds of hostile file the fault tests put where a save file belongs.
const std::map<std::string, std::function<void(const fs::path&)>, std::less<>>& hostileFiles() {
    // The transparent comparison lets find take a string_view without building a string. The map
    // is made once, on first use, and each maker is given the full path of the file to put in
    // place.
    static const std::map<std::string, std::function<void(const fs::path&)>, std::less<>> kinds = {
        {"a pipe", [](const fs::path& f) { ASSERT_TRUE(hw::testing::MakePipe(f.string())); }},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }},
        {"no permission",
         [](const fs::path& f) {
             // The content is a valid settings file on purpose. If the read got through in spite
             // of the permissions, the volume of 5 would load and the test would notice.
             std::ofstream(f) << R"({"music_volume": 5})";
             fs::permissions(f, fs::perms::none);
         }},
        {"oversized",
         [](const fs::path& f) {
             std::ofstream(f) << "{}";
             // One byte past the limit is the smallest size that must be refused. Growing the file
             // this way fills it with zero bytes without the test having to build that much text.
             fs::resize_file(f, MaxSaveFileBytes + 1);
         }},
        {"nested too deep", [](const fs::path& f) { std::ofstream(f) << std::string(size_t{4} << 20, '['); }},
        {"null", [](const fs::path& f) { std::ofstream(f) << "null"; }},
        {"an array", [](const fs::path& f) { std::ofstream(f) << "[]"; }},
    };
    return kinds;
}

// Empties the folder and puts the named kind of file at name in it; false
// when this system cannot make that kind (pipes on Windows, unreadable
// files as root).
bool freshHostile(const fs::path& dir, std::string_view kind, const std::string& name) {
    // The probe pipe is made in the old folder, which must therefore still exist, and goes away
    // when the folder is emptied below. When false is returned, the earlier content is still
    // there.
    if (kind == "a pipe" && !hw::testing::MakePipe((dir / "probe").string())) return false;
    if (kind == "no permission" && !hw::testing::PermissionBitsBlockReads()) return false;
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The kind must be one of the map's keys, because the result of find is used without a check.
    hostileFiles().find(kind)->second(dir / name);
    return true;
}

// What a profile file that cannot be used does: kinds that cannot be read
// are kept in place, and damaged ones are moved aside and restored.
TEST_F(SaveDir, HostileProfileFiles) {
    PlayerData p = defaultPlayerData();
    p.Crystals = 11;
    auto e = newProfileEncoder();
    const std::string good(*e.encode(&p));
    struct Case {
        const char* name;
        bool recovers;  // else the load fails and the file stays as it is
    };
    const Case cases[] = {
        {"a pipe", false},  {"a folder", false}, {"no permission", false}, {"oversized", true},
        {"nested too deep", true}, {"null", true}, {"an array", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!freshHostile(dir, c.name, "profile_1.json")) continue;
        const fs::path file = dir / "profile_1.json";
        // This has to follow freshHostile, which empties the folder. With a good backup in place,
        // a failed load can be put down to the kind of file alone.
        write("profile_1.json.1", good);
        LogCapture logs;
        auto m = make();
        // A plain open of the pipe would wait for a writer for good, so the first peek and the
        // load run under a time limit.
        returnsPromptly([&] { EXPECT_TRUE(m->PeekProfile(0).Damaged); }, file);
        // A good backup is present in each case, yet a restore is offered just for files that
        // could be read and turned out damaged. What cannot be read at all may still hold
        // progress, so it is not replaced.
        EXPECT_EQ(m->PeekProfile(0).Restorable, c.recovers);
        EXPECT_FALSE(m->PeekProfile(0).Exists);
        Result<void> r;
        // The result is assigned on the helper thread and looked at after the join inside
        // returnsPromptly.
        returnsPromptly([&] { r = m->LoadProfile(0); }, file);
        if (c.recovers) {
            ASSERT_TRUE(r.has_value()) << r.error().Message();
            EXPECT_EQ(m->ProfileSnapshot().Crystals, 11);
            EXPECT_EQ(read("profile_1.json"), good);
            EXPECT_TRUE(exists("profile_1.json.corrupt"));
            EXPECT_TRUE(logs.Has("[SAVE] Recovered profile slot 0 from backup"));
        } else {
            ASSERT_FALSE(r.has_value());
            // A failed read and a failed decode have different prefixes: "read profile 0: " here,
            // "profile 0 unmarshal: " for content that was read but could not be used.
            EXPECT_EQ(r.error().Message().rfind("read profile 0: ", 0), 0u) << r.error().Message();
            EXPECT_EQ(m->GetActiveSlot(), -1);
            EXPECT_FALSE(exists("profile_1.json.corrupt"));
            EXPECT_EQ(read("profile_1.json.1"), good);
        }
        std::error_code ignored;
        // The owner's rights come back before Close, so that from here on it is the manager's own
        // state, and not the permissions, that keeps the file from being replaced.
        fs::permissions(file, fs::perms::owner_all, ignored);
        m->Close();
        // In the recovered cases the main file already equals the good bytes, so a save by Close
        // that rotates it into .1 leaves the same content there.
        EXPECT_EQ(read("profile_1.json.1"), good);  // the good backup is never rotated away

        // With no backup, the card promises no restore and the file is kept.
        if (!freshHostile(dir, c.name, "profile_1.json")) continue;
        auto bare = make();
        EXPECT_TRUE(bare->PeekProfile(0).Damaged);
        EXPECT_FALSE(bare->PeekProfile(0).Restorable);
        auto failed = bare->LoadProfile(0);
        ASSERT_FALSE(failed.has_value());
        // Even the kinds that a backup could repair are not moved aside here. Moving the file away
        // with nothing to restore would leave the slot looking empty.
        EXPECT_FALSE(exists("profile_1.json.corrupt"));
        fs::permissions(file, fs::perms::owner_all, ignored);
        bare->Close();
    }
}

TEST_F(SaveDir, DamagedProfileWithoutBackupsIsKept) {
    // These are all valid JSON but not objects, so the parser accepts them and the refusal has to
    // come from the check on the kind of document.
    for (const char* text : {"null", "7", "\"x\""}) {
        SCOPED_TRACE(text);
        write("profile_1.json", text);
        auto m = make();
        auto r = m->LoadProfile(0);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().Message().rfind("profile 0 unmarshal: json: the document is ", 0), 0u) << r.error().Message();
        m->Close();
        // The failed load left no slot active, so Close has no profile to write, and neither the
        // file nor its backups change.
        EXPECT_EQ(read("profile_1.json"), text);
        EXPECT_FALSE(exists("profile_1.json.1"));
    }
}

TEST_F(SaveDir, AnUnreadableBackupEndsTheSearch) {
    PlayerData p = defaultPlayerData();
    p.Crystals = 12;
    auto e = newProfileEncoder();
    const std::string good(*e.encode(&p));
    write("profile_1.json", "{");
    // A folder in the place of .1 exists but cannot be read. That differs from a missing .1, which
    // the search passes over, as the .2 case in RecoveryFromBackups shows.
    fs::create_directory(dir / "profile_1.json.1");
    write("profile_1.json.2", good);
    auto m = make();
    auto r = m->LoadProfile(0);
    ASSERT_FALSE(r.has_value());
    // Going on to .2 would bring back older progress although a newer copy may still be there. The
    // load stops and names the backup that it could not read.
    EXPECT_EQ(r.error().Message().rfind("recover profile 0: read backup " + path("profile_1.json.1"), 0), 0u)
        << r.error().Message();
    EXPECT_EQ(m->GetActiveSlot(), -1);
    EXPECT_EQ(read("profile_1.json"), "{");
    EXPECT_EQ(read("profile_1.json.2"), good);
    m->Close();
    // Close must not write either. The damaged main file and the good .2 both stay available for a
    // later attempt.
    EXPECT_EQ(read("profile_1.json"), "{");
}

TEST_F(SaveDir, HostileSettingsFiles) {
    struct Case {
        const char* name;
        bool kept;  // kept in place and never replaced; else moved aside
    };
    const Case cases[] = {
        {"a pipe", true}, {"a folder", true}, {"no permission", true},
        {"null", false},  {"oversized", false}, {"nested too deep", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!freshHostile(dir, c.name, "settings.json")) continue;
        const fs::path file = dir / "settings.json";
        // Taken before the manager starts, so the check further down can tell whether a pipe or
        // folder was replaced by a regular file.
        const auto kind = fs::status(file).type();
        LogCapture logs;
        std::unique_ptr<Manager> m;
        // The settings are read while the manager is being built, so it is the construction itself
        // that could block on a pipe.
        returnsPromptly([&] { m = make(); }, file);
        EXPECT_FALSE(m->HasSavedSettings());
        EXPECT_EQ(m->SettingsSnapshot(), defaultSettings());  // the first-run values, not zeros
        m->SetMusicVolume(30);
        // The setter changes the value in memory whether or not it can be saved, so the player's
        // choice holds for this run.
        EXPECT_EQ(m->GetMusicVolume(), 30);
        if (c.kept) {
            EXPECT_TRUE(logs.Has("[SAVE] settings file unreadable, keeping it and not saving settings: "));
            EXPECT_TRUE(logs.Has("[SAVE] not saving settings: " + file.string() + " could not be read at start"));
            // The refused save must leave the entry as the kind of thing it was. A replacement by
            // rename would have turned the pipe or folder into a regular file.
            EXPECT_EQ(fs::status(file).type(), kind);
            EXPECT_TRUE(m->GetSaveTrouble().Failing);
            EXPECT_EQ(m->GetSaveTrouble().Cause, SaveTroubleCause::Unreadable);
        } else {
            EXPECT_TRUE(logs.Has("[SAVE] settings unmarshal error: "));
            EXPECT_TRUE(exists("settings.json.corrupt"));
            // Once the damaged file is moved aside, its name is free again and saving works as
            // usual, so the new volume reaches the disk.
            EXPECT_NE(read("settings.json").find("\"music_volume\": 30"), std::string::npos);
        }
        std::error_code ignored;
        fs::permissions(file, fs::perms::owner_all, ignored);
    }
}

TEST_F(SaveDir, FailingSavesAreReportedAndLogged) {
    // The trouble log goes into the test's own folder, and the path has to be set before the
    // manager is built from these options.
    opts.TroubleLogPath = (dir / "elsewhere.log").string();
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    ASSERT_TRUE(m->flushCurrent());
    EXPECT_FALSE(m->GetSaveTrouble().Failing);
    failSyncWrite = true;
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 4; });
    EXPECT_FALSE(m->flushCurrent());
    EXPECT_FALSE(m->flushCurrent());  // the same reason again
    auto t = m->GetSaveTrouble();
    EXPECT_TRUE(t.Failing);
    // Two failures with the same reason give a serial of 1: the number counts separate troubles
    // and not attempts.
    EXPECT_EQ(t.Serial, 1u);
    EXPECT_NE(t.Reason.find("no space left on device"), std::string::npos) << t.Reason;
    EXPECT_EQ(t.Cause, SaveTroubleCause::Disk);
    m->SetMusicVolume(3);  // a settings save fails too, for the same reason
    failSyncWrite = false;
    EXPECT_TRUE(m->flushCurrent());
    // The profile saves again, but the settings write that failed has not been repeated. The
    // trouble ends when both have succeeded.
    EXPECT_TRUE(m->GetSaveTrouble().Failing);  // until the settings are written as well
    m->SetMusicVolume(4);
    EXPECT_FALSE(m->GetSaveTrouble().Failing);
    const std::string trouble = read("elsewhere.log");
    EXPECT_NE(trouble.find("[SAVE] temp write error (path=" + path("profile_1.json.tmp") + "): no space left on device"),
              std::string::npos)
        << trouble;
    EXPECT_NE(trouble.find("[SAVE] settings temp write error: no space left on device"), std::string::npos) << trouble;
    EXPECT_NE(trouble.find("[SAVE] saving works again"), std::string::npos) << trouble;
    size_t lines = std::count(trouble.begin(), trouble.end(), '\n');
    // The three lines are the first profile failure, the settings failure and the recovery. The
    // second profile failure had the same reason and is not logged again.
    EXPECT_EQ(lines, 3u) << trouble;  // retries with the same reason add nothing
    failSyncWrite = true;
    // Nothing is pending here, yet flushCurrent still tries to write and so meets the fault.
    // Coming after a recovery, the same reason counts as a new trouble and the serial goes to 2.
    EXPECT_FALSE(m->flushCurrent());
    EXPECT_EQ(m->GetSaveTrouble().Serial, 2u);
    failSyncWrite = false;
}

TEST_F(SaveDir, HermeticModeTouchesNoFile) {
    // The folder is removed first, so that anything written later would have to bring it back. The
    // last check needs nothing more than to see that it is still missing.
    fs::remove_all(dir);
    LogCapture logs;
    auto m = make(true);
    EXPECT_TRUE(m->Hermetic());
    m->CreateProfile(2);
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 99; });
    m->SetMusicVolume(10);
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    // Going to slot 0 and back must keep the 99 crystals. With no file to read them from, they can
    // come from memory alone.
    ASSERT_TRUE(m->LoadProfile(2).has_value());
    EXPECT_TRUE(logs.Has("[SAVE] Hermetic: reactivated in-memory profile in slot 2"));
    EXPECT_EQ(m->ProfileSnapshot().Crystals, 99);
    EXPECT_TRUE(m->PeekProfile(2).Exists);
    // Neither the new profile nor the update asked for a save, so nothing is left waiting for a
    // file that this mode will not write.
    EXPECT_EQ(m->SaveRequested(), 0u);
    m->Close();
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(SaveDir, DebouncedWorkerWritesABurstOnce) {
    opts.Timing.Debounce = 150ms;
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->FlushNow();
    // A step of no length lets the worker settle at the present time before the number of writes
    // is noted.
    advance(*m, 0ms);
    int before = profileWrites.load();
    // The requests come at 0, 10, 20, 30 and 40 ms and the loop ends at 50 ms. The quiet period of
    // 150 ms runs from the last request, so the write is due at 190 ms: still missing at 189 and
    // there at 190.
    for (int i = 0; i < 5; ++i) {
        m->UpdateProfile([&](PlayerData& p) { p.Crystals = i; });
        advance(*m, 0ms);  // the request is seen at this time
        advance(*m, 10ms);
    }
    EXPECT_EQ(profileWrites.load(), before);  // nothing before the quiet period ends
    advance(*m, 139ms);  // 1 ms short of 150 ms after the last request
    EXPECT_EQ(profileWrites.load(), before);
    advance(*m, 1ms);
    EXPECT_EQ(profileWrites.load(), before + 1);
    EXPECT_EQ(m->SaveCompleted(), m->SaveRequested());
    // The single write holds the last value of the burst, 4; the values before it never reach the
    // disk.
    EXPECT_EQ(crystalsOf(read("profile_1.json")), 4);
    // Twenty seconds is longer than both of the worker's periods, so a write that was due for
    // either reason would show up here.
    advance(*m, 20s);
    EXPECT_EQ(profileWrites.load(), before + 1);  // nothing was pending any more
}

TEST_F(SaveDir, WorkerTicksWhileRequestsKeepComing) {
    opts.Timing.Debounce = 80ms;
    opts.Timing.Tick = 150ms;
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->FlushNow();
    int before = profileWrites.load();
    // Requests every 20 ms never let the 80 ms quiet period pass, so only
    // the ticks (at 150 and 300 ms) write while they keep coming.
    for (int i = 0; i < 20; ++i) {
        m->UpdateProfile([](PlayerData& p) { ++p.Crystals; });
        advance(*m, 0ms);
        advance(*m, 20ms);
    }
    // The 20 rounds of 20 ms bring the clock to 400 ms. That is past the ticks at 150 and 300 but
    // short of a third one.
    EXPECT_EQ(profileWrites.load() - before, 2);
    // The last request came at 380 ms, so the quiet period ends at 460. The clock jumps from 400
    // to 480 and what remains is written once.
    advance(*m, 80ms);
    EXPECT_EQ(profileWrites.load() - before, 3);
    EXPECT_EQ(m->SaveCompleted(), m->SaveRequested());
    EXPECT_EQ(crystalsOf(read("profile_1.json")), m->ProfileSnapshot().Crystals);
}

TEST_F(SaveDir, AStreamOfRequestsWaitsForTheTickOrItsEnd) {
    opts.Timing.Debounce = 80ms;
    opts.Timing.Tick = 30s;
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->FlushNow();
    advance(*m, 0ms);
    int before = profileWrites.load();
    // Requests every 20 ms for three seconds keep restarting the quiet
    // period: nothing is written until they stop.
    for (int i = 0; i < 150; ++i) {
        m->UpdateProfile([](PlayerData& p) { ++p.Crystals; });
        advance(*m, 0ms);
        advance(*m, 20ms);
    }
    EXPECT_EQ(profileWrites.load() - before, 0);
    // The quiet period ends at 3060 ms and this step takes the clock from 3000 to 3080, so all 150
    // changes go out in a single write.
    advance(*m, 80ms);
    EXPECT_EQ(profileWrites.load() - before, 1);
    EXPECT_EQ(m->SaveCompleted(), m->SaveRequested());
    EXPECT_EQ(crystalsOf(read("profile_1.json")), m->ProfileSnapshot().Crystals);
}

TEST_F(SaveDir, CloseWritesOnceAndCountsMatch) {
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->FlushNow();
    int before = profileWrites.load();
    m->Close();
    EXPECT_EQ(profileWrites.load(), before + 1);  // written even with nothing pending
    // The backup proves that Close made a real second save, since a first save makes none.
    EXPECT_TRUE(exists("profile_1.json.1"));
    EXPECT_EQ(m->SaveCompleted(), m->SaveRequested());
}

TEST_F(SaveDir, NoActiveSlotWritesNothing) {
    auto m = make();
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 5; });
    // With no slot active there is nothing to write, and that counts as success. The completed
    // count still catches up, so nothing looks pending for ever.
    EXPECT_TRUE(m->flushCurrent());
    EXPECT_EQ(m->SaveCompleted(), m->SaveRequested());
    EXPECT_FALSE(exists("profile_1.json"));
}

TEST_F(SaveDir, SwitchingSlotsWritesPendingChangesFirst) {
    // This replaces the whole timing, the clock hook included, so advance() has no hold on the
    // worker in this test.
    opts.Timing = {10s, 10s};  // the worker would not write in time on its own
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 123; });
    // The switch must save slot 0 before slot 1 takes its place in memory. Otherwise the 123
    // crystals, which exist nowhere else, would be lost.
    ASSERT_TRUE(m->LoadProfile(1).has_value());
    EXPECT_EQ(crystalsOf(read("profile_1.json")), 123);
    EXPECT_EQ(m->ProfileSnapshot().Crystals, 0);
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 5; });
    // Loading a fixture replaces the profile in memory just as a switch does, so slot 1 is written
    // first here too.
    m->LoadProfileFixture(defaultPlayerData());
    EXPECT_EQ(crystalsOf(read("profile_2.json")), 5);
    m->Close();
}

TEST_F(SaveDir, FixtureModeWritesNoProfile) {
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(2).has_value());
    m->FlushNow();
    std::string before = read("profile_3.json");
    PlayerData fx = defaultPlayerData();
    fx.Crystals = 4680;
    m->LoadProfileFixture(fx);
    // The second load happens while a fixture is already active. It must not overwrite the slot to
    // return to, which is why the exit below still gives 2.
    m->LoadProfileFixture(fx);
    EXPECT_TRUE(m->FixtureActive());
    uint64_t req = m->SaveRequested();
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 1; });
    // An update in fixture mode changes memory but asks for no save, so the worker has no reason
    // to write the fixture over the player's profile.
    EXPECT_EQ(m->SaveRequested(), req);
    EXPECT_TRUE(m->flushCurrent());
    m->SetMusicVolume(12);  // settings are still written
    EXPECT_NE(read("settings.json").find("\"music_volume\": 12,"), std::string::npos);
    auto exit = m->ExitProfileFixture();
    ASSERT_TRUE(exit.Loaded);
    EXPECT_EQ(exit.Slot, 2);
    EXPECT_EQ(read("profile_3.json"), before);
    // The exit reads the real profile back from its file: neither the fixture's 4680 crystals nor
    // the 1 set during it remain.
    EXPECT_EQ(m->ProfileSnapshot().Crystals, 0);
    auto none = make(true);
    none->LoadProfileFixture(fx);
    EXPECT_EQ(none->GetActiveSlot(), 0);
    // No slot was active before this fixture, so the exit has none to return to. The slot 0 shown
    // meanwhile belonged to the fixture.
    EXPECT_EQ(none->ExitProfileFixture().Slot, -1);
    EXPECT_EQ(none->GetActiveSlot(), -1);
}

// A slot that cannot be read back still comes back with the exit, beside the
// load's error.
TEST_F(SaveDir, AFailedFixtureExitGivesTheSlotWithTheLoadsError) {
    // Declared before the manager, which may call the hook that refers to it for as long as it
    // lives.
    std::atomic<bool> unreadable{false};
    opts.Files.readFile = [this, &unreadable](const std::string& p) -> Result<std::string> {
        // The match on "profile_3" covers the backups as well as the main file, so no older copy
        // can step in and turn the failure into a recovery.
        if (unreadable.load() && p.find("profile_3") != std::string::npos) return Fail(Error("the disk is gone"));
        return base.readFile(p);
    };
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(2).has_value());
    m->LoadProfileFixture(defaultPlayerData());
    // Switched on after the slot and the fixture are loaded, so that the read made by the exit is
    // the one that fails.
    unreadable.store(true);
    auto exit = m->ExitProfileFixture();
    EXPECT_EQ(exit.Slot, 2);
    ASSERT_FALSE(exit.Loaded);
    EXPECT_NE(exit.Loaded.error().Message().find("the disk is gone"), std::string::npos) << exit.Loaded.error().Message();
    // Fixture mode ends even though the slot could not be loaded, so the manager is not left
    // holding the fixture's data as if it were still wanted.
    EXPECT_FALSE(m->FixtureActive());
    m->Close();
}

TEST_F(SaveDir, DeleteProfileKeepsCopies) {
    LogCapture logs;
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(1).has_value());
    m->FlushNow();
    // The second flush turns the first save into .1, so the deletion has both a main file and a
    // backup to deal with.
    m->FlushNow();
    ASSERT_TRUE(m->DeleteProfile(1).has_value());
    EXPECT_FALSE(exists("profile_2.json"));
    EXPECT_FALSE(exists("profile_2.json.1"));
    // The marker stays because no cloud provider has confirmed the deletion. The cloud test
    // further down sees it go once one has.
    EXPECT_TRUE(exists("profile_2.json.cloud-delete"));
    std::string tomb = read("profile_2.json.cloud-delete");
    EXPECT_EQ(tomb.back(), '\n');
    EXPECT_EQ(tomb[tomb.size() - 2], 'Z');
    // The marker holds a time like 2000-01-02T03:04:05Z and a newline. Positions 4 and 7 are the
    // dashes and position 10 is the T, so the shape is checked without knowing the time.
    EXPECT_EQ(tomb.substr(4, 1) + tomb.substr(7, 1) + tomb.substr(10, 1), "--T");
    if (keepsPermissionBits(dir)) {
        EXPECT_EQ(fs::status(dir / "profile_2.json.cloud-delete").permissions() & fs::perms::group_read,
                  fs::perms::none);
    }
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        auto n = e.path().filename().string();
        if (n.starts_with("profile_2.json.deleted.") || n.starts_with("profile_2.json.1.deleted.")) ++kept;
    }
    // One copy comes from the main file and one from .1. Both are renamed and not erased, so a
    // deleted profile can still be brought back by hand.
    EXPECT_EQ(kept, 2);
    EXPECT_TRUE(logs.Has("[SAVE] Deleted profile slot 1 -> " + path("profile_2.json.deleted.")));
    EXPECT_EQ(m->GetActiveSlot(), -1);
    EXPECT_TRUE(m->DeleteProfile(0).has_value());  // no file: nothing changes
    // The slots are 0 to 2, so 3 is an error, whereas an empty slot in range is a success that
    // changes nothing.
    EXPECT_FALSE(m->DeleteProfile(3).has_value());
}

TEST_F(SaveDir, CloudSyncWithoutProvider) {
    auto m = make(true);
    auto info = m->GetCloudSyncInfo();
    EXPECT_EQ(info.Provider, "None");
    EXPECT_EQ(CloudSyncStatusText(info.Status), "DISABLED");
    EXPECT_FALSE(info.Available);
    EXPECT_FALSE(m->HasCloudConflict(0));
    EXPECT_EQ(m->ResolveCloudConflict(0, true).error().Message(), "cloud sync is not configured");
    EXPECT_EQ(m->RetryCloudSync(3).error().Message(), "invalid profile slot 3");
    m->CreateProfile(0);
    // The text counts profiles from 1, so slot 1 is called profile 2. The three retries show the
    // order of the checks: the range first, then the active slot, then the provider.
    EXPECT_EQ(m->RetryCloudSync(1).error().Message(), "profile 2 must be active before retrying cloud sync");
    EXPECT_EQ(m->RetryCloudSync(0).error().Message(), "cloud sync is not configured");
}

TEST_F(SaveDir, PeekProfile) {
    LogCapture logs;
    PlayerData p = defaultPlayerData();
    (*p.CompletedLevels)[3] = true;
    (*p.CompletedLevels)[7] = true;
    (*p.StarRatings)[3] = 2;
    (*p.StarRatings)[7] = 3;
    (*p.Achievements)["a"] = true;
    (*p.Achievements)["b"] = false;
    auto e = newProfileEncoder();
    write("profile_1.json", std::string(*e.encode(&p)));
    write("profile_2.json", "{");
    auto m = make();
    auto s = m->PeekProfile(0);
    EXPECT_TRUE(s.Exists);
    // Levels 3 and 7 are completed, with 2 and 3 stars, which gives a highest level of 7 and 5
    // stars. Of the two achievements, the one stored as false is not counted.
    EXPECT_EQ(s.HighestLevel, 7);
    EXPECT_EQ(s.TotalStars, 5);
    EXPECT_EQ(s.AchievementCount, 1);
    EXPECT_FALSE(m->PeekProfile(1).Exists);
    EXPECT_TRUE(logs.Has("[SAVE] PeekProfile slot 1 unmarshal error: "));
    EXPECT_FALSE(m->PeekProfile(2).Exists);
    // A slot out of range is not an error here: the summary comes back with the number it was
    // asked for.
    EXPECT_EQ(m->PeekProfile(5).Slot, 5);
}

TEST_F(SaveDir, LoadRepairsTheProfile) {
    write("profile_1.json", R"({"version": 1, "completed_levels": {"3": true, "7": false}, "star_ratings": {"3": 2},
        "high_scores": {"7": 900}, "seen_transmissions": {"reprise_intro_complete": true}})");
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    PlayerData p = m->ProfileSnapshot();
    EXPECT_EQ(p.Version, 2);
    // The per-difficulty keys fit level * 4 + 1: level 3 gives 13 and level 7 gives 29. The 2
    // stars and the 900 points move to the same keys.
    EXPECT_TRUE(p.DifficultyCompleted->at(13));
    EXPECT_TRUE(p.DifficultyCompleted->at(29));
    EXPECT_EQ(p.DifficultyStars->at(13), 2);
    EXPECT_EQ(p.DifficultyHighScores->at(29), 900);
    EXPECT_TRUE(p.StarUpgrades->at("star_rp_1"));
    // The file names neither towers nor lifetime stats. Loading fills in such absent parts, so
    // later code can count on them being there.
    EXPECT_TRUE(p.UnlockedTowers->at("pulse"));
    ASSERT_TRUE(p.LifetimeStats.has_value());
    EXPECT_TRUE(p.LifetimeStats->ModeStat.has_value());
}

TEST_F(SaveDir, HugeLevelsAndStarsAreBoundedAtLoad) {
    write("profile_1.json", R"({"completed_levels": {"9223372036854775807": true, "2": true},
        "star_ratings": {"9223372036854775807": 9223372036854775807, "1": 9223372036854775807, "2": 3, "3": -4}})");
    // Each rating is brought into the range 0 to 3 before it is added: the two huge ones and the 3
    // give 9, and -4 gives 0. Summing them as stored would overflow.
    EXPECT_EQ(make()->PeekProfile(0).TotalStars, 9);
    EXPECT_EQ(make()->PeekProfile(0).HighestLevel, 2);
    auto m = make();
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    PlayerData p = m->ProfileSnapshot();
    EXPECT_TRUE(p.CompletedLevels->at(INT64_MAX));  // kept, but derives nothing
    // Level 2 alone gives a key, 2 * 4 + 1 = 9. The same sum for the largest 64-bit level would
    // overflow, and level 1 has stars but was not completed.
    EXPECT_EQ(p.DifficultyCompleted->size(), 1u);
    EXPECT_TRUE(p.DifficultyCompleted->at(9));
    EXPECT_EQ(p.StarRatings->at(1), 3);
    EXPECT_EQ(p.StarRatings->at(3), 0);
    EXPECT_EQ(p.DifficultyStars->at(9), 3);
}

TEST_F(SaveDir, SettingsLoadRepairs) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const Settings&)> check;
    };
    // The UI scale goes to the nearest step. The middle between 100 and 125 is 112.5, so 112
    // becomes 100 and 113 becomes 125.
    const Case cases[] = {
        {"absent hdr and ui scale", R"({"music_volume": 3})",
         [](const Settings& s) {
             // Once a settings file exists, an absent member reads as zero unless a repair covers
             // it. The UI scale and the HDR values are repaired to 100, while the sound volume
             // stays at 0.
             EXPECT_EQ(s.UIScale, 100);
             EXPECT_EQ(s.HDRBrightness, 100);
             EXPECT_EQ(s.HDRDarkness, 100);
             EXPECT_EQ(s.SFXVolume, 0);  // not the first-run value
         }},
        {"ui scale 112", R"({"ui_scale": 112})", [](const Settings& s) { EXPECT_EQ(s.UIScale, 100); }},
        {"ui scale 113", R"({"ui_scale": 113})", [](const Settings& s) { EXPECT_EQ(s.UIScale, 125); }},
        {"scale 1.5", R"({"window_scale": 1.5})",
         [](const Settings& s) {
             // The size follows the scale from a base of 1920 by 1080: 1.5 times that is 2880 by
             // 1620.
             EXPECT_EQ(s.WindowWidth, 2880);
             EXPECT_EQ(s.WindowHeight, 1620);
         }},
        {"scale 0.3", R"({"window_scale": 0.3})",
         [](const Settings& s) {
             // A scale that is too small is not raised to the lowest allowed one but dropped for
             // 1.0, with the matching width.
             EXPECT_EQ(s.WindowWidth, 1920);
             EXPECT_EQ(s.WindowScale, 1.0);
         }},
        {"fullscreen scale 4", R"({"window_width": 1920, "window_height": 1080, "fullscreen": true, "window_scale": 4})",
         [](const Settings& s) {
             // The scale of 4 is held to 3, which gives 5760 by 3240. In fullscreen it goes to the
             // fullscreen size and leaves the window's own size alone.
             EXPECT_EQ(s.WindowWidth, 1920);
             EXPECT_EQ(s.FullscreenWidth, 5760);
             EXPECT_EQ(s.FullscreenHeight, 3240);
         }},
        {"monitor folded into the list",
         R"({"monitor_name": " Main ", "monitor_width": 2560, "monitor_height": 1440, "fullscreen_width": 1920, "fullscreen_height": 1080})",
         [](const Settings& s) {
             ASSERT_TRUE(s.MonitorFullscreenTargets.has_value());
             ASSERT_EQ(s.MonitorFullscreenTargets->size(), 1u);
             // The members for a single monitor become the one entry of the list, and the blanks
             // around the name are trimmed so that later lookups by name match.
             EXPECT_EQ(s.MonitorFullscreenTargets->front(), (MonitorFullscreenTarget{"Main", 2560, 1440, 1920, 1080}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("settings.json", c.file);
        auto m = make();
        EXPECT_TRUE(m->HasSavedSettings());
        c.check(m->SettingsSnapshot());
    }
}

// One member of the wrong type costs only that member: the valid ones are
// kept, the bad one takes its first-run value, the repaired file is written
// at start with the old one kept beside it, the member is logged and the
// player is told once.
TEST_F(SaveDir, AWrongTypedSettingKeepsTheOthers) {
    LogCapture logs;
    const std::string bad = R"({"screen_shake": "yes", "music_volume": 30, "sfx_volume": 40, "ui_scale": 150})";
    write("settings.json", bad);
    auto m = make();
    EXPECT_EQ(m->GetMusicVolume(), 30);
    EXPECT_EQ(m->GetSFXVolume(), 40);
    EXPECT_EQ(m->GetUIScale(), 150);
    EXPECT_EQ(m->SettingsSnapshot().ScreenShake, defaultSettings().ScreenShake);
    EXPECT_TRUE(logs.Has("[SAVE] settings unmarshal error: "));
    EXPECT_TRUE(logs.Has("[SAVE] settings field \"screen_shake\" reset to its default: "));
    EXPECT_EQ(read("settings.json.corrupt"), bad);  // kept beside, as it was
    const std::string repaired = read("settings.json");  // written at start, before any change
    EXPECT_NE(repaired.find("\"music_volume\": 30"), std::string::npos) << repaired;
    EXPECT_NE(repaired.find("\"ui_scale\": 150"), std::string::npos) << repaired;
    EXPECT_EQ(repaired.find("\"yes\""), std::string::npos) << repaired;
    EXPECT_EQ(m->TakeSettingsRepairNotice(), "\"screen_shake\"");
    // Taking the notice also clears it, so a caller that asks again does not show the same message
    // twice.
    EXPECT_EQ(m->TakeSettingsRepairNotice(), "");  // told once
    m->Close();
    // A second capture starts here, so that the errors logged by the first manager do not count
    // against the clean load.
    LogCapture again;
    auto next = make();  // the repaired file loads clean
    EXPECT_FALSE(again.Has("[SAVE] settings unmarshal error: "));
    EXPECT_EQ(next->GetMusicVolume(), 30);
    EXPECT_EQ(next->TakeSettingsRepairNotice(), "");

    // A file that is no settings object at all still falls back whole.
    next->Close();
    // An array has no members to keep one by one, so all the settings fall back to their first-run
    // values. Unlike a single bad member, this leaves no notice for the player.
    write("settings.json", R"(["music_volume", 30])");
    auto whole = make();
    EXPECT_EQ(whole->GetMusicVolume(), 80);
    EXPECT_FALSE(whole->HasSavedSettings());
    EXPECT_EQ(whole->TakeSettingsRepairNotice(), "");
}

// A slot that cannot be used says why, and keeps "progress" only where a
// file with the slot's progress is there: a file in place of the save folder
// holds none; a profile cut short with no backup is kept. The unsaved profile
// offered instead writes nothing.
TEST_F(SaveDir, UnusableSlotsSayWhyAndAnUnsavedProfileWritesNothing) {
    // The text stops in the middle of a member name, as after a write that was cut off. It cannot
    // be decoded, but what remains may still be of use and has to stay.
    write("profile_1.json", R"({"HighestLevel": 4, "Comple)");
    auto m = make();
    ProfileSummary cut = m->PeekProfile(0);
    EXPECT_TRUE(cut.Damaged);
    EXPECT_FALSE(cut.Restorable);
    EXPECT_EQ(cut.Problem, "SAVE FILE DAMAGED, NO BACKUP");
    EXPECT_TRUE(cut.ProgressKept);
    EXPECT_FALSE(m->LoadProfile(0));
    const int before = profileWrites.load();
    m->StartUnsavedProfile();
    // The unsaved profile runs in fixture mode, so the rule that fixtures ask for no save protects
    // the damaged file here.
    EXPECT_TRUE(m->FixtureActive());
    EXPECT_EQ(m->ProfileSnapshot().Crystals, defaultPlayerData().Crystals);
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 99; });
    m->FlushNow();
    EXPECT_EQ(profileWrites.load(), before);
    EXPECT_EQ(read("profile_1.json"), R"({"HighestLevel": 4, "Comple)");  // kept as it was
    // No slot was active before, so there is nothing to load, and leaving still counts as a
    // success.
    ASSERT_TRUE(m->ExitProfileFixture().Loaded);
    // A folder in the file's place cannot be read and holds no progress.
    fs::create_directory(dir / "profile_2.json");
    ProfileSummary folder = m->PeekProfile(1);
    EXPECT_TRUE(folder.Damaged);
    EXPECT_EQ(folder.Problem, "SAVE FILE CANNOT BE READ");
    EXPECT_FALSE(folder.ProgressKept) << "a folder keeps no progress";
    m->Close();
    fs::remove(dir / "profile_2.json");

    // A file where the save folder should be.
    fs::remove_all(dir);
    { std::ofstream(dir.string()) << "not a folder"; }
    // The manager can be built even though its folder cannot be made. The problem is reported
    // through each slot's summary instead.
    auto blocked = make();
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        ProfileSummary s = blocked->PeekProfile(slot);
        EXPECT_TRUE(s.Damaged);
        EXPECT_EQ(s.Problem, "SAVE FOLDER IS NOT A FOLDER");
        EXPECT_FALSE(s.ProgressKept) << "no progress was ever there";
    }
    blocked->Close();
    fs::remove(dir);
    fs::create_directories(dir);
}

TEST_F(SaveDir, UnkeepableCorruptSettingsAreNotOverwritten) {
    write("settings.json", "{");
    // The hook from SetUp is kept so that the new one can pass other renames on to it. It is held
    // by reference, so it is declared before the manager that uses it.
    auto refuse = opts.Files.renameFile;
    opts.Files.renameFile = [&](const std::string& a, const std::string& b) -> Result<void> {
        if (b.find(".corrupt") != std::string::npos) return Fail(Error("rename refused"));
        return refuse(a, b);
    };
    auto m = make();
    m->SetMusicVolume(30);
    // The damaged text could not be moved aside, so this is the one copy of it. Saving the new
    // volume would destroy it, and the file is left alone.
    EXPECT_EQ(read("settings.json"), "{");
    EXPECT_EQ(m->GetMusicVolume(), 30);  // the change holds in memory
}

TEST_F(SaveDir, NonFiniteWindowScaleIsRefused) {
    auto m = make();
    m->SetWindowScale(1.5);
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        m->SetWindowScale(bad);
        // Each refused value leaves the earlier 1.5 in place; it is not replaced by a default.
        EXPECT_EQ(m->GetWindowScale(), 1.5) << bad;
    }
    m->SetMusicVolume(30);  // later saves still work
    // JSON has no way to write a NaN or an infinity, so one stored value of that kind would spoil
    // each later save of the settings, even for an unrelated change.
    EXPECT_NE(read("settings.json").find("\"window_scale\": 1.5"), std::string::npos) << read("settings.json");
}

TEST_F(SaveDir, SettingsStoreRules) {
    auto m = make(true);
    EXPECT_EQ(m->GetRenderScale(), 1.0);
    EXPECT_EQ(m->GetAAMode(), 1);
    EXPECT_EQ(m->GetBloomQuality(), 1);
    EXPECT_EQ(m->GetWindowedResolution(), (std::pair<int64_t, int64_t>{1920, 1080}));
    // No fullscreen size is held at first, which reads as 0 by 0. Turning fullscreen on fills it
    // in.
    EXPECT_EQ(m->GetFullscreenResolution(), (std::pair<int64_t, int64_t>{0, 0}));
    m->SetFullscreen(true);
    EXPECT_EQ(m->GetFullscreenResolution(), (std::pair<int64_t, int64_t>{1920, 1080}));
    EXPECT_FALSE(m->IsLowLatency());
    m->SetMusicVolume(150);
    EXPECT_EQ(m->GetMusicVolume(), 100);
    m->SetMusicVolume(-5);
    EXPECT_EQ(m->GetMusicVolume(), 0);
    m->SetShapeQuality(9);
    EXPECT_EQ(m->GetShapeQuality(), 4);
    m->SetRenderScale(1.74);
    // Render scales go to the nearest step: 1.74 lies below 1.75, the middle between 1.5 and 2.0,
    // and goes down, while the middle itself goes up.
    EXPECT_EQ(m->GetRenderScale(), 1.5);
    m->SetRenderScale(1.75);
    EXPECT_EQ(m->GetRenderScale(), 2.0);
    // The steps are 100, 125 and 150. 138 is past the middle at 137.5 and goes up, and values
    // outside the range end on the nearest end step.
    for (auto [in, want] : {std::pair{112, 100}, {113, 125}, {138, 150}, {0, 100}, {1000, 150}}) {
        m->SetUIScale(in);
        EXPECT_EQ(m->GetUIScale(), want) << in;
    }
    m->SetWindowedResolution(320, 200);
    EXPECT_EQ(m->GetWindowedResolution(), (std::pair<int64_t, int64_t>{640, 480}));
    // The window is raised to 640 by 480 and the scale follows from its width: 640 / 1920 is one
    // third. The height would have given 480 / 1080 instead.
    EXPECT_DOUBLE_EQ(m->GetWindowScale(), 1.0 / 3.0);
    m->SetWindowScale(4);
    EXPECT_EQ(m->GetWindowedResolution(), (std::pair<int64_t, int64_t>{5760, 3240}));
    m->SetFullscreenResolutionForMonitor("  Main  ", 2560, 1440, 0, 1440);
    // The name is stored without its blanks and the width of 0 is raised to 1. Names are compared
    // with their case, so "main" finds nothing and gives 0 by 0.
    EXPECT_EQ(m->GetFullscreenResolutionForMonitor("Main", 2560, 1440), (std::pair<int64_t, int64_t>{1, 1440}));
    EXPECT_EQ(m->GetFullscreenResolutionForMonitor("main", 2560, 1440), (std::pair<int64_t, int64_t>{0, 0}));
    m->SetAAMode(3);
    EXPECT_EQ(m->GetAAMode(), 3);
    EXPECT_FALSE(m->IsFXAAEnabled());
    m->SetMouseCursorStyle(9);
    EXPECT_EQ(m->GetMouseCursorStyle(), 5);
    m->SetRemoteLogTarget("  udp://127.0.0.1:9  ");
    EXPECT_EQ(m->GetRemoteLogTarget(), "udp://127.0.0.1:9");
    m->SetLowLatency(false);
    // Off by choice and not chosen yet both read as false, but a choice is stored, so the two can
    // still be told apart.
    EXPECT_TRUE(m->SettingsSnapshot().LowLatency.has_value());

    // Presets.
    m->ApplyGraphicsPreset(1);
    EXPECT_EQ(m->GetGraphicsPreset(), 1);
    EXPECT_FALSE(m->IsFXAAEnabled());
    EXPECT_EQ(m->GetAAMode(), 4);
    EXPECT_EQ(m->GetMetalFXQuality(), 2);
    m->SetShapeQuality(2);  // even the preset's own value makes it custom
    EXPECT_EQ(m->GetGraphicsPreset(), 0);
    // An unknown preset number falls back to the recommended settings, returns them, and leaves
    // the preset marked as custom, which is 0.
    EXPECT_EQ(m->ApplyGraphicsPreset(7), detectRecommended());
    EXPECT_EQ(m->GetGraphicsPreset(), 0);
    m->ApplyGraphicsPreset(3);
    m->SetColorblindMode(2);
    // The colour-blind mode is not part of a graphics preset, so changing it keeps the preset's
    // number.
    EXPECT_EQ(m->GetGraphicsPreset(), 3);
    EXPECT_FALSE(m->ApplyPresentationPreset(2));
    EXPECT_EQ(m->GetPresentationPreset(), 2);
    m->SetShowDamageNums(true);
    EXPECT_EQ(m->GetPresentationPreset(), 0);
    m->SetLaneStyle(2);
    EXPECT_EQ(m->GetLaneStyle(), 0);
    uint64_t rev = m->PresentationRevision();
    m->SetBloomEnabled(false);
    // The revision follows the values that presentation code depends on. Bloom is not one of them,
    // while bonus stars raise it by exactly one.
    EXPECT_EQ(m->PresentationRevision(), rev);
    m->AddBonusStars(3);
    EXPECT_EQ(m->PresentationRevision(), rev + 1);
}

TEST_F(SaveDir, BindingsAreCopies) {
    auto m = make(true);
    EXPECT_FALSE(m->GetInputBindings().has_value());
    BindingData b;
    b.emplace();
    (*b)["pause"] = BindingEntry{std::vector<std::string>{"P"}, "Start", ""};
    (*b)["cancel"] = BindingEntry{std::vector<std::string>{}, "B", ""};
    m->SetInputBindings(b);
    (*b)["pause"]->Keys->push_back("Escape");
    auto got = m->GetInputBindings();
    // The key was added to the caller's own data after the call. The list still has one entry, so
    // the manager kept a copy and not a view of that data.
    EXPECT_EQ(got->at("pause")->Keys->size(), 1u);
    EXPECT_FALSE(got->at("cancel")->Keys.has_value());  // an empty list copies as absent
}

TEST_F(SaveDir, CheckpointAndDiff) {
    auto m = make(true);
    EXPECT_EQ(m->GetProfileDiff().JSON(),
              R"({"has_checkpoint":false,"crystals_delta":0,"coop_frontier":[0,0],"versus_career_rank":[0,0]})");
    m->CreateProfile(0);
    m->UpdateProfile([](PlayerData& p) {
        p.Crystals = 100;
        (*p.StarRatings)[3] = 1;
    });
    m->CheckpointProfile();
    // With nothing changed since the checkpoint, the rank pair is [0,0] and not [1,1], although
    // the change below shows that the rank was 1.
    EXPECT_EQ(m->GetProfileDiff().JSON(),
              R"({"has_checkpoint":true,"crystals_delta":0,"coop_frontier":[0,0],"versus_career_rank":[0,0]})");
    m->UpdateProfile([](PlayerData& p) {
        p.Crystals = 40;
        (*p.StarRatings)[3] = 3;
        (*p.UnlockedSkills)["pulse"] = std::vector<std::string>{"pulse_dmg_1"};
        p.HeroSkills = std::unordered_map<std::string, List<std::string>>{{"hero_adagio", std::vector<std::string>{"a1"}}};
        p.TutorialCompleted = true;
        p.HeroShowcaseCompleted = true;
        p.VersusCareer.XP = 1000;
    });
    auto d = m->GetProfileDiff();
    // Changes are measured from the checkpoint: 40 - 100 gives -60, and the stars are given as a
    // pair of old and new value.
    EXPECT_EQ(d.CrystalsDelta, -60);
    EXPECT_EQ(d.StarChanges.at("3"), (std::array<int64_t, 2>{1, 3}));
    // Hero and tower skills live in separate maps but end up in one sorted list, each written as
    // owner/skill, so the order does not depend on the maps.
    EXPECT_EQ(d.SkillsPurchased, (std::vector<std::string>{"hero_adagio/a1", "pulse/pulse_dmg_1"}));
    EXPECT_EQ(d.FlagsChanged, (std::vector<std::string>{"tutorial_completed", "hero_showcase_completed"}));
    EXPECT_EQ(d.VersusCareerRank, (std::array<int64_t, 2>{1, 2}));
}

TEST_F(SaveDir, ProgressCapacity) {
    opts.Content.Synergies = 50;
    auto m = make(true);
    m->CreateProfile(0);
    m->UpdateProfile([](PlayerData& p) {
        (*p.SeenSynergies)["a"] = true;
        (*p.SeenSynergies)["b"] = true;
        (*p.SeenSynergies)["c"] = true;
        p.SeenEnemies.reset();
        p.EvolutionRewards = std::vector<EvolutionReward>(2);
        p.EvolutionRewards->shrink_to_fit();
    });
    m->PrepareProgressCapacity(-5, -1);
    PlayerData p = m->ProfileSnapshot();
    // Making room must not bring back a member that was absent, since absent and empty are
    // different states of the profile.
    EXPECT_FALSE(p.SeenEnemies.has_value());
    EXPECT_TRUE(p.EnemyIntroShown.has_value());
    EXPECT_TRUE(p.HeroXP.has_value());
    auto [text, ints] = m->progressRootKeyCapacityLocked(0, 0);
    EXPECT_EQ(text, 53u);  // 3 seen synergies + 50 definitions
    EXPECT_EQ(ints, 17u);
}

TEST_F(SaveDir, ProgressCapacityHasRoomForEveryTransmission) {
    opts.Content = GameContentCounts();
    auto m = make(true);
    m->CreateProfile(0);
    m->PrepareProgressCapacity(0, 0);
    auto [text, ints] = m->progressRootKeyCapacityLocked(0, 0);
    EXPECT_EQ(text, 190u);  // no transmission seen yet: 184 transmission IDs + 6 one-time marks
}

TEST_F(SaveDir, LegacySaveIsSplit) {
    write("save.json", R"({"crystals": 77, "music_volume": 12})");
    write("save.json.1", "old");
    auto m = make();
    // The split happens while the manager is built, before any slot is loaded. The old file's
    // backup moves along with it.
    EXPECT_TRUE(exists("profile_1.json"));
    EXPECT_TRUE(exists("profile_1.json.1"));
    EXPECT_FALSE(exists("save.json"));
    EXPECT_EQ(crystalsOf(read("profile_1.json")), 77);
    // The single old file held progress and settings together. The volume goes to the settings and
    // the crystals to slot 0.
    EXPECT_EQ(m->GetMusicVolume(), 12);
}

class FakeCloud : public CloudProvider {
public:
    // Guards store and calls, because uploads can arrive on a background thread while a test looks
    // at them.
    std::mutex mu;
    std::atomic<bool> available{true};
    std::map<int, Download> store;
    std::vector<std::string> calls;

    bool Available() override { return available.load(); }
    Result<void> Delete(int slot) override {
        std::lock_guard l(mu);
        calls.push_back("delete " + std::to_string(slot));
        store.erase(slot);
        return Ok();
    }
    Result<Download> DownloadSlot(int slot) override {
        std::lock_guard l(mu);
        calls.push_back("download " + std::to_string(slot));
        auto it = store.find(slot);
        // A slot without a copy gives an empty download and not an error, so the sync can tell an
        // empty cloud from one that failed.
        return it == store.end() ? Download{} : it->second;
    }
    CloudTime LastSyncTime(int) override { return {}; }
    std::string Name() override { return "Fake"; }
    Result<void> Upload(int slot, std::string_view bytes, CloudTime t) override {
        std::lock_guard l(mu);
        calls.push_back("upload " + std::to_string(slot));
        // The bytes are only a view during the call, so they are copied into a string that the
        // store owns.
        store[slot] = Download{std::string(bytes), t};
        return Ok();
    }
    bool Called(const std::string& c) {
        std::lock_guard l(mu);
        return std::find(calls.begin(), calls.end(), c) != calls.end();
    }
};

std::string profileWithCrystals(int64_t c) {
    PlayerData p = defaultPlayerData();
    p.Crystals = c;
    auto e = newProfileEncoder();
    return std::string(*e.encode(&p));
}

void setLocalTime(const fs::path& file, CloudTime t) {
    // File times use a clock of their own, so the system time is converted before it is set. This
    // lets a test decide exactly which copy is newer.
    fs::last_write_time(file, std::chrono::file_clock::from_sys(t));
}

TEST_F(SaveDir, CloudLoadTimeReconciliation) {
    const CloudTime t0 = std::chrono::sys_days{std::chrono::year{2026} / 1 / 1} + std::chrono::hours(12);
    struct Case {
        const char* name;
        int64_t cloudCrystals;
        CloudTime cloudTime;
        bool localFile;
        int64_t wantCrystals;
        bool wantConflict;
    };
    // The local file holds 10 crystals and is dated t0. One second later lets the cloud's 50 win
    // and one second earlier keeps the 10. Equal or missing times decide nothing, so the local
    // copy stays in use and the cloud copy is set aside. Equal content needs no decision at all.
    const Case cases[] = {
        {"cloud one second later wins", 50, t0 + std::chrono::seconds(1), true, 50, false},
        {"cloud one second earlier loses", 50, t0 - std::chrono::seconds(1), true, 10, false},
        {"equal times quarantine", 50, t0, true, 10, true},
        {"zero cloud time quarantines", 50, CloudTime{}, true, 10, true},
        {"no local file takes the cloud copy", 50, t0, false, 50, false},
        {"same content stays", 10, t0 + std::chrono::seconds(5), true, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.localFile) {
            write("profile_1.json", profileWithCrystals(10));
            // The time has to be set after the write, because writing gives the file the present
            // time.
            setLocalTime(dir / "profile_1.json", t0);
        }
        auto cloud = std::make_shared<FakeCloud>();
        cloud->store[0] = {profileWithCrystals(c.cloudCrystals), c.cloudTime};
        auto m = make();
        // The provider goes in before the load, since it is the load that compares the two copies.
        m->SetCloudProvider(cloud);
        ASSERT_TRUE(m->LoadProfile(0).has_value());
        EXPECT_EQ(m->ProfileSnapshot().Crystals, c.wantCrystals);
        EXPECT_EQ(m->HasCloudConflict(0), c.wantConflict);
        EXPECT_EQ(exists("profile_1.json.cloud-conflict"), c.wantConflict);
        // A local copy that wins goes up on a worker; closing joins it.
        m->Close();
        auto info = m->GetCloudSyncInfo();
        EXPECT_EQ(info.Provider, "Fake");
        EXPECT_EQ(CloudSyncStatusText(info.Status), c.wantConflict ? "CONFLICT" : "SYNCED") << info.LastError;
    }
}

TEST_F(SaveDir, CloudUploadsAfterSavesAndResolvesConflicts) {
    LogCapture logs;
    auto cloud = std::make_shared<FakeCloud>();
    auto m = make();
    m->SetCloudProvider(cloud);
    ASSERT_TRUE(m->LoadProfile(0).has_value());  // the cloud holds nothing
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 7; });
    m->FlushNow();
    EXPECT_TRUE(logs.Has("[CLOUD] Uploaded slot 0 to Fake ("));
    EXPECT_EQ(crystalsOf(*cloud->store[0].Bytes), 7);

    // An ambiguous copy goes into conflict; uploads wait for the player.
    cloud->store[0] = {profileWithCrystals(99), CloudTime{}};
    // Loading the slot that is already active compares it with the cloud again, which is how the
    // test brings in the copy without a time.
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    ASSERT_TRUE(m->HasCloudConflict(0));
    // The save itself still goes to disk. The upload is held back, because it would overwrite the
    // one cloud copy the player has not chosen about yet.
    m->FlushNow();
    EXPECT_TRUE(logs.Has("[CLOUD] Skipped upload for slot 0: an unresolved cloud copy is quarantined"));
    EXPECT_EQ(m->ResolveCloudConflict(1, true).error().Message(), "slot 1 has no unresolved cloud conflict");
    ASSERT_TRUE(m->ResolveCloudConflict(0, true).has_value());
    EXPECT_TRUE(logs.Has("[CLOUD] Resolved slot 0 using cloud copy"));
    EXPECT_EQ(m->ProfileSnapshot().Crystals, 99);
    EXPECT_FALSE(m->HasCloudConflict(0));
    EXPECT_FALSE(exists("profile_1.json.cloud-conflict"));

    // A null cloud copy is refused.
    cloud->store[0] = {std::string("null"), CloudTime{}};
    // A bad cloud copy does not make the load fail: the local profile is used and the problem is
    // logged.
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    EXPECT_TRUE(logs.Has("[CLOUD] sync on load slot 0: cloud data corrupt: profile is null"));
    EXPECT_EQ(m->ProfileSnapshot().Crystals, 99);

    // Deleting the profile deletes the cloud copy and clears the tombstone.
    m->FlushNow();
    ASSERT_TRUE(m->DeleteProfile(0).has_value());
    EXPECT_TRUE(cloud->Called("delete 0"));
    // The marker has done its work once the provider has confirmed the deletion, so it is removed.
    EXPECT_FALSE(exists("profile_1.json.cloud-delete"));
    EXPECT_TRUE(logs.Has("[CLOUD] Confirmed remote deletion for slot 0"));
    m->Close();
}

// The operations the sync offers beside the save, load and delete paths.
TEST_F(SaveDir, CloudOperationsOfTheirOwn) {
    auto m = make();
    EXPECT_EQ(CloudSync(*m, nullptr).ProviderName(), "None");
    auto cloud = std::make_shared<FakeCloud>();
    m->SetCloudProvider(cloud);
    CloudSync& cs = *m->getCloudSync();
    EXPECT_EQ(cs.ProviderName(), "Fake");
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->UpdateProfile([](PlayerData& p) { p.Crystals = 41; });
    // No save was asked for first, yet the uploaded copy must hold the 41 crystals set just above.
    cs.SyncOnSave(0);
    ASSERT_TRUE(cloud->Called("upload 0"));
    {
        // The lock has a scope of its own because Called() takes the same mutex, which may not be
        // locked twice by one thread.
        std::lock_guard l(cloud->mu);
        EXPECT_EQ(crystalsOf(cloud->store.at(0).Bytes.value_or("")), 41);
    }
    EXPECT_NE(cs.LastSyncTime(), CloudTime{});
    cs.SyncOnSave(1);  // not the active slot: recorded, nothing sent
    EXPECT_FALSE(cloud->Called("upload 1"));
    EXPECT_NE(cs.LastError(), "");

    auto r = cs.ResolveConflict(0, 1);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "slot 0 has no unresolved cloud conflict");

    ASSERT_TRUE(cs.DeleteCloudSave(0).has_value());
    EXPECT_TRUE(cloud->Called("delete 0"));
    EXPECT_FALSE(exists("profile_1.json.cloud-delete"));
    m->Close();
}

TEST_F(SaveDir, CloudFixedPolicies) {
    LogCapture logs;
    {
        SCOPED_TRACE("prefer cloud installs even the same content");
        write("profile_1.json", profileWithCrystals(10));
        auto cloud = std::make_shared<FakeCloud>();
        cloud->store[0] = {profileWithCrystals(10), CloudTime{}};
        auto m = make();
        m->SetCloudProvider(cloud);
        // The policy is set before the load, which is where it is applied. Under the default rule,
        // equal content would have been left alone.
        m->getCloudSync()->SetConflictResolution(ConflictResolution::PreferCloud);
        ASSERT_TRUE(m->LoadProfile(0).has_value());
        // A cloud time that was never set is logged as the start of year 1.
        EXPECT_TRUE(logs.Has("[CLOUD] Applied cloud save for slot 0 from Fake (cloud=0001-01-01T00:00:00Z local="));
        EXPECT_TRUE(logs.Has("[SAVE] Loaded profile slot 0 from cloud-backed local state"));
    }
    {
        SCOPED_TRACE("prefer local without a local file");
        auto cloud = std::make_shared<FakeCloud>();
        cloud->store[1] = {profileWithCrystals(10), CloudTime{}};
        auto m = make();
        m->SetCloudProvider(cloud);
        m->getCloudSync()->SetConflictResolution(ConflictResolution::PreferLocal);
        ASSERT_TRUE(m->LoadProfile(1).has_value());
        // The local copy is preferred but there is none to send. The slot still loads, and the
        // problem shows up in the sync status.
        EXPECT_TRUE(logs.Has("[CLOUD] sync on load slot 1: read local save for cloud upload: "));
        EXPECT_EQ(CloudSyncStatusText(m->GetCloudSyncInfo().Status), "ERROR");
    }
}

TEST_F(SaveDir, CloudProviderUnavailable) {
    LogCapture logs;
    auto cloud = std::make_shared<FakeCloud>();
    cloud->available = false;
    auto m = make();
    m->SetCloudProvider(cloud);
    auto info = m->GetCloudSyncInfo();
    EXPECT_EQ(CloudSyncStatusText(info.Status), "OFFLINE");
    EXPECT_EQ(info.LastError, "cloud provider is unavailable");
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    cloud->available = true;
    // The provider is back, but the slot was loaded without being compared with the cloud, so the
    // status does not go straight to synced.
    EXPECT_EQ(CloudSyncStatusText(m->GetCloudSyncInfo().Status), "ERROR");
    m->FlushNow();
    info = m->GetCloudSyncInfo();
    // Saves stay local until the slot has been compared. Uploading now could overwrite a newer
    // cloud copy that nobody has seen.
    EXPECT_EQ(info.LastError, "cloud reconciliation required for profile 1");
    EXPECT_FALSE(cloud->Called("upload 0"));
    ASSERT_TRUE(m->RetryCloudSync(0).has_value());
    m->Close();  // waits for the background upload the retry started
    EXPECT_TRUE(cloud->Called("upload 0"));
}

class FakeContent : public FixtureContent {
public:
    std::vector<Skill> GetSkillsForTower(std::string_view id) const override {
        std::string t(id);
        std::vector<Skill> out;
        // A tower gets five skills: four damage tiers, such as pulse_dmg_1 to pulse_dmg_4, and one
        // for speed.
        for (int tier = 1; tier <= 4; ++tier) out.push_back({t + "_dmg_" + std::to_string(tier), "damage", tier});
        out.push_back({t + "_spd_1", "speed", 1});
        return out;
    }
    std::vector<std::string> SynergyIDs() const override { return {"syn_a", "syn_b"}; }
    std::optional<std::vector<CoopVariation>> GetCoopCommandDef(std::string_view suite) const override {
        // One suite alone has a definition, so the complete fixture is also checked against a
        // suite for which the content has nothing.
        if (suite != "adagio") return std::nullopt;
        return std::vector<CoopVariation>{{"adagio_v1", 1}, {"adagio_v2", 2}};
    }
};

TEST(Fixtures, MidAndComplete) {
    FakeContent c;
    PlayerData mid = FixtureMid(c);
    EXPECT_EQ(mid.Crystals, 1500);
    EXPECT_EQ(mid.CompletedLevels->size(), 20u);
    EXPECT_EQ(mid.StarRatings->at(20), 2);
    // The mid fixture takes the first three damage tiers and leaves out the fourth and the speed
    // skill.
    EXPECT_EQ(*mid.UnlockedSkills->at("pulse"), (std::vector<std::string>{"pulse_dmg_1", "pulse_dmg_2", "pulse_dmg_3"}));
    EXPECT_EQ(mid.UnlockedSkills->at("missile")->size(), 3u);

    PlayerData full = FixtureComplete(c);
    EXPECT_EQ(full.Crystals, 4680);
    EXPECT_EQ(full.CompletedLevels->size(), 15u);
    EXPECT_EQ(full.StarRatings->at(15), 3);
    EXPECT_EQ(full.CoopCampaign.NextStoryOperation, 13);
    EXPECT_EQ(full.CoopRelayXP, 60000);
    // The complete fixture takes all five skills of the content. Heroes have a map of their own
    // and must not appear among the towers.
    EXPECT_EQ(full.HeroSkills->at("hero_adagio")->size(), 5u);
    EXPECT_FALSE(full.UnlockedSkills->contains("hero_adagio"));
    EXPECT_EQ(full.UnlockedSkills->size(), 16u);
    EXPECT_EQ(full.SeenSynergies->size(), 2u);
    const auto& adagio = *full.CoopCommands->at("adagio");
    EXPECT_EQ(adagio.RecommissionCount, 2);
    EXPECT_EQ(adagio.UnlockedVariations->size(), 2u);
    // The content gives no definition for this suite, so its entry exists with a count of 0.
    EXPECT_EQ(full.CoopCommands->at("overture")->RecommissionCount, 0);
    EXPECT_EQ(full.CoopCampaign.Operations->at(10)->DifficultyMedals->at(4), 7);
}

}  // namespace
}  // namespace hw::save
