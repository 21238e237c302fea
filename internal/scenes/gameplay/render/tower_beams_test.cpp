#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/golden_fixture.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/effect_sinks.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/render/lane_preview.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// The tower effects through their shaders and their line forms, the synergy
// links, the run marks beside the towers and the lane-style sample.

namespace hw::gameplay::render {
namespace {

using pictures::blankImage;

void expectBeamsGolden(const std::string& name, drovik::Image* img) {
    pictures::expectImageGolden(HW_GOLDEN_DIR, name, img);
}

towerEffectShaders noShaders() { return {}; }

class TowerBeams : public pictures::pictureTest {
public:
    static void SetUpTestSuite() {
        if (!pictures::startPictureTests()) return;
        for (auto init : {shapes::InitPlasmaChargeShader, shapes::InitEnergyBeamShader, shapes::InitTeslaBoltShader,
                          shapes::InitPhaseDisruptShader})
            (void)init();
    }
    static bool shadersCompiled() {
        const auto s = processTowerEffectShaders();
        return s.plasma && s.beam && s.bolt && s.disrupt;
    }
};

// A beam tower chaining three enemies, a tesla arc over three points and a
// disruptor on a target.
struct beamField {
    World w;
    Tower beam, tesla, disruptor;
    std::array<Enemy, 3> enemies;

