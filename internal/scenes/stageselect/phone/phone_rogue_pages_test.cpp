/*
 * Checks the ROGUE tab by sending it the command strings that rows and buttons carry, then reading
 * the page spec, the save profile and the requested scenes. A shared fixture puts the hub over a
 * save manager with a default profile and has helpers to open pages and find rows. Tests change
 * the manager directly, and some then enter the hub again so that cached pages read the new data.
 * Pages stack up within a test, so most steps end with "back". The last tests draw the same pages
 * and count allocations in idle frames.
 */
#include <gtest/gtest.h>

#include "fmt/format.h"

#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

// A run service the tests control by hand: active says whether a run is going, and abandons counts
// how often one was given up.
struct runChecker final : RogueRunChecker {
    bool active = false;
    int abandons = 0;
    // Also ends the run, so a start made after an abandon finds no active run and needs no
    // confirmation.
    void AbandonRun() override { ++abandons, active = false; }
    bool HasActiveRun() override { return active; }
};

// The phone ROGUE tab's legacy and archive pages over a real profile.
class PhoneRoguePages : public PhoneHubTest {
public:
    void SetUp() override {
        PhoneHubTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it touches the hub.
        if (IsSkipped()) return;
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        manager = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir("", true, o));
        // Every test starts from the default profile, so what one test saves can't reach another.
        manager->LoadProfileFixture(save::defaultPlayerData());
        view = std::make_unique<saveView>(manager);
        // The hub receives plain pointers, which is why the fixture owns view and runs. Both are
        // set before OnEnter, so that entry already works with this profile.
        hub->SetSaveManager(view.get());
        hub->SetRogueRunChecker(&runs);
        hub->OnEnter();
        // Set after OnEnter, as reenter does too, so whatever tab the entry picks is replaced by
        // ROGUE.
        hubTestAccess::tab(*hub) = TabRogue;
        hubTestAccess::playGrid(*hub) = false;
        tick();
    }
    // The page as the tab would show it now. References into it are used only up to the next
    // command, since a command can change the page.
    const phonePageSpec& spec() { return hub->phone().rogue().spec(hub->pageHub()); }
    // Returns a pointer into the current spec, or null when no row has the id. Plain rows have an
    // empty ID, so this is for rows that can be tapped.
    const phonePageRow* rowWithID(std::string_view id) {
        for (const auto& r : spec().Rows)
            if (r.ID == id) return &r;
        return nullptr;
    }
    // The IDs in display order, which lets a test compare both the content and the order of a list
    // at once.
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const auto& r : spec().Rows) out.push_back(r.ID);
        return out;
    }
    // A new hub entry reads the profile again; the tab stays shown.
    void reenter() {
        hub->OnEnter();
        hubTestAccess::tab(*hub) = TabRogue;
        hubTestAccess::playGrid(*hub) = false;
    }
    // Opens a page the way a tap on its row does.
    void open(std::string_view page) { hub->phone().rogue().activate(hub->pageHub(), "open:" + std::string(page)); }
    std::shared_ptr<save::Manager> manager;
    std::unique_ptr<saveView> view;
    runChecker runs;
};

TEST(PhoneRogueCrossoverIDs, DecodesOnlyOfferedPairs) {
    // Ability 0 of every archetype is its Reprise, never offered.
    ASSERT_EQ(rogue::GetArchetype(rogue::ArchetypeID(0)).Abilities[0].Type, 4);
    struct Case {
        const char* text;
        bool ok;
        int64_t a, b;
    };
    // "+2/1" passes because a sign is allowed, while "-1/1" parses and then fails the range. "0/0"
    // is in range but names a Reprise. "5/1" and "1/4" are one past the last archetype and
    // ability, "1/ 2" has a space, and "/" has no digits on either side.
    for (auto c : {Case{"1/2", true, 1, 2}, {"4/3", true, 4, 3}, {"+2/1", true, 2, 1}, {"0/0", false, 0, 0},
                   {"5/1", false, 0, 0}, {"1/4", false, 0, 0}, {"-1/1", false, 0, 0}, {"1/2/3", false, 0, 0},
                   {"1", false, 0, 0}, {"a/1", false, 0, 0}, {"1/ 2", false, 0, 0}, {"/", false, 0, 0}}) {
        const auto p = phoneRogueCrossoverIDs(c.text);
        EXPECT_EQ(p.ok, c.ok) << c.text;
        // The numbers are compared for refused texts too: they must come back as 0, not as a
        // half-read pair.
        EXPECT_EQ(p.archetype, c.a) << c.text;
        EXPECT_EQ(p.ability, c.b) << c.text;
    }
}

