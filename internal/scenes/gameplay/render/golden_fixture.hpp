#pragma once

// What the battlefield's picture tests share: the GL context on Mesa, the
// content and shapes they draw with, blank frames and the golden compare.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/data/data.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/golden.hpp"

namespace hw::gameplay::render::pictures {

// Content, the GL context and the shape cache; false when GL failed to start.
inline bool startPictureTests() {
    data::Init();
    auto& s = drovik::testgl::start();
    if (!s.failure.empty()) return false;
    shapes::InitRuntimePrimitives();
    if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    return true;
}

// Every test skips when the context did not start.
class pictureTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
    }
};

// A frame in the battlefield's dark backdrop colour.
inline std::unique_ptr<drovik::Image> blankImage(int w, int h) {
    auto img = drovik::NewImage(w, h);
    img->Fill({0x0505, 0x0808, 0x1010, 0xffff});
    return img;
}

// A frame on a texture of its own, as the screen is: where other images sit
// on the shared atlas pages cannot shift how it draws.
inline std::unique_ptr<drovik::Image> screenImage(int w, int h) {
    drovik::NewImageOptions own;
    own.Unmanaged = true;
    auto img = drovik::NewImageWithOptions(drovik::Rectangle::Rect(0, 0, w, h), &own);
    img->Fill({0x0505, 0x0808, 0x1010, 0xffff});
    return img;
}

// The image against its golden picture; the frame is opaque on screen.
inline void expectImageGolden(const std::string& dir, const std::string& name, drovik::Image* img) {
    const auto [w, h] = img->Size();
    auto px = drovik::testgl::pixels(img);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    rendertesting::golden::expectGolden(dir, name, px, w, h);
}

}  // namespace hw::gameplay::render::pictures
