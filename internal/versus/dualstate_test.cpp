/*
 * Pins the record layout byte by byte and checks which altered records the decoder refuses, and
 * with which message. The first test takes two frames through encoding and decoding; the second
 * varies one good record case by case.
 */
#include "internal/versus/dualstate.hpp"

#include <gtest/gtest.h>

namespace hw::versus {
namespace {

TEST(VersusDualStateTest, EncodesTwoFramesArenaZeroFirst) {
    const std::vector<uint8_t> a{0xAA}, b{0xBB};
    auto r = encodeVersusDualState(a, b);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (std::vector<uint8_t>{'H', 'W', 'D', '2', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xAA, 0xBB}));
    auto d = decodeVersusDualState(*r);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->arena0.data(), r->data() + 16) << "views, not copies";
    EXPECT_EQ(d->arena1[0], 0xBB);
    EXPECT_EQ(encodeVersusDualState({}, b).error().Message(), "missing arena state frame");
    // This frame and the 16-byte header fill the limit of 2097216 bytes exactly, so the single
    // byte of b takes the total to 2097217.
    const std::vector<uint8_t> big(versusDualStateMaxBytes - 16);
    EXPECT_EQ(encodeVersusDualState(big, b).error().Message(), "dual state frame too large: 2097217");
}

TEST(VersusDualStateTest, RefusesMalformedRecords) {
    const auto good = *encodeVersusDualState(std::vector<uint8_t>{1, 2}, std::vector<uint8_t>{3});
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        const char* error;  // null: accepted
    };
    // Changes one byte in a copy, so cases do not affect each other. Offset 3 is the last magic
    // byte, 4 the version, and 8 and 12 are the low bytes of the lengths 2 and 1, so zeroing one
    // makes that length 0.
    auto with = [&](size_t at, uint8_t v) {
        auto r = good;
        r[at] = v;
        return r;
    };
    std::vector<uint8_t> shortRecord(good.begin(), good.begin() + 15);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> huge(versusDualStateMaxBytes + 1, 0);
    // With a good header in place, only the size can cause the refusal.
    std::copy(good.begin(), good.begin() + 16, huge.begin());
    const Case cases[] = {
        {"15 bytes", shortRecord, "invalid dual state header"},
        {"too large", huge, "invalid dual state header"},
        {"wrong magic", with(3, '3'), "invalid dual state header"},
        {"version 2", with(4, 2), "invalid dual state header"},
        {"A = 0", with(8, 0), "invalid dual state lengths"},
        {"B = 0", with(12, 0), "invalid dual state lengths"},
        {"a byte too many", longer, "invalid dual state lengths"},
        {"reserved bytes set", with(6, 9), nullptr},
    };
    for (const auto& c : cases) {
        auto r = decodeVersusDualState(c.record);
        if (c.error == nullptr) {
            EXPECT_TRUE(r) << c.name;
        } else {
            // Must stop the test here, because the next line reads an error that a successful
            // result does not hold.
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(r.error().Message(), c.error) << c.name;
        }
    }
}

}  // namespace
}  // namespace hw::versus
