// The window operations: stored before the run, carried out on the main
// thread during it, inert after it.

#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {

namespace {
// Decides where a setting lives: before the run in the stored init fields, during it in the real
// window, and after it nowhere, so setters return and many getters give a neutral value.
enum class Phase { Before, During, After };
}  // namespace

// terminated is tested first and so wins whatever running says. Each use loads the flags afresh
// and takes no lock.
#define UI_PHASE(u) ((u)->terminated.load() ? Phase::After : (u)->running.load() ? Phase::During : Phase::Before)

// No phase check: this flag is plain stored state, readable at any time.
bool Window::IsClosingHandled() {
    std::shared_lock l(u->m);
    return u->windowClosingHandled;
}

void Window::SetClosingHandled(bool v) {
    std::unique_lock l(u->m);
    u->windowClosingHandled = v;
}

// Shows the pattern many getters below follow: a neutral value after the run, the stored init
// value under m before it, and the window's own attribute on the main thread during it.
bool Window::IsDecorated() {
    switch (UI_PHASE(u)) {
        case Phase::After: return false;
        case Phase::Before: {
            std::shared_lock l(u->m);
            return u->initWindowDecorated;
        }
        default: break;
    }
    bool v = false;
    // The result comes back through a captured local, so onMain has to finish before it returns. m
    // must not be held across such a call, since several of these lambdas lock it themselves.
    u->onMain([&] { v = *u->window->GetAttrib(winsys::Decorated) == 1; });
    return v;
}

void Window::SetDecorated(bool v) {
    switch (UI_PHASE(u)) {
        case Phase::After: return;
        case Phase::Before: {
            std::unique_lock l(u->m);
            u->initWindowDecorated = v;
            return;
        }
        default: break;
    }
    u->onMain([&] {
        if (auto r = u->window->SetAttrib(winsys::Decorated, v ? 1 : 0); !r) u->setError(r.error());
        // Turning decorations on also sets the title again. It is copied under m first, so the
        // lock is not held during the SetTitle call.
        if (v) {
            std::string t;
            {
                std::shared_lock l(u->m);
                t = u->title;
            }
            if (auto r = u->window->SetTitle(t); !r) u->setError(r.error());
        }
    });
}

bool Window::IsFloating() {
    switch (UI_PHASE(u)) {
        case Phase::After: return false;
        case Phase::Before: {
            std::shared_lock l(u->m);
            return u->initWindowFloating;
        }
        default: break;
    }
    bool v = false;
    u->onMain([&] { v = *u->window->GetAttrib(winsys::Floating) == 1; });
    return v;
}

void Window::SetFloating(bool v) {
    switch (UI_PHASE(u)) {
        case Phase::After: return;
        case Phase::Before: {
            std::unique_lock l(u->m);
            u->initWindowFloating = v;
            return;
        }
        default: break;
    }
    // During the run only the window changes; initWindowFloating keeps its earlier value, and the
    // getter asks the window.
    u->onMain([&] {
        if (auto r = u->window->SetAttrib(winsys::Floating, v ? 1 : 0); !r) u->setError(r.error());
    });
}

bool Window::IsMousePassthrough() {
    switch (UI_PHASE(u)) {
        case Phase::After: return false;
        case Phase::Before: {
            std::shared_lock l(u->m);
            return u->initWindowMousePassthrough;
        }
        default: break;
    }
    bool v = false;
    u->onMain([&] { v = *u->window->GetAttrib(winsys::MousePassthrough) == 1; });
    return v;
}

void Window::SetMousePassthrough(bool v) {
    switch (UI_PHASE(u)) {
        case Phase::After: return;
        case Phase::Before: {
            std::unique_lock l(u->m);
            u->initWindowMousePassthrough = v;
            return;
        }
        default: break;
    }
    u->onMain([&] {
        if (auto r = u->window->SetAttrib(winsys::MousePassthrough, v ? 1 : 0); !r) u->setError(r.error());
    });
}

// Answers from the stored mode both before and during the run, without going to the main thread.
// It locks m itself, so callers such as Maximize call it with m free.
WindowResizingMode Window::ResizingMode() {
    if (UI_PHASE(u) == Phase::After) return 0;
    std::shared_lock l(u->m);
    return u->windowResizingMode;
}

