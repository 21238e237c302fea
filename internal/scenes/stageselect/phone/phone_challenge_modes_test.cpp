/*
 * Drives the phone's mode pages through a hub rig and checks them from three sides: the spec that
 * is built, the effect of an id, and the pictures. The behaviour tests edit the fake save, open a
 * tab with show, then alternate between activate and spec, since an id changes the state and a
 * fresh spec shows the result. Launches are read from level.calls, where an empty list means that
 * nothing was started. The picture tests reuse the same fixture and capture list and detail pages,
 * and a table test at the end checks the id grammar without a hub.
 */
#include <gtest/gtest.h>

#include "internal/data/gauntlet.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

class PhoneModes : public PhoneHubTest {
public:
    // A skip in the base SetUp only leaves that function, so it has to be tested here before the
    // hub is used. The stages are completed before OnEnter, so the hub enters with that progress
    // in place.
    void SetUp() override {
        PhoneHubTest::SetUp();
        if (IsSkipped()) return;
        save.complete(3);
        hub->OnEnter();
        tick();
    }
    // Sets the hub's tab state directly instead of tapping through menus. Both grids are switched
    // off so that the mode page itself is in front, and one tick lets the hub take up the change.
    // subTab matters only for TabStages, where these tests pass 1 for the gauntlets.
    void show(Tab t, int subTab = 0) {
        hubTestAccess::tab(*hub) = t;
        hubTestAccess::playGrid(*hub) = false;
        hubTestAccess::experimentalGrid(*hub) = false;
        if (t == TabStages) hubTestAccess::stagesSubTab(*hub) = subTab;
        tick();
        ASSERT_TRUE(hub->phone().modesPageActive());
    }
    // Matches by the start of the title and returns the first hit, or null. The pointer leads into
    // the spec's rows, so it must not be used once that spec is rebuilt.
    const phonePageRow* rowTitled(const phonePageSpec& s, std::string_view prefix) {
        for (const auto& r : s.Rows)
            if (r.Title.starts_with(prefix)) return &r;
        return nullptr;
    }
};

TEST_F(PhoneModes, GauntletsLockInOrderAndTheDetailStartsTheFirstStage) {
    const auto& all = data::AllGauntlets();
    ASSERT_GE(all.size(), 2u);
    show(TabStages, 1);
    auto [spec, page] = hub->phone().modes().spec(TabStages, hub->pageHub(), hub->stages());
    EXPECT_EQ(*page, "gauntlets");
    ASSERT_EQ(spec->Rows.size(), all.size());
    // No gauntlet has been completed in this save, so entry 0 is ready and entry 1 names entry 0
    // as its condition.
    EXPECT_TRUE(spec->Rows[1].Meta.ends_with("Complete " + all[0].Name + " to unlock"));
    EXPECT_TRUE(spec->Rows[0].Meta.ends_with("\u2022 Ready"));
    for (const auto& g : all) EXPECT_GE(g.Levels.size(), 2u);  // the playable list only
    hub->phone().modes().activate(TabStages, hub->pageHub(), hub->stages(), "gauntlet:1");
    // The page is fetched anew after each change of state; the pointers from before the activate
    // call may no longer describe the current page.
    std::tie(spec, page) = hub->phone().modes().spec(TabStages, hub->pageHub(), hub->stages());
    EXPECT_EQ(*page, "gauntlet:" + all[1].ID);
    ASSERT_EQ(spec->Actions.size(), 1u);
    EXPECT_FALSE(spec->Actions[0].Enabled);
    // Sent directly, past the disabled action, to show that the handler checks the lock on its
    // own.
    hub->phone().modes().activate(TabStages, hub->pageHub(), hub->stages(), "gauntlet:start");
    EXPECT_TRUE(level.calls.empty());
    hub->phone().modes().activate(TabStages, hub->pageHub(), hub->stages(), "back");
    hub->phone().modes().activate(TabStages, hub->pageHub(), hub->stages(), "gauntlet:0");
    hub->phone().modes().activate(TabStages, hub->pageHub(), hub->stages(), "gauntlet:start");
    // The gauntlet is announced first, with its ID and stage index 0, and the level follows.
    EXPECT_EQ(level.calls.front(), "gauntlet " + all[0].ID + " 0");
    EXPECT_EQ(level.calls[1], "level 1");
}

