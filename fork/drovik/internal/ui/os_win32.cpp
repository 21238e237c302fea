// The window layer's Windows part: the monitor under the pointer and the
// monitor holding the window, title-bar-safe positions, the taskbar button,
// the input-method context and the system timer. Every entry point is found
// at first use, so nothing is linked in at build time.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>
#undef CreateWindow
#undef GetProcAddress

#include "fork/drovik/internal/ui/os_win32.hpp"

#include <algorithm>
#include <mutex>

#include "fork/drovik/internal/ui/ui.hpp"
#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {
namespace win32 {
namespace {

// {56FDF344-FD6D-11D0-958A-006097C9A090} and {56FDF342-FD6D-11D0-958A-006097C9A090}.
const GUID clsidTaskbarList = {0x56FDF344, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
const GUID iidITaskbarList = {0x56FDF342, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};

// Signatures must match the system's exactly, calling convention included, since bind casts
// without a check.
struct procs {
    HIMC(WINAPI* immAssociateContext)(HWND, HIMC) = nullptr;
    HRESULT(WINAPI* coCreateInstance)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*) = nullptr;
    HRESULT(WINAPI* coInitializeEx)(LPVOID, DWORD) = nullptr;
    void(WINAPI* coUninitialize)() = nullptr;
    int(WINAPI* getSystemMetrics)(int) = nullptr;
    HMONITOR(WINAPI* monitorFromWindow)(HWND, DWORD) = nullptr;
    BOOL(WINAPI* getMonitorInfoW)(HMONITOR, LPMONITORINFO) = nullptr;
    BOOL(WINAPI* getCursorPos)(LPPOINT) = nullptr;
    UINT(WINAPI* timeBeginPeriodProc)(UINT) = nullptr;
};

// Looks only in the system directory, so a library of the same name beside the program is not
// picked up. The module handle is not released, which keeps the stored pointer valid for the life
// of the process. A missing library or entry point panics rather than leaving a null pointer to be
// called later.
template <class F>
void bind(F& f, const char* lib, const char* name) {
    HMODULE m = ::LoadLibraryExA(lib, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (m == nullptr) hw::panicf("ui: failed to load %s", lib);
    FARPROC p = ::GetProcAddress(m, name);
    if (p == nullptr) hw::panicf("ui: failed to find %s", name);
    f = reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// The table is filled once, on the first call, and the language makes concurrent first callers
// wait for it. All entries are bound together, so one missing function panics at the first use of
// any of them.
const procs& api() {
    static const procs p = [] {
        procs r;
        bind(r.immAssociateContext, "imm32.dll", "ImmAssociateContext");
        bind(r.coCreateInstance, "ole32.dll", "CoCreateInstance");
        bind(r.coInitializeEx, "ole32.dll", "CoInitializeEx");
        bind(r.coUninitialize, "ole32.dll", "CoUninitialize");
        bind(r.getSystemMetrics, "user32.dll", "GetSystemMetrics");
        bind(r.monitorFromWindow, "user32.dll", "MonitorFromWindow");
        bind(r.getMonitorInfoW, "user32.dll", "GetMonitorInfoW");
        bind(r.getCursorPos, "user32.dll", "GetCursorPos");
        bind(r.timeBeginPeriodProc, "winmm.dll", "timeBeginPeriod");
        return r;
    }();
    return p;
}

// ImmAssociateContext answers the previous context, which may be none; only
// a system error code tells a failure.
hw::Result<HIMC> immAssociateContext(HWND h, HIMC c) {
    ::SetLastError(0);
    HIMC prev = api().immAssociateContext(h, c);
    if (prev == nullptr) {
        if (DWORD e = ::GetLastError(); e != 0) {
            return hw::Fail(hw::Errorf("ui: ImmAssociateContext failed: error code: %w", winsys::win32::lastError(e)));
        }
    }
    return prev;
}

}  // namespace

int systemMetrics(int index) { return api().getSystemMetrics(index); }

// Clamps only against the left and top edges; a window may still reach past the right or bottom.
// With left 0, top 0 and a caption of 23, a decorated window asked for at (-40, -10) lands at (0,
// 23).
hw::Result<std::pair<std::int64_t, std::int64_t>> adjustWindowPosition(std::int64_t x, std::int64_t y,
                                                                        std::int64_t left, std::int64_t top,
                                                                        bool decorated,
                                                                        const systemMetricsFunc& metrics) {
    if (!decorated) return std::pair{x, y};
    int caption = metrics(SM_CYCAPTION);
    if (caption == 0) return hw::Fail(hw::Error("ui: GetSystemMetrics returned 0"));
    return std::pair{std::max(x, left), std::max(y, top + caption)};
}

// The outer result carries a real failure, the inner optional a denied read. The last error is
// cleared before the call so that a stale code is not mistaken for this call's.
hw::Result<std::optional<std::pair<std::int64_t, std::int64_t>>> cursorPos() {
    POINT p{};
    ::SetLastError(0);
    if (api().getCursorPos(&p) == 0) {
        DWORD e = ::GetLastError();
        if (e == ERROR_ACCESS_DENIED) return std::optional<std::pair<std::int64_t, std::int64_t>>();
        if (e != 0) return hw::Fail(hw::Errorf("ui: GetCursorPos failed: error code: %w", winsys::win32::lastError(e)));
        return hw::Fail(hw::Error("ui: GetCursorPos failed: returned 0"));
    }
    return std::optional(std::pair<std::int64_t, std::int64_t>{p.x, p.y});
}

}  // namespace win32

// Asks for a timer resolution of 1 ms, which lets the short sleeps that pace frames end close to
// their time. The once flag keeps a second UserInterface from raising the request again.
void startUpOS() {
    static std::once_flag once;
    std::call_once(once, [] { win32::api().timeBeginPeriodProc(1); });
}

// Null means the pointer could not be read or lies on no listed monitor; initializeWinsys then
// takes the primary one.
hw::Result<Monitor*> UserInterface::initialMonitorByOS() {
    auto p = win32::cursorPos();
    if (!p) return hw::Fail(p.error());
    if (!*p) return static_cast<Monitor*>(nullptr);
    return theMonitors().monitorFromPosition((*p)->first, (*p)->second);
}

// Null when there is no native window yet or no listed monitor matches. A failing GetMonitorInfoW
// panics, as this signature has no way to return an error.
Monitor* UserInterface::monitorFromWindowByOS() {
    auto native = window->GetWin32Window();
    if (!native || *native == nullptr) return nullptr;
    // The nearest-monitor flag yields a monitor even for a window lying wholly off the desktop.
    HMONITOR hm = win32::api().monitorFromWindow(static_cast<HWND>(*native), MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{};
    // GetMonitorInfoW reads the size field to tell which structure it was given, so it must be set
    // before the call.
    mi.cbSize = sizeof mi;
    ::SetLastError(0);
    if (win32::api().getMonitorInfoW(hm, &mi) == 0) {
        if (DWORD e = ::GetLastError(); e != 0) {
            hw::panicf("%s", hw::Errorf("ui: GetMonitorInfoW failed: error code: %w", winsys::win32::lastError(e)).Message());
        }
        hw::panicf("ui: GetMonitorInfoW failed: returned 0");
    }
    // The system's monitor handle is not kept in the list, so the match goes by the top-left
    // corner, in desktop coordinates on both sides.
    for (Monitor* m : theMonitors().append({})) {
        if (m->minX == mi.rcMonitor.left && m->minY == mi.rcMonitor.top) return m;
    }
    return nullptr;
}

// Needs a window and a non-null monitor, as both are dereferenced unconditionally.
hw::Result<std::pair<std::int64_t, std::int64_t>> UserInterface::adjustWindowPosition(std::int64_t x, std::int64_t y,
                                                                                       Monitor* m) {
    auto d = window->GetAttrib(winsys::Decorated);
    if (!d) return hw::Fail(d.error());
    return win32::adjustWindowPosition(x, y, m->minX, m->minY, *d == 1);
}

// Removes the window's taskbar button through a COM object that lives only for this call.
hw::Result<void> UserInterface::skipTaskbar() {
    const auto& a = win32::api();
    HRESULT init = a.coInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Already initialised on this thread, in this or another apartment: the
    // object can still be made, and this call owes no uninitialisation.
    bool owns = init == S_OK || init == S_FALSE;
    if (!owns && init != RPC_E_CHANGED_MODE) {
        return hw::Fail(hw::Errorf("ui: CoInitializeEx failed: HRESULT(%d)", static_cast<std::uint32_t>(init)));
    }
    // Each return from here on must run this once, to balance a successful CoInitializeEx.
    auto uninit = [&] {
        if (owns) a.coUninitialize();
    };
    ITaskbarList* list = nullptr;
    HRESULT r = a.coCreateInstance(win32::clsidTaskbarList, nullptr, CLSCTX_SERVER, win32::iidITaskbarList,
                                   reinterpret_cast<void**>(&list));
    if (FAILED(r)) {
        uninit();
        return hw::Fail(hw::Errorf("ui: CoCreateInstance failed: error code: HRESULT(%d)", static_cast<std::uint32_t>(r)));
    }
    // From here a failure is stored instead of returned at once, so that the object is released
    // and COM uninitialised on either outcome. The release comes first, since the object must not
    // outlive the apartment.
    hw::Result<void> result = hw::Ok();
    auto native = window->GetWin32Window();
    if (!native) {
        result = hw::Fail(native.error());
    } else if (HRESULT d = list->DeleteTab(static_cast<HWND>(*native)); FAILED(d)) {
        result = hw::Fail(hw::Errorf("ui: ITaskbarList::DeleteTab failed: HRESULT(%d)", static_cast<std::uint32_t>(d)));
    }
    list->Release();
    uninit();
    return result;
}

// Detaches the input-method context from the new window and keeps the previous one, possibly null,
// in immContext. RestoreIMMContextOnMainThread needs that value to put it back.
hw::Result<void> UserInterface::afterWindowCreation() {
    auto native = window->GetWin32Window();
    if (!native) return hw::Fail(native.error());
    auto prev = win32::immAssociateContext(static_cast<HWND>(*native), nullptr);
    if (!prev) return hw::Fail(prev.error());
    immContext = *prev;
    return hw::Ok();
}

// Succeeds without doing anything while there is no window. The saved context is cleared only
// after it has been attached, so a failed call leaves it in place for another try.
hw::Result<void> UserInterface::RestoreIMMContextOnMainThread() {
    if (window == nullptr) return hw::Ok();
    auto native = window->GetWin32Window();
    if (!native) return hw::Fail(native.error());
    auto prev = win32::immAssociateContext(static_cast<HWND>(*native), static_cast<HIMC>(immContext));
    if (!prev) return hw::Fail(prev.error());
    immContext = nullptr;
    return hw::Ok();
}

}  // namespace drovik::ui
