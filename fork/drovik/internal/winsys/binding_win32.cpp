// The binding layer: every system library is loaded from the system folder on
// first use and every procedure resolved by name on its first call; nothing
// of user32, gdi32, dwmapi, shcore, shell32 or opengl32 is linked. Each
// wrapper clears the last-error value before its call, reads it after, and
// applies its procedure's failure rule.

#include <shellscalingapi.h>

#include <mutex>

#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::winsys::win32 {
namespace {

using native::FailRule;

// Errors are told apart by the address of these objects, not by their text, so a last-error 5 and
// a result code 5 never match each other.
const hw::ErrorCode lastErrorIdentity{"win32 last error"};
const hw::ErrorCode handleErrorIdentity{"win32 result code"};

// A system library, loaded at most once however many threads ask. module and loadError are written
// inside call_once, so they may be read after load() has returned. A failed load is remembered and
// not tried again.
struct library {
    explicit library(const wchar_t* f) : file(f) {}
    const wchar_t* file;
    std::once_flag once;
    HMODULE module = nullptr;
    DWORD loadError = 0;

    HMODULE load() {
        std::call_once(once, [this] {
            module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            // A system without the restricted search refuses the flag: load by
            // the full path in the system directory instead.
            if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
                wchar_t dir[MAX_PATH];
                const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
                // The call gives 0 on failure and the needed size when the buffer is too short, so
                // only a length from 1 to 259 means that dir holds a path.
                if (n > 0 && n < MAX_PATH) {
                    const std::wstring path = std::wstring(dir, n) + L"\\" + file;
                    module = LoadLibraryExW(path.c_str(), nullptr, 0);
                }
            }
            // Must be read before another system call can replace it; loadError is what later
            // messages report.
            if (module == nullptr) loadError = GetLastError();
        });
        return module;
    }
};

// Creating these objects stores the file name and loads nothing.
library dwmapi{L"dwmapi.dll"}, gdi32{L"gdi32.dll"}, kernel32{L"kernel32.dll"}, opengl32{L"opengl32.dll"},
    shcore{L"shcore.dll"}, shell32{L"shell32.dll"}, user32{L"user32.dll"};

std::string fileName(const wchar_t* f) { return narrow(f, wcslen(f)); }

// One procedure, looked up on the first get() and kept. Unlike library::load(), a missing library
// or export panics here, so a procedure that older systems lack must be called only after a
// version check.
template <class F>
struct proc {
    proc(library& l, const char* n) : lib(l), name(n) {}
    library& lib;
    const char* name;
    std::once_flag once;
    F fn = nullptr;

    F get() {
        std::call_once(once, [this] {
            HMODULE m = lib.load();
            if (m == nullptr)
                hw::panicf("winsys: failed to load %s: %s", fileName(lib.file), lastError(lib.loadError).Message());
            // This is the directly linked GetProcAddress; it cannot itself be looked up through
            // this table.
            FARPROC p = ::GetProcAddress(m, name);
            if (p == nullptr)
                hw::panicf("winsys: failed to find %s in %s: %s", name, fileName(lib.file),
                           lastError(GetLastError()).Message());
            // Going through void* avoids a direct cast between two unrelated function pointer
            // types.
            fn = reinterpret_cast<F>(reinterpret_cast<void*>(p));
        });
        return fn;
    }
};

