#include <gtest/gtest.h>

#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/gltest/gltest.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"

namespace drovik {
namespace {

// A frame of images and filled shapes through the public image API, the
// command queue and the atlas onto the OpenGL driver, read back from GL.
TEST(OpenGLPipeline, DrawsAFrameOfImagesAndShapes) {
    auto& s = testgl::start();
    if (!s.failure.empty()) GTEST_SKIP() << s.failure;
    opengl::Graphics& g = *s.g;

    auto screen = newImage(Rectangle::Rect(0, 0, 64, 64), atlas::ImageTypeScreen);
    auto sprite = NewImage(16, 16);
    std::vector<std::uint8_t> red(16 * 16 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    sprite->WritePixels(red);
    auto shape = NewImage(8, 8);

    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(atlas::BeginFrame(&g));
        shape->Fill(Color{0, 65535, 0, 65535});
        screen->Clear();
        screen->DrawImage(sprite.get(), nullptr);
        DrawImageOptions o;
        o.GeoM.Translate(40, 40);
        screen->DrawImage(shape.get(), &o);
        ASSERT_TRUE(atlas::EndFrame(&g));
        ASSERT_TRUE(atlas::SwapBuffers(&g));
    }
    ASSERT_FALSE(ui::Error().has_value()) << ui::Error()->Message();

    std::vector<std::uint8_t> px(64 * 64 * 4);
    screen->ReadPixels(px);
    // The screen is drawn mirrored for GL's bottom-left origin, so its rows
    // read back bottom first.
    auto at = [&](int x, int y) { return &px[static_cast<size_t>(((63 - y) * 64 + x) * 4)]; };
    EXPECT_EQ(at(4, 4)[0], 255);
    EXPECT_EQ(at(4, 4)[1], 0);
    EXPECT_EQ(at(4, 4)[3], 255);
    EXPECT_EQ(at(44, 44)[0], 0);
    EXPECT_EQ(at(44, 44)[1], 255);
    EXPECT_EQ(at(44, 44)[3], 255);
    EXPECT_EQ(at(30, 30)[3], 0);  // cleared
    EXPECT_EQ(g.gl().GetError(), 0u);
}

}  // namespace
}  // namespace drovik
