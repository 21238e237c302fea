/*
 * Checks the escalation cards and the random corruption effects. Cards are looked up by id and
 * applied to a Modifier to see which factors move. Corruption rolls read from a scripted source in
 * place of a random one, so a test can aim a draw at a chosen part of the weight range and count
 * how many draws were taken.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/data/escalation.hpp"

namespace hw::data {
namespace {

class Escalation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
};

// Answers a fixed list of float draws and counts them.
class scriptedSource : public RandomSource {
public:
    explicit scriptedSource(std::vector<double> v) : draws(std::move(v)) {}
    int64_t Intn(int64_t) override { return 0; }
    // The list repeats once it is used up, and its length is the divisor, so it must hold at least
    // one value. The counter keeps rising past the end.
    double Float64() override { return draws[used++ % draws.size()]; }
    void Shuffle(int64_t, const std::function<void(int64_t, int64_t)>&) override {}
    std::vector<double> draws;
    size_t used = 0;
};

const EscalationModifier& card(std::string_view id) {
    for (const auto& e : EscalationModifiers())
        if (e.ID == id) return e;
    // An unknown id yields a default card with static lifetime, so the returned reference stays
    // valid and the checks on its values can report the mismatch.
    static const EscalationModifier none;
    return none;
}

TEST_F(Escalation, Cards) {
    ASSERT_EQ(EscalationModifiers().size(), 27u);
    Modifier m = NeutralModifier();
    // The rate is set to 1 by hand, so the 0.75 read afterwards is the effect of the card alone.
    m.TowerFireRateMult = 1;
    card("esc_slowfire").Apply(m);
    EXPECT_EQ(m.TowerFireRateMult, 0.75);
    EXPECT_EQ(m.TowerDamageMult, 1.15);
    EXPECT_EQ(m.EnemyDamageMult, 1);
    EXPECT_EQ(m.StartingLivesMult, 1);
    Modifier n = NeutralModifier();
    card("esc_norefund").Apply(n);
    // This card moves none of the multipliers; its effect is not carried by Modifier.
    EXPECT_EQ(n, NeutralModifier());
    EXPECT_EQ(card("esc_toughskin").BonusLives, 3);
    EXPECT_EQ(card("esc_toughskin").Weight, -2);
    EXPECT_EQ(card("esc_swift").Color, (Color{255, 60, 60, 255}));
    EXPECT_EQ(card("esc_slowfire").Color, (Color{255, 220, 60, 255}));
    EXPECT_EQ(card("esc_overclocked").Color, (Color{60, 255, 120, 255}));
    EXPECT_EQ(card("esc_toughskin").Color, (Color{60, 255, 120, 255}));
    EXPECT_EQ(card("esc_speedrun").Color, (Color{255, 220, 60, 255}));
    EXPECT_EQ(card("esc_pressure").Color, (Color{255, 60, 60, 255}));
}

TEST_F(Escalation, CorruptionWeights) {
    const auto& s = CorruptionEffects();
    // Rows are depths, columns are categories. Each row adds up to 108, so going deeper moves
    // weight out of the first category into the other two: 70, then 48, then 26.
    const double want[3][3] = {{70, 18, 20}, {48, 32, 28}, {26, 44, 38}};
    for (size_t d = 0; d < 3; ++d) {
        double by[3] = {0, 0, 0};
        for (const auto& e : s) by[static_cast<size_t>(e.Category)] += e.Weight[d];
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(by[c], want[d][c]) << d << " " << c;
    }
    EXPECT_EQ(CorruptionCategoryName(static_cast<CorruptionCategory>(5)), "Unknown");
    EXPECT_EQ(s[0].Name, "");
}

TEST_F(Escalation, Rolls) {
    // The first draw picks the effect and the second its duration, hence exactly two draws. A draw
    // of 0.0 gives the first id, 1.
    scriptedSource zero({0.0, 0.5});
    auto [id, dur] = RollCorruptionEffect(zero, 0, 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(dur, 22.5);
    EXPECT_EQ(zero.used, 2u);
    // Depth is clamped: -3 rolls like 0, 7 like 2.
    for (double r : {0.1, 0.55, 0.93}) {
        // A roll advances its source, so each call gets its own copy of the script and starts at
        // the same draw.
        scriptedSource a({r, 0.25}), b({r, 0.25}), c({r, 0.25}), e({r, 0.25});
        EXPECT_EQ(RollCorruptionEffect(a, -3, 0), RollCorruptionEffect(b, 0, 0));
        EXPECT_EQ(RollCorruptionEffect(c, 7, 0), RollCorruptionEffect(e, 2, 0));
    }
    // A bias of 0.5 turns the positive weights 5, 5, 3, 3, 2 into 7.5, 7.5, 4.5, 4.5, 3: with total
    // 70 + 27 + 20 = 117 the draw just past 70 / 117 lands on OVERCLOCK.
    scriptedSource biased({70.5 / 117.0, 0});
    EXPECT_EQ(RollCorruptionEffect(biased, 0, 0.5).first, 8);
    // The same draw misses OVERCLOCK here: with the positive weights scaled down to 0 the total is
    // 90, and the draw lands near 54, inside the first 70.
    scriptedSource plain({70.5 / 117.0, 0});
    EXPECT_NE(RollCorruptionEffect(plain, 0, -1).first, 8);
}

}  // namespace
}  // namespace hw::data
