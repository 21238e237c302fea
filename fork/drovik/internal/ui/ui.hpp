#pragma once

// The engine's single window and loop object: the threads and the frame
// loop, window and monitor state, cursor state, live input and the virtual
// input of the development bridge.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "fork/drovik/exp/perflog/perflog.hpp"
#include "fork/drovik/internal/clock/clock.hpp"
#include "fork/drovik/internal/gamepad/gamepad.hpp"
#include "fork/drovik/internal/thread/thread.hpp"
#include "fork/drovik/internal/ui/graphics.hpp"
#include "fork/drovik/internal/ui/input.hpp"
#include "fork/drovik/internal/winsys/winsys.hpp"
#include "internal/core/error.hpp"

namespace drovik::ui {

// The error whose text is "regular termination"; ends a run normally.
const hw::ErrorCode& TerminationCode();
hw::Error Termination();
bool IsTermination(const hw::Error& e);

// The loop's view of the game (the run entry's adaptor).
class Game {
public:
    virtual ~Game() = default;
    virtual void DrawFinalScreen(double scale, double offsetX, double offsetY) = 0;
    virtual hw::Result<void> DrawOffscreen() = 0;
    virtual std::pair<double, double> Layout(double outsideWidth, double outsideHeight) = 0;
    virtual Image* NewOffscreenImage(int width, int height) = 0;
    virtual Image* NewScreenImage(int width, int height) = 0;
    virtual bool OffscreenCapacityChanged() = 0;
    virtual hw::Result<void> Update() = 0;
    virtual void UpdateInputState(const std::function<void(InputState&)>& fill) = 0;
    // Whether the coming frame must be a real picture (a capture waits on
    // it); asked only when the loop draws on demand.
    virtual bool PictureWanted() { return false; }
};

struct RunOptions {
    ui::GraphicsLibrary GraphicsLibrary = 0;
    bool InitUnfocused = false;
    bool ScreenTransparent = false;
    bool SkipTaskbar = false;
    bool SingleThread = false;
    bool DisableHiDPI = false;
    int ColorSpace = 0;
    bool HDR = false;
    bool ApplePressAndHoldEnabled = false;
    std::string X11ClassName, X11InstanceName;
    int MaxFramesPerSecond = 0;
    // Runs every frame's logic but draws and presents a picture only when
    // one is wanted: the game asks for it or the size has just changed. The
    // other frames' draws into images redrawn every frame are dropped, and
    // their other commands still reach the device. For automated runs.
    bool DrawOnDemand = false;
    // OpenGL's program cache file: unset for the user's cache folder, empty for none.
    std::optional<std::string> ProgramCachePath;
};

using CursorMode = std::int64_t;
inline constexpr CursorMode CursorModeVisible = 0, CursorModeHidden = 1, CursorModeCaptured = 2;
using CursorShape = std::int64_t;
using FPSModeType = std::int64_t;
inline constexpr FPSModeType FPSModeVsyncOn = 0, FPSModeVsyncOffMaximum = 1, FPSModeVsyncOffMinimum = 2;
using WindowResizingMode = std::int64_t;

inline constexpr std::int64_t invalidPos = std::numeric_limits<std::int64_t>::min();

// One display monitor as the engine saw it when the list was built; never changed afterwards.
class Monitor {
public:
    winsys::Monitor* m = nullptr;
    std::optional<winsys::VidMode> videoMode;
    std::int64_t id = 0;
    std::string name;
    std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    double contentScale = 1;

