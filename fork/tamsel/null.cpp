#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <thread>
#include <vector>

#include "fork/tamsel/tamsel.hpp"

namespace tamsel {
namespace {

// Keeps playback moving at real-time pace when there is no device.
class nullContext final : public driver {
public:
    nullContext(int sampleRate, int channelCount, mux::Mux& m) : block(4096) {
        const double secs = 4096.0 / channelCount / sampleRate;
        period = std::chrono::nanoseconds(static_cast<long long>(secs * 1e9));
        task = std::jthread([this, &m](std::stop_token st) {
            while (!st.stop_requested()) {
                if (suspended.load()) {
                    sleepFor(st, std::chrono::seconds(1));
                    continue;
                }
                m.ReadFloat32s(block);
                sleepFor(st, period);
            }
        });
    }
    ~nullContext() override {
        task.request_stop();
        // Taking the lock orders the stop after a check in progress.
        { std::lock_guard lk(mx); }
        cv.notify_all();
    }
    void Suspend() override { suspended.store(true); }
    void Resume() override { suspended.store(false); }
    std::optional<hw::Error> Err() override { return std::nullopt; }

private:
    // The stop is checked under mx, not waited on through the token: the
    // stop callback such a wait registers can lose its hand-back from the
    // stopping thread on the Windows build, and the end then waits for good.
    void sleepFor(std::stop_token& st, std::chrono::nanoseconds d) {
        std::unique_lock lk(mx);
        cv.wait_for(lk, d, [&] { return st.stop_requested(); });
    }

    std::mutex mx;
    std::condition_variable cv;

    std::vector<float> block;
    std::chrono::nanoseconds period{};
    std::atomic<bool> suspended{false};
    std::jthread task;
};

}  // namespace

std::unique_ptr<driver> newNullContext(int sampleRate, int channelCount, mux::Mux& m) {
    return std::make_unique<nullContext>(sampleRate, channelCount, m);
}

}  // namespace tamsel
