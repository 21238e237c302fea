// The render endpoints through the Core Audio device API over COM.

#include <initguid.h>
#include <windows.h>
#include <mmdeviceapi.h>
#include <functiondiscoverykeys_devpkey.h>
#include <propidl.h>

#include <cwchar>

#include "internal/audio/devices/devices.hpp"

namespace hw::devices {

namespace {

// Fixed-size copies, so an entry stays readable after the COM strings it came from are freed.
struct entry {
    char16_t id[512];
    char16_t name[256];
    int32_t isDefault;
};

// Overwritten by each enumeration; pointers handed out earlier by the getters then show the new
// contents.
entry table[64];
int tableCount = 0;
bool comInitialized = false;

// Copies at most cap - 1 units and always terminates; with cap 256, a 300-unit name keeps its
// first 255.
void copyWide(char16_t* dst, size_t cap, const wchar_t* src) {
    size_t n = 0;
    for (; src[n] != 0 && n + 1 < cap; ++n) dst[n] = char16_t(src[n]);
    dst[n] = 0;
}

void setUnknown(char16_t* dst) { copyWide(dst, 256, L"Unknown Device"); }

}  // namespace

int wasapiEnumerateDevices() {
    tableCount = 0;
    if (!comInitialized) {
        HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // RPC_E_CHANGED_MODE means COM already runs on this thread in another apartment mode, so
        // enumeration can go on.
        if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) return -1;
        comInitialized = true;
    }
    IMMDeviceEnumerator* en = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&en))))
        return -1;
    LPWSTR defaultID = nullptr;
    IMMDevice* def = nullptr;
    // A machine without a default endpoint is no error: defaultID stays null and no entry is
    // flagged.
    if (SUCCEEDED(en->GetDefaultAudioEndpoint(eRender, eConsole, &def))) {
        if (FAILED(def->GetId(&defaultID))) defaultID = nullptr;
        def->Release();
    }
    IMMDeviceCollection* coll = nullptr;
    if (FAILED(en->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &coll))) {
        // This early exit has to give back the default id and the enumerator itself, as the
        // releases below are not reached.
        if (defaultID) CoTaskMemFree(defaultID);
        en->Release();
        return -1;
    }
    UINT count = 0;
    coll->GetCount(&count);
    // The table's capacity bounds the loop; endpoints skipped by continue use no slot, so indexes
    // stay contiguous.
    for (UINT i = 0; i < count && tableCount < 64; ++i) {
        IMMDevice* dev = nullptr;
        if (FAILED(coll->Item(i, &dev))) continue;
        LPWSTR id = nullptr;
        if (FAILED(dev->GetId(&id)) || id == nullptr) {
            dev->Release();
            continue;
        }
        entry& e = table[tableCount];
        copyWide(e.id, 512, id);
        // GetId returns separately allocated strings, so the contents are compared, not the
        // pointers.
        e.isDefault = defaultID != nullptr && std::wcscmp(defaultID, id) == 0 ? 1 : 0;
        IPropertyStore* props = nullptr;
        if (FAILED(dev->OpenPropertyStore(STGM_READ, &props))) {
            setUnknown(e.name);
        } else {
            PROPVARIANT v;
            PropVariantInit(&v);
            if (SUCCEEDED(props->GetValue(PKEY_Device_FriendlyName, &v)) && v.vt == VT_LPWSTR && v.pwszVal != nullptr)
                copyWide(e.name, 256, v.pwszVal);
            else
                setUnknown(e.name);
            PropVariantClear(&v);
            props->Release();
        }
        // Counted only once id, flag and name are all filled in.
        ++tableCount;
        CoTaskMemFree(id);
        dev->Release();
    }
    if (defaultID) CoTaskMemFree(defaultID);
    coll->Release();
    en->Release();
    return tableCount;
}

const char16_t* wasapiGetDeviceID(int i) { return i >= 0 && i < tableCount ? table[i].id : nullptr; }
const char16_t* wasapiGetDeviceName(int i) { return i >= 0 && i < tableCount ? table[i].name : nullptr; }
int wasapiGetDeviceIsDefault(int i) { return i >= 0 && i < tableCount ? table[i].isDefault : 0; }

}  // namespace hw::devices
