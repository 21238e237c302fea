// The shared-mode WASAPI driver: the mixer's float32 output on the default
// render endpoint, event driven; it reopens the device when the endpoint is
// invalidated or the default changes, and paces the mixer while none exists.

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fork/tamsel/tamsel.hpp"
#include "fork/tamsel/winerr_win32.hpp"
#include "internal/core/format.hpp"

namespace tamsel {

hw::Result<std::unique_ptr<driver>> newWASAPIContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes);
// The pure parts, for tests.
int64_t wasapiBufferDuration(int sampleRate, int channelCount, int bufferSizeInBytes);
uint32_t wasapiChannelMask(int channelCount);

namespace {

// The identifiers, spelled out so no import library is needed.
const GUID clsidMMDeviceEnumerator = {0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};
const GUID iidIMMDeviceEnumerator = {0xa95664d2, 0x9614, 0x4f35, {0xa7, 0x46, 0xde, 0x8d, 0xb6, 0x36, 0x17, 0xe6}};
const GUID iidIAudioClient2 = {0x726778cd, 0xf60a, 0x4eda, {0x82, 0xde, 0xe4, 0x76, 0x10, 0xcd, 0x40, 0x1d}};
const GUID iidIAudioRenderClient = {0xf294acfc, 0x3146, 0x4483, {0xa7, 0xbf, 0xad, 0xdc, 0xa7, 0xc2, 0x60, 0xe2}};
const GUID subtypeIEEEFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

using coCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
using coInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using coUninitializeFn = void(WINAPI*)();
using coTaskMemFreeFn = void(WINAPI*)(LPVOID);

struct ole32API {
    coCreateInstanceFn coCreateInstance = nullptr;
    coInitializeExFn coInitializeEx = nullptr;
    coUninitializeFn coUninitialize = nullptr;
    coTaskMemFreeFn coTaskMemFree = nullptr;
};

hw::Result<const ole32API*> loadOle32() {
    static ole32API api;
    static bool loaded = false;
    static std::mutex m;
    std::lock_guard lk(m);
    if (loaded) return &api;
    HMODULE dll = LoadLibraryW(L"ole32.dll");
    if (dll == nullptr) return hw::Fail(hw::Errorf("tamsel: loading ole32.dll failed: %w", win::SystemError(GetLastError())));
    auto sym = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(dll, name)); };
    api.coCreateInstance = reinterpret_cast<coCreateInstanceFn>(sym("CoCreateInstance"));
    api.coInitializeEx = reinterpret_cast<coInitializeExFn>(sym("CoInitializeEx"));
    api.coUninitialize = reinterpret_cast<coUninitializeFn>(sym("CoUninitialize"));
    api.coTaskMemFree = reinterpret_cast<coTaskMemFreeFn>(sym("CoTaskMemFree"));
    if (!api.coCreateInstance || !api.coInitializeEx || !api.coUninitialize || !api.coTaskMemFree) {
        return hw::Fail(hw::Errorf("tamsel: loading ole32.dll failed: %w", win::SystemError(GetLastError())));
    }
    loaded = true;
    return &api;
}

// An audio-client call's failure: its own code as the cause (`withCause`,
// with %w), or the bare HRESULT for codes of other facilities (`bare`, %d).
hw::Error clientError(HRESULT hr, std::string_view withCause, std::string_view bare) {
    const auto u = static_cast<uint32_t>(hr);
    if ((u >> 16) == 0x8889) return hw::Errorf(withCause, win::Audclnt(u));
    return hw::Error(hw::Sprintf(bare, u));
}

// `format` prints the code (%d).
hw::Error plainError(HRESULT hr, std::string_view format) {
    return hw::Error(hw::Sprintf(format, static_cast<uint32_t>(hr)));
}

template <class T>
void release(T*& p) {
    if (p != nullptr) p->Release();
    p = nullptr;
}

