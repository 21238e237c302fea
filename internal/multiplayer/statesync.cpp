/*
 * Converts a snapshot of game state to a FlatBuffers byte frame and back, and packs frames with
 * LZ4. In one direction SerializeFrame lays the header and five lists into a reusable FrameBuilder
 * and CompressFrame shrinks the result; in the other, DecompressFrame restores the bytes and
 * DeserializeFrameInto reads them. The functions do not call each other across that boundary, so
 * the caller chains them. Decoding checks byte extents first, then reads fields, then judges
 * values and the references between lists. The wireOf and readWire overloads mirror each other and
 * must change together, as must the slot tables here and the fbsync schema.
 */
#include "internal/multiplayer/statesync.hpp"

#include <lz4.h>

#include <cmath>
#include <cstring>

#include "internal/core/format.hpp"
#include "internal/multiplayer/fbsync/gameframe.hpp"

namespace hw::multiplayer {

namespace fb = fbsync;

namespace {

// Stores a value in tenths, so 12.34 becomes 123. Out-of-range input saturates: 4000.0 gives
// 40000, which becomes 32767, and infinities end at the same limits. The NaN test and both clamps
// must precede the cast, because converting a double that does not fit int16_t is undefined.
int16_t quantizeTenths(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::round(value * 10);  // halves away from zero
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return static_cast<int16_t>(r);
}

}  // namespace

int16_t QuantizePos(double value) { return quantizeTenths(value); }
int16_t QuantizeVel(double value) { return quantizeTenths(value); }

// Expresses value as a share of maximum in half-percent steps, so 30 of 80 gives 75 and a full bar
// gives 200, the highest value enemyOK accepts. A zero or negative maximum yields 0 instead of
// dividing.
uint8_t QuantizePct(double value, double maximum) {
    if (maximum <= 0) return 0;
    const double p = value / maximum * 200;
    // Catches a NaN in either argument and infinity over infinity, before the clamps and the cast,
    // which cannot handle it.
    if (std::isnan(p)) return 0;
    if (p > 200) return 200;
    if (p < 0) return 0;
    return static_cast<uint8_t>(std::round(p));
}

// The stock builder aligns a vector of structs to the struct's size, which
// pads the frame and raises the whole buffer's alignment; the frame format
// aligns each vector to its struct's own alignment.
class frameFlatBuilder : public flatbuffers::FlatBufferBuilder {
public:
    using flatbuffers::FlatBufferBuilder::FlatBufferBuilder;

