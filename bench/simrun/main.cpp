// simrun plays one campaign encounter without a window and prints its result
// as one JSON line. Player actions come from a file, keyed by tick.
//
//   simrun --level N --seed S [--difficulty D] [--actions FILE] [--workers K] [--trace]
//          [--hero ID|none] [--aria A,B,C,D] [--briefing] [--record FILE]
//   simrun --replay FILE [--song FILE] [--briefing] [--workers K] [--trace]
//   simrun --song FILE --seed S [--difficulty D] [--actions FILE] [--workers K] [--hero ID|none]
//          [--aria A,B,C,D] [--briefing] [--trace] [--record FILE]
//   simrun --maze N --seed S [--endless] [--start-wave W | --record FILE] [--actions FILE] [--workers K] [--trace]
//   simrun --coop N --seed S [--difficulty D] --actions FILE [--workers K] [--trace]
//
// --record writes the encounter's replay file to FILE once it is won or lost;
// --replay plays such a file back (level, seed and actions from the file) and
// prints the line the recorded run printed. A song level's replay is played
// with its song again (--song), and a run recorded with --briefing is played
// with it. "TICK reprise" asks for ARIA's Reprise rewind.
//
// --song plays the music-generated level built from a song file (MP3, Ogg,
// WAV, FLAC; M4A/AAC when ffmpeg is installed): its battlefield and waves from
// the song's analysis with the seed's generator, its music read tick by tick
// from that analysis. The profile has every tower unlocked.
//
// --aria fills ARIA's four slots (da_capo, dissonance, fortissimo, fermata,
// sforzando or none), each with its first-tier record; "TICK aria SLOT X Y"
// lines cast them. --briefing plays the stage's briefing and transmissions,
// which wait for "TICK press ACTION" lines (level 1's hero choice reads the
// pad's confirm alone: "TICK pad confirm"); without it both are skipped.
//
// --maze plays built-in maze map N (1 to 30) in maze mode, --endless its
// endless variant; the towers are the walls, so a place line the maze refuses
// is reported as refused. --start-wave W begins at wave W with the console's
// start-wave allowance (currency and 100 lives); it cannot be recorded, since
// a replay starts at wave 1. A maze run's line also names the wave reached.
//
// --rogue-node N plays the fight of node N of the roguelike run that --seed
// starts (archetype --archetype, the first starter tower taken), with the
// encounter the roguelike scene would hand over; the seed also seeds the
// encounter's own simulation. A fight recorded with --record carries its
// configuration and plays back with --replay FILE alone, which then refuses
// --rogue-node and --archetype; an older file without it plays with --replay
// FILE --rogue-node N [--archetype A]: the run is started again from the
// file's seed to hand over the same encounter.
//
// --trace prints one checksum line per tick before the result, to find the
// first tick at which two builds part; a tick a Reprise rewind held carries
// "rewind":true.
//
// Exit status: 0 when the encounter ran (whatever its outcome), 2 for bad
// flags or a bad actions file, 1 when the simulation itself failed.

#include <array>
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
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/simrun/actions.hpp"
#include "internal/scenes/songlevel/songlevel.hpp"
#include "internal/core/error.hpp"
#include "bench/simrun/coop.hpp"
#include "internal/coop/proposals.hpp"
#include "internal/coop/switchyard.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/coop/rules.hpp"
#include "bench/simrun/rogue.hpp"
#include "bench/simrun/versus_bot.hpp"
#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/maze/maps.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/rogue/encounter/templates.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/launch_song.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace {

using namespace hw;
using namespace hw::gameplay;
using namespace hw::simrun;

