/*
 * Ties the port's windows and monitors to their Win32 counterparts and declares the calls that
 * work on them. A Window carries its Win32 part behind an untyped pointer that pw casts, while a
 * Monitor holds just an index that pm looks up in the one win32State. Start-up fills that state
 * and shut-down empties it, so code using pm has to run between the two. OpenGL calls follow an
 * order of their own: the context slot is made first, initWGL then records what the driver offers,
 * and context creation reads those records. Failures travel as hw::Result values, which callers
 * pass on or test for the few codes they accept.
 */
#pragma once

// The Win32 platform half's own declarations, shared by its *_win32.cpp
// files: the system-call wrappers, the Win32 parts of windows and monitors,
// and the library's Win32 state.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <dbt.h>
#include <dwmapi.h>
#include <shellapi.h>
#undef CreateWindow
#undef GetProcAddress

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fork/drovik/internal/winsys/native.hpp"
#include "fork/drovik/internal/winsys/winsys.hpp"

namespace drovik::winsys::win32 {

// ---- errors of the binding layer ----

// The thread's last-error value as an error: the system's text, the number
// as its value.
hw::Error lastError(DWORD code);
// A result code as an error, "HANDLE(%d)".
hw::Error handleError(std::uint32_t code);
// The failure text `format` ("winsys: <fn> failed: %w") around cause.
hw::Error callError(std::string_view format, hw::Error cause);
// Whether the chain holds that last-error value, or that result code.
bool hasLastError(const hw::Error& e, DWORD code);
// Last-error values and result codes are separate number ranges, hence two tests. Start-up and
// shut-down use them to let an expected failure pass, such as a helper window that is already
// gone, and to return the others.
bool hasHandleError(const hw::Error& e, std::uint32_t code);

// ---- Windows versions ----
// Asked of the system (RtlVerifyVersionInfo), not read and compared here.
bool isWindowsVersionOrGreater(WORD major, WORD minor, WORD servicePackMajor);
// Windows 10 kept its version number through its updates, so only the build number tells them
// apart.
bool isWindows10BuildOrGreater(WORD build);
// These are lower bounds, not exact matches: a later system passes the earlier tests too. A chain
// of them has to ask for the newest first, as init does for DPI awareness.
bool IsWindowsXPOrGreater();
bool IsWindowsVistaOrGreater();
bool IsWindows7OrGreater();
bool IsWindows8OrGreater();
bool IsWindows8Point1OrGreater();
bool IsWindows10OrGreater();
bool IsWindows10AnniversaryUpdateOrGreater();
bool IsWindows10CreatorsUpdateOrGreater();

// ---- the wrappers ----
// Each carries the Win32 function's name with a leading underscore and
// reports failure by that function's rule (native::FailRule).

hw::Result<HMODULE> _GetModuleHandleExW(DWORD flags, const void* address);
// The name form: an empty name is the process's own module.
hw::Result<HMODULE> _GetModuleHandleExW(DWORD flags, std::wstring_view name);
// The four calls under tlsSlot. The index belongs to the whole process, the value behind it to the
// calling thread.
hw::Result<DWORD> _TlsAlloc();
hw::Result<void> _TlsFree(DWORD index);
// Null is a valid value, for a thread that has stored nothing, so callers test the result first
// and the pointer after it.
hw::Result<void*> _TlsGetValue(DWORD index);
hw::Result<void> _TlsSetValue(DWORD index, void* value);
hw::Result<ATOM> _RegisterClassExW(const WNDCLASSEXW& wc);
hw::Result<void> _UnregisterClassW(std::wstring_view name, HINSTANCE instance);
hw::Result<ULONG_PTR> _GetClassLongPtrW(HWND w, int index);
hw::Result<HWND> _CreateWindowExW(DWORD exStyle, std::wstring_view className, std::wstring_view title, DWORD style,
                                  int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  void* param);
// Windows lets only the thread that created a window destroy it.
hw::Result<void> _DestroyWindow(HWND w);
LRESULT _DefWindowProcW(HWND w, UINT msg, WPARAM wp, LPARAM lp);
void _ShowWindow(HWND w, int cmd);
hw::Result<void> _SetWindowPos(HWND w, HWND after, int x, int y, int cx, int cy, UINT flags);
hw::Result<void> _MoveWindow(HWND w, int x, int y, int cx, int cy, bool repaint);
hw::Result<WINDOWPLACEMENT> _GetWindowPlacement(HWND w);
hw::Result<void> _SetWindowPlacement(HWND w, const WINDOWPLACEMENT& wp);
hw::Result<RECT> _GetWindowRect(HWND w);
hw::Result<RECT> _GetClientRect(HWND w);
// The rectangle comes in as the content area and goes out as the whole window with its frame. It
// is changed in place, so a second call on the same rectangle adds the frame twice.
hw::Result<void> _AdjustWindowRectEx(RECT& r, DWORD style, bool menu, DWORD exStyle);
hw::Result<void> _AdjustWindowRectExForDpi(RECT& r, DWORD style, bool menu, DWORD exStyle, UINT dpi);
// Both conversions overwrite the point they are given.
hw::Result<void> _ClientToScreen(HWND w, POINT& p);
hw::Result<void> _ScreenToClient(HWND w, POINT& p);
void _OffsetRect(RECT& r, int dx, int dy);
bool _PtInRect(const RECT& r, POINT p);
HWND _WindowFromPoint(POINT p);
hw::Result<void> _SetWindowTextW(HWND w, std::wstring_view text);
// Zero can be a real value as well as the system's sign of failure, so the result tells a failure
// and the number alone does not.
hw::Result<LONG> _GetWindowLongW(HWND w, int index);
hw::Result<LONG> _SetWindowLongW(HWND w, int index, LONG value);
struct layeredAttributes {
    COLORREF key = 0;
    BYTE alpha = 0;
    // Says which of the two values above is in force: LWA_COLORKEY for the key, LWA_ALPHA for the
    // alpha.
    DWORD flags = 0;
};
hw::Result<layeredAttributes> _GetLayeredWindowAttributes(HWND w);
hw::Result<void> _SetLayeredWindowAttributes(HWND w, COLORREF key, BYTE alpha, DWORD flags);
hw::Result<void> _BringWindowToTop(HWND w);
// Windows may refuse to change the foreground window, and the caller gets no sign of it.
void _SetForegroundWindow(HWND w);
hw::Result<HWND> _SetFocus(HWND w);
HWND _GetActiveWindow();
bool _IsIconic(HWND w);
bool _IsZoomed(HWND w);
bool _IsWindowVisible(HWND w);
bool _FlashWindow(HWND w, bool invert);
hw::Result<void> _ChangeWindowMessageFilterEx(HWND w, UINT msg, DWORD action);
void _DragAcceptFiles(HWND w, bool accept);
// The drop handle is good until _DragFinish, so names and drop point have to be read before that
// call.
UINT _DragQueryFileW(HDROP drop, UINT index, std::vector<wchar_t>* buffer);
bool _DragQueryPoint(HDROP drop, POINT& p);
void _DragFinish(HDROP drop);

hw::Result<HCURSOR> _LoadCursorW(HINSTANCE instance, int resource);
hw::Result<HANDLE> _LoadImageW(HINSTANCE instance, int resource, UINT type, int cx, int cy, UINT flags);
// Both planes hold one bit for each pixel, as initRemoteSession builds them.
hw::Result<HCURSOR> _CreateCursor(HINSTANCE instance, int xhot, int yhot, int w, int h, const void* andPlane,
                                  const void* xorPlane);
// The system copies the bitmaps in info, so the caller still has to delete its own. The icon
// itself is released with _DestroyIcon.
hw::Result<HICON> _CreateIconIndirect(const ICONINFO& info);
hw::Result<void> _DestroyCursor(HCURSOR c);
hw::Result<void> _DestroyIcon(HICON i);
void _SetCursor(HCURSOR c);
void _SendMessageW(HWND w, UINT msg, WPARAM wp, LPARAM lp);
hw::Result<POINT> _GetCursorPos();
hw::Result<void> _SetCursorPos(int x, int y);
// A null rectangle lifts the confinement.
hw::Result<void> _ClipCursor(const RECT* r);
void _SetCapture(HWND w);
hw::Result<void> _ReleaseCapture();
hw::Result<void> _TrackMouseEvent(TRACKMOUSEEVENT& t);

// A null window means the whole screen, which getMonitorContentScaleWin32 uses to read the
// screen's resolution.
hw::Result<HDC> _GetDC(HWND w);
void _ReleaseDC(HWND w, HDC dc);
hw::Result<HBITMAP> _CreateBitmap(int w, int h, UINT planes, UINT bits, const void* data);
// The pixel memory returned through bits belongs to the bitmap and is gone once the bitmap is
// deleted.
hw::Result<HBITMAP> _CreateDIBSection(HDC dc, const BITMAPV5HEADER& header, UINT usage, void** bits);
hw::Result<HRGN> _CreateRectRgn(int l, int t, int r, int b);
hw::Result<void> _DeleteObject(HGDIOBJ o);
int _GetDeviceCaps(HDC dc, int index);
hw::Result<int> _ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR& pfd);
// Formats are numbered from 1, and the value returned is the highest number. With a null pfd only
// that number is asked for, which is how choosePixelFormat learns where to stop.
hw::Result<int> _DescribePixelFormat(HDC dc, int format, PIXELFORMATDESCRIPTOR* pfd);
// Windows accepts a pixel format for a window once; a different one later needs a new window.
hw::Result<void> _SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR& pfd);
hw::Result<void> _SwapBuffers(HDC dc);

