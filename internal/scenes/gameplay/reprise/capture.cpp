/*
 * Records the running fight into a ring of snapshots, so that a later rewind has past states to go
 * back to. A capture takes the ring slot at Head, makes sure its windows have room, copies the
 * field into them list by list, and only then moves Head on. What happens to a slot that is too
 * small depends on the world's capacityFrozen flag: frozen play skips the capture, other play
 * gives the slot larger storage of its own. The ring, its timing and the remaining uses live in
 * the shared RepriseState, whose timers are also run down here.
 */
#include <algorithm>

#include "internal/core/panic.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"

namespace hw::gameplay {

namespace {

// Repeats, for one list, the promise that the fit check made for the whole slot. It panics only in
// frozen play; elsewhere the windows have already been grown, so a shortage is not tested.
void frozenMismatch(bool frozen, int64_t cap, int64_t need, std::string_view message) {
    if (frozen && cap < need) Panic(message);
}

// Snapshots are written in their ring slot: a slot's entries are far larger
// than the few fields a capture changes, and building each in a temporary
// first would clear and copy every one of them again.
void snapshotInto(EnemySnapshot& r, const Enemy& e) {
    r.Def = e.Def, r.Kind = e.Kind;
    r.Generation = e.Generation;
    r.Pos = e.Pos;
    r.Health = e.HP;
    r.MaxHealth = e.MaxHP;
    r.Dead = false;
#define HW_COPY(f) r.f = e.f;
    HW_REPRISE_ENEMY_FIELDS(HW_COPY)
#undef HW_COPY
    r.BossShieldActive = e.BossShieldActive;
    r.BossShieldAngle = e.BossShieldAngle;
    r.Invulnerable = e.Invulnerable;
    // Only the low eight bits are kept, so a phase of 257 is stored as 1.
    r.OmegaPathPhase = uint8_t(e.OmegaPathPhase & 0xff);
    // The counts are capped at 9 and 3 before narrowing to a byte.
    r.SwarmDroneCount = uint8_t(std::min(e.SwarmDrones.size(), 9));
    r.EscortDroneCount = uint8_t(std::min(e.EscortDrones.size(), 3));
    r.CoreOrbitAngle = e.CoreOrbitAngle;
    r.EscortOrbitAngle = e.EscortOrbitAngle;
    // The target is stored by its generation number instead of its pointer, with 0 standing for no
    // target.
    r.EscortTargetGeneration = e.EscortTarget != nullptr ? e.EscortTarget->Generation : 0;
    for (size_t j = 0; j < r.EscortDrones.size(); ++j) {
        // Places beyond the count, and null drones within it, get a default entry. The slot is
        // reused, so without this the drones of an older snapshot would remain in it.
        const SwarmDrone* d = int(j) < r.EscortDroneCount ? e.EscortDrones[int(j)] : nullptr;
        r.EscortDrones[j] = d == nullptr ? escortDroneSnapshot{}
                                         : escortDroneSnapshot{d->Health, d->RespawnTimer, d->HitFlash, d->State};
    }
}

void snapshotInto(TowerSnapshot& r, Tower& t) {
    // A tower entry points at the live tower, unlike an enemy entry, which holds no pointer back
    // to its enemy.
    r.Tower = &t;
#define HW_COPY(f) r.f = t.f;
    HW_REPRISE_TOWER_FIELDS(HW_COPY)
#undef HW_COPY
    r.AvailableModeCount = uint8_t(std::clamp<int64_t>(t.AvailableModeCount, 0, 8));
    // The whole array is written, with blanks past the count, for the same reason as the escort
    // drones above: the slot still holds older data.
    for (size_t i = 0; i < r.AvailableModes.size(); ++i)
        r.AvailableModes[i] = int(i) < r.AvailableModeCount ? t.availableModeBuf[i] : TowerMode{};
    r.CorruptPos = t.Pos;
}

// A window below the needed room is replaced by one of that room in the
// slot's own storage; a window with room enough keeps its storage.
template <class T>
void growWindow(snapWindow<T>& window, std::vector<T>& own, int64_t need) {
    // Windows only ever grow here. Growing does not carry entries over: the storage is refilled
    // with defaults, so this must run before the capture writes to the window.
    if (window.cap >= need) return;
    own.assign(size_t(need), T{});
    window.bind(own.data(), need);
}

void growSnapshotSlot(repriseRoom s, GameSnapshot& g) {
    // A slot that fits costs nothing more than this check. Its own storage is created on the first
    // shortage and kept for later captures.
    if (repriseSnapshotFits(s, g)) return;
    const World& w = s.world();
    if (!g.grown) g.grown = std::make_shared<repriseStorage>();
    repriseStorage& own = *g.grown;
    growWindow(g.Enemies, own.enemies, int64_t(w.enemies.size()));
    growWindow(g.Towers, own.towers, int64_t(w.towers.size()));
    growWindow(g.PoisonClouds, own.clouds, int64_t(w.poisonClouds.size()));
    const ariaState& aria = s.aria();
    growWindow(g.Firewalls, own.firewalls, int64_t(aria.firewalls.size()));
    growWindow(g.BoostZones, own.boostZones, int64_t(w.ariaBoostZones.size()));
    growWindow(g.DaCapoGates, own.gates, int64_t(aria.daCapoGates.size()));
    if (const maze::MazeGrid* m = w.enemySide.maze.grid.get(); w.gameMode == ModeMaze && m != nullptr)
        growWindow(g.MazeGridCells, own.mazeCells, int64_t(m->Cells.size()));
    if (w.enemySide.omegaPaths.prepared) {
        // Routes are stored flat, one length per route and then all points in a single list. Two
        // routes of 3 and 5 points need room for 2 lengths and 8 points.
        int64_t points = 0;
        for (const auto& p : w.paths) points += int64_t(p.size());
        growWindow(g.OmegaRouteLengths, own.routeLengths, int64_t(w.paths.size()));
        growWindow(g.OmegaRoutePoints, own.routePoints, points);
    }
    const waveManager& wm = s.waves().waveMgr;
    // Waves need more care than the other lists because each entry has two windows inside it. One
    // short entry is enough to rebuild the spawn storage for all of them.
    bool spawnsShort = g.ActiveWaves.cap < wm.activeCount;
    int64_t spawnRoom = 0;
    for (int64_t i = 0; i < wm.activeCount; ++i) {
        const activeWave& a = wm.active[size_t(i)];
        // Both inner windows get the same room, the larger of the two needs, so a single stride
        // serves both blocks.
        const int64_t need = int64_t(std::max(a.Spawns.size(), a.Def.Spawns.size()));
        spawnRoom = std::max(spawnRoom, need);
        if (i < g.ActiveWaves.cap && (g.ActiveWaves[i].Spawns.cap < int64_t(a.Spawns.size()) ||
                                      g.ActiveWaves[i].SpawnGroups.cap < int64_t(a.Def.Spawns.size())))
            spawnsShort = true;
    }
    if (!spawnsShort) return;
    // Every entry's spawn windows move into one block of the slot's own, so
    // none points into storage this replaces.
    growWindow(g.ActiveWaves, own.waves, wm.activeCount);
    // The room already held by the entries counts too, so no entry ends up with a smaller window
    // than it had before.
    for (int64_t i = 0; i < g.ActiveWaves.cap; ++i)
        spawnRoom = std::max({spawnRoom, g.ActiveWaves[i].Spawns.cap, g.ActiveWaves[i].SpawnGroups.cap});
    // With 3 entries and room for 10 spawns, each block holds 30 elements and the entry at index 2
    // starts at offset 20.
    const size_t total = size_t(g.ActiveWaves.cap * spawnRoom);
    own.spawns.assign(total, spawnState{});
    own.spawnGroups.assign(total, data::WaveSpawn{});
    for (int64_t i = 0; i < g.ActiveWaves.cap; ++i) {
        ActiveWaveSnapshot& r = g.ActiveWaves[i];
        r.Spawns.bind(own.spawns.data() + i * spawnRoom, spawnRoom);
        r.SpawnGroups.bind(own.spawnGroups.data() + i * spawnRoom, spawnRoom);
    }
}

// Writes each route's length, then its points, in the order of the world's paths. The lengths are
// what lets a reader cut the flat point list back into routes.
void captureOmegaRouteSnapshot(repriseRoom s, GameSnapshot& slot) {
    // Reset before the early return, so a slot reused when no routes are prepared does not keep
    // the old ones.
    slot.OmegaRouteLengths.len = slot.OmegaRoutePoints.len = 0;
    const World& w = s.world();
    if (!w.enemySide.omegaPaths.prepared) return;
    for (const auto& route : w.paths) {
        slot.OmegaRouteLengths.push(int64_t(route.size()));
        for (const geom::Vec2& p : route) slot.OmegaRoutePoints.push(p);
    }
}

}  // namespace

// Takes at most one snapshot per call, and none when the interval has not passed. Head must not
// move until the slot is completely written, since it names the slot being filled.
void captureRepriseSnapshot(repriseRoom s) {
    RepriseState* st = s.run().repriseState;
    if (st == nullptr) return;
    World& w = s.world();
    const bool networked = s.modes().mp.conn != nullptr;
    // Without a connection, a player with no uses left can no longer rewind, so recording stops. A
    // networked match records regardless of this shared count.
    if (!networked && st->UsesRemaining < 1) return;
    const double now = s.shell().gamePlayTime;
    // With an interval of 0.5 and a last snapshot at 10.0, a call at 10.25 returns and one at 10.5
    // records.
    if (st->Interval > now - st->LastSnapTime) return;
    // Set before the fit check, so a skipped capture also waits a full interval before the next
    // try.
    st->LastSnapTime = now;
    GameSnapshot& slot = st->Snapshots[size_t(st->Head)];
    const bool frozen = w.capacityFrozen;
    // Skipping leaves Head and Count alone, so the slot keeps the older snapshot it held and the
    // ring stays usable.
    if (frozen && !repriseSnapshotFits(s, slot)) {
        ++st->SkippedSnapshots;
        return;
    }
    // Outside frozen play the plan may be smaller than the field: the slot
    // takes larger windows of its own, and every older snapshot stays.
    if (!frozen) growSnapshotSlot(s, slot);
    GameSnapshot& g = st->Snapshots[size_t(st->Head)];
    g.Time = now;
    captureOmegaRouteSnapshot(s, g);
    // The previous lengths are saved before they are reset, because the clearing at the end needs
    // to know how far the old entries reached.
    const int64_t oldEnemies = g.Enemies.len, oldTowers = g.Towers.len, oldClouds = g.PoisonClouds.len,
                  oldWaves = g.ActiveWaves.len, oldFirewalls = g.Firewalls.len, oldBoosts = g.BoostZones.len,
                  oldGates = g.DaCapoGates.len;

    g.Enemies.len = 0;
    // The need is the full list size, dead and null enemies included, so it is an upper bound on
    // what the loop writes.
    frozenMismatch(frozen, g.Enemies.cap, int64_t(w.enemies.size()),
                   "gameplay: frozen Reprise enemy capacity preflight mismatch");
    int64_t boss = -1;
    for (const Enemy* e : w.enemies) {
        if (e == nullptr || e->Dead) continue;
        // Read before the entry is taken, so it equals the index the boss is about to get: 2 if it
        // is the third living enemy. A dead or missing boss leaves -1.
        if (e == w.bossActive) boss = g.Enemies.len;
        if (EnemySnapshot* r = g.Enemies.next()) snapshotInto(*r, *e);
    }
    g.ActiveBossIndex = boss;

    g.Towers.len = 0;
    frozenMismatch(frozen, g.Towers.cap, int64_t(w.towers.size()),
                   "gameplay: frozen Reprise tower capacity preflight mismatch");
    for (Tower* t : w.towers) {
        if (t == nullptr) continue;
        if (TowerSnapshot* r = g.Towers.next()) snapshotInto(*r, *t);
    }

    g.PoisonClouds.len = 0;
    frozenMismatch(frozen, g.PoisonClouds.cap, int64_t(w.poisonClouds.size()),
                   "gameplay: frozen Reprise cloud capacity preflight mismatch");
    for (const PoisonCloud* c : w.poisonClouds) {
        if (c == nullptr) continue;
        g.PoisonClouds.push({c->Pos, c->Radius, c->PoisonDamage, c->PoisonDur, c->Duration, c->TickTimer, c->Color,
                             c->SourceTower});
    }

    const waveManager& wm = s.waves().waveMgr;
    frozenMismatch(frozen, g.ActiveWaves.cap, wm.activeCount,
                   "gameplay: frozen Reprise wave capacity preflight mismatch");
    // The length is set at once and the entries are written by index, which keeps the spawn
    // windows already bound inside each entry.
    g.ActiveWaves.len = wm.activeCount;
    for (int64_t i = 0; i < wm.activeCount; ++i) {
        const activeWave& a = wm.active[size_t(i)];
        ActiveWaveSnapshot& r = g.ActiveWaves[i];
        r.WaveNum = a.WaveNum;
        r.DefNumber = a.Def.Number;
        r.DefBonusCurrency = a.Def.BonusCurrency;
        r.Timer = a.Elapsed;
        r.Done = a.Done;
        // Either way the windows are refilled from their start; frozen play only resets the
        // lengths and spares the extra clearing.
        if (frozen) {
            r.SpawnGroups.len = r.Spawns.len = 0;
        } else {
            r.SpawnGroups.wipe();
            r.Spawns.wipe();
        }
        for (const data::WaveSpawn& sp : a.Def.Spawns) r.SpawnGroups.push(sp);
        for (const spawnState& sp : a.Spawns) r.Spawns.push(sp);
    }

    g.Currency = w.currency;
    g.Lives = w.lives;
    g.Score = w.score;
    g.WaveNumber = wm.WaveNumber;
    g.WaveActive = wm.isActive;
    g.WaveCooldown = wm.NextWaveTimer;
    g.WaveCooldownMax = wm.cooldownMax;
    g.EarlyWaveBonus = wm.earlyBonus;
    // Each word is read atomically, but relaxed loads give no ordering between the six of them.
    for (size_t i = 0; i < 6; ++i) g.WavePipSlots[i] = w.enemySide.pips.words[i].load(std::memory_order_relaxed);

    const ariaState& aria = s.aria();
    for (size_t i = 0; i < 4; ++i) g.ARIACooldowns[i] = aria.abilities[i].Cooldown;
    frozenMismatch(frozen, g.Firewalls.cap, int64_t(aria.firewalls.size()),
                   "gameplay: frozen Reprise firewall capacity preflight mismatch");
    frozenMismatch(frozen, g.BoostZones.cap, int64_t(w.ariaBoostZones.size()),
                   "gameplay: frozen Reprise boost capacity preflight mismatch");
    frozenMismatch(frozen, g.DaCapoGates.cap, int64_t(aria.daCapoGates.size()),
                   "gameplay: frozen Reprise gate capacity preflight mismatch");
    g.Firewalls.len = g.BoostZones.len = g.DaCapoGates.len = 0;
    for (const ARIAFirewall& f : aria.firewalls) g.Firewalls.push({f.Start, f.End, f.Timer, f.Def, f.DamageTick});
    for (const ARIABoostZone& b : w.ariaBoostZones) g.BoostZones.push({b.Pos, b.Timer, b.Def, b.BuffDamageOverride});
    for (const ARIADaCapoGate& d : aria.daCapoGates) g.DaCapoGates.push(d);

    g.EnemiesKilled = w.enemiesKilled;
    g.TotalDamageDealt = w.totalDamageDealt.load(std::memory_order_relaxed);

    // Set to zero outside the mode check, so a slot holds no cells when there is no maze to copy.
    g.MazeGridCells.len = 0;
    if (const maze::MazeGrid* m = w.enemySide.maze.grid.get(); w.gameMode == ModeMaze && m != nullptr) {
        frozenMismatch(frozen, g.MazeGridCells.cap, int64_t(m->Cells.size()),
                       "gameplay: frozen Reprise maze capacity preflight mismatch");
        if (!frozen) g.MazeGridCells.wipe();
        for (maze::CellType c : m->Cells) g.MazeGridCells.push(c);
    }

    // Entries between the new length and the old one are cleared, so a shorter list leaves no
    // stale data or pointers behind it. If a slot held 12 enemies and now holds 9, that concerns
    // indices 9 to 11.
    g.Enemies.zeroFrom(g.Enemies.len, oldEnemies);
    g.Towers.zeroFrom(g.Towers.len, oldTowers);
    g.PoisonClouds.zeroFrom(g.PoisonClouds.len, oldClouds);
    g.Firewalls.zeroFrom(g.Firewalls.len, oldFirewalls);
    g.BoostZones.zeroFrom(g.BoostZones.len, oldBoosts);
    g.DaCapoGates.zeroFrom(g.DaCapoGates.len, oldGates);
    for (int64_t i = g.ActiveWaves.len; i < oldWaves && i < g.ActiveWaves.cap; ++i) {
        g.ActiveWaves[i].wipe();
    }

    // With 60 slots, Head goes from 59 back to 0. Count then stays at 60 and each new capture
    // replaces the oldest snapshot.
    st->Head = (st->Head + 1) % st->MaxSnapshots;
    if (st->Count < st->MaxSnapshots) ++st->Count;
}

// Both timers stop at zero. The flash timer runs on every call, while the cooldown moves only when
// the caller says that the scene owns it.
void countDownReprise(repriseRoom s, double scaled, bool sceneCooldown) {
    RepriseState* st = s.run().repriseState;
    if (st == nullptr) return;
    if (sceneCooldown) st->Cooldown = std::max(0.0, st->Cooldown - scaled);
    if (st->FlashTimer > 0) st->FlashTimer = std::max(0.0, st->FlashTimer - scaled);
}

}  // namespace hw::gameplay
