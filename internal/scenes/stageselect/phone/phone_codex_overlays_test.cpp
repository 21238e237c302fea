/*
 * Runs the transmission overlay through the whole hub: simulated clicks open a row, and the page's
 * own state and the drawn texts are then checked. The fixture switches to the phone layout, marks
 * every transmission as received and enters the ARIA tab with its grid closed. One test covers
 * which taps close the overlay, the other the placing of label, portrait and body.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "internal/data/narrative.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_overlay.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

// The set uses a transparent comparison, so a string_view can be looked up without first building
// a string.
struct receivedSave final : fakeSave {
    std::set<std::string, std::less<>> received;
    bool IsTransmissionSeen(std::string_view id) override { return received.contains(id); }
};

// The transmissions page in the phone layout of a small tablet.
class PhoneTransmissionOverlay : public phonePictureRig<HubTest, 1920, 1080> {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it touches the hub.
        if (IsSkipped()) return;
        usePhoneLayoutOnTablet();
        // With every transmission received, whichever row a test opens shows its real text and not
        // the placeholder.
        for (const auto* t : data::AllTransmissions()) profile.received.insert(t->ID);
        hub->SetSaveManager(&profile);
        input.x = input.y = -100;
        hub->OnEnter();
        hub->activateSubTabInternal(TabARIA, -1, "ARIA", true);
        hubTestAccess::codexGrid(*hub) = false;
        tick(13);
    }
    // This also runs after a skipped SetUp. The desktop layout comes back before the base fixture
    // is torn down.
    void TearDown() override {
        restoreDesktopLayout();
        HubTest::TearDown();
    }
    receivedSave profile;
};

TEST_F(PhoneTransmissionOverlay, ATapInsideKeepsItOpenAndBackOrOutsideCloses) {
    const UIRect list = transmissionsPage::listBounds(hub->pageHub());
    // This is the height of one row, 2 * 18 * 1.2 + 24 = 67.2. The rows start 40 below the list's
    // top, so the click lands at 40 + 67.2 + 10 = 117.2, which is 10 into the second row.
    const double P = 2 * 18 * 1.2 + 24;
    click(list.X + 100, list.Y + 40 + P + 10);  // the second row
    ASSERT_TRUE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
    EXPECT_EQ(hubTestAccess::pages(*hub).transmissionsTab.selected(), 1);
    const UIRect panel = phoneCodexOverlayPanel(hub->pageHub().phonePanel());
    click(panel.X + panel.W / 2, panel.Y + panel.H / 2);
    EXPECT_TRUE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
    const UIRect back = phoneOverlayBack(hub->pageHub().phonePanel());
    click(back.X + 5, back.Y + 5);
    EXPECT_FALSE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
    click(list.X + 100, list.Y + 40 + P + 10);
    ASSERT_TRUE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
    // Four below the inset panel is still within the 8-high strip of the content panel, so this
    // proves that the strip closes the overlay as well.
    click(panel.X + panel.W / 2, panel.Bottom() + 4);  // below the panel
    EXPECT_FALSE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
}

// A received transmission shows ARIA's portrait, 165 wide across the
// panel's middle under its label, and its body below the portrait.
TEST_F(PhoneTransmissionOverlay, Picture) {
    aria::BeginLoad();
    // Waits at most 3000 times 10 ms, about 30 seconds. Without a decoded portrait the overlay
    // would leave it out and the body would move up.
    for (int i = 0; i < 3000 && !aria::portraitsDecoded(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(aria::portraitsDecoded());
    const UIRect list = transmissionsPage::listBounds(hub->pageHub());
    click(list.X + 100, list.Y + 50);
    ASSERT_TRUE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
    input.x = input.y = -100;
    tick();
    const auto* tr = data::AllTransmissions()[size_t(hubTestAccess::pages(*hub).transmissionsTab.selected())];
    ui::LayoutCheck check;
    layoutCheckFrame(check, 1920, 1080, [&](drovik::Image* img) { hub->Draw(img); });
    // Minus one means not found yet. The body is the first text after the label drawn with alpha
    // 220, the opacity that the overlay gives its body text.
    double label = -1, body = -1;
    for (const auto& t : check.Texts()) {
        if (t.text == tr->Label) label = t.box.Y;
        else if (label >= 0 && body < 0 && t.colour.A == 220) body = t.box.Y;
    }
    ASSERT_GE(label, 0);
    ASSERT_GE(body, 0);
    EXPECT_GE(body, label + 24 + 259.5 - 2) << "the body starts below the portrait";
    makeImages();
    frame();
    expectPicture("phone_transmission_detail");
}

}  // namespace
}  // namespace hw::stageselect
