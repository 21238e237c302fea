#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/achievement_hooks.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {
namespace {

// Every report as one line, in call order.
class recordingAchievements final : public AchievementReporter {
public:
    std::vector<std::string> log;
    levelAchievementReport level;
    void add(const char* what, int64_t n) { log.push_back(std::string(what) + " " + std::to_string(n)); }
    void Unlock(std::string_view id) override { log.push_back("unlock " + std::string(id)); }
    void OnLevelCompleted(const levelAchievementReport& r) override {
        level = r;
        log.emplace_back("level");
    }
    void OnBossDefeated(const bossAchievementReport&) override { log.emplace_back("boss"); }
    void OnPierceHit(int64_t n) override { add("pierce", n); }
    void OnSplashKills(int64_t n) override { add("splash", n); }
    void OnPoisonCount(int64_t n) override { add("poison", n); }
    void OnTowerXPLevel(int64_t n) override { add("xp", n); }
    void OnTowerTypesInMatch(int64_t n) override { add("types", n); }
    void OnRepriseUsed(int64_t n) override { add("reprise", n); }
    void OnCrescendoChoice(bool trusted) override { add("crescendo", trusted); }
    void OnTowerUnlocked() override { log.emplace_back("unlocked"); }
    void OnTransmissionViewed() override { log.emplace_back("transmission"); }
    void OnSynergyDiscovered(std::string_view id) override { log.push_back("synergy " + std::string(id)); }
    void OnSynergyPlusUnlocked(std::string_view id) override { log.push_back("plus " + std::string(id)); }
    void OnHeroLevel(std::string_view, int64_t n) override { add("hero", n); }
    void OnMasteryCompleted(int64_t n) override { add("mastery", n); }
    // Grants waiting for the scene, and whether the platform leaves them to it.
    std::vector<std::string> pending;
    bool localToasts = true;
    void PopPending(std::vector<std::string>& out) override {
        out.insert(out.end(), pending.begin(), pending.end());
        pending.clear();
    }
    bool ShowLocalToasts() override { return localToasts; }
    bool Describe(std::string_view id, std::string& name, std::string& description) override {
        if (id != "first_wall") return false;
        name = "First Wall", description = "Hold the line once";
        return true;
    }
};

// Counts the sounds played, by id.
class countingAudio final : public neutralAudio {
public:
    std::vector<int64_t> played;
    void PlaySound(int64_t id) override { played.push_back(id); }
    int64_t count(int64_t id) const { return std::count(played.begin(), played.end(), id); }
};

// A World of enemies standing where they are put, with its achievement outlet.
struct field {
    World s;
    recordingAchievements got;
    std::deque<Tower> towerStore;
    std::vector<Enemy*> taken;
    data::EnemyDef target = [] {
        data::EnemyDef d;
        d.ID = "test_target";
        d.Health = 1000;
        d.Speed = 60;
        d.Size = 10;
        return d;
    }();

    explicit field(bool outlet = true) {
        data::Init();
        setWorkerCount(s, 1);
        if (outlet) s.match.achievements = &got;
        s.enemyGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 100));
        s.enemyGrid->PrepareCapacity(1024);
        s.queryResults.reserve(1024);
        s.projectiles.reserve(256);
        s.aliveProjectiles.reserve(256);
    }
    ~field() {
        stopTowerWorkers(s);
        for (Projectile* p : s.projectiles) s.pools.returnProjectile(p);
        s.projectiles.clear();
        for (Enemy* e : taken) releaseEnemyToPool(s, e);
        s.enemies.clear();
        s.towers.clear();
    }
    Enemy* enemy(double x, double y, double hp) {
        Enemy* e = s.pools.getEnemy();
        taken.push_back(e);
        initializeEnemyWithModsMode(e, &target, 0, x, y, 1, data::NeutralModifier(), false);
        e->HP = e->MaxHP = hp;
        s.enemies.push_back(e);
        regrid();
        return e;
    }
    Tower* tower(std::string_view id, double x, double y) {
        Tower& t = towerStore.emplace_back();
        initializeTowerWithMods(&t, data::GetTower(id), data::NeutralModifier(), x, y, 1);
        t.ID = uint32_t(towerStore.size());
        t.CritChance = 0;
        s.towers.push_back(&t);
        return &t;
    }
    void regrid() {
        s.enemyGrid->Clear();
        for (Enemy* e : s.enemies) s.enemyGrid->InsertPrepared(e->Pos.X, e->Pos.Y);
    }
    void fly(int ticks) {
        for (int i = 0; i < ticks && !s.projectiles.empty(); ++i) {
            regrid();
            s.updateProjectiles(1.0 / 60);
        }
    }
};

