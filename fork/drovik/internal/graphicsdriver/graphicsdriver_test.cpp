/*
 * Checks the cache stamp helpers against real files in a temporary folder, and the shader
 * completion record on one thread. The stamp test takes one cache path through absent, unstamped,
 * current and altered stamp in turn, so each step depends on the files the last one left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"
#include "internal/core/log.hpp"

namespace drovik::graphicsdriver {
namespace {

// Keeps the log lines in memory so a test can compare their text.
class captureLog : public hw::log::Writer {
public:
    hw::Result<size_t> Write(std::string_view line) override {
        lines.emplace_back(line);
        return line.size();
    }
    std::vector<std::string> lines;
};

TEST(CacheStamp, EvictsStaleCaches) {
    auto dir = std::filesystem::temp_directory_path() / "draw_stamp_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto cache = (dir / "c.bin").string();
    captureLog w;
    hw::log::SetOutput(&w);
    EXPECT_TRUE(EvictStaleCache(cache));  // neither exists: nothing logged
    EXPECT_TRUE(w.lines.empty());
    std::ofstream(cache) << "x";
    EXPECT_TRUE(EvictStaleCache(cache));  // no stamp: removed
    EXPECT_FALSE(std::filesystem::exists(cache));
    ASSERT_EQ(w.lines.size(), 1u);
    EXPECT_NE(w.lines[0].find("[cache] no stamp file, removing stale " + cache), std::string::npos);
    std::ofstream(cache) << "x";
    WriteStamp(cache);
    EXPECT_FALSE(EvictStaleCache(cache));  // current
    std::ofstream(cache + ".stamp", std::ios::app) << "\n";
    EXPECT_TRUE(EvictStaleCache(cache));  // a trailing newline never matches
    EXPECT_FALSE(std::filesystem::exists(cache + ".stamp"));
    EXPECT_NE(w.lines.back().find("[cache] stale (binary recompiled), removing"), std::string::npos);
    // w is a local, so the log must stop pointing at it before the test returns.
    hw::log::SetOutput(nullptr);
    std::filesystem::remove_all(dir);
}

TEST(CacheStamp, TextForm) {
    auto s = stampText(1'700'000'000'120'000'000LL);
    // Date, time and fraction take 29 characters and the shortest zone, Z, one more; a numeric
    // offset makes 35.
    EXPECT_EQ(s.size() >= 30, true);
    EXPECT_NE(s.find(".120000000"), std::string::npos);
}

TEST(ShaderCompilation, PollAndWait) {
    ShaderCompilation c;
    EXPECT_FALSE(c.Poll().Finished);
    EXPECT_FALSE(c.Poll().Finished);
    c.Complete(hw::Fail(hw::Error("bad")));
    auto p = c.Poll();
    EXPECT_TRUE(p.Finished);
    EXPECT_EQ(p.Err.error().Message(), "bad");
    // Poll has already handed out the error, yet Wait still finds it: reading does not consume the
    // result.
    EXPECT_EQ(c.Wait().error().Message(), "bad");
}

}  // namespace
}  // namespace drovik::graphicsdriver
