/*
 * Tests how text and readable images drawn during a UI frame are held in a queue and released at
 * its end. A frame opens on a target and a layer; draws on the target wait in the queue, and
 * finishing the frame yields tile regions to composite from the layer or permission to replay the
 * queued commands. The tests then composite or replay, mostly into a fresh image, and read its
 * alpha to see what arrived. The first test needs no images and checks only how marked tiles are
 * merged into rectangles.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/uitest_rig.hpp"
#include "internal/ui/vave.hpp"

namespace hw::ui {
namespace {

using drovik::Rectangle;
using testing::UITest;

TEST(CrispTiles, RunsMergeIntoFewRectangles) {
    // A 100 by 200 layer: columns of 64 and 36, rows of 64, 64, 64 and 8.
    Rectangle origin = Rectangle::Rect(0, 0, 100, 200);
    struct Case {
        const char* name;
        // Row by row, so index = row * 2 + column. Index 4 is row 2, column 0, giving y 128 to
        // 192; index 7 is row 3, column 1, which the layer cuts to x 64 to 100 and y 192 to 200.
        std::vector<uint8_t> tiles;  // 2 columns by 4 rows
        std::vector<Rectangle> want;
    } cases[] = {
        {"none", {0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"stack of equal runs", {1, 1, 1, 1, 0, 0, 0, 0}, {Rectangle::Rect(0, 0, 100, 128)}},
        {"different width starts anew", {1, 1, 1, 0, 0, 0, 0, 0},
         {Rectangle::Rect(0, 0, 100, 64), Rectangle::Rect(0, 64, 64, 128)}},
        {"edges cut at the layer", {0, 0, 0, 0, 0, 0, 0, 1}, {Rectangle::Rect(64, 192, 100, 200)}},
        {"column stacks past a gap row", {1, 0, 0, 0, 1, 0, 0, 0},
         {Rectangle::Rect(0, 0, 64, 64), Rectangle::Rect(0, 128, 64, 192)}},
    };
    // Shared by the cases and not cleared between them, so the comparison also demands that each
    // call drops the rectangles of the case before.
    std::vector<Rectangle> out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appendCrispUITileRegions(out, c.tiles, 2, 4, origin);
        EXPECT_EQ(out, c.want);
    }
}

class CrispTest : public UITest {
public:
    // A skip inside the base SetUp returns only from that function, so it has to be asked for here
    // before any image is made.
    void SetUp() override {
        UITest::SetUp();
        if (IsSkipped()) return;
        target = drovik::NewImage(256, 128);
        layer = drovik::NewImage(256, 128);
        PrepareCrispUIResources(layer.get());
    }
    std::unique_ptr<drovik::Image> target, layer;
    RGBA white{255, 255, 255, 255};
};

TEST_F(CrispTest, EmptyFrameReplaysNothing) {
    BeginCrispUIFrame(target.get(), layer.get());
    // Replay is allowed by the argument, yet the answer is false because nothing was queued. The
    // later calls check that a replay with nothing to do and a second frame are both accepted.
    auto [regions, replay] = FinishCrispUIFrameForDirectReplay(true);
    EXPECT_FALSE(replay);
    EXPECT_TRUE(regions.empty());
    ReplayCrispUICommands(target.get());
    BeginCrispUIFrame(target.get(), layer.get());
    EXPECT_TRUE(FinishCrispUIFrameRegions().empty());
}

TEST_F(CrispTest, QueuesForTheTargetAndItsSubImagesOnly) {
    auto other = drovik::NewImage(256, 128);  // same corner and size, unrelated
    BeginCrispUIFrame(target.get(), layer.get());
    // An image unrelated to the target is drawn at once: the queue stays empty and the ink is
    // already there. Matching size and origin must not be enough to be taken for the target.
    DrawUIText(other.get(), "NOW", 2, 2, white);
    EXPECT_EQ(crispQueueLength(), 0u);
    EXPECT_GT(testing::inkedPixels(other.get()), 0);

    DrawUIText(target.get(), "LATER", 2, 2, white);
    EXPECT_EQ(crispQueueLength(), 1u);
    drovik::Image* sub = target->SubImage(Rectangle::Rect(100, 0, 140, 40));
    DrawUIText(sub, "CLIPPED TEXT", 100, 10, white);
    EXPECT_EQ(crispQueueLength(), 2u);
    // Both texts are still only queued, so the target has no ink before the frame is finished.
    EXPECT_EQ(testing::inkedPixels(target.get()), 0);
    EXPECT_FALSE(queueReadableVaveTextScaled(target.get(), "X", white, 0, 0, 18, 0, 1));

    auto [regions, replay] = FinishCrispUIFrameForDirectReplay(true);
    EXPECT_TRUE(replay);
    auto dst = drovik::NewImage(256, 128);
    ReplayCrispUICommands(dst.get());
    // The sub-image text is cut at its bounds.
    auto px = drovik::testgl::pixels(dst.get());
    // The scan starts at x = 100, the left edge of the sub-image. Ink at x 140 or more counts as
    // outside; ink in columns 100 to 139 from y 40 down counts as neither.
    int outside = 0, inside = 0;
    for (int y = 0; y < 128; y++) {
        for (int x = 100; x < 256; x++) {
            bool ink = px[(size_t(y) * 256 + x) * 4 + 3] > 0;
            if (ink && x >= 140) outside++;
            if (ink && x < 140 && y < 40) inside++;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(CrispTest, FullQueueDrainsAndForcesRegions) {
    BeginCrispUIFrame(target.get(), layer.get());
    // One draw more than the queue holds. The last one finds it full, the earlier commands are
    // drained, and only that last command is left, hence the length of 1.
    for (size_t i = 0; i <= crispQueueCapacity; i++) DrawUIText(target.get(), "1", 4, 4, white);
    EXPECT_EQ(crispQueueLength(), 1u);
    auto [regions, replay] = FinishCrispUIFrameForDirectReplay(true);
    // Replay is refused although it was allowed: the drained commands are no longer queued, so
    // replaying would lose them. The regions have to carry the whole frame, and text at (4, 4)
    // marks just the first 64 by 64 tile.
    EXPECT_FALSE(replay);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0], Rectangle::Rect(0, 0, 64, 64));
    auto dst = drovik::NewImage(256, 128);
    CompositeCrispUIRegions(dst.get(), layer.get(), regions, nullptr);
    EXPECT_GT(testing::inkedPixels(dst.get()), 0);
}

TEST_F(CrispTest, PartialFlushLeavesTheRestOfTheTileForTheEnd) {
    BeginCrispUIFrame(target.get(), layer.get());
    DrawUIText(target.get(), "AAAA", 2, 2, white);    // tile (0,0), left part
    DrawUIText(target.get(), "BB", 40, 30, white);    // same tile, right part
    // The box ends at x 30 and y 20, so it meets the text at (2, 2) but not the one at (40, 30).
    // The flushed ink must be on the target before the frame ends.
    FlushReadableRegion(target.get(), 0, 0, 30, 20);  // flushes the first text only
    int flushed = testing::inkedPixels(target.get());
    EXPECT_GT(flushed, 0);
    auto regions = FinishCrispUIFrameRegions();
    ASSERT_EQ(regions.size(), 1u);
    auto dst = drovik::NewImage(256, 128);
    CompositeCrispUIRegions(dst.get(), layer.get(), regions, nullptr);
    // What was flushed is gone from the layer; the rest arrives once.
    auto px = drovik::testgl::pixels(dst.get());
    // Early counts ink inside the flushed 30 by 20 box, late the ink in the rest of tile (0, 0).
    // Any early ink would mean that the flushed text is composited a second time.
    int early = 0, late = 0;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            if (px[(size_t(y) * 256 + x) * 4 + 3] == 0) continue;
            (x < 30 && y < 20 ? early : late)++;
        }
    }
    EXPECT_EQ(early, 0);
    EXPECT_GT(late, 0);
}

TEST_F(CrispTest, ArenaStringsAndTheirFallback) {
    // No frame is open yet, so the text does not come from the frame arena.
    EXPECT_FALSE(isFrameString(FrameString("closed")));
    BeginCrispUIFrame(target.get(), layer.get());
    FrameText a = FrameString("WAVE 3");
    EXPECT_TRUE(isFrameString(a));
    EXPECT_EQ(frameStringJoin("AB", "..").View(), "AB..");
    // As long as the whole arena, of which the strings above have already used a part, so it
    // cannot fit. The text handed out earlier must survive the failed request.
    std::string big(frameArenaBytes, 'x');
    FrameText b = FrameString(big);  // no room left: an ordinary string
    EXPECT_FALSE(isFrameString(b));
    EXPECT_EQ(b.View(), big);
    EXPECT_EQ(a.View(), "WAVE 3");
    FinishCrispUIFrameRegions();
}

TEST_F(CrispTest, ReadableImagesQueueAndDrawPlacedByTheirOptions) {
    auto icon = drovik::NewImage(8, 8);
    icon->Fill(drovik::Color{0xffff, 0xffff, 0xffff, 0xffff});
    BeginCrispUIFrame(target.get(), layer.get());
    drovik::DrawImageOptions o;
    // The 8 by 8 icon covers 70 to 78 on both axes, which lies within the second tile column and
    // row, 64 to 128. Ignoring the translation would mark tile (0, 0) instead.
    o.GeoM.Translate(70, 70);
    DrawReadableImage(target.get(), icon.get(), &o);
    EXPECT_EQ(crispQueueLength(), 1u);
    auto regions = FinishCrispUIFrameRegions();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0], Rectangle::Rect(64, 64, 128, 128));
}

TEST_F(CrispTest, AFrameOfQueuedTextAllocatesNothing) {
    auto frame = [&] {
        BeginCrispUIFrame(target.get(), layer.get());
        // The positions spread over many tiles: y steps by 7 and wraps at 100, so i = 15 gives 105
        // % 100 = 5.
        for (int i = 0; i < 200; i++) DrawUITextSized(target.get(), "SCORE 12345", i % 200, (i * 7) % 100, 14, white);
        FrameText t = FrameString("WAVE 12/40");
        DrawUIText(target.get(), t, 4, 4, white);
        DrawVaveText(target.get(), "WAVE", white, 4, 60, 18, 1);
        // With replay not allowed, the frame goes through the regions and the composite, so that
        // path is part of the count.
        auto [regions, replay] = FinishCrispUIFrameForDirectReplay(false);
        CompositeCrispUIRegions(target.get(), layer.get(), regions, nullptr);
    };
    // The engine settles its images over the first few frames.
    for (int i = 0; i < 8; i++) ASSERT_TRUE(drovik::testgl::frame(frame));
    // Starts at 1 so that the final check fails if the callback never runs.
    uint64_t n = 1;
    ASSERT_TRUE(drovik::testgl::frame([&] {
        // Created inside the callback so that the count is taken around the UI frame alone, not
        // around what the harness does before it.
        hw::testing::AllocationCounter ac;
        frame();
        n = ac.Count();
    }));
    EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace hw::ui