// The type, calling convention included, comes from the SDK declaration inside decltype, which
// does not make the program link against the function. For example, (user32, SetFocus) defines
// pSetFocus, bound to the export "SetFocus".
#define WINSYS_PROC(lib, fn) proc<decltype(&::fn)> p##fn{lib, #fn};
WINSYS_PROC(user32, RegisterClassExW)
WINSYS_PROC(user32, UnregisterClassW)
WINSYS_PROC(user32, GetClassLongPtrW)
WINSYS_PROC(kernel32, GetModuleHandleExW)
WINSYS_PROC(kernel32, TlsAlloc)
WINSYS_PROC(kernel32, TlsFree)
WINSYS_PROC(kernel32, TlsGetValue)
WINSYS_PROC(kernel32, TlsSetValue)
WINSYS_PROC(user32, CreateWindowExW)
WINSYS_PROC(user32, DestroyWindow)
WINSYS_PROC(user32, DefWindowProcW)
WINSYS_PROC(user32, ShowWindow)
WINSYS_PROC(user32, SetWindowPos)
WINSYS_PROC(user32, MoveWindow)
WINSYS_PROC(user32, GetWindowPlacement)
WINSYS_PROC(user32, SetWindowPlacement)
WINSYS_PROC(user32, GetWindowRect)
WINSYS_PROC(user32, GetClientRect)
WINSYS_PROC(user32, AdjustWindowRectEx)
WINSYS_PROC(user32, AdjustWindowRectExForDpi)
WINSYS_PROC(user32, ClientToScreen)
WINSYS_PROC(user32, ScreenToClient)
WINSYS_PROC(user32, OffsetRect)
WINSYS_PROC(user32, PtInRect)
WINSYS_PROC(user32, WindowFromPoint)
WINSYS_PROC(user32, SetWindowTextW)
WINSYS_PROC(user32, GetWindowLongW)
WINSYS_PROC(user32, SetWindowLongW)
WINSYS_PROC(user32, GetLayeredWindowAttributes)
WINSYS_PROC(user32, SetLayeredWindowAttributes)
WINSYS_PROC(user32, BringWindowToTop)
WINSYS_PROC(user32, SetForegroundWindow)
WINSYS_PROC(user32, SetFocus)
WINSYS_PROC(user32, GetActiveWindow)
WINSYS_PROC(user32, IsIconic)
WINSYS_PROC(user32, IsZoomed)
WINSYS_PROC(user32, IsWindowVisible)
WINSYS_PROC(user32, FlashWindow)
WINSYS_PROC(user32, ChangeWindowMessageFilterEx)
WINSYS_PROC(shell32, DragAcceptFiles)
WINSYS_PROC(shell32, DragQueryFileW)
WINSYS_PROC(shell32, DragQueryPoint)
WINSYS_PROC(shell32, DragFinish)
WINSYS_PROC(user32, LoadCursorW)
WINSYS_PROC(user32, LoadImageW)
proc<decltype(&::CreateCursor)> pCreateCursor{user32, "CreateCursor"};
WINSYS_PROC(user32, CreateIconIndirect)
WINSYS_PROC(user32, DestroyCursor)
WINSYS_PROC(user32, DestroyIcon)
WINSYS_PROC(user32, SetCursor)
WINSYS_PROC(user32, SendMessageW)
WINSYS_PROC(user32, GetCursorPos)
WINSYS_PROC(user32, SetCursorPos)
WINSYS_PROC(user32, ClipCursor)
WINSYS_PROC(user32, SetCapture)
WINSYS_PROC(user32, ReleaseCapture)
WINSYS_PROC(user32, TrackMouseEvent)
WINSYS_PROC(user32, GetDC)
WINSYS_PROC(user32, ReleaseDC)
WINSYS_PROC(gdi32, CreateBitmap)
WINSYS_PROC(gdi32, CreateDIBSection)
WINSYS_PROC(gdi32, CreateRectRgn)
WINSYS_PROC(gdi32, DeleteObject)
WINSYS_PROC(gdi32, GetDeviceCaps)
WINSYS_PROC(gdi32, ChoosePixelFormat)
WINSYS_PROC(gdi32, DescribePixelFormat)
WINSYS_PROC(gdi32, SetPixelFormat)
WINSYS_PROC(gdi32, SwapBuffers)
WINSYS_PROC(dwmapi, DwmIsCompositionEnabled)
WINSYS_PROC(dwmapi, DwmGetColorizationColor)
WINSYS_PROC(dwmapi, DwmEnableBlurBehindWindow)
WINSYS_PROC(dwmapi, DwmFlush)
WINSYS_PROC(user32, EnumDisplayDevicesW)
WINSYS_PROC(user32, EnumDisplayMonitors)
WINSYS_PROC(user32, EnumDisplaySettingsW)
WINSYS_PROC(user32, EnumDisplaySettingsExW)
WINSYS_PROC(user32, ChangeDisplaySettingsExW)
WINSYS_PROC(user32, GetMonitorInfoW)
WINSYS_PROC(user32, MonitorFromWindow)
WINSYS_PROC(user32, SystemParametersInfoW)
WINSYS_PROC(kernel32, SetThreadExecutionState)
WINSYS_PROC(user32, SetProcessDPIAware)
WINSYS_PROC(shcore, SetProcessDpiAwareness)
WINSYS_PROC(user32, SetProcessDpiAwarenessContext)
WINSYS_PROC(shcore, GetDpiForMonitor)
WINSYS_PROC(user32, GetDpiForWindow)
WINSYS_PROC(user32, GetSystemMetrics)
WINSYS_PROC(user32, GetSystemMetricsForDpi)
WINSYS_PROC(user32, EnableNonClientDpiScaling)
WINSYS_PROC(user32, RegisterRawInputDevices)
WINSYS_PROC(user32, GetRawInputData)
WINSYS_PROC(user32, RegisterDeviceNotificationW)
WINSYS_PROC(user32, UnregisterDeviceNotification)
WINSYS_PROC(user32, PeekMessageW)
WINSYS_PROC(user32, TranslateMessage)
WINSYS_PROC(user32, DispatchMessageW)
WINSYS_PROC(user32, PostMessageW)
WINSYS_PROC(user32, WaitMessage)
WINSYS_PROC(user32, GetMessageTime)
WINSYS_PROC(user32, GetKeyState)
WINSYS_PROC(user32, MapVirtualKeyW)
WINSYS_PROC(user32, ToUnicode)
WINSYS_PROC(opengl32, wglCreateContext)
WINSYS_PROC(opengl32, wglDeleteContext)
WINSYS_PROC(opengl32, wglMakeCurrent)
WINSYS_PROC(opengl32, wglShareLists)
WINSYS_PROC(opengl32, wglGetProcAddress)
WINSYS_PROC(opengl32, wglGetCurrentContext)
WINSYS_PROC(opengl32, wglGetCurrentDC)
#undef WINSYS_PROC

// Calls a bound procedure with the last-error value cleared before and read after.
template <class F, class... A>
auto call(proc<F>& p, DWORD& err, A... args) {
    // The lookup must come before the clear: loading a library or finding an export can set the
    // last-error value itself.
    F f = p.get();
    // Several procedures return zero both on failure and as a real result. Without the clear, an
    // error left by an earlier call would look like this one's.
    SetLastError(0);
    auto r = f(args...);
    err = GetLastError();
    return r;
}

// The same for a call whose result alone tells its outcome: the value is
// still cleared and read, as for every call the layer makes.
template <class F, class... A>
decltype(auto) raw(proc<F>& p, A... args) {
    F f = p.get();
    SetLastError(0);
    // The destructor runs after f has returned, which lets one return statement serve both void
    // procedures and those with a value.
    struct readAfter {
        ~readAfter() { (void)GetLastError(); }
    } after;
    return f(args...);
}

// Widens a result to 64 bits for the failure test. Signed types are sign-extended: a LONG of -1
// becomes 0xFFFFFFFFFFFFFFFF, while a DWORD of 0xFFFFFFFF becomes 0x00000000FFFFFFFF.
template <class R>
std::uint64_t word(R r) {
    if constexpr (std::is_pointer_v<R>) {
        return reinterpret_cast<std::uintptr_t>(r);
    } else {
        return static_cast<std::uint64_t>(r);
    }
}

// The result word by the rule; the wrapper's error on failure.
template <class R>
// err is read by reference: the call that sets it is a sibling argument.
// `format` is the whole failure text, the cause at %w.
hw::Result<R> by(FailRule rule, std::string_view format, R r, const DWORD& err) {
    if (!native::callFailed(rule, word(r), err)) return r;
    // An HRESULT carries its own error code, so the cause comes from the result and not from err.
    // The cast undoes the sign extension: 0xFFFFFFFF80004005 goes back to 0x80004005.
    if (rule == FailRule::HR) return hw::Fail(callError(format, handleError(static_cast<std::uint32_t>(word(r)))));
    return hw::Fail(callError(format, lastError(err)));
}

// For calls whose value means nothing beyond success. err stays a reference for the same reason as
// in by.
template <class R>
hw::Result<void> byVoid(FailRule rule, std::string_view format, R r, const DWORD& err) {
    auto v = by(rule, format, r, err);
    if (!v) return hw::Fail(v.error());
    return hw::Ok();
}

// A text argument as NUL-terminated UTF-16; empty gives null where asked.
struct wtext {
    std::wstring s;
    // A flag instead of a stored pointer: get() takes the address when asked, so moving the struct
    // cannot leave a pointer to an old buffer. The object itself must outlive the call that uses
    // the pointer.
    bool null = false;
    const wchar_t* get() const { return null ? nullptr : s.c_str(); }
};
wtext text(std::wstring_view v, bool emptyIsNull, const char* fatal) {
    // The system stops reading at the first NUL and would silently use a shortened text.
    if (v.find(L'\0') != std::wstring_view::npos) hw::panicf("%s", fatal);
    return wtext{std::wstring(v), emptyIsNull && v.empty()};
}

