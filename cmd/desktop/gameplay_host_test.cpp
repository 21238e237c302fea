#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <tuple>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/desktop/gameplay_host.hpp"
#include "fork/drovik/internal/gltest/gltest.hpp"
#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/render/testing/flat_waveform.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/hud/wave_preview.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/gameplay/handles/capacity_view.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/versus/director_hud.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/deck.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/targeting_modal.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/phone_fingers_test.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"
#include "internal/scenes/gameplay/input/phone_escalation.hpp"
#include "internal/data/escalation.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/text.hpp"
#include "internal/versusrules/rules.hpp"

// The gameplay scene's entry in the host's table draws a whole frame of a
// running level: the battlefield, then the HUD with its text on the crisp
// layer. Drawn on Mesa offscreen and compared with a golden picture.

namespace desktop {
namespace {

constexpr int W = 1920, H = 1080;

class GameplayHostFrame : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) return;
        hw::shapes::InitRuntimePrimitives();
        if (!hw::shapes::shapeCache()) hw::shapes::InitShapeCacheWithQuality(2);
    }
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        screen = drovik::NewImage(W, H);
        hw::gameplay::hud::golden::enterLevelOneRunning(enc);
        if (HasFatalFailure()) return;
        entry.prepareFrame();
        entry.cursorSource = [] { return std::pair<double, double>{400, 30}; };  // over the wave telemetry
        // Long after any tick: the movers stand where the tick left them, however long a frame took.
        entry.frameClock = [] { return hw::gameplay::render::interpClockTime{std::chrono::hours(24 * 365 * 50)}; };
    }
    void draw() {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            screen->Fill({0x0505, 0x0505, 0x0c0c, 0xffff});  // the host's clear colour
            entry.Draw(screen.get());
        }));
    }
    // A Pulse Emitter armed and affordable, and a field point where it may
    // stand (x below 0: none found).
    std::pair<double, double> pointAtAFreePlace() {
        auto& w = hw::gameplay::SceneDoor::world(enc.scene);
        w.currency = 1000;
        hw::gameplay::SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
        for (double y = 300; y < 800; y += 10)
            for (double x = 300; x < 1500; x += 10)
                if (hw::gameplay::canPlaceTowerForPlayer(w, 0, x, y)) return {x, y};
        return {-1, -1};
    }
    // The scene's image as the host draws it, in the host's crisp frame: the
    // overlay pass is the host's next call.
    void hostFrame() {
        if (!hostLayer) {
            hostLayer = drovik::NewImage(W, H);
            hw::ui::PrepareCrispUIResources(hostLayer.get());
        }
        ASSERT_TRUE(drovik::testgl::frame([&] {
            screen->Fill({0x0505, 0x0505, 0x0c0c, 0xffff});
            hw::ui::BeginCrispUIFrame(screen.get(), hostLayer.get());
            entry.Draw(screen.get());
            auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
            (void)replay;
            hw::ui::ReplayCrispUICommands(screen.get());
            hw::ui::CompositeCrispUIRegions(screen.get(), hostLayer.get(), regions, nullptr);
        }));
    }
    void overlayPass() {
        ASSERT_TRUE(drovik::testgl::frame([&] { entry.DrawOverlay(screen.get()); }));
    }

    hw::gameplay::headlessEncounter enc;
    gameplayScene entry{enc.scene};
    std::unique_ptr<drovik::Image> screen;
    std::unique_ptr<drovik::Image> hostLayer;
};

// The texts one call draws, as the layout check records them.
std::vector<std::string> textsDrawnBy(const std::function<void()>& draw) {
    hw::ui::LayoutCheck check{hw::ui::LayoutCheck::Player};
    hw::ui::SetLayoutCheck(&check);
    check.BeginFrame(W, H, 1);
    draw();
    check.EndFrame();
    hw::ui::SetLayoutCheck(nullptr);
    std::vector<std::string> out;
    for (const auto& r : check.Texts()) out.emplace_back(r.text);
    return out;
}

bool holds(const std::vector<std::string>& texts, std::string_view t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// The HUD's text caches are made in the entry's preparation, before the
// freeze is armed: the first frames and ticks of play grow none of them.
TEST_F(GameplayHostFrame, TheEntrysTextCachesAreInTheFreezesBaseline) {
    for (int i = 0; i < 3; ++i) {
        draw();
        ASSERT_TRUE(enc.scene.Update());
    }
    const auto& freeze = hw::gameplay::SceneDoor::shell(enc.scene).capacityFreeze;
    ASSERT_TRUE(freeze.armed);
    int textGauges = 0;
    for (size_t i = 0; i < hw::gameplay::sceneCapacityGauges().size(); ++i) {
        const auto& g = hw::gameplay::sceneCapacityGauges()[i];
        if (!g.name.starts_with("text.")) continue;
        ++textGauges;
        EXPECT_LE(freeze.highWater.values[i], freeze.baseline.values[i]) << g.name;
    }
    EXPECT_GT(textGauges, 0);
}

TEST_F(GameplayHostFrame, LevelOneBattlefieldAndHUD) {
    draw();
    EXPECT_FALSE(hw::ui::crispFrameOpen());  // the frame's text was drawn and the frame closed
    EXPECT_GT(entry.hud.autoSendBtn.W, 0);   // the HUD ran
    EXPECT_FALSE(entry.hud.preview.nextWaveComp().empty());  // and listed the next wave under the pointer
    auto px = drovik::testgl::pixels(screen.get());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    hw::gameplay::hud::golden::expectGolden(HW_GOLDEN_DIR, "gameplay_frame_level1", px, W, H);
}

// The drawing's capacity is reserved by the scene's own entry, right after it
// compiles the plan, and once: the host's frame preparation adds none.
TEST_F(GameplayHostFrame, TheSceneEntryReservesTheDrawingOnce) {
    EXPECT_EQ(entry.renderer.renderCapacityReservations, 1);
    entry.prepareFrame();
    EXPECT_EQ(entry.renderer.renderCapacityReservations, 1);
}

// The route images the frame drew into count in the scene's render targets.
TEST_F(GameplayHostFrame, RouteImagesCountInTheRenderTargets) {
    draw();
    const auto [w, h] = entry.renderer.routeTargets[0].Capacity();
    ASSERT_GT(w, 0);
    EXPECT_GE(entry.RenderTargetBytes(), 4 * uint64_t(w) * uint64_t(h));
    EXPECT_GE(entry.RenderTargetAllocations(), entry.renderer.routeTargets[0].Allocations());
    EXPECT_GT(entry.renderer.routeTargets[0].Allocations(), 0u);
}

// The level's entry reserves the route images through the scene's route
// cache, before the capacity freeze, and the scene's layers are the images
// the frames draw; the frames that follow make no buffer anew.
TEST_F(GameplayHostFrame, TheEntryReservesTheRouteImagesTheFramesDraw) {
    hw::gameplay::headlessEncounter other;
    gameplayScene host{other.scene};
    other.enterCampaign(1, 1, 1, 1);
    EXPECT_GT(host.renderer.routeTargets[0].Allocations(), 0u) << "reserved by the entry, before any frame";
    const auto& look = hw::gameplay::SceneDoor::presentation(enc.scene);
    draw();
    ASSERT_NE(look.pathCache.view, nullptr);
    EXPECT_EQ(look.pathCache.view, entry.renderer.routeCache);
    const uint64_t made = entry.RenderTargetAllocations();
    draw();
    EXPECT_EQ(entry.RenderTargetAllocations(), made);
}

// The scene's release, at every entry and on leaving, lets go of what the host
// drew the encounter with: the route tables and renderer, the queued batches
// and ARIA's word layouts. The next entry draws its own routes again.
TEST_F(GameplayHostFrame, TheReleaseLetsGoOfTheHostsEncounterDrawing) {
    auto& aria = hw::gameplay::SceneDoor::ariaRun(enc.scene).aria;
    aria.overlayActive = aria.overlayNoFade = true;  // the full panel lays its words out
    aria.overlayText = "Incoming: a swarm on the north lane.";
    hw::gameplay::splitBriefingWordsWithEnds(aria.overlayWords, &aria.overlayWordEnds, aria.overlayText);
    aria.overlayWordIdx = 3;  // still revealing: the visible words have a layout of their own
    aria.overlayTimer = aria.overlayShowTimer = 2;
    draw();
    auto& r = entry.renderer;
    const size_t routes = r.routeDisplayLengths.size();
    ASSERT_GT(routes, 0u);
    ASSERT_TRUE(r.routeRenderer.prepared);
    ASSERT_GT(entry.aria.layoutSizes().first, 0u);
    ASSERT_GT(entry.aria.layoutSizes().second, 0u);
    // As a draw cut short would leave them.
    r.res.spriteBatch->SetTarget(screen.get());
    r.res.circleBatch->count = 1;
    r.healthBarBatch->count = 1;
    r.res.beamBatch->count = 1;
    r.res.routeLightBatch->SetPathRank(2);

    enc.scene.OnExit();
    EXPECT_TRUE(r.routeDisplayLengths.empty());
    EXPECT_TRUE(r.routeDisplayDistances.empty());
    EXPECT_FALSE(r.routeRenderer.prepared);
    EXPECT_EQ(entry.aria.layoutSizes(), (std::pair<size_t, size_t>{0, 0}));
    EXPECT_EQ(r.res.spriteBatch->Target(), nullptr);
    EXPECT_EQ(r.res.circleBatch->count, 0);
    EXPECT_EQ(r.healthBarBatch->count, 0);
    EXPECT_EQ(r.res.beamBatch->count, 0);
    EXPECT_EQ(r.res.routeLightBatch->rank(), 0.f);

    hw::gameplay::hud::golden::enterLevelOneRunning(enc);
    entry.prepareFrame();
    draw();
    EXPECT_EQ(r.routeDisplayLengths.size(), routes);
    EXPECT_TRUE(r.routeRenderer.prepared);
}

// The entry itself, before its freeze, lays the warp grid calm over the
// screen its input reports (the phone's is 1280 by 720) and makes the
// backdrop's waveform: no first frame makes them. Entered twice, the grid is
// the one made first.
TEST_F(GameplayHostFrame, TheEntryLaysTheWarpGridAndMakesTheWaveform) {
    struct screenCase {
        hw::gameplay::layoutMetrics layout;
        int cols, rows;
    };
    for (const screenCase& c : {screenCase{hw::gameplay::layoutMetrics{}, 1920 / 60 + 2, 1080 / 60 + 2},
                                screenCase{hw::gameplay::phoneClassMetrics(), 1280 / 60 + 2, 720 / 60 + 2}}) {
        SCOPED_TRACE(c.layout.screenW);
        hw::gameplay::headlessEncounter other;
        gameplayScene host{other.scene};
        hw::gameplay::phoneFingers in;
        in.layout = c.layout;
        other.scene.SetInput(&in);
        for (int entered = 0; entered < 2; ++entered) {
            other.enterCampaign(1, 1, 1, 1);
            const hw::grid::WarpGrid* g = host.particles.warpGrid();
            ASSERT_NE(g, nullptr) << "laid by the entry, before any frame";
            EXPECT_EQ(g->Cols(), c.cols);
            EXPECT_EQ(g->Rows(), c.rows);
            EXPECT_FALSE(g->IsActive());
            EXPECT_NE(host.renderer.waveform, nullptr);
            other.scene.OnExit();
        }
        other.scene.SetInput(nullptr);
    }
}

// The HUD's wave and threat lists hold one entry per enemy definition at
// most, and each entry sizes them to the definitions it knows.
TEST_F(GameplayHostFrame, TheHUDsEnemyListsAreSizedToTheDefinitions) {
    for (int entered = 0; entered < 2; ++entered) {
        SCOPED_TRACE(entered);
        draw();
        const size_t n = hw::data::EnemyDefs().size();
        const auto preview = entry.hud.preview.storage();
        EXPECT_EQ(preview.next, n);
        EXPECT_EQ(preview.ids, n);
        EXPECT_EQ(entry.hud.threats.visibleCapacity(), n);
        EXPECT_EQ(entry.hud.threats.detailRowCapacity(), n);
        enc.scene.OnExit();
        hw::gameplay::hud::golden::enterLevelOneRunning(enc);
        entry.prepareFrame();
    }
}

// A briefing portrait left marked from an earlier frame does not show over a
// running encounter: the frame starts with it unmarked. Frames of play differ
// a little from one another; her picture would change far more.
TEST_F(GameplayHostFrame, NoStaleBriefingPortrait) {
    hw::aria::BeginLoad();  // with her pictures at hand, a marked portrait would show
    for (int i = 0; i < 6000 && !hw::aria::portraitsDecoded(); ++i)  // a bounded poll
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(hw::aria::portraitsDecoded());
    ASSERT_TRUE(drovik::testgl::frame([] { hw::aria::EnsureGPUUploaded(); }));
    auto frame = [&] {
        draw();
        return drovik::testgl::pixels(screen.get());
    };
    auto changed = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    };
    const auto first = frame(), second = frame();
    const int noise = changed(first, second);
    entry.aria.briefingOverlayVisible = true;
    EXPECT_LE(changed(second, frame()), 3 * noise + 2000) << "the briefing's portrait shows in play";
}

