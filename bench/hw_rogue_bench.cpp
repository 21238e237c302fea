/*
 * Measures what a roguelike run costs to turn into save data, to encode inside a whole profile,
 * and to fold its relics and cards into modifiers. Each benchmark builds the same synthetic run
 * with largestRun before it reads the allocation counter, so building the run stays out of the
 * reported figures. The counter is shared by the whole process, and each result is the difference
 * between two readings divided by the iterations.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/save/encoder.hpp"
#include "internal/save/manager.hpp"

// Counts every allocation of the process, to report allocations per call.
namespace {
hw::testing::AllocationCounter allocations(false);
}  // namespace

namespace {

using namespace hw;
using namespace hw::rogue;

// A run on the largest map the act table allows: every row at its widest
// (219 nodes), two links per node, and modifiers on every fight.
RunState largestRun() {
    RunState r;
    r.Seed = 1765789012345678901;
    NodeMap& m = r.Map.emplace();
    // Numbering continues across the acts, so an ID is unique in the whole map and not just within
    // its act.
    int64_t id = 0;
    for (int64_t a = 0; a < 4; ++a) {
        const ActRow& s = actTable[size_t(a)];
        Act& act = m.Acts[size_t(a)];
        // The upper bound is inclusive: rows 0 to Rows - 1 hold ordinary fights, and the extra row
        // at index Rows holds the single boss.
        for (int64_t row = 0; row <= s.Rows; ++row) {
            int64_t width = row == s.Rows ? 1 : s.MaxWidth;
            // The reference is taken anew for each row, since adding the next row may move the
            // earlier ones.
            auto& ids = act.Rows.emplace_back();
            for (int64_t c = 0; c < width; ++c) {
                Node n;
                n.ID = id++;
                n.Act = a, n.Row = row, n.Col = c;
                n.Type = row == s.Rows ? NodeType::BOSS : (c == 1 ? NodeType::ELITE : NodeType::COMBAT);
                // Scales ordinary rows from 0 to 1: with 10 rows, row 0 gives 0, row 3 gives 3/9
                // and row 9 gives 1. This needs at least two rows, or the divisor would be zero.
                n.Progress = row == s.Rows ? 1 : double(row) / double(s.Rows - 1);
                n.PathRole = NormalizePathRole(n.Type, c == 2 ? "flood" : "");
                if (n.Type == NodeType::ELITE) n.EliteDirective = EliteDirectiveInstance{"command_stack", 1.18};
                n.Anomalies = {{"credit_siphon", 0.0733}};
                n.Contracts = {{"hardened_shell", 0.18, 53}};
                // The ID is noted before the node is moved into the map on the next statement.
                ids.push_back(n.ID);
                m.Insert(std::move(n));
            }
        }
        act.BossNode = act.Rows.back().front();
        // Linking waits until the act's rows are complete, because both ends of a link are looked
        // up in the map. Comparing row + 1 avoids subtracting from an unsigned size.
        for (size_t row = 0; row + 1 < act.Rows.size(); ++row)
            for (size_t c = 0; c < act.Rows[row].size(); ++c) {
                const auto& next = act.Rows[row + 1];
                // Links to the same column and the one after it, wrapping at the end: column 4
                // above a row of five links to columns 4 and 0.
                for (size_t k : {c % next.size(), (c + 1) % next.size()}) {
                    Node* p = m.Find(act.Rows[row][c]);
                    // Above the boss row both candidates are column 0, so the second is dropped
                    // and the node keeps one link.
                    if (std::find(p->Children.begin(), p->Children.end(), next[k]) != p->Children.end()) continue;
                    p->Children.push_back(next[k]);
                    // Every link is stored at both ends and the two lists must stay in step.
                    m.Find(next[k])->Parents.push_back(p->ID);
                }
            }
    }
    // The counter now stands one past the last ID used, so nodes added later cannot collide.
    m.SetNextID(id);
    r.Towers = {"pulse", "beam", "rapid", "splash", "tesla", "hero_overture"};
    for (const auto& t : r.Towers) r.Skills[t] = {t + "_dmg_1", t + "_dmg_2"};
    for (const Relic& rel : AllRelics()) r.Relics.emplace_back(rel.ID);
    for (const RogueCard& c : AllCards())
        if (c.Archetype == ArchetypeID::OVERTURE) r.Cards.emplace_back(c.ID);
    r.Mutations = {{"pulse", 3}, {"beam", 6}};
    return r;
}

void BM_RunToSaveData(benchmark::State& state) {
    RunState run = largestRun();
    // Read after the run is built; kAvgIterations later divides the difference by the number of
    // iterations.
    uint64_t before = allocations.Count();
    for (auto _ : state) {
        auto rec = run.ToSaveData();
        benchmark::DoNotOptimize(rec);
    }
    state.counters["nodes"] = double(run.Map->Size());
    state.counters["allocs_per_call"] =
        benchmark::Counter(double(allocations.Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RunToSaveData);

// The save the scene makes after every step: the run half of the record,
// then the profile that holds it, encoded.
void BM_SaveLargestRunThroughProfile(benchmark::State& state) {
    RunState run = largestRun();
    save::PlayerData p = save::defaultPlayerData();
    // The run is put in place before prepare, so the encoder is prepared with a profile that
    // already carries it.
    p.ActiveRogueRun = run.ToSaveData();
    save::profileEncoder e = save::newProfileEncoder();
    e.prepare(&p);
    uint64_t before = allocations.Count();
    size_t bytes = 0;
    for (auto _ : state) {
        // Repeated inside the loop so that the time and allocations cover both the conversion and
        // the encoding of each save.
        p.ActiveRogueRun = run.ToSaveData();
        auto out = e.encode(&p);
        bytes = out->size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["allocs_per_save"] =
        benchmark::Counter(double(allocations.Count() - before), benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SaveLargestRunThroughProfile);

void BM_RelicFold(benchmark::State& state) {
    RunState run = largestRun();  // all 82 relics
    uint64_t before = allocations.Count();
    for (auto _ : state) benchmark::DoNotOptimize(ComputeRelicMods(run.Relics));
    state.counters["relics"] = double(run.Relics.size());
    state.counters["allocs_per_call"] =
        benchmark::Counter(double(allocations.Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RelicFold);

void BM_CardFold(benchmark::State& state) {
    RunState run = largestRun();  // the 40 cards of one archetype
    uint64_t before = allocations.Count();
    for (auto _ : state) benchmark::DoNotOptimize(ComputeCardMods(run.Cards));
    state.counters["cards"] = double(run.Cards.size());
    state.counters["allocs_per_call"] =
        benchmark::Counter(double(allocations.Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CardFold);

}  // namespace
