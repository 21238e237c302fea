/*
 * Converts player-made levels to JSON text and back, and builds the waves such a level plays.
 * Writing fills an ordered JSON object with the help of waveJSON and rfc3339; reading runs through
 * ParseCustomLevel, where helpers throw on bad input and one catch turns that into a failed
 * Result. The key list in ParseCustomLevel has to match the keys CustomLevelJSON writes, or saved
 * levels stop loading. Waves come from the authored list or from the generators, which share
 * bonusPart. The only shared state is an atomic read-only flag.
 */
#include "internal/data/custom_levels.hpp"

#include <atomic>
#include <cstdio>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "internal/core/format.hpp"

namespace hw::data {

namespace {

using ojson = nlohmann::ordered_json;
using clock = std::chrono::system_clock;

// Zero and negative difficulty count as 1, and the fraction is cut off, not rounded: 1.5 gives 22
// from 22.5.
int64_t bonusPart(double difficulty) {
    if (difficulty <= 0) difficulty = 1;
    return static_cast<int64_t>(15 * difficulty);
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as months of the previous year, which puts the leap day last so
    // that it needs no special case. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and
    // doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil on the same March-based year: day 0 gives mp 10, hence month 1, and the
// last line adds the year back.
void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    // Integer division rounds toward zero, so a negative z is shifted first to round the era down
    // and keep doe from going negative.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

std::string rfc3339(clock::time_point t) {
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
    int64_t secs = ns / 1000000000, frac = ns % 1000000000;
    // Times before 1970 leave negative remainders, so a second is borrowed here and a day below.
    // One nanosecond before the epoch becomes secs -1 and frac 999999999, then days -1 and rem
    // 86399: 1969-12-31T23:59:59.999999999Z.
    if (frac < 0) {
        frac += 1000000000;
        --secs;
    }
    int64_t days = secs / 86400, rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    int64_t y, m, d;
    civilFromDays(days, y, m, d);
    std::string out = Sprintf("%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, rem / 3600, rem / 60 % 60, rem % 60);
    // The fraction is padded to nine digits before its trailing zeros go, so 50000000 ns is
    // written as .05. A whole second gets no fraction.
    if (frac != 0) {
        std::string f = Sprintf("%09d", frac);
        while (f.back() == '0') f.pop_back();
        out += "." + f;
    }
    return out + "Z";
}

clock::time_point parseRFC3339(const std::string& s) {
    int y, mo, d, h, mi, se;
    int n = 0;
    // %n stores the number of characters read and does not count toward the six results. Requiring
    // 19 rejects a one-digit month, which stops at 18, and fixes where the fraction or zone
    // starts.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &se, &n) != 6 || n != 19)
        throw std::invalid_argument("time " + s + " is not RFC 3339");
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60)
        throw std::invalid_argument("time " + s + " is out of range");
    size_t i = 19;
    int64_t frac = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        int digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Digits after the ninth are read but dropped. Shorter fractions are scaled up after
            // the loop: .5 gives 5, then 500000000 nanoseconds.
            if (digits < 9) frac = frac * 10 + (s[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0) throw std::invalid_argument("time " + s + " has an empty fraction");
        for (int k = digits; k < 9; ++k) frac *= 10;
    }
    int64_t offset = 0;
    if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
        ++i;
    } else if (i + 6 == s.size() && (s[i] == '+' || s[i] == '-') && s[i + 3] == ':') {
        int oh = 0, om = 0;
        if (std::sscanf(s.c_str() + i + 1, "%2d:%2d", &oh, &om) != 2) throw std::invalid_argument("bad offset in " + s);
        // The length test above accepts an offset only as the last six characters, which also
        // keeps s[i + 3] in range. The offset is subtracted later, so 12:00:00+02:00 becomes
        // 10:00:00 UTC.
        offset = (s[i] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
        i += 6;
    } else {
        throw std::invalid_argument("time " + s + " has no zone");
    }
    if (i != s.size()) throw std::invalid_argument("time " + s + " has trailing text");
    const int64_t secs = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se - offset;
    return clock::time_point(std::chrono::duration_cast<clock::duration>(std::chrono::seconds(secs) +
                                                                        std::chrono::nanoseconds(frac)));
}

ojson waveJSON(const WaveDef& w) {
    ojson spawns = ojson::array();
    for (const auto& s : w.Spawns)
        spawns.push_back(ojson{{"EnemyID", s.EnemyID}, {"Count", s.Count}, {"Delay", s.Delay}, {"StartAt", s.StartAt}});
    return ojson{{"Number", w.Number}, {"Spawns", spawns}, {"BonusCurrency", w.BonusCurrency}};
}

// Makes a misspelt key an error, where read alone would treat the intended key as absent.
void onlyKeys(const nlohmann::json& j, std::initializer_list<const char*> keys, const char* what) {
    if (!j.is_object()) throw std::invalid_argument(std::string(what) + " is not an object");
    std::set<std::string_view> allowed(keys.begin(), keys.end());
    for (const auto& [k, v] : j.items())
        if (!allowed.contains(k)) throw std::invalid_argument(std::string(what) + ": unknown key " + k);
}

template <class T>
void read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    // An absent or null key leaves out untouched, so the value the caller put there stays.
    if (it == j.end() || it->is_null()) return;
    // bool is also an arithmetic type, so it has to be tested first or true would be refused as
    // not a number.
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) throw std::invalid_argument(std::string(key) + " is not a boolean");
    } else if constexpr (std::is_arithmetic_v<T>) {
        if (!it->is_number()) throw std::invalid_argument(std::string(key) + " is not a number");
        // An integer field refuses 3.0 as well as 3.5, since both parse as floats; a double field
        // accepts 3.
        if (std::is_integral_v<T> && !it->is_number_integer())
            throw std::invalid_argument(std::string(key) + " is not an integer");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) throw std::invalid_argument(std::string(key) + " is not a text");
    }
    out = it->get<T>();
}