constexpr std::string_view usage =
    "usage: simrun --level N --seed S [--difficulty D] [--actions FILE] [--workers K] [--hero ID|none]\n"
    "              [--aria A,B,C,D] [--briefing] [--record FILE] [--trace]\n"
    "       simrun --replay FILE [--song FILE] [--briefing] [--workers K] [--trace]\n"
    "       simrun --song FILE --seed S [--difficulty D] [--actions FILE] [--workers K] [--hero ID|none]\n"
    "              [--aria A,B,C,D] [--briefing] [--trace] [--record FILE]\n"
    "       simrun --maze N --seed S [--endless] [--start-wave W | --record FILE] [--actions FILE] [--workers K]\n"
    "              [--trace]\n"
    "       simrun --coop N --seed S [--difficulty D] --actions FILE [--workers K] [--trace]\n"
    "       simrun --rogue-node N --seed S [--archetype A] [--actions FILE] [--workers K] [--trace]\n"
    "              [--record FILE]\n"
    "       simrun --replay OLDFILE --rogue-node N [--archetype A] [--workers K] [--trace]\n"
    "       simrun --versus-bot D [--seed S] [--opponent idle|scripted|expert|easiest] [--trace]\n"
    "       simrun --versus-bot-table [--seeds N] [--workers K]\n";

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
    bool briefing = false;
    std::string recordPath, replayPath, songPath;
    std::array<data::ARIAAbilityType, 4> aria{};
    int64_t maze = 0;  // a maze map's number, 0 for a campaign level
    bool endless = false;
    int64_t startWave = 0;
    int64_t rogueNode = -1;  // a roguelike run's fight node; the seed is the run's
    int64_t archetype = 0;
    bool archetypeGiven = false;  // with --replay, checked against the file
    int64_t coop = 0;  // a co-op operation's number, both seats on this machine
};

// The ARIA side of simrun's profile: the slots of --aria with their first
// tiers; every transmission counts as seen, so no first-use hint appears.
class simrunAriaProfile final : public ariaProfile {
public:
    simrunAriaProfile(headlessProfile& s, std::array<data::ARIAAbilityType, 4> t) : saves(s), slots(t) {}
    bool IsTransmissionSeen(std::string_view) override { return true; }
    data::StarUpgradeSet GetStarUpgradesMap() override {
        data::StarUpgradeSet owned;
        for (const data::StarUpgradeDef* d : data::StarUpgradeList())
            if (d->Tier == 1 && d->AbilityType != data::ARIAAbilityType::None) owned[d->ID] = true;
        return owned;
    }
    std::array<data::ARIAAbilityType, 4> GetARIASlots() override { return slots; }
    void SetARIASlot(int i, data::ARIAAbilityType t) override { slots[size_t(i)] = t; }
    void SetSelectedHero(std::string_view h) override { saves.selectedHero = std::string(h); }

private:
    headlessProfile& saves;
    std::array<data::ARIAAbilityType, 4> slots;
};

// The input actions of this tick's press lines (the keys' bindings) and pad
// lines (the pad's, which count as the action too), and the keys of its key
// lines; Tab also presses its default action, tab_next.
class simrunInput final : public InputView {
public:
    std::vector<std::string_view> now, pad, keys;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override {
        for (std::string_view p : now)
            if (p == a) return true;
        return GamepadActionPressed(a) || (a == "tab_next" && KeyJustPressed("Tab"));
    }
    bool GamepadActionPressed(std::string_view a) override {
        for (std::string_view p : pad)
            if (p == a) return true;
        return false;
    }
    bool KeyJustPressed(std::string_view k) override {
        for (std::string_view p : keys)
            if (p == k) return true;
        return false;
    }
};

