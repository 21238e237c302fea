#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
#include <unistd.h>

#include "fork/drovik/keys.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/challenges.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/gameplay/ariadraw/tower_preview_draw.hpp"
#include "internal/scenes/stageselect/armory/evolution.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

// The TOWERS and HEROES pages and the skills panel over a real save manager.

namespace hw::stageselect {
namespace {

using namespace testing;

constexpr int progressionTestW = 1920, progressionTestH = 1080;

int64_t fixedClock() { return 1234567; }

std::shared_ptr<save::Manager> memoryProfile(const std::string& dir = "") {
    save::Manager::Options o;
    o.Ledgers = save::NewContentLedgerNormalizers();
    std::shared_ptr<save::Manager> m = save::Manager::newManagerWithDir(dir, dir.empty(), o);
    m->LoadProfileFixture(save::defaultPlayerData());
    return m;
}

class Progression : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        profile = memoryProfile();
        useProfile();
    }
    void useProfile() {
        view = std::make_unique<saveView>(profile);
        for (int64_t l = 1; l <= 4; ++l) profile->CompleteLevel(l, 1000);
        hub->SetSaveManager(view.get());
        hubTestAccess::towers(*hub).demoClock = &fixedClock;
        hubTestAccess::towers(*hub).clickClock = [this] { return now; };
        input.x = input.y = -100;
    }
    // The ARMORY grid, then one of its cards, with the drill run out.
    void openArmoryCard(int card) {
        hub->OnEnter();
        hub->activateSidebarGroup(GroupArsenal);
        key(44 + card);
        tick(13);
    }
    // A left press at a point (released on the next tick).
    void tap(double x, double y) {
        input.x = x, input.y = y;
        input.left = input.leftPressed = true;
        tick();
        input.left = false, input.leftReleased = true;
        tick();
    }
    void tapNode(int node) {
        const auto& n = A::tree(*hub).Nodes[size_t(node)];
        tap(n.X + n.W / 2, n.Y + n.H / 2);
    }
    using A = hubTestAccess;
    std::shared_ptr<save::Manager> profile;
    std::unique_ptr<saveView> view;
    std::chrono::steady_clock::time_point now{};
};

// ---- Stat texts ----

TEST(SkillStats, TheWorkedExample) {
    data::Init();
    data::TowerDef d;
    d.Damage = 10, d.Range = 150, d.FireRate = 1.5;
    skillBonusTotals t;
    t.DamageMult = 1.2;
    EXPECT_EQ(formatSkillStats(d, 10, 150, 1.5, t), "DMG: 12 (+20%)    RNG: 150    RATE: 1.5    DPS: 18.0 (+20%)");
}

TEST(SkillStats, EdgeCases) {
    data::Init();
    data::TowerDef d;
    d.Damage = 10, d.Range = 100, d.FireRate = 1;
    struct row {
        const char* name;
        skillBonusTotals t;
        std::string want;
    };
    skillBonusTotals ap, crit, proj, dps;
    ap.ArmorPiercing = 1, ap.ArmorShred = 2.5;
    crit.CritChance = 0.1;
    proj.ProjectileSpeedMult = 0.9;
    dps.DamageMult = 1.004;
    const row rows[] = {
        {"armor", ap, "DMG: 10    RNG: 100    RATE: 1.0    DPS: 10.0    AP: 100%    SHRED: 2.5/hit"},
        {"crit", crit, "DMG: 10    RNG: 100    RATE: 1.0    DPS: 10.0    CRIT: 10% (2.0x)"},
        {"projectile", proj, "DMG: 10    RNG: 100    RATE: 1.0    DPS: 10.0    PROJ SPD: -10%"},
        {"dps within half a per cent", dps, "DMG: 10 (+0%)    RNG: 100    RATE: 1.0    DPS: 10.0"},
    };
    for (const auto& r : rows) EXPECT_EQ(formatSkillStats(d, 10, 100, 1, r.t), r.want) << r.name;
}

// The stats bar and the preview bar read their chips from these values; the
// DPS chip rounds the product of the damage and rate chips' values.
TEST(SkillStats, ChipValuesAtHalfBoundaries) {
    struct row {
        double damage, fireRate, damageMult, fireRateMult;
        const char *dmg, *rate, *dps;
    };
    const row rows[] = {
        {50, 1.2, 1.5, 1.15, "75", "1.4", "103"},  // 75 x 1.38 lies just below 103.5
        {62.5, 1.2, 1.5, 1.15, "94", "1.4", "129"},
        {23, 3, 1.5, 1, "34", "3.0", "104"},  // exactly 103.5: ties go to even
        {41, 2.5, 1, 1, "41", "2.5", "102"},  // exactly 102.5
        {10, 0.25, 1.25, 1, "12", "0.2", "3"},  // 12.5 and 0.25 tie to even, 3.125 does not
    };
    for (const row& r : rows) {
        data::TowerDef d;
        d.Damage = r.damage, d.FireRate = r.fireRate;
        skillBonusTotals t;
        t.DamageMult = r.damageMult, t.FireRateMult = r.fireRateMult;
        const skillChipValues v = skillChipValuesOf(d, t);
        std::string dmg, rate, dps;
        appendFixed(dmg, v.Damage, 0);
        appendFixed(rate, v.FireRate, 1);
        appendFixed(dps, v.DPS, 0);
        EXPECT_EQ(dmg, r.dmg) << r.damage << " x " << r.damageMult;
        EXPECT_EQ(rate, r.rate) << r.fireRate << " x " << r.fireRateMult;
        EXPECT_EQ(dps, r.dps) << r.damage << " x " << r.damageMult << " x " << r.fireRate << " x " << r.fireRateMult;
    }
}