// Follows one ability from a locked page through assigning and clearing, and checks after each
// step both what is saved and which page is open.
TEST_F(PhoneRoguePages, CrossoverAssignsOnlyFromItsOwnDetailAndClearsInPlace) {
    hub->phone().rogue().activate(hub->pageHub(), "open:crossover/1/2");  // details are not gated
    EXPECT_EQ(spec().Title, "ARCHETYPE CROSSOVER");
    ASSERT_EQ(spec().Actions.size(), 1u);
    EXPECT_FALSE(spec().Actions[0].Enabled) << "not owned: ASSIGN is disabled";
    hub->phone().rogue().activate(hub->pageHub(), "back");
    manager->SetRogueUpgradeLevel("archetype_crossover", 1);
    open("crossover");
    ASSERT_EQ(hub->phone().rogue().state().page, "crossover");
    EXPECT_EQ(spec().Subtitle, "Choose the extra ARIA ability for your next run.");
    const auto& rows = spec().Rows;
    // Five archetypes with four abilities each, less one Reprise per archetype, leaves 15.
    ASSERT_EQ(rows.size(), 15u);
    for (size_t i = 0; i < rows.size(); ++i) {
        // "open:crossover/" is 15 characters, so the rest of the ID is the pair. Three rows for
        // each archetype means row i belongs to i / 3: rows 3 to 5 are archetype 1.
        const auto pick = phoneRogueCrossoverIDs(std::string_view(rows[i].ID).substr(15));
        ASSERT_TRUE(pick.ok) << rows[i].ID;
        EXPECT_EQ(pick.archetype, int64_t(i / 3)) << "three a archetype, in order";
    }
    ASSERT_EQ(spec().Actions.size(), 1u);
    EXPECT_EQ(spec().Actions[0].Label, "CLEAR SELECTION");
    EXPECT_FALSE(spec().Actions[0].Enabled);

    const auto& arch = rogue::GetArchetype(rogue::ArchetypeID(1));
    open("crossover/1/3");
    ASSERT_EQ(spec().Rows.size(), 2u);
    EXPECT_EQ(spec().Rows[0].Title, arch.Abilities[3].Name);
    EXPECT_EQ(spec().Rows[0].Meta, fmt::format("{}  /  Cooldown: {:.0f}s", arch.Name, arch.Abilities[3].Cooldown));
    hub->phone().rogue().activate(hub->pageHub(), "crossover:1/2");  // another ability's id on this page: refused
    EXPECT_EQ(manager->GetRogueCrossoverAbility(), std::nullopt);
    EXPECT_EQ(hub->phone().rogue().state().page, "crossover/1/3");
    // Sends the ID the button itself carries, so this also proves that the page and the command
    // agree on the pair.
    hub->phone().rogue().activate(hub->pageHub(), spec().Actions[0].ID);
    EXPECT_EQ(manager->GetRogueCrossoverAbility(), (save::RogueCrossoverAbilitySel{1, 3}));
    // Assigning goes back to the list, where the row must already carry the mark; a picker cache
    // that wasn't refreshed would fail here.
    EXPECT_EQ(hub->phone().rogue().state().page, "crossover");
    const auto* chosen = rowWithID("open:crossover/1/3");
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->Selected);
    EXPECT_EQ(chosen->Meta, std::string(arch.Name) + "  /  SELECTED");
    open("crossover/1/3");
    EXPECT_EQ(spec().Actions[0].Label, "SELECTED");
    EXPECT_FALSE(spec().Actions[0].Enabled);
    hub->phone().rogue().activate(hub->pageHub(), "back");
    hub->phone().rogue().activate(hub->pageHub(), "clear_crossover");
    EXPECT_EQ(manager->GetRogueCrossoverAbility(), std::nullopt);
    // Clearing leaves the list open, where assigning left the detail page.
    EXPECT_EQ(hub->phone().rogue().state().page, "crossover");
    EXPECT_FALSE(rowWithID("open:crossover/1/3")->Selected);

    open("crossover/0/0");  // the Reprise: the title alone
    EXPECT_EQ(spec().Title, "ARCHETYPE CROSSOVER");
    EXPECT_TRUE(spec().Rows.empty());
    EXPECT_TRUE(spec().Actions.empty());
}

