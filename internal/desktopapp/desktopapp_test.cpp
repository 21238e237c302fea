/*
 * Exercises crash logging end to end by writing through the log, stdio and the panic path, then
 * reading crash.log back and counting the copies of each line. The log session, the environment
 * and descriptor 2 belong to the whole process, so the tests depend on their order and on helpers
 * that restore what they change. The panic cases die in child processes and leave their evidence
 * in a folder that the parent reads.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"
#include "internal/desktopapp/desktopapp.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"

namespace hw::desktopapp {
namespace {
namespace fs = std::filesystem;

class tempDir {
public:
    tempDir() {
        // mkdtemp writes the folder's real name over the trailing X characters, so the template
        // has to be a writable string.
        std::string tmpl = (fs::temp_directory_path() / "hw_desktopapp_XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~tempDir() {
        // With an error code passed in, a failed removal is dropped instead of throwing file
        // system errors out of a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

EnvLookup envOf(std::map<std::string, std::string> vars) {
    // The lambda keeps its own copy of the map, so the lookup stays usable after envOf returns.
    return [vars](std::string_view name) {
        auto it = vars.find(std::string(name));
        return it != vars.end() ? it->second : std::string();
    };
}

// Keeps the test runner's standard error across a redirection.
class savedStderr {
public:
    savedStderr() : fd(dup(STDERR_FILENO)) {}
    ~savedStderr() {
        // The program's stream lets go of the crash log before descriptor 2 is pointed back at the
        // saved one.
        logsink::SetProgramStderr(nullptr);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }

private:
    int fd;
};

// Stands in as the log's output for as long as it lives, and keeps each line without its header so
// that tests can compare exact text.
class captureLog final : public log::Writer {
public:
    captureLog() { log::SetOutput(this); }
    ~captureLog() override { log::SetOutput(nullptr); }
    Result<size_t> Write(std::string_view line) override {
        std::lock_guard lock(mu);
        lines.emplace_back(line.substr(log::HeaderSize));
        // Reports the full length, header included, so that the log sees a complete write.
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

// Before the crash-log tests: a session they open stays open for the process.
TEST(RemoteLogTarget, WithoutSessionIsLogged) {
    // The expected message appears only while no session is open, so the case is skipped once one
    // exists.
    if (logsink::LogFile()) GTEST_SKIP() << "an earlier test opened a log session";
    unsetenv("HALCYONWARDE_REMOTE_LOG");
    captureLog logs;
    ApplyConfiguredRemoteLogTarget("udp://127.0.0.1:9");
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"[LOG] remote log disabled: log sink not initialized\n"});
}

TEST(CrashLog, StderrRedirectedEveryLineOnce) {
    tempDir t;
    // Declared after the folder and so destroyed before it: standard error is restored before the
    // file it pointed to is deleted.
    savedStderr keep;
    // The scheme is unsupported on purpose; initialisation must still succeed.
    ASSERT_TRUE(InitCrashLogAtWithEnv(t.path.string(), envOf({{"HALCYONWARDE_REMOTE_LOG", "ftp://relay:1"}})));
    log::Print("[STARTUP] one line");
    std::fputs("native stderr text\n", stderr);
    std::fflush(stderr);
    LogPanic("gameplay: broken", "  #0 frame\n");

    std::string crash = readFile(t.path / "crash.log");
    // The leading newline demands that the note starts its line, which holds because it is written
    // straight to the file without a log header.
    EXPECT_EQ(count(crash, "\n[LOG] remote log disabled: unsupported remote log scheme \"ftp\"\n"), 1u) << crash;
    EXPECT_EQ(count(crash, "[STARTUP] one line\n"), 1u);
    EXPECT_EQ(count(crash, "native stderr text\n"), 1u);
    // One copy arrives through the log and one through the direct write; the two patterns below
    // tell them apart by their time formats.
    EXPECT_EQ(count(crash, "FATAL PANIC: gameplay: broken\n  #0 frame\n"), 2u);
    const std::regex record(
        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)\nFATAL PANIC: gameplay: broken\n  #0 frame\n\n");
    EXPECT_TRUE(std::regex_search(crash, record)) << crash;
    const std::regex entry("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d FATAL PANIC: gameplay: broken\n");
    EXPECT_TRUE(std::regex_search(crash, entry)) << crash;
}

TEST(CrashLog, UnwritableFolderLeavesStderrAlone) {
    tempDir t;
    // No folder can be created beneath a regular file, which makes opening the log fail whatever
    // the user's rights are.
    std::ofstream(t.path / "file") << "x";
    auto before = logsink::LogFile();  // an earlier test's session, if any, stays as it was
    auto r = InitCrashLogAtWithEnv((t.path / "file" / "Halcyonwarde").string(), envOf({}));
    EXPECT_FALSE(r);
    EXPECT_EQ(logsink::LogFile(), before);
}

TEST(RemoteLogTarget, BadTargetIsLoggedAndLoggingGoesOn) {
    tempDir t;
    savedStderr keep;
    ASSERT_TRUE(InitCrashLogAtWithEnv(t.path.string(), envOf({})));
    setenv("HALCYONWARDE_REMOTE_LOG", "  ", 1);
    ApplyConfiguredRemoteLogTarget("tcp://");
    log::Print("[STARTUP] after");
    std::string crash = readFile(t.path / "crash.log");
    EXPECT_EQ(count(crash, " [LOG] remote log disabled: empty remote log address\n"), 1u) << crash;
    EXPECT_EQ(count(crash, "[STARTUP] after\n"), 1u);
}

TEST(PanicDeathTest, PanicsReachTheCrashLog) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // Where death tests run this body again in a child process (Windows), the
    // child finds the parent's folder through the environment.
    std::optional<tempDir> own;
    fs::path dir;
    if (const char* inherited = getenv("HW_PANIC_TEST_DIR"); inherited && *inherited) {
        dir = inherited;
    } else {
        // Only the process that made the folder owns it; one that inherited the path must not
        // delete it on exit.
        dir = own.emplace().path;
        setenv("HW_PANIC_TEST_DIR", dir.string().c_str(), 1);
    }
    // The session opens inside the dying statements: the test process keeps none.
    EXPECT_DEATH(
        {
            (void)logsink::Init(dir.string());
            SetPanicHandler(&LogPanic);
            panicf("gameplay: %s", "invariant broken");
        },
        "");
    // An exception that escapes a thread reaches the terminate handler.
    EXPECT_DEATH(
        {
            (void)logsink::Init(dir.string());
            SetPanicHandler(&LogPanic);
            InstallFatalHandlers();
            std::thread([] { throw std::runtime_error("boom"); }).join();
        },
        "");
    unsetenv("HW_PANIC_TEST_DIR");
    std::string crash = readFile(dir / "crash.log");
    // Both dying children write to the same file, so the second session must not wipe the first
    // one's record.
    EXPECT_EQ(count(crash, "FATAL PANIC: gameplay: invariant broken\n"), 2u) << crash;
    EXPECT_EQ(count(crash, "FATAL PANIC: uncaught exception: boom\n"), 2u) << crash;
}

}  // namespace
}  // namespace hw::desktopapp
