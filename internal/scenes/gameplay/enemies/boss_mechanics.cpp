/*
 * Implements one-off boss actions: shortening routes, opening portals, slamming towers, splitting
 * a boss and spawning its minions. Spawns follow one pattern: reserve room, stop if refused,
 * create through the admission, fill in the fields, then commit to the destination that was
 * reserved. Path choices for portals and splits come from the replay tick, whereas minion kinds
 * are drawn from the simulation's random generator. First-time messages are guarded by flags kept
 * in s.enemySide.
 */
#include <algorithm>
#include <cmath>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {

using namespace enemyside;

namespace {

void shortenRoutes(World& s, double fraction, int64_t least) {
    for (size_t i = 0; i < s.paths.size(); ++i) {
        auto& route = s.paths[i];
        const auto L = int64_t(route.size());
        // Rounds down but removes at least `least` points and keeps at least 6. A 60-point route
        // at 0.04 gives 2.4, so 2 go and 58 stay; a route of 6 or fewer is untouched.
        const int64_t cut = std::max(least, int64_t(double(L) * fraction));
        const int64_t keep = std::max<int64_t>(6, L - cut);
        if (keep >= L) continue;
        route.resize(size_t(keep));  // shrinking keeps the storage
        // Enemies beyond the new end are pulled back to the last remaining point, since their
        // index would otherwise point outside the route. The spawn buffer holds enemies with
        // indices too.
        auto clampOn = [&](std::vector<Enemy*>& list) {
            for (Enemy* e : list)
                if (!e->Dead && e->PathID == int64_t(i) && e->PathIndex >= keep - 1) e->PathIndex = keep - 1;
        };
        clampOn(s.enemies);
        clampOn(s.spawnBuffer);
    }
    s.pathCacheDirty = true;
}

void markRouteEnds(World& s, const Enemy* e, int64_t n) {
    if (!s.enemySide.effectsShown) return;
    for (const auto& r : s.paths)
        if (!r.empty()) explode(s, r.back(), n, e->Def->Color);
}

// Built at program start: making it during play would allocate its strings.
const data::EnemyDef portalDef = [] {
    // Health and speed are not set here; spawnBackdoorPortal gives each portal its HP and a
    // SpeedMult of 0.
    data::EnemyDef d;
    d.ID = "nexus_portal";
    d.Name = "Backdoor Portal";
    d.Shape = data::ShapeType(2);
    d.Color = {50, 255, 50, 255};
    d.GlowColor = {100, 255, 100, 255};
    d.Size = 20;
    return d;
}();

}  // namespace

const data::EnemyDef& backdoorPortalDef() { return portalDef; }

void erodeAllPaths(World& s, Enemy* e) {
    shortenRoutes(s, 0.04, 1);
    markRouteEnds(s, e, 10);
    if (!s.enemySide.voidErosionShown) {
        s.enemySide.voidErosionShown = true;
        overlay(s, "boss_voidkeeper_erosion");
    }
}

void displaceCore(World& s, Enemy* e) {
    shortenRoutes(s, 0.1, 2);
    markRouteEnds(s, e, 25);
    s.shake.Trigger(8, 0.4);
    overlay(s, "boss_voidkeeper_displace");
}

void spawnBackdoorPortal(World& s, Enemy* e) {
    if (s.paths.empty()) return;
    const uint8_t dest = spawnDestination(s);
    auto [adm, ok] = s.reserveEnemyAdmissionWithSwarm(1, dest, 0, 0);
    if (!ok) return;
    const auto n = uint64_t(s.paths.size());
    const auto p = uint64_t(e->PathID);
    const uint64_t tick = uint64_t(uint32_t(s.replayTick));
    // Derived from the tick, so equal ticks choose equal paths. With n = 3, p = 1 and tick 3 it is
    // (0 + 1 + 1) % 3 = 2; other ticks can land on the boss's own path.
    const int64_t r = n > 1 ? int64_t(((2 * tick) % n + p + 1) % n) : int64_t(p);
    const auto& route = s.paths[size_t(r)];
    // About 60% along the route: 12 points give 0.6 * 11 = 6.6, hence index 6. The route must not
    // be empty.
    const auto k = int64_t(0.6 * double(int64_t(route.size()) - 1));
    const geom::Vec2 at = route[size_t(k)];
    Enemy* portal = adm.newEnemy(&backdoorPortalDef(), r, at.X, at.Y, 1);
    portal->PathIndex = k;
    portal->SourceWaveNum = e->SourceWaveNum;
    portal->IsPortal = true;
    noteBarriersMayStand(s);
    portal->PortalLifetime = portal->PortalMaxLife = 6;
    portal->PortalSpawnTimer = 1;
    portal->PortalSpawnCount = 0;
    portal->PortalBossPhase = e->BossPhase;
    // The 2000 here and the divisor in updatePortalSpawning must stay equal, because minion
    // strength is worked out from the portal's remaining HP.
    portal->HP = portal->MaxHP = 2000 * e->WaveMult;
    portal->SpeedMult = 0;
    addWavePipEnemies(s, portal->SourceWaveNum, 1);
    s.commitEnemy(dest, portal);
    s.shake.Trigger(4, 0.2);
    explode(s, at, 20, portal->Def->Color);
    if (!s.enemySide.nexusZiziduShown) {
        s.enemySide.nexusZiziduShown = true;
        overlay(s, "boss_nexusprime_zizidu");
    }
}

