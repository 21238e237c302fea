#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"

#include <cmath>

namespace hw::gameplay::render {
namespace {

// The forward cue: a flyer always; a ground enemy that moved last tick,
// unless it is a boss or one of the quick kinds that need none.
TEST(ForwardCue, MovedGroundEnemiesButTheQuickKindsAndFlyers) {
    data::Init();
    testWorld field;
    field.enterOpenField();
    struct Case {
        const char* type;
        bool moved, want;
    };
    const Case cases[] = {
        {"basic", true, true},  {"basic", false, false}, {"fast", true, false},
        {"leech", true, false}, {"shade", true, false},  {"flying", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.moved ? " moved" : " still"));
        const data::EnemyDef* def = data::GetEnemy(c.type);
        ASSERT_NE(def, nullptr);
        Enemy* e = field.spawn(def, {700, 500});
        ASSERT_NE(e, nullptr);
        e->HasMotionFacing = true;
        e->HasPrevPos = true;
        e->PrevPos = {c.moved ? 698.0 : 700.0, 500};
        EXPECT_EQ(enemyHasForwardCue(*e), c.want);
    }
}

// The cue runs along the body's drawn heading: between the last two ticks'
// facings at the frame's fraction, not ahead at the newest one.
TEST(ForwardCue, FollowsTheInterpolatedHeading) {
    data::Init();
    testWorld field;
    field.enterOpenField();
    Enemy* e = field.spawn(data::GetEnemy("basic"), {700, 500});
    ASSERT_NE(e, nullptr);
    e->HasMotionFacing = true;
    e->HasPrevPos = true;
    e->PrevPos = {698, 500};
    e->PrevMotionFacingAngle = 0, e->MotionFacingAngle = 1;
    ASSERT_TRUE(enemyHasForwardCue(*e));
    battlefieldRenderer r;
    scenePresentation p;
    frameInputs in;
    frameCtx f{r, nullptr, field.w, p, in, gameArea{0, 0, 1920, 1080}};
    auto b = shapes::NewLineBatch(4);
    for (const double alpha : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(alpha);
        f.alpha = alpha;
        b.Reset();
        addForwardCue(f, b, *e, flyingAltitudeVisual{}, {700, 500});
        ASSERT_EQ(b.count, 1);
        const float* q = b.lines[0].xy;  // corners 0 and 1 at the start, 2 and 3 at the end
        const double sx = (q[0] + q[2]) / 2, sy = (q[1] + q[3]) / 2, ex = (q[4] + q[6]) / 2, ey = (q[5] + q[7]) / 2;
        EXPECT_NEAR(std::atan2(ey - sy, ex - sx), interpolatedGroundEnemyFacing(e, alpha), 1e-3);
    }
    EXPECT_NEAR(interpolatedGroundEnemyFacing(e, 0.5), 0.5, 1e-9);
}

}  // namespace
}  // namespace hw::gameplay::render
