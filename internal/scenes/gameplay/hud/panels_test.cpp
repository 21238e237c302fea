/*
 * Checks the HUD's floating panels by calling their sorting, layout, text and colour functions
 * directly and comparing the results with worked numbers. The fixture loads the shared game tables
 * once; a test that needs a changed definition edits a local copy and points its enemy or tower at
 * that. Expected sizes hold at a UI scale of 100 %, which is process-wide state, so a test that
 * raises it must put it back. Layout caches are prepared with the size of the enemy table before
 * they are asked for anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/scenes/gameplay/hud/boss_bar.hpp"
#include "internal/scenes/gameplay/hud/rogue_badges.hpp"
#include "internal/scenes/gameplay/hud/targeting_modal.hpp"
#include "internal/scenes/gameplay/hud/enemy_panel.hpp"
#include "internal/scenes/gameplay/hud/multi_panel.hpp"
#include "internal/scenes/gameplay/hud/threat_roster.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/hud/wave_preview.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"

// The floating panels of the HUD: wave preview, detail tooltips, threat
// roster, enemy information and boss bar, by their worked numbers.

namespace hw::gameplay::hud {
namespace {

// Fixture for tests that read the enemy and tower tables. The setup runs once for the suite, not
// before each test, so a change made to a table entry would leak into the tests that follow.
class HudPanels : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        data::Init();
        InitPackage();
    }
};

// Height of one text line at the current UI scale, 1.2 times the scaled size: at 100 % size 15
// gives 18, size 18 gives 21.6 and size 12.6 gives 15.12.
double lineHeight(double size) { return ui::UIScalePercent() * size / 100 * 1.2; }

// Builds a preview row with a fixed shape and default colours, since the geometry tests measure
// names, counts and tags. Mind the order of the flags: air comes before shield.
wavePreviewEntry entry(std::string_view name, int64_t count, bool air = false, bool shield = false) {
    return {name, count, data::ShapeType::Triangle, {}, {}, air, shield};
}

// The order has three keys: count from high to low, then the lower-cased display name, then the ID
// for enemies the table does not know.
TEST_F(HudPanels, WavePreviewOrder) {
    struct Case {
        const char* name;
        waveCountMap counts;
        std::vector<std::string_view> want;
    };
    const Case cases[] = {
        {"higher count first", {{"basic", 3}, {"tank", 5}}, {"tank", "basic"}},
        // Drone, Heavy, Runner by display name; by ID it would be basic, fast, tank.
        {"equal counts by lower-cased name", {{"fast", 2}, {"tank", 2}, {"basic", 2}}, {"basic", "tank", "fast"}},
        {"names not in the table sort by ID", {{"zz", 1}, {"aa", 1}}, {"aa", "zz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> ids;
        // The map's own iteration order is the input, so the wanted order has to come from the
        // sort and not from how the case was written down.
        for (const auto& [id, n] : c.counts) ids.push_back(id);
        sortWavePreviewEnemyIDs(ids, c.counts);
        EXPECT_EQ(ids, c.want);
    }
}

// One cache is refreshed several times in a row on purpose: each refresh has to replace what the
// previous wave left behind, and the last two checks cover the key that tells whether a rebuild is
// due.
TEST_F(HudPanels, WavePreviewNextWaveCache) {
    const std::vector<data::WaveDef> waves = {
        {.Number = 1, .Spawns = {{"basic", 2}, {"tank", 1}, {"basic", 3}}},
        {.Number = 2, .Spawns = {{"fast", 4}, {"mender", 0}}},
        {.Number = 3, .Spawns = {{"shielded", 2}}},
    };
    wavePreviewCache c;
    c.prepare(data::EnemyDefs().size());
    // The last two arguments are a generated wave, here none, and the number of further waves to
    // look ahead. Wave 1 has three groups but two types, as the drones merge to 2 + 3 = 5.
    c.refreshNextWavePreview(1, waves, ModeCampaign, nullptr, 0);
    ASSERT_EQ(c.nextWaveComp().size(), 2u);
    EXPECT_EQ(c.nextWaveComp()[0].Count, 5);  // both groups of drones
    EXPECT_EQ(c.nextWaveComp()[0].Name, "Drone");
    // The key holds the wave number, the length of the wave list and the mode. Changing the mode
    // alone makes the cached preview stale.
    EXPECT_TRUE(c.builtFor(1, 3, ModeCampaign));
    EXPECT_FALSE(c.builtFor(1, 3, ModeEndless));

    // Looking two waves past wave 2 would reach 3 and 4, but the list has three entries, so one
    // intelligence entry remains.
    c.refreshNextWavePreview(2, waves, ModeCampaign, nullptr, 2);
    ASSERT_EQ(c.nextWaveComp().size(), 2u);
    EXPECT_EQ(c.nextWaveComp()[1].Count, 0);  // a group of none still lists its type
    // Intelligence reaches wave 3 and stops at the end of the list.
    ASSERT_EQ(c.intelWaves().size(), 1u);
    EXPECT_EQ(c.intelWaves()[0].WaveNum, 3);
    EXPECT_TRUE(c.intelWaves()[0].Entries[0].IsShielded);

    const data::WaveDef generated{.Number = 4, .Spawns = {{"tank", 7}}};
    // Wave 4 lies past the end of the list, so the preview comes from the generated definition:
    // one type, seven of it.
    c.refreshNextWavePreview(4, waves, ModeEndless, &generated, 0);
    ASSERT_EQ(c.nextWaveComp().size(), 1u);
    EXPECT_EQ(c.nextWaveComp()[0].Count, 7);
    // With no list entry and no generated wave the result must be empty; the seven tanks of wave 4
    // may not survive in the cache.
    c.refreshNextWavePreview(5, waves, ModeEndless, nullptr, 0);  // the generator refused
    EXPECT_TRUE(c.nextWaveComp().empty());

    // Clearing also drops the key, so builtFor answers false for the very wave that was refreshed
    // last.
    c.clearNext();
    EXPECT_TRUE(c.nextWaveComp().empty());
    EXPECT_FALSE(c.builtFor(5, 3, ModeEndless));
}

// Sizes of the wave preview: height from the row counts, x from the anchor and the screen, width
// from the longest name within its bounds.
TEST_F(HudPanels, WavePreviewGeometry) {
    frameTextBuilder text;
    const std::vector<wavePreviewEntry> none, two = {entry("Drone", 12), entry("Runner", 3, true, true)},
                                              three = {entry("Heavy", 1), entry("Mender", 2), entry("Relay", 3)};
    // With all three lists empty there is nothing to show, and ok is the flag callers have to look
    // at before using the rectangle.
    EXPECT_FALSE(wavePreviewTooltipBounds({none, none, {}}, text, 1920, 400, 64).ok);

    const wavePreviewLists l{two, three, {}};
    const auto b = wavePreviewTooltipBounds(l, text, 1920, 400, 64);
    ASSERT_TRUE(b.ok);
    EXPECT_DOUBLE_EQ(b.w, 340);
    // This comes to 68 + 54 + 102 + 42 = 266. Without the first list the height is 12 + 102 + 42 =
    // 156, so that section costs its two rows of 34 plus 42 more.
    EXPECT_DOUBLE_EQ(b.h, 34 * 2 + 54 + 34 * 3 + 42);
    EXPECT_DOUBLE_EQ(wavePreviewTooltipBounds({none, three, {}}, text, 1920, 400, 64).h, 12 + 34 * 3 + 42);
    // The fourth argument is the wanted x. At 1800 a width of 340 would leave the screen, so it
    // moves back to 1570; at -50 it stops at the left margin of 10.
    EXPECT_DOUBLE_EQ(wavePreviewTooltipBounds(l, text, 1920, 1800, 64).x, 1920 - 10 - 340);
    EXPECT_DOUBLE_EQ(wavePreviewTooltipBounds(l, text, 1920, -50, 64).x, 10);

    // An entry without tags reserves no width. Otherwise there is a lead of 10 before the tags,
    // and a gap of 4 between them when both are present.
    EXPECT_DOUBLE_EQ(wavePreviewTagWidth(entry("Drone", 1)), 0);
    EXPECT_DOUBLE_EQ(wavePreviewTagWidth(entry("Drone", 1, true)), 10 + ui::MeasureText("AIR", 11).first);
    EXPECT_DOUBLE_EQ(wavePreviewTagWidth(entry("Drone", 1, true, true)),
                     10 + ui::MeasureText("SHIELD", 11).first + ui::MeasureText("AIR", 11).first + 4);
    EXPECT_GE(wavePreviewCountColumnW(l, text), 54);

    const std::string longName(300, 'W');
    const std::vector<wavePreviewEntry> wide = {entry(longName, 1)};
    // The long name is cut off at the maximum of 460. On a screen 150 wide the minimum of 160
    // wins, although it is wider than the screen.
    EXPECT_DOUBLE_EQ(wavePreviewTooltipWidth({wide, none, {}}, text, 1920), 460);
    EXPECT_DOUBLE_EQ(wavePreviewTooltipWidth({wide, none, {}}, text, 150), 160);
}

// Tooltip width is the content's width kept between bounds that depend on the screen, and x is
// then clamped for that width.
TEST(HudTooltips, WidthAndPlacement) {
    std::vector<hudTooltipRow> rows = {{ui::FrameText(std::string_view("CREDITS")), ui::FrameText(std::string_view("250")), {}}};
    // The short row needs less than the usual minimum of 340. On a screen of 300 the cap of 300 -
    // 16 = 284 takes over, and on one of 100 the floor of 180 beats the cap of 84.
    EXPECT_DOUBLE_EQ(hudDetailTooltipWidth(rows, 1920), 340);
    EXPECT_DOUBLE_EQ(hudDetailTooltipWidth(rows, 300), 284);  // at most the screen less 16
    EXPECT_DOUBLE_EQ(hudDetailTooltipWidth(rows, 100), 180);
    struct Case {
        const char* name;
        double x, want;
    };
    // For x = 1700 the right edge would be 2040, so x becomes 1920 - 340 - 8 = 1572.
    const Case cases[] = {{"fits", 1000, 1000}, {"near the right edge", 1700, 1920 - 340 - 8}, {"left of 8", -20, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(clampHUDTooltipX(c.x, 340, 1920), c.want);
    }
    // The right bound would be 300 - 340 - 8 = -48 here; the left margin of 8 has the last word,
    // so the start of the text stays visible.
    EXPECT_DOUBLE_EQ(clampHUDTooltipX(100, 340, 300), 8);  // wider than the screen
    // A panel at alpha 0 or without area draws nothing and hands its rectangle back.
    const auto r = drawCombatFloatingPanel(nullptr, {255, 0, 0, 255}, 1, 2, 3, 4, 0);
    EXPECT_EQ(r.X + r.Y + r.W + r.H, 10);
}

// The roster is anchored at its right end and grows leftwards until it meets the health zone. What
// does not fit is counted in an overflow label instead of being squeezed in.
TEST_F(HudPanels, ThreatRosterLayout) {
    threatRosterCache c;
    c.prepare(data::EnemyDefs().size());
    const hudMetrics m;
    // No threats and no heat label mean no roster at all.
    EXPECT_FALSE(c.layoutThreatRoster({}, m, false, {}).ok);

    auto icon = [](std::string_view id, std::string_view name) { return threatIcon{id, {}, {}, {}, name, 0}; };
    const std::vector<threatIcon> few = {icon("mender", "MENDER"), icon("relay", "RELAY")};
    const auto a = c.layoutThreatRoster(few, m, false, {});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.visible.size(), 2u);
    EXPECT_EQ(a.hidden, 0);
    EXPECT_DOUBLE_EQ(a.x + a.w, 1920 - 4);
    EXPECT_DOUBLE_EQ(a.y, 3);
    EXPECT_DOUBLE_EQ(a.h, 54);
    const auto f = c.layoutThreatRoster(few, m, true, {});
    EXPECT_DOUBLE_EQ(f.x + f.w, 1920 - 4 - 145);  // the FPS readout takes its place
    // Grown, it keeps 8 clear of the widened FPS zone.
    ui::SetUIScalePercent(150);
    // Taken while the scale is still 150 %, because the FPS zone is measured at the current scale.
    const double fpsLeft = desktopTopBarMaterials(m, true, 1920, 325, 360).fps.X;
    const auto grown = c.layoutThreatRoster(few, m, true, {});
    // Restored before the expectations below, so the rest of the suite measures at 100 % again.
    ui::SetUIScalePercent(100);
    // Without this the next line could pass for the wrong reason: at 1779 or more, 8 less would be
    // no further left than the fixed end of 1771 used at 100 %.
    EXPECT_LT(fpsLeft, 1779);
    EXPECT_DOUBLE_EQ(grown.x + grown.w, fpsLeft - 8);

    // Only some fit: the last shown still leaves room for the count of the rest.
    std::vector<threatIcon> many(20, icon("mender", "MENDER-CLASS SUPPORT"));
    const auto b = c.layoutThreatRoster(many, m, false, {});
    ASSERT_GT(b.visible.size(), 0u);
    ASSERT_LT(b.visible.size(), many.size());
    // Shown and hidden icons together must account for all 20, and the label has to name that same
    // hidden number.
    EXPECT_EQ(b.hidden, int64_t(many.size() - b.visible.size()));
    EXPECT_EQ(b.overflow, "+" + std::to_string(b.hidden));
    const UIRect health = desktopHealthZoneBounds(m, desktopWaveInfoX(m), desktopWaveInfoWidth(m));
    // Growing leftwards stops at least 4 short of the health zone.
    EXPECT_GE(b.x, health.X + health.W + 4);

    // One icon wider than the whole budget: only the count shows.
    const std::string huge(400, 'W');
    const std::vector<threatIcon> one = {icon("mender", huge)};
    const auto d = c.layoutThreatRoster(one, m, false, {});
    EXPECT_TRUE(d.visible.empty());
    EXPECT_EQ(d.overflow, "+1");
    // A count too large for the label becomes a question mark rather than a wider text.
    EXPECT_EQ(threatOverflowLabel(100000), "+?");

    // Detail rows are built for a given width, one per icon. The title reads Mender although the
    // icon carries MENDER, so it does not simply repeat the icon's text.
    c.ensureThreatDetailRows(few, 400);
    ASSERT_EQ(c.detailRows().size(), 2u);
    EXPECT_EQ(c.detailRows()[0].title, "Mender");
    EXPECT_TRUE(c.detailRows()[0].counter.starts_with("Counter: "));
    // At 100 % this asks for more than 18 + 26 = 44, the height of a single text line of size 15
    // with its surroundings.
    EXPECT_GT(c.detailRows()[0].rowHeight, lineHeight(15) + 26);
}

// The desktop details panel reaches 600 left of the roster's end at 100 %
// and widens by the UI scale above it, kept 10 from either screen edge.
TEST_F(HudPanels, ThreatDetailsWidenWithTheUIScale) {
    struct Case {
        const char* name;
        double rosterRight, screenW, scale, wantLeft, wantW;
    };
    const Case cases[] = {
        {"100 %", 1916, 1920, 1, 1316, 594},
        {"150 %", 1916, 1920, 1.5, 1016, 894},
        {"150 % in a small window", 1276, 1280, 1.5, 376, 894},
        {"past the left edge", 1276, 1280, 2.5, 10, 1260},
        {"below 100 % as 100 %", 1916, 1920, 0.8, 1316, 594},
    };
    // At 150 % the reach is 600 * 1.5 = 900, so left is 1916 - 900 = 1016 and the width runs to
    // 1910, which is 894. At 250 % in the small window left would be 1276 - 1500 = -224 and is
    // held at 10, leaving 1270 - 10 = 1260.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [left, w] = threatDetailsSpan(c.rosterRight, c.screenW, c.scale);
        EXPECT_DOUBLE_EQ(left, c.wantLeft);
        EXPECT_DOUBLE_EQ(w, c.wantW);
    }
}

// The phone's roster sits across the band between the health zone and AUTO
// (the rail once the zones leave it too little), its wave preview under the
// wave zone, kept inside the panel and capped by the room right of the rail.
TEST_F(HudPanels, PhonePlaces) {
    threatRosterCache c;
    c.prepare(data::EnemyDefs().size());
    auto icon = [](std::string_view id, std::string_view name) { return threatIcon{id, {}, {}, {}, name, 0}; };
    const std::vector<threatIcon> few = {icon("mender", "MENDER")};
    struct Case {
        const char* name;
        double panelW, wantLeftLimit, wantRight;
    };
    // Defaults: the health zone ends at 438, AUTO starts at 878.
    const Case cases[] = {
        {"phone defaults", 1280, 438, 870},
        {"zones gone: from the rail", 760, 120 + 10, 760 - 16 - 96 - 8 - 96 - 8 - 108 - 8 - 62 - 8},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh copy of the metrics per case, as the panel width is overwritten next.
        hudMetrics m = phoneClassMetrics();
        m.panelW = k.panelW;
        const auto l = c.layoutThreatRoster(few, m, true, {});
        ASSERT_TRUE(l.ok);
        // In the first case the roster ends 8 before AUTO, 878 - 8 = 870. In the narrow one the
        // chain of buttons and gaps subtracted from 760 leaves 350.
        EXPECT_DOUBLE_EQ(l.x + l.w, k.wantRight);  // the FPS readout takes nothing here
        EXPECT_GE(l.x, k.wantLeftLimit);
        EXPECT_DOUBLE_EQ(l.y, 0);
        EXPECT_DOUBLE_EQ(l.h, 90);
    }

    const hudMetrics m = phoneClassMetrics();
    // The room for the preview is the panel's 1280 less the rail's 120 and 20 of margins, so 1140.
    EXPECT_DOUBLE_EQ(phoneWavePreviewRoom(m), 1280 - 120 - 20);
    struct Anchor {
        const char* name;
        bool boss;
        double width, wantX, wantY;
    };
    // The wave zone spans 224 to 356: centred on 290.
    const Anchor anchors[] = {
        {"centred on the wave zone", false, 340, 290 - 170, 92},
        {"under the boss bar", true, 340, 290 - 170, 156},
        {"kept off the panel's left edge", false, 600, 8, 92},
        {"wider than the panel: the right bound wins", false, 1300, 1280 - 1300 - 8, 92},
    };
    for (const auto& a : anchors) {
        SCOPED_TRACE(a.name);
        // A width of 600 centred on 290 would start at -10 and is moved to 8. A width of 1300
        // gives a right bound of -28, applied after the left one and therefore the result. A boss
        // bar lowers y by 64.
        const auto [x, y] = phoneWavePreviewTooltipAnchor(m, a.boss, a.width);
        EXPECT_DOUBLE_EQ(x, a.wantX);
        EXPECT_DOUBLE_EQ(y, a.wantY);
    }
    frameTextBuilder text;
    const std::string longName(300, 'W');
    const std::vector<wavePreviewEntry> wide = {entry(longName, 1)}, none;
    // The last argument caps the width below the usual maximum of 460, so the long name gets 300.
    EXPECT_DOUBLE_EQ(wavePreviewTooltipWidth({wide, none, {}}, text, 1280, 300), 300);
}

// The run's heat shows only in a roguelike encounter whose configuration
// carries heat modifiers; alone it still makes a roster at its minimum width.
TEST_F(HudPanels, RogueHeatLabel) {
    rogueHUDReadouts run;
    run.heatMods = true, run.heatLevel = 12;
    const auto h = rogueHeatHUDText(ModeRoguelike, &run);
    ASSERT_TRUE(h.present);
    EXPECT_EQ(h.label, "HEAT 12/30");
    EXPECT_EQ(h.color.R, 255);  // gold
    EXPECT_EQ(h.color.G, 190);
    // A level beyond 30 is clamped in the label and in the returned level alike, so both stay in
    // step with the maximum shown.
    run.heatLevel = 45;
    EXPECT_EQ(rogueHeatHUDText(ModeRoguelike, &run).label, "HEAT 30/30");
    EXPECT_EQ(rogueHeatHUDText(ModeRoguelike, &run).level, 30);
    // The mode, the readouts and the modifier flag are each removed alone here, since one missing
    // condition is enough to hide the label.
    EXPECT_FALSE(rogueHeatHUDText(ModeCampaign, &run).present);
    EXPECT_FALSE(rogueHeatHUDText(ModeRoguelike, nullptr).present);
    run.heatMods = false;
    EXPECT_FALSE(rogueHeatHUDText(ModeRoguelike, &run).present);

    // The host's readouts of a configured fight: the heat clamped, its impact
    // text, the shields and the intelligence; none outside one.
    rogue::RogueEncounterConfig cfg;
    // Set above the maximum so the readouts have to clamp it; the impact text must then describe
    // level 30 and not 45.
    cfg.HeatMods.Level = 45;
    const auto got = rogueHUDReadoutsOf(ModeRoguelike, &cfg, 2, 3);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->heatMods);
    EXPECT_EQ(got->heatLevel, 30);
    EXPECT_EQ(got->heatImpact, rogue::HeatImpactSummary(30));
    EXPECT_EQ(got->waveShieldsLeft, 2);
    EXPECT_EQ(got->waveIntelRange, 3);
    cfg.HeatMods.Level = 10;
    EXPECT_EQ(rogueHUDReadoutsOf(ModeRoguelike, &cfg, 0, 0)->heatImpact,
              "+25.0% enemy HP, +6.0% speed, +10.0% score, +6.0% shards");
    // No readouts come back outside the roguelike mode or without a configuration, so callers have
    // to test the result before reading it.
    EXPECT_FALSE(rogueHUDReadoutsOf(ModeCampaign, &cfg, 2, 3));
    EXPECT_FALSE(rogueHUDReadoutsOf(ModeRoguelike, nullptr, 2, 3));

    threatRosterCache c;
    c.prepare(data::EnemyDefs().size());
    // No icons are passed, so the width is made of the heading, a gap of 10, the heat label and 58
    // for the rest of the frame.
    const auto l = c.layoutThreatRoster({}, hudMetrics{}, false, "HEAT 12/30");
    ASSERT_TRUE(l.ok);
    const double b = ui::MeasureText("THREATS", 10).first + 10 + ui::MeasureText("HEAT 12/30", 10).first;
    EXPECT_DOUBLE_EQ(l.w, b + 58);
    EXPECT_DOUBLE_EQ(l.x + l.w, 1920 - 4);
}

TEST_F(HudPanels, EnemyPanelSize) {
    // A copy of the table entry, because the test clears and sets traits on it.
    data::EnemyDef d = *data::GetEnemy("basic");
    d.Description.clear();
    // Traits that would add rows are switched off, leaving the three rows that form the base
    // height of 140 + 3 * 21.6 = 204.8.
    d.IsFlying = false, d.AuraRadius = 0, d.PhaseInterval = 0, d.BlinkInterval = 0, d.SpawnOnDeathCount = 0;
    Enemy e;
    e.Def = &d;
    const double M = lineHeight(18), L = lineHeight(12.6);
    auto z = enemyInfoPanelMeasure(e);
    EXPECT_EQ(z.rows, 3);
    EXPECT_DOUBLE_EQ(z.h, 140 + 3 * M);
    // The enemy points at this copy, so the change shows at once. The two traits share one row and
    // the shield adds another: 3 + 1 + 1 = 5.
    d.PhaseInterval = 2, d.BlinkInterval = 3;  // one trait row for both
    e.MaxShield = 10;
    EXPECT_EQ(enemyInfoPanelMeasure(e).rows, 5);
    e.SlowTimer = e.PoisonTimer = e.StunTimer = e.VulnerabilityTimer = e.MarkedTimer = 1;
    z = enemyInfoPanelMeasure(e);
    EXPECT_EQ(z.effects, 5);
    // The effects block costs 10 plus one line more than there are effects: 140 + 108 + 10 + 6 *
    // 15.12 = 348.72.
    EXPECT_DOUBLE_EQ(z.h, 140 + 5 * M + 10 + 6 * L);
}

TEST(HudBossBar, ColoursAndLinkedBodies) {
    struct Case {
        double f;
        ui::RGBA want;
    };
    // A band includes its lower edge: 0.249 is still red while exactly 0.25 is already orange.
    const Case cases[] = {{0.249, {255, 50, 50, 255}},
                          {0.25, {255, 150, 50, 255}},
                          {0.5, {255, 255, 50, 255}},
                          {0.75, {0, 255, 100, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f);
        const auto got = bossHealthColor(c.f);
        EXPECT_EQ(got.R, c.want.R);
        EXPECT_EQ(got.G, c.want.G);
        EXPECT_EQ(got.B, c.want.B);
    }
    data::EnemyDef helix;
    helix.ID = "boss_helix7";
    World w;
    Enemy a, b, dead;
    // The three bodies share a definition and a maximum of 300, which is what lets the totals
    // treat them as one boss.
    for (Enemy* e : {&a, &b, &dead}) setEnemyDef(*e, &helix), e->MaxHP = 300, w.enemies.push_back(e);
    a.HP = 100, b.HP = 200, dead.HP = 50, dead.Dead = true;
    // The dead body counts in neither sum, even though it has 50 health left: 100 + 200 of 300 +
    // 300.
    auto [h, m] = bossHealthTotals(w, a);
    EXPECT_DOUBLE_EQ(h, 300);
    EXPECT_DOUBLE_EQ(m, 600);

    struct Heat {
        int64_t heat;
        uint8_t r, g, b;
    };
    // Both sides of two band edges are tested, 5 against 6 and 20 against 21. A negative heat
    // takes the lowest band and a very high one the highest.
    const Heat heats[] = {{-3, 0, 255, 255}, {5, 0, 255, 255},   {6, 0, 255, 100},
                          {12, 255, 190, 60}, {20, 255, 50, 50}, {21, 255, 0, 255}, {99, 255, 0, 255}};
    for (const auto& c : heats) {
        SCOPED_TRACE(c.heat);
        const auto got = gameplayHeatColor(c.heat);
        EXPECT_EQ(got.R, c.r);
        EXPECT_EQ(got.G, c.g);
        EXPECT_EQ(got.B, c.b);
    }
}

TEST(HudMultiPanel, GroupUpgradeTotals) {
    struct Case {
        const char* name;
        std::vector<int64_t> prices;
        int64_t budget;
        multiUpgradeTotals want;
    };
    // In the first case 200 is paid and leaves 50, 100 does not fit, and 40 is paid after it: two
    // affordable for 240 out of a total of 340. Negative prices enter none of the four figures.
    const Case cases[] = {
        {"a dear one skipped, a cheaper one after it paid", {200, 100, 40}, 250, {3, 2, 340, 240}},
        {"all covered", {200, 100, 40}, 1000, {3, 3, 340, 340}},
        {"none eligible", {-1, -1}, 1000, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = multiUpgradeTotalsFor(c.prices, c.budget);
        EXPECT_EQ(got.eligible, c.want.eligible);
        EXPECT_EQ(got.affordable, c.want.affordable);
        EXPECT_EQ(got.total, c.want.total);
        EXPECT_EQ(got.affordableSum, c.want.affordableSum);
    }
}

TEST_F(HudPanels, TargetingModalGeometry) {
    // A local copy again, as the air flag changes from case to case while the tower keeps pointing
    // at it.
    data::TowerDef d = *data::GetTower("pulse");
    d.CanTargetFlying = false, d.OnlyTargetFlying = false;
    Tower t;
    t.Def = &d;
    t.Pos = {900, 300};
    World w;
    const hudMetrics m;
    struct Case {
        const char* name;
        GameMode mode;
        bool air;
        double wantH;
        int64_t classes;
    };
    // An extra class row costs 28, hence 444 with three rows and 472 with four. The roguelike case
    // gets its four although the tower itself cannot hit air.
    const Case cases[] = {{"ground only", ModeCampaign, false, 316, 0},
                          {"ground and air", ModeCampaign, true, 444, 3},
                          {"roguelike adds AIR ONLY", ModeRoguelike, false, 472, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.gameMode = c.mode;
        d.CanTargetFlying = c.air;
        const auto g = targetingModalLayout(m, w, t, 1);
        EXPECT_DOUBLE_EQ(g.h, c.wantH);
        EXPECT_EQ(g.classRows, c.classes);
        // Without a given span the panel is taken as 250 wide and centred on the tower: 900 - 125
        // is its left edge, and 250 plus a gap of 4 follow.
        EXPECT_DOUBLE_EQ(g.restX, 900 - 125 + 254);  // right of the panel
    }
    w.gameMode = ModeCampaign;
    // Near the right edge the modal rests left of the panel and glides out leftwards.
    t.Pos = {1800, 300};
    auto g = targetingModalLayout(m, w, t, 1);
    // The right side would start at 1929, off the screen, so the modal takes the left: 1800 - 125
    // = 1675, less its width of 200 and the gap of 4.
    EXPECT_DOUBLE_EQ(g.restX, 1471);
    g = targetingModalLayout(m, w, t, 0.3);
    // The offset left to travel is the cube of the remaining slide: 0.7 cubed is 0.343, which puts
    // x 68.6 right of its resting place.
    EXPECT_NEAR(g.x, 1471 + 200 * 0.343, 1e-9);
    // At the bottom the modal never ends below the screen less 10.
    t.Pos = {900, 1050};
    g = targetingModalLayout(m, w, t, 1);
    EXPECT_LE(g.y + g.h, 1080 - 10);
    EXPECT_DOUBLE_EQ(g.modeRow(1).Y - g.modeRow(0).Y, 28);
    EXPECT_DOUBLE_EQ(g.modeRow(0).Y, g.y + 8 + 20);
}

// Beside the panel as drawn: 4 px off its right edge, or left of it near the
// right edge of the screen, also where the panel is wider than 250 or kept
// inside the screen, so the modal never covers it.
TEST_F(HudPanels, TargetingModalSitsBesideTheDrawnPanel) {
    Tower t;
    t.Def = data::GetTower("pulse");
    World w;
    const hudMetrics m;
    struct Case {
        const char* name;
        double towerX, panelX, panelW;
        double wantRestX;
    };
    // In the first case the tower-centred guess would rest at 1029, inside the panel that spans
    // 740 to 1060; the drawn span gives 1064 instead.
    const Case cases[] = {{"mid field, a 320 panel", 900, 740, 320, 740 + 320 + 4},
                          {"left edge, panel kept at 10", 40, 10, 320, 10 + 320 + 4},
                          {"right edge, panel kept inside", 1880, 1590, 320, 1590 - 204}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.Pos = {c.towerX, 300};
        const targetingPanelSpan panel{c.panelX, c.panelW};
        const auto g = targetingModalLayout(m, w, t, 1, &panel);
        EXPECT_DOUBLE_EQ(g.restX, c.wantRestX);
        // Checked apart from the exact number, so a changed gap or width still may not lead to an
        // overlap.
        EXPECT_TRUE(g.restX >= c.panelX + c.panelW || g.restX + g.w <= c.panelX) << "covers the panel";
    }
}

TEST(RogueBadges, BandColoursAtTheirEdges) {
    struct Case {
        int64_t level;
        ui::RGBA ascension, heat;
    };
    const ui::RGBA green{0, 255, 100, 255}, amber{255, 190, 60, 255}, orange{255, 120, 40, 255},
        red{255, 60, 60, 255}, heatRed{255, 50, 50, 255}, magenta{255, 0, 255, 255}, cyan{0, 255, 255, 255};
    // The two scales step one level apart: ascension changes at 5, 10, 15 and 20, heat at 6, 11,
    // 16 and 21. The rows sit on both sides of those edges, so an off-by-one in either shows up.
    const Case cases[] = {
        {1, green, cyan},   {4, green, cyan},   {5, amber, cyan},    {6, amber, green},  {9, amber, green},
        {10, orange, green}, {11, orange, amber}, {12, orange, amber}, {15, red, amber},  {16, red, heatRed},
        {19, red, heatRed},  {20, magenta, heatRed}, {21, magenta, magenta},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(rogueAscensionBandColor(c.level), c.ascension);
        EXPECT_EQ(rogueHeatBandColor(c.level), c.heat);
    }
}

TEST(RogueBadges, TheConfigurationNamesThem) {
    EXPECT_EQ(rogueBadgesOf(nullptr).ascension, 0);
    EXPECT_EQ(rogueBadgesOf(nullptr).heat, 0);
    rogue::RogueEncounterConfig c;
    c.HeatMods.Level = 21;
    // Heat alone is set, so the absent ascension part has to read as 0 and not as an error.
    EXPECT_EQ(rogueBadgesOf(&c).ascension, 0);
    EXPECT_EQ(rogueBadgesOf(&c).heat, 21);
    c.AscensionMods.emplace();
    c.AscensionMods->Level = 12;
    c.AscensionMods->TierName = "Veteran";
    EXPECT_EQ(rogueBadgesOf(&c).ascension, 12);
    EXPECT_EQ(rogueBadgesOf(&c).tierName, "Veteran");
}

}  // namespace
}  // namespace hw::gameplay::hud
