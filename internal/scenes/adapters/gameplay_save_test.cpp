#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "internal/data/enemies.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/achievement/provider.hpp"
#include "internal/achievement/save_access.hpp"
#include "internal/scenes/adapters/gameplay_achievements.hpp"
#include "internal/scenes/adapters/gameplay_save.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::game {
namespace {
namespace fs = std::filesystem;
using gameplay::SceneDoor;
// A hero whose shots earn experience in this build.
const char* const kHero = "hero_staccato";

// A profile folder of its own, removed afterwards.
struct profileDir {
    fs::path dir = fs::temp_directory_path() / ("hw_gameplay_save_" + std::to_string(::getpid()));
    save::Manager::Options opts;
    profileDir() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        opts.Ledgers = save::NewContentLedgerNormalizers();
    }
    ~profileDir() { fs::remove_all(dir); }
    std::shared_ptr<save::Manager> open() {
        auto m = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir(dir.string(), false, opts));
        EXPECT_TRUE(m->LoadProfile(0));
        return m;
    }
    save::PlayerData reload() {
        auto m = open();
        auto p = m->ProfileSnapshot();
        m->Close();
        return p;
    }
};

template <class M, class K>
auto entry(const M& m, const K& k) -> typename M::value_type::mapped_type {
    if (!m) return {};
    auto it = m->find(k);
    return it == m->end() ? typename M::value_type::mapped_type{} : it->second;
}

// What a won level 1 left of its hero.
struct heroResult {
    int64_t xp = -1, kills = 0, heroKills = 0, enemiesKilled = 0;
    std::vector<std::string> toasts{};  // the messages of the toasts shown at the victory
};

// Level 1 won with a hero and pulse towers, placed as the income allows (a
// placement without the money is skipped).
heroResult winLevelOne(GameplaySaveAdapter& saves, gameplay::AchievementReporter* achievements,
                       const char* hero = kHero) {
    gameplay::headlessEncounter enc;
    auto& s = enc.scene;
    s.SetSaveManager(&saves);
    s.SetAchievements(achievements);
    enc.enterCampaign(1, 11, 1, 1);
    struct spot { uint64_t tick; const char* tower; double x, y; };
    const spot plan[] = {
        {0, hero, 670, 400},        {0, "pulse", 760, 470},     {0, "pulse", 420, 440},
        {0, "pulse", 1020, 500},    {600, "pulse", 1370, 500},  {1200, "pulse", 670, 330},
        {1800, "pulse", 670, 560},  {2400, "pulse", 1020, 560}, {3000, "pulse", 920, 500},
        {3600, "pulse", 1120, 500}, {4200, "pulse", 1600, 480}, {4800, "pulse", 1370, 300},
    };
    auto& w = SceneDoor::world(s);
    size_t next = 0;
    for (uint64_t tick = 0; tick < 60 * 60 * 20 && s.State() < gameplay::StateVictory; ++tick) {
        for (; next < std::size(plan) && plan[next].tick == tick; ++next) {
            const auto* def = data::GetTower(plan[next].tower);
            const int64_t cost = s.modifiedTowerCost(def);
            if (w.currency >= cost && gameplay::canPlaceTowerForPlayer(w, 0, plan[next].x, plan[next].y))
                gameplay::placeTowerCore(s, def, cost, plan[next].x, plan[next].y);
        }
        EXPECT_TRUE(s.Update().has_value());
    }
    EXPECT_EQ(s.State(), gameplay::StateVictory);
    heroResult r;
    r.enemiesKilled = w.enemiesKilled;
    if (w.heroTower != nullptr)
        r = {w.heroTower->HeroXPEarned, w.heroTower->TotalKills, w.heroTower->HeroKills, w.enemiesKilled};
    for (const auto& t : s.AchievementToasts()) r.toasts.push_back(t.message);
    return r;
}

