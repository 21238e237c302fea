// The window procedure of the class every window of the port shares: window
// messages become state changes, input events and callbacks. A failure of a
// call made here cannot be returned to the system; it is kept for the next
// event poll and the message ends at once.

#include <cstring>

#include "fork/drovik/internal/winsys/platform_win32.hpp"

namespace drovik::winsys::win32 {
namespace {

// Key numbers that handleKey reports by itself instead of reading them from the table. They must
// equal what createKeyTables assigns to the same keys: 0x02A gives 340, 0x01D gives 341, 0x036
// gives 344 and 0x11D gives 345.
constexpr Key keyLeftShift = 340, keyLeftControl = 341, keyRightShift = 344, keyRightControl = 345;

std::uint16_t lowWord(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
std::uint16_t highWord(std::uintptr_t v) { return static_cast<std::uint16_t>(v >> 16 & 0xFFFF); }
// Coordinates packed into a message are signed 16-bit values, negative on a monitor left of or
// above the primary one. A low word of 0xFF38 is 65336 unsigned but -200 here; reading it with
// lowWord would put the window or cursor far off to the right.
int signedLow(std::uintptr_t v) { return static_cast<std::int16_t>(lowWord(v)); }
int signedHigh(std::uintptr_t v) { return static_cast<std::int16_t>(highWord(v)); }

// Appends the failure for the next poll; true when there was one.
template <class T>
bool failed(const hw::Result<T>& r) {
    // Callers use this as `if (failed(...)) return 0;`, so success must come back as false and
    // leave the error list untouched.
    if (r) return false;
    library().windowProcErrors.push_back(r.error());
    return true;
}

void inputCursorEnter(Window* w, bool entered) {
    if (w->callbacks.cursorEnter) w->callbacks.cursorEnter(w, entered);
}

void inputWindowCloseRequest(Window* w) {
    // The flag is set before the callback runs, so a close callback can refuse the request by
    // calling SetShouldClose(false).
    w->shouldClose = true;
    if (w->callbacks.close) w->callbacks.close(w);
}

LRESULT handleKey(Window* w, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto& lib = library();
    // Nine bits are kept: the 8-bit scan code and, above it, the extended-key bit. Right Control
    // therefore arrives as 0x11D and left Control as 0x01D. The mask also bounds the value to
    // 0..511, the range createKeyTables covers.
    int scancode = static_cast<int>(highWord(static_cast<std::uintptr_t>(lp)) & 0x1FF);
    ModifierKey mods = getKeyMods();
    // Messages synthesised by other programs may carry no scan code, so one is derived from the
    // virtual key.
    if (scancode == 0) scancode = static_cast<int>(_MapVirtualKeyW(static_cast<UINT>(wp), MAPVK_VK_TO_VSC));
    // These three codes have no entry in the key table and would be reported as unknown. Alt with
    // Print Screen sends 0x054, Ctrl with Pause sends 0x146, and some input methods send 0x136 for
    // right Shift; each is folded into the code the table does list.
    if (scancode == 0x054) scancode = 0x137;
    if (scancode == 0x146) scancode = 0x045;
    if (scancode == 0x136) scancode = 0x036;
    Key key = lib.keycodes[static_cast<std::size_t>(scancode)];
    if (wp == VK_CONTROL) {
        // Bit 24 of lp marks an extended key, which is what tells right Control from left Control;
        // the virtual key is the same for both.
        if ((lp & 0x01000000) != 0) {
            key = keyRightControl;
        } else {
            // AltGr reaches the queue as a left Control message followed by a right Alt message
            // with the same time stamp. The queue is peeked without removing anything, and when
            // that right Alt is next, this Control is not reported, since nobody pressed it. The
            // Alt message then arrives and is handled in its own turn.
            MSG next;
            LONG time = _GetMessageTime();
            if (_PeekMessageW(next, nullptr, PM_NOREMOVE)) {
                bool keyMsg = next.message == WM_KEYDOWN || next.message == WM_SYSKEYDOWN ||
                              next.message == WM_KEYUP || next.message == WM_SYSKEYUP;
                if (keyMsg && next.wParam == VK_MENU && (next.lParam & 0x01000000) != 0 &&
                    static_cast<LONG>(next.time) == time)
                    return _DefWindowProcW(h, msg, wp, lp);
            }
            key = keyLeftControl;
        }
    } else if (wp == VK_PROCESSKEY) {
        // The input method has taken this key; its text comes later as character messages, so
        // reporting a key here would count the stroke twice.
        return _DefWindowProcW(h, msg, wp, lp);
    }
    Action action = (highWord(static_cast<std::uintptr_t>(lp)) & KF_UP) != 0 ? Release : Press;
    // With both Shift keys held, Windows sends a release for just one of them. Both are released
    // here so that neither stays stuck down; inputKey drops the release of a key already recorded
    // as released.
    if (action == Release && wp == VK_SHIFT) {
        w->inputKey(keyLeftShift, scancode, Release, mods);
        w->inputKey(keyRightShift, scancode, Release, mods);
    } else if (wp == VK_SNAPSHOT) {
        // Print Screen produces no key-down message, only the key-up, so the press is made up from
        // it and followed at once by the release.
        w->inputKey(key, scancode, Press, mods);
        w->inputKey(key, scancode, Release, mods);
    } else {
        w->inputKey(key, scancode, action, mods);
    }
    // The default procedure still sees the key after it was reported; system shortcuts such as
    // Alt+F4 depend on that.
    return _DefWindowProcW(h, msg, wp, lp);
}

LRESULT handleSize(Window* w, WPARAM wp, LPARAM lp) {
    auto* p = pw(w);
    int width = lowWord(static_cast<std::uintptr_t>(lp)), height = highWord(static_cast<std::uintptr_t>(lp));
    bool iconified = wp == SIZE_MINIMIZED;
    // Minimising a maximized window keeps it counted as maximized, so the maximize callback does
    // not fire on the way down. With p->maximized true, SIZE_MINIMIZED leaves it true and
    // SIZE_RESTORED makes it false.
    bool maximized = wp == SIZE_MAXIMIZED || (p->maximized && wp != SIZE_RESTORED);
    if (state().capturedCursorWindow == w && failed(captureCursor(w))) return 0;
    if (iconified != p->iconified && w->callbacks.iconify) w->callbacks.iconify(w, iconified);
    if (maximized != p->maximized && w->callbacks.maximize) w->callbacks.maximize(w, maximized);
    if (width != p->width || height != p->height) {
        // Stored before the callbacks run, and the callbacks run just when the size differs from
        // the stored one, so a repeated size message is not reported twice.
        p->width = width, p->height = height;
        if (w->callbacks.fbsize) w->callbacks.fbsize(w, width, height);
        if (w->callbacks.size) w->callbacks.size(w, width, height);
    }
    // A full-screen window gives its monitor back when minimised and takes it again, refitted to
    // it, when it returns. This compares with the old p->iconified, which is why the new flags are
    // stored last.
    if (w->monitor != nullptr && iconified != p->iconified) {
        if (iconified) {
            if (failed(releaseMonitor(w))) return 0;
        } else {
            if (failed(acquireMonitor(w)) || failed(fitToMonitor(w))) return 0;
        }
    }
    p->iconified = iconified;
    p->maximized = maximized;
    return 0;
}

LRESULT handleMinMax(Window* w, HWND h, LPARAM lp) {
    auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
    // Adjusting an empty rectangle leaves just the frame's own extent. The limits are kept for the
    // client area while the system wants outer sizes, so the frame is added: a minimum width of
    // 640 with 16 pixels of frame becomes 656.
    RECT frame{};
    if (failed(adjustRect(w, frame, getWindowStyle(w), getWindowExStyle(w)))) return 0;
    int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    // A pair of limits counts only when both halves are set; one DontCare leaves the system's own
    // values in place for that pair.
    if (w->minwidth != DontCare && w->minheight != DontCare) {
        mmi->ptMinTrackSize.x = w->minwidth + fw;
        mmi->ptMinTrackSize.y = w->minheight + fh;
    }
    if (w->maxwidth != DontCare && w->maxheight != DontCare) {
        mmi->ptMaxTrackSize.x = w->maxwidth + fw;
        mmi->ptMaxTrackSize.y = w->maxheight + fh;
    }
    if (!w->decorated) {
        // Without a frame the system would maximize the window over the whole monitor, taskbar
        // included, so the work area is given instead. The position is relative to the monitor:
        // with a 60-pixel taskbar on the left edge of a monitor starting at 1920, x is 1980 - 1920
        // = 60.
        MONITORINFO mi;
        (void)_GetMonitorInfoW(_MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), mi);
        mmi->ptMaxPosition.x = mi.rcWork.left - mi.rcMonitor.left;
        mmi->ptMaxPosition.y = mi.rcWork.top - mi.rcMonitor.top;
        mmi->ptMaxSize.x = mi.rcWork.right - mi.rcWork.left;
        mmi->ptMaxSize.y = mi.rcWork.bottom - mi.rcWork.top;
    }
    return 0;
}

LRESULT handleRawInput(Window* w, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto& s = state();
    auto* p = pw(w);
    auto raw = reinterpret_cast<HRAWINPUT>(lp);
    UINT size = 0;
    // The first call has no buffer and just asks for the size; the second one below fetches the
    // report.
    if (failed(_GetRawInputData(raw, RID_INPUT, nullptr, size))) return 0;
    // A report of no size carries nothing to read.
    if (size == 0) return _DefWindowProcW(h, msg, wp, lp);
    // The buffer is shared state that grows and is never shrunk here, so most mouse reports need
    // no allocation.
    if (size > s.rawInput.size()) s.rawInput.assign(size, 0);
    size = static_cast<UINT>(s.rawInput.size());
    if (failed(_GetRawInputData(raw, RID_INPUT, s.rawInput.data(), size))) return 0;
    if (s.rawInput.size() < 44) return _DefWindowProcW(h, msg, wp, lp);
    std::uint16_t flags = 0;
    std::int32_t lastX = 0, lastY = 0;
    // Offsets into the 64-bit RAWINPUT layout: the header takes 24 bytes, the mouse flags follow,
    // and the two motion values lie 12 and 16 bytes after the flags. The last one ends at byte 44.
    // Copying with memcpy avoids any alignment demand on the byte buffer.
    std::memcpy(&flags, s.rawInput.data() + 24, 2);
    std::memcpy(&lastX, s.rawInput.data() + 36, 4);
    std::memcpy(&lastY, s.rawInput.data() + 40, 4);
    int dx = 0, dy = 0;
    if ((flags & MOUSE_MOVE_ABSOLUTE) == 0) {
        dx = lastX, dy = lastY;
    } else if (!s.isRemoteSession) {
        dx = lastX - p->lastCursorPosX, dy = lastY - p->lastCursorPosY;
    } else {
        bool virtualDesktop = (flags & MOUSE_VIRTUAL_DESKTOP) != 0;
        auto width = _GetSystemMetrics(virtualDesktop ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
        if (failed(width)) return 0;
        auto height = _GetSystemMetrics(virtualDesktop ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
        if (failed(height)) return 0;
        // In a remote session absolute positions run from 0 to 65535 across the screen, so they
        // are scaled to pixels: 32768 on a screen 1920 wide gives 960. The result is then made
        // relative to the client area, as lastCursorPosX and lastCursorPosY are.
        POINT pt{static_cast<LONG>(lastX / 65535.0 * *width), static_cast<LONG>(lastY / 65535.0 * *height)};
        if (failed(_ScreenToClient(h, pt))) return 0;
        dx = pt.x - p->lastCursorPosX, dy = pt.y - p->lastCursorPosY;
    }
    w->inputCursorPos(w->virtualCursorPosX + dx, w->virtualCursorPosY + dy);
    p->lastCursorPosX += dx;
    p->lastCursorPosY += dy;
    return _DefWindowProcW(h, msg, wp, lp);
}

LRESULT handleMouseMove(Window* w, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* p = pw(w);
    int x = signedLow(static_cast<std::uintptr_t>(lp)), y = signedHigh(static_cast<std::uintptr_t>(lp));
    // Windows sends WM_MOUSELEAVE only on request, and each request is used up by one leave. The
    // first move after entering therefore asks for it and reports the entry; WM_MOUSELEAVE clears
    // the flag so that the next entry does the same.
    if (!p->cursorTracked) {
        TRACKMOUSEEVENT t{};
        t.cbSize = 24;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = h;
        if (failed(_TrackMouseEvent(t))) return 0;
        p->cursorTracked = true;
        inputCursorEnter(w, true);
    }
    if (w->cursorMode == CursorDisabled) {
        int dx = x - p->lastCursorPosX, dy = y - p->lastCursorPosY;
        // With raw motion on, WM_INPUT supplies the movement; handling this message as well would
        // count it twice.
        if (state().disabledCursorWindow != w || w->rawMouseMotion) return _DefWindowProcW(h, msg, wp, lp);
        // A disabled cursor reports an unbounded virtual position: just the distance from the last
        // real position is added to it, never the real position itself.
        w->inputCursorPos(w->virtualCursorPosX + dx, w->virtualCursorPosY + dy);
    } else {
        w->inputCursorPos(x, y);
    }
    p->lastCursorPosX = x, p->lastCursorPosY = y;
    return 0;
}

LRESULT handleButton(Window* w, UINT msg, WPARAM wp) {
    int button = 0;
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) button = 0;
    else if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) button = 1;
    else if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP) button = 2;
    else button = highWord(wp) == XBUTTON1 ? 3 : 4;
    bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_XBUTTONDOWN;
    auto anyPressed = [w] {
        for (Action a : w->mouseButtons) {
            if (a == Press) return true;
        }
        return false;
    };
    // Capture is taken before the first press is recorded and released after the last button goes
    // up, so a drag that ends outside the window still delivers its release. Both tests depend on
    // inputMouseClick updating mouseButtons in between.
    if (!anyPressed()) _SetCapture(pw(w)->handle);
    w->inputMouseClick(button, down ? Press : Release, getKeyMods());
    if (!anyPressed()) {
        if (failed(_ReleaseCapture())) return 0;
    }
    // The extra buttons are the exception among mouse messages: a window that handled them must
    // return TRUE.
    return msg == WM_XBUTTONDOWN || msg == WM_XBUTTONUP ? 1 : 0;
}

LRESULT handleDrop(Window* w, WPARAM wp) {
    auto drop = reinterpret_cast<HDROP>(wp);
    UINT count = _DragQueryFileW(drop, 0xFFFFFFFF, nullptr);
    POINT pt;
    (void)_DragQueryPoint(drop, pt);
    // The cursor is moved to the drop point before the paths are delivered, so the drop callback
    // can ask where the files landed.
    w->inputCursorPos(pt.x, pt.y);
    std::vector<std::string> paths;
    paths.reserve(count);
    for (UINT i = 0; i < count; i++) {
        UINT length = _DragQueryFileW(drop, i, nullptr);
        // The queried length leaves out the terminating zero, hence one more element.
        std::vector<wchar_t> buf(length + 1, L'\0');
        _DragQueryFileW(drop, i, &buf);
        paths.push_back(narrow(buf.data(), wcsnlen(buf.data(), buf.size())));
    }
    if (w->callbacks.drop) w->callbacks.drop(w, std::move(paths));
    _DragFinish(drop);
    return 0;
}

LRESULT noWindow(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Serves handles that windowOf cannot resolve to a Window. That includes windows still being
    // created, whose settings can then be reached only through the creation parameters.
    if (msg == WM_DISPLAYCHANGE) {
        if (failed(pollMonitorsWin32())) return 0;
    } else if (msg == WM_NCCREATE && IsWindows10AnniversaryUpdateOrGreater()) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* wc = static_cast<const wndconfig*>(cs->lpCreateParams);
        // Scaling of the title bar and frame has to be switched on while WM_NCCREATE is being
        // handled; later is too late.
        if (wc != nullptr && wc->scaleToMonitor && failed(_EnableNonClientDpiScaling(h))) return 0;
    }
    return _DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

ModifierKey getKeyMods() {
    ModifierKey mods = 0;
    // GetKeyState keeps two facts in one value: the top bit says the key is held, the lowest bit
    // says a lock key is switched on. It answers for the moment of the message being handled, not
    // for the keyboard right now.
    auto down = [](int vk) { return (_GetKeyState(vk) & 0x8000) != 0; };
    auto toggled = [](int vk) { return (_GetKeyState(vk) & 1) != 0; };
    if (down(VK_SHIFT)) mods |= ModShift;
    if (down(VK_CONTROL)) mods |= ModControl;
    if (down(VK_MENU)) mods |= ModAlt;
    if (down(VK_LWIN) || down(VK_RWIN)) mods |= ModSuper;
    if (toggled(VK_CAPITAL)) mods |= ModCapsLock;
    if (toggled(VK_NUMLOCK)) mods |= ModNumLock;
    return mods;
}

LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = windowOf(h);
    if (w == nullptr) return noWindow(h, msg, wp, lp);
    auto* p = pw(w);
    auto& s = state();
    switch (msg) {
        case WM_MOUSEACTIVATE:
            // A press on the title bar or frame, not the client area, starts a frame action. While
            // it lasts the cursor is not disabled, or the user could not drag the window or hit
            // its buttons; WM_CAPTURECHANGED ends it.
            if (highWord(static_cast<std::uintptr_t>(lp)) == WM_LBUTTONDOWN && lowWord(static_cast<std::uintptr_t>(lp)) != HTCLIENT)
                p->frameAction = true;
            break;
        case WM_CAPTURECHANGED:
            // A zero lp means no window took the capture over, so the click on the frame is
            // finished and the postponed disabling of the cursor happens now.
            if (lp == 0 && p->frameAction) {
                if (w->cursorMode == CursorDisabled && failed(disableCursor(w))) return 0;
                p->frameAction = false;
            }
            break;
        case WM_SETFOCUS:
            w->inputWindowFocus(true);
            if (p->frameAction) break;
            if (w->cursorMode == CursorDisabled && failed(disableCursor(w))) return 0;
            return 0;
        case WM_KILLFOCUS:
            // The cursor is freed and the display given up before the focus loss is reported,
            // because reporting it runs user callbacks and releases held keys.
            if (w->cursorMode == CursorDisabled && failed(enableCursor(w))) return 0;
            if (w->monitor != nullptr && w->autoIconify && failed(platformIconifyWindow(w))) return 0;
            w->inputWindowFocus(false);
            return 0;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wp itself, so they are masked off before
            // comparing.
            switch (wp & 0xFFF0) {
                case SC_SCREENSAVE:
                case SC_MONITORPOWER:
                    if (w->monitor != nullptr) return 0;
                    break;
                // Swallowed so that pressing Alt or F10 does not enter the window menu and stall
                // the program's loop.
                case SC_KEYMENU: return 0;
                default: break;
            }
            break;
        case WM_CLOSE:
            inputWindowCloseRequest(w);
            return 0;
        case WM_INPUTLANGCHANGE:
            if (failed(updateKeyNamesWin32())) return 0;
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR: {
            // Characters above U+FFFF arrive as two UTF-16 units in two messages, so the first
            // unit must be kept in the window between calls. A message that completes no character
            // reports nothing.
            auto cp = native::utf16Char(p->highSurrogate, wp);
            if (cp) w->inputChar(*cp, getKeyMods(), msg == WM_CHAR);
            return 0;
        }
        case WM_UNICHAR:
            // This value is a question, not a character: answering 1 tells the sender that
            // WM_UNICHAR is understood.
            if (wp == UNICODE_NOCHAR) return 1;
            w->inputChar(static_cast<char32_t>(wp), getKeyMods(), true);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: return handleKey(w, h, msg, wp, lp);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_XBUTTONUP: return handleButton(w, msg, wp);
        case WM_MOUSEMOVE: return handleMouseMove(w, h, msg, wp, lp);
        case WM_INPUT:
            if (s.disabledCursorWindow == w && w->rawMouseMotion) return handleRawInput(w, h, msg, wp, lp);
            break;
        case WM_MOUSELEAVE:
            p->cursorTracked = false;
            inputCursorEnter(w, false);
            return 0;
        case WM_MOUSEWHEEL:
            if (w->callbacks.scroll) w->callbacks.scroll(w, 0, native::verticalWheelOffset(wp));
            return 0;
        case WM_MOUSEHWHEEL:
            if (w->callbacks.scroll) w->callbacks.scroll(w, native::horizontalWheelOffset(wp), 0);
            return 0;
        case WM_ENTERSIZEMOVE:
        case WM_ENTERMENULOOP:
            // During a frame action the cursor has not been disabled yet, so there is nothing to
            // free here or to disable again when the move or menu ends.
            if (p->frameAction) break;
            if (w->cursorMode == CursorDisabled && failed(enableCursor(w))) return 0;
            break;
        case WM_EXITSIZEMOVE:
        case WM_EXITMENULOOP:
            if (p->frameAction) break;
            if (w->cursorMode == CursorDisabled && failed(disableCursor(w))) return 0;
            break;
        case WM_SIZE: return handleSize(w, wp, lp);
        case WM_MOVE:
            if (s.capturedCursorWindow == w && failed(captureCursor(w))) return 0;
            if (w->callbacks.pos) w->callbacks.pos(w, signedLow(static_cast<std::uintptr_t>(lp)), signedHigh(static_cast<std::uintptr_t>(lp)));
            return 0;
        case WM_SIZING:
            if (w->numer == DontCare || w->denom == DontCare) break;
            if (failed(applyAspectRatio(w, static_cast<int>(wp), *reinterpret_cast<RECT*>(lp)))) return 0;
            // A result of 1 tells the system that the dragged rectangle was handled here.
            return 1;
        case WM_GETMINMAXINFO:
            if (w->monitor != nullptr) break;
            return handleMinMax(w, h, lp);
        case WM_PAINT:
            if (w->callbacks.refresh) w->callbacks.refresh(w);
            // Goes on to the default procedure, which validates the painted area; without that the
            // system would keep sending WM_PAINT.
            break;
        // Claims the background is already erased, which avoids a flash of blank colour before the
        // program draws.
        case WM_ERASEBKGND: return 1;
        case WM_NCACTIVATE:
        case WM_NCPAINT:
            // Stops the default procedure from drawing a frame on a window that has none.
            if (!w->decorated) return 1;
            break;
        case WM_DWMCOMPOSITIONCHANGED:
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            if (p->transparent && failed(updateFramebufferTransparency(w))) return 0;
            return 0;
        case WM_GETDPISCALEDSIZE: {
            if (p->scaleToMonitor || !IsWindows10CreatorsUpdateOrGreater()) break;
            RECT source{}, target{};
            auto* size = reinterpret_cast<SIZE*>(lp);
            DWORD style = getWindowStyle(w), ex = getWindowExStyle(w);
            if (failed(_AdjustWindowRectExForDpi(source, style, false, ex, _GetDpiForWindow(h)))) return 0;
            if (failed(_AdjustWindowRectExForDpi(target, style, false, ex, lowWord(wp)))) return 0;
            // Keeps the client area the same size across a DPI change by swapping the old frame's
            // extent for the new one. If the frame is 16 pixels wide at the old DPI and 24 at the
            // new, cx grows by 8.
            size->cx += (target.right - target.left) - (source.right - source.left);
            size->cy += (target.bottom - target.top) - (source.bottom - source.top);
            return 1;
        }
        case WM_DPICHANGED: {
            const auto dpi = static_cast<std::uintptr_t>(wp);
            // 96 DPI is a scale of 1, so 144 gives 1.5.
            const float xs = float(highWord(dpi)) / 96.0f, ys = float(lowWord(dpi)) / 96.0f;
            if (w->monitor == nullptr && (p->scaleToMonitor || IsWindows10CreatorsUpdateOrGreater())) {
                auto* r = reinterpret_cast<RECT*>(lp);
                if (failed(_SetWindowPos(h, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                                         SWP_NOACTIVATE | SWP_NOZORDER)))
                    return 0;
            }
            w->inputWindowContentScale(xs, ys);
            break;
        }
        case WM_SETCURSOR:
            if (lowWord(static_cast<std::uintptr_t>(lp)) == HTCLIENT) {
                if (failed(updateCursorImage(w))) return 0;
                // Returning 1 keeps the default procedure from replacing the cursor image; outside
                // the client area it is left to choose the resize arrows.
                return 1;
            }
            break;
        case WM_DROPFILES: return handleDrop(w, wp);
        default: break;
    }
    return _DefWindowProcW(h, msg, wp, lp);
}

}  // namespace drovik::winsys::win32
