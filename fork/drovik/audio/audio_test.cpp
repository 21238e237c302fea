/*
 * Checks the audio context and its players against a recording fake output, and ends with one run
 * over the real output module. The fixture hands newContext an opener and a hooker, so a test
 * plays the run loop's part itself by calling the stored tick, suspend and resume functions. Calls
 * on players reach the fake output, whose notes land in a shared fakeState that the tests read
 * back. Work done on the context's own threads is awaited by polling rather than by fixed sleeps.
 */
#include "fork/drovik/audio/audio.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fork/drovik/audio/internal.hpp"
#include "internal/core/log.hpp"

namespace drovik::audio {
namespace {

using namespace std::chrono_literals;

// Tests the condition before the clock, so it runs at least once and an already true one returns
// without sleeping. A condition that stays false costs about ten seconds before the test fails.
bool pollUntil(const std::function<bool()>& cond) {
    auto until = std::chrono::steady_clock::now() + 10s;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Keeps one function per hook, and a second registration would replace the first. The functions
// are empty until newContext has registered its own, and calling an empty std::function throws.
class fakeHooks : public hooker {
public:
    void AppendHookOnBeforeUpdate(std::function<hw::Result<void>()> f) override { tick = std::move(f); }
    void OnResumeAudio(std::function<hw::Result<void>()> f) override { resume = std::move(f); }
    void OnSuspendAudio(std::function<hw::Result<void>()> f) override { suspend = std::move(f); }
    std::function<hw::Result<void>()> tick, resume, suspend;
};

// An output player that records what it is told.
struct fakeState {
    std::vector<int> bufferSizes;
    int suspends = 0, resumes = 0, opens = 0;
    // Players read their source whenever their error is asked for, as the
    // mixer does while they play, and keep the source's failure.
    bool pull = false;
};

class fakePlayer : public player {
public:
    // The parameter hides the member of the same name, so the initialiser moves from the
    // parameter; the constructor body would see the moved-from pointer.
    fakePlayer(std::shared_ptr<Reader> s, std::shared_ptr<fakeState> state)
        : src(std::move(s)), state(std::move(state)) {}
    int64_t BufferedSize() override { return buffered; }
    std::optional<hw::Error> Close() override { return std::nullopt; }
    std::optional<hw::Error> Err() override {
        // A stored failure ends the reading, so the source is not asked again and each later call
        // gives the same error. Paused players leave their source alone.
        if (state->pull && playing && !err) {
            // The bytes are thrown away; only the outcome of the read matters. 64 bytes are 8
            // stereo float32 frames.
            std::byte b[64];
            auto r = src->Read(b);
            if (r.Failed()) err = *r.Err;
        }
        return err;
    }
    bool IsPlaying() override { return playing; }
    void Pause() override { playing = false; }
    void Play() override { playing = true; }
    // The cast to a reference throws std::bad_cast when the source cannot seek, so only seekable
    // sources may be sought through this fake.
    hw::Result<int64_t> Seek(int64_t o, int w) override { return dynamic_cast<Seeker&>(*src).Seek(o, w); }
    void SetBufferSize(int b) override { state->bufferSizes.push_back(b); }
    void SetReusable(bool) override {}
    void SetVolume(double) override {}
    double Volume() override { return 1; }
    std::shared_ptr<Reader> src;
    std::shared_ptr<fakeState> state;
    bool playing = false;
    int64_t buffered = 0;
    std::optional<hw::Error> err;
};

class fakeContext : public context {
public:
    explicit fakeContext(std::shared_ptr<fakeState> state) : state(std::move(state)) {}
    std::optional<hw::Error> Err() override { return std::nullopt; }
    std::unique_ptr<player> NewPlayer(std::shared_ptr<Reader> src) override {
        return std::make_unique<fakePlayer>(std::move(src), state);
    }
    std::optional<hw::Error> Resume() override {
        state->resumes++;
        return std::nullopt;
    }
    std::optional<hw::Error> Suspend() override {
        state->suspends++;
        return std::nullopt;
    }
    std::shared_ptr<fakeState> state;
};

// The context outlives the test (the process keeps the last one, and its
// update pass goes on reading its players), so what its fakes record is
// shared with them rather than kept on the test's stack.
struct fixture {
    std::shared_ptr<fakeState> state = std::make_shared<fakeState>();
    // A shorthand into the shared state. It must stay declared after state, since members are
    // initialised in declaration order.
    fakeState& st = *state;
    fakeHooks hooks;
    std::shared_ptr<tamsel::ReadySignal> sig = std::make_shared<tamsel::ReadySignal>();
    std::shared_ptr<Context> ctx;
    fixture() {
        // Raised before the context exists, so nothing in a test has to signal readiness once the
        // output is opened.
        sig->Raise();
        // The opener captures copies of the shared pointers, not the fixture, because the context
        // may still hold it after the fixture is gone.
        ctx = newContext(48000, "dev", [state = state, sig = sig](int) -> hw::Result<openedContext> {
            state->opens++;
            return openedContext{std::make_unique<fakeContext>(state), sig};
        }, hooks);
    }
};

std::vector<std::byte> silence(size_t n) { return std::vector<std::byte>(n); }

TEST(AudioContext, OpensOutputAtFirstTick) {
    fixture f;
    EXPECT_EQ(f.st.opens, 0);
    EXPECT_FALSE(f.ctx->IsReady());
    ASSERT_TRUE(f.hooks.tick());
    EXPECT_EQ(f.st.opens, 1);
    // Polled because the ready flag may be set from another thread a little after the tick
    // returns, even though the signal is already up.
    EXPECT_TRUE(pollUntil([&] { return f.ctx->IsReady(); }));
    ASSERT_TRUE(f.hooks.tick());
    EXPECT_EQ(f.st.opens, 1);
}

// Play, Pause and SetBufferSize return nothing, so their misuse is held in the context and comes
// out as the failure of the next tick. Each case gets a fresh fixture, which keeps one case's
// error from reaching the next.
TEST(AudioContext, MisuseStopsTheNextTick) {
    struct Case {
        const char* name;
        // Players the case makes live in `keep` until its tick has run, and
        // die before their context.
        std::function<void(Context&, std::vector<Player>& keep)> act;
        const char* want;
    };
    const Case cases[] = {
        {"same source twice",
         [](Context& c, std::vector<Player>& keep) {
             // Both players get the same reader object, and that shared identity is what clashes.
             // The reader being empty plays no part.
             auto src = std::make_shared<tamsel::mux::BytesReader>(std::span<const std::byte>());
             keep.push_back(c.NewPlayer(src));
             keep.push_back(c.NewPlayer(src));
             keep[0].Play();
             keep[1].Play();
         },
         "audio: audio error: audio: the same source must not be used by multiple Player objects"},
        {"play after close",
         [](Context& c, std::vector<Player>&) {
             auto p = c.NewPlayerFromBytes(silence(64));
             ASSERT_TRUE(p.Close());
             // The second Close reports its error directly to the caller, while the queries after
             // it answer with plain defaults: not playing, position zero.
             auto again = p.Close();
             ASSERT_FALSE(again);
             EXPECT_EQ(again.error().Message(), "audio: player is already closed");
             EXPECT_FALSE(p.IsPlaying());
             EXPECT_EQ(p.Position(), 0ns);
             p.Play();
         },
         "audio: audio error: audio: Play for a closed player"},
        {"later error wins",
         [](Context& c, std::vector<Player>&) {
             auto p = c.NewPlayerFromBytes(silence(64));
             ASSERT_TRUE(p.Close());
             // Two misuses before one tick: the expected text names SetBufferSize, so the error
             // from the last call is the one reported.
             p.Pause();
             p.SetBufferSize(10ms);
         },
         "audio: audio error: audio: SetBufferSize for a closed player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture f;
        std::vector<Player> keep;
        c.act(*f.ctx, keep);
        auto r = f.hooks.tick();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), c.want);
    }
}

// Gives a few reads of silence, then fails.
class failingReader final : public tamsel::Reader {
public:
    // Reads one to three fill the whole buffer and report its full size; the fourth and later ones
    // fail with zero bytes.
    tamsel::ReadResult Read(std::span<std::byte> b) override {
        if (reads++ < 3) {
            std::fill(b.begin(), b.end(), std::byte{0});
            return {b.size(), std::nullopt};
        }
        return tamsel::mux::ReadFail(hw::Error("mp3: damaged frame"), 0);
    }
    int reads = 0;
};

// Collects log lines under a lock, since the context may log from its own thread while the test
// polls. Lines returns a copy, so the caller can walk it without holding the lock.
class lineLog final : public hw::log::Writer {
public:
    hw::Result<size_t> Write(std::string_view line) override {
        std::lock_guard lk(m);
        lines.emplace_back(line);
        return line.size();
    }
    std::vector<std::string> Lines() {
        std::lock_guard lk(m);
        return lines;
    }

private:
    std::mutex m;
    std::vector<std::string> lines;
};

TEST(AudioContext, PlayerWhoseSourceFailsMidPlayIsDroppedAndTheLoopGoesOn) {
    lineLog log;
    hw::log::SetOutput(&log);
    {
        fixture f;
        f.st.pull = true;
        ASSERT_TRUE(f.hooks.tick());
        auto failing = f.ctx->NewPlayerF32(std::make_shared<failingReader>());
        // 1 << 20 bytes at 8 bytes a frame are 131072 frames, about 2.7 seconds at 48000 Hz, which
        // leaves sound to play after the other player has failed.
        auto fine = f.ctx->NewPlayerF32FromBytes(silence(1 << 20));
        failing.Play();
        fine.Play();
        // No tick is called while waiting, so the drop has to come from the context's own update
        // pass.
        ASSERT_TRUE(pollUntil([&] {
            for (const auto& l : log.Lines())
                if (l.find("its source failed") != std::string::npos) return true;
            return false;
        }));
        // The update passes go on for the other player.
        const auto at = fine.Position();
        EXPECT_TRUE(pollUntil([&] { return fine.Position() > at; }));
        EXPECT_TRUE(fine.IsPlaying());
        // A failed source, unlike misuse, must not become a context error: ticks, suspend and
        // resume still succeed after the drop.
        for (int i = 0; i < 3; i++) ASSERT_TRUE(f.hooks.tick());
        ASSERT_TRUE(f.hooks.suspend());
        ASSERT_TRUE(f.hooks.resume());
        fine.Pause();
    }
    // The log lives on this test's stack while the context can outlive it, so the writer is
    // detached before the function returns.
    hw::log::SetOutput(nullptr);
    int dropped = 0;
    for (const auto& l : log.Lines())
        if (l.find("audio: a player stopped: its source failed: mp3: damaged frame") != std::string::npos) dropped++;
    // Exactly one line: the fake goes on reporting its failure, so a dropped player left in the
    // playing set would be logged again on later passes.
    EXPECT_EQ(dropped, 1);
}

TEST(AudioPlayer, PositionAndBufferSizes) {
    fixture f;
    // Three seconds of 16-bit stereo: 48000 frames a second at 4 bytes a frame.
    auto p = f.ctx->NewPlayerFromBytes(silence(48000 * 4 * 3));
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(p.Position(), 0ns);
    ASSERT_TRUE(p.SetPosition(0ns));
    EXPECT_EQ(f.st.opens, 0) << "SetPosition(0) creates nothing";

    p.SetBufferSize(100ms);  // before the output player: applied when it is made
    // A non-zero position needs the output player, so this call makes it, and the 100 ms size set
    // earlier is applied then.
    ASSERT_TRUE(p.SetPosition(1s));
    EXPECT_EQ(p.Position(), 1s);
    p.SetBufferSize(1ms);
    p.SetBufferSize(10us);  // below one frame: the output's default
    // Sizes are in output bytes, 8 to a stereo float32 frame: 100 ms is 4800 frames or 38400
    // bytes, 1 ms is 48 frames or 384 bytes, and 10 us is 0.48 of a frame, cut to 0.
    EXPECT_EQ(f.st.bufferSizes, (std::vector<int>{38400, 384, 0}));
}

TEST(AudioPlayer, SuspendStopsClocksAndOutputOnce) {
    fixture f;
    // Opens the output first, so that suspend and resume have a connection to act on and the fake
    // can count them.
    ASSERT_TRUE(f.hooks.tick());
    auto p = f.ctx->NewPlayerFromBytes(silence(4096));
    p.Play();
    ASSERT_TRUE(f.hooks.suspend());
    ASSERT_TRUE(f.hooks.resume());
    EXPECT_EQ(f.st.suspends, 1);
    EXPECT_EQ(f.st.resumes, 1);
}

// The whole chain over the real output module (SDL's dummy device here):
// a 100 ms player plays to its end in real time and its position moves.
TEST(AudioPlayer, RealOutputThroughNewContextWithDevice) {
    auto ctx = NewContextWithDevice(48000, "default");
    auto p = ctx->NewPlayerFromBytes(silence(48000 / 10 * 4));  // 100 ms
    p.Play();
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_TRUE(pollUntil([&] { return ctx->IsReady(); }));
    EXPECT_TRUE(pollUntil([&] { return p.Position() > 0ns; }));
    EXPECT_TRUE(pollUntil([&] { return !p.IsPlaying(); }));
    // A last tick shows that playing to the end left no error in the context.
    ASSERT_TRUE(ctx->tick());
}

}  // namespace
}  // namespace drovik::audio
