#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/encounter_frame_effects.hpp"
#include "internal/render/shapes/enemy_liquid.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/golden_fixture.hpp"
#include "internal/render/shapes/status_effects.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/render/peer_visuals.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/game/layout.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/vave.hpp"

// Battlefield frames at the desktop size, drawn on Mesa and compared with
// golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::render {
namespace {

constexpr int goldenW = 1920, goldenH = 1080;

void expectGolden(const std::string& name, drovik::Image* img) {
    pictures::expectImageGolden(HW_GOLDEN_DIR, name, img);
}

std::unique_ptr<drovik::Image> blankFrame() { return pictures::blankImage(goldenW, goldenH); }

class BattlefieldGolden : public pictures::pictureTest {
public:
    static void SetUpTestSuite() {
        if (!pictures::startPictureTests()) return;
        // The shaders some shots and portals draw through, for every frame here alike.
        for (auto init : {shapes::InitPulseOrbShader, shapes::InitBlastOrbShader, shapes::InitAccretionDiskShader,
                          shapes::InitPortalShader, shapes::InitPlasmaChargeShader, shapes::InitEnergyBeamShader,
                          shapes::InitTeslaBoltShader, shapes::InitPhaseDisruptShader})
            (void)init();
    }
};

// The first four placements of simrun's level 1 script.
void placeLevelOneTowers(Scene& s) {
    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    const std::pair<double, double> at[] = {{670, 400}, {420, 440}, {1020, 500}, {1370, 500}};
    for (auto [x, y] : at) ASSERT_NE(placeTowerCore(s, pulse, s.modifiedTowerCost(pulse), x, y), nullptr);
}

void runTicks(Scene& s, int ticks) {
    for (int i = 0; i < ticks; ++i) ASSERT_TRUE(s.Update().has_value());
}

TEST_F(BattlefieldGolden, LevelOneRunning) {
    headlessEncounter enc;
    enc.enterCampaign(1, 1, 1, 1);
    placeLevelOneTowers(enc.scene);
    runTicks(enc.scene, 900);
    ASSERT_FALSE(enc.scene.world().enemies.empty());
    battlefieldRenderer r;
    r.prepareEncounter(enc.scene.world());
    frameInputs in;
    in.placing = data::GetTower("pulse");
    in.placingCost = enc.scene.modifiedTowerCost(in.placing);
    in.cursorX = 1200, in.cursorY = 300;
    in.waveActive = true;
    // Another room's world effects are drawn once, into the frame's image.
    struct effectsProbe final : worldEffectsLayer {
        int calls = 0;
        drovik::Image* dst = nullptr;
        void drawWorldEffects(drovik::Image* d) override { ++calls, dst = d; }
    } probe;
    in.worldEffects = &probe;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), in);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.dst, img.get());
    EXPECT_TRUE(r.stats.previewShown);
    EXPECT_EQ(r.stats.batchFlushes, 0);
    expectGolden("level1", img.get());
}

// Level 8 with simrun's pulse and missile pair (their synergy formed), a beam
// tower, a tesla and a disruptor beside the route, all through their shaders.
TEST_F(BattlefieldGolden, RunningLevelWithShadersAndLinks) {
    const auto shaders = processTowerEffectShaders();
    if (!(shaders.plasma && shaders.beam && shaders.bolt && shaders.disrupt))
        GTEST_SKIP() << "a tower effect shader did not compile";
    headlessEncounter enc;
    enc.enterCampaign(8, 1, 1, 1);
    Scene& s = enc.scene;
    struct placement {
        const char* id;
        double x, y;
    };
    // The beam, tesla and disruptor beside three legs of the first route.
    const placement at[] = {{"pulse", 300, 300}, {"missile", 400, 250}, {"beam", 600, 470},
                            {"tesla", 850, 230},  {"disruptor", 1200, 380}};
    for (const auto& p : at) {
        const auto* d = data::GetTower(p.id);
        ASSERT_NE(d, nullptr) << p.id;
        ASSERT_NE(placeTowerCore(s, d, 0, p.x, p.y), nullptr) << p.id;
    }
    ASSERT_FALSE(activeSynergies(s.world()).empty());
    bool engaged = false;
    for (int i = 0; i < 3000 && !engaged; ++i) {
        ASSERT_TRUE(s.Update().has_value());
        int live = 0;
        for (const Tower* tw : s.world().towers) {
            const std::string_view id = tw->Def->ID;
            if (id == "beam" || id == "disruptor") live += tw->Target.Live();
            if (id == "tesla") live += tw->TeslaChainCount > 0;
        }
        engaged = live == 3;
    }
    ASSERT_TRUE(engaged) << "the beam, tesla and disruptor never engaged together";
    battlefieldRenderer r;
    r.prepareEncounter(s.world());
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), s.world(), s.presentation(), frameInputs{});
    EXPECT_GE(r.shaderDraws.plasma, 1u);  // the beam tower's charge, the pulse tower's when it charges
    EXPECT_GE(r.shaderDraws.teslaBolt, 1u);
    expectGolden("beams_level8", img.get());
}

// A co-op guest's field after 300 updates beside its host on level 1: the
// towers both seats built and the enemies where the host's last frame put
// them, drawn from the guest's own World.
TEST_F(BattlefieldGolden, CoopGuestReplica) {
    memoryConn hostConn{true}, guestConn{false};
    memoryConn::link(hostConn, guestConn);
    headlessEncounter host, guest;
    for (auto [e, c, isHost] : {std::tuple{&host, &hostConn, true}, std::tuple{&guest, &guestConn, false}}) {
        setWorkerCount(SceneDoor::world(e->scene), 1);
        e->saves.reachedLevel = data::TotalLevels();
        e->scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        e->scene.SetMode(ModeCoop);
        e->scene.SetLevel(1);
        SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = true;
        e->scene.OnEnter();
    }
    auto both = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(host.scene.Update().has_value());
            ASSERT_TRUE(guest.scene.Update().has_value());
        }
    };
    auto place = [](Scene& s, double x, double y) {
        encounterCommand c;
        c.kind = commandKind::place, c.towerType = "pulse", c.x = x, c.y = y;
        ASSERT_TRUE(bool(submitCommand(s, c)));
    };
    place(host.scene, 420, 440);
    place(host.scene, 1020, 500);
    both(30);
    place(guest.scene, 1100, 760);  // inside the guest seat's own build zone
    both(30);
    encounterCommand wave;
    wave.kind = commandKind::sendWave;
    ASSERT_TRUE(bool(submitCommand(host.scene, wave)));
    // In the co-op mode the wave starts once the guest's seat is ready too.
    encounterCommand ready = indexCommand(commandKind::sendWave, 0);
    ready.seat = 1;
    ASSERT_TRUE(bool(applyCoopSeatCommand(host.scene, ready)));
    both(240);
    ASSERT_TRUE(sendStateFrame(host.scene));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(guest.scene.Update().has_value());
    const World& gw = guest.scene.world();
    ASSERT_EQ(gw.towers.size(), 3u);
    ASSERT_FALSE(gw.enemies.empty());
    battlefieldRenderer r;
    r.prepareEncounter(gw);
    frameInputs in;
    in.multiplayer = true;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), gw, guest.scene.presentation(), in);
    expectGolden("coop_guest_replica", img.get());
}