// A piercing shot reports the distinct enemies struck so far each time it
// passes through one; the hit that uses up its pierce reports nothing.
TEST(AchievementHooks, PierceCountsDistinctEnemiesStruck) {
    struct Case {
        const char* name;
        int64_t pierce;
        bool outlet;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"no pierce", 0, true, {}},
        {"pierce 2 in a row of 6", 2, true, {"pierce 1", "pierce 2"}},
        {"pierce 5 in a row of 6", 5, true, {"pierce 1", "pierce 2", "pierce 3", "pierce 4", "pierce 5"}},
        {"no outlet", 5, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field f(c.outlet);
        Tower* t = f.tower("pulse", 300, 500);
        t->Pierce = c.pierce;
        std::vector<Enemy*> row;
        for (int i = 0; i < 6; ++i) row.push_back(f.enemy(400 + 60 * i, 500, 1e9));
        t->Target = {row[0], row[0]->Generation};
        fireProjectileTrigger(f.s, t, false);
        ASSERT_EQ(f.s.projectiles.size(), 1u);
        f.fly(240);
        EXPECT_EQ(f.got.log, c.want);
    }
}

// One splash reports the enemies it killed, once, and only when it killed any.
TEST(AchievementHooks, SplashReportsItsKills) {
    struct Case {
        const char* name;
        int weak, strong;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"three of five die", 3, 2, {"splash 3"}},
        {"eight die", 8, 0, {"splash 8"}},
        {"none dies", 0, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field f;
        Tower* t = f.tower("splash", 300, 500);
        Enemy* first = nullptr;
        for (int i = 0; i < c.weak + c.strong; ++i) {
            Enemy* e = f.enemy(500 + 2 * (i % 4), 500 + 2 * (i / 4), i < c.weak ? 1 : 1e9);
            if (first == nullptr) first = e;
        }
        t->Target = {first, first->Generation};
        fireProjectileTrigger(f.s, t, false);
        ASSERT_EQ(f.s.projectiles.size(), 1u);
        f.s.projectiles[0]->SplashRadius = 80;
        f.fly(240);
        EXPECT_EQ(f.got.log, c.want);
    }
}

// Living poisoned enemies are sampled at once, then once a second; the dead
// and the cured are not counted, and without an outlet nothing is sampled.
TEST(AchievementHooks, PoisonSampledOnceASecond) {
    field f;
    Enemy* a = f.enemy(100, 100, 50);
    Enemy* b = f.enemy(200, 100, 50);
    Enemy* dead = f.enemy(300, 100, 50);
    f.enemy(400, 100, 50);  // never poisoned
    a->PoisonTimer = b->PoisonTimer = dead->PoisonTimer = 2;
    dead->Dead = true;
    const double dt = 1.0 / 60;
    samplePoisonedEnemies(f.s, dt);
    EXPECT_EQ(f.got.log, (std::vector<std::string>{"poison 2"}));
    b->PoisonTimer = 0;
    for (int i = 0; i < 59; ++i) samplePoisonedEnemies(f.s, dt);
    EXPECT_EQ(f.got.log.size(), 1u);  // 59 ticks: not yet a second
    samplePoisonedEnemies(f.s, dt);
    samplePoisonedEnemies(f.s, dt);
    EXPECT_EQ(f.got.log, (std::vector<std::string>{"poison 2", "poison 1"}));

    field none(false);
    none.enemy(100, 100, 50)->PoisonTimer = 2;
    samplePoisonedEnemies(none.s, dt);
    EXPECT_TRUE(none.got.log.empty());
    EXPECT_EQ(none.s.enemySide.poisonCountTimer, 0);
}