// One thread with COM initialised for the multithreaded apartment; calls are
// handed over and run there one at a time.
class comThread {
public:
    static hw::Result<std::unique_ptr<comThread>> create(const ole32API* api) {
        auto t = std::unique_ptr<comThread>(new comThread());
        std::promise<HRESULT> init;
        auto ready = init.get_future();
        // The thread owns the promise: its set_value may still be running
        // when get returns here.
        t->thread = std::jthread([p = t.get(), api, init = std::move(init)](std::stop_token st) mutable {
            const HRESULT hr = api->coInitializeEx(nullptr, COINIT_MULTITHREADED);
            init.set_value(hr);
            if (FAILED(hr)) return;
            p->serve(st);
        });
        const HRESULT hr = ready.get();
        if (FAILED(hr)) return hw::Fail(hw::Error(hw::Sprintf("tamsel: CoInitializeEx failed: HRESULT(%d)", static_cast<uint32_t>(hr))));
        return t;
    }
    ~comThread() {
        thread.request_stop();
        // Taking the lock orders the stop after a check in progress.
        { std::lock_guard lk(m); }
        cv.notify_all();
    }
    // Runs f on the thread and waits until it has run.
    void Run(const std::function<void()>& f) {
        std::unique_lock lk(m);
        cv.wait(lk, [&] { return job == nullptr; });
        job = &f;
        cv.notify_all();
        cv.wait(lk, [&] { return done == &f; });
        done = nullptr;
        cv.notify_all();
    }

private:
    comThread() = default;
    void serve(std::stop_token st) {
        std::unique_lock lk(m);
        while (!st.stop_requested()) {
            cv.wait(lk, [&] { return st.stop_requested() || (job != nullptr && done == nullptr); });
            if (st.stop_requested()) return;
            const std::function<void()>* f = job;
            lk.unlock();
            (*f)();
            lk.lock();
            job = nullptr;
            done = f;
            cv.notify_all();
        }
    }

    std::mutex m;
    // The stop is checked under m, not waited on through the token: the stop
    // callback such a wait registers can lose its hand-back from the stopping
    // thread on this build, and the end then waits for good.
    std::condition_variable cv;
    const std::function<void()>* job = nullptr;
    const std::function<void()>* done = nullptr;
    std::jthread thread;
};

class wasapiContext final : public driver {
public:
    wasapiContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes, const ole32API* api)
        : sampleRate(sampleRate), channelCount(channelCount), mux(m), bufferSizeInBytes(bufferSizeInBytes), api(api) {}
    ~wasapiContext() override {
        render.request_stop();
        suspension.WakeForStop();
        if (render.joinable()) render.join();
        if (com) com->Run([this] {
            release(renderClient);
            release(client);
            release(enumerator);
        });
        if (sampleReadyEvent != nullptr) CloseHandle(sampleReadyEvent);
    }

    hw::Result<void> create() {
        auto c = comThread::create(api);
        if (!c) return hw::Fail(c.error());
        com = std::move(*c);
        sampleReadyEvent = CreateEventExW(nullptr, nullptr, 0, EVENT_ALL_ACCESS);
        if (sampleReadyEvent == nullptr) {
            return hw::Fail(hw::Errorf("tamsel: CreateEventEx failed: %w", win::SystemError(GetLastError())));
        }
        if (auto r = startOnCOMThread(); !r) return r;
        render = std::jthread([this](std::stop_token st) { renderTask(st); });
        return hw::Ok();
    }

    void Suspend() override { suspension.Set(true); }
    void Resume() override { suspension.Set(false); }
    std::optional<hw::Error> Err() override { return err.Load(); }

private:
    hw::Result<void> startOnCOMThread() {
        hw::Result<void> r = hw::Ok();
        std::function<void()> f = [&] { r = startNow(); };
        com->Run(f);
        return r;
    }
    hw::Result<void> startNow();
    // S_OK gives true, S_FALSE (already stopped) false.
    hw::Result<bool> stop();
    // The closest supported format when the asked one is not (S_FALSE), else none.
    // This and getDevicePeriod complete the client's calls; no step of the
    // output uses them yet.
    [[maybe_unused]] hw::Result<std::optional<WAVEFORMATEXTENSIBLE>> isFormatSupported(
        AUDCLNT_SHAREMODE mode, const WAVEFORMATEXTENSIBLE& format);
    // The default and the minimum period, in 100-nanosecond units.
    [[maybe_unused]] hw::Result<std::pair<REFERENCE_TIME, REFERENCE_TIME>> getDevicePeriod();
    hw::Result<void> loop(std::stop_token& st);
    hw::Result<void> loopOnRenderThread(std::stop_token& st);
    hw::Result<void> writeOnRenderThread();
    hw::Result<bool> isDeviceSwitched();
    hw::Result<void> restart(std::stop_token& st);
    void renderTask(std::stop_token st);
    bool waitWhileSuspended(std::stop_token& st) { return suspension.WaitWhileSet(st); }

    const int sampleRate, channelCount;
    mux::Mux& mux;
    const int bufferSizeInBytes;
    const ole32API* api;
    std::unique_ptr<comThread> com;
    atomicError err;
    win::SuspendGate suspension;
    HANDLE sampleReadyEvent = nullptr;
    IAudioClient2* client = nullptr;
    UINT32 bufferFrames = 0;
    IAudioRenderClient* renderClient = nullptr;
    std::wstring currentDeviceID;
    IMMDeviceEnumerator* enumerator = nullptr;
    std::vector<float> buf;
    std::mutex m;
    std::jthread render;
};

