#include <gtest/gtest.h>

#include "internal/core/testing/alloc_counter.hpp"

#include <memory>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/synergies.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/towers/evolution.hpp"
#include "internal/scenes/gameplay/towers/open_maze_test.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/synergy_preview.hpp"
#include "internal/scenes/gameplay/towers/ultimate.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

struct synergyField {
    World s;
    std::deque<Tower> store;
    synergyField() { data::Init(); }
    ~synergyField() { s.towers.clear(); }
    Tower* tower(std::string_view id, double x, double y) {
        Tower& t = store.emplace_back();
        initializeTowerWithMods(&t, data::GetTower(id), data::NeutralModifier(), x, y, 1);
        t.ID = uint32_t(store.size());
        s.towers.push_back(&t);
        return &t;
    }
    size_t records(std::string_view id) const {
        size_t n = 0;
        for (const activeSynergy& r : s.towerSide.synergy.records) n += r.Def != nullptr && r.Def->ID == id;
        return n;
    }
};

// "killzone" pairs rapid and slowing towers within 140 units, boundary included.
TEST(Synergy, PairRadiusBoundary) {
    struct {
        double gap, radiusPerk;
        bool forms;
    } cases[] = {{140, 0, true}, {140.001, 0, false}, {150, 1.1, true}, {154.001, 1.1, false}};
    for (auto c : cases) {
        synergyField f;
        f.s.match.masteryPerks.SynergyRadiusMult = c.radiusPerk;
        Tower* rapid = f.tower("rapid", 500, 500);
        f.tower("slowing", 500 + c.gap, 500);
        recalculateSynergies(f.s);
        EXPECT_EQ(f.records("killzone"), c.forms ? 1u : 0u) << c.gap;
        EXPECT_DOUBLE_EQ(rapid->SynergyDamageMult, c.forms ? 1.2 : 1) << c.gap;
    }
}

// On a field fitted into another game area the radius is in authored units:
// each axis of the gap is divided by the field's scale on that axis, and an
// unusable axis scale falls back to the world scale.
TEST(Synergy, AFittedFieldMeasuresPairsInAuthoredUnits) {
    struct {
        const char* name;
        double sx, sy, world, dx, dy;
        bool forms;
    } cases[] = {
        {"authored layout", 0, 0, 1, 140, 0, true},
        {"half-size field, 70 across is 140", 0.5, 0.6, 0.55, 70, 0, true},
        {"half-size field, 71 across is past 140", 0.5, 0.6, 0.55, 71, 0, false},
        {"the y scale for a gap down", 0.5, 0.6, 0.55, 0, 84, true},
        {"the y scale for a gap down, past", 0.5, 0.6, 0.55, 0, 84.1, false},
        {"no y scale: the world scale", 0.5, 0, 0.5, 0, 70, true},
        {"no y scale: the world scale, past", 0.5, 0, 0.5, 0, 70.1, false},
    };
    for (auto c : cases) {
        synergyField f;
        f.s.fieldScaleX = c.sx, f.s.fieldScaleY = c.sy, f.s.worldScale = c.world;
        f.tower("rapid", 500, 500);
        f.tower("slowing", 500 + c.dx, 500 + c.dy);
        recalculateSynergies(f.s);
        EXPECT_EQ(f.records("killzone"), c.forms ? 1u : 0u) << c.name;
    }
}

// In co-op and versus both seats form at the smaller seat radius, and each
// tower takes its owner seat's crit and strength perks.
TEST(Synergy, SeatPerksInTwoSeatModes) {
    for (GameMode mode : {ModeCoop, ModeVersus}) {
        synergyField f;
        f.s.gameMode = mode;
        data::MasteryPerkMods seat0, seat1;
        seat0.SynergyRadiusMult = 1.2, seat0.CritBonus = 0.05;
        seat1.SynergyBonusMult = 2;
        f.s.match.masteryPerks = seat0;  // the local seat's
        f.s.towerSide.sale.seatPerks = {&seat0, &seat1};
        EXPECT_DOUBLE_EQ(authoritativeSynergyRadiusMult(f.s), 1) << mode;
        Tower* rapid = f.tower("rapid", 500, 500);
        Tower* slowing = f.tower("slowing", 640, 500);
        Tower* far = f.tower("slowing", 500, 650);  // inside 1.2 x 140 only
        rapid->OwnerID = 0, slowing->OwnerID = 1, far->OwnerID = 0;
        recalculateSynergies(f.s);
        EXPECT_EQ(f.records("killzone"), 1u) << mode;
        EXPECT_DOUBLE_EQ(rapid->SynergyCritBonus, 0.05) << mode;
        EXPECT_DOUBLE_EQ(slowing->SynergyCritBonus, 0) << mode;
        EXPECT_DOUBLE_EQ(rapid->SynergyDamageMult, 1.2) << mode;
        EXPECT_DOUBLE_EQ(slowing->SynergySlowDurMult, 1.3) << mode;  // seat 1's doubled strength
    }
}

// Two rapid towers near one slowing tower form two records; the slowing tower
// takes the effect once per record, and a rebuild starts from nothing.
TEST(Synergy, EveryRecordAppliesAndRebuildsClear) {
    synergyField f;
    f.tower("rapid", 500, 500);
    f.tower("rapid", 500, 600);
    Tower* slowing = f.tower("slowing", 550, 550);
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 2u);
    EXPECT_DOUBLE_EQ(slowing->SynergySlowDurMult, 1.15 * 1.15);
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 2u);
    EXPECT_DOUBLE_EQ(slowing->SynergySlowDurMult, 1.15 * 1.15);

    // A corrupted tower takes part in nothing.
    f.s.towers[0]->CorruptionEffect = corruptionEffect::fixation;
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 1u);
    EXPECT_DOUBLE_EQ(slowing->SynergySlowDurMult, 1.15);
}

// A pulse and a missile tower form "barrage protocol"; the missile's fire rate
// gains and its stats fold the multiplier in.
TEST(Synergy, FoldsIntoStats) {
    synergyField f;
    Tower* missile = f.tower("missile", 500, 500);
    double alone = missile->FireRate;
    Tower* pulse = f.tower("pulse", 600, 500);
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("barrage_protocol"), 1u);
    EXPECT_TRUE(pulse->SynergyBarrageMiniMissile);
    EXPECT_DOUBLE_EQ(missile->SynergyFireRateMult, 1.1);
    EXPECT_NEAR(missile->FireRate, alone * 1.1, 1e-9);
}

// Once frozen, a full record list refuses further formations and counts each.
TEST(Synergy, FrozenStorageRefusesAndCounts) {
    synergyField f;
    EncounterCapacityPlan plan = encounterCapacityPlanTemplate();
    plan.Synergies = 64, plan.SynergyTowerRefs = 1000, plan.SynergyCandidates = 64, plan.Towers = 16;
    prepareSynergyCapacity(f.s, plan);
    f.s.capacityFrozen = true;
    for (int i = 0; i < 9; ++i) f.tower("rapid", 500 + i, 500);
    for (int i = 0; i < 8; ++i) f.tower("slowing", 500 + i, 520);
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 64u);
    EXPECT_EQ(f.s.towerSide.synergy.admissionSkipped, 72 - 64);
}

// A plain enemy on the field, made from def, which outlives it.
Enemy* fieldGrunt(synergyField& f, data::EnemyDef& def) {
    def.ID = "test_grunt", def.Health = 100, def.Size = 10;
    Enemy* e = f.s.pools.getEnemy();
    initializeEnemyWithModsMode(e, &def, 0, 100, 100, 1, data::NeutralModifier(), false);
    f.s.enemies.push_back(e);
    return e;
}

// An enemy's synergy marks run out with no synergy formed at all.
TEST(Synergy, EnemyMarksCountDownEveryTick) {
    synergyField f;
    data::EnemyDef def;
    Enemy* e = fieldGrunt(f, def);
    e->ChaosEffectType = 2, e->ChaosEffectTimer = 0.5;
    e->PulsePainted = true, e->PulsePaintTimer = 0.25;
    f.s.enemySide.marks.noteOtherMarks();  // as whatever leaves a mark does
    leaveSplashMark(*e);
    for (int k = 0; k < 20; ++k) f.s.updateSynergyPlusTimers(1.0 / 60);
    EXPECT_FALSE(e->PulsePainted);
    EXPECT_EQ(e->ChaosEffectType, 2);
    EXPECT_NEAR(splashMarkLeft(*e), 0.5 - 20.0 / 60, 1e-12);
    for (int k = 0; k < 20; ++k) f.s.updateSynergyPlusTimers(1.0 / 60);
    EXPECT_EQ(e->ChaosEffectType, -1);
    EXPECT_EQ(splashMarkLeft(*e), 0);
    // Nothing carries a mark now, so the sweep stops reading the marks.
    EXPECT_FALSE(f.s.enemySide.marks.otherMarks.load());
    f.s.enemies.clear();
    releaseEnemyToPool(f.s, e);
}

