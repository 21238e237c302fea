#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/hit_damage.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"

namespace hw::gameplay {
namespace {

constexpr data::Color blue{0, 0, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};

// A World and the numbers on screen.
struct numbersScreen {
    World w;
    combatMarks marks;
    // The live numbers, with what was posted taken first.
    std::vector<DamageNumber*>& shown(Rand* preview = nullptr) {
        takeDamageNumbers(w, marks, preview);
        return marks.numbers;
    }
};

// ... with a few enemies on the field.
struct numbersField : numbersScreen {
    std::array<Enemy, 3> enemies;

    numbersField() {
        for (size_t i = 0; i < enemies.size(); ++i) {
            enemies[i].Pos = {400 + 100.0 * double(i), 500};
            w.enemies.push_back(&enemies[i]);
        }
    }
    Enemy* e(size_t i) { return &enemies[i]; }
};

constexpr data::Color white{255, 255, 255, 255};

TEST(DamageNumbers, SpawnJittersRisesAndRetiresInOrder) {
    numbersScreen f;
    Rand visual(3);
    spawnDamageNumber(f.w, false, true, white, 100, 200, 42);
    spawnDamageNumber(f.w, true, false, white, 300, 200, 7);
    EXPECT_TRUE(f.marks.numbers.empty());  // posted, not yet taken
    std::vector<DamageNumber*>& shown = f.shown(&visual);
    ASSERT_EQ(shown.size(), 2u);
    const DamageNumber first = *shown[0];
    EXPECT_GE(first.Pos.X, 85);
    EXPECT_LT(first.Pos.X, 115);
    EXPECT_EQ(first.Pos.Y, 170);
    EXPECT_TRUE(first.ArmorReduced);
    EXPECT_LE(first.Vel.Y, -60);
    EXPECT_GT(first.Vel.Y, -80);
    EXPECT_EQ(shown[1]->Vel.Y, -120);

    updateDamageNumbers(f.marks, 0.1);
    EXPECT_NEAR(shown[0]->Pos.Y, 170 + first.Vel.Y * 0.1, 1e-9);
    EXPECT_NEAR(shown[0]->Vel.Y, first.Vel.Y * 0.95, 1e-9);
    // The plain number retires at 0.8 s; the critical one lives to 1.2 s.
    updateDamageNumbers(f.marks, 0.71);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->Damage, 7);
    updateDamageNumbers(f.marks, 0.4);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(f.marks.freeNumbers.size(), 2u);
}

// The preview's hits wait for its own generator: taken without one, they show nothing.
TEST(DamageNumbers, PreviewHitsNeedThePreviewsGenerator) {
    numbersScreen f;
    spawnDamageNumber(f.w, false, false, white, 0, 0, 5);
    EXPECT_TRUE(f.shown().empty());
    EXPECT_TRUE(f.w.posted.empty(postedFamily::number));
}

TEST(DamageNumbers, ThirtyLiveAtMost) {
    numbersScreen f;
    Rand visual(1);
    for (int i = 0; i < 31; ++i) spawnDamageNumber(f.w, false, false, white, 0, 0, i);
    EXPECT_EQ(f.shown(&visual).size(), 30u);
    EXPECT_EQ(f.shown(&visual).back()->Damage, 29);
    updateDamageNumbers(f.marks, 1);
    spawnDamageNumber(f.w, false, false, white, 0, 0, 1);
    EXPECT_EQ(f.shown(&visual).size(), 1u);
    // Past the posts' room the rest are dropped and counted; the first 30
    // taken fill the list as before.
    for (int i = 0; i < 100; ++i) SpawnStatusText(f.w, "x", blue, 0, 0);
    EXPECT_EQ(f.w.posted.dropped(postedFamily::number), 100 - postedEvents::numberRoom);
    EXPECT_EQ(f.shown().size(), 30u);
    f.marks.clear();  // live numbers back to the free list, as the encounter's exit does
    EXPECT_TRUE(f.marks.numbers.empty());
    EXPECT_EQ(f.marks.freeNumbers.size(), 30u);
}

// Three hits in one window show once, as their sum in the largest hit's
// colour; a hit of 0 opens nothing; the window closes at timer >= window.
TEST(DamageNumbers, HitsInOneWindowShowAsOneNumber) {
    numbersField f;
    AccumulateDamage(f.w, f.e(0), false, false, blue, 10);
    AccumulateDamage(f.w, f.e(0), false, true, red, 40);
    AccumulateDamage(f.w, f.e(0), false, false, green, 40);  // a tie keeps the earlier colour
    AccumulateDamage(f.w, f.e(1), true, false, green, 0);
    EXPECT_EQ(f.w.totalDamageDealt.load(), 90);

    const double window = damageAccumWindow(0, f.w.enemies.size());
    updateDamageAccumulators(f.w, std::nextafter(window, 0.0));
    EXPECT_TRUE(f.shown().empty());
    updateDamageAccumulators(f.w, window);
    ASSERT_EQ(f.shown().size(), 1u);
    const DamageNumber& d = *f.shown()[0];
    EXPECT_EQ(d.Damage, 90);
    EXPECT_EQ(d.Color, red);
    EXPECT_TRUE(d.ArmorReduced);
    EXPECT_EQ(d.Text(), "\xE2\x9B\xA8" "90");
    EXPECT_EQ(d.Pos.Y, 470);
    EXPECT_EQ(f.e(0)->DmgAccum, 0);
    EXPECT_EQ(f.e(0)->DmgAccumMax, 0);
    EXPECT_FALSE(f.e(0)->DmgAccumArmor);

    // A dead enemy's sum is not aged: the death handling flushes it.
    AccumulateDamage(f.w, f.e(2), false, false, blue, 5);
    f.e(2)->Dead = true;
    updateDamageAccumulators(f.w, 10);
    EXPECT_EQ(f.shown().size(), 1u);
    FlushDamageAccum(f.w, f.e(2));
    EXPECT_EQ(f.shown().size(), 2u);
    FlushDamageAccum(f.w, f.e(2));  // nothing left
    EXPECT_EQ(f.shown().size(), 2u);
}

// The game thread's in-order add sums exactly as the atomic one, in the same
// order, and leaves out the same broken amounts.
TEST(DamageNumbers, InOrderAddMatchesAtomicAdd) {
    numbersField a, b;
    const double amounts[] = {0.1, 1e16, 0.7, -3, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), 2.5e-3, 0};
    for (double v : amounts) {
        AccumulateDamage(a.w, a.e(0), false, false, blue, v);
        accumulateHitDamageInOrder(b.w, b.e(0), false, false, blue, v);
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(a.w.totalDamageDealt.load()), std::bit_cast<uint64_t>(b.w.totalDamageDealt.load()));
    EXPECT_EQ(a.e(0)->DmgAccum, b.e(0)->DmgAccum);
    EXPECT_EQ(a.w.numberRules.pendingAccumulators, b.w.numberRules.pendingAccumulators);
}

