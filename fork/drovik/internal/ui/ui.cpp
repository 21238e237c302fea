/*
 * Runs the game loop: it starts the window system, then repeats a frame of window work, due ticks,
 * drawing and presenting until a step fails. With several threads, the caller of Run serves window
 * calls, a second thread runs the game and a third serves rendering; in single-thread mode the
 * loop stays on the caller. Errors raised outside the loop's own calls are parked in one slot that
 * the loop checks. Sizes stored by the layout step feed both drawing and the conversion of
 * positions, so layout comes before input and drawing in a frame.
 */
#include "fork/drovik/internal/ui/ui.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "fork/drovik/internal/hook/hook.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {

namespace {

// Uses the steady clock, so a change of the wall clock cannot distort the differences taken from
// it.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const hw::ErrorCode terminationCode{"regular termination"};

// Only the first error is wrapped; the second adds its text. In loopGame this keeps the reason the
// loop ended as the primary one.
hw::Error join(const hw::Error& first, const hw::Error& second) {
    return hw::Error::Wrapping(first.Message() + "\n" + second.Message(), first);
}

}  // namespace

const hw::ErrorCode& TerminationCode() { return terminationCode; }
hw::Error Termination() { return hw::Error(terminationCode); }
bool IsTermination(const hw::Error& e) { return e.Is(terminationCode); }

// Unset, empty, "0" and "false" in any letter case mean off. Any other value turns it on, even
// "no".
bool headlessEnabled() {
    const char* v = std::getenv("DROVIKCORE_HEADLESS");
    if (v == nullptr) return false;
    std::string s(v);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !s.empty() && s != "0" && s != "false";
}

// Each missing dependency gets a default. ownPipeline is filled only when none was given; a given
// pipeline is merely pointed to and must outlive this object.
UserInterface::UserInterface(Dependencies d) : deps(std::move(d)) {
    clk = deps.clock != nullptr ? deps.clock : &clock::Default();
    gamepads = deps.gamepads != nullptr ? deps.gamepads : &gamepad::Default();
    if (deps.pipeline != nullptr) {
        pipeline = deps.pipeline;
    } else {
        ownPipeline = std::make_unique<NullFramePipeline>();
        pipeline = ownPipeline.get();
    }
    stallLog = deps.stallLog != nullptr ? deps.stallLog : &perflog::Default();
}

UserInterface::~UserInterface() = default;

hw::Result<std::unique_ptr<UserInterface>> UserInterface::New(Dependencies deps) {
    std::unique_ptr<UserInterface> u(new UserInterface(std::move(deps)));
    if (auto r = u->init(); !r) return hw::Fail(r.error());
    startUpOS();
    return u;
}

// In headless mode it returns before the window system is touched, so neither cursors nor the
// monitor callback exist there.
hw::Result<void> UserInterface::init() {
    savedCursorX = savedCursorY = NAN;
    if (headlessEnabled()) {
        theMonitors().installHeadless();
        initMonitor = theMonitors().primaryMonitor();
        return hw::Ok();
    }
    if (auto r = initializeWinsys(); !r) return r;
    // A monitor change drops every cached value derived from the old list. The zero device scale
    // makes the next updateGame look the monitor up again at once. An error cannot be returned
    // from a callback, so it is parked with setError and ends the loop at its next check.
    auto cb = winsys::SetMonitorCallback([this](winsys::Monitor*, winsys::PeripheralEvent) {
        if (auto r = theMonitors().update(); !r) {
            setError(r.error());
            return;
        }
        cachedCurrentMonitor = nullptr;
        cachedCurrentMonitorTime = 0;
        cachedDeviceScale = 0;
        cachedScaleOutsideW = cachedScaleOutsideH = 0;
        cachedScaleAge = 0;
    });
    if (!cb) return hw::Fail(cb.error());
    return hw::Ok();
}

