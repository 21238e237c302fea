/*
 * Turns game events and saved progress into achievement grants. The event methods test one-off
 * conditions, or update counters, sums and bit masks in the save, and everything granted passes
 * through `unlock`, which stores the ID, tells the provider when there is one, and queues the ID
 * for `PopPending`. `CheckRetroactive` evaluates many of the same rules from saved data alone and
 * leaves the queue empty. Progress queries read the same save keys that the event rules write, so
 * key names, bit positions and thresholds must agree between the two.
 */
#include "internal/achievement/manager.hpp"

#include <bit>
#include <string_view>

#include "internal/data/gauntlet.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"

namespace hw::achievement {

namespace {
// Compared with `GameMode` of a finished level, so these numbers must match what the caller puts
// there. Any other mode only reaches the rules that don't test the mode.
constexpr int64_t modeCampaign = 0, modeEndless = 1, modeDaily = 2, modeGauntlet = 6, modeMaze = 9;
// Campaign and mastery rules count every level the wave plans run to, even
// where no route layout exists yet; those achievements wait for the levels.
constexpr int64_t campaignLevels = 75;

// A boss's position in this list is its bit in the saved "boss_rush" mask. Reordering entries
// would give bits in existing saves a different meaning. For example, "boss_voidkeeper" gives 3
// and so mask value 8.
int64_t bossBit(std::string_view boss) {
    static constexpr std::string_view named[] = {"boss_helix7",     "boss_titanx",    "boss_nexusprime", "boss_voidkeeper",
                                                 "boss_omegacore",  "boss_stormwing", "boss_dreadswarm"};
    for (int64_t i = 0; i < 7; ++i) {
        if (named[i] == boss) return i;
    }
    // Callers must test for -1 before using the result as a shift count.
    return -1;
}

// The order fixes the bits of the saved "hero_pantheon" mask, both here in `heroBit` and in the
// catch-up loop that indexes this array directly. Append rather than reorder, and adapt the mask
// value 31 and the loop bounds of 5 along with it.
constexpr std::string_view heroIDs[] = {"hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo",
                                        "hero_cacophony"};

int64_t heroBit(std::string_view hero) {
    for (int64_t i = 0; i < 5; ++i) {
        if (heroIDs[i] == hero) return i;
    }
    return -1;
}

// The towers "aint_broke" allows: pulse, missile, the support towers and
// any hero.
bool restrictedTower(const std::string& id) {
    static constexpr std::string_view allowed[] = {"pulse", "missile", "nexus", "prism", "tempo", "slowing"};
    for (auto a : allowed) {
        if (a == id) return true;
    }
    // An ID without a tower definition counts as not allowed.
    const auto* def = data::GetTower(id);
    return def != nullptr && def->IsHero;
}

// Counts only the lowest `low` bits, so stray higher bits can't push progress past its target.
// With v = 133 and low = 7 the filter is 127, which leaves 5, so the result is 2. `low` must stay
// below 64 for the shift to be defined.
int64_t bitsSet(int64_t v, int low) { return std::popcount(static_cast<uint64_t>(v) & ((uint64_t{1} << low) - 1)); }
}  // namespace

// The provider may be null, and each use tests for that. The save is used without a test, so it
// must be set.
Manager::Manager(std::shared_ptr<SaveAccess> s, std::shared_ptr<Provider> p) : save(std::move(s)), provider(std::move(p)) {}

std::unique_ptr<Manager> NewManager(std::shared_ptr<SaveAccess> save, std::shared_ptr<Provider> provider) {
    return std::make_unique<Manager>(std::move(save), std::move(provider));
}

void Manager::unlock(const std::string& id) {
    // An ID that is already stored returns early, which lets the rules fire on every event without
    // repeated toasts or provider calls. An ID that the catalogue lacks is dropped before it
    // reaches the save.
    if (save->IsAchievementUnlocked(id) || !DefinitionsByID().contains(id)) return;
    save->UnlockAchievement(id);
    if (provider) {
        provider->Unlock(id);
        provider->Sync();
    }
    // Queued even without a provider; whether to show a toast is a separate question that
    // `ShowLocalToasts` answers.
    pending.push_back(id);
}

bool Manager::IsUnlocked(const std::string& id) { return save->IsAchievementUnlocked(id); }

std::vector<std::string> Manager::PopPending() {
    std::vector<std::string> out;
    // The swap hands over the queue and leaves it empty in one step, so each queued ID is returned
    // once.
    out.swap(pending);
    return out;
}

bool Manager::ShowLocalToasts() { return !provider || !provider->HasNotifications(); }

void Manager::SyncOffline() {
    std::vector<std::string> ids;
    // Walks the catalogue rather than the save, so the list holds only known IDs, in catalogue
    // order.
    for (const auto& d : AllDefinitions()) {
        if (save->IsAchievementUnlocked(d.ID)) ids.push_back(d.ID);
    }
    if (!ids.empty() && provider) provider->SyncAll(ids);
}

void Manager::Close() {
    if (provider) provider->Close();
}

// Returns true only on the call that sets the last missing bit; a bit already set returns false
// and writes nothing. With "untouchable" at 32766, bit 0 adds 1 and reaches 32767, so the result
// is true. `full` must be exactly the union of the bits callers can pass, since the test is for
// equality.
bool Manager::setMaskBit(const char* key, int64_t bit, int64_t full) {
    const int64_t mask = save->GetAchievementProgress(key);
    const int64_t b = int64_t{1} << bit;
    if ((mask & b) != 0) return false;
    save->SetAchievementProgress(key, mask | b);
    return (mask | b) == full;
}

// The read and the write are two separate save calls, so the sum relies on the manager being used
// from one thread.
int64_t Manager::addToSum(const char* key, int64_t n) {
    const int64_t v = save->GetAchievementProgress(key) + n;
    save->SetAchievementProgress(key, v);
    return v;
}

// `count` is optional: the unlock rules pass null, while the progress bar wants the number as
// well.
bool Manager::allTowersUnlocked(int64_t* count) {
    int64_t n = 0;
    for (const auto& id : data::TowerOrder()) n += save->IsTowerUnlocked(id) ? 1 : 0;
    if (count != nullptr) *count = n;
    return n == static_cast<int64_t>(data::TowerOrder().size());
}

// Levels 1 to 75 completed, counting `except` as completed.
int64_t Manager::campaignLevelsCompleted(int64_t except) {
    int64_t n = 0;
    // The `except` level counts once whether or not the save has recorded it yet. With 74 other
    // levels saved, finishing the last one gives 75. Passing 0 matches no level and so counts
    // saved levels only.
    for (int64_t l = 1; l <= campaignLevels; ++l) n += (l == except || save->IsLevelCompleted(l)) ? 1 : 0;
    return n;
}

int64_t Manager::synergiesSeen() {
    int64_t n = 0;
    for (const auto* s : data::SynergyDefs()) n += save->IsSynergySeen(s->ID) ? 1 : 0;
    return n;
}

int64_t Manager::synergiesAtTop() {
    int64_t n = 0;
    // Level 10 and above counts as the top.
    for (const auto* s : data::SynergyDefs()) n += save->GetSynergyLevel(s->ID) >= 10 ? 1 : 0;
    return n;
}

int64_t Manager::gauntletsCompleted() {
    int64_t n = 0;
    for (const auto& g : data::AllGauntlets()) n += save->IsGauntletCompleted(g.ID) ? 1 : 0;
    return n;
}

// ---- live rules ----

void Manager::OnLevelCompleted(const LevelResult& r) {
    const bool campaign = r.GameMode == modeCampaign;
    if (campaign) {
        unlockIf(r.LevelNum == 1, "first_frequency");
        unlockIf(r.LevelNum >= 38, "halfway_mark");
        unlockIf(campaignLevelsCompleted(r.LevelNum) == campaignLevels, "grid_secured");
    }
    unlockIf(r.LevelNum == 75 && campaign && r.Difficulty == 3, "extreme_omega");
    // The total comes from the save, so stars from this result count only if they were saved
    // before this call.
    unlockIf(r.Stars > 0 && save->GetTotalStars() >= 225, "flawless_composition");
    if (campaign && r.LevelNum >= 1 && r.LevelNum <= 15 && r.LivesLost == 0) {
        // Levels 1 to 15 map to bits 0 to 14, and 32767 is those fifteen bits set. The range test
        // above also keeps the shift valid.
        unlockIf(setMaskBit("untouchable", r.LevelNum - 1, 32767), "untouchable");
    }
    // An empty tower set is excluded because the loop below would leave `restricted` true for it.
    if (campaign && r.LevelNum >= 1 && r.LevelNum <= campaignLevels && !r.TowerTypes.empty()) {
        bool restricted = true;
        // Only the map's keys matter; the bool stored with each tower is ignored.
        for (const auto& [id, _] : r.TowerTypes) restricted = restricted && restrictedTower(id);
        const std::string key = "aint_broke_L" + std::to_string(r.LevelNum);
        // The per-level marker, such as "aint_broke_L12", makes a replay count once, so the
        // "aint_broke" counter equals the number of different levels done.
        if (restricted && save->GetAchievementProgress(key) == 0) {
            save->SetAchievementProgress(key, 1);
            unlockIf(save->IncrementAchievementProgress("aint_broke") >= 75, "aint_broke");
        }
    }
    unlockIf(r.TowerTypes.size() == 2 && r.TowersPlaced > 0, "minimalist");
    // Integer division rounds down: a start of 101 gives a limit of 50, so spending 49 qualifies
    // and 50 does not.
    unlockIf(r.StartCurrency > 0 && r.CurrencySpent < r.StartCurrency / 2, "frugal_operator");
    unlockIf(r.LivesAtEnd == 1, "last_stand");
    if (r.GameMode == modeEndless) {
        // The thresholds are tested independently, so reaching wave 120 grants the first two
        // together.
        unlockIf(r.WaveReached >= 50, "encore");
        unlockIf(r.WaveReached >= 100, "marathon_set");
        unlockIf(r.WaveReached >= 200, "infinite_loop");
    }
    if (r.GameMode == modeDaily) {
        // Read from the save, so the finished trial must be recorded before this event to count
        // here.
        const int64_t d = save->GetDailyTrialsCompleted();
        unlockIf(d >= 7, "daily_ritual");
        unlockIf(d >= 30, "creature_of_habit");
    }
    if (r.GameMode == modeGauntlet) {
        unlock("gauntlet_first");
        const auto n = static_cast<int64_t>(data::AllGauntlets().size());
        // Without the n > 0 test an empty gauntlet list would compare 0 with 0 and grant this.
        unlockIf(n > 0 && gauntletsCompleted() == n, "gauntlet_all");
    }
    if (r.GameMode == modeMaze) {
        unlock("maze_clear");
        unlockIf(r.WaveReached >= 50, "maze_endless_50");
    }
}

void Manager::OnBossDefeated(const BossResult& b) {
    bool weak = false;
    for (const auto& t : b.WeakToTowers) weak = weak || t == b.KillerTowerType;
    unlockIf(weak, "frequency_match");
    unlockIf(b.BossID == "boss_omegacore", "core_meltdown");
    // A boss outside the named list skips the mask. 127 is the seven bits of that list.
    if (const int64_t bit = bossBit(b.BossID); bit >= 0) unlockIf(setMaskBit("boss_rush", bit, 127), "boss_rush");
    unlockIf(b.LivesLostInLevel == 0 && !b.IsRogueProtocol, "flawless_execution");
    if (b.IsRogueProtocol) unlockIf(save->IncrementAchievementProgress("protocol_override") >= 5, "protocol_override");
}

void Manager::OnPierceHit(int64_t n) { unlockIf(n >= 5, "pierce_the_veil"); }
void Manager::OnSplashKills(int64_t n) { unlockIf(n >= 8, "shockwave"); }
void Manager::OnPoisonCount(int64_t n) { unlockIf(n >= 15, "toxic_cascade"); }
void Manager::OnTowerXPLevel(int64_t level) { unlockIf(level >= 5, "overclocked"); }
void Manager::OnTowerTypesInMatch(int64_t n) { unlockIf(n >= 21, "full_ensemble"); }

void Manager::OnRepriseUsed(int64_t used) {
    unlock("rewind");
    unlockIf(used >= 2, "tempo_rubato");
}

void Manager::OnCrescendoChoice(bool trusted) { unlock(trusted ? "crescendo" : "dissonance"); }
void Manager::OnTowerUnlocked() { unlockIf(allTowersUnlocked(nullptr), "full_arsenal"); }

void Manager::OnARIASlotUnlocked(int64_t n) {
    unlockIf(n >= 1, "aria_online");
    unlockIf(n >= 4, "full_repertoire");
}

void Manager::OnTransmissionViewed() {
    bool all = true;
    // One unseen transmission is enough to hold the grant back.
    for (const auto* t : data::AllTransmissions()) all = all && save->IsTransmissionSeen(t->ID);
    unlockIf(all, "the_whole_story");
}

void Manager::OnSynergyDiscovered() {
    unlock("first_harmony");
    const auto n = static_cast<int64_t>(data::SynergyDefs().size());
    unlockIf(n > 0 && synergiesSeen() == n, "master_composer");
}

void Manager::OnCustomMapCreated() { unlock("cartographer"); }

void Manager::OnHeroLevel(const std::string& hero, int64_t level) {
    unlockIf(level >= 5, "hero_awakened");
    unlockIf(level >= 20, "hero_virtuoso");
    // A hero outside `heroIDs` can still earn the two level grants above but sets no bit here.
    if (const int64_t bit = heroBit(hero); level >= 20 && bit >= 0) {
        unlockIf(setMaskBit("hero_pantheon", bit, 31), "hero_pantheon");
    }
}

void Manager::OnSynergyPlusUnlocked() {
    unlock("synergy_plus_first");
    const auto n = static_cast<int64_t>(data::SynergyDefs().size());
    unlockIf(n > 0 && synergiesAtTop() == n, "synergy_plus_all");
}

void Manager::OnMasteryCompleted(int64_t) {
    unlock("mastery_first");
    bool all = true;
    // Stops at the first level without mastery, so the save is usually not asked about all 75.
    for (int64_t l = 1; l <= campaignLevels && all; ++l) all = save->IsMasteryCompleted(l);
    unlockIf(all, "mastery_all");
}

void Manager::OnRogueRunCompleted(const RogueRunResult& x) {
    const bool won = x.Victory;
    unlock("rogue_first_run");
    unlockIf(won, "rogue_first_win");
    unlockIf(x.Act >= 3, "rogue_act3");
    unlockIf(x.RelicCount >= 3, "rogue_3_relics");
    unlockIf(won && x.Currency >= 500, "rogue_500_credits");
    // The range keeps the shift valid and the mask within 31, the five archetype bits.
    if (won && x.Archetype >= 0 && x.Archetype <= 4) {
        unlockIf(setMaskBit("rogue_all_archetypes", x.Archetype, 31), "rogue_all_archetypes");
    }
    unlockIf(won && x.RestNodesUsed == 0, "rogue_no_rest");
    if (won) unlockIf(save->IncrementAchievementProgress("rogue_10_wins") >= 10, "rogue_10_wins");
    // Sums over runs, won or lost: 12 elites in one run and 8 in the next reach 20. The boss sum
    // below works the same way.
    if (x.ElitesDefeated > 0) unlockIf(addToSum("rogue_elite_hunter", x.ElitesDefeated) >= 20, "rogue_elite_hunter");
    unlockIf(x.Score >= 5000, "rogue_high_score");
    unlockIf(won && x.Lives == x.MaxLives, "rogue_full_lives");
    unlockIf(won && x.RelicCount >= 5, "rogue_5_relics");
    if (x.BossesDefeated > 0) unlockIf(addToSum("rogue_boss_slayer", x.BossesDefeated) >= 10, "rogue_boss_slayer");
    // A duration of 0 is the field's default, so it is not taken as a fast run. Exactly 1200
    // seconds does not qualify.
    unlockIf(won && x.RunDurationSec > 0 && x.RunDurationSec < 1200, "rogue_speedrun");
    unlockIf(won && x.Lives == 1, "rogue_one_life");
}

// ---- progress and catch-up ----

std::pair<int64_t, int64_t> Manager::GetProgress(const std::string& id) {
    struct Mask { const char* id; int bits; };
    // The bit counts must agree with the full masks passed to `setMaskBit`: 7 with 127, 15 with
    // 32767, 5 with 31.
    static constexpr Mask masks[] = {{"boss_rush", 7}, {"untouchable", 15}, {"hero_pantheon", 5}, {"rogue_all_archetypes", 5}};
    for (const auto& m : masks) {
        if (id == m.id) return {bitsSet(save->GetAchievementProgress(id), m.bits), m.bits};
    }
    struct Count { const char* id; int64_t target; };
    // These targets repeat the thresholds in the event rules and must change with them. The
    // current value is not capped, so 12 wins report as 12 of 10.
    static constexpr Count counts[] = {
        {"aint_broke", 75}, {"rogue_10_wins", 10}, {"protocol_override", 5}, {"rogue_boss_slayer", 10}, {"rogue_elite_hunter", 20}};
    for (const auto& c : counts) {
        if (id == c.id) return {save->GetAchievementProgress(id), c.target};
    }
    const auto synergies = static_cast<int64_t>(data::SynergyDefs().size());
    if (id == "daily_ritual") return {save->GetDailyTrialsCompleted(), 7};
    if (id == "creature_of_habit") return {save->GetDailyTrialsCompleted(), 30};
    if (id == "flawless_composition") return {save->GetTotalStars(), 225};
    if (id == "full_arsenal") {
        int64_t n = 0;
        allTowersUnlocked(&n);
        return {n, static_cast<int64_t>(data::TowerOrder().size())};
    }
    if (id == "grid_secured") return {campaignLevelsCompleted(0), campaignLevels};
    if (id == "master_composer") return {synergiesSeen(), synergies};
    if (id == "synergy_plus_all") return {synergiesAtTop(), synergies};
    if (id == "gauntlet_all") return {gauntletsCompleted(), static_cast<int64_t>(data::AllGauntlets().size())};
    return {0, 0};
}

// Gives the raw bits, so a caller can tell which items are done and not just how many. Other IDs
// give 0.
int64_t Manager::GetProgressMask(const std::string& id) {
    if (id == "boss_rush" || id == "untouchable" || id == "hero_pantheon" || id == "rogue_all_archetypes") {
        return save->GetAchievementProgress(id);
    }
    return 0;
}

bool Manager::IsAintBrokeLevelDone(int64_t level) {
    return save->GetAchievementProgress("aint_broke_L" + std::to_string(level)) > 0;
}

// Can run again for the same profile, since `unlock` skips what is stored. Clearing the queue at
// the end also drops IDs queued before this call, so pop those first if they should be shown.
void Manager::CheckRetroactive() {
    unlockIf(save->IsLevelCompleted(1), "first_frequency");
    unlockIf(save->IsLevelCompleted(38), "halfway_mark");
    unlockIf(campaignLevelsCompleted(0) == campaignLevels, "grid_secured");
    unlockIf(save->GetTotalStars() >= 225, "flawless_composition");
    unlockIf(allTowersUnlocked(nullptr), "full_arsenal");
    const int64_t daily = save->GetDailyTrialsCompleted();
    unlockIf(daily >= 7, "daily_ritual");
    unlockIf(daily >= 30, "creature_of_habit");
    // Derived here from completing level 75, whereas the live rule looks at the defeated boss's
    // ID.
    unlockIf(save->IsLevelCompleted(75), "core_meltdown");
    unlockIf(save->IsLevelCompletedAtDifficulty(75, 3), "extreme_omega");
    bool story = true;
    for (const auto* t : data::AllTransmissions()) story = story && save->IsTransmissionSeen(t->ID);
    unlockIf(story, "the_whole_story");
    for (int64_t l = 1; l <= campaignLevels; ++l) {
        const int64_t w = save->GetEndlessHighWave(l);
        unlockIf(w >= 50, "encore");
        unlockIf(w >= 100, "marathon_set");
        unlockIf(w >= 200, "infinite_loop");
    }
    const auto synergies = static_cast<int64_t>(data::SynergyDefs().size());
    const int64_t seen = synergiesSeen();
    unlockIf(seen > 0, "first_harmony");
    unlockIf(synergies > 0 && seen == synergies, "master_composer");
    // The choice is read back from which of the two transmissions was seen.
    unlockIf(save->IsTransmissionSeen("crescendo_choice_yes"), "crescendo");
    unlockIf(save->IsTransmissionSeen("crescendo_choice_no"), "dissonance");
    unlockIf(save->GetRogueTotalRuns() >= 1, "rogue_first_run");
    const int64_t wins = save->GetRogueWins();
    unlockIf(wins >= 1, "rogue_first_win");
    unlockIf(save->GetRogueBestAct() >= 3, "rogue_act3");
    if (wins >= 10) {
        // Raises the counter to the saved win total but never lowers it, so the progress bar
        // agrees with the grant.
        if (save->GetAchievementProgress("rogue_10_wins") < wins) save->SetAchievementProgress("rogue_10_wins", wins);
        unlock("rogue_10_wins");
    }
    unlockIf(save->GetRogueBestScore() >= 5000, "rogue_high_score");
    // Rebuilt from saved hero levels with the same bits as `heroBit`: the first and third heroes
    // at level 20 give 1 + 4 = 5.
    int64_t heroMask = 0;
    for (int64_t i = 0; i < 5; ++i) {
        const int64_t level = save->GetHeroLevel(std::string(heroIDs[i]));
        unlockIf(level >= 5, "hero_awakened");
        if (level >= 20) {
            unlock("hero_virtuoso");
            heroMask |= int64_t{1} << i;
        }
    }
    // With no hero at level 20 the stored mask is left untouched.
    if (heroMask > 0) save->SetAchievementProgress("hero_pantheon", heroMask);
    unlockIf(heroMask == 31, "hero_pantheon");
    const int64_t top = synergiesAtTop();
    unlockIf(top > 0, "synergy_plus_first");
    unlockIf(synergies > 0 && top == synergies, "synergy_plus_all");
    const int64_t g = gauntletsCompleted();
    const auto playable = static_cast<int64_t>(data::AllGauntlets().size());
    unlockIf(g > 0, "gauntlet_first");
    unlockIf(playable > 0 && g == playable, "gauntlet_all");
    bool maze = false;
    // One map at wave 50 is enough, so the search ends there.
    for (int64_t m = 1; m <= campaignLevels && !maze; ++m) maze = save->GetMazeEndlessHighWave(m) >= 50;
    unlockIf(maze, "maze_endless_50");
    int64_t mastery = 0;
    // Counts all levels without stopping early, because the two grants below need both "at least
    // one" and "all 75".
    for (int64_t l = 1; l <= campaignLevels; ++l) mastery += save->IsMasteryCompleted(l) ? 1 : 0;
    unlockIf(mastery > 0, "mastery_first");
    unlockIf(mastery >= 75, "mastery_all");
    // Catch-up grants are earned already; they are not news.
    pending.clear();
}

}  // namespace hw::achievement
