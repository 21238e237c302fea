// The event feed, the placement map, the performance report, the replay
// export, the combat trace and the two inspections.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "internal/appdir/appdir.hpp"
#include "internal/core/folders.hpp"
#include "internal/core/format.hpp"
#include "internal/data/escalation.hpp"
#include "internal/devserver/bridge/replays.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/agent/json.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"

namespace hw::gameplay::agent {

namespace {

constexpr double mib = 1048576;

// The whole file, replacing one of that name, readable by all (0644).
Result<void> writeFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Truncation empties an existing file on opening, so a write that fails later does not leave
    // the earlier content in place.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(Errorf("open %s: cannot create the file", path.string()));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered. The stream is tested after it, because a full disk
    // may show up only at that point.
    out.close();
    if (!out) return Fail(Errorf("write %s: the write failed", path.string()));
    std::error_code ec;
    namespace fs = std::filesystem;
    // Setting the mode is best effort: ec is not read, so a file whose bytes were written counts
    // as a success even if its mode could not be changed.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace, ec);
    return Ok();
}

// The newest max of the kept items, in their order.
template <class T>
void keepNewest(std::vector<T>& kept, int64_t max, int64_t limit) {
    // A max outside 1..limit falls back to 200 and is not clamped. With a limit of 1024, a max of
    // 0 or 5000 gives 200, while 1024 gives 1024. The surplus is erased from the front, so the
    // list must already run from oldest to newest.
    size_t n = size_t(max >= 1 && max <= limit ? max : 200);
    if (kept.size() > n) kept.erase(kept.begin(), kept.end() - std::ptrdiff_t(n));
}

}  // namespace

// Gathers pointers into the event rings, filters, merges and trims them, and copies the fields out
// only while building the JSON. The rings must not change during the call, or the pointers would
// dangle. A positive afterSeq takes precedence over sinceTick, which is then merely echoed in the
// answer.
std::string Agent::MCPEventsJSON(int64_t sinceTick, int64_t afterSeq, int64_t max, bool includeSFX) {
    const auto& dev = s.run();
    const World& w = s.world();
    bool dropped = false;
    std::vector<const mcpEvent*> out;
    // Oldest to newest: a full ring starts at its head.
    auto walk = [&](const std::vector<mcpEvent>& ring, int64_t head, size_t size) {
        // With 1024 events and head 3 the walk visits 3..1023 and then 0..2. A ring that is not
        // yet full starts at 0, and an empty one never reaches the modulo below.
        size_t n = ring.size(), start = n == size ? size_t(head) : 0;
        // This depends on the ring being full and not on the filter, so the flag can be set even
        // when the answer holds no events.
        if (n == size) dropped = true;
        for (size_t i = 0; i < n; ++i) {
            const mcpEvent& e = ring[(start + i) % n];
            // The sign of afterSeq is tested before the cast, since a negative value would become
            // a huge unsigned one. Both comparisons are strict: a sinceTick of 0 leaves out events
            // of tick 0, and -1 includes them.
            bool keep = afterSeq > 0 ? e.Seq > uint64_t(afterSeq) : int64_t(e.Tick) > sinceTick;
            if (keep) out.push_back(&e);
        }
    };
    walk(dev.mcpEvents, dev.mcpEventsHead, 1024);
    if (includeSFX) {
        walk(dev.sfxEvents, dev.sfxEventsHead, 512);
        // The second walk appended its events after those of the first, so they are merged by
        // sequence number here. This has to come before the trim, which would otherwise cut from
        // the main ring first, whatever the age of its events.
        std::stable_sort(out.begin(), out.end(), [](const mcpEvent* a, const mcpEvent* b) { return a->Seq < b->Seq; });
    }
    keepNewest(out, max, 1024);
    json events = json::array();
    for (const mcpEvent* e : out) {
        json j{{"tick", e->Tick}, {"seq", e->Seq}, {"kind", e->Kind}};
        if (!e->Detail.empty()) j["detail"] = e->Detail.view();
        events.push_back(std::move(j));
    }
    json doc;
    doc["events"] = std::move(events);
    if (dropped) doc["older_events_dropped"] = true;
    doc["match_id"] = Sprintf("m%d_L%d", dev.mcpMatchCount, w.levelNum);
    doc["latest_tick"] = w.replayTick;
    // Taken from the scene's counter and not from the last event returned, so it is present even
    // when the filter leaves nothing.
    doc["latest_seq"] = dev.mcpEventSeq;
    doc["since_tick"] = sinceTick;
    return encodeOrError(doc);
}

