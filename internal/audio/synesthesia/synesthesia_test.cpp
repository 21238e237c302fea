/*
 * Checks the path from song bytes through decoding and analysis to the level and its waves. Most
 * input is WAV data synthesised in memory, so lengths, pitches and error texts are known in
 * advance; an MP3 fixture covers the full chain. Seeded random sources make generated levels
 * comparable between runs. Many error messages are compared word for word, so rewording one means
 * updating the expectation here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "internal/audio/synesthesia/analyze.hpp"
#include "internal/audio/synesthesia/decode.hpp"
#include "internal/audio/synesthesia/level.hpp"
#include "internal/data/rng.hpp"

namespace hw::synesthesia {
namespace {

constexpr double pi = 3.14159265358979323846;

std::vector<std::byte> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> c((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::byte> out(c.size());
    std::memcpy(out.data(), c.data(), c.size());
    return out;
}

// A 16-bit stereo WAV file of f(t).
std::vector<std::byte> wav(int rate, size_t frames, const std::function<double(double)>& f) {
    std::vector<std::byte> out(44 + frames * 4);
    // Writes the low n bytes of v, lowest first, as WAV requires whatever the host's byte order.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out[at + size_t(i)] = std::byte(uint8_t(v >> (8 * i)));
    };
    std::memcpy(out.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file, so the 44-byte header counts as 36.
    put(4, uint32_t(36 + frames * 4), 4);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    // A 16-byte format chunk: PCM, two channels, the sample rate and the bytes per second at 4
    // bytes per frame.
    put(16, 16, 4), put(20, 1, 2), put(22, 2, 2), put(24, uint32_t(rate), 4), put(28, uint32_t(rate * 4), 4);
    put(32, 4, 2), put(34, 16, 2);
    std::memcpy(out.data() + 36, "data", 4);
    put(40, uint32_t(frames * 4), 4);
    for (size_t i = 0; i < frames; ++i) {
        // f has to stay within -1 to 1, or the scaled value no longer fits 16 bits. Going through
        // int16_t keeps the two's complement bits of negative samples.
        auto s = uint16_t(int16_t(std::lround(32767 * f(double(i) / rate))));
        put(44 + i * 4, s, 2), put(46 + i * 4, s, 2);
    }
    return out;
}

// Repeatable random source: two objects with the same seed give the same draws as long as they are
// called in the same order.
class testRandom final : public data::RandomSource {
public:
    explicit testRandom(uint64_t seed) : r{seed} {}
    int64_t Intn(int64_t n) override { return r.Intn(n); }
    // A double holds 53 bits exactly, so the quotient loses nothing and stays below 1.
    double Float64() override { return double(r.Intn(int64_t(1) << 53)) / double(int64_t(1) << 53); }
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override { r.Shuffle(n, swap); }
    data::seededRNG r;
};

// Battlefields of one, two and three routes.
std::vector<LevelTemplate> templates() {
    std::vector<LevelTemplate> out;
    for (int paths = 1; paths <= 3; ++paths) {
        LevelTemplate t;
        t.Name = "t" + std::to_string(paths);
        t.NumPaths = paths;
        // The route count is captured by value, because the generator runs after the loop has
        // ended. IDs 901 to 903 show which template was picked, and one draw per route makes the
        // paths depend on the random sequence too.
        t.Generator = [paths](data::RandomSource& r) {
            data::LevelDef l;
            l.ID = 900 + paths;
            for (int i = 0; i < paths; ++i)
                l.Paths.push_back({{{0, double(100 * i + r.Intn(50))}, {1000, 300}}});
            l.CorePosition = {1000, 300};
            return l;
        };
        out.push_back(std::move(t));
    }
    return out;
}

TEST(SongLevel, FromAFixtureSongTwiceTheSame) {
    // 24 s of our own music, encoded at 44.1 kHz: the PCM is brought to
    // 48 kHz first, so the duration is the true length.
    auto loaded = ReadSongFile((std::filesystem::path(SYNESTHESIA_TESTDATA) / "song.mp3").string());
    ASSERT_TRUE(loaded);
    const auto& song = *loaded;
    EXPECT_FALSE(ReadSongFile("/nonexistent/song.mp3"));
    auto tpl = templates();
    // Two sources with equal seeds; sharing one would let the first build advance the state seen
    // by the second.
    testRandom r1(42), r2(42);
    auto a = BuildSongLevel(Background(), song, "song.mp3", tpl, r1);
    ASSERT_TRUE(a) << a.error().Message();
    auto b = BuildSongLevel(Background(), song, "song.mp3", tpl, r2);
    ASSERT_TRUE(b);
    EXPECT_NEAR(a->Profile.Duration, 24.0, 0.1);
    EXPECT_EQ(a->Profile.PCMData.size() % 4, 0u);
    EXPECT_FALSE(a->Profile.Sections.empty());
    EXPECT_NEAR(a->Profile.BPM, 100, 5);
    EXPECT_EQ(a->Profile.Key, b->Profile.Key);
    EXPECT_EQ(a->Level.Name, "Synesthesia");
    EXPECT_EQ(a->Level.StartingLives, 20);
    EXPECT_FALSE(a->Level.Paths.empty());
    // 24 / 25 is cut to 0 waves and raised to the minimum of 3.
    EXPECT_EQ(a->Waves.size(), 3u);
    EXPECT_EQ(a->Level.ID, b->Level.ID);
    EXPECT_EQ(a->Level.Paths, b->Level.Paths);
    EXPECT_EQ(a->Level.StartingCurrency, b->Level.StartingCurrency);
    EXPECT_EQ(a->Level.DifficultyMult, b->Level.DifficultyMult);
    EXPECT_EQ(a->Waves, b->Waves);
    EXPECT_EQ(a->Profile.Sections, b->Profile.Sections);
    for (const auto& w : a->Waves)
        for (const auto& g : w.Spawns) EXPECT_GE(g.Count, 1);
}

TEST(Decode, ExtensionsAndFormats) {
    struct Case {
        const char* path;
        bool supported;
    };
    // The dot in the folder name music.d must not be taken for an extension, even with backslashes
    // as separators.
    const Case cases[] = {{"Song.MP3", true}, {"a.flac", true}, {"b.m4a", true}, {"c.aac", true},
                          {"song.mp4", false}, {"C:\\music.d\\song", false}, {"noext", false}};
    for (const auto& c : cases) EXPECT_EQ(IsSupportedFile(c.path), c.supported) << c.path;
    auto r = DecodeAudioContext(Background(), std::vector<std::byte>(8), "C:\\music.d\\song");
    ASSERT_FALSE(r);
    // The two spaces after the colon surround an empty extension.
    EXPECT_EQ(r.error().Message(), "unsupported audio format:  (supported: mp3, ogg, wav, flac, m4a)");
    auto bad = DecodeAudioContext(Background(), std::vector<std::byte>(8), "music/x.wav");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "wav decode: wav: invalid header");
}

// The engine's decoders: a 24-bit WAV and an MP3 with a damaged frame are
// refused with the decoder's reason, not decoded.
TEST(Decode, WideAndDamagedFilesAreRefused) {
    // A 24-bit WAV at 48 kHz: one second of 0x123456 in both channels.
    auto w = wav(48000, 48000, [](double) { return 0.0; });
    // Three bytes per sample and two channels make 6 bytes per frame, after the same 44-byte
    // header.
    std::vector<std::byte> wide(44 + 48000 * 6);
    std::memcpy(wide.data(), w.data(), 44);
    auto put = [](std::vector<std::byte>& f, size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + size_t(i)] = std::byte(uint8_t(v >> (8 * i)));
    };
    // The copied header describes 16-bit data, so the file size, byte rate, frame size (6) and bit
    // depth (24) are rewritten. Left alone, they would hide the wide samples from the decoder.
    put(wide, 4, uint32_t(36 + 48000 * 6), 4), put(wide, 28, 48000 * 6, 4), put(wide, 32, 6, 2), put(wide, 34, 24, 2);
    put(wide, 40, 48000 * 6, 4);
    for (size_t i = 0; i < 48000 * 2; ++i) put(wide, 44 + i * 3, 0x123456, 3);
    auto d = DecodeAudioContext(Background(), wide, "deep.wav");
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().Message(), "wav decode: wav: bits per sample must be 8 or 16 but was 24");

    // A sample rate past int: refused, not a crash.
    auto huge = wav(48000, 48000, [](double) { return 0.1; });
    // Offset 24 is the sample rate field; the value is one above the largest signed 32-bit
    // integer.
    put(huge, 24, 0x80000000u, 4);
    auto p = AnalyzeContext(Background(), huge, "huge.wav");
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().Message(), "decode audio: wav decode: wav: invalid header: sample rate 2147483648 is out of range");

    // An MP3 with a frame damaged in the middle.
    auto mp3 = readFile(std::filesystem::path(SYNESTHESIA_TESTDATA) / "song.mp3");
    ASSERT_GT(mp3.size(), 40000u);
    // Decoding the untouched file first shows that the later failure comes from the changed bits
    // alone.
    auto whole = DecodeAudioContext(Background(), mp3, "song.mp3");
    ASSERT_TRUE(whole) << whole.error().Message();
    // The search starts at the middle and relies on a frame header following it. The mask 0xe6
    // keeps the last three sync bits and the two layer bits; 0xe2 means sync set and layer code 1.
    size_t at = mp3.size() / 2;
    while (!(mp3[at] == std::byte{0xff} && (int(mp3[at + 1]) & 0xe6) == 0xe2)) at++;  // a Layer III header
    mp3[at + 1] |= std::byte{0x06};  // now Layer I
    auto damaged = DecodeAudioContext(Background(), mp3, "song.mp3");
    ASSERT_FALSE(damaged) << damaged->Length << " of " << whole->Length;
    // The numbers in the message are raw layer codes: 1 stands for Layer III, and 3 is what
    // setting both bits produced.
    EXPECT_EQ(damaged.error().Message(), "mp3 read: mp3: only layer3 (want 1; got 3) is supported");
}

TEST(Decode, ResamplesWAVTo48k) {
    auto w = wav(44100, 44100, [](double t) { return 0.5 * std::sin(2 * pi * 440 * t); });
    auto d = DecodeAudioContext(Background(), w, "a.wav");
    ASSERT_TRUE(d) << d.error().Message();
    // One second stays one second: 44100 input frames become 48000 frames of 4 bytes.
    EXPECT_EQ(d->Length, 48000 * 4);
    EXPECT_EQ(d->SampleRate, 48000);
}

TEST(Decode, Cancellation) {
    CancelContext c;
    // Cancelled before any decoding starts. The same WAV bytes are passed under every extension,
    // so cancellation has to be reported ahead of a complaint about the wrong format.
    c.Cancel();
    auto w = wav(48000, 48000, [](double) { return 0.0; });
    for (const char* path : {"a.wav", "a.mp3", "a.flac", "a.m4a"}) {
        auto d = DecodeAudioContext(c, w, path);
        ASSERT_FALSE(d);
        EXPECT_TRUE(d.error().Is(ErrCanceled())) << path;
    }
    auto p = AnalyzeContext(c, w, "a.wav");
    ASSERT_FALSE(p);
    EXPECT_TRUE(p.error().Is(ErrCanceled()));
}

TEST(Analyze, Errors) {
    struct Case {
        const char* name;
        std::vector<std::byte> data;
        const char* want;
    };
    // At 4 bytes per frame, 5120 frames are exactly the 20480 bytes required, so that case passes
    // the length check and fails on the window count instead. 5000 frames are only 20000 bytes and
    // fail earlier.
    const Case cases[] = {
        {"empty", {}, "empty audio data"},
        {"six windows", wav(48000, 5120, [](double) { return 0.1; }), "not enough audio data (6 samples)"},
        {"too short", wav(48000, 5000, [](double) { return 0.1; }), "audio too short (need at least 20480 bytes, got 20000)"},
        {"bad file", std::vector<std::byte>(50), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = AnalyzeContext(Background(), c.data, "s.wav");
        ASSERT_FALSE(p);
        // A null text means that only the prefix is compared, leaving the decoder's own reason
        // open.
        if (c.want)
            EXPECT_EQ(p.error().Message(), c.want);
        else
            EXPECT_EQ(p.error().Message().rfind("decode audio: wav decode: ", 0), 0u);
    }
}

TEST(Analyze, EvenSplitForAFlatEnvelope) {
    struct Case {
        size_t n;
        double duration;
        size_t want;
    };
    // At 60 samples a second, 3000 samples last 50 s and 7200 last 120 s. A constant envelope has
    // no change to cut at, so the number of sections can depend only on length.
    for (const Case c : {Case{3000, 50, 3}, Case{7200, 120, 4}}) {
        std::vector<energySample> e(c.n);
        for (size_t i = 0; i < c.n; ++i) e[i] = {double(i) / 60, 0.5, 0.5, 0.5, 0.5, false};
        auto s = segmentSections(e, c.duration);
        ASSERT_EQ(s.size(), c.want);
        // The last section must end at the given duration, not at the last sample's time, which is
        // 2999 / 60 = 49.98 s in the first case.
        EXPECT_EQ(s.back().EndTime, c.duration);
        EXPECT_DOUBLE_EQ(s[0].AvgEnergy, 0.5);
    }
}

TEST(SongKey, ChromagramOfAChord) {
    // C major triad in the mix: C major, ahead of A minor and E minor.
    std::vector<std::byte> pcm;
    {
        // The notes are C4, C5, E4 and G4. C sounds in two octaves and outweighs the rest, which
        // makes it the root. The amplitudes add up to 0.95, so the mix cannot exceed the 16-bit
        // range.
        auto w = wav(48000, 48000 * 2, [](double t) {
            return 0.3 * std::sin(2 * pi * 261.63 * t) + 0.3 * std::sin(2 * pi * 523.25 * t) +
                   0.15 * std::sin(2 * pi * 329.63 * t) + 0.2 * std::sin(2 * pi * 392.0 * t);
        });
        // The chromagram takes bare PCM, so the 44 header bytes are cut off; otherwise they would
        // be read as samples.
        pcm.assign(w.begin() + 44, w.end());
    }
    auto c = newKeyChromagramContext(Background(), pcm);
    ASSERT_TRUE(c);
    auto k = detectKeyFromChromagram(*c);
    EXPECT_EQ(k.root, 0);
    EXPECT_FALSE(k.minor);
    EXPECT_GT(k.confidence, 0.5);

    // An empty chromagram also reports root 0 and major, so only the zero confidence tells it from
    // a real C major.
    auto zero = detectKeyFromChromagram(Chroma{});
    EXPECT_EQ(zero.root, 0);
    EXPECT_FALSE(zero.minor);
    EXPECT_EQ(zero.confidence, 0);
}

TEST(SongKey, Choice) {
    Chroma dMajor{};
    // Pitch classes count up from C = 0, so these seven are D, E, F sharp, G, A, B and C sharp:
    // the D major scale.
    for (int p : {2, 4, 6, 7, 9, 11, 1}) dMajor[size_t(p)] = 1;
    struct Case {
        const char* name;
        keyEstimate a, b;
        size_t grid;
        keyEstimate want;
    };
    // The first two cases keep a: confidence 0.2 is too weak for b, and even 0.9 does not help on
    // a grid of 7. In the next two b wins, with the same root or one a semitone away. The last
    // expects seven ones divided by their sum plus a tiny term, so its confidence comes from the
    // chromagram and not from either estimate.
    const Case cases[] = {
        {"weak bass", {0, false, 0.4}, {5, true, 0.2}, 20, {0, false, 0.4}},
        {"short grid", {0, false, 0.4}, {5, true, 0.9}, 7, {0, false, 0.4}},
        {"same root", {9, false, 0.4}, {9, true, 0.6}, 20, {9, true, 0.6}},
        {"semitone", {0, false, 0.4}, {1, false, 0.5}, 20, {1, false, 0.5}},
        // D and A share six major scales; D major's holds the whole chromagram.
        {"parent", {2, false, 0.5}, {9, true, 0.4}, 20, {2, false, 7 / (7 + 1e-10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = chooseSongKey(c.a, c.b, c.grid, dMajor);
        EXPECT_EQ(k.root, c.want.root);
        EXPECT_EQ(k.minor, c.want.minor);
        EXPECT_DOUBLE_EQ(k.confidence, c.want.confidence);
    }
    // Tempos of 29.9 and 250.1 must give a successful but empty result; the arrow would be invalid
    // on an error.
    EXPECT_TRUE(collectBeatTimesContext(Background(), std::vector<rawSample>(100), 29.9)->empty());
    EXPECT_TRUE(collectBeatTimesContext(Background(), std::vector<rawSample>(100), 250.1)->empty());
}

TEST(Waves, SectionsToWaves) {
    SongProfile p;
    testRandom r(1);
    SongSection plain;
    // Exactly 0.5 does not pass the "above 0.5" tests, so no tank, fast, flying or shielded group
    // appears.
    plain.AvgEnergy = 0.5, plain.AvgBass = plain.AvgMid = plain.AvgTreble = 0.5;
    // Wave number 1 also rules out the random commander and mender, which keeps the spawn list
    // exact.
    auto w = sectionToWave(plain, 1, p, r);
    ASSERT_EQ(w.Spawns.size(), 1u);
    // 20 * 0.5 + 5 gives 15 enemies, and the bonus is 15 / 2 + 10 = 17.
    EXPECT_EQ(w.Spawns[0], (data::WaveSpawn{"basic", 15, 0.8, 0}));
    EXPECT_EQ(w.BonusCurrency, 17);

    SongSection build = plain;
    build.IsBuildup = true;
    w = sectionToWave(build, 1, p, r);
    ASSERT_EQ(w.Spawns.size(), 2u);
    // Half of 15 rounds down to 7 swarm enemies. The remaining 8 start one second later and set
    // the bonus to 8 / 2 + 10 = 14.
    EXPECT_EQ(w.Spawns[0], (data::WaveSpawn{"swarm", 7, 0.3, 0}));
    EXPECT_EQ(w.Spawns[1], (data::WaveSpawn{"basic", 8, 0.8, 1}));
    EXPECT_EQ(w.BonusCurrency, 14);

    struct Case {
        double duration;
        size_t waves;
    };
    // The profile has no sections yet, so these waves are all built from the fallback section.
    for (const Case c : {Case{60, 3}, Case{300, 12}, Case{600, 20}, Case{10, 3}}) {
        p.Duration = c.duration;
        EXPECT_EQ(GenerateWaves(p, r).size(), c.waves) << c.duration;
    }
    // A drop in the eighth wave: the boss count scales to 2.
    SongSection drop = plain;
    drop.IsDrop = true;
    // One section spans the whole song, so every wave is a drop. The eighth has index 7: 1 + 0.15
    // * 7 = 2.05, cut to 2.
    drop.StartTime = 0, drop.EndTime = 300;
    p.Duration = 300;
    p.Sections = {drop};
    auto waves = GenerateWaves(p, r);
    // The boss group is added before any other, so it sits at index 0.
    EXPECT_EQ(waves[7].Spawns[0], (data::WaveSpawn{"boss", 2, 0, 0}));
}

TEST(Waves, LevelFromEnergyAndTempo) {
    SongProfile p;
    p.OverallEnergy = 0.5;
    // With 120 BPM, four sections and a variance of 0.1, selection reaches the branch that pools
    // one- and two-route templates.
    p.BPM = 120;
    p.EnergyVariance = 0.1;
    p.Sections.resize(4);
    auto tpl = templates();
    // The pick is random, so many seeds are tried; a single one could miss a three-route template
    // that had slipped into the pool.
    for (uint64_t seed = 1; seed < 40; ++seed) {
        testRandom r(seed);
        auto l = GenerateLevel(p, tpl, r);
        ASSERT_TRUE(l);
        // 1 + 3 * 0.5 = 2.5, and the currency is 200 - 50 = 150.
        EXPECT_DOUBLE_EQ(l->DifficultyMult, 2.5);
        EXPECT_EQ(l->StartingCurrency, 150);
        EXPECT_EQ(l->StartingLives, 20);
        EXPECT_LE(l->Paths.size(), 2u);  // single- and two-route templates only
    }
    testRandom r(1);
    // An empty table gives no level at all, which BuildSongLevel turns into an error.
    EXPECT_FALSE(GenerateLevel(p, {}, r));
}

}  // namespace
}  // namespace hw::synesthesia
