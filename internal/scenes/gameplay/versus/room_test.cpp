#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/stage_port.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/net/test_music.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/parts/career_effects.hpp"
#include "internal/scenes/gameplay/versus/endscreen.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versus/bot/guest.hpp"
#include "internal/versus/dualstate.hpp"
#include "internal/versus/live/career_result.hpp"
#include "internal/versus/live/result.hpp"
#include "internal/versusrules/rules.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

namespace mp = hw::multiplayer;
namespace live = hw::versus::live;

// A finished wave with the given bonus, left for the next wave step to pay;
// the clear stays pending so only the bonus moves a purse.
void finishVersusWaveWithBonus(Scene& s, int64_t bonus) {
    waveManager& m = SceneDoor::waves(s).waveMgr;
    if (m.active.empty()) m.active.resize(1);
    activeWave& a = m.active[0];
    a = activeWave{};
    a.Def.Number = 1, a.Def.BonusCurrency = bonus;
    a.InUse = true, a.WaveNum = 1, a.Done = true;
    m.activeCount = 1;
    m.pendingWaveClear = true;
    updateWaves(SceneDoor::world(s), SceneDoor::waves(s), 0);
}

// A profile that keeps the career results it is given and counts what the
// end of an encounter clears.
class careerProfile final : public neutralSaveManager,
                            public unlockedTowerReader,
                            public live::VersusDurableResultWriter,
                            public live::VersusCareerProgressReader {
public:
    std::vector<save::VersusMatchResult> written;
    int endlessClears = 0;
    void ClearActiveEndlessRun() override { ++endlessClears; }
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { out = {"pulse"}; }
    bool HasSeenFlyingEnemies() override { return true; }
    std::pair<save::VersusResultApplication, Result<void>> ApplyVersusMatchResultDurable(
        const save::VersusMatchResult& r) override {
        written.push_back(r);
        save::VersusResultApplication a;
        a.Applied = true;
        a.XPAwarded = r.XPDelta;
        a.NewXP = r.XPDelta;
        return {a, Ok()};
    }
    save::VersusCareerProgress progress;
    save::VersusCareerProgress GetVersusCareerProgress() const override { return progress; }
};

// The host's root on the versus arena, its guest a bare link the test reads.
struct versusHost : ::testing::Test {
    headlessEncounter e;
    careerProfile profile;
    memoryConn hostConn{true}, guestConn{false};

    void SetUp() override {
        memoryConn::link(hostConn, guestConn);
        setWorkerCount(SceneDoor::world(e.scene), 1);
        e.scene.SetSaveManager(&profile);
        versusRoom(e.scene).part().careerWritesInline = true;  // the fake profile, counted per update
        e.scene.SetMultiplayerConn(&hostConn, true, 77, 0);
        e.scene.SetMultiplayerMatchKind(1);
        e.scene.SetMultiplayerMapMode("versus");
        e.scene.SetMode(ModeVersus);
        e.scene.SetLevel(200);
        e.scene.OnEnter();
    }
    void TearDown() override { e.scene.OnExit(); }

    const sceneVersus& pair() { return SceneDoor::versus(e.scene); }
    Scene& opponent() { return *versusRoom(e.scene).part().production->opponent; }
    versusProductionSession& session() { return *versusRoom(e.scene).part().production; }
    std::vector<mp::Message> sentStates() {
        std::vector<mp::Message> out;
        for (const mp::Message& m : hostConn.sent)
            if (m.Type == mp::MsgType::State) out.push_back(m);
        return out;
    }
    void update(int n = 1) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(e.scene.Update());
    }
    // The versus scene entered again without a link: both seats on one field.
    void enterSharedArena() {
        e.scene.OnExit();
        e.scene.SetMultiplayerConn(nullptr, true, 77, 0);
        e.scene.SetMode(ModeVersus);
        e.scene.SetLevel(200);
        e.scene.OnEnter();
    }
    // A guest's scene on the other end of the host's link, entered as the lobby hands it on.
    void enterGuest(Scene& g, careerProfile& p) {
        setWorkerCount(SceneDoor::world(g), 1);
        g.SetSaveManager(&p);
        versusRoom(g).part().careerWritesInline = true;
        g.SetMultiplayerConn(&guestConn, false, 77, 1);
        g.SetMultiplayerMatchKind(1);
        g.SetMultiplayerMapMode("versus");
        g.SetMode(ModeVersus);
        g.SetLevel(200);
        g.OnEnter();
    }
    // The guest entered, paired, and both ends past their first frames.
    void enterPairedGuest(Scene& g, careerProfile& p) {
        enterGuest(g, p);
        ASSERT_TRUE(SceneDoor::versus(g).paired());
        for (int i = 0; i < 2; ++i) {
            update(3);
            ASSERT_TRUE(g.Update());
        }
    }
};

TEST_F(versusHost, EntryPairsTheRootWithTheOpponentsArena) {
    ASSERT_TRUE(pair().paired());
    EXPECT_EQ(pair().arenaID(), 0);
    Scene& o = opponent();
    EXPECT_TRUE(SceneDoor::world(o).versusArenaChild);
    // The root's arena pays competitive bounties only, as the child's does.
    EXPECT_TRUE(SceneDoor::world(e.scene).versusProductionLive);
    EXPECT_EQ(SceneDoor::versus(o).arenaID(), 1);
    EXPECT_EQ(SceneDoor::modes(o).localPlayerID, 1);
    EXPECT_EQ(SceneDoor::world(o).levelNum, SceneDoor::world(e.scene).levelNum);
    // The child's link reports the root's, and never reaches the wire.
    const Conn* childLink = SceneDoor::modes(o).mp.conn;
    ASSERT_NE(childLink, nullptr);
    EXPECT_NE(childLink, &hostConn);
    EXPECT_TRUE(childLink->Connected());
    hostConn.connected = false;
    EXPECT_FALSE(childLink->Connected());
    hostConn.connected = true;

    e.scene.OnExit();
    EXPECT_FALSE(pair().paired());
    EXPECT_FALSE(SceneDoor::world(e.scene).versusProductionLive);
    if (const auto& ns = SceneDoor::modes(e.scene).mp.session) { EXPECT_EQ(ns->rules, nullptr) << "no rules left behind"; }
}

// The local player's career cosmetics: a placement in the local arena echoes
// and an ultimate flares there; the opponent's arena shows neither.
struct versusHostWithCosmetics : versusHost {
    void SetUp() override {
        profile.progress.XP = 13600;  // rank 9
        profile.progress.CosmeticUnlocks =
            std::unordered_map<std::string, bool>{{"deploy_echo", true}, {"ultimate_prismatic", true}};
        versusHost::SetUp();
    }
};

// Both arenas open with the rules' build time before the first wave, as the hub advertises.
TEST_F(versusHost, TheFirstWaveWaitsForTheOpeningBuild) {
    for (Scene* s : {&e.scene, &opponent()}) {
        EXPECT_DOUBLE_EQ(SceneDoor::waves(*s).waveMgr.NextWaveTimer, 20);
        EXPECT_DOUBLE_EQ(SceneDoor::waves(*s).waveMgr.cooldownMax, 20);
    }
    update(60);
    EXPECT_EQ(SceneDoor::waves(e.scene).waveMgr.WaveNumber, 0) << "one second in, still building";
}

TEST_F(versusHostWithCosmetics, CareerCosmeticsShowInTheLocalArenaOnly) {
    ASSERT_TRUE(pair().paired());
    ASSERT_NE(localVersusCareerPresentation(e.scene), nullptr);
    EXPECT_EQ(localVersusCareerPresentation(opponent()), nullptr);

    const auto rings = [](Scene& s) {
        s.takeCombatVisuals();
        std::vector<splashRing> out;
        for (const splashRing& r : SceneDoor::presentation(s).marks.rings)
            if (r.Timer > 0) out.push_back(r);
        return out;
    };
    const data::TowerDef* def = data::GetTower("pulse");
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(rings(e.scene).empty());
    Tower* t = placeTowerCore(e.scene, def, 0, 400, 300);
    ASSERT_NE(t, nullptr);
    std::vector<splashRing> placed = rings(e.scene);
    ASSERT_EQ(placed.size(), 3u) << "the placement splash and the echo's two rings";
    const data::Color g = def->GlowColor;
    EXPECT_EQ(placed[1].Color, (data::Color{g.R, g.G, g.B, 210}));
    EXPECT_DOUBLE_EQ(placed[1].Radius, 3.3 * def->Size);
    EXPECT_EQ(placed[2].Color, (data::Color{g.R, g.G, g.B, 135}));
    EXPECT_DOUBLE_EQ(placed[2].Radius, 4.1 * def->Size);

    World& w = SceneDoor::world(e.scene);
    EXPECT_FALSE(activateSceneTowerUltimate(w, e.scene, t)) << "not charged";
    t->UltReady = true;
    ASSERT_TRUE(activateSceneTowerUltimate(w, e.scene, t));
    const std::vector<splashRing> fired = rings(e.scene);
    ASSERT_EQ(fired.size(), 6u);
    EXPECT_EQ(fired[3].Color, (data::Color{0, 255, 255, 230}));
    EXPECT_EQ(fired[4].Color, (data::Color{255, 0, 255, 185}));
    EXPECT_EQ(fired[5].Color, (data::Color{255, 255, 0, 140}));
    EXPECT_DOUBLE_EQ(fired[5].Radius, 4.7 * def->Size);

    Scene& o = opponent();
    const size_t opponentRings = rings(o).size();
    spawnVersusCareerDeploymentEcho(SceneDoor::world(o), o, t);
    spawnVersusCareerUltimateFlare(SceneDoor::world(o), o, t);
    EXPECT_EQ(rings(o).size(), opponentRings);
}

