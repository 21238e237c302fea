/*
 * Checks the pipeline cache at three levels: the key hash, the byte format, and the file's life
 * across runs. The codec tests damage encoded bytes and compare the exact error text. The file
 * tests use a temporary folder and captured log lines, and play a second run by loading the same
 * path into another psoCache. Calls to SavePSOCacheIfNeeded stand for frame ends, so the loop
 * counts of nine and ten carry the timing being tested.
 */
#include "fork/drovik/internal/graphicsdriver/directx/pso_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string_view>

#include "internal/core/log.hpp"

namespace drovik::directx {
namespace {

namespace fs = std::filesystem;

// A fresh folder of its own (mkdtemp's promise, on every platform).
class tempDir {
public:
    tempDir() {
        std::random_device rd;
        for (;;) {
            path = fs::temp_directory_path() / ("hw-d3d12pso-" + std::to_string(rd()));
            // create_directory returns false when the folder already exists, so a name that is
            // taken leads to another random number instead of a shared folder.
            if (fs::create_directory(path)) break;
        }
    }
    ~tempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Takes over the process-wide log output for its lifetime and keeps the lines for the tests to
// search. Only one should live at a time, since the destructor resets the output to null and not
// to an earlier writer.
class captureLog : public hw::log::Writer {
public:
    captureLog() { hw::log::SetOutput(this); }
    ~captureLog() override { hw::log::SetOutput(nullptr); }
    hw::Result<size_t> Write(std::string_view line) override {
        std::lock_guard lock(m);
        // The fixed-size header is cut off, so that tests can match a message from its first
        // character.
        lines.emplace_back(line.substr(hw::log::HeaderSize));
        return line.size();
    }
    bool has(std::string_view prefix) {
        std::lock_guard lock(m);
        for (const auto& l : lines) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (l.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    std::mutex m;
    std::vector<std::string> lines;
};

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

void writeFile(const fs::path& p, std::span<const std::uint8_t> bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

hw::Result<std::vector<std::uint8_t>> blob(std::string_view s) { return bytesOf(s); }

TEST(PSOCacheKey, FNV1aOverStagesBlendAndTarget) {
    // The published FNV-1a 64 value of "a".
    EXPECT_EQ(fnv1a64(fnvOffsetBasis, bytesOf("a")), 0xaf63dc4c8601ec8cull);
    const auto vs = bytesOf("vertex"), ps = bytesOf("pixel");
    const gd::Blend b = gd::BlendSourceOver;
    // Builds the key's input as one run of bytes: vertex stage, pixel stage, six blend bytes and 1
    // for the screen. Hashing it in one go must equal the chained hash of psoCacheKey.
    std::vector<std::uint8_t> all = vs;
    all.insert(all.end(), ps.begin(), ps.end());
    all.insert(all.end(), {1, 1, 5, 5, 0, 0, 1});
    EXPECT_EQ(psoCacheKey(vs, ps, b, true), fnv1a64(fnvOffsetBasis, all));
    EXPECT_NE(psoCacheKey(vs, ps, b, true), psoCacheKey(vs, ps, b, false));
    // The stage boundary is not part of the key; the stages' bytes are.
    EXPECT_NE(psoCacheKey(vs, ps, b, false), psoCacheKey(ps, vs, b, false));
}

TEST(PSOCacheCodec, RoundTripsAndRejectsDamagedFiles) {
    // The largest u64 key checks that all eight key bytes survive. The file is 16 + 15 + 13 + 8 =
    // 52 bytes long.
    psoCacheEntries e{{7, {1, 2, 3}}, {0xFFFFFFFFFFFFFFFFull, {9}}};
    const auto good = encodePSOCache(e);
    auto back = decodePSOCache(good);
    ASSERT_TRUE(back) << back.error().Message();
    EXPECT_EQ(*back, e);
    // A cache without entries is a valid file of 24 bytes, the smallest the decoder accepts.
    EXPECT_TRUE(decodePSOCache(encodePSOCache({})));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* want;
    };
    auto flipped = good;
    // Byte 26 belongs to the first entry's length (bytes 24 to 27), so the flip would claim a huge
    // blob. The checksum must catch it before that length is used.
    flipped[good.size() / 2] ^= 0x10;
    auto version = good;
    // Byte 8 is the low byte of the version. The checksum no longer fits either, so the expected
    // message also fixes the order of the two checks.
    version[8] = 2;
    auto trailing = good;
    trailing.push_back(0);
    // "empty" fails on its size, while the foreign text is 32 bytes long and fails on the magic.
    // Cutting or adding bytes moves the place where the checksum is read, so both end as a
    // mismatch and not as a truncated entry or trailing data.
    const Case cases[] = {
        {"empty", {}, "decode PSO cache: not a pipeline-state cache file"},
        {"foreign file", bytesOf("random bytes, not a cache at all"), "decode PSO cache: not a pipeline-state cache file"},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 3), "decode PSO cache: checksum mismatch"},
        {"one bit flipped", flipped, "decode PSO cache: checksum mismatch"},
        {"trailing byte", trailing, "decode PSO cache: checksum mismatch"},
        {"later version", version, "decode PSO cache: unsupported version 2"},
    };
    for (const auto& c : cases) {
        auto r = decodePSOCache(c.bytes);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().Message(), c.want) << c.name;
    }
}

TEST(PSOCacheCodec, ChecksummedButInconsistentCountsAreCorrupt) {
    // A file whose checksum is right but whose count claims more entries
    // than it holds (a writer's fault, not damage) must still not decode.
    auto bytes = encodePSOCache({{1, {5, 6}}});
    // Drops the old checksum, leaving 16 + 12 + 2 = 30 bytes, so that a valid one can be made for
    // the altered count.
    bytes.resize(bytes.size() - 8);
    // The low byte of the count. Entry 0 then uses bytes 16 to 29 and entry 1 finds none left,
    // which is why the error names entry 1.
    bytes[12] = 2;
    const auto sum = fnv1a64(fnvOffsetBasis, bytes);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
    auto r = decodePSOCache(bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "decode PSO cache: entry 1 is truncated");
}

class PSOCacheFile : public ::testing::Test {
protected:
    // Must be declared before file, which is built from dir.path. The "cache" subfolder is not
    // created here, so saving has to make it.
    tempDir dir;
    captureLog log;
    fs::path file = dir.path / "cache" / "d3d12_pso_cache.bin";
};

TEST_F(PSOCacheFile, StartsEmptySavesAtTheTenthEndAndLoadsNextRun) {
    psoCache c;
    bool asked = false;
    // Before InitPSOCache the callback must not run at all, as the flag shows.
    c.StorePSOBlob(1, [&] {
        asked = true;
        return blob("x");
    });
    EXPECT_FALSE(asked) << "a cache that is off does not ask the device";
    EXPECT_FALSE(c.GetCachedPSOBlob(1));

    c.InitPSOCache(file.string());
    EXPECT_TRUE(log.has("[d3d12] PSO cache: starting empty (open "));
    c.StorePSOBlob(1, [] { return blob("first"); });
    for (int i = 0; i < 5; ++i) c.SavePSOCacheIfNeeded();
    // A store during the countdown starts it again.
    c.StorePSOBlob(2, [] { return blob("second"); });
    // With the five calls above this makes fourteen since the first store, but only nine since the
    // second, so nothing may be written yet.
    for (int i = 0; i < 9; ++i) c.SavePSOCacheIfNeeded();
    EXPECT_FALSE(fs::exists(file));
    c.SavePSOCacheIfNeeded();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(file.string() + ".stamp"));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_TRUE(log.has("[d3d12] PSO cache: saved 2 entries to " + file.string()));
    // Clean now: later ends write nothing.
    fs::remove(file);
    for (int i = 0; i < 20; ++i) c.SavePSOCacheIfNeeded();
    EXPECT_FALSE(fs::exists(file));
    // The file was removed but the map still holds the first two entries, so this save must write
    // all three.
    c.StorePSOBlob(3, [] { return blob("third"); });
    for (int i = 0; i < 10; ++i) c.SavePSOCacheIfNeeded();

