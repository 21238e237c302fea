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

// The impulses a death and a core hit post for the background grid: their
// strength by kind, the bound on a crowd's and the boss's exemption from it.
struct postedImpulse {
    double strength, radius;
    bool operator==(const postedImpulse&) const = default;
};

std::vector<postedImpulse> impulses(World& w) {
    std::vector<postedImpulse> out;
    w.posted.drainVisuals([&](const combatVisual& v) {
        if (v.kind == combatVisualKind::warpImpulse) out.push_back({v.size, v.reach});
    });
    return out;
}

TEST(EncounterOutcomes, DeathsAndCoreHitsPullTheGrid) {
    testWorld t;
    t.enterOpenField();
    t.w.enemySide.effectsShown = true;
    const auto& route = t.w.paths[0];
    struct Case { const char* id; postedImpulse want; };
    for (const Case& c : {Case{"basic", {150, 120}}, Case{"spawner", {200, 150}}, Case{"boss", {400, 250}}}) {
        SCOPED_TRACE(c.id);
        const data::EnemyDef* def = data::GetEnemy(c.id);
        ASSERT_NE(def, nullptr);
        Enemy* e = t.spawn(def, route.front());
        ASSERT_NE(e, nullptr);
        std::erase(t.w.enemies, e);
        t.defeat(e);
        EXPECT_EQ(impulses(t.w), std::vector<postedImpulse>{c.want});
    }

    // Past 24 in a frame ordinary deaths pull no more; the boss still does.
    t.w.perf.warpImpulsesThisFrame = 24;
    for (const char* id : {"basic", "boss"}) {
        Enemy* e = t.spawn(data::GetEnemy(id), route.front());
        std::erase(t.w.enemies, e);
        t.defeat(e);
    }
    EXPECT_EQ(impulses(t.w), (std::vector<postedImpulse>{{400, 250}}));

    // At a lower quality only the boss pulls; a core hit does not.
    t.w.perf.qualityLevel = 1;
    t.w.perf.warpImpulsesThisFrame = 0;
    Enemy* basic = t.spawn(data::GetEnemy("basic"), route.front());
    std::erase(t.w.enemies, basic);
    t.defeat(basic);
    EXPECT_TRUE(impulses(t.w).empty());
    Enemy* leaking = t.spawn(data::GetEnemy("basic"), route.back());
    std::erase(t.w.enemies, leaking);
    t.leak(leaking);
    EXPECT_TRUE(impulses(t.w).empty());

    t.w.perf.qualityLevel = 0;
    leaking = t.spawn(data::GetEnemy("basic"), route.back());
    std::erase(t.w.enemies, leaking);
    t.leak(leaking);
    EXPECT_EQ(impulses(t.w), (std::vector<postedImpulse>{{200, 150}}));
}

}  // namespace
}  // namespace hw::gameplay