TEST(SkillStats, TotalsFollowTheModeRule) {
    data::Init();
    std::vector<std::string> ids = {"pulse_dmg_4", "pulse_spd_4", "pulse_util_4"};
    auto std = calculateAllSkillBonuses(ids, "");
    EXPECT_EQ(std.BurstCount, 2);
    EXPECT_DOUBLE_EQ(std.FireRateMult, 1.0) << "a mode's own factors wait for the mode";
    auto oc = calculateAllSkillBonuses(ids, "overclock");
    EXPECT_DOUBLE_EQ(oc.FireRateMult, 2.0);
    EXPECT_DOUBLE_EQ(oc.DamageMult, 0.85);
    EXPECT_DOUBLE_EQ(calculateAllSkillBonuses(std::vector<std::string>{"no_such"}, "").CritMultiplier, 2.0);
}

// The game's stat texts for every tree, dumped with the tables they come
// from, and read independently by a Python script.
TEST(SkillStats, PythonReadsTheSameTexts) {
    data::Init();
    auto dir = std::filesystem::temp_directory_path() / ("hw_skillstats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "cases.json");
    out << "[";
    bool first = true;
    auto esc = [](std::string_view s) {
        std::string o;
        for (char c : s) {
            if (c == '"' || c == '\\') o += '\\';
            o += c;
        }
        return o;
    };
    for (const auto& tower : data::TowerOrder()) {
        const data::TowerDef* def = data::GetTower(tower);
        const auto& tree = data::GetSkillsForTower(tower);
        std::vector<std::string> modes = {""};
        for (const auto* s : tree) {
            if (s->IsAlternateMode) modes.push_back(s->ModeID);
        }
        for (size_t k = 0; k <= tree.size(); ++k) {
            std::vector<std::string> ids;
            for (size_t i = 0; i < k; ++i) ids.push_back(tree[i]->ID);
            for (const auto& mode : modes) {
                std::string text = formatSkillStats(*def, def->Damage, def->Range, def->FireRate,
                                                    calculateAllSkillBonuses(ids, mode));
                out << (first ? "" : ",") << "{\"tower\":\"" << tower << "\",\"k\":" << k << ",\"mode\":\"" << mode
                    << "\",\"text\":\"" << esc(text) << "\"}";
                first = false;
            }
        }
    }
    out << "]";
    out.close();
    std::ofstream tables(dir / "tables.json");
    tables.precision(17);
    tables << "{\"towers\":{";
    first = true;
    for (const auto& tower : data::TowerOrder()) {
        const auto* d = data::GetTower(tower);
        tables << (first ? "" : ",") << "\"" << tower << "\":{\"Damage\":" << d->Damage << ",\"Range\":" << d->Range
               << ",\"FireRate\":" << d->FireRate << ",\"SplashRadius\":" << d->SplashRadius
               << ",\"SlowAmount\":" << d->SlowAmount << ",\"SlowDuration\":" << d->SlowDuration
               << ",\"PoisonDamage\":" << d->PoisonDamage << ",\"PoisonDuration\":" << d->PoisonDuration
               << ",\"skills\":[";
        bool f2 = true;
        for (const auto* s : data::GetSkillsForTower(tower)) {
            tables << (f2 ? "" : ",") << "{\"ID\":\"" << s->ID << "\",\"DamageMult\":" << s->DamageMult
                   << ",\"RangeMult\":" << s->RangeMult << ",\"FireRateMult\":" << s->FireRateMult
                   << ",\"SplashMult\":" << s->SplashMult << ",\"SlowAmountMult\":" << s->SlowAmountMult
                   << ",\"SlowDurationMult\":" << s->SlowDurationMult << ",\"PoisonDamageMult\":" << s->PoisonDamageMult
                   << ",\"PoisonDurationMult\":" << s->PoisonDurationMult
                   << ",\"ProjectileSpeedMult\":" << s->ProjectileSpeedMult << ",\"Pierce\":" << s->Pierce
                   << ",\"ChainCount\":" << s->ChainCount << ",\"CritChance\":" << s->CritChance
                   << ",\"CritMultiplier\":" << s->CritMultiplier << ",\"BurstCount\":" << s->BurstCount
                   << ",\"BurstDamageMult\":" << s->BurstDamageMult
                   << ",\"CanTargetPoisoned\":" << (s->CanTargetPoisoned ? "true" : "false")
                   << ",\"ExecuteThreshold\":" << s->ExecuteThreshold << ",\"ArmorPiercing\":" << s->ArmorPiercing
                   << ",\"ArmorShred\":" << s->ArmorShred
                   << ",\"IsAlternateMode\":" << (s->IsAlternateMode ? "true" : "false") << ",\"ModeID\":\""
                   << s->ModeID << "\",\"ModeDamageMult\":" << s->ModeDamageMult
                   << ",\"ModeRangeMult\":" << s->ModeRangeMult << ",\"ModeFireRateMult\":" << s->ModeFireRateMult
                   << ",\"ModeSplashMult\":" << s->ModeSplashMult << ",\"ModeSlowAmountMult\":" << s->ModeSlowAmountMult
                   << "}";
            f2 = false;
        }
        tables << "]}";
        first = false;
    }
    tables << "}}";
    tables.close();
    std::string cmd = std::string("python3 ") + HW_SKILL_STATS_PY + " " + (dir / "tables.json").string() + " " +
                      (dir / "cases.json").string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) said += buf;
    int rc = ::pclose(p);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(rc, 0) << said;
    EXPECT_NE(said.find("cases agree"), std::string::npos) << said;
}


// ---- The skills panel ----