// Covers both ways to start a saved seed: through the confirm page while a run is active, and
// directly when there is none.
TEST_F(PhoneRoguePages, SeedsStartAtOnceOrAskFirstWithARunActive) {
    manager->SetRogueUpgradeLevel("seed_memory", 1);
    open("seeds");
    ASSERT_EQ(spec().Rows.size(), 1u);
    EXPECT_EQ(spec().Rows[0].Title, "NO SAVED SEEDS");
    EXPECT_FALSE(spec().Rows[0].Enabled);
    hub->phone().rogue().activate(hub->pageHub(), "back");

    std::vector<save::RogueSavedSeed> seeds;
    // The fields run seed, archetype, ascension, best score and clears, as the texts checked below
    // show. Entry 4 is therefore seed 104 with ascension 4, best 996 and 4 clears. Six are saved
    // so that one falls past the five on show.
    for (int64_t i = 0; i < 6; ++i) seeds.push_back({100 + i, i % 5, i, 1000 - i, i, 0});
    manager->SetRogueAscensionLevel(20);  // a seed's ascension is held to what is unlocked
    manager->SetRogueSavedSeeds(seeds);
    open("seeds");
    EXPECT_EQ(ids(), (std::vector<std::string>{"open:seed/0", "open:seed/1", "open:seed/2", "open:seed/3",
                                               "open:seed/4"}));
    // Index 5 is saved but not listed, so the start must be refused and no scene requested.
    hub->phone().rogue().activate(hub->pageHub(), "start_seed:5");  // only five are shown
    EXPECT_TRUE(setter.requests.empty());

    runs.active = true;
    open("seed/4");
    ASSERT_EQ(spec().Rows.size(), 2u);
    EXPECT_EQ(spec().Rows[0].Body, "Ascension 4\nBest: 996\nClears: 4");
    EXPECT_EQ(spec().Rows[0].Meta, "SEED 104");
    // With a run active the button leads to the question, and nothing has been started or
    // abandoned yet.
    hub->phone().rogue().activate(hub->pageHub(), spec().Actions[0].ID);
    EXPECT_EQ(hub->phone().rogue().state().page, "confirm");
    EXPECT_EQ(spec().Title, "REPLAY THIS SEED?");
    hub->phone().rogue().activate(hub->pageHub(), "back");  // CANCEL
    EXPECT_EQ(hub->phone().rogue().state().page, "seed/4");
    EXPECT_EQ(runs.abandons, 0);
    // Asks again after the cancel. The run is given up once, and only after the confirmation.
    hub->phone().rogue().activate(hub->pageHub(), "start_seed:4");
    hub->phone().rogue().activate(hub->pageHub(), "confirm_start");
    EXPECT_EQ(runs.abandons, 1);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneRogue}));
    // After the launch the tab must be back at its root: no page, nothing to go back to and no
    // question waiting.
    EXPECT_TRUE(hub->phone().rogue().state().page.empty());
    EXPECT_TRUE(hub->phone().rogue().state().stack.empty());
    EXPECT_TRUE(hub->phone().rogue().state().confirm.empty());
    const auto staged = manager->ConsumeRogueReplay();
    // The command named index 4 and the replay holds seed 104, so the position was turned into the
    // right seed.
    EXPECT_EQ(staged.Seed, 104);
    EXPECT_EQ(manager->GetRogueSelectedAscension(), 4);

    setter.requests.clear();
    // Sent from the root with no seed page open. Unlike the crossover and inherit commands, a seed
    // start doesn't depend on the page. The earlier abandon already cleared the active run.
    hub->phone().rogue().activate(hub->pageHub(), "start_seed:0");  // no run now: at once
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneRogue}));
    EXPECT_EQ(manager->ConsumeRogueReplay().Seed, 100);
}

