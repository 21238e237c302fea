/*
 * Turns a seed into a repeatable stream and narrows it to ranges and fractions. Seed fills the
 * state, and every draw then goes through Uint64, which changes it. Draws that are rejected use up
 * state too, so the order and kind of calls decide all later results.
 */
#include "internal/scenes/gameplay/world/rand.hpp"

#include "internal/core/panic.hpp"

namespace hw::gameplay {

namespace {

constexpr int32_t int32max = 0x7fffffff;

// x = 48271 * x mod (2^31 - 1), by Schrage's method so nothing overflows.
int32_t seedrand(int32_t x) {
    // a * q + r equals 2^31 - 1, which keeps both products below within 32 bits.
    constexpr int32_t a = 48271, q = 44488, r = 3399;
    int32_t hi = x / q;
    int32_t lo = x % q;
    x = a * lo - r * hi;
    if (x < 0) x += int32max;
    return x;
}

// A fixed table of 607 words mixed into the seeded state, so that nearby
// seeds do not start from nearby words. Built once from a constant.
struct cookedTable {
    std::array<uint64_t, 607> words{};
    constexpr cookedTable() {
        uint64_t z = 0x48414c4359574152ULL;
        for (auto& w : words) {
            z += 0x9e3779b97f4a7c15ULL;
            uint64_t x = z;
            x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
            x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
            w = x ^ (x >> 31);
        }
    }
};
constexpr cookedTable cooked{};

}  // namespace

void Rand::Seed(int64_t seed) {
    tapPos = 0;
    feedPos = len - tap;
    seed = seed % int32max;
    if (seed < 0) seed += int32max;
    // Zero would stay zero through every seedrand step. Seeds that differ by a multiple of 2^31 -
    // 1 give the same stream.
    if (seed == 0) seed = 89482311;
    int32_t x = int32_t(seed);
    // The first 20 rounds only advance x. Each word then takes three draws, shifted by 40, 20 and
    // 0 bits.
    for (int i = -20; i < len; ++i) {
        x = seedrand(x);
        if (i >= 0) {
            uint64_t u = uint64_t(int64_t(x)) << 40;
            x = seedrand(x);
            u ^= uint64_t(int64_t(x)) << 20;
            x = seedrand(x);
            u ^= uint64_t(int64_t(x));
            u ^= cooked.words[size_t(i)];
            vec[size_t(i)] = u;
        }
    }
}

uint64_t Rand::Uint64() {
    // Both positions walk down and wrap from 0 to 606, so they keep their distance; the sum wraps
    // modulo 2^64.
    if (--tapPos < 0) tapPos += len;
    if (--feedPos < 0) feedPos += len;
    uint64_t x = vec[size_t(feedPos)] + vec[size_t(tapPos)];
    vec[size_t(feedPos)] = x;
    return x;
}

int64_t Rand::Int63n(int64_t n) {
    if (n <= 0) hw::panicf("gameplay: invalid argument to Int63n");
    if ((n & (n - 1)) == 0) return Int63() & (n - 1);
    int64_t max = int64_t((uint64_t(1) << 63) - 1 - (uint64_t(1) << 63) % uint64_t(n));
    int64_t v = Int63();
    while (v > max) v = Int63();
    return v % n;
}

int32_t Rand::Int31n(int32_t n) {
    if (n <= 0) hw::panicf("gameplay: invalid argument to Int31n");
    if ((n & (n - 1)) == 0) return Int31() & (n - 1);
    // Draws past the last whole multiple of n are rejected to keep the remainder even: for n = 10,
    // max is 2147483639.
    int32_t max = int32_t((uint32_t(1) << 31) - 1 - (uint32_t(1) << 31) % uint32_t(n));
    int32_t v = Int31();
    while (v > max) v = Int31();
    return v % n;
}

int64_t Rand::Intn(int64_t n) {
    if (n <= 0) hw::panicf("gameplay: invalid argument to Intn");
    if (n <= int32max) return Int31n(int32_t(n));
    return Int63n(n);
}

int32_t Rand::int31nFast(int32_t n) {
    uint32_t v = Uint32();
    uint64_t prod = uint64_t(v) * uint64_t(uint32_t(n));
    uint32_t low = uint32_t(prod);
    if (low < uint32_t(n)) {
        // This is 2^32 mod n, the number of low values to reject: 4 for n = 6. The division is
        // reached only when low is below n.
        uint32_t thresh = uint32_t(-n) % uint32_t(n);
        while (low < thresh) {
            v = Uint32();
            prod = uint64_t(v) * uint64_t(uint32_t(n));
            low = uint32_t(prod);
        }
    }
    return int32_t(prod >> 32);
}

double Rand::Float64() {
    for (;;) {
        double f = double(Int63()) * 1.0842021724855044e-19;
        if (f != 1.0) return f;
    }
}

}  // namespace hw::gameplay