TEST_F(Progression, ClicksBuyAndRefundAndCancelStepsBack) {
    profile->AddCrystals(1000);
    profile->UnlockTower("pulse");
    openArmoryCard(0);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabTowers);
    press(ActionConfirm);  // the first tower, pulse
    ASSERT_TRUE(hubTestAccess::pages(*hub).skillsTab.isOpen());
    EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.tower(), "pulse");
    int64_t before = profile->GetCrystals();
    tapNode(0);
    EXPECT_TRUE(profile->IsSkillUnlocked("pulse", "pulse_dmg_1"));
    EXPECT_EQ(profile->GetCrystals(), before - 50);
    tapNode(1);
    EXPECT_TRUE(profile->IsSkillUnlocked("pulse", "pulse_dmg_2"));
    tapNode(0);  // owned: refunds it and the tier above
    EXPECT_FALSE(profile->IsSkillUnlocked("pulse", "pulse_dmg_1"));
    EXPECT_FALSE(profile->IsSkillUnlocked("pulse", "pulse_dmg_2"));
    EXPECT_EQ(profile->GetCrystals(), before);
    press(ActionCancel);
    EXPECT_TRUE(hubTestAccess::pages(*hub).skillsTab.isOpen()) << "the first cancel only drops the selection";
    EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.selectedNode(), -1);
    press(ActionCancel);
    EXPECT_FALSE(hubTestAccess::pages(*hub).skillsTab.isOpen());
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabTowers) << "the cancel that closed the panel leaves the page alone";
}

// With the pad's cursor shown its confirm is a tap: it buys the node under
// the cursor once, and does not refund it in the same press.
TEST_F(Progression, APadConfirmOverTheCursorActsOnce) {
    profile->AddCrystals(1000);
    profile->UnlockTower("pulse");
    openArmoryCard(0);
    press(ActionConfirm);
    ASSERT_TRUE(hubTestAccess::pages(*hub).skillsTab.isOpen());
    auto gp = input::NewGamepad(progressionTestW, progressionTestH);
    input::Gamepad& pad = *gp;
    pad.Connected = pad.CursorActive = true;
    const auto& n = A::tree(*hub).Nodes[0];
    pad.CursorX = n.X + n.W / 2, pad.CursorY = n.Y + n.H / 2;
    hub->SetGamepad(&pad);
    A::skillNode(*hub) = 0;
    pad.Confirm = true;
    press(ActionConfirm);
    pad.Confirm = false;
    EXPECT_TRUE(profile->IsSkillUnlocked("pulse", "pulse_dmg_1"));
    hub->SetGamepad(nullptr);
}

// A pad confirm whose tap at the cursor hits nothing acts once, on what is
// selected: the tower's skills open, the hero is chosen, the node is bought.
TEST_F(Progression, APadConfirmOverNothingActsOnTheSelection) {
    profile->AddCrystals(1000);
    profile->UnlockTower("pulse");
    auto gp = input::NewGamepad(progressionTestW, progressionTestH);
    input::Gamepad& pad = *gp;
    pad.Connected = pad.CursorActive = true;
    hub->SetGamepad(&pad);
    auto padConfirmAt = [&](double x, double y) {
        pad.CursorX = x, pad.CursorY = y;
        pad.Confirm = true;
        press(ActionConfirm);
        pad.Confirm = false;
    };
    {
        SCOPED_TRACE("towers");
        openArmoryCard(0);
        A::selectedTower(*hub) = 0;
        padConfirmAt(progressionTestW - 6, hubTestAccess::ListTop(*hub) + 6);
        EXPECT_TRUE(hubTestAccess::pages(*hub).skillsTab.isOpen());
    }
    {
        SCOPED_TRACE("skills");
        A::skillNode(*hub) = 0;
        const auto& t = A::tree(*hub);
        padConfirmAt(t.PanelX + t.PanelW - 4, t.PanelY + t.PanelH / 2);
        EXPECT_TRUE(profile->IsSkillUnlocked("pulse", "pulse_dmg_1"));
        EXPECT_EQ(A::skillNode(*hub), 0);
        hubTestAccess::pages(*hub).skillsTab.close();
    }
    {
        SCOPED_TRACE("heroes");
        openArmoryCard(2);
        A::selectedHero(*hub) = 1;
        padConfirmAt(progressionTestW - 6, hubTestAccess::ListTop(*hub) + 6);
        EXPECT_EQ(profile->GetSelectedHero(), hubHeroIDs[1]);
    }
    {
        // Over a card the confirm saves the selected hero, then its tap selects the card.
        SCOPED_TRACE("heroes, over a card");
        A::selectedHero(*hub) = 2;
        const UIRect pane = heroesPage::listBounds(hub->pageHub());
        const double H = heroesPage::cardHeight();
        padConfirmAt(heroesPage::cardX(hub->pageHub()) + 10, pane.Y + 4 + 3 * (H + 4) + H / 2);
        EXPECT_EQ(profile->GetSelectedHero(), hubHeroIDs[2]);
        EXPECT_EQ(A::selectedHero(*hub), 3);
    }
    hub->SetGamepad(nullptr);
}

// The DISCOVERED SYNERGIES rows leave the box's foot to the EVOLUTIONS
// control (44 high on the desktop at 100 %): at least one row, at most one
// per synergy.
TEST(TowerPreviewSynergies, RowsLeaveTheFootToTheEvolutionsControl) {
    restoreDesktopLayout();
    ui::SetUIScalePercent(100);
    ASSERT_DOUBLE_EQ(evolutionEntryControlHeight(), 44);
    struct Case {
        double h;
        int discovered, rows;
    };
    const Case cases[] = {{400, 11, 8}, {400, 3, 3}, {130, 5, 1}, {60, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        EXPECT_EQ(towersPage::synergyRows(c.h, c.discovered), c.rows);
    }
}

// A tower card scrolled partly under the list's top is drawn and selected by
// a tap on what shows; its SKILLS button, not drawn while cut, opens nothing.
TEST_F(Progression, ATowerCardPartlyOutTakesTapsButNotItsCutSkillsButton) {
    openArmoryCard(0);
    A::selectedTower(*hub) = 3;
    const double h = towersPage::getActualTowerCardHeight(), T = hubTestAccess::ListTop(*hub);
    hubTestAccess::scroll(*hub) = h / 2;  // the first card from T - h/2 to T + h/2
    tick();
    const UIRect c = towersPage::cardBounds(hub->pageHub(), 0);
    ASSERT_LT(c.Y, T);
    click(c.X + c.W - 30, c.Y + h / 2 + 8);  // where its SKILLS button lies
    EXPECT_EQ(A::selectedTower(*hub), 0);
    EXPECT_FALSE(hubTestAccess::pages(*hub).skillsTab.isOpen());
}

TEST_F(Progression, SelectionMovesThroughTheTree) {
    hub->OnEnter();
    hubTestAccess::pages(*hub).skillsTab.open("pulse");
    struct step {
        int from, dx, dy, want;
    };
    const step steps[] = {{-1, 1, 0, 0}, {0, 0, -1, 12}, {3, 0, 1, 12}, {12, 0, -1, 7}, {12, 0, 1, 4},
                          {12, 1, 0, 12}, {0, -1, 0, 8}, {9, 1, 0, 1}, {5, 0, 1, 6}};
    for (const auto& s : steps) {
        A::skillNode(*hub) = s.from;
        hubTestAccess::pages(*hub).skillsTab.moveSelection(s.dx, s.dy);
        EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.selectedNode(), s.want)
            << s.from << " by " << s.dx << "," << s.dy;
    }
}

