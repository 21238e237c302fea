/*
 * Checks the lobby's DUET and versus helpers: profile snapshots, suite summaries, operation
 * choice, host selection and label texts. Most DUET tests fill an in-memory progress source or
 * pass null for no save, build a snapshot or lobby state from it, and compare the fields and
 * display strings that result. Expected values come partly from literals and partly from the
 * content tables, so those tables must be loaded before a test body runs. Each test builds its own
 * state, and the tables are what they share.
 */
#include "internal/scenes/stageselect/multiplayer/lobby_duet.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "internal/data/coop.hpp"
#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_versus.hpp"

namespace hw::stageselect {
namespace {

// Stands in for the save by implementing both progress interfaces, so one object can feed the
// snapshot and the campaign helpers. The map getters use operator[], which inserts a zero for a
// key not set. A test therefore sets just the values it cares about, and a fresh object reads as
// no XP, no clears and frontier 1.
struct coopProgress final : coopCommandProfileSource, coopCampaignProgressSource {
    std::map<std::string, int64_t> xp, recommissions;
    int64_t frontier = 1;
    std::set<int64_t> cleared;
    std::map<std::pair<int64_t, uint8_t>, uint8_t> medals;
    int64_t GetCoopCommandXP(const std::string& s) override { return xp[s]; }
    int64_t GetCoopCommandRecommissionCount(const std::string& s) override { return recommissions[s]; }
    int64_t GetCoopStoryFrontier() override { return frontier; }
    bool IsCoopOperationCleared(int64_t op) override { return cleared.contains(op); }
    uint8_t GetCoopOperationMedals(int64_t op, uint8_t d) override { return medals[{op, d}]; }
};

// The suites and missions are content tables, filled once.
class DuetTables : public ::testing::Environment {
public:
    void SetUp() override { data::Init(); }
};
// Registered while namespace-scope objects are initialised, which is before RUN_ALL_TESTS, so
// SetUp fills the tables ahead of the first test. GoogleTest takes ownership of the environment
// and deletes it, so nothing here may free the pointer.
const auto* const tables = ::testing::AddGlobalTestEnvironment(new DuetTables);

// Dereferences the lookup unchecked, so the suite must be one the tables define.
std::string heroOf(std::string_view suite) { return data::GetCoopCommandDef(suite)->HeroID; }

// XP is clamped at both ends before the rank is read: 12000 counts as 9100 and -50 as 0. The
// middle rows straddle one threshold, where 3599 is rank 3 with 1 XP to go and 3600 is rank 4,
// which also opens the fourth tower slot. At 3600 the next rank is 1600 away, so rank 5 starts at
// 5200.
TEST(DuetSnapshot, RankKitAndMetaFollowTheCappedXP) {
    struct row {
        int64_t xp, claimed, rank;
        size_t towers;
        std::string meta;
    };
    const std::vector<row> rows = {
        {12000, 9100, 7, 4, "RANK 7 · ACT I FIELD CAP"},
        {3600, 3600, 4, 4, "RANK 4 · 1600 XP TO RANK 5"},
        {3599, 3599, 3, 3, "RANK 3 · 1 XP TO RANK 4"},
        {-50, 0, 1, 3, "RANK 1 · 1000 XP TO RANK 2"},
    };
    for (const auto& r : rows) {
        coopProgress src;
        src.xp["overture"] = r.xp;
        auto p = duetProfileSnapshotFromSourceWithSelection(heroOf("overture"), &src, "overture", 0, 0);
        // A failed result holds no snapshot, so the test must stop here before p-> is used. ASSERT
        // returns from the whole test, so later rows are not run either.
        ASSERT_TRUE(p) << r.xp << ": " << p.error().Message();
        EXPECT_EQ(p->Coop->ClaimedXP, r.claimed) << r.xp;
        EXPECT_EQ(p->Coop->Rank, r.rank) << r.xp;
        EXPECT_EQ(p->Coop->TowerLoadout->size(), r.towers) << r.xp;
        // One package is held per rank, so rank 4 carries four.
        EXPECT_EQ(p->Coop->PackageIDs->size(), size_t(r.rank)) << r.xp;
        auto s = duetSuiteSummary(*p);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->meta, r.meta);
    }
}

// An offset shifts where the kit starts in the unlocked list and wraps at its end; a negative one
// counts as 0. With a list of three towers, offset 4 fills the slots from indices 1, 2 and 0. The
// null source must give the same lists as rank 1.
TEST(DuetSnapshot, OffsetsSlideTheKitsAlongTheUnlockedLists) {
    auto towers = *data::CoopCommandUnlockedTowers("adagio", 1);
    auto aria = *data::CoopCommandUnlockedARIA("adagio", 1);
    // The expected indices are taken modulo these sizes, so an empty list would divide by zero.
    // Three towers and two abilities also keep the slots of one kit distinct.
    ASSERT_GE(towers.size(), 3u);
    ASSERT_GE(aria.size(), 2u);
    for (int t : {-3, 0, 1, 2, 3, 4, 7}) {
        auto p = duetProfileSnapshotFromSourceWithSelection(heroOf("adagio"), nullptr, "adagio", t, t);
        ASSERT_TRUE(p) << p.error().Message();
        size_t off = size_t(std::max(0, t));
        for (size_t m = 0; m < 3; ++m) EXPECT_EQ((*p->Coop->TowerLoadout)[m], towers[(m + off) % towers.size()]);
        EXPECT_EQ(p->Coop->ARIALoadout[0], int64_t(aria[off % aria.size()])) << t;
        EXPECT_EQ(p->Coop->ARIALoadout[1], int64_t(aria[(off + 1) % aria.size()])) << t;
    }
}

// Medals are keyed by operation and difficulty, and are carried over just for cleared operations:
// three are stored, but operation 4 is dropped and two remain. XP is never set, so the summary
// stays at rank 1 while still showing the recommission count.
TEST(DuetSnapshot, ClearedOperationsAndMedalsComeFromTheSave) {
    coopProgress src;
    src.cleared = {2, 1};
    src.medals[{1, 3}] = 5;
    src.medals[{2, 1}] = 1;
    src.medals[{4, 1}] = 7;  // not cleared: no claim
    src.frontier = 3;
    src.recommissions["overture"] = 2;
    auto p = duetProfileSnapshotFromSourceWithSelection(heroOf("overture"), &src, "overture", 0, 0);
    ASSERT_TRUE(p) << p.error().Message();
    EXPECT_EQ(p->Coop->ClearedOperations, (std::vector<int64_t>{1, 2}));
    ASSERT_EQ(p->Coop->OperationMedals.size(), 2u);
    EXPECT_EQ(p->Coop->OperationMedalsFor(1, 3), 5);
    EXPECT_EQ(p->Coop->OperationMedalsFor(2, 1), 1);
    EXPECT_EQ(p->Coop->StoryFrontier, 3);
    EXPECT_TRUE(p->StarUpgrades.empty());
    EXPECT_EQ(duetSuiteSummary(*p)->meta, "RANK 1 · 1000 XP TO RANK 2 · RECOMMISSION 2");
}

// A hero that belongs to a suite overrides the suite argument. The empty hero in the second call
// leaves the suite name to decide, so "fugue" comes back as an error naming it.
TEST(DuetSnapshot, TheHeroPicksTheSuiteAndUnknownSuitesFail) {
    auto p = duetProfileSnapshotFromSourceWithSelection(heroOf("adagio"), nullptr, "overture", 0, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Coop->SuiteID, "adagio");
    auto bad = duetProfileSnapshotFromSourceWithSelection("", nullptr, "fugue", 0, 0);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "unknown Command Suite \"fugue\"");
    EXPECT_EQ(duetSuiteSummary({}).error().Message(), "missing Command Suite profile");
}