hw::Result<void> UserInterface::initializeWinsys() {
    if (auto r = winsys::Init(); !r) return r;
    if (auto r = theMonitors().update(); !r) return r;
    // The monitor under the pointer, where the system can tell; else the primary one.
    auto byOS = initialMonitorByOS();
    if (!byOS) return hw::Fail(byOS.error());
    Monitor* mon = *byOS != nullptr ? *byOS : theMonitors().primaryMonitor();
    if (mon == nullptr) return hw::Fail(hw::Error("ui: no monitor was found at initializeWinsys"));
    {
        std::unique_lock lock(m);
        initMonitor = mon;
    }
    static const winsys::StandardCursor shapes[9] = {
        winsys::IBeamCursor,     winsys::CrosshairCursor,  winsys::PointingHandCursor,
        winsys::ResizeEWCursor,  winsys::ResizeNSCursor,   winsys::ResizeNESWCursor,
        winsys::ResizeNWSECursor, winsys::ResizeAllCursor, winsys::NotAllowedCursor,
    };
    // Cursors are appended in the order of the table above, so reordering the table changes which
    // index yields which shape.
    standardCursors.clear();
    for (auto s : shapes) {
        auto c = winsys::CreateStandardCursor(s);
        if (!c) return hw::Fail(c.error());
        standardCursors.push_back(*c);
    }
    return hw::Ok();
}

// Gives each event a distinct, rising stamp. In tick 3 the base is 3 << 20 = 3145728 and the first
// event gets 3145729. After 1048575 events the next one would carry into the tick bits and pass
// for tick 4, hence the panic.
InputTime UserInterface::NextInputTime() {
    InputTime t = inputTime.fetch_add(1) + 1;
    if ((t & 0xFFFFF) == 0) hw::panicf("ui: too many input events in a tick");
    return t;
}

std::optional<hw::Error> UserInterface::error() {
    std::lock_guard l(errM);
    return err;
}

// The first error wins; later ones are dropped, as they are often consequences of it.
void UserInterface::setError(hw::Error e) {
    std::lock_guard l(errM);
    if (!err) err = std::move(e);
}

// Without a main thread object, before or after a run, the function runs directly on the calling
// thread.
void UserInterface::RunOnMainThread(const std::function<void()>& f) {
    if (mainThread) {
        mainThread->Call(f);
    } else {
        f();
    }
}

hw::Result<void> UserInterface::Run(Game& g, const RunOptions& options) {
    // A limit of 30 frames per second gives 33333333 ns; zero or a negative limit means no minimum
    // period.
    minPresentPeriodNs = options.MaxFramesPerSecond > 0 ? 1'000'000'000 / options.MaxFramesPerSecond : 0;
    drawOnDemand = options.DrawOnDemand;
    picturesAfterResize = 0;
    if (headlessEnabled())
        return hw::Fail(hw::Error("ui: DROVIKCORE_HEADLESS is set; a game loop cannot run without a window"));
    if (options.SingleThread) return runSingleThread(g, options);
    return runMultiThread(g, options);
}

// The calling thread becomes the main thread by serving mainThread's queue until runStop is
// requested. Initialisation must therefore start from the game thread, once that queue can be
// served.
hw::Result<void> UserInterface::runMultiThread(Game& g, const RunOptions& options) {
    mainThread = std::make_unique<thread::OSThread>();
    renderThread = std::make_unique<thread::OSThread>();
    pipeline->SetRenderThread(renderThread.get());
    game = &g;
    std::stop_source runStop;
    hw::Result<void> result;
    {
        std::jthread render([&](std::stop_token) { renderThread->Loop(runStop.get_token()); });
        std::jthread loop([&](std::stop_token) {
            hw::Result<void> r;
            mainThread->Call([&] { r = initOnMainThread(options); });
            if (!r) {
                result = r;
                runStop.request_stop();
                return;
            }
            result = loopGame();
            running.store(false);
            runStop.request_stop();
        });
        // Returns after the game thread requests the stop. The closing brace then joins both
        // threads, so result is fully written and nothing uses the thread objects when they are
        // reset below.
        mainThread->Loop(runStop.get_token());
    }
    pipeline->SetRenderThread(nullptr);
    mainThread.reset();
    renderThread.reset();
    return result;
}