WaveDef parseWave(const nlohmann::json& j) {
    onlyKeys(j, {"Number", "Spawns", "BonusCurrency"}, "wave");
    WaveDef w;
    read(j, "Number", w.Number);
    read(j, "BonusCurrency", w.BonusCurrency);
    if (auto it = j.find("Spawns"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw std::invalid_argument("Spawns is not a list");
        for (const auto& s : *it) {
            onlyKeys(s, {"EnemyID", "Count", "Delay", "StartAt"}, "spawn");
            WaveSpawn sp;
            read(s, "EnemyID", sp.EnemyID);
            read(s, "Count", sp.Count);
            read(s, "Delay", sp.Delay);
            read(s, "StartAt", sp.StartAt);
            w.Spawns.push_back(std::move(sp));
        }
    }
    return w;
}

}  // namespace

// Wave settings, SpeedMult and the puzzle limits are not carried over and stay on the CustomLevel.
// With several cores, CorePosition is the first.
LevelDef CustomLevel::ToLevelDef() const {
    LevelDef d;
    d.ID = -1;
    d.Name = Name;
    d.Description = Description;
    d.Paths = Paths;
    d.StartingCurrency = StartingCurrency;
    d.StartingLives = StartingLives;
    d.DifficultyMult = DifficultyMult;
    if (!CorePositions.empty()) {
        d.CorePosition = CorePositions.front();
        d.CorePositions = CorePositions;
    }
    return d;
}

// A manual level without waves falls back to the generator, so the list is never empty: even a
// WaveCount of 0 gives one wave.
std::vector<WaveDef> CustomLevel::GetWaves() const {
    if (WaveMode == "manual" && !ManualWaves.empty()) return ManualWaves;
    return GenerateCustomWavesEx(WaveCount, BossFrequency, EnabledEnemies, DifficultyMult);
}