// Tries the inherit command with one condition broken at a time: relic not found, wrong page,
// upgrade missing. Each must leave the saved choice unchanged.
TEST_F(PhoneRoguePages, InheritanceTakesOnlyADiscoveredRelicFromItsPage) {
    // Three different catalogue relics. The first two get discovered, and the third stays unseen
    // throughout.
    const auto relics = rogue::AllRelics();
    const std::string found(relics[0].ID), other(relics[1].ID), unseen(relics[2].ID);
    manager->SetRogueUpgradeLevel("redundant_systems", 1);
    open("inheritance");
    ASSERT_EQ(spec().Rows.size(), 1u);
    EXPECT_EQ(spec().Rows[0].Title, "NO DISCOVERED RELICS");
    ASSERT_EQ(spec().Actions.size(), 1u);
    EXPECT_EQ(spec().Actions[0].Label, "CLEAR SELECTION");
    EXPECT_FALSE(spec().Actions[0].Enabled) << "nothing inherited";
    hub->phone().rogue().activate(hub->pageHub(), "back");

    manager->DiscoverRogueRelic(found);
    manager->DiscoverRogueRelic(other);
    // The page's discovered flags are cached, so the hub is entered again to pick up the two
    // finds.
    reenter();
    open("inheritance");
    EXPECT_EQ(spec().Rows.size(), 2u);
    open("inheritance/" + unseen);  // in the catalogue, never found
    EXPECT_EQ(spec().Rows[0].Title, "UNDISCOVERED RELIC");
    // The page and the command name the same relic and the upgrade is owned, so it is the missing
    // discovery that refuses this.
    hub->phone().rogue().activate(hub->pageHub(), "inherit:" + unseen);
    EXPECT_EQ(manager->GetRogueInheritedRelicID(), "");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    open("inheritance/" + found);
    // This relic is discovered, so the mismatch with the open page is the sole reason to refuse
    // it.
    hub->phone().rogue().activate(hub->pageHub(), "inherit:" + other);  // another relic's id: refused
    EXPECT_EQ(manager->GetRogueInheritedRelicID(), "");
    hub->phone().rogue().activate(hub->pageHub(), "inherit:" + found);
    EXPECT_EQ(manager->GetRogueInheritedRelicID(), found);
    EXPECT_EQ(hub->phone().rogue().state().page, "inheritance");
    EXPECT_TRUE(rowWithID("open:inheritance/" + found)->Selected);
    EXPECT_TRUE(spec().Actions[0].Enabled);
    open("inheritance/" + found);
    EXPECT_EQ(spec().Actions[0].Label, "SELECTED");
    EXPECT_FALSE(spec().Actions[0].Enabled);
    hub->phone().rogue().activate(hub->pageHub(), "back");
    hub->phone().rogue().activate(hub->pageHub(), "clear_inheritance");
    EXPECT_EQ(manager->GetRogueInheritedRelicID(), "");
    EXPECT_EQ(hub->phone().rogue().state().page, "inheritance");

    // Taking the upgrade away leaves the page readable. The button is disabled, and sending its
    // command anyway changes nothing.
    manager->SetRogueUpgradeLevel("redundant_systems", 0);
    open("inheritance/" + other);
    EXPECT_EQ(spec().Actions[0].Label, "INHERIT");
    EXPECT_FALSE(spec().Actions[0].Enabled) << "not owned";
    hub->phone().rogue().activate(hub->pageHub(), "inherit:" + other);
    EXPECT_EQ(manager->GetRogueInheritedRelicID(), "");
}

