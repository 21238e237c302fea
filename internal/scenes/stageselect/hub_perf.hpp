#pragma once

// The hub's frame counters, touched only while the profile's performance
// logging is on: slow frames, and where the last frame's time went.

#include <chrono>
#include <cstdint>

namespace hw::stageselect {

class hubPerfLog {
public:
    using clock = std::chrono::steady_clock;
    // A visit starts at now: the counts from zero, the next report 5 seconds on.
    void start(clock::time_point now);
    // A tick starts at t0: it counts, slow past 20 ms since the last one, and
    // the report prints once its 5 seconds are up.
    void tick(clock::time_point t0);
    void updateTook(clock::duration d) { update = d; }
    // A frame drawn from t0: the backdrop to t1, the waveform to t2, the page
    // to t3, the chrome over it to t4 and the overlays to t5.
    void drew(clock::time_point t0, clock::time_point t1, clock::time_point t2, clock::time_point t3,
              clock::time_point t4, clock::time_point t5);
    // The visit's summary line, once it counted a frame.
    void summary() const;

private:
    clock::time_point lastLog{}, lastFrame{};
    std::chrono::nanoseconds cooldown{std::chrono::seconds(5)};
    uint64_t frames = 0, slowFrames = 0;
    std::chrono::nanoseconds update{0}, waveform{0}, grid{0}, content{0}, header{0}, draw{0}, delta{0};
};

}  // namespace hw::stageselect