// A won level 1 through the scene and the adapter over a real manager
// reaches the file: completion with stars, crystals, the hero's XP with the
// victory bonus, "pulse" open for level 2 and the lifetime statistics; a
// second run adds to them.
TEST(GameplaySaveAdapter, WonLevelOneThroughTheSceneSurvivesReload) {
    profileDir d;
    int64_t heroXP = 0;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto m = d.open();
        m->SetSelectedHero(kHero);
        GameplaySaveAdapter a(m);
        achievement::Manager grants(achievement::NewSaveAccess(*m), std::make_shared<achievement::LocalProvider>());
        GameplayAchievementAdapter reporter(grants);
        const heroResult won = winLevelOne(a, &reporter);
        const int64_t earned = won.xp;
        // Granted once, and shown by the scene as it is granted: the second
        // win has nothing new to show.
        EXPECT_EQ(std::count(won.toasts.begin(), won.toasts.end(), "First Frequency"), run == 0 ? 1 : 0);
        if (run == 1) { EXPECT_TRUE(won.toasts.empty()); }
        std::vector<std::string> left;
        reporter.PopPending(left);
        EXPECT_TRUE(left.empty());
        ASSERT_GT(earned, 0) << "the hero was not placed or earned nothing";
        heroXP += earned + 50;
        m->FlushNow();
        m->Close();
        const auto p = d.reload();
        EXPECT_TRUE(entry(p.CompletedLevels, 1));
        EXPECT_GE(entry(p.StarRatings, 1), 1);
        EXPECT_EQ(p.Crystals, run == 0 ? 60 : 72);
        EXPECT_EQ(entry(p.HeroXP, kHero), heroXP);
        EXPECT_TRUE(entry(p.UnlockedTowers, "pulse"));
        EXPECT_EQ(p.LifetimeStats->LevelsAttempted, run + 1);
        EXPECT_EQ(p.LifetimeStats->LevelsCompleted, run + 1);
        EXPECT_GT(p.LifetimeStats->EnemiesKilled, 0);
        EXPECT_TRUE(entry(p.Achievements, "first_frequency"));
        EXPECT_TRUE(entry(p.SeenEnemies, "basic"));
    }
}

// The player's side of an encounter over a real profile: ARIA's overlay, and
// actions pressed for one update each.
class scriptedInput final : public gameplay::InputView {
public:
    std::string action;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return !action.empty() && a == action; }
};

struct playedEncounter {
    profileDir dir;
    std::shared_ptr<save::Manager> m = dir.open();
    GameplaySaveAdapter saves{m};
    gameplay::headlessEncounter enc;
    gameplay::Scene& s = enc.scene;
    scriptedInput input;
    gameplay::ariaTransmissions overlay{enc.scene};
    int64_t ticks = 0;

    playedEncounter() {
        s.SetSaveManager(&saves);
        s.SetInput(&input);
        s.SetAriaOverlay(&overlay);
    }
    gameplay::World& w() { return SceneDoor::world(s); }
    gameplay::sceneWaveDirector& waves() { return SceneDoor::waves(s); }
    void press(std::string_view a) {
        input.action = a;
        EXPECT_TRUE(s.Update().has_value());
        input.action.clear();
    }
    // One update; a transmission or briefing on show is answered with confirm every other update.
    void tick() {
        const auto& a = SceneDoor::ariaRun(s).aria;
        const bool talking = (a.overlayActive && a.overlayFadeTimer == 0) || s.State() == gameplay::StateBriefing;
        press(talking && ticks++ % 2 == 0 ? "confirm" : "");
    }
    template <class F>
    bool runUntil(F done, int64_t limit) {
        for (int64_t i = 0; i < limit && !done(); ++i) tick();
        return done();
    }
    // A campaign level on a profile past the tutorial, its briefing read.
    void enterPlaying(int64_t level) {
        m->SetSelectedHero(kHero);
        m->SetTutorialCompleted(true);
        enc.enterCampaign(level, 5, 1, 1);
        ASSERT_TRUE(runUntil([&] { return s.State() == gameplay::StatePlaying; }, 60 * 60));
    }
};

