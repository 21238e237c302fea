/*
 * Checks the hue arithmetic and the tent scaling on the CPU, then tinted drawing and the portrait
 * upload through the GL test harness. The fixture skips its tests when GL fails to start and
 * builds the shader before each body runs. Portraits and icons live in process-wide state, so the
 * check for a missing portrait has to come before any upload in the same process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/render/aria/aria.hpp"

namespace hw::aria {
namespace {

TEST(Aria, HueOfColours) {
    struct Case {
        RGBA c;
        double hue;
    };
    const Case cases[] = {
        {{255, 60, 60, 255}, 0}, {{128, 128, 128, 255}, 0}, {{60, 60, 255, 255}, 240}, {{255, 0, 128, 255}, 329.9},
        {{0, 255, 0, 255}, 120},
    };
    for (const auto& c : cases) EXPECT_NEAR(rgbToHue(c.c), c.hue, 0.1) << int(c.c.R) << "," << int(c.c.G);
}

TEST(Aria, TentScalingAveragesTheSource) {
    drovik::RGBAImage src;
    src.Rect = drovik::Rectangle::Rect(0, 0, 4, 4);
    src.Stride = 16;
    src.Pix.assign(64, 0);
    // Lights columns 0 and 2. Shrunk to one pixel, the columns weigh 0.625, 0.875, 0.875 and
    // 0.625, so the lit ones hold 1.5 of 3 and 200 averages to 100.
    for (int i = 0; i < 16; i += 2) {
        for (int c = 0; c < 4; c++) src.Pix[i * 4 + c] = 200;  // every other pixel
    }
    auto out = scaleBilinear(src, src.Rect, 1, 1);
    EXPECT_NEAR(out.Pix[0], 100, 3);
    // At equal size a neighbour's centre lies a full support away and weighs 0, so the bytes must
    // match exactly.
    auto same = scaleBilinear(src, src.Rect, 4, 4);
    EXPECT_EQ(same.Pix, src.Pix);
}

class AriaGL : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        auto r = InitHueShiftShader();
        ASSERT_TRUE(r.has_value()) << r.error().Message();
    }
    static std::unique_ptr<drovik::Image> swatch(RGBA c) {
        auto img = drovik::NewImage(4, 4);
        // Multiplying by 257 spreads 8 bits over 16: 200 becomes 51400 and 255 becomes 65535.
        img->Fill({static_cast<std::uint16_t>(c.R * 257), static_cast<std::uint16_t>(c.G * 257),
                   static_cast<std::uint16_t>(c.B * 257), 0xffff});
        return img;
    }
};

TEST_F(AriaGL, AccentsTakeTheTintWhileSkinStays) {
    const RGBA blue{40, 90, 255, 255};
    auto skin = swatch({230, 170, 150, 255}), accent = swatch({200, 20, 30, 255});
    auto a = drovik::NewImage(4, 4), b = drovik::NewImage(4, 4);
    DrawPortraitTinted(a.get(), skin.get(), blue, 0, 0, 1, 1);
    DrawPortraitTinted(b.get(), accent.get(), blue, 0, 0, 1, 1);
    EXPECT_EQ(a->At(1, 1), skin->At(1, 1));
    auto t = b->At(1, 1);
    EXPECT_NEAR(rgbToHue({t[0], t[1], t[2], 255}), rgbToHue(blue), 2);

    auto half = drovik::NewImage(4, 4), plainHalf = drovik::NewImage(4, 4);
    DrawPortraitTinted(half.get(), accent.get(), blue, 0, 0, 1, 0.5);
    // This tint takes the unshaded path, so both paths are checked for the same fade.
    DrawPortraitTinted(plainHalf.get(), accent.get(), RGBA{255, 60, 60, 255}, 0, 0, 1, 0.5);
    EXPECT_NEAR(half->At(1, 1)[3], 128, 2);
    EXPECT_NEAR(plainHalf->At(1, 1)[3], 128, 2);
    EXPECT_EQ(plainHalf->At(1, 1)[0], 100);  // drawn as it is
}

TEST_F(AriaGL, PortraitsAppearOnlyAfterTheUpload) {
    EXPECT_EQ(Portrait(0), nullptr);
    BeginLoad();
    BeginLoad();
    // Waits at most 3000 sleeps of 10 ms, about 30 seconds.
    for (int i = 0; i < 3000 && !portraitsDecoded(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(portraitsDecoded());
    EXPECT_EQ(Portrait(0), nullptr);
    EnsureGPUUploaded();
    EnsureGPUUploaded();
    InitAbilityIcons();
    InitAbilityIcons();
    // Without the picture files every lookup answers none.
    EXPECT_EQ(AbilityIcon(4), nullptr);
}

}  // namespace
}  // namespace hw::aria
