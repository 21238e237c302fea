// Window work on the main thread: creation, the per-frame step, size,
// fullscreen, position, icon, monitors of the window, and input capture.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "fork/drovik/internal/file/file.hpp"
#include "fork/drovik/internal/hook/hook.hpp"
#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {
namespace {

// Reads the monotonic clock, so the deadline and the durations measured with it are not disturbed
// when the wall clock is set.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Drops the fraction toward zero: 126 * 1.25 = 157.5 becomes 157, and -0.5 becomes 0. The value
// must fit T, since an out-of-range conversion is undefined.
template <class T>
T trunc(double v) {
    return static_cast<T>(v);
}

}  // namespace

// Hints first, then the graphics driver, then the window, then its callbacks. Creating a driver
// can set window hints itself (Direct3D asks for no client API, OpenGL is handed the hint setter),
// so it has to happen before createWindow(). The first failing step ends the start and returns its
// error.
hw::Result<void> UserInterface::initOnMainThread(const RunOptions& options) {
    using namespace winsys;
    if (auto r = WindowHint(AutoIconify, 0); !r) return r;
    // The window starts hidden; update() shows it once a frame has been swapped, so no empty
    // window appears first.
    if (auto r = WindowHint(Visible, 0); !r) return r;
    bool decorated, floating, passthrough;
    WindowResizingMode resizing;
    {
        // Settings are copied out under the lock and used after it is released, so no window call
        // runs while m is held.
        std::shared_lock lock(m);
        decorated = initWindowDecorated;
        floating = initWindowFloating;
        passthrough = initWindowMousePassthrough;
        resizing = windowResizingMode;
    }
    if (auto r = WindowHint(Decorated, decorated ? 1 : 0); !r) return r;
    if (auto r = WindowHint(TransparentFramebuffer, options.ScreenTransparent ? 1 : 0); !r) return r;

    // A color space of 0 is passed on as 1; other values go through unchanged.
    DriverCreatorOptions copts{options.ScreenTransparent, options.ColorSpace == 0 ? 1 : options.ColorSpace,
                               options.HDR, options.ProgramCachePath};
    std::unique_ptr<GraphicsDriverCreator> creator;
    if (deps.driverCreator) creator = deps.driverCreator(copts);
    // Covers both cases, no creator function and one that returned null. The null creator still
    // learns about transparency.
    if (!creator) {
        auto n = std::make_unique<NullDriverCreator>();
        n->transparent = options.ScreenTransparent;
        creator = std::move(n);
    }
    // Yields the driver together with the library that was really chosen, which matters when the
    // option leaves the choice open.
    auto d = newGraphicsDriver(*creator, options.GraphicsLibrary);
    if (!d) return hw::Fail(d.error());
    setGraphicsDriver(d->first);
    graphicsLibrary.store(d->second);
    driver->SetTransparent(options.ScreenTransparent);

    // Only resizing mode 2 lets the user resize the window; the other modes give 0.
    if (auto r = WindowHint(Resizable, resizing == 2 ? 1 : 0); !r) return r;
    if (auto r = WindowHint(Floating, floating ? 1 : 0); !r) return r;
    // Kept beyond this call because update() decides from it whether to focus the window after
    // showing it.
    initUnfocused = options.InitUnfocused;
    if (auto r = WindowHint(FocusOnShow, options.InitUnfocused ? 0 : 1); !r) return r;
    if (auto r = WindowHint(MousePassthrough, passthrough ? 1 : 0); !r) return r;
    // A non-empty WAYLAND_DISPLAY overrides the hidden start set above. Hints must be final here,
    // as createWindow() comes next.
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); w != nullptr && *w != '\0') {
        if (auto r = WindowHint(Visible, 1); !r) return r;
    }
    if (auto r = createWindow(); !r) return r;
    bool maximized;
    {
        std::shared_lock lock(m);
        maximized = initWindowMaximized;
    }
    if (maximized) maximizeWindow();
    if (options.SkipTaskbar) (void)skipTaskbar();
    // Drivers opt in by interface: the OpenGL one takes the port window to reach its context, the
    // Direct3D one takes the native handle further down. A driver with neither interface is
    // skipped.
    if (auto* u = dynamic_cast<WinsysWindowUser*>(driver.get())) u->SetWinsysWindow(window);
    auto native = window->GetWin32Window();
    if (!native) return hw::Fail(native.error());
    if (auto* u = dynamic_cast<NativeWindowUser*>(driver.get())) u->SetWindow(*native);
    gamepads->setNativeWindow(*native);

    // Records the close request for the input state. If the program handles closing itself, the
    // request is withdrawn, so the ShouldClose() check in update() does not end the loop;
    // otherwise the next update() returns Termination.
    window->SetCloseCallback([this](winsys::Window* w) {
        bool handled;
        {
            std::unique_lock lock(m);
            inputState.WindowBeingClosed = true;
            handled = windowClosingHandled;
        }
        if (handled) {
            if (auto r = w->Focus(); !r) setError(r.error());
            if (auto r = w->SetShouldClose(false); !r) setError(r.error());
        }
    });
    window->SetFramebufferSizeCallback(defaultFramebufferSizeCallback());
    if (auto r = registerInputCallbacks(); !r) return r;
    // The file system is built before taking the lock, and a new drop replaces the previous one
    // instead of adding to it.
    window->SetDropCallback([this](winsys::Window*, std::vector<std::string> paths) {
        auto fs = std::make_shared<const file::VirtualFS>(std::move(paths));
        std::unique_lock lock(m);
        inputState.DroppedFiles = fs;
    });
    return hw::Ok();
}

