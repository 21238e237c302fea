/*
 * Drives the wave director through startNextWave, updateWaves and updateBossEntrance on a bare
 * World, and checks what reaches the field, the currency, the alerts and the report order. The
 * fixture owns the World, the director's state, an event recorder and a hook recorder, and SetUp
 * wires them together. Reports and hook calls end up in one ordered list, so a test can compare
 * the whole sequence at once. A typical test fills the wave list, starts a wave, steps fixed ticks
 * until the units are out, then empties the field by hand to provoke the clear.
 */
#include <gtest/gtest.h>

#include "internal/scenes/gameplay/wavegen/wavegen.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/recording_events.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

// The modes and the screen as the director reaches them, kept for the test
// in one list with its reports. As the scene does, each hook first takes the
// reports posted before it.
struct recordingHooks final : waveDirectorHooks {
    // Keeps only a reference, so the recorder passed in must outlive the hooks.
    explicit recordingHooks(recordingEvents& e) : reports(e) {}
    bool hold = false;
    // Pulls in pending reports before returning, so those posted after the last hook call still
    // show up at the end of the list.
    const std::vector<std::string>& calls() {
        takeReports();
        return heard;
    }
    // Takes the pending reports first, so they are dropped with the rest; otherwise they would
    // surface in the list of the next case.
    void clear() {
        takeReports();
        heard.clear();
    }
    bool HoldWaveForPick(int64_t) override {
        takeReports();
        return hold;
    }
    // Const, so it takes no reports; whatever is pending is picked up by the next hook or by
    // calls(), still in order.
    bool PickerOpen() const override { return false; }
    void WaveCleared() override { note("cleared"); }
    // The profile's codex and the first-flyer steps.
    std::vector<std::string> seen;
    bool firstFlyer = false, surprise = false;
    enemyCodexFlags EnemyReleased(const data::EnemyDef& def) override {
        takeReports();
        enemyCodexFlags f;
        f.seen = std::find(seen.begin(), seen.end(), def.ID) != seen.end();
        // The test's switch counts only for a flying definition, so a ground unit never reports a
        // first flyer.
        f.firstFlyer = def.IsFlying && firstFlyer;
        return f;
    }
    bool FlyerSurpriseDue() override {
        takeReports();
        return surprise;
    }
    void FirstFlyerOnboarding() override { note("onboarding"); }

private:
    // Copies just the reports past the taken cursor, so each enters the list once however often
    // this runs. The cursor never moves back: a report list that got shorter would hide new
    // entries until it outgrew the old length.
    void takeReports() {
        const std::vector<std::string>& r = reports.directorReports();
        for (; taken < r.size(); ++taken) heard.push_back(r[taken]);
    }
    // Earlier reports go in before the hook's own name; without that order "cleared" could land
    // ahead of the "started" that preceded it.
    void note(const char* call) {
        takeReports();
        heard.emplace_back(call);
    }
    recordingEvents& reports;
    size_t taken = 0;
    std::vector<std::string> heard;
};

// The director runs on a World and its own part; no scene is built.
struct Director : ::testing::Test {
    World w;
    sceneWaveDirector d;
    recordingEvents events;
    // Declared after events because members are built in declaration order and this one binds to
    // events.
    recordingHooks hooks{events};
    static constexpr double dt = 1.0 / 60;

    void SetUp() override {
        data::Init();
        events.attach(w);
        d.hooks = &hooks;
        w.paths = {{{0, 100}, {1000, 100}}};
        w.enemies.reserve(64);
        // Sized by the enemy definitions, so data::Init must have run before this line.
        resetEnemyAlerts(d.alerts, data::EnemyDefs().size());
    }
    // Tests also call this in mid-body to empty the field between runs, so it must leave the World
    // usable. Nulling the pending boss keeps a second call from releasing the same unit twice. The
    // wave manager is not reset here.
    void TearDown() override {
        for (Enemy* e : w.enemies) releaseEnemyToPool(w, e);
        releaseEnemyToPool(w, w.bossPendingEnemy);
        w.enemies.clear(), w.bossPendingEnemy = nullptr;
    }
    // Replaces the whole wave list with one wave and leaves the manager's counters alone; a test
    // that starts over resets those itself.
    void waves(std::vector<WaveSpawn> spawns, int64_t bonus = 0) {
        WaveDef def;
        def.Number = 1;
        def.Spawns = std::move(spawns);
        def.BonusCurrency = bonus;
        d.waves = {def};
    }
};