    const std::string& Name() const { return name; }
    double DeviceScaleFactor() const { return contentScale; }
    std::pair<int, int> Size() const;
};

class monitors {
public:
    hw::Result<void> update();
    void installHeadless();
    std::vector<Monitor*> append(std::vector<Monitor*> list);
    bool contains(const Monitor* m);
    Monitor* primaryMonitor();
    Monitor* monitorFromPosition(std::int64_t x, std::int64_t y);
    bool built() const { return isBuilt.load(); }

private:
    std::mutex mu;
    std::vector<std::shared_ptr<Monitor>> list;
    std::vector<std::shared_ptr<Monitor>> retired;  // earlier records stay valid
    std::atomic<bool> isBuilt{false};
};
monitors& theMonitors();

// The port's cursor input mode of an engine cursor mode, and back.
int portCursorMode(CursorMode mode);
CursorMode cursorModeOfPort(int mode);

// Whether DROVIKCORE_HEADLESS asks for no window.
bool headlessEnabled();
// The operating system's start-up, once per process, before the window
// system starts: on Windows the system timer's resolution goes to 1 ms.
void startUpOS();

struct virtualClick {
    double x = 0, y = 0;
    MouseButton button = 0;
};

struct virtualInputState {
    std::mutex mu;
    std::vector<Key> queuedKeys;
    std::vector<virtualClick> queuedClicks;
    double cursorX = 0, cursorY = 0;
    int cursorTicks = 0;
    std::map<Key, std::int64_t> heldKeys;
    std::map<MouseButton, std::int64_t> heldButtons;
    double queuedWheelX = 0, queuedWheelY = 0;
    std::vector<char32_t> queuedRunes;
    std::vector<Key> pendingKeyDowns, pendingKeyUps;
    std::vector<virtualClick> pendingButtonDowns;
    std::vector<MouseButton> pendingButtonUps;
    std::map<Key, InputTime> stickyKeys;
    std::map<MouseButton, InputTime> stickyButtons;
};

// What a UserInterface is built with; empty fields take the process's own.
struct Dependencies {
    clock::Clock* clock = nullptr;
    gamepad::Gamepads* gamepads = nullptr;
    FramePipeline* pipeline = nullptr;
    DriverCreatorFactory driverCreator;
    perflog::StallLog* stallLog = nullptr;
};

class UserInterface;

// The window operations, bound to one UserInterface.
class Window {
public:
    explicit Window(UserInterface* u) : u(u) {}
    bool IsClosingHandled();
    bool IsDecorated();
    bool IsFloating();
    bool IsMaximized();
    bool IsMinimized();
    bool IsMousePassthrough();
    void Maximize();
    void Minimize();
    std::pair<int, int> Position();
    void RequestAttention();
    WindowResizingMode ResizingMode();
    void Restore();
    void SetClosingHandled(bool v);
    void SetDecorated(bool v);
    void SetFloating(bool v);
    void SetIcon(std::vector<winsys::Image> images);
    void SetMonitor(Monitor* m);
    void SetMousePassthrough(bool v);
    void SetPosition(int x, int y);
    void SetResizingMode(WindowResizingMode mode);
    void SetSize(int w, int h);
    void SetSizeLimits(int minw, int minh, int maxw, int maxh);
    void SetTitle(std::string title);
    std::pair<int, int> Size();
    std::tuple<int, int, int, int> SizeLimits();

private:
    UserInterface* u;
};

class UserInterface {
public:
    // Builds the interface and, unless headless, starts the window system on the calling thread.
    static hw::Result<std::unique_ptr<UserInterface>> New(Dependencies deps = {});
    ~UserInterface();