// A level-up reports the level reached once per award, however many levels
// it climbs; an award that climbs none reports nothing.
TEST(AchievementHooks, TowerXPReportsTheLevelReached) {
    struct Case {
        const char* name;
        std::vector<int64_t> awards;
        bool outlet;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"below the first step", {399}, true, {}},
        {"one step", {400}, true, {"xp 2"}},
        {"two steps in one award", {1500}, true, {"xp 3"}},
        {"to the top and past it", {10000, 5000}, true, {"xp 5"}},
        {"no outlet", {10000}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field f;
        Tower* t = f.tower("pulse", 300, 300);
        if (c.outlet) t->XPLevelAchievements = &f.got;
        for (int64_t a : c.awards) AwardTowerXP(t, a);
        EXPECT_EQ(f.got.log, c.want);
    }
}

// A campaign encounter with the recorder installed as its achievement manager.
struct reportingScene {
    countingAudio audio;
    neutralSaveManager saves;
    neutralSceneSetter host;
    recordingAchievements got;
    Scene scene;

    reportingScene() {
        data::Init();
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        scene.SetAchievements(&got);
        setWorkerCount(SceneDoor::world(scene), 1);
        scene.SetMode(ModeCampaign);
        scene.SetLevel(1);
        scene.SetForcedSeed(7);
        scene.OnEnter();
    }
    ~reportingScene() { stopTowerWorkers(SceneDoor::world(scene)); }
    Tower* place(std::string_view id, double x, double y) {
        const data::TowerDef* d = data::GetTower(id);
        return placeTowerCore(scene, d, 0, x, y);
    }
    std::vector<std::string> lines(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : got.log)
            if (l.starts_with(prefix)) out.push_back(l);
        return out;
    }
};

// Every placement reports the distinct types placed so far; the placed tower
// tells its own level-ups; a formed pair reports its synergy.
TEST(AchievementHooks, PlacementsReportTypesLevelsAndSynergies) {
    reportingScene r;
    Tower* rapid = r.place("rapid", 500, 500);
    ASSERT_NE(rapid, nullptr);
    ASSERT_NE(r.place("rapid", 800, 800), nullptr);
    ASSERT_NE(r.place("slowing", 600, 500), nullptr);  // "killzone" with the first
    EXPECT_EQ(r.lines("types"), (std::vector<std::string>{"types 1", "types 1", "types 2"}));
    EXPECT_EQ(r.lines("synergy"), (std::vector<std::string>{"synergy killzone"}));
    AwardTowerXP(rapid, 400);
    EXPECT_EQ(r.lines("xp"), (std::vector<std::string>{"xp 2"}));
}

// The level report counts the towers standing at the end: a sold one is gone.
TEST(AchievementHooks, LevelReportCountsTheTowersStanding) {
    reportingScene r;
    ASSERT_NE(r.place("rapid", 500, 500), nullptr);
    Tower* sold = r.place("slowing", 800, 800);
    ASSERT_NE(sold, nullptr);
    sellTower(r.scene, sold);
    ASSERT_EQ(SceneDoor::world(r.scene).towers.size(), 1u);
    // Every wave sent and none left: the victory settles, and the end delay runs out.
    sceneWaveDirector& waves = SceneDoor::waves(r.scene);
    waves.waveMgr.WaveNumber = int64_t(waves.waves.size());
    waves.waveMgr.NextWaveTimer = 1e9;
    for (int i = 0; i < 600 && r.lines("level").empty(); ++i) ASSERT_TRUE(r.scene.Update().has_value());
    ASSERT_EQ(r.lines("level").size(), 1u);
    EXPECT_EQ(r.got.level.TowersPlaced, 1);
    EXPECT_EQ(r.got.level.CurrencyEarned, 0) << "the result carries currency earned 0";
}

