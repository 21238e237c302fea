/*
 * Checks the event registry, the two ways of selecting an event, the shared effect helpers and the
 * outcomes of single choices. Most tests look an event up in the shared registry, apply one choice
 * to the fixture's run and compare the outcome text and the run's fields. Chance is fixed by a
 * scripted source that replays given numbers and counts the draws, so a test can also pin how many
 * draws a step makes. Expected texts are compared word for word, which ties these tests to the
 * wording of the catalogue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "internal/data/skills.hpp"

#include "internal/rogue/events/catalogue.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/rogue/events/helpers.hpp"
#include "internal/rogue/events/story.hpp"
#include "internal/rogue/test_source.hpp"

namespace hw::rogue::events {
namespace {

// Replays given integers and reals and counts what was drawn.
class Scripted final : public data::RandomSource {
public:
    std::deque<int64_t> ints;
    std::deque<double> reals;
    int64_t drawn = 0;
    // An empty script yields 0, and a scripted value is reduced modulo n: 61 stays 61 for n 120,
    // while 130 becomes 10. Scripted values must not be negative, because the remainder would be
    // negative too.
    int64_t Intn(int64_t n) override {
        ++drawn;
        int64_t v = ints.empty() ? 0 : ints.front();
        if (!ints.empty()) ints.pop_front();
        return v % n;
    }
    // Reals come back unscaled, so a script has to keep them in the range the caller expects. With
    // nothing scripted the roll is 0.
    double Float64() override {
        ++drawn;
        double v = reals.empty() ? 0 : reals.front();
        if (!reals.empty()) reals.pop_front();
        return v;
    }
    // Leaves the order as it is and counts as one draw whatever the length.
    void Shuffle(int64_t, const std::function<void(int64_t, int64_t)>&) override { ++drawn; }
};

class RogueEvents : public ::testing::Test {
protected:
    // Runs once before the first fixture is constructed, so the source is installed by the time
    // the run below is created. Each test gets its own fixture and therefore a new run.
    static void SetUpTestSuite() { testing::InstallSeededSource(); }
    RunState run = NewRunState(7, ArchetypeID::OVERTURE);
    // The choice is an index into the full list, not into what VisibleChoices returns. An unknown
    // ID is recorded as a failure and gives an empty text; a fatal ASSERT cannot be used in a
    // function that returns a value.
    std::string apply(std::string_view id, int64_t choice, data::RandomSource& rng) {
        const EventDef* e = Registry().Find(id);
        EXPECT_NE(e, nullptr) << id;
        return e ? e->Apply(run, rng, choice) : std::string();
    }
};

TEST_F(RogueEvents, RegistryIsSortedAndHoldsEveryBuiltGroup) {
    const EventRegistry& reg = Registry();
    std::map<std::string, int> groups;
    std::string prev;
    for (const EventDef& e : reg.All()) {
        // The strict comparison proves order and uniqueness together. Since prev starts empty, it
        // also demands that the first ID is not empty.
        EXPECT_LT(prev, e.ID);
        prev = e.ID;
        EXPECT_GE(e.Choices.size(), e.IsStory ? 2u : 2u) << e.ID;
        EXPECT_LE(e.Choices.size(), 4u) << e.ID;
        // Comparing addresses shows that Find returns the stored element itself and not merely an
        // equal one.
        EXPECT_EQ(reg.Find(e.ID), &e);
        // An index outside the choices changes nothing.
        RunState r = NewRunState(1, ArchetypeID::OVERTURE);
        Scripted rng;
        EXPECT_EQ(e.Apply(r, rng, int64_t(e.Choices.size())), "") << e.ID;
        EXPECT_EQ(e.Apply(r, rng, -1), "") << e.ID;
        EXPECT_EQ(rng.drawn, 0);
    }
    EXPECT_EQ(reg.Find("story_adagio_12")->Category, EventCategory::BLESSING);
    EXPECT_EQ(reg.Find("story_overture_12")->Category, EventCategory::GAMBLE);
    EXPECT_EQ(reg.Find("missing"), nullptr);
}

TEST_F(RogueEvents, GroupCounts) {
    const std::vector<std::pair<void (*)(EventRegistry&), size_t>> groups = {
        {registerBaseEvents, 19},      {registerEvolvedEvents, 25}, {registerArchetypeRewardEvents, 15},
        {registerExpansionEvents, 45}, {registerHeatEvents, 3},     {registerLongStoryEvents, 65}};
    // Each group goes into an empty registry of its own, so its size counts the distinct IDs of
    // that group alone.
    for (auto [fn, n] : groups) {
        EventRegistry reg;
        fn(reg);
        EXPECT_EQ(reg.size(), n);
    }
    // The group sizes 19, 25, 15, 45, 3 and 65 add up to 172. Register replaces on an equal ID, so
    // an ID shared by two groups would make this total smaller.
    EXPECT_EQ(Registry().size(), 172u);
    std::array<int, 4> acts{};
    std::array<int, 3> cats{};
    int exclusive = 0, reserved = 0;
    EventRegistry expansion;
    registerExpansionEvents(expansion);
    for (const EventDef& e : expansion.All()) {
        // MinAct is used directly as an index here, so an expansion event must keep it between 0
        // and 3.
        acts[size_t(e.MinAct)]++;
        cats[size_t(e.Category)]++;
        exclusive += e.ExclusiveArchetype.has_value();
        for (const EventChoice& c : e.Choices) reserved += c.ExclusiveArchetype.has_value();
    }
    // Acts and categories each add up to the 45 events of the group, so adding an event changes
    // one number in both rows as well as the group count above.
    EXPECT_EQ(acts, (std::array<int, 4>{13, 10, 14, 8}));
    EXPECT_EQ(cats, (std::array<int, 3>{15, 20, 10}));
    // The first number counts whole events tied to an archetype, the second counts single choices
    // tied to one, summed over all events of the group.
    EXPECT_EQ(exclusive, 10);
    EXPECT_EQ(reserved, 15);
}

TEST_F(RogueEvents, RegisterReplacesTheSameID) {
    // Entering b before a shows the sorting, as a must end up in front. The third call enters b
    // again with a new title, so the size stays at 2. Register takes its argument by value, which
    // lets one record be reused for all three calls.
    EventRegistry reg;
    EventDef a;
    a.ID = "b";
    a.Title = "one";
    reg.Register(a);
    a.ID = "a";
    reg.Register(a);
    a.ID = "b";
    a.Title = "two";
    reg.Register(a);
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(reg.All()[0].ID, "a");
    EXPECT_EQ(reg.Find("b")->Title, "two");
}

TEST_F(RogueEvents, DrawRules) {
    const EventRegistry& reg = Registry();
    std::unordered_map<std::string, bool> seen;
    std::set<std::string> got;
    for (int64_t i = 0; i < 400; ++i) {
        Scripted rng;
        // Steps of 37, reduced modulo the total weight, spread the 400 draws over the candidates.
        // The draw does not mark its result as seen, so the set stays empty and each round chooses
        // from the same list.
        rng.ints = {i * 37};
        const EventDef* e = SelectEventForProgress(reg, rng, 4, seen, ArchetypeID::ADAGIO, 0, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(rng.drawn, 1);
        EXPECT_FALSE(e->IsStory);
        EXPECT_TRUE(!e->ExclusiveArchetype || *e->ExclusiveArchetype == ArchetypeID::ADAGIO) << e->ID;
        got.insert(e->ID);
    }
    EXPECT_TRUE(got.count("adagio_glacier_core"));
    EXPECT_FALSE(got.count("overture_scar_battery"));
    // Act 4 weighs as act 3 (15/40/45): the first candidate is taken on r 0.
    Scripted first;
    const EventDef* e0 = SelectEventForProgress(reg, first, 4, seen, ArchetypeID::ADAGIO, 0, 0);
    EXPECT_EQ(e0->ID, "abandoned_cache");
    EXPECT_EQ(categoryWeights(4), (std::array<int64_t, 3>{15, 40, 45}));
}

TEST_F(RogueEvents, DrawEmptiesTheWholeSeenSetWhenEverythingWasSeen) {
    EventRegistry reg;
    // The defaults make both events blessings open from act 0, which gives each a weight of 60 and
    // a total of 120.
    for (std::string id : {"a", "b"}) {
        EventDef d;
        d.ID = id;
        reg.Register(d);
    }
    EventDef story;
    story.ID = "s";
    story.IsStory = true;
    reg.Register(story);
    // The third ID belongs to no event in this registry. It is there to show that the whole set is
    // emptied and not just the IDs that were candidates.
    std::unordered_map<std::string, bool> seen = {{"a", true}, {"b", true}, {"elsewhere", true}};
    Scripted rng;
    rng.ints = {61};  // two candidates of weight 60: r 61 picks the second
    const EventDef* e = SelectEventForProgress(reg, rng, 0, seen, ArchetypeID::OVERTURE, 0, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ID, "b");
    // The chosen event is missing from the set as well, since marking it as seen is left to the
    // caller.
    EXPECT_TRUE(seen.empty());
    // Only a story event: nothing, and nothing drawn.
    EventRegistry onlyStory;
    onlyStory.Register(story);
    Scripted none;
    EXPECT_EQ(SelectEventForProgress(onlyStory, none, 0, seen, ArchetypeID::OVERTURE, 0, 0), nullptr);
    // The function returns before it draws. A draw here would ask for a number below a total of 0,
    // which the scripted source would turn into a division by zero.
    EXPECT_EQ(none.drawn, 0);
}

TEST_F(RogueEvents, DrawIsRepeatable) {
    // Each sequence owns its seen set, because a draw may empty the one it is given and that must
    // not leak into the other sequence.
    std::unordered_map<std::string, bool> seen1 = {{"toll_gate", true}}, seen2 = seen1;
    testing::SeededSource a(99), b(99);
    for (int i = 0; i < 50; ++i) {
        auto* x = SelectEventForProgress(Registry(), a, i % 4, seen1, ArchetypeID::STACCATO, 0, 0);
        auto* y = SelectEventForProgress(Registry(), b, i % 4, seen2, ArchetypeID::STACCATO, 0, 0);
        // Both pointers come from the one shared registry, so equal addresses mean the same event.
        ASSERT_EQ(x, y);
        // Marking the result makes later draws depend on the earlier ones, so a single difference
        // would carry on through the remaining rounds.
        seen1[x->ID] = seen2[y->ID] = true;
    }
}

TEST_F(RogueEvents, VisibleChoices) {
    const EventDef* cache = Registry().Find("abandoned_cache");
    EXPECT_EQ(VisibleChoices(*cache, ArchetypeID::OVERTURE).size(), 4u);
    // Index 3 is missing for this archetype but shown to OVERTURE, so the last choice is reserved
    // for OVERTURE.
    EXPECT_EQ(VisibleChoices(*cache, ArchetypeID::ADAGIO), (std::vector<int64_t>{0, 1, 2}));
    EventDef all;
    // Both choices are reserved for archetypes other than the one asked for, which leaves none
    // visible and triggers the fallback to the full list.
    all.Choices = {{"x", "", "", ArchetypeID::ADAGIO}, {"y", "", "", ArchetypeID::STACCATO}};
    EXPECT_EQ(VisibleChoices(all, ArchetypeID::OVERTURE), (std::vector<int64_t>{0, 1}));
}

TEST_F(RogueEvents, StoryStart) {
    const EventRegistry& reg = Registry();
    std::unordered_map<std::string, bool> seen;
    const EventDef* s = StoryEventFor(reg, 0, seen, ArchetypeID::CRESCENDO, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ID, "story_crescendo_0");
    // Step 1 is refused with no wins and offered with one, so the saved step alone does not open a
    // story event.
    EXPECT_EQ(StoryEventFor(reg, 0, seen, ArchetypeID::CRESCENDO, 1, 0), nullptr);
    EXPECT_EQ(StoryEventFor(reg, 0, seen, ArchetypeID::CRESCENDO, 1, 1)->ID, "story_crescendo_1");
    // Once the event of this step is seen nothing takes its place: the search does not go on to
    // another step.
    seen["story_crescendo_1"] = true;
    EXPECT_EQ(StoryEventFor(reg, 0, seen, ArchetypeID::CRESCENDO, 1, 1), nullptr);
}

TEST_F(RogueEvents, EventModsNeutrality) {
    EventMods m;
    EXPECT_TRUE(m.IsNeutral());
    // Even a tiny deviation has to count, so the neutrality test may not use a tolerance.
    m.DamageMult = 1.0000001;
    EXPECT_FALSE(m.IsNeutral());
    // NaN compares unequal to everything, itself included, and must therefore be reported as not
    // neutral.
    m.DamageMult = std::nan("");
    EXPECT_FALSE(m.IsNeutral());
}

TEST_F(RogueEvents, Helpers) {
    // These values fit a factor of 0.7 with halves rounded up: 75 gives 52.5 and becomes 53, while
    // 50 gives exactly 35.
    EXPECT_EQ(scaledCredits(75), 53);
    EXPECT_EQ(scaledCredits(50), 35);
    EXPECT_EQ(scaledCredits(30), 21);
    EXPECT_EQ(scaledCredits(210), 147);
    EXPECT_EQ(scaledCredits(85), 59);  // 59.4999… in a double, as the catalogue pays
    EXPECT_EQ(creditDesc(100), "+70 Credits");
    // Empty parts are dropped together with their separator, so steps that report nothing leave no
    // stray semicolon.
    EXPECT_EQ(eventCombine({"", "a", "", "b"}), "a; b");
    EXPECT_EQ(eventCombine({"", ""}), "");

    run.Lives = 3;
    // The event helpers report what was really taken. From 3 lives a loss of 5 stops at 1 and
    // reads -2, and a second loss changes nothing and gets a text of its own.
    EXPECT_EQ(eventLoseLives(run, 5), "-2 Lives");
    EXPECT_EQ(run.Lives, 1);
    EXPECT_EQ(eventLoseLives(run, 5), "Core held at 1 life");
    run.MaxLives = run.Lives = 10;
    EXPECT_EQ(eventLoseMaxLives(run, 4), "-4 Max Lives");
    // Lives follow the lowered maximum, from 10 down to 6. That maximum of 6 stays in force for
    // the healing checks further down.
    EXPECT_EQ(run.Lives, 6);
    run.Currency = 30;
    // Only the 30 credits at hand are taken from the price of 80. With nothing left, the next call
    // waives the whole price and says so.
    EXPECT_EQ(eventSpendCredits(run, 80), "-30 Credits (remainder waived)");
    EXPECT_EQ(run.Currency, 0);
    EXPECT_EQ(eventSpendCredits(run, 80), "Credits short. The cost of 80 credits is waived");
    run.Heat = 29;
    // Heat stops at 30, so from 29 only one of the three points is added and reported.
    EXPECT_EQ(eventAddHeat(run, 3), "+1 Heat");
    EXPECT_EQ(eventAddHeat(run, 3), "Heat already at maximum");
    run.Heat = 0;
    EXPECT_EQ(eventVentHeat(run, 2), "Heat already stable");
    // The catalogues' own steps keep the stated amounts in their texts.
    EXPECT_EQ(healLives(run, 3), "+3 Lives");
    EXPECT_EQ(run.Lives, 6);
    run.Lives = 5;
    EXPECT_EQ(healLives(run, 3), "+3 Lives");
    // Healing 3 from 5 stops at the maximum of 6, although the text still names the full 3.
    EXPECT_EQ(run.Lives, 6);
    run.Currency = 30;
    EXPECT_EQ(creditLoss(run, 100), "-100 Credits");
    EXPECT_EQ(run.Currency, 0);
    run.Lives = 3;
    EXPECT_EQ(lifeLoss(run, 5), "-5 Lives");
    EXPECT_EQ(run.Lives, 1);
    // The amount 1 takes the singular, and it is named even though the run is already at its last
    // life.
    EXPECT_EQ(lifeLoss(run, 1), "-1 Life");

    // The loop with n 1 acts as 2; with no cards n + 2 lives go.
    run.Cards.clear();
    run.Lives = run.MaxLives = 10;
    Scripted rng;
    EXPECT_EQ(eventEscalatingCardLoop(run, rng, 3), "No card to surrender; -5 Lives");
    EXPECT_EQ(rng.drawn, 0);
    run.AddCard(AllCards()[0].ID);
    run.AddCard(AllCards()[1].ID);
    rng.ints = {1, 0};
    EXPECT_EQ(eventEscalatingCardLoop(run, rng, 1),
              "Loop resisted 1 cycles; -1 Life; Lost card: " + std::string(AllCards()[0].Name));
    // Cards the table does not know are removed at random.
    run.Cards = {"unknown_a", "unknown_b"};
    rng.ints = {1};
    auto removed = eventRemoveCardByRarity(run, rng, true);
    ASSERT_TRUE(removed);
    // With no table entry to supply a name, the card's raw ID is reported in its place.
    EXPECT_EQ(removed->Name, "unknown_b");
    EXPECT_EQ(run.Cards, (std::vector<std::string>{"unknown_a"}));
}

// One row holds the state before the choice, the reals the source replays, the expected text and
// the state afterwards. Maximum lives are set but not compared afterwards. A row without reals
// makes each real roll 0.
struct OutcomeCase {
    std::string_view event;
    int64_t choice;
    int64_t lives, maxLives, credits, heat;
    std::vector<double> reals;
    std::string outcome;
    int64_t livesAfter, creditsAfter, heatAfter;
};

TEST_F(RogueEvents, Outcomes) {
    // Text and state are separate expectations, because they can differ. The wager's choice 3 with
    // 80 credits reads -200 Credits but ends at 0, and the toll gate's choice 1 reads -3 Lives
    // although the run goes from 2 lives to 1.
    const std::vector<OutcomeCase> cases = {
        {"abandoned_cache", 0, 10, 15, 0, 0, {}, "+70 Credits", 10, 70, 0},
        {"the_wager", 0, 10, 15, 50, 0, {0.9}, "Lost! -50 Credits", 10, 0, 0},
        {"the_wager", 1, 10, 15, 50, 0, {}, "Not enough credits!", 10, 50, 0},
        {"the_wager", 1, 10, 15, 100, 0, {0.9}, "Lost! -100 Credits", 10, 0, 0},
        {"the_wager", 3, 10, 15, 80, 0, {0.9}, "Bust! -200 Credits, -3 Lives", 7, 0, 0},
        {"system_corruption", 0, 10, 15, 30, 0, {}, "-100 Credits", 10, 0, 0},
        {"toll_gate", 1, 2, 15, 0, 0, {}, "-3 Lives", 1, 0, 0},
        {"thermal_pressure_valve", 0, 10, 15, 200, 2, {}, "-80 Credits; -2 Heat", 10, 120, 0},
        {"thermal_pressure_valve", 1, 10, 15, 0, 30, {}, "+12% Damage this act; Heat already at maximum", 10, 0, 30},
        {"thermal_pressure_valve", 2, 10, 15, 0, 29, {}, "+226 Credits; +1 Heat", 10, 226, 30},
        {"cold_start_archive", 0, 15, 15, 0, 3, {}, "+2 Lives; -2 Heat", 15, 0, 1},
        {"cold_start_archive", 0, 12, 15, 0, 3, {}, "+2 Lives; -2 Heat", 14, 0, 1},
        {"adagio_glacier_core", 2, 15, 15, 0, 0, {}, "+5 Lives", 15, 0, 0},
        {"echo_chamber", 3, 10, 15, 0, 0, {}, "-3 Lives, +20% Damage this act, +70 Credits", 7, 70, 0},
        {"protocol_handshake", 0, 10, 15, 20, 0, {0.9}, "-60 Credits", 10, 0, 0},
        {"memory_leak", 0, 15, 15, 100, 0, {0.1}, "+4 Lives, -100 Credits (leak sprayed you)", 15, 0, 0},
        {"memory_leak", 0, 11, 15, 100, 0, {0.5}, "+4 Lives", 15, 100, 0},
        {"diagnostic_beacon", 3, 10, 15, 0, 0, {}, "+10% Damage this act, +21 Credits", 10, 21, 0},
        {"race_condition", 0, 10, 15, 0, 0, {0.1}, "+84 Credits, -3 Lives (thread A crashed)", 7, 84, 0},
        {"stranded_courier", 0, 3, 15, 0, 0, {}, "+70 Credits, -2 Lives", 1, 70, 0},
        {"kernel_panic", 0, 3, 15, 0, 0, {}, "-3 Lives", 1, 0, 0},
        {"final_gambit", 0, 10, 15, 50, 0, {0.9}, "-8 Lives, -100 Credits (gambit failed)", 2, 0, 0},
        {"checksum_failure", 1, 10, 15, 0, 0, {}, "No skills to sacrifice. +70 Credits", 10, 70, 0},
        // The choices' own texts, whatever the clamps took.
        {"the_wager", 3, 2, 15, 200, 0, {0.9}, "Bust! -200 Credits, -3 Lives", 1, 0, 0},
        {"rogue_merchant", 1, 13, 15, 30, 0, {}, "-30 Credits, +5 Lives", 15, 0, 0},
        {"cacophony_dice_roll", 2, 4, 15, 50, 0, {0.9}, "-5 Lives, -80 Credits", 1, 0, 0},
        {"deadlock", 1, 15, 15, 60, 0, {}, "-100 Credits, +2 Lives", 15, 0, 0},
        {"cascade_failure", 0, 2, 15, 100, 0, {}, "-120 Credits, -2 Lives", 1, 0, 0},
        {"critical_exception", 1, 3, 15, 0, 0, {}, "-120 Credits, -3 Lives", 1, 0, 0},
        {"black_ice", 2, 10, 15, 0, 0, {}, "No relics to sacrifice. +35 Credits", 10, 35, 0},
        {"overture_ash_channel", 2, 10, 15, 0, 0, {}, "+80 Credits", 10, 80, 0},
        {"cacophony_maelstrom_heart", 2, 10, 15, 0, 0, {0.9}, "+182 Credits", 10, 182, 0},
        {"adagio_still_signal", 2, 10, 15, 0, 0, {}, "+6 Max Lives", 16, 0, 0},
        {"crescendo_first_dividend", 1, 10, 15, 50, 0, {},
         "-50 Credits (remainder waived); Acquired event relic: Compound Interest Engine", 10, 0, 0},
    };
    for (const OutcomeCase& c : cases) {
        // A new run for each row keeps relics, cards and modifiers from one outcome out of the
        // next. It must be assigned to the fixture's member, since that is the run apply works on.
        run = NewRunState(7, ArchetypeID::OVERTURE);
        run.Lives = c.lives;
        run.MaxLives = c.maxLives;
        run.Currency = c.credits;
        run.Heat = c.heat;
        Scripted rng;
        rng.reals.assign(c.reals.begin(), c.reals.end());
        EXPECT_EQ(apply(c.event, c.choice, rng), c.outcome) << c.event << " " << c.choice;
        EXPECT_EQ(run.Lives, c.livesAfter) << c.event;
        EXPECT_EQ(run.Currency, c.creditsAfter) << c.event;
        EXPECT_EQ(run.Heat, c.heatAfter) << c.event;
    }
}

TEST_F(RogueEvents, RelicGrantsAndFallbacks) {
    Scripted rng;
    EXPECT_EQ(apply("friendly_sub", 1, rng), "+1 Reprise Use (Temporal Cache)");
    EXPECT_TRUE(run.HasRelic("temporal_cache"));
    EXPECT_EQ(apply("friendly_sub", 1, rng), "+70 Credits (already have Temporal Cache)");
    // The first call paid nothing, so these 70 credits come from the repeated grant alone and rest
    // on a new run starting without credits.
    EXPECT_EQ(run.Currency, 70);
    // Two of the trio held: one draw still picks the third.
    run.AddRelic("quantum_core");
    run.AddRelic("infinite_loop");
    // The choice costs 8 lives, and this leaves enough for the loss to be taken in full.
    run.Lives = run.MaxLives = 20;
    int64_t before = rng.drawn;
    EXPECT_EQ(apply("echo_chamber", 2, rng), "-8 Lives, Acquired: Commander's Sigil [LEGENDARY]");
    // The count is compared with the value before the call because the same source has served the
    // earlier steps of this test.
    EXPECT_EQ(rng.drawn, before + 1);
    EXPECT_EQ(eventGrantRelic(run, rng, "no_such_relic"), "Relic signal lost");
    std::string first = eventGrantRelic(run, rng, "event_adagio_stillness_ledger");
    EXPECT_EQ(first, "Acquired event relic: Stillness Ledger");
    // Searching backwards from position 0 only tests the start of the text, so what is granted
    // instead of the relic is left open.
    EXPECT_EQ(eventGrantRelic(run, rng, "event_adagio_stillness_ledger").rfind("Already held Stillness Ledger; ", 0), 0u);
}

TEST_F(RogueEvents, ExpansionSteps) {
    Scripted rng;
    // Harvest Code without towers pays and draws nothing.
    run.Towers.clear();
    EXPECT_EQ(apply("orphan_process", 1, rng), "+42 Credits (no skills available)");
    EXPECT_EQ(rng.drawn, 0);
    // A sacrificed skill is named by its identifier.
    const data::SkillList& tree = data::GetSkillsForTower("pulse");
    ASSERT_FALSE(tree.empty());
    // Name and identifier must differ here, or the next check could not tell which of the two the
    // text shows.
    ASSERT_NE(tree[0]->Name, tree[0]->ID);
    // A single owned skill leaves only one possible sacrifice, whatever number is drawn.
    run.Skills = {{"pulse", {tree[0]->ID}}};
    EXPECT_EQ(apply("checksum_failure", 1, rng), "Lost skill: " + tree[0]->ID + ". +70 Credits");
    // Indexing creates a missing entry, so this passes whether the tower's list was emptied or its
    // entry removed.
    EXPECT_TRUE(run.Skills["pulse"].empty());
    // With one relic, the sacrifice removes it and grants a legendary.
    run.Relics = {"signal_amp"};
    rng.ints = {0, 0};
    EXPECT_EQ(apply("black_ice", 2, rng), "Sacrificed Signal Amplifier. Acquired: Quantum Core [LEGENDARY]");
    EXPECT_EQ(run.Relics, (std::vector<std::string>{"quantum_core"}));
    // The evolved rows open on story step and wins.
    std::unordered_map<std::string, bool> seen;
    std::set<std::string> got;
    // Consecutive values walk the weight range one unit at a time. As long as the total weight is
    // at most 3000, every candidate comes up at least once, and an absent ID means that its
    // conditions were not met.
    for (int64_t i = 0; i < 3000; ++i) {
        Scripted g;
        g.ints = {i};
        got.insert(SelectEventForProgress(Registry(), g, 2, seen, ArchetypeID::OVERTURE, 12, 11)->ID);
    }
    EXPECT_TRUE(got.count("overture_last_word_trial"));
    EXPECT_FALSE(got.count("overture_redline_wake"));
    // Each row tells its own three choices, one short sentence each.
    std::set<std::string> descs;
    for (const char* id : {"overture_ash_channel", "overture_friendly_fire_audit", "adagio_quiet_cost", "adagio_thaw_line",
                           "cacophony_maelstrom_heart"}) {
        const EventDef* e = Registry().Find(id);
        ASSERT_NE(e, nullptr) << id;
        ASSERT_EQ(e->Choices.size(), 3u);
        for (const EventChoice& c : e->Choices) {
            EXPECT_TRUE(c.Desc.size() >= 30 && c.Desc.size() <= 50) << id << ": " << c.Desc;
            EXPECT_TRUE(descs.insert(c.Desc).second) << id << " repeats " << c.Desc;
        }
    }
}

TEST_F(RogueEvents, StoryEffectsAndTexts) {
    Scripted rng;
    EXPECT_EQ(apply("story_overture_7", 0, rng), "+Offensive tempo this act; -1 Life");
    // The damage figures of this event and of story_overture_2 fit 1.08 plus 0.005 for each step:
    // step 7 gives 1.115 and step 2 gives 1.09.
    EXPECT_DOUBLE_EQ(run.EventMods.DamageMult, 1.115);
    EXPECT_DOUBLE_EQ(run.EventMods.FireRateMult, 1.06);
    // Without this reset the fire rate of 1.06 would still be in place when the next event is
    // expected to leave it at 1.
    run.EventMods = {};
    apply("story_overture_2", 0, rng);
    EXPECT_DOUBLE_EQ(run.EventMods.DamageMult, 1.09);
    EXPECT_DOUBLE_EQ(run.EventMods.FireRateMult, 1);
    run.EventMods = {};
    apply("story_staccato_9", 0, rng);
    // The step number enters the expected value: 1.08 plus 0.004 times 9 is 1.116.
    EXPECT_DOUBLE_EQ(run.EventMods.FireRateMult, 1.08 + 0.004 * 9);
    EXPECT_DOUBLE_EQ(run.EventMods.DamageMult, 1.06);
    run.Currency = 0;
    EXPECT_EQ(apply("story_overture_6", 1, rng), "+83 Credits");
    EXPECT_EQ(apply("story_crescendo_11", 1, rng), "+140 Credits");
    // The second choice's text is the archetype's at every ordinary step,
    // also at steps 0, 5 and 10, where it grants a rare card.
    for (const char* id : {"story_overture_0", "story_overture_5", "story_crescendo_10", "story_overture_6"}) {
        // Names the event in each failure message, as the checks below do not print the ID
        // themselves.
        SCOPED_TRACE(id);
        const EventDef* e = Registry().Find(id);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->Choices.size(), 2u);
        const bool card = std::string_view(id) != "story_overture_6";
        EXPECT_EQ(e->Choices[1].EffectDesc, "Credits or life");
        // The run is carried over from one event to the next, so the number of cards is taken just
        // before each choice.
        const size_t cards = run.Cards.size();
        apply(id, 1, rng);
        EXPECT_EQ(run.Cards.size() > cards, card);
    }

    // The first argument is the step and the second the wins. Step 5 asks for 5 wins until they
    // are reached and then for a new run, while step 13 lies past the last beat and counts as
    // complete.
    EXPECT_EQ(RogueStoryNextUnlockText(5, 3), "NEXT: 5 WINS");
    EXPECT_EQ(RogueStoryNextUnlockText(5, 5), "NEXT: START RUN");
    EXPECT_EQ(RogueStoryNextUnlockText(13, 0), "COMPLETE");
    EXPECT_EQ(RogueStoryNextUnlockText(1, 0), "NEXT: 1 WIN");
    // Values outside the range are tolerated: 20 reveals no more than the 13 beats there are, -1
    // reveals none, and an unknown archetype has an empty list.
    EXPECT_EQ(RogueDiscoveredStoryBeats(ArchetypeID::ADAGIO, 20).size(), 13u);
    EXPECT_TRUE(RogueDiscoveredStoryBeats(ArchetypeID::ADAGIO, -1).empty());
    EXPECT_TRUE(RogueStoryBeats(ArchetypeID(9)).empty());
    for (int64_t a = 0; a < archetypeCount; ++a) {
        for (const RogueStoryBeat& b : RogueStoryBeats(ArchetypeID(a))) {
            // The limits are in bytes, so a character outside ASCII counts more than once in
            // UTF-8.
            EXPECT_GE(b.Desc.size(), 145u) << b.EventID;
            EXPECT_LE(b.Desc.size(), 210u) << b.EventID;
        }
    }
}

}  // namespace
}  // namespace hw::rogue::events