// A failed question and a plain "off" are kept apart: swapBuffersWGL returns the failure, while
// composited in the same file takes it as off.
hw::Result<bool> _DwmIsCompositionEnabled();
struct colorization {
    DWORD color = 0;
    bool opaque = false;
};
hw::Result<colorization> _DwmGetColorizationColor();
hw::Result<void> _DwmEnableBlurBehindWindow(HWND w, const DWM_BLURBEHIND& bb);
hw::Result<void> _DwmFlush();

// False ends an enumeration: callers count index up from 0 until it comes. The settings calls
// below work the same way with mode, which also takes ENUM_CURRENT_SETTINGS.
bool _EnumDisplayDevicesW(std::wstring_view device, DWORD index, DWORD flags, DISPLAY_DEVICEW& out);
hw::Result<void> _EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
bool _EnumDisplaySettingsW(std::wstring_view device, DWORD mode, DEVMODEW& out);
bool _EnumDisplaySettingsExW(std::wstring_view device, DWORD mode, DWORD flags, DEVMODEW& out);
// Gives the system's own number and not a result: 0 is success, and displayChangeFailure has the
// text for the others. A null mode returns to the stored settings.
LONG _ChangeDisplaySettingsExW(std::wstring_view device, DEVMODEW* mode, DWORD flags);
bool _GetMonitorInfoW(HMONITOR m, MONITORINFO& out);
// The extended form adds the device name, which monitorCallback needs to match a handle to an
// adapter.
bool _GetMonitorInfoW_Ex(HMONITOR m, MONITORINFOEXW& out);
HMONITOR _MonitorFromWindow(HWND w, DWORD flags);
hw::Result<void> _SystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni);
void _SetThreadExecutionState(EXECUTION_STATE flags);

