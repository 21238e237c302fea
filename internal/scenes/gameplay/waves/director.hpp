#pragma once

// The wave director: the level's waves, the manager that releases them and
// the operations over a World and the director's own part.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"

namespace hw::gameplay {

struct World;
struct EncounterCapacityPlan;

// The profile's record of a kind at its release, read before the kind is
// marked seen.
struct enemyCodexFlags {
    bool seen = false;
    bool firstFlyer = false;  // a flyer, and the profile has never met one
};

// What the wave director asks of the modes and the screen where their answer
// decides its next step; the rules it generates and releases by are the
// World's, and what it only tells the shell it posts as the World's reports.
// Without hooks no mode holds or scores a wave.
class waveDirectorHooks {
public:
    virtual ~waveDirectorHooks() = default;
    // The escalation picker opened instead of the next wave; the wave waits.
    virtual bool HoldWaveForPick(int64_t wavesStarted) = 0;
    virtual bool PickerOpen() const = 0;
    // A guided step that is not yet teaching the switch holds automatic sending.
    virtual bool HoldAutoSend() const { return false; }
    // The clear's first steps, before its cooldown and reward.
    virtual void WaveCleared() = 0;
    // The clear's last step, its reward paid: the performance log's heap line
    // and an endless run saved as it now stands.
    virtual void WaveClearSettled() {}
    // The clear reward's base paid to the seats, each its own reward; false
    // when the encounter has no seats and the working currency takes the amount.
    virtual bool PaySeatsWaveClear(int64_t base) {
        (void)base;
        return false;
    }
    // A finished wave's bonus paid to the seats; false when the encounter has
    // no seats and the working currency takes it.
    virtual bool PaySeatsWaveBonus(int64_t bonus) {
        (void)bonus;
        return false;
    }
    // A wave's interest paid to the seats, each by its own perks and capped;
    // false when the encounter has no seats and the working currency earns it.
    virtual bool PaySeatsInterest(int64_t cap) {
        (void)cap;
        return false;
    }
    // A roguelike fight's run at a wave's start (before and after the
    // currency cap) and after its clear reward.
    virtual void RunWaveStarting() {}
    virtual void RunWaveStarted() {}
    virtual void RunWaveCleared() {}
    // A roguelike fight's clear reward after the star factor: the ascension's
    // income factor and a relic's doubling.
    virtual int64_t RunWaveClearReward(int64_t amount) { return amount; }
    // First encounters. Without a profile nothing is seen and nothing is
    // recorded; the scene marks the kind seen when the encounter keeps progress.
    virtual enemyCodexFlags EnemyReleased(const data::EnemyDef&) { return {}; }
    // The level's Reprise surprise takes the first flyer's alert when due.
    virtual bool FlyerSurpriseDue() { return false; }
    // Grants the counter to a profile's first flyer and says so. It pays the
    // currency the wave step goes on adding to, so it acts in place.
    virtual void FirstFlyerOnboarding() {}
};

// The first-encounter alerts the HUD draws: the flyers' alert and one
// timer per kind introduced in this encounter. Both lists are reserved for
// the enemy table at set-up.
struct enemyAlerts {
    bool flyingShown = false;
    double flyingTimer = 0;
    double hiveSplitTimer = 0;  // the dread swarm's split
    std::vector<std::string_view> enemyShown;
    std::vector<std::pair<std::string_view, double>> enemyTimers;  // removed at 0
};

struct incomeTracker {
    std::array<int64_t, 5> buckets{};
    int current = 0;
    double timer = 0;
    int64_t lastCurr = 0;
    int64_t ratePerSec = 0;
};

// How a released unit is scaled beyond its wave's difficulty: the roguelike
// fight's step, contracts, ascension and heat, the versus sudden death and a
// custom level's speed. Set at entry; neutral outside those modes.
struct waveUnitScaling {
    double healthStep = 0.18;  // the health multiplier's step per wave
    double healthMult = 1;     // the "hardened_shell" contract
    bool suddenDeath = false;  // versus: waves past the authored ones grow
    int64_t authoredWaves = 15;
    double suddenHealthBPS = 0, suddenSpeedBPS = 0;
    bool ascension = false;
    double ascHealth = 1, ascSpeed = 1, ascArmorFlat = 0, ascShieldChance = 0, ascBossHealth = 1;
    bool heat = false;
    double heatHealth = 1, heatSpeed = 1;
    double contractSpeed = 1;  // the "overclocked_swarm" contract
    double customSpeed = 1;    // a custom level's speed factor
};

// The level's waves and the director that releases them.
struct sceneWaveDirector {
    double levelDifficulty = 0;
    std::vector<WaveDef> waves;
    // The level's plan while a tower showcase plays its own wave in its place;
    // empty otherwise. The encounter's storage is sized for it too.
    std::vector<WaveDef> heldWaves;
    waveManager waveMgr;
    // Generated enemy records this encounter put into the content's table.
    std::vector<const data::EnemyDef*> dynamicEnemyDefs;
    bool bossEntrance = false;
    double bossEntranceTimer = 0;
    std::string_view bossEntranceName;
    std::string_view waveBlockedText;
    double waveBlockedTimer = 0;
    double waveClearCurrencyMult = 1;  // the star upgrades' currency factor
    // Versus: the rules' intermission (seconds) and wave-clear bonus, set at entry.
    double versusIntermission = 8;
    int64_t versusClearBonusBase = 0, versusClearBonusPerWave = 0;
    waveUnitScaling unitScaling;
    int64_t incomeRate = 0;
    incomeTracker income;
    waveDirectorHooks* hooks = nullptr;
    enemyAlerts alerts;
};

// The wave list the encounter's storage is sized for: the level's plan, also
// while a showcase holds it back.
inline const std::vector<WaveDef>& encounterWavePlan(const sceneWaveDirector& d) {
    return d.heldWaves.size() > d.waves.size() ? d.heldWaves : d.waves;
}

// Whether waves keep coming past the authored list.
bool hasUnboundedWaveSource(const World& w, const sceneWaveDirector& d);
bool hasMoreWavesToSpawn(const World& w, const sceneWaveDirector& d);
int64_t waveRouteCount(const World& w);
// The route with the greatest summed squared segment length.
int64_t longestPathID(const World& w);
// Waves live from their start until their last enemy is gone (at most six).
int64_t activeWavePipCount(const World& w);
bool canSpawnNextWave(const World& w, const sceneWaveDirector& d);
std::pair<const WaveDef*, bool> getWavePrepared(World& w, sceneWaveDirector& d, int64_t n);
bool appendActiveWavePrepared(World& w, sceneWaveDirector& d, int64_t number, const WaveDef& def);
void startNextWave(World& w, sceneWaveDirector& d);
void onWaveCleared(World& w, sceneWaveDirector& d);
void releaseWaveUnit(World& w, sceneWaveDirector& d, activeWave& wave, const WaveSpawn& group, int64_t count);
void updateWaves(World& w, sceneWaveDirector& d, double dt);
void updateBossEntrance(World& w, sceneWaveDirector& d, double dt);
// Pays the early bonus and starts the next wave when one may start.
bool sendNextWaveEarly(World& w, sceneWaveDirector& d);

// First-encounter alerts.
void resetEnemyAlerts(enemyAlerts& a, size_t kinds);
// A kind's first release in the encounter starts its alert unless the
// profile has seen it; "flying" and kinds without an introduction have none.
void triggerEnemyIntroAlert(World& w, sceneWaveDirector& d, const data::EnemyDef* def, bool seen);
void tickEnemyAlerts(enemyAlerts& a, double step);
// Seconds left of a kind's alert; 0 when it shows none.
double enemyAlertTimer(const enemyAlerts& a, std::string_view id);

// Generated waves and their capacity.
void prepareProceduralWaveCapacity(World& w, const sceneWaveDirector& d, const EncounterCapacityPlan& plan);
std::pair<const WaveDef*, bool> generateCustomEndlessWavePrepared(World& w, const sceneWaveDirector& d, int64_t n);
// An endless maze's wave n past its scripted ones, in the shared group storage.
std::pair<const WaveDef*, bool> generateMazeEndlessWavePrepared(World& w, int64_t n, int64_t authored, double difficulty);
// The entered map's difficulty, 1 without a map.
double mazeWaveDifficulty(const World& w);
std::pair<const WaveDef*, bool> waveDefForPreview(World& w, const sceneWaveDirector& d, int64_t n);

// Wave pips and the threat roster.
int64_t wavePipReachableSlotCount(const World& w, const sceneWaveDirector& d, bool moreWaves, int64_t live);
void showWaveSlotsFullMessage(World& w, sceneWaveDirector& d);
void rebuildThreatIcons(World& w, const sceneWaveDirector& d);
void rebuildCurrentWaveComp(World& w, const sceneWaveDirector& d);

}  // namespace hw::gameplay
