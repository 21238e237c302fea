// The roguelike mode's long-lived progress: shards, meta upgrades, run
// records and history, archetypes, the anomaly log, the run in progress,
// ascension, discoveries, seeds and the staged replay; and the training
// lessons with their isolated practice manager.

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "internal/save/ledger_util.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
using namespace ledger;

namespace {
// Stores what outlasts a single roguelike run, along with the run in progress and the training
// lessons. Most setters pass a lambda to changeThenSave, whose bool result says whether anything
// changed; the lambdas use data without locking, so they depend on running under mu. Finished runs
// feed totals, per-archetype records and a bounded history, and the history is read again when the
// discovered cards are collected. Runs in progress are cleaned on the way in and on the way out,
// so empty lists appear as absent. Training practice gets a second manager with its own copy of
// the player data.
constexpr size_t runHistoryCap = 50;
constexpr size_t anomalyLogCap = 200;

// Appends and then trims from the front, so the newest entries stay and the list keeps its
// oldest-first order.
template <class T>
void appendCapped(List<T>& l, T v, size_t cap) {
    if (!l) l.emplace();
    l->push_back(std::move(v));
    // The excess is removed in one go: at 50 entries with a cap of 50, one more makes 51 and the
    // oldest is dropped, while a loaded list of 60 grows to 61 and loses its first 11.
    if (l->size() > cap) l->erase(l->begin(), l->begin() + static_cast<std::ptrdiff_t>(l->size() - cap));
}

template <class T>
void emptyToAbsent(List<T>& l) {
    if (l && l->empty()) l.reset();
}

// Records hold their parts by value, so a copy shares nothing; the clone
// only adds the save form's rule that empty lists come out absent.
std::optional<SavedMap> cloneSavedMap(const std::optional<SavedMap>& src) {
    if (!src) return std::nullopt;
    SavedMap m = *src;
    for (auto& act : m.Acts) {
        emptyToAbsent(act.Rows);
        if (act.Rows) {
            // A row that was empty becomes an absent entry but keeps its place, so the positions
            // of the other rows don't shift. Rows was judged before this loop and stays present
            // even if its rows all turn absent.
            for (auto& row : *act.Rows) emptyToAbsent(row);
        }
    }
    emptyToAbsent(m.Nodes);
    if (m.Nodes) {
        for (auto& n : *m.Nodes) {
            emptyToAbsent(n.Anomalies);
            emptyToAbsent(n.Contracts);
        }
    }
    return m;
}

std::optional<RogueSaveData> cloneRogueSaveData(const std::optional<RogueSaveData>& src) {
    if (!src) return std::nullopt;
    RogueSaveData r = *src;
    emptyToAbsent(r.Towers);
    emptyToAbsent(r.Relics);
    emptyToAbsent(r.Cards);
    emptyToAbsent(r.RecentLayoutTags);
    emptyToAbsent(r.VisitedNodes);
    // The plain copy above already brought the map along; this replaces it with the version whose
    // own nested lists are cleaned too.
    r.Map = cloneSavedMap(src->Map);
    return r;
}

// Makes an absent list and an empty one look the same to callers, who get a vector of their own to
// keep after the lock is gone.
template <class T>
std::vector<T> listCopy(const List<T>& l) {
    return l ? *l : std::vector<T>{};
}
}  // namespace

int64_t Manager::GetRogueDataShards() const {
    std::shared_lock l(mu);
    return data->RogueDataShards;
}

void Manager::AddRogueDataShards(int64_t amount) {
    // A loss can't be booked through this method; spending goes through SpendRogueDataShards,
    // which checks the balance.
    if (amount <= 0) return;
    {
        std::unique_lock l(mu);
        data->RogueDataShards = addCount(data->RogueDataShards, amount);
    }
    requestSave();
}

bool Manager::SpendRogueDataShards(int64_t amount) {
    {
        std::unique_lock l(mu);
        if (data->RogueDataShards < amount) return false;
        data->RogueDataShards -= amount;
    }
    requestSave();
    return true;
}

int64_t Manager::GetRogueUpgradeLevel(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->RogueUpgrades, id);
}

void Manager::SetRogueUpgradeLevel(const std::string& id, int64_t level) {
    changeThenSave(mu, *this, [&] {
        mapOf(data->RogueUpgrades)[id] = level;
        return true;
    });
}

