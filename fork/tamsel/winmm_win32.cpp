// The wave-out driver: the mixer's float32 output through winmm on the wave
// mapper, with a ring of six prepared buffers.

#include <windows.h>
#include <mmreg.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fork/tamsel/tamsel.hpp"
#include "fork/tamsel/winerr_win32.hpp"
#include "internal/core/format.hpp"

namespace tamsel {

hw::Result<std::unique_ptr<driver>> newWinMMContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes);

namespace {

using openFn = MMRESULT(WINAPI*)(LPHWAVEOUT, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);
using closeFn = MMRESULT(WINAPI*)(HWAVEOUT);
using resetFn = MMRESULT(WINAPI*)(HWAVEOUT);
using hdrFn = MMRESULT(WINAPI*)(HWAVEOUT, LPWAVEHDR, UINT);

struct winmmAPI {
    openFn open = nullptr;
    closeFn close = nullptr;
    resetFn reset = nullptr;
    hdrFn prepare = nullptr, unprepare = nullptr, write = nullptr;
};

// Resolves the six entry points once, under a lock. The loaded flag is set after all six are
// found, so a failed attempt is tried again by the next call. The returned pointer refers to a
// static and stays valid for every context.
hw::Result<const winmmAPI*> loadWinMM() {
    static winmmAPI api;
    static bool loaded = false;
    static std::mutex m;
    std::lock_guard lk(m);
    if (loaded) return &api;
    HMODULE dll = LoadLibraryW(L"winmm.dll");
    if (dll == nullptr) {
        return hw::Fail(hw::Errorf("tamsel: loading winmm.dll failed: %w", win::SystemError(GetLastError())));
    }
    api.open = reinterpret_cast<openFn>(reinterpret_cast<void*>(GetProcAddress(dll, "waveOutOpen")));
    api.close = reinterpret_cast<closeFn>(reinterpret_cast<void*>(GetProcAddress(dll, "waveOutClose")));
    api.reset = reinterpret_cast<resetFn>(reinterpret_cast<void*>(GetProcAddress(dll, "waveOutReset")));
    api.prepare = reinterpret_cast<hdrFn>(reinterpret_cast<void*>(GetProcAddress(dll, "waveOutPrepareHeader")));
    api.unprepare = reinterpret_cast<hdrFn>(reinterpret_cast<void*>(GetProcAddress(dll, "waveOutUnprepareHeader")));
    api.write = reinterpret_cast<hdrFn>(reinterpret_cast<void*>(GetProcAddress(dll, "waveOutWrite")));
    if (!api.open || !api.close || !api.reset || !api.prepare || !api.unprepare || !api.write) {
        return hw::Fail(hw::Errorf("tamsel: loading winmm.dll failed: %w", win::SystemError(GetLastError())));
    }
    loaded = true;
    return &api;
}

// A failing result as "<message>: <cause>": the last system error when one is
// set, else the result code.
hw::Result<void> check(MMRESULT r, const char* message) {
    if (r == MMSYSERR_NOERROR) return hw::Ok();
    // Callers clear the last error just before the API call, as a stale one would hide r here.
    // With r = 6 and no last error the cause is MMResult(6); with last = 1168 it is
    // SystemError(1168), and a match on MMResultCode fails.
    const DWORD last = GetLastError();
    const hw::Error cause = last != 0 ? win::SystemError(last) : win::MMResult(r);
    return hw::Fail(hw::Errorf(std::string(message) + ": %w", cause));
}

class winmmContext;
// The context that the device callback wakes. waveOutOpen gets 0 as instance data, so the callback
// finds its context through this pointer.
std::atomic<winmmContext*> currentWinMMContext{nullptr};

// The device holds pointers to waveHdr and, through lpData, to buffer's storage. So a header lives
// on the heap and neither moves nor resizes its buffer once prepared.
struct header {
    HWAVEOUT waveOut = nullptr;
    std::vector<float> buffer;
    WAVEHDR waveHdr{};
};

class winmmContext final : public driver {
public:
    winmmContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes, const winmmAPI* api)
        : sampleRate(sampleRate), channelCount(channelCount), bufferSizeInBytes(bufferSizeInBytes), mux(m), api(api) {}

    // The order matters: the stop is requested first, then a suspended loop is woken to see it,
    // and the join lets closeLoop finish before any member goes away.
    ~winmmContext() override {
        // The loop ends at its next turn and closes the device.
        task.request_stop();
        suspension.WakeForStop();
        if (task.joinable()) task.join();
        if (waveOut != nullptr) {
            // The device could not be closed: it may still read the
            // buffers, so they are left to it.
            for (auto& h : headers) (void)h.release();
        }
        // The exchange needs an lvalue to compare with. It clears the pointer only if it still
        // names this context, so a later context's registration survives.
        winmmContext* self = this;
        currentWinMMContext.compare_exchange_strong(self, nullptr);
    }