    // Reserves the vector's bytes and answers where element 0 goes.
    uint8_t* StartStructVector(size_t len, size_t elemSize, size_t alignment) {
        // Takes the place of the stock StartVector, so it must keep the same protocol: refuse to
        // run inside an open table or vector, then mark one as open. EndVector expects that mark
        // and clears it.
        NotNested();
        nested = true;
        // The buffer grows towards lower addresses, so padding goes in before the data. The first
        // call aligns the spot where the length prefix will land, the second the elements
        // themselves.
        PreAlign<flatbuffers::uoffset_t>(len * elemSize);
        PreAlign(len * elemSize, alignment);
        return buf_.make_space(len * elemSize);
    }
};

// Defined in this source file, so the builder subclass stays out of the class's public interface.
struct FrameBuilder::Impl {
    frameFlatBuilder fbb;
    explicit Impl(size_t initial) : fbb(initial) {}
};

FrameBuilder::FrameBuilder(size_t initialBytes) : p(std::make_unique<Impl>(initialBytes)) {}
// The destructor and moves are defaulted here because Impl is a complete type at this point, which
// destroying it requires. A moved-from builder has no Impl left and must not be passed to Reset or
// SerializeFrame.
FrameBuilder::~FrameBuilder() = default;
FrameBuilder::FrameBuilder(FrameBuilder&&) noexcept = default;
FrameBuilder& FrameBuilder::operator=(FrameBuilder&&) noexcept = default;
// Drops the content but keeps the allocated memory for the next frame. SerializeFrame does not
// clear the builder itself, so call this before reusing one; otherwise the new span would also
// cover the earlier frame's bytes. Spans returned earlier are invalid from here on.
void FrameBuilder::Reset() { p->fbb.Clear(); }

namespace {

// Arguments are matched by position, so their order has to follow the wire struct. The literal
// zeros give otherwise unused wire bytes a fixed value, and readWire takes nothing from them.
fb::EnemyWire wireOf(const EnemyWire& e) {
    return fb::EnemyWire(e.PosX, e.PosY, e.MaxHealth, e.MaxShield, e.DefIndex, e.HealthPct, e.ShieldPct, e.SlowPct,
                         e.PathID, e.Flags, e.BossPhase, e.ResonanceStacks, 0, 0, e.Armor, e.VulnerabilityTimer,
                         e.VulnerabilityMult, e.SlowTimer, e.TeslaStunTimer, e.SentinelPinnedByTowerRef, 0,
                         e.SentinelPinTimer);
}

fb::ProjWire wireOf(const ProjWire& p) {
    return fb::ProjWire(p.PosX, p.PosY, p.VelX, p.VelY, p.DefIndex, p.Flags, p.PrismR, p.PrismG, p.PrismB, p.PrismA);
}

fb::TowerVisWire wireOf(const TowerVisWire& t) {
    // Packs four bytes into one word, lowest byte first: slots 2 and 3, 50 percent and a duration
    // of 7 give 0x07320302. The readWire overload for towers unpacks it with the same shifts.
    const uint32_t modeWord = uint32_t(t.ActiveModeSlot) | uint32_t(t.ReconfigureModeSlot) << 8 |
                              uint32_t(t.ReconfigureRemainingPct) << 16 | uint32_t(t.UltDurationDeci) << 24;
    // The two position arrays are passed interleaved as x, y pairs, whereas the beam targets go in
    // as one run.
    const auto& x = t.TeslaPosX;
    const auto& y = t.TeslaPosY;
    const auto& b = t.BeamChainTargets;
    return fb::TowerVisWire(t.TowerID, t.Rotation, t.CooldownPct, t.TargetEnemyIdx, t.Flags, t.CorruptionEffect,
                            t.XPLevel, t.Level, t.UltChargePct, t.CorruptionDepth, modeWord, t.TeslaChainCount,
                            t.TeslaTimerPct, t.TempoPulsePct, t.TempoBeatPct, x[0], y[0], x[1], y[1], x[2], y[2], x[3],
                            y[3], x[4], y[4], x[5], y[5], x[6], y[6], x[7], y[7], t.TempoTargetMasks[0],
                            t.TempoTargetMasks[1], t.TempoTargetMasks[2], t.TempoTargetMasks[3], t.PulseChargePct,
                            t.BeamRampPct, 0, t.XP, t.BeamChainCount, t.DisruptChainTimerPct, b[0], b[1], b[2], b[3],
                            b[4], t.DisruptChainFromX, t.DisruptChainFromY, t.DisruptChainToX, t.DisruptChainToY);
}

fb::CloudWire wireOf(const CloudWire& c) { return fb::CloudWire(c.PosX, c.PosY, c.Radius, c.Duration); }

fb::EventWire wireOf(const EventWire& e) { return fb::EventWire(e.Type, e.Data, e.Extra, e.X, e.Y, e.R, e.G, e.B, 0); }

// Writes the structs in place in the builder's buffer, element 0 first.
template <class W, class R>
flatbuffers::Offset<flatbuffers::Vector<const W*>> structVector(frameFlatBuilder& fbb, std::span<const R> list) {
    // The pointer stays good just until the builder grows again, so the copying has to finish
    // before EndVector, which pushes the length and may reallocate.
    uint8_t* out = fbb.StartStructVector(list.size(), sizeof(W), alignof(W));
    for (size_t i = 0; i < list.size(); ++i) {
        // Building the struct in a local and copying its bytes avoids treating raw buffer memory
        // as a live object.
        const W w = wireOf(list[i]);
        std::memcpy(out + i * sizeof(W), &w, sizeof(W));
    }
    return flatbuffers::Offset<flatbuffers::Vector<const W*>>(fbb.EndVector(list.size()));
}

}  // namespace

// Builds the vectors, then the table that refers to them. The returned span points into the
// builder's own memory, so use or copy it before the builder is reset, reused or destroyed. The
// list counts in the header are not written; the decoder derives them from the vector lengths.
// Lists must stay within the caps in vectorSlots, since decoding refuses longer ones.
std::span<const uint8_t> SerializeFrame(FrameBuilder& builder, const FrameHeader& h, std::span<const EnemyWire> enemies,
                                        std::span<const ProjWire> projectiles, std::span<const TowerVisWire> towers,
                                        std::span<const CloudWire> clouds, std::span<const EventWire> events) {
    auto& fbb = builder.impl().fbb;
    flatbuffers::Offset<flatbuffers::Vector<const fb::EventWire*>> ev;
    flatbuffers::Offset<flatbuffers::Vector<const fb::CloudWire*>> cl;
    flatbuffers::Offset<flatbuffers::Vector<const fb::TowerVisWire*>> tw;
    flatbuffers::Offset<flatbuffers::Vector<const fb::ProjWire*>> pr;
    flatbuffers::Offset<flatbuffers::Vector<const fb::EnemyWire*>> en;
    // FlatBuffers cannot nest a vector inside an open table, so the vectors come before
    // GameFrameBuilder starts. Because the buffer fills downwards, the events, written first, end
    // up furthest back and the enemies closest to the table.
    if (!events.empty()) ev = structVector<fb::EventWire>(fbb, events);
    if (!clouds.empty()) cl = structVector<fb::CloudWire>(fbb, clouds);
    if (!towers.empty()) tw = structVector<fb::TowerVisWire>(fbb, towers);
    if (!projectiles.empty()) pr = structVector<fb::ProjWire>(fbb, projectiles);
    if (!enemies.empty()) en = structVector<fb::EnemyWire>(fbb, enemies);

    fb::GameFrameBuilder t(fbb);
    t.add_FrameNumber(h.FrameNumber);
    t.add_GameState(h.GameState);
    t.add_GameSpeedIndex(h.GameSpeedIndex);
    t.add_WaveNumber(h.WaveNumber);
    t.add_Lives(h.Lives);
    t.add_P0Currency(h.P0Currency);
    t.add_P1Currency(h.P1Currency);
    t.add_Score(h.Score);
    t.add_EarlyWaveBonus(h.EarlyWaveBonus);
    t.add_WaveCooldown(h.WaveCooldown);
    t.add_Flags(h.Flags);
    t.add_BossEntranceTimer(h.BossEntranceTimer);
    t.add_CrescendoChoice(h.CrescendoChoice);
    t.add_CrescendoCycle(h.CrescendoCycle);
    t.add_RepriseUsesP0(h.RepriseUsesP0);
    t.add_RepriseUsesP1(h.RepriseUsesP1);
    t.add_RepriseCooldownP0(h.RepriseCooldownP0);
    t.add_RepriseCooldownP1(h.RepriseCooldownP1);
    t.add_RepriseSnapCount(h.RepriseSnapCount);
    // An absent field costs no payload bytes, and the layout check accepts its empty slot. The
    // position test also leaves out a negative or NaN value, which validateFrameHeader would
    // refuse if it arrived.
    if (h.BossMaxHealth != 0) t.add_BossMaxHealth(h.BossMaxHealth);
    if (h.MusicTrack != 0) t.add_MusicTrack(h.MusicTrack);
    if (h.MusicPositionSec > 0) t.add_MusicPositionSec(h.MusicPositionSec);
    // An empty list has no vector at all; validateGameFrameLayout reads the missing slot as a
    // count of zero.
    if (!enemies.empty()) t.add_Enemies(en);
    if (!projectiles.empty()) t.add_Projectiles(pr);
    if (!towers.empty()) t.add_Towers(tw);
    if (!clouds.empty()) t.add_Clouds(cl);
    if (!events.empty()) t.add_Events(ev);
    t.add_P0Score(h.P0Score);
    t.add_P1Score(h.P1Score);
    t.add_VersusResult(h.VersusResult);
    t.add_BossEntranceDefIndex(h.BossEntranceDefIndex);
    t.add_BossEntranceFlashTimer(h.BossEntranceFlashTimer);
    fbb.Finish(t.Finish());
    return {fbb.GetBufferPointer(), fbb.GetSize()};
}

// Writes a 4-byte source length in native byte order, then either an LZ4 block or the source
// itself, and returns the total bytes used. A destination of source size plus 4 is enough in every
// case, because the raw form is the fallback. The two spans must not overlap.
Result<size_t> CompressFrame(std::span<uint8_t> destination, std::span<const uint8_t> source) {
    if (destination.size() < 4) {
        return Fail(Errorf("statesync: compress buffer too small (%d < %d)", destination.size(), 4));
    }
    const size_t L = source.size();
    // This limit is below the int maximum, so it also justifies the later narrowing of the length
    // to uint32_t and int.
    if (L > static_cast<size_t>(LZ4_MAX_INPUT_SIZE)) {
        return Fail(Errorf("statesync: lz4 compress: %w", Error(Sprintf("input of %d bytes too large", L))));
    }
    const uint32_t raw = static_cast<uint32_t>(L);
    std::memcpy(destination.data(), &raw, 4);
    // LZ4 takes its capacity as an int, so a larger destination is reported as the int maximum
    // instead of wrapping negative.
    const size_t room = std::min<size_t>(destination.size() - 4, static_cast<size_t>(INT32_MAX));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(source.data()),
                                       reinterpret_cast<char*>(destination.data() + 4), static_cast<int>(L),
                                       static_cast<int>(room));
    // A block no shorter than the source gains nothing, and one exactly as
    // long would read back as the raw form: store the source itself.
    if (n > 0 && static_cast<size_t>(n) < L) return static_cast<size_t>(n) + 4;
    if (destination.size() - 4 < L) {
        return Fail(Errorf("statesync: compress buffer too small (%d < %d)", destination.size(), L + 4));
    }
    if (L > 0) std::memcpy(destination.data() + 4, source.data(), L);
    return L + 4;
}

