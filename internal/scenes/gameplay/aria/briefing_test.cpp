/*
 * Drives updateBriefingHeroScroll on a headless scene with a fake card body and a scripted input.
 * The steps work on one ariaState, so each expected offset builds on the one before it and their
 * order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/showcase_test_views.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

// A card body 300 high over 500 of content, as the drawing would report it.
class drawnCard final : public quietTextViews, public heroCardBody {
public:
    // Set to false, it plays a card that has not been measured yet.
    bool drawn = true;
    bool HeroCardBody(double& x, double& y, double& w, double& h, double& content) override {
        // The body spans 700 to 1200 by 400 to 700 and leaves 200 to scroll.
        x = 700, y = 400, w = 500, h = 300, content = 500;
        return drawn;
    }
};

class scrollInput final : public InputView {
public:
    double wheel = 0;
    std::string action;
    std::vector<int64_t> began;
    double touchY = 0, prevY = 0;
    bool touching = false;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return a == action; }
    double WheelY() override { return wheel; }
    // Reading does not clear the list, so the test empties it itself to make a touch new for one
    // tick.
    void JustPressedTouchIDs(std::vector<int64_t>& out) override { out = began; }
    bool TouchPosition(int64_t, double& x, double& y) override {
        x = 900, y = touchY;
        return touching;
    }
    bool PreviousTouchPosition(int64_t, double& x, double& y) override {
        x = 900, y = prevY;
        return touching;
    }
};

TEST(BriefingHeroScroll, WheelNavAndDragWithinTheBody) {
    headlessEncounter enc;
    drawnCard card;
    scrollInput in;
    Scene& s = enc.scene;
    s.SetInput(&in);
    installAriaTextViews(s, &card);
    ariaState& a = SceneDoor::ariaRun(s).aria;
    a.heroCarouselIndex = 2;

    struct Step {
        const char* name;
        double wheel;
        std::string action;
        double want;
    };
    // Worked from the top: 0 + 42 = 42, + 60 = 102, - 60 = 42. Then 42 + 420 = 462 is cut to 200,
    // and 200 - 420 is cut to 0.
    const Step steps[] = {
        {"a new card starts at the top", 0, "", 0},
        {"one wheel step down", -1, "", 42},
        {"nav_down", 0, "nav_down", 102},
        {"nav_up", 0, "nav_up", 42},
        {"clamped at the content's end", -10, "", 200},
        {"and at the top", 10, "", 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        in.wheel = st.wheel;
        in.action = st.action;
        updateBriefingHeroScroll(s);
        EXPECT_DOUBLE_EQ(a.heroScrollOffset, st.want);
    }
    in.wheel = 0, in.action.clear();

    // A touch that begins in the body drags it from the next tick on.
    in.began = {7};
    in.touching = true;
    // The point (900, 600) lies inside the body, so touch 7 is caught.
    in.touchY = in.prevY = 600;
    updateBriefingHeroScroll(s);
    in.began.clear();
    in.prevY = 600, in.touchY = 530;
    updateBriefingHeroScroll(s);
    // The finger rose by 70, from 600 to 530, and the content follows it.
    EXPECT_DOUBLE_EQ(a.heroScrollOffset, 70);
    in.touching = false;
    updateBriefingHeroScroll(s);
    EXPECT_EQ(a.heroScrollTouch, -1);

    // Another hero: back to the top.
    a.heroCarouselIndex = 3;
    // The offset was still 70 after the drag, so the 0 comes from the change of card.
    updateBriefingHeroScroll(s);
    EXPECT_DOUBLE_EQ(a.heroScrollOffset, 0);

    // Nothing measured yet: nothing scrolls.
    card.drawn = false;
    // The wheel would give 42 if it were read, but the function returns before that.
    in.wheel = -1;
    updateBriefingHeroScroll(s);
    EXPECT_DOUBLE_EQ(a.heroScrollOffset, 0);
}

}  // namespace
}  // namespace hw::gameplay