    beamField() {
        w.time = 1.5;
        const geom::Vec2 at[] = {{500, 300}, {600, 360}, {700, 300}};
        for (size_t i = 0; i < enemies.size(); ++i) {
            setEnemyDef(enemies[i], data::GetEnemy("basic"));
            enemies[i].Pos = enemies[i].PrevPos = at[i];
            enemies[i].HP = enemies[i].MaxHP = 100;
            w.enemies.push_back(&enemies[i]);
        }
        setTowerDef(beam, data::GetTower("beam"));
        beam.Pos = {400, 200}, beam.BeamRampTime = 2, beam.Range = 300;
        beam.Target = {&enemies[0], enemies[0].Generation};
        beam.ChainTargetCount = 3;
        for (size_t i = 0; i < 3; ++i) beam.ChainTargets[i] = {&enemies[i], enemies[i].Generation};
        setTowerDef(tesla, data::GetTower("tesla"));
        tesla.Pos = {900, 200}, tesla.Range = 200, tesla.TeslaChainCount = 3;
        tesla.TeslaChainPositions[0] = {950, 300}, tesla.TeslaChainPositions[1] = {1000, 380};
        tesla.TeslaChainPositions[2] = {1080, 420};
        setTowerDef(disruptor, data::GetTower("disruptor"));
        disruptor.Pos = {700, 500}, disruptor.Range = 250;
        disruptor.Target = {&enemies[2], enemies[2].Generation};
        w.towers = {&beam, &tesla, &disruptor};
    }
};

// Each effect draws through its shader when it exists and as lines otherwise, never both.
TEST_F(TowerBeams, ShaderOrLineForm) {
    if (!shadersCompiled()) GTEST_SKIP() << "a tower effect shader did not compile";
    struct tc {
        const char* name;
        towerEffectShaders (*source)();
        int beamLines;
        uint64_t plasma, bolts;
    };
    // Lines: the beam's four and two per chain link, the tesla arc's two per
    // segment, the disruptor's two.
    const tc cases[] = {
        {"line forms", noShaders, 4 + 2 * 2 + 2 * 3 + 2, 0, 0},
        {"shaders", processTowerEffectShaders, 0, 1, 3},
    };
    beamField c;
    ASSERT_NE(c.beam.Def, nullptr);
    auto img = blankImage(1280, 720);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        scenePresentation p;
        frameInputs in;
        battlefieldRenderer r;
        r.prepareEncounter(c.w);
        shapes::SetShaderDrawCounters(&r.shaderDraws);
        frameCtx f{r, img.get(), c.w, p, in, gameArea{0, 0, 1280, 720}};
        f.t = c.w.time;
        f.towerFx = k.source();
        for (const Tower* tw : c.w.towers) drawTowerEffects(f, *tw, nullptr);
        EXPECT_EQ(r.res.beamBatch->count, k.beamLines);
        EXPECT_EQ(r.shaderDraws.plasma, k.plasma);
        EXPECT_EQ(r.shaderDraws.teslaBolt, k.bolts);
        shapes::SetShaderDrawCounters(nullptr);
        if (k.beamLines == 0) continue;
        // The line forms go into the batches sized before play.
        r.res.resetTowerPassBatches();
        hw::testing::AllocationCounter allocs;
        for (const Tower* tw : c.w.towers) drawTowerEffects(f, *tw, nullptr);
        EXPECT_EQ(allocs.Count(), 0u);
    }
}

// The beam batch keeps its 200 lines whatever the plan: a layer with more
// lines draws the full batch and goes on, so no beam is left out.
TEST_F(TowerBeams, AFullBeamBatchIsDrawnAndRefilled) {
    beamField c;
    ASSERT_NE(c.beam.Def, nullptr);
    c.w.capacityPlan.Towers = 100;
    auto img = blankImage(1280, 720);
    scenePresentation p;
    frameInputs in;
    battlefieldRenderer r;
    r.prepareEncounter(c.w);
    ASSERT_EQ(r.res.beamBatch->maxLines, 200);
    frameCtx f{r, img.get(), c.w, p, in, gameArea{0, 0, 1280, 720}};
    f.t = c.w.time;
    f.towerFx = noShaders();
    // 16 lines a pass over the three towers, 15 passes: 240 lines.
    for (int pass = 0; pass < 15; ++pass)
        for (const Tower* tw : c.w.towers) drawTowerEffects(f, *tw, nullptr);
    EXPECT_EQ(r.stats.batchFlushes, 1);
    EXPECT_EQ(r.res.beamBatch->count, 240 - 200);
}

// The pass asks the renderer's source for its shaders, falling back to the process's own.
TEST_F(TowerBeams, PassTakesTheRenderersShaders) {
    if (!shadersCompiled()) GTEST_SKIP() << "a tower effect shader did not compile";
    beamField c;
    scenePresentation p;
    auto img = blankImage(1280, 720);
    for (auto source : {noShaders, static_cast<towerEffectShaders (*)()>(nullptr)}) {
        battlefieldRenderer r;
        r.towerShaderSource = source;
        r.drawProductionFrame(img.get(), c.w, p, frameInputs{});
        EXPECT_EQ(r.shaderDraws.teslaBolt, source == nullptr ? 3u : 0u);
    }
}

// The bursts the effects' ends spark, as the particle system receives them.
struct burstLog final : enemyEffectSink {
    struct burst {
        double x, y;
        int64_t n;
        data::Color c;
    };
    std::vector<burst> got;
    void SpawnExplosion(double x, double y, int64_t n, data::Color c) override { got.push_back({x, y, n, c}); }
};

// Beam ends spark every third update, chain members every fifth, tesla points
// and the disruptor's end every fourth; a draw after such an update repeats them.
TEST_F(TowerBeams, EffectBurstsOnTheUpdateCadence) {
    beamField c;
    scenePresentation p;
    auto img = blankImage(1280, 720);
    struct tc {
        uint64_t frame;
        size_t bursts;
    };
    // beam 1 (3), chain members 2 (5), tesla points 3 and disruptor 1 (4).
    const tc cases[] = {{0, 7}, {3, 1}, {4, 4}, {5, 2}, {7, 0}, {60, 7}};
    battlefieldRenderer r;
    r.towerShaderSource = noShaders;
    r.prepareEncounter(c.w);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.frame);
        c.w.perf.frames = k.frame;
        burstLog log;
        frameInputs in;
        in.particleBursts = &log;
        r.drawProductionFrame(img.get(), c.w, p, in);
        EXPECT_EQ(log.got.size(), k.bursts);
        for (const auto& b : log.got) EXPECT_EQ(b.n, 1);
        // Drawn twice after one update, the bursts come twice.
        r.drawProductionFrame(img.get(), c.w, p, in);
        EXPECT_EQ(log.got.size(), 2 * k.bursts);
    }
    // The beam's spark sits on its target, in the beam's colour.
    c.w.perf.frames = 3;
    burstLog log;
    frameInputs in;
    in.particleBursts = &log;
    r.drawProductionFrame(img.get(), c.w, p, in);
    ASSERT_EQ(log.got.size(), 1u);
    EXPECT_DOUBLE_EQ(log.got[0].x, 500);
    EXPECT_DOUBLE_EQ(log.got[0].y, 300);
    EXPECT_EQ(log.got[0].c, c.beam.Def->Color);
}