// The same pair with rapid and missile towers of both seats firing: the
// guest's shots come from the host's frame and fly on along their
// velocities until the next one.
TEST_F(BattlefieldGolden, CoopGuestReplicaShots) {
    memoryConn hostConn{true}, guestConn{false};
    memoryConn::link(hostConn, guestConn);
    headlessEncounter host, guest;
    for (auto [e, c, isHost] : {std::tuple{&host, &hostConn, true}, std::tuple{&guest, &guestConn, false}}) {
        setWorkerCount(SceneDoor::world(e->scene), 1);
        e->saves.reachedLevel = data::TotalLevels();
        e->scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        e->scene.SetMode(ModeCoop);
        e->scene.SetLevel(1);
        SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = true;
        e->scene.OnEnter();
    }
    auto both = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(host.scene.Update().has_value());
            ASSERT_TRUE(guest.scene.Update().has_value());
        }
    };
    auto place = [](Scene& s, const char* type, double x, double y) {
        encounterCommand c;
        c.kind = commandKind::place, c.towerType = type, c.x = x, c.y = y;
        ASSERT_TRUE(bool(submitCommand(s, c))) << type;
    };
    // Beside the two lanes, each in its seat's build zone, the missile in the shared one.
    place(host.scene, "rapid", 1100, 340);
    place(host.scene, "missile", 1000, 540);
    both(30);
    place(guest.scene, "rapid", 1100, 740);
    both(30);
    encounterCommand wave;
    wave.kind = commandKind::sendWave;
    ASSERT_TRUE(bool(submitCommand(host.scene, wave)));
    encounterCommand ready = indexCommand(commandKind::sendWave, 0);
    ready.seat = 1;
    ASSERT_TRUE(bool(applyCoopSeatCommand(host.scene, ready)));
    both(240);
    // On to a moment with shots in flight.
    for (int i = 0; i < 900 && host.scene.world().projectiles.empty(); ++i) both(1);
    ASSERT_TRUE(sendStateFrame(host.scene));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(guest.scene.Update().has_value());
    const World& gw = guest.scene.world();
    ASSERT_EQ(gw.towers.size(), 3u);
    ASSERT_EQ(gw.projectiles.size(), host.scene.world().projectiles.size());
    ASSERT_FALSE(gw.projectiles.empty()) << "a shot in flight";
    battlefieldRenderer r;
    r.prepareEncounter(gw);
    frameInputs in;
    in.multiplayer = true;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), gw, guest.scene.presentation(), in);
    expectGolden("coop_guest_replica_shots", img.get());
}

// A host's rail cannon firing on level 1, drawn on its guest: the frames'
// sniper flashes and impacts reach the guest's cannon through the hooks the
// renderer gives the scene, and the guest draws the trace as the host does.
TEST_F(BattlefieldGolden, CoopGuestReplicaRailCannon) {
    memoryConn hostConn{true}, guestConn{false};
    memoryConn::link(hostConn, guestConn);
    headlessEncounter host, guest;
    for (auto [e, c, isHost] : {std::tuple{&host, &hostConn, true}, std::tuple{&guest, &guestConn, false}}) {
        setWorkerCount(SceneDoor::world(e->scene), 1);
        e->saves.reachedLevel = data::TotalLevels();
        e->scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        e->scene.SetMode(ModeCoop);
        e->scene.SetLevel(1);
        SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = true;
        e->scene.OnEnter();
    }
    guest.scene.SetRemoteRailVisuals(remoteRailVisualHooks());
    auto both = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(host.scene.Update().has_value());
            ASSERT_TRUE(guest.scene.Update().has_value());
        }
    };
    // The operation's roster has no rail cannon: the host's build list takes one.
    SceneDoor::inputRun(host.scene).sel.cachedUnlocked.push_back("sniper");
    SceneDoor::world(host.scene).currency = 5000;
    encounterCommand place;
    place.kind = commandKind::place, place.towerType = "sniper", place.x = 1100, place.y = 340;
    const commandOutcome placed = submitCommand(host.scene, place);
    ASSERT_TRUE(bool(placed)) << *placed.refusal;
    both(30);
    encounterCommand wave;
    wave.kind = commandKind::sendWave;
    ASSERT_TRUE(bool(submitCommand(host.scene, wave)));
    encounterCommand ready = indexCommand(commandKind::sendWave, 0);
    ready.seat = 1;
    ASSERT_TRUE(bool(applyCoopSeatCommand(host.scene, ready)));
    const World& gw = guest.scene.world();
    ASSERT_EQ(gw.towers.size(), 1u);
    const Tower& cannon = *gw.towers[0];
    // The host's first shot flashes on the guest's cannon, and its impact draws the trace.
    for (int i = 0; i < 3000 && !(cannon.RailFireVFX > 0.8); ++i) both(1);
    ASSERT_GT(cannon.RailFireVFX, 0.8) << "the host's flash reached the guest's cannon";
    for (int i = 0; i < 600 && !(cannon.RailImpactVFX > 0.8); ++i) both(1);
    ASSERT_GT(cannon.RailImpactVFX, 0.8) << "and its impact";
    battlefieldRenderer r;
    r.prepareEncounter(gw);
    frameInputs in;
    in.multiplayer = true;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), gw, guest.scene.presentation(), in);
    expectGolden("coop_guest_replica_rail", img.get());
}

// Maze map 1 with the towers of simrun's winning script, its first wave on
// the route: the water, the grid lines, the core cell and the computed route.
TEST_F(BattlefieldGolden, MazeOneWithTowers) {
    headlessEncounter enc;
    setWorkerCount(SceneDoor::world(enc.scene), 1);
    enc.saves.reachedLevel = data::TotalLevels();
    enc.scene.SetMode(ModeMaze);
    enc.scene.SetLevel(1);
    enc.scene.SetForcedSeed(7);
    enc.scene.OnEnter();
    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    const std::pair<double, double> at[] = {{600, 945}, {680, 945}, {920, 185}, {1000, 185},
                                            {1240, 945}, {1320, 945}, {1560, 185}, {1640, 185}};
    for (auto [x, y] : at) ASSERT_NE(placeTowerCore(enc.scene, pulse, 0, x, y), nullptr);
    runTicks(enc.scene, 600);
    ASSERT_FALSE(enc.scene.world().enemies.empty());
    battlefieldRenderer r;
    r.prepareEncounter(enc.scene.world());
    frameInputs in;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), in);
    expectGolden("maze1_towers", img.get());
}

// Level 1 under fire with floating numbers on (as with no save manager) and
// their jitter from a fixed generator: drawn once several numbers are up.
TEST_F(BattlefieldGolden, LevelOneDamageNumbers) {
    headlessEncounter enc;
    enc.enterCampaign(1, 1, 1, 1);
    World& w = SceneDoor::world(enc.scene);
    w.numberRules.settings = nullptr;
    Rand visual(1);
    w.numberRules.visual = &visual;
    placeLevelOneTowers(enc.scene);
    const std::vector<DamageNumber*>& shown = enc.scene.presentation().marks.numbers;
    for (int i = 0; i < 2000 && shown.size() < 4; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    ASSERT_GE(shown.size(), 4u);
    battlefieldRenderer r;
    r.prepareEncounter(enc.scene.world());
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), frameInputs{});
    expectGolden("level1_numbers", img.get());
}

// A wave's clear label at the field's centre stands on its own plate: to a
// player's eyes no grid line or route runs through its letters.
TEST_F(BattlefieldGolden, TheWaveClearLabelKeepsTheFieldsLinesOutOfItsLetters) {
    headlessEncounter enc;
    enc.enterCampaign(1, 1, 1, 1);
    placeLevelOneTowers(enc.scene);
    DamageNumber label;
    label.setText("WAVE 8 CLEAR");
    label.IsText = true, label.ScaleAnim = 1, label.MaxTime = 1.5, label.Timer = 0.2;
    label.Color = {0, 255, 255, 255};
    label.TextWidth = ui::MeasureVaveText(label.Text(), 14);
    const auto& l = game::Layout();
    label.Pos = {l.GameAreaX + l.GameAreaW / 2.0, l.GameAreaY + l.GameAreaH / 2.0};
    auto& numbers = SceneDoor::presentation(enc.scene).marks.numbers;
    numbers.push_back(&label);
    // A selected tower whose range ring passes along the label's letters.
    Tower* t = SceneDoor::world(enc.scene).towers[0];
    t->Pos = {label.Pos.X, label.Pos.Y + t->Range};
    frameInputs in;
    in.selectedTower = t, in.hoveredTower = t;
    battlefieldRenderer r;
    r.prepareEncounter(enc.scene.world());
    auto img = blankFrame();
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    ui::SetLayoutCheck(&check);
    check.BeginFrame(goldenW, goldenH, 1);
    r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), in);
    check.EndFrame();
    ui::SetLayoutCheck(nullptr);
    numbers.erase(std::find(numbers.begin(), numbers.end(), &label));
    bool drawn = false;
    for (const auto& t : check.Texts()) drawn = drawn || t.text == "WAVE 8 CLEAR";
    EXPECT_TRUE(drawn);
    for (const ui::LayoutFinding& f : check.Report())
        if (f.Text == "WAVE 8 CLEAR") ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " against " << f.Other;
}