void Window::SetResizingMode(WindowResizingMode mode) {
    switch (UI_PHASE(u)) {
        case Phase::After: return;
        case Phase::Before: {
            std::unique_lock l(u->m);
            u->windowResizingMode = mode;
            return;
        }
        default: break;
    }
    u->onMain([&] {
        {
            std::unique_lock l(u->m);
            // This return leaves only the lambda and skips the attribute call when the mode is
            // unchanged. The inner block frees m before the window is touched.
            if (u->windowResizingMode == mode) return;
            u->windowResizingMode = mode;
        }
        // Mode 2 is the only one that makes the window resizable; it is also the mode Maximize and
        // IsMaximized require.
        if (auto r = u->window->SetAttrib(winsys::Resizable, mode == 2 ? 1 : 0); !r) u->setError(r.error());
    });
}

bool Window::IsMaximized() {
    switch (UI_PHASE(u)) {
        case Phase::After: return false;
        case Phase::Before: {
            std::shared_lock l(u->m);
            return u->initWindowMaximized;
        }
        default: break;
    }
    // Outside mode 2 the answer is false without asking the window.
    if (ResizingMode() != 2) return false;
    bool v = false;
    u->onMain([&] { v = *u->window->GetAttrib(winsys::Maximized) == 1; });
    return v;
}

// Does nothing unless the mode is 2 and neither maximum is set. The checks hold before the run
// too, so the stored flag is raised only under the same conditions.
void Window::Maximize() {
    if (UI_PHASE(u) == Phase::After || ResizingMode() != 2) return;
    {
        std::shared_lock l(u->m);
        // -1 means no maximum. A limit on just one side, such as 800 by -1, is enough to refuse.
        if (u->maxWindowWidthInDIP != -1 || u->maxWindowHeightInDIP != -1) return;
    }
    if (UI_PHASE(u) == Phase::Before) {
        std::unique_lock l(u->m);
        u->initWindowMaximized = true;
        return;
    }
    u->onMain([&] { u->maximizeWindow(); });
}

// Minimizing has no stored init value, so before the run this is false and Minimize is a no-op.
bool Window::IsMinimized() {
    if (UI_PHASE(u) != Phase::During) return false;
    bool v = false;
    u->onMain([&] { v = *u->window->GetAttrib(winsys::Iconified) == 1; });
    return v;
}

void Window::Minimize() {
    if (UI_PHASE(u) != Phase::During) return;
    u->onMain([&] { u->iconifyWindow(); });
}

void Window::Restore() {
    if (UI_PHASE(u) != Phase::During) return;
    {
        std::shared_lock l(u->m);
        // Refuses under the same size-limit condition as Maximize, but does not look at the
        // resizing mode.
        if (u->maxWindowWidthInDIP != -1 || u->maxWindowHeightInDIP != -1) return;
    }
    u->onMain([&] { u->restoreWindow(); });
}

void Window::SetMonitor(Monitor* mon) {
    // Checked ahead of the phase, so a null monitor panics even after the run, when the call would
    // otherwise do nothing.
    if (mon == nullptr) hw::panicf("ui: monitor cannot be nil at SetMonitor");
    switch (UI_PHASE(u)) {
        case Phase::After: return;
        case Phase::Before: {
            std::unique_lock l(u->m);
            // Only the pointer is kept, so the monitor must stay valid for as long as initMonitor
            // can be read.
            u->initMonitor = mon;
            return;
        }
        default: break;
    }
    u->onMain([&] { u->moveToMonitor(mon); });
}

// Gives the position relative to the current monitor's origin, in scaled units. Before the run it
// panics instead of returning a stored value; on a GetPos error or without a monitor it returns
// {0, 0}.
std::pair<int, int> Window::Position() {
    switch (UI_PHASE(u)) {
        case Phase::After: return {0, 0};
        case Phase::Before: hw::panicf("ui: WindowPosition can't be called before the main loop starts");
        default: break;
    }
    std::pair<int, int> out{0, 0};
    u->onMain([&] {
        std::int64_t x, y;
        // While the window is attached to a monitor, its own position is not used; the saved one
        // is reported instead.
        if (u->window->monitor != nullptr) {
            x = u->origWindowPosX, y = u->origWindowPosY;
        } else {
            auto p = u->window->GetPos();
            if (!p) {
                u->setError(p.error());
                return;
            }
            x = p->first, y = p->second;
        }
        Monitor* mon = u->currentMonitor();
        if (mon == nullptr) return;
        // The monitor's origin is subtracted before scaling: x = 3000 on a monitor starting at
        // 1920 with scale 1.5 gives 720. The cast drops any fraction toward zero.
        out = {static_cast<int>((x - mon->minX) / mon->contentScale),
               static_cast<int>((y - mon->minY) / mon->contentScale)};
    });
    return out;
}