TEST_F(versusHost, WithoutALinkAVersusSceneIsOneArena) {
    enterSharedArena();
    EXPECT_FALSE(pair().paired());
    const uint64_t before = SceneDoor::world(e.scene).replayTick;
    update(2);
    EXPECT_GT(SceneDoor::world(e.scene).replayTick, before);
}

// The damage race reads both seats' towers every tick into storage the
// scene reserved when it was entered.
TEST_F(versusHost, ASharedArenasSteadyTicksAllocateNothing) {
    enterSharedArena();
    ASSERT_FALSE(pair().paired());
    update(2);  // the race has read an empty field
    const data::TowerDef* def = data::GetTower("pulse");
    ASSERT_NE(def, nullptr);
    Tower* a = placeTowerCore(e.scene, def, 0, 400, 300);
    Tower* b = placeTowerCore(e.scene, def, 0, 400, 700);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    a->OwnerID = 0, a->TotalDamage = 10;
    b->OwnerID = 1, b->TotalDamage = 20;
    hw::testing::AllocationCounter allocs;
    update(120);
    EXPECT_EQ(allocs.Count(), 0u);
    EXPECT_EQ(pair().competitive().damage[1], 20) << "the race was read";
}

// Without a link both seats share one battlefield: the damage race decides,
// whatever the lives, and its banner shows only while the match plays.
// The HUD's controls as the result sees them: only the pad's pulses.
struct pulseControls final : presentationControls {
    bool WaveButtonClick(inputRoom, double, double) override { return false; }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override { return {}; }
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return {}; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return nullptr; }
    struct pulses final : hapticFeedback {
        std::vector<int64_t> kinds;
        void Haptic(int64_t kind) override { kinds.push_back(kind); }
    } haptics;
    hapticFeedback* Haptics() override { return &haptics; }
};

TEST_F(versusHost, ASharedArenaIsDecidedByTheDamageRace) {
    struct raceCase {
        const char* name;
        double seat0, seat1;
        GameState end;
        live::VersusTransitionEffect effect;
        int64_t haptic;
    };
    using fx = live::VersusTransitionEffect;
    const raceCase cases[] = {
        {"seat 1 dealt more", 100, 400, StateDefeat, fx::Defeat, 3},
        {"seat 0 dealt more", 900.6, 400, StateVictory, fx::Victory, 4},
        {"equal integer scores draw", 1000.4, 999.6, StateVictory, fx::DrawRings, 1},
    };
    pulseControls controls;
    const data::TowerDef* def = data::GetTower("pulse");
    ASSERT_NE(def, nullptr);
    for (const raceCase& c : cases) {
        SCOPED_TRACE(c.name);
        enterSharedArena();
        e.scene.SetPresentationControls(&controls);
        controls.haptics.kinds.clear();
        ASSERT_FALSE(pair().paired());
        Tower* a = placeTowerCore(e.scene, def, 0, 400, 300);
        Tower* b = placeTowerCore(e.scene, def, 0, 400, 700);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        a->OwnerID = 0, a->TotalDamage = c.seat0;
        b->OwnerID = 1, b->TotalDamage = c.seat1;
        update(1);
        const auto banner = versusDamageRaceViewOf(e.scene.view(), false, 300, 70, 1600);
        ASSERT_TRUE(banner.has_value()) << "the banner shows while the match plays";
        EXPECT_EQ(banner->banner.X, 885);
        EXPECT_EQ(banner->lines[1].substr(0, 4), "P2  ");
        EXPECT_FALSE(versusDamageRaceViewOf(e.scene.view(), true, 300, 70, 1600)) << "not in a clean capture";

        SceneDoor::world(e.scene).lives = 0;  // a defeat tick goes to the race, too
        update(1);
        ASSERT_NE(pair().competitive().result, 0);
        EXPECT_EQ(SceneDoor::modes(e.scene).mp.players[1].Score, live::versusScoreInt(c.seat1));
        EXPECT_NE(e.scene.State(), c.end) << "the outcome waits for its delay";
        const auto shown = sharedVersusTransitionOf(e.scene.view());
        ASSERT_TRUE(shown.has_value()) << "the outcome's transition plays over the delay";
        EXPECT_EQ(shown->effect, c.effect);
        SceneDoor::ariaRun(e.scene).aria.overlayActive = true;  // a transmission was up
        EXPECT_TRUE(controls.haptics.kinds.empty());
        update(250);
        EXPECT_FALSE(sharedVersusTransitionOf(e.scene.view())) << "and ends with it";
        EXPECT_EQ(e.scene.State(), c.end);
        EXPECT_FALSE(SceneDoor::ariaRun(e.scene).aria.overlayActive) << "the result takes the screen";
        EXPECT_EQ(controls.haptics.kinds, std::vector<int64_t>{c.haptic}) << "the outcome's pulse, once";
        EXPECT_FALSE(versusDamageRaceViewOf(e.scene.view(), false, 300, 70, 1600)) << "gone on the end screen";
    }
    e.scene.SetPresentationControls(nullptr);
    const auto* draw = live::versusOutcomePresentation(live::versusLocalOutcome(pair().competitive().result, 0, true));
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->Label, "DRAW");
}

// A seat that fields the rules' towers per seat builds no more, in the scene's own check.
TEST_F(versusHost, ASeatAtItsTowerCapBuildsNoMore) {
    enterSharedArena();
    World& w = SceneDoor::world(e.scene);
    EXPECT_EQ(w.rules.versusTowersPerSeat, int64_t(versus::DefaultProductionVersusRules().MaxTowersPerSeat));
    const data::TowerDef* def = data::GetTower("pulse");
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(canPlaceTowerForPlayer(w, 0, 400, 700));
    w.rules.versusTowersPerSeat = 1;
    Tower* t = placeTowerCore(e.scene, def, 0, 400, 300);
    ASSERT_NE(t, nullptr);
    t->OwnerID = 0;
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 0, 400, 700)) << "seat 0 holds its one";
    EXPECT_TRUE(canPlaceTowerForPlayer(w, 1, 400, 700)) << "seat 1 holds none";
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 2, 400, 700)) << "no third seat builds";
    encounterCommand c;
    c.kind = commandKind::place, c.towerType = "pulse", c.x = 400, c.y = 700, c.seat = 0;
    EXPECT_FALSE(submitCommand(e.scene, c)) << "the seat's own command is refused";
}