TEST_F(Director, WaveStartsReleasesAndClears) {
    waves({{.EnemyID = "basic", .Count = 2, .Delay = 0.5}}, 7);
    startNextWave(w, d);
    EXPECT_EQ(d.waveMgr.WaveNumber, 1);
    EXPECT_EQ(events.sounds(), std::vector<int64_t>{3});
    // The cap of 600 ticks, ten seconds of play, makes a stuck wave fail the checks below instead
    // of hanging the test.
    int ticks = 0;
    while (d.waveMgr.activeCount > 0 && ticks++ < 600) updateWaves(w, d, dt);
    ASSERT_EQ(w.enemies.size(), 2u);
    EXPECT_EQ(w.enemies[0]->Kind, enemyKind::basic);
    // The wave's own bonus is paid once its last unit is released, before any of them is gone.
    EXPECT_EQ(w.currency, 7);
    EXPECT_TRUE(d.waveMgr.pendingWaveClear);  // the units are still on the field
    for (Enemy* e : w.enemies) releaseEnemyToPool(w, e);
    w.enemies.clear();
    // The clear is only noticed by an update that finds the field empty, hence one more tick after
    // the release.
    updateWaves(w, d, dt);
    EXPECT_EQ(hooks.calls(), (std::vector<std::string>{"started", "cleared"}));
    // The clear adds 2 * 1 + 5 = 7 to the 7 already paid, 14 in all.
    EXPECT_EQ(w.currency, 7 + 2 * 1 + 5);
    EXPECT_EQ(events.sounds().back(), 4);
    EXPECT_FALSE(hasMoreWavesToSpawn(w, d));
}

// Versus clears by the rules the entry read: their intermission and their
// wave-clear bonus, not the other modes' figures.
TEST_F(Director, VersusClearTakesItsRulesCooldownAndBonus) {
    w.gameMode = ModeVersus;
    d.versusIntermission = 3;
    d.versusClearBonusBase = 4, d.versusClearBonusPerWave = 10;
    waves({{.EnemyID = "basic", .Count = 1}});
    d.waves.push_back(d.waves[0]);
    // One wave counts as started, so the next start is wave 2 and the per-wave part of the bonus
    // shows: 10 * 2 + 4 = 24.
    d.waveMgr.WaveNumber = 1;
    startNextWave(w, d);
    ASSERT_EQ(d.waveMgr.WaveNumber, 2);
    for (int i = 0; i < 600 && d.waveMgr.activeCount > 0; ++i) updateWaves(w, d, dt);
    for (Enemy* e : w.enemies) releaseEnemyToPool(w, e);
    w.enemies.clear();
    // Read just before the clearing update, so the difference holds that update's payment alone.
    const int64_t before = w.currency;
    updateWaves(w, d, dt);
    EXPECT_EQ(d.waveMgr.cooldownMax, 3);
    EXPECT_EQ(w.currency - before, 10 * 2 + 4);
}

