/*
 * Drives the key bindings panel through a real hub, with a fake input engine standing in for
 * keyboard and pad and a profile saved in a directory of the test's own. A test puts the panel in
 * a state, feeds it ticks or clicks, then checks three places: the panel's state, the live actions
 * and the JSON on disk. Disk checks come after FlushNow and read the file with Python, so they
 * don't lean on the game's own loader. The last two tests compare rendered pixels instead.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include <unistd.h>

#include "fork/drovik/keys.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/engine.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/options/options_rig_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {

// bindingsPanel befriends this struct, which opens its private st, rows() and conflicts() to the
// tests.
struct bindingsTestAccess {
    // A mutable reference: tests place the selection directly instead of walking to it with arrow
    // keys.
    static bindingsPanelState& state(Scene& s) { return s.pages->bindingsTab.st; }
    static void open(Scene& s) { s.pages->bindingsTab.open(); }
    static std::pair<std::vector<bool>, std::vector<bool>> conflicts(Scene& s) {
        return bindingsPanel::conflicts(s.bindActions, s.pages->bindingsTab.rows());
    }
    // Returned by value although rows() yields a reference, so a test's list stays as it was when
    // the panel changes section.
    static std::vector<int> rows(Scene& s) { return s.pages->bindingsTab.rows(); }
};

namespace {

using namespace testing;
using B = bindingsTestAccess;

// The keys and pad buttons that went down this tick, as the actions see them.
struct tickEngine final : input::Engine {
    // Whatever stands here counts as both held and newly pressed, on each query. The caller must
    // empty it after its tick, or one press would read as a fresh one every tick.
    std::vector<int> keys;
    std::set<int> buttons;
    bool IsKeyPressed(int k) override { return std::ranges::count(keys, k) > 0; }
    bool IsKeyJustPressed(int k) override { return IsKeyPressed(k); }
    void AppendJustPressedKeys(std::vector<int>& out) override { out.insert(out.end(), keys.begin(), keys.end()); }
    bool IsMouseButtonJustPressed(int) override { return false; }
    void AppendGamepadIDs(std::vector<input::PadID>& ids) override { ids.push_back(0); }
    bool IsStandardGamepadLayoutAvailable(input::PadID) override { return true; }
    std::string GamepadName(input::PadID) override { return "Xbox Controller"; }
    // A duration of 1 is the first tick of a press, so a button in the set always looks just
    // pressed, never held over.
    int64_t StandardGamepadButtonPressDuration(input::PadID, int b) override { return buttons.contains(b) ? 1 : 0; }
    bool IsStandardGamepadButtonPressed(input::PadID, int b) override { return buttons.contains(b); }
    double StandardGamepadAxisValue(input::PadID, int) override { return 0; }
    void SetCursorMode(int) override {}
};

class Bindings : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip raised in the base SetUp returns only from that function; without this check the
        // set-up would go on.
        if (IsSkipped()) return;
        saved = std::make_unique<savedDir>("hw_keybinds_");
        dir = saved->dir, manager = saved->manager;
        ASSERT_TRUE(manager->LoadProfile(0).has_value());
        // Puts the loaded profile on disk now, so that a test can copy the file as its "before"
        // state.
        manager->FlushNow();
        view = std::make_unique<saveView>(manager);
        hub->SetSaveManager(view.get());
        live = input::NewActions(nullptr, engine);
        // The expected labels, such as S and Y for sell, rest on these defaults.
        live->ResetToDefaults();
        hub->SetBindingActions(live.get());
        B::open(*hub);
    }
    // The hub was handed bare pointers to view and live, so the base teardown runs while both
    // still exist. It also runs after a skipped SetUp, when these pointers are null and resetting
    // them does nothing.
    void TearDown() override {
        HubTest::TearDown();
        view.reset();
        manager.reset();
        saved.reset();
    }
    // One tick with a key down: the hub's key edge and the actions' both.
    void keyTick(int k) {
        // The press goes in twice: engine.keys for the actions, input.pressed for the hub.
        // live->Update() has to precede tick() so that the hub finds the action already pressed.
        // The second Update, with no keys, records the release, so two calls with the same key
        // make two presses.
        engine.keys = {k};
        input.pressed = {k};
        live->Update();
        tick();
        engine.keys.clear();
        live->Update();
    }
    // Profile index 0, as loaded in SetUp, is the file numbered 1.
    std::filesystem::path profile() const { return dir / "profile_1.json"; }
    // The profile's top-level keys whose values differ from a copy, as Python's json reads them.
    std::set<std::string> changedKeys(const std::filesystem::path& before) {
        auto out = dir / "diff.txt";
        // Takes the union of both key sets, so an entry added or removed counts as changed too.
        // Only top-level names are printed: a change deep inside input_bindings shows up as just
        // "input_bindings".
        std::string cmd = "python3 -c 'import json,sys\n"
                          "a=json.load(open(sys.argv[1]));b=json.load(open(sys.argv[2]))\n"
                          "print(\" \".join(sorted(k for k in set(a)|set(b) if a.get(k)!=b.get(k))))' " +
                          before.string() + " " + profile().string() + " > " + out.string();
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream f(out);
        std::set<std::string> keys;
        for (std::string k; f >> k;) keys.insert(k);
        return keys;
    }
    std::string pythonRead(const std::string& expr) {
        auto out = dir / "read.txt";
        // expr lands inside a single-quoted shell word, so strings in it need double quotes. A
        // dict prints as Python shows it, with single quotes and in the file's own order, which
        // makes the expected texts depend on the order keys, button, modifier.
        std::string cmd = "python3 -c 'import json,sys\np=json.load(open(sys.argv[1]))\nprint(" + expr + ")' " +
                          profile().string() + " > " + out.string();
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream f(out);
        std::string line;
        std::getline(f, line);
        return line;
    }
    // Gives the position in the section now shown, not the action's id; an action of the other
    // section yields -1.
    int rowOf(std::string_view name) {
        auto r = B::rows(*hub);
        for (size_t i = 0; i < r.size(); ++i) {
            if (input::GetActionDef(r[i]).Name == name) return int(i);
        }
        return -1;
    }

    std::unique_ptr<savedDir> saved;
    std::filesystem::path dir;
    std::shared_ptr<save::Manager> manager;
    std::unique_ptr<saveView> view;
    // Declared before live, which is built on it: members are destroyed in reverse order, so the
    // engine outlasts the actions.
    tickEngine engine;
    std::unique_ptr<input::Actions> live;
};

// An ARIA slot's key label names every key bound to its action, joined by
// "/"; with the pad's cursor active and no pad button bound, the keys still.
TEST_F(Bindings, AnARIASlotsKeyLabelShowsEveryBoundKey) {
    live->SetBinding(input::ActionAria1, {drovik::KeyA, drovik::KeyZ}, 0, false);
    const std::string keys = live->ActionKeyLabel(input::ActionAria1);
    // With a single key the comparison below could pass without testing the joining.
    ASSERT_NE(keys.find('/'), std::string::npos) << keys;
    EXPECT_EQ(hubTestAccess::ariaSlotKeyLabel(*hub, 0), keys);
    input::Gamepad pad(1920, 1080, input::ProcessEngine());
    pad.Connected = pad.CursorActive = true;
    pad.Family = input::FamilyXbox;
    hub->SetGamepad(&pad);
    EXPECT_EQ(hubTestAccess::ariaSlotKeyLabel(*hub, 0), keys) << "no pad button: the keys, not Q";
    // Slot 0 is bound to A and Z by now, yet this label still starts with Q: it does not follow
    // that rebinding.
    EXPECT_EQ(hubTestAccess::ariaSlotKeyLabel(*hub, 4), "Q/W/E/R");
    // pad is a local, so the hub must let go of its pointer before the test ends.
    hub->SetGamepad(nullptr);
}

TEST_F(Bindings, RebindingAKeyWritesOnlyTheInputBindings) {
    auto before = dir / "before.json";
    std::filesystem::copy_file(profile(), before);
    B::state(*hub).bindingsSelected = rowOf("sell");
    keyTick(drovik::KeyEnter);
    ASSERT_TRUE(B::state(*hub).bindingsListenMode);
    keyTick(drovik::KeyW);  // bound, not taken as navigation
    EXPECT_FALSE(B::state(*hub).bindingsListenMode);
    EXPECT_EQ(B::state(*hub).bindingsSelected, rowOf("sell"));
    manager->FlushNow();
    EXPECT_EQ(changedKeys(before), std::set<std::string>{"input_bindings"});
    // The new key replaces S rather than joining it, and the pad button Y is left alone.
    EXPECT_EQ(pythonRead("p[\"input_bindings\"][\"sell\"]"), "{'keys': ['W'], 'button': 'Y'}");
}

TEST_F(Bindings, EscapeWhileListeningBindsNothing) {
    B::state(*hub).bindingsSelected = rowOf("sell");
    keyTick(drovik::KeyEnter);
    keyTick(drovik::KeyEscape);
    EXPECT_FALSE(B::state(*hub).bindingsListenMode);
    EXPECT_TRUE(B::state(*hub).showBindingsPanel);
    EXPECT_EQ(live->ActionKeyLabel(input::ActionSell), "S");
    // Outside listening the same key closes the panel, so the first Escape must have been used up
    // by the cancel.
    keyTick(drovik::KeyEscape);
    EXPECT_FALSE(B::state(*hub).showBindingsPanel);
}

TEST_F(Bindings, ClearingKeysAndResettingSaveTheProfile) {
    B::state(*hub).bindingsSelected = rowOf("undo_tower");
    keyTick(drovik::KeyDelete);
    EXPECT_EQ(live->ActionKeyLabel(input::ActionUndoTower), "");
    // A key change keeps the combination's modifier, so that undo_tower
    // stays LB + B rather than a plain B that also cancels.
    EXPECT_TRUE(live->GetResolvedBinding(input::ActionUndoTower).ModifierValid);
    manager->FlushNow();
    // An action without keys is saved with no "keys" entry at all, not with an empty list.
    EXPECT_EQ(pythonRead("p[\"input_bindings\"][\"undo_tower\"]"), "{'button': 'B', 'modifier': 'LB'}");

    keyTick(drovik::KeyR);
    ASSERT_TRUE(B::state(*hub).bindingsResetConfirm);
    EXPECT_EQ(B::state(*hub).bindingsResetChoice, 0);
    keyTick(drovik::KeyEnter);  // NO is focused: closes without a reset
    EXPECT_FALSE(B::state(*hub).bindingsResetConfirm);
    EXPECT_EQ(live->ActionKeyLabel(input::ActionUndoTower), "");
    keyTick(drovik::KeyR);
    // Y confirms at once, though the focus still starts on NO.
    keyTick(drovik::KeyY);
    EXPECT_EQ(live->ActionKeyLabel(input::ActionUndoTower), "Z");
    EXPECT_TRUE(B::state(*hub).showBindingsPanel);
    manager->FlushNow();
    EXPECT_EQ(pythonRead("p[\"input_bindings\"][\"undo_tower\"][\"keys\"]"), "['Z']");
}

TEST_F(Bindings, SelectionWrapsAndSectionsAlternate) {
    int n = int(B::rows(*hub).size());
    // The picture test below also counts on 27 rows when it places its empty band.
    ASSERT_EQ(n, 27);
    keyTick(drovik::KeyArrowUp);
    EXPECT_EQ(B::state(*hub).bindingsSelected, n - 1);
    keyTick(drovik::KeyArrowDown);
    EXPECT_EQ(B::state(*hub).bindingsSelected, 0);
    // A nonzero row, so that the return to 0 on a section change can be seen.
    B::state(*hub).bindingsSelected = 5;
    keyTick(drovik::KeyArrowLeft);
    EXPECT_EQ(B::state(*hub).bindingsSection, 1);
    EXPECT_EQ(B::state(*hub).bindingsSelected, 0);
    EXPECT_EQ(B::rows(*hub).size(), 10u);
    keyTick(drovik::KeyTab);  // tab_next
    EXPECT_EQ(B::state(*hub).bindingsSection, 0);
}

TEST_F(Bindings, TapsOnTabsSpeedAndColumns) {
    // Panel at x0 = 510, y0 = 40, 900 by 1000 on the 1920 by 1080 screen.
    B::state(*hub).bindingsSelected = 3;
    // The point (815, 92). A real section change would set the selection back to 0, so the 3 that
    // stays shows that this tap did nothing.
    click(510 + 295 + 10, 40 + 42 + 10);  // the current section's tab
    EXPECT_EQ(B::state(*hub).bindingsSelected, 3);
    EXPECT_EQ(B::state(*hub).bindingsSection, 0);

    struct speedCase {
        const char* name;
        int64_t start;
        int x;
        int64_t want;
    };
    // The x values are offsets from the panel's centre, 510 + 450 = 960. The speed stops at both
    // ends of 0..4: plus at 4 stays 4 and minus at 0 stays 0, with no wrapping.
    const speedCase cases[] = {
        {"plus from normal", 2, 960 + 130, 3},
        {"plus at very fast", 4, 960 + 130, 4},
        {"minus at very slow", 0, 960 - 150, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->SetGamepadCursorSpeed(c.start);
        click(c.x, 40 + 1000 - 94 + 10);
        EXPECT_EQ(manager->GetGamepadCursorSpeed(), c.want);
    }
    EXPECT_EQ(speedLabel(4), "VERY FAST");
    EXPECT_EQ(speedLabel(7), "7");

    // The point (920, 195): rows start at y 140 and are 25 high, so row 2 covers 190 to 215. A
    // single tap both selects the row and starts listening for a key.
    click(510 + int(0.45 * 900) + 5, 40 + 100 + 25 * 2 + 5);  // row 2's keyboard column
    EXPECT_EQ(B::state(*hub).bindingsSelected, 2);
    EXPECT_TRUE(B::state(*hub).bindingsListenMode);
    EXPECT_EQ(B::state(*hub).bindingsListenTarget, 0);
}

TEST_F(Bindings, DefaultConflictsWithinTheSectionOnly) {
    auto [keys, buttons] = B::conflicts(*hub);
    struct row {
        const char* action;
        bool key, button;
    };
    // X: upgrade, LB + X select_same and RB + X versus_rush; G and F are shared by the DUET and versus commands.
    const row want[] = {
        {"upgrade", false, true}, {"select_same", false, true}, {"versus_rush", true, true},
        {"coop_ping", true, true}, {"pause", false, true},       {"aria_2", false, true},
    };
    // Both vectors run parallel to the rows. upgrade and select_same conflict on X although only
    // one needs LB, so a modifier does not keep two buttons apart.
    for (const auto& w : want) {
        SCOPED_TRACE(w.action);
        int i = rowOf(w.action);
        // A missing action gives -1, which as a size_t would index far outside the vectors.
        ASSERT_GE(i, 0);
        EXPECT_EQ(keys[size_t(i)], w.key);
        EXPECT_EQ(buttons[size_t(i)], w.button);
    }
}

TEST_F(Bindings, PadRebindsAndClearsButtonsAndBCancelsListening) {
    input::Gamepad pad(1920, 1080, engine);
    pad.Connected = pad.CursorActive = true;
    hub->SetGamepad(&pad);
    // Unlike keyTick, this leaves live alone: the press reaches the panel through the engine
    // during the tick.
    auto padTick = [&](int b) {
        engine.buttons = {b};
        tick();
        engine.buttons.clear();
    };
    B::state(*hub).bindingsSelected = rowOf("sell");
    padTick(input::ButtonA);
    ASSERT_TRUE(B::state(*hub).bindingsListenMode);
    EXPECT_EQ(B::state(*hub).bindingsListenTarget, 1);
    // While listening, B means cancel, so it can't be bound this way and sell keeps Y.
    padTick(input::ButtonB);  // cancels, binds nothing
    EXPECT_FALSE(B::state(*hub).bindingsListenMode);
    EXPECT_EQ(live->ActionButtonLabel(input::ActionSell, input::FamilyXbox), "Y");
    padTick(input::ButtonA);
    padTick(input::ButtonRB);
    EXPECT_EQ(live->ActionButtonLabel(input::ActionSell, input::FamilyXbox), "RB");
    EXPECT_EQ(live->ActionKeyLabel(input::ActionSell), "S");  // the keys stay
    // Outside listening, X clears the selected row's button.
    padTick(input::ButtonX);
    EXPECT_EQ(live->ActionButtonLabel(input::ActionSell, input::FamilyXbox), "");
    manager->FlushNow();
    EXPECT_EQ(pythonRead("p[\"input_bindings\"][\"sell\"]"), "{'keys': ['S']}");

    // A new pad button for a combination is a plain button.
    B::state(*hub).bindingsSelected = rowOf("undo_tower");
    padTick(input::ButtonA);
    // LB + B becomes a plain Y: a new button drops the modifier, whereas clearing the keys keeps
    // it.
    padTick(input::ButtonY);
    EXPECT_EQ(live->ActionButtonLabel(input::ActionUndoTower, input::FamilyXbox), "Y");
    manager->FlushNow();
    EXPECT_EQ(pythonRead("p[\"input_bindings\"][\"undo_tower\"]"), "{'keys': ['Z'], 'button': 'Y'}");
    padTick(input::ButtonB);  // closes the panel
    EXPECT_FALSE(B::state(*hub).showBindingsPanel);
    hub->SetGamepad(nullptr);
}

// The same fixture under its own suite name, so that a gtest filter can pick the picture tests or
// leave them out.
class BindingsPicture : public Bindings {};

TEST_F(BindingsPicture, PanelWithTheDefaultConflicts) {
    // Keeps the cursor off the screen, where it can't hover over anything in the picture.
    input.x = input.y = -100;
    hub->OnEnter();
    hub->activateSidebarGroup(GroupOptions);
    tick(13);
    // open() replaces the whole panel state, so the selection has to be set after it.
    B::open(*hub);
    B::state(*hub).bindingsSelected = 4;
    picture("options_keybindings");
}

// The empty band of the panel between its last row and its bottom separator
// must not depend on what the hub drew under the panel.
TEST_F(BindingsPicture, NothingUnderThePanelShowsThroughIt) {
    input.x = input.y = -100;
    hub->OnEnter();
    auto band = [&](TabGroup group) {
        hub->activateSidebarGroup(group);
        tick(13);
        B::open(*hub);
        std::vector<std::uint8_t> px = picturePixels(1920, 1080), out;
        // Panel 900 by 1000 at (510, 40); the 27 rows end at 813, the separator lies at 942.
        for (int y = 820; y < 938; ++y)
            out.insert(out.end(), px.begin() + (y * 1920 + 520) * 4, px.begin() + (y * 1920 + 1400) * 4);
        return out;
    };
    std::vector<std::uint8_t> overOptions = band(GroupOptions), overPlay = band(GroupPlay);
    // An empty band would let the count below end at 0 without comparing anything.
    ASSERT_FALSE(overOptions.empty());
    // A channel may round one or two apart where the crisp layer's tiles meet.
    size_t differ = 0;
    // Counts channels, not pixels; a difference of 2 still passes and 3 fails.
    for (size_t i = 0; i < overOptions.size(); ++i) differ += std::abs(int(overOptions[i]) - int(overPlay[i])) > 2;
    EXPECT_EQ(differ, 0u);
}

}  // namespace
}  // namespace hw::stageselect