// A kill pays a quarter of the drop to the seat that defends the arena, and
// only for a wave enemy; an enemy of no wave pays, scores and counts nothing.
// With both seats on one field each seat takes its quarter.
TEST_F(versusHost, AKillPaysTheArenasSeatAQuarterOfItsDropForWaveEnemiesOnly) {
    const data::EnemyDef* def = data::GetEnemy("basic");
    ASSERT_NE(def, nullptr);
    ASSERT_GE(def->CurrencyDrop, 4);
    ASSERT_GT(def->ScoreValue, 0);
    const int64_t quarter = def->CurrencyDrop / versus::DefaultProductionVersusRules().KillBountyDivisor;
    auto kill = [&](Scene& s, int64_t wave) {
        World& w = SceneDoor::world(s);
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        ASSERT_TRUE(ok);
        Enemy* en = adm.newEnemy(def, 0, w.paths[0].front().X, w.paths[0].front().Y, 1);
        w.commitEnemy(admitToEnemies, en);
        en->SourceWaveNum = wave;
        en->Dead = true;
        s.handleDeadEnemy(en);
        std::erase(w.enemies, en);
    };
    auto kills = [](Scene& s) {
        const auto& ev = SceneDoor::dev(s).mcpEvents;
        return std::count_if(ev.begin(), ev.end(), [](const mcpEvent& m) { return m.Kind == "kill"; });
    };
    struct purse {
        int64_t seat0, seat1, score, killed;
        std::ptrdiff_t events;
    };
    auto read = [&](Scene& s) {
        const auto& mp = SceneDoor::modes(s).mp;
        const World& w = SceneDoor::world(s);
        const int64_t active = mp.activePlayerID;
        return purse{active == 0 ? w.currency : mp.players[0].Currency,
                     active == 1 ? w.currency : mp.players[1].Currency, w.score, w.enemiesKilled, kills(s)};
    };
    struct row {
        const char* name;
        bool child;
        int64_t wave;
        purse gain;
    } rows[] = {
        {"root arena, wave enemy", false, 1, {quarter, 0, def->ScoreValue, 1, 1}},
        {"root arena, no wave", false, 0, {0, 0, 0, 0, 0}},
        {"opponent arena, wave enemy", true, 2, {0, quarter, def->ScoreValue, 1, 1}},
        {"opponent arena, no wave", true, 0, {0, 0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        Scene& s = r.child ? opponent() : e.scene;
        ASSERT_TRUE(SceneDoor::modes(s).mp.seatsReady);
        const purse before = read(s);
        kill(s, r.wave);
        const purse after = read(s);
        EXPECT_EQ(after.seat0 - before.seat0, r.gain.seat0);
        EXPECT_EQ(after.seat1 - before.seat1, r.gain.seat1);
        EXPECT_EQ(after.score - before.score, r.gain.score);
        EXPECT_EQ(after.killed - before.killed, r.gain.killed);
        EXPECT_EQ(after.events - before.events, r.gain.events);
    }

    enterSharedArena();
    ASSERT_TRUE(SceneDoor::modes(e.scene).mp.seatsReady);
    const purse before = read(e.scene);
    kill(e.scene, 0);  // one field: every death is rewarded
    const purse after = read(e.scene);
    EXPECT_EQ(after.seat0 - before.seat0, quarter);
    EXPECT_EQ(after.seat1 - before.seat1, quarter);
    EXPECT_EQ(after.killed - before.killed, 1);
}

// A finished wave's bonus is the rules' share, paid to the seat that defends the
// arena; one shared field pays it to both seats.
TEST_F(versusHost, AFinishedWavesBonusPaysTheArenasSeatItsShare) {
    const int64_t share = 40 * versus::DefaultProductionVersusRules().AuthoredWaveBonusBPS / 10000;
    ASSERT_EQ(share, 30);
    auto read = [](Scene& s, int64_t seat) {
        const auto& mp = SceneDoor::modes(s).mp;
        return mp.activePlayerID == seat ? SceneDoor::world(s).currency : mp.players[size_t(seat)].Currency;
    };
    struct row {
        const char* name;
        bool child;
        int64_t gain0, gain1;
    } rows[] = {{"root arena", false, share, 0}, {"opponent arena", true, 0, share}, {"shared arena", false, share, share}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (std::string_view(r.name) == "shared arena") enterSharedArena();
        Scene& s = r.child ? opponent() : e.scene;
        ASSERT_TRUE(SceneDoor::modes(s).mp.seatsReady);
        const int64_t before0 = read(s, 0), before1 = read(s, 1);
        const int64_t income = SceneDoor::world(s).waveIncome.currentWaveIncome;
        finishVersusWaveWithBonus(s, 40);
        EXPECT_EQ(read(s, 0) - before0, r.gain0);
        EXPECT_EQ(read(s, 1) - before1, r.gain1);
        EXPECT_EQ(SceneDoor::world(s).waveIncome.currentWaveIncome, income);
    }
}

// Once the match has a result the host takes no more of its guest's commands.
TEST_F(versusHost, ADecidedMatchTakesNoGuestCommand) {
    mp::ActionPayload place;
    place.Type = replay::ActionPlace, place.TowerDefID = "pulse", place.PosX = 400, place.PosY = 700;
    World& ow = SceneDoor::world(opponent());
    ASSERT_TRUE(canPlaceTowerForPlayer(ow, 1, 400, 700));
    SceneDoor::modes(opponent()).mp.players[1].Currency = 1000;
    ASSERT_TRUE(validateRemoteAction(opponent(), 1, place)) << "undecided";
    SceneDoor::world(e.scene).lives = 0;
    ASSERT_NE(resolveVersusProductionResult(e.scene), 0);
    EXPECT_FALSE(validateRemoteAction(opponent(), 1, place)) << "decided";
}

TEST_F(versusHost, OnlyAPairedRootBuildsTheDualFrame) {
    auto dual = buildVersusDualStatePayload(versusRoom(e.scene));
    ASSERT_TRUE(dual);
    auto views = versus::decodeVersusDualState(*dual);
    ASSERT_TRUE(views);
    EXPECT_FALSE(views->arena0.empty());
    EXPECT_FALSE(views->arena1.empty());
    for (Scene* s : {&opponent(), static_cast<Scene*>(nullptr)}) {
        if (s == nullptr) {
            e.scene.OnExit();
            e.scene.SetMultiplayerConn(nullptr, true, 77, 0);
            e.scene.SetMode(ModeVersus);
            e.scene.SetLevel(200);
            e.scene.OnEnter();
            s = &e.scene;
        }
        auto refused = buildVersusDualStatePayload(versusRoom(*s));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().Message(), "dual versus state requires a live production root");
    }
}

// The arenas count their own frames: counters that drift apart, or arena 0's wrapping to 0, refuse the pair.
TEST_F(versusHost, DualFrameRefusesArenaCountersThatDisagreeOrWrap) {
    netSession* root = SceneDoor::modes(e.scene).mp.session.get();
    netSession* other = SceneDoor::modes(opponent()).mp.session.get();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(buildVersusDualStatePayload(versusRoom(e.scene)));
    ASSERT_EQ(root->frameNum, other->frameNum);
    Scene* arena1 = versusArenaForSeat(versusRoom(e.scene), 1);
    ASSERT_NE(arena1, nullptr);
    netSession* a1 = SceneDoor::modes(*arena1).mp.session.get();
    netSession* a0 = a1 == root ? other : root;
    a1->frameNum = 40, a0->frameNum = 10;
    auto drift = buildVersusDualStatePayload(versusRoom(e.scene));
    ASSERT_FALSE(drift);
    EXPECT_EQ(drift.error().Message(), "production arena frame mismatch: 41 != 11");
    a0->frameNum = a1->frameNum = UINT32_MAX;
    auto wrapped = buildVersusDualStatePayload(versusRoom(e.scene));
    ASSERT_FALSE(wrapped);
    EXPECT_EQ(wrapped.error().Message(), "production arena frame counter exhausted");
}

// An arena that builds an empty frame leaves the pair without it: refused.
TEST_F(versusHost, DualFrameRefusesAnArenaThatBuiltNothing) {
    const int64_t arena = versusArenaForSeat(versusRoom(e.scene), 1) == &opponent() ? 1 : 0;
    multiplayer::Conn* link = SceneDoor::modes(opponent()).mp.conn;
    SceneDoor::modes(opponent()).mp.conn = nullptr;
    auto dual = buildVersusDualStatePayload(versusRoom(e.scene));
    SceneDoor::modes(opponent()).mp.conn = link;
    ASSERT_FALSE(dual);
    EXPECT_EQ(dual.error().Message(), "missing production arena " + std::to_string(arena) + " state frame");
}

TEST_F(versusHost, BothArenasStepAndEveryThirdTickSendsOneDualFrame) {
    const uint64_t opponentBefore = SceneDoor::world(opponent()).replayTick;
    update(6);
    EXPECT_EQ(session().matchTicks, 6u);
    EXPECT_EQ(SceneDoor::world(opponent()).replayTick, opponentBefore + 6);
    const auto states = sentStates();
    ASSERT_EQ(states.size(), 2u) << "one frame every third tick, and no single-arena frames";
    for (const mp::Message& m : states) {
        auto views = versus::decodeVersusDualState(m.Payload);
        ASSERT_TRUE(views);
        uint32_t numbers[2] = {};
        const std::span<const uint8_t> frames[2] = {views->arena0, views->arena1};
        for (int a = 0; a < 2; ++a) {
            std::vector<uint8_t> raw(mp::MaxFrameBytes);
            auto n = mp::DecompressFrame(raw, frames[a]);
            ASSERT_TRUE(n);
            mp::FrameHeader h;
            std::vector<mp::EnemyWire> en;
            std::vector<mp::ProjWire> pr;
            std::vector<mp::TowerVisWire> tw;
            std::vector<mp::CloudWire> cl;
            std::vector<mp::EventWire> ev;
            ASSERT_TRUE(mp::DeserializeFrameInto(&h, std::span(raw.data(), *n), &en, &pr, &tw, &cl, &ev));
            numbers[a] = h.FrameNumber;
        }
        EXPECT_NE(numbers[0], 0u);
        EXPECT_EQ(numbers[0], numbers[1]);
    }
}

// Both arenas write into the one trace the agent reads, in the order the
// damage lands, under one sequence.
TEST_F(versusHost, BothArenasWriteIntoOneCombatTrace) {
    World& root = SceneDoor::world(e.scene);
    World& other = SceneDoor::world(opponent());
    ASSERT_EQ(root.damageTrace, other.damageTrace);
    combatTrace& trace = *root.damageTrace;
    Tower t;
    setTowerDef(t, data::GetTower("pulse"));
    t.ID = 9;
    Enemy* mine = root.pools.getEnemy();
    Enemy* theirs = other.pools.getEnemy();
    mine->HP = theirs->HP = 5;
    std::vector<std::pair<uint64_t, double>> entries;

    trace.Start(0, 0);
    const uint64_t base = trace.LatestSeq();
    update(2);
    mine->TrackDamageSource(&t, 2);
    theirs->TrackDamageSource(&t, 3);
    trace.Visit([&](const combatTraceEntry& x) { entries.emplace_back(x.EnemyID, x.Amount); });
    EXPECT_EQ(entries, (std::vector<std::pair<uint64_t, double>>{{mine->Generation, 2.0}, {theirs->Generation, 3.0}}));
    EXPECT_EQ(trace.LatestSeq(), base + 2);
    trace.Stop();
    root.pools.returnEnemy(mine);
    other.pools.returnEnemy(theirs);
}

TEST_F(versusHost, TheGuestsPlacementLandsInTheOpponentArenaAndIsEchoed) {
    World& ow = SceneDoor::world(opponent());
    double x = 0, y = 0;
    for (double yy = 120; yy < 1000 && x == 0; yy += 40)
        for (double xx = 340; xx < 1860; xx += 40)
            if (canPlaceTowerForPlayer(ow, 1, xx, yy)) {
                x = xx, y = yy;
                break;
            }
    ASSERT_NE(x, 0) << "a free spot in the opponent's arena";
    const multiplayerState& om = SceneDoor::modes(opponent()).mp;
    mp::match::CanonicalFrame f;
    f.worldOriginX = om.worldOriginX, f.worldOriginY = om.worldOriginY;
    f.worldScaleX = om.worldScaleX, f.worldScaleY = om.worldScaleY;
    const auto c = f.ToCanonical({x, y});
    mp::ActionPayload p;
    p.Type = replay::ActionPlace;
    p.PlayerID = 1;
    p.TowerDefID = "pulse";
    p.PosX = c.x, p.PosY = c.y;
    auto bytes = mp::EncodePayload(p);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(hostConn.recv.TryPush(mp::Message{mp::MsgType::Action, 1, {bytes->begin(), bytes->end()}}));
    update(2);

    size_t guestTowers = 0;
    for (const Tower* t : ow.towers) guestTowers += t != nullptr && t->OwnerID == 1;
    EXPECT_EQ(guestTowers, 1u) << "the guest defends its own arena";
    EXPECT_TRUE(SceneDoor::world(e.scene).towers.empty()) << "not the host's";
    bool echoed = false;
    for (const mp::Message& m : hostConn.sent)
        if (m.Type == mp::MsgType::Action)
            if (auto a = mp::DecodePayload<mp::ActionPayload>(mp::payloadText(m)))
                echoed |= !a->Rejected && a->Type == replay::ActionPlace && a->TowerID != 0;
    EXPECT_TRUE(echoed);
}

TEST_F(versusHost, TheHostDecidesTheResultOnceAndSendsItAtOnce) {
    struct resultCase {
        const char* name;
        int64_t localLives, opponentLives;
        uint64_t matchTicks;
        uint8_t result;
    };
    const resultCase cases[] = {
        {"the opponent's core falls", 20, 0, 10, 1},
        {"the local core falls", 0, 20, 10, 2},
        {"both fall in one tick", 0, 0, 10, 3},
        {"both stand at the match cap", 20, 20, 90000, 3},
        {"both stand before it", 20, 20, 89000, 0},
    };
    for (const resultCase& c : cases) {
        SCOPED_TRACE(c.name);
        versusRoom root(e.scene);
        root.part().state = {};
        versusRoom(opponent()).part().state = {};
        session().matchTicks = c.matchTicks;
        session().syncTicks = 0;
        SceneDoor::world(e.scene).lives = c.localLives;
        SceneDoor::world(opponent()).lives = c.opponentLives;
        hostConn.sent.clear();
        EXPECT_EQ(resolveVersusProductionResult(root), c.result);
        EXPECT_EQ(pair().competitive().result, c.result);
        EXPECT_EQ(SceneDoor::versus(opponent()).competitive().result, c.result);
        EXPECT_EQ(sentStates().size(), c.result != 0 ? 1u : 0u);
        if (c.result == 0) continue;
        SceneDoor::world(e.scene).lives = 20;
        SceneDoor::world(opponent()).lives = 20;
        EXPECT_EQ(resolveVersusProductionResult(root), c.result) << "decided once";
    }
}

TEST_F(versusHost, AFinishedMatchIsWrittenOnceAndLeavesTheEndlessRunAlone) {
    SceneDoor::world(opponent()).lives = 0;
    update(1);
    ASSERT_EQ(pair().competitive().result, 1);
    const uint64_t decidedAt = session().matchTicks;
    update(300);  // past the result's delay
    EXPECT_EQ(session().matchTicks, decidedAt) << "the match clock stops with the result";
    ASSERT_EQ(profile.written.size(), 1u);
    EXPECT_EQ(profile.written[0].SessionID.rfind("mirror-", 0), 0u);
    EXPECT_EQ(profile.written[0].Outcome, versus::VersusCareerOutcome::Win);
    EXPECT_TRUE(pair().competitive().career.persisted);
    EXPECT_EQ(e.scene.State(), StateVictory) << "the winner's end screen";
    EXPECT_EQ(SceneDoor::shell(opponent()).state, StateDefeat);
    EXPECT_EQ(profile.endlessClears, 0);
}

// The decision freezes both arenas: a core that would fall during the
// result's delay cannot turn a win into a same-tick draw on the end screen.
TEST_F(versusHost, BothArenasStandStillOnceTheMatchIsDecided) {
    update(30);
    SceneDoor::world(opponent()).lives = 0;
    update(1);
    ASSERT_EQ(pair().competitive().result, 1);
    const int64_t rootTick = SceneDoor::world(e.scene).replayTick, opponentTick = SceneDoor::world(opponent()).replayTick;
    const double rootTime = SceneDoor::world(e.scene).tickTime;
    update(300);
    EXPECT_EQ(SceneDoor::world(e.scene).replayTick, rootTick);
    EXPECT_EQ(SceneDoor::world(opponent()).replayTick, opponentTick);
    EXPECT_EQ(SceneDoor::world(e.scene).tickTime, rootTime);
    EXPECT_EQ(e.scene.State(), StateVictory);
    EXPECT_GT(SceneDoor::world(e.scene).lives, 0) << "the winner's core as the decision left it";
}

// The opponent's arena enters with the root's seats and link, before the
// root's own capacity is frozen and its encounter reported ready.
struct rootFreezeAtReady final : log::Writer {
    Scene* root = nullptr;
    std::vector<bool> frozen;
    Result<size_t> Write(std::string_view line) override {
        if (line.find("[SCENE] encounter ready") != std::string_view::npos)
            frozen.push_back(SceneDoor::world(*root).capacityFrozen);
        return line.size();
    }
};

TEST_F(versusHost, TheOpponentArenaEntersBeforeTheRootFreezes) {
    e.scene.OnExit();
    hostConn.sent.clear();
    hostConn.closed = false;
    rootFreezeAtReady seen;
    seen.root = &e.scene;
    log::SetOutput(&seen);
    SetUp();
    log::SetOutput(nullptr);
    ASSERT_EQ(seen.frozen.size(), 2u);
    EXPECT_FALSE(seen.frozen[0]) << "the opponent arena is ready first";
    EXPECT_TRUE(seen.frozen[1]);
    EXPECT_TRUE(pair().paired());
}

// The next match on the same scene starts undecided and plays.
TEST_F(versusHost, TheNextMatchStartsUndecided) {
    SceneDoor::world(opponent()).lives = 0;
    update(1);
    ASSERT_EQ(pair().competitive().result, 1);
    update(300);
    e.scene.OnExit();
    hostConn.sent.clear();
    hostConn.closed = false;  // the next match's link
    SetUp();
    EXPECT_EQ(pair().competitive().result, 0);
    const int64_t tick = SceneDoor::world(e.scene).replayTick;
    update(30);
    EXPECT_GT(SceneDoor::world(e.scene).replayTick, tick) << "the new match plays";
}

// A lost link pauses the whole match until the guest is back: the root's
// frame only offers the leave control, and neither arena ticks.
TEST_F(versusHost, WhileTheLinkIsDownNeitherArenaPlays) {
    update(1);
    const uint64_t opponentTick = SceneDoor::world(opponent()).replayTick;
    const uint64_t rootTick = SceneDoor::world(e.scene).replayTick;
    hostConn.connected = false;
    hostConn.sent.clear();
    update(4);
    EXPECT_EQ(SceneDoor::world(opponent()).replayTick, opponentTick);
    EXPECT_EQ(session().matchTicks, 1u);
    EXPECT_EQ(SceneDoor::world(e.scene).replayTick, rootTick);
    EXPECT_TRUE(sentStates().empty());
    const netLinkStatus shown = shownLinkStatusOf(e.scene);
    EXPECT_TRUE(shown.clientDisconnected) << "the overlay waits for the guest over an undecided match";
    EXPECT_FALSE(shown.settled);
}

// A guest's root takes a dual record into both arenas, or neither.
TEST_F(versusHost, AGuestInstallsBothArenasOrNeither) {
    update(3);
    const auto states = sentStates();
    ASSERT_FALSE(states.empty());
    const std::vector<uint8_t> good = states.back().Payload;

    headlessEncounter g;
    careerProfile gp;
    memoryConn gc{false};
    setWorkerCount(SceneDoor::world(g.scene), 1);
    g.scene.SetSaveManager(&gp);
    g.scene.SetMultiplayerConn(&gc, false, 77, 1);
    g.scene.SetMultiplayerMatchKind(1);
    g.scene.SetMode(ModeVersus);
    g.scene.SetLevel(200);
    g.scene.OnEnter();
    ASSERT_TRUE(SceneDoor::versus(g.scene).paired());
    Scene& gOpp = *versusRoom(g.scene).part().production->opponent;
    auto latest = [](Scene& s) { return SceneDoor::modes(s).mp.session ? SceneDoor::modes(s).mp.session->latestState : std::nullopt; };

    // Frames of two ticks: arena 1's number differs.
    auto views = versus::decodeVersusDualState(good);
    ASSERT_TRUE(views);
    update(3);
    const std::vector<mp::Message> sent = sentStates();  // the decoded views point into it
    auto later = versus::decodeVersusDualState(sent.back().Payload);
    ASSERT_TRUE(later);
    auto mixed = versus::encodeVersusDualState(views->arena0, later->arena1);
    ASSERT_TRUE(mixed);
    EXPECT_FALSE(installVersusDualState(g.scene, *mixed));
    EXPECT_FALSE(latest(g.scene));
    EXPECT_FALSE(latest(gOpp));

    // Arena 1's frame names a route the arena does not have: the apply would
    // refuse it, so neither arena takes the pair.
    {
        mp::FrameHeader h;
        std::vector<mp::EnemyWire> en;
        std::vector<mp::ProjWire> pr;
        std::vector<mp::TowerVisWire> tw;
        std::vector<mp::CloudWire> cl;
        std::vector<mp::EventWire> ev;
        std::vector<uint8_t> raw(mp::MaxFrameBytes);
        auto n = mp::DecompressFrame(raw, views->arena1);
        ASSERT_TRUE(n);
        ASSERT_TRUE(mp::DeserializeFrameInto(&h, std::span(raw.data(), *n), &en, &pr, &tw, &cl, &ev));
        mp::EnemyWire stray;
        stray.PathID = 200;
        en.push_back(stray);
        mp::FrameBuilder b;
        const auto bytes = mp::SerializeFrame(b, h, en, pr, tw, cl, ev);
        std::vector<uint8_t> packed(mp::MaxCompressedFrameBytes);
        auto m = mp::CompressFrame(packed, bytes);
        ASSERT_TRUE(m);
        packed.resize(*m);
        auto spoilt = versus::encodeVersusDualState(views->arena0, packed);
        ASSERT_TRUE(spoilt);
        EXPECT_FALSE(installVersusDualState(g.scene, *spoilt));
        EXPECT_FALSE(latest(g.scene));
        EXPECT_FALSE(latest(gOpp)) << "arena 0's good frame waits for a good pair";
    }

    ASSERT_TRUE(installVersusDualState(g.scene, good));
    ASSERT_TRUE(latest(g.scene));
    ASSERT_TRUE(latest(gOpp));
    // The guest is seat 1: its root holds arena 1's frame, its opponent arena 0's.
    EXPECT_EQ(latest(g.scene)->Payload, std::vector<uint8_t>(views->arena1.begin(), views->arena1.end()));
    EXPECT_EQ(latest(gOpp)->Payload, std::vector<uint8_t>(views->arena0.begin(), views->arena0.end()));
    g.scene.OnExit();
}

// The match's music follows the local outcome, played once by the root.
class musicLog final : public neutralAudio {
public:
    std::vector<std::string> played;
    void PlayVictoryMusic(int64_t t) override { played.push_back("victory " + std::to_string(t)); }
    void PlayDefeatMusic() override { played.push_back("defeat"); }
    void PlayMusic(int64_t t) override { played.push_back("track " + std::to_string(t)); }
};

TEST_F(versusHost, TheResultPlaysTheLocalOutcomesMusicOnce) {
    struct musicCase {
        const char* name;
        int64_t localLives, opponentLives;
        const char* music;
    };
    const musicCase cases[] = {
        {"a win", 20, 0, "victory 13"}, {"a loss", 0, 20, "defeat"}, {"a draw", 0, 0, "track 6"}};
    for (const musicCase& c : cases) {
        SCOPED_TRACE(c.name);
        musicLog audio;
        e.scene.SetAudio(&audio);
        versusRoom(e.scene).part().state = {};
        versusRoom(opponent()).part().state = {};
        SceneDoor::world(e.scene).lives = c.localLives;
        SceneDoor::world(opponent()).lives = c.opponentLives;
        (void)resolveVersusProductionResult(e.scene);
        (void)resolveVersusProductionResult(e.scene);
        const std::vector<std::string> once{c.music};
        EXPECT_EQ(audio.played, once);
        e.scene.SetAudio(nullptr);
    }
}

// An arena whose core falls leaves the outcome to the match: it settles no
// defeat (bonuses, hero XP, music); the defeat delay running is the match's.
TEST_F(versusHost, AFallenArenaSettlesNothingBeforeTheMatchDecides) {
    musicLog audio;
    e.scene.SetAudio(&audio);
    update(2);
    audio.played.clear();
    SceneDoor::world(e.scene).lives = 0;
    update(1);
    ASSERT_EQ(pair().competitive().result, 2);
    const auto& end = SceneDoor::endOfLevelRun(e.scene).endScreen;
    EXPECT_DOUBLE_EQ(end.defeatDelayTimer, versus::live::VersusResultDelaySeconds - 1.0 / 60) << "the match's delay, counted once";
    EXPECT_EQ(end.victoryDelayTimer, 0);
    EXPECT_FALSE(end.settled);
    EXPECT_EQ(audio.played, std::vector<std::string>{"defeat"}) << "the match's music alone";
    e.scene.SetAudio(nullptr);
}

// A decided match counts its outcome on the end screen's delay: the defeat
// delay before the victory delay, the end state when it has run out, both
// cleared then.
TEST_F(versusHost, TheDecidedMatchCountsTheEndScreensDelay) {
    update(2);
    SceneDoor::world(e.scene).lives = 0;
    update(1);
    ASSERT_EQ(pair().competitive().result, 2);
    auto& end = SceneDoor::endOfLevelRun(e.scene).endScreen;
    end.victoryDelayTimer = 1;  // a victory delay beside it waits
    int frames = 1;
    while (e.scene.State() != StateDefeat && frames < 400) update(1), ++frames;
    EXPECT_EQ(e.scene.State(), StateDefeat);
    EXPECT_NEAR(frames, 240, 1);
    EXPECT_EQ(end.defeatDelayTimer, 0);
    EXPECT_EQ(end.victoryDelayTimer, 0);
}

// The host's music travels in its own arena's frame, which the guest's
// opponent arena takes; the guest's root plays it all the same, so the
// guest's music goes on past its first track with the host's next.
TEST_F(versusHost, TheGuestsMusicFollowsTheHostsTrackAndPosition) {
    constexpr int64_t second = 1'000'000'000;
    musicDeck hostMusic, guestMusic;
    hostMusic.track = 4, hostMusic.position = 12 * second;
    e.scene.SetAudio(&hostMusic);
    headlessEncounter g;
    careerProfile gp;
    g.scene.SetAudio(&guestMusic);
    ASSERT_NO_FATAL_FAILURE(enterPairedGuest(g.scene, gp));
    EXPECT_EQ(guestMusic.started, std::vector<int64_t>{4});
    EXPECT_EQ(guestMusic.seeks, std::vector<int64_t>{12 * second});

    hostMusic.track = 7, hostMusic.position = second;
    update(3);
    ASSERT_TRUE(g.scene.Update());
    EXPECT_EQ(guestMusic.started, (std::vector<int64_t>{4, 7}));
    EXPECT_EQ(guestMusic.seeks, (std::vector<int64_t>{12 * second, second}));

    // The frame that brings the result leaves the outcome's music alone.
    hostMusic.track = 9;
    SceneDoor::world(opponent()).lives = 0;
    hostConn.sent.clear();
    ASSERT_EQ(resolveVersusProductionResult(e.scene), 1);
    ASSERT_EQ(sentStates().size(), 1u);
    ASSERT_TRUE(installVersusDualState(g.scene, sentStates().back().Payload));
    EXPECT_EQ(guestMusic.started, (std::vector<int64_t>{4, 7}));
    EXPECT_EQ(guestMusic.seeks.size(), 2u);
    g.scene.OnExit();
}

// The view keys: one press of each acts once, the inset's hides it and
// leaves split, the split toggles.
class viewKeys final : public InputView {
public:
    std::vector<std::string> pressed;  // this tick's actions
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override {
        return std::find(pressed.begin(), pressed.end(), a) != pressed.end();
    }
};

TEST_F(versusHost, TheViewKeysToggleSplitAndTheInset) {
    viewKeys keys;
    e.scene.SetInput(&keys);
    struct keyCase {
        const char* action;
        bool split, hidden;
    };
    const keyCase cases[] = {
        {"toggle_split_view", true, false},
        {"toggle_opponent_pip", false, true},  // hiding the inset leaves split
        {"toggle_opponent_pip", false, false},
        {"", false, false},                    // no press, no change
    };
    for (const keyCase& c : cases) {
        SCOPED_TRACE(c.action);
        keys.pressed = {c.action};
        update(1);
        EXPECT_EQ(pair().view().splitEnabled, c.split);
        EXPECT_EQ(pair().view().pipHidden, c.hidden);
    }
    e.scene.SetInput(nullptr);
}

// A guest that leaves on purpose says so before its link closes: the host's
// match is decided for the host, plays to its end screen over the dead link,
// and the career takes the win once.
TEST_F(versusHost, AGuestsLeaveDecidesTheMatchForTheHost) {
    update(10);
    ASSERT_TRUE(hostConn.recv.TryPush(mp::Message{mp::MsgType::Leave, 1, {}}));
    hostConn.connected = false;
    for (int i = 0; i < 2000 && e.scene.State() != StateVictory; ++i) update(1);
    EXPECT_EQ(pair().competitive().result, 1);
    EXPECT_EQ(e.scene.State(), StateVictory) << "the end screen, not a wait for a reconnection";
    update(60);
    ASSERT_EQ(profile.written.size(), 1u);
    EXPECT_EQ(profile.written[0].Outcome, versus::VersusCareerOutcome::Win);
}

// The guest's LEAVE MATCH from its match menu: the host hears it, both end
// screens show the one result, and each career takes it once.
TEST_F(versusHost, AGuestsLeaveMatchEndsTheMatchOnBothEndScreens) {
    headlessEncounter g;
    careerProfile gp;
    viewKeys keys;
    g.scene.SetInput(&keys);
    enterGuest(g.scene, gp);
    ASSERT_TRUE(SceneDoor::versus(g.scene).paired());
    auto both = [&](int n) {
        for (int i = 0; i < n; ++i) {
            update(1);
            ASSERT_TRUE(g.scene.Update());
        }
    };
    both(10);
    for (const char* press : {"cancel", "nav_down", "confirm"}) {
        keys.pressed = {press};
        ASSERT_TRUE(g.scene.Update());
        keys.pressed.clear();
        ASSERT_TRUE(g.scene.Update());
    }
    EXPECT_EQ(std::count_if(guestConn.sent.begin(), guestConn.sent.end(),
                            [](const mp::Message& m) { return m.Type == mp::MsgType::Leave; }),
              1);
    EXPECT_TRUE(guestConn.closed) << "nothing more goes over the link";
    EXPECT_EQ(SceneDoor::versus(g.scene).competitive().result, 1) << "the seat that stayed wins";
    hostConn.connected = false;  // the guest's link is gone
    for (int i = 0; i < 2000 && (e.scene.State() != StateVictory || g.scene.State() != StateDefeat); ++i) both(1);
    EXPECT_EQ(e.scene.State(), StateVictory);
    EXPECT_EQ(g.scene.State(), StateDefeat);
    EXPECT_EQ(pair().competitive().result, 1);
    // Both links are down, yet nothing is left to reconnect to: each end
    // screen shows its verdict without the link overlay.
    ASSERT_TRUE(linkStatusOf(SceneDoor::modes(e.scene).mp).clientDisconnected);
    ASSERT_TRUE(linkStatusOf(SceneDoor::modes(g.scene).mp).disconnected);
    for (Scene* seat : {&e.scene, &g.scene}) {
        const netLinkStatus shown = shownLinkStatusOf(*seat);
        EXPECT_TRUE(shown.settled);
        EXPECT_FALSE(shown.clientDisconnected || shown.disconnected || shown.reconnecting);
    }
    both(60);
    ASSERT_EQ(profile.written.size(), 1u);
    EXPECT_EQ(profile.written[0].Outcome, versus::VersusCareerOutcome::Win);
    ASSERT_EQ(gp.written.size(), 1u);
    EXPECT_EQ(gp.written[0].Outcome, versus::VersusCareerOutcome::Loss);
    g.scene.OnExit();
    g.scene.SetInput(nullptr);
}

// The host's echoes reach the guest's arena of the actor's seat: its own
// placement in its own arena (its root), the host's in the inset's arena.
// A free spot of an arena, as the seat's canonical placement.
mp::ActionPayload placement(Scene& arena, uint8_t seat) {
    World& w = SceneDoor::world(arena);
    const multiplayerState& m = SceneDoor::modes(arena).mp;
    mp::match::CanonicalFrame f;
    f.worldOriginX = m.worldOriginX, f.worldOriginY = m.worldOriginY;
    f.worldScaleX = m.worldScaleX, f.worldScaleY = m.worldScaleY;
    mp::ActionPayload p;
    p.Type = replay::ActionPlace;
    p.PlayerID = seat;
    p.TowerDefID = "pulse";
    for (double y = 120; y < 1000 && p.PosX == 0; y += 40)
        for (double x = 340; x < 1860; x += 40)
            if (canPlaceTowerForPlayer(w, seat, x, y)) {
                const auto c = f.ToCanonical({x, y});
                p.PosX = c.x, p.PosY = c.y;
                break;
            }
    return p;
}

mp::Message actionMessage(const mp::ActionPayload& p, uint8_t actor) {
    auto bytes = mp::EncodePayload(p);
    return mp::Message{mp::MsgType::Action, actor, {bytes->begin(), bytes->end()}};
}

size_t owned(Scene& arena, uint8_t seat) {
    size_t n = 0;
    for (const Tower* t : SceneDoor::world(arena).towers) n += t != nullptr && t->OwnerID == seat;
    return n;
}

TEST_F(versusHost, EchoesActInTheArenaOfTheActorsSeatOnTheGuest) {
    headlessEncounter g;
    careerProfile gp;
    enterGuest(g.scene, gp);
    ASSERT_TRUE(SceneDoor::versus(g.scene).paired());
    Scene& gOpp = *versusRoom(g.scene).part().production->opponent;
    ASSERT_EQ(SceneDoor::versus(gOpp).arenaID(), 0);

    // The guest's placement goes to the host, which applies it and echoes it back.
    ASSERT_TRUE(hostConn.recv.TryPush(actionMessage(placement(opponent(), 1), 1)));
    update(2);
    ASSERT_EQ(owned(opponent(), 1), 1u);
    // The host's own placement, echoed with the host's seat.
    mp::ActionPayload own = placement(g.scene, 0);
    own.TowerID = 9000;
    ASSERT_TRUE(guestConn.recv.TryPush(actionMessage(own, 0)));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.scene.Update());

    EXPECT_EQ(owned(g.scene, 1), 1u) << "the guest's tower stands in its own arena";
    EXPECT_EQ(owned(g.scene, 0), 0u) << "the host's tower never lands in the guest's arena";
    EXPECT_EQ(owned(gOpp, 0), 1u) << "the host's tower stands in the inset's arena";
    EXPECT_EQ(owned(gOpp, 1), 0u);
    g.scene.OnExit();
}

