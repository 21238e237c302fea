#include "fork/tamsel/internal/mux/mux.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"

namespace tamsel::mux {
namespace {

// Serves bytes in chunks of at most `chunk`, optionally with the end of
// stream together with the last bytes, or failing after `failAfter` bytes.
class chunkSource : public Reader {
public:
    explicit chunkSource(std::vector<std::byte> d, size_t chunk = 1 << 30) : data(std::move(d)), chunk(chunk) {}
    ReadResult Read(std::span<std::byte> p) override {
        if (failAfter >= 0 && pos >= static_cast<size_t>(failAfter)) return ReadFail(hw::Error("source broke"));
        size_t n = std::min({p.size(), data.size() - pos, chunk});
        if (n > 0) std::memcpy(p.data(), data.data() + pos, n);
        pos += n;
        if (pos == data.size()) return ReadEOF(n);
        return ReadOK(n);
    }
    std::vector<std::byte> data;
    size_t chunk;
    size_t pos = 0;
    long failAfter = -1;
};

class seekSource : public chunkSource, public Seeker {
public:
    using chunkSource::chunkSource;
    hw::Result<int64_t> Seek(int64_t off, int whence) override {
        pos = static_cast<size_t>(whence == SeekStart ? off : static_cast<int64_t>(pos) + off);
        return static_cast<int64_t>(pos);
    }
};

std::vector<std::byte> floats(std::vector<float> v) {
    std::vector<std::byte> b(v.size() * 4);
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

std::vector<std::byte> constFloats(size_t n, float x) { return floats(std::vector<float>(n, x)); }
std::vector<std::byte> ramp8() { return floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}); }

TEST(Mux, ConvertsEachFormat) {
    struct Case {
        const char* name;
        Format f;
        std::vector<uint8_t> bytes;
        std::vector<float> want;
    };
    const Case cases[] = {
        {"uint8", FormatUint8, {0, 128, 255, 128}, {-1.0f, 0.0f, 0.9921875f, 0.0f}},
        {"int16", FormatInt16, {0x00, 0x80, 0xff, 0x7f}, {-1.0f, 0.999969482421875f}},
        {"float32", FormatFloat32, {0, 0, 0, 0x3f, 0, 0, 0, 0xbf}, {0.5f, -0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mux m(48000, 2, c.f);
        std::vector<std::byte> b(c.bytes.size());
        std::memcpy(b.data(), c.bytes.data(), b.size());
        auto p = NewPlayer(m, std::make_shared<chunkSource>(b));
        p.Play();
        std::vector<float> out(c.want.size() + 2, 7.0f);
        m.ReadFloat32s(out);
        for (size_t i = 0; i < c.want.size(); i++) EXPECT_FLOAT_EQ(out[i], c.want[i]) << i;
        // The rest of a block longer than the data gets nothing from it.
        EXPECT_EQ(out[c.want.size()], 0.0f);
        EXPECT_FALSE(p.IsPlaying());  // drained after the end of stream
    }
}

TEST(Mux, EmptySourceRegistersButStaysPaused) {
    Mux m(48000, 2, FormatFloat32);
    auto p = NewPlayer(m, std::make_shared<chunkSource>(std::vector<std::byte>{}));
    p.Play();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(p.BufferedSize(), 0);
}

TEST(Mux, VolumeRampsAcrossOneBlock) {
    Mux m(48000, 2, FormatFloat32);
    auto p = NewPlayer(m, std::make_shared<chunkSource>(constFloats(64, 1.0f)));
    p.SetVolume(0.5);  // paused: takes effect at once
    p.Play();
    std::vector<float> out(8);
    m.ReadFloat32s(out);
    for (float x : out) EXPECT_FLOAT_EQ(x, 0.5f);
    p.SetVolume(1.0);
    m.ReadFloat32s(out);  // 4 frames: gains 0.5, 0.625, 0.75, 0.875
    for (int k = 0; k < 4; k++) {
        EXPECT_FLOAT_EQ(out[2 * k], 0.5f + 0.125f * k);
        EXPECT_FLOAT_EQ(out[2 * k + 1], 0.5f + 0.125f * k);
    }
    m.ReadFloat32s(out);
    for (float x : out) EXPECT_FLOAT_EQ(x, 1.0f);
}

// The read-ahead is consumed and refilled around its end many times, with
// odd blocks and a buffer that is no whole number of frames: every sample
// comes out once, in order, at its frame's gain on a ramp.
TEST(Mux, ReadAheadKeepsOrderAcrossItsWrap) {
    constexpr size_t block = 7;  // frames
    std::vector<float> src(block * 2 * 300);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<float>(i + 1) / 8192.0f;
    for (bool reusable : {false, true}) {
        SCOPED_TRACE(reusable ? "reusable" : "stream");
        Mux m(48000, 2, FormatFloat32);
        auto p = NewPlayer(m, std::make_shared<chunkSource>(floats(src), 36));
        p.SetBufferSize(100);
        if (reusable) p.SetReusable(true);
        p.Play();
        std::vector<float> out(block * 2);
        float pv = 1.0f;
        size_t at = 0;
        for (size_t b = 0; at < src.size(); ++b) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (p.IsPlaying() && p.BufferedSize() < static_cast<int64_t>(out.size() * 4) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            ASSERT_TRUE(p.IsPlaying());
            const float v = b % 3 == 0 ? 0.5f : 1.0f;
            p.SetVolume(v);
            m.ReadFloat32s(out);
            for (size_t i = 0; i < out.size(); ++i, ++at) {
                const float r = static_cast<float>(i / 2) / static_cast<float>(block);
                const float g = v == pv ? v : r * v + (1 - r) * pv;
                ASSERT_FLOAT_EQ(out[i], src[at] * g) << "block " << b << " sample " << i;
            }
            pv = v;
        }
        EXPECT_FALSE(p.IsPlaying());
    }
}

// A ramp gives each frame exactly its gain, r * v + (1 - r) * pv with r the
// frame over the block's frames, in blocks long enough for whole runs of
// frames, for each channel count and across a wrap that splits a frame.
TEST(Mux, RampGivesEachFrameItsExactGain) {
    struct Case {
        int channels;
        size_t block;  // frames
    };
    for (const Case& c : {Case{1, 300}, Case{2, 300}, Case{3, 100}, Case{2, 33}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.block << " frames");
        const size_t ch = static_cast<size_t>(c.channels);
        std::vector<float> src(c.block * ch * 12);
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<float>(i % 977 + 1) / 1024.0f;
        Mux m(48000, c.channels, FormatFloat32);
        auto p = NewPlayer(m, std::make_shared<chunkSource>(floats(src), 1000));
        // Half a sample past whole frames, so the wrap falls inside one.
        p.SetBufferSize(static_cast<int>(c.block * ch * 4 * 2 + 4));
        p.SetReusable(true);
        p.Play();
        std::vector<float> out(c.block * ch);
        float pv = 1.0f;
        size_t at = 0;
        for (size_t b = 0; at < src.size(); ++b) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (p.IsPlaying() && p.BufferedSize() < static_cast<int64_t>(out.size() * 4) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            ASSERT_TRUE(p.IsPlaying());
            const float v = b % 3 == 0 ? 0.25f : 0.875f;
            p.SetVolume(v);
            m.ReadFloat32s(out);
            for (size_t i = 0; i < out.size(); ++i, ++at) {
                const float r = static_cast<float>(i / ch) / static_cast<float>(c.block);
                const float g = v == pv ? v : r * v + (1 - r) * pv;
                ASSERT_EQ(out[i], src[at] * g) << "block " << b << " sample " << i;
            }
            pv = v;
        }
    }
}

TEST(Mux, SumPassesUnclamped) {
    Mux m(48000, 2, FormatFloat32);
    auto a = NewPlayer(m, std::make_shared<chunkSource>(constFloats(8, 1.0f)));
    auto b = NewPlayer(m, std::make_shared<chunkSource>(constFloats(8, 1.0f)));
    auto c = NewPlayer(m, std::make_shared<chunkSource>(constFloats(8, -0.75f)));
    a.Play();
    b.Play();
    std::vector<float> out(4);
    m.ReadFloat32s(out);
    for (float x : out) EXPECT_EQ(x, 2.0f);
    c.Play();
    a.Pause();
    b.Pause();
    m.ReadFloat32s(out);
    for (float x : out) EXPECT_EQ(x, -0.75f);
}

// A source whose seek holds the player until the mix has begun its block.
class gatedSeekSource : public seekSource {
public:
    using seekSource::seekSource;
    hw::Result<int64_t> Seek(int64_t off, int whence) override {
        entered.store(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The mix zeroes its whole block before it visits a player.
        while (std::atomic_ref<float>(*watch).load() != 0.0f && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return seekSource::Seek(off, whence);
    }
    std::atomic<bool> entered{false};
    float* watch = nullptr;
};

// A player held by another thread when the block is mixed is waited for, so
// it does not drop out of that block.
TEST(Mux, ABusyPlayerIsWaitedFor) {
    Mux m(48000, 2, FormatFloat32);
    auto src = std::make_shared<gatedSeekSource>(ramp8());
    std::vector<float> out(4, 9.0f);
    src->watch = &out.back();
    auto p = NewPlayer(m, src);
    p.SetBufferSize(16);
    p.SetReusable(true);  // its seek runs with the player held
    p.Play();
    std::thread seeker([&] { (void)p.Seek(16, SeekStart); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!src->entered.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    m.ReadFloat32s(out);
    seeker.join();
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f}));
}

// A seek runs the source's own seek with the player held: every release of
// the lock publishes, so while the source seeks the published state is still
// the one from before the seek.
TEST(Mux, SeekHoldsThePlayerAcrossTheSourceSeek) {
    class watching : public seekSource {
    public:
        using seekSource::seekSource;
        hw::Result<int64_t> Seek(int64_t off, int whence) override {
            sawPlaying = player->IsPlaying();
            sawBuffered = player->BufferedSize();
            return seekSource::Seek(off, whence);
        }
        Player* player = nullptr;
        bool sawPlaying = false;
        int64_t sawBuffered = -1;
    };
    Mux m(48000, 2, FormatFloat32);
    auto src = std::make_shared<watching>(ramp8());
    auto p = NewPlayer(m, src);
    src->player = &p;
    p.Play();
    ASSERT_EQ(*p.Seek(16, SeekStart), 16);
    EXPECT_TRUE(src->sawPlaying);
    EXPECT_EQ(src->sawBuffered, 32);
    std::vector<float> out(2);
    m.ReadFloat32s(out);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.6f}));
}

// The feed offers a read to every player, also one whose source has ended: a
// source that has more by then is read again.
TEST(Mux, AnEndedPlayerIsReadAgain) {
    class growing : public Reader {
    public:
        ReadResult Read(std::span<std::byte> p) override {
            std::lock_guard lk(mu);
            const size_t n = std::min(p.size(), data.size() - pos);
            if (n > 0) std::memcpy(p.data(), data.data() + pos, n);
            pos += n;
            return pos == data.size() ? ReadEOF(n) : ReadOK(n);
        }
        void Add(const std::vector<std::byte>& more) {
            std::lock_guard lk(mu);
            data.insert(data.end(), more.begin(), more.end());
        }
        std::mutex mu;
        std::vector<std::byte> data;
        size_t pos = 0;
    };
    struct endless : Reader {
        std::atomic<int> reads{0};
        ReadResult Read(std::span<std::byte> p) override {
            const size_t n = std::min<size_t>(p.size(), 64);
            std::memset(p.data(), 0, n);
            ++reads;
            return ReadOK(n);
        }
    };
    Mux m(48000, 2, FormatFloat32);
    auto ended = std::make_shared<growing>();
    ended->Add(constFloats(4, 0.5f));
    auto a = NewPlayer(m, ended);
    a.Play();  // the whole source and its end in the buffer
    std::vector<float> out(16);
    m.ReadFloat32s(out);
    ASSERT_FALSE(a.IsPlaying());  // drained after the end
    ended->Add(constFloats(8, 0.25f));

    auto wanting = std::make_shared<endless>();
    auto b = NewPlayer(m, wanting);
    b.SetBufferSize(4096);
    b.Play();  // primed to the target: b wants data only after a block
    const int before = wanting->reads.load();
    m.ReadFloat32s(out);  // takes from b, waking the feed
    // One pass reads the players in registration order, a before b.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wanting->reads.load() == before && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(wanting->reads.load(), before);
    EXPECT_EQ(a.BufferedSize(), 32);
    EXPECT_FALSE(a.IsPlaying());
    (void)b.Close();
}

TEST(Mux, SeekWithoutSeekerKeepsPlayingFromReader) {
    Mux m(48000, 2, FormatFloat32);
    auto src = std::make_shared<chunkSource>(ramp8(), 8);  // 2 floats per read
    auto p = NewPlayer(m, src);
    p.SetBufferSize(8);
    p.Play();
    auto r = p.Seek(0, SeekStart);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "mux: the source must be seekable");
    EXPECT_TRUE(p.IsPlaying());
    std::vector<float> out(2);
    m.ReadFloat32s(out);
    EXPECT_EQ(out[0], 0.3f);  // the primed 1, 2 were dropped
}