const char* const deviceNameFatal = "winsys: device name must not include a NUL character";

}  // namespace

// ---- errors ----

hw::Error lastError(DWORD code) {
    // The code comes in as a parameter because the calls below can change the thread's last-error
    // value.
    wchar_t* buf = nullptr;
    // With the allocate flag the system creates the buffer and stores its address in buf, hence
    // the cast; LocalFree releases it. Ignoring inserts leaves marks such as %1 in the text, as
    // there are no arguments to fill them.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string msg = n > 0 && buf != nullptr ? narrow(buf, n) : "";
    if (buf != nullptr) LocalFree(buf);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' ')) msg.pop_back();
    // Reached when the system has no text for the code or only white space was left after
    // trimming; code 5 would then read "Errno 5".
    if (msg.empty()) msg = hw::Sprintf("Errno %d", static_cast<unsigned long long>(code));
    return hw::Error(msg, &lastErrorIdentity, static_cast<long long>(code));
}

// The code is printed as an unsigned decimal, so 0x80004005 reads HANDLE(2147500037). It is stored
// unsigned too, which is how hasHandleError compares it.
hw::Error handleError(std::uint32_t code) {
    return hw::Error(hw::Sprintf("HANDLE(%d)", static_cast<unsigned long long>(code)), &handleErrorIdentity,
                     static_cast<long long>(code));
}

// The cause goes in at %w, which keeps it in the chain that chainHas walks.
hw::Error callError(std::string_view format, hw::Error cause) { return hw::Errorf(format, cause); }

namespace {
// Looks at the error and each cause below it, so a code is still found after callers have wrapped
// the error in more text. Identity and value must match on the same link.
bool chainHas(const hw::Error& e, const hw::ErrorCode& id, long long value) {
    for (const hw::Error* c = &e; c != nullptr; c = c->Cause()) {
        if (c->Code() == &id && c->Value() == value) return true;
    }
    return false;
}
}  // namespace

bool hasLastError(const hw::Error& e, DWORD code) { return chainHas(e, lastErrorIdentity, code); }
bool hasHandleError(const hw::Error& e, std::uint32_t code) { return chainHas(e, handleErrorIdentity, code); }

// Applies the same rules to a call made elsewhere, whose result word and last-error value were
// saved in r. The name fn only goes into the failure text.
hw::Result<std::uintptr_t> checked(FailRule rule, std::string_view fn, rawCall r) {
    const std::string format = "winsys: " + std::string(fn) + " failed: %w";
    return by(rule, format, r.result, r.lastError);
}

// ---- versions ----

namespace {
library ntdll{L"ntdll.dll"};
// RtlVerifyVersionInfo compares with the real system version, whereas VerifyVersionInfoW is
// affected by the program's manifest. The types are spelled out here instead of being taken from a
// declaration.
proc<LONG(WINAPI*)(OSVERSIONINFOEXW*, ULONG, ULONGLONG)> pRtlVerifyVersionInfo{ntdll, "RtlVerifyVersionInfo"};
proc<ULONGLONG(WINAPI*)(ULONGLONG, DWORD, BYTE)> pVerSetConditionMask{kernel32, "VerSetConditionMask"};

// Whether the running system is at least the record's version in the three
// fields named, each compared greater-or-equal.
bool verifyAtLeast(OSVERSIONINFOEXW& info, DWORD a, DWORD b, DWORD c, ULONG typeMask) {
    ULONGLONG mask = 0;
    // Each call returns the mask with one more condition added, so its result has to be fed into
    // the next.
    for (DWORD field : {a, b, c}) mask = pVerSetConditionMask.get()(mask, field, VER_GREATER_EQUAL);
    // Zero is the success status, meaning that the system meets the conditions.
    return pRtlVerifyVersionInfo.get()(&info, typeMask, mask) == 0;
}
}  // namespace

// The fields are compared in order of weight, and a greater major version settles it: asking for
// 6.1 on a 10.0 system gives true although the minor version 0 is less than 1.
bool isWindowsVersionOrGreater(WORD major, WORD minor, WORD servicePackMajor) {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    info.wServicePackMajor = servicePackMajor;
    return verifyAtLeast(info, VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR,
                         VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR);
}

// Later releases kept version 10.0, so they are told apart by build number alone.
bool isWindows10BuildOrGreater(WORD build) {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwMajorVersion = 10;
    info.dwMinorVersion = 0;
    info.dwBuildNumber = build;
    return verifyAtLeast(info, VER_MAJORVERSION, VER_MINORVERSION, VER_BUILDNUMBER,
                         VER_MAJORVERSION | VER_MINORVERSION | VER_BUILDNUMBER);
}

// The system's internal numbers differ from its product names: XP is 5.1, Vista 6.0, Windows 7 is
// 6.1, Windows 8 is 6.2 and 8.1 is 6.3.
bool IsWindowsXPOrGreater() { return isWindowsVersionOrGreater(5, 1, 0); }
bool IsWindowsVistaOrGreater() { return isWindowsVersionOrGreater(6, 0, 0); }
bool IsWindows7OrGreater() { return isWindowsVersionOrGreater(6, 1, 0); }
bool IsWindows8OrGreater() { return isWindowsVersionOrGreater(6, 2, 0); }
bool IsWindows8Point1OrGreater() { return isWindowsVersionOrGreater(6, 3, 0); }
// Build 0 accepts every build of 10.0.
bool IsWindows10OrGreater() { return isWindows10BuildOrGreater(0); }
bool IsWindows10AnniversaryUpdateOrGreater() { return isWindows10BuildOrGreater(14393); }
bool IsWindows10CreatorsUpdateOrGreater() { return isWindows10BuildOrGreater(15063); }

// ---- text ----

std::wstring widen(std::string_view s) {
    // The conversion treats a length of zero as an error, so empty text has to leave here.
    if (s.empty()) return {};
    // The first pass counts, the second fills. The length is passed explicitly, so s needs no
    // terminator and the count includes none: the two UTF-8 bytes of "é" give n = 1.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// The reverse of widen, with n in UTF-16 units and not bytes: one unit of L"é" gives two bytes.
// The text must hold n units; a terminator is not looked for.
std::string narrow(const wchar_t* s, std::size_t n) {
    if (n == 0) return {};
    int len = WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(n), out.data(), len, nullptr, nullptr);
    return out;
}

// ---- wrappers ----