// While the Reprise rewinds, the frame is the rewind view with the HUD over
// it: no panels or modal layers, and the draw time keeps its value. The
// overlay pass still runs, so a pause menu opened during the rewind shows.
TEST_F(GameplayHostFrame, TheRewindViewEndsWithTheHUDAndKeepsTheOverlayPass) {
    enc.scene.OnExit();
    enc.enterCampaign(15, 1, 1, 1);  // a level that offers the Reprise
    for (int i = 0; i < 800; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    entry.prepareFrame();
    const hw::gameplay::RepriseState* st = enc.scene.repriseView().repriseState;
    ASSERT_NE(st, nullptr);
    hw::gameplay::startRepriseRewind(enc.scene, true);
    ASSERT_TRUE(st->RewindActive);
    ASSERT_NE(std::get<1>(hw::gameplay::getRewindFrame(st)), nullptr) << "a snapshot to show";
    auto& perf = hw::gameplay::SceneDoor::world(enc.scene).perf;
    perf.timeDraw = std::chrono::nanoseconds(12345);
    // With the figures shown, the terrain section's time is kept as the frame took it.
    perf.showProfiling = true;
    perf.timeDrawTerrain = std::chrono::hours(1);
    draw();
    EXPECT_TRUE(entry.renderer.stats.rewindView);
    EXPECT_GT(entry.hud.autoSendBtn.W, 0) << "the HUD did not run";
    EXPECT_EQ(perf.timeDraw, std::chrono::nanoseconds(12345));
    EXPECT_EQ(perf.timeDrawTerrain, entry.renderer.stats.timings.terrain);
    EXPECT_LT(perf.timeDrawTerrain, std::chrono::hours(1));
    perf.showProfiling = false;

    ASSERT_TRUE(hw::gameplay::pauseAndOpenMenu(enc.scene));
    for (int i = 0; i < 40; ++i) (void)entry.Update();  // the menu faded in
    ASSERT_TRUE(st->RewindActive) << "the pause holds the rewind";
    const auto texts = textsDrawnBy([&] { draw(); });
    EXPECT_TRUE(entry.renderer.stats.rewindView);
    EXPECT_TRUE(holds(texts, "RESUME")) << "the menu is open but undrawn";
    EXPECT_EQ(perf.timeDraw, std::chrono::nanoseconds(12345));
}

TEST_F(GameplayHostFrame, SettingsWithoutSaveManagerAreTheDefaults) {
    const auto f = readFrameSettings(nullptr);
    EXPECT_FALSE(f.showFPS);
    EXPECT_FALSE(f.groupedBars);
    EXPECT_TRUE(f.display.screenShake);
    EXPECT_EQ(f.display.presentationPreset, 0);
}

// The frame's preset and lane style are the scene's, read through its save
// manager's readers; the concrete save the host holds does not decide them.
TEST_F(GameplayHostFrame, PresetAndLanesComeFromTheScenesReaders) {
    struct styled final : hw::gameplay::neutralSaveManager, hw::gameplay::presentationPresetSource,
                          hw::gameplay::laneStyleReader {
        int64_t GetPresentationPreset() override { return 1; }
        int64_t GetLaneStyle() override { return 1; }
    } lanes;
    hw::gameplay::SaveManager* before = hw::gameplay::SceneDoor::host(enc.scene).saveManager;
    enc.scene.SetSaveManager(&lanes);
    draw();
    EXPECT_EQ(entry.renderer.settings.presentationPreset, 1);
    EXPECT_TRUE(entry.renderer.settings.laneMitered);
    enc.scene.SetSaveManager(before);
    draw();
    EXPECT_EQ(entry.renderer.settings.presentationPreset, 0);
    EXPECT_FALSE(entry.renderer.settings.laneMitered);
}

// The player's waveform setting, read from a real save manager each frame,
// picks the backdrop's renderer: 1 the half-scale buffer, 0 the full scale.
TEST_F(GameplayHostFrame, WaveformSettingPicksTheBackdropRenderer) {
    hw::rendertesting::flatWaveformAudio audio;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hw_waveform_setting_" + std::to_string(std::random_device{}()));
    auto save = hw::save::Manager::NewHermeticManagerWithDir(dir.string());
    entry.SetSaveManager(save.get());
    entry.SetWaveformAudio(&audio);
    save->SetWaveformRenderer(1);
    draw();
    EXPECT_NE(entry.renderer.waveformBuffered, nullptr);
    save->SetWaveformRenderer(0);
    draw();
    EXPECT_EQ(entry.renderer.waveformBuffered, nullptr);
    EXPECT_NE(entry.renderer.waveform, nullptr);
    entry.SetWaveformAudio(nullptr);
    entry.SetSaveManager(nullptr);
    save.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The entry makes the renderer the save names, so no frame has to make it.
TEST_F(GameplayHostFrame, TheEntryMakesTheWaveformTheSaveNames) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hw_waveform_entry_" + std::to_string(std::random_device{}()));
    auto save = hw::save::Manager::NewHermeticManagerWithDir(dir.string());
    entry.SetSaveManager(save.get());
    save->SetWaveformRenderer(1);
    entry.prepareFrame();
    EXPECT_NE(entry.renderer.waveformBuffered, nullptr);
    entry.SetSaveManager(nullptr);
    save.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The route rendering is sized and drawn in the scene's own entry, with the
// route cache's images, before its memory baseline and freeze: the host's
// frame preparation after it draws nothing again.
TEST_F(GameplayHostFrame, TheEntryPreparesTheRouteRendering) {
    entry.OnExit();
    ASSERT_FALSE(entry.renderer.routeRenderer.prepared);
    enc.enterCampaign(1, 1, 1, 1);  // the scene's entry alone
    EXPECT_TRUE(entry.renderer.routeRenderer.prepared) << "left to the frame's preparation";
    const int64_t renders = entry.renderer.routeCacheRenders;
    entry.prepareFrame();
    EXPECT_TRUE(entry.renderer.routeRenderer.prepared);
    EXPECT_EQ(entry.renderer.routeCacheRenders, renders) << "the frame's preparation drew the routes again";
}

// A route moved is drawn into the route images by the next update, before
// any frame needs them.
TEST_F(GameplayHostFrame, TheUpdateRedrawsMovedRoutes) {
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    draw();
    const int64_t renders = entry.renderer.routeCacheRenders;
    ASSERT_TRUE(entry.Update());
    EXPECT_EQ(entry.renderer.routeCacheRenders, renders) << "unchanged routes drawn again";
    ASSERT_FALSE(w.paths.empty());
    ASSERT_FALSE(w.paths[0].empty());
    w.paths[0][0].Y += 7;
    ASSERT_TRUE(entry.Update());
    EXPECT_EQ(entry.renderer.routeCacheRenders, renders + 1);
    draw();
    EXPECT_EQ(entry.renderer.routeCacheRenders, renders + 1) << "the frame drew them again";
}

// The half-scale waveform is rendered into its buffer by the update, which
// the frame then shows without rendering it again.
TEST_F(GameplayHostFrame, TheUpdatePreparesTheWaveform) {
    hw::rendertesting::flatWaveformAudio audio;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hw_waveform_update_" + std::to_string(std::random_device{}()));
    auto save = hw::save::Manager::NewHermeticManagerWithDir(dir.string());
    entry.SetSaveManager(save.get());
    entry.SetWaveformAudio(&audio);
    save->SetWaveformRenderer(1);
    draw();  // the setting is read with the frame
    ASSERT_NE(entry.renderer.waveformBuffered, nullptr);
    const int64_t before = entry.renderer.waveformPreparations;
    ASSERT_TRUE(entry.Update());
    EXPECT_EQ(entry.renderer.waveformPreparations, before + 1);
    draw();
    EXPECT_EQ(entry.renderer.waveformPreparations, before + 1);
    entry.SetWaveformAudio(nullptr);
    entry.SetSaveManager(nullptr);
    save.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The host asks the scene, as it draws the cursor, whether the pointer would
// select an enemy: over one it would, beside it and under the pause menu not.
TEST_F(GameplayHostFrame, TheHostSeesTheSelectableCursorOverAnEnemy) {
    auto* provider = dynamic_cast<hw::game::CursorSelectableProvider*>(static_cast<hw::game::Scene*>(&entry));
    ASSERT_NE(provider, nullptr);
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    const hw::data::EnemyDef* def = hw::data::GetEnemy("tank");
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, hw::gameplay::admitToEnemies, def);
    ASSERT_TRUE(ok);
    hw::gameplay::Enemy* e = adm.newEnemy(def, 0, 1200, 640, 1);
    w.commitEnemy(hw::gameplay::admitToEnemies, e);
    enc.scene.rebuildSpatialGrid();
    EXPECT_TRUE(provider->CursorSelectableAt(1200, 640));
    EXPECT_TRUE(provider->CursorSelectableAt(1210, 640));
    EXPECT_FALSE(provider->CursorSelectableAt(1300, 640));
    hw::gameplay::SceneDoor::presentation(enc.scene).pauseMenuOpen = true;
    EXPECT_FALSE(provider->CursorSelectableAt(1200, 640));
    hw::gameplay::SceneDoor::presentation(enc.scene).pauseMenuOpen = false;
}

// A guest whose host is gone may only leave: the pause menu it had open
// waits under the disconnect panel, whose LEAVE GAME stays in view, and
// shows again once the link is back.
TEST_F(GameplayHostFrame, ALostPeersLeaveControlIsNotHiddenUnderThePauseMenu) {
    hw::gameplay::memoryConn guest{false};
    auto& mp = hw::gameplay::SceneDoor::modes(enc.scene).mp;
    mp.conn = &guest, mp.isHost = false;
    auto& p = hw::gameplay::SceneDoor::presentation(enc.scene);
    p.pauseMenuOpen = true, p.uiAnim.pauseMenuAnim = 1;
    auto frame = [&] {
        return textsDrawnBy([&] {
            hostFrame();
            overlayPass();
        });
    };
    guest.connected = false;
    const auto lost = frame();
    EXPECT_TRUE(holds(lost, "LEAVE GAME"));
    EXPECT_FALSE(holds(lost, "STAGE SELECT"));
    guest.connected = true;
    const auto back = frame();
    EXPECT_FALSE(holds(back, "LEAVE GAME"));
    EXPECT_TRUE(holds(back, "STAGE SELECT"));
    p.pauseMenuOpen = false;
    mp.conn = nullptr;
}

// The ghost gives way to an enemy only where the pointer would select it:
// the same enemy under a running victory delay or the synergy badge leaves
// the preview shown.
TEST_F(GameplayHostFrame, TheGhostGivesWayOnlyToASelectableEnemy) {
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    w.currency = 1000;
    const hw::data::EnemyDef* def = hw::data::GetEnemy("tank");
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, hw::gameplay::admitToEnemies, def);
    ASSERT_TRUE(ok);
    hw::gameplay::Enemy* e = adm.newEnemy(def, 0, 1200, 640, 1);
    w.commitEnemy(hw::gameplay::admitToEnemies, e);
    enc.scene.rebuildSpatialGrid();
    hw::gameplay::SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
    entry.cursorSource = [] { return std::pair<double, double>{1200, 640}; };
    auto& end = hw::gameplay::SceneDoor::endOfLevelRun(enc.scene).endScreen;
    auto& badge = w.towerSide.synergy.badge;
    struct holdCase {
        const char* what;
        double* delay;
        bool* flag;
        bool shown;
    };
    const holdCase cases[] = {
        {"a selectable enemy", nullptr, nullptr, false},
        {"a victory delay", &end.victoryDelayTimer, nullptr, true},
        {"the synergy badge", nullptr, &badge.active, true},
    };
    for (const holdCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.delay != nullptr) *c.delay = 1.5;
        if (c.flag != nullptr) *c.flag = true;
        draw();
        EXPECT_EQ(entry.renderer.stats.previewShown, c.shown);
        if (c.delay != nullptr) *c.delay = 0;
        if (c.flag != nullptr) *c.flag = false;
    }
}

TEST_F(GameplayHostFrame, BuildChoiceReachesThePlacementPreview) {
    hw::gameplay::SceneDoor::inputRun(enc.scene).sel.tower = "beam";
    draw();
    ASSERT_NE(entry.frameIn.placing, nullptr);
    EXPECT_EQ(entry.frameIn.placing->ID, "beam");
    EXPECT_EQ(entry.frameIn.placingCost, enc.scene.modifiedTowerCost(entry.frameIn.placing));
}

// The footer's sections are drawn over the field's lowest rows and take the
// pointer: no placement preview on its buttons or its context section, and a
// press there places nothing; the field between the sections and above them
// is the field's.
TEST_F(GameplayHostFrame, TheFootersSectionsTakeThePointerFromTheField) {
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    w.currency = 1000;
    struct pointerCase {
        const char* where;
        double x, y;
        bool field;
    };
    const pointerCase cases[] = {
        {"on the FAST button", 1585, 1044, false},
        {"on the context section", 450, 1040, false},
        {"between the sections", 900, 1040, true},
        {"on the field above the footer", 450, 990, true},
    };
    for (const pointerCase& c : cases) {
        SCOPED_TRACE(c.where);
        sel.tower = "pulse";
        static std::pair<double, double> at;
        at = {c.x, c.y};
        entry.cursorSource = [] { return at; };
        draw();
        EXPECT_EQ(entry.renderer.stats.previewShown, c.field);
        if (c.field || !hw::gameplay::canPlaceTowerForPlayer(w, 0, c.x, c.y)) continue;
        const size_t towers = w.towers.size();
        hw::gameplay::inputSnapshot in;
        in.primaryPress = in.leftRelease = true;
        in.x = c.x, in.y = c.y;
        hw::gameplay::dispatchPlayerInput(enc.scene, in);
        EXPECT_EQ(w.towers.size(), towers) << "the press went on to the field";
        EXPECT_FALSE(sel.isDragging);
    }
}

// With the pad driving the pointer the ghost stands at the pad's cursor, where
// its press places, not at the mouse; the footer then names the pad's buttons.
TEST_F(GameplayHostFrame, TheGhostFollowsThePadsCursor) {
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    w.currency = 1000;
    hw::gameplay::SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
    std::pair<double, double> spot{-1, -1};
    for (double y = 300; y < 800 && spot.first < 0; y += 10)
        for (double x = 300; x < 1500 && spot.first < 0; x += 10)
            if (hw::gameplay::canPlaceTowerForPlayer(w, 0, x, y)) spot = {x, y};
    ASSERT_GE(spot.first, 0);
    entry.cursorSource = [] { return std::pair<double, double>{450, 1040}; };  // the mouse rests on the footer
    auto owned = hw::input::NewGamepad(W, H);
    hw::input::Gamepad& pad = *owned;
    entry.pad = &pad;
    draw();
    EXPECT_FALSE(entry.renderer.stats.previewShown) << "the mouse's place shows none";
    pad.Connected = pad.CursorActive = true, pad.MouseCursorActive = false;
    pad.CursorX = spot.first, pad.CursorY = spot.second;
    draw();
    EXPECT_TRUE(entry.renderer.stats.previewShown);
    EXPECT_EQ(entry.renderer.stats.placementCode, 0);
    EXPECT_TRUE(entry.hudIn.padCursor);
    entry.pad = nullptr;
}

