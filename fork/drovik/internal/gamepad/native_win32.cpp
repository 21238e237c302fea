// Controllers on Windows: Xbox-style pads through XInput (up to four), every
// other game controller through DirectInput 8. A DirectInput device that
// XInput also serves is skipped, found through its raw-input device name.
// Every system library is loaded at run time. Searches run at start-up and
// after the window receives a device-change message; states are read once
// per frame, on the main thread.

#define DIRECTINPUT_VERSION 0x0800
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <initguid.h>
#include <dinput.h>
#include <xinput.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "fork/drovik/internal/gamepad/gamepad.hpp"
#include "fork/drovik/internal/gamepad/readings.hpp"
#include "internal/core/format.hpp"

namespace drovik::gamepad {
namespace {

// The system's code for an empty XInput slot; detectConnection and update treat it as a normal
// outcome, not as an error.
constexpr DWORD errorDeviceNotConnected = 1167;
// The two DirectInput results that mean the device must be acquired again. They are unsigned, so
// the signed HRESULT is cast before it is compared.
constexpr std::uint32_t notAcquired = 0x8007000C, inputLost = 0x8007001E;

const hw::ErrorCode handleIdentity{"gamepad result code"};

// Turns a system error code into an error with the system's own text. The text normally ends in a
// line break, which is trimmed so that it can be wrapped in a longer message. If the system has no
// text, n is 0 and the message becomes, for code 1167, "Errno 1167".
hw::Error systemError(DWORD code) {
    char buf[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                             sizeof buf, nullptr);
    std::string msg(buf, n);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' ')) msg.pop_back();
    if (msg.empty()) msg = hw::Sprintf("Errno %d", static_cast<unsigned long long>(code));
    return hw::Error(msg, nullptr, static_cast<long long>(code));
}

hw::Error handleError(HRESULT r) {
    // The cast keeps failure codes positive: 0x8007000C prints as HANDLE(2147942412).
    auto code = static_cast<std::uint32_t>(r);
    return hw::Error(hw::Sprintf("HANDLE(%d)", static_cast<unsigned long long>(code)), &handleIdentity, code);
}

// `format` is the whole failure text, the code at %w.
hw::Error dinputError(std::string_view format, HRESULT r) { return hw::Errorf(format, handleError(r)); }

// The 80-byte state of DirectInput's joystick layout.
struct joyState {
    // Field order and sizes must match the offsets in dataFormat: axes from byte 0, sliders from
    // 24, hats from 32, buttons from 48 to 79.
    std::int32_t axes[6];
    std::int32_t sliders[2];
    std::uint32_t povs[4];
    std::uint8_t buttons[32];
};
static_assert(sizeof(joyState) == 80);

// Tells DirectInput where in joyState to write each object. The format points into the vector of
// the same instance, so a copy would still point at the original's objects; deviceFound uses one
// static instance by reference.
struct dataFormat {
    std::vector<DIOBJECTDATAFORMAT> objects;
    DIDATAFORMAT format{};
    dataFormat() {
        const GUID* axisGUIDs[] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
        // Each axis takes 4 bytes in the order X, Y, Z, Rx, Ry, Rz, so Rz lands at byte 20.
        // enumObjectsCallback uses the same order for its indices.
        for (int i = 0; i < 6; i++) objects.push_back({axisGUIDs[i], static_cast<DWORD>(4 * i), 0x80FFFF03, 0x100});
        for (int i = 0; i < 2; i++) objects.push_back({&GUID_Slider, static_cast<DWORD>(24 + 4 * i), 0x80FFFF03, 0x100});
        for (int i = 0; i < 4; i++) objects.push_back({&GUID_POV, static_cast<DWORD>(32 + 4 * i), 0x80FFFF10, 0});
        for (int i = 0; i < 32; i++) objects.push_back({nullptr, static_cast<DWORD>(48 + i), 0x80FFFF0C, 0});
        format.dwSize = 32;
        format.dwObjSize = 24;
        format.dwFlags = 2;
        format.dwDataSize = 80;
        format.dwNumObjs = static_cast<DWORD>(objects.size());
        // Taken only after the last push_back, since a growing vector moves its storage.
        format.rgodf = objects.data();
    }
};

// One input of a DirectInput device: its kind, and its place in the matching joyState array. The
// numeric order of the kinds is also the sort order in deviceFound.
struct dinputObject {
    int objectType = 0;  // 0 axis, 1 slider, 2 button, 3 hat
    int index = 0;
};