    hw::Result<void> Run(Game& game, const RunOptions& options);
    void RunOnMainThread(const std::function<void()>& f);
    std::int64_t Tick() const { return tick.load(); }
    InputTime NextInputTime();
    std::optional<hw::Error> error();
    void setError(hw::Error e);
    bool IsScreenClearedEveryFrame() const { return isScreenClearedEveryFrame.load(); }
    void SetScreenClearedEveryFrame(bool v) { isScreenClearedEveryFrame.store(v); }
    bool IsRunning() const { return running.load(); }
    // Reads true while a frame drawn for no picture runs the game's draw.
    const std::atomic<bool>* DrawDiscardSwitch() const { return &discardingDraws; }
    bool IsTerminated() const { return terminated.load(); }
    GraphicsLibrary GetGraphicsLibrary() const { return graphicsLibrary.load(); }
    GraphicsDriver* GraphicsDriverForTesting() { return driver.get(); }
    // Installs the driver and publishes what it can do.
    void setGraphicsDriver(std::shared_ptr<GraphicsDriver> d);
    // Driver capability queries from any thread; defaults when no driver or
    // capability is there.
    hw::Result<void> SetHDREnabled(bool enabled);
    bool IsHDREnabled();
    bool MetalFXSpatialAvailable();
    void SetMetalFXSpatialEnabled(bool enabled);
    bool IsMetalFXSpatialEnabled();
    void ReleaseMetalFXResources();
    void ReserveMetalFXSpatial(std::int64_t width, std::int64_t height);
    MetalFXResourceStats ReadMetalFXResourceStats();
    std::string GPUName();
    void SetLowLatency(bool enabled);
    bool MPSBlurAvailable();
    double GPUFrameTime();
    ui::GPUFrameTiming GPUFrameTiming();
    std::pair<std::uint64_t, std::uint64_t> DrawCallStats();
    std::pair<std::int64_t, std::int64_t> MetalFXReservationForTesting();
    // Runs f inside the next frame, where the game's update and draw run, and waits for it.
    void RunInFrame(std::function<void()> f);
    winsys::Window* WinsysWindowForTesting() { return window; }
    hw::Result<void> RegisterInputCallbacksForTesting() { return registerInputCallbacks(); }

    // Window state (before, during and after the run).
    Window& GetWindow() { return windowObj; }
    bool IsFullscreen();
    void SetFullscreen(bool v);
    bool IsFocused();
    void SetFPSMode(FPSModeType mode);
    FPSModeType FPSMode();
    void ScheduleFrame();
    void SetRunnableOnUnfocused(bool v);
    bool IsRunnableOnUnfocused();
    std::pair<int, int> ScreenSizeInFullscreen();

    // Monitors.
    std::vector<Monitor*> AppendMonitors(std::vector<Monitor*> list);
    Monitor* GetMonitor();

    // Cursor.
    CursorMode GetCursorMode();
    void SetCursorMode(CursorMode mode);
    CursorShape GetCursorShape();
    void SetCursorShape(CursorShape shape);
    // An RGBA image (non-premultiplied) with its bounds' origin; null clears it.
    bool SetCursorImage(const winsys::Image* image, int hotX, int hotY);

    // Input.
    std::pair<double, double> LiveCursorPosition();
    std::string KeyName(Key key);
    void readInputStateForTick(InputState& dst);
    std::pair<double, double> LogicalPositionToClientPositionInNativePixels(double x, double y);
    gamepad::Gamepads& Gamepads() { return *gamepads; }

    // Virtual input of the development bridge.
    void EnqueueVirtualKeyPress(Key key);
    void EnqueueVirtualClick(MouseButton b, double x, double y);
    void SetVirtualCursor(double x, double y, int ticks);
    void EnqueueVirtualWheel(double dx, double dy);
    void EnqueueVirtualRunes(std::string_view text);
    void VirtualKeyDown(Key key);
    void VirtualKeyUp(Key key);
    void VirtualMouseDown(MouseButton b, double x, double y);
    void VirtualMouseUp(MouseButton b);
    void mergeVirtualInput(InputState& s);

    void SetTickForTesting(std::int64_t t) {
        tick.store(t);
        inputTime.store(t << 20);
    }

    // Gives the window back the input-method context it had at creation.
    // Offered for games that take text input; nothing here calls it.
    hw::Result<void> RestoreIMMContextOnMainThread();

    // Test access to the live record (under m).
    template <class F>
    void withLiveInput(F f) {
        std::unique_lock lock(m);
        f(inputState);
    }

private:
    friend class Window;
    explicit UserInterface(Dependencies deps);
    hw::Result<void> init();
    hw::Result<void> initializeWinsys();