// While a layout change holds the touches, the frame's cursor is the blocked
// point on any scene, not only a versus pair's: no placement preview, no
// hovered tower; once released the same pointer shows the preview again.
TEST_F(GameplayHostFrame, ALayoutChangesTouchBlockTakesTheFramesCursor) {
    static std::pair<double, double> at;
    at = pointAtAFreePlace();
    ASSERT_GE(at.first, 0);
    entry.cursorSource = [] { return at; };
    bool& blocked = hw::gameplay::SceneDoor::inputRun(enc.scene).phone.towerPanel.layoutBlockTouches;
    blocked = true;
    draw();
    EXPECT_EQ(entry.frameIn.cursorX, -1e9);
    EXPECT_FALSE(entry.renderer.stats.previewShown);
    EXPECT_EQ(entry.frameIn.hoveredTower, nullptr);
    blocked = false;
    draw();
    EXPECT_EQ(entry.frameIn.cursorX, at.first);
    EXPECT_TRUE(entry.renderer.stats.previewShown);
}

// The NEW THREAT card the last frame showed lies over the whole scene: on
// the field under it the pointer brings up no placement preview, where the
// same pointer without the card does.
TEST_F(GameplayHostFrame, TheNewThreatCardTakesTheScenesHover) {
    hw::ui::PointerClaims claims;
    enc.scene.SetPointerClaims(&claims);
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    static std::pair<double, double> at;
    at = pointAtAFreePlace();
    ASSERT_GE(at.first, 0);
    entry.cursorSource = [] { return at; };
    const auto shownTwice = [&] {
        for (int i = 0; i < 2; ++i) {
            claims.BeginFrame();
            draw();
            claims.EndFrame();
        }
        return entry.renderer.stats.previewShown;
    };
    EXPECT_TRUE(shownTwice());

    hw::gameplay::Enemy* target = nullptr;
    for (hw::gameplay::Enemy* e : w.enemies)
        if (e != nullptr && !e->Dead && e->Def != nullptr) target = e;
    ASSERT_NE(target, nullptr);
    target->Def = hw::data::GetEnemy("commander");
    hw::gameplay::enemyIntroState& in = w.enemySide.intro;
    in.active = true, in.enemyID = target->Def->ID, in.target = target, in.targetGen = target->Generation;
    in.timer = 3;
    EXPECT_FALSE(shownTwice());
    in.active = false;
    enc.scene.SetPointerClaims(nullptr);
}

// Just above the footer the preview's reason is placed low enough to reach
// under the context section, which covers it.
TEST_F(GameplayHostFrame, APlacementReasonUnderTheFooterIsCovered) {
    hw::gameplay::SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
    hw::gameplay::SceneDoor::world(enc.scene).currency = 0;  // "INSUFFICIENT CREDITS"
    entry.cursorSource = [] { return std::pair<double, double>{450, 1000}; };
    // As the host draws: the frame's text on the crisp layer, composed after.
    auto layer = drovik::NewImage(W, H), composed = drovik::NewImage(W, H);
    hw::ui::PrepareCrispUIResources(layer.get());
    const auto texts = textsDrawnBy([&] {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            hw::rendertesting::composeCrispFrame(screen.get(), layer.get(), composed.get(),
                                                 {0x0505, 0x0505, 0x0c0c, 0xffff}, [&] { entry.Draw(screen.get()); });
        }));
    });
    ASSERT_TRUE(entry.renderer.stats.previewShown);
    EXPECT_EQ(entry.renderer.stats.placementCode, 9);
    EXPECT_TRUE(holds(texts, "INSUFFICIENT CREDITS")) << "no reason drawn under the section";
    // The yellow reason (255, 255, 0) shows at most dimmed under the section's grounded face.
    const auto px = drovik::testgl::pixels(composed.get());
    int brightest = 0;
    for (int y = 1034; y < 1054; ++y)
        for (int x = 380; x < 520; ++x) brightest = std::max(brightest, int(px[size_t(4 * (y * W + x))]));
    EXPECT_LT(brightest, 230) << "the reason is drawn over the section";
}

// The targeting modal takes clicks from half open on, at its resting place;
// the upgrade panel's tower stays drawn while the panel closes.
TEST_F(GameplayHostFrame, PanelsSlideOnTheUpdate) {
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    const auto& anim = enc.scene.presentation().uiAnim;
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    sel.targetingModal = true;
    sel.targetingTower = t;
    (void)entry.Update();
    EXPECT_EQ(entry.TargetingModal(enc.scene, *t).rest.W, 0);  // a ninth open
    for (int i = 0; i < 4; ++i) (void)entry.Update();
    const auto open = entry.TargetingModal(enc.scene, *t).rest;
    EXPECT_GT(open.W, 0);
    const auto drawn = entry.UpgradePanel(enc.scene, *t);
    const hw::gameplay::hud::targetingPanelSpan span{drawn.x, drawn.w};
    const auto rest =
        hw::gameplay::hud::targetingModalLayout(hw::gameplay::hud::currentHUDMetrics(), enc.scene.world(), *t, 1, &span);
    EXPECT_EQ(open.X, rest.restX);
    draw();

    sel.placed = {};
    sel.towers.clear();
    sel.showingUpgradeUI = sel.targetingModal = false;
    (void)entry.Update();
    EXPECT_TRUE(anim.upgradePanelTower.is(t));
    EXPECT_GT(anim.upgradePanelSlide, 0.001);
    draw();  // the closing panel, without a selection
    for (int i = 0; i < 12; ++i) (void)entry.Update();
    EXPECT_FALSE(anim.upgradePanelTower);
    EXPECT_EQ(anim.targetingSlide, 0);
}

// The modal the frame draws and clicks rests beside the upgrade panel as
// drawn, also where the panel is kept inside the screen near a side: no
// part of the panel lies under it.
TEST_F(GameplayHostFrame, TheTargetingModalRestsBesideTheDrawnPanel) {
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    const auto home = t->Pos;
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    sel.targetingModal = true;
    sel.targetingTower = t;
    for (int i = 0; i < 12; ++i) (void)entry.Update();  // slid in
    for (const double x : {home.X, 40.0, double(W) - 40}) {
        SCOPED_TRACE(x);
        t->Pos.X = x;
        const auto panel = entry.UpgradePanel(enc.scene, *t);
        const auto modal = entry.TargetingModal(enc.scene, *t).rest;
        ASSERT_GT(modal.W, 0);
        EXPECT_TRUE(modal.X >= panel.x + panel.w || modal.X + modal.W <= panel.x)
            << "modal " << modal.X << "+" << modal.W << " over panel " << panel.x << "+" << panel.w;
        EXPECT_GE(modal.X, 0);
        EXPECT_LE(modal.X + modal.W, double(W));
    }
    t->Pos = home;
}

// The guided caption is told of the tower panels the frame drew under it,
// and of none once they closed.
TEST_F(GameplayHostFrame, TheGuidedCaptionLearnsTheOpenTowerPanels) {
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    for (int i = 0; i < 12; ++i) (void)entry.Update();
    draw();
    const auto drawn = entry.hud.drawnTowerPanels();
    ASSERT_FALSE(drawn.empty());
    ASSERT_EQ(entry.guidedIn.openPanels.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        const auto& g = entry.guidedIn.openPanels[i];
        EXPECT_EQ((std::array{g.X, g.Y, g.W, g.H}), (std::array{drawn[i].X, drawn[i].Y, drawn[i].W, drawn[i].H}));
    }
    sel.placed = {};
    sel.towers.clear();
    sel.showingUpgradeUI = false;
    for (int i = 0; i < 12; ++i) (void)entry.Update();
    draw();
    EXPECT_TRUE(entry.guidedIn.openPanels.empty());
}

// The desktop lays the spotlight's card out freely: it takes no native panel
// even where the layout reports one.
TEST_F(GameplayHostFrame, TheDesktopTakesNoNativeSpotlightPanel) {
    auto& lay = hw::game::Layout();
    const bool was = lay.nativePanels;
    lay.nativePanels = true;
    (void)entry.Update();
    draw();
    lay.nativePanels = was;
    EXPECT_EQ(entry.guidedIn.screenClass, hw::game::ScreenClassDesktop);
    EXPECT_FALSE(entry.guidedIn.nativePanel);
    EXPECT_FALSE(entry.guidedIn.towerRail.has_value());
}

// The frame draws the upgrade panel only while the selection shows it: a
// deselected tower's panel is gone at once, though its slide still runs down.
// Asked straight, the panel entry still draws the closing panel.
TEST_F(GameplayHostFrame, TheUpgradePanelGoesWithTheSelection) {
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    const auto& anim = hw::gameplay::SceneDoor::presentation(enc.scene).uiAnim;
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    for (int i = 0; i < 12; ++i) (void)entry.Update();
    draw();
    ASSERT_FALSE(entry.hud.drawnTowerPanels().empty());
    sel.placed = {};
    sel.towers.clear();
    sel.showingUpgradeUI = false;
    (void)entry.Update();
    ASSERT_GT(anim.upgradePanelSlide, 0.001);
    draw();
    EXPECT_TRUE(entry.hud.drawnTowerPanels().empty());
    ASSERT_TRUE(drovik::testgl::frame([&] { entry.hud.drawUpgradeUI(screen.get(), enc.scene.view(), entry.hudIn); }));
    EXPECT_FALSE(entry.hud.drawnTowerPanels().empty());
}

// The group panel shows only while the selection shows its panel; the group
// reaches the frame, whose sentinels draw their arcs for it.
TEST_F(GameplayHostFrame, GroupPanelOnlyWhileTheSelectionShowsIt) {
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    const auto& towers = hw::gameplay::SceneDoor::world(enc.scene).towers;
    ASSERT_GE(towers.size(), 2u);
    sel.towers.assign(towers.begin(), towers.begin() + 2);
    sel.showingUpgradeUI = false;
    draw();
    EXPECT_EQ(entry.frameIn.selectedTowers.size(), 2u);
    EXPECT_TRUE(entry.hud.multiTypeCounts.empty());  // the panel lists the types it draws
    sel.showingUpgradeUI = true;
    draw();
    EXPECT_FALSE(entry.hud.multiTypeCounts.empty());
    sel.towers.clear();
    sel.showingUpgradeUI = false;
}

// A group's panel, like a single tower's, keeps the placement preview off
// the field while it shows.
TEST_F(GameplayHostFrame, TheGroupPanelHoldsOffThePlacementPreview) {
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    const auto& towers = hw::gameplay::SceneDoor::world(enc.scene).towers;
    ASSERT_GE(towers.size(), 2u);
    sel.tower = "beam";
    entry.cursorSource = [] { return std::pair<double, double>{450, 990}; };
    draw();
    ASSERT_TRUE(entry.renderer.stats.previewShown) << "the open field shows the ghost";
    sel.towers.assign(towers.begin(), towers.begin() + 2);
    sel.placed = {};
    sel.showingUpgradeUI = true;
    draw();
    EXPECT_FALSE(entry.renderer.stats.previewShown);
    sel.towers.clear();
    sel.showingUpgradeUI = false;
    sel.tower.clear();
}

// A phone's tap on the threat roster hits the roster as the HUD lays it out:
// right-aligned in its band, no wider than its contents; none without one.
TEST_F(GameplayHostFrame, ThreatRosterTapsHitTheLaidOutRoster) {
    const auto m = hw::gameplay::phoneClassMetrics();
    const auto band = hw::gameplay::phoneThreatRosterBand(m);
    auto& icons = hw::gameplay::SceneDoor::world(enc.scene).enemySide.roster.activeThreatIcons;
    const auto kept = icons;
    icons.assign(1, hw::gameplay::threatIcon{"basic", {}, {0, 255, 255, 255}, {0, 255, 255, 255}, "Drone"});
    const auto r = entry.ThreatRoster(enc.scene, m);
    EXPECT_EQ(r.Right(), band.Right());
    EXPECT_GT(r.X, band.X);
    EXPECT_EQ(r.Y, band.Y);
    icons.clear();
    EXPECT_EQ(entry.ThreatRoster(enc.scene, m).W, 0);
    icons = kept;
}