    hw::Result<void> start();
    // Stops new blocks only: up to six already queued ones still play out.
    void Suspend() override { suspension.Set(true); }
    void Resume() override { suspension.Set(false); }
    std::optional<hw::Error> Err() override { return err.Load(); }

    static void CALLBACK waveOutDoneCallback(HWAVEOUT, UINT msg, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
        // The device's thread only signals; the lock stays with the loop.
        if (msg != WOM_DONE) return;
        // No state is passed along; the woken loop reads the header flags itself.
        if (auto* c = currentWinMMContext.load()) c->cond.notify_all();
    }

private:
    hw::Result<std::unique_ptr<header>> newHeader(int bytes);
    hw::Result<void> write(header& h, std::span<const float> data);
    // The device sets this flag on a write and clears it when the buffer is done, so freshly
    // prepared headers count as free.
    static bool isQueued(const header& h) { return (h.waveHdr.dwFlags & WHDR_INQUEUE) != 0; }
    void loop(std::stop_token st);
    bool waitUntilHeaderAvailable(const std::stop_token& st);
    void appendBuffers();
    hw::Result<void> closeLoop();
    // Playing time of one block. 1024 floats on 2 channels at 48000 Hz are 512 frames, about 10.67
    // ms. The double comes first, so no integer division drops the fraction.
    std::chrono::nanoseconds blockDuration() const {
        return std::chrono::nanoseconds(static_cast<long long>(1e9 * static_cast<double>(buf32.size()) / channelCount / sampleRate));
    }

    const int sampleRate, channelCount, bufferSizeInBytes;
    HWAVEOUT waveOut = nullptr;
    std::vector<std::unique_ptr<header>> headers;
    std::vector<float> buf32;
    mux::Mux& mux;
    const winmmAPI* api;
    atomicError err;
    std::mutex condM;
    std::condition_variable cond;
    win::SuspendGate suspension;
    std::jthread task;
};

// Needs waveOut to be open. Data pointer and length must be set before the prepare call; bytes
// should be a multiple of 4, so 4096 gives 1024 floats and both sizes agree.
hw::Result<std::unique_ptr<header>> winmmContext::newHeader(int bytes) {
    auto h = std::make_unique<header>();
    h->waveOut = waveOut;
    h->buffer.resize(static_cast<size_t>(bytes) / 4);
    h->waveHdr.lpData = reinterpret_cast<LPSTR>(h->buffer.data());
    h->waveHdr.dwBufferLength = static_cast<DWORD>(bytes);
    SetLastError(0);
    if (auto r = check(api->prepare(waveOut, &h->waveHdr, sizeof(WAVEHDR)), "tamsel: waveOutPrepareHeader failed"); !r) {
        return hw::Fail(r.error());
    }
    return h;
}

// The header must not be queued, since the device reads its buffer until then. The length sent
// stays the full buffer, so data should fill it.
hw::Result<void> winmmContext::write(header& h, std::span<const float> data) {
    const size_t n = std::min(data.size(), h.buffer.size());
    std::copy_n(data.begin(), n, h.buffer.begin());
    SetLastError(0);
    return check(api->write(h.waveOut, &h.waveHdr, sizeof(WAVEHDR)), "tamsel: waveOutWrite failed");
}

hw::Result<void> winmmContext::start() {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = static_cast<WORD>(channelCount);
    f.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    // For 48000 Hz and 2 channels: 384000 bytes per second and 8 bytes per frame.
    f.nAvgBytesPerSec = static_cast<DWORD>(sampleRate * channelCount * 4);
    f.nBlockAlign = static_cast<WORD>(channelCount * 4);
    f.wBitsPerSample = 32;
    f.cbSize = 0;
    HWAVEOUT h = nullptr;
    SetLastError(0);
    auto r = check(api->open(&h, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&waveOutDoneCallback), 0, CALLBACK_FUNCTION),
                   "tamsel: waveOutOpen failed");
    if (!r) {
        // Both kinds are tested because check reports the last system error in place of the result
        // code when one is set. 1168 is 0x490, the low word of the HRESULT that Win32ErrText calls
        // E_NOTFOUND.
        if (win::Matches(r.error(), win::SystemErrCode(), 1168) || win::Matches(r.error(), win::MMResultCode(), MMSYSERR_BADDEVICEID)) {
            return hw::Fail(hw::Error(deviceNotFoundError()));
        }
        return r;
    }
    waveOut = h;
    const int bytes = bufferSizeInBytes != 0 ? bufferSizeInBytes : 4096;
    for (int i = 0; i < 6; i++) {
        auto hd = newHeader(bytes);
        if (!hd) return hw::Fail(hd.error());
        headers.push_back(std::move(*hd));
    }
    // Sized before the task starts, because the loop reads into it and blockDuration derives its
    // wait from its size.
    buf32.resize(static_cast<size_t>(bytes) / 4);
    task = std::jthread([this](std::stop_token st) { loop(st); });
    return hw::Ok();
}

