// roguerun builds the map of a roguelike run without a window and prints it
// as one JSON document: acts, rows, nodes with their kinds, links, roles and
// modifiers, then, drawn after the map in this order, one relic draft per
// act, the starter tower draft, one card draft per act and a mutation draft.
//
//   roguerun --seed S --archetype A        the run's own generator
//   roguerun --tape FILE --archetype A     raw 63-bit draws, one per line,
//                                          replayed; prints the draws taken
//   roguerun --check N                     the map's rules over seeds 1..N
//
// The archetype is 0 to 4 or its name (overture, adagio, staccato,
// crescendo, cacophony). Exit status: 0 on success, 1 when --check finds a
// broken rule, 2 for bad flags or a bad tape file.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/data/data.hpp"
#include "internal/data/random_source.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/contracts.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/drafts.hpp"
#include "internal/rogue/map.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"

namespace {

using namespace hw;
using namespace hw::rogue;
using json = nlohmann::ordered_json;

std::optional<int64_t> parseInt(std::string_view s) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<ArchetypeID> parseArchetype(std::string_view s) {
    static constexpr std::string_view names[5] = {"overture", "adagio", "staccato", "crescendo", "cacophony"};
    for (int64_t i = 0; i < 5; ++i)
        if (s == names[i]) return ArchetypeID(i);
    if (auto v = parseInt(s); v && *v >= 0 && *v < 5) return ArchetypeID(*v);
    return std::nullopt;
}

// The map and its modifiers, in the order the run start makes them.
NodeMap buildRunMap(data::RandomSource& rng, ArchetypeID a) {
    NodeMap m = GenerateMap(rng);
    AssignEliteDirectives(&m, &rng, a);
    AssignAnomalies(&m, &rng, a);
    AssignContracts(&m, &rng, a);
    return m;
}

json mapJSON(const NodeMap& m) {
    json acts = json::array();
    for (const auto& act : m.Acts) acts.push_back({{"rows", act.Rows}, {"boss_node", act.BossNode}});
    json nodes = json::array();
    for (const Node& n : m.AllNodes()) {
        json j = {{"id", n.ID},
                  {"type", int64_t(n.Type)},
                  {"row", n.Row},
                  {"col", n.Col},
                  {"act", n.Act},
                  {"progress", n.Progress},
                  {"path_role", n.PathRole},
                  {"children", n.Children},
                  {"parents", n.Parents}};
        j["elite_directive"] = n.EliteDirective
                                   ? json{{"id", n.EliteDirective->ID}, {"intensity", n.EliteDirective->Intensity}}
                                   : json(nullptr);
        json an = json::array();
        for (const auto& a : n.Anomalies) an.push_back({{"id", a.ID}, {"intensity", a.Intensity}});
        j["anomalies"] = an;
        json co = json::array();
        for (const auto& c : n.Contracts)
            co.push_back({{"id", c.ID}, {"intensity", c.Intensity}, {"reward_credits", c.RewardCredits}});
        j["contracts"] = co;
        nodes.push_back(std::move(j));
    }
    return {{"next_id", m.NextID()}, {"acts", acts}, {"nodes", nodes}};
}

// One draft per act after the map: no relic owned, the forced high tier on
// the odd acts, two, three, four and five relics.
json relicDraftsJSON(data::RandomSource& rng, ArchetypeID a) {
    json out = json::array();
    std::vector<std::string> owned;
    for (int64_t act = 0; act < 4; ++act) {
        auto d = GenerateRelicDraft(rng, act, owned, act % 2 == 1, act + 2, a);
        out.push_back(d);
        if (!d.empty()) owned.push_back(d.front());
    }
    return out;
}

// The other drafts on a run of the archetype with no towers: the card
// drafts grow its deck by their first card, ask for two cards from act 1
// on (so the air-coverage pick comes first) and prefer rare cards in the
// odd acts; the mutation draft is for a tower that has one mutation.
json otherDraftsJSON(data::RandomSource& rng, ArchetypeID a) {
    json out;
    json starter = json::array();
    for (const auto& c : GenerateStarterTowerDraft(rng)) starter.push_back(c.TowerID);
    out["starter_draft"] = starter;
    RunState run;
    run.Archetype = a;
    json cards = json::array();
    for (int64_t act = 0; act < 4; ++act) {
        run.Act = act;
        run.CardRarePity = act;
        auto d = GenerateCardDraftWithOptions(&rng, &run, act == 0 ? 1 : 2, act % 2 == 1, false);
        cards.push_back(d);
        if (!d.empty()) run.AddCard(d.front());
    }
    out["card_drafts"] = cards;
    const AppliedMutation applied[2] = {{"pulse", 3}, {"beam", 4}};
    json mutations = json::array();
    for (const auto& m : GenerateMutationDraft(rng, "pulse", applied))
        mutations.push_back(m.Name.empty() ? -1 : m.Type);
    out["mutation_draft"] = mutations;
    return out;
}

int printRun(data::RandomSource& rng, ArchetypeID a, const data::TapeSource* tape) {
    json j = mapJSON(buildRunMap(rng, a));
    if (tape) j["map_draws"] = tape->Draws();
    j["relic_drafts"] = relicDraftsJSON(rng, a);
    j.update(otherDraftsJSON(rng, a));
    if (tape) j["draws"] = tape->Draws();
    std::printf("%s\n", j.dump(1).c_str());
    return 0;
}

int fail(const char* what, int64_t seed) {
    std::fprintf(stderr, "roguerun: seed %lld: %s\n", static_cast<long long>(seed), what);
    return 1;
}

// The tape source derives its draws from raw words as the run's generator
// does from its own.
bool tapeMatchesGenerator(int64_t seed) {
    gameplay::Rand words(seed), direct(seed);
    std::vector<int64_t> raw(4096);
    for (auto& w : raw) w = words.Int63();
    data::TapeSource tape(raw);
    for (int i = 0; i < 300; ++i) {
        int64_t n = 1 + i * 7919 % 1000;
        if (tape.Intn(n) != direct.Intn(n) || tape.Float64() != direct.Float64()) return false;
        std::vector<int> a(size_t(i % 20)), b(a.size());
        for (size_t k = 0; k < a.size(); ++k) a[k] = b[k] = int(k);
        tape.Shuffle(int64_t(a.size()), [&](int64_t x, int64_t y) { std::swap(a[size_t(x)], a[size_t(y)]); });
        direct.Shuffle(int64_t(b.size()), [&](int64_t x, int64_t y) { std::swap(b[size_t(x)], b[size_t(y)]); });
        if (a != b) return false;
    }
    return true;
}

int check(int64_t seeds) {
    int64_t minNodes = INT64_MAX, maxNodes = 0, maxChildren = 0, threeChildren = 0;
    for (int64_t seed = 1; seed <= seeds; ++seed) {
        auto rng = data::newSimulationRandom(seed);
        NodeMap m = buildRunMap(*rng, ArchetypeID(seed % 5));
        int64_t total = int64_t(m.Size());
        minNodes = std::min(minNodes, total);
        maxNodes = std::max(maxNodes, total);
        if (total < 117 || total > 219) return fail("node count outside 117..219", seed);
        for (int64_t a = 0; a < 4; ++a) {
            const Act& act = m.Acts[size_t(a)];
            const int64_t R = actTable[size_t(a)].Rows;
            if (int64_t(act.Rows.size()) != R + 1) return fail("row count", seed);
            std::map<std::string, int64_t> roles;
            int64_t upgrades0 = 0, combatMiddle = 0;
            bool lateRest = false;
            for (int64_t r = 0; r <= R; ++r)
                for (int64_t id : act.Rows[size_t(r)]) {
                    const Node* n = m.Find(id);
                    if (!n) return fail("row names a missing node", seed);
                    int64_t kids = int64_t(n->Children.size());
                    if (r < R && kids < 1) return fail("node without a child", seed);
                    maxChildren = std::max(maxChildren, kids);
                    threeChildren += kids > 2;
                    if (r > 0 && n->Parents.empty()) return fail("node without a parent", seed);
                    if (r == 0 && n->Type != NodeType::COMBAT && n->Type != NodeType::UPGRADE)
                        return fail("row 0 holds more than fights and an upgrade", seed);
                    upgrades0 += r == 0 && n->Type == NodeType::UPGRADE;
                    lateRest = lateRest || (r >= R - 3 && r < R && n->Type == NodeType::REST);
                    combatMiddle += r > 0 && r < R && n->Type == NodeType::COMBAT;
                    if ((n->EliteDirective.has_value()) != (n->Type == NodeType::ELITE))
                        return fail("directive on a node that is not an elite", seed);
                    roles[n->PathRole]++;
                }
            if (upgrades0 != 1) return fail("row 0 without exactly one UPGRADE", seed);
            if (!lateRest) return fail("no REST in the last three rows", seed);
            if (m.Find(act.BossNode)->Type != NodeType::BOSS) return fail("boss node", seed);
            static constexpr int64_t flood[4] = {1, 1, 2, 2}, zizidu[4] = {1, 2, 2, 3}, air[4] = {0, 1, 1, 2};
            bool enough = combatMiddle >= flood[a] + zizidu[a] + air[a];
            auto roleOK = [&](const char* role, int64_t want) {
                return enough ? roles[role] == want : roles[role] <= want;
            };
            if (!roleOK("flood", flood[a]) || !roleOK("zizidu", zizidu[a]) || !roleOK("air", air[a]))
                return fail("role counts", seed);
        }
    }
    for (int64_t seed : {1, 42, 987654321})
        if (!tapeMatchesGenerator(seed)) return fail("tape source and generator disagree", seed);
    std::printf(
        "{\"seeds\": %lld, \"min_nodes\": %lld, \"max_nodes\": %lld, \"max_children\": %lld, "
        "\"nodes_with_three_or_more_children\": %lld}\n",
        static_cast<long long>(seeds), static_cast<long long>(minNodes), static_cast<long long>(maxNodes),
        static_cast<long long>(maxChildren), static_cast<long long>(threeChildren));
    return 0;
}

// The tape's draws, or the reason it has none.
std::variant<std::vector<int64_t>, std::string> readTape(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::string("cannot be read");
    std::vector<int64_t> draws;
    std::string line;
    for (int64_t n = 1; std::getline(in, line); ++n) {
        if (line.empty()) continue;
        auto v = parseInt(line);
        if (!v || *v < 0) return "line " + std::to_string(n) + " is not a non-negative whole number";
        draws.push_back(*v);
    }
    return draws;
}

int usage() {
    std::fprintf(stderr, "usage: roguerun --seed S --archetype A | --tape FILE --archetype A | --check N\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    gameplay::InstallSimulationRandom();
    data::Init();
    std::optional<int64_t> seed, checkSeeds;
    std::optional<ArchetypeID> archetype;
    std::optional<std::string> tapePath;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (i + 1 >= argc) return usage();
        std::string_view v = argv[++i];
        if (a == "--seed") {
            if (!(seed = parseInt(v))) return usage();
        } else if (a == "--archetype") {
            if (!(archetype = parseArchetype(v))) return usage();
        } else if (a == "--tape") {
            tapePath = std::string(v);
        } else if (a == "--check") {
            if (!(checkSeeds = parseInt(v)) || *checkSeeds < 1) return usage();
        } else {
            return usage();
        }
    }
    if (checkSeeds) return check(*checkSeeds);
    if (!archetype || seed.has_value() == tapePath.has_value()) return usage();
    if (tapePath) {
        auto draws = readTape(*tapePath);
        if (auto* why = std::get_if<std::string>(&draws)) {
            std::fprintf(stderr, "roguerun: tape %s: %s\n", tapePath->c_str(), why->c_str());
            return 2;
        }
        data::TapeSource tape(std::move(std::get<std::vector<int64_t>>(draws)));
        return printRun(tape, *archetype, &tape);
    }
    auto rng = data::newSimulationRandom(*seed);
    return printRun(*rng, *archetype, nullptr);
}
