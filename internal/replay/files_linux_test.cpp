#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "internal/replay/files.hpp"

namespace hw::replay {
namespace {

namespace fs = std::filesystem;

// The replay folder and its new parents are made 0755 whatever the umask
// lets through; a folder already there keeps its permissions.
TEST(ReplayFolder, CreatedWithItsParentsAs0755) {
    const fs::path root = fs::temp_directory_path() / ("hw_replay_dir_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::permissions(root, fs::perms::all);
    const mode_t old = ::umask(0);
    SaveReplayFile(root / "data" / "replays", std::vector<uint8_t>{1, 2}, 4, 10, std::chrono::system_clock::now());
    ::umask(old);
    using p = fs::perms;
    const p want = p::owner_all | p::group_read | p::group_exec | p::others_read | p::others_exec;
    EXPECT_EQ(fs::status(root / "data").permissions(), want);
    EXPECT_EQ(fs::status(root / "data" / "replays").permissions(), want);
    EXPECT_EQ(fs::status(root).permissions(), p::all);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "data" / "replays"), fs::directory_iterator{}), 1);
    fs::remove_all(root);
}

}  // namespace
}  // namespace hw::replay