// Level 15 under simrun's opening of its script, with the level's boss on the route.
TEST_F(BattlefieldGolden, LevelFifteenRunning) {
    headlessEncounter enc;
    enc.saves.selectedHero = "hero_overture";
    enc.enterCampaign(15, 1, 1, 1);
    const std::tuple<const char*, double, double> at[] = {
        {"hero_overture", 670, 400}, {"pulse", 420, 440}, {"pulse", 1020, 500}, {"pulse", 1370, 500}, {"pulse", 670, 330}};
    for (auto [id, x, y] : at) {
        const auto* d = data::GetTower(id);
        ASSERT_NE(placeTowerCore(enc.scene, d, enc.scene.modifiedTowerCost(d), x, y), nullptr) << id;
    }
    runTicks(enc.scene, 800);
    ASSERT_GT(enc.scene.world().lives, 0);
    World& w = SceneDoor::world(enc.scene);
    ASSERT_FALSE(w.paths.empty());
    const auto& route = w.paths[0];
    const geom::Vec2 on = route[route.size() / 2];
    Enemy* boss = w.pools.getEnemy();
    initializeEnemyWithModsMode(boss, data::GetEnemy("boss_helix7"), 0, on.X, on.Y, 1, data::NeutralModifier(), false);
    boss->HP = 0.6 * boss->MaxHP;
    w.enemies.push_back(boss);
    battlefieldRenderer r;
    r.prepareEncounter(enc.scene.world());
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), frameInputs{});
    expectGolden("level15", img.get());
}

// The music's waveform behind level 1, as the player's setting picks it:
// drawn at full scale, or at half scale into its buffer and stretched.
TEST_F(BattlefieldGolden, WaveformBackdrop) {
    struct waveAudio final : shapes::AudioManager {
        void ConsumeWaveformSample() override {}
        std::uint64_t GetLatencyEpoch() override { return 1; }
        double GetLatencyFrames() override { return 0; }
        double GetScrollFraction() override { return 0; }
        void GetWaveformSnapshot(std::array<double, 240>& a, std::array<double, 240>& w,
                                 std::array<double, 240>& m) override {
            for (size_t i = 0; i < a.size(); ++i) {
                a[i] = 0.35 + 0.3 * double((i * 37) % 17) / 16;
                w[i] = double(i % 40) / 40;
                m[i] = 0.3;
            }
        }
        double GetWaveformTimeSeconds() override { return 2; }
        void SetScreenDimensions(int, int) override {}
        bool UsesCWaveformBackend() override { return false; }
    } audio;
    headlessEncounter enc;
    enc.enterCampaign(1, 1, 1, 1);
    placeLevelOneTowers(enc.scene);
    for (const auto& [kind, name] : {std::pair{0, "level1_waveform"}, std::pair{1, "level1_waveform_half"}}) {
        SCOPED_TRACE(name);
        battlefieldRenderer r;
        r.settings.waveformRenderer = kind;
        r.prepareEncounter(enc.scene.world());
        ASSERT_NE(r.waveform, nullptr);
        EXPECT_EQ(r.waveformBuffered != nullptr, kind == 1);
        frameInputs in;
        in.waveformAudio = &audio;
        auto img = blankFrame();
        r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), in);
        expectGolden(name, img.get());
    }
}

// A small hand-built field: a beating tempo tower, a beam tower chaining two
// enemies, a tesla arc, a poison cloud, hurt and
// shielded enemies, a boss with its status rings, damage numbers and a
// placement refused next to a tower.
struct combatField {
    // The numbers and the cloud are the field's own, not the World's or the
    // presentation's to delete.
    ~combatField() { look.marks.numbers.clear(), w.poisonClouds.clear(); }
    World w;
    scenePresentation look;  // no flash, no shake
    Tower tempo, pulse, beam, tesla;
    Enemy grunt, shielded, boss;
    Projectile shot, missile;
    PoisonCloud cloud;
    std::array<DamageNumber, 3> numbers{};

    combatField() {
        w.paths = {{{300, 300}, {900, 300}, {900, 800}, {1850, 800}}, {{300, 900}, {1200, 900}, {1200, 805}, {1850, 805}}};
        w.corePositions = {{1850, 800}};
        w.lives = 12, w.startingLives = 20, w.time = 3.25;
        setTowerDef(tempo, data::GetTower("tempo"));
        tempo.Pos = {700, 500}, tempo.BeatPulse = 0.6, tempo.BeatFlashTimer = 0.1, tempo.Range = 180;
        setTowerDef(pulse, data::GetTower("pulse"));
        pulse.Pos = {1100, 600}, pulse.UpgradeScaleTimer = 0.1, pulse.SynergyLinkGlowTimer = 0.5, pulse.Range = 160;
        pulse.SynergyLinkGlowColor = {150, 200, 255, 255};
        setTowerDef(beam, data::GetTower("beam"));
        beam.Pos = {760, 200}, beam.BeamRampTime = 3, beam.Range = 200;
        setTowerDef(tesla, data::GetTower("tesla"));
        tesla.Pos = {1500, 420}, tesla.TeslaChainCount = 2, tesla.Range = 200;
        tesla.TeslaChainPositions[0] = {1420, 560}, tesla.TeslaChainPositions[1] = {1330, 640};
        w.towers = {&tempo, &pulse, &beam, &tesla};
        setEnemyDef(grunt, data::GetEnemy("basic"));
        grunt.Pos = {600, 300}, grunt.HP = 25, grunt.MaxHP = 100, grunt.PoisonTimer = 1, grunt.ResonanceStacks = 3;
        setEnemyDef(shielded, data::GetEnemy("shielded"));
        shielded.Pos = {900, 450}, shielded.HP = 80, shielded.MaxHP = 100, shielded.Shield = 10;
        shielded.MaxShield = 40, shielded.Armor = 5, shielded.MaxArmor = 10, shielded.VulnerabilityTimer = 1;
        setEnemyDef(boss, data::GetEnemy("boss_titanx"));
        boss.Pos = {1400, 800}, boss.HP = 500, boss.MaxHP = 1000, boss.BurnTimer = 1, boss.BurnStacks = 2;
        boss.SlowTimer = 1, boss.BossSlamCharging = true, boss.BossSlamChargeDur = 0.5, boss.BossSlamMaxDur = 1;
        w.enemies = {&grunt, &shielded, &boss};
        beam.Target = {&grunt, grunt.Generation};
        beam.ChainTargetCount = 2, beam.ChainTargets[0] = {&grunt, 0}, beam.ChainTargets[1] = {&shielded, 0};
        setShotTowerDef(shot, data::GetTower("pulse"));
        shot.Pos = {800, 420};
        setShotTowerDef(missile, data::GetTower("missile"));
        missile.Pos = {1000, 380}, missile.IsMissile = true, missile.Angle = 0.4, missile.FlightTime = 1;
        missile.Trail = {{{960, 365}, {970, 369}, {980, 372}, {990, 376}}};
        w.projectiles = {&shot, &missile};
        cloud.Pos = {1250, 450}, cloud.Radius = 60, cloud.Duration = 3, cloud.Color = {100, 255, 100, 255};
        w.poisonClouds = {&cloud};
        // Plain white numbers: settled, popping, and fading.
        const std::tuple<geom::Vec2, double, double, double> shown[] = {
            {{600, 250}, 42, 0.3, 1}, {{900, 400}, 1250, 0.05, 1.1125}, {{1400, 640}, 7, 0.7, 1}};
        for (size_t i = 0; i < numbers.size(); ++i) {
            auto [at, amount, timer, scale] = shown[i];
            DamageNumber& n = numbers[i];
            n.Pos = at, n.Damage = amount, n.Timer = timer, n.MaxTime = 0.8, n.ScaleAnim = scale;
            n.setDamageText(false, amount);
        }
        for (auto& n : numbers) look.marks.numbers.push_back(&n);
    }
};

TEST_F(BattlefieldGolden, CombatFeedback) {
    combatField c;
    ASSERT_NE(c.tempo.Def, nullptr);
    ASSERT_NE(c.boss.Def, nullptr);
    battlefieldRenderer r;
    r.prepareEncounter(c.w);
    frameInputs in;
    in.placing = data::GetTower("pulse");
    in.placingCost = 0;
    in.cursorX = 735, in.cursorY = 520;  // too close to the tempo tower
    in.selectedTower = &c.pulse;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), c.w, c.look, in);
    EXPECT_EQ(r.stats.placementCode, 4);
    EXPECT_EQ(r.res.boss.drawCount, 1);
    expectGolden("combat", img.get());
}