// The no-op thread stands in for the main thread, so the shared code can go through mainThread in
// both modes. No render thread is handed to the pipeline here.
hw::Result<void> UserInterface::runSingleThread(Game& g, const RunOptions& options) {
    mainThread = std::make_unique<thread::NoopThread>();
    running.store(true);
    game = &g;
    hw::Result<void> r = initOnMainThread(options);
    if (r) r = loopGame();
    running.store(false);
    mainThread.reset();
    return r;
}

// Leaves the loop only through an error, so the result is a failure even for a regular end;
// IsTermination tells the two apart.
hw::Result<void> UserInterface::loopGame() {
    hw::Error loopErr;
    for (;;) {
        if (auto r = updateGame(); !r) {
            loopErr = r.error();
            break;
        }
    }
    // The render thread's work is finished before the window system it draws to is shut down.
    pipeline->FinishRenderThread(*driver);
    mainThread->Call([&] {
        endOfRun();
        if (winsys::Initialized()) {
            if (auto r = winsys::Terminate(); !r) loopErr = join(loopErr, r.error());
        }
        terminated.store(true);
    });
    // Senders still waiting for a frame are released: no frame will come.
    {
        // Taking the lock keeps the wake-up from falling between a sender's check and its wait.
        // The terminated flag is already set by then, so a woken sender can see it.
        std::lock_guard l(funcsM);
        funcsCV.notify_all();
    }
    return hw::Fail(loopErr);
}

// Groups the window work into one main-thread call, since each call means a hand-over between
// threads, then runs the frame on the game's own thread.
hw::Result<void> UserInterface::updateGame() {
    std::int64_t t0 = nowNs();
    double ow = 0, oh = 0, scale = 0;
    std::int64_t updateDur = 0, monitorDur = 0;
    std::optional<hw::Error> stepErr;
    mainThread->Call([&] {
        std::int64_t t = nowNs();
        auto r = update();
        updateDur = nowNs() - t;
        if (!r) {
            stepErr = r.error();
            return;
        }
        ow = r->first;
        oh = r->second;
        cachedScaleAge++;
        // The monitor lookup is skipped while the outside size is unchanged. The limit of 300
        // frames catches a window moved to another monitor without a change of size.
        if (cachedDeviceScale == 0 || ow != cachedScaleOutsideW || oh != cachedScaleOutsideH ||
            cachedScaleAge >= 300) {
            std::int64_t tm = nowNs();
            Monitor* m = currentMonitor();
            // Never none (it falls back to the initial monitor, which start-up
            // requires); the 1 only guards the dereference.
            cachedDeviceScale = m != nullptr ? m->contentScale : 1;
            cachedRefreshRate.store(m != nullptr && m->videoMode ? m->videoMode->RefreshRate : 0);
            cachedScaleOutsideW = ow;
            cachedScaleOutsideH = oh;
            cachedScaleAge = 0;
            monitorDur = nowNs() - tm;
        }
        scale = cachedDeviceScale;
    });
    if (stepErr) return hw::Fail(*stepErr);
    std::int64_t mainCall = nowNs() - t0;
    // Only a main-thread call longer than 10 ms gets the detailed breakdown.
    if (mainCall > 10'000'000)
        stallLog->MainCallBreakdown(mainCall, updateDur, monitorDur, lastPollDuration.load(),
                                    lastOutsideDuration.load());
    std::int64_t t1 = nowNs();
    if (auto r = updateFrame(ow, oh, scale); !r) return r;
    stallLog->FrameStall(mainCall, nowNs() - t1);
    // This flag belongs to the loop's side and limits the extra main-thread call to the first
    // completed frame.
    if (!bufferOnceSwappedDone) {
        bufferOnceSwappedDone = true;
        mainThread->Call([&] { bufferOnceSwapped = true; });
    }
    return hw::Ok();
}

// The presented flag chooses how swapBuffersOrWait paces the loop: true swaps, false flushes the
// work and sleeps.
hw::Result<void> UserInterface::updateFrame(double ow, double oh, double deviceScale) {
    int count = clk->UpdateFrame();
    std::int64_t t0 = nowNs();
    auto presented = updateFrameImpl(ow, oh, deviceScale, count);
    std::int64_t impl = nowNs() - t0;
    if (!presented) return hw::Fail(presented.error());
    std::int64_t t1 = nowNs();
    if (auto r = swapBuffersOrWait(*presented); !r) return r;
    stallLog->FramePhases(impl, nowNs() - t1);
    return hw::Ok();
}

