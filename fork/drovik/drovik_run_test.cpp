/*
 * Tests the path from RunGame down to the ui layer, first in pieces and then as one whole run. The
 * adaptor tests put a fake game and recording images around detail::newGameForUI and look at which
 * images it makes, clears and draws. The later tests use the process-wide engine: window settings
 * made before the run must reach it, and the run's end is visible to later queries. Since a
 * process has one run, a second test calling RunGame does not belong here.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fork/drovik/input.hpp"
#include "fork/drovik/keys.hpp"
#include "fork/drovik/monitor.hpp"
#include "fork/drovik/run.hpp"
#include "fork/drovik/window.hpp"

namespace drovik {
// Declared by hand, and outside the unnamed namespace: inside it this would name a different
// function, local to this file, and the link would fail.
ui::UserInterface& engineForRootPackage();
namespace {

// Records what the adaptor does to images.
struct RecordingImages : RunImages {
    struct Img : RunImage {
        int w, h;
        bool disposed = false;
        // Kept the same size as w and h, because the adaptor's callers see this object and read
        // their width and height from it.
        ui::NullImage ui{0, 0};
        Img(int w, int h) : w(w), h(h), ui(w, h) {}
        ui::Image* UI() override { return &ui; }
        Image* Public() override { return nullptr; }
        int Width() const override { return w; }
        int Height() const override { return h; }
        void Deallocate() override { disposed = true; }
        bool IsDisposed() const override { return disposed; }
    };
    struct Rect {
        int x, y, w, h;
        bool operator==(const Rect&) const = default;
    };
    std::vector<Rect> clears;
    int created = 0;
    // -1 means that no final draw has happened yet, so it cannot be mistaken for a filter the
    // tests expect.
    int lastFilter = -1;
    std::unique_ptr<RunImage> NewImage(int w, int h, int) override {
        // Counts root images only. Views come from SubImageInto, which leaves the count alone, so
        // a test can tell a new root from a resized view.
        created++;
        return std::make_unique<Img>(w, h);
    }
    RunImage* SubImageInto(std::unique_ptr<RunImage>& view, RunImage&, int w, int h) override {
        // The view object is made once and then resized in place, so a pointer to it stays valid
        // across size changes. The cast below relies on views being made only here.
        if (!view) view = std::make_unique<Img>(w, h);
        auto* v = static_cast<Img*>(view.get());
        v->w = w, v->h = h;
        v->ui.w = w, v->ui.h = h;
        return v;
    }
    void ClearRect(RunImage&, int x, int y, int w, int h) override { clears.push_back({x, y, w, h}); }
    void DrawFinal(RunImage&, RunImage&, double, double, double, int filter, bool) override { lastFilter = filter; }
};

struct CapacityGame : Game, OffscreenCapacityProvider {
    // Tests change these between calls to act out a capacity that moves while the game runs.
    int cw = 1920, ch = 1080;
    void Draw(Image*) override {}
    std::pair<int, int> Layout(int w, int h) override { return {w, h}; }
    hw::Result<void> Update() override { return hw::Ok(); }
    std::pair<int, int> OffscreenCapacity() override { return {cw, ch}; }
};

TEST(RunEntry, ShrinkingInsideTheRootClearsTheEdges) {
    CapacityGame g;
    RecordingImages imgs;
    auto a = detail::newGameForUI(g, imgs, false);
    ui::Image* v = a->NewOffscreenImage(1600, 900);
    EXPECT_EQ(v->Width(), 1600);
    EXPECT_EQ(imgs.created, 1);
    // Drops the clears made while the first image was set up, so that only those caused by
    // shrinking are compared.
    imgs.clears.clear();
    v = a->NewOffscreenImage(1200, 700);
    EXPECT_EQ(imgs.created, 1);  // the root stays
    EXPECT_EQ(v->Width(), 1200);
    EXPECT_EQ(v->Height(), 700);
    ASSERT_EQ(imgs.clears.size(), 2u);
    // Shrinking to 1200 by 700 clears a strip one pixel wide just outside the new right edge and
    // one just below the bottom. Both reach one pixel further to cover the corner, hence 701 and
    // 1201. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(imgs.clears[0], (RecordingImages::Rect{1200, 0, 1, 701}));
    EXPECT_EQ(imgs.clears[1], (RecordingImages::Rect{0, 700, 1201, 1}));
    // The capacity is still the one the root was made with, so no change is reported until the
    // game answers differently.
    EXPECT_FALSE(a->OffscreenCapacityChanged());
    g.cw = 2560;
    g.ch = 1000;
    EXPECT_TRUE(a->OffscreenCapacityChanged());
    a->NewOffscreenImage(1200, 700);
    EXPECT_EQ(imgs.created, 2);  // a new root of 2560 by 1080: never smaller than the old one
}

TEST(RunEntry, FinalScreenFilter) {
    CapacityGame g;
    RecordingImages imgs;
    auto a = detail::newGameForUI(g, imgs, false);
    // Both images are created before the final draw, which needs a source and a target.
    a->NewOffscreenImage(100, 100);
    a->NewScreenImage(200, 200);
    // The scale picks the filter: 2.0 gives 0 and the fractional 1.5 gives 1.
    a->DrawFinalScreen(2.0, 0, 0);
    EXPECT_EQ(imgs.lastFilter, 0);
    a->DrawFinalScreen(1.5, 0, 0);
    EXPECT_EQ(imgs.lastFilter, 1);
}

TEST(RunEntry, OptionsTakeTheDefaultClassNames) {
    RunGameOptions o;
    o.ColorSpace = 0;
    auto r = detail::toUIRunOptions(&o);
    // The defaults are written back into the caller's options as well as into the result. A null
    // pointer is accepted and gives the same defaults.
    EXPECT_EQ(o.X11ClassName, "Drovikcore-Application");
    EXPECT_EQ(o.X11InstanceName, "drovikcore-application");
    EXPECT_EQ(r.ColorSpace, 1);
    EXPECT_EQ(detail::toUIRunOptions(nullptr).X11ClassName, "Drovikcore-Application");
}

TEST(RunEntry, TerminationIsANormalEnd) {
    EXPECT_EQ(Termination().Message(), "regular termination");
    // Termination is found through the %w wrapping, but an unrelated error with the same text does
    // not count: the error's identity decides, not its message.
    EXPECT_TRUE(IsTermination(hw::Errorf("game: quit: %w", Termination())));
    EXPECT_FALSE(IsTermination(hw::Error("regular termination")));
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others, so these checks come
// before the real run. Each statement dies in a child process and leaves this one as it was.
TEST(RunEntryDeathTest, BadWindowSizeAndCursorModeStop) {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EXPECT_DEATH(SetWindowSize(0, 600), "drovik: width and height must be positive");
    EXPECT_DEATH(ui::portCursorMode(3), "ui: invalid CursorMode: 3");
    // The message prints the mode in decimal: 0x34004 is 212996.
    EXPECT_DEATH(ui::cursorModeOfPort(0x34004), "ui: invalid winsys cursor mode: 212996");
}

// The one run of this process: a fake game on the offscreen driver.
struct CountingGame : Game {
    int updates = 0;
    void Draw(Image*) override {}
    std::pair<int, int> Layout(int w, int h) override { return {w, h}; }
    hw::Result<void> Update() override {
        // A key queued during update 3 must be seen as pressed in update 4, so the press is
        // checked one update later.
        if (++updates == 3) {
            SetWindowTitle("running");
            EnqueueVirtualKeyPress(KeyQ);
        }
        if (updates == 4) sawVirtualQ = IsKeyPressed(KeyQ);
        if (updates == 1) position = WindowPosition();
        // Ends the run with a wrapped Termination, which RunGame must turn into success.
        if (updates == 8) return hw::Fail(hw::Errorf("menu: quit: %w", Termination()));
        return hw::Ok();
    }
    bool sawVirtualQ = false;
    std::pair<int, int> position;
};

TEST(RunEntry, ABoundedRunEndsNormally) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    unsetenv("DROVIKCORE_HEADLESS");
    SetWindowSize(320, 240);
    // Before the run, queries answer with the values set by the program.
    EXPECT_EQ(WindowSize(), (std::pair<int, int>{320, 240}));
    SetWindowPosition(17, 23);  // placed by the program: the start-up centring leaves it
    ASSERT_NE(Monitor(), nullptr);
    CountingGame g;
    auto r = RunGame(g);
    EXPECT_TRUE(r) << r.error().Message();
    EXPECT_EQ(g.updates, 8);
    EXPECT_TRUE(g.sawVirtualQ);
    EXPECT_EQ(g.position, (std::pair<int, int>{17, 23}));
    EXPECT_TRUE(RunEnded());
    EXPECT_EQ(WindowSize(), (std::pair<int, int>{0, 0}));  // after the run queries answer zero
}

// A driver with HDR output and a low-latency switch.
struct HDRDriver : ui::GraphicsDriver, ui::Float16ImageCreator, ui::LowLatencyProvider {
    bool hdr = false, lowLatency = false;
    bool NeedsClearingScreen() override { return false; }
    void SetTransparent(bool) override {}
    hw::Result<void> SetVsyncEnabled(bool) override { return hw::Ok(); }
    bool IsHDREnabled() override { return hdr; }
    hw::Result<void> SetHDREnabled(bool e) override {
        // Only switching on is refused, so one driver shows both an error passed back and a
        // success.
        if (e) return hw::Fail(hw::Error("no HDR display"));
        hdr = e;
        return hw::Ok();
    }
    void SetLowLatency(bool e) override { lowLatency = e; }
};

TEST(RunEntry, HDRAndLowLatencyReachTheInstalledDriver) {
    auto d = std::make_shared<HDRDriver>();
    engineForRootPackage().setGraphicsDriver(d);
    auto r = SetHDREnabled(true);
    ASSERT_FALSE(r) << "the driver's refusal comes back";
    EXPECT_EQ(r.error().Message(), "no HDR display");
    EXPECT_TRUE(SetHDREnabled(false));
    SetLowLatency(true);
    EXPECT_TRUE(d->lowLatency);
    // Replaces the recording driver with the null one, so the HDR request now meets a driver
    // without that output and still succeeds.
    engineForRootPackage().setGraphicsDriver(std::make_shared<ui::NullGraphicsDriver>());
    EXPECT_TRUE(SetHDREnabled(true)) << "no HDR output: nothing to switch";
}

}  // namespace
}  // namespace drovik
