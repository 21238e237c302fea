#include "bench/simrun/versus_bot.hpp"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/versus/bot/headless.hpp"

namespace hw::simrun {

namespace {

using versus::versusBotOpponent;

constexpr const char* usage =
    "usage: simrun --versus-bot D [--seed S] [--opponent idle|scripted] [--workers K]\n"
    "       simrun --versus-bot-table\n";

template <class T>
bool parseNumber(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "simrun: %s\n%s", message.c_str(), usage);
    return 2;
}

int playOne(int argc, char** argv) {
    unsigned difficulty = 0;
    uint64_t seed = 1;
    versusBotOpponent opponent = versusBotOpponent::scripted;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (i + 1 >= argc) return fail(Sprintf("%s needs a value", flag));
        const std::string_view v = argv[i + 1];
        if (flag == "--versus-bot") {
            if (!parseNumber(v, difficulty) || difficulty < 1 || difficulty > 5)
                return fail(Sprintf("--versus-bot %q: want a difficulty from 1 to 5", v));
        } else if (flag == "--seed") {
            if (!parseNumber(v, seed)) return fail(Sprintf("--seed %q: want a whole number from 0", v));
        } else if (flag == "--opponent") {
            if (v == "idle") opponent = versusBotOpponent::idle;
            else if (v == "scripted") opponent = versusBotOpponent::scripted;
            else return fail(Sprintf("--opponent %q: want idle or scripted", v));
        } else if (flag == "--workers") {
            // The versus arenas step on the calling thread: any worker count gives the same match.
            unsigned workers = 0;
            if (!parseNumber(v, workers) || workers < 1) return fail(Sprintf("--workers %q: want a count from 1", v));
        } else {
            return fail(Sprintf("unknown flag %s", flag));
        }
    }
    auto o = versus::playVersusBotMatch(uint8_t(difficulty), seed, opponent);
    if (!o) {
        std::fprintf(stderr, "simrun: %s\n", o.error().Message().c_str());
        return 1;
    }
    std::printf("%s\n", versus::versusBotMatchLine(uint8_t(difficulty), seed, opponent, *o).c_str());
    return 0;
}

int table() {
    constexpr uint64_t seeds = 4;
    for (auto opponent : {versusBotOpponent::idle, versusBotOpponent::scripted}) {
        for (uint8_t d = 1; d <= 5; ++d) {
            int wins = 0, draws = 0, losses = 0;
            uint64_t waves = 0;
            for (uint64_t seed = 1; seed <= seeds; ++seed) {
                auto o = versus::playVersusBotMatch(d, seed, opponent);
                if (!o) {
                    std::fprintf(stderr, "simrun: %s\n", o.error().Message().c_str());
                    return 1;
                }
                wins += o->result == 2, losses += o->result == 1, draws += o->result == 3;
                waves += o->waves[1];
            }
            std::printf("%s\n", Sprintf("versus-bot-table opponent=%s difficulty=%d matches=%d wins=%d draws=%d "
                                        "losses=%d mean_waves=%.2f",
                                        opponent == versusBotOpponent::idle ? "idle" : "scripted", d, seeds, wins,
                                        draws, losses, double(waves) / double(seeds))
                                    .c_str());
        }
    }
    return 0;
}

}  // namespace

bool runVersusBotOption(int argc, char** argv, int& code) {
    if (argc < 2) return false;
    const std::string_view first = argv[1];
    if (first != "--versus-bot" && first != "--versus-bot-table") return false;
    data::Init();
    if (first == "--versus-bot-table") code = argc == 2 ? table() : fail("--versus-bot-table takes no other flag");
    else code = playOne(argc, argv);
    return true;
}

}  // namespace hw::simrun
