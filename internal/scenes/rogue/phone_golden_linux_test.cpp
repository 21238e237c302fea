#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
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
    r.tap(r.geo().rows[1]);
    expect("phone_archetype");
}

TEST_F(RoguePhoneGolden, StarterDraftAtScale150) {
    ui::SetUIScalePercent(150);
    r.scene->OnEnter();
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

// Idle frames of a built page allocate nothing: the page and its geometry
// are built once. 600 ticks, and 60 drawn frames after the text's warm-up.
TEST_F(RoguePhoneGolden, IdleFramesAllocateNothing) {
    r.onMap();
    screensTestDoor::openShop(*r.scene);
    phoneTestDoor::dialogue(*r.scene).clear();  // an expiring bark rebuilds the page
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
    r.step(600);
    EXPECT_EQ(allocs.Count(), 0u);
    uint64_t total = 0;
    for (int i = 0; i < 60; ++i) total += drawn(&allocs);
    EXPECT_EQ(total, 0u);
}

}  // namespace
}  // namespace hw::roguescene