// Returns how many bytes of the destination are valid, which may be fewer than its size. On a
// malformed block the destination may already be partly overwritten, so ignore its content after
// an error.
Result<size_t> DecompressFrame(std::span<uint8_t> destination, std::span<const uint8_t> source) {
    if (source.size() < 4) return Fail(Errorf("statesync: compressed data too short (%d bytes)", source.size()));
    uint32_t L = 0;
    std::memcpy(&L, source.data(), 4);
    if (destination.size() < L) {
        return Fail(Errorf("statesync: decompress buffer too small (%d < %d)", destination.size(), L));
    }
    // The total length alone tells the two forms apart: with a stored length of 100, a 104-byte
    // input is raw and any other size is taken as LZ4. The sum is done in size_t so that a length
    // near the 32-bit maximum cannot wrap.
    if (source.size() == size_t(L) + 4) {
        if (L > 0) std::memcpy(destination.data(), source.data() + 4, L);
        return size_t(L);
    }
    if (source.size() - 4 > static_cast<size_t>(INT32_MAX) || L > static_cast<uint32_t>(INT32_MAX)) {
        return Fail(Errorf("statesync: lz4 decompress: %w", Error("block too large")));
    }
    // The capacity passed is the declared length, not the full destination, so a block that
    // expands beyond its own prefix fails here.
    const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(source.data() + 4),
                                      reinterpret_cast<char*>(destination.data()), static_cast<int>(source.size() - 4),
                                      static_cast<int>(L));
    // LZ4 encodes the input position of the failure as a negative number, -(position) - 1; a
    // result of -13 is reported as position 12.
    if (n < 0) return Fail(Errorf("statesync: lz4 decompress: %w", Error(Sprintf("malformed block at %d", -n - 1))));
    // A block that decodes short would leave stale bytes in the frame.
    if (static_cast<uint32_t>(n) != L) {
        return Fail(Errorf("statesync: lz4 decompress: %w", Error(Sprintf("decoded %d bytes, want %d", n, L))));
    }
    return size_t(L);
}

