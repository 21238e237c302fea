#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/encounter/step.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"

namespace hw::gameplay {
namespace {

// Notes each call the step makes outside the World, in order.
struct recordingSteps final : encounterStepHooks, bareEnemyOutcomeSteps {
    Enemy* held = nullptr;
    std::vector<std::string> calls;
    void afterWaves() override { calls.push_back("waves"); }
    void afterEnemies() override { calls.push_back("enemies"); }
    void afterProjectiles(double) override { calls.push_back("projectiles"); }
    void afterPoisonClouds() override { calls.push_back("clouds"); }
    bool heldAtDeath(Enemy& e) override {
        calls.push_back(&e == held ? "held" : "dying");
        return &e == held;
    }
    void deathBegins(Enemy&) override { calls.push_back("defeated"); }
    void leakBegins(Enemy&) override { calls.push_back("core"); }
};

// One step on a bare World: the shell's steps fall between the phases in the
// tick's order, a dead enemy is offered to be held before it is defeated, one
// at the route's end leaks, and only the held one stays on the field.
TEST(EncounterStep, ShellStepsAndEnemyOutcomesFallInTheTicksOrder) {
    testWorld t;
    t.enterOpenField();
    const data::EnemyDef* def = data::GetEnemy("basic");
    ASSERT_NE(def, nullptr);
    const auto& route = t.w.paths[0];
    Enemy* dying = t.spawn(def, route.front());
    Enemy* leaking = t.spawn(def, route.back());
    Enemy* held = t.spawn(def, route.front());
    ASSERT_TRUE(dying != nullptr && leaking != nullptr && held != nullptr);
    dying->Dead = held->Dead = true;
    leaking->PathIndex = int64_t(route.size()) - 1;
    t.rebuildEnemyGrid();

    recordingSteps steps;
    steps.held = held;
    stepEncounter(t.w, t.d, 1.0 / 60, steps, steps);
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"waves", "dying", "defeated", "core", "held", "enemies",
                                                     "projectiles", "clouds"}));
    EXPECT_EQ(t.w.enemies, std::vector<Enemy*>{held});
}

}  // namespace
}  // namespace hw::gameplay
