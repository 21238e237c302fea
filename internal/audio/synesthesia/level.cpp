/*
 * Turns an analysed song into a playable level and its waves. BuildSongLevel runs the chain,
 * analysis first, then GenerateLevel, then GenerateWaves, and stops at the first failure;
 * ReadSongFile only fetches the bytes beforehand. Level and waves draw from one random source in
 * that order, so adding or moving a draw changes everything generated after it for the same seed.
 */
#include "internal/audio/synesthesia/level.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "internal/core/format.hpp"

namespace hw::synesthesia {

std::optional<data::LevelDef> GenerateLevel(const SongProfile& p, std::span<const LevelTemplate> templates,
                                            data::RandomSource& rng) {
    if (templates.empty()) return std::nullopt;
    const LevelTemplate& t = selectTemplate(templates, p, rng);
    data::LevelDef l = t.Generator(rng);
    l.Name = "Synesthesia";
    l.Description = "Generated from audio";
    // Energy 0.5 gives 1 + 1.5 = 2.5; the cap of 4 is reached at energy 1.
    l.DifficultyMult = std::fmin(4.0, 1 + 3 * p.OverallEnergy);
    l.StartingCurrency = std::max<int64_t>(80, 200 - int64_t(std::trunc(100 * p.OverallEnergy)));
    l.StartingLives = 20;
    return l;
}

// The table must not be empty and must outlive the result, which refers to one of its entries.
// GenerateLevel checks for emptiness before calling.
const LevelTemplate& selectTemplate(std::span<const LevelTemplate> table, const SongProfile& p, data::RandomSource& rng) {
    std::vector<const LevelTemplate*> single, two, multi;
    for (const auto& t : table) (t.NumPaths <= 1 ? single : t.NumPaths == 2 ? two : multi).push_back(&t);
    std::vector<const LevelTemplate*> pool;
    auto add = [&](const std::vector<const LevelTemplate*>& v) { pool.insert(pool.end(), v.begin(), v.end()); };
    if (p.BPM > 140 || p.Sections.size() > 6) {
        add(two), add(multi);
    } else if (p.BPM >= 100) {
        if (p.EnergyVariance > 0.15)
            add(two), add(multi);
        else
            add(single), add(two);
    } else {
        add(single);
    }
    // The table may hold no template with the wanted route count. Its first entry then stands in,
    // so the draw below has at least one choice.
    if (pool.empty()) pool.push_back(&table.front());
    return *pool[size_t(rng.Intn(int64_t(pool.size())))];
}

std::vector<data::WaveDef> GenerateWaves(const SongProfile& p, data::RandomSource& rng) {
    // One wave per 25 s: 300 s gives 12, while 10 s gives 0 and is raised to 3.
    int64_t W = std::clamp<int64_t>(int64_t(std::trunc(p.Duration / 25)), 3, 20);
    SongSection fallback;
    fallback.AvgEnergy = 0.5, fallback.AvgBass = fallback.AvgMid = fallback.AvgTreble = 0.3;
    std::vector<data::WaveDef> out;
    out.reserve(size_t(W));
    for (int64_t j = 0; j < W; ++j) {
        double m = double(j) / double(W) * p.Duration;
        // A start time outside every section takes the last section, or the neutral fallback if
        // the song has none. Section ends are exclusive, so a wave starting on a boundary takes
        // the later section.
        const SongSection* s = p.Sections.empty() ? &fallback : &p.Sections.back();
        for (const auto& sec : p.Sections)
            if (sec.StartTime <= m && m < sec.EndTime) {
                s = &sec;
                break;
            }
        data::WaveDef w = sectionToWave(*s, j + 1, p, rng);
        // Each wave adds 15% of the base count: 15 enemies in the third wave become 15 * 1.3 =
        // 19.5, cut to 19. BonusCurrency is not scaled.
        for (auto& g : w.Spawns) g.Count = std::max<int64_t>(1, int64_t(std::trunc(double(g.Count) * (1 + 0.15 * double(j)))));
        out.push_back(std::move(w));
    }
    return out;
}

data::WaveDef sectionToWave(const SongSection& s, int64_t n, const SongProfile&, data::RandomSource& rng) {
    data::WaveDef w;
    w.Number = n;
    auto group = [&](const char* id, int64_t count, double delay, double start) {
        w.Spawns.push_back(data::WaveSpawn{data::EnemyID(id), count, delay, start});
    };
    int64_t r = std::min<int64_t>(30, int64_t(std::trunc(20 * s.AvgEnergy)) + 5);
    if (s.IsDrop) {
        group("boss", 1, 0, 0);
        r = std::max<int64_t>(3, r - 5);
    }
    if (s.IsBuildup) {
        // At least 3 swarm enemies come out of the budget. After a drop the budget can be just 3,
        // which leaves 0, hence the checks on u below.
        int64_t h = std::max<int64_t>(r / 2, 3);
        group("swarm", h, 0.3, 0);
        r -= h;
    }
    // Taken after the boss and swarm deductions, so those waves pay a smaller bonus.
    w.BonusCurrency = r / 2 + 10;
    double st = w.Spawns.empty() ? 0 : 1;
    int64_t u = r;
    if (s.AvgBass > 0.5 && u > 0) {
        int64_t k = std::clamp<int64_t>(int64_t(std::trunc(s.AvgBass * double(u) * 0.6)), 1, u);
        group("tank", k, 1.2, st);
        u -= k;
        st += 0.3 * double(k);
    }
    if (s.AvgTreble > 0.5 && u > 0) {
        int64_t k = std::clamp<int64_t>(int64_t(std::trunc(s.AvgTreble * double(u) * 0.6)), 1, u);
        // An odd k favours flying: 5 splits into 2 and 3. Empty groups must be skipped, because
        // GenerateWaves raises every count to at least 1.
        if (k / 2 > 0) group("fast", k / 2, 0.48, st);
        if (k - k / 2 > 0) group("flying", k - k / 2, 0.8 * 0.8, st + 1);
        u -= k;
        st += 0.2 * double(k);
    }
    if (s.AvgMid > 0.5 && u > 2) {
        group("shielded", u / 2, 0.8, st);
        u -= u / 2;
    }
    if (u > 0) group("basic", u, 0.8, st);
    // The wave number is tested first, so waves 1 and 2 use up no random numbers here.
    if (n > 2 && rng.Float64() < 0.4) group("commander", 1, 0, st + 2);
    if (n > 4 && rng.Float64() < 0.3) group("mender", 1, 0, st + 3);
    return w;
}

Result<std::vector<std::byte>> ReadSongFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Fail(Errorf("song file %s is not a readable file", path));
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return Fail(Errorf("cannot read song file %s", path));
    if (int64_t(size) > maxSongFileBytes)
        return Fail(Errorf("song file %s is larger than %d bytes", path, maxSongFileBytes));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::byte> out(size);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
    // A file that shrank after its size was taken fails here instead of returning a zero-filled
    // tail.
    if (!in || in.gcount() != std::streamsize(size)) return Fail(Errorf("cannot read song file %s", path));
    return out;
}

Result<SongLevel> BuildSongLevel(const Context& ctx, std::span<const std::byte> file, std::string_view path,
                                 std::span<const LevelTemplate> templates, data::RandomSource& rng) {
    auto p = AnalyzeContext(ctx, file, path);
    if (!p) return Fail(p.error());
    auto level = GenerateLevel(*p, templates, rng);
    if (!level) return Fail(Error("synesthesia: no battlefield templates"));
    SongLevel out;
    out.Level = std::move(*level);
    out.Waves = GenerateWaves(*p, rng);
    // Moved last, because GenerateWaves still reads the profile.
    out.Profile = std::move(*p);
    return out;
}

}  // namespace hw::synesthesia
