#pragma once

// The full-capacity battlefield the frame benchmarks draw: 512 towers, 8,192
// enemies with health bars and a late wave's mix of statuses, 4,000
// projectiles, 16 bosses and 30 damage numbers, at 1920x1080.

#include <array>
#include <chrono>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::bench {

using namespace hw::gameplay;

constexpr int towerCount = 512, enemyCount = 8192, projectileCount = 4000, bossCount = 16;

struct fullField {
    // The numbers are the field's own, not the presentation's to delete.
    ~fullField() { look.marks.numbers.clear(); }
    World w;
    scenePresentation look;
    std::vector<Tower> towers = std::vector<Tower>(towerCount);
    std::vector<Enemy> enemies = std::vector<Enemy>(enemyCount);
    std::vector<Projectile> projectiles = std::vector<Projectile>(projectileCount);
    std::array<DamageNumber, 30> numbers{};

    fullField() {
        const char* towerIDs[] = {"pulse", "rapid", "splash", "tempo", "beam", "missile", "poison", "sniper"};
        const char* enemyIDs[] = {"basic", "fast", "tank", "swarm", "shielded", "flying", "warden", "mender"};
        const char* bossIDs[] = {"boss_titanx", "boss_stormwing", "boss_omegacore", "boss_helix7"};
        w.paths = {{{300, 200}, {1000, 200}, {1000, 700}, {1850, 700}}, {{300, 950}, {1400, 950}, {1400, 705}, {1850, 705}}};
        w.corePositions = {{1850, 700}};
        w.lives = 14, w.startingLives = 20, w.time = 12.5;
        w.capacityPlan.Towers = towerCount, w.capacityPlan.Enemies = enemyCount;
        w.capacityPlan.Projectiles = projectileCount;
        for (int i = 0; i < towerCount; ++i) {
            Tower& t = towers[size_t(i)];
            setTowerDef(t, hw::data::GetTower(towerIDs[i % 8]));
            t.Pos = {320 + (i % 32) * 49.0, 90 + (i / 32) * 60.0};
            t.Range = 150, t.BeatPulse = i % 8 == 3 ? 0.5 : 0, t.BeatFlashTimer = i % 11 == 0 ? 0.1 : 0;
            w.towers.push_back(&t);
        }
        for (int i = 0; i < enemyCount; ++i) {
            Enemy& e = enemies[size_t(i)];
            const bool boss = i < bossCount;
            setEnemyDef(e, hw::data::GetEnemy(boss ? bossIDs[i % 4] : enemyIDs[i % 8]));
            e.Pos = {310.0 + (i * 37) % 1580, 80.0 + (i * 53) % 970};
            e.MaxHP = 100, e.HP = 10 + i % 90;
            e.MaxShield = i % 4 == 0 ? 50 : 0, e.Shield = 20;
            // A busy late wave: a quarter poisoned, some burning, a few resonating or infected.
            e.PoisonTimer = i % 4 == 0, e.ResonanceStacks = i % 16 == 0 ? 3 : 0, e.VirusAttached = i % 32 == 0;
            e.BurnTimer = i % 8 == 0, e.BurnStacks = 2;
            w.enemies.push_back(&e);
        }
        for (int i = 0; i < projectileCount; ++i) {
            Projectile& p = projectiles[size_t(i)];
            setShotTowerDef(p, hw::data::GetTower(towerIDs[i % 8]));
            p.Pos = {305.0 + (i * 41) % 1590, 75.0 + (i * 29) % 980};
            p.IsMissile = i % 8 == 5, p.Angle = i * 0.1, p.FlightTime = 1;
            w.projectiles.push_back(&p);
        }
        for (size_t i = 0; i < numbers.size(); ++i) {
            DamageNumber& n = numbers[i];
            n.Pos = {400 + 45.0 * double(i), 300 + 20.0 * double(i % 7)};
            n.Damage = 10.0 * double(i + 1), n.Timer = 0.05 * double(i % 10), n.MaxTime = 0.8, n.ScaleAnim = 1;
            n.setDamageText(false, n.Damage);
            look.marks.numbers.push_back(&numbers[i]);
        }
    }
};

// What both frame benchmarks draw the field with: a pulse being placed
// under the pointer, one second into the interpolation clock.
inline render::frameInputs fullFieldFrameInputs() {
    render::frameInputs in;
    in.placing = hw::data::GetTower("pulse");
    in.cursorX = 900, in.cursorY = 520;
    in.now = render::interpClockTime{std::chrono::seconds(1)};
    return in;
}

}  // namespace hw::bench
