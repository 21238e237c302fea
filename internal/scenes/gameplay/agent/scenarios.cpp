// Blocker resolution and the scenario registry.
#include "internal/core/format.hpp"
#include "internal/data/levels.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/agent/json.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"

namespace hw::gameplay::agent {

namespace {

// Keeps a fixed set of staged encounters, lists them as JSON, arms one for play, and resolves
// whatever is holding the game up by blocker id. Loading and replaying both go through
// armScenarioEncounter, so layout, waves, caps and economy are set in one place; loading then
// leaves the seed and pending flags on the run state. Resolving turns an id and a choice into a
// submitted command, a flag change or a scene change. Refusals come back as error results carrying
// text for the agent.
Result<std::string> scenariosFail(std::string msg) { return Fail(Error(std::move(msg))); }

WaveDef wave(int64_t n, std::vector<WaveSpawn> spawns) { return WaveDef{n, std::move(spawns), 0}; }

// The last two numbers of each entry are starting currency and lives. A 0 there means no override,
// since armScenarioEncounter sets one only above 0. Empty tower and skill lists leave the roster
// unrestricted.
std::vector<Scenario> buildScenarios() {
    std::vector<Scenario> out;
    // The only entry with a whitelist: pulse alone may be built, with three damage skills named
    // for it. Its second wave mixes 30 swarm and 5 basic, 35 spawns in all.
    out.push_back({"pierce_swarm_v1",
                   "Pulse-only vs dense swarm waves on the L5 layout, damage path tiers 1-3 whitelisted — pair with "
                   "start_combat_trace to verify per-hit pierce attribution.",
                   5,
                   {wave(1, {{"swarm", 20, 0.35, 0}}), wave(2, {{"swarm", 30, 0.25, 0}, {"basic", 5, 1.0, 3.0}})},
                   {"pulse"},
                   {{"pulse", {"pulse_dmg_1", "pulse_dmg_2", "pulse_dmg_3"}}},
                   500,
                   0});
    out.push_back({"tank_wall_v1",
                   "Unrestricted roster vs slow tank columns on the L5 layout — armor-mitigation testbed (inspect_enemy "
                   "shows armor; combat trace shows post-mitigation amounts).",
                   5,
                   {wave(1, {{"tank", 6, 1.5, 0}}), wave(2, {{"tank", 10, 1.0, 0}, {"swarm", 15, 0.3, 4.0}})},
                   {},
                   {},
                   800,
                   0});
    out.push_back({"trailer_crossfire_v1",
                   "Trailer capture fixture: layered ground/air swarm on the L12 switchback layout, with a full roster "
                   "and enough economy to stage colorful crossfire.",
                   12,
                   {wave(1, {{"swarm", 28, 0.18, 0}, {"fast", 12, 0.38, 1.0}, {"flying", 10, 0.5, 2.0}}),
                    wave(2, {{"shielded", 10, 0.55, 0}, {"tank", 6, 1.0, 0}, {"swarm", 24, 0.2, 1.5}})},
                   {},
                   {},
                   2500,
                   20});
    // A high base level relies on that level existing: with fewer than 75 levels, the layout used
    // is level 1's.
    out.push_back({"trailer_omega_v1",
                   "Trailer capture fixture: OMEGA-CORE and a mixed final-wave escort on the L75 five-core layout for "
                   "the trailer climax.",
                   75,
                   {wave(1, {{"boss_omegacore", 1, 0, 0},
                             {"shielded", 10, 0.45, 0.8},
                             {"spawner", 6, 0.9, 1.8},
                             {"flying", 12, 0.35, 2.2},
                             {"swarm", 30, 0.16, 3.0}})},
                   {},
                   {},
                   4500,
                   20});
    out.push_back({"trailer_storm_v1",
                   "Trailer capture fixture: STORM-WING with an air escort on the L55 layout, tuned for missile, Tesla, "
                   "and ARIA VFX coverage.",
                   55,
                   {wave(1, {{"boss_stormwing", 1, 0, 0}, {"flying", 16, 0.3, 1.0}, {"harrier", 10, 0.45, 2.0}})},
                   {},
                   {},
                   3500,
                   20});
    out.push_back({"trailer_titan_v1",
                   "Trailer capture fixture: TITAN-X and its escort on the L30 layout, isolated to one fast, repeatable "
                   "boss entrance and combat beat.",
                   30,
                   {wave(1, {{"boss_titanx", 1, 0, 0}, {"tank", 8, 0.75, 1.5}, {"swarm", 24, 0.2, 2.5}})},
                   {},
                   {},
                   3200,
                   20});
    return out;
}

}  // namespace

const std::vector<Scenario>& scenarios() {
    // Built once, on the first call, and const from then on, so pointers into it stay valid until
    // the program exits.
    static const std::vector<Scenario> registry = buildScenarios();
    return registry;
}

// Matches the id exactly and returns a pointer into the shared registry, which the caller must not
// free. An unknown id gives null, and with duplicate ids the earlier entry would win.
const Scenario* findScenario(std::string_view id) {
    for (const Scenario& sc : scenarios())
        if (sc.ID == id) return &sc;
    return nullptr;
}

// Waves and allowed towers are given as counts, not lists: pierce_swarm_v1 reports 2 and 1. An
// allowed_towers of 0 means unrestricted, not that nothing can be built.
std::string Agent::MCPScenariosJSON() {
    json list = json::array();
    for (const Scenario& sc : scenarios())
        list.push_back(json{{"id", sc.ID},
                            {"desc", sc.Desc},
                            {"base_level", sc.BaseLevel},
                            {"waves", sc.Waves.size()},
                            {"allowed_towers", sc.AllowedTowers.size()}});
    return encodeOrError(list);
}

// The scenario's layout, waves, caps and economy for the next entry.
void Agent::armScenarioEncounter(const Scenario& sc, int64_t layoutLevel) {
    // The layout level is used as given, so callers settle the fallback to an existing level
    // first.
    s.SetCustomLevel(data::GetLevel(layoutLevel), sc.Waves);
    auto& custom = s.modes().custom;
    custom.allowedTowers = sc.AllowedTowers;
    // A cap of 3 takes nothing away: upgradable already stops a tower at level 3 by itself.
    custom.maxUpgrade = 3;
    custom.maxSkillTier = 5;
    // Cleared first because emplace keeps an existing key: a skill list left by an earlier
    // scenario would otherwise win over this one for the same tower.
    custom.allowedSkills.clear();
    for (const auto& [tower, skills] : sc.AllowedSkills) custom.allowedSkills.emplace(tower, skills);
    auto& dev = s.run();
    // Both overrides are reset before the test. Without that, loading trailer_crossfire_v1 with 20
    // lives and then pierce_swarm_v1 with 0 would carry the 20 over.
    dev.devCurrencyOverride.reset();
    if (sc.Currency > 0) dev.devCurrencyOverride = sc.Currency;
    dev.devLivesOverride.reset();
    if (sc.Lives > 0) dev.devLivesOverride = sc.Lives;
}

// A replay recorded in a scenario plays on that scenario's encounter, rebuilt
// from the registry during the entry that plays it.
bool Agent::ApplyReplayScenario(std::string_view id) {
    const Scenario* sc = findScenario(id);
    // Nothing has been touched yet, so false means the encounter is as it was.
    if (sc == nullptr) return false;
    armScenarioEncounter(*sc, sc->BaseLevel <= data::TotalLevels() ? sc->BaseLevel : 1);
    return true;
}

// Makes its checks before the first change to the scene, so a refused load leaves the current game
// alone. Unlike ApplyReplayScenario, it also sets mode, level, difficulty, seed and the pending
// flags.
Text Agent::MCPLoadScenario(const std::string& id, int64_t seed, bool startFrozen) {
    if (networkGuard()) return scenariosFail(std::string(networkedRefusal));
    const Scenario* sc = findScenario(id);
    if (sc == nullptr) {
        std::string ids;
        for (const Scenario& x : scenarios()) ids += (ids.empty() ? "" : ", ") + x.ID;
        return scenariosFail(Sprintf("unknown scenario %q — available: %s (see internal/scenes/gameplay/mcp_scenarios to add one)",
                            id, ids));
    }
    int64_t layoutLevel = sc->BaseLevel <= data::TotalLevels() ? sc->BaseLevel : 1;
    // After the fallback this catches a base level below 1, or a game with no levels at all: with
    // a total of 0, base level 5 becomes 1, and 1 > 0 is refused.
    if (layoutLevel > data::TotalLevels() || layoutLevel < 1)
        return scenariosFail(Sprintf("scenario %q references missing base level %d", id, sc->BaseLevel));
    s.SetMode(ModeCustom);
    s.SetLevel(sc->BaseLevel);
    armScenarioEncounter(*sc, layoutLevel);
    s.SetDifficulty(1);
    auto& dev = s.run();
    // Seed 0 is stored as it is and reported below as random; any other value is reported as
    // deterministic.
    dev.mcpForcedSeed = seed;
    dev.perfTestPending = true;
    dev.mcpStartFrozenPending = startFrozen;
    dev.mcpScenarioIDPending = id;
    resetLeftovers();
    std::string seedText = seed == 0 ? std::string("random seed") : Sprintf("seed %d (deterministic)", seed);
    return Sprintf("scenario %q armed on the L%d layout (%d exact waves, %s, hermetic) — scene fades in over ~0.6s", id,
                   sc->BaseLevel, sc->Waves.size(), seedText);
}

// Takes ids that mcpBlockers hands out. The branches that act here first confirm their blocker is
// up, so a stale id is refused instead of acting on something else.
Text Agent::MCPResolveBlocker(const std::string& id, const std::string& choice) {
    if (networkGuard()) return scenariosFail(std::string(networkedRefusal));
    auto& modes = s.modes();
    if (id == "aria_transmission") return MCPPressContinue();
    if (id == "crescendo_choice") {
        if (!modes.crescendo.choiceUI) return scenariosFail("no crescendo choice is active");
        int64_t answer = 0;
        // An empty choice counts as trust, so a caller that must refuse has to say so. The
        // starting 0 is never submitted, as other text returns an error.
        if (choice.empty() || choice == "1" || choice == "trust") answer = 1;
        else if (choice == "2" || choice == "refuse") answer = 2;
        else return scenariosFail(Sprintf("crescendo choice must be 'trust' or 'refuse', got %q", choice));
        // Submitted as a player's click. If the command is turned down, its own refusal text is
        // what the agent reads.
        if (commandOutcome out = submitCommand(s.commands(), indexCommand(commandKind::crescendoAnswer, answer), playerClick); !out)
            return scenariosFail(*out.refusal);
        return std::string(answer == 1 ? "crescendo choice made: trust" : "crescendo choice made: refuse");
    }
    if (id == "escalation_pick") {
        if (!modes.escalation.picking) return scenariosFail("no escalation pick is active");
        for (int64_t i = 0; i < 3; ++i) {
            const auto* m = modes.escalation.choices[size_t(i)];
            // An empty slot is skipped but keeps its number: with the middle slot empty, '3' still
            // picks the third modifier and sends index 2, while '2' matches nothing and ends in
            // the error below.
            if (m == nullptr) continue;
            if (m->Name == choice || Sprintf("%d", i + 1) == choice) {
                // Copied before the command runs, so the reply does not depend on what the pick
                // does to the choices.
                std::string name = m->Name;
                if (commandOutcome out = submitCommand(s.commands(), indexCommand(commandKind::escalationPick, i), playerClick); !out)
                    return scenariosFail(*out.refusal);
                return Sprintf("escalation modifier applied: %s", name);
            }
        }
        return scenariosFail(Sprintf("unknown escalation choice %q — get_state blockers lists the options (or use '1'-'3')", choice));
    }
    if (id == "enemy_intro") {
        auto& intro = s.world().enemySide.intro;
        if (!intro.active) return scenariosFail("no enemy intro is active");
        // Only raises the flag. The active flag is not cleared here, and mcpBlockers goes by that
        // one, so the intro can still be listed right after this call.
        intro.dismissed = true;
        return std::string("enemy intro dismissed (game speed restored)");
    }
    if (id == "synergy_badge") {
        auto& badge = s.world().towerSide.synergy.badge;
        if (!badge.active) return scenariosFail("no synergy discovery card is active");
        badge.dismissing = true;
        badge.fadeOut = 0;
        return std::string("synergy discovery dismissed — step a few ticks for the fade-out");
    }
    if (id == "reprise_prompt") {
        if (!s.repriseView().reprisePromptActive) return scenariosFail("the Reprise intro prompt is not active");
        // The choice is not read: the prompt has one listed answer, and index 0 accepts it.
        if (commandOutcome out = submitCommand(s.commands(), indexCommand(commandKind::repriseAnswer, 0), playerClick); !out)
            return scenariosFail(*out.refusal);
        return std::string("Reprise intro accepted — rewind started (auto-resolves; step_ticks)");
    }
    // Refused without looking whether one is running, since only simulated time ends these.
    if (id == "boss_entrance" || id == "boss_death" || id == "reprise_rewind")
        return scenariosFail(Sprintf("%s auto-resolves — advance the sim with step_ticks", id));
    if (id == "endscreen") {
        if (s.State() != StateVictory && s.State() != StateDefeat) return scenariosFail("no endscreen is active");
        // A roguelike fight's only way out is its own button, which settles
        // the fight: an empty choice takes it.
        if (s.world().gameMode == ModeRoguelike) {
            std::string names;
            for (const auto& a : endScreenAvailableActions(s.levelEnd())) {
                const std::string name = endScreenChoiceName(a.Label);
                // An empty choice takes the first action on offer. Otherwise the names gather as
                // the loop goes, so the error after it can list the full set.
                if (name == choice || choice.empty()) {
                    if (!performEndScreenAction(s.levelEnd(), a.ID))
                        return scenariosFail(Sprintf("the end screen's %s is not available", name));
                    return Sprintf("end screen: %s", name);
                }
                names += (names.empty() ? "" : ", ") + name;
            }
            return scenariosFail(Sprintf("the end screen offers %s, got %q", names, choice));
        }
        if (auto* g = s.host().game) g->SetScene(2);
        return std::string("left the endscreen to stage select");
    }
    if (id == "pause_menu") {
        auto& pres = s.presentation();
        if (!pres.pauseMenuOpen) return scenariosFail("the pause menu is not open");
        // Closed before the resume is tried. If resuming is refused, the menu stays closed and the
        // reply is still a success that gives the reason.
        pres.pauseMenuOpen = false;
        auto r = MCPSetPaused(false);
        if (r) return std::string("pause menu closed and sim resumed");
        return "pause menu closed (sim still paused: " + r.error().Message() + ")";
    }
    return scenariosFail(Sprintf("unknown blocker id %q — get_state's blockers list has the active ids", id));
}

}  // namespace hw::gameplay::agent
