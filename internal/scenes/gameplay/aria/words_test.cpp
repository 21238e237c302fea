/*
 * Checks the word splitting and the reveal speed against tables of named cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/aria/aria.hpp"

// How a transmission's text splits into words, and how fast they show.

namespace hw::gameplay {
namespace {

TEST(AriaWords, SplitsTokensWithEnds) {
    struct Case {
        const char* name;
        std::string_view text;
        std::vector<std::string_view> words;
        std::vector<int64_t> ends;
    };
    // Ends count positions in the source, not token lengths: three line feeds after "fast" move
    // the end from 10 to 13 although the token holds two.
    const Case cases[] = {
        {"paragraph", "Hold  fast\n\n\nnow", {"Hold", "fast", "\n\n", "now"}, {4, 10, 13, 16}},
        {"one line feed", "A\nB", {"A", "\n", "B"}, {1, 2, 3}},
        {"four line feeds", "A\n\n\n\nB", {"A", "\n\n", "B"}, {1, 5, 6}},
        {"spaces only", "   \t ", {}, {}},
        {"empty", "", {}, {}},
        {"leading line feed", "\nHi", {"\n", "Hi"}, {1, 3}},
        {"carriage return", "a\r\nb", {"a", "\n", "b"}, {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> w;
        std::vector<int64_t> e;
        splitBriefingWordsWithEnds(w, &e, c.text);
        EXPECT_EQ(w, c.words);
        EXPECT_EQ(e, c.ends);
        // Leaving out the ends must not change the words.
        std::vector<std::string_view> alone;
        splitBriefingWordsWithEnds(alone, nullptr, c.text);
        EXPECT_EQ(alone, c.words);
    }
}

// Ninety tokens take 5 s, or 300 ticks, but the summed ticks land just under 5, so the cut-down
// product is 89 until tick 301. One token needs 1/18 s, about 3.3 ticks, hence 4.
TEST(AriaWords, RevealTimings) {
    struct Case {
        const char* name;
        int64_t tokens;
        int64_t completeOnTick;
    };
    // 18 tokens a second on ticks of 1/60 s summed as the scene sums them.
    const Case cases[] = {{"ninety tokens", 90, 301}, {"eighteen tokens", 18, 60}, {"one token", 1, 4}, {"none", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double timer = 0;
        int64_t tick = 0;
        // The body runs before the test, so even zero tokens complete on tick 1; the limit of
        // 10000 ends a reveal that never completes.
        do {
            timer += 1.0 / 60;
            ++tick;
        } while (ariaRevealTarget(timer, c.tokens) < c.tokens && tick < 10000);
        EXPECT_EQ(tick, c.completeOnTick);
    }
}

}  // namespace
}  // namespace hw::gameplay