hw::Result<HMODULE> _GetModuleHandleExW(DWORD flags, const void* address) {
    DWORD e = 0;
    HMODULE m = nullptr;
    // The parameter is declared as a name, but with the from-address flag the system reads it as
    // an address inside the wanted module. Without that flag it would be taken as text.
    BOOL r = call(pGetModuleHandleExW, e, flags, static_cast<LPCWSTR>(address), &m);
    if (auto v = by(FailRule::ONE, "winsys: GetModuleHandleExW failed: %w", r, e); !v) return hw::Fail(v.error());
    return m;
}

hw::Result<HMODULE> _GetModuleHandleExW(DWORD flags, std::wstring_view name) {
    // An empty name becomes null, which asks for the module of the program's own executable.
    auto n = text(name, true, "winsys: module name must not include a NUL character");
    DWORD e = 0;
    HMODULE m = nullptr;
    BOOL r = call(pGetModuleHandleExW, e, flags, n.get(), &m);
    if (auto v = by(FailRule::ONE, "winsys: GetModuleHandleExW failed: %w", r, e); !v) return hw::Fail(v.error());
    return m;
}

hw::Result<DWORD> _TlsAlloc() {
    DWORD e = 0;
    DWORD i = call(pTlsAlloc, e);
    return by(FailRule::ALLONES, "winsys: TlsAlloc failed: %w", i, e);
}

hw::Result<void> _TlsFree(DWORD index) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: TlsFree failed: %w", call(pTlsFree, e, index), e);
}

// A slot that was never set also gives null, so the value alone cannot show a failure; the
// last-error value has to be judged with it.
hw::Result<void*> _TlsGetValue(DWORD index) {
    DWORD e = 0;
    return by(FailRule::ZW, "winsys: TlsGetValue failed: %w", call(pTlsGetValue, e, index), e);
}

hw::Result<void> _TlsSetValue(DWORD index, void* value) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: TlsSetValue failed: %w", call(pTlsSetValue, e, index, value), e);
}

// The result is a 16-bit atom, which word() zero-extends before the test.
hw::Result<ATOM> _RegisterClassExW(const WNDCLASSEXW& wc) {
    DWORD e = 0;
    ATOM a = call(pRegisterClassExW, e, &wc);
    return by(FailRule::ATOM, "winsys: RegisterClassExW failed: %w", a, e);
}

hw::Result<void> _UnregisterClassW(std::wstring_view name, HINSTANCE instance) {
    auto n = text(name, true, "winsys: class name must not include a NUL character");
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: UnregisterClassW failed: %w", call(pUnregisterClassW, e, n.get(), instance),
                  e);
}

hw::Result<ULONG_PTR> _GetClassLongPtrW(HWND w, int index) {
    DWORD e = 0;
    return by(FailRule::ZN, "winsys: GetClassLongPtrW failed: %w", call(pGetClassLongPtrW, e, w, index), e);
}

hw::Result<HWND> _CreateWindowExW(DWORD exStyle, std::wstring_view cls, std::wstring_view title, DWORD style, int x,
                                  int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  void* param) {
    // Both texts are named locals so that their pointers stay valid throughout the call.
    auto c = text(cls, true, "winsys: class name msut not include a NUL character");
    auto t = text(title, true, "winsys: window name msut not include a NUL character");
    DWORD e = 0;
    // The system sends the first messages, such as WM_NCCREATE and WM_CREATE, before this call
    // returns. The window procedure therefore runs before the caller has the handle and can reach
    // param through the creation record.
    HWND h = call(pCreateWindowExW, e, exStyle, c.get(), t.get(), style, x, y, width, height, parent, menu, instance,
                  param);
    return by(FailRule::ZN, "winsys: CreateWindowExW failed: %w", h, e);
}

// Only the thread that created the window can destroy it, and WM_DESTROY is handled before the
// call returns.
hw::Result<void> _DestroyWindow(HWND w) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: DestroyWindow failed: %w", call(pDestroyWindow, e, w), e);
}

// The result depends on the message and zero is an ordinary answer, so there is no failure to test
// for.
LRESULT _DefWindowProcW(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return raw(pDefWindowProcW, w, msg, wp, lp); }
// ShowWindow returns whether the window was visible before, not whether the call worked, so the
// result is dropped.
void _ShowWindow(HWND w, int cmd) { raw(pShowWindow, w, cmd); }

hw::Result<void> _SetWindowPos(HWND w, HWND after, int x, int y, int cx, int cy, UINT flags) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: SetWindowPos failed: %w",
                  call(pSetWindowPos, e, w, after, x, y, cx, cy, flags), e);
}

hw::Result<void> _MoveWindow(HWND w, int x, int y, int cx, int cy, bool repaint) {
    DWORD e = 0;
    BOOL r = call(pMoveWindow, e, w, x, y, cx, cy, repaint ? TRUE : FALSE);
    if (native::callFailed(FailRule::Z32, word(r), e)) return hw::Fail(hw::Errorf("winsys: MoveWindow: %w", lastError(e)));
    return hw::Ok();
}

hw::Result<WINDOWPLACEMENT> _GetWindowPlacement(HWND w) {
    WINDOWPLACEMENT wp{};
    // The record is declared with a trailing device rectangle.
    wp.length = 60;
    DWORD e = 0;
    BOOL r = call(pGetWindowPlacement, e, w, &wp);
    if (auto v = by(FailRule::Z32, "winsys: GetWindowPlacement failed: %w", r, e); !v) return hw::Fail(v.error());
    return wp;
}

hw::Result<void> _SetWindowPlacement(HWND w, const WINDOWPLACEMENT& wp) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: SetWindowPlacement failed: %w", call(pSetWindowPlacement, e, w, &wp), e);
}

// The rectangle is in screen coordinates and includes the window's frame.
hw::Result<RECT> _GetWindowRect(HWND w) {
    RECT rc{};
    DWORD e = 0;
    BOOL r = call(pGetWindowRect, e, w, &rc);
    if (auto v = by(FailRule::ZN, "winsys: GetWindowRect failed: %w", r, e); !v) return hw::Fail(v.error());
    return rc;
}

// The origin of a client rectangle is always (0, 0), so right and bottom are its width and height.
hw::Result<RECT> _GetClientRect(HWND w) {
    RECT rc{};
    DWORD e = 0;
    BOOL r = call(pGetClientRect, e, w, &rc);
    if (auto v = by(FailRule::Z32, "winsys: GetClientRect failed: %w", r, e); !v) return hw::Fail(v.error());
    return rc;
}

// rc is both input and output: it comes in as the wanted client area and leaves as the window
// rectangle around it. Calling again with the same rc would add the frame twice.
hw::Result<void> _AdjustWindowRectEx(RECT& rc, DWORD style, bool menu, DWORD exStyle) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: AdjustWindowRectEx failed: %w",
                  call(pAdjustWindowRectEx, e, &rc, style, menu, exStyle), e);
}

