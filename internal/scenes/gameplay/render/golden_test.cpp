#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/tower_commands.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// Battlefield frames at the desktop size, drawn on Mesa and compared with
// golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::render {
namespace {

constexpr int W = 1920, H = 1080;

std::string goldenPath(const std::string& name) { return std::string(HW_GOLDEN_DIR) + "/" + name + ".png"; }

bool writePNG(const std::string& path, const std::vector<std::uint8_t>& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = W, img.height = H, img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool readPNG(const std::string& path, std::vector<std::uint8_t>& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    if (img.width != W || img.height != H) return false;
    rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr) != 0;
}

void expectGolden(const std::string& name, drovik::Image* img) {
    auto px = drovik::testgl::pixels(img);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the frame is opaque on screen
    if (const char* u = std::getenv("HW_UPDATE_GOLDEN"); u && *u) {
        ASSERT_TRUE(writePNG(goldenPath(name), px));
        return;
    }
    std::vector<std::uint8_t> want;
    ASSERT_TRUE(readPNG(goldenPath(name), want)) << "missing golden " << goldenPath(name);
    size_t off = 0;
    for (size_t i = 0; i < size_t(W) * H; i++)
        for (int c = 0; c < 3; c++)
            if (std::abs(int(px[i * 4 + c]) - int(want[i * 4 + c])) > 4) {
                off++;
                break;
            }
    EXPECT_LE(off, size_t(W) * H / 500) << name << ": pixels off " << off;
    if (off > 0 && std::getenv("HW_GOLDEN_ACTUAL"))
        writePNG(std::string(std::getenv("HW_GOLDEN_ACTUAL")) + "/" + name + ".png", px);
}

std::unique_ptr<drovik::Image> blankFrame() {
    auto img = drovik::NewImage(W, H);
    img->Fill({0x0505, 0x0808, 0x1010, 0xffff});
    return img;
}

class BattlefieldGolden : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        data::Init();
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) return;
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    }
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
    }
};

// The first four placements of simrun's level 1 script.
void placeLevelOneTowers(Scene& s) {
    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    const std::pair<double, double> at[] = {{670, 400}, {420, 440}, {1020, 500}, {1370, 500}};
    for (auto [x, y] : at) ASSERT_NE(placeTowerCore(s, pulse, s.modifiedTowerCost(pulse), x, y), nullptr);
}

void run(Scene& s, int ticks) {
    for (int i = 0; i < ticks; ++i) ASSERT_TRUE(s.Update().has_value());
}

TEST_F(BattlefieldGolden, LevelOneRunning) {
    headlessEncounter enc;
    enc.enterCampaign(1, 1, 1, 1);
    placeLevelOneTowers(enc.scene);
    run(enc.scene, 900);
    ASSERT_FALSE(enc.scene.world().enemies.empty());
    battlefieldRenderer r;
    r.prepareEncounter(enc.scene.world());
    frameInputs in;
    in.placing = data::GetTower("pulse");
    in.placingCost = enc.scene.modifiedTowerCost(in.placing);
    in.cursorX = 1200, in.cursorY = 300;
    in.waveActive = true;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), in);
    EXPECT_TRUE(r.stats.previewShown);
    EXPECT_EQ(r.stats.batchFlushes, 0);
    expectGolden("level1", img.get());
}

TEST_F(BattlefieldGolden, LevelFifteenRunning) {
    headlessEncounter enc;
    enc.enterCampaign(15, 1, 1, 1);
    run(enc.scene, 800);
    ASSERT_GT(enc.scene.world().lives, 0);
    battlefieldRenderer r;
    r.prepareEncounter(enc.scene.world());
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), frameInputs{});
    expectGolden("level15", img.get());
}

// A small hand-built field: a beating tempo tower, a beam tower chaining two
// enemies, a tesla arc, a poison cloud, hurt and
// shielded enemies, a boss with its status rings, damage numbers and a
// placement refused next to a tower.
struct combatField {
    World w;
    Tower tempo, pulse, beam, tesla;
    Enemy grunt, shielded, boss;
    Projectile shot, missile;
    PoisonCloud cloud;
    std::array<DamageNumber, 3> numbers{};