// Buys one level and returns the new level, or -1 if nothing was bought. Level, price, balance and
// payment are handled in one locked step, so two purchases can't use the same shards. Since
// priceAt runs inside that step, it must not call a method of this manager that takes mu.
int64_t Manager::BuyRogueUpgrade(const std::string& id, int64_t maxLevel,
                                 const std::function<int64_t(int64_t)>& priceAt) {
    int64_t bought = -1;
    changeThenSave(mu, *this, [&] {
        const int64_t level = valueOf(data->RogueUpgrades, id);
        if (level >= maxLevel) return false;
        // The price is asked for the level held now, not the one being bought: at level 2 with 40
        // shards and priceAt(2) equal to 30, the player ends with 10 shards, level 3 and a result
        // of 3.
        const int64_t price = priceAt(level);
        // A price below 1 counts as a refusal, so a price function can return 0 to block a
        // purchase; the level is not given away.
        if (price < 1 || data->RogueDataShards < price) return false;
        data->RogueDataShards -= price;
        mapOf(data->RogueUpgrades)[id] = level + 1;
        bought = level + 1;
        return true;
    });
    return bought;
}

std::unordered_map<std::string, int64_t> Manager::GetRogueUpgrades() const {
    std::shared_lock l(mu);
    return data->RogueUpgrades ? *data->RogueUpgrades : std::unordered_map<std::string, int64_t>{};
}

Manager::RogueStats Manager::GetRogueStats() const {
    std::shared_lock l(mu);
    // The four values are read under one lock and belong together. The single getters below take a
    // fresh snapshot per call, so reading them one after another can straddle a newly recorded
    // run.
    return {data->RogueTotalRuns, data->RogueWins, data->RogueBestScore, data->RogueBestAct};
}

int64_t Manager::GetRogueTotalRuns() const { return GetRogueStats().Runs; }
int64_t Manager::GetRogueWins() const { return GetRogueStats().Wins; }
int64_t Manager::GetRogueBestScore() const { return GetRogueStats().BestScore; }
int64_t Manager::GetRogueBestAct() const { return GetRogueStats().BestAct; }

void Manager::RecordRogueRun(RogueRunRecord r) {
    // One lock covers the totals, the archetype record and the history, so no reader sees a run
    // counted in one and missing from another.
    std::unique_lock l(mu);
    auto& p = *data;
    p.RogueTotalRuns = addCount(p.RogueTotalRuns, int64_t{1});
    if (r.Victory) p.RogueWins = addCount(p.RogueWins, int64_t{1});
    p.RogueBestScore = std::max(p.RogueBestScore, r.Score);
    p.RogueBestAct = std::max(p.RogueBestAct, r.Act);
    auto& stat = mapOf(p.RogueArchetypeStats)[r.Archetype];
    // An entry can exist without a record in it, so it is filled before its counters are used.
    if (!stat) stat.emplace();
    stat->Runs = addCount(stat->Runs, int64_t{1});
    if (r.Victory) stat->Wins = addCount(stat->Wins, int64_t{1});
    stat->BestScore = std::max(stat->BestScore, r.Score);
    stat->BestAct = std::max(stat->BestAct, r.Act);
    // The record is moved away here, so this has to stay the last use of r.
    appendCapped(p.RogueRunHistory, std::move(r), runHistoryCap);
    requestSave();
}

void Manager::AppendRogueAnomalyEncounter(SavedAnomalyEncounter e) {
    {
        std::unique_lock l(mu);
        appendCapped(data->RogueAnomalyLog, std::move(e), anomalyLogCap);
    }
    requestSave();
}

std::vector<SavedAnomalyEncounter> Manager::GetRogueAnomalyLog() const {
    std::shared_lock l(mu);
    return listCopy(data->RogueAnomalyLog);
}

std::vector<RogueRunRecord> Manager::GetRogueRunHistory() const {
    std::shared_lock l(mu);
    return listCopy(data->RogueRunHistory);
}

std::unordered_map<int64_t, RogueArchetypeStat> Manager::GetRogueArchetypeStats() const {
    std::shared_lock l(mu);
    std::unordered_map<int64_t, RogueArchetypeStat> out;
    if (!data->RogueArchetypeStats) return out;
    for (const auto& [a, s] : *data->RogueArchetypeStats) {
        // An archetype whose record is absent still appears in the result, with default values, so
        // its key isn't lost.
        out.emplace(a, s ? *s : RogueArchetypeStat{});
    }
    return out;
}

int64_t Manager::GetRogueArchetypeStoryStep(int64_t archetype) const {
    std::shared_lock l(mu);
    return valueOf(data->RogueArchetypeStory, archetype);
}

void Manager::SetRogueArchetypeStoryStep(int64_t archetype, int64_t step) {
    changeThenSave(mu, *this, [&] {
        // The step is overwritten, not raised, so a story can be set back.
        mapOf(data->RogueArchetypeStory)[archetype] = step;
        return true;
    });
}

