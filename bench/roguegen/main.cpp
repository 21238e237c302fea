// roguegen: the roguelike battlefield templates without the game.
//
//   roguegen --tape FILE     every template's battlefield on the tape of raw
//                            63-bit draws in FILE (one per line), each from
//                            the tape's start, as JSON lines
//   roguegen --check N       N seeds per template against the level rules
//   roguegen --encounters FILE
//                            a fixed list of fights, one after another on
//                            the tape (the run's layout memory carried
//                            along), each as a JSON line: the battlefield
//                            and its scaling, the waves, the per-wave step
//                            and the boss; a boss generator replays the
//                            tape from its seed modulo the tape's length
//   roguegen --seed S --node N [--archetype A]
//                            the fight of node N of the run started from
//                            seed S (archetype 0 to 4, default 0), as if
//                            entered right after the run's map and its
//                            node modifiers were drawn
//
// Exit status 0, 1 for a broken rule, 2 for bad flags or a bad tape file.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/contracts.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/encounter/bosses.hpp"
#include "internal/rogue/encounter/level_check.hpp"
#include "internal/rogue/encounter/selection.hpp"
#include "internal/rogue/encounter/seed_tape.hpp"
#include "internal/rogue/encounter/templates.hpp"
#include "internal/rogue/encounter/waves.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"

using namespace hw;
using namespace hw::rogue;
using namespace hw::rogue::encounter;

namespace {

// The catalogue in order, then the boss arenas in their table's order.
std::vector<const LevelTemplate*> everyTemplate() {
    // The result points into the two template tables and copies nothing, so it is good only as
    // long as those tables stay in place. Both --check and --tape walk this list, and its order is
    // the order of their output.
    std::vector<const LevelTemplate*> out;
    for (const auto& t : LevelTemplates()) out.push_back(&t);
    for (const auto& [id, t] : BossArenaTemplates()) out.push_back(&t);
    return out;
}

// Writes one point as an array of five numbers. Seventeen significant digits are enough to read a
// double back to the very same value, so two printouts can be compared as text.
void printPoint(const data::PathPoint& p) {
    std::printf("[%.17g,%.17g,%d,%.17g,%.17g]", p.X, p.Y, int(p.Seg), p.CX, p.CY);
}

void printLevel(const LevelTemplate& t, const data::LevelDef& l, int64_t draws) {
    std::printf("{\"name\":\"%s\",\"draws\":%lld,\"paths\":[", t.Name.c_str(), (long long)draws);
    for (size_t i = 0; i < l.Paths.size(); ++i) {
        // The comma goes before each element but the first, so an empty list still prints as a
        // valid pair of brackets.
        std::printf(i ? ",[" : "[");
        for (size_t k = 0; k < l.Paths[i].Points.size(); ++k) {
            if (k) std::printf(",");
            printPoint(l.Paths[i].Points[k]);
        }
        std::printf("]");
    }
    // The single core and the list of cores are separate fields of the level. Both are printed as
    // they stand, so an empty list shows up as [] beside a filled-in core.
    std::printf("],\"core\":");
    printPoint(l.CorePosition);
    std::printf(",\"cores\":[");
    for (size_t i = 0; i < l.CorePositions.size(); ++i) {
        if (i) std::printf(",");
        printPoint(l.CorePositions[i]);
    }
    std::printf("]}\n");
}

// Gives nothing when the file can't be opened or a line is malformed. Blank lines are skipped, and
// a file without numbers gives an empty tape, which is not an error here.
std::optional<std::vector<int64_t>> readTape(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::vector<int64_t> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        int64_t v = 0;
        auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
        // from_chars stops at the first character it can't use, so the test on end is what refuses
        // "12x" or "12 " instead of reading 12. A number too large for 64 bits sets ec, and a
        // negative one can't be a 63-bit draw.
        if (ec != std::errc() || end != line.data() + line.size() || v < 0) return std::nullopt;
        out.push_back(v);
    }
    return out;
}

