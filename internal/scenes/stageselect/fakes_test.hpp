/*
 * Lets a test script what the stage hub sees and read back what it asked for. The setters and the
 * audio double append requests to public vectors in call order and do not check the ids they get.
 * The save double answers queries from public maps, sets and counters that a test fills directly.
 * Keys and actions are sets of codes that are polled through the interfaces, and clearEdges drops
 * the part of the mouse and keyboard state that lasts one tick.
 */
#pragma once

// Test doubles of the hub's neighbours and a scripted input snapshot.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/scenes/stageselect/deps.hpp"

namespace hw::stageselect::testing {

struct fakeSetter final : SceneSetter {
    std::vector<int64_t> requests;
    void SetScene(int64_t id) override { requests.push_back(id); }
};

// One list takes the calls of both interfaces, so a test can check the order between, say, a level
// and its difficulty. An entry is a word and its arguments: SetEndlessGate(2, 1) leaves "gate 2
// 1".
struct fakeLevelSetter final : LevelSetter, trainingLessonSetter {
    std::vector<std::string> calls;
    bool acceptLessons = true;
    bool SetTrainingLesson(std::string_view id) override {
        // Logged before the answer, so a lesson refused through acceptLessons still leaves its
        // entry.
        calls.push_back("lesson " + std::string(id));
        return acceptLessons;
    }
    void SetChallenge(std::string_view id) override { calls.push_back("challenge " + std::string(id)); }
    void SetDifficulty(int64_t t) override { calls.push_back("difficulty " + std::to_string(t)); }
    void SetEndlessGate(int64_t i, int64_t t) override {
        calls.push_back("gate " + std::to_string(i) + " " + std::to_string(t));
    }
    void SetGauntlet(std::string_view id, int64_t s) override {
        calls.push_back("gauntlet " + std::string(id) + " " + std::to_string(s));
    }
    void SetLevel(int64_t l) override { calls.push_back("level " + std::to_string(l)); }
    void SetMode(int64_t m) override { calls.push_back("mode " + std::to_string(m)); }
};

// A profile held in plain maps; tiers[level] is the highest tier cleared.
struct fakeSave : SaveManager, presentationRevisionReader, trainingProgressReader {
    std::set<int64_t> completed;
    std::map<int64_t, int64_t> tiers, stars;
    std::set<std::string> towers;
    int64_t crystals = 0, skills = 0, gates = 0;
    bool tutorial = true, synergy = false;
    uint64_t revision = 1;
    // Counts IsLevelCompleted calls alone; GetHighScore looks in the set directly and leaves the
    // count as it is.
    int statusReads = 0;