// The echo of a placement and the frame that already shows the new tower can
// reach the guest in one update: the echo acts first, so the frame installs.
TEST_F(versusHost, AFrameShowingAnEchoedTowerInstallsInTheSameUpdate) {
    headlessEncounter g;
    careerProfile gp;
    ASSERT_NO_FATAL_FAILURE(enterPairedGuest(g.scene, gp));
    Scene& gOpp = *versusRoom(g.scene).part().production->opponent;
    hw::testing::LogCapture log;
    const uint32_t before = SceneDoor::modes(g.scene).mp.session->framesApplied;
    // The guest's placement, applied and echoed by the host, then the frame that shows it.
    ASSERT_TRUE(hostConn.recv.TryPush(actionMessage(placement(opponent(), 1), 1)));
    update(3);
    ASSERT_EQ(owned(opponent(), 1), 1u);
    ASSERT_TRUE(g.scene.Update());
    EXPECT_EQ(log.count("[MP Client] rejected malformed dual versus state"), 0u);
    EXPECT_EQ(owned(g.scene, 1), 1u);
    EXPECT_GT(SceneDoor::modes(g.scene).mp.session->framesApplied, before) << "the frame was installed";
    EXPECT_EQ(owned(gOpp, 1), 0u);
    g.scene.OnExit();
}

