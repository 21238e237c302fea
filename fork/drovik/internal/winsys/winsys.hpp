#pragma once

// The window-system port: a C-style windowing API whose codes and semantics
// are fixed here, over a platform half (SDL2 on Linux, Win32 on Windows).
// Every operation runs on the thread that called Init.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace drovik::winsys {

enum ErrorCode : std::uint32_t {
    NotInitialized = 0x00010001,
    NoCurrentContext = 0x00010002,
    InvalidEnum = 0x00010003,
    InvalidValue = 0x00010004,
    OutOfMemory = 0x00010005,
    APIUnavailable = 0x00010006,
    VersionUnavailable = 0x00010007,
    PlatformError = 0x00010008,
    FormatUnavailable = 0x00010009,
    NoWindowContext = 0x0001000A,
};

// The fixed message of a code; "winsys error (%d)" for any other value.
std::string ErrorMessage(std::uint32_t code);
// The identity a returned error carries for the code, for Error::Is.
const hw::ErrorCode& Code(ErrorCode c);
// The bare code as an error.
hw::Error CodeError(ErrorCode c);

using Hint = std::int32_t;
inline constexpr Hint Focused = 0x00020001, Iconified = 0x00020002, Resizable = 0x00020003,
                      Visible = 0x00020004, Decorated = 0x00020005, AutoIconify = 0x00020006,
                      Floating = 0x00020007, Maximized = 0x00020008, CenterCursor = 0x00020009,
                      TransparentFramebuffer = 0x0002000A, Hovered = 0x0002000B, FocusOnShow = 0x0002000C,
                      MousePassthrough = 0x0002000D;
inline constexpr Hint RedBits = 0x00021001, GreenBits = 0x00021002, BlueBits = 0x00021003,
                      AlphaBits = 0x00021004, DepthBits = 0x00021005, StencilBits = 0x00021006,
                      AccumRedBits = 0x00021007, AccumGreenBits = 0x00021008, AccumBlueBits = 0x00021009,
                      AccumAlphaBits = 0x0002100A, AuxBuffers = 0x0002100B, Stereo = 0x0002100C,
                      Samples = 0x0002100D, SRGBCapable = 0x0002100E, RefreshRate = 0x0002100F,
                      DoubleBuffer = 0x00021010;
inline constexpr Hint ClientAPI = 0x00022001, ContextVersionMajor = 0x00022002, ContextVersionMinor = 0x00022003,
                      ContextRevision = 0x00022004, ContextRobustness = 0x00022005,
                      OpenGLForwardCompatible = 0x00022006, OpenGLDebugContext = 0x00022007,
                      OpenGLProfile = 0x00022008, ContextReleaseBehavior = 0x00022009, ContextNoError = 0x0002200A,
                      ContextCreationAPI = 0x0002200B, ScaleToMonitor = 0x0002200C;

inline constexpr int NoAPI = 0, OpenGLAPI = 0x00030001, OpenGLESAPI = 0x00030002;
inline constexpr int NativeContextAPI = 0x00036001, EGLContextAPI = 0x00036002, OSMesaContextAPI = 0x00036003;
inline constexpr int OpenGLAnyProfile = 0, OpenGLCoreProfile = 0x00032001, OpenGLCompatProfile = 0x00032002;
inline constexpr int DontCare = -1;

using Action = int;
inline constexpr Action Release = 0, Press = 1, Repeat = 2, stickyPress = 3;

using ModifierKey = int;
inline constexpr ModifierKey ModShift = 0x01, ModControl = 0x02, ModAlt = 0x04, ModSuper = 0x08,
                             ModCapsLock = 0x10, ModNumLock = 0x20;

using Key = int;
inline constexpr Key KeyUnknown = -1, KeyLast = 348;

using MouseButton = int;

using InputMode = int;
inline constexpr InputMode CursorMode = 0x00033001, StickyKeysMode = 0x00033002,
                           StickyMouseButtonsMode = 0x00033003, LockKeyMods = 0x00033004,
                           RawMouseMotion = 0x00033005;
inline constexpr int CursorNormal = 0x00034001, CursorHidden = 0x00034002, CursorDisabled = 0x00034003;

