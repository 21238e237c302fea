// OpenGL contexts through WGL: the extension probe on the helper window, the
// pixel-format choice, context creation, the read-back of what the driver
// gave, and the per-thread current context.

#include <cstring>

#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "fork/drovik/internal/winsys/platform.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::winsys::win32 {
namespace {

using native::FailRule;

// The window whose context is current on the calling thread, from its slot.
hw::Result<Window*> currentWindow() {
    // An error means the slot could not be read; a null window means this thread has no current
    // context.
    auto v = state().contextSlot.get();
    if (!v) return hw::Fail(v.error());
    return static_cast<Window*>(*v);
}

wglState& wgl() { return state().wgl; }

// Prefers the ARB list, which wants the current device context, over the EXT one. Before initWGL
// has stored an address, and also when the driver returns null or empty text, each name counts as
// unsupported.
bool extensionSupportedWGL(std::string_view name) {
    const char* text = nullptr;
    if (wgl().GetExtensionsStringARB != nullptr) {
        using fn = const char*(WINAPI*)(HDC);
        text = reinterpret_cast<fn>(wgl().GetExtensionsStringARB)(_wglGetCurrentDC());
    } else if (wgl().GetExtensionsStringEXT != nullptr) {
        using fn = const char*(WINAPI*)();
        text = reinterpret_cast<fn>(wgl().GetExtensionsStringEXT)();
    }
    if (text == nullptr || text[0] == '\0') return false;
    return native::extensionInList(text, name);
}

// Fills values so that values[i] answers attribs[i]. Callers check ARB_pixel_format first, since
// the address is called without a test.
hw::Result<void> getPixelFormatAttribs(HDC dc, int format, const std::vector<int>& attribs, std::vector<int>& values) {
    using fn = BOOL(WINAPI*)(HDC, int, int, UINT, const int*, int*);
    // Sized before the call, because the driver writes one int for each attribute straight into
    // it.
    values.assign(attribs.size(), 0);
    auto r = callAddress<fn>(wgl().GetPixelFormatAttribivARB, dc, format, 0, static_cast<UINT>(attribs.size()),
                             attribs.data(), values.data());
    if (auto v = checked(FailRule::Z32, "wglGetPixelFormatAttribivARB", r); !v) return hw::Fail(v.error());
    return hw::Ok();
}

// Goes through the formats of the window's device context, which has to be set already, drops the
// unusable ones and lets chooseFBConfig pick from the rest. The result is a format number as
// _SetPixelFormat takes it.
hw::Result<int> choosePixelFormat(Window* w, const ctxconfig& cc, const fbconfig& fc) {
    HDC dc = pw(w)->context.dc;
    auto described = _DescribePixelFormat(dc, 1, nullptr);
    if (!described) return hw::Fail(described.error());
    int count = *described;
    std::vector<int> attribs;
    if (wgl().ARB_pixel_format) {
        std::vector<int> values;
        if (auto e = getPixelFormatAttribs(dc, 1, {0x2000}, values); !e)
            return hw::Fail(hw::Errorf("winsys: WGL: failed to retrieve pixel format attribute: %w", e.error()));
        // Two counts can disagree, and the smaller one keeps the loop inside both: 200 and 150
        // give 150.
        count = std::min(count, values[0]);
        attribs = {0x2010, 0x2001, 0x2013, 0x2003, 0x2015, 0x2016, 0x2017, 0x2018, 0x2019, 0x201A, 0x201B,
                   0x201C, 0x2022, 0x2023, 0x201D, 0x201E, 0x201F, 0x2020, 0x2021, 0x2024, 0x2012, 0x2011};
        // An attribute the driver does not know makes the whole query fail, so those that come
        // from an extension are asked for only where it is present.
        if (wgl().ARB_multisample) attribs.push_back(0x2042);
        if (cc.client == OpenGLAPI) {
            if (wgl().ARB_framebuffer_sRGB || wgl().EXT_framebuffer_sRGB) attribs.push_back(0x20A9);
        } else if (wgl().EXT_colorspace) {
            attribs.push_back(0x309D);
        }
    }
    std::vector<fbconfig> usable;
    std::vector<int> values;
    for (int n = 1; n <= count; n++) {
        fbconfig u{};
        u.redBits = u.greenBits = u.blueBits = u.alphaBits = u.depthBits = u.stencilBits = 0;
        u.doublebuffer = false;
        if (wgl().ARB_pixel_format) {
            if (auto e = getPixelFormatAttribs(dc, n, attribs, values); !e) return hw::Fail(e.error());
            // Looks a value up by attribute code and not by position, since the list's length
            // varies. A code that was not asked for reads as 0. values is captured by reference
            // and refilled for each format.
            auto find = [&](int a) {
                for (std::size_t i = 0; i < attribs.size(); i++) {
                    if (attribs[i] == a) return values[i];
                }
                return 0;
            };
            if (find(0x2010) == 0 || find(0x2001) == 0) continue;
            if (find(0x2013) != 0x202B) continue;
            if (find(0x2003) == 0x2025) continue;
            // Single or double buffering has to match exactly; a format of the other kind does not
            // reach the chooser.
            if ((find(0x2011) != 0) != fc.doublebuffer) continue;
            u.redBits = find(0x2015), u.greenBits = find(0x2017), u.blueBits = find(0x2019), u.alphaBits = find(0x201B);
            u.depthBits = find(0x2022), u.stencilBits = find(0x2023);
            u.accumRedBits = find(0x201E), u.accumGreenBits = find(0x201F), u.accumBlueBits = find(0x2020),
            u.accumAlphaBits = find(0x2021);
            u.auxBuffers = find(0x2024);
            u.stereo = find(0x2012) != 0;
            if (wgl().ARB_multisample) u.samples = find(0x2042);
            if (cc.client == OpenGLAPI) {
                u.sRGB = (wgl().ARB_framebuffer_sRGB || wgl().EXT_framebuffer_sRGB) && find(0x20A9) != 0;
            } else {
                u.sRGB = wgl().EXT_colorspace && find(0x309D) == 0x3089;
            }
        } else {
            // Without the extension the descriptor is the source. It says nothing of samples or
            // sRGB, so those keep fbconfig's defaults.
            PIXELFORMATDESCRIPTOR pfd{};
            if (auto e = _DescribePixelFormat(dc, n, &pfd); !e) return hw::Fail(e.error());
            if ((pfd.dwFlags & PFD_DRAW_TO_WINDOW) == 0 || (pfd.dwFlags & PFD_SUPPORT_OPENGL) == 0) continue;
            // A generic format without acceleration is the software renderer of Windows and is
            // passed over.
            if ((pfd.dwFlags & PFD_GENERIC_FORMAT) != 0 && (pfd.dwFlags & PFD_GENERIC_ACCELERATED) == 0) continue;
            if (pfd.iPixelType != PFD_TYPE_RGBA) continue;
            if (((pfd.dwFlags & PFD_DOUBLEBUFFER) != 0) != fc.doublebuffer) continue;
            u.redBits = pfd.cRedBits, u.greenBits = pfd.cGreenBits, u.blueBits = pfd.cBlueBits,
            u.alphaBits = pfd.cAlphaBits;
            u.depthBits = pfd.cDepthBits, u.stencilBits = pfd.cStencilBits;
            u.accumRedBits = pfd.cAccumRedBits, u.accumGreenBits = pfd.cAccumGreenBits,
            u.accumBlueBits = pfd.cAccumBlueBits, u.accumAlphaBits = pfd.cAccumAlphaBits;
            u.auxBuffers = pfd.cAuxBuffers;
            u.stereo = (pfd.dwFlags & PFD_STEREO) != 0;
        }
        // Keeps the format's own number, since skipped formats shift the positions: with 1 and 2
        // dropped, format 3 sits at position 0 and still has handle 3.
        u.handle = static_cast<std::uintptr_t>(n);
        usable.push_back(u);
    }
    // Two separate failures: here no format was usable at all, below the chooser found none to
    // return.
    if (usable.empty()) return hw::Fail(hw::Error("winsys: the driver does not appear to support OpenGL"));
    auto best = native::chooseFBConfig(fc, usable);
    if (!best) return hw::Fail(hw::Error("winsys: failed to find a suitable pixel format"));
    return static_cast<int>(usable[*best].handle);
}

// From Windows 8 on composition cannot be switched off, so nothing is asked. On earlier systems a
// failed question counts as off.
bool composited() {
    if (IsWindows8OrGreater()) return true;
    auto on = _DwmIsCompositionEnabled();
    return on && *on;
}

// OpenGL entry points of the current context.
using glGetStringFn = const unsigned char*(WINAPI*)(unsigned int);
using glGetIntegervFn = void(WINAPI*)(unsigned int, int*);
using glClearFn = void(WINAPI*)(unsigned int);

hw::Error entryPointsBroken() {
    return hw::Errorf("winsys: entry point retrieval is broken: %w", CodeError(PlatformError));
}

// Records in w->ctx what the driver really gave, which may differ from the request in cc. It makes
// the window's context current and leaves it so, also on failure; refreshContextAttribs releases
// it.
hw::Result<void> readContextAttribs(Window* w, const ctxconfig& cc) {
    auto& ctx = w->ctx;
    // The functions below act on the calling thread's current context, so this has to come first.
    // It reads ctx.source, which refreshContextAttribs has set by then.
    if (auto e = platform::makeContextCurrent(w); !e) return e;
    auto getIntegerv = reinterpret_cast<glGetIntegervFn>(getProcAddressWGL("glGetIntegerv"));
    auto getString = reinterpret_cast<glGetStringFn>(getProcAddressWGL("glGetString"));
    if (getIntegerv == nullptr || getString == nullptr) return hw::Fail(entryPointsBroken());
    const unsigned char* vs = getString(0x1F02);
    // A null version string reaches the parser as empty text, not as a null pointer.
    auto v = native::parseGLVersion(vs != nullptr ? reinterpret_cast<const char*>(vs) : "", cc.client);
    if (!v) return hw::Fail(v.error());
    ctx.client = v->client;
    ctx.major = v->major, ctx.minor = v->minor, ctx.revision = v->revision;
    // The minor number counts only when the majors are equal: asked for 3.3, a 3.2 context fails
    // and a 4.0 one passes.
    if (ctx.major < cc.major || (ctx.major == cc.major && ctx.minor < cc.minor)) {
        const char* f = ctx.client == OpenGLAPI ? "winsys: requested OpenGL version %d.%d, got version %d.%d: %w"
                                                : "winsys: requested OpenGL ES version %d.%d, got version %d.%d: %w";
        return hw::Fail(hw::Errorf(f, cc.major, cc.minor, ctx.major, ctx.minor, CodeError(VersionUnavailable)));
    }
    // From version 3.0 on extensions are read one by one through glGetStringi, so it has to exist
    // before the lookups below.
    if (ctx.major >= 3 && getProcAddressWGL("glGetStringi") == nullptr) return hw::Fail(entryPointsBroken());
    // The answer has two layers: the outer one says whether the lookup worked, the inner one
    // whether the extension is there.
    auto has = [&](std::string_view name) { return w->ExtensionSupported(name); };
    if (ctx.client == OpenGLAPI) {
        if (ctx.major >= 3) {
            int flags = 0;
            getIntegerv(0x821E, &flags);
            if ((flags & 0x1) != 0) ctx.forward = true;
            if ((flags & 0x2) != 0) {
                ctx.debug = true;
            } else {
                // Without the flag bit, the context still counts as a debug one when the extension
                // is present and debugging was requested.
                auto d = has("GL_ARB_debug_output");
                if (!d) return hw::Fail(d.error());
                if (*d && cc.debug) ctx.debug = true;
            }
            if ((flags & 0x8) != 0) ctx.noerror = true;
        }
        // Profiles exist from OpenGL 3.2 on: 3.1 skips this, 3.2 and 4.0 enter. With neither bit
        // set the compatibility extension decides, and without that the profile stays as it was.
        if (ctx.major > 3 || (ctx.major == 3 && ctx.minor >= 2)) {
            int mask = 0;
            getIntegerv(0x9126, &mask);
            if ((mask & 0x2) != 0) {
                ctx.profile = OpenGLCompatProfile;
            } else if ((mask & 0x1) != 0) {
                ctx.profile = OpenGLCoreProfile;
            } else {
                auto c = has("GL_ARB_compatibility");
                if (!c) return hw::Fail(c.error());
                if (*c) ctx.profile = OpenGLCompatProfile;
            }
        }
    }
    // The reset strategy, where the robustness extension of the client API says it is readable.
    auto robust = has(ctx.client == OpenGLAPI ? "GL_ARB_robustness" : "GL_EXT_robustness");
    if (!robust) return hw::Fail(robust.error());
    if (*robust) {
        int strategy = 0;
        getIntegerv(0x8256, &strategy);
        // A strategy that is neither of these two leaves robustness unchanged.
        if (strategy == 0x8252) ctx.robustness = 0x00031002;
        if (strategy == 0x8261) ctx.robustness = 0x00031001;
    }
    auto f = has("GL_KHR_context_flush_control");
    if (!f) return hw::Fail(f.error());
    if (*f) {
        // Starts at -1 because 0 is one of the answers, so a query that writes nothing is not
        // mistaken for it.
        int behavior = -1;
        getIntegerv(0x82FB, &behavior);
        if (behavior == 0) ctx.release = 0x00035002;
        if (behavior == 0x82FC) ctx.release = 0x00035001;
    }
    // Clears the new window once. With two buffers the cleared one is the hidden one, so a swap is
    // needed to show it.
    auto clear = reinterpret_cast<glClearFn>(getProcAddressWGL("glClear"));
    if (clear != nullptr) clear(0x4000);
    if (w->doublebuffer) return swapBuffersWGL(w);
    return hw::Ok();
}

}  // namespace

