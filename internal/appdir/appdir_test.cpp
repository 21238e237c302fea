/*
 * Checks the folder rules and the legacy migration by passing system names, fake environments and
 * temporary homes to the individual steps, not to HalcyonwardeDir, whose result is fixed after one
 * call. The file-system cases build a legacy tree and often a target, run the step, then look at
 * what is left on both sides and at the log lines. captureLog redirects the shared log output for
 * as long as it lives, so only one instance may exist at a time.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "internal/appdir/appdir.hpp"
#include "internal/core/log.hpp"

namespace hw::appdir {
namespace {
namespace fs = std::filesystem;

// Collects log entries without their date header.
class captureLog final : public log::Writer {
public:
    captureLog() { log::SetOutput(this); }
    // Takes this writer off the log again, so that later entries do not go to a destroyed object.
    ~captureLog() override { log::SetOutput(nullptr); }
    Result<size_t> Write(std::string_view line) override {
        std::lock_guard lock(mu);
        // Cutting the header leaves text without a date, which the tests can compare exactly;
        // substr throws if a line is shorter than the header.
        lines.emplace_back(line.substr(log::HeaderSize));
        return line.size();
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mu);
        return lines;
    }

private:
    std::mutex mu;
    std::vector<std::string> lines;
};

class tempDir {
public:
    tempDir() {
        std::string tmpl = (fs::temp_directory_path() / "hw_appdir_XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~tempDir() {
        std::error_code ec;
        // File-system errors go into ec and are ignored, since an exception leaving a destructor
        // would end the whole test run.
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void writeFile(const fs::path& p, std::string_view data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

// An expected path written with '/', in the host's own separators.
std::string native(std::string_view p) { return fs::path(p).make_preferred().string(); }

// Some systems (Windows without the privilege) refuse symbolic links.
bool symlinksRefused(const fs::path& dir) {
    std::error_code ec;
    fs::create_symlink(dir / "probe-target", dir / "probe-link", ec);
    fs::remove(dir / "probe-link");
    return bool(ec);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that cannot be opened also reads as an empty string, so a check for absence needs
    // fs::exists.
    return ss.str();
}

EnvLookup envOf(std::map<std::string, std::string> vars) {
    return [vars](std::string_view name) {
        auto it = vars.find(std::string(name));
        return it != vars.end() ? it->second : std::string();
    };
}

TEST(ResolveDesktopDir, SystemRows) {
    struct Case {
        const char* name;
        const char* system;
        std::map<std::string, std::string> env;
        const char* home;
        const char* want;
    };
    // The rows cover blanks as unset, each system ignoring the other's variable, and an unknown
    // system ignoring both. In the first row the outer blanks are trimmed, and cleaning removes
    // the doubled and trailing separators.
    const Case cases[] = {
        {"windows APPDATA", "windows", {{"APPDATA", " /data/roaming//x/ "}}, "/home/u", "/data/roaming/x/Halcyonwarde"},
        {"windows APPDATA blanks", "windows", {{"APPDATA", "   "}}, "/home/u", "/home/u/AppData/Roaming/Halcyonwarde"},
        {"windows nothing", "windows", {}, "", "."},
        {"windows ignores XDG", "windows", {{"XDG_DATA_HOME", "/xdg"}}, "/home/u", "/home/u/AppData/Roaming/Halcyonwarde"},
        {"linux XDG", "linux", {{"XDG_DATA_HOME", "/xdg/./data"}}, "/home/u", "/xdg/data/Halcyonwarde"},
        {"linux XDG blanks", "linux", {{"XDG_DATA_HOME", "\t"}}, "/home/u", "/home/u/.local/share/Halcyonwarde"},
        {"linux ignores APPDATA", "linux", {{"APPDATA", "/appdata"}}, "/home/u", "/home/u/.local/share/Halcyonwarde"},
        {"linux nothing", "linux", {}, "", "."},
        {"other", "plan9", {{"APPDATA", "/a"}, {"XDG_DATA_HOME", "/x"}}, "/home/u/", "/home/u/.Halcyonwarde"},
        {"other no home", "plan9", {}, "", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveDesktopDir(c.system, envOf(c.env), c.home), native(c.want));
    }
}

TEST(CleanPath, Lexical) {
    EXPECT_EQ(cleanPath("a//b/./c/"), native("a/b/c"));
    EXPECT_EQ(cleanPath("/a/../../b"), native("/b"));
    EXPECT_EQ(cleanPath("../a/.."), "..");
    EXPECT_EQ(cleanPath(""), ".");
    EXPECT_TRUE(samePath("/x/y/", "/x//y"));
    EXPECT_FALSE(samePath("/x/Y", "/x/y"));
    EXPECT_EQ(legacyDir(""), "");
    EXPECT_EQ(legacyDir("/home/u"), native("/home/u/.Halcyonwarde"));
}

TEST(ResolveFolder, NoHomeMeansCurrentFolderAndNoMigration) {
    captureLog logs;
    // An empty home makes the legacy path empty as well, so the migration stops before touching
    // the disk or logging.
    EXPECT_EQ(resolveFolder("windows", envOf({}), "", true), ".");
    EXPECT_TRUE(logs.Lines().empty());
}

TEST(Migrate, LegacyMovesIntoPlaceInOneStep) {
    tempDir t;
    fs::path home = t.path / "home";
    writeFile(home / ".Halcyonwarde" / "profile_1.json", "{}");
    writeFile(home / ".Halcyonwarde" / "replays" / "a.hwr", "r");
    captureLog logs;
    // The xdg folder does not exist yet: creating it and one rename do the whole job, which the
    // single "migrated" line below confirms, since a merge logs other text.
    std::string dir = resolveFolder("linux", envOf({{"XDG_DATA_HOME", (t.path / "xdg").string()}}), home.string(), true);
    EXPECT_EQ(dir, (t.path / "xdg" / "Halcyonwarde").string());
    EXPECT_EQ(readFile(fs::path(dir) / "profile_1.json"), "{}");
    EXPECT_EQ(readFile(fs::path(dir) / "replays" / "a.hwr"), "r");
    EXPECT_FALSE(fs::exists(home / ".Halcyonwarde"));
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"[APPDIR] migrated legacy directory " +
                                                     (home / ".Halcyonwarde").string() + " -> " + dir + "\n"});
}

TEST(Migrate, MergeNeverOverwrites) {
    tempDir t;
    if (symlinksRefused(t.path)) GTEST_SKIP() << "this system refuses symbolic links";
    fs::path legacy = t.path / ".Halcyonwarde";
    fs::path dst = t.path / "new" / "Halcyonwarde";
    writeFile(legacy / "same.txt", "identical");
    writeFile(dst / "same.txt", "identical");
    writeFile(legacy / "diff.txt", "legacy bytes");
    writeFile(dst / "diff.txt", "new bytes");
    writeFile(legacy / "only.txt", "only");
    writeFile(legacy / "sub" / "a.txt", "a");
    writeFile(legacy / "sub" / "deep" / "b.txt", "b");
    writeFile(legacy / "taken" / "inner.txt", "inner");
    // The same name is a folder on one side and a file on the other, so the whole legacy folder is
    // kept and counts once.
    writeFile(dst / "taken", "a file holds this name");
    // Folders without files are recreated in the target and cleared from the legacy tree, and do
    // not add to the counts.
    fs::create_directories(legacy / "empty" / "nested");
    // The link's target is missing, yet the name counts as taken; a plain existence check would
    // follow the link and see the name as free.
    fs::create_symlink(t.path / "nowhere", dst / "dangling");
    writeFile(legacy / "dangling", "legacy");

    captureLog logs;
    migrateLegacyDir(legacy.string(), dst.string());

    EXPECT_EQ(readFile(dst / "same.txt"), "identical");
    EXPECT_FALSE(fs::exists(legacy / "same.txt"));
    EXPECT_EQ(readFile(dst / "diff.txt"), "new bytes");
    EXPECT_EQ(readFile(legacy / "diff.txt"), "legacy bytes");
    EXPECT_EQ(readFile(dst / "only.txt"), "only");
    EXPECT_EQ(readFile(dst / "sub" / "a.txt"), "a");
    EXPECT_EQ(readFile(dst / "sub" / "deep" / "b.txt"), "b");
    EXPECT_FALSE(fs::exists(legacy / "sub"));
    EXPECT_FALSE(fs::exists(legacy / "empty"));
    EXPECT_EQ(readFile(dst / "taken"), "a file holds this name");
    EXPECT_EQ(readFile(legacy / "taken" / "inner.txt"), "inner");
    EXPECT_TRUE(fs::is_symlink(dst / "dangling"));
    EXPECT_EQ(readFile(legacy / "dangling"), "legacy");

    // Moved are only.txt, sub/a.txt and sub/deep/b.txt; left are dangling, diff.txt and taken.
    // same.txt is in neither count because its legacy copy is simply removed.
    const std::vector<std::string> want = {
        "[APPDIR] merged 3 legacy entries from " + legacy.string() + " -> " + dst.string() + "\n",
        "[APPDIR] left 3 conflicting legacy entries in " + legacy.string() + "\n",
    };
    EXPECT_EQ(logs.Lines(), want);
}

TEST(Migrate, CompleteMergeRemovesLegacy) {
    tempDir t;
    fs::path legacy = t.path / ".Halcyonwarde";
    fs::path dst = t.path / "Halcyonwarde";
    writeFile(legacy / "settings.json", "s");
    writeFile(legacy / "same.txt", "x");
    writeFile(dst / "same.txt", "x");
    MergeCounts counts;
    // Calls the merge and the cleanup directly to see the counts, which migrateLegacyDir only
    // logs.
    ASSERT_TRUE(mergeDir(legacy.string(), dst.string(), counts));
    EXPECT_EQ(counts.Moved, 1);
    EXPECT_EQ(counts.Conflicts, 0);
    cleanupEmptyDirs(legacy.string());
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_EQ(readFile(dst / "settings.json"), "s");
}

TEST(Migrate, AgentRunNeverTouchesLegacy) {
    tempDir t;
    fs::path home = t.path / "home";
    writeFile(home / ".Halcyonwarde" / "profile_1.json", "{}");
    captureLog logs;
    std::string dir = resolveFolder("linux", envOf({}), home.string(), false);
    EXPECT_EQ(dir, (home / ".local" / "share" / "Halcyonwarde").string());
    EXPECT_TRUE(fs::exists(home / ".Halcyonwarde" / "profile_1.json"));
    // With migration off nothing touches the disk, so even the resolved folder is not created.
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(logs.Lines().empty());
}

TEST(Migrate, BadFoldersAreLoggedAndLeftAlone) {
    tempDir t;
    {
        SCOPED_TRACE("legacy is a file");
        writeFile(t.path / "a" / ".Halcyonwarde", "not a folder");
        captureLog logs;
        // A legacy path that is not a folder makes the call return early, before the new folder is
        // made and without a log line.
        migrateLegacyDir((t.path / "a" / ".Halcyonwarde").string(), (t.path / "a" / "new").string());
        EXPECT_TRUE(logs.Lines().empty());
        EXPECT_FALSE(fs::exists(t.path / "a" / "new"));
    }
    {
        SCOPED_TRACE("new folder cannot be created");
        fs::path legacy = t.path / "b" / ".Halcyonwarde";
        writeFile(legacy / "p.json", "p");
        writeFile(t.path / "b" / "blocker", "a file where a folder should be");
        // Making the parent for the rename and later making dst itself both fail on blocker; only
        // the second failure is logged, hence the single line.
        fs::path dst = t.path / "b" / "blocker" / "Halcyonwarde";
        captureLog logs;
        migrateLegacyDir(legacy.string(), dst.string());
        auto lines = logs.Lines();
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 tests for a prefix, because the system's error text after it can
        // vary.
        EXPECT_EQ(lines[0].rfind("[APPDIR] failed to create native app dir " + dst.string() + ": ", 0), 0u) << lines[0];
        EXPECT_EQ(readFile(legacy / "p.json"), "p");
    }
    if (!symlinksRefused(t.path)) {
        SCOPED_TRACE("unreadable entry in the new folder");
        fs::path legacy = t.path / "c" / ".Halcyonwarde";
        fs::path dst = t.path / "c" / "Halcyonwarde";
        writeFile(legacy / "loop", "legacy");
        // "loop" sorts before "z.txt", so the failure on it ends the merge before z.txt is
        // reached.
        writeFile(legacy / "z.txt", "z");
        fs::create_directories(dst);
        // A link to itself exists but cannot be resolved, which is an error and neither a free
        // name nor a conflict.
        fs::create_symlink(dst / "loop", dst / "loop");
        captureLog logs;
        migrateLegacyDir(legacy.string(), dst.string());
        auto lines = logs.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("[APPDIR] legacy merge failed " + legacy.string() + " -> " + dst.string() + ": ", 0),
                  0u)
            << lines[0];
        EXPECT_EQ(readFile(legacy / "loop"), "legacy");
        EXPECT_TRUE(fs::exists(legacy / "z.txt"));
    }
}

}  // namespace
}  // namespace hw::appdir
