// simrun plays one campaign encounter without a window and prints its result
// as one JSON line. Player actions come from a file, keyed by tick.
//
//   simrun --level N --seed S [--difficulty D] [--actions FILE] [--workers K]
//
// Exit status: 0 when the encounter ran (whatever its outcome), 2 for bad
// flags or a bad actions file, 1 when the simulation itself failed.

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/core/error.hpp"
#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/tower_commands.hpp"

namespace {

using namespace hw;
using namespace hw::gameplay;

constexpr std::string_view usage =
    "usage: simrun --level N --seed S [--difficulty D] [--actions FILE] [--workers K]\n";

// One hour of simulated time at 60 ticks a second.
constexpr uint64_t maxTicks = 60 * 60 * 60;
// Larger files are refused before they are read.
constexpr std::streamoff maxActionsFileBytes = 16 << 20;

enum class actionKind { place, upgrade, sell, wave };

struct action {
    uint64_t tick = 0;
    actionKind kind = actionKind::wave;
    const data::TowerDef* def = nullptr;
    double x = 0, y = 0;
    uint32_t tower = 0;
    int64_t line = 0;
};

struct options {
    int64_t level = 0;
    int64_t seed = 0;
    int64_t difficulty = int64_t(data::DifficultyTier::Normal);
    int64_t workers = 0;
    std::string actionsPath;
};

// A whole decimal integer in [lo, hi]; nothing else in the text.
template <class T>
std::optional<T> parseInteger(std::string_view s, T lo, T hi) {
    T v{};
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc{} || p != end || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<double> parseCoordinate(std::string_view s) {
    double v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v, std::chars_format::fixed);
    if (s.empty() || ec != std::errc{} || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

Result<std::vector<action>> parseActions(std::string_view text, std::string_view name) {
    std::vector<action> out;
    int64_t lineNo = 0;
    uint64_t lastTick = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto bad = [&](std::string_view why) {
            return Fail(Error(Sprintf("actions file %s line %d: %s", name, lineNo, why)));
        };
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return bad("unexpected control character");
        std::vector<std::string_view> f = splitFields(line);
        if (f.empty()) continue;
        action a;
        a.line = lineNo;
        auto tick = parseInteger<uint64_t>(f[0], 0, UINT64_MAX);
        if (!tick) return bad(Sprintf("tick %q is not a whole number from 0", f[0]));
        if (*tick < lastTick) return bad(Sprintf("tick %d comes before the previous action's tick %d", *tick, lastTick));
        a.tick = lastTick = *tick;
        if (f.size() < 2) return bad("missing action after the tick");
        std::string_view verb = f[1];
        size_t want = 0;
        std::string_view form;
        if (verb == "place") {
            a.kind = actionKind::place, want = 5, form = "TICK place TYPE X Y";
        } else if (verb == "upgrade") {
            a.kind = actionKind::upgrade, want = 3, form = "TICK upgrade TOWER";
        } else if (verb == "sell") {
            a.kind = actionKind::sell, want = 3, form = "TICK sell TOWER";
        } else if (verb == "wave") {
            a.kind = actionKind::wave, want = 2, form = "TICK wave";
        } else {
            return bad(Sprintf("unknown action %q (place, upgrade, sell or wave)", verb));
        }
        if (f.size() != want) return bad(Sprintf("%s has %d fields, the form is %q", verb, f.size(), form));
        if (a.kind == actionKind::place) {
            a.def = data::GetTower(f[2]);
            if (a.def == nullptr) return bad(Sprintf("unknown tower type %q", f[2]));
            auto x = parseCoordinate(f[3]);
            auto y = parseCoordinate(f[4]);
            if (!x || !y) return bad(Sprintf("position %s %s is not two decimal numbers", f[3], f[4]));
            a.x = *x, a.y = *y;
        } else if (a.kind != actionKind::wave) {
            auto id = parseInteger<uint32_t>(f[2], 1, UINT32_MAX);
            if (!id) return bad(Sprintf("tower %q is not a tower number from 1", f[2]));
            a.tower = *id;
        }
        out.push_back(a);
    }
    return out;
}

Result<std::vector<action>> loadActions(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Fail(Error(Sprintf("actions file %s is not a readable file", path)));
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(Error(Sprintf("cannot open actions file %s", path)));
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return Fail(Error(Sprintf("cannot read actions file %s", path)));
    if (size > maxActionsFileBytes)
        return Fail(Error(Sprintf("actions file %s is larger than %d bytes", path, int64_t(maxActionsFileBytes))));
    in.seekg(0);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail(Error(Sprintf("cannot read actions file %s", path)));
    return parseActions(text, path);
}

std::optional<int64_t> parseDifficulty(std::string_view s) {
    if (auto n = parseInteger<int64_t>(s, 0, 3)) return n;
    for (data::DifficultyTier t : data::AllDifficultyTiers()) {
        std::string_view n = data::Name(t);
        bool same = n.size() == s.size();
        for (size_t i = 0; same && i < n.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(s[i]));
        if (same) return int64_t(t);
    }
    return std::nullopt;
}

Result<options> parseFlags(int argc, char** argv) {
    options o;
    bool haveLevel = false, haveSeed = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag != "--level" && flag != "--seed" && flag != "--difficulty" && flag != "--actions" &&
            flag != "--workers")
            return Fail(Error(Sprintf("unknown flag %q", flag)));
        if (i + 1 >= argc) return Fail(Error(Sprintf("flag %s needs a value", flag)));
        std::string_view v = argv[++i];
        if (flag == "--level") {
            auto n = parseInteger<int64_t>(v, 1, data::TotalLevels());
            if (!n) return Fail(Error(Sprintf("--level %q: want a level number from 1 to %d", v, data::TotalLevels())));
            o.level = *n, haveLevel = true;
        } else if (flag == "--seed") {
            auto n = parseInteger<int64_t>(v, INT64_MIN, INT64_MAX);
            if (!n || *n == 0) return Fail(Error(Sprintf("--seed %q: want a whole number other than 0", v)));
            o.seed = *n, haveSeed = true;
        } else if (flag == "--difficulty") {
            auto n = parseDifficulty(v);
            if (!n) return Fail(Error(Sprintf("--difficulty %q: want 0 to 3 or easy, normal, hard, extreme", v)));
            o.difficulty = *n;
        } else if (flag == "--actions") {
            if (v.empty()) return Fail(Error("--actions: empty file name"));
            o.actionsPath = std::string(v);
        } else {
            auto n = parseInteger<int64_t>(v, 1, 4);
            if (!n) return Fail(Error(Sprintf("--workers %q: want 1 to 4", v)));
            o.workers = *n;
        }
    }
    if (!haveLevel) return Fail(Error("--level is required"));
    if (!haveSeed) return Fail(Error("--seed is required"));
    return o;
}