// A profile with every tower unlocked, flyers met and one tower's whole tree:
// the build list is the profile's (the hero first), and a new tower of that
// type takes its skills, its firing modes and its remembered targeting.
TEST(GameplaySaveAdapter, TheProfilesUnlocksAndTreesReachTheBuildList) {
    profileDir d;
    auto m = d.open();
    std::string moded;  // a tower whose tree has a firing mode
    std::vector<std::string> towers;
    for (const auto& id : data::TowerOrder()) {
        if (data::IsHeroTower(id)) continue;
        towers.push_back(id);
        for (const auto* k : data::GetSkillsForTower(id))
            if (moded.empty() && k->IsAlternateMode) moded = id;
    }
    ASSERT_FALSE(moded.empty());
    m->UpdateProfile([&](save::PlayerData& p) {
        p.UnlockedTowers.emplace();
        for (const auto& id : towers) (*p.UnlockedTowers)[id] = true;
        p.UnlockedSkills.emplace();
        auto& tree = (*p.UnlockedSkills)[moded].emplace();
        for (const auto* k : data::GetSkillsForTower(moded)) tree.push_back(k->ID);
        p.SelectedHero = kHero;
    });
    for (const auto& [id, def] : data::EnemyDefs())
        if (def->IsFlying) m->MarkEnemySeen(id);
    m->SetTargetingMode(moded, 3, 1);

    GameplaySaveAdapter saves(m);
    gameplay::headlessEncounter enc;
    enc.scene.SetSaveManager(&saves);
    enc.enterCampaign(15, 7, 1, 1);
    std::vector<std::string> expected{kHero};
    expected.insert(expected.end(), towers.begin(), towers.end());
    EXPECT_EQ(SceneDoor::inputRun(enc.scene).sel.cachedUnlocked, expected);

    auto& w = SceneDoor::world(enc.scene);
    w.currency = 100000;
    auto place = [&](std::string_view type) -> gameplay::Tower* {
        const auto* def = data::GetTower(type);
        for (double y = 100; y < 1000; y += 40)
            for (double x = 100; x < 1800; x += 40)
                if (gameplay::canPlaceTowerForPlayer(w, 0, x, y))
                    return gameplay::placeTowerCore(enc.scene, def, enc.scene.modifiedTowerCost(def), x, y);
        return nullptr;
    };
    gameplay::Tower* t = place(moded);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->AvailableModeCount, 1);  // the base mode and the tree's
    EXPECT_TRUE(t->ManualTargetUnlock);
    EXPECT_EQ(int(t->TargetingOverride), 3);
    EXPECT_EQ(t->TargetFilter, 1);
    // A type without a tree gets none of it.
    const std::string& plain = towers.front() == moded ? towers.back() : towers.front();
    gameplay::Tower* u = place(plain);
    ASSERT_NE(u, nullptr);
    EXPECT_FALSE(u->ManualTargetUnlock);
    EXPECT_EQ(u->AvailableModeCount, 0);
}

// The overture's orbitals count each kill once: the hero never has more kills
// than enemies died, and its hero kills are its kills.
TEST(GameplaySaveAdapter, OvertureKillsCountOnce) {
    profileDir d;
    auto m = d.open();
    m->SetSelectedHero("hero_overture");
    GameplaySaveAdapter a(m);
    const heroResult r = winLevelOne(a, nullptr, "hero_overture");
    ASSERT_GT(r.kills, 0);
    EXPECT_LE(r.kills, r.enemiesKilled);
    EXPECT_EQ(r.heroKills, r.kills);
}

// A first visit to stage 2 plays its tower showcase, then the level: its waves
// start one after another, none refused for want of prepared storage.
TEST(GameplaySaveAdapter, StageAfterItsShowcasePlaysOnPastTheFirstWave) {
    playedEncounter p;
    p.m->SetSelectedHero(kHero);
    const int64_t stage = data::GetTower("splash")->UnlockLevel;
    ASSERT_FALSE(p.m->HasSeenTowerShowcase("splash"));
    p.enc.enterCampaign(stage, 5, 1, 1);
    ASSERT_TRUE(gameplay::towerShowcaseRunning(p.s));
    ASSERT_TRUE(p.runUntil([&] { return !gameplay::towerShowcaseRunning(p.s); }, 60 * 240));
    EXPECT_TRUE(p.m->HasSeenTowerShowcase("splash"));
    ASSERT_TRUE(p.runUntil([&] { return p.s.State() == gameplay::StatePlaying; }, 60 * 60));
    const auto planned = int64_t(data::GetLevelWaves(stage).size());
    ASSERT_GE(planned, 3);
    p.w().lives = 1000000;  // nothing is built: the waves only have to start
    for (int64_t i = 0; i < 60 * 600 && p.waves().waveMgr.WaveNumber < 3; ++i) {
        if (i % 60 == 0) gameplay::sendNextWaveEarly(p.w(), p.waves());
        p.tick();
        ASSERT_NE(p.waves().waveBlockedText, "WAVE CAPACITY EXCEEDED") << "wave " << p.waves().waveMgr.WaveNumber + 1;
    }
    EXPECT_GE(p.waves().waveMgr.WaveNumber, 3);
}