// Ids are read once into kinds: only the exact ids name a suite or a map
// mode, and only Act I's two suites are field-ready.
TEST(LobbyKinds, IdsReadExactly) {
    struct suiteCase {
        std::string_view id;
        std::optional<duetSuite> suite;
        bool fieldReady;
        size_t index;
    };
    // Index 0 is returned both for "overture" and for ids that match nothing, so the index alone
    // can't tell whether an id was valid; duetSuiteOf can. The first entry spells out its type
    // because the element type of the braced list is deduced from it.
    for (const auto& c : {suiteCase{"overture", duetSuite::overture, true, 0},
                          {"adagio", duetSuite::adagio, true, 1},
                          {"cacophony", duetSuite::cacophony, false, 4},
                          {"Adagio", std::nullopt, false, 0},
                          {"", std::nullopt, false, 0}}) {
        EXPECT_EQ(duetSuiteOf(c.id), c.suite) << c.id;
        EXPECT_EQ(duetFieldReady(c.id), c.fieldReady) << c.id;
        EXPECT_EQ(duetSuiteIndex(c.id), c.index) << c.id;
        if (c.suite) { EXPECT_EQ(duetSuiteID(*c.suite), c.id); }
    }
    struct modeCase {
        std::string_view announced;
        lanMapMode mode;
    };
    for (const auto& c : {modeCase{"versus", lanMapMode::versus},
                          {"campaign", lanMapMode::campaign},
                          {"VERSUS", lanMapMode::other},
                          {"", lanMapMode::other}}) {
        EXPECT_EQ(lanMapModeOf(c.announced), c.mode) << c.announced;
        if (c.mode != lanMapMode::other) { EXPECT_EQ(lanMapModeName(c.mode), c.announced); }
    }
    EXPECT_EQ(lanMapModeName(lanMapMode::other), "");
}

