// The engine's window idling: a game that draws nothing, on the real run
// loop and device driver, for a settling time and then a measured span. The
// counter core_percent is the process's CPU time over that span as a share
// of one core. bench/idle_cpu.sh runs it next to the game's main menu.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "fork/drovik/run.hpp"
#include "fork/drovik/window.hpp"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class idleGame final : public drovik::Game {
public:
    using clock = std::chrono::steady_clock;
    clock::time_point begin = clock::now(), measureFrom{};
    double cpuFrom = 0, cpuTo = 0, wall = 0;
    bool measuring = false;
    int64_t draws = 0;

    hw::Result<void> Update() override {
        auto now = clock::now();
        if (!measuring && now - begin >= std::chrono::seconds(3)) {
            measuring = true;
            measureFrom = now;
            cpuFrom = cpuSeconds();
        }
        if (measuring && now - measureFrom >= std::chrono::seconds(10)) {
            cpuTo = cpuSeconds();
            wall = std::chrono::duration<double>(now - measureFrom).count();
            return hw::Fail(drovik::Termination());
        }
        return hw::Ok();
    }
    void Draw(drovik::Image*) override {
        if (measuring) ++draws;
    }
    std::pair<int, int> Layout(int w, int h) override { return {w, h}; }
};

void BM_IdleWindow(benchmark::State& state) {
    drovik::uigraphics::Install();
    drovik::SetWindowSize(1024, 576);
    for (auto _ : state) {
        idleGame g;
        if (auto r = drovik::RunGame(g); !r) {
            state.SkipWithError(r.error().Message().c_str());
            return;
        }
        state.counters["core_percent"] = g.wall > 0 ? 100 * (g.cpuTo - g.cpuFrom) / g.wall : 0;
        state.counters["frames_per_second"] = g.wall > 0 ? static_cast<double>(g.draws) / g.wall : 0;
    }
}
// The engine runs once per process: one iteration.
BENCHMARK(BM_IdleWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