TEST_F(Progression, MCyclesTheOwnedModesAndChipsPickThem) {
    profile->AddCrystals(5000);
    profile->UnlockTower("pulse");
    for (auto id : {"pulse_util_1", "pulse_util_2", "pulse_util_3", "pulse_util_4", "pulse_spd_1", "pulse_spd_2",
                    "pulse_spd_3", "pulse_spd_4"})
        ASSERT_TRUE(profile->UnlockSkill("pulse", id)) << id;
    hub->OnEnter();
    hubTestAccess::pages(*hub).skillsTab.open("pulse");
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        key(int(drovik::KeyM));
        seen.push_back(profile->GetActiveMode("pulse"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"sniper", "overclock", ""}));
    auto row = previewModeRowLayout(&A::tree(*hub), 3);
    ASSERT_TRUE(row.ok);
    auto c = row.chip(2);
    tap(c.X + c.W / 2, c.Y + c.H / 2);
    EXPECT_EQ(profile->GetActiveMode("pulse"), "overclock");
    tapNode(7);  // the owned sniper mode node switches to it
    EXPECT_EQ(profile->GetActiveMode("pulse"), "sniper");
}

// ---- TOWERS ----

TEST_F(Progression, TheMissileWaitsForAFlyingEnemyAndTheNextEntry) {
    hub->OnEnter();
    auto ids = hubTestAccess::pages(*hub).towersTab.visibleTowers(hub->pageHub());
    ASSERT_EQ(ids.size(), 20u);
    EXPECT_EQ(ids[3], "rapid");
    EXPECT_EQ(ids[4], "slowing");
    for (const auto& [id, e] : data::EnemyDefs()) {
        if (e->IsFlying) {
            profile->MarkEnemySeen(id);
            break;
        }
    }
    EXPECT_EQ(hubTestAccess::pages(*hub).towersTab.visibleTowers(hub->pageHub()).size(), 20u);
    hub->OnEnter();
    EXPECT_EQ(hubTestAccess::pages(*hub).towersTab.visibleTowers(hub->pageHub()).size(), 21u);
}

TEST_F(Progression, UpAndDownWrapAndTheListFollows) {
    openArmoryCard(0);
    press(ActionNavUp);
    EXPECT_EQ(hubTestAccess::pages(*hub).towersTab.selected(), 19);
    UIRect last = towersPage::cardBounds(hub->pageHub(), 19);
    EXPECT_LE(last.Y + last.H, hubTestAccess::ListTop(*hub) + hub->getLevelListHeight() + 0.01);
    press(ActionNavDown);
    EXPECT_EQ(hubTestAccess::pages(*hub).towersTab.selected(), 0);
    EXPECT_EQ(hubTestAccess::ScrollOffset(*hub), 0);
}

TEST_F(Progression, ADoubleClickUnderFourTenthsOfASecondOpensTheTree) {
    openArmoryCard(0);
    UIRect c = towersPage::cardBounds(hub->pageHub(), 2);
    tap(c.X + 40, c.Y + 10);
    now += std::chrono::milliseconds(400);
    tap(c.X + 40, c.Y + 10);
    EXPECT_EQ(hubTestAccess::pages(*hub).towersTab.selected(), 2);
    EXPECT_FALSE(hubTestAccess::pages(*hub).skillsTab.isOpen()) << "0.4 s is too slow";
    now += std::chrono::milliseconds(390);
    tap(c.X + 40, c.Y + c.H + 2);  // the gap under a card is the card's
    EXPECT_TRUE(hubTestAccess::pages(*hub).skillsTab.isOpen());
    EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.tower(), "beam");
}

// ---- HEROES ----

TEST_F(Progression, SelectSavesTheHeroAndTryAllStartsTheShowcase) {
    openArmoryCard(2);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabHeroes);
    press(ActionNavDown);
    press(ActionConfirm);
    EXPECT_EQ(profile->GetSelectedHero(), "hero_adagio");
    UIRect b = hubTestAccess::pages(*hub).heroesTab.tryAllButton(hub->pageHub());
    tap(b.X + 10, b.Y + 10);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 1", "mode 14", "difficulty 1"}));
}

// The left stick steps the HEROES and TOWERS lists at once, again after the
// initial delay, then at the repeat rate; only while the pad's cursor shows.
TEST_F(Progression, LeftStickStepsWithRepeatDelays) {
    auto gp = input::NewGamepad(progressionTestW, progressionTestH);
    input::Gamepad& pad = *gp;
    hub->SetGamepad(&pad);
    struct Case {
        const char* name;
        int card;
        int& (*field)(Scene&);
    };
    const Case cases[] = {{"towers", 0, A::selectedTower}, {"heroes", 2, A::selectedHero}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pad.Connected = true, pad.CursorActive = false;
        pad.CursorX = pad.CursorY = -100;
        openArmoryCard(c.card);
        c.field(*hub) = 0;
        pad.LeftY = 0.9;
        tick(10);
        EXPECT_EQ(c.field(*hub), 0) << "no cursor, no stick";
        pad.CursorActive = true;
        tick(20);  // one step at once, none within the 0.4 s delay
        EXPECT_EQ(c.field(*hub), 1);
        tick(10);  // the delay runs out
        EXPECT_EQ(c.field(*hub), 2);
        tick(16);  // two repeats of 0.125 s
        EXPECT_EQ(c.field(*hub), 4);
        pad.LeftY = 0;
        tick();
        pad.LeftY = -0.9;  // released and pushed up: one step at once
        tick();
        EXPECT_EQ(c.field(*hub), 3);
        pad.LeftY = 0;
        tick();
    }
    hub->SetGamepad(nullptr);
}

