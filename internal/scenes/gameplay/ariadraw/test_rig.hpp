#pragma once

// The drawing tests' start: Mesa's offscreen context, the shape primitives
// and ARIA's icons, once per process. Empty answer: ready; else why not.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/ui/crisp.hpp"

namespace hw::gameplay::ariadraw {

inline std::string startDrawTests() {
    auto& s = drovik::testgl::start();
    if (!s.failure.empty()) return s.failure;
    static std::once_flag once;
    std::call_once(once, [] {
        data::Init();
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
        hw::aria::InitAbilityIcons();
    });
    return {};
}

// One image composed as the host composes a frame, on a dark backdrop, with
// the allocations of the last frame's drawing counted.
struct crispGoldenRig {
    int W = 0, H = 0;
    std::unique_ptr<drovik::Image> target, layer, finalImg;
    hw::testing::AllocationCounter allocs;
    uint64_t drawAllocs = 0;

    void images(int w, int h) {
        W = w, H = h;
        target = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
    }
    template <class F>
    void frame(F&& draw) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(target.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 allocs.Reset();
                                                 draw();
                                                 drawAllocs = allocs.Count();
                                             });
        }));
    }
    std::vector<std::uint8_t> pixels() {
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
    }
};

}  // namespace hw::gameplay::ariadraw
