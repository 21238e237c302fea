#include "fork/drovik/internal/file/file.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace drovik::file {
namespace {

TEST(VirtualFS, TopLevelSortedByFullPathAndResolve) {
    auto dir = std::filesystem::temp_directory_path() / "drovik_vfs_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Covers");
    std::ofstream(dir / "a.mp3") << "x";
    std::ofstream(dir / "Covers" / "x.png") << "y";
    VirtualFS fs({(dir / "a.mp3").string(), (dir / "Covers").string()});
    auto top = fs.ReadDir(".");
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), 2u);
    EXPECT_EQ((*top)[0].Name, "Covers");
    EXPECT_TRUE((*top)[0].IsDir);
    EXPECT_EQ((*top)[1].Name, "a.mp3");
    EXPECT_EQ(*fs.Resolve("Covers/x.png"), dir / "Covers" / "x.png");
    auto inner = fs.ReadDir("Covers");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->size(), 1u);
    for (const char* bad : {"A.MP3", "/a.mp3", "./a.mp3", "Covers/", ""}) {
        auto r = fs.Resolve(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_TRUE(r.error().Is(ErrNotExist())) << bad;
    }
    auto root = fs.OpenRoot();
    EXPECT_EQ((*root)->ReadDir(1)->size(), 1u);
    EXPECT_EQ((*root)->ReadDir(1)->size(), 1u);
    EXPECT_TRUE((*root)->ReadDir(1).error().Is(ErrEOF()));
    EXPECT_TRUE((*root)->ReadDir(0)->empty());
    char buf[4];
    EXPECT_TRUE((*root)->Read(buf).error().Is(ErrIsDirectory()));
    VirtualFS drive({"/"});
    EXPECT_TRUE(drive.ReadDir(".")->empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drovik::file