hw::Result<void> wasapiContext::startNow() {
    bool madeEnumerator = false;
    auto fail = [&](hw::Error e) -> hw::Result<void> {
        if (madeEnumerator) release(enumerator);
        return hw::Fail(std::move(e));
    };
    if (enumerator == nullptr) {
        const HRESULT hr = api->coCreateInstance(clsidMMDeviceEnumerator, nullptr, CLSCTX_ALL, iidIMMDeviceEnumerator,
                                                 reinterpret_cast<void**>(&enumerator));
        if (FAILED(hr)) return hw::Fail(plainError(hr, "tamsel: CoCreateInstance failed: HRESULT(%d)"));
        madeEnumerator = true;
    }
    IMMDevice* device = nullptr;
    HRESULT hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    if (FAILED(hr)) {
        // Any code of the Win32 facility means there is no endpoint.
        if ((static_cast<uint32_t>(hr) >> 16) == 0x8007) return fail(hw::Error(deviceNotFoundError()));
        return fail(plainError(hr, "tamsel: IMMDeviceEnumerator::GetDefaultAudioEndPoint failed: HRESULT(%d)"));
    }
    struct releaser {
        IMMDevice*& d;
        ~releaser() { release(d); }
    } keep{device};
    LPWSTR id = nullptr;
    hr = device->GetId(&id);
    if (FAILED(hr)) return fail(plainError(hr, "tamsel: IMMDevice::GetId failed: HRESULT(%d)"));
    currentDeviceID = id;
    api->coTaskMemFree(id);
    release(client);
    hr = device->Activate(iidIAudioClient2, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
    if (FAILED(hr)) return fail(plainError(hr, "tamsel: IMMDevice::Activate failed: HRESULT(%d)"));
    AudioClientProperties props{};
    props.cbSize = 16;
    props.bIsOffload = FALSE;
    props.eCategory = static_cast<AUDIO_STREAM_CATEGORY>(0);
    props.Options = static_cast<AUDCLNT_STREAMOPTIONS>(0);
    hr = client->SetClientProperties(&props);
    if (FAILED(hr))
        return fail(clientError(hr, "tamsel: IAudioClient2::SetClientProperties failed: %w",
                                "tamsel: IAudioClient2::SetClientProperties failed: HRESULT(%d)"));
    WAVEFORMATEXTENSIBLE f{};
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    f.Format.nChannels = static_cast<WORD>(channelCount);
    f.Format.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    f.Format.nAvgBytesPerSec = static_cast<DWORD>(sampleRate * channelCount * 4);
    f.Format.nBlockAlign = static_cast<WORD>(channelCount * 4);
    f.Format.wBitsPerSample = 32;
    f.Format.cbSize = 22;
    f.Samples.wValidBitsPerSample = 32;
    f.dwChannelMask = wasapiChannelMask(channelCount);
    f.SubFormat = subtypeIEEEFloat;
    hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0x800C0000, wasapiBufferDuration(sampleRate, channelCount, bufferSizeInBytes), 0,
                            reinterpret_cast<const WAVEFORMATEX*>(&f), nullptr);
    if (FAILED(hr))
        return fail(clientError(hr, "tamsel: IAudioClient2::Initialize failed: %w",
                                "tamsel: IAudioClient2::Initialize failed: HRESULT(%d)"));
    hr = client->GetBufferSize(&bufferFrames);
    if (FAILED(hr))
        return fail(clientError(hr, "tamsel: IAudioClient2::GetBufferSize failed: %w",
                                "tamsel: IAudioClient2::GetBufferSize failed: HRESULT(%d)"));
    release(renderClient);
    hr = client->GetService(iidIAudioRenderClient, reinterpret_cast<void**>(&renderClient));
    if (FAILED(hr))
        return fail(clientError(hr, "tamsel: IAudioClient2::GetService failed: %w",
                                "tamsel: IAudioClient2::GetService failed: HRESULT(%d)"));
    hr = client->SetEventHandle(sampleReadyEvent);
    if (FAILED(hr))
        return fail(clientError(hr, "tamsel: IAudioClient2::SetEventHandle failed: %w",
                                "tamsel: IAudioClient2::SetEventHandle failed: HRESULT(%d)"));
    hr = client->Start();
    if (FAILED(hr))
        return fail(clientError(hr, "tamsel: IAudioClient2::Start failed: %w",
                                "tamsel: IAudioClient2::Start failed: HRESULT(%d)"));
    return hw::Ok();
}

