#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "internal/data/hero_narrative.hpp"
#include "internal/data/narrative.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/internal.hpp"

// The ARIA TRANSMISSIONS tab over the content's story list.

namespace hw::stageselect {
namespace {

using namespace testing;

// A profile that has received some transmissions and may have a hero.
struct transmissionsTestReceivedSave final : fakeSave {
    std::set<std::string, std::less<>> received;
    std::string hero;
    bool IsTransmissionSeen(std::string_view id) override { return received.contains(id); }
    std::string GetSelectedHero() override { return hero; }
};

class Transmissions : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        hub->SetSaveManager(&profile);
        input.x = input.y = -100;
        hub->OnEnter();
        hub->activateSubTabInternal(TabARIA, -1, "ARIA", true);
        hubTestAccess::codexGrid(*hub) = false;
        tick(13);
        all = data::AllTransmissions();
        ASSERT_GT(all.size(), 10u);
    }
    // A keyboard arrow: the key and the action it is bound to, in one tick.
    void arrow(int action) {
        input.pressed = {action == ActionNavDown ? keyArrowDown : keyArrowUp};
        press(action);
    }
    const transmissionsPage& tab() const { return hubTestAccess::pages(*hub).transmissionsTab; }
    static double pitch() { return 2 * 18 * 1.2 + 24; }
    // The first transmission whose text names the hero.
    int heroLine() const {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]->Text.find("[HERO]") != std::string::npos) return int(i);
        return -1;
    }

    transmissionsTestReceivedSave profile;
    std::vector<const data::Transmission*> all;
};

// Both ends wrap. The Down and Up arrow keys keep the selected row inside
// the list's view; the same actions from the pad move it without scrolling.
TEST_F(Transmissions, NavigationWrapsAndOnlyTheArrowKeysRevealTheSelection) {
    const UIRect list = transmissionsPage::listBounds(hub->pageHub());
    const double view = list.H - 40, P = pitch();
    const int last = int(all.size()) - 1;
    arrow(ActionNavUp);
    EXPECT_EQ(tab().selected(), last);
    EXPECT_DOUBLE_EQ(tab().scroll(), last * P + P - 4 - view);
    arrow(ActionNavDown);
    EXPECT_EQ(tab().selected(), 0);
    EXPECT_EQ(tab().scroll(), 0);
    for (int i = 1; i <= 40; ++i) {
        arrow(ActionNavDown);
        ASSERT_EQ(tab().selected(), i);
        const double R = i * P;
        EXPECT_GE(R, tab().scroll()) << i;
        EXPECT_LE(R + P - 4, tab().scroll() + view + 1e-9) << i;
    }
    EXPECT_GT(tab().scroll(), 0);

    const double before = tab().scroll();
    press(ActionNavUp);  // the pad's d-pad: no arrow key
    EXPECT_EQ(tab().selected(), 39);
    for (int i = 0; i < 39; ++i) press(ActionNavUp);
    EXPECT_EQ(tab().selected(), 0);
    EXPECT_EQ(tab().scroll(), before) << "a pad step is not scrolled into view";
}

// A row cut by the panel's bottom is still a row: a tap on its visible part selects it.
TEST_F(Transmissions, ARowCutByThePanelsBottomTakesATap) {
    const UIRect list = transmissionsPage::listBounds(hub->pageHub());
    const double P = pitch(), rows = list.Y + 40;
    const int cut = int((list.H - 40) / P);  // the first row reaching past the bottom
    ASSERT_GT(rows + cut * P + P - 4, list.Y + list.H);
    click(list.X + 100, rows + cut * P + 2);
    EXPECT_EQ(tab().selected(), cut);
}

// The row cut by the panel's bottom is drawn, its label too while that stays
// above the footer's band; the title of a transmission not received is dim.
TEST_F(Transmissions, ARowRunningPastTheBottomIsDrawnWhole) {
    const UIRect list = transmissionsPage::listBounds(hub->pageHub());
    const double P = pitch(), rows = list.Y + 40;
    const int cut = int((list.H - 40) / P);
    // The cut row starts 20 above the panel's bottom edge.
    hubTestAccess::pages(*hub).transmissionsTab.select(cut);
    hubTestAccess::pages(*hub).transmissionsTab.setScroll(rows + cut * P - (list.Y + list.H - 20));
    ui::LayoutCheck check;
    layoutCheckFrame(check, 1920, 1080, [&](drovik::Image* img) { hub->Draw(img); });
    int below = 0;
    for (const auto& t : check.Texts())
        if (t.box.X >= list.X && t.box.X < list.X + list.W && t.box.Y > list.Y + list.H - 20 && t.box.Y < list.Y + list.H &&
            t.box.Y + t.box.H > list.Y + list.H)
            ++below;
    EXPECT_EQ(below, 1) << "the cut row's label";
}