// An enemy carrying the splash mark alone runs it down to +0; a mark whose
// timer is already +0 still ends beside it.
TEST(Synergy, SplashMarkRunsDownBesideEndedMarks) {
    synergyField f;
    data::EnemyDef def;
    Enemy* e = fieldGrunt(f, def);
    struct mark {
        const char* name;
        void (*set)(Enemy&);
        bool (*ended)(const Enemy&);
    };
    const mark marks[] = {
        {"none", [](Enemy&) {}, [](const Enemy&) { return true; }},
        {"pulse paint", [](Enemy& x) { x.PulsePainted = true; }, [](const Enemy& x) { return !x.PulsePainted; }},
        {"destabilized", [](Enemy& x) { x.Destabilized = true; }, [](const Enemy& x) { return !x.Destabilized; }},
        {"harmony", [](Enemy& x) { x.PerfectHarmonyMark = true; }, [](const Enemy& x) { return !x.PerfectHarmonyMark; }},
        {"overwatch", [](Enemy& x) { x.OverwatchVuln = 1.3; }, [](const Enemy& x) { return x.OverwatchVuln == 0; }},
        {"suppression", [](Enemy& x) { x.SuppressionRapidStacks = 3; },
         [](const Enemy& x) { return x.SuppressionRapidStacks == 0; }},
    };
    for (const mark& m : marks) {
        leaveSplashMark(*e);
        m.set(*e);
        f.s.enemySide.marks.noteOtherMarks();
        f.s.updateSynergyPlusTimers(1.0 / 60);
        EXPECT_TRUE(m.ended(*e)) << m.name;
        EXPECT_EQ(splashMarkLeft(*e), 0.5 - 1.0 / 60) << m.name;
        for (int k = 0; k < 30; ++k) f.s.updateSynergyPlusTimers(1.0 / 60);
        EXPECT_EQ(std::bit_cast<uint64_t>(splashMarkLeft(*e)), 0u) << m.name;
    }
    f.s.enemies.clear();
    releaseEnemyToPool(f.s, e);
}

// A profile's synergy progress held in memory.
struct memoryProgress final : synergyProgressStore {
    std::map<std::string, int64_t, std::less<>> xp;
    std::set<std::string, std::less<>> seen, plusSeen;
    std::vector<std::string> paths;
    int64_t GetSynergyXP(std::string_view id) override {
        auto it = xp.find(id);
        return it != xp.end() ? it->second : 0;
    }
    void AddSynergyXP(std::string_view id, int64_t n) override { xp[std::string(id)] += n; }
    bool IsSynergySeen(std::string_view id) override { return seen.contains(id); }
    void MarkSynergySeen(std::string_view id) override { seen.emplace(id); }
    bool IsSynergyPlusSeen(std::string_view id) override { return plusSeen.contains(id); }
    void MarkSynergyPlusSeen(std::string_view id) override { plusSeen.emplace(id); }
    bool IsFirstEvolutionTutorialSeen() override { return true; }
    std::vector<std::string> GetActiveEquippedPathIDs() override { return paths; }
};

synergyEncounterRules campaignRules(memoryProgress& p) {
    synergyEncounterRules r;
    r.store = &p;
    r.earnsXP = r.marksSeen = r.evolutionAllowed = true;
    return r;
}