// The export came with the Windows 10 Anniversary Update. On an older system the lookup panics, so
// test IsWindows10AnniversaryUpdateOrGreater first and otherwise use _AdjustWindowRectEx.
hw::Result<void> _AdjustWindowRectExForDpi(RECT& rc, DWORD style, bool menu, DWORD exStyle, UINT dpi) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: AdjustWindowRectExForDpi failed: %w",
                  call(pAdjustWindowRectExForDpi, e, &rc, style, menu, exStyle, dpi), e);
}

// The point is converted in place, so the client coordinates are gone after success.
hw::Result<void> _ClientToScreen(HWND w, POINT& p) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: ClientToScreen failed: %w", call(pClientToScreen, e, w, &p), e);
}

hw::Result<void> _ScreenToClient(HWND w, POINT& p) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: ScreenToClient failed: %w", call(pScreenToClient, e, w, &p), e);
}

void _OffsetRect(RECT& r, int dx, int dy) { raw(pOffsetRect, &r, dx, dy); }
bool _PtInRect(const RECT& r, POINT p) { return raw(pPtInRect, &r, p) != 0; }
HWND _WindowFromPoint(POINT p) { return raw(pWindowFromPoint, p); }

hw::Result<void> _SetWindowTextW(HWND w, std::wstring_view s) {
    // Empty text stays an empty string here and is not turned into null, so it clears the title.
    auto t = text(s, false, "winsys: str must not include a NUL character");
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: SetWindowTextW failed: %w", call(pSetWindowTextW, e, w, t.get()), e);
}

// Zero can be the stored value as well as the sign of a failure; the cleared last-error value is
// what makes the two distinguishable.
hw::Result<LONG> _GetWindowLongW(HWND w, int index) {
    DWORD e = 0;
    return by(FailRule::Z32, "winsys: GetWindowLongW failed: %w", call(pGetWindowLongW, e, w, index), e);
}

// The result is the previous value, which may rightly be zero. The system's contract asks for the
// last error to be cleared beforehand in that case, and call does so.
hw::Result<LONG> _SetWindowLongW(HWND w, int index, LONG value) {
    DWORD e = 0;
    return by(FailRule::Z32, "winsys: SetWindowLongW failed: %w", call(pSetWindowLongW, e, w, index, value), e);
}

// The query fails for a window whose attributes were never set through
// _SetLayeredWindowAttributes.
hw::Result<layeredAttributes> _GetLayeredWindowAttributes(HWND w) {
    layeredAttributes a;
    DWORD e = 0;
    BOOL r = call(pGetLayeredWindowAttributes, e, w, &a.key, &a.alpha, &a.flags);
    if (auto v = by(FailRule::Z32, "winsys: GetLayeredWindowAttributes failed: %w", r, e); !v)
        return hw::Fail(v.error());
    return a;
}

hw::Result<void> _SetLayeredWindowAttributes(HWND w, COLORREF key, BYTE alpha, DWORD flags) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: SetLayeredWindowAttributes failed: %w",
                  call(pSetLayeredWindowAttributes, e, w, key, alpha, flags), e);
}

hw::Result<void> _BringWindowToTop(HWND w) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: BringWindowToTop failed: %w", call(pBringWindowToTop, e, w), e);
}

// The system may refuse to change the foreground window, and that refusal is not reported to the
// caller.
void _SetForegroundWindow(HWND w) { raw(pSetForegroundWindow, w); }

// The result is the window that had the focus before. Null can simply mean that none had it, so
// the last-error value matters here too.
hw::Result<HWND> _SetFocus(HWND w) {
    DWORD e = 0;
    return by(FailRule::ZW, "winsys: SetFocus failed: %w", call(pSetFocus, e, w), e);
}

// Null when the active window does not belong to the calling thread's message queue.
HWND _GetActiveWindow() { return raw(pGetActiveWindow); }
bool _IsIconic(HWND w) { return raw(pIsIconic, w) != 0; }
bool _IsZoomed(HWND w) { return raw(pIsZoomed, w) != 0; }
bool _IsWindowVisible(HWND w) { return raw(pIsWindowVisible, w) != 0; }
// Returns whether the window was shown as active before the call, not success.
bool _FlashWindow(HWND w, bool invert) { return raw(pFlashWindow, w, invert ? TRUE : FALSE) != 0; }

hw::Result<void> _ChangeWindowMessageFilterEx(HWND w, UINT msg, DWORD action) {
    DWORD e = 0;
    // The null argument is the optional record in which the system would explain the outcome.
    return byVoid(FailRule::Z32, "winsys: ChangeWindowMessageFilterEx failed: %w",
                  call(pChangeWindowMessageFilterEx, e, w, msg, action, nullptr), e);
}

void _DragAcceptFiles(HWND w, bool accept) { raw(pDragAcceptFiles, w, accept ? TRUE : FALSE); }

// With a null or empty buffer the call returns the length of the name in characters, without the
// terminator; index 0xFFFFFFFF returns the number of files. The buffer needs room for the
// terminator: a name of 10 characters takes 11.
UINT _DragQueryFileW(HDROP drop, UINT index, std::vector<wchar_t>* buffer) {
    wchar_t* data = buffer != nullptr && !buffer->empty() ? buffer->data() : nullptr;
    UINT n = data != nullptr ? static_cast<UINT>(buffer->size()) : 0;
    return raw(pDragQueryFileW, drop, index, data, n);
}

// False means that the drop happened outside the client area, which is not an error.
bool _DragQueryPoint(HDROP drop, POINT& p) {
    p = POINT{};
    return raw(pDragQueryPoint, drop, &p) != 0;
}

// Frees the memory behind the drop handle, so names and point must be read before this.
void _DragFinish(HDROP drop) { raw(pDragFinish, drop); }

hw::Result<HCURSOR> _LoadCursorW(HINSTANCE instance, int resource) {
    DWORD e = 0;
    // MAKEINTRESOURCEW packs the number into the pointer argument, where the system recognises it
    // as an identifier instead of text. The cursor that comes back is shared and must not go to
    // _DestroyCursor.
    HCURSOR c = call(pLoadCursorW, e, instance, MAKEINTRESOURCEW(resource));
    if (c == nullptr) return hw::Fail(hw::Errorf("winsys: LoadCursorW: %w", lastError(e)));
    return c;
}