// A released unit takes the scaling the entry set: a versus wave past the
// authored ones is tougher and faster, and a roguelike fight's step,
// contracts, ascension and heat apply; neutral scaling changes nothing.
TEST_F(Director, ReleasedUnitsTakeTheEncountersScaling) {
    // Starts wave waveNum under the given mode and scaling and returns its one unit, or null if
    // none came out. The caller must empty the field before the next call, since exactly one enemy
    // is expected.
    auto release = [&](int64_t mode, int64_t waveNum, const waveUnitScaling& k) {
        w.gameMode = mode;
        d.unitScaling = k;
        waves({{.EnemyID = "basic", .Count = 1}});
        d.waveMgr = {};
        d.waveMgr.WaveNumber = waveNum - 1;
        // Copies of the first wave fill the list up to waveNum, so wave 17 exists and differs from
        // wave 1 by its number alone.
        d.waves.resize(size_t(waveNum), d.waves[0]);
        startNextWave(w, d);
        for (int i = 0; i < 60 && w.enemies.empty(); ++i) updateWaves(w, d, dt);
        EXPECT_EQ(w.enemies.size(), 1u);
        Enemy* e = w.enemies.empty() ? nullptr : w.enemies.back();
        return e;
    };
    const data::EnemyDef* basic = data::GetEnemy("basic");
    d.levelDifficulty = 1;
    Enemy* plain = release(ModeCampaign, 17, {});
    ASSERT_NE(plain, nullptr);
    // Copied out as plain numbers because the TearDown below hands the unit back to the pool.
    const double hp = plain->MaxHP, speed = plain->SpeedMult;
    TearDown();
    waveUnitScaling versus;
    versus.suddenDeath = true, versus.authoredWaves = 15, versus.suddenHealthBPS = 1200, versus.suddenSpeedBPS = 500;
    Enemy* late = release(ModeVersus, 17, versus);
    ASSERT_NE(late, nullptr);
    // Wave 17 is 2 past the 15 authored ones and 1200 basis points are 0.12, so health is 1.24
    // times the plain unit's; speed gains 0.05 twice, 1.10 times.
    EXPECT_DOUBLE_EQ(late->MaxHP, hp * (1 + 0.12 * 2));
    EXPECT_DOUBLE_EQ(late->SpeedMult, speed * (1 + 0.05 * 2));
    TearDown();
    waveUnitScaling run;
    run.healthStep = 0.3, run.healthMult = 1.5, run.ascension = true, run.ascHealth = 2, run.ascSpeed = 1.25;
    run.ascArmorFlat = 3, run.heat = true, run.heatHealth = 1.1, run.heatSpeed = 1.2, run.contractSpeed = 1.4;
    Enemy* fought = release(ModeRoguelike, 17, run);
    ASSERT_NE(fought, nullptr);
    const double base = wavegen::DifficultyMultiplier(17, 0.3, 1) * basic->Health;
    // The three health factors multiply to 3.3 over the base; the tolerance is relative to that
    // base, since the order of multiplication may change the last digits.
    EXPECT_NEAR(fought->MaxHP, base * 1.5 * 2 * 1.1, 1e-9 * base);
    EXPECT_DOUBLE_EQ(fought->SpeedMult, speed * 1.25 * 1.2 * 1.4);
    // The flat 3 comes after the level factor and is not scaled by it; at level 1 that factor is
    // 1.
    EXPECT_DOUBLE_EQ(fought->Armor, basic->Armor * (0.25 * double(w.levelNum - 1) + 1) + 3);
    w.gameMode = ModeCampaign;
}

TEST_F(Director, BossWaitsForItsEntrance) {
    waves({{.EnemyID = "boss_titanx", .Count = 1}});
    startNextWave(w, d);
    updateWaves(w, d, dt);
    // Until its entrance ends the boss is held here, apart from the list of enemies on the field.
    ASSERT_NE(w.bossPendingEnemy, nullptr);
    EXPECT_TRUE(d.bossEntrance);
    EXPECT_TRUE(w.shake.Active());
    EXPECT_EQ(w.shake.Magnitude, 8);
    // One step of 3 seconds carries the entrance to its end, and the boss moves into the enemy
    // list as the active one.
    updateBossEntrance(w, d, 3);
    EXPECT_EQ(w.bossActive, w.enemies.back());
    EXPECT_EQ(w.bossPendingEnemy, nullptr);
    EXPECT_EQ(hooks.calls(), (std::vector<std::string>{"started", "boss entering", "boss arrived"}));
}

