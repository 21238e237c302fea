// Real peers read what the recorder writes: an independent reader in
// Python's standard library, and gzip's own integrity test.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "internal/replay/recorder.hpp"
#include "internal/replay/testdata/sample.hpp"

namespace hw::replay {
namespace {

// A file written here is read by an independent reader in Python's standard
// library, and passes gzip's own integrity test.
TEST(Replay, IndependentReadersAgree) {
    auto r = NewRecorderWithCapacity(16, 16, sampleHeader());
    r->RecordSentAction(5, Action{.Type = ActionPlace, .TowerDefID = "beam", .PosX = 640, .PosY = 360.25});
    r->RecordSentAction(6, Action{.Type = ActionUpgrade, .TowerIDs = {1, 2}});
    r->RecordSentAction(7, Action{.Type = ActionTargeting, .TowerID = 2, .TargetingMode = data::TargetMode::Default,
                                  .TargetingFilter = 1});
    r->RecordSimSpeed(8, 4);
    r->RecordSentAction(9, Action{.Type = ActionSentinelAim, .TowerID = 1, .TargetPosX = 10, .TargetPosY = -20});
    Summary s;
    s.Victory = true;
    s.Score = 777;
    auto file = r->Finalize(s);
    ASSERT_TRUE(file);
    std::string py = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (std::system((py + " -c 'import gzip' >/dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "python3 not available";
    auto dir = std::filesystem::temp_directory_path() / "hw_replay_peers_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto path = dir / "sample.hwrp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file->data()), std::streamsize(file->size()));

    EXPECT_EQ(std::system(("gzip -t " + path.string()).c_str()), 0);
    auto outPath = dir / "out.txt";
    std::string cmd =
        py + " " HW_REPLAY_TESTDATA "/read_replay.py " + path.string() + " > " + outPath.string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(outPath);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out,
              "format_version 3\n"
              "level_num 15 seed -9007199254740993 player Ada\n"
              "0 tick=5 tower=beam pos=(640,360.25)\n"
              "2 tick=6 ids=[1, 2]\n"
              "15 tick=7 tower_id=2 mode=-1 filter=1\n"
              "16 tick=8 speed=4\n"
              "17 tick=9 tower_id=1 pos=(10,-20)\n"
              "summary score=777 victory=True action_count=5 checksum ok\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hw::replay
