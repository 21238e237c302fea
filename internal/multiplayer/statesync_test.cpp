/*
 * Exercises the frame codec from records to bytes and back, then the quantizers and the definition
 * tables. Fixtures are serialized into an owned byte vector, decoded through Decoded, and judged
 * by the records or by the exact error text. Refusal tests patch a good buffer at positions that
 * Layout works out by following the FlatBuffers offsets, so they don't depend on where the builder
 * places things. Where a message names one check, the order of the decoder's checks is pinned as
 * well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/multiplayer/fbsync/gameframe.hpp"
#include "internal/multiplayer/deftables.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/multiplayer/statesync_fixture.hpp"

namespace hw::multiplayer {
namespace {

using Bytes = std::vector<uint8_t>;

// Folds success and failure into one string, so a test can state the outcome with a single
// comparison and a mismatch prints the message.
struct Decoded : DecodedFrame {
    std::string error(std::span<const uint8_t> data) {
        auto r = decode(data);
        return r ? "ok" : r.error().Message();
    }
};

// The view points into the builder's buffer, which dies with b on return, hence the copy.
Bytes serialize(const FrameFixture& f) {
    FrameBuilder b;
    auto view = SerializeFrame(b, f.header, f.enemies, f.projectiles, f.towers, f.clouds, f.events);
    return Bytes(view.begin(), view.end());
}

// The helpers copy in the host's byte order, which agrees with FlatBuffers' little-endian data
// only on a little-endian host. Copying also avoids any demand on alignment.
uint32_t u32(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void put16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// Positions inside a serialized frame.
struct Layout {
    // Byte offsets from the start of the buffer: the root table and its vtable.
    size_t root, vt;
    explicit Layout(const Bytes& b) : root(u32(b, 0)) {
        int32_t s;
        std::memcpy(&s, b.data() + root, 4);
        // The table begins with a signed distance back to its vtable. A negative s still works,
        // since the unsigned subtraction wraps round to root plus its magnitude.
        vt = root - s;
    }
    // Answers a field's offset from the table start, or 0 when the field was not stored. A vtable
    // opens with two 16-bit sizes, so slot 22 sits at vt + 4 + 44 = vt + 48; a slot beyond the
    // vtable's own size counts as not stored.
    uint16_t entry(const Bytes& b, int slot) const {
        uint16_t v, vs;
        std::memcpy(&vs, b.data() + vt, 2);
        if (4 + 2 * slot + 2 > vs) return 0;
        std::memcpy(&v, b.data() + vt + 4 + 2 * slot, 2);
        return v;
    }
    // Answers the position of the vector's count word, not the count itself; the elements start 4
    // bytes later. The slot must be stored, because entry 0 would lead to the table's first word
    // instead of a vector.
    size_t vectorCount(const Bytes& b, int slot) const {
        const size_t w = root + entry(b, slot);
        return w + u32(b, w);
    }
};

TEST(StateFrame, EmptyListsAndZeroHeader) {
    FrameFixture f;
    const Bytes b = serialize(f);
    const Layout l(b);
    // Fields equal to their default are left out of a FlatBuffers table, and so are the empty
    // lists here.
    for (int slot = 0; slot < 32; ++slot) {
        EXPECT_EQ(l.entry(b, slot) != 0, slot == 30) << slot;  // 0 differs from the default 0xFFFF
    }
    Decoded d;
    // Leftovers from a previous frame: a list absent from the data must be emptied, not kept.
    d.enemies.resize(5);
    ASSERT_EQ(d.error(b), "ok");
    EXPECT_EQ(d.h, FrameHeader{});
    EXPECT_TRUE(d.enemies.empty());

    f.header.BossEntranceDefIndex = 0xFFFF;
    const Bytes none = serialize(f);
    EXPECT_EQ(Layout(none).entry(none, 30), 0);
    ASSERT_EQ(d.error(none), "ok");
    EXPECT_EQ(d.h.BossEntranceDefIndex, 0xFFFF);
}

TEST(StateFrame, FrameAtTheCapsFillsMaxFrameSizeAndRoundTrips) {
    const FrameFixture f = FrameFixture::AtCaps();
    const Bytes b = serialize(f);
    EXPECT_EQ(b.size(), MaxFrameBytes);
    // 48 * 2000 + 14 * 500 + 104 * 100 + 16 * 20 + 16 * 255 + 200 = 118000. The line above shows
    // that the bound is reached exactly, so a larger record or a new header field needs the
    // formula changed too.
    EXPECT_EQ(MaxFrameBytes, 118000u);
    Decoded d;
    ASSERT_EQ(d.error(b), "ok");
    FrameHeader want = f.header;
    // The fixture leaves the counts at 0; the decoder sets them from the lists.
    want.EnemyCount = 2000, want.ProjectileCount = 500, want.TowerCount = 100, want.CloudCount = 20;
    want.EventCount = 255;
    EXPECT_EQ(d.h, want);
    EXPECT_EQ(d.enemies, f.enemies);
    EXPECT_EQ(d.projectiles, f.projectiles);
    EXPECT_EQ(d.towers, f.towers);
    EXPECT_EQ(d.clouds, f.clouds);
    // Pad is never decoded, so it is set to the fixture's value before comparing.
    for (auto& e : d.events) e.Pad = 0;
    EXPECT_EQ(d.events, f.events);

    Bytes packed(MaxCompressedFrameBytes);
    auto n = CompressFrame(packed, b);
    ASSERT_TRUE(n.has_value());
    Bytes raw(MaxFrameBytes);
    auto m = DecompressFrame(raw, std::span(packed).first(*n));
    ASSERT_TRUE(m.has_value()) << m.error().Message();
    // The frame fills raw to its last byte, so the whole buffer can be compared without trimming
    // it to m.
    EXPECT_EQ(raw, b);
}

TEST(StateFrame, WireBytesOfTowersAndPadding) {
    FrameFixture f;
    TowerVisWire t = FrameFixture::Tower(7);
    for (int i = 0; i < 8; ++i) t.TeslaPosX[i] = int16_t(i + 1), t.TeslaPosY[i] = int16_t(i + 11);
    t.ActiveModeSlot = 1, t.ReconfigureModeSlot = 2, t.ReconfigureRemainingPct = 3, t.UltDurationDeci = 4;
    t.Flags = 0x09;
    f.towers = {t};
    EnemyWire e;
    f.enemies = {e};
    EventWire ev{.Type = 1, .Pad = 0xAB};
    f.events = {ev};
    const Bytes b = serialize(f);
    const Layout l(b);
    // Slot 24 holds the towers; adding 4 steps over the count to the first element.
    const size_t tw = l.vectorCount(b, 24) + 4;
    const uint8_t mode[] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(b.data() + tw + 20, mode, 4), 0);
    for (int i = 0; i < 8; ++i) {
        int16_t x, y;
        // On the wire x and y alternate, while the record keeps two separate arrays. Pair 7, for
        // example, lies at bytes 56 and 58 of the tower.
        std::memcpy(&x, b.data() + tw + 28 + 4 * i, 2);
        std::memcpy(&y, b.data() + tw + 30 + 4 * i, 2);
        EXPECT_EQ(x, i + 1);
        EXPECT_EQ(y, i + 11);
    }
    // Padding must be written as zeros, and so must the event's last byte, although the record
    // carried 0xAB there.
    EXPECT_EQ(b[tw + 78] | b[tw + 79], 0);
    EXPECT_EQ(b[l.vectorCount(b, 26) + 4 + 15], 0);

    Decoded d;
    // The list already has the right length, so the decoder refills this very element and the
    // marker shows whether Pad was touched.
    d.events.resize(1);
    d.events[0].Pad = 0x5A;
    ASSERT_EQ(d.error(b), "ok");
    EXPECT_EQ(d.towers[0], t);
    EXPECT_EQ(d.events[0].Pad, 0x5A);  // not read from the wire
}

TEST(StateFrame, HeaderFloatsAndTheirDefaults) {
    FrameFixture f;
    f.header.MusicPositionSec = -1;
    Decoded d;
    ASSERT_EQ(d.error(serialize(f)), "ok");
    // A negative music position is turned into 0, and NaN there is accepted too; a NaN cooldown,
    // by contrast, costs the whole frame.
    EXPECT_EQ(d.h.MusicPositionSec, 0);
    f.header.MusicPositionSec = std::nanf("");
    ASSERT_EQ(d.error(serialize(f)), "ok");
    f.header.WaveCooldown = std::nanf("");
    EXPECT_EQ(d.error(serialize(f)), "statesync: invalid frame header");
    using edit = void (*)(FrameHeader&);
    const edit edits[] = {[](FrameHeader& h) { h.GameSpeedIndex = -1; }, [](FrameHeader& h) { h.Flags = 0x20; },
                          [](FrameHeader& h) { h.VersusResult = 4; }, [](FrameHeader& h) { h.P1Score = -1; },
                          [](FrameHeader& h) { h.BossEntranceFlashTimer = -0.5f; }};
    // Each edit gets a fresh fixture, so the refusal can only come from that one field.
    for (edit bad : edits) {
        FrameFixture g;
        bad(g.header);
        EXPECT_EQ(d.error(serialize(g)), "statesync: invalid frame header");
    }
}

TEST(StateFrame, LayoutRefusals) {
    FrameFixture f;
    f.enemies.resize(1);
    const Bytes good = serialize(f);
    const Layout l(good);
    Decoded d;
    EXPECT_EQ(d.error(Bytes(7)), "statesync: data too short (7 bytes)");
    Bytes b = good;
    put32(b, 0, 2);
    EXPECT_EQ(d.error(b), "statesync: invalid root offset");
    b = good;
    // Distance 0 would make the table its own vtable. The next one, root + 1, puts the vtable one
    // byte before the buffer.
    put32(b, l.root, 0);
    EXPECT_EQ(d.error(b), "statesync: invalid vtable offset");
    put32(b, l.root, uint32_t(l.root + 1));
    EXPECT_EQ(d.error(b), "statesync: invalid vtable offset");
    b = good;
    // 70 bytes would mean (70 - 4) / 2 = 33 entries, one more than the 32 slots walked in the
    // first test.
    put16(b, l.vt, 70);
    EXPECT_EQ(d.error(b), "statesync: invalid table extent");
    b = good;
    // Offset 2 falls inside the table's leading 4-byte vtable distance, where no field can lie.
    put16(b, l.vt + 4 + 2 * 22, 2);
    EXPECT_EQ(d.error(b), "statesync: invalid field 22 extent");
    b = good;
    // 2001 elements would also overrun this small buffer, so the message proves that the cap is
    // checked before the extent.
    put32(b, l.vectorCount(b, 22), 2001);
    EXPECT_EQ(d.error(b), "statesync: vector 22 count 2001 exceeds 2000");
    // A count of 2 passes the cap, but only one enemy is present.
    put32(b, l.vectorCount(b, 22), 2);
    EXPECT_EQ(d.error(b), "statesync: truncated vector 22");
    // A vector whose offset word is 0, or points past the data.
    for (uint32_t offset : {0u, uint32_t(good.size())}) {
        b = good;
        put32(b, l.root + l.entry(b, 22), offset);
        EXPECT_EQ(d.error(b), "statesync: invalid vector 22 offset") << offset;
    }
    // A missing destination decodes nothing.
    FrameHeader h;
    std::vector<EnemyWire> enemies;
    std::vector<ProjWire> projectiles;
    std::vector<TowerVisWire> towers;
    std::vector<CloudWire> clouds;
    auto none = DeserializeFrameInto(&h, good, &enemies, &projectiles, &towers, &clouds, nullptr);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().Message(), "statesync: nil decode destination");
    EXPECT_TRUE(enemies.empty());

    FrameFixture caps = FrameFixture::AtCaps();
    // With the other lists gone, the enemies end the buffer, and dropping one byte cuts the last
    // of them short. The count of 2000 is still within the cap.
    caps.projectiles.clear(), caps.towers.clear(), caps.clouds.clear(), caps.events.clear();
    Bytes full = serialize(caps);
    full.pop_back();
    EXPECT_EQ(d.error(full), "statesync: truncated vector 22");
}

// Layout validation keeps these frames from the reader; should a frame reach it anyway, every read stays inside
// the buffer and the reader says so, which the decoder turns into "statesync: malformed FlatBuffer".
TEST(StateFrame, ReaderFaultsInsteadOfReadingPastTheBuffer) {
    FrameFixture f;
    f.enemies.resize(2);
    f.header.FrameNumber = 9;
    const Bytes good = serialize(f);
    const Layout l(good);
    {
        // Built directly on the root position, which bypasses the decoder's layout validation.
        const fbsync::GameFrameReader r(good, l.root);
        fbsync::EnemyWire w;
        EXPECT_EQ(r.FrameNumber(), 9u);
        EXPECT_EQ(r.EnemiesLength(), 2u);
        EXPECT_TRUE(r.Enemies(w, 1));
        EXPECT_FALSE(r.faulted());
    }
    {  // an element index beyond the buffer's end
        const fbsync::GameFrameReader r(good, l.root);
        fbsync::EnemyWire w;
        // The accessor still answers true here, so its return value alone does not vouch for the
        // element; faulted() has to be asked as well.
        EXPECT_TRUE(r.Enemies(w, 100000));
        EXPECT_TRUE(r.faulted());
    }
    {  // a table cut off before its fields
        // Only half of the table's 4-byte vtable distance is left. Reads then give 0 instead of
        // the stored 9.
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(l.root + 2));
        const fbsync::GameFrameReader r(cut, l.root);
        EXPECT_EQ(r.FrameNumber(), 0u);
        EXPECT_TRUE(r.faulted());
    }
    {  // a vtable offset that points before the buffer
        Bytes b = good;
        // The vtable would start at root - (root + 64) = -64.
        put32(b, l.root, uint32_t(l.root + 64));
        const fbsync::GameFrameReader r(b, l.root);
        EXPECT_EQ(r.EnemiesLength(), 0u);
        EXPECT_TRUE(r.faulted());
    }
}

TEST(StateFrame, ElementRules) {
    Decoded d;
    FrameFixture f;
    f.projectiles = {ProjWire{.Flags = 0x80}};
    EXPECT_EQ(d.error(serialize(f)), "statesync: invalid projectile flags at 0");

    FrameFixture g;
    for (uint32_t id = 1; id <= 3; ++id) g.towers.push_back(FrameFixture::Tower(id));
    g.enemies = {EnemyWire{.SentinelPinnedByTowerRef = 3, .SentinelPinTimer = 0.5f}};
    EXPECT_EQ(d.error(serialize(g)), "ok");
    // Ref 3 was valid with three towers; with two left it points at nothing.
    g.towers.pop_back();
    EXPECT_EQ(d.error(serialize(g)), "statesync: invalid enemy state at 0");

    FrameFixture h;
    for (uint32_t id = 1; id <= 5; ++id) h.towers.push_back(FrameFixture::Tower(id));
    // Mask bits stand for places in the tower list. With five towers bit 4 is the last valid one,
    // and bit 5 would need a sixth.
    h.towers[2].TempoTargetMasks[0] = 1u << 4;
    EXPECT_EQ(d.error(serialize(h)), "ok");
    h.towers[2].TempoTargetMasks[0] = 1u << 5;
    // The message names the place in the list, 2, beside the tower's ID, 3, and prints the state
    // that was refused.
    EXPECT_EQ(d.error(serialize(h)),
              "statesync: invalid tower state at 2 (id=3 flags=0x0 xpLevel=1 level=0 ult=0% modeSlot=0 "
              "reconfigure=0/0% ultDeci=0 corruption=0/0 target=65535/0 tesla=0 beam=0 xp=0)");
    h.towers[2].TempoTargetMasks[0] = 0;
    // Flag 0x08 and a nonzero remaining percentage are valid only together: the steps below try
    // the percentage alone, both, then the flag alone.
    h.towers[2].ReconfigureRemainingPct = 5;
    EXPECT_NE(d.error(serialize(h)), "ok");
    h.towers[2].Flags = 0x08;
    EXPECT_EQ(d.error(serialize(h)), "ok");
    h.towers[2].ReconfigureRemainingPct = 0;
    EXPECT_NE(d.error(serialize(h)), "ok");

    FrameFixture c;
    c.clouds = {CloudWire{.Radius = -1}};
    EXPECT_EQ(d.error(serialize(c)), "statesync: invalid cloud state at 0");
    FrameFixture e;
    e.events = {EventWire{.Type = 8}};
    EXPECT_EQ(d.error(serialize(e)), "statesync: invalid event state at 0");
}

TEST(StateFrame, ListsKeepTheirStorage) {
    FrameFixture f;
    f.enemies.resize(3);
    const Bytes b = serialize(f);
    Decoded d;
    d.enemies.reserve(10);
    // An unchanged address shows that the reserved block was refilled and not replaced.
    const auto* before = d.enemies.data();
    ASSERT_EQ(d.error(b), "ok");
    EXPECT_EQ(d.enemies.data(), before);
    // Swapping with a temporary really frees the storage, which clear() would keep. With room for
    // 2, the list must then grow to exactly 3, without spare capacity.
    std::vector<EnemyWire>().swap(d.enemies);
    d.enemies.reserve(2);
    ASSERT_EQ(d.error(b), "ok");
    EXPECT_EQ(d.enemies.size(), 3u);
    EXPECT_EQ(d.enemies.capacity(), 3u);
}

TEST(StateFrame, GuestDecodeAllocatesNothingOnceItsListsHaveGrown) {
    const FrameFixture f = FrameFixture::AtCaps();
    Bytes packed(MaxCompressedFrameBytes);
    // The compression runs first, as the argument, and its answer then trims the buffer to the
    // bytes in use.
    packed.resize(*CompressFrame(packed, serialize(f)));
    Bytes scratch(MaxFrameBytes);
    Decoded d;
    auto decode = [&] {
        auto n = DecompressFrame(scratch, packed);
        return n && d.decode(std::span(scratch).first(*n)).has_value();
    };
    // The first decode may allocate while the lists grow. Counting begins after it, so only the
    // repeat has to do without allocation.
    ASSERT_TRUE(decode());
    testing::AllocationCounter allocations;
    ASSERT_TRUE(decode());
    EXPECT_EQ(allocations.Count(), 0u);
}

TEST(StateFrameCompression, RawWhenNothingIsGainedAndChecked) {
    Bytes src(64);
    // 131 is odd, so the 64 values are all different modulo 256 (7, 138, 13, ...) and LZ4 finds no
    // repeats to shorten.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 131 + 7);
    // 69 bytes, where the worst-case bound would ask for 4 + 64 + 16 = 84. The raw form needs just
    // 68.
    Bytes dst(4 + src.size() + 1);  // below the worst-case bound: the block would not fit
    auto n = CompressFrame(dst, src);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(*n, src.size() + 4);
    EXPECT_EQ(u32(dst, 0), 64u);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin() + 4));

    Bytes out(63);
    auto small = DecompressFrame(out, std::span(dst).first(*n));
    ASSERT_FALSE(small.has_value());
    EXPECT_EQ(small.error().Message(), "statesync: decompress buffer too small (63 < 64)");
    EXPECT_EQ(DecompressFrame(out, Bytes(3)).error().Message(), "statesync: compressed data too short (3 bytes)");

    // A valid block that decodes to fewer bytes than its header claims.
    const Bytes zeros(100);
    Bytes packed(200);
    auto p = CompressFrame(packed, zeros);
    ASSERT_TRUE(p.has_value());
    // Below 4 + 100 bytes, so this is a real LZ4 block and not the raw form.
    ASSERT_LT(*p, 104u);
    put32(packed, 0, 101);
    // Ample room, so the failure below comes from the length mismatch, 100 decoded against 101
    // claimed, and not from a short buffer.
    Bytes big(200);
    auto r = DecompressFrame(big, std::span(packed).first(*p));
    ASSERT_FALSE(r.has_value());
    // Only the prefix is compared; the underlying error must be kept as the cause.
    EXPECT_EQ(r.error().Message().rfind("statesync: lz4 decompress: ", 0), 0u);
    ASSERT_NE(r.error().Cause(), nullptr);
}

TEST(Quantizers, RoundAndClamp) {
    // Halves round away from zero: 12.5 becomes 13 and -12.5 becomes -13.
    EXPECT_EQ(QuantizePos(1.25), 13);
    EXPECT_EQ(QuantizePos(-1.25), -13);
    EXPECT_EQ(QuantizePos(4000), 32767);
    EXPECT_EQ(QuantizePos(-5000), -32768);
    EXPECT_EQ(QuantizePos(3276.7), 32767);
    // 3276.8 scales to 32768, one past the 16-bit maximum, and is clamped.
    EXPECT_EQ(QuantizePos(3276.8), 32767);
    EXPECT_EQ(QuantizeVel(std::nan("")), 0);
    const struct {
        double v, m;
        int want;
    } pct[] = {{1, 3, 67}, {1, 400, 1}, {1, 800, 0}, {3, 2, 200}, {-1, 2, 0}, {5, 0, 0}, {5, -1, 0},
               {std::nan(""), 2, 0}, {1, std::nan(""), 0}};
    for (const auto& c : pct) EXPECT_EQ(QuantizePct(c.v, c.m), c.want) << c.v << "/" << c.m;
}

TEST(DefTables, IndexesFollowSortedIDs) {
    data::Init();
    const EnemyDefTable e = BuildEnemyDefTable();
    // Sizes and indexes are pinned together because an added ID shifts the index of every ID that
    // sorts after it.
    ASSERT_EQ(e.Defs.size(), 30u);
    EXPECT_EQ(e.Index.at("basic"), 0);
    EXPECT_EQ(e.Index.at("rogue_protocol"), 23);
    EXPECT_EQ(e.Index.at("warden"), 29);
    EXPECT_NE(e.Defs[0], nullptr);
    const TowerDefTable t = BuildTowerDefTable();
    ASSERT_EQ(t.Defs.size(), 21u);
    EXPECT_EQ(t.Index.at("beam"), 0);
    EXPECT_EQ(t.Index.at("pulse"), 13);
    EXPECT_EQ(t.Index.at("tesla"), 20);
    // Building again must give the same order.
    EXPECT_EQ(BuildEnemyDefTable().IDs, e.IDs);
}

}  // namespace
}  // namespace hw::multiplayer
