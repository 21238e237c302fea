// Crystals, tower unlocks, stars, achievement records, mastery and custom
// records, heroes and lifetime statistics.

#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "internal/core/numconv.hpp"
#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/ledger_util.hpp"
#include "internal/save/manager.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::save {
using namespace ledger;

// Keeps the player's lasting progress: crystals, towers, stars, achievements, custom records,
// heroes and lifetime statistics, all held in one PlayerData behind the manager's mu. Readers take
// the lock shared, writers take it alone and ask for a save once the change is made. The rules
// that need no manager are free functions: a hero's level is worked out from stored XP, and towers
// are granted by player level through a LedgerNormalizers object. Unlocking a tower spends
// crystals, and refunding it returns them and leaves a mark that the level grant respects.
int64_t HeroLevelFromXP(int64_t xp) {
    if (xp <= 0) return 1;
    // The cast drops the fraction, so a level is reached only at its full square: 400 XP gives 2,
    // 899 XP gives sqrt(8.99), about 2.998, and still 2, and 900 XP gives 3.
    const auto lvl = static_cast<int64_t>(pmath::Sqrt(static_cast<double>(xp) / 100.0));
    // Below 100 XP the root truncates to 0 and is lifted to 1; from 40000 XP on the level stays at
    // 20.
    return std::clamp<int64_t>(lvl, 1, 20);
}

// Grants the towers whose unlock level has been reached and reports whether anything changed, so
// the caller can skip a needless save. A missing entry is granted, a true one is left alone, and a
// false one is granted again only if the tower has no crystal cost. It takes no lock, so p must
// already be guarded by the caller.
bool autoUnlockTowersIn(PlayerData& p, int64_t level) {
    bool changed = false;
    for (const auto& id : data::TowerOrder()) {
        if (data::GetTowerUnlockLevel(id) > level) continue;
        auto& t = mapOf(p.UnlockedTowers);
        auto it = t.find(id);
        if (it != t.end() && it->second) continue;
        // A tower refunded for its crystals keeps a false entry; giving it
        // back for free here would let refunds pump crystals.
        if (it != t.end() && data::GetTowerUnlockCost(id) > 0) continue;
        t[id] = true;
        changed = true;
    }
    return changed;
}

namespace {
// Hands the free functions to the manager through an interface. The overrides take no lock
// themselves: AutoUnlockTowers calls in with mu already held.
class ContentLedgerNormalizers final : public LedgerNormalizers {
public:
    bool autoUnlockTowersLocked(PlayerData& p, int64_t level) override { return autoUnlockTowersIn(p, level); }
    void initCoopProgressLocked(PlayerData& p) override { initCoopProgress(p); }
    void initVersusCareerLocked(PlayerData& p) override { initVersusCareer(p); }
};
}  // namespace

std::shared_ptr<LedgerNormalizers> NewContentLedgerNormalizers() {
    data::Init();  // the unlock levels come from the content tables
    return std::make_shared<ContentLedgerNormalizers>();
}

// ---- crystals and towers ----

int64_t Manager::GetCrystals() const {
    std::shared_lock l(mu);
    return data->Crystals;
}

void Manager::AddCrystals(int64_t amount) {
    {
        std::unique_lock l(mu);
        // The bonus grows by 2% per unlocked gate and stops at five gates. With three gates, 1000
        // crystals become 1060; with five or more, 1100. A zero or negative amount skips the
        // bonus.
        const int64_t g = std::min<int64_t>(data->EndlessGateHighestUnlocked, 5);
        if (g > 0 && amount > 0) amount = ClampToInt(static_cast<double>(amount) * (1.0 + 0.02 * static_cast<double>(g)));
        // The bonus is applied before addCrystals, so that helper sees the final amount.
        data->Crystals = addCrystals(data->Crystals, amount);
    }
    requestSave();
}

bool Manager::SpendCrystals(int64_t amount) {
    {
        std::unique_lock l(mu);
        // Too few crystals leaves the balance untouched and asks for no save.
        if (data->Crystals < amount) return false;
        // The lowest int64_t has no positive counterpart, so the max lifts it by one before the
        // sign is flipped; without that the negation would overflow.
        data->Crystals = addCrystals(data->Crystals, -std::max(amount, -std::numeric_limits<int64_t>::max()));
    }
    requestSave();
    return true;
}

bool Manager::IsTowerUnlocked(const std::string& tower) const {
    std::shared_lock l(mu);
    return valueOf(data->UnlockedTowers, tower);
}

// Returns true when the tower is usable afterwards, not only when it was bought now, so a repeated
// call costs nothing. The balance check, the payment and the unlock share one lock, so two callers
// can't spend the same crystals.
bool Manager::UnlockTower(const std::string& tower) {
    std::unique_lock l(mu);
    if (valueOf(data->UnlockedTowers, tower)) return true;
    const int64_t cost = data::GetTowerUnlockCost(tower);
    if (data->Crystals < cost) return false;
    data->Crystals -= cost;
    mapOf(data->UnlockedTowers)[tower] = true;
    // The save is requested with mu still held here, so requestSave must not try to take mu
    // itself.
    requestSave();
    return true;
}