hw::Result<bool> wasapiContext::stop() {
    const HRESULT hr = client->Stop();
    if (hr == S_OK) return true;
    if (hr == S_FALSE) return false;
    return hw::Fail(
        clientError(hr, "tamsel: IAudioClient2::Stop failed: %w", "tamsel: IAudioClient2::Stop failed: HRESULT(%d)"));
}

hw::Result<std::optional<WAVEFORMATEXTENSIBLE>> wasapiContext::isFormatSupported(AUDCLNT_SHAREMODE mode,
                                                                                 const WAVEFORMATEXTENSIBLE& format) {
    WAVEFORMATEX* closest = nullptr;
    const HRESULT hr = client->IsFormatSupported(mode, reinterpret_cast<const WAVEFORMATEX*>(&format), &closest);
    std::optional<WAVEFORMATEXTENSIBLE> out;
    if (closest != nullptr) {
        if (hr == S_FALSE) {
            WAVEFORMATEXTENSIBLE copy{};
            const std::size_t n = std::min(sizeof copy, sizeof(WAVEFORMATEX) + closest->cbSize);
            std::memcpy(&copy, closest, n);
            out = copy;
        }
        api->coTaskMemFree(closest);
    }
    if (hr == S_OK || hr == S_FALSE) return out;
    return hw::Fail(clientError(hr, "tamsel: IAudioClient2::IsFormatSupported failed: %w",
                                "tamsel: IAudioClient2::IsFormatSupported failed: HRESULT(%d)"));
}

hw::Result<std::pair<REFERENCE_TIME, REFERENCE_TIME>> wasapiContext::getDevicePeriod() {
    REFERENCE_TIME def = 0, min = 0;
    const HRESULT hr = client->GetDevicePeriod(&def, &min);
    if (FAILED(hr))
        return hw::Fail(clientError(hr, "tamsel: IAudioClient2::GetDevicePeriod failed: %w",
                                    "tamsel: IAudioClient2::GetDevicePeriod failed: HRESULT(%d)"));
    return std::pair{def, min};
}

void wasapiContext::renderTask(std::stop_token st) {
    for (;;) {
        auto r = loop(st);
        if (st.stop_requested()) return;
        const hw::Error e = r.error();
        const bool restartable = win::Matches(e, win::AudclntCode(), 0x88890004u) ||
                                 win::Matches(e, win::AudclntCode(), 0x88890026u) || e.Is(deviceSwitchedError());
        if (!restartable) {
            err.TryStore(e);
            return;
        }
        if (auto s = restart(st); !s) {
            if (!st.stop_requested()) err.TryStore(s.error());
            return;
        }
        // Reopened: render again on this same task.
    }
}

hw::Result<void> wasapiContext::loop(std::stop_token& st) {
    const HRESULT hr = api->coInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) {
        if (client) (void)stop();
        return hw::Fail(hw::Error(hw::Sprintf("tamsel: CoInitializeEx failed: HRESULT(%d)", static_cast<uint32_t>(hr))));
    }
    auto r = loopOnRenderThread(st);
    if (!r && client) (void)stop();
    api->coUninitialize();
    return r;
}

hw::Result<void> wasapiContext::loopOnRenderThread(std::stop_token& st) {
    auto lastCheck = std::chrono::steady_clock::now();
    for (;;) {
        if (!waitWhileSuspended(st)) return hw::Fail(hw::Error("tamsel: stopped"));
        // Bounded, so that dropping the driver is noticed; the engine signals
        // every period while it plays.
        const DWORD w = WaitForSingleObject(sampleReadyEvent, 1000);
        if (st.stop_requested()) return hw::Fail(hw::Error("tamsel: stopped"));
        if (w == WAIT_TIMEOUT) continue;
        if (w == WAIT_FAILED) return hw::Fail(hw::Errorf("tamsel: WaitForSingleObject failed: %w", win::SystemError(GetLastError())));
        if (w != WAIT_OBJECT_0) return hw::Fail(hw::Error(hw::Sprintf("tamsel: WaitForSingleObject failed: returned value: %d", w)));
        if (auto r = writeOnRenderThread(); !r) return r;
        if (std::chrono::steady_clock::now() - lastCheck >= std::chrono::milliseconds(500)) {
            auto s = isDeviceSwitched();
            if (!s) return hw::Fail(s.error());
            if (*s) return hw::Fail(hw::Error(deviceSwitchedError()));
            lastCheck = std::chrono::steady_clock::now();
        }
    }
}