// Clearing the last authored wave pays the synergies' XP once, in versus too;
// the open-ended modes, a custom level with its endless switch among them,
// pay none, and an earlier wave pays none.
TEST(Synergy, LastWaveClearPaysXPOutsideOpenEndedModes) {
    struct {
        const char* name;
        GameMode mode;
        bool customEndless;
        int64_t cleared;
        int64_t wantXP;
    } cases[] = {
        {"campaign last wave", ModeCampaign, false, 3, 1},
        {"campaign earlier wave", ModeCampaign, false, 2, 0},
        {"versus past its list", ModeVersus, false, 3, 1},
        {"custom level", ModeCustom, false, 3, 1},
        {"custom level, endless switch", ModeCustom, true, 3, 0},
        {"endless", ModeEndless, false, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        synergyField f;
        memoryProgress p;
        prepareSynergyEncounter(f.s, campaignRules(p));
        f.s.gameMode = c.mode;
        f.s.rules.customEndless = c.customEndless;
        f.tower("rapid", 500, 500);
        f.tower("slowing", 600, 500);
        recalculateSynergies(f.s);
        sceneWaveDirector d;
        d.waves.resize(3);
        d.waveMgr.WaveNumber = c.cleared;
        onWaveCleared(f.s, d);
        EXPECT_EQ(p.xp["killzone"], c.wantXP);
    }
}

TEST(Synergy, LevelFromXP) {
    struct {
        int64_t xp, level;
    } cases[] = {{0, 1}, {19, 1}, {20, 2}, {174, 4}, {175, 5}, {1099, 9}, {1100, 10}, {99999, 10}};
    for (auto c : cases) EXPECT_EQ(synergyLevelFromXP(c.xp), c.level) << c.xp;
}

// The saved level sets the strength (1.375 at level 4, 1.5 from 5) and, from
// level 5, upgrades the record; a network connection makes every synergy level 1.
TEST(Synergy, LevelStrengthAndUpgrade) {
    struct {
        const char* name;
        int64_t xp;
        bool networked;
        double damage;
        bool plus;
    } cases[] = {
        {"level 1", 0, false, 1.2, false},
        {"level 4", 100, false, 1 + 0.2 * 1.375, false},
        {"level 5", 175, false, 1.3, true},
        {"networked level 5", 175, true, 1.2, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        synergyField f;
        memoryProgress p;
        p.xp["killzone"] = c.xp;
        synergyEncounterRules r = campaignRules(p);
        r.networked = c.networked;
        prepareSynergyEncounter(f.s, r);
        Tower* rapid = f.tower("rapid", 500, 500);
        f.tower("slowing", 600, 500);
        recalculateSynergies(f.s);
        ASSERT_EQ(f.records("killzone"), 1u);
        EXPECT_NEAR(rapid->SynergyDamageMult, c.damage, 1e-12);
        EXPECT_EQ(f.s.towerSide.synergy.records[0].IsPlus, c.plus);
        EXPECT_EQ(rapid->SynergyPlusKillzone, c.plus);
        EXPECT_EQ(synergyPlusActive(f.s, "killzone"), c.plus);
    }
}

// An upgraded record's flags and the disruptor's chain timers last only while
// the record stands: a rebuild after the partner is sold clears them.
TEST(Synergy, UpgradedFlagsGoWithThePartner) {
    const struct {
        const char* synergy;
        std::vector<const char*> towers;  // the tower watched first; the last one is sold
    } cases[] = {{"killzone", {"rapid", "slowing"}},
                 {"graviton_nexus", {"gravity", "nexus"}},
                 {"air_superiority", {"missile", "sniper"}},
                 {"resonance_field", {"pulse", "slowing", "poison"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.synergy);
        synergyField f;
        memoryProgress p;
        p.xp[c.synergy] = 175;
        prepareSynergyEncounter(f.s, campaignRules(p));
        Tower* t = nullptr;
        for (size_t i = 0; i < c.towers.size(); ++i) {
            Tower* m = f.tower(c.towers[i], 500 + 40 * double(i), 500);
            if (t == nullptr) t = m;
        }
        recalculateSynergies(f.s);
        ASSERT_EQ(f.records(c.synergy), 1u);
        EXPECT_TRUE(t->SynergyPlusKillzone || t->SynergyPlusGravityBoost > 0 || t->SynergyPlusFlyingDmgBoost > 0 ||
                    t->SynergyPlusResonance);
        t->DisruptChainPulseTimer = t->DisruptChainVizTimer = 0.7;
        f.s.towers.pop_back();
        recalculateSynergies(f.s);
        EXPECT_FALSE(t->SynergyPlusKillzone || t->SynergyPlusHunterKillerCrit || t->SynergyPlusCritChain);
        EXPECT_FALSE(t->SynergyPlusResonance || t->SynergyPlusPaintTargets || t->SynergyPlusPrismIlluminate);
        EXPECT_EQ(t->SynergyPlusGravityBoost, 0);
        EXPECT_EQ(t->SynergyPlusFlyingDmgBoost, 0);
        EXPECT_EQ(t->DisruptChainPulseTimer, 0);
        EXPECT_EQ(t->DisruptChainVizTimer, 0);
    }
}

// The seven pairings whose cards promise an effect of their own: each sets
// its field on the tower named, and a rebuild without the partner clears it.
TEST(Synergy, CardEffectsReachTheirTowers) {
    const struct {
        const char* synergy;
        const char* tower;
        const char* partner;
        bool (*set)(const Tower&);
    } cases[] = {
        {"chain_reaction", "splash", "tesla", [](const Tower& t) { return t.SynergySplashChainBounce; }},
        {"shattered_defenses", "disruptor", "sniper", [](const Tower& t) { return t.SynergyDisruptSplashCrit; }},
        {"graviton_nexus", "gravity", "nexus", [](const Tower& t) { return t.SynergyGravitySupercharge; }},
        {"tempo_network", "tempo", "nexus", [](const Tower& t) { return t.SynergyPulsePropagateNexus; }},
        {"hivemind", "drone", "nexus", [](const Tower& t) { return t.SynergyDroneDmgBuff; }},
        {"hivemind", "nexus", "drone", [](const Tower& t) { return t.SynergyDroneAuraRngBonus == 0.05; }},
        {"hunter_killer", "sniper", "drone", [](const Tower& t) { return t.SynergyDroneRetarget; }},
        {"viral_storm", "drone", "tesla", [](const Tower& t) { return t.SynergyDroneChainDmg == 0.5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.synergy) + " " + c.tower);
        synergyField f;
        Tower* t = f.tower(c.tower, 500, 500);
        f.tower(c.partner, 560, 500);
        recalculateSynergies(f.s);
        ASSERT_EQ(f.records(c.synergy), 1u);
        EXPECT_TRUE(c.set(*t));
        f.s.towers.pop_back();
        recalculateSynergies(f.s);
        EXPECT_FALSE(c.set(*t));
    }
}

// A target keeps the best three of four offers; equal offers go to the
// smaller distance, then to the lower nexus ID.
TEST(Synergy, NexusBestThreeWithTies) {
    Tower n[5];
    for (uint32_t i = 0; i < 5; ++i) n[i].ID = 10 + i;
    auto offer = [&](int k, double dmg, double d) { return nexusContribution{&n[k], k, dmg, 1, 1, dmg, d}; };
    struct {
        const char* name;
        std::vector<nexusContribution> offers;
        std::vector<uint32_t> kept;  // nexus IDs in slot order
    } cases[] = {
        {"weakest of four out", {offer(0, 1.1, 9), offer(1, 1.3, 9), offer(2, 1.05, 9), offer(3, 1.2, 9)}, {10, 11, 13}},
        {"tie to the nearer", {offer(0, 1.1, 9), offer(1, 1.1, 9), offer(2, 1.1, 9), offer(3, 1.1, 4)}, {10, 11, 13}},
        {"tie to the lower ID", {offer(4, 1.1, 9), offer(1, 1.1, 9), offer(2, 1.1, 9), offer(0, 1.1, 9)}, {10, 11, 12}},
        {"same nexus twice keeps the better", {offer(0, 1.1, 9), offer(0, 1.2, 9)}, {10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nexusContribution slots[3];
        int64_t count = 0;
        for (const nexusContribution& o : c.offers) insertNexusContributionBest(slots, count, o);
        std::vector<uint32_t> kept;
        for (int64_t i = 0; i < std::min<int64_t>(count, 3); ++i) kept.push_back(slots[i].nexus->ID);
        std::sort(kept.begin(), kept.end());
        std::vector<uint32_t> want = c.kept;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(kept, want);
    }
}

// Four nexus towers around one rapid tower: it takes the three strongest
// buffs, multiplied; another nexus and a corrupted tower take none; a
// disabled nexus gives none.
TEST(Synergy, NexusBuffsOnTheField) {
    synergyField f;
    f.s.towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
    f.s.towerGrid->PrepareCapacity(64);
    f.s.towerQueryResults.reserve(64);
    Tower* target = f.tower("rapid", 500, 500);
    Tower* corrupted = f.tower("sniper", 520, 500);
    corrupted->CorruptionEffect = corruptionEffect::fixation;
    const double aura[] = {0.1, 0.3, 0.2, 0.4, 0.5};
    Tower* nexi[5];
    for (int i = 0; i < 5; ++i) {
        nexi[i] = f.tower("nexus", 500 + 40 * pmath::Cos(1.2566 * i), 500 + 40 * pmath::Sin(1.2566 * i));
        nexi[i]->NexusAuraDmgBuff = aura[i];
    }
    nexi[4]->Disabled = true;  // the strongest gives nothing
    f.s.markTowerSpatialDirty();
    recalculateSynergies(f.s);
    auto buff = [&](int i) { return 1 + aura[i] * nexi[i]->SynergyAuraBuffMult; };
    EXPECT_NEAR(target->NexusDamageBuff, buff(3) * buff(1) * buff(2), 1e-12);
    EXPECT_EQ(corrupted->NexusDamageBuff, 1);
    for (Tower* n : nexi) EXPECT_EQ(n->NexusDamageBuff, 1);
    EXPECT_TRUE(nexi[0]->NexusBuffedTowers.empty());  // the weakest of four is left out
    EXPECT_EQ(nexi[3]->NexusBuffedTowers, std::vector<Tower*>{target});
    EXPECT_TRUE(nexi[4]->NexusBuffedTowers.empty());
}

// The pooled towers' buffed lists in sum, as sized and as one grows before
// the freeze, whatever arena the World holds.
TEST(Synergy, NexusBuffedCapacityFollowsTheLists) {
    synergyField f;
    auto walked = [&] {
        int64_t n = 0;
        for (const Tower& t : f.s.towerArena) n += int64_t(t.NexusBuffedTowers.capacity());
        return n;
    };
    f.s.towerArena = std::vector<Tower>(24);
    f.s.towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
    f.s.towerGrid->PrepareCapacity(64);
    f.s.towerQueryResults.reserve(64);
    EncounterCapacityPlan plan = encounterCapacityPlanTemplate();
    plan.Towers = 24;
    prepareSynergyCapacity(f.s, plan);
    EXPECT_EQ(nexusBuffedCapacity(f.s), 24 * 24) << "room for every tower in each list";
    // One list given up before the freeze grows again as it fills.
    f.s.towerArena[0].NexusBuffedTowers.shrink_to_fit();
    for (int i = 0; i < 21; ++i) {
        Tower& t = f.s.towerArena[size_t(i)];
        initializeTowerWithMods(&t, data::GetTower(i == 0 ? "nexus" : "rapid"), data::NeutralModifier(),
                                500 + 10 * (i % 5), 500 + 10 * (i / 5), 1);
        t.ID = uint32_t(i + 1);
        f.s.towers.push_back(&t);
    }
    f.s.markTowerSpatialDirty();
    recalculateSynergies(f.s);
    ASSERT_EQ(f.s.towerArena[0].NexusBuffedTowers.size(), 20u);
    EXPECT_EQ(nexusBuffedCapacity(f.s), walked());
    f.s.towers.clear();
    f.s.towerArena = std::vector<Tower>(8);
    EXPECT_EQ(nexusBuffedCapacity(f.s), 0);
}

// The preparation gives a bucket to the definition of every tower standing,
// and a discovery card on screen keeps the towers it shows.
TEST(Synergy, PreparationCoversStandingTowersAndKeepsTheCardsTowers) {
    synergyField f;
    data::TowerDef odd = *data::GetTower("rapid");
    odd.ID = "rapid_variant";
    f.s.towerArena = std::vector<Tower>(2);
    Tower& t = f.s.towerArena[0];
    initializeTowerWithMods(&t, &odd, data::NeutralModifier(), 500, 500, 1);
    t.ID = 1;
    f.s.towers.push_back(&t);
    f.s.towerSide.synergy.badge.towers.push_back(&t);
    EncounterCapacityPlan plan = encounterCapacityPlanTemplate();
    prepareSynergyCapacity(f.s, plan);
    const synergyState& st = f.s.towerSide.synergy;
    EXPECT_TRUE(std::any_of(st.buckets.begin(), st.buckets.end(),
                            [](const synergyTypeBucket& b) { return b.type == "rapid_variant"; }));
    EXPECT_EQ(st.badge.towers.size(), 1u);
    f.s.capacityFrozen = true;
    recalculateSynergies(f.s);
    EXPECT_EQ(st.admissionSkipped, 0) << "the standing tower found its bucket";
    f.s.towerSide.synergy.badge.towers.clear();
    f.s.towers.clear();
}

// In frozen play a nexus lists every tower it buffs, however many: its
// experience trickles by that count.
TEST(Synergy, AFrozenNexusListsEveryTargetItBuffs) {
    synergyField f;
    f.s.towerArena = std::vector<Tower>(24);
    f.s.towerGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
    f.s.towerGrid->PrepareCapacity(64);
    f.s.towerQueryResults.reserve(64);
    EncounterCapacityPlan plan = encounterCapacityPlanTemplate();
    plan.Towers = 24;
    prepareSynergyCapacity(f.s, plan);
    for (int i = 0; i < 21; ++i) {
        Tower& t = f.s.towerArena[size_t(i)];
        initializeTowerWithMods(&t, data::GetTower(i == 0 ? "nexus" : "rapid"), data::NeutralModifier(),
                                500 + 10 * (i % 5), 500 + 10 * (i / 5), 1);
        t.ID = uint32_t(i + 1);
        f.s.towers.push_back(&t);
    }
    f.s.capacityFrozen = true;
    f.s.markTowerSpatialDirty();
    recalculateSynergies(f.s);
    EXPECT_EQ(f.s.towerArena[0].NexusBuffedTowers.size(), 20u);
    for (int i = 1; i < 21; ++i) EXPECT_GT(f.s.towerArena[size_t(i)].NexusDamageBuff, 1) << i;
    f.s.towers.clear();
}

// Of two definitions seen for the first time in one rebuild only the first is
// announced; the second is marked seen while the card shows and never announced.
TEST(Synergy, SecondDiscoveryUnderTheCardIsNeverAnnounced) {
    synergyField f;
    memoryProgress p;
    prepareSynergyCapacity(f.s, encounterCapacityPlanTemplate());
    prepareSynergyEncounter(f.s, campaignRules(p));
    f.tower("missile", 900, 900);
    f.tower("pulse", 1000, 900);  // "barrage_protocol"
    f.tower("rapid", 300, 300);
    f.tower("slowing", 400, 300);  // "killzone", earlier in the list
    recalculateSynergies(f.s);
    const synergyState& st = f.s.towerSide.synergy;
    ASSERT_TRUE(st.badge.active);
    const data::SynergyDef* first = st.badge.synergy;
    EXPECT_EQ(first->ID, "killzone");
    EXPECT_TRUE(st.pending.empty());
    EXPECT_FALSE(st.badge.towers.empty());
    EXPECT_TRUE(p.seen.contains(first->ID) && p.seen.contains("barrage_protocol"));
    f.s.towerSide.synergy.badge.active = false;
    advanceSynergyAnnouncements(f.s);
    EXPECT_FALSE(st.badge.active);
    // Seen once: a later rebuild announces nothing new.
    recalculateSynergies(f.s);
    EXPECT_FALSE(st.badge.active);
}

// A synergy first formed while a boss makes its entrance is marked seen but
// never announced: the card would stop the entrance.
TEST(Synergy, NoAnnouncementDuringABossEntrance) {
    synergyField f;
    memoryProgress p;
    prepareSynergyCapacity(f.s, encounterCapacityPlanTemplate());
    auto rules = campaignRules(p);
    bool entrance = true;
    rules.bossEntrance = &entrance;
    prepareSynergyEncounter(f.s, rules);
    f.tower("rapid", 300, 300);
    f.tower("slowing", 400, 300);
    recalculateSynergies(f.s);
    const synergyState& st = f.s.towerSide.synergy;
    EXPECT_FALSE(st.badge.active);
    EXPECT_TRUE(st.pending.empty());
    EXPECT_TRUE(p.seen.contains("killzone"));
    entrance = false;
    f.tower("missile", 900, 900);
    f.tower("pulse", 1000, 900);
    recalculateSynergies(f.s);
    ASSERT_TRUE(st.badge.active);
    EXPECT_EQ(st.badge.synergy->ID, "barrage_protocol");
}

// Per wave a record earns 4 when all its towers dealt damage since the wave
// began, else 1 (a tower placed later has no snapshot); a boss gives 10 per record.
TEST(Synergy, XPPerWaveAndBoss) {
    synergyField f;
    memoryProgress p;
    p.xp["killzone"] = 19;
    prepareSynergyEncounter(f.s, campaignRules(p));
    Tower* rapid = f.tower("rapid", 500, 500);
    Tower* slowing = f.tower("slowing", 600, 500);
    recalculateSynergies(f.s);
    snapshotSynergyWaveDamage(f.s);
    rapid->TotalDamage += 10;
    slowing->TotalDamage += 5;
    awardSynergyXP(f.s);
    EXPECT_EQ(p.xp["killzone"], 23);
    EXPECT_DOUBLE_EQ(f.s.towerSide.synergy.levelBonus[synergyDefIndex(data::GetSynergyByID("killzone"))], 1.125);
    snapshotSynergyWaveDamage(f.s);
    rapid->TotalDamage += 10;  // the slowing tower dealt nothing this wave
    awardSynergyXP(f.s);
    EXPECT_EQ(p.xp["killzone"], 24);
    f.tower("slowing", 500, 600);  // a second record, placed after the wave began
    recalculateSynergies(f.s);
    rapid->TotalDamage += 10;
    awardSynergyXP(f.s);
    EXPECT_EQ(p.xp["killzone"], 24 + 1 + 1);
    awardSynergyBossXP(f.s);
    EXPECT_EQ(p.xp["killzone"], 26 + 20);

    std::vector<endSynergyProgress> rows;
    computeEndSynergyProgress(f.s, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].XPDelta, 46 - 19);
    EXPECT_EQ(rows[0].LevelBefore, 1);
    EXPECT_EQ(rows[0].LevelAfter, 2);
    {  // the settling tick fills the presized rows without allocating
        rows.clear();
        hw::testing::AllocationCounter count;
        computeEndSynergyProgress(f.s, rows);
        EXPECT_EQ(count.Count(), 0u);
        EXPECT_EQ(rows.size(), 1u);
    }

    // Nothing is earned where the rules say so (a replay, co-op, the roguelike).
    synergyEncounterRules none = campaignRules(p);
    none.earnsXP = false;
    prepareSynergyEncounter(f.s, none);
    recalculateSynergies(f.s);
    awardSynergyBossXP(f.s);
    EXPECT_EQ(p.xp["killzone"], 46);
    computeEndSynergyProgress(f.s, rows);
    EXPECT_TRUE(rows.empty());
}

// A nexus ultimate triples the aura it gives; the aura falls back when the
// ultimate runs out.
TEST(Synergy, NexusUltimateAuraEnds) {
    synergyField f;
    Tower* nexus = f.tower("nexus", 500, 500);
    Tower* rapid = f.tower("rapid", 560, 500);
    recalculateSynergies(f.s);
    const double plain = rapid->NexusDamageBuff;
    ASSERT_GT(plain, 1);
    nexus->UltUnlocked = nexus->UltReady = true;
    ASSERT_TRUE(activateTowerUltimate(f.s, nexus));
    EXPECT_GT(rapid->NexusDamageBuff, plain);
    nexus->UltDuration = 0.01;
    prepareTowersForFrame(f.s, 1.0 / 60);
    EXPECT_FALSE(nexus->UltActive);
    EXPECT_DOUBLE_EQ(rapid->NexusDamageBuff, plain);
}

// Which evolution paths an encounter uses, and what two killzone paths give.
TEST(Synergy, EvolutionPaths) {
    struct {
        const char* name;
        bool allowed, replay;
        int64_t version;
        std::vector<std::string> header;
        bool active;
    } cases[] = {
        {"profile", true, false, 0, {}, true},
        {"mode without paths", false, false, 0, {}, false},
        {"replay snapshot v1 empty", true, true, 1, {}, false},
        {"replay snapshot v1 listed", true, true, 1, {"killzone_a", "no_such_path"}, true},
        {"replay snapshot v2", true, true, 2, {"killzone_a"}, false},
        {"replay without snapshot", true, true, 0, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        synergyField f;
        memoryProgress p;
        p.paths = {"killzone_a", "killzone_b"};
        synergyEncounterRules r = campaignRules(p);
        r.evolutionAllowed = c.allowed;
        r.replay = c.replay;
        r.evolutionSnapshotVersion = c.version;
        r.replayEvolutionPaths = &c.header;
        prepareSynergyEncounter(f.s, r);
        EXPECT_EQ(evolutionPathActive(f.s, "killzone_a"), c.active);
    }
    synergyField f;
    memoryProgress p;
    p.paths = {"killzone_a", "killzone_b"};
    prepareSynergyEncounter(f.s, campaignRules(p));
    Tower* rapid = f.tower("rapid", 500, 500);
    Tower* slowing = f.tower("slowing", 600, 500);
    recalculateSynergies(f.s);
    EXPECT_NEAR(rapid->SynergyDamageMult, 1.2 * 1.25, 1e-12);
    EXPECT_NEAR(rapid->SynergyFireRateMult, 1.1, 1e-12);
    EXPECT_NEAR(rapid->SynergyCritBonus, 0.05, 1e-12);
    EXPECT_DOUBLE_EQ(slowing->SynergyDamageMult, 1);
}

// Outside the dead zone every live enemy loses 2 s of its time per second,
// a phased or blinking one too; inside, those two are left alone.
TEST(Synergy, DeadZoneTimeFadesOutsideForEveryLiveEnemy) {
    synergyField f;
    complexSynergyState& c = f.s.towerSide.synergy.complex;
    c.DeadZoneActive = true;
    c.DeadZoneCenter = {500, 500};
    c.DeadZoneRadius = 100;
    data::EnemyDef def;
    def.ID = "test_grunt", def.Health = 1000, def.Size = 10;
    struct Case {
        const char* name;
        double x;
        bool phased, blinking;
        double want;
    } cases[] = {
        {"outside", 800, false, false, 1 - 2.0 / 60},
        {"outside, phased", 800, true, false, 1 - 2.0 / 60},
        {"outside, blinking", 800, false, true, 1 - 2.0 / 60},
        {"inside, phased", 520, true, false, 1},
    };
    std::vector<Enemy*> made;
    for (const Case& k : cases) {
        Enemy* e = f.s.pools.getEnemy();
        initializeEnemyWithModsMode(e, &def, 0, k.x, 500, 1, data::NeutralModifier(), false);
        e->DeadZoneTime = 1, e->Phased = k.phased, e->Blinking = k.blinking;
        f.s.enemies.push_back(e);
        made.push_back(e);
    }
    f.s.updateComplexSynergies(1.0 / 60);
    for (size_t i = 0; i < made.size(); ++i) EXPECT_NEAR(made[i]->DeadZoneTime, cases[i].want, 1e-12) << cases[i].name;
    f.s.enemies.clear();
    for (Enemy* e : made) releaseEnemyToPool(f.s, e);
    c = {};
}

// The extinction group strikes every 8 s, also with nothing in range; a
// rebuild restarts the cycle.
TEST(Synergy, ExtinctionCycle) {
    synergyField f;
    f.s.hitEnemyBuffer.reserve(64);
    for (auto [id, x] : {std::pair{"tesla", 500.0}, {"splash", 560.0}, {"missile", 500.0}, {"pulse", 560.0}})
        f.tower(id, x, x == 500 ? 500 : 560);
    recalculateSynergies(f.s);
    ASSERT_TRUE(f.s.towerSide.synergy.complex.ExtinctionActive);
    data::EnemyDef def;
    def.ID = "test_grunt", def.Health = 1000, def.Size = 10;
    Enemy* e = f.s.pools.getEnemy();
    initializeEnemyWithModsMode(e, &def, 0, 530, 530, 1, data::NeutralModifier(), false);
    e->HP = e->MaxHP = 1000;
    f.s.enemies.push_back(e);
    for (int k = 0; k < 479; ++k) f.s.updateComplexSynergies(1.0 / 60);
    EXPECT_EQ(e->HP, 1000);
    recalculateSynergies(f.s);  // placing or selling restarts the cycle
    for (int k = 0; k < 479; ++k) f.s.updateComplexSynergies(1.0 / 60);
    EXPECT_EQ(e->HP, 1000);
    for (int k = 0; k < 2; ++k) f.s.updateComplexSynergies(1.0 / 60);
    EXPECT_EQ(e->HP, 950);
    f.s.enemies.clear();
    releaseEnemyToPool(f.s, e);
}

// The sale refund in every mode: the perk's fraction (0.9 for a fully
// upgraded tower with the recycler), the refund relic (capped at 1), the
// salvage tariff, each term truncated on its own.
TEST(Synergy, TowerSellValue) {
    data::Init();
    const data::TowerDef* d = data::GetTower("pulse");
    ASSERT_NE(d, nullptr);
    auto expect = [&](double m, int64_t level) {
        int64_t v = int64_t(double(d->Cost) * m);
        for (int64_t i = 0; i < level; ++i) v += int64_t(double(d->UpgradeCost[size_t(i)]) * m);
        return v;
    };
    struct {
        const char* name;
        GameMode mode;
        int64_t level;
        bool recycler;
        double relic;
        bool tariff;
        double intensity, fraction;
    } cases[] = {
        {"plain", ModeCampaign, 0, false, 0, false, 0, 0.6},
        {"recycler at level 3", ModeCampaign, 3, true, 0, false, 0, 0.9},
        {"recycler below level 3", ModeCampaign, 2, true, 0, false, 0, 0.6},
        {"relic capped at 1", ModeRoguelike, 1, false, 0.6, false, 0, 1},
        {"tariff", ModeRoguelike, 0, false, 0, true, 0.5, 0.3},
        {"tariff floor", ModeRoguelike, 0, false, 0, true, 5, 0.06},
        {"tariff outside the run", ModeCampaign, 0, false, 0, true, 0.5, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        synergyField f;
        f.s.gameMode = c.mode;
        f.s.match.masteryPerks.SellRefundMult = 0.6;
        f.s.match.masteryPerks.RecyclerActive = c.recycler;
        f.s.towerSide.sale.relicRefund = c.relic;
        f.s.towerSide.sale.salvageTariff = c.tariff;
        f.s.towerSide.sale.salvageTariffIntensity = c.intensity;
        Tower* t = f.tower("pulse", 500, 500);
        t->Level = c.level;
        EXPECT_NEAR(towerSellRefundMult(f.s, t), c.fraction, 1e-12);
        EXPECT_EQ(towerSellValue(f.s, t), expect(towerSellRefundMult(f.s, t), c.level));
    }
    synergyField f;
    EXPECT_EQ(towerSellValue(f.s, nullptr), 0);
}


// ---- upgraded hooks, the wildcard, the card and the preview ----

// A field with standing enemies, an enemy grid and synergies upgraded from a
// profile that has taken the named ones to level 5.
struct hookField : synergyField {
    memoryProgress profile;
    data::EnemyDef grunt;
    std::vector<Enemy*> taken;
    explicit hookField(std::initializer_list<const char*> upgraded = {}) {
        grunt.ID = "test_grunt", grunt.Health = 1000, grunt.Size = 10;
        for (const char* id : upgraded) profile.xp[id] = 175;
        prepareSynergyCapacity(s, encounterCapacityPlanTemplate());
        prepareSynergyEncounter(s, campaignRules(profile));
        s.enemyGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
        s.enemyGrid->PrepareCapacity(1024);
        s.projectiles.reserve(64);
        s.aliveProjectiles.reserve(64);
    }
    ~hookField() {
        for (Projectile* p : s.aliveProjectiles) s.pools.returnProjectile(p);
        s.aliveProjectiles.clear();
        for (PoisonCloud* c : s.poisonClouds) s.pools.returnPoisonCloud(c);
        s.poisonClouds.clear();
        s.enemies.clear();
        for (Enemy* e : taken) releaseEnemyToPool(s, e);
    }
    Enemy* enemy(double x, double y) {
        Enemy* e = s.pools.getEnemy();
        taken.push_back(e);
        initializeEnemyWithModsMode(e, &grunt, 0, x, y, 1, data::NeutralModifier(), false);
        e->HP = e->MaxHP = 1000;
        s.enemies.push_back(e);
        return e;
    }
    void regrid() {
        s.enemyGrid->Clear();
        for (Enemy* e : s.enemies) s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    }
};

// One shot of 100 from a member of an upgraded synergy: what it deals.
double shoot(hookField& f, Tower* t, Enemy* e, double splash = 0) {
    Projectile* p = getProjectile(f.s);
    setShotTowerDef(*p, t->Def);
    p->SourceTower = t;
    p->Pos = {e->Pos.X - 4, e->Pos.Y}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 100;
    p->SplashRadius = splash;
    f.s.projectiles.push_back(p);
    f.regrid();
    const double before = e->HP;
    f.s.updateProjectiles(1.0 / 60);
    return before - e->HP;
}

// The upgraded synergies' factors on a projectile's hit: killzone stacks on
// one slowed enemy (+3 % each, lost on another), the flying boost of air
// superiority, an orbital strike landing in a gravity field, and the
// disruptor's marks under shattered defenses and suppression barrage.
TEST(SynergyHooks, UpgradedSynergiesInAProjectileHit) {
    {
        hookField f{"killzone"};
        Tower* rapid = f.tower("rapid", 500, 500);
        f.tower("slowing", 600, 500);
        recalculateSynergies(f.s);
        Enemy* e = f.enemy(520, 500);
        Enemy* other = f.enemy(520, 300);
        e->SlowTimer = other->SlowTimer = 5, e->SlowAmount = other->SlowAmount = 0.1;
        std::vector<double> dealt;
        for (Enemy* at : {e, e, e, other}) dealt.push_back(shoot(f, rapid, at));
        EXPECT_EQ(dealt, (std::vector<double>{100, 103, 106, 100}));
        e->SlowTimer = 0;
        EXPECT_DOUBLE_EQ(shoot(f, rapid, e), 100);
        EXPECT_EQ(rapid->SynergyPlusKillzoneStacks, 0);
    }
    {
        hookField f{"air_superiority"};
        Tower* sniper = f.tower("sniper", 500, 500);
        f.tower("missile", 600, 500);
        recalculateSynergies(f.s);
        f.grunt.IsFlying = true;
        Enemy* bird = f.enemy(520, 500);
        EXPECT_NEAR(shoot(f, sniper, bird), 130, 1e-9);
    }
    {
        hookField f{"orbital_strike"};
        Tower* missile = f.tower("missile", 500, 500);
        Tower* gravity = f.tower("gravity", 600, 500);
        recalculateSynergies(f.s);
        Enemy* e = f.enemy(620, 500);
        EXPECT_NEAR(shoot(f, missile, e, 30), 150, 1e-9);
        EXPECT_EQ(gravity->SynergyPlusOrbitalStrikeTimer, 1);
        Enemy* far = f.enemy(1500, 900);
        EXPECT_NEAR(shoot(f, missile, far, 30), 100, 1e-9);
    }
    for (const char* id : {"shattered_defenses", "suppression_barrage"}) {
        SCOPED_TRACE(id);
        hookField f{id};
        Tower* disruptor = f.tower("disruptor", 500, 500);
        f.tower(id == std::string_view("shattered_defenses") ? "sniper" : "rapid", 600, 500);
        recalculateSynergies(f.s);
        Enemy* e = f.enemy(520, 500);
        for (int k = 0; k < 6; ++k) shoot(f, disruptor, e);
        const bool shattered = id == std::string_view("shattered_defenses");
        EXPECT_EQ(e->ShatteredVulnTimer, shattered ? 5 : 0);
        EXPECT_EQ(e->ShieldRegenBlockTimer, shattered ? 5 : 0);
        EXPECT_EQ(e->SuppressionRapidStacks, shattered ? 0 : 5);
    }
}

// Burning ground: one cloud per slowed splash hit, none once ten burn.
TEST(SynergyHooks, ThermalCascadeBurningGroundCap) {
    hookField f{"thermal_cascade"};
    Tower* splash = f.tower("splash", 500, 500);
    f.tower("slowing", 600, 500);
    recalculateSynergies(f.s);
    ASSERT_TRUE(synergyPlusActive(f.s, "thermal_cascade"));
    Enemy* e = f.enemy(520, 500);
    f.regrid();
    onSynergyPlusSplashHit(f.s, e, splash, 520, 500);
    EXPECT_TRUE(f.s.poisonClouds.empty()) << "an unslowed enemy leaves no burning ground";
    e->SlowTimer = 1, e->SlowAmount = 0.2;
    for (int i = 0; i < 12; ++i) onSynergyPlusSplashHit(f.s, e, splash, 520, 500);
    ASSERT_EQ(f.s.poisonClouds.size(), 10u);
    EXPECT_TRUE(f.s.poisonClouds[0]->IsBurning);
    EXPECT_EQ(f.s.poisonClouds[0]->BurnDPS, 5);
    EXPECT_EQ(f.s.poisonClouds[0]->SourceTower, splash);
}

// Contamination copies the poison to at most two unpoisoned neighbours within 60.
TEST(SynergyHooks, ContaminationSpreadsToTwo) {
    hookField f{"contamination_zone"};
    Tower* splash = f.tower("splash", 500, 500);
    f.tower("poison", 600, 500);
    recalculateSynergies(f.s);
    Enemy* sick = f.enemy(700, 700);
    sick->PoisonDamage = 12, sick->PoisonTimer = 2;
    Enemy* near[] = {f.enemy(710, 700), f.enemy(700, 720), f.enemy(690, 690)};
    Enemy* far = f.enemy(800, 700);
    f.regrid();
    onSynergyPlusSplashHit(f.s, sick, splash, 700, 700);
    int spread = 0;
    for (Enemy* e : near) spread += e->PoisonDamage == 12;
    EXPECT_EQ(spread, 2);
    EXPECT_EQ(far->PoisonTimer, 0);
}

// The splash paths' bonus damage: siege protocol below half health only, AP
// shells on armour, the secondary blast once per enemy and never on the invulnerable.
TEST(SynergyHooks, SplashPathsBonusDamage) {
    hookField f{"siege_battery", "prismatic_barrage"};
    f.profile.paths = {"siege_battery_a", "siege_battery_b", "prismatic_barrage_a"};
    prepareSynergyEncounter(f.s, campaignRules(f.profile));
    Tower* splash = f.tower("splash", 500, 500);
    f.tower("sniper", 600, 500);
    f.tower("prism", 560, 520);
    recalculateSynergies(f.s);
    ASSERT_TRUE(synergyPlusActive(f.s, "siege_battery"));
    Enemy* half = f.enemy(900, 900);
    half->HP = 500;
    applySiegeProtocol(f.s, half, splash);
    EXPECT_EQ(half->HP, 500) << "exactly half health is not below half";
    half->HP = 499;
    applySiegeProtocol(f.s, half, splash);
    EXPECT_NEAR(half->HP, 499 - 0.75 * splash->Damage, 1e-9);
    Enemy* armoured = f.enemy(300, 300);
    armoured->Armor = 0;
    applyAPShells(f.s, armoured, splash);
    EXPECT_EQ(armoured->HP, 1000);

    Enemy* a = f.enemy(1000, 300);
    Enemy* b = f.enemy(1040, 300);
    Enemy* shielded = f.enemy(1020, 320);
    shielded->Invulnerable = true;
    f.regrid();
    spawnSecondaryBlast(f.s, splash, 1020, 300, 80, 40);
    EXPECT_EQ(a->HP, 960);
    EXPECT_EQ(b->HP, 960);
    EXPECT_EQ(shielded->HP, 1000);
}

// Shrapnel: four fragments from a missile's splash, none from another tower's,
// and none past the frozen projectile storage.
TEST(SynergyHooks, ShrapnelScatter) {
    hookField f{"shrapnel_storm"};
    Tower* splash = f.tower("splash", 500, 500);
    Tower* missile = f.tower("missile", 600, 500);
    recalculateSynergies(f.s);
    Enemy* e = f.enemy(550, 550);
    f.regrid();
    onSynergyPlusSplashHit(f.s, e, splash, 550, 550);
    EXPECT_TRUE(f.s.aliveProjectiles.empty());
    onSynergyPlusSplashHit(f.s, e, missile, 550, 550);
    ASSERT_EQ(f.s.aliveProjectiles.size(), 4u);
    for (const Projectile* p : f.s.aliveProjectiles) {
        EXPECT_TRUE(p->IsShrapnel);
        EXPECT_NEAR(p->Damage, 0.3 * missile->Damage, 1e-9);
        EXPECT_NEAR(std::hypot(p->Vel.X, p->Vel.Y), 300, 1e-9);
    }
}

// The crit chain goes to the nearest partner strictly within 200.
TEST(SynergyHooks, CritChainPartner) {
    hookField f;
    Tower* sniper = f.tower("sniper", 500, 500);
    Tower* near = f.tower("hero_staccato", 650, 500);
    Tower* edge = f.tower("hero_staccato", 500, 700);
    for (Tower* t : {sniper, near, edge}) t->SynergyPlusCritChain = true;
    grantCritChainToPartner(f.s, sniper);
    EXPECT_EQ(near->SynergyPlusCritChainTimer, 3);
    EXPECT_EQ(edge->SynergyPlusCritChainTimer, 0);
    near->SynergyPlusCritChainTimer = 0;
    near->Pos = {500, 300};  // exactly 200 away: out of reach as well
    grantCritChainToPartner(f.s, sniper);
    EXPECT_EQ(near->SynergyPlusCritChainTimer + edge->SynergyPlusCritChainTimer, 0);
}

// Each enemy's splash mark and tick damage run as they would on the record
// itself, bit for bit: marks left between different sweeps, steps of 0, an
// enemy lying dead through sweeps (nothing runs down) and brought back in
// place, a record returned to the pool and taken as it was, so many tiny
// steps that the clocks run out of room, and a step back.
TEST(Synergy, SplashMarkAndTickDamageRunAsTheRecordsOwn) {
    synergyField f;
    data::EnemyDef def;
    constexpr int n = 4;
    std::array<Enemy*, n> es{};
    for (Enemy*& e : es) e = fieldGrunt(f, def);
    struct own {
        double splash = 0, damage = 0;
        bool dead = false;
    };
    std::array<own, n> want{};
    auto check = [&](const char* what) {
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(std::bit_cast<uint64_t>(splashMarkLeft(*es[size_t(i)])), std::bit_cast<uint64_t>(want[size_t(i)].splash))
                << what << ", enemy " << i;
            ASSERT_EQ(tickDamageOf(*es[size_t(i)]), want[size_t(i)].damage) << what << ", enemy " << i;
        }
    };
    auto sweep = [&](double dt) {
        f.s.updateSynergyPlusTimers(dt);
        for (own& w : want) {
            if (w.dead) continue;
            if (std::bit_cast<uint64_t>(w.splash) != 0 || !(dt >= 0)) w.splash = std::max(0.0, w.splash - dt);
            w.damage = 0;
        }
        check("after a sweep");
    };
    auto hit = [&](int i, double d) {
        if (!want[size_t(i)].dead) leaveSplashMark(*es[size_t(i)]), want[size_t(i)].splash = 0.5;
        noteTickDamage(*es[size_t(i)], d);
        want[size_t(i)].damage += d;
    };
    hit(0, 10);
    check("hit");
    for (int k = 0; k < 5; ++k) sweep(1.0 / 60);
    hit(1, 4), hit(1, 2.5);
    sweep(0), sweep(0);  // a hit-stop: nothing runs down, and the mark left across it runs as one
    hit(2, 1);
    sweep(1.0 / 60);
    hit(3, 7);
    es[3]->Dead = want[3].dead = true;  // dead before the sweep: its mark and damage stand
    for (int k = 0; k < 4; ++k) sweep(1.0 / 60);
    es[3]->Dead = want[3].dead = false;
    reviveRecordMarks(f.s, *es[3]);
    // Long enough for its time to run out, so no time of a record's own runs
    // when the next is taken from the pool.
    for (int k = 0; k < 31; ++k) sweep(1.0 / 60);
    EXPECT_FALSE(f.s.enemySide.marks.splashOwnTimes.load());
    // Back to the pool and taken again without a set-up, as a rewind does:
    // the pool zeroed it, so it carries no mark or damage of its last occupant.
    hit(2, 3);
    f.s.enemies.erase(f.s.enemies.begin() + 2);
    releaseEnemyToPool(f.s, es[2]);
    ASSERT_EQ(f.s.pools.getEnemy(), es[2]);
    keepRecordMarks(f.s, *es[2]);
    setEnemyDef(*es[2], &def);
    want[2] = {};
    f.s.enemies.insert(f.s.enemies.begin() + 2, es[2]);
    check("taken again");
    for (int k = 0; k < 3; ++k) sweep(1.0 / 60);
    // Slow enough that more marks run than the clocks hold.
    for (int k = 0; k < int(enemyMarkClocks::splashRing) + 200; ++k) {
        if (k % 300 == 0) hit(k / 300 % n, 1);
        sweep(1e-5);
    }
    hit(1, 2);
    sweep(-1.0 / 60);  // a step back runs every record's time, a mark-less one's too
    for (int k = 0; k < 40; ++k) sweep(1.0 / 60);
    for (const own& w : want) EXPECT_EQ(std::bit_cast<uint64_t>(w.splash), 0u);
    f.s.enemies.clear();
    for (Enemy* e : es) releaseEnemyToPool(f.s, e);
}

// Gravity trap: with the upgraded synergy formed, an enemy whose gravity slow
// runs out in the movement step is rooted for half a second; without it, or
// with an ordinary slow, it walks on.
TEST(SynergyHooks, GravityTrapRootsWhenTheGravitySlowEnds) {
    data::Init();
    struct tc {
        bool upgraded, gravitySlow;
        double root;
    };
    for (const tc& c : {tc{true, true, 0.5}, tc{false, true, 0}, tc{true, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.upgraded) + std::to_string(c.gravitySlow));
        auto field = c.upgraded ? std::make_unique<hookField>(std::initializer_list<const char*>{"gravity_trap"})
                                : std::make_unique<hookField>();
        hookField& f = *field;
        f.grunt.Speed = 60;
        f.tower("gravity", 500, 500);
        f.tower("slowing", 560, 500);
        recalculateSynergies(f.s);
        ASSERT_EQ(f.records("gravity_trap"), 1u);
        EXPECT_EQ(f.s.gravityTrapActive, c.upgraded);
        f.s.paths = {{{100, 800}, {1800, 800}}};
        Enemy* e = f.enemy(300, 800);
        e->SlowTimer = 0.01, e->SlowAmount = 0.5, e->GravitySlowed = c.gravitySlow;
        f.s.updateEnemyMovement(e, 1.0 / 60);
        EXPECT_EQ(e->GravityRootTimer, c.root);
        EXPECT_FALSE(e->GravitySlowed);
        if (c.root > 0) {
            EXPECT_EQ(e->GetSpeed(), 0) << "rooted";
        }
        f.s.paths.clear();
    }
}

// Frozen prism: a stunned enemy in the field refracts a quarter of the
// frame's damage to its nearest neighbour; an unstunned one never does.
TEST(SynergyHooks, FrozenPrismRefraction) {
    hookField f{"frozen_prism"};
    f.tower("slowing", 500, 500);
    Tower* prism = f.tower("prism", 560, 500);
    recalculateSynergies(f.s);
    ASSERT_TRUE(synergyPlusActive(f.s, "frozen_prism"));
    Enemy* hit = f.enemy(560, 540);
    Enemy* next = f.enemy(590, 540);
    f.regrid();
    noteTickDamage(*hit, 100);
    f.s.updateSynergyPlusTimers(1.0 / 60);
    EXPECT_EQ(next->HP, 1000);
    noteTickDamage(*hit, 100);
    hit->StunTimer = 1;
    f.s.updateSynergyPlusTimers(1.0 / 60);
    EXPECT_EQ(next->HP, 975);
    EXPECT_EQ(hit->HP, 1000);
    EXPECT_EQ(nearestPrismTower(f.s, hit->Pos), prism);
}

// A key names a synergy of the content and, once the rebuild has run,
// answers as its identifier does, through the towers' view as well.
TEST(SynergyHooks, KeysAnswerAsTheirIdentifiers) {
    // The field loads the content, complex synergies included.
    hookField f{"frozen_prism"};
    for (std::string_view id : plusSynergyIDs) {
        const auto& defs = data::SynergyDefs();
        EXPECT_TRUE(std::any_of(defs.begin(), defs.end(), [&](const auto* d) { return d->ID == id; })) << id;
    }
    f.tower("slowing", 500, 500);
    f.tower("prism", 560, 500);
    EXPECT_FALSE(synergyPlusActive(f.s, plusSynergy::frozenPrism));
    recalculateSynergies(f.s);
    EXPECT_TRUE(isSynergyPlusActive(f.s, plusSynergy::frozenPrism));
    for (size_t k = 0; k < size_t(plusSynergy::count); ++k) {
        const auto key = plusSynergy(k);
        EXPECT_EQ(synergyPlusActive(f.s, key), synergyPlusActive(f.s, plusSynergyID(key))) << plusSynergyID(key);
        EXPECT_EQ(isSynergyPlusActive(f.s, key), synergyPlusActive(f.s, key)) << plusSynergyID(key);
    }
}

// Every kind the formation dispatches on names a synergy of the content, so a
// renamed identifier cannot fall silently to no rule; the nexus modes' numbers
// are the table's.
TEST(SynergyHooks, KindsNameTheContentsSynergies) {
    data::Init();
    std::set<synergyKind> kinds;
    std::set<complexSynergy> complexKinds;
    for (const data::SynergyDef* d : data::SynergyDefs()) {
        kinds.insert(synergyKindOf(d));
        if (d->IsComplex) complexKinds.insert(complexSynergyOf(d));
    }
    for (auto k = uint8_t(synergyKind::killzone); k <= uint8_t(synergyKind::fireControlNetwork); ++k)
        EXPECT_TRUE(kinds.contains(synergyKind(k))) << int(k);
    for (auto k = uint8_t(complexSynergy::omegaProtocol); k <= uint8_t(complexSynergy::deadZone); ++k)
        EXPECT_TRUE(complexKinds.contains(complexSynergy(k))) << int(k);
    EXPECT_EQ(synergyKindOf(nullptr), synergyKind::none);
    EXPECT_EQ(complexSynergyOf(nullptr), complexSynergy::none);
    for (auto [name, mode] : {std::pair{"war_cry", ModeWarCry}, {"network_node", ModeNetworkNode}, {"tactical", ModeTactical}})
        EXPECT_EQ(ParseTowerMode(name), std::pair(mode, true)) << name;
}

// The wildcard corruption joins one valid pair, keeps it across rebuilds and
// drops it when the partner is corrupted too.
TEST(SynergyHooks, WildcardKeepsItsPartner) {
    hookField f;
    Tower* wild = f.tower("rapid", 500, 500);
    f.tower("slowing", 600, 500);
    f.tower("slowing", 500, 600);
    wild->CorruptionEffect = corruptionEffect::wildcardSynergy;
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 1u);
    const uint32_t partner = wild->CorruptWildcardPartnerID;
    ASSERT_NE(partner, 0u);
    EXPECT_EQ(wild->CorruptWildcardSynergyID, "killzone");
    EXPECT_EQ(countCorruptWildcardCandidates(f.s, wild), 2);
    Rand untouched = f.s.simRNG;
    for (int i = 0; i < 3; ++i) recalculateSynergies(f.s);
    EXPECT_EQ(wild->CorruptWildcardPartnerID, partner);
    EXPECT_EQ(f.s.simRNG.Uint64(), untouched.Uint64()) << "a stored choice that holds draws nothing";
    for (Tower* t : f.s.towers)
        if (t != wild) t->CorruptionEffect = corruptionEffect::fixation;
    recalculateSynergies(f.s);
    EXPECT_EQ(f.records("killzone"), 0u);
    EXPECT_EQ(wild->CorruptWildcardPartnerID, 0u);
    EXPECT_TRUE(wild->CorruptWildcardSynergyID.empty());
}

// The card: slowed at discovery (2x to 1.5x, 0.25x up to the floor 0.375x),
// halted from 0.5 s, deaf to a click before 0.8 s, closed 0.3 s after one.
TEST(SynergyCard, Lifecycle) {
    for (double speed : {2.0, 0.25}) {
        SCOPED_TRACE(speed);
        hookField f;
        f.tower("rapid", 500, 500);
        f.tower("slowing", 600, 500);
        recalculateSynergies(f.s);
        const synergyBadgeState& b = f.s.towerSide.synergy.badge;
        ASSERT_TRUE(b.active);
        double gameSpeed = speed;
        EXPECT_FALSE(advanceSynergyBadge(f.s, gameSpeed, false));
        EXPECT_DOUBLE_EQ(gameSpeed, speed == 2 ? 1.5 : 0.375);
        EXPECT_EQ(b.preSpeed, speed);
        int ticks = 1;
        while (gameSpeed != 0 && ticks < 100) advanceSynergyBadge(f.s, gameSpeed, false), ++ticks;
        EXPECT_NEAR(b.timer, 0.5, 1.5 / 60);
        advanceSynergyBadge(f.s, gameSpeed, true);
        EXPECT_FALSE(b.dismissing) << "a click before 0.8 s";
        for (int i = 0; i < 30; ++i) advanceSynergyBadge(f.s, gameSpeed, false);
        EXPECT_NEAR(b.timer, 0.8, 1.5 / 60);
        EXPECT_EQ(gameSpeed, 0);
        advanceSynergyBadge(f.s, gameSpeed, true);
        ASSERT_TRUE(b.dismissing);
        int fade = 0;
        while (!advanceSynergyBadge(f.s, gameSpeed, false) && fade < 100) ++fade;
        EXPECT_NEAR(fade, 18, 1);
        EXPECT_FALSE(b.active);
    }
}

// No profile, nothing new: a headless run never shows the card.
TEST(SynergyCard, HeadlessNeverWaits) {
    synergyField f;
    prepareSynergyCapacity(f.s, encounterCapacityPlanTemplate());
    f.tower("rapid", 500, 500);
    f.tower("slowing", 600, 500);
    recalculateSynergies(f.s);
    double speed = 1;
    EXPECT_FALSE(advanceSynergyBadge(f.s, speed, false));
    EXPECT_FALSE(f.s.towerSide.synergy.badge.active);
    EXPECT_EQ(speed, 1);
}

// The preview: a rapid tower beside a slowing one shows one killzone line; a
// poison tower beside a pulse and a slowing tower in reach of each other the
// resonance-field triangle.
TEST(SynergyPreview, PairLineAndTrioTriangle) {
    synergyField f;
    f.tower("slowing", 600, 500);
    std::array<synergyPreviewLine, 32> out;
    size_t n = synergyPreviewLines(f.s, "rapid", {500, 500}, out);
    const data::SynergyDef* killzone = data::GetSynergyByID("killzone");
    size_t killzoneLines = 0;
    for (size_t i = 0; i < n; ++i)
        killzoneLines += out[i].Color.R == killzone->Color.R && out[i].Color.G == killzone->Color.G &&
                         out[i].Color.B == killzone->Color.B;
    EXPECT_EQ(killzoneLines, 1u);
    EXPECT_EQ(out[0].Color.A, 40);
    EXPECT_EQ(synergyPreviewLines(f.s, "rapid", {800, 500}, out), 0u) << "out of reach";

    synergyField g;
    g.tower("pulse", 500, 500);
    g.tower("slowing", 560, 500);
    n = synergyPreviewLines(g.s, "poison", {530, 540}, out);
    const data::SynergyDef* resonance = data::GetSynergyByID("resonance_field");
    size_t tri = 0;
    for (size_t i = 0; i < n; ++i) tri += out[i].Color.R == resonance->Color.R && out[i].Color.G == resonance->Color.G;
    EXPECT_EQ(tri, 3u);
    EXPECT_EQ(synergyPreviewLines(g.s, "poison", {530, 540}, std::span(out.data(), 1)), 1u) << "capped by the storage";
}

// In the maze the preview's lines start at the centre of the cell under the
// point, where the tower would stand.
TEST(SynergyPreview, MazeSnapsThePointToItsCell) {
    synergyField f;
    f.tower("slowing", 620, 560);
    std::array<synergyPreviewLine, 32> out;
    struct Case { const char* name; GameMode mode; geom::Vec2 from; };
    const Case cases[] = {
        {"maze: the cell centre", ModeMaze, {550, 550}},
        {"campaign: the point itself", ModeCampaign, {510, 590}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.s.gameMode = c.mode;
        f.s.enemySide.maze.grid = openMaze();  // cells of 100 from (400, 100)
        ASSERT_GE(synergyPreviewLines(f.s, "rapid", {510, 590}, out), 1u);
        EXPECT_EQ(out[0].From.X, c.from.X);
        EXPECT_EQ(out[0].From.Y, c.from.Y);
    }
    f.s.enemySide.maze.grid = nullptr;
}

// A tutorial challenge hears of its first formed synergy.
TEST(SynergyHooks, TutorialChallengeHearsOfSynergy) {
    struct noticeLog final : combatEvents {
        std::vector<std::string> notices;
        void Sound(int64_t) override {}
        void Notice(playNotice n, const data::TowerDef*) override { notices.emplace_back(playNoticeName(n)); }
    } log;
    synergyField f;
    f.s.posted.kept = true;
    synergyEncounterRules r;
    r.tutorialChallenge = true;
    prepareSynergyEncounter(f.s, r);
    f.tower("rapid", 500, 500);
    recalculateSynergies(f.s);
    tellReports(f.s.posted, log);
    EXPECT_TRUE(log.notices.empty());
    f.tower("slowing", 600, 500);
    recalculateSynergies(f.s);
    tellReports(f.s.posted, log);
    EXPECT_EQ(log.notices, std::vector<std::string>{"synergy"});
}

}  // namespace
}  // namespace hw::gameplay