    // Clears levels 1 to upTo at one tier and raises the revision that PresentationRevision
    // reports. A test that writes the maps itself leaves the revision unchanged and has to raise
    // it where a reader depends on it.
    void complete(int64_t upTo, int64_t tier = 1) {
        for (int64_t l = 1; l <= upTo; ++l) completed.insert(l), tiers[l] = tier;
        ++revision;
    }
    int64_t GetUIScale() override { return 100; }
    bool IsHighContrastTextEnabled() override { return false; }
    bool IsPhotosensitiveMode() override { return false; }
    bool IsPerfLoggingEnabled() override { return false; }
    int64_t GetGamepadCursorSpeed() override { return 2; }
    std::string GetSelectedHero() override { return ""; }
    bool IsTutorialCompleted() override { return tutorial; }
    bool IsTransmissionSeen(std::string_view) override { return false; }
    void GrantFreeReprise() override {}
    void MarkMusicHeard(int64_t) override {}
    int64_t GetCrystals() override { return crystals; }
    bool IsLevelCompleted(int64_t l) override {
        ++statusReads;
        return completed.contains(l);
    }
    int64_t GetHighScore(int64_t l) override { return completed.contains(l) ? 1000 * l : 0; }
    int64_t GetStarRating(int64_t l) override { return stars.contains(l) ? stars[l] : 0; }
    int64_t GetEndlessHighWave(int64_t) override { return 0; }
    int64_t GetEndlessHighScore(int64_t) override { return 0; }
    bool IsMasteryCompleted(int64_t) override { return false; }
    // The -1 for a level without a tier keeps it apart from one cleared at tier 0.
    int64_t GetHighestCompletedDifficulty(int64_t l) override { return tiers.contains(l) ? tiers[l] : -1; }
    // Tiers 2 and 3 need the tier below cleared on the same level: with tiers[1] = 2, tier 3 is
    // open on level 1, while a level without a tier answers -1 and has neither. A tier outside 0
    // to 3 is refused.
    bool IsDifficultyUnlocked(int64_t l, int64_t t) override {
        if (t == 0 || t == 1) return true;
        return (t == 2 || t == 3) && GetHighestCompletedDifficulty(l) >= t - 1;
    }
    bool IsGauntletCompleted(std::string_view) override { return false; }
    bool IsChallengeCompleted(std::string_view) override { return false; }
    bool IsTowerUnlocked(std::string_view t) override { return towers.contains(std::string(t)); }
    int64_t CountUnlockedSkillsForTower(std::string_view) override { return 0; }
    bool IsSynergySeen(std::string_view) override { return synergy; }
    int64_t GetEndlessGateHighestUnlocked() override { return gates; }
    std::map<int64_t, int64_t> gateWaves, gateScores, escalationScores, escalationWaves;
    std::optional<save::EndlessSaveData> endlessRun;
    // The transparent comparator lets find take the string_view as it is, without building a
    // string for the lookup.
    std::map<std::string, save::TrainingLessonProgress, std::less<>> lessons;
    save::TrainingLessonProgress GetTrainingLessonProgress(std::string_view l) override {
        auto it = lessons.find(l);
        return it == lessons.end() ? save::TrainingLessonProgress{} : it->second;
    }
    // Indexing the map adds a zero entry for a gate not seen before, so a read can change the
    // map's size; valueOr0 below reads without that.
    int64_t GetEndlessGateBestWaves(int64_t g) override { return gateWaves[g]; }
    int64_t GetEndlessGateBestScore(int64_t g) override { return gateScores[g]; }
    std::string EndlessZiziduRankLabel() override {
        static const char* const labels[] = {"SCOUT", "ZIZIDUER", "FRACTURED", "FISSURED", "COLLAPSED"};
        // Counts outside the table, negative ones included, share the last label; gates = 2 gives
        // "FRACTURED".
        return gates >= 0 && gates < 5 ? labels[gates] : "NULL-POINT SURVIVOR";
    }
    // Two percent a gate, capped at five: gates = 2 gives 1.04, and 5 or 9 both give 1.10.
    double EndlessCrystalGainMult() override { return 1.0 + 0.02 * double(std::min<int64_t>(gates, 5)); }
    std::optional<save::EndlessSaveData> GetActiveEndlessRun() override { return endlessRun; }
    int64_t GetEscalationHighScore(int64_t l) override { return escalationScores[l]; }
    int64_t GetEscalationHighWave(int64_t l) override { return escalationWaves[l]; }
    std::pair<int64_t, int64_t> GetDailyTrialRecord(std::string_view) override { return {0, 0}; }
    std::set<int64_t> mazesCleared;
    std::map<int64_t, int64_t> mazeStars, mazeScores, mazeEndlessWaves, mazeEndlessScores;
    bool IsMazeLevelCompleted(int64_t m) override { return mazesCleared.contains(m); }
    static int64_t valueOr0(const std::map<int64_t, int64_t>& m, int64_t k) {
        auto it = m.find(k);
        return it == m.end() ? 0 : it->second;
    }
    int64_t GetMazeStarRating(int64_t m) override { return valueOr0(mazeStars, m); }
    int64_t GetMazeHighScore(int64_t m) override { return valueOr0(mazeScores, m); }
    int64_t GetMazeEndlessHighWave(int64_t m) override { return valueOr0(mazeEndlessWaves, m); }
    int64_t GetMazeEndlessHighScore(int64_t m) override { return valueOr0(mazeEndlessScores, m); }
    uint64_t PresentationRevision() override { return revision; }
};

// Sounds and music go to separate lists, so the order between a sound and a track is not recorded.
// Music counts as playing even before the first PlayMusic.
struct fakeAudio final : AudioManager {
    std::vector<int64_t> sounds, music;
    void PlayMusic(int64_t t) override { music.push_back(t); }
    void PlaySound(int64_t s) override { sounds.push_back(s); }
    bool IsMusicPlaying() override { return true; }
    bool IsMusicPaused() override { return false; }
    shapes::AudioManager* Waveform() override { return nullptr; }
};

struct fakeActions final : ActionState {
    // Stays set until the test erases it; nothing in this type ends the press.
    std::set<int> pressed;
    bool JustPressed(int a) const override { return pressed.contains(a); }
};

// One tick's keyboard and mouse; edges are cleared after every tick.
struct scriptedInput final : InputSource {
    // The two sets are independent: a key put in pressed does not count as held unless it is in
    // down as well.
    std::set<int> down, pressed;
    bool left = false, leftPressed = false, leftReleased = false;
    double x = 1000, y = 1000, wheel = 0;
    bool KeyPressed(int k) override { return down.contains(k); }
    bool KeyJustPressed(int k) override { return pressed.contains(k); }
    bool LeftDown() override { return left; }
    bool LeftJustPressed() override { return leftPressed; }
    bool LeftJustReleased() override { return leftReleased; }
    std::pair<double, double> CursorRef() override { return {x, y}; }
    double WheelY() override { return wheel; }
    // Held keys, the held button and the cursor position carry over to the next tick; dropping
    // them here would break a drag or a held key that spans several ticks.
    void clearEdges() {
        pressed.clear();
        leftPressed = leftReleased = false;
        wheel = 0;
    }
};

}  // namespace hw::stageselect::testing
