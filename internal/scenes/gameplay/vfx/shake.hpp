#pragma once

// The battlefield camera shake, drawn from the simulation generator.

#include <concepts>

namespace hw::gameplay::vfx {

// The battlefield camera shake. It draws its offsets from the encounter's
// simulation generator, so a shake is part of the reproducible draw order.
struct ScreenShake {
    double Magnitude = 0;
    double Duration = 0;
    double Timer = 0;
    double OffsetX = 0;
    double OffsetY = 0;

    // A weaker shake never cuts short a stronger one that is still running.
    void Trigger(double magnitude, double duration) {
        if (Timer > 0 && magnitude < Magnitude) return;
        Magnitude = magnitude;
        Duration = duration;
        Timer = duration;
    }

    // Two draws per update while running, X first; none once it has ended.
    template <class R>
        requires requires(R& r) {
            { r.Float64() } -> std::convertible_to<double>;
        }
    void Update(double s, R& r) {
        if (Timer <= 0) return;
        Timer -= s;
        if (Timer <= 0) {
            OffsetX = 0;
            OffsetY = 0;
            Timer = 0;
            return;
        }
        double a = Timer / Duration * Magnitude;
        double u = r.Float64();
        OffsetX = (2 * u - 1) * a;
        double v = r.Float64();
        OffsetY = (2 * v - 1) * a;
    }

    void Clear() { *this = ScreenShake{}; }
    bool Active() const { return Timer > 0; }
};

}  // namespace hw::gameplay::vfx
