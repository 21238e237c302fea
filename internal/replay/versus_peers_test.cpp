// Python (gzip, struct, json, hashlib) reads our versus replays and writes
// one that we parse.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "internal/replay/versus.hpp"

namespace hw::replay {
namespace {

// Gathers only what the command prints to standard output. A command that cannot be started gives
// an empty string and the exit status is dropped, so a run is judged by its text.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
        ::pclose(f);
    }
    return out;
}

const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
// Built from python, so it must stay below it: globals in one file are initialised in the order
// they are defined. The trailing space lets a mode and a path be appended.
const std::string script = python + " " HW_REPLAY_TESTDATA "/versus_replay.py ";

TEST(VersusReplayPeers, PythonWrittenReplayParsesAndPythonReadsOurs) {
    if (std::system((python + " -c 'import gzip' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "python3 missing";
    // The process ID keeps test processes that run at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("hw_versus_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto theirs = dir / "py.hwrp", ours = dir / "ours.hwrp";
    run(script + "write " + theirs.string());
    std::ifstream in(theirs, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto r = ParseVersusReplay(bytes);
    ASSERT_TRUE(r.has_value()) << r.error().Message();
    EXPECT_EQ(r->Streams[0].Commands.size(), 2u);
    EXPECT_EQ(r->Header.Match.Seats[0].PlayerID, "host");
    EXPECT_EQ(r->Summary.WinningSeat, 1);

    auto written = MarshalVersusReplay(*r);
    ASSERT_TRUE(written.has_value()) << written.error().Message();
    // The temporary stream closes at the end of this statement, so the file is flushed before
    // Python opens it.
    std::ofstream(ours, std::ios::binary).write(reinterpret_cast<const char*>(written->data()),
                                               std::streamsize(written->size()));
    EXPECT_EQ(run(script + "read " + ours.string()),
              "header 4 versus-lockstep 200\n"
              "timeline [2, 1] 3 2 True\n"
              "checkpoints 1 True\n"
              "summary 2 1 3 3\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hw::replay
