#include "internal/replay/floatkernel.hpp"

#include <bit>
#include <cmath>

namespace hw::replay {

uint64_t FloatKernel() {
    // volatile keeps every product and sum a separately rounded double, even
    // where a compiler would contract them.
    volatile double a = 0.9999999, b = 1.0000001, s = 0;
    for (int i = 0; i < 10000; ++i) {
        double oa = a, ob = b, os = s;
        volatile double ba = ob * oa;
        volatile double t1 = ba + 1e-9;
        volatile double hs = os * 0.5;
        volatile double ns = t1 + hs;
        volatile double b1 = ob * 1.0001;
        volatile double a1 = 0.001 * oa;
        volatile double b2 = b1 + a1;
        volatile double nb = std::fmod(static_cast<double>(b2), 1.7) + 0.4;
        volatile double a3 = oa * 0.9997;
        volatile double a4 = a3 + 1e-9;
        volatile double na = std::fmod(static_cast<double>(a4), 1.3) + 0.2;
        s = ns;
        b = nb;
        a = na;
    }
    return std::bit_cast<uint64_t>(static_cast<double>(s));
}

}  // namespace hw::replay