std::string Agent::MCPPlacementMapJSON(double cellSize) {
    // The negated comparison also catches NaN, which fails every ordering test. A size below 20
    // becomes 40, not 20.
    if (!(cellSize >= 20)) cellSize = 40;
    const auto& l = game::Layout();
    double ax = double(l.GameAreaX), ay = double(l.GameAreaY), aw = double(l.GameAreaW), ah = double(l.GameAreaH);
    // The division is cut to whole cells: a width of 1010 with cells of 40 gives 25 columns, and
    // the last 10 units are not sampled. An area smaller than one cell gives 0 and takes the error
    // return below.
    int64_t cols = int64_t(aw / cellSize), rows = int64_t(ah / cellSize);
    if (cols <= 0 || rows <= 0) return R"({"error":"build area smaller than cell size"})";
    World& w = s.world();
    bool maze = w.gameMode == ModeMaze || w.gameMode == ModeEndlessMaze;
    // The active seat's build zone, as the placement command checks it.
    const uint8_t seat = s.modes().mp.activePlayerID == 1 ? 1 : 0;
    json grid = json::array();
    int64_t valid = 0;
    for (int64_t r = 0; r < rows; ++r) {
        // Each row starts out fully blocked and a cell is opened only when the placement check
        // accepts it.
        std::string row(size_t(cols), 'X');
        for (int64_t c = 0; c < cols; ++c) {
            // The cell's centre is tested, not its corner: with ax 0 and cells of 40, column 2
            // gives x = 100.
            double x = ax + (double(c) + 0.5) * cellSize, y = ay + (double(r) + 0.5) * cellSize;
            if (maze) {
                // In the maze modes the snapped point is tested in place of the centre.
                // Neighbouring cells may snap to the same point, so valid_cells counts cells of
                // this map and not distinct building spots.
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

// Takes one memory sample and one time, and uses them both for the current figures and for the
// growth since the baseline in w.perf.memoryBase, so the two groups describe the same moment.
// Memory amounts are divided by mib: 52428800 bytes are reported as 50.
std::string Agent::MCPPerfJSON() {
    const World& w = s.world();
    auto* engine = s.host().engine;
    runtimeMemorySample mem = readRuntimeMemorySample();
    auto now = std::chrono::system_clock::now();
    const auto& base = w.perf.memoryBase;
    auto [heapGrowth, objectGrowth, gcRuns, gcPerMinute, uptime] = base.delta(mem, now);
    json doc;
    // Without an engine both rates are reported as 0, so the report also works in a host that has
    // none.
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
    // The allocator is given no limit: the figure is the largest value, as
    // the performance-drop line reports it.
    doc["runtime_memory_limit_mb"] = double(INT64_MAX) / mib;
    doc["num_gc"] = mem.numGC;
    doc["encounter_start_heap_mb"] = double(base.heapAlloc) / mib;
    doc["encounter_start_heap_objects"] = base.heapObjects;
    doc["encounter_start_delta_mb"] = double(base.startHeapGrowth) / mib;
    doc["encounter_start_object_delta"] = base.startObjectGrowth;
    doc["encounter_heap_growth_mb"] = double(heapGrowth) / mib;
    doc["encounter_heap_object_growth"] = objectGrowth;
    doc["encounter_gc_runs"] = gcRuns;
    doc["encounter_gc_runs_per_minute"] = gcPerMinute;
    // The system clock can be set back during an encounter, which would make the elapsed time
    // negative, so it is held at 0 or above.
    doc["encounter_uptime_seconds"] = std::max(0.0, std::chrono::duration<double>(uptime).count());
    doc["capacity_freeze"] = capacitySnapshot(s);
    return encodeOrError(doc);
}

// Builds a summary from the current state of the match, serializes the recording with it, and
// writes the bytes under a cleaned file name. Serialization comes before any folder is created, so
// a failure there leaves nothing on disk. The match may still be running, in which case the
// summary describes the moment of the export.
Text Agent::MCPExportReplay(const std::string& filename) {
    const replay::Recorder* rec = s.replay().recorder();
    if (rec == nullptr) return Fail(Error("no replay recording active in this match"));
    const World& w = s.world();
    replay::Summary sum;
    sum.Score = w.score;
    sum.WavesCompleted = s.waves().waveMgr.WaveNumber;
    sum.EnemiesKilled = w.enemiesKilled;
    sum.LivesRemaining = w.lives;
    sum.FinalLives = w.lives;
    sum.Victory = s.State() == StateVictory;
    sum.DurationSec = s.shell().gamePlayTime;
    sum.TotalTicks = uint32_t(w.replayTick);
    // Towers of one type are added together under its definition ID: two of them with 100 and 50
    // total damage give a count of 2 and a damage of 150. A tower without a definition has no key
    // and is skipped.
    for (const Tower* t : w.towers) {
        const data::TowerDef* d = towerDef(t);
        if (d == nullptr) continue;
        ++sum.TowerCounts[d->ID];
        sum.TowerDamage[d->ID] += t->TotalDamage;
    }
    sum.CurrencyUsed = w.match.currencySpent;
    sum.FinalCurrency = w.currency;
    auto bytes = rec->Finalize(sum);
    if (!bytes) return Fail(Wrap(bytes.error(), "serialize replay"));

    std::string name = filename;
    if (name.empty()) {
        auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
        // The default name joins level, tick and Unix seconds, so later exports of a match
        // normally get names of their own. A name that does repeat replaces the earlier file.
        name = Sprintf("mcp_L%d_tick%d_%d.hwr", w.levelNum, w.replayTick, int64_t(now.count()));
    }
    // Only the last path element counts, trailing separators ignored.
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    // Both separators are cut on every platform: "a/b/run1/" has lost its last slash above and
    // becomes "run1" here, then "run1.hwr" below.
    if (auto p = name.find_last_of("/\\"); p != std::string::npos) name.erase(0, p + 1);
    // Any dot counts as an extension, so "run.1" stays as it is. A name made of separators alone
    // is empty by now and must stay empty, or the suffix would hide that from the check that
    // follows.
    if (name.find('.') == std::string::npos && !name.empty()) name += ".hwr";
    // An empty, dot or device name would write outside the export folder or to a device.
    if (auto ok = devbridge::checkFileName(name); !ok) return Fail(ok.error());

    namespace fs = std::filesystem;
    // A folder set on the agent takes precedence over the application's own, which is how the
    // tests keep their exports in a temporary place.
    fs::path dir = fs::path(dataDir.empty() ? appdir::HalcyonwardeDir() : dataDir) / "replays" / "mcp";
    std::error_code ec;
    createFolders(dir, ec);
    if (ec) return Fail(Wrap(Error(ec.message()), "create replays dir"));
    fs::path path = dir / name;
    if (auto r = writeFileReplacing(path, *bytes); !r) return Fail(Wrap(r.error(), "write replay"));
    return Sprintf("replay exported to %s (%d actions, %d ticks, recording continues)", path.string(),
                   rec->ActionCount(), w.replayTick);
}

std::string Agent::MCPStartCombatTrace(uint32_t towerID, uint64_t enemyID) {
    // The ids are passed on without looking them up in the world, so an id that matches nothing is
    // not reported here.
    s.world().damageTrace->Start(towerID, enemyID);
    return Sprintf("combat trace ON (tower filter %d, enemy filter %d) — every attributed damage application (hits, "
                   "beams, splash, chain, DoT ticks, drones) is recorded; read with get_combat_trace",
                   towerID, enemyID);
}

std::string Agent::MCPStopCombatTrace() {
    combatTrace& trace = *s.world().damageTrace;
    trace.Stop();
    return Sprintf("combat trace OFF — %d entries retained for get_combat_trace", trace.Size());
}

// Reads the trace whether or not it is running, so entries retained by a stop can still be
// fetched. Passing the last seq received as afterSeq continues from there.
std::string Agent::MCPCombatTraceJSON(int64_t afterSeq, int64_t max) {
    const combatTrace& trace = *s.world().damageTrace;
    json doc;
    doc["enabled"] = trace.Enabled();
    doc["latest_seq"] = trace.LatestSeq();
    std::vector<const combatTraceEntry*> kept;
    trace.Visit([&](const combatTraceEntry& e) {
        // A negative afterSeq keeps everything and is tested first, because the cast would turn -1
        // into the largest value and filter out all entries. The pointers are used after the visit
        // ends, so Visit must hand out references to stored entries and not to temporaries.
        if (afterSeq < 0 || e.Seq > uint64_t(afterSeq)) kept.push_back(&e);
    });
    keepNewest(kept, max, int64_t(combatTrace::Capacity));
    if (trace.Full()) doc["older_entries_dropped"] = true;
    json entries = json::array();
    for (const combatTraceEntry* e : kept) {
        json j{{"tick", e->Tick},
               {"seq", e->Seq},
               {"tower_id", e->TowerID},
               {"tower_type", e->TowerType.view()},
               {"enemy_id", e->EnemyID},
               {"enemy_type", e->EnemyType.view()},
               {"amount", e->Amount},
               {"health_after", e->HealthAfter}};
        // The flag follows from the health alone, so each entry at 0 or below carries it, not just
        // the first one for an enemy.
        if (e->HealthAfter <= 0) j["killed"] = true;
        entries.push_back(std::move(j));
    }
    doc["entries"] = std::move(entries);
    return encodeOrError(doc);
}

// Writes the core figures unconditionally and many optional ones only when they are nonzero or
// true, so a reader must take a missing key as zero or false. Adding a field means choosing
// between these two forms.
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
    j["synergy_damage_mult"] = t->SynergyDamageMult;
    j["xp_damage_mult"] = t->XPDamageMult;
    if (t->NexusDamageBuff != 0) j["nexus_damage_buff"] = t->NexusDamageBuff;
    if (t->TempoDamageBuff != 0) j["tempo_damage_buff"] = t->TempoDamageBuff;
    if (t->ARIABoostDamage != 0) j["aria_boost_damage"] = t->ARIABoostDamage;
    if (t->Pierce != 0) j["pierce"] = double(t->Pierce);
    if (t->ChainCount != 0) j["chain_count"] = double(t->ChainCount);
    if (t->CritChance != 0) j["crit_chance"] = t->CritChance;
    if (t->CritMultiplier != 0) j["crit_multiplier"] = t->CritMultiplier;
    if (t->ArmorPiercing != 0) j["armor_piercing"] = t->ArmorPiercing;
    if (t->ArmorShred != 0) j["armor_shred"] = t->ArmorShred;
    // The range test comes before the name lookup, so a mode outside 1..58 leaves the key out.
    if (t->ActiveMode >= 1 && t->ActiveMode <= 58) j["mode"] = std::string(TowerModeString(t->ActiveMode));
    if (t->UltUnlocked) j["ult_unlocked"] = true;
    if (t->UltReady) j["ult_ready"] = true;
    if (t->UltActive) j["ult_active"] = true;
    if (t->UltCharge != 0) j["ult_charge"] = t->UltCharge;
    j["total_damage"] = t->TotalDamage;
    j["total_kills"] = t->TotalKills;
    if (t->Locked) j["locked"] = true;
    if (t->Disabled) j["disabled"] = true;
    // The target is reported by its generation, the same id MCPInspectEnemyJSON searches for, so a
    // caller can go from a tower to its enemy. A target that is no longer live is left out.
    if (t->Target.Live()) j["target_enemy_id"] = t->Target.Generation;
    // The value is used as an index into the effects table, so it is limited to 1..15 first. With
    // 0, neither the effect nor the depth is written.
    if (const auto effect = int64_t(t->CorruptionEffect); effect >= 1 && effect <= 15) {
        j["corruption_effect"] = data::CorruptionEffects()[size_t(effect)].Name;
        j["corruption_depth"] = double(t->CorruptionDepth);
    }
    // An encoding failure is returned as an error of the call and not as text, so callers can tell
    // it from a report.
    auto e = encode(j);
    if (!e.text) return Fail(Error(e.err));
    return *e.text;
}

// Finds the enemy by a linear search over the world's list and writes it with the same convention
// as the tower report: optional fields are missing when zero or false. An enemy marked dead is
// still found while it remains in that list.
Text Agent::MCPInspectEnemyJSON(uint64_t id) {
    const Enemy* e = nullptr;
    for (const Enemy* x : s.world().enemies)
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
    if (e->SlowAmount != 0) j["slow_amount"] = e->SlowAmount;
    if (e->SlowTimer != 0) j["slow_timer"] = e->SlowTimer;
    if (e->StunTimer != 0) j["stun_timer"] = e->StunTimer;
    if (e->TeslaStunTimer != 0) j["tesla_stun_timer"] = e->TeslaStunTimer;
    if (e->PoisonDamage != 0) j["poison_damage"] = e->PoisonDamage;
    if (e->PoisonTimer != 0) j["poison_timer"] = e->PoisonTimer;
    if (e->BurnDamage != 0) j["burn_damage"] = e->BurnDamage;
    if (e->BurnTimer != 0) j["burn_timer"] = e->BurnTimer;
    if (e->VulnerabilityMult != 0) j["vulnerability_mult"] = e->VulnerabilityMult;
    if (e->VulnerabilityTimer != 0) j["vulnerability_timer"] = e->VulnerabilityTimer;
    if (e->MarkedMult != 0) j["marked_mult"] = e->MarkedMult;
    if (e->MarkedTimer != 0) j["marked_timer"] = e->MarkedTimer;
    if (e->Invulnerable) j["invulnerable"] = true;
    if (e->Dead) j["dead"] = true;
    if (e->Def != nullptr && e->Def->IsBoss) j["is_boss"] = true;
    if (e->BossPhase != 0) j["boss_phase"] = double(e->BossPhase);
    if (e->BossShieldActive) j["boss_shield_active"] = true;
    j["path_id"] = double(e->PathIndex);
    j["path_progress"] = e->PathProgress;
    if (e->DamageSources != nullptr) {
        // Only a source that dealt something counts: from 0, strictly greater.
        const towerStatsSource* best = nullptr;
        double amount = 0;
        // On a tie the first source visited wins: 0, 30 and 30 select the second. If no amount is
        // above 0, best stays null and both keys are left out.
        for (const auto& [src, dmg] : *e->DamageSources)
            if (dmg > amount) best = src, amount = dmg;
        if (best != nullptr) {
            // While the source still points to a live tower, that tower's ID is used, otherwise
            // the recorded InstanceID. An id of 0 is left out, but the amount is still reported.
            uint32_t tid = best->live != nullptr ? best->live->ID : best->InstanceID;
            if (tid != 0) j["top_damage_tower_id"] = tid;
            j["top_damage_amount"] = amount;
        }
    }
    auto enc = encode(j);
    if (!enc.text) return Fail(Error(enc.err));
    return *enc.text;
}

}  // namespace hw::gameplay::agent