void updatePortalSpawning(World& s, Enemy* e, double dt) {
    if (!e->IsPortal || e->Dead) return;
    if (e->PortalSpawnFlash > 0) e->PortalSpawnFlash = std::max(0.0, e->PortalSpawnFlash - 3 * dt);
    e->PortalSpawnTimer -= dt;
    // Allows four spawns. With a first delay of 1 s and then 1.5 s between them, they fall at
    // about 1, 2.5, 4 and 5.5 s, inside the 6 s lifetime.
    if (e->PortalSpawnTimer > 0 || e->PortalSpawnCount > 3) return;
    // Steps to the next kind with each spawn, from a start set by the tick. In phase 0 at tick 2,
    // count 1 gives 35 % 3 = 2, which is "swarm".
    const uint64_t k = uint64_t(e->PortalSpawnCount) + 17 * uint64_t(uint32_t(s.replayTick));
    std::string_view id;
    if (e->PortalBossPhase <= 0) {
        static constexpr std::string_view ids[3] = {"basic", "fast", "swarm"};
        id = ids[k % 3];
    } else if (e->PortalBossPhase == 1) {
        static constexpr std::string_view ids[3] = {"shielded", "basic", "tank"};
        id = ids[k % 3];
    } else {
        static constexpr std::string_view ids[2] = {"shielded", "mender"};
        id = ids[k % 2];
    }
    const data::EnemyDef* def = data::GetEnemy(id);
    if (def == nullptr) return;
    const uint8_t dest = spawnDestination(s);
    auto [adm, ok] = s.reserveEnemyAdmissionForDef(1, dest, def);
    // Charged before the result is checked, so a refused reservation uses up one of the four
    // spawns instead of retrying every update.
    e->PortalSpawnTimer = 1.5;
    ++e->PortalSpawnCount;
    e->PortalSpawnFlash = 1;
    if (!ok) return;
    Enemy* m = adm.newEnemy(def, e->PathID, e->Pos.X, e->Pos.Y, e->HP / 2000);
    // Recovers the wave multiplier, reduced by damage: a portal made at WaveMult 3 has 6000 HP,
    // and once it is down to 3000 its minions get 1.5.
    m->SourceWaveNum = e->SourceWaveNum;
    m->PathIndex = e->PathIndex;
    addWavePipEnemies(s, m->SourceWaveNum, 1);
    s.commitEnemy(dest, m);
    explode(s, e->Pos, 10, e->Def->Color);
}

void executeTitanSlam(World& s, Enemy* e) {
    if (s.towers.empty()) return;
    const double r = scaleDist(s, e->BossPhase < 2 ? 150 : 200);
    s.ensureTowerSpatialGrid();
    if (s.towerGrid) {
        for (int idx : s.towerGrid->QueryRadius(s.towerQueryResults, e->Pos.X, e->Pos.Y, r)) {
            if (idx < 0 || size_t(idx) >= s.towers.size()) continue;
            Tower* t = s.towers[size_t(idx)];
            // The grid only supplies candidates; the exact distance decides.
            if (t == nullptr || dist2(t->Pos, e->Pos) > r * r) continue;
            if (t->BomberDisableTimer < 3) t->BomberDisableTimer = 3, t->Disabled = true;
        }
    }
    if (e->BossPhase > 0) {
        const double rally = scaleDist(s, 150);
        for (Enemy* o : s.enemies) {
            // Skipping enemies with a running rally timer keeps the 1.5 factor from being
            // multiplied in twice.
            if (o == e || o->Dead || o->Def->IsBoss || o->RallyCryTimer > 0) continue;
            if (dist2(o->Pos, e->Pos) > rally * rally) continue;
            o->SpeedMult *= 1.5;
            o->RallyCryTimer = 3;
        }
    }
    s.shake.Trigger(8, 0.4);
    explode(s, e->Pos, 25, e->Def->Color);
    if (!s.enemySide.titanSlamShown) {
        s.enemySide.titanSlamShown = true;
        overlay(s, "boss_titanx_slam");
    }
}

