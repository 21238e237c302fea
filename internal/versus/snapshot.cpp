/*
 * Encodes a two-arena match as one compact byte string and rebuilds an equal match from it. The
 * layout has no field tags, so each write function and its read counterpart must handle the same
 * fields in the same order and width. Writer and reader both hold on to a first error, which lets
 * long runs of fields go unchecked until a single test at the end. Both directions pass through
 * the same state validation, and a restore builds a separate match before it replaces the
 * caller's.
 */
#include "internal/versus/snapshot.hpp"

#include <cstring>

#include "internal/core/format.hpp"
#include "internal/digest/sha256.hpp"

namespace hw::versus {

namespace {
Error snapshotInvalid() { return Error(ErrInvalidVersusSnapshot); }
}  // namespace

// ---- writer ----

uint8_t* versusSnapshotWriter::reserve(size_t n) {
    if (err) return nullptr;
    if (buffer.size() + n > versusSnapshotLimit) {
        err = Error(ErrVersusSnapshotLimit);
        return nullptr;
    }
    buffer.resize(buffer.size() + n);
    return buffer.data() + buffer.size() - n;
}

void versusSnapshotWriter::le(uint64_t v, size_t n) {
    if (uint8_t* p = reserve(n)) {
        // Shifting by value gives little-endian output on any host: 0x1234 in two bytes is stored
        // as 34 12.
        for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void versusSnapshotWriter::u8(uint8_t v) { le(v, 1); }

void versusSnapshotWriter::fixed(std::span<const uint8_t> b) {
    if (uint8_t* p = reserve(b.size())) std::memcpy(p, b.data(), b.size());
}

void versusSnapshotWriter::text(std::string_view s) {
    // The length must be tested before it is narrowed to 16 bits, or a long string would get a
    // wrong prefix.
    if (s.size() > versusSnapshotTextLimit) {
        err = Error(ErrVersusSnapshotLimit);
        return;
    }
    u16(static_cast<uint16_t>(s.size()));
    fixed({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

// ---- reader ----

std::span<const uint8_t> versusSnapshotReader::take(size_t n) {
    if (err) return {};
    // Comparing with the bytes left, and not adding n to position, rules out wraparound. It relies
    // on position staying within data.size(), which the advance below preserves.
    if (data.size() - position < n) {
        fail();
        return {};
    }
    auto out = data.subspan(position, n);
    position += n;
    return out;
}

uint64_t versusSnapshotReader::le(size_t n) {
    auto b = take(n);
    uint64_t v = 0;
    // Starts from the last byte, the most significant one. After a failed take the span is empty
    // and the result is 0, so callers have to check ok() before relying on a value.
    for (size_t i = b.size(); i > 0; --i) v = v << 8 | b[i - 1];
    return v;
}

int64_t versusSnapshotReader::nonNegativeInt() {
    const int64_t v = i64();
    if (v < 0) {
        fail();
        return 0;
    }
    return v;
}

std::array<uint8_t, 32> versusSnapshotReader::fixed() {
    std::array<uint8_t, 32> out{};
    auto b = take(32);
    if (b.size() == 32) std::memcpy(out.data(), b.data(), 32);
    return out;
}

std::string versusSnapshotReader::text() {
    const size_t n = u16();
    if (n > versusSnapshotTextLimit) {
        fail();
        return {};
    }
    auto b = take(n);
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// ---- blocks ----

void writeVersusRules(versusSnapshotWriter& w, const VersusRules& r) {
    w.u16(r.Version), w.u16(r.TickRate), w.u16(r.InputDelayTicks), w.u16(r.DigestIntervalTicks);
    w.u32(r.OpeningBuildTicks), w.u32(r.IntermissionTicks), w.u32(r.MatchCapTicks);
    w.u16(r.AuthoredWaveCount);
    w.i64(r.StartingCurrency), w.i64(r.StartingIntegrity);
    w.u8(r.KillBountyPercent), w.u8(r.WaveStipendPercent);
    w.u16(r.SuddenDeathHealthStepBPS), w.u16(r.SuddenDeathSpeedStepBPS);
    w.u16(r.DisconnectGraceSeconds), w.u16(r.MaxUnackedTicks);
    w.u32(r.MaxInputBytesPerSeat);
    for (const auto& id : r.CoreSet) w.text(id);
}

// The comma operators and separate statements fix the order of the reads. Moving them into the
// arguments of one function call would leave their order unspecified.
VersusRules readVersusRules(versusSnapshotReader& rd) {
    VersusRules r;
    r.Version = rd.u16(), r.TickRate = rd.u16(), r.InputDelayTicks = rd.u16(), r.DigestIntervalTicks = rd.u16();
    r.OpeningBuildTicks = rd.u32(), r.IntermissionTicks = rd.u32(), r.MatchCapTicks = rd.u32();
    r.AuthoredWaveCount = rd.u16();
    r.StartingCurrency = rd.nonNegativeInt();
    r.StartingIntegrity = rd.nonNegativeInt();
    r.KillBountyPercent = rd.u8(), r.WaveStipendPercent = rd.u8();
    r.SuddenDeathHealthStepBPS = rd.u16(), r.SuddenDeathSpeedStepBPS = rd.u16();
    r.DisconnectGraceSeconds = rd.u16(), r.MaxUnackedTicks = rd.u16();
    r.MaxInputBytesPerSeat = rd.u32();
    for (auto& id : r.CoreSet) id = rd.text();
    return r;
}

void writeArenaFoundation(versusSnapshotWriter& w, const arena::ArenaState& s) {
    w.u16(s.SchemaVersion);
    w.u8(s.Config.ID);
    w.u64(s.Tick);
    const auto rng = s.RNG.State();
    w.u16(1);
    for (const auto& st : {rng.Wave, rng.Combat, rng.Procedural}) w.u16(st.Version), w.u64(st.State);
    w.u32(s.IDs.LastTowerID), w.u64(s.IDs.LastEnemyID), w.u64(s.IDs.LastProjectileID), w.u64(s.IDs.LastEventID);
    const auto& r = s.Resources;
    w.i64(r.Currency), w.i64(r.Integrity), w.i64(r.Score), w.i64(r.CurrentWaveIncome), w.i64(r.LastWaveIncome);
    w.u32(s.Counts.Towers), w.u32(s.Counts.Enemies), w.u32(s.Counts.Projectiles), w.u32(s.Counts.PoisonClouds);
    w.u8(s.Terminal);
    w.u64(s.ActorSequences[0]), w.u64(s.ActorSequences[1]);
}

// Of the arena's configuration only the ID is in the bytes. The rest comes from derived, and an ID
// mismatch rejects arenas stored in the wrong order.
arena::ArenaState readArenaFoundation(versusSnapshotReader& r, const arena::ArenaConfig& derived) {
    arena::ArenaState s;
    s.SchemaVersion = r.u16();
    s.Config = derived;
    if (r.u8() != derived.ID) r.fail();
    s.Tick = r.u64();
    arena::ArenaRNGStreamsState rng;
    rng.Version = r.u16();
    for (auto* st : {&rng.Wave, &rng.Combat, &rng.Procedural}) st->Version = r.u16(), st->State = r.u64();
    s.RNG = arena::NewArenaRNGStreams(derived.RootSeed);
    // The streams are created from the root seed and then moved to their saved positions. Restore
    // is skipped if the reader has already failed, since the values read would be placeholder
    // zeros.
    if (r.ok() && !s.RNG.Restore(rng)) r.fail();
    s.IDs.LastTowerID = r.u32(), s.IDs.LastEnemyID = r.u64(), s.IDs.LastProjectileID = r.u64(), s.IDs.LastEventID = r.u64();
    auto& res = s.Resources;
    res.Currency = r.i64(), res.Integrity = r.i64(), res.Score = r.i64(), res.CurrentWaveIncome = r.i64();
    res.LastWaveIncome = r.i64();
    s.Counts.Towers = r.u32(), s.Counts.Enemies = r.u32(), s.Counts.Projectiles = r.u32(), s.Counts.PoisonClouds = r.u32();
    s.Terminal = r.u8();
    s.ActorSequences[0] = r.u64(), s.ActorSequences[1] = r.u64();
    return s;
}

// Recomputes an arena's configuration from the match configuration, so that both the decoder and
// the validator have one value to compare against.
arena::ArenaConfig derivedArenaConfig(const VersusMatchConfig& c, arena::ArenaID id, const Digest& rulesHash) {
    return {id, c.MapID, c.RootSeed, c.Rules.Version, c.Rules.TickRate, 1, 256, arena::canonicalArenaBounds,
            c.ContentHash, rulesHash};
}

// Checks what the two arenas and the match must agree on: configuration, tick, integrity limits
// and outcome. It runs before encoding and again after decoding.
Result<void> validateVersusMatchSnapshotState(uint64_t t, VersusMatchResult r, const VersusMatchConfig& c,
                                              const arena::ArenaState& s0, const arena::ArenaState& s1) {
    if (!c.Validate() || r > 3 || t > c.Rules.MatchCapTicks) return Fail(snapshotInvalid());
    const Digest rulesHash = VersusRulesHash(c.Rules);
    const arena::ArenaState* states[2] = {&s0, &s1};
    for (arena::ArenaID i = 0; i < 2; ++i) {
        const auto& s = *states[i];
        if (!(s.Config == derivedArenaConfig(c, i, rulesHash)) || s.Tick != t || !s.Validate()) return Fail(snapshotInvalid());
        if (s.Resources.Integrity > c.Rules.StartingIntegrity) return Fail(snapshotInvalid());
        // Terminal and zero integrity must go together; either one without the other is rejected.
        if (s.Terminal > 1 || (s.Terminal == 1) != (s.Resources.Integrity == 0)) return Fail(snapshotInvalid());
        // Each arena takes input from its own seat, so the other seat's sequence number has to be
        // 0.
        if (s.ActorSequences[1 - i] != 0 || s.ActorSequences[i] > versusMaxActorSequence) return Fail(snapshotInvalid());
    }
    const int64_t i0 = s0.Resources.Integrity, i1 = s1.Resources.Integrity;
    // The outcome is worked out again from integrity and compared with the stored one. If both
    // cores stand, the result is a draw at MatchCapTicks and undecided before it; if both have
    // fallen, it is a draw at any tick.
    VersusMatchResult want;
    if (i0 > 0 && i1 == 0) {
        want = versusSeat0Won;
    } else if (i0 == 0 && i1 > 0) {
        want = versusSeat1Won;
    } else if (i0 == 0 && i1 == 0) {
        want = versusDraw;
    } else {
        want = t == c.Rules.MatchCapTicks ? versusDraw : versusUndecided;
    }
    if (r != want) return Fail(snapshotInvalid());
    return Ok();
}

// ---- the match snapshot ----

Result<void> writeVersusMatchSnapshot(versusSnapshotWriter& w, const VersusMatch& m) {
    if (m.Result() > 3) return Fail(snapshotInvalid());
    const auto s0 = m.Arena(0)->FoundationState(), s1 = m.Arena(1)->FoundationState();
    if (auto v = validateVersusMatchSnapshotState(m.Tick(), m.Result(), m.Config(), s0, s1); !v) return v;
    const auto& c = m.Config();
    w.fixed({reinterpret_cast<const uint8_t*>("HWVS"), 4});
    w.u16(1), w.u16(0);
    w.u64(c.RootSeed);
    w.text(c.MapID);
    w.fixed(c.ContentHash);
    writeVersusRules(w, c.Rules);
    w.u64(m.Tick());
    w.u8(m.Result());
    writeArenaFoundation(w, s0);
    writeArenaFoundation(w, s1);
    // One check covers all the writes above, because the writer keeps its error and ignores what
    // follows.
    if (w.Err()) return Fail(*w.Err());
    return Ok();
}

Result<std::vector<uint8_t>> MarshalVersusMatch(const VersusMatch& m) {
    versusSnapshotWriter w;
    if (auto r = writeVersusMatchSnapshot(w, m); !r) return Fail(r.error());
    return std::move(w.Bytes());
}

// Hashes the full encoding, so a change to the layout changes the digest even when the match state
// is the same.
Result<Digest> VersusMatchDigest(const VersusMatch& m) {
    auto b = MarshalVersusMatch(m);
    if (!b) return Fail(b.error());
    Digest d{};
    digest::SHA256(*b, d.data());
    return d;
}

// With wholeInput false, bytes may follow the snapshot and the reader is left positioned at them.
Result<decodedVersusMatch> readVersusMatchSnapshot(versusSnapshotReader& r, bool wholeInput) {
    if (r.Size() == 0) return Fail(snapshotInvalid());
    if (r.Size() > versusSnapshotLimit) return Fail(Error(ErrVersusSnapshotLimit));
    auto magic = r.take(4);
    if (magic.size() != 4 || std::memcmp(magic.data(), "HWVS", 4) != 0 || r.u16() != 1 || r.u16() != 0)
        return Fail(snapshotInvalid());
    decodedVersusMatch d;
    d.Config.RootSeed = r.u64();
    d.Config.MapID = r.text();
    d.Config.ContentHash = r.fixed();
    d.Config.Rules = readVersusRules(r);
    d.Tick = r.u64();
    d.Result = r.u8();
    // Must come before the rules are hashed and the arena configurations derived, as a truncated
    // input would otherwise feed default values into both.
    if (!r.ok() || !d.Config.Validate() || d.Result >= 4) return Fail(snapshotInvalid());
    const Digest rulesHash = VersusRulesHash(d.Config.Rules);
    for (arena::ArenaID i = 0; i < 2; ++i) {
        d.States[i] = readArenaFoundation(r, derivedArenaConfig(d.Config, i, rulesHash));
        if (!r.ok() || d.States[i].Tick != d.Tick || !d.States[i].Validate()) return Fail(snapshotInvalid());
    }
    if (wholeInput && r.Position() != r.Size()) return Fail(snapshotInvalid());
    if (!validateVersusMatchSnapshotState(d.Tick, d.Result, d.Config, d.States[0], d.States[1])) return Fail(snapshotInvalid());
    return d;
}

Result<decodedVersusMatch> decodeVersusSnapshot(std::span<const uint8_t> b) {
    versusSnapshotReader r(b);
    return readVersusMatchSnapshot(r, true);
}

namespace {
// The match is first created from its configuration, then each arena's saved state is laid over
// it, and tick and result are set last.
Result<VersusMatch> matchFrom(const decodedVersusMatch& d) {
    auto m = NewVersusMatch(d.Config);
    if (!m) return Fail(m.error());
    for (arena::ArenaID i = 0; i < 2; ++i) {
        if (!m->Arena(i)->RestoreFoundationState(d.States[i])) return Fail(snapshotInvalid());
    }
    m->restoreProgress(d.Tick, d.Result);
    return m;
}
}  // namespace

Result<VersusMatch> NewVersusMatchFromSnapshot(std::span<const uint8_t> b) {
    auto d = decodeVersusSnapshot(b);
    if (!d) return Fail(d.error());
    return matchFrom(*d);
}

// Replaces m only after all checks have passed, so any failure leaves the running match as it was.
// The snapshot must carry the same configuration as m.
Result<void> RestoreVersusMatchBinary(VersusMatch& m, std::span<const uint8_t> b) {
    auto fresh = NewVersusMatchFromSnapshot(b);
    if (!fresh) return Fail(fresh.error());
    if (!(fresh->Config() == m.Config())) return Fail(Errorf("%w: manifest mismatch", snapshotInvalid()));
    auto again = MarshalVersusMatch(*fresh);
    // Encoding the rebuilt match again must give the input byte for byte, including its length.
    // This catches input that decodes but does not survive the round trip, which would otherwise
    // give a different digest.
    if (!again || !std::equal(again->begin(), again->end(), b.begin(), b.end()))
        return Fail(Errorf("%w: non-canonical encoding", snapshotInvalid()));
    m = std::move(*fresh);
    return Ok();
}

}  // namespace hw::versus