using getCapabilitiesFn = DWORD(WINAPI*)(DWORD, DWORD, XINPUT_CAPABILITIES*);
using getStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
using directInput8CreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
using getRawInputDeviceListFn = UINT(WINAPI*)(PRAWINPUTDEVICELIST, PUINT, UINT);
using getRawInputDeviceInfoWFn = UINT(WINAPI*)(HANDLE, UINT, LPVOID, PUINT);
using setWindowLongPtrWFn = LONG_PTR(WINAPI*)(HWND, int, LONG_PTR);
using callWindowProcWFn = LRESULT(WINAPI*)(WNDPROC, HWND, UINT, WPARAM, LPARAM);

class nativeGamepadsDesktop;

// One controller of either kind. A non-null dinputDevice marks a DirectInput device, whose
// readings update copies into the three vectors; otherwise xinputIndex names the XInput slot and
// xinputState holds its last state. The getters work from this stored data and make no system
// calls.
class nativeGamepadDesktop final : public nativeGamepad {
public:
    // Not owned; used to reach the loaded XInputGetState, so the back end has to outlive its
    // devices' updates.
    nativeGamepadsDesktop* owner = nullptr;
    IDirectInputDevice8W* dinputDevice = nullptr;
    std::vector<dinputObject> dinputObjects;
    std::wstring dinputPath;
    std::vector<double> dinputAxes;
    std::vector<bool> dinputButtons;
    std::vector<int> dinputHats;
    int xinputIndex = -1;
    XINPUT_STATE xinputState{};

    ~nativeGamepadDesktop() override {
        // Gives back the reference that CreateDevice returned in deviceFound.
        if (dinputDevice != nullptr) dinputDevice->Release();
    }

    bool usesDInput() const { return dinputDevice != nullptr; }

    int axisCount() override { return usesDInput() ? static_cast<int>(dinputAxes.size()) : 6; }
    double axisValue(int i) override {
        if (usesDInput()) return i >= 0 && i < axisCount() ? dinputAxes[static_cast<std::size_t>(i)] : 0;
        const auto& g = xinputState.Gamepad;
        switch (i) {
            case 0: return readings::axis(g.sThumbLX);
            // XInput counts up as positive and the engine as negative, so both vertical axes are
            // flipped: 32767, fully up, reads -1.
            case 1: return readings::invertedAxis(g.sThumbLY);
            case 2: return readings::axis(g.sThumbRX);
            case 3: return readings::invertedAxis(g.sThumbRY);
            // Triggers use the full axis range: released, 0, reads -1 and fully pulled, 255, reads
            // 1.
            case 4: return readings::trigger(g.bLeftTrigger);
            case 5: return readings::trigger(g.bRightTrigger);
            default: return 0;
        }
    }
    int buttonCount() override { return usesDInput() ? static_cast<int>(dinputButtons.size()) : 10; }
    bool isButtonPressed(int i) override {
        if (usesDInput()) return i >= 0 && i < buttonCount() && dinputButtons[static_cast<std::size_t>(i)];
        // The position in this table is the button number, so wButtons 0x0220 means buttons 5 and
        // 6. The bits 0x0001 to 0x0008 are absent because hatState reports them as hat 0.
        static const WORD masks[] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0100, 0x0200, 0x0020, 0x0010, 0x0040, 0x0080};
        if (i < 0 || i >= 10) return false;
        return (xinputState.Gamepad.wButtons & masks[i]) != 0;
    }
    double buttonValue(int i) override { return isButtonPressed(i) ? 1 : 0; }
    int hatCount() override { return usesDInput() ? static_cast<int>(dinputHats.size()) : 1; }
    int hatState(int i) override {
        if (usesDInput()) return i >= 0 && i < hatCount() ? dinputHats[static_cast<std::size_t>(i)] : 0;
        if (i != 0) return 0;
        return readings::dpadHat(xinputState.Gamepad.wButtons);
    }
    bool isAxisReady(int i) override { return i >= 0 && i < axisCount(); }
    bool hasOwnStandardLayoutMapping() override { return false; }
    void vibrate(std::int64_t, double, double) override {}
    hw::Result<void> update(Gamepads& registry) override;

private:
    hw::Result<bool> readDInput();
    void dropFrom(Gamepads& registry);
};

