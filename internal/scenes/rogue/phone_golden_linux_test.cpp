/*
 * Puts the rogue scene into one state at a time through a test rig, then either compares the drawn
 * frame with a named golden picture or checks that the settled page allocates nothing. A test
 * moves the scene with taps, key presses and the test doors, and steps it so that timed effects
 * can run on before the check. The idle fixture derives from the golden one, so both kinds of test
 * use the same rig, size and drawing images.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/achievement/catalogue.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/rogue/golden_rig_test.hpp"
#include "internal/scenes/rogue/phone_rig_test.hpp"
#include "internal/ui/uitest_rig.hpp"

// The phone pages at the phone size (1280 by 720, side insets), drawn on
// Mesa and compared with golden pictures.

namespace hw::roguescene {
namespace {

constexpr int W = 1280, H = 720;

class RoguePhoneGolden : public goldenFixture<phonetest::rig, W, H> {};

TEST_F(RoguePhoneGolden, ArchetypePage) {
    r.save.maxAscension = 3;
    r.scene->OnEnter();
    // The tap point comes from the measured geometry and not from fixed pixels, so it follows the
    // layout. The page needs at least two rows here, since the index is not checked.
    r.tap(r.geo().rows[1]);
    expect("phone_archetype");
}

TEST_F(RoguePhoneGolden, StarterDraftAtScale150) {
    ui::SetUIScalePercent(150);
    r.scene->OnEnter();
    // A briefing may need more than one press: while text remains below the pane its main button
    // reads Next. The loop therefore presses until the briefing is gone, not a fixed number of
    // times.
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    while (r.scene->BriefingVisible()) r.press(r.k.enter);
    r.step(30);
    expect("phone_starter_150");
}

TEST_F(RoguePhoneGolden, Market) {
    r.onMap();
    r.scene->Run()->Currency = 260;
    screensTestDoor::openShop(*r.scene);
    r.step();
    r.press(r.k.arrowDown);
    expect("phone_market");
}

TEST_F(RoguePhoneGolden, Map) {
    r.onMap();
    phoneTestDoor::dialogue(*r.scene).clear();
    r.step(10);
    r.press(r.k.arrowDown);
    expect("phone_map");
}

// Holds unlocked ids until the scene collects them. PopPending swaps the queue for an empty one,
// so an id is handed over once, and Describe reads the real catalogue so the toast carries real
// text.
struct phoneUnlocks final : RunAchievements {
    std::vector<std::string> pending;
    void OnRogueRunCompleted(const achievement::RogueRunResult&) override {}
    void Unlock(const std::string& id) override { pending.push_back(id); }
    std::vector<std::string> PopPending() override { return std::exchange(pending, {}); }
    bool Describe(std::string_view id, std::string& name, std::string& description) override {
        return achievement::Describe(id, name, description);
    }
};

// An achievement won on the phone shows its toast over the page, as on the desktop.
TEST_F(RoguePhoneGolden, TheRunsAchievementToastShowsOverThePage) {
    phoneUnlocks got;
    r.scene->SetAchievements(&got);
    r.onMap();
    phoneTestDoor::dialogue(*r.scene).clear();
    r.step(10);
    got.Unlock("rogue_act3");
    r.step(30);
    // With no live toast the two frames below would show the same page and the comparison would
    // prove nothing.
    ASSERT_EQ(r.scene->Toasts().size(), 1u);
    const std::vector<std::uint8_t> with = frame();
    r.scene->SetAchievements(&got);  // a fresh, empty toast display
    const std::vector<std::uint8_t> without = frame();
    // Pixels are four bytes and only the first two channels are compared. Changes of 40 and 25 add
    // up to 65 and count as different; 30 and 30 add up to 60 and do not.
    int differ = 0;
    for (size_t i = 0; i < with.size(); i += 4)
        if (std::abs(int(with[i]) - int(without[i])) + std::abs(int(with[i + 1]) - int(without[i + 1])) > 60) ++differ;
    EXPECT_GT(differ, 2000);
}

// At pre-combat on a fight node with a contract.
void toEncounter(phonetest::rig& r) {
    r.onMap();
    // Takes the first reachable fight and replaces its contracts before entering it, so the
    // encounter page has exactly one known contract to show. With no fight in reach the scene
    // stays on the map, which the state checks in the golden tests catch.
    for (const int64_t n : r.scene->ReachableNodes()) {
        rogue::Node* node = r.scene->Run()->Map->Find(n);
        if (node->Type != rogue::NodeType::COMBAT) continue;
        node->Contracts = {{"overclocked_swarm", 1, 40}};
        phoneTestDoor::enterNode(*r.scene, n);
        break;
    }
    r.step(30);
    phoneTestDoor::dialogue(*r.scene).clear();
}

TEST_F(RoguePhoneGolden, EncounterTwoColumns) {
    toEncounter(r);
    ASSERT_EQ(r.scene->State(), StatePreCombat);
    expect("phone_encounter_two");
}

// A dense phone (unit 2.5): the cards stack in one column, the contract first.
TEST_F(RoguePhoneGolden, EncounterOneColumn) {
    // phoneRunUnit uses the native scale only while its valid flag is set, so both fields are
    // needed. At 2.5 the 1280-pixel screen is at most 512 units wide.
    game::Layout().nativeUIScale = 2.5;
    game::Layout().nativeScaleValid = true;
    toEncounter(r);
    ASSERT_EQ(r.scene->State(), StatePreCombat);
    expect("phone_encounter_one");
}

TEST_F(RoguePhoneGolden, Results) {
    r.onMap();
    screensTestDoor::finalize(*r.scene, false);
    phoneTestDoor::mastery(*r.scene, 3, 4, 850, 120);
    phoneTestDoor::dialogue(*r.scene).clear();
    r.step();
    expect("phone_results");
}

TEST_F(RoguePhoneGolden, Rewards) {
    r.onReward();
    ASSERT_EQ(r.scene->State(), StatePostCombatReward);
    phoneTestDoor::dialogue(*r.scene).clear();
    r.step(30);
    expect("phone_rewards");
}

TEST_F(RoguePhoneGolden, RewardOverviewAtScale150) {
    ui::SetUIScalePercent(150);
    r.onReward();
    ASSERT_EQ(r.scene->State(), StatePostCombatReward);
    phoneTestDoor::dialogue(*r.scene).clear();
    r.step(30);
    r.press(r.k.arrowDown);
    expect("phone_rewards_150");
}

// Idle frames of a built page allocate nothing: the page and its geometry
// are built once. 600 ticks, and 60 drawn frames after the text's warm-up.
class RoguePhoneIdle : public RoguePhoneGolden {
public:
    void expectIdle() {
        phoneTestDoor::dialogue(*r.scene).clear();  // an expiring bark rebuilds the page
        // Draws one frame and returns the allocations made by the step and the scene's own
        // drawing. The reset sits inside the callback so that the frame setup around it is not
        // counted; a null counter makes it a warm-up frame that returns 0.
        auto drawn = [&](hw::testing::AllocationCounter* allocs) {
            uint64_t n = 0;
            EXPECT_TRUE(drovik::testgl::frame([&] {
                rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0, 0, 0, 0xffff}, [&] {
                    if (allocs != nullptr) allocs->Reset();
                    r.step();
                    r.scene->Draw(scene.get());
                    if (allocs != nullptr) n = allocs->Count();
                });
            }));
            return n;
        };
        for (int i = 0; i < 5; ++i) drawn(nullptr);
        hw::testing::AllocationCounter allocs;
        // Ticks are checked apart from drawing, so a failure tells which of the two allocated.
        r.step(600);
        EXPECT_EQ(allocs.Count(), 0u);
        uint64_t total = 0;
        for (int i = 0; i < 60; ++i) total += drawn(&allocs);
        EXPECT_EQ(total, 0u);
    }
};

TEST_F(RoguePhoneIdle, Market) {
    r.onMap();
    screensTestDoor::openShop(*r.scene);
    expectIdle();
}

TEST_F(RoguePhoneIdle, Map) {
    r.onMap();
    expectIdle();
}

TEST_F(RoguePhoneIdle, Encounter) {
    toEncounter(r);
    expectIdle();
}

TEST_F(RoguePhoneIdle, Results) {
    r.onMap();
    screensTestDoor::finalize(*r.scene, false);
    expectIdle();
}

TEST_F(RoguePhoneIdle, Rewards) {
    r.onReward();
    expectIdle();
}

}  // namespace
}  // namespace hw::roguescene
