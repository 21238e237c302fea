#pragma once

// What the phone suites share: a hub in the phone class's layout and, for
// pictures, the hub at 1280 by 720 with a notch's insets, the three images a
// frame is composed in as the host composes it, pictures at 100 % and 150 %,
// and idle frames counted for what they allocate.

#include <functional>
#include <memory>
#include <string>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"

namespace hw::stageselect::testing {

// A hub in the phone class's layout; the text scale and the desktop layout
// are restored after.
class PhoneHubTest : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        game::InitScreenClass(game::ScreenClassPhone);
        game::InitLayout();
    }
    void TearDown() override {
        ui::SetUIScalePercent(100);
        restoreDesktopLayout();
        HubTest::TearDown();
    }
};

// Base is the suite's own hub fixture; call readyPicture at the end of its
// set-up.
template <class Base, int Width = 1280, int Height = 720>
class phonePictureRig : public Base {
public:
    static constexpr int W = Width, H = Height;

    void TearDown() override {
        ui::SetUIScalePercent(100);
        Base::TearDown();
    }

    // Side insets and a notch; homeBar adds the bottom one.
    void phoneInsets(bool homeBar = false) {
        auto& l = game::Layout();
        l.SafeInsetLeft = 44, l.SafeInsetRight = 44, l.SafeInsetTop = 20;
        if (homeBar) l.SafeInsetBottom = 34;
    }
    // The resize settles, the images are made and the pointer leaves.
    void readyPicture() {
        this->tick(2);
        makeImages();
        this->input.x = this->input.y = -100;
    }
    void makeImages() {
        scene = drovik::NewImage(W, H), layer = drovik::NewImage(W, H), finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
    }

    // One frame of the settled hub, its drawing being draw (the hub's own by default).
    void frame() {
        frame([&] { this->hub->Draw(scene.get()); });
    }
    void frame(const std::function<void()>& draw) {
        ASSERT_TRUE(drovik::testgl::frame([&] { compose(draw); }));
    }
    void expectPicture(const std::string& name) {
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name.c_str(), drovik::testgl::pixels(finalImg.get()), W, H,
                                            {rendertesting::golden::Count::Channels, 200});
    }
    // The hub's frame as "name" at 100 % and as "name_150" at 150 %; settle
    // runs after the scale's two ticks, where a suite needs more.
    void atScales(const std::string& name, const std::function<void()>& settle = {}) {
        for (int scale : {100, 150}) {
            ui::SetUIScalePercent(scale);
            this->tick(2);
            if (settle) settle();
            frame();
            expectPicture(scale == 100 ? name : name + "_150");
        }
    }

    // What update (the hub's own by default) and draw allocated over frames
    // idle frames after warm uncounted ones (a run of one test alone makes
    // its glyphs and programs there, and the program cache saves ten frames
    // after the last); the picture rig's own work is not counted.
    struct idleAllocations {
        uint64_t update = 0, draw = 0;
    } idle;
    // Every update and draw call runs on every frame, but the software
    // renderer fills the images' pixels on the warm frames and one counted
    // frame in seven only (seven shares no factor with a blink's or a
    // second's frames, so those frames meet every phase of either); on the
    // others the images drop their draws as a frame drawn for no picture
    // does. Filling 600 frames took over a minute a test.
    void countIdleFrames(const std::function<void()>& draw, int warm = 0, int frames = 600,
                         const std::function<void()>& update = {}) {
        idle = {};
        auto& host = drovik::testgl::start().h;
        for (drovik::Image* img : {scene.get(), layer.get(), finalImg.get()}) img->SetRedrawnEveryFrame(true);
        struct unmark {
            phonePictureRig* rig;
            drovik::testgl::host& host;
            ~unmark() {
                host.discard.store(false);
                for (drovik::Image* img : {rig->scene.get(), rig->layer.get(), rig->finalImg.get()}) img->SetRedrawnEveryFrame(false);
            }
        } restore{this, host};
        for (int i = -warm; i < frames; ++i) {
            host.discard.store(i > 0 && i % 7 != 0);
            ASSERT_TRUE(drovik::testgl::frame([&] {
                hw::testing::AllocationCounter ac;
                if (update) {
                    update();
                } else {
                    ASSERT_TRUE(this->hub->Update());
                }
                if (i >= 0) idle.update += ac.Count();
                compose([&] {
                    const uint64_t b = ac.Count();
                    draw();
                    if (i >= 0) idle.draw += ac.Count() - b;
                });
            }));
            if (::testing::Test::HasFatalFailure()) return;
        }
    }

    std::unique_ptr<drovik::Image> scene, layer, finalImg;

private:
    void compose(const std::function<void()>& draw) {
        this->hub->settleForPicture();
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0808, 0x0c0c, 0x1414, 0xffff},
                                         draw);
    }
};

}  // namespace hw::stageselect::testing
