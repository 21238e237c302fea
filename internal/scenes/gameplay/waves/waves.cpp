/*
 * Runs the wave cycle: choosing the next wave, releasing its units over time, and paying out when
 * the field is clear. updateWaves is the per-tick driver: it advances the active waves, calls
 * releaseWaveUnit for units that are due, retires waves that have released everything, and
 * otherwise counts down to startNextWave. Active waves sit at the front of waveMgr.active, oldest
 * first, with activeCount as the boundary; slots behind it are spare storage. Pip slots track
 * enemies separately, so a wave can leave the active list while its pip is still live. Optional
 * hooks let a game mode replace payments or hold a wave back.
 */
#include <algorithm>
#include <array>

#include "internal/core/panic.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/wavegen/wavegen.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {

// Sending early pays the bonus as income of the running wave.
void payEarlyBonus(World& w, int64_t bonus) {
    if (bonus <= 0) return;
    w.currency += bonus;
    w.waveIncome.add(bonus);
}

constexpr int64_t maxLiveWaves = 6;
constexpr int64_t currencyCap = 999999999;

// Finished waves leave the front of the list in order; their slots keep
// their arrays for the next wave. Returns the bonus of the finished waves.
int64_t removeCompleted(waveManager& m) {
    // Compacts the list stably. With three waves and the first done, the other two swap forward,
    // the finished one lands at index 2, and the second loop resets it there.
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
        // clear() keeps the vector's capacity, which appendActiveWavePrepared relies on once
        // capacity is frozen.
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

// The encounter's first flyer: the level's Reprise surprise, or the alert
// with the profile's first-flyer onboarding.
void announceFlyers(World& w, sceneWaveDirector& d, const enemyCodexFlags& codex) {
    // Each path sets flyingShown, which stops releaseWaveUnit from calling this again while it
    // stays set.
    enemyAlerts& a = d.alerts;
    if (d.hooks != nullptr && d.hooks->FlyerSurpriseDue()) {
        a.flyingShown = true;
        a.flyingTimer = 5;
        w.posted.flyerSurprise();
        return;
    }
    w.posted.buildRosterStale();
    a.flyingShown = true;
    // A profile that has met this enemy gets no alert timer, only a request to refresh the threat
    // icons.
    if (codex.seen) {
        w.enemySide.roster.threatIconsDirty = true;
        return;
    }
    a.flyingTimer = 5;
    if (codex.firstFlyer && d.hooks != nullptr) d.hooks->FirstFlyerOnboarding();
}

// Copies the definition into the slot's own vectors, reusing their storage, and gives each spawn
// group a fresh counter at the same index.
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

activeWave NewActiveWave(int64_t number, const WaveDef& def) {
    activeWave wave;
    resetActiveWave(wave, number, def);
    return wave;
}

bool hasUnboundedWaveSource(const World& w, const sceneWaveDirector& /*d*/) {
    switch (w.gameMode) {
        case ModeEndless:
        case ModeDaily:
        case ModeEscalation:
        case ModeVersus: return true;
        case ModeCustom: return w.rules.customEndless;
        case ModeMaze: return w.mazeEndless;
        default: return false;
    }
}

bool hasMoreWavesToSpawn(const World& w, const sceneWaveDirector& d) {
    return hasUnboundedWaveSource(w, d) || d.waveMgr.WaveNumber < int64_t(d.waves.size());
}

// In a maze with spawn paths of its own, those set the count; otherwise it is the number of world
// paths.
int64_t waveRouteCount(const World& w) {
    if (w.gameMode == ModeMaze && w.enemySide.maze.numSpawnPaths > 0) return w.enemySide.maze.numSpawnPaths;
    return int64_t(w.paths.size());
}

int64_t longestPathID(const World& w) {
    int64_t best = 0;
    double bestSum = 0;
    int64_t r = std::min<int64_t>(waveRouteCount(w), int64_t(w.paths.size()));
    for (int64_t i = 0; i < r; ++i) {
        const auto& p = w.paths[size_t(i)];
        double sum = 0;
        for (size_t k = 1; k < p.size(); ++k) {
            double dx = p[k].X - p[k - 1].X, dy = p[k].Y - p[k - 1].Y;
            sum += dx * dx + dy * dy;
        }
        if (sum > bestSum) best = i, bestSum = sum;
    }
    return best;
}

// Counts waves that still have undrained enemies, not waves still spawning, so a wave holds its
// place in the limit until its enemies are accounted for.
int64_t activeWavePipCount(const World& w) {
    int64_t n = 0;
    for (const auto& word : w.enemySide.pips.words) {
        int64_t wave, drained, total;
        unpackWavePipSlot(word.load(), wave, drained, total);
        if (wave != 0 && drained < total) ++n;
    }
    return std::min<int64_t>(n, maxLiveWaves);
}

bool canSpawnNextWave(const World& w, const sceneWaveDirector& d) {
    // bossEntrance is tested on its own because a boss waiting to enter is not yet in enemies.
    if (w.enemySide.coop != nullptr && w.enemySide.coop->OneWaveAtATime() &&
        (d.waveMgr.isActive || !w.enemies.empty() || d.bossEntrance))
        return false;
    if (!hasUnboundedWaveSource(w, d) && d.waveMgr.WaveNumber >= int64_t(d.waves.size())) return false;
    return activeWavePipCount(w) < maxLiveWaves;
}

// Wave numbers start at 1, so n = 1 reads d.waves[0]. Endless and daily generate each number;
// other modes use the authored list first and a generator only beyond it. For an authored wave the
// pointer refers into d.waves, so it holds only while that list is unchanged.
std::pair<const WaveDef*, bool> getWavePrepared(World& w, sceneWaveDirector& d, int64_t n) {
    const auto authored = int64_t(d.waves.size());
    if (w.gameMode == ModeEndless || w.gameMode == ModeDaily) return generateEndlessWavePrepared(w, n, authored, w.rules.waveSeed);
    if (n > authored) {
        if (w.gameMode == ModeCustom && w.rules.customEndless) return generateCustomEndlessWavePrepared(w, d, n);
        if (w.gameMode == ModeEscalation) return generateEndlessWavePrepared(w, n, authored, w.rules.waveSeed);
        if (w.gameMode == ModeMaze && w.mazeEndless)
            return generateMazeEndlessWavePrepared(w, n, authored, mazeWaveDifficulty(w));
        // The versus generator belongs to its mode, which is not built here.
        return {nullptr, false};
    }
    if (n < 1) return {nullptr, false};
    return {&d.waves[size_t(n - 1)], true};
}

// Writes the wave into the first spare slot. With frozen capacity it returns false rather than
// grow a vector, and checks this before touching the slot.
bool appendActiveWavePrepared(World& w, sceneWaveDirector& d, int64_t number, const WaveDef& def) {
    waveManager& m = d.waveMgr;
    if (w.capacityFrozen) {
        if (m.activeCount >= int64_t(m.active.size())) return false;
        activeWave& slot = m.active[size_t(m.activeCount)];
        if (slot.Spawns.capacity() < def.Spawns.size() || slot.Def.Spawns.capacity() < def.Spawns.size()) return false;
        resetActiveWave(slot, number, def);
        ++m.activeCount;
        return true;
    }
    if (m.activeCount >= int64_t(m.active.size()))
        m.active.push_back(NewActiveWave(number, def));
    else
        resetActiveWave(m.active[size_t(m.activeCount)], number, def);
    ++m.activeCount;
    return true;
}

void startNextWave(World& w, sceneWaveDirector& d) {
    waveManager& m = d.waveMgr;
    if (w.enemySide.coop != nullptr && w.enemySide.coop->OneWaveAtATime() && !canSpawnNextWave(w, d)) return;
    // Asked before anything changes, so a held wave leaves the number and the list as they were.
    if (d.hooks != nullptr && d.hooks->HoldWaveForPick(m.WaveNumber)) return;
    int64_t n = m.WaveNumber + 1;
    auto [def, ok] = getWavePrepared(w, d, n);
    bool room = ok && preparedWaveNumberLabel(w, n).second;
    // Tests the same limits as appendActiveWavePrepared before state changes, so a refusal here
    // only shows a message. Failing later, after the number has advanced and events are posted, is
    // treated as a panic.
    if (room && w.capacityFrozen) {
        room = m.activeCount < int64_t(m.active.size()) &&
               m.active[size_t(m.activeCount)].Spawns.capacity() >= def->Spawns.size() &&
               m.active[size_t(m.activeCount)].Def.Spawns.capacity() >= def->Spawns.size();
    }
    if (!room) {
        d.waveBlockedText = "WAVE CAPACITY EXCEEDED";
        d.waveBlockedTimer = 1.6;
        return;
    }
    // Synergy XP for the wave that ran, then each synergy tower's damage for the next.
    if (m.WaveNumber > 0) awardSynergyXP(w);
    snapshotSynergyWaveDamage(w);
    m.WaveNumber = n;
    m.isActive = true;
    m.pendingWaveClear = false;
    w.posted.waveStarted(*def);
    w.posted.devEvent("wave_start", preparedWaveNumberLabel(w, n).first);
    if (!appendActiveWavePrepared(w, d, n, *def)) panicf("gameplay: prepared active-wave storage changed during admission");
    // Groups with a zero or negative count release nothing, so they must not enter the total the
    // pip slot waits for.
    int64_t total = 0;
    for (const WaveSpawn& g : def->Spawns)
        if (g.Count > 0) total += g.Count;
    beginWavePipSlot(w, n, total);
    const bool seated = d.hooks != nullptr && d.hooks->PaySeatsInterest(currencyCap);
    // Interest is a tenth in whole units: 255 earns 25. It is skipped when the hook reports that
    // it has handled the seats.
    if (!seated && w.match.masteryPerks.InterestAccrual) w.currency += w.currency / 10;
    const bool run = w.gameMode == ModeRoguelike && d.hooks != nullptr;
    if (run) d.hooks->RunWaveStarting();
    // The cap is applied between the two run hooks, so RunWaveStarted sees an amount already
    // limited.
    w.currency = std::min(w.currency, currencyCap);
    if (run) d.hooks->RunWaveStarted();
    w.posted.sound(soundWaveStart);
    if (w.gameMode == ModeEndless) {
        for (Tower* t : w.towers) {
            if (t == nullptr) continue;
            t->EndlessWaveNum = n;
            // A tower above XP level 4 gains 0.005 on waves 10, 20, 30 and so on. The change
            // precedes recalculateStats in the same pass.
            if (t->XPLevel > 4 && n > 0 && n % 10 == 0) t->XPWaveDamageMult += 0.005;
            recalculateStats(*t, w.worldScale);
        }
    }
}

// Settles a cleared field: sets the next countdown, plays the sound and label, then awards XP and
// currency. updateWaves drops pendingWaveClear before calling it, so one clear is not paid twice.
void onWaveCleared(World& w, sceneWaveDirector& d) {
    waveManager& m = d.waveMgr;
    if (d.hooks != nullptr) d.hooks->WaveCleared();
    double cd = 5;
    if (w.gameMode == ModeVersus) {
        cd = d.versusIntermission;
    } else if (w.gameMode == ModeEndless || w.gameMode == ModeDaily) {
        cd = 4;
    }
    m.NextWaveTimer = cd;
    m.cooldownMax = cd;
    w.posted.sound(soundWaveComplete);
    spawnWaveClearLabel(w, preparedWaveClearLabel(w, m.WaveNumber));
    // The last authored wave pays the synergies' XP, outside the open-ended
    // modes; a versus match counts its authored list too.
    const bool openEnded = w.gameMode == ModeEndless || w.gameMode == ModeDaily || w.gameMode == ModeEscalation ||
                           (w.gameMode == ModeCustom && w.rules.customEndless) || w.gameMode == ModeEndlessMaze ||
                           (w.gameMode == ModeMaze && w.mazeEndless);
    // startNextWave awards XP for the wave before it; the last authored wave has no successor to
    // do that, so it is awarded here.
    if (!openEnded && m.WaveNumber >= int64_t(d.waves.size())) awardSynergyXP(w);
    // A deployed crescendo hero grows its pulse with every cleared wave.
    auto growPulse = [](Tower* h) {
        if (h != nullptr && h->IsHero && h->Kind == towerKind::heroCrescendo) h->HeroPulseDmg += 5;
    };
    if (w.gameMode == ModeCoop) {
        for (Tower* h : w.coopHeroTowers) growPulse(h);
    } else {
        growPulse(w.heroTower);
    }
    // Outside versus, wave 7 gives 2 * 7 + 5 = 19. With a multiplier of 1.5 that is 28.5, cut to
    // 28 by the cast.
    const int64_t base = w.gameMode == ModeVersus ? d.versusClearBonusPerWave * m.WaveNumber + d.versusClearBonusBase
                                                  : 2 * m.WaveNumber + 5;
    if (d.hooks == nullptr || !d.hooks->PaySeatsWaveClear(base)) {
        auto amount = int64_t(double(base) * d.waveClearCurrencyMult);
        if (w.gameMode == ModeRoguelike && d.hooks != nullptr) amount = d.hooks->RunWaveClearReward(amount);
        w.currency += amount;
        w.waveIncome.add(amount);
    }
    if (w.gameMode == ModeRoguelike && d.hooks != nullptr) d.hooks->RunWaveCleared();
    w.waveIncome.waveCleared();
    if (d.hooks != nullptr) d.hooks->WaveClearSettled();
}

// Creates one enemy of a spawn group: resolves its definition, picks a route, scales its stats,
// then commits it to the field or to the boss entrance. The caller advances the group's counter
// regardless of the outcome, so a unit that can't be admitted is skipped and not retried.
void releaseWaveUnit(World& w, sceneWaveDirector& d, activeWave& wave, const WaveSpawn& group, int64_t count) {
    const data::EnemyDef* def = nullptr;
    if (group.EnemyID == "rogue_protocol") {
        def = preparedProceduralBoss(w, wave.WaveNum, proceduralMarkerBossSeed(w, wave.WaveNum));
        if (def == nullptr) {
            ++w.proceduralWaveAdmissionSkipped;
            // The pip total already counted this unit; without the drain the slot would wait for
            // an enemy that never appears.
            drainWavePipEnemy(w, wave.WaveNum);
            return;
        }
    } else {
        def = data::GetEnemy(group.EnemyID);
    }
    int64_t routes = waveRouteCount(w);
    if (def == nullptr || routes <= 0) return;

    // Route choice depends only on tick, unit index and wave, so a replay repeats it. Tick 10,
    // unit 3, wave 2 and 4 routes give 170 + 3 + 200 = 373, and 373 % 4 = 1.
    auto route = int64_t((uint64_t(uint32_t(w.replayTick)) * 17 + uint64_t(count) + uint64_t(wave.WaveNum) * 100) %
                         uint64_t(routes));
    // A showcase's scripted wave comes down the route its towers stand by.
    if (w.towerShowcaseActive) route = 0;
    // Only bosses take a route of their own; their kind is resolved once per release.
    if (def->IsBoss && routes > 1) {
        const enemyKind kind = enemyKindOf(def);
        const bool twins =
            kind == enemyKind::bossHelix7 && w.enemySide.modes != nullptr && w.enemySide.modes->HelixTwinsRemix();
        // Twins alternate between routes 0 and 1 by unit index; other bosses take the route
        // longestPathID picks.
        route = twins ? count % 2 : longestPathID(w);
        // Folds the choice onto routes 2 and 3, so 0 becomes 2 and 1 becomes 3.
        if (kind == enemyKind::bossOmegacore && routes > 3) route = route % 2 + 2;
    }
    if (w.enemySide.coop != nullptr) {
        const int64_t r = w.enemySide.coop->SpawnRoute(route);
        // An answer outside the valid range leaves the earlier choice in place.
        if (r >= 0 && r < routes) route = r;
    }
    const auto& path = w.paths[size_t(route)];
    if (path.empty()) return;
    geom::Vec2 start = path.front();

    const waveUnitScaling& k = d.unitScaling;
    const double step = k.healthStep;
    const int64_t authored = int64_t(d.waves.size());
    double mult = (w.gameMode == ModeEndless || w.gameMode == ModeDaily || (w.gameMode == ModeMaze && w.mazeEndless))
                      ? wavegen::EndlessDifficultyMultiplier(wave.WaveNum, authored, d.levelDifficulty, step, 0.25, 0.05)
                      : wavegen::DifficultyMultiplier(wave.WaveNum, step, d.levelDifficulty);
    // Versus sudden death: every wave past the authored ones is tougher and faster.
    double speedFactor = 1;
    if (w.gameMode == ModeVersus && k.suddenDeath) {
        const double past = double(std::max<int64_t>(0, wave.WaveNum - k.authoredWaves));
        // The rates are in ten-thousandths per wave: a rate of 500 at 4 waves past the authored
        // list multiplies health by 1.2.
        mult *= 1 + k.suddenHealthBPS * past / 10000;
        speedFactor = 1 + k.suddenSpeedBPS * past / 10000;
    }
    mult *= k.healthMult;

    uint8_t dest = def->IsBoss ? admitToPendingBoss : admitToEnemies;
    // Room is reserved before the enemy is built, for the destination it will be committed to. A
    // refusal drains the pip for the same reason as a missing boss.
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, dest, def);
    if (!ok) {
        drainWavePipEnemy(w, wave.WaveNum);
        return;
    }
    Enemy* e = adm.newEnemyWithExactSwarm(def, route, start.X, start.Y, mult, w.rules.mods, def->SwarmDroneCount);
    e->SpeedMult *= speedFactor;
    e->SourceWaveNum = wave.WaveNum;
    if (w.enemySide.coop != nullptr) w.enemySide.coop->Released(*e);
    int64_t level = (w.gameMode == ModeVersus || w.gameMode == ModeCoop || w.levelNum < 1) ? 1 : w.levelNum;
    // Armor grows by a quarter of its base per level, so level 3 gives 1.5 times the definition's
    // value. Versus, co-op and levels below 1 count as level 1.
    e->Armor = e->MaxArmor = (0.25 * double(level - 1) + 1) * def->Armor;
    // The roguelike run's ascension and heat, its speed contract, a custom level's speed.
    if (k.ascension) {
        // Current and maximum health are scaled together, so the enemy still enters at the same
        // fraction of its health.
        e->MaxHP *= k.ascHealth, e->HP *= k.ascHealth;
        e->SpeedMult *= k.ascSpeed;
        if (k.ascArmorFlat > 0) e->Armor += k.ascArmorFlat, e->MaxArmor += k.ascArmorFlat;
        // The random draw is last, so it is spent only on unshielded enemies with a positive
        // chance; reordering the tests would shift the random sequence. The shield is 15 percent
        // of health after the ascension factor but before the boss factor.
        if (k.ascShieldChance > 0 && e->MaxShield == 0 && w.randFloat() < k.ascShieldChance)
            e->Shield = e->MaxShield = 0.15 * e->MaxHP;
        if (def->IsBoss && k.ascBossHealth > 1) e->MaxHP *= k.ascBossHealth, e->HP *= k.ascBossHealth;
    }
    if (k.heat) {
        e->MaxHP *= k.heatHealth, e->HP *= k.heatHealth;
        e->SpeedMult *= k.heatSpeed;
    }
    e->SpeedMult *= k.contractSpeed;
    e->SpeedMult *= k.customSpeed;

    const enemyCodexFlags codex = d.hooks != nullptr ? d.hooks->EnemyReleased(*def) : enemyCodexFlags{};
    triggerEnemyIntroAlert(w, d, def, codex.seen);

    if (def->IsBoss) {
        // Bosses are held back: updateBossEntrance moves them into enemies once the 2.5 on this
        // timer has run down.
        d.bossEntrance = true;
        d.bossEntranceTimer = 2.5;
        w.posted.bossEntering();
        w.posted.devEvent("boss_entrance", def->Name);
        d.bossEntranceName = def->BossName.empty() ? std::string_view(def->Name) : std::string_view(def->BossName);
        w.commitEnemy(admitToPendingBoss, e);
        w.shake.Trigger(8, 0.4);
    } else {
        w.commitEnemy(admitToEnemies, e);
    }
    if (def->IsFlying && !d.alerts.flyingShown) announceFlyers(w, d, codex);
}