using StandardCursor = int;
inline constexpr StandardCursor ArrowCursor = 0x00036001, IBeamCursor = 0x00036002,
                                CrosshairCursor = 0x00036003, PointingHandCursor = 0x00036004,
                                ResizeEWCursor = 0x00036005, ResizeNSCursor = 0x00036006,
                                ResizeNWSECursor = 0x00036007, ResizeNESWCursor = 0x00036008,
                                ResizeAllCursor = 0x00036009, NotAllowedCursor = 0x0003600A;

using PeripheralEvent = int;
inline constexpr PeripheralEvent Connected = 0x00040001, Disconnected = 0x00040002;

struct wndconfig {
    int width = 0, height = 0;
    std::string title;
    bool resizable = true, visible = true, decorated = true, focused = true, autoIconify = true,
         floating = false, maximized = false, centerCursor = true, focusOnShow = true,
         mousePassthrough = false, scaleToMonitor = false;
};

class Window;

struct ctxconfig {
    int client = NoAPI;
    int source = NativeContextAPI;
    int major = 1, minor = 0;
    bool forward = false, debug = false, noerror = false;
    int profile = 0, robustness = 0, release = 0;
    Window* share = nullptr;
};

struct fbconfig {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
    int accumRedBits = 0, accumGreenBits = 0, accumBlueBits = 0, accumAlphaBits = 0, auxBuffers = 0;
    bool stereo = false;
    int samples = 0;
    bool sRGB = false, doublebuffer = true, transparent = false;
    std::uintptr_t handle = 0;
};

struct VidMode {
    int Width = 0, Height = 0, RedBits = 0, GreenBits = 0, BlueBits = 0, RefreshRate = 0;
    bool equals(const VidMode& o) const {
        return RedBits + GreenBits + BlueBits == o.RedBits + o.GreenBits + o.BlueBits && Width == o.Width &&
               Height == o.Height && RefreshRate == o.RefreshRate;
    }
};

// Colour bits from bits per pixel (32 counts as 24).
void splitBPP(int bpp, int& red, int& green, int& blue);

// An 8-bit non-premultiplied RGBA image, rows top to bottom.
struct Image {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;
};

class Monitor {
public:
    std::string name;
    Window* window = nullptr;
    std::vector<VidMode> modes;
    int platformIndex = -1;  // the platform's display number

    hw::Result<std::pair<int, int>> GetPos() const;
    // x, y, width, height of the monitor without the task bars; zeros when
    // the system cannot tell.
    hw::Result<std::array<int, 4>> GetWorkarea() const;
    hw::Result<std::pair<float, float>> GetContentScale() const;
    hw::Result<std::string> GetName() const;
    // The modes as of the last refresh (a fullscreen switch); empty before.
    hw::Result<std::vector<VidMode>> GetVideoModes() const;
    hw::Result<VidMode> GetVideoMode() const;
};

class Cursor {
public:
    void* handle = nullptr;
    hw::Result<void> Destroy();
};

struct context {
    int client = NoAPI, source = NativeContextAPI, major = 0, minor = 0, revision = 0;
    bool forward = false, debug = false, noerror = false;
    int profile = 0, robustness = 0, release = 0;
    void* handle = nullptr;  // the platform's context
};

class Window {
public:
    using CloseFunc = std::function<void(Window*)>;
    using SizeFunc = std::function<void(Window*, int, int)>;
    using KeyFunc = std::function<void(Window*, Key, int, Action, ModifierKey)>;
    using CharModsFunc = std::function<void(Window*, char32_t, ModifierKey)>;
    using CharFunc = std::function<void(Window*, char32_t)>;
    using MouseButtonFunc = std::function<void(Window*, MouseButton, Action, ModifierKey)>;
    using ScrollFunc = std::function<void(Window*, double, double)>;
    using DropFunc = std::function<void(Window*, std::vector<std::string>)>;
    using CursorPosFunc = std::function<void(Window*, double, double)>;
    using FocusFunc = std::function<void(Window*, bool)>;
    using ScaleFunc = std::function<void(Window*, float, float)>;