// A level-up sparks two particles in its level's colour at every draw of its
// first 30 %, and none after, while its ring stays.
TEST_F(TowerBeams, LevelUpBurstInItsFirstThirtyPercent) {
    World w;
    Tower t;
    setTowerDef(t, data::GetTower("pulse"));
    ASSERT_NE(t.Def, nullptr);
    t.Pos = {300, 300}, t.XPLevel = 3;
    w.towers = {&t};
    w.perf.frames = 7;  // every draw, whatever the update
    scenePresentation p;
    auto img = blankImage(1280, 720);
    battlefieldRenderer r;
    r.prepareEncounter(w);
    struct tc {
        double tau;
        size_t bursts;
    };
    for (const tc k : {tc{1.0, 1}, tc{0.75, 1}, tc{0.65, 0}, tc{0, 0}}) {
        SCOPED_TRACE(k.tau);
        t.XPLevelUpTimer = k.tau;
        burstLog log;
        frameInputs in;
        in.particleBursts = &log;
        r.drawProductionFrame(img.get(), w, p, in);
        ASSERT_EQ(log.got.size(), k.bursts);
        if (k.bursts == 0) continue;
        EXPECT_EQ(log.got[0].n, 2);
        EXPECT_DOUBLE_EQ(log.got[0].x, 300);
        const data::Color gold{255, 215, 0, std::uint8_t(int(200 * k.tau))};
        EXPECT_EQ(log.got[0].c, gold);
    }
}

// A resting sentinel shows its arc while it is selected alone, hovered or a
// member of a group selection; otherwise only its facing mark.
TEST_F(TowerBeams, SentinelArcForEverySelectedSentinel) {
    World w;
    Tower sentinel, other;
    setTowerDef(sentinel, data::GetTower("sentinel"));
    setTowerDef(other, data::GetTower("pulse"));
    ASSERT_NE(sentinel.Def, nullptr);
    sentinel.Pos = {400, 300}, sentinel.Range = 220, sentinel.SentinelFacing = 0.3;
    other.Pos = {900, 300};
    w.towers = {&sentinel, &other};
    const std::vector<towerRef> group{&other, &sentinel}, othersOnly{&other};
    struct Case {
        const char* name;
        const Tower* placed;
        const Tower* hovered;
        const std::vector<towerRef>* selected;
    };
    const Case cases[] = {
        {"nothing selected", nullptr, nullptr, nullptr},
        {"another tower selected", nullptr, nullptr, &othersOnly},
        {"in a group selection", nullptr, nullptr, &group},
        {"hovered", nullptr, &sentinel, nullptr},
        {"selected alone", &sentinel, nullptr, nullptr},
    };
    std::vector<std::vector<uint8_t>> frames;
    for (const Case& c : cases) {
        auto img = blankImage(1280, 720);
        scenePresentation p;
        frameInputs in;
        in.selectedTower = c.placed;
        if (c.selected != nullptr) in.selectedTowers = *c.selected;
        battlefieldRenderer r;
        r.prepareEncounter(w);
        frameCtx f{r, img.get(), w, p, in, gameArea{0, 0, 1280, 720}};
        f.towerFx = noShaders();
        drawTowerEffects(f, sentinel, c.hovered);
        frames.push_back(drovik::testgl::pixels(img.get()));
    }
    // The arc is some thousand channels of the frame; rasterising may move a stray few.
    auto changed = [&](size_t i) {
        size_t n = 0;
        for (size_t k = 0; k < frames[i].size(); ++k) n += std::abs(int(frames[i][k]) - int(frames[0][k])) > 4;
        return n;
    };
    EXPECT_LT(changed(1), 50u) << cases[1].name;
    for (size_t i = 2; i < frames.size(); ++i) EXPECT_GT(changed(i), 1000u) << cases[i].name;
}

struct synergyField {
    World w;
    std::array<Tower, 4> t;
    explicit synergyField(const std::vector<std::vector<size_t>>& groups) {
        const char* ids[] = {"pulse", "slowing", "poison", "missile"};
        for (size_t i = 0; i < t.size(); ++i) {
            setTowerDef(t[i], data::GetTower(ids[i]));
            t[i].Pos = {200.0 + 100 * double(i), 300};
        }
        auto& st = w.towerSide.synergy;
        for (const auto& g : groups) {
            activeSynergy r;
            r.Def = data::SynergyDefs()[0];
            r.first = int64_t(st.arena.size()), r.count = int64_t(g.size());
            for (size_t i : g) st.arena.push_back(&t[i]);
            st.records.push_back(r);
        }
    }
};

