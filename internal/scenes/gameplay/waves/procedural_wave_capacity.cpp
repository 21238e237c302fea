/*
 * Gets generated waves ready before play and then serves them from storage held in the World.
 * prepareProceduralWaveCapacity reserves the spawn groups, writes the wave labels and registers
 * boss records. The generators fill the shared wave in place or, while capacityFrozen is unset,
 * fall back to an allocating generator that writes p.fallback. Once frozen, a wave outside the
 * label window or without its prepared boss is refused and counted. Returned pointers can lead
 * into that shared storage, so a later generated wave may overwrite what they show.
 */
#include <algorithm>
#include <charconv>
#include <cstring>

#include "internal/data/boss_protocols.hpp"
#include "internal/data/custom_levels.hpp"
#include "internal/data/endless.hpp"
#include "internal/maze/waves.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

constexpr uint64_t bossSeedFactor = 25214903917ULL;

bool isEndlessMaze(const World& s) { return (s.gameMode == ModeMaze && s.mazeEndless) || s.gameMode == ModeEndlessMaze; }

// Once storage is frozen the label window decides admission: with labelFirst 4 and 12 labels,
// waves 4 to 15 pass and 16 is refused.
bool proceduralWavePrepared(const World& s, int64_t n) {
    const auto& p = s.enemySide.procedural;
    const int64_t i = n - p.labelFirst;
    return !s.capacityFrozen || (i >= 0 && i < int64_t(p.labels.size()));
}

std::pair<const WaveDef*, bool> rejectProceduralWave(World& s) {
    ++s.proceduralWaveAdmissionSkipped;
    return {nullptr, false};
}

// Remembers the generated bosses an allocating generator registered.
void trackGeneratedEnemyDefs(World& s, const WaveDef& w) {
    for (const WaveSpawn& g : w.Spawns) {
        // Generated records are recognised by their prefix; the plain marker is passed over, so
        // releaseProceduralEnemyDefs does not unregister it on this account.
        if (g.EnemyID == "rogue_protocol" || !g.EnemyID.starts_with("rogue_")) continue;
        const data::EnemyDef* def = data::GetEnemy(g.EnemyID);
        if (def == nullptr) continue;
        auto& dyn = s.enemySide.procedural.dynamicEnemyDefs;
        bool known = false;
        for (const auto& d : dyn) known = known || d.get() == def;
        // The table shares ownership; hold a non-owning entry so release can find it.
        if (!known) dyn.emplace_back(std::shared_ptr<const data::EnemyDef>(), def);
    }
}

}  // namespace

// Works in uint64_t because overflow wraps there, while signed overflow would be undefined. The
// same wave and simRNGSeed give the same seed again, which later lookups rely on.
int64_t proceduralMarkerBossSeed(const World& s, int64_t wave) {
    return int64_t(uint64_t(wave) * bossSeedFactor + uint64_t(s.simRNGSeed));
}

void releaseProceduralEnemyDefs(World& s) {
    auto& dyn = s.enemySide.procedural.dynamicEnemyDefs;
    for (const auto& d : dyn)
        if (d.get() != nullptr) data::UnregisterGeneratedEnemy(d.get());
    dyn.clear();
}

// Leaves dynamicEnemyDefs alone; registered bosses go through releaseProceduralEnemyDefs. With no
// labels left, a frozen World admits no generated wave.
void releaseProceduralWaveStorage(World& s) {
    proceduralWaveStorage& p = s.enemySide.procedural;
    p.wave.Spawns.clear();
    p.wave.Number = p.wave.BonusCurrency = 0;
    p.bossDefs.clear();
    p.labels.clear();
    p.clearLabels.clear();
    p.labelArena.clear();
    p.clearLabelArena.clear();
    p.labelFirst = 0;
    s.proceduralWaveAdmissionSkipped = 0;
}

// A slot counts only while the enemy table still returns the same record for its ID, so a boss
// since unregistered or replaced reads as missing.
const data::EnemyDef* preparedProceduralBoss(const World& s, int64_t wave, int64_t seed) {
    for (const proceduralBossDefSlot& slot : s.enemySide.procedural.bossDefs)
        if (slot.waveNum == wave && slot.seed == seed && slot.def != nullptr && data::GetEnemy(slot.def->ID) == slot.def)
            return slot.def;
    return nullptr;
}

// A repeat call for the same wave and seed does nothing while the first record is still
// registered. dynamicEnemyDefs keeps the shared pointer for the later release, bossDefs the key
// for the lookup.
void prepareProceduralBossDef(World& s, int64_t wave, int64_t seed) {
    if (preparedProceduralBoss(s, wave, seed) != nullptr) return;
    auto def = std::make_shared<const data::EnemyDef>(data::GenerateRogueProtocol(wave, seed));
    const data::EnemyDef* held = data::RegisterGeneratedEnemy(def);
    // Its counts get entries now, so play finds them without inserting.
    s.ziziduByType.try_emplace(held->ID, 0);
    s.enemyKillsByType.try_emplace(held->ID, 0);
    s.enemySide.procedural.dynamicEnemyDefs.push_back(def);
    s.enemySide.procedural.bossDefs.push_back({wave, seed, held});
}