// Extension functions can be looked up only while a context is current, and a context needs a
// pixel format on a window. A window takes such a format once, so a throwaway context on the
// helper window does the probe and the real window stays free for its own choice.
hw::Result<void> initWGL() {
    auto& g = wgl();
    // The flag is set on the last step, so a run that failed midway is repeated by the next call.
    if (g.initialized) return hw::Ok();
    if (auto e = loadOpenGL32(); !e) return e;
    auto dc = _GetDC(state().helperWindowHandle);
    if (!dc) return hw::Fail(dc.error());
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    auto format = _ChoosePixelFormat(*dc, pfd);
    if (!format) return hw::Fail(format.error());
    if (auto e = _SetPixelFormat(*dc, *format, pfd); !e) return e;
    auto rc = _wglCreateContext(*dc);
    if (!rc) return hw::Fail(rc.error());
    // The thread may already have a context in use; it is remembered here and put back. These
    // calls go round the context slot, which therefore goes on naming the same window.
    HDC prevDC = _wglGetCurrentDC();
    HGLRC prevRC = _wglGetCurrentContext();
    if (auto e = _wglMakeCurrent(*dc, *rc); !e) {
        (void)_wglMakeCurrent(prevDC, prevRC);
        (void)_wglDeleteContext(*rc);
        return e;
    }
    // The addresses come before the flags, because extensionSupportedWGL reads the extension list
    // through the two string functions stored here.
    g.CreateContextAttribsARB = _wglGetProcAddress("wglCreateContextAttribsARB");
    g.GetExtensionsStringARB = _wglGetProcAddress("wglGetExtensionsStringARB");
    g.GetExtensionsStringEXT = _wglGetProcAddress("wglGetExtensionsStringEXT");
    g.GetPixelFormatAttribivARB = _wglGetProcAddress("wglGetPixelFormatAttribivARB");
    g.SwapIntervalEXT = _wglGetProcAddress("wglSwapIntervalEXT");
    g.ARB_multisample = extensionSupportedWGL("WGL_ARB_multisample");
    g.ARB_framebuffer_sRGB = extensionSupportedWGL("WGL_ARB_framebuffer_sRGB");
    g.EXT_framebuffer_sRGB = extensionSupportedWGL("WGL_EXT_framebuffer_sRGB");
    g.ARB_create_context = extensionSupportedWGL("WGL_ARB_create_context");
    g.ARB_create_context_profile = extensionSupportedWGL("WGL_ARB_create_context_profile");
    g.EXT_create_context_es2_profile = extensionSupportedWGL("WGL_EXT_create_context_es2_profile");
    g.ARB_create_context_robustness = extensionSupportedWGL("WGL_ARB_create_context_robustness");
    g.ARB_create_context_no_error = extensionSupportedWGL("WGL_ARB_create_context_no_error");
    g.EXT_swap_control = extensionSupportedWGL("WGL_EXT_swap_control");
    g.EXT_colorspace = extensionSupportedWGL("WGL_EXT_colorspace");
    g.ARB_pixel_format = extensionSupportedWGL("WGL_ARB_pixel_format");
    g.ARB_context_flush_control = extensionSupportedWGL("WGL_ARB_context_flush_control");
    // The earlier context comes back first, so the probe context is no longer in use when it is
    // deleted.
    if (auto e = _wglMakeCurrent(prevDC, prevRC); !e) return e;
    if (auto e = _wglDeleteContext(*rc); !e) return e;
    g.initialized = true;
    return hw::Ok();
}