namespace {

// Describes one vector field: its slot in the vtable, the bytes per element and the largest count
// accepted.
struct vectorSlot {
    int slot;
    int64_t size;
    int64_t cap;
};
// Row order matters, because the counts found for these rows fill FrameCounts by position. The
// sizes must equal those of the wire structs. The caps also keep the later narrowing lossless: 20
// and 255 fit a uint8_t count, the others a uint16_t.
constexpr vectorSlot vectorSlots[] = {{22, 48, 2000}, {23, 14, 500}, {24, 104, 100}, {25, 16, 20}, {26, 16, 255}};

// Gives the byte width of each scalar slot, with one byte as the default. A new wider field needs
// its own case, or its extent check would cover too few bytes. The vector slots 22 to 26 are
// skipped by the caller.
constexpr int scalarSize(int slot) {
    switch (slot) {
        case 0: case 5: case 6: case 7: case 9: case 11: case 16: case 17: case 19: case 21: case 27: case 28: case 31:
            return 4;
        case 3: case 4: case 8: case 30:
            return 2;
        default:
            return 1;
    }
}

bool finite(float v) { return std::isfinite(v); }
// NaN and infinities fail whatever the bounds; both bounds are inclusive.
bool inRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

// Walks the buffer by hand, from root offset to table, vtable, fields and vectors, proving that
// each extent lies inside the data before the reader follows it. It looks at positions and counts
// only, not at field values. Offsets are held as int64_t, so sums of 32-bit values from the input
// cannot overflow.
Result<FrameCounts> validateGameFrameLayout(std::span<const uint8_t> data) {
    using fb::load;
    const int64_t len = static_cast<int64_t>(data.size());
    if (len < 8) return Fail(Errorf("statesync: data too short (%d bytes)", len));
    const uint8_t* d = data.data();
    const int64_t root = load<uint32_t>(d);
    // The root offset itself fills the first four bytes, so the table cannot start before byte 4.
    if (root < 4 || len < root + 4) return Fail(Error("statesync: invalid root offset"));
    const int64_t s = load<int32_t>(d + root);
    // The table begins with the distance back to its vtable: a root of 40 and a distance of 20 put
    // the vtable at byte 20. Requiring 1 to root keeps it ahead of the table and inside the
    // buffer.
    if (s < 1 || s > root) return Fail(Error("statesync: invalid vtable offset"));
    const int64_t vt = root - s;
    if (len < vt + 4) return Fail(Error("statesync: truncated vtable"));
    const int64_t vs = load<uint16_t>(d + vt);
    const int64_t ts = load<uint16_t>(d + vt + 2);
    // The vtable holds two 16-bit sizes and then one 16-bit entry per slot, so 32 slots give the
    // maximum of 4 + 2 * 32 = 68 bytes.
    if (vs < 4 || vs > 68 || vs % 2 != 0 || len < vt + vs || ts < 4 || len < root + ts) {
        return Fail(Error("statesync: invalid table extent"));
    }
    // Answers a field's offset within the table, or 0 when it is absent. A vtable may end early
    // when its last slots are unused: slot 22 sits at byte 48, so a vtable shorter than 50 bytes
    // simply lacks it.
    auto entry = [&](int slot) -> int64_t {
        const int64_t at = 4 + 2 * static_cast<int64_t>(slot);
        return at + 2 <= vs ? load<uint16_t>(d + vt + at) : 0;
    };
    for (int slot = 0; slot <= 31; ++slot) {
        if (slot >= 22 && slot <= 26) continue;
        const int64_t o = entry(slot);
        const int64_t size = scalarSize(slot);
        // An offset below 4 would overlap the vtable distance at the start of the table.
        if (o != 0 && (o < 4 || o + size > ts || root + o + size > len)) {
            return Fail(Errorf("statesync: invalid field %d extent", slot));
        }
    }
    size_t counts[5] = {};
    for (int k = 0; k < 5; ++k) {
        const auto& v = vectorSlots[k];
        const int64_t w = entry(v.slot);
        if (w == 0) continue;
        if (w < 4 || w + 4 > ts || root + w + 4 > len) return Fail(Errorf("statesync: invalid field %d extent", v.slot));
        // A vector field stores a distance counted from the field's own position, not from the
        // table or the buffer start.
        const int64_t r = load<uint32_t>(d + root + w);
        if (r == 0 || len < root + w + r + 4) return Fail(Errorf("statesync: invalid vector %d offset", v.slot));
        const int64_t n = load<uint32_t>(d + root + w + r);
        // The count is capped before the size test. Three elements of 48 bytes then need 4 + 144 =
        // 148 bytes from the start of the vector, including its length prefix.
        if (n > v.cap) return Fail(Errorf("statesync: vector %d count %d exceeds %d", v.slot, n, v.cap));
        if (len < root + w + r + 4 + n * v.size) return Fail(Errorf("statesync: truncated vector %d", v.slot));
        counts[k] = static_cast<size_t>(n);
    }
    return FrameCounts{counts[0], counts[1], counts[2], counts[3], counts[4]};
}

// Checks header values that the layout pass cannot judge. The cast folds negatives into the upper
// bound, as -1 becomes 255, and the flag mask demands that bits 5 to 7 are clear. WaveCooldown and
// the reprise and boss entrance timers need only be finite, while the flash timer and music
// position must also not be negative.
Result<void> validateFrameHeader(const FrameHeader& h) {
    const bool bad = static_cast<uint8_t>(h.GameSpeedIndex) > 4 || h.P0Score < 0 || h.P1Score < 0 ||
                     h.VersusResult > 3 || (h.Flags & 0xE0) != 0 || !finite(h.WaveCooldown) ||
                     !finite(h.BossEntranceTimer) || !finite(h.RepriseCooldownP0) || !finite(h.RepriseCooldownP1) ||
                     !finite(h.BossEntranceFlashTimer) || h.BossEntranceFlashTimer < 0 ||
                     !finite(h.MusicPositionSec) || h.MusicPositionSec < 0;
    if (bad) return Fail(Error("statesync: invalid frame header"));
    return Ok();
}

namespace {

// Sets the list to n entries, keeping its storage when it has room.
template <class T>
void resizeList(std::vector<T>& list, size_t n) {
    if (n <= list.capacity()) {
        list.resize(n);
    } else {
        std::vector<T> fresh(n);
        list.swap(fresh);
    }
}

// Reverses the matching wireOf and skips the wire bytes that it fills with zeros. Values are
// copied unchecked; enemyOK judges them afterwards.
void readWire(EnemyWire& e, const fb::EnemyWire& w) {
    e.PosX = w.PosX(), e.PosY = w.PosY(), e.MaxHealth = w.MaxHealth(), e.MaxShield = w.MaxShield();
    e.DefIndex = w.DefIndex(), e.HealthPct = w.HealthPct(), e.ShieldPct = w.ShieldPct(), e.SlowPct = w.SlowPct();
    e.PathID = w.PathID(), e.Flags = w.Flags(), e.BossPhase = w.BossPhase(), e.ResonanceStacks = w.ResonanceStacks();
    e.Armor = w.Armor(), e.VulnerabilityTimer = w.VulnerabilityTimer(), e.VulnerabilityMult = w.VulnerabilityMult();
    e.SlowTimer = w.SlowTimer(), e.TeslaStunTimer = w.TeslaStunTimer();
    e.SentinelPinnedByTowerRef = w.SentinelPinnedByTowerRef(), e.SentinelPinTimer = w.SentinelPinTimer();
}

void readWire(ProjWire& p, const fb::ProjWire& w) {
    p.PosX = w.PosX(), p.PosY = w.PosY(), p.VelX = w.VelX(), p.VelY = w.VelY(), p.DefIndex = w.DefIndex();
    p.Flags = w.Flags(), p.PrismR = w.PrismR(), p.PrismG = w.PrismG(), p.PrismB = w.PrismB(), p.PrismA = w.PrismA();
}

void readWire(TowerVisWire& t, const fb::TowerVisWire& w) {
    t.TowerID = w.TowerID(), t.Rotation = w.Rotation(), t.CooldownPct = w.CooldownPct();
    t.TargetEnemyIdx = w.TargetEnemyIdx(), t.Flags = w.Flags(), t.CorruptionEffect = w.CorruptionEffect();
    t.XPLevel = w.XPLevel(), t.Level = w.Level(), t.UltChargePct = w.UltChargePct();
    t.CorruptionDepth = w.CorruptionDepth();
    // Converting to uint8_t keeps just the low byte, so each shift isolates one of the four packed
    // values.
    const uint32_t m = w.ModeWord();
    t.ActiveModeSlot = uint8_t(m), t.ReconfigureModeSlot = uint8_t(m >> 8);
    t.ReconfigureRemainingPct = uint8_t(m >> 16), t.UltDurationDeci = uint8_t(m >> 24);
    t.TeslaChainCount = w.TeslaChainCount(), t.TeslaTimerPct = w.TeslaTimerPct();
    t.TempoPulsePct = w.TempoPulsePct(), t.TempoBeatPct = w.TempoBeatPct();
    t.TeslaPosX = {w.TeslaX0(), w.TeslaX1(), w.TeslaX2(), w.TeslaX3(),
                   w.TeslaX4(), w.TeslaX5(), w.TeslaX6(), w.TeslaX7()};
    t.TeslaPosY = {w.TeslaY0(), w.TeslaY1(), w.TeslaY2(), w.TeslaY3(),
                   w.TeslaY4(), w.TeslaY5(), w.TeslaY6(), w.TeslaY7()};
    t.TempoTargetMasks = {w.TempoMask0(), w.TempoMask1(), w.TempoMask2(), w.TempoMask3()};
    t.PulseChargePct = w.PulseChargePct(), t.BeamRampPct = w.BeamRampPct(), t.XP = w.XP();
    t.BeamChainCount = w.BeamChainCount(), t.DisruptChainTimerPct = w.DisruptChainTimerPct();
    // The five targets are copied whatever BeamChainCount says; towerOK checks only the entries
    // within the count.
    t.BeamChainTargets = {w.BeamChain0(), w.BeamChain1(), w.BeamChain2(), w.BeamChain3(), w.BeamChain4()};
    t.DisruptChainFromX = w.DisruptChainFromX(), t.DisruptChainFromY = w.DisruptChainFromY();
    t.DisruptChainToX = w.DisruptChainToX(), t.DisruptChainToY = w.DisruptChainToY();
}

void readWire(CloudWire& c, const fb::CloudWire& w) {
    c.PosX = w.PosX(), c.PosY = w.PosY(), c.Radius = w.Radius(), c.Duration = w.Duration();
}

void readWire(EventWire& e, const fb::EventWire& w) {
    e.Type = w.Type(), e.Data = w.Data(), e.Extra = w.Extra(), e.X = w.X(), e.Y = w.Y();
    e.R = w.R(), e.G = w.G(), e.B = w.B();
}

// Accepts percentages up to 200, the half-percent scale of QuantizePct. A running stun timer
// requires flag bit 3, though the bit may be set without a timer. The pinning tower reference and
// its timer must be both zero or both nonzero. Zero means no tower, so with 3 towers the
// references 1, 2 and 3 pass.
bool enemyOK(const EnemyWire& e, size_t towers) {
    const bool pinned = e.SentinelPinnedByTowerRef != 0;
    return e.HealthPct <= 200 && e.ShieldPct <= 200 && inRange(e.Armor, 0, 1e9f) &&
           inRange(e.VulnerabilityTimer, 0, 3600) && inRange(e.SlowTimer, 0, 3600) &&
           inRange(e.TeslaStunTimer, 0, 3600) && inRange(e.SentinelPinTimer, 0, 3600) &&
           inRange(e.VulnerabilityMult, 0, 1000) && !(e.TeslaStunTimer > 0 && (e.Flags & (1 << 3)) == 0) &&
           pinned == (e.SentinelPinTimer != 0) && e.SentinelPinnedByTowerRef <= towers;
}

// Checks one tower against its own limits and against the sizes of the enemy and tower lists,
// which is why both counts are passed in.
bool towerOK(const TowerVisWire& t, size_t enemies, size_t towers) {
    if (t.TowerID == 0 || !finite(t.Rotation) || !finite(t.CooldownPct) || t.Flags > 31) return false;
    if (t.XPLevel == 0 || t.XPLevel > 5 || t.Level > 3 || t.UltChargePct > 100) return false;
    if (t.ActiveModeSlot > 7 || t.ReconfigureModeSlot > 7 || t.ReconfigureRemainingPct > 100) return false;
    // Flag bit 3 ties the reconfigure fields together: when set, the remaining percentage must be
    // 1 to 100; when clear, both the slot and the percentage must be 0. Slot 0 is therefore legal
    // during a switch.
    const bool switching = (t.Flags & (1 << 3)) != 0;
    if (!switching && (t.ReconfigureModeSlot != 0 || t.ReconfigureRemainingPct != 0)) return false;
    if (switching && t.ReconfigureRemainingPct == 0) return false;
    if ((t.Flags & 1) == 0 && t.UltDurationDeci != 0) return false;
    if (t.CorruptionEffect > 15 || t.CorruptionDepth > 2) return false;
    // 0xFFFF stands for no target; any other value must index the enemy list.
    if (t.TargetEnemyIdx != 0xFFFF && t.TargetEnemyIdx >= enemies) return false;
    if (t.TeslaChainCount > 8) return false;
    // The four masks form 128 bits, one per tower index. With 40 towers, bit 7 of word 1 is index
    // 39 and passes, while bit 8 is index 40 and fails. From 128 towers on, no bit can be out of
    // range.
    if (towers < 128) {
        for (size_t k = 0; k < 4; ++k) {
            for (size_t b = 0; b < 32; ++b) {
                if ((t.TempoTargetMasks[k] >> b & 1) != 0 && 32 * k + b >= towers) return false;
            }
        }
    }
    // The count must be bounded before the loop below, which uses it to index the five-entry
    // target array.
    if (t.XP > 1000000000 || t.BeamChainCount > 5) return false;
    for (size_t j = 0; j < t.BeamChainCount; ++j) {
        if (t.BeamChainTargets[j] == 0xFFFF || t.BeamChainTargets[j] >= enemies) return false;
    }
    return true;
}

// Puts the tower's state into one message. Rotation, cooldown, the tempo masks and the individual
// beam targets are checked by towerOK but not printed, so if the printed values look legal, the
// cause is among those.
Error towerError(size_t i, const TowerVisWire& t, size_t enemies) {
    return Errorf(
        "statesync: invalid tower state at %d (id=%d flags=%#x xpLevel=%d level=%d ult=%d%% modeSlot=%d "
        "reconfigure=%d/%d%% ultDeci=%d corruption=%d/%d target=%d/%d tesla=%d beam=%d xp=%d)",
        i, t.TowerID, t.Flags, t.XPLevel, t.Level, t.UltChargePct, t.ActiveModeSlot, t.ReconfigureModeSlot,
        t.ReconfigureRemainingPct, t.UltDurationDeci, t.CorruptionEffect, t.CorruptionDepth, t.TargetEnemyIdx,
        enemies, t.TeslaChainCount, t.BeamChainCount, t.XP);
}

}  // namespace

constexpr const char* malformedFlatBuffer = "statesync: malformed FlatBuffer";

// Decodes a frame into the caller's storage, reusing list capacity between calls. A null
// destination or a bad layout leaves the outputs untouched, but later failures can leave the
// header and some lists already changed, so discard them all on any error.
Result<void> DeserializeFrameInto(FrameHeader* header, std::span<const uint8_t> data, std::vector<EnemyWire>* enemies,
                                  std::vector<ProjWire>* projectiles, std::vector<TowerVisWire>* towers,
                                  std::vector<CloudWire>* clouds, std::vector<EventWire>* events) {
    if (header == nullptr || enemies == nullptr || projectiles == nullptr || towers == nullptr || clouds == nullptr ||
        events == nullptr) {
        return Fail(Error("statesync: nil decode destination"));
    }
    auto counts = validateGameFrameLayout(data);
    if (!counts) return Fail(std::move(counts.error()));
    // Reading the root offset relies on the layout check having established that the data holds at
    // least 8 bytes.
    const fb::GameFrameReader f(data, fb::load<uint32_t>(data.data()));
    FrameHeader h;
    h.FrameNumber = f.FrameNumber(), h.GameState = f.GameState(), h.GameSpeedIndex = f.GameSpeedIndex();
    h.WaveNumber = f.WaveNumber(), h.Lives = f.Lives(), h.P0Currency = f.P0Currency(), h.P1Currency = f.P1Currency();
    h.Score = f.Score(), h.P0Score = f.P0Score(), h.P1Score = f.P1Score(), h.VersusResult = f.VersusResult();
    h.EarlyWaveBonus = f.EarlyWaveBonus(), h.WaveCooldown = f.WaveCooldown(), h.Flags = f.Flags();
    h.BossEntranceTimer = f.BossEntranceTimer(), h.BossEntranceDefIndex = f.BossEntranceDefIndex();
    h.BossEntranceFlashTimer = f.BossEntranceFlashTimer(), h.CrescendoChoice = f.CrescendoChoice();
    h.CrescendoCycle = f.CrescendoCycle(), h.RepriseUsesP0 = f.RepriseUsesP0(), h.RepriseUsesP1 = f.RepriseUsesP1();
    h.RepriseCooldownP0 = f.RepriseCooldownP0(), h.RepriseCooldownP1 = f.RepriseCooldownP1();
    h.RepriseSnapCount = f.RepriseSnapCount(), h.BossMaxHealth = f.BossMaxHealth(), h.MusicTrack = f.MusicTrack();
    h.MusicPositionSec = f.MusicPositionSec();
    // Tested before the header is published, so values from a faulted read do not reach the
    // caller.
    if (f.faulted()) return Fail(Error(malformedFlatBuffer));
    *header = h;
    if (auto r = validateFrameHeader(h); !r) return r;
    const FrameCounts& c = *counts;
    // The lengths seen by the reader must match those proven by the layout pass, because the
    // latter size the lists and bound the loops below.
    if (f.EnemiesLength() != c.Enemies || f.ProjectilesLength() != c.Projectiles || f.TowersLength() != c.Towers ||
        f.CloudsLength() != c.Clouds || f.EventsLength() != c.Events) {
        return Fail(Error(f.faulted() ? malformedFlatBuffer : "statesync: vector length changed after validation"));
    }

    header->EnemyCount = static_cast<uint16_t>(c.Enemies);
    resizeList(*enemies, c.Enemies);
    for (size_t i = 0; i < c.Enemies; ++i) {
        fb::EnemyWire w;
        if (!f.Enemies(w, i)) return Fail(Errorf("statesync: missing enemy %d", i));
        if (f.faulted()) return Fail(Error(malformedFlatBuffer));
        readWire((*enemies)[i], w);
        // Enemies are decoded before towers, so the tower count comes from the layout pass, not
        // from the tower list, which may still hold the previous frame.
        if (!enemyOK((*enemies)[i], c.Towers)) return Fail(Errorf("statesync: invalid enemy state at %d", i));
    }
    header->ProjectileCount = static_cast<uint16_t>(c.Projectiles);
    resizeList(*projectiles, c.Projectiles);
    for (size_t i = 0; i < c.Projectiles; ++i) {
        fb::ProjWire w;
        if (!f.Projectiles(w, i)) return Fail(Errorf("statesync: missing projectile %d", i));
        if (f.faulted()) return Fail(Error(malformedFlatBuffer));
        readWire((*projectiles)[i], w);
        // Bit 7 must be clear; the other projectile fields are accepted as read.
        if (((*projectiles)[i].Flags & 0x80) != 0) return Fail(Errorf("statesync: invalid projectile flags at %d", i));
    }
    header->TowerCount = static_cast<uint16_t>(c.Towers);
    resizeList(*towers, c.Towers);
    for (size_t i = 0; i < c.Towers; ++i) {
        fb::TowerVisWire w;
        if (!f.Towers(w, i)) return Fail(Errorf("statesync: missing tower %d", i));
        if (f.faulted()) return Fail(Error(malformedFlatBuffer));
        readWire((*towers)[i], w);
        // Validation runs on the decoded copy, after the mode word has been split into its
        // separate fields.
        if (!towerOK((*towers)[i], c.Enemies, c.Towers)) return Fail(towerError(i, (*towers)[i], c.Enemies));
    }
    header->CloudCount = static_cast<uint8_t>(c.Clouds);
    resizeList(*clouds, c.Clouds);
    for (size_t i = 0; i < c.Clouds; ++i) {
        fb::CloudWire w;
        if (!f.Clouds(w, i)) return Fail(Errorf("statesync: missing cloud %d", i));
        if (f.faulted()) return Fail(Error(malformedFlatBuffer));
        CloudWire& e = (*clouds)[i];
        readWire(e, w);
        if (!finite(e.PosX) || !finite(e.PosY) || !finite(e.Radius) || !finite(e.Duration) || e.Radius < 0 ||
            e.Duration < 0) {
            return Fail(Errorf("statesync: invalid cloud state at %d", i));
        }
    }
    header->EventCount = static_cast<uint8_t>(c.Events);
    resizeList(*events, c.Events);
    for (size_t i = 0; i < c.Events; ++i) {
        fb::EventWire w;
        if (!f.Events(w, i)) return Fail(Errorf("statesync: missing event %d", i));
        if (f.faulted()) return Fail(Error(malformedFlatBuffer));
        EventWire& e = (*events)[i];
        readWire(e, w);
        // Event types run from 1 to 7, so a zeroed entry is refused.
        if (e.Type == 0 || e.Type > 7 || !finite(e.X) || !finite(e.Y)) {
            return Fail(Errorf("statesync: invalid event state at %d", i));
        }
    }
    return Ok();
}

}  // namespace hw::multiplayer