// Loads the libraries, finds controllers and hooks the window procedure. init resolves the entry
// points and runs the first search; update installs the hook once a window is known and searches
// again after a device change. Reading a controller's state is left to the device objects.
class nativeGamepadsDesktop final : public nativeGamepads {
public:
    hw::Result<void> init(Gamepads& registry) override;
    hw::Result<void> update(Gamepads& registry) override;
    void setNativeWindow(void* handle) override { nativeWindow = static_cast<HWND>(handle); }

    // Public because each XInput device calls it through its owner. It is set together with
    // procXInputGetCapabilities, and without that one no XInput device is created.
    getStateFn procXInputGetState = nullptr;

private:
    friend BOOL CALLBACK enumDevicesCallback(LPCDIDEVICEINSTANCEW, LPVOID);
    friend LRESULT CALLBACK hookedWndProc(HWND, UINT, WPARAM, LPARAM);

    hw::Result<void> detectConnection(Gamepads& registry);
    hw::Result<bool> supportsXInput(const GUID& product);
    BOOL deviceFound(const DIDEVICEINSTANCEW* di);

    HMODULE dinput8 = nullptr, xinput = nullptr, user32 = nullptr;
    IDirectInput8W* dinput8API = nullptr;
    directInput8CreateFn procDirectInput8Create = nullptr;
    getCapabilitiesFn procXInputGetCapabilities = nullptr;
    getRawInputDeviceListFn procGetRawInputDeviceList = nullptr;
    getRawInputDeviceInfoWFn procGetRawInputDeviceInfoW = nullptr;
    setWindowLongPtrWFn procSetWindowLongPtrW = nullptr;
    callWindowProcWFn procCallWindowProcW = nullptr;
    WNDPROC origWndProc = nullptr;
    HWND nativeWindow = nullptr;
    // Set by hookedWndProc and consumed by update.
    std::atomic<bool> deviceChanged{false};
    // The first failure of a search stays here: enumeration callbacks can't return an error, so
    // they leave it for detectConnection, and update returns it on each later call.
    std::optional<hw::Error> err;
    Gamepads* searching = nullptr;  // the registry of the running search
};

// The one back end, for the window hook.
std::atomic<nativeGamepadsDesktop*> theBackend{nullptr};

// Looks in the system directory only, so a DLL of the same name beside the program is not picked
// up.
HMODULE loadSystemLibrary(const wchar_t* name) { return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }

// Looks up an exported function and casts it to F. Nothing checks the signature, so F has to match
// the export exactly.
template <class F>
hw::Result<F> entry(HMODULE m, const char* name) {
    FARPROC p = GetProcAddress(m, name);
    if (p == nullptr) return hw::Fail(hw::Errorf("gamepad: %s is missing: %w", name, systemError(GetLastError())));
    return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// Runs for every message of the window, so it only raises a flag and passes the message on to the
// previous procedure. The search itself waits for the next update.
LRESULT CALLBACK hookedWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    nativeGamepadsDesktop* g = theBackend.load();
    if (msg == WM_DEVICECHANGE) g->deviceChanged.store(true);
    return g->procCallWindowProcW(g->origWndProc, h, msg, wp, lp);
}

BOOL CALLBACK enumObjectsCallback(LPCDIDEVICEOBJECTINSTANCEW obj, LPVOID data);

// Collects one device's inputs during enumeration. The slider, button and hat counters also supply
// the next index; an axis gets its index from its GUID, so axes is only a count.
struct objectContext {
    IDirectInputDevice8W* device = nullptr;
    std::vector<dinputObject> objects;
    int axes = 0, sliders = 0, buttons = 0, hats = 0;
};

