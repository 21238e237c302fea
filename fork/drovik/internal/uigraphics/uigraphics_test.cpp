#include "fork/drovik/internal/uigraphics/uigraphics.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/uigraphics/windowdemo/scene.hpp"
#include "fork/drovik/internal/winsys/winsys.hpp"
#include "fork/drovik/input.hpp"
#include "fork/drovik/keys.hpp"
#include "fork/drovik/window.hpp"

namespace drovik::uigraphics {
namespace {

using windowdemo::RGBA;
using windowdemo::windowHeight;
using windowdemo::windowWidth;

std::filesystem::path tempDir(const std::string& name) {
    auto p = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    return p;
}

// Before any window exists, every choice fails with the texts callers see.
TEST(DriverCreator, RefusalsAndFallbackTexts) {
    if (winsys::Initialized()) GTEST_SKIP() << "needs the window system shut";
    graphicsDriverCreatorImpl plain({false, 1, false, std::nullopt});
    graphicsDriverCreatorImpl transparent({true, 1, false, std::nullopt});

    struct Case {
        hw::Result<std::shared_ptr<LoopDriver>> got;
        std::string want;
    };
    Case cases[] = {
        {transparent.newDirectX(), "ui: DirectX is not available with a transparent window"},
        {plain.newDirectX(), "ui: DirectX is not available on this platform"},
        {plain.newMetal(), "ui: Metal is not supported in this environment"},
        {plain.newPlayStation5(), "ui: PlayStation 5 is not supported in this environment"},
    };
    for (auto& c : cases) {
        ASSERT_FALSE(c.got);
        EXPECT_EQ(c.got.error().Message(), c.want);
    }

    // OpenGL needs the window system for its hints; both orders name both failures.
    auto gl = plain.newOpenGL();
    ASSERT_FALSE(gl);
    std::string want = "ui: failed to choose graphics drivers: DirectX: ui: DirectX is not available on this "
                       "platform, OpenGL: " +
                       gl.error().Message();
    for (bool first : {false, true}) {
        plain.directXFirst = first;
        auto a = plain.newAuto();
        ASSERT_FALSE(a);
        EXPECT_EQ(a.error().Message(), want);
    }
    auto viaLoop = ui::newGraphicsDriver(plain, ui::GraphicsLibraryOpenGL);
    ASSERT_FALSE(viaLoop);
    EXPECT_EQ(viaLoop.error().Message(), gl.error().Message());
}

// The loop asks the frame pipeline before it starts a frame: it holds off
// exactly while the atlas has its resources saved.
TEST(FramePipeline, SuspendedWhileTheAtlasHoldsItsResourcesSaved) {
    framePipeline pipeline;
    const int before = atlas::gpuResourcesPhaseForTest();
    for (auto [phase, saved] : {std::pair{0, false}, {1, false}, {2, true}, {3, false}}) {
        atlas::setGPUResourcesPhaseForTest(phase);
        EXPECT_EQ(pipeline.GPUResourcesSaved(), saved) << "phase " << phase;
    }
    atlas::setGPUResourcesPhaseForTest(before);
}

// The real loop on the offscreen video driver: a few frames of the scene
// (drawn into a view of a larger off-screen root, after a layout change)
// through the atlas, the command queue and the OpenGL driver, then the
// window's screen read back in a frame and compared with the CPU picture.
// On the way the screenshot key writes the game screen and vertical sync is
// switched off.
TEST(RealLoop, DrawsTheSceneOntoTheScreen) {
    auto cache = tempDir("hw-uigraphics-cache");
    auto shots = tempDir("hw-uigraphics-shots");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("DROVIKCORE_SCREENSHOT_KEY", "Q", 1);
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(shots);
    Install();
    SetWindowSize(windowWidth, windowHeight);

    struct game final : windowdemo::Scene {
        // The first frames use the whole root at a scale of 1.6 (the linear filter), then the layout
        // shrinks to the scene's inside the same root.
        std::pair<int, int> Layout(int w, int h) override {
            if (draws < 4) return {windowdemo::capacityWidth, windowdemo::capacityHeight};
            return Scene::Layout(w, h);
        }
        void Draw(Image* screen) override {
            if (draws < 4) {
                screen->Fill(windowdemo::color16(255, 0, 255, 255));
                draws++;
                return;
            }
            Scene::Draw(screen);
        }
        hw::Result<void> Update() override {
            // A loaded machine may tick many times per frame drawn: the bound is time, not ticks.
            ++ticks;
            if (std::chrono::steady_clock::now() > deadline)
                return hw::Fail(hw::Error("test: the scene never reached the screen"));
            if (auto r = Scene::Update(); !r) return r;
            if (ticks == 2) SetVsyncEnabled(false);  // through the main thread and the render thread
            // The press counts at the next tick; that frame's draw writes the screenshot.
            if (pressTick == 0 && draws >= 6) {
                EnqueueVirtualKeyPress(KeyQ);
                pressTick = ticks;
            }
            if (draws < 12 || pressTick == 0 || ticks < pressTick + 3) return hw::Ok();
            Image* s = installedImages()->screen();
            if (s == nullptr) return hw::Ok();
            auto [w, h] = s->Size();
            width = w, height = h;
            px.assign(static_cast<size_t>(w * h * 4), 0);
            s->ReadPixels(px);
            return hw::Fail(Termination());
        }
        int ticks = 0, pressTick = 0, width = 0, height = 0;
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::vector<std::uint8_t> px;
    } g;
    auto r = RunGame(g);
    std::filesystem::current_path(cwd);
    unsetenv("DROVIKCORE_SCREENSHOT_KEY");
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_TRUE(RunEnded());
    EXPECT_FALSE(IsVsyncEnabled());
    ASSERT_EQ(g.width, windowWidth);
    ASSERT_EQ(g.height, windowHeight);
    EXPECT_GT(g.picture.fullyCoveredTextPixels(), 20);

    // The screen is drawn mirrored for GL's bottom-left origin: rows come back bottom first.
    auto at = [&](int x, int y) {
        const auto* p = &g.px[static_cast<size_t>(((windowHeight - 1 - y) * windowWidth + x) * 4)];
        return RGBA{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    };
    EXPECT_EQ(windowdemo::compareWindow(g.picture, at, true, 2), "");
    // The driver kept its program binaries after ten frames.
    EXPECT_TRUE(std::filesystem::exists(cache / "gl_program_cache.bin"));

    // One press, one screenshot: the game screen at the layout size.
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(shots)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().starts_with("screenshot_")) << files[0];
    std::ifstream in(files[0], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto png = DecodePNG(bytes);
    ASSERT_TRUE(png) << png.error().Message();
    ASSERT_EQ(png->Rect.Dx(), windowdemo::layoutWidth);
    ASSERT_EQ(png->Rect.Dy(), windowdemo::layoutHeight);
    // Compared at twice the size, as the window shows it.
    auto shot = [&](int x, int y) {
        const auto* p = &png->Pix[static_cast<size_t>((y / 2) * png->Stride + (x / 2) * 4)];
        return RGBA{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    };
    EXPECT_EQ(windowdemo::compareWindow(g.picture, shot, true, 2), "");
    std::filesystem::remove_all(cache);
    std::filesystem::remove_all(shots);
}

// ---- the same scene in a real X11 window ----

std::string findOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string p = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string candidate = p.substr(start, end - start) + "/" + name;
        if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// A child process that is killed if the test leaves early.
struct child {
    pid_t pid = -1;
    ~child() { stop(SIGKILL); }
    // Asks it to end, then waits at most the given time before killing it.
    int finish(int signal, std::chrono::milliseconds wait) {
        if (pid <= 0) return -1;
        if (signal != 0) kill(pid, signal);
        auto until = std::chrono::steady_clock::now() + wait;
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop(SIGKILL);
        return -1;
    }
    void stop(int signal) {
        if (pid <= 0) return;
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// Reads one line from fd within the time, or "" on timeout or end.
std::string readLine(int fd, std::chrono::milliseconds wait) {
    std::string line;
    auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) continue;
        char c;
        if (read(fd, &c, 1) != 1) return "";
        if (c == '\n') return line;
        line += c;
    }
    return "";
}

// The only viewable top-level window of the given size.
Window findWindow(Display* d, int w, int h) {
    Window root = DefaultRootWindow(d), parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &kids, &n) == 0) return 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, kids[i], &a) == 0) continue;
        if (a.map_state == IsViewable && a.width == w && a.height == h) found = kids[i];
    }
    if (kids != nullptr) XFree(kids);
    return found;
}

