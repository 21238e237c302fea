/*
 * Reports a frame rate drop to the log as a block of lines about the world, memory, phase times
 * and drawing. logPerformanceDrop samples the engine, memory and collector and passes the figures
 * on; emitPerformanceDrop adds what it reads from the scene and formats it all into a fixed buffer
 * in the World's perf state, which goes to the log in one write. Besides that buffer, the only
 * state changed is the collection count kept for the next report's difference.
 */
#include "internal/scenes/gameplay/perf_drop.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "internal/core/log.hpp"
#include "internal/draw/draw_counters.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {

namespace {

constexpr double MB = 1048576;

// Appends to a fixed buffer; text past its end is cut off.
struct blockWriter {
    char* buf;
    size_t cap;
    size_t len = 0;

    void printf(const char* fmt, ...) __attribute__((format(gnu_printf, 2, 3))) {
        // One byte is kept for the terminator, so a buffer with a single byte left counts as full.
        // The test also keeps cap - 1 below from wrapping when cap is 0.
        if (len + 1 >= cap) return;
        va_list ap;
        va_start(ap, fmt);
        int n = std::vsnprintf(buf + len, cap - len, fmt, ap);
        va_end(ap);
        // vsnprintf returns the length the text wanted, not what was written. With cap 100 and len
        // 90, a text of 20 writes 9 characters and the terminator, and the clamp sets len to 99,
        // after which further calls add nothing. A negative result, an error, leaves len alone.
        if (n > 0) len = std::min(cap - 1, len + size_t(n));
    }
    // The explicit length allows views without a terminator, and going through a format keeps a
    // percent sign in the text from being read as one.
    void str(std::string_view s) { printf("%.*s", int(s.size()), s.data()); }
    void flag(bool b) { str(b ? "true" : "false"); }
    // One line: the logger's date and time header, the tag, then the text.
    void begin(const char (&header)[log::HeaderSize]) {
        str(std::string_view(header, log::HeaderSize));
        str("[PERF DROP] ");
    }
    void end() { str("\n"); }

    // The compact duration form: h, m, s, ms, µs, ns; zero as 0s.
    void duration(std::chrono::nanoseconds d) {
        int64_t ns = d.count();
        if (ns == 0) return str("0s");
        if (ns < 0) {
            str("-");
            ns = -ns;
        }
        if (ns < 1000) return printf("%" PRId64 "ns", ns);
        // Nine decimals reach down to a single nanosecond of a second. Trailing zeros go first,
        // then a bare point: 1.500000000 becomes 1.5 and 100.000000000 becomes 100, because the
        // point stops the stripping before the whole digits.
        auto trimmed = [&](double v, const char* unit) {
            char tmp[32];
            std::snprintf(tmp, sizeof tmp, "%.9f", v);
            size_t n = std::strlen(tmp);
            while (n > 0 && tmp[n - 1] == '0') --n;
            if (n > 0 && tmp[n - 1] == '.') --n;
            printf("%.*s%s", int(n), tmp, unit);
        };
        if (ns < 1000000) return trimmed(double(ns) / 1e3, "\xC2\xB5s");
        if (ns < 1000000000) return trimmed(double(ns) / 1e6, "ms");
        // From one second up, whole hours and minutes are split off and the rest is printed as
        // seconds: 3725 seconds give 1h2m5s. Once there are hours the minutes are printed even at
        // zero, so exactly one hour is 1h0m0s.
        int64_t h = ns / 3600000000000LL;
        ns -= h * 3600000000000LL;
        int64_t m = ns / 60000000000LL;
        ns -= m * 60000000000LL;
        if (h > 0) printf("%" PRId64 "h", h);
        if (h > 0 || m > 0) printf("%" PRId64 "m", m);
        trimmed(double(ns) / 1e9, "s");
    }
};

// A margin of 50 on every side still counts as on the canvas. Comparisons with a NaN are false, so
// a projectile whose coordinates are both NaN is counted as NaN and not as off screen.
bool offCanvas(const World& w, const geom::Vec2& p) {
    return p.X < -50 || p.X > encounterCanvasWidth(w) + 50 || p.Y < -50 || p.Y > encounterCanvasHeight(w) + 50;
}

}  // namespace