TEST(DuetSummary, NamesTheTowersAndAbilities) {
    auto p = duetProfileSnapshotFromSourceWithSelection(heroOf("overture"), nullptr, "overture", 0, 0);
    auto s = duetSuiteSummary(*p);
    ASSERT_TRUE(s);
    auto def = *data::GetCoopCommandDef("overture");
    EXPECT_EQ(s->title, def.Name);
    EXPECT_EQ(s->body, def.Identity);
    // Two separators mean three towers, the kit size at rank 1.
    EXPECT_EQ(std::count(s->towers.begin(), s->towers.end(), '/'), 2);
    EXPECT_NE(s->aria.find(" + "), std::string::npos);
    EXPECT_EQ(s->aria.find("Unknown"), std::string::npos);
    EXPECT_TRUE(s->variation.empty());
}

// The step wraps at both ends: from 1, -1 gives 3, and from 3, +1 gives 1. An empty list yields 0.
// An operation that isn't listed lands on the first entry when stepped by +1, as 7 does in {1, 2,
// 3}.
TEST(DuetOperations, CycleWrapsAndNormalises) {
    struct row {
        int64_t current;
        std::vector<int64_t> list;
        int step;
        int64_t want;
    };
    const std::vector<row> rows = {
        {5, {}, 1, 0},          {9, {3}, 1, 3},         {1, {1, 2, 3}, 0, 1},  {1, {1, 2, 3}, -1, 3},
        {3, {1, 2, 3}, 1, 1},   {7, {1, 2, 3}, 1, 1},   {2, {1, 2, 3}, 1, 3},
    };
    for (const auto& r : rows) EXPECT_EQ(cycleReplayOperation(r.current, r.list, r.step), r.want) << r.current;
}

// The first argument picks the activity: 0 is the campaign, 1 the replay board and 2 the one that
// opens after the campaign. A frontier of 99, beyond the authored operations, keeps the campaign
// available and offers the last of them as a replay.
TEST(DuetOperations, CampaignFollowsTheFrontier) {
    auto authored = fullyAuthoredCoopOperations();
    ASSERT_FALSE(authored.empty());
    coopProgress src;
    src.frontier = 1;
    multiplayerState st;
    EXPECT_EQ(duetActivityAvailability(0, st, &src).label, duetOperationLabel("CONTINUE", authored.front()));
    src.frontier = 99;
    auto a = duetActivityAvailability(0, st, &src);
    EXPECT_TRUE(a.available);
    EXPECT_EQ(a.label, duetOperationLabel("VERTICAL SLICE COMPLETE · REPLAY", authored.back()));
    EXPECT_EQ(a.label.rfind("VERTICAL SLICE COMPLETE · REPLAY · OPERATION ", 0), 0u);
    // Without a save the board is locked and the campaign continues from 1.
    auto board = duetActivityAvailability(1, st, nullptr);
    EXPECT_FALSE(board.available);
    EXPECT_EQ(board.label, "UNLOCKS AFTER YOUR FIRST CLEAR");
    EXPECT_EQ(duetActivityAvailability(2, st, &src).label, "UNLOCKS AFTER THE CAMPAIGN");
}