    bool resizable = true, decorated = true, autoIconify = true, floating = false, focusOnShow = true,
         mousePassthrough = false, shouldClose = false;
    void* userPointer = nullptr;
    bool doublebuffer = true;
    VidMode videoMode;
    Monitor* monitor = nullptr;
    Cursor* cursor = nullptr;
    int minwidth = -1, minheight = -1, maxwidth = -1, maxheight = -1, numer = -1, denom = -1;
    bool stickyKeys = false, stickyMouseButtons = false, lockKeyMods = false;
    int cursorMode = CursorNormal;
    std::array<Action, 8> mouseButtons{};
    std::array<Action, 349> keys{};
    double virtualCursorPosX = 0, virtualCursorPosY = 0;
    bool rawMouseMotion = false;
    bool transparent = false;
    context ctx;
    struct {
        SizeFunc pos, size;
        CloseFunc close, refresh;
        FocusFunc focus, iconify, maximize;
        SizeFunc fbsize;
        MouseButtonFunc mouseButton;
        CursorPosFunc cursorPos;
        FocusFunc cursorEnter;
        ScrollFunc scroll;
        KeyFunc key;
        CharFunc character;
        CharModsFunc charmods;
        DropFunc drop;
        ScaleFunc scale;
    } callbacks;
    void* platform = nullptr;     // the platform's window
    std::uint32_t platformID = 0;  // the platform's window number

    hw::Result<void> Destroy();
    hw::Result<bool> ShouldClose() const;
    hw::Result<void> SetShouldClose(bool v);
    hw::Result<void> SetTitle(std::string_view title);
    hw::Result<void> SetIcon(const std::vector<Image>& images);
    hw::Result<float> GetOpacity() const;
    hw::Result<void> SetOpacity(float opacity);
    hw::Result<std::pair<int, int>> GetPos() const;
    hw::Result<void> SetPos(int x, int y);
    hw::Result<std::pair<int, int>> GetSize() const;
    hw::Result<void> SetSize(int w, int h);
    hw::Result<void> SetSizeLimits(int minw, int minh, int maxw, int maxh);
    // Keeps the content's width to height at numer:denom while the user sizes
    // the window; DontCare for either lets it go.
    hw::Result<void> SetAspectRatio(int numer, int denom);
    hw::Result<std::pair<int, int>> GetFramebufferSize() const;
    // The frame's thickness around the content: left, top, right, bottom.
    hw::Result<std::array<int, 4>> GetFrameSize() const;
    // The scale of the monitor that holds the window.
    hw::Result<std::pair<float, float>> GetContentScale() const;
    hw::Result<void> Iconify();
    hw::Result<void> Restore();
    hw::Result<void> Maximize();
    hw::Result<void> Show();
    hw::Result<void> Hide();
    hw::Result<void> Focus();
    hw::Result<void> RequestAttention();
    hw::Result<int> GetAttrib(Hint attrib) const;
    hw::Result<void> SetAttrib(Hint attrib, int value);
    hw::Result<Monitor*> GetMonitor() const;
    hw::Result<void> SetMonitor(Monitor* m, int x, int y, int w, int h, int refreshRate);

    CloseFunc SetCloseCallback(CloseFunc f);
    SizeFunc SetFramebufferSizeCallback(SizeFunc f);
    KeyFunc SetKeyCallback(KeyFunc f);
    CharFunc SetCharCallback(CharFunc f);
    CharModsFunc SetCharModsCallback(CharModsFunc f);
    MouseButtonFunc SetMouseButtonCallback(MouseButtonFunc f);
    CursorPosFunc SetCursorPosCallback(CursorPosFunc f);
    ScrollFunc SetScrollCallback(ScrollFunc f);
    DropFunc SetDropCallback(DropFunc f);
    FocusFunc SetFocusCallback(FocusFunc f);
    SizeFunc SetPosCallback(SizeFunc f);
    SizeFunc SetSizeCallback(SizeFunc f);
    CloseFunc SetRefreshCallback(CloseFunc f);
    FocusFunc SetIconifyCallback(FocusFunc f);
    FocusFunc SetMaximizeCallback(FocusFunc f);
    ScaleFunc SetContentScaleCallback(ScaleFunc f);
    FocusFunc SetCursorEnterCallback(FocusFunc f);
    hw::Result<void> SetUserPointer(void* p);
    hw::Result<void*> GetUserPointer() const;