void _SetProcessDPIAware();
hw::Result<void> _SetProcessDpiAwareness(int value);
hw::Result<void> _SetProcessDpiAwarenessContext(HANDLE value);
hw::Result<std::pair<UINT, UINT>> _GetDpiForMonitor(HMONITOR m, int type);
UINT _GetDpiForWindow(HWND w);
// Zero can be a proper answer: for SM_REMOTESESSION it means a local session.
hw::Result<int> _GetSystemMetrics(int index);
hw::Result<int> _GetSystemMetricsForDpi(int index, UINT dpi);
hw::Result<void> _EnableNonClientDpiScaling(HWND w);

hw::Result<void> _RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count);
// As in Win32, size goes both ways: with null data it receives the bytes needed, otherwise it
// states the room available.
hw::Result<UINT> _GetRawInputData(HRAWINPUT raw, UINT command, void* data, UINT& size);
// The filter begins with its own size, which has to be filled in. The handle returned is given
// back through _UnregisterDeviceNotification.
hw::Result<HDEVNOTIFY> _RegisterDeviceNotificationW(HWND w, const void* filter, DWORD flags);
hw::Result<void> _UnregisterDeviceNotification(HDEVNOTIFY h);

// False means the queue holds nothing that fits, so a loop on it ends without waiting.
bool _PeekMessageW(MSG& m, HWND w, UINT remove);
void _TranslateMessage(const MSG& m);
void _DispatchMessageW(const MSG& m);
hw::Result<void> _PostMessageW(HWND w, UINT msg, WPARAM wp, LPARAM lp);
hw::Result<void> _WaitMessage();
// Milliseconds since the system started, in a signed 32-bit number that wraps round; compare two
// times by their difference.
LONG _GetMessageTime();
SHORT _GetKeyState(int vk);
UINT _MapVirtualKeyW(UINT code, UINT type);
// A negative count reports a dead key. The call can also change the keyboard state the system
// keeps, so a lookup may disturb an accent being typed.
int _ToUnicode(UINT vk, UINT scancode, const BYTE* state, wchar_t* out, int length, UINT flags);