// The executable reuses one scene for every match. A guest whose co-op
// match ended with a frame still waiting (the update that left took it in)
// starts versus as a fresh guest does: its seats' money, the opening
// countdown and the host's frames are the new match's.
TEST_F(versusHost, AGuestBackFromCoopStartsVersusAsAFreshGuest) {
    headlessEncounter coopHost, g;
    memoryConn coopHostConn{true}, coopGuestConn{false};
    memoryConn::link(coopHostConn, coopGuestConn);
    for (auto [enc, conn, isHost] : {std::tuple{&coopHost, &coopHostConn, true}, {&g, &coopGuestConn, false}}) {
        setWorkerCount(SceneDoor::world(enc->scene), 1);
        enc->saves.reachedLevel = headlessProfile::everyUnlock;
        enc->scene.SetMultiplayerConn(conn, isHost, 5, isHost ? 0 : 1);
        enc->scene.SetMode(ModeCoop);
        enc->scene.SetLevel(1);
        enc->scene.SetSkipBriefing(true);
        enc->scene.OnEnter();
        SceneDoor::shell(enc->scene).state = StatePlaying;
    }
    for (int i = 0; i < 90; ++i) {
        ASSERT_TRUE(coopHost.scene.Update());
        ASSERT_TRUE(g.scene.Update());
    }
    ASSERT_GT(SceneDoor::modes(g.scene).mp.session->framesApplied, 20u) << "the co-op guest played";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(coopHost.scene.Update());
    // The leave control ends the update that took the newest frame in.
    updateMultiplayerConnection(g.scene);
    g.scene.OnExit();
    coopHost.scene.OnExit();

    careerProfile gp;
    enterGuest(g.scene, gp);
    ASSERT_TRUE(SceneDoor::versus(g.scene).paired());
    const multiplayerState& hostSeats = SceneDoor::modes(e.scene).mp;
    const multiplayerState& seats = SceneDoor::modes(g.scene).mp;
    ASSERT_TRUE(g.scene.Update());  // before the host's first frame
    for (int seat = 0; seat < 2; ++seat)
        EXPECT_EQ(seats.players[seat].Currency, hostSeats.players[seat].Currency) << "seat " << seat;
    EXPECT_DOUBLE_EQ(SceneDoor::waves(g.scene).waveMgr.NextWaveTimer, 20) << "the opening build";

    // The host's frames install from the first, and a placement's cost shows.
    ASSERT_TRUE(hostConn.recv.TryPush(actionMessage(placement(opponent(), 1), 1)));
    for (int i = 0; i < 4; ++i) {
        update(3);
        ASSERT_TRUE(g.scene.Update());
    }
    ASSERT_EQ(owned(opponent(), 1), 1u);
    EXPECT_EQ(owned(g.scene, 1), 1u);
    const int64_t paid = SceneDoor::world(opponent()).currency;  // the guest's arena on the host
    EXPECT_LT(paid, hostSeats.players[1].Currency) << "the tower was paid for";
    EXPECT_EQ(seats.players[1].Currency, paid);
    EXPECT_EQ(SceneDoor::world(g.scene).currency, paid);
    // The frame carries the countdown as a float.
    EXPECT_FLOAT_EQ(float(SceneDoor::waves(g.scene).waveMgr.NextWaveTimer),
                    float(SceneDoor::waves(opponent()).waveMgr.NextWaveTimer))
        << "the countdown runs with the host's";
    EXPECT_LT(SceneDoor::waves(g.scene).waveMgr.NextWaveTimer, 20);
    g.scene.OnExit();
}

