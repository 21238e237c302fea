#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"

// Golden pictures of the hub at 1920 by 1080, drawn on Mesa;
// HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::stageselect {

namespace {

using namespace testing;

constexpr int W = 1920, H = 1080;

// At most 0.5% of the channels may differ by more than 4.
void expectGolden(const std::string& name, drovik::Image* img) {
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, drovik::testgl::pixels(img), W, H,
                                        {rendertesting::golden::Count::Channels, 200});
}

class HubPicture : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        scene = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
        // A profile part-way through the campaign.
        save.complete(3);
        save.tiers[1] = 2;
        save.stars = {{1, 3}, {2, 2}, {3, 1}};
        save.crystals = 1250;
        input.x = input.y = -100;
    }
    // One host-like frame: the hub inside a crisp frame, then its text.
    void frame() {
        ASSERT_TRUE(drovik::testgl::frame([&] { draw(); }));
    }
    void draw() {
        hub->settleForPicture();
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0808, 0x0c0c, 0x1414, 0xffff},
                                         [&] { hub->Draw(scene.get()); });
    }
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

TEST_F(HubPicture, PlayLandingGrid) {
    hub->OnEnter();
    frame();
    expectGolden("play_grid", finalImg.get());
}

TEST_F(HubPicture, CampaignWithStagePreview) {
    hub->OnEnter();
    openCampaign();
    frame();
    expectGolden("campaign_preview", finalImg.get());
}

TEST_F(HubPicture, ExperimentalLandingGrid) {
    save.complete(15);
    hub->OnEnter();
    hub->activateSidebarGroup(GroupExperimental);
    frame();
    expectGolden("experimental_grid", finalImg.get());
}

TEST_F(HubPicture, LockedStageAndTheEndlessButton) {
    hub->OnEnter();
    openCampaign();
    press(ActionNavDown);  // level 5: locked
    frame();
    expectGolden("campaign_locked", finalImg.get());
}

TEST_F(HubPicture, DailyTrialOfAFixedDay) {
    save.complete(10);
    hub->dailyClock = [] {
        std::tm t{};
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 15;
        return t;
    };
    hub->OnEnter();
    key(44 + 1);  // DAILY is the second PLAY card
    tick(13);
    frame();
    expectGolden("daily", finalImg.get());
}

TEST_F(HubPicture, GauntletListAndPreview) {
    save.complete(15);
    hub->OnEnter();
    key(44 + 4);  // GAUNTLET is the fifth PLAY card
    tick(13);
    frame();
    expectGolden("gauntlet", finalImg.get());
}

TEST_F(HubPicture, EndlessGatesWithRecordsAndASavedRun) {
    save.complete(15);
    save.towers = {"pulse", "splash", "beam"};
    save.gates = 2;  // two gates cleared, the third open
    save.gateWaves = {{0, 84}, {1, 112}, {2, 37}};
    save.gateScores = {{0, 52000}, {1, 91500}};
    save::EndlessSaveData run;
    run.GateIndex = 2, run.Wave = 38;
    save.endlessRun = run;
    hub->OnEnter();
    key(44 + 2);  // ENDLESS is the third PLAY card
    tick(13);
    frame();
    expectGolden("endless", finalImg.get());
}

TEST_F(HubPicture, EscalationListAndPreview) {
    save.complete(15);
    save.towers = {"pulse", "splash", "beam"};
    save.escalationScores = {{1, 18400}};
    save.escalationWaves = {{1, 14}};
    hub->OnEnter();
    hub->activateSidebarGroup(GroupExperimental);
    key(44);  // ESCALATION is the first EXPERIMENTAL card
    tick(13);
    frame();
    expectGolden("escalation", finalImg.get());
}

TEST_F(HubPicture, TrainingLessons) {
    save.lessons = {{"basics", {.Introduced = true, .Practiced = true, .Completed = true}}, {"controls", {.Introduced = true}}};
    hub->OnEnter();
    hub->activateSidebarGroup(GroupCodex);
    hub->activateSubTabInternal(TabTraining, -1, "TRAINING", true);
    hubTestAccess::codexGrid(*hub) = false;
    frame();
    expectGolden("training", finalImg.get());
}

TEST_F(HubPicture, AFrameAllocatesNothingAfterWarmUp) {
    hub->OnEnter();
    openCampaign();
    for (int i = 0; i < 8; i++) frame();
    uint64_t n = 1;
    ASSERT_TRUE(drovik::testgl::frame([&] {
        hw::testing::AllocationCounter ac;
        draw();
        n = ac.Count();
    }));
    EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace hw::stageselect