// The modes that grant no achievements hold the match's manager back; the
// next mode that grants them has it again.
TEST(AchievementHooks, ModesWithoutAchievementsHoldTheManagerBack) {
    reportingScene r;
    World& w = SceneDoor::world(r.scene);
    for (GameMode m : {ModeCustom, ModeCoop, ModeRoguelike, ModeMaze, ModeSynesthesia, ModeEscalation,
                       ModeHeroShowcase, ModeVersus}) {
        SCOPED_TRACE(m);
        r.scene.SetMode(m);
        r.scene.configureEncounterAchievements();
        EXPECT_EQ(w.match.achievements, nullptr);
        r.scene.configureEncounterAchievements();  // twice in a row loses nothing
        r.scene.SetMode(ModeCampaign);
        r.scene.configureEncounterAchievements();
        EXPECT_EQ(w.match.achievements, &r.got);
    }
    // A campaign entry after one that granted none reports its placements again.
    r.scene.OnExit();
    r.scene.SetMode(ModeEscalation);
    r.scene.configureEncounterAchievements();
    r.scene.SetMode(ModeCampaign);
    r.scene.OnEnter();
    ASSERT_NE(r.place("rapid", 500, 500), nullptr);
    EXPECT_EQ(r.lines("types"), (std::vector<std::string>{"types 1"}));
}

