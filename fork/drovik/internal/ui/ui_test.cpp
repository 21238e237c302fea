/*
 * Drives the engine's loop with scripted games and checks what it did: ticks per frame, presents,
 * input snapshots, window state and the error that ends the run. Time is a counter that moves by a
 * fixed step at each reading, so the step a test picks before Run decides how many ticks a frame
 * owes. The game records into its own fields while the loop runs, and most checks read them after
 * Run has returned. A run has no success result here: a game ends it by failing an update with
 * Termination, so the frame of that update is neither drawn nor presented. Window system, hooks,
 * monitor list and environment are shared by the whole process, so tests reset what they change.
 */
#include "fork/drovik/internal/ui/ui.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "fork/drovik/internal/hook/hook.hpp"

namespace drovik::ui {
namespace {

// Reports success without adding any device, so gamepads plugged into the host cannot change a
// test's input.
struct NoPads : gamepad::nativeGamepads {
    hw::Result<void> init(gamepad::Gamepads&) override { return hw::Ok(); }
    hw::Result<void> update(gamepad::Gamepads&) override { return hw::Ok(); }
};

// A game that counts ticks per frame and ends itself.
struct FakeGame : Game {
    // Must be set by a test that turns closeWindow on or whose callbacks go through it; otherwise
    // it may stay null.
    UserInterface* u = nullptr;
    // Update counts here and DrawOffscreen moves the count into ticksPerFrame. The ticks of a
    // frame that ends in an error are therefore never listed.
    int ticksThisFrame = 0;
    std::vector<int> ticksPerFrame;
    int draws = 0, updates = 0;
    // The update with this number fails, so its frame has no draw: at one tick a frame, 10 gives
    // 10 updates and 9 draws.
    int endAfter = 30;
    bool closeWindow = false;
    // Must be true in a game that overrides NewOffscreenImage, because off then stays null and
    // DrawOffscreen would dereference it.
    bool drawNothing = false;
    // Owned here while the loop holds plain pointers, so the game has to outlive the run. A
    // request for a new image destroys the one before.
    std::unique_ptr<NullImage> off, scr;
    // One copy per UpdateInputState call. With one call per tick the index is the tick number, so
    // seen[2] is what the third update saw.
    std::vector<InputState> seen;
    // Refilled in place for each tick and left as it is during Update, so onUpdate can read the
    // input of its own tick.
    InputState tickState;
    std::function<void(int)> onUpdate;

    void DrawFinalScreen(double, double, double) override {}
    hw::Result<void> DrawOffscreen() override {
        draws++;
        ticksPerFrame.push_back(ticksThisFrame);
        ticksThisFrame = 0;
        if (!drawNothing) off->MarkModified();
        return hw::Ok();
    }
    // A first value of 0 makes the layout follow the window; a positive one fixes both dimensions.
    std::pair<double, double> fixedLayout{0, 0};
    std::pair<double, double> Layout(double w, double h) override {
        if (fixedLayout.first > 0) return fixedLayout;
        return {w, h};
    }
    Image* NewOffscreenImage(int w, int h) override {
        off = std::make_unique<NullImage>(w, h);
        return off.get();
    }
    Image* NewScreenImage(int w, int h) override {
        scr = std::make_unique<NullImage>(w, h);
        return scr.get();
    }
    bool OffscreenCapacityChanged() override { return false; }
    hw::Result<void> Update() override {
        updates++;
        ticksThisFrame++;
        if (onUpdate) onUpdate(updates);
        // The update may run off the main thread, which owns the window, so the close request is
        // handed over.
        if (closeWindow && updates == 5) {
            u->RunOnMainThread([&] { (void)u->WinsysWindowForTesting()->SetShouldClose(true); });
        }
        // Checked after onUpdate, so a callback can still move the end. The comparison is >= so
        // that an endAfter lowered below the current count also ends the run.
        if (updates >= endAfter) return hw::Fail(Termination());
        return hw::Ok();
    }
    void UpdateInputState(const std::function<void(InputState&)>& fill) override {
        fill(tickState);
        seen.push_back(tickState);
    }
};

// The interface keeps plain pointers to the clock, the gamepads and the pipeline. Members are
// destroyed in reverse order, so u has to stay declared last to go before them.
struct LoopFixture : ::testing::Test {
    std::int64_t now = 0;
    // Nanoseconds: a sixtieth of a second rounded up, so one step is never short of a whole tick.
    std::int64_t step = 16'666'667;
    clock::Clock clk{[this] { return now += step; }};
    gamepad::Gamepads pads{std::make_unique<NoPads>()};
    NullFramePipeline pipeline;
    std::unique_ptr<UserInterface> u;

