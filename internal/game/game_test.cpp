/*
 * Checks the host step by step, along with the layout, display, resolution, stall and watchdog
 * helpers around it. The host tests build a real Game over a fake engine and a save folder of
 * their own, then call Update and Draw by hand, so switches and fades can be counted in exact
 * ticks. Most of them open the start-up gate with four draws first, because no scene is entered
 * before that. Layout and render scale are global to the process, so tests that change them put
 * them back. The timing helpers are given their clock values and outputs, which keeps real waiting
 * out of those tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "fork/drovik/shader.hpp"
#include "internal/core/log.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/game/determinism.hpp"
#include "internal/game/fake_engine_test.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/game/display.hpp"
#include "internal/game/host.hpp"
#include "internal/game/layout.hpp"
#include "internal/game/watchdog.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"

namespace hw::game {
namespace {

// Collects log lines in memory. Write and contains take the same lock, so a line may arrive from
// another thread during a search, and contains returns copies that stay valid afterwards.
class captureLog final : public log::Writer {
public:
    Result<size_t> Write(std::string_view line) override {
        std::lock_guard l(mu);
        lines.emplace_back(line);
        // Reports the whole line as written, so the logger sees no short write.
        return line.size();
    }
    std::vector<std::string> contains(std::string_view part) {
        std::lock_guard l(mu);
        std::vector<std::string> out;
        for (auto& s : lines)
            if (s.find(part) != std::string::npos) out.push_back(s);
        return out;
    }
    std::mutex mu;
    std::vector<std::string> lines;
};

// Routes the log into w for the life of the object. The destructor detaches the writer before w
// itself is destroyed, so the log never points at a dead one.
struct logCapture {
    captureLog w;
    logCapture() { log::SetOutput(&w); }
    ~logCapture() { log::SetOutput(nullptr); }
};

// ---- layout ----

TEST(Layout, WindowSizes) {
    struct Case {
        const char* name;
        int64_t w, h;
        double renderScale, ssaa;
        int64_t screenW, screenH, areaW, areaH, physW, physH;
        double scale;
    };
    // The canvas keeps 1920x1080 as its minimum and grows along the longer side of the window. For
    // 1280x1024 the scale is 1280 / 1920, so the height becomes 1024 * 1.5 = 1536. The game area
    // is 320 narrower and 90 lower than the canvas. Render scale and supersampling change the
    // physical size and the scale, not the canvas.
    const Case cases[] = {
        {"wide", 2560, 1080, 1, 1, 2560, 1080, 2240, 990, 2560, 1080, 1.0},
        {"tall", 1280, 1024, 1, 1, 1920, 1536, 1600, 1446, 1280, 1024, 1280.0 / 1920.0},
        {"render scale", 1920, 1080, 0.75, 1, 1920, 1080, 1600, 990, 1440, 810, 0.75},
        {"supersampling", 1920, 1080, 1, 2, 1920, 1080, 1600, 990, 3840, 2160, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scales are set between InitLayout and RecalcLayout, because the physical size
        // checked below is worked out from them during the recalculation.
        InitScreenClass(ScreenClassDesktop);
        InitLayout();
        Layout().renderResolutionScale = c.renderScale;
        Layout().SSAARenderScale = c.ssaa;
        RecalcLayout(c.w, c.h);
        auto& l = Layout();
        EXPECT_EQ(l.ScreenWidth, c.screenW);
        EXPECT_EQ(l.ScreenHeight, c.screenH);
        EXPECT_EQ(l.GameAreaW, c.areaW);
        EXPECT_EQ(l.GameAreaH, c.areaH);
        EXPECT_EQ(l.physWidth, c.physW);
        EXPECT_EQ(l.physHeight, c.physH);
        EXPECT_DOUBLE_EQ(l.layoutScale, c.scale);
    }
    // The layout outlives the test, so the last case's supersampling of 2 must not reach the next
    // one.
    Layout().renderResolutionScale = 1;
    Layout().SSAARenderScale = 1;
}

TEST(Layout, PhoneCanvasTakesTheWindowsAspect) {
    // The wider window keeps the height: 720 * 2400 / 1080 = 1600. The narrower one below keeps
    // the width: 1280 * 768 / 1024 = 960. A window side of zero leaves the base size unchanged.
    EXPECT_EQ(fittedPhoneCanvasSize(1280, 720, 2400, 1080), (std::pair<double, double>{1600, 720}));
    EXPECT_EQ(fittedPhoneCanvasSize(1280, 720, 1024, 768), (std::pair<double, double>{1280, 960}));
    EXPECT_EQ(fittedPhoneCanvasSize(1280, 720, 0, 768), (std::pair<double, double>{1280, 720}));
    captureLog cap;
    log::SetOutput(&cap);
    InitScreenClass(ScreenClassPhone);
    InitLayout();
    RecalcLayout(2400, 1080);
    log::SetOutput(nullptr);
    auto& l = Layout();
    EXPECT_EQ(l.ScreenWidth, 1600);
    // On a phone the physical size is the canvas, not the 2400 pixels outside, which is why the
    // layout scale stays 1.
    EXPECT_EQ(l.physWidth, 1600);
    // Half of the added width: (1600 - 1280) / 2 = 160.
    EXPECT_EQ(l.contentOffsetX, 160);
    EXPECT_EQ(l.GameAreaX, 280);
    EXPECT_DOUBLE_EQ(l.layoutScale, 1);
    EXPECT_EQ(cap.contains("[LAYOUT] RecalcLayout phone: outside=2400x1080 canvas=1600x720 contentOffset=(160,0) "
                           "gameArea=(280,90) 1160x596")
                  .size(),
              1u);
    // Later tests expect the desktop class, so the phone layout is undone here.
    InitScreenClass(ScreenClassDesktop);
    InitLayout();
}

TEST(Layout, MetricsRevisionRisesOnlyOnChange) {
    InitScreenClass(ScreenClassDesktop);
    InitLayout();
    RecalcLayout(1920, 1080);
    auto a = CurrentLayoutMetrics();
    // Reading the metrics twice without a change must give the same revision, or callers comparing
    // revisions would redo their work on each read.
    EXPECT_EQ(CurrentLayoutMetrics().Revision, a.Revision);
    RecalcLayout(2560, 1080);
    auto b = CurrentLayoutMetrics();
    // One recalculation raises the revision by exactly one, however many of the fields it changed.
    EXPECT_EQ(b.Revision, a.Revision + 1);
    EXPECT_EQ(b.ScreenWidth, 2560);
}

TEST(Layout, RectIsHalfOpen) {
    // Covers 10 up to but not including 30 on both axes, so two touching rectangles never both
    // claim a point.
    UIRect r{10, 10, 20, 20};
    EXPECT_TRUE(r.Contains(10, 10));
    EXPECT_FALSE(r.Contains(30, 15));
    EXPECT_FALSE(r.Contains(15, 30));
    // A rectangle without width contains nothing, not even its own corner.
    EXPECT_FALSE((UIRect{0, 0, 0, 5}).Contains(0, 0));
}

// ---- display helpers ----

TEST(Display, FitRenderTargetToDisplay) {
    struct Case {
        int64_t dw, dh, tw, th, w, h;
        double scale;
    };
    // The result keeps the display's shape inside the target. For 1280x1024 the width limits it
    // and the height becomes 720. For 1000x500 the height limits it, and 500 * 1920 / 1080 = 888.9
    // is cut to 888. A target larger than the display is held at the display's size, and a display
    // without width gives 0x0 at scale 1.
    const Case cases[] = {
        {1920, 1080, 1280, 1024, 1280, 720, 1280.0 / 1920.0},
        {1920, 1080, 1000, 500, 888, 500, 500.0 / 1080.0},
        {2560, 1440, 1920, 1080, 1920, 1080, 0.75},
        {1920, 1080, 3840, 2160, 1920, 1080, 1},
        {0, 1080, 1280, 720, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tw << "x" << c.th << " on " << c.dw << "x" << c.dh);
        auto [w, h, s] = FitRenderTargetToDisplay(c.dw, c.dh, c.tw, c.th);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_DOUBLE_EQ(s, c.scale);
    }
}

TEST(Display, MatchMonitorPreference) {
    // Both monitors have the same size, so only the name can tell them apart. The first check
    // finds DISPLAY2 despite the spaces around the name and a saved size that fits neither
    // monitor.
    std::vector<MonitorPreference> two = {{"DISPLAY1", 1920, 1080}, {"DISPLAY2", 1920, 1080}};
    EXPECT_EQ(MatchMonitorPreference("  DISPLAY2 ", 2560, 1440, two), 1);  // by the unique name
    EXPECT_EQ(MatchMonitorPreference("OTHER", 1920, 1080, two), 0);       // first of the size
    EXPECT_EQ(MatchMonitorPreference("OTHER", 2560, 1440, two), -1);
    EXPECT_EQ(MatchMonitorPreference("", 0, 0, two), -1);
}

TEST(Display, DeviceTier) {
    constexpr uint64_t GiB = 1ULL << 30;
    // The weaker figure decides: 32 GiB with 6 processors is only medium, and 16 processors with 8
    // GiB is low. A memory size of 0 means unknown, and the processors then decide alone.
    EXPECT_EQ(desktopDeviceTier(32 * GiB, 6), 1);
    EXPECT_EQ(desktopDeviceTier(8 * GiB, 16), 0);
    EXPECT_EQ(desktopDeviceTier(16 * GiB, 8), 2);
    EXPECT_EQ(desktopDeviceTier(0, 12), 2);
    EXPECT_EQ(desktopDeviceTier(0, 4), 0);
}

TEST(Determinism, KernelIsCanonical) { EXPECT_EQ(FloatKernel(), canonicalFloatKernel); }

// ---- the host ----

// A scene whose every point is selectable or none is.
class pointerScene final : public Scene, public CursorSelectableProvider {
public:
    bool selectable = false;
    void Draw(drovik::Image*) override {}
    void OnEnter() override {}
    void OnExit() override {}
    Result<void> Update() override { return Ok(); }
    bool CursorSelectableAt(double, double) override { return selectable; }
};

// Writes its entries and exits into a list shared with other scenes, which makes the order across
// scenes visible. It holds the list by reference, so the list has to outlive it.
class recordingScene final : public Scene {
public:
    recordingScene(std::string name, std::vector<std::string>& events) : name(std::move(name)), events(events) {}
    void Draw(drovik::Image*) override {}
    void OnEnter() override { events.push_back(name + ".enter"); }
    void OnExit() override { events.push_back(name + ".exit"); }
    Result<void> Update() override {
        ++updates;
        // Lets a test act from inside the scene's own update, such as queueing a switch. The count
        // is raised first, so the hook already sees this update.
        if (onUpdate) onUpdate();
        return Ok();
    }
    std::string name;
    std::vector<std::string>& events;
    int updates = 0;
    std::function<void()> onUpdate;
};

struct HostFixture : ::testing::Test {
    // One folder per process: the test runner runs this fixture's tests side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hw_game_test_" + std::to_string(::getpid()));
    // Owned by the game once SetUp has moved it in; this pointer is only for setting and reading
    // the fake, and is dead after game.reset().
    fakeEngine* engine = nullptr;
    std::unique_ptr<Game> game;
    // Declared before the scenes because both take a reference to it, and members are built in
    // this order and destroyed in reverse.
    std::vector<std::string> events;
    recordingScene menu{"menu", events}, profiles{"profiles", events};

    void SetUp() override {
        // Process ids come round again, so a folder left by an earlier run is cleared before use.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        InitScreenClass(ScreenClassDesktop);
        InitLayout();
        GameOptions o;
        o.Save = std::shared_ptr<save::Manager>(save::Manager::NewHermeticManagerWithDir(dir.string()));
        auto e = std::make_unique<fakeEngine>();
        // The raw pointer has to be taken before the move, which leaves e empty.
        engine = e.get();
        o.Engine = std::move(e);
        game = std::make_unique<Game>(std::move(o));
        game->RegisterScene(SceneMainMenu, &menu);
        game->RegisterScene(SceneProfileSelect, &profiles);
    }
    void TearDown() override {
        // The host goes before its save folder, so it is no longer using the folder when that is
        // removed.
        game.reset();
        std::filesystem::remove_all(dir);
    }
    // The first three frames draw nothing; the fourth opens the gate.
    void openGate() {
        // Draw accepts a null screen: it still counts the frame and runs the warm-up gate before
        // returning.
        for (int i = 0; i < 4; ++i) game->Draw(nullptr);
    }
};

TEST_F(HostFixture, NothingRunsBeforeTheStartupGateOpens) {
    game->SetScene(SceneMainMenu);
    // Forty ticks are well over the sixteen a switch takes, so an empty event list shows that the
    // gate held and not that time was short.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(game->Update());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(game->SceneFadeAlpha(), 0);
    for (int i = 0; i < 3; ++i) game->Draw(nullptr);
    ASSERT_TRUE(game->Update());
    EXPECT_EQ(game->SceneFadeAlpha(), 0);  // three frames are only priming
}

// A graphics driver without HDR output has nothing to switch: no warning,
// and the layout is taken again either way.
TEST_F(HostFixture, HDRWithoutTheDriversCapabilityWarnsOfNothing) {
    hw::testing::LogCapture logs;
    game->SetHDR(true);
    game->SetHDR(false);
    EXPECT_FALSE(logs.Has("Could not toggle HDR")) << logs.Text();
}

TEST_F(HostFixture, SwitchHappensOnTheSixteenthTickExitBeforeEnter) {
    openGate();
    game->SetScene(SceneMainMenu);
    // With no scene to leave, the switch still takes its full fade-out: fifteen ticks to darken,
    // then the entry on the sixteenth.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(game->Update());
    EXPECT_EQ(events, (std::vector<std::string>{"menu.enter"}));

    bool queued = false;
    menu.onUpdate = [&] {
        // The hook runs on each update of the menu during the fade-out, so the flag limits it to
        // one request.
        if (!queued) game->SetScene(SceneProfileSelect);
        queued = true;
    };
    ASSERT_TRUE(game->Update());  // the scene queues the switch during its update
    // Fifteen ticks after the request the old scene is still current; the next one exits it and
    // enters the new one.
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(game->Update());
    EXPECT_EQ(game->CurrentSceneID(), SceneMainMenu);
    ASSERT_TRUE(game->Update());
    EXPECT_EQ(events, (std::vector<std::string>{"menu.enter", "menu.exit", "profiles.enter"}));
    EXPECT_EQ(game->CurrentSceneID(), SceneProfileSelect);
    // The tick that switches leaves the screen fully black; the fade-in starts on the tick after.
    EXPECT_EQ(game->SceneFadeAlpha(), 1);
    // The fade-in takes as long; its last step leaves about 2e-16.
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(game->Update());
    EXPECT_GT(game->SceneFadeAlpha(), 0);
    EXPECT_LT(game->SceneFadeAlpha(), 1e-12);
    ASSERT_TRUE(game->Update());
    EXPECT_EQ(game->SceneFadeAlpha(), 0);
}

TEST_F(HostFixture, AClosedEntryGateHoldsTheSwitchAtFullFade) {
    openGate();
    // The gate captures this by reference, so setting it later opens the gate without installing
    // another one.
    bool ready = false;
    std::vector<SceneID> asked;
    game->SetSceneEntryGate([&](SceneID id) {
        asked.push_back(id);
        return ready;
    });
    game->SetScene(SceneProfileSelect);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(game->Update());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(game->SceneFadeAlpha(), 1);
    EXPECT_EQ(game->QueuedScene(), SceneProfileSelect);
    // Forty ticks less the fifteen of the fade-out leave 25 questions. More would mean that the
    // gate is asked before the screen is dark.
    EXPECT_EQ(asked.size(), 25u);  // from the sixteenth tick on, once a tick
    ready = true;
    ASSERT_TRUE(game->Update());
    EXPECT_EQ(events, (std::vector<std::string>{"profiles.enter"}));
    // The queue is emptied by the switch itself; while the gate was closed the target stayed
    // queued.
    EXPECT_FALSE(game->QueuedScene());
}

// A scene that acts on every press (the hub's ENTER starts the highlighted
// level): it is still updated through the fade-out, and once the entry gate
// holds the switch at full fade no press reaches it.
TEST_F(HostFixture, AHeldSwitchTakesNoFurtherPresses) {
    recordingScene credits{"credits", events};
    game->RegisterScene(SceneCredits, &credits);
    openGate();
    game->SetScene(SceneMainMenu);
    // Sixteen ticks to switch and sixteen to fade in, so the next request starts from a clear
    // screen.
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(game->Update());
    ASSERT_EQ(game->CurrentSceneID(), SceneMainMenu);
    events.clear();

    int holdLeft = 30;
    // Refuses thirty times, while the counter goes from 30 to 1, and lets the switch through on
    // the thirty-first question.
    game->SetSceneEntryGate([&](SceneID) { return holdLeft-- <= 0; });
    int presses = 1, acted = 0, menuUpdates = 0, heldPresses = 0;
    menu.onUpdate = [&] {
        ++menuUpdates;
        // A press counts once. The first asks for the profiles; a second one reaching the menu
        // would ask for the credits, and acted would become 2.
        if (presses > acted) game->SetScene(acted++ == 0 ? SceneProfileSelect : SceneCredits);
    };
    const int updatesBefore = profiles.updates;
    // The limit of 80 only keeps a broken switch from looping forever: the request, the fade-out
    // and thirty refusals take fewer than 50 ticks.
    for (int tick = 0; tick < 80 && game->CurrentSceneID() == SceneMainMenu; ++tick) {
        if (game->SceneFadeAlpha() >= 1 && tick % 4 == 0) ++presses, ++heldPresses;
        ASSERT_TRUE(game->Update());
    }
    // Shows that presses were really made during the hold; without it the checks below could pass
    // with nothing tried.
    EXPECT_GT(heldPresses, 3);
    EXPECT_EQ(acted, 1);
    // One update on the tick of the request plus fifteen during the fade-out, and none while the
    // switch is held.
    EXPECT_EQ(menuUpdates, 16) << "updated on the tick it asked and through the fade-out";
    EXPECT_EQ(game->CurrentSceneID(), SceneProfileSelect);
    EXPECT_EQ(events, (std::vector<std::string>{"menu.exit", "profiles.enter"}));
    // The scene switched to is updated from the tick it is entered on.
    EXPECT_EQ(profiles.updates, updatesBefore + 1);
    // The hook refers to locals of this test, while menu lives on until the fixture is gone.
    menu.onUpdate = nullptr;
}

TEST_F(HostFixture, QuitRequestEndsTheRunLikeAClosedWindow) {
    openGate();
    game->SetScene(SceneMainMenu);
    ASSERT_TRUE(game->Update());
    game->RequestQuit();
    // A quit comes back as an error from Update, so callers tell it from a real failure with
    // IsTermination.
    auto r = game->Update();
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(drovik::IsTermination(r.error()));
}

TEST_F(HostFixture, QueueingRules) {
    logCapture cap;
    openGate();
    game->SetScene(SceneMainMenu);
    game->SetScene(SceneMainMenu);  // the queued target again: ignored
    // Still one line after two calls: the repeated target is neither queued nor logged a second
    // time.
    EXPECT_EQ(cap.w.contains("[SCENE] queued").size(), 1u);
    game->SetScene(SceneProfileSelect);  // another target replaces it
    // The line names none as the origin, because the first request never became the current scene.
    EXPECT_EQ(cap.w.contains("[SCENE] queued none -> profile_select").size(), 1u);
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(game->Update());
    EXPECT_EQ(events, (std::vector<std::string>{"profiles.enter"}));
    // Asking for the current scene is a real switch: it is left and entered again after the full
    // fade.
    game->SetScene(SceneProfileSelect);  // the current scene re-enters
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(game->Update());
    EXPECT_EQ(events, (std::vector<std::string>{"profiles.enter", "profiles.exit", "profiles.enter"}));
    // An unknown number is accepted and goes through the same fade. The log falls back to a name
    // made from the number, and CurrentScene is null afterwards.
    game->SetScene(42);  // an unregistered number leaves no current scene
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(game->Update());
    EXPECT_EQ(game->CurrentScene(), nullptr);
    EXPECT_EQ(cap.w.contains("[SCENE] entered scene_42").size(), 1u);
}

TEST_F(HostFixture, ConsoleOpenSkipsTheSceneUpdate) {
    openGate();
    game->SetScene(SceneMainMenu);
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(game->Update());
    int before = menu.updates;
    // The tick itself still succeeds with the console open; only the scene's update is left out.
    game->devConsoleOpen = true;
    ASSERT_TRUE(game->Update());
    EXPECT_EQ(menu.updates, before);
}

// Within a tick the toasts age first, then the agent's queued commands run,
// then the gamepad and the actions are stepped: a pad press an agent queued
// is seen by the actions in the same tick.
TEST_F(HostFixture, AgentCommandsRunBeforeTheInputTick) {
    // The services add their names to one shared list, so their order within a tick can be
    // compared directly.
    struct step final : TickService {
        std::vector<std::string>& log;
        std::string name;
        step(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) {}
        void Update(double) override { log.push_back(name); }
    };
    struct bridge final : AgentBridge {
        std::vector<std::string>& log;
        explicit bridge(std::vector<std::string>& l) : log(l) {}
        void Pump() override { log.push_back("bridge"); }
        // Null means no capture is wanted, so Draw composes onto the screen as usual.
        drovik::Image* FrameTarget() override { return nullptr; }
        void MarkFrameDrawn() override {}
    };
    std::vector<std::string> order;
    step input(order, "input"), toasts(order, "toasts");
    bridge agent(order);
    game->SetInputTick(&input);
    game->AddTickService(&toasts);
    game->SetAgentBridge(&agent);
    openGate();
    ASSERT_TRUE(game->Update());
    // The toasts come first although the input tick was set before them: the order belongs to the
    // host and not to the order of registration.
    EXPECT_EQ(order, (std::vector<std::string>{"toasts", "bridge", "input"}));
    game.reset();  // before the steps it holds go
}

TEST_F(HostFixture, F11TogglesFullscreenAndTheSavedFlag) {
    openGate();
    // The fake keeps reporting the press until it is cleared, so exactly one tick is run; a second
    // would toggle back.
    engine->f11 = true;
    ASSERT_TRUE(game->Update());
    EXPECT_TRUE(engine->fullscreen);
    EXPECT_TRUE(game->SaveManager()->IsFullscreen());
}

TEST_F(HostFixture, SceneErrorEndsTheRun) {
    struct failing final : Scene {
        void Draw(drovik::Image*) override {}
        void OnEnter() override {}
        void OnExit() override {}
        Result<void> Update() override { return Fail(Error("boom")); }
    } bad;
    game->RegisterScene(SceneCredits, &bad);
    openGate();
    game->SetScene(SceneCredits);
    Result<void> r;
    // r starts as a success, so the loop runs until the first failure. A scene is updated on the
    // tick it is entered, so the error arrives within sixteen ticks.
    for (int i = 0; i < 16 && r; ++i) r = game->Update();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "boom");
}

// A warm-up shader that cannot be compiled is recorded as the warm-up error:
// the bar stops, the frames show only the background and the next tick ends
// the run with that error, so no scene is entered on a half-ready device.
TEST_F(HostFixture, AWarmupShaderFailureEndsTheRun) {
    // The source is valid and compiles; disposing the shader afterwards is what makes the later
    // Precompile fail.
    auto gone = drovik::NewShader("//zemt:unit pixels\n\npackage main\n\n"
                                  "func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n"
                                  "\treturn color\n}\n");
    ASSERT_TRUE(gone) << gone.error().Message();
    (*gone)->Dispose();
    game->SetWarmupShaderSource([&] { return std::vector<drovik::Shader*>{gone->get()}; }, nullptr);
    game->SetScene(SceneMainMenu);
    // Three priming frames, then three that meet the broken shader. The index never moves on, so
    // the message still names shader 0.
    for (int i = 0; i < 6; ++i) game->Draw(nullptr);
    EXPECT_FALSE(game->StartupReady());
    Result<void> r = game->Update();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "shader warmup 0: drovik: shader is disposed");
    EXPECT_TRUE(events.empty());
}

// ARIA's decoded portraits reach the device on the next tick, whatever
// screen is showing: the first panel that shows one finds it there.
TEST_F(HostFixture, DecodedPortraitsAreUploadedByTheTick) {
    aria::BeginLoad();
    // A limit for the wait on the decoding: a decoder that hangs fails the check below instead of
    // blocking the whole run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!aria::portraitsDecoded() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(aria::portraitsDecoded());
    // An empty list completes the warm-up on the fourth draw, so this tick runs with the start-up
    // gate open.
    game->SetWarmupShaderSource([] { return std::vector<drovik::Shader*>{}; }, nullptr);
    openGate();
    ASSERT_TRUE(game->Update());
    EXPECT_NE(aria::Portrait(0), nullptr);
}

// The window's first size is no change the player made: no toast for it,
// whatever the default it replaces; a later change of over 200 pixels has one.
TEST_F(HostFixture, OnlyAResizeAfterTheFirstSizeIsToasted) {
    struct recordedToasts final : ToastQueue {
        std::vector<std::string> titles, messages;
        void Push(std::string_view title, std::string_view message, std::string_view) override {
            titles.emplace_back(title);
            messages.emplace_back(message);
        }
    } rec;
    game->Toasts = &rec;
    openGate();
    // LayoutF only notes the new size; the following Draw commits it, and that is where a toast
    // would be pushed.
    game->LayoutF(1280, 720);
    game->Draw(nullptr);
    EXPECT_TRUE(rec.titles.empty());
    game->LayoutF(2560, 1440);
    game->Draw(nullptr);
    ASSERT_EQ(rec.titles.size(), 1u);
    EXPECT_EQ(rec.titles[0], "Resolution Changed");
    EXPECT_EQ(rec.messages[0], "2560×1440");
    // The queue is a local, while the host lives until TearDown.
    game->Toasts = nullptr;
}

TEST_F(HostFixture, RenderSettings) {
    // Out-of-range modes are clamped to 0 through 4. Mode 4 is stored as asked but takes effect as
    // 3 here, so a menu can show the choice while the frame uses what is available.
    game->SetAAMode(7);
    EXPECT_EQ(game->GetAAMode(), 4);
    EXPECT_EQ(game->effectiveAAMode(), 3);
    game->SetAAMode(-1);
    EXPECT_EQ(game->GetAAMode(), 0);
    game->SetMetalFXQuality(2);
    // The quality is kept as a render scale: setting quality 2 writes 0.67 into the shared value.
    EXPECT_DOUBLE_EQ(RenderResolutionScale(), 0.67);
    EXPECT_EQ(game->GetMetalFXQuality(), 2);
    SetRenderResolutionScale(0.8);
    // 0.8 belongs to no quality level, so the getter answers -1 instead of the nearest one.
    EXPECT_EQ(game->GetMetalFXQuality(), -1);
    // The scale is global, so it is put back for the tests that follow.
    SetRenderResolutionScale(1);
}

// The scene's draw scratch is reserved on the off-screen target, at least 4
// vertices, and kept when the targets are resized.
TEST_F(HostFixture, GameplayDrawScratchIsReservedOnTheTarget) {
    EXPECT_EQ(game->GameplayDrawScratchReserved(), 0);
    // Below 5 the host keeps 4; the reservation only grows.
    for (auto [asked, want] : {std::pair<int64_t, int64_t>{3, 4}, {40000, 40000}, {3, 40000}}) {
        game->PrepareGameplayDrawScratch(asked);
        EXPECT_EQ(game->GameplayDrawScratchReserved(), want) << asked;
    }
}

TEST_F(HostFixture, AdaptiveTiersWithoutBloomOnlyLowerTheScaleWhenWindowed) {
    EXPECT_EQ(game->AdaptiveRenderCapacity(), 2);  // 0.75, then 0.67
    // Tiers count from 1 in the order of the steps, so 2 is the second reduction, and restoring
    // goes back to the scale in force before the first.
    game->SetAdaptiveRenderTier(2);
    EXPECT_DOUBLE_EQ(RenderResolutionScale(), 0.67);
    game->RestoreAdaptiveRenderBaseline();
    EXPECT_DOUBLE_EQ(RenderResolutionScale(), 1);
    engine->fullscreen = true;
    // In fullscreen the scale is not lowered, and with no bloom to drop there is no tier left.
    EXPECT_EQ(game->AdaptiveRenderCapacity(), 0);
}

TEST(AdaptiveResolution, StepsStartBelowTheBaseline) {
    struct Case {
        double base;
        std::vector<double> steps;
    };
    // A step has to lie clearly below the baseline. 0.75 is left out for a baseline of 0.755,
    // where the difference would hardly show, but kept for 0.77. At 0.5 nothing lower remains.
    const Case cases[] = {{1, {0.75, 0.67, 0.5}}, {0.75, {0.67, 0.5}}, {0.755, {0.67, 0.5}}, {0.77, {0.75, 0.67, 0.5}},
                          {0.5, {}}};
    for (const auto& c : cases) EXPECT_EQ(adaptiveResolutionStepsBelow(c.base), c.steps) << c.base;
    // Zero, a negative number and a scale above 1 are all replaced by full resolution rather than
    // by the nearest limit.
    for (double bad : {0.0, -0.5, 1.5}) EXPECT_EQ(clampAdaptiveResolutionScale(bad), 1) << bad;
    EXPECT_EQ(clampAdaptiveResolutionScale(0.67), 0.67);
}

TEST_F(HostFixture, MouseShakeHighlight) {
    // Five reversals bring the scale to 1; at rest it lasts 118 more frames.
    double x = 100;
    // The first call only records the position, so it counts as no movement.
    game->updateShake(x, 100);
    double s = 0;
    // Six strokes make five reversals, since the first has no earlier direction. Each adds 0.22 -
    // 0.008 = 0.212, and 5 * 0.212 = 1.06 is capped at 1.
    for (int i = 0; i < 6; ++i) {
        x += (i % 2 == 0) ? 10 : -10;
        s = game->updateShake(x, 100);
    }
    EXPECT_DOUBLE_EQ(s, 1);
    int frames = 0;
    while (game->updateShake(x, 100) > 0.05) ++frames;
    // After 118 frames at rest the scale is 1 - 118 * 0.008 = 0.056, and the next frame takes it
    // to 0.048, under the limit.
    EXPECT_EQ(frames, 118);
}

TEST_F(HostFixture, CursorStepSystemAndPlatformFallback) {
    pointerScene scene;
    game->RegisterScene(SceneCredits, &scene);
    openGate();
    game->SetScene(SceneCredits);
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(game->Update());
    ASSERT_EQ(game->CurrentSceneID(), SceneCredits);

    // The system cursor: a crosshair over what can be picked, else the arrow.
    game->SaveManager()->SetMouseCursorStyle(0);
    for (bool selectable : {true, false}) {
        scene.selectable = selectable;
        // With a null target nothing is drawn, but the cursor mode and shape still reach the
        // engine, which is all this test looks at.
        game->drawCursors(nullptr, false);
        EXPECT_EQ(engine->cursorMode, 0);
        EXPECT_EQ(engine->cursorShape, selectable ? 2 : 0) << selectable;
    }
    // The developer console makes nothing selectable.
    scene.selectable = true;
    game->devConsoleOpen = true;
    game->drawCursors(nullptr, false);
    // The scene still answers that the point can be picked; the open console overrules it and the
    // arrow returns.
    EXPECT_EQ(engine->cursorShape, 0);
    game->devConsoleOpen = false;

    // A colour cursor the window system will not take (none here): the
    // system crosshair, said once and never tried again.
    logCapture cap;
    game->SaveManager()->SetMouseCursorStyle(2);
    scene.selectable = false;
    // Several frames are needed to see that the fallback holds and that the refusal is not logged
    // again.
    for (int frame = 0; frame < 3; ++frame) {
        game->drawCursors(nullptr, false);
        EXPECT_EQ(engine->cursorMode, 0);
        EXPECT_EQ(engine->cursorShape, 2);
    }
    EXPECT_EQ(cap.w.contains("[CURSOR] platform color cursor unavailable; using the system crosshair").size(), 1u);

    // Capturing for an agent draws the game's own cursor and hides the system one.
    game->drawCursors(nullptr, true);
    EXPECT_EQ(engine->cursorMode, 1);

    // A pad stepping the menus hides the pointer altogether.
    game->drawCursors(nullptr, false);
    // Makes sure the pointer is visible again, so the hidden one checked below is due to the pad.
    ASSERT_EQ(engine->cursorMode, 0);
    auto pad = input::NewGamepad(1920, 1080);
    pad->NavMode = true;
    game->Gamepad = pad.get();
    game->drawCursors(nullptr, false);
    EXPECT_EQ(engine->cursorMode, 1);
    EXPECT_EQ(engine->cursorShape, 0);
    // The pad is a local and goes before the host does, so the host must not keep its address.
    game->Gamepad = nullptr;
}

// A wider window widens the canvas: the pad's cursor reaches the new strip.
TEST_F(HostFixture, AResizeGivesThePadTheNewScreenSize) {
    auto pad = input::NewGamepad(1920, 1080);
    game->Gamepad = pad.get();
    (void)game->Layout(1920, 1080);
    ASSERT_TRUE(game->Update());
    (void)game->Layout(2560, 1080);
    ASSERT_TRUE(game->Update());  // the resize is committed at the start of the tick
    // The pad gets the canvas size in layout units, not the window's pixels. The two happen to
    // agree for this window.
    EXPECT_EQ(pad->ScreenW, double(Layout().ScreenWidth));
    EXPECT_EQ(pad->ScreenH, double(Layout().ScreenHeight));
    ASSERT_GT(pad->ScreenW, 1920);
    pad->CursorX = pad->ScreenW - 1;
    // Setting the size again applies the pad's limits to the new position; a limit left at the old
    // width would pull the cursor back to 1920.
    pad->SetScreenSize(int(pad->ScreenW), int(pad->ScreenH));
    EXPECT_GT(pad->CursorX, 1920) << "the cursor stays in the added strip";
    game->Gamepad = nullptr;
}

// Closing the host lets go of a paired Joy-Con 2 with the rest.
TEST_F(HostFixture, CloseDropsTheJoyCon2Manager) {
    auto pad = input::NewGamepad(1920, 1080);
    pad->EnableJoyCon2(3);
    // Confirms that a manager exists beforehand, since the check after Close would otherwise prove
    // nothing.
    ASSERT_TRUE(pad->JoyCon2);
    game->Gamepad = pad.get();
    game->Close();
    EXPECT_FALSE(pad->JoyCon2);
    game->Gamepad = nullptr;
}

// ---- monitors ----

TEST(Stall, LinesAreRateLimited) {
    captureLog w;
    setStallOutputForTesting(&w);
    // The time of the last logged line is shared state, so a stall from another test could
    // otherwise swallow the first line here.
    resetStallStateForTesting();
    int64_t t = 1'000'000'000'000;
    logStall("UPDATE", t, 73'412'000);
    logStall("DRAW", t + 50'000'000, 60'000'000);  // within 100 ms: dropped
    logStall("DRAW", t + 150'000'000, 60'000'000);
    ASSERT_EQ(w.lines.size(), 2u);
    // Times are passed in nanoseconds and printed in milliseconds without trailing zeros:
    // 73'412'000 becomes 73.412ms and 60'000'000 becomes 60ms.
    EXPECT_NE(w.lines[0].find("[STALL] UPDATE took 73.412ms (threshold=50ms)"), std::string::npos);
    EXPECT_NE(w.lines[1].find("[STALL] DRAW took 60ms"), std::string::npos);
    setStallOutputForTesting(nullptr);
}

TEST(GCPause, OnlyNewPausesOfOneMillisecondOrMoreAreLogged) {
    captureLog w;
    drovik::perflog::Buffer buf;
    buf.Prepare(__FILE__, __LINE__);
    buf.SetOutputForTesting(&w);
    int64_t now = 1'000'000'000'000;
    // 42 collections against 40 already seen make two new pauses, the first two of the list. 2.1
    // ms is logged, 0.4 ms is below the threshold, and 9 ms was there before.
    memsample::CollectorFigures f;
    f.Collections = 42;
    f.RecentCount = 3;
    f.RecentPausesNs = {2'100'000, 400'000, 9'000'000};  // the third is older than both new ones
    // The age is rounded to whole milliseconds, so 2.6 ms is printed as 3ms ago.
    f.LastCollectionNs = now - 2'600'000;
    EXPECT_EQ(logNewGCPauses(buf, 40, f, now), 42u);
    ASSERT_EQ(w.lines.size(), 1u);
    EXPECT_NE(w.lines[0].find("[GC PAUSE] 2.1ms (NumGC=42, 3ms ago, threshold=1ms)"), std::string::npos);
    // The count returned by one call is what the next call passes as already seen.
    EXPECT_EQ(logNewGCPauses(buf, 42, f, now), 42u);  // no growth: nothing more
    EXPECT_EQ(w.lines.size(), 1u);
}

TEST(Watchdog, ReportsEachStallOnceAndNeverWhileUnfocused) {
    logCapture cap;
    // Atomic because the watchdog's own task may read the clock between its construction and Stop.
    std::atomic<int64_t> now{1'000'000'000};
    freezeWatchdog w(std::chrono::seconds(5), [&] { return now.load(); });
    w.Stop();  // the test polls by hand; the task's own polls would race it
    // A quarter of the timeout: 5000 / 4 = 1250 ms.
    EXPECT_EQ(w.Interval(), std::chrono::milliseconds(1250));
    now += 6'000'000'000;
    // Six seconds are past the limit of five, so only the missing focus keeps this stall quiet.
    w.unfocused.store(true);
    w.check();
    EXPECT_EQ(w.Reports(), 0u);
    w.unfocused.store(false);
    w.check();
    // The second check sees the same stall and must stay silent; the count below is still one.
    w.check();
    EXPECT_EQ(w.Reports(), 1u);
    EXPECT_EQ(cap.w.contains("[WATCHDOG] main thread stalled for 6s | phase=startup | scene=unknown | "
                             "snapshot=unavailable")
                  .size(),
              1u);
    // New progress ends the reported stall, so the next six silent seconds count as another one.
    w.markProgress("update_begin", "", "");
    now += 6'000'000'000;
    w.check();
    EXPECT_EQ(w.Reports(), 2u);
}

TEST(Watchdog, Switch) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        bool on;
        int64_t ms;
    };
    // The value false switches it off, while Off does not. A timeout that is zero, negative or not
    // a number falls back to 5000 ms instead of disabling the watchdog.
    const Case cases[] = {
        {"unset", {}, true, 5000},
        {"mixed case stays on", {{"HALCYONWARDE_FREEZE_WATCHDOG", "Off"}}, true, 5000},
        {"false", {{"HALCYONWARDE_FREEZE_WATCHDOG", "false"}}, false, 0},
        {"250 ms", {{"HALCYONWARDE_FREEZE_WATCHDOG_TIMEOUT_MS", "250"}}, true, 250},
        {"zero", {{"HALCYONWARDE_FREEZE_WATCHDOG_TIMEOUT_MS", "0"}}, true, 5000},
        {"negative", {{"HALCYONWARDE_FREEZE_WATCHDOG_TIMEOUT_MS", "-5"}}, true, 5000},
        {"text", {{"HALCYONWARDE_FREEZE_WATCHDOG_TIMEOUT_MS", "abc"}}, true, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t got = 0;
        // The start function and the environment lookup are both passed in, so no real watchdog
        // runs and the machine's own variables have no effect. got stays 0 when the start function
        // is not called.
        bool on = StartFreezeWatchdogIfEnabled(
            [&](std::chrono::nanoseconds t) { got = std::chrono::duration_cast<std::chrono::milliseconds>(t).count(); },
            [&](std::string_view n) {
                auto it = c.env.find(std::string(n));
                return it == c.env.end() ? std::string() : it->second;
            });
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(got, c.ms);
    }
}

TEST(Pprof, OnlyOneStartsIt) {
    // Even true and 2 do not count as on. The serving function fails the test if it is reached at
    // all, so a false result alone is not enough to pass.
    for (const char* v : {"", "true", "2"}) {
        EXPECT_FALSE(StartPprofIfEnabled([&](std::string_view) { return std::string(v); },
                                         [](std::string_view) { ADD_FAILURE() << "served"; return Error("no"); }))
            << v;
    }
}

}  // namespace
}  // namespace hw::game
