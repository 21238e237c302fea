/*
 * Checks that a failing hook stops the later ones and that audio callbacks fire once per state
 * change.
 */
#include "fork/drovik/internal/hook/hook.hpp"

#include <gtest/gtest.h>

namespace drovik::hook {
namespace {

TEST(Hook, FirstFailingHookStopsTheRest) {
    // The registry is shared by the whole process, so each test starts from an empty one.
    ResetForTesting();
    int second = 0;
    AppendHookOnBeforeUpdate([] { return hw::Result<void>(hw::Fail(hw::Error("audio: broken"))); });
    AppendHookOnBeforeUpdate([&] {
        second++;
        return hw::Ok();
    });
    auto r = RunBeforeUpdateHooks();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "audio: broken");
    EXPECT_EQ(second, 0);
    // The hooks capture locals by reference and must be gone before the test returns.
    ResetForTesting();
}

TEST(Hook, SuspendAndResumeCallOncePerChange) {
    ResetForTesting();
    int suspends = 0, resumes = 0;
    OnSuspendAudio([&] {
        suspends++;
        return hw::Ok();
    });
    OnResumeAudio([&] {
        resumes++;
        return hw::Ok();
    });
    // The state starts out not suspended, so this resume succeeds without a callback.
    ASSERT_TRUE(ResumeAudio());
    EXPECT_EQ(resumes, 0);
    ASSERT_TRUE(SuspendAudio());
    ASSERT_TRUE(SuspendAudio());
    EXPECT_EQ(suspends, 1);
    ASSERT_TRUE(ResumeAudio());
    EXPECT_EQ(resumes, 1);
    ResetForTesting();
}

}  // namespace
}  // namespace drovik::hook
