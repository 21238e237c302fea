#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/ui/text.hpp"

// The pause menu's STATS and SETTINGS pages: their geometry and the stats'
// value texts.

namespace hw::gameplay {
namespace {

using namespace std::chrono_literals;

TEST(PauseStatsLayout, DesktopAndPhone) {
    const layoutMetrics desk;
    const pauseStatsLayout l = currentPauseStatsLayout(desk);
    EXPECT_EQ(l.x, 40); EXPECT_EQ(l.y, 70); EXPECT_EQ(l.w, 1840); EXPECT_EQ(l.h, 914);
    EXPECT_EQ(l.backX, 1730); EXPECT_EQ(l.backY, 94); EXPECT_EQ(l.backW, 126); EXPECT_EQ(l.backH, 42);
    const pauseStatsBodyRect b = pauseStatsBody(l);
    EXPECT_EQ(b.bodyH, 774);
    EXPECT_EQ(b.bodyMaxScroll, 0);
    EXPECT_TRUE(l.backContains(1730, 94));  // edges count
    // A 62-pixel touch size pushes the phone's divider and body down.
    layoutMetrics phone;
    phone.screenClass = 2, phone.screenW = 1280, phone.screenH = 720, phone.minTouchTarget = 62;
    const pauseStatsLayout p = currentPauseStatsLayout(phone);
    const pauseStatsHeader h = pauseStatsHeaderForLayout(p);
    EXPECT_EQ(h.lineY, p.y + 87);
    EXPECT_EQ(h.contentTop, p.y + 101);
    // A short screen reaches over the footer.
    layoutMetrics low;
    low.screenH = 600;
    EXPECT_EQ(currentPauseStatsLayout(low).h, 600 - 24 - 70);
}

TEST(PauseSettingsLayout, SliderGeometry) {
    const pauseSettingsRowLayout s = computePauseSettingsSliderLayout(770, 394, 380, 50);
    EXPECT_EQ(s.track.w, 200);
    EXPECT_EQ(s.track.x + s.track.w, 770 + 380 - 52);
    EXPECT_EQ(s.value.w, 44);
    const pauseSettingsRowLayout t = computePauseSettingsToggleLayout(770, 394, 380, 50);
    EXPECT_EQ(t.track.w, 56); EXPECT_EQ(t.track.h, 24);
    std::string spare;
    EXPECT_EQ(pauseVolumeLabel(0, spare), "0%");
    EXPECT_EQ(pauseVolumeLabel(100, spare), "100%");
    EXPECT_EQ(pauseVolumeLabel(140, spare), "140%");
}

// In a 1280 by 720 window a row's value stands at the size the readable
// floor gives it there, its box widening past its own 30 to hold it; at
// 150 % it grows from that size, and its box holds the widest.
TEST(PauseSettingsLayout, ValuesGrowFromTheirReadableSizeAndKeepTheirRoom) {
    EXPECT_DOUBLE_EQ(computePauseSettingsToggleLayout(770, 394, 380, 50).value.w, 30);
    static constexpr double window = 2.0 / 3;
    const hud::testing::scopedWindowScale windowed{window};
    const double at100 = ui::EffectiveTextSize(pauseSettingsValueSize());
    EXPECT_DOUBLE_EQ(at100, ui::ReadableTextSize());
    EXPECT_GE(computePauseSettingsToggleLayout(770, 394, 380, 50).value.w, ui::MeasureText("OFF", at100).first + 6);
    const hud::testing::scopedUIScale scaled{150};
    EXPECT_DOUBLE_EQ(ui::EffectiveTextSize(pauseSettingsValueSize()), 1.5 * at100);
    EXPECT_GE(computePauseSettingsToggleLayout(770, 394, 380, 50).value.w,
              ui::MeasureText("OFF", pauseSettingsValueSize()).first);
    EXPECT_GE(computePauseSettingsSliderLayout(770, 394, 380, 50).value.w,
              ui::MeasureText("100%", pauseSettingsValueSize()).first);
}

TEST(PauseStatsFormat, Values) {
    std::string s;
    struct Case { const char* want; std::function<void()> f; };
    const Case cases[] = {
        {"-12", [&] { pauseStatsInt(s, -12); }},
        {"+0", [&] { pauseStatsSignedInt(s, 0); }},
        {"$0", [&] { pauseStatsCurrency(s, 0); }},
        {"3/20", [&] { pauseStatsIntPair(s, 3, '/', 20); }},
        {"1.00x", [&] { pauseStatsMultiplier(s, 1); }},
        {"00:59", [&] { pauseStatsDuration(s, 59900ms); }},
        {"10:00", [&] { pauseStatsDuration(s, 10min); }},
        {"75:03", [&] { pauseStatsDuration(s, 75min + 3s); }},
        {"1000", [&] { pauseStatsLargeNumber(s, 999.5); }},
        {"1.0K", [&] { pauseStatsLargeNumber(s, 1000); }},
        {"1000.0K", [&] { pauseStatsLargeNumber(s, 999999); }},
        {"0 ACTIVE / 0 TOTAL", [&] { pauseStatsTowerCount(s, 0, 0); }},
        {"ÉCLAIR ΣΙΓΜΑ", [&] { pauseStatsUpper(s, "éclair σιγμα"); }},
        // Beyond the basic blocks: Greek with tonos, Latin Extended-B, Armenian,
        // the Cyrillic supplement; a letter without a one-letter capital stays.
        {"ΆΈ ǍȘ ԱԲ Ԁ ẞ", [&] { pauseStatsUpper(s, "άέ ǎș աբ ԁ ẞ"); }},
        {"Ԁ ß ᾈ", [&] { pauseStatsUpper(s, "ԁ ß ᾀ"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        c.f();
        EXPECT_EQ(s, c.want);
    }
    pauseStatsData d;
    struct Meta { const char *mode, *difficulty, *want; };
    for (const Meta& m : {Meta{"NORMAL", "NORMAL", "LEVEL 4   NORMAL   NORMAL"}, Meta{"NORMAL", "HARD", "LEVEL 4   NORMAL   HARD"},
                          Meta{"ENDLESS", "NORMAL", "LEVEL 4   ENDLESS   NORMAL"}}) {
        d.levelText = "4", d.modeText = m.mode, d.difficultyText = m.difficulty;
        s.clear();
        pauseStatsMetaText(s, d);
        EXPECT_EQ(s, m.want);
    }
    pauseStatsUpper(s, std::string(299, 'a') + "é");
    EXPECT_EQ(s.size(), 256u);
    pauseStatsUpper(s, std::string(255, 'a') + "é");  // the two-byte letter would pass 256
    EXPECT_EQ(s.size(), 255u);
}

}  // namespace
}  // namespace hw::gameplay