// TUTORIAL starts the hero's trial: a challenge, mode 13, on the trial's map.
TEST_F(Progression, TutorialStartsTheHerosTrialInModeThirteen) {
    openArmoryCard(2);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabHeroes);
    auto trial = data::HeroChallengeForHero("hero_overture");
    ASSERT_TRUE(trial.has_value());
    UIRect b = heroesPage::actionButton(hub->computeDesktopTwoPaneLayout(620).preview, 2);
    tap(b.X + b.W / 2, b.Y + b.H / 2);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level " + std::to_string(trial->UsesLevelMap), "mode 13",
                                                     "difficulty 1", "challenge " + trial->ID}));
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
}

// On a screen too short for the list, the button scrolls into view.
TEST_F(Progression, TryAllHeroesCanBeScrolledToOnAShortScreen) {
    game::Layout().ScreenHeight = 600;
    openArmoryCard(2);
    UIRect pane = heroesPage::listBounds(hub->pageHub());
    for (int i = 0; i < 40; ++i) {
        input.wheel = -1;
        tick();
    }
    UIRect b = hubTestAccess::pages(*hub).heroesTab.tryAllButton(hub->pageHub());
    EXPECT_LE(b.Y + b.H, pane.Y + pane.H + 0.01);
    game::InitLayout();
}

// ---- The written profile, read by Python ----

// The value of a key of the profile file as Python's json module reads it
// (searched at any depth), printed as JSON.
std::string pythonReads(const std::string& file, const std::string& key) {
    std::string cmd = "python3 -c \"import json,sys\n"
                      "def find(d, k):\n"
                      "    if isinstance(d, dict):\n"
                      "        if k in d: return d[k]\n"
                      "        for v in d.values():\n"
                      "            r = find(v, k)\n"
                      "            if r is not None: return r\n"
                      "    return None\n"
                      "print(json.dumps(find(json.load(open(sys.argv[1])), sys.argv[2]), sort_keys=True))\" " +
                      file + " " + key + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return "popen failed";
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    ::pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST_F(Progression, BuyingRefundingAndSelectingReachTheSavedProfile) {
    auto dir = std::filesystem::temp_directory_path() / ("hw_hub_progress_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        profile = save::Manager::newManagerWithDir(dir.string(), false, o);
        ASSERT_TRUE(profile->LoadProfile(0));
        useProfile();
        profile->AddCrystals(2000);
        profile->UnlockTower("pulse");
        int64_t start = profile->GetCrystals();
        std::string file = profile->ProfilePath(0);
        auto written = [&](const std::string& key) {
            profile->FlushNow();
            return pythonReads(file, key);
        };
        openArmoryCard(0);
        press(ActionConfirm);
        ASSERT_TRUE(hubTestAccess::pages(*hub).skillsTab.isOpen());
        for (int node : {4, 5, 6, 7}) tapNode(node);  // the utility path, up to its sniper mode
        EXPECT_EQ(written("unlocked_skills"),
                  "{\"pulse\": [\"pulse_util_1\", \"pulse_util_2\", \"pulse_util_3\", \"pulse_util_4\"]}");
        EXPECT_EQ(written("crystals"), std::to_string(start - 50 - 100 - 200 - 400));
        tapNode(7);  // owned mode node: switched on
        EXPECT_EQ(written("active_modes"), "{\"pulse\": \"sniper\"}");
        press(ActionConfirm);  // the selected owned node: refunded, and its mode with it
        EXPECT_EQ(written("unlocked_skills"), "{\"pulse\": [\"pulse_util_1\", \"pulse_util_2\", \"pulse_util_3\"]}");
        EXPECT_NE(written("active_modes"), "{\"pulse\": \"sniper\"}");
        EXPECT_EQ(written("crystals"), std::to_string(start - 350));
        press(ActionCancel);
        press(ActionCancel);
        ASSERT_FALSE(hubTestAccess::pages(*hub).skillsTab.isOpen());

        hub->activateSubTabInternal(TabHeroes, -1, "HEROES", true);
        press(ActionNavDown);
        press(ActionNavDown);
        press(ActionConfirm);
        EXPECT_EQ(written("selected_hero"), "\"hero_staccato\"");
        hub->SetSaveManager(nullptr);
        view.reset();
        profile.reset();
    }
    std::filesystem::remove_all(dir);
}

// ---- Pictures at 1920 by 1080 (HW_UPDATE_GOLDEN=1 rewrites them) ----

class ProgressionPicture : public Progression {
public:
    void SetUp() override {
        Progression::SetUp();
        if (IsSkipped()) return;
        scene = drovik::NewImage(progressionTestW, progressionTestH);
        layer = drovik::NewImage(progressionTestW, progressionTestH);
        finalImg = drovik::NewImage(progressionTestW, progressionTestH);
        ui::PrepareCrispUIResources(layer.get());
        profile->AddCrystals(2400);
        for (auto t : {"pulse", "splash", "beam", "rapid"}) profile->UnlockTower(t);
    }
    void draw() {
        hub->settleForPicture();
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0808, 0x0c0c, 0x1414, 0xffff},
                                         [&] { hub->Draw(scene.get()); });
    }
    void frame() { ASSERT_TRUE(drovik::testgl::frame([&] { draw(); })); }
    void expectPicture(const std::string& name) {
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, drovik::testgl::pixels(finalImg.get()), progressionTestW, progressionTestH,
                                            {rendertesting::golden::Count::Channels, 200});
    }
    uint64_t allocationsOfAWarmFrame() {
        for (int i = 0; i < 8; i++) frame();
        uint64_t n = 1;
        EXPECT_TRUE(drovik::testgl::frame([&] {
            hw::testing::AllocationCounter ac;
            draw();
            n = ac.Count();
        }));
        return n;
    }
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

