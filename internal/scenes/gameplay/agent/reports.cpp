// The event feed, the placement map, the performance report, the replay
// export, the combat trace and the two inspections.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/agent/json.hpp"
#include "internal/scenes/gameplay/enemy.hpp"
#include "internal/scenes/gameplay/enemy_side.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/tower_commands.hpp"

namespace hw::gameplay::agent {

namespace {

constexpr double mib = 1048576;

// The newest max of the kept items, in their order.
template <class T>
void keepNewest(std::vector<T>& kept, int64_t max, int64_t limit) {
    size_t n = size_t(max >= 1 && max <= limit ? max : 200);
    if (kept.size() > n) kept.erase(kept.begin(), kept.end() - std::ptrdiff_t(n));
}

}  // namespace

std::string Agent::MCPEventsJSON(int64_t sinceTick, int64_t afterSeq, int64_t max, bool includeSFX) {
    const auto& dev = SceneDoor::dev(s);
    const World& w = SceneDoor::world(s);
    json doc;
    doc["events"] = json::array();
    bool dropped = false;
    struct kept {
        uint64_t tick, seq;
        std::string_view kind, detail;
        bool hasSeq;
    };
    std::vector<kept> out;
    auto keep = [&](uint64_t tick, uint64_t seq, bool hasSeq) {
        if (afterSeq > 0 && hasSeq) return seq > uint64_t(afterSeq);
        return int64_t(tick) > sinceTick;
    };
    // The event ring stores tick and kind; its sequence numbers are not kept.
    {
        size_t n = dev.mcpEvents.size(), start = n == 1024 ? size_t(dev.mcpEventsHead) : 0;
        if (n == 1024) dropped = true;
        for (size_t i = 0; i < n; ++i) {
            const auto& [tick, kind] = dev.mcpEvents[(start + i) % n];
            if (keep(tick, 0, false)) out.push_back({tick, 0, kind, {}, false});
        }
    }
    if (includeSFX) {
        size_t n = dev.sfxEvents.size(), start = n == 512 ? size_t(dev.sfxEventsHead) : 0;
        if (n == 512) dropped = true;
        for (size_t i = 0; i < n; ++i) {
            const sfxEvent& e = dev.sfxEvents[(start + i) % n];
            if (keep(e.Tick, e.Seq, true)) out.push_back({e.Tick, e.Seq, e.Kind, e.Detail, true});
        }
        std::stable_sort(out.begin(), out.end(), [](const kept& a, const kept& b) { return a.tick < b.tick; });
        std::stable_sort(out.begin(), out.end(), [](const kept& a, const kept& b) {
            return a.hasSeq && b.hasSeq && a.seq < b.seq;
        });
    }
    keepNewest(out, max, 1024);
    for (const kept& k : out) {
        json e{{"tick", uint32_t(k.tick)}};
        if (k.hasSeq) e["seq"] = k.seq;
        e["kind"] = k.kind;
        if (!k.detail.empty()) e["detail"] = k.detail;
        doc["events"].push_back(std::move(e));
    }
    if (dropped) doc["older_events_dropped"] = true;
    doc["match_id"] = Sprintf("m%d_L%d", dev.mcpMatchCount, w.levelNum);
    doc["latest_tick"] = w.replayTick;
    doc["latest_seq"] = dev.mcpEventSeq;
    doc["since_tick"] = sinceTick;
    return encodeOrError(doc);
}

std::string Agent::MCPPlacementMapJSON(double cellSize) {
    if (!(cellSize >= 20)) cellSize = 40;
    const auto& l = game::Layout();
    double ax = double(l.GameAreaX), ay = double(l.GameAreaY), aw = double(l.GameAreaW), ah = double(l.GameAreaH);
    int64_t cols = int64_t(aw / cellSize), rows = int64_t(ah / cellSize);
    if (cols <= 0 || rows <= 0) return R"({"error":"build area smaller than cell size"})";
    World& w = SceneDoor::world(s);
    bool maze = w.gameMode == ModeMaze || w.gameMode == ModeEndlessMaze;
    uint8_t seat = uint8_t(SceneDoor::modes(s).localPlayerID);
    json grid = json::array();
    int64_t valid = 0;
    for (int64_t r = 0; r < rows; ++r) {
        std::string row(size_t(cols), 'X');
        for (int64_t c = 0; c < cols; ++c) {
            double x = ax + (double(c) + 0.5) * cellSize, y = ay + (double(r) + 0.5) * cellSize;
            if (maze) {
                geom::Vec2 p = snapToMazeGrid(w, x, y);
                x = p.X, y = p.Y;
            }
            if (canPlaceTowerForPlayer(w, seat, x, y)) {
                row[size_t(c)] = '.';
                ++valid;
            }
        }
        grid.push_back(std::move(row));
    }
    json doc;
    doc["world_xywh"] = json::array({ax, ay, aw, ah});
    doc["cell_size"] = cellSize;
    doc["cols"] = cols;
    doc["rows"] = rows;
    doc["valid_cells"] = valid;
    doc["grid"] = std::move(grid);
    doc["note"] = "cell (col,row) center = world (x + (col+0.5)*cell_size, y + (row+0.5)*cell_size); '.' = placeable now";
    return encodeOrError(doc);
}

std::string Agent::MCPPerfJSON() {
    const World& w = SceneDoor::world(s);
    auto* engine = SceneDoor::host(s).engine;
    runtimeMemorySample mem = readRuntimeMemorySample();
    auto now = std::chrono::system_clock::now();
    const auto& base = w.perf.memoryBase;
    auto [heapGrowth, objectGrowth, gcRuns, gcPerMinute, uptime] = base.delta(mem, now);
    json doc;
    doc["fps"] = engine != nullptr ? engine->ActualFPS() : 0.0;
    doc["tps"] = engine != nullptr ? engine->ActualTPS() : 0.0;
    doc["frame_count"] = w.perf.frames;
    doc["slow_frames"] = w.perf.slowFrames;
    doc["gpu_frame_ms_avg"] = w.perf.gpuFrameTimeAvg * 1000;
    doc["adaptive_pressure"] = w.perf.adaptivePressure;
    doc["adaptive_render_level"] = w.perf.renderLevel;
    doc["adaptive_quality_level"] = w.perf.qualityLevel;
    doc["enemies"] = w.enemies.size();
    doc["projectiles"] = w.projectiles.size();
    doc["towers"] = w.towers.size();
    doc["heap_alloc_mb"] = double(mem.heapAlloc) / mib;
    doc["heap_objects"] = mem.heapObjects;
    doc["heap_goal_mb"] = double(mem.heapGoal) / mib;
    doc["runtime_obtained_mb"] = double(mem.obtainedMemory) / mib;
    doc["num_gc"] = mem.numGC;
    doc["encounter_start_heap_mb"] = double(base.heapAlloc) / mib;
    doc["encounter_start_heap_objects"] = base.heapObjects;
    doc["encounter_start_delta_mb"] = double(base.startHeapGrowth) / mib;
    doc["encounter_start_object_delta"] = base.startObjectGrowth;
    doc["encounter_heap_growth_mb"] = double(heapGrowth) / mib;
    doc["encounter_heap_object_growth"] = objectGrowth;
    doc["encounter_gc_runs"] = gcRuns;
    doc["encounter_gc_runs_per_minute"] = gcPerMinute;
    doc["encounter_uptime_seconds"] = std::max(0.0, std::chrono::duration<double>(uptime).count());
    doc["capacity_freeze"] = capacitySnapshot(s);
    return encodeOrError(doc);
}

Text Agent::MCPExportReplay(const std::string& filename) {
    (void)filename;
    // Recording lives with the replay recorder; without one there is nothing to export.
    return Fail(Error("no replay recording active in this match"));
}

void Agent::storeTrace(traceEntry e) {
    if (trace.ring.size() < traceCapacity) {
        trace.ring.push_back(std::move(e));
        trace.head = trace.ring.size() % traceCapacity;
    } else {
        trace.ring[trace.head] = std::move(e);
        trace.head = (trace.head + 1) % traceCapacity;
    }
}

void Agent::recordCombatTrace(const Tower* t, const Enemy* e, double amount) {
    if (!trace.enabled || t == nullptr || e == nullptr) return;
    if (trace.towerFilter != 0 && trace.towerFilter != t->ID) return;
    if (trace.enemyFilter != 0 && trace.enemyFilter != e->Generation) return;
    const data::TowerDef* d = towerDef(t);
    storeTrace({uint32_t(SceneDoor::world(s).replayTick), ++trace.seq, t->ID, d != nullptr ? d->ID : std::string(),
                e->Generation, e->Def != nullptr ? e->Def->ID : std::string(), amount, e->HP});
}

void Agent::traceUnattributed(std::string_view source, const Enemy* e, double amount) {
    if (!trace.enabled || e == nullptr || amount <= 0 || trace.towerFilter != 0) return;
    if (trace.enemyFilter != 0 && trace.enemyFilter != e->Generation) return;
    storeTrace({uint32_t(SceneDoor::world(s).replayTick), ++trace.seq, 0, std::string(source), e->Generation,
                e->Def != nullptr ? e->Def->ID : std::string(), amount, e->HP});
}

std::string Agent::MCPStartCombatTrace(uint32_t towerID, uint64_t enemyID) {
    trace.enabled = true;
    trace.towerFilter = towerID;
    trace.enemyFilter = enemyID;
    trace.ring.clear();
    trace.head = 0;
    return Sprintf("combat trace ON (tower filter %d, enemy filter %d) — every attributed damage application (hits, "
                   "beams, splash, chain, DoT ticks, drones) is recorded; read with get_combat_trace",
                   towerID, enemyID);
}

std::string Agent::MCPStopCombatTrace() {
    trace.enabled = false;
    return Sprintf("combat trace OFF — %d entries retained for get_combat_trace", trace.ring.size());
}

std::string Agent::MCPCombatTraceJSON(int64_t afterSeq, int64_t max) {
    json doc;
    doc["enabled"] = trace.enabled;
    doc["latest_seq"] = trace.seq;
    size_t n = trace.ring.size(), start = n == traceCapacity ? trace.head : 0;
    std::vector<const traceEntry*> kept;
    for (size_t i = 0; i < n; ++i) {
        const traceEntry& e = trace.ring[(start + i) % n];
        if (afterSeq < 0 || e.seq > uint64_t(afterSeq)) kept.push_back(&e);
    }
    keepNewest(kept, max, int64_t(traceCapacity));
    if (n == traceCapacity) doc["older_entries_dropped"] = true;
    json entries = json::array();
    for (const traceEntry* e : kept) {
        json j{{"tick", e->tick},           {"seq", e->seq},     {"tower_id", e->towerID},
               {"tower_type", e->towerType}, {"enemy_id", e->enemyID}, {"enemy_type", e->enemyType},
               {"amount", e->amount},       {"health_after", e->healthAfter}};
        if (e->healthAfter <= 0) j["killed"] = true;
        entries.push_back(std::move(j));
    }
    doc["entries"] = std::move(entries);
    return encodeOrError(doc);
}

Text Agent::MCPInspectTowerJSON(uint32_t id) {
    const Tower* t = towerByID(id);
    if (t == nullptr) return Fail(Error(Sprintf("no tower with id %d", id)));
    const data::TowerDef* d = towerDef(t);
    json j;
    j["id"] = t->ID;
    j["type"] = d != nullptr ? d->ID : std::string();
    j["name"] = d != nullptr ? d->Name : std::string();
    j["x"] = t->Pos.X;
    j["y"] = t->Pos.Y;
    j["level"] = t->Level;
    j["xp_level"] = t->XPLevel;
    j["damage"] = t->Damage;
    j["range"] = t->Range;
    j["fire_rate"] = t->FireRate;
    j["cooldown"] = t->CoolDown;
    j["damage_mult"] = t->DamageMult;
    j["skill_damage_mult"] = t->SkillDamageMult;
    j["mode_damage_mult"] = t->ModeDamageMult;
    if (t->UltUnlocked) j["ult_unlocked"] = true;
    if (t->UltReady) j["ult_ready"] = true;
    if (t->UltActive) j["ult_active"] = true;
    if (t->UltCharge != 0) j["ult_charge"] = t->UltCharge;
    j["total_damage"] = t->TotalDamage;
    j["total_kills"] = t->TotalKills;
    if (t->Disabled) j["disabled"] = true;
    if (t->Target.Live()) j["target_enemy_id"] = t->Target.Generation;
    auto e = encode(j);
    if (!e.text) return Fail(Error(e.err));
    return *e.text;
}

Text Agent::MCPInspectEnemyJSON(uint64_t id) {
    const Enemy* e = nullptr;
    for (const Enemy* x : SceneDoor::world(s).enemies)
        if (x->Generation == id) {
            e = x;
            break;
        }
    if (e == nullptr) return Fail(Error(Sprintf("no enemy with id %d (ids are the stable per-spawn generation from get_state)", id)));
    json j;
    j["id"] = e->Generation;
    j["type"] = e->Def != nullptr ? e->Def->ID : std::string();
    j["x"] = e->Pos.X;
    j["y"] = e->Pos.Y;
    j["health"] = e->HP;
    j["max_health"] = e->MaxHP;
    if (e->Shield != 0) j["shield"] = e->Shield;
    if (e->MaxShield != 0) j["max_shield"] = e->MaxShield;
    if (e->Armor != 0) j["armor"] = e->Armor;
    j["speed_mult"] = e->SpeedMult;
    if (e->Invulnerable) j["invulnerable"] = true;
    if (e->Dead) j["dead"] = true;
    if (e->Def != nullptr && e->Def->IsBoss) j["is_boss"] = true;
    if (e->BossShieldActive) j["boss_shield_active"] = true;
    j["path_id"] = double(e->PathIndex);
    j["path_progress"] = e->PathProgress;
    if (e->DamageSources != nullptr) {
        const towerStatsSource* best = nullptr;
        double amount = 0;
        for (const auto& [src, dmg] : *e->DamageSources)
            if (best == nullptr || dmg > amount) best = src, amount = dmg;
        if (best != nullptr) {
            uint32_t tid = best->live != nullptr ? best->live->ID : best->InstanceID;
            j["top_damage_tower_id"] = tid;
            j["top_damage_amount"] = amount;
        }
    }
    auto enc = encode(j);
    if (!enc.text) return Fail(Error(enc.err));
    return *enc.text;
}

}  // namespace hw::gameplay::agent
