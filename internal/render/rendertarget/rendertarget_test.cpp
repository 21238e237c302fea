#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/testing/frame_allocations.hpp"
#include "internal/render/rendertarget/buffer.hpp"

namespace hw::rendertarget {
namespace {

constexpr drovik::Color kRed{0xffff, 0, 0, 0xffff};

class BufferTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
    }
    static int alphaAt(drovik::Image* img, int x, int y) { return img->At(x, y)[3]; }
};

TEST_F(BufferTest, ReserveGrowsInPowersOfTwoAndKeepsContent) {
    Buffer b;
    b.Reserve(0, 10);
    EXPECT_EQ(b.Root(), nullptr);
    b.Reserve(20, 10);
    EXPECT_EQ(b.Capacity(), std::make_pair(32, 16));
    EXPECT_EQ(b.Allocations(), 1u);
    b.Reserve(10, 10);
    EXPECT_EQ(b.Allocations(), 1u);

    b.Root()->Set(3, 4, kRed);
    b.Reserve(40, 8);  // the old height is kept
    EXPECT_EQ(b.Capacity(), std::make_pair(64, 16));
    EXPECT_EQ(b.Allocations(), 2u);
    EXPECT_EQ(b.Root()->At(3, 4), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(alphaAt(b.Root(), 40, 4), 0);

    b.Float16 = true;  // same size, new format: one reallocation, content copied
    b.Reserve(40, 8);
    EXPECT_EQ(b.Allocations(), 3u);
    EXPECT_EQ(b.Capacity(), std::make_pair(64, 16));
    EXPECT_EQ(b.Root()->At(3, 4)[0], 255);

    Buffer tiny;
    tiny.Reserve(1, 1);
    EXPECT_EQ(tiny.Capacity(), std::make_pair(16, 16));
}

TEST_F(BufferTest, ResizeClearsOnlyTheStripsPastTheView) {
    Buffer b;
    b.Reserve(128, 64);
    EXPECT_EQ(b.Image(), nullptr);  // reserved but not sized
    b.Root()->Fill(kRed);
    drovik::Image* v = b.Resize(100, 50);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Size(), std::make_pair(100, 50));
    EXPECT_EQ(b.Image(), v);
    for (int y = 0; y <= 50; y++) EXPECT_EQ(alphaAt(b.Root(), 100, y), 0) << "column y=" << y;
    for (int x = 0; x <= 100; x++) EXPECT_EQ(alphaAt(b.Root(), x, 50), 0) << "row x=" << x;
    EXPECT_EQ(alphaAt(b.Root(), 99, 49), 255);
    EXPECT_EQ(alphaAt(b.Root(), 101, 10), 255);
    EXPECT_EQ(alphaAt(b.Root(), 100, 51), 255);

    b.Root()->Set(100, 3, kRed);
    b.Resize(100, 50);  // the same size clears nothing
    EXPECT_EQ(alphaAt(b.Root(), 100, 3), 255);
}

// A target redrawn every frame drops the frame's draws while a frame for no
// picture runs, but never its own one-time work: the strips a resize clears
// and the content a growth carries over.
TEST_F(BufferTest, ARedrawnTargetKeepsItsOwnClearsInAFrameForNoPicture) {
    auto& discard = drovik::testgl::start().h.discard;
    Buffer b;
    b.RedrawnEveryFrame = true;
    b.Resize(16, 16);
    b.Root()->SetRedrawnEveryFrame(false);
    b.Root()->Fill(kRed);
    b.Root()->SetRedrawnEveryFrame(true);

    discard.store(true);
    drovik::Image* v = b.Resize(10, 10);
    v->Fill(drovik::Color{});  // dropped
    b.Reserve(40, 10);         // grows: a new root, the old picture copied in
    discard.store(false);
    EXPECT_EQ(alphaAt(b.Root(), 10, 5), 0);   // the strip past the view
    EXPECT_EQ(alphaAt(b.Root(), 5, 10), 0);
    EXPECT_EQ(alphaAt(b.Root(), 5, 5), 255);  // the dropped fill left the view as it was
    EXPECT_EQ(alphaAt(b.Root(), 12, 12), 255);
    EXPECT_EQ(alphaAt(b.Root(), 40, 5), 0);   // the growth's own clear

    discard.store(true);
    b.Image()->Fill(drovik::Color{});  // the new root is marked as well
    discard.store(false);
    EXPECT_EQ(alphaAt(b.Root(), 5, 5), 255);
}

TEST_F(BufferTest, SizeChangesWithinCapacityAllocateNothing) {
    Buffer b;
    b.Reserve(256, 256);
    auto sweep = [&] {
        for (int i = 0; i < 20; i++) {
            b.Resize(100 + i * 7, 60 + i * 5);
            ASSERT_NE(b.Image(), nullptr);
        }
    };
    EXPECT_EQ(hw::rendertesting::allocationsOfWarmFrame(sweep), 0u);
    EXPECT_EQ(b.Allocations(), 1u);
}

TEST_F(BufferTest, CloseKeepsTheCount) {
    Buffer b;
    b.Resize(30, 30);
    b.Close();
    EXPECT_EQ(b.Capacity(), std::make_pair(0, 0));
    EXPECT_EQ(b.Image(), nullptr);
    EXPECT_EQ(b.Allocations(), 1u);
    b.Resize(10, 10);
    EXPECT_EQ(b.Allocations(), 2u);
}

TEST(BufferDeath, NonPositiveResizeStops) {
    Buffer b;
    EXPECT_DEATH(b.Resize(0, 5), "rendertarget: image dimensions must be positive");
}

}  // namespace
}  // namespace hw::rendertarget
