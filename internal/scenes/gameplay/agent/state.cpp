// The state report and the blockers of play.
#include <algorithm>
#include <chrono>
#include <map>

#include "internal/core/format.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/agent/json.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/coop/report.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"
#include "internal/data/synergies.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/endscreen/state.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/input/state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/versus_state.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay::agent {

// Reports the running game to an agent: which blockers hold play up, and a JSON picture of the
// whole match. MCPStateJSON calls mcpBlockers and the small tests above it, such as upgradePrice
// and overlayBlocking, then adds what it reads from the world, modes, waves and other rooms. It
// reads without stepping the game, so the figures in one report belong to the same moment. Many
// keys are written only when they have something to say, so a reader must take a missing key as
// none, neutral or not applicable.
Tower* Agent::towerByID(uint32_t id) const {
    for (Tower* t : s.world().towers)
        if (t != nullptr && t->ID == id) return t;
    return nullptr;
}

// A negative cap means no cap, and 0 forbids upgrades altogether. With a cap of 2, a level 1 tower
// passes and a level 2 tower does not. The cap is read whatever the mode, so a value left in the
// custom state counts everywhere.
bool Agent::upgradable(const Tower& t) const {
    int64_t cap = s.modes().custom.maxUpgrade;
    return t.Level < 3 && !IsCorrupted(t) && (cap < 0 || cap > t.Level);
}

// Gives 0 for a tower that cannot be upgraded, which the report takes as no price to show. The
// discounted price is cut down to a whole number, not rounded: a cost of 125 at a multiplier of
// 0.9 is 112.5 and becomes 112.
int64_t Agent::upgradePrice(const Tower& t) const {
    if (!upgradable(t)) return 0;
    return int64_t(double(UpgradeCost(t)) * s.modes().starMods.UpgradeCostMult);
}

// Either sign is enough: an open multiplayer connection counts even when the world itself is not
// marked as networked.
bool Agent::networkGuard() const {
    const World& w = s.world();
    return w.networked || s.modes().mp.conn != nullptr;
}

// A watch plays its recording: a command would change the game it shows, as
// a player's click does not.
bool Agent::replayGuard() const { return s.replay().playing(); }

// The overlay is never counted as blocking during a replay, and a host without an overlay cannot
// block.
bool Agent::overlayBlocking() const {
    const auto& host = s.host();
    return !s.replay().playing() && host.ariaOverlay != nullptr && host.ariaOverlay->HoldsGame();
}

