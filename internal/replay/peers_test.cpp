// Real peers read what the recorder writes: an independent reader in
// Python's standard library, and gzip's own integrity test.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "internal/replay/recorder.hpp"
#include "internal/replay/testdata/sample.hpp"

namespace hw::replay {
namespace {

// A file written here is read by an independent reader in Python's standard
// library, and passes gzip's own integrity test.
// Runs the independent reader over file; its output, or a skip without Python.
struct pythonReader {
    // The fixed path wins when it exists; otherwise the bare name is left for the shell to find
    // through PATH.
    std::string py = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // Importing gzip checks both that the interpreter starts and that the module the reader needs
    // is there; any non-zero status counts as unavailable.
    bool available() const { return std::system((py + " -c 'import gzip' >/dev/null 2>&1").c_str()) == 0; }
    std::string read(const std::vector<uint8_t>& file, const char* name) const {
        // mkdtemp needs the six trailing X characters and overwrites them in place, so tmpl holds
        // the real directory name afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / ("hw_replay_peers_" + std::string(name) + "_XXXXXX")).string();
        if (::mkdtemp(tmpl.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp " << tmpl;
            return {};
        }
        const std::filesystem::path dir = tmpl;
        auto path = dir / "sample.hwrp";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before gzip opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        EXPECT_EQ(std::system(("gzip -t " + path.string()).c_str()), 0);
        auto outPath = dir / "out.txt";
        // Standard error goes into the same file as the output, so a Python traceback shows up in
        // the failure message below.
        std::string cmd =
            py + " " HW_REPLAY_TESTDATA "/read_replay.py " + path.string() + " > " + outPath.string() + " 2>&1";
        int rc = std::system(cmd.c_str());
        std::ifstream in(outPath);
        std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rc, 0) << out;
        // The EXPECT checks above do not return early, so the directory is removed after a failed
        // check too.
        std::filesystem::remove_all(dir);
        return out;
    }
};

TEST(Replay, IndependentReaderReadsTheMusicSection) {
    pythonReader reader;
    if (!reader.available()) GTEST_SKIP() << "python3 not available";
    auto r = NewRecorderWithCapacity(4, 4, sampleHeader());
    r->EnableMusic(4);
    // Ticks 1 and 2 carry equal samples and merge into one run. Tick 3 is skipped and becomes a
    // silent run, and tick 4 opens a third, so three runs cover four ticks and fit the capacity of
    // 4.
    r->RecordMusic(1, MusicSample{0.5, 0.25, 0.125, 0.15, true});
    r->RecordMusic(2, MusicSample{0.5, 0.25, 0.125, 0.15, true});
    r->RecordMusic(4, MusicSample{0.75, 0, 0, 0, false});
    r->RecordSentAction(2, Action{.Type = ActionSendWave});
    auto file = r->Finalize(Summary{});
    ASSERT_TRUE(file);
    EXPECT_EQ(reader.read(*file, "music"),
              "format_version 5\n"
              "level_num 15 seed -9007199254740993 player Ada\n"
              "5 tick=2 \n"
              "summary score=0 victory=False action_count=1 checksum ok\n"
              "music ticks=2 bass=0.5 mid=0.25 treble=0.125 window=0.15 beat=1\n"
              "music ticks=1 bass=0 mid=0 treble=0 window=0 beat=0\n"
              "music ticks=1 bass=0.75 mid=0 treble=0 window=0 beat=0\n"
              "music ticks=4 checksum ok\n");
}

TEST(Replay, IndependentReadersAgree) {
    auto r = NewRecorderWithCapacity(16, 16, sampleHeader());
    r->RecordSentAction(5, Action{.Type = ActionPlace, .TowerDefID = "beam", .PosX = 640, .PosY = 360.25});
    r->RecordSentAction(6, Action{.Type = ActionUpgrade, .TowerIDs = {1, 2}});
    r->RecordSentAction(7, Action{.Type = ActionTargeting, .TowerID = 2, .TargetingMode = data::TargetMode::Default,
                                  .TargetingFilter = 1});
    // A speed change is stored in the same list as the sent actions, which is why the summary
    // below counts five.
    r->RecordSimSpeed(8, 4);
    r->RecordSentAction(9, Action{.Type = ActionSentinelAim, .TowerID = 1, .TargetPosX = 10, .TargetPosY = -20});
    // The action count and checksum stay unset here because Finalize computes them.
    Summary s;
    s.Victory = true;
    s.Score = 777;
    auto file = r->Finalize(s);
    ASSERT_TRUE(file);
    pythonReader reader;
    // The skip comes after Finalize, so recording and encoding are still exercised on a machine
    // without Python.
    if (!reader.available()) GTEST_SKIP() << "python3 not available";
    const std::string out = reader.read(*file, "plain");
    EXPECT_EQ(out,
              "format_version 3\n"
              "level_num 15 seed -9007199254740993 player Ada\n"
              "0 tick=5 tower=beam pos=(640,360.25)\n"
              "2 tick=6 ids=[1, 2]\n"
              "15 tick=7 tower_id=2 mode=-1 filter=1\n"
              "16 tick=8 speed=4\n"
              "17 tick=9 tower_id=1 pos=(10,-20)\n"
              "summary score=777 victory=True action_count=5 checksum ok\n");
}

}  // namespace
}  // namespace hw::replay