void updateWaves(World& w, sceneWaveDirector& d, double dt) {
    w.traceStep("updateWaves");
    waveManager& m = d.waveMgr;
    const bool fieldEmpty = w.enemies.empty() && w.bossPendingEnemy == nullptr;
    if (m.activeCount > 0) {
        // New waves are appended and removal keeps order, so index 0 is the oldest active wave.
        m.earlyBonus = wavegen::ActiveBonus(m.active[0].Elapsed, m.WaveNumber);
        const int64_t n = m.activeCount;
        for (int64_t i = 0; i < n; ++i) {
            activeWave& wave = m.active[size_t(i)];
            if (wave.Done) continue;
            wave.Elapsed += dt;
            bool exhausted = true;
            for (size_t g = 0; g < wave.Def.Spawns.size() && g < wave.Spawns.size(); ++g) {
                const WaveSpawn& group = wave.Def.Spawns[g];
                spawnState& st = wave.Spawns[g];
                // A group with a count of zero is finished at once, and a wave without groups is
                // done on its first update.
                if (st.Count >= group.Count) continue;
                exhausted = false;
                // At most one unit per group leaves per call. With StartAt 2 and Delay 0.5, unit 3
                // is due at 3 * 0.5 + 2 = 3.5.
                if (wave.Elapsed >= double(st.Count) * group.Delay + group.StartAt) {
                    releaseWaveUnit(w, d, wave, group, st.Count);
                    ++st.Count;
                }
            }
            // Done means every unit was released, not defeated. It is set on the update after the
            // last release, since a releasing group clears exhausted.
            if (exhausted) wave.Done = true;
        }
        int64_t bonus = removeCompleted(m);
        refreshWavePipSnapshot(w);
        if (bonus > 0 && (d.hooks == nullptr || !d.hooks->PaySeatsWaveBonus(bonus))) w.currency += bonus;
        const bool autoBlocked = w.gameMode == ModeHeroShowcase || w.gameMode == ModeCoop ||
                                 w.gameMode == ModeVersus || (d.hooks != nullptr && d.hooks->HoldAutoSend());
        // Runs after the loop because startNextWave may grow m.active, which would invalidate the
        // wave reference held inside it.
        if (m.AutoSend && !autoBlocked && canSpawnNextWave(w, d)) {
            payEarlyBonus(w, m.earlyBonus);
            startNextWave(w, d);
        }
        if (m.activeCount == 0 && !m.pendingWaveClear) {
            m.pendingWaveClear = true;
            // Checked afresh instead of using fieldEmpty, which was taken before this tick's
            // releases.
            if (w.enemies.empty() && w.bossPendingEnemy == nullptr) {
                m.pendingWaveClear = false;
                onWaveCleared(w, d);
            }
        }
        m.isActive = m.activeCount > 0 || !(w.enemies.empty() && w.bossPendingEnemy == nullptr);
        refreshWavePipSnapshot(w);
        return;
    }
    // Covers the usual delayed case: spawning ended in an earlier tick and the last enemies have
    // now gone.
    if (m.pendingWaveClear && fieldEmpty) {
        m.pendingWaveClear = false;
        onWaveCleared(w, d);
    }
    // An open picker freezes the countdown and the cooldown bonus.
    if (d.hooks != nullptr && d.hooks->PickerOpen()) return;
    m.NextWaveTimer -= dt;
    m.earlyBonus = wavegen::CooldownBonus(m.NextWaveTimer, m.cooldownMax, m.WaveNumber);
    // Versus waits for an empty field; co-op and the hero showcase never start a wave from this
    // countdown.
    bool startable = !(w.gameMode == ModeVersus && !fieldEmpty) && w.gameMode != ModeCoop && m.NextWaveTimer <= 0 &&
                     hasMoreWavesToSpawn(w, d) && w.gameMode != ModeHeroShowcase;
    // A showcase starts its one scripted wave by itself, and nothing after it.
    if (w.towerShowcaseActive && m.WaveNumber > 0) startable = false;
    if (startable) {
        m.earlyBonus = 0;
        startNextWave(w, d);
        return;
    }
    m.isActive = !fieldEmpty;
}