// Runs on the task's thread, one block per turn. A stop or a stored error ends it for good, and
// the device is closed here in either case; Resume does not restart it.
void winmmContext::loop(std::stop_token st) {
    while (!st.stop_requested()) {
        if (!suspension.WaitWhileSet(st)) break;
        if (!waitUntilHeaderAvailable(st)) break;
        appendBuffers();
    }
    if (auto r = closeLoop(); !r) err.TryStore(r.error());
}

// False on an error or a stop: a device that stops handing buffers back
// must not hold the driver's end.
bool winmmContext::waitUntilHeaderAvailable(const std::stop_token& st) {
    std::unique_lock lk(condM);
    for (;;) {
        // Tested on every turn: a stop does not signal cond, so it is noticed after a device
        // signal or at most about one block's wait.
        if (err.Load() || st.stop_requested()) return false;
        bool allQueued = true;
        for (auto& h : headers) allQueued = allQueued && isQueued(*h);
        if (!allQueued) return true;
        // The device's signal comes without the lock and can fall between
        // the test and the wait; a bounded wait keeps a lost one harmless.
        cond.wait_for(lk, blockDuration());
    }
}

// Queues at most one block per call, in the first free header that takes it. Call it after
// waitUntilHeaderAvailable returned true: the mixer is read first, and with no free header those
// samples would be lost.
void winmmContext::appendBuffers() {
    std::lock_guard lk(condM);
    if (err.Load()) return;
    mux.ReadFloat32s(buf32);
    for (auto& h : headers) {
        if (isQueued(*h)) continue;
        auto r = write(*h, buf32);
        if (r) return;
        // The same samples are offered to the next free header.
        if (win::Matches(r.error(), win::MMResultCode(), MMSYSERR_NOMEM)) continue;
        if (win::Matches(r.error(), win::MMResultCode(), MMSYSERR_NODRIVER)) {
            // The block is dropped, and sleeping for its length keeps the mixer advancing at about
            // playback speed while there is no driver.
            std::this_thread::sleep_for(blockDuration());
            return;
        }
        // Any other failure is kept for Err, and the next waitUntilHeaderAvailable then ends the
        // loop.
        err.TryStore(hw::Error(hw::Sprintf("tamsel: Queueing the header failed: %v", r.error())));
        return;
    }
}

hw::Result<void> winmmContext::closeLoop() {
    std::lock_guard lk(condM);
    // Queued buffers cannot be unprepared; the reset hands them all back.
    if (waveOut != nullptr) api->reset(waveOut);
    for (auto& h : headers) {
        SetLastError(0);
        // An early return keeps headers and waveOut set, which tells the destructor to leave the
        // buffers to the device.
        if (auto r = check(api->unprepare(h->waveOut, &h->waveHdr, sizeof(WAVEHDR)), "tamsel: waveOutUnprepareHeader failed"); !r) {
            return r;
        }
    }
    headers.clear();
    SetLastError(0);
    if (auto r = check(api->close(waveOut), "tamsel: waveOutClose failed"); !r) return r;
    // Cleared only after a successful close, since the destructor takes a non-null handle as a
    // device still open.
    waveOut = nullptr;
    return hw::Ok();
}

}  // namespace

hw::Result<std::unique_ptr<driver>> newWinMMContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes) {
    auto api = loadWinMM();
    if (!api) return hw::Fail(api.error());
    auto c = std::make_unique<winmmContext>(sampleRate, channelCount, m, bufferSizeInBytes, *api);
    // Registered before start, because the loop may queue buffers and get its first signal before
    // start returns.
    currentWinMMContext.store(c.get());
    if (auto r = c->start(); !r) {
        currentWinMMContext.store(nullptr);
        return hw::Fail(r.error());
    }
    return std::unique_ptr<driver>(std::move(c));
}

}  // namespace tamsel