// Who releases the image depends on flags: one loaded with LR_SHARED belongs to the system, others
// must be destroyed by the caller.
hw::Result<HANDLE> _LoadImageW(HINSTANCE instance, int resource, UINT type, int cx, int cy, UINT flags) {
    DWORD e = 0;
    HANDLE h = call(pLoadImageW, e, instance, MAKEINTRESOURCEW(resource), type, cx, cy, flags);
    if (h == nullptr) return hw::Fail(hw::Errorf("winsys: LoadImageW: %w", lastError(e)));
    return h;
}

hw::Result<HCURSOR> _CreateCursor(HINSTANCE instance, int xhot, int yhot, int w, int h, const void* andPlane,
                                  const void* xorPlane) {
    DWORD e = 0;
    return by(FailRule::ZW, "winsys: CreateCursor failed: %w",
              call(pCreateCursor, e, instance, xhot, yhot, w, h, andPlane, xorPlane), e);
}

hw::Result<HICON> _CreateIconIndirect(const ICONINFO& info) {
    DWORD e = 0;
    // The procedure takes a pointer to a mutable record, so it gets a copy. It also copies the
    // bitmaps; the caller still owns those in info and has to delete them.
    ICONINFO copy = info;
    return by(FailRule::ZN, "winsys: CreateIconIndirect failed: %w", call(pCreateIconIndirect, e, &copy), e);
}

hw::Result<void> _DestroyCursor(HCURSOR c) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: DestroyCursor failed: %w", call(pDestroyCursor, e, c), e);
}

hw::Result<void> _DestroyIcon(HICON i) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: DestroyIcon failed: %w", call(pDestroyIcon, e, i), e);
}

void _SetCursor(HCURSOR c) { raw(pSetCursor, c); }
// Waits until the window procedure has handled the message. The answer is dropped, so this does
// not suit messages sent to ask for a value.
void _SendMessageW(HWND w, UINT msg, WPARAM wp, LPARAM lp) { raw(pSendMessageW, w, msg, wp, lp); }

hw::Result<POINT> _GetCursorPos() {
    POINT p{};
    DWORD e = 0;
    BOOL r = call(pGetCursorPos, e, &p);
    if (auto v = by(FailRule::Z32, "winsys: GetCursorPos failed: %w", r, e); !v) return hw::Fail(v.error());
    return p;
}

hw::Result<void> _SetCursorPos(int x, int y) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: SetCursorPos failed: %w", call(pSetCursorPos, e, x, y), e);
}

// Null lifts the restriction and lets the cursor move over the whole screen again.
hw::Result<void> _ClipCursor(const RECT* r) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: ClipCursor failed: %w", call(pClipCursor, e, r), e);
}

void _SetCapture(HWND w) { raw(pSetCapture, w); }

hw::Result<void> _ReleaseCapture() {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: ReleaseCapture failed: %w", call(pReleaseCapture, e), e);
}

// The record goes to the system as it is, so the caller must have filled in cbSize.
hw::Result<void> _TrackMouseEvent(TRACKMOUSEEVENT& t) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: TrackMouseEvent failed: %w", call(pTrackMouseEvent, e, &t), e);
}

// Pair each success with a _ReleaseDC for the same window. A null window gives the context of the
// whole screen.
hw::Result<HDC> _GetDC(HWND w) {
    DWORD e = 0;
    return by(FailRule::ZN, "winsys: GetDC failed: %w", call(pGetDC, e, w), e);
}

void _ReleaseDC(HWND w, HDC dc) { raw(pReleaseDC, w, dc); }

hw::Result<HBITMAP> _CreateBitmap(int w, int h, UINT planes, UINT bits, const void* data) {
    DWORD e = 0;
    return by(FailRule::ZN, "winsys: CreateBitmap failed: %w", call(pCreateBitmap, e, w, h, planes, bits, data), e);
}

hw::Result<HBITMAP> _CreateDIBSection(HDC dc, const BITMAPV5HEADER& header, UINT usage, void** bits) {
    DWORD e = 0;
    *bits = nullptr;
    // A V5 header starts with the same fields as the plain one, and its size field tells the
    // system which it is, so the cast is allowed. With no section handle the system allocates the
    // pixel memory, and *bits stays valid only until the bitmap is deleted.
    HBITMAP b = call(pCreateDIBSection, e, dc, reinterpret_cast<const BITMAPINFO*>(&header), usage, bits,
                     static_cast<HANDLE>(nullptr), static_cast<DWORD>(0));
    return by(FailRule::ZN, "winsys: CreateDIBSection failed: %w", b, e);
}

hw::Result<HRGN> _CreateRectRgn(int l, int t, int r, int b) {
    DWORD e = 0;
    return by(FailRule::ZN, "winsys: CreateRectRgn failed: %w", call(pCreateRectRgn, e, l, t, r, b), e);
}

// An object still selected into a device context must be selected out before it is deleted.
hw::Result<void> _DeleteObject(HGDIOBJ o) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: DeleteObject failed: %w", call(pDeleteObject, e, o), e);
}

int _GetDeviceCaps(HDC dc, int index) { return raw(pGetDeviceCaps, dc, index); }

// Formats are numbered from 1, which leaves 0 free to mean failure.
hw::Result<int> _ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR& pfd) {
    DWORD e = 0;
    return by(FailRule::Z32, "winsys: ChoosePixelFormat failed: %w", call(pChoosePixelFormat, e, dc, &pfd), e);
}

// The result is the highest format number, so a null pfd can be used just to count the formats; 40
// is the byte size of the record.
hw::Result<int> _DescribePixelFormat(HDC dc, int format, PIXELFORMATDESCRIPTOR* pfd) {
    DWORD e = 0;
    return by(FailRule::Z32, "winsys: DescribePixelFormat failed: %w",
              call(pDescribePixelFormat, e, dc, format, 40u, pfd), e);
}

// A window's pixel format can be set only once; choosing another one takes a new window.
hw::Result<void> _SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR& pfd) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: SetPixelFormat failed: %w", call(pSetPixelFormat, e, dc, format, &pfd), e);
}

hw::Result<void> _SwapBuffers(HDC dc) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: SwapBuffers failed: %w", call(pSwapBuffers, e, dc), e);
}

// The DWM calls return an HRESULT, and the answer itself arrives through an out parameter. Hence
// the HR rule, which takes the cause from the result.
hw::Result<bool> _DwmIsCompositionEnabled() {
    BOOL on = FALSE;
    DWORD e = 0;
    HRESULT r = call(pDwmIsCompositionEnabled, e, &on);
    if (auto v = by(FailRule::HR, "winsys: DwmIsCompositionEnabled failed: %w", r, e); !v) return hw::Fail(v.error());
    return on != 0;
}

