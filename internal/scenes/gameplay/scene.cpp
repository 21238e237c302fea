#include "internal/scenes/gameplay/scene.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "internal/core/format.hpp"
#include "internal/scenes/gameplay/enemy.hpp"
#include "internal/scenes/gameplay/pools.hpp"

namespace hw::gameplay {

namespace {
synergyCapacityFigures installedSynergyFigures;
}  // namespace

// Package-wide copies of the scene's figures for code that has no scene at
// hand (the damage rule, tower experience). Only the scene writes them: the
// entry the world scale, every frame the damage amplifier.
double encounterDamageAmp = 1;
double encounterWorldScale = 1;

void SetSynergyCapacityFigures(synergyCapacityFigures f) { installedSynergyFigures = f; }
synergyCapacityFigures synergyFigures() { return installedSynergyFigures; }

std::string GameStateName(GameState s) {
    switch (s) {
        case StatePlaying: return "playing";
        case StateWaveComplete: return "wave_complete";
        case StateVictory: return "victory";
        case StateDefeat: return "defeat";
        case StatePaused: return "paused";
        case StateBriefing: return "briefing";
        default: return Sprintf("state_%d", s);
    }
}

std::string GameModeName(GameMode m) {
    static constexpr std::array<std::string_view, 17> names{
        "normal", "endless",     "daily",       "demo",       "custom",             "tutorial",
        "gauntlet", "multiplayer", "rogue",     "maze",       "maze_endless",       "synesthesia",
        "escalation", "tutorial_challenge", "hero_showcase", "tower_showcase", "versus"};
    if (m >= 0 && m < int64_t(names.size())) return std::string(names[size_t(m)]);
    return Sprintf("mode_%d", m);
}

bool debugGameSpeedsEnabled() {
    const char* v = std::getenv("HALCYONWARDE_DEBUG_GAME_SPEEDS");
    if (v == nullptr) return false;
    std::string_view s(v);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::string lower;
    for (char c : s) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    return lower == "1" || lower == "on" || lower == "yes" || lower == "true";
}

Scene::Scene() { dailyMods = data::NeutralModifier(); }

Scene::~Scene() { releaseEncounterState(); }

int64_t Scene::maxAllowedGameSpeedIndex() const {
    if (mp.conn != nullptr) return 4;
    return debugGameSpeedsEnabled() ? int64_t(gameSpeeds.size()) - 1 : 4;
}

bool Scene::setGameSpeedIndex(int64_t index) {
    if (index < 0 || index > maxAllowedGameSpeedIndex()) return false;
    gameSpeedIndex = index;
    gameSpeed = gameSpeeds[size_t(index)];
    return true;
}

bool Scene::validAllowedSimSpeed(double v) const {
    if (std::isnan(v) || std::isinf(v) || v < 0) return false;
    return v <= gameSpeeds[size_t(maxAllowedGameSpeedIndex())];
}

void Scene::SetMode(int64_t mode) {
    if (mode == ModeEndlessMaze) {
        gameMode = ModeMaze;
        mazeEndless = true;
    } else {
        gameMode = mode;
        mazeEndless = false;
    }
    if (gameMode != ModeCustom) {
        custom = {};
        custom.maxUpgrade = 0;
        custom.maxSkillTier = 0;
    }
    if (gameMode != ModeEndless) {
        endlessGateIndex = -1;
        endlessGateThreshold = 0;
    }
    if (gameMode != ModeChallenge) challenge = {};
    if (gameMode != ModeGauntlet) {
        gauntletDef.reset();
        gauntletLevelIndex = 0;
    }
}

void Scene::SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& w) {
    custom.def = level;
    custom.waves = w;
    custom.hasDef = true;
    custom.id.clear();
    custom.endless = false;
    custom.speedMult = 0;
    custom.bossFreq = 0;
    custom.enabledEnemies.clear();
    custom.diffScore = 0;
    custom.baseWaveCount = 0;
    custom.maxUpgrade = -1;
    custom.maxSkillTier = -1;
}

void Scene::SetCustomLevelMeta(std::string_view id, int64_t diffScore, bool endless, double speedMult, int64_t bossFreq,
                               const std::vector<std::string>& enabledEnemies, int64_t baseWaveCount) {
    custom.id.assign(id);
    custom.diffScore = diffScore;
    custom.endless = endless;
    custom.speedMult = speedMult;
    custom.bossFreq = bossFreq;
    custom.enabledEnemies = enabledEnemies;
    custom.baseWaveCount = baseWaveCount;
}

