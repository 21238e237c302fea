/*
 * Runs the decoder over fixture files and checks its PCM, its seeking and its handling of bad
 * input. Samples are judged in three ways: against an external decoder within a small tolerance,
 * against this decoder's own straight read for seeks, junk and tags, and against pinned digests
 * for streams altered to use intensity stereo. decodeAll is the common path, and streamOnly hides
 * seeking to exercise plain streams. The last test counts allocations, so its setup has to finish
 * before the counter starts.
 */
#include "fork/mp3/mp3.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "internal/core/testing/alloc_counter.hpp"

namespace mp3 {
namespace {

std::string fixture(const std::string& name) { return std::string(MP3_TESTDATA) + "/" + name; }

// A missing file gives an empty vector, not an error.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The reference decoder's output for a fixture.
std::vector<int16_t> reference(const std::string& path) {
    // The options make the outputs comparable: two channels even for mono, and no trimming of
    // encoder padding or dropping of an info frame, which this decoder does not do either.
    std::string cmd = "mpg123 -q -s -e s16 --stereo --no-gapless --no-infoframe '" + path + "'";
    std::vector<int16_t> out;
    FILE* p = popen(cmd.c_str(), "r");
    // The empty result makes the caller's assertion fail with a message.
    if (p == nullptr) return out;
    int16_t buf[4096];
    size_t n;
    while ((n = fread(buf, 2, 4096, p)) > 0) out.insert(out.end(), buf, buf + n);
    pclose(p);
    return out;
}

std::vector<int16_t> decodeAll(Decoder& d) {
    std::vector<int16_t> out;
    std::vector<uint8_t> buf(5000);
    for (;;) {
        auto r = d.Read(buf);
        // The low byte comes first: 0x34, 0x12 is 0x1234. The buffer is larger than a frame's PCM,
        // so a call returns the rest of one frame and no sample is split between calls.
        for (size_t i = 0; i + 1 < r.N; i += 2) out.push_back(static_cast<int16_t>(buf[i] | (buf[i + 1] << 8)));
        if (r.Err) {
            // An ASSERT would not compile here, since it needs a function that returns void.
            EXPECT_TRUE(r.IsEOF()) << r.Err->Message();
            break;
        }
    }
    return out;
}

struct Diff {
    int maxAbs = 0;
    double rms = 0;
};

Diff compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from = 0) {
    Diff d;
    double sum = 0;
    // Covers the common length only, so callers check the sizes themselves.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = from; i < n; i++) {
        int e = std::abs(a[i] - b[i]);
        d.maxAbs = std::max(d.maxAbs, e);
        sum += static_cast<double>(e) * e;
    }
    // Guards against dividing by zero, and against the unsigned difference wrapping when from lies
    // past the end.
    d.rms = n > from ? std::sqrt(sum / static_cast<double>(n - from)) : 0;
    return d;
}

const char* const fixtures[] = {"joint48.mp3", "vbr48.mp3", "mono48.mp3", "crc48.mp3",
                                "mpeg2_24.mp3", "deep96.mp3", "nores48.mp3"};

TEST(Decoder, MatchesTheReferenceDecoder) {
#ifndef MP3_REFERENCE_DECODER
    // Returns from the test, so the loop below does not run without the reference decoder.
    GTEST_SKIP() << "no reference decoder on this platform";
#endif
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        auto data = readFile(fixture(name));
        ASSERT_FALSE(data.empty());
        auto want = reference(fixture(name));
        ASSERT_FALSE(want.empty()) << "mpg123 gave nothing";
        auto d = NewDecoder(std::make_shared<BytesReader>(data));
        ASSERT_TRUE(d) << d.error().Message();
        auto got = decodeAll(**d);
        // Length is in bytes, two for each sample.
        EXPECT_EQ(static_cast<int64_t>(got.size()) * 2, (*d)->Length());
        EXPECT_EQ(got.size(), want.size());
        auto diff = compare(got, want);
        // The peak limit allows for rounding differences, and the mean catches small errors spread
        // widely: samples all off by 2 pass the first check but fail the second.
        EXPECT_LE(diff.maxAbs, 3);
        EXPECT_LE(diff.rms, 1.2);
    }
}

