/*
 * Drives the hub's CODEX pages the way a player would, with keys, clicks, wheel steps and ticks,
 * and then looks at the scene's state, the sounds played or the frame drawn. The fixture puts a
 * real save manager behind the hub, so marking something as seen in the profile changes what the
 * pages show. Several values under test, such as cached stat rows and scroll ranges, are written
 * while the page draws, so those tests must draw before they read. The text scale and the layout
 * are shared between tests and have to be put back by whoever changes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "internal/data/escalation.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/adapters/gameplay_save.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

// The CODEX landing grid, the credits and the glossary over a real save manager.

namespace hw::stageselect {

// Gathers the scene internals these tests touch. Most accessors return references, so a test can
// write a selection or a scroll offset straight into the live scene without going through input;
// the fade and the layout come back as copies that go stale once the scene moves on.
struct codexTestAccess {
    static glossaryTabState& glossary(Scene& s) { return hubTestAccess::glossary(s); }
    static bool& glossaryGrid(Scene& s) { return s.grids.grids[size_t(landing::glossary)].shown; }
    static bool& codexGrid(Scene& s) { return s.grids.grids[size_t(landing::codex)].shown; }
    static double fade(Scene& s) { return s.nav.fadeIn; }
    static glossaryCardLayout layout(Scene& s) { return glossaryPage::layout(s.pageHub()); }
};

namespace {

using namespace testing;
using codexA = codexTestAccess;

// The size of the image draw() renders into. The layout checks and some pictures pass sizes of
// their own instead.
constexpr int codexTestW = 1920, codexTestH = 1080;

// Extends the hub rig with a save profile that starts from the default player data for each test,
// so nothing is seen, heard or levelled beyond what those defaults hold until the test marks it.
// The openers and draw() use ASSERT inside void helpers: a failure there returns from the helper
// alone, and the calling test carries on.
class Codex : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this override has to stop
        // by itself before it uses the hub.
        if (IsSkipped()) return;
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        profile = save::Manager::newManagerWithDir("", true, o);
        profile->LoadProfileFixture(save::defaultPlayerData());
        view = std::make_unique<saveView>(profile);
        // The hub is given a plain pointer, so the view has to outlive the hub's use of it. This
        // comes before OnEnter so that entering already reads this profile.
        hub->SetSaveManager(view.get());
        // Parks the pointer outside the window, so that no card is hovered or scrolled by
        // accident.
        input.x = input.y = -100;
        hub->OnEnter();
    }
    void TearDown() override {
        // The hub goes first, while the view and the profile it points to still exist. InitLayout
        // then undoes any ScreenWidth a test wrote into the shared layout.
        hub.reset();
        game::InitLayout();
        HubTest::TearDown();
    }
    // The CODEX grid's card, with the drill run out.
    void openCodexCard(int card) {
        hub->activateSidebarGroup(GroupCodex);
        // Gives the page change enough ticks to finish; the grid takes the card key only once it
        // is showing.
        tick(13);
        // Cleared between opening the group and pressing the card, so the list holds just what the
        // card itself played.
        audio.sounds.clear();
        // Key code 44 picks card 0 and the following codes the following cards: STATS, card 4, is
        // 48. The section grid of the glossary counts in the same way.
        key(44 + card);
        tick(13);
    }
    // A glossary section, from the glossary's own grid.
    void openSection(int section) {
        // Card 1 of the CODEX grid is the glossary. The two asserts confirm that its section grid
        // is up before the second key, since the same key codes mean something else on the grid
        // above.
        openCodexCard(1);
        ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabGlossary);
        ASSERT_TRUE(codexA::glossaryGrid(*hub));
        key(44 + section);
        tick(13);
        ASSERT_FALSE(codexA::glossaryGrid(*hub));
    }
    // Renders one frame for its side effects: the detail pane stores its rows, its lines and its
    // scroll range while drawing.
    void draw() {
        auto img = drovik::NewImage(codexTestW, codexTestH);
        ASSERT_TRUE(drovik::testgl::frame([&] { hub->Draw(img.get()); }));
    }

    // Held by shared pointer because the view, and in one test the gameplay save adapter, work on
    // the same profile as the test does.
    std::shared_ptr<save::Manager> profile;
    std::unique_ptr<saveView> view;
};

// Follows one round trip: a refused card, then STATS opened with the confirm sound, then back to
// the grid with the cancel sound. The ticks between are needed because a drill changes the page
// only when its timer has run out.
TEST_F(Codex, GridDrillsInWithConfirmAndOutWithCancel) {
    hub->activateSidebarGroup(GroupCodex);
    tick(13);
    ASSERT_TRUE(codexA::codexGrid(*hub));
    audio.sounds.clear();
    // The indices 6 and -1 are the first ones past either end of the six cards, 0 to 5.
    hubTestAccess::grids(*hub).drillIn(landing::codex, hub->pageHub(), 6);  // out of range: no sound, no timer
    hubTestAccess::grids(*hub).drillIn(landing::codex, hub->pageHub(), -1);
    EXPECT_TRUE(audio.sounds.empty());
    EXPECT_EQ(hubTestAccess::GridDrillTimer(*hub), 0);

    key(44 + 4);  // STATS
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundConfirm}));
    tick(13);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabStats);
    EXPECT_FALSE(codexA::codexGrid(*hub));

    audio.sounds.clear();
    hubTestAccess::grids(*hub).drillOut(landing::codex, hub->pageHub());
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundCancel}));
    tick(13);
    EXPECT_TRUE(codexA::codexGrid(*hub));
    // Still below 1 after 13 ticks, which shows that the entrance was started anew and not left at
    // its finished value.
    EXPECT_LT(codexA::fade(*hub), 1) << "the cards play their entrance again";
}

// GLOSSARY from the CODEX grid opens on its section grid whatever was open.
TEST_F(Codex, GlossaryAlwaysOpensOnItsSectionGrid) {
    openCodexCard(1);
    // Removes the confirm sound of the CODEX card, so that the silence checked below is that of
    // the section's own key.
    audio.sounds.clear();
    key(44 + GlossaryCorruptions);
    tick(13);
    EXPECT_EQ(codexA::glossary(*hub).glossarySection, GlossaryCorruptions);
    EXPECT_FALSE(codexA::glossaryGrid(*hub));
    EXPECT_TRUE(audio.sounds.empty()) << "the glossary's drill-in is silent";
    hub->triggerBackButton();  // to the section grid
    tick(13);
    EXPECT_TRUE(codexA::glossaryGrid(*hub));
    hub->triggerBackButton();  // to the CODEX grid
    tick(13);
    EXPECT_TRUE(codexA::codexGrid(*hub));
    // The second visit is the point of the test: a section was open before, yet the same card must
    // lead to the section grid and not back into that section.
    key(44 + 1);
    tick(13);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabGlossary);
    EXPECT_TRUE(codexA::glossaryGrid(*hub));
}

// Opening the credits page is enough to mark track 17; nothing is played here. The first check
// rules out a default profile that has already heard it.
TEST_F(Codex, CreditsMarkTheCreditsTrackHeard) {
    EXPECT_FALSE(profile->IsMusicHeard(17));
    hub->activateSidebarGroup(GroupCredits);
    tick(3);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabCredits);
    EXPECT_TRUE(profile->IsMusicHeard(17));
}

TEST(WrapWords, GreedyLines) {
    const double size = 18;
    // Measured with the same font and size as the wrapping, so the two cases around the limit stay
    // exact if the font changes.
    const double both = ui::MeasureText("alpha beta", size).first;
    struct Case {
        const char* name;
        std::vector<std::string_view> words;
        double width;
        std::vector<std::string> want;
    };
    // The limit is inclusive: a line as wide as the width stays whole, and a hundredth less breaks
    // it. A word wider than the line is never split but gets a line to itself, and an empty list
    // gives no lines rather than one blank line.
    const Case cases[] = {
        {"empty", {}, 100, {}},
        {"one overlong word", {"incomprehensibilities"}, 10, {"incomprehensibilities"}},
        {"exactly the width fits", {"alpha", "beta"}, both, {"alpha beta"}},
        {"just over breaks", {"alpha", "beta"}, both - 0.01, {"alpha", "beta"}},
        {"overlong word pushed out", {"incomprehensibilities", "a", "b"}, 40, {"incomprehensibilities", "a b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapWords(c.words, c.width, size), c.want);
    }
    std::vector<std::string_view> words;
    // Leading, trailing and repeated blanks, tabs and newlines produce no empty words.
    splitWords(words, "  two\t words \n ");
    EXPECT_EQ(words, (std::vector<std::string_view>{"two", "words"}));
}

// Beside the grid from an available width of 980, under it below.
TEST_F(Codex, DetailPaneSitsBesideOrUnderTheGrid) {
    const double M = desktopContentMargin();
    struct Case {
        const char* name;
        double width;
        bool beside;
    };
    // The width left for the page is the screen width less the margin M and 50, so M + 50 + 980
    // lands exactly on the limit and 979 just misses it.
    const Case cases[] = {{"980", M + 50 + 980, true}, {"979", M + 50 + 979, false}, {"desktop", 1920, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::Layout().ScreenWidth = int(c.width);
        auto l = glossaryPage::layout(hub->pageHub());
        // Beside means the same top edge and a larger x; underneath means a lower top edge and the
        // same side or further left. Checking both axes catches a pane moved along one of them
        // only.
        EXPECT_EQ(l.detailY == l.gridY, c.beside);
        EXPECT_EQ(l.detailX > l.gridX, c.beside);
        // Cards and gaps have to fill the grid's width exactly: with 3 columns, three cards and
        // two gaps.
        EXPECT_NEAR(l.cardW * l.columns + (l.columns - 1) * l.gap, l.gridW, 1e-9);
    }
}

TEST_F(Codex, CardNavigationWrapsOverTheWholeList) {
    openSection(GlossaryEnemies);
    auto l = glossaryPage::layout(hub->pageHub());
    // The expected indices below are worked out for 30 cards in 3 columns, so another column count
    // would make them meaningless.
    ASSERT_EQ(l.columns, 3);
    auto& g = codexA::glossary(*hub);
    struct Case {
        const char* name;
        int from, action, want;
    };
    // Stepping past either end goes to the far end of the list, not to the same column. Up from 1
    // would be -2 and gives 29, although column 1 ends at 28; down from 28 would be 31 and gives
    // 0. A stored index outside 0 to 29 is read as 0 before the step, so 40 and down gives 3.
    const Case cases[] = {
        {"up from item 1 is the last item", 1, ActionNavUp, 29},
        {"down from item 28 is the first", 28, ActionNavDown, 0},
        {"left from the first", 0, ActionNavLeft, 29},
        {"right from the last", 29, ActionNavRight, 0},
        {"a stored -1 counts as 0", -1, ActionNavRight, 1},
        {"beyond the list counts as 0", 40, ActionNavDown, 3},
        {"down a row", 4, ActionNavDown, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.selectedEnemy = c.from;
        // A non-zero start makes the reset visible: a new selection has to show its detail from
        // the top.
        g.glossaryDetailScrollOffset = 30;
        press(c.action);
        EXPECT_EQ(g.selectedEnemy, c.want);
        EXPECT_EQ(g.glossaryDetailScrollOffset, 0);
    }
    // The last row came into view.
    g.selectedEnemy = 26;
    press(ActionNavDown);
    EXPECT_EQ(g.selectedEnemy, 29);
    EXPECT_NEAR(g.glossaryScrollOffset, glossarySynergyMaxScroll(l, 30), 1e-9);
}

TEST_F(Codex, TapsSelectCardsButNotGapsAndTheWheelScrollsWhatIsUnderIt) {
    openSection(GlossaryEnemies);
    auto l = glossaryPage::layout(hub->pageHub());
    auto& g = codexA::glossary(*hub);
    // Asks the hit test directly, with a scroll of 0: the middle of a column gap, the middle of a
    // row gap and one pixel left of the grid all give -1.
    EXPECT_EQ(glossaryCardIndexAt(l.columns, 30, l, l.gridX + l.cardW + l.gap / 2, l.gridY + 10, 0), -1);
    EXPECT_EQ(glossaryCardIndexAt(l.columns, 30, l, l.gridX + 10, l.gridY + l.cardH + l.gap / 2, 0), -1);
    EXPECT_EQ(glossaryCardIndexAt(l.columns, 30, l, l.gridX - 1, l.gridY + 10, 0), -1);
    g.selectedEnemy = 0;
    click(l.gridX + l.cardW + l.gap / 2, l.gridY + 10);  // the gap
    EXPECT_EQ(g.selectedEnemy, 0);
    g.glossaryDetailScrollOffset = 50;
    // Cards are numbered row by row, so row 1, column 2 is 1 * 3 + 2 = 5.
    click(l.gridX + 2 * (l.cardW + l.gap) + 5, l.gridY + l.cardH + l.gap + 5);  // row 1, column 2
    EXPECT_EQ(g.selectedEnemy, 5);
    EXPECT_EQ(g.glossaryDetailScrollOffset, 0);

    draw();  // the detail measures its height
    // Written after the draw, which would overwrite it, and large enough that a wheel step of 40
    // is not cut short by the real height of the text.
    g.glossaryDetailMaxScroll = 500;
    input.x = l.detailX + 20, input.y = l.detailY + 20;
    input.wheel = -1;
    tick();
    EXPECT_EQ(g.glossaryDetailScrollOffset, 40);
    EXPECT_EQ(g.glossaryScrollOffset, 0);
    input.x = l.gridX + 20, input.y = l.gridY + 20;
    input.wheel = -1;
    tick();
    EXPECT_EQ(g.glossaryScrollOffset, 40);
    // The detail keeps the 40 from the earlier step, so the second wheel turn reached the grid
    // alone.
    EXPECT_EQ(g.glossaryDetailScrollOffset, 40);
}

TEST_F(Codex, EnemiesAreUnknownUntilSeenAndTheirRowsFollowTheDefinition) {
    // This entry is revealed in a fresh profile without having been seen, unlike the ordinary
    // enemy on the next line.
    EXPECT_TRUE(glossaryPage::enemyRevealed(hub->pageHub(), "rogue_protocol"));
    EXPECT_FALSE(glossaryPage::enemyRevealed(hub->pageHub(), "basic"));
    profile->MarkEnemySeen("basic");
    EXPECT_TRUE(glossaryPage::enemyRevealed(hub->pageHub(), "basic"));

    openSection(GlossaryEnemies);
    auto& g = codexA::glossary(*hub);
    g.selectedEnemy = 0;
    draw();
    // These are the three rows an enemy without extras has. Special and Type are added behind them
    // when the definition calls for them.
    EXPECT_EQ(g.cachedGlossaryLabels, (std::vector<std::string>{"Health:", "Speed:", "Reward:"}));
    profile->MarkEnemySeen("boss_stormwing");
    g.selectedEnemy = 25;
    draw();
    // Has to stop the test, not just note a failure, because the index size() - 2 below would wrap
    // around on a shorter list. Five is the three basic rows plus Special and Type.
    ASSERT_GE(g.cachedGlossaryLabels.size(), 5u);
    const auto& labels = g.cachedGlossaryLabels;
    EXPECT_EQ(labels[labels.size() - 2], "Special:");
    EXPECT_EQ(labels.back(), "Type:");
    EXPECT_EQ(g.cachedGlossaryValues.back(), "Boss");
}

// An enemy's stat values keep a gap after their labels at 150 %, as the
// tower detail's do: the column moves right rather than the colon touching.
TEST_F(Codex, EnemyStatValuesKeepAGapAfterTheirLabels) {
    profile->MarkEnemySeen("basic");
    openSection(GlossaryEnemies);
    codexA::glossary(*hub).selectedEnemy = 0;
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        ui::LayoutCheck check;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
        ui::LayoutRect label{}, value{};
        // The value is recognised by its ending and by sharing the label's Y, which works because
        // the label is drawn, and so recorded, before its value. If either text is missing its box
        // stays empty, and the width checks below stop the test instead of comparing zeros.
        for (const auto& t : check.Texts()) {
            if (t.text == "Reward:") label = t.box;
            if (t.text.ends_with(" gold") && t.box.Y == label.Y) value = t.box;
        }
        ASSERT_GT(label.W, 0);
        ASSERT_GT(value.W, 0);
        EXPECT_GE(value.X - (label.X + label.W), 8) << percent << " %";
    }
    // The text scale outlives the test, so it goes back to 100 for those that follow.
    ui::SetUIScalePercent(100);
}

TEST(GlossaryTowers, StatRowsFollowTheDefinition) {
    data::Init();  // the missile row below reads the content tables
    // Joins the two parallel lists, label i with value i, so that one comparison covers the texts
    // and their order.
    auto rows = [](const data::TowerDef& d) {
        std::vector<std::string> labels, values, out;
        glossaryTowerStatRows(d, labels, values);
        for (size_t i = 0; i < labels.size(); ++i) out.push_back(labels[i] + " " + values[i]);
        return out;
    };
    data::TowerDef base;
    // 12.5 is an exact half and prints as 12, because halves go to the even digit. The slow
    // duration of 1.25 further down reads 1.2 for the same reason.
    base.Damage = 12.5, base.Range = 150, base.FireRate = 0.8, base.Cost = 100;
    data::TowerDef splashOne = base, flyers = base, everything = base;
    // Sits right on the limit: the splash row needs a radius above 1, so exactly 1 adds nothing.
    splashOne.SplashRadius = 1;
    // Both flags are set on purpose. Flying only has to win, giving one targeting row and not two.
    flyers.OnlyTargetFlying = flyers.CanTargetFlying = true;
    everything.SplashRadius = 60, everything.SlowAmount = 0.35, everything.SlowDuration = 1.25;
    everything.PoisonDamage = 4, everything.PoisonDuration = 3, everything.Homing = true;
    everything.CanTargetFlying = true, everything.UnlockCost = 250;
    const std::vector<std::string> head = {"Damage: 12", "Range: 150", "Fire Rate: 0.80/s", "Cost: 100 gold"};
    struct Case {
        const char* name;
        const data::TowerDef* def;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {"plain", &base, {}},
        {"a splash of exactly 1 is no splash", &splashOne, {}},
        {"flying only, never also ground", &flyers, {"Targeting: Flying only"}},
        {"every row",
         &everything,
         {"Splash: 60 radius", "Slow: 35% for 1.2s", "Poison: 4/s for 3.0s", "Special: Homing projectiles",
          "Targeting: Ground + Flying", "Unlock: 250 crystals"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The four basic rows come first for each tower, and the optional ones follow in a fixed
        // order, so the comparison checks the order as well as the presence.
        auto want = head;
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(rows(*c.def), want);
    }
    ASSERT_NE(data::GetTower("missile"), nullptr);
}

TEST_F(Codex, TowerDetailShowsEveryTowerAndItsLevelFiveTotal) {
    openSection(GlossaryTowers);
    auto& g = codexA::glossary(*hub);
    g.selectedGlossaryTower = 4;  // missile, whatever the profile holds
    draw();
    EXPECT_EQ(g.cachedGlossaryTower, 4);
    const data::TowerDef* d = data::GetTower("missile");
    ASSERT_NE(d, nullptr);
    std::string total = "DMG: ";
    // The level five figure is 1.6 times the base damage without decimals: a base of 20 would read
    // "DMG: 32". Just the start of the line is compared, since other figures may follow on it.
    appendFixed(total, 1.6 * d->Damage, 0);
    bool found = false, modes = false;
    for (const auto& l : hubTestAccess::glossaryTowerLines(*hub).lines) {
        found = found || l.text.rfind(total, 0) == 0;
        modes = modes || l.text == "SKILL TREE";
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(modes);
    // Above zero means that the text is taller than the pane, so the lower lines are reached by
    // scrolling.
    EXPECT_GT(g.glossaryDetailMaxScroll, 0);
}

// Whether a finding names one of the texts (or, for one ending in a space, a text starting with it).
bool mentionsAny(const std::string& finding, const std::vector<std::string>& texts) {
    // The needle carries the quotes that findings put around a text. "Mild:" matches that whole
    // text alone, while "Weight " leaves off the closing quote and so matches any text that starts
    // with it, such as a weight with its number.
    for (const auto& t : texts)
        if (finding.find("\"" + t + (t.ends_with(' ') ? "" : "\"")) != std::string::npos) return true;
    return false;
}

// Every tower's stat values and every corruption's weights start clear of
// their labels at either text scale and window size.
TEST_F(Codex, DetailValuesStayClearOfTheirLabels) {
    // Marks every effect as seen, so that each corruption visited below shows a discovered detail.
    for (const auto& e : data::CorruptionEffects()) profile->MarkCorruptionSeen(e.Name);
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {2560, 1440}}) {
            openSection(GlossaryTowers);
            for (int i = 0; i < glossaryTowerCount; ++i) {
                codexA::glossary(*hub).selectedGlossaryTower = i;
                const data::TowerDef* d = data::GetTower(glossaryTowerIDs()[size_t(i)]);
                ASSERT_NE(d, nullptr);
                std::vector<std::string> labels, values;
                glossaryTowerStatRows(*d, labels, values);
                // A finding may name either of the two texts that collide, so labels and values go
                // into one list to search for.
                labels.insert(labels.end(), values.begin(), values.end());
                // Draws the page at this window size and returns what the layout check found.
                // Findings about other texts on the page are passed over here.
                for (const auto& f : layoutFindings(w, h))
                    if (mentionsAny(f, labels))
                        ADD_FAILURE() << "tower " << i << " at " << percent << " % in " << w << "x" << h << ": " << f;
            }
            // One step back leads to the section grid, where the corruption key is valid; pressing
            // it inside the tower section would not choose a section.
            hub->triggerBackButton();
            tick(13);
            key(44 + GlossaryCorruptions);
            tick(13);
            for (int i = 0; i < glossaryCorruptionCount; ++i) {
                codexA::glossary(*hub).selectedGlossaryCorruption = i;
                for (const auto& f : layoutFindings(w, h))
                    if (mentionsAny(f, {"Mild:", "Moderate:", "Wild:", "Weight "}))
                        ADD_FAILURE() << "corruption " << i << " at " << percent << " % in " << w << "x" << h << ": " << f;
            }
            // Enters the hub afresh, because openSection starts from the sidebar for the next
            // window size.
            hub->OnEnter();
        }
    }
    ui::SetUIScalePercent(100);
}

// However far the tower detail is scrolled, no line is drawn across the
// pane's top or bottom edge: a line that does not fit whole waits for the
// scroll.
TEST_F(Codex, TowerDetailLinesStayInsideThePane) {
    // Restores the scale in its destructor, so it also happens on the early return and on a failed
    // assertion. A reset at the end of the test would miss both.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    for (auto [percent, w, h] : {std::tuple{100, 1920, 1080}, {150, 1280, 720}}) {
        ui::SetUIScalePercent(percent);
        openSection(GlossaryTowers);
        // Every third tower is enough of a sample, as each one is drawn again at many scroll
        // offsets.
        for (int i = 0; i < glossaryTowerCount; i += 3) {
            auto& g = codexA::glossary(*hub);
            g.selectedGlossaryTower = i, g.glossaryDetailScrollOffset = 0;
            // The offset is set to 0 first and the range read afterwards: the loop below takes its
            // end from glossaryDetailMaxScroll, which belongs to the previous tower until this
            // frame is drawn.
            layoutFindings(w, h);  // lays the detail out and sets its scroll range
            const glossaryCardLayout l = codexA::layout(*hub);
            const double top = l.detailY, bottom = l.detailY + l.detailH;
            // Steps of 7 bring the lines to the edges at different heights. A range of 70 is drawn
            // 11 times, at 0, 7 and so on up to 70.
            for (double off = 0; off <= g.glossaryDetailMaxScroll; off += 7) {
                g.glossaryDetailScrollOffset = off;
                ui::LayoutCheck check;
                layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
                for (const ui::LayoutFinding& f : check.Report()) {
                    const auto& b = f.TextBox;
                    // Keeps to texts that overlap the pane sideways, since a text elsewhere in the
                    // window may rightly cross these heights.
                    const bool inColumn = b.X < l.detailX + l.detailW && b.X + b.W > l.detailX;
                    // True for a box that begins on one side of an edge and ends on the other,
                    // with half a pixel allowed. For a pane from 100 to 500, a line from 490 to
                    // 512 counts, while one from 505 to 527 lies wholly below and does not.
                    const bool across = (b.Y < bottom && b.Y + b.H > bottom + 0.5) || (b.Y < top - 0.5 && b.Y + b.H > top);
                    if (inColumn && across)
                        ADD_FAILURE() << "tower " << i << " at " << percent << " % scrolled " << off << ": \"" << f.Text
                                      << "\" from " << b.Y << " to " << b.Y + b.H << " in " << top << ".." << bottom;
                }
                // Stops at the first offset that fails, as the same line would probably be
                // reported again at many of the following ones.
                if (HasFailure()) return;
            }
        }
        hub->OnEnter();
    }
}

// Every line of a tower's detail ends inside the pane's right margin, the
// XP progression's long lines wrapping where a larger text makes them wider.
TEST_F(Codex, TowerDetailLinesEndInsideThePanesWidth) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    for (auto [percent, w, h] : {std::tuple{100, 1920, 1080}, {100, 1280, 720}, {150, 1280, 720}}) {
        ui::SetUIScalePercent(percent);
        openSection(GlossaryTowers);
        for (int i = 0; i < glossaryTowerCount; ++i) {
            codexA::glossary(*hub).selectedGlossaryTower = i;
            // Has to come before the layout is read and the lines are walked: both then belong to
            // this window size and this tower.
            layoutFindings(w, h);  // lays the detail out
            const glossaryCardLayout l = codexA::layout(*hub);
            // Measures each stored line at its own size and asks that it end 10 before the pane's
            // right edge, with half a pixel allowed. In a pane from 1000 to 1400, a line may reach
            // 1390.5.
            for (const auto& line : hubTestAccess::glossaryTowerLines(*hub).lines)
                EXPECT_LE(line.x + ui::MeasureText(line.text, line.size).first, l.detailX + l.detailW - 10 + 0.5)
                    << "tower " << i << " at " << percent << " % in " << w << "x" << h << ": \"" << line.text << "\"";
        }
        hub->OnEnter();
    }
}

TEST(StatsFigures, DurationsAndLargeNumbers) {
    struct Case {
        double v;
        const char* duration;
        const char* large;
    };
    // Durations cut and keep two units at most, so 3661 seconds read 1h 1m and the last second is
    // dropped; 59.9 stays 59s. Large numbers pick their unit before rounding to one decimal, which
    // is why 999999 reads 1000.0K and not 1.0M. Negative values stay in the smallest unit.
    const Case cases[] = {
        {59.9, "59s", "59"},          {60, "1m 0s", "60"},           {3600, "1h 0m", "3.6K"},
        {3661, "1h 1m", "3.7K"},      {303, "5m 3s", "303"},         {-5, "-5s", "-5"},
        {999, "16m 39s", "999"},      {1000, "16m 40s", "1.0K"},     {1500, "25m 0s", "1.5K"},
        {999999, "277h 46m", "1000.0K"}, {1000000, "277h 46m", "1.0M"}, {2.5e6, "694h 26m", "2.5M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(formatStatsDuration(c.v), c.duration);
        EXPECT_EQ(formatLargeNumber(c.v), c.large);
    }
}

// A profile with figures: a hero, 20 other towers in pairs of equal counts and 18 enemies.
save::PlayerData statsProfile() {
    auto p = save::defaultPlayerData();
    save::LifetimeStats st;
    st.TimePlayed = 7500, st.EnemiesKilled = 12345, st.DamageDealt = 2.5e6, st.HighestScore = 98000;
    st.HighestEndlessScore = 41000, st.LevelsCompleted = 12, st.LevelsAttempted = 19, st.StarsEarned = 31;
    st.TowersPlaced = 420, st.BossesDefeated = 6, st.LivesLost = 57, st.ReprisesUsed = 3, st.UpgradeCount = 88;
    st.HighestWaveReached = 34;
    // The per-mode table is optional and has to be created before it is dereferenced on the next
    // lines. The same holds for the three count tables further down.
    st.ModeStat.emplace();
    (*st.ModeStat)["normal"] = save::ModeStats{.Played = 19, .Won = 12, .BestScore = 98000};
    (*st.ModeStat)["daily"] = save::ModeStats{.Played = 3, .Won = 2, .BestScore = 12000};
    st.TowerUsageCounts.emplace(), st.TowerDamageDealt.emplace(), st.EnemyKillCounts.emplace();
    // The counts are keyed by display name, not by ID, so the hero's name is looked up. With 4
    // uses it has fewer than any other tower, which shows that its place at the top does not come
    // from its count.
    const data::TowerDef* hero = data::GetTower("hero_adagio");
    // ASSERT cannot be used in a function that returns a value, so the null case is recorded here
    // and the next line falls back to a name that keeps the function going.
    EXPECT_NE(hero, nullptr);
    const std::string heroName = hero != nullptr ? hero->Name : "";
    (*st.TowerUsageCounts)[heroName] = 4;
    (*st.TowerDamageDealt)[heroName] = 15500;
    for (int i = 0; i < 20; ++i) {
        std::string name = "Tower " + std::string(1, char('A' + i));
        (*st.TowerUsageCounts)[name] = 30 - (i / 2) * 2;  // pairs of equal counts
        (*st.TowerDamageDealt)[name] = 1000.0 * (20 - i);
    }
    // Three enemies share each count, from 500 for A to C down to 375 for P to R, so the order
    // within a group needs a second rule.
    for (int i = 0; i < 18; ++i) (*st.EnemyKillCounts)["Enemy " + std::string(1, char('A' + i))] = 500 - 25 * (i / 3);
    p.LifetimeStats = st;
    return p;
}

// Heroes first, at most 15 other towers, ties by name.
TEST_F(Codex, StatisticsPicture) {
    // Loaded into the profile the hub already holds, before the page opens, so the page is built
    // from these figures.
    profile->LoadProfileFixture(statsProfile());
    openCodexCard(4);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabStats);
    picture("stats");
    // At 1280 by 720 and 150 % the values still start after the widest label.
    ui::SetUIScalePercent(150);
    picture("stats_1280_150", 1280, 720);
    ui::SetUIScalePercent(100);
}

// Above 100 % the rows part by their grown lines, and a name ends a gap before
// its count, the count before its damage, however wide the names grow.
TEST_F(Codex, StatisticsRowsKeepApartAsTheirTextGrows) {
    // Puts the scale back even when an assertion ends the test early.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    profile->LoadProfileFixture(statsProfile());
    openCodexCard(4);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabStats);
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << percent << " %");
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            // The texts of each row, by the row's top; the rows in order down the panel.
            double left = 1e9;
            // The first label of the overview marks the left edge of the panel, so that texts
            // further left, outside the panel, are not taken for parts of a row. Were it missing,
            // the edge would stay at 1e9, no text would qualify and the row count below would
            // fail.
            for (const auto& t : check.Texts())
                if (t.text == "Total Time Played") left = t.box.X;
            // Keyed by the rounded top, so texts of one line meet in one entry despite small
            // fractions, and the map hands the rows back from top to bottom.
            std::map<double, std::vector<ui::LayoutRect>> rows;
            for (const auto& t : check.Texts())
                if (!t.heading && t.box.X >= left - 0.5) rows[std::round(t.box.Y)].push_back(t.box);
            // Guards against an empty pass: with no rows collected, the loops below would check
            // nothing and succeed.
            ASSERT_GE(rows.size(), 20u);  // the overview and the lists below it
            const std::vector<ui::LayoutRect>* above = nullptr;
            for (auto& [y, row] : rows) {
                // Sorting from left to right makes each text's neighbour the next entry, and
                // front() the row's leftmost text.
                std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.X < b.X; });
                // A name from 300 with a width of 120 lets its count begin at 428 at the earliest.
                for (size_t i = 1; i < row.size(); ++i)
                    EXPECT_LE(row[i - 1].X + row[i - 1].W + 8, row[i].X) << "row at " << y << ", text " << i;
                if (above != nullptr) {
                    EXPECT_LE(above->front().Y + above->front().H, row.front().Y + 0.5) << "row at " << y;
                }
                // The pointer stays good for the next round because the map is not changed while
                // it is walked.
                above = &row;
            }
        }
    }
}

// A boss that has a wireframe figure shows it on its card and, larger, in
// the detail. Run apart: the figures' shaders stay loaded for the process.
TEST_F(Codex, BossesShowTheirWireframeFigures) {
    // In this style the child process runs the test again from its start, SetUp included, and
    // leaves through std::exit inside the block. It exits with 0 only if the shaders loaded and at
    // least two boss figures were drawn, one for the card and one for the detail. The counters are
    // a local, so they are unhooked again right after the draw.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            openSection(GlossaryEnemies);
            profile->MarkEnemySeen("boss_helix7");
            codexA::glossary(*hub).selectedEnemy = 22;  // boss_helix7
            bool loaded = false;
            (void)drovik::testgl::frame([&] { loaded = shapes::InitWireframeShaders().has_value(); });
            shapes::ShaderDrawCounters counted;
            shapes::SetShaderDrawCounters(&counted);
            draw();
            shapes::SetShaderDrawCounters(nullptr);
            std::exit(loaded && counted.boss3D >= 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A hero tower shows its wireframe figure in the detail (and on its card).
TEST_F(Codex, HeroTowersShowTheirWireframeFigures) {
    // Works in a child process like the boss test, but reads the hero counter and is content with
    // a single figure.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            openSection(GlossaryTowers);
            codexA::glossary(*hub).selectedGlossaryTower = 16;  // hero_overture
            bool loaded = false;
            (void)drovik::testgl::frame([&] { loaded = shapes::InitWireframeShaders().has_value(); });
            shapes::ShaderDrawCounters counted;
            shapes::SetShaderDrawCounters(&counted);
            draw();
            shapes::SetShaderDrawCounters(nullptr);
            std::exit(loaded && counted.hero3D >= 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// One walk through the pages, in which each picture builds on the state the steps before it left
// behind: marks in the profile, the open section and the selected card. Moving a step changes the
// pictures after it.
TEST_F(Codex, Pictures) {
    hub->activateSidebarGroup(GroupCodex);
    tick(13);
    picture("codex_grid");
    hub->activateSidebarGroup(GroupCredits);
    tick(3);
    picture("credits");
    openCodexCard(1);
    picture("glossary_grid");
    // Opens section 0, the enemies.
    key(44);
    tick(13);
    // Card 29 is the last of the 30, chosen while the profile is still fresh.
    codexA::glossary(*hub).selectedEnemy = 29;
    picture("glossary_enemies_fresh");
    for (const char* e : {"basic", "fast", "tank", "swarm", "shielded", "boss_helix7"}) profile->MarkEnemySeen(e);
    codexA::glossary(*hub).selectedEnemy = 0;
    // One short of the 980 that the side-by-side arrangement needs, so the detail goes under the
    // grid for this picture.
    game::Layout().ScreenWidth = int(desktopContentMargin() + 50 + 979);
    picture("glossary_enemies_stacked");
    // Needed before the next pictures, which would otherwise inherit the narrowed screen.
    game::InitLayout();
    hub->triggerBackButton();
    tick(13);
    key(44 + GlossaryTowers);
    tick(13);
    codexA::glossary(*hub).selectedGlossaryTower = 16;  // a hero, with its perks
    picture("glossary_towers");
    // At 1280 by 720 and 150 % the values start after the widest label.
    ui::SetUIScalePercent(150);
    // The selection is written directly, as the tower section is still open from the picture
    // before.
    codexA::glossary(*hub).selectedGlossaryTower = 6;  // poison: its longest rows
    picture("glossary_towers_1280_150", 1280, 720);
    ui::SetUIScalePercent(100);
}

}  // namespace
}  // namespace hw::stageselect

namespace hw::stageselect {
namespace {

TEST(GlossaryCorruptions, CategoryColoursAndTheSkippedEmptyRow) {
    struct Case {
        int64_t category;
        RGBA color;
    };
    // Categories 0 to 2 have colours of their own. The values on either side, 3 and -1, must fall
    // back to white and not read outside a table.
    const Case cases[] = {{0, {255, 0, 255, 255}}, {1, {0, 255, 100, 255}}, {2, {255, 255, 0, 255}},
                          {3, {255, 255, 255, 255}}, {-1, {255, 255, 255, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        const RGBA got = corruptionCategoryColor(c.category);
        EXPECT_EQ(std::tie(got.R, got.G, got.B, got.A), std::tie(c.color.R, c.color.G, c.color.B, c.color.A));
    }
    // Row 0 of the effect table is the empty one, so card i shows effect i + 1, and the 15 cards
    // cover the effects 1 to 15.
    EXPECT_EQ(glossaryCorruptionEffectID(0), 1);
    EXPECT_EQ(glossaryCorruptionEffectID(14), 15);
    EXPECT_EQ(data::CorruptionCategoryName(data::CorruptionCategory(3)), "Unknown");
    std::string w;
    // The tie goes to the even neighbour, so 2.5 reads 2, where 3.5 would read 4.
    appendFixed(w, 2.5, 0);
    EXPECT_EQ(w, "2") << "weights tie to even";
}

TEST_F(Codex, CorruptionsAreDiscoveredByNameAndTheDetailScrollsOnlyForARealRow) {
    // Row 1 of the table is what card 0 shows, which is why card 0 is selected further down.
    const auto& row1 = data::CorruptionEffects()[1];
    EXPECT_FALSE(glossaryPage::corruptionSeen(hub->pageHub(), row1.Name));
    profile->MarkCorruptionSeen(row1.Name);
    EXPECT_TRUE(glossaryPage::corruptionSeen(hub->pageHub(), row1.Name));
    openSection(GlossaryCorruptions);
    auto& g = codexA::glossary(*hub);
    g.selectedGlossaryCorruption = 0;
    // A value no drawn detail leaves behind, since a written maximum is at least 0. It tells a
    // maximum that was written from one that was left alone.
    g.glossaryDetailMaxScroll = -7;
    draw();
    EXPECT_GE(g.glossaryDetailMaxScroll, 0) << "a drawn detail writes its maximum";
    // One past the last card, 14.
    g.selectedGlossaryCorruption = 15;
    g.glossaryDetailMaxScroll = -7;
    draw();
    EXPECT_EQ(g.glossaryDetailMaxScroll, -7) << "no row, no detail";
    // Comes last because the hub has no profile from here on. Without a save manager an effect
    // counts as unseen, even one that was marked a moment ago.
    hub->SetSaveManager(nullptr);
    EXPECT_FALSE(glossaryPage::corruptionSeen(hub->pageHub(), row1.Name));
}

// The Reprise's corruption of the towers in play, over the real profile,
// is what discovers an effect: the glossary then shows it. A seated match
// keeps no record.
TEST_F(Codex, TheReprisesCorruptionsAreDiscoveredInTheProfile) {
    // Counts what the glossary itself would reveal, leaving out the empty row with ID 0. It reads
    // the profile anew at each call.
    auto seenCount = [&] {
        int n = 0;
        for (const auto& e : data::CorruptionEffects())
            n += e.ID != 0 && glossaryPage::corruptionSeen(hub->pageHub(), e.Name) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(seenCount(), 0);
    // Wraps the same profile that the hub's view reads, so what the match records shows up in the
    // glossary without any copying.
    game::GameplaySaveAdapter saves(profile);
    // Versus has to go first: the profile is not reset between the two rounds, and the check for 0
    // would fail after the campaign round had recorded its effects.
    for (const int64_t mode : {gameplay::ModeVersus, gameplay::ModeCampaign}) {
        SCOPED_TRACE(mode);
        gameplay::headlessEncounter enc;
        gameplay::Scene& s = enc.scene;
        s.SetSaveManager(&saves);
        enc.enterCampaign(1, 11, 1, 1);
        gameplay::World& w = gameplay::SceneDoor::world(s);
        // Enough to pay for all three towers at their modified cost.
        w.currency = 100000;
        const auto* pulse = data::GetTower("pulse");
        for (const auto& [x, y] : {std::pair{760.0, 470.0}, {420.0, 440.0}, {1020.0, 500.0}})
            ASSERT_NE(gameplay::placeTowerCore(s, pulse, s.modifiedTowerCost(pulse), x, y), nullptr);
        // Changed only after entering and placing, so both rounds share one setup and differ
        // solely in the mode in force when the towers are corrupted.
        w.gameMode = mode;
        gameplay::corruptRandomTowers(s, 3);
        // A set, because two towers may draw the same effect, which is then discovered just once.
        std::set<std::string> applied;
        for (const auto* t : w.towers)
            if (t->CorruptionEffect != gameplay::corruptionEffect::none)
                applied.insert(data::CorruptionEffects()[size_t(t->CorruptionEffect)].Name);
        ASSERT_FALSE(applied.empty());
        if (mode == gameplay::ModeVersus) {
            EXPECT_EQ(seenCount(), 0);
            continue;
        }
        for (const auto& name : applied) EXPECT_TRUE(glossaryPage::corruptionSeen(hub->pageHub(), name)) << name;
        // Equality, and not merely at least as many, shows that no effect was marked that no tower
        // received.
        EXPECT_EQ(seenCount(), int(applied.size()));
    }
}

TEST_F(Codex, CorruptionPictures) {
    openSection(GlossaryCorruptions);
    picture("glossary_corruptions_fresh");
    // The + 1 passes over the empty row. With steps of 2 this marks the effects 1, 3 and so on to
    // 15, eight of the fifteen, so the grid shows both states side by side. Card 2, selected next,
    // is effect 3 and therefore discovered.
    for (int i = 0; i < 15; i += 2) profile->MarkCorruptionSeen(data::CorruptionEffects()[size_t(i + 1)].Name);
    codexA::glossary(*hub).selectedGlossaryCorruption = 2;
    picture("glossary_corruptions_discovered");
}

}  // namespace
}  // namespace hw::stageselect

namespace hw::stageselect {
namespace {

TEST(GlossarySynergies, XPBarSpansTheLevelsThresholds) {
    struct Case {
        int64_t level, xp;
        double lo, hi, fraction;
    };
    // The bar shows the share of the current level: level 4 runs from 100 to 175, so 120 XP fills
    // 20 of 75, about 0.27. At level 2, 10 XP lies under the start of 20 and would give -10 of 30,
    // which is held at 0. Level 5 and above are full with no span, and level 0 is empty.
    const Case cases[] = {
        {4, 120, 100, 175, 20.0 / 75}, {1, 0, 0, 20, 0}, {2, 10, 20, 50, 0},  // below its level's start holds at 0
        {5, 175, 0, 0, 1},            {10, 5000, 0, 0, 1}, {0, 3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const synergyXPSpan s = synergyXPProgress(c.level, c.xp);
        EXPECT_EQ(s.lo, c.lo);
        EXPECT_EQ(s.hi, c.hi);
        EXPECT_NEAR(s.fraction, c.fraction, 1e-9);
    }
}

// The first synergy of the list with at least n tower types.
const data::SynergyDef* synergyWithTowers(size_t n) {
    // Searches by size instead of by ID, so the tests need no particular synergy to exist. The
    // result is null when none is large enough, and callers have to check.
    for (const auto* s : data::SynergyDefs())
        if (s->TowerTypes.size() >= n) return s;
    return nullptr;
}

TEST_F(Codex, TowerNamesWrapOnlyWhenTheyPassTheWidth) {
    const data::SynergyDef* s = synergyWithTowers(3);
    ASSERT_NE(s, nullptr);
    // The line height is 1.2 times the text size at the current scale: 21.6 at 100 percent. The
    // other value is the width of all names on one line, against which the wrapped height is
    // tried.
    const double lh = 1.2 * 18 * ui::UIScalePercent() / 100, one = measureColoredTowerNames(*s, 18);
    EXPECT_NEAR(measureColoredTowerNamesWrapped(*s, one + 1, 18), lh, 1e-9);
    // No name fits a width of 1, so each takes its own line: three towers make 3 * 21.6 = 64.8.
    EXPECT_NEAR(measureColoredTowerNamesWrapped(*s, 1, 18), lh * double(s->TowerTypes.size()), 1e-9)
        << "every name on a line of its own";
    const auto [first, last] = synergyColors(*s);
    const RGBA a = toRGBA(data::GetTower(s->TowerTypes.front())->Color);
    const RGBA b = toRGBA(data::GetTower(s->TowerTypes.back())->Color);
    EXPECT_EQ(std::tie(first.R, first.G, first.B), std::tie(a.R, a.G, a.B));
    EXPECT_EQ(std::tie(last.R, last.G, last.B), std::tie(b.R, b.G, b.B));
    // A copy, since the table's entry is const and shared; the cases below cut and replace its
    // tower list freely.
    data::SynergyDef lone = *s;
    lone.TowerTypes.resize(1);
    EXPECT_EQ(synergyColors(lone).second.G, lone.Color.G) << "one tower type uses the synergy's own colour";
    lone.TowerTypes = {"no_such_tower", s->TowerTypes[0]};
    EXPECT_EQ(synergyColors(lone).first.R, lone.Color.R) << "a missing tower falls back";
    EXPECT_NEAR(measureColoredTowerNames(lone, 18), ui::MeasureText(data::GetTower(s->TowerTypes[0])->Name, 18).first,
                1e-9)
        << "a missing tower has no name and no separator";
}

TEST_F(Codex, SynergyDetailScrollsWhenDiscoveredAndLeavesItForNoSelection) {
    openSection(GlossarySynergies);
    auto& g = codexA::glossary(*hub);
    const auto& all = data::SynergyDefs();
    g.selectedGlossarySynergy = 0;
    profile->MarkSynergySeen(all[0]->ID);
    profile->AddSynergyXP(all[0]->ID, 120);
    EXPECT_EQ(profile->GetSynergyLevel(all[0]->ID), 4);
    // The same marker as in the corruption test: a drawn detail replaces it with 0 or more, and an
    // index past the list leaves it standing.
    g.glossaryDetailMaxScroll = -7;
    draw();
    EXPECT_GE(g.glossaryDetailMaxScroll, 0);
    // The effect lines are cached together with the index they were made for, so both have to
    // match the selected synergy.
    EXPECT_EQ(g.synergyLinesFor, 0);
    EXPECT_EQ(g.synergyEffectLines, data::SynergyEffectLines(*all[0]));
    // One past the last synergy, so there is no detail to draw.
    g.selectedGlossarySynergy = int(all.size());
    g.glossaryDetailMaxScroll = -7;
    draw();
    EXPECT_EQ(g.glossaryDetailMaxScroll, -7);
}

TEST_F(Codex, SynergyPictures) {
    openSection(GlossarySynergies);
    picture("glossary_synergies_fresh");
    const auto& all = data::SynergyDefs();
    // A synergy with at least seven tower types, to have a long row of names in the picture. It is
    // optional: if the list holds none, the pictures go on without it.
    const data::SynergyDef* wide = synergyWithTowers(7);
    for (size_t i = 0; i < 6; ++i) profile->MarkSynergySeen(all[i]->ID);
    // The two amounts give the two pictures their bars: 120 XP is level 4 with the bar partly
    // filled, and 175 reaches level 5, where it is full.
    profile->AddSynergyXP(all[0]->ID, 120);
    profile->AddSynergyXP(all[1]->ID, 175);
    if (wide != nullptr) profile->MarkSynergySeen(wide->ID);
    codexA::glossary(*hub).selectedGlossarySynergy = 0;
    picture("glossary_synergies_discovered");
    codexA::glossary(*hub).selectedGlossarySynergy = 1;
    picture("glossary_synergies_top_tier");
}

}  // namespace
}  // namespace hw::stageselect
