#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"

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

}  // namespace
}  // namespace hw::gameplay::render