TEST(DuetOperations, HostSelectionFallsBackToTheFirstOperation) {
    multiplayerState st;
    st.selectedDuetDifficulty = 9;
    int64_t unauthored = 0;
    // Keeps the highest operation from 1 to 12 that exists but is not fully authored. If there is
    // none, 77 is used, a number outside this range, and either input must end up at operation 1.
    for (int64_t op = 1; op <= 12; ++op) {
        if (auto m = data::GetCoopMission(op); m && !m->FullyAuthored) unauthored = op;
    }
    configureDuetHostSelectionForOperation(st, 1, unauthored ? unauthored : 77);
    EXPECT_EQ(st.selectedLevelID, 1);
    EXPECT_EQ(st.selectedDuetActivity, 0);
    // The out-of-range difficulty 9 is pulled down to 2.
    EXPECT_EQ(st.selectedDuetDifficulty, 2);
    EXPECT_EQ(st.selectedMapMode, "campaign");
    EXPECT_EQ(st.selectedMapName.rfind("RAZU VOZEDAVE · OPERATION 1", 0), 0u);

    // A replay no longer cleared hosts the last cleared one, and the host's suite is named.
    coopProgress src;
    auto authored = fullyAuthoredCoopOperations();
    src.cleared = {authored.front()};
    st.selectedDuetActivity = 1;
    // 12345 is not among the cleared operations, so the level hosted becomes the one that is. The
    // stored replay choice itself is left as it was.
    st.selectedReplayOp = 12345;
    st.localDuetSuite = "adagio";
    configureSelectedDuetHostOperation(st, &src);
    EXPECT_EQ(st.selectedLevelID, authored.front());
    EXPECT_EQ(st.selectedReplayOp, 12345);
    EXPECT_EQ(st.selectedDuetActivity, 1);
    EXPECT_NE(st.selectedMapName.find(" · HOST "), std::string::npos);
    EXPECT_EQ(st.selectedMapName.find("Command Suite"), std::string::npos);
    // None cleared: the campaign.
    src.cleared.clear();
    // The state still asks for the replay activity from the step above, so this call has to switch
    // it back to 0.
    configureSelectedDuetHostOperation(st, &src);
    EXPECT_EQ(st.selectedDuetActivity, 0);
}

// A null career reads as rank 1 with 0 XP and leaves out the match count. Mastery adds 5 for
// "pulse" and nothing for the negative "beam", giving 5, and of the two cosmetic entries just the
// true one counts as a reward.
TEST(VersusLabels, CareerLines) {
    EXPECT_EQ(versusCareerLines(nullptr)[0], "MIRROR CAREER // RANK 1  ·  0 XP");
    save::VersusCareerProgress p;
    p.XP = 999;
    p.Matches = 4;
    p.TowerMastery.emplace();
    (*p.TowerMastery)["pulse"] = 5;
    (*p.TowerMastery)["beam"] = -9;  // never lowers the sum
    p.CosmeticUnlocks.emplace();
    (*p.CosmeticUnlocks)["a"] = true;
    (*p.CosmeticUnlocks)["b"] = false;
    auto l = versusCareerLines(&p);
    EXPECT_EQ(l[0], "MIRROR CAREER // RANK 1  ·  999 XP  ·  4 MATCHES");
    EXPECT_EQ(l[1].rfind("NEXT // RANK 2  ·  ", 0), 0u);
    EXPECT_NE(l[1].find("  ·  1 REWARDS  ·  TOWER MASTERY 5"), std::string::npos);
    p.Matches = 1;
    EXPECT_EQ(versusCareerLines(&p)[0], "MIRROR CAREER // RANK 1  ·  999 XP  ·  1 MATCHES") << "one form for every count";
    // Far enough up, the second line drops its NEXT part and words the rewards differently.
    p.XP = 40000;
    EXPECT_EQ(versusCareerLines(&p)[1], "MAX RANK  ·  1 PRESENTATION REWARDS  ·  TOWER MASTERY 5");
}

TEST(VersusLabels, DescriptionRosterAndReadiness) {
    EXPECT_EQ(versusBotTrainingDescription(0),
              "SAME RULES AND RESOURCES // STEADY FUNDAMENTALS WITH LIMITED ADVANCE PLANNING.");
    // A level above the range reads as level 2.
    EXPECT_EQ(versusBotTrainingDescription(9), versusBotTrainingDescription(2));
    auto roster = versusRosterLabel();
    // Just the start of the roster and of the readiness line is pinned, so further towers or
    // another wire number do not break this test.
    EXPECT_EQ(roster.rfind(data::GetTower("pulse")->Name + "  ·  " + data::GetTower("beam")->Name, 0), 0u);
    EXPECT_EQ(versusReadinessLabel().rfind("LOCAL READY  ·  WIRE v", 0), 0u);
}

}  // namespace
}  // namespace hw::stageselect
