#include <gtest/gtest.h>

#include "internal/ui/pointer/claims.hpp"

namespace hw::ui {
namespace {

// Input consults what the last shown frame drew; later takes lie above.
TEST(PointerClaims, TheTopmostDrawnOverlayTakesThePress) {
    const char panel = 0, tooltip = 0, dialog = 0;
    PointerClaims c;
    c.BeginFrame();
    c.Take(&panel, 100, 100, 200, 100);
    c.Take(&tooltip, 250, 150, 100, 50);
    EXPECT_EQ(c.TopAt(150, 150), nullptr);  // drawn, not yet shown
    c.EndFrame();
    struct at {
        double x, y;
        PointerOwner top;
    };
    for (const at& a : {at{50, 50, nullptr}, at{150, 150, &panel}, at{260, 160, &tooltip}, at{340, 190, &tooltip},
                        at{300, 120, nullptr}, at{299.9, 199.9, &tooltip}, at{100, 100, &panel}}) {
        SCOPED_TRACE(::testing::Message() << a.x << "," << a.y);
        EXPECT_EQ(c.TopAt(a.x, a.y), a.top);
        EXPECT_EQ(c.Reaches(nullptr, a.x, a.y), a.top == nullptr);
    }
    EXPECT_TRUE(c.Reaches(&panel, 150, 150));
    EXPECT_FALSE(c.Reaches(&panel, 260, 160));
    EXPECT_TRUE(c.KeysReach(nullptr));

    // A modal takes every press and the keys; what it draws over itself still takes its own.
    c.BeginFrame();
    c.Take(&panel, 100, 100, 200, 100);
    c.TakeModal(&dialog);
    c.Take(&tooltip, 250, 150, 100, 50);
    c.EndFrame();
    EXPECT_EQ(c.TopAt(150, 150), &dialog);
    EXPECT_EQ(c.TopAt(5000, -3), &dialog);
    EXPECT_EQ(c.TopAt(260, 160), &tooltip);
    EXPECT_FALSE(c.KeysReach(nullptr));
    EXPECT_FALSE(c.KeysReach(&panel));
    EXPECT_TRUE(c.KeysReach(&dialog));

    // A frame that draws no overlay gives the pointer back.
    c.BeginFrame();
    c.EndFrame();
    EXPECT_EQ(c.TopAt(150, 150), nullptr);
    EXPECT_TRUE(c.KeysReach(nullptr));
}

TEST(PointerClaims, EmptyOrBrokenRectanglesTakeNothing) {
    const char o = 0;
    PointerClaims c;
    c.BeginFrame();
    c.Take(&o, 0, 0, 0, 10);
    c.Take(&o, 0, 0, -5, 10);
    c.Take(&o, 0, 0, 1.0 / 0.0, 10);
    c.Take(&o, 0.0 / 0.0, 0, 10, 10);
    c.EndFrame();
    EXPECT_TRUE(c.Shown().empty());
}

TEST(PointerClaims, WithoutASetEverythingReaches) {
    const char o = 0;
    TakePointerModal(nullptr, &o);
    EXPECT_TRUE(PointerReaches(nullptr, nullptr, 1, 1));
    EXPECT_TRUE(KeysReach(nullptr, nullptr));
    PointerClaims c;
    c.BeginFrame();
    TakePointerModal(&c, &o);
    c.EndFrame();
    EXPECT_FALSE(PointerReaches(&c, nullptr, 1, 1));
    EXPECT_FALSE(KeysReach(&c, nullptr));
    EXPECT_TRUE(KeysReach(&c, &o));
}

}  // namespace
}  // namespace hw::ui