bool Manager::RefundTower(const std::string& tower) {
    std::unique_lock l(mu);
    const int64_t cost = data::GetTowerUnlockCost(tower);
    // A tower without a cost can't be refunded. This also means that the false entry written below
    // belongs to a tower that had a price at that moment.
    if (cost <= 0 || !valueOf(data->UnlockedTowers, tower)) return false;
    // The refund goes straight to addCrystals and not through the AddCrystals method, which would
    // lock mu a second time and add the gate bonus, paying back more than the tower cost.
    data->Crystals = addCrystals(data->Crystals, cost);
    // The entry is set to false and not erased, because autoUnlockTowersIn treats a missing entry
    // as a tower still to be granted and would give this one back for free.
    mapOf(data->UnlockedTowers)[tower] = false;
    requestSave();
    return true;
}

void Manager::AutoUnlockTowers(int64_t level) {
    std::unique_lock l(mu);
    // The grant goes through the normalizer in opts, so a manager set up with another
    // implementation follows that one's rule.
    if (opts.Ledgers->autoUnlockTowersLocked(*data, level)) requestSave();
}

std::vector<std::string> Manager::GetUnlockedTowers() const {
    std::vector<std::string> out;
    std::shared_lock l(mu);
    // Walking the content order gives a stable order that the unordered map can't, and drops
    // stored IDs that the content tables don't list.
    for (const auto& id : data::TowerOrder()) {
        if (valueOf(data->UnlockedTowers, id)) out.push_back(id);
    }
    return out;
}

// ---- stars ----

int64_t Manager::GetTotalStars() const {
    std::shared_lock l(mu);
    // Bonus stars are counted even when no level has a rating yet.
    int64_t n = data->BonusStars;
    if (data->StarRatings) {
        for (const auto& [lvl, s] : *data->StarRatings) n += s;
    }
    return n;
}

// ---- achievements, mastery, challenges and custom levels ----

bool Manager::IsAchievementUnlocked(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->Achievements, id);
}

void Manager::UnlockAchievement(const std::string& id) {
    bool changed;
    {
        std::unique_lock l(mu);
        // The result of setOnce is carried out of the locked block, so that the save is requested
        // after the lock is released and only for a real change.
        changed = setOnce(data->Achievements, id);
    }
    if (changed) requestSave();
}

int64_t Manager::GetAchievementProgress(const std::string& key) const {
    std::shared_lock l(mu);
    return valueOf(data->AchievementProgress, key);
}

void Manager::SetAchievementProgress(const std::string& key, int64_t v) {
    {
        std::unique_lock l(mu);
        // This overwrites the counter, so progress can go down as well as up.
        mapOf(data->AchievementProgress)[key] = v;
    }
    requestSave();
}

int64_t Manager::IncrementAchievementProgress(const std::string& key) {
    int64_t v;
    {
        std::unique_lock l(mu);
        auto& c = mapOf(data->AchievementProgress)[key];
        // A key seen for the first time starts at 0. The new count is copied to v under the lock,
        // so the caller gets the result of its own step even if another thread increments right
        // after.
        v = c = addCount(c, int64_t{1});
    }
    requestSave();
    return v;
}

int64_t Manager::GetDailyTrialsCompleted() const {
    std::shared_lock l(mu);
    // Counts the entries of DailyTrialWaves; the wave numbers stored in them don't matter.
    return data->DailyTrialWaves ? static_cast<int64_t>(data->DailyTrialWaves->size()) : 0;
}

bool Manager::IsMasteryCompleted(int64_t level) const {
    std::shared_lock l(mu);
    return valueOf(data->MasteryCompleted, level);
}
void Manager::CompleteMastery(int64_t level) {
    changeThenSave(mu, *this, [&] { return setOnce(data->MasteryCompleted, level); });
}
bool Manager::IsGauntletCompleted(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->GauntletCompleted, id);
}
void Manager::CompleteGauntlet(const std::string& id) {
    changeThenSave(mu, *this, [&] { return setOnce(data->GauntletCompleted, id); });
}
bool Manager::IsChallengeCompleted(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->CompletedChallenges, id);
}
void Manager::CompleteChallenge(const std::string& id) {
    changeThenSave(mu, *this, [&] { return setOnce(data->CompletedChallenges, id); });
}
void Manager::SetCustomHighScore(const std::string& id, int64_t score) {
    changeThenSave(mu, *this, [&] { return raise(data->CustomHighScores, id, score); });
}
void Manager::SetCustomStarRating(const std::string& id, int64_t stars) {
    changeThenSave(mu, *this, [&] { return raise(data->CustomStarRatings, id, stars); });
}
void Manager::SetCustomBestWave(const std::string& id, int64_t wave) {
    changeThenSave(mu, *this, [&] { return raise(data->CustomBestWaves, id, wave); });
}
void Manager::AddCustomXP(int64_t amount) {
    // Amounts of zero or less are dropped before the lock is taken, so they cause no save.
    if (amount <= 0) return;
    {
        std::unique_lock l(mu);
        data->CustomXP = addCount(data->CustomXP, amount);
    }
    requestSave();
}