std::vector<WaveDef> GenerateCustomWavesEx(int64_t count, int64_t f, const std::vector<EnemyID>& /*enabled*/,
                                           double difficulty) {
    // Has to come before reserve, where a negative count cast to size_t would be huge and throw.
    if (count <= 0) count = 1;
    std::vector<WaveDef> out;
    out.reserve(static_cast<size_t>(count));
    for (int64_t n = 1; n <= count; ++n) {
        WaveDef w;
        w.Number = n;
        // The f > 0 test guards the modulo against zero and turns bosses off. With f = 5, wave 4
        // has 9 basic enemies and wave 5 one boss.
        if (f > 0 && n % f == 0) {
            w.Spawns.push_back(WaveSpawn{"boss", 1, 0.5, 0});
        } else {
            w.Spawns.push_back(WaveSpawn{"basic", n + 5, 0.5, 0});
        }
        w.BonusCurrency = 20 + 3 * n + bonusPart(difficulty);
        out.push_back(std::move(w));
    }
    return out;
}

// Gives the content that wave 1 of GenerateCustomWavesEx has, whatever the number: 1 + 5 = 6 basic
// enemies, a bonus base of 20 + 3 = 23, and a boss only for f = 1, the one positive frequency that
// divides 1.
bool GenerateCustomEndlessWaveInto(WaveDef& wave, int64_t number, int64_t /*base*/, int64_t f,
                                   const std::vector<EnemyID>& /*enabled*/, double difficulty) {
    auto& s = wave.Spawns;
    // With room for one group assured, the vector never reallocates here; resize(1) drops extra
    // groups but keeps the storage.
    if (s.capacity() < 1) return false;
    if (s.empty()) s.emplace_back();
    s.resize(1);
    s[0].EnemyID.assign(f == 1 ? "boss" : "basic");
    s[0].Count = f == 1 ? 1 : 6;
    s[0].Delay = 0.5;
    s[0].StartAt = 0;
    wave.Number = number;
    wave.BonusCurrency = 23 + bonusPart(difficulty);
    return true;
}

WaveDef GenerateCustomEndlessWave(int64_t number, int64_t base, int64_t f, const std::vector<EnemyID>& enabled,
                                  double difficulty) {
    WaveDef w;
    // Without this the call below would return false and leave the wave unfilled; with it the
    // result needs no check.
    w.Spawns.reserve(1);
    GenerateCustomEndlessWaveInto(w, number, base, f, enabled, difficulty);
    return w;
}

// Keys left out here come back as the CustomLevel defaults on reading. Text has to be valid UTF-8,
// as dump throws on anything else.
std::string CustomLevelJSON(const CustomLevel& c) {
    ojson j;
    j["id"] = c.ID;
    j["name"] = c.Name;
    j["description"] = c.Description;
    j["version"] = c.Version;
    j["created_at"] = rfc3339(c.CreatedAt);
    j["updated_at"] = rfc3339(c.UpdatedAt);
    j["paths"] = ojson::parse(nlohmann::json(c.Paths).dump());
    j["core_positions"] = ojson::parse(nlohmann::json(c.CorePositions).dump());
    j["starting_currency"] = c.StartingCurrency;
    j["starting_lives"] = c.StartingLives;
    j["difficulty_mult"] = c.DifficultyMult;
    j["wave_mode"] = c.WaveMode;
    j["wave_count"] = c.WaveCount;
    ojson waves = ojson::array();
    for (const auto& w : c.ManualWaves) waves.push_back(waveJSON(w));
    j["manual_waves"] = waves;
    j["boss_frequency"] = c.BossFrequency;
    j["endless_mode"] = c.EndlessMode;
    if (!c.EnabledEnemies.empty()) j["enabled_enemies"] = c.EnabledEnemies;
    j["speed_mult"] = c.SpeedMult;
    if (c.IsPuzzle) j["is_puzzle"] = true;
    if (!c.AllowedTowers.empty()) j["allowed_towers"] = c.AllowedTowers;
    if (c.MaxUpgradeLevel != 0) j["max_upgrade_level"] = c.MaxUpgradeLevel;
    if (c.MaxSkillTier != 0) j["max_skill_tier"] = c.MaxSkillTier;
    if (!c.AllowedSkills.empty()) {
        ojson m = ojson::object();
        for (const auto& [t, skills] : c.AllowedSkills) m[t] = skills;
        j["allowed_skills"] = m;
    }
    if (!c.PuzzleHint.empty()) j["puzzle_hint"] = c.PuzzleHint;
    return j.dump();
}

