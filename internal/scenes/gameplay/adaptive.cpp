#include <algorithm>
#include <array>

#include "internal/core/log.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

namespace {

constexpr std::array<double, 9> gpuPressure{1.05, 1.12, 1.2, 1.28, 1.36, 1.44, 1.52, 1.6, 1.68};
constexpr std::array<double, 9> gpuRelief{0.85, 0.95, 1.05, 1.15, 1.23, 1.31, 1.39, 1.47, 1.55};
constexpr std::array<double, 9> ratePressure{0.9, 0.84, 0.78, 0.72, 0.66, 0.6, 0.54, 0.48, 0.42};
constexpr std::array<double, 9> rateRelief{1.05, 0.98, 0.9, 0.82, 0.76, 0.68, 0.62, 0.56, 0.5};

int64_t countGreater(const std::array<double, 9>& t, double v) {
    return std::count_if(t.begin(), t.end(), [&](double x) { return x > v; });
}
int64_t countSmaller(const std::array<double, 9>& t, double v) {
    return std::count_if(t.begin(), t.end(), [&](double x) { return x < v; });
}

}  // namespace

void Scene::updateAdaptiveQuality(double s) {
    double g = engine != nullptr ? engine->LastGPUFrameSeconds() : 0;
    if (g > 0) perf.gpuFrameTimeAvg = perf.gpuFrameTimeAvg > 0 ? 0.1 * g + 0.9 * perf.gpuFrameTimeAvg : g;

    if (saveManager == nullptr || !saveManager->IsAdaptiveQualityEnabled()) {
        perf.adaptivePressure = perf.adaptiveTarget = 0;
        perf.renderLevel = perf.renderTarget = 0;
        perf.qualityLevel = perf.qualityTarget = 0;
        perf.qualityFade = 1;
        perf.mediumQuality = perf.reducedQuality = perf.criticalQuality = false;
        perf.gpuAvgUpgrade = 0;
        if (renderController != nullptr) renderController->SetAdaptiveRenderTier(0);
        return;
    }

    const bool phone = screenClass == game::ScreenClassPhone;
    double f = engine != nullptr ? engine->ActualFPS() : 0;
    double t = engine != nullptr ? engine->ActualTPS() : 0;
    if (!(t > 0)) t = 60;
    const double b = 1 / t;
    const int64_t e = int64_t(enemies.size());
    const int64_t p = int64_t(projectiles.size());

    bool headroom = false, strong = false;
    if (!phone) {
        if (!(g > 0)) {
            headroom = f > 1.2 * t;
            strong = f > 1.35 * t;
        } else {
            headroom = perf.gpuFrameTimeAvg > 0 && perf.gpuFrameTimeAvg < 0.8 * b;
            strong = perf.gpuFrameTimeAvg > 0 && perf.gpuFrameTimeAvg < 0.65 * b;
        }
    }
    const bool idle = e == 0 && p == 0;
    const bool riseAllowed = g > 0 || phone || f <= 0 || f <= 1.05 * t;
    int64_t capacity = renderController != nullptr ? renderController->AdaptiveRenderCapacity() : 0;
    if (capacity < 0 || phone) capacity = 0;

    int64_t n = 0, c = 0;
    if (!(g > 0)) {
        double v = (f > 0 ? f : t) / t;
        n = countGreater(ratePressure, v);
        c = countGreater(rateRelief, v);
    } else {
        perf.gpuAvgUpgrade = perf.gpuAvgUpgrade > 0 ? 0.03 * g + 0.97 * perf.gpuAvgUpgrade : g;
        n = countSmaller(gpuPressure, perf.gpuFrameTimeAvg / b);
        c = countSmaller(gpuRelief, perf.gpuAvgUpgrade / b);
    }
    if (headroom || idle) n = c = 0;

    perf.adaptiveTarget = n;
    perf.adaptiveHoldTime = std::max(0.0, perf.adaptiveHoldTime - s);

    const int64_t before = perf.adaptivePressure;
    const int64_t renderBefore = perf.renderLevel;
    const int64_t qualityBefore = perf.qualityLevel;
    if (perf.adaptiveHoldTime <= 0) {
        if (strong && before > 0) {
            perf.adaptivePressure = std::max<int64_t>(0, before - 2);
            perf.adaptiveHoldTime = 1;
            perf.qualityFade = 0;
        } else if (n > before && riseAllowed) {
            perf.adaptivePressure = before + 1;
            perf.adaptiveHoldTime = 2;
            perf.qualityFade = 1;
        } else if (c < before) {
            perf.adaptivePressure = before - 1;
            perf.adaptiveHoldTime = 4;
            perf.qualityFade = 0;
        }
    }
    const int64_t pressure = perf.adaptivePressure;
    perf.renderLevel = std::min(pressure, capacity);
    if (renderController != nullptr && perf.renderLevel != renderBefore)
        renderController->SetAdaptiveRenderTier(perf.renderLevel);
    perf.renderTarget = std::min(n, capacity);
    perf.qualityLevel = std::clamp<int64_t>(pressure - capacity, 0, 5);
    perf.qualityTarget = std::clamp<int64_t>(n - capacity, 0, 5);
    if (!phone && engine != nullptr && engine->IsFullscreen()) {
        perf.qualityLevel = std::min<int64_t>(perf.qualityLevel, 2);
        perf.qualityTarget = std::min<int64_t>(perf.qualityTarget, 2);
    }
    if (perf.qualityFade < 1) perf.qualityFade = std::min(1.0, perf.qualityFade + 1.25 * s);
    perf.mediumQuality = perf.qualityLevel >= 2;
    perf.reducedQuality = perf.qualityLevel >= 4;
    perf.criticalQuality = perf.qualityLevel >= 5;
    if (saveManager->IsPerfLoggingEnabled() &&
        (pressure != before || perf.renderLevel != renderBefore || perf.qualityLevel != qualityBefore)) {
        log::Printf("[PERF] pressure=%d/%d render=%d/%d scene=%d/%d gpu=%.2fms fps=%.1f", pressure, perf.adaptiveTarget,
                    perf.renderLevel, perf.renderTarget, perf.qualityLevel, perf.qualityTarget, g * 1000, f);
    }
    perf.lastEnemyCount = e;
}

}  // namespace hw::gameplay