hw::Result<colorization> _DwmGetColorizationColor() {
    colorization c;
    // The system writes a four-byte BOOL, so it needs a variable of that type before conversion to
    // c.opaque.
    BOOL opaque = FALSE;
    DWORD e = 0;
    HRESULT r = call(pDwmGetColorizationColor, e, &c.color, &opaque);
    if (auto v = by(FailRule::HR, "winsys: DwmGetColorizationColor failed: %w", r, e); !v) return hw::Fail(v.error());
    c.opaque = opaque != 0;
    return c;
}

hw::Result<void> _DwmEnableBlurBehindWindow(HWND w, const DWM_BLURBEHIND& bb) {
    DWORD e = 0;
    return byVoid(FailRule::HR, "winsys: DwmEnableBlurBehindWindow failed: %w",
                  call(pDwmEnableBlurBehindWindow, e, w, &bb), e);
}

// Blocks until the compositor has presented the pending updates.
hw::Result<void> _DwmFlush() {
    DWORD e = 0;
    return byVoid(FailRule::HR, "winsys: DwmFlush failed: %w", call(pDwmFlush, e), e);
}

bool _EnumDisplayDevicesW(std::wstring_view device, DWORD index, DWORD flags, DISPLAY_DEVICEW& out) {
    auto d = text(device, true, deviceNameFatal);
    out = DISPLAY_DEVICEW{};
    // The system checks this size before filling the record, so it must be set after the zeroing:
    // 4 + 64 + 256 + 4 + 256 + 256 bytes make 840.
    out.cb = 840;
    DWORD e = 0;
    // A zero result is also how an enumeration ends, so it gives false and not an error. Callers
    // count index up from 0 until then.
    if (call(pEnumDisplayDevicesW, e, d.get(), index, &out, flags) != 0) return true;
    // Leaves nothing of a failed call in the record; cb is zero again as well.
    out = DISPLAY_DEVICEW{};
    return false;
}

// The callback runs inside this call, so data may point to the caller's locals. It must return
// TRUE for the enumeration to go on.
hw::Result<void> _EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: EnumDisplayMonitors failed: %w",
                  call(pEnumDisplayMonitors, e, dc, clip, callback, data), e);
}

bool _EnumDisplaySettingsW(std::wstring_view device, DWORD mode, DEVMODEW& out) {
    auto d = text(device, true, deviceNameFatal);
    out = DEVMODEW{};
    // 220 is the full size of DEVMODEW, which the system uses to decide which fields it may write.
    out.dmSize = 220;
    DWORD e = 0;
    // False also marks the end of the mode list when mode is counted up from 0.
    if (call(pEnumDisplaySettingsW, e, d.get(), mode, &out) != 0) return true;
    out = DEVMODEW{};
    return false;
}

// Differs from _EnumDisplaySettingsW in flags, which can widen the list, for instance to modes the
// monitor does not report.
bool _EnumDisplaySettingsExW(std::wstring_view device, DWORD mode, DWORD flags, DEVMODEW& out) {
    auto d = text(device, true, deviceNameFatal);
    out = DEVMODEW{};
    out.dmSize = 220;
    DWORD e = 0;
    if (call(pEnumDisplaySettingsExW, e, d.get(), mode, &out, flags) != 0) return true;
    out = DEVMODEW{};
    return false;
}

LONG _ChangeDisplaySettingsExW(std::wstring_view device, DEVMODEW* mode, DWORD flags) {
    auto d = text(device, true, deviceNameFatal);
    // The outcome is one of the DISP_CHANGE codes and does not come through the last-error value,
    // so the caller gets it untouched. A null mode goes back to the settings stored in the
    // registry.
    return raw(pChangeDisplaySettingsExW, d.get(), mode, nullptr, flags, nullptr);
}

bool _GetMonitorInfoW(HMONITOR m, MONITORINFO& out) {
    out = MONITORINFO{};
    // 4 bytes for the size, two rectangles of 16 and 4 for the flags make 40.
    out.cbSize = 40;
    return raw(pGetMonitorInfoW, m, &out) != 0;
}

bool _GetMonitorInfoW_Ex(HMONITOR m, MONITORINFOEXW& out) {
    out = MONITORINFOEXW{};
    // The plain record's 40 bytes plus a device name of 32 UTF-16 units make 104. The procedure is
    // the same one as above; this size is what tells it to write the name as well.
    out.cbSize = 104;
    return raw(pGetMonitorInfoW, m, reinterpret_cast<MONITORINFO*>(&out)) != 0;
}

// Whether null can come back for a window on no monitor depends on flags.
HMONITOR _MonitorFromWindow(HWND w, DWORD flags) { return raw(pMonitorFromWindow, w, flags); }

// The type that data must point to depends on action, and nothing here checks it.
hw::Result<void> _SystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: SystemParametersInfoW failed: %w",
                  call(pSystemParametersInfoW, e, action, param, data, winIni), e);
}

void _SetThreadExecutionState(EXECUTION_STATE flags) { raw(pSetThreadExecutionState, flags); }
// The oldest of the three ways to declare DPI awareness. It has to happen before the process
// creates a window.
void _SetProcessDPIAware() { raw(pSetProcessDPIAware); }

// shcore and this export came with Windows 8.1; on older systems the lookup panics. The awareness
// can be set once per process, and a further attempt fails with an access-denied result.
hw::Result<void> _SetProcessDpiAwareness(int value) {
    DWORD e = 0;
    return byVoid(FailRule::HR, "winsys: SetProcessDpiAwareness failed: %w",
                  call(pSetProcessDpiAwareness, e, static_cast<PROCESS_DPI_AWARENESS>(value)), e);
}

// The newest form, present from the Windows 10 Creators Update on, so check the version first. It
// reports through BOOL and last error, not through an HRESULT like _SetProcessDpiAwareness.
hw::Result<void> _SetProcessDpiAwarenessContext(HANDLE value) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: SetProcessDpiAwarenessContext failed: %w",
                  call(pSetProcessDpiAwarenessContext, e, static_cast<DPI_AWARENESS_CONTEXT>(value)), e);
}

hw::Result<std::pair<UINT, UINT>> _GetDpiForMonitor(HMONITOR m, int type) {
    UINT x = 0, y = 0;
    DWORD e = 0;
    HRESULT r = call(pGetDpiForMonitor, e, m, static_cast<MONITOR_DPI_TYPE>(type), &x, &y);
    if (auto v = by(FailRule::HR, "winsys: GetDpiForMonitor failed: %w", r, e); !v) return hw::Fail(v.error());
    return std::pair{x, y};
}

// Needs the Anniversary Update. An invalid window gives 0, which is passed on, so test it before
// dividing by it.
UINT _GetDpiForWindow(HWND w) { return raw(pGetDpiForWindow, w); }