// WGL; the extension entry points are called through the addresses initWGL stores.
hw::Result<void> loadOpenGL32();
hw::Result<HGLRC> _wglCreateContext(HDC dc);
hw::Result<void> _wglDeleteContext(HGLRC c);
// Two nulls release the thread's current context.
hw::Result<void> _wglMakeCurrent(HDC dc, HGLRC c);
hw::Result<void> _wglShareLists(HGLRC a, HGLRC b);
// The answer depends on the current context, and OpenGL 1.1 functions commonly give null here;
// getProcAddressWGL then turns to openGL32Export.
void* _wglGetProcAddress(const char* name);
HGLRC _wglGetCurrentContext();
HDC _wglGetCurrentDC();
// An export of opengl32.dll itself (the OpenGL 1.1 entry points).
void* openGL32Export(const char* name);
// The same rules for a call through a stored address: the result word and the
// last-error value right after it.
struct rawCall {
    // As wide as a pointer, so a BOOL, an int and a handle all fit.
    std::uintptr_t result = 0;
    DWORD lastError = 0;
};
// The second half of a call through an address: callAddress makes it, and this turns the outcome
// into a value or an error naming fn.
hw::Result<std::uintptr_t> checked(native::FailRule rule, std::string_view fn, rawCall r);
// F has to be the exact function-pointer type with WINAPI, and the address must not be null. The
// function has to return something, because its value is stored before the error is read.
template <class F, class... A>
rawCall callAddress(void* address, A... args) {
    auto f = reinterpret_cast<F>(address);
    // Cleared first, so an error left by an earlier call is not taken for one of this call.
    SetLastError(0);
    rawCall r;
    auto v = f(args...);
    // A pointer needs reinterpret_cast to become an integer, and numbers need static_cast; only
    // the branch that fits the type is compiled.
    if constexpr (std::is_pointer_v<decltype(v)>) {
        r.result = reinterpret_cast<std::uintptr_t>(v);
    } else {
        r.result = static_cast<std::uintptr_t>(v);
    }
    // Read before another system call can overwrite it.
    r.lastError = GetLastError();
    return r;
}

// UTF-8 and UTF-16 text.
std::wstring widen(std::string_view s);
// Takes a length, so the text need not end in a null.
std::string narrow(const wchar_t* s, std::size_t n);

// ---- state ----

struct platformContextState {
    // Set by createContextWGL before the pixel format is chosen, and used for each later switch
    // and swap of this window.
    HDC dc = nullptr;
    HGLRC handle = nullptr;
    // The interval the program asked for, which may differ from the one the driver was given.
    int interval = 0;
};

struct platformWindowState {
    HWND handle = nullptr;
    // Null until an icon is set.
    HICON bigIcon = nullptr, smallIcon = nullptr;
    bool cursorTracked = false, frameAction = false, iconified = false, maximized = false, transparent = false,
         scaleToMonitor = false;
    int width = 0, height = 0;
    int lastCursorPosX = 0, lastCursorPosY = 0;
    std::uint16_t highSurrogate = 0;
    platformContextState context;
};

struct platformMonitorState {
    // Null until an enumeration finds a monitor with this adapterName, and looked up again when a
    // poll meets a known display.
    HMONITOR handle = nullptr;
    // displayName stays empty for an adapter that lists no displays, and a poll then matches the
    // entry by adapterName.
    std::wstring adapterName, displayName;
    // modesPruned is read once, when the entry is made. modeChanged is true between a successful
    // mode change and its restoring.
    bool modesPruned = false, modeChanged = false;
};

struct wglState {
    // Set from the driver's extension list. Apart from the two extension-string functions, which
    // are tested for null, these flags decide whether an address below may be called.
    bool initialized = false, EXT_swap_control = false, EXT_colorspace = false, ARB_multisample = false,
         ARB_framebuffer_sRGB = false, EXT_framebuffer_sRGB = false, ARB_pixel_format = false,
         ARB_create_context = false, ARB_create_context_profile = false, EXT_create_context_es2_profile = false,
         ARB_create_context_robustness = false, ARB_create_context_no_error = false,
         ARB_context_flush_control = false;
    // Kept untyped; the place of each call supplies the function type.
    void* CreateContextAttribsARB = nullptr;
    void* GetExtensionsStringARB = nullptr;
    void* GetExtensionsStringEXT = nullptr;
    void* GetPixelFormatAttribivARB = nullptr;
    void* SwapIntervalEXT = nullptr;
};

// A thread-local storage slot: one value for each thread. Using it before
// it is made, or making it twice, stops the program.
struct tlsSlot {
    // Needed beside the index because 0 is a valid index and cannot mean "none".
    bool allocated = false;
    DWORD index = 0;
    hw::Result<void> create();
    hw::Result<void> destroy();
    hw::Result<void*> get() const;
    hw::Result<void> set(void* value) const;
};

