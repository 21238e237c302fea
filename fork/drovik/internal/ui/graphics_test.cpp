#include <gtest/gtest.h>

#include <cstdlib>

#include "fork/drovik/internal/ui/ui.hpp"

namespace drovik::ui {
namespace {

// Records which constructor was asked.
struct Creator : GraphicsDriverCreator {
    std::string asked;
    bool failDirectX = false;
    hw::Result<std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>> newAuto() override {
        asked = "auto";
        return std::pair<std::shared_ptr<GraphicsDriver>, GraphicsLibrary>{std::make_shared<NullGraphicsDriver>(), 2};
    }
    hw::Result<std::shared_ptr<GraphicsDriver>> newDirectX() override {
        asked = "directx";
        return std::shared_ptr<GraphicsDriver>(std::make_shared<NullGraphicsDriver>());
    }
    hw::Result<std::shared_ptr<GraphicsDriver>> newMetal() override { return NullDriverCreator().newMetal(); }
    hw::Result<std::shared_ptr<GraphicsDriver>> newOpenGL() override {
        asked = "opengl";
        return std::shared_ptr<GraphicsDriver>(std::make_shared<NullGraphicsDriver>());
    }
    hw::Result<std::shared_ptr<GraphicsDriver>> newPlayStation5() override {
        return NullDriverCreator().newPlayStation5();
    }
};

TEST(DriverChoice, EnvironmentAndLibraries) {
    struct Case {
        const char* core;
        const char* old;
        GraphicsLibrary lib;
        const char* want;  // asked constructor, or the error text
        GraphicsLibrary wantLib;
    };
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
        if (c.core) setenv("DROVIKCORE_GRAPHICS_LIBRARY", c.core, 1); else unsetenv("DROVIKCORE_GRAPHICS_LIBRARY");
        if (c.old) setenv("DROVIK_GRAPHICS_LIBRARY", c.old, 1); else unsetenv("DROVIK_GRAPHICS_LIBRARY");
        Creator cr;
        auto r = newGraphicsDriver(cr, c.lib);
        if (c.wantLib == 0) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().Message(), c.want);
        } else {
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

TEST(DriverChoice, DefaultsBeforeADriverAndReservation) {
    setenv("DROVIKCORE_HEADLESS", "1", 1);
    auto u = std::move(*UserInterface::New());
    unsetenv("DROVIKCORE_HEADLESS");
    EXPECT_EQ(u->GetGraphicsLibrary(), 1);
    EXPECT_EQ(u->GPUName(), "");
    EXPECT_EQ(u->GPUFrameTime(), 0);
    EXPECT_FALSE(u->IsHDREnabled());
    u->ReserveMetalFXSpatial(1920, 1080);
    u->ReserveMetalFXSpatial(1280, 1440);
    u->ReserveMetalFXSpatial(-1, 5000);
    EXPECT_EQ(u->MetalFXReservationForTesting(), (std::pair<std::int64_t, std::int64_t>{1920, 1440}));
}

}  // namespace
}  // namespace drovik::ui
