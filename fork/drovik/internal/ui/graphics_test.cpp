/*
 * Checks how a graphics driver is chosen and how the user interface uses it once installed. A
 * recording creator shows which constructor newGraphicsDriver reached for each mix of environment
 * variables and requested library. The other tests build a headless UserInterface and compare its
 * answers with no driver, with a driver that has the optional abilities, and with a plain one. The
 * tests change process-wide environment variables, so each variable is unset again after use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "fork/drovik/internal/ui/ui.hpp"

namespace drovik::ui {
namespace {

// Records which constructor was asked.
struct Creator : GraphicsDriverCreator {
    // Stays empty when newMetal or newPlayStation5 is called, as those two only fail and their
    // error text is compared instead.
    std::string asked;
    bool failDirectX = false;
    hw::Result<std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>> newAuto() override {
        asked = "auto";
        // The 2 is GraphicsLibraryOpenGL: an automatic choice has to report a concrete library,
        // and the "auto" rows below expect this one.
        return std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>{std::make_shared<NullGraphicsDriver>(), 2};
    }
    hw::Result<std::shared_ptr<GraphicsDriver>> newDirectX() override {
        asked = "directx";
        return std::shared_ptr<GraphicsDriver>(std::make_shared<NullGraphicsDriver>());
    }
    // Borrowing the null creator's failure lets the table check that a creator's own error text
    // comes through newGraphicsDriver unchanged.
    hw::Result<std::shared_ptr<GraphicsDriver>> newMetal() override { return NullDriverCreator().newMetal(); }
    hw::Result<std::shared_ptr<GraphicsDriver>> newOpenGL() override {
        asked = "opengl";
        return std::shared_ptr<GraphicsDriver>(std::make_shared<NullGraphicsDriver>());
    }
    hw::Result<std::shared_ptr<GraphicsDriver>> newPlayStation5() override {
        return NullDriverCreator().newPlayStation5();
    }
};

// Runs each row with both variables put into a known state, then checks either the error text or
// the constructor asked together with the reported library.
TEST(DriverChoice, EnvironmentAndLibraries) {
    struct Case {
        const char* core;
        const char* old;
        GraphicsLibrary lib;
        const char* want;  // asked constructor, or the error text
        // Zero marks a row that must fail. It is free for this use because no successful row
        // reports GraphicsLibraryAuto as its library.
        GraphicsLibrary wantLib;
    };
    // The second row shows that an empty first variable counts as unset, so "directx" from the
    // second one wins. The "OpenGL" row shows that names are case-sensitive, and the last row that
    // GraphicsLibraryUnknown cannot be requested.
    const Case cases[] = {
        {"opengl", nullptr, 0, "opengl", 2},
        {"", "directx", 0, "directx", 3},
        {nullptr, nullptr, 0, "auto", 2},
        {"auto", nullptr, 0, "auto", 2},
        {"OpenGL", nullptr, 0, "ui: an unsupported graphics library is specified by the environment variable: OpenGL", 0},
        {"metal", nullptr, 0, "ui: Metal is not supported in this environment", 0},
        {"playstation5", nullptr, 0, "ui: PlayStation 5 is not supported in this environment", 0},
        {"metal", nullptr, 2, "opengl", 2},  // an explicit library ignores the variables
        {nullptr, nullptr, 1, "ui: an unsupported graphics library is specified: 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // A null entry means unset, which differs from the empty string, and unsetting also keeps
        // values from the previous row or the calling shell out of this one.
        if (c.core) setenv("DROVIKCORE_GRAPHICS_LIBRARY", c.core, 1); else unsetenv("DROVIKCORE_GRAPHICS_LIBRARY");
        if (c.old) setenv("DROVIK_GRAPHICS_LIBRARY", c.old, 1); else unsetenv("DROVIK_GRAPHICS_LIBRARY");
        Creator cr;
        auto r = newGraphicsDriver(cr, c.lib);
        if (c.wantLib == 0) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().Message(), c.want);
        } else {
            // The streamed message is evaluated only if the assertion fails, so error() is not
            // called on a successful result.
            ASSERT_TRUE(r) << r.error().Message();
            EXPECT_EQ(cr.asked, c.want);
            EXPECT_EQ(r->second, c.wantLib);
        }
    }
    unsetenv("DROVIKCORE_GRAPHICS_LIBRARY");
    unsetenv("DROVIK_GRAPHICS_LIBRARY");
    EXPECT_EQ(GraphicsLibraryString(5), "PlayStation 5");
    EXPECT_EQ(GraphicsLibraryString(9), "GraphicsLibrary(9)");
}

// The variable is set only around New, so the interface is created headless without leaving the
// setting behind for later code in the process.
std::unique_ptr<UserInterface> headless() {
    setenv("DROVIKCORE_HEADLESS", "1", 1);
    auto u = std::move(*UserInterface::New());
    unsetenv("DROVIKCORE_HEADLESS");
    return u;
}

// With no driver installed, the getters answer neutral defaults and the library reads as
// GraphicsLibraryUnknown (1). Switching HDR on still reports success.
TEST(DriverChoice, DefaultsBeforeADriverAndReservation) {
    auto u = headless();
    EXPECT_EQ(u->GetGraphicsLibrary(), 1);
    EXPECT_EQ(u->GPUName(), "");
    EXPECT_EQ(u->GPUFrameTime(), 0);
    EXPECT_FALSE(u->IsHDREnabled());
    EXPECT_TRUE(u->SetHDREnabled(true));
    EXPECT_FALSE(u->MetalFXSpatialAvailable());
    EXPECT_FALSE(u->IsMetalFXSpatialEnabled());
    EXPECT_FALSE(u->MPSBlurAvailable());
    EXPECT_EQ(u->ReadMetalFXResourceStats(), MetalFXResourceStats{});
    EXPECT_EQ(u->GPUFrameTiming(), GPUFrameTiming{});
    EXPECT_EQ(u->DrawCallStats(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
    // Reservations merge by taking the larger width and the larger height: 1920x1080 and 1280x1440
    // give 1920x1440. The request with width -1 is dropped whole, so its height of 5000 does not
    // count.
    u->ReserveMetalFXSpatial(1920, 1080);
    u->ReserveMetalFXSpatial(1280, 1440);
    u->ReserveMetalFXSpatial(-1, 5000);
    EXPECT_EQ(u->MetalFXReservationForTesting(), (std::pair<std::int64_t, std::int64_t>{1920, 1440}));
}

// A driver with every optional ability, recording what reaches it.
struct CapableDriver : GraphicsDriver, MetalFXProvider, MetalFXReservationProvider, Float16ImageCreator,
                       GPUTimer, GPUTimingReporter, DrawCallReporter, MPSBlurProvider, GPUNameProvider {
    // Keeps each call in order, so a test can tell a reservation that was passed on from one that
    // was held back.
    std::vector<std::pair<std::int64_t, std::int64_t>> reservations;
    bool hdr = false, upscaler = false, released = false;
    bool NeedsClearingScreen() override { return false; }
    void SetTransparent(bool) override {}
    hw::Result<void> SetVsyncEnabled(bool) override { return hw::Ok(); }
    bool IsMetalFXSpatialEnabled() override { return upscaler; }
    bool MetalFXSpatialAvailable() override { return true; }
    void ReleaseMetalFXResources() override { released = true; }
    void SetMetalFXSpatialEnabled(bool e) override { upscaler = e; }
    // The values differ from one another so that swapped fields would show up in the comparison.
    MetalFXResourceStats ReadMetalFXResourceStats() override { return {1, 2, 3, 4, 5}; }
    void ReserveMetalFXSpatial(std::int64_t w, std::int64_t h) override { reservations.emplace_back(w, h); }
    bool IsHDREnabled() override { return hdr; }
    hw::Result<void> SetHDREnabled(bool e) override {
        hdr = e;
        return hw::Ok();
    }
    double GPUFrameTime() override { return 0.004; }
    // The return type needs its ui:: prefix because the method has the same name and would
    // otherwise clash with the type inside this class.
    ui::GPUFrameTiming GPUFrameTiming() override { return {7, 0.5, 0, 0, 0, 0}; }
    std::pair<std::uint64_t, std::uint64_t> DrawCallStats() override { return {11, 12}; }
    bool MPSBlurAvailable() override { return true; }
    std::string GPUName() override { return "test gpu"; }
};

// The test keeps its own pointer to the driver, so it can inspect what the interface forwarded to
// it.
TEST(DriverChoice, InstalledCapabilitiesAnswerAndTheReservationIsReplayed) {
    auto u = headless();
    u->ReserveMetalFXSpatial(1920, 1080);
    auto d = std::make_shared<CapableDriver>();
    u->setGraphicsDriver(d);
    EXPECT_EQ(d->reservations, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1920, 1080}}))
        << "the earlier reservation reaches the new driver";
    // Merged with the earlier 1920x1080 this grows to 1920x1440, and the driver receives the
    // merged size. The following 640x480 already fits inside it, so the driver sees two calls in
    // all.
    u->ReserveMetalFXSpatial(1280, 1440);
    u->ReserveMetalFXSpatial(640, 480);
    EXPECT_EQ(d->reservations.back(), (std::pair<std::int64_t, std::int64_t>{1920, 1440}));
    EXPECT_EQ(d->reservations.size(), 2u) << "a covered reservation is not passed on";

    EXPECT_TRUE(u->SetHDREnabled(true));
    EXPECT_TRUE(u->IsHDREnabled());
    u->SetMetalFXSpatialEnabled(true);
    EXPECT_TRUE(u->IsMetalFXSpatialEnabled());
    EXPECT_TRUE(u->MetalFXSpatialAvailable());
    u->ReleaseMetalFXResources();
    EXPECT_TRUE(d->released);
    EXPECT_EQ(u->ReadMetalFXResourceStats(), (MetalFXResourceStats{1, 2, 3, 4, 5}));
    EXPECT_EQ(u->GPUFrameTime(), 0.004);
    EXPECT_EQ(u->GPUFrameTiming().CompletionID, 7u);
    EXPECT_EQ(u->DrawCallStats(), (std::pair<std::uint64_t, std::uint64_t>{11, 12}));
    EXPECT_TRUE(u->MPSBlurAvailable());
    EXPECT_EQ(u->GPUName(), "test gpu");

    // A plain driver answers every default.
    u->setGraphicsDriver(std::make_shared<NullGraphicsDriver>());
    // HDR was switched on through the previous driver, so a false here shows that its abilities
    // are no longer consulted after the replacement.
    EXPECT_FALSE(u->IsHDREnabled());
    EXPECT_EQ(u->GPUName(), "");
    EXPECT_EQ(u->DrawCallStats(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
}

}  // namespace
}  // namespace drovik::ui