// The sample's result is dropped, so the call serves only for what a first read does. The fill
// writes every byte of the log buffer ahead of the first report; the text itself does not depend
// on it.
void preparePerfDropDiagnostics(shellStepRoom s) {
    (void)readRuntimeMemorySample();
    s.world().perf.dropLog.fill(0);
}

void logPerformanceDrop(shellStepRoom s, double fps) {
    perfState& perf = s.world().perf;
    EngineMetrics* engine = s.host().engine;
    runtimeMemorySample mem = readRuntimeMemorySample();
    // Collections since the previous report, not since the previous frame. Unsigned subtraction
    // keeps the difference right when the 32-bit count wraps: from 4294967295 to 0 is 1.
    uint32_t gcSince = uint32_t(mem.numGC) - perf.lastGCCount;
    perf.lastGCCount = uint32_t(mem.numGC);
    // A negative reading or a missing engine becomes 0, which the report prints as 0% of the
    // budget; a tick rate of 0 is replaced there by 60.
    double gpu = engine != nullptr ? std::max(0.0, engine->LastGPUFrameSeconds()) : 0;
    double tps = engine != nullptr ? engine->ActualTPS() : 0;
    // The allocator sets no memory limit: the figure is the largest value.
    emitPerformanceDrop(s, fps, std::chrono::system_clock::now(), mem, uint64_t(INT64_MAX), gcSince, gpu, tps,
                        memsample::ReadCollector());
}