void Manager::SaveActiveRogueRun(const std::optional<RogueSaveData>& run) {
    changeThenSave(mu, *this, [&] {
        // Passing nullopt stores no run, which has the same effect as ClearActiveRogueRun.
        data->ActiveRogueRun = cloneRogueSaveData(run);
        return true;
    });
}

std::optional<RogueSaveData> Manager::GetActiveRogueRun() const {
    std::shared_lock l(mu);
    // The caller gets its own copy; changes made to it reach the save only through
    // SaveActiveRogueRun.
    return cloneRogueSaveData(data->ActiveRogueRun);
}

void Manager::ClearActiveRogueRun() {
    changeThenSave(mu, *this, [&] {
        data->ActiveRogueRun.reset();
        return true;
    });
}

int64_t Manager::GetRogueAscensionLevel() const {
    std::shared_lock l(mu);
    return data->RogueAscensionLevel;
}

void Manager::SetRogueAscensionLevel(int64_t level) {
    changeThenSave(mu, *this, [&] {
        data->RogueAscensionLevel = level;
        return true;
    });
}

int64_t Manager::GetRogueSelectedAscension() const {
    std::shared_lock l(mu);
    // The choice is limited on reading, not on writing: a stored 7 with level 4 reads as 4, and
    // reads as 7 again once the level gets there. The lower bound is applied last, so the result
    // is at least 0 even if the level itself is negative.
    return std::max<int64_t>(0, std::min(data->RogueSelectedAscension, data->RogueAscensionLevel));
}

void Manager::SetRogueSelectedAscension(int64_t level) {
    changeThenSave(mu, *this, [&] {
        data->RogueSelectedAscension = level;
        return true;
    });
}

bool Manager::HasRogueAscensionMilestone(int64_t milestone) const {
    std::shared_lock l(mu);
    const auto& m = data->RogueAscensionMilestones;
    return m && std::find(m->begin(), m->end(), milestone) != m->end();
}

void Manager::ClaimRogueAscensionMilestone(int64_t milestone) {
    changeThenSave(mu, *this, [&] {
        auto& m = data->RogueAscensionMilestones;
        if (!m) m.emplace();
        // The list works as a set. A milestone already claimed returns false, so the list gains no
        // duplicate.
        if (std::find(m->begin(), m->end(), milestone) != m->end()) return false;
        m->push_back(milestone);
        return true;
    });
}

int64_t Manager::GetRogueArchetypeMastery(int64_t archetype) const {
    std::shared_lock l(mu);
    return valueOf(data->RogueArchetypeMastery, archetype);
}

void Manager::AddRogueArchetypeMastery(int64_t archetype, int64_t amount) {
    changeThenSave(mu, *this, [&] {
        auto& m = mapOf(data->RogueArchetypeMastery)[archetype];
        // An archetype without an entry starts from 0, since mapOf with [] creates it.
        m = addCount(m, amount);
        return true;
    });
}

void Manager::DiscoverRogueRelic(const std::string& id) {
    changeThenSave(mu, *this, [&] {
        // Writing true again for a known relic leaves the set as it was, so no lookup is needed
        // first.
        mapOf(data->RogueRelicsDiscovered)[id] = true;
        return true;
    });
}

void Manager::DiscoverRogueCard(const std::string& id) {
    changeThenSave(mu, *this, [&] {
        mapOf(data->RogueCardsDiscovered)[id] = true;
        return true;
    });
}

Map<std::string, bool> Manager::GetRogueRelicsDiscovered() const {
    std::shared_lock l(mu);
    return data->RogueRelicsDiscovered;
}

Map<std::string, bool> Manager::GetRogueCardsDiscovered() const {
    std::shared_lock l(mu);
    // Works on a copy, so cards gathered below from the history and the current run show up in the
    // result without being written into the stored set.
    std::unordered_map<std::string, bool> out;
    if (data->RogueCardsDiscovered) out = *data->RogueCardsDiscovered;
    // Cards met before the set existed are still in the run history.
    if (data->RogueRunHistory) {
        for (const auto& r : *data->RogueRunHistory) {
            if (!r.CardsFound) continue;
            for (const auto& c : *r.CardsFound) out[c] = true;
        }
    }
    // Cards of the run in progress count at once, before the run is finished and recorded.
    if (data->ActiveRogueRun && data->ActiveRogueRun->Cards) {
        for (const auto& c : *data->ActiveRogueRun->Cards) out[c] = true;
    }
    // Finding nothing is reported as an absent map, not as an empty one.
    if (out.empty()) return std::nullopt;
    return out;
}

std::string Manager::GetRogueInheritedRelicID() const {
    std::shared_lock l(mu);
    return data->RogueInheritedRelicID;
}

