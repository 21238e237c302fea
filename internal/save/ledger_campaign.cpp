// Campaign, endless, maze, escalation and daily-trial records.

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "internal/save/ledger_util.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
using namespace ledger;

// Tier 1 and any unknown tier fall through to 1.0, so an unexpected number leaves the reward
// unscaled.
double TierCrystalMult(int64_t tier) {
    switch (tier) {
        case 0: return 0.5;
        case 2: return 1.5;
        case 3: return 2.0;
        default: return 1.0;
    }
}

namespace {
// Gates 0 to 4 have a reward; any other gate gives 0 and never indexes past the table.
int64_t gateFirstClearReward(int64_t gate) {
    static constexpr int64_t rewards[] = {250, 500, 1000, 2000, 5000};
    return gate >= 0 && gate < 5 ? rewards[gate] : 0;
}
}  // namespace

bool Manager::IsLevelCompleted(int64_t level) const {
    std::shared_lock l(mu);
    return valueOf(data->CompletedLevels, level);
}

int64_t Manager::CompleteLevel(int64_t level, int64_t score) { return CompleteLevelAtDifficulty(level, 1, score); }

// The repeat flag has to be read before the clear is recorded, or every clear would count as a
// repeat. It is kept per level and tier, so each tier pays its first-clear amount once. Level 5 at
// tier 2 pays (5 * 10 + 50) * 1.5 = 150 the first time and (5 * 2 + 10) * 1.5 = 30 after that.
int64_t Manager::CompleteLevelAtDifficulty(int64_t level, int64_t tier, int64_t score) {
    std::unique_lock l(mu);
    auto& p = *data;
    const int64_t k = diffKey(level, tier);
    const bool repeat = valueOf(p.DifficultyCompleted, k);
    mapOf(p.DifficultyCompleted)[k] = true;
    mapOf(p.CompletedLevels)[level] = true;
    raise(p.DifficultyHighScores, k, score);
    raise(p.HighScores, level, score);
    const int64_t base = repeat ? level * 2 + 10 : level * 10 + 50;
    const auto reward = static_cast<int64_t>(static_cast<double>(base) * TierCrystalMult(tier));
    p.Crystals = addCrystals(p.Crystals, reward);
    // Passing level + 1 makes the towers of the next level available as soon as this one is
    // cleared.
    opts.Ledgers->autoUnlockTowersLocked(p, level + 1);
    // Runs with mu still held, so requestSave must not lock mu itself.
    requestSave();
    return reward;
}

int64_t Manager::GetHighScore(int64_t level) const {
    std::shared_lock l(mu);
    return valueOf(data->HighScores, level);
}

int64_t Manager::GetStarRating(int64_t level) const {
    std::shared_lock l(mu);
    return valueOf(data->StarRatings, level);
}

void Manager::SetStarRating(int64_t level, int64_t stars) {
    std::unique_lock l(mu);
    if (raise(data->StarRatings, level, stars)) requestSave();
}

bool Manager::IsLevelCompletedAtDifficulty(int64_t level, int64_t tier) const {
    std::shared_lock l(mu);
    return valueOf(data->DifficultyCompleted, diffKey(level, tier));
}

// Tiers 0 and 1 are open from the start, tier 2 needs tier 1 of the same level, and tier 3 needs
// tier 2. Unknown tiers are refused before the lock is taken.
bool Manager::IsDifficultyUnlocked(int64_t level, int64_t tier) const {
    if (tier == 0 || tier == 1) return true;
    if (tier != 2 && tier != 3) return false;
    std::shared_lock l(mu);
    return valueOf(data->DifficultyCompleted, diffKey(level, tier - 1));
}

// Gives the highest tier cleared even if lower ones were skipped: clears at 0 and 2 give 2. The
// result is -1 when the level has no clear at all.
int64_t Manager::GetHighestCompletedDifficulty(int64_t level) const {
    std::shared_lock l(mu);
    int64_t best = -1;
    for (int64_t t = 0; t < 4; ++t) {
        if (valueOf(data->DifficultyCompleted, diffKey(level, t))) best = t;
    }
    if (best < 0 && valueOf(data->CompletedLevels, level)) return 1;  // cleared before tiers existed
    return best;
}

int64_t Manager::GetDifficultyStars(int64_t level, int64_t tier) const {
    std::shared_lock l(mu);
    return valueOf(data->DifficultyStars, diffKey(level, tier));
}

// The level-wide rating is offered the new stars only after the tier's own rating has changed, and
// one save request covers both.
void Manager::SetDifficultyStars(int64_t level, int64_t tier, int64_t stars) {
    std::unique_lock l(mu);
    if (!raise(data->DifficultyStars, diffKey(level, tier), stars)) return;
    raise(data->StarRatings, level, stars);
    requestSave();
}