// Records each usable input of a device and continues whatever happens, so one odd input does not
// stop the rest. An axis of unknown kind, or one that refuses the range, is left out and not
// counted.
BOOL CALLBACK enumObjectsCallback(LPCDIDEVICEOBJECTINSTANCEW obj, LPVOID data) {
    auto* ctx = static_cast<objectContext*>(data);
    DWORD type = obj->dwType;
    if ((type & DIDFT_AXIS) != 0) {
        int index = 0;
        bool slider = false;
        const GUID& g = obj->guidType;
        if (g == GUID_XAxis) index = 0;
        else if (g == GUID_YAxis) index = 1;
        else if (g == GUID_ZAxis) index = 2;
        else if (g == GUID_RxAxis) index = 3;
        else if (g == GUID_RyAxis) index = 4;
        else if (g == GUID_RzAxis) index = 5;
        else if (g == GUID_Slider) slider = true, index = ctx->sliders;
        else return DIENUM_CONTINUE;
        // Every axis gets the signed 16-bit range, because readings::axis expects it: -32768
        // becomes -1 and 32767 becomes 1. DI_PROPNOEFFECT also counts as success.
        DIPROPRANGE range{};
        range.diph.dwSize = sizeof range;
        range.diph.dwHeaderSize = sizeof range.diph;
        range.diph.dwObj = type;
        range.diph.dwHow = DIPH_BYID;
        range.lMin = -32768;
        range.lMax = 32767;
        HRESULT r = ctx->device->SetProperty(DIPROP_RANGE, &range.diph);
        if (r != DI_OK && r != DI_PROPNOEFFECT) return DIENUM_CONTINUE;
        if (slider) {
            // Counted only after the range was accepted, so a refused slider does not use up an
            // index.
            ctx->sliders++;
            ctx->objects.push_back({1, index});
        } else {
            ctx->axes++;
            ctx->objects.push_back({0, index});
        }
    } else if ((type & DIDFT_BUTTON) != 0) {
        ctx->objects.push_back({2, ctx->buttons});
        ctx->buttons++;
    } else if ((type & DIDFT_POV) != 0) {
        ctx->objects.push_back({3, ctx->hats});
        ctx->hats++;
    }
    return DIENUM_CONTINUE;
}

// Returns the system path of a device. deviceFound compares these paths to tell whether a device
// is already registered.
hw::Result<std::wstring> devicePath(IDirectInputDevice8W* d) {
    DIPROPGUIDANDPATH p{};
    p.diph.dwSize = sizeof p;
    p.diph.dwHeaderSize = sizeof p.diph;
    p.diph.dwHow = DIPH_DEVICE;
    if (HRESULT r = d->GetProperty(DIPROP_GUIDANDPATH, &p.diph); r != DI_OK)
        return hw::Fail(dinputError("gamepad: IDirectInputDevice8::GetProperty failed: %w", r));
    return std::wstring(p.wszPath, wcsnlen(p.wszPath, MAX_PATH));
}

BOOL CALLBACK enumDevicesCallback(LPCDIDEVICEINSTANCEW di, LPVOID data) {
    return static_cast<nativeGamepadsDesktop*>(data)->deviceFound(di);
}