// Lists the active blockers in a fixed order of tests, and several can be listed at once. Each
// entry holds id, kind, whether it stops the simulation, the choices and a hint. Choices may be
// empty where there is nothing to pick.
std::vector<Blocker> Agent::mcpBlockers() const {
    std::vector<Blocker> out;
    const auto& modes = s.modes();
    const auto& waves = s.waves();
    const auto& pres = s.presentation();
    const auto& host = s.host();
    const World& w = s.world();
    if (overlayBlocking())
        out.push_back({"aria_transmission", "transmission", true, {"continue"},
                       "press_continue also works; often needs two presses (reveal, then dismiss)"});
    if (modes.crescendo.choiceUI)
        out.push_back({"crescendo_choice", "choice", true, {"trust", "refuse"}, "the final-boss Trust ARIA decision"});
    if (modes.escalation.picking) {
        Blocker b{"escalation_pick", "choice", true, {}, "wave progression stalls until a modifier is picked"};
        // Empty slots are left out here, yet MCPResolveBlocker counts them. With the middle slot
        // empty, the second name listed answers to '3', so answering by name is the surer way.
        for (const auto* m : modes.escalation.choices)
            if (m != nullptr) b.Choices.push_back(m->Name);
        out.push_back(std::move(b));
    }
    // Marked as not blocking because the simulation slows down under the spotlight but does not
    // stop.
    if (w.enemySide.intro.active)
        out.push_back({"enemy_intro", "spotlight", false, {"continue"},
                       "first-encounter spotlight — sim crawls at ~0.25x until dismissed"});
    // Leaves the list as soon as dismissal starts, even while the card is still fading out, so an
    // agent does not try to dismiss it twice.
    if (const auto& badge = w.towerSide.synergy.badge; badge.active && !badge.dismissing)
        out.push_back({"synergy_badge", "discovery", true, {"continue"},
                       "synergy discovery card — game speed is zero while shown"});
    if (s.repriseView().reprisePromptActive)
        out.push_back({"reprise_prompt", "scripted", true, {"use"},
                       "the scripted level-8 Reprise introduction (activate_reprise does NOT resolve this)"});
    // The level-8 missile lesson holds the game at speed 0 until launchers
    // cover its markers: the hint names the next one.
    if (const missileTutorialState& lesson = s.companion().run().missileTutorial; lesson.active && lesson.step == 1) {
        Blocker b{"missile_tutorial", "scripted", true, {}, {}};
        for (int64_t i = 0; i < lesson.numPositions; ++i) {
            // Finds the first uncovered marker and stops there, so the hint asks for one launcher
            // at a time. With the first of three covered, it says 1 of 3 and gives the second
            // marker's position. If none is uncovered, the hint stays empty and the report drops
            // it.
            if (lesson.placed[size_t(i)]) continue;
            b.Hint = Sprintf("the missile lesson holds the game until Missile Launchers cover its markers (%d of %d "
                             "covered): place_tower missile at (%.0f, %.0f), within 80 of the marker",
                             lesson.placedCount, lesson.numPositions, lesson.positions[size_t(i)].X,
                             lesson.positions[size_t(i)].Y);
            break;
        }
        out.push_back(std::move(b));
    }
    if (waves.bossEntrance)
        out.push_back({"boss_entrance", "cinematic", true, {}, "auto-resolves — advance with step_ticks"});
    if (pres.bossDeathAnimation)
        out.push_back({"boss_death", "cinematic", true, {}, "auto-resolves — advance with step_ticks"});
    if (host.reprise != nullptr && host.reprise->IsRewinding())
        out.push_back({"reprise_rewind", "cinematic", true, {}, "auto-resolves — advance with step_ticks"});
    if (s.State() == StateVictory || s.State() == StateDefeat) {
        Blocker b{"endscreen", "terminal", true, {"quit_to_menu"},
                  "match over — match_result in get_state has the summary; quit_to_menu or load_level to continue"};
        // A roguelike fight leaves by its own end-screen button, which
        // settles the fight; the hub would leave the run's fight unsettled.
        if (w.gameMode == ModeRoguelike) {
            // The general choice is replaced, not added to. The names come from the same
            // endScreenChoiceName that MCPResolveBlocker compares against, so a listed string can
            // be sent back unchanged.
            b.Choices.clear();
            for (const auto& a : endScreenAvailableActions(s.levelEnd())) b.Choices.push_back(endScreenChoiceName(a.Label));
        }
        out.push_back(std::move(b));
    }
    // Versus never stops: its match menu lies over a match that plays on.
    if (pres.pauseMenuOpen)
        out.push_back({"pause_menu", "pause", w.gameMode != ModeVersus, {"resume"},
                       w.gameMode == ModeVersus ? "the versus match menu: the match plays on under it" : ""});
    return out;
}