// Runs after initWGL, whose flags decide the route. The parts are stored as they are made, and
// w->ctx.handle is set only when everything worked.
hw::Result<void> createContextWGL(Window* w, const ctxconfig& cc, const fbconfig& fc) {
    auto& g = wgl();
    auto& pc = pw(w)->context;
    // No sharing when no window was named, or when that window has no Win32 part.
    HGLRC share = cc.share != nullptr && pw(cc.share) != nullptr ? pw(cc.share)->context.handle : nullptr;
    auto dc = _GetDC(pw(w)->handle);
    if (!dc) return hw::Fail(dc.error());
    // Stored before the choice, which reads it from the window.
    pc.dc = *dc;
    auto format = choosePixelFormat(w, cc, fc);
    if (!format) return hw::Fail(format.error());
    PIXELFORMATDESCRIPTOR pfd{};
    // _SetPixelFormat wants a descriptor beside the number, so the chosen format is described once
    // more.
    if (auto e = _DescribePixelFormat(pc.dc, *format, &pfd); !e) return hw::Fail(e.error());
    if (auto e = _SetPixelFormat(pc.dc, *format, pfd); !e) return e;
    if (cc.client == OpenGLAPI) {
        // Plain wglCreateContext cannot express these wishes, so they are refused here and not
        // silently dropped.
        if (cc.forward && !g.ARB_create_context)
            return hw::Fail(hw::Errorf(
                "winsys: a forward compatible OpenGL context requested but WGL_ARB_create_context is unavailable: %w",
                CodeError(VersionUnavailable)));
        if (cc.profile != 0 && !g.ARB_create_context_profile)
            return hw::Fail(hw::Errorf(
                "winsys: OpenGL profile requested but WGL_ARB_create_context_profile is unavailable: %w",
                CodeError(VersionUnavailable)));
    } else if (!g.ARB_create_context || !g.ARB_create_context_profile || !g.EXT_create_context_es2_profile) {
        return hw::Fail(hw::Errorf(
            "winsys: OpenGL ES requested but WGL_ARB_create_context_es2_profile is unavailable: %w",
            CodeError(APIUnavailable)));
    }
    if (g.ARB_create_context) {
        native::wglAbilities abilities{g.ARB_create_context_robustness, g.ARB_context_flush_control,
                                       g.ARB_create_context_no_error};
        std::vector<int> attribs = native::contextAttribs(cc, abilities);
        using fn = HGLRC(WINAPI*)(HDC, HGLRC, const int*);
        auto r = callAddress<fn>(g.CreateContextAttribsARB, pc.dc, share, attribs.data());
        // Stored before the check: a failed call gives null, which destroyContextWGL passes over.
        pc.handle = reinterpret_cast<HGLRC>(r.result);
        if (auto v = checked(FailRule::ZN, "wglCreateContextAttribsARB", r); !v) return hw::Fail(v.error());
    } else {
        auto rc = _wglCreateContext(pc.dc);
        if (!rc) return hw::Fail(rc.error());
        pc.handle = *rc;
        // wglCreateContext takes no partner, so sharing is a step of its own here, while the
        // attribute call above receives it directly. If it fails, pc.handle is already set and
        // destroyContextWGL can delete the context.
        if (share != nullptr) {
            if (auto e = _wglShareLists(share, pc.handle); !e) return e;
        }
    }
    w->ctx.handle = pc.handle;
    return hw::Ok();
}