// Stops at the first level that breaks a rule and returns the exit status 1. The summary line of a
// template is printed only after all its seeds have passed.
int check(int64_t seeds) {
    auto all = everyTemplate();
    for (const LevelTemplate* tp : all) {
        const LevelTemplate& t = *tp;
        double overhang = 0;
        // Starts at the largest value so that the first seed replaces it. This needs at least one
        // seed, which main ensures by refusing counts below 1.
        int64_t fewestSpots = INT64_MAX;
        for (int64_t s = 1; s <= seeds; ++s) {
            // Every template and seed pair starts on a tape of its own, so a reported failure
            // depends on the template and the seed alone, not on the levels built before it.
            data::TapeSource rng(SeedTape(uint64_t(s)));
            auto l = t.Generator(rng);
            // A set result carries the reason for the failure. The measurements below are taken
            // only from levels that passed.
            if (auto why = CheckLevel(l, t.NumPaths)) {
                std::fprintf(stderr, "roguegen: %s, seed %lld: %s\n", t.Name.c_str(), (long long)s, why->c_str());
                return 1;
            }
            overhang = std::max(overhang, CurveOverhang(l));
            fewestSpots = std::min(fewestSpots, CountTowerSpots(l));
        }
        std::printf("%-24s fewest tower spots %4lld, curves reach %5.1f px past the edge at most\n", t.Name.c_str(),
                    (long long)fewestSpots, overhang);
    }
    std::printf("roguegen: %zu templates, %lld seeds each: all pass\n", all.size(), (long long)seeds);
    return 0;
}

// One fight as the roguelike scene builds it on entering the node: the
// battlefield (with the EMP fields of an "emp_lattice" node), the waves
// (reshaped for an elite directive), the per-wave step and the boss.
struct fight {
    int64_t act = 0;
    NodeType kind = NodeType::COMBAT;
    // May be empty, as it is for the bosses in the table of scripted fights.
    std::string role;
    double progress = 0;
    // Borrowed from the map node, which must outlive the fight. Null means there are no anomalies
    // to look through, as in the scripted fights.
    const std::vector<AnomalyInstance>* anomalies = nullptr;
    // Borrowed in the same way. Null leaves the waves of an elite fight as they were generated.
    const EliteDirectiveInstance* directive = nullptr;
};

// Puts a backslash before each quote and backslash so that they don't end or alter the JSON
// string. Other bytes go out unchanged.
void printString(std::string_view s) {
    std::putchar('"');
    for (char c : s) {
        if (c == '"' || c == '\\') std::putchar('\\');
        std::putchar(c);
    }
    std::putchar('"');
}

// Writes the boss as a nested object without a line end, since printFight still has to add the
// draw count and close the line.
void printBoss(const data::EnemyDef& b) {
    std::printf("{\"id\":");
    printString(b.ID);
    std::printf(",\"name\":");
    printString(b.Name);
    std::printf(",\"description\":");
    printString(b.Description);
    std::printf(",\"shape\":%lld,\"color\":[%d,%d,%d,%d],\"glow\":[%d,%d,%d,%d]", (long long)b.Shape, b.Color.R,
                b.Color.G, b.Color.B, b.Color.A, b.GlowColor.R, b.GlowColor.G, b.GlowColor.B, b.GlowColor.A);
    std::printf(",\"size\":%.17g,\"health\":%.17g,\"speed\":%.17g,\"armor\":%.17g", b.Size, b.Health, b.Speed,
                b.Armor);
    std::printf(",\"currency\":%lld,\"score\":%lld,\"cost\":%lld,\"model\":", (long long)b.CurrencyDrop,
                (long long)b.ScoreValue, (long long)b.SpawnCost);
    printString(b.Boss3DShaderID);
    std::printf(",\"minion_interval\":%.17g,\"minion_count\":%lld,\"minions\":[", b.SpawnMinionInterval,
                (long long)b.SpawnMinionCount);
    for (size_t i = 0; i < b.SpawnMinionTypes.size(); ++i) {
        if (i) std::putchar(',');
        printString(b.SpawnMinionTypes[i]);
    }
    const auto& w = b.BossWeakness;
    std::printf("],\"weak_to\":[");
    for (size_t i = 0; i < w.WeakToTowers.size(); ++i) {
        if (i) std::putchar(',');
        printString(w.WeakToTowers[i]);
    }
    // The shield is packed into one array in the order type, duration, cooldown; a reader of the
    // output has to go by position.
    std::printf("],\"weak_mult\":%.17g,\"resistance\":%.17g,\"shield\":[%lld,%.17g,%.17g],\"phases\":[",
                w.WeakDamageMult, w.DamageResistance, (long long)w.ShieldType, w.ShieldDuration, w.ShieldCooldown);
    for (size_t i = 0; i < w.PhaseThresholds.size(); ++i) std::printf(i ? ",%.17g" : "%.17g", w.PhaseThresholds[i]);
    std::printf("]}");
}