std::optional<std::array<data::ARIAAbilityType, 4>> parseAriaSlots(std::string_view v) {
    constexpr std::pair<std::string_view, data::ARIAAbilityType> names[] = {
        {"none", data::ARIAAbilityType::None},           {"da_capo", data::ARIAAbilityType::DaCapo},
        {"dissonance", data::ARIAAbilityType::Dissonance}, {"fortissimo", data::ARIAAbilityType::Fortissimo},
        {"fermata", data::ARIAAbilityType::Fermata},     {"sforzando", data::ARIAAbilityType::Sforzando}};
    std::array<data::ARIAAbilityType, 4> out{};
    size_t n = 0, pos = 0;
    while (pos <= v.size()) {
        size_t comma = v.find(',', pos);
        std::string_view part = v.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        if (n == out.size()) return std::nullopt;
        bool known = false;
        for (const auto& [name, type] : names)
            if (name == part) out[n] = type, known = true;
        if (!known) return std::nullopt;
        ++n;
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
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
    constexpr std::string_view known[] = {"--level", "--seed", "--difficulty", "--actions", "--workers", "--trace",
                                          "--hero",  "--aria", "--briefing", "--record", "--replay", "--song",
                                          "--maze",  "--endless", "--start-wave", "--coop", "--rogue-node", "--archetype"};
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
        if (flag == "--briefing") {
            o.briefing = true;
            continue;
        }
        if (flag == "--endless") {
            o.endless = true;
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
            if (v != "none" && !data::IsHeroTower(v)) return Fail(Error(Sprintf("--hero %q: not a hero tower", v)));
            o.hero = v == "none" ? std::string() : std::string(v);
        } else if (flag == "--coop") {
            auto n = parseCoopOperation(v);
            if (!n) return Fail(Error(Sprintf("--coop %q: want an operation number from 1 to %d", v, coop::authoredOperationCount())));
            o.coop = *n;
        } else if (flag == "--maze") {
            const auto maps = int64_t(maze::MazeMaps().size());
            auto n = parseInteger<int64_t>(v, 1, maps);
            if (!n) return Fail(Error(Sprintf("--maze %q: want a maze map number from 1 to %d", v, maps)));
            o.maze = *n;
        } else if (flag == "--rogue-node") {
            auto n = parseInteger<int64_t>(v, 0, 100000);
            if (!n) return Fail(Error(Sprintf("--rogue-node %q: want a node number from 0", v)));
            o.rogueNode = *n;
        } else if (flag == "--archetype") {
            auto n = parseInteger<int64_t>(v, 0, 4);
            if (!n) return Fail(Error(Sprintf("--archetype %q: want 0 to 4", v)));
            o.archetype = *n;
        } else if (flag == "--start-wave") {
            auto n = parseInteger<int64_t>(v, 2, 100000);
            if (!n) return Fail(Error(Sprintf("--start-wave %q: want a wave number from 2 to 100000", v)));
            o.startWave = *n;
        } else if (flag == "--song") {
            if (v.empty()) return Fail(Error("--song: empty file name"));
            o.songPath = std::string(v);
        } else if (flag == "--record" || flag == "--replay") {
            if (v.empty()) return Fail(Error(Sprintf("%s: empty file name", flag)));
            (flag == "--record" ? o.recordPath : o.replayPath) = std::string(v);
        } else if (flag == "--aria") {
            auto slots = parseAriaSlots(v);
            if (!slots)
                return Fail(Error(Sprintf("--aria %q: want up to four of da_capo, dissonance, fortissimo, fermata, "
                                          "sforzando, none, joined by commas", v)));
            o.aria = *slots;
        } else {
            auto n = parseInteger<int64_t>(v, 1, 4);
            if (!n) return Fail(Error(Sprintf("--workers %q: want 1 to 4", v)));
            o.workers = *n;
        }
    }
    auto given = [&](std::string_view name) {
        for (size_t k = 0; k < std::size(known); ++k)
            if (known[k] == name) return seen[k];
        return false;
    };
    if (!o.replayPath.empty()) {
        if (haveLevel || haveSeed || !o.actionsPath.empty() || !o.recordPath.empty())
            return Fail(Error("--replay takes the level, seed and actions from its file"));
        // What the file decides, the command line may not change.
        for (std::string_view f : {"--maze", "--start-wave", "--endless", "--difficulty", "--hero", "--aria", "--coop"})
            if (given(f)) return Fail(Error(Sprintf("--replay plays the game its file holds: no %s", f)));
        // Whether the file carries its fight decides what --archetype asks for.
        o.archetypeGiven = seen[std::size(known) - 1];
        if (o.rogueNode >= 0 && (!o.songPath.empty() || o.maze > 0))
            return Fail(Error("--rogue-node plays a roguelike fight: no --song or --maze"));
        o.level = 1, o.seed = 1;
        return o;
    }
    if (seen[std::size(known) - 1] && o.rogueNode < 0) return Fail(Error("--archetype needs --rogue-node"));
    if (o.rogueNode >= 0) {
        if (haveLevel || !o.songPath.empty() || o.maze > 0 || !o.replayPath.empty())
            return Fail(Error("--rogue-node plays a roguelike fight: no --level, --song, --maze or --replay"));
        if (given("--difficulty")) return Fail(Error("--rogue-node plays the run's own difficulty: no --difficulty"));
        if (!haveSeed) return Fail(Error("--seed is required"));
        return o;
    }
    if (o.coop > 0) {
        if (haveLevel || !o.songPath.empty() || o.maze > 0) return Fail(Error("--coop plays an operation: no --level, --song or --maze"));
        if (!o.recordPath.empty()) return Fail(Error("--coop writes no replay: no --record"));
        if (!haveSeed) return Fail(Error("--seed is required"));
        // A co-op wave starts only once both seats asked for it; without their
        // actions the operation would wait at wave 0 until the run's limit.
        if (o.actionsPath.empty())
            return Fail(Error("--coop needs --actions: a co-op wave starts only when both seats ask for it (p1 wave, p2 wave)"));
        return o;
    }
    if ((o.endless || o.startWave > 0) && o.maze == 0) return Fail(Error("--endless and --start-wave need --maze"));
    // A replay's header has no start wave: it would play back from wave 1.
    if (o.startWave > 0 && !o.recordPath.empty())
        return Fail(Error("--record cannot keep --start-wave: a replay starts at wave 1"));
    if (o.maze > 0) {
        if (haveLevel || !o.songPath.empty()) return Fail(Error("--maze plays a maze map: no --level or --song"));
        if (!haveSeed) return Fail(Error("--seed is required"));
        return o;
    }
    if (!o.songPath.empty()) {
        if (haveLevel) return Fail(Error("--song builds its own level: no --level"));
        if (!haveSeed) return Fail(Error("--seed is required"));
        return o;
    }
    if (!haveLevel) return Fail(Error("--level is required"));
    if (!haveSeed) return Fail(Error("--seed is required"));
    return o;
}

