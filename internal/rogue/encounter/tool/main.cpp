// roguegen: the roguelike battlefield templates without the game.
//
//   roguegen --tape FILE     every template's battlefield on the tape of raw
//                            63-bit draws in FILE (one per line), each from
//                            the tape's start, as JSON lines
//   roguegen --check N       N seeds per template against the level rules
//
// Exit status 0, 1 for a broken rule, 2 for bad flags or a bad tape file.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/rogue/encounter/level_check.hpp"
#include "internal/rogue/encounter/templates.hpp"

using namespace hw;
using namespace hw::rogue::encounter;

namespace {

// The catalogue in order, then the boss arenas in their table's order.
std::vector<const LevelTemplate*> everyTemplate() {
    // Holds pointers into the two tables, not copies, so both tables must outlive the result.
    std::vector<const LevelTemplate*> out;
    for (const auto& t : LevelTemplates()) out.push_back(&t);
    for (const auto& [id, t] : BossArenaTemplates()) out.push_back(&t);
    return out;
}

// Raw words for a seed (splitmix64), enough for any template without wrapping.
std::vector<int64_t> seedTape(int64_t seed) {
    uint64_t x = uint64_t(seed);
    std::vector<int64_t> out(512);
    for (auto& w : out) {
        // The state moves on by a fixed step for each word and the mixing works on a copy. Mixing
        // x itself would change every later word of the tape.
        uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        // The shift leaves 63 bits, so words are never negative, the same range that readTape
        // accepts.
        w = int64_t((z ^ (z >> 31)) >> 1);
    }
    return out;
}

void printPoint(const data::PathPoint& p) {
    // 17 significant digits are enough to read back exactly the same double, so two outputs can be
    // compared as text.
    std::printf("[%.17g,%.17g,%d,%.17g,%.17g]", p.X, p.Y, int(p.Seg), p.CX, p.CY);
}

void printLevel(const LevelTemplate& t, const data::LevelDef& l, int64_t draws) {
    // The name goes out without JSON escaping, so template names must not contain quotes or
    // backslashes.
    std::printf("{\"name\":\"%s\",\"draws\":%lld,\"paths\":[", t.Name.c_str(), (long long)draws);
    for (size_t i = 0; i < l.Paths.size(); ++i) {
        std::printf(i ? ",[" : "[");
        for (size_t k = 0; k < l.Paths[i].Points.size(); ++k) {
            if (k) std::printf(",");
            printPoint(l.Paths[i].Points[k]);
        }
        std::printf("]");
    }
    std::printf("],\"core\":");
    // Both forms are always written. A level built by oneCore has an empty cores list, while one
    // built by manyCores has a default point as its core, so a reader should look at cores first.
    printPoint(l.CorePosition);
    std::printf(",\"cores\":[");
    for (size_t i = 0; i < l.CorePositions.size(); ++i) {
        if (i) std::printf(",");
        printPoint(l.CorePositions[i]);
    }
    std::printf("]}\n");
}

// One bad line rejects the whole file, but an empty file gives an empty tape, which is not an
// error.
std::optional<std::vector<int64_t>> readTape(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::vector<int64_t> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        int64_t v = 0;
        auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
        // The number must fill the line: "12x" parses as 12 but stops early and is refused, as are
        // a trailing space, a value too large for int64_t and a negative one.
        if (ec != std::errc() || end != line.data() + line.size() || v < 0) return std::nullopt;
        out.push_back(v);
    }
    return out;
}

// Stops at the first broken rule, so the closing line is only printed when every template passed
// with every seed.
int check(int64_t seeds) {
    auto all = everyTemplate();
    for (const LevelTemplate* tp : all) {
        const LevelTemplate& t = *tp;
        double overhang = 0;
        // Starts at the largest value so that the first level replaces it; with no seeds it would
        // be printed as it is, which main prevents by requiring at least one.
        int64_t fewestSpots = INT64_MAX;
        for (int64_t s = 1; s <= seeds; ++s) {
            data::TapeSource rng(seedTape(s));
            auto l = t.Generator(rng);
            if (auto why = CheckLevel(l, t.NumPaths)) {
                std::fprintf(stderr, "roguegen: %s, seed %lld: %s\n", t.Name.c_str(), (long long)s, why->c_str());
                return 1;
            }
            // Both figures are extremes over all seeds of one template: the largest overhang and
            // the smallest count.
            overhang = std::max(overhang, CurveOverhang(l));
            fewestSpots = std::min(fewestSpots, CountTowerSpots(l));
        }
        std::printf("%-24s fewest tower spots %4lld, curves reach %5.1f px past the edge at most\n", t.Name.c_str(),
                    (long long)fewestSpots, overhang);
    }
    std::printf("roguegen: %zu templates, %lld seeds each: all pass\n", all.size(), (long long)seeds);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: roguegen --tape FILE | --check N\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    std::string_view flag = argv[1], value = argv[2];
    if (flag == "--check") {
        int64_t n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole argument must be a number from 1 to 1000000; anything else gets the usage text
        // and status 2.
        if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 1000000) return usage();
        return check(n);
    }
    if (flag != "--tape") return usage();
    auto tape = readTape(std::string(value));
    if (!tape) {
        std::fprintf(stderr, "roguegen: tape %s: unreadable or not one non-negative integer a line\n", argv[2]);
        return 2;
    }
    for (const LevelTemplate* t : everyTemplate()) {
        data::TapeSource rng(*tape);
        auto l = t->Generator(rng);
        printLevel(*t, l, rng.Draws());
    }
    return 0;
}