void Scene::SetAudio(AudioPlayer* player) {
    audio = player;
    priorityAudio = dynamic_cast<prioritySoundPlayer*>(player);
    audioReadersReady = true;
}

void Scene::SetSaveManager(SaveManager* manager) {
    saveManager = manager;
    presetReaderReady = true;
}

void Scene::SetSceneSetter(SceneSetter* host) { game = host; }

void Scene::SetMultiplayerConn(Conn* conn, bool host, int64_t seed, int64_t localSeat) {
    mp.conn = conn;
    mp.isHost = host;
    mp.seed = seed;
    localPlayerID = localSeat;
    mp.matchKind = 0;
    mp.versusBotDifficulty = 0;
    mp.profilesConfigured = false;
    mp.encounterSerial = 0;
    mp.preserveConnection = false;
    mp.coopSessionID = Sprintf("duet-%016x", uint64_t(seed));
}

namespace {

// The shared rule of the pooled presentation effects: the plan's limit once
// frozen, the default before; refuse when full or when frozen storage or the
// pool has run out.
template <class T>
T* acquirePooled(std::vector<T*>& live, std::vector<T*>& pool, bool frozen, int64_t planLimit, int64_t defaultLimit) {
    int64_t limit = (frozen && planLimit > 0) ? planLimit : defaultLimit;
    if (int64_t(live.size()) >= limit) return nullptr;
    if (frozen && (live.size() >= live.capacity() || pool.empty())) return nullptr;
    if (!pool.empty()) {
        T* v = pool.back();
        pool.pop_back();
        return v;
    }
    return new T();
}

}  // namespace

DamageNumber* Scene::acquireDamageNumber() {
    return acquirePooled(damageNumbers, pools().damageNumberPool, capacityFrozen, capacityPlan.DamageNumbers, 30);
}
PoisonCloud* Scene::acquirePoisonCloud() {
    return acquirePooled(poisonClouds, pools().poisonCloudPool, capacityFrozen, capacityPlan.PoisonClouds, 256);
}
ImpactEffect* Scene::acquireImpactEffect() {
    return acquirePooled(impactEffects, pools().impactEffectPool, capacityFrozen, capacityPlan.ImpactEffects, 32);
}

bool Scene::admitEnemy(Enemy* e) {
    if (capacityFrozen && enemies.size() >= enemies.capacity()) {
        ++enemyAdmissionSkipped;
        return false;
    }
    enemies.push_back(e);
    return true;
}

uint64_t Scene::StateChecksum() const {
    // FNV-1a over the figures that decide an encounter.
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&](uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ULL;
        }
    };
    auto mixD = [&](double d) {
        uint64_t b;
        static_assert(sizeof b == sizeof d);
        std::memcpy(&b, &d, sizeof b);
        mix(b);
    };
    mix(uint64_t(state));
    mix(replayTick);
    mix(uint64_t(currency));
    mix(uint64_t(lives));
    mix(uint64_t(score));
    mix(uint64_t(waveMgr.WaveNumber));
    mix(uint64_t(enemies.size()));
    for (const Enemy* e : enemies) {
        mixD(e->Pos.X), mixD(e->Pos.Y), mixD(e->HP);
    }
    mix(uint64_t(towers.size()));
    for (const Tower* t : towers) {
        mixD(t->Pos.X), mixD(t->Pos.Y), mix(uint64_t(t->Level));
    }
    mixD(shake.OffsetX), mixD(shake.OffsetY);
    mixD(endScreen.victoryAngle);
    return h;
}

// The combat subsystems fill these; until then a tick passes through them,
// telling the step trace (when one is installed) that the step ran.
void Scene::updateHeroMechanics(Tower*, double) { traceStep("updateHeroMechanics"); }
void Scene::updateComplexSynergies(double) { traceStep("updateComplexSynergies"); }
void Scene::updateSynergyPlusTimers(double) { traceStep("updateSynergyPlusTimers"); }
void Scene::updateARIAEffects(double) { traceStep("updateARIAEffects"); }
void Scene::captureSnapshot() { traceStep("captureSnapshot"); }
void Scene::handleInput() { traceStep("handleInput"); }

}  // namespace hw::gameplay
