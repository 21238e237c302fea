/*
 * Packs runs of equal music ticks into fixed-size records and back, and finds the sample for a
 * given tick. Encoder and decoder both refuse empty runs and non-finite values, and musicCursor
 * walks the runs without copying them.
 */
#include "internal/replay/music.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "internal/core/format.hpp"

namespace hw::replay {

namespace {

// Writes the low n bytes of v, lowest first, and advances the caller's pointer; get mirrors it.
// Neither checks bounds, so callers size the buffer first.
void put(uint8_t*& p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) *p++ = uint8_t(v >> (8 * i));
}

uint64_t get(const uint8_t*& p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(*p++) << (8 * i);
    return v;
}

bool sane(const MusicSample& m) {
    return std::isfinite(m.Bass) && std::isfinite(m.Mid) && std::isfinite(m.Treble) && std::isfinite(m.BeatWindow);
}

}  // namespace

uint64_t musicTicks(std::span<const MusicRun> runs) {
    uint64_t n = 0;
    for (const MusicRun& r : runs) n += r.Ticks;
    return n;
}

Result<std::vector<uint8_t>> encodeMusic(std::span<const MusicRun> runs) {
    if (runs.size() > maxMusicBytes / musicRunBytes)
        return Fail(Errorf("encoded music exceeds %d-byte section limit", maxMusicBytes));
    std::vector<uint8_t> out(runs.size() * musicRunBytes);
    uint8_t* p = out.data();
    for (size_t i = 0; i < runs.size(); ++i) {
        const MusicRun& r = runs[i];
        if (r.Ticks == 0) return Fail(Errorf("music run %d: no ticks", i));
        if (!sane(r.Sample)) return Fail(Errorf("music run %d: non-finite sample", i));
        put(p, r.Ticks, 4);
        for (double v : {r.Sample.Bass, r.Sample.Mid, r.Sample.Treble, r.Sample.BeatWindow})
            put(p, std::bit_cast<uint64_t>(v), 8);
        *p++ = r.Sample.Beat ? 1 : 0;
    }
    return out;
}

Result<std::vector<MusicRun>> decodeMusic(std::span<const uint8_t> section) {
    if (section.size() % musicRunBytes != 0)
        return Fail(Errorf("music section of %d bytes is not whole %d-byte runs", section.size(), musicRunBytes));
    std::vector<MusicRun> out;
    out.reserve(section.size() / musicRunBytes);
    const uint8_t* p = section.data();
    uint64_t total = 0;
    for (size_t i = 0; i < section.size() / musicRunBytes; ++i) {
        MusicRun r;
        r.Ticks = uint32_t(get(p, 4));
        double v[4];
        for (double& x : v) x = std::bit_cast<double>(get(p, 8));
        r.Sample = {v[0], v[1], v[2], v[3], false};
        const uint8_t beat = *p++;
        // The cursor needs each run to cover at least one tick.
        if (r.Ticks == 0) return Fail(Errorf("music run %d: no ticks", i));
        if (beat > 1) return Fail(Errorf("music run %d: beat flag %d", i, beat));
        r.Sample.Beat = beat == 1;
        if (!sane(r.Sample)) return Fail(Errorf("music run %d: non-finite sample", i));
        total += r.Ticks;
        // The sum is 64-bit, so it can pass the 32-bit limit without wrapping and be caught here.
        if (total > UINT32_MAX) return Fail(Errorf("music run %d: runs pass tick %d", i, uint64_t(UINT32_MAX)));
        out.push_back(r);
    }
    return out;
}

MusicSample musicCursor::At(uint64_t tick) {
    // With runs of 3 and 2 ticks, ticks 1 to 3 read the first run, 4 and 5 the second, and 6 a
    // default sample. Asking for 2 after 4 is below first, so the walk restarts; tick 0 also
    // restarts it but returns the default sample.
    if (tick < first) idx = 0, first = 1;
    while (idx < runs.size() && tick >= first + runs[idx].Ticks) first += runs[idx++].Ticks;
    if (tick < 1 || idx >= runs.size()) return {};
    return runs[idx].Sample;
}

}  // namespace hw::replay