// A versus guest's wave press starts nothing on its own copy and asks the
// host nothing: the host's frames bring every wave.
TEST_F(versusHost, AGuestsWavePressStartsNoWaveOfItsOwn) {
    headlessEncounter g;
    careerProfile gp;
    ASSERT_NO_FATAL_FAILURE(enterPairedGuest(g.scene, gp));
    const int64_t before = SceneDoor::waves(g.scene).waveMgr.WaveNumber;
    guestConn.sent.clear();
    (void)submitCommand(g.scene, encounterCommand{commandKind::sendWave}, playerClick);
    ASSERT_TRUE(g.scene.Update());
    EXPECT_EQ(SceneDoor::waves(g.scene).waveMgr.WaveNumber, before);
    EXPECT_EQ(SceneDoor::waves(g.scene).waveMgr.activeCount, 0);
    for (const mp::Message& m : guestConn.sent) EXPECT_NE(m.Type, mp::MsgType::Action) << "nothing to ask";
    g.scene.OnExit();
}

// The bot, fed the frames exactly as the live host builds and sends them,
// keeps the host's clock: its tick never runs ahead of the match, and its
// decisions come no faster than its profile allows.
TEST_F(versusHost, TheBotKeepsTheLiveHostsClock) {
    const uint8_t difficulty = 1;
    versus::versusBotGuest bot(guestConn, versus::newVersusBot(difficulty, 77));
    const uint64_t every = versus::versusBotProfileFor(difficulty).decisionTicks;
    const uint64_t ticks = 1800;
    for (uint64_t i = 1; i <= ticks; ++i) {
        update(1);
        ASSERT_TRUE(bot.pump(i * 1000 / 60)) << bot.LastError()->Message();
        const uint64_t host = SceneDoor::world(e.scene).replayTick;
        const uint64_t botTick = uint64_t(bot.Bot().replica.header.FrameNumber) * 3;
        ASSERT_LE(botTick, host + 3) << "the bot's clock ran ahead at host tick " << host;
        ASSERT_GE(botTick + 6, host) << "the bot's clock fell behind at host tick " << host;
    }
    size_t towers = 0;
    for (const Tower* t : SceneDoor::world(opponent()).towers) towers += t != nullptr && t->OwnerID == 1;
    EXPECT_GT(towers, 0u) << "the bot played";
    EXPECT_LE(towers, ticks / every + 1) << "more towers than its decisions allow";
}