void prepareProceduralWaveCapacity(World& world, const sceneWaveDirector& d, const EncounterCapacityPlan& plan) {
    proceduralWaveStorage& p = world.enemySide.procedural;
    releaseProceduralEnemyDefs(world);
    const auto groups = size_t(std::max<int64_t>(plan.WaveSpawnGroups, int64_t(data::EndlessWaveSpawnCapacity)));
    p.wave.Spawns.clear();
    p.wave.Spawns.reserve(groups);
    p.wave.Number = p.wave.BonusCurrency = 0;
    p.bossDefs.clear();
    p.bossDefs.reserve(size_t(std::max<int64_t>(plan.ProceduralBossDefs, 0)));
    world.proceduralWaveAdmissionSkipped = 0;

    const std::vector<WaveDef>& planned = encounterWavePlan(d);
    // Labels cover the planned waves past WaveNumber: 15 planned with WaveNumber 3 gives L = 12,
    // for waves 4 to 15. An unbounded source can raise L to plan.ProceduralWaves.
    int64_t L = std::max<int64_t>(0, int64_t(planned.size()) - d.waveMgr.WaveNumber);
    if (hasUnboundedWaveSource(world, d)) L = std::max(L, plan.ProceduralWaves);
    p.labelFirst = std::max<int64_t>(1, d.waveMgr.WaveNumber + 1);
    p.labels.clear();
    p.clearLabels.clear();
    p.labels.reserve(size_t(L));
    p.clearLabels.reserve(size_t(L));
    // Both arenas take their full size before the loop because labels are built from pointers into
    // them, which a later resize could invalidate. A positive int64_t has at most 19 digits, so 20
    // bytes hold the number and 32 hold it with the 11 fixed characters.
    p.labelArena.assign(size_t(20 * L), 0);
    p.clearLabelArena.assign(size_t(32 * L), 0);
    for (int64_t i = 0; i < L; ++i) {
        const int64_t w = p.labelFirst + i;
        char* cell = p.labelArena.data() + 20 * i;
        auto [end, ec] = std::to_chars(cell, cell + 20, w);
        (void)ec;
        const size_t digits = size_t(end - cell);
        p.labels.emplace_back(cell, digits);
        char* clear = p.clearLabelArena.data() + 32 * i;
        std::memcpy(clear, "WAVE ", 5);
        std::memcpy(clear + 5, cell, digits);
        std::memcpy(clear + 5 + digits, " CLEAR", 6);
        p.clearLabels.emplace_back(clear, 11 + digits);
    }

    if (plan.ProceduralBossDefs > 0) {
        for (size_t i = 0; i < planned.size(); ++i) {
            const int64_t w = int64_t(i) + 1;
            for (const WaveSpawn& g : planned[i].Spawns) {
                if (g.EnemyID != "rogue_protocol") continue;
                prepareProceduralBossDef(world, w, proceduralMarkerBossSeed(world, w));
                // The seed depends on the wave, so a second marker in it would ask for the same
                // boss.
                break;
            }
        }
    }
    const bool endlessBosses = world.gameMode == ModeEndless || world.gameMode == ModeDaily ||
                               world.gameMode == ModeEscalation || isEndlessMaze(world);
    if (endlessBosses && plan.ProceduralWaves > 0) {
        // Rounds up to a multiple of 50 past WaveNumber: at 60, from is 61 and k = 110 / 50 = 2,
        // so the first boss is for wave 100. With ProceduralWaves at 120 the loop runs twice, for
        // 100 and 150.
        const int64_t from = std::max<int64_t>(d.waveMgr.WaveNumber + 1, 50);
        const int64_t k = (from + 49) / 50;
        for (int64_t j = 0; j < plan.ProceduralWaves / 50; ++j) {
            const int64_t w = 50 * (k + j);
            // The seed has to equal the one the wave is later requested with, since
            // preparedProceduralBoss matches both; waveDefForPreview passes rules.waveSeed for the
            // endless and daily modes.
            prepareProceduralBossDef(world, w, isEndlessMaze(world) ? proceduralMarkerBossSeed(world, w) : world.rules.waveSeed);
        }
    }
}