TEST(Mux, SeekRestartsFromNewPosition) {
    Mux m(48000, 2, FormatFloat32);
    auto src = std::make_shared<seekSource>(ramp8());
    auto p = NewPlayer(m, src);
    p.Play();
    ASSERT_EQ(*p.Seek(16, SeekStart), 16);
    EXPECT_TRUE(p.IsPlaying());
    std::vector<float> out(2);
    m.ReadFloat32s(out);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.6f);
}

// The feed's wake-ups check each player without its lock: a block read
// right after one never finds a primed player held and skips it.
TEST(Mux, APrimedPlayerIsReadInEveryBlock) {
    Mux m(48000, 2, FormatFloat32);
    std::vector<float> ramp(4000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1) / 4096.0f;
    auto p = NewPlayer(m, std::make_shared<chunkSource>(floats(ramp)));
    p.Play();  // the whole source is in the buffer
    std::vector<float> out(2);
    int skipped = 0;
    // A skipped block consumes nothing: the next read gets the same pair.
    for (size_t i = 0; i < ramp.size() && skipped <= 100;) {
        m.ReadFloat32s(out);
        if (out[0] == ramp[i] && out[1] == ramp[i + 1]) {
            i += 2;
        } else {
            ++skipped;
        }
    }
    EXPECT_EQ(skipped, 0);
}