// The guest's end screen reads both arenas as the host's does: the damage
// each arena dealt and its core, carried by the host's frames; the inset's
// arena shows its core bars once its core was hit.
TEST_F(versusHost, TheGuestsEndScreenShowsTheHostsTotals) {
    headlessEncounter g;
    careerProfile gp;
    enterGuest(g.scene, gp);
    ASSERT_TRUE(SceneDoor::versus(g.scene).paired());
    Scene& gOpp = *versusRoom(g.scene).part().production->opponent;
    auto both = [&](int n) {
        for (int i = 0; i < n; ++i) {
            update(1);
            ASSERT_TRUE(g.scene.Update());
        }
    };
    both(6);
    EXPECT_FALSE(SceneDoor::world(gOpp).coreHealthBarsRevealed) << "no core hit yet";
    World& root = SceneDoor::world(e.scene);
    World& other = SceneDoor::world(opponent());
    root.totalDamageDealt.store(1234.6);
    other.totalDamageDealt.store(87.2);
    root.lives -= 3;
    other.lives -= 1;
    both(6);
    const versusEndScreenFacts host = versusEndScreenFactsOf(e.scene);
    const versusEndScreenFacts guest = versusEndScreenFactsOf(g.scene);
    ASSERT_TRUE(host.live && guest.live);
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(guest.live->rows[a], host.live->rows[a]) << "arena " << a;
    }
    EXPECT_EQ(guest.live->rows[0].score, 1235);
    EXPECT_EQ(guest.live->rows[1].score, 87);
    EXPECT_EQ(SceneDoor::world(gOpp).corePositions.size(), root.corePositions.size());
    EXPECT_EQ(SceneDoor::world(gOpp).startingLives, root.startingLives);
    EXPECT_TRUE(SceneDoor::world(gOpp).coreHealthBarsRevealed) << "the inset's core was hit";
    EXPECT_TRUE(SceneDoor::world(g.scene).coreHealthBarsRevealed);
    g.scene.OnExit();
}

// A shared arena over a link: the host decides by the damage race and its
// frames carry the result; the guest shows its own seat's outcome.
TEST_F(versusHost, ASharedArenasGuestShowsItsOwnOutcome) {
    headlessEncounter g;
    careerProfile gp;
    enterGuest(g.scene, gp);
    releaseVersusProductionArena(e.scene);  // the opponent arena failed: one battlefield
    releaseVersusProductionArena(g.scene);
    ASSERT_FALSE(pair().paired());
    ASSERT_FALSE(SceneDoor::versus(g.scene).paired());
    // The guest's seat leads with the damage of a tower it sold.
    towerStatsSource sold;
    sold.OwnerID = 1, sold.TotalDamage = 500;
    endOfLevelRoom(e.scene).run().endScreen.soldTowerSources.push_back(&sold);
    update(1);
    SceneDoor::world(e.scene).lives = 0;
    hostConn.sent.clear();
    update(1);
    ASSERT_EQ(pair().competitive().result, 2);
    EXPECT_FALSE(sentStates().empty()) << "the decision leaves at once";
    for (int i = 0; i < 300 && g.scene.State() != StateVictory; ++i) {
        update(1);
        ASSERT_TRUE(g.scene.Update());
    }
    EXPECT_EQ(e.scene.State(), StateDefeat);
    EXPECT_EQ(SceneDoor::versus(g.scene).competitive().result, 2);
    EXPECT_EQ(g.scene.State(), StateVictory) << "seat 1 won: the guest's own victory";
    endOfLevelRoom(e.scene).run().endScreen.soldTowerSources.clear();
    g.scene.OnExit();
}

// The host's frames carry its decision; the guest takes it into both arenas
// from the first frame that has one, and its own outcome follows its seat.
TEST_F(versusHost, TheGuestLearnsTheResultFromTheFrames) {
    headlessEncounter g;
    careerProfile gp;
    memoryConn gc{false};
    setWorkerCount(SceneDoor::world(g.scene), 1);
    g.scene.SetSaveManager(&gp);
    g.scene.SetMultiplayerConn(&gc, false, 77, 1);
    g.scene.SetMultiplayerMatchKind(1);
    g.scene.SetMode(ModeVersus);
    g.scene.SetLevel(200);
    g.scene.OnEnter();
    ASSERT_TRUE(SceneDoor::versus(g.scene).paired());
    Scene& gOpp = *versusRoom(g.scene).part().production->opponent;

    update(3);
    ASSERT_FALSE(sentStates().empty());
    ASSERT_TRUE(installVersusDualState(g.scene, sentStates().back().Payload));
    EXPECT_EQ(SceneDoor::versus(g.scene).competitive().result, 0) << "no decision, none learnt";

    SceneDoor::world(opponent()).lives = 0;  // arena 1, the guest's, falls
    hostConn.sent.clear();
    ASSERT_EQ(resolveVersusProductionResult(e.scene), 1);
    ASSERT_EQ(sentStates().size(), 1u);
    ASSERT_TRUE(installVersusDualState(g.scene, sentStates().back().Payload));
    EXPECT_EQ(SceneDoor::versus(g.scene).competitive().result, 1);
    EXPECT_EQ(SceneDoor::versus(gOpp).competitive().result, 1);
    EXPECT_TRUE(SceneDoor::versus(g.scene).competitive().presentationStarted);
    EXPECT_EQ(live::versusLocalOutcome(1, int(SceneDoor::modes(g.scene).localPlayerID), true),
              live::VersusLocalOutcome::Defeat);
    g.scene.OnExit();
}

// The built-in opponent joins over a real loopback session and plays its
// arena as a guest, through the same messages as a person.
TEST(versusBotMatch, TheBotDefendsItsArenaOverLoopback) {
    headlessEncounter e;
    careerProfile profile;
    setWorkerCount(SceneDoor::world(e.scene), 1);
    e.scene.SetSaveManager(&profile);
    const int64_t seed = 4242;
    e.scene.SetMultiplayerConn(nullptr, true, seed, 0);
    ASSERT_TRUE(e.scene.SetVersusBotMatch(5, seed));
    e.scene.SetMultiplayerMatchKind(1);
    e.scene.SetMultiplayerMapMode("versus");
    e.scene.SetMode(ModeVersus);
    e.scene.SetLevel(200);
    e.scene.OnEnter();
    ASSERT_TRUE(SceneDoor::versus(e.scene).paired());
    EXPECT_EQ(SceneDoor::modes(e.scene).mp.versusBotDifficulty, 5);
    Scene& opponent = *versusRoom(e.scene).part().production->opponent;

    auto botTowers = [&] {
        size_t n = 0;
        for (const Tower* t : SceneDoor::world(opponent).towers) n += t != nullptr && t->OwnerID == 1;
        return n;
    };
    // The bot runs on its own task: poll, bounded in ticks and in time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int tick = 0; tick < 20000 && botTowers() == 0 && std::chrono::steady_clock::now() < until; ++tick) {
        ASSERT_TRUE(e.scene.Update());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(botTowers(), 0u) << "the bot builds in its own arena";
    EXPECT_TRUE(SceneDoor::world(e.scene).towers.empty());
    e.scene.OnExit();
    EXPECT_EQ(SceneDoor::versus(e.scene).botLink(), nullptr) << "the link closes with the encounter";
}

