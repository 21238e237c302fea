// Writes a versus recording for the end-to-end journeys: seat 0 places one
// tower early and both seats idle after, until a core falls or the tick
// limit ends the session.
// Usage: hw_versus_recording_writer <out.hwrp> [max ticks, 20000 by default]

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "internal/data/data.hpp"
#include "internal/versus/present/playback/fixture.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.hwrp> [max ticks]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long long ticks = argc > 2 ? std::strtoull(argv[2], &end, 10) : 20000;
    if (argc > 2 && (end == argv[2] || *end != 0 || ticks == 0 || ticks > 90000)) {
        std::fprintf(stderr, "max ticks must be 1 to 90000, got %s\n", argv[2]);
        return 2;
    }
    hw::data::Init();
    namespace fx = hw::versus::playback_testing;
    auto rec = fx::recordFixture(ticks, fx::placeNear(900, 420));
    if (!rec) {
        std::fprintf(stderr, "record: %s\n", rec.error().Message().c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(rec->Bytes.data()), std::streamsize(rec->Bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "write %s failed\n", argv[1]);
        return 1;
    }
    const auto& s = rec->Replay.Summary;
    std::printf("versus recording: %zu bytes, end tick %llu, outcome %d, end reason %d\n", rec->Bytes.size(),
                (unsigned long long)s.EndTick, int(s.Outcome), int(s.EndReason));
    return 0;
}
