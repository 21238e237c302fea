/*
 * Decides whether an encounter has a Reprise and gives its snapshot ring all the memory it uses in
 * play. Set-up comes first and picks the state; the capacity step then sizes the ring and cuts a
 * few flat blocks into windows, one per slot, which the snapshots only point into. The remaining
 * functions work on that prepared ring: they test whether the present world fits a slot, empty the
 * ring, and find the snapshot nearest a time. The blocks must therefore keep their place in memory
 * for as long as the windows are in use.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/star_upgrades.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/reprise/presentation.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"

namespace hw::gameplay {

namespace {

struct tierFigures {
    double maxCooldown, rewind, bossRewind;
    int64_t corruptions;
};

// Tiers other than 2 and 3 take the default figures, so 0 and anything above 3 behave as tier 1.
tierFigures figuresForTier(int64_t tier) {
    switch (tier) {
        case 2: return {80, 7, 3, 2};
        case 3: return {70, 8, 4, 3};
        default: return {90, 6, 3, 1};
    }
}

// Gives each slot m consecutive elements of one shared block: with 60 slots and m = 4 the block
// holds 240, and slot 1 starts at element 4. A negative m counts as zero.
template <class T>
void bindWindows(std::vector<T>& block, std::vector<GameSnapshot>& slots, int64_t m, snapWindow<T> GameSnapshot::*w) {
    m = std::max<int64_t>(m, 0);
    // The block reaches its final size before any pointer into it is taken; resizing it later
    // could leave the windows dangling.
    block.assign(size_t(int64_t(slots.size()) * m), T{});
    for (size_t i = 0; i < slots.size(); ++i) (slots[i].*w).bind(block.data() + int64_t(i) * m, m);
}

}  // namespace

// Touches only the plain values. The windows stay bound, so a cleared slot can be filled again
// without preparing the ring anew.
void GameSnapshot::resetScalars() {
    Time = 0;
    Currency = Lives = Score = WaveNumber = EarlyWaveBonus = 0;
    WaveActive = false;
    WaveCooldown = WaveCooldownMax = 0;
    WavePipSlots = {};
    ActiveBossIndex = 0;
    ARIACooldowns = {};
    EnemiesKilled = 0;
    TotalDamageDealt = 0;
}

// The slots made here have no windows bound yet; prepareRepriseCapacity must run on the state
// before snapshots can hold anything.
std::unique_ptr<RepriseState> NewRepriseState(int64_t tier) {
    auto st = std::make_unique<RepriseState>();
    tierFigures f = figuresForTier(tier);
    st->Tier = tier;
    st->MaxCooldown = f.maxCooldown;
    st->RewindDuration = f.rewind;
    st->BossRewindDuration = f.bossRewind;
    st->NumCorruptions = f.corruptions;
    st->Snapshots.resize(size_t(st->MaxSnapshots));
    st->RewindSnapIndices.reserve(size_t(st->MaxSnapshots));
    return st;
}

void setupEncounterReprise(repriseRoom s) {
    s.reprise().release();
    // The scene's own rewinder serves unless the host installed another; a
    // networked match's shared rewind, set up with its seats, runs on it too.
    sceneHostServices& host = s.host();
    std::unique_ptr<RepriseRewinder>& own = s.ownRewinder();
    // Built once and kept across set-ups, since release() leaves it alone; the host holds only a
    // plain pointer to it.
    if (!own) own = std::make_unique<sceneRepriseRewinder>(s);
    if (host.reprise == nullptr) host.reprise = own.get();
    sceneRepriseState& r = s.run();
    const World& w = s.world();
    // The release above has already cleared the run, so these modes leave with no Reprise of the
    // scene's own; local seats carry theirs.
    if (w.gameMode == ModeCoop || w.gameMode == ModeVersus) return;
    const data::StarUpgradeSet& owned = s.aria().upgrades;
    int64_t tier = owned.empty() ? 0 : data::GetHighestARIATier(owned, "reprise");
    if (w.gameMode == ModeRoguelike) {
        // A run's fight always has one, shaped by the run.
        r.own = NewRepriseState(1);
        rogueConfigureReprise(s.rogueFight(), *r.own);
    } else if (tier > 0) {
        r.own = NewRepriseState(tier);
    } else if (w.levelNum >= 8) {
        // Without the upgrade, levels from 8 on still get a tier 1 Reprise. On level 8 itself it
        // is hidden and has one use instead of two; an owned tier takes the branch above and skips
        // both limits.
        r.own = NewRepriseState(1);
        if (w.levelNum == 8) {
            r.own->UsesRemaining = 1;
            r.own->Hidden = true;
        }
    }
    // Borrowed from own, and null when no branch above made a state.
    r.repriseState = r.own.get();
}

sceneReprise::sceneReprise() = default;
// Defined here because the header only declares RepriseRewinder, and destroying the unique_ptr
// needs the complete type.
sceneReprise::~sceneReprise() = default;

// The borrowed pointer is cleared along with its owner, so nothing reads a freed state. It may
// also point at a seat's state, which is not freed here.
void sceneReprise::release() {
    run.repriseState = nullptr;
    run.own.reset();
    run.repriseIntroState = 0;
    run.reprisePromptActive = false;
    run.repriseSlowMoTimer = run.reprisePreSpeed = 0;
    run.repriseActivatingPlayer = 0;
    run.repriseTowerSet = {};  // the next entry prepares it for its own plan
}

void prepareRepriseCapacity(RepriseState* st, const EncounterCapacityPlan& plan) {
    if (st == nullptr || st->MaxSnapshots <= 0) return;
    if (st->Interval > 0 && st->RewindDuration > 0) {
        auto c = int64_t(std::ceil(st->RewindDuration / st->Interval));
        // Only ever lowers the slot count. Once shortened, the ring does not grow back if the same
        // state is prepared again with a longer rewind.
        if (c > 0 && c < st->MaxSnapshots) st->MaxSnapshots = c;
    }
    if (int64_t(st->Snapshots.size()) != st->MaxSnapshots) {
        st->Snapshots.clear();
        st->Snapshots.resize(size_t(st->MaxSnapshots));
    }
    // Fresh slots drop the old windows before the blocks behind them are reassigned.
    for (GameSnapshot& g : st->Snapshots) g = GameSnapshot{};
    repriseStorage& b = st->storage;
    bindWindows(b.enemies, st->Snapshots, plan.RepriseEnemies, &GameSnapshot::Enemies);
    bindWindows(b.towers, st->Snapshots, plan.RepriseTowers, &GameSnapshot::Towers);
    bindWindows(b.clouds, st->Snapshots, plan.RepriseClouds, &GameSnapshot::PoisonClouds);
    bindWindows(b.waves, st->Snapshots, plan.RepriseActiveWaves, &GameSnapshot::ActiveWaves);
    bindWindows(b.firewalls, st->Snapshots, plan.RepriseFirewalls, &GameSnapshot::Firewalls);
    bindWindows(b.boostZones, st->Snapshots, plan.RepriseBoostZones, &GameSnapshot::BoostZones);
    bindWindows(b.gates, st->Snapshots, plan.RepriseDaCapoGates, &GameSnapshot::DaCapoGates);
    bindWindows(b.mazeCells, st->Snapshots, plan.RepriseMazeCells, &GameSnapshot::MazeGridCells);
    bindWindows(b.routeLengths, st->Snapshots, plan.OmegaPaths, &GameSnapshot::OmegaRouteLengths);
    bindWindows(b.routePoints, st->Snapshots, plan.OmegaPathPoints, &GameSnapshot::OmegaRoutePoints);
    const int64_t waves = std::max<int64_t>(plan.RepriseActiveWaves, 0);
    const int64_t spawns = std::max<int64_t>(plan.RepriseWaveSpawns, 0);
    // One entry for each slot, wave and spawn; the clamps above keep a negative plan figure from
    // reaching the product.
    const size_t total = size_t(st->MaxSnapshots * waves * spawns);
    b.spawns.assign(total, spawnState{});
    b.spawnGroups.assign(total, data::WaveSpawn{});
    for (int64_t i = 0; i < st->MaxSnapshots; ++i) {
        GameSnapshot& g = st->Snapshots[size_t(i)];
        for (int64_t j = 0; j < waves; ++j) {
            // Slots come first, then waves, then spawns. With 2 waves of 3 spawns, slot 1, wave 1
            // starts at 3 * (1 + 2 * 1) = 9. The waves must already be bound, as these windows
            // live inside them.
            const int64_t at = spawns * (j + waves * i);
            g.ActiveWaves[j].Spawns.bind(b.spawns.data() + at, spawns);
            g.ActiveWaves[j].SpawnGroups.bind(b.spawnGroups.data() + at, spawns);
        }
    }
    // The old contents are gone, so the ring starts empty.
    st->Head = st->Count = 0;
    st->SkippedSnapshots = 0;
    // The pending line is copied in during play: room for it now.
    st->RewindOverlayID.reserve(64);
    st->RewindOverlayText.reserve(2048);
    st->RewindSnapIndices.clear();
    if (int64_t(st->RewindSnapIndices.capacity()) < st->MaxSnapshots)
        st->RewindSnapIndices.reserve(size_t(st->MaxSnapshots));
}

// How many local seats hold a Reprise, but at least 1. A connected match, or seats not yet ready,
// counts as one.
int64_t repriseSeatCount(const multiplayerState& mp) {
    if (mp.conn != nullptr || !mp.seatsReady) return 1;
    int64_t n = 0;
    for (const playerSeat& p : mp.players) n += p.RepriseState != nullptr ? 1 : 0;
    return std::max<int64_t>(1, n);
}

void prepareSceneRepriseCapacity(repriseRoom s, const EncounterCapacityPlan& plan) {
    sceneRepriseState& r = s.run();
    r.repriseEchoHP.prepare(size_t(std::max<int64_t>(plan.Enemies, 0)));
    r.repriseEchoDead.prepare(size_t(std::max<int64_t>(plan.Enemies, 0)));
    r.repriseSnapLookup.prepare(size_t(std::max<int64_t>(plan.RepriseEnemies, 0)));
    r.repriseEnemyLookup.prepare(size_t(std::max<int64_t>(plan.RepriseEnemies, 0)));
    r.repriseTowerSet.prepare(size_t(std::max<int64_t>(plan.RepriseTowers, 0)));
    r.repriseCandidates.clear();
    if (int64_t(r.repriseCandidates.capacity()) < plan.Towers) {
        r.repriseCandidates = {};
        r.repriseCandidates.reserve(size_t(std::max<int64_t>(plan.Towers, 0)));
    }
    // The rewind's counter texts exist before play.
    std::string counterScratch;
    prepareRewindCounters(counterScratch);
    multiplayerState& mp = s.modes().mp;
    if (mp.conn != nullptr || !mp.seatsReady) {
        prepareRepriseCapacity(r.repriseState, plan);
        return;
    }
    // Local seats: each rewinds on its own ring; the scene's is the acting seat's.
    for (playerSeat& p : mp.players) prepareRepriseCapacity(p.RepriseState.get(), plan);
    // Any other id leaves the scene's pointer as it was; an acting seat without a Reprise makes it
    // null.
    if (mp.activePlayerID == 0 || mp.activePlayerID == 1)
        r.repriseState = mp.players[size_t(mp.activePlayerID)].RepriseState.get();
}

// Compares every window's capacity with what the world holds now and changes nothing, so a caller
// can learn of a shortage before it copies.
bool repriseSnapshotFits(repriseRoomView s, const GameSnapshot& slot) {
    const World& w = s.world();
    const waveManager& wm = s.waves().waveMgr;
    if (slot.Enemies.cap < int64_t(w.enemies.size()) || slot.Towers.cap < int64_t(w.towers.size()) ||
        slot.PoisonClouds.cap < int64_t(w.poisonClouds.size()))
        return false;
    // Must come before the loop, which indexes the slot's waves up to activeCount.
    if (slot.ActiveWaves.cap < wm.activeCount) return false;
    for (int64_t i = 0; i < wm.activeCount; ++i) {
        const activeWave& a = wm.active[size_t(i)];
        if (slot.ActiveWaves[i].Spawns.cap < int64_t(a.Spawns.size()) ||
            slot.ActiveWaves[i].SpawnGroups.cap < int64_t(a.Def.Spawns.size()))
            return false;
    }
    const ariaState& aria = s.aria();
    if (slot.Firewalls.cap < int64_t(aria.firewalls.size()) || slot.BoostZones.cap < int64_t(w.ariaBoostZones.size()) ||
        slot.DaCapoGates.cap < int64_t(aria.daCapoGates.size()))
        return false;
    if (const maze::MazeGrid* g = w.enemySide.maze.grid.get();
        w.gameMode == ModeMaze && g != nullptr && slot.MazeGridCells.cap < int64_t(g->Cells.size()))
        return false;
    // Routes are stored flat: paths of 5 and 7 points need 2 lengths and 12 points.
    if (w.enemySide.omegaPaths.prepared) {
        int64_t points = 0;
        for (const auto& p : w.paths) points += int64_t(p.size());
        if (slot.OmegaRouteLengths.cap < int64_t(w.paths.size()) || slot.OmegaRoutePoints.cap < points) return false;
    }
    return true;
}

void clearRepriseSnapshotRuntime(repriseRoom s) {
    RepriseState* st = s.run().repriseState;
    if (st == nullptr) return;
    for (GameSnapshot& g : st->Snapshots) {
        g.Enemies.wipe();
        g.Towers.wipe();
        g.PoisonClouds.wipe();
        // Runs to the capacity, not the length, so waves left over from an earlier, longer
        // snapshot are wiped too.
        for (int64_t j = 0; j < g.ActiveWaves.cap; ++j) {
            g.ActiveWaves[j].wipe();
        }
        // Only the length drops, because the elements themselves hold the bound spawn windows.
        g.ActiveWaves.len = 0;
        g.OmegaRouteLengths.wipe();
        g.OmegaRoutePoints.wipe();
        g.MazeGridCells.wipe();
        g.Firewalls.wipe();
        g.BoostZones.wipe();
        g.DaCapoGates.wipe();
        g.resetScalars();
    }
    st->Head = st->Count = 0;
    // Takes the present play clock instead of zero, as if a snapshot had just been taken.
    st->LastSnapTime = s.shell().gamePlayTime;
}

// Looks through the filled slots for the time closest to t, and gives null without a Reprise or
// with an empty ring. The pointer leads into the ring, so it is good only until the slots are
// rebuilt or overwritten.
GameSnapshot* findSnapshot(repriseRoom s, double t) {
    RepriseState* st = s.run().repriseState;
    if (st == nullptr || st->Count == 0) return nullptr;
    GameSnapshot* best = nullptr;
    double bestDist = 1e18;
    for (int64_t k = 0; k < st->Count; ++k) {
        GameSnapshot& g = st->Snapshots[size_t(st->slotOfNewest(k))];
        double d = std::abs(g.Time - t);
        // The strict comparison keeps the slot visited first on a tie: for t = 4.5, snapshots at 5
        // and 4 are equally near.
        if (d < bestDist) bestDist = d, best = &g;
    }
    return best;
}

}  // namespace hw::gameplay