// Does nothing more until the timer runs out, then puts the waiting boss among the enemies,
// records it as active and gives it an immunity of 2.5.
void updateBossEntrance(World& w, sceneWaveDirector& d, double dt) {
    d.bossEntranceTimer -= dt;
    if (d.bossEntranceTimer > 0) return;
    d.bossEntrance = false;
    if (w.bossPendingEnemy != nullptr) {
        Enemy* e = w.bossPendingEnemy;
        e->BossEntranceImmune = 2.5;
        w.enemies.push_back(e);  // room reserved at admission
        w.bossPendingEnemy = nullptr;
        w.bossActive = e;
        w.posted.bossArrived();
    }
}

bool sendNextWaveEarly(World& w, sceneWaveDirector& d) {
    if (!canSpawnNextWave(w, d) || !hasMoreWavesToSpawn(w, d)) return false;
    payEarlyBonus(w, d.waveMgr.earlyBonus);
    // Cleared once paid, so a second send before updateWaves recomputes it earns nothing. The
    // payment comes before startNextWave, so interest there includes it.
    d.waveMgr.earlyBonus = 0;
    startNextWave(w, d);
    return true;
}

std::vector<WaveDef> cloneEncounterWaves(const std::vector<WaveDef>& src) {
    std::vector<WaveDef> out;
    out.reserve(src.size());
    for (const WaveDef& w : src) out.push_back(w);  // copies each spawn list into fresh storage
    return out;
}

}  // namespace hw::gameplay