    combatField() {
        w.paths = {{{300, 300}, {900, 300}, {900, 800}, {1850, 800}}, {{300, 900}, {1200, 900}, {1200, 805}, {1850, 805}}};
        w.corePositions = {{1850, 800}};
        w.lives = 12, w.startingLives = 20, w.time = 3.25;
        tempo.Def = data::GetTower("tempo");
        tempo.Pos = {700, 500}, tempo.BeatPulse = 0.6, tempo.BeatFlashTimer = 0.1, tempo.Range = 180;
        pulse.Def = data::GetTower("pulse");
        pulse.Pos = {1100, 600}, pulse.UpgradeScaleTimer = 0.1, pulse.SynergyLinkGlowTimer = 0.5, pulse.Range = 160;
        beam.Def = data::GetTower("beam");
        beam.Pos = {760, 200}, beam.BeamRampTime = 3, beam.Range = 200;
        tesla.Def = data::GetTower("tesla");
        tesla.Pos = {1500, 420}, tesla.TeslaChainCount = 2, tesla.Range = 200;
        tesla.TeslaChainPositions[0] = {1420, 560}, tesla.TeslaChainPositions[1] = {1330, 640};
        w.towers = {&tempo, &pulse, &beam, &tesla};
        grunt.Def = data::GetEnemy("basic");
        grunt.Pos = {600, 300}, grunt.HP = 25, grunt.MaxHP = 100, grunt.PoisonTimer = 1, grunt.ResonanceStacks = 3;
        shielded.Def = data::GetEnemy("shielded");
        shielded.Pos = {900, 450}, shielded.HP = 80, shielded.MaxHP = 100, shielded.Shield = 10;
        shielded.MaxShield = 40, shielded.Armor = 5, shielded.MaxArmor = 10, shielded.VulnerabilityTimer = 1;
        boss.Def = data::GetEnemy("boss_titanx");
        boss.Pos = {1400, 800}, boss.HP = 500, boss.MaxHP = 1000, boss.BurnTimer = 1, boss.BurnStacks = 2;
        boss.SlowTimer = 1, boss.BossSlamCharging = true, boss.BossSlamChargeDur = 0.5, boss.BossSlamMaxDur = 1;
        w.enemies = {&grunt, &shielded, &boss};
        beam.Target = {&grunt, grunt.Generation};
        beam.ChainTargetCount = 2, beam.ChainTargets[0] = {&grunt, 0}, beam.ChainTargets[1] = {&shielded, 0};
        shot.TowerDef = data::GetTower("pulse");
        shot.Pos = {800, 420};
        missile.TowerDef = data::GetTower("missile");
        missile.Pos = {1000, 380}, missile.IsMissile = true, missile.Angle = 0.4, missile.FlightTime = 1;
        missile.Trail = {{{960, 365}, {970, 369}, {980, 372}, {990, 376}}};
        w.projectiles = {&shot, &missile};
        cloud.Pos = {1250, 450}, cloud.Radius = 60, cloud.Duration = 3, cloud.Color = {100, 255, 100, 255};
        w.poisonClouds = {&cloud};
        numbers[0] = {{600, 250}, 42, 0.3};
        numbers[1] = {{900, 400}, 1250, 0.05};
        numbers[2] = {{1400, 640}, 7, 0.7};
        for (auto& n : numbers) w.damageNumbers.push_back(&n);
    }
};

TEST_F(BattlefieldGolden, CombatFeedback) {
    combatField c;
    ASSERT_NE(c.tempo.Def, nullptr);
    ASSERT_NE(c.boss.Def, nullptr);
    scenePresentation presentation;  // no flash, no shake
    battlefieldRenderer r;
    r.prepareEncounter(c.w);
    frameInputs in;
    in.placing = data::GetTower("pulse");
    in.placingCost = 0;
    in.cursorX = 735, in.cursorY = 520;  // too close to the tempo tower
    in.selectedTower = &c.pulse;
    auto img = blankFrame();
    r.drawProductionFrame(img.get(), c.w, presentation, in);
    EXPECT_EQ(r.stats.placementCode, 4);
    EXPECT_EQ(r.res.boss.drawCount, 1);
    expectGolden("combat", img.get());
}

// Drawing never changes the simulation: the same encounter run without
// frames and with frames under every display setting ends in one checksum.
TEST_F(BattlefieldGolden, ChecksumIndependentOfDrawingAndSettings) {
    struct variant {
        const char* name;
        bool draw;
        displaySettings settings;
    };
    const variant variants[] = {
        {"not drawn", false, {}},
        {"shake on", true, {0, false, false, true, true}},
        {"shake off, photosensitive, tactical", true, {1, true, true, false, false}},
        {"cinematic", true, {2, false, false, true, true}},
    };
    uint64_t want = 0;
    auto img = blankFrame();
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        headlessEncounter enc;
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
        const uint64_t sum = enc.scene.StateChecksum();
        if (want == 0) want = sum;
        EXPECT_EQ(sum, want);
    }
}

}  // namespace
}  // namespace hw::gameplay::render