// ---- heroes ----

int64_t Manager::GetHeroXP(const std::string& hero) const {
    std::shared_lock l(mu);
    return valueOf(data->HeroXP, hero);
}

void Manager::AddHeroXP(const std::string& hero, int64_t amount) {
    {
        std::unique_lock l(mu);
        auto& xp = mapOf(data->HeroXP)[hero];
        xp = addCount(xp, amount);
    }
    requestSave();
}

// The level is never stored; it follows from the XP at the time of the call. GetHeroXP locks and
// unlocks by itself, so this method must not hold mu around it.
int64_t Manager::GetHeroLevel(const std::string& hero) const { return HeroLevelFromXP(GetHeroXP(hero)); }

std::string Manager::GetSelectedHero() const {
    std::shared_lock l(mu);
    // A stored ID that names no hero would leave the first level with
    // nothing to build; it reads as no selection.
    return data::IsHeroTower(data->SelectedHero) ? data->SelectedHero : std::string();
}

void Manager::SetSelectedHero(const std::string& hero) {
    {
        std::unique_lock l(mu);
        // The ID is stored unchecked. GetSelectedHero does the check on reading, so an ID that
        // names no hero stays in the data but reads as no selection.
        data->SelectedHero = hero;
    }
    requestSave();
}

// ---- lifetime statistics ----

void Manager::RecordMatchStats(const MatchStatsReport& r) {
    {
        std::unique_lock l(mu);
        // The record is created on the first finished match, with its maps present but empty.
        if (!data->LifetimeStats) {
            auto& n = data->LifetimeStats.emplace();
            n.TowerUsageCounts.emplace();
            n.TowerDamageDealt.emplace();
            n.EnemyKillCounts.emplace();
            n.ModeStat.emplace();
        }
        auto& s = *data->LifetimeStats;
        s.EnemiesKilled = addCount(s.EnemiesKilled, r.EnemiesKilled);
        s.DamageDealt = addCount(s.DamageDealt, r.DamageDealt);
        s.TimePlayed = addCount(s.TimePlayed, r.TimePlayed);
        s.TowersPlaced = addCount(s.TowersPlaced, r.TowersPlaced);
        s.CurrencyEarned = addCount(s.CurrencyEarned, r.CurrencyEarned);
        s.CurrencySpent = addCount(s.CurrencySpent, r.CurrencySpent);
        s.ReprisesUsed = addCount(s.ReprisesUsed, r.ReprisesUsed);
        s.BossesDefeated = addCount(s.BossesDefeated, r.BossesDefeated);
        s.LivesLost = addCount(s.LivesLost, r.LivesLost);
        s.UpgradeCount = addCount(s.UpgradeCount, r.UpgradeCount);
        s.AbilityUses = addCount(s.AbilityUses, r.AbilityUses);
        s.StarsEarned = addCount(s.StarsEarned, r.StarsAwarded);
        // An attempt is counted for wins and losses alike, a completion only for a win.
        s.LevelsAttempted = addCount(s.LevelsAttempted, int64_t{1});
        if (r.Victory) s.LevelsCompleted = addCount(s.LevelsCompleted, int64_t{1});
        // Endless scores have their own record, so a long endless run doesn't push out the best
        // score of the other modes.
        if (r.GameMode == "endless") {
            s.HighestEndlessScore = std::max(s.HighestEndlessScore, r.Score);
        } else {
            s.HighestScore = std::max(s.HighestScore, r.Score);
        }
        s.HighestWaveReached = std::max(s.HighestWaveReached, r.WaveReached);
        // Usage counts matches, not towers: a kind listed in the report adds 1, whatever value is
        // paired with it. Damage and kills below add the reported amounts instead.
        for (const auto& [k, used] : r.TowerTypes) { auto& c = mapOf(s.TowerUsageCounts)[k]; c = addCount(c, int64_t{1}); }
        for (const auto& [k, d] : r.TowerDamage) { auto& c = mapOf(s.TowerDamageDealt)[k]; c = addCount(c, d); }
        for (const auto& [k, n] : r.EnemyKills) { auto& c = mapOf(s.EnemyKillCounts)[k]; c = addCount(c, n); }
        auto& ms = mapOf(s.ModeStat)[r.GameMode];
        // The map entry is itself optional, so a mode met for the first time needs its record
        // created before the counters are touched.
        if (!ms) ms.emplace();
        ms->Played = addCount(ms->Played, int64_t{1});
        if (r.Victory) ms->Won = addCount(ms->Won, int64_t{1});
        ms->TimePlayed = addCount(ms->TimePlayed, r.TimePlayed);
        ms->TotalScore = addCount(ms->TotalScore, r.Score);
        // The score enters the mode's own best here in addition to the overall record above, so
        // endless takes part in both.
        ms->BestScore = std::max(ms->BestScore, r.Score);
    }
    requestSave();
}

LifetimeStats Manager::GetLifetimeStats() const {
    std::shared_lock l(mu);
    // Returns a copy made under the lock; before the first match it is a default record.
    return data->LifetimeStats ? *data->LifetimeStats : LifetimeStats{};
}

}  // namespace hw::save
