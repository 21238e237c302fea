#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"
#include "internal/ui/text.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\', out += c;
        } else if (uint8_t(c) < 0x20) {
            // The cast in the branch above matters where char is signed: a UTF-8 byte such as 0xC3
            // would be negative there and be taken for a control character. The escape is six
            // characters and a terminator, which fits the eight bytes.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(uint8_t(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The phone campaign on a hub with three stages beaten, at 1280 by 720.
class PhoneStages : public PhoneHubTest {
public:
    void SetUp() override {
        PhoneHubTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested again
        // here before the hub is used.
        if (IsSkipped()) return;
        // Progress goes into the save before OnEnter, so that the hub enters with it. Stages 1 to
        // 3 are beaten, which makes stage 4, at index 3, the next one.
        save.complete(3);
        save.stars[1] = 3, save.stars[2] = 2;
        save.crystals = 1250;
        hub->OnEnter();
        openCampaign();
        tick();
    }
    // The returned reference is to the list's own storage, with the scroll applied to its
    // rectangles. Copy a rectangle that must outlive a scroll, a tick or another change.
    const phoneStageListLayout& list() { return hubTestAccess::stageList(*hub).current(hub->pageHub(), hub->stages()); }
    // Searches by level index, not by position in the rows. A missing row fails the test but still
    // returns the first one, so that the caller has a valid reference; that fallback needs a list
    // that is not empty.
    const phoneStageListRow& row(int64_t i) {
        for (const auto& r : list().rows)
            if (r.levelIndex == i) return r;
        ADD_FAILURE() << "no row " << i;
        return list().rows.front();
    }
    void tapCentre(const UIRect& r) { click(r.X + r.W / 2, r.Y + r.H / 2); }
    std::vector<LevelInfo>& levels() { return hubTestAccess::levels(*hub); }
};

TEST_F(PhoneStages, TheListIsTheCampaignViewOnThePhone) {
    ASSERT_TRUE(hub->phone().stageListShown());
    const auto& l = list();
    EXPECT_EQ(l.rows.size(), hubTestAccess::Levels(*hub).size());
    // An index into the levels, not a stage id: indices 0 to 2 are beaten.
    EXPECT_EQ(l.nextLevel, 3);
    EXPECT_EQ(l.jumpText, "NEXT UNBEATEN");
    EXPECT_EQ(l.crystalsText, "CRYSTALS: 1250");
    EXPECT_EQ(l.actText, "ACT I");
    EXPECT_GT(l.maxScroll, 0);
    EXPECT_LE(l.viewport.Bottom(), phoneBottomNavMetrics().top);
    EXPECT_EQ(l.rows[0].startText, "START");
    EXPECT_EQ(l.rows[5].start.W, 0);  // locked: no START
}

TEST_F(PhoneStages, TheContentHashEqualsAnIndependentComputation) {
    hubTestAccess::difficulties(*hub)[2] = 3;
    // 258 is 0x102, so its low byte is 2. The fixture file carries the full 258, so the hashes
    // agree only if the script cuts it down as well.
    hubTestAccess::difficulties(*hub)[4] = 258;  // only the low byte is hashed
    levels()[1].MasteryCompleted = true;
    // The quote and the backslash test the JSON escaping, and the accented letter makes the name
    // longer in bytes than in characters, which matters to a hash taken byte by byte.
    levels()[0].Name = "Fi\"rst \\ \u00e9";
    // The process id keeps test processes that run at the same time out of each other's fixture
    // file.
    auto dir = std::filesystem::temp_directory_path() / ("hw_phone_key_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](bool withSave) {
        // The stream is local to the lambda, so the file is flushed and closed on return, before
        // the script opens it.
        std::ofstream out(dir / "fixture.json");
        out << "{\"crystals\": " << (withSave ? std::to_string(save.crystals) : "null") << ", \"levels\": [";
        for (size_t i = 0; i < hubTestAccess::Levels(*hub).size(); ++i) {
            const auto& l = hubTestAccess::Levels(*hub)[i];
            auto it = hubTestAccess::difficulties(*hub).find(l.ID);
            // The picks are keyed by stage id and hold only stages with a pick; a stage without
            // one counts as tier 1. Using find instead of operator[] keeps the lookup from adding
            // entries to the map under test.
            int64_t tier = it == hubTestAccess::difficulties(*hub).end() ? 1 : it->second;
            out << (i ? ", " : "") << "{\"name\": " << jsonString(l.Name) << ", \"id\": " << l.ID
                << ", \"waves\": " << l.Waves << ", \"stars\": " << l.StarRating << ", \"tier\": " << tier
                << ", \"unlocked\": " << (l.Unlocked ? "true" : "false")
                << ", \"completed\": " << (l.Completed ? "true" : "false")
                << ", \"mastery\": " << (l.MasteryCompleted ? "true" : "false") << "}";
        }
        out << "]}";
    };
    // Runs the script on the fixture and parses the decimal hash it prints. Its error output is
    // merged into the same pipe, so a Python failure shows up in the message of the exit status
    // check; a pipe that could not be opened counts as status -1.
    auto python = [&] {
        std::string cmd = std::string("python3 ") + HW_GOLDEN_DIR + "/phone_stage_key.py " +
                          (dir / "fixture.json").string() + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string said;
        char buf[256];
        while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) said += buf;
        EXPECT_EQ(p != nullptr ? ::pclose(p) : -1, 0) << said;
        return std::strtoull(said.c_str(), nullptr, 10);
    };
    write(true);
    // Element 2 is the content hash, element 1 the text scale in percent and element 0 the layout
    // revision. Only the hash needs the script; the other two are compared directly.
    auto key = hubTestAccess::stageList(*hub).keyNow(hub->pageHub(), hub->stages());
    EXPECT_EQ(key[2], python());
    EXPECT_EQ(key[1], 100u);
    EXPECT_EQ(key[0], game::CurrentLayoutMetrics().Revision);
    hub->SetSaveManager(nullptr);  // without a save the crystals are left out
    write(false);
    EXPECT_EQ(hubTestAccess::stageList(*hub).keyNow(hub->pageHub(), hub->stages())[2], python());
    hub->SetSaveManager(&save);
    std::filesystem::remove_all(dir);
}

