// The native window: the shared class, creation from the window settings,
// derived styles and frames, fullscreen placement on a monitor, icons,
// opacity, passthrough and compositor transparency.

#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "fork/drovik/internal/winsys/platform.hpp"
#include "internal/core/format.hpp"

namespace drovik::winsys::win32 {

// Creates, restyles, places and destroys Win32 windows, with one static state holding the map from
// native handles to Window objects and the count of acquired monitors. createWindow allocates the
// platform part, makes the native window hidden and adds it to the map, then sets up the context,
// then shows and focuses it. Callers speak in client sizes; adjustRect turns these into outer
// rectangles from styles computed out of the Window's fields, so those fields must be current
// before a call. Failures return at once and leave finished steps in place, and destroyWindow
// tests what exists before freeing it.
win32State& state() {
    static win32State s;
    return s;
}

// Yields null for a handle not in the map, as after destroyWindow has erased it, so callers must
// test the result.
Window* windowOf(HWND h) {
    auto& m = state().windowsByHandle;
    auto it = m.find(h);
    return it == m.end() ? nullptr : it->second;
}

// The style depends on whether w->monitor is set, so code that switches between windowed and
// fullscreen must change that field before asking for a style.
DWORD getWindowStyle(const Window* w) {
    return native::windowStyle(w->monitor != nullptr, w->decorated, w->resizable, w->maxwidth, w->maxheight);
}

DWORD getWindowExStyle(const Window* w) { return native::windowExStyle(w->floating); }

// Grows a client rectangle in place to the outer one; the false says there is no menu bar. With
// borders of 8 and a top of 31, {0, 0, 640, 480} becomes {-8, -31, 648, 488}. The DPI branch reads
// the window's own DPI, so the native handle must already exist.
hw::Result<void> adjustRect(const Window* w, RECT& r, DWORD style, DWORD exStyle) {
    if (IsWindows10AnniversaryUpdateOrGreater())
        return _AdjustWindowRectExForDpi(r, style, false, exStyle, _GetDpiForWindow(pw(w)->handle));
    return _AdjustWindowRectEx(r, style, false, exStyle);
}

// Maps the two corners separately and writes r only once both have succeeded, so a failure leaves
// the caller's rectangle unchanged.
hw::Result<void> clientToScreen(const Window* w, RECT& r) {
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    if (auto e = _ClientToScreen(pw(w)->handle, tl); !e) return e;
    if (auto e = _ClientToScreen(pw(w)->handle, br); !e) return e;
    r = RECT{tl.x, tl.y, br.x, br.y};
    return hw::Ok();
}

// Needs state().instance to be set, and must run before the first window is created, because
// createNativeWindow refers to the class by name. CS_OWNDC gives each window a private device
// context that keeps its settings between uses.
hw::Result<void> registerWindowClassWin32() {
    WNDCLASSEXW wc{};
    wc.cbSize = 80;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = state().instance;
    auto cursor = _LoadCursorW(nullptr, 32512);
    if (!cursor) return hw::Fail(cursor.error());
    wc.hCursor = *cursor;
    // LR_SHARED leaves ownership with the system, so this icon must not be passed to DestroyIcon.
    auto icon = _LoadImageW(nullptr, 32512, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    if (!icon) return hw::Fail(icon.error());
    wc.hIcon = static_cast<HICON>(*icon);
    wc.lpszClassName = className;
    if (auto r = _RegisterClassExW(wc); !r) return hw::Fail(r.error());
    return hw::Ok();
}

namespace {

// Sizes a windowed window twice: once with plain metrics to be able to create it, then again once
// the handle exists and its monitor and DPI can be queried. The window stays hidden here;
// createWindow decides when to show it.
hw::Result<void> createNativeWindow(Window* w, const wndconfig& wc, const fbconfig& fc) {
    auto* p = pw(w);
    DWORD style = getWindowStyle(w), exStyle = getWindowExStyle(w);
    int frameX, frameY, frameW, frameH;
    // A fullscreen window takes the monitor's full rectangle with no frame added. A monitor
    // spanning 1920 to 4480 gives frameX 1920 and frameW 2560.
    if (w->monitor != nullptr) {
        MONITORINFO mi;
        if (!_GetMonitorInfoW(pm(w->monitor).handle, mi)) return hw::Fail(hw::Error("winsys: GetMonitorInfoW failed"));
        frameX = mi.rcMonitor.left, frameY = mi.rcMonitor.top;
        frameW = mi.rcMonitor.right - mi.rcMonitor.left, frameH = mi.rcMonitor.bottom - mi.rcMonitor.top;
    } else {
        p->maximized = wc.maximized;
        if (wc.maximized) style |= WS_MAXIMIZE;
        RECT r{0, 0, wc.width, wc.height};
        // Calls the plain version directly, as adjustRect would ask for the DPI of a window that
        // does not exist yet.
        if (auto e = _AdjustWindowRectEx(r, style, false, exStyle); !e) return e;
        // The system picks the position; the placement step below reads it back and keeps it.
        frameX = frameY = static_cast<int>(CW_USEDEFAULT);
        frameW = r.right - r.left, frameH = r.bottom - r.top;
    }
    // The settings travel as the creation parameter, which Windows hands to the window procedure
    // inside the CREATESTRUCT of WM_NCCREATE and WM_CREATE.
    auto h = _CreateWindowExW(exStyle, className, widen(wc.title), style, frameX, frameY, frameW, frameH, nullptr,
                              nullptr, state().instance, const_cast<wndconfig*>(&wc));
    if (!h) return hw::Fail(h.error());
    p->handle = *h;
    // The entry is added only after creation returns, so windowOf gives null for messages sent
    // while CreateWindowExW is still running.
    state().windowsByHandle[*h] = w;

    // Per-window message filters exist from Windows 7 on. A failure here ends creation with the
    // handle already stored and mapped, which lets destroyWindow clean up.
    if (IsWindows7OrGreater()) {
        for (UINT msg : {0x233u, 0x4Au, 0x49u}) {
            if (auto e = _ChangeWindowMessageFilterEx(p->handle, msg, 1); !e) return e;
        }
    }
    p->scaleToMonitor = wc.scaleToMonitor;

    if (w->monitor == nullptr) {
        // Starts again from the requested client size, not from the rectangle used for creation,
        // so that the first frame estimate is not counted twice.
        RECT r{0, 0, wc.width, wc.height};
        HMONITOR mh = _MonitorFromWindow(p->handle, MONITOR_DEFAULTTONEAREST);
        if (p->scaleToMonitor) {
            auto scale = getMonitorContentScaleWin32(mh);
            if (!scale) return hw::Fail(scale.error());
            // A scale of zero or less would collapse the window, so the size is left unscaled
            // then. At a scale of 1.5, 640 by 480 becomes 960 by 720.
            if (scale->first > 0 && scale->second > 0) {
                r.right = static_cast<LONG>(static_cast<float>(r.right) * scale->first);
                r.bottom = static_cast<LONG>(static_cast<float>(r.bottom) * scale->second);
            }
        }
        if (auto e = adjustRect(w, r, style, exStyle); !e) return e;
        auto wp = _GetWindowPlacement(p->handle);
        if (!wp) return hw::Fail(wp.error());
        // Moves the new rectangle so its outer corner lands where the system put the window. With
        // r.left at -8 and a normal position of 100, the shift is 108, and the size is unaffected.
        _OffsetRect(r, wp->rcNormalPosition.left - r.left, wp->rcNormalPosition.top - r.top);
        wp->rcNormalPosition = r;
        // SetWindowPlacement also applies a show state; SW_HIDE keeps the window from appearing
        // before the context is ready.
        wp->showCmd = SW_HIDE;
        if (auto e = _SetWindowPlacement(p->handle, *wp); !e) return e;
        // A maximized window without a frame is given the work area explicitly, so that it leaves
        // the taskbar uncovered.
        if (wc.maximized && !wc.decorated) {
            MONITORINFO mi;
            (void)_GetMonitorInfoW(mh, mi);
            if (auto e = _SetWindowPos(p->handle, nullptr, mi.rcWork.left, mi.rcWork.top,
                                       mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top,
                                       SWP_NOACTIVATE | SWP_NOZORDER);
                !e)
                return e;
        }
    }
    _DragAcceptFiles(p->handle, true);
    if (fc.transparent) {
        if (auto e = updateFramebufferTransparency(w); !e) return e;
        // Records that transparency was asked for, even when the compositor could not supply it;
        // framebufferTransparent combines this with the current compositor state.
        p->transparent = true;
    }
    // Reads the client size back, because scaling, maximizing or system limits may have made it
    // differ from the request.
    auto size = platformGetWindowSize(w);
    if (!size) return hw::Fail(size.error());
    p->width = size->first, p->height = size->second;
    return hw::Ok();
}

// Swaps the frame while holding the client area at the same size and place on the screen; only the
// outer rectangle changes around it.
hw::Result<void> updateWindowStyles(Window* w) {
    auto* p = pw(w);
    auto cur = _GetWindowLongW(p->handle, GWL_STYLE);
    if (!cur) return hw::Fail(cur.error());
    auto rect = _GetClientRect(p->handle);
    if (!rect) return hw::Fail(rect.error());
    // OR alone could never take a frame bit away, so the old ones are cleared first. The mask
    // keeps state bits such as WS_VISIBLE and WS_MAXIMIZE, which getWindowStyle does not derive
    // from the Window's fields here.
    DWORD style = (static_cast<DWORD>(*cur) & 0x7F30FFFFu) | getWindowStyle(w);
    RECT r = *rect;
    // The frame is added in client coordinates and the result then mapped to the screen. The
    // mapping has to happen before the style changes, while the client origin is still the old
    // one.
    if (auto e = adjustRect(w, r, style, getWindowExStyle(w)); !e) return e;
    if (auto e = clientToScreen(w, r); !e) return e;
    if (auto e = _SetWindowLongW(p->handle, GWL_STYLE, static_cast<LONG>(style)); !e) return hw::Fail(e.error());
    // Windows caches frame data, so a new style takes effect only when SWP_FRAMECHANGED makes it
    // recompute the frame.
    return _SetWindowPos(p->handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
}

// Maximizes a window that is hidden. ShowWindow with SW_MAXIMIZE would reveal it, so the style bit
// and the rectangle are set by hand.
hw::Result<void> maximizeWindowManually(Window* w) {
    auto* p = pw(w);
    MONITORINFO mi;
    if (!_GetMonitorInfoW(_MonitorFromWindow(p->handle, MONITOR_DEFAULTTONEAREST), mi))
        return hw::Fail(hw::Error("winsys: GetMonitorInfoW failed"));
    RECT r = mi.rcWork;
    // The maximum applies only when both dimensions are given. A work area from 0 to 1920 with a
    // maxwidth of 800 ends at 800, while a larger maxwidth changes nothing.
    if (w->maxwidth != DontCare && w->maxheight != DontCare) {
        r.right = std::min<LONG>(r.right, r.left + w->maxwidth);
        r.bottom = std::min<LONG>(r.bottom, r.top + w->maxheight);
    }
    auto style = _GetWindowLongW(p->handle, GWL_STYLE);
    if (!style) return hw::Fail(style.error());
    // With this bit set, IsZoomed, and so maximized(), reports the window as maximized.
    DWORD s = static_cast<DWORD>(*style) | WS_MAXIMIZE;
    if (auto e = _SetWindowLongW(p->handle, GWL_STYLE, static_cast<LONG>(s)); !e) return hw::Fail(e.error());
    if (w->decorated) {
        auto ex = _GetWindowLongW(p->handle, GWL_EXSTYLE);
        if (!ex) return hw::Fail(ex.error());
        if (IsWindows10AnniversaryUpdateOrGreater()) {
            UINT dpi = _GetDpiForWindow(p->handle);
            if (auto e = _AdjustWindowRectExForDpi(r, s, false, static_cast<DWORD>(*ex), dpi); !e) return e;
            auto cap = _GetSystemMetricsForDpi(SM_CYCAPTION, dpi);
            if (!cap) return hw::Fail(cap.error());
            // Adding the frame pushed the caption above the work area. Moving down by the caption
            // height brings it back into view and leaves just the border outside.
            _OffsetRect(r, 0, *cap);
        } else {
            if (auto e = _AdjustWindowRectEx(r, s, false, static_cast<DWORD>(*ex)); !e) return e;
            auto cap = _GetSystemMetrics(SM_CYCAPTION);
            if (!cap) return hw::Fail(cap.error());
            _OffsetRect(r, 0, *cap);
        }
        // The downward shift also moved the lower edge, so it is cut back to the work area.
        r.bottom = std::min(r.bottom, mi.rcWork.bottom);
    }
    return _SetWindowPos(p->handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOACTIVATE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

HWND insertAfter(const Window* w) { return w->floating ? HWND_TOPMOST : HWND_NOTOPMOST; }

}  // namespace

// A client rectangle starts at 0, 0, so its right and bottom are the width and height.
hw::Result<std::pair<int, int>> platformGetWindowSize(const Window* w) {
    auto r = _GetClientRect(pw(w)->handle);
    if (!r) return hw::Fail(r.error());
    return std::pair{static_cast<int>(r->right), static_cast<int>(r->bottom)};
}

hw::Result<void> platformIconifyWindow(Window* w) {
    _ShowWindow(pw(w)->handle, SW_MINIMIZE);
    return hw::Ok();
}

hw::Result<void> applyAspectRatio(Window* w, int edge, RECT& area) {
    // Adjusting an empty rectangle leaves just the frame: {-8, -31, 8, 8} gives extents of 16 and
    // 39, which are passed on beside the outer rectangle. The edge says which side or corner is
    // being sized, and area is rewritten in place.
    RECT frame{};
    if (auto e = adjustRect(w, frame, getWindowStyle(w), getWindowExStyle(w)); !e) return e;
    native::Rect r{area.left, area.top, area.right, area.bottom};
    native::applyAspectRatio(w->numer, w->denom, edge, frame.right - frame.left, frame.bottom - frame.top, r);
    area = RECT{r.left, r.top, r.right, r.bottom};
    return hw::Ok();
}

// ---- fullscreen ----

hw::Result<void> acquireMonitor(Window* w) {
    auto& s = state();
    // Only the first acquired monitor changes these system-wide settings. The trail size is read
    // before trails are turned off, so that the last releaseMonitor can put it back.
    if (s.acquiredMonitorCount == 0) {
        _SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
        if (IsWindowsXPOrGreater()) {
            if (auto e = _SystemParametersInfoW(SPI_GETMOUSETRAILS, 0, &s.mouseTrailSize, 0); !e) return e;
            if (auto e = _SystemParametersInfoW(SPI_SETMOUSETRAILS, 0, nullptr, 0); !e) return e;
        }
    }
    // A window may acquire a monitor it already holds, as setSize does to apply a new mode.
    // Counting only an unowned monitor keeps the count matched with the single decrement on
    // release.
    if (w->monitor->window == nullptr) s.acquiredMonitorCount++;
    if (auto e = setVideoModeWin32(w->monitor, w->videoMode); !e) return e;
    w->monitor->window = w;
    return hw::Ok();
}

hw::Result<void> releaseMonitor(Window* w) {
    auto& s = state();
    // A monitor held by another window, or by none, is left alone, so the count cannot drop for
    // something this window does not own.
    if (w->monitor->window != w) return hw::Ok();
    s.acquiredMonitorCount--;
    // ES_CONTINUOUS by itself clears the earlier display request, letting the screen sleep again.
    if (s.acquiredMonitorCount == 0) {
        _SetThreadExecutionState(ES_CONTINUOUS);
        if (IsWindowsXPOrGreater()) {
            if (auto e = _SystemParametersInfoW(SPI_SETMOUSETRAILS, s.mouseTrailSize, nullptr, 0); !e) return e;
        }
    }
    w->monitor->window = nullptr;
    restoreVideoModeWin32(w->monitor);
    return hw::Ok();
}

// Run this after acquireMonitor, since a mode change alters the monitor's rectangle. If the
// monitor cannot be queried, the window stays where it is and the call still succeeds.
hw::Result<void> fitToMonitor(Window* w) {
    MONITORINFO mi;
    if (!_GetMonitorInfoW(pm(w->monitor).handle, mi)) return hw::Ok();
    return _SetWindowPos(pw(w)->handle, insertAfter(w), mi.rcMonitor.left, mi.rcMonitor.top,
                         mi.rcMonitor.right - mi.rcMonitor.left, mi.rcMonitor.bottom - mi.rcMonitor.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

// ---- appearance ----

hw::Result<void> updateFramebufferTransparency(Window* w) {
    // Missing composition is not an error: the early returns leave the window as it was and report
    // success.
    if (!IsWindowsVistaOrGreater()) return hw::Ok();
    auto on = _DwmIsCompositionEnabled();
    if (!on || !*on) return hw::Ok();
    bool opaque = false;
    if (!IsWindows8OrGreater()) {
        auto c = _DwmGetColorizationColor();
        if (!c) return hw::Ok();
        opaque = c->opaque;
    }
    HWND h = pw(w)->handle;
    if (IsWindows8OrGreater() || !opaque) {
        // This region lies outside the visible client area, so the compositor honours the window's
        // alpha without showing any blur.
        auto region = _CreateRectRgn(0, 0, -1, -1);
        if (!region) return hw::Fail(region.error());
        DWM_BLURBEHIND bb{};
        bb.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
        bb.fEnable = TRUE;
        bb.hRgnBlur = *region;
        (void)_DwmEnableBlurBehindWindow(h, bb);
        (void)_DeleteObject(*region);
    } else {
        // fEnable stays zero from the initializer, so with DWM_BB_ENABLE set this switches the
        // effect off for an opaque colorization color.
        DWM_BLURBEHIND bb{};
        bb.dwFlags = DWM_BB_ENABLE;
        (void)_DwmEnableBlurBehindWindow(h, bb);
    }
    return hw::Ok();
}

// Builds a 32-bit bitmap with alpha, copies the pixels in and has Windows make an icon or cursor
// from it. The caller owns the returned handle and must destroy it.
hw::Result<HICON> createIcon(const Image& image, int xhot, int yhot, bool icon) {
    BITMAPV5HEADER bi{};
    bi.bV5Size = 124;
    bi.bV5Width = image.Width;
    // A negative height makes the bitmap top-down, so the first row in Pixels becomes the top row;
    // a positive one would turn the image upside down.
    bi.bV5Height = -image.Height;
    bi.bV5Planes = 1;
    bi.bV5BitCount = 32;
    bi.bV5Compression = BI_BITFIELDS;
    bi.bV5RedMask = 0x00FF0000;
    bi.bV5GreenMask = 0x0000FF00;
    bi.bV5BlueMask = 0x000000FF;
    bi.bV5AlphaMask = 0xFF000000;
    auto dc = _GetDC(nullptr);
    if (!dc) return hw::Fail(dc.error());
    void* bits = nullptr;
    auto color = _CreateDIBSection(*dc, bi, DIB_RGB_COLORS, &bits);
    if (!color) {
        _ReleaseDC(nullptr, *dc);
        return hw::Fail(color.error());
    }
    // CreateIconIndirect requires a mask bitmap even when the color bitmap carries its own alpha.
    auto mask = _CreateBitmap(image.Width, image.Height, 1, 1, nullptr);
    if (!mask) {
        (void)_DeleteObject(*color);
        _ReleaseDC(nullptr, *dc);
        return hw::Fail(mask.error());
    }
    auto* dst = static_cast<std::uint8_t*>(bits);
    const std::size_t n = static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
    // The second condition stops at the last whole pixel available. A 2 by 2 image with only 12
    // bytes copies three pixels instead of reading past the end.
    for (std::size_t i = 0; i < n && (i + 1) * 4 <= image.Pixels.size(); i++) {
        // The source is in RGBA order and the masks above put blue in the lowest byte, so red and
        // blue trade places: FF 80 00 FF is stored as 00 80 FF FF.
        dst[i * 4 + 0] = image.Pixels[i * 4 + 2];
        dst[i * 4 + 1] = image.Pixels[i * 4 + 1];
        dst[i * 4 + 2] = image.Pixels[i * 4 + 0];
        dst[i * 4 + 3] = image.Pixels[i * 4 + 3];
    }
    ICONINFO ii{};
    ii.fIcon = icon ? TRUE : FALSE;
    // Windows uses the hotspot for cursors only; for icons it takes the center.
    ii.xHotspot = static_cast<DWORD>(xhot);
    ii.yHotspot = static_cast<DWORD>(yhot);
    ii.hbmMask = *mask;
    ii.hbmColor = *color;
    // Windows copies both bitmaps into the icon, so they are deleted whether or not the call
    // succeeded.
    auto h = _CreateIconIndirect(ii);
    (void)_DeleteObject(*mask);
    (void)_DeleteObject(*color);
    _ReleaseDC(nullptr, *dc);
    return h;
}

}  // namespace drovik::winsys::win32

namespace drovik::winsys::platform {

using namespace win32;

// The order matters: the context needs a native window, and a fullscreen window is shown and
// focused before it takes over the monitor. An error leaves w->platform set, so the caller still
// has to call destroyWindow.
hw::Result<void> createWindow(Window* w, const wndconfig& wc, const ctxconfig& cc, const fbconfig& fc) {
    w->platform = new platformWindowState;
    if (auto e = createNativeWindow(w, wc, fc); !e) return e;
    if (cc.client != NoAPI) {
        if (cc.source == NativeContextAPI) {
            if (auto e = initWGL(); !e) return e;
            if (auto e = createContextWGL(w, cc, fc); !e) return e;
        } else {
            // No back end makes an EGL or OSMesa context: the read-back would
            // call through the operations of a context never created.
            return hw::Fail(hw::Errorf("winsys: only the native context creation API is available: %w",
                                       CodeError(APIUnavailable)));
        }
        if (auto e = refreshContextAttribs(w, cc); !e) return e;
    }
    if (wc.mousePassthrough) {
        if (auto e = setMousePassthrough(w, true); !e) return e;
    }
    // Fullscreen windows are shown and focused whatever wc.visible and wc.focused say; a windowed
    // one that starts hidden is not focused either.
    if (w->monitor != nullptr) {
        if (auto e = show(w); !e) return e;
        if (auto e = focus(w); !e) return e;
        if (auto e = acquireMonitor(w); !e) return e;
        if (auto e = fitToMonitor(w); !e) return e;
        if (wc.centerCursor) {
            if (auto e = centerCursorInContentArea(w); !e) return e;
        }
    } else if (wc.visible) {
        if (auto e = show(w); !e) return e;
        if (wc.focused) {
            if (auto e = focus(w); !e) return e;
        }
    }
    return hw::Ok();
}

// Does nothing when the platform part is already gone, so a second call is harmless. The monitor,
// context and cursor are let go first because their release still uses the window.
hw::Result<void> destroyWindow(Window* w) {
    auto* p = pw(w);
    if (p == nullptr) return hw::Ok();
    if (w->monitor != nullptr) {
        if (auto e = releaseMonitor(w); !e) return e;
    }
    if (p->context.handle != nullptr || p->context.dc != nullptr) {
        if (auto e = destroyContextWGL(w); !e) return e;
    }
    if (state().disabledCursorWindow == w) {
        if (auto e = enableCursor(w); !e) return e;
    }
    if (state().capturedCursorWindow == w) {
        if (auto e = releaseCursor(); !e) return e;
    }
    if (p->handle != nullptr) {
        auto e = _DestroyWindow(p->handle);
        // A handle that Windows has already destroyed counts as success. The map entry goes only
        // afterwards, so messages sent during destruction still find their Window.
        if (!e && !hasLastError(e.error(), ERROR_INVALID_WINDOW_HANDLE)) return e;
        state().windowsByHandle.erase(p->handle);
        p->handle = nullptr;
    }
    // Icons are freed after the window that displays them.
    if (p->bigIcon != nullptr) {
        if (auto e = _DestroyIcon(p->bigIcon); !e) return e;
        p->bigIcon = nullptr;
    }
    if (p->smallIcon != nullptr) {
        if (auto e = _DestroyIcon(p->smallIcon); !e) return e;
        p->smallIcon = nullptr;
    }
    delete p;
    w->platform = nullptr;
    return hw::Ok();
}

hw::Result<void> setTitle(Window* w, std::string_view title) { return _SetWindowTextW(pw(w)->handle, widen(title)); }

hw::Result<void> setIcon(Window* w, const std::vector<Image>& images) {
    auto* p = pw(w);
    HICON big = nullptr, small = nullptr;
    if (!images.empty()) {
        auto cx = _GetSystemMetrics(SM_CXICON), cy = _GetSystemMetrics(SM_CYICON);
        auto sx = _GetSystemMetrics(SM_CXSMICON), sy = _GetSystemMetrics(SM_CYSMICON);
        // All four metrics are checked before any is dereferenced; the big and small icons may
        // come from different images.
        for (const auto* r : {&cx, &cy, &sx, &sy}) {
            if (!*r) return hw::Fail(r->error());
        }
        const Image& bigImage = images[native::chooseImage(images, *cx, *cy)];
        const Image& smallImage = images[native::chooseImage(images, *sx, *sy)];
        auto b = createIcon(bigImage, 0, 0, true);
        if (!b) return hw::Fail(b.error());
        auto s = createIcon(smallImage, 0, 0, true);
        if (!s) return hw::Fail(s.error());
        big = *b, small = *s;
    } else {
        // With no images the window falls back to the icons of its class. These are shared, so
        // they are not stored as owned further down.
        auto b = _GetClassLongPtrW(p->handle, GCLP_HICON);
        if (!b) return hw::Fail(b.error());
        auto s = _GetClassLongPtrW(p->handle, GCLP_HICONSM);
        if (!s) return hw::Fail(s.error());
        big = reinterpret_cast<HICON>(*b), small = reinterpret_cast<HICON>(*s);
    }
    _SendMessageW(p->handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    _SendMessageW(p->handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // The old icons are destroyed only after the window has been switched to the new ones, as it
    // may not show a destroyed icon.
    if (p->bigIcon != nullptr) {
        if (auto e = _DestroyIcon(p->bigIcon); !e) return e;
    }
    if (p->smallIcon != nullptr) {
        if (auto e = _DestroyIcon(p->smallIcon); !e) return e;
    }
    if (!images.empty()) {
        p->bigIcon = big, p->smallIcon = small;
    } else {
        // Null marks the class icons as not owned, which keeps destroyWindow and the next setIcon
        // from destroying them.
        p->bigIcon = p->smallIcon = nullptr;
    }
    return hw::Ok();
}

hw::Result<std::pair<int, int>> getPos(const Window* w) {
    // Maps the client origin, so the result is the corner of the content area rather than of the
    // frame, the same point setPos takes.
    POINT pt{0, 0};
    if (auto e = _ClientToScreen(pw(w)->handle, pt); !e) return hw::Fail(e.error());
    return std::pair{static_cast<int>(pt.x), static_cast<int>(pt.y)};
}

hw::Result<void> setPos(Window* w, int x, int y) {
    // An empty rectangle suffices, as only its corner is used. For 100, 100 with borders of 8 and
    // a top of 31, the outer corner goes to 92, 69.
    RECT r{x, y, x, y};
    if (auto e = adjustRect(w, r, getWindowStyle(w), getWindowExStyle(w)); !e) return e;
    return _SetWindowPos(pw(w)->handle, nullptr, r.left, r.top, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

hw::Result<std::pair<int, int>> getSize(const Window* w) { return platformGetWindowSize(w); }

hw::Result<void> setSize(Window* w, int width, int height) {
    // In fullscreen the width and height are ignored: the size follows w->videoMode, which must be
    // updated beforehand. A window that does not hold its monitor changes nothing.
    if (w->monitor != nullptr) {
        if (w->monitor->window == w) {
            if (auto e = acquireMonitor(w); !e) return e;
            return fitToMonitor(w);
        }
        return hw::Ok();
    }
    RECT r{0, 0, width, height};
    if (auto e = adjustRect(w, r, getWindowStyle(w), getWindowExStyle(w)); !e) return e;
    return _SetWindowPos(pw(w)->handle, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                         SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOMOVE | SWP_NOZORDER);
}

hw::Result<void> setSizeLimits(Window* w, int minw, int minh, int maxw, int maxh) {
    // A limit counts only as a pair. A minw of 200 with minh and both maximums at DontCare leaves
    // no full pair, so there is nothing to do.
    if ((minw == DontCare || minh == DontCare) && (maxw == DontCare || maxh == DontCare)) return hw::Ok();
    auto r = _GetWindowRect(pw(w)->handle);
    if (!r) return hw::Fail(r.error());
    // Moving the window to its own rectangle prompts Windows to check its size again. The styles
    // follow because the maximum size is one of their inputs.
    if (auto e = _MoveWindow(pw(w)->handle, r->left, r->top, r->right - r->left, r->bottom - r->top, true); !e) return e;
    return updateWindowStyles(w);
}

hw::Result<std::pair<int, int>> getFramebufferSize(const Window* w) { return platformGetWindowSize(w); }

hw::Result<std::pair<float, float>> getContentScale(const Window* w) {
    return getMonitorContentScaleWin32(_MonitorFromWindow(pw(w)->handle, MONITOR_DEFAULTTONEAREST));
}

hw::Result<void> setAspectRatio(Window* w, int numer, int denom) {
    if (numer == DontCare || denom == DontCare) return hw::Ok();
    auto r = _GetWindowRect(pw(w)->handle);
    if (!r) return hw::Fail(r.error());
    RECT area = *r;
    // Sizing from the bottom right corner treats the top left as the fixed point.
    if (auto e = applyAspectRatio(w, WMSZ_BOTTOMRIGHT, area); !e) return e;
    return _MoveWindow(pw(w)->handle, area.left, area.top, area.right - area.left, area.bottom - area.top, true);
}

hw::Result<std::array<int, 4>> getFrameSize(const Window* w) {
    auto size = platformGetWindowSize(w);
    if (!size) return hw::Fail(size.error());
    // Runs the client size through adjustRect and measures the growth on each side. For 640 by 480
    // becoming {-8, -31, 648, 488}, the result is 8, 31, 8, 8.
    RECT r{0, 0, size->first, size->second};
    if (auto e = adjustRect(w, r, getWindowStyle(w), getWindowExStyle(w)); !e) return hw::Fail(e.error());
    return std::array<int, 4>{static_cast<int>(-r.left), static_cast<int>(-r.top),
                              static_cast<int>(r.right - size->first), static_cast<int>(r.bottom - size->second)};
}

hw::Result<void> iconify(Window* w) { return platformIconifyWindow(w); }

hw::Result<void> restore(Window* w) {
    _ShowWindow(pw(w)->handle, SW_RESTORE);
    return hw::Ok();
}

hw::Result<void> maximize(Window* w) {
    if (_IsWindowVisible(pw(w)->handle)) {
        _ShowWindow(pw(w)->handle, SW_MAXIMIZE);
        return hw::Ok();
    }
    return maximizeWindowManually(w);
}

hw::Result<void> show(Window* w) {
    // SW_SHOWNA shows the window without activating it, which is why createWindow calls focus as a
    // separate step.
    _ShowWindow(pw(w)->handle, SW_SHOWNA);
    return hw::Ok();
}

hw::Result<void> hide(Window* w) {
    _ShowWindow(pw(w)->handle, SW_HIDE);
    return hw::Ok();
}

hw::Result<void> focus(Window* w) {
    HWND h = pw(w)->handle;
    if (auto e = _BringWindowToTop(h); !e) return e;
    // Windows may refuse to give up the foreground, and that refusal is not reported; only the
    // calls before and after can fail this method.
    _SetForegroundWindow(h);
    if (auto e = _SetFocus(h); !e) return hw::Fail(e.error());
    return hw::Ok();
}

void requestAttention(Window* w) { (void)_FlashWindow(pw(w)->handle, true); }
bool focused(const Window* w) { return pw(w) != nullptr && _GetActiveWindow() == pw(w)->handle; }
bool iconified(const Window* w) { return _IsIconic(pw(w)->handle); }
bool visible(const Window* w) { return _IsWindowVisible(pw(w)->handle); }
bool maximized(const Window* w) { return _IsZoomed(pw(w)->handle); }
void* win32Window(const Window* w) { return pw(w)->handle; }

// The flag is ignored here and in setDecorated: the style is computed from the Window's fields,
// which must already hold the new value.
hw::Result<void> setResizable(Window* w, bool) { return updateWindowStyles(w); }
hw::Result<void> setDecorated(Window* w, bool) { return updateWindowStyles(w); }

hw::Result<void> setFloating(Window* w, bool v) {
    return _SetWindowPos(pw(w)->handle, v ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                         SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

hw::Result<void> setMousePassthrough(Window* w, bool enabled) {
    HWND h = pw(w)->handle;
    auto ex = _GetWindowLongW(h, GWL_EXSTYLE);
    if (!ex) return hw::Fail(ex.error());
    auto style = static_cast<DWORD>(*ex);
    layeredAttributes attrs;
    // Existing layer attributes are read first, so that turning passthrough on does not lose an
    // opacity set earlier.
    if ((style & WS_EX_LAYERED) != 0) {
        auto a = _GetLayeredWindowAttributes(h);
        if (!a) return hw::Fail(a.error());
        attrs = *a;
    }
    if (enabled) {
        style |= WS_EX_TRANSPARENT | WS_EX_LAYERED;
    } else {
        style &= ~static_cast<DWORD>(WS_EX_TRANSPARENT);
        // The layered bit stays while alpha is in use, since removing it would also undo the
        // opacity from setOpacity.
        if ((style & WS_EX_LAYERED) != 0 && (attrs.flags & LWA_ALPHA) == 0) style &= ~static_cast<DWORD>(WS_EX_LAYERED);
    }
    if (auto e = _SetWindowLongW(h, GWL_EXSTYLE, static_cast<LONG>(style)); !e) return hw::Fail(e.error());
    // A newly layered window is not drawn until its attributes are set, so the saved ones are
    // written back even if unchanged.
    if (enabled) return _SetLayeredWindowAttributes(h, attrs.key, attrs.alpha, attrs.flags);
    return hw::Ok();
}

hw::Result<void> setOpacity(Window* w, float opacity) {
    HWND h = pw(w)->handle;
    auto ex = _GetWindowLongW(h, GWL_EXSTYLE);
    if (!ex) return hw::Fail(ex.error());
    auto style = static_cast<DWORD>(*ex);
    if (opacity < 1) {
        // The layered style must be in place before the alpha is set, because Windows rejects
        // layer attributes on a window without it.
        style |= WS_EX_LAYERED;
        if (auto e = _SetWindowLongW(h, GWL_EXSTYLE, static_cast<LONG>(style)); !e) return hw::Fail(e.error());
        return _SetLayeredWindowAttributes(h, 0, native::opacityAlpha(opacity), LWA_ALPHA);
    }
    style &= ~static_cast<DWORD>(WS_EX_LAYERED);
    if (auto e = _SetWindowLongW(h, GWL_EXSTYLE, static_cast<LONG>(style)); !e) return hw::Fail(e.error());
    return hw::Ok();
}

hw::Result<float> getOpacity(const Window* w) {
    HWND h = pw(w)->handle;
    auto ex = _GetWindowLongW(h, GWL_EXSTYLE);
    if (!ex) return hw::Fail(ex.error());
    if ((static_cast<DWORD>(*ex) & WS_EX_LAYERED) == 0) return 1.0f;
    auto a = _GetLayeredWindowAttributes(h);
    if (!a) return hw::Fail(a.error());
    // A window may be layered for passthrough alone; without the alpha flag it is fully opaque.
    // Otherwise 0 to 255 maps to 0 to 1, so 51 gives 0.2.
    if ((a->flags & LWA_ALPHA) == 0) return 1.0f;
    return static_cast<float>(a->alpha) / 255.0f;
}

// A failing compositor query counts as composition off.
bool framebufferTransparent(const Window* w) {
    if (!pw(w)->transparent || !IsWindowsVistaOrGreater()) return false;
    auto on = _DwmIsCompositionEnabled();
    if (!on || !*on) return false;
    if (IsWindows8OrGreater()) return true;
    auto c = _DwmGetColorizationColor();
    return c && !c->opaque;
}

// Handles four cases: moving within the desktop, refreshing the mode on the same monitor, entering
// fullscreen or changing monitor, and returning to a window. The position and size matter only
// when m is null.
hw::Result<void> setMonitor(Window* w, Monitor* m, int x, int y, int width, int height, int) {
    HWND h = pw(w)->handle;
    if (w->monitor == m) {
        if (m == nullptr) {
            RECT r{x, y, x + width, y + height};
            if (auto e = adjustRect(w, r, getWindowStyle(w), getWindowExStyle(w)); !e) return e;
            return _SetWindowPos(h, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOZORDER);
        }
        if (m->window == w) {
            if (auto e = acquireMonitor(w); !e) return e;
            return fitToMonitor(w);
        }
        return hw::Ok();
    }
    if (w->monitor != nullptr) {
        // The old monitor is released while w->monitor still points to it, as releaseMonitor finds
        // it through that field.
        if (auto e = releaseMonitor(w); !e) return e;
    }
    // Set before any style is computed below, since getWindowStyle and adjustRect depend on it.
    w->monitor = m;
    if (m != nullptr) {
        UINT flags = SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOCOPYBITS;
        if (w->decorated) {
            auto cur = _GetWindowLongW(h, GWL_STYLE);
            if (!cur) return hw::Fail(cur.error());
            // Removes the old frame bits, which would otherwise survive the OR and leave a caption
            // on the fullscreen window.
            DWORD style = (static_cast<DWORD>(*cur) & 0xFF30FFFFu) | getWindowStyle(w);
            if (auto e = _SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(style)); !e) return hw::Fail(e.error());
            flags |= SWP_FRAMECHANGED;
        }
        // The video mode is applied first, so the rectangle read next has the new resolution.
        if (auto e = acquireMonitor(w); !e) return e;
        MONITORINFO mi;
        (void)_GetMonitorInfoW(pm(m).handle, mi);
        return _SetWindowPos(h, insertAfter(w), mi.rcMonitor.left, mi.rcMonitor.top,
                             mi.rcMonitor.right - mi.rcMonitor.left, mi.rcMonitor.bottom - mi.rcMonitor.top, flags);
    }
    UINT flags = SWP_NOACTIVATE | SWP_NOCOPYBITS;
    if (w->decorated) {
        auto cur = _GetWindowLongW(h, GWL_STYLE);
        if (!cur) return hw::Fail(cur.error());
        // Clears the top bit, WS_POPUP, left over from fullscreen; the OR then brings back the
        // frame of a decorated window.
        DWORD style = (static_cast<DWORD>(*cur) & 0x7FFFFFFFu) | getWindowStyle(w);
        if (auto e = _SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(style)); !e) return hw::Fail(e.error());
        flags |= SWP_FRAMECHANGED;
    }
    RECT r{x, y, x + width, y + height};
    if (auto e = adjustRect(w, r, getWindowStyle(w), getWindowExStyle(w)); !e) return e;
    return _SetWindowPos(h, insertAfter(w), r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

}  // namespace drovik::winsys::platform
