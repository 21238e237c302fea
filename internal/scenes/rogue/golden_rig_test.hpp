#pragma once

// The run screens' golden pictures: a rig's scene drawn inside a crisp UI
// frame on Mesa at a fixed size and compared with the pictures in testdata.

#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/ui/uitest_rig.hpp"

namespace hw::roguescene {

template <class Rig, int W, int H>
class goldenFixture : public ui::testing::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        if (IsSkipped()) return;
        scene = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
    }
    std::vector<std::uint8_t> frame() {
        EXPECT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0, 0, 0, 0xffff},
                                             [&] { r.scene->Draw(scene.get()); });
        }));
        return drovik::testgl::pixels(finalImg.get());
    }
    void expect(const char* name) {
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, frame(), W, H,
                                            {rendertesting::golden::Count::Channels, 400});
    }

    Rig r;
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

}  // namespace hw::roguescene