TEST(Decoder, SeekToAnyFrameDecodesAsFromTheStart) {
    for (const char* name : {"joint48.mp3", "deep96.mp3", "mpeg2_24.mp3", "vbr48.mp3"}) {
        SCOPED_TRACE(name);
        auto data = readFile(fixture(name));
        auto full = NewDecoder(std::make_shared<BytesReader>(data));
        ASSERT_TRUE(full);
        auto all = decodeAll(**full);
        auto d = NewDecoder(std::make_shared<BytesReader>(data));
        ASSERT_TRUE(d);
        // MPEG-1 rates start at 32000 and give 1152 samples of 4 stereo bytes, 4608 in all; the
        // lower rates give one granule of 576, 2304 bytes.
        const int64_t frameBytes = (*d)->SampleRate() >= 32000 ? 4608 : 2304;
        const int64_t frames = (*d)->Length() / frameBytes;
        for (int64_t f : {int64_t{0}, int64_t{1}, int64_t{2}, frames / 3, frames / 2, frames - 1}) {
            // Eight bytes, or two stereo samples, into the frame, so the offset inside a frame is
            // tested as well.
            const int64_t target = f * frameBytes + 8;
            auto s = (*d)->Seek(target, SeekStart);
            ASSERT_TRUE(s) << s.error().Message();
            EXPECT_EQ(*s, target);
            auto rest = decodeAll(**d);
            // The length must be right even for frames 0 and 1, whose samples are not compared.
            ASSERT_EQ(rest.size(), all.size() - static_cast<size_t>(target / 2)) << "frame " << f;
            std::vector<int16_t> tail(all.begin() + target / 2, all.end());
            // The first frame after a seek to frame 0 or 1 has no full
            // reservoir in any decoder; from frame 2 on it must be exact.
            if (f >= 2) {
                EXPECT_EQ(compare(rest, tail).maxAbs, 0) << "frame " << f;
            }
        }
    }
}