TEST(DamageNumbers, WindowByPresetAndEnemyCount) {
    struct tc {
        int64_t preset;
        size_t enemies;
        double want;
    };
    const tc cases[] = {
        {1, 23, 0.20}, {1, 24, 0.32}, {1, 49, 0.32}, {1, 50, 0.45},
        {0, 35, 0.12}, {0, 36, 0.24}, {0, 71, 0.24}, {0, 72, 0.36}, {2, 72, 0.36},
    };
    for (const auto& c : cases)
        EXPECT_EQ(damageAccumWindow(c.preset, c.enemies), c.want) << c.preset << " with " << c.enemies;
}

// With numbers off the total still counts and words and labels still show;
// at critical quality only critical hits make numbers and damage over time stops.
TEST(DamageNumbers, SwitchAndCriticalQuality) {
    struct tc {
        const char* name;
        bool show, critical, crit;
        bool numbers, dot;
    };
    const tc cases[] = {
        {"on", true, false, false, true, true},
        {"off", false, false, true, false, false},
        {"critical quality, plain hit", true, true, false, false, false},
        {"critical quality, critical hit", true, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        numbersField f;
        f.w.numberRules.show = c.show;
        f.w.perf.criticalQuality = c.critical;
        AccumulateDamage(f.w, f.e(0), c.crit, false, red, 30);
        EXPECT_EQ(f.w.totalDamageDealt.load(), 30);
        FlushDamageAccum(f.w, f.e(0));
        SpawnDamageNumber(f.w, c.crit, false, red, 0, 0, 12);
        EXPECT_EQ(f.shown().size(), c.numbers ? 2u : 0u);
        const size_t before = f.shown().size();
        SpawnDoTNumber(f.w, red, 0, 0, 3);
        EXPECT_EQ(f.shown().size(), before + (c.dot ? 1 : 0));
        SpawnStatusText(f.w, "SHATTER", blue, 10, 100);
        spawnFloatingText(f.w, "OVERCLOCK", green, 10, 100);
        ASSERT_EQ(f.shown().size(), before + (c.dot ? 1 : 0) + 2);
        EXPECT_EQ(f.shown().back()->Text(), "OVERCLOCK");
    }
}

TEST(DamageNumbers, DoTNumbersStopOnACrowdedField) {
    struct tc {
        int64_t preset;
        size_t enemies;
        bool shown;
    };
    const tc cases[] = {{1, 11, true}, {1, 12, false}, {0, 31, true}, {0, 32, false}};
    for (const auto& c : cases) {
        numbersScreen f;
        std::vector<Enemy> field(c.enemies);
        for (Enemy& e : field) f.w.enemies.push_back(&e);
        f.w.numberRules.preset = c.preset;
        SpawnDoTNumber(f.w, red, 100, 100, 4);
        ASSERT_EQ(f.shown().size(), c.shown ? 1u : 0u) << c.preset << " with " << c.enemies;
        if (!c.shown) continue;
        const DamageNumber& d = *f.shown()[0];
        EXPECT_EQ(d.Color, (data::Color{180, 100, 255, 255}));  // whatever colour was passed
        EXPECT_TRUE(d.IsDoT);
        EXPECT_EQ(d.Text(), "4");
    }
}

TEST(DamageNumbers, LayoutSizes) {
    struct tc {
        const char* name;
        DamageNumber d;
        double size;
    };
    auto rec = [](double amount, bool crit = false, bool text = false, bool status = false, bool dot = false) {
        DamageNumber d;
        d.Damage = amount, d.IsCrit = crit, d.IsText = text, d.IsStatus = status, d.IsDoT = dot;
        return d;
    };
    const tc cases[] = {
        {"plain 24", rec(24), 10},      {"plain 25", rec(25), 11},          {"plain 75", rec(75), 12},
        {"plain 125", rec(125), 13},    {"plain 175", rec(175), 14},        {"plain 1e9", rec(1e9), 14},
        {"critical", rec(5, true), 20}, {"label", rec(0, true, true), 14},  {"status", rec(0, true, false, true), 11},
        {"dot", rec(300, false, false, false, true), 8},
    };
    for (const auto& c : cases) EXPECT_EQ(layoutDamageNumberText(&c.d).size, c.size) << c.name;

    DamageNumber d = rec(0, false, true);
    d.Pos = {100, 100}, d.TextWidth = 40, d.ScaleAnim = 1.5;
    const damageNumberLayout l = layoutDamageNumberText(&d);
    EXPECT_EQ(l.scale, 1.5);
    EXPECT_EQ(l.left, 70);
    EXPECT_EQ(l.top, 89.5);
    EXPECT_EQ(layoutDamageNumberText(nullptr).size, 0);
}

// Critical numbers pop to 1.6 and settle at 1.2, the rest pop to 1.3 and settle at 1.
TEST(DamageNumbers, ScalePopsThenSettles) {
    struct tc {
        bool crit;
        double t, want;
    };
    const tc cases[] = {{true, 0.04, 1.3},  {true, 0.12, 1.4},  {true, 0.2, 1.2},
                        {false, 0.04, 1.05}, {false, 0.12, 1.15}, {false, 0.2, 1.0}};
    for (const auto& c : cases) {
        combatMarks marks;
        DamageNumber d;
        d.IsCrit = c.crit, d.MaxTime = 1;
        marks.numbers.push_back(&d);
        updateDamageNumbers(marks, c.t);
        EXPECT_NEAR(d.ScaleAnim, c.want, 1e-12) << c.crit << " at " << c.t;
        marks.numbers.clear();  // the test's own record
    }
}

TEST(DamageNumbers, TextStaysInTheRecord) {
    DamageNumber d;
    std::string longWord(47, 'a');
    longWord += "\xC3\xA9";  // a two-byte character across the end of the storage
    d.setText(longWord);
    EXPECT_EQ(d.Text(), std::string(47, 'a'));
    d.setDamageText(true, 1e300);  // bounded, however long the amount's text
    EXPECT_LE(d.Text().size(), 47u);
    EXPECT_EQ(d.Text().substr(0, 3), "\xE2\x9B\xA8");
    d.setDamageText(false, std::numeric_limits<double>::quiet_NaN());
    const DamageNumber copy = d;
    d.setDamageText(false, 12);
    EXPECT_EQ(copy.Text(), "?");
    EXPECT_EQ(d.Text(), "12");
}

// The scene's wave-clear label rises from the game area's centre.
TEST(DamageNumbers, WaveClearLabel) {
    numbersScreen f;
    spawnWaveClearLabel(f.w, "WAVE 7 CLEAR");
    ASSERT_EQ(f.shown().size(), 1u);
    const DamageNumber& d = *f.shown()[0];
    EXPECT_TRUE(d.IsText);
    EXPECT_EQ(d.Text(), "WAVE 7 CLEAR");
    EXPECT_EQ(d.Pos.X, 1100);
    EXPECT_EQ(d.Pos.Y, 565);
    EXPECT_EQ(d.MaxTime, 1.5);
    EXPECT_EQ(d.Color, (data::Color{0, 255, 255, 255}));
}

}  // namespace
}  // namespace hw::gameplay