// One for the process. Only the value behind contextSlot differs from thread to thread.
struct win32State {
    HINSTANCE instance = nullptr;
    HWND helperWindowHandle = nullptr;
    HDEVNOTIFY deviceNotificationHandle = nullptr;
    HCURSOR blankCursor = nullptr;
    bool isRemoteSession = false;
    Window* disabledCursorWindow = nullptr;
    Window* capturedCursorWindow = nullptr;
    double restoreCursorPosX = 0, restoreCursorPosY = 0;
    std::vector<BYTE> rawInput;
    std::array<std::string, 349> keynames;
    int acquiredMonitorCount = 0;
    UINT mouseTrailSize = 0;
    std::unordered_map<HWND, Window*> windowsByHandle;
    std::unordered_set<void*> ownedCursors;  // made from images; system cursors are shared
    // A deque, so adding a monitor leaves references from pm to the earlier entries valid.
    std::deque<platformMonitorState> monitors;  // indexed by Monitor::platformIndex
    wglState wgl;
    tlsSlot contextSlot;  // the window whose context is current on each thread
};

win32State& state();
// The cast is unchecked: the pointer has to be a platformWindowState or null, and createContextWGL
// tests for null before it shares a context.
inline platformWindowState* pw(const Window* w) { return static_cast<platformWindowState*>(w->platform); }
// The index is not checked, so the monitor's entry has to exist still.
inline platformMonitorState& pm(const Monitor* m) { return state().monitors[static_cast<std::size_t>(m->platformIndex)]; }
Window* windowOf(HWND h);

// ---- shared between the files of the Win32 half ----

inline constexpr wchar_t className[] = L"WINSYS30";

LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
hw::Result<void> registerWindowClassWin32();
// Serves the first fill and later changes alike, since it reports only differences from the known
// monitors.
hw::Result<void> pollMonitorsWin32();
hw::Result<void> updateKeyNamesWin32();
ModifierKey getKeyMods();

// Window (geometry, styles, fullscreen, appearance).
DWORD getWindowStyle(const Window* w);
DWORD getWindowExStyle(const Window* w);
hw::Result<void> adjustRect(const Window* w, RECT& r, DWORD style, DWORD exStyle);
hw::Result<void> clientToScreen(const Window* w, RECT& r);
hw::Result<std::pair<int, int>> platformGetWindowSize(const Window* w);
hw::Result<void> platformIconifyWindow(Window* w);
hw::Result<void> applyAspectRatio(Window* w, int edge, RECT& area);
hw::Result<void> acquireMonitor(Window* w);
hw::Result<void> releaseMonitor(Window* w);
hw::Result<void> fitToMonitor(Window* w);
hw::Result<void> updateFramebufferTransparency(Window* w);
hw::Result<HICON> createIcon(const Image& image, int xhot, int yhot, bool icon);
hw::Result<std::pair<float, float>> getMonitorContentScaleWin32(HMONITOR m);
hw::Result<void> setVideoModeWin32(Monitor* m, const VidMode& desired);
void restoreVideoModeWin32(Monitor* m);
// The text of a failed display change by its result.
const char* displayChangeFailure(long result);
VidMode platformGetVideoMode(const Monitor* m);

// Cursor.
hw::Result<void> captureCursor(Window* w);
hw::Result<void> releaseCursor();
hw::Result<void> disableCursor(Window* w);
hw::Result<void> enableCursor(Window* w);
hw::Result<void> updateCursorImage(Window* w);
hw::Result<void> centerCursorInContentArea(Window* w);
hw::Result<std::pair<double, double>> platformGetCursorPos(const Window* w);
hw::Result<void> platformSetCursorPos(Window* w, double x, double y);

// WGL.
hw::Result<void> initWGL();
// Needs initWGL done and the window's handle in place. refreshContextAttribs comes after it, reads
// what the driver gave and leaves no context current on the thread.
hw::Result<void> createContextWGL(Window* w, const ctxconfig& cc, const fbconfig& fc);
hw::Result<void> refreshContextAttribs(Window* w, const ctxconfig& cc);
hw::Result<void> destroyContextWGL(Window* w);
hw::Result<void> makeContextCurrentWGL(Window* w);
hw::Result<void> swapBuffersWGL(Window* w);
hw::Result<void> swapIntervalWGL(Window* w, int interval);
void* getProcAddressWGL(const char* name);

}  // namespace drovik::winsys::win32