Tower* towerByNumber(Scene& s, uint32_t id) {
    for (Tower* t : s.world().towers)
        if (t != nullptr && t->ID == id) return t;
    return nullptr;
}

// A co-op seat's action through the host's path, as the command bar, the
// decision panel and the wave button make it from the current state.
std::optional<std::string> applySeated(Scene& s, const action& a) {
    const coop::coopRuntime& rt = s.view().coop().runtime();
    encounterCommand c;
    c.seat = uint8_t(a.seat);
    auto pending = [&](coop::coopProposalKind k) { return rt.Proposal.Kind == k ? rt.Proposal.ID : 0; };
    switch (a.kind) {
    case actionKind::place:
        c.kind = commandKind::place;
        if (a.def != nullptr) c.towerType = a.def->ID;
        c.x = a.x, c.y = a.y;
        break;
    case actionKind::upgrade: c.kind = commandKind::upgrade, c.tower = a.tower; break;
    case actionKind::sell: c.kind = commandKind::sell, c.tower = a.tower; break;
    case actionKind::wave: c.kind = commandKind::sendWave; break;
    case actionKind::unison: c.kind = commandKind::coopUnison, c.proposal = pending(coop::coopProposalKind::Unison); break;
    case actionKind::transfer:
        c.kind = commandKind::coopTransfer, c.index = coop::TransferAmount;
        c.proposal = pending(coop::coopProposalKind::Transfer);
        break;
    case actionKind::ping: c.kind = commandKind::coopPing, c.index = a.slot, c.x = a.x, c.y = a.y; break;
    case actionKind::vote:
        c.kind = commandKind::coopVote, c.index = a.slot;
        if (rt.Proposal.Kind == coop::coopProposalKind::Postgame && rt.Proposal.Parameter == a.slot) c.proposal = rt.Proposal.ID;
        break;
    case actionKind::route: {
        const coop::routeAction r = coop::localRouteAction(rt, a.route, a.slot, s.modeStates().mp.encounterSerial);
        c.kind = commandKind::coopRoute, c.index = a.route;
        c.route = {r.Gate, r.Choice, r.Revision, r.Encounter};
        break;
    }
    default: return "this action has no co-op seat form";
    }
    return applyCoopSeatCommand(s, c).refusal;
}