// Entering an encounter starts loading ARIA's portraits, so her overlay and
// the briefing show her picture rather than the bars that stand in for it.
TEST_F(GameplayHostFrame, EntryLoadsARIAsPortraits) {
    entry.OnEnter();
    for (int i = 0; i < 6000 && !hw::aria::portraitsDecoded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(hw::aria::portraitsDecoded());
    ASSERT_TRUE(drovik::testgl::frame([] { hw::aria::EnsureGPUUploaded(); }));
    EXPECT_NE(hw::aria::Portrait(0), nullptr);
    EXPECT_NE(hw::aria::Portrait(16), nullptr);
}

// The development server's load_level with a lives override starts the
// encounter with those lives: the core is whole and none are counted lost.
TEST_F(GameplayHostFrame, LoadLevelLivesOverrideIsTheStart) {
    ASSERT_TRUE(entry.MCPPrepareLevel(3, "campaign", 42, -1, 7, 0, 1, true, true, false));
    entry.OnEnter();
    const auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    EXPECT_EQ(w.lives, 7);
    EXPECT_EQ(w.startingLives, 7);
    EXPECT_EQ(enc.scene.presentation().uiAnim.displayedLives, 7);
}

// Leaving the scene gives graphics memory back through the engine's trim,
// which runs the registered trim hooks.
TEST_F(GameplayHostFrame, LeavingTheSceneTrimsGraphicsMemory) {
    static std::atomic<int> trims{0};
    static std::once_flag hook;
    std::call_once(hook, [] { drovik::graphicsmem::RegisterTrimHook([] { trims++; }); });
    static drovik::uigraphics::runImages images;  // the game's, as its start-up installs them
    drovik::SetRunImages(&images);
    engineMetricsView engine;
    enc.scene.SetEngineMetrics(&engine);
    const int before = trims.load();
    enc.scene.OnExit();
    EXPECT_EQ(trims.load(), before + 1);
    enc.scene.SetEngineMetrics(nullptr);
    drovik::SetRunImages(nullptr);
}

// The tutorial's desktop paths: the condensed path's wave step counts the
// pointer resting on the wave telemetry as read, and the speed step counts a
// speed change the desktop asks for, which the earlier steps refuse.
TEST_F(GameplayHostFrame, TutorialStepsAdvanceOnTheDesktop) {
    enc.scene.SetMode(hw::gameplay::ModeTutorial);
    enc.scene.SetLevel(1);
    entry.OnEnter();
    auto& t = hw::gameplay::SceneDoor::ariaRun(enc.scene).tutorial;
    auto& aria = hw::gameplay::SceneDoor::ariaRun(enc.scene).aria;
    // The condensed path starts with its pulse standing.
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    const auto* pulse = hw::data::GetTower("pulse");
    for (double x = 300; x < 1600 && w.towers.empty(); x += 40)
        for (double y = 200; y < 900 && w.towers.empty(); y += 40)
            if (hw::gameplay::canPlaceTowerForPlayer(w, 0, x, y)) hw::gameplay::placeTowerCore(enc.scene, pulse, 0, x, y);
    ASSERT_FALSE(w.towers.empty());
    t.step = 5, t.pendingStep = 0, t.postShowcase = true, t.waveInfoSeen = false;
    aria.overlayActive = false;
    entry.cursorSource = [] { return std::pair<double, double>{-50, -50}; };
    draw();
    (void)entry.Update();
    EXPECT_FALSE(t.waveInfoSeen);
    entry.cursorSource = [] { return std::pair<double, double>{400, 30}; };  // over the wave telemetry
    draw();
    EXPECT_TRUE(entry.WaveInfoVisible(enc.scene));
    (void)entry.Update();
    EXPECT_TRUE(t.waveInfoSeen);

    const int64_t speed = enc.scene.GameSpeedIndex();
    t.step = 10;
    EXPECT_FALSE(hw::gameplay::requestGameSpeedFromLocalInput(enc.scene, speed + 1));
    EXPECT_EQ(enc.scene.GameSpeedIndex(), speed);
    t.step = 13;
    EXPECT_TRUE(hw::gameplay::requestGameSpeedFromLocalInput(enc.scene, speed + 1));
    EXPECT_TRUE(t.speedChanged);
}

// The tutorial's group-upgrade, speed and wave-preview steps frame the HUD's
// own controls: UPGRADE ALL of the group panel, the footer's two speed
// buttons, and the wave preview the pointer holds open.
TEST_F(GameplayHostFrame, TheTutorialFramesTheControlsItsStepsName) {
    enc.scene.SetMode(hw::gameplay::ModeTutorial);
    enc.scene.SetLevel(1);
    entry.OnEnter();
    auto& t = hw::gameplay::SceneDoor::ariaRun(enc.scene).tutorial;
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    const auto* pulse = hw::data::GetTower("pulse");
    for (double x = 300; x < 1600 && w.towers.size() < 2; x += 80)
        for (double y = 200; y < 900 && w.towers.size() < 2; y += 80)
            if (hw::gameplay::canPlaceTowerForPlayer(w, 0, x, y))
                hw::gameplay::placeTowerCore(enc.scene, pulse, 0, x, y);
    ASSERT_EQ(w.towers.size(), 2u);
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    auto framed = [&](int64_t step) {
        t.step = step, t.pendingStep = 0;
        hw::gameplay::SceneDoor::ariaRun(enc.scene).aria.overlayActive = false;
        draw();
        return entry.guided.spot.Rects;
    };
    auto same = [](const hw::ui::SpotlightRect& r, double x, double y, double rw, double rh) {
        return r.X == x && r.Y == y && r.W == rw && r.H == rh;
    };
    entry.cursorSource = [] { return std::pair<double, double>{-50, -50}; };

    sel.towers.assign(w.towers.begin(), w.towers.end());
    sel.showingUpgradeUI = true;
    const auto group = hw::gameplay::multiUpgradePanelLayout(m);
    auto rects = framed(10);
    ASSERT_EQ(rects.size(), 1u) << "no UPGRADE ALL framed";
    EXPECT_TRUE(same(rects[0], group.buttonX, group.upgradeRowY, group.buttonW, group.buttonH));
    sel.towers.clear();
    sel.showingUpgradeUI = false;

    const auto f = hw::gameplay::hud::desktopFooterLayout(m, hw::gameplay::hud::footerAriaDeck(enc.scene, m));
    const auto sp = hw::gameplay::hud::desktopSpeedControlsRectLayout(f.statusX + 10, f.y, f.statusW - 20, f.height);
    ASSERT_TRUE(sp.ok);
    rects = framed(13);
    ASSERT_EQ(rects.size(), 2u) << "the speed buttons not framed";
    EXPECT_TRUE(same(rects[0], sp.slower.X, sp.slower.Y, sp.slower.W, sp.slower.H));
    EXPECT_TRUE(same(rects[1], sp.faster.X, sp.faster.Y, sp.faster.W, sp.faster.H));

    entry.cursorSource = [] { return std::pair<double, double>{400, 30}; };  // over the wave telemetry
    draw();
    ASSERT_TRUE(entry.WaveInfoVisible(enc.scene));
    rects = framed(5);
    ASSERT_EQ(rects.size(), 1u) << "no wave preview framed";
    const auto [ax, ay] = hw::gameplay::hud::wavePreviewTooltipAnchor(m);
    EXPECT_EQ(rects[0].Y, ay);
    EXPECT_GE(rects[0].X, std::min(ax, 10.0));
    const auto tb = hw::gameplay::hud::desktopWaveTelemetryBounds(m);
    EXPECT_FALSE(same(rects[0], tb.X, tb.Y, tb.W, tb.H)) << "the telemetry framed, not its preview";
}

// On the phone the tutorial frames the phone's own controls: the rail's
// icons, the HUD band's wave information, its WAVE, AUTO and speed buttons
// and the group panel's UPGRADE ALL.
TEST_F(GameplayHostFrame, ThePhonesTutorialFramesItsOwnControls) {
    hw::game::InitScreenClass(hw::game::ScreenClassPhone);
    hw::game::InitLayout();
    enc.scene.SetMode(hw::gameplay::ModeTutorial);
    enc.scene.SetLevel(1);
    entry.OnEnter();
    auto& t = hw::gameplay::SceneDoor::ariaRun(enc.scene).tutorial;
    entry.cursorSource = [] { return std::pair<double, double>{-50, -50}; };
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    const double band = hw::gameplay::phoneHUDHeight(m);
    const auto c = hw::gameplay::phoneHUDControlLayout(m, m.screenW, band);
    const auto rail = hw::gameplay::phoneTowerPanelIconsRect(enc.scene, m);
    const auto autoBtn = hw::gameplay::phoneHUDAutoButtonBounds(m, m.screenW, band);
    const auto wave = hw::gameplay::phoneHUDWaveZoneBounds(m);
    ASSERT_GT(wave.W, 0);
    const struct {
        int64_t step;
        double x, y, w, h;
    } cases[] = {{2, rail.X, rail.Y, rail.W, rail.H},
                 {5, wave.X, wave.Y, wave.W, wave.H},
                 {11, c.waveX, c.y, c.wWave, c.h},
                 {12, autoBtn.X, autoBtn.Y, autoBtn.W, autoBtn.H},
                 {13, c.speedX, c.y, c.wSmall, c.h}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.step);
        t.step = k.step, t.pendingStep = 0;
        hw::gameplay::SceneDoor::ariaRun(enc.scene).aria.overlayActive = false;
        draw();
        const auto& rects = entry.guided.spot.Rects;
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_DOUBLE_EQ(rects[0].X, k.x);
        EXPECT_DOUBLE_EQ(rects[0].Y, k.y);
        EXPECT_DOUBLE_EQ(rects[0].W, k.w);
        EXPECT_DOUBLE_EQ(rects[0].H, k.h);
    }
    // The group panel's UPGRADE ALL, as the phone draws it.
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    const auto* pulse = hw::data::GetTower("pulse");
    for (double x = 300; x < 1600 && w.towers.size() < 2; x += 80)
        for (double y = 200; y < 900 && w.towers.size() < 2; y += 80)
            if (hw::gameplay::canPlaceTowerForPlayer(w, 0, x, y)) hw::gameplay::placeTowerCore(enc.scene, pulse, 0, x, y);
    ASSERT_EQ(w.towers.size(), 2u);
    sel.towers.assign(w.towers.begin(), w.towers.end());
    sel.showingUpgradeUI = true;
    t.step = 10, t.pendingStep = 0;
    draw();
    const auto group = hw::gameplay::multiUpgradePanelLayout(m);
    ASSERT_EQ(entry.guided.spot.Rects.size(), 1u) << "no UPGRADE ALL framed";
    EXPECT_DOUBLE_EQ(entry.guided.spot.Rects[0].Y, group.upgradeRowY);
    EXPECT_DOUBLE_EQ(entry.guided.spot.Rects[0].H, group.buttonH);
    sel.towers.clear();
    sel.showingUpgradeUI = false;
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
}

// The tutorial frames the tower panel while the pointer holds the economy
// tooltip open under the top bar: the tooltip is drawn whole with the HUD,
// and the tutorial's frames, drawn over the HUD, come after it.
TEST_F(GameplayHostFrame, TheEconomyTooltipOpensUnderTheTutorialsFrames) {
    enc.scene.SetMode(hw::gameplay::ModeTutorial);
    enc.scene.SetLevel(1);
    entry.OnEnter();
    auto& t = hw::gameplay::SceneDoor::ariaRun(enc.scene).tutorial;
    t.step = 2, t.pendingStep = 0;
    hw::gameplay::SceneDoor::ariaRun(enc.scene).aria.overlayActive = false;
    entry.cursorSource = [] { return std::pair<double, double>{100, 30}; };  // over the economy box
    hw::ui::LayoutCheck check{hw::ui::LayoutCheck::Player};
    hw::ui::SetLayoutCheck(&check);
    draw();  // the spotlight's entry starts
    for (int i = 0; i < 30; ++i) (void)entry.Update();
    check.BeginFrame(W, H, 1);
    draw();
    check.EndFrame();
    hw::ui::SetLayoutCheck(nullptr);
    ASSERT_TRUE(entry.guided.spot.Active) << "no spotlight to frame the tower panel";
    const std::string_view rows[] = {"ECONOMY",   "CREDITS", "INCOME / SEC", "THIS WAVE",  "LAST WAVE",
                                     "SCORE",     "KILLS",   "SCORE MULT",   "TIME BONUS", "RUSHED WAVES"};
    for (std::string_view row : rows) {
        bool drawn = false;
        for (const auto& r : check.Texts()) drawn = drawn || r.text == row;
        EXPECT_TRUE(drawn) << "no \"" << row << "\" in the economy tooltip";
    }
}

// The HUD's own layers end with the top bar's tooltips, the footer and then
// ARIA's deck; the layers the host draws over the HUD (here the key-binding
// card, a modal: under it the tooltip stays shut) come after all of them.
TEST_F(GameplayHostFrame, TheDeckAndTooltipsCloseTheHUD) {
    auto& aria = hw::gameplay::SceneDoor::ariaRun(enc.scene).aria;
    aria.hudVisible = true;
    aria.overlayActive = false;
    for (auto& a : aria.abilities) a.Type = hw::data::ARIAAbilityType::Fortissimo;
    entry.cursorSource = [] { return std::pair<double, double>{100, 30}; };  // over the economy box
    const auto deck = hw::gameplay::ariaHUDLayout(hw::gameplay::hud::currentHUDMetrics(), false);
    const size_t none = SIZE_MAX;
    size_t tooltip = none, footer = none, firstCard = none, lastCard = 0, card = none;
    const auto frame = [&] {
        tooltip = footer = firstCard = card = none, lastCard = 0;
        hw::ui::LayoutCheck check{hw::ui::LayoutCheck::Player};
        hw::ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, 1);
        draw();
        check.EndFrame();
        hw::ui::SetLayoutCheck(nullptr);
        for (const auto& r : check.Texts()) {
            const bool onDeck = r.box.X >= deck.X && r.box.X < deck.X + deck.W && r.box.Y >= deck.Y - 2 &&
                                r.box.Y < deck.Y + deck.Slot;
            if (r.text == "ECONOMY" && tooltip == none) tooltip = r.order;
            if (r.box.Y >= deck.Y - 10 && r.box.X + r.box.W < deck.X && footer == none) footer = r.order;
            if (onDeck) firstCard = std::min(firstCard, r.order), lastCard = std::max(lastCard, r.order);
            if (r.text == "Press / or click anywhere to dismiss") card = r.order;
        }
    };
    frame();
    ASSERT_NE(tooltip, none) << "no economy tooltip drawn";
    ASSERT_NE(footer, none) << "no footer text drawn";
    ASSERT_NE(firstCard, none) << "no deck drawn";
    EXPECT_LT(tooltip, footer);
    EXPECT_LT(footer, firstCard);

    hw::gameplay::SceneDoor::presentation(enc.scene).uiAnim.showKeybindHelp = true;
    frame();
    ASSERT_NE(firstCard, none) << "no deck drawn";
    ASSERT_NE(card, none) << "no key-binding card drawn";
    EXPECT_EQ(tooltip, none) << "the tooltip opened under the key-binding card";
    EXPECT_LT(lastCard, card);
}