TEST_F(ProgressionPicture, ArmoryGrid) {
    hub->OnEnter();
    hub->activateSidebarGroup(GroupArsenal);
    tick(20);
    frame();
    expectPicture("armory_grid");
    // The UPGRADES card opens its section grid, each section with its icon.
    openArmoryCard(1);
    ASSERT_TRUE(A::upgradeGrid(*hub));
    frame();
    expectPicture("upgrades_grid");
}

TEST_F(ProgressionPicture, SkillTreeWithTwoOwnedTiersAndItsPopup) {
    for (auto id : {"splash_dmg_1", "splash_dmg_2", "splash_util_1"}) ASSERT_TRUE(profile->UnlockSkill("splash", id));
    hub->OnEnter();
    hubTestAccess::pages(*hub).skillsTab.open("splash");
    A::skillNode(*hub) = 2;  // the next damage tier, affordable
    frame();
    expectPicture("skills_splash_popup");
}

// The skill tree's panel, which shows its own crystal count and BACK, cuts
// nothing of the hub drawn under it: not the sidebar's count, nor the footer.
TEST_F(ProgressionPicture, TheSkillTreeCutsNoHubTextUnderIt) {
    hub->OnEnter();
    hubTestAccess::pages(*hub).skillsTab.open("splash");
    const std::string count = "covered \"" + std::to_string(profile->GetCrystals()) + "\"";
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (const std::string& f : layoutFindings(w, h, nullptr, ui::LayoutCheck::Eyes)) {
            EXPECT_FALSE(f.starts_with(count)) << w << ": " << f;
            EXPECT_FALSE(f.starts_with("covered \"[ESC] Back")) << w << ": " << f;
        }
}

// A fresh tree's locked nodes read as locked lines do, at 2:1 on their face
// (their tags, descriptions and REQUIRES TIER lines as much as their names),
// and the open nodes' STAT tags at 3:1.
TEST_F(ProgressionPicture, TheSkillTreesLockedNodesReadAsLocked) {
    hub->OnEnter();
    hubTestAccess::pages(*hub).skillsTab.open("splash");
    size_t locked = 0;
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        ui::LayoutCheck check{ui::LayoutCheck::Eyes};
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
            hub->settleForPicture();
            hub->Draw(img);
        });
        for (const auto& t : check.Texts()) locked += t.muted && t.text.starts_with("REQUIRES TIER");
        for (const ui::LayoutFinding& f : check.Report())
            EXPECT_NE(f.What, ui::LayoutFinding::Contrast) << w << ": \"" << f.Text << "\" " << f.Other;
    }
    EXPECT_GT(locked, 0u);
}

// Above 100 % a node's description stands below its grown name and its foot
// line inside the card, the stats bar below the grown tower name and the
// targeting line above its bar: no text of the tree runs into another, out of
// its card or under a bar (the stats bar sets each value 3 after its label, at
// every scale).
TEST_F(ProgressionPicture, TheSkillTreesLinesKeepApartAbove100) {
    for (auto id : {"splash_dmg_1", "splash_dmg_2", "splash_util_1"}) ASSERT_TRUE(profile->UnlockSkill("splash", id));
    hub->OnEnter();
    hubTestAccess::pages(*hub).skillsTab.open("splash");
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    ui::SetUIScalePercent(150);
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (const std::string& f : layoutFindings(w, h, nullptr, ui::LayoutCheck::Player)) {
            if (f.ends_with(":\"")) continue;
            EXPECT_FALSE(f.starts_with("overlap") || f.starts_with("overflow") || f.starts_with("covered"))
                << w << ": " << f;
        }
}

TEST_F(ProgressionPicture, ATowerWithModeChips) {
    profile->AddCrystals(3000);
    for (auto id : {"pulse_util_1", "pulse_util_2", "pulse_util_3", "pulse_util_4", "pulse_spd_1", "pulse_spd_2",
                    "pulse_spd_3", "pulse_spd_4"})
        ASSERT_TRUE(profile->UnlockSkill("pulse", id));
    profile->SetActiveMode("pulse", "overclock");
    openArmoryCard(0);
    press(ActionConfirm);  // over the TOWERS page
    frame();
    expectPicture("skills_pulse_modes");
    EXPECT_EQ(allocationsOfAWarmFrame(), 0u);
}

TEST_F(ProgressionPicture, TowersWithTheDemoAfter120Ticks) {
    openArmoryCard(0);
    A::selectedTower(*hub) = 2;  // beam
    tick(120);
    ASSERT_NE(hubTestAccess::pages(*hub).towersTab.demo(), nullptr);
    frame();
    expectPicture("towers_demo");
    EXPECT_EQ(allocationsOfAWarmFrame(), 0u);
    // At 150 % the demo stays inside its box.
    ui::SetUIScalePercent(150);
    A::selectedTower(*hub) = 0;  // pulse: a range ring wider than the box
    tick(120);
    frame();
    expectPicture("towers_demo_150");
    ui::SetUIScalePercent(100);
}