// Follows size changes that come from outside, such as the user dragging the border. It passes
// resize as false, so the window is not resized again from its own callback. At scale 1.5 a
// framebuffer of 1920x1080 is recorded as 1280x720.
winsys::Window::SizeFunc UserInterface::defaultFramebufferSizeCallback() {
    return [this](winsys::Window* w, int width, int height) {
        // Fullscreen sizes are not recorded, since the stored size is what
        // setFullscreenMain(false) returns to.
        if (w->monitor != nullptr) return;
        auto ic = w->GetAttrib(winsys::Iconified);
        if (!ic) {
            setError(ic.error());
            return;
        }
        // An iconified window keeps its last recorded size, which outsideSize() reports in the
        // meantime.
        if (*ic == 1) return;
        Monitor* mon = currentMonitor();
        double d = mon != nullptr ? mon->contentScale : 1;
        setWindowSizeInDIP(trunc<int>(width / d), trunc<int>(height / d), false);
    };
}

// Creates the window, places it on the initial monitor, settles its size, then applies cursor,
// title and limits. May run only while no window exists; endOfRun() sets the pointer back to null.
hw::Result<void> UserInterface::createWindow() {
    if (window != nullptr) hw::panicf("ui: u.window must not exist at createWindow");
    Monitor* mon;
    std::int64_t w, h, x, y;
    {
        std::shared_lock lock(m);
        mon = initMonitor;
        w = initWindowWidthInDIP;
        h = initWindowHeightInDIP;
        x = initWindowPositionXInDIP;
        y = initWindowPositionYInDIP;
    }
    double s = mon != nullptr ? mon->contentScale : 1;
    auto created = winsys::CreateWindow(trunc<int>(w * s), trunc<int>(h * s), "", nullptr, nullptr);
    if (!created) return hw::Fail(created.error());
    window = *created;
    running.store(true);

    if (mon != nullptr) {
        // Monitor extent in the same scaled units as w and x. With 1920x1080 pixels at scale 1.5
        // this is 1280x720, so a 640x480 window without a position lands at x = 320 and y = 80.
        std::int64_t mw = trunc<std::int64_t>((mon->maxX - mon->minX) / s);
        std::int64_t mh = trunc<std::int64_t>((mon->maxY - mon->minY) / s);
        if (x == invalidPos) x = (mw - w) / 2;
        if (y == invalidPos) y = (mh - h) / 3;
        // The lower bound is applied last, so a window larger than the monitor starts at 0 and not
        // at a negative position.
        x = std::max<std::int64_t>(std::min(x, mw - w), 0);
        y = std::max<std::int64_t>(std::min(y, mh - h), 0);
        setWindowPositionInDIP(static_cast<int>(x), static_cast<int>(y), mon);
    }
    // Records the size and applies the limits; the pixel size is changed only if it differs from
    // what the window got at creation.
    setWindowSizeInDIP(static_cast<int>(w), static_cast<int>(h), true);
    // No action here: this only pumps events until the window system reports a framebuffer size or
    // the wait runs out.
    if (auto r = waitForFramebufferSizeCallback(nullptr); !r) return r;

    CursorMode mode;
    CursorShape shape;
    std::string t;
    {
        std::shared_lock lock(m);
        mode = initCursorMode;
        shape = cursorShape;
        t = title;
    }
    if (auto r = window->SetInputMode(winsys::CursorMode, portCursorMode(mode)); !r) return r;
    // A custom cursor takes precedence over the standard shape.
    if (auto r = window->SetCursor(customCursor != nullptr ? customCursor : standardCursor(shape)); !r) return r;
    if (auto r = window->SetTitle(t); !r) return r;
    updateWindowSizeLimits();
    { std::unique_lock lock(m); }
    return afterWindowCreation();
}

