/*
 * Turns measured load into one pressure from 0 to 9 and spends it on a lower render tier first,
 * then on scene quality. Load is the GPU frame time against the length of a tick, or the frame
 * rate against the tick rate when no GPU time is reported. Separate thresholds for rising and
 * falling, together with a hold after each change, keep the level from flickering. State lives in
 * the world's perf fields between calls, and the averages and draw counts are refreshed even with
 * the controller off.
 */
#include <algorithm>
#include <array>

#include "internal/core/log.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/adaptive.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// GPU time over tick length. Each relief entry lies below its pressure entry, which leaves a band
// where the level stays put: a steady ratio of 1.3 passes four pressure and five relief entries,
// so level 4 or 5 holds.
constexpr std::array<double, 9> gpuPressure{1.05, 1.12, 1.2, 1.28, 1.36, 1.44, 1.52, 1.6, 1.68};
constexpr std::array<double, 9> gpuRelief{0.85, 0.95, 1.05, 1.15, 1.23, 1.31, 1.39, 1.47, 1.55};
// Frame rate over tick rate, so lower is worse and the tables descend. At 0.8 two pressure and
// four relief entries are greater: levels 2 to 4 hold, 1 rises and 5 falls.
constexpr std::array<double, 9> ratePressure{0.9, 0.84, 0.78, 0.72, 0.66, 0.6, 0.54, 0.48, 0.42};
constexpr std::array<double, 9> rateRelief{1.05, 0.98, 0.9, 0.82, 0.76, 0.68, 0.62, 0.56, 0.5};

int64_t countGreater(const std::array<double, 9>& t, double v) {
    return std::count_if(t.begin(), t.end(), [&](double x) { return x > v; });
}
int64_t countSmaller(const std::array<double, 9>& t, double v) {
    return std::count_if(t.begin(), t.end(), [&](double x) { return x < v; });
}

}  // namespace

