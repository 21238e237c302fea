/*
 * Stores a small staged scene for each tower, with its supporting towers, enemies, a single wave
 * and the words that go with it. initTowerShowcases fills the table through row and must run
 * before the lookups. GetTowerShowcase copies a row and applies the separate copy text to it, and
 * GetPendingTowerShowcases uses that to collect the scenes for one unlock level.
 */
#include "internal/data/tower_showcase.hpp"

#include "internal/data/levels_startup.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {

// Returns the table open to changes, since initTowerShowcases writes through it. The std::less<>
// comparison lets a string_view be looked up without making a std::string first.
std::map<std::string, TowerShowcaseDef, std::less<>>& towerShowcaseTable() {
    static std::map<std::string, TowerShowcaseDef, std::less<>> t;
    return t;
}

std::optional<TowerShowcaseDef> GetTowerShowcase(std::string_view tower) {
    const auto& t = towerShowcaseTable();
    auto it = t.find(tower);
    if (it == t.end()) return std::nullopt;
    // The copy text is applied to this copy, so the stored row keeps its own wording and each call
    // starts from it again.
    TowerShowcaseDef s = it->second;
    applyTowerShowcaseCopy(s, GetTowerShowcaseCopy(tower));
    return s;
}

std::vector<TowerShowcaseDef> GetPendingTowerShowcases(int64_t level) {
    // This list fixes the order in which showcases come out when several towers unlock at the same
    // level; the map itself would give them alphabetically. A tower missing here is never
    // returned, even if it has a row.
    static const char* const order[] = {
        "pulse",  "splash", "beam",      "rapid",   "missile",  "slowing", "poison",
        "sniper", "tesla",  "disruptor", "gravity", "drone",    "prism",   "sentinel",
        "nexus",  "tempo",  "hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo", "hero_cacophony",
    };
    std::vector<TowerShowcaseDef> out;
    for (const char* id : order) {
        if (IsHeroTower(id)) continue;
        // The level must match exactly, so towers unlocked earlier are not included. Whether the
        // player has already seen a showcase is not considered here.
        if (GetTowerUnlockLevel(id) != level) continue;
        // A tower without a row is passed over. The move empties only the copy made by
        // GetTowerShowcase, not the table.
        if (auto s = GetTowerShowcase(id)) out.push_back(std::move(*s));
    }
    return out;
}

namespace {

// Builds everything but the anchors, which keep their defaults unless the caller sets them
// afterwards. The lists are taken by value and moved into place.
TowerShowcaseDef row(const char* tower, std::vector<TowerID> support, std::vector<EnemyID> featured, int64_t intro,
                     int64_t tip, std::vector<WaveSpawn> wave, double hp, const char* introText, const char* hint,
                     const char* tipText) {
    TowerShowcaseDef s;
    s.TowerID = tower;
    s.SupportTowers = std::move(support);
    s.FeaturedEnemies = std::move(featured);
    // The cast accepts any number without a check, so the emotion numbers in the rows depend on
    // the values of the AriaEmotion enum and must follow it if it is renumbered.
    s.IntroEmotion = static_cast<AriaEmotion>(intro);
    s.TipEmotion = static_cast<AriaEmotion>(tip);
    // Each showcase has exactly one wave, so its number is fixed and not a parameter.
    s.Wave.Number = 1;
    s.Wave.Spawns = std::move(wave);
    s.EnemyHP = hp;
    s.IntroText = introText;
    s.PlayHint = hint;
    s.TipText = tipText;
    return s;
}

}  // namespace