// Zero can be a real metric, such as SM_SWAPBUTTON when the buttons are not swapped, so the
// last-error value goes into the test along with the result.
hw::Result<int> _GetSystemMetrics(int index) {
    DWORD e = 0;
    return by(FailRule::Z32, "winsys: GetSystemMetrics failed: %w", call(pGetSystemMetrics, e, index), e);
}

hw::Result<int> _GetSystemMetricsForDpi(int index, UINT dpi) {
    DWORD e = 0;
    return by(FailRule::Z32, "winsys: GetSystemMetrics failed: %w", call(pGetSystemMetricsForDpi, e, index, dpi), e);
}

// Has an effect only when called while the window handles WM_NCCREATE.
hw::Result<void> _EnableNonClientDpiScaling(HWND w) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: EnableNonClientDpiScaling failed: %w", call(pEnableNonClientDpiScaling, e, w),
                  e);
}

hw::Result<void> _RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count) {
    DWORD e = 0;
    // An empty list is passed as null. The 16 is the size of one record with 64-bit handles: 2 + 2
    // + 4 + 8.
    return byVoid(FailRule::Z32, "winsys: RegisterRawInputDevices failed: %w",
                  call(pRegisterRawInputDevices, e, count > 0 ? devices : nullptr, count, 16u), e);
}

// Call it first with null data to get the needed bytes in size, then with a buffer of that length.
// Success returns the number of bytes copied, which is 0 for the size query, so failure is the
// all-ones value instead. The parameter raw hides the helper of the same name here.
hw::Result<UINT> _GetRawInputData(HRAWINPUT raw, UINT command, void* data, UINT& size) {
    DWORD e = 0;
    return by(FailRule::ALLONES, "winsys: GetRawInputData failed: %w",
              call(pGetRawInputData, e, raw, command, data, &size, 24u), e);
}

hw::Result<HDEVNOTIFY> _RegisterDeviceNotificationW(HWND w, const void* filter, DWORD flags) {
    DWORD e = 0;
    // The cast removes const because the procedure is declared with a mutable pointer. The handle
    // returned must later go to _UnregisterDeviceNotification.
    return by(FailRule::ZN, "winsys: RegisterDeviceNotificationW failed: %w",
              call(pRegisterDeviceNotificationW, e, static_cast<HANDLE>(w), const_cast<void*>(filter), flags), e);
}

hw::Result<void> _UnregisterDeviceNotification(HDEVNOTIFY h) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: UnregisterDeviceNotification failed: %w",
                  call(pUnregisterDeviceNotification, e, h), e);
}

// False means that no message was waiting, not an error. The two zeros set no range, so messages
// of every kind are taken.
bool _PeekMessageW(MSG& m, HWND w, UINT remove) { return raw(pPeekMessageW, &m, w, 0, 0, remove) != 0; }
// Turns key messages into character messages that are posted to the queue, so it belongs before
// _DispatchMessageW in the loop.
void _TranslateMessage(const MSG& m) { raw(pTranslateMessage, &m); }
void _DispatchMessageW(const MSG& m) { raw(pDispatchMessageW, &m); }

// Only queues the message and returns at once, so success does not mean that it has been handled.
hw::Result<void> _PostMessageW(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: PostMessageW failed: %w", call(pPostMessageW, e, w, msg, wp, lp), e);
}

// Sleeps until new input arrives. Messages that an earlier peek has already seen and left in the
// queue do not wake it, so empty the queue first.
hw::Result<void> _WaitMessage() {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: WaitMessage failed: %w", call(pWaitMessage, e), e);
}

// Milliseconds since system start in a signed 32-bit value that wraps around; compare two times by
// their difference, not by size.
LONG _GetMessageTime() { return raw(pGetMessageTime); }
// A negative result means that the key is down, and the lowest bit is the toggle state of keys
// such as Caps Lock. It reflects the messages taken so far, not the key at this instant.
SHORT _GetKeyState(int vk) { return raw(pGetKeyState, vk); }
UINT _MapVirtualKeyW(UINT code, UINT type) { return raw(pMapVirtualKeyW, code, type); }

// The result is the number of units written; a negative one stands for a dead key. The call can
// also change the keyboard's stored dead-key state, which affects the next translation.
int _ToUnicode(UINT vk, UINT scancode, const BYTE* keyState, wchar_t* out, int length, UINT flags) {
    return raw(pToUnicode, vk, scancode, keyState, out, length, flags);
}

hw::Result<void> loadOpenGL32() {
    // Gives the caller an ordinary error when the library is missing. Without this check first,
    // the wgl wrappers below would panic in get().
    if (opengl32.load() == nullptr)
        return hw::Fail(hw::Errorf("winsys: failed to load opengl32.dll: %w", lastError(opengl32.loadError)));
    return hw::Ok();
}

// The device context must already have its pixel format, set through _SetPixelFormat.
hw::Result<HGLRC> _wglCreateContext(HDC dc) {
    DWORD e = 0;
    return by(FailRule::ZN, "winsys: wglCreateContext failed: %w", call(pwglCreateContext, e, dc), e);
}

hw::Result<void> _wglDeleteContext(HGLRC c) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: wglDeleteContext failed: %w", call(pwglDeleteContext, e, c), e);
}

// A null context releases the one that is current on this thread. A context can be current on only
// one thread at a time.
hw::Result<void> _wglMakeCurrent(HDC dc, HGLRC c) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: wglMakeCurrent failed: %w", call(pwglMakeCurrent, e, dc, c), e);
}

// The second context gets access to the objects of the first; do this before the second has
// created objects of its own.
hw::Result<void> _wglShareLists(HGLRC a, HGLRC b) {
    DWORD e = 0;
    return byVoid(FailRule::Z32, "winsys: wglShareLists failed: %w", call(pwglShareLists, e, a, b), e);
}

// Works only while a context is current, and the address may hold only for that context's pixel
// format. Functions of OpenGL 1.1 are generally not found this way; openGL32Export finds those.
void* _wglGetProcAddress(const char* name) {
    if (name == nullptr) return nullptr;
    return reinterpret_cast<void*>(raw(pwglGetProcAddress, name));
}

HGLRC _wglGetCurrentContext() { return raw(pwglGetCurrentContext); }
HDC _wglGetCurrentDC() { return raw(pwglGetCurrentDC); }

// Looks in the library's own export table and needs no current context. A missing library or name
// gives null, where the table of bound procedures would panic.
void* openGL32Export(const char* name) {
    HMODULE m = opengl32.load();
    if (m == nullptr) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(m, name));
}

}  // namespace drovik::winsys::win32