// Every line gets the same header, made once from now, which ties the lines of one report
// together. If the buffer fills up, it is the later lines that are lost, so their order is also
// their priority.
void emitPerformanceDrop(shellStepRoom s, double fps, std::chrono::system_clock::time_point now,
                         const runtimeMemorySample& mem, uint64_t memLimit, uint32_t gcSince, double gpuFrame,
                         double tps, const memsample::CollectorFigures& gc) {
    const World& world = s.world();
    perfState& perf = s.world().perf;
    const auto& enemies = world.enemies;
    const auto& projectiles = world.projectiles;
    const auto& towers = world.towers;
    const auto& damageNumbers = s.presentation().marks.numbers;
    const waveManager& waveMgr = s.waves().waveMgr;
    const int64_t state = s.State();
    char header[log::HeaderSize];
    log::FormatHeader(header, now);
    // Writing starts at the front, over the previous report. Only the first len bytes are sent, so
    // leftovers behind them do not matter.
    blockWriter w{perf.dropLog.data(), perf.dropLog.size()};

    int64_t drones = 0;
    for (const Enemy* e : enemies) drones += e->SwarmDrones.size() + e->EscortDrones.size();
    w.begin(header);
    w.printf("FPS: %.1f | Enemies: %zu | Drones: %" PRId64 " | Projectiles: %zu | Towers: %zu | Particles: %d | "
             "DmgNums: %zu | Wave: %" PRId64 " | ActiveWaves: %" PRId64,
             fps, enemies.size(), drones, projectiles.size(), towers.size(), int(s.presentation().LiveParticles()), damageNumbers.size(),
             waveMgr.WaveNumber, waveMgr.activeCount);
    w.end();

    int64_t missile = 0, barrage = 0, ghost = 0, homing = 0, zeroVel = 0, nan = 0, off = 0, targetDead = 0;
    int64_t stasis = 0, gravity = 0, split = 0;
    // The groups overlap: a homing missile with a dead target adds to three of them, so the counts
    // can sum to more than the number of projectiles. The flags add as 0 or 1.
    for (const Projectile* p : projectiles) {
        if (p == nullptr) continue;
        missile += p->IsMissile;
        barrage += p->IsBarrageMissile;
        ghost += p->IsGhostProjectile;
        homing += p->Homing;
        // The length is squared, so 0.01 means a speed below 0.1. Barrage missiles are left out of
        // this count even when they stand still.
        if (!p->IsBarrageMissile && p->Vel.LengthSq() < 0.01) ++zeroVel;
        if (std::isnan(p->Pos.X) || std::isnan(p->Pos.Y)) ++nan;
        if (offCanvas(world, p->Pos)) ++off;
        if (p->Homing && !p->Target.Live()) ++targetDead;
        stasis += p->StasisFrozen;
        gravity += p->IsGravitySingularity;
        // A projectile with both flags set still counts once.
        split += p->SplitOnImpact || p->PrismSplit;
    }
    w.begin(header);
    w.printf("Projectile breakdown: missile=%" PRId64 " barrage=%" PRId64 " ghost=%" PRId64 " homing=%" PRId64
             " zeroVel=%" PRId64 " NaN=%" PRId64 " offScreen=%" PRId64 " targetDead=%" PRId64 " stasis=%" PRId64
             " gravity=%" PRId64 " split=%" PRId64 " capFizzles=%" PRId64,
             missile, barrage, ghost, homing, zeroVel, nan, off, targetDead, stasis, gravity, split,
             perf.projCapFizzlesFrame);
    w.end();

    w.begin(header);
    w.printf("Memory: Heap=%.2f MB | HeapGoal=%.2f MB | Obtained=%.2f/%.2f MB | HeapObjects=%" PRIu64
             " | GCRuns=%" PRIu32 " (total: %" PRIu64 ") | Mallocs=%" PRIu64 " | Frees=%" PRIu64
             " | StackInUse=%.2f MB",
             double(mem.heapAlloc) / MB, double(mem.heapGoal) / MB, double(mem.obtainedMemory) / MB,
             double(memLimit) / MB, mem.heapObjects, gcSince, mem.numGC, mem.mallocs, mem.frees,
             double(mem.stackInUse) / MB);
    w.end();

    // The divisor is at least 1, so a report before the first counted frame shows 0/0 and no
    // division by zero. Three slow frames of 200 give 1.5%.
    uint64_t frames = perf.frames == 0 ? 1 : perf.frames;
    w.begin(header);
    w.printf("State: %" PRId64 " | ReducedQuality: ", state);
    w.flag(perf.reducedQuality);
    w.printf(" | SlowFrames: %" PRIu64 "/%" PRIu64 " (%.1f%%)", perf.slowFrames, perf.frames,
             double(perf.slowFrames) / double(frames) * 100);
    w.end();

    // The labels carry their own separators, so a list prints in the order given and one line can
    // be built from several calls.
    auto phases = [&](std::initializer_list<std::pair<const char*, std::chrono::nanoseconds>> list) {
        for (const auto& [label, d] : list) {
            w.str(label);
            w.duration(d);
        }
    };
    w.begin(header);
    phases({{"Update: Input=", perf.timeInput},
            {" | Waves=", perf.timeWaves},
            {" | Enemies=", perf.timeEnemies},
            {" | Towers=", perf.timeTowers},
            {" | Projectiles=", perf.timeProjectiles},
            {" | Particles=", perf.timeParticles},
            {" | Snapshot=", perf.timeSnapshot}});
    w.end();
    w.begin(header);
    phases({{"Projectile phases: Workers=", perf.timeProjWorkers},
            {" | Prism=", perf.timeProjPrism},
            {" | Damage=", perf.timeProjDamage}});
    w.end();
    w.begin(header);
    // The bracket opened before the deaths figure is closed by the first label of the next call,
    // so the two calls belong together.
    phases({{"Enemy phases: Movement=", perf.timeEnemyMovement}, {" (deaths=", perf.timeEnemyDeaths}});
    phases({{") | Spatial=", perf.timeEnemySpatial},
            {" | Support=", perf.timeEnemySupport},
            {" | Hostile=", perf.timeEnemyHostile},
            {" | Bomber=", perf.timeEnemyBomber},
            {" | SwarmDrones=", perf.timeEnemySwarmDrones},
            {" | Plague=", perf.timeEnemyPlague},
            {" | Virus=", perf.timeEnemyVirus}});
    w.printf(" | deathCount=%" PRId64 " coreReached=%" PRId64 " minionsSpawned=%" PRId64, perf.enemyDeathsThisFrame,
             perf.enemyReachedCoreFrame, perf.enemySpawnedThisFrame);
    w.end();
    w.begin(header);
    phases({{"Draw: Total=", perf.timeDraw}});
    w.str(" | CriticalQuality=");
    w.flag(perf.criticalQuality);
    w.end();

    // The budget is one tick, 1/rate seconds: a GPU frame of 0.008 seconds at 60 ticks per second
    // is 48%. Above 100% the GPU needs longer than a tick.
    double rate = tps > 0 ? tps : 60;
    double framePct = gpuFrame > 0 ? rate * gpuFrame * 100 : 0;
    double avgPct = perf.gpuFrameTimeAvg > 0 ? rate * perf.gpuFrameTimeAvg * 100 : 0;
    double batchedPct = perf.drawCallsThisFrame > 0
                            ? double(perf.drawCallsBatchedFrame) / double(perf.drawCallsThisFrame) * 100
                            : 0;
    w.begin(header);
    w.printf("GPU: frame=%.3fms avg=%.3fms (%.0f%%/%.0f%% of budget) | Draws: total=%" PRId64 " batched=%" PRId64
             " (%.0f%% batched)",
             gpuFrame * 1000, perf.gpuFrameTimeAvg * 1000, framePct, avgPct, perf.drawCallsThisFrame,
             perf.drawCallsBatchedFrame, batchedPct);
    w.end();
    // The battlefield renderer's counters of its last frame; none before it draws.
    const shapes::ShaderDrawCounters none;
    const shapes::ShaderDrawCounters* sd = shapes::shaderDrawCountersSlot();
    if (sd == nullptr) sd = &none;
    w.begin(header);
    w.printf("Shader draws: boss3D=%" PRIu64 " hero3D=%" PRIu64 " bloom=%" PRIu64 " aura=%" PRIu64
             " teslaBolt=%" PRIu64 " plasma=%" PRIu64 " blastOrb=%" PRIu64 " portal=%" PRIu64 " wireframe=%" PRIu64
             " effects=%" PRIu64,
             sd->boss3D, sd->hero3D, sd->bloom, sd->aura, sd->teslaBolt, sd->plasma, sd->blastOrb, sd->portal,
             sd->wireframe, sd->effects);
    w.end();
    // This heap has no collector, so in the game the figures never hold a
    // pause and the line stays out.
    if (size_t n = std::min<size_t>({gc.RecentCount, gc.RecentPausesNs.size(), 5}); n > 0) {
        w.begin(header);
        w.printf("GC Pauses (recent %zu): [", n);
        // n is capped by the reported count, the array's size and 5, so the index stays within the
        // array even if the count is larger.
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) w.str(", ");
            w.duration(std::chrono::nanoseconds(gc.RecentPausesNs[i]));
        }
        w.str("] | LastGC=");
        auto nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
        // LastCollectionNs has to count from the same epoch as now. A collection stamped later
        // than now is shown as 0s instead of a negative age.
        w.duration(std::chrono::nanoseconds(std::max<int64_t>(0, nowNs - gc.LastCollectionNs)));
        w.printf(" ago | NumGC=%" PRIu64, gc.Collections);
        w.end();
    }

    (void)log::Output().Write(std::string_view(w.buf, w.len));
}

}  // namespace hw::gameplay
