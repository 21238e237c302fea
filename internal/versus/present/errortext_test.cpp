/*
 * Checks that a replay error is put in capitals and shortened without leaving half a UTF-8
 * character before the dots.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/versus/present/errortext.hpp"

namespace hw::versus::present {
namespace {

TEST(VersusReplayErrorText, CutsAtAWholeCharacter) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        const char* name;
        std::string in, want;
    };
    // With 156 letters the euro sign fills bytes 156 to 158, so a cut at 157 would split it and
    // steps back to 156. After 154 letters it ends exactly at the cut and stays.
    const Case cases[] = {
        {"short, in capitals", "gameplay: bad tick", "GAMEPLAY: BAD TICK"},
        {"160 bytes whole", std::string(160, 'a'), std::string(160, 'A')},
        {"161 bytes cut", std::string(161, 'a'), std::string(157, 'A') + "..."},
        {"character across byte 157", std::string(156, 'a') + euro + "zz", std::string(156, 'A') + "..."},
        {"character ends at byte 157", std::string(154, 'a') + euro + std::string(9, 'b'),
         std::string(154, 'A') + euro + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(versusReplayErrorText(c.in), c.want);
    }
}

}  // namespace
}  // namespace hw::versus::present