void splitHelix7(World& s, Enemy* e) {
    const uint8_t dest = spawnDestination(s);
    auto [adm, ok] = s.reserveEnemyAdmissionForDef(1, dest, e->Def);
    if (!ok || s.paths.empty()) return;
    const auto n = int64_t(s.paths.size());
    const int64_t p = e->PathID;
    int64_t a = p, b = p;
    if (n >= 2) {
        const auto m = uint64_t(n - 1);
        const int64_t k = int64_t((17 * uint64_t(uint32_t(s.replayTick))) % m);
        // k counts the paths other than p, so values from p upward move one along. With n = 4, p =
        // 1 and tick 3, k is 0 and k2 is 1, giving a = 0 and b = 2.
        a = k < p ? k : k + 1;
        if (n >= 3) {
            const int64_t k2 = int64_t((uint64_t(k) + 1) % m);
            b = k2 < p ? k2 : k2 + 1;
        } else {
            // With two paths, both halves move to the other one; with one path, both restart on
            // it.
            b = a;
        }
    }
    const double half = e->HP / 2;
    e->HP = half;
    e->PathID = a;
    e->PathIndex = 0;
    e->Pos = e->PrevPos = s.paths[size_t(a)].front();
    // MaxHP shrinks too, so each half counts as being at full health, unlike in
    // splitDreadSwarmCascade.
    e->MaxHP = half;
    const geom::Vec2 cb = s.paths[size_t(b)].front();
    Enemy* c = adm.newEnemy(e->Def, b, cb.X, cb.Y, e->WaveMult);
    c->SourceWaveNum = e->SourceWaveNum;
    c->HP = c->MaxHP = half;
    c->BossIsClone = true;
    c->BossPhase = e->BossPhase;
    c->BossPhaseGateTriggered = e->BossPhaseGateTriggered;
    c->PathIndex = 0;
    if (e->BossPhase > 0) e->SpeedMult = c->SpeedMult = 1.2;
    e->BossEntranceImmune = c->BossEntranceImmune = 1.5;
    addWavePipEnemies(s, c->SourceWaveNum, 1);
    s.commitEnemy(dest, c);
    s.shake.Trigger(8, 0.4);
    explode(s, e->Pos, 30, e->Def->Color);
    explode(s, c->Pos, 30, e->Def->Color);
    const int64_t k = s.enemySide.helixMitosisCount++;
    // The third message serves every split after the second.
    overlay(s, k == 0 ? "boss_helix7_mitosis_1" : k == 1 ? "boss_helix7_mitosis_2" : "boss_helix7_mitosis_3");
}

// Here `s` is the boss and the World is `this`, unlike in the free functions above.
void World::spawnBossMinions(Enemy* s) {
    const data::EnemyDef& def = *s->Def;
    // Dread swarm clones, and a parent on an orbit tighter than 150, bring no minions. A radius of
    // 0 does not block them.
    if (s->Kind == enemyKind::bossDreadswarm && (s->BossIsClone || (s->BossOrbitRadius > 0 && s->BossOrbitRadius < 150))) return;
    const std::vector<data::EnemyID>* many = &def.SpawnMinionTypes;
    const data::EnemyID* single = nullptr;
    int64_t kinds = int64_t(many->size());
    if (kinds == 0) {
        if (def.SpawnMinionType.empty()) return;
        single = &def.SpawnMinionType;
        kinds = 1;
    }
    auto kind = [&](int64_t i) -> const data::EnemyID& { return single != nullptr ? *single : (*many)[size_t(i)]; };
    int64_t per = 0;
    for (int64_t i = 0; i < kinds; ++i)
        if (const data::EnemyDef* d = data::GetEnemy(kind(i))) per = std::max(per, d->SwarmDroneCount);
    const int64_t n = def.SpawnMinionCount;
    auto [adm, ok] = reserveEnemyAdmissionWithSwarm(n, admitToSpawnBuffer, n * per, per);
    if (!ok) return;
    const auto& route = paths[size_t(s->PathID)];
    for (int64_t j = 0; j < n; ++j) {
        const data::EnemyDef* md = data::GetEnemy(kind(simRNG.Intn(kinds)));
        if (md == nullptr) continue;
        if (enemySide.profile != nullptr) enemySide.profile->MarkEnemySeen(md->ID);
        // Spreads the minions evenly on a circle of radius 20 around the route's first point; four
        // of them stand 90 degrees apart. With n == 0 the loop never runs, so nothing is divided
        // by zero.
        double a = twoPi * double(j) / double(n);
        geom::Vec2 at = route.front();
        Enemy* m = adm.newEnemy(md, s->PathID, at.X + 20 * pmath::Cos(a), at.Y + 20 * pmath::Sin(a), s->WaveMult);
        m->SourceWaveNum = s->SourceWaveNum;
        m->PathIndex = 0;
        addWavePipEnemies(*this, m->SourceWaveNum, 1);
        // The running timer also makes executeTitanSlam pass these minions over, so the two boosts
        // do not stack.
        if (s->Kind == enemyKind::bossStormwing) m->SpeedMult = 1.4, m->RallyCryTimer = 5;
        commitEnemy(admitToSpawnBuffer, m);
        if (perf.timingOn) ++perf.enemySpawnedThisFrame;
    }
    enemyside::explode(*this, s->Pos, 8, def.Color);
}

}  // namespace hw::gameplay