    psoCache next;
    next.InitPSOCache(file.string());
    EXPECT_TRUE(log.has("[d3d12] PSO cache: loaded 3 entries from " + file.string()));
    auto b = next.GetCachedPSOBlob(2);
    ASSERT_TRUE(b);
    EXPECT_EQ(std::vector<std::uint8_t>(b->begin(), b->end()), bytesOf("second"));
    EXPECT_FALSE(next.GetCachedPSOBlob(4));
}

TEST_F(PSOCacheFile, CorruptFileStartsEmptyAndIsReplaced) {
    fs::create_directories(file.parent_path());
    auto bytes = encodePSOCache({{1, {1, 2, 3, 4}}});
    // Byte 20 lies in the entry's key (bytes 16 to 23), a change that only the checksum can
    // reveal.
    bytes[20] ^= 0xFF;
    writeFile(file, bytes);
    // This executable's stamp, so the file is not evicted as stale first.
    gd::WriteStamp(file.string());
    psoCache c;
    c.InitPSOCache(file.string());
    EXPECT_TRUE(log.has("[d3d12] PSO cache: corrupt file, starting empty (decode PSO cache: checksum mismatch)"));
    EXPECT_EQ(c.Size(), 0u);
    EXPECT_FALSE(c.GetCachedPSOBlob(1)) << "nothing of a damaged file reaches the device";
    c.StorePSOBlob(5, [] { return blob("fresh"); });
    for (int i = 0; i < 10; ++i) c.SavePSOCacheIfNeeded();
    // Loading here also shows that the save left a matching stamp; otherwise the file would be
    // evicted and the size would be 0.
    psoCache next;
    next.InitPSOCache(file.string());
    EXPECT_EQ(next.Size(), 1u);
    EXPECT_TRUE(next.GetCachedPSOBlob(5));
}

TEST_F(PSOCacheFile, StaleStampEvictsTheFileBeforeLoading) {
    fs::create_directories(file.parent_path());
    writeFile(file, encodePSOCache({{1, {1}}}));
    // The stamp is compared as text, so a well-formed time that differs from the executable's is
    // enough to make the cache stale.
    writeFile(file.string() + ".stamp", bytesOf("2001-01-01T00:00:00.000000000Z"));
    psoCache c;
    c.InitPSOCache(file.string());
    EXPECT_TRUE(log.has("[cache] stale (binary recompiled), removing " + file.string()));
    EXPECT_TRUE(log.has("[d3d12] PSO cache: starting empty ("));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(c.GetCachedPSOBlob(1));
}

TEST_F(PSOCacheFile, FailuresAreLoggedAndTheSaveIsRetried) {
    psoCache c;
    c.InitPSOCache(file.string());
    // Neither this failure nor the empty blob below marks the cache dirty, so the ten calls that
    // follow have nothing to write.
    c.StorePSOBlob(1, []() -> hw::Result<std::vector<std::uint8_t>> { return hw::Fail(hw::Error("no blob")); });
    EXPECT_TRUE(log.has("[d3d12] PSO cache: GetCachedBlob failed: no blob"));
    c.StorePSOBlob(2, [] { return blob(""); });
    for (int i = 0; i < 10; ++i) c.SavePSOCacheIfNeeded();
    EXPECT_FALSE(fs::exists(file)) << "failed and empty blobs store nothing";

    // The cache's folder is taken by a file: the temporary file cannot be made.
    writeFile(file.parent_path(), bytesOf("in the way"));
    c.StorePSOBlob(3, [] { return blob("three"); });
    for (int i = 0; i < 10; ++i) c.SavePSOCacheIfNeeded();
    EXPECT_TRUE(log.has("[d3d12] PSO cache: failed to create temp file: open "));
    const auto failures = [&] {
        return std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
            return l.rfind("[d3d12] PSO cache: failed to create temp file: ", 0) == 0;
        });
    };
    // The tenth call of the loop above failed once; three more calls without a new store bring the
    // count to 4.
    for (int i = 0; i < 3; ++i) c.SavePSOCacheIfNeeded();
    EXPECT_EQ(failures(), 4) << "every End after a failure tries again";
    // Removes the file that blocks the name, so the next save can create the folder there.
    fs::remove(file.parent_path());
    c.SavePSOCacheIfNeeded();
    EXPECT_TRUE(fs::exists(file)) << "the next End after the folder is free writes the file";
    EXPECT_TRUE(log.has("[d3d12] PSO cache: saved 1 entries to " + file.string()));
}

}  // namespace
}  // namespace drovik::directx