// A guided step's lock or wanted position outranks a co-op seat's zone: the
// preview reads the guided reason wherever the seat may not build.
TEST_F(BattlefieldGolden, GuidedReasonsOutrankTheSeatsZone) {
    struct leftHalf final : towerCoopLinks {
        void ApplyLinks(World&) override {}
        bool InsideBuildZone(uint8_t, double x, double) const override { return x <= 900; }
    } zones;
    World w;
    w.worldScale = 1;
    w.currency = 1000;
    w.gameMode = ModeCoop;
    w.towerSide.coopLinks = &zones;
    scenePresentation p;
    battlefieldRenderer r;
    r.prepareEncounter(w);
    auto img = blankFrame();
    struct tc {
        double x;
        int64_t guided, want;
    };
    for (const tc c : {tc{700, 0, 0}, tc{1300, 0, 10}, tc{1300, 7, 7}, tc{1300, 8, 8}, tc{700, 8, 8}}) {
        SCOPED_TRACE(::testing::Message() << c.x << " guided " << c.guided);
        frameInputs in;
        in.placing = data::GetTower("pulse");
        in.cursorX = c.x, in.cursorY = 560;
        in.guidedPlacement = c.guided;
        r.drawProductionFrame(img.get(), w, p, in);
        EXPECT_EQ(r.stats.placementCode, c.want);
    }
}

// A Da Capo flash lies over a portal on its spot: the flash's bright core
// shows at the portal's centre.
TEST_F(BattlefieldGolden, DaCapoFlashOverThePortal) {
    if (shapes::Portal() == nullptr) GTEST_SKIP() << "the portal shader did not compile";
    World w;
    Enemy portal, struck;
    for (Enemy* e : {&portal, &struck}) {
        setEnemyDef(*e, data::GetEnemy("basic"));
        e->Pos = e->PrevPos = {1100, 650};
        e->HP = e->MaxHP = 100;
    }
    portal.IsPortal = true, portal.PortalLifetime = 2, portal.PortalMaxLife = 4;
    w.enemies = {&struck, &portal};
    scenePresentation p;
    battlefieldRenderer r;
    r.prepareEncounter(w);
    auto centre = [&](double flash) {
        struck.DaCapoFlash = flash;
        auto img = blankFrame();
        r.drawProductionFrame(img.get(), w, p, frameInputs{});
        const auto px = drovik::testgl::pixels(img.get());
        const size_t i = size_t(4 * (650 * goldenW + 1100));
        return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
    };
    const auto bare = centre(0), flashed = centre(0.6);
    // The core, 220,180,255 at alpha 200, laid over the portal there.
    const int core[3] = {220, 180, 255};
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(flashed[c], (core[c] * 200 + bare[c] * 55) / 255, 16) << c;
}

// The frame's draw time runs from the start the host gives it, the host's
// reading of the frame's inputs within it; without one, from the draw's call.
TEST_F(BattlefieldGolden, TheDrawTimeRunsFromTheHostsStart) {
    World w;
    scenePresentation p;
    battlefieldRenderer r;
    r.prepareEncounter(w);
    frameInputs in;
    auto img = blankFrame();
    in.frameStart = std::chrono::steady_clock::now() - std::chrono::seconds(5);
    r.drawProductionFrame(img.get(), w, p, in);
    r.finishFrameTimings();
    EXPECT_GE(r.stats.timings.total, std::chrono::seconds(5));
    in.frameStart = {};
    r.drawProductionFrame(img.get(), w, p, in);
    r.finishFrameTimings();
    EXPECT_LT(r.stats.timings.total, std::chrono::seconds(5));
}

// A swarm drone is a diamond; its hit ring is drawn around the body, at the
// interpolated position, not where the drone stands at the tick.
TEST_F(BattlefieldGolden, SwarmDroneDiamondAndItsHitRing) {
    World w;
    Enemy owner;
    setEnemyDef(owner, data::GetEnemy("basic"));
    owner.Pos = owner.PrevPos = {200, 900};
    owner.HP = owner.MaxHP = 100;
    w.enemies = {&owner};
    w.perf.qualityLevel = 2;  // a plain sprite, without the glow around its edge
    SwarmDrone d;
    d.Owner = &owner, d.Size = 40, d.Health = d.MaxHP = 10;
    d.PrevPos = {800, 500}, d.Pos = {900, 500}, d.HasPrevPos = true;
    w.activeSwarmDrones = {&d};
    scenePresentation p;
    battlefieldRenderer r;
    r.prepareEncounter(w);
    frameInputs in;
    in.now = interpClockTime{std::chrono::seconds(100)};
    auto draw = [&](double flash) {
        d.HitFlash = flash;
        r.interp.lastTickRealTime = in.now;  // no time since the tick: the drone stands at its previous position
        auto img = blankFrame();
        r.drawProductionFrame(img.get(), w, p, in);
        return drovik::testgl::pixels(img.get());
    };
    auto lit = [](const std::vector<uint8_t>& px, int x, int y) {
        const size_t i = size_t(4 * (y * goldenW + x));
        return px[i] + px[i + 1] + px[i + 2] > 200;
    };
    const auto body = draw(0);
    // The outline: an edge crosses the diagonal at half the radius, where a heptagon's stands further out.
    auto near = [&](const std::vector<uint8_t>& px, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (lit(px, x + dx, y + dy)) return true;
        return false;
    };
    EXPECT_TRUE(near(body, 800 + 20, 500 + 20));
    EXPECT_FALSE(lit(body, 800 + 27, 500 + 27));
    EXPECT_FALSE(lit(body, 900 + 20, 500 + 20)) << "the body stands at the interpolated position";
    // A ring of radius 1.5 x 40 with the flash at its start, read on the diagonal, off the grown body.
    const auto ring = draw(0.25);
    auto ringAt = [&](int cx, int cy) {
        for (int k = 40; k <= 45; ++k)
            if (lit(ring, cx + k, cy + k)) return true;
        return false;
    };
    EXPECT_TRUE(ringAt(800, 500));
    EXPECT_FALSE(ringAt(900, 500));
}

// Two fresh renderers draw one field to the same bytes, and so does a
// renderer's next frame: the renderer keeps no clock, seed or image
// placement that differs between them.
TEST_F(BattlefieldGolden, FreshRenderersDrawAFieldAlike) {
    combatField c;
    auto frames = [&] {
        battlefieldRenderer r;
        r.prepareEncounter(c.w);
        std::array<std::vector<uint8_t>, 2> px;
        for (auto& p : px) {
            auto img = pictures::screenImage(goldenW, goldenH);
            r.drawProductionFrame(img.get(), c.w, c.look, frameInputs{});
            p = drovik::testgl::pixels(img.get());
        }
        return px;
    };
    const auto a = frames(), b = frames();
    auto differ = [](const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
        size_t n = 0;
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) n += x[i] != y[i];
        return x.size() == y.size() ? n : x.size() + y.size();
    };
    EXPECT_EQ(differ(a[0], b[0]), 0u) << "two renderers";
    EXPECT_EQ(differ(a[0], a[1]), 0u) << "the next frame";
}

// The readability marks drawn from the enemies the enemy pass kept are the
// marks the marks' own walk over the field draws: hurt, poisoned, burning,
// resonating and shielded enemies, one out of view, and a renderer that can
// keep only two of them.
TEST_F(BattlefieldGolden, KeptMarksMatchTheWalk) {
    combatField c;
    std::vector<Enemy> crowd(24);
    const char* kinds[] = {"basic", "fast", "warden", "mender", "shielded", "tank"};
    for (size_t i = 0; i < crowd.size(); ++i) {
        Enemy& e = crowd[i];
        setEnemyDef(e, data::GetEnemy(kinds[i % 6]));
        e.Pos = {400 + 60.0 * double(i), 500 + 40.0 * double(i % 5)};
        e.MaxHP = 100, e.HP = 15 + 3.0 * double(i), e.MaxShield = i % 3 == 0 ? 40 : 0, e.Shield = 10;
        e.PoisonTimer = i % 4 == 0, e.BurnTimer = i % 5 == 0, e.BurnStacks = 2;
        e.ResonanceStacks = i % 7 == 0 ? 4 : 0, e.VirusAttached = i % 6 == 1;
        c.w.enemies.push_back(&e);
    }
    crowd[5].Pos = {-900, 500};  // culled by both
    auto frame = [&](size_t keep) {
        battlefieldRenderer r;
        r.prepareEncounter(c.w);
        r.res.readableCapacity = std::min(r.res.readableCapacity, keep);
        auto img = pictures::screenImage(goldenW, goldenH);
        r.drawProductionFrame(img.get(), c.w, c.look, frameInputs{});
        return drovik::testgl::pixels(img.get());
    };
    const auto kept = frame(size_t(-1)), walked = frame(2);
    ASSERT_EQ(kept.size(), walked.size());
    size_t differ = 0;
    for (size_t i = 0; i < kept.size(); ++i) differ += kept[i] != walked[i];
    EXPECT_EQ(differ, 0u);
}

