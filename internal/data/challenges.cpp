/*
 * Defines the tutorial and hero challenges and answers lookups by challenge or hero ID.
 * initChallenges builds both lists with small helpers, gives every entry its name and plain
 * stand-by texts, and copies it into a table keyed by ID. The display texts live in a separate map
 * and are laid over a copy of the definition at lookup, so stored definitions keep the stand-by
 * wording. The copy map should be filled before initChallenges, because names are taken from it at
 * that point.
 */
#include "internal/data/challenges.hpp"

#include "internal/data/levels_startup.hpp"

namespace hw::data {

namespace {

// The lists keep the order of definition, and the table holds independent copies for lookup by ID.
// A change to a list entry after initChallenges does not reach the table. The transparent
// comparator lets a string_view be looked up without building a ChallengeID first.
struct challengeStore {
    std::vector<ChallengeDef> tutorial, hero;
    std::map<ChallengeID, ChallengeDef, std::less<>> table;
};

challengeStore& store() {
    static challengeStore s;
    return s;
}

using O = ObjectiveType;

// Shorthand for one spawn group, in the order enemy, count, delay, start. {"basic", 5, 1.2, 3.0}
// becomes a WaveSpawn of five basic enemies with delay 1.2 and start 3.0.
struct g {
    const char* id;
    int64_t count;
    double delay, start;
};
// An initializer_list does not own its elements, so a value of this type is only good within the
// expression that wrote the braces. waves copies everything out before that expression ends.
struct w {
    int64_t bonus;
    std::initializer_list<g> groups;
};

// Numbers the waves from 1 in the order written: the three waves of c1a become 1, 2 and 3 with
// bonuses of 25, 30 and 40. An empty list gives an empty vector.
std::vector<WaveDef> waves(std::initializer_list<w> list) {
    std::vector<WaveDef> out;
    int64_t n = 0;
    for (const auto& wv : list) {
        WaveDef d;
        d.Number = ++n;
        d.BonusCurrency = wv.bonus;
        for (const auto& s : wv.groups) d.Spawns.push_back(WaveSpawn{s.id, s.count, s.delay, s.start});
        out.push_back(std::move(d));
    }
    return out;
}

// Puts the tower on path 0 at a fraction of its length; the challenges use 0.2 to 0.9. Towers are
// locked unless the caller says otherwise, as c1a does because its objective is to sell the tower.
PrePlacedTower at(const char* tower, double percent, bool locked = true) {
    return PrePlacedTower{.TowerID = tower, .PathIndex = 0, .PathPercent = percent, .Locked = locked};
}

// Sets what the tutorials have in common and leaves the texts to the end of initChallenges.
// Special constraints and AllowHero are set by the caller on the result. Several neighbouring
// parameters are plain integers (after and map, currency and lives, crystals and stars), so a
// swapped pair compiles without a warning. The level that comes before and the map used often
// match but are independent: c5a follows level 6 on map 5, and c37a follows level 35 on map 37.
ChallengeDef tutorial(const char* id, int64_t after, int64_t map, std::vector<TowerID> roster,
                      std::vector<PrePlacedTower> placed, int64_t currency, int64_t lives, O victory,
                      std::vector<Objective> further, int64_t crystals, int64_t stars, std::vector<WaveDef> wv) {
    ChallengeDef d;
    d.ID = id;
    d.AfterLevel = after;
    d.UsesLevelMap = map;
    d.AvailableTowers = std::move(roster);
    d.PrePlaced = std::move(placed);
    d.StartCurrency = currency;
    d.StartLives = lives;
    d.Victory = victory;
    // Surviving comes first in every objective list, even when the victory condition is another
    // one, as in c14a. Callers pass only the further objectives.
    d.Objectives.push_back({O::ObjectiveSurviveWaves, "Survive all waves", ""});
    for (auto& o : further) d.Objectives.push_back(std::move(o));
    d.Reward = {crystals, stars};
    d.Constraints.EnemyHealthMult = 0.5;
    d.Waves = std::move(wv);
    return d;
}

// Hero challenges share their currency, lives, reward and health factor, so only map, towers and
// waves vary. An AfterLevel of -1 ties them to no level.
ChallengeDef hero(const char* id, int64_t map, std::vector<TowerID> roster, std::vector<PrePlacedTower> placed,
                  std::vector<WaveDef> wv) {
    ChallengeDef d;
    d.ID = id;
    d.AfterLevel = -1;
    d.UsesLevelMap = map;
    d.AvailableTowers = std::move(roster);
    d.PrePlaced = std::move(placed);
    d.StartCurrency = 200;
    d.StartLives = 20;
    d.Victory = O::ObjectiveSurviveWaves;
    d.Objectives.push_back({O::ObjectiveSurviveWaves, "Survive all waves", ""});
    d.Reward = {20, 0};
    d.Constraints.EnemyHealthMult = 0.6;
    d.AllowHero = true;
    // One string serves as challenge ID and hero ID. The copy table is keyed by it too, so a
    // hero's challenge cannot be renamed on its own.
    d.HeroID = id;
    d.Waves = std::move(wv);
    return d;
}

// The label is shown text and the last field carries the tower ID. Each tower asked for this way
// must also be in the roster of its challenge, or the player could not build it.
Objective place(const char* label, const char* tower) { return {O::ObjectivePlaceTower, label, tower}; }

}  // namespace

// Entries here have their display name but only the stand-by description and ARIA text;
// GetChallenge returns the full wording. Calling initChallenges again replaces the elements, so
// references to single entries must not be kept across it.
const std::vector<ChallengeDef>& TutorialChallenges() { return store().tutorial; }
const std::vector<ChallengeDef>& HeroChallenges() { return store().hero; }

// Kept apart from the store, so the clearing in initChallenges leaves the texts in place. The
// reference is mutable because initChallengeCopies fills the map through it.
std::map<ChallengeID, ChallengeCopy, std::less<>>& challengeCopyTable() {
    static std::map<ChallengeID, ChallengeCopy, std::less<>> t;
    return t;
}

// Returns null for an unknown ID. The pointer leads into a map node, which stays where it is while
// other entries are added.
const ChallengeCopy* GetChallengeCopy(std::string_view id) {
    const auto& t = challengeCopyTable();
    auto it = t.find(id);
    return it == t.end() ? nullptr : &it->second;
}

// A null copy changes nothing, and an empty text leaves the existing one. A copy with just a name
// would therefore keep the stand-by description.
void applyChallengeCopy(ChallengeDef& d, const ChallengeCopy* c) {
    if (c == nullptr) return;
    if (!c->Name.empty()) d.Name = c->Name;
    if (!c->Description.empty()) d.Description = c->Description;
    if (!c->AriaText.empty()) d.AriaText = c->AriaText;
}

// Returns a value, so the overlay never alters the stored definition and the caller may change the
// result freely. An unknown ID gives nullopt, while a known one without display copy still comes
// back with its stand-by texts.
std::optional<ChallengeDef> GetChallenge(std::string_view id) {
    const auto& t = store().table;
    auto it = t.find(id);
    if (it == t.end()) return std::nullopt;
    ChallengeDef d = it->second;
    applyChallengeCopy(d, GetChallengeCopy(id));
    return d;
}

// Searches the list by HeroID, as the table is keyed by challenge ID. The list is short, so a
// linear search is enough, and the first match wins.
std::optional<ChallengeDef> HeroChallengeForHero(std::string_view heroID) {
    for (const auto& h : store().hero) {
        if (h.HeroID == heroID) {
            ChallengeDef d = h;
            applyChallengeCopy(d, GetChallengeCopy(d.ID));
            return d;
        }
    }
    return std::nullopt;
}

// Clears all three containers first, so a second call rebuilds them instead of appending every
// challenge again. Challenges that need more than the helpers offer are built in their own block,
// adjusted and then moved into the list.
void initChallenges() {
    auto& s = store();
    s.tutorial.clear();
    s.hero.clear();
    s.table.clear();
    auto& t = s.tutorial;
    {
        // The starting tower is the hero herself, placed unlocked near the end of the path so that
        // selling and moving her is worthwhile. The roster is empty, hence the AllowHero below.
        ChallengeDef c = tutorial("c1a", 1, 1, {}, {at("hero_overture", 0.9, false)}, 155, 20, O::ObjectiveSurviveWaves,
                                  {{O::ObjectiveSellTower, "Sell and reposition your tower", ""}}, 15, 0,
                                  waves({{25, {{"basic", 3, 1.5, 0}}}, {30, {{"basic", 5, 1.2, 0}}}, {40, {{"basic", 5, 1.2, 0}}}}));
        c.AllowHero = true;
        t.push_back(std::move(c));
    }
    {
        ChallengeDef c = tutorial("c2a", 1, 2, {"pulse"}, {}, 400, 20, O::ObjectiveSurviveWaves,
                                  {place("Place a Pulse tower", "pulse")}, 10, 0,
                                  waves({{25, {{"fast", 5, 0.8, 0}}}, {30, {{"fast", 8, 0.6, 0}}}}));
        c.AllowHero = true;
        t.push_back(std::move(c));
    }
    t.push_back(tutorial("c3a", 2, 3, {"splash"}, {at("pulse", 0.5)}, 180, 20, O::ObjectiveSurviveWaves,
                         {place("Place a Splash tower", "splash")}, 10, 0,
                         waves({{30, {{"swarm", 10, 0.4, 0}}}, {40, {{"swarm", 15, 0.35, 0}}}})));
    // Nothing is in the roster, so the 210 currency is there to upgrade the Beam tower already
    // standing, which the second objective asks for.
    t.push_back(tutorial("c4a", 3, 4, {}, {at("beam", 0.5)}, 210, 10, O::ObjectiveSurviveWaves,
                         {{O::ObjectiveUpgradeTower, "Upgrade a tower", ""}}, 15, 0,
                         waves({{30, {{"tank", 1, 3.0, 0}}}, {40, {{"tank", 2, 2.5, 0}, {"basic", 5, 1.2, 3.0}}}})));
    t.push_back(tutorial("c5a", 6, 5, {"rapid"}, {}, 420, 20, O::ObjectiveSurviveWaves,
                         {place("Place a Rapid tower", "rapid")}, 10, 0,
                         waves({{30, {{"shielded", 3, 1.5, 0}}}, {40, {{"shielded", 5, 1.2, 0}, {"basic", 5, 1.0, 3.0}}}})));
    t.push_back(tutorial("c7a", 7, 7, {"missile"}, {at("pulse", 0.3), at("pulse", 0.7)}, 130, 20,
                         O::ObjectiveSurviveWaves, {place("Place a Missile tower", "missile")}, 15, 0,
                         waves({{25, {{"basic", 5, 1.0, 0}}}, {30, {{"basic", 3, 1.2, 0}, {"flying", 2, 1.5, 2.0}}}})));
    t.push_back(tutorial("c9a", 9, 9, {"slowing"}, {at("rapid", 0.5)}, 135, 20, O::ObjectiveSurviveWaves,
                         {place("Place a Slowing tower", "slowing")}, 15, 0,
                         waves({{25, {{"fast", 6, 0.6, 0}}}, {30, {{"fast", 10, 0.5, 0}}}})));
    t.push_back(tutorial("c10a", 9, 10, {"pulse", "splash", "slowing"}, {}, 530, 20, O::ObjectiveSurviveWaves, {}, 10,
                         0, waves({{30, {{"basic", 5, 1.0, 0}}}, {40, {{"basic", 8, 0.8, 0}, {"fast", 3, 1.0, 2.0}}}})));
    t.push_back(tutorial("c12a", 12, 12, {"poison"}, {at("pulse", 0.4), at("pulse", 0.6)}, 170, 20,
                         O::ObjectiveSurviveWaves, {place("Place a Poison tower", "poison")}, 15, 0,
                         waves({{30, {{"basic", 3, 1.2, 0}, {"mender", 1, 1.2, 2.0}}},
                                {40, {{"basic", 5, 1.0, 0}, {"mender", 2, 1.5, 2.0}}}})));
    {
        // Victory depends on using an ability. Currency is 0 and the roster is empty, but it is
        // the NoPlacement flag that states the ban: c1a, c4a and c59a have empty rosters without
        // it.
        ChallengeDef c = tutorial("c14a", 14, 14, {}, {at("pulse", 0.3), at("pulse", 0.5), at("splash", 0.7)}, 0, 20,
                                  O::ObjectiveUseAbility, {{O::ObjectiveUseAbility, "Use ARIA ability", ""}}, 20, 1,
                                  waves({{25, {{"basic", 6, 1.0, 0}}}, {40, {{"tank", 2, 2.0, 0}, {"basic", 6, 0.8, 3.0}}}}));
        c.Constraints.NoPlacement = true;
        t.push_back(std::move(c));
    }
    {
        ChallengeDef c = tutorial("c15a", 15, 15, {"splash", "slowing"}, {}, 320, 20, O::ObjectiveActivateSynergy,
                                  {{O::ObjectiveActivateSynergy, "Activate a synergy", ""},
                                   {O::ObjectiveMaxTowers, "Use no more than 2 towers", "2"}},
                                  15, 0, waves({{25, {{"swarm", 10, 0.35, 0}}}, {30, {{"swarm", 15, 0.35, 0}}}}));
        // The same limit appears as the text "2" in the objective above, where it is shown and
        // carried as a parameter; the two must agree.
        c.Constraints.MaxTowers = 2;
        t.push_back(std::move(c));
    }
    t.push_back(tutorial("c21a", 21, 21, {"tesla"}, {at("sniper", 0.8)}, 170, 20, O::ObjectiveSurviveWaves,
                         {place("Place a Tesla tower", "tesla")}, 15, 0,
                         waves({{30, {{"basic", 6, 0.7, 0}}}, {40, {{"basic", 8, 0.6, 0}, {"tank", 1, 2.0, 3.0}}}})));
    t.push_back(tutorial("c25a", 25, 25, {"disruptor"}, {at("pulse", 0.4), at("pulse", 0.6)}, 180, 20,
                         O::ObjectiveSurviveWaves, {place("Place a Disruptor tower", "disruptor")}, 15, 0,
                         waves({{30, {{"shielded", 3, 1.5, 0}, {"warden", 1, 1.5, 2.0}}},
                                {40, {{"shielded", 5, 1.2, 0}, {"warden", 1, 1.5, 2.0}}}})));
    t.push_back(tutorial("c31a", 31, 31, {"gravity"}, {at("splash", 0.5)}, 235, 20, O::ObjectiveSurviveWaves,
                         {place("Place a Gravity tower", "gravity")}, 15, 0,
                         waves({{30, {{"basic", 6, 0.8, 0}}}, {40, {{"basic", 10, 0.6, 0}}}})));
    t.push_back(tutorial("c34a", 34, 34, {"drone"}, {}, 465, 20, O::ObjectiveSurviveWaves,
                         {place("Place a Drone tower", "drone")}, 15, 0,
                         waves({{25, {{"basic", 6, 0.7, 0}}}, {30, {{"basic", 10, 0.6, 0}, {"fast", 5, 0.7, 2.0}}}})));
    {
        ChallengeDef c = tutorial("c37a", 35, 37, {"prism", "sentinel"}, {at("sniper", 0.7)}, 380, 20,
                                  O::ObjectiveSurviveWaves,
                                  {place("Place a Prism tower", "prism"), place("Place a Sentinel tower", "sentinel")},
                                  20, 0, waves({{25, {{"fast", 5, 0.6, 0}}}, {30, {{"fast", 8, 0.6, 0}, {"basic", 5, 0.7, 2.0}}}}));
        // Here the limit is a constraint alone, with no matching objective in the list, unlike
        // c15a and c59a.
        c.Constraints.MaxTowers = 2;
        t.push_back(std::move(c));
    }
    t.push_back(tutorial("c41a", 41, 41, {"nexus"},
                         {at("pulse", 0.2), at("rapid", 0.4), at("beam", 0.6), at("splash", 0.8)}, 210, 20,
                         O::ObjectiveSurviveWaves, {place("Place a Nexus tower", "nexus")}, 15, 0,
                         waves({{30, {{"basic", 8, 0.7, 0}, {"fast", 3, 0.8, 2.0}}},
                                {45, {{"basic", 8, 0.7, 0}, {"fast", 3, 0.8, 2.0}, {"tank", 1, 2.0, 4.0}}}})));
    t.push_back(tutorial("c45a", 45, 45, {"tempo"}, {at("pulse", 0.3), at("beam", 0.6)}, 200, 20,
                         O::ObjectiveSurviveWaves, {place("Place a Tempo tower", "tempo")}, 20, 0,
                         waves({{25, {{"basic", 5, 0.7, 0}, {"fast", 3, 0.7, 2.0}}},
                                {30, {{"basic", 8, 0.6, 0}, {"fast", 4, 0.6, 2.0}}}})));
    {
        ChallengeDef c = tutorial(
            "c54a", 54, 54, {}, {at("pulse", 0.2), at("splash", 0.4), at("beam", 0.6), at("missile", 0.8)}, 0, 20,
            O::ObjectiveUseAbility, {{O::ObjectiveUseAbility, "Use ARIA ability", ""}}, 25, 2,
            waves({{30, {{"basic", 8, 0.7, 0}, {"flying", 3, 1.2, 2.0}, {"tank", 1, 2.0, 4.0}}},
                   {45, {{"basic", 8, 0.7, 0}, {"flying", 2, 1.2, 2.0}, {"tank", 1, 2.0, 3.0}, {"fast", 3, 0.7, 5.0}}}}));
        // Same pattern as c14a: no currency, towers already standing, and victory by ability.
        c.Constraints.NoPlacement = true;
        t.push_back(std::move(c));
    }
    {
        // Like c4a it gives 10 lives where the other tutorials give 20, and it has the largest
        // starting currency, 580, because nothing is placed in advance.
        ChallengeDef c = tutorial("c59a", 59, 59, {}, {}, 580, 10, O::ObjectiveSurviveWaves,
                                  {{O::ObjectiveMaxTowers, "Use no more than 3 towers", "3"}}, 25, 0,
                                  waves({{30, {{"basic", 6, 0.8, 0}, {"fast", 3, 0.8, 2.0}}},
                                         {40, {{"basic", 8, 0.7, 0}, {"fast", 4, 0.7, 2.0}, {"tank", 1, 2.0, 4.0}}},
                                         {45, {{"basic", 10, 0.6, 0}, {"fast", 5, 0.6, 2.0}, {"tank", 2, 2.0, 4.0}}}}));
        // Has to match the "3" in the objective, and the display text names the same number.
        c.Constraints.MaxTowers = 3;
        t.push_back(std::move(c));
    }

    // The five heroes start with the 200 currency set by hero(). Crescendo alone gets pre-placed
    // towers and an empty roster.
    auto& h = s.hero;
    h.push_back(hero("hero_overture", 5, {"slowing"}, {},
                     waves({{30, {{"tank", 2, 3.0, 0}}}, {40, {{"tank", 3, 2.5, 0}, {"basic", 4, 1.0, 2.0}}}})));
    h.push_back(hero("hero_adagio", 9, {"pulse"}, {},
                     waves({{30, {{"swarm", 12, 0.4, 0}}}, {40, {{"swarm", 15, 0.35, 0}, {"fast", 4, 0.8, 2.0}}}})));
    h.push_back(hero("hero_staccato", 12, {"splash"}, {},
                     waves({{30, {{"basic", 6, 0.7, 0}, {"fast", 4, 0.6, 2.0}}},
                            {40, {{"basic", 8, 0.6, 0}, {"fast", 5, 0.5, 2.0}}}})));
    h.push_back(hero("hero_crescendo", 15, {}, {at("pulse", 0.4), at("rapid", 0.6)},
                     waves({{30, {{"basic", 8, 0.7, 0}}}, {40, {{"basic", 10, 0.6, 0}, {"tank", 2, 2.0, 3.0}}}})));
    h.push_back(hero("hero_cacophony", 21, {"pulse"}, {},
                     waves({{30, {{"basic", 6, 0.7, 0}, {"shielded", 2, 1.5, 2.0}}},
                            {40, {{"basic", 8, 0.6, 0}, {"shielded", 3, 1.2, 2.0}, {"tank", 1, 2.0, 4.0}}}})));

    // The definitions carry their names and an earlier wording of the texts,
    // which the copy table replaces.
    for (auto* list : {&s.tutorial, &s.hero}) {
        for (auto& c : *list) {
            const ChallengeCopy* copy = GetChallengeCopy(c.ID);
            // The name is fixed here once. If the copy map is still empty, the lists keep the bare
            // ID as name, although GetChallenge would pick up a copy added later.
            c.Name = copy != nullptr ? copy->Name : c.ID;
            c.Description = "Challenge " + c.ID + ".";
            c.AriaText = "Good luck, Conductor.";
            // Must stay the last step of the loop, because the table receives a copy of the entry
            // as it is now. If two challenges shared an ID, the later one would win, with heroes
            // after tutorials.
            s.table[c.ID] = c;
        }
    }
}

}  // namespace hw::data
