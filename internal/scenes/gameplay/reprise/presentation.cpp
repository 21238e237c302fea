/*
 * Gives a rewind's drawing its progress and counter text. The counters sit in one process-wide
 * cache that is filled once and then only read; a lookup takes no lock, so the fill has to be
 * finished first.
 */
#include "internal/scenes/gameplay/reprise/presentation.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

namespace hw::gameplay {

namespace {

constexpr int counterTenths = 81;  // 0.0 to 8.0 s: every tier's rewind

struct counterCache {
    std::once_flag filled;
    std::array<std::string, counterTenths> texts;
};

counterCache& counters() {
    static counterCache c;
    return c;
}

}  // namespace

double rewindProgress(const RepriseState& st) {
    // Without a duration the rewind counts as complete; halfway through, 0.5 squared gives 0.25.
    double p = st.RewindAnimDur > 0 ? st.RewindTimer / st.RewindAnimDur : 1;
    return std::min(p * p, 1.0);
}

void appendRewindCounter(std::string& buf, double seconds) {
    char digits[48];
    int n = std::snprintf(digits, sizeof digits, "%.1f", seconds);
    buf.append("REWINDING: -");
    // snprintf returns the length it needed, which can exceed the buffer, so at most 47 characters
    // are taken.
    if (n > 0) buf.append(digits, size_t(std::min<int>(n, int(sizeof digits) - 1)));
    buf.push_back('S');
}

std::string_view cachedRewindCounter(std::string_view text) {
    counterCache& c = counters();
    for (const std::string& t : c.texts)
        if (t == text) return t;
    return {};
}

void prepareRewindCounters(std::string& buf) {
    if (buf.capacity() < 32) buf.reserve(32);
    counterCache& c = counters();
    std::call_once(c.filled, [&c] {
        for (int i = 0; i < counterTenths; ++i) appendRewindCounter(c.texts[size_t(i)], double(i) / 10);
    });
}

}  // namespace hw::gameplay