// Returns whether there is something to present. The count is the number of ticks due and may be
// zero, in which case the frame is drawn without an update.
hw::Result<bool> UserInterface::updateFrameImpl(double ow, double oh, double deviceScale, int count) {
    // A window without area has nothing to lay out or show, so neither ticks nor drawing run.
    if (ow == 0 || oh == 0) return false;
    if (pipeline->GPUResourcesSaved()) return true;
    if (auto r = pipeline->BeginFrame(*driver); !r) return hw::Fail(r.error());
    // The steps sit in a lambda so that every early return inside still reaches EndFrame, which
    // must pair with the successful BeginFrame.
    auto body = [&]() -> hw::Result<bool> {
        if (!pipeline->StartupShadersReady()) return false;
        if (auto r = processFuncsInFrame(); !r) return hw::Fail(r.error());
        layoutGame(ow, oh, deviceScale);
        if (auto r = updateInputStateForFrame(deviceScale); !r) return hw::Fail(r.error());
        // Forces one update before the first draw, so the game does not draw from a state it has
        // never updated.
        if (count == 0 && !updateCalled) {
            count = 1;
            updateCalled = true;
        }
        for (int i = 0; i < count; i++) {
            if (!inputStateCallback) inputStateCallback = [this](InputState& s) { readInputStateForTick(s); };
            game->UpdateInputState(inputStateCallback);
            if (auto r = hook::RunBeforeUpdateHooks(); !r) return hw::Fail(r.error());
            if (auto r = game->Update(); !r) return hw::Fail(r.error());
            // Picks up errors parked by callbacks or other threads during the update, before the
            // tick is counted.
            if (auto e = error()) return hw::Fail(*e);
            // Advancing the tick restarts the sub-tick count at zero, so events arriving from now
            // on are stamped for the next tick.
            std::int64_t t = tick.fetch_add(1) + 1;
            inputTime.store(t << 20);
        }
        if (auto r = updateIconIfNeeded(); !r) return hw::Fail(r.error());
        return drawGame(false);
    };
    auto result = body();
    if (auto r = pipeline->EndFrame(*driver); !r) {
        if (result) return hw::Fail(r.error());
        return hw::Fail(join(result.error(), r.error()));
    }
    return result;
}

// Counts down picturesAfterResize as it answers, so it must be called once per frame.
bool UserInterface::pictureWanted() {
    if (!drawOnDemand) return true;
    // An off-screen image the loop does not clear carries its picture into
    // the next frame: nothing drawn into it may be dropped.
    if (!isScreenClearedEveryFrame.load()) return true;
    // The counter is checked before the game is asked, so a game that wants no picture still gets
    // its resized frames drawn.
    if (picturesAfterResize > 0) {
        picturesAfterResize--;
        return true;
    }
    return game->PictureWanted();
}

// Returns true only if the final screen was drawn and should be presented.
hw::Result<bool> UserInterface::drawGame(bool forceDraw) {
    const bool picture = pictureWanted();
    // The game's whole draw runs either way (its layout and the input
    // targets it builds); only the pixels of a frame no one sees are dropped.
    discardingDraws.store(!picture);
    if (isScreenClearedEveryFrame.load() && offscreen != nullptr)
        offscreen->ClearRegion(0, 0, offscreenLayoutWidth, offscreenLayoutHeight);
    // The loop's own clear is no drawing: cleared after the flag, it marked
    // every frame modified and the skip of unchanged frames never engaged.
    isOffscreenModified.store(false);
    auto drawn = game->DrawOffscreen();
    discardingDraws.store(false);
    if (!drawn) return hw::Fail(drawn.error());
    // An unchanged picture is still presented three times after the last change, with skipCount 1,
    // 2 and 3. The fourth unchanged frame reaches 4 and is skipped, and the cap holds the count
    // there until something is drawn.
    if (forceDraw || isOffscreenModified.load()) {
        skipCount = 0;
    } else {
        skipCount = std::min(skipCount + 1, 4);
    }
    if (!picture || skipCount > 3 || screen == nullptr) return false;
    if (driver->NeedsClearingScreen()) screen->Clear();
    auto [s, ox, oy] = screenScaleAndOffsets();
    game->DrawFinalScreen(s, ox, oy);
    return true;
}