// Stage 2 entered through its tower showcase: the level after it records
// from tick 0, so the replay, which plays without the showcase, places the
// player's tower at its tick and reaches the same state.
TEST(GameplaySaveAdapter, ReplayOfAStageEnteredThroughItsShowcasePlaysTheCommandsAtTheirTicks) {
    playedEncounter p;
    p.m->SetSelectedHero(kHero);
    const int64_t stage = data::GetTower("splash")->UnlockLevel;
    p.enc.enterCampaign(stage, 5, 1, 1);
    ASSERT_TRUE(gameplay::towerShowcaseRunning(p.s));
    ASSERT_TRUE(p.runUntil([&] { return !gameplay::towerShowcaseRunning(p.s); }, 60 * 240));
    ASSERT_TRUE(p.runUntil([&] { return p.s.State() == gameplay::StatePlaying; }, 60 * 60));
    EXPECT_TRUE(p.w().towers.empty());
    EXPECT_LT(p.w().replayTick, 5u) << "the level's ticks count from the showcase's start";
    for (int i = 0; i < 90; ++i) p.tick();
    const uint64_t placedAt = p.w().replayTick;
    std::optional<std::string> refused = "no free spot";
    for (double y = 200; y < 900 && refused; y += 40)
        for (double x = 500; x < 1700 && refused; x += 40)
            if (gameplay::canPlaceTowerForPlayer(p.w(), 0, x, y))
                refused = gameplay::placeTowerForPlayer(p.s, data::GetTower("pulse"), x, y);
    ASSERT_EQ(refused, std::nullopt);
    for (int i = 0; i < 600; ++i) p.tick();
    const uint64_t end = p.w().replayTick;
    const uint64_t want = p.s.StateChecksum();
    auto file = gameplay::buildReplayFile(p.s, false);
    ASSERT_TRUE(file.has_value());
    auto parsed = replay::ParseReplay(*file);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_FALSE(parsed->Actions.empty());
    EXPECT_EQ(parsed->Actions.front().Tick, placedAt + 1);

    gameplay::headlessEncounter back;
    back.scene.SetSaveManager(&p.saves);
    gameplay::SetReplayData(back.scene, std::move(*file));
    back.enterCampaign(1, 1, 1, 1);
    ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
    for (int i = 0; i < 60 * 60 && SceneDoor::world(back.scene).replayTick < end; ++i)
        ASSERT_TRUE(back.scene.Update().has_value());
    EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
    EXPECT_EQ(SceneDoor::world(back.scene).towers.size(), p.w().towers.size());
    EXPECT_EQ(back.scene.StateChecksum(), want);
}

// Cancel with a tower's panel open closes the panel; the next cancel pauses.
TEST(GameplaySaveAdapter, CancelClosesTheTowerPanelBeforePausing) {
    playedEncounter p;
    p.enterPlaying(15);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const auto* def = data::GetTower(kHero);
    p.w().currency = 100000;
    gameplay::Tower* t = nullptr;
    for (double x = 200; x < 1700 && t == nullptr; x += 40)
        for (double y = 200; y < 900 && t == nullptr; y += 40)
            if (gameplay::canPlaceTowerForPlayer(p.w(), 0, x, y))
                t = gameplay::placeTowerCore(p.s, def, p.s.modifiedTowerCost(def), x, y);
    ASSERT_NE(t, nullptr);
    auto& sel = SceneDoor::inputRun(p.s).sel;
    gameplay::selectTower(p.s, t);
    ASSERT_TRUE(sel.showingUpgradeUI);
    p.press("cancel");
    EXPECT_FALSE(sel.showingUpgradeUI);
    EXPECT_EQ(sel.placed.get(), nullptr);
    EXPECT_NE(p.s.State(), gameplay::StatePaused);
    p.press("cancel");
    EXPECT_EQ(p.s.State(), gameplay::StatePaused);
}