TEST_F(Director, HeldWaveDoesNotStart) {
    waves({{.EnemyID = "basic", .Count = 1}});
    hooks.hold = true;
    startNextWave(w, d);
    EXPECT_EQ(d.waveMgr.WaveNumber, 0);
    EXPECT_TRUE(events.sounds().empty());
    // Passes if the early send is refused or if it leaves the wave count at 0; either way no wave
    // has started.
    EXPECT_FALSE(sendNextWaveEarly(w, d) && d.waveMgr.WaveNumber > 0);
}

// The director generates and releases by the World's rules.
TEST_F(Director, ReleasesAndGeneratesByTheWorldsRules) {
    waves({{.EnemyID = "basic", .Count = 1}});
    startNextWave(w, d);
    updateWaves(w, d, dt);
    ASSERT_EQ(w.enemies.size(), 1u);
    const double neutral = w.enemies[0]->MaxHP;
    TearDown();
    // Puts the wave count back to 0 so the same wave runs again, this time with doubled health in
    // the rules.
    d.waveMgr = {};
    w.rules.mods.EnemyHealthMult = 2;
    startNextWave(w, d);
    updateWaves(w, d, dt);
    ASSERT_EQ(w.enemies.size(), 1u);
    EXPECT_DOUBLE_EQ(w.enemies[0]->MaxHP, 2 * neutral);

    w.gameMode = ModeCustom;
    // The list's single wave has been started, so nothing is left until the endless rule is
    // switched on.
    EXPECT_FALSE(hasMoreWavesToSpawn(w, d));
    w.rules.customEndless = true;
    EXPECT_TRUE(hasMoreWavesToSpawn(w, d));
}

