// Cursor modes, clipping, raw mouse motion, cursor images, key names and the
// event pump.

#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "fork/drovik/internal/winsys/platform.hpp"
#include "internal/core/format.hpp"

namespace drovik::winsys::win32 {
namespace {

hw::Result<void> enableRawMouseMotion(Window* w) {
    RAWINPUTDEVICE rid{0x01, 0x02, 0, pw(w)->handle};
    return _RegisterRawInputDevices(&rid, 1);
}

hw::Result<void> disableRawMouseMotion(Window*) {
    RAWINPUTDEVICE rid{0x01, 0x02, RIDEV_REMOVE, nullptr};
    return _RegisterRawInputDevices(&rid, 1);
}

hw::Result<bool> cursorInContentArea(const Window* w) {
    auto pos = _GetCursorPos();
    if (!pos) {
        if (hasLastError(pos.error(), ERROR_ACCESS_DENIED)) return false;
        return hw::Fail(pos.error());
    }
    if (_WindowFromPoint(*pos) != pw(w)->handle) return false;
    auto area = _GetClientRect(pw(w)->handle);
    if (!area) return hw::Fail(area.error());
    RECT r = *area;
    if (auto e = clientToScreen(w, r); !e) return hw::Fail(e.error());
    return _PtInRect(r, *pos);
}

}  // namespace

hw::Result<void> updateCursorImage(Window* w) {
    if (w->cursorMode == CursorNormal) {
        if (w->cursor != nullptr) {
            _SetCursor(static_cast<HCURSOR>(w->cursor->handle));
            return hw::Ok();
        }
        auto arrow = _LoadCursorW(nullptr, 32512);
        if (!arrow) return hw::Fail(arrow.error());
        _SetCursor(*arrow);
        return hw::Ok();
    }
    _SetCursor(state().blankCursor);
    return hw::Ok();
}

hw::Result<void> captureCursor(Window* w) {
    auto area = _GetClientRect(pw(w)->handle);
    if (!area) return hw::Fail(area.error());
    RECT r = *area;
    if (auto e = clientToScreen(w, r); !e) return e;
    if (auto e = _ClipCursor(&r); !e) return e;
    state().capturedCursorWindow = w;
    return hw::Ok();
}

hw::Result<void> releaseCursor() {
    if (auto e = _ClipCursor(nullptr); !e) return e;
    state().capturedCursorWindow = nullptr;
    return hw::Ok();
}

hw::Result<void> centerCursorInContentArea(Window* w) {
    auto size = platformGetWindowSize(w);
    if (!size) return hw::Fail(size.error());
    return platformSetCursorPos(w, size->first / 2.0, size->second / 2.0);
}

hw::Result<void> disableCursor(Window* w) {
    auto& s = state();
    s.disabledCursorWindow = w;
    auto pos = platformGetCursorPos(w);
    if (!pos) return hw::Fail(pos.error());
    s.restoreCursorPosX = pos->first, s.restoreCursorPosY = pos->second;
    if (auto e = updateCursorImage(w); !e) return e;
    if (auto e = centerCursorInContentArea(w); !e) return e;
    if (auto e = captureCursor(w); !e) return e;
    if (w->rawMouseMotion) return enableRawMouseMotion(w);
    return hw::Ok();
}

hw::Result<void> enableCursor(Window* w) {
    auto& s = state();
    if (w->rawMouseMotion) {
        if (auto e = disableRawMouseMotion(w); !e) return e;
    }
    s.disabledCursorWindow = nullptr;
    if (auto e = releaseCursor(); !e) return e;
    if (auto e = platformSetCursorPos(w, s.restoreCursorPosX, s.restoreCursorPosY); !e) return e;
    return updateCursorImage(w);
}

hw::Result<std::pair<double, double>> platformGetCursorPos(const Window* w) {
    auto pos = _GetCursorPos();
    if (!pos) {
        if (hasLastError(pos.error(), ERROR_ACCESS_DENIED)) return std::pair{0.0, 0.0};
        return hw::Fail(pos.error());
    }
    POINT p = *pos;
    if (auto e = _ScreenToClient(pw(w)->handle, p); !e) return hw::Fail(e.error());
    return std::pair{static_cast<double>(p.x), static_cast<double>(p.y)};
}

hw::Result<void> platformSetCursorPos(Window* w, double x, double y) {
    POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
    pw(w)->lastCursorPosX = p.x;
    pw(w)->lastCursorPosY = p.y;
    if (auto e = _ClientToScreen(pw(w)->handle, p); !e) return e;
    return _SetCursorPos(p.x, p.y);
}

hw::Result<void> updateKeyNamesWin32() {
    auto& lib = library();
    auto& names = state().keynames;
    for (auto& n : names) n.clear();
    BYTE keyState[256] = {};
    for (int key = 32; key <= KeyLast; key++) {
        int sc = lib.scancodes[static_cast<std::size_t>(key)];
        if (sc == -1) continue;
        UINT vk = 0;
        if (key >= 320 && key <= 329) {
            vk = 0x60 + static_cast<UINT>(key - 320);
        } else if (key >= 330 && key <= 334) {
            static const UINT pad[] = {0x6E, 0x6F, 0x6A, 0x6D, 0x6B};
            vk = pad[key - 330];
        } else {
            vk = _MapVirtualKeyW(static_cast<UINT>(sc), MAPVK_VSC_TO_VK);
        }
        wchar_t buf[16] = {};
        int n = _ToUnicode(vk, static_cast<UINT>(sc), keyState, buf, 16, 0);
        if (n == -1) n = _ToUnicode(vk, static_cast<UINT>(sc), keyState, buf, 16, 0);
        if (n > 0) names[static_cast<std::size_t>(key)] = narrow(buf, static_cast<std::size_t>(n));
    }
    return hw::Ok();
}

}  // namespace drovik::winsys::win32

