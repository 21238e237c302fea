// The Win32 platform half of the port: start-up and shut-down, the helper
// window, and the monitors with their video modes.

#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "internal/core/panic.hpp"

#include <initguid.h>

#include "fork/drovik/internal/winsys/platform.hpp"
#include "internal/core/format.hpp"

namespace drovik::winsys::win32 {
namespace {

// {4D1E55B2-F16F-11CF-88CB-001111000030}: human-interface devices.
const GUID hidClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// Needs the module handle and the registered window class, so init calls it after both. Each
// handle goes into the state as soon as it exists, which lets terminate release the window even
// when the notification step fails.
hw::Result<void> createHelperWindow() {
    auto& s = state();
    auto h = _CreateWindowExW(WS_EX_OVERLAPPEDWINDOW, className, L"WINSYS message window",
                              WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 1, 1, nullptr, nullptr, s.instance, nullptr);
    if (!h) return hw::Fail(h.error());
    s.helperWindowHandle = *h;
    // The window was created without WS_VISIBLE, so nothing changes on screen. If this is the
    // process's first ShowWindow call it takes the place of one whose command Windows may replace
    // with the one in the parent's STARTUPINFO.
    _ShowWindow(*h, SW_HIDE);
    DEV_BROADCAST_DEVICEINTERFACE_W dbi{};
    // The size in bytes: three DWORDs (12), the GUID (16) and one wchar_t (2) make 30, padded to
    // 32.
    dbi.dbcc_size = 0x20;
    dbi.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    dbi.dbcc_classguid = hidClass;
    auto n = _RegisterDeviceNotificationW(*h, &dbi, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!n) return hw::Fail(n.error());
    s.deviceNotificationHandle = *n;
    MSG msg;
    // Empties the queue of messages the creation left for this window. PM_REMOVE matters: without
    // it the loop would see the same message again and not end.
    while (_PeekMessageW(msg, *h, PM_REMOVE)) {
        _TranslateMessage(msg);
        _DispatchMessageW(msg);
    }
    return hw::Ok();
}

// A local session stops after the first question and keeps blankCursor null. A remote one gets a
// cursor that draws nothing: AND bits of one with XOR bits of zero leave each screen pixel as it
// was.
hw::Result<void> initRemoteSession() {
    auto& s = state();
    auto remote = _GetSystemMetrics(SM_REMOTESESSION);
    if (!remote) return hw::Fail(remote.error());
    s.isRemoteSession = *remote > 0;
    if (!s.isRemoteSession) return hw::Ok();
    auto cw = _GetSystemMetrics(SM_CXCURSOR);
    if (!cw) return hw::Fail(cw.error());
    auto ch = _GetSystemMetrics(SM_CYCURSOR);
    if (!ch) return hw::Fail(ch.error());
    // The masks hold one bit for each pixel: a 32 by 32 cursor needs 1024 / 8 = 128 bytes in each.
    std::size_t bytes = static_cast<std::size_t>(*cw) * static_cast<std::size_t>(*ch) / 8;
    std::vector<BYTE> andMask(bytes, 0xFF), xorMask(bytes, 0);
    auto c = _CreateCursor(nullptr, 0, 0, *cw, *ch, andMask.data(), xorMask.data());
    // A cursor that cannot be made does not fail start-up; the handle stays null and terminate
    // skips it.
    if (c) s.blankCursor = *c;
    return hw::Ok();
}

// Runs once for each monitor that findHandle enumerates. TRUE keeps the enumeration going, so the
// last match wins, and with no match the handle keeps its former value.
BOOL CALLBACK monitorCallback(HMONITOR handle, HDC, RECT*, LPARAM data) {
    auto* m = reinterpret_cast<platformMonitorState*>(data);
    MONITORINFOEXW mi;
    if (_GetMonitorInfoW_Ex(handle, mi) && m->adapterName == mi.szDevice) m->handle = handle;
    return TRUE;
}

// Reads up to the first null or n characters, whichever comes first, so a field filled to its end
// without a null is not overrun.
std::wstring fixed(const wchar_t* s, std::size_t n) { return std::wstring(s, wcsnlen(s, n)); }

// The callback runs before the call returns, so m has to stay in place only that long. A clip
// rectangle limits the search to monitors that meet it; null searches the whole desktop.
hw::Result<void> findHandle(platformMonitorState& m, const RECT* clip) {
    return _EnumDisplayMonitors(nullptr, clip, monitorCallback, reinterpret_cast<LPARAM>(&m));
}

// A monitor for the adapter and display, none when either cannot be read.
hw::Result<Monitor*> createMonitor(const DISPLAY_DEVICEW& adapter, const DISPLAY_DEVICEW* display) {
    auto& s = state();
    // The lengths 128 and 32 used here are the array sizes of the DISPLAY_DEVICEW fields.
    std::wstring name = display != nullptr ? fixed(display->DeviceString, 128) : fixed(adapter.DeviceString, 128);
    if (name.empty()) return static_cast<Monitor*>(nullptr);
    platformMonitorState pms;
    pms.adapterName = fixed(adapter.DeviceName, 32);
    DEVMODEW dm;
    if (!_EnumDisplaySettingsW(pms.adapterName, ENUM_CURRENT_SETTINGS, dm)) return static_cast<Monitor*>(nullptr);
    pms.modesPruned = (adapter.StateFlags & DISPLAY_DEVICE_MODESPRUNED) != 0;
    if (display != nullptr) pms.displayName = fixed(display->DeviceName, 32);
    // The monitor's place on the desktop, from origin and size: x 1920 with width 2560 gives left
    // 1920 and right 4480.
    RECT rect{dm.dmPosition.x, dm.dmPosition.y, dm.dmPosition.x + static_cast<LONG>(dm.dmPelsWidth),
              dm.dmPosition.y + static_cast<LONG>(dm.dmPelsHeight)};
    // The state entry goes in first because the Monitor refers to it by index: with two entries
    // present the new one gets index 2. Erasing an entry would shift the later ones and break
    // their monitors' indexes.
    s.monitors.push_back(std::move(pms));
    auto* m = new Monitor;
    m->name = narrow(name.data(), name.size());
    m->platformIndex = static_cast<int>(s.monitors.size() - 1);
    if (auto e = findHandle(s.monitors.back(), &rect); !e) {
        delete m;
        return hw::Fail(e.error());
    }
    return m;
}

}  // namespace

// Compares what the system lists now with the monitors already known, reports new ones as
// Connected during the walk and those left unmarked as Disconnected at the end. The known list is
// a copy, so the marks in found keep their positions whatever inputMonitor does to the library's
// list.
hw::Result<void> pollMonitorsWin32() {
    auto& s = state();
    std::vector<Monitor*> known = library().monitors;
    std::vector<bool> found(known.size(), false);
    // Skips entries already marked, so two devices cannot claim the same known monitor. Returns -1
    // when nothing fits.
    auto match = [&](auto pred) -> int {
        for (std::size_t i = 0; i < known.size(); i++) {
            if (!found[i] && pred(pm(known[i]))) return static_cast<int>(i);
        }
        return -1;
    };
    for (DWORD a = 0;; a++) {
        DISPLAY_DEVICEW adapter;
        if (!_EnumDisplayDevicesW(L"", a, 0, adapter)) break;
        if ((adapter.StateFlags & DISPLAY_DEVICE_ACTIVE) == 0) continue;
        // Passed on with the first new display of the primary adapter and cleared after it, so its
        // further displays do not get it too.
        bool front = (adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
        std::wstring adapterName = fixed(adapter.DeviceName, 32);
        DWORD d = 0;
        for (;; d++) {
            DISPLAY_DEVICEW display;
            if (!_EnumDisplayDevicesW(adapterName, d, 0, display)) break;
            // An inactive display is skipped but still counted in d, so d == 0 after the loop
            // means the adapter listed no display at all, not that none was active.
            if ((display.StateFlags & DISPLAY_DEVICE_ACTIVE) == 0) continue;
            std::wstring displayName = fixed(display.DeviceName, 32);
            int k = match([&](const platformMonitorState& m) { return m.displayName == displayName; });
            if (k >= 0) {
                found[static_cast<std::size_t>(k)] = true;
                // The HMONITOR of a known display can differ after a change of the desktop, so it
                // is looked up again, with no clip because the display may have moved.
                if (auto e = findHandle(pm(known[static_cast<std::size_t>(k)]), nullptr); !e) return e;
                continue;
            }
            auto m = createMonitor(adapter, &display);
            if (!m) return hw::Fail(m.error());
            if (*m == nullptr) return hw::Ok();
            if (auto e = inputMonitor(*m, Connected, front); !e) return e;
            front = false;
        }
        // An adapter without displays stands for its own monitor and is matched by adapter name,
        // since such an entry has an empty displayName.
        if (d == 0) {
            int k = match([&](const platformMonitorState& m) { return m.adapterName == adapterName; });
            if (k >= 0) {
                found[static_cast<std::size_t>(k)] = true;
                continue;
            }
            auto m = createMonitor(adapter, nullptr);
            if (!m) return hw::Fail(m.error());
            if (*m == nullptr) return hw::Ok();
            if (auto e = inputMonitor(*m, Connected, front); !e) return e;
        }
    }
    for (std::size_t i = 0; i < known.size(); i++) {
        if (found[i]) continue;
        if (auto e = inputMonitor(known[i], Disconnected, false); !e) return e;
    }
    (void)s;
    return hw::Ok();
}

// A mode that cannot be read comes back as a default VidMode, not as an error.
VidMode platformGetVideoMode(const Monitor* m) {
    DEVMODEW dm;
    if (!_EnumDisplaySettingsW(pm(m).adapterName, ENUM_CURRENT_SETTINGS, dm)) return VidMode{};
    VidMode v;
    v.Width = static_cast<int>(dm.dmPelsWidth);
    v.Height = static_cast<int>(dm.dmPelsHeight);
    v.RefreshRate = static_cast<int>(dm.dmDisplayFrequency);
    splitBPP(static_cast<int>(dm.dmBitsPerPel), v.RedBits, v.GreenBits, v.BlueBits);
    return v;
}

namespace {

// The adapter's modes of 15 bits per pixel or more, each once; with a pruned
// list only those a test change accepts. The current mode when none is left.
std::vector<VidMode>& platformAppendVideoModes(const Monitor* m, std::vector<VidMode>& modes) {
    const auto& pms = pm(m);
    // Duplicates are looked for from here on, so entries the caller already had in the list are
    // neither compared nor counted.
    const std::size_t first = modes.size();
    for (DWORD i = 0;; i++) {
        DEVMODEW dm;
        if (!_EnumDisplaySettingsW(pms.adapterName, i, dm)) break;
        if (dm.dmBitsPerPel < 15) continue;
        VidMode v;
        v.Width = static_cast<int>(dm.dmPelsWidth);
        v.Height = static_cast<int>(dm.dmPelsHeight);
        v.RefreshRate = static_cast<int>(dm.dmDisplayFrequency);
        splitBPP(static_cast<int>(dm.dmBitsPerPel), v.RedBits, v.GreenBits, v.BlueBits);
        bool seen = false;
        // The system can list modes that differ only in fields VidMode does not carry; they would
        // look identical to the caller.
        for (std::size_t k = first; k < modes.size(); k++) seen = seen || modes[k].equals(v);
        if (seen) continue;
        // CDS_TEST asks without changing the display. The duplicate check comes before it, so a
        // mode already accepted is not tested again.
        if (pms.modesPruned && _ChangeDisplaySettingsExW(pms.adapterName, &dm, CDS_TEST) != DISP_CHANGE_SUCCESSFUL)
            continue;
        modes.push_back(v);
    }
    if (modes.size() == first) modes.push_back(platformGetVideoMode(m));
    return modes;
}

// The list is emptied first, because the append step would otherwise leave the old modes beside
// the new ones.
void refreshVideoModes(Monitor* m) {
    m->modes.clear();
    platformAppendVideoModes(m, m->modes);
    native::sortVideoModes(m->modes);
}

}  // namespace

// The caller handles 0, success, itself; here it would fall to the unknown error. The texts are
// literals, so the pointer stays valid.
const char* displayChangeFailure(long result) {
    switch (result) {
        case 1: return "winsys: computer restart required at Monitor.setVideoModeWin32";
        case -1: return "winsys: graphics mode failed at Monitor.setVideoModeWin32";
        case -2: return "winsys: graphics mode not supported at Monitor.setVideoModeWin32";
        case -3: return "winsys: failed to write to registry at Monitor.setVideoModeWin32";
        case -4: return "winsys: invalid flags at Monitor.setVideoModeWin32";
        case -5: return "winsys: invalid parameter at Monitor.setVideoModeWin32";
        case -6: return "winsys: the system uses DualView at Monitor.setVideoModeWin32";
        default: return "winsys: unknown error at Monitor.setVideoModeWin32";
    }
}

// Chooses from a freshly read list. With no choice, or with the chosen mode already in place, it
// succeeds without touching the display or modeChanged.
hw::Result<void> setVideoModeWin32(Monitor* m, const VidMode& desired) {
    refreshVideoModes(m);
    auto best = native::chooseVideoMode(m->modes, desired);
    if (!best) return hw::Ok();
    VidMode current = platformGetVideoMode(m);
    if (best->equals(current)) return hw::Ok();
    DEVMODEW dm{};
    // The size of DEVMODEW in bytes, by which the system knows the structure's layout.
    dm.dmSize = 220;
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    dm.dmPelsWidth = static_cast<DWORD>(best->Width);
    dm.dmPelsHeight = static_cast<DWORD>(best->Height);
    dm.dmBitsPerPel = static_cast<DWORD>(best->RedBits + best->GreenBits + best->BlueBits);
    dm.dmDisplayFrequency = static_cast<DWORD>(best->RefreshRate);
    // The sum holds colour bits without padding: 8 + 8 + 8 = 24 becomes 32, while 5 + 6 + 5 = 16
    // stays 16.
    if (dm.dmBitsPerPel < 15 || dm.dmBitsPerPel >= 24) dm.dmBitsPerPel = 32;
    // CDS_FULLSCREEN makes the change temporary. Only success sets modeChanged, the flag that lets
    // restoreVideoModeWin32 undo it.
    LONG r = _ChangeDisplaySettingsExW(pm(m).adapterName, &dm, CDS_FULLSCREEN);
    if (r == 0) {
        pm(m).modeChanged = true;
        return hw::Ok();
    }
    return hw::Fail(hw::Error(displayChangeFailure(r)));
}

// A null mode brings back the settings stored in the registry. Without modeChanged nothing
// happens, so a repeated call does no second switch.
void restoreVideoModeWin32(Monitor* m) {
    auto& pms = pm(m);
    if (!pms.modeChanged) return;
    (void)_ChangeDisplaySettingsExW(pms.adapterName, nullptr, CDS_FULLSCREEN);
    pms.modeChanged = false;
}

// A scale of 1 is 96 dots per inch, so 144 gives 1.5. Before Windows 8.1 the figures come from the
// screen's device context and m plays no part.
hw::Result<std::pair<float, float>> getMonitorContentScaleWin32(HMONITOR m) {
    UINT xdpi = 0, ydpi = 0;
    if (IsWindows8Point1OrGreater()) {
        auto d = _GetDpiForMonitor(m, 0);
        if (!d) return hw::Fail(d.error());
        xdpi = d->first, ydpi = d->second;
    } else {
        auto dc = _GetDC(nullptr);
        if (!dc) return hw::Fail(dc.error());
        xdpi = static_cast<UINT>(_GetDeviceCaps(*dc, LOGPIXELSX));
        ydpi = static_cast<UINT>(_GetDeviceCaps(*dc, LOGPIXELSY));
        _ReleaseDC(nullptr, *dc);
    }
    return std::pair{static_cast<float>(xdpi) / 96.0f, static_cast<float>(ydpi) / 96.0f};
}

// The slot changes only after the system has given an index, so a failed create can be tried
// again.
hw::Result<void> tlsSlot::create() {
    if (allocated) hw::panicf("winsys: TLS must not be allocated");
    auto i = _TlsAlloc();
    if (!i) return hw::Fail(i.error());
    index = *i;
    allocated = true;
    return hw::Ok();
}

// A slot that was not made is left alone and reported as success, so this can follow a failed
// start-up.
hw::Result<void> tlsSlot::destroy() {
    hw::Result<void> r = hw::Ok();
    if (allocated) r = _TlsFree(index);
    // Cleared also when the release fails: the index is not ours to use
    // again, and a kept flag would stop the next Init as a second create.
    allocated = false;
    index = 0;
    return r;
}

// A thread that has stored nothing reads null.
hw::Result<void*> tlsSlot::get() const {
    if (!allocated) hw::panicf("winsys: TLS must be allocated");
    return _TlsGetValue(index);
}

hw::Result<void> tlsSlot::set(void* value) const {
    if (!allocated) hw::panicf("winsys: TLS must be allocated");
    return _TlsSetValue(index, value);
}

}  // namespace drovik::winsys::win32

namespace drovik::winsys::platform {

using namespace win32;

// The order matters: the instance is needed by the class, the class by the helper window, and the
// DPI awareness has to be settled before the first window exists. A failure returns at once and
// leaves the earlier steps in place for terminate.
hw::Result<void> init() {
    auto& s = state();
    // The library object's address picks the module this code is linked into, which may be a DLL
    // and not the program. The reference count is left alone, so there is nothing to free.
    auto inst = _GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    &library());
    if (!inst) return hw::Fail(inst.error());
    s.instance = *inst;
    createKeyTables();
    if (auto e = updateKeyNamesWin32(); !e) return e;
    // Each test also holds on later systems, so the newest has to come first.
    if (IsWindows10CreatorsUpdateOrGreater()) {
        (void)_SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    } else if (IsWindows8Point1OrGreater()) {
        auto e = _SetProcessDpiAwareness(2);
        if (!e && !hasHandleError(e.error(), 0x80070005u)) return e;
    } else if (IsWindowsVistaOrGreater()) {
        _SetProcessDPIAware();
    }
    if (auto e = registerWindowClassWin32(); !e) return e;
    if (auto e = createHelperWindow(); !e) return e;
    if (auto e = initRemoteSession(); !e) return e;
    return pollMonitorsWin32();
}

// A handle is set to null only once its release worked, so after a failure a second call resumes
// at the step that failed.
hw::Result<void> terminate() {
    auto& s = state();
    if (s.blankCursor != nullptr) {
        if (auto e = _DestroyCursor(s.blankCursor); !e) return e;
        s.blankCursor = nullptr;
    }
    if (s.deviceNotificationHandle != nullptr) {
        if (auto e = _UnregisterDeviceNotification(s.deviceNotificationHandle); !e) return e;
        s.deviceNotificationHandle = nullptr;
    }
    if (s.helperWindowHandle != nullptr) {
        // A helper window that no longer exists counts as destroyed. It has to go before the
        // class, which cannot be unregistered while one of its windows lives.
        auto e = _DestroyWindow(s.helperWindowHandle);
        if (!e && !hasLastError(e.error(), ERROR_INVALID_WINDOW_HANDLE)) return e;
        s.helperWindowHandle = nullptr;
    }
    if (s.instance != nullptr) {
        // A class that was never registered (a failed start-up) is not an error here.
        auto e = _UnregisterClassW(className, s.instance);
        if (!e && !hasLastError(e.error(), ERROR_CLASS_DOES_NOT_EXIST)) return e;
    }
    // From here on pm has no entry for an older Monitor, whose index would point past the end.
    s.monitors.clear();
    s.acquiredMonitorCount = 0;
    return hw::Ok();
}

// init and terminate do not touch this slot. It has to be made before the first context call,
// because tlsSlot stops the program when read earlier.
hw::Result<void> createContextSlot() { return state().contextSlot.create(); }
hw::Result<void> destroyContextSlot() { return state().contextSlot.destroy(); }

// A monitor whose settings cannot be read is reported at (0, 0), as a success.
hw::Result<std::pair<int, int>> monitorPos(const Monitor* m) {
    DEVMODEW dm;
    if (!_EnumDisplaySettingsExW(pm(m).adapterName, ENUM_CURRENT_SETTINGS, EDS_ROTATEDMODE, dm)) return std::pair{0, 0};
    return std::pair{static_cast<int>(dm.dmPosition.x), static_cast<int>(dm.dmPosition.y)};
}

// Turns edges into a size: left 1920 and right 3840 give a width of 1920. It asks through the
// handle findHandle stored, and four zeros mean the system did not answer.
std::array<int, 4> monitorWorkarea(const Monitor* m) {
    MONITORINFO mi;
    if (!_GetMonitorInfoW(pm(m).handle, mi)) return {0, 0, 0, 0};
    return {static_cast<int>(mi.rcWork.left), static_cast<int>(mi.rcWork.top),
            static_cast<int>(mi.rcWork.right - mi.rcWork.left), static_cast<int>(mi.rcWork.bottom - mi.rcWork.top)};
}

hw::Result<std::pair<float, float>> monitorContentScale(const Monitor* m) {
    return getMonitorContentScaleWin32(pm(m).handle);
}

VidMode monitorVideoMode(const Monitor* m) { return platformGetVideoMode(m); }

}  // namespace drovik::winsys::platform
