#pragma once

// The audio output module: one output context per process, the mixer that
// feeds it, and the player handles over PCM sources. The device driver is
// chosen in the background; the ready signal tells when that is over.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "fork/tamsel/internal/mux/io.hpp"
#include "fork/tamsel/internal/mux/mux.hpp"
#include "internal/core/error.hpp"

namespace tamsel {

using mux::Format;
using mux::FormatFloat32;
using mux::FormatInt16;
using mux::FormatUint8;
using mux::ReadResult;
using mux::Reader;
using mux::Seeker;
using mux::ReadSeeker;

// Shared error values of the drivers, testable with Error::Is.
const hw::ErrorCode& deviceNotFoundError();
const hw::ErrorCode& deviceSwitchedError();

// A slot where the first stored error wins.
class atomicError {
public:
    void TryStore(const hw::Error& e);
    std::optional<hw::Error> Load() const;

private:
    mutable std::mutex m;
    std::optional<hw::Error> err;
};

// Raised once, never lowered.
class ReadySignal {
public:
    void Raise();
    void Wait() const;
    bool Raised() const { return raised.load(std::memory_order_acquire); }

private:
    mutable std::mutex m;
    mutable std::condition_variable cv;
    std::atomic<bool> raised{false};
};

struct ContextOptions {
    int SampleRate = 0;
    int ChannelCount = 0;
    mux::Format Format = mux::FormatFloat32;
    std::chrono::nanoseconds BufferSize{0};  // 0 lets the driver choose
};

// The device buffer in bytes of float32 samples (0 when not requested).
int bufferSizeInBytes(const ContextOptions& o);

// A running device driver pulling mixed blocks from the mixer.
class driver {
public:
    virtual ~driver() = default;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual std::optional<hw::Error> Err() = 0;
};

// One way to open the device; the platform lists them in the order tried.
struct driverCandidate {
    const char* Name;
    hw::Result<std::unique_ptr<driver>> (*Create)(int sampleRate, int channelCount, mux::Mux& m,
                                                  int bufferSizeInBytes);
};

// The drivers of this platform, in the order they are tried.
std::span<const driverCandidate> platformDrivers();

// The silent driver: pulls blocks at real-time pace and drops them.
std::unique_ptr<driver> newNullContext(int sampleRate, int channelCount, mux::Mux& m);

class Player {
public:
    Player() = default;
    explicit Player(mux::Player p) : p(std::move(p)) {}

    void Play() { p.Play(); }
    void Pause() { p.Pause(); }
    hw::Result<int64_t> Seek(int64_t offset, int whence) { return p.Seek(offset, whence); }
    void Reset() { p.Reset(); }
    bool IsPlaying() const { return p.IsPlaying(); }
    double Volume() const { return p.Volume(); }
    void SetVolume(double v) { p.SetVolume(v); }
    int64_t BufferedSize() const { return p.BufferedSize(); }
    void SetBufferSize(int bytes) { p.SetBufferSize(bytes); }
    void SetReusable(bool r) { p.SetReusable(r); }
    // "tamsel: audio error: ..." wrapping the source's error, or none.
    std::optional<hw::Error> Err() const;
    // Always none; a source error stays visible through Err.
    std::optional<hw::Error> Close();

private:
    mux::Player p;
};

class Context {
public:
    Player NewPlayer(std::shared_ptr<Reader> src);
    std::optional<hw::Error> Suspend();
    std::optional<hw::Error> Resume();
    std::optional<hw::Error> Err();

    // Starts a context over the given candidates without the once-per-process
    // mark; NewContext uses the platform's.
    static std::unique_ptr<Context> start(const ContextOptions& o, std::span<const driverCandidate> candidates);
    ~Context();

    const std::shared_ptr<ReadySignal>& Ready() const { return ready; }
    mux::Mux& Mixer() { return *mixer; }

private:
    Context() = default;
    void choose(std::span<const driverCandidate> candidates, int bufferBytes);

    int sampleRate = 0, channelCount = 0;
    std::unique_ptr<mux::Mux> mixer;
    std::unique_ptr<driver> chosen;
    std::shared_ptr<ReadySignal> ready;
    atomicError err;
    std::jthread chooser;
};

struct NewContextResult {
    Context* Ctx;  // lives for the rest of the process
    std::shared_ptr<ReadySignal> Ready;
};

// The one output context of the process; a second call fails with
// "tamsel: context is already created".
hw::Result<NewContextResult> NewContext(const ContextOptions& o);

}  // namespace tamsel