// All steps share one generator, so their order is part of the result: level, hazards, waves, then
// boss. An added or moved draw changes everything generated after it. The draws callback returns
// the running total, because the two callers count in different ways.
void printFight(RunState& run, data::RandomSource& rng, const fight& f, const std::function<int64_t()>& draws) {
    // The total keeps growing from fight to fight on the tape, so both counts below are
    // differences from this mark.
    const int64_t before = draws();
    data::LevelDef level = GenerateLevel(rng, f.act, f.kind, &run, f.progress, f.role);
    if (f.anomalies) {
        for (const auto& a : *f.anomalies) {
            // The first match ends the loop, so a second "emp_lattice" entry on the same node
            // would add nothing.
            if (a.ID != "emp_lattice") continue;
            ApplyEMPLatticeHazards(&level, a.ID, &rng, a.Intensity);
            break;
        }
    }
    // Read before the waves are made, so it covers the level and its EMP fields but nothing later.
    const int64_t levelDraws = draws() - before;
    auto waves = GenerateWavesForPathRole(rng, f.act, f.kind, f.role, run.AscensionLevel, f.progress);
    // Both conditions matter: a directive on another kind of fight is ignored, and the scripted
    // elites, which carry none, keep their plain waves.
    if (f.kind == NodeType::ELITE && f.directive) ApplyEliteDirectiveWaves(waves, f.act, f.directive);
    std::printf("{\"act\":%lld,\"kind\":%lld,\"role\":", (long long)f.act, (long long)f.kind);
    printString(f.role);
    std::printf(",\"progress\":%.17g,\"template\":", f.progress);
    // Read after GenerateLevel, which is given the run, as is the layout memory printed further
    // down. Printing either one earlier could show the state left by the previous fight.
    printString(run.LastTemplateName);
    std::printf(",\"level\":{\"name\":");
    printString(level.Name);
    std::printf(",\"currency\":%lld,\"lives\":%lld,\"difficulty\":%.17g,\"paths\":%zu,\"cores\":%zu,"
                "\"hazards\":%zu,\"draws\":%lld}",
                (long long)level.StartingCurrency, (long long)level.StartingLives, level.DifficultyMult,
                level.Paths.size(), level.GetCorePositions().size(), level.Hazards.size(), (long long)levelDraws);
    std::printf(",\"memory\":[");
    for (size_t i = 0; i < run.RecentLayoutTags.size(); ++i) {
        if (i) std::putchar(',');
        printString(run.RecentLayoutTags[i]);
    }
    std::printf("],\"waves\":[");
    for (size_t i = 0; i < waves.size(); ++i) {
        const auto& w = waves[i];
        // The two formats differ only in the leading comma and take the same arguments, so a field
        // added to one must be added to the other.
        std::printf(i ? ",{\"number\":%lld,\"bonus\":%lld,\"spawns\":[" : "{\"number\":%lld,\"bonus\":%lld,\"spawns\":[",
                    (long long)w.Number, (long long)w.BonusCurrency);
        for (size_t k = 0; k < w.Spawns.size(); ++k) {
            const auto& g = w.Spawns[k];
            std::printf(k ? ",[" : "[");
            printString(g.EnemyID);
            std::printf(",%lld,%.17g,%.17g]", (long long)g.Count, g.Delay, g.StartAt);
        }
        std::printf("]}");
    }
    std::printf("],\"step\":%.17g,\"boss\":",
                EncounterWaveDifficultyPerWaveForPathRole(f.act, f.kind, f.role, f.progress));
    // Acts count from 0, so act 3 is the last one. Its boss comes from the archetype and the run's
    // seed without being handed rng, so it adds nothing to this fight's draw count. The bosses of
    // the earlier acts do get rng.
    if (f.kind != NodeType::BOSS) {
        std::printf("null");
    } else if (f.act == 3) {
        printBoss(GenerateArchetypeBoss(run.Archetype, run.Seed));
    } else {
        printBoss(GenerateRogueBoss(rng, f.act, run.Seed));
    }
    // The total for the whole fight, with the level's own draws included.
    std::printf(",\"draws\":%lld}\n", (long long)(draws() - before));
}