// Level 3 won on a fresh profile queues ARIA's hero-skills lesson as the
// victory begins; the player's confirm presses dismiss it and the end screen
// follows.
TEST(GameplaySaveAdapter, UpgradeLessonAtVictoryIsDismissedAndTheEndScreenFollows) {
    playedEncounter p;
    p.enterPlaying(3);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const auto& e = p.s.endOfLevel().endScreen;
    for (int64_t i = 0; i < 60 * 60 * 30 && e.victoryDelayTimer == 0 && p.s.State() == gameplay::StatePlaying; ++i) {
        p.w().lives = std::max<int64_t>(p.w().lives, 1000);  // the waves only have to pass
        if (i % 30 == 0) gameplay::sendNextWaveEarly(p.w(), p.waves());
        p.tick();
    }
    ASSERT_GT(e.victoryDelayTimer, 0) << "state " << p.s.State() << " wave " << p.waves().waveMgr.WaveNumber << " lives "
                                      << p.w().lives << " enemies " << p.w().enemies.size();
    EXPECT_TRUE(p.m->HasSeenUpgradeTutorial("hero_skills"));
    ASSERT_TRUE(p.runUntil([&] { return p.s.State() == gameplay::StateVictory; }, 60 * 60));
    EXPECT_FALSE(SceneDoor::ariaRun(p.s).aria.overlayActive);
}

// A campaign defeat keeps ARIA's post-battle line for the end screen's
// overview and marks it seen in the profile.
TEST(GameplaySaveAdapter, CampaignDefeatKeepsARIAsPostBattleLine) {
    playedEncounter p;
    p.enterPlaying(2);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    p.w().lives = 1;
    for (int64_t i = 0; i < 60 * 60 * 10 && p.s.State() != gameplay::StateDefeat; ++i) {
        if (i % 60 == 0) gameplay::sendNextWaveEarly(p.w(), p.waves());
        p.tick();
    }
    ASSERT_EQ(p.s.State(), gameplay::StateDefeat);
    EXPECT_TRUE(p.m->IsTransmissionSeen("defeat_early"));
    const gameplay::sceneOverlayView v(p.s);
    EXPECT_FALSE(v.endScreenText("aria_defeat").empty());
    EXPECT_TRUE(v.endScreenOverviewLayoutOptions().defeatTransmission);
}

// The profile's star upgrades reach placement and the kill and wave-clear
// income.
TEST(GameplaySaveAdapter, StarMultipliersReachPlay) {
    profileDir d;
    auto m = d.open();
    m->AddBonusStars(100);
    ASSERT_TRUE(m->UnlockStarUpgrade("star_dmg_1"));
    ASSERT_TRUE(m->UnlockStarUpgrade("star_res_1"));
    GameplaySaveAdapter a(m);
    gameplay::headlessEncounter enc;
    enc.scene.SetSaveManager(&a);
    enc.enterCampaign(1, 11, 1, 1);
    auto* t = gameplay::placeTowerCore(enc.scene, data::GetTower("pulse"), 0, 670, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->StarDamageMult, data::GetStarUpgrade("star_dmg_1")->DamageMult);
    EXPECT_DOUBLE_EQ(t->StarRangeMult, 1);
    const double currency = data::GetStarUpgrade("star_res_1")->CurrencyMult;
    ASSERT_GT(currency, 1);
    EXPECT_DOUBLE_EQ(SceneDoor::waves(enc.scene).waveClearCurrencyMult, currency);
    m->Close();
}


// A profile folder made with mkdtemp, removed afterwards.
struct tempProfile {
    fs::path dir;
    save::Manager::Options opts;
    tempProfile() {
        std::string t = (fs::temp_directory_path() / "hw_guided_XXXXXX").string();
        EXPECT_NE(::mkdtemp(t.data()), nullptr);
        dir = t;
        opts.Ledgers = save::NewContentLedgerNormalizers();
    }
    ~tempProfile() { fs::remove_all(dir); }
    std::shared_ptr<save::Manager> open() {
        auto m = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir(dir.string(), false, opts));
        EXPECT_TRUE(m->LoadProfile(0));
        return m;
    }
};

