// The game in a real window under Xvfb: the main menu and the profile
// selection are drawn where their layout puts them, Return and Escape move
// between them, and Escape on the main menu ends the program with status 0.
#include <gtest/gtest.h>
// X11 after GoogleTest: its macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int screenW = 1280, screenH = 720;
// Reference pixels to window pixels: the 1920 by 1080 canvas fills the window.
constexpr double scale = screenW / 1920.0;

std::string findOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string p = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string full = dir + "/" + name;
        if (!dir.empty() && access(full.c_str(), X_OK) == 0) return full;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

struct child {
    pid_t pid = -1;
    ~child() { stop(SIGKILL); }
    // The exit status within the wait, or -1 (the child is then killed).
    int finish(std::chrono::milliseconds wait) {
        auto until = std::chrono::steady_clock::now() + wait;
        while (pid > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(10ms);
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

// The game's standard error goes to its crash log: polls the file until
// text appears past the position of the last match, within the time.
struct logReader {
    std::filesystem::path path;
    size_t pos = 0;
    std::string all{};
    bool waitFor(const std::string& text, std::chrono::milliseconds wait) {
        auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream f(path, std::ios::binary);
            all.assign((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            if (auto at = all.find(text, pos); at != std::string::npos) {
                pos = at + text.size();
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

struct rgb {
    int r, g, b;
};

struct shot {
    std::vector<rgb> px;
    rgb at(double refX, double refY) const {
        int x = static_cast<int>(refX * scale), y = static_cast<int>(refY * scale);
        return px[static_cast<size_t>(y * screenW + x)];
    }
    // Pixels in a reference-pixel rectangle that satisfy the test.
    int count(double x0, double y0, double x1, double y1, const std::function<bool(rgb)>& test) const {
        int n = 0;
        for (int y = static_cast<int>(y0 * scale); y < static_cast<int>(y1 * scale); ++y)
            for (int x = static_cast<int>(x0 * scale); x < static_cast<int>(x1 * scale); ++x)
                n += test(px[static_cast<size_t>(y * screenW + x)]) ? 1 : 0;
        return n;
    }
    void dump(const std::string& path) const {
        std::ofstream f(path, std::ios::binary);
        f << "P6\n" << screenW << " " << screenH << "\n255\n";
        for (auto p : px) f.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
    }
};

bool cyanish(rgb p) { return p.r < 90 && p.g > 170 && p.b > 170; }
bool magentaish(rgb p) { return p.r > 170 && p.g < 90 && p.b > 120; }

Window largestWindow(Display* d) {
    Window root = DefaultRootWindow(d), parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    int best = 0;
    if (XQueryTree(d, root, &root, &parent, &kids, &n) == 0) return 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, kids[i], &a) == 0 || a.map_state != IsViewable) continue;
        if (a.width * a.height > best) best = a.width * a.height, found = kids[i];
    }
    if (kids != nullptr) XFree(kids);
    return found;
}

shot capture(Display* d, Window w) {
    shot s;
    s.px.resize(static_cast<size_t>(screenW * screenH));
    XImage* img = XGetImage(d, w, 0, 0, screenW, screenH, AllPlanes, ZPixmap);
    if (img == nullptr) return s;
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
        return static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
    };
    for (int y = 0; y < screenH; ++y)
        for (int x = 0; x < screenW; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            s.px[static_cast<size_t>(y * screenW + x)] = {channel(p, img->red_mask), channel(p, img->green_mask),
                                                          channel(p, img->blue_mask)};
        }
    XDestroyImage(img);
    return s;
}

// Polls screenshots until the condition holds, within the time.
shot captureUntil(Display* d, Window w, const std::function<bool(const shot&)>& ok, std::chrono::milliseconds wait) {
    auto until = std::chrono::steady_clock::now() + wait;
    shot s = capture(d, w);
    while (!ok(s) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(100ms);
        s = capture(d, w);
    }
    return s;
}

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

void sendKey(Display* d, Window w, KeySym sym) {
    XSetErrorHandler(ignoreXErrors);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    for (int type : {KeyPress, KeyRelease}) {
        XKeyEvent e{};
        e.type = type;
        e.display = d;
        e.window = w;
        e.root = DefaultRootWindow(d);
        e.time = CurrentTime;
        e.same_screen = True;
        e.keycode = XKeysymToKeycode(d, sym);
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
        XFlush(d);
        std::this_thread::sleep_for(100ms);  // held across at least one tick
    }
}

// A private Xvfb and the game in a window on it, on a fresh home folder.
struct windowedGame {
    child server, game;
    std::string display;
    std::filesystem::path home;

    // Empty when it started, else why not.
    std::string start() {
        std::string xvfb = findOnPath("Xvfb");
        if (xvfb.empty()) return "Xvfb is not installed";
        int displayPipe[2];
        if (pipe(displayPipe) != 0) return "no pipe";
        server.pid = fork();
        if (server.pid < 0) return "no fork";
        if (server.pid == 0) {
            close(displayPipe[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(displayPipe[1]);
            std::string size = std::to_string(screenW) + "x" + std::to_string(screenH) + "x24";
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(displayPipe[1]);
        std::string number;
        {
            char c;
            pollfd p{displayPipe[0], POLLIN, 0};
            while (poll(&p, 1, 10000) > 0 && read(displayPipe[0], &c, 1) == 1 && c != '\n') number += c;
        }
        close(displayPipe[0]);
        if (number.empty()) return "Xvfb did not start";
        display = ":" + number;
        home = std::filesystem::temp_directory_path() / ("hw-window-test-" + std::to_string(getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        game.pid = fork();
        if (game.pid < 0) return "no fork";
        if (game.pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
            setenv("HALCYONWARDE_FREEZE_WATCHDOG", "0", 1);
            unsetenv("HALCYONWARDE_AGENT");
            unsetenv("HALCYONWARDE_QUIET");
            execl(HW_GAME_PATH, "halcyonwarde", static_cast<char*>(nullptr));
            _exit(127);
        }
        return "";
    }
    std::filesystem::path crashLog() const { return home / "data" / "Halcyonwarde" / "crash.log"; }
};

// A data folder that cannot be made leaves the game without a crash log and
// says nothing about it: the start-up goes on to the layout in silence.
TEST(GameStart, ACrashLogThatCannotBeMadeIsSilent) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("hw-crashlog-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::ofstream(home / "data") << "a file where the data folder would be";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    child game;
    game.pid = fork();
    ASSERT_GE(game.pid, 0);
    if (game.pid == 0) {
        close(out[0]);
        dup2(out[1], 1);
        dup2(out[1], 2);
        unsetenv("DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("HALCYONWARDE_FREEZE_WATCHDOG", "0", 1);
        unsetenv("HALCYONWARDE_AGENT");
        unsetenv("HALCYONWARDE_QUIET");
        execl(HW_GAME_PATH, "halcyonwarde", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (text.find("[LAYOUT]") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[512];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    close(out[0]);
    game.stop(SIGKILL);
    std::filesystem::remove_all(home);
    ASSERT_NE(text.find("[LAYOUT]"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, text.find("[LAYOUT]")).find("crash log"), std::string::npos) << text;
}

TEST(GameWindow, MainMenuAndProfileSelection) {
    windowedGame run;
    if (std::string why = run.start(); !why.empty()) {
        if (why == "Xvfb is not installed") GTEST_SKIP() << why;
        FAIL() << why;
    }
    child& server = run.server;
    child& game = run.game;
    const std::string& display = run.display;
    const auto& home = run.home;
    // Bounds, not expectations: a loaded machine compiles the first frame slowly.
    constexpr auto patience = 180s;
    logReader log{run.crashLog()};
    ASSERT_TRUE(log.waitFor("[SCENE] entered main_menu", patience)) << log.all;

    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    Window w = largestWindow(d);
    ASSERT_NE(w, 0u);
    const char* dumpDir = std::getenv("HW_WINDOW_TEST_DUMP");

    // Main menu: "HALCYON" in cyan and "WARDE" in magenta, centred in their
    // rows; the START button's cyan accent at the panel's button row. The
    // panel fades in after the title: wait for both, however slow the frames.
    auto whiteish = [](rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    auto menu = captureUntil(
        d, w,
        [&](const shot& s) {
            return s.count(660, 108, 1260, 208, cyanish) > 300 && s.count(870, 668, 1050, 716, whiteish) > 40;
        },
        patience);
    if (dumpDir != nullptr) menu.dump(std::string(dumpDir) + "/main_menu.ppm");
    EXPECT_GT(menu.count(660, 108, 1260, 208, cyanish), 300) << "title line 1";
    // The waveform backdrop's cyan spikes can reach into this band for a frame;
    // a title off centre would put hundreds of pixels there.
    EXPECT_LT(menu.count(0, 108, 560, 208, cyanish), 60) << "title line 1 is centred";
    EXPECT_GT(menu.count(660, 208, 1260, 308, magentaish), 300) << "title line 2";
    EXPECT_GT(menu.count(870, 668, 1050, 716, whiteish), 40) << "START on the button";
    // Between title and panel the music's waveform backdrop moves with the
    // audio, so that band is not checked.

    w = largestWindow(d);
    sendKey(d, w, XK_Return);
    ASSERT_TRUE(log.waitFor("[SCENE] entered profile_select", patience)) << log.all;
    // Profile selection: the cyan heading at the top, three cards at
    // x = 420, 790, 1160 (340 by 380, from y = 330); the first one selected.
    auto profiles = captureUntil(
        d, w,
        [](const shot& s) {
            // The card faces fade in after the heading: wait for them too.
            auto inCard = s.at(960, 650), outside = s.at(1600, 650);
            return s.count(760, 40, 1160, 80, cyanish) > 150 && s.count(420, 326, 760, 340, cyanish) > 200 &&
                   inCard.r + inCard.g + inCard.b != outside.r + outside.g + outside.b;
        },
        patience);
    if (dumpDir != nullptr) profiles.dump(std::string(dumpDir) + "/profile_select.ppm");
    EXPECT_GT(profiles.count(760, 40, 1160, 80, cyanish), 150) << "heading";
    EXPECT_GT(profiles.count(420, 326, 760, 340, cyanish), 200) << "selected card's accent";
    // A selected card's accent fills hundreds of pixels of this band; the
    // backdrop's glow can tint a stray one.
    EXPECT_LT(profiles.count(790, 326, 1130, 340, cyanish), 20) << "other cards are not selected";
    auto inCard = profiles.at(960, 650), outside = profiles.at(1600, 650);
    EXPECT_NE(inCard.r + inCard.g + inCard.b, outside.r + outside.g + outside.b) << "card face";

    sendKey(d, w, XK_Escape);
    ASSERT_TRUE(log.waitFor("[SCENE] entered main_menu", patience)) << log.all;
    sendKey(d, w, XK_Escape);
    XCloseDisplay(d);
    int status = game.finish(patience);
    server.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << log.all;
    std::filesystem::remove_all(home);
}

// The X server going away ends the game, its saves written, and soon:
// the window system's own exit would leave it waiting on its threads.
TEST(GameWindow, ALostDisplayEndsTheGame) {
    windowedGame run;
    if (std::string why = run.start(); !why.empty()) {
        if (why == "Xvfb is not installed") GTEST_SKIP() << why;
        FAIL() << why;
    }
    logReader log{run.crashLog()};
    ASSERT_TRUE(log.waitFor("[SCENE] entered main_menu", 180s)) << log.all;
    run.server.stop(SIGKILL);
    const int status = run.game.finish(30s);
    ASSERT_NE(status, -1) << "the game still ran 30 s after its display went\n" << log.all;
    EXPECT_TRUE(log.waitFor("[QUIT] the display connection was lost", 5s)) << log.all;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    std::filesystem::remove_all(run.home);
}

}  // namespace
