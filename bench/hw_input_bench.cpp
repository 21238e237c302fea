#include <benchmark/benchmark.h>

#include "internal/ui/cursor_native.hpp"
#include "internal/input/test_rig.hpp"

namespace {

using namespace hw::input;

// One tick of the pad and the 37 actions with a combination held and the
// stick deflected: the work the host does every tick.
void BM_PadAndActionsTick(benchmark::State& state) {
    testrig::Rig rig;
    rig.padTakesPointer();
    rig.axis(0, 0.7);
    rig.button(ButtonLB, true);
    rig.button(ButtonB, true);
    rig.step();
    for (auto _ : state) {
        rig.pad->Update(1.0 / 60);
        rig.actions->Update();
        benchmark::DoNotOptimize(rig.actions->GamepadHeld(ActionUndoTower));
    }
}
BENCHMARK(BM_PadAndActionsTick);

// One native cursor image: the strokes on the 256 by 256 raster and the
// reduction to 64 by 64 (six of these are built once per run).
void BM_NativeCursorImage(benchmark::State& state) {
    for (auto _ : state) {
        cursorRaster r;
        drawSelectableCursorState(r, 32, 32, 0.5, true);
        benchmark::DoNotOptimize(reduceCursorRaster(r));
    }
}
BENCHMARK(BM_NativeCursorImage)->Unit(benchmark::kMillisecond);

}  // namespace
