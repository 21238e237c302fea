/*
 * Runs each mutation against a configured encounter and checks health, cooldowns, uses and
 * positions afterwards. The fixture enters the encounter before each test, and the tests then set
 * up towers and enemies in its world. Where the result is random, a copy of simRNG taken
 * beforehand replays the same draws to predict it. The last test steps the whole scene instead, so
 * that real tower hits trigger the arc.
 */
#include <gtest/gtest.h>

#include "internal/data/star_upgrades.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/rogue/rig_test.hpp"
#include "internal/scenes/gameplay/rogue/run_hooks.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {
namespace {

// The scene reference is bound once, while w() looks the world up on each call, so a test may
// enter the encounter again and keep using both.
struct rogueMutation : rogueEntry {
    Scene& s = enc.scene;
    World& w() { return SceneDoor::world(s); }
    void SetUp() override { enter(config()); }
    Tower* tower(std::string_view id, double x, double y) { return placeTowerCore(s, data::GetTower(id), 0, x, y); }
};

TEST_F(rogueMutation, MotifShortensTheCooldownToThirty) {
    // The cases cover a cut stopped by the floor, a value already on it, and a full cut of 3.
    for (auto [before, after] : {std::pair{31.0, 30.0}, {30.0, 30.0}, {90.0, 87.0}}) {
        RepriseState st;
        st.MutationID = "motif";
        st.MaxCooldown = before;
        applyRepriseMutationEffects(s, &st);
        EXPECT_DOUBLE_EQ(st.MaxCooldown, after);
    }
    // A state with no mutation and a null state must both pass through without effect.
    RepriseState plain;
    plain.MaxCooldown = 31;
    applyRepriseMutationEffects(s, &plain);
    applyRepriseMutationEffects(s, nullptr);
    EXPECT_DOUBLE_EQ(plain.MaxCooldown, 31);
}

TEST_F(rogueMutation, RemixKeepsBossesAndTheHealthFraction) {
    // Static because enemies keep a pointer to their definition, which must outlive the test body.
    static data::EnemyDef boss = *data::GetEnemy("basic");
    boss.IsBoss = true;
    Tower* only = tower("pulse", 700, 300);
    ASSERT_NE(only, nullptr);
    const geom::Vec2 at = only->Pos;
    Enemy* grunt = spawn(400, 400, 100);
    Enemy* big = spawn(500, 400, 100, &boss);
    grunt->HP = 50;
    // A copy, so drawing from it leaves the world's generator where it was.
    Rand probe = w().simRNG;
    RepriseState st;
    st.MutationID = "remix";
    applyRepriseMutationEffects(s, &st);
    // One tower draws nothing for positions: the grunt's draw is the first.
    const auto& defs = rogueRunHooksOf(s)->remixDefs;
    ASSERT_FALSE(defs.empty());
    EXPECT_EQ(grunt->Def, defs[size_t(probe.Intn(int64_t(defs.size())))]);
    EXPECT_EQ(only->Pos.X, at.X);
    EXPECT_EQ(big->Def, &boss);
    EXPECT_DOUBLE_EQ(grunt->MaxHP, grunt->Def->Health * grunt->WaveMult);
    EXPECT_DOUBLE_EQ(grunt->HP / grunt->MaxHP, 0.5);
    // Equal next values prove that the remix made exactly one draw: the boss and the lone tower
    // used none.
    EXPECT_EQ(w().simRNG.Uint64(), probe.Uint64());
    // The draw is an index, so the same number picks the same definition only while the candidates
    // keep a fixed order. Strictly rising IDs also rule out duplicates.
    for (size_t i = 1; i < defs.size(); ++i) EXPECT_LT(defs[i - 1]->ID, defs[i]->ID);
}

TEST_F(rogueMutation, RemixShufflesTowerPositions) {
    std::vector<Tower*> ts;
    // Spaced 150 apart in a row, so X alone tells the positions apart.
    for (int i = 0; i < 4; ++i) ts.push_back(tower("pulse", 500 + 150 * i, 300));
    std::vector<geom::Vec2> before;
    for (Tower* t : ts) before.push_back(t->Pos);
    Rand probe = w().simRNG;
    std::vector<geom::Vec2> want = before;
    // Replays the shuffle with the same count and swap on the saved positions, giving the expected
    // layout.
    probe.Shuffle(4, [&](int64_t i, int64_t j) { std::swap(want[size_t(i)], want[size_t(j)]); });
    remixScramble(s);
    for (size_t i = 0; i < ts.size(); ++i) EXPECT_EQ(ts[i]->Pos.X, want[i].X);
}

TEST_F(rogueMutation, EncoreSkipsCorruptedTowersAndEnemiesOutOfRange) {
    Tower* a = tower("pulse", 600, 300);
    Tower* b = tower("pulse", 1200, 300);
    ASSERT_TRUE(a && b);
    b->CorruptionEffect = corruptionEffect::stutter;
    // One unit inside the first tower's range, while the enemy placed above it is one unit beyond.
    Enemy* nearA = spawn(600 + a->Range - 1, 300, 1000);
    // Only 30 from the corrupted tower, so its untouched health shows that this tower held its
    // fire.
    Enemy* nearB = spawn(1200, 330, 1000);
    Enemy* outside = spawn(600, 300 - std::sqrt(a->RangeSq) - 1, 1000);
    firePhantomVolley(s, 0.5);
    EXPECT_LT(nearA->HP, 1000);
    EXPECT_DOUBLE_EQ(nearB->HP, 1000);
    EXPECT_DOUBLE_EQ(outside->HP, 1000);
}

TEST_F(rogueMutation, RitardandoSlowsInsteadOfRewinding) {
    Enemy* e = spawn(500, 500, 100);
    // Starts with a weaker but longer slow, to show that both values are replaced and not merged.
    e->SlowAmount = 0.2, e->SlowTimer = 9;
    RepriseState st;
    st.MaxCooldown = 80, st.UsesRemaining = 2, st.Head = 3, st.Count = 4;
    activateRitardando(s, &st, 0.9, 6);
    EXPECT_DOUBLE_EQ(e->SlowAmount, 0.9);
    EXPECT_DOUBLE_EQ(e->SlowTimer, 6);
    EXPECT_DOUBLE_EQ(st.Cooldown, 80);
    EXPECT_EQ(st.UsesRemaining, 1);
    EXPECT_EQ(st.Count, 0);
    EXPECT_EQ(st.Head, 0);
    EXPECT_DOUBLE_EQ(st.FlashTimer, 0.5);
}

// Networked, the shared ring empties but the use and cooldown are the
// activating seat's; the other seat and the shared state keep theirs.
TEST_F(rogueMutation, RitardandoSpendsTheActivatingSeatsUseWhenNetworked) {
    memoryConn conn;
    multiplayerState& mp = SceneDoor::modes(s).mp;
    mp.conn = &conn;
    mp.seatsReady = true;
    w().gameMode = ModeCoop;
    // The seats' cooldown of 70 differs from the shared 80, so the checks can tell which one was
    // used.
    for (playerSeat& p : mp.players) p.RepriseUsesRemaining = 2, p.RepriseMaxCooldown = 70, p.RepriseCooldown = 0;
    SceneDoor::repriseRun(s).repriseActivatingPlayer = 1;
    RepriseState st;
    st.MaxCooldown = 80, st.UsesRemaining = 2, st.Head = 3, st.Count = 4;
    activateRitardando(s, &st, 0.9, 6);
    EXPECT_EQ(mp.players[1].RepriseUsesRemaining, 1);
    EXPECT_DOUBLE_EQ(mp.players[1].RepriseCooldown, 70);
    EXPECT_EQ(mp.players[0].RepriseUsesRemaining, 2);
    EXPECT_DOUBLE_EQ(mp.players[0].RepriseCooldown, 0);
    EXPECT_EQ(st.UsesRemaining, 2);
    EXPECT_DOUBLE_EQ(st.Cooldown, 0);
    EXPECT_EQ(st.Count, 0);
    EXPECT_DOUBLE_EQ(st.FlashTimer, 0.5);
    // No seat above 1: nothing is spent.
    SceneDoor::repriseRun(s).repriseActivatingPlayer = 2;
    activateRitardando(s, &st, 0.9, 6);
    // Seat 1 keeps the 1 left from the first activation and seat 0 its 2, which makes 3.
    EXPECT_EQ(mp.players[0].RepriseUsesRemaining + mp.players[1].RepriseUsesRemaining, 3);
    EXPECT_EQ(st.UsesRemaining, 2);
    // The connection is local to this test, so the scene must let go of it before it is destroyed.
    // The mode and seat are put back too.
    mp.conn = nullptr;
    mp.seatsReady = false;
    w().gameMode = ModeRoguelike;
    SceneDoor::repriseRun(s).repriseActivatingPlayer = 0;
}

TEST_F(rogueMutation, DoubleTimeMarksTheThreeHealthiest) {
    data::StarUpgradeDef def;
    def.Cooldown = 25, def.Duration = 4, def.BonusDmgPct = 0.5;
    ARIAAbility slot;
    slot.Def = &def;
    struct Case {
        const char* name;
        std::vector<double> health;
        std::vector<bool> marked;
    };
    const Case cases[] = {
        {"two live enemies", {40, 60}, {true, true}},
        {"equal health keeps list order", {50, 50, 50, 50}, {true, true, true, false}},
        {"the highest three", {10, 90, 30, 70, 50}, {false, true, false, true, true}},
        {"no health never enters", {0, -5, 20}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case enters again, so that enemies of the case before don't compete for the three
        // marks.
        enter(config());
        std::vector<Enemy*> es;
        for (double h : c.health) {
            es.push_back(spawn(400 + 10 * double(es.size()), 400, 100));
            // Health is set after spawning, which allows zero and negative values on enemies not
            // flagged Dead.
            es.back()->HP = h;
        }
        const int64_t uses = w().match.abilityUses;
        activateDoubleTime(s, slot);
        // A timer of 4, the definition's Duration, is what identifies a marked enemy.
        for (size_t i = 0; i < es.size(); ++i) EXPECT_EQ(es[i]->ARIAMarkedTimer == 4, c.marked[i]) << i;
        EXPECT_DOUBLE_EQ(slot.Cooldown, 25);
        EXPECT_EQ(w().match.abilityUses, uses + 1);
    }
}

TEST_F(rogueMutation, ImpromptuPlacesTwoGatesOnTheRoutes) {
    data::StarUpgradeDef def;
    def.Cooldown = 40;
    ARIAAbility slot;
    slot.Def = &def;
    auto& gates = SceneDoor::ariaRun(s).aria.daCapoGates;
    gates.clear();
    const int64_t uses = w().match.abilityUses;
    placeImpromptuGates(s, slot);
    ASSERT_EQ(gates.size(), 2u);
    for (const ARIADaCapoGate& g : gates) {
        // The time is 3 + 9u with u below 1, so 3 can occur but 12 can't.
        EXPECT_GE(g.Timer, 3);
        EXPECT_LT(g.Timer, 12);
        EXPECT_EQ(g.Def, &def);
    }
    EXPECT_EQ(w().match.abilityUses, uses + 1);
    // Routes of one point give no gate, but the cooldown and the use are spent.
    gates.clear();
    slot.Cooldown = 0;
    // One point leaves no segment to place a gate on.
    for (auto& route : w().paths) route.resize(1);
    placeImpromptuGates(s, slot);
    EXPECT_TRUE(gates.empty());
    EXPECT_DOUBLE_EQ(slot.Cooldown, 40);
    EXPECT_EQ(w().match.abilityUses, uses + 2);
}

TEST_F(rogueMutation, SpotlightAndChainLightning) {
    Enemy* dead = spawn(500, 500, 200);
    // At 100 away this enemy is within the blast radius of 120, and the next, at 121, is just
    // outside.
    Enemy* near = spawn(600, 500, 1000);
    Enemy* far = spawn(621, 500, 1000);
    dead->SpotlightExplosion = true;
    dead->SpotlightDmgPct = 0.4;
    applySpotlightExplosion(s, dead);
    // The blast deals 0.4 of the source's 200 maximum health, which is 80.
    EXPECT_DOUBLE_EQ(near->HP, 1000 - 80);
    EXPECT_DOUBLE_EQ(far->HP, 1000);
    dead->SpotlightExplosion = false;
    applySpotlightExplosion(s, dead);
    EXPECT_DOUBLE_EQ(near->HP, 920);
    // The chain strikes one enemy in range, the first the grid returns.
    applyChainLightning(s, dead, 100);
    // Adds both enemies' losses, less the earlier 80, so the check holds whichever one the chain
    // picked. An arc carries 0.3 of the 100 dealt.
    const double struck = (1000 - near->HP - 80) + (1000 - far->HP);
    EXPECT_DOUBLE_EQ(struck, 30);
}

// A tower standing in a boost zone that chains arcs each hit to one enemy
// near the struck one; the same tower outside such a zone does not.
TEST_F(rogueMutation, HitsFromAChainingZoneArc) {
    static data::EnemyDef still = *data::GetEnemy("basic");
    // Standing still keeps the distances fixed through the updates below.
    still.Speed = 0;
    static data::StarUpgradeDef zoneDef;
    zoneDef.Radius = 60;
    zoneDef.BuffDamage = zoneDef.BuffRate = 1;
    Tower* t = tower("rapid", 400, 300);
    ASSERT_NE(t, nullptr);
    Enemy* struck = spawn(t->Pos.X + 100, t->Pos.Y, 1e6, &still);
    // Out of the tower's reach, in the chain's.
    Enemy* near = spawn(t->Pos.X + 100, t->Pos.Y + 140, 1e6, &still);
    // The zone starts 200 from the tower with a radius of 60, so the first hit comes from outside
    // it.
    w().ariaBoostZones.push_back({{t->Pos.X + 200, t->Pos.Y}, 1e9, &zoneDef, 0, true});
    // Steps the scene until the struck enemy loses health, for at most 600 updates. A failed
    // assertion here leaves only the lambda, not the test.
    auto hitStruck = [&] {
        const double hp = struck->HP;
        for (int i = 0; i < 600 && struck->HP == hp; ++i) ASSERT_TRUE(s.Update());
        ASSERT_LT(struck->HP, hp);
    };
    hitStruck();
    EXPECT_EQ(near->HP, 1e6);
    // Moving the zone onto the tower is the only change between the two hits.
    w().ariaBoostZones.front().Pos = t->Pos;
    const double before = struck->HP;
    hitStruck();
    // The neighbour was still at full health after the first hit, so its whole loss belongs to
    // this second wait and must be 0.3 of the struck enemy's.
    EXPECT_NEAR(1e6 - near->HP, 0.3 * (before - struck->HP), 1e-6);
    EXPECT_GT(near->HP, 0);
    EXPECT_LT(near->HP, 1e6);
}

}  // namespace
}  // namespace hw::gameplay
