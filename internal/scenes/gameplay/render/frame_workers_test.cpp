#include "internal/scenes/gameplay/render/frame_workers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hw::gameplay::render {
namespace {

struct counts {
    std::vector<uint8_t> hits;
};

void countRange(void* job, int64_t start, int64_t end) {
    auto& c = *static_cast<counts*>(job);
    for (int64_t i = start; i < end; ++i) ++c.hits[size_t(i)];
}

// Passes of many lengths back to back, as a frame's follow each other: each
// index is run once, whatever thread took its block and however late a
// helper still claims after its pass ended.
TEST(FrameWorkers, EveryIndexRunsOnceInEveryPass) {
    for (int threads : {1, 2, 4}) {
        frameWorkers w;
        w.resize(threads);
        EXPECT_EQ(w.count(), threads);
        counts c;
        for (int pass = 0; pass < 400; ++pass) {
            const int64_t n = 1 + (pass * 131) % 3000;
            c.hits.assign(size_t(n), 0);
            w.run(n, &countRange, &c);
            size_t wrong = 0;
            for (uint8_t h : c.hits) wrong += h != 1;
            ASSERT_EQ(wrong, 0u) << threads << " threads, pass " << pass << " of " << n;
        }
    }
}

TEST(FrameWorkers, ResizesWithinItsBounds) {
    frameWorkers w;
    w.resize(9);
    EXPECT_EQ(w.count(), frameWorkers::most);
    w.resize(0);
    EXPECT_EQ(w.count(), 1);
}

}  // namespace
}  // namespace hw::gameplay::render