// A lesson plays on an in-memory copy with a fresh profile; only the lesson's
// own record reaches the player's file.
TEST(GameplaySaveAdapter, TrainingPracticeKeepsTheProfileApart) {
    tempProfile d;
    auto m = d.open();
    m->SetTutorialCompleted(true);
    m->SetSelectedHero("hero_adagio");
    GameplaySaveAdapter a(m);
    std::unique_ptr<gameplay::SaveManager> practice = a.NewTrainingPractice();
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(practice->GetSelectedHero(), "hero_overture");
    auto* copy = dynamic_cast<gameplay::heroShowcaseProfile*>(practice.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsTutorialCompleted());
    practice->SetTutorialCompleted(false);
    practice->AddCrystals(500);

    gameplay::headlessEncounter enc;
    enc.scene.SetSaveManager(&a);
    ASSERT_TRUE(gameplay::setTrainingLesson(enc.scene, "basics"));
    EXPECT_NE(SceneDoor::host(enc.scene).saveManager, &a) << "the lesson plays on the copy";
    gameplay::closeTrainingPractice(enc.scene);
    EXPECT_EQ(SceneDoor::host(enc.scene).saveManager, &a);
    m->FlushNow();
    m->Close();

    auto back = d.open();
    EXPECT_TRUE(back->IsTutorialCompleted());
    EXPECT_EQ(back->GetSelectedHero(), "hero_adagio");
    EXPECT_EQ(back->GetCrystals(), 0);
    const save::TrainingLessonProgress lesson = back->GetTrainingLessonProgress("basics");
    EXPECT_TRUE(lesson.Introduced);
    EXPECT_TRUE(lesson.Deferred);
    EXPECT_FALSE(lesson.Completed);
    back->Close();
}

// Watching a replay through its end leaves the profile file as it was, byte
// for byte; the same encounter played live changes it.
TEST(GameplaySaveAdapter, WatchingAReplayLeavesTheProfileFileAsItWas) {
    profileDir d;
    auto m = d.open();
    m->SetSelectedHero(kHero);
    m->FlushNow();
    const auto fileBytes = [&] {
        std::ifstream f(m->ProfilePath(0), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string before = fileBytes();
    ASSERT_FALSE(before.empty());
    GameplaySaveAdapter a(m);
    achievement::Manager grants(achievement::NewSaveAccess(*m), std::make_shared<achievement::LocalProvider>());
    GameplayAchievementAdapter reporter(grants);
    replay::Header h;
    h.LevelNum = 1, h.Seed = 11, h.HeroID = kHero;
    auto rec = replay::NewRecorderWithCapacity(8, 8, h);
    auto file = rec->Finalize(replay::Summary{});
    ASSERT_TRUE(file.has_value());

    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "played");
        gameplay::headlessEncounter enc;
        auto& s = enc.scene;
        s.SetSaveManager(&a);
        s.SetAchievements(&reporter);
        if (watch) gameplay::SetReplayData(s, *file);
        enc.enterCampaign(1, 11, 1, 1);
        ASSERT_EQ(SceneDoor::replayRun(s).replayMode, watch);
        // Nobody builds: the level is lost, and the end delay runs out.
        for (int i = 0; i < 60 * 60 * 5 && s.State() != gameplay::StateDefeat; ++i) ASSERT_TRUE(s.Update().has_value());
        ASSERT_EQ(s.State(), gameplay::StateDefeat);
        s.OnExit();
        m->FlushNow();
        if (watch) EXPECT_EQ(fileBytes(), before);
        else EXPECT_NE(fileBytes(), before);
    }
    m->Close();
}

