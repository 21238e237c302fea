/*
 * Drives ARIA's slots, casts, effects, transmissions and briefing inside an encounter that runs
 * without a window. The shared fixture supplies a scripted profile and input, and its enter step
 * installs them before the level starts, so tests built on it call that first. From there a test
 * either runs whole scene updates or calls one subsystem directly with a step of a sixtieth of a
 * second. State is read and prepared through SceneDoor, often by writing a field directly to reach
 * a situation quickly.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/narrative.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/aria/boss_transmissions.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay {
namespace {

using AT = data::ARIAAbilityType;

// A profile that owns the tier-1 ARIA records and keeps what ARIA writes.
class testProfile final : public ariaProfile {
public:
    explicit testProfile(headlessProfile& s) : saves(s) {}
    std::array<AT, 4> slots{AT::DaCapo, AT::Dissonance, AT::Fortissimo, AT::Fermata};
    // Written only by the tests themselves: ARIA marks a use through the save manager, not through
    // this profile, so a test that needs a seen id inserts it by hand.
    std::set<std::string> seen;
    bool IsTransmissionSeen(std::string_view id) override { return seen.contains(std::string(id)); }
    data::StarUpgradeSet GetStarUpgradesMap() override {
        return {{"star_dc_1", true}, {"star_dis_1", true}, {"star_ff_1", true},
                {"star_fm_1", true}, {"star_sf_1", true}, {"star_rp_1", true}};
    }
    std::array<AT, 4> GetARIASlots() override { return slots; }
    void SetARIASlot(int i, AT t) override { slots[size_t(i)] = t; }
    void SetSelectedHero(std::string_view h) override { saves.selectedHero = std::string(h); }

private:
    // Chosen heroes go to the encounter's own saves, so a test reads them back from enc.saves.
    headlessProfile& saves;
};

// Input scripted per tick: the actions pressed in the next update only.
class tickActions final : public InputView {
public:
    // The transparent comparison lets a string_view be looked up without building a string. A pad
    // entry also answers ActionPressed, while an entry in now never answers GamepadActionPressed.
    std::set<std::string, std::less<>> now, pad;  // keys or pad; the pad's binding alone
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return now.contains(a) || pad.contains(a); }
    bool GamepadActionPressed(std::string_view a) override { return pad.contains(a); }
};

// Member order matters: the profile refers to enc.saves and the overlay to enc.scene, so enc must
// be built first and destroyed last.
struct ariaFixture : ::testing::Test {
    headlessEncounter enc;
    testProfile profile{enc.saves};
    tickActions input;
    ariaTransmissions overlay{enc.scene};

    ariaState& aria() { return SceneDoor::ariaRun(enc.scene).aria; }
    World& world() { return SceneDoor::world(enc.scene); }

    // Everything is installed before enterCampaign because entering reads the profile's slots and
    // may start the briefing.
    void enter(int64_t level, bool briefing = false) {
        aria().profile = &profile;
        // Entry takes this request and clears it, so it has to be set anew for every entry.
        aria().mcpSkipBriefing = !briefing;
        enc.scene.SetInput(&input);
        enc.scene.SetAriaOverlay(&overlay);
        enc.enterCampaign(level, 7, 1, 1);
    }
    // The set is emptied after the update as well, so direct calls made later in a test do not see
    // a stale press.
    void tick(std::initializer_list<const char*> pressed = {}) {
        input.now.clear();
        for (const char* p : pressed) input.now.insert(p);
        ASSERT_TRUE(enc.scene.Update());
        input.now.clear();
    }
    void padTick(std::initializer_list<const char*> pressed) {
        for (const char* p : pressed) input.pad.insert(p);
        ASSERT_TRUE(enc.scene.Update());
        input.pad.clear();
    }
    // Adds the enemy to the world's list but not to the spatial grid; a test whose effect finds
    // enemies through the grid has to rebuild it afterwards.
    Enemy* spawnAt(geom::Vec2 at) {
        World& w = world();
        Enemy* e = w.pools.getEnemy();
        initializeEnemyWithModsMode(e, data::GetEnemy("basic"), 0, at.X, at.Y, 1, data::NeutralModifier(),
                                    w.capacityFrozen);
        w.enemies.push_back(e);
        return e;
    }
};

// The card shows whole seconds rounded up, so 3.2 and 3.1 both show 4 and only 2.9 shows 3. A
// pulse begins when the shown number changes.
TEST(AriaCooldownFX, PulsesOnSecondsAndFlashesWhenReady) {
    ariaCooldownFXState fx;
    // The step of 0.3 is longer than the pulse, yet the full 0.2 remains: older pulses decay
    // before a new one is set.
    fx.updateSlot(0, true, 3.2, 10, 0.3);
    EXPECT_DOUBLE_EQ(fx.tickPulse[0], 0.2);  // starts cooling
    fx.updateSlot(0, true, 3.1, 10, 0.2);
    EXPECT_DOUBLE_EQ(fx.tickPulse[0], 0.0);  // same shown second: only decays
    fx.updateSlot(0, true, 2.9, 10, 0.0);
    EXPECT_DOUBLE_EQ(fx.tickPulse[0], 0.2);  // 4 to 3
    fx.updateSlot(0, true, 0, 10, 0.1);
    EXPECT_DOUBLE_EQ(fx.readyFlash[0], 0.42);
    fx.updateSlot(1, true, 2, 10, 0);
    fx.updateSlot(1, false, 0, 0, 0);
    EXPECT_DOUBLE_EQ(fx.readyFlash[1], 0.0);  // no flash for a slot no longer active
    fx.updateSlot(5, true, 1, 1, 0);          // beyond the cards: ignored
}

// The profile mixes a Reprise, a charged ability, a targeted one and an empty slot, so one entry
// covers each way a slot can be filled.
TEST_F(ariaFixture, SlotsFilledFromProfile) {
    profile.slots = {AT::Reprise, AT::Dissonance, AT::Sforzando, AT::None};
    enter(2);
    EXPECT_EQ(aria().abilities[0].Type, AT::None);
    EXPECT_EQ(profile.slots[0], AT::None);  // the saved Reprise slot is cleared
    EXPECT_EQ(aria().abilities[1].Charges, 3);
    ASSERT_NE(aria().abilities[2].Def, nullptr);
    EXPECT_EQ(aria().abilities[2].Def->ID, "star_sf_1");
    EXPECT_EQ(aria().targetingSlot, -1);
}

TEST_F(ariaFixture, ReplayPlaysWithTheRecordedLoadout) {
    replay::Header h;
    h.LevelNum = 2;
    h.Seed = 5;
    // The numbers are the stored ability types: 5 becomes Fermata, 4 Reprise, 0 an empty slot and
    // 1 Da Capo, as the checks below show.
    h.ARIASlots = {5, 4, 0, 1};
    h.StarUpgrades = {"star_fm_2", "star_dc_1"};
    auto rec = replay::NewRecorderWithCapacity(8, 8, h);
    auto bytes = rec->Finalize(replay::Summary{});
    ASSERT_TRUE(bytes.has_value());
    SetReplayData(enc.scene, std::move(*bytes));
    // Four slots of an ability the recording lacks, so any slot taken from the profile by mistake
    // would show.
    profile.slots = {AT::Sforzando, AT::Sforzando, AT::Sforzando, AT::Sforzando};
    enter(2);
    ASSERT_TRUE(SceneDoor::replayRun(enc.scene).replayMode);
    ASSERT_NE(aria().abilities[0].Def, nullptr);
    EXPECT_EQ(aria().abilities[0].Def->ID, "star_fm_2");  // the file's loadout, not the profile's
    EXPECT_EQ(aria().abilities[1].Type, AT::None);         // Reprise has its own card
    EXPECT_EQ(aria().abilities[2].Type, AT::None);
    ASSERT_NE(aria().abilities[3].Def, nullptr);
    EXPECT_EQ(aria().abilities[3].Def->ID, "star_dc_1");
    EXPECT_EQ(profile.slots[0], AT::Sforzando);  // and the profile is left alone
}

// Arms 0, moves to 2, casts the instant 3 in between, then disarms 2 by pressing it again.
TEST_F(ariaFixture, HotkeysArmMoveAndDisarm) {
    enter(2);
    handleARIAHotkey(enc.scene, 0);
    EXPECT_EQ(aria().targetingSlot, 0);
    handleARIAHotkey(enc.scene, 2);
    EXPECT_EQ(aria().targetingSlot, 2);
    handleARIAHotkey(enc.scene, 3);  // Fermata is instant and leaves the armed slot
    EXPECT_EQ(aria().targetingSlot, 2);
    EXPECT_GT(aria().abilities[3].Cooldown, 0);
    handleARIAHotkey(enc.scene, 2);
    EXPECT_EQ(aria().targetingSlot, -1);
    handleARIAHotkey(enc.scene, 7);  // out of range
    EXPECT_EQ(aria().targetingSlot, -1);
}

TEST_F(ariaFixture, DaCapoNeedsTheRoute) {
    enter(2);
    const World& w = world();
    ASSERT_FALSE(w.paths.empty());
    // The first segment gives a midpoint and a unit normal, so points can be placed at an exact
    // distance from the route on any level.
    geom::Vec2 a = w.paths[0][0], b = w.paths[0][1];
    geom::Vec2 mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    double len = std::hypot(b.X - a.X, b.Y - a.Y);
    geom::Vec2 normal{-(b.Y - a.Y) / len, (b.X - a.X) / len};
    handleARIAHotkey(enc.scene, 0);
    // Far from every route the slot stays armed; the closest route point is
    // measured so the test holds whatever the level's shape.
    geom::Vec2 far{mid.X + normal.X * 400, mid.Y + normal.Y * 400};
    // A bend of the route could pass near the far point; the refusal is checked only where the
    // point really is out of reach.
    if (findClosestPathDir(w, far.X, far.Y).distance > 40) {
        handleARIATargetClick(enc.scene, far.X, far.Y);
        EXPECT_EQ(aria().targetingSlot, 0);
        EXPECT_TRUE(aria().daCapoGates.empty());
    }
    // 39.5 is just inside the reach of 40, so the gate is accepted and targeting ends.
    handleARIATargetClick(enc.scene, mid.X + normal.X * 39.5, mid.Y + normal.Y * 39.5);
    EXPECT_EQ(aria().targetingSlot, -1);
    ASSERT_EQ(aria().daCapoGates.size(), 1u);
    EXPECT_DOUBLE_EQ(aria().abilities[0].Cooldown, 45);
    EXPECT_EQ(world().match.abilityUses, 1);
}

// Four casts are tried with three charges. The fourth press finds the ability not ready, so the
// click after it does nothing and the count stays at three.
TEST_F(ariaFixture, DissonanceSpendsThreeChargesOnPermanentBarriers) {
    enter(2);
    geom::Vec2 p = world().paths[0][1];
    for (int i = 0; i < 4; ++i) {
        handleARIAHotkey(enc.scene, 1);
        handleARIATargetClick(enc.scene, p.X, p.Y);
    }
    EXPECT_EQ(aria().firewalls.size(), 3u);
    EXPECT_EQ(aria().abilities[1].Charges, 0);
    // Charges are this ability's only cost: even with none left there is no cooldown to bring them
    // back.
    EXPECT_EQ(aria().abilities[1].Cooldown, 0);
    for (const ARIAFirewall& f : aria().firewalls) {
        EXPECT_TRUE(f.Permanent);
        EXPECT_NEAR(std::hypot(f.End.X - f.Start.X, f.End.Y - f.Start.Y), 120, 1e-9);
    }
    // 600 steps of a sixtieth are ten seconds.
    for (int i = 0; i < 600; ++i) enc.scene.updateARIAEffects(1.0 / 60);
    EXPECT_EQ(aria().firewalls.size(), 3u);  // never expire
}

TEST_F(ariaFixture, BarrierDealsOnePercentASecondInQuarterTicks) {
    enter(2);
    geom::Vec2 p = world().paths[0][1];
    Enemy* e = spawnAt(p);
    // Without armor the loss can be compared directly with the twin's, whose armor is removed too.
    e->Armor = 0;
    const double hp = e->HP;
    // The enemy was put straight into the list, so the grid has to learn of it before the barrier
    // looks for targets.
    enc.scene.rebuildSpatialGrid();
    handleARIAHotkey(enc.scene, 1);
    handleARIATargetClick(enc.scene, p.X, p.Y);
    // Fifteen sixtieths sum to just under a quarter second: the first tick falls on the sixteenth.
    for (int i = 0; i < 16; ++i) enc.scene.updateARIAEffects(1.0 / 60);
    // 50 per 5000 of maximum health a second, dealt over the quarter second
    // through the enemy's own continuous-damage rules (a twin shows them).
    Enemy* twin = spawnAt({-500, -500});
    twin->Armor = 0;
    const double twinHP = twin->HP;
    // The rate is one percent of maximum health a second over a quarter second: at 400 health that
    // is 4 a second, so 1 before the enemy's own damage rules.
    twin->TakeDamageContinuous(0.01 * twin->MaxHP, 0.25, 0);
    EXPECT_NEAR(hp - e->HP, twinHP - twin->HP, 1e-9);
    EXPECT_GT(hp - e->HP, 0);
    EXPECT_GT(e->SlowTimer, 0);
}

TEST_F(ariaFixture, FermataStunsAndMarksFlash) {
    enter(2);
    Enemy* e = spawnAt(world().paths[0][2]);
    handleARIAHotkey(enc.scene, 3);
    EXPECT_DOUBLE_EQ(e->StunTimer, 2);
    EXPECT_DOUBLE_EQ(aria().empFlashTimer, 0.3);
    EXPECT_DOUBLE_EQ(aria().empStunDuration, 2);
    EXPECT_DOUBLE_EQ(aria().abilities[3].Cooldown, 60);
    // The stun's record outlives the flash while the enemy is still stunned.
    for (int i = 0; i < 30; ++i) enc.scene.updateARIAEffects(1.0 / 60);
    // Thirty steps are half a second, past the flash of 0.3. The recorded duration is still 2
    // because a stunned enemy remains, and it drops to 0 on the first step after that stun ends.
    EXPECT_DOUBLE_EQ(aria().empStunDuration, 2);
    e->StunTimer = 0;
    enc.scene.updateARIAEffects(1.0 / 60);
    EXPECT_EQ(aria().empStunDuration, 0);
}

// Counts the bursts a cast asks of the particle system.
class burstLog final : public enemyEffectSink {
public:
    int64_t particles = 0;
    void SpawnExplosion(double, double, int64_t n, data::Color) override { particles += n; }
};

TEST_F(ariaFixture, BurstsNeverDrawOnTheSimulationGenerator) {
    enter(2);
    burstLog bursts;
    enc.scene.SetEffectSinks(nullptr, &bursts, nullptr);
    static const data::StarUpgradeDef tacet = *data::GetStarUpgrade("star_fm_3");  // a 10 % burst
    // The slot is replaced by hand with a higher tier than the profile grants. The definition is
    // static, so the slot's pointer to it stays valid.
    aria().abilities[3] = {AT::Fermata, &tacet, 0, 0};
    Enemy* e = spawnAt(world().paths[0][1]);
    // Five percent health is under the burst's ten percent, so the cast kills the enemy and asks
    // for particles.
    e->HP = 0.05 * e->MaxHP;
    // A copy of the generator. If nothing draws from the real one during the cast, both give the
    // same next number at the end.
    const Rand before = world().simRNG;
    handleARIAHotkey(enc.scene, 3);
    // Hands the collected visuals to the sinks, so it has to run before they are removed.
    enc.scene.takeCombatVisuals();
    // The sink is a local object; the scene must not keep a pointer to it past the end of the
    // test.
    enc.scene.SetEffectSinks(nullptr, nullptr, nullptr);
    EXPECT_TRUE(e->Dead);
    EXPECT_EQ(bursts.particles, 8);
    Rand untouched = before;
    EXPECT_EQ(world().simRNG.Uint64(), untouched.Uint64());
}

// The enemy side's lines for ARIA arrive as combat events and are shown
// through her one channel, copied into the room sized at entry.
TEST_F(ariaFixture, BossLinesReachTheTransmissionChannel) {
    enter(30);
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so each case can carry
        // its own call.
        void (*send)(combatEvents&);
        const data::Transmission* line;
    };
    const Case cases[] = {
        {"mid-fight line", [](combatEvents& e) { e.NarrativeOverlay("boss_dreadswarm_found"); },
         data::GetOverlayTransmission("boss_dreadswarm_found")},
        {"final boss phase", [](combatEvents& e) { e.OmegaPhaseLine(1); }, data::GetOmegaPhase(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.line, nullptr);
        // Cleared for each case; otherwise the line shown by the case before would satisfy the
        // check.
        aria().overlayActive = false;
        hw::testing::AllocationCounter allocs;
        c.send(*SceneDoor::host(enc.scene).outlet);
        // Read right after the send, before other checks can allocate and be counted as well.
        EXPECT_EQ(allocs.Count(), 0u);
        EXPECT_TRUE(aria().overlayActive);
        EXPECT_EQ(aria().overlayID, c.line->ID);
        EXPECT_EQ(aria().overlayText, c.line->Text);
    }
    // An id the table lacks leaves the shown line alone.
    SceneDoor::host(enc.scene).outlet->NarrativeOverlay("boss_no_such_line");
    // Still the last line of the loop, so the unknown id changed nothing.
    EXPECT_EQ(aria().overlayID, "omega_phase_1");
}

// The pick radius is 50 and exclusive: a click 50 away leaves the slot armed, one 49 away marks
// the enemy.
TEST_F(ariaFixture, SforzandoMarksTheNearestEnemy) {
    profile.slots = {AT::Sforzando, AT::None, AT::None, AT::None};
    enter(2);
    geom::Vec2 p = world().paths[0][2];
    Enemy* e = spawnAt(p);
    handleARIAHotkey(enc.scene, 0);
    handleARIATargetClick(enc.scene, p.X + 50, p.Y);  // 50 is not strictly inside
    EXPECT_EQ(aria().targetingSlot, 0);
    handleARIATargetClick(enc.scene, p.X + 49, p.Y);
    EXPECT_EQ(aria().targetingSlot, -1);
    EXPECT_DOUBLE_EQ(e->ARIAMarkedMult, 0.5);
    EXPECT_DOUBLE_EQ(e->ARIAMarkedTimer, 5);
}

// The co-op Sforzando also tags its enemy for the seat's partner to finish.
TEST_F(ariaFixture, SforzandoTagsItsEnemyInARunningCoopMatch) {
    profile.slots = {AT::Sforzando, AT::None, AT::None, AT::None};
    enter(2);
    geom::Vec2 p = world().paths[0][2];
    Enemy* e = spawnAt(p);
    // The operation is switched on by hand inside a campaign level, which is enough for the mark
    // to leave its tag.
    enc.scene.coopOperation().runtime().Active = true;
    handleARIAHotkey(enc.scene, 0);
    handleARIATargetClick(enc.scene, p.X, p.Y);
    ASSERT_EQ(e->CoopSetupTagCount, 1);
    EXPECT_EQ(e->CoopSetupTags[0].Kind, uint8_t(coop::CoopSetupKind::Mark));
    EXPECT_FLOAT_EQ(e->CoopSetupTags[0].Potency, 0.5f);
}

// The Reprise card pulses on its seconds and flashes when the rewind is ready.
TEST_F(ariaFixture, TheRepriseCardPulsesAndFlashes) {
    // Card 4 stands behind the ability slots 0 to 3 and follows the Reprise's cooldown instead of
    // a slot's.
    enter(2);
    sceneRepriseState& rs = SceneDoor::repriseRun(enc.scene);
    // The state is owned by own, while repriseState is the plain pointer the scene reads, so both
    // have to be set.
    rs.own = NewRepriseState(1);
    rs.repriseState = rs.own.get();
    rs.repriseState->Cooldown = 1.5;
    const ariaCooldownFXState& fx = aria().cooldownFX;
    tick();
    EXPECT_GT(fx.tickPulse[4], 0.19);
    // A cooldown of 1.5 seconds takes about 90 ticks; the limit of 120 stops the loop should it
    // never run out.
    for (int i = 0; i < 120 && rs.repriseState->Cooldown > 0; ++i) tick();
    ASSERT_EQ(rs.repriseState->Cooldown, 0);
    EXPECT_GT(fx.readyFlash[4], 0.4);
    rs.repriseState->Hidden = true, rs.repriseState->Cooldown = 5;
    // Half a second is more than enough for a pulse of 0.2 to fade, so anything left would be a
    // new one.
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_EQ(fx.tickPulse[4], 0) << "a hidden card neither pulses nor flashes";
}

// The route point: the first of equally close; Da Capo's gate takes in a
// maze only the spawn routes, whatever lies nearer on the others, while the
// barrier's lookup walks every route.
TEST(AriaRoutePoint, GateTakesASpawnRouteBarrierAnyRoute) {
    World w;
    // Two level routes at heights 0 and 50. The point (50, 40) is 40 from the first and 10 from
    // the second, while (50, 25) is 25 from both.
    w.paths = {{{0, 0}, {100, 0}}, {{0, 50}, {100, 50}}};
    EXPECT_EQ(findClosestPathDir(w, 50, 40).route, 1);
    EXPECT_EQ(findClosestPathDir(w, 50, 25).route, 0);  // equally close: the first
    EXPECT_EQ(findClosestSpawnPathDir(w, 50, 40).route, 1) << "outside a maze every route spawns";
    w.gameMode = ModeMaze;
    w.enemySide.maze.numSpawnPaths = 1;
    const closestPathDir c = findClosestSpawnPathDir(w, 50, 40);
    EXPECT_EQ(c.route, 0);
    // The distance belongs to the spawn route at height 0, although the other route is only 10
    // away.
    EXPECT_DOUBLE_EQ(c.distance, 40);
    EXPECT_EQ(findClosestPathDir(w, 50, 40).route, 1);
    w.enemySide.maze.numSpawnPaths = 5;  // never more routes than there are
    EXPECT_EQ(findClosestSpawnPathDir(w, 50, 40).route, 1);
}

// In a maze a barrier goes down on a route enemies do not spawn on, where a
// gate is refused.
TEST_F(ariaFixture, MazeBarrierOnAnyRouteGateOnlyOnASpawnRoute) {
    enter(2);
    World& w = world();
    w.gameMode = ModeMaze;
    w.enemySide.maze.numSpawnPaths = 1;
    // Routes at heights 200 and 600. The click at 610 is 10 from route 1 and 410 from route 0, the
    // only one enemies spawn on here.
    w.paths = {{{400, 200}, {800, 200}}, {{400, 600}, {800, 600}}};
    handleARIAHotkey(enc.scene, 1);
    handleARIATargetClick(enc.scene, 600, 610);
    EXPECT_EQ(aria().targetingSlot, -1);
    ASSERT_EQ(aria().firewalls.size(), 1u);
    // The ends lie the same distance above and below the route, so their heights add up to twice
    // 600.
    EXPECT_NEAR(aria().firewalls[0].Start.Y + aria().firewalls[0].End.Y, 1200, 1e-9) << "across route 1";
    handleARIAHotkey(enc.scene, 0);
    handleARIATargetClick(enc.scene, 600, 610);
    EXPECT_EQ(aria().targetingSlot, 0) << "no spawn route within reach";
    EXPECT_TRUE(aria().daCapoGates.empty());
}

TEST_F(ariaFixture, FirstUseShowsTheHintOnce) {
    enter(2);
    handleARIAHotkey(enc.scene, 3);
    EXPECT_EQ(aria().hintTitle, "Fermata");
    EXPECT_DOUBLE_EQ(aria().hintTimer, 4.0);
    // The key ends in Fermata's type number, 5. With it seen, the second cast must leave the hint
    // timer at 0.
    profile.seen.insert("aria_used_5");
    aria().hintTimer = 0;
    // The first cast started the cooldown; without clearing it the second press would be ignored
    // and the test would pass for the wrong reason.
    aria().abilities[3].Cooldown = 0;
    handleARIAHotkey(enc.scene, 3);
    EXPECT_DOUBLE_EQ(aria().hintTimer, 0);
}

TEST_F(ariaFixture, OverlappingZonesMultiply) {
    enter(2);
    static data::StarUpgradeDef a = *data::GetStarUpgrade("star_ff_1");
    static data::StarUpgradeDef b = *data::GetStarUpgrade("star_ff_2");
    world().ariaBoostZones.push_back({{500, 500}, 5, &a, 0, false});
    world().ariaBoostZones.push_back({{520, 500}, 5, &b, 0, false});
    Tower t;
    // The tower stands 10 from each centre and so inside both zones; 1.95 is the product of their
    // two multipliers.
    t.Pos = {510, 500};
    EXPECT_NEAR(isARIABoosted(world().ariaBoostZones, &t).damage, 1.95, 1e-12);
    // A tower under this corruption gets no boost at all, which is a multiplier of 1.
    t.CorruptionEffect = corruptionEffect::targetingGlitch;
    EXPECT_DOUBLE_EQ(isARIABoosted(world().ariaBoostZones, &t).damage, 1);
}

TEST_F(ariaFixture, TransmissionRevealsEighteenWordsASecond) {
    enter(3);
    queueAriaOverlay(enc.scene, "test_line", "one two three four five six seven", data::AriaEmotion::Explaining);
    int64_t firstRevealTick = 0;
    // The seventh word is due after 7/18 of a second, about 0.389, which is the 24th step; thirty
    // steps leave some room.
    for (int64_t i = 1; i <= 30 && aria().overlayWordIdx < 7; ++i) {
        updateAriaOverlay(enc.scene, 1.0 / 60);
        if (firstRevealTick == 0 && aria().overlayWordIdx > 0) firstRevealTick = i;
    }
    // Three steps make 0.05 seconds and four about 0.067, while the first word is due at about
    // 0.056.
    EXPECT_EQ(firstRevealTick, 4);  // 1/18 s is reached on the fourth sixtieth
    EXPECT_EQ(aria().overlayWordIdx, 7);
    EXPECT_TRUE(overlay.HoldsGame());
    // With every word shown, a confirm starts the fade, and the game is released at once instead
    // of when the fade ends.
    tick({"confirm"});
    EXPECT_GT(aria().overlayFadeTimer, 0);
    EXPECT_FALSE(overlay.HoldsGame());
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_FALSE(aria().overlayActive);
}

// Without a profile to keep the seen mark, a line read out to its end is no
// viewed transmission; one the player pressed through is.
TEST_F(ariaFixture, AnUnmarkedLineCountsAsViewedOnlyWhenPressedThrough) {
    // The interface demands every callback; only the viewed count matters here, the rest are
    // empty.
    struct viewedLines final : AchievementReporter {
        int64_t viewed = 0;
        void OnPierceHit(int64_t) override {}
        void OnSplashKills(int64_t) override {}
        void OnPoisonCount(int64_t) override {}
        void OnTowerXPLevel(int64_t) override {}
        void OnTowerTypesInMatch(int64_t) override {}
        void OnRepriseUsed(int64_t) override {}
        void OnSynergyDiscovered(std::string_view) override {}
        void OnSynergyPlusUnlocked(std::string_view) override {}
        void Unlock(std::string_view) override {}
        void OnLevelCompleted(const levelAchievementReport&) override {}
        void OnBossDefeated(const bossAchievementReport&) override {}
        void OnCrescendoChoice(bool) override {}
        void OnTowerUnlocked() override {}
        void OnTransmissionViewed() override { ++viewed; }
        void OnHeroLevel(std::string_view, int64_t) override {}
        void OnMasteryCompleted(int64_t) override {}
        void PopPending(std::vector<std::string>&) override {}
        bool ShowLocalToasts() override { return false; }
        bool Describe(std::string_view, std::string&, std::string&) override { return false; }
    } got;
    enter(3);
    enc.scene.SetAchievements(&got);
    // Without a save manager there is nowhere to keep the seen mark, which is the case under test.
    SceneDoor::host(enc.scene).saveManager = nullptr;
    queueAriaOverlay(enc.scene, "read_out", "one two three", data::AriaEmotion::Explaining);
    for (int i = 0; i < 30 && aria().overlayWordIdx < 3; ++i) updateAriaOverlay(enc.scene, 1.0 / 60);
    ASSERT_EQ(aria().overlayWordIdx, 3);
    EXPECT_EQ(got.viewed, 0);
    queueAriaOverlay(enc.scene, "pressed", "one two three", data::AriaEmotion::Explaining);
    // The confirm completes the line at once, and this press is what counts it as viewed.
    tick({"confirm"});
    ASSERT_EQ(aria().overlayWordIdx, 3);
    EXPECT_EQ(got.viewed, 1);
    enc.scene.SetAchievements(nullptr);
}

// While the versus input block holds, neither a confirm nor a click moves a
// shown line on; once it lifts they do.
TEST_F(ariaFixture, TheVersusInputBlockHoldsTheTransmission) {
    // Offers either a confirm or a mouse click, so the same steps can run once for each kind of
    // press.
    struct presses final : InputView {
        bool confirm = false, click = false;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view a) override { return confirm && a == "confirm"; }
        bool MouseJustPressed() override { return click; }
    };
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "confirm");
        enter(3);
        presses in;
        (click ? in.click : in.confirm) = true;
        enc.scene.SetInput(&in);
        queueAriaOverlay(enc.scene, "test_line", "one two three four five six seven", data::AriaEmotion::Explaining);
        // Switched after the line is queued, because the block belongs to versus play while the
        // line comes from a campaign entry.
        world().gameMode = ModeVersus;
        versusRoom(enc.scene).part().inputBlock = true;
        updateAriaOverlay(enc.scene, 1.0 / 60);
        // One step of a sixtieth is too short to reveal a word by time alone, so 0 against the
        // later 7 shows the effect of the press only.
        EXPECT_EQ(aria().overlayWordIdx, 0);
        versusRoom(enc.scene).part().inputBlock = false;
        updateAriaOverlay(enc.scene, 1.0 / 60);
        EXPECT_EQ(aria().overlayWordIdx, 7);
        // The scripted input is a local of this pass; the fixture's own has to be back before it
        // goes away.
        enc.scene.SetInput(&input);
        world().gameMode = ModeCampaign;
    }
}

TEST_F(ariaFixture, ChainHoldsANewcomerUntilItEnds) {
    enter(3);
    queueAriaOverlay(enc.scene, "tutorial_welcome", "Welcome.", data::AriaEmotion::Greeting);
    // The welcome line belongs to a tutorial chain, so the newcomer is held back instead of
    // replacing it.
    queueAriaOverlay(enc.scene, "enemy_intro", "Look out.", data::AriaEmotion::Anxious);
    EXPECT_EQ(aria().overlayID, "tutorial_welcome");
    // Without a fade the line closes on the confirm itself, so the chain's reaction and the held
    // line follow in the same tick.
    aria().overlayNoFade = true;
    tick({"confirm"});  // reveal
    tick({"confirm"});  // close: the chain's reaction, then the held line
    EXPECT_EQ(SceneDoor::ariaRun(enc.scene).tutorial.step, 2);
    EXPECT_TRUE(aria().overlayActive);
    EXPECT_EQ(aria().overlayID, "enemy_intro");
}

TEST_F(ariaFixture, TransmissionEdgeCases) {
    enter(3);
    // Any connection makes the encounter count as networked; the pointer is taken back below
    // before other cases run.
    struct fakeConn final : memoryConn {} conn;
    SceneDoor::modes(enc.scene).mp.conn = &conn;
    queueAriaOverlay(enc.scene, "net", "Not over the wire.", data::AriaEmotion::Greeting);
    EXPECT_FALSE(aria().overlayActive);  // networked play shows nothing
    SceneDoor::modes(enc.scene).mp.conn = nullptr;

    SceneDoor::replayRun(enc.scene).replayMode = true;
    queueAriaOverlay(enc.scene, "replayed", "Shown whole and gone.", data::AriaEmotion::Greeting);
    updateAriaOverlay(enc.scene, 1.0 / 60);
    // In playback one step shows all four words and already starts the fade, since nobody is there
    // to press continue.
    EXPECT_EQ(aria().overlayWordIdx, 4);
    EXPECT_GT(aria().overlayFadeTimer, 0);
    SceneDoor::replayRun(enc.scene).replayMode = false;

    queueAriaOverlay(enc.scene, "tutorial_welcome", "Dropped.", data::AriaEmotion::Greeting);
    // On an end screen the line is dropped without its chain's reaction, so the tutorial step
    // stays where it was.
    SceneDoor::shell(enc.scene).state = StateVictory;
    updateAriaOverlay(enc.scene, 1.0 / 60);
    EXPECT_FALSE(aria().overlayActive);
    EXPECT_EQ(SceneDoor::ariaRun(enc.scene).tutorial.step, 0);  // no reaction on an end screen
    SceneDoor::shell(enc.scene).state = StatePlaying;

    queueAriaOverlay(enc.scene, "empty", "", data::AriaEmotion::Greeting);
    EXPECT_TRUE(overlay.HoldsGame());  // nothing to reveal, still waiting for continue
    tick({"confirm"});  // no words: the first continue starts the fade
    EXPECT_GT(aria().overlayFadeTimer, 0);
}

TEST_F(ariaFixture, BriefingOnStageOneWithoutHero) {
    // Only an empty choice leads to the hero cards; with a hero chosen the briefing takes a
    // shorter way.
    enc.saves.selectedHero.clear();
    enter(1, true);
    ASSERT_EQ(enc.scene.State(), StateBriefing);
    // The recorded tick count must not move during the briefing, or the ticks spent reading would
    // shift the run's timeline.
    const uint64_t before = enc.scene.ReplayTick();
    tick({"confirm"});  // completes the text
    EXPECT_TRUE(aria().briefingDone);
    tick({"confirm"});  // on to the hero choice
    EXPECT_EQ(aria().briefingPhase, 1);
    // One step to the right from the first card reaches the second of ariaHeroOrder, hero_adagio,
    // which is checked below.
    tick({"nav_right"});
    tick({"confirm"});  // the hero choice takes the pad's confirm, not the keyboard's
    EXPECT_EQ(aria().briefingPhase, 1);
    padTick({"confirm"});
    EXPECT_EQ(aria().briefingPhase, 2);
    EXPECT_EQ(enc.saves.selectedHero, "hero_adagio");
    // The text after the choice works like the first: one confirm completes it, the next leaves
    // the briefing.
    tick({"confirm"});
    tick({"confirm"});
    EXPECT_EQ(enc.scene.State(), StatePlaying);
    EXPECT_EQ(enc.scene.ReplayTick(), before);
    // The stage intro holds the tick until it is dismissed.
    ASSERT_TRUE(aria().overlayActive);
    EXPECT_EQ(aria().overlayID, data::GetStageIntro(1)->ID);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(enc.scene.ReplayTick(), before);
    // Again one press to show the whole intro and one to dismiss it; the thirty ticks after that
    // cover its fade.
    tick({"confirm"});
    tick({"confirm"});
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_GT(enc.scene.ReplayTick(), before);
}

// The already-chosen view of the hero choice: the keyboard's confirm and
// cancel do nothing there, the pad's choose another hero and keep it.
TEST_F(ariaFixture, HeroChoiceTakesOnlyThePadsConfirmAndCancel) {
    enc.saves.selectedHero.clear();
    enter(1, true);
    tick({"confirm"});
    tick({"confirm"});
    ASSERT_EQ(aria().briefingPhase, 1);
    // Written straight into the saves to bring up the already-chosen view without going through
    // the cards.
    enc.saves.selectedHero = "hero_staccato";
    tick({"cancel"});
    tick({"confirm"});
    EXPECT_EQ(enc.scene.State(), StateBriefing);
    EXPECT_EQ(enc.saves.selectedHero, "hero_staccato");
    padTick({"cancel"});
    // The pad's cancel empties the saved choice but stays in the same phase, back at the cards.
    EXPECT_EQ(enc.saves.selectedHero, "");
    EXPECT_EQ(aria().briefingPhase, 1);
    padTick({"confirm"});  // the cards again: the centred hero is chosen
    EXPECT_EQ(aria().briefingPhase, 2);
    EXPECT_FALSE(enc.saves.selectedHero.empty());
}

// With a hero saved there is no choice phase: two confirms lead from the briefing straight into
// play.
TEST_F(ariaFixture, BriefingKeepsAChosenHero) {
    enc.saves.selectedHero = "hero_staccato";
    enter(1, true);
    ASSERT_EQ(enc.scene.State(), StateBriefing);
    EXPECT_EQ(aria().briefingText, heroAlreadySelectedBriefingText("hero_staccato"));
    tick({"confirm"});
    tick({"confirm"});
    EXPECT_EQ(enc.scene.State(), StatePlaying);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

struct bossLines : ariaFixture {
    // Prepares a boss without adding it to the world; each test decides whether it is already
    // fighting or still waiting to enter.
    Enemy* boss() {
        World& w = world();
        Enemy* e = w.pools.getEnemy();
        initializeEnemyWithModsMode(e, data::GetEnemy("boss_helix7"), 0, 700, 400, 1, data::NeutralModifier(),
                                    w.capacityFrozen);
        return e;
    }
};

TEST_F(bossLines, DefeatLineWaitsForTheDeathSequence) {
    enter(15);
    Enemy* e = boss();
    world().enemies.push_back(e);
    // The boss must be both in the list and the active one before it is marked dead, so that the
    // next tick starts the death sequence.
    world().bossActive = e;
    e->HP = 0, e->Dead = true;
    tick();
    ASSERT_TRUE(SceneDoor::presentation(enc.scene).bossDeathAnimation);
    EXPECT_FALSE(aria().overlayActive);
    // The line is parked under its id while the sequence runs, and shown only once that ends.
    EXPECT_EQ(aria().pendingID, "boss_defeat_helix7");
    int ticks = 0;
    while (SceneDoor::presentation(enc.scene).bossDeathAnimation && ticks < 600) tick(), ++ticks;
    // 2.4 seconds are 144 ticks, so 140 leaves a little slack; the loop's limit of 600 guards
    // against a sequence that never ends.
    EXPECT_GE(ticks, 140);  // 2.4 s at 60 ticks a second, hit-stop included
    EXPECT_TRUE(aria().overlayActive);
    EXPECT_EQ(aria().overlayID, "boss_defeat_helix7");
    EXPECT_TRUE(aria().pendingID.empty());
}

TEST_F(bossLines, IntroLineWaitsForTheEntrance) {
    enter(15);
    world().bossPendingEnemy = boss();
    SceneDoor::waves(enc.scene).bossEntrance = true;
    // Half a second of entrance takes about 30 ticks, inside the loop's limit of 40.
    SceneDoor::waves(enc.scene).bossEntranceTimer = 0.5;
    tick();
    EXPECT_FALSE(aria().overlayActive);
    for (int i = 0; i < 40 && SceneDoor::waves(enc.scene).bossEntrance; ++i) tick();
    EXPECT_TRUE(aria().overlayActive);
    EXPECT_EQ(aria().overlayID, "boss_intro_helix7");
}

TEST_F(bossLines, OutsideTheCampaignNothingIsParked) {
    enter(15);
    // The mode is changed after a campaign entry, so only the mode check can keep the line from
    // being parked.
    world().gameMode = ModeEndless;
    parkBossDefeatTransmission(enc.scene, *data::GetEnemy("boss_helix7"));
    EXPECT_TRUE(aria().pendingID.empty());
}

}  // namespace
}  // namespace hw::gameplay