// A bot match loaded while a co-op encounter still runs: that encounter's
// last frames leave the bot's link alone, and the match starts connected.
TEST(versusBotMatch, ALoadFromARunningEncounterKeepsTheLinkForTheMatch) {
    headlessEncounter e;
    careerProfile profile;
    setWorkerCount(SceneDoor::world(e.scene), 1);
    e.scene.SetSaveManager(&profile);
    e.scene.SetMode(ModeCoop);
    e.scene.SetLevel(1);
    SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
    e.scene.OnEnter();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(e.scene.Update());
    ASSERT_TRUE(prepareVersusBotEncounter(e.scene, 1, 4243));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    mp::Conn* link = SceneDoor::modes(e.scene).mp.conn;
    ASSERT_NE(link, nullptr);
    // The co-op field plays on while the new level fades in, and on past the
    // bot's joining: a frame every third tick, had it sent any.
    for (int i = 0; i < 20000 && !link->Connected() && std::chrono::steady_clock::now() < until; ++i) {
        ASSERT_TRUE(e.scene.Update());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(link->Connected()) << "the bot joined";
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(e.scene.Update());
    // The bot answers each ping in its turn among what the link carried: a
    // frame it could not read ends the link before a later ping is answered.
    for (int round = 0; round < 3; ++round) {
        link->Send(mp::Message{mp::MsgType::Ping, 0, {}});
        bool pong = false;
        while (!pong && link->Connected() && std::chrono::steady_clock::now() < until) {
            while (auto got = link->Recv().TryPop()) pong = pong || got->Type == mp::MsgType::Pong;
            if (!pong) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(pong) << "ping " << round << " unanswered: the encounter wrote on the bot's link";
    }
    e.scene.OnExit();
    e.scene.OnEnter();
    ASSERT_TRUE(SceneDoor::versus(e.scene).paired());
    const multiplayerState& m = SceneDoor::modes(e.scene).mp;
    for (int i = 0; i < 20000 && !m.conn->Connected() && std::chrono::steady_clock::now() < until; ++i) {
        ASSERT_TRUE(e.scene.Update());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(m.conn->Connected()) << "the bot's link is up";
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(e.scene.Update());
    EXPECT_TRUE(m.conn->Connected()) << "and stays up";
    EXPECT_FALSE(linkStatusOf(m).clientDisconnected);
    EXPECT_NE(e.scene.State(), StatePaused);
    e.scene.OnExit();
}

// A whole match against the bot, the host idle: it plays to the end screen
// and the career takes the loss once.
TEST(versusBotMatch, AnIdleHostLosesToTheBotAndTheCareerRecordsIt) {
    headlessEncounter e;
    careerProfile profile;
    setWorkerCount(SceneDoor::world(e.scene), 1);
    e.scene.SetSaveManager(&profile);
    e.scene.SetMultiplayerConn(nullptr, true, 99, 0);
    ASSERT_TRUE(e.scene.SetVersusBotMatch(5, 99));
    e.scene.SetMultiplayerMatchKind(1);
    e.scene.SetMultiplayerMapMode("versus");
    e.scene.SetMode(ModeVersus);
    e.scene.SetLevel(200);
    e.scene.OnEnter();
    ASSERT_TRUE(SceneDoor::versus(e.scene).paired());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto ended = [&] { return e.scene.State() == StateVictory || e.scene.State() == StateDefeat; };
    for (int tick = 0; tick < 200000 && std::chrono::steady_clock::now() < until; ++tick) {
        ASSERT_TRUE(e.scene.Update());
        // The bot decides on its own task: give it the processor between ticks.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (SceneDoor::versus(e.scene).competitive().career.persisted && ended() &&
            SceneDoor::versus(e.scene).competitive().presentationCompleted)
            break;
    }
    const auto& v = SceneDoor::versus(e.scene).competitive();
    EXPECT_EQ(v.result, 2) << "the bot's arena outlasts an undefended one";
    EXPECT_EQ(e.scene.State(), StateDefeat);
    ASSERT_EQ(profile.written.size(), 1u);
    EXPECT_EQ(profile.written[0].Outcome, versus::VersusCareerOutcome::Loss);
    EXPECT_GT(profile.written[0].XPDelta, 0) << "a loss still earns match XP";
    e.scene.OnExit();
}

// RETRY after a bot match: a new link to a bot of the same difficulty, on the next seed.
TEST(versusBotMatch, ARetryIsARematchOnTheNextSeed) {
    EXPECT_EQ(versusBotRematchSeed(99), int64_t(uint64_t(99) + 0x9E3779B97F4A7C15ull));
    EXPECT_EQ(versusBotRematchSeed(int64_t(0 - 0x9E3779B97F4A7C15ull)), 1) << "never 0";
    headlessEncounter e;
    careerProfile profile;
    setWorkerCount(SceneDoor::world(e.scene), 1);
    e.scene.SetSaveManager(&profile);
    e.scene.SetMultiplayerConn(nullptr, true, 99, 0);
    ASSERT_TRUE(e.scene.SetVersusBotMatch(3, 99));
    e.scene.SetMultiplayerMatchKind(1);
    e.scene.SetMultiplayerMapMode("versus");
    e.scene.SetMode(ModeVersus);
    e.scene.SetLevel(200);
    e.scene.OnEnter();
    ASSERT_NE(SceneDoor::versus(e.scene).botLink(), nullptr);
    restartLevel(endOfLevelRoom(e.scene));
    const multiplayerState& mp = SceneDoor::modes(e.scene).mp;
    EXPECT_EQ(mp.seed, versusBotRematchSeed(99));
    EXPECT_EQ(mp.versusBotDifficulty, 3);
    EXPECT_EQ(mp.matchKind, 1);
    EXPECT_EQ(mp.mapMode, "versus");
    EXPECT_NE(SceneDoor::versus(e.scene).botLink(), nullptr);
    EXPECT_NE(mp.conn, nullptr);
    e.scene.OnExit();
}

// The hub waits on the link's join: none while it joins, then joined.
TEST(versusBotMatch, TheLinksJoinIsReportedOnceItIsDone) {
    headlessEncounter e;
    ASSERT_TRUE(e.scene.VersusBotLinkResult().has_value()) << "no bot: nothing to wait for";
    e.scene.SetMultiplayerConn(nullptr, true, 31, 0);
    ASSERT_TRUE(e.scene.SetVersusBotMatch(2, 31));
    std::optional<Result<void>> joined;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(joined = e.scene.VersusBotLinkResult()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(joined.has_value());
    EXPECT_TRUE(*joined);
    EXPECT_NE(SceneDoor::modes(e.scene).mp.conn, nullptr) << "a joined link stays the scene's";
}

// The setter stores the bot's match as it is: its seed (0 included, which
// the bot's own opening judges), no connection kept over an exit, and the
// co-op session it found.
TEST(versusBotMatch, TheSetterStoresTheMatchAndLeavesTheCoopSession) {
    headlessEncounter e;
    memoryConn lan{false};
    e.scene.SetMultiplayerConn(&lan, false, 255, 1);
    multiplayerState& mp = SceneDoor::modes(e.scene).mp;
    const std::string session = mp.coopSessionID;
    ASSERT_EQ(session, "duet-00000000000000ff");
    mp.encounterSerial = 4;
    mp.preserveConnection = true;
    for (int64_t seed : {int64_t(0), int64_t(99)}) {
        SCOPED_TRACE(seed);
        EXPECT_TRUE(e.scene.SetVersusBotMatch(3, seed));
        EXPECT_EQ(mp.seed, seed);
        EXPECT_EQ(mp.coopSessionID, session) << "the co-op session is left as it was";
        EXPECT_FALSE(mp.preserveConnection);
        EXPECT_EQ(mp.encounterSerial, 0u);
        EXPECT_FALSE(mp.profilesConfigured);
        EXPECT_EQ(mp.versusBotDifficulty, 3);
    }
    e.scene.OnExit();
}

// A difficulty outside the five plays at 2; the bot takes the place of the
// LAN link before it, closed, and the setter makes the match a versus one.
TEST(versusBotMatch, OutsideTheFiveItPlaysAtTwoInPlaceOfAnyEarlierLink) {
    for (uint8_t difficulty : {uint8_t(0), uint8_t(9)}) {
        SCOPED_TRACE(int(difficulty));
        headlessEncounter e;
        memoryConn lan{false};
        e.scene.SetMultiplayerConn(&lan, false, 5, 1);
        e.scene.SetMultiplayerMatchKind(0);
        e.scene.SetMultiplayerMapMode("coop");
        ASSERT_TRUE(e.scene.SetVersusBotMatch(difficulty, 7));
        const multiplayerState& mp = SceneDoor::modes(e.scene).mp;
        EXPECT_TRUE(lan.closed) << "the LAN peer's link is closed";
        EXPECT_EQ(mp.versusBotDifficulty, 2);
        EXPECT_EQ(mp.matchKind, 1);
        EXPECT_EQ(mp.mapMode, "versus");
        EXPECT_TRUE(mp.isHost);
        EXPECT_EQ(SceneDoor::modes(e.scene).localPlayerID, 0);
        EXPECT_NE(mp.conn, nullptr);
        EXPECT_NE(SceneDoor::versus(e.scene).botLink(), nullptr);
        e.scene.OnExit();
    }
}

}  // namespace
}  // namespace hw::gameplay
