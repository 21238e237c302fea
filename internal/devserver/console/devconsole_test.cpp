/*
 * Drives a Console through whole ticks and single command lines, with a scripted input and a
 * recording host in place of the engine and the scene. A test sets up the input, calls Update or
 * ExecCapture, then reads the console's log, input line and scroll, and the calls the host
 * received. The log reads newest first while ExecCapture answers oldest first, so index 0 is the
 * last line written in one and the first in the other. GoogleTest builds the fixture anew for each
 * test, so no console state carries over.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <map>
#include <set>

#include "fork/drovik/input.hpp"
#include "fork/drovik/keys.hpp"
#include "internal/devserver/console/console.hpp"

namespace hw::devconsole {
namespace {

// Input for one tick at a time: what the test presses is gone after Update.
class fakeInput final : public Input {
public:
    // clicks holds buttons that went down this tick, held those that stay down. clear leaves held
    // alone, so a drag can last over several ticks until the test empties it.
    std::set<int> keys, clicks, held;
    std::u32string chars;
    bool KeyJustPressed(int k) override { return keys.count(k) > 0; }
    bool MouseJustPressed(int b) override { return clicks.count(b) > 0; }
    // A button that has just gone down also counts as down, so the first tick of a press needs an
    // entry in clicks only.
    bool MousePressed(int b) override { return held.count(b) > 0 || clicks.count(b) > 0; }
    void AppendChars(std::vector<char32_t>& out) override { out.insert(out.end(), chars.begin(), chars.end()); }
    void clear() { keys.clear(), clicks.clear(), chars.clear(); }
};

// Records deletes, launches, restarts and edit mode switches in calls, in order. The other methods
// leave no entry there; their effect shows in towers or in the lines the console writes.
class fakeHost : public Host {
public:
    std::vector<std::string> calls;
    std::string layoutKey;
    std::optional<Error> launchErr;
    double cx = 0, cy = 0;
    // One tower, handle 7. SetTowerPos and DeleteTower change this map, while EnumerateTowers
    // keeps answering its fixed row and DeleteTowerAtIndex removes nothing.
    std::map<TowerHandle, std::pair<double, double>> towers{{7, {100, 200}}};

    std::vector<TutorialEntry> AvailableChallenges() override { return {{"c1", "", ""}}; }
    std::vector<TutorialEntry> AvailableTutorials() override {
        // One entry with label and description and one with neither, so that the listing is
        // checked in both its long and its bare form.
        return {{"tutorial", "Main", "the first steps"}, {"showcase tower_pulse", "", ""}};
    }
    std::pair<double, double> CursorPos() override { return {cx, cy}; }
    bool DeleteTower(TowerHandle h) override {
        calls.push_back("DeleteTower");
        return towers.erase(h) > 0;
    }
    bool DeleteTowerAtIndex(int64_t i) override {
        calls.push_back("DeleteTowerAtIndex " + std::to_string(i));
        return i == 0;
    }
    std::vector<TowerEntry> EnumerateTowers() override { return {{"pulse", 100, 200, 0}}; }
    TowerHit HitTestTower(double x, double y) override {
        // Both axes must be strictly less than 20 away: (105, 195) hits the tower at (100, 200),
        // (120, 200) does not. The hit carries the tower's own position rather than the cursor's.
        for (auto& [h, p] : towers)
            if (std::abs(p.first - x) < 20 && std::abs(p.second - y) < 20) return {h, p.first, p.second, true};
        return {};
    }
    // Shared by the launch methods and Restart. The call is recorded before launchErr is looked
    // at, so a refused launch still appears in calls.
    Result<void> launch(std::string what) {
        calls.push_back(std::move(what));
        if (launchErr) return Fail(*launchErr);
        return Ok();
    }
    Result<void> LaunchChallenge(const std::string& id) override { return launch("LaunchChallenge " + id); }
    Result<void> LaunchEndlessAtWave(int64_t w) override { return launch("LaunchEndlessAtWave " + std::to_string(w)); }
    Result<void> LaunchHeroShowcase() override { return launch("LaunchHeroShowcase"); }
    Result<void> LaunchTowerShowcase(const std::string& id) override { return launch("LaunchTowerShowcase " + id); }
    Result<void> LaunchTutorial() override { return launch("LaunchTutorial"); }
    std::string LayoutKey() override { return layoutKey; }
    Result<void> Restart() override { return launch("Restart"); }
    SavedLayout SaveCurrentLayout() override { return {"/tmp/x/internal/scenes/gameplay/showcase_overrides.json", {}}; }
    void SetEditMode(bool on) override { calls.push_back(on ? "SetEditMode true" : "SetEditMode false"); }
    void SetTowerPos(TowerHandle h, double x, double y) override { towers[h] = {x, y}; }
    std::string TowerLabelFor(TowerHandle) override { return "pulse#7"; }
};

// Derives from both interfaces, so a dynamic_cast from Host to RogueScenarioHost succeeds here and
// fails on a plain fakeHost, which is how the tests reach both answers of the rogue commands.
class rogueHost final : public fakeHost, public RogueScenarioHost {
public:
    std::vector<TutorialEntry> AvailableRogueScenarios() override { return {{"boss_rush", "Rogue", ""}}; }
    Result<void> LaunchRogueScenario(const std::string& id, const std::string& a) override {
        return launch("LaunchRogueScenario " + id + "/" + a);
    }
};

struct ConsoleFixture : ::testing::Test {
    fakeInput in;
    fakeHost host;
    // Is given the address of in, which is therefore declared first and destroyed last.
    Console c{&in};

    // Runs one tick of a sixtieth of a second and answers whether the console took it. Keys and
    // characters are replaced on each call, then cleared with the clicks, so a key counts as just
    // pressed for one tick only.
    bool tick(std::initializer_list<int> keys = {}, std::u32string chars = {}) {
        in.keys = keys;
        in.chars = std::move(chars);
        bool took = c.Update(&host, 1.0 / 60);
        in.clear();
        return took;
    }
};

TEST_F(ConsoleFixture, BackquoteTogglesAndGreetsAnEmptyLog) {
    EXPECT_FALSE(tick());
    EXPECT_TRUE(tick({drovik::KeyBackquote}));
    ASSERT_EQ(c.Output().size(), 1u);
    EXPECT_EQ(c.Output()[0], "dev console — ` to toggle, type 'help' for commands");
    // The toggle key also produces a character; backquote and tilde are filtered out of the typed
    // text, leaving "help".
    EXPECT_TRUE(tick({}, U"he`l~p"));
    EXPECT_EQ(c.InputLine(), "help");
    // The closing tick answers false although the key acted, and the half-typed line is dropped.
    EXPECT_FALSE(tick({drovik::KeyBackquote}));
    EXPECT_EQ(c.InputLine(), "");
    EXPECT_TRUE(tick({drovik::KeyBackquote}));
    EXPECT_EQ(c.Output().size(), 1u);  // not greeted twice
    c.ExecCapture(&host, "clear");
    tick({drovik::KeyBackquote});
    tick({drovik::KeyBackquote});
    EXPECT_EQ(c.Output().size(), 1u);  // greeted again after clear
}

TEST_F(ConsoleFixture, LineEditing) {
    tick({drovik::KeyBackquote});
    tick({}, U"héllo");
    tick({drovik::KeyBackspace});
    EXPECT_EQ(c.InputLine(), "héll");
    tick({drovik::KeyBackspace}, U"x");  // a key that acted drops the tick's characters
    EXPECT_EQ(c.InputLine(), "hél");
    // Three presses empty "hél": the é takes two bytes in UTF-8 but must go in a single press, or
    // the line would be left with a broken character.
    tick({drovik::KeyBackspace});
    tick({drovik::KeyBackspace});
    tick({drovik::KeyBackspace});
    c.Log("a"), c.Log("b");
    tick({drovik::KeyPageUp});
    EXPECT_EQ(c.Scroll(), 2);  // three lines: at most 2
    tick({}, U"   ");
    tick({drovik::KeyEnter});
    EXPECT_EQ(c.Scroll(), 0);
    EXPECT_EQ(c.Output().size(), 3u);  // a blank line runs nothing
    // Command names are matched with their case, so "Help" is not "help".
    tick({}, U"Help");
    tick({drovik::KeyEnter});
    EXPECT_EQ(c.Output()[0], "unknown command: Help (try 'help')");
    tick({drovik::KeyEscape});
    EXPECT_FALSE(c.IsOpen());
}

TEST_F(ConsoleFixture, CommandsAndTheirLines) {
    struct Case {
        const char* line;
        std::vector<std::string> want;
        const char* call;  // the host call it made, if any
    };
    const Case cases[] = {
        {"endless", {"launching endless at wave 200 (perf test, no save)"}, "LaunchEndlessAtWave 200"},
        {"endless 12x", {"launching endless at wave 12 (perf test, no save)"}, "LaunchEndlessAtWave 12"},
        {"endless 0", {"endless: bad wave number '0' (expected positive integer)"}, nullptr},
        {"endless abc", {"endless: bad wave number 'abc' (expected positive integer)"}, nullptr},
        {"delete -1", {"no tower at index -1"}, "DeleteTowerAtIndex -1"},
        {"rm 0", {"deleted tower [0]"}, "DeleteTowerAtIndex 0"},
        {"del x", {"delete: bad index 'x'"}, nullptr},
        {"delete", {"usage: delete <index>  (run 'list' for indices)"}, nullptr},
        {"list", {"  [0] pulse @ (100.0,200.0)"}, nullptr},
        {"tutorials", {"launchable tutorials (2):", "  tutorial — Main  (the first steps)", "  showcase tower_pulse"}, nullptr},
        {"showcase", {"usage: showcase <tower_id>  (run 'tutorials' for IDs)"}, nullptr},
        {"showcase pulse extra", {"launching showcase: pulse"}, "LaunchTowerShowcase pulse"},
        {"hero", {"launching ModeHeroShowcase"}, "LaunchHeroShowcase"},
        {"edit", {"edit unavailable: launch a tutorial / showcase first"}, nullptr},
        {"rogue", {"rogue unavailable: no rogue-capable host"}, nullptr},
        {"save",
         {"saved (will ship via the asset embedding of the next build): " +
          std::filesystem::absolute(std::filesystem::path("/tmp/x/internal/scenes/gameplay/showcase_overrides.json").make_preferred()).string()},
         nullptr},
        {"close", {}, nullptr},
        {"frobnicate now", {"unknown command: frobnicate (try 'help')"}, nullptr},
    };
    // The cases run on one console whose panel was never opened: commands work while it is closed,
    // and each answer holds only the lines of its own command. Where call is null, only the lines
    // are compared.
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.line);
        host.calls.clear();
        EXPECT_EQ(c.ExecCapture(&host, cs.line), cs.want);
        if (cs.call != nullptr) {
            ASSERT_FALSE(host.calls.empty());
            EXPECT_EQ(host.calls.back(), cs.call);
        }
    }
    EXPECT_EQ(c.ExecCapture(&host, "help").size(), 18u);
    // A null host is answered with a message instead of being used.
    EXPECT_EQ(c.ExecCapture(nullptr, "list"), std::vector<std::string>{"list unavailable: no active scene host"});
    // Stays set for the rest of the test, so this check has to come after the launches that should
    // succeed.
    host.launchErr = Error("no such tower");
    EXPECT_EQ(c.ExecCapture(&host, "showcase nope"), std::vector<std::string>{"launch failed: no such tower"});
}

TEST_F(ConsoleFixture, RogueCommandsNeedARogueHost) {
    rogueHost r;
    EXPECT_EQ(c.ExecCapture(&r, "rogue"),
              std::vector<std::string>{"usage: rogue <scenario> [archetype]  (run 'rogues' for scenarios)"});
    EXPECT_EQ(c.ExecCapture(&r, "rogue boss_rush adagio"), std::vector<std::string>{"launching rogue boss_rush (adagio)"});
    EXPECT_EQ(r.calls.back(), "LaunchRogueScenario boss_rush/adagio");
    // This scenario has a label but no description, so its line ends without the bracketed part.
    EXPECT_EQ(c.ExecCapture(&r, "rogue_tests"),
              (std::vector<std::string>{"rogue scenarios (1):", "  boss_rush — Rogue"}));
}

TEST_F(ConsoleFixture, LogKeepsTheNewest256Lines) {
    for (int i = 0; i < 300; ++i) c.Log("line " + std::to_string(i));
    // The log is already full here, yet all 18 help lines come back: the capture is gathered apart
    // from the trimmed log. The last help line is then the newest, at index 0.
    EXPECT_EQ(c.ExecCapture(&host, "help").size(), 18u);
    ASSERT_EQ(c.Output().size(), 256u);
    EXPECT_EQ(c.Output()[0], "  PgUp / PgDn    scroll output");
}

TEST_F(ConsoleFixture, DragMovesAndEditModeDeletes) {
    tick({drovik::KeyBackquote});
    host.cx = 300, host.cy = 300;
    in.clicks = {drovik::MouseButtonRight};  // open panel, not edit mode: no delete
    c.Update(&host, 1.0 / 60);
    in.clear();
    EXPECT_TRUE(host.calls.empty());
    host.cx = 105, host.cy = 195;
    // The press lands 5 right of and 5 above the tower's centre. The drag keeps that offset, so
    // moving the cursor to (205, 295) puts the tower at (200, 300) and not under the cursor
    // itself.
    in.clicks = {drovik::MouseButtonLeft};
    c.Update(&host, 1.0 / 60);
    in.clear();
    in.held = {drovik::MouseButtonLeft};
    host.cx = 205, host.cy = 295;
    c.Update(&host, 1.0 / 60);
    in.held.clear();
    c.Update(&host, 1.0 / 60);
    // A further idle tick after the release shows that one drag is reported once and not again on
    // later ticks.
    c.Update(&host, 1.0 / 60);
    int moved = 0;
    for (const auto& l : c.Output()) moved += l.starts_with("moved ") ? 1 : 0;
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(c.Output()[0], "moved pulse#7: (100.0,200.0) → (200.0,300.0)");

    // The edit command was refused in CommandsAndTheirLines, where this was left unset; with a key
    // it is accepted.
    host.layoutKey = "tower_pulse";
    c.ExecCapture(&host, "edit");
    EXPECT_TRUE(c.InEditMode());
    EXPECT_FALSE(c.IsOpen());
    // The tower's position after the drag; the right click must find it there and no longer at
    // (100, 200).
    host.cx = 200, host.cy = 300;
    in.clicks = {drovik::MouseButtonRight};
    // The panel is closed by now, but edit mode still takes the tick from the scene.
    EXPECT_TRUE(c.Update(&host, 1.0 / 60));
    in.clear();
    EXPECT_EQ(c.Output()[0], "deleted pulse#7");
    EXPECT_FALSE(tick({drovik::KeyBackquote}));  // leaves edit mode and closes at once
    EXPECT_FALSE(c.InEditMode());
    EXPECT_EQ(c.Output()[0], "edit mode off — game resumed");
    EXPECT_EQ(host.calls.back(), "SetEditMode false");
}

}  // namespace
}  // namespace hw::devconsole