TEST_F(PhoneModes, EndlessResumeRowStartsTheGateAndBadIdsDoNothing) {
    // Gates 0 and 1 are open, the saved run lies in gate 1 at wave 33, and gate 0 has a best of 70
    // waves, enough to count as cleared.
    save.gates = 1;
    save::EndlessSaveData run;
    run.GateIndex = 1, run.Wave = 33;
    save.endlessRun = run;
    save.gateWaves[0] = 70;
    // The fields are written straight into the save, so its revision is raised by hand to mark the
    // change.
    ++save.revision;
    show(TabEndless);
    auto [spec, page] = hub->phone().modes().spec(TabEndless, hub->pageHub(), hub->stages());
    ASSERT_FALSE(spec->Rows.empty());
    EXPECT_EQ(spec->Rows[0].Title, "CONTINUE FRACTURE");
    EXPECT_EQ(spec->Rows[0].Body, "Saved at wave 33");
    EXPECT_EQ(spec->Rows[0].ID, "gate:resume:1");
    EXPECT_EQ(spec->Rows[1].Meta, "Cleared \u2022 Best 70 waves \u2022 First-clear rewards collected");
    // The CONTINUE row takes place 0, so gates 0, 1 and 2 sit at rows 1, 2 and 3. Row 3 is gate 2,
    // which is locked behind gate 1, FRACTURE.
    EXPECT_EQ(spec->Rows[3].Meta, "Survive 105 waves in FRACTURE to unlock");
    // Three ways to fail: an index past the last gate, a gate that exists but is locked while the
    // highest is 1, and an entry that is not a number.
    for (auto bad : {"gate:5", "gate:resume:2", "gate:x"})
        hub->phone().modes().activate(TabEndless, hub->pageHub(), hub->stages(), bad);
    EXPECT_TRUE(level.calls.empty());
    std::tie(spec, page) = hub->phone().modes().spec(TabEndless, hub->pageHub(), hub->stages());
    EXPECT_EQ(*page, "endless");  // no detail opened
    hub->phone().modes().activate(TabEndless, hub->pageHub(), hub->stages(), "gate:resume:1");
    EXPECT_FALSE(level.calls.empty());
}

TEST_F(PhoneModes, EscalationStartsOnlyFromTheDetail) {
    show(TabEscalation);
    auto [spec, page] = hub->phone().modes().spec(TabEscalation, hub->pageHub(), hub->stages());
    EXPECT_EQ(*page, "escalation");
    // Row 4 is the fifth stage, which three completed stages don't open.
    EXPECT_EQ(spec->Rows[4].Meta, "Complete the previous campaign stage to unlock");
    // The first id is refused because no detail is open, the second because the list has no entry
    // 999.
    hub->phone().modes().activate(TabEscalation, hub->pageHub(), hub->stages(), "escalation:start");
    hub->phone().modes().activate(TabEscalation, hub->pageHub(), hub->stages(), "escalation:999");
    EXPECT_TRUE(level.calls.empty());
    hub->phone().modes().activate(TabEscalation, hub->pageHub(), hub->stages(), "escalation:1");
    std::tie(spec, page) = hub->phone().modes().spec(TabEscalation, hub->pageHub(), hub->stages());
    // Index 1 in the id is the second row, whose stage ID is 2.
    EXPECT_EQ(*page, "escalation:2");
    EXPECT_NE(rowTitled(*spec, "STARTING CONDITIONS"), nullptr);
    hub->phone().modes().activate(TabEscalation, hub->pageHub(), hub->stages(), "escalation:start");
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 2", "mode 12", "difficulty 1"}));
}

TEST_F(PhoneModes, MazeMapsUnlockInOrderAndStartFromTheirDetail) {
    // The save counts mazes from 1 and the row ids count from 0. With maze 1 cleared, row 0 also
    // offers endless, row 1 is ready and row 2 waits for maze 2.
    save.mazesCleared = {1};
    save.mazeScores[1] = 4200, save.mazeEndlessWaves[1] = 12, save.mazeEndlessScores[1] = 900;
    ++save.revision;
    show(TabMaze);
    auto [spec, page] = hub->phone().modes().spec(TabMaze, hub->pageHub(), hub->stages());
    EXPECT_EQ(*page, "maze");
    ASSERT_GE(spec->Rows.size(), 3u);
    EXPECT_TRUE(spec->Rows[0].Meta.ends_with("Cleared \u2022 Endless available"));
    EXPECT_TRUE(spec->Rows[1].Meta.ends_with("\u2022 Ready"));
    EXPECT_TRUE(spec->Rows[2].Meta.ends_with("Complete Maze 2 to unlock"));
    hub->phone().modes().activate(TabMaze, hub->pageHub(), hub->stages(), "maze:start");  // from the list: nothing
    EXPECT_TRUE(level.calls.empty());
    hub->phone().modes().activate(TabMaze, hub->pageHub(), hub->stages(), "maze:2");
    std::tie(spec, page) = hub->phone().modes().spec(TabMaze, hub->pageHub(), hub->stages());
    // A locked maze opens its detail like any other, which makes the refused start below a test of
    // the lock and not of a missing detail.
    EXPECT_EQ(*page, "maze:3");
    EXPECT_NE(rowTitled(*spec, "LOCKED"), nullptr);
    hub->phone().modes().activate(TabMaze, hub->pageHub(), hub->stages(), "maze:start");  // locked
    EXPECT_TRUE(level.calls.empty());
    hub->phone().modes().activate(TabMaze, hub->pageHub(), hub->stages(), "back");
    hub->phone().modes().activate(TabMaze, hub->pageHub(), hub->stages(), "maze:0");
    std::tie(spec, page) = hub->phone().modes().spec(TabMaze, hub->pageHub(), hub->stages());
    const auto* rec = rowTitled(*spec, "RECORD");
    ASSERT_NE(rec, nullptr);
    // Put together from the three records written above: score 4200, endless wave 12 and endless
    // score 900.
    EXPECT_EQ(rec->Body, "Best score: 4200\nEndless best: wave 12 \u2022 Score: 900");
    ASSERT_EQ(spec->Actions.size(), 2u);
    hub->phone().modes().activate(TabMaze, hub->pageHub(), hub->stages(), "maze:endless");
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 1", "mode 10"}));
}

