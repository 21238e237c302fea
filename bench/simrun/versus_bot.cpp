/*
 * Recognises simrun's two versus options, parses their flags and plays headless bot matches.
 * runVersusBotOption looks at the first argument, loads the game data and hands over to playOne
 * for a single match or to table for the whole grid. Both turn their flags into checked numbers
 * before any match starts, and both report through the exit code: 0 for success, 1 for a match
 * that failed, 2 for bad usage. Results go to stdout and errors to stderr.
 */
#include "bench/simrun/versus_bot.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <optional>
#include <thread>
#include <vector>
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
    "usage: simrun --versus-bot D [--seed S] [--opponent idle|scripted|expert|easiest] [--trace]\n"
    "           one headless match of the bot at difficulty D against seat 0, as one result line\n"
    "           (--trace: one checksum line per tick before it)\n"
    "       simrun --versus-bot-table [--seeds N] [--workers K]\n"
    "           the bot's record at every difficulty against every seat 0; K workers play the matches\n";

// Accepts the text only if all of it is one number that fits T. For an unsigned T, "12" passes,
// while "12x" stops before the end and "", "-1", "+1" and an overflowing value give an error code.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Returns the usage exit code, so a parser can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "simrun: %s\n%s", message.c_str(), usage);
    return 2;
}

int playOne(int argc, char** argv) {
    // Zero is outside the accepted range but never reaches the match: the caller comes here only
    // when argv[1] is --versus-bot, so the first pass of the loop must set a difficulty from 1 to
    // 5 or fail.
    unsigned difficulty = 0;
    uint64_t seed = 1;
    versusBotOpponent opponent = versusBotOpponent::scripted;
    bool trace = false;
    std::vector<std::string_view> seen;
    // Steps over a flag and its value together. For "--versus-bot 3 --trace --seed 7", i goes 1,
    // 3, then 4, because --trace takes back one of the two steps.
    for (int i = 1; i < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (flag != "--versus-bot" && flag != "--seed" && flag != "--opponent" && flag != "--workers" && flag != "--trace")
            return fail(Sprintf("unknown flag %s", flag));
        // A repeated flag is an error rather than the last one winning. The views point into argv,
        // which outlives them.
        if (std::find(seen.begin(), seen.end(), flag) != seen.end()) return fail(Sprintf("flag %s given twice", flag));
        seen.push_back(flag);
        if (flag == "--trace") {
            trace = true;
            --i;  // it takes no value
            continue;
        }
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
            else if (v == "expert") opponent = versusBotOpponent::expert;
            else if (v == "easiest") opponent = versusBotOpponent::easiest;
            else return fail(Sprintf("--opponent %q: want idle, scripted, expert or easiest", v));
        } else if (flag == "--workers") {
            // One match is one engine stepping on the calling thread: workers would change nothing.
            return fail("--workers: one versus match plays on one thread; --versus-bot-table shares its matches among workers");
        } else {
            return fail(Sprintf("unknown flag %s", flag));
        }
    }
    // Tens of thousands of lines: written in large blocks, which a pipe
    // under Wine takes many times faster than line by line.
    if (trace) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    // Each tick's line: the first 8 bytes of the match's digest.
    auto each = [](uint64_t tick, const versus::Digest& d) {
        // Eight bytes at two hex digits each make a checksum of 16 digits, leading zeros kept.
        std::printf("{\"tick\":%llu,\"checksum\":\"%02x%02x%02x%02x%02x%02x%02x%02x\"}\n",
                    static_cast<unsigned long long>(tick), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    };
    // Trace lines are printed while the match runs, so they precede the result line and may
    // already be out when the match fails. Without --trace the callback is an empty function.
    auto o = versus::playVersusBotMatch(uint8_t(difficulty), seed, opponent,
                                        trace ? std::function<void(uint64_t, const versus::Digest&)>(each) : nullptr);
    if (!o) {
        std::fprintf(stderr, "simrun: %s\n", o.error().Message().c_str());
        return 1;
    }
    std::printf("%s\n", versus::versusBotMatchLine(uint8_t(difficulty), seed, opponent, *o).c_str());
    return 0;
}

