#include "internal/scenes/gameplay/render/frame_workers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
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

// The caller's own work before it takes blocks runs once, on the caller,
// and a pass it starts meanwhile (a full batch drawn) runs there alone:
// both passes' indices each once, on 1 to 4 threads and for an empty pass.
TEST(FrameWorkers, CallersFirstWorkRunsOnceAndItsPassesAlone) {
    struct firstJob {
        frameWorkers* w;
        counts inner;
        int runs = 0;
        std::thread::id on;
    };
    for (int threads : {1, 2, 4}) {
        for (int64_t n : {int64_t(0), int64_t(2000)}) {
            frameWorkers w;
            w.resize(threads);
            counts outer;
            outer.hits.assign(size_t(n), 0);
            firstJob job{&w, {}, 0, {}};
            job.inner.hits.assign(700, 0);
            w.run(n, &countRange, &outer, [](void* p) {
                auto& j = *static_cast<firstJob*>(p);
                ++j.runs;
                j.on = std::this_thread::get_id();
                j.w->run(int64_t(j.inner.hits.size()), &countRange, &j.inner);
            }, &job);
            EXPECT_EQ(job.runs, 1) << threads << " threads";
            EXPECT_EQ(job.on, std::this_thread::get_id());
            size_t wrong = 0;
            for (uint8_t h : outer.hits) wrong += h != 1;
            for (uint8_t h : job.inner.hits) wrong += h != 1;
            EXPECT_EQ(wrong, 0u) << threads << " threads, " << n;
            // The pool goes on as before after such a pass.
            outer.hits.assign(3000, 0);
            w.run(3000, &countRange, &outer);
            wrong = 0;
            for (uint8_t h : outer.hits) wrong += h != 1;
            EXPECT_EQ(wrong, 0u) << threads << " threads, the pass after";
        }
    }
}

// A pass left running while the caller goes on: its indices each once by
// finish, a pass the caller runs meanwhile runs on it alone, a finish with
// nothing started does nothing, and the pool goes on as before.
TEST(FrameWorkers, StartedPassIsDoneByFinish) {
    for (int threads : {1, 2, 4}) {
        frameWorkers w;
        w.resize(threads);
        for (int64_t n : {int64_t(1), int64_t(2500)}) {
            counts started, meanwhile, after;
            started.hits.assign(size_t(n), 0);
            meanwhile.hits.assign(900, 0);
            after.hits.assign(3000, 0);
            w.start(n, &countRange, &started);
            w.run(int64_t(meanwhile.hits.size()), &countRange, &meanwhile);
            w.finish();
            w.finish();
            w.run(int64_t(after.hits.size()), &countRange, &after);
            size_t wrong = 0;
            for (const counts* c : {&started, &meanwhile, &after})
                for (uint8_t h : c->hits) wrong += h != 1;
            EXPECT_EQ(wrong, 0u) << threads << " threads, " << n;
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
