#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "internal/achievement/manager.hpp"
#include "internal/achievement/save_access.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

constexpr int W = 1920, H = 1080;

// The profile's last-seen count, on top of the plain fake profile.
struct seenSave final : fakeSave, achievementSeenStore {
    int64_t lastSeen = 0;
    int stores = 0;
    int64_t GetAchievementLastSeenCount() override { return lastSeen; }
    void SetAchievementLastSeenCount(int64_t n) override { lastSeen = n, ++stores; }
};

// The hub on its ACHIEVEMENTS tab over the real catalogue and rules, with a
// profile in memory.
class AchievementsTab : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        profile = save::Manager::newManagerWithDir("", true, o);
        profile->LoadProfileFixture(save::defaultPlayerData());
        manager = achievement::NewManager(achievement::NewSaveAccess(*profile), std::make_shared<achievement::LocalProvider>());
        view = std::make_unique<achievementView>(*manager);
        hub->SetSaveManager(&seen);
        hub->SetAchievements(view.get());
        input.x = input.y = -100;
    }
    void unlock(std::initializer_list<const char*> ids) {
        for (const char* id : ids) profile->UnlockAchievement(id);
    }
    void open() {
        hub->OnEnter();
        hub->activateSubTabInternal(TabAchievements, -1, "ACHIEVEMENTS", true);
        hubTestAccess::codexGrid(*hub) = false;
        tick(13);
    }
    achievementsPage& tab() { return hubTestAccess::pages(*hub).achievementsTab; }
    achievementBook* book() { return dynamic_cast<achievementBook*>(view.get()); }
    // The tab's row pitch at 100% UI scale, and where row i of category 0 starts.
    static double pitch() { return 2 * 18 * 1.2 + 24; }

    seenSave seen;
    std::shared_ptr<save::Manager> profile;
    std::unique_ptr<achievement::Manager> manager;
    std::unique_ptr<achievementView> view;
};

const std::initializer_list<const char*> twelve = {"first_frequency", "halfway_mark", "full_arsenal", "overclocked",
                                                   "first_harmony", "toxic_cascade", "core_meltdown", "rewind",
                                                   "encore", "daily_ritual", "crescendo", "rogue_first_run"};