// Every difficulty against every opponent over seeds 1..N. Matches are
// apart, so workers play them side by side; the lines come out in the same
// order whatever the count.
int table(int argc, char** argv) {
    uint64_t seeds = 20;
    unsigned workers = 1;
    std::vector<std::string_view> seen;
    // Starts at 2 because argv[1] is the table option itself. Every flag here takes a value, so
    // the step is always two.
    for (int i = 2; i < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (flag != "--seeds" && flag != "--workers") return fail(Sprintf("--versus-bot-table: unknown flag %s", flag));
        if (std::find(seen.begin(), seen.end(), flag) != seen.end()) return fail(Sprintf("flag %s given twice", flag));
        seen.push_back(flag);
        if (i + 1 >= argc) return fail(Sprintf("%s needs a value", flag));
        const std::string_view v = argv[i + 1];
        if (flag == "--seeds") {
            if (!parseNumber(v, seeds) || seeds < 1 || seeds > 1000) return fail(Sprintf("--seeds %q: want a count from 1 to 1000", v));
        } else if (flag == "--workers") {
            if (!parseNumber(v, workers) || workers < 1 || workers > 64) return fail(Sprintf("--workers %q: want a count from 1 to 64", v));
        } else {
            return fail(Sprintf("--versus-bot-table: unknown flag %s", flag));
        }
    }
    constexpr versusBotOpponent opponents[] = {versusBotOpponent::idle, versusBotOpponent::scripted,
                                               versusBotOpponent::expert, versusBotOpponent::easiest};
    // One match: its inputs, then either its outcome or the error text. An empty outcome is what
    // marks a failure when the results are summed.
    struct job {
        versusBotOpponent opponent;
        uint8_t difficulty;
        uint64_t seed;
        std::optional<versus::versusBotMatchOutcome> outcome;
        std::string error;
    };
    // Seeds vary fastest, then difficulty, then opponent, so each run of `seeds` jobs is one table
    // line. With 20 seeds there are 400 jobs and 20 lines; expert is opponent index 2, so its
    // difficulty 3 starts at (2 * 5 + 2) * 20 = 240.
    std::vector<job> jobs;
    for (auto opponent : opponents)
        for (uint8_t d = 1; d <= 5; ++d)
            for (uint64_t seed = 1; seed <= seeds; ++seed) jobs.push_back({opponent, d, seed, std::nullopt, {}});
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to one worker only. The vector no longer grows
        // once the threads run, and each worker writes only to the jobs it took, so the results
        // need no lock.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            auto o = versus::playVersusBotMatch(jobs[i].difficulty, jobs[i].seed, jobs[i].opponent);
            if (o) jobs[i].outcome = *o;
            else jobs[i].error = o.error().Message();
        }
    };
    std::vector<std::thread> pool;
    // The calling thread is a worker too: 4 workers means 3 new threads, and 1 means none. The
    // joins must come before the outcomes are read below.
    for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    for (size_t at = 0; at < jobs.size(); at += seeds) {
        int wins = 0, draws = 0, losses = 0;
        uint64_t waves = 0, opponentWaves = 0, stall = 0;
        for (size_t i = at; i < at + seeds; ++i) {
            // Reports the first failure in job order, whichever worker met one first. Lines of
            // earlier blocks are already printed by then.
            if (!jobs[i].outcome) {
                std::fprintf(stderr, "simrun: %s\n", jobs[i].error.c_str());
                return 1;
            }
            const auto& o = *jobs[i].outcome;
            // Counted from the bot's side, which is seat 1: result 2 is a win, 1 a loss and 3 a
            // draw. Each comparison adds 0 or 1.
            wins += o.result == 2, losses += o.result == 1, draws += o.result == 3;
            waves += o.waves[1], opponentWaves += o.waves[0];
            // The worst stall of the block, not a mean, so one stuck match still shows.
            stall = std::max(stall, o.longestStall);
        }
        std::printf("%s\n", Sprintf("versus-bot-table opponent=%s difficulty=%d matches=%d wins=%d draws=%d "
                                    "losses=%d mean_waves=%.2f opponent_waves=%.2f longest_stall=%d",
                                    versus::versusBotOpponentName(jobs[at].opponent), jobs[at].difficulty, seeds,
                                    wins, draws, losses, double(waves) / double(seeds),
                                    double(opponentWaves) / double(seeds), stall)
                                .c_str());
    }
    return 0;
}

}  // namespace

// Returns false without touching code or loading data when argv[1] is neither option, leaving the
// arguments to the caller.
bool runVersusBotOption(int argc, char** argv, int& code) {
    if (argc < 2) return false;
    const std::string_view first = argv[1];
    if (first != "--versus-bot" && first != "--versus-bot-table") return false;
    data::Init();
    if (first == "--versus-bot-table") code = table(argc, argv);
    else code = playOne(argc, argv);
    return true;
}

}  // namespace hw::simrun
