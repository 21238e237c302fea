#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/rogue/screens_rig_test.hpp"
#include "internal/ui/uitest_rig.hpp"

namespace hw::roguescene {
namespace {

constexpr int W = 1920, H = 1080;

class RogueScreensGolden : public ui::testing::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        if (IsSkipped()) return;
        scene = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
    }
    std::vector<std::uint8_t> frame() {
        EXPECT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0, 0, 0, 0xffff},
                                             [&] { r.scene->Draw(scene.get()); });
        }));
        return drovik::testgl::pixels(finalImg.get());
    }
    void expect(const char* name) {
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, frame(), W, H,
                                            {rendertesting::golden::Count::Channels, 400});
    }

    screenstest::rig r;
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

TEST_F(RogueScreensGolden, ArchetypeSelection) {
    r.save.maxAscension = 3;
    r.scene->OnEnter();
    r.press(r.k.arrowRight);
    r.tick(30);
    expect("archetype_select");
}

TEST_F(RogueScreensGolden, StarterDraft) {
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    r.press(r.k.enter);  // the briefing
    r.tick(60);
    r.press(r.k.arrowRight);  // the keyboard selection is drawn
    expect("starter_draft");
}

TEST_F(RogueScreensGolden, MapOfActOne) {
    r.onMap();
    r.tick(200);
    expect("map_overture");
}

TEST_F(RogueScreensGolden, PreCombat) {
    r.onMap();
    int64_t id = -1;
    for (int64_t n : r.scene->ReachableNodes())
        if (r.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) id = n;
    ASSERT_GE(id, 0);
    r.scene->Run()->Map->Find(id)->Contracts = {{"hardened_shell", 0.2, 40}};
    r.scene->enterNode(id);
    r.tick(30);
    r.press(r.k.keyC);
    expect("pre_combat");
}

TEST_F(RogueScreensGolden, Inventory) {
    r.onMap();
    r.tick(200);
    rogue::RunState& run = *r.scene->Run();
    const auto cards = rogue::AllCards();
    for (size_t i = 0; i < 5; ++i) run.Cards.emplace_back(cards[i * 9].ID);
    run.Skills[run.Towers.front()] = {"pulse_dmg_1"};
    run.Relics.emplace_back(rogue::AllRelics()[3].ID);
    run.EventMods.DamageMult = 1.15;
    r.press(r.k.keyI);
    r.in.x = 700, r.in.y = 520;  // over a card: its tooltip shows
    r.tick();
    expect("inventory");
}

TEST_F(RogueScreensGolden, MutationDraft) {
    r.onMap();
    rogue::RunState& run = *r.scene->Run();
    run.AddTower("beam");
    run.AddTower("sniper");
    screensTestDoor::startMutationDraft(*r.scene);
    r.press(r.k.digits[1]);  // the second tower
    r.tick(40);
    expect("mutation_draft");
}

TEST_F(RogueScreensGolden, BriefingOverlay) {
    r.save.seen.clear();
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::STACCATO);
    r.tick(10);
    expect("briefing_framing");
}

TEST_F(RogueScreensGolden, BannerRunsOnTicksNotFrames) {
    r.onMap();
    ASSERT_FALSE(r.scene->DialogueText().empty());
    const double t0 = r.scene->DialogueTimer();
    // Frames drawn between ticks do not move the clock.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(r.scene->DialogueTimer(), t0);
    r.tick(60);
    EXPECT_NEAR(r.scene->DialogueTimer(), t0 + 1, 1e-9);
    r.tick(60 * 12);
    EXPECT_TRUE(r.scene->DialogueText().empty());
}

}  // namespace
}  // namespace hw::roguescene
