#pragma once

// A short busy wait for work another core is about to hand over, before a
// caller falls back to sleeping on a condition.

#include <chrono>

namespace hw::core {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Polls ready() until it holds or spinFor has passed; the answer at the end
// is ready()'s last.
template <class Ready>
bool SpinUntil(std::chrono::microseconds spinFor, Ready&& ready) {
    const auto until = std::chrono::steady_clock::now() + spinFor;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}

}  // namespace hw::core