// Handles one device of the enumeration: skips those that XInput serves or that are already
// registered, sets up the rest and adds them to the registry. A failure is stored in err and stops
// the enumeration. Until dev takes the device over, each early exit has to release it by hand.
BOOL nativeGamepadsDesktop::deviceFound(const DIDEVICEINSTANCEW* di) {
    if (err) return DIENUM_STOP;
    auto x = supportsXInput(di->guidProduct);
    if (!x) {
        err = x.error();
        return DIENUM_STOP;
    }
    if (*x) return DIENUM_CONTINUE;
    IDirectInputDevice8W* device = nullptr;
    if (HRESULT r = dinput8API->CreateDevice(di->guidInstance, &device, nullptr); r != DI_OK) {
        err = dinputError("gamepad: IDirectInput8::CreateDevice failed: %w", r);
        return DIENUM_STOP;
    }
    auto path = devicePath(device);
    if (!path) {
        err = path.error();
        device->Release();
        return DIENUM_STOP;
    }
    // A search lists connected devices again each time, so without this comparison every device
    // change would add a second entry for each controller.
    for (const auto& g : searching->slots()) {
        auto* d = g ? dynamic_cast<nativeGamepadDesktop*>(g->native()) : nullptr;
        if (d == nullptr || d->dinputDevice == nullptr) continue;
        auto other = devicePath(d->dinputDevice);
        if (!other) {
            err = other.error();
            device->Release();
            return DIENUM_STOP;
        }
        if (*other == *path) {
            device->Release();
            return DIENUM_CONTINUE;
        }
    }
    static const dataFormat format;
    auto fail = [&](std::string_view format, HRESULT r) {
        err = dinputError(format, r);
        device->Release();
        return DIENUM_STOP;
    };
    if (HRESULT r = device->SetDataFormat(&format.format); r != DI_OK)
        return fail("gamepad: IDirectInputDevice8::SetDataFormat failed: %w", r);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    if (HRESULT r = device->GetCapabilities(&caps); r != DI_OK)
        return fail("gamepad: IDirectInputDevice8::GetCapabilities failed: %w", r);
    // Axes must report positions, not movements. This follows SetDataFormat because a data format
    // carries an axis mode of its own, which the property then replaces.
    DIPROPDWORD mode{};
    mode.diph.dwSize = sizeof mode;
    mode.diph.dwHeaderSize = sizeof mode.diph;
    mode.diph.dwHow = DIPH_DEVICE;
    mode.dwData = DIPROPAXISMODE_ABS;
    if (HRESULT r = device->SetProperty(DIPROP_AXISMODE, &mode.diph); r != DI_OK && r != DI_PROPNOEFFECT)
        return fail("gamepad: IDirectInputDevice8::SetProperty failed: %w", r);
    objectContext ctx;
    ctx.device = device;
    if (HRESULT r = device->EnumObjects(enumObjectsCallback, &ctx, DIDFT_AXIS | DIDFT_BUTTON | DIDFT_POV); r != DI_OK)
        return fail("gamepad: IDirectInputDevice8::EnumObjects failed: %w", r);
    // The enumeration order is not relied on. After sorting, X, Y, Rz and one slider become axes
    // 0, 1, 2 and 3, and readDInput fills its vectors in this same order.
    std::sort(ctx.objects.begin(), ctx.objects.end(), [](const dinputObject& a, const dinputObject& b) {
        return a.objectType != b.objectType ? a.objectType < b.objectType : a.index < b.index;
    });
    std::string name = [&] {
        std::size_t n = wcsnlen(di->tszInstanceName, MAX_PATH);
        // The first call measures and the second writes. The length is passed explicitly, so no
        // terminating zero is counted, and an empty name gives an empty string.
        int len = WideCharToMultiByte(CP_UTF8, 0, di->tszInstanceName, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<std::size_t>(len), '\0');
        WideCharToMultiByte(CP_UTF8, 0, di->tszInstanceName, static_cast<int>(n), out.data(), len, nullptr, nullptr);
        return out;
    }();
    std::string model;
    const auto* pg = reinterpret_cast<const std::uint8_t*>(&di->guidProduct);
    // A product GUID with this marker in its last six bytes holds the vendor and product numbers
    // in its first four, low byte first. Vendor 0x1234 and product 0x5678 give
    // 03000000341200007856000000000000.
    if (std::memcmp(pg + 10, "PIDVID", 6) == 0) {
        model = hw::Sprintf("03000000%02x%02x0000%02x%02x000000000000", pg[0], pg[1], pg[2], pg[3]);
    } else {
        // Without those numbers the model is built from the first 12 bytes of the name, padded
        // with zeros: "Pad" gives 05000000506164000000000000000000.
        std::uint8_t b[12] = {};
        std::memcpy(b, name.data(), std::min<std::size_t>(12, name.size()));
        model = hw::Sprintf("05000000%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4],
                            b[5], b[6], b[7], b[8], b[9], b[10], b[11]);
    }
    auto dev = std::make_unique<nativeGamepadDesktop>();
    dev->owner = this;
    // From here the destructor of dev releases the device.
    dev->dinputDevice = device;
    dev->dinputObjects = std::move(ctx.objects);
    dev->dinputPath = *path;
    // Sliders are reported as further axes after the real ones, so both counts go into one vector.
    dev->dinputAxes.assign(static_cast<std::size_t>(ctx.axes + ctx.sliders), 0.0);
    dev->dinputButtons.assign(static_cast<std::size_t>(ctx.buttons), false);
    dev->dinputHats.assign(static_cast<std::size_t>(ctx.hats), 0);
    searching->add(std::make_shared<Gamepad>(name, model, std::move(dev)));
    return DIENUM_CONTINUE;
}

