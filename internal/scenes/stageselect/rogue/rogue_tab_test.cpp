/*
 * Checks the ROGUE tab at two levels. Plain tests call the text, order and layout helpers with
 * chosen numbers. Fixture tests run a hub over an in-memory save manager: they set the profile,
 * click rectangles taken from the same layout functions the tab uses, then read the tab's state,
 * the manager and the scene requests. Others draw frames at 100 % and 150 % and measure the
 * recorded texts. The profile has to be set before the action that reads it, and a hub that is
 * entered again must be shown the tab again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <span>

#include "internal/input/gamepad.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/rogue/rogue_page.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {

// Gives the tests the page's internal state and its layout methods, so that they can aim at the
// rectangles in use instead of repeating coordinates.
struct rogueTabAccess {
    static rogueTabState& state(Scene& s) { return s.pages->rogueTab.st; }
    // Runs f with the page and its hub services and hands back the result. The result is built
    // empty and then assigned, so f must return a value of a type that allows both; a void f does
    // not compile.
    template <class F>
    static auto withPage(Scene& s, F f) {
        decltype(f(s.pages->rogueTab, std::declval<hubServices&>())) out{};
        out = f(s.pages->rogueTab, s.pageHub());
        return out;
    }
    // active must match what the run checker reports. The abandon button pushes the buttons under
    // it down, so a wrong flag sends the clicks to the wrong places.
    static rogueDesktopTabLayout layout(Scene& s, bool active) {
        return withPage(s, [&](roguePage& p, hubServices& hub) { return p.rogueTabLayout(hub, active); });
    }
    static rogueRect shopPanel(Scene& s) {
        return withPage(s, [](roguePage& p, hubServices& hub) { return p.rogueUpgradePanelLayout(hub); });
    }
    // The state holds the row that waits for an answer, with -1 for none, so row 0 counts as
    // asking too.
    static bool seedAsking(Scene& s) { return s.pages->rogueTab.st.seedReplayConfirm >= 0; }
    static double storyMaxScroll(Scene& s) {
        return withPage(s, [](roguePage& p, hubServices& hub) { return p.rogueStoryArchiveMaxScroll(hub); });
    }
    static void show(Scene& s) {
        s.activateSubTabInternal(TabRogue, -1, "ROGUE", true);
        s.nav.jump(TabRogue), s.grids.setShown(landing::play, false);
    }
};

namespace testing {
namespace {
using rogueTabA = rogueTabAccess;

// Stands in for the game's saved run. Abandoning clears the active flag as well as counting, so
// code that asks again afterwards sees no run.
struct rogueTabTestRunChecker final : RogueRunChecker {
    bool active = false;
    int abandons = 0;
    void AbandonRun() override { ++abandons, active = false; }
    bool HasActiveRun() override { return active; }
};

// A profile summary with chosen numbers, for the snapshot rules.
struct summaryStore final : rogueProfileStore {
    // The snapshot tests fill these fields directly. The getters that have no field here return an
    // empty or neutral answer, and the setters drop what they are given.
    summary s;
    std::array<int64_t, 5> mastery{};
    std::set<int64_t> milestones;
    int64_t shards = 0;
    summary GetRogueSummary() override { return s; }
    // The index is not checked, so the archetype must be 0 to 4.
    int64_t GetRogueArchetypeMastery(int64_t a) override { return mastery[size_t(a)]; }
    bool HasRogueAscensionMilestone(int64_t l) override { return milestones.contains(l); }
    int64_t GetRogueDataShards() override { return shards; }
    int64_t GetRogueUpgradeLevel(std::string_view) override { return 0; }
    int64_t BuyRogueUpgrade(std::string_view) override { return -1; }
    std::pair<int64_t, int64_t> GetRogueCrossover() override { return {-1, -1}; }
    void SetRogueCrossover(std::pair<int64_t, int64_t>) override {}
    std::vector<savedSeed> GetRogueSavedSeeds() override { return {}; }
    std::vector<runRecord> GetRogueRunHistory() override { return {}; }
    void SetRogueSelectedAscension(int64_t) override {}
    void StageRogueReplay(int64_t, int64_t, int64_t) override {}
    int64_t GetRogueArchetypeStoryStep(int64_t) override { return 0; }
    std::map<std::string, bool> GetRogueCardsDiscovered() override { return {}; }
    std::string GetRogueInheritedRelicID() override { return {}; }
    void SetRogueInheritedRelicID(std::string_view) override {}
};

TEST(RogueDashboardSnapshot, TextsFollowTheProfile) {
    // No store at all gives the same kind of dashboard as a fresh profile: zeros, and the first
    // act, since acts count from zero.
    const auto empty = buildRogueDashboardSnapshot(nullptr);
    EXPECT_EQ(empty.recordValues, (std::array<std::string, 5>{"0", "0", "0%", "0", "ACT 1"}));
    EXPECT_EQ(empty.archetypeRecords[0], "NO DATA");
    EXPECT_EQ(empty.ascensionTitle, "ASCENSION");
    EXPECT_EQ(empty.ascensionLevelText, "LEVEL 0 / 20");
    EXPECT_EQ(empty.shardText, "DATA SHARDS: 0");
    EXPECT_EQ(empty.milestoneLabels[0], "\u25CB 5");

    summaryStore st;
    st.s.Runs = 3, st.s.Wins = 1, st.s.BestScore = 4100, st.s.BestAct = 3, st.s.Ascension = 7, st.s.Seeds = 3;
    // Three cases of a record: wins without a best score leave the BEST part out, a full record
    // shows it, and an entry with no runs reads like a missing one. Archetypes 3 and 4 have no
    // entry here.
    st.s.Archetypes = {{0, {2, 1, 0}}, {1, {2, 1, 1200}}, {2, {0, 0, 0}}};
    // An id outside the catalogue, which must not raise the discovered count checked below.
    st.s.Relics = {{"not_a_relic", true}};
    // The values sit on both sides of level borders: 49 is still level 0 and 50 is level 1, 4999
    // is level 9 and 5000 is level 10, whose label is MAX.
    st.mastery = {49, 50, 4999, 5000, 0};
    st.milestones = {5};
    st.shards = 77;
    const auto s = buildRogueDashboardSnapshot(&st);
    // One win in three runs is shown as 33 %, and a best act of 3 reads ACT 4.
    EXPECT_EQ(s.recordValues, (std::array<std::string, 5>{"3", "1", "33%", "4100", "ACT 4"}));
    EXPECT_EQ(s.archetypeRecords,
              (std::array<std::string, 5>{"1W / 2R", "1W / 2R  BEST 1200", "NO DATA", "NO DATA", "NO DATA"}));
    EXPECT_EQ(s.masteryLevel, (std::array<int64_t, 5>{0, 1, 9, 10, 0}));
    EXPECT_EQ(s.masteryLabel[3], "MAX");
    EXPECT_EQ(s.ascensionTitle, "ASCENSION \u2014 WARDEN");
    EXPECT_EQ(s.ascensionLevelText, "LEVEL 7 / 20");
    EXPECT_EQ(s.milestoneLabels[0], "\u25CF 5");
    EXPECT_EQ(s.discoveredCount, 0);
    EXPECT_EQ(s.seedReplayLine, "3 / 5 SAVED");
    EXPECT_EQ(s.shardText, "DATA SHARDS: 77");

    // Acts from 4 on read CLEARED, and 9 shows that a larger number does not become an act's name.
    for (const auto& [act, want] : std::vector<std::pair<int64_t, std::string>>{{0, "ACT 1"}, {4, "CLEARED"}, {9, "CLEARED"}}) {
        st.s.BestAct = act;
        EXPECT_EQ(buildRogueDashboardSnapshot(&st).recordValues[4], want);
    }
}

TEST(RogueDashboardLayout, ButtonsStackAndAShortBoardKeepsItsFloors) {
    rogueTabMetrics m;
    // These are plain numbers and no hub is involved, so the expected positions can be worked out
    // by hand from a content top of 100.
    m.margin = 300, m.contentTop = 100, m.height = 900, m.screenWidth = 1920;
    const auto idle = computeRogueDesktopTabLayout(false, m), run = computeRogueDesktopTabLayout(true, m);
    EXPECT_DOUBLE_EQ(idle.commandRect.w, 332);
    // The first button starts at 100 + 18 + 162 + 18 = 298. The next one follows 62 lower, or 124
    // lower with a run, because the abandon button then stands between them.
    EXPECT_DOUBLE_EQ(idle.resumeRect.y, 100 + 18 + 162 + 18);
    EXPECT_DOUBLE_EQ(idle.upgradesRect.y, idle.resumeRect.y + 62);
    EXPECT_DOUBLE_EQ(run.upgradesRect.y, run.resumeRect.y + 124);
    EXPECT_DOUBLE_EQ(run.historyRect.y, run.upgradesRect.y + 62);
    // At a height of 500 the blocks can no longer share the room in proportion, and the two floors
    // of 128 and 120 must hold.
    m.height = 500;
    const auto shortBoard = computeRogueDesktopTabLayout(false, m);
    EXPECT_DOUBLE_EQ(shortBoard.metaRect.h, 128);
    EXPECT_DOUBLE_EQ(shortBoard.relicShowcaseRect.h, 120);
}


TEST(RogueSeedMemory, RowTextsAndAStrayArchetype) {
    struct row {
        rogueProfileStore::savedSeed seed;
        std::string multiplier, clears;
    };
    // The fields are seed, archetype, ascension, best score, clears and timestamp. One clear gives
    // 1.25 and three give 1.75, a quarter more for each clear in these rows.
    for (const auto& [seed, multiplier, clears] : std::vector<row>{
             {{42, 1, 3, 900, 1, 0}, "Next score multiplier: 1.25\u00D7", "Clears: 1"},
             {{42, 1, 3, 900, 3, 0}, "Next score multiplier: 1.75\u00D7", "Clears: 3"},
         }) {
        const auto r = rogueSeedReplayRow(seed);
        EXPECT_EQ(r.nextMultiplier, multiplier);
        EXPECT_EQ(r.clearCount, clears);
        EXPECT_EQ(r.seedLabel, "SEED 42");
        EXPECT_EQ(r.bestScore, "Best: 900");
        EXPECT_EQ(r.ascension, "Ascension 3");
    }
    // Archetype 9 does not exist. The row borrows archetype 0's name for display, but the stored
    // value has to survive.
    const auto stray = rogueSeedReplayRow({7, 9, 0, 0, 0, 0});
    EXPECT_EQ(stray.archetype, rogueSeedReplayRow({7, 0, 0, 0, 0, 0}).archetype);
    EXPECT_EQ(stray.seed.Archetype, 9);  // passed on unchanged
}


// Short scores are cut, not rounded: 1999 reads 1.9K, and 999999 reads 999K instead of turning
// into 1000K. The decimal is dropped from 10000 on, and a negative score is printed as it is.
TEST(RogueRelicHelpers, ShortScoresAndTheGridOrder) {
    for (const auto& [n, want] : std::vector<std::pair<int64_t, std::string>>{
             {-5, "-5"}, {999, "999"}, {1000, "1.0K"}, {1999, "1.9K"}, {9999, "9.9K"}, {10000, "10K"},
             {999999, "999K"}, {1000000, "1.0M"}, {2345678, "2.3M"}})
        EXPECT_EQ(formatShortScore(n), want) << n;

    std::vector<std::string> in{"no_such_relic"};
    // Inserting at the front reverses the catalogue and leaves the unknown id last, so the
    // expected order has to come from the sort and not from the input.
    for (const auto& r : rogue::AllRelics()) in.insert(in.begin(), std::string(r.ID));  // reversed
    const auto out = sortRelicIDsForGrid(in);
    EXPECT_EQ(out.size(), rogue::AllRelics().size());  // the unknown id is left out
    EXPECT_EQ(out, relicGridIDs());
    for (size_t i = 1; i < out.size(); ++i) {
        const auto a = rogue::FindRelic(out[i - 1])->Tier, b = rogue::FindRelic(out[i])->Tier;
        // The comparison is strict, so a relic listed twice would fail here as well as one out of
        // order.
        EXPECT_TRUE(a < b || (a == b && out[i - 1] < out[i])) << out[i - 1] << " " << out[i];
    }
    // The same input through the other sort: this one keeps the unknown id and moves it to the
    // end, where the grid's sort leaves it out.
    auto picked = in;
    sortRogueInheritanceRelics(picked);  // unknown ids rank last
    EXPECT_EQ(picked.back(), "no_such_relic");
}


TEST(RogueHistoryRows, TextsOfARecord) {
    using rec = rogueProfileStore::runRecord;
    rec win;
    // Lives, kills and duration are left at zero, which is why the expected stats text of this
    // record is empty.
    win.Victory = true, win.Act = 4, win.Score = 12345, win.Shards = 80, win.Timestamp = 1772712000;  // 5 March, noon UTC
    rec loss;
    // The act and the timestamp stay zero: the first reads Act 1 and the second gives an empty
    // date.
    loss.Score = 999;
    loss.RelicsFound = {"a", "b"};
    loss.HasSkills = true, loss.SkillCount = 4;
    loss.EnemiesKilled = 5, loss.LivesRemaining = 3, loss.MaxLives = 10, loss.DurationSec = 60, loss.AscensionLevel = 2;
    rogueHistoryRowPresentation a, b;
    fillRogueHistoryRow(a, win);
    fillRogueHistoryRow(b, loss);
    EXPECT_EQ((std::vector<std::string>{a.act, a.score, a.outcome, a.shards, a.date, a.stats, a.recentAct, a.recentScore}),
              (std::vector<std::string>{"CLEARED", "12345 pts", "VICTORY", "+80", "Mar 5", "", "CLEAR", "12K"}));
    EXPECT_EQ((std::vector<std::string>{b.act, b.outcome, b.date, b.relics, b.skills, b.stats, b.recentAct}),
              (std::vector<std::string>{"Act 1", "DEFEAT", "", "RELICS: a, b", "SKILLS: 4 unlocked",
                                        "Kills: 5  |  Lives: 3/10  |  1m 0s  |  Asc 2", "ACT 1"}));
    fillRogueHistoryRow(b, win);  // a reused entry keeps nothing of the last record
    EXPECT_EQ(b.relics, "");
    // Seconds are cut, so 59.9 is still 59s. Minutes are not turned into hours: 3725 is 62 times
    // 60 plus 5.
    for (const auto& [sec, want] : std::vector<std::pair<double, std::string>>{
             {59.9, "59s"}, {60, "1m 0s"}, {3725, "62m 5s"}})
        EXPECT_EQ(formatRunDuration(sec), want);
    // Worked out, 21 runs in a panel 500 high scroll by 60 + 720 - 500 + 30 = 310. An unfolded row
    // adds 90, which makes 400. Two runs fit, and the result is held at 0.
    EXPECT_DOUBLE_EQ(rogueHistoryMaxScrollFor(21, false, 500), 60 + 36 * 20 - 500 + 30);
    EXPECT_DOUBLE_EQ(rogueHistoryMaxScrollFor(21, true, 500), 60 + 36 * 20 + 90 - 500 + 30);
    EXPECT_DOUBLE_EQ(rogueHistoryMaxScrollFor(2, false, 500), 0);
}


TEST(RogueMemoryArchive, NextMemoryStatus) {
    InitPackage();  // the win labels are built at start-up
    struct row {
        int64_t step, wins;
        std::string_view want;
    };
    // A step names the wins it needs until they are reached: step 3 with 1 win waits, with 3 wins
    // it does not. The remaining rows cover the singular for one win, steps at and past 13, and
    // zero and negative steps.
    for (const auto& [step, wins, want] : std::vector<row>{{3, 1, "NEXT: 3 WINS"}, {3, 3, "NEXT: START RUN"},
                                                           {1, 0, "NEXT: 1 WIN"}, {13, 0, "COMPLETE"},
                                                           {20, 99, "COMPLETE"}, {0, 0, "NEXT: START RUN"},
                                                           {-2, 0, "NEXT: START RUN"}})
        EXPECT_EQ(rogueStoryNextText(step, wins), want) << step << " " << wins;
}


TEST(RogueCardLibrary, DecksByRarityNameAndIdWithTheirFooters) {
    const auto& t = rogueCardArchive();
    size_t total = 0;
    // Only cards of archetypes 0 to 4 belong to a deck, so the total is counted with that filter
    // before it is compared with the listed cards.
    for (const auto& c : rogue::AllCards()) total += int64_t(c.Archetype) >= 0 && int64_t(c.Archetype) <= 4;
    size_t listed = 0;
    for (const auto& deck : t.decks) {
        listed += deck.size();
        for (size_t i = 1; i < deck.size(); ++i) {
            const auto *a = rogue::FindCard(deck[i - 1]), *b = rogue::FindCard(deck[i]);
            // Rarity decides first, then the name, then the id. The last comparison is strict, so
            // a card that appears twice in a row in a deck fails.
            EXPECT_TRUE(a->Rarity < b->Rarity || (a->Rarity == b->Rarity && (a->Name < b->Name ||
                                                   (a->Name == b->Name && a->ID < b->ID))))
                << a->ID << " " << b->ID;
        }
    }
    EXPECT_EQ(listed, total);
    EXPECT_EQ(t.deckNames[1], std::string(rogue::GetArchetype(rogue::ArchetypeID(1)).Name) + " deck");
    for (const auto& c : rogue::AllCards()) {
        // Unlike the decks, the presentations must cover the whole catalogue: at() throws for a
        // card without an entry and so fails the test.
        const auto& p = t.presentations.at(std::string(c.ID));
        const std::string head = std::string(rogue::CardRarityWord(c.Rarity)) + "   \u2022   " + rogue::CardProvenance(&c);
        EXPECT_EQ(p.tooltipFooter, p.tags.empty() ? head : head + "   \u2022   " + p.tags) << c.ID;
    }
    // On the desktop the columns go from 1 at 240 wide to 4 at 1100 and 6 at 3000. The phone form
    // shows 2 at both 400 and 900 and drops to 1 at 150.
    for (const auto& [w, phone, cols] : std::vector<std::tuple<double, bool, int>>{
             {240, false, 1}, {1100, false, 4}, {3000, false, 6}, {400, true, 2}, {900, true, 2}, {150, true, 1}})
        EXPECT_EQ(rogueCardArchiveGridMetrics(w, phone).columns, cols) << w;
}

// The hub over a real, in-memory save manager.
// The text scale goes back to 100 % when a test leaves, whichever way.
struct uiScaleReset {
    // Runs in the destructor because a failed ASSERT returns from the test at once and would skip
    // a reset written at its end. The scale is shared by the whole process, so later tests would
    // inherit it.
    ~uiScaleReset() { ui::SetUIScalePercent(100); }
};

class RogueTabTest : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this one has to stop
        // by itself before it uses the hub.
        if (IsSkipped()) return;
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        manager = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir("", true, o));
        manager->LoadProfileFixture(save::defaultPlayerData());
        view = std::make_unique<saveView>(manager);
        // The manager and the run checker are attached before OnEnter, so that what the hub reads
        // on entering comes from this profile. The tab is selected after that.
        hub->SetSaveManager(view.get());
        hub->SetRogueRunChecker(&runs);
        hub->OnEnter();
        rogueTabA::show(*hub);
        tick(13);
    }
    // Clicks the middle of the rectangle, away from edges and gaps, where a rounding difference
    // could decide the hit.
    void clickRect(const rogueRect& r) { click(r.x + r.w / 2, r.y + r.h / 2); }
    // The ASSERT inside a helper leaves the helper and not the test. Callers that depend on the
    // shop being open wrap the call in ASSERT_NO_FATAL_FAILURE.
    void openShop() {
        clickRect(rogueTabA::layout(*hub, false).upgradesRect);
        ASSERT_TRUE(rogueTabA::state(*hub).upgradeOpen);
    }
    using Texts = std::span<const ui::LayoutCheck::textRecord>;
    // The tab drawn at 150 % in a 1280 by 720 and a 1920 by 1080 window, each
    // frame's texts handed on with its width; 100 % again afterwards.
    void atScale150InTwoWindows(const std::function<void(Texts, int)>& each) {
        // The check lives for one round of the loop, so the callback must not keep the texts it is
        // handed. An ASSERT inside the callback ends that callback, and the next window is still
        // tried.
        uiScaleReset guard;
        ui::SetUIScalePercent(150);
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            each(check.Texts(), w);
        }
    }
    std::shared_ptr<save::Manager> manager;
    std::unique_ptr<saveView> view;
    rogueTabTestRunChecker runs;
};

TEST_F(RogueTabTest, EnterAndResumeInOneTickEnterTheRunOnce) {
    runs.active = true;
    const auto L = rogueTabA::layout(*hub, true);
    // The cursor is put on RESUME RUN and both the key and the button go down before a single
    // tick. Either alone would enter the run, and together they must still give one request.
    input.x = L.resumeRect.x + 10, input.y = L.resumeRect.y + 10;
    input.pressed = {keyEnter};
    input.left = input.leftPressed = true;
    tick();
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneRogue}));
    setter.requests.clear();
    // After the list is emptied, a plain Enter asks for the scene again, which shows that the
    // first request did not block the next one.
    key(keyEnter);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneRogue}));
}

// The command buttons' labels keep clear of the buttons' edges by half their
// line at either text scale: a larger scale widens the column for its margins too.
TEST_F(RogueTabTest, CommandLabelsKeepClearOfTheirButtonEdges) {
    runs.active = true;
    for (int scale : {100, 150}) {
        ui::SetUIScalePercent(scale);
        const auto L = rogueTabA::layout(*hub, true);
        // Half of what the label leaves free is the margin at one side, and it has to reach half a
        // line's height. The width of the abandon button is used for all four labels.
        for (std::string_view label : {"RESUME RUN", "ABANDON RUN", "UPGRADES", "HISTORY"})
            EXPECT_GE((L.abandonRect.w - ui::MeasureVaveText(label, 20)) / 2, ui::TextHeight(20) / 2)
                << label << " at " << scale << " %";
    }
    ui::SetUIScalePercent(100);
}

// After the first click on ABANDON RUN its button reads "CLICK TO CONFIRM":
// a longer label that keeps clear of the button's edges too, at either scale,
// and the confirm hint above the buttons keeps clear of the first one.
TEST_F(RogueTabTest, TheAbandonConfirmLabelKeepsInsideItsButton) {
    uiScaleReset guard;
    runs.active = true;
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        for (int scale : {100, 150}) {
            ui::SetUIScalePercent(scale);
            // The flag is cleared in each round because the click below has to be the first one.
            // With the flag still set it would abandon the run and leave no confirm label to
            // measure.
            rogueTabA::state(*hub).abandonConfirm = false;
            clickRect(rogueTabA::layout(*hub, true).abandonRect);
            ASSERT_TRUE(rogueTabA::state(*hub).abandonConfirm);
            ui::LayoutCheck check;
            rogueDesktopTabLayout L;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                // The layout is read again inside the frame, since the boxes must be compared with
                // rectangles for this window's size and not for the one the click used.
                L = rogueTabA::layout(*hub, true);
                hub->Draw(img);
            });
            int seen = 0;
            std::string hint;
            for (const auto& t : check.Texts()) {
                // The hint may be wrapped, so any drawn piece that occurs in the sentence is taken
                // as a part of it. Pieces of four letters or fewer are ignored, as a short text
                // from elsewhere could match by chance.
                if (std::string_view("Click abandon again to confirm").find(t.text) != std::string_view::npos &&
                    t.text.size() > 4) {
                    hint += (hint.empty() ? "" : " ") + std::string(t.text);
                    EXPECT_GE(L.resumeRect.y - (t.box.Y + t.box.H), scale == 100 ? 4.0 : 8.0)
                        << w << " at " << scale << " %: the hint sits on RESUME RUN";
                    // Inside the column's hint margins, clear of its frame.
                    EXPECT_GE(t.box.X, L.commandRect.x + 12 - 0.5) << w << " at " << scale << " %";
                    EXPECT_LE(t.box.X + t.box.W, L.commandRect.x + L.commandRect.w - 12 + 0.5) << w << " at " << scale << " %";
                }
                if (t.text != "CLICK TO CONFIRM") continue;
                ++seen;
                EXPECT_GE(t.box.X, L.abandonRect.x + 4) << w << " at " << scale << " %";
                EXPECT_LE(t.box.X + t.box.W, L.abandonRect.x + L.abandonRect.w - 4) << w << " at " << scale << " %";
            }
            // Without this count the loop would pass if the label were not drawn at all.
            EXPECT_EQ(seen, 1) << w << " at " << scale << " %";
            // The pieces joined in drawing order must give the whole sentence again, so no word
            // may be lost where it wraps.
            EXPECT_EQ(hint, "Click abandon again to confirm") << w << " at " << scale << " %";
        }
    }
    rogueTabA::state(*hub).abandonConfirm = false;
}

// With no confirm hint showing, the room between the run's status and RESUME
// RUN grows with the scale from what it is at 100 % and holds no hidden second
// line; the first click on ABANDON RUN, which shows the hint, moves no button.
TEST_F(RogueTabTest, TheRoomAboveTheButtonsHoldsOneHintLine) {
    uiScaleReset guard;
    runs.active = true;
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        // Filled in the 100 % round and read in the 150 % round, so the order of the scales in the
        // loop matters.
        double roomAt100 = 0;
        for (int scale : {100, 150}) {
            SCOPED_TRACE(std::to_string(w) + " at " + std::to_string(scale) + " %");
            ui::SetUIScalePercent(scale);
            rogueTabA::state(*hub).abandonConfirm = false;
            ui::LayoutCheck check;
            rogueDesktopTabLayout L;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                L = rogueTabA::layout(*hub, true);
                hub->Draw(img);
            });
            // Starts below zero so that a missing status line fails the ASSERT instead of giving a
            // large, wrong room.
            double statusFoot = -1;
            for (const auto& t : check.Texts())
                if (t.text == "ACTIVE RUN READY") statusFoot = t.box.Y + t.box.H;
            ASSERT_GE(statusFoot, 0);
            const double room = L.resumeRect.y - statusFoot;
            if (scale == 100) {
                roomAt100 = room;
            } else {
                // The room may grow by the scale and 1 for rounding: 40 at 100 % allows up to 61
                // here. An extra line kept in reserve would go past that.
                EXPECT_LE(room, 1.5 * roomAt100 + 1);
            }
            clickRect(L.abandonRect);
            ASSERT_TRUE(rogueTabA::state(*hub).abandonConfirm);
            ui::LayoutCheck second;
            rogueDesktopTabLayout after;
            layoutCheckFrame(second, w, h, [&](drovik::Image* img) {
                after = rogueTabA::layout(*hub, true);
                hub->Draw(img);
            });
            // The button positions from before and after the first click are compared pair by
            // pair. If the hint moved them, the confirming click could land on another button.
            for (auto [was, is] : {std::pair{L.resumeRect, after.resumeRect}, {L.abandonRect, after.abandonRect},
                                   {L.upgradesRect, after.upgradesRect}, {L.historyRect, after.historyRect}}) {
                EXPECT_EQ(was.y, is.y);
                EXPECT_EQ(was.x, is.x);
            }
        }
    }
    rogueTabA::state(*hub).abandonConfirm = false;
}

// Above 100 % the column's two hints both keep their size, the second
// wrapping under the first rather than shrinking to fit one line.
TEST_F(RogueTabTest, TheColumnHintsKeepTheirSizeAboveTheReferenceScale) {
    atScale150InTwoWindows([](Texts texts, int w) {
        // A height of 0 stands for a hint that was not found, which the two ASSERTs catch before
        // any comparison.
        ui::LayoutRect first{}, second{};
        for (const auto& t : texts) {
            // Matched by their beginnings, because a wrapped hint is recorded in pieces and the
            // first piece still carries these words.
            if (t.text.starts_with("Enter starts")) first = t.box;
            if (t.text.starts_with("Spend shards")) second = t.box;
        }
        ASSERT_GT(first.H, 0) << w;
        ASSERT_GT(second.H, 0) << w;
        EXPECT_GE(second.H, first.H - 0.5) << w;
        EXPECT_GE(second.Y, first.Y + first.H) << w;
    });
}

// Above 100 % each archetype's record stands clear of its grown name
// ("CACOPHONY", "CRESCENDO") by more than a space, so the two read as
// columns, as its mastery level does.
TEST_F(RogueTabTest, TheArchetypeRecordsFollowTheWidestName) {
    atScale150InTwoWindows([](Texts texts, int w) {
        int rows = 0;
        for (const auto& r : texts) {
            // The fixture's profile has no runs, so all five archetypes show NO DATA and the rows
            // can be found by that text.
            if (r.text != "NO DATA") continue;
            ++rows;
            for (const auto& n : texts) {
                // Two texts count as one row when their lower edges differ by less than 4. The
                // name is the one that starts further left, and it has to end at least 10 before
                // the record.
                if (n.text != r.text && std::abs(n.box.Y + n.box.H - r.box.Y - r.box.H) < 4 && n.box.X < r.box.X) {
                    EXPECT_GE(r.box.X, n.box.X + n.box.W + 10) << w << ": \"" << n.text << "\" runs into its record";
                }
            }
        }
        // Makes sure that five records were really met, as the checks above say nothing when no
        // text matches.
        EXPECT_EQ(rows, 5) << w;
    });
}

// The footer names what Enter does: START a run without one, RESUME RUN
// beside the RESUME RUN button while one is saved.
TEST_F(RogueTabTest, TheFooterSaysResumeWhileARunIsSaved) {
    EXPECT_TRUE(hub->footerText().ends_with("  |  [Enter] Start Run")) << hub->footerText();
    runs.active = true;
    // The footer is compared after a tick in each state, so that the scene has had an update in
    // which to see the changed flag.
    tick();
    EXPECT_TRUE(hub->footerText().ends_with("  |  [Enter] RESUME RUN")) << hub->footerText();
    EXPECT_EQ(hub->footerText().find("Start Run"), std::string::npos);
    runs.active = false;
    tick();
    EXPECT_TRUE(hub->footerText().ends_with("  |  [Enter] Start Run")) << hub->footerText();
}

TEST_F(RogueTabTest, AbandonNeedsTwoClicksAndAnotherClickDisarms) {
    runs.active = true;
    const auto L = rogueTabA::layout(*hub, true);
    clickRect(L.abandonRect);
    EXPECT_TRUE(rogueTabA::state(*hub).abandonConfirm);
    // The first click only arms the button, so no run may be lost yet.
    EXPECT_EQ(runs.abandons, 0);
    // Any other button has to take the arming back and still do its own work. The two clicks that
    // follow at the end are therefore counted from the start again.
    clickRect(L.upgradesRect);  // disarms and opens the shop
    EXPECT_FALSE(rogueTabA::state(*hub).abandonConfirm);
    EXPECT_TRUE(rogueTabA::state(*hub).upgradeOpen);
    EXPECT_TRUE(hub->stageSelectModalFocusOpen()) << "the shop holds the hub's focus";
    key(keyEscape);
    EXPECT_FALSE(rogueTabA::state(*hub).upgradeOpen);
    EXPECT_FALSE(hub->stageSelectModalFocusOpen());
    clickRect(L.abandonRect);
    clickRect(L.abandonRect);
    EXPECT_EQ(runs.abandons, 1);
    EXPECT_FALSE(rogueTabA::state(*hub).abandonConfirm);
    // Abandoning stays on the tab: no scene change may be asked for.
    EXPECT_TRUE(setter.requests.empty());
}

// The first card of COMBAT is "precision_optics"; the third is
// "ground_fire_training" (cards 0 and 1 share the first row).
TEST_F(RogueTabTest, AShopClickBuysOneLevelAtTheFormulasPrice) {
    // The second level costs 128. The 5 on top are what must remain, and they are far too few for
    // the third level at 217.
    manager->AddRogueDataShards(128 + 5);
    manager->SetRogueUpgradeLevel("ground_fire_training", 1);
    ASSERT_NO_FATAL_FAILURE(openShop());
    const rogueRect panel = rogueTabA::shopPanel(*hub);
    clickRect(rogueUpgradeCategoryButtonBounds(2, panel, false, 42));
    ASSERT_EQ(rogueTabA::state(*hub).upgradeCategory, 2);
    const auto g = rogueUpgradeCardLayout(panel, false, 42);
    // With two cards to a row the third one starts the second row, one card height and one gap
    // below the top. The 10 in either direction puts the click inside its corner.
    const double cardX = g.x + 10, cardY = g.top + g.cardH + g.gap + 10;  // second row, first column
    click(cardX, cardY);
    EXPECT_EQ(manager->GetRogueUpgradeLevel("ground_fire_training"), 2);
    EXPECT_EQ(manager->GetRogueDataShards(), 5);
    click(cardX, cardY);  // 217 is not affordable: nothing changes
    EXPECT_EQ(manager->GetRogueUpgradeLevel("ground_fire_training"), 2);
    EXPECT_EQ(manager->GetRogueDataShards(), 5);
    // A point 20 left of the panel is outside it, which closes the shop like its close button
    // would.
    click(panel.x - 20, panel.y);  // outside closes
    EXPECT_FALSE(rogueTabA::state(*hub).upgradeOpen);
}

TEST_F(RogueTabTest, ACardCutByTheViewportCannotBeBought) {
    // More shards than the price needs, so that a refused purchase can only come from the card's
    // position.
    manager->AddRogueDataShards(100000);
    clickRect(rogueTabA::layout(*hub, false).upgradesRect);
    const rogueRect panel = rogueTabA::shopPanel(*hub);
    const auto g = rogueUpgradeCardLayout(panel, false, 42);
    rogueTabA::state(*hub).upgradeScroll = 20;  // the first row now starts above the viewport
    // The card now starts 20 above the viewport. The click is 40 below the viewport's top and so
    // on the card's visible part, and it must still buy nothing.
    click(g.x + 10, g.top + 40);
    EXPECT_EQ(manager->GetRogueUpgradeLevel("wider_draft"), 0);
    EXPECT_EQ(manager->GetRogueDataShards(), 100000);
}

TEST_F(RogueTabTest, ACrossoverChoiceIsSavedOnlyOnceTheUpgradeIsOwned) {
    const auto L = rogueTabA::layout(*hub, false);
    clickRect(L.crossoverRect);
    // The rectangle exists in the layout even when the upgrade is not owned, so the click has to
    // be refused by the level.
    EXPECT_FALSE(rogueTabA::state(*hub).crossoverOpen);  // level 0: the button does nothing
    manager->SetRogueUpgradeLevel("archetype_crossover", 1);
    clickRect(L.crossoverRect);
    ASSERT_TRUE(rogueTabA::state(*hub).crossoverOpen);
    const auto cards = rogueCrossoverPickerLayout(rogueCrossoverPanel(1920, 1080));
    // Five archetypes with three offered abilities each. The cards come archetype by archetype, so
    // index 4 is 1 times 3 plus 1.
    ASSERT_EQ(cards.size(), 15u);
    const auto& pick = cards[4];  // the second archetype's second offered ability
    EXPECT_EQ(pick.archetype, 1);
    clickRect(pick.rect);
    EXPECT_FALSE(rogueTabA::state(*hub).crossoverOpen);
    EXPECT_EQ(manager->GetRogueCrossoverAbility(),
              (save::RogueCrossoverAbilitySel{pick.archetype, int64_t(pick.ability)}));
    // A scroll left over from an earlier visit would shift the cards away from their first row, so
    // opening must set it back.
    rogueTabA::state(*hub).crossoverScroll = 90;  // left from a visit on the phone list
    clickRect(L.crossoverRect);
    EXPECT_EQ(rogueTabA::state(*hub).crossoverScroll, 0) << "the picker opens at its top";
    key(keyEscape);
    EXPECT_FALSE(rogueTabA::state(*hub).crossoverOpen);
    EXPECT_TRUE(hub->CancelClaimed());
}

TEST_F(RogueTabTest, DashboardPicture) {
    manager->AddRogueDataShards(1250);
    save::RogueRunRecord r;
    r.Score = 4100;
    r.Victory = true;
    manager->RecordRogueRun(r);
    manager->RecordRogueRun(save::RogueRunRecord{});
    manager->SetRogueAscensionLevel(7);
    // Entering again after the records were written makes the page read the profile anew, and show
    // is needed to get back to this tab.
    hub->OnEnter();
    rogueTabA::show(*hub);
    runs.active = true;
    tick();
    picture("rogue_dashboard");
    clickRect(rogueTabA::layout(*hub, true).upgradesRect);
    picture("rogue_upgrades");
}


TEST_F(RogueTabTest, TheInheritancePickerOffersKnownRelicsAndKeepsOne) {
    std::vector<std::string> ids;
    for (const auto& r : rogue::AllRelics()) ids.emplace_back(r.ID);
    // Discovered from last to first, so an offered list in the right order cannot simply be the
    // order of discovery.
    for (size_t i = ids.size(); i-- > 0;) manager->DiscoverRogueRelic(ids[i]);
    manager->DiscoverRogueRelic("retired_relic");
    const auto L = rogueTabA::layout(*hub, false);
    clickRect(L.inheritanceRect);
    EXPECT_FALSE(rogueTabA::state(*hub).inheritanceOpen);  // not owned
    manager->SetRogueUpgradeLevel("redundant_systems", 1);
    clickRect(L.inheritanceRect);
    ASSERT_TRUE(rogueTabA::state(*hub).inheritanceOpen);
    // A reference to the page's own list, not a copy. It is read again after the picker has
    // closed.
    const auto& offered = rogueTabA::state(*hub).inheritanceRelicIDs;
    EXPECT_EQ(offered, relicGridIDs());  // the retired id is not offered; COMMON first
    const auto g = rogueInheritanceLayout(1920, 1080);
    EXPECT_DOUBLE_EQ(g.cellAt(14, 0).y, g.listTop + g.cell + 6);  // 14 to a row
    // Cell 15 is the second cell of the second row, so the hit test has to get both the row and
    // the column right.
    clickRect(g.cellAt(15, 0));
    EXPECT_FALSE(rogueTabA::state(*hub).inheritanceOpen);
    EXPECT_EQ(manager->GetRogueInheritedRelicID(), offered[15]);
    clickRect(L.inheritanceRect);
    const auto h = rogueModalHeaderControls(true, g.panel.x, g.panel.y, g.panel.w);
    // The second header button empties the choice and leaves the picker open, so the player can
    // pick another relic at once.
    clickRect(h.second());  // CLEAR keeps the picker open
    EXPECT_TRUE(rogueTabA::state(*hub).inheritanceOpen);
    EXPECT_EQ(manager->GetRogueInheritedRelicID(), "");
    // Picks the third relic, which closes the picker. It is then opened again so that the picture
    // shows a kept choice.
    clickRect(g.cellAt(2, 0));
    clickRect(L.inheritanceRect);
    tick();
    picture("rogue_inheritance");
}

TEST_F(RogueTabTest, CrossoverClearKeepsThePickerOpen) {
    manager->SetRogueUpgradeLevel("archetype_crossover", 1);
    manager->SetRogueCrossoverAbility(save::RogueCrossoverAbilitySel{2, 1});
    // The choice was written straight to the manager, behind the page's back. Entering again
    // copies it into the tab's state.
    hub->OnEnter();
    rogueTabA::show(*hub);
    EXPECT_EQ(rogueTabA::state(*hub).crossover, (std::pair<int64_t, int64_t>{2, 1}));  // mirrored on entry
    clickRect(rogueTabA::layout(*hub, false).crossoverRect);
    const rogueRect p = rogueCrossoverPanel(1920, 1080);
    clickRect(rogueModalHeaderControls(true, p.x, p.y, p.w).second());
    EXPECT_TRUE(rogueTabA::state(*hub).crossoverOpen);
    // Clearing must leave no value at all in the profile and not some pair that means none.
    EXPECT_FALSE(manager->GetRogueCrossoverAbility().has_value());
    tick();
    picture("rogue_crossover");
}

TEST_F(RogueTabTest, HistoryRowsUnfoldOneAtATime) {
    // The runs are recorded oldest first while the rows show the newest first, so row 0 is the
    // victory with i at 2.
    for (int64_t i = 0; i < 3; ++i) {
        save::RogueRunRecord r;
        r.Archetype = i, r.Score = 1000 * (i + 1), r.Act = i, r.Victory = i == 2, r.Shards = 10 * i;
        // An id outside the catalogue stands between two known ones, so leaving it out must not
        // cost the tower after it.
        r.Towers = {"pulse", "no_such_tower", "slowing"};
        r.RelicsFound = {std::string(rogue::AllRelics()[0].ID)};
        r.EnemiesKilled = 40 + i, r.DurationSec = 300 + i, r.Timestamp = 1772712000;
        manager->RecordRogueRun(r);
    }
    clickRect(rogueTabA::layout(*hub, false).historyRect);
    ASSERT_TRUE(rogueTabA::state(*hub).historyOpen);
    const auto& rows = rogueTabA::state(*hub).historyRows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].towers.rfind("TOWERS: ", 0), 0u);
    EXPECT_EQ(rows[0].towers.find("no_such_tower"), std::string::npos);  // an unknown tower is skipped
    const rogueRect p = rogueHistoryPanelFor(1920, 1080, false);
    // The rows start 50 below the panel's top and are 36 high. Both points lie 10 inside their row
    // while nothing is unfolded.
    const double row0 = p.y + 50 + 10, row1 = row0 + 36;
    click(p.x + 100, row0);
    EXPECT_EQ(rogueTabA::state(*hub).historySelected, 0);
    // A second click on the same row folds it again, which is stored as -1.
    click(p.x + 100, row0);
    EXPECT_EQ(rogueTabA::state(*hub).historySelected, -1);
    click(p.x + 100, row1);
    EXPECT_EQ(rogueTabA::state(*hub).historySelected, 1);
    // The band opens under the selected row, so this point, 56 below the last click, lies 30
    // inside it. Read as a plain list it would hit the row after next and change the selection.
    click(p.x + 100, row1 + 36 + 20);  // the detail band does nothing
    EXPECT_EQ(rogueTabA::state(*hub).historySelected, 1);
    tick();
    picture("rogue_history");
    key(keyEscape);
    EXPECT_FALSE(rogueTabA::state(*hub).historyOpen);
    EXPECT_TRUE(hub->CancelClaimed());
}

TEST_F(RogueTabTest, TheMemoryArchiveShowsTheRecoveredBeats) {
    // This call also fills the story cache with zeros. The counts expected further down therefore
    // show that opening the archive reads the profile again.
    EXPECT_DOUBLE_EQ(rogueTabA::storyMaxScroll(*hub), 0);  // nothing recovered: nothing to scroll
    manager->SetRogueArchetypeStoryStep(0, 3);
    // 20 lies past the last beat and -4 before the first. They must show as 13 and 0 beats.
    manager->SetRogueArchetypeStoryStep(1, 20);
    manager->SetRogueArchetypeStoryStep(2, -4);
    save::RogueRunRecord r;
    r.Victory = true;
    // The record keeps the default archetype, so its victory counts as archetype 0's one win.
    manager->RecordRogueRun(r);
    const auto L = rogueTabA::layout(*hub, false);
    clickRect(rogueMetaArchiveButtonBounds(1, L));
    ASSERT_TRUE(rogueTabA::state(*hub).storyOpen);
    EXPECT_EQ(rogueTabA::state(*hub).storyShown, (std::array<int64_t, 5>{3, 13, 0, 0, 0}));
    EXPECT_EQ(rogueTabA::state(*hub).storyWins[0], 1);
    EXPECT_GT(rogueTabA::storyMaxScroll(*hub), 0);
    // The archive's geometry is computed for the same 1920 by 1080 screen, so the clicks can aim
    // at its content and its close button without asking the page.
    const auto g = rogueStoryArchiveLayout(1920, 1080, false, {}, 0);
    click(g.content.x + 40, g.content.y + 40);  // inside, off the close button
    EXPECT_TRUE(rogueTabA::state(*hub).storyOpen);
    tick();
    picture("rogue_memory_archive");
    clickRect(g.close);
    EXPECT_FALSE(rogueTabA::state(*hub).storyOpen);
    // Closing with the button is no cancel press, so the cancel key's claim must stay unset,
    // unlike after Escape.
    EXPECT_FALSE(hub->CancelClaimed());
}

TEST_F(RogueTabTest, TheCardLibraryCountsDiscoveriesAndScrollsToTheEnd) {
    const auto& decks = rogueCardArchive().decks;
    // Two real cards from different decks and one unknown id, of which the count must take two.
    manager->DiscoverRogueCard(decks[0][0]);
    manager->DiscoverRogueCard(decks[2][1]);
    manager->DiscoverRogueCard("retired_card");
    clickRect(rogueMetaArchiveButtonBounds(0, rogueTabA::layout(*hub, false)));
    ASSERT_TRUE(rogueTabA::state(*hub).cardOpen);
    EXPECT_EQ(rogueTabA::state(*hub).cardDiscovered, 2);  // the retired card is not counted
    const auto g = rogueStoryArchiveLayout(1920, 1080, false, {}, 0);
    const double content = rogueCardArchiveContentHeightFor(g.content.w, false);
    input.wheel = -1000;  // far past the end: held at the last row plus its margin
    tick();
    input.wheel = 0;
    // The limit is the list's height less the viewport, plus a margin of 20, the same rule the
    // memory archive uses for its own list.
    EXPECT_DOUBLE_EQ(rogueTabA::state(*hub).cardScroll, content - g.content.h + 20);
    // Back to the top, so the click and the picture below meet the first rows and not the last.
    rogueTabA::state(*hub).cardScroll = 0;
    click(g.content.x + 40, g.content.y + 40);
    EXPECT_TRUE(rogueTabA::state(*hub).cardOpen);
    input.x = g.content.x + 700, input.y = g.content.y + 520;  // over a locked card of the second row
    tick();
    picture("rogue_card_library");
    key(keyEscape);
    EXPECT_FALSE(rogueTabA::state(*hub).cardOpen);
    EXPECT_TRUE(hub->CancelClaimed());
}

// At 150 % the library's and the archive's subtitles stand under their
// grown titles, and their lists under the subtitles.
TEST_F(RogueTabTest, TheArchiveSubtitlesStandUnderTheirTitlesAbove100) {
    for (int archive : {0, 1}) {
        // Clicked at 100 %, before the scale changes, so the rectangle belongs to the layout the
        // hub is using at that moment. The overlay then stays open through both windows.
        clickRect(rogueMetaArchiveButtonBounds(archive, rogueTabA::layout(*hub, false)));
        ASSERT_TRUE(archive == 0 ? rogueTabA::state(*hub).cardOpen : rogueTabA::state(*hub).storyOpen);
        const std::string_view title = archive == 0 ? "ROGUE CARD LIBRARY" : "ROGUE MEMORY ARCHIVE";
        const std::string_view sub = archive == 0 ? "Discovered " : "Recovered ";
        atScale150InTwoWindows([&](Texts texts, int w) {
            ui::LayoutRect t{}, s{};
            for (const auto& r : texts) {
                if (r.text == title) t = r.box;
                if (r.text.starts_with(sub)) s = r.box;
            }
            ASSERT_GT(t.H, 0) << w << " " << title;
            ASSERT_GT(s.H, 0) << w << " " << title;
            EXPECT_GE(s.Y, t.Y + t.H) << w << " " << title;
            // Computed inside the callback, where the scale is still 150 %, so the list's top
            // already contains the growth of both lines.
            const auto g = rogueStoryArchiveLayout(1920, 1080, false, {}, 0);  // the reference layout
            // The frame around the list is drawn 5 outside the content rectangle, so the subtitle
            // has to end above that line and not just above the list.
            EXPECT_LE(s.Y + s.H, g.content.y - 5) << w << " " << title << ": the subtitle above the list's frame";
        });
        // The overlay is closed before the next round, whose click has to reach the dashboard's
        // other card.
        key(keyEscape);
    }
}

class RogueSeedMemoryTest : public RogueTabTest {
public:
    void SetUp() override {
        RogueTabTest::SetUp();
        if (IsSkipped()) return;
        manager->SetRogueUpgradeLevel("seed_memory", 1);
        manager->SetRogueAscensionLevel(10);  // the selected ascension is held to it
        std::vector<save::RogueSavedSeed> seeds;
        // Seed i has the number 1000 + i, archetype i, ascension 2 + i and 1 + i clears, so the
        // tests can tell from a value which row was used. The sixth wraps round to archetype 0, as
        // there are only five.
        for (int64_t i = 0; i < 6; ++i) seeds.push_back({1000 + i, i % 5, 2 + i, 9000 - 100 * i, 1 + i, 0});
        manager->SetRogueSavedSeeds(seeds);
    }
    // Sets the run flag before the layout is computed, since the seed button is looked up with the
    // same flag.
    void open(bool active) {
        runs.active = active;
        clickRect(rogueTabA::layout(*hub, active).seedMemoryRect);
        ASSERT_TRUE(rogueTabA::state(*hub).seedReplayOpen);
    }
    rogueSeedReplayGeometry geometry() const { return rogueSeedReplayLayout(1920, 1080); }
};

TEST_F(RogueSeedMemoryTest, ARowRelaunchesItsSeedAtItsAscension) {
    open(false);
    EXPECT_EQ(rogueTabA::state(*hub).seedReplayCount, 5);  // a sixth saved seed is not listed
    clickRect(geometry().rows[1]);
    EXPECT_FALSE(rogueTabA::state(*hub).seedReplayOpen);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneRogue}));
    // Row 1 was saved at ascension 3 with 2 clears. The relaunch must select that level and stage
    // those clears with the seed.
    EXPECT_EQ(manager->GetRogueSelectedAscension(), 3);
    const auto staged = manager->ConsumeRogueReplay();
    EXPECT_TRUE(staged.Active);
    EXPECT_EQ(staged.Seed, 1001);
    EXPECT_EQ(staged.Archetype, 1);
    EXPECT_EQ(staged.Clears, 2);
}

// With a run active the scene would resume it and keep the staged seed for
// a later run: the overlay asks, and only a yes abandons and relaunches.
TEST_F(RogueSeedMemoryTest, AnActiveRunIsAbandonedOnlyAfterTheQuestion) {
    open(true);
    const auto g = geometry();
    const auto c = rogueSeedConfirmLayout(g.panel);
    clickRect(g.rows[0]);
    EXPECT_TRUE(rogueTabA::seedAsking(*hub));
    EXPECT_TRUE(setter.requests.empty());
    // Nothing may be staged while the question is open; a staged seed would otherwise wait for
    // some later run.
    EXPECT_FALSE(manager->ConsumeRogueReplay().Active);
    clickRect(c.cancel);
    EXPECT_FALSE(rogueTabA::seedAsking(*hub));
    EXPECT_TRUE(rogueTabA::state(*hub).seedReplayOpen);
    clickRect(g.rows[2]);
    // The question stands over the list and takes the key first. Were the overlay to take it, the
    // player would lose the list along with the question.
    key(keyEscape);  // Escape answers the question, the overlay stays
    EXPECT_FALSE(rogueTabA::seedAsking(*hub));
    EXPECT_TRUE(rogueTabA::state(*hub).seedReplayOpen);
    EXPECT_EQ(runs.abandons, 0);
    clickRect(g.rows[2]);
    clickRect(c.replay);
    // One abandon and one scene request, in that pairing: row 2 brings seed 1002 and ascension 4.
    EXPECT_EQ(runs.abandons, 1);
    EXPECT_FALSE(rogueTabA::state(*hub).seedReplayOpen);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneRogue}));
    const auto staged = manager->ConsumeRogueReplay();
    EXPECT_EQ(staged.Seed, 1002);
    EXPECT_EQ(manager->GetRogueSelectedAscension(), 4);
}

TEST_F(RogueSeedMemoryTest, ClosesOnTheSquareAndOpensOnlyWithTheUpgrade) {
    open(false);
    // The header is computed without a second button, as this overlay has the close square alone.
    clickRect(rogueModalHeaderControls(false, geometry().panel.x, geometry().panel.y, geometry().panel.w).close());
    EXPECT_FALSE(rogueTabA::state(*hub).seedReplayOpen);
    EXPECT_TRUE(setter.requests.empty());
    // Taking the upgrade away after the overlay has been used shows that the level is checked at
    // the click and not remembered.
    manager->SetRogueUpgradeLevel("seed_memory", 0);
    clickRect(rogueTabA::layout(*hub, false).seedMemoryRect);
    EXPECT_FALSE(rogueTabA::state(*hub).seedReplayOpen);
}

TEST_F(RogueSeedMemoryTest, Pictures) {
    open(true);
    tick();
    picture("rogue_seed_memory");
    clickRect(geometry().rows[0]);
    tick();
    picture("rogue_seed_confirm");
}


// The phone form of the crossover picker is one list of 15 cards that the
// wheel scrolls while the cursor is over it; a tap picks the card under it.
TEST_F(RogueTabTest, OnThePhoneTheCrossoverPickerIsOneScrolledList) {
    manager->SetRogueUpgradeLevel("archetype_crossover", 1);
    usePhoneLayoutOnTablet();
    rogueTabA::state(*hub).crossoverOpen = true;
    const rogueRect p = rogueCrossoverPanel(1920, 1080, true);
    EXPECT_DOUBLE_EQ(p.x, 16);
    EXPECT_DOUBLE_EQ(p.w, 1920 - 32);
    const auto cards = rogueCrossoverPickerLayout(p, true, 0);
    ASSERT_EQ(cards.size(), 15u);
    // The list starts under the header's subtitle.
    EXPECT_GE(cards[0].rect.y, rogueModalHeaderLayout(p, "x").bottom);
    // The cards follow each other every 128, which is a height of 120 and a gap of 8, so the
    // fifteenth stands 14 times 128 below the first.
    EXPECT_DOUBLE_EQ(cards[14].rect.y, cards[0].rect.y + 128 * 14);
    EXPECT_DOUBLE_EQ(cards[14].rect.h, 120);
    input.x = p.x + 40, input.y = p.y + 20;  // over the header: the wheel does nothing
    input.wheel = -3;
    tick();
    EXPECT_DOUBLE_EQ(rogueTabA::state(*hub).crossoverScroll, 0);
    // Fifteen steps of 128 make a list 1920 long. The visible part is the panel's height less 110.
    const double maxScroll = 128 * 15 - (p.h - 110);
    input.x = p.x + 40, input.y = p.y + 200, input.wheel = -100;
    tick();
    EXPECT_DOUBLE_EQ(rogueTabA::state(*hub).crossoverScroll, maxScroll);
    // The layout is asked again with the scroll in place, so the last card's rectangle is where it
    // now appears on screen and the tap must resolve to the same card.
    const auto last = rogueCrossoverPickerLayout(p, true, maxScroll).back();
    click(last.rect.x + 30, last.rect.y + 30);
    EXPECT_FALSE(rogueTabA::state(*hub).crossoverOpen);
    EXPECT_EQ(manager->GetRogueCrossoverAbility(), (save::RogueCrossoverAbilitySel{last.archetype, last.ability}));
    restoreDesktopLayout();
}

// The card library and the memory archive scroll with the pad's right stick
// while its cursor shows: 10 a tick at full tilt, clamped at the end.
TEST_F(RogueTabTest, TheArchivesScrollWithTheRightStick) {
    // Two full archetypes give 26 cards, enough for a list that is longer than the viewport and
    // leaves more than 100 to scroll.
    manager->SetRogueArchetypeStoryStep(0, 13);
    manager->SetRogueArchetypeStoryStep(1, 13);
    auto gp = input::NewGamepad(1920, 1080);
    input::Gamepad& pad = *gp;
    hub->SetGamepad(&pad);
    clickRect(rogueMetaArchiveButtonBounds(1, rogueTabA::layout(*hub, false)));
    ASSERT_TRUE(rogueTabA::state(*hub).storyOpen);
    const double maxScroll = rogueTabA::storyMaxScroll(*hub);
    ASSERT_GT(maxScroll, 100);
    // Connected and tilted but without a cursor: the stick must not move the list in this state.
    pad.Connected = true, pad.CursorActive = false, pad.RightY = 0.5;
    pad.CursorX = pad.CursorY = 500;
    tick(4);
    EXPECT_DOUBLE_EQ(rogueTabA::state(*hub).storyScroll, 0) << "no cursor, no scroll";
    pad.CursorActive = true;
    tick(4);
    // Four ticks at half tilt give 4 times 10 times 0.5, which is 20.
    EXPECT_DOUBLE_EQ(rogueTabA::state(*hub).storyScroll, 20);
    pad.RightY = 1;
    // Five ticks more than the distance needs, so the end value has to come from the clamp.
    tick(int(maxScroll / 10) + 5);
    EXPECT_DOUBLE_EQ(rogueTabA::state(*hub).storyScroll, maxScroll);
    pad.RightY = -1;
    tick(2);
    EXPECT_DOUBLE_EQ(rogueTabA::state(*hub).storyScroll, maxScroll - 20);
    // The pad belongs to this test while the hub belongs to the fixture, so the pointer is taken
    // back before the pad is destroyed.
    hub->SetGamepad(nullptr);
}

// The legacy buttons' labels and values grow at 150 % by the whole scale
// from what they read at 100 %, inside buttons grown to hold them on a row
// under the ascension ticks and the archive cards; the cards keep the width
// that lets their "DISCOVERED" line grow by the whole scale too.
TEST_F(RogueTabTest, TheLegacyButtonsGrowWithTheirLabels) {
    uiScaleReset guard;
    const std::string_view labels[] = {"CROSSOVER", "INHERITANCE", "REPLAY"};
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        // The first index is the scale, 0 for 100 % and 1 for 150 %. Heights start at 0, so a text
        // that was not drawn in the 100 % round is caught by the ASSERTs below.
        double line[2][std::size(labels)] = {}, value[2] = {}, discovered[2] = {};
        for (int k = 0; k < 2; ++k) {
            ui::SetUIScalePercent(k == 0 ? 100 : 150);
            const char* at = k == 0 ? " at 100 %" : " at 150 %";
            ui::LayoutCheck check;
            rogueDesktopTabLayout L;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                L = rogueTabA::layout(*hub, false);
                hub->Draw(img);
            });
            const rogueRect rects[] = {L.crossoverRect, L.inheritanceRect, L.seedMemoryRect};
            const rogueRect cards = rogueMetaArchiveButtonBounds(0, L);
            // Compares all four edges without a tolerance, so a label that touches past its button
            // by a fraction already fails.
            const auto inside = [](const ui::LayoutRect& t, const rogueRect& r) {
                return t.X >= r.x && t.Y >= r.y && t.X + t.W <= r.x + r.w && t.Y + t.H <= r.y + r.h;
            };
            EXPECT_LE(L.seedMemoryRect.x + L.seedMemoryRect.w, L.metaRect.x + L.metaRect.w - 12) << w << at;
            // Buttons that reach under the cards' left edge would cross them on the same row, so
            // in that case they must start below the cards.
            if (L.seedMemoryRect.x + L.seedMemoryRect.w > cards.x) {
                EXPECT_GE(L.crossoverRect.y, cards.y + cards.h) << w << at;
            }
            for (const auto& t : check.Texts()) {
                if (t.text.starts_with("\u25cb ")) {
                    EXPECT_LE(t.box.Y + t.box.H, L.crossoverRect.y) << w << at << ": " << t.text;
                }
                if (t.text.ends_with(" DISCOVERED") && inside(t.box, cards)) discovered[k] = t.box.H;
                for (size_t i = 0; i < std::size(labels); ++i) {
                    if (t.text != labels[i]) continue;
                    line[k][i] = t.box.H;
                    EXPECT_TRUE(inside(t.box, rects[i])) << w << at << ": " << t.text;
                }
                // LOCKED can be drawn elsewhere on the tab. Only a text whose top lies within the
                // buttons' row is taken as one of their values.
                const bool onRow = t.box.Y >= L.crossoverRect.y && t.box.Y < L.crossoverRect.y + L.crossoverRect.h;
                if (t.text == "LOCKED" && onRow) {
                    value[k] = t.box.H;
                    EXPECT_TRUE(inside(t.box, rects[0]) || inside(t.box, rects[1]) || inside(t.box, rects[2]))
                        << w << at;
                }
            }
        }
        for (size_t i = 0; i < std::size(labels); ++i) {
            ASSERT_GT(line[0][i], 0) << w << " " << labels[i];
            EXPECT_GE(line[1][i], 1.5 * line[0][i] - 0.5) << w << " " << labels[i];
        }
        ASSERT_GT(value[0], 0) << w;
        EXPECT_GE(value[1], 1.5 * value[0] - 0.5) << w;
        ASSERT_GT(discovered[0], 0) << w;
        // The count grows as far as its card's width holds it.
        EXPECT_GE(discovered[1], 1.45 * discovered[0]) << w;
    }
}
// A milestone not yet reached reads against the META PROGRESSION block as
// it is drawn (3 to 1 at least), and apart from one reached but unclaimed.
TEST_F(RogueTabTest, UnreachedMilestonesReadAgainstTheirBlock) {
    // At level 7 the milestone at 5 is reached but not claimed, and the one at 10 is not reached.
    // Both are drawn with the hollow ring, so the colour alone has to tell them apart.
    manager->SetRogueAscensionLevel(7);
    hub->OnEnter();
    rogueTabA::show(*hub);
    tick();
    const auto L = rogueTabA::layout(*hub, false);
    const std::vector<std::uint8_t> px = picturePixels(1920, 1080);
    ASSERT_FALSE(px.empty());
    // A blank spot of the block's left half, under its heading's line.
    const size_t at = (size_t(L.metaRect.y + 20) * 1920 + size_t(L.metaRect.x + 400)) * 4;
    const RGBA ground{px[at], px[at + 1], px[at + 2], 255};
    const auto luminance = [](RGBA c) {
        auto lin = [](uint8_t v) {
            const double x = v / 255.0;
            // The usual sRGB curve: a channel is turned into linear light before the weighting,
            // with a straight piece for very dark values.
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.R) + 0.7152 * lin(c.G) + 0.0722 * lin(c.B);
    };
    // The contrast ratio of the web accessibility guidelines, from 1 for equal colours to 21 for
    // black on white. Taking max and min makes the order of the arguments irrelevant.
    const auto contrast = [&](RGBA a, RGBA b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    ui::LayoutCheck check;
    layoutCheckFrame(check, 1920, 1080, [&](drovik::Image* img) { hub->Draw(img); });
    RGBA reached{}, unreached{};
    for (const auto& t : check.Texts()) {
        if (t.text == "\u25cb 5") reached = t.colour;
        if (t.text == "\u25cb 10") unreached = t.colour;
    }
    // An alpha of 0 means the label was not found, and the contrast of an empty colour would say
    // nothing.
    ASSERT_GT(unreached.A, 0);
    EXPECT_GE(contrast(unreached, ground), 3.0)
        << int(unreached.R) << " on " << int(ground.R) << "," << int(ground.G) << "," << int(ground.B);
    EXPECT_NE(reached, unreached);
}
// Above 100 % the shop's header, category buttons, shard chip and footer
// hold their grown lines: none runs into another or past its box (the
// cards the list's edge cuts are the list's own).
TEST_F(RogueTabTest, TheShopsLinesHoldTheirRoomAbove100) {
    // The shop is opened before the scale is raised, so the click uses the layout of 100 %.
    ASSERT_NO_FATAL_FAILURE(openShop());
    uiScaleReset guard;
    ui::SetUIScalePercent(150);
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        ui::LayoutCheck check;
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
            hub->Draw(img);
            hub->DrawOverlay(img);
        });
        // The report may hold other kinds of findings. Only texts that overlap or leave their box
        // count here.
        for (const ui::LayoutFinding& f : check.Report())
            if (f.What == ui::LayoutFinding::Overlap || f.What == ui::LayoutFinding::Overflow)
                ADD_FAILURE() << w << ": " << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \""
                              << f.Other << "\"";
    }
}
// Above 100 % the shop's cards keep their lines apart: the trim under a
// card's title and LV runs below both, and the descriptions of the list all
// read at one size.
std::vector<shapes::DrawnShape>* shopLines = nullptr;
// The observer is handed over as a plain function and cannot capture anything, so it reaches the
// test's vector through the pointer above. That pointer must be set before the observer is
// installed.
void recordShopLine(drovik::Image*, const shapes::DrawnShape& s) {
    // A height of 0 keeps the horizontal lines, among them the cards' trims.
    if (s.Kind == shapes::DrawnKind::Line && s.H == 0) shopLines->push_back(s);
}
TEST_F(RogueTabTest, TheShopsCardsKeepTheirTrimAndOneDescriptionSizeAbove100) {
    ASSERT_NO_FATAL_FAILURE(openShop());
    uiScaleReset guard;
    ui::SetUIScalePercent(150);
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        ui::LayoutCheck check;
        std::vector<shapes::DrawnShape> lines;
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
            shopLines = &lines;
            shapes::SetDrawObserver(&recordShopLine);
            hub->Draw(img);
            // The observer is removed right after the draw. The vector dies with this round of the
            // loop, and a later frame would otherwise write into it.
            shapes::SetDrawObserver(nullptr);
        });
        std::set<double> sizes;
        int titles = 0;
        const auto texts = check.Texts();
        for (const auto& u : rogue::AllUpgrades()) {
            for (const auto& t : texts) {
                // A description is recognised by the start of its text, which also finds the first
                // line of a wrapped one. The height is rounded to hundredths so that tiny
                // differences do not count as a second size.
                if (t.text.size() > 8 && u.Desc.starts_with(t.text)) sizes.insert(std::round(t.box.H * 100) / 100);
                if (t.text != u.Name) continue;
                ++titles;
                // LV (or MAX) is the text drawn after the title, on its row.
                const auto lv = std::find_if(texts.begin(), texts.end(), [&](const auto& r) { return r.order == t.order + 1; });
                ASSERT_NE(lv, texts.end()) << u.Name;
                for (const auto& l : lines)
                    if (l.X < t.box.X && l.X > t.box.X - 4 && l.X + l.W > lv->box.X + lv->box.W && l.Y > t.box.Y &&
                        l.Y < t.box.Y + 2 * t.box.H) {  // the card's own trim, starting just left of its title
                        // The trim has to run below the title and below the level beside it, as
                        // either may be the taller of the two after scaling.
                        EXPECT_GE(l.Y, t.box.Y + t.box.H) << w << ": the trim runs through \"" << u.Name << "\"";
                        EXPECT_GE(l.Y, lv->box.Y + lv->box.H) << w << ": the trim runs through \"" << lv->text << "\"";
                    }
            }
        }
        // At least two titles must have been found, as the checks on the trims would pass silently
        // with none.
        EXPECT_GT(titles, 1) << w;
        // A set with one entry means that one size was used throughout, and an empty set fails
        // too.
        EXPECT_EQ(sizes.size(), 1u) << w << ": the descriptions at " << sizes.size() << " sizes";
    }
}
}  // namespace
}  // namespace testing
}  // namespace hw::stageselect