// The guided highlights find ARIA's first deck card where the deck draws it,
// and no card while the deck is hidden.
TEST_F(GameplayHostFrame, GuidedPlayFindsTheDecksFirstCard) {
    auto& aria = hw::gameplay::SceneDoor::ariaRun(enc.scene).aria;
    aria.hudVisible = true;
    aria.abilities[0].Type = hw::data::ARIAAbilityType::Fortissimo;
    entry.readGuidedInputs();
    ASSERT_TRUE(entry.guidedIn.hud.deckSlot0.has_value());
    const auto deck = hw::gameplay::ariaHUDLayout(hw::gameplay::hud::currentHUDMetrics(), false);
    EXPECT_DOUBLE_EQ(entry.guidedIn.hud.deckSlot0->X, deck.slotOrigin(0).first);
    EXPECT_DOUBLE_EQ(entry.guidedIn.hud.deckSlot0->Y, deck.slotOrigin(0).second);
    EXPECT_DOUBLE_EQ(entry.guidedIn.hud.deckSlot0->W, deck.Slot);
    EXPECT_FALSE(entry.guidedIn.hud.phone);
    aria.hudVisible = false;
    entry.readGuidedInputs();
    EXPECT_FALSE(entry.guidedIn.hud.deckSlot0.has_value());
}

class fakeMusic final : public gameplayMusicSource {
public:
    double BeatPhase() override { return 0.25; }
};

TEST_F(GameplayHostFrame, SceneStateReachesTheFrame) {
    // The beat window is the one the towers' bonuses read: a song beat in the
    // next ticks opens it, the ticks after the song close it. The phase is the
    // playing music's.
    fakeMusic music;
    entry.SetMusicSource(&music);
    auto& p = hw::gameplay::SceneDoor::presentation(enc.scene);
    const uint64_t next = p.musicReact.frame;
    auto song = std::make_shared<std::vector<hw::gameplay::musicSample>>(next + 4);
    for (uint64_t i = next; i < next + 4; ++i) (*song)[i].beat = true;
    p.musicReact.song.Bind(song);
    p.musicReact.source = &p.musicReact.song;
    (void)entry.Update();
    // The boss death sequence as the scene plays it.
    p.bossDeathAnimation = true;
    p.bossDeathTimer = 1.2, p.bossDeathX = 700, p.bossDeathGlowColor = {10, 20, 30, 255};
    p.bossDeathName = "THE WARDEN";
    hw::gameplay::SceneDoor::world(enc.scene).perf.showProfiling = true;
    draw();
    const auto& b = entry.frameIn.boss;
    EXPECT_TRUE(b.deathActive);
    EXPECT_EQ(b.deathTimer, 1.2);
    EXPECT_EQ(b.deathX, 700);
    EXPECT_EQ(b.deathGlowColor.G, 20);
    EXPECT_EQ(b.deathName, "THE WARDEN");
    EXPECT_FALSE(b.entranceActive);
    EXPECT_GT(entry.frameIn.beatWindow, 0);
    EXPECT_EQ(entry.frameIn.beatWindow, p.musicReact.state.BeatBonusWindow);
    EXPECT_EQ(entry.frameIn.beatPhase, 0.25);
    EXPECT_TRUE(entry.frameIn.showProfiling);
    EXPECT_GT(entry.renderer.stats.timings.terrain.count(), 0);  // sections were timed for the overlay
    {
        // The scene keeps them for the overlay and the drop log, the UI section and the total included.
        const auto& perf = hw::gameplay::SceneDoor::world(enc.scene).perf;
        EXPECT_EQ(perf.timeDrawTerrain, entry.renderer.stats.timings.terrain);
        EXPECT_GT(perf.timeDrawUI.count(), 0);
        EXPECT_GE(perf.timeDraw, perf.timeDrawUI);
        EXPECT_GT(perf.timeDraw.count(), 0);
    }
    EXPECT_FALSE(entry.frameIn.multiplayer);
    p.bossDeathAnimation = false;
    for (int i = 0; i < 20; ++i) (void)entry.Update();
    draw();
    EXPECT_LE(entry.frameIn.beatWindow, 0);
    entry.SetMusicSource(nullptr);
    p.musicReact.source = nullptr;
}

// A roguelike fight's heat, shields and sold-tower auras reach the HUD and
// the battlefield; outside one the HUD has no run readouts.
TEST_F(GameplayHostFrame, RogueFightReadoutsReachTheFrame) {
    draw();
    EXPECT_FALSE(entry.hudIn.rogue);
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    auto& r = hw::gameplay::SceneDoor::modes(enc.scene).rogue;
    const auto mode = w.gameMode;
    w.gameMode = hw::gameplay::ModeRoguelike;
    r.encounterCfg = std::make_shared<hw::rogue::RogueEncounterConfig>();
    r.encounterCfg->HeatMods.Level = 12;
    r.waveShieldsLeft = 2, r.waveIntelRange = 1;
    r.sellAuras.push_back({900, 500, 140, 10, 0.25});
    draw();
    ASSERT_TRUE(entry.hudIn.rogue);
    EXPECT_EQ(entry.hudIn.rogue->heatLevel, 12);
    EXPECT_FALSE(entry.hudIn.rogue->heatImpact.empty());
    EXPECT_EQ(entry.hudIn.rogue->waveShieldsLeft, 2);
    EXPECT_EQ(entry.hudIn.rogue->waveIntelRange, 1);
    ASSERT_EQ(entry.frameIn.sellAuras.size(), 1u);
    EXPECT_EQ(entry.frameIn.sellAuras[0].radius, 140);
    r.sellAuras.clear();
    r.encounterCfg.reset();
    w.gameMode = mode;
}

// The drawing's prepared storage reaches the scene's capacity gauges through
// the host, so the watchdog sees it grow.
TEST_F(GameplayHostFrame, DrawingStorageReachesTheGauges) {
    draw();
    auto gauge = [&](std::string_view name) -> int64_t {
        for (const auto& g : hw::gameplay::sceneCapacityGauges())
            if (g.name == name) return g.read(enc.scene);
        ADD_FAILURE() << "no gauge " << name;
        return -1;
    };
    for (std::string_view name :
         {"text.format_buffer", "text.next_wave_comp", "text.next_wave_ids", "text.intel_waves", "text.intel_entries",
          "text.threat_visible", "text.threat_detail_rows", "text.multi_upgrade_order", "text.sidebar_costs",
          "aria.overlay_layout", "aria.overlay_visible_layout", "map.text_next_wave", "map.text_sidebar_cost",
          "map.text_sidebar_stat"}) {
        EXPECT_GT(gauge(name), 0) << name;
    }
    EXPECT_EQ(gauge("map.text_multi_upgrade"), 0);  // no group selected
}

// The host's root of a versus pair whose guest is a bare link.
struct versusPairScreen {
    hw::gameplay::headlessEncounter enc;
    gameplayScene entry{enc.scene};
    hw::gameplay::memoryConn hostConn{true}, guestConn{false};

    // False when the frame cannot be drawn here (no GL).
    bool enter() {
        auto& gl = drovik::testgl::start();
        if (!gl.failure.empty()) return false;
        hw::shapes::InitRuntimePrimitives();
        if (!hw::shapes::shapeCache()) hw::shapes::InitShapeCacheWithQuality(2);
        entry.cursorSource = [] { return std::pair<double, double>{-100, -100}; };
        // Long after any tick: the movers stand where the tick left them, however long a frame took.
        entry.frameClock = [] { return hw::gameplay::render::interpClockTime{std::chrono::hours(24 * 365 * 50)}; };
        hw::gameplay::memoryConn::link(hostConn, guestConn);
        hw::gameplay::setWorkerCount(hw::gameplay::SceneDoor::world(enc.scene), 1);
        enc.scene.SetMultiplayerConn(&hostConn, true, 77, 0);
        enc.scene.SetMultiplayerMatchKind(1);
        enc.scene.SetMultiplayerMapMode("versus");
        enc.scene.SetMode(hw::gameplay::ModeVersus);
        enc.scene.SetLevel(200);
        enc.scene.OnEnter();
        entry.prepareFrame();
        return true;
    }
    ~versusPairScreen() { enc.scene.OnExit(); }
    std::vector<std::uint8_t> draw(drovik::Image* screen) {
        EXPECT_TRUE(drovik::testgl::frame([&] {
            screen->Fill({0x0505, 0x0505, 0x0c0c, 0xffff});
            entry.Draw(screen);
        }));
        auto px = drovik::testgl::pixels(screen);
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
    }
};

// A versus pair on the host's screen, composed by the view mode.
// The match's opening build, before the first wave.
int64_t openingBuildTicks() { return hw::versus::DefaultProductionVersusRules().OpeningBuildTicks; }