// The scenario rows carry the first, longer wording of the copy.
void initTowerShowcases() {
    auto& t = towerShowcaseTable();
    // The key is read from s before its contents move, because std::move is only a cast and the
    // move happens in the assignment. A second row for a tower replaces the first.
    auto add = [&](TowerShowcaseDef s) { t[s.TowerID] = std::move(s); };
    add(row("pulse", {}, {"basic", "fast"}, 1, 15, {{"basic", 4, 1.2, 0}, {"fast", 3, 0.8, 5}}, 0.35,
            "This is the Pulse Emitter, Conductor: a balanced tower with steady damage and good range for any lane.",
            "Watch it pick off drones and runners as they pass.",
            "Build Pulse towers at the bends, where they see the route twice."));
    add(row("splash", {}, {"swarm"}, 1, 15, {{"swarm", 6, 0.3, 0}, {"swarm", 4, 0.3, 4}}, 0.28,
            "Meet the Blast Tower. Its shells burst on impact and hurt every enemy packed around the target.",
            "Watch one shell clear a whole cluster of swarmers.",
            "Place it where the route bunches enemies together."));
    // The featured list can be shorter than the wave: basic enemies appear here too, but only the
    // tank is featured. In the other direction, each featured enemy needs a spawn in the wave, or
    // the scene would never show it.
    add(row("beam", {}, {"tank"}, 16, 15, {{"basic", 3, 1.5, 0}, {"tank", 3, 3, 2}}, 0.5,
            "The Beam Cannon locks onto one target and ramps its damage the longer it holds, perfect for heavy armor.",
            "Watch the beam grow stronger on each Heavy.",
            "Give it a long straight where big targets stay in range."));
    // The hint names the Overlord before the runners, and the spawns follow that order with the
    // boss at 0 and the fast enemies at 6. Text and wave have to change together.
    add(row("rapid", {"pulse"}, {"fast", "boss"}, 1, 15, {{"boss", 1, 0, 0}, {"fast", 6, 0.3, 6}}, 0.18,
            "Rapid Fire trades damage per shot for sheer speed. Nothing quick slips past it, and it shreds big targets too.",
            "Watch it shred the Overlord, then the runners.",
            "Pair it with slower towers to cover fast enemies."));
    // Four spawns of the same enemy differ only in their last number, 0, 4, 8 and 12, which gives
    // an even spacing in place of one long group.
    add(row("slowing", {"pulse"}, {"fast"}, 1, 7,
            {{"fast", 2, 1.8, 0}, {"fast", 2, 1.8, 4}, {"fast", 2, 1.8, 8}, {"fast", 2, 1.8, 12}}, 1.4,
            "The Cryo Star chills every enemy it hits. Slowed enemies spend longer in range of all your other towers.",
            "Watch the runners crawl once they're frozen.",
            "Put it in front of your damage, so slowed enemies walk into it."));
    add(row("poison", {}, {"shielded", "tank"}, 1, 15, {{"shielded", 3, 1.8, 0}, {"tank", 2, 2.2, 5}}, 0.35,
            "The Venom Spire poisons its targets, and the poison keeps working long after the shot has landed.",
            "Watch the poison eat through shields and armor.",
            "Use it early on the route, so the poison has time to work."));
    add(row("sniper", {}, {"commander"}, 16, 15, {{"commander", 2, 2.5, 0}}, 0.1,
            "The Rail Cannon has the longest reach on the grid and hits hardest. It's slow, so choose its targets wisely.",
            "Watch it drop Commanders from across the map.",
            "Place it centrally, where its range covers many lanes."));
    add(row("tesla", {}, {"basic"}, 8, 15, {{"basic", 10, 0.2, 0}, {"basic", 6, 0.2, 3}}, 0.5,
            "The Tesla Coil throws lightning that arcs between enemies walking close together. Crowds are its favorite.",
            "Watch the arcs jump through the packed drones.",
            "Build it where enemies bunch up at corners."));
    add(row("disruptor", {"pulse", "sniper"}, {"shielded", "bulwark", "bomber"}, 1, 15,
            {{"shielded", 2, 1.8, 0}, {"bulwark", 1, 0, 4}, {"bomber", 1, 0, 5.5}}, 0.3,
            "The Phase Disruptor strips shields and marks enemies so every other tower hits them harder.",
            "Watch shields fall and the other towers hit harder.",
            "Put it beside your heavy hitters to amplify them."));
    add(row("gravity", {"splash"}, {"fast", "basic"}, 16, 15, {{"fast", 4, 0.4, 0}, {"basic", 3, 0.5, 2}}, 0.8,
            "The Gravity Well fires slow singularities that pierce through lines of enemies and drag them down as they go.",
            "Watch the singularity pull a whole line along.",
            "Aim it down your longest straight lane."));
    add(row("drone", {"sniper"}, {"basic", "hive"}, 7, 15, {{"basic", 4, 0.9, 0}, {"hive", 1, 0, 4}}, 0.18,
            "The Drone Nexus launches drones that hunt enemies anywhere near it, on the ground and in the air.",
            "Watch the drones chase down the Hive.",
            "Place it near the middle so drones reach every lane."));
    // This tower doesn't fire by itself, so without the supporting Pulse towers there would be no
    // shots for its field to change. An entry stands for one tower, which is why the ID appears
    // twice.
    add(row("prism", {"pulse", "pulse"}, {"basic"}, 1, 7, {{"basic", 6, 0.8, 0}, {"basic", 3, 0.8, 4}}, 0.25,
            "The Prism Splitter doesn't fire on its own. Shots that pass through its field come out stronger and pierce.",
            "Watch Pulse shots gain power through the prism.",
            "Set it between your towers and the route they fire at."));
    add(row("sentinel", {"pulse", "sniper"}, {"corruptor"}, 16, 15, {{"corruptor", 1, 0, 0}, {"basic", 4, 0.9, 2.5}}, 0.35,
            "The Sentinel Array sweeps a directional beam and pins the first enemy in its arc in place.",
            "Watch it pin the Corruptor before it gets close.",
            "Face its arc along the route, toward incoming enemies."));
    // The hint speaks of both Pulse towers, so the support list needs its two entries.
    add(row("nexus", {"pulse", "pulse"}, {"basic"}, 1, 7, {{"basic", 6, 0.8, 0}, {"basic", 4, 0.6, 4}}, 0.4,
            "The Signal Nexus doesn't attack. It boosts the damage, range and fire rate of every tower around it.",
            "Watch both Pulse towers fire faster in its field.",
            "Surround it with your best towers to stack the buffs."));
    // Kept in a variable because this scene sets its own anchors, which row has no parameters for.
    // That must happen before add, which moves the scene into the table.
    TowerShowcaseDef tempo = row("tempo", {"rapid"}, {"basic", "fast"}, 1, 8,
                                 {{"basic", 8, 0.6, 0}, {"fast", 4, 0.5, 4}}, 0.25,
                                 "The Tempo Relay pulses on the beat and shortens the cooldowns of every tower near it.",
                                 "Watch Rapid Fire speed up on every pulse.",
                                 "Keep it close to fast-firing towers for the biggest gain.");
    tempo.PrimaryAnchor = ShowcaseAnchor{.PathIndex = 0, .PathPercent = 0.48, .Side = 1, .Distance = 95};
    // One anchor for the one support tower. It has the same path, percentage and side as the
    // primary anchor and differs only in distance, 60 against 95, so moving one of them along the
    // path means moving the other to keep the two together.
    tempo.SupportAnchors = {ShowcaseAnchor{.PathIndex = 0, .PathPercent = 0.48, .Side = 1, .Distance = 60}};
    add(std::move(tempo));
}

}  // namespace hw::data