// Fills a local CustomLevel and returns it only when every step has passed, so callers never get a
// half-read one. An empty object is valid and gives the defaults.
Result<CustomLevel> ParseCustomLevel(std::string_view text) {
    try {
        nlohmann::json j = nlohmann::json::parse(text);
        onlyKeys(j,
                 {"id", "name", "description", "version", "created_at", "updated_at", "paths", "core_positions",
                  "starting_currency", "starting_lives", "difficulty_mult", "wave_mode", "wave_count", "manual_waves",
                  "boss_frequency", "endless_mode", "enabled_enemies", "speed_mult", "is_puzzle", "allowed_towers",
                  "max_upgrade_level", "max_skill_tier", "allowed_skills", "puzzle_hint"},
                 "custom level");
        CustomLevel c;
        read(j, "id", c.ID);
        read(j, "name", c.Name);
        read(j, "description", c.Description);
        read(j, "version", c.Version);
        std::string t;
        read(j, "created_at", t);
        if (!t.empty()) c.CreatedAt = parseRFC3339(t);
        // read leaves t alone when updated_at is absent, so without this the creation time would
        // end up in UpdatedAt. Empty text keeps the epoch.
        t.clear();
        read(j, "updated_at", t);
        if (!t.empty()) c.UpdatedAt = parseRFC3339(t);
        if (auto it = j.find("paths"); it != j.end() && !it->is_null()) c.Paths = it->get<std::vector<EnemyPath>>();
        if (auto it = j.find("core_positions"); it != j.end() && !it->is_null())
            c.CorePositions = it->get<std::vector<PathPoint>>();
        read(j, "starting_currency", c.StartingCurrency);
        read(j, "starting_lives", c.StartingLives);
        read(j, "difficulty_mult", c.DifficultyMult);
        read(j, "wave_mode", c.WaveMode);
        read(j, "wave_count", c.WaveCount);
        if (auto it = j.find("manual_waves"); it != j.end() && !it->is_null()) {
            if (!it->is_array()) throw std::invalid_argument("manual_waves is not a list");
            for (const auto& w : *it) c.ManualWaves.push_back(parseWave(w));
        }
        read(j, "boss_frequency", c.BossFrequency);
        read(j, "endless_mode", c.EndlessMode);
        if (auto it = j.find("enabled_enemies"); it != j.end() && !it->is_null())
            c.EnabledEnemies = it->get<std::vector<EnemyID>>();
        read(j, "speed_mult", c.SpeedMult);
        read(j, "is_puzzle", c.IsPuzzle);
        if (auto it = j.find("allowed_towers"); it != j.end() && !it->is_null())
            c.AllowedTowers = it->get<std::vector<TowerID>>();
        read(j, "max_upgrade_level", c.MaxUpgradeLevel);
        read(j, "max_skill_tier", c.MaxSkillTier);
        if (auto it = j.find("allowed_skills"); it != j.end() && !it->is_null())
            c.AllowedSkills = it->get<std::map<TowerID, std::vector<SkillID>>>();
        read(j, "puzzle_hint", c.PuzzleHint);
        return c;
    } catch (const std::exception& e) {
        return Fail(Errorf("data: read custom level: %s", std::string(e.what())));
    }
}

namespace {
// Only SetCustomLevelsReadOnly writes this, and only to true, so it cannot be reset within a run.
// Being atomic, it may be set and read from different threads.
std::atomic<bool> customLevelsReadOnly{false};
}  // namespace

void SetCustomLevelsReadOnly() { customLevelsReadOnly.store(true); }
bool CustomLevelsReadOnly() { return customLevelsReadOnly.load(); }

}  // namespace hw::data
