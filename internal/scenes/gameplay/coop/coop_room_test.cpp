#include <gtest/gtest.h>

#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

struct coopEntry : ::testing::Test {
    headlessEncounter enc;

    Scene& enter(int64_t mode, int64_t level, int64_t difficulty = 1) {
        Scene& s = enc.scene;
        s.SetMode(mode);
        s.SetLevel(level);
        s.SetDifficulty(difficulty);
        s.SetForcedSeed(5);
        s.OnEnter();
        return s;
    }
};

TEST_F(coopEntry, TheSwitchyardIsLoadedWithItsRoutesWavesAndRoles) {
    Scene& s = enter(ModeCoop, 4);
    const auto& c = SceneDoor::coop(s);
    ASSERT_NE(c.mission(), nullptr);
    EXPECT_EQ(c.mission()->ID, 4);
    EXPECT_EQ(SceneDoor::world(s).paths.size(), c.mission()->Level.Paths.size());
    EXPECT_EQ(SceneDoor::waves(s).waves.size(), c.mission()->Waves.size());
    const auto& rt = c.runtime();
    EXPECT_TRUE(rt.Active);
    EXPECT_EQ(rt.Operation, 4);
    EXPECT_EQ(rt.Switchyard.Wire.Revision, 1u);
    EXPECT_EQ(rt.Switchyard.Wire.Charges[0], 4);
}

TEST_F(coopEntry, AnUnauthoredOperationPlaysOperationOne) {
    Scene& s = enter(ModeCoop, 13);
    EXPECT_EQ(SceneDoor::world(s).levelNum, 1);
    ASSERT_NE(SceneDoor::coop(s).mission(), nullptr);
    EXPECT_EQ(SceneDoor::coop(s).mission()->ID, 1);
}

TEST_F(coopEntry, TheClocksRunInTheCoopModeOnly) {
    Scene& s = enter(ModeCoop, 2);
    const auto& rt = SceneDoor::coop(s).runtime();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(s.Update());
    EXPECT_EQ(rt.ControlTick, 30u);
    EXPECT_GT(rt.Tick, 0u);
    EXPECT_LE(rt.Tick, 30u);

    enter(ModeCampaign, 2);
    EXPECT_EQ(SceneDoor::coop(s).mission(), nullptr);
    EXPECT_FALSE(rt.Active);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(s.Update());
    EXPECT_EQ(rt.ControlTick, 0u);
    EXPECT_EQ(rt.Tick, 0u);
}

}  // namespace
}  // namespace hw::gameplay