void Manager::SetRogueInheritedRelicID(const std::string& id) {
    changeThenSave(mu, *this, [&] {
        data->RogueInheritedRelicID = id;
        return true;
    });
}

std::optional<RogueCrossoverAbilitySel> Manager::GetRogueCrossoverAbility() const {
    std::shared_lock l(mu);
    return data->RogueCrossoverAbility;
}

void Manager::SetRogueCrossoverAbility(const std::optional<RogueCrossoverAbilitySel>& sel) {
    changeThenSave(mu, *this, [&] {
        data->RogueCrossoverAbility = sel;
        return true;
    });
}

std::vector<RogueSavedSeed> Manager::GetRogueSavedSeeds() const {
    std::shared_lock l(mu);
    return listCopy(data->RogueSavedSeeds);
}

void Manager::SetRogueSavedSeeds(const std::vector<RogueSavedSeed>& seeds) {
    changeThenSave(mu, *this, [&] {
        // The whole list is replaced, so a caller adding one seed must pass the existing ones too.
        data->RogueSavedSeeds = seeds;
        return true;
    });
}

int64_t Manager::GetRogueOuroborosAsc() const {
    std::shared_lock l(mu);
    return data->RogueOuroborosAsc;
}

void Manager::SetRogueOuroborosAsc(int64_t v) {
    changeThenSave(mu, *this, [&] {
        data->RogueOuroborosAsc = v;
        return true;
    });
}

void Manager::StageRogueReplay(int64_t seed, int64_t archetype, int64_t clears) {
    changeThenSave(mu, *this, [&] {
        data->RogueStagedReplaySeed = seed;
        data->RogueStagedReplayArchetype = archetype;
        data->RogueStagedReplayClears = clears;
        // The flag marks that a replay is waiting, so 0 remains usable as a seed or archetype.
        // There is one slot: staging again replaces a replay not yet consumed.
        data->RogueStagedReplayActive = true;
        return true;
    });
}

Manager::StagedRogueReplay Manager::ConsumeRogueReplay() {
    std::unique_lock l(mu);
    auto& p = *data;
    if (!p.RogueStagedReplayActive) return {};
    // The values are taken before the fields are reset. Reading and clearing under one exclusive
    // lock means a staged replay is handed out once, even to two callers at the same time.
    StagedRogueReplay r{p.RogueStagedReplaySeed, p.RogueStagedReplayArchetype, p.RogueStagedReplayClears, true};
    p.RogueStagedReplaySeed = 0;
    p.RogueStagedReplayArchetype = 0;
    p.RogueStagedReplayClears = 0;
    p.RogueStagedReplayActive = false;
    // No save of its own: the cleared state goes out with the next one.
    return r;
}

int64_t Manager::GetAchievementLastSeenCount() const {
    std::shared_lock l(mu);
    return data->AchievementLastSeenCount;
}

void Manager::SetAchievementLastSeenCount(int64_t n) {
    changeThenSave(mu, *this, [&] {
        data->AchievementLastSeenCount = n;
        return true;
    });
}

// ---- training lessons ----

TrainingLessonProgress Manager::GetTrainingLessonProgress(const std::string& lesson) const {
    std::shared_lock l(mu);
    return valueOf(data->TrainingLessons, lesson);
}

void Manager::RecordTrainingLesson(const std::string& lesson, bool practiced, bool completed, bool deferred) {
    if (lesson.empty()) return;
    {
        std::unique_lock l(mu);
        auto& t = mapOf(data->TrainingLessons)[lesson];
        t.Introduced = true;
        // Practiced and Completed only ever turn on here; a later call passing false doesn't take
        // them back.
        t.Practiced = practiced || t.Practiced;
        t.Completed = completed || t.Completed;
        // Deferred follows the latest call, but a completed lesson can't be deferred: after an
        // earlier completion, a call with deferred set still leaves it false. Completed therefore
        // has to be updated first.
        t.Deferred = deferred && !t.Completed;
    }
    requestSave();
}

std::unique_ptr<Manager> Manager::NewTrainingPractice() const {
    auto m = newManagerWithDir("", true, opts);
    std::shared_lock l(mu);
    {
        // The new manager is not known to any other thread yet, so taking its lock while holding
        // this one can't end in a deadlock.
        std::unique_lock ml(m->mu);
        // A new PlayerData is built from the contents. Sharing the pointer instead would let
        // practice change the real player's progress.
        m->data = std::make_shared<PlayerData>(*data);
        m->settings = settings;
        m->activeSlot = activeSlot;
    }
    return m;
}

}  // namespace hw::save
