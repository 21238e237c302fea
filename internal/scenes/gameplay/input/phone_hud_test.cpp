/*
 * Pins the HUD band's geometry and its short number format to exact values. The first test places
 * the controls on a band 1280 wide and 90 high, then narrows it to follow the zones' shrinking;
 * the second checks where the format changes suffix.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"

// The phone HUD band's controls, zones and compact values.

namespace hw::gameplay {
namespace {

TEST(PhoneHUD, BandGeometry) {
    const layoutMetrics m = phoneClassMetrics();
    const phoneHUDControls c = phoneHUDControlLayout(m, 1280, 90);
    EXPECT_EQ(c.speedX, 1168);
    EXPECT_EQ(c.pauseX, 1064);
    EXPECT_EQ(c.waveX, 948);
    EXPECT_EQ(c.y, 4);
    EXPECT_EQ(c.h, 82);
    const phoneControlRect autoBtn = phoneHUDAutoButtonBounds(m, 1280, 90);
    EXPECT_EQ(autoBtn.X, 878);
    EXPECT_EQ(autoBtn.Right(), 940);
    // The zones start at 120 and take 104 + 132 + 82 = 318, hence 438; the right end is AUTO's 878
    // less a gap of 8.
    EXPECT_EQ(phoneThreatRosterBand(m).X, 438);
    EXPECT_EQ(phoneThreatRosterBand(m).Right(), 870);
    EXPECT_EQ(phoneUndoButtonBounds(m, false).Y, 98);
    EXPECT_EQ(phoneUndoButtonBounds(m, true).Y, 98 + 64);
    EXPECT_EQ(phoneUndoButtonBounds(m, false).Right(), 1264);

    // A narrower band gives up economy, then health, then wave width.
    struct Case {
        const char* name;
        double sw;
        bool laidOut;
        double e, v, h;
    };
    // AUTO starts 402 left of sw, so the zones have sw - 402 - 8 - 120 = sw - 530. At 848 that is
    // 318, the full widths; at 787 it is 257 = 86 + 101 + 70, the minimums.
    const Case cases[] = {
        {"full widths", 1280, true, 104, 132, 82},
        {"just enough", 848, true, 104, 132, 82},
        {"economy gives first", 830, true, 86, 132, 82},
        {"then health", 820, true, 86, 132, 72},
        {"all at their minimums", 787, true, 86, 101, 70},
        {"one pixel less", 786, false, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const phoneHUDZones z = phoneHUDStatusZoneLayout(m, k.sw, 90);
        ASSERT_EQ(z.laidOut, k.laidOut);
        if (!z.laidOut) continue;
        EXPECT_EQ(z.economyX, 120);
        EXPECT_EQ(z.economyW, k.e);
        EXPECT_EQ(z.waveW, k.v);
        EXPECT_EQ(z.healthW, k.h);
        EXPECT_EQ(z.waveX, 120 + k.e);
    }
}

TEST(PhoneHUD, CompactValues) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {9999, "9999"}, {12345, "12.3K"}, {999999, "1000.0K"}, {1000000, "1.0M"}, {1234567, "1.2M"},
    };
    for (auto [v, want] : cases) {
        // The prefix shows that the value is appended and existing text kept.
        std::string out = "$";
        appendPhoneHUDValue(out, v);
        EXPECT_EQ(out, std::string("$") + want) << v;
    }
}

}  // namespace
}  // namespace hw::gameplay