// maxEnemies limits only the list of single enemies that includeEnemies asks for. The total and
// the counts by type cover the whole field either way.
std::string Agent::MCPStateJSON(bool includeEnemies, int64_t maxEnemies) {
    const World& w = s.world();
    const auto& modes = s.modes();
    const auto& waves = s.waves();
    const auto& shell = s.shell();
    const auto& dev = s.run();
    GameState st = s.State();
    bool ended = st == StateVictory || st == StateDefeat;

    json doc;
    doc["scene"] = "gameplay";
    doc["mode"] = mcpModeName(w.gameMode);
    // A versus draw ends on the victory screen with its own label: say which, or a
    // draw would read as a win.
    const versusRoom vs = s.versusMatch();
    // All three conditions are needed, so a versus result still held in another mode, or before
    // the match ends, cannot show as a draw. A draw then also turns victory to false in the match
    // result.
    const bool versusDraw = w.gameMode == ModeVersus && ended && vs.part().state.result == 3;
    doc["state"] = versusDraw ? std::string_view("draw") : GameStateName(st);
    doc["level"] = w.levelNum;
    doc["difficulty"] = difficultyLabel(modes.selectedDifficulty);
    if (ended) {
        json m;
        const auto& end = s.endOfLevel();
        // The figures the end screen shows and the profile keeps, frozen when
        // the encounter was decided: the field moves on through the end delay,
        // and live figures would report a result other than the one recorded.
        const auto& es = end.endScreen;
        // Until the end screen has settled its statistics, the live figures stand in for the
        // recorded ones.
        const bool frozen = es.statsFinalized;
        m["victory"] = st == StateVictory && !versusDraw;
        if (versusDraw) m["draw"] = true;
        m["score"] = frozen ? es.finalScore : w.score;
        m["waves_completed"] = waves.waveMgr.WaveNumber;
        m["enemies_killed"] = frozen ? es.finalEnemiesKilled : w.enemiesKilled;
        m["lives_remaining"] = w.lives;
        // The end screen's own count: a co-op guest's comes with the host's result.
        m["core_zizidues"] = int64_t(end.endScreen.statsFinalized ? end.endScreen.finalCoreZizidues.size()
                                                                  : w.coreZizidues.size());
        if (end.starsAwarded != 0) m["stars_awarded"] = end.starsAwarded;
        if (end.crystalsAwarded != 0) m["crystals_awarded"] = end.crystalsAwarded;
        // Uses the level's recorded time once it is settled and above zero, and the play clock
        // otherwise. The conversion keeps fractions: 90500 milliseconds become 90.5.
        m["duration_sec"] = frozen && end.levelElapsedTime.count() > 0
                                ? std::chrono::duration<double>(end.levelElapsedTime).count()
                                : shell.gamePlayTime;
        m["currency_spent"] = w.match.currencySpent;
        m["final_currency"] = w.currency;
        std::map<std::string, int64_t> counts;
        std::map<std::string, double> damage;
        // Adds up by tower type, over towers still on the field. Two pulse towers that dealt 300
        // and 200 give a count of 2 and a damage of 500. A tower without a definition has no type
        // to be counted under and is skipped.
        for (const Tower* t : w.towers) {
            const data::TowerDef* d = towerDef(t);
            if (d == nullptr) continue;
            ++counts[d->ID];
            double dealt = t->TotalDamage;
            // Swaps the live damage for the figure recorded for this same tower. One with no
            // matching record keeps its live total.
            if (frozen)
                for (const finalTowerStat& f : es.finalTowerStats)
                    if (f.InstanceID == t->ID) dealt = f.Damage;
            damage[d->ID] += dealt;
        }
        if (!counts.empty()) m["tower_counts"] = counts;
        if (!damage.empty()) m["tower_damage"] = damage;
        if (dev.devConsolePerfTest) m["perf_test_run"] = true;
        doc["match_result"] = std::move(m);
    }
    auto blockers = mcpBlockers();
    // With nothing holding play up the key is missing altogether, not an empty list.
    if (!blockers.empty()) {
        json list = json::array();
        for (const auto& b : blockers) {
            json j{{"id", b.ID}, {"kind", b.Kind}, {"sim_blocking", b.SimBlocking}};
            if (!b.Choices.empty()) j["choices"] = b.Choices;
            if (!b.Hint.empty()) j["hint"] = b.Hint;
            list.push_back(std::move(j));
        }
        doc["blockers"] = std::move(list);
    }
    {
        json mods;
        const auto& sm = modes.starMods;
        // Both 0 and 1 count as nothing to report, so a multiplier of 1.15 is written and a
        // neutral 1 is not.
        auto star = [&](const char* key, double v) {
            if (v != 0 && v != 1) mods[key] = v;
        };
        star("star_damage_mult", sm.DamageMult);
        star("star_range_mult", sm.RangeMult);
        star("star_fire_rate_mult", sm.FireRateMult);
        star("star_currency_mult", sm.CurrencyMult);
        json esc = json::array();
        for (const auto* m : modes.escalation.active)
            if (m != nullptr) esc.push_back(m->ID);
        if (!esc.empty()) mods["escalations"] = std::move(esc);
        const rogueState& rogue = modes.rogue;
        // Roguelike values are read only while an encounter configuration is present, so leftovers
        // in that state do not reach the report.
        const bool rogueCfg = rogue.hasEncounterCfg;
        json relics = json::array();
        if (rogueCfg)
            for (const std::string& id : rogue.relics) relics.push_back(id);
        const double rogueDifficulty = rogueCfg ? rogue.difficulty : 0;
        // The currency factor alone does not bring the object in.
        const bool any = !mods.empty() || !relics.empty() || rogueDifficulty != 0;
        if (!relics.empty()) mods["rogue_relics"] = std::move(relics);
        if (rogueDifficulty != 0) mods["rogue_difficulty"] = rogueDifficulty;
        // Written only beside another modifier. A currency factor of 1.5 with no relics, no
        // difficulty, no escalations and neutral stars leaves run_mods out; add one relic and both
        // appear.
        if (rogueCfg && rogue.currencyMult != 0 && any) mods["rogue_currency_mult"] = rogue.currencyMult;
        if (any) doc["run_mods"] = std::move(mods);
    }
    // The level index counts from 0, so index 2 of 5 levels reads as 3/5.
    if (w.gameMode == ModeGauntlet && modes.gauntletDef)
        doc["gauntlet"] = Sprintf("%s %d/%d", modes.gauntletDef->Name, modes.gauntletLevelIndex + 1,
                                  modes.gauntletDef->Levels.size());
    // Goes by whether a co-op report exists, not by the mode; without one the coop key is missing.
    if (const auto c = coopStateReportOf(s.view())) {
        json j;
        j["operation"] = c->operation;
        j["phase"] = c->phase;
        j["phase_name"] = c->phaseName;
        j["resonance"] = c->resonance;
        j["handoff_setups"] = c->handoffSetups;
        j["handoff_finishes"] = c->handoffFinishes;
        json links = json::array();
        for (const coopLinkReport& l : c->links)
            links.push_back(json{{"id", l.id}, {"towers", {l.a, l.b}}, {"owners", {l.ownerA, l.ownerB}}});
        j["links"] = std::move(links);
        if (c->switchyard)
            j["switchyard"] = json{{"panel_open", c->panelOpen}, {"choices", c->choices}, {"charges", c->charges},
                                   {"gate_revisions", c->gateRevisions}};
        if (c->ended) j["result_card"] = json{{"title", c->cardTitle}, {"status", c->cardStatus}, {"medals", c->cardMedals}};
        doc["coop"] = std::move(j);
    }
    doc["wave"] = waves.waveMgr.WaveNumber;
    doc["total_waves"] = waves.waves.size();
    doc["wave_active"] = waves.waveMgr.isActive;
    doc["lives"] = w.lives;
    doc["currency"] = w.currency;
    doc["score"] = w.score;
    doc["game_speed"] = shell.gameSpeed;
    doc["game_speed_index"] = shell.gameSpeedIndex;
    doc["sim_frozen"] = w.mcpFrozen;
    doc["sim_tick"] = uint32_t(w.replayTick);
    // Asked once, so the flag and the overlay id below it cannot disagree.
    bool blocking = overlayBlocking();
    doc["overlay_blocking"] = blocking;
    if (blocking && !s.ariaView().aria.overlayID.empty()) doc["overlay_id"] = s.ariaView().aria.overlayID;
    doc["play_time_sec"] = shell.gamePlayTime;
    doc["seed"] = w.simRNGSeed;
    doc["perf_test_run"] = dev.devConsolePerfTest;
    {
        json slots = json::array();
        for (size_t i = 0; i < s.ariaView().aria.abilities.size(); ++i) {
            const ARIAAbility& a = s.ariaView().aria.abilities[i];
            if (a.Type == data::ARIAAbilityType::None || a.Def == nullptr) continue;
            json j;
            // The slot is the position in the ability list. Empty slots are skipped without
            // renumbering, so with slots 0 and 2 filled the report says 0 and 2.
            j["slot"] = int64_t(i);
            j["type"] = ariaTypeName(a.Type);
            j["name"] = a.Def->Name;
            if (a.Def->Tier != 0) j["tier"] = a.Def->Tier;
            j["cooldown_sec"] = a.Cooldown;
            if (a.Charges != 0) j["charges"] = a.Charges;
            bool charged = a.IsChargeBased();
            if (charged) j["charge_based"] = true;
            // A charge-based ability is ready with any charge left, whatever its cooldown: one
            // charge with 4 seconds to go is ready. The others wait for the cooldown to reach
            // zero. A spent charge-based ability shows no charges key, but still says charge_based
            // and not ready.
            j["ready"] = charged ? a.Charges > 0 : a.Cooldown <= 0;
            slots.push_back(std::move(j));
        }
        if (!slots.empty()) doc["aria"] = std::move(slots);
    }
    doc["aria_targeting_slot"] = s.ariaView().aria.targetingSlot;
    // A hidden Reprise is treated like none at all, so an agent is not told of an ability that is
    // not on show.
    if (const RepriseState* r = s.repriseView().repriseState; r != nullptr && !r->Hidden)
        doc["reprise"] = json{{"uses_remaining", r->UsesRemaining},
                              {"cooldown_sec", r->Cooldown},
                              {"tier", r->Tier},
                              {"rewind_active", r->RewindActive}};

    json towers = json::array();
    for (const Tower* t : w.towers) {
        const data::TowerDef* d = towerDef(t);
        json j;
        j["id"] = t->ID;
        // A tower without a definition keeps its row with an empty type, whereas the match
        // result's counts skip it.
        j["type"] = d != nullptr ? d->ID : std::string();
        j["x"] = t->Pos.X;
        j["y"] = t->Pos.Y;
        j["level"] = t->Level;
        j["xp_level"] = t->XPLevel;
        // Missing when upgradePrice gives 0, as for a tower at level 3, a corrupted one, or one at
        // the custom cap.
        if (int64_t c = upgradePrice(*t); c != 0) j["upgrade_cost"] = c;
        j["damage"] = t->TotalDamage;
        j["kills"] = t->TotalKills;
        // Values outside 1 to 58 get no mode key, so TowerModeString is asked only about that
        // range.
        if (t->ActiveMode >= 1 && t->ActiveMode <= 58) j["mode"] = std::string(TowerModeString(t->ActiveMode));
        if (auto l = targetingLabel(int64_t(t->TargetingOverride)); !l.empty()) j["targeting"] = l;
        if (t->UltUnlocked) j["ult_unlocked"] = true;
        if (t->UltReady) j["ult_ready"] = true;
        if (IsCorrupted(*t)) j["corrupted"] = true;
        if (w.gameMode == ModeCoop) {
            j["owner"] = t->OwnerID;
            // What the seats' links and suites' link techniques make of it.
            if (t->CoopLinkDamageMult != 1 || t->CoopLinkRangeMult != 1 || t->CoopLinkFireRateMult != 1)
                j["link_mult"] = json{{"damage", t->CoopLinkDamageMult},
                                      {"range", t->CoopLinkRangeMult},
                                      {"fire_rate", t->CoopLinkFireRateMult}};
        }
        towers.push_back(std::move(j));
    }
    doc["towers"] = std::move(towers);
    // The maze's grid and the cells each spawn's route walks, spawn and core included.
    if (const maze::MazeGrid* g = w.enemySide.maze.grid.get(); g != nullptr) {
        json routes = json::array();
        // Stops at the smaller of the spawn count and the number of paths, so a spawn count larger
        // than the path list cannot read past its end.
        for (int64_t r = 0; r < w.enemySide.maze.numSpawnPaths && r < int64_t(w.paths.size()); ++r)
            routes.push_back(int64_t(w.paths[size_t(r)].size()));
        doc["maze"] = json{{"map", w.enemySide.maze.mapDef.ID},
                           {"name", w.enemySide.maze.mapDef.Name},
                           {"cols", g->Cols},
                           {"rows", g->Rows},
                           {"origin", json::array({g->OriginX, g->OriginY})},
                           {"cell_size", g->CellSize},
                           {"endless", w.mazeEndless},
                           {"route_cells", std::move(routes)}};
    }

    json synergies = json::array();
    for (const activeSynergy& a : w.towerSide.synergy.records) {
        // Records without a definition have no id or name to show and are skipped.
        if (a.Def == nullptr) continue;
        json j;
        j["id"] = a.Def->ID;
        j["name"] = a.Def->Name;
        if (a.IsPlus) j["plus"] = true;
        j["towers"] = a.count;
        synergies.push_back(std::move(j));
    }
    if (!synergies.empty()) doc["synergies"] = std::move(synergies);

    int64_t wave = waves.waveMgr.WaveNumber;
    // The wave number serves here as an index from 0. At 2 the third entry is shown as next; once
    // it equals the number of waves nothing is left and the key is dropped. The lower bound is
    // tested before the cast, which would turn a negative number into a huge index.
    if (wave >= 0 && wave < int64_t(waves.waves.size()) && !waves.waves[size_t(wave)].Spawns.empty()) {
        json next = json::array();
        for (const auto& g : waves.waves[size_t(wave)].Spawns) next.push_back(json{{"type", g.EnemyID}, {"count", g.Count}});
        doc["next_wave"] = std::move(next);
    }
    if (const Enemy* b = w.bossActive; b != nullptr && b->Def != nullptr) {
        json j;
        // Falls back to the ordinary enemy name when the definition has no separate boss name.
        j["name"] = b->Def->BossName.empty() ? b->Def->Name : b->Def->BossName;
        j["type"] = b->Def->ID;
        j["health"] = b->HP;
        j["max_health"] = b->MaxHP;
        if (waves.bossEntrance) j["entrance_cinematic"] = true;
        if (s.presentation().bossDeathAnimation) j["death_cinematic"] = true;
        doc["boss"] = std::move(j);
    }
    // Needs the mode as well as a definition, so one still held in another mode is not reported.
    if (w.gameMode == ModeChallenge && modes.challenge.def) {
        json j;
        j["id"] = modes.challenge.def->ID;
        j["all_objectives_met"] = s.AllChallengeObjectivesMet();
        json objs = json::array();
        for (const auto& o : s.GetChallengeObjectiveStatuses()) objs.push_back(json{{"label", o.Label}, {"met", o.Completed}});
        j["objectives"] = std::move(objs);
        doc["challenge"] = std::move(j);
    }
    doc["enemy_count"] = w.enemies.size();
    std::map<std::string, int64_t> byType;
    // Enemies without a definition are in enemy_count but not here, so these counts can add up to
    // less than the total.
    for (const Enemy* e : w.enemies)
        if (e->Def != nullptr) ++byType[e->Def->ID];
    // Written even for an empty field, as an empty object, so readers can rely on the key and its
    // kind.
    doc["enemies_by_type"] = byType.empty() ? json::object() : json(byType);
    if (includeEnemies && !w.enemies.empty()) {
        json list = json::array();
        // Raised to at least 1 before the cast: a limit of 0 or -5 lists one enemy, where a bare
        // cast of -5 would become a huge number and list them all. A limit of 500 with 12 enemies
        // gives 12. The first ones in the world's own order are taken, with no sorting by distance
        // or health.
        size_t n = std::min(w.enemies.size(), size_t(std::max<int64_t>(1, maxEnemies)));
        for (size_t i = 0; i < n; ++i) {
            const Enemy* e = w.enemies[i];
            // The id given is the enemy's Generation, not its place in the list.
            list.push_back(json{{"id", e->Generation},
                                {"type", e->Def != nullptr ? e->Def->ID : std::string()},
                                {"x", e->Pos.X},
                                {"y", e->Pos.Y},
                                {"health", e->HP},
                                {"max_health", e->MaxHP}});
        }
        doc["enemies"] = std::move(list);
    }
    auto enc = encode(doc);
    if (enc.text) return *enc.text;
    // If encoding fails, the caller still gets a small object with the scene and the error text
    // instead of an empty string.
    return Sprintf("{\"scene\":\"gameplay\",\"error\":%q}", enc.err);
}

}  // namespace hw::gameplay::agent