// The hub stores the unlocked count as last seen on the tab's first update
// after entry, only when more are unlocked than it last saw.
TEST_F(AchievementsTab, LastSeenCountIsStoredOnceWhenNewOnesArrived) {
    struct Case {
        const char* name;
        int64_t lastSeen;
        int stores;
    };
    const Case cases[] = {{"two new", 10, 1}, {"none new", 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlock(twelve);
        seen.lastSeen = c.lastSeen, seen.stores = 0;
        open();
        tick(3);
        EXPECT_EQ(seen.stores, c.stores);
        EXPECT_EQ(seen.lastSeen, 12);
        EXPECT_FALSE(tab().hasNew());
    }
}

// Moving past the last row of a category enters the next; the ends wrap.
TEST_F(AchievementsTab, NavigationCrossesAndWrapsCategories) {
    open();
    press(ActionNavUp);  // from the first of CAMPAIGN
    EXPECT_EQ(tab().category(), 7);
    EXPECT_EQ(tab().selected(), 2);  // HIDDEN's last of three
    press(ActionNavDown);
    EXPECT_EQ(tab().category(), 0);
    EXPECT_EQ(tab().selected(), 0);
    for (int i = 0; i < 6; ++i) press(ActionNavDown);  // CAMPAIGN holds six
    EXPECT_EQ(tab().category(), 1);
    EXPECT_EQ(tab().selected(), 0);
}

// Stepping the selection leaves the list's scroll as it is.
TEST_F(AchievementsTab, NavigationDoesNotScrollTheList) {
    open();
    press(ActionNavUp);  // HIDDEN's last, at the very end
    EXPECT_EQ(tab().category(), 7);
    EXPECT_EQ(tab().scroll(), 0);
    input.wheel = -3;
    tick();
    ASSERT_EQ(tab().scroll(), 120);
    press(ActionNavDown);  // back to CAMPAIGN's first, above the view
    EXPECT_EQ(tab().category(), 0);
    EXPECT_EQ(tab().scroll(), 120);
}

// The wheel moves 40 per notch within 0..M; a tap selects the row under it,
// but not a row scrolled partly above the list's top.
TEST_F(AchievementsTab, WheelClampsAndTapsSelectVisibleRows) {
    open();
    const UIRect list = achievementsPage::listBounds(hub->pageHub());
    input.wheel = -1;
    tick();
    EXPECT_EQ(tab().scroll(), 40);
    input.wheel = 3;
    tick();
    EXPECT_EQ(tab().scroll(), 0);
    input.wheel = -1000;
    tick();
    const double M = 8 * 28 + 62 * pitch() - (list.H - 40);
    EXPECT_DOUBLE_EQ(tab().scroll(), M);
    input.wheel = 0;

    tab().setScroll(0);
    const double row1 = list.Y + 40 + 28 + pitch();  // CAMPAIGN's second row
    click(list.X + 100, row1 + 10);
    EXPECT_EQ(tab().category(), 0);
    EXPECT_EQ(tab().selected(), 1);

    tab().setScroll(28 + pitch() + 10);  // the second row now starts 10 above the top
    click(list.X + 100, list.Y + 45);
    EXPECT_EQ(tab().selected(), 1);  // unchanged: that row is not tappable
    click(list.X + 100, list.Y + 40 - 10 + pitch() + 5);
    EXPECT_EQ(tab().selected(), 2);
}

// A row that starts inside the list and runs past its bottom is drawn whole
// down to the footer's band: its name shows although it reaches below the panel.
TEST_F(AchievementsTab, ARowRunningPastTheBottomIsDrawnWhole) {
    open();
    const UIRect list = achievementsPage::listBounds(hub->pageHub());
    const auto& cat0 = tab().byCategory(book())[0];
    const auto rows = achievementRows(book());
    int k = -1;
    for (int i = 0; i < int(cat0.size()) && k < 0; ++i)
        if (!rows[size_t(cat0[size_t(i)])].Hidden) k = i;
    ASSERT_GE(k, 0);
    const std::string name(rows[size_t(cat0[size_t(k)])].Name);
    // Row k of CAMPAIGN starts 20 above the panel's bottom edge.
    const double top = list.Y + 40 + 28 + k * pitch();
    tab().setScroll(top - (list.Y + list.H - 20));
    ui::LayoutCheck check;
    layoutCheckFrame(check, W, H, [&](drovik::Image* img) { hub->Draw(img); });
    bool drawn = false;
    for (const auto& t : check.Texts())
        if (t.text == name) drawn = drawn || t.box.Y + t.box.H > list.Y + list.H;
    EXPECT_TRUE(drawn) << name;
}

// At 150 % the list's header and headings are as tall as their text, and a tap
// picks the row drawn under it: 4 above CAMPAIGN's second row is still its first.
TEST_F(AchievementsTab, LargeScaleTapsFollowTheTallerHeadings) {
    ui::SetUIScalePercent(150);
    open();
    const UIRect list = achievementsPage::listBounds(hub->pageHub());
    const double header = 20 + 1.35 * 21, heading = 10 + 1.35 * 18, P = 2 * 18 * 1.5 * 1.2 + 24;
    const double row1 = list.Y + header + heading + P;
    click(list.X + 100, row1 - 8);
    EXPECT_EQ(tab().selected(), 0);
    click(list.X + 100, row1 + 4);
    EXPECT_EQ(tab().selected(), 1);
    ui::SetUIScalePercent(100);
}

// The detail's rule runs between the category line and the description: above
// 100 % the description keeps the room under the grown category line it has at
// 100 %, so the rule does not end up on the line's foot.
TEST_F(AchievementsTab, DescriptionKeepsItsRoomUnderTheGrownCategoryLine) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    open();
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        double room100 = 0;
        for (int percent : {100, 150}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << percent << " %");
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            ui::LayoutRect category{}, description{};
            for (const auto& t : check.Texts()) {
                if (t.text == "CAMPAIGN" && !t.heading && t.box.X > 600) category = t.box;
                if (t.text == "Complete Level 1.") description = t.box;
            }
            ASSERT_GT(category.H, 0);
            ASSERT_GT(description.H, 0);
            const double room = description.Y - (category.Y + category.H);
            if (percent == 100) room100 = room;
            else EXPECT_GE(room, room100 - 0.5);
        }
    }
}

