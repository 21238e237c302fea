/*
 * Plays a recorded versus match: loads it on a worker thread, steps it from Update and draws it
 * with a control band. Begin starts the load, and Update polls for the result without blocking,
 * then hands it to settle, which keeps either the playback or the error. After that each Update
 * applies view controls first, then replay controls, and last advances the timeline unless it is
 * paused, finished or failed. Keys, pointer and touches share ApplyControl for pause, restart and
 * exit, and a true answer from Update means the viewer should close.
 */
#include "internal/versus/present/viewer/viewer.hpp"

#include <algorithm>
#include <cctype>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/replay/versus.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/versus/present/errortext.hpp"

namespace hw::versus::present {

namespace {

// Compares exactly, so a speed must be one of the table's own values to be found.
int speedIndex(double s) {
    for (size_t i = 0; i < versusReplaySpeeds.size(); ++i)
        if (versusReplaySpeeds[i] == s) return int(i);
    return 0;  // a speed off the table counts as the first entry
}

bool onTable(double s) {
    return std::find(versusReplaySpeeds.begin(), versusReplaySpeeds.end(), s) != versusReplaySpeeds.end();
}

std::string trimmedUpper(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::string u(s);
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

constexpr shapes::RGBA bandAccent{0, 238, 255, 255}, exitAccent{255, 80, 205, 255}, white{255, 255, 255, 255};

}  // namespace

// Lays four equal buttons in a row, right-aligned 10 from the right and bottom edges with gaps of
// 6. At 1920 by 1080 the row is 620 wide, each button 150.5 by 38, and the first starts at (1290,
// 1032). The index doubles as the control number given to ApplyControl, so the order here, there
// and in Draw's labels must agree.
std::array<ArenaViewportRect, 4> versusReplayControlRects(double w, double h) {
    std::array<ArenaViewportRect, 4> r{};
    // Written as a negation so that NaN sizes are turned away too; the rectangles then stay empty.
    if (!(w > 0) || !(h > 0)) return r;
    const double b = std::min(clampVersusLayout(0.48 * w, 420, 620), w - 20);
    const double bh = clampVersusLayout(0.04 * h, 30, 38);
    const double bw = (b - 18) / 4;
    for (int i = 0; i < 4; ++i) r[size_t(i)] = {w - 10 - b + i * (6 + bw), h - 10 - bh, bw, bh};
    return r;
}

versusVerdict versusReplayOutcomeText(const VersusReplayPlayback* p) {
    if (!p || !p->Recording()) return {"REPLAY COMPLETE", "The recorded timeline has ended."};
    const auto& rec = *p->Recording();
    // A name that is blank after trimming falls back to the seat number, so the title is never
    // just " WINS".
    const auto name = [&](int i) {
        std::string n = trimmedUpper(rec.Header.Match.Seats[size_t(i)].PlayerName);
        return n.empty() ? Sprintf("SEAT %d", i) : n;
    };
    versusVerdict v;
    const auto s = rec.Summary;
    v.Title = s.Outcome == 1 ? name(0) + " WINS" : s.Outcome == 2 ? name(1) + " WINS" : "DRAW";
    switch (s.EndReason) {
        case 1: v.Body = "A core zizidued on the final committed tick."; break;
        case 2: v.Body = "The fixed match clock expired."; break;
        case 3: v.Body = "The disconnected seat exceeded the recovery window."; break;
        // Replaces the title as well, since a session ended by the authority names no winner
        // whatever the outcome says.
        case 4: v = {"MATCH ENDED", "The authority ended the recorded session."}; break;
        default: v.Body = "Both grids resolved on the same committed tick."; break;
    }
    return v;
}

namespace {

// The summary's total ticks of a recording that parses, verified or not; 0
// for one that does not.
uint32_t recordedTotalTicks(std::span<const uint8_t> bytes) {
    auto r = replay::ParseVersusReplay(bytes);
    return r ? r->Summary.Base.TotalTicks : 0;
}

}  // namespace

// The thread captures shared pointers and its own copy of the bytes, never the viewer, so only the
// promise and the tick count cross between threads. A frozen start stays paused after a successful
// load, because settle leaves that flag alone.
void versusReplayViewer::Begin(std::vector<uint8_t> bytes, bool frozen) {
    frozenAtEntry = paused = frozen;
    if (worker.joinable()) worker.join();  // a viewer is begun once; this only guards a second call
    auto done = std::make_shared<std::promise<hw::Result<std::unique_ptr<VersusReplayPlayback>>>>();
    pending = done->get_future();
    auto ticks = std::make_shared<uint32_t>(0);
    loadTicks = ticks;
    worker = std::thread([done, ticks, b = std::move(bytes)] {
        // Read before the promise is kept, so the game thread sees it with the result.
        *ticks = recordedTotalTicks(b);
        done->set_value(LoadVersusReplayPlayback(b));
    });
}

versusReplayViewer::~versusReplayViewer() {
    // Waits for a load still running; destroying a joinable std::thread would terminate the
    // program.
    if (worker.joinable()) worker.join();
}

// Also true when no load is pending, be it not yet begun or already settled.
bool versusReplayViewer::LoadFinished() const {
    return !pending.valid() || pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void versusReplayViewer::LoadNow(std::span<const uint8_t> bytes) {
    loadTicks = std::make_shared<uint32_t>(recordedTotalTicks(bytes));
    settle(LoadVersusReplayPlayback(bytes));
}

// Takes the tick count even when the load failed, so a recording that parses but is rejected can
// still report its length.
void versusReplayViewer::settle(hw::Result<std::unique_ptr<VersusReplayPlayback>> loaded) {
    if (loadTicks) summaryTicks = *loadTicks;
    loadTicks.reset();
    if (loaded) {
        playback = std::move(*loaded);
        // A recording opens side by side.
        view.reset();
        view.splitEnabled = true;
        return;
    }
    keep(loaded.error());
}

// Logs only the first error until a successful Reset clears the flag, and pauses so that the
// timeline stays put.
void versusReplayViewer::keep(Error e) {
    err = std::move(e);
    paused = true;
    if (!logged) {
        logged = true;
        log::Printf("[VS REPLAY] %v", err->Message());
    }
}

void versusReplayViewer::AdvanceCommits(int n) {
    if (!playback) return;
    for (int i = 0; i < n && !playback->Finished(); ++i) {
        auto f = playback->Advance();
        if (!f) {
            // Running off the end is a normal stop, not an error to show; other failures halt the
            // replay and are kept with their tick.
            if (f.error().Is(errVersusReplayFinished)) return;
            keep(Errorf("replay halted at tick %d: %w", playback->Tick(), f.error()));
            return;
        }
        if (f->Tick <= UINT32_MAX) replayTick = uint32_t(f->Tick);
        if (f->Finished) {
            // Finishing also pauses, which is why Draw and ApplyControl test for a finished
            // playback as well as for the flag.
            terminal = paused = true;
            const uint8_t o = playback->Summary().Outcome;
            result = o == 1 ? 1 : o == 2 ? 2 : 3;
            endReason = playback->Summary().EndReason;
        }
    }
}

// Rewinds without touching speed or view, and starts playing even if the replay was paused. If the
// rewind fails, the tick and result stay as they were, and the stored error alone keeps Update
// from advancing.
void versusReplayViewer::Reset() {
    if (!playback) return;
    if (auto r = playback->Reset(); !r) {
        err = r.error();
        return;
    }
    err.reset();
    logged = false;
    terminal = paused = false;
    result = endReason = 0;
    replayTick = 0;
}

// Answers true for exit only; pausing is ignored once the replay has finished or failed.
bool versusReplayViewer::ApplyControl(int control) {
    switch (control) {
        case versusReplayPausePlay:
            if (playback && !playback->Finished() && !err) paused = !paused;
            return false;
        case versusReplaySpeed:
            // Wraps from the last speed to the first, unlike the speed keys, which stop at the
            // ends.
            speed = versusReplaySpeeds[size_t(speedIndex(speed) + 1) % versusReplaySpeeds.size()];
            return false;
        case versusReplayRestart: Reset(); return false;
        case versusReplayExit: paused = true; return true;
        default: return false;
    }
}

bool versusReplayViewer::Update(const versusReplayInput& in) {
    time += 1.0 / 60;
    // Settled before the view controls run, because a successful load resets the view and would
    // wipe out this tick's input. get() leaves the future invalid, so a load is settled once.
    if (pending.valid() && pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        settle(pending.get());
    // The view controls: keys and touches; the viewer has no window drag.
    if (in.TogglePIP) view.togglePIP();
    bool touchPeek = false, touchSplit = false;
    // Owned touches keep this running in the tick where the last finger lifts and both input lists
    // are empty; otherwise their IDs would stay in the list.
    if (!in.TouchesStarted.empty() || !in.TouchesActive.empty() || !touches.ownedTouchIDs.empty()) {
        versusTouchViewInput t;
        t.Metrics = in.Metrics;
        t.LiveMatch = false;
        t.Started = in.TouchesStarted;
        t.Active = in.TouchesActive;
        const auto a = updateVersusTouchViewControls(view, touches, t);
        touchPeek = a.Peek, touchSplit = a.ToggleSplit;
    }
    // Key and touch are merged into one call, so both asking for split in the same tick flip it
    // once, not twice.
    view.update(in.PeekHeld || touchPeek, in.ToggleSplit || touchSplit);

    if (in.Escape || in.Cancel) return ApplyControl(versusReplayExit);
    // Restart comes before pause: it clears the pause flag, so pressing both together leaves a
    // rewound replay paused.
    if (in.Restart) ApplyControl(versusReplayRestart);
    if (in.Pause) ApplyControl(versusReplayPausePlay);
    // Digits past the end of the table pick its last speed, and the highest digit wins if several
    // are down.
    for (size_t i = 0; i < in.Digit.size(); ++i)
        if (in.Digit[i]) speed = versusReplaySpeeds[std::min(i, versusReplaySpeeds.size() - 1)];
    if (in.SpeedUp) speed = versusReplaySpeeds[size_t(std::min<int>(speedIndex(speed) + 1, 3))];
    if (in.SpeedDown) speed = versusReplaySpeeds[size_t(std::max<int>(speedIndex(speed) - 1, 0))];
    const auto rects = versusReplayControlRects(in.ScreenW, in.ScreenH);
    const auto hit = [&](double x, double y) {
        for (int i = 0; i < 4; ++i)
            if (Contains(rects[size_t(i)], x, y)) return i;
        return -1;
    };
    if (in.PointerPressed)
        if (int c = hit(in.PointerX, in.PointerY); c >= 0 && ApplyControl(c)) return true;
    for (const auto& touch : in.TouchesStarted)
        if (int c = hit(touch.X, touch.Y); c >= 0 && ApplyControl(c)) return true;

    if (err || !playback || paused || playback->Finished()) return false;
    // The speed is the number of commits per Update, so 2 would run two; a speed off the table
    // runs one.
    AdvanceCommits(onTable(speed) ? int(speed) : 1);
    return false;
}

void versusReplayViewer::Draw(drovik::Image* s, const versusReplayDrawFrame& f) const {
    if (!s) return;
    const versusScreenFrame& sf = f.Modal.Screen;
    const double W = sf.W, H = sf.H;
    if (playback) {
        if (!drawVersusPresentation(s, 0, playback->Views(), view, f.Metrics, sf).Ok)
            drawVersusBlankScreen(s, "MIRROR WARDE // REPLAY", "DISPLAY LAYOUT UNAVAILABLE", sf);
    } else {
        // A pending future still means loading; once it was taken and no playback exists, the
        // recording was rejected.
        drawVersusBlankScreen(s, "MIRROR WARDE // REPLAY", pending.valid() ? "LOADING RECORDING" : "RECORDING REJECTED",
                              sf);
    }
    // An error or a finish also sets paused, so the pause notice must come last or it would hide
    // them.
    if (err)
        drawVersusModal(s, "REPLAY REJECTED", versusReplayErrorText(err->Message()), false, f.Modal);
    else if (playback && playback->Finished()) {
        const versusVerdict v = versusReplayOutcomeText(playback.get());
        drawVersusModal(s, v.Title, v.Body, false, f.Modal);
    } else if (playback && paused)
        drawVersusModal(s, "REPLAY PAUSED", "The verified lockstep timeline is frozen.", false, f.Modal);

    ui::FlushReadableLayer(s);
    // At least 54 high, so the button row, at most 38 plus its margin of 10, fits inside the band.
    const double b = clampVersusLayout(0.065 * H, 54, 72);
    ui::SurfaceStyle band;
    band.Accent = bandAccent;
    band.Fill = {5, 10, 20, 248};
    band.Elevation = ui::SurfaceRaised;
    band.AccentSide = ui::AccentTop;
    band.Depth = 4;
    band.Time = time;
    const ui::SurfaceRect in = ui::DrawSurface(s, 0, H - b, W, b, band);
    const uint64_t tick = BandTick(), end = BandEndTick();
    // Guards against a zero end and caps the bar at full width; tick 300 of 1200 fills a quarter.
    const double frac = end != 0 ? std::min(1.0, double(tick) / double(end)) : 0;
    ui::SurfaceStyle track;
    track.Accent = bandAccent;
    track.Elevation = ui::SurfaceRecessed;
    track.AccentSide = ui::AccentLeft;
    track.Depth = 3;
    const ui::SurfaceRect tr = ui::DrawSurface(s, 10, H - b - 7, W - 20, 7, track);
    if (frac > 0) shapes::DrawRect(s, bandAccent, tr.X, tr.Y, tr.W * frac, tr.H);
    const std::string label = Sprintf("VS REPLAY // TICK %d / %d", tick, end);
    const int lx = int(in.X + 12);
    ui::DrawUITextSized(s, label, lx, int(in.Y + 10), ui::FitUIFontSize(label, 0.42 * W, 12, 8), white);
    const std::string hint = "PIP DEFAULT // " + f.PIPHint;
    ui::DrawUITextSized(s, hint, lx, int(in.Y + 31), ui::FitUIFontSize(hint, 0.42 * W, 10, 7), {255, 255, 255, 155});
    const auto rects = versusReplayControlRects(W, H);
    // A finished replay is paused too but cannot be resumed, so it does not offer PLAY.
    const bool playLabel = paused && !(playback && playback->Finished());
    const std::array<std::string, 4> labels{playLabel ? "PLAY [P]" : "PAUSE [P]", Sprintf("SPEED %.0fX", speed),
                                            "RESTART [R]", "EXIT [ESC]"};
    for (size_t i = 0; i < rects.size(); ++i) {
        const auto r = rects[i];
        const bool hover = Contains(r, f.PointerX, f.PointerY);
        ui::SurfaceStyle st;
        st.Accent = i == 3 ? exitAccent : bandAccent;
        st.Elevation = ui::SurfaceRaised;
        st.AccentSide = ui::AccentBottom;
        st.Depth = 4;
        st.Time = time;
        // A held button counts as pressed only while the pointer is over it.
        st.State = hover && f.MouseHeld ? ui::StatePressed : hover ? ui::StateHover : ui::StateIdle;
        const ui::SurfaceRect bi = ui::DrawSurface(s, r.X, r.Y, r.W, r.H, st);
        ui::DrawUITextInBoxSized(s, labels[i], white, bi.X, bi.Y, bi.W, bi.H,
                                 ui::FitUIFontSize(labels[i], bi.W - 10, 10, 6));
    }
}

}  // namespace hw::versus::present
