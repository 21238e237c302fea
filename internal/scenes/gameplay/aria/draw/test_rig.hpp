#pragma once

// The drawing tests' start: Mesa's offscreen context, the shape primitives
// and ARIA's icons, once per process. Empty answer: ready; else why not.

#include <mutex>
#include <string>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/data/data.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/render/shapes/shape_cache.hpp"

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

}  // namespace hw::gameplay::ariadraw