// Applies one action for the local player; the reason when it is refused.
std::optional<std::string> apply(Scene& s, const action& a) {
    if (a.seat >= 0) {
        if (s.world().gameMode != ModeCoop) return "a seat's action needs a co-op operation";
        const bool ended = s.State() == StateVictory || s.State() == StateDefeat;
        if (ended && a.kind != actionKind::vote) return "the encounter is over";
        return applySeated(s, a);
    }
    const World& w = s.world();
    // On the end screen only its input lines act; the field is frozen.
    const bool over = s.State() == StateVictory || s.State() == StateDefeat;
    if (over && a.kind != actionKind::press && a.kind != actionKind::pad && a.kind != actionKind::key)
        return "the encounter is over";
    switch (a.kind) {
    case actionKind::place: {
        encounterCommand c;
        c.kind = commandKind::place;
        if (a.def != nullptr) c.towerType = a.def->ID;
        c.x = a.x, c.y = a.y;
        return submitCommand(s, c).refusal;
    }
    case actionKind::upgrade: {
        Tower* t = towerByNumber(s, a.tower);
        if (t == nullptr) return Sprintf("no tower %d on the field", a.tower);
        if (!CanUpgrade(*t)) return Sprintf("tower %d cannot be upgraded", a.tower);
        int64_t cost = towerUpgradePrice(s, t);
        if (w.currency < cost) return Sprintf("it costs %d, currency is %d", cost, w.currency);
        return submitCommand(s, towerCommand(commandKind::upgrade, a.tower)).refusal;
    }
    case actionKind::sell: {
        if (towerByNumber(s, a.tower) == nullptr) return Sprintf("no tower %d on the field", a.tower);
        return submitCommand(s, towerCommand(commandKind::sell, a.tower)).refusal;
    }
    case actionKind::wave: return submitCommand(s, encounterCommand{commandKind::sendWave}).refusal;
    case actionKind::aria: {
        const ariaState& aria = s.ariaView().aria;
        const ARIAAbility& slot = aria.abilities[size_t(a.slot)];
        if (!slot.Ready()) return Sprintf("ARIA slot %d is empty or not ready", a.slot);
        if (aria.targetingSlot != a.slot) (void)submitCommand(s, indexCommand(commandKind::ariaSlot, a.slot));
        if (aria.targetingSlot != a.slot) return std::nullopt;  // an instant ability: cast on the press
        encounterCommand target = indexCommand(commandKind::ariaTarget, a.slot);
        target.x = a.x, target.y = a.y;
        return submitCommand(s, target).refusal;
    }
    case actionKind::press:
    case actionKind::pad: return std::nullopt;  // read by the scene through the input
    case actionKind::key: return std::nullopt;    // likewise
    case actionKind::reprise: return std::nullopt;  // asked at the start of the next tick
    default: return "a co-op seat's action needs its seat";
    }
    return "unknown action";
}

std::string_view describe(actionKind k) {
    switch (k) {
    case actionKind::place: return "place";
    case actionKind::upgrade: return "upgrade";
    case actionKind::sell: return "sell";
    case actionKind::wave: return "wave";
    case actionKind::aria: return "aria";
    case actionKind::press: return "press";
    case actionKind::pad: return "pad";
    case actionKind::key: return "key";
    case actionKind::reprise: return "reprise";
    case actionKind::unison: return "unison";
    case actionKind::transfer: return "transfer";
    case actionKind::ping: return "ping";
    case actionKind::vote: return "vote";
    case actionKind::route: return "route";
    }
    return "?";
}

// The Reprise is asked for as the input step asks: inside a tick, at its
// start, so the tick that follows is the first one the rewind holds back.
class simrunRepriseAsk final : public TickObserver {
public:
    explicit simrunRepriseAsk(Scene& s) : scene(s) {}
    bool pending = false;
    int64_t line = 0;
    void TickStarting(World&) override {
        if (!std::exchange(pending, false)) return;
        const RepriseState* st = scene.repriseView().repriseState;
        (void)submitCommand(scene, encounterCommand{commandKind::reprise});
        if (st == nullptr || !st->RewindActive)
            std::fprintf(stderr, "simrun: tick %llu: reprise (line %lld) refused: no Reprise rewind may start now\n",
                         static_cast<unsigned long long>(scene.world().replayTick),
                         static_cast<long long>(line));
    }

private:
    Scene& scene;
};

// A replay file goes to memory; simrun writes it out once the run is over.
class simrunReplaySink final : public replayFileSink {
public:
    std::vector<uint8_t> bytes;
    void SaveReplay(std::vector<uint8_t> b, int64_t, int64_t) override { bytes = std::move(b); }
};