// More marks' discs than the circle batch holds: 2,900 enemies resonating
// at five stacks, seven discs each. The full batch is drawn once on the way
// and every disc still goes down, the last enemy's dots among them.
TEST_F(BattlefieldGolden, MarksOverflowTheDiscBatchOnce) {
    World w;
    scenePresentation look;
    std::vector<Enemy> crowd(2900);
    for (size_t i = 0; i < crowd.size(); ++i) {
        Enemy& e = crowd[i];
        setEnemyDef(e, data::GetEnemy("basic"));
        e.Pos = {400 + double(i % 50) * 20, 300 + double(i / 50) * 10};
        e.MaxHP = e.HP = 100, e.ResonanceStacks = 5;
        w.enemies.push_back(&e);
    }
    crowd.back().Pos = {1700, 900};  // alone, its dots on a dark ground
    w.capacityPlan.Enemies = int64_t(crowd.size());
    battlefieldRenderer r;
    r.prepareEncounter(w);
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), w, look, frameInputs{});
    EXPECT_EQ(r.stats.batchFlushes, 1);
    // The middle of the five dots above the last enemy.
    const auto px = drovik::testgl::pixels(img.get());
    const double S = crowd.back().Def->Size;
    const size_t x = 1700, y = size_t(900 - S - 18), at = 4 * (y * size_t(goldenW) + x);
    ASSERT_LT(at + 3, px.size());
    EXPECT_GT(int(px[at]) + int(px[at + 1]) + int(px[at + 2]), 150) << "the last enemy's middle dot is drawn";
}

// More flyer shadows of one shape than a sprite batch holds: the full batch
// is drawn on the way and the shadows after it still go down, the last
// flyer's as it would alone.
TEST_F(BattlefieldGolden, FlyerShadowsOverflowTheirBatch) {
    auto frameWith = [](size_t crowdSize) {
        World w;
        scenePresentation look;
        std::vector<Enemy> crowd(crowdSize + 1);
        for (size_t i = 0; i < crowd.size(); ++i) {
            Enemy& e = crowd[i];
            setEnemyDef(e, data::GetEnemy("flying"));
            e.Pos = {300 + double(i % 60) * 15, 150 + double(i / 60) * 8};
            e.MaxHP = e.HP = 100;
            w.enemies.push_back(&e);
        }
        crowd.back().Pos = {1700, 800};  // alone, its shadow on the bare ground
        w.capacityPlan.Enemies = int64_t(crowd.size());
        battlefieldRenderer r;
        r.prepareEncounter(w);
        auto img = blankFrame();
        r.drawProductionFrame(img.get(), w, look, frameInputs{});
        const geom::Vec2 at = flyingAltitudeShadowFor(1700, 800, crowd.back().Def->Size, flyingAltitudeVisual{});
        const auto px = drovik::testgl::pixels(img.get());
        const size_t i = 4 * (size_t(at.Y) * size_t(goldenW) + size_t(at.X));
        return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
    };
    const auto lone = frameWith(0), crowded = frameWith(size_t(spriteBatchSprites) + 100);
    EXPECT_EQ(crowded, lone) << "the last flyer's shadow, drawn after the full batch";
}

// The enemy pass spread over helpers draws what it draws alone: a field of
// every kind of body (kernelled, flying, bosses, portals, fading, flashing,
// out of view) and two enemies whose kernels share one slot, under them the
// shots the calling thread draws while the helpers stage, each frame after
// the first (where the slots are filled in order) alike.
TEST_F(BattlefieldGolden, EnemyPassDrawsTheSameOnEveryThreadCount) {
    const char* ids[] = {"basic", "fast", "tank", "swarm", "shielded", "flying", "warden", "mender"};
    World w;
    scenePresentation look;
    std::vector<Enemy> field(1500);
    for (size_t i = 0; i < field.size(); ++i) {
        Enemy& e = field[i];
        setEnemyDef(e, data::GetEnemy(i < 3 ? "boss_titanx" : ids[i % 8]));
        e.Generation = i + 1;
        e.Pos = {300 + double(i * 37 % 1500), 100 + double(i * 53 % 900)};
        e.MaxHP = 100, e.HP = 10 + double(i % 90);
        e.Phased = i % 13 == 0, e.Blinking = i % 17 == 0, e.VulnerabilityTimer = i % 19 == 0;
        e.DaCapoFlash = i % 97 == 0 ? 0.4 : 0;
        e.IsPortal = i % 211 == 5;
        if (i % 101 == 7) e.Pos.X = -400;  // out of view
        // A third moved in the last tick: the small fast ones trail ghosts.
        e.HasPrevPos = i % 3 == 0, e.PrevPos = {e.Pos.X - 2, e.Pos.Y};
        w.enemies.push_back(&e);
    }
    // Another type in the slot of enemy 9's kernel: each takes it in turn.
    setEnemyDef(field[1400], data::GetEnemy("tank"));
    field[1400].Generation = field[9].Generation + 8192;
    // Shots on bodies: sprites, a ghost and orbs, each half under an enemy.
    std::vector<Projectile> shots(60);
    for (size_t i = 0; i < shots.size(); ++i) {
        Projectile& p = shots[i];
        setShotTowerDef(p, data::GetTower(i % 3 == 0 ? "splash" : "pulse"));
        p.Pos = {field[20 * i + 11].Pos.X + 6, field[20 * i + 11].Pos.Y};
        p.IsGhostProjectile = i % 5 == 0;
        w.projectiles.push_back(&p);
    }
    w.time = 7.25;
    w.capacityPlan.Enemies = int64_t(field.size());
    auto frames = [&](int threads) {
        battlefieldRenderer r;
        r.useWorkers(threads);
        r.prepareEncounter(w);
        std::vector<std::vector<uint8_t>> shots;
        for (int k = 0; k < 2; ++k) {
            auto img = blankFrame();
            r.drawProductionFrame(img.get(), w, look, frameInputs{});
            shots.push_back(drovik::testgl::pixels(img.get()));
        }
        return shots;
    };
    (void)frames(1);  // the process's first frame lays out text and atlas pages the later ones find made
    const auto alone = frames(1);
    for (int threads : {2, 4}) {
        const auto spread = frames(threads);
        for (size_t k = 0; k < alone.size(); ++k) {
            size_t differ = 0;
            for (size_t i = 0; i < alone[k].size(); ++i) differ += alone[k][i] != spread[k][i];
            EXPECT_EQ(differ, 0u) << threads << " threads, frame " << k;
        }
    }
}