// A tap selects the row under it but not the 4-pixel gap below a row; the
// wheel moves 40 a notch and the scroll stays within 0..M.
TEST_F(Transmissions, TapsSelectRowsNotGapsAndTheWheelIsClamped) {
    const UIRect list = transmissionsPage::listBounds(hub->pageHub());
    const double P = pitch(), rows = list.Y + 40;
    click(list.X + 100, rows + 2 * P + 10);
    EXPECT_EQ(tab().selected(), 2);
    click(list.X + 100, rows + 4 * P - 2);  // the gap under row 3
    EXPECT_EQ(tab().selected(), 2);
    click(list.X + 100, rows + 4 * P - 5);  // row 3's last pixel
    EXPECT_EQ(tab().selected(), 3);

    input.wheel = -1;
    tick();
    EXPECT_EQ(tab().scroll(), 40);
    input.wheel = 2;
    tick();
    EXPECT_EQ(tab().scroll(), 0);
    input.wheel = -100000;
    tick();
    EXPECT_DOUBLE_EQ(tab().scroll(), double(all.size()) * P - (list.H - 40));
}

// The body is rendered for the selected hero, "DOCTRINE" standing in for none.
TEST_F(Transmissions, BodyIsRenderedForTheSelectedHero) {
    const int i = heroLine();
    ASSERT_GE(i, 0);
    const data::Transmission& t = *all[size_t(i)];
    const std::string none = transmissionsPage::bodyText(t, hub->saveView());
    EXPECT_NE(none.find("DOCTRINE"), std::string::npos);
    EXPECT_EQ(none.find("[HERO]"), std::string::npos);
    profile.hero = "hero_overture";
    const std::string hero = transmissionsPage::bodyText(t, hub->saveView());
    EXPECT_EQ(hero, data::RenderBriefingForHero(&t, "hero_overture"));
    EXPECT_NE(hero, none);
}

// A received line with its portrait asks the overlay pass for it; a line
// not received, or a frame of another tab, asks for none.
TEST_F(Transmissions, OnlyAReceivedLineWithAPortraitRequestsIt) {
    aria::BeginLoad();
    for (int i = 0; i < 3000 && !aria::portraitsDecoded(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(aria::portraitsDecoded());
    auto img = drovik::NewImage(1920, 1080);
    auto frame = [&] { ASSERT_TRUE(drovik::testgl::frame([&] { hub->Draw(img.get()); })); };
    frame();
    EXPECT_FALSE(hubTestAccess::pages(*hub).portrait.visible) << "the first line is not received";
    profile.received.insert(all[0]->ID);
    frame();
    ASSERT_TRUE(hubTestAccess::pages(*hub).portrait.visible);
    EXPECT_EQ(hubTestAccess::pages(*hub).portrait.emotion, int64_t(all[0]->Emotion));
    const UIRect list = transmissionsPage::listBounds(hub->pageHub());
    const double Dx = list.X + list.W + 20, Dw = 1920 - 50 - Dx, E = list.Y + 45;
    EXPECT_DOUBLE_EQ(hubTestAccess::pages(*hub).portrait.x, Dx + Dw - 320);
    EXPECT_DOUBLE_EQ(hubTestAccess::pages(*hub).portrait.y, E + (list.Y + list.H - 20 - E - 450) / 2);
    hub->activateSubTabInternal(TabStats, -1, "STATS", true);
    tick(13);
    frame();
    EXPECT_FALSE(hubTestAccess::pages(*hub).portrait.visible);
}

// Received lines by title, the rest masked; the selected line names the
// hero's counter-voice and shows ARIA beside it.
TEST_F(Transmissions, Picture) {
    aria::BeginLoad();
    for (int i = 0; i < 3000 && !aria::portraitsDecoded(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(aria::portraitsDecoded());
    ASSERT_TRUE(drovik::testgl::frame([] { aria::EnsureGPUUploaded(); }));
    const int i = heroLine();
    ASSERT_GE(i, 0);
    for (int k = 0; k <= i + 3 && k < int(all.size()); k += 2) profile.received.insert(all[size_t(k)]->ID);
    profile.received.insert(all[size_t(i)]->ID);
    profile.hero = "hero_overture";
    for (int k = 0; k < i; ++k) arrow(ActionNavDown);
    ASSERT_EQ(tab().selected(), i);
    picture("transmissions_hero");
    // The portrait sits in a dark backing inside a thin amber frame.
    const auto& req = hubTestAccess::pages(*hub).portrait;
    ASSERT_TRUE(req.visible);
    const std::vector<std::uint8_t> px = picturePixels(1920, 1080);
    ASSERT_FALSE(px.empty());
    auto at = [&](double x, double y) {
        const size_t k = (size_t(y) * 1920 + size_t(x)) * 4;
        return std::array<int, 3>{px[k], px[k + 1], px[k + 2]};
    };
    EXPECT_EQ(at(req.x - 2, req.y + 225), (std::array<int, 3>{255, 190, 60}));
    EXPECT_EQ(at(req.x + 150, req.y - 2), (std::array<int, 3>{255, 190, 60}));
    const auto backing = at(req.x - 4, req.y + 225);
    EXPECT_LT(backing[0] + backing[1] + backing[2], 3 * 40);
}

}  // namespace
}  // namespace hw::stageselect
