#include <algorithm>
#include <array>

#include "internal/core/panic.hpp"
#include "internal/scenes/gameplay/enemy.hpp"
#include "internal/scenes/gameplay/enemy_admission.hpp"
#include "internal/scenes/gameplay/enemy_side.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/wavegen/wavegen.hpp"

namespace hw::gameplay {

namespace {

constexpr int64_t maxLiveWaves = 6;
constexpr int64_t currencyCap = 999999999;

// Finished waves leave the front of the list in order; their slots keep
// their arrays for the next wave. Returns the bonus of the finished waves.
int64_t removeCompleted(waveManager& m) {
    int64_t bonus = 0;
    int64_t keep = 0;
    for (int64_t i = 0; i < m.activeCount; ++i) {
        activeWave& w = m.active[size_t(i)];
        if (w.Done) {
            bonus += w.Def.BonusCurrency;
            continue;
        }
        if (i != keep) std::swap(m.active[size_t(keep)], w);
        ++keep;
    }
    for (int64_t i = keep; i < m.activeCount; ++i) {
        activeWave& w = m.active[size_t(i)];
        w.Def.Number = 0;
        w.Def.BonusCurrency = 0;
        w.Def.Spawns.clear();
        w.Spawns.clear();
        w.Elapsed = 0;
        w.WaveNum = 0;
        w.Done = false;
        w.InUse = false;
    }
    m.activeCount = keep;
    return bonus;
}

void resetActiveWave(activeWave& slot, int64_t number, const WaveDef& def) {
    slot.WaveNum = number;
    slot.Def.Number = def.Number;
    slot.Def.BonusCurrency = def.BonusCurrency;
    slot.Def.Spawns.assign(def.Spawns.begin(), def.Spawns.end());
    slot.Spawns.assign(def.Spawns.size(), spawnState{});
    slot.Elapsed = 0;
    slot.Done = false;
    slot.InUse = true;
}

}  // namespace

bool Scene::hasUnboundedWaveSource() const {
    switch (gameMode) {
        case ModeEndless:
        case ModeDaily:
        case ModeEscalation:
        case ModeVersus: return true;
        case ModeCustom: return custom.endless;
        case ModeMaze: return mazeEndless;
        default: return false;
    }
}

bool Scene::hasMoreWavesToSpawn() const {
    return hasUnboundedWaveSource() || waveMgr.WaveNumber < int64_t(waves.size());
}

int64_t Scene::waveRouteCount() const {
    if (gameMode == ModeMaze && enemySide.maze.numSpawnPaths > 0) return enemySide.maze.numSpawnPaths;
    return int64_t(paths.size());
}

int64_t Scene::longestPathID() const {
    int64_t best = 0;
    double bestSum = 0;
    int64_t r = std::min<int64_t>(waveRouteCount(), int64_t(paths.size()));
    for (int64_t i = 0; i < r; ++i) {
        const auto& p = paths[size_t(i)];
        double sum = 0;
        for (size_t k = 1; k < p.size(); ++k) {
            double dx = p[k].X - p[k - 1].X, dy = p[k].Y - p[k - 1].Y;
            sum += dx * dx + dy * dy;
        }
        if (sum > bestSum) best = i, bestSum = sum;
    }
    return best;
}

// A wave is live from its start until the last enemy it produced is gone.
int64_t Scene::activeWavePipCount() const {
    int64_t n = 0;
    for (const auto& w : enemySide.pips.words) {
        int64_t wave, drained, total;
        unpackWavePipSlot(w.load(), wave, drained, total);
        if (wave != 0 && drained < total) ++n;
    }
    return std::min<int64_t>(n, maxLiveWaves);
}

bool Scene::canSpawnNextWave() const {
    if (!hasUnboundedWaveSource() && waveMgr.WaveNumber >= int64_t(waves.size())) return false;
    return activeWavePipCount() < maxLiveWaves;
}

std::pair<const WaveDef*, bool> Scene::getWavePrepared(int64_t n) {
    const auto authored = int64_t(waves.size());
    if (gameMode == ModeEndless || gameMode == ModeDaily) return generateEndlessWavePrepared(*this, n, authored, dailySeed);
    if (n > authored) {
        if (gameMode == ModeCustom && custom.endless) return generateCustomEndlessWavePrepared(*this, n);
        if (gameMode == ModeEscalation) return generateEndlessWavePrepared(*this, n, authored, dailySeed);
        // The maze and versus generators belong to their modes, which are not built here.
        return {nullptr, false};
    }
    if (n < 1) return {nullptr, false};
    return {&waves[size_t(n - 1)], true};
}

bool Scene::appendActiveWavePrepared(int64_t number, const WaveDef& def) {
    waveManager& m = waveMgr;
    if (capacityFrozen) {
        if (m.activeCount >= int64_t(m.active.size())) return false;
        activeWave& slot = m.active[size_t(m.activeCount)];
        if (slot.Spawns.capacity() < def.Spawns.size() || slot.Def.Spawns.capacity() < def.Spawns.size()) return false;
        resetActiveWave(slot, number, def);
        ++m.activeCount;
        return true;
    }
    if (m.activeCount >= int64_t(m.active.size())) m.active.emplace_back();
    resetActiveWave(m.active[size_t(m.activeCount)], number, def);
    ++m.activeCount;
    return true;
}

void Scene::startNextWave() {
    waveManager& m = waveMgr;
    if (gameMode == ModeEscalation && m.WaveNumber > 0 && !escalation.picking &&
        m.WaveNumber != escalation.pickedForWave) {
        if (generateEscalationChoices()) {
            escalation.picking = true;
            escalation.showPurge = (m.WaveNumber + 1) % 5 == 0;
            return;
        }
        escalation.pickedForWave = m.WaveNumber;
    }
    int64_t n = m.WaveNumber + 1;
    auto [def, ok] = getWavePrepared(n);
    bool room = ok && preparedWaveNumberLabel(*this, n).second;
    if (room && capacityFrozen) {
        room = m.activeCount < int64_t(m.active.size()) &&
               m.active[size_t(m.activeCount)].Spawns.capacity() >= def->Spawns.size() &&
               m.active[size_t(m.activeCount)].Def.Spawns.capacity() >= def->Spawns.size();
    }
    if (!room) {
        waveBlockedText = "WAVE CAPACITY EXCEEDED";
        waveBlockedTimer = 1.6;
        return;
    }
    m.WaveNumber = n;
    m.isActive = true;
    m.pendingWaveClear = false;
    onScoreSkillWaveStart(*def);
    if (!appendActiveWavePrepared(n, *def)) panicf("gameplay: prepared active-wave storage changed during admission");
    int64_t total = 0;
    for (const WaveSpawn& g : def->Spawns)
        if (g.Count > 0) total += g.Count;
    beginWavePipSlot(*this, n, total);
    if (match.masteryPerks.InterestAccrual) currency += currency / 10;
    currency = std::min(currency, currencyCap);
    if (audio != nullptr) audio->PlaySound(3);
    if (gameMode == ModeEndless) {
        for (Tower* t : towers) {
            if (t == nullptr) continue;
            t->EndlessWaveNum = n;
            if (t->XPLevel > 4 && n > 0 && n % 10 == 0) t->XPWaveDamageMult += 0.005;
            recalculateStats(*t, worldScale);
        }
    }
}

void Scene::onWaveCleared() {
    waveManager& m = waveMgr;
    onScoreSkillWaveCleared();
    double cd = 5;
    if (gameMode == ModeVersus) {
        cd = 8;
    } else if (gameMode == ModeEndless || gameMode == ModeDaily) {
        cd = 4;
    }
    m.NextWaveTimer = cd;
    m.cooldownMax = cd;
    if (audio != nullptr) audio->PlaySound(4);
    waveFlashTimer = 0.3;
    // A deployed crescendo hero grows its pulse with every cleared wave.
    auto growPulse = [](Tower* h) {
        const data::TowerDef* d = towerDef(h);
        if (h != nullptr && h->IsHero && d != nullptr && d->ID == "hero_crescendo") h->HeroPulseDmg += 5;
    };
    if (gameMode == ModeCoop) {
        for (Tower* h : coopHeroTowers) growPulse(h);
    } else {
        growPulse(heroTower);
    }
    int64_t base = gameMode == ModeVersus ? 0 : 2 * m.WaveNumber + 5;
    auto amount = int64_t(double(base) * waveClearCurrencyMult);
    currency += amount;
}

void Scene::releaseWaveUnit(activeWave& w, const WaveSpawn& group, int64_t count) {
    const data::EnemyDef* def = nullptr;
    if (group.EnemyID == "rogue_protocol") {
        def = preparedProceduralBoss(*this, w.WaveNum, proceduralMarkerBossSeed(*this, w.WaveNum));
        if (def == nullptr) {
            ++proceduralWaveAdmissionSkipped;
            drainWavePipEnemy(*this, w.WaveNum);
            return;
        }
    } else {
        def = data::GetEnemy(group.EnemyID);
    }
    int64_t routes = waveRouteCount();
    if (def == nullptr || routes <= 0) return;

    auto route = int64_t((uint64_t(uint32_t(replayTick)) * 17 + uint64_t(count) + uint64_t(w.WaveNum) * 100) %
                         uint64_t(routes));
    if (def->IsBoss && routes > 1) {
        const bool twins = def->ID == "boss_helix7" && enemySide.modes != nullptr && enemySide.modes->HelixTwinsRemix();
        route = twins ? count % 2 : longestPathID();
    }
    if (def->ID == "boss_omegacore" && routes > 3) route = route % 2 + 2;
    const auto& path = paths[size_t(route)];
    if (path.empty()) return;
    geom::Vec2 start = path.front();

    const double step = 0.18;
    double mult = (gameMode == ModeEndless || gameMode == ModeDaily || (gameMode == ModeMaze && mazeEndless))
                      ? wavegen::EndlessDifficultyMultiplier(w.WaveNum, int64_t(waves.size()), levelDifficulty, step,
                                                             0.25, 0.05)
                      : wavegen::DifficultyMultiplier(w.WaveNum, step, levelDifficulty);

    uint8_t dest = def->IsBoss ? admitToPendingBoss : admitToEnemies;
    auto [adm, ok] = reserveEnemyAdmissionForDef(1, dest, def);
    if (!ok) {
        drainWavePipEnemy(*this, w.WaveNum);
        return;
    }
    Enemy* e = adm.newEnemyWithExactSwarm(def, route, start.X, start.Y, mult, dailyMods, def->SwarmDroneCount);
    e->SourceWaveNum = w.WaveNum;
    int64_t level = (gameMode == ModeVersus || gameMode == ModeCoop || levelNum < 1) ? 1 : levelNum;
    e->Armor = e->MaxArmor = (0.25 * double(level - 1) + 1) * def->Armor;

    if (def->IsBoss) {
        bossEntrance = true;
        bossEntranceTimer = 2.5;
        bossEntranceFlashTimer = 0.3;
        bossEntranceName = def->BossName.empty() ? std::string_view(def->Name) : std::string_view(def->BossName);
        commitEnemy(admitToPendingBoss, e);
        triggerScreenShake(8, 0.4);
    } else {
        commitEnemy(admitToEnemies, e);
    }
}

void Scene::updateWaves(double dt) {
    traceStep("updateWaves");
    waveManager& m = waveMgr;
    const bool fieldEmpty = enemies.empty() && bossPendingEnemy == nullptr;
    if (m.activeCount > 0) {
        m.earlyBonus = wavegen::ActiveBonus(m.active[0].Elapsed, m.WaveNumber);
        const int64_t n = m.activeCount;
        for (int64_t i = 0; i < n; ++i) {
            activeWave& w = m.active[size_t(i)];
            if (w.Done) continue;
            w.Elapsed += dt;
            bool exhausted = true;
            for (size_t g = 0; g < w.Def.Spawns.size() && g < w.Spawns.size(); ++g) {
                const WaveSpawn& group = w.Def.Spawns[g];
                spawnState& st = w.Spawns[g];
                if (st.Spawned >= group.Count) continue;
                exhausted = false;
                if (w.Elapsed >= double(st.Spawned) * group.Delay + group.StartAt) {
                    releaseWaveUnit(w, group, st.Spawned);
                    ++st.Spawned;
                }
            }
            if (exhausted) w.Done = true;
        }
        int64_t bonus = removeCompleted(m);
        refreshWavePipSnapshot(*this);
        if (bonus > 0) currency += bonus;
        bool autoBlocked = gameMode == ModeHeroShowcase || gameMode == ModeCoop || gameMode == ModeVersus ||
                           gameMode == ModeTutorial;
        if (m.AutoSend && !autoBlocked && canSpawnNextWave()) {
            if (m.earlyBonus > 0) currency += m.earlyBonus;
            startNextWave();
        }
        if (m.activeCount == 0 && !m.pendingWaveClear) {
            m.pendingWaveClear = true;
            if (enemies.empty() && bossPendingEnemy == nullptr) {
                m.pendingWaveClear = false;
                onWaveCleared();
            }
        }
        m.isActive = m.activeCount > 0 || !(enemies.empty() && bossPendingEnemy == nullptr);
        refreshWavePipSnapshot(*this);
        return;
    }
    if (m.pendingWaveClear && fieldEmpty) {
        m.pendingWaveClear = false;
        onWaveCleared();
    }
    if (escalation.picking) return;
    m.NextWaveTimer -= dt;
    m.earlyBonus = wavegen::CooldownBonus(m.NextWaveTimer, m.cooldownMax, m.WaveNumber);
    bool startable = !(gameMode == ModeVersus && !fieldEmpty) && gameMode != ModeCoop && m.NextWaveTimer <= 0 &&
                     hasMoreWavesToSpawn() && gameMode != ModeHeroShowcase;
    if (startable) {
        m.earlyBonus = 0;
        startNextWave();
        return;
    }
    m.isActive = !fieldEmpty;
}

void Scene::updateBossEntrance(double dt) {
    bossEntranceTimer -= dt;
    if (bossEntranceFlashTimer > 0) bossEntranceFlashTimer -= dt;
    if (bossEntranceTimer > 0) return;
    bossEntrance = false;
    if (bossPendingEnemy != nullptr) {
        Enemy* e = bossPendingEnemy;
        e->BossEntranceImmune = 2.5;
        enemies.push_back(e);  // room reserved at admission
        bossPendingEnemy = nullptr;
        bossActive = e;
        bossHealthBarAlpha = 0;
    }
}

}  // namespace hw::gameplay