TEST_F(PhoneRoguePages, HistoryListsNewestFirstAndShowsARunsBuild) {
    open("history");
    ASSERT_EQ(spec().Rows.size(), 1u);
    EXPECT_EQ(spec().Rows[0].Title, "NO COMPLETED RUNS");
    hub->phone().rogue().activate(hub->pageHub(), "back");

    // The same record is saved three times with fields changed in between, so a value set for one
    // run carries into the next unless it is replaced.
    save::RogueRunRecord r;
    r.Archetype = 7, r.Score = 100;  // an archetype past the table reads as the first
    manager->RecordRogueRun(r);
    r.Archetype = 1, r.Score = 200;
    manager->RecordRogueRun(r);
    r.Archetype = 2, r.Score = 300, r.Victory = true, r.Shards = 40, r.Seed = 9, r.NodesCleared = 14;
    // One known and one unknown tower, with an unknown card below: the unknown ids must vanish
    // from the run's page without leaving empty rows.
    r.Towers = std::vector<std::string>{"missile", "not_a_tower"};
    r.TowerModes = std::unordered_map<std::string, std::string>{{"missile", "lock_on_burst"}};
    r.CardsFound = std::vector<std::string>{"not_a_card"};
    manager->RecordRogueRun(r);
    open("history");
    EXPECT_EQ(ids(), (std::vector<std::string>{"open:run/2", "open:run/1", "open:run/0"}));
    EXPECT_EQ(spec().Rows[2].Title,
              std::string(rogue::GetArchetype(rogue::ArchetypeID(0)).Name) + " / DEFEAT");
    EXPECT_EQ(spec().Rows[0].Body, "CLEARED  /  300 pts");
    // The runs have no timestamp, so the date is empty and the text starts at the separator.
    EXPECT_EQ(spec().Rows[0].Meta, "  /  +40 shards");
    // Not a number, below zero, and one past the last index of three runs. Each keeps the page
    // title and shows no rows.
    for (auto bad : {"run/x", "run/-1", "run/3"}) {
        open(bad);
        EXPECT_EQ(spec().Title, "RUN HISTORY") << bad;
        EXPECT_TRUE(spec().Rows.empty()) << bad;
        hub->phone().rogue().activate(hub->pageHub(), "back");
    }
    open("run/2");
    const auto& rows = spec().Rows;
    ASSERT_EQ(rows.size(), 3u) << "header, statistics and the known tower";
    EXPECT_EQ(rows[0].Meta, "Date not recorded");
    EXPECT_EQ(rows[0].Body, "CLEARED  /  300 pts\nData shards earned: 40");
    EXPECT_NE(rows[1].Body.find("\nNodes cleared: 14\n"), std::string::npos);
    // The seed is the last line of the statistics, so the check covers the end of the text.
    EXPECT_TRUE(rows[1].Body.ends_with("\nSeed: 9"));
    EXPECT_TRUE(rows[2].Body.ends_with("\nFiring mode: lock on burst")) << rows[2].Body;
    EXPECT_TRUE(bool(rows[2].DrawIcon));
}

// Discovers one card of one deck, then compares it with a hidden neighbour in the same list.
TEST_F(PhoneRoguePages, CardsHalveTheColourOfWhatIsUndiscovered) {
    const auto& decks = rogueCardArchive().decks;
    manager->DiscoverRogueCard(decks[1][0]);
    open("cards");
    EXPECT_TRUE(spec().Collection);
    // One filter for all cards and one for each of the five archetypes.
    ASSERT_EQ(spec().Filters.size(), 6u);
    // Category 2 is archetype 1, because 0 is taken by the filter for all. That is why decks[1] is
    // the deck compared here.
    hub->phone().rogue().activate(hub->pageHub(), "card_category:2");
    const auto* seen = rowWithID("open:card/" + decks[1][0]);
    const auto* unseen = rowWithID("open:card/" + decks[1][1]);
    ASSERT_NE(seen, nullptr);
    ASSERT_NE(unseen, nullptr);
    const auto k = rogue::GetArchetype(rogue::ArchetypeID(1)).Color;
    EXPECT_EQ(seen->Color, (RGBA{k.R, k.G, k.B, k.A}));
    EXPECT_EQ(unseen->Color, (RGBA{uint8_t(k.R >> 1), uint8_t(k.G >> 1), uint8_t(k.B >> 1), k.A}));
    EXPECT_EQ(unseen->Title, "UNDISCOVERED CARD");
    // Hidden cards keep their rows, so the filtered list is as long as the deck and its total can
    // be taken from it.
    EXPECT_EQ(spec().Rows.size(), decks[1].size());
    EXPECT_TRUE(spec().Subtitle.ends_with(fmt::format("  /  {}: 1 / {} discovered",
                                                      rogue::GetArchetype(rogue::ArchetypeID(1)).Name,
                                                      decks[1].size())))
        << spec().Subtitle;
    hub->phone().rogue().activate(hub->pageHub(), "open:card/" + decks[1][1]);
    ASSERT_EQ(spec().Rows.size(), 1u);
    EXPECT_EQ(spec().Rows[0].Body, "Discover this card during a Rogue run to reveal its artwork and effect.");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    // Two steps back reach the root: one from the card, one from the list. Choosing a category
    // added no page of its own.
    hub->phone().rogue().activate(hub->pageHub(), "back");
    EXPECT_TRUE(hub->phone().rogue().state().page.empty());
}