// Tells whether XInput also serves a product, so that the controller does not appear twice. It
// looks for a raw-input HID device with the same vendor and product numbers whose device name
// contains "IG_", the documented mark of an XInput device.
hw::Result<bool> nativeGamepadsDesktop::supportsXInput(const GUID& product) {
    UINT count = 0;
    // With a null list the call only reports how many devices there are; the second call fills the
    // list.
    if (procGetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) == static_cast<UINT>(-1)) {
        DWORD e = GetLastError();
        if (e != 0) return hw::Fail(hw::Errorf("gamepad: GetRawInputDeviceList failed: %w", systemError(e)));
        return hw::Fail(hw::Error("gamepad: GetRawInputDeviceList returned -1"));
    }
    if (count == 0) return false;
    std::vector<RAWINPUTDEVICELIST> list(count);
    if (procGetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST)) == static_cast<UINT>(-1)) {
        DWORD e = GetLastError();
        if (e != 0) return hw::Fail(hw::Errorf("gamepad: GetRawInputDeviceList failed: %w", systemError(e)));
        return hw::Fail(hw::Error("gamepad: GetRawInputDeviceList returned -1"));
    }
    list.resize(count);
    for (const auto& d : list) {
        if (d.dwType != RIM_TYPEHID) continue;
        RID_DEVICE_INFO info{};
        info.cbSize = 32;
        UINT size = 32;
        // A device that can't be described is passed over, while a failure to read the name of a
        // matching one ends the search with an error.
        if (procGetRawInputDeviceInfoW(d.hDevice, RIDI_DEVICEINFO, &info, &size) == static_cast<UINT>(-1)) continue;
        // Data1 of the product GUID has the product number in its high half and the vendor number
        // in its low half: product 0x5678 and vendor 0x1234 make 0x56781234.
        if (info.hid.dwProductId * 65536 + info.hid.dwVendorId != product.Data1) continue;
        wchar_t name[256] = {};
        UINT chars = 256;
        // Cleared first, so that a code left by an earlier call is not reported as the cause.
        SetLastError(0);
        if (procGetRawInputDeviceInfoW(d.hDevice, RIDI_DEVICENAME, name, &chars) == static_cast<UINT>(-1)) {
            DWORD e = GetLastError();
            if (e != 0) return hw::Fail(hw::Errorf("gamepad: GetRawInputDeviceInfoW failed: %w", systemError(e)));
            return hw::Fail(hw::Error("gamepad: GetRawInputDeviceInfoW returned -1"));
        }
        if (std::wstring_view(name, wcsnlen(name, 256)).find(L"IG_") != std::wstring_view::npos) return true;
    }
    return false;
}

// Adds controllers that are not registered yet, DirectInput first and then the four XInput slots.
// It removes none; a device drops itself when its own update finds it gone.
hw::Result<void> nativeGamepadsDesktop::detectConnection(Gamepads& registry) {
    // Has to be set before EnumDevices, whose callback reads the registry's slots through it.
    searching = &registry;
    if (dinput8API != nullptr) {
        if (HRESULT r = dinput8API->EnumDevices(DI8DEVCLASS_GAMECTRL, enumDevicesCallback, this, DIEDFL_ALLDEVICES);
            r != DI_OK)
            return hw::Fail(dinputError("gamepad: IDirectInput8::EnumDevices failed: %w", r));
        // EnumDevices succeeds even when the callback stops it early, so the callback's failure is
        // checked separately.
        if (err) return hw::Fail(*err);
    }
    if (procXInputGetCapabilities == nullptr) return hw::Ok();
    for (DWORD i = 0; i < 4; i++) {
        bool taken = false;
        for (const auto& g : registry.slots()) {
            auto* d = g ? dynamic_cast<nativeGamepadDesktop*>(g->native()) : nullptr;
            // DirectInput devices are ruled out first; only XInput devices carry a slot number.
            if (d != nullptr && d->dinputDevice == nullptr && d->xinputIndex == static_cast<int>(i)) taken = true;
        }
        if (taken) continue;
        XINPUT_CAPABILITIES caps{};
        DWORD r = procXInputGetCapabilities(i, 0, &caps);
        if (r == errorDeviceNotConnected) continue;
        if (r != ERROR_SUCCESS) return hw::Fail(hw::Errorf("gamepad: XInputGetCapabilities failed: %w", systemError(r)));
        std::string name;
        switch (caps.SubType) {
            case 1: name = (caps.Flags & 0x0002) != 0 ? "Wireless Xbox Controller" : "Xbox Controller"; break;
            case 2: name = "XInput Wheel"; break;
            case 3: name = "XInput Arcade Stick"; break;
            case 4: name = "XInput Flight Stick"; break;
            case 5: name = "XInput Dance Pad"; break;
            case 6: name = "XInput Guitar"; break;
            case 8: name = "XInput Drum Kit"; break;
            default: name = "Unknown XInput Device"; break;
        }
        auto dev = std::make_unique<nativeGamepadDesktop>();
        dev->owner = this;
        dev->xinputIndex = static_cast<int>(i);
        // XInput gives no vendor or product here, so the model is a fixed prefix and the subtype:
        // subtype 1 gives 78696e70757401000000000000000000.
        registry.add(std::make_shared<Gamepad>(name, hw::Sprintf("78696e707574%02x000000000000000000", caps.SubType),
                                               std::move(dev)));
    }
    return hw::Ok();
}