// Above 100 % the level grid of "aint_broke" grows with the scale, its numbers
// from what they read at 100 %, and its last column stays inside the panel.
TEST_F(AchievementsTab, LevelGridGrowsWithTheScale) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    open();
    for (int i = 0; i < 11; ++i) press(ActionNavDown);  // TOWER MASTERY's sixth: "aint_broke"
    ASSERT_EQ(tab().selected(), 5);
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        double line100 = 0;
        for (int percent : {100, 150}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << percent << " %");
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            ui::LayoutRect last{};
            for (const auto& t : check.Texts())
                if (t.text == "75") last = t.box;
            ASSERT_GT(last.H, 0);
            EXPECT_LE(last.X + last.W, 1920 - 50);
            if (percent == 100) line100 = last.H;
            // In the small window the numbers read at the readable floor at
            // 100 %, and grow only as far as the panel's width holds the fifteen
            // columns' cells.
            else EXPECT_GE(last.H, (w < 1920 ? 1.3 : 1.4) * line100);
        }
    }
}

// In a 1280 by 720 window a row's progress count reads at 100 % at the
// readable floor; at 150 % it grows from there by the whole scale, and its bar
// starts past it.
TEST_F(AchievementsTab, ProgressCountGrowsFromWhatItReadsAt100) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    open();
    ui::LayoutRect count[2]{};
    for (int k = 0; k < 2; ++k) {
        ui::SetUIScalePercent(k == 0 ? 100 : 150);
        ui::LayoutCheck check;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
        for (const auto& t : check.Texts())
            if (t.text == "0/75" && count[k].H == 0) count[k] = t.box;
    }
    ASSERT_GT(count[0].H, 0);
    ASSERT_GT(count[1].H, 0);
    EXPECT_GE(count[1].H, 1.5 * count[0].H - 0.5);
    EXPECT_EQ(layoutFindings(1280, 720), std::vector<std::string>{});
}

void expectGolden(const std::string& name, drovik::Image* img) {
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, drovik::testgl::pixels(img), W, H,
                                        {rendertesting::golden::Count::Channels, 200});
}

// Twelve of 62 unlocked, progress on the measurable ones and the level grid
// of "aint_broke" in the detail panel.
TEST_F(AchievementsTab, Picture) {
    unlock(twelve);
    profile->SetAchievementProgress("boss_rush", 81);
    profile->SetAchievementProgress("aint_broke", 3);
    for (int level : {1, 2, 7}) profile->SetAchievementProgress("aint_broke_L" + std::to_string(level), 1);
    open();
    for (int i = 0; i < 11; ++i) press(ActionNavDown);  // TOWER MASTERY's sixth: "aint_broke"
    ASSERT_EQ(tab().category(), 1);
    ASSERT_EQ(tab().selected(), 5);
    auto scene = drovik::NewImage(W, H), layer = drovik::NewImage(W, H), finalImg = drovik::NewImage(W, H);
    ui::PrepareCrispUIResources(layer.get());
    ASSERT_TRUE(drovik::testgl::frame([&] {
        hub->settleForPicture();
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0808, 0x0c0c, 0x1414, 0xffff},
                                         [&] { hub->Draw(scene.get()); });
    }));
    expectGolden("achievements", finalImg.get());
    // At 1280 by 720 and 150 % the detail's lines stay under the taller name, and
    // the list's rows are cut at their panel, above the footer.
    ui::SetUIScalePercent(150);
    picture("achievements_1280_150", 1280, 720);
    ui::SetUIScalePercent(100);
}

}  // namespace
}  // namespace hw::stageselect
