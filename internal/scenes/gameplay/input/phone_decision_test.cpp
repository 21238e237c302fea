#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/input/phone_decision.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"

// The phone's decision sheet: its buttons and cards as laid out, and what a
// tap on them chooses.

namespace hw::gameplay {
namespace {

// Every line is 20 high; a text wraps once per '|' it holds.
struct barWrap final : wrappedTextMeasure {
    double WrappedTextHeight(std::string_view t, double, double) const override {
        return t.empty() ? 0 : 20.0 * double(1 + std::count(t.begin(), t.end(), '|'));
    }
};

layoutMetrics sheetMetrics(double panelW, double panelH) {
    layoutMetrics m = phoneClassMetrics();
    m.panelW = panelW, m.panelH = panelH;
    return m;
}

TEST(PhoneDecision, ButtonsAndCardsLayOut) {
    const barWrap text;
    const std::vector<phoneDecisionAction> three = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
    const auto l = buildPhoneDecision(text, sheetMetrics(1000, 600), "T", {}, three, 0);
    ASSERT_EQ(l.actionRects.size(), 3u);
    const double bw = (980.0 - 16) / 3;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(l.actionRects[i].W, bw);
        EXPECT_DOUBLE_EQ(l.actionRects[i].X, 10 + double(i) * (bw + 8));
        EXPECT_EQ(l.actionRects[i].H, 62);  // the touch target
        EXPECT_EQ(l.actionRects[i].Bottom(), 592);
    }
    EXPECT_EQ(l.maxScroll, 0);

    // A label of three lines raises every button to 14 + its height; the
    // card area ends 16 above them.
    const std::vector<phoneDecisionAction> tall = {{"a", "A|B|C"}, {"b", "B"}};
    const std::vector<phoneDecisionRow> rows(6, phoneDecisionRow{"r", "H", "x|y", {}, false});
    const auto t = buildPhoneDecision(text, sheetMetrics(1000, 600), "T", rows, tall, 0);
    EXPECT_EQ(t.actionRects[1].H, 74);
    EXPECT_EQ(t.body.Y, 38);  // 8 + title 20 + 10
    EXPECT_EQ(t.body.Bottom(), t.actionRects[0].Y - 16);
    // Cards: heading 20, 5, body 40, 10 above and below: 85, 8 apart.
    EXPECT_EQ(t.rowLayouts[0].rect.H, 85);
    EXPECT_EQ(t.rowLayouts[1].rect.Y, 38 + 93);
    EXPECT_EQ(t.maxScroll, 38 + 6 * 93 - 8 - t.body.Bottom());
    // The scroll handed in is clamped and moves the cards alone.
    const auto s = buildPhoneDecision(text, sheetMetrics(1000, 600), "T", rows, tall, 1e9);
    EXPECT_EQ(s.rowLayouts.back().rect.Bottom(), s.body.Bottom());
    EXPECT_EQ(s.actionRects[0].Y, t.actionRects[0].Y);
}

TEST(PhoneDecision, WhatATapChooses) {
    const barWrap text;
    std::vector<phoneDecisionRow> rows = {
        {"", "INFO", "x|y", {}, false}, {"one", "H", "x|y|z|w", {}, false}, {"two", "H", "x|y|z|w", {}, false}};
    const std::vector<phoneDecisionAction> acts = {{"off", "OFF", false}, {"go", "GO", true}};
    const layoutMetrics m = sheetMetrics(1000, 400);
    auto l = buildPhoneDecision(text, m, "T", rows, acts, 0);
    const phoneControlRect area = l.body;
    struct Case {
        const char* name;
        double scroll, x, y;
        std::string want;
    };
    const double cardOne = l.rowLayouts[1].rect.Y;
    // Scrolled so that only 30 px of card two show at the area's bottom.
    const double sliver = l.rowLayouts[2].rect.Y - (area.Bottom() - 30);
    const Case cases[] = {
        {"informational card", 0, 100, l.rowLayouts[0].rect.Y + 5, ""},
        {"card with an id, fully shown", 0, 100, cardOne + 5, "one"},
        {"its left top corner is inside", 0, l.rowLayouts[1].rect.X, cardOne, "one"},
        {"disabled button", 0, l.actionRects[0].X + 5, l.actionRects[0].Y + 5, ""},
        {"enabled button", 0, l.actionRects[1].X + 5, l.actionRects[1].Y + 5, "go"},
        {"title", 0, 100, 10, ""},
        {"30 px sliver of a taller card", sliver, 100, area.Bottom() - 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l = buildPhoneDecision(text, m, "T", rows, acts, c.scroll);
        EXPECT_EQ(phoneDecisionAt(c.x, c.y, l), c.want);
    }
}

}  // namespace
}  // namespace hw::gameplay
