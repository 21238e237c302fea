#pragma once

// The versus replay viewer: a recording loaded and verified off the game
// thread (a loading state meanwhile), then played back one, two, four or
// eight committed ticks per update with pause, speed, restart and exit. An
// error never leaves the viewer: it is kept, shown and logged once.

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/versus/present/draw/screen.hpp"
#include "internal/versus/present/playback/playback.hpp"
#include "internal/versus/present/touch.hpp"

namespace hw::versus::present {

inline constexpr std::array<double, 4> versusReplaySpeeds{1, 2, 4, 8};

enum versusReplayControl : int { versusReplayPausePlay = 0, versusReplaySpeed = 1, versusReplayRestart = 2,
                                 versusReplayExit = 3 };

std::array<ArenaViewportRect, 4> versusReplayControlRects(double w, double h);
versusVerdict versusReplayOutcomeText(const VersusReplayPlayback* p);

// One update's input, positions in reference pixels.
struct versusReplayInput {
    versusPresentationMetrics Metrics = versusPresentationMetricsFor({});  // the screen's, without the anchor
    double ScreenW = 1920, ScreenH = 1080;                                 // logical screen size
    bool Escape = false, Cancel = false;  // Escape key, or the "cancel" action
    bool Restart = false;                 // R or Home
    bool Pause = false;                   // Space, or the "pause" action
    std::array<bool, 4> Digit{};          // main-row 1 to 4
    bool SpeedUp = false, SpeedDown = false;
    bool PointerPressed = false;  // left button just pressed, or the pad's "confirm" with its cursor
    double PointerX = 0, PointerY = 0;
    std::vector<versusTouchSample> TouchesStarted, TouchesActive;
    bool PeekHeld = false, ToggleSplit = false, TogglePIP = false;  // view actions
};

struct versusReplayDrawFrame {
    versusModalFrame Modal;
    versusPresentationMetrics Metrics;
    std::string PIPHint;
    double PointerX = -1, PointerY = -1;
    bool MouseHeld = false;
};

class versusReplayViewer {
public:
    versusReplayViewer() = default;
    versusReplayViewer(const versusReplayViewer&) = delete;
    versusReplayViewer& operator=(const versusReplayViewer&) = delete;
    // Waits for a load still running: keep a viewer that is still loading
    // (LoadFinished false) until it has finished instead of dropping it on
    // the game thread.
    ~versusReplayViewer();

    // Starts loading the recording on a worker; Update polls it.
    void Begin(std::vector<uint8_t> bytes, bool frozen = false);
    // Loads on the calling thread (tests, benchmarks).
    void LoadNow(std::span<const uint8_t> bytes);

    // Answers true when the viewer was left (the caller switches to the hub).
    bool Update(const versusReplayInput& in);
    void AdvanceCommits(int n);
    void Reset();
    bool ApplyControl(int control);
    void Draw(drovik::Image* target, const versusReplayDrawFrame& f) const;

    bool Loading() const { return pending.valid(); }
    // The worker is done (or there never was one): dropping the viewer does not wait.
    bool LoadFinished() const;
    const VersusReplayPlayback* Playback() const { return playback.get(); }
    const std::optional<Error>& Err() const { return err; }
    bool Paused() const { return paused; }
    bool Terminal() const { return terminal; }
    uint8_t MatchResult() const { return result; }
    double Speed() const { return speed; }
    uint32_t ReplayTick() const { return replayTick; }
    // The band's tick and end: the playback's, or without one tick 0 and the
    // recording summary's total ticks (0 for a file that did not parse).
    uint64_t BandTick() const { return playback ? playback->Tick() : 0; }
    uint64_t BandEndTick() const { return playback ? playback->EndTick() : summaryTicks; }
    const versusViewState& View() const { return view; }
    void SetSpeed(double s) { speed = s; }
    // The development server's freeze: held paused, or playing again. A
    // finished or refused recording stays paused.
    void Hold(bool frozen) {
        if (!err && !terminal) paused = frozen;
    }

private:
    void settle(hw::Result<std::unique_ptr<VersusReplayPlayback>> loaded);
    void keep(Error e);

    std::future<hw::Result<std::unique_ptr<VersusReplayPlayback>>> pending;
    std::thread worker;
    std::shared_ptr<uint32_t> loadTicks;  // written by the load, read once it is done
    uint32_t summaryTicks = 0;
    std::unique_ptr<VersusReplayPlayback> playback;
    std::optional<Error> err;
    bool logged = false;
    bool paused = false, terminal = false, frozenAtEntry = false;
    uint8_t result = 0, endReason = 0;
    double speed = 1;
    uint32_t replayTick = 0;
    double time = 0;
    versusViewState view;
    versusTouchViewPointer touches;
};

}  // namespace hw::versus::present