// The banner, the upgrade tutorials and the hero showcase read and write the
// real profile through the adapter, and the marks survive a reload.
TEST(GameplaySaveAdapter, GuidedProgressReachesTheFile) {
    tempProfile d;
    auto m = d.open();
    GameplaySaveAdapter a(m);
    gameplay::guidedProgressProfile& g = a;
    gameplay::heroShowcaseProfile& h = a;
    EXPECT_FALSE(g.IsFirstEvolutionTutorialSeen());
    EXPECT_FALSE(g.HasSeenUpgradeTutorial("tower_skills"));
    EXPECT_EQ(g.UnlockedARIAAbilityCount(), 0);
    g.MarkFirstEvolutionTutorialSeen();
    g.SetUpgradeTutorialSeen("tower_skills");
    g.AddBonusStars(3);
    g.AddBonusMasteryStars(2);
    h.SetHeroShowcasePhase(3);
    EXPECT_EQ(h.GetHeroShowcasePhase(), 3);
    h.SetHeroShowcaseCompleted(true);
    m->FlushNow();
    m->Close();

    auto back = d.open();
    GameplaySaveAdapter b(back);
    EXPECT_TRUE(b.IsFirstEvolutionTutorialSeen());
    EXPECT_TRUE(b.HasSeenUpgradeTutorial("tower_skills"));
    EXPECT_FALSE(b.HasSeenUpgradeTutorial("hero_skills"));
    EXPECT_EQ(b.GetHeroShowcasePhase(), 3);
    EXPECT_TRUE(b.IsHeroShowcaseCompleted());
    const save::PlayerData p = back->ProfileSnapshot();
    EXPECT_EQ(p.BonusStars, 3);
    EXPECT_EQ(p.BonusMasteryStars, 2);
    back->Close();
}

// ---- the gameplay scene's save access ----

TEST(GameplaySaveAdapter, RecordsFollowTheLedgers) {
    auto dir = std::filesystem::temp_directory_path() / ("hw_game_save_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto m = std::shared_ptr<save::Manager>(save::Manager::NewHermeticManagerWithDir(dir.string()));
    ASSERT_TRUE(m->LoadProfile(0));
    GameplaySaveAdapter a(m);
    a.SetStarRating(3, 2);
    a.SetStarRating(3, 1);
    a.AddCrystals(5);
    a.AddCrystals(-9);  // the balance has no floor
    auto [record, crystals] = a.UpdateDailyTrialRecord("2026-12-15", 10, 500);
    EXPECT_TRUE(record);
    EXPECT_EQ(crystals, 105);  // 10 waves x 10 + 500 / 100
    EXPECT_EQ(a.UpdateDailyTrialRecord("2026-12-15", 12, 400), std::make_pair(true, int64_t{20}));
    auto p = m->ProfileSnapshot();
    EXPECT_EQ(p.StarRatings->at(3), 2);
    EXPECT_EQ(p.Crystals, -4 + 125);
    EXPECT_EQ(p.DailyTrialWaves->at("2026-12-15"), 12);
    m->Close();
    std::filesystem::remove_all(dir);
}

// A won level 1 through the adapter over a real manager reaches the file:
// completion, stars, crystals, the unlocks for level 2 and the statistics;
// a second run adds to the totals.
TEST(GameplaySaveAdapter, WonLevelSurvivesReload) {
    auto dir = std::filesystem::temp_directory_path() / ("hw_game_ledgers_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    save::Manager::Options o;
    o.Ledgers = save::NewContentLedgerNormalizers();
    auto win = [&](int run) {
        auto m = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir(dir.string(), false, o));
        ASSERT_TRUE(m->LoadProfile(0));
        GameplaySaveAdapter a(m);
        EXPECT_EQ(a.CompleteLevelAtDifficulty(1, 1, 900), run == 0 ? 60 : 12);
        a.SetDifficultyStars(1, 1, 3);
        a.SetStarRating(1, 3);
        a.RecordMatchStats({.GameMode = "campaign", .Victory = true, .EnemiesKilled = 20, .TowerTypes = {"Pulse"}});
        a.FlushNow();
        m->Close();
    };
    auto reload = [&] {
        auto m = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir(dir.string(), false, o));
        EXPECT_TRUE(m->LoadProfile(0));
        auto p = m->ProfileSnapshot();
        m->Close();
        return p;
    };
    win(0);
    auto p = reload();
    EXPECT_TRUE(p.CompletedLevels->at(1));
    EXPECT_EQ(p.StarRatings->at(1), 3);
    EXPECT_EQ(p.Crystals, 60);
    EXPECT_TRUE(p.UnlockedTowers->at("pulse"));
    EXPECT_EQ(p.LifetimeStats->LevelsAttempted, 1);
    EXPECT_EQ(p.LifetimeStats->LevelsCompleted, 1);
    win(1);
    p = reload();
    EXPECT_EQ(p.Crystals, 72);
    EXPECT_EQ(p.LifetimeStats->LevelsAttempted, 2);
    EXPECT_EQ(p.LifetimeStats->EnemiesKilled, 40);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hw::game