// The fixture with every stereo frame's mode set to joint stereo with
// intensity coding (and mid/side when ms is set): the right channel's scale
// factors then read as intensity positions. No encoder wrote these, so the
// samples are pinned by digest, as the decoder gave them when it was checked
// by hand.
std::vector<uint8_t> withIntensity(std::vector<uint8_t> data, bool ms) {
    // The first row is for MPEG-2 and the second for MPEG-1, so the version bit of the header
    // picks the row.
    static constexpr int kbps[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static constexpr int rates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    for (size_t at = 0; at + 4 <= data.size();) {
        const uint32_t h = (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
                           (uint32_t{data[at + 2]} << 8) | data[at + 3];
        const int mpeg1 = (h >> 19) & 1, bitrate = (h >> 12) & 15, rate = (h >> 10) & 3;
        // Needs the 11 sync bits, MPEG-1 or MPEG-2, and table indexes in use; index 0 is free
        // format, whose length the table cannot give. Anything else moves the search on by one
        // byte.
        if ((h >> 21) != 0x7ff || ((h >> 19) & 3) < 2 || bitrate == 0 || bitrate == 15 || rate == 3) {
            at++;
            continue;
        }
        // Mode 3 is mono and stays as it is. Otherwise the low four bits are kept and the mode
        // bits replaced: 0x04 becomes 0x54, or 0x74 with mid/side.
        if ((data[at + 3] >> 6) != 3) data[at + 3] = static_cast<uint8_t>((data[at + 3] & 0x0f) | 0x40 | (ms ? 0x30 : 0x10));
        // Steps over the whole frame, so that bytes in its main data that resemble a header are
        // not changed. At 128 kbit/s and 48 kHz that is 144 * 128000 / 48000 = 384 bytes, plus the
        // padding byte.
        at += static_cast<size_t>((mpeg1 ? 144 : 72) * kbps[mpeg1][bitrate] * 1000 / rates[mpeg1][rate] + ((h >> 9) & 1));
    }
    return data;
}

TEST(Decoder, IntensityStereoDecodesToItsDigest) {
    struct Case {
        const char* name;
        bool ms;
        uint64_t digest;
    };
    for (const Case& c : {Case{"joint48.mp3", false, 0x3259748147f636f0}, Case{"joint48.mp3", true, 0xa391e23041f36d1e},
                          Case{"mpeg2_24.mp3", false, 0x28c26f1431f7f09e}, Case{"mpeg2_24.mp3", true, 0x1c0c537b7c97b671}}) {
        SCOPED_TRACE(std::string(c.name) + (c.ms ? " with mid/side" : ""));
        const auto data = withIntensity(readFile(fixture(c.name)), c.ms);
        auto d = NewDecoder(std::make_shared<BytesReader>(data));
        ASSERT_TRUE(d) << d.error().Message();
        const auto pcm = decodeAll(**d);
        uint64_t h = 1469598103934665603ull;  // FNV-1a over the samples' bytes
        for (int16_t v : pcm) {
            for (int b = 0; b < 2; b++) {
                // Takes the low byte first by shifting, so the digest does not depend on the
                // machine's byte order.
                h ^= static_cast<uint8_t>(static_cast<uint16_t>(v) >> (8 * b));
                h *= 1099511628211ull;
            }
        }
        // Tells a decode that stopped early apart from one with different samples.
        EXPECT_GT(pcm.size(), 40000u);
        EXPECT_EQ(h, c.digest) << std::hex << h;
    }
}

TEST(Decoder, SeekRulesAndTheirEdges) {
    auto data = readFile(fixture("joint48.mp3"));
    auto d = NewDecoder(std::make_shared<BytesReader>(data));
    ASSERT_TRUE(d);
    std::vector<uint8_t> b(100);
    ASSERT_EQ((*d)->Read(b).N, 100u);
    // A zero offset from the current position only asks where the decoder is, and the Read after
    // it carries on with the following bytes.
    EXPECT_EQ(*(*d)->Seek(0, SeekCurrent), 100);
    EXPECT_EQ((*d)->Read(b).N, 100u);
    // An unknown whence is refused before the position changes.
    auto bad = (*d)->Seek(0, 7);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "mp3: invalid whence");
    // There is no frame at the very end, so the seek reports EOF, yet the position has moved
    // there, as the last check shows.
    auto end = (*d)->Seek(0, SeekEnd);
    ASSERT_FALSE(end);
    EXPECT_TRUE(end.error().Is(ErrEOF()));
    EXPECT_EQ(*(*d)->Seek(0, SeekCurrent), (*d)->Length());
}

// Holds a seekable reader but derives from Reader alone, so the decoder's cast to Seeker finds
// nothing.
class streamOnly : public Reader {
public:
    explicit streamOnly(std::vector<uint8_t> d) : data(std::move(d)), r(data) {}
    IOResult Read(std::span<uint8_t> p) override { return r.Read(p); }
    // Declared ahead of r, which keeps a view of these bytes and so must be built after them.
    std::vector<uint8_t> data;
    BytesReader r;
};

TEST(Decoder, UnseekableInputHasNoLength) {
    auto d = NewDecoder(std::make_shared<streamOnly>(readFile(fixture("joint48.mp3"))));
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)->Length(), -1);
    EXPECT_EQ((*d)->SampleRate(), 48000);
    // Even a seek to the start is refused, as it would need the source to go back.
    auto s = (*d)->Seek(0, SeekStart);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().Message(), "mp3: the source must be seekable");
}

// Builds the 10-byte tag header; size is its four 7-bit bytes, which do not count the header.
std::vector<uint8_t> id3(const std::vector<uint8_t>& size) {
    std::vector<uint8_t> out = {'I', 'D', '3', 4, 0, 0};
    out.insert(out.end(), size.begin(), size.end());
    return out;
}