bool Manager::UpdateEndlessHighWave(int64_t level, int64_t wave) {
    std::unique_lock l(mu);
    const bool r = raise(data->EndlessHighWaves, level, wave);
    if (r) requestSave();
    return r;
}

int64_t Manager::GetEndlessHighWave(int64_t level) const {
    std::shared_lock l(mu);
    return valueOf(data->EndlessHighWaves, level);
}

bool Manager::UpdateEndlessHighScore(int64_t level, int64_t score) {
    std::unique_lock l(mu);
    const bool r = raise(data->EndlessHighScores, level, score);
    if (r) requestSave();
    return r;
}

int64_t Manager::GetEndlessHighScore(int64_t level) const {
    std::shared_lock l(mu);
    return valueOf(data->EndlessHighScores, level);
}

// Records, unlocking and the reward are judged separately, so a run can earn one without the
// others. Gate 2 with 30 waves where 25 clear it moves the highest unlocked gate from 2 to 3 and
// pays 1000 on the first clear. Replaying gate 0 afterwards leaves the 3 as it is, since the
// unlock only moves upwards.
Manager::EndlessGateRunResult Manager::UpdateEndlessGateRun(int64_t gate, int64_t waves, int64_t score,
                                                            int64_t clearWaves) {
    std::unique_lock l(mu);
    auto& p = *data;
    mapOf(p.EndlessGateBestWaves);
    mapOf(p.EndlessGateBestScores);
    mapOf(p.EndlessGateFirstClearRewarded);
    EndlessGateRunResult r;
    r.NewBestWaves = raise(p.EndlessGateBestWaves, gate, waves);
    r.NewBestScore = raise(p.EndlessGateBestScores, gate, score);
    if (waves >= clearWaves) {
        if (p.EndlessGateHighestUnlocked < gate + 1) {
            p.EndlessGateHighestUnlocked = gate + 1;
            r.NextGateUnlocked = true;
        }
        if (setOnce(p.EndlessGateFirstClearRewarded, gate)) {
            r.Crystals = gateFirstClearReward(gate);
            p.Crystals = addCrystals(p.Crystals, r.Crystals);
        }
    }
    if (r.NewBestWaves || r.NewBestScore || r.NextGateUnlocked || r.Crystals != 0) requestSave();
    return r;
}

// Adds 2 percent per unlocked gate and stops counting at 5: 3 gates give 1.06, and 5 or more give
// 1.10.
double Manager::EndlessCrystalGainMult() const {
    std::shared_lock l(mu);
    return 1.0 + 0.02 * static_cast<double>(std::min<int64_t>(data->EndlessGateHighestUnlocked, 5));
}

namespace {

// Copies run into dst, reusing dst's lists where they are big enough.
void copyEndlessRun(EndlessSaveData& dst, const EndlessSaveData& run) {
    // The old list is moved out first because the assignment below would discard its storage. For
    // the same reason dst and run must be different objects.
    auto towers = std::move(dst.Towers);
    // Values are matched to members by position, so this list must follow the declaration order in
    // EndlessSaveData.
    dst = EndlessSaveData{run.LevelID, run.GateIndex, run.Wave, run.Lives, run.Currency, run.Score, run.Seed,
                          {}, run.StartTime, run.SavedAt};
    if (!run.Towers) return;
    if (!towers) towers.emplace();
    // Resizing keeps the surviving elements, so the assignments that follow can reuse the storage
    // of their strings and lists.
    towers->resize(run.Towers->size());
    for (size_t i = 0; i < run.Towers->size(); ++i) (*towers)[i] = (*run.Towers)[i];
    dst.Towers = std::move(towers);
}

}  // namespace

// The copy is made in the scratch record and then swapped in, so two records take turns and
// repeated saves can reuse their memory. The change is reported as true each time, even if the run
// equals the stored one.
void Manager::SaveActiveEndlessRun(const EndlessSaveData& run) {
    changeThenSave(mu, *this, [&] {
        if (!endlessSnapshotScratch) endlessSnapshotScratch.emplace();
        copyEndlessRun(*endlessSnapshotScratch, run);
        // The previous run's storage becomes the next save's scratch.
        std::swap(data->ActiveEndlessRun, endlessSnapshotScratch);
        return true;
    });
}

// Reserves in the scratch record because that is what the next SaveActiveEndlessRun fills. The
// swap then brings the other record into the scratch position, with whatever room it already had.
// A negative count is treated as 0.
void Manager::PrepareEndlessSnapshotCapacity(int64_t towers) {
    std::unique_lock l(mu);
    if (!endlessSnapshotScratch) endlessSnapshotScratch.emplace();
    auto& t = endlessSnapshotScratch->Towers;
    if (!t) t.emplace();
    t->reserve(size_t(std::max<int64_t>(towers, 0)));
}

