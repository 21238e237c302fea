// Writes a versus recording for the end-to-end journeys: seat 0 places one
// tower early and both seats idle after, until a core falls or the tick
// limit ends the session; or, with --bot, a match the bot plays in lockstep
// against an idle seat 0 to its result.
// Usage: hw_versus_recording_writer <out.hwrp> [max ticks, 20000 by default]
//        hw_versus_recording_writer --bot <difficulty 1-5> <out.hwrp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "internal/data/data.hpp"
#include "internal/versus/bot/lockstep_match.hpp"
#include "internal/versus/present/playback/fixture.hpp"

namespace {

using hw::Result;

// The bot's match as its file: played to the result, or failed.
Result<std::vector<uint8_t>> botRecording(uint8_t difficulty) {
    std::vector<uint8_t> file;
    hw::versus::versusRuntimeServices s;
    s.save = [&file](int64_t, std::vector<uint8_t> bytes, int64_t) { file = std::move(bytes); };
    hw::versus::versusLockstepBotMatchConfig c;
    c.seed = 0x5eed0000u + difficulty;
    c.difficulty = difficulty;
    c.playerID = "p0";
    c.playerName = "Ada";
    c.gameVersion = "test";
    auto m = hw::versus::versusLockstepBotMatch::New(c, s);
    if (!m) return hw::Fail(m.error());
    const uint64_t cap = hw::versus::DefaultVersusRules().MatchCapTicks;
    for (uint64_t t = 0; t < cap && !(*m)->Over(); ++t)
        if (auto r = (*m)->Step({}); !r) return hw::Fail(r.error());
    (*m)->Finish();
    if (file.empty()) return hw::Fail(hw::Error("the match left no recording"));
    return file;
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s <out.hwrp> [max ticks]\n       %s --bot <difficulty 1-5> <out.hwrp>\n", self,
                 self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(argv[0]);
    hw::data::Init();
    namespace fx = hw::versus::playback_testing;
    const char* outPath = argv[1];
    std::vector<uint8_t> bytes;
    if (std::strcmp(argv[1], "--bot") == 0) {
        if (argc != 4) return usage(argv[0]);
        const int difficulty = std::atoi(argv[2]);
        if (difficulty < 1 || difficulty > 5) {
            std::fprintf(stderr, "difficulty must be 1 to 5, got %s\n", argv[2]);
            return 2;
        }
        outPath = argv[3];
        auto rec = botRecording(uint8_t(difficulty));
        if (!rec) {
            std::fprintf(stderr, "bot match: %s\n", rec.error().Message().c_str());
            return 1;
        }
        bytes = std::move(*rec);
    } else {
        char* end = nullptr;
        const unsigned long long ticks = argc > 2 ? std::strtoull(argv[2], &end, 10) : 20000;
        if (argc > 2 && (end == argv[2] || *end != 0 || ticks == 0 || ticks > 90000)) {
            std::fprintf(stderr, "max ticks must be 1 to 90000, got %s\n", argv[2]);
            return 2;
        }
        auto rec = fx::recordFixture(ticks, fx::placeNear(900, 420));
        if (!rec) {
            std::fprintf(stderr, "record: %s\n", rec.error().Message().c_str());
            return 1;
        }
        bytes = std::move(rec->Bytes);
    }
    auto parsed = hw::replay::ParseVersusReplay(bytes);
    if (!parsed) {
        std::fprintf(stderr, "the recording does not read back: %s\n", parsed.error().Message().c_str());
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "write %s failed\n", outPath);
        return 1;
    }
    const auto& s = parsed->Summary;
    std::printf("versus recording: %zu bytes, end tick %llu, outcome %d, end reason %d\n", bytes.size(),
                (unsigned long long)s.EndTick, int(s.Outcome), int(s.EndReason));
    return 0;
}