// Swaps in a callback that only raises a flag, runs the action, and polls until the flag is up or
// the time is over. The default callback is put back on every way out. While swapped, size events
// do not reach setWindowSizeInDIP(), so a resize made there does not re-enter it.
hw::Result<void> UserInterface::waitForFramebufferSizeCallback(const std::function<hw::Result<void>()>& action) {
    // Shared with the callback, so the flag lives as long as either side still holds it.
    auto signal = std::make_shared<std::atomic<bool>>(false);
    auto old = window->SetFramebufferSizeCallback([signal](winsys::Window*, int, int) { signal->store(true); });
    auto restore = [&] { window->SetFramebufferSizeCallback(defaultFramebufferSizeCallback()); };
    // Runs after the callback is in place, so a size event delivered during the action itself is
    // not missed.
    if (action) {
        if (auto r = action(); !r) {
            restore();
            return r;
        }
    }
    // 100 ms in nanoseconds. Running out of time is not an error; the function still returns
    // success.
    std::int64_t deadline = nowNs() + 100'000'000;
    for (;;) {
        if (auto r = winsys::PollEvents(); !r) {
            restore();
            return r;
        }
        // Checked after polling, so events are pumped at least once even if the flag was already
        // raised by the action.
        if (signal->load() || nowNs() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    restore();
    return hw::Ok();
}

// One step of the loop before a frame: ends on a stored error or a close request, applies settings
// left from before the start, pumps events, holds while unfocused if asked to, and returns the
// outside size. A normal end also arrives as an error, Termination.
hw::Result<std::pair<double, double>> UserInterface::update() {
    if (auto e = error()) return hw::Fail(*e);
    auto sc = window->ShouldClose();
    if (!sc) return hw::Fail(sc.error());
    if (*sc) return hw::Fail(Termination());
    bool fs;
    {
        std::shared_lock lock(m);
        fs = initFullscreen;
    }
    // A fullscreen request made before the loop is carried out once, here, and then cleared.
    if (fs) {
        setFullscreenMain(true);
        std::unique_lock lock(m);
        initFullscreen = false;
    }
    // The first swap must be done before the window is shown. The flag is set before Show(), so
    // showing is tried only once.
    if (bufferOnceSwapped && !showWindowDone) {
        showWindowDone = true;
        if (auto r = window->Show(); !r) return hw::Fail(r.error());
        if (!initUnfocused) {
            if (auto r = window->Focus(); !r) return hw::Fail(r.error());
        }
    }
    if (!fpsModeInited) {
        FPSModeType mode;
        {
            std::shared_lock lock(m);
            mode = fpsMode;
        }
        setFPSModeMain(mode);
    }
    std::int64_t t = nowNs();
    // In the minimum mode the loop sleeps until an event arrives, and the recorded poll duration
    // then includes that sleep. The other modes only drain what is queued.
    auto pumped = fpsMode == FPSModeVsyncOffMinimum ? winsys::WaitEvents() : winsys::PollEvents();
    lastPollDuration.store(nowNs() - t);
    if (!pumped) return hw::Fail(pumped.error());
    bool runnable;
    {
        std::shared_lock lock(m);
        runnable = runnableOnUnfocused;
    }
    // Holds the loop while the window is visible but unfocused, polling about 60 times a second
    // with audio suspended. Focus, hiding or a close request ends the hold. Before the first swap
    // it is skipped, so an unfocused start still gets its first frame.
    if (!runnable && bufferOnceSwapped) {
        for (;;) {
            if (*window->GetAttrib(winsys::Visible) != 1 || *window->GetAttrib(winsys::Focused) == 1 ||
                *window->ShouldClose())
                break;
            if (auto r = hook::SuspendAudio(); !r) return hw::Fail(r.error());
            std::this_thread::sleep_for(std::chrono::nanoseconds(16'666'666));
            if (auto r = winsys::PollEvents(); !r) return hw::Fail(r.error());
        }
    }
    // Called on each step that gets this far, whether or not the hold above suspended anything.
    if (auto r = hook::ResumeAudio(); !r) return hw::Fail(r.error());
    t = nowNs();
    auto size = outsideSize();
    lastOutsideDuration.store(nowNs() - t);
    return size;
}

// Size available to the program, in scaled units. Fullscreen takes the monitor extent, so 2560
// pixels at scale 2 give 1280; a window takes its own size. A failed size query or a missing
// fullscreen monitor gives 0x0, not an error.
std::pair<double, double> UserInterface::outsideSize() {
    if (isFullscreenMain()) {
        Monitor* mon = currentMonitor();
        if (mon == nullptr) return {0, 0};
        return {(mon->maxX - mon->minX) / mon->contentScale, (mon->maxY - mon->minY) / mon->contentScale};
    }
    if (*window->GetAttrib(winsys::Iconified) == 1) {
        std::shared_lock lock(m);
        return {static_cast<double>(origWindowWidthInDIP), static_cast<double>(origWindowHeightInDIP)};
    }
    auto size = window->GetSize();
    Monitor* mon = currentMonitor();
    double s = mon != nullptr ? mon->contentScale : 1;
    if (!size) return {0, 0};
    return {size->first / s, size->second / s};
}

// Sets the mode and, on a change, the sticky input modes and vsync that go with it.
void UserInterface::setFPSModeMain(FPSModeType mode) {
    // Worked out before the fields are overwritten. The first call counts as a change even if the
    // mode equals the initial value, so the settings are applied at least once.
    bool changed = mode != fpsMode || !fpsModeInited;
    {
        std::unique_lock lock(m);
        fpsMode = mode;
        fpsModeInited = true;
    }
    if (!changed) return;
    int sticky = mode == FPSModeVsyncOffMinimum ? 0 : 1;
    if (auto r = window->SetInputMode(winsys::StickyMouseButtonsMode, sticky); !r) setError(r.error());
    if (auto r = window->SetInputMode(winsys::StickyKeysMode, sticky); !r) setError(r.error());
    pipeline->SetVsyncEnabled(mode == FPSModeVsyncOn, *driver);
}

// Hands pending icons to the window. Window access goes through mainThread->Call(), while the list
// itself is guarded by m.
hw::Result<void> UserInterface::updateIconIfNeeded() {
    bool fs = false;
    mainThread->Call([&] { fs = window != nullptr && isFullscreenMain(); });
    // In fullscreen the icons stay pending, so a later call in windowed mode still finds them.
    if (fs) return hw::Ok();
    std::vector<winsys::Image> icons;
    {
        std::unique_lock lock(m);
        // Taking the list also empties it, so icons are applied once; if SetIcon() fails they are
        // not queued again.
        icons.swap(iconImages);
    }
    if (icons.empty()) return hw::Ok();
    if (auto e = error()) return hw::Fail(*e);
    hw::Result<void> r;
    mainThread->Call([&] { r = window->SetIcon(icons); });
    return r;
}

// A decorated window is kept at least 126 wide, others at least 1. Before the window exists the
// initial setting decides; a failed attribute query counts as undecorated.
int UserInterface::minimumWindowWidth() {
    if (window == nullptr) return initWindowDecorated ? 126 : 1;
    auto d = window->GetAttrib(winsys::Decorated);
    return d && *d == 1 ? 126 : 1;
}

// Converts the limits to pixels for the current monitor, so it must run again whenever the scale
// changes. Negative limits mean unset and are passed as -1, except the minimum width, which falls
// back to minimumWindowWidth(): 126 at scale 1.5 gives 189.
void UserInterface::updateWindowSizeLimits() {
    Monitor* mon = currentMonitor();
    double s = mon != nullptr ? mon->contentScale : 1;
    std::int64_t minw, minh, maxw, maxh;
    {
        std::shared_lock lock(m);
        minw = minWindowWidthInDIP, minh = minWindowHeightInDIP, maxw = maxWindowWidthInDIP, maxh = maxWindowHeightInDIP;
    }
    int a = minw < 0 ? trunc<int>(minimumWindowWidth() * s) : trunc<int>(minw * s);
    int b = minh < 0 ? -1 : trunc<int>(minh * s);
    int c = maxw < 0 ? -1 : trunc<int>(maxw * s);
    int d = maxh < 0 ? -1 : trunc<int>(maxh * s);
    if (auto r = window->SetSizeLimits(a, b, c, d); !r) setError(r.error());
}

// Negative limits do not bind. The maximum is applied after the minimum and wins if they conflict:
// with minimum 400 and maximum 300, a width of 350 first becomes 400 and then 300.
std::pair<int, int> UserInterface::adjustWindowSizeBasedOnSizeLimitsInDIP(int w, int h) {
    std::shared_lock lock(m);
    if (minWindowWidthInDIP >= 0 && w < minWindowWidthInDIP) w = static_cast<int>(minWindowWidthInDIP);
    if (minWindowHeightInDIP >= 0 && h < minWindowHeightInDIP) h = static_cast<int>(minWindowHeightInDIP);
    if (maxWindowWidthInDIP >= 0 && w > maxWindowWidthInDIP) w = static_cast<int>(maxWindowWidthInDIP);
    if (maxWindowHeightInDIP >= 0 && h > maxWindowHeightInDIP) h = static_cast<int>(maxWindowHeightInDIP);
    return {w, h};
}

// Records a window size in scaled units and, if resize is set, applies it in pixels. In fullscreen
// only the record changes, which is used on the way back to a window.
void UserInterface::setWindowSizeInDIP(int w, int h, bool resize) {
    std::tie(w, h) = adjustWindowSizeBasedOnSizeLimitsInDIP(w, h);
    // Applied after the configured limits, so a decorated window with a maximum width of 100 still
    // gets 126.
    w = std::max(w, minimumWindowWidth());
    if (h <= 0) h = 1;
    Monitor* mon = currentMonitor();
    double s = mon != nullptr ? mon->contentScale : 1;
    {
        std::unique_lock lock(m);
        // The scale is compared too, because the same size at another scale means other pixels and
        // other limits.
        if (w == origWindowWidthInDIP && h == origWindowHeightInDIP && s == lastDeviceScaleFactor) return;
        lastDeviceScaleFactor = s;
        origWindowWidthInDIP = w;
        origWindowHeightInDIP = h;
    }
    if (!isFullscreenMain() && resize) {
        int pw = trunc<int>(w * s), ph = trunc<int>(h * s);
        auto cur = window->GetSize();
        // Skips the call when the pixels already match; no size event may follow then, and the
        // wait would use up its whole time.
        if (cur && (cur->first != pw || cur->second != ph)) {
            if (auto r = waitForFramebufferSizeCallback([&] { return window->SetSize(pw, ph); }); !r)
                setError(r.error());
        }
    }
    updateWindowSizeLimits();
}

// Main thread state of the window: a monitor attached to it means fullscreen. Calling this without
// a window panics, so callers that may run early check the pointer first.
bool UserInterface::isFullscreenMain() {
    if (window == nullptr) hw::panicf("ui: isFullscreen can't be called before the main loop starts");
    return window->monitor != nullptr;
}

void UserInterface::setFullscreenMain(bool v) {
    if (isFullscreenMain() == v) return;
    // With a disabled cursor the logical position is saved across the switch;
    // updateInputStateForFrame() writes it back to the window on the next frame.
    if (window->cursorMode == winsys::CursorDisabled) {
        std::unique_lock lock(m);
        savedCursorX = inputState.CursorX;
        savedCursorY = inputState.CursorY;
    }
    if (v) {
        // Lifts the limits so that the window's minimum and maximum do not apply to the fullscreen
        // size.
        if (auto r = window->SetSizeLimits(-1, -1, -1, -1); !r) setError(r.error());
        // Saves the windowed position for the way back. One that is already stored is kept.
        if (origWindowPosX == invalidPos || origWindowPosY == invalidPos) {
            if (auto p = window->GetPos()) {
                origWindowPosX = p->first;
                origWindowPosY = p->second;
            }
        }
        Monitor* mon = currentMonitor();
        if (mon == nullptr || mon->m == nullptr) return;
        // Takes the monitor's current video mode, so going fullscreen keeps its resolution and
        // refresh rate.
        auto vm = mon->m->GetVideoMode();
        if (!vm) {
            setError(vm.error());
            return;
        }
        if (auto r = window->SetMonitor(mon->m, 0, 0, vm->Width, vm->Height, vm->RefreshRate); !r) setError(r.error());
        return;
    }
    updateWindowSizeLimits();
    Monitor* mon = currentMonitor();
    double s = mon != nullptr ? mon->contentScale : 1;
    if (window->monitor != nullptr) {
        std::int64_t w, h;
        {
            std::shared_lock lock(m);
            w = origWindowWidthInDIP, h = origWindowHeightInDIP;
        }
        // A null monitor makes it a window again. The position 0, 0 is provisional and is replaced
        // below if one was saved.
        if (auto r = window->SetMonitor(nullptr, 0, 0, trunc<int>(w * s), trunc<int>(h * s), winsys::DontCare); !r)
            setError(r.error());
    }
    if (origWindowPosX != invalidPos && origWindowPosY != invalidPos) {
        if (auto r = window->SetPos(static_cast<int>(origWindowPosX), static_cast<int>(origWindowPosY)); !r)
            setError(r.error());
        // Cleared after use, so the next switch to fullscreen reads the position afresh.
        origWindowPosX = origWindowPosY = invalidPos;
    }
}

void UserInterface::maximizeWindow() {
    if (isFullscreenMain()) return;
    if (auto r = window->Maximize(); !r) {
        setError(r.error());
        return;
    }
    // A window system may never confirm (offscreen); bound the wait.
    for (int i = 0; i < 100 && *window->GetAttrib(winsys::Maximized) != 1; i++) {
        if (auto r = winsys::PollEvents(); !r) {
            setError(r.error());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits up to 100 polls of about 1 ms for the state to be confirmed and then goes on regardless.
void UserInterface::iconifyWindow() {
    if (auto r = window->Iconify(); !r) {
        setError(r.error());
        return;
    }
    for (int i = 0; i < 100 && *window->GetAttrib(winsys::Iconified) != 1; i++) {
        if (auto r = winsys::PollEvents(); !r) {
            setError(r.error());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void UserInterface::restoreWindow() {
    if (auto r = window->Restore(); !r) {
        setError(r.error());
        return;
    }
    for (int i = 0; i < 60 && (*window->GetAttrib(winsys::Maximized) == 1 || *window->GetAttrib(winsys::Iconified) == 1);
         i++) {
        if (auto r = winsys::PollEvents(); !r) {
            setError(r.error());
            return;
        }
        std::this_thread::sleep_for(std::chrono::nanoseconds(16'666'666));
    }
}

// The position is relative to the monitor, which must not be null. It is scaled and then moved by
// the monitor's origin: x = 100 at scale 1.5 on a monitor starting at 1920 gives 2070, before
// adjustWindowPosition().
void UserInterface::setWindowPositionInDIP(int x, int y, Monitor* mon) {
    double s = mon->contentScale;
    auto adjusted = adjustWindowPosition(trunc<std::int64_t>(x * s) + mon->minX, trunc<std::int64_t>(y * s) + mon->minY, mon);
    if (!adjusted) {
        setError(adjusted.error());
        return;
    }
    auto [px, py] = *adjusted;
    // In fullscreen the position is only stored; setFullscreenMain(false) moves the window there.
    if (window->monitor != nullptr) {
        origWindowPosX = px;
        origWindowPosY = py;
        return;
    }
    if (auto r = window->SetPos(static_cast<int>(px), static_cast<int>(py)); !r) setError(r.error());
}

// The result is cached for about a second, counted in ticks: at 60 TPS it is reused up to an age
// of 59. It is dropped early if the monitor has left the list. The result can be null, and callers
// then mostly use a scale of 1.
Monitor* UserInterface::currentMonitor() {
    if (cachedCurrentMonitor != nullptr && theMonitors().contains(cachedCurrentMonitor) &&
        tick.load() - cachedCurrentMonitorTime < std::max<std::int64_t>(clk->TPS(), 1))
        return cachedCurrentMonitor;
    Monitor* found = nullptr;
    if (window != nullptr) {
        if (window->monitor != nullptr) {
            for (Monitor* mm : theMonitors().append({}))
                if (mm->m == window->monitor) found = mm;
        }
        // Each lookup runs only if the one before found nothing: the fullscreen monitor, the
        // system's answer, the window position, then the primary monitor.
        if (found == nullptr) found = monitorFromWindowByOS();
        if (found == nullptr) {
            if (auto p = window->GetPos()) {
                std::int64_t x = p->first, y = p->second;
                if (window->monitor != nullptr) x++, y++;
                found = theMonitors().monitorFromPosition(x, y);
            }
        }
        if (found == nullptr) found = theMonitors().primaryMonitor();
    }
    if (found == nullptr) {
        std::shared_lock lock(m);
        found = initMonitor;
    }
    cachedCurrentMonitor = found;
    cachedCurrentMonitorTime = tick.load();
    return found;
}

// Centers the window horizontally on the target and leaves a third of the free height above it. A
// fullscreen window is made windowed for the move and switched back afterwards. The target must
// not be null.
void UserInterface::moveToMonitor(Monitor* target) {
    Monitor* cur = currentMonitor();
    if (cur == target) return;
    std::int64_t w, h;
    {
        std::shared_lock lock(m);
        w = origWindowWidthInDIP, h = origWindowHeightInDIP;
    }
    bool fs = isFullscreenMain();
    if (fs) setFullscreenMain(false);
    double s = target->contentScale;
    std::int64_t mw = trunc<std::int64_t>(((target->maxX - target->minX) / s) * s);
    std::int64_t ww = trunc<std::int64_t>(w * s);
    std::int64_t mh = trunc<std::int64_t>(((target->maxY - target->minY) / s) * s);
    std::int64_t wh = trunc<std::int64_t>(h * s);
    if (auto r = window->SetPos(static_cast<int>(target->minX + (mw - ww) / 2),
                                static_cast<int>(target->minY + (mh - wh) / 3));
        !r) {
        setError(r.error());
        return;
    }
    // Without this, setFullscreenMain(true) below could get the old monitor from the cache and go
    // back to it.
    cachedCurrentMonitor = nullptr;
    if (fs) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(33'333'333));
        setFullscreenMain(true);
    }
}

// The window is switched to a standard cursor before the custom ones are destroyed, so it does not
// keep using a destroyed one.
void UserInterface::endOfRun() {
    if (customCursor != nullptr) {
        if (window != nullptr) (void)window->SetCursor(standardCursor(cursorShape));
        customCursor = nullptr;
    }
    for (auto& [k, c] : customCursors) (void)c->Destroy();
    customCursors.clear();
    standardCursors.clear();
    window = nullptr;
}

// Connects window events to inputState, which the callbacks change under m. Presses and releases
// are kept as times: a key is held while its release time is older than its press time.
hw::Result<void> UserInterface::registerInputCallbacks() {
    if (!winsys::Initialized() || window == nullptr) return hw::Fail(winsys::CodeError(winsys::NotInitialized));
    window->SetKeyCallback([this](winsys::Window*, winsys::Key key, int, winsys::Action action, winsys::ModifierKey) {
        // Auto-repeat is ignored, so the press time remains that of the first press.
        if (action == winsys::Repeat) return;
        std::unique_lock lock(m);
        Key k = keyOfPortKey(key);
        if (k < 0) return;
        InputTime t = NextInputTime();
        if (action == winsys::Press) {
            // A release further down counts only if the key is held, so a stray release does not
            // change the times.
            inputState.KeyPressedTimes[k] = t;
        } else if (inputState.KeyReleasedTimes[k] < inputState.KeyPressedTimes[k]) {
            inputState.KeyReleasedTimes[k] = t;
        }
    });
    window->SetMouseButtonCallback([this](winsys::Window*, winsys::MouseButton b, winsys::Action action,
                                          winsys::ModifierKey) {
        if (action == winsys::Repeat) return;
        std::unique_lock lock(m);
        MouseButton mb = mouseButtonOfPort(b);
        if (mb < 0) return;
        InputTime t = NextInputTime();
        if (action == winsys::Press) {
            inputState.MouseButtonPressedTimes[mb] = t;
        } else if (inputState.MouseButtonReleasedTimes[mb] < inputState.MouseButtonPressedTimes[mb]) {
            inputState.MouseButtonReleasedTimes[mb] = t;
        }
    });
    window->SetCharModsCallback([this](winsys::Window*, char32_t c, winsys::ModifierKey) {
        if (!isPrintable(c)) return;
        std::unique_lock lock(m);
        inputState.Runes.push_back(c);
    });
    window->SetScrollCallback([this](winsys::Window*, double x, double y) {
        std::unique_lock lock(m);
        // Added up, so several scroll events between two reads are not lost.
        inputState.WheelX += x;
        inputState.WheelY += y;
    });
    return hw::Ok();
}

// Refreshes cursor, primary button and gamepads on the main thread. The whole body holds m, and
// Call() hands the result back through the captured variable.
hw::Result<void> UserInterface::updateInputStateForFrame(double d) {
    hw::Result<void> result;
    mainThread->Call([&] {
        std::unique_lock lock(m);
        auto clear = [&] { savedCursorX = savedCursorY = NAN; };
        double cx, cy;
        // After a fullscreen switch with a disabled cursor, the saved position is written to the
        // window instead of reading the window's own.
        if (!std::isnan(savedCursorX) && !std::isnan(savedCursorY)) {
            auto [x, y] = logicalPositionToClientPosition(savedCursorX, savedCursorY, d);
            if (auto r = window->SetCursorPos(x * d, y * d); !r) {
                clear();
                result = r;
                return;
            }
            cx = savedCursorX;
            cy = savedCursorY;
        } else {
            auto p = window->GetCursorPos();
            if (!p) {
                clear();
                result = hw::Fail(p.error());
                return;
            }
            std::tie(cx, cy) = clientPositionToLogicalPosition(p->first / d, p->second / d, d);
        }
        // A position that cannot be mapped comes out as NaN, and the previous one is then kept.
        if (!std::isnan(cx) && !std::isnan(cy)) {
            inputState.CursorX = cx;
            inputState.CursorY = cy;
            liveCursorX = cx;
            liveCursorY = cy;
        }
        auto b = window->GetMouseButton(0);
        if (!b) {
            clear();
            result = hw::Fail(b.error());
            return;
        }
        reconcilePrimaryMouseButtonState(*b == winsys::Press);
        result = gamepads->update();
        // The saved position is cleared on failures as well, so restoring it is tried only once.
        clear();
    });
    return result;
}

// Brings the event-based state of button 0 in line with the polled one, for presses or releases
// that came without an event. The caller must hold m. With press time 10 and release time 5 the
// button counts as held; if the poll says it is up, a release is recorded.
void UserInterface::reconcilePrimaryMouseButtonState(bool down) {
    InputTime& p = inputState.MouseButtonPressedTimes[0];
    InputTime& r = inputState.MouseButtonReleasedTimes[0];
    bool held = r < p;
    if (down == held) return;
    if (down) {
        // A release that arrived in this very tick is not undone.
        if (r > p && ui::Tick(r) == tick.load()) return;
        p = NextInputTime();
    } else {
        InputTime t = NextInputTime();
        if (r < p) r = t;
    }
}

}  // namespace drovik::ui
