/*
 * Runs two-seat co-op operations headless and checks how each seat's suite, heroes, links and
 * build zones act on the shared world. Every test but the last enters an operation through the
 * fixture, builds towers as one seat or the other, then calls the rule under test directly and
 * reads the towers, the room's runtime or a view built from them. The scene carries the live state
 * of one acting seat at a time, so seats are swapped in and out through their player records. The
 * last test links two scenes, a host and a guest, over an in-memory connection.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "internal/coop/rules.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/coop/heroes.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/coop/report.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {
namespace {

// Rates are in basis points, so 10000 is neutral and a test that raises one to 10500 expects a
// multiplier of 1.05. Each rate starts neutral, which leaves the one a test changes as the only
// cause of a difference.
coop::coopCommandRuntimeState suiteOf(std::string hero, std::vector<std::string> modifiers = {}) {
    coop::coopCommandRuntimeState s;
    s.Valid = true;
    s.HeroID = std::move(hero);
    s.Rank = 5, s.ClaimedXP = 5300;
    s.EconomyBPS = s.HeroOutputBPS = s.HeroUptimeBPS = s.LinkPotencyBPS = 10000;
    s.TransferEfficiencyBPS = s.UnisonDurationBPS = 10000;
    // PackageCount serves as the write index and ends as the length: two modifiers fill slots 0
    // and 1 and leave it at 2. The caller must keep the list within the array's size.
    for (const std::string& m : modifiers) s.PackageModifiers[size_t(s.PackageCount++)] = m;
    return s;
}

// GoogleTest builds a new fixture for each test, so no scene carries over from one test to the
// next. The helpers below dereference s, which stays null until enter() has run.
struct coopSuites : ::testing::Test {
    headlessEncounter enc;
    Scene* s = nullptr;

    // May be called more than once in a test; it enters the same scene object again, possibly on
    // another operation. Mode, level, difficulty and seed are set before OnEnter so that the entry
    // already runs with them.
    Scene& enter(int64_t op) {
        Scene& sc = enc.scene;
        enc.saves.reachedLevel = data::TotalLevels();
        SceneDoor::ariaRun(sc).aria.mcpSkipBriefing = true;
        sc.SetMode(ModeCoop);
        sc.SetLevel(op);
        sc.SetDifficulty(1);
        sc.SetForcedSeed(5);
        sc.OnEnter();
        s = &sc;
        return sc;
    }
    World& world() { return SceneDoor::world(*s); }
    // A tower of the seat, placed as that seat acts.
    // The seat's state is swapped in and back out around its placement, as a
    // seat's command is applied.
    Tower* place(uint8_t seat, std::string_view type, double x, double y) {
        // Remembered so that the seat that was acting before the call acts again after it. A test
        // can therefore build for seat 1 and still be playing as seat 0.
        const int64_t acting = SceneDoor::modes(*s).mp.activePlayerID;
        switchSeat(seat);
        Tower* t = placeTowerCore(*s, data::GetTower(type), 0, x, y);
        switchSeat(acting);
        return t;
    }
    // Does nothing when the seat is already acting. Otherwise the scene's live values are stored
    // under the old ID before the new seat's are loaded over them; loading first would lose what
    // the old seat changed while it acted.
    void switchSeat(int64_t seat) {
        auto& mp = SceneDoor::modes(*s).mp;
        if (mp.activePlayerID == seat) return;
        syncToPlayer(*s, mp.activePlayerID);
        mp.activePlayerID = seat;
        syncFromPlayer(*s, seat);
    }
    // Puts one basic enemy in the world without running a wave. Returns null when the admission is
    // refused, so callers check the result before using it.
    Enemy* spawn(double x, double y) {
        World& w = world();
        const data::EnemyDef* def = data::GetEnemy("basic");
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        if (!ok) return nullptr;
        Enemy* e = adm.newEnemy(def, 0, x, y, 1);
        w.commitEnemy(admitToEnemies, e);
        // Must follow the commit, so that searches through the grid find the new enemy without a
        // tick having run.
        rebuildEnemyGrid(w);
        return e;
    }
};

// The helix twin held down through its partner's window neither moves nor
// ages; once the window ends it walks again.
TEST_F(coopSuites, AHeldHelixTwinStandsStillThroughTheWindow) {
    enter(3);
    World& w = world();
    const data::EnemyDef* def = data::GetEnemy("boss_helix7");
    ASSERT_NE(def, nullptr);
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
    ASSERT_TRUE(ok);
    const geom::Vec2 start = w.paths[0].front();
    Enemy* e = adm.newEnemy(def, 0, start.X, start.Y, 1);
    w.commitEnemy(admitToEnemies, e);
    // Ten steps of 1/60 second would take about 0.17 off this timer if it aged, so finding exactly
    // 1 afterwards shows that it was frozen.
    e->StunTimer = 1;
    // A coopRoom is a handle onto the scene's own state: what is written through one is read by
    // the scene and by another handle built later from the same scene.
    coopRoom room(*s);
    // The held twin is named by its pointer together with its generation, not by the pointer
    // alone.
    room.helixDown() = {e, e->Generation};
    room.runtime().HelixRecoveryUntilTick = room.runtime().Tick + 100;
    for (int i = 0; i < 10; ++i) w.updateEnemyMovement(e, 1.0 / 60);
    EXPECT_EQ(e->Pos.X, start.X);
    EXPECT_EQ(e->Pos.Y, start.Y);
    EXPECT_EQ(e->StunTimer, 1);
    // Through the enemy phase it shows no status word either.
    e->TeslaStunTimer = 1;
    for (int i = 0; i < 3; ++i) s->updateEnemiesSequential(1.0 / 60);
    EXPECT_EQ(e->StatusTextCooldown, 0);
    EXPECT_EQ(e->Pos.X, start.X);
    e->TeslaStunTimer = 0;
    // A recovery tick equal to the current tick already counts as over, so the end of the window
    // is exclusive. The stun is cleared as well, or it could still hold the twin in place.
    room.runtime().HelixRecoveryUntilTick = room.runtime().Tick;
    e->StunTimer = 0;
    w.updateEnemyMovement(e, 1.0 / 60);
    // Adds the movement on both axes, so a first path leg along either X or Y is noticed.
    EXPECT_NE(e->Pos.X - start.X + e->Pos.Y - start.Y, 0);
}

// A valid suite opens its seat's hero ultimate at placement, whichever hero the suite names;
// a seat without one keeps the skill tree's rule.
TEST_F(coopSuites, AValidSuiteUnlocksItsSeatsHeroUltimate) {
    enter(1);
    coop::coopCommandRuntimeState none;
    // Seat 0's suite names hero_adagio while the seat builds hero_overture, which shows that the
    // unlock asks for a valid suite and not for a matching hero.
    setCoopSeatSuites(*s, {suiteOf("hero_adagio"), none});
    Tower* own = place(0, "hero_overture", 500, 200);
    Tower* other = place(1, "hero_crescendo", 500, 800);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(own->UltUnlocked);
    EXPECT_FALSE(other->UltUnlocked);
}

// The seats' Unison rates stretch the operation's window, and a runtime
// without a window keeps none.
TEST_F(coopSuites, UnisonRatesStretchOnlyAnExistingWindow) {
    enter(1);
    auto a = suiteOf("hero_overture"), b = suiteOf("hero_adagio");
    a.UnisonDurationBPS = 10600, b.UnisonDurationBPS = 10000;
    coopRoom room(*s);
    const uint64_t base = room.runtime().UnisonDuration;
    // Without a window to begin with, the stretch below would have nothing to act on and the test
    // would prove nothing.
    ASSERT_GT(base, 0u);
    setCoopSeatSuites(*s, {a, b});
    // The expected length is worked out from the mission and both seats' rates, so the 10600 of
    // seat 0 and the neutral 10000 of seat 1 both enter into it.
    EXPECT_EQ(room.runtime().UnisonDuration, coop::teamUnisonDuration(room.mission(), {10600, 10000}));
    // Zero means no window. The mission still defines one, so this also shows that setting the
    // suites again does not bring it back from there.
    room.runtime().UnisonDuration = 0;
    setCoopSeatSuites(*s, {a, b});
    EXPECT_EQ(room.runtime().UnisonDuration, 0u);
}

// Both seats build hero_overture, but only seat 0's suite names that hero. Its 10500 and 10300
// become 1.05 and 1.03 on seat 0's tower, while the copy stays at 1 because seat 1's suite names
// hero_adagio.
TEST_F(coopSuites, AHeroTakesItsOwnSuitesRelayRatesAndAPartnersCopyStaysNeutral) {
    enter(1);
    auto a = suiteOf("hero_overture"), b = suiteOf("hero_adagio");
    a.HeroOutputBPS = 10500, a.HeroUptimeBPS = 10300;
    setCoopSeatSuites(*s, {a, b});
    Tower* own = place(0, "hero_overture", 500, 200);
    Tower* copy = place(1, "hero_overture", 500, 800);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(own->OwnerID, 0);
    EXPECT_EQ(copy->OwnerID, 1);
    EXPECT_DOUBLE_EQ(own->CoopHeroOutputMult, 1.05);
    EXPECT_DOUBLE_EQ(own->CoopHeroUptimeMult, 1.03);
    EXPECT_DOUBLE_EQ(copy->CoopHeroOutputMult, 1);
    EXPECT_DOUBLE_EQ(copy->CoopHeroUptimeMult, 1);
    // Each seat's hero is its own seat's, whichever seat acted last.
    EXPECT_EQ(world().coopHeroTowers[0], own);
    EXPECT_EQ(world().coopHeroTowers[1], copy);

    // Progress is found under the same condition as the rates: the owner's suite must name the
    // tower's hero. The rank and XP are the ones suiteOf() fills in.
    const coopSuiteProgress p = coopSuiteProgressForTower(*s, *own);
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.rank, 5);
    EXPECT_EQ(p.claimedXP, 5300);
    EXPECT_FALSE(coopSuiteProgressForTower(*s, *copy).found);
}

// The technique multiplies the link's own bonus. A pulse linked to a tempo has 1.09 fire rate, and
// the passing tone makes it 1.09 * 1.05 = 1.1445; on a sentinel the same modifier changes nothing.
TEST_F(coopSuites, ALinkedEndpointTakesItsOwnersTechniqueBeforeTheCap) {
    struct techniqueCase {
        const char* name;
        std::vector<std::string> modifiers;  // seat 0's
        std::string a, b;                    // seat 0's tower, seat 1's partner
        double fireRate, range;              // on seat 0's tower
    };
    const techniqueCase cases[] = {
        {"no technique", {}, "pulse", "tempo", 1.09, 1},
        {"passing tone on a pulse", {"overture_passing_tone"}, "pulse", "tempo", 1.09 * 1.05, 1},
        {"passing tone on a sentinel", {"overture_passing_tone"}, "sentinel", "drone", 1, 1},
        {"cold conduction", {"adagio_cold_conduction"}, "sentinel", "missile", 1, 1.05 * 1.05},
        {"a technique past the package count", {}, "pulse", "tempo", 1.09, 1},
    };
    for (const techniqueCase& c : cases) {
        // Entering again for each case clears the field, so the towers of the case before can
        // neither block the spots nor add a second link.
        enter(3);
        auto a = suiteOf("hero_overture", c.modifiers);
        // Writes slot 3 while PackageCount stays 0. Only the slots below the count may be read, so
        // the modifier must have no effect and the fire rate stays at 1.09.
        if (std::string(c.name) == "a technique past the package count")
            a.PackageModifiers[3] = "overture_passing_tone";
        setCoopSeatSuites(*s, {a, suiteOf("hero_adagio")});
        Tower* t = place(0, c.a, 1000, 450);
        ASSERT_NE(place(1, c.b, 1000, 600), nullptr) << c.name;
        ASSERT_NE(t, nullptr) << c.name;
        recalculateSynergies(world());
        ASSERT_EQ(SceneDoor::coop(*s).runtime().ActiveLinkCount, 1) << c.name;
        // Compared with a tolerance because the product may be formed in another order than here
        // and differ in its last bits.
        EXPECT_NEAR(t->CoopLinkFireRateMult, c.fireRate, 1e-12) << c.name;
        EXPECT_NEAR(t->CoopLinkRangeMult, c.range, 1e-12) << c.name;
    }
}

// Two ways to miss the technique: the first sentinel stands too far from seat 1's tower to link,
// and the missile is linked but marked as a reserve. With the technique the missile would have
// 1.05 * 1.05 = 1.1025 range.
TEST_F(coopSuites, AnUnlinkedOrReserveTowerTakesNoTechnique) {
    enter(3);
    setCoopSeatSuites(*s, {suiteOf("hero_adagio", {"adagio_cold_conduction"}), suiteOf("hero_overture")});
    Tower* alone = place(0, "sentinel", 500, 200);
    Tower* reserve = place(0, "missile", 1000, 450);
    ASSERT_NE(place(1, "sentinel", 1000, 600), nullptr);
    // Set after placement, so the recalculation has to come after it for the multipliers to take
    // the flag into account.
    reserve->CoopMissionReserve = true;
    recalculateSynergies(world());
    EXPECT_EQ(SceneDoor::coop(*s).runtime().ActiveLinkCount, 1);
    EXPECT_DOUBLE_EQ(alone->CoopLinkRangeMult, 1);
    EXPECT_NEAR(reserve->CoopLinkRangeMult, 1.05, 1e-12);  // the link's own range, no technique
}

// The links' objective runs the phase machine on the wave the encounter has
// reached, as every other objective does: a wave phase already due follows.
TEST_F(coopSuites, LinksBuiltLateMoveThePhasesOnTheWaveReached) {
    enter(3);
    const data::CoopMissionDef* m = SceneDoor::coop(*s).mission();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Phases.size(), 3u);
    ASSERT_EQ(m->Phases[2].Start.Kind, "wave_complete");
    // The wave that the third phase waits for is reached before any link exists, so only the link
    // objective still holds the phases back.
    SceneDoor::waves(*s).waveMgr.WaveNumber = m->Phases[2].Start.Wave;
    ASSERT_NE(place(0, "sentinel", 1000, 450), nullptr);
    ASSERT_NE(place(1, "drone", 1000, 600), nullptr);
    ASSERT_NE(place(0, "gravity", 1200, 450), nullptr);
    ASSERT_NE(place(1, "gravity", 1200, 600), nullptr);
    // Placing the towers may already have moved the phase, so it is put back to the first one. The
    // single recalculation below then has to make both steps, from 0 to 2.
    coopRoom(*s).runtime().Phase = 0;
    recalculateSynergies(world());
    ASSERT_EQ(coopRoom(*s).runtime().ActiveLinkCount, 2);
    EXPECT_EQ(coopRoom(*s).runtime().Phase, 2) << "past the link lesson to the wave's phase";
}

// The battlefield draws each link between its two towers, brighter under Unison.
TEST_F(coopSuites, TheFrameDrawsEachLinkBetweenItsTowers) {
    enter(3);
    EXPECT_EQ(coopLinkLinesOf(*s).count, 0u);
    Tower* a = place(0, "sentinel", 1000, 450);
    Tower* b = place(1, "drone", 1000, 600);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    recalculateSynergies(world());
    // A copy taken before Unison starts. It does not change with the runtime, which is why the
    // lines are asked for again after the tick is set.
    const coopLinkLines shown = coopLinkLinesOf(*s);
    ASSERT_EQ(shown.count, 1u);
    EXPECT_EQ(shown.lines[0].ax, a->Pos.X);
    EXPECT_EQ(shown.lines[0].ay, a->Pos.Y);
    EXPECT_EQ(shown.lines[0].bx, b->Pos.X);
    EXPECT_EQ(shown.lines[0].by, b->Pos.Y);
    EXPECT_FALSE(shown.unison);
    coopRoom(*s).runtime().UnisonUntilTick = coopRoom(*s).runtime().Tick + 10;
    EXPECT_TRUE(coopLinkLinesOf(*s).unison);
}

// The development server's state names each link by its towers and seats,
// and a lone tower of the same kind joins none.
TEST_F(coopSuites, TheStateReportNamesEachLinkByItsTowersAndSeats) {
    enter(3);
    setCoopSeatSuites(*s, {suiteOf("hero_overture"), suiteOf("hero_adagio", {"adagio_cold_conduction"})});
    Tower* sentinel = place(0, "sentinel", 1000, 450);
    Tower* missile = place(1, "missile", 1000, 650);
    // Shares its kind with the linked missile but stands far from the sentinel, so the report must
    // tell the two apart by ID.
    ASSERT_NE(place(1, "missile", 300, 900), nullptr);
    ASSERT_NE(sentinel, nullptr);
    ASSERT_NE(missile, nullptr);
    recalculateSynergies(world());
    const auto report = coopStateReportOf(*s);
    ASSERT_TRUE(report.has_value());
    ASSERT_EQ(report->links.size(), 1u);
    const coopLinkReport& l = report->links[0];
    EXPECT_EQ(l.id, "intercept_bus");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The next line spells out int64_t because plain 0 and 1 would make an array of
    // int.
    EXPECT_EQ((std::array{l.a, l.b}), (std::array{sentinel->ID, missile->ID}));
    EXPECT_EQ((std::array{l.ownerA, l.ownerB}), (std::array<int64_t, 2>{0, 1}));
}

// Of the two seat arguments, the first is the seat that made the setup. A handoff needs two
// different seats, a target in reach and the modifier in the suite of the hero's owner.
TEST_F(coopSuites, AHandoffLaunchesTheOrbitRelayOfEachOvertureWithTheModifier) {
    enter(1);
    setCoopSeatSuites(*s, {suiteOf("hero_overture", {"overture_orbit_relay"}), suiteOf("hero_overture")});
    Tower* relay = place(0, "hero_overture", 600, 300);
    Tower* plain = place(1, "hero_overture", 600, 700);
    ASSERT_NE(relay, nullptr);
    ASSERT_NE(plain, nullptr);
    // Nothing in reach: no orbital leaves.
    applyCoopHandoffHeroSystems(*s, 1, 0, coop::CoopSetupKind::Mark);
    EXPECT_EQ(relay->HeroLaunchCount, 0);
    // Stands 40 units from the relay hero, which supplies the target that the first call lacked.
    Enemy* e = spawn(640, 300);
    ASSERT_NE(e, nullptr);
    applyCoopHandoffHeroSystems(*s, 0, 0, coop::CoopSetupKind::Mark);  // no handoff between one seat
    EXPECT_EQ(relay->HeroLaunchCount, 0);
    applyCoopHandoffHeroSystems(*s, 1, 0, coop::CoopSetupKind::DamageShare);
    EXPECT_EQ(relay->HeroLaunchCount, 1);
    EXPECT_EQ(plain->HeroLaunchCount, 0);
    // The list is held through a pointer, so it is checked before its size is read.
    ASSERT_NE(relay->HeroOrbitProjectiles, nullptr);
    ASSERT_EQ(relay->HeroOrbitProjectiles->size(), 1u);
    const OrbitalProjectile* o = relay->HeroOrbitProjectiles->front();
    EXPECT_TRUE(o->Launched);
    EXPECT_EQ(o->Target.E, e);
    // Momentum counts as a percentage on top of the tower's damage: 50 would give 1.5 times
    // Damage.
    EXPECT_DOUBLE_EQ(o->Damage, (1 + relay->HeroMomentum / 100) * relay->Damage);
    EXPECT_DOUBLE_EQ(o->Speed, 600);
}

// Three calls, of which only the last adds frost: the setup must come from the other seat and must
// be a control, which Reserved is and Mark is not. It adds one stack to a single enemy.
TEST_F(coopSuites, APartnersControlRefreshesTheOldestAdagioFrost) {
    enter(1);
    setCoopSeatSuites(*s, {suiteOf("hero_adagio", {"adagio_shared_permafrost"}), suiteOf("hero_overture")});
    Tower* h = place(0, "hero_adagio", 600, 300);
    ASSERT_NE(h, nullptr);
    Enemy* young = spawn(640, 300);
    Enemy* old = spawn(660, 300);
    ASSERT_TRUE(young != nullptr && old != nullptr);
    // Age is read from Generation, the lower being the older. The enemy called old was spawned
    // second, so a choice by spawn order would pick the wrong one.
    old->Generation = 1, young->Generation = 9;
    (*h->HeroFrostStacks)[young] = 1;
    (*h->HeroFrostStacks)[old] = 1;
    applyCoopHandoffHeroSystems(*s, 0, 1, coop::CoopSetupKind::Reserved);  // its own seat's setup
    EXPECT_EQ((*h->HeroFrostStacks)[old], 1);
    applyCoopHandoffHeroSystems(*s, 1, 0, coop::CoopSetupKind::Mark);  // not a control
    EXPECT_EQ((*h->HeroFrostStacks)[old], 1);
    applyCoopHandoffHeroSystems(*s, 1, 0, coop::CoopSetupKind::Reserved);
    EXPECT_EQ((*h->HeroFrostStacks)[old], 2);
    EXPECT_EQ((*h->HeroFrostStacks)[young], 1);
}

TEST_F(coopSuites, SellingAHeroLetsItsSeatGoAndKeepsTheOtherSeatsHero) {
    enter(1);
    setCoopSeatSuites(*s, {suiteOf("hero_overture"), suiteOf("hero_adagio")});
    Tower* mine = place(0, "hero_overture", 500, 200);
    Tower* theirs = place(1, "hero_adagio", 500, 800);
    ASSERT_TRUE(mine != nullptr && theirs != nullptr);
    World& w = world();
    // Seat 1 placed its hero last, yet place() hands the scene back to seat 0 and so restores that
    // seat's pointer.
    EXPECT_EQ(w.heroTower, mine);
    // Sold while seat 0 is acting, so the slot to clear has to come from the tower's owner and not
    // from the acting seat.
    sellTower(*s, theirs);
    EXPECT_EQ(w.coopHeroTowers[1], nullptr);
    EXPECT_EQ(w.heroTower, mine);
    // The current hero's seat sells: the pointer moves to the hero still standing.
    Tower* again = place(1, "hero_adagio", 500, 800);
    sellTower(*s, mine);
    EXPECT_EQ(w.coopHeroTowers[0], nullptr);
    EXPECT_EQ(w.heroTower, again);
    // With no hero left on either seat the pointer must become null and not keep the sold tower.
    sellTower(*s, again);
    EXPECT_EQ(w.heroTower, nullptr);
    EXPECT_EQ(w.coopHeroTowers[1], nullptr);
}

// The current hero is the active seat's: a hero the active seat deploys
// takes the pointer from the other seat's, and switching seats loads each
// seat's own.
TEST_F(coopSuites, TheCurrentHeroFollowsTheActiveSeat) {
    enter(1);
    setCoopSeatSuites(*s, {suiteOf("hero_overture"), suiteOf("hero_adagio")});
    World& w = world();
    Tower* first = place(0, "hero_overture", 500, 200);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.heroTower, first);
    switchSeat(1);
    EXPECT_EQ(w.heroTower, nullptr) << "seat 1 has no hero yet";
    // Seat 1 is already acting, so place() swaps nothing and the pointer seen afterwards is the
    // one the placement itself set.
    Tower* second = place(1, "hero_adagio", 500, 800);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(w.heroTower, second);
    switchSeat(0);
    EXPECT_EQ(w.heroTower, first);
}

TEST_F(coopSuites, AHeroIsActiveOnlyWhileItsSeatsHeroStands) {
    enter(1);
    auto& mp = SceneDoor::modes(*s).mp;
    ASSERT_TRUE(mp.seatsReady);
    // Only seat 0 gets a selected hero, which is why seat 1 reads as offline below while seat 0
    // reads as a reserve.
    mp.players[0].SelectedHero = "hero_overture";
    auto status = [&](size_t seat) {
        const std::string h = coopHUDView(*s)->seats[seat].hero;
        // Keeps the last word, the status, and drops the hero's name before it. For text without a
        // space rfind gives npos, and adding 1 wraps to 0, so the whole text is returned.
        return h.substr(h.rfind(' ') + 1);
    };
    EXPECT_EQ(coopHUDView(*s)->seats[1].hero, "HERO OFFLINE");
    EXPECT_EQ(status(0), "RESERVE");
    // Seat 1's copy of seat 0's hero makes seat 0's nothing.
    ASSERT_NE(place(1, "hero_overture", 500, 800), nullptr);
    EXPECT_EQ(status(0), "RESERVE");
    ASSERT_NE(place(0, "hero_overture", 500, 200), nullptr);
    EXPECT_EQ(status(0), "ACTIVE");
}

TEST_F(coopSuites, ASeatBuildsOnlyInsideItsOwnOrASharedZone) {
    enter(4);
    World& w = world();
    struct zoneCase {
        const char* name;
        uint8_t seat;
        double x, y;
        bool allowed;
    };
    // seat0_north 700..1420 x 180..480; seat1_south 700..1420 x 640..890; shared 820..1280 x 470..630.
    const zoneCase cases[] = {
        {"seat 0 in its north box", 0, 900, 250, true},
        {"seat 1 in seat 0's box", 1, 900, 250, false},
        {"seat 1 in its south box", 1, 900, 830, true},
        {"seat 0 in seat 1's box", 0, 900, 830, false},
        {"either seat in the shared lane", 0, 1260, 600, true},
        {"either seat in the shared lane", 1, 1260, 600, true},
        {"the box's edge counts", 0, 1420, 300, true},
        {"just past the box", 0, 1420.5, 300, false},
        {"open ground of no zone", 0, 1700, 1000, false},
    };
    for (const zoneCase& c : cases) EXPECT_EQ(canPlaceTowerForPlayer(w, c.seat, c.x, c.y), c.allowed) << c.name;

    // A seat's placement outside its zones is refused with the refusal sound and costs nothing.
    struct soundLog final : neutralAudio {
        std::vector<int64_t> played;
        void PlaySound(int64_t id) override { played.push_back(id); }
    } sounds;
    SceneDoor::host(*s).audio = &sounds;
    auto& mp = SceneDoor::modes(*s).mp;
    encounterCommand c;
    c.kind = commandKind::place, c.towerType = "pulse", c.x = 900, c.y = 250, c.seat = 1;
    // Counted before the command, so that a refused placement can be shown to add no tower.
    const size_t towers = w.towers.size();
    const auto out = applyCoopSeatCommand(*s, c);
    EXPECT_FALSE(out);
    EXPECT_EQ(w.towers.size(), towers);
    EXPECT_EQ(mp.players[1].Currency, 500);
    EXPECT_EQ(sounds.played, std::vector<int64_t>{soundUICancel});
    // The same command, moved into seat 1's own box, goes through. That leaves the zone as the
    // only reason for the refusal above.
    c.y = 830;
    EXPECT_TRUE(applyCoopSeatCommand(*s, c));
    // The logger is a local of this test and dies before the fixture's scene does, so the host
    // must be given back the fixture's audio before the test ends.
    SceneDoor::host(*s).audio = &enc.audio;
}

TEST_F(coopSuites, TheOpenSwitchyardPanelHoldsThePointer) {
    enter(4);
    ASSERT_EQ(s->State(), StatePlaying);
    EXPECT_FALSE(gameplayModalFocusOpen(*s));
    coopRoom(*s).runtime().Switchyard.PanelOpen = true;
    EXPECT_TRUE(gameplayModalFocusOpen(*s));
    // Where the controls may not show, an open panel holds nothing.
    SceneDoor::presentation(*s).bossDeathAnimation = true;
    // Read into a local so that the animation flag can be cleared before anything is checked.
    const bool held = gameplayModalFocusOpen(*s);
    SceneDoor::presentation(*s).bossDeathAnimation = false;
    EXPECT_TRUE(held);  // the boss sequence itself is modal
    enter(1);
    coopRoom(*s).runtime().Switchyard.PanelOpen = true;
    EXPECT_FALSE(gameplayModalFocusOpen(*s)) << "no Switchyard outside operation 4";
}

// A development purse replaces every seat's starting currency, and the
// first tick, which loads the acting seat into the scene, keeps it.
TEST_F(coopSuites, ADevelopmentPurseReplacesTheSeatsStartingCurrency) {
    // Set on the fixture's scene directly, because s is still null and the override has to be
    // there before the entry that uses it.
    SceneDoor::dev(enc.scene).devCurrencyOverride = 4321;
    enter(1);
    const auto& mp = SceneDoor::modes(*s).mp;
    EXPECT_EQ(world().currency, 4321);
    EXPECT_EQ(mp.players[0].Currency, 4321);
    EXPECT_EQ(mp.players[1].Currency, 4321);
    // The entry consumes the override, so a later entry would not apply it again.
    EXPECT_FALSE(SceneDoor::dev(*s).devCurrencyOverride.has_value());
    // This tick loads the acting seat's record over the world's currency. The purse survives only
    // because the record was given the same 4321.
    s->Update();
    EXPECT_EQ(world().currency, 4321);
}

// A connected guest whose suite raises its own purse sees that purse from
// the first frame: no count rolling up to it, no flash of a change.
TEST(coopSeatPurse, TheGuestsCountStartsAtItsOwnSeatsCurrency) {
    // Builds a rank 1 profile whose single package ID comes from the suite's name: "overture"
    // gives "overture-r01".
    auto claim = [](std::string suite, std::vector<std::string> towers, std::array<int64_t, 2> aria) {
        multiplayer::ProfileSnapshot p;
        auto& c = p.Coop.emplace();
        c.SuiteID = suite;
        c.Rank = 1;
        c.PackageIDs = std::vector<std::string>{suite + "-r01"};
        c.TowerLoadout = std::move(towers);
        c.ARIALoadout = aria;
        c.StoryFrontier = 1;
        return p;
    };
    std::array<multiplayer::ProfileSnapshot, 2> pair{claim("overture", {"pulse", "drone", "tempo"}, {3, 6}),
                                                     claim("adagio", {"slowing", "beam", "missile"}, {1, 2})};
    pair[1].Coop->RelayPoints = 20;
    // All 20 relay points go to the economy on the guest's profile only, so its purse differs from
    // the host's.
    pair[1].Coop->RelayAllocation = {{"personal_economy", 20}};
    // Declared before the two encounters and so destroyed after them, which keeps each connection
    // alive as long as the scene that holds a pointer to it.
    memoryConn hostConn{true}, guestConn{false};
    memoryConn::link(hostConn, guestConn);
    headlessEncounter host, guest;
    for (auto [e, c, isHost] : {std::tuple{&host, &hostConn, true}, std::tuple{&guest, &guestConn, false}}) {
        setWorkerCount(SceneDoor::world(e->scene), 1);
        e->scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        // Both scenes get the same pair in seat order, host first, and get it before OnEnter so
        // that the starting purses can take it into account.
        e->scene.SetMultiplayerProfiles(pair);
        ASSERT_TRUE(SceneDoor::modes(e->scene).mp.profilesConfigured);
        SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = true;
        e->scene.SetMode(ModeCoop);
        e->scene.SetLevel(1);
        e->scene.OnEnter();
    }
    const auto& seats = SceneDoor::modes(guest.scene).mp.players;
    // If the purses were equal, a guest wrongly showing seat 0's currency would pass the checks
    // below.
    ASSERT_GT(seats[1].Currency, seats[0].Currency) << "the guest's economy rate";
    const auto& ui = SceneDoor::presentation(guest.scene).uiAnim;
    EXPECT_EQ(SceneDoor::world(guest.scene).currency, seats[1].Currency);
    EXPECT_EQ(ui.displayedCurrency, double(seats[1].Currency));
    // The entry must set the last seen value as well as the shown one. Were it left at another
    // amount, the first update would take the purse for a change and start the flash.
    EXPECT_EQ(ui.lastCurrency, seats[1].Currency);
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(ui.currencyFlashTimer, 0);
}

}  // namespace
}  // namespace hw::gameplay