hw::Result<void> wasapiContext::writeOnRenderThread() {
    std::lock_guard lk(m);
    UINT32 padding = 0;
    HRESULT hr = client->GetCurrentPadding(&padding);
    if (FAILED(hr))
        return hw::Fail(clientError(hr, "tamsel: IAudioClient2::GetCurrentPadding failed: %w",
                                    "tamsel: IAudioClient2::GetCurrentPadding failed: HRESULT(%d)"));
    if (padding == bufferFrames) return hw::Ok();
    const UINT32 frames = bufferFrames - padding;
    BYTE* data = nullptr;
    hr = renderClient->GetBuffer(frames, &data);
    if (FAILED(hr))
        return hw::Fail(clientError(hr, "tamsel: IAudioRenderClient::GetBuffer failed: %w",
                                    "tamsel: IAudioRenderClient::GetBuffer failed: HRESULT(%d)"));
    const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(channelCount);
    if (buf.size() < n) buf.resize(n);
    mux.ReadFloat32s(std::span(buf.data(), n));
    std::memcpy(data, buf.data(), n * 4);
    hr = renderClient->ReleaseBuffer(frames, 0);
    if (FAILED(hr))
        return hw::Fail(clientError(hr, "tamsel: IAudioRenderClient::ReleaseBuffer failed: %w",
                                    "tamsel: IAudioRenderClient::ReleaseBuffer failed: HRESULT(%d)"));
    return hw::Ok();
}

hw::Result<bool> wasapiContext::isDeviceSwitched() {
    if (suspension.IsSet()) return false;
    hw::Result<bool> result = false;
    std::function<void()> f = [&] {
        IMMDevice* device = nullptr;
        HRESULT hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
        if (FAILED(hr)) {
            if ((static_cast<uint32_t>(hr) >> 16) == 0x8007) {
                result = hw::Fail(hw::Errorf("tamsel: IMMDeviceEnumerator::GetDefaultAudioEndPoint failed: %w", win::Win32Err(0x80070490u)));
            } else {
                result = hw::Fail(
                    plainError(hr, "tamsel: IMMDeviceEnumerator::GetDefaultAudioEndPoint failed: HRESULT(%d)"));
            }
            return;
        }
        LPWSTR id = nullptr;
        hr = device->GetId(&id);
        release(device);
        if (FAILED(hr)) {
            result = hw::Fail(plainError(hr, "tamsel: IMMDevice::GetId failed: HRESULT(%d)"));
            return;
        }
        result = currentDeviceID != id;
        api->coTaskMemFree(id);
    };
    com->Run(f);
    return result;
}

hw::Result<void> wasapiContext::restart(std::stop_token& st) {
    std::vector<float> block(4096);
    const auto pause = std::chrono::nanoseconds(static_cast<long long>(4096.0 / channelCount / sampleRate * 1e9));
    for (;;) {
        if (!waitWhileSuspended(st)) return hw::Fail(hw::Error("tamsel: stopped"));
        auto r = startOnCOMThread();
        if (r) return r;
        if (!r.error().Is(deviceNotFoundError())) return r;
        // No device: keep the players moving at real-time pace.
        mux.ReadFloat32s(block);
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace

int64_t wasapiBufferDuration(int sampleRate, int channelCount, int bufferSizeInBytes) {
    if (bufferSizeInBytes == 0) return 500000;
    return static_cast<int64_t>(bufferSizeInBytes / (channelCount * 4)) * 10000000 / sampleRate;
}

uint32_t wasapiChannelMask(int channelCount) {
    if (channelCount == 1) return 4;
    if (channelCount == 2) return 3;
    return 0;
}

hw::Result<std::unique_ptr<driver>> newWASAPIContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes) {
    auto api = loadOle32();
    if (!api) return hw::Fail(api.error());
    auto c = std::make_unique<wasapiContext>(sampleRate, channelCount, m, bufferSizeInBytes, *api);
    if (auto r = c->create(); !r) return hw::Fail(r.error());
    return std::unique_ptr<driver>(std::move(c));
}

}  // namespace tamsel
