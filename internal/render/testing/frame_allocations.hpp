#pragma once

// Test support: a fixture on the GL stack, and the allocations that a frame's drawing calls make once the
// engine's queues are warm. The engine's own end-of-frame work is not
// counted, only the calls.

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::rendertesting {

inline std::uint64_t allocationsOfWarmFrame(const std::function<void()>& draw) {
    for (int i = 0; i < 12; i++) drovik::testgl::frame(draw);
    std::uint64_t n = ~std::uint64_t{0};
    drovik::testgl::frame([&] {
        hw::testing::AllocationCounter ac;
        draw();
        n = ac.Count();
    });
    return n;
}

// A test on the GL stack with the layout scale in its hands (1 at the start).
class ScaledGLTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        scale = 1;
        shapes::SetLayoutScaleSource(&scale);
        shapes::InitRuntimePrimitives();
    }
    void TearDown() override { shapes::SetLayoutScaleSource(nullptr); }

    double scale = 1;
};

}  // namespace hw::rendertesting