// Derives the sizes used for drawing and input. The exact products are kept for the scale, while
// images are rounded up: 333 units at device scale 1.5 are 499.5 pixels on a 500-pixel image.
std::pair<int, int> UserInterface::layoutGame(double ow, double oh, double deviceScale) {
    auto [lw, lh] = game->Layout(ow, oh);
    if (lw <= 0 || lh <= 0) hw::panicf("ui: Layout must return positive numbers");
    double sw = ow * deviceScale, sh = oh * deviceScale;
    if (sw != screenWidth || sh != screenHeight) {
        // Restarts the count of unchanged frames, so that the new size is presented even if the
        // game draws nothing new.
        skipCount = 0;
        // The frame of a size change and the one after it are drawn.
        picturesAfterResize = 2;
    }
    screenWidth = sw;
    screenHeight = sh;
    offscreenWidth = lw;
    offscreenHeight = lh;
    int rsw = static_cast<int>(std::ceil(sw)), rsh = static_cast<int>(std::ceil(sh));
    int rlw = static_cast<int>(std::ceil(lw)), rlh = static_cast<int>(std::ceil(lh));
    if (screen != nullptr && (screen->Width() != rsw || screen->Height() != rsh)) {
        screen->Deallocate();
        screen = nullptr;
    }
    if (screen == nullptr && rsw > 0 && rsh > 0) screen = game->NewScreenImage(rsw, rsh);
    if (offscreen == nullptr || rlw != offscreenLayoutWidth || rlh != offscreenLayoutHeight ||
        game->OffscreenCapacityChanged()) {
        picturesAfterResize = 2;
        offscreen = game->NewOffscreenImage(rlw, rlh);
        // The callback must be set on each new image: without it isOffscreenModified would stay
        // false and drawGame would soon skip its frames.
        if (offscreen != nullptr) offscreen->SetModifiedCallback([this] { isOffscreenModified.store(true); });
        offscreenLayoutWidth = rlw;
        offscreenLayoutHeight = rlh;
    }
    return {rlw, rlh};
}

// Fits the game's picture into the screen with one scale and centres it. A 320 by 240 picture on
// 1920 by 1080 has ratios 6 and 4.5, so the scale is 4.5 and the offsets are (1920 - 1440) / 2 =
// 240 and 0.
std::tuple<double, double, double> UserInterface::screenScaleAndOffsets() {
    if (offscreenWidth <= 0 || offscreenHeight <= 0) return {0, 0, 0};
    double s = std::min(screenWidth / offscreenWidth, screenHeight / offscreenHeight);
    return {s, (screenWidth - offscreenWidth * s) / 2, (screenHeight - offscreenHeight * s) / 2};
}

// Goes from window units to pixels with d, then undoes offset and scale. With scale 4.5, offset
// 240 and d 1, client (1140, 540) becomes (200, 120). Before the first layout there is no scale
// and the result is NaN.
std::pair<double, double> UserInterface::clientPositionToLogicalPosition(double x, double y, double d) {
    auto [s, ox, oy] = screenScaleAndOffsets();
    if (s == 0) return {NAN, NAN};
    return {(x * d - ox) / s, (y * d - oy) / s};
}

std::pair<double, double> UserInterface::logicalPositionToClientPosition(double x, double y, double d) {
    auto [s, ox, oy] = screenScaleAndOffsets();
    return {(ox + x * s) / d, (oy + y * s) / d};
}

// Multiplying by the monitor's scale again turns client units back into physical pixels; without a
// monitor the scale is 1.
std::pair<double, double> UserInterface::LogicalPositionToClientPositionInNativePixels(double x, double y) {
    Monitor* m = GetMonitor();
    double d = m != nullptr ? m->contentScale : 1;
    auto [cx, cy] = logicalPositionToClientPosition(x, y, d);
    return {cx * d, cy * d};
}