TEST_F(TowerBeams, SynergyLinkLinesPerPair) {
    const coopLinkLine coopLink[] = {{0, 0, 10, 10}};
    struct tc {
        const char* name;
        std::vector<std::vector<size_t>> groups;
        int lines;
    };
    const tc cases[] = {
        {"none formed", {}, 0},
        {"a pair: three lines", {{0, 3}}, 3},
        {"a trio: three pairs of three", {{0, 1, 2}}, 9},
        {"a group of four and a pair", {{0, 1, 2, 3}, {1, 3}}, 18 + 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        synergyField c(k.groups);
        scenePresentation p;
        frameInputs in;
        battlefieldRenderer r;
        r.res.ensureGameplayBatches();
        frameCtx f{r, nullptr, c.w, p, in, gameArea{}};
        auto& b = *r.res.synLineBatch;
        hw::testing::AllocationCounter allocs;
        appendSynergyLinkLines(f, b);
        EXPECT_EQ(allocs.Count(), 0u);
        EXPECT_EQ(b.count, k.lines);
        // The links breathe: the brightest pass at alpha int(120 (0.6 + 0.4 sin 3t)), here at t = 0.
        if (k.lines > 0) {
            EXPECT_FLOAT_EQ(b.vertex(4 * 2).ColorA, 72 / 255.f);
        }
        b.Reset();
        // Co-op links join the same batch when two-seat play hands them in.
        in.coopLinks = coopLink;
        auto img = blankImage(64, 64);
        frameCtx g{r, img.get(), c.w, p, in, gameArea{}};
        drawSynergyLinks(g);
        EXPECT_EQ(b.count, 0);
    }
}

// A co-op link is ten dashes, seat 0's cyan and seat 1's magenta in turn,
// brighter and wider under Unison; the full table of links fits through flushes.
TEST_F(TowerBeams, CoopLinkDashes) {
    struct tc {
        const char* name;
        bool unison;
        float alpha;
    };
    for (const tc& k : {tc{"outside Unison: trunc(145 x 0.7)", false, 101}, tc{"under Unison: trunc(220 x 0.7)", true, 154}}) {
        SCOPED_TRACE(k.name);
        World w;
        scenePresentation p;
        frameInputs in;
        const coopLinkLine link[] = {{0, 0, 100, 0}};
        in.coopLinks = link;
        in.coopUnison = k.unison;
        battlefieldRenderer r;
        r.res.ensureGameplayBatches();
        frameCtx f{r, nullptr, w, p, in, gameArea{}};
        auto& b = *r.res.synLineBatch;
        b.Reset();
        appendCoopLinkLines(f, b);
        ASSERT_EQ(b.count, 10);
        const auto first = b.vertex(0), second = b.vertex(4), last = b.vertex(4 * 9);
        EXPECT_FLOAT_EQ(first.ColorR, 0);
        EXPECT_FLOAT_EQ(first.ColorG, 1);
        EXPECT_FLOAT_EQ(first.ColorB, 1);
        EXPECT_FLOAT_EQ(second.ColorR, 1);
        EXPECT_FLOAT_EQ(second.ColorG, 0);
        EXPECT_FLOAT_EQ(first.ColorA, k.alpha / 255.f);
        EXPECT_FLOAT_EQ(last.ColorR, 1) << "the tenth dash is seat 1's";
        // Dash 1 runs from 10 to 17.2 along the link; its corners sit half the width off it.
        float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (int v = 4; v < 8; ++v) {
            minX = std::min(minX, b.vertex(size_t(v)).DstX), maxX = std::max(maxX, b.vertex(size_t(v)).DstX);
            maxY = std::max(maxY, b.vertex(size_t(v)).DstY);
        }
        EXPECT_NEAR(minX, 10, 1e-3);
        EXPECT_NEAR(maxX, 17.2, 1e-3);
        EXPECT_NEAR(maxY, k.unison ? 2 : 1, 1e-3);
    }
    World w;
    scenePresentation p;
    frameInputs in;
    std::vector<coopLinkLine> many(64, coopLinkLine{0, 0, 50, 50});
    in.coopLinks = many;
    battlefieldRenderer r;
    r.res.ensureGameplayBatches();
    auto img = blankImage(64, 64);
    frameCtx f{r, img.get(), w, p, in, gameArea{}};
    auto& b = *r.res.synLineBatch;
    b.Reset();
    appendCoopLinkLines(f, b);
    EXPECT_EQ(r.stats.batchFlushes, 1) << "640 dashes: one full batch drawn on the way";
    EXPECT_EQ(b.count, 640 - synLineBatchLines);
}

TEST_F(TowerBeams, SynergyMembersInSlotOrder) {
    synergyField c({{2, 0, 1}, {3, 1}});
    const auto all = activeSynergies(c.w);
    ASSERT_EQ(all.size(), 2u);
    const auto trio = synergyTowers(c.w, all[0]), pair = synergyTowers(c.w, all[1]);
    ASSERT_EQ(trio.size(), 3u);
    EXPECT_EQ(trio[0], &c.t[2]);
    EXPECT_EQ(trio[2], &c.t[1]);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0], &c.t[3]);
    activeSynergy beyond{nullptr, 5, 2, false};  // a window past the arena holds no towers
    EXPECT_TRUE(synergyTowers(c.w, beyond).empty());
}