Result<std::vector<uint8_t>> readReplayFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Fail(Error(Sprintf("replay file %s is not a readable file", path)));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail(Error(Sprintf("cannot read replay file %s", path)));
    return bytes;
}

int run(int argc, char** argv) {
    // Asked for help, simrun gives it, whatever else the line holds.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::fputs(usage.data(), stdout);
            return 0;
        }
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

    // Declared first: the encounter's configuration points into its run.
    rogueRun rogue;
    headlessEncounter enc;
    Scene& s = enc.scene;
    // The first campaign level is played with the hero alone: the profile names one.
    enc.saves.selectedHero = opts->hero;
    simrunAriaProfile ariaSide(enc.saves, opts->aria);
    ariaTransmissions transmissions(s);
    simrunInput input;
    s.SetAriaProfile(&ariaSide);
    s.SetSkipBriefing(!opts->briefing);
    if (opts->briefing) s.SetAriaOverlay(&transmissions);
    s.SetInput(&input);
    simrunReplaySink replaySink;
    simrunRepriseAsk repriseAsk(s);
    s.SetTickObserver(&repriseAsk);
    if (!opts->recordPath.empty()) s.SetReplaySink(&replaySink);
    bool rogueFromFile = false;
    if (!opts->replayPath.empty()) {
        auto bytes = readReplayFile(opts->replayPath);
        if (!bytes) {
            std::fprintf(stderr, "simrun: %s\n", bytes.error().Message().c_str());
            return 2;
        }
        // A song level's replay carries the music but not the song: the level
        // is built again from the song with the recorded seed.
        auto parsed = replay::ParseReplay(*bytes);
        if (!parsed) {
            std::fprintf(stderr, "simrun: %s is not a replay this build can play: %s\n", opts->replayPath.c_str(),
                         parsed.error().Message().c_str());
            return 2;
        }
        // A header that names what does not exist is refused with its reason.
        if (auto names = replay::CheckHeaderNames(parsed->Header); !names) {
            std::fprintf(stderr, "simrun: %s is not a replay this build can play: %s\n", opts->replayPath.c_str(),
                         names.error().Message().c_str());
            return 2;
        }
        {
            const bool songLevel = parsed->Header.GameMode == int64_t(ModeSynesthesia);
            const bool rogueFight = parsed->Header.GameMode == int64_t(ModeRoguelike);
            // A fight whose file carries its configuration plays that one:
            // the node and archetype are the file's to decide.
            rogueFromFile = rogueFight && !parsed->Header.RogueEncounter.Text.empty();
            if (rogueFromFile && (opts->rogueNode >= 0 || opts->archetypeGiven)) {
                std::fprintf(stderr, "simrun: %s carries its roguelike fight: no --rogue-node or --archetype\n",
                             opts->replayPath.c_str());
                return 2;
            }
            if (!rogueFromFile && opts->archetypeGiven && opts->rogueNode < 0) {
                std::fprintf(stderr, "simrun: --archetype needs --rogue-node\n");
                return 2;
            }
            if (!rogueFromFile && rogueFight != (opts->rogueNode >= 0)) {
                std::fprintf(stderr, "simrun: %s %s\n", opts->replayPath.c_str(),
                             rogueFight ? "is a roguelike fight's replay: play it with --rogue-node and its archetype"
                                        : "is not a roguelike fight's replay: --rogue-node does not apply");
                return 2;
            }
            if (songLevel != !opts->songPath.empty()) {
                std::fprintf(stderr, "simrun: %s %s\n", opts->replayPath.c_str(),
                             songLevel ? "is a song level's replay: play it with --song and its song"
                                       : "is not a song level's replay: --song does not apply");
                return 2;
            }
            opts->seed = parsed->Header.Seed;
            // ARIA's transmissions run as they did in the recorded encounter:
            // always in the game's, with --briefing in a headless one.
            if (parsed->Header.AriaTransmissions.value_or(opts->briefing)) s.SetAriaOverlay(&transmissions);
        }
        SetReplayData(s, std::move(*bytes));
    }
    if (!opts->songPath.empty()) {
        // The hub's order: the level, then the waves, on one generator.
        auto rng = data::newSimulationRandom(opts->seed);
        const auto templates = rogue::encounter::LevelTemplates();
        auto song = songlevel::BuildLaunch(synesthesia::Background(), opts->songPath, templates, *rng);
        if (!song) {
            std::fprintf(stderr, "simrun: song %s: %s\n", opts->songPath.c_str(), song.error().Message().c_str());
            return 2;
        }
        enc.saves.reachedLevel = headlessProfile::everyUnlock;
        launchSongLevel(s, std::move(*song));
        s.SetWorkerCount(opts->workers);
        s.SetDifficulty(opts->difficulty);
        s.SetForcedSeed(opts->seed);
        s.OnEnter();
    } else if (rogueFromFile) {
        enc.saves.reachedLevel = data::TotalLevels();
        s.SetWorkerCount(opts->workers);
        s.SetForcedSeed(opts->seed);
        s.OnEnter();
    } else if (opts->rogueNode >= 0) {
        enc.saves.reachedLevel = data::TotalLevels();
        if (auto r = rogue.Prepare(s, opts->seed, opts->archetype, opts->rogueNode); !r) {
            std::fprintf(stderr, "simrun: %s\n", r.error().Message().c_str());
            return 2;
        }
        s.SetWorkerCount(opts->workers);
        s.SetForcedSeed(opts->seed);
        s.OnEnter();
    } else if (opts->coop > 0) {
        enterCoopOperation(enc, opts->coop, opts->seed, opts->difficulty, opts->workers);
    } else if (opts->maze > 0) {
        // Every tower is built from the hub's maze page: the campaign is open.
        enc.saves.reachedLevel = data::TotalLevels();
        s.SetWorkerCount(opts->workers);
        s.SetMode(opts->endless ? ModeEndlessMaze : ModeMaze);
        s.SetLevel(opts->maze);
        s.SetDifficulty(opts->difficulty);
        s.SetForcedSeed(opts->seed);
        s.SetDevStartWave(opts->startWave);
        s.OnEnter();
    } else {
        enc.enterCampaign(opts->level, opts->seed, opts->difficulty, opts->workers);
    }
    if (!opts->replayPath.empty() && !s.replayView().playing()) {
        std::fprintf(stderr, "simrun: %s is not a replay this build can play\n", opts->replayPath.c_str());
        return 2;
    }

    // The result is the last encounter's: a retry or next stage from the end
    // screen or the pause menu starts counting again. Paused updates are not
    // counted, so a pause shifts nothing but the actions' ticks (nor are
    // those ARIA's lines hold, which playback never holds). Once the
    // encounter is won or lost the run goes on while actions remain.
    size_t next = 0;
    uint64_t ticks = 0, updates = 0, lastReplayTick = 0;
    std::string_view outcome = "timeout";
    for (;;) {
        const GameState st = s.State();
        if ((st == StateVictory || st == StateDefeat) && next >= actions.size()) break;
        if (updates >= maxTicks) break;
        input.now.clear();
        input.pad.clear();
        input.keys.clear();
        for (; next < actions.size() && actions[next].tick == updates; ++next) {
            if (actions[next].kind == actionKind::press) input.now.push_back(actions[next].input);
            if (actions[next].kind == actionKind::pad) input.pad.push_back(actions[next].input);
            if (actions[next].kind == actionKind::key) input.keys.push_back(actions[next].input);
            if (actions[next].kind == actionKind::reprise) repriseAsk.pending = true, repriseAsk.line = actions[next].line;
            if (auto why = apply(s, actions[next])) {
                std::fprintf(stderr, "simrun: tick %llu: %s (line %lld) refused: %s\n",
                             static_cast<unsigned long long>(updates), describe(actions[next].kind).data(),
                             static_cast<long long>(actions[next].line), why->c_str());
            }
        }
        // A re-entry in this update seeds the new encounter as the first one.
        s.SetForcedSeed(opts->seed);
        s.SetSkipBriefing(!opts->briefing);
        const bool pausedBefore = s.State() == StatePaused;
        const bool briefingBefore = s.State() == StateBriefing;
        bool counted = false;
        const uint64_t tickBefore = s.ReplayTick();
        const bool ariaHeld = opts->briefing && !s.replayView().playing() && transmissions.HoldsGame();
        const RepriseState* rewind = s.repriseView().repriseState;
        const bool rewindHeld = rewind != nullptr && rewind->RewindActive;
        if (auto r = s.Update(); !r) {
            std::fprintf(stderr, "simrun: the encounter failed at tick %llu: %s\n",
                         static_cast<unsigned long long>(updates), r.error().Message().c_str());
            return 1;
        }
        ++updates;
        // ARIA's lines hold live play, never playback: an update they held
        // counts in neither, so a replay prints the recorded line whole.
        const bool heldByAria = ariaHeld && s.ReplayTick() == tickBefore;
        // Ticks are the simulation's: an update that paused, stayed paused or
        // resumed without one, or that a rewind, a boss's entrance or death
        // or a question held, is none, as the game's recordings count them.
        // The briefing's updates count, as the briefing always has.
        const bool ticked = s.ReplayTick() != tickBefore || (briefingBefore && !pausedBefore && s.State() != StatePaused);
        if (s.ReplayTick() < lastReplayTick) {
            ticks = 0;  // re-entered
            outcome = "timeout";
        } else if (outcome == "timeout" && !heldByAria && ticked) {
            ++ticks;
            counted = true;
        }
        lastReplayTick = s.ReplayTick();
        if (outcome == "timeout" && s.State() == StateVictory) outcome = "victory";
        if (outcome == "timeout" && s.State() == StateDefeat) outcome = "defeat";
        // An update a running rewind held is marked: the battlefield stands still through it.
        if (opts->trace && (counted || (rewindHeld && !heldByAria && outcome == "timeout")))
            std::printf("{\"tick\":%llu,\"checksum\":\"%016llx\"%s}\n", static_cast<unsigned long long>(ticks),
                        static_cast<unsigned long long>(s.StateChecksum()), rewindHeld ? ",\"rewind\":true" : "");
    }
    s.SetForcedSeed(0);
    s.SetSkipBriefing(false);

    nlohmann::ordered_json out;
    out["outcome"] = outcome;
    out["ticks"] = ticks;
    out["lives"] = s.world().lives;
    out["score"] = s.world().score;
    out["checksum"] = Sprintf("%016x", s.StateChecksum());
    if (s.world().gameMode == ModeMaze) out["wave"] = s.waveDirector().waveMgr.WaveNumber;
    // The end screen's footer, as its buttons read.
    nlohmann::ordered_json endActions = nlohmann::ordered_json::array();
    for (const endScreenAction& a : endScreenAvailableActions(s)) endActions.push_back(std::string(a.Label));
    out["actions"] = std::move(endActions);
    if (s.world().gameMode == ModeCoop) {
        // What the operation's medals and results are made of.
        const coop::coopRuntime& rt = s.view().coop().runtime();
        const auto& y = rt.Switchyard.Wire;
        nlohmann::ordered_json c;
        c["phase"] = rt.Phase;
        c["objectives"] = rt.ObjectiveMask;
        c["medals"] = coopMedalsForTerminal(s, s.State() == StateVictory);
        c["handoffs"] = {rt.HandoffSetups[0], rt.HandoffSetups[1]};
        c["resonance"] = rt.Resonance;
        c["unisons"] = rt.UnisonCount;
        c["routed"] = {y.Routed[0], y.Routed[1]};
        c["convoy"] = y.ConvoyMask;
        c["gunner"] = y.GunnerMask;
        c["transfer"] = rt.LastTransfer.Received;
        out["coop"] = std::move(c);
    }
    std::printf("%s\n", out.dump().c_str());
    if (!opts->recordPath.empty()) {
        if (replaySink.bytes.empty()) {
            std::fprintf(stderr, "simrun: no replay to write: the encounter was neither won nor lost\n");
            return 1;
        }
        std::ofstream f(opts->recordPath, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(replaySink.bytes.data()), std::streamsize(replaySink.bytes.size()));
        if (!f) {
            std::fprintf(stderr, "simrun: cannot write replay file %s\n", opts->recordPath.c_str());
            return 1;
        }
    }
    if (s.replayView().desyncs() > 0)
        std::fprintf(stderr, "simrun: replay desyncs: %lld, first: %s\n",
                     static_cast<long long>(s.replayView().desyncs()),
                     s.replayView().firstDesync().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") return run(argc, argv);
    if (int code = 0; hw::simrun::runVersusBotOption(argc, argv, code)) return code;
    return run(argc, argv);
}