void updateAdaptiveQuality(shellStepRoom room, double s) {
    World& w = room.world();
    const sceneHostServices& host = room.host();
    double g = host.engine != nullptr ? host.engine->LastGPUFrameSeconds() : 0;
    // The first reading seeds the average; later ones weigh a tenth, so 10 ms followed by 20 ms
    // gives 11 ms. A missing reading leaves it unchanged.
    if (g > 0) w.perf.gpuFrameTimeAvg = w.perf.gpuFrameTimeAvg > 0 ? 0.1 * g + 0.9 * w.perf.gpuFrameTimeAvg : g;
    if (host.engine != nullptr) {
        const auto [calls, batched] = host.engine->DrawCallTotals();
        // When both totals stand still, the last counts are kept instead of being overwritten with
        // zero.
        if (calls != w.perf.drawCallsTotalSeen || batched != w.perf.drawCallsBatchedTotalSeen) {
            // A total below the remembered one was restarted: it counts from 0,
            // where the unsigned difference would wrap to a huge count.
            w.perf.drawCallsThisFrame = int64_t(calls >= w.perf.drawCallsTotalSeen ? calls - w.perf.drawCallsTotalSeen : calls);
            w.perf.drawCallsBatchedFrame =
                int64_t(batched >= w.perf.drawCallsBatchedTotalSeen ? batched - w.perf.drawCallsBatchedTotalSeen : batched);
            w.perf.drawCallsTotalSeen = calls, w.perf.drawCallsBatchedTotalSeen = batched;
        }
    }

    // Past this return the save manager is known to be non-null, which the logging check at the
    // end relies on.
    if (host.saveManager == nullptr || !host.saveManager->IsAdaptiveQualityEnabled()) {
        // The readout's enemy count is the field's whether or not the controller runs.
        w.perf.lastEnemyCount = int64_t(w.enemies.size());
        w.perf.adaptivePressure = w.perf.adaptiveTarget = 0;
        w.perf.renderLevel = w.perf.renderTarget = 0;
        w.perf.qualityLevel = w.perf.qualityTarget = 0;
        w.perf.qualityFade = 1;
        w.perf.mediumQuality = w.perf.reducedQuality = w.perf.criticalQuality = false;
        // Zero makes the slow average start afresh from the next GPU reading once the controller
        // is enabled again.
        w.perf.gpuAvgUpgrade = 0;
        if (host.renderController != nullptr) host.renderController->SetAdaptiveRenderTier(0);
        return;
    }

    const bool phone = host.screenClass == game::ScreenClassPhone;
    double f = host.engine != nullptr ? host.engine->ActualFPS() : 0;
    double t = host.engine != nullptr ? host.engine->ActualTPS() : 0;
    if (!(t > 0)) t = 60;
    const double b = 1 / t;
    const int64_t e = int64_t(w.enemies.size());
    const int64_t p = int64_t(w.projectiles.size());

    bool headroom = false, strong = false;
    if (!phone) {
        if (!(g > 0)) {
            headroom = f > 1.2 * t;
            strong = f > 1.35 * t;
        } else {
            // At 60 ticks a second the budget is 16.7 ms: headroom lies below about 13.3 ms,
            // strong headroom below about 10.8 ms.
            headroom = w.perf.gpuFrameTimeAvg > 0 && w.perf.gpuFrameTimeAvg < 0.8 * b;
            strong = w.perf.gpuFrameTimeAvg > 0 && w.perf.gpuFrameTimeAvg < 0.65 * b;
        }
    }
    const bool idle = e == 0 && p == 0;
    const bool riseAllowed = g > 0 || phone || f <= 0 || f <= 1.05 * t;
    int64_t capacity = host.renderController != nullptr ? host.renderController->AdaptiveRenderCapacity() : 0;
    // With no capacity, as on a phone, all pressure goes to scene quality.
    if (capacity < 0 || phone) capacity = 0;

    int64_t n = 0, c = 0;
    if (!(g > 0)) {
        // An unknown frame rate counts as exactly on pace: the ratio 1 asks for no rise and lets
        // the level fall only as far as 1.
        double v = (f > 0 ? f : t) / t;
        n = countGreater(ratePressure, v);
        c = countGreater(rateRelief, v);
    } else {
        // Relief is judged on a slower average, with 3% per reading, so a short light spell does
        // not lower the pressure at once.
        w.perf.gpuAvgUpgrade = w.perf.gpuAvgUpgrade > 0 ? 0.03 * g + 0.97 * w.perf.gpuAvgUpgrade : g;
        n = countSmaller(gpuPressure, w.perf.gpuFrameTimeAvg / b);
        c = countSmaller(gpuRelief, w.perf.gpuAvgUpgrade / b);
    }
    if (headroom || idle) n = c = 0;

    w.perf.adaptiveTarget = n;
    w.perf.adaptiveHoldTime = std::max(0.0, w.perf.adaptiveHoldTime - s);

    const int64_t before = w.perf.adaptivePressure;
    const int64_t renderBefore = w.perf.renderLevel;
    const int64_t qualityBefore = w.perf.qualityLevel;
    // At most one change per call, and none until the hold runs out: 2 after a rise, 4 after a
    // fall, but only 1 after the double step that strong headroom allows.
    if (w.perf.adaptiveHoldTime <= 0) {
        if (strong && before > 0) {
            w.perf.adaptivePressure = std::max<int64_t>(0, before - 2);
            w.perf.adaptiveHoldTime = 1;
            w.perf.qualityFade = 0;
        } else if (n > before && riseAllowed) {
            w.perf.adaptivePressure = before + 1;
            w.perf.adaptiveHoldTime = 2;
            w.perf.qualityFade = 1;
        } else if (c < before) {
            w.perf.adaptivePressure = before - 1;
            w.perf.adaptiveHoldTime = 4;
            // A fall restarts the fade, which then takes 0.8 of the step's time unit to reach 1; a
            // rise sets it to 1 immediately.
            w.perf.qualityFade = 0;
        }
    }
    const int64_t pressure = w.perf.adaptivePressure;
    w.perf.renderLevel = std::min(pressure, capacity);
    if (host.renderController != nullptr && w.perf.renderLevel != renderBefore)
        host.renderController->SetAdaptiveRenderTier(w.perf.renderLevel);
    w.perf.renderTarget = std::min(n, capacity);
    // Only what the render tier cannot absorb reaches the scene: pressure 7 with capacity 3 gives
    // render level 3 and quality level 4.
    w.perf.qualityLevel = std::clamp<int64_t>(pressure - capacity, 0, 5);
    w.perf.qualityTarget = std::clamp<int64_t>(n - capacity, 0, 5);
    // With this cap of 2, fullscreen off a phone can reach medium quality but never the reduced or
    // critical flags.
    if (!phone && host.engine != nullptr && host.engine->IsFullscreen()) {
        w.perf.qualityLevel = std::min<int64_t>(w.perf.qualityLevel, 2);
        w.perf.qualityTarget = std::min<int64_t>(w.perf.qualityTarget, 2);
    }
    if (w.perf.qualityFade < 1) w.perf.qualityFade = std::min(1.0, w.perf.qualityFade + 1.25 * s);
    w.perf.mediumQuality = w.perf.qualityLevel >= 2;
    w.perf.reducedQuality = w.perf.qualityLevel >= 4;
    w.perf.criticalQuality = w.perf.qualityLevel >= 5;
    if (host.saveManager->IsPerfLoggingEnabled() &&
        (pressure != before || w.perf.renderLevel != renderBefore || w.perf.qualityLevel != qualityBefore)) {
        log::Printf("[PERF] pressure=%d/%d render=%d/%d scene=%d/%d gpu=%.2fms fps=%.1f", pressure, w.perf.adaptiveTarget,
                    w.perf.renderLevel, w.perf.renderTarget, w.perf.qualityLevel, w.perf.qualityTarget, g * 1000, f);
    }
    w.perf.lastEnemyCount = e;
}

}  // namespace hw::gameplay
