#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/render/reprise_rewind.hpp"

// How the rewind shows a snapshot's enemies: their colours and their angles
// between two snapshots.

namespace hw::gameplay::render {
namespace {

TEST(RepriseRewindLook, EnemyColours) {
    data::Init();
    data::EnemyDef def;
    def.Color = {200, 100, 40, 180};
    struct row {
        double poison, slow;
        bool gravity;
        RGBA want;
    };
    const row rows[] = {
        {0, 0, false, {200, 100, 40, 180}},
        {1, 1, true, {50, 255, 50, 180}},    // poisoned wins over slowed
        {0, 1, true, {100, 50, 20, 180}},    // gravity-slowed: its own colour at half brightness
        {0, 0, true, {200, 100, 40, 180}},   // no slow left
        {0, 1, false, {100, 200, 255, 180}},
    };
    for (const row& r : rows) {
        EnemySnapshot e;
        e.Def = &def;
        e.PoisonTimer = r.poison, e.SlowTimer = r.slow, e.GravitySlowed = r.gravity;
        const RGBA c = rewindEnemyColor(e);
        EXPECT_EQ((std::array{c.R, c.G, c.B, c.A}), (std::array{r.want.R, r.want.G, r.want.B, r.want.A}))
            << r.poison << " " << r.slow << " " << r.gravity;
    }
}

TEST(RepriseRewindLook, AnglesBlendAlongTheShorterArc) {
    EXPECT_NEAR(std::abs(blendRewindAngle(3.0, -3.0, 0.5)), 3.14159, 1e-3);
    EXPECT_NEAR(blendRewindAngle(0.5, 1.5, 0.25), 0.75, 1e-12);
    EXPECT_NEAR(blendRewindAngle(1.0, 2.0, 0), 1.0, 1e-12);
}

}  // namespace
}  // namespace hw::gameplay::render