// ---- Pictures ----

class PhoneModesPicture : public phonePictureRig<PhoneModes> {
public:
    // The insets and the picture setup come after the base SetUp, which builds the hub, and are
    // left out when the rig was skipped.
    void SetUp() override {
        PhoneModes::SetUp();
        if (IsSkipped()) return;
        phoneInsets();
        readyPicture();
    }
};

TEST_F(PhoneModesPicture, TheGauntletPages) {
    show(TabStages, 1);
    atScales("phone_mode_gauntlets");
    hub->phone().modes().activate(TabStages, hub->pageHub(), hub->stages(), "gauntlet:0");
    atScales("phone_mode_gauntlet_detail");
}

TEST_F(PhoneModesPicture, TheEndlessPages) {
    show(TabEndless);
    atScales("phone_mode_endless");
    hub->phone().modes().activate(TabEndless, hub->pageHub(), hub->stages(), "gate:0");
    atScales("phone_mode_endless_detail");
}

TEST_F(PhoneModesPicture, TheMazePages) {
    // One cleared maze gives the pictures a cleared row next to a ready one, and a detail that
    // belongs to a cleared map.
    save.mazesCleared = {1};
    ++save.revision;
    show(TabMaze);
    atScales("phone_mode_maze");
    hub->phone().modes().activate(TabMaze, hub->pageHub(), hub->stages(), "maze:0");
    atScales("phone_mode_maze_detail");
}

TEST_F(PhoneModesPicture, TheEscalationPages) {
    show(TabEscalation);
    atScales("phone_mode_escalation");
    hub->phone().modes().activate(TabEscalation, hub->pageHub(), hub->stages(), "escalation:0");
    atScales("phone_mode_escalation_detail");
}

// An id reads back to the kind it was written from; a prefix of another
// form, a malformed entry number and another page's id read as nothing.
TEST(PhoneModeIDs, ReadAsTheyAreWritten) {
    using A = phoneModeAction;
    // For the kind none the index column is only a filler. The "-1" case records that the reader
    // accepts a sign, which leaves the range check to the handlers; "syn:Play" records that case
    // matters.
    struct tc {
        Tab tab;
        std::string_view id;
        A kind;
        int index;
    } cases[] = {
        {TabMaze, "back", A::back, 0},
        {TabMaze, "maze:start", A::start, 0},
        {TabMaze, "maze:endless", A::endless, 0},
        {TabMaze, "maze:4", A::pick, 4},
        {TabMaze, "maze:", A::none, 0},
        {TabMaze, "maze:2x", A::none, 0},
        {TabMaze, "gauntlet:start", A::none, 0},
        {TabSynesthesia, "syn:files", A::files, 0},
        {TabSynesthesia, "syn:file:3", A::pick, 3},
        {TabSynesthesia, "syn:file:-1", A::pick, -1},
        {TabSynesthesia, "syn:Play", A::none, 0},
        {TabEndless, "gate:resume:2", A::resume, 2},
        {TabEndless, "gate:resume:x", A::none, 0},
        {TabEndless, "gate:3", A::pick, 3},
        {TabStages, "gauntlet:start", A::start, 0},
        {TabStages, "gauntlet:1", A::pick, 1},
        {TabEscalation, "escalation:start", A::start, 0},
        {TabEscalation, "escalation:12", A::pick, 12},
        {TabEscalation, "", A::none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        auto got = phoneModeCommandOf(c.tab, c.id);
        EXPECT_EQ(got.kind, c.kind);
        // Ids that read as nothing have no written form to compare with, so the check ends at the
        // kind.
        if (c.kind == A::none) continue;
        EXPECT_EQ(got.index, c.index);
        if (c.index >= 0) {
            // The way back: writing the kind and index must give the very id that was read, so 12
            // under TabEscalation becomes "escalation:12" again.
            EXPECT_EQ(phoneModeID(c.tab, c.kind, c.index), c.id);
        }
    }
}

}  // namespace
}  // namespace hw::stageselect