// The fights of the tape printout: every act, kind and role, the last act's
// boss on the archetype's arena, the ascension rising through the run.
struct scripted {
    // Counts from 0 to 3, with four fights for each act in the table.
    int64_t act;
    NodeType kind;
    const char* role;
    // The value handed to the level and wave generators; the table uses 0 to 0.9 for ordinary
    // fights and 1 for bosses.
    double progress;
    // Copied into the run before the fight. It is the one field of the run that the loop over the
    // table sets itself.
    int64_t ascension;
};
// The order matters as much as the values: the fights share one tape and one run, so inserting or
// moving a row changes the output of every row after it.
constexpr scripted kFights[] = {
    {0, NodeType::COMBAT, "standard", 0.0, 0}, {0, NodeType::COMBAT, "flood", 0.25, 0},
    {0, NodeType::ELITE, "elite", 0.5, 0},     {0, NodeType::BOSS, "", 1, 0},
    {1, NodeType::COMBAT, "air", 0.2, 5},      {1, NodeType::COMBAT, "zizidu", 0.4, 5},
    {1, NodeType::ELITE, "elite", 0.6, 5},     {1, NodeType::BOSS, "", 1, 5},
    {2, NodeType::COMBAT, "flood", 0.3, 12},   {2, NodeType::COMBAT, "air", 0.5, 12},
    {2, NodeType::COMBAT, "zizidu", 0.7, 12},  {2, NodeType::BOSS, "", 1, 12},
    {3, NodeType::COMBAT, "standard", 0.1, 20}, {3, NodeType::ELITE, "", 0.5, 20},
    {3, NodeType::COMBAT, "flood", 0.9, 20},   {3, NodeType::BOSS, "", 1, 20},
};

int encountersOnTape(const std::vector<int64_t>& tape) {
    // The lambda keeps its own copy of the tape because the installed factory can be called after
    // this function's argument is gone.
    data::SetSimulationRandomFactory([tape](int64_t seed) {
        // A fresh copy for each call, so one rotation never builds on another.
        std::vector<int64_t> rotated = tape;
        if (!rotated.empty()) {
            // The unsigned cast keeps the remainder from going negative for a negative seed. With
            // a tape of 5 words, seed 987654321 gives 1, so that source starts at the second word.
            // The check for an empty tape avoids a division by zero.
            const auto at = std::ptrdiff_t(uint64_t(seed) % uint64_t(rotated.size()));
            std::rotate(rotated.begin(), rotated.begin() + at, rotated.end());
        }
        return std::make_unique<data::TapeSource>(std::move(rotated));
    });
    // One run for all the fights, declared outside the loop so that what one fight leaves in it
    // reaches the next.
    RunState run;
    run.Seed = 987654321;
    run.Archetype = ArchetypeID::STACCATO;
    data::TapeSource rng(tape);
    for (const auto& s : kFights) {
        run.AscensionLevel = s.ascension;
        printFight(run, rng, {s.act, s.kind, s.role, s.progress}, [&] { return rng.Draws(); });
    }
    return 0;
}

// Counts the draws of the run's own generator for the printout.
class countingSource final : public data::RandomSource {
public:
    explicit countingSource(data::RandomSource& inner) : inner(inner) {}
    // Counts one draw per call, even if the inner generator needs several raw words to settle on a
    // value.
    int64_t Intn(int64_t n) override { return ++draws, inner.Intn(n); }
    double Float64() override { return ++draws, inner.Float64(); }
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override {
        // A shuffle of n items makes n - 1 picks, so 5 items count as 4 draws, and none or one
        // item counts as 0.
        draws += n > 1 ? n - 1 : 0;
        inner.Shuffle(n, swap);
    }
    // Borrowed, so the wrapped generator must outlive the counter.
    data::RandomSource& inner;
    int64_t draws = 0;
};

