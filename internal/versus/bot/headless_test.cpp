#include "internal/versus/bot/headless.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"

namespace hw::versus {
namespace {

class VersusBotHeadlessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
};

TEST_F(VersusBotHeadlessTest, BeatsAnIdleHostTheSameWayTwice) {
    auto a = playVersusBotMatch(3, 11, versusBotOpponent::idle);
    ASSERT_TRUE(a.has_value()) << a.error().Message();
    EXPECT_EQ(a->result, 2) << versusBotMatchLine(3, 11, versusBotOpponent::idle, *a);
    EXPECT_GT(a->botActions, 0u);
    EXPECT_GT(a->towers[1], 0u);
    auto b = playVersusBotMatch(3, 11, versusBotOpponent::idle);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(versusBotMatchLine(3, 11, versusBotOpponent::idle, *a), versusBotMatchLine(3, 11, versusBotOpponent::idle, *b));
}

}  // namespace
}  // namespace hw::versus
