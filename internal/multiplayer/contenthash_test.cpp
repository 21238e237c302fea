/*
 * Pins the content-contract hash from both ends: the framing of names and JSON against known
 * digests, and the JSON of the real tables against expected fragments. The tests build the entries
 * with currentContentContract, pick one by name where needed, run its encoder into a fresh writer
 * and inspect the text. Others pass whole entry lists to hashContentContract and compare digests.
 * A failure here means that this build would no longer agree with a peer on the contract's bytes.
 */
#include "internal/multiplayer/contenthash.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "internal/multiplayer/deftables.hpp"

namespace hw::multiplayer {
namespace {

std::string encoded(const ContentHashEntry& e) {
    JSONWriter w;
    e.Encode(w);
    return w.Take();
}

// Returns a reference into the given vector, so the vector must outlive its use. An absent name
// records a failure without stopping the test and falls back to the first entry, which needs a
// non-empty list.
const ContentHashEntry& entryNamed(const std::vector<ContentHashEntry>& entries, std::string_view name) {
    for (const auto& e : entries) {
        if (e.Name == name) return e;
    }
    ADD_FAILURE() << "no entry " << name;
    return entries.front();
}

TEST(ContentHash, IsKeptLowerCaseHexAndMatchesTheContract) {
    const std::string& h = ContentTableHash();
    ASSERT_EQ(h.size(), 64u);
    EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Comparing addresses, not text, proves that later calls hand out the same kept string.
    EXPECT_EQ(&ContentTableHash(), &h);
    EXPECT_EQ(hashContentContract(currentContentContract()), h);
}

// Each table is found and holds rows: none reads as empty or absent.
TEST(ContentHash, EveryEntryHoldsItsTable) {
    for (const auto& e : currentContentContract()) {
        const std::string json = encoded(e);
        EXPECT_TRUE(json != "null" && json != "[]" && json != "{}") << e.Name << ": " << json;
    }
}

// Digests computed with Python's struct and hashlib over the same framing.
TEST(ContentHash, FramesEachEntryByLengths) {
    // An empty list is valid input and still yields a full digest.
    EXPECT_EQ(hashContentContract({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The first entry frames as length 1, "a", length 7, [1,0.5]. Without the lengths, names and
    // values could shift across their borders and still hash alike.
    const std::vector<ContentHashEntry> entries = {
        {"a",
         [](JSONWriter& w) {
             w.BeginArray();
             w.Int(1);
             w.Float(0.5);
             w.EndArray();
         }},
        {"bc",
         [](JSONWriter& w) {
             w.BeginObject();
             w.Key("x");
             w.String("<");
             w.EndObject();
         }},
    };
    EXPECT_EQ(hashContentContract(entries), "935b9598160706ce2ab5d29c84321f9b306eb07a4246a1f7322f2b4de1b8b479");
}

TEST(ContentHash, OneChangedTableEntryChangesTheHash) {
    const auto base = currentContentContract();
    const std::string before = hashContentContract(base);
    const TowerDefTable towers = BuildTowerDefTable();
    ASSERT_FALSE(towers.Defs.empty());

    struct Change {
        const char* what;
        void (*apply)(data::TowerDef&);
    };
    const Change changes[] = {
        {"display text", [](data::TowerDef& d) { d.Description += "."; }},
        {"colour channel", [](data::TowerDef& d) { d.GlowColor.A ^= 1; }},
        {"real", [](data::TowerDef& d) { d.Damage = std::nextafter(d.Damage, 1e9); }},
        {"upgrade cost", [](data::TowerDef& d) { d.UpgradeCost[2] += 1; }},
    };
    for (const auto& c : changes) {
        std::vector<data::TowerDef> copies;
        // The rows are copied afresh for each change, so the shared table stays intact and changes
        // do not add up.
        for (const auto* d : towers.Defs) copies.push_back(*d);
        c.apply(copies.back());
        auto entries = base;
        for (auto& e : entries) {
            // If no entry had this name, the list would equal the base and the inequality below
            // would fail.
            if (e.Name != "tower-definitions") continue;
            e.Encode = [copies](JSONWriter& w) {
                w.BeginArray();
                for (const auto& d : copies) writeContentRecord(w, d);
                w.EndArray();
            };
        }
        EXPECT_NE(hashContentContract(entries), before) << c.what;
    }
}

TEST(ContentHash, WritesRecordsFieldByFieldInIdOrder) {
    const auto entries = currentContentContract();
    const std::string towers = encoded(entryNamed(entries, "tower-definitions"));
    const std::string enemies = encoded(entryNamed(entries, "enemy-definitions"));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(towers.rfind("[{\"ID\":\"beam\",\"Name\":", 0), 0u) << towers.substr(0, 60);
    EXPECT_NE(towers.find("\"Color\":{\"R\":"), std::string::npos);
    EXPECT_NE(towers.find("\"UpgradeCost\":["), std::string::npos);
    EXPECT_EQ(enemies.rfind("[{\"ID\":", 0), 0u);
    EXPECT_NE(enemies.find("\"BossWeakness\":{\"WeakToTowers\":"), std::string::npos);
    const std::string missions = encoded(entryNamed(entries, "coop-missions"));
    EXPECT_EQ(missions.rfind("[{\"Version\":", 0), 0u);
    EXPECT_NE(missions.find(",\"Level\":{\"ID\":"), std::string::npos);
    // The cut at 196 characters falls inside the next key, so the description's wording is not
    // pinned here.
    EXPECT_EQ(encoded(entryNamed(entries, "coop-links")).substr(0, 196),
              "[{\"ID\":\"spotter_relay\",\"Name\":\"Spotter Relay\",\"EndpointA\":\"drone\",\"EndpointB\":\"sentinel\","
              "\"Radius\":230,\"DamageBonusBPS\":800,\"FireRateBonusBPS\":0,\"RangeBonusBPS\":0,"
              "\"UnisonMultiplierBPS\":20000,\"Descr");
}

// The contract's twenty entries, in order.
TEST(ContentHash, EntriesInContractOrder) {
    std::vector<std::string> names;
    for (const auto& e : currentContentContract()) names.push_back(e.Name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "tower-definitions", "enemy-definitions", "tower-skills", "star-upgrades", "mastery-perks",
                         "synergies", "evolution-paths", "corruption-effects", "xp-perks", "xp-level-4-perks",
                         "hero-definitions", "campaign-levels", "coop-missions", "coop-command-suites", "coop-links",
                         "coop-narrative", "authored-waves", "factions", "enemy-primary-factions",
                         "simulation-constants"}));
}

TEST(ContentHash, NumberKeysAreSortedAsText) {
    // The temporary list lives until the end of this statement, and the encoded text is an
    // independent string.
    const std::string levels = encoded(entryNamed(currentContentContract(), "campaign-levels"));
    const size_t one = levels.find("\"1\":{\"ID\":1,");
    const size_t ten = levels.find("\"10\":{\"ID\":10,");
    const size_t fifteen = levels.find("\"15\":{\"ID\":15,");
    const size_t two = levels.find("\"2\":{\"ID\":2,");
    const size_t nine = levels.find("\"9\":{\"ID\":9,");
    // This one check covers the others: npos is the largest size_t, so the rising chain below
    // fails if an earlier key is missing.
    ASSERT_NE(nine, std::string::npos);
    // Position 1 is directly after the opening brace. As text, "10" and "15" sort before "2".
    EXPECT_EQ(one, 1u);
    EXPECT_LT(one, ten);
    EXPECT_LT(ten, fifteen);
    EXPECT_LT(fifteen, two);
    EXPECT_LT(two, nine);
}

TEST(ContentHash, SimulationConstantsAreComputedAndSorted) {
    const std::string c = encoded(entryNamed(currentContentContract(), "simulation-constants"));
    EXPECT_EQ(c.rfind("{\"aria_capacity_bonus_neural\":10,\"aria_capacity_bonus_synaptic\":10,", 0), 0u);
    // From index 2 the values are 100 times the index squared: 400, 900, 1600, up to 40000 at 20.
    EXPECT_NE(c.find("\"hero_xp_by_level\":[0,0,400,900,1600,"), std::string::npos);
    EXPECT_NE(c.find(",36100,40000],"), std::string::npos);
    // The bonus grows by 0.125 per index from 1 at index 1 to 1.5 at index 5, then stays flat
    // through index 10.
    EXPECT_NE(c.find("\"synergy_bonus_by_level\":[1,1,1.125,1.25,1.375,1.5,1.5,1.5,1.5,1.5,1.5],"), std::string::npos);
    EXPECT_NE(c.find("\"xp_wave_bonus_damage\":0.005,\"xp_wave_bonus_interval\":10}"), std::string::npos);
}

}  // namespace
}  // namespace hw::multiplayer