    hw::Result<Action> GetKey(Key key);
    hw::Result<Action> GetMouseButton(MouseButton b);
    hw::Result<std::pair<double, double>> GetCursorPos() const;
    hw::Result<void> SetCursorPos(double x, double y);
    hw::Result<int> GetInputMode(InputMode mode) const;
    hw::Result<void> SetInputMode(InputMode mode, int value);
    hw::Result<void> SetCursor(Cursor* c);

    // Context operations (the OpenGL back end's).
    hw::Result<void> MakeContextCurrent();
    hw::Result<void> SwapBuffers();
    hw::Result<void> SwapInterval(int interval);
    // Whether the window's context offers the extension: the OpenGL list first,
    // then the platform layer's (WGL) list. Reads through the current context.
    hw::Result<bool> ExtensionSupported(std::string_view name) const;

    // The native Win32 window, for the graphics and gamepad back ends; null on
    // a platform whose windows are not Win32 windows.
    hw::Result<void*> GetWin32Window() const;

    // Reports from the platform's event processing.
    void inputKey(Key key, int scancode, Action action, ModifierKey mods);
    void inputChar(char32_t cp, ModifierKey mods, bool plain);
    void inputMouseClick(MouseButton b, Action action, ModifierKey mods);
    void inputCursorPos(double x, double y);
    void inputWindowFocus(bool focused);
    void inputWindowContentScale(float x, float y);
};

hw::Result<void> Init();
hw::Result<void> Terminate();
bool Initialized();
hw::Result<void> WindowHint(Hint hint, int value);
hw::Result<Window*> CreateWindow(int width, int height, std::string_view title, Monitor* monitor, Window* share);

hw::Result<void> PollEvents();
hw::Result<void> WaitEvents();
hw::Result<void> PostEmptyEvent();
// Releases the calling thread's current context.
hw::Result<void> DetachCurrentContext();
// The address of an OpenGL entry point of the current context, 0 when absent.
void* GetProcAddress(const char* name);

hw::Result<std::string> GetKeyName(Key key, int scancode);
// The window system has no clipboard (the shell keeps its own): once the
// library is up, a call is a programming error and stops the program.
hw::Result<void> SetClipboardString(std::string_view text);
hw::Result<Cursor*> CreateStandardCursor(StandardCursor shape);
hw::Result<Cursor*> CreateCursor(const Image* image, int xhot, int yhot);

hw::Result<std::vector<Monitor*>> GetMonitors();
using MonitorFunc = std::function<void(Monitor*, PeripheralEvent)>;
hw::Result<MonitorFunc> SetMonitorCallback(MonitorFunc f);

// Library state exposed to the platform half and to tests.
struct libraryState {
    bool initialized = false;
    struct {
        fbconfig framebuffer;
        wndconfig window;
        ctxconfig context;
        int refreshRate = -1;
    } hints;
    std::vector<hw::Error> windowProcErrors;
    std::vector<Cursor*> cursors;
    std::vector<Window*> windows;
    std::vector<Monitor*> monitors;
    std::vector<Monitor*> goneMonitors;  // disconnected, kept for callers that still hold them
    MonitorFunc monitorConfigCallback;
    std::array<int, 512> keycodes{};
    std::array<int, 349> scancodes{};
    // A process that ends without Terminate frees the records here; the
    // platform's own handles go with the process.
    ~libraryState();
};
libraryState& library();

// Monitor list maintenance by the platform: insert (front or back) or remove,
// then the callback. A window fullscreen on a monitor that goes away becomes
// windowed with its frame at the desktop's origin; the first failure of that
// is returned.
hw::Result<void> inputMonitor(Monitor* m, PeripheralEvent event, bool front);

// The context request check made before a window is created.
hw::Result<void> checkValidContextConfig(const ctxconfig& c);

}  // namespace drovik::winsys
