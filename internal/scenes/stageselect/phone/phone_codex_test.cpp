/*
 * Tests the phone codex, which turns the glossary sections and archive tabs into one common shape:
 * a collection of entries, and from it a page with rows and actions. Most tests set the tab or
 * section, tick, read the collection or page, send action ids and then look at the codex state and
 * at the older page objects that must follow it. A real save manager stands behind the hub, so
 * discoveries and progress pass through the same calls as in play. The last parts compare
 * pictures, count allocations on idle frames and check how action ids are read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "fmt/format.h"
#include "internal/achievement/catalogue.hpp"
#include "internal/achievement/manager.hpp"
#include "internal/achievement/save_access.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/escalation.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/tower_perks.hpp"
#include "internal/data/towers.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/action_ids_test.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

// The phone GLOSSARY over a real in-memory profile.
class PhoneCodex : public PhoneHubTest {
public:
    // The order matters: the profile is loaded before the view wraps its manager, and the hub gets
    // the view before OnEnter, so the first section is built from this profile.
    void SetUp() override {
        PhoneHubTest::SetUp();
        if (IsSkipped()) return;
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        manager = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir("", true, o));
        manager->LoadProfileFixture(save::defaultPlayerData());
        view = std::make_unique<saveView>(manager);
        hub->SetSaveManager(view.get());
        hub->OnEnter();
        section(GlossaryEnemies);
    }
    // Both grids are closed because either one would stand in front of the section's list. The
    // tick lets the hub take up the new section before a test reads it.
    void section(int s) {
        hubTestAccess::tab(*hub) = TabGlossary;
        hubTestAccess::codexGrid(*hub) = false;
        hubTestAccess::glossaryGrid(*hub) = false;
        hubTestAccess::glossary(*hub).glossarySection = s;
        tick();
    }
    // Gives the collection for the hub's present tab and section. It may be rebuilt after a
    // change, so tests ask again instead of keeping an older reference.
    const phoneCodexCollection& collection() { return hubTestAccess::phoneCodex(*hub).collection(hub->pageHub()); }
    const phonePageSpec& spec() { return *hubTestAccess::phoneCodex(*hub).spec(hub->pageHub(), collection()).first; }
    // Sends the action id straight to the codex, without layout or a tap, so even ids that no
    // visible button carries can be tried.
    void activate(std::string_view id) { hubTestAccess::phoneCodex(*hub).activate(hub->pageHub(), id, collection()); }
    // An unknown id records a failure and then yields the first entry, so that the returned
    // reference is valid. The collection must therefore not be empty.
    const phoneCodexEntry& entry(std::string_view id) {
        for (const auto& e : collection().entries)
            if (e.id == id) return e;
        ADD_FAILURE() << "no entry " << id;
        return collection().entries.front();
    }
    std::string rowBody(const phoneCodexEntry& e, std::string_view title) {
        for (const auto& r : e.rows)
            if (r.Title == title) return r.Body;
        return "<none>";
    }
    std::shared_ptr<save::Manager> manager;
    std::unique_ptr<saveView> view;
};

TEST_F(PhoneCodex, EnemiesHideUntilSeenExceptTheRogueProtocol) {
    const auto& c = collection();
    EXPECT_EQ(c.title, "ENEMIES");
    EXPECT_EQ(c.filters, (std::vector<std::string>{"ALL", "DISCOVERED", "UNDISCOVERED"}));
    EXPECT_EQ(c.entries.size(), glossaryEnemyIDs().size());
    const auto& basic = entry("basic");
    EXPECT_EQ(basic.title, "UNKNOWN ENEMY");
    EXPECT_EQ(basic.meta, "UNDISCOVERED");
    // An entry's group is the index of the filter that shows it: 1 is DISCOVERED and 2 is
    // UNDISCOVERED, while filter 0, ALL, takes both.
    EXPECT_EQ(basic.group, 2);
    EXPECT_EQ(rowBody(basic, "UNDISCOVERED"), "Encounter this enemy in battle to reveal its information.");
    const auto& rogue = entry("rogue_protocol");
    EXPECT_EQ(rogue.group, 1);
    EXPECT_EQ(rogue.title, data::GetEnemy("rogue_protocol")->Name);
    EXPECT_TRUE(rowBody(rogue, "BASE STATISTICS").starts_with("Health: "));

    // A flying boss, once seen, names both traits in that order.
    std::string boss;
    // Searches the data for a fitting enemy instead of naming one, and keeps the last match. The
    // assertion below stops the test if the table has none.
    for (auto id : glossaryEnemyIDs())
        if (auto* d = data::GetEnemy(id); d != nullptr && d->IsBoss && d->IsFlying) boss = std::string(id);
    ASSERT_FALSE(boss.empty());
    manager->MarkEnemySeen(boss);
    EXPECT_EQ(entry(boss).meta, "DISCOVERED  /  BOSS  /  FLYING");
    EXPECT_EQ(entry(boss).sourceIndex,
              int(std::find(glossaryEnemyIDs().begin(), glossaryEnemyIDs().end(), boss) - glossaryEnemyIDs().begin()));
}

TEST_F(PhoneCodex, TowerTextsFollowTheTablesAndHeroesFilterApart) {
    section(GlossaryTowers);
    const auto& c = collection();
    EXPECT_EQ(c.filters, (std::vector<std::string>{"ALL", "STANDARD", "HEROES"}));
    int heroes = 0;
    for (const auto& e : c.entries) {
        const data::TowerDef* d = data::GetTower(e.id);
        ASSERT_NE(d, nullptr);
        heroes += e.group == 2;
        EXPECT_EQ(e.group, d->IsHero ? 2 : 1) << e.id;
        const std::string stats = rowBody(e, "BASE STATISTICS");
        // Comparing the two truth values checks both directions: the splash line must be there
        // when the radius is above 1 and must be absent otherwise. The perk checks below work the
        // same way.
        EXPECT_EQ(stats.find("\nSplash radius:") != std::string::npos, d->SplashRadius > 1) << e.id;
        if (d->OnlyTargetFlying) {
            EXPECT_NE(stats.find("\nTargeting: Flying only"), std::string::npos) << e.id;
        }
        const bool perk4 = data::GetXPLevel4Perk(e.id).has_value();
        EXPECT_EQ(rowBody(e, "XP LEVEL 4").find('\n') != std::string::npos, perk4) << e.id;
        EXPECT_EQ(rowBody(e, "XP LEVEL 5").find("\nActive perk: ") != std::string::npos, perk4) << e.id;
    }
    EXPECT_EQ(heroes, 5);
    const auto& pulse = entry("pulse");
    EXPECT_EQ(pulse.meta, fmt::format("Cost: {} gold", data::GetTower("pulse")->Cost));
    EXPECT_EQ(pulse.rows[0].Title, "ROLE");
    EXPECT_EQ(rowBody(pulse, "XP LEVEL 2"), "+12% Damage");
    EXPECT_TRUE(rowBody(pulse, "XP LEVEL 5").starts_with("+60% Damage, +25% Range, +10% Fire Rate\nTotal damage: "));
}

TEST_F(PhoneCodex, CorruptionIdsStayPutAcrossDiscovery) {
    section(GlossaryCorruptions);
    ASSERT_EQ(collection().entries.size(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(collection().entries[size_t(i)].id, std::to_string(i));
    // Id "3" belongs to the effect at index 4 of the table, so an id is the place in the
    // glossary's own list and not the table index.
    const auto& fx = data::CorruptionEffects()[4];
    EXPECT_EQ(entry("3").title, "UNKNOWN CORRUPTION");
    manager->MarkCorruptionSeen(fx.Name);
    hub->OnEnter();  // a fresh entry drops the cached sections
    tick();
    EXPECT_EQ(entry("3").title, fx.Name);
    EXPECT_EQ(entry("3").group, 1);
    EXPECT_TRUE(rowBody(entry("3"), "DEPTH SCALING").starts_with("Mild: Weight "));
}

TEST_F(PhoneCodex, SynergyLevelsShowTheirBonusAndProgress) {
    // Each level above the first adds 12.5 percent, with halves rounded up, until level 5: level 2
    // gives 13, level 4 gives 38, and level 10 stays at 50.
    for (auto [level, bonus] : {std::pair{1, 0}, {2, 13}, {3, 25}, {4, 38}, {5, 50}, {10, 50}})
        EXPECT_EQ(phoneSynergyBonusPercent(level), bonus) << level;
    section(GlossarySynergies);
    const data::SynergyDef& s = *data::SynergyDefs().front();
    const auto& hidden = entry(s.ID);
    // An undiscovered synergy shows only how many towers it links, yet its EVOLUTIONS action is
    // already enabled.
    EXPECT_EQ(hidden.title, fmt::format("{} TOWER LINKS", s.TowerTypes.size()));
    ASSERT_EQ(hidden.actions.size(), 1u);
    EXPECT_EQ(hidden.actions[0].ID, "evolutions:" + s.ID);
    EXPECT_TRUE(hidden.actions[0].Enabled);

    manager->MarkSynergySeen(s.ID);
    // Twelve XP is short of the 20 that level 2 needs, so the entry stays at level 1 with a bonus
    // of 0 percent.
    manager->AddSynergyXP(s.ID, 12);
    hub->OnEnter();
    tick();
    const std::string prog = rowBody(entry(s.ID), "SYNERGY PROGRESSION");
    EXPECT_EQ(entry(s.ID).title, s.Name);
    EXPECT_EQ(entry(s.ID).meta, "DISCOVERED  /  Level 1 of 10");
    EXPECT_EQ(prog, "Level 1 of 10. Effect bonus: +0%.\n12 / 20 XP to the next level.\nEarn XP by clearing waves and "
                    "bosses with this synergy active.");
    // This comes on top of the 12 XP already earned, so the total is past the threshold of level
    // 10. The name then gains a plus and the line about the next level goes away.
    manager->AddSynergyXP(s.ID, synergyLevelThreshold(10));
    hub->OnEnter();
    tick();
    EXPECT_EQ(entry(s.ID).title, s.Name + "+");
    EXPECT_EQ(rowBody(entry(s.ID), "SYNERGY PROGRESSION").find("XP to the next level"), std::string::npos);

    // Without a save manager nothing is discovered and EVOLUTIONS is off.
    hub->SetSaveManager(nullptr);
    // No OnEnter or tick comes in between, so changing the save manager must by itself be enough
    // to refresh the entries.
    EXPECT_FALSE(entry(s.ID).actions[0].Enabled);
    EXPECT_EQ(entry(s.ID).group, 2);
}

TEST_F(PhoneCodex, FilterPickerDetailAndBackWalkTheViews) {
    const auto& list = spec();
    EXPECT_EQ(list.Title, "ENEMIES");
    ASSERT_EQ(list.Actions.size(), 1u);
    EXPECT_EQ(list.Actions[0].Label, "FILTER: ALL");
    EXPECT_FALSE(list.Focused);

    activate("filters");
    EXPECT_EQ(spec().Title, "FILTER ENEMIES");
    EXPECT_TRUE(spec().Focused);
    EXPECT_TRUE(hub->phone().focusedPageOpen());
    // There are three filters, so 0 to 2 are valid. An index past the end, a negative one,
    // trailing letters and an empty number are all refused, and the picker stays open.
    for (auto bad : {"filter:3", "filter:-1", "filter:1x", "filter:"}) activate(bad);
    EXPECT_TRUE(hub->phone().codex().state().filters);
    activate("filter:1");
    EXPECT_FALSE(hub->phone().codex().state().filters);
    ASSERT_EQ(spec().Rows.size(), 1u);  // only the rogue protocol is discovered
    EXPECT_EQ(spec().Rows[0].ID, "entry:rogue_protocol");
    EXPECT_EQ(spec().Actions[0].Label, "FILTER: DISCOVERED");

    // An entry id that is not in the collection opens no detail.
    activate("entry:nowhere");
    EXPECT_FALSE(hub->phone().codex().state().detail);
    activate("entry:rogue_protocol");
    // Opening an entry also writes its source index into the older glossary page, so both views
    // agree on the selected enemy.
    EXPECT_EQ(hubTestAccess::glossary(*hub).selectedEnemy, entry("rogue_protocol").sourceIndex);
    const auto& d = spec();
    EXPECT_TRUE(d.Focused);
    ASSERT_GE(d.Rows.size(), 3u);
    EXPECT_EQ(d.Rows[0].Title, entry("rogue_protocol").title);
    EXPECT_EQ(d.Rows[0].Meta, entry("rogue_protocol").meta);
    EXPECT_EQ(d.Rows[1].Title, "BEHAVIOR");

    // Another section shows its own list; coming back shows the detail again.
    section(GlossaryTowers);
    EXPECT_FALSE(spec().Focused);
    EXPECT_EQ(spec().Title, "TOWERS");
    section(GlossaryEnemies);
    EXPECT_TRUE(spec().Focused);

    activate("back");
    EXPECT_FALSE(hub->phone().codex().state().detail);
    EXPECT_EQ(spec().Title, "ENEMIES");
    EXPECT_EQ(spec().Rows[0].Selected, true);  // the opened entry stays marked
    activate("back");  // from the list: the section grid
    tick(15);
    EXPECT_TRUE(hubTestAccess::glossaryGrid(*hub));
}

TEST_F(PhoneCodex, ARowTappedOpensItAndEscapeClosesIt) {
    // Measures the page with the list state that the codex keeps for this section under key 50, so
    // the click below goes to where the row really is.
    const auto& l = hub->phone().measure(spec(), hub->phone().codex().state().pages.at(50).list);
    ASSERT_FALSE(l.Rows.empty());
    const auto rect = l.Rows.front().Rect;
    ASSERT_EQ(l.Rows.front().Spec.ID, "entry:basic");
    // The row must lie wholly within the visible body, or the click could miss it.
    ASSERT_LE(rect.Bottom(), l.Body.Bottom());
    click(rect.X + rect.W / 2, rect.Y + rect.H / 2);
    EXPECT_TRUE(hub->phone().codex().state().detail);
    EXPECT_EQ(hub->phone().codex().state().pages.at(50).selected, "basic");
    EXPECT_EQ(hubTestAccess::glossary(*hub).selectedEnemy, 0);
    input.x = input.y = -100;
    key(keyEscape);
    EXPECT_FALSE(hub->phone().codex().state().detail);
    // Escape closes only the detail and leaves the glossary tab open.
    EXPECT_EQ(hubTestAccess::tab(*hub), TabGlossary);
}

// The rogue protocol is in the discovered group, so filter 2 removes it from the list. A detail
// whose entry is no longer listed must close, and the list is then one row shorter than the
// collection.
TEST_F(PhoneCodex, ASelectionFilteredAwayClosesTheDetail) {
    activate("entry:rogue_protocol");
    ASSERT_TRUE(hub->phone().codex().state().detail);
    activate("filters");
    activate("filter:2");
    EXPECT_FALSE(spec().Focused);
    EXPECT_FALSE(hub->phone().codex().state().detail);
    EXPECT_EQ(spec().Title, "ENEMIES");
    EXPECT_EQ(spec().Rows.size(), collection().entries.size() - 1);
}

// ---- The archive tabs ----

TEST_F(PhoneCodex, TransmissionsFallIntoTheirArcsByStage) {
    hubTestAccess::tab(*hub) = TabARIA;
    tick();
    const auto& c = collection();
    EXPECT_EQ(c.title, "ARIA TRANSMISSIONS");
    ASSERT_EQ(c.filters.size(), 6u);
    // The stages on both sides of each arc border: 13 and 25 are the ends of arc 2, 26 and 50
    // those of arc 3, 51 and 65 those of arc 4. Together with ALL, the five arcs make the six
    // filters.
    const std::map<int64_t, int> arcs = {{12, 1}, {13, 2}, {25, 2}, {26, 3}, {50, 3}, {51, 4}, {65, 4}, {66, 5}};
    const auto all = data::AllTransmissions();
    ASSERT_EQ(c.entries.size(), all.size());
    int checked = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (auto it = arcs.find(all[i]->Stage); it != arcs.end()) {
            EXPECT_EQ(c.entries[i].group, it->second) << all[i]->Stage;
            ++checked;
        }
    }
    // Stages without a transmission are passed over in the loop, so this makes sure that at least
    // one border was really compared.
    EXPECT_GT(checked, 0);
    EXPECT_EQ(c.entries[0].meta, "SIGNAL NOT RECEIVED");
    // The detail steps through the shown entries; the ends are disabled.
    activate("entry:" + c.entries[0].id);
    ASSERT_EQ(spec().Actions.size(), 2u);
    EXPECT_FALSE(spec().Actions[0].Enabled);
    EXPECT_TRUE(spec().Actions[1].Enabled);
    EXPECT_TRUE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
    activate("previous");
    EXPECT_EQ(hub->phone().codex().state().pages.at(60).selected, c.entries[0].id);
    activate("next");
    EXPECT_EQ(hub->phone().codex().state().pages.at(60).selected, c.entries[1].id);
    // The step to the next entry also moves the selection of the transmissions page, which counts
    // from zero.
    EXPECT_EQ(hubTestAccess::pages(*hub).transmissionsTab.selected(), 1);
    activate("back");
    EXPECT_FALSE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
}

// The open detail is recorded twice, in the codex state and in the transmissions page. Escape has
// to clear both, or one of them would still count as open.
TEST_F(PhoneCodex, AnOpenTransmissionIsClosedByThePageNotTheOldOverlay) {
    hubTestAccess::tab(*hub) = TabARIA;
    tick();
    activate("entry:" + collection().entries[0].id);
    ASSERT_TRUE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
    EXPECT_TRUE(hub->phone().focusedPageOpen());
    key(keyEscape);
    EXPECT_FALSE(hub->phone().codex().state().detail);
    EXPECT_FALSE(hubTestAccess::pages(*hub).transmissionsTab.detailOpen());
    EXPECT_EQ(hubTestAccess::tab(*hub), TabARIA);
}

// The phone ACHIEVEMENTS list: without an achievement manager every
// achievement of the table is listed, locked, with no progress and no stage
// bands; with one, an unlocked achievement reads UNLOCKED in its group, a
// hidden one stays masked while locked, and "aint_broke" lists its bands.
TEST_F(PhoneCodex, AchievementsListEveryoneLockedWithoutAManagerAndTheirStateWithOne) {
    hubTestAccess::tab(*hub) = TabAchievements;
    hubTestAccess::codexGrid(*hub) = false;
    tick();
    const auto defs = achievement::AllDefinitions();
    {
        // The inner block ends this reference before the achievements are attached and the
        // collection changes.
        const auto& c = collection();
        EXPECT_EQ(c.title, "ACHIEVEMENTS");
        EXPECT_EQ(c.filters, (std::vector<std::string>{"ALL", "IN PROGRESS", "UNLOCKED"}));
        ASSERT_EQ(c.entries.size(), defs.size());
        for (const auto& e : c.entries) {
            EXPECT_EQ(e.group, 1) << e.id;
            EXPECT_TRUE(e.summary == "LOCKED" || e.title == "HIDDEN ACHIEVEMENT") << e.id << ": " << e.summary;
        }
        EXPECT_EQ(rowBody(entry("aint_broke"), "STAGES 1 TO 10"), "<none>");
    }
    auto achievements = achievement::NewManager(achievement::NewSaveAccess(*manager),
                                                std::make_shared<achievement::LocalProvider>());
    achievementView book(*achievements);
    hub->SetAchievements(&book);
    const achievement::AchievementDef* hidden = nullptr;
    for (const auto& d : defs)
        if (d.Hidden && hidden == nullptr) hidden = &d;
    ASSERT_NE(hidden, nullptr);
    manager->UnlockAchievement(defs.front().ID);
    manager->FlushNow();
    tick();
    const auto& c = collection();
    ASSERT_EQ(c.entries.size(), defs.size());
    EXPECT_EQ(entry(defs.front().ID).group, 2);
    EXPECT_EQ(entry(defs.front().ID).summary, "UNLOCKED");
    EXPECT_EQ(entry(hidden->ID).title, "HIDDEN ACHIEVEMENT");
    EXPECT_EQ(entry(hidden->ID).meta, "LOCKED");
    EXPECT_TRUE(entry(hidden->ID).rows.empty());
    // A search from the end limited to position 0 matches only at the start, so this checks the
    // beginning of the row and leaves the rest of the stage list open.
    EXPECT_EQ(rowBody(entry("aint_broke"), "STAGES 71 TO 75").rfind("Completed: None\nRemaining: 71, 72", 0), 0u)
        << rowBody(entry("aint_broke"), "STAGES 71 TO 75");
    // The hub was given the address of a local object, so it is detached before that object goes
    // out of scope.
    hub->SetAchievements(nullptr);
}

TEST_F(PhoneCodex, StatisticsAreReadOnlyWithRatesAndOrderedTowers) {
    auto pd = save::defaultPlayerData();
    save::LifetimeStats st;
    st.ModeStat.emplace();
    (*st.ModeStat)["normal"] = save::ModeStats{.Played = 3, .Won = 2, .BestScore = 900};
    (*st.ModeStat)["endless"] = save::ModeStats{.Played = 0, .Won = 0};
    st.TowerUsageCounts.emplace();
    (*st.TowerUsageCounts)["sniper"] = 4, (*st.TowerUsageCounts)["beam"] = 4, (*st.TowerUsageCounts)["pulse"] = 9;
    pd.LifetimeStats = st;
    manager->LoadProfileFixture(pd);
    hubTestAccess::tab(*hub) = TabStats;
    hub->OnEnter();
    tick();
    const auto& c = collection();
    ASSERT_TRUE(c.readOnly);
    std::vector<std::string> titles;
    for (const auto& e : c.entries) titles.push_back(e.title);
    auto at = [&](std::string_view t) { return std::find(titles.begin(), titles.end(), t) - titles.begin(); };
    ASSERT_LT(size_t(at("CAMPAIGN")), titles.size());
    // Two wins in three games are 66.67 percent, cut down to 66 and not rounded. With no games
    // played, the endless row shows 0 percent.
    EXPECT_EQ(c.entries[size_t(at("CAMPAIGN"))].summary, "Played: 3   Won: 2   Win rate: 66%\nBest score: 900");
    EXPECT_EQ(c.entries[size_t(at("ENDLESS"))].summary, "Played: 0   Won: 0   Win rate: 0%\nBest score: 0");
    // The towers are ordered by use, so pulse with 9 comes first. Beam and sniper tie at 4, and
    // beam comes first although sniper was written before it.
    EXPECT_LT(at("pulse"), at("beam"));
    EXPECT_LT(at("beam"), at("sniper"));
    EXPECT_EQ(c.entries.back().title, "Enemy kills");
    // Rows carry no ids: a tap yields nothing and no detail opens.
    for (const auto& r : spec().Rows) EXPECT_TRUE(r.ID.empty());
    activate("");
    EXPECT_FALSE(hub->phone().codex().state().detail);
}

TEST_F(PhoneCodex, ReplayRowsAreReadWhenShownAndDeleteAsksFirst) {
    namespace fs = std::filesystem;
    // The random suffix gives each run a folder of its own, so runs at the same time do not share
    // files.
    const fs::path dir = fs::temp_directory_path() / fmt::format("hw_phone_replays_{}", std::random_device{}());
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (auto name : {"a.hwrp", "b.hwrp"}) std::ofstream(dir / name) << "not a replay";
    hubTestAccess::pages(*hub).replaysTab.dir = dir;
    hub->OnEnter();
    hubTestAccess::tab(*hub) = TabReplays;
    hubTestAccess::codexGrid(*hub) = false;
    // Before any tick nothing is read: the bare file name and FILE row.
    hubTestAccess::pages(*hub).replaysTab.load();
    const auto& bare = collection().entries;
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_TRUE(bare[0].summary.empty());
    ASSERT_EQ(bare[0].rows.size(), 1u);
    EXPECT_EQ(bare[0].rows[0].Title, "FILE");
    EXPECT_FALSE(bare[0].actions[0].Enabled);
    tick();  // both rows are on screen: read once
    EXPECT_EQ(collection().entries[0].summary, "RECORDING UNREADABLE");
    EXPECT_TRUE(spec().Actions.empty());  // no filters, no FILTER button

    // This is a copy, because the deletion below rebuilds the collection and a reference into it
    // would not last. The id is also the file's name in the folder.
    const std::string first = collection().entries[0].id;
    activate("entry:" + first);
    activate("confirm_delete");  // nothing is pending: refused
    EXPECT_EQ(collection().entries.size(), 2u);
    activate("delete");
    EXPECT_EQ(spec().Title, "DELETE REPLAY?");
    // Back leaves only the question and returns to the detail. The file stays until the deletion
    // is confirmed.
    activate("back");  // back to the detail
    EXPECT_TRUE(hub->phone().codex().state().detail);
    EXPECT_FALSE(hub->phone().codex().state().deleteConfirm);
    activate("delete");
    activate("confirm_delete");
    EXPECT_FALSE(hub->phone().codex().state().detail);
    ASSERT_EQ(collection().entries.size(), 1u);
    EXPECT_NE(collection().entries[0].id, first);
    EXPECT_FALSE(fs::exists(dir / first));
    fs::remove_all(dir);
}

// ---- Pictures and idle frames at 1280 by 720 with insets ----

class PhoneCodexPicture : public phonePictureRig<PhoneCodex> {
public:
    // Two enemies are marked as seen so that the pictures show both known and unknown rows. The
    // hub is entered again afterwards, so the list is built from these discoveries.
    void SetUp() override {
        PhoneCodex::SetUp();
        if (IsSkipped()) return;
        phoneInsets();
        manager->MarkEnemySeen("basic");
        manager->MarkEnemySeen("fast");
        hub->OnEnter();
        section(GlossaryEnemies);
        readyPicture();
    }
};

TEST_F(PhoneCodexPicture, TheEnemyListAndTheFilterPicker) {
    atScales("phone_codex_enemies");
    activate("filters");
    atScales("phone_codex_filter");
}

TEST_F(PhoneCodexPicture, ATowerDetail) {
    section(GlossaryTowers);
    activate("entry:pulse");
    ASSERT_TRUE(spec().Focused);
    atScales("phone_codex_tower");
}

TEST_F(PhoneCodexPicture, IdleFramesBuildOnceAndAllocateNothing) {
    // The first frames may still build and allocate, so four of them run before the counting
    // starts.
    for (int i = 0; i < 4; ++i) {
        tick();
        frame();
    }
    // The addresses of the two arrays serve as marks: if they are the same after the idle frames,
    // the lists were kept and not built again.
    const auto* entries = collection().entries.data();
    const auto* rows = spec().Rows.data();
    countIdleFrames([&] { hub->phone().drawCodex(scene.get()); });
    const uint64_t allocations = idle.update, drawn = idle.draw;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(drawn, 0u);
    EXPECT_EQ(collection().entries.data(), entries);  // the collection was built once
    EXPECT_EQ(spec().Rows.data(), rows);  // and so was its page
    // A save change builds the section again.
    manager->MarkEnemySeen("tank");
    EXPECT_EQ(entry("tank").group, 1);
}

// An action id reads as its kind and the item after its prefix; a whole-word
// action with anything after it, or an unknown word, is no action.
TEST(PhoneCodexActions, IdsReadAsTheirKinds) {
    using A = phoneCodexAction;
    // An id with an item needs its colon, so "filter" alone is no action, and the capital in
    // "Back" is enough to make it unknown. "delete" maps to remove because delete is a reserved
    // word in C++.
    const actionCase<A> cases[] = {
        {"back", A::back, ""},
        {"filters", A::filters, ""},
        {"filter:2", A::filter, "2"},
        {"entry:tank", A::entry, "tank"},
        {"previous", A::previous, ""},
        {"next", A::next, ""},
        {"evolutions:resonance", A::evolutions, "resonance"},
        {"watch", A::watch, ""},
        {"delete", A::remove, ""},
        {"cancel_delete", A::cancelDelete, ""},
        {"confirm_delete", A::confirmDelete, ""},
        {"", A::none, ""},
        {"filter", A::none, ""},
        {"nexts", A::none, ""},
        {"Back", A::none, ""},
    };
    expectActionsRead<A>(phoneCodexCommandOf, cases);
}

}  // namespace
}  // namespace hw::stageselect
