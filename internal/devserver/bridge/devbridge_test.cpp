/*
 * Drives an MCPBridge over a real game::Game from the caller's side and compares its answers word
 * for word. In most tests an operation starts on a second thread and queues a command, the test
 * thread plays the game loop by calling Pump, and the answer comes back as a Text. Operations
 * called straight from the test thread have to answer without a Pump, since nobody is pumping
 * then. The fixture's game, bridge, console and two empty scenes are the shared state, with scenes
 * handed over by pointer. The bridge is closed before the game it was built on is destroyed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "fork/drovik/keys.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/synergies.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/devserver/bridge/audio.hpp"
#include "internal/devserver/bridge/bridge.hpp"
#include "internal/devserver/bridge/input.hpp"
#include "internal/devserver/bridge/replays.hpp"
#include "internal/devserver/bridge/still_engine.hpp"
#include "internal/game/layout.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"

namespace hw::devbridge {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

using fakeEngine = stillEngine;

// Does nothing and succeeds at each update, so a test can make any scene ID current without
// content. It has no agent surface, which is why GameplayGuardsAndTableReads can register one as
// the gameplay scene and see the bridge refuse it.
class plainScene : public game::Scene {
public:
    void Draw(drovik::Image*) override {}
    void OnEnter() override {}
    void OnExit() override {}
    Result<void> Update() override { return Ok(); }
};

// A gameplay scene whose agent surface records what it was asked.
class agentScene final : public plainScene, public GameplayAgent {
public:
    // Holds the answer of the latest recorded call. A test reads it when the bridge's own answer
    // does not show which method was reached, as after LoadReplay, where "armed" proves that
    // MCPArmReplay ran.
    std::string last;
    // The surface mixes methods that can fail, which return Text, with methods that return a plain
    // string. rec and str do the same recording for these two return types.
    Text rec(std::string s) {
        last = s;
        return s;
    }
    std::string str(std::string s) {
        last = s;
        return s;
    }
    Text MCPActivateARIA(int64_t) override { return rec("aria"); }
    Text MCPActivateReprise() override { return rec("reprise"); }
    Text MCPActivateUltimate(uint32_t) override { return rec("ultimate"); }
    Text MCPAdvanceUntil(const std::string& c, int64_t m) override { return rec("advance " + c + std::to_string(m)); }
    Text MCPAriaTarget(double, double) override { return rec("target"); }
    std::string MCPArmReplay(const std::vector<std::uint8_t>&) override { return str("armed"); }
    std::string MCPCombatTraceJSON(int64_t, int64_t) override { return str("{}"); }
    Text MCPCycleTowerMode(uint32_t) override { return rec("cycle"); }
    std::string MCPEventsJSON(int64_t, int64_t, int64_t, bool) override { return str("{\"events\":[]}"); }
    Text MCPExportReplay(const std::string&) override { return rec("export"); }
    Text MCPInspectEnemyJSON(uint64_t) override { return rec("enemy"); }
    Text MCPInspectTowerJSON(uint32_t) override { return rec("tower"); }
    Text MCPLoadScenario(const std::string& id, int64_t, bool) override {
        // Fails before rec, so an unknown scenario leaves last as it was.
        if (id == "nope") return Fail(Error("unknown scenario \"nope\""));
        return rec("scenario " + id);
    }
    std::string MCPPerfJSON() override { return str("{}"); }
    Text MCPPlaceTower(const std::string& id, double, double) override { return rec("place " + id); }
    std::string MCPPlacementMapJSON(double) override { return str("{}"); }
    Text MCPPrepareLevel(int64_t level, const std::string& mode, int64_t seed, int64_t currency, int64_t lives,
                         int64_t wave, int64_t diff, bool skip, bool rec_, bool frozen) override {
        // Writes the arguments in the order they arrived, so one swapped or dropped on the way
        // from LoadLevel changes the text. %q puts quotes around the mode, which keeps an empty
        // one visible: prepare 1 "" 42 -1 -1 0 1 true false true. The parameter is called rec_
        // because a plain rec would hide the method called here.
        return rec(Sprintf("prepare %d %q %d %d %d %d %d %t %t %t", level, mode, seed, currency, lives, wave, diff, skip,
                           rec_, frozen));
    }
    Text MCPPressContinue() override { return rec("continue"); }
    std::string MCPReplayStatusJSON() override { return str("{}"); }
    Text MCPResolveBlocker(const std::string&, const std::string&) override { return rec("blocker"); }
    std::string MCPScenariosJSON() override { return str("[\"s1\"]"); }
    Text MCPSellTower(uint32_t) override { return rec("sell"); }
    std::string MCPSetCaptureMode(bool) override { return str("capture"); }
    std::string MCPSetCleanCapture(bool) override { return str("clean"); }
    std::string MCPSetFrozen(bool f) override { return str(f ? "frozen" : "realtime"); }
    Text MCPSetGameSpeed(int64_t) override { return rec("speed"); }
    Text MCPSetPaused(bool) override { return rec("paused"); }
    Text MCPSetTargeting(uint32_t, const std::string&, int64_t) override { return rec("targeting"); }
    Text MCPShowTransmission(const std::string&, const std::string&) override { return rec("transmission"); }
    std::string MCPStartCombatTrace(uint32_t, uint64_t) override { return str("trace"); }
    Text MCPStartWave() override { return rec("wave"); }
    std::string MCPStateDigest() override { return str("abc123"); }
    std::string MCPStateDigestRows() override { return str("rows"); }
    // Echoes the limit it was given, so StateJSON(bg, false, 50) shows {"max":50} and a test can
    // tell that the caller's number came through.
    std::string MCPStateJSON(bool, int64_t m) override { return str("{\"max\":" + std::to_string(m) + "}"); }
    Text MCPStep(int64_t t) override { return rec("step " + std::to_string(t)); }
    std::string MCPStopCombatTrace() override { return str("stopped"); }
    Text MCPUndoTower() override { return rec("undo"); }
    Text MCPUpgradeTower(uint32_t) override { return rec("upgrade"); }
};

// Members are destroyed in reverse order, but TearDown resets the game by hand before that. The
// bridge must therefore be closed there and not be left to its destructor.
struct BridgeFixture : ::testing::Test {
    // One folder per process: the test runner runs this fixture's tests side by side.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hw_devbridge_test_" + std::to_string(::getpid()));
    std::unique_ptr<game::Game> game;
    devconsole::Console console;
    std::unique_ptr<MCPBridge> bridge;
    plainScene menu, credits;

    // Runs once before the suite's first test, ahead of any SetUp. The tests read the content
    // tables directly as well as through the bridge, so the tables must be filled by then.
    static void SetUpTestSuite() { data::Init(); }

    void SetUp() override {
        // Each test starts from empty folders: a save or replay left by an earlier test of this
        // process, or by a dead process with the same id, would change the listings and the
        // profile. The mcp subfolder is made here because tests write recordings straight into it.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "replays" / "mcp");
        game = std::make_unique<game::Game>(stillGameOptions((dir / "save").string()));
        bridge = std::make_unique<MCPBridge>(*game, &console);
        bridge->SetReplaysDir((dir / "replays").string());
        game->SetAgentBridge(bridge.get());
        game->RegisterScene(game::SceneMainMenu, &menu);
        game->RegisterScene(game::SceneCredits, &credits);
        for (int i = 0; i < 4; ++i) game->Draw(nullptr);  // the start-up gate
        enter(game::SceneMainMenu);
    }
    void TearDown() override {
        // The bridge holds commands that work on the game, so it stops first.
        // FullQueueAndUnfinishedCommandsTimeOut has already closed it by now, so Close must bear a
        // second call. The folder goes last, once the game and its save manager no longer use it.
        bridge->Close();
        game.reset();
        std::filesystem::remove_all(dir);
    }
    void enter(game::SceneID id) {
        // SetScene merely queues the switch; updates carry it out. The loop goes on until nothing
        // is queued and the wanted scene is current, for at most 20 updates, so a switch that
        // never completes cannot hang the test. ASSERT_TRUE returns from this helper alone and
        // needs it to return void.
        game->SetScene(id);
        for (int i = 0; i < 20 && (game->QueuedScene() || game->CurrentSceneID() != id); ++i) ASSERT_TRUE(game->Update());
    }
    // Runs an operation on a caller thread while this thread is the game loop.
    template <class F>
    auto onCaller(F f) {
        // The async policy is required. A deferred task would start only inside get(), on this
        // very thread, where nobody would be left to pump the command it waits for. The loop pumps
        // about once a millisecond for up to 2000 rounds, and get() then blocks until the
        // operation ends by itself. How many pumps happen depends on timing, so no test may rely
        // on an exact tick count.
        auto fut = std::async(std::launch::async, f);
        for (int i = 0; i < 2000 && fut.wait_for(1ms) != std::future_status::ready; ++i) bridge->Pump();
        return fut.get();
    }
    // The state's leading frame and tick counts are checked on their own.
    std::string text(const devmcp::Text& t) {
        // Failures become "ERR " plus the message, so one string can state the wanted outcome of
        // either kind.
        if (!t) return "ERR " + t.error().Message();
        // The counts differ from run to run, so they are cut from the front:
        // {"frame":6,"tick":9,"scene":"credits"} becomes {"scene":"credits"}. The anchor keeps the
        // same fields deeper in the answer untouched, and text without the counts passes through
        // unchanged.
        static const std::regex counters(R"(^\{"frame":\d+,"tick":\d+,?)");
        return std::regex_replace(*t, counters, "{", std::regex_constants::format_first_only);
    }
};

// Carries no deadline of its own. Tests about waiting derive a bounded context from it with
// WithTimeout.
const Context bg = Context::Background();

TEST_F(BridgeFixture, FullQueueAndUnfinishedCommandsTimeOut) {
    // Counts the commands that really ran, apart from what their callers were told. The callers
    // capture it by reference, so each of them must be finished before this function returns.
    std::atomic<int> ran{0};
    std::vector<std::future<Result<void>>> callers;
    for (int i = 0; i < 64; ++i)
        callers.push_back(std::async(std::launch::async, [&] { return bridge->runOnLoop(bg, [&] { ++ran; }); }));
    // The queue fills; the 65th caller waits for room until its deadline.
    for (int i = 0; i < 5000 && bridge->queuedCommands() < 64; ++i) std::this_thread::sleep_for(1ms);
    // Nobody pumps during these 50ms, so no place comes free. The message says the command was not
    // accepted, unlike the later case, where a command did get into the queue but was not run in
    // time.
    auto full = bridge->runOnLoop(bg.WithTimeout(50ms), [] {});
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().Message(),
              "game loop is not accepting commands (is the game running?): context deadline exceeded");
    // One Pump has to drain all 64 commands. No other follows before the callers are joined, so a
    // Pump that ran just some of them would leave the others waiting.
    bridge->Pump();
    for (auto& c : callers) EXPECT_TRUE(c.get());
    EXPECT_EQ(ran.load(), 64);

    // A caller that gives up leaves its result slot to the command.
    auto late = bridge->StateJSON(bg.WithTimeout(30ms), false, 50);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().Message(), "game loop did not finish the command in time: context deadline exceeded");
    bridge->Pump();  // the command still runs, writing only what it owns

    // Closing must turn new commands away at once. The next call has no deadline and no one
    // pumping, so it would hang if it waited for room or for a result.
    bridge->Close();
    auto closed = bridge->runOnLoop(bg, [] {});
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().Message(),
              "game loop is not accepting commands (is the game running?): the game loop has shut down");
}

// A command that fails on the loop still finishes its caller's wait.
TEST_F(BridgeFixture, AFailingCommandStillAnswersItsCaller) {
    auto caller = std::async(std::launch::async, [&] {
        // The 10s deadline is longer than the 5s wait below on purpose. If the caller were freed
        // by its own deadline, the wait would run out first, so being ready in time proves that
        // the failing command released it.
        return bridge->runOnLoop(bg.WithTimeout(10s), [] { throw std::runtime_error("boom"); });
    });
    for (int i = 0; i < 5000 && bridge->queuedCommands() < 1; ++i) std::this_thread::sleep_for(1ms);
    // The exception travels out of Pump to whoever runs the loop. The caller gets a success all
    // the same, because its result says that the command finished and not how.
    EXPECT_THROW(bridge->Pump(), std::runtime_error);
    ASSERT_EQ(caller.wait_for(5s), std::future_status::ready) << "the caller was left waiting";
    EXPECT_TRUE(caller.get());
}

// A client waits for frames through the state's counts, with no capture:
// the frames the host drew and the ticks the bridge was pumped.
TEST_F(BridgeFixture, TheStateLeadsWithTheFrameAndTickCounts) {
    auto counts = [&] {
        auto t = onCaller([&] { return bridge->StateJSON(bg, false, 50); });
        EXPECT_TRUE(t);
        auto j = nlohmann::json::parse(t ? *t : "{}");
        EXPECT_EQ(j.value("scene", ""), "main_menu");
        return std::pair{j.value("frame", int64_t{-1}), j.value("tick", int64_t{-1})};
    };
    const auto [f0, t0] = counts();
    // Compared with DrawCount and not a fixed number, since SetUp has drawn frames already. Frames
    // can be checked exactly because only this thread draws: two more draws give f0 + 2. Ticks can
    // only be checked for growth, as onCaller pumps a varying number of times.
    EXPECT_EQ(f0, game->DrawCount());
    game->Draw(nullptr);
    game->Draw(nullptr);
    const auto [f1, t1] = counts();
    EXPECT_EQ(f1, f0 + 2);
    EXPECT_GT(t1, t0);
}

TEST_F(BridgeFixture, MenuAnswersWithoutAGameplayScene) {
    struct Case {
        const char* name;
        // Held as a function so that the loop below can run each operation on a caller thread. The
        // lambdas capture the fixture, and each case runs against the state the earlier ones left.
        std::function<devmcp::Text()> op;
        std::string want;
    };
    const std::string notGameplay =
        "ERR not in the gameplay scene (current: main_menu) — use load_level or exec_console to enter one";
    // The answers show three ways to refuse. Actions fail as errors, which text() marks with ERR;
    // events, digests and audio succeed with the problem written in their text; console commands
    // return whatever the console printed. The state case comes after the refused load_level, so
    // its "transitioning":false also shows that no switch was left queued. "Mid" and "Towers" fail
    // because these names are matched with their case, and an empty replay list is written as
    // null, not [].
    const Case cases[] = {
        {"start_wave", [&] { return bridge->StartWave(bg); }, notGameplay},
        {"step_ticks", [&] { return bridge->StepTicks(bg, 10); }, notGameplay},
        {"time mode", [&] { return bridge->SetTimeMode(bg, true); }, notGameplay},
        {"events", [&] { return bridge->Events(bg, 0, 0, 0, false); }, R"({"error":"gameplay scene not registered"})"},
        {"digest", [&] { return bridge->StateDigest(bg); }, R"({"error":"gameplay scene not registered"})"},
        {"rows", [&] { return bridge->StateDigestRows(bg); }, "error: gameplay scene not registered"},
        {"inspect", [&] { return bridge->InspectTower(bg, 1); }, "ERR gameplay scene not registered"},
        {"load_level", [&] { return bridge->LoadLevel(bg, 1, "", 42, -1, -1, 0, 1, true, false, true); },
         "ERR gameplay scene not registered"},
        {"state",
         [&] { return bridge->StateJSON(bg, false, 50); },
         R"({"scene":"main_menu","transitioning":false,"note":"gameplay state is available once a level is loaded (load_level / exec_console); menus are driven with click/press_key + screenshots"})"},
        {"ui", [&] { return bridge->UIState(bg); },
         R"({"scene":"main_menu","hint":"scene exposes no UI items yet; drive with screenshot + click/press_key"})"},
        {"rogue", [&] { return bridge->RogueEnterNode(bg, 1); },
         "ERR not in the rogue scene (current: main_menu) — launch a run via exec_console 'rogue map' or the "
         "stage-select UI"},
        {"console unknown", [&] { return bridge->ExecConsole(bg, "frob"); }, "unknown command: frob (try 'help')"},
        {"console silent", [&] { return bridge->ExecConsole(bg, "clear"); }, "(command produced no output)"},
        {"console list", [&] { return bridge->ExecConsole(bg, "list"); },
         "no towers placed (or active scene has no towers)"},
        {"console edit", [&] { return bridge->ExecConsole(bg, "edit"); },
         "edit unavailable: launch a tutorial / showcase first"},
        {"console save", [&] { return bridge->ExecConsole(bg, "save"); },
         "save failed: no active gameplay scene — launch a tutorial / showcase first, then drag"},
        {"console tutorial", [&] { return bridge->ExecConsole(bg, "tutorial"); },
         "launch failed: gameplay scene not registered"},
        {"console rogues", [&] { return bridge->ExecConsole(bg, "rogues"); }, "rogue scenarios (0):"},
        {"console rogue", [&] { return bridge->ExecConsole(bg, "rogue a"); }, "launch failed: rogue scene not registered"},
        {"audio", [&] { return bridge->AudioStateJSON(bg); }, R"({"error":"audio manager unavailable"})"},
        {"replays", [&] { return bridge->ListReplays(bg); }, "null"},
        {"fixture", [&] { return bridge->LoadProfileFixture(bg, "Mid"); },
         R"(ERR unknown fixture "Mid" — use fresh, mid, complete, or exit)"},
        {"catalog kind", [&] { return bridge->CatalogJSON(bg, "Towers", ""); },
         R"(ERR unknown catalog kind "Towers" — use towers, enemies, synergies, levels, corruptions, or relics (skills: get_skills))"},
        {"catalog relic", [&] { return bridge->CatalogJSON(bg, "relics", "nope"); }, R"(ERR unknown relic "nope")"},
        {"catalog level", [&] { return bridge->CatalogJSON(bg, "levels", "abc"); },
         R"(ERR level id must be a number, got "abc")"},
        {"skills", [&] { return bridge->SkillsJSON(bg, "nope"); }, R"(ERR unknown or skill-less tower id "nope")"},
        {"skill id", [&] { return bridge->BuySkill(bg, "pulse", "nope"); },
         R"(ERR unknown skill id "nope" — get_skills lists valid ids)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(onCaller(c.op)), c.want);
    }
    // Repeats the UI question from another scene, so the scene name in the answer is shown to
    // follow the current scene.
    enter(game::SceneCredits);
    EXPECT_EQ(text(onCaller([&] { return bridge->UIState(bg); })),
              R"({"scene":"credits","hint":"scene exposes no UI items yet; drive with screenshot + click/press_key"})");
}

// With the layout check installed the record keeps its own key order and
// gains the layout report after it.
TEST_F(BridgeFixture, TheLayoutReportKeepsTheRecordsKeyOrder) {
    ui::LayoutCheck check;
    ui::SetLayoutCheck(&check);
    auto t = onCaller([&] { return bridge->UIState(bg); });
    // The check is installed through a global pointer to a local variable. It is taken out before
    // the first ASSERT, because an early return would leave later code with a pointer to a dead
    // object.
    ui::SetLayoutCheck(nullptr);
    ASSERT_TRUE(t);
    // The plain nlohmann::json type sorts its keys and would give hint, layout, scene whatever the
    // bridge wrote. The ordered type keeps the order of the text.
    const auto doc = nlohmann::ordered_json::parse(*t);
    std::vector<std::string> keys;
    for (const auto& [k, v] : doc.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"scene", "hint", "layout"}));
}

// A front-end scene with an animation clock the server can hold.
class clockScene final : public plainScene, public game::mcpClockProvider {
public:
    // Records each call that reaches the scene. The final comparison with {true, false} shows that
    // the third request, made during the queued switch, never got here.
    std::vector<bool> asked;
    std::string MCPSetFrozen(bool f) override {
        asked.push_back(f);
        return f ? "held" : "running";
    }
};

TEST_F(BridgeFixture, TimeModeHoldsAFrontEndScenesClock) {
    clockScene clock;
    game->RegisterScene(game::SceneCredits, &clock);
    enter(game::SceneCredits);
    EXPECT_EQ(text(onCaller([&] { return bridge->SetTimeMode(bg, true); })), "held");
    EXPECT_EQ(text(onCaller([&] { return bridge->SetTimeMode(bg, false); })), "running");
    // While a switch is queued the clock is not touched.
    game->SetScene(game::SceneMainMenu);
    // No update has run since SetScene, so credits is still the current scene and is named in the
    // refusal, although it is about to be left.
    EXPECT_EQ(text(onCaller([&] { return bridge->SetTimeMode(bg, true); })),
              "ERR not in the gameplay scene (current: credits) — use load_level or exec_console to enter one");
    EXPECT_EQ(clock.asked, (std::vector<bool>{true, false}));
}

TEST_F(BridgeFixture, CatalogueLists) {
    // The catalogue is asked from the test thread with nobody pumping, so it must answer from the
    // content tables without a command on the loop. The json alias is the ordered type, which is
    // what makes the key order checks below mean something.
    auto towers = json::parse(*bridge->CatalogJSON(bg, "towers", ""));
    ASSERT_EQ(towers.size(), 21u);
    EXPECT_EQ(towers[0]["id"], "pulse");
    EXPECT_EQ(towers[20]["id"], "hero_cacophony");
    auto enemies = json::parse(*bridge->CatalogJSON(bg, "enemies", ""));
    EXPECT_EQ(enemies.size(), 31u);
    EXPECT_TRUE(std::is_sorted(enemies.begin(), enemies.end(), [](auto& a, auto& b) { return a["id"] < b["id"]; }));
    // This kind ignores the id and gives the whole list, where the relics kind refuses an unknown
    // one. The next line shows a third behaviour: a level number that does not exist, such as 99,
    // gives level 1.
    EXPECT_EQ(json::parse(*bridge->CatalogJSON(bg, "corruptions", "anything")).size(), 16u);
    EXPECT_EQ(json::parse(*bridge->CatalogJSON(bg, "levels", "99"))["ID"], 1);
    // A synergy and a level in full: every field in its order, effects and
    // routes as records.
    auto keys = [](const json& j) {
        // Collects the keys in the order they were written, so one comparison covers missing,
        // extra and misplaced fields.
        std::vector<std::string> out;
        for (const auto& [k, _] : j.items()) out.push_back(k);
        return out;
    };
    const data::SynergyDef& syn = *data::SynergyDefs().front();
    auto s = json::parse(*bridge->CatalogJSON(bg, "synergies", syn.ID));
    EXPECT_EQ(keys(s), (std::vector<std::string>{"ID", "Name", "TowerTypes", "Radius", "Effects", "Color",
                                                 "RequiredModes", "IsComplex", "ComplexID"}));
    ASSERT_EQ(s["Effects"].size(), syn.Effects.size());
    EXPECT_EQ(s["Effects"][0]["TowerID"], syn.Effects[0].TowerID);
    EXPECT_EQ(s["Effects"][0]["DamageMult"], syn.Effects[0].DamageMult);
    // Pins the number of fields in the record. Adding or removing an effect field breaks this
    // line, and the count must then be changed along with the encoder; the 63 for relic mods below
    // works the same way.
    EXPECT_EQ(s["Effects"][0].size(), 47u);
    EXPECT_EQ(keys(s["Color"]), (std::vector<std::string>{"R", "G", "B", "A"}));
    const data::LevelDef& five = data::GetLevel(5);
    auto l = json::parse(*bridge->CatalogJSON(bg, "levels", "5"));
    EXPECT_EQ(keys(l), (std::vector<std::string>{"ID", "Name", "Description", "Paths", "CorePosition", "CorePositions",
                                                 "StartingCurrency", "StartingLives", "DifficultyMult", "Hazards"}));
    ASSERT_EQ(l["Paths"].size(), five.Paths.size());
    EXPECT_EQ(keys(l["Paths"][0]["Points"][0]), (std::vector<std::string>{"X", "Y", "Seg", "CX", "CY"}));
    EXPECT_EQ(l["Paths"][0]["Points"][0]["X"], five.Paths[0].Points[0].X);
    EXPECT_EQ(l["CorePosition"]["Y"], five.CorePosition.Y);
    // Relics: entries sorted by id, a record in full.
    auto relics = json::parse(*bridge->CatalogJSON(bg, "relics", ""));
    ASSERT_EQ(relics.size(), rogue::AllRelics().size());
    EXPECT_TRUE(std::is_sorted(relics.begin(), relics.end(), [](auto& a, auto& b) { return a["id"] < b["id"]; }));
    const rogue::Relic& first = rogue::AllRelics().front();
    auto rec = json::parse(*bridge->CatalogJSON(bg, "relics", std::string(first.ID)));
    EXPECT_EQ(rec["ID"], first.ID);
    EXPECT_EQ(rec["Name"], first.Name);
    EXPECT_EQ(rec["Mods"]["DamageMult"], first.Mods.DamageMult);
    EXPECT_EQ(rec["Mods"].size(), 63u);
}

TEST_F(BridgeFixture, GameplayGuardsAndTableReads) {
    // A scene is registered but has no agent surface, and the bridge must tell this apart from
    // having no gameplay scene at all.
    plainScene bare;
    game->RegisterScene(game::SceneGameplay, &bare);
    EXPECT_EQ(text(onCaller([&] { return bridge->Perf(bg); })),
              R"({"error":"gameplay scene does not implement the MCP host surface"})");
    agentScene agent;
    // Registering under the same ID replaces the bare scene, so the requests below reach the
    // agent.
    game->RegisterScene(game::SceneGameplay, &agent);
    // Reads answer from the table while another scene is current.
    EXPECT_EQ(text(onCaller([&] { return bridge->Events(bg, 0, 0, 0, false); })), R"({"events":[]})");
    auto digest = json::parse(text(onCaller([&] { return bridge->StateDigest(bg); })));
    EXPECT_EQ(digest["digest"], "abc123");
    EXPECT_TRUE(digest["canonical_floats"].is_boolean());

    EXPECT_EQ(text(onCaller([&] { return bridge->LoadLevel(bg, 1, "", 42, -1, -1, 0, 1, true, false, true); })),
              R"(prepare 1 "" 42 -1 -1 0 1 true false true)");
    // The level is prepared at once and the switch is only queued. No update runs until enter()
    // below, so main_menu stays current, and StartWave is refused for the wrong scene and not for
    // the transition.
    EXPECT_EQ(game->QueuedScene(), std::optional<game::SceneID>(game::SceneGameplay));
    // ENDLESS stays locked to a profile without level 15, as the hub shows it.
    EXPECT_EQ(text(onCaller([&] { return bridge->LoadLevel(bg, 1, "Endless", 42, -1, -1, 0, 1, true, false, true); })),
              "ERR endless is locked for this profile: complete level 15 first");
    // The complete profile has finished level 15, which opens the mode. The capitalised "Endless"
    // above was already recognised, since it met the lock and not an unknown mode error.
    game->SaveManager()->LoadProfileFixture(save::FixtureComplete(*save::NewContentFixtureContent()));
    EXPECT_EQ(text(onCaller([&] { return bridge->LoadLevel(bg, 1, "endless", 42, -1, -1, 0, 1, true, false, true); })),
              R"(prepare 1 "endless" 42 -1 -1 0 1 true false true)");
    ASSERT_TRUE(game->SaveManager()->ExitProfileFixture().Loaded);
    EXPECT_EQ(text(onCaller([&] { return bridge->StartWave(bg); })),
              "ERR not in the gameplay scene (current: main_menu) — use load_level or exec_console to enter one");
    enter(game::SceneGameplay);
    EXPECT_EQ(text(onCaller([&] { return bridge->StepTicks(bg, 60); })), "step 60");
    EXPECT_EQ(text(onCaller([&] { return bridge->SetTimeMode(bg, true); })), "frozen");
    EXPECT_EQ(text(onCaller([&] { return bridge->StateJSON(bg, false, 50); })), R"({"max":50})");
    EXPECT_EQ(text(onCaller([&] { return bridge->UIState(bg); })),
              R"({"scene":"gameplay","hint":"gameplay: use get_state for structured state and the action tools for input"})");
    // Queues a switch away while gameplay is still current. Actions such as PlaceTower are now
    // refused, while state and scenario requests still reach the agent.
    game->SetScene(game::SceneMainMenu);
    EXPECT_EQ(text(onCaller([&] { return bridge->PlaceTower(bg, "pulse", 1, 2); })),
              "ERR scene transition in progress — retry shortly");
    // The state report still answers while a switch is queued.
    EXPECT_EQ(text(onCaller([&] { return bridge->StateJSON(bg, true, 5); })), R"({"max":5})");

    // An empty id asks for the list of scenarios instead of loading one.
    EXPECT_EQ(text(onCaller([&] { return bridge->LoadScenario(bg, "", 0, false); })), R"(["s1"])");
    EXPECT_EQ(text(onCaller([&] { return bridge->LoadScenario(bg, "nope", 1, true); })),
              R"(ERR unknown scenario "nope")");
    EXPECT_TRUE(game->SaveManager()->FixtureActive());  // the fixture stays active
    // The answer is the agent's own text with a reminder added, since the player's real profile
    // stays set aside until the fixture is exited.
    EXPECT_EQ(text(onCaller([&] { return bridge->LoadScenario(bg, "s1", 1, true); })),
              "scenario s1 — complete profile fixture active (exit with load_profile_fixture 'exit')");
}

// A fixture whose exit cannot read the real slot back names that slot.
TEST_F(BridgeFixture, AFailedFixtureExitNamesTheSlotItWasRestoring) {
    bool unreadable = false;
    save::ManagerOptions opts;
    // Copies the original file operations before one is replaced. The new readFile captures this
    // copy by value, so it can pass reads on without calling itself.
    const save::FileOps disk = opts.Files;
    opts.Files.readFile = [&, disk](const std::string& path) -> Result<std::string> {
        // Profiles are counted from 0 in the calls and from 1 in file names and in the slot shown
        // to the user. LoadProfile(1) below therefore reads profile_2, and the error names both
        // "slot 2" and "profile 1".
        if (unreadable && path.find("profile_2") != std::string::npos) return Fail(Error("the disk is gone"));
        return disk.readFile(path);
    };
    game::GameOptions o = stillGameOptions((dir / "real").string());
    o.Save = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir((dir / "real").string(), false, opts));
    game::Game real(std::move(o));
    MCPBridge b(real, &console);
    ASSERT_TRUE(real.SaveManager()->LoadProfile(1));
    // Does the work of onCaller for the local bridge b. onCaller pumps the fixture's bridge, and a
    // command queued on b would never run.
    auto run = [&](const std::string& name) {
        auto fut = std::async(std::launch::async, [&] { return b.LoadProfileFixture(bg, name); });
        for (int i = 0; i < 2000 && fut.wait_for(1ms) != std::future_status::ready; ++i) b.Pump();
        return text(fut.get());
    };
    ASSERT_EQ(run("complete").rfind("complete fixture active", 0), 0u);
    // Reads fail from here on, after the profile and the fixture have loaded, so the exit is the
    // one step that meets the error.
    unreadable = true;
    EXPECT_EQ(run("exit"), "ERR fixture exited but restoring slot 2 failed: read profile 1: the disk is gone");
    b.Close();
    real.SaveManager()->Close();
}

// The complete profile a scenario plays on holds what the content tables
// give it, whether the scenario is named or its replay armed.
TEST_F(BridgeFixture, AScenarioPlaysOnTheCompleteProfileWithItsContent) {
    agentScene agent;
    game->RegisterScene(game::SceneGameplay, &agent);
    const auto& save = game->SaveManager();
    // Each part checks a different piece of the profile: the active fixture, the first and last
    // skills of two towers, a seen synergy and the relay XP. A fixture built without the content
    // tables would fall short on some of them.
    auto complete = [&] {
        return save->FixtureActive() && save->IsSkillUnlocked("pulse", "pulse_dmg_1") &&
               save->IsSkillUnlocked("tempo", data::GetSkillsForTower("tempo").back()->ID) &&
               save->IsSynergySeen(data::SynergyDefs().front()->ID) && save->GetCoopRelayXP() == 60000;
    };
    ASSERT_FALSE(complete());
    ASSERT_TRUE(onCaller([&] { return bridge->LoadScenario(bg, "s1", 1, true); }));
    EXPECT_TRUE(complete());
    // Leaves the fixture so that the second half starts from an ordinary profile. Otherwise the
    // replay would pass on what the scenario load had set up.
    ASSERT_TRUE(save->ExitProfileFixture().Loaded);
    ASSERT_FALSE(complete());
    std::ofstream(dir / "replays" / "mcp" / "scenario.hwr") << "SC";
    // The parser is replaced, so the two bytes in the file need not be a real recording. The
    // scenario id it returns is what makes the bridge treat the replay as a scenario's.
    bridge->SetReplayParser([](const std::vector<std::uint8_t>&) -> Result<ReplayInfo> {
        ReplayInfo i;
        i.ScenarioID = "tank_wall_v1";
        return i;
    });
    ASSERT_TRUE(onCaller([&] { return bridge->LoadReplay(bg, "mcp/scenario.hwr"); }));
    EXPECT_EQ(agent.last, "armed");
    EXPECT_TRUE(complete());
}

TEST(Input, NameLookups) {
    struct Case {
        const char* name;
        int want;  // -1: refused
    };
    // Key names are trimmed and matched without regard to case, so " Enter " works, and function
    // keys run from f1 to f12. Button names further down ignore case but are not trimmed: "Right"
    // gives 2, " right" is refused, and an empty name means button 0.
    const Case keys[] = {{" Enter ", drovik::KeyEnter}, {"f", drovik::KeyF},        {"F12", drovik::KeyF12},
                         {"f13", -1},                   {"f0", -1},                 {"esc", drovik::KeyEscape},
                         {"7", drovik::KeyDigit7},      {"grave", drovik::KeyBackquote}, {"ctrl", drovik::KeyControlLeft},
                         {"hyper", -1}};
    for (const auto& c : keys) {
        auto k = mcpKeyFromName(c.name);
        EXPECT_EQ(k ? *k : -1, c.want) << c.name;
    }
    auto bad = mcpKeyFromName("f13");
    EXPECT_EQ(bad.error().Message(),
              R"(unknown key "f13" (letters, digits, f1-f12, enter, escape, space, tab, arrows, shift/ctrl/alt/meta, backquote, ...))");
    const Case buttons[] = {{"", 0}, {"Right", 2}, {"middle", 1}, {" right", -1}};
    for (const auto& c : buttons) {
        auto b = mcpButtonFromName(c.name);
        EXPECT_EQ(b ? *b : -1, c.want) << c.name;
    }
    EXPECT_EQ(mcpButtonFromName(" right").error().Message(), R"(button must be left, right, or middle; got " right")");
    // Coordinates are fractions from 0 to 1 with both ends allowed. 1.2 is refused, while (1, 1)
    // gives 1920 and 1080, the full size and not the last pixel's index.
    auto p = mcpNormToScreen(1.2, 0.5, 1920, 1080);
    ASSERT_FALSE(p);
    EXPECT_TRUE(p.error().Message().ends_with("got (1.200, 0.500)"));
    EXPECT_EQ(*mcpNormToScreen(1, 1, 1920, 1080), (std::pair<double, double>(1920, 1080)));
}

TEST_F(BridgeFixture, InjectedInputAnswers) {
    EXPECT_EQ(text(onCaller([&] { return bridge->Click(bg, 1, 1, "Right"); })),
              "clicked (1920, 1080) [1.000, 1.000 of screen] — consumed on the next tick; screenshot or get_state to "
              "observe the result");
    EXPECT_EQ(text(onCaller([&] { return bridge->Click(bg, 1.2, 0.5, ""); })),
              "ERR coordinates must be normalized 0-1 fractions of the screen (measure from a screenshot: px/width, "
              "py/height); got (1.200, 0.500)");
    // The hold is capped at 600 ticks. The 1000 asked for here comes back as 600, which at 60
    // ticks a second is the 10.0s in the answer, and 0.5 of 1920 by 1080 is (960, 540).
    EXPECT_EQ(text(onCaller([&] { return bridge->MoveCursor(bg, 0.5, 0.5, 1000); })),
              "cursor pinned at (960, 540) for 600 ticks (10.0s) — screenshot during the hold to see hover states");
    EXPECT_EQ(text(onCaller([&] { return bridge->PressKey(bg, " Enter "); })), R"(pressed " Enter " — consumed on the next tick)");
    EXPECT_EQ(text(onCaller([&] { return bridge->MouseUp(bg, "left"); })), "mouse left released");
    // 256 bytes is the longest text accepted. The 257-byte and the empty text are called without a
    // pump, so they must be refused before anything is queued.
    EXPECT_EQ(text(onCaller([&] { return bridge->TypeText(bg, std::string(256, 'a')); })).substr(0, 7), "typed \"");
    EXPECT_EQ(text(bridge->TypeText(bg, std::string(257, 'a'))), "ERR text too long (257 bytes, max 256)");
    EXPECT_EQ(text(bridge->TypeText(bg, "")), "ERR text must be non-empty");
    auto pad = text(onCaller([&] { return bridge->GamepadInput(bg, "left_x", 2); }));
    EXPECT_TRUE(pad.starts_with("virtual gamepad ") && pad.ends_with(": axis left_x = 2.00")) << pad;
    EXPECT_TRUE(text(bridge->GamepadInput(bg, "turbo", 1)).starts_with(R"(ERR unknown control "turbo" — buttons:)"));
}

// An audio manager with the telemetry side.
class fakeAudio final : public game::AudioManager, public AudioTelemetry {
public:
    // samples counts the reads of the bass energy. Each read returns the next number, so a history
    // column carries its own sample number and the test can spot gaps or a wrong order.
    int64_t current = 0, samples = 0;
    bool paused = false;
    std::vector<std::string> calls;
    void SetWaveformTargetHz(double) override {}
    void Update() override {}
    void Close() override {}
    bool IsEnabled() override { return true; }
    int64_t GetCurrentMusic() override { return current; }
    double GetMusicPosition() override { return 1.5; }
    // Track 0 stands for no track and has no length; any other lasts 120 seconds, which is why a
    // seek to 500 is refused.
    double GetTrackDuration(int64_t t) override { return t == 0 ? 0 : 120; }
    bool IsMusicPaused() override { return paused; }
    bool IsMusicPlaying() override { return current != 0 && !paused; }
    double GetMusicVolume() override { return 0.5; }
    double GetSFXVolume() override { return 0.5; }
    bool HasAnalyser() override { return true; }
    double GetBassEnergy() override { return static_cast<double>(samples++); }
    double GetMidEnergy() override { return 0; }
    double GetTrebleEnergy() override { return 0; }
    bool BeatDetected() override { return false; }
    double GetEstimatedBPM() override { return 120; }
    double GetBeatPhase() override { return 0.25; }
    double GetWaveformTimeSeconds() override { return 2; }
    void GetSpectrum32(float out[32]) override { std::fill(out, out + 32, 0.5f); }
    void StopMusic() override { calls.push_back("stop"), current = 0; }
    void PlaySpecificTrack(int64_t t) override { calls.push_back("play " + std::to_string(t)), current = t; }
    void PauseMusic() override { calls.push_back("pause"), paused = true; }
    void ResumeMusic() override { calls.push_back("resume"), paused = false; }
    void SeekMusicTo(int64_t ns) override { calls.push_back("seek " + std::to_string(ns)); }
};

TEST(Audio, TrackNames) {
    // Each run of characters other than letters and digits becomes one underscore, runs at either
    // end are dropped, and the letters are lowered. The apostrophe in "Won't" therefore splits it
    // into won_t.
    EXPECT_EQ(normalizeMCPTrackName("Won't Fade Out"), "won_t_fade_out");
    EXPECT_EQ(normalizeMCPTrackName("  --Neon  VOICE!! "), "neon_voice");
    for (const char* t : {"3", "neon voice", "NEON-VOICE", "  Neon Voice  "}) EXPECT_EQ(resolveMCPMusicTrack(t), 3) << t;
    EXPECT_EQ(resolveMCPMusicTrack("99"), std::nullopt);
}

TEST_F(BridgeFixture, AudioHistoryAndMusicControl) {
    EXPECT_EQ(onCaller([&] { return bridge->AudioHistory(bg, 10); })->Summary, "no audio samples yet");
    fakeAudio audio;
    game->SetAudio(&audio);
    // The history runs at 15Hz and the game at 60 ticks a second, so one call in four takes a
    // sample. 8000 calls give 2000 samples numbered 0 to 1999, well over the 1024 the ring keeps.
    for (int i = 0; i < 2000 * 4; ++i) bridge->sampleAudio();
    auto h = onCaller([&] { return bridge->AudioHistory(bg, 5000); });
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Columns, 1024);
    // The latest 1024 samples, oldest first (each sample's bass is its number).
    EXPECT_GE(h->Strips[4 * 1023], 1999);
    // A column holds four values with the bass first, hence the stride of 4. Neighbours must
    // differ by exactly 1, but the absolute numbers may be higher than 1999, since the pumps in
    // onCaller sample too.
    for (int i = 1; i < 1024; ++i) ASSERT_EQ(h->Strips[4 * i], h->Strips[4 * (i - 1)] + 1) << i;
    EXPECT_EQ(h->Summary, "1024 columns at 15Hz (68.3s window), current track 0");
    // A negative count asks for everything kept, just as a count above the ring's size does. 1024
    // columns at 15Hz make the 68.3s in the summary.
    EXPECT_EQ(onCaller([&] { return bridge->AudioHistory(bg, -5); })->Columns, 1024);

    struct Case {
        const char* name;
        std::string track;
        // An empty optional means the caller did not ask about it, which differs from a position
        // of 0 or a paused value of false.
        std::optional<double> pos;
        std::optional<bool> paused;
        std::string want;  // start of the answer
    };
    const Case cases[] = {
        {"unknown", "99", {}, {}, R"(ERR unknown music track "99" — available: neon_ramparts, neon_bastion,)"},
        {"seek none", "none", 3.0, {}, "ERR cannot seek while selecting track 'none'"},
        {"negative", "", -1.0, {}, "ERR position_sec must be a finite non-negative number, got -1"},
        {"nan", "", std::nan(""), {}, "ERR position_sec must be a finite non-negative number, got NaN"},
        {"no track", "", 3.0, {}, "ERR cannot seek: no music track is selected"},
        {"beyond", "lockstep", 500.0, {}, "ERR position_sec 500.000 exceeds track duration 120.000"},
        {"select", "NEON-VOICE", {}, {}, R"({"enabled":true,"current_track":3,"track_id":"neon_voice","track_title":"Neon Voice","artist":"Halcyonwarde musicgen","position_sec")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got = text(onCaller([&] { return bridge->SetAudioTrack(bg, c.track, c.pos, c.paused); }));
        EXPECT_EQ(got.substr(0, c.want.size()), c.want) << got;
    }
    // Only the last case was accepted. The list would hold more entries if one of the refused
    // requests had touched the music before its check failed.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"play 3", "resume"}));
    audio.calls.clear();
    onCaller([&] { return bridge->SetAudioTrack(bg, "", 2.5, {}); });
    // A seek pauses the music, moves it and resumes it because it was not paused before. The
    // position goes in as seconds and reaches the manager in nanoseconds: 2.5 becomes 2500000000.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"pause", "seek 2500000000", "resume"}));
    // Once the ring is full, the idle pump and its sampling allocate nothing.
    testing::AllocationCounter allocs;
    for (int i = 0; i < 400; ++i) bridge->Pump();
    EXPECT_EQ(allocs.Count(), 0u);
    // The audio manager is a local and dies before TearDown runs, so the game must let go of it
    // here.
    game->SetAudio(nullptr);
}

TEST_F(BridgeFixture, ReplayFilesStayInTheirFolders) {
    std::string r = (dir / "replays").string();
    struct Case {
        const char* name;
        std::string want;  // empty: refused
    };
    // Only the last part of a path is kept, with both slash kinds as separators, and a leading
    // mcp/ selects that subfolder. So mcp/../../x.hwr becomes mcp/x.hwr and cannot climb out, and
    // browser/a\b\y.hwrp becomes y.hwrp in the main folder. Paths with no file name are refused,
    // as are drive prefixes and the device names Windows reserves, even with an extension as in
    // lpt1.hwr.
    const Case cases[] = {
        {"mcp/../../x.hwr", (dir / "replays" / "mcp" / "x.hwr").string()},
        {"x.hwrp", (dir / "replays" / "x.hwrp").string()},
        {"browser/a\\b\\y.hwrp", (dir / "replays" / "y.hwrp").string()},
        {"mcp/..", ""},
        {"mcp/", ""},
        {"C:evil.hwr", ""},
        {"CON", ""},
        {"lpt1.hwr", ""},
    };
    for (const auto& c : cases) {
        auto p = resolveReplayPath(r, c.name);
        EXPECT_EQ(p ? *p : std::string(), c.want) << c.name;
    }
    // A recording that cannot be parsed is still listed, with an error field in its entry. The
    // text file is left out, so the list has one entry.
    std::ofstream(dir / "replays" / "mcp" / "mcp_L1_tick5_1.hwr") << "junk";
    std::ofstream(dir / "replays" / "notes.txt") << "skip";
    auto list = json::parse(*bridge->ListReplays(bg));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["file"], "mcp/mcp_L1_tick5_1.hwr");
    EXPECT_EQ(list[0]["source"], "mcp");
    EXPECT_TRUE(list[0].contains("error"));
    EXPECT_EQ(text(bridge->LoadReplay(bg, "mcp/missing.hwr")).substr(0, 17), "ERR read replay: ");
}

// A text the encoder cannot write (a file name that is not UTF-8) makes the
// operation's error and never ends the program.
TEST_F(BridgeFixture, TextsThatAreNotUTF8AreAnErrorOfTheOperation) {
    // The byte 0xFF never occurs in valid UTF-8, so the JSON encoder throws when it meets this
    // file name. The bridge must turn that exception into a failed result.
    std::ofstream(dir / "replays" / "run\xff.hwrp") << "junk";
    auto list = bridge->ListReplays(bg);
    ASSERT_FALSE(list);
    EXPECT_NE(list.error().Message().find("invalid UTF-8"), std::string::npos) << list.error().Message();
}

// The skills answer's towers are a map: ascending ids, not the content's order.
TEST_F(BridgeFixture, SkillsAreKeyedByTowerInAscendingOrder) {
    auto skills = onCaller([&] { return bridge->SkillsJSON(bg, ""); });
    ASSERT_TRUE(skills) << skills.error().Message();
    std::vector<std::string> ids;
    // The parsed document needs a name of its own. items() refers to it during the whole loop and
    // would be left hanging by a temporary. The ordered type matters too, since a sorting one
    // would pass whatever order the bridge wrote.
    const json answer = json::parse(*skills);
    for (const auto& [id, _] : answer["towers"].items()) ids.push_back(id);
    // With fewer than two towers the sort check below would pass without proving anything.
    ASSERT_GT(ids.size(), 1u) << *skills;
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << ::testing::PrintToString(ids);
}

// A versus recording goes to the versus viewer scene, never to the gameplay
// scene (none is registered here), and is refused where there is no viewer.
TEST_F(BridgeFixture, AVersusReplayGoesToTheVersusViewer) {
    std::ofstream(dir / "replays" / "match.hwrp") << "VS";
    bridge->SetReplayParser([](const std::vector<std::uint8_t>& b) -> Result<ReplayInfo> {
        ReplayInfo i;
        // Marks the recording as versus only for the exact bytes written above, so the file's
        // content must reach the parser whole.
        i.Versus = b.size() == 2 && b[0] == 'V';
        return i;
    });
    EXPECT_EQ(text(onCaller([&] { return bridge->LoadReplay(bg, "match.hwrp"); })),
              "ERR versus replays cannot be watched in this build");
    plainScene viewer;
    game->RegisterScene(game::SceneVersusReplay, &viewer);
    std::vector<std::vector<std::uint8_t>> armed;
    // Takes the place of the viewer's own arming and keeps the bytes it is given. The comparison
    // below then shows one arming with the file's two bytes.
    bridge->SetVersusReplayArm([&](std::vector<std::uint8_t> b) { armed.push_back(std::move(b)); });
    const std::string answer = text(onCaller([&] { return bridge->LoadReplay(bg, "browser/match.hwrp"); }));
    EXPECT_EQ(answer.rfind("versus replay armed in the versus viewer", 0), 0u) << answer;
    EXPECT_EQ(armed, (std::vector<std::vector<std::uint8_t>>{{'V', 'S'}}));
    // Loading only queues the switch, so updates run until the queue is empty. The viewer must
    // then be the current scene.
    for (int i = 0; i < 20 && game->QueuedScene(); ++i) ASSERT_TRUE(game->Update());
    EXPECT_EQ(game->CurrentSceneID(), game::SceneVersusReplay);
    EXPECT_EQ(game::SceneIDString(game::SceneVersusReplay), "versus_replay");
}

}  // namespace
}  // namespace hw::devbridge
