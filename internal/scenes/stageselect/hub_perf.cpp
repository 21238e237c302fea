/*
 * Counts the ticks and slow ticks of a visit and prints a timing report at intervals. start clears
 * the counts, tick measures the gap since the previous tick, and drew splits a frame by the
 * differences of its time stamps. A report shows the update and draw times stored before the tick
 * that prints it.
 */
#include "internal/scenes/stageselect/hub_perf.hpp"

#include <cstdio>

#include "fork/drovik/run.hpp"
#include "internal/core/format.hpp"

namespace hw::stageselect {

void hubPerfLog::start(clock::time_point now) {
    // Both stamps begin at now, so the first delta does not reach back to the clock's epoch.
    lastLog = lastFrame = now;
    cooldown = std::chrono::seconds(5);
    frames = slowFrames = 0;
}

void hubPerfLog::tick(clock::time_point t0) {
    delta = t0 - lastFrame;
    lastFrame = t0;
    ++frames;
    if (delta > std::chrono::milliseconds(20)) ++slowFrames;
    if (t0 - lastLog >= cooldown) {
        lastLog = t0;
        // 16.67e6 is one 60 Hz frame in nanoseconds, so 5 ms of update and draw together read as
        // about 30%.
        std::printf("%s\n", hw::Sprintf("[StageSelect] FPS: %.1f | TPS: %.1f | Delta: %v | Slow: %d/%d | Budget: %.1f%%",
                                        drovik::ActualFPS(), drovik::ActualTPS(), delta, slowFrames, frames,
                                        double((update + draw).count()) / 16.67e6 * 100)
                                .c_str());
        std::printf("  Update: %s | Draw: %s (Wave=%s Grid=%s Content=%s Header=%s)\n", FormatDuration(update).c_str(),
                    FormatDuration(draw).c_str(), FormatDuration(waveform).c_str(), FormatDuration(grid).c_str(),
                    FormatDuration(content).c_str(), FormatDuration(header).c_str());
    }
}

void hubPerfLog::drew(clock::time_point t0, clock::time_point t1, clock::time_point t2, clock::time_point t3,
                      clock::time_point t4, clock::time_point t5) {
    // The four parts stop at t4 while draw runs to t5, so their sum leaves out the overlays.
    grid = t1 - t0, waveform = t2 - t1, content = t3 - t2, header = t4 - t3;
    draw = t5 - t0;
}

void hubPerfLog::summary() const {
    if (frames == 0) return;
    std::printf("[StageSelect] Session summary: %llu frames, %llu slow (%.1f%%), avg FPS: %.1f\n",
                static_cast<unsigned long long>(frames), static_cast<unsigned long long>(slowFrames),
                100.0 * double(slowFrames) / double(frames), drovik::ActualFPS());
}

}  // namespace hw::stageselect