// Reads the attributes with the context current and then releases it even if the reading failed,
// so on success the thread ends with no current context.
hw::Result<void> refreshContextAttribs(Window* w, const ctxconfig& cc) {
    // The source has to be set before the reading, because makeContextCurrent compares it with
    // that of the previous window. The client is a starting value that the parsed version
    // replaces.
    w->ctx.source = cc.source;
    w->ctx.client = OpenGLAPI;
    auto r = readContextAttribs(w, cc);
    auto released = platform::makeContextCurrent(nullptr);
    if (!released) {
        // With two failures the message has both texts, a line each, while the chain keeps the
        // reading error for callers that test its code.
        if (!r) return hw::Fail(hw::Error::Wrapping(r.error().Message() + "\n" + released.error().Message(), r.error()));
        return released;
    }
    return r;
}

// With a null handle there is nothing to do, so a second call succeeds at once.
hw::Result<void> destroyContextWGL(Window* w) {
    auto& pc = pw(w)->context;
    if (pc.handle != nullptr) {
        auto e = _wglDeleteContext(pc.handle);
        // ERROR_BUSY is accepted and the handles are cleared as after a success. Other failures
        // keep them, so the call can be repeated.
        if (!e && !hasLastError(e.error(), ERROR_BUSY)) return e;
        pc.handle = nullptr;
        w->ctx.handle = nullptr;
    }
    return hw::Ok();
}

