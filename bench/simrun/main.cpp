// simrun plays one campaign encounter without a window and prints its result
// as one JSON line. Player actions come from a file, keyed by tick.
//
//   simrun --level N --seed S [--difficulty D] [--actions FILE] [--workers K] [--trace]
//
// --trace prints one checksum line per tick before the result, to find the
// first tick at which two builds part.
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

#include "bench/simrun/actions.hpp"
#include "internal/core/error.hpp"
#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/tower_commands.hpp"

namespace {

using namespace hw;
using namespace hw::gameplay;
using namespace hw::simrun;

constexpr std::string_view usage =
    "usage: simrun --level N --seed S [--difficulty D] [--actions FILE] [--workers K] [--hero ID] [--trace]\n";

// The hero simrun's profile has selected.
constexpr std::string_view simrunHero = "hero_overture";
// One hour of simulated time at 60 ticks a second.
constexpr uint64_t maxTicks = 60 * 60 * 60;
// Larger files are refused before they are read.
constexpr std::streamoff maxActionsFileBytes = 16 << 20;

struct options {
    int64_t level = 0;
    int64_t seed = 0;
    int64_t difficulty = int64_t(data::DifficultyTier::Normal);
    int64_t workers = 0;
    std::string actionsPath;
    bool trace = false;
    std::string hero = std::string(simrunHero);
};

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
    return parseActions(text, path, data::GetTower);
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
    constexpr std::string_view known[] = {"--level", "--seed", "--difficulty", "--actions", "--workers", "--trace", "--hero"};
    bool seen[std::size(known)] = {};
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        size_t k = 0;
        while (k < std::size(known) && known[k] != flag) ++k;
        if (k == std::size(known)) return Fail(Error(Sprintf("unknown flag %q", flag)));
        if (seen[k]) return Fail(Error(Sprintf("flag %s given twice", flag)));
        seen[k] = true;
        if (flag == "--trace") {
            o.trace = true;
            continue;
        }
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
        } else if (flag == "--hero") {
            if (!data::IsHeroTower(v)) return Fail(Error(Sprintf("--hero %q: not a hero tower", v)));
            o.hero = std::string(v);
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
    for (Tower* t : SceneDoor::world(s).towers)
        if (t != nullptr && t->ID == id) return t;
    return nullptr;
}

// Applies one action for the local player; the reason when it is refused.
std::optional<std::string> apply(Scene& s, const action& a) {
    World& w = SceneDoor::world(s);
    switch (a.kind) {
    case actionKind::place: return placeTowerForPlayer(s, a.def, a.x, a.y);
    case actionKind::upgrade: {
        Tower* t = towerByNumber(s, a.tower);
        if (t == nullptr) return Sprintf("no tower %d on the field", a.tower);
        if (!CanUpgrade(*t)) return Sprintf("tower %d cannot be upgraded", a.tower);
        int64_t cost = UpgradeCost(*t);
        if (w.currency < cost) return Sprintf("it costs %d, currency is %d", cost, w.currency);
        if (!upgradeTower(w, t)) return Sprintf("tower %d cannot be upgraded", a.tower);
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
        std::fprintf(stderr, "simrun: %s\n", opts.error().Message().c_str());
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
    // The first campaign level is played with the hero alone: the profile names one.
    enc.saves.selectedHero = opts->hero;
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
        if (opts->trace)
            std::printf("{\"tick\":%llu,\"checksum\":\"%016llx\"}\n", static_cast<unsigned long long>(ticks),
                        static_cast<unsigned long long>(s.StateChecksum()));
    }

    nlohmann::ordered_json out;
    out["outcome"] = outcome;
    out["ticks"] = ticks;
    out["lives"] = SceneDoor::world(s).lives;
    out["score"] = SceneDoor::world(s).score;
    out["checksum"] = Sprintf("%016x", s.StateChecksum());
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