// The hero profile's rows keep their places at 100 % and each clears the
// text above it at a larger text scale.
TEST(HeroProfileRows, EachRowClearsTheTextAboveIt) {
    for (int percent : {100, 125, 150, 200}) {
        SCOPED_TRACE(percent);
        ui::SetUIScalePercent(percent);
        const heroProfileRows r = heroProfileRowsAtTextScale();
        EXPECT_GE(r.level, r.title + ui::TextHeight(16));
        EXPECT_GE(r.bar, r.level + ui::TextHeight(13) + 2) << "the LEVEL line runs into its bar";
        EXPECT_GE(r.xp, r.bar + 12 + 2);
        EXPECT_GE(r.sections, r.xp + ui::TextHeight(11));
        if (percent == 100) {
            const heroProfileRows fixed;
            EXPECT_EQ(std::tie(r.level, r.bar, r.xp, r.sections), std::tie(fixed.level, fixed.bar, fixed.xp, fixed.sections));
        }
    }
    ui::SetUIScalePercent(100);
}

// Whatever a tower's range, its demo (the range ring, the glows) draws
// nothing outside the demo's box: the frame there is the one without a demo.
TEST_F(ProgressionPicture, TheDemoStaysInItsBoxAtEitherScale) {
    openArmoryCard(0);
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        for (int i = 0; i < int(hubTestAccess::pages(*hub).towersTab.visibleTowers(hub->pageHub()).size()); ++i) {
            A::selectedTower(*hub) = i;
            tick(60);
            ASSERT_NE(hubTestAccess::pages(*hub).towersTab.demo(), nullptr);
            frame();
            frame();
            auto with = drovik::testgl::pixels(finalImg.get());
            A::dropTowerDemo(*hub);
            frame();
            auto without = drovik::testgl::pixels(finalImg.get());
            const UIRect box = towersPage::desktopPreviewLayout(hub->pageHub()).Demo;
            int outside = 0;
            for (int y = 0; y < progressionTestH; ++y)
                for (int x = 0; x < progressionTestW; ++x) {
                    // The box with its outline's outer pixel.
                    if (x >= std::floor(box.X) - 1 && x <= std::ceil(box.X + box.W) && y >= std::floor(box.Y) - 1 &&
                        y <= std::ceil(box.Y + box.H))
                        continue;
                    size_t p = size_t(y * progressionTestW + x) * 4;
                    for (int c = 0; c < 4; ++c) outside += with[p + c] != without[p + c];
                }
            EXPECT_EQ(outside, 0) << hubTestAccess::pages(*hub).towersTab.visibleTowers(hub->pageHub())[size_t(i)]
                                  << " at " << percent << " %";
        }
    }
    ui::SetUIScalePercent(100);
}

TEST_F(ProgressionPicture, HeroesListAndDetail) {
    profile->AddHeroXP("hero_adagio", 5500);  // level 7 and a part
    profile->SetSelectedHero("hero_overture");
    profile->CompleteChallenge("hero_adagio");  // "TUTORIAL" with its star
    openArmoryCard(2);
    press(ActionNavDown);
    frame();
    expectPicture("heroes");
    // At 150 % the LEVEL line, its bar and the XP line stand apart.
    ui::SetUIScalePercent(150);
    frame();
    expectPicture("heroes_150");
    // In a small window the icon and the rows rise for the perks' grown lines.
    picture("heroes_1280_150", 1280, 720);
    ui::SetUIScalePercent(100);
}

// In the small window the chosen hero's red card and button read at a
// player's contrast (how large they stand is the readable floor's): its
// archetype line on the card, SELECTED on the button.
TEST_F(Progression, TheChosenHerosRedLinesReadOnTheirRedFaces) {
    profile->SetSelectedHero("hero_overture");
    openArmoryCard(2);
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) {
        hub->settleForPicture();
        hub->Draw(img);
    });
    for (std::string_view text : {"SELECTED", "OVERTURE ARCHETYPE"}) {
        EXPECT_TRUE(std::ranges::any_of(check.Texts(), [&](const auto& t) { return t.text == text; })) << text;
        for (const ui::LayoutFinding& f : check.Report())
            if (f.Text == text && f.What != ui::LayoutFinding::Small) ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.Other;
    }
}

// In the reference window the saved hero's card chip is the word and 12.
TEST_F(Progression, TheSavedHerosChipIsItsWordAndTwelveWide) {
    profile->SetSelectedHero("hero_overture");
    openArmoryCard(2);
    ui::LayoutCheck check;
    layoutCheckFrame(check, 1920, 1080, [&](drovik::Image* img) {
        hub->settleForPicture();
        hub->Draw(img);
    });
    const double cardRight = hub->pageHub().contentPanel().X + 620;
    bool seen = false;
    for (const auto& t : check.Texts()) {
        if (t.text != "SELECTED" || t.box.X > cardRight) continue;
        seen = true;
        EXPECT_NEAR(t.container.W, ui::MeasureText("SELECTED", 16).first + 12, 0.01);
    }
    EXPECT_TRUE(seen);
}