Tower* towerByNumber(Scene& s, uint32_t id) {
    for (Tower* t : s.towers)
        if (t != nullptr && t->ID == id) return t;
    return nullptr;
}

// Applies one action for the local player; the reason when it is refused.
std::optional<std::string> apply(Scene& s, const action& a) {
    switch (a.kind) {
    case actionKind::place: {
        if (a.def->IsHero && s.heroTower != nullptr) return "a hero is already on the field";
        if (!canPlaceTowerForPlayer(s, 0, a.x, a.y)) return "the position is not free for a tower";
        int64_t cost = s.modifiedTowerCost(a.def);
        if (s.currency < cost) return Sprintf("it costs %d, currency is %d", cost, s.currency);
        if (placeTowerCore(s, a.def, cost, a.x, a.y) == nullptr) return "no room for another tower";
        return std::nullopt;
    }
    case actionKind::upgrade: {
        Tower* t = towerByNumber(s, a.tower);
        if (t == nullptr) return Sprintf("no tower %d on the field", a.tower);
        if (!CanUpgrade(*t)) return Sprintf("tower %d cannot be upgraded", a.tower);
        int64_t cost = UpgradeCost(*t);
        if (s.currency < cost) return Sprintf("it costs %d, currency is %d", cost, s.currency);
        s.currency -= cost;
        s.match.currencySpent += cost;
        Upgrade(*t, s.worldScale);
        return std::nullopt;
    }
    case actionKind::sell: {
        Tower* t = towerByNumber(s, a.tower);
        if (t == nullptr) return Sprintf("no tower %d on the field", a.tower);
        sellTower(s, t);
        return std::nullopt;
    }
    case actionKind::wave:
        if (!sendNextWaveEarly(s)) return "no wave may start now";
        return std::nullopt;
    }
    return "unknown action";
}

std::string_view describe(actionKind k) {
    switch (k) {
    case actionKind::place: return "place";
    case actionKind::upgrade: return "upgrade";
    case actionKind::sell: return "sell";
    case actionKind::wave: return "wave";
    }
    return "?";
}

int run(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(usage.data(), stdout);
        return 0;
    }
    data::Init();
    auto opts = parseFlags(argc, argv);
    if (!opts) {
        std::fprintf(stderr, "simrun: %s\n%s", opts.error().Message().c_str(), usage.data());
        return 2;
    }
    std::vector<action> actions;
    if (!opts->actionsPath.empty()) {
        auto loaded = loadActions(opts->actionsPath);
        if (!loaded) {
            std::fprintf(stderr, "simrun: %s\n", loaded.error().Message().c_str());
            return 2;
        }
        actions = std::move(*loaded);
    }

    headlessEncounter enc;
    Scene& s = enc.scene;
    enc.enterCampaign(opts->level, opts->seed, opts->difficulty, opts->workers);

    size_t next = 0;
    uint64_t ticks = 0;
    std::string_view outcome = "timeout";
    for (;;) {
        if (s.State() == StateVictory) {
            outcome = "victory";
            break;
        }
        if (s.State() == StateDefeat) {
            outcome = "defeat";
            break;
        }
        if (ticks >= maxTicks) break;
        for (; next < actions.size() && actions[next].tick == ticks; ++next) {
            if (auto why = apply(s, actions[next]))
                std::fprintf(stderr, "simrun: tick %llu: %s (line %lld) refused: %s\n",
                             static_cast<unsigned long long>(ticks), describe(actions[next].kind).data(),
                             static_cast<long long>(actions[next].line), why->c_str());
        }
        if (auto r = s.Update(); !r) {
            std::fprintf(stderr, "simrun: the encounter failed at tick %llu: %s\n",
                         static_cast<unsigned long long>(ticks), r.error().Message().c_str());
            return 1;
        }
        ++ticks;
    }

    nlohmann::ordered_json out;
    out["outcome"] = outcome;
    out["ticks"] = ticks;
    out["lives"] = s.lives;
    out["score"] = s.score;
    out["checksum"] = Sprintf("%016x", s.StateChecksum());
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