    // Loop.
    hw::Result<void> runMultiThread(Game& game, const RunOptions& options);
    hw::Result<void> runSingleThread(Game& game, const RunOptions& options);
    hw::Result<void> loopGame();
    hw::Result<void> updateGame();
    hw::Result<void> updateFrame(double outsideWidth, double outsideHeight, double deviceScale);
    hw::Result<bool> updateFrameImpl(double outsideWidth, double outsideHeight, double deviceScale, int count);
    hw::Result<bool> drawGame(bool forceDraw);
    bool pictureWanted();
    std::pair<int, int> layoutGame(double outsideWidth, double outsideHeight, double deviceScale);
    std::tuple<double, double, double> screenScaleAndOffsets();
    std::pair<double, double> clientPositionToLogicalPosition(double x, double y, double d);
    std::pair<double, double> logicalPositionToClientPosition(double x, double y, double d);
    hw::Result<void> swapBuffersOrWait(bool presented);
    // One refresh of the current monitor (1/60 s when its rate is unknown).
    std::int64_t framePeriodNs() const;
    hw::Result<void> processFuncsInFrame();
    void endOfRun();

    // Main-thread window work.
    hw::Result<void> initOnMainThread(const RunOptions& options);
    hw::Result<void> createWindow();
    hw::Result<void> waitForFramebufferSizeCallback(const std::function<hw::Result<void>()>& action);
    hw::Result<std::pair<double, double>> update();
    std::pair<double, double> outsideSize();
    void setFPSModeMain(FPSModeType mode);
    hw::Result<void> updateIconIfNeeded();
    void updateWindowSizeLimits();
    int minimumWindowWidth();
    std::pair<int, int> adjustWindowSizeBasedOnSizeLimitsInDIP(int w, int h);
    void setWindowSizeInDIP(int w, int h, bool resize);
    void setFullscreenMain(bool v);
    bool isFullscreenMain();
    void maximizeWindow();
    void iconifyWindow();
    void restoreWindow();
    void setWindowPositionInDIP(int x, int y, Monitor* m);
    Monitor* currentMonitor();
    void moveToMonitor(Monitor* m);
    hw::Result<void> registerInputCallbacks();
    // The operating system's part (os_win32.cpp; a neutral one elsewhere).
    hw::Result<Monitor*> initialMonitorByOS();
    Monitor* monitorFromWindowByOS();
    hw::Result<std::pair<std::int64_t, std::int64_t>> adjustWindowPosition(std::int64_t x, std::int64_t y, Monitor* m);
    hw::Result<void> skipTaskbar();
    hw::Result<void> afterWindowCreation();
    winsys::Window::SizeFunc defaultFramebufferSizeCallback();
    hw::Result<void> updateInputStateForFrame(double deviceScale);
    void reconcilePrimaryMouseButtonState(bool down);
    void setCursorModeMain(CursorMode mode);
    void setCursorShapeMain(CursorShape shape);
    winsys::Cursor* standardCursor(CursorShape shape);
    // Runs f on the main thread during the run, unless the run ended meanwhile.
    template <class F>
    void onMain(F f);

    Dependencies deps;
    clock::Clock* clk;
    gamepad::Gamepads* gamepads;
    FramePipeline* pipeline;
    perflog::StallLog* stallLog;
    std::unique_ptr<FramePipeline> ownPipeline;

    std::optional<hw::Error> err;
    std::mutex errM;
    std::atomic<bool> isScreenClearedEveryFrame{true};
    std::atomic<GraphicsLibrary> graphicsLibrary{GraphicsLibraryUnknown};
    std::atomic<bool> running{false}, terminated{false};
    std::atomic<std::int64_t> tick{0};
    std::atomic<std::int64_t> inputTime{0};
    std::unique_ptr<thread::Thread> mainThread;
    std::unique_ptr<thread::Thread> renderThread;

