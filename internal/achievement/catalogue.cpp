/*
 * Holds the achievement rows and answers lookups over them by id and by category. Two tables, the
 * main one and the roguelike one, are each built on first use and joined by AllDefinitions, main
 * rows first. allRows keeps one joined copy for the life of the program, and both shared lookup
 * maps hold pointers into that copy. Nothing in it changes once built, so the pointers stay valid
 * and the maps can be handed out by reference. A repeated id stops the program at the first lookup
 * by id, not at start-up.
 */
#include "internal/achievement/catalogue.hpp"

#include "internal/core/panic.hpp"

namespace hw::achievement {

// The profile and the platform provider are given the id when a grant is made, so changing one
// cuts it off from unlocks already stored. Row order counts too, since AllDefinitions and the
// lists by category keep it. The category comes from the row's own field, not from its neighbours:
// cartographer is under Campaign though it stands among later groups.
const std::vector<AchievementDef>& Definitions() {
    static const std::vector<AchievementDef> rows = {
        {"first_frequency", "First Frequency", "Complete Level 1.", Category::Campaign, Difficulty::Easy, false},
        {"halfway_mark", "Halfway Mark", "Complete Level 38.", Category::Campaign, Difficulty::Medium, false},
        {"grid_secured", "Grid Secured", "Complete all 75 levels.", Category::Campaign, Difficulty::Hard, false},
        {"flawless_composition", "Flawless Composition", "Earn 3 stars on every level (225 total).", Category::Campaign, Difficulty::Extreme, false},
        {"untouchable", "Untouchable", "Complete levels 1-15 without losing a life.", Category::Campaign, Difficulty::Hard, false},
        {"full_arsenal", "Full Arsenal", "Unlock all 16 tower types.", Category::TowerMastery, Difficulty::Medium, false},
        {"overclocked", "Overclocked", "Reach XP Level 5 on any tower in a single match.", Category::TowerMastery, Difficulty::Medium, false},
        {"full_ensemble", "Full Ensemble", "Place all 16 tower types in a single match.", Category::TowerMastery, Difficulty::Medium, false},
        {"pierce_the_veil", "Pierce the Veil", "Hit 5 or more enemies with a single piercing shot.", Category::TowerMastery, Difficulty::Medium, false},
        {"shockwave", "Shockwave", "Kill 8 or more enemies with a single splash hit.", Category::TowerMastery, Difficulty::Hard, false},
        {"aint_broke", "If It Ain't Broke", "Complete every normal stage using only a hero, Pulse Emitter, Missile Launcher, and support towers (Nexus, Prism, Tempo, Cryo Star).", Category::TowerMastery, Difficulty::Extreme, false},
        {"first_harmony", "First Harmony", "Discover a tower synergy.", Category::TowerMastery, Difficulty::Easy, false},
        {"master_composer", "Master Composer", "Discover all 50 tower synergies.", Category::TowerMastery, Difficulty::Hard, false},
        {"toxic_cascade", "Toxic Cascade", "Have 15 or more enemies poisoned simultaneously.", Category::BossEncounters, Difficulty::Medium, false},
        {"frequency_match", "Frequency Match", "Defeat a boss using its weakness tower type as the killing blow.", Category::BossEncounters, Difficulty::Medium, false},
        {"core_meltdown", "Core Meltdown", "Defeat OMEGA-CORE.", Category::BossEncounters, Difficulty::Hard, false},
        {"extreme_omega", "Extreme Measures", "Defeat OMEGA-CORE on Extreme difficulty.", Category::BossEncounters, Difficulty::Extreme, false},
        {"boss_rush", "Boss Rush", "Defeat all 7 named bosses.", Category::BossEncounters, Difficulty::Hard, false},
        {"flawless_execution", "Flawless Execution", "Defeat any named boss without losing a life.", Category::BossEncounters, Difficulty::Hard, false},
        {"protocol_override", "Protocol Override", "Defeat 5 Rogue Protocols in Endless or Daily mode.", Category::ARIASystem, Difficulty::Hard, false},
        {"aria_online", "ARIA Online", "Unlock your first ARIA ability.", Category::ARIASystem, Difficulty::Easy, false},
        {"full_repertoire", "Full Repertoire", "Unlock 4 different ARIA abilities.", Category::ARIASystem, Difficulty::Hard, false},
        {"rewind", "Rewind", "Use Reprise for the first time.", Category::ARIASystem, Difficulty::Easy, false},
        {"tempo_rubato", "Tempo Rubato", "Use both Reprises in a single level.", Category::EndlessDaily, Difficulty::Easy, false},
        {"last_stand", "Last Stand", "Win a level with exactly 1 life remaining.", Category::EndlessDaily, Difficulty::Medium, false},
        {"encore", "Encore", "Reach wave 50 in Endless mode.", Category::EndlessDaily, Difficulty::Medium, false},
        {"marathon_set", "Marathon Set", "Reach wave 100 in Endless mode.", Category::EndlessDaily, Difficulty::Hard, false},
        {"infinite_loop", "Infinite Loop", "Reach wave 200 in Endless mode.", Category::EndlessDaily, Difficulty::Extreme, false},
        {"daily_ritual", "Daily Ritual", "Complete 7 unique Daily Trials.", Category::Narrative, Difficulty::Medium, false},
        {"creature_of_habit", "Creature of Habit", "Complete 30 unique Daily Trials.", Category::Narrative, Difficulty::Hard, false},
        {"the_whole_story", "The Whole Story", "View all ARIA transmissions.", Category::Narrative, Difficulty::Medium, false},
        {"minimalist", "Minimalist", "Complete any level using only 2 tower types.", Category::Narrative, Difficulty::Medium, false},
        {"cartographer", "Cartographer", "Create your first custom map.", Category::Campaign, Difficulty::Easy, false},
        {"frugal_operator", "Frugal Operator", "Complete any level spending less than half the starting currency.", Category::Hidden, Difficulty::Hard, true},
        {"crescendo", "Crescendo", "Trust ARIA during the Crescendo.", Category::Hidden, Difficulty::Hard, true},
        {"dissonance", "Dissonance", "Refuse ARIA during the Crescendo.", Category::Hidden, Difficulty::Hard, true},
        {"hero_awakened", "Hero Awakened", "Reach level 5 on any hero tower.", Category::TowerMastery, Difficulty::Medium, false},
        {"hero_virtuoso", "Virtuoso", "Reach level 20 on any hero tower.", Category::TowerMastery, Difficulty::Hard, false},
        {"hero_pantheon", "Pantheon", "Reach level 20 on all 5 hero towers.", Category::TowerMastery, Difficulty::Extreme, false},
        {"synergy_plus_first", "Overcharged", "Reach Synergy Level 5 to unlock a [SYNERGY]+ effect.", Category::TowerMastery, Difficulty::Medium, false},
        {"synergy_plus_all", "Harmonic Perfection", "Unlock all [SYNERGY]+ effects.", Category::TowerMastery, Difficulty::Extreme, false},
        {"gauntlet_first", "Gauntlet Runner", "Complete a Gauntlet challenge.", Category::EndlessDaily, Difficulty::Medium, false},
        {"gauntlet_all", "Gauntlet Champion", "Complete all Gauntlet challenges.", Category::EndlessDaily, Difficulty::Extreme, false},
        {"maze_clear", "Pathfinder", "Complete a Maze mode level.", Category::EndlessDaily, Difficulty::Easy, false},
        {"maze_endless_50", "Maze Master", "Reach wave 50 in Maze Endless mode.", Category::EndlessDaily, Difficulty::Hard, false},
        {"mastery_first", "First Mastery", "Complete a mastery challenge.", Category::TowerMastery, Difficulty::Easy, false},
        {"mastery_all", "Total Mastery", "Complete all 75 mastery challenges.", Category::TowerMastery, Difficulty::Extreme, false},
    };
    return rows;
}

// The hidden flag, the last field, is separate from the category: rogue_one_life is hidden but
// stays under Rogue. The text of rogue_act3 says Act 4 because the run's act number counts from 0.
const std::vector<AchievementDef>& RogueDefinitions() {
    static const std::vector<AchievementDef> rows = {
        {"rogue_first_run", "FIRST ZIZIDU", "Complete a rogue run (win or lose).", Category::Rogue, Difficulty::Easy, false},
        {"rogue_first_win", "SYSTEM ZIZIDU", "Win a rogue run.", Category::Rogue, Difficulty::Easy, false},
        {"rogue_act3", "DEEP DIVE", "Reach Act 4 in a rogue run.", Category::Rogue, Difficulty::Medium, false},
        {"rogue_3_relics", "DATA HOARDER", "Finish a rogue run holding 3+ relics.", Category::Rogue, Difficulty::Medium, false},
        {"rogue_500_credits", "CREDIT OVERFLOW", "Win a rogue run with 500+ credits remaining.", Category::Rogue, Difficulty::Medium, false},
        {"rogue_all_archetypes", "FULL SPECTRUM", "Win a rogue run with each archetype.", Category::Rogue, Difficulty::Hard, false},
        {"rogue_no_rest", "NO DOWNTIME", "Win a rogue run without visiting any rest nodes.", Category::Rogue, Difficulty::Hard, false},
        {"rogue_10_wins", "SERIAL ZIZIDUER", "Win 10 rogue runs.", Category::Rogue, Difficulty::Hard, false},
        {"rogue_elite_hunter", "ELITE HUNTER", "Defeat 20 elite encounters across all runs.", Category::Rogue, Difficulty::Hard, false},
        {"rogue_high_score", "HIGH FREQUENCY", "Achieve a rogue score of 5000+.", Category::Rogue, Difficulty::Hard, false},
        {"rogue_full_lives", "UNTOUCHED", "Win a rogue run at maximum lives.", Category::Rogue, Difficulty::Extreme, false},
        {"rogue_5_relics", "RELIC COLLECTOR", "Win a rogue run holding 5+ relics.", Category::Rogue, Difficulty::Extreme, false},
        {"rogue_boss_slayer", "BOSS SLAYER", "Defeat 10 bosses across all rogue runs.", Category::Rogue, Difficulty::Hard, false},
        {"rogue_speedrun", "SPEED ZIZIDU", "Win a rogue run in under 20 minutes.", Category::Rogue, Difficulty::Extreme, false},
        {"rogue_one_life", "RAZOR WIRE", "Win a rogue run with exactly 1 life remaining.", Category::Rogue, Difficulty::Hard, true},
    };
    return rows;
}

std::vector<AchievementDef> AllDefinitions() {
    // The main table is copied, since the roguelike rows are appended: 47 + 15 = 62 rows, the
    // first roguelike one at index 47. Each call returns a new vector, so pointers into a result
    // last only as long as that result.
    std::vector<AchievementDef> out = Definitions();
    const auto& r = RogueDefinitions();
    out.insert(out.end(), r.begin(), r.end());
    return out;
}

std::vector<Category> AllCategories() {
    std::vector<Category> out;
    // Enumerators cannot be looped over, so their numbers are. The bound 7 is the last category;
    // adding one means raising it together with the names and the limit in CategoryName, or the
    // new category is left out here and reads UNKNOWN there.
    for (int64_t c = 0; c <= 7; ++c) out.push_back(static_cast<Category>(c));
    return out;
}

std::string_view CategoryName(Category c) {
    // Indexed by the category's number, so the names have to follow the order of the enumerators.
    static const char* const names[] = {"CAMPAIGN", "TOWER MASTERY", "BOSS ENCOUNTERS", "ARIA SYSTEM",
                                        "ENDLESS & DAILY", "NARRATIVE", "ROGUE", "HIDDEN"};
    const auto i = static_cast<int64_t>(c);
    // Both ends are tested before the array is read, so a cast number such as 8 gives UNKNOWN and
    // no read past the last name.
    return i >= 0 && i < 8 ? names[i] : "UNKNOWN";
}

std::string_view DifficultyName(Difficulty d) {
    static const char* const names[] = {"EASY", "MEDIUM", "HARD", "EXTREME"};
    const auto i = static_cast<int64_t>(d);
    // Same guard with four names: 3 gives EXTREME, while 4 and -1 give UNKNOWN.
    return i >= 0 && i < 4 ? names[i] : "UNKNOWN";
}

namespace {
// The rows the lookups point into; they live as long as the program.
const std::vector<AchievementDef>& allRows() {
    // AllDefinitions hands back a temporary; storing it once gives the rows fixed addresses, which
    // both shared lookup maps depend on.
    static const std::vector<AchievementDef> rows = AllDefinitions();
    return rows;
}
}  // namespace

// Stores pointers and not copies, so rows must outlive the map and must not grow or be reordered
// while it is in use.
std::unordered_map<std::string, const AchievementDef*> indexDefinitions(const std::vector<AchievementDef>& rows) {
    std::unordered_map<std::string, const AchievementDef*> out;
    for (const auto& r : rows) {
        // emplace leaves an existing entry alone and reports false. Two rows with id a thus stop
        // the program at the second one, where plain assignment would silently keep only the later
        // row.
        if (!out.emplace(r.ID, &r).second) panicf("achievement: duplicate definition ID %s", r.ID);
    }
    return out;
}

const std::unordered_map<std::string, const AchievementDef*>& DefinitionsByID() {
    static const auto byID = indexDefinitions(allRows());
    return byID;
}

// For an unknown id this returns false and leaves both outputs as they were, so the caller must
// test the result before using them.
bool Describe(std::string_view id, std::string& name, std::string& description) {
    const auto& byID = DefinitionsByID();
    // The map is keyed by std::string with the default hash, so find needs a real string built
    // from the view.
    auto it = byID.find(std::string(id));
    if (it == byID.end()) return false;
    name = it->second->Name;
    description = it->second->Description;
    return true;
}

const std::map<Category, std::vector<const AchievementDef*>>& DefinitionsByCategory() {
    // Filled inside a lambda so the finished map can be const. Each list keeps catalogue order,
    // while the map goes by category number. Indexing creates a key at its first row: Hidden ends
    // with 3 rows and Rogue with 15, and a category without rows would have no key.
    static const auto byCategory = [] {
        std::map<Category, std::vector<const AchievementDef*>> m;
        for (const auto& r : allRows()) m[r.Category].push_back(&r);
        return m;
    }();
    return byCategory;
}

// The underscore is part of the test: rogue_x and a bare rogue_ match, rogue does not. Roguelike
// achievement ids start the same way, so the argument has to be an enemy id for the answer to mean
// anything.
bool IsRogueProtocol(std::string_view enemy) { return enemy.starts_with("rogue_"); }

}  // namespace hw::achievement