namespace drovik::winsys::platform {

using namespace win32;

hw::Result<void> pollEvents() {
    auto& lib = library();
    if (!lib.windowProcErrors.empty()) return hw::Fail(lib.windowProcErrors.front());
    MSG msg;
    while (_PeekMessageW(msg, nullptr, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            for (Window* w : std::vector<Window*>(lib.windows)) {
                w->shouldClose = true;
                if (w->callbacks.close) w->callbacks.close(w);
            }
            continue;
        }
        _TranslateMessage(msg);
        _DispatchMessageW(msg);
    }
    if (Window* w = windowOf(_GetActiveWindow())) {
        struct Pair {
            int vk;
            Key key;
        };
        for (auto [vk, key] : {Pair{VK_LSHIFT, 340}, Pair{VK_RSHIFT, 344}, Pair{VK_LWIN, 343}, Pair{VK_RWIN, 347}}) {
            if ((_GetKeyState(vk) & 0x8000) == 0 && w->keys[static_cast<std::size_t>(key)] == Press)
                w->inputKey(key, lib.scancodes[static_cast<std::size_t>(key)], Release, getKeyMods());
        }
    }
    if (Window* w = state().disabledCursorWindow) {
        auto size = platformGetWindowSize(w);
        if (!size) return hw::Fail(size.error());
        int cx = size->first / 2, cy = size->second / 2;
        if (pw(w)->lastCursorPosX != cx || pw(w)->lastCursorPosY != cy) {
            if (auto e = platformSetCursorPos(w, cx, cy); !e) return e;
        }
    }
    return hw::Ok();
}

hw::Result<void> waitEvents() {
    if (auto e = _WaitMessage(); !e) return e;
    return hw::Ok();  // the portable half polls next
}

hw::Result<void> postEmptyEvent() { return _PostMessageW(state().helperWindowHandle, WM_NULL, 0, 0); }

hw::Result<std::pair<double, double>> getCursorPos(const Window* w) { return platformGetCursorPos(w); }

hw::Result<void> setCursorPos(Window* w, double x, double y) { return platformSetCursorPos(w, x, y); }

hw::Result<void> setCursorMode(Window* w, int mode) {
    auto& s = state();
    if (focused(w)) {
        if (mode == CursorDisabled) {
            auto pos = platformGetCursorPos(w);
            if (!pos) return hw::Fail(pos.error());
            s.restoreCursorPosX = pos->first, s.restoreCursorPosY = pos->second;
            if (auto e = centerCursorInContentArea(w); !e) return e;
            if (w->rawMouseMotion) {
                if (auto e = enableRawMouseMotion(w); !e) return e;
            }
        } else if (s.disabledCursorWindow == w && w->rawMouseMotion) {
            if (auto e = disableRawMouseMotion(w); !e) return e;
        }
        if (mode == CursorDisabled) {
            if (auto e = captureCursor(w); !e) return e;
        } else {
            if (auto e = releaseCursor(); !e) return e;
        }
        if (mode == CursorDisabled) {
            s.disabledCursorWindow = w;
        } else if (s.disabledCursorWindow == w) {
            s.disabledCursorWindow = nullptr;
            if (auto e = platformSetCursorPos(w, s.restoreCursorPosX, s.restoreCursorPosY); !e) return e;
        }
    }
    auto in = cursorInContentArea(w);
    if (!in) return hw::Fail(in.error());
    if (*in) return updateCursorImage(w);
    return hw::Ok();
}

hw::Result<void> setRawMouseMotion(Window* w, bool v) {
    if (state().disabledCursorWindow != w) return hw::Ok();
    return v ? enableRawMouseMotion(w) : disableRawMouseMotion(w);
}

hw::Result<void> createStandardCursor(Cursor* c, StandardCursor shape) {
    int id = 0;
    switch (shape) {
        case ArrowCursor: id = 32512; break;
        case IBeamCursor: id = 32513; break;
        case CrosshairCursor: id = 32515; break;
        case PointingHandCursor: id = 32649; break;
        case ResizeEWCursor: id = 32644; break;
        case ResizeNSCursor: id = 32645; break;
        case ResizeNWSECursor: id = 32642; break;
        case ResizeNESWCursor: id = 32643; break;
        case ResizeAllCursor: id = 32646; break;
        case NotAllowedCursor: id = 32648; break;
        default: return hw::Fail(hw::Errorf("winsys: invalid shape: %d", shape));
    }
    auto h = _LoadImageW(nullptr, id, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    if (!h) return hw::Fail(h.error());
    c->handle = *h;
    return hw::Ok();
}

hw::Result<void> createCursor(Cursor* c, const Image& image, int xhot, int yhot) {
    auto h = createIcon(image, xhot, yhot, false);
    if (!h) return hw::Fail(h.error());
    c->handle = *h;
    state().ownedCursors.insert(c->handle);
    return hw::Ok();
}

hw::Result<void> destroyCursor(Cursor* c) {
    // System cursors are shared and never destroyed; ours are made from images.
    if (c->handle == nullptr || state().ownedCursors.erase(c->handle) == 0) return hw::Ok();
    return _DestroyCursor(static_cast<HCURSOR>(c->handle));
}

hw::Result<void> setCursor(Window* w, Cursor*) {
    auto in = cursorInContentArea(w);
    if (!in) return hw::Fail(in.error());
    if (*in) return updateCursorImage(w);
    return hw::Ok();
}

std::string keyName(Key key) {
    if (key < 0 || key > KeyLast) return "";
    return state().keynames[static_cast<std::size_t>(key)];
}

hw::Result<bool> hovered(const Window* w) { return cursorInContentArea(w); }

}  // namespace drovik::winsys::platform