// Prepares the back end in dependency order. user32 and its functions are required, while dinput8
// and XInput may be absent, which leaves their pointers null. A library that loads but lacks an
// expected function is an error.
hw::Result<void> nativeGamepadsDesktop::init(Gamepads& registry) {
    // Published before any window can be hooked, since hookedWndProc uses the pointer without a
    // null check.
    theBackend.store(this);
    user32 = loadSystemLibrary(L"user32.dll");
    if (user32 == nullptr) return hw::Fail(hw::Errorf("gamepad: failed to load user32.dll: %w", systemError(GetLastError())));
    auto list = entry<getRawInputDeviceListFn>(user32, "GetRawInputDeviceList");
    if (!list) return hw::Fail(list.error());
    procGetRawInputDeviceList = *list;
    auto info = entry<getRawInputDeviceInfoWFn>(user32, "GetRawInputDeviceInfoW");
    if (!info) return hw::Fail(info.error());
    procGetRawInputDeviceInfoW = *info;
    auto call = entry<callWindowProcWFn>(user32, "CallWindowProcW");
    if (!call) return hw::Fail(call.error());
    procCallWindowProcW = *call;
    auto set = entry<setWindowLongPtrWFn>(user32, "SetWindowLongPtrW");
    // 32-bit user32 does not export the Ptr name; there a LONG_PTR is as wide as a LONG, and
    // SetWindowLongW does the same work.
    if (!set) set = entry<setWindowLongPtrWFn>(user32, "SetWindowLongW");
    if (!set) return hw::Fail(set.error());
    procSetWindowLongPtrW = *set;

    dinput8 = loadSystemLibrary(L"dinput8.dll");
    if (dinput8 != nullptr) {
        auto create = entry<directInput8CreateFn>(dinput8, "DirectInput8Create");
        if (!create) return hw::Fail(create.error());
        procDirectInput8Create = *create;
    }
    // The first of these that loads is used, and the rest are not tried.
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll", L"xinput1_2.dll", L"xinput1_1.dll"}) {
        xinput = loadSystemLibrary(name);
        if (xinput == nullptr) continue;
        auto caps = entry<getCapabilitiesFn>(xinput, "XInputGetCapabilities");
        if (!caps) return hw::Fail(caps.error());
        auto state = entry<getStateFn>(xinput, "XInputGetState");
        if (!state) return hw::Fail(state.error());
        procXInputGetCapabilities = *caps;
        procXInputGetState = *state;
        break;
    }
    if (dinput8 == nullptr) return hw::Ok();
    SetLastError(0);
    HMODULE self = GetModuleHandleW(nullptr);
    if (self == nullptr) {
        DWORD e = GetLastError();
        if (e != 0) return hw::Fail(hw::Errorf("gamepad: GetModuleHandleW failed: %w", systemError(e)));
        return hw::Fail(hw::Error("gamepad: GetModuleHandleW returned 0"));
    }
    void* api = nullptr;
    if (HRESULT r = procDirectInput8Create(self, 0x0800, IID_IDirectInput8W, &api, nullptr); r != DI_OK)
        return hw::Fail(dinputError("gamepad: DirectInput8Create failed: %w", r));
    dinput8API = static_cast<IDirectInput8W*>(api);
    return detectConnection(registry);
}

hw::Result<void> nativeGamepadsDesktop::update(Gamepads& registry) {
    // A stored search failure is final: no further hooking or searching takes place.
    if (err) return hw::Fail(*err);
    // origWndProc also marks the hook as installed. Hooking twice would store hookedWndProc as its
    // own predecessor and make it call itself without end.
    if (origWndProc == nullptr && nativeWindow != nullptr) {
        // The call reports failure as 0 and does not clear the last error itself, so an old code
        // could otherwise be taken for its own.
        SetLastError(0);
        LONG_PTR old = procSetWindowLongPtrW(nativeWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hookedWndProc));
        if (old == 0) {
            DWORD e = GetLastError();
            if (e != 0) return hw::Fail(hw::Errorf("gamepad: SetWindowLongPtrW failed: %w", systemError(e)));
            return hw::Fail(hw::Error("gamepad: SetWindowLongPtrW returned 0"));
        }
        origWndProc = reinterpret_cast<WNDPROC>(old);
    }
    // The flag is cleared before the search, so a change reported while it runs leads to another
    // search at the next update.
    if (deviceChanged.exchange(false)) {
        // This call still succeeds; the next one returns the stored failure.
        if (auto r = detectConnection(registry); !r) err = r.error();
    }
    return hw::Ok();
}