TEST_F(PhoneStages, StatusLinesAndJumpTexts) {
    struct Case {
        int64_t id;
        bool unlocked, completed, mastery;
        int64_t stars;
        const char* want;
    };
    // The first unlocked, unbeaten level in list order is the next stage: stage 15 at index 0 gets
    // NEXT STAGE, while stage 9, equally open but later, is only Ready. A locked stage names the
    // id before its own, so 12 asks for 11. A beaten stage shows its stars even when it has none.
    const Case cases[] = {
        {15, true, false, false, 0, "  |  BOSS  |  NEXT STAGE"},
        {12, false, false, false, 0, "  |  Complete stage 11 to unlock"},
        {7, true, true, true, 2, "  |  2/3 stars  |  Mastered"},
        {8, true, true, false, 0, "  |  0/3 stars"},
        {9, true, false, false, 0, "  |  Ready"},
    };
    auto& ls = levels();
    ls.resize(5);
    for (size_t i = 0; i < 5; ++i) {
        const auto& c = cases[i];
        ls[i].ID = c.id, ls[i].Name = "S", ls[i].Waves = 10, ls[i].Unlocked = c.unlocked;
        ls[i].Completed = c.completed, ls[i].MasteryCompleted = c.mastery, ls[i].StarRating = c.stars;
    }
    // build computes a layout from the levels as they stand and leaves the kept one alone, so
    // edits to the level list show without a tick.
    auto l = hubTestAccess::stageList(*hub).build(hub->pageHub(), hub->stages());
    ASSERT_EQ(l.rows.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(l.rows[i].metaText, std::string("10 waves") + cases[i].want) << i;
    EXPECT_EQ(l.rows[0].titleText, "15: S");
    EXPECT_EQ(l.nextLevel, 0);
    for (auto& s : ls) s.Completed = true, s.Unlocked = true;
    EXPECT_EQ(hubTestAccess::stageList(*hub).build(hub->pageHub(), hub->stages()).jumpText, "ALL STAGES BEATEN");
    // With no levels the content is just one gap high and nothing scrolls. The last check goes
    // through current, which must also cope with a list that has no first card to hold in place.
    ls.clear();
    l = hubTestAccess::stageList(*hub).build(hub->pageHub(), hub->stages());
    EXPECT_EQ(l.jumpText, "NO STAGE AVAILABLE");
    EXPECT_DOUBLE_EQ(l.contentHeight, l.gap);
    EXPECT_EQ(l.maxScroll, 0);
    EXPECT_EQ(list().actText, "ACT I");
}

TEST_F(PhoneStages, StartStartsTheStageAtItsTierAndACutStartDoesNothing) {
    // Picks go by stage id and rows by index, so stage 2 is row 1 here and below.
    hubTestAccess::difficulties(*hub)[2] = 0;
    tick();
    EXPECT_EQ(row(1).difficultyText, "EASY");
    tapCentre(row(1).start);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 2", "mode 0", "difficulty 0"}));
    EXPECT_EQ(hubTestAccess::selected(*hub), 1);
    // Scrolled so that the first card's START is cut by the viewport's top.
    level.calls.clear();
    const auto v = list().viewport;
    // Rectangles already include the scroll, so the distance to the viewport's top is added to the
    // present scroll. With START at 200, 40 high, the viewport at 150 and no scroll, this gives
    // 70: the button then spans 130 to 170 and its upper half is cut off. The click two pixels
    // below the viewport's top hits the visible part, yet must neither start the stage nor open
    // its page.
    hubTestAccess::scroll(*hub) = row(0).start.Y - v.Y + row(0).start.H / 2 + hubTestAccess::scroll(*hub);
    auto b = row(0).start;
    ASSERT_LT(b.Y, v.Y);
    click(b.X + b.W / 2, v.Y + 2);
    EXPECT_TRUE(level.calls.empty());
    EXPECT_FALSE(hub->phone().stageOverlays().stageOpen());
}

// The phone's stage preview is not darkened by the fade of the page it
// opened over; the campaign list is.
TEST_F(PhoneStages, TheStagePreviewShowsNoTabFade) {
    EXPECT_TRUE(hub->tabFadeShown());
    auto r = row(1).rect;
    // A tap near the card's left edge opens the detail page; one on START would start the stage
    // instead.
    click(r.X + 30, r.Y + r.H / 2);
    ASSERT_TRUE(hub->phone().stageOverlays().stageOpen());
    EXPECT_FALSE(hub->tabFadeShown());
}

// The open act chooser is a modal focus: what lies under it shows no hover.
TEST_F(PhoneStages, TheActChooserIsAModalFocus) {
    EXPECT_FALSE(hub->stageSelectModalFocusOpen());
    hubTestAccess::actOpen(*hub) = true;
    EXPECT_TRUE(hub->stageSelectModalFocusOpen());
    hubTestAccess::actOpen(*hub) = false;
}

// Back from a level on the phone class, the list is where it was left and
// the tier picks stay.
TEST_F(PhoneStages, AReturnKeepsTheListsPositionAndTheTierPicks) {
    save.complete(12);
    hub->OnEnter();
    openCampaign();
    tick();
    hubTestAccess::difficulties(*hub)[2] = 0;
    const double bottom = list().maxScroll;
    ASSERT_GT(bottom, 0);
    hubTestAccess::scroll(*hub) = bottom;
    tick();
    // The selected stage has to be out of view, otherwise a return that scrolled to the selection
    // could leave the offset unchanged and go unnoticed.
    ASSERT_LT(row(1).rect.Bottom(), list().viewport.Y) << "stage 2 is scrolled out of view";
    hubTestAccess::selected(*hub) = 1;
    // Confirm acts on the selection even though its card is scrolled away.
    press(ActionConfirm);
    ASSERT_EQ(level.calls, (std::vector<std::string>{"level 2", "mode 0", "difficulty 0"}));
    hub->OnExit();
    hub->OnEnter();
    EXPECT_DOUBLE_EQ(hubTestAccess::ScrollOffset(*hub), bottom);
    EXPECT_EQ(hubTestAccess::SelectedLevel(*hub), 1);
    EXPECT_EQ(hub->stages().chosenDifficulty(2), 0);
}

TEST_F(PhoneStages, ACardOpensTheDetailWhoseStartUsesTheChosenTier) {
    save.complete(3, 2);  // HARD beaten: EXTREME opens on those stages
    save.completed.insert(15);  // the ENDLESS mode open
    hub->OnEnter();
    openCampaign();
    tick();
    auto r = row(1).rect;
    click(r.X + 30, r.Y + r.H / 2);
    ASSERT_TRUE(hub->phone().stageOverlays().stageOpen());
    ASSERT_TRUE(hub->phone().stageOverlays().detailActive(hub->stages()));
    tick();
    const auto& l = hubTestAccess::Levels(*hub)[1];
    // Computed apart from the page's own state and without its body scroll. The difficulty, START
    // and ENDLESS rectangles are used for the taps that follow.
    auto o = hubTestAccess::stageDetail(*hub).layout(hub->pageHub(), l);
    EXPECT_EQ(o.titleText, "STAGE 2: " + l.Name);
    EXPECT_TRUE(o.hasEndless);
    tapCentre(o.difficulty);
    ASSERT_TRUE(hub->phone().stageOverlays().stageDetail().chooserOpen());
    // Stage 2 has no pick yet, so the focus starts on tier 1, the default.
    EXPECT_EQ(hub->phone().stageOverlays().stageDetail().chooserFocus(), 1);
    tapCentre(o.options[3]);
    EXPECT_FALSE(hub->phone().stageOverlays().stageDetail().chooserOpen());
    EXPECT_EQ(hubTestAccess::difficulties(*hub)[2], 3);
    tapCentre(o.start);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 2", "mode 0", "difficulty 3"}));
    level.calls.clear();
    tapCentre(o.endless);
    // ENDLESS does not take the pick: the stage was just set to tier 3, yet mode 1 starts with
    // difficulty 1.
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 2", "mode 1", "difficulty 1"}));
}

TEST_F(PhoneStages, ChooserFocusWrapsAndEscapeClosesItThenThePage) {
    auto r = row(1).rect;
    click(r.X + 30, r.Y + r.H / 2);
    tick();
    auto o = hubTestAccess::stageDetail(*hub).layout(hub->pageHub(), hubTestAccess::Levels(*hub)[1]);
    tapCentre(o.difficulty);
    ASSERT_TRUE(hub->phone().stageOverlays().stageDetail().chooserOpen());
    struct Step {
        int64_t from;
        int action;
        int64_t to;
    };
    // The focus runs over the four tiers modulo 4: left and right move by one, up and down by two.
    // So right from 3 gives 0, down from 2 gives 0 and up from 0 gives 2.
    for (auto s : {Step{3, ActionNavRight, 0}, {0, ActionNavLeft, 3}, {1, ActionNavDown, 3}, {2, ActionNavDown, 0},
                   {0, ActionNavUp, 2}}) {
        // Walk to the start tier from the current one with right steps.
        while (hub->phone().stageOverlays().stageDetail().chooserFocus() != s.from) press(ActionNavRight);
        press(s.action);
        EXPECT_EQ(hub->phone().stageOverlays().stageDetail().chooserFocus(), s.to) << s.from << " " << s.action;
    }
    // A locked tier (EXTREME: only NORMAL was beaten) keeps the chooser open and changes nothing.
    tapCentre(o.options[3]);
    EXPECT_TRUE(hub->phone().stageOverlays().stageDetail().chooserOpen());
    // Tests for the entry itself, since reading it with operator[] would create the pick that must
    // not exist.
    EXPECT_FALSE(hubTestAccess::difficulties(*hub).contains(2));
    key(keyEscape);
    EXPECT_FALSE(hub->phone().stageOverlays().stageDetail().chooserOpen());
    EXPECT_TRUE(hub->phone().stageOverlays().stageOpen());
    key(keyEscape);
    EXPECT_FALSE(hub->phone().stageOverlays().stageOpen());
    EXPECT_TRUE(setter.requests.empty());  // the hub did not also go back
}

TEST_F(PhoneStages, ALockedStageOffersOnlyBack) {
    // Brings the sixth card into view first, so that the tap lands on it.
    hubTestAccess::stageList(*hub).jumpTo(hub->pageHub(), hub->stages(), 5);
    auto r = row(5).rect;
    click(r.X + 30, r.Y + r.H / 2);
    ASSERT_TRUE(hub->phone().stageOverlays().stageOpen());
    tick();
    const auto& l = hubTestAccess::Levels(*hub)[5];
    auto o = hubTestAccess::stageDetail(*hub).layout(hub->pageHub(), l);
    EXPECT_EQ(o.statusText, "Complete the previous stage to unlock");
    EXPECT_FALSE(o.hasEndless);
    EXPECT_EQ(o.endless.W, 0);
    // Taps and keys that would open the chooser or start an open stage are tried in turn; none may
    // have an effect on a locked one.
    tapCentre(o.difficulty);
    tapCentre(o.start);
    press(ActionConfirm);
    key(keyE);
    EXPECT_FALSE(hub->phone().stageOverlays().stageDetail().chooserOpen());
    EXPECT_TRUE(level.calls.empty());
    tapCentre(o.back);
    EXPECT_FALSE(hub->phone().stageOverlays().stageOpen());
}

TEST_F(PhoneStages, DetailStatusAndFooterForms) {
    LevelInfo l;
    l.ID = 2, l.Name = "X", l.Unlocked = true, l.Completed = true, l.StarRating = 2, l.BestScore = 1234;
    l.EndlessHighWave = 7;
    // The save's tier 2 for stage 2 supplies the Highest HARD part; the other parts of the line
    // come from the level passed in.
    save.tiers[2] = 2;
    auto o = hubTestAccess::stageDetail(*hub).layout(hub->pageHub(), l);
    EXPECT_EQ(o.statusText, "2/3 stars  |  Best 1234  |  Highest HARD  |  Endless wave 7");
    l.EndlessHighWave = 0;
    EXPECT_EQ(hubTestAccess::stageDetail(*hub).layout(hub->pageHub(), l).statusText,
              "2/3 stars  |  Best 1234  |  Highest HARD");
    // Stars and best score are still set, but the line for an unbeaten stage ignores them.
    l.Completed = false;
    o = hubTestAccess::stageDetail(*hub).layout(hub->pageHub(), l);
    EXPECT_EQ(o.statusText, "Ready to deploy");
    EXPECT_EQ(o.sections[0].bodyText.empty(), false);
    l.Description.clear();
    EXPECT_EQ(hubTestAccess::stageDetail(*hub).layout(hub->pageHub(), l).sections[0].bodyText, "Hold the line.");
    // At 150 % text the footer rows split: the difficulty button takes the upper row.
    l.Completed = true;
    for (int scale : {100, 150}) {
        ui::SetUIScalePercent(scale);
        o = hubTestAccess::stageDetail(*hub).layout(hub->pageHub(), l);
        SCOPED_TRACE(scale);
        // Holds for both footer forms: equal in a single row, greater when START is in the lower
        // one.
        EXPECT_GE(o.start.Y, o.difficulty.Y);
        EXPECT_LE(o.body.Bottom(), o.footer.Y);
        // A footer taller than one button has two rows: the difficulty button spans the upper one,
        // and START and ENDLESS are equally wide.
        if (o.footer.H > o.start.H) {
            EXPECT_DOUBLE_EQ(o.difficulty.W, o.footer.W);
            EXPECT_DOUBLE_EQ(o.start.W, o.endless.W);
        }
        // Stacked, the map follows the last text section; otherwise it stands beside the sections
        // and starts at the body's top.
        if (o.stacked) {
            EXPECT_GT(o.mapPanel.Y, o.sections[2].rect.Y);
        } else {
            EXPECT_DOUBLE_EQ(o.mapPanel.Y, o.body.Y);
        }
    }
}

TEST_F(PhoneStages, TheActChooserJumpsAndClosesAndAScaleChangeClosesIt) {
    tapCentre(list().act);
    ASSERT_TRUE(hub->phone().stageList().actOpen());
    // A copy, because the tap changes the list. Choice 1 is act II, whose first stage is 13.
    auto c = list().choices[1];
    tapCentre(c.rect);
    EXPECT_FALSE(hub->phone().stageList().actOpen());
    // The test content has 15 stages: the jump ends at the list's end.
    EXPECT_DOUBLE_EQ(hubTestAccess::scroll(*hub), list().maxScroll);
    EXPECT_EQ(hubTestAccess::Levels(*hub)[size_t(hubTestAccess::selected(*hub))].ID, 13);
    // Escape closes it and claims the cancel.
    tapCentre(list().act);
    key(keyEscape);
    EXPECT_FALSE(hub->phone().stageList().actOpen());
    EXPECT_TRUE(setter.requests.empty());
    // A new text scale while it is open closes it, keeps the top card and blocks until release.
    tapCentre(list().act);
    ASSERT_TRUE(hub->phone().stageList().actOpen());
    int64_t top = -1;
    for (const auto& r : list().rows)
        if (r.rect.Bottom() > list().viewport.Y + 0.01) {
            top = r.levelIndex;
            break;
        }
    // The pointer is held down while the scale changes, so the watch has a release to wait for. It
    // is still held two ticks later, so the wait must go on.
    input.left = true, input.leftPressed = true;
    ui::SetUIScalePercent(150);
    tick();
    EXPECT_FALSE(hub->phone().stageList().actOpen());
    EXPECT_TRUE(hub->phone().layout().awaitingRelease());
    for (const auto& r : list().rows)
        if (r.rect.Bottom() > list().viewport.Y + 0.01) {
            // Cards are compared by level index because their heights and positions differ at the
            // new scale.
            EXPECT_EQ(r.levelIndex, top);
            break;
        }
    tick(2);
    EXPECT_TRUE(hub->phone().layout().awaitingRelease());
}

TEST_F(PhoneStages, ACrystalChangeRebuildsWithoutClosingTheChooser) {
    tapCentre(list().act);
    ASSERT_TRUE(hub->phone().stageList().actOpen());
    // Crystals enter only the content hash. The revision and the text scale in the key stay the
    // same, so the layout is rebuilt without the steps that a changed screen calls for.
    save.crystals = 99;
    tick();
    EXPECT_TRUE(hub->phone().stageList().actOpen());
    EXPECT_FALSE(hub->phone().layout().awaitingRelease());
    EXPECT_EQ(list().crystalsText, "CRYSTALS: 99");
}

TEST_F(PhoneStages, PickingAnActBeyondTheListClosesWithoutScrolling) {
    levels().resize(15);
    hubTestAccess::scroll(*hub) = 0;
    // Acts are chosen by zero-based index: 2 is the third act, which begins at stage 26, beyond
    // the 15 levels kept here.
    hubTestAccess::stageList(*hub).selectAct(hub->pageHub(), hub->stages(), 2);
    EXPECT_FALSE(hub->phone().stageList().actOpen());
    EXPECT_EQ(hubTestAccess::scroll(*hub), 0);
    hubTestAccess::actOpen(*hub) = true;
    hubTestAccess::stageList(*hub).selectAct(hub->pageHub(), hub->stages(), 7);  // no such act: ignored, open
    EXPECT_TRUE(hub->phone().stageList().actOpen());
}

TEST_F(PhoneStages, NavigationStopsAtTheEnds) {
    hubTestAccess::selected(*hub) = 0;
    press(ActionNavUp);
    EXPECT_EQ(hubTestAccess::selected(*hub), 0);
    int last = int(hubTestAccess::Levels(*hub).size()) - 1;
    hubTestAccess::selected(*hub) = last - 1;
    press(ActionNavDown);
    EXPECT_EQ(hubTestAccess::selected(*hub), last);
    EXPECT_DOUBLE_EQ(hubTestAccess::scroll(*hub), list().maxScroll);  // brought into view
    press(ActionNavDown);
    EXPECT_EQ(hubTestAccess::selected(*hub), last);
}

// A layout change reaches the hub when it is announced: the next draw already
// places the content below the new inset, and input waits for the pointer.
TEST_F(PhoneStages, ALayoutChangeIsTakenWhenAnnounced) {
    // A reference to the shared layout, changed in place. No tick runs before the checks, so
    // LayoutChanged itself must move the list's top and start the wait for release.
    auto& l = game::Layout();
    const double before = hubTestAccess::ListTop(*hub);
    l.SafeInsetTop += 30;
    hub->LayoutChanged();
    EXPECT_DOUBLE_EQ(hubTestAccess::ListTop(*hub), before + 30);
    EXPECT_TRUE(hub->phone().awaitingRelease(false));
    l.SafeInsetTop -= 30;
    hub->LayoutChanged();
    EXPECT_DOUBLE_EQ(hubTestAccess::ListTop(*hub), before);
}

TEST_F(PhoneStages, TwoColumnsOfActsWhenThePanelIsShort) {
    auto& l = game::Layout();
    // The two insets take 400 of the 720 pixels, which leaves too little height for five acts in
    // one column.
    l.SafeInsetTop = 200, l.SafeInsetBottom = 200;
    auto o = hubTestAccess::stageList(*hub).build(hub->pageHub(), hub->stages());
    ASSERT_EQ(o.choices.size(), 5u);
    EXPECT_DOUBLE_EQ(o.chooser.W, o.panel.W - 24 * o.unit);
    // Choices fill row by row: 0 and 1 share the first row, and 4 is back in the first column,
    // below 2.
    EXPECT_DOUBLE_EQ(o.choices[1].rect.Y, o.choices[0].rect.Y);
    EXPECT_DOUBLE_EQ(o.choices[4].rect.X, o.choices[0].rect.X);
    EXPECT_GT(o.choices[4].rect.Y, o.choices[2].rect.Y);
    // The layout is shared state, so the insets are taken back.
    l.SafeInsetTop = l.SafeInsetBottom = 0;
}

// ---- Pictures at 1280 by 720 with insets ----

class PhoneStagesPicture : public phonePictureRig<PhoneStages> {
public:
    void SetUp() override {
        PhoneStages::SetUp();
        if (IsSkipped()) return;
        phoneInsets();
        readyPicture();
    }
    // A tap's release is settled before each picture.
    void atScales(const std::string& name) {
        // This method hides the rig's one of the same name, so the call has to be qualified or it
        // would not reach the rig. The step clears the press edges before the button is let go,
        // then ticks once so that the hub sees the pointer up.
        phonePictureRig::atScales(name, [&] {
            input.clearEdges();
            input.left = false;
            tick();
        });
    }
};

TEST_F(PhoneStagesPicture, TheStageList) {
    hubTestAccess::difficulties(*hub)[2] = 2;
    hubTestAccess::selected(*hub) = 1;
    atScales("phone_stage_list");
}

TEST_F(PhoneStagesPicture, TheActChooser) {
    tapCentre(list().act);
    ASSERT_TRUE(hub->phone().stageList().actOpen());
    // Moves the pointer off the picture, so that no hover from the tap is drawn.
    input.x = input.y = -100;
    frame();
    expectPicture("phone_stage_acts");
}

TEST_F(PhoneStagesPicture, TheStageDetail) {
    auto r = row(1).rect;
    click(r.X + 30, r.Y + r.H / 2);
    ASSERT_TRUE(hub->phone().stageOverlays().stageOpen());
    input.x = input.y = -100;
    atScales("phone_stage_detail");
}

TEST_F(PhoneStagesPicture, TheDifficultyChooser) {
    auto r = row(2).rect;
    click(r.X + 30, r.Y + r.H / 2);
    tick();
    tapCentre(hubTestAccess::stageDetail(*hub).layout(hub->pageHub(), hubTestAccess::Levels(*hub)[2]).difficulty);
    ASSERT_TRUE(hub->phone().stageOverlays().stageDetail().chooserOpen());
    input.x = input.y = -100;
    frame();
    expectPicture("phone_stage_difficulty");
}

TEST_F(PhoneStagesPicture, IdleListFramesBuildOnceAndAllocateNothing) {
    // Warm-up frames let first-time builds and buffer growth happen before anything is counted.
    for (int i = 0; i < 4; ++i) {
        tick();
        frame();
    }
    // The address of the row storage: if the handed-out layout were given a new vector instead of
    // reusing its own, the pointer would normally change.
    const auto* rows = list().rows.data();
    const auto key = hubTestAccess::stageList(*hub).keyNow(hub->pageHub(), hub->stages());
    const uint64_t builds = hub->phone().stageList().builds();
    // The list is drawn directly here, and the counts for updating and drawing are added up below,
    // so an allocation in either fails the test.
    countIdleFrames([&] {
        hubTestAccess::stageList(*hub).drawHeader(scene.get(), hub->pageHub(), hub->stages());
        hubTestAccess::stageList(*hub).draw(scene.get(), hub->pageHub(), hub->stages());
    });
    const uint64_t allocations = idle.update + idle.draw;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(hub->phone().stageList().builds(), builds);  // built once before, never again
    EXPECT_EQ(list().rows.data(), rows);  // the handed-out rows kept their storage
    EXPECT_EQ(hubTestAccess::stageList(*hub).keyNow(hub->pageHub(), hub->stages()), key);
}

}  // namespace
}  // namespace hw::stageselect
