// Record queries of the endless gates, mazes, escalation and daily trials,
// and the codex: enemies, synergies, corruptions, music and transmissions.

#include <mutex>
#include <shared_mutex>

#include "internal/data/enemies.hpp"
#include "internal/data/factions.hpp"
#include "internal/data/synergies.hpp"
#include "internal/save/ledger_util.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
using namespace ledger;

// Answers record and codex queries from the player data and marks codex entries as seen. Plain
// getters go through one helper that takes the shared lock, looks a key up in one map and returns
// the value, while queries that read two maps or walk one hold the shared lock themselves. Marking
// goes through a common change-then-save helper; adding synergy XP takes the exclusive lock itself
// and asks for a save once it is released. The mutex is not recursive, so a method holding it must
// not call another getter here. A synergy's level is not stored but counted from its XP on
// request.
int64_t SynergyLevelFromXP(int64_t xp) {
    int64_t level = 1;
    for (size_t i = 2; i < data::SynergyXPByLevel.size(); ++i) {
        if (xp >= data::SynergyXPByLevel[i]) ++level;
    }
    return level;
}

namespace {
// Returns by value, so nothing the caller keeps points into the map after the lock is gone.
template <class K, class V, class Q>
V readLocked(std::shared_mutex& mu, const Map<K, V>& m, const Q& key) {
    std::shared_lock l(mu);
    return valueOf(m, key);
}

// Takes no lock itself, so the caller must hold one for the whole walk. Keys stored as false are
// left out, and the order is whatever the map yields.
template <class K>
std::vector<K> trueKeys(const Map<K, bool>& m) {
    std::vector<K> out;
    if (!m) return out;
    for (const auto& [k, v] : *m) {
        if (v) out.push_back(k);
    }
    return out;
}
}  // namespace

int64_t Manager::GetEndlessGateBestWaves(int64_t gate) const { return readLocked(mu, data->EndlessGateBestWaves, gate); }
int64_t Manager::GetEndlessGateBestScore(int64_t gate) const { return readLocked(mu, data->EndlessGateBestScores, gate); }
int64_t Manager::GetMazeHighScore(int64_t map) const { return readLocked(mu, data->MazeHighScores, map); }
bool Manager::IsMazeLevelCompleted(int64_t map) const { return readLocked(mu, data->MazeCompletedMaps, map); }
int64_t Manager::GetMazeStarRating(int64_t map) const { return readLocked(mu, data->MazeStarRatings, map); }
int64_t Manager::GetMazeEndlessHighWave(int64_t map) const { return readLocked(mu, data->MazeEndlessHighWaves, map); }
int64_t Manager::GetMazeEndlessHighScore(int64_t map) const { return readLocked(mu, data->MazeEndlessHighScores, map); }
int64_t Manager::GetEscalationHighScore(int64_t level) const { return readLocked(mu, data->EscalationHighScores, level); }
int64_t Manager::GetEscalationHighWave(int64_t level) const { return readLocked(mu, data->EscalationHighWaves, level); }

// Waves come first, score second. One lock covers both lookups, so the pair can't mix the state
// before and after a write.
std::pair<int64_t, int64_t> Manager::GetDailyTrialRecord(const std::string& date) const {
    std::shared_lock l(mu);
    return {valueOf(data->DailyTrialWaves, date), valueOf(data->DailyTrialScores, date)};
}

void Manager::MarkEnemySeen(const std::string& id) {
    changeThenSave(mu, *this, [&] { return setOnce(data->SeenEnemies, id); });
}
bool Manager::IsEnemySeen(const std::string& id) const { return readLocked(mu, data->SeenEnemies, id); }
// Walks the introduction order instead of the map, which gives a stable codex order and drops seen
// IDs that the order does not list.
std::vector<std::string> Manager::GetSeenEnemies() const {
    std::vector<std::string> out;
    std::shared_lock l(mu);
    for (const auto& id : data::introductionOrder()) {
        if (valueOf(data->SeenEnemies, id)) out.push_back(id);
    }
    return out;
}

bool Manager::IsEnemyIntroShown(const std::string& id) const { return readLocked(mu, data->EnemyIntroShown, id); }
void Manager::MarkEnemyIntroShown(const std::string& id) {
    changeThenSave(mu, *this, [&] { return setOnce(data->EnemyIntroShown, id); });
}

bool Manager::HasSeenFlyingEnemies() const {
    std::shared_lock l(mu);
    if (!data->SeenEnemies) return false;
    for (const auto& [id, seen] : *data->SeenEnemies) {
        if (!seen) continue;
        // An ID in the save may have no enemy definition; such entries are passed over.
        const auto* d = data::GetEnemy(id);
        if (d != nullptr && d->IsFlying) return true;
    }
    return false;
}

void Manager::MarkSynergySeen(const std::string& id) {
    changeThenSave(mu, *this, [&] { return setOnce(data->SeenSynergies, id); });
}
bool Manager::IsSynergySeen(const std::string& id) const { return readLocked(mu, data->SeenSynergies, id); }
int64_t Manager::GetSynergyXP(const std::string& id) const { return readLocked(mu, data->SynergyXP, id); }

void Manager::AddSynergyXP(const std::string& id, int64_t amount) {
    {
        std::unique_lock l(mu);
        auto& xp = mapOf(data->SynergyXP)[id];
        // xp is a reference into the map, so the old total has to be copied before the addition
        // overwrites it. The crossing check needs both totals.
        const int64_t before = xp;
        xp = addCount(xp, amount);
        queueEvolutionCrossingLocked(id, before, xp);
    }
    // Runs after the block has released the exclusive lock.
    requestSave();
}

int64_t Manager::GetSynergyLevel(const std::string& id) const { return SynergyLevelFromXP(GetSynergyXP(id)); }

void Manager::MarkSynergyPlusSeen(const std::string& id) {
    changeThenSave(mu, *this, [&] { return setOnce(data->SynergyPlusSeen, id); });
}
bool Manager::IsSynergyPlusSeen(const std::string& id) const { return readLocked(mu, data->SynergyPlusSeen, id); }

// Hands out a full copy, so the caller can iterate without the lock but won't see later XP.
std::unordered_map<std::string, int64_t> Manager::GetAllSynergyXP() const {
    std::shared_lock l(mu);
    return data->SynergyXP ? *data->SynergyXP : std::unordered_map<std::string, int64_t>{};
}

void Manager::MarkCorruptionSeen(const std::string& id) {
    changeThenSave(mu, *this, [&] { return setOnce(data->SeenCorruptions, id); });
}
bool Manager::IsCorruptionSeen(const std::string& id) const { return readLocked(mu, data->SeenCorruptions, id); }
bool Manager::IsMusicHeard(int64_t track) const { return readLocked(mu, data->HeardMusic, track); }

std::vector<int64_t> Manager::GetHeardMusic() const {
    std::shared_lock l(mu);
    return trueKeys(data->HeardMusic);
}

bool Manager::IsTransmissionSeen(const std::string& id) const { return readLocked(mu, data->SeenTransmissions, id); }

std::vector<std::string> Manager::GetSeenTransmissions() const {
    std::shared_lock l(mu);
    return trueKeys(data->SeenTransmissions);
}

}  // namespace hw::save