// The marks' health bars spread over helpers are what the marks alone add:
// full and hurt enemies with and without shield and armour rows, at a low
// quality level and at one that hides full bars and the extra rows, and
// fields with more bars or more discs than their batch holds, where the
// marks add them as they go and draw the full batch on the way. The batches
// keep their last lines and discs once drawn: those are compared, with the
// draws' count.
TEST_F(BattlefieldGolden, HealthBarsAreTheSameOnEveryThreadCount) {
    struct fieldCase {
        size_t enemies;
        int64_t quality;
        bool overflows;
        int64_t resonance = 0;  // every enemy's stacks, where set: ten discs each
    };
    for (const fieldCase c : {fieldCase{1500, 0, false}, fieldCase{1500, 5, false}, fieldCase{8500, 0, true},
                              fieldCase{2500, 0, true, 8}}) {
        World w;
        scenePresentation look;
        std::vector<Enemy> field(c.enemies);
        for (size_t i = 0; i < field.size(); ++i) {
            Enemy& e = field[i];
            setEnemyDef(e, data::GetEnemy(i % 2 == 0 ? "basic" : "tank"));
            e.Generation = i + 1;
            e.Pos = {200 + double(i * 37 % 1600), 80 + double(i * 53 % 940)};
            e.MaxHP = 100, e.HP = i % 3 == 0 ? 100 : 10 + double(i % 90);
            // Every enemy of the crowded field wears all four rows.
            e.MaxShield = c.overflows || i % 2 == 0 ? 50 : 0, e.Shield = i % 5 == 0 ? 50 : 20;
            e.MaxArmor = c.overflows || i % 3 != 1 ? 40 : 0, e.Armor = i % 7 == 0 ? 40 : 10;
            // Other marks in the same pass: discs and tints.
            e.ResonanceStacks = c.resonance > 0 ? c.resonance : i % 16 == 0 ? 3 : 0;
            e.PoisonTimer = i % 4 == 0, e.VirusAttached = i % 32 == 0;
            w.enemies.push_back(&e);
        }
        w.time = 2.5;
        w.perf.qualityLevel = c.quality;
        w.capacityPlan.Enemies = int64_t(field.size());
        struct added {
            std::vector<uint8_t> lines, discs;
            int64_t flushes;
        };
        auto frame = [&](int threads) {
            battlefieldRenderer r;
            r.useWorkers(threads);
            r.prepareEncounter(w);
            auto img = blankFrame();
            r.drawProductionFrame(img.get(), w, look, frameInputs{});
            const auto& lines = r.healthBarBatch->lines;
            const auto& discs = r.res.circleBatch->circles;
            const auto* l = reinterpret_cast<const uint8_t*>(lines.data());
            const auto* d = reinterpret_cast<const uint8_t*>(discs.data());
            return added{{l, l + lines.size() * sizeof lines[0]}, {d, d + discs.size() * sizeof discs[0]},
                         r.stats.batchFlushes};
        };
        const auto alone = frame(1);
        EXPECT_EQ(alone.flushes > 0, c.overflows) << c.enemies << " enemies";
        for (int threads : {2, 4}) {
            const auto spread = frame(threads);
            const std::string at = std::to_string(c.enemies) + " enemies at quality " + std::to_string(c.quality) +
                                   ", " + std::to_string(threads) + " threads";
            EXPECT_TRUE(spread.lines == alone.lines) << at;
            EXPECT_TRUE(spread.discs == alone.discs) << at;
            EXPECT_EQ(spread.flushes, alone.flushes) << at;
        }
    }
}

// Small fast ground enemies that moved in the last tick trail faint ghosts
// behind them (two in the Cinematic preset); a slow, large or still one and
// a flyer leave none, nor does any at a quality level of 2.
TEST_F(BattlefieldGolden, MotionTrails) {
    const char* ids[] = {"basic", "fast", "swarm", "tank", "flying"};
    World w;
    scenePresentation look;
    std::vector<Enemy> field(40);
    for (size_t i = 0; i < field.size(); ++i) {
        Enemy& e = field[i];
        setEnemyDef(e, data::GetEnemy(ids[i % 5]));
        e.Generation = i + 1;
        e.Pos = {360 + double(i % 8) * 180, 220 + double(i / 8) * 160};
        e.MaxHP = e.HP = 100;
        // Each moved along +x in its last tick, by more for the later rows.
        e.HasPrevPos = i % 8 != 7;
        e.PrevPos = {e.Pos.X - 0.5 * double(1 + i / 8), e.Pos.Y};
        w.enemies.push_back(&e);
    }
    w.time = 3.5;
    w.capacityPlan.Enemies = int64_t(field.size());
    auto draw = [&](int64_t preset, bool moved) {
        for (size_t i = 0; i < field.size(); ++i) field[i].HasPrevPos = moved && i % 8 != 7;
        battlefieldRenderer r;
        r.settings.presentationPreset = preset;
        r.prepareEncounter(w);
        auto img = blankFrame();
        r.drawProductionFrame(img.get(), w, look, frameInputs{});
        return img;
    };
    auto trails = draw(2, true);
    const auto with = drovik::testgl::pixels(trails.get()), still = drovik::testgl::pixels(draw(2, false).get());
    size_t differ = 0;
    for (size_t i = 0; i < with.size(); i += 4) differ += with[i] != still[i] || with[i + 1] != still[i + 1] || with[i + 2] != still[i + 2];
    EXPECT_GT(differ, 1000u) << "the moving enemies left no trail";
    expectGolden("motion_trails", trails.get());
}

// Tower marks and looks: experience and hero levels, a nexus link, a prism,
// disabled, drained and corrupted towers, queued barrage shots, an
// ultimate, a rail cannon winding up, and the rail and hero projectiles.
struct towerMarksField {
    World w;
    std::array<Tower, 9> t;
    Enemy target, walker;
    Projectile rail, shard;

    towerMarksField() {
        w.paths = {{{300, 700}, {1850, 700}}};
        w.corePositions = {{1850, 700}};
        w.lives = 20, w.startingLives = 20, w.time = 2.5;
        const char* ids[] = {"pulse", "hero_staccato", "nexus", "prism", "rapid", "splash", "missile", "sniper", "beam"};
        for (size_t i = 0; i < t.size(); ++i) {
            setTowerDef(t[i], data::GetTower(ids[i]));
            t[i].Pos = {400.0 + 170 * double(i), i % 2 == 0 ? 350.0 : 500.0};
            t[i].Range = 120;
            w.towers.push_back(&t[i]);
        }
        t[0].XPLevel = 4, t[0].XPLevelUpTimer = 0.5;
        t[1].IsHero = true, t[1].HeroLevel = 20;
        t[2].NexusBuffedTowers = {&t[0], &t[4]};
        t[3].ActiveMode = 6, t[3].PrismChromaticPhase = 1;
        t[4].Disabled = true, t[4].CorruptorDisabled = true;
        t[5].DrainMult = 0.2, t[5].CorruptionEffect = corruptionEffect::corruptedRounds;
        t[6].SynergyBarrageMiniMissile = true, t[6].BarrageQueued = 3, t[6].UltActive = true, t[6].CorruptionEffect = corruptionEffect::echoFire;
        for (Enemy* e : {&target, &walker}) setEnemyDef(*e, data::GetEnemy("basic"));
        target.Pos = target.PrevPos = {1650, 600}, target.HP = target.MaxHP = 100;
        walker.Pos = walker.PrevPos = {900, 700}, walker.HP = walker.MaxHP = 100, walker.Generation = 3;
        w.enemies = {&target, &walker};
        t[7].Target = {&target, target.Generation}, t[7].WindUp = 0.7;
        t[8].BomberDisableTimer = 1;
        setShotTowerDef(rail, data::GetTower("sniper"));
        rail.Pos = rail.PrevPos = {1500, 560}, rail.Angle = 0.3;
        setShotTowerDef(shard, data::GetTower("hero_adagio"));
        shard.Pos = shard.PrevPos = {1000, 620}, shard.Angle = -0.5;
        w.projectiles = {&rail, &shard};
    }
};

// The tower-marks field drawn with the given inputs, modal overlays included.
std::unique_ptr<drovik::Image> drawMarksFrame(battlefieldRenderer& r, const frameInputs& in) {
    static towerMarksField c;
    static scenePresentation presentation;
    r.prepareEncounter(c.w);
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), c.w, presentation, in);
    r.drawModalOverlays(img.get(), c.w, presentation, in);
    return img;
}

TEST_F(BattlefieldGolden, TowerMarks) {
    towerMarksField c;
    for (const Tower* tw : c.w.towers) ASSERT_NE(tw->Def, nullptr);
    ASSERT_NE(c.shard.TowerDef, nullptr);
    scenePresentation presentation;
    battlefieldRenderer r;
    r.prepareEncounter(c.w);
    frameInputs in;
    in.beatPhase = 0.25;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), c.w, presentation, in);
    EXPECT_EQ(r.stats.batchFlushes, 0);
    expectGolden("tower_marks", img.get());
}