TEST_F(PhoneRoguePages, MemoryCountsAndNextStepTexts) {
    struct Case {
        int64_t step, wins;
        std::string meta;
        size_t beats;
    };
    // Step 3 waits for 3 wins, so with one win the text asks for them and with three it asks for a
    // run. Step 20 lies past the end and is held to 13.
    const Case cases[] = {{0, 0, "Memory 0 / 13. NEXT: START RUN", 0},
                          {3, 1, "Memory 3 / 13. NEXT: 3 WINS", 3},
                          {3, 3, "Memory 3 / 13. NEXT: START RUN", 3},
                          {20, 0, "Memory 13 / 13. COMPLETE", 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        manager->SetRogueArchetypeStoryStep(0, c.step);
        // Tops the wins up to what the case needs. They stay in the profile between cases, so the
        // last case still has three and adds none. The record keeps its default archetype, which
        // must be the first one for the loop to end.
        while (manager->GetRogueArchetypeStats()[0].Wins < c.wins) {
            save::RogueRunRecord win;
            win.Victory = true;
            manager->RecordRogueRun(win);
        }
        open("memory");
        const auto& rows = spec().Rows;
        // A lower bound, because the headings of the other archetypes follow. The first
        // archetype's heading is row 0 and its memories come right after it.
        ASSERT_GE(rows.size(), 1 + c.beats);
        EXPECT_EQ(rows[0].Meta, c.meta);
        for (size_t b = 0; b < c.beats; ++b) EXPECT_EQ(rows[1 + b].ID, fmt::format("open:memory/0/{}", b));
        if (c.beats > 0) {
            // Opens the last unlocked memory. Steps count from 0 and labels from 1, so with 3
            // beats the page "memory/0/2" reads "Memory 3".
            open("memory/0/" + std::to_string(c.beats - 1));
            ASSERT_EQ(spec().Rows.size(), 2u);
            EXPECT_EQ(spec().Rows[0].Meta, fmt::format("{}  /  Memory {}",
                                                       rogue::GetArchetype(rogue::ArchetypeID(0)).Name, c.beats));
            hub->phone().rogue().activate(hub->pageHub(), "back");
        }
        open("memory/0/13");  // never unlocked
        EXPECT_TRUE(spec().Rows.empty());
        hub->phone().rogue().activate(hub->pageHub(), "back");
        hub->phone().rogue().activate(hub->pageHub(), "back");
    }
}

TEST_F(PhoneRoguePages, MasteryAsksForTheNextLevelsExperience) {
    struct Case {
        int64_t xp;
        const char* body;
    };
    // 800 is 50 * 4 * 4, the exact start of level 4, and the next level asks for 50 * 5 * 5 =
    // 1250. 5000 is 50 * 10 * 10, the top level, where the line about the next one disappears.
    for (auto c : {Case{0, "Level 0 / 10  /  0 XP\nNext level: 50 XP"}, {800, "Level 4 / 10  /  800 XP\nNext level: 1250 XP"},
                   {5000, "Level 10 / 10  /  5000 XP"}}) {
        // The call adds experience, so the difference from the current amount is passed. The cases
        // rise, so each step is a gain.
        manager->AddRogueArchetypeMastery(2, c.xp - manager->GetRogueArchetypeMastery(2));
        reenter();
        open("mastery/2");
        // The heading, the active bonus and ten mastery levels make twelve rows.
        ASSERT_GE(spec().Rows.size(), 12u);
        EXPECT_EQ(spec().Rows[0].Body, c.body);
        hub->phone().rogue().activate(hub->pageHub(), "back");
    }
    open("records");
    // Five totals, five archetypes, one ascension summary and four milestones. Archetype 2 is
    // therefore row 5 + 2 = 7.
    EXPECT_EQ(spec().Rows.size(), 5u + 5 + 1 + 4);
    EXPECT_EQ(spec().Rows[7].ID, "open:mastery/2");
    EXPECT_EQ(spec().Rows[7].Meta, "Mastery level 10 / 10");
    EXPECT_EQ(spec().Rows.back().Title, "ASCENSION 20: ARCHITECT PROTOCOL");
    EXPECT_EQ(spec().Rows.back().Meta, "NOT REACHED");
    // One past the last archetype: the page opens with no rows.
    open("mastery/5");
    EXPECT_TRUE(spec().Rows.empty());
}

// ---- Pictures ----

class PhoneRoguePagesPicture : public phonePictureRig<PhoneRoguePages> {
public:
    void SetUp() override {
        PhoneRoguePages::SetUp();
        if (IsSkipped()) return;
        phoneInsets(true);
        readyPicture();
    }
};

TEST_F(PhoneRoguePagesPicture, LegacyAndArchivePages) {
    // With all three upgrades owned, the pictures don't show buttons disabled for want of an
    // upgrade.
    for (auto u : {"archetype_crossover", "redundant_systems", "seed_memory"}) manager->SetRogueUpgradeLevel(u, 1);
    manager->SetRogueCrossoverAbility(save::RogueCrossoverAbilitySel{1, 2});
    manager->SetRogueSavedSeeds({{4242, 2, 3, 8800, 2, 0}, {77, 0, 0, 1200, 0, 0}});
    const auto relics = rogue::AllRelics();
    // Takes relics 0, 7, 14, 21, 28 and 35, so the grid shows found and hidden ones mixed. Relic 7
    // is among them and can therefore be the inherited one below.
    for (size_t i = 0; i < 6; ++i) manager->DiscoverRogueRelic(std::string(relics[i * 7].ID));
    manager->SetRogueInheritedRelicID(std::string(relics[7].ID));
    manager->SetRogueArchetypeStoryStep(0, 3);
    save::RogueRunRecord r;
    r.Archetype = 2, r.Score = 5375, r.Victory = true, r.Shards = 62, r.Seed = 42, r.NodesCleared = 16;
    r.EnemiesKilled = 412, r.LivesRemaining = 14, r.MaxLives = 20, r.DurationSec = 1830;
    r.Towers = std::vector<std::string>{"missile"};
    r.RelicsFound = std::vector<std::string>{std::string(relics[0].ID)};
    manager->RecordRogueRun(r);
    // Entered again once the whole profile is in place, so no page is drawn from data cached
    // earlier.
    reenter();
    open("crossover");
    atScales("phone_rogue_crossover");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    open("seeds");
    // Opened on top of the list, so two steps back are needed afterwards to reach the root. The
    // run page below works the same way.
    open("seed/0");
    atScales("phone_rogue_seed");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    open("inheritance");
    atScales("phone_rogue_inheritance");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    open("history");
    open("run/0");
    atScales("phone_rogue_run");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    open("memory");
    atScales("phone_rogue_memory");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    open("relics");
    atScales("phone_rogue_relics");
}


// A run page makes a good case, since it has a long formatted text and a tower icon. Building such
// a page allocates, so rebuilding it on each frame would fail this test.
TEST_F(PhoneRoguePagesPicture, IdleFramesAllocateNothing) {
    save::RogueRunRecord r;
    r.Archetype = 1, r.Score = 900, r.Towers = std::vector<std::string>{"missile"};
    manager->RecordRogueRun(r);
    open("history");
    open("run/0");
    // Lets the page settle for a few frames first, so work done once after opening isn't counted
    // as idle.
    for (int i = 0; i < 4; ++i) tick();
    countIdleFrames([&] { hub->phone().rogue().draw(scene.get(), hub->pageHub()); }, 16);
    // Updating and drawing are counted apart and added up, so an allocation in either one fails
    // the test.
    const uint64_t allocations = idle.update + idle.draw;
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace hw::stageselect
