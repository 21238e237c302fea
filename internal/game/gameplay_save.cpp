/*
 * Writes gameplay results into the player profile and reads a few values back out. Writes go
 * through the manager's UpdateProfile with a callback that edits the PlayerData in place, while
 * the getters here that need stored data work on what ProfileSnapshot returns. Two helpers carry
 * most of the callbacks: mapOf makes sure an optional map exists before it is written, and keepMax
 * builds on it so that scores, waves and stars can only rise. Completion and seen flags are only
 * set to true, so repeating one leaves it as it was.
 */
#include "internal/game/gameplay_save.hpp"

#include <algorithm>

namespace hw::game {
namespace {

// A save map can be absent as well as empty. This creates it on the first write and returns a
// reference into the profile itself, so the result should be used within the UpdateProfile
// callback and not kept.
template <class K, class V>
std::unordered_map<K, V>& mapOf(save::Map<K, V>& m) {
    if (!m) m.emplace();
    return *m;
}

// Keeps the larger of the stored and the new value; true when it rose.
template <class K>
bool keepMax(save::Map<K, int64_t>& m, const K& key, int64_t v) {
    auto& t = mapOf(m);
    auto it = t.find(key);
    // A missing key is stored whatever its value, so a first score of 0 creates an entry and
    // returns true. A tie does not count: with 500 stored, 500 and 400 return false and 501
    // replaces it.
    if (it != t.end() && it->second >= v) return false;
    t[key] = v;
    return true;
}

// Difficulty records are keyed by level and difficulty together.
int64_t difficultyKey(int64_t level, int64_t difficulty) { return level * 10 + difficulty; }

}  // namespace

void GameplaySaveAdapter::AddCrystals(int64_t n) {
    // A negative n spends crystals, and the balance stops at zero: 30 crystals with n = -50 gives
    // 0, not -20.
    m->UpdateProfile([&](save::PlayerData& p) { p.Crystals = std::max<int64_t>(0, p.Crystals + n); });
}

void GameplaySaveAdapter::AddCustomXP(int64_t n) {
    m->UpdateProfile([&](save::PlayerData& p) { p.CustomXP += n; });
}

void GameplaySaveAdapter::ClearActiveEndlessRun() {
    m->UpdateProfile([](save::PlayerData& p) { p.ActiveEndlessRun.reset(); });
}

void GameplaySaveAdapter::CompleteChallenge(std::string_view id) {
    m->UpdateProfile([&](save::PlayerData& p) { mapOf(p.CompletedChallenges)[std::string(id)] = true; });
}

void GameplaySaveAdapter::CompleteGauntlet(std::string_view id) {
    m->UpdateProfile([&](save::PlayerData& p) { mapOf(p.GauntletCompleted)[std::string(id)] = true; });
}

int64_t GameplaySaveAdapter::CompleteLevelAtDifficulty(int64_t level, int64_t difficulty, int64_t score) {
    // All four records change in one callback, so a clear is applied as a single profile update.
    // HighScores holds the best over all difficulties: on level 4, 900 at difficulty 1 and then
    // 700 at difficulty 2 leaves 900 there, while the records for difficulty 2 get 700.
    m->UpdateProfile([&](save::PlayerData& p) {
        mapOf(p.CompletedLevels)[level] = true;
        // Level 12 at difficulty 3 becomes key 123. The keys stay distinct only while difficulty
        // is within 0 to 9; a difficulty of 10 on level 12 would share key 130 with level 13 at
        // difficulty 0.
        mapOf(p.DifficultyCompleted)[difficultyKey(level, difficulty)] = true;
        keepMax(p.HighScores, level, score);
        keepMax(p.DifficultyHighScores, difficultyKey(level, difficulty), score);
    });
    return 0;  // the first-clear crystals are the ledgers' rule
}

void GameplaySaveAdapter::CompleteMastery(int64_t level) {
    m->UpdateProfile([&](save::PlayerData& p) { mapOf(p.MasteryCompleted)[level] = true; });
}

void GameplaySaveAdapter::CompleteMazeLevel(int64_t level) {
    m->UpdateProfile([&](save::PlayerData& p) { mapOf(p.MazeCompletedMaps)[level] = true; });
}

bool GameplaySaveAdapter::IsMasteryCompleted(int64_t level) {
    auto p = m->ProfileSnapshot();
    // An absent map, an unknown level and a stored false all answer false. The order matters,
    // because at() throws for a missing key, and checking instead of using mapOf keeps this a pure
    // read.
    return p.MasteryCompleted && p.MasteryCompleted->contains(level) && p.MasteryCompleted->at(level);
}

void GameplaySaveAdapter::MarkMusicHeard(int64_t track) {
    m->UpdateProfile([&](save::PlayerData& p) { mapOf(p.HeardMusic)[track] = true; });
}

std::string GameplaySaveAdapter::GetSelectedHero() { return m->ProfileSnapshot().SelectedHero; }

int64_t GameplaySaveAdapter::GetHeroLevel(std::string_view) { return 1; }

void GameplaySaveAdapter::RecordMatchStats(const gameplay::MatchStatsReport&) {}

data::TowerStarMods GameplaySaveAdapter::GetStarTowerMods() {
    auto p = m->ProfileSnapshot();
    // A profile without star upgrades is computed from an empty set, so callers get a result
    // either way.
    return data::ComputeTowerStarMods(p.StarUpgrades ? *p.StarUpgrades : data::StarUpgradeSet{});
}

data::MasteryPerkMods GameplaySaveAdapter::GetMasteryPerkMods() {
    auto p = m->ProfileSnapshot();
    return data::ComputeMasteryPerkMods(p.MasteryPerks ? *p.MasteryPerks : data::MasteryPerkSet{});
}

void GameplaySaveAdapter::MarkTransmissionSeen(std::string_view id) {
    m->UpdateProfile([&](save::PlayerData& p) { mapOf(p.SeenTransmissions)[std::string(id)] = true; });
}

void GameplaySaveAdapter::SetCustomBestWave(std::string_view id, int64_t wave) {
    // The view is turned into an owned string because the map's key type is std::string.
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.CustomBestWaves, std::string(id), wave); });
}

