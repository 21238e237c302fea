/*
 * Measures saving and loading of player profiles: a large but realistic one in both directions,
 * and two inputs at the size limit that only the decoder sees. largeProfile fills the record that
 * the first two benchmarks share, one encoding it repeatedly and the other encoding it once and
 * decoding the text repeatedly. Preparation is finished before the allocation counter is first
 * read, so the reported averages belong to the loop. The limit cases build their text directly and
 * report only time and throughput.
 */
#include <string>

#include <benchmark/benchmark.h>

#include "internal/core/testing/alloc_counter.hpp"

#include "internal/save/decode.hpp"
#include "internal/save/encoder.hpp"
#include "internal/save/manager.hpp"

// Counts every allocation of the process, to report allocations per save.
namespace {
hw::testing::AllocationCounter allocations(false);
}  // namespace

namespace {

using namespace hw::save;

// A profile with every map that play fills holding as many keys as the
// capacity reservation makes room for, and a long roguelike run.
PlayerData largeProfile() {
    PlayerData p = defaultPlayerData();
    // This member is dereferenced further down, so it needs a value first. Those used without such
    // a step rely on defaultPlayerData having created them.
    p.SeenCorruptions.emplace();
    // Builds distinct keys from a prefix and an index, such as "hero_3".
    auto id = [](const char* prefix, int i) { return std::string(prefix) + std::to_string(i); };
    for (int i = 0; i < 32; ++i) (*p.SeenEnemies)[id("enemy_", i)] = true;
    for (int i = 0; i < 32; ++i) (*p.SeenEnemies)[id("enemy_intro_", i)] = true;
    for (int i = 1; i <= 17; ++i) (*p.HeardMusic)[i] = true;
    for (int i = 0; i < 200; ++i) (*p.SeenTransmissions)[id("transmission_", i)] = true;
    for (int i = 0; i < 50; ++i) {
        (*p.SeenSynergies)[id("synergy_", i)] = true;
        (*p.SynergyXP)[id("synergy_", i)] = i * 25;
        (*p.SynergyPlusSeen)[id("synergy_", i)] = true;
        // Created on the first pass only; emplacing again would throw away the keys added so far.
        if (!p.EvolutionRewardsProcessed) p.EvolutionRewardsProcessed.emplace();
        (*p.EvolutionRewardsProcessed)[id("synergy_", i)] = true;
    }
    for (int i = 0; i < 16; ++i) (*p.SeenCorruptions)[id("corruption_", i)] = true;
    for (int i = 0; i < 33; ++i) (*p.StarUpgrades)[id("star_up_", i)] = true;
    for (int i = 0; i < 62; ++i) {
        (*p.Achievements)[id("achievement_", i)] = true;
        (*p.AchievementProgress)[id("achievement_", i)] = i;
    }
    for (int l = 1; l <= 75; ++l) {
        (*p.CompletedLevels)[l] = true;
        (*p.HighScores)[l] = l * 1000;
        (*p.StarRatings)[l] = 3;
        // Packs level and difficulty into one key without overlap: level 1 uses 4 to 7, level 2
        // uses 8 to 11 and level 75 ends at 303, which makes 300 entries.
        for (int t = 0; t < 4; ++t) (*p.DifficultyHighScores)[l * 4 + t] = l * 900 + t;
    }
    p.HeroXP.emplace();
    for (int i = 0; i < 5; ++i) (*p.HeroXP)[id("hero_", i)] = 40000;
    std::vector<RogueRunRecord> history(50);
    for (auto& r : history) {
        r.Score = 123456;
        r.DurationSec = 1834;
        r.Towers = std::vector<std::string>{"pulse", "missile", "tesla", "hero_adagio"};
    }
    p.RogueRunHistory = history;
    RogueSaveData run;
    run.Seed = 1765789012345678901;
    run.EMDamageMult = 1.26;
    run.Map.emplace();
    std::vector<SavedNode> nodes(219);
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].ID = static_cast<int64_t>(i);
        // Cycles through ten values from 0 to 1: node 19 gives 9 / 9 = 1 and node 20 starts again
        // at 0. Most of them are long fractions, so the encoder has real digits to write.
        nodes[i].Progress = static_cast<double>(i % 10) / 9.0;
        nodes[i].Children = std::vector<int64_t>{static_cast<int64_t>(i + 1)};
        nodes[i].Anomalies = std::vector<SavedAnomaly>{{"credit_siphon", 0.0733}};
    }
    run.Map->Nodes = nodes;
    p.ActiveRogueRun = run;
    return p;
}

void BM_EncodeLargeProfile(benchmark::State& state) {
    PlayerData p = largeProfile();
    profileEncoder e = newProfileEncoder();
    e.reserveRootKeys(512, 64);
    e.prepare(&p);
    // Taken after reserveRootKeys and prepare, so what they allocate is not charged to the saves.
    uint64_t before = allocations.Count();
    size_t bytes = 0;
    for (auto _ : state) {
        auto r = e.encode(&p);
        bytes = r->size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs_per_save"] =
        benchmark::Counter(static_cast<double>(allocations.Count() - before), benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_EncodeLargeProfile);

void BM_DecodeLargeProfile(benchmark::State& state) {
    PlayerData p = largeProfile();
    profileEncoder e = newProfileEncoder();
    // Copies the encoded bytes into a string of its own, so the loop decodes text that no longer
    // depends on the encoder.
    std::string text(*e.encode(&p));
    uint64_t before = allocations.Count();
    for (auto _ : state) {
        // A new target per pass, so nothing carries over from the last load; its construction and
        // destruction count towards the result.
        PlayerData back;
        auto r = decodePlayerData(text, back);
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs_per_load"] =
        benchmark::Counter(static_cast<double>(allocations.Count() - before), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_DecodeLargeProfile);

// The worst a save file can cost at load within the limits: the largest
// file the read accepts, of the smallest values (most parse work per byte),
// and a file of nothing but opening brackets, refused before the parse.
void BM_DecodeAtTheSizeLimit(benchmark::State& state) {
    std::string text = "{\"no_such_member\": [0";
    while (text.size() + 3 < MaxSaveFileBytes) text += ",0";
    text += "]}";
    for (auto _ : state) {
        PlayerData back;
        auto r = decodePlayerData(text, back);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_DecodeAtTheSizeLimit)->Unit(benchmark::kMillisecond);

void BM_DecodeDeepNestingRefused(benchmark::State& state) {
    // The parentheses select the count-and-character constructor; braces would be read as a list
    // of characters.
    const std::string text(MaxSaveFileBytes, '[');
    for (auto _ : state) {
        PlayerData back;
        auto r = decodePlayerData(text, back);
        // A result that tests true means the text was accepted, so the benchmark reports an error
        // instead of passing off the time of a different path as that of a refusal.
        if (r) state.SkipWithError("deep nesting was accepted");
        benchmark::DoNotOptimize(r);
    }
    // Counts the full text although decoding may stop early, so the rate describes input offered,
    // not bytes examined.
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_DecodeDeepNestingRefused)->Unit(benchmark::kMillisecond);

}  // namespace