void Window::SetPosition(int x, int y) {
    switch (UI_PHASE(u)) {
        case Phase::After: return;
        case Phase::Before: {
            std::unique_lock l(u->m);
            // Stored in scaled units as given; no monitor is consulted yet.
            u->initWindowPositionXInDIP = x;
            u->initWindowPositionYInDIP = y;
            return;
        }
        default: break;
    }
    u->onMain([&] {
        Monitor* mon = u->currentMonitor();
        // Without a current monitor the request is dropped and no error is recorded.
        if (mon != nullptr) u->setWindowPositionInDIP(x, y, mon);
    });
}

std::pair<int, int> Window::Size() {
    switch (UI_PHASE(u)) {
        case Phase::After: return {0, 0};
        case Phase::Before: {
            std::shared_lock l(u->m);
            std::int64_t w = u->initWindowWidthInDIP, h = u->initWindowHeightInDIP;
            // Clamps a copy, so the requested size survives: a width of 1000 under a maximum of
            // 800 reads as 800, and as 1000 again once the limit is lifted. Negative limits are
            // ignored. The maximum is applied last and wins if it is below the minimum.
            if (u->minWindowWidthInDIP >= 0 && w < u->minWindowWidthInDIP) w = u->minWindowWidthInDIP;
            if (u->minWindowHeightInDIP >= 0 && h < u->minWindowHeightInDIP) h = u->minWindowHeightInDIP;
            if (u->maxWindowWidthInDIP >= 0 && w > u->maxWindowWidthInDIP) w = u->maxWindowWidthInDIP;
            if (u->maxWindowHeightInDIP >= 0 && h > u->maxWindowHeightInDIP) h = u->maxWindowHeightInDIP;
            return {static_cast<int>(w), static_cast<int>(h)};
        }
        default: break;
    }
    std::pair<int, int> out{0, 0};
    u->onMain([&] {
        std::shared_lock l(u->m);
        // Reports the stored size rather than asking the window. The lock is taken inside the
        // lambda, on the main thread.
        out = {static_cast<int>(u->origWindowWidthInDIP), static_cast<int>(u->origWindowHeightInDIP)};
    });
    return out;
}

void Window::SetSize(int w, int h) {
    switch (UI_PHASE(u)) {
        case Phase::After: return;
        case Phase::Before: {
            std::unique_lock l(u->m);
            // Stored without clamping; Size applies the limits when it is read.
            u->initWindowWidthInDIP = w;
            u->initWindowHeightInDIP = h;
            return;
        }
        default: break;
    }
    u->onMain([&] {
        // A maximized window keeps its size, and the request is not remembered for later.
        if (*u->window->GetAttrib(winsys::Maximized) == 1) return;
        u->setWindowSizeInDIP(w, h, true);
    });
}

std::tuple<int, int, int, int> Window::SizeLimits() {
    std::shared_lock l(u->m);
    return {static_cast<int>(u->minWindowWidthInDIP), static_cast<int>(u->minWindowHeightInDIP),
            static_cast<int>(u->maxWindowWidthInDIP), static_cast<int>(u->maxWindowHeightInDIP)};
}

void Window::SetSizeLimits(int minw, int minh, int maxw, int maxh) {
    if (UI_PHASE(u) == Phase::After) return;
    {
        std::unique_lock l(u->m);
        // Unchanged limits return early, which spares the trip to the main thread.
        if (u->minWindowWidthInDIP == minw && u->minWindowHeightInDIP == minh && u->maxWindowWidthInDIP == maxw &&
            u->maxWindowHeightInDIP == maxh)
            return;
        u->minWindowWidthInDIP = minw, u->minWindowHeightInDIP = minh;
        u->maxWindowWidthInDIP = maxw, u->maxWindowHeightInDIP = maxh;
    }
    // The new limits are already stored and m is free by now, so the update can read them. Before
    // the run, storing them is all that happens.
    if (UI_PHASE(u) == Phase::During) u->onMain([&] { u->updateWindowSizeLimits(); });
}

