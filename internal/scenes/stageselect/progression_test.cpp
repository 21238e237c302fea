/*
 * Checks the skill stat texts against fixed strings and against a Python script that works from
 * dumped tables. The SkillStats tests run data::Init first, then pass calculateAllSkillBonuses
 * totals, or totals set by hand, to formatSkillStats. The Progression fixture instead builds a hub
 * over a save profile with four levels completed. Its helpers drive that hub by setting the fake
 * input and ticking, so the order of input and ticks matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/gameplay/aria/draw/tower_preview_draw.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

// The TOWERS and HEROES pages and the skills panel over a real save manager.

namespace hw::stageselect {
namespace {

using namespace testing;

constexpr int W = 1920, H = 1080;

// A constant time for the hub's demo clock, so what depends on it does not vary from run to run.
int64_t fixedClock() { return 1234567; }

// Builds a manager and loads the default player data into it, so a test starts from the same
// profile whatever was saved before. An empty dir also turns on the second constructor argument.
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
        // A skip raised in the base SetUp ends that function but not this one, so the rest has to
        // be left out here before it touches a hub that may not exist.
        if (IsSkipped()) return;
        profile = memoryProfile();
        useProfile();
    }
    // Puts the current profile behind the hub. A test that replaces profile has to call this
    // again, since the hub reads through the view built here. The hub is given a plain pointer, so
    // view must stay alive while the hub uses it.
    void useProfile() {
        view = std::make_unique<saveView>(profile);
        for (int64_t l = 1; l <= 4; ++l) profile->CompleteLevel(l, 1000);
        hub->SetSaveManager(view.get());
        hub->towerDemoClock = &fixedClock;
        // Reads the fixture's now at each call, so a test moves click time forward by changing
        // that field.
        hub->towerClickClock = [this] { return now; };
        // Parks the pointer off the screen so that nothing starts out hovered.
        input.x = input.y = -100;
    }
    // The ARMORY grid, then one of its cards, with the drill run out.
    void openArmoryCard(int card) {
        // The hub has to be entered and the group chosen before the key is sent, because the key
        // picks a card from the grid then showing. Card 2 sends key 46.
        hub->OnEnter();
        hub->activateSidebarGroup(GroupArsenal);
        key(44 + card);
        tick(13);
    }
    // A left press at a point (released on the next tick).
    void tap(double x, double y) {
        input.x = x, input.y = y;
        // The press edge and the held button are set together, then the next tick sees the release
        // edge with the button up, which makes one full click.
        input.left = input.leftPressed = true;
        tick();
        input.left = false, input.leftReleased = true;
        tick();
    }
    // Taps the centre of a skill node: one at X 100 with W 40 is hit at x 120. The tree must
    // already be laid out, and node must be a valid index into it.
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
    // Damage is 10 * 1.2 = 12, and DPS is 12 * 1.5 = 18.0 against a base of 15, which gives +20%
    // on both. Range and rate are unchanged and carry no percentage.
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
    // Leaves the multiplier at its default, which the expected text shows as 2.0x. The DPS stays
    // at 10.0, so the crit chance is shown but not counted in it.
    crit.CritChance = 0.1;
    proj.ProjectileSpeedMult = 0.9;
    // A gain of 0.4% rounds to +0%. The damage text still shows that suffix, while the DPS text
    // drops it.
    dps.DamageMult = 1.004;
    const row rows[] = {
        {"armor", ap, "DMG: 10    RNG: 100    RATE: 1.0    DPS: 10.0    AP: 100%    SHRED: 2.5/hit"},
        {"crit", crit, "DMG: 10    RNG: 100    RATE: 1.0    DPS: 10.0    CRIT: 10% (2.0x)"},
        {"projectile", proj, "DMG: 10    RNG: 100    RATE: 1.0    DPS: 10.0    PROJ SPD: -10%"},
        {"dps within half a per cent", dps, "DMG: 10 (+0%)    RNG: 100    RATE: 1.0    DPS: 10.0"},
    };
    for (const auto& r : rows) EXPECT_EQ(formatSkillStats(d, 10, 100, 1, r.t), r.want) << r.name;
}

// With the same three skills, the fire rate factor is 1.0 without a mode and 2.0 under overclock,
// where damage also falls to 0.85. The burst count of 2 applies without any mode.
TEST(SkillStats, TotalsFollowTheModeRule) {
    data::Init();
    std::vector<std::string> ids = {"pulse_dmg_4", "pulse_spd_4", "pulse_util_4"};
    auto std = calculateAllSkillBonuses(ids, "");
    EXPECT_EQ(std.BurstCount, 2);
    EXPECT_DOUBLE_EQ(std.FireRateMult, 1.0) << "a mode's own factors wait for the mode";
    auto oc = calculateAllSkillBonuses(ids, "overclock");
    EXPECT_DOUBLE_EQ(oc.FireRateMult, 2.0);
    EXPECT_DOUBLE_EQ(oc.DamageMult, 0.85);
    // An id that is in no tree leaves the crit multiplier at its default of 2.0.
    EXPECT_DOUBLE_EQ(calculateAllSkillBonuses(std::vector<std::string>{"no_such"}, "").CritMultiplier, 2.0);
}

// The game's stat texts for every tree, dumped with the tables they come
// from, and read independently by a Python script.
TEST(SkillStats, PythonReadsTheSameTexts) {
    data::Init();
    // The process id keeps test runs going on at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("hw_skillstats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "cases.json");
    out << "[";
    bool first = true;
    auto esc = [](std::string_view s) {
        std::string o;
        for (char c : s) {
            // A bare quote would end the JSON string early and a bare backslash would start an
            // escape, so both get a backslash in front.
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
        // Takes the first k skills in tree order, from none to the whole tree, each with no mode
        // and with every mode the tree has. A tree of 5 skills with one mode gives 6 * 2 = 12
        // cases, some of them naming a mode whose skill is not yet in the list.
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
    // Closing flushes the file, which must be complete before the script opens it.
    out.close();
    std::ofstream tables(dir / "tables.json");
    // 17 significant digits let a double be read back exactly; the default of 6 could make the
    // script's results differ from the game's.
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
    // Folding stderr into the pipe puts a Python traceback into the failure message.
    std::string cmd = std::string("python3 ") + HW_SKILL_STATS_PY + " " + (dir / "tables.json").string() + " " +
                      (dir / "cases.json").string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) said += buf;
    // The pipe has been read to its end by now, so the script cannot be stuck on a full pipe while
    // pclose waits for it. A result of 0 means it exited normally with status 0.
    int rc = ::pclose(p);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(rc, 0) << said;
    // A zero exit status alone would not show that the comparison ran, so the script's closing
    // words are required too.
    EXPECT_NE(said.find("cases agree"), std::string::npos) << said;
}

}  // namespace
}  // namespace hw::stageselect
