#pragma once

// The figures a benchmark is judged by: the median and 99th percentile of
// its samples, wall-clock and the measuring thread's own CPU time (on a
// machine shared with other builds the two differ, and the CPU time is the
// one to compare between runs).

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace hw::bench {

// CPU time the calling thread has used, in seconds.
inline double ThreadCPUSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and CPU time of each sample, kept in storage reserved up front.
class Samples {
public:
    explicit Samples(size_t reserve) {
        wall.reserve(reserve);
        cpu.reserve(reserve);
    }
    // The wall clock is read inside the CPU clock's reads: reading the
    // thread's CPU time is a system call (about half a microsecond on a
    // virtual machine), which a wall sample would otherwise hold twice.
    void Start() {
        cpu0 = ThreadCPUSeconds();
        wall0 = std::chrono::steady_clock::now();
    }
    // Records the sample started last, scaled (1e3 for milliseconds).
    void Stop(double scale) {
        const auto wall1 = std::chrono::steady_clock::now();
        double c = ThreadCPUSeconds() - cpu0;
        double w = std::chrono::duration<double>(wall1 - wall0).count();
        if (wall.size() < wall.capacity()) wall.push_back(w * scale), cpu.push_back(c * scale);
    }
    size_t Count() const { return wall.size(); }
    // Writes <prefix>median_<unit>, <prefix>p99_<unit> and their CPU forms.
    void Report(benchmark::State& st, const std::string& unit, const std::string& prefix = "") {
        put(st, wall, prefix, unit, "");
        put(st, cpu, prefix, unit, "cpu_");
    }

private:
    static void put(benchmark::State& st, std::vector<double>& v, const std::string& prefix, const std::string& unit,
                    const std::string& kind) {
        if (v.empty()) return;
        std::sort(v.begin(), v.end());
        st.counters[prefix + kind + "median_" + unit] = v[v.size() / 2];
        st.counters[prefix + kind + "p99_" + unit] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    }
    std::vector<double> wall, cpu;
    std::chrono::steady_clock::time_point wall0;
    double cpu0 = 0;
};

}  // namespace hw::bench