// The overture's launched orbitals and momentum bar, two sell auras (one
// spent) and a convoy-protected boss's ring.
TEST_F(TowerBeams, RunMarks) {
    World w;
    w.time = 2;
    Tower hero;
    setTowerDef(hero, data::GetTower("hero_overture"));
    ASSERT_NE(hero.Def, nullptr);
    hero.IsHero = true, hero.Pos = {500, 400}, hero.HeroMomentum = 60, hero.Range = 150;
    std::array<OrbitalProjectile, 3> orbitals{};
    std::vector<OrbitalProjectile*> list;
    const geom::Vec2 at[] = {{600, 330}, {640, 420}, {560, 480}};
    for (size_t i = 0; i < orbitals.size(); ++i) {
        auto& o = orbitals[i];
        o.Launched = i != 2, o.Pos = at[i], o.PrevPos = at[i], o.HasPrevPos = true;
        o.Vel = {120, -40 + 40 * double(i)}, o.Angle = 0.3 * double(i), o.Age = 0.2;
        list.push_back(&o);
    }
    hero.HeroOrbitProjectiles = &list;
    w.heroTower = &hero;
    w.towers = {&hero};
    Enemy boss;
    setEnemyDef(boss, data::GetEnemy("boss_titanx"));
    ASSERT_NE(boss.Def, nullptr);
    boss.Pos = boss.PrevPos = {1300, 500}, boss.HP = boss.MaxHP = 1000, boss.CoopConvoyProtected = true;
    w.enemies = {&boss};
    const sellAura auras[] = {{900, 300, 140, 12, 0.2}, {900, 700, 140, 0, 0.2}, {1100, 700, 100, 0.5, 0.2}};
    scenePresentation p;
    battlefieldRenderer r;
    r.prepareEncounter(w);
    frameInputs in;
    in.sellAuras = auras;
    in.convoy.missionActive = true;
    auto img = blankImage(1920, 1080);
    r.drawProductionFrame(img.get(), w, p, in);
    const auto px = drovik::testgl::pixels(img.get());
    auto red = [&](int x, int y) { return int(px[size_t(4 * (y * 1920 + x))]); };
    EXPECT_GT(red(900, 300), red(900, 700));  // a spent aura draws nothing
    expectBeamsGolden("run_marks", img.get());
}

TEST_F(TowerBeams, LaneStylePreviews) {
    auto img = blankImage(640, 200);
    DrawLaneStylePreview(img.get(), 1, 330, 10, 300, 180, 1.2);
    DrawLaneStylePreview(img.get(), 0, 10, 10, 300, 180, 1.2);
    const auto before = drovik::testgl::pixels(img.get());
    DrawLaneStylePreview(img.get(), 0, 0, 0, 109, 180, 1.2);  // too narrow
    DrawLaneStylePreview(img.get(), 0, 0, 0, 300, 57, 1.2);   // too low
    DrawLaneStylePreview(nullptr, 0, 0, 0, 300, 180, 1.2);
    EXPECT_EQ(drovik::testgl::pixels(img.get()), before);
    expectBeamsGolden("lane_preview", img.get());
}

}  // namespace
}  // namespace hw::gameplay::render