// Presents the frame, or sends its work to the device unseen, and in both cases keeps the loop
// from spinning.
hw::Result<void> UserInterface::swapBuffersOrWait(bool presented) {
    std::int64_t start = nowNs();
    std::int64_t prev = lastSwapBufferTime;
    lastSwapBufferTime = start;
    if (presented) {
        if (auto r = pipeline->SwapBuffers(*driver); !r) return r;
        // Vertical sync paces the presents; where the swap interval could not
        // be had (Mesa's offscreen driver, GLX on Xvfb) the present returns at
        // once, and the loop keeps to the display's rate itself. Under a
        // working vertical sync the present has already waited that long.
        if ((FPSMode() == FPSModeVsyncOn || minPresentPeriodNs > 0) && lastPresentEnd != 0) {
            std::int64_t period = FPSMode() == FPSModeVsyncOn ? framePeriodNs() : 0;
            // The longer period wins: on a 60 Hz display with a limit of 30 frames per second,
            // 33333333 ns beats 16666666 ns. Without vertical sync only the limit counts.
            period = std::max(period, minPresentPeriodNs);
            if (std::int64_t d = nowNs() - lastPresentEnd; d < period)
                std::this_thread::sleep_for(std::chrono::nanoseconds(period - d));
        }
        // Taken after any sleep, so the next period is measured from the end of this wait.
        lastPresentEnd = nowNs();
        return hw::Ok();
    }
    // Shaders compiled, images made and pixels uploaded in a frame no one sees
    // are what later ticks and pictures wait on: they go to the device now.
    if (auto r = pipeline->EndUnseenFrame(*driver); !r) return r;
    // Holds unseen frames to about 60 per second, measured from the start of one call to the start
    // of the next. If 5 ms have passed, it sleeps for about 11.7 ms.
    if (std::int64_t d = start - prev; d < 16'666'666)
        std::this_thread::sleep_for(std::chrono::nanoseconds(16'666'666 - d));
    return hw::Ok();
}

// An unknown refresh rate, stored as 0, counts as 60 Hz, which also avoids a division by zero.
std::int64_t UserInterface::framePeriodNs() const {
    int hz = cachedRefreshRate.load();
    if (hz <= 0) hz = 60;
    return 1'000'000'000 / hz;
}

// Runs the functions queued for this frame. The queue is swapped out under the lock and run
// without it, so a function may queue another one without a deadlock; that one waits for a later
// frame.
hw::Result<void> UserInterface::processFuncsInFrame() {
    std::vector<std::pair<std::function<void()>, std::uint64_t>> take;
    {
        std::lock_guard l(funcsM);
        take.swap(funcsInFrame);
    }
    if (take.empty()) return hw::Ok();
    for (auto& [f, seq] : take) {
        f();
        std::lock_guard l(funcsM);
        // Progress is published after each function, so its sender need not wait for the rest of
        // the batch. The maximum keeps the mark from moving backwards.
        funcsDone = std::max(funcsDone, seq);
        funcsCV.notify_all();
    }
    if (auto e = error()) return hw::Fail(*e);
    return hw::Ok();
}

namespace {
// A function-local static exists from its first use, whatever the order in which other static
// objects are set up.
Dependencies& defaultDeps() {
    static Dependencies d;
    return d;
}
}  // namespace

// Has an effect on Get only when called before its first use, since the instance is built from
// these values once.
void SetDefaultDependencies(Dependencies deps) { defaultDeps() = std::move(deps); }

UserInterface& Get() {
    static std::unique_ptr<UserInterface> u = [] {
        auto r = UserInterface::New(defaultDeps());
        // A window system that cannot start is the environment's failure,
        // not a broken invariant: the program ends as main's error path
        // would, with the cause in the log and status 1.
        if (!r) {
            hw::log::Printf("FATAL: %v", r.error());
            std::exit(1);
        }
        return std::move(*r);
    }();
    return *u;
}

}  // namespace drovik::ui