// A running showcase sends every unit down route 0 and starts only its one
// scripted wave by itself.
TEST_F(Director, ShowcaseRoutesAndAutoStart) {
    w.paths = {{{0, 100}, {1000, 100}}, {{0, 300}, {1000, 300}}, {{0, 500}, {1000, 500}}};
    struct Case {
        bool showcase;
        int64_t started, want;
    };
    // Two waves are listed. A showcase goes from 0 started to 1 but stays at 1, while ordinary
    // play goes on from 1 to 2.
    for (Case c : {Case{true, 0, 1}, {true, 1, 1}, {false, 1, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.showcase << " " << c.started);
        w.towerShowcaseActive = c.showcase;
        waves({{.EnemyID = "basic", .Count = 1}});
        d.waves.push_back(d.waves[0]);
        d.waveMgr.WaveNumber = c.started;
        // With no time left on the timer, a wave that may start by itself does so in the very next
        // update.
        d.waveMgr.NextWaveTimer = 0;
        updateWaves(w, d, dt);
        EXPECT_EQ(d.waveMgr.WaveNumber, c.want);
        // Drops the wave just started, so it is not still running when the next case begins.
        d.waveMgr.activeCount = 0;
    }
    for (bool showcase : {true, false}) {
        SCOPED_TRACE(showcase);
        w.towerShowcaseActive = showcase;
        // Six units over three routes: without the showcase at least one must leave route 0 for
        // the check to hold.
        waves({{.EnemyID = "basic", .Count = 6}});
        d.waveMgr.WaveNumber = 0;
        startNextWave(w, d);
        for (int i = 0; i < 60 && d.waveMgr.activeCount > 0; ++i) updateWaves(w, d, dt);
        ASSERT_EQ(w.enemies.size(), 6u);
        const bool allOnFirst =
            std::all_of(w.enemies.begin(), w.enemies.end(), [](const Enemy* e) { return e->PathID == 0; });
        EXPECT_EQ(allOnFirst, showcase);
        for (Enemy* e : w.enemies) releaseEnemyToPool(w, e);
        w.enemies.clear();
        // An update on the empty field lets this wave clear before the second pass starts its own.
        updateWaves(w, d, dt);
    }
}

// The encounter's first flyer: the alert, the onboarding for a profile
// that never met one, the level's surprise in its place; later flyers
// change nothing.
TEST_F(Director, FirstFlyerAlertAndOnboarding) {
    struct Case {
        const char* name;
        bool seen, firstFlyer, surprise;
        double timer;
        std::vector<std::string> calls;
        bool rosterDirty;
    };
    // In the last row the profile's first flyer is also due, yet neither "roster" nor "onboarding"
    // is expected: the surprise replaces both. Only the row seen before expects no timer and a
    // dirty roster.
    const Case cases[] = {
        {"profile's first flyer", false, true, false, 5, {"started", "roster", "onboarding"}, false},
        {"unseen, flyers met before", false, false, false, 5, {"started", "roster"}, false},
        {"seen before", true, false, false, 0, {"started", "roster"}, true},
        {"the level's surprise", false, true, true, 5, {"started", "surprise"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves its two flyers on the field, and they would spoil the count of
        // 2 below.
        TearDown();
        resetEnemyAlerts(d.alerts, data::EnemyDefs().size());
        d.waveMgr = {};
        hooks.clear();
        hooks.seen = c.seen ? std::vector<std::string>{"flying"} : std::vector<std::string>{};
        hooks.firstFlyer = c.firstFlyer, hooks.surprise = c.surprise;
        w.enemySide.roster.threatIconsDirty = false;
        waves({{.EnemyID = "flying", .Count = 2, .Delay = 0.5}});
        startNextWave(w, d);
        updateWaves(w, d, dt);
        EXPECT_TRUE(d.alerts.flyingShown);
        EXPECT_EQ(d.alerts.flyingTimer, c.timer);
        EXPECT_EQ(w.enemySide.roster.threatIconsDirty, c.rosterDirty);
        // Sixty ticks are a full second, past the 0.5 delay; the call list checked afterwards
        // shows that the second flyer added nothing.
        for (int i = 0; i < 60; ++i) updateWaves(w, d, dt);  // the second flyer
        ASSERT_EQ(w.enemies.size(), 2u);
        EXPECT_EQ(hooks.calls(), c.calls);
        EXPECT_TRUE(d.alerts.enemyTimers.empty());  // flyers have the alert of their own
    }
}

TEST_F(Director, IntroAlertsOncePerKindUnlessSeen) {
    hooks.seen = {"commander"};
    waves({{.EnemyID = "harrier", .Count = 2}, {.EnemyID = "commander", .Count = 1}, {.EnemyID = "basic", .Count = 1}});
    startNextWave(w, d);
    for (int i = 0; i < 3; ++i) updateWaves(w, d, dt);
    // Two harriers give one entry, the seen commander is still listed, and basic is absent
    // although its group ran too.
    EXPECT_EQ(d.alerts.enemyShown, (std::vector<std::string_view>{"harrier", "commander"}));
    EXPECT_EQ(enemyAlertTimer(d.alerts, "harrier"), 5);
    EXPECT_EQ(enemyAlertTimer(d.alerts, "commander"), 0);  // seen: shown quietly
    EXPECT_TRUE(w.enemySide.roster.threatIconsDirty);
    tickEnemyAlerts(d.alerts, 4.5);
    EXPECT_DOUBLE_EQ(enemyAlertTimer(d.alerts, "harrier"), 0.5);
    // The remaining 0.5 runs out exactly, and the entry is removed rather than kept at zero.
    tickEnemyAlerts(d.alerts, 0.5);
    EXPECT_TRUE(d.alerts.enemyTimers.empty());
    EXPECT_EQ(d.alerts.enemyShown.size(), 2u);  // not announced again this encounter
}

}  // namespace
}  // namespace hw::gameplay