// The guest's disconnect veil over the field, with its leave control; on the
// desktop the pause layer draws no leave control.
TEST_F(BattlefieldGolden, DisconnectOverlay) {
    battlefieldRenderer r;
    frameInputs in;
    in.multiplayer = true, in.pauseFadeAlpha = 1;
    (void)drawMarksFrame(r, in);
    EXPECT_EQ(r.stats.leaveButton.w, 0);
    in.connection.disconnected = true, in.connection.reconnecting = true;
    in.cursorX = 960, in.cursorY = 600, in.mouseDown = true;  // pressed
    auto img = drawMarksFrame(r, in);
    EXPECT_EQ(r.stats.leaveButton.x, 860);
    EXPECT_EQ(r.stats.leaveButton.y, 596);
    EXPECT_EQ(leaveControlState(in, r.stats.leaveButton), 3);
    expectGolden("disconnect", img.get());

    // The host's case, as a peer that knows its state reports it: the wider
    // panel with its own lines, over the same leave control.
    struct hostPeer : memoryConn, connectionStatusSource {
        connectionStatus ConnectionStatus() const override { return {true, false, false}; }
    } peer;
    in.connection = connectionStatusOf(&peer);
    auto host = drawMarksFrame(r, in);
    EXPECT_EQ(r.stats.leaveButton.x, 860);
    const auto a = drovik::testgl::pixels(img.get()), b = drovik::testgl::pixels(host.get());
    int differ = 0;  // the host's panel reaches 25 further left than the guest's
    for (int y = 500; y < 580; ++y)
        for (int x = 762; x < 784; ++x) differ += a[size_t(4 * (y * goldenW + x))] != b[size_t(4 * (y * goldenW + x))];
    EXPECT_GT(differ, 0);
}

// Pulse and splash shots and a portal through their own shaders: each
// shader draws once, and the shots queue no sprites beside them.
TEST_F(BattlefieldGolden, OrbAndPortalShaders) {
    if (shapes::PulseOrb() == nullptr || shapes::BlastOrb() == nullptr || shapes::Portal() == nullptr)
        GTEST_SKIP() << "an orb or portal shader did not compile";
    World w;
    w.paths = {{{300, 500}, {1800, 500}}};
    w.corePositions = {{1800, 500}};
    Projectile pulse, splash, ghost;
    for (Projectile* p : {&pulse, &ghost}) setShotTowerDef(*p, data::GetTower("pulse"));
    setShotTowerDef(splash, data::GetTower("splash"));
    pulse.Pos = {600, 400}, splash.Pos = {800, 400}, ghost.Pos = {700, 300}, ghost.IsGhostProjectile = true;
    w.projectiles = {&pulse, &splash, &ghost};
    Enemy portal;
    setEnemyDef(portal, data::GetEnemy("basic"));
    portal.IsPortal = true, portal.Pos = {1100, 650}, portal.PortalLifetime = 2, portal.PortalMaxLife = 4;
    portal.HP = portal.MaxHP = 100;
    w.enemies = {&portal};
    EXPECT_EQ(projectileOrbOf(pulse, false), projectileOrb::pulse);
    EXPECT_EQ(projectileOrbOf(splash, false), projectileOrb::blast);
    EXPECT_EQ(projectileOrbOf(splash, true), projectileOrb::none);  // reduced quality: sprites
    EXPECT_EQ(projectileOrbOf(ghost, false), projectileOrb::none);

    scenePresentation presentation;
    battlefieldRenderer r;
    r.prepareEncounter(w);
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), w, presentation, frameInputs{});
    EXPECT_EQ(r.shaderDraws.blastOrb, 1u);
    EXPECT_EQ(r.shaderDraws.portal, 1u);
    const auto px = drovik::testgl::pixels(img.get());
    auto lit = [&](int x, int y) {  // enough bright pixels around the shot
        int n = 0;
        for (int v = y - 12; v <= y + 12; ++v)
            for (int u = x - 12; u <= x + 12; ++u) n += px[size_t(4 * (v * goldenW + u))] + px[size_t(4 * (v * goldenW + u)) + 1] > 0x40;
        return n > 20;
    };
    EXPECT_TRUE(lit(600, 400));
    EXPECT_TRUE(lit(800, 400));
}

// The level-end transition: black once the delay is at 2 s or less, the
// flat accessible fill in photosensitive mode.
TEST_F(BattlefieldGolden, LevelEndTransition) {
    battlefieldRenderer r;
    auto img = blankFrame();
    auto at = [&](int x, int y) {
        const auto px = drovik::testgl::pixels(img.get());
        return std::array<int, 3>{px[size_t(4 * (y * goldenW + x))], px[size_t(4 * (y * goldenW + x)) + 1], px[size_t(4 * (y * goldenW + x)) + 2]};
    };
    r.drawLocalResultTransitionEffects(img.get(), 1, 1.5, 0);
    EXPECT_EQ(at(960, 540), (std::array<int, 3>{0, 0, 0}));
    r.settings.photosensitive = true;
    r.drawLocalResultTransitionEffects(img.get(), 0, 2.25, 0);
    const auto c = at(100, 1000);
    EXPECT_NEAR(c[0], 22, 1);
    EXPECT_NEAR(c[1], 62, 1);
    EXPECT_NEAR(c[2], 45, 1);
}

// The HUD's text is queued for the readable layer: the transition's black
// covers it as it covers the panels, not only the panels with the text left lit.
TEST_F(BattlefieldGolden, LevelEndTransitionCoversQueuedText) {
    battlefieldRenderer r;
    auto img = blankFrame();
    auto layer = drovik::NewImage(goldenW, goldenH);
    ui::BeginCrispUIFrame(img.get(), layer.get());
    ui::DrawUITextSized(img.get(), "ENDLESS - WAVE 6", 200, 200, 40, rgba(255, 255, 255, 255));
    r.drawLocalResultTransitionEffects(img.get(), 1, 1.5, 0);
    // The frame's end composites whatever is still queued.
    const auto regions = ui::FinishCrispUIFrameRegions();
    ui::CompositeCrispUIRegions(img.get(), layer.get(), regions, nullptr);
    const auto px = drovik::testgl::pixels(img.get());
    int lit = 0;
    for (int y = 180; y < 280; ++y)
        for (int x = 180; x < 700; ++x) lit += px[size_t(4 * (y * goldenW + x))] > 0x20;
    EXPECT_EQ(lit, 0);
}

// A boss's entrance and fall darken the whole screen, the HUD's queued text
// with its panels: the label ends no brighter than the veil lets white through.
TEST_F(BattlefieldGolden, BossSequencesDarkenQueuedText) {
    static towerMarksField c;
    static scenePresentation presentation;
    struct Case {
        const char* name;
        bool death;
        int ceiling;  // white under the sequence's black veil
    };
    const Case cases[] = {
        {"entrance, halfway", false, 110},
        {"death, at the veil's full strength", true, 160},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        battlefieldRenderer r;
        r.prepareEncounter(c.w);
        frameInputs in;
        if (k.death) {
            in.boss.deathActive = true, in.boss.deathTimer = 1.2, in.boss.deathName = "TITAN-X";
            in.boss.deathX = 1500, in.boss.deathY = 850;
        } else {
            in.boss.entranceActive = true, in.boss.entranceTimer = 1.25, in.boss.entranceName = "TITAN-X";
        }
        auto img = blankFrame();
        auto layer = drovik::NewImage(goldenW, goldenH);
        ui::BeginCrispUIFrame(img.get(), layer.get());
        ui::DrawUITextSized(img.get(), "SCORE 12345", 200, 200, 40, rgba(255, 255, 255, 255));
        r.drawModalOverlays(img.get(), c.w, presentation, in);
        const auto regions = ui::FinishCrispUIFrameRegions();
        ui::CompositeCrispUIRegions(img.get(), layer.get(), regions, nullptr);
        const auto px = drovik::testgl::pixels(img.get());
        int brightest = 0;
        for (int y = 180; y < 280; ++y)
            for (int x = 180; x < 600; ++x) brightest = std::max(brightest, int(px[size_t(4 * (y * goldenW + x))]));
        EXPECT_GT(brightest, 40);  // the label is there, dimmed
        EXPECT_LE(brightest, k.ceiling);
    }
}