int encounterOfNode(int64_t seed, int64_t nodeID, int64_t archetype) {
    // Comes before the run is created, so that whatever asks for a simulation generator from here
    // on gets the game's own.
    gameplay::InstallSimulationRandom();
    RunState run = NewRunState(seed, ArchetypeID(archetype));
    // The map and then the three modifiers draw from the run's generator in this order. The
    // contracts aren't printed, but leaving out their call would leave the generator at another
    // point and change the fight.
    run.Map = GenerateMap(*run.RNG);
    AssignEliteDirectives(&*run.Map, run.RNG.get(), run.Archetype);
    AssignAnomalies(&*run.Map, run.RNG.get(), run.Archetype);
    AssignContracts(&*run.Map, run.RNG.get(), run.Archetype);
    // A null node covers both a run without a map and an id the map doesn't know.
    const Node* node = run.Map ? run.Map->Find(nodeID) : nullptr;
    if (!node) {
        std::fprintf(stderr, "roguegen: the run of seed %lld has no node %lld\n", (long long)seed, (long long)nodeID);
        return 2;
    }
    if (node->Type != NodeType::COMBAT && node->Type != NodeType::ELITE && node->Type != NodeType::BOSS) {
        std::fprintf(stderr, "roguegen: node %lld is a %s node, not a fight\n", (long long)nodeID,
                     std::string(NodeTypeName(node->Type)).c_str());
        return 2;
    }
    // Wrapped after the map is drawn, so the printed counts start at the fight.
    countingSource rng(*run.RNG);
    // The anomalies and the directive are pointers into the run's map, which has to stay unchanged
    // until printFight returns.
    fight f{node->Act, node->Type, node->PathRole, node->Progress, &node->Anomalies,
            node->EliteDirective ? &*node->EliteDirective : nullptr};
    printFight(run, rng, f, [&] { return rng.draws; });
    return 0;
}

// Accepts a value only if the whole text is a number within lo and hi, both ends included. Empty
// text, trailing characters and overflow all give nothing.
std::optional<int64_t> number(std::string_view v, int64_t lo, int64_t hi) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi) return std::nullopt;
    return n;
}

// Returns the exit status for bad flags, so callers can simply return its result.
int usage() {
    std::fprintf(stderr,
                 "usage: roguegen --tape FILE | --check N | --encounters FILE | --seed S --node N [--archetype A]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 || argc == 7) {
        // Only the archetype starts with a value. A missing seed or node therefore stays empty and
        // is caught after the loop.
        std::optional<int64_t> seed, node, archetype = 0;
        // The pairs may come in any order, and a repeated flag keeps its last value.
        for (int i = 1; i + 1 < argc; i += 2) {
            std::string_view f = argv[i], v = argv[i + 1];
            if (f == "--seed") seed = number(v, INT64_MIN, INT64_MAX);
            else if (f == "--node") node = number(v, 0, INT64_MAX);
            else if (f == "--archetype") archetype = number(v, 0, archetypeCount - 1);
            else return usage();
        }
        // An empty value here is either a missing flag or a number that failed to parse; both end
        // in the usage text.
        if (!seed || !node || !archetype) return usage();
        return encounterOfNode(*seed, *node, *archetype);
    }
    if (argc != 3) return usage();
    std::string_view flag = argv[1], value = argv[2];
    if (flag == "--check") {
        auto n = number(value, 1, 1000000);
        if (!n) return usage();
        return check(*n);
    }
    if (flag != "--tape" && flag != "--encounters") return usage();
    auto tape = readTape(std::string(value));
    if (!tape) {
        std::fprintf(stderr, "roguegen: tape %s: unreadable or not one non-negative integer a line\n", argv[2]);
        return 2;
    }
    if (flag == "--encounters") {
        // A shuffle on words whose high bits are all zero would reject forever.
        if (std::none_of(tape->begin(), tape->end(), [](int64_t w) { return (w >> 31) != 0; })) {
            std::fprintf(stderr, "roguegen: tape %s: the fights need full 63-bit words\n", argv[2]);
            return 2;
        }
        return encountersOnTape(*tape);
    }
    for (const LevelTemplate* t : everyTemplate()) {
        // A new source for each template puts it back at the first word, and makes the draw count
        // its own.
        data::TapeSource rng(*tape);
        auto l = t->Generator(rng);
        printLevel(*t, l, rng.Draws());
    }
    return 0;
}
