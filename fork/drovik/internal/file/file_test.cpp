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
    ASSERT_FALSE(top.Err);
    ASSERT_EQ(top.Entries.size(), 2u);
    EXPECT_EQ(top.Entries[0].Name, "Covers");
    EXPECT_TRUE(top.Entries[0].IsDir);
    EXPECT_EQ(top.Entries[1].Name, "a.mp3");
    // Each entry carries the file's own type, mode bits and modification time.
    EXPECT_EQ(top.Entries[0].Type, std::filesystem::file_type::directory);
    EXPECT_EQ(top.Entries[0].Mode & virtualFSRootFileInfo::ModeDir, virtualFSRootFileInfo::ModeDir);
    EXPECT_EQ(top.Entries[1].Type, std::filesystem::file_type::regular);
    EXPECT_EQ(top.Entries[1].Size, 1u);
    const auto perms = std::filesystem::status(dir / "a.mp3").permissions();
    EXPECT_EQ(top.Entries[1].Mode, static_cast<std::uint32_t>(perms) & 0777u);
    const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(dir / "a.mp3"));
    EXPECT_EQ(top.Entries[1].ModTime,
              std::chrono::time_point_cast<std::chrono::system_clock::duration>(written));
    EXPECT_NE(top.Entries[1].ModTime, std::chrono::system_clock::time_point{});
    EXPECT_EQ(*fs.Resolve("Covers/x.png"), dir / "Covers" / "x.png");
    auto inner = fs.ReadDir("Covers");
    ASSERT_FALSE(inner.Err);
    ASSERT_EQ(inner.Entries.size(), 1u);
    EXPECT_EQ(inner.Entries[0].Type, std::filesystem::file_type::regular);
    EXPECT_NE(inner.Entries[0].ModTime, std::chrono::system_clock::time_point{});
    for (const char* bad : {"A.MP3", "/a.mp3", "./a.mp3", "Covers/", ""}) {
        auto r = fs.Resolve(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_TRUE(r.error().Is(ErrNotExist())) << bad;
    }
    auto root = fs.OpenRoot();
    EXPECT_EQ((*root)->ReadDir(1).Entries.size(), 1u);
    EXPECT_EQ((*root)->ReadDir(1).Entries.size(), 1u);
    auto end = (*root)->ReadDir(1);
    ASSERT_TRUE(end.Err);
    EXPECT_TRUE(end.Err->Is(ErrEOF()));
    EXPECT_TRUE((*root)->ReadDir(0).Entries.empty());
    char buf[4];
    EXPECT_TRUE((*root)->Read(buf).error().Is(ErrIsDirectory()));
    // The top level describes itself with fixed values.
    auto info = (*root)->Stat();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Name(), ".");
    EXPECT_EQ(info->Size(), 0);
    EXPECT_EQ(info->Mode(), virtualFSRootFileInfo::ModeDir | 0555);
    EXPECT_EQ(info->ModTime(), std::chrono::system_clock::time_point{});
    EXPECT_TRUE(info->IsDir());
    EXPECT_EQ(info->Sys(), nullptr);
    VirtualFS drive({"/"});
    EXPECT_TRUE(drive.ReadDir(".").Entries.empty());
    std::filesystem::remove_all(dir);
}

// Open: the top level, a real file beneath a dropped folder read as it is,
// and the system's answer for a name that resolves to nothing.
TEST(VirtualFS, OpenGivesTheTopLevelOrTheRealFile) {
    auto dir = std::filesystem::temp_directory_path() / "drovik_vfs_open";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Covers");
    std::ofstream(dir / "Covers" / "x.png") << "png!";
    {  // the opened file is closed before its folder goes (Windows will not remove an open file)
        VirtualFS fs({(dir / "Covers").string()});
        auto top = fs.Open(".");
        ASSERT_TRUE(top);
        ASSERT_NE(top->Root, nullptr);
        EXPECT_EQ(top->Root->ReadDir(-1).Entries.size(), 1u);
        auto file = fs.Open("Covers/x.png");
        ASSERT_TRUE(file) << file.error().Message();
        ASSERT_NE(file->Real, nullptr);
        EXPECT_EQ(file->RealPath, dir / "Covers" / "x.png");
        char buf[8] = {};
        EXPECT_EQ(std::fread(buf, 1, sizeof buf, file->Real.get()), 4u);
        EXPECT_STREQ(buf, "png!");
        for (const char* missing : {"Covers/none.png", "Other/x.png", "Covers/../x.png"}) {
            auto r = fs.Open(missing);
            ASSERT_FALSE(r) << missing;
            EXPECT_TRUE(r.error().Is(ErrNotExist())) << missing;
            EXPECT_EQ(r.error().Message().rfind("open ", 0), 0u) << r.error().Message();
        }
    }
    std::filesystem::remove_all(dir);
}

// A dropped item that is gone by the time the top level is listed: the whole
// listing keeps the items before it with the error, a page of one has none.
TEST(VirtualFS, AFailingItemKeepsTheEntriesBeforeIt) {
    auto dir = std::filesystem::temp_directory_path() / "drovik_vfs_gone";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.txt") << "x";
    VirtualFS fs({(dir / "a.txt").string(), (dir / "b.txt").string()});
    auto all = fs.ReadDir(".");
    ASSERT_TRUE(all.Err);
    ASSERT_EQ(all.Entries.size(), 1u);
    EXPECT_EQ(all.Entries[0].Name, "a.txt");
    auto root = fs.OpenRoot();
    EXPECT_EQ((*root)->ReadDir(1).Entries.size(), 1u);
    auto page = (*root)->ReadDir(1);
    EXPECT_TRUE(page.Err);
    EXPECT_TRUE(page.Entries.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drovik::file