// Returns a copy, so the caller can go on using it after the lock is released and a later save has
// replaced the run.
std::optional<EndlessSaveData> Manager::GetActiveEndlessRun() const {
    std::shared_lock l(mu);
    return data->ActiveEndlessRun;
}

void Manager::ClearActiveEndlessRun() {
    changeThenSave(mu, *this, [&] {
        data->ActiveEndlessRun.reset();
        return true;
    });
}

// Indexes the labels by the highest unlocked gate: 2 gives "FRACTURED", and 5 or more gives the
// last label, which stands outside the table.
std::string Manager::EndlessZiziduRankLabel() const {
    static const char* const labels[] = {"SCOUT", "ZIZIDUER", "FRACTURED", "FISSURED", "COLLAPSED"};
    std::shared_lock l(mu);
    const int64_t g = data->EndlessGateHighestUnlocked;
    return g >= 0 && g < 5 ? labels[g] : "NULL-POINT SURVIVOR";
}

int64_t Manager::GetEndlessGateHighestUnlocked() const {
    std::shared_lock l(mu);
    return data->EndlessGateHighestUnlocked;
}

void Manager::SetMazeHighScore(int64_t map, int64_t score) {
    changeThenSave(mu, *this, [&] { return raise(data->MazeHighScores, map, score); });
}
void Manager::CompleteMazeLevel(int64_t map) {
    changeThenSave(mu, *this, [&] { return setOnce(data->MazeCompletedMaps, map); });
}
void Manager::SetMazeStarRating(int64_t map, int64_t stars) {
    changeThenSave(mu, *this, [&] { return raise(data->MazeStarRatings, map, stars); });
}
void Manager::UpdateMazeEndlessHighWave(int64_t map, int64_t wave) {
    changeThenSave(mu, *this, [&] { return raise(data->MazeEndlessHighWaves, map, wave); });
}
void Manager::UpdateMazeEndlessHighScore(int64_t map, int64_t score) {
    changeThenSave(mu, *this, [&] { return raise(data->MazeEndlessHighScores, map, score); });
}
void Manager::UpdateEscalationHighScore(int64_t level, int64_t score) {
    changeThenSave(mu, *this, [&] { return raise(data->EscalationHighScores, level, score); });
}
void Manager::UpdateEscalationHighWave(int64_t level, int64_t wave) {
    changeThenSave(mu, *this, [&] { return raise(data->EscalationHighWaves, level, wave); });
}

// Pays only for the part that beats the date's earlier record: 10 crystals per extra wave and 1
// per full 100 points. Going from 10 to 12 waves and from 5000 to 5250 points pays 20 + 2 = 22. A
// gain of 99 points alone returns true with 0 crystals, so the flag and not the amount tells
// whether a record was set.
std::pair<bool, int64_t> Manager::UpdateDailyTrialRecord(const std::string& date, int64_t waves, int64_t score) {
    std::unique_lock l(mu);
    auto& p = *data;
    const int64_t w = valueOf(p.DailyTrialWaves, date), s = valueOf(p.DailyTrialScores, date);
    int64_t r = 0;
    bool improved = false;
    if (waves > w) {
        mapOf(p.DailyTrialWaves)[date] = waves;
        r += (waves - w) * 10;
        improved = true;
    }
    if (score > s) {
        mapOf(p.DailyTrialScores)[date] = score;
        r += (score - s) / 100;
        improved = true;
    }
    if (!improved) return {false, 0};
    p.Crystals = addCrystals(p.Crystals, r);
    requestSave();
    return {true, r};
}

void Manager::MarkMusicHeard(int64_t track) {
    bool changed;
    {
        std::unique_lock l(mu);
        changed = setOnce(data->HeardMusic, track);
    }
    // The flag is kept outside the block so that the save is requested after mu is released, and
    // only when something changed.
    if (changed) requestSave();
}

void Manager::MarkTransmissionSeen(const std::string& id) {
    bool changed;
    {
        std::unique_lock l(mu);
        changed = setOnce(data->SeenTransmissions, id);
        // This id also grants a star upgrade. setOnce stands to the left of the || so that it runs
        // even when changed is already true. It also runs when the transmission was seen before,
        // so a profile lacking the upgrade still receives it.
        if (id == "reprise_intro_complete") changed = setOnce(data->StarUpgrades, std::string("star_rp_1")) || changed;
    }
    if (changed) requestSave();
}

}  // namespace hw::save