void GameplaySaveAdapter::SetCustomHighScore(std::string_view id, int64_t score) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.CustomHighScores, std::string(id), score); });
}

void GameplaySaveAdapter::SetCustomStarRating(std::string_view id, int64_t stars) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.CustomStarRatings, std::string(id), stars); });
}

void GameplaySaveAdapter::SetDifficultyStars(int64_t level, int64_t difficulty, int64_t stars) {
    // Stars are kept per level and difficulty pair, apart from the per-level best that
    // SetStarRating maintains; neither call updates the other.
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.DifficultyStars, difficultyKey(level, difficulty), stars); });
}

void GameplaySaveAdapter::SetMazeHighScore(int64_t level, int64_t score) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.MazeHighScores, level, score); });
}

void GameplaySaveAdapter::SetMazeStarRating(int64_t level, int64_t stars) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.MazeStarRatings, level, stars); });
}

void GameplaySaveAdapter::SetStarRating(int64_t level, int64_t stars) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.StarRatings, level, stars); });
}

std::pair<bool, int64_t> GameplaySaveAdapter::UpdateDailyTrialRecord(std::string_view date, int64_t wave,
                                                                     int64_t score) {
    // Captured by reference and read after the update, so this relies on UpdateProfile running the
    // callback before it returns.
    bool record = false;
    m->UpdateProfile([&](save::PlayerData& p) {
        std::string key(date);
        // Only the score decides the returned flag. Wave and score rise independently: with 500
        // points and wave 20 stored for a date, a run of 400 points and wave 25 returns false but
        // still raises the wave to 25.
        record = keepMax(p.DailyTrialScores, key, score);
        keepMax(p.DailyTrialWaves, key, wave);
    });
    return {record, 0};
}

int64_t GameplaySaveAdapter::UpdateEndlessGateRun(int64_t gate, int64_t wave, int64_t score, int64_t) {
    m->UpdateProfile([&](save::PlayerData& p) {
        // The best wave and best score of a gate may come from different runs, since each is
        // compared with its own stored value.
        keepMax(p.EndlessGateBestWaves, gate, wave);
        keepMax(p.EndlessGateBestScores, gate, score);
    });
    return 0;
}

void GameplaySaveAdapter::UpdateEndlessHighScore(int64_t level, int64_t score) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.EndlessHighScores, level, score); });
}

void GameplaySaveAdapter::UpdateEndlessHighWave(int64_t level, int64_t wave) {
    // The wave arrives separately from the score, so a run that reports both makes two profile
    // updates.
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.EndlessHighWaves, level, wave); });
}

void GameplaySaveAdapter::UpdateEscalationHighScore(int64_t level, int64_t score) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.EscalationHighScores, level, score); });
}

void GameplaySaveAdapter::UpdateEscalationHighWave(int64_t level, int64_t wave) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.EscalationHighWaves, level, wave); });
}

void GameplaySaveAdapter::UpdateMazeEndlessHighScore(int64_t level, int64_t score) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.MazeEndlessHighScores, level, score); });
}

void GameplaySaveAdapter::UpdateMazeEndlessHighWave(int64_t level, int64_t wave) {
    m->UpdateProfile([&](save::PlayerData& p) { keepMax(p.MazeEndlessHighWaves, level, wave); });
}

}  // namespace hw::game
