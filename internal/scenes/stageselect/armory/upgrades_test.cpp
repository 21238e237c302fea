/*
 * Tests for the star upgrade tracks: track and label lookup, layout arithmetic, buying and
 * refunding by tap, the four ability slots with their equip notice, and one rendered picture. Most
 * behaviour tests go through a fixture that turns a row and node index into screen coordinates and
 * sends them to the real tap handler, so hit testing and purchase rules are exercised together.
 * Results are then read back from the save view, the shared tab state and a counting sink. The
 * profile, view and tab state live for one test, so the order of taps within a test matters:
 * stars, slots and seen markers carry over from one tap to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "internal/core/format.hpp"
#include "internal/data/aria_onboarding.hpp"
#include "internal/data/data.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/armory/upgrades.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {
namespace {

// Records the callbacks made during purchases, so a test can check both how often they came and
// with what value.
struct countingSink final : upgradeAchievementSink {
    std::vector<int64_t> slotCounts;
    int transmissions = 0;
    void OnARIASlotUnlocked(int64_t n) override { slotCounts.push_back(n); }
    void OnTransmissionViewed() override { ++transmissions; }
};

// A real save manager over a fresh profile in memory.
std::shared_ptr<save::Manager> upgradesTestMemoryProfile() {
    save::Manager::Options o;
    o.Ledgers = save::NewContentLedgerNormalizers();
    std::shared_ptr<save::Manager> m = save::Manager::newManagerWithDir("", true, o);
    m->LoadProfileFixture(save::defaultPlayerData());
    return m;
}

// The star tracks over the real save manager with a profile in memory.
class UpgradesTab : public ::testing::Test {
public:
    void SetUp() override {
        data::Init();
        profile = upgradesTestMemoryProfile();
        store = std::make_unique<saveView>(profile);
        geometry = upgradeGeometry(20, 90, 1920, 20, 900);
        metrics = upgradeTrackMetricsAt(100);
    }
    // Selects the section on the shared tab as a side effect, so calling it just to read the block
    // height also switches sections. The handler's changes to the tab are visible to the test
    // afterwards.
    upgradeTapContext context(int section) {
        tab.subSection = section;
        // Only the ARIA section has a loadout block above its tracks. It is measured at text scale
        // 100, like the metrics from SetUp; mixing scales would make the computed taps miss their
        // nodes.
        double block = section == upgradeSectionARIA ? computeARIALoadoutLayout(0, 0, geometry.contentW, 0, 100).blockRect.H : 0;
        return {*store, &sink, tab, geometry, metrics, block, false};
    }
    // Taps the middle of node i of the row-th visible track.
    upgradeTapResult tap(int section, int row, int i, double dy = 0) {
        auto c = context(section);
        // Read afresh for each tap, because setting the marker halfway through a test changes
        // which tracks count as rows.
        bool reprise = store->IsTransmissionSeen(repriseIntroMarker);
        int seen = 0;
        for (const auto& t : upgradeSectionTracks(section)) {
            if (!starUpgradeCategoryVisible(t.category, reprise)) continue;
            // The counter advances on visible tracks only, so a hidden track takes no row number.
            // In the ARIA section row 3 is Fermata while Reprise is hidden, and Reprise once it
            // shows.
            if (seen++ != row) continue;
            // Converts the row to a screen position. With a header of 30 and a stride of 139, the
            // nodes of ARIA row 1 start 84 + 139 + 30 = 253 below the top of the unscrolled well.
            double top = geometry.well.Y - tab.scrollOffset + c.loadoutBlockHeight + row * metrics.stride();
            UIRect r = upgradeTrackNodeBounds(int(t.ids.size()), i, geometry.contentX, geometry.contentW,
                                              top + metrics.headerH, 400, metrics.nodeH);
            // dy moves the tap off the node's centre, which lets a test hit a chosen part of a
            // partly scrolled node.
            return handleUpgradeTrackTap(c, r.X + r.W / 2, r.Y + r.H / 2 + dy);
        }
        // A row past the last visible track fails the test even where the caller expects None, so
        // a wrong row number cannot pass as an ignored tap.
        ADD_FAILURE() << "no row " << row;
        return upgradeTapResult::None;
    }
    void giveStars(int64_t n) { profile->AddBonusStars(n); }

    std::shared_ptr<save::Manager> profile;
    std::unique_ptr<saveView> store;
    countingSink sink;
    upgradesTabState tab;
    upgradeSectionGeometry geometry;
    upgradeTrackMetrics metrics;
};

TEST(UpgradeTracks, CategoryIndexLookup) {
    data::Init();
    // Indexes count from zero while the ids count from one, so damage 0 is star_dmg_1. An index
    // past the end, a negative one and an unknown category give null.
    struct {
        const char* category;
        int index;
        const char* want;  // nullptr: none
    } cases[] = {
        {"damage", 0, "star_dmg_1"}, {"resource", 3, "star_res_4"}, {"integrity", 1, "star_int_2"},
        {"integrity", 2, nullptr},   {"sforzando", 2, "star_sf_3"}, {"reprise", -1, nullptr},
        {"bogus", 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto* d = starUpgradeForCategoryIndex(c.category, c.index);
        if (c.want == nullptr) {
            EXPECT_EQ(d, nullptr) << c.category << " " << c.index;
        } else {
            ASSERT_NE(d, nullptr) << c.category << " " << c.index;
            EXPECT_EQ(std::string_view(d->ID), c.want);
        }
    }
    // Every node of every track has a definition, with the track's ability type.
    for (int s : {upgradeSectionTowerBuffs, upgradeSectionARIA})
        for (size_t t = 0; t < upgradeSectionTracks(s).size(); ++t)
            for (auto id : upgradeSectionTracks(s)[t].ids) {
                const auto* d = data::GetStarUpgrade(id);
                ASSERT_NE(d, nullptr) << id;
                // An ARIA track's position fixes its ability type: the first track is type 1, the
                // sixth is type 6. Tower buffs carry type 0. Reordering the ARIA tracks without
                // changing the types breaks this.
                EXPECT_EQ(int64_t(d->AbilityType), s == upgradeSectionARIA ? int64_t(t) + 1 : 0) << id;
            }
}

TEST(UpgradeTracks, SlotLabels) {
    struct {
        int64_t type, tier;
        // The numeral appears for tier 4 but not for tiers 0 and 5, which leave the bare name.
        // Types 0 and 7 lie just outside the valid range of 1 to 6.
        std::string_view want;
    } cases[] = {{1, 0, "DA CAPO"}, {6, 4, "SFORZANDO IV"}, {5, 5, "FERMATA"}, {0, 1, "???"}, {7, 1, "???"}};
    for (const auto& c : cases) EXPECT_EQ(ariaSlotLabel(c.type, c.tier), c.want) << c.type << " " << c.tier;
}

TEST(UpgradeLayout, HeaderRefundWidth) {
    struct {
        // The refund button ends 6 inside the right edge, so its X is w - 6 - width. At w = 10 no
        // room is left: the width drops to 0 and X is 10 - 6 = 4.
        double w, refundW, refundX;
    } cases[] = {{300, 112, 300 - 6 - 112}, {1000, 190, 1000 - 6 - 190}, {10, 0, 4}};
    for (const auto& c : cases) {
        auto l = computeUpgradeHeaderLayout(0, 0, c.w, 44);
        EXPECT_DOUBLE_EQ(l.refundRect.W, c.refundW) << c.w;
        EXPECT_DOUBLE_EQ(l.refundRect.X, c.refundX) << c.w;
        EXPECT_DOUBLE_EQ(l.refundRect.H, 34);
        if (c.w < 12) { EXPECT_EQ(l.titleBox.W + l.starsBox.W + l.availableBox.W, 0); }
    }
}

TEST(UpgradeLayout, MetricsFollowTextScale) {
    struct {
        int64_t p;
        // The stride is header plus node plus a gap of 16 that does not scale: 30 + 93 + 16 = 139
        // and 41 + 133 + 16 = 190. The loadout block stays at 84 for 125 percent and grows only at
        // 150.
        double headerH, nodeH, stride, loadoutHeader, loadoutBlock;
    } cases[] = {{100, 30, 93, 139, 27, 84}, {125, 35, 113, 164, 32, 84}, {150, 41, 133, 190, 37, 87}};
    for (const auto& c : cases) {
        auto m = upgradeTrackMetricsAt(c.p);
        EXPECT_EQ(m.headerH, c.headerH) << c.p;
        EXPECT_EQ(m.nodeH, c.nodeH) << c.p;
        EXPECT_EQ(m.stride(), c.stride) << c.p;
        auto l = computeARIALoadoutLayout(0, 0, 800, 0, c.p);
        EXPECT_EQ(l.headerRect.H + 3, c.loadoutHeader) << c.p;
        EXPECT_EQ(l.blockRect.H, c.loadoutBlock) << c.p;
        EXPECT_DOUBLE_EQ(l.slotBounds(3).Right(), 800) << c.p;  // the slots span the block
    }
}

TEST(UpgradeLayout, ShortTracksCentre) {
    // Four nodes fill 1000; two reach the 400 cap and sit centred, 8 apart.
    EXPECT_DOUBLE_EQ(upgradeTrackNodeBounds(4, 0, 100, 1000, 0, 400, 93).X, 100);
    EXPECT_DOUBLE_EQ(upgradeTrackNodeBounds(4, 3, 100, 1000, 0, 400, 93).Right(), 1100);
    // Two capped nodes and their gap take 400 + 8 + 400 = 808, leaving 192 of the 1000. Half of
    // that, 96, goes on the left, so the first starts at 100 + 96 = 196 and the second at 196 +
    // 408 = 604.
    EXPECT_DOUBLE_EQ(upgradeTrackNodeBounds(2, 0, 100, 1000, 0, 400, 93).X, 196);
    EXPECT_DOUBLE_EQ(upgradeTrackNodeBounds(2, 1, 100, 1000, 0, 400, 93).X, 604);
    // An index past the last node yields a rectangle of no width rather than one beyond the track.
    EXPECT_DOUBLE_EQ(upgradeTrackNodeBounds(2, 2, 100, 1000, 0, 400, 93).W, 0);
}

TEST_F(UpgradesTab, StarChainBuysInOrderAndRefundsUpward) {
    giveStars(10);
    EXPECT_EQ(tap(0, 0, 1), upgradeTapResult::None);    // tier 2 needs tier 1
    EXPECT_EQ(tap(0, 0, 0), upgradeTapResult::Bought);  // 3
    EXPECT_EQ(tap(0, 0, 1), upgradeTapResult::Bought);  // 7
    EXPECT_EQ(store->GetAvailableStars(), 0);
    // The third tier costs 15, so 14 stars test the price limit from just below.
    giveStars(14);
    EXPECT_EQ(tap(0, 0, 2), upgradeTapResult::None);  // 15 is one too many
    EXPECT_FALSE(store->IsStarUpgradeUnlocked("star_dmg_3"));
    // Refunding tier 1 takes tier 2 with it.
    EXPECT_EQ(tap(0, 0, 0), upgradeTapResult::Refunded);
    EXPECT_FALSE(store->IsStarUpgradeUnlocked("star_dmg_1"));
    EXPECT_FALSE(store->IsStarUpgradeUnlocked("star_dmg_2"));
    // The refund pays back the full price of both tiers: 14 unspent + 3 + 7 = 24.
    EXPECT_EQ(store->GetAvailableStars(), 24);
    EXPECT_TRUE(sink.slotCounts.empty());  // tower buffs report no slots
}

TEST_F(UpgradesTab, TapOutsideTheWellDoesNothing) {
    giveStars(10);
    // Scrolled so the first track's nodes straddle the well's top edge.
    tab.scrollOffset = metrics.headerH + metrics.nodeH / 2;
    EXPECT_EQ(tap(0, 0, 0, -metrics.nodeH / 4), upgradeTapResult::None);
    EXPECT_EQ(tap(0, 0, 0, metrics.nodeH / 4), upgradeTapResult::Bought);
}

TEST_F(UpgradesTab, ARIAPurchaseEquipsAndExplainsOnce) {
    giveStars(40);
    ASSERT_EQ(tap(1, 0, 0), upgradeTapResult::Bought);  // Da Capo
    // Slots hold ability types, with 0 for empty. The purchase takes the first free slot.
    EXPECT_EQ(store->GetARIASlots(), (std::array<int64_t, 4>{1, 0, 0, 0}));
    const auto* ob = data::GetARIAOnboarding(data::ARIAAbilityType::DaCapo);
    ASSERT_NE(ob, nullptr);
    EXPECT_EQ(tab.ariaEquipNotice, "Da Capo " + Sprintf(ob->DesktopUnlockHint, "Q", "Q"));
    EXPECT_EQ(tab.ariaEquipNoticeTimer, 6.0);
    EXPECT_TRUE(store->IsTransmissionSeen("aria_unlock_1"));
    EXPECT_TRUE(store->IsTransmissionSeen(firstARIAAbilityMarker));
    // Two markers are set by this purchase, yet the sink hears of one transmission.
    EXPECT_EQ(sink.transmissions, 1);
    EXPECT_EQ(sink.slotCounts, (std::vector<int64_t>{1}));

    // After a refund the slot empties; bought again, the notice is the short one.
    ASSERT_EQ(tap(1, 0, 0), upgradeTapResult::Refunded);
    EXPECT_EQ(store->GetARIASlots(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    ASSERT_EQ(tap(1, 0, 0), upgradeTapResult::Bought);
    // The seen marker survives the refund, which is why the long explanation does not return.
    EXPECT_EQ(tab.ariaEquipNotice, "Da Capo auto-equipped to Q.");
    EXPECT_EQ(sink.transmissions, 1);

    // An upgrade of an equipped ability stays in its slot.
    store->SetARIASlot(2, 1);
    ASSERT_EQ(tap(1, 0, 1), upgradeTapResult::Bought);
    EXPECT_EQ(store->GetARIASlots(), (std::array<int64_t, 4>{0, 0, 1, 0}));
    // The second tier has a name of its own, while the use case still comes from the ability's
    // onboarding entry.
    EXPECT_EQ(tab.ariaEquipNotice, "Dal Segno upgraded to Tier 2. " + ob->UseCase);
}

// With the pad's cursor shown the first-unlock hint says to aim and press the
// pad's confirm instead of clicking; a hint without "click " stays as it is.
TEST_F(UpgradesTab, ThePadsCursorTurnsTheClickIntoItsConfirmPrompt) {
    const auto* daCapo = data::GetStarUpgrade("star_dc_1");
    ASSERT_NE(daCapo, nullptr);
    const auto* ob = data::GetARIAOnboarding(daCapo->AbilityType);
    ASSERT_NE(ob, nullptr);
    std::string want = Sprintf(ob->DesktopUnlockHint, "Q", "Q");
    const size_t at = want.find("click ");
    // Stops the test if the hint's wording changes, since replace would throw on npos. The 6 below
    // is the length of "click " with its space.
    ASSERT_NE(at, std::string::npos);
    want.replace(at, 6, "aim and press [A] on ");
    // Called directly, without a purchase, because the pad's prompt is passed in as the last
    // argument.
    setARIAEquipNotice(tab, store.get(), daCapo, 0, false, "Q", "[A]");
    EXPECT_EQ(tab.ariaEquipNotice, daCapo->Name + " " + want);

    // Fermata's hint names no click.
    const auto* fermata = data::GetStarUpgrade("star_fm_1");
    ASSERT_NE(fermata, nullptr);
    const auto* fo = data::GetARIAOnboarding(fermata->AbilityType);
    ASSERT_NE(fo, nullptr);
    setARIAEquipNotice(tab, store.get(), fermata, 1, false, "W", "[A]");
    EXPECT_EQ(tab.ariaEquipNotice, fermata->Name + " " + Sprintf(fo->DesktopUnlockHint, "W", "W"));
}

TEST_F(UpgradesTab, FullSlotsLeaveTheAbilityUnequipped) {
    giveStars(40);
    for (int row : {0, 1, 2, 3}) ASSERT_EQ(tap(1, row, 0), upgradeTapResult::Bought);  // dc, dis, ff, fm
    // The fourth slot holds 5, not 4: type 4 is Reprise, whose track is still hidden.
    EXPECT_EQ(store->GetARIASlots(), (std::array<int64_t, 4>{1, 2, 3, 5}));
    ASSERT_EQ(tap(1, 4, 0), upgradeTapResult::Bought);  // sforzando
    EXPECT_EQ(store->GetARIASlots(), (std::array<int64_t, 4>{1, 2, 3, 5}));
    EXPECT_EQ(tab.ariaEquipNotice, "All combat slots are occupied. Click a slot above to choose its ability.");
    // Without a slot the ability's explanation is not shown, so it must not be marked as seen
    // either.
    EXPECT_FALSE(store->IsTransmissionSeen("aria_unlock_6"));
    // Five is more than the four slots, so the reported number counts abilities owned, not slots
    // filled.
    EXPECT_EQ(sink.slotCounts.back(), 5);
    // Refunding fermata empties its slot at once.
    ASSERT_EQ(tap(1, 3, 0), upgradeTapResult::Refunded);
    EXPECT_EQ(store->GetARIASlots(), (std::array<int64_t, 4>{1, 2, 3, 0}));
}

TEST_F(UpgradesTab, RepriseTrackShowsOnceGranted) {
    double block = context(1).loadoutBlockHeight;
    EXPECT_EQ(visibleUpgradeTrackCount(1, false), 5);
    // The value is the scroll range, not the full height: what sticks out below the well, and 0
    // when everything fits. Five rows come to 84 + 5 * 139 = 779 before the well's height is taken
    // off.
    EXPECT_DOUBLE_EQ(upgradeContentHeight(geometry, 1, false, block, metrics),
                     std::max(0.0, block + 5 * metrics.stride() - geometry.well.H));
    // The marker makes the track visible to the tap helper; the grant that follows unlocks its
    // first node. The checks below need both.
    store->MarkTransmissionSeen(repriseIntroMarker);
    profile->GrantFreeReprise();
    EXPECT_DOUBLE_EQ(upgradeContentHeight(geometry, 1, true, block, metrics),
                     std::max(0.0, block + 6 * metrics.stride() - geometry.well.H));
    // Row 3 is now the Reprise track: its granted first node ignores taps.
    giveStars(5);
    EXPECT_EQ(tap(1, 3, 0), upgradeTapResult::None);
    EXPECT_TRUE(store->IsStarUpgradeUnlocked("star_rp_1"));
    // A Reprise purchase changes no slot and sets no notice.
    ASSERT_EQ(tap(1, 3, 1), upgradeTapResult::Bought);
    EXPECT_EQ(store->GetARIASlots(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(tab.ariaEquipNotice.empty());
}

TEST_F(UpgradesTab, RefundAllCoversBothSectionsAndSlots) {
    // The result tells whether there was anything to refund, so an untouched profile gives false.
    EXPECT_FALSE(refundAllStarUpgrades(*store));  // nothing spent
    giveStars(20);
    ASSERT_EQ(tap(0, 3, 0), upgradeTapResult::Bought);
    ASSERT_EQ(tap(1, 0, 0), upgradeTapResult::Bought);
    EXPECT_TRUE(refundAllStarUpgrades(*store));
    EXPECT_EQ(store->GetSpentStars(), 0);
    EXPECT_EQ(store->GetARIASlots(), (std::array<int64_t, 4>{0, 0, 0, 0}));
}

TEST_F(UpgradesTab, SyncClearsRepriseAndUnownedSlots) {
    // An older profile: a Reprise and an ability it no longer owns sit in slots.
    auto p = save::defaultPlayerData();
    // Type 4 is Reprise, which may not sit in a slot, and type 5 is Fermata, which this profile
    // does not own. Da Capo must keep slot 1: clearing does not move the others up.
    p.ARIASlots = {4, 1, 5, 0};
    profile->LoadProfileFixture(p);
    giveStars(10);
    // Ownership has to be in place before the sync, or Da Capo would be cleared as well.
    ASSERT_TRUE(store->UnlockStarUpgrade("star_dc_1"));
    syncARIASlots(*store);
    EXPECT_EQ(store->GetARIASlots(), (std::array<int64_t, 4>{0, 1, 0, 0}));
}

// The hub on its UPGRADES tab over the real save manager: the ARIA section
// with Da Capo in slot 0, its tier 2 affordable and its equip notice showing.
class UpgradesPicture : public testing::HubTest {};

TEST_F(UpgradesPicture, ARIASection) {
    auto profile = upgradesTestMemoryProfile();
    profile->AddBonusStars(16);
    saveView view(profile);
    hub->SetSaveManager(&view);
    // Keeps the cursor off the screen, so no hover state gets into the picture.
    input.x = input.y = -100;
    hub->OnEnter();
    hub->activateSubTabInternal(TabUpgrades, -1, "UPGRADES", true);
    hubTestAccess::armoryGrid(*hub) = false;
    hubTestAccess::upgradeGrid(*hub) = false;
    auto& tab = hubTestAccess::upgrades(*hub);
    tab.subSection = upgradeSectionARIA;
    // Unlocking through the view bypasses the tap handler, so nothing is equipped or announced.
    // The slot and the notice are therefore set by hand below.
    ASSERT_TRUE(view.UnlockStarUpgrade("star_dc_1"));
    ASSERT_TRUE(view.UnlockStarUpgrade("star_ff_1"));
    view.SetARIASlot(0, 1);
    tab.ariaEquipNotice = "Fortissimo auto-equipped to W.";
    // The same 6 that a purchase by tap sets.
    tab.ariaEquipNoticeTimer = 6;
    tick(1);
    // The profile started fresh, so the hub itself must have marked the intro as seen while
    // opening and updating the tab.
    EXPECT_TRUE(view.IsTransmissionSeen(upgradesIntroMarker));
    constexpr int W = 1920, H = 1080;
    auto scene = drovik::NewImage(W, H), layer = drovik::NewImage(W, H), finalImg = drovik::NewImage(W, H);
    ui::PrepareCrispUIResources(layer.get());
    ASSERT_TRUE(drovik::testgl::frame([&] {
        hub->settleForPicture();
        // The background is given in 16-bit channels, hence the doubled bytes, and is fully
        // opaque.
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0808, 0x0c0c, 0x1414, 0xffff},
                                         [&] { hub->Draw(scene.get()); });
    }));
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "upgrades_aria", drovik::testgl::pixels(finalImg.get()), W, H,
                                        {rendertesting::golden::Count::Channels, 200});
}

}  // namespace
}  // namespace hw::stageselect