// Keeps WGL and the slot in step: the slot gets the window only after WGL accepted its context,
// and null when it refused, so it does not name a context that failed to become current.
hw::Result<void> makeContextCurrentWGL(Window* w) {
    const tlsSlot& slot = state().contextSlot;
    if (w != nullptr) {
        auto& pc = pw(w)->context;
        auto e = _wglMakeCurrent(pc.dc, pc.handle);
        if (!e) {
            (void)slot.set(nullptr);
            return e;
        }
        return slot.set(w);
    }
    // The slot is cleared even when the release fails. If both fail, the WGL error is the one
    // returned.
    auto e = _wglMakeCurrent(nullptr, nullptr);
    auto cleared = slot.set(nullptr);
    if (!e) return e;
    return cleared;
}

// For a window on the composited desktop the waiting is done here and not by the driver: each
// _DwmFlush waits for the compositor once. An interval of 2 waits twice, and 0 or a negative one
// not at all.
hw::Result<void> swapBuffersWGL(Window* w) {
    auto& pc = pw(w)->context;
    // A window with a monitor is fullscreen and goes straight to the swap.
    if (w->monitor == nullptr && IsWindowsVistaOrGreater()) {
        bool on = true;
        if (!IsWindows8OrGreater()) {
            auto c = _DwmIsCompositionEnabled();
            // Unlike in composited, a failed question is an error here and the swap does not take
            // place.
            if (!c) return hw::Fail(c.error());
            on = *c;
        }
        if (on) {
            for (int i = 0; i < pc.interval; i++) (void)_DwmFlush();
        }
    }
    return _SwapBuffers(pc.dc);
}