// Outside the window an unfrozen World formats into p.scratch, which preparedWaveClearLabel writes
// too, so such a view lasts until either formats again. Once frozen the flag is false and the text
// empty.
std::pair<std::string_view, bool> preparedWaveNumberLabel(World& s, int64_t n) {
    proceduralWaveStorage& p = s.enemySide.procedural;
    const int64_t i = n - p.labelFirst;
    if (i >= 0 && i < int64_t(p.labels.size())) return {p.labels[size_t(i)], true};
    if (s.capacityFrozen) return {{}, false};
    p.scratch = std::to_string(n);
    return {p.scratch, true};
}

std::string_view preparedWaveClearLabel(World& s, int64_t n) {
    proceduralWaveStorage& p = s.enemySide.procedural;
    const int64_t i = n - p.labelFirst;
    if (i >= 0 && i < int64_t(p.clearLabels.size())) return p.clearLabels[size_t(i)];
    if (s.capacityFrozen) return "WAVE CLEAR";
    p.scratch = "WAVE " + std::to_string(n) + " CLEAR";
    return p.scratch;
}

std::pair<const WaveDef*, bool> generateEndlessWavePrepared(World& s, int64_t n, int64_t authored, int64_t seed) {
    if (!proceduralWavePrepared(s, n)) return rejectProceduralWave(s);
    proceduralWaveStorage& p = s.enemySide.procedural;
    const data::EnemyDef* boss = nullptr;
    // Every 50th wave needs its boss record beforehand. Without one a frozen World refuses the
    // wave, and an unfrozen one generates it anew and tracks the bosses that registers.
    if (n >= 50 && n % 50 == 0) {
        boss = preparedProceduralBoss(s, n, seed);
        if (boss == nullptr) {
            if (s.capacityFrozen) return rejectProceduralWave(s);
            p.fallback = data::GenerateEndlessWave(n, authored, seed);
            trackGeneratedEnemyDefs(s, p.fallback);
            return {&p.fallback, true};
        }
    }
    if (data::GenerateEndlessWaveInto(p.wave, n, authored, seed, boss)) return {&p.wave, true};
    if (s.capacityFrozen) return rejectProceduralWave(s);
    p.fallback = data::GenerateEndlessWave(n, authored, seed);
    trackGeneratedEnemyDefs(s, p.fallback);
    return {&p.fallback, true};
}

double mazeWaveDifficulty(const World& s) {
    return s.enemySide.maze.grid != nullptr ? s.enemySide.maze.mapDef.Difficulty : 1.0;
}

std::pair<const WaveDef*, bool> generateMazeEndlessWavePrepared(World& s, int64_t n, int64_t authored, double difficulty) {
    if (!proceduralWavePrepared(s, n)) return rejectProceduralWave(s);
    proceduralWaveStorage& p = s.enemySide.procedural;
    if (maze::GenerateMazeEndlessWaveInto(p.wave, n, authored, difficulty)) return {&p.wave, true};
    if (s.capacityFrozen) return rejectProceduralWave(s);
    p.fallback = maze::GenerateMazeEndlessWave(n, authored, difficulty);
    return {&p.fallback, true};
}

std::pair<const WaveDef*, bool> generateCustomEndlessWavePrepared(World& world, const sceneWaveDirector& d, int64_t n) {
    if (!proceduralWavePrepared(world, n)) return rejectProceduralWave(world);
    proceduralWaveStorage& p = world.enemySide.procedural;
    static const std::vector<data::EnemyID> noEnemies;
    const auto base = int64_t(d.waves.size());
    // Without reserved groups the in-place attempt is skipped, and an unfrozen World goes straight
    // to p.fallback.
    if (p.wave.Spawns.capacity() > 0 &&
        data::GenerateCustomEndlessWaveInto(p.wave, n, base, world.enemySide.customBossFrequency, noEnemies,
                                            d.levelDifficulty))
        return {&p.wave, true};
    if (world.capacityFrozen) return rejectProceduralWave(world);
    p.fallback =
        data::GenerateCustomEndlessWave(n, base, world.enemySide.customBossFrequency, noEnemies, d.levelDifficulty);
    return {&p.fallback, true};
}

// Wave numbers start at 1, so wave n sits at index n - 1. Past the list a preview runs the real
// generator: it can overwrite the shared wave and, when refused, raises the skipped count.
std::pair<const WaveDef*, bool> waveDefForPreview(World& world, const sceneWaveDirector& d, int64_t n) {
    if (n < 1) return {nullptr, false};
    if (n <= int64_t(d.waves.size())) return {&d.waves[size_t(n - 1)], true};
    // Versus generates through its own mode, which is not built here.
    if (isEndlessMaze(world))
        return generateMazeEndlessWavePrepared(world, n, int64_t(d.waves.size()), mazeWaveDifficulty(world));
    if (world.gameMode == ModeEndless || world.gameMode == ModeDaily)
        return generateEndlessWavePrepared(world, n, int64_t(d.waves.size()), world.rules.waveSeed);
    return {nullptr, false};
}

}  // namespace hw::gameplay
