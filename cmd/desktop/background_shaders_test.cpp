/*
 * Drives backgroundShaders with fake build steps, where a call to Draw(nullptr) stands for one
 * frame. Each step answers whether it is done and with what result, and the fake logs the index
 * asked, so the log shows both the order and the pace of building. The tests pin two paces: one
 * asking per frame after two priming frames, and a faster one once ReadyForPlay has been called
 * with work left.
 */
#include "cmd/desktop/background_shaders.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace desktop {
namespace {

// A shader that reports compiled on its polls-th asking, with an error or
// not; every asking is recorded by index.
struct fakeShaders {
    std::vector<int> asked;
    // The steps hold a pointer to this object, so it must outlive the backgroundShaders they are
    // given to; the tests declare it first for that reason. The default failing of -1 matches no
    // index.
    std::vector<backgroundShaders::Step> make(std::vector<int> polls, int failing = -1) {
        std::vector<backgroundShaders::Step> steps;
        for (size_t i = 0; i < polls.size(); ++i) {
            // left is each step's own countdown, kept between askings by the mutable lambda: with
            // polls 2 the first asking leaves 1 and reports unfinished, the second leaves 0 and
            // reports built.
            steps.push_back([this, i, left = polls[i], failing]() mutable -> std::pair<bool, hw::Result<void>> {
                asked.push_back(static_cast<int>(i));
                if (--left > 0) return {false, hw::Ok()};
                if (static_cast<int>(i) == failing) return {true, hw::Fail(hw::Error("no program"))};
                return {true, hw::Ok()};
            });
        }
        return steps;
    }
};

TEST(BackgroundShaders, OneAtATimeAfterTheFirstSceneFrame) {
    fakeShaders f;
    backgroundShaders b;
    std::optional<size_t> built;
    b.Start(f.make({2, 1, 3}), [&](size_t n) { built = n; });
    b.Draw(nullptr);
    b.Draw(nullptr);
    EXPECT_TRUE(f.asked.empty());  // the first scene frames build nothing
    for (int i = 0; i < 6; ++i) b.Draw(nullptr);
    // Each frame asks one shader; the next is asked only once it is built.
    EXPECT_EQ(f.asked, (std::vector<int>{0, 0, 1, 2, 2, 2}));
    EXPECT_TRUE(b.Finished());
    EXPECT_EQ(built, 3u);
    b.Draw(nullptr);
    EXPECT_EQ(f.asked.size(), 6u);
}

TEST(BackgroundShaders, NothingIsBuiltBeforeASceneIsShown) {
    fakeShaders f;
    backgroundShaders b;
    bool shown = false;
    b.Start(f.make({1, 1}), nullptr, [&] { return shown; });
    for (int i = 0; i < 5; ++i) b.Draw(nullptr);  // the fade that brings the first scene in
    EXPECT_TRUE(f.asked.empty());
    shown = true;
    for (int i = 0; i < 2; ++i) b.Draw(nullptr);
    EXPECT_TRUE(f.asked.empty());  // still the scene's priming frames
    for (int i = 0; i < 2; ++i) b.Draw(nullptr);
    EXPECT_EQ(f.asked, (std::vector<int>{0, 1}));
    EXPECT_TRUE(b.Finished());
}

TEST(BackgroundShaders, AFailureSkipsOnlyThatShader) {
    fakeShaders f;
    backgroundShaders b;
    std::optional<size_t> built;
    b.Start(f.make({1, 1, 1}, 1), [&](size_t n) { built = n; });
    // Two priming frames, then one for each of the three shaders.
    for (int i = 0; i < 5; ++i) b.Draw(nullptr);
    EXPECT_EQ(f.asked, (std::vector<int>{0, 1, 2}));
    // The count covers the failed shader too: it is how many were dealt with, not how many
    // succeeded.
    EXPECT_EQ(built, 3u);
}

TEST(BackgroundShaders, NothingToBuildIsDoneAtOnce) {
    backgroundShaders b;
    // Stays empty until the callback runs, which tells a reported 0 from no report.
    std::optional<size_t> built;
    b.Start({}, [&](size_t n) { built = n; });
    EXPECT_EQ(built, 0u);
    EXPECT_TRUE(b.Finished());
    b.Draw(nullptr);
}

TEST(BackgroundShaders, PlayWaitsWhileTheRestBuildAsFastAsTheyCompile) {
    fakeShaders f;
    backgroundShaders b;
    std::optional<size_t> built;
    b.Start(f.make({1, 2, 1, 1}), [&](size_t n) { built = n; });
    // More than a check: this call is what makes play wait and so changes the pace of the draws
    // below.
    EXPECT_FALSE(b.ReadyForPlay());
    b.Draw(nullptr);  // no priming frames once play waits
    // Shader 0 is built at once, so the same frame goes on to 1, which is unfinished and ends the
    // frame.
    EXPECT_EQ(f.asked, (std::vector<int>{0, 1}));
    EXPECT_FALSE(b.ReadyForPlay());
    b.Draw(nullptr);
    EXPECT_EQ(f.asked, (std::vector<int>{0, 1, 1, 2, 3}));
    EXPECT_TRUE(b.ReadyForPlay());
    EXPECT_EQ(built, 4u);
}

TEST(BackgroundShaders, AShaderThatNeverBuildsHoldsPlayOnlySoLong) {
    fakeShaders f;
    backgroundShaders b;
    std::optional<size_t> built;
    b.Start(f.make({1, 1000000}), [&](size_t n) { built = n; });
    int frames = 0;
    // The bound of 10000 ends the test even if play is never released.
    while (!b.ReadyForPlay() && frames < 10000) {
        b.Draw(nullptr);
        ++frames;
    }
    EXPECT_EQ(frames, 600);
    EXPECT_TRUE(b.Finished());
    // The abandoned shader is counted as well.
    EXPECT_EQ(built, 2u);
    const size_t asked = f.asked.size();
    b.Draw(nullptr);
    EXPECT_EQ(f.asked.size(), asked);  // given up: the scene builds it when drawn
}

TEST(BackgroundShaders, NothingLeftMeansPlayStartsAtOnce) {
    backgroundShaders b;
    EXPECT_TRUE(b.ReadyForPlay());
    fakeShaders f;
    b.Start(f.make({1}), nullptr);
    for (int i = 0; i < 3; ++i) b.Draw(nullptr);
    EXPECT_TRUE(b.ReadyForPlay());
    EXPECT_EQ(f.asked.size(), 1u);
}

}  // namespace
}  // namespace desktop