// Bad and odd inputs give a clear error (or the end) and never crash.
TEST(Decoder, HostileInputs) {
    const auto good = readFile(fixture("joint48.mp3"));
    auto mpeg25 = readFile(fixture("mpeg25_8.mp3"));
    std::vector<uint8_t> tagged = id3({0, 0, 2, 1});
    // The size bytes 2 and 1 mean 2 * 128 + 1 = 257 bytes of tag body.
    tagged.resize(10 + 257, 0);
    tagged.insert(tagged.end(), good.begin(), good.end());
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); i++) garbage[i] = static_cast<uint8_t>(i * 7919 + 13);
    std::vector<uint8_t> corrupt = good;
    // Starting at 600 leaves the first 384-byte frame whole, so the damage falls in later ones.
    for (size_t i = 600; i < corrupt.size(); i += 37) corrupt[i] ^= 0x5a;
    // Claims 2^28 - 1 bytes in front of only 1000, so skipping has to stop at the end of the
    // input.
    std::vector<uint8_t> hugeTag = id3({0x7f, 0x7f, 0x7f, 0x7f});
    hugeTag.insert(hugeTag.end(), good.begin(), good.begin() + 1000);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* newErr;  // nullptr: opens
    };
    const Case cases[] = {
        {"empty", {}, "EOF"},
        {"two bytes", {0xff, 0xfb}, "EOF"},
        {"three non-tag bytes", {1, 2, 3}, "EOF"},
        {"only a tag", id3({0, 0, 0, 0}), "EOF"},
        {"MPEG-2.5", mpeg25, "mp3: MPEG version 2.5 is not supported"},
        {"garbage", garbage, nullptr},
        {"huge tag size", hugeTag, "EOF"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 5000), nullptr},
        {"tagged", tagged, nullptr},
        {"corrupt bits", corrupt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = NewDecoder(std::make_shared<BytesReader>(c.data));
        if (c.newErr != nullptr && !d) {
            EXPECT_EQ(d.error().Message(), c.newErr);
            continue;
        }
        // A case without an expected error may still fail to open, provided that it says why.
        if (!d) {
            EXPECT_FALSE(d.error().Message().empty());
            continue;
        }
        EXPECT_EQ(c.newErr, nullptr) << "opened";
        // Read to the end; corrupt frames may report errors, which must not
        // stop later frames from being tried.
        std::vector<uint8_t> b(4096);
        // The limit ends the test even if a decoder keeps returning an error other than the end.
        for (int i = 0; i < 10000; i++) {
            auto r = (*d)->Read(b);
            if (r.IsEOF()) break;
        }
        (void)(*d)->Seek((*d)->Length() / 2, SeekStart);
    }
}

// A player's damaged file: a frame whose header says Layer I (the other
// frames are whole) stops the plain decoder, and the resynchronising one
// skips it and decodes the rest as the undamaged file does once its bit
// reservoir and filter state have caught up.
TEST(Decoder, ResyncSkipsADamagedFrame) {
    const auto clean = readFile(fixture("joint48.mp3"));
    ASSERT_EQ(clean.size() % 384, 0u);  // 128 kbit/s at 48 kHz: 384 bytes a frame
    auto damaged = clean;
    // The sync bits stay intact, so the header is found and then refused for its layer.
    damaged[20 * 384 + 1] = 0xff;  // layer bits 11: Layer I
    auto plain = NewDecoder(std::make_shared<BytesReader>(damaged));
    ASSERT_TRUE(plain);
    std::vector<uint8_t> buf(4608);
    hw::Error last("none");
    // Stops at the first error of any kind, so the message checked below is the one for the
    // damaged frame.
    for (;;) {
        auto r = (*plain)->Read(buf);
        if (r.Err) {
            last = *r.Err;
            break;
        }
    }
    EXPECT_EQ(last.Message(), "mp3: only layer3 (want 1; got 3) is supported");

    auto full = NewDecoder(std::make_shared<BytesReader>(clean));
    ASSERT_TRUE(full);
    const auto want = decodeAll(**full);
    auto d = NewDecoder(std::make_shared<BytesReader>(damaged), {.Resync = true});
    ASSERT_TRUE(d) << d.error().Message();
    const auto got = decodeAll(**d);
    // A frame is 4608 bytes, or 2304 samples over both channels.
    ASSERT_EQ(got.size(), want.size() - 4608 / 2) << "one frame fewer";
    // The missing frame shifts later samples, so the last 40 frames are compared from the end,
    // well behind the damage.
    const size_t tail = 40 * 4608 / 2;
    EXPECT_TRUE(std::equal(got.end() - tail, got.end(), want.end() - tail));
}

