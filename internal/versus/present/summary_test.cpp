/*
 * Drives the summary builder and its verdict through small fakes of the match and arena
 * interfaces. The fakes default to a healthy, undecided match that the builder accepts, so each
 * test sets only the fields it is about.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "internal/versus/present/summary.hpp"

namespace hw::versus::present {
namespace {

// The empty score stands for an arena without a player state, which sends the builder to the
// damage value.
struct fakeArena : versusEndScreenArena {
    int64_t lives = 20, start = 20, wave = 5, towers = 3;
    std::optional<int64_t> score;
    int64_t damage = 1234;
    int64_t Lives() const override { return lives; }
    int64_t StartingLives() const override { return start; }
    int64_t WaveNumber() const override { return wave; }
    int64_t PresentTowers() const override { return towers; }
    std::optional<int64_t> PlayerScore(ArenaID) const override { return score; }
    int64_t DamageScore(ArenaID) const override { return damage; }
};

struct fakeMatch : versusEndScreenMatch {
    fakeArena a[2];
    bool root = true, opponent = true, bot = false, missing = false;
    ArenaID local = 0;
    uint8_t result = 0;
    uint64_t ticks = 5000;
    bool LiveRoot() const override { return root; }
    bool HasOpponent() const override { return opponent; }
    ArenaID LocalArena() const override { return local; }
    uint8_t Result() const override { return result; }
    uint64_t MatchTicks() const override { return ticks; }
    bool BotMatch() const override { return bot; }
    const versusEndScreenArena* ArenaForSeat(ArenaID s) const override {
        // Only seat 1 can go missing; seat 0 still answers, so the builder has already filled one
        // row when it gives up.
        return missing && s == 1 ? nullptr : &a[s];
    }
};

TEST(VersusEndScreenSummary, Verdicts) {
    struct Case {
        const char* name;
        int64_t lives0, lives1;
        uint8_t result;
        bool bot;
        std::string want;
    };
    // The -2 lives are clamped to 0 by the builder and still count as a fallen core. The two cases
    // with both cores alive show that result then decides the wording. The cap draw runs at the
    // default 5000 ticks, so its flag comes from the draw rule and not from the clock.
    const Case cases[] = {
        {"both down, whatever the result", 0, 0, 1, false,
         "Both cores zizidued on the same simulation tick. Mirror Warde ends in a draw."},
        {"cap draw", 4, 9, 3, false,
         "The 25-minute match cap expired with both cores intact. Mirror Warde ends in a draw."},
        {"lost to the bot", 0, 7, 2, true,
         "P1's core zizidued first. BOT wins; damage is a comparison stat, not a tiebreaker."},
        {"P2 down", 3, -2, 1, false,
         "P2's core zizidued first. P1 wins; damage is a comparison stat, not a tiebreaker."},
        {"alive, arena 0 won", 3, 2, 1, false,
         "P2's core zizidued first. P1 wins; damage is a comparison stat, not a tiebreaker."},
        {"alive, arena 1 won", 3, 2, 2, true,
         "P1's core zizidued first. BOT wins; damage is a comparison stat, not a tiebreaker."},
        {"pending", 3, 2, 0, false, "The match result is still being confirmed by the authority."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeMatch m;
        m.a[0].lives = c.lives0, m.a[1].lives = c.lives1;
        m.result = c.result, m.bot = c.bot;
        const auto s = liveVersusEndScreenSummary(m);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->verdictDetail(), c.want);
    }
    // A summary built by hand: a draw with both alive and the cap flag off.
    versusEndScreenSummary s;
    // The builder sets the cap flag for a draw with both cores alive, so this sentence can be
    // reached only by filling the summary directly.
    s.rows[0].lives = s.rows[1].lives = 1;
    s.result = 3;
    EXPECT_EQ(s.verdictDetail(), "Neither arena gained a first-zizidu advantage. Mirror Warde ends in a draw.");
}

TEST(VersusEndScreenSummary, Rows) {
    fakeMatch m;
    m.a[0].lives = -3, m.a[0].wave = -1, m.a[0].score = -5;
    m.a[1].score = 812;
    m.result = 3;
    // With 2 lives against 20 both cores stand, so result 3 sets the cap flag and lifts the time
    // from 5000 to 90000. The wave of -1 and score of -5 are still in place and must come out as
    // 0.
    m.a[0].lives = 2;
    auto s = liveVersusEndScreenSummary(m);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->capReached);
    EXPECT_EQ(s->matchTicks, 90000u);
    EXPECT_EQ(s->rows[0].waves, 0);
    EXPECT_EQ(s->rows[0].score, 0);
    EXPECT_EQ(s->rows[1].score, 812);
    // Now seat 0 has fallen and seat 1 won, so the draw rule no longer applies and the time stays
    // at 5000, well under the cap.
    m.a[0].lives = -3;
    m.a[1].score.reset();
    m.result = 2;
    s = liveVersusEndScreenSummary(m);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rows[0].lives, 0);
    EXPECT_EQ(s->rows[1].score, 1234);  // no player state: the rounded damage
    EXPECT_FALSE(s->capReached);
    EXPECT_EQ(s->matchTicks, 5000u);
    struct Case {
        const char* name;
        void (*change)(fakeMatch&);
    };
    // Each entry breaks one condition of an otherwise acceptable match, so that condition alone
    // explains the refusal. Arena 2 is the first ID past the two seats.
    const Case refused[] = {
        {"not the root", [](fakeMatch& x) { x.root = false; }},
        {"no opponent", [](fakeMatch& x) { x.opponent = false; }},
        {"arena 2", [](fakeMatch& x) { x.local = 2; }},
        {"other arena missing", [](fakeMatch& x) { x.missing = true; }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        fakeMatch x;
        c.change(x);
        EXPECT_FALSE(liveVersusEndScreenSummary(x));
    }
}

}  // namespace
}  // namespace hw::versus::present