// Removes this device from the registry. The registry may hold the last reference, so callers must
// not touch members afterwards.
void nativeGamepadDesktop::dropFrom(Gamepads& registry) {
    for (const auto& g : registry.slots()) {
        if (g && g->native() == this) registry.remove(g.get());
    }
}

// Reads one state into the vectors. True means new readings, false means the device is gone, and
// an error is any other failure; in the last two cases the old readings stay as they were.
hw::Result<bool> nativeGamepadDesktop::readDInput() {
    joyState s{};
    auto gone = [](HRESULT r) {
        return static_cast<std::uint32_t>(r) == notAcquired || static_cast<std::uint32_t>(r) == inputLost;
    };
    // A poll's own failure names the poll; the two codes of a device that
    // is not acquired are left to the read.
    auto pollAndRead = [&]() -> hw::Result<HRESULT> {
        HRESULT p = dinputDevice->Poll();
        if (p != DI_OK && p != DI_NOEFFECT && !gone(p))
            return hw::Fail(dinputError("gamepad: IDirectInputDevice8::Poll failed: %w", p));
        return dinputDevice->GetDeviceState(sizeof s, &s);
    };
    auto r = pollAndRead();
    if (!r) return hw::Fail(r.error());
    // A new device also takes this path, since nothing else acquires it. The result of Acquire is
    // ignored because the second read shows whether it worked; if the device is still not
    // acquired, it counts as gone.
    if (gone(*r)) {
        (void)dinputDevice->Acquire();
        r = pollAndRead();
        if (!r) return hw::Fail(r.error());
        if (gone(*r)) return false;
    }
    if (*r != DI_OK) return hw::Fail(dinputError("gamepad: IDirectInputDevice8::GetDeviceState failed: %w", *r));
    // Separate positions for axes, buttons and hats. Sliders share the axis position and follow
    // the axes thanks to the sort in deviceFound.
    std::size_t ai = 0, bi = 0, hi = 0;
    for (const auto& o : dinputObjects) {
        switch (o.objectType) {
            case 0:
            case 1: {
                std::int32_t v = o.objectType == 0 ? s.axes[o.index] : s.sliders[std::min(o.index, 1)];
                if (ai < dinputAxes.size()) dinputAxes[ai++] = readings::axis(v);
                break;
            }
            case 2:
                // The high bit of the byte means pressed. joyState has room for 32 buttons, so
                // those with a higher index read as released.
                if (bi < dinputButtons.size()) dinputButtons[bi++] = o.index < 32 && (s.buttons[o.index] & 0x80) != 0;
                break;
            case 3: {
                // Beyond the four hats in joyState the angle is the centred value, which povHat
                // turns into 0.
                std::uint32_t angle = o.index < 4 ? s.povs[o.index] : 0xFFFFFFFF;
                if (hi < dinputHats.size()) dinputHats[hi++] = readings::povHat(angle);
                break;
            }
            default: break;
        }
    }
    return true;
}

hw::Result<void> nativeGamepadDesktop::update(Gamepads& registry) {
    if (usesDInput()) {
        auto ok = readDInput();
        // Both a vanished device and a failed read drop the controller, but only the failure is
        // reported. The result is a local, so it is still valid after the removal.
        if (!ok || !*ok) {
            dropFrom(registry);
            if (!ok) return hw::Fail(ok.error());
        }
        return hw::Ok();
    }
    XINPUT_STATE s{};
    DWORD r = owner->procXInputGetState(static_cast<DWORD>(xinputIndex), &s);
    if (r == ERROR_SUCCESS) {
        // Stored only on success, so a failed read never replaces the last good state.
        xinputState = s;
        return hw::Ok();
    }
    // The slot is freed for any failure, which lets a later search add the controller again; an
    // unplugged one is not an error.
    dropFrom(registry);
    if (r == errorDeviceNotConnected) return hw::Ok();
    return hw::Fail(hw::Errorf("gamepad: XInputGetState failed: %w", systemError(r)));
}

}  // namespace

std::unique_ptr<nativeGamepads> newPlatformGamepads() { return std::make_unique<nativeGamepadsDesktop>(); }

}  // namespace drovik::gamepad