TEST(RealWindow, XvfbScreenshotShowsTheScene) {
    std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";

    // Xvfb picks a free display itself and reports its number on a pipe.
    int displayPipe[2];
    ASSERT_EQ(pipe(displayPipe), 0);
    child server;
    server.pid = fork();
    ASSERT_GE(server.pid, 0);
    if (server.pid == 0) {
        close(displayPipe[0]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::string fd = std::to_string(displayPipe[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(displayPipe[1]);
    std::string number = readLine(displayPipe[0], std::chrono::seconds(10));
    close(displayPipe[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string display = ":" + number;

    auto cache = tempDir("hw-uigraphics-xcache");
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    child demo;
    demo.pid = fork();
    ASSERT_GE(demo.pid, 0);
    if (demo.pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        setenv("HW_WINDOWDEMO_PICTURE", (cache / "picture.bin").c_str(), 1);
        execl(HW_WINDOWDEMO_PATH, "windowdemo", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    std::string ready = readLine(fromChild[0], std::chrono::seconds(20));
    ASSERT_EQ(ready, "ready") << "the window demo did not draw";

    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    Window w = findWindow(d, windowWidth, windowHeight);
    ASSERT_NE(w, 0u) << "no window of the scene's size on " << display;
    XImage* shot = XGetImage(d, w, 0, 0, windowWidth, windowHeight, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
        return float((pixel >> shift) & mask) * 255.f / float(mask);
    };
    std::vector<RGBA> pixels(static_cast<size_t>(windowWidth * windowHeight));
    for (int y = 0; y < windowHeight; ++y) {
        for (int x = 0; x < windowWidth; ++x) {
            unsigned long p = XGetPixel(shot, x, y);
            pixels[static_cast<size_t>(y * windowWidth + x)] = {
                channel(p, shot->red_mask), channel(p, shot->green_mask), channel(p, shot->blue_mask), 255};
        }
    }
    XDestroyImage(shot);
    XCloseDisplay(d);

    ASSERT_EQ(write(toChild[1], "done\n", 5), 5);
    close(toChild[1]);
    int status = demo.finish(0, std::chrono::seconds(10));
    close(fromChild[0]);
    server.finish(SIGTERM, std::chrono::seconds(5));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "demo status " << status;

    windowdemo::Picture expected;
    std::ifstream in(cache / "picture.bin", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(expected.decode(bytes));
    EXPECT_GT(expected.fullyCoveredTextPixels(), 20);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * windowWidth + x)]; };
    EXPECT_EQ(windowdemo::compareWindow(expected, at, false, 2), "");
    std::filesystem::remove_all(cache);
}

}  // namespace
}  // namespace drovik::uigraphics