// The driver's interval applies to the current context, so the window's own context should be
// current.
hw::Result<void> swapIntervalWGL(Window* w, int interval) {
    auto& pc = pw(w)->context;
    // Stored before the extension test, so the compositor waits in swapBuffersWGL follow the
    // request even without WGL_EXT_swap_control.
    pc.interval = interval;
    bool on = IsWindowsVistaOrGreater() && composited();
    // The driver's share depends on whether the window is fullscreen and whether the desktop is
    // composited, so it can differ from interval.
    int driver = native::driverSwapInterval(w->monitor != nullptr, on, interval);
    if (!wgl().EXT_swap_control) return hw::Ok();
    using fn = BOOL(WINAPI*)(int);
    auto r = callAddress<fn>(wgl().SwapIntervalEXT, driver);
    if (auto v = checked(FailRule::Z32, "wglSwapIntervalEXT", r); !v) return hw::Fail(v.error());
    return hw::Ok();
}

void* getProcAddressWGL(const char* name) {
    if (void* p = _wglGetProcAddress(name)) return p;
    return openGL32Export(name);
}

}  // namespace drovik::winsys::win32

namespace drovik::winsys::platform {

using namespace win32;

// A context from another source is released first, so that its own kind lets go of the thread.
// Between two windows of the same source WGL switches directly, without a release between.
hw::Result<void> makeContextCurrent(Window* w) {
    auto current = currentWindow();
    if (!current) return hw::Fail(current.error());
    Window* previous = *current;
    if (previous != nullptr && (w == nullptr || w->ctx.source != previous->ctx.source)) {
        if (auto e = makeContextCurrentWGL(nullptr); !e) return e;
    }
    // With no window asked for, the release above was the whole task, or nothing was current and
    // no WGL call is made.
    if (w == nullptr) return hw::Ok();
    return makeContextCurrentWGL(w);
}

// Compares with the slot and does not ask WGL. A null window gives true when the thread has no
// current context.
hw::Result<bool> contextIsCurrent(const Window* w) {
    auto current = currentWindow();
    if (!current) return hw::Fail(current.error());
    return *current == w;
}

hw::Result<void> swapBuffers(Window* w) { return swapBuffersWGL(w); }
hw::Result<void> swapInterval(Window* w, int interval) { return swapIntervalWGL(w, interval); }
void* getProcAddress(const char* name) { return getProcAddressWGL(name); }
bool contextExtensionSupported(std::string_view name) { return extensionSupportedWGL(name); }

}  // namespace drovik::winsys::platform
