/*
 * Implements the platform-independent layer of a windowing library: it checks arguments, keeps
 * shared state and hands the system work to the functions in platform. One global state object
 * holds the hints, key tables, stored errors and raw pointers to windows, cursors and monitors.
 * Init must succeed first; most calls otherwise return a NotInitialized error, and Terminate
 * empties the lists again. Hints gather in the state and are copied when a window is created.
 * Input runs the other way: the methods for keys, buttons and cursor position store the new value,
 * then run the user's callback.
 */
#include "fork/drovik/internal/winsys/winsys.hpp"

#include <algorithm>
#include <cmath>

#include "fork/drovik/internal/winsys/native.hpp"
#include "fork/drovik/internal/winsys/platform.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::winsys {
namespace {

// The single instance behind library(). It is not locked anywhere in this file, so calls that
// touch it must not run at the same time on several threads.
libraryState state;

// Indexed by code minus NotInitialized, so the order must follow the ErrorCode values. A new code
// needs an entry here, one in identities, and NoWindowContext must stay the last code or the range
// checks must change.
const char* const messages[] = {
    "the winsys library is not initialized",
    "there is no current context",
    "invalid argument for enum parameter",
    "invalid value for parameter",
    "out of memory",
    "the requested API is unavailable",
    "the requested API version is unavailable",
    "a platform-specific error occurred",
    "the requested format is unavailable",
    "the specified window has no context",
};

// One object per error code, built from the text above. CodeError attaches the object's address to
// an error, so these must live as long as the program and never be copied to stand for the code.
const hw::ErrorCode identities[] = {
    {messages[0]}, {messages[1]}, {messages[2]}, {messages[3]}, {messages[4]},
    {messages[5]}, {messages[6]}, {messages[7]}, {messages[8]}, {messages[9]},
};

hw::Error notInit() { return CodeError(NotInitialized); }

// Returns from the function that contains it, so it fits only functions whose result can hold
// hw::Fail. The do-while shell makes it one statement, so it stays correct under an if without
// braces.
#define WINSYS_CHECK_INIT(...)                               \
    do {                                                     \
        if (!state.initialized) return hw::Fail(notInit()); \
    } while (0)

// A validation failure: the message wraps the code.
template <class... A>
hw::Error invalid(ErrorCode c, std::string_view format, const A&... args) {
    // The code error is appended as the last argument, so every format passed in has to end its
    // conversions with %w. For a size of 0x5 the caller passes "%dx%d: %w" with 0 and 5, and the
    // code takes the third place.
    return hw::Errorf(format, args..., CodeError(c));
}

void defaultWindowHints() {
    // Each group is replaced by a freshly built object, so the defaults are the member
    // initialisers of those types; refreshRate stands outside the groups and is set by hand. Init
    // calls this, so hints from an earlier run do not carry over.
    state.hints.context = ctxconfig{};
    state.hints.window = wndconfig{};
    state.hints.framebuffer = fbconfig{};
    state.hints.refreshRate = -1;
}

template <class T>
void eraseFrom(std::vector<T*>& v, T* p) {
    // Removes every occurrence and does nothing when the pointer is absent. It frees nothing: the
    // caller still has to delete the object.
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

}  // namespace

void createKeyTables() {
    // Minus one marks a missing entry in both directions and must be written first, since the
    // table below has gaps. A lookup of an unlisted scan code then gives an unknown key instead of
    // key 0.
    state.keycodes.fill(-1);
    state.scancodes.fill(-1);
    struct Pair {
        int sc, key;
    };
    // Pairs of scan code and key number by physical position; codes from 0x100 up are the extended
    // keys. Letters and digits use their ASCII value, so 0x01E maps to 65, the A position,
    // whatever layout is active.
    static const Pair table[] = {
        {0x001, 256}, {0x002, 49},  {0x003, 50},  {0x004, 51},  {0x005, 52},  {0x006, 53},  {0x007, 54},
        {0x008, 55},  {0x009, 56},  {0x00A, 57},  {0x00B, 48},  {0x00C, 45},  {0x00D, 61},  {0x00E, 259},
        {0x00F, 258}, {0x010, 81},  {0x011, 87},  {0x012, 69},  {0x013, 82},  {0x014, 84},  {0x015, 89},
        {0x016, 85},  {0x017, 73},  {0x018, 79},  {0x019, 80},  {0x01A, 91},  {0x01B, 93},  {0x01C, 257},
        {0x01D, 341}, {0x01E, 65},  {0x01F, 83},  {0x020, 68},  {0x021, 70},  {0x022, 71},  {0x023, 72},
        {0x024, 74},  {0x025, 75},  {0x026, 76},  {0x027, 59},  {0x028, 39},  {0x029, 96},  {0x02A, 340},
        {0x02B, 92},  {0x02C, 90},  {0x02D, 88},  {0x02E, 67},  {0x02F, 86},  {0x030, 66},  {0x031, 78},
        {0x032, 77},  {0x033, 44},  {0x034, 46},  {0x035, 47},  {0x036, 344}, {0x037, 332}, {0x038, 342},
        {0x039, 32},  {0x03A, 280}, {0x03B, 290}, {0x03C, 291}, {0x03D, 292}, {0x03E, 293}, {0x03F, 294},
        {0x040, 295}, {0x041, 296}, {0x042, 297}, {0x043, 298}, {0x044, 299}, {0x045, 284}, {0x046, 281},
        {0x047, 327}, {0x048, 328}, {0x049, 329}, {0x04A, 333}, {0x04B, 324}, {0x04C, 325}, {0x04D, 326},
        {0x04E, 334}, {0x04F, 321}, {0x050, 322}, {0x051, 323}, {0x052, 320}, {0x053, 330}, {0x056, 162},
        {0x057, 300}, {0x058, 301}, {0x059, 336}, {0x064, 302}, {0x065, 303}, {0x066, 304}, {0x067, 305},
        {0x068, 306}, {0x069, 307}, {0x06A, 308}, {0x06B, 309}, {0x06C, 310}, {0x06D, 311}, {0x06E, 312},
        {0x076, 313}, {0x11C, 335}, {0x11D, 345}, {0x135, 331}, {0x137, 283}, {0x138, 346}, {0x145, 282},
        {0x147, 268}, {0x148, 265}, {0x149, 266}, {0x14B, 263}, {0x14D, 262}, {0x14F, 269}, {0x150, 264},
        {0x151, 267}, {0x152, 260}, {0x153, 261}, {0x15B, 343}, {0x15C, 347}, {0x15D, 348},
    };
    for (const auto& p : table) state.keycodes[p.sc] = p.key;
    // Builds the reverse table from the forward one: keycodes[0x01E] is 65, so scancodes[65]
    // becomes 0x01E. Should two scan codes ever share a key, the higher one wins because it is
    // written last. inputWindowFocus and GetKeyName read this direction.
    for (int sc = 0; sc < 512; sc++) {
        if (state.keycodes[sc] > 0) state.scancodes[state.keycodes[sc]] = sc;
    }
}

std::string ErrorMessage(std::uint32_t code) {
    // Both bounds are tested before subtracting, because the code is unsigned and a smaller value
    // would wrap round to a huge index.
    if (code >= NotInitialized && code <= NoWindowContext) return messages[code - NotInitialized];
    return hw::Sprintf("winsys error (%d)", code);
}

const hw::ErrorCode& Code(ErrorCode c) {
    // Codes outside the known range share one identity, so they cannot be told apart by it. The
    // object is static because callers keep its address.
    static const hw::ErrorCode other{"winsys error"};
    if (c >= NotInitialized && c <= NoWindowContext) return identities[c - NotInitialized];
    return other;
}

// Carries the text, the identity and the number together, so a caller can recognise the error in
// whichever form it has at hand.
hw::Error CodeError(ErrorCode c) { return hw::Error(ErrorMessage(c), &Code(c), c); }

libraryState::~libraryState() {
    // Frees what is still listed when the program ends without Terminate; after a complete
    // Terminate these lists are empty. A monitor sits in one of the two monitor lists at a time,
    // since inputMonitor moves it from one to the other, so none is deleted twice.
    for (Monitor* m : monitors) delete m;
    for (Monitor* m : goneMonitors) delete m;
    for (Cursor* c : cursors) delete c;
}

libraryState& library() { return state; }
bool Initialized() { return state.initialized; }

void splitBPP(int bpp, int& red, int& green, int& blue) {
    // A depth of 32 is treated as 24 bits of colour. The rest is divided by three and the
    // remainder goes to green first, then red: 24 gives 8, 8, 8, while 16 gives 5 each with 1 left
    // over, so red 5, green 6, blue 5.
    if (bpp == 32) bpp = 24;
    red = green = blue = bpp / 3;
    int delta = bpp - red * 3;
    if (delta >= 1) green++;
    if (delta == 2) red++;
}

hw::Result<void> Init() {
    // A repeated call succeeds without resetting anything, hints included.
    if (state.initialized) return hw::Ok();
    auto r = platform::init();
    if (r) r = platform::createContextSlot();
    if (!r) {
        // As Terminate does, its own failure ignored: no monitor record may
        // outlive the platform records it points into.
        for (Monitor* m : state.monitors) delete m;
        state.monitors.clear();
        for (Monitor* m : state.goneMonitors) delete m;
        state.goneMonitors.clear();
        (void)platform::terminate();
        (void)platform::destroyContextSlot();
        // The first failure is the one returned; the clean-up results above are dropped so they
        // cannot hide it. The library stays uninitialised and Init may be called again.
        return r;
    }
    // Set only after both platform steps have succeeded, because this flag is what opens the rest
    // of the interface.
    state.initialized = true;
    defaultWindowHints();
    return hw::Ok();
}

hw::Result<void> Terminate() {
    if (!state.initialized) return hw::Ok();
    // Each Destroy takes its window out of the list, which is what ends the loop, so the front is
    // read anew every time. This has to come while the library still counts as initialised, since
    // Destroy refuses to run otherwise. Windows go before cursors, so that no cursor still has to
    // be detached from one.
    while (!state.windows.empty()) {
        if (auto r = state.windows.front()->Destroy(); !r) return r;
    }
    while (!state.cursors.empty()) {
        if (auto r = state.cursors.front()->Destroy(); !r) return r;
    }
    for (Monitor* m : state.monitors) delete m;
    state.monitors.clear();
    for (Monitor* m : state.goneMonitors) delete m;
    state.goneMonitors.clear();
    // A failure here or in the loops above returns with the library still marked initialised, so
    // Terminate can be called again and carries on with whatever is left.
    if (auto r = platform::terminate(); !r) return r;
    // Uninitialised before the slot goes: a failing release must not leave
    // the library marked live with its windows and helper window gone.
    state.initialized = false;
    // A failure of this run's window procedure is no answer for the next
    // run's polls.
    state.windowProcErrors.clear();
    // Its owner is gone by a later Init, whose first monitor poll would call it dangling.
    state.monitorConfigCallback = nullptr;
    return platform::destroyContextSlot();
}

hw::Result<void> WindowHint(Hint hint, int value) {
    WINSYS_CHECK_INIT();
    auto& h = state.hints;
    // Switches take any nonzero value as on, while sizes, versions and enum values below store the
    // number as given. Hints change windows created later; existing ones keep the copy they were
    // made from.
    bool b = value != 0;
    switch (hint) {
        case Focused: h.window.focused = b; break;
        case Resizable: h.window.resizable = b; break;
        case Visible: h.window.visible = b; break;
        case Decorated: h.window.decorated = b; break;
        case AutoIconify: h.window.autoIconify = b; break;
        case Floating: h.window.floating = b; break;
        case Maximized: h.window.maximized = b; break;
        case CenterCursor: h.window.centerCursor = b; break;
        case TransparentFramebuffer: h.framebuffer.transparent = b; break;
        case FocusOnShow: h.window.focusOnShow = b; break;
        case MousePassthrough: h.window.mousePassthrough = b; break;
        case RedBits: h.framebuffer.redBits = value; break;
        case GreenBits: h.framebuffer.greenBits = value; break;
        case BlueBits: h.framebuffer.blueBits = value; break;
        case AlphaBits: h.framebuffer.alphaBits = value; break;
        case DepthBits: h.framebuffer.depthBits = value; break;
        case StencilBits: h.framebuffer.stencilBits = value; break;
        case AccumRedBits: h.framebuffer.accumRedBits = value; break;
        case AccumGreenBits: h.framebuffer.accumGreenBits = value; break;
        case AccumBlueBits: h.framebuffer.accumBlueBits = value; break;
        case AccumAlphaBits: h.framebuffer.accumAlphaBits = value; break;
        case AuxBuffers: h.framebuffer.auxBuffers = value; break;
        case Stereo: h.framebuffer.stereo = b; break;
        case Samples: h.framebuffer.samples = value; break;
        case SRGBCapable: h.framebuffer.sRGB = b; break;
        case RefreshRate: h.refreshRate = value; break;
        case DoubleBuffer: h.framebuffer.doublebuffer = b; break;
        // The context values are stored without a check. A bad one comes to light in CreateWindow,
        // where checkValidContextConfig can look at them together, since whether a minor version
        // is valid depends on the major version and the API.
        case ClientAPI: h.context.client = value; break;
        case ContextVersionMajor: h.context.major = value; break;
        case ContextVersionMinor: h.context.minor = value; break;
        case ContextRobustness: h.context.robustness = value; break;
        case OpenGLForwardCompatible: h.context.forward = b; break;
        case OpenGLDebugContext: h.context.debug = b; break;
        case OpenGLProfile: h.context.profile = value; break;
        case ContextReleaseBehavior: h.context.release = value; break;
        case ContextNoError: h.context.noerror = b; break;
        case ContextCreationAPI: h.context.source = value; break;
        case ScaleToMonitor: h.window.scaleToMonitor = b; break;
        default:
            return hw::Fail(invalid(InvalidEnum, "winsys: invalid window hint 0x%08X: %w", hint));
    }
    return hw::Ok();
}

// Checks the combination of context settings before any window is made. Unknown enum values give
// InvalidEnum, known ones that do not fit together mostly give InvalidValue, and the first problem
// found is the one returned.
hw::Result<void> checkValidContextConfig(const ctxconfig& c) {
    if (c.source != NativeContextAPI && c.source != EGLContextAPI && c.source != OSMesaContextAPI)
        return hw::Fail(invalid(InvalidEnum, "winsys: invalid context creation API 0x%08X: %w", c.source));
    if (c.client != NoAPI && c.client != OpenGLAPI && c.client != OpenGLESAPI)
        return hw::Fail(invalid(InvalidEnum, "winsys: invalid client API 0x%08X: %w", c.client));
    if (c.share != nullptr) {
        // Sharing needs a context on both sides, so a window without one can neither give nor take
        // shared objects.
        if (c.client == NoAPI || c.share->ctx.client == NoAPI) return hw::Fail(CodeError(NoWindowContext));
        if (c.source != c.share->ctx.source)
            return hw::Fail(invalid(InvalidEnum, "winsys: context creation APIs do not match between contexts: %w"));
    }
    if (c.client == OpenGLAPI) {
        // Refuses versions that were never released: 1.5, 2.1 and 3.3 are the last of their major
        // versions, so 3.3 passes and 3.4 fails. From major version 4 on any minor is accepted and
        // the driver has the final word.
        if (c.major < 1 || c.minor < 0 || (c.major == 1 && c.minor > 5) || (c.major == 2 && c.minor > 1) ||
            (c.major == 3 && c.minor > 3))
            return hw::Fail(invalid(InvalidValue, "winsys: invalid OpenGL version %d.%d: %w", c.major, c.minor));
        if (c.profile != 0 && c.profile != OpenGLCoreProfile && c.profile != OpenGLCompatProfile)
            return hw::Fail(invalid(InvalidEnum, "winsys: invalid OpenGL profile 0x%08X: %w", c.profile));
        // Profiles came with OpenGL 3.2, so asking for one with 3.1 fails while 3.2 passes. A
        // profile of 0 means no request and is fine with any version.
        if (c.profile != 0 && (c.major < 3 || (c.major == 3 && c.minor < 2)))
            return hw::Fail(invalid(InvalidValue,
                                    "winsys: context profiles are only defined for OpenGL version 3.2 and above: %w"));
        if (c.forward && c.major <= 2)
            return hw::Fail(invalid(
                InvalidValue, "winsys: forward-compatibility is only defined for OpenGL version 3.0 and above: %w"));
    } else if (c.client == OpenGLESAPI) {
        // The same for OpenGL ES, where 1.1 and 2.0 end their major versions: 2.0 passes, 2.1
        // fails, and 3 or later is not limited here.
        if (c.major < 1 || c.minor < 0 || (c.major == 1 && c.minor > 1) || (c.major == 2 && c.minor > 0))
            return hw::Fail(invalid(InvalidValue, "winsys: invalid OpenGL ES version %d.%d: %w", c.major, c.minor));
    }
    if (c.robustness != 0 && c.robustness != 0x00031001 && c.robustness != 0x00031002)
        return hw::Fail(invalid(InvalidEnum, "winsys: invalid context robustness mode 0x%08X: %w", c.robustness));
    if (c.release != 0 && c.release != 0x00035001 && c.release != 0x00035002)
        return hw::Fail(invalid(InvalidEnum, "winsys: invalid context release behavior 0x%08X: %w", c.release));
    return hw::Ok();
}

// Makes a window from the current hints and returns a pointer that the library owns until Destroy
// or Terminate. A null monitor asks for an ordinary window, and a null share for a context that
// shares nothing.
hw::Result<Window*> CreateWindow(int width, int height, std::string_view title, Monitor* monitor, Window* share) {
    WINSYS_CHECK_INIT();
    if (width <= 0 || height <= 0)
        return hw::Fail(invalid(InvalidValue, "winsys: invalid window size %dx%d: %w", width, height));
    // Working copies: the size, title and shared window of this call must not leak into the stored
    // hints, which stay as they are for the next window.
    fbconfig fc = state.hints.framebuffer;
    ctxconfig cc = state.hints.context;
    wndconfig wc = state.hints.window;
    wc.width = width;
    wc.height = height;
    wc.title = std::string(title);
    cc.share = share;
    // Done before anything is allocated, so a bad combination of hints needs no clean-up.
    if (auto r = checkValidContextConfig(cc); !r) return hw::Fail(r.error());

    auto* w = new Window;
    // Keeps the requested client size, colour depths and refresh rate with the window; SetSize and
    // SetMonitor update parts of this later.
    w->videoMode = VidMode{width, height, fc.redBits, fc.greenBits, fc.blueBits, state.hints.refreshRate};
    w->monitor = monitor;
    w->resizable = wc.resizable;
    w->decorated = wc.decorated;
    w->autoIconify = wc.autoIconify;
    w->floating = wc.floating;
    w->focusOnShow = wc.focusOnShow;
    w->mousePassthrough = wc.mousePassthrough;
    w->cursorMode = CursorNormal;
    w->doublebuffer = fc.doublebuffer;
    w->transparent = fc.transparent;
    // The window is listed before the platform creates it, so the failure path has to take it off
    // the list again before deleting it. A pointer left behind would be used by Terminate and by
    // inputMonitor.
    state.windows.push_back(w);
    if (auto r = platform::createWindow(w, wc, cc, fc); !r) {
        (void)platform::destroyWindow(w);
        eraseFrom(state.windows, w);
        delete w;
        return hw::Fail(r.error());
    }
    return w;
}

// Frees the object itself, so the pointer must not be used after this call has reached the
// platform, even when an error comes back. Errors from the two context steps return earlier and
// leave the window whole and still listed.
hw::Result<void> Window::Destroy() {
    WINSYS_CHECK_INIT();
    auto current = platform::contextIsCurrent(this);
    if (!current) return hw::Fail(current.error());
    // A context is detached before it is destroyed, so that none stays current after its window
    // has gone.
    if (*current) {
        if (auto r = platform::makeContextCurrent(nullptr); !r) return r;
    }
    eraseFrom(state.windows, this);
    // The result is held in a local variable because the object is deleted before returning.
    auto r = platform::destroyWindow(this);
    delete this;
    return r;
}

hw::Result<bool> Window::ShouldClose() const {
    WINSYS_CHECK_INIT();
    return shouldClose;
}

hw::Result<void> Window::SetShouldClose(bool v) {
    WINSYS_CHECK_INIT();
    shouldClose = v;
    return hw::Ok();
}

hw::Result<void> Window::SetTitle(std::string_view title) {
    WINSYS_CHECK_INIT();
    return platform::setTitle(this, title);
}

hw::Result<void> Window::SetIcon(const std::vector<Image>& images) {
    WINSYS_CHECK_INIT();
    return platform::setIcon(this, images);
}

hw::Result<float> Window::GetOpacity() const {
    WINSYS_CHECK_INIT();
    return platform::getOpacity(this);
}

hw::Result<void> Window::SetOpacity(float opacity) {
    WINSYS_CHECK_INIT();
    // Written as a negated range test so that NaN is refused too: every comparison with NaN is
    // false, and a test for below 0 or above 1 would let it through.
    if (!(opacity >= 0 && opacity <= 1)) {
        return hw::Fail(invalid(InvalidValue, "winsys: invalid window opacity %f: %w", opacity));
    }
    return platform::setOpacity(this, opacity);
}

hw::Result<std::pair<int, int>> Window::GetPos() const {
    WINSYS_CHECK_INIT();
    return platform::getPos(this);
}

hw::Result<void> Window::SetPos(int x, int y) {
    WINSYS_CHECK_INIT();
    // A full-screen window takes its place from its monitor, so the request is quietly ignored and
    // still counts as success.
    if (monitor != nullptr) return hw::Ok();
    return platform::setPos(this, x, y);
}

hw::Result<std::pair<int, int>> Window::GetSize() const {
    WINSYS_CHECK_INIT();
    return platform::getSize(this);
}

hw::Result<void> Window::SetSize(int w, int h) {
    WINSYS_CHECK_INIT();
    // The new size is recorded before the platform is asked, so it is kept even if that call
    // fails.
    videoMode.Width = w;
    videoMode.Height = h;
    return platform::setSize(this, w, h);
}

hw::Result<void> Window::SetSizeLimits(int minw, int minh, int maxw, int maxh) {
    WINSYS_CHECK_INIT();
    // DontCare in either half switches off the check for that pair. Otherwise the minimum must not
    // be negative and the maximum must be at least the minimum in both directions: with a minimum
    // of 640x480, a maximum of 800x400 is refused for its height.
    if (!(minw == DontCare || minh == DontCare) && (minw < 0 || minh < 0))
        return hw::Fail(invalid(InvalidValue, "winsys: invalid window minimum size %dx%d: %w", minw, minh));
    if (!(maxw == DontCare || maxh == DontCare) && (maxw < 0 || maxh < 0 || maxw < minw || maxh < minh))
        return hw::Fail(invalid(InvalidValue, "winsys: invalid window maximum size %dx%d: %w", maxw, maxh));
    // The limits are stored even when the window is full screen or not resizable and the platform
    // is not called. The window procedure reads these fields when the system asks for size limits.
    minwidth = minw, minheight = minh, maxwidth = maxw, maxheight = maxh;
    if (monitor != nullptr || !resizable) return hw::Ok();
    return platform::setSizeLimits(this, minw, minh, maxw, maxh);
}

hw::Result<std::pair<int, int>> Window::GetFramebufferSize() const {
    WINSYS_CHECK_INIT();
    return platform::getFramebufferSize(this);
}

hw::Result<void> Window::SetAspectRatio(int numer, int denom) {
    WINSYS_CHECK_INIT();
    if (!(numer == DontCare || denom == DontCare) && (numer <= 0 || denom <= 0))
        return hw::Fail(invalid(InvalidValue, "winsys: invalid window aspect ratio %d:%d: %w", numer, denom));
    // The parameters hide the members of the same name, hence this->. The ratio is stored even
    // when it cannot be applied now; the window procedure reads it each time the user drags an
    // edge.
    this->numer = numer, this->denom = denom;
    if (monitor != nullptr || !resizable) return hw::Ok();
    return platform::setAspectRatio(this, numer, denom);
}

hw::Result<std::pair<float, float>> Window::GetContentScale() const {
    WINSYS_CHECK_INIT();
    return platform::getContentScale(this);
}

hw::Result<std::array<int, 4>> Window::GetFrameSize() const {
    WINSYS_CHECK_INIT();
    return platform::getFrameSize(this);
}

hw::Result<void> Window::Iconify() {
    WINSYS_CHECK_INIT();
    return platform::iconify(this);
}

hw::Result<void> Window::Restore() {
    WINSYS_CHECK_INIT();
    return platform::restore(this);
}

hw::Result<void> Window::Maximize() {
    WINSYS_CHECK_INIT();
    if (monitor != nullptr) return hw::Ok();
    return platform::maximize(this);
}

hw::Result<void> Window::Show() {
    WINSYS_CHECK_INIT();
    // A full-screen window is already visible, so showing, hiding and maximizing it do nothing and
    // report success.
    if (monitor != nullptr) return hw::Ok();
    if (auto r = platform::show(this); !r) return r;
    // Focus comes after a successful show, because a hidden window cannot take it.
    if (focusOnShow) return platform::focus(this);
    return hw::Ok();
}

hw::Result<void> Window::Hide() {
    WINSYS_CHECK_INIT();
    if (monitor != nullptr) return hw::Ok();
    return platform::hide(this);
}

hw::Result<void> Window::Focus() {
    WINSYS_CHECK_INIT();
    return platform::focus(this);
}

hw::Result<void> Window::RequestAttention() {
    WINSYS_CHECK_INIT();
    platform::requestAttention(this);
    return hw::Ok();
}

hw::Result<int> Window::GetAttrib(Hint attrib) const {
    WINSYS_CHECK_INIT();
    // Answers come from three places. States the user or system can change, such as focus,
    // visibility or maximizing, are asked of the platform each time. Settings come from the
    // window's own flags, and context values from ctx, which describes this window's context and
    // not the current hints.
    switch (attrib) {
        case Focused: return platform::focused(this) ? 1 : 0;
        case Iconified: return platform::iconified(this) ? 1 : 0;
        case Resizable: return resizable ? 1 : 0;
        case Visible: return platform::visible(this) ? 1 : 0;
        case Decorated: return decorated ? 1 : 0;
        case AutoIconify: return autoIconify ? 1 : 0;
        case Floating: return floating ? 1 : 0;
        case Maximized: return platform::maximized(this) ? 1 : 0;
        case TransparentFramebuffer: return platform::framebufferTransparent(this) ? 1 : 0;
        case Hovered: {
            auto h = platform::hovered(this);
            if (!h) return hw::Fail(h.error());
            return *h ? 1 : 0;
        }
        case FocusOnShow: return focusOnShow ? 1 : 0;
        case MousePassthrough: return mousePassthrough ? 1 : 0;
        case ClientAPI: return ctx.client;
        case ContextVersionMajor: return ctx.major;
        case ContextVersionMinor: return ctx.minor;
        case ContextRevision: return ctx.revision;
        case ContextRobustness: return ctx.robustness;
        case OpenGLForwardCompatible: return ctx.forward ? 1 : 0;
        case OpenGLDebugContext: return ctx.debug ? 1 : 0;
        case OpenGLProfile: return ctx.profile;
        case ContextReleaseBehavior: return ctx.release;
        case ContextNoError: return ctx.noerror ? 1 : 0;
        case ContextCreationAPI: return ctx.source;
        default:
            return hw::Fail(invalid(InvalidEnum, "winsys: invalid window attribute 0x%08X: %w", attrib));
    }
}

// Changes a setting of an existing window. For the three style settings an unchanged value returns
// early, and a full-screen window just stores the new one without touching its present style.
hw::Result<void> Window::SetAttrib(Hint attrib, int value) {
    WINSYS_CHECK_INIT();
    bool b = value != 0;
    switch (attrib) {
        case Resizable:
            if (resizable == b) return hw::Ok();
            // The field is set before the platform call, so code that works the style out from the
            // window already sees the new value.
            resizable = b;
            if (monitor == nullptr) return platform::setResizable(this, b);
            return hw::Ok();
        case Decorated:
            if (decorated == b) return hw::Ok();
            decorated = b;
            if (monitor == nullptr) return platform::setDecorated(this, b);
            return hw::Ok();
        case AutoIconify: autoIconify = b; return hw::Ok();
        case Floating:
            if (floating == b) return hw::Ok();
            floating = b;
            if (monitor == nullptr) return platform::setFloating(this, b);
            return hw::Ok();
        case FocusOnShow: focusOnShow = b; return hw::Ok();
        case MousePassthrough:
            // Passed on in every case, full screen or unchanged value included.
            mousePassthrough = b;
            return platform::setMousePassthrough(this, b);
        default:
            return hw::Fail(invalid(InvalidEnum, "winsys: invalid window attribute 0x%08X: %w", attrib));
    }
}

hw::Result<Monitor*> Window::GetMonitor() const {
    WINSYS_CHECK_INIT();
    return monitor;
}

hw::Result<void> Window::SetMonitor(Monitor* m, int x, int y, int w, int h, int refreshRate) {
    WINSYS_CHECK_INIT();
    if (w <= 0 || h <= 0) return hw::Fail(invalid(InvalidValue, "winsys: invalid window size %dx%d: %w", w, h));
    // Zero passes this test, and inputMonitor relies on it when it takes a window off a lost
    // monitor.
    if (refreshRate < 0 && refreshRate != DontCare)
        return hw::Fail(invalid(InvalidValue, "winsys: invalid refresh rate %d: %w", refreshRate));
    // The wanted mode is recorded first, and the switch itself is left to the platform; the
    // monitor field is not changed here.
    videoMode.Width = w;
    videoMode.Height = h;
    videoMode.RefreshRate = refreshRate;
    return platform::setMonitor(this, m, x, y, w, h, refreshRate);
}

// Generates a setter that stores the new callback and returns the one it replaces, so a caller can
// chain to it or put it back. An empty function removes the callback, since each is tested before
// it is called. There is no initialisation check, because only the window object is touched.
#define WINSYS_SETTER(Name, Type, field)          \
    Window::Type Window::Name(Type f) {           \
        Type old = std::move(callbacks.field);    \
        callbacks.field = std::move(f);           \
        return old;                               \
    }
// Callbacks with the same signature share a type, so the framebuffer size, position and window
// size setters all take a SizeFunc. The third argument picks the field and is the part to check
// when adding a line.
WINSYS_SETTER(SetCloseCallback, CloseFunc, close)
WINSYS_SETTER(SetFramebufferSizeCallback, SizeFunc, fbsize)
WINSYS_SETTER(SetKeyCallback, KeyFunc, key)
WINSYS_SETTER(SetCharCallback, CharFunc, character)
WINSYS_SETTER(SetCharModsCallback, CharModsFunc, charmods)
WINSYS_SETTER(SetMouseButtonCallback, MouseButtonFunc, mouseButton)
WINSYS_SETTER(SetCursorPosCallback, CursorPosFunc, cursorPos)
WINSYS_SETTER(SetScrollCallback, ScrollFunc, scroll)
WINSYS_SETTER(SetDropCallback, DropFunc, drop)
WINSYS_SETTER(SetFocusCallback, FocusFunc, focus)
WINSYS_SETTER(SetPosCallback, SizeFunc, pos)
WINSYS_SETTER(SetSizeCallback, SizeFunc, size)
WINSYS_SETTER(SetRefreshCallback, CloseFunc, refresh)
WINSYS_SETTER(SetIconifyCallback, FocusFunc, iconify)
WINSYS_SETTER(SetMaximizeCallback, FocusFunc, maximize)
WINSYS_SETTER(SetContentScaleCallback, ScaleFunc, scale)
WINSYS_SETTER(SetCursorEnterCallback, FocusFunc, cursorEnter)
#undef WINSYS_SETTER

hw::Result<void> Window::SetUserPointer(void* p) {
    WINSYS_CHECK_INIT();
    userPointer = p;
    return hw::Ok();
}

hw::Result<void*> Window::GetUserPointer() const {
    WINSYS_CHECK_INIT();
    return userPointer;
}

void Window::inputWindowContentScale(float x, float y) {
    if (callbacks.scale) callbacks.scale(this, x, y);
}

// Records a key event and passes it on, possibly changed. Keys outside the table, such as an
// unknown key of -1, skip the stored state but still reach the callback, where the scan code
// identifies them.
void Window::inputKey(Key key, int scancode, Action action, ModifierKey mods) {
    if (key >= 0 && key <= KeyLast) {
        // A release of a key already up is dropped. The window procedure counts on this when it
        // releases both Shift keys at once, and so does the real key-up that arrives after a focus
        // loss has already released the key.
        if (action == Release && keys[key] == Release) return;
        // Worked out before the state is overwritten. A held key sends Press again and again: the
        // first is reported as Press, later ones as Repeat, while the stored state stays Press.
        bool repeated = action == Press && keys[key] == Press;
        // With sticky keys on, a release is stored as stickyPress, so a press shorter than the gap
        // between two GetKey calls is still seen. The callback gets the real Release.
        keys[key] = (action == Release && stickyKeys) ? stickyPress : action;
        if (repeated) action = Repeat;
    }
    // Caps Lock and Num Lock are hidden unless asked for, so a test for exactly ModShift works
    // while Num Lock is on.
    if (!lockKeyMods) mods &= ~(ModCapsLock | ModNumLock);
    if (callbacks.key) callbacks.key(this, key, scancode, action, mods);
}

void Window::inputChar(char32_t cp, ModifierKey mods, bool plain) {
    // Drops control characters, which are 0 to 31 and 127 to 159. Enter (13) and Backspace (8)
    // therefore show up as keys but not as text.
    if (cp < 32 || (cp > 126 && cp < 160)) return;
    if (!lockKeyMods) mods &= ~(ModCapsLock | ModNumLock);
    if (callbacks.charmods) callbacks.charmods(this, cp, mods);
    // The mods callback gets every character that passes, while the plain one skips those typed
    // with a system key, for which the window procedure passes plain as false.
    if (plain && callbacks.character) callbacks.character(this, cp);
}

void Window::inputMouseClick(MouseButton b, Action action, ModifierKey mods) {
    if (b < 0 || b > 7) return;
    if (!lockKeyMods) mods &= ~(ModCapsLock | ModNumLock);
    // Works like the sticky state of keys, but there is no repeat and no dropped release for
    // buttons. A stickyPress entry does not count as held when the window procedure decides about
    // mouse capture.
    mouseButtons[b] = (action == Release && stickyMouseButtons) ? stickyPress : action;
    if (callbacks.mouseButton) callbacks.mouseButton(this, b, action, mods);
}

void Window::inputCursorPos(double x, double y) {
    // Skips events that move nothing. The new position is stored before the callback, so it is
    // already in place when the callback runs, and the window procedure adds its next distance to
    // it while the cursor is disabled.
    if (x == virtualCursorPosX && y == virtualCursorPosY) return;
    virtualCursorPosX = x;
    virtualCursorPosY = y;
    if (callbacks.cursorPos) callbacks.cursorPos(this, x, y);
}

void Window::inputWindowFocus(bool focusedNow) {
    // The callback learns of the focus change before the releases below arrive, so it can tell
    // them from real key-ups.
    if (callbacks.focus) callbacks.focus(this, focusedNow);
    if (focusedNow) return;
    for (int k = 0; k <= KeyLast; k++) {
        // Key-up messages go to whichever window has the focus, so keys held during the switch
        // would stay pressed for good: with Alt+Tab, the release of Alt is seen elsewhere. The
        // scan code comes from the reverse table and no modifiers are reported.
        if (keys[k] == Press) inputKey(k, state.scancodes[k], Release, 0);
    }
    for (int b = 0; b < 8; b++) {
        if (mouseButtons[b] == Press) inputMouseClick(b, Release, 0);
    }
}

hw::Result<Action> Window::GetKey(Key key) {
    WINSYS_CHECK_INIT();
    if (key < 32 || key > KeyLast) return hw::Fail(invalid(InvalidEnum, "winsys: invalid key %d: %w", key));
    // Reading uses up a sticky press. After a quick tap the first call returns Press and the next
    // one Release; the internal stickyPress value never leaves this function.
    if (keys[key] == stickyPress) {
        keys[key] = Release;
        return Press;
    }
    return keys[key];
}

hw::Result<Action> Window::GetMouseButton(MouseButton b) {
    WINSYS_CHECK_INIT();
    if (b < 0 || b > 7) return hw::Fail(invalid(InvalidEnum, "winsys: invalid mouse button %d: %w", b));
    // The same one-time read as in GetKey, so two places asking for the same button in sticky mode
    // will not both see the press.
    if (mouseButtons[b] == stickyPress) {
        mouseButtons[b] = Release;
        return Press;
    }
    return mouseButtons[b];
}

hw::Result<std::pair<double, double>> Window::GetCursorPos() const {
    WINSYS_CHECK_INIT();
    // A disabled cursor is held in place by the system, so its real position says nothing; the sum
    // of the movements is returned instead and may lie outside the window.
    if (cursorMode == CursorDisabled) return std::pair{virtualCursorPosX, virtualCursorPosY};
    return platform::getCursorPos(this);
}

hw::Result<void> Window::SetCursorPos(double x, double y) {
    WINSYS_CHECK_INIT();
    if (!std::isfinite(x) || !std::isfinite(y))
        return hw::Fail(invalid(InvalidValue, "winsys: invalid cursor position %f %f: %w", x, y));
    // A window without the focus must not move the cursor the user is working with elsewhere, so
    // the call does nothing and succeeds.
    if (!platform::focused(this)) return hw::Ok();
    if (cursorMode == CursorDisabled) {
        // Sets the point later movements are counted from; the real cursor stays put and no
        // callback runs.
        virtualCursorPosX = x;
        virtualCursorPosY = y;
        return hw::Ok();
    }
    return platform::setCursorPos(this, x, y);
}

hw::Result<int> Window::GetInputMode(InputMode mode) const {
    WINSYS_CHECK_INIT();
    switch (mode) {
        case CursorMode: return cursorMode;
        case StickyKeysMode: return stickyKeys ? 1 : 0;
        case StickyMouseButtonsMode: return stickyMouseButtons ? 1 : 0;
        case LockKeyMods: return lockKeyMods ? 1 : 0;
        case RawMouseMotion: return rawMouseMotion ? 1 : 0;
        default: return hw::Fail(invalid(InvalidEnum, "winsys: invalid input mode 0x%08X: %w", mode));
    }
}

hw::Result<void> Window::SetInputMode(InputMode mode, int value) {
    WINSYS_CHECK_INIT();
    bool b = value != 0;
    switch (mode) {
        case CursorMode: {
            if (value != CursorNormal && value != CursorHidden && value != CursorDisabled)
                return hw::Fail(invalid(InvalidEnum, "winsys: invalid cursor mode 0x%08X: %w", value));
            if (cursorMode == value) return hw::Ok();
            cursorMode = value;
            // The virtual position starts from the real one, so the reported position does not
            // jump when the mode changes. The platform is asked directly because cursorMode
            // already holds the new value, and GetCursorPos would hand back the old virtual
            // position for a disabled cursor.
            auto pos = platform::getCursorPos(this);
            if (!pos) return hw::Fail(pos.error());
            virtualCursorPosX = pos->first;
            virtualCursorPosY = pos->second;
            return platform::setCursorMode(this, value);
        }
        case StickyKeysMode:
            if (stickyKeys == b) return hw::Ok();
            // Switching sticky mode off turns unread presses into releases. Otherwise GetKey would
            // report one more press long after the key went up.
            if (!b) {
                for (auto& k : keys)
                    if (k == stickyPress) k = Release;
            }
            stickyKeys = b;
            return hw::Ok();
        case StickyMouseButtonsMode:
            if (stickyMouseButtons == b) return hw::Ok();
            // Unread button presses are dropped in the same way; buttons really held down keep
            // their Press.
            if (!b) {
                for (auto& m : mouseButtons)
                    if (m == stickyPress) m = Release;
            }
            stickyMouseButtons = b;
            return hw::Ok();
        case LockKeyMods: lockKeyMods = b; return hw::Ok();
        case RawMouseMotion:
            if (rawMouseMotion == b) return hw::Ok();
            // The window procedure reads this flag for every mouse message to choose between raw
            // and ordinary movement, so it must be set as well as passed to the platform.
            rawMouseMotion = b;
            return platform::setRawMouseMotion(this, b);
        default: return hw::Fail(invalid(InvalidEnum, "winsys: invalid input mode 0x%08X: %w", mode));
    }
}

hw::Result<void> Window::SetCursor(Cursor* c) {
    WINSYS_CHECK_INIT();
    // The window keeps a plain pointer and does not own the cursor. Cursor::Destroy searches for
    // this pointer and resets it before the cursor is freed.
    cursor = c;
    return platform::setCursor(this, c);
}

hw::Result<void> Window::MakeContextCurrent() {
    WINSYS_CHECK_INIT();
    // ctx.client is NoAPI for a window created without a context, so there is nothing to make
    // current.
    if (ctx.client == NoAPI)
        return hw::Fail(invalid(NoWindowContext,
                                "winsys: cannot make current with a window that has no OpenGL or OpenGL ES context: %w"));
    return platform::makeContextCurrent(this);
}

hw::Result<void> Window::SwapBuffers() {
    WINSYS_CHECK_INIT();
    if (ctx.client == NoAPI)
        return hw::Fail(
            invalid(NoWindowContext, "winsys: cannot swap buffers of a window that has no OpenGL or OpenGL ES context: %w"));
    return platform::swapBuffers(this);
}

// A window without a context has no operation table to set an interval on:
// refused like a swap, never called through.
hw::Result<void> Window::SwapInterval(int interval) {
    WINSYS_CHECK_INIT();
    if (ctx.client == NoAPI)
        return hw::Fail(invalid(
            NoWindowContext, "winsys: cannot set the swap interval of a window that has no OpenGL or OpenGL ES context: %w"));
    return platform::swapInterval(this, interval);
}

hw::Result<bool> Window::ExtensionSupported(std::string_view name) const {
    WINSYS_CHECK_INIT();
    // Every argument and result is one machine word: one calling convention on x86-64.
    using getStringFn = const char* (*)(unsigned);
    using getStringiFn = const char* (*)(unsigned, unsigned);
    using getIntegervFn = void (*)(unsigned, int*);
    constexpr unsigned glExtensions = 0x1F03, glNumExtensions = 0x821D;
    // Missing strings mean that the driver or the context does not answer, which is an error and
    // not a plain "not supported".
    auto broken = [] { return hw::Fail(invalid(PlatformError, "winsys: extension string retrieval is broken: %w")); };
    // Before version 3 the names come as one long string. From 3 on they are read one at a time by
    // index, because core profiles no longer offer the long string. OpenGL answers for the context
    // current on the calling thread, so this window's context has to be current before the call.
    if (ctx.major < 3) {
        auto getString = reinterpret_cast<getStringFn>(platform::getProcAddress("glGetString"));
        const char* list = getString != nullptr ? getString(glExtensions) : nullptr;
        if (list == nullptr) return broken();
        if (native::extensionInList(list, name)) return true;
    } else {
        auto getIntegerv = reinterpret_cast<getIntegervFn>(platform::getProcAddress("glGetIntegerv"));
        auto getStringi = reinterpret_cast<getStringiFn>(platform::getProcAddress("glGetStringi"));
        if (getIntegerv == nullptr || getStringi == nullptr)
            return hw::Fail(invalid(PlatformError, "winsys: entry point retrieval is broken: %w"));
        // Starts at zero, so if the query writes nothing the loop is skipped and the platform's
        // list below decides.
        int count = 0;
        getIntegerv(glNumExtensions, &count);
        for (int i = 0; i < count; i++) {
            const char* e = getStringi(glExtensions, static_cast<unsigned>(i));
            if (e == nullptr) return broken();
            // Compares the whole name, so a name that is merely the beginning of another does not
            // match.
            if (name == e) return true;
        }
    }
    // Reached when OpenGL does not list the name: extensions of the window system itself are kept
    // in a separate list.
    return platform::contextExtensionSupported(name);
}

hw::Result<void*> Window::GetWin32Window() const {
    WINSYS_CHECK_INIT();
    return platform::win32Window(this);
}

hw::Result<void> DetachCurrentContext() {
    WINSYS_CHECK_INIT();
    return platform::makeContextCurrent(nullptr);
}

// Reports an uninitialised library as a null pointer, the same answer a caller must already handle
// for a missing function.
void* GetProcAddress(const char* name) { return state.initialized ? platform::getProcAddress(name) : nullptr; }

// A failure inside the window procedure stays: it is the answer of the next
// poll and every one after, and no further events are delivered.
hw::Result<void> PollEvents() {
    WINSYS_CHECK_INIT();
    // The oldest failure is returned, since later ones may just follow from it. It is not removed
    // here; Terminate clears the list.
    if (!state.windowProcErrors.empty()) return hw::Fail(state.windowProcErrors.front());
    return platform::pollEvents();
}

hw::Result<void> WaitEvents() {
    WINSYS_CHECK_INIT();
    if (auto r = platform::waitEvents(); !r) return r;
    // The wait is followed by a normal poll, so a failure recorded by the window procedure in the
    // meantime is returned to the caller of WaitEvents too.
    return PollEvents();
}

hw::Result<void> PostEmptyEvent() {
    WINSYS_CHECK_INIT();
    return platform::postEmptyEvent();
}

hw::Result<std::string> GetKeyName(Key key, int scancode) {
    WINSYS_CHECK_INIT();
    // A known key decides by itself and the scancode argument is ignored; the scancode counts only
    // when the key is KeyUnknown.
    if (key != KeyUnknown) {
        if (key < 32 || key > KeyLast) return hw::Fail(invalid(InvalidEnum, "winsys: invalid key %d: %w", key));
        // Keys that print nothing, and the space key (32), give an empty name rather than an
        // error. Key 65 is in the first range: it becomes scan code 0x01E, which maps back to 65,
        // and the platform looks up its name in the active layout.
        bool printable = (key >= 39 && key <= 162) || (key >= 320 && key <= 334) || key == 336;
        if (!printable) return std::string();
        scancode = state.scancodes[key];
    }
    if (scancode < 0 || scancode > 511)
        return hw::Fail(invalid(InvalidValue, "glwfwin: invalid scancode %d: %w", scancode));
    int k = state.keycodes[scancode];
    if (k == KeyUnknown) return std::string();
    return platform::keyName(k);
}

hw::Result<void> SetClipboardString(std::string_view) {
    WINSYS_CHECK_INIT();
    hw::panicf("winsys: platformSetClipboardString is not implemented");
}

hw::Result<Cursor*> CreateStandardCursor(StandardCursor shape) {
    WINSYS_CHECK_INIT();
    // A range test is enough only while the shapes are numbered without gaps from ArrowCursor to
    // NotAllowedCursor.
    if (shape < ArrowCursor || shape > NotAllowedCursor)
        return hw::Fail(invalid(InvalidEnum, "winsys: invalid standard cursor 0x%08X: %w", shape));
    auto* c = new Cursor;
    // Listed first so that Destroy can serve as the clean-up when creation fails. Its own result
    // is dropped there, and the caller gets the reason for the failed creation.
    state.cursors.push_back(c);
    if (auto r = platform::createStandardCursor(c, shape); !r) {
        (void)c->Destroy();
        return hw::Fail(r.error());
    }
    return c;
}

hw::Result<Cursor*> CreateCursor(const Image* image, int xhot, int yhot) {
    WINSYS_CHECK_INIT();
    if (image == nullptr) return hw::Fail(invalid(InvalidValue, "winsys: cursor image is nil: %w"));
    // The hotspot has to be a pixel of the image: for one 32 pixels wide, xhot may be 0 to 31. The
    // size is checked as well, so the platform is never given an empty image.
    if (image->Width <= 0 || image->Height <= 0 || xhot < 0 || xhot >= image->Width || yhot < 0 ||
        yhot >= image->Height)
        return hw::Fail(invalid(InvalidValue, "winsys: invalid cursor image or hotspot: %w"));
    auto* c = new Cursor;
    state.cursors.push_back(c);
    if (auto r = platform::createCursor(c, *image, xhot, yhot); !r) {
        (void)c->Destroy();
        return hw::Fail(r.error());
    }
    return c;
}

hw::Result<void> Cursor::Destroy() {
    WINSYS_CHECK_INIT();
    // Windows showing this cursor are switched back to none first, since they hold a bare pointer
    // to it. If one of them cannot be switched, the cursor stays alive and listed, and Destroy can
    // be tried again.
    for (Window* w : state.windows) {
        if (w->cursor == this) {
            if (auto r = w->SetCursor(nullptr); !r) return r;
        }
    }
    // A cursor the system would not let go of stays listed.
    if (auto r = platform::destroyCursor(this); !r) return r;
    eraseFrom(state.cursors, this);
    // The last use of the object; nothing after this may touch a member.
    delete this;
    return hw::Ok();
}

hw::Result<std::vector<Monitor*>> GetMonitors() {
    WINSYS_CHECK_INIT();
    // The caller gets a copy of the list, so a monitor coming or going does not change it while it
    // is being walked. The monitors themselves still belong to the library.
    return state.monitors;
}

hw::Result<MonitorFunc> SetMonitorCallback(MonitorFunc f) {
    WINSYS_CHECK_INIT();
    // Moved out before the new one is stored, so the earlier callback goes back to the caller.
    MonitorFunc old = std::move(state.monitorConfigCallback);
    state.monitorConfigCallback = std::move(f);
    return old;
}

// Takes note of a monitor that appeared or went away and tells the user's callback. With front
// set, a new monitor goes to the head of the list that GetMonitors returns.
hw::Result<void> inputMonitor(Monitor* m, PeripheralEvent event, bool front) {
    if (event == Connected) {
        if (front) {
            state.monitors.insert(state.monitors.begin(), m);
        } else {
            state.monitors.push_back(m);
        }
    } else {
        for (Window* w : state.windows) {
            // Only windows that are full screen on the lost monitor need rescuing; they become
            // ordinary windows of the size they had.
            if (w->monitor != m) continue;
            auto size = w->GetSize();
            if (!size) return hw::Fail(size.error());
            if (auto r = w->SetMonitor(nullptr, 0, 0, size->first, size->second, 0); !r) return r;
            auto frame = w->GetFrameSize();
            if (!frame) return hw::Fail(frame.error());
            // Places the client area by the frame's left and top thickness, so that the title bar
            // stays on screen: a frame of 8 and 31 puts it at (8, 31) and the outer corner at (0,
            // 0). It must follow SetMonitor, because SetPos does nothing while the window still
            // has a monitor.
            if (auto r = w->SetPos((*frame)[0], (*frame)[1]); !r) return r;
        }
        eraseFrom(state.monitors, m);
        // The record stays alive until Terminate: callers may still hold a monitor that went away.
        state.goneMonitors.push_back(m);
    }
    // Runs after the lists are up to date, so a callback that asks for the monitors sees the new
    // set. A failure while moving a window returns earlier, and the callback is not run.
    if (state.monitorConfigCallback) state.monitorConfigCallback(m, event);
    return hw::Ok();
}

hw::Result<std::pair<int, int>> Monitor::GetPos() const {
    WINSYS_CHECK_INIT();
    auto r = platform::monitorPos(this);
    // A position that cannot be read is given as (0, 0), so the one error a caller sees from here
    // is the missing initialisation.
    if (!r) return std::pair{0, 0};
    return r;
}

hw::Result<std::pair<float, float>> Monitor::GetContentScale() const {
    WINSYS_CHECK_INIT();
    return platform::monitorContentScale(this);
}

hw::Result<std::string> Monitor::GetName() const {
    WINSYS_CHECK_INIT();
    return name;
}

hw::Result<std::array<int, 4>> Monitor::GetWorkarea() const {
    WINSYS_CHECK_INIT();
    return platform::monitorWorkarea(this);
}

hw::Result<std::vector<VidMode>> Monitor::GetVideoModes() const {
    WINSYS_CHECK_INIT();
    // Hands out a copy of the modes stored with the monitor, while GetVideoMode asks the platform
    // for the mode at the time of the call.
    return modes;
}

hw::Result<VidMode> Monitor::GetVideoMode() const {
    WINSYS_CHECK_INIT();
    return platform::monitorVideoMode(this);
}

}  // namespace drovik::winsys