// Every block the driver reads wakes the feed: a player the block took from
// is refilled at once, the feed having no timer of its own.
TEST(Mux, EveryBlockWakesTheFeed) {
    struct counting : Reader {
        std::atomic<int> reads{0};
        // One block's worth a read, so each refill tops the buffer up exactly.
        ReadResult Read(std::span<std::byte> p) override {
            const size_t n = std::min<size_t>(p.size(), 64);
            std::memset(p.data(), 0, n);
            ++reads;
            return ReadOK(n);
        }
    };
    Mux m(48000, 2, FormatFloat32);
    auto src = std::make_shared<counting>();
    auto p = NewPlayer(m, src);
    p.SetBufferSize(4096);
    p.Play();  // primed to the target in this thread
    std::vector<float> out(16);  // 64 bytes: far from leaving the player short
    // Each block's refill is awaited before the next block, so no earlier
    // wake-up can answer for it.
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        const int before = src->reads.load();
        m.ReadFloat32s(out);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (src->reads.load() == before && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(src->reads.load(), before);
    }
    (void)p.Close();
}

// With no player that wants data the feed sleeps on the condition until a
// block or a registration wakes it: an idle mixer costs no wake-ups.
TEST(Mux, AnIdleFeedSleepsUntilWoken) {
    Mux m(48000, 2, FormatFloat32);
    auto p = NewPlayer(m, std::make_shared<chunkSource>(std::vector<std::byte>{}));
    p.Play();  // the empty source ends at once: registered, nothing to read
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    uint64_t before = m.FeedLooksForTesting();
    while (before == 0 && std::chrono::steady_clock::now() < settle) {
        std::this_thread::yield();
        before = m.FeedLooksForTesting();
    }
    ASSERT_GT(before, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // One look may still answer the registration.
    const uint64_t idle = m.FeedLooksForTesting();
    EXPECT_LE(idle, before + 1) << "the feed woke while nothing wanted data";
    std::vector<float> out(4);
    m.ReadFloat32s(out);  // a block wakes it for one more look
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m.FeedLooksForTesting() == idle && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    EXPECT_GT(m.FeedLooksForTesting(), idle);
}

TEST(Mux, SourceErrorClosesPlayer) {
    Mux m(48000, 2, FormatFloat32);
    auto src = std::make_shared<chunkSource>(constFloats(4096, 0.25f), 64);
    src->failAfter = 128;
    auto p = NewPlayer(m, src);
    p.Play();  // primes 128 bytes, then the source fails
    ASSERT_TRUE(p.Err());
    EXPECT_EQ(p.Err()->Message(), "source broke");
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(p.Close()->Message(), "source broke");
    EXPECT_EQ(p.Close()->Message(), "source broke");
    p.Play();
    EXPECT_FALSE(p.IsPlaying());
    std::vector<float> out(4);
    m.ReadFloat32s(out);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(Mux, DroppedHandleClosesPlayer) {
    Mux m(48000, 2, FormatFloat32);
    {
        auto p = NewPlayer(m, std::make_shared<chunkSource>(constFloats(64, 0.5f)));
        p.Play();
    }
    std::vector<float> out(4);
    m.ReadFloat32s(out);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(Mux, BufferSizesAndPool) {
    Mux m(44100, 2, FormatFloat32);
    auto src = std::make_shared<chunkSource>(constFloats(1 << 20, 0.0f));
    auto p = NewPlayer(m, src);
    p.SetBufferSize(100);
    p.SetBufferSize(0);
    p.Play();
    EXPECT_EQ(p.BufferedSize(), 176400);  // half a second at 44.1 kHz float stereo

    pool::ClearForTesting();
    pool::Buffer big;
    big.data.reset(new std::byte[1048577]);
    big.cap = 1048577;
    pool::Put(std::move(big));
    EXPECT_EQ(pool::SizeForTesting(), 0u);
    pool::Buffer edge;
    edge.data.reset(new std::byte[1048576]);
    edge.cap = 1048576;
    pool::Put(std::move(edge));
    EXPECT_EQ(pool::SizeForTesting(), 1u);
    pool::ClearForTesting();
}

// Sixteen pooled voices and two music players cross-fading and seeking for
// ten seconds of 48 kHz output, pulled block by block as a driver would:
// every playing player has its block buffered and nothing is allocated.
TEST(Mux, TenSecondsOfVoicesAndMusicWithoutAllocation) {
    constexpr int rate = 48000, block = 1024;  // frames per callback
    pool::ClearForTesting();
    Mux m(rate, 2, FormatFloat32);
    std::vector<std::shared_ptr<seekSource>> voiceSrc, musicSrc;
    std::vector<Player> voices, music;
    for (int i = 0; i < 16; i++) {
        voiceSrc.push_back(std::make_shared<seekSource>(constFloats(2 * rate * 2, 0.01f), 4096));
        voices.push_back(NewPlayer(m, voiceSrc.back()));
        voices.back().SetBufferSize(block * 8 * 4);
        voices.back().SetReusable(true);
    }
    for (int i = 0; i < 2; i++) {
        musicSrc.push_back(std::make_shared<seekSource>(constFloats(2 * rate * 20, 0.2f), 4608));
        music.push_back(NewPlayer(m, musicSrc.back()));
        music.back().SetBufferSize(rate * 8 / 5);
    }
    std::vector<float> out(block * 2);
    auto step = [&](int n) {
        // Real-time pacing stand-in: wait (bounded) until the feed thread has
        // refilled every playing player, then pull a block.
        for (int b = 0; b < n; b++) {
            for (auto* set : {&voices, &music})
                for (auto& p : *set) {
                    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                    while (p.IsPlaying() && p.BufferedSize() < block * 8 && std::chrono::steady_clock::now() < until)
                        std::this_thread::yield();
                }
            for (auto* set : {&voices, &music})
                for (auto& p : *set)
                    if (p.IsPlaying()) {
                        ASSERT_GE(p.BufferedSize(), block * 8) << "underrun";
                    }
            m.ReadFloat32s(out);
        }
    };
    // Warm up: every player started once, so all storage exists.
    for (auto& v : voices) v.Play();
    music[0].Play();
    music[1].Play();
    step(8);
    ASSERT_TRUE(music[0].Seek(0, SeekStart));
    ASSERT_TRUE(music[1].Seek(0, SeekStart));
    step(8);
    for (auto& v : voices) {
        v.Pause();
        ASSERT_TRUE(v.Seek(0, SeekStart));
    }
    hw::testing::AllocationCounter allocs(false), mine(true);
    const int blocks = rate * 10 / block;
    for (int b = 0; b < blocks; b++) {
        double t = static_cast<double>(b % 100) / 100.0;
        music[0].SetVolume(1.0 - t);  // cross-fade back and forth
        music[1].SetVolume(t);
        if (b % 50 == 49) {
            ASSERT_TRUE(music[b / 50 % 2].Seek(8 * rate * (b % 7), SeekStart));
        }
        auto& v = voices[b % 16];
        if (b % 3 == 0) {
            v.Pause();
            ASSERT_TRUE(v.Seek(0, SeekStart));
            v.Play();
        }
        step(1);
    }
    EXPECT_EQ(mine.Count(), 0u);
    EXPECT_EQ(allocs.Count(), 0u);
}

}  // namespace
}  // namespace tamsel::mux