TEST(Decoder, ResyncWithNoGoodFrameGivesTheFirstFault) {
    const auto data = readFile(fixture("mpeg25_8.mp3"));
    auto d = NewDecoder(std::make_shared<BytesReader>(data), {.Resync = true});
    // The search runs to the end of the input without a good frame, so the first fault is given
    // instead of a bare EOF.
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().Message(), "mp3: MPEG version 2.5 is not supported");
}

TEST(Decoder, TaggedFileStartsBehindTheTag) {
    auto good = readFile(fixture("joint48.mp3"));
    std::vector<uint8_t> tagged = id3({0, 0, 2, 1});
    tagged.resize(10 + 257, 0);
    tagged.insert(tagged.end(), good.begin(), good.end());
    auto a = NewDecoder(std::make_shared<BytesReader>(good));
    auto b = NewDecoder(std::make_shared<BytesReader>(tagged));
    ASSERT_TRUE(a && b);
    // The tag must add nothing to the length, because the table scan skips it as well.
    EXPECT_EQ((*a)->Length(), (*b)->Length());
    EXPECT_EQ(decodeAll(**a), decodeAll(**b));
}

// The header search reads ahead over junk and gives back what follows the
// header: junk of any length before the first frame, and between two
// frames when resynchronising, leaves the frames' samples as they were.
TEST(Decoder, JunkBeforeAFrameLeavesItsSamples) {
    const auto good = readFile(fixture("joint48.mp3"));
    auto clean = NewDecoder(std::make_shared<BytesReader>(good));
    ASSERT_TRUE(clean);
    const auto want = decodeAll(**clean);
    for (size_t junk : {1, 3, 15, 16, 17, 40}) {
        SCOPED_TRACE(junk);
        // 0x5a can form neither a sync word nor a tag name, so the junk is not taken for either.
        std::vector<uint8_t> data(junk, 0x5a);
        data.insert(data.end(), good.begin(), good.end());
        auto seekable = NewDecoder(std::make_shared<BytesReader>(data));
        auto stream = NewDecoder(std::make_shared<streamOnly>(data));
        ASSERT_TRUE(seekable && stream);
        // Only the seekable decoder has a length to compare; the stream is checked by its samples.
        EXPECT_EQ((*seekable)->Length(), (*clean)->Length());
        EXPECT_EQ(decodeAll(**seekable), want);
        EXPECT_EQ(decodeAll(**stream), want);
    }
}

TEST(Decoder, SteadyReadingAllocatesNothing) {
    auto data = readFile(fixture("vbr48.mp3"));
    // The decoder's lookup tables are built once per process on first use:
    // decode the file once so the count below sees steady reading alone,
    // whichever tests ran before.
    {
        auto warm = NewDecoder(std::make_shared<BytesReader>(data));
        ASSERT_TRUE(warm);
        std::vector<uint8_t> w(4608);
        // Reads to the end of the file, discarding the PCM.
        while (!(*warm)->Read(w).Err) {
        }
    }
    auto d = NewDecoder(std::make_shared<BytesReader>(data));
    ASSERT_TRUE(d);
    std::vector<uint8_t> b(4608);
    (*d)->Read(b);
    // Counting starts after construction and a first read, which hands out the frame NewDecoder
    // already decoded.
    hw::testing::AllocationCounter allocs;
    // The buffer holds one frame, so each read here decodes a new one.
    for (int i = 0; i < 20; i++) ASSERT_FALSE((*d)->Read(b).Err);
    // The seek is counted too, including its step back to refill the reservoir.
    ASSERT_TRUE((*d)->Seek(4608 * 5, SeekStart));
    (*d)->Read(b);
    EXPECT_EQ(allocs.Count(), 0u);
}

}  // namespace
}  // namespace mp3