    void SetUp() override {
        // The last argument 0 keeps a driver already chosen in the environment. The next line
        // matters too: with DROVIKCORE_HEADLESS set, Run would refuse to start.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        unsetenv("DROVIKCORE_HEADLESS");
        // Hooks outlive the test that added them and may point at its dead locals.
        hook::ResetForTesting();
        Dependencies d;
        d.clock = &clk;
        d.gamepads = &pads;
        d.pipeline = &pipeline;
        auto r = UserInterface::New(d);
        ASSERT_TRUE(r) << r.error().Message();
        u = std::move(*r);
    }
};

// Without the window library there is no window to hear input from: the
// callbacks' install fails with the library's error.
TEST_F(LoopFixture, InputCallbacksNeedTheWindowLibrary) {
    ASSERT_TRUE(winsys::Terminate());
    auto r = u->RegisterInputCallbacksForTesting();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(winsys::Code(winsys::NotInitialized))) << r.error().Message();
}

TEST_F(LoopFixture, OneTickAndOneDrawPerFrameAtSixtyHertz) {
    FakeGame g;
    g.u = u.get();
    auto r = u->Run(g, RunOptions{});
    ASSERT_FALSE(r);
    EXPECT_TRUE(IsTermination(r.error()));
    EXPECT_EQ(g.updates, 30);
    EXPECT_EQ(u->Tick(), 29);  // the failing update does not advance the counter
    // Starts at 1 because the first frame has no earlier one to measure its time from.
    for (size_t i = 1; i < g.ticksPerFrame.size(); i++) EXPECT_EQ(g.ticksPerFrame[i], 1) << i;
    EXPECT_EQ(pipeline.frames.load(), pipeline.presents.load() + 1);  // the last frame ended in the error
    EXPECT_TRUE(u->IsTerminated());
    EXPECT_FALSE(u->IsRunning());
    // After the run the size reads as zero, not as the last size of the window.
    EXPECT_EQ(u->GetWindow().Size(), (std::pair<int, int>{0, 0}));
}

TEST_F(LoopFixture, SlowFramesRunAtMostFourTicks) {
    // 70 ms is 4.2 ticks. Four ticks use 66.7 ms, and the remaining 3.3 ms is carried into the
    // next frame.
    step = 70'000'000;
    FakeGame g;
    // At four ticks a frame this makes about ten frames, enough for the check that there are more
    // than five.
    g.endAfter = 41;
    auto r = u->Run(g, RunOptions{});
    ASSERT_TRUE(IsTermination(r.error()));
    ASSERT_GT(g.ticksPerFrame.size(), 5u);
    int fours = 0;
    for (size_t i = 1; i < g.ticksPerFrame.size(); i++) {
        EXPECT_LE(g.ticksPerFrame[i], 4) << i;
        fours += g.ticksPerFrame[i] == 4;
    }
    // The carried lag grows 3.3 ms a frame until a frame passes the limit and resets.
    EXPECT_GE(fours, static_cast<int>(g.ticksPerFrame.size()) / 2);
}

TEST_F(LoopFixture, GapsRunOneTick) {
    // 200 ms would be twelve ticks. So long a gap is not caught up: the frame runs a single tick.
    step = 200'000'000;
    FakeGame g;
    g.endAfter = 10;
    auto r = u->Run(g, RunOptions{});
    ASSERT_TRUE(IsTermination(r.error()));
    for (int t : g.ticksPerFrame) EXPECT_EQ(t, 1);
    EXPECT_EQ(g.draws, 9);
}

// Like the real off-screen image, whose clear is a fill that marks it modified.
struct ClearMarksModified final : Image {
    ClearMarksModified(int w, int h) : w(w), h(h) {}
    int Width() const override { return w; }
    int Height() const override { return h; }
    void ClearRegion(int, int, int, int) override {
        // Counted even before a callback is installed, so the test can tell that the loop did
        // clear.
        clears++;
        if (modified) modified();
    }
    void Clear() override { ClearRegion(0, 0, w, h); }
    void Deallocate() override {}
    void SetModifiedCallback(std::function<void()> f) override { modified = std::move(f); }
    int w, h, clears = 0;
    std::function<void()> modified;
};

TEST_F(LoopFixture, TheLoopsOwnClearIsNoReasonToPresent) {
    struct game : FakeGame {
        std::unique_ptr<ClearMarksModified> clearing;
        Image* NewOffscreenImage(int w, int h) override {
            clearing = std::make_unique<ClearMarksModified>(w, h);
            return clearing.get();
        }
    } g;
    g.drawNothing = true;
    auto r = u->Run(g, RunOptions{});
    ASSERT_TRUE(IsTermination(r.error()));
    ASSERT_GT(g.draws, 10);
    // Without this check the limit on presents would also hold for a loop that never cleared the
    // image.
    EXPECT_GT(g.clearing->clears, 10);
    // Three frames are still presented after the last drawing; then none.
    EXPECT_LE(pipeline.presents.load(), 3);
}

// On demand, every frame runs its ticks and its draw, but only the first
// frames (a new size) and the ones the game asks for are pictures: the others
// draw with the discard switch on, present nothing, and still hand their
// commands over (a shader compiled there is what the ticks wait on).
TEST_F(LoopFixture, OnDemandOnlyWantedFramesArePictures) {
    struct game : FakeGame {
        std::vector<bool> discarding;
        std::vector<int> presentsBefore;
        NullFramePipeline* pipeline = nullptr;
        // Asked before the frame's draw, while draws still counts the finished ones, so draws + 1
        // is the number of the coming frame, counted from 1.
        bool PictureWanted() override { return draws + 1 == 100; }
        hw::Result<void> DrawOffscreen() override {
            discarding.push_back(u->DrawDiscardSwitch()->load());
            // The present follows the draw, so a count that grew between two draws belongs to the
            // earlier one's frame.
            presentsBefore.push_back(pipeline->presents.load());
            return FakeGame::DrawOffscreen();
        }
    } g;
    g.u = u.get();
    g.pipeline = &pipeline;
    g.endAfter = 200;
    RunOptions o;
    o.DrawOnDemand = true;
    auto r = u->Run(g, o);
    ASSERT_TRUE(IsTermination(r.error())) << r.error().Message();
    ASSERT_EQ(g.draws, 199);
    for (size_t i = 1; i < g.ticksPerFrame.size(); i++) EXPECT_EQ(g.ticksPerFrame[i], 1) << i;
    // One more reading after the run gives the last draw a successor: 199 draws need 200 entries
    // for the i + 1 below.
    g.presentsBefore.push_back(pipeline.presents.load());
    std::vector<int> pictures, presented;
    for (int i = 0; i < g.draws; i++) {
        if (!g.discarding[i]) pictures.push_back(i + 1);
        if (g.presentsBefore[i + 1] > g.presentsBefore[i]) presented.push_back(i + 1);
    }
    // Frames 1 and 2 for the new size, and 100 asked: no picture comes unasked.
    EXPECT_EQ(pictures, (std::vector<int>{1, 2, 100}));
    EXPECT_EQ(presented, pictures);
    // Every frame but the last (it ends in the error) presents or ends unseen.
    EXPECT_EQ(pipeline.presents.load() + pipeline.unseen.load() + 1, pipeline.frames.load());
    EXPECT_FALSE(u->DrawDiscardSwitch()->load());
}

TEST_F(LoopFixture, ClosingTheWindowEndsWithTermination) {
    FakeGame g;
    g.u = u.get();
    g.closeWindow = true;
    // Far out of reach. Closing and endAfter give the same error, so only the low update count
    // shows that the close request ended the run.
    g.endAfter = 1000;
    auto r = u->Run(g, RunOptions{});
    ASSERT_FALSE(r);
    EXPECT_TRUE(IsTermination(r.error()));
    EXPECT_LT(g.updates, 10);
}

TEST_F(LoopFixture, ErrorInSecondOfThreeTicksEndsTheFrame) {
    // 50 ms is three ticks.
    step = 50'000'000;
    FakeGame g;
    g.endAfter = 1000;
    std::int64_t tickAtError = -1;
    g.onUpdate = [&](int n) {
        if (n == 5) tickAtError = u->Tick();
    };
    struct Boom : FakeGame {};
    // Frame 1 runs one tick (the reset), frame 2 three: fail in the second of them.
    FakeGame* gp = &g;
    // Runs before each update. It sees updates == 2 ahead of the third one, the second tick of
    // frame 2, so that update never runs and the tick counter stays at 2.
    hook::AppendHookOnBeforeUpdate([gp] {
        if (gp->updates == 2) return hw::Result<void>(hw::Fail(hw::Error("audio: hook failed")));
        return hw::Ok();
    });
    auto r = u->Run(g, RunOptions{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "audio: hook failed");
    EXPECT_EQ(g.updates, 2);
    EXPECT_EQ(u->Tick(), 2);
    // The hook holds a pointer to the local game, so it must be gone before the game is.
    hook::ResetForTesting();
}

TEST_F(LoopFixture, KeyEventsReachTheTickSnapshot) {
    FakeGame g;
    g.u = u.get();
    g.endAfter = 6;
    g.onUpdate = [&](int n) {
        if (n == 2) {
            // Queued in the window system: the next frame's event pump delivers them.
            Uint32 id = u->WinsysWindowForTesting()->platformID;
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.windowID = id;
            e.key.keysym.scancode = SDL_SCANCODE_A;
            SDL_PushEvent(&e);
            // Pressed and released within one frame: the key must still show as pressed for one
            // tick, with a duration of 0, and not be lost.
            e.type = SDL_KEYUP;
            SDL_PushEvent(&e);
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            t.text.windowID = id;
            // The tab is a control character and is expected to be dropped; the letter and the
            // space stay.
            std::strcpy(t.text.text, "a\t ");
            SDL_PushEvent(&t);
            SDL_Event b{};
            b.type = SDL_MOUSEBUTTONDOWN;
            b.button.windowID = id;
            b.button.button = SDL_BUTTON_MIDDLE;
            SDL_PushEvent(&b);
        }
    };
    auto r = u->Run(g, RunOptions{});
    ASSERT_TRUE(IsTermination(r.error()));
    ASSERT_GE(g.seen.size(), 4u);
    // The second update runs as tick 1 and queues the events; the next frame's pump brings them
    // into tick 2.
    const InputState& s = g.seen[2];
    std::int64_t T = 2;
    EXPECT_TRUE(s.IsKeyPressed(0, T));
    EXPECT_TRUE(s.IsKeyJustPressed(0, T));
    EXPECT_TRUE(s.IsKeyJustReleased(0, T));
    EXPECT_EQ(s.KeyPressDuration(0, T), 0);
    EXPECT_EQ(s.Runes, (std::vector<char32_t>{U'a', U' '}));
    // SDL numbers the middle button 2; the engine's number for it is 1.
    EXPECT_TRUE(s.IsMouseButtonJustPressed(1, T));
    // Press and text last for that one tick only.
    EXPECT_FALSE(g.seen[3].IsKeyPressed(0, 3));
    EXPECT_TRUE(g.seen[3].Runes.empty());
}

TEST_F(LoopFixture, WindowOperationsDuringTheRun) {
    FakeGame g;
    g.u = u.get();
    g.endAfter = 12;
    std::pair<int, int> small{}, restored{};
    bool fullscreen = false, afterLeave = true, badHot = true, goodHot = false;
    size_t cached = 0;
    g.onUpdate = [&](int n) {
        auto& w = u->GetWindow();
        if (n == 2) {
            // Both values are too small: the width is raised to the window's minimum and the
            // height to 1.
            w.SetSize(50, 0);
            small = w.Size();
            // This is the size that leaving fullscreen has to bring back.
            w.SetSize(400, 300);
        }
        if (n == 3) {
            u->SetFullscreen(true);
            // Read straight after the setter, so the change must be complete when SetFullscreen
            // returns.
            fullscreen = u->IsFullscreen();
        }
        if (n == 4) {
            u->SetFullscreen(false);
            afterLeave = u->IsFullscreen();
            restored = w.Size();
        }
        if (n == 5) {
            winsys::Image im{32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 200)};
            // The hot spot must lie inside the image: for a width of 32 the last valid x is 31.
            badHot = u->SetCursorImage(&im, 32, 0);
            goodHot = u->SetCursorImage(&im, 31, 31);
            // Each changed pixel makes a different image. With the one accepted above, 34 custom
            // cursors are asked for, more than the cache keeps.
            for (int i = 0; i < 33; i++) {
                im.Pixels[0] = static_cast<std::uint8_t>(i);
                u->SetCursorImage(&im, 0, 0);
            }
            cached = winsys::library().cursors.size();
            u->SetCursorMode(CursorModeCaptured);
            // Capturing twice in a row must do no harm.
            u->SetCursorMode(CursorModeCaptured);
            u->SetCursorShape(3);
            u->SetCursorImage(nullptr, 0, 0);
        }
    };
    auto r = u->Run(g, RunOptions{});
    ASSERT_TRUE(IsTermination(r.error())) << r.error().Message();
    EXPECT_EQ(small, (std::pair<int, int>{126, 1}));
    EXPECT_TRUE(fullscreen);
    EXPECT_FALSE(afterLeave);
    EXPECT_EQ(restored, (std::pair<int, int>{400, 300}));
    EXPECT_FALSE(badHot);
    EXPECT_TRUE(goodHot);
    EXPECT_EQ(cached, 9u + 32u);  // nine standard cursors and a full cache of custom ones
    EXPECT_EQ(u->GetWindow().Size(), (std::pair<int, int>{0, 0}));
    // The shape chosen while an image was in use outlasts both the image and the window.
    EXPECT_EQ(u->GetCursorShape(), 3);
}

// The pointer is read in window-system pixels; at any display scale the
// centre of the window is the centre of the letter-boxed layout, and its left
// edge is the layout's left edge.
TEST_F(LoopFixture, PointerLandsOnTheLayoutAtEveryDisplayScale) {
    for (double d : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(d);
        if (d != 1.0) SetUp();  // a fresh engine takes the scale at window creation
        for (Monitor* m : theMonitors().append({})) m->contentScale = d;
        FakeGame g;
        g.u = u.get();
        // In the default 640 by 480 window this layout is scaled by 1/3 to 640 by 360, with bars
        // of 60 above and below. The centre (320, 240) maps to (960, (240 - 60) * 3 = 540).
        g.fixedLayout = {1920, 1080};
        g.endAfter = 8;
        std::pair<int, int> px{}, dip{};
        // Indexed by update number, 1 to 8, with slot 0 unused. NaN fails every EXPECT_NEAR, so a
        // slot that was never filled cannot pass.
        std::vector<std::pair<double, double>> at(9, {NAN, NAN});
        g.onUpdate = [&](int n) {
            at[n] = {g.tickState.CursorX, g.tickState.CursorY};
            dip = u->GetWindow().Size();
            u->RunOnMainThread([&] { px = *u->WinsysWindowForTesting()->GetSize(); });
            if (n == 2 || n == 4) {
                // Queued in the window system: the next frame's event pump delivers it.
                SDL_Event e{};
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = u->WinsysWindowForTesting()->platformID;
                // Update 2 sends the centre, seen in update 3; update 4 sends the left edge, seen
                // in update 5.
                e.motion.x = n == 2 ? px.first / 2 : 0;
                e.motion.y = px.second / 2;
                SDL_PushEvent(&e);
            }
        };
        auto r = u->Run(g, RunOptions{});
        // The monitor list is shared by the process, so the scale is put back before an ASSERT can
        // leave the test.
        for (Monitor* m : theMonitors().append({})) m->contentScale = 1;
        ASSERT_TRUE(IsTermination(r.error())) << r.error().Message();
        EXPECT_NEAR(px.first, dip.first * d, 1);  // the window is d times its DIP size
        EXPECT_NEAR(at[3].first, 960, 1);
        EXPECT_NEAR(at[3].second, 540, 1);
        EXPECT_NEAR(at[5].first, 0, 1);
        EXPECT_NEAR(at[5].second, 540, 1);
    }
}

TEST_F(LoopFixture, FunctionsFromOtherThreadsRunInsideAFrame) {
    FakeGame g;
    // Practically endless until onUpdate lowers it to the next update. The condition there
    // compares it with n + 1 so that it is lowered once; otherwise each update would push the end
    // one further.
    g.endAfter = 1'000'000;
    std::atomic<int> ranAtUpdate{-1};
    std::jthread other;
    g.onUpdate = [&](int n) {
        // RunInFrame waits until a frame has run the function, so it is called from a second
        // thread. The function itself runs where the updates do and can read g.updates without a
        // lock.
        if (n == 2) other = std::jthread([&] { u->RunInFrame([&] { ranAtUpdate = g.updates; }); });
        // End soon after the function ran; bounded in case it never does.
        if ((ranAtUpdate.load() >= 0 || n >= 5000) && g.endAfter > n + 1) g.endAfter = n + 1;
    };
    auto r = u->Run(g, RunOptions{});
    ASSERT_TRUE(IsTermination(r.error()));
    other.join();
    EXPECT_GE(ranAtUpdate.load(), 2);
}

TEST(Loop, HeadlessRefusesToRun) {
    struct Case {
        const char* value;
        bool refuses;
    };
    // Letter case does not matter, and an empty value counts as not set.
    for (auto c : {Case{"1", true}, Case{"TRUE", true}, Case{"false", false}, Case{"0", false}, Case{"", false}}) {
        setenv("DROVIKCORE_HEADLESS", c.value, 1);
        EXPECT_EQ(headlessEnabled(), c.refuses) << c.value;
    }
    setenv("DROVIKCORE_HEADLESS", "1", 1);
    // Building the interface works without a window, with a made-up monitor; only Run refuses.
    auto u = UserInterface::New();
    ASSERT_TRUE(u);
    EXPECT_EQ((*u)->GetMonitor()->Name(), "Headless");
    EXPECT_EQ((*u)->GetMonitor()->Size(), (std::pair<int, int>{1920, 1080}));
    struct G : Game {
        void DrawFinalScreen(double, double, double) override {}
        hw::Result<void> DrawOffscreen() override { return hw::Ok(); }
        std::pair<double, double> Layout(double w, double h) override { return {w, h}; }
        // Null is enough, since Run fails before it needs an image.
        Image* NewOffscreenImage(int, int) override { return nullptr; }
        Image* NewScreenImage(int, int) override { return nullptr; }
        bool OffscreenCapacityChanged() override { return false; }
        hw::Result<void> Update() override { return hw::Ok(); }
        void UpdateInputState(const std::function<void(InputState&)>&) override {}
    } g;
    auto r = (*u)->Run(g, RunOptions{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "ui: DROVIKCORE_HEADLESS is set; a game loop cannot run without a window");
    unsetenv("DROVIKCORE_HEADLESS");
}

TEST(Window, StoredBeforeTheRun) {
    setenv("DROVIKCORE_HEADLESS", "1", 1);
    auto u = std::move(*UserInterface::New());
    // The choice was made in New, so the interface stays without a window and the calls below work
    // on stored values.
    unsetenv("DROVIKCORE_HEADLESS");
    auto& w = u->GetWindow();
    EXPECT_EQ(w.Size(), (std::pair<int, int>{640, 480}));
    w.SetSize(800, 600);
    EXPECT_EQ(w.Size(), (std::pair<int, int>{800, 600}));
    // -1 means no limit. The minimum applies at once and raises the stored width from 800 to 1000.
    w.SetSizeLimits(1000, -1, -1, -1);
    EXPECT_EQ(w.Size(), (std::pair<int, int>{1000, 600}));
    // With a minimum above the maximum, the maximum wins: 900, not 1000.
    w.SetSizeLimits(1000, -1, 900, -1);
    EXPECT_EQ(w.Size(), (std::pair<int, int>{900, 600}));
    EXPECT_FALSE(w.IsMinimized());
    EXPECT_FALSE(u->IsFocused());
    u->SetFullscreen(true);
    EXPECT_TRUE(u->IsFullscreen());
    w.Maximize();
    EXPECT_FALSE(w.IsMaximized());  // resizing mode is not 2
    // The statement dies in a child process, so the test itself goes on.
    EXPECT_DEATH(w.Position(), "ui: WindowPosition can't be called before the main loop starts");
    winsys::Image im{4, 4, std::vector<std::uint8_t>(64, 255)};
    // Clearing succeeds with nothing to clear, but a cursor cannot be made from an image without
    // the window system.
    EXPECT_TRUE(u->SetCursorImage(nullptr, 0, 0));
    EXPECT_FALSE(u->SetCursorImage(&im, 0, 0));
}

}  // namespace
}  // namespace drovik::ui

namespace drovik::ui {
namespace {

TEST(EngineDeathTest, WindowSystemThatCannotStartExitsWithStatusOne) {
    // This style starts the test program afresh for the child, so no window system or thread from
    // earlier tests is carried into it. The environment changes inside the statement stay in the
    // child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DROVIKCORE_HEADLESS");
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            Get();
        },
        ::testing::ExitedWithCode(1), "FATAL: ");
}

}  // namespace
}  // namespace drovik::ui