// The selection box: a faint cyan fill inside a cyan edge, whichever corner the drag began at.
TEST_F(BattlefieldGolden, DragBox) {
    battlefieldRenderer r;
    frameInputs in;
    const auto plain = drovik::testgl::pixels(drawMarksFrame(r, in).get());
    in.drag = {true, 300, 1000, 100, 900};
    const auto boxed = drovik::testgl::pixels(drawMarksFrame(r, in).get());
    auto at = [](const std::vector<uint8_t>& px, int x, int y) { return &px[size_t(4 * (y * goldenW + x))]; };
    const uint8_t *in0 = at(plain, 200, 950), *in1 = at(boxed, 200, 950);
    EXPECT_NEAR(int(in1[0]), int(in0[0]) * 215 / 255, 2);  // 40 of 255 cyan over the field
    EXPECT_GT(in1[1], in0[1]);
    EXPECT_GT(std::max(at(boxed, 200, 899)[2], at(boxed, 200, 900)[2]), 150);  // the edge
    EXPECT_EQ(at(boxed, 310, 950)[1], at(plain, 310, 950)[1]);  // nothing outside
}

// A boss's death 1.3 s in: the first ring has gone, rings two to five
// expand, the banner shows at full strength.
TEST_F(BattlefieldGolden, BossDeathSequence) {
    battlefieldRenderer r;
    frameInputs in;
    in.boss.deathActive = true, in.boss.deathTimer = 2.4 - 1.3, in.boss.deathX = 1100, in.boss.deathY = 600;
    in.boss.deathColor = {255, 120, 60, 255}, in.boss.deathGlowColor = {255, 200, 120, 255};
    in.boss.deathName = "TITAN-X";
    auto img = drawMarksFrame(r, in);
    expectGolden("boss_death", img.get());
    EXPECT_DOUBLE_EQ(bossEntranceBannerTop(0.5, 1080), 540);
    EXPECT_DOUBLE_EQ(bossEntranceBannerTop(0.1, 1080), (540 + 50) / 2.0 - 50);
}

// Drawing never changes the simulation: the same encounter run without
// frames and with frames under every display setting ends in one checksum.
TEST_F(BattlefieldGolden, ChecksumIndependentOfDrawingAndSettings) {
    struct variant {
        const char* name;
        bool draw;
        displaySettings settings;
        bool damageNumbers;  // the player's switch, read where numbers spawn
    };
    const variant variants[] = {
        {"not drawn", false, {}, false},
        {"shake on", true, {0, false, false, true}, true},
        {"shake off, photosensitive, tactical", true, {1, true, true, false}, false},
        {"cinematic", true, {2, false, false, true}, true},
    };
    uint64_t want = 0;
    auto img = blankFrame();
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        headlessEncounter enc;
        enc.saves.damageNumbers = v.damageNumbers;
        enc.enterCampaign(1, 7, 1, 1);
        placeLevelOneTowers(enc.scene);
        battlefieldRenderer r;
        r.settings = v.settings;
        r.prepareEncounter(enc.scene.world());
        bool shook = false;
        for (int i = 0; i < 1200; ++i) {
            if (i == 600) enc.scene.triggerScreenShake(10, 1);
            ASSERT_TRUE(enc.scene.Update().has_value());
            if (!v.draw || i % 40 != 0) continue;
            r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), frameInputs{});
            const auto [x, y] = r.screenShakeOffset(enc.scene.presentation());
            shook = shook || x != 0 || y != 0;
        }
        EXPECT_EQ(shook, v.draw && v.settings.screenShake && !v.settings.photosensitive);
        EXPECT_EQ(enc.scene.world().numberRules.show, v.damageNumbers);
        const uint64_t sum = enc.scene.StateChecksum();
        if (want == 0) want = sum;
        EXPECT_EQ(sum, want);
    }
}

// The same pair with slowing and poison towers at work: the guest's
// enemies show the slows and poison the host's frame gave them. The status
// tints are process-wide once made, so this picture comes last.
TEST_F(BattlefieldGolden, CoopGuestReplicaStatus) {
    ASSERT_TRUE(bool(shapes::InitStatusEffectShader()));
    ASSERT_TRUE(bool(shapes::InitStatusRingShader()));
    memoryConn hostConn{true}, guestConn{false};
    memoryConn::link(hostConn, guestConn);
    headlessEncounter host, guest;
    for (auto [e, c, isHost] : {std::tuple{&host, &hostConn, true}, std::tuple{&guest, &guestConn, false}}) {
        setWorkerCount(SceneDoor::world(e->scene), 1);
        e->saves.reachedLevel = data::TotalLevels();
        e->scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        e->scene.SetMode(ModeCoop);
        e->scene.SetLevel(1);
        SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = true;
        e->scene.OnEnter();
    }
    auto both = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(host.scene.Update().has_value());
            ASSERT_TRUE(guest.scene.Update().has_value());
        }
    };
    auto place = [](Scene& s, const char* type, double x, double y) {
        encounterCommand c;
        c.kind = commandKind::place, c.towerType = type, c.x = x, c.y = y;
        ASSERT_TRUE(bool(submitCommand(s, c))) << type;
    };
    place(host.scene, "slowing", 1100, 340);
    place(host.scene, "poison", 1000, 540);
    both(30);
    place(guest.scene, "rapid", 1100, 740);
    both(30);
    encounterCommand wave;
    wave.kind = commandKind::sendWave;
    ASSERT_TRUE(bool(submitCommand(host.scene, wave)));
    encounterCommand ready = indexCommand(commandKind::sendWave, 0);
    ready.seat = 1;
    ASSERT_TRUE(bool(applyCoopSeatCommand(host.scene, ready)));
    both(240);
    // On to a moment with a slowed and a poisoned enemy.
    auto afflicted = [&] {
        bool slowed = false, poisoned = false;
        for (const Enemy* e : host.scene.world().enemies)
            if (e != nullptr && !e->Dead) slowed |= e->SlowAmount > 0, poisoned |= e->PoisonTimer > 0;
        return slowed && poisoned;
    };
    for (int i = 0; i < 900 && !afflicted(); ++i) both(1);
    ASSERT_TRUE(afflicted());
    ASSERT_TRUE(sendStateFrame(host.scene));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(guest.scene.Update().has_value());
    const World& gw = guest.scene.world();
    bool slowed = false, poisoned = false;
    for (const Enemy* e : gw.enemies) slowed |= e->SlowAmount > 0, poisoned |= e->PoisonTimer > 0;
    EXPECT_TRUE(slowed && poisoned) << "the replica carries the host's afflictions";
    battlefieldRenderer r;
    r.prepareEncounter(gw);
    frameInputs in;
    in.multiplayer = true;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), gw, guest.scene.presentation(), in);
    expectGolden("coop_guest_replica_status", img.get());
}

}  // namespace
}  // namespace hw::gameplay::render

namespace hw::gameplay::render {
namespace {

// Ground enemies as the game draws them: their bodies poured into the enemy
// liquid, with no kernel beside a poured body. The liquid's program is the
// process's once made, so the picture is drawn in a process of its own and the
// other pictures here keep their flat fills.
void drawGroundEnemiesThroughTheLiquid() {
    if (!shapes::InitEnemyLiquidShader().has_value()) std::exit(2);
    World w;
    scenePresentation look;
    w.paths = {{{300, 540}, {1850, 540}}};
    w.corePositions = {{1850, 540}};
    w.lives = 20, w.startingLives = 20, w.time = 2.5;
    std::array<Enemy, 4> es;
    const char* kinds[] = {"basic", "tank", "shielded", "fast"};
    std::vector<Enemy*> list;
    for (size_t i = 0; i < es.size(); ++i) {
        setEnemyDef(es[i], data::GetEnemy(kinds[i]));
        es[i].Pos = es[i].PrevPos = {500.0 + 120 * double(i), 540};
        es[i].HP = es[i].MaxHP = 100;
        list.push_back(&es[i]);
    }
    w.enemies = list;
    battlefieldRenderer r;
    r.prepareEncounter(w);
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), w, look, frameInputs{});
    // The enemies' strip alone, so a body's look is more than the tolerance.
    constexpr int x0 = 460, y0 = 500, cw = 460, ch = 80;
    const auto px = drovik::testgl::pixels(img.get());
    std::vector<std::uint8_t> strip(size_t(cw) * ch * 4);
    for (int y = 0; y < ch; ++y)
        std::copy_n(px.begin() + (size_t(y0 + y) * goldenW + x0) * 4, size_t(cw) * 4, strip.begin() + size_t(y) * cw * 4);
    for (size_t i = 3; i < strip.size(); i += 4) strip[i] = 255;
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "ground_enemies_liquid", strip, cw, ch);
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST_F(BattlefieldGolden, GroundEnemiesThroughTheLiquid) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(drawGroundEnemiesThroughTheLiquid(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hw::gameplay::render
