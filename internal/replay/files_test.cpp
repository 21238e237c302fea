/*
 * Tests replay saving, naming, pruning and the save queue against real files and threads. The
 * fixture gives each of its tests a folder named after the test, removed before and after it, and
 * sets modification times by hand so that the pruning order is known.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "internal/replay/files.hpp"

namespace hw::replay {
namespace {

namespace fs = std::filesystem;

struct ReplayFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("hw_replay_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // A file whose modification time is base + age seconds.
    void touch(const std::string& name, int age) {
        // The folder is made here rather than in SetUp, so a test can also start without one.
        fs::create_directories(dir);
        std::ofstream(dir / name) << name;
        fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::hours(1) +
                                            std::chrono::seconds(age));
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
};

// Only the length and fixed parts are checked, since the digits depend on the clock and time zone:
// 7 characters of prefix, 8 of date, the underscore at 15, 6 of time, then the level from 22.
TEST_F(ReplayFiles, FileNameFromLocalTime) {
    auto name = ReplayFileName(std::chrono::system_clock::now(), 7);
    ASSERT_EQ(name.size(), std::string("replay_20240917_081502_level7.hwrp").size());
    EXPECT_EQ(name.substr(0, 7), "replay_");
    EXPECT_EQ(name[15], '_');
    EXPECT_EQ(name.substr(22), "_level7.hwrp");
}

TEST_F(ReplayFiles, SaveWritesThroughATemporaryAndTrimsTheOldest) {
    for (int i = 0; i < 100; ++i) touch("old_" + std::to_string(1000 + i) + ".hwrp", i);
    // Both are older than every replay, so they would go first if pruning ignored the extension;
    // the folder below has the right extension but is no file.
    touch("notes.json", -50);
    touch("other.hwr", -50);
    fs::create_directories(dir / "trash.hwrp");
    const std::vector<uint8_t> bytes{1, 2, 3};
    auto now = std::chrono::system_clock::now();
    // The save makes 101 replays against a limit of 100, so exactly one is dropped.
    SaveReplayFile(dir, bytes, 3, 100, now);
    auto have = names();
    EXPECT_FALSE(have.count("old_1000.hwrp")) << "the oldest goes";
    EXPECT_TRUE(have.count("old_1001.hwrp"));
    EXPECT_TRUE(have.count("notes.json") && have.count("other.hwr") && have.count("trash.hwrp"));
    const std::string name = ReplayFileName(now, 3);
    ASSERT_TRUE(have.count(name));
    EXPECT_FALSE(have.count(name + ".tmp"));
    EXPECT_EQ(fs::file_size(dir / name), 3u);

    // The same second and level replace the file; a maximum of 0 keeps all.
    SaveReplayFile(dir, std::vector<uint8_t>(5, 9), 3, 0, now);
    EXPECT_EQ(fs::file_size(dir / name), 5u);
    EXPECT_EQ(names().size(), have.size());
    PruneReplays(dir, 2);
    auto left = names();
    // Two replays, the new one and the youngest old one, plus the two other files and the folder.
    EXPECT_EQ(left.size(), 5u);
    EXPECT_TRUE(left.count(name) && left.count("old_1099.hwrp"));
}

TEST_F(ReplayFiles, UnwritableFolderIsLoggedNotRaised) {
    fs::create_directories(dir.parent_path());
    // A regular file in the folder's place makes creating "replays" beneath it fail, so the save
    // returns before writing.
    std::ofstream(dir) << "a file where the folder should be";
    SaveReplayFile(dir / "replays", std::vector<uint8_t>{1}, 1, 10, std::chrono::system_clock::now());
    EXPECT_TRUE(fs::is_regular_file(dir));
    fs::remove(dir);
    PruneReplays(dir / "missing", 1);  // silently nothing
}

// The counter is declared outside the block so that it outlives the queue, whose last job may
// still run until the destructor joins it. The null job is dropped, hence 4 and not 5 after Wait.
TEST(SaveQueue, WaitJoinsEveryJob) {
    std::atomic<int> done = 0;
    {
        SaveQueue q;
        for (int i = 0; i < 4; ++i) q.Queue([&] { ++done; });
        q.Queue(nullptr);
        q.Wait();
        EXPECT_EQ(done.load(), 4);
        q.Queue([&] { ++done; });
    }  // the destructor joins the last one
    EXPECT_EQ(done.load(), 5);
}

}  // namespace
}  // namespace hw::replay