TEST(VersusPairFrame, TheFourViewModes) {
    versusPairScreen pair;
    if (!pair.enter()) GTEST_SKIP() << drovik::testgl::start().failure;
    auto& enc = pair.enc;
    auto& entry = pair.entry;
    ASSERT_NE(enc.scene.VersusOpponent(), nullptr);
    // Into the first wave, so both arenas have enemies on their routes.
    for (int64_t i = 0; i < openingBuildTicks() + 240; ++i) ASSERT_TRUE(enc.scene.Update());

    struct viewCase {
        const char* golden;
        bool peek, split, hidden;
    };
    const viewCase cases[] = {
        {"versus_view_pip", false, false, false},
        {"versus_view_opponent", true, false, false},
        {"versus_view_split", false, true, false},
        {"versus_view_hidden", false, false, true},
    };
    auto screen = drovik::NewImage(W, H);
    for (const viewCase& c : cases) {
        SCOPED_TRACE(c.golden);
        auto& view = hw::gameplay::versusRoom(enc.scene).part().viewState;
        view.reset();
        view.peekHeld = c.peek, view.splitEnabled = c.split, view.pipHidden = c.hidden;
        hw::gameplay::updateVersusProductionLayout(enc.scene);
        ASSERT_TRUE(drovik::testgl::frame([&] {
            screen->Fill({0x0505, 0x0505, 0x0c0c, 0xffff});
            entry.Draw(screen.get());
        }));
        auto px = drovik::testgl::pixels(screen.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        hw::gameplay::hud::golden::expectGolden(HW_GOLDEN_DIR, c.golden, px, W, H);
    }

    // In split view the pointer over the local pane shows the tower to be
    // placed where a click would put it: at the arena point under the pointer.
    static std::pair<double, double> pointer;
    auto& view = hw::gameplay::versusRoom(enc.scene).part().viewState;
    view.reset();
    view.splitEnabled = true;
    hw::gameplay::updateVersusProductionLayout(enc.scene);
    const auto& pane = hw::gameplay::versusRoom(enc.scene).part().production->layout.Local.Viewport;
    const auto b = hw::gameplay::newVersusProductionBlit(W, H, pane.X, pane.Y, pane.W, pane.H, 1);
    ASSERT_TRUE(b);
    // A free arena point, so the ghost shows a placement a click would make.
    double ax = -1, ay = -1;
    for (double y = 560; y < 900 && ax < 0; y += 20)
        for (double x = 900; x < 1500 && ax < 0; x += 20)
            if (hw::gameplay::canPlaceTowerForPlayer(hw::gameplay::SceneDoor::world(enc.scene), 0, x, y)) ax = x, ay = y;
    ASSERT_GE(ax, 0);
    pointer = {b->dx + ax * b->scale, b->dy + ay * b->scale};
    const auto mapped = hw::gameplay::mapLocalPointerPosRef(enc.scene, pointer.first, pointer.second);
    EXPECT_NEAR(mapped.first, ax, 1e-9);
    EXPECT_NEAR(mapped.second, ay, 1e-9);
    entry.cursorSource = [] { return pointer; };
    hw::gameplay::SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
    ASSERT_TRUE(drovik::testgl::frame([&] {
        screen->Fill({0x0505, 0x0505, 0x0c0c, 0xffff});
        entry.Draw(screen.get());
    }));
    auto px = drovik::testgl::pixels(screen.get());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    hw::gameplay::hud::golden::expectGolden(HW_GOLDEN_DIR, "versus_view_split_placing", px, W, H);
}

// The part of the screen around the director's panel.
std::vector<std::uint8_t> crop(const std::vector<std::uint8_t>& px, int x, int y, int w, int h) {
    std::vector<std::uint8_t> out;
    out.reserve(size_t(w) * size_t(h) * 4);
    for (int r = y; r < y + h; ++r)
        out.insert(out.end(), px.begin() + (size_t(r) * W + size_t(x)) * 4,
                   px.begin() + (size_t(r) * W + size_t(x + w)) * 4);
    return out;
}

// The opponent's core bars stay hidden in its pane until its own core is
// first hit, whatever the local arena shows.
TEST(VersusPairFrame, TheOpponentsCoreBarsShowFromItsFirstHit) {
    versusPairScreen pair;
    if (!pair.enter()) GTEST_SKIP() << drovik::testgl::start().failure;
    auto& enc = pair.enc;
    hw::gameplay::Scene* opp = enc.scene.VersusOpponent();
    ASSERT_NE(opp, nullptr);
    auto& view = hw::gameplay::versusRoom(enc.scene).part().viewState;
    view.reset();
    view.splitEnabled = true;
    hw::gameplay::updateVersusProductionLayout(enc.scene);
    const auto pane = hw::gameplay::versusRoom(enc.scene).part().production->layout.Opponent.Viewport;
    ASSERT_GT(pane.W, 0);
    auto& oppWorld = hw::gameplay::SceneDoor::world(*opp);
    ASSERT_FALSE(oppWorld.coreHealthBarsRevealed);
    ASSERT_FALSE(oppWorld.corePositions.empty());
    auto screen = drovik::NewImage(W, H);
    auto paneOf = [&](const std::vector<std::uint8_t>& px) {
        return crop(px, int(pane.X), int(pane.Y), int(pane.W), int(pane.H));
    };
    hw::gameplay::SceneDoor::world(enc.scene).coreHealthBarsRevealed = true;  // the local core's hit alone
    const auto hidden = paneOf(pair.draw(screen.get()));
    oppWorld.coreHealthBarsRevealed = true;
    const auto shown = paneOf(pair.draw(screen.get()));
    size_t differ = 0;
    for (size_t i = 0; i < hidden.size(); i += 4)
        if (hidden[i] != shown[i] || hidden[i + 1] != shown[i + 1] || hidden[i + 2] != shown[i + 2]) ++differ;
    EXPECT_GT(differ, 20u) << "the revealed bars add to the opponent's pane";
}


// A layout change lays out the match's panes again, and the opponent's
// arena follows the new screen as the local one does.
TEST(VersusPairFrame, ALayoutChangeReachesThePanesAndTheOpponent) {
    versusPairScreen pair;
    if (!pair.enter()) GTEST_SKIP() << drovik::testgl::start().failure;
    hw::gameplay::Scene* opp = pair.enc.scene.VersusOpponent();
    ASSERT_NE(opp, nullptr);
    hw::gameplay::versusRoom room(pair.enc.scene);
    ASSERT_NE(room.part().production, nullptr);
    room.part().viewState.reset();
    room.part().viewState.splitEnabled = true;
    const uint8_t before = room.part().production->layout.Mode;
    hw::game::InitScreenClass(hw::game::ScreenClassTablet);
    hw::game::InitLayout();
    pair.entry.LayoutChanged();
    EXPECT_NE(room.part().production->layout.Mode, before) << "the panes kept the old view";
    EXPECT_TRUE(hw::gameplay::SceneDoor::inputRun(*opp).phone.towerPanel.layoutInitialized)
        << "the opponent's touch controls kept the old screen";
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    EXPECT_EQ(pair.entry.pairDrawer().opponentSurfaceSize(), (std::pair{int(m.renderW), int(m.renderH)}))
        << "the panes' surfaces wait for the next frame";
    // Their render targets count in the match's totals, roots and not views.
    const auto& panes = pair.entry.pairDrawer();
    EXPECT_EQ(panes.surfaceAllocations(), 2u);
    EXPECT_GE(panes.surfaceBytes(), 2 * 4 * uint64_t(m.renderW) * uint64_t(m.renderH));
    EXPECT_GE(pair.entry.RenderTargetAllocations(), opp->RenderTargetAllocations() + panes.surfaceAllocations());
    EXPECT_GE(pair.entry.RenderTargetBytes(), panes.surfaceBytes());
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
}

// The top bar's P2 is the opponent's purse in its own arena, not the
// starting figure its seat's state keeps.
TEST(VersusPairFrame, TheTopBarShowsTheOpponentsPurse) {
    versusPairScreen pair;
    if (!pair.enter()) GTEST_SKIP() << drovik::testgl::start().failure;
    hw::gameplay::Scene* opp = pair.enc.scene.VersusOpponent();
    ASSERT_NE(opp, nullptr);
    auto& local = hw::gameplay::SceneDoor::world(pair.enc.scene);
    auto& oppWorld = hw::gameplay::SceneDoor::world(*opp);
    local.currency = 512, oppWorld.currency = 686;
    auto screen = drovik::NewImage(W, H);
    pair.draw(screen.get());
    ASSERT_TRUE(pair.entry.hudIn.seats);
    EXPECT_EQ(pair.entry.hudIn.seats->activePlayerID, 0);
    EXPECT_EQ(pair.entry.hudIn.seats->seats[0].currency, 512);
    EXPECT_EQ(pair.entry.hudIn.seats->seats[1].currency, 686);
}

// The host's input as the panel reads it while it is drawn: a resting pointer.
class restingPointer final : public hw::gameplay::InputView {
public:
    double x = -100, y = -100;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
};

// The director's panel over the pair, drawn last: before either command can
// be asked, both ready with the pointer over rush, and a rush on its way.
TEST(VersusPairFrame, TheDirectorPanelInItsMainStates) {
    versusPairScreen pair;
    if (!pair.enter()) GTEST_SKIP() << drovik::testgl::start().failure;
    auto& scene = pair.enc.scene;
    auto screen = drovik::NewImage(W, H);
    constexpr int cx = 740, cy = 885, cw = 720, ch = 135;  // the panel (770, 905.28, 660, 96) and its glow
    auto expectPanel = [&](const char* golden) {
        hw::gameplay::hud::golden::expectGolden(HW_GOLDEN_DIR, golden, crop(pair.draw(screen.get()), cx, cy, cw, ch), cw,
                                                ch);
    };
    ASSERT_TRUE(scene.Update());
    auto d = hw::gameplay::versusDirectorHUDData(scene);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rush.Text, "AWAIT OPPONENT WAVE");
    EXPECT_EQ(d.fermata.Text, "NO LOCAL HOSTILES");
    expectPanel("versus_director_waiting");

    for (int64_t i = 0; i < openingBuildTicks() + 240; ++i) ASSERT_TRUE(scene.Update());
    d = hw::gameplay::versusDirectorHUDData(scene);
    ASSERT_TRUE(d.rush.Enabled) << d.rush.Text;
    ASSERT_TRUE(d.fermata.Enabled) << d.fermata.Text;
    restingPointer in;
    in.x = d.layout.RushButton.X + d.layout.RushButton.W / 2, in.y = d.layout.RushButton.Y + d.layout.RushButton.H / 2;
    scene.SetInput(&in);
    expectPanel("versus_director_ready");
    scene.SetInput(nullptr);

    ASSERT_TRUE(hw::gameplay::submitCommand(scene, hw::gameplay::encounterCommand{hw::gameplay::commandKind::rush},
                                            hw::gameplay::playerClick));
    d = hw::gameplay::versusDirectorHUDData(scene);
    EXPECT_EQ(d.rush.Text, "COOLDOWN 35s");
    expectPanel("versus_director_rush_sent");
}

// In split view the local arena's drawing hovers what the pointer is over in
// the arena's own coordinates, as a click there would land; off the local
// pane nothing of the arena hovers. The toolkit's own pointer comes back after.
TEST(VersusPairFrame, TheLocalArenasHoverFollowsTheMappedPointer) {
    versusPairScreen pair;
    if (!pair.enter()) GTEST_SKIP() << drovik::testgl::start().failure;
    auto& scene = pair.enc.scene;
    ASSERT_TRUE(scene.Update());
    auto& view = hw::gameplay::versusRoom(scene).part().viewState;
    view.reset();
    view.splitEnabled = true;
    hw::gameplay::updateVersusProductionLayout(scene);
    const auto& l = hw::gameplay::versusRoom(scene).part().production->layout;
    struct fixedPointer final : hw::ui::Pointer {
        double x = 0, y = 0;
        std::pair<double, double> LiveCursorPosition() const override { return {x, y}; }
        bool IsMouseButtonPressed(int) const override { return false; }
    } pointer;
    hw::ui::SetPointer(&pointer);
    auto screen = drovik::NewImage(W, H);
    versusPairDrawer drawer;
    struct hoverCase {
        const char* name;
        double x, y;
        bool local;
    };
    const hoverCase cases[] = {
        {"on the local pane", l.Local.Viewport.X + l.Local.Viewport.W * 0.3,
         l.Local.Viewport.Y + l.Local.Viewport.H * 0.3, true},
        {"on the opponent's pane", l.Opponent.Viewport.X + l.Opponent.Viewport.W / 2,
         l.Opponent.Viewport.Y + l.Opponent.Viewport.H / 2, false},
    };
    for (const hoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        pointer.x = c.x, pointer.y = c.y;
        const auto mapped = hw::gameplay::mapLocalPointerPosRef(scene, c.x, c.y);
        bool atMapped = false, atScreen = true, anywhere = false;
        ASSERT_TRUE(drovik::testgl::frame([&] {
            drawer.draw(screen.get(), scene, [&](drovik::Image*) {
                atMapped = hw::ui::IsHovered(mapped.first - 2, mapped.second - 2, 4, 4);
                atScreen = hw::ui::IsHovered(c.x - 2, c.y - 2, 4, 4);
                anywhere = hw::ui::IsHovered(0, 0, W, H);
            });
        }));
        if (c.local) { EXPECT_TRUE(atMapped); }
        EXPECT_FALSE(atScreen) << "the unmapped pointer hovers nothing of the shrunk arena";
        EXPECT_EQ(anywhere, c.local);
        EXPECT_EQ(hw::ui::InstalledPointer(), &pointer);
        EXPECT_TRUE(hw::ui::IsHovered(c.x - 2, c.y - 2, 4, 4)) << "outside the arena's drawing the screen's pointer";
    }
    hw::ui::SetPointer(nullptr);
}

// A word floating over the field (a corruption's name) stays drawn with the
// field's other combat feedback when the pause menu opens over it.
TEST_F(GameplayHostFrame, TheFieldsFloatingWordsStayUnderThePauseMenu) {
    hw::gameplay::spawnFloatingText(hw::gameplay::SceneDoor::world(enc.scene), "WILDCARD SYNERGY", {60, 255, 120, 255},
                                    900, 560);
    for (int i = 0; i < 5; ++i) (void)entry.Update();  // risen and grown, under the menu's panel
    ASSERT_TRUE(hw::gameplay::pauseAndOpenMenu(enc.scene));
    for (int i = 0; i < 40; ++i) (void)entry.Update();  // the menu faded in
    const auto& words = hw::gameplay::SceneDoor::presentation(enc.scene).marks.numbers;
    ASSERT_EQ(words.size(), 1u);
    draw();  // the first frame after the updates settles what they left
    draw();
    const auto with = drovik::testgl::pixels(screen.get());
    words[0]->Pos = {-5000, -5000};  // far off the field: never drawn
    draw();
    const auto without = drovik::testgl::pixels(screen.get());
    size_t off = 0;
    for (size_t i = 0; i < with.size(); ++i) off += with[i] != without[i];
    EXPECT_GT(off, 0u) << "the floating word is left out under the menu";
}

// The targeting modal draws after the HUD's hover suppression is lifted, with
// the flag as the frame found it: its rows light under the pointer in a plain
// frame, and stay dark in a frame drawn with hover already suppressed (the
// opponent's arena of a versus pair).
TEST_F(GameplayHostFrame, TheTargetingModalHoversWithTheFlagItFound) {
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    sel.targetingModal = true;
    sel.targetingTower = t;
    for (int i = 0; i < 12; ++i) (void)entry.Update();  // slid in
    const auto drawn = entry.UpgradePanel(enc.scene, *t);
    const hw::gameplay::hud::targetingPanelSpan span{drawn.x, drawn.w};
    const auto g = hw::gameplay::hud::targetingModalLayout(hw::gameplay::hud::currentHUDMetrics(),
                                                           hw::gameplay::SceneDoor::world(enc.scene), *t, 1, &span);
    const auto row = g.modeRow(3);
    static std::pair<double, double> pointer;
    entry.cursorSource = [] { return pointer; };
    auto rowPixels = [&](double x, double y) {
        pointer = {x, y};
        draw();
        const auto px = drovik::testgl::pixels(screen.get());
        std::vector<uint8_t> out;
        for (int yy = int(row.Y); yy < int(row.Y + row.H); ++yy)
            for (int xx = int(row.X); xx < int(row.X + row.W); ++xx)
                for (int c = 0; c < 4; ++c) out.push_back(px[(size_t(yy) * W + size_t(xx)) * 4 + size_t(c)]);
        return out;
    };
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "hover suppressed before the frame" : "plain frame");
        hw::ui::SetHoverInteractionsSuppressed(before);
        const auto off = rowPixels(g.restX + g.w / 2, g.y + 4);  // over the title
        const auto on = rowPixels(row.X + row.W / 2, row.Y + row.H / 2);
        EXPECT_EQ(hw::ui::HoverInteractionsSuppressed(), before);  // given back as found
        size_t changed = 0;
        for (size_t i = 0; i < on.size(); ++i) changed += on[i] != off[i];
        if (before)
            EXPECT_EQ(changed, 0u);
        else
            EXPECT_GT(changed, 0u);
    }
    hw::ui::SetHoverInteractionsSuppressed(false);
}

// Every modal that owns the pointer keeps the towers under it dark, not only
// the pause menu and the result screens.
TEST_F(GameplayHostFrame, NoTowerLightsUnderAnyModal) {
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    static std::pair<double, double> at;
    at = {t->Pos.X, t->Pos.Y};
    entry.cursorSource = [] { return at; };
    draw();
    ASSERT_EQ(entry.renderer.stats.hoveredTower, t);
    // The scene holds the frame's hovered tower too, for the HUD and the agents.
    const auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    EXPECT_TRUE(sel.hoveredTower.is(t));
    auto& anim = hw::gameplay::SceneDoor::presentation(enc.scene).uiAnim;
    auto& modes = hw::gameplay::SceneDoor::modes(enc.scene);
    auto& waves = hw::gameplay::SceneDoor::waves(enc.scene);
    auto& end = hw::gameplay::SceneDoor::endOfLevelRun(enc.scene).endScreen;
    const std::vector<std::pair<const char*, std::function<void(bool)>>> modals = {
        {"targeting modal", [&](bool on) { anim.targetingSlide = on ? 0.5 : 0; }},
        {"key help", [&](bool on) { anim.showKeybindHelp = on; }},
        {"pause fade", [&](bool on) { anim.pauseFadeAlpha = on ? 0.5 : 0; }},
        {"boss entrance", [&](bool on) { waves.bossEntrance = on; }},
        {"crescendo choice", [&](bool on) { modes.crescendo.choiceUI = on; }},
        {"defeat delay", [&](bool on) { end.defeatDelayTimer = on ? 1 : 0; }},
    };
    for (const auto& [name, set] : modals) {
        SCOPED_TRACE(name);
        set(true);
        draw();
        EXPECT_EQ(entry.renderer.stats.hoveredTower, nullptr);
        EXPECT_FALSE(sel.hoveredTower);
        set(false);
    }
    draw();
    EXPECT_EQ(entry.renderer.stats.hoveredTower, t);
}