    // Frame state.
    Game* game = nullptr;
    bool updateCalled = false;
    Image* offscreen = nullptr;
    Image* screen = nullptr;
    double screenWidth = 0, screenHeight = 0;
    double offscreenWidth = 0, offscreenHeight = 0;
    int offscreenLayoutWidth = 0, offscreenLayoutHeight = 0;
    std::atomic<bool> isOffscreenModified{false};
    std::int64_t lastSwapBufferTime = 0;
    std::int64_t minPresentPeriodNs = 0;  // from RunOptions::MaxFramesPerSecond
    std::int64_t lastPresentEnd = 0;  // when the last present (and its pacing) ended
    int skipCount = 0;
    // Drawing on demand (RunOptions::DrawOnDemand).
    bool drawOnDemand = false;
    std::atomic<bool> discardingDraws{false};
    int picturesAfterResize = 0;  // frames still drawn after a size change
    // Functions handed in from other threads, run inside the next frame.
    std::mutex funcsM;
    std::condition_variable funcsCV;
    std::vector<std::pair<std::function<void()>, std::uint64_t>> funcsInFrame;
    std::uint64_t funcsSeq = 0, funcsDone = 0;
    std::function<void(InputState&)> inputStateCallback;

    double cachedDeviceScale = 0;
    std::atomic<int> cachedRefreshRate{0};
    double cachedScaleOutsideW = 0, cachedScaleOutsideH = 0;
    int cachedScaleAge = 0;
    bool bufferOnceSwapped = false;
    bool bufferOnceSwappedDone = false;
    bool showWindowDone = false;

    // Window state (guarded by m off the main thread).
    std::shared_mutex m;
    std::string title;
    std::int64_t minWindowWidthInDIP = -1, minWindowHeightInDIP = -1, maxWindowWidthInDIP = -1,
                 maxWindowHeightInDIP = -1;
    bool runnableOnUnfocused = true;
    FPSModeType fpsMode = 0;
    std::vector<winsys::Image> iconImages;
    bool windowClosingHandled = false;
    WindowResizingMode windowResizingMode = 0;
    Monitor* initMonitor = nullptr;
    bool initFullscreen = false;
    bool initWindowDecorated = true;
    std::int64_t initWindowPositionXInDIP = invalidPos, initWindowPositionYInDIP = invalidPos;
    std::int64_t initWindowWidthInDIP = 640, initWindowHeightInDIP = 480;
    bool initWindowFloating = false, initWindowMaximized = false, initWindowMousePassthrough = false;
    bool initUnfocused = false;
    std::int64_t origWindowPosX = invalidPos, origWindowPosY = invalidPos;
    std::int64_t origWindowWidthInDIP = 0, origWindowHeightInDIP = 0;
    bool fpsModeInited = false;

    // Main-thread window fields.
    winsys::Window* window = nullptr;
    double lastDeviceScaleFactor = 0;
    std::shared_ptr<GraphicsDriver> driver;
    std::atomic<std::shared_ptr<const graphicsCapabilities>> capabilities;
    std::mutex metalfxReservationMu;
    std::int64_t metalfxReservedWidth = 0, metalfxReservedHeight = 0;
    std::shared_ptr<std::atomic<bool>> fbsizeSignal;
    Monitor* cachedCurrentMonitor = nullptr;
    std::int64_t cachedCurrentMonitorTime = 0;
    std::atomic<std::int64_t> lastPollDuration{0}, lastOutsideDuration{0};
    void* immContext = nullptr;  // the input-method context taken from the window

    // Cursor.
    CursorShape cursorShape = 0;
    winsys::Cursor* customCursor = nullptr;
    std::map<std::string, winsys::Cursor*> customCursors;
    CursorMode initCursorMode = 0;
    std::vector<winsys::Cursor*> standardCursors;  // shapes 1 to 9

    // Input.
    InputState inputState;
    double savedCursorX = NAN, savedCursorY = NAN;
    double liveCursorX = 0, liveCursorY = 0;
    virtualInputState virtualInput;

    Window windowObj{this};
};

template <class F>
void UserInterface::onMain(F f) {
    mainThread->Call([&] {
        if (terminated.load() || window == nullptr) return;
        f();
    });
}

// The process's UserInterface, built on first use with the dependencies set
// before (SetDefaultDependencies); a failure stops the program.
UserInterface& Get();
void SetDefaultDependencies(Dependencies deps);

}  // namespace drovik::ui
