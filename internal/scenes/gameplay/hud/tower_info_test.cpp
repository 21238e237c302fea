/*
 * Checks the texts, heights, hit results and tooltip positions behind a selected tower's chip
 * column by calling the functions directly and comparing what they return; no image is drawn to.
 * The fixture loads the content tables and builds the text caches once, and the perk, column and
 * tooltip tests then read them by reference. Text measurement depends on a process-wide UI scale
 * and window scale, so the tests that change these put them back before they end. Towers and
 * synergy records are built by hand, which lets a test reach a level or membership without running
 * a fight.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/hud/clipped_text.hpp"
#include "internal/scenes/gameplay/hud/tower_info.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

// The selected tower's information chips and their tooltips: the perk
// cards by level, the column's measure, the endless text, the chip label's
// bound, the hit test, tooltip placement; and the clipped wrapping the
// chips draw their descriptions with.

namespace hw::gameplay::hud {
namespace {

class TowerInfo : public ::testing::Test {
public:
    // GoogleTest runs this once, ahead of the suite's first test. The tables must be loaded before
    // the two caches are built, since the caches take their texts from them.
    static void SetUpTestSuite() {
        data::Init();
        InitPackage();
        caches.synergy = buildTowerInfoSynergyTextCache();
        caches.perks = buildTowerInfoPerkCopyCache();
    }
    static towerInfoTextCaches caches;
};
// A static data member declared in the class needs this one definition to link; it starts empty
// and is filled by the suite's set-up.
towerInfoTextCaches TowerInfo::caches;

// Runs the wrapping walk and gathers each line it reports. The views are copied into strings, so
// the result does not depend on the input's lifetime. A maxLines of 0 means no limit. Flags are
// appended to more without clearing it, so a caller that reuses the vector empties it between
// calls.
std::vector<std::string> lines(std::string_view text, int maxLines, double width, double size,
                               std::vector<bool>* more = nullptr) {
    std::vector<std::string> out;
    walkWrappedText(
        text, maxLines,
        [&](std::string_view l, int, bool m) {
            out.emplace_back(l);
            if (more != nullptr) more->push_back(m);
        },
        width, size);
    return out;
}

TEST_F(TowerInfo, WrapsByWordsKeepingGaps) {
    // The exact measured width of "alpha beta": the "gamma" case below then also shows that a line
    // precisely as wide as the limit still fits.
    const double w = ui::MeasureText("alpha beta", 13).first;
    using L = std::vector<std::string>;
    // A blank line is skipped instead of being reported as an empty one, whether it stands between
    // words or at the start.
    EXPECT_EQ(lines("alpha\n\nbeta", 0, 1000, 13), (L{"alpha", "beta"}));
    EXPECT_EQ(lines("\n\nalpha", 0, 1000, 13), (L{"alpha"}));
    // A word wider than the limit stays whole on its own line. A width of 0 is different: it
    // yields no lines at all.
    EXPECT_EQ(lines("unbreakable", 0, 5, 13), (L{"unbreakable"}));
    EXPECT_EQ(lines("alpha   beta", 0, 1000, 13), (L{"alpha   beta"}));
    EXPECT_EQ(lines("alpha beta gamma", 0, w, 13), (L{"alpha beta", "gamma"}));
    EXPECT_EQ(lines("", 0, 100, 13), L{});
    EXPECT_EQ(lines("alpha", 0, 0, 13), L{});
    // A limit stops the walk; more tells whether text was left.
    std::vector<bool> more;
    // The width holds one letter, so four words would need four lines. The walk stops at two, and
    // both flags are true because "b" follows the first and "c d" the second.
    EXPECT_EQ(lines("a b c d", 2, ui::MeasureText("a", 13).first, 13, &more), (L{"a", "b"}));
    EXPECT_EQ(more, (std::vector<bool>{true, true}));
    more.clear();
    lines("a\n", 1, 100, 13, &more);
    EXPECT_EQ(more, (std::vector<bool>{false}));  // the line feed is the last byte: nothing is left
    more.clear();
    // Two spaces after the line feed still count as text left, though they hold no word.
    lines("a\n  ", 1, 100, 13, &more);
    EXPECT_EQ(more, (std::vector<bool>{true}));
    // The returned height counts the reported lines only: the blank one between "a" and "b" adds
    // nothing, so the sum is two lines, not three.
    EXPECT_DOUBLE_EQ(walkWrappedText("a\n\nb", 0, [](std::string_view, int, bool) {}, 100, 13),
                     2 * clippedLineHeight(13));
}

TEST_F(TowerInfo, LineHeightFollowsTheUIScale) {
    const int was = ui::UIScalePercent();
    ui::SetUIScalePercent(150);
    // 13 at 150 % is 19.5, and a line is 1.2 times its size: 23.4.
    EXPECT_NEAR(clippedLineHeight(13), 23.4, 1e-9);
    ui::SetUIScalePercent(was);
}

// In a small window a face below the readable size draws at it: wrapped
// lines step by the line it draws, so they never run into each other, and
// the perk card grows by what its title and two lines grow.
TEST_F(TowerInfo, LinesAndThePerkCardFollowTheReadableFloor) {
    const int was = ui::UIScalePercent();
    struct Case {
        double window;
        int percent;
    };
    for (const Case c : {Case{2.0 / 3, 100}, Case{2.0 / 3, 150}, Case{1, 100}, Case{4.0 / 3, 100}}) {
        SCOPED_TRACE(::testing::Message() << c.window << " at " << c.percent);
        // The source is handed the address of this iteration's own copy of the case. Setting it to
        // null after the loop keeps later measurements from reading a dead variable.
        shapes::SetWindowScaleSource(&c.window);
        ui::SetUIScalePercent(c.percent);
        // The small allowance absorbs floating-point rounding where line height and drawn height
        // are equal.
        for (double size : {7.0, 9.0, 13.0})
            EXPECT_GE(clippedLineHeight(size) + 1e-9, ui::MeasureText("Hg", size).second) << size;
        const double grown = perkCardGrowth(false, 2);
        // At 150 % the title and the description grow from the 15 the floor
        // gives them at 100 % there (22.5, not 150 % of their 11 and 9); a
        // third line deepens the card by its whole grown line.
        if (c.window == 2.0 / 3 && c.percent == 150) {
            EXPECT_NEAR(grown, 1.2 * (22.5 - 11) + 2 * 1.2 * (22.5 - 9), 1e-9);
            EXPECT_NEAR(perkCardGrowth(false, 3) - grown, 1.2 * 22.5, 1e-9);
            EXPECT_DOUBLE_EQ(perkDescriptionSize(false), 15);  // drawn 22.5 at 150 %
            continue;
        }
        EXPECT_DOUBLE_EQ(grown, ui::TextGrowth(11) + 2 * ui::TextGrowth(9)) << "at 100 % the floor's own growth";
        // Window scale 1 still needs some growth for these small sizes; at 4/3 the card must keep
        // its plain height exactly.
        if (c.window <= 1 && c.percent == 100) {
            EXPECT_GT(grown, 0);
        }
        if (c.window > 1 && c.percent == 100) {
            EXPECT_EQ(grown, 0);
        }
    }
    shapes::SetWindowScaleSource(nullptr);
    ui::SetUIScalePercent(was);
}

TEST_F(TowerInfo, PerkCardByLevel) {
    Tower t;
    t.Def = data::GetTower("pulse");
    struct Case {
        int64_t xpLevel;
        std::string_view badge, title, description;
        bool active;
        int64_t level;
    };
    // Levels 0 and 1 both preview the level 2 perk as inactive. From 2 on the reached perk is
    // shown as active, and level 7 is reported as 5 in both the badge and the level field.
    const Case cases[] = {
        {0, "NEXT LV.2", "Stat Uplink", "+12% damage.", false, 2},
        {1, "NEXT LV.2", "Stat Uplink", "+12% damage.", false, 2},
        {2, "ACTIVE LV.2", "Stat Uplink", "+12% damage.", true, 2},
        {3, "ACTIVE LV.3", "Overclock", "+25% damage, +10% range. +15% fire rate", true, 3},
        {4, "ACTIVE LV.4", "Overdrive", "+40% damage, +15% range. +30% fire rate", true, 4},
        // Level 5 keeps the level 4 perk.
        {7, "ACTIVE LV.5", "Overdrive", "+60% damage, +25% range, +10% fire rate. +30% fire rate", true, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xpLevel);
        t.XPLevel = c.xpLevel;
        // A new card for each case, so a field left unwritten cannot pass on the previous case's
        // value.
        towerXPPerkCard card;
        ASSERT_TRUE(towerXPPerkCardForTower(caches, &t, card));
        EXPECT_EQ(card.badge, c.badge);
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(std::string_view(card.description), c.description);
        EXPECT_EQ(card.active, c.active);
        EXPECT_EQ(card.level, c.level);
    }
    // A type without perks shows the bare stat texts.
    t.Def = data::GetTower("drone");
    ASSERT_NE(t.Def, nullptr);
    const std::pair<int64_t, std::string_view> bare[] = {{3, "Tower Perk"}, {4, "Enhanced Perk"}, {5, "Overlimit"}};
    for (const auto& [level, title] : bare) {
        t.XPLevel = level;
        towerXPPerkCard card;
        ASSERT_TRUE(towerXPPerkCardForTower(caches, &t, card));
        EXPECT_EQ(card.title, title);
    }
    towerXPPerkCard none;
    EXPECT_FALSE(towerXPPerkCardForTower(caches, nullptr, none));
}

// For a hero the card follows HeroLevel and shows the last perk reached: level 12 still shows the
// one from 10. Below the first perk, level 3 previews the one from 5 in grey.
TEST_F(TowerInfo, HeroPerkCard) {
    Tower h;
    h.Def = data::GetTower("hero_overture");
    h.IsHero = true;
    towerXPPerkCard card;
    h.HeroLevel = 12;
    ASSERT_TRUE(towerXPPerkCardForTower(caches, &h, card));
    EXPECT_EQ(card.badge, "ACTIVE LV.10");
    EXPECT_EQ(card.title, "STANDING OVATION");
    EXPECT_EQ(card.color, (ui::RGBA{255, 215, 0, 255}));
    h.HeroLevel = 3;
    // The card is reused on purpose or not, so this call has to overwrite the active flag and
    // colour left by the first.
    ASSERT_TRUE(towerXPPerkCardForTower(caches, &h, card));
    EXPECT_EQ(card.badge, "NEXT LV.5");
    EXPECT_EQ(card.title, "ENCORE");
    EXPECT_FALSE(card.active);
    EXPECT_EQ(card.color, perkGrey);
}

// Either an em dash or a spaced hyphen parts title from description, and outer spaces are trimmed
// from both. Without a separator the whole text becomes the title.
TEST_F(TowerInfo, SplitsHeroPerkTexts) {
    using P = std::pair<std::string_view, std::string_view>;
    EXPECT_EQ(splitHeroPerkText("ENCORE \u2014 +2 orbit slots (6 total)."), (P{"ENCORE", "+2 orbit slots (6 total)."}));
    EXPECT_EQ(splitHeroPerkText(" FROST - colder "), (P{"FROST", "colder"}));
    EXPECT_EQ(splitHeroPerkText("  JUST A TITLE  "), (P{"JUST A TITLE", ""}));
}

TEST_F(TowerInfo, EndlessGrowthText) {
    Tower t;
    t.IsEndlessMode = true;
    struct Case {
        int64_t pseudo;
        double dmg, rng;
        std::string_view want;
    };
    // Each percentage is the multiplier's excess over 1, cut to a whole number. A part with no
    // excess is left out, and pseudo level 0 or a NaN multiplier leaves the description as it was.
    const Case cases[] = {
        {3, 1.25, 1.0, "D Endless growth: +25% damage."},
        {3, 1.25, 1.10, "D Endless growth: +25% damage, +10% range."},
        {3, 1.0, 1.10, "D Endless growth: +10% range."},
        {3, 1.0, 1.0, "D"},
        {0, 1.5, 1.5, "D"},
        {3, 1.2, 1.4, "D Endless growth: +19% damage, +39% range."},  // just below 20 and 40 in binary
        {3, std::nan(""), 1.0, "D"},
    };
    for (const auto& c : cases) {
        t.XPPseudoLevel = c.pseudo, t.XPEndlessBonusMult = c.dmg, t.XPEndlessRangeMult = c.rng;
        std::string buf;
        appendEndlessPerkDescription(buf, &t, "D");
        EXPECT_EQ(buf, c.want);
    }
}

TEST_F(TowerInfo, AppendsStayInsideTheLabelBufferAndWholeCharacters) {
    std::string buf(towerInfoLabelBytes - 1, 'x');
    appendBounded(buf, "\u00e9");  // two bytes, one byte of room
    EXPECT_EQ(buf.size(), towerInfoLabelBytes - 1);
    // Plain letters may be cut between characters: with one byte free the "a" goes in and the "b"
    // is dropped.
    appendBounded(buf, "ab");
    EXPECT_EQ(buf.size(), towerInfoLabelBytes);
    EXPECT_EQ(buf.back(), 'a');
}

// A world with three towers and hand-made synergies. The arena stores pointers into the towers
// vector, so it must not be resized after form has run.
struct synergyRig {
    World w;
    std::vector<Tower> towers = std::vector<Tower>(3);
    void form(std::initializer_list<std::pair<const data::SynergyDef*, std::vector<int>>> entries) {
        auto& st = w.towerSide.synergy;
        st.records.clear(), st.arena.clear();
        for (const auto& [def, members] : entries) {
            // The record keeps an offset and a count into the shared arena, so it is made before
            // its members are pushed. Three pairs in a row get the offsets 0, 2 and 4.
            activeSynergy a{def, int64_t(st.arena.size()), int64_t(members.size()), false};
            for (int i : members) st.arena.push_back(&towers[size_t(i)]);
            st.records.push_back(a);
        }
    }
};

TEST_F(TowerInfo, ColumnMeasureAndHits) {
    synergyRig r;
    const auto& defs = data::SynergyDefs();
    ASSERT_GE(defs.size(), 2u);
    for (auto& t : r.towers) t.Def = data::GetTower("pulse"), t.XPLevel = 1;
    r.form({{defs[0], {0, 1}}, {defs[1], {0, 2}}, {defs[1], {1, 2}}});
    Tower& t = r.towers[0];
    t.CorruptionEffect = corruptionEffect::fixation;
    // The perk card's two description lines grow to the readable floor.
    const double perk = 82 + perkCardGrowth(false, 2);
    // Tower 0 is in the first two records and corrupted, so it has both the 52 of two synergy
    // chips and the 40 of the corruption part. Tower 2 is in the last two and lacks the 40.
    EXPECT_DOUBLE_EQ(measureChipsHeight(caches, r.w, t, 300), perk + 14 + 52 + 40);
    EXPECT_DOUBLE_EQ(measureChipsHeight(caches, r.w, r.towers[2], 300), perk + 14 + 52);
    // Without a definition the perk card takes no height, while the other chips remain. The
    // definition is put back because the hit tests below expect the card on top.
    t.Def = nullptr;
    EXPECT_DOUBLE_EQ(measureChipsHeight(caches, r.w, t, 300), 14 + 52 + 40);
    t.Def = data::GetTower("pulse");

    // Column at (100, 500), 300 wide: card 500..578, synergies from 596, corruption at 662+14.
    auto at = [&](double px, double py, double bt = -1e9, double bb = 1e9) {
        return infoChipUnderPointInLayout(caches, r.w, t, px, py, 100, 500, 300, bt, bb);
    };
    EXPECT_EQ(at(150, 520).kind, towerInfoPerks);
    EXPECT_DOUBLE_EQ(at(150, 520).anchor.Y, 514);
    EXPECT_EQ(at(150, 600).kind, towerInfoSynergy);
    EXPECT_EQ(at(150, 600).synergyID, defs[0]->ID);
    EXPECT_EQ(at(150, 630).synergyID, defs[1]->ID);
    EXPECT_EQ(at(150, 670).kind, towerInfoCorruption);
    EXPECT_EQ(at(150, 670).corruptID, 3);
    EXPECT_EQ(at(50, 600).kind, towerInfoNone);
    // A chip outside the band cannot be hit; the chips after it keep their places.
    EXPECT_EQ(at(150, 600, 700).kind, towerInfoNone);
    EXPECT_EQ(at(150, 670, 600).kind, towerInfoCorruption);
}

TEST_F(TowerInfo, SynergyChipLabel) {
    synergyRig r;
    r.towers[0].Def = data::GetTower("pulse");
    r.towers[1].Def = data::GetTower("missile");
    r.towers[2].Def = data::GetTower("missile");
    const auto* def = data::SynergyDefs()[0];
    r.form({{def, {0, 1, 2}}});
    std::string buf;
    appendTowerSynergyChipLabel(buf, r.w, &r.w.towerSide.synergy.records[0], &r.towers[0]);
    // The label names the other members and leaves out the selected tower; two of the same type
    // are both listed.
    const std::string missile = r.towers[1].Def->Name;
    EXPECT_EQ(buf, def->Name + " (" + missile + " + " + missile + ")");
    // A label that does not fit is cut before its closing bracket.
    std::string full(towerInfoLabelBytes - 4, 'x');
    appendTowerSynergyChipLabel(full, r.w, &r.w.towerSide.synergy.records[0], &r.towers[0]);
    EXPECT_EQ(full.size(), towerInfoLabelBytes);
    EXPECT_NE(full.back(), ')');
}

TEST_F(TowerInfo, PerkTooltipRows) {
    Tower t;
    t.Def = data::GetTower("pulse");
    // One array and one buffer serve all the calls, so the returned count tells which rows belong
    // to the latest one.
    std::array<towerPerkTooltipRow, 4> rows{};
    std::string buf;
    t.XPLevel = 1;
    ASSERT_EQ(towerPerkTooltipRows(caches, &t, rows, buf), 1u);
    EXPECT_EQ(rows[0].Title, "NO ACTIVE PERKS");
    EXPECT_FALSE(rows[0].Active);
    t.XPLevel = 3;
    ASSERT_EQ(towerPerkTooltipRows(caches, &t, rows, buf), 2u);
    EXPECT_EQ(rows[1].Title, "LV.3 Overclock");
    t.XPLevel = 5;
    // Level 5 puts its own row above the level 4 perk, in step with the card, which keeps
    // Overdrive at that level.
    ASSERT_EQ(towerPerkTooltipRows(caches, &t, rows, buf), 2u);
    EXPECT_EQ(rows[0].Title, "LV.5 OVERLIMIT");
    EXPECT_EQ(rows[1].Title, "LV.4 Overdrive");

    Tower h;
    h.Def = data::GetTower("hero_overture");
    h.IsHero = true;
    h.HeroLevel = 3;
    // Before the first hero perk a single row stands in and tells the unlock level; at level 20
    // the rows fill all four places, with the level 20 perk last.
    ASSERT_EQ(towerPerkTooltipRows(caches, &h, rows, buf), 1u);
    EXPECT_EQ(rows[0].Title, "NO ACTIVE HERO PERKS");
    EXPECT_EQ(std::string_view(rows[0].Description).substr(0, 22), "Unlocks at hero LV.5: ");
    h.HeroLevel = 20;
    ASSERT_EQ(towerPerkTooltipRows(caches, &h, rows, buf), 4u);
    EXPECT_EQ(rows[3].Title.substr(0, 6), "LV.20 ");
}

TEST_F(TowerInfo, TooltipPlacement) {
    towerInfoTooltipState s;
    s.anchorX = 100, s.anchorY = 400, s.anchorW = 300, s.anchorH = 22;
    hudMetrics desk;
    // The default spot is above the anchor with a gap of 6: 400 - 120 - 6 = 274.
    auto [x, y] = placeTowerInfoTooltip(desk, s, 340, 120);
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 400 - 120 - 6);
    s.anchorY = 50;  // no room above: below the anchor
    std::tie(x, y) = placeTowerInfoTooltip(desk, s, 340, 120);
    EXPECT_DOUBLE_EQ(y, 50 + 22 + 6);
    s.anchorX = 1800;  // kept 6 px inside the right edge
    std::tie(x, y) = placeTowerInfoTooltip(desk, s, 340, 120);
    EXPECT_DOUBLE_EQ(x, 1920 - 340 - 6);
    hudMetrics tab;
    tab.screenClass = 1, tab.insetLeft = 40;
    // Left of the anchor would be 200 - 340 - 6 = -146, so x is held 6 inside the left inset, at
    // 46. Half the anchor's height less half the tooltip's gives y = 351.
    s.anchorX = 200, s.anchorY = 400;  // left of the anchor, centred on it
    std::tie(x, y) = placeTowerInfoTooltip(tab, s, 340, 120);
    EXPECT_DOUBLE_EQ(x, 46);
    EXPECT_DOUBLE_EQ(y, 400 + 11 - 60);
}

}  // namespace
}  // namespace hw::gameplay::hud
