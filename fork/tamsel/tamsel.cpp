#include "fork/tamsel/tamsel.hpp"

#include <string>
#include <thread>
#include <vector>

#include "internal/core/format.hpp"

namespace tamsel {

const hw::ErrorCode& deviceNotFoundError() {
    static const hw::ErrorCode c{"tamsel: device not found"};
    return c;
}

const hw::ErrorCode& deviceSwitchedError() {
    static const hw::ErrorCode c{"tamsel: device switched"};
    return c;
}

void atomicError::TryStore(const hw::Error& e) {
    std::lock_guard lk(m);
    if (!err) err = e;
}

std::optional<hw::Error> atomicError::Load() const {
    std::lock_guard lk(m);
    return err;
}

void ReadySignal::Raise() {
    {
        std::lock_guard lk(m);
        raised.store(true, std::memory_order_release);
    }
    cv.notify_all();
}

void ReadySignal::Wait() const {
    std::unique_lock lk(m);
    cv.wait(lk, [&] { return raised.load(std::memory_order_acquire); });
}

int bufferSizeInBytes(const ContextOptions& o) {
    if (o.BufferSize.count() == 0) return 0;
    const long long frame = static_cast<long long>(o.ChannelCount) * 4;
    // Exact in 128 bits: rate × channels × 4 × ns can exceed 64 bits.
    __int128 b = static_cast<__int128>(o.SampleRate) * frame * o.BufferSize.count() / 1000000000;
    long long bytes = static_cast<long long>(b);
    return static_cast<int>(bytes / frame * frame);
}

std::optional<hw::Error> Player::Err() const {
    auto e = p.Err();
    if (!e) return std::nullopt;
    return hw::Errorf("tamsel: audio error: %w", *e);
}

std::optional<hw::Error> Player::Close() {
    if (p) p.Close();
    return std::nullopt;
}

std::unique_ptr<Context> Context::start(const ContextOptions& o, std::span<const driverCandidate> candidates) {
    std::unique_ptr<Context> c(new Context());
    c->sampleRate = o.SampleRate;
    c->channelCount = o.ChannelCount;
    c->mixer = std::make_unique<mux::Mux>(o.SampleRate, o.ChannelCount, o.Format);
    c->ready = std::make_shared<ReadySignal>();
    const int bytes = bufferSizeInBytes(o);
    Context* self = c.get();
    c->chooser = std::jthread([self, candidates, bytes] { self->choose(candidates, bytes); });
    return c;
}

Context::~Context() {
    if (chooser.joinable()) chooser.join();
    chosen.reset();  // drivers stop pulling before the mixer goes
}

void Context::choose(std::span<const driverCandidate> candidates, int bufferBytes) {
    std::vector<hw::Error> errs;
    bool allMissing = true;
    for (const auto& cand : candidates) {
        auto d = cand.Create(sampleRate, channelCount, *mixer, bufferBytes);
        if (d) {
            chosen = std::move(*d);
            ready->Raise();
            return;
        }
        allMissing = allMissing && d.error().Is(deviceNotFoundError());
        errs.push_back(d.error());
    }
    if (allMissing) {
        chosen = newNullContext(sampleRate, channelCount, *mixer);
    } else {
        std::string msg = "tamsel: initialization failed: ";
        for (size_t i = 0; i < errs.size(); i++) {
            if (i) msg += ", ";
            msg += hw::Sprintf("%s: %v", candidates[i].Name, errs[i]);
        }
        err.TryStore(hw::Error(msg));
    }
    ready->Raise();
}

Player Context::NewPlayer(std::shared_ptr<Reader> src) { return Player(mux::NewPlayer(*mixer, std::move(src))); }

std::optional<hw::Error> Context::Suspend() {
    ready->Wait();
    if (chosen) chosen->Suspend();
    return std::nullopt;
}

std::optional<hw::Error> Context::Resume() {
    ready->Wait();
    if (chosen) chosen->Resume();
    return std::nullopt;
}

std::optional<hw::Error> Context::Err() {
    if (auto e = err.Load()) return e;
    if (!ready->Raised()) return std::nullopt;
    if (chosen) return chosen->Err();
    return std::nullopt;
}

hw::Result<NewContextResult> NewContext(const ContextOptions& o) {
    static std::mutex creation;
    // The context and its tasks live for the rest of the process; this
    // pointer is their owner, so they stay reachable to the end.
    static Context* process = nullptr;
    std::lock_guard lk(creation);
    if (process != nullptr) return hw::Fail(hw::Error("tamsel: context is already created"));
    process = Context::start(o, platformDrivers()).release();
    return NewContextResult{process, process->Ready()};
}

}  // namespace tamsel