// The profile's lines, from UNIQUE MECHANIC down, stand one under another
// with the LEVEL SCALING rows apart as their text grows, and all end above
// the action row with every hero's four perks; at 100 % nothing gives way.
TEST_F(Progression, HeroProfileLinesKeepApartAndAboveTheActionRow) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    profile->AddHeroXP("hero_adagio", 5500);
    openArmoryCard(2);
    std::map<std::pair<int, int>, double> perkLineAt100;  // by window width and hero
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
            for (int hero = 0; hero < heroesPage::heroCount; ++hero) {
                SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << percent << " %, hero " << hero);
                A::selectedHero(*hub) = hero;
                ui::LayoutCheck check;
                game::UIRect pane{}, row{};
                layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                    hub->Draw(img);
                    pane = hub->pageHub().previewPane(620);
                    row = heroesPage::actionButton(pane, 0);
                });
                double top = -1, perkLine = 0;
                for (const auto& t : check.Texts()) {
                    if (t.text == "UNIQUE MECHANIC") top = t.box.Y;
                    if (t.text.find(" \xE2\x80\x94 ") != std::string::npos) perkLine = t.box.H;  // "NAME — what it does"
                }
                ASSERT_GE(top, 0);
                // The perks' lines grow by the scale from what they read at 100 %;
                // in the small window, where they read at the readable floor at
                // 100 %, as far as the panel holds them above the action row.
                ASSERT_GT(perkLine, 0);
                if (percent == 100) {
                    perkLineAt100[std::pair{w, hero}] = perkLine;
                } else {
                    const double was = perkLineAt100[std::pair{w, hero}];
                    EXPECT_GE(perkLine, (w < 1920 ? 1.1 : 1.5) * was - 0.5);
                }
                std::map<double, ui::LayoutRect> lines;  // by top: the lowest bottom of the line
                int perks = 0;
                for (const auto& t : check.Texts()) {
                    if (t.box.Y < top - 0.5 || t.box.Y >= row.Y || t.box.X < pane.X) continue;
                    perks += t.text.find(" PERK") != std::string::npos;
                    auto [it, fresh] = lines.try_emplace(std::round(t.box.Y * 2) / 2, t.box);
                    if (!fresh) it->second.H = std::max(it->second.H, t.box.H);
                    EXPECT_LE(t.box.Y + t.box.H, row.Y - 4) << "\"" << t.text << "\" reaches the action row";
                }
                const ui::LayoutRect* above = nullptr;
                for (const auto& [y, line] : lines) {
                    if (above != nullptr) {
                        EXPECT_LE(above->Y + above->H, line.Y + 0.5) << "the line at " << y;
                    }
                    above = &line;
                }
                // Every hero's four perks; the table's caption gives way first,
                // and only in the small window.
                EXPECT_EQ(perks, 4);
                if (percent == 100 || w == 1920) {
                    EXPECT_TRUE(std::any_of(check.Texts().begin(), check.Texts().end(), [](const auto& t) {
                        return t.text.starts_with("LEVEL BONUSES");
                    }));
                }
            }
        }
    }
}

// Above 100 % TRY ALL HEROES and the profile's action row grow with their
// labels: each label whole at its grown size with at least the room about it
// it has at 100 %, and a press on a button's grown part acts.
TEST_F(Progression, TheHeroButtonsGrowWithTheirLabels) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    profile->CompleteChallenge("hero_adagio");  // "TUTORIAL ★", the row's widest label
    openArmoryCard(2);
    press(ActionNavDown);
    const std::string labels[] = {"TRY ALL HEROES", "SELECT", "SKILLS", "TUTORIAL \xE2\x98\x85", "DESELECT"};
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        std::map<std::string, std::pair<double, double>> roomAt100;  // label: the button's width and height past it
        std::map<std::string, double> heightAt100;
        for (int percent : {100, 150}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << percent << " %");
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            game::UIRect buttons[5]{};
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                hub->Draw(img);
                buttons[0] = hubTestAccess::pages(*hub).heroesTab.tryAllButton(hub->pageHub());
                for (int k = 0; k < 4; ++k) buttons[k + 1] = heroesPage::actionButton(hub->pageHub().previewPane(620), k);
            });
            for (int k = 0; k < 5; ++k) {
                const game::UIRect& b = buttons[k];
                const ui::LayoutRect* t = nullptr;
                for (const auto& d : check.Texts())
                    if (d.text == labels[k] && d.box.X >= b.X && d.box.X < b.X + b.W && d.box.Y >= b.Y && d.box.Y < b.Y + b.H)
                        t = &d.box;
                ASSERT_NE(t, nullptr) << labels[k] << " in its button";
                EXPECT_LE(t->X + t->W, b.X + b.W) << labels[k];
                EXPECT_LE(t->Y + t->H, b.Y + b.H) << labels[k];
                const std::pair room{b.W - t->W, b.H - t->H};
                if (percent == 100) {
                    roomAt100[labels[k]] = room, heightAt100[labels[k]] = t->H;
                    continue;
                }
                EXPECT_GE(t->H, 1.5 * heightAt100[labels[k]] - 0.5) << labels[k] << " grows with the scale";
                if (k > 0) {  // TRY ALL HEROES spans the list
                    EXPECT_GE(room.first, roomAt100[labels[k]].first - 0.5) << labels[k] << ": room beside it";
                }
                EXPECT_GE(room.second, roomAt100[labels[k]].second - 0.5) << labels[k] << ": room above and below";
            }
        }
    }
    // At 150 % a press in the grown foot of TRY ALL HEROES starts the showcase.
    ui::SetUIScalePercent(150);
    const game::UIRect b = hubTestAccess::pages(*hub).heroesTab.tryAllButton(hub->pageHub());
    ASSERT_GT(b.H, 42);
    tap(b.X + b.W / 2, b.Y + b.H - 2);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 1", "mode 14", "difficulty 1"}));
}

// With the hub's clock still, two frames of TOWERS differ only inside the
// demo's box.
TEST_F(ProgressionPicture, OnlyTheDemoMovesOnTowers) {
    openArmoryCard(0);
    tick(30);
    frame();  // the shape cache's sprites are made on first use
    frame();
    auto before = drovik::testgl::pixels(finalImg.get());
    UIRect box = towersPage::desktopPreviewLayout(hub->pageHub()).Demo;
    for (int i = 0; i < 45; ++i)
        hubTestAccess::pages(*hub).towersTab.updateDemo(
            hubTestAccess::pages(*hub).towersTab.visibleTowers(hub->pageHub())[0], box);
    frame();
    auto after = drovik::testgl::pixels(finalImg.get());
    int inside = 0, outside = 0, worstOutside = 0;
    for (int y = 0; y < progressionTestH; ++y) {
        for (int x = 0; x < progressionTestW; ++x) {
            size_t i = size_t(y * progressionTestW + x) * 4;
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(before[i + c]) - int(after[i + c])));
            if (d == 0) continue;
            // The demo's glows reach a few pixels over its box's edge.
            bool in = x >= box.X - 12 && x < box.X + box.W + 12 && y >= box.Y - 12 && y < box.Y + box.H + 12;
            if (in) {
                ++inside;
            } else {
                ++outside, worstOutside = std::max(worstOutside, d);
            }
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(worstOutside, 0) << outside << " pixels outside the box changed";
}

}  // namespace
}  // namespace hw::stageselect