// Where a mode grants nothing, its level and boss reports reach no manager,
// but for the rows only that mode can reach: a maze level cleared, and a
// roguelike's own generated boss felled.
TEST(AchievementHooks, ModesWithoutAchievementsReportOnlyTheirOwnRows) {
    struct row {
        GameMode mode;
        const char* boss;
        std::vector<std::string> want;
    };
    const row rows[] = {
        {ModeCampaign, "boss_titanx", {"boss", "level"}},
        {ModeCoop, "boss_titanx", {}},
        {ModeVersus, "boss_titanx", {}},
        {ModeMaze, "boss_titanx", {"level"}},
        {ModeRoguelike, "boss_titanx", {}},
        {ModeRoguelike, "rogue_boss_act1_7", {"boss"}},
        {ModeCoop, "rogue_boss_act1_7", {}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(std::string(c.boss) + " in mode " + std::to_string(c.mode));
        reportingScene r;
        r.scene.SetMode(c.mode);
        r.scene.configureEncounterAchievements();
        r.got.log.clear();
        data::EnemyDef def = *data::GetEnemy("boss_titanx");
        def.ID = c.boss;
        Enemy boss;
        setEnemyDef(boss, &def);
        reportBossDefeated(r.scene, boss, nullptr);
        reportLevelCompleted(r.scene, 3);
        EXPECT_EQ(r.got.log, c.want);
    }
}

// A grant becomes a toast on the next update, with the upgrade sound; an
// unknown id shows none. The toast goes once its timer reads 3.9 s or more:
// 234 steps of 1/60 s sum a hair short of 3.9, so it goes on the 235th.
TEST(AchievementHooks, GrantsBecomeToastsForTheirTime) {
    reportingScene r;
    r.got.pending = {"first_wall", "no_such_grant"};
    ASSERT_TRUE(r.scene.Update().has_value());
    EXPECT_TRUE(r.got.pending.empty());
    ASSERT_EQ(r.scene.AchievementToasts().size(), 1u);
    const Scene::AchievementToast& t = r.scene.AchievementToasts()[0];
    EXPECT_EQ(t.title, "ACHIEVEMENT UNLOCKED");
    EXPECT_EQ(t.message, "First Wall");
    EXPECT_EQ(t.desc, "Hold the line once");
    EXPECT_EQ(r.audio.count(soundUpgrade), 1);
    for (int i = 1; i < 234; ++i) ASSERT_TRUE(r.scene.Update().has_value());
    EXPECT_EQ(r.scene.AchievementToasts().size(), 1u);
    ASSERT_TRUE(r.scene.Update().has_value());  // the 235th step of 1/60 s
    EXPECT_TRUE(r.scene.AchievementToasts().empty());
    EXPECT_EQ(r.audio.count(soundUpgrade), 1);
}

// Leaving the encounter empties the toasts it was showing.
TEST(AchievementHooks, LeavingEmptiesTheToasts) {
    reportingScene r;
    r.got.pending = {"first_wall"};
    ASSERT_TRUE(r.scene.Update().has_value());
    ASSERT_EQ(r.scene.AchievementToasts().size(), 1u);
    r.scene.OnExit();
    EXPECT_TRUE(r.scene.AchievementToasts().empty());
}

// A platform that shows its own notifications takes the grants without toasts;
// a mode that grants nothing leaves them with the manager, and its entry
// empties the toasts shown.
TEST(AchievementHooks, GrantsOutsideTheToasts) {
    reportingScene r;
    r.got.localToasts = false;
    r.got.pending = {"first_wall"};
    ASSERT_TRUE(r.scene.Update().has_value());
    EXPECT_TRUE(r.got.pending.empty());
    EXPECT_TRUE(r.scene.AchievementToasts().empty());

    r.got.localToasts = true;
    r.got.pending = {"first_wall"};
    ASSERT_TRUE(r.scene.Update().has_value());
    ASSERT_EQ(r.scene.AchievementToasts().size(), 1u);
    r.scene.SetMode(ModeCustom);
    r.scene.configureEncounterAchievements();
    EXPECT_TRUE(r.scene.AchievementToasts().empty());
    r.got.pending = {"first_wall"};
    ASSERT_TRUE(r.scene.Update().has_value());
    EXPECT_EQ(r.got.pending, (std::vector<std::string>{"first_wall"}));
    EXPECT_TRUE(r.scene.AchievementToasts().empty());
}

// A briefing read to its end is a viewed transmission.
TEST(AchievementHooks, FinishedBriefingIsAViewedTransmission) {
    reportingScene r;
    r.got.log.clear();
    finishBriefingLocal(r.scene);
    EXPECT_EQ(r.lines("transmission"), (std::vector<std::string>{"transmission"}));
}

// A lost campaign level shows its defeat line: a viewed transmission.
TEST(AchievementHooks, CampaignDefeatLineIsAViewedTransmission) {
    reportingScene r;
    SceneDoor::world(r.scene).lives = 0;
    for (int i = 0; i < 1000 && r.scene.State() != StateDefeat; ++i) r.scene.Update();
    ASSERT_EQ(r.scene.State(), StateDefeat);
    EXPECT_EQ(r.lines("transmission"), (std::vector<std::string>{"transmission"}));
}

// A performance test (the development server's run without save writes)
// grants nothing: no boss kill, finished endless run or viewed line reaches
// the manager, as none does from the match's own hooks.
TEST(AchievementHooks, APerformanceTestReportsNothing) {
    for (bool perf : {false, true}) {
        SCOPED_TRACE(perf);
        reportingScene r;
        SceneDoor::dev(r.scene).devConsolePerfTest = perf;
        r.got.log.clear();
        Enemy boss;
        setEnemyDef(boss, data::GetEnemy("boss_titanx"));
        reportBossDefeated(r.scene, boss, nullptr);
        r.scene.SetMode(ModeEndless);
        reportLevelCompleted(r.scene, 0);
        finishBriefingLocal(r.scene);
        EXPECT_EQ(r.got.log.empty(), perf) << r.got.log.size();
    }
}

}  // namespace
}  // namespace hw::gameplay