// The achievement toasts are the last layer of the scene's own frame, in its
// UI section: the overlay pass after it draws none and adds no draw time.
// The briefing's frame stops under its screen: its overlay pass carries the
// toasts, and the last measured draw time stands.
TEST_F(GameplayHostFrame, AchievementToastsCloseTheScenesFrame) {
    auto& toasts = const_cast<std::vector<hw::gameplay::Scene::AchievementToast>&>(enc.scene.AchievementToasts());
    toasts.push_back({"ACHIEVEMENT UNLOCKED", "First Wall", "Build a wall of towers.", 1});
    const auto& perf = hw::gameplay::SceneDoor::world(enc.scene).perf;
    EXPECT_TRUE(holds(textsDrawnBy([&] { hostFrame(); }), "First Wall"));
    const auto drawn = perf.timeDraw;
    EXPECT_FALSE(holds(textsDrawnBy([&] { overlayPass(); }), "First Wall"));
    EXPECT_EQ(perf.timeDraw, drawn);
    hw::gameplay::SceneDoor::shell(enc.scene).state = hw::gameplay::StateBriefing;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(holds(textsDrawnBy([&] { hostFrame(); }), "First Wall"));
        EXPECT_TRUE(holds(textsDrawnBy([&] { overlayPass(); }), "First Wall"));
    }
    EXPECT_EQ(perf.timeDraw, drawn);
    hw::gameplay::SceneDoor::shell(enc.scene).state = hw::gameplay::StatePlaying;
    toasts.clear();
}

// The pause menu of the overlay pass lies over a toast: its veil dims the
// toast drawn in the scene's frame under it.
TEST_F(GameplayHostFrame, ThePauseMenuLiesOverAToast) {
    auto& toasts = const_cast<std::vector<hw::gameplay::Scene::AchievementToast>&>(enc.scene.AchievementToasts());
    const hw::gameplay::Scene::AchievementToast toast{"ACHIEVEMENT UNLOCKED", "First Wall", "Build a wall of towers.", 1};
    hostFrame();
    const auto bare = drovik::testgl::pixels(screen.get());
    toasts.push_back(toast);
    hostFrame();
    const auto lit = drovik::testgl::pixels(screen.get());
    toasts.clear();
    ASSERT_TRUE(hw::gameplay::pauseAndOpenMenu(enc.scene));
    for (int i = 0; i < 40; ++i) (void)entry.Update();  // the menu faded in
    toasts.assign(1, toast);
    hostFrame();
    overlayPass();
    const auto menu = drovik::testgl::pixels(screen.get());
    // The toast's pixels: where it changed the frame.
    double toastLight = 0, underMenu = 0;
    size_t n = 0;
    for (size_t i = 0; i + 3 < lit.size(); i += 4) {
        const int d = std::abs(int(lit[i]) - int(bare[i])) + std::abs(int(lit[i + 1]) - int(bare[i + 1])) +
                      std::abs(int(lit[i + 2]) - int(bare[i + 2]));
        if (d < 60) continue;
        ++n;
        toastLight += lit[i] + lit[i + 1] + lit[i + 2];
        underMenu += menu[i] + menu[i + 1] + menu[i + 2];
    }
    ASSERT_GT(n, 1000u) << "the toast drew";
    EXPECT_LT(underMenu, 0.5 * toastLight) << "the toast lies over the menu's veil";
    toasts.clear();
}
// A boss on the field: its bar fades in on the update (half a second) and is
// drawn in its health's green under the top bar.
TEST_F(GameplayHostFrame, TheBossBarFadesInOnTheUpdate) {
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    const hw::data::EnemyDef* def = hw::data::GetEnemy("boss_omegacore");
    ASSERT_NE(def, nullptr);
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, hw::gameplay::admitToEnemies, def);
    ASSERT_TRUE(ok);
    hw::gameplay::Enemy* boss = adm.newEnemy(def, 0, 1200, 640, 1);
    w.commitEnemy(hw::gameplay::admitToEnemies, boss);
    w.bossActive = boss;
    const auto& p = enc.scene.presentation();
    const auto greenAt = [&](int x, int y) {
        const auto px = drovik::testgl::pixels(screen.get());
        const size_t i = (size_t(y) * W + size_t(x)) * 4;
        return px[i + 1] > 180 && px[i] < 120;
    };
    // The bar's fill: 400 by 20 from the screen's middle less 200, under the
    // top bar and a line of size-18 text.
    const int bx = W / 2 - 100, by = int(60 + 18 * 1.2 + 8) + 10;
    draw();
    EXPECT_FALSE(greenAt(bx, by));
    (void)entry.Update();
    EXPECT_NEAR(p.bossHealthBarAlpha, 2.0 / 60, 1e-9);
    for (int i = 0; i < 30; ++i) (void)entry.Update();
    EXPECT_EQ(p.bossHealthBarAlpha, 1);
    draw();
    EXPECT_TRUE(greenAt(bx, by));
    w.bossActive = nullptr;
}

// A click inside the drawn enemy panel stays with the panel: it neither
// deselects the enemy nor reaches the field under it.
TEST_F(GameplayHostFrame, TheEnemyPanelTakesItsClicks) {
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    const hw::data::EnemyDef* def = hw::data::GetEnemy("tank");
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, hw::gameplay::admitToEnemies, def);
    ASSERT_TRUE(ok);
    hw::gameplay::Enemy* e = adm.newEnemy(def, 0, 1200, 640, 1);
    w.commitEnemy(hw::gameplay::admitToEnemies, e);
    enc.scene.rebuildSpatialGrid();
    const auto click = [&](double x, double y) {
        hw::gameplay::inputSnapshot in;
        in.primaryPress = in.leftRelease = true;
        in.x = x, in.y = y;
        hw::gameplay::dispatchPlayerInput(enc.scene, in);
    };
    draw();  // the host's picture of the field, which the click reads
    click(1200, 640);
    ASSERT_EQ(sel.selectedEnemy.E, e);
    for (int i = 0; i < 15; ++i) (void)entry.Update();
    draw();
    const double* r = sel.enemyInfoPanelRect;
    ASSERT_GT(r[2], 0);
    EXPECT_EQ(r[0], (W - 380) / 2.0);
    EXPECT_EQ(r[2], 380);
    click(r[0] + 12, r[1] + 12);
    EXPECT_EQ(sel.selectedEnemy.E, e) << "the click went through the panel";
    EXPECT_FALSE(sel.isDragging);
    // Without the panel the same click is the field's: it deselects.
    sel.selectedEnemy = {};
    for (int i = 0; i < 15; ++i) (void)entry.Update();
    draw();
    EXPECT_EQ(sel.enemyInfoPanelRect[2], 0);
}

// At the tutorial's wave step a click on the WAVE button starts the wave and
// moves the tutorial on, as the key does.
TEST_F(GameplayHostFrame, TheTutorialsWaveStepTakesTheWaveButton) {
    enc.scene.SetMode(hw::gameplay::ModeTutorial);
    enc.scene.SetLevel(1);
    entry.OnEnter();
    auto& t = hw::gameplay::SceneDoor::ariaRun(enc.scene).tutorial;
    hw::gameplay::SceneDoor::ariaRun(enc.scene).aria.overlayActive = false;
    t.step = 11, t.pendingStep = 0, t.waveSummoned = false;
    ASSERT_TRUE(enc.scene.canSpawnNextWave());
    const int64_t waves = hw::gameplay::SceneDoor::waves(enc.scene).waveMgr.WaveNumber;
    draw();
    const auto c = hw::gameplay::hud::desktopWaveControlsRectLayout(hw::gameplay::hud::currentHUDMetrics());
    ASSERT_TRUE(c.ok);
    hw::gameplay::inputSnapshot in;
    in.primaryPress = in.leftRelease = true;
    in.x = c.waveButton.X + c.waveButton.W / 2, in.y = c.waveButton.Y + c.waveButton.H / 2;
    hw::gameplay::dispatchPlayerInput(enc.scene, in);
    EXPECT_TRUE(t.waveSummoned);
    (void)entry.Update();
    EXPECT_GT(hw::gameplay::SceneDoor::waves(enc.scene).waveMgr.WaveNumber, waves);
}

// On the phone the targeting modal lies over the upgrade panel, with the
// phone's taller rows: a tap on a row as drawn there picks that row's mode.
// In the host's frame the scene draws under the passes and the pause menu
// comes in the overlay pass after them, onto the final image, so no bloom or
// shake reaches it; the host finds the pass on the scene.
// The overlay pass draws its banner in the briefing's state too.
TEST_F(GameplayHostFrame, TheBriefingsOverlayPassDrawsTheEvolutionBanner) {
    hw::gameplay::SceneDoor::shell(enc.scene).state = hw::gameplay::StateBriefing;
    hw::gameplay::SceneDoor::ariaRun(enc.scene).guided.evolutionTutorialTimer = 3;
    hw::ui::LayoutCheck check{hw::ui::LayoutCheck::Player};
    hw::ui::SetLayoutCheck(&check);
    check.BeginFrame(W, H, 1);
    ASSERT_TRUE(drovik::testgl::frame([&] { entry.DrawOverlay(screen.get()); }));
    check.EndFrame();
    hw::ui::SetLayoutCheck(nullptr);
    bool banner = false;
    for (const auto& r : check.Texts()) banner = banner || r.text == "EVOLUTION UNLOCKED";
    EXPECT_TRUE(banner) << "the briefing's overlay pass stopped after the portraits";
    // The portrait's mark lasts its frame; the next frame's start clears it.
    entry.aria.briefingOverlayVisible = true;
    hw::gameplay::SceneDoor::shell(enc.scene).state = hw::gameplay::StatePlaying;
    draw();
    EXPECT_FALSE(entry.aria.briefingOverlayVisible);
}

TEST_F(GameplayHostFrame, ThePauseMenuComesInTheOverlayPass) {
    hw::game::Scene* asHost = &entry;
    ASSERT_NE(dynamic_cast<hw::game::OverlayDrawer*>(asHost), nullptr);
    ASSERT_TRUE(hw::gameplay::pauseAndOpenMenu(enc.scene));
    for (int i = 0; i < 40; ++i) (void)entry.Update();  // the menu faded in
    auto layer = drovik::NewImage(W, H);
    hw::ui::PrepareCrispUIResources(layer.get());
    auto hostScene = [&] {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            screen->Fill({0x0505, 0x0505, 0x0c0c, 0xffff});
            hw::ui::BeginCrispUIFrame(screen.get(), layer.get());
            entry.Draw(screen.get());
            auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
            (void)replay;
            hw::ui::ReplayCrispUICommands(screen.get());
            hw::ui::CompositeCrispUIRegions(screen.get(), layer.get(), regions, nullptr);
        }));
    };
    hostScene();
    hostScene();
    const auto underPasses = drovik::testgl::pixels(screen.get());
    ASSERT_TRUE(drovik::testgl::frame([&] { entry.DrawOverlay(screen.get()); }));
    const auto final = drovik::testgl::pixels(screen.get());
    size_t changed = 0;
    for (size_t i = 0; i < final.size(); ++i) changed += final[i] != underPasses[i];
    EXPECT_GT(changed, size_t(W) * H / 10) << "the overlay pass drew no menu";
    draw();  // without a host frame the scene draws its own overlay pass
    const auto alone = drovik::testgl::pixels(screen.get());
    size_t differ = 0;
    for (size_t i = 0; i < alone.size(); ++i) differ += alone[i] != final[i];
    EXPECT_LT(differ, size_t(W) * H / 100);
}

TEST_F(GameplayHostFrame, ThePhonesTargetingRowsTakeTheirTaps) {
    hw::game::InitScreenClass(hw::game::ScreenClassPhone);
    hw::game::InitLayout();
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    hw::gameplay::phoneFingers f;
    f.layout = m;
    enc.scene.SetInput(&f);
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    t->ManualTargetUnlock = true;
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    sel.targetingModal = true;
    sel.targetingTower = t;
    for (int i = 0; i < 12; ++i) (void)entry.Update();
    const auto panel = hw::gameplay::phoneUpgradePanelRect(m);
    const auto rest = entry.TargetingModal(enc.scene, *t).rest;
    EXPECT_EQ(rest.X, panel.X + 8);
    EXPECT_EQ(rest.W, panel.W - 16);
    // Mode row 3 (STRONGEST): margin 12, title block 28, rows 38 high every 44.
    const double top = rest.Y + 12 + 28 + 3 * 44;
    f.tick({{1, panel.X + 40, top + 19, true}});
    (void)entry.Update();
    EXPECT_EQ(t->TargetingOverride, hw::data::TargetMode::Strongest);
    EXPECT_FALSE(sel.targetingModal);
    enc.scene.SetInput(nullptr);
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
}

// On the phone a long press's tower facts come after the mode HUDs the frame
// draws over the phone's own (here the roguelike's heat badge), not under them.
TEST_F(GameplayHostFrame, ThePhonesTowerFactsComeOverTheModeHUDs) {
    hw::game::InitScreenClass(hw::game::ScreenClassPhone);
    hw::game::InitLayout();
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    auto& rogue = hw::gameplay::SceneDoor::modes(enc.scene).rogue;
    auto cfg = std::make_shared<hw::rogue::RogueEncounterConfig>();
    cfg->HeatMods.Level = 3;
    rogue.encounterCfg = cfg;
    const auto mode = w.gameMode;
    w.gameMode = hw::gameplay::ModeRoguelike;
    auto& press = hw::gameplay::SceneDoor::inputRun(enc.scene).longPress;
    press.active = true;
    press.tower = w.towers[2];
    hw::ui::LayoutCheck check{hw::ui::LayoutCheck::Player};
    hw::ui::SetLayoutCheck(&check);
    check.BeginFrame(W, H, 1);
    draw();
    check.EndFrame();
    hw::ui::SetLayoutCheck(nullptr);
    std::string first;
    hw::gameplay::appendPhoneTowerTooltipLine(first, *w.towers[2], 0);
    size_t badge = SIZE_MAX, facts = 0;
    for (const auto& r : check.Texts()) {
        if (r.text == "HEAT 3") badge = std::min(badge, r.order);
        if (r.text == first) facts = std::max(facts, r.order);
    }
    press.active = false;
    w.gameMode = mode;
    rogue.encounterCfg.reset();
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
    ASSERT_NE(badge, SIZE_MAX) << "no heat badge drawn";
    ASSERT_GT(facts, 0u) << "no tower facts drawn";
    EXPECT_GT(facts, badge);
}