// Only stores the images, during the run as well; no window call is made here.
void Window::SetIcon(std::vector<winsys::Image> images) {
    if (UI_PHASE(u) == Phase::After) return;
    std::unique_lock l(u->m);
    u->iconImages = std::move(images);
}

void Window::SetTitle(std::string t) {
    if (UI_PHASE(u) == Phase::After) return;
    {
        std::unique_lock l(u->m);
        // Stored in both phases, because SetDecorated reads it back when decorations are turned
        // on.
        u->title = t;
    }
    if (UI_PHASE(u) == Phase::During) {
        u->onMain([&] {
            if (auto r = u->window->SetTitle(t); !r) u->setError(r.error());
        });
    }
}

void Window::RequestAttention() {
    if (UI_PHASE(u) != Phase::During) return;
    u->onMain([&] {
        if (auto r = u->window->RequestAttention(); !r) u->setError(r.error());
    });
}

bool UserInterface::IsFullscreen() {
    switch (UI_PHASE(this)) {
        case Phase::After: return false;
        case Phase::Before: {
            std::shared_lock l(m);
            return initFullscreen;
        }
        default: break;
    }
    bool v = false;
    onMain([&] { v = isFullscreenMain(); });
    return v;
}

void UserInterface::SetFullscreen(bool v) {
    switch (UI_PHASE(this)) {
        case Phase::After: return;
        case Phase::Before: {
            std::unique_lock l(m);
            initFullscreen = v;
            return;
        }
        default: break;
    }
    onMain([&] {
        // Asking for the current state is a no-op, so the switch is not carried out twice.
        if (isFullscreenMain() != v) setFullscreenMain(v);
    });
}

bool UserInterface::IsFocused() {
    if (UI_PHASE(this) != Phase::During) return false;
    bool v = false;
    onMain([&] { v = *window->GetAttrib(winsys::Focused) == 1; });
    return v;
}

void UserInterface::SetFPSMode(FPSModeType mode) {
    switch (UI_PHASE(this)) {
        case Phase::After: return;
        case Phase::Before: {
            std::unique_lock l(m);
            fpsMode = mode;
            return;
        }
        default: break;
    }
    onMain([&] {
        // The loop may be running before the mode has been set up. Until then the value is only
        // stored, as it is before the run.
        if (fpsModeInited) {
            setFPSModeMain(mode);
        } else {
            std::unique_lock l(m);
            fpsMode = mode;
        }
    });
}

FPSModeType UserInterface::FPSMode() {
    std::unique_lock l(m);
    return fpsMode;
}

void UserInterface::ScheduleFrame() {
    if (UI_PHASE(this) != Phase::During) return;
    // Posted directly from the calling thread, not through onMain.
    if (auto r = winsys::PostEmptyEvent(); !r) setError(r.error());
}

void UserInterface::SetRunnableOnUnfocused(bool v) {
    std::unique_lock l(m);
    runnableOnUnfocused = v;
}

bool UserInterface::IsRunnableOnUnfocused() {
    std::shared_lock l(m);
    return runnableOnUnfocused;
}

// Uses whichever monitor GetMonitor picks, so before the run this is the size of the initial
// monitor, or {0, 0} if there is none.
std::pair<int, int> UserInterface::ScreenSizeInFullscreen() {
    Monitor* mon = GetMonitor();
    if (mon == nullptr) return {0, 0};
    return mon->Size();
}

std::vector<Monitor*> UserInterface::AppendMonitors(std::vector<Monitor*> list) {
    return theMonitors().append(std::move(list));
}

// Outside the run this is the stored initial monitor, which also serves as the fallback when no
// current one is found. The result can still be null, so callers have to check it.
Monitor* UserInterface::GetMonitor() {
    if (UI_PHASE(this) != Phase::During) {
        std::shared_lock l(m);
        return initMonitor;
    }
    Monitor* out = nullptr;
    onMain([&] { out = currentMonitor(); });
    if (out == nullptr) {
        std::shared_lock l(m);
        out = initMonitor;
    }
    return out;
}

}  // namespace drovik::ui
