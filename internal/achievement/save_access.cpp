/*
 * Forwards each SaveAccess call to the same-named method of a save::Manager, with the arguments in
 * the same order, and hands back its result. No value is cached or checked on the way, so the
 * achievement code sees the manager's state at the moment of each call. NewSaveAccess is the way
 * in; the adapter class stays private to this source.
 */
#include "internal/achievement/save_access.hpp"

namespace hw::achievement {

namespace {
class managerAccess final : public SaveAccess {
public:
    // The parameter hides the member of the same name: in m(m) the outer name is the member and
    // the inner one the parameter, so the member binds to the caller's manager and not to itself.
    explicit managerAccess(save::Manager& m) : m(m) {}
    int64_t GetAchievementProgress(const std::string& k) override { return m.GetAchievementProgress(k); }
    int64_t GetDailyTrialsCompleted() override { return m.GetDailyTrialsCompleted(); }
    int64_t GetEndlessHighWave(int64_t l) override { return m.GetEndlessHighWave(l); }
    int64_t GetHeroLevel(const std::string& h) override { return m.GetHeroLevel(h); }
    int64_t GetMazeEndlessHighWave(int64_t map) override { return m.GetMazeEndlessHighWave(map); }
    int64_t GetRogueBestAct() override { return m.GetRogueBestAct(); }
    int64_t GetRogueBestScore() override { return m.GetRogueBestScore(); }
    int64_t GetRogueTotalRuns() override { return m.GetRogueTotalRuns(); }
    int64_t GetRogueWins() override { return m.GetRogueWins(); }
    int64_t GetStarRating(int64_t l) override { return m.GetStarRating(l); }
    int64_t GetSynergyLevel(const std::string& s) override { return m.GetSynergyLevel(s); }
    int64_t GetTotalStars() override { return m.GetTotalStars(); }
    int64_t IncrementAchievementProgress(const std::string& k) override { return m.IncrementAchievementProgress(k); }
    bool IsAchievementUnlocked(const std::string& id) override { return m.IsAchievementUnlocked(id); }
    bool IsGauntletCompleted(const std::string& id) override { return m.IsGauntletCompleted(id); }
    bool IsLevelCompleted(int64_t l) override { return m.IsLevelCompleted(l); }
    bool IsLevelCompletedAtDifficulty(int64_t l, int64_t t) override { return m.IsLevelCompletedAtDifficulty(l, t); }
    bool IsMasteryCompleted(int64_t l) override { return m.IsMasteryCompleted(l); }
    bool IsSynergySeen(const std::string& s) override { return m.IsSynergySeen(s); }
    bool IsTowerUnlocked(const std::string& t) override { return m.IsTowerUnlocked(t); }
    bool IsTransmissionSeen(const std::string& id) override { return m.IsTransmissionSeen(id); }
    void SetAchievementProgress(const std::string& k, int64_t v) override { m.SetAchievementProgress(k, v); }
    void UnlockAchievement(const std::string& id) override { m.UnlockAchievement(id); }

private:
    // A reference and not a copy, so writes through the view reach the manager itself. Holding the
    // view does not keep the manager alive.
    save::Manager& m;
};
}  // namespace

// The shared pointer owns the adapter alone; make_shared forwards m as a reference, so the manager
// is not copied.
std::shared_ptr<SaveAccess> NewSaveAccess(save::Manager& m) { return std::make_shared<managerAccess>(m); }

}  // namespace hw::achievement