// On the phone the open escalation sheet is drawn over ARIA's transmission
// and her portrait: what the sheet covers reads the same with or without one.
TEST_F(GameplayHostFrame, ThePhonesEscalationSheetLiesOverTheTransmission) {
    hw::game::InitScreenClass(hw::game::ScreenClassPhone);
    hw::game::InitLayout();
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    auto& e = hw::gameplay::SceneDoor::modes(enc.scene).escalation;
    const auto& cards = hw::data::EscalationModifiers();
    hw::gameplay::SceneDoor::world(enc.scene).gameMode = hw::gameplay::ModeEscalation;
    e.choices = {&cards[3], &cards[7], &cards[11]};
    e.picking = true;
    ASSERT_TRUE(hw::gameplay::phoneEscalationSheetOpen(enc.scene, m));
    const auto sheet = hw::gameplay::phoneDecisionPanelRect(m);
    auto region = [&] {
        draw();
        const auto px = drovik::testgl::pixels(screen.get());
        std::vector<uint8_t> out;
        for (int y = int(sheet.Y) + 2; y < int(sheet.Y + sheet.H) - 2; ++y)
            for (int x = int(sheet.X) + 2; x < int(sheet.X + sheet.W) - 2; ++x)
                for (int c = 0; c < 3; ++c) out.push_back(px[(size_t(y) * W + size_t(x)) * 4 + size_t(c)]);
        return out;
    };
    const auto without = region();
    auto& aria = hw::gameplay::SceneDoor::ariaRun(enc.scene).aria;
    aria.overlayActive = true;  // shown in full
    aria.overlayText = "Incoming: a swarm on the north lane.";
    aria.overlayTimer = aria.overlayShowTimer = 2;
    aria.overlayNoFade = true;  // the full panel, not the compact bark
    const auto with = region();
    enc.scene.clearAriaOverlay();
    aria.overlayNoFade = false;
    size_t changed = 0;
    for (size_t i = 0; i < with.size(); ++i) changed += with[i] != without[i];
    EXPECT_EQ(changed, 0u);
    e.picking = false;
    hw::gameplay::SceneDoor::world(enc.scene).gameMode = hw::gameplay::ModeCampaign;
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
}

// The tablet draws the desktop's single-tower panel: a click on its locked
// ultimate button, where that panel draws it, pins the button's tooltip.
TEST_F(GameplayHostFrame, TheTabletPinsTheTooltipOfThePanelItDraws) {
    hw::game::InitScreenClass(hw::game::ScreenClassTablet);
    hw::game::InitLayout();
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    t->UltUnlocked = false;
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    for (int i = 0; i < 15; ++i) (void)entry.Update();
    draw();
    ASSERT_FALSE(entry.hud.drawnTowerPanels().empty());
    const auto panel = entry.hud.upgradePanelPlace(enc.scene, *t);
    double px = -1, py = -1;
    for (double y = panel.y; y < panel.y + panel.h && px < 0; y += 2)
        if (entry.hud.desktopTowerInfoTargetUnderPoint(enc.scene, *t, panel.x + panel.w / 2, y).kind ==
            hw::gameplay::hud::towerInfoUltLocked)
            px = panel.x + panel.w / 2, py = y + 4;
    ASSERT_GE(px, 0) << "the drawn panel has a locked ultimate button";
    hw::gameplay::inputSnapshot in;
    in.primaryPress = in.leftRelease = true;
    in.x = px, in.y = py;
    in.layout = m;
    hw::gameplay::dispatchPlayerInput(enc.scene, in);
    EXPECT_TRUE(entry.hud.towerInfoTip.sticky);
    EXPECT_EQ(entry.hud.towerInfoTip.kind, hw::gameplay::hud::towerInfoUltLocked);
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
}

// A pinned tooltip goes once the selection holds a second tower, so it does
// not come back when the same single tower is selected again.
TEST_F(GameplayHostFrame, AMultiSelectionClearsThePinnedTooltip) {
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    auto& towers = hw::gameplay::SceneDoor::world(enc.scene).towers;
    ASSERT_GE(towers.size(), 3u);
    hw::gameplay::Tower* t = towers[2];
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    for (int i = 0; i < 15; ++i) (void)entry.Update();
    draw();
    auto& tip = entry.hud.towerInfoTip;
    tip.sticky = true;
    tip.kind = hw::gameplay::hud::towerInfoUltLocked;
    tip.towerID = t->ID;
    sel.towers = {t, towers[1]};
    draw();
    sel.towers.assign(1, t);
    draw();
    EXPECT_FALSE(tip.sticky);
}

// An overlay that holds the pointer where it lies (ARIA's bark, a tooltip)
// keeps what is under it unlit, but it is no modal: what the phone's HUD
// shows on a tap, away from the pointer, stays drawn.
TEST_F(GameplayHostFrame, ACoveredPointerIsNoModal) {
    hw::ui::PointerClaims claims;
    enc.scene.SetPointerClaims(&claims);
    const int owner = 0;
    auto cover = [&](std::pair<double, double> at) {
        claims.BeginFrame();
        claims.Take(&owner, at.first - 20, at.second - 20, 40, 40);
        claims.EndFrame();
    };
    // On the desktop the wave telemetry under the pointer lists the next wave, not under a cover.
    EXPECT_TRUE(holds(textsDrawnBy([&] { draw(); }), "NEXT WAVE"));
    cover({400, 30});
    EXPECT_FALSE(holds(textsDrawnBy([&] { draw(); }), "NEXT WAVE"));
    // Nor does the tower under a cover light.
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    static std::pair<double, double> at;
    at = {t->Pos.X, t->Pos.Y};
    entry.cursorSource = [] { return at; };
    cover(at);
    draw();
    EXPECT_EQ(entry.renderer.stats.hoveredTower, nullptr);
    EXPECT_FALSE(entry.frameIn.modal);

    hw::game::InitScreenClass(hw::game::ScreenClassPhone);
    hw::game::InitLayout();
    hw::gameplay::SceneDoor::inputRun(enc.scene).phone.details.showEconomyDetails = true;
    const auto phone = textsDrawnBy([&] { draw(); });
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
    enc.scene.SetPointerClaims(nullptr);
    EXPECT_TRUE(holds(phone, "ECONOMY")) << "the tapped economy details were hidden as under a modal";
}

// The hovered chip's tip lasts the frame that drew it, on the phone too: the
// frame leaves no kind behind for the next.
TEST_F(GameplayHostFrame, ThePhonesHoveredTipEndsWithItsFrame) {
    hw::game::InitScreenClass(hw::game::ScreenClassPhone);
    hw::game::InitLayout();
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    auto& sel = hw::gameplay::SceneDoor::inputRun(enc.scene).sel;
    hw::gameplay::Tower* t = hw::gameplay::SceneDoor::world(enc.scene).towers[2];
    t->CorruptionEffect = hw::gameplay::corruptionEffect(1);
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    for (int i = 0; i < 15; ++i) (void)entry.Update();
    const auto panel = hw::gameplay::phoneUpgradePanelRect(m);
    static std::pair<double, double> at{-1, -1};
    for (double y = panel.Y; y < panel.Y + panel.H && at.first < 0; y += 2)
        if (entry.hud.touchTowerInfoTargetUnderPoint(enc.scene, *t, m, panel.X + panel.W / 2, y).kind ==
            hw::gameplay::hud::towerInfoCorruption)
            at = {panel.X + panel.W / 2, y + 4};
    entry.cursorSource = [] { return at; };
    const auto texts = textsDrawnBy([&] { draw(); });
    const auto kind = entry.hud.towerInfoTip.kind;
    const bool sticky = entry.hud.towerInfoTip.sticky;
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
    ASSERT_GE(at.first, 0) << "the phone's panel shows the corruption chip";
    EXPECT_TRUE(holds(texts, hw::data::CorruptionEffects()[1].Name)) << "the chip was drawn";
    EXPECT_FALSE(sticky);
    EXPECT_EQ(kind, hw::gameplay::hud::towerInfoNone);
}

// The replay's badge and the profiling figures close the scene's frame, after
// its draw time is taken; the overlay pass draws neither. The briefing's
// frame ends at its screen: neither shows there.
TEST_F(GameplayHostFrame, TheReplayBadgeAndProfilingCloseTheScenesFrame) {
    hw::gameplay::SceneDoor::replayRun(enc.scene).replayMode = true;
    hw::gameplay::SceneDoor::world(enc.scene).perf.showProfiling = true;
    const auto playing = textsDrawnBy([&] { hostFrame(); });
    EXPECT_TRUE(holds(playing, "REPLAY"));
    EXPECT_TRUE(holds(playing, "--- UPDATE ---"));
    const auto pass = textsDrawnBy([&] { overlayPass(); });
    EXPECT_FALSE(holds(pass, "REPLAY"));
    EXPECT_FALSE(holds(pass, "--- UPDATE ---"));
    hw::gameplay::SceneDoor::shell(enc.scene).state = hw::gameplay::StateBriefing;
    for (const auto& briefing : {textsDrawnBy([&] { hostFrame(); }), textsDrawnBy([&] { overlayPass(); })}) {
        EXPECT_FALSE(holds(briefing, "REPLAY"));
        EXPECT_FALSE(holds(briefing, "--- UPDATE ---"));
    }
    hw::gameplay::SceneDoor::shell(enc.scene).state = hw::gameplay::StatePlaying;
    hw::gameplay::SceneDoor::replayRun(enc.scene).replayMode = false;
}

// The footer's context card lies on a ground of its own: a placement ring
// reaching under the strip does not run through its lines to a player's eyes.
TEST_F(GameplayHostFrame, ThePlacementRingStaysUnderTheFootersLines) {
    auto& w = hw::gameplay::SceneDoor::world(enc.scene);
    w.currency = 1000;
    hw::gameplay::SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
    static std::pair<double, double> at{-1, -1};
    for (double y = 990; y > 880 && at.first < 0; y -= 5)
        for (double x = 320; x < 700 && at.first < 0; x += 5)
            if (hw::gameplay::canPlaceTowerForPlayer(w, 0, x, y)) at = {x, y};
    ASSERT_GE(at.first, 0);
    entry.cursorSource = [] { return at; };
    hw::ui::LayoutCheck check{hw::ui::LayoutCheck::Eyes};
    hw::ui::SetLayoutCheck(&check);
    check.BeginFrame(W, H, 1);
    draw();
    check.EndFrame();
    hw::ui::SetLayoutCheck(nullptr);
    ASSERT_TRUE(entry.renderer.stats.previewShown);
    bool drawn = false;
    for (const auto& t : check.Texts()) drawn = drawn || t.text == "BUILD PULSE EMITTER";
    EXPECT_TRUE(drawn);
    for (const auto& f : check.Report())
        if ((f.Text.starts_with("BUILD ") || f.Text.find("CLICK TO PLACE") != std::string::npos) &&
            f.What == hw::ui::LayoutFinding::Covered)
            ADD_FAILURE() << "\"" << f.Text << "\" covered by a " << f.Other;
}

// Its own suite, run after the versus pair's goldens: run among the frame
// tests before them, it tips the picture-in-picture golden past its tolerance.
class SharedVersusFrame : public GameplayHostFrame {};

// A shared-arena versus match draws one transition while its delay runs:
// the outcome's own. A draw shows its rings over the field, with no victory
// fill under them; a win shows the victory fill (the flat accessible one here).
TEST_F(SharedVersusFrame, ADelayDrawsTheOutcomesTransitionOnce) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hw_versus_transition_" + std::to_string(std::random_device{}()));
    auto save = hw::save::Manager::NewHermeticManagerWithDir(dir.string());
    save->SetPhotosensitiveMode(true);
    entry.SetSaveManager(save.get());
    enc.scene.OnExit();
    enc.scene.SetMultiplayerConn(nullptr, true, 77, 0);
    enc.scene.SetMode(hw::gameplay::ModeVersus);
    enc.scene.SetLevel(200);
    enc.scene.OnEnter();
    entry.prepareFrame();
    ASSERT_FALSE(hw::gameplay::SceneDoor::versus(enc.scene).paired());
    auto& end = hw::gameplay::SceneDoor::endOfLevelRun(enc.scene).endScreen;
    auto& result = hw::gameplay::versusRoom(enc.scene).part().state.result;
    // The field's left side, well away from the rings around the centre.
    const auto fieldDiff = [&](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int most = 0;
        for (int y = 560; y < 640; ++y)
            for (int x = 380; x < 460; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = size_t(4 * (y * W + x) + c);
                    most = std::max(most, std::abs(int(a[i]) - int(b[i])));
                }
        return most;
    };
    struct outcomeCase {
        const char* what;
        std::uint8_t result;
        bool fieldShows;
    };
    const outcomeCase cases[] = {
        {"a draw", hw::versus::live::VersusResultDraw, true},
        {"a win", hw::versus::live::VersusResultSeat0Won, false},
    };
    for (const outcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        result = c.result;
        end.victoryDelayTimer = 0;
        draw();
        const auto field = drovik::testgl::pixels(screen.get());
        end.victoryDelayTimer = 2.5;  // before the end screen shows
        ASSERT_TRUE(hw::gameplay::sharedVersusTransitionOf(enc.scene.view()).has_value());
        draw();
        const auto during = drovik::testgl::pixels(screen.get());
        if (c.fieldShows)
            EXPECT_LE(fieldDiff(field, during), 8) << "a fallback effect covers the field";
        else
            EXPECT_GT(fieldDiff(field, during), 20) << "the outcome's effect is missing";
    }
    end.victoryDelayTimer = 0;
    result = 0;
    entry.SetSaveManager(nullptr);
    save.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace desktop
