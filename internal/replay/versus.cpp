/*
 * Records, encodes, checks and plays back replays of two-seat lockstep matches. A recorder appends
 * commands, commits, digests and checkpoints to one replay; finalizing derives the counts and the
 * checksum, validates the whole and writes four sections: header JSON, binary timeline, summary
 * JSON and binary checkpoints. Parsing decodes those sections and runs the same validator over the
 * result. Playback validates once more, then feeds the commits to the caller's hooks in tick order
 * and compares state digests as it goes. Commits refer to commands by index, so command order must
 * stay as it was recorded.
 */
#include "internal/replay/versus.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <tuple>

#include <nlohmann/json.hpp>

#include "internal/core/format.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/replay/recorder.hpp"

namespace hw::replay {

namespace {

using ojson = nlohmann::ordered_json;

// The decoders hold counts to these limits before they allocate. A snapshot may nominally be as
// large as a section, but the 12-byte section header and the 80-byte entry count too, so one
// snapshot can take at most 16777216 - 92 = 16777124 bytes.
constexpr size_t maxCommandsPerSeat = 131072, maxPayload = 4096, maxCommits = 131072, maxDigests = 8192,
                 maxCheckpoints = 512, maxSnapshot = 16777216, maxSection = 16777216;
// The largest uint32_t. The base summary's tick total is narrowed to that width, so a later end
// tick would wrap.
constexpr uint64_t maxLegacyTick = 4294967295u;

// Wraps the sentinel, so callers can still recognise the kind of error while the text names the
// broken rule.
Error invalid(std::string_view what) { return Errorf("%w: %s", Error(ErrInvalidVersusReplay), what); }

// The validators take an all-zero ID, hash or digest to mean that it was not filled in.
template <size_t N>
bool allZero(const std::array<uint8_t, N>& a) {
    return std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0; });
}

// The end-of-match digest is asked for under versusScopeMatch; the two small values are the other
// scopes a record may carry.
bool validScope(uint8_t s) { return s == 0 || s == 1 || s == versusScopeMatch; }

Digest32 sha(std::span<const uint8_t> b) {
    Digest32 d;
    digest::SHA256(b, d.data());
    return d;
}

// A view, not a copy: the string must stay alive and unchanged while the span is in use.
std::span<const uint8_t> bytesOf(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// --- binary sections ---------------------------------------------------------

class writer {
public:
    // The room is a first allocation and no limit; the buffer can grow up to maxSection.
    explicit writer(size_t room) { out.reserve(room); }
    // Overflow is sticky. Once one write would pass maxSection, later writes are dropped too, even
    // small ones that would fit, since they would land at the wrong offset. Callers can therefore
    // chain writes and look at the result once, in done().
    void put(const void* p, size_t n) {
        if (over || out.size() + n > maxSection) {
            over = true;
            return;
        }
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // Writes the least significant byte first whatever the host's byte order: uint16_t 0x0102
    // becomes 02 01. The width comes from T, so callers spell out the type to fix the layout.
    template <class T>
    void le(T v) {
        uint8_t b[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) b[i] = uint8_t(uint64_t(v) >> (8 * i));
        put(b, sizeof b);
    }
    // Moves the buffer out, so the writer is spent after this call.
    Result<std::vector<uint8_t>> done() {
        if (over) return Fail(Error(ErrVersusReplayLimits));
        return std::move(out);
    }

private:
    std::vector<uint8_t> out;
    bool over = false;
};

// After its first failure every read gives zero, so a decoder runs to its
// end and reports once.
class reader {
public:
    // Borrows the bytes; they must outlive the reader.
    explicit reader(std::span<const uint8_t> b) : buf(b) {}
    // Public because the decoders check it early where a bad header or a long loop should stop the
    // work.
    bool failed = false;

    template <class T>
    T le() {
        // pos stays at or below the buffer's size, so this subtraction cannot wrap. Adding
        // sizeof(T) to pos and comparing would need its own overflow argument.
        if (failed || buf.size() - pos < sizeof(T)) return fail<T>();
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(buf[pos + i]) << (8 * i);
        pos += sizeof(T);
        return T(v);
    }
    // Reserved bytes must be zero because decoding drops them. Playback encodes the timeline again
    // and checks its hash, so a nonzero value accepted here would be lost and the checksum would
    // no longer match.
    void zero8() {
        if (le<uint8_t>() != 0) failed = true;
    }
    void zero16() {
        if (le<uint16_t>() != 0) failed = true;
    }
    // A count no larger than largest, for which the bytes left could hold
    // that many elements of the given size.
    uint32_t count(size_t largest, size_t elementSize) {
        const uint32_t n = le<uint32_t>();
        // Dividing the bytes left avoids an overflow in n * elementSize. With 100 bytes left and
        // 32-byte elements the quotient is 3, so a count of 4 fails. Failure returns zero, so a
        // forged count cannot make the caller reserve memory for it.
        if (failed || n > largest || (buf.size() - pos) / elementSize < n) return fail<uint32_t>();
        return n;
    }
    // The length is checked before the vector is allocated; on failure the position stays put and
    // the result is empty.
    std::vector<uint8_t> bytes(size_t n) {
        if (failed || buf.size() - pos < n) {
            failed = true;
            return {};
        }
        std::vector<uint8_t> out(buf.begin() + pos, buf.begin() + pos + n);
        pos += n;
        return out;
    }
    // For digests and magic bytes whose length is part of the layout. A short buffer gives an
    // all-zero array and marks the failure.
    template <size_t N>
    std::array<uint8_t, N> fixed() {
        std::array<uint8_t, N> a{};
        if (failed || buf.size() - pos < N) {
            failed = true;
            return a;
        }
        std::memcpy(a.data(), buf.data() + pos, N);
        pos += N;
        return a;
    }
    // Decoders require this after the last field, so trailing bytes make a section malformed.
    bool atEnd() const { return pos == buf.size(); }

private:
    template <class T>
    T fail() {
        failed = true;
        return T{};
    }
    std::span<const uint8_t> buf;
    size_t pos = 0;
};

// --- JSON --------------------------------------------------------------------

template <size_t N>
ojson arrayOf(const std::array<uint8_t, N>& a) {
    // Bytes are stored as a list of numbers, so {1, 255} becomes [1,255]; the array branch of take
    // reads that form back.
    ojson j = ojson::array();
    for (uint8_t b : a) j.push_back(b);
    return j;
}

// Unknown keys are ignored; a key of the wrong type is an error.
template <class T>
Result<void> take(const ojson& o, const char* key, T& out) {
    const auto it = o.find(key);
    // A missing or null key leaves the field as it was and counts as success. Whether the field
    // was required is for validation to decide.
    if (it == o.end() || it->is_null()) return Ok();
    try {
        if constexpr (std::is_integral_v<T>) {
            // True for signed and unsigned JSON integers, but not for a number written with a
            // fraction, so 3.0 is refused.
            if (!it->is_number_integer()) throw std::invalid_argument("integer");
            if constexpr (std::is_signed_v<T>) {
                const auto v = it->get<int64_t>();
                if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) throw std::out_of_range("");
                out = T(v);
            } else {
                // Negative numbers are refused here instead of wrapping to large values. The rest
                // are read at full 64-bit width and then held to the range of T: 300 does not fit
                // a uint8_t and fails.
                if (it->is_number_unsigned() || it->get<int64_t>() >= 0) {
                    const auto v = it->get<uint64_t>();
                    if (v > std::numeric_limits<T>::max()) throw std::out_of_range("");
                    out = T(v);
                } else {
                    throw std::out_of_range("");
                }
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            out = it->get<std::string>();
        } else {
            // Fixed byte arrays and two-element arrays.
            if (!it->is_array() || it->size() != out.size()) throw std::invalid_argument("array");
            // Elements are range-checked one at a time, so 256 in a byte array fails. The elements
            // before it have been written by then; callers discard the whole object on error.
            for (size_t i = 0; i < out.size(); ++i) {
                using E = typename T::value_type;
                const auto v = (*it)[i].template get<int64_t>();
                if (v < 0 || uint64_t(v) > std::numeric_limits<E>::max()) throw std::out_of_range("");
                out[i] = E(v);
            }
        }
    } catch (const std::exception&) {
        // Exceptions end here. Wrong type, wrong length and out of range give the same message,
        // which names the key.
        return Fail(Errorf("json: cannot read field %q", key));
    }
    return Ok();
}

// Adds members to JSON text that the base encoder has already produced. The ordered type keeps the
// base keys in place and appends the new ones; a key present in both takes the new value at its
// old position. An error in the base is passed on untouched.
Result<std::string> withMembers(Result<std::string> base, const ojson& extra) {
    if (!base) return base;
    try {
        auto o = ojson::parse(*base);
        for (const auto& [k, v] : extra.items()) o[k] = v;
        // The strict handler throws on invalid UTF-8, so a player name with broken bytes becomes
        // an error and is not silently altered.
        return o.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const std::exception& e) {
        return Fail(Error(e.what()));
    }
}

// The match identity goes under one key beside the base header's keys, so the base decoder can
// read the same text.
Result<std::string> encodeHeader(const VersusHeader& h) {
    const auto& m = h.Match;
    ojson seats = ojson::array();
    for (const auto& s : m.Seats) {
        ojson o = {{"seat_id", s.SeatID}};
        // Empty names are left out of the text; on reading, an absent key is no error.
        if (!s.PlayerID.empty()) o["player_id"] = s.PlayerID;
        if (!s.PlayerName.empty()) o["player_name"] = s.PlayerName;
        seats.push_back(o);
    }
    ojson match = ojson::object();
    match["match_id"] = arrayOf(m.MatchID);
    match["epoch"] = m.Epoch;
    match["level_id"] = m.LevelID;
    match["seed"] = m.Seed;
    match["rules_version"] = m.RulesVersion;
    match["tick_rate"] = m.TickRate;
    match["input_delay_ticks"] = m.InputDelayTicks;
    match["digest_interval_ticks"] = m.DigestIntervalTicks;
    match["max_unacked_ticks"] = m.MaxUnackedTicks;
    match["simulation_schema"] = m.SimulationSchema;
    match["action_list_schema"] = m.ActionListSchema;
    match["action_schema"] = m.ActionSchema;
    match["snapshot_schema"] = m.SnapshotSchema;
    match["prng_schema"] = m.PRNGSchema;
    match["worker_policy"] = m.WorkerPolicy;
    match["build_hash"] = arrayOf(m.BuildHash);
    match["content_hash"] = arrayOf(m.ContentHash);
    match["rules_hash"] = arrayOf(m.RulesHash);
    match["seats"] = seats;
    // A brace list of pairs that start with a string becomes a JSON object, so this is one named
    // member and not an array.
    return withMembers(EncodeHeaderJSON(h.Base), ojson{{"versus_match", match}});
}

// Reads the text twice: the base decoder takes its own fields, then a second parse picks out the
// match object.
Result<VersusHeader> decodeHeader(std::string_view text) {
    auto base = DecodeHeaderJSON(text);
    if (!base) return Fail(base.error());
    VersusHeader h{std::move(*base), {}};
    ojson o;
    try {
        o = ojson::parse(text);
    } catch (const std::exception& e) {
        return Fail(Error(e.what()));
    }
    const auto it = o.find("versus_match");
    // A missing match object is not an error at this stage; Validate, which runs after decoding,
    // judges the identity.
    if (it == o.end() || it->is_null()) return h;
    if (!it->is_object()) return Fail(Error("json: cannot read field \"versus_match\""));
    auto& m = h.Match;
    const ojson& j = *it;
    Result<void> r = Ok();
    // Stops reading after the first failure, so r keeps the first error and the calls below need
    // no checks between them.
    auto f = [&](const char* k, auto& v) {
        if (r) r = take(j, k, v);
    };
    f("match_id", m.MatchID), f("epoch", m.Epoch), f("level_id", m.LevelID), f("seed", m.Seed);
    f("rules_version", m.RulesVersion), f("tick_rate", m.TickRate), f("input_delay_ticks", m.InputDelayTicks);
    f("digest_interval_ticks", m.DigestIntervalTicks), f("max_unacked_ticks", m.MaxUnackedTicks);
    f("simulation_schema", m.SimulationSchema), f("action_list_schema", m.ActionListSchema);
    f("action_schema", m.ActionSchema), f("snapshot_schema", m.SnapshotSchema), f("prng_schema", m.PRNGSchema);
    f("worker_policy", m.WorkerPolicy), f("build_hash", m.BuildHash), f("content_hash", m.ContentHash);
    f("rules_hash", m.RulesHash);
    if (!r) return Fail(r.error());
    if (const auto s = j.find("seats"); s != j.end() && !s->is_null()) {
        // The loop below indexes exactly two seats, so a list of another length is refused first.
        if (!s->is_array() || s->size() != 2) return Fail(Error("json: cannot read field \"seats\""));
        for (size_t i = 0; i < 2 && r; ++i) {
            const ojson& seat = (*s)[i];
            if (!seat.is_object()) return Fail(Error("json: cannot read field \"seats\""));
            r = take(seat, "seat_id", m.Seats[i].SeatID);
            if (r) r = take(seat, "player_id", m.Seats[i].PlayerID);
            if (r) r = take(seat, "player_name", m.Seats[i].PlayerName);
        }
        if (!r) return Fail(r.error());
    }
    return h;
}

// The counts written here are trusted by nobody on reading: validation compares them with the
// decoded transcript.
Result<std::string> encodeSummary(const VersusSummary& s) {
    ojson extra = ojson::object();
    extra["versus_outcome"] = s.Outcome;
    extra["versus_end_reason"] = s.EndReason;
    extra["winning_seat"] = s.WinningSeat;
    extra["end_tick"] = s.EndTick;
    // Two numbers in braces become a JSON array, since the first element is not a string key.
    extra["seat_command_counts"] = {s.SeatCommandCounts[0], s.SeatCommandCounts[1]};
    extra["commit_count"] = s.CommitCount;
    extra["digest_count"] = s.DigestCount;
    extra["checkpoint_count"] = s.CheckpointCount;
    extra["final_state_digest"] = arrayOf(s.FinalStateDigest);
    return withMembers(EncodeSummaryJSON(s.Base), extra);
}

// Works like decodeHeader, except that the versus fields sit at the top level beside the base
// ones.
Result<VersusSummary> decodeSummary(std::string_view text) {
    auto base = DecodeSummaryJSON(text);
    if (!base) return Fail(base.error());
    VersusSummary s;
    s.Base = std::move(*base);
    ojson o;
    try {
        o = ojson::parse(text);
    } catch (const std::exception& e) {
        return Fail(Error(e.what()));
    }
    Result<void> r = Ok();
    auto f = [&](const char* k, auto& v) {
        if (r) r = take(o, k, v);
    };
    f("versus_outcome", s.Outcome), f("versus_end_reason", s.EndReason), f("winning_seat", s.WinningSeat);
    f("end_tick", s.EndTick), f("seat_command_counts", s.SeatCommandCounts), f("commit_count", s.CommitCount);
    f("digest_count", s.DigestCount), f("checkpoint_count", s.CheckpointCount);
    f("final_state_digest", s.FinalStateDigest);
    if (!r) return Fail(r.error());
    return s;
}

// Takes both letter cases and returns -1 for other characters, which callers must test before
// combining digits.
int hexNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Compares decoded bytes, so the case of the stored hex does not matter: "a3" and "A3" both give
// 10 * 16 + 3 = 163.
bool checksumMatches(std::string_view hex, const Digest32& want) {
    if (hex.size() != 64) return false;
    for (size_t i = 0; i < 32; ++i) {
        const int hi = hexNibble(hex[2 * i]), lo = hexNibble(hex[2 * i + 1]);
        // The sign tests come first because a bad low digit of -1 would narrow to 255 and could
        // match a real 0xff byte.
        if (hi < 0 || lo < 0 || uint8_t(hi << 4 | lo) != want[i]) return false;
    }
    return true;
}

}  // namespace

// Checks the header alone and stops at the first broken rule. The validator for the whole replay
// calls this first, then relies on the snapshot schema found here.
Result<void> VersusHeader::Validate() const {
    const auto& b = Base;
    const auto& m = Match;
    if (b.FormatVersion != formatVersionVersus || b.ReplayKind != replayKindVersusLockstep) {
        return Fail(invalid("format or replay kind"));
    }
    // Zero means unset for these fields, with one exception: an input delay of 0 is valid. The
    // seed is not tested here, since zero is a usable seed.
    const bool complete = !allZero(m.MatchID) && m.Epoch != 0 && m.LevelID != 0 && m.RulesVersion != 0 &&
                          m.TickRate >= 1 && m.TickRate <= 240 && m.InputDelayTicks <= 120 &&
                          m.DigestIntervalTicks != 0 && m.MaxUnackedTicks != 0 && m.SimulationSchema != 0 &&
                          m.ActionListSchema != 0 && m.ActionSchema != 0 && m.SnapshotSchema != 0 &&
                          m.PRNGSchema != 0 && m.WorkerPolicy != 0 && !allZero(m.BuildHash) &&
                          !allZero(m.ContentHash) && !allZero(m.RulesHash);
    if (!complete) return Fail(invalid("incomplete match identity"));
    // Level and seed are stored in both the base header and the match, so the two copies must
    // agree.
    if (b.LevelNum != int64_t(m.LevelID) || b.Seed != m.Seed || !b.CanonicalFloats) {
        return Fail(invalid("base header disagrees with deterministic identity"));
    }
    // These base fields have no counterpart in the match identity, so they must be empty. Starting
    // currency and lives may be zero, but there must be at least one wave.
    const bool profileFree = b.DailySeed == 0 && b.ScenarioID.empty() && b.HeroID.empty() && b.StartCurrency >= 0 &&
                             b.StartLives >= 0 && b.TotalWaves > 0 && b.UnlockedSkills.empty() &&
                             b.ActiveModes.empty() && b.UnlockedModes.empty() && b.SynergyLevels.empty() &&
                             b.TargetingModes.empty() && b.TargetingFilters.empty() && b.StarUpgrades.empty() &&
                             b.ARIASlots.empty() && b.ManualTargets.empty();
    if (!profileFree) return Fail(invalid("versus header contains profile-owned state"));
    for (uint8_t i = 0; i < 2; ++i) {
        // A seat's ID must equal its index, because streams, commits and playback find seats by
        // position. The name limits count bytes, not characters.
        const auto& s = m.Seats[i];
        if (s.SeatID != i || s.PlayerID.size() > 256 || s.PlayerName.size() > 256) {
            return Fail(invalid("invalid seat identity"));
        }
    }
    return Ok();
}

// The layout is an 8-byte header, two seat streams, the commits and the digests, with a count
// before each variable list. The checksum is taken over these bytes, so a change in field order or
// width changes the format. Nothing is validated here; the one failure is a section that grows too
// large.
Result<std::vector<uint8_t>> encodeVersusTimeline(const VersusReplay& r) {
    writer w(1024);
    w.put("HWVT", 4), w.le<uint16_t>(1), w.le<uint8_t>(2), w.le<uint8_t>(0);
    for (const auto& s : r.Streams) {
        w.le<uint8_t>(s.SeatID), w.le<uint8_t>(0), w.le<uint16_t>(0), w.le<uint32_t>(uint32_t(s.Commands.size()));
        for (const auto& c : s.Commands) {
            // The fixed part of a command is 8 + 4 + 1 + 1 + 2 + 4 = 20 bytes, the element size
            // the decoder passes to count. The payload follows it.
            w.le<uint64_t>(c.Tick), w.le<uint32_t>(c.Sequence), w.le<uint8_t>(c.ArenaID), w.le<uint8_t>(0);
            w.le<uint16_t>(0), w.le<uint32_t>(uint32_t(c.Payload.size()));
            w.put(c.Payload.data(), c.Payload.size());
        }
    }
    w.le<uint32_t>(uint32_t(r.Commits.size()));
    for (const auto& c : r.Commits) {
        // One commit takes 8 + 8 bytes and two seat references of 8 each, 32 in total.
        w.le<uint64_t>(c.Tick), w.le<uint64_t>(c.BatchID);
        for (const auto& s : c.Seats) w.le<uint32_t>(s.Sequence), w.le<uint32_t>(s.CommandIndex);
    }
    w.le<uint32_t>(uint32_t(r.Digests.size()));
    for (const auto& d : r.Digests) {
        // One digest takes 8 + 1 + 1 + 2 + 32 = 44 bytes.
        w.le<uint64_t>(d.Tick), w.le<uint8_t>(d.Scope), w.le<uint8_t>(0), w.le<uint16_t>(0);
        w.put(d.Digest.data(), 32);
    }
    return w.done();
}

// Must mirror encodeVersusTimeline field by field. It overwrites the streams, commits and digests
// of the target and may leave them half filled on failure, so the caller must drop the replay
// then. Only the shape is checked here; order and references are left to validateVersusReplay.
Result<void> decodeVersusTimeline(std::span<const uint8_t> b, VersusReplay& into) {
    if (b.size() > maxSection) return Fail(Error(ErrVersusReplayLimits));
    reader rd(b);
    const auto magic = rd.fixed<4>();
    const auto version = rd.le<uint16_t>();
    const auto streams = rd.le<uint8_t>();
    const auto reserved = rd.le<uint8_t>();
    // Tested before any count is read, so bytes of another kind fail with a header error.
    if (rd.failed || std::memcmp(magic.data(), "HWVT", 4) != 0 || version != 1 || streams != 2 || reserved != 0) {
        return Fail(invalid("timeline header"));
    }
    for (auto& s : into.Streams) {
        s.SeatID = rd.le<uint8_t>();
        rd.zero8(), rd.zero16();
        // 20 is the size of a command with an empty payload, which gives the largest number of
        // commands the remaining bytes could hold.
        const uint32_t n = rd.count(maxCommandsPerSeat, 20);
        s.Commands.clear();
        s.Commands.reserve(n);
        // Without the failure test, a broken command would be followed by up to n more empty
        // records.
        for (uint32_t i = 0; i < n && !rd.failed; ++i) {
            VersusCommandRecord c;
            // The comma operator runs its operands from left to right, so the fields are read in
            // stored order. Moving one shifts those after it.
            c.Tick = rd.le<uint64_t>(), c.Sequence = rd.le<uint32_t>(), c.ArenaID = rd.le<uint8_t>();
            rd.zero8(), rd.zero16();
            // A bad length comes back as zero with the failure set, so the outer call returns an
            // empty payload.
            c.Payload = rd.bytes(rd.count(maxPayload, 1));
            s.Commands.push_back(std::move(c));
        }
    }
    const uint32_t commits = rd.count(maxCommits, 32);
    // A rejected count is zero, so nothing is allocated and the loop is skipped.
    into.Commits.assign(commits, {});
    for (auto& c : into.Commits) {
        c.Tick = rd.le<uint64_t>(), c.BatchID = rd.le<uint64_t>();
        for (auto& s : c.Seats) s.Sequence = rd.le<uint32_t>(), s.CommandIndex = rd.le<uint32_t>();
    }
    const uint32_t digests = rd.count(maxDigests, 44);
    into.Digests.assign(digests, {});
    for (auto& d : into.Digests) {
        d.Tick = rd.le<uint64_t>(), d.Scope = rd.le<uint8_t>();
        rd.zero8(), rd.zero16();
        d.Digest = rd.fixed<32>();
    }
    // Failures from the reads above are gathered here, along with bytes left over after the last
    // digest.
    if (rd.failed || !rd.atEnd()) return Fail(invalid("malformed timeline"));
    return Ok();
}

// A 12-byte header is followed by entries of 80 fixed bytes plus the snapshot: 8 + 1 + 1 + 2 + 4
// for the fields and 32 + 32 for the digests. RecordCheckpoint repeats these numbers in its size
// sum, so they must change together.
Result<std::vector<uint8_t>> encodeVersusCheckpoints(const VersusReplay& r) {
    writer w(256);
    w.put("HWVC", 4), w.le<uint16_t>(1), w.le<uint16_t>(0), w.le<uint32_t>(uint32_t(r.Checkpoints.size()));
    for (const auto& c : r.Checkpoints) {
        w.le<uint64_t>(c.Tick), w.le<uint8_t>(c.Scope), w.le<uint8_t>(0), w.le<uint16_t>(c.SnapshotSchema);
        w.le<uint32_t>(uint32_t(c.Snapshot.size()));
        w.put(c.SnapshotHash.data(), 32), w.put(c.StateDigest.data(), 32);
        w.put(c.Snapshot.data(), c.Snapshot.size());
    }
    return w.done();
}

// Mirrors encodeVersusCheckpoints. After a failed read the remaining entries are filled with
// zeros, at most 512 of them, and the failure is reported at the end.
Result<void> decodeVersusCheckpoints(std::span<const uint8_t> b, VersusReplay& into) {
    if (b.size() > maxSection) return Fail(Error(ErrVersusReplayLimits));
    reader rd(b);
    const auto magic = rd.fixed<4>();
    const auto version = rd.le<uint16_t>();
    const auto reserved = rd.le<uint16_t>();
    if (rd.failed || std::memcmp(magic.data(), "HWVC", 4) != 0 || version != 1 || reserved != 0) {
        return Fail(invalid("checkpoint header"));
    }
    const uint32_t n = rd.count(maxCheckpoints, 80);
    into.Checkpoints.assign(n, {});
    for (auto& c : into.Checkpoints) {
        c.Tick = rd.le<uint64_t>(), c.Scope = rd.le<uint8_t>();
        rd.zero8();
        c.SnapshotSchema = rd.le<uint16_t>();
        // The length comes before the two digests but the snapshot after them. This check still
        // counts those 64 bytes as available, so the read of the snapshot tests the length again.
        const uint32_t len = rd.count(maxSnapshot, 1);
        c.SnapshotHash = rd.fixed<32>(), c.StateDigest = rd.fixed<32>();
        c.Snapshot = rd.bytes(len);
    }
    if (rd.failed || !rd.atEnd()) return Fail(invalid("malformed checkpoints"));
    return Ok();
}

// Shared by the recorder and the full validator. It judges one checkpoint by itself; its tick, its
// place in the list and its agreement with the header's schema are checked by
// validateVersusReplay.
Result<void> validateVersusCheckpoint(const VersusCheckpoint& c) {
    if (!validScope(c.Scope) || c.SnapshotSchema == 0 || c.Snapshot.empty() || c.Snapshot.size() > maxSnapshot ||
        allZero(c.StateDigest)) {
        return Fail(invalid("invalid checkpoint"));
    }
    // The snapshot is hashed again, after the size test, so changed snapshot bytes are found
    // before playback uses them.
    if (sha(c.Snapshot) != c.SnapshotHash) return Fail(invalid("checkpoint hash mismatch"));
    return Ok();
}

// The timeline must be the encoded bytes of this same replay, because the stored checksum is
// compared with their hash. Steps build on earlier ones: counts make the first and last commit
// available, ordered streams make the references checkable, and the tick range then bounds digests
// and checkpoints.
Result<void> validateVersusReplay(const VersusReplay& r, std::span<const uint8_t> timeline) {
    if (auto h = r.Header.Validate(); !h) return h;
    // At least one commit is required; the calls to front() and back() below depend on it.
    if (r.Commits.empty() || r.Commits.size() > maxCommits || r.Digests.size() > maxDigests ||
        r.Checkpoints.size() > maxCheckpoints) {
        return Fail(invalid("transcript count"));
    }
    for (uint8_t i = 0; i < 2; ++i) {
        const auto& s = r.Streams[i];
        if (s.SeatID != i || s.Commands.size() > maxCommandsPerSeat) return Fail(invalid("non-canonical seat stream"));
        for (size_t k = 0; k < s.Commands.size(); ++k) {
            const auto& c = s.Commands[k];
            // Both tick and sequence must rise strictly, so a seat has at most one command per
            // tick. Gaps in the sequence are allowed.
            const bool ordered = k == 0 || (c.Tick > s.Commands[k - 1].Tick && c.Sequence > s.Commands[k - 1].Sequence);
            if (c.ArenaID != i || c.Sequence == 0 || c.Payload.size() > maxPayload || !ordered) {
                return Fail(Errorf("%w: invalid command in seat %d", Error(ErrInvalidVersusReplay), i));
            }
        }
    }
    // The next command that a commit of each seat may refer to. Commands must be used in order and
    // once: if a seat's commits refer to 0, none, 1 and 2, its cursor ends at 3, which must equal
    // the number of commands.
    std::array<size_t, 2> cursor{};
    for (size_t k = 0; k < r.Commits.size(); ++k) {
        const auto& c = r.Commits[k];
        if (c.BatchID == 0) return Fail(invalid("commit ticks are not consecutive"));
        if (k > 0) {
            const auto& prev = r.Commits[k - 1];
            // The maximum is tested first because adding one to it would wrap to zero. Ticks rise
            // by exactly one, while a batch ID may repeat, so several ticks can belong to one
            // batch.
            if (prev.Tick == std::numeric_limits<uint64_t>::max() || c.Tick != prev.Tick + 1 || c.BatchID < prev.BatchID) {
                return Fail(invalid("commit ticks are not consecutive"));
            }
        }
        for (size_t seat = 0; seat < 2; ++seat) {
            const auto& ref = c.Seats[seat];
            if (ref.CommandIndex == versusNoCommand) {
                // Sequence zero is kept for an idle seat; commands themselves must have a nonzero
                // sequence.
                if (ref.Sequence != 0) return Fail(invalid("empty command has a sequence"));
                continue;
            }
            const auto& cmds = r.Streams[seat].Commands;
            // The cursor test refuses skipped and repeated commands; the size test must come
            // before the lookup below.
            if (ref.CommandIndex != cursor[seat] || ref.CommandIndex >= cmds.size()) {
                return Fail(invalid("command reference is missing or reordered"));
            }
            const auto& cmd = cmds[ref.CommandIndex];
            if (cmd.Tick != c.Tick || cmd.Sequence != ref.Sequence) {
                return Fail(invalid("commit does not match referenced command"));
            }
            ++cursor[seat];
        }
    }
    for (size_t seat = 0; seat < 2; ++seat) {
        // A command left over here would be stored but not played, since playback reaches commands
        // through commits.
        if (cursor[seat] != r.Streams[seat].Commands.size()) return Fail(invalid("uncommitted command in seat stream"));
    }
    const uint64_t first = r.Commits.front().Tick, last = r.Commits.back().Tick;
    if (last > maxLegacyTick) {
        return Fail(Errorf("%w: tick count exceeds legacy metadata", Error(ErrVersusReplayLimits)));
    }
    for (size_t k = 0; k < r.Digests.size(); ++k) {
        const auto& d = r.Digests[k];
        // Pairs are compared by tick, then by scope: (10, 0), (10, 1), (11, 0) passes, while a
        // second (10, 1) fails.
        const bool increasing =
            k == 0 || std::tie(r.Digests[k - 1].Tick, r.Digests[k - 1].Scope) < std::tie(d.Tick, d.Scope);
        // The tick range matters for playback, which takes digests in order as it reaches their
        // commit. One outside the range would not be reached and would block those behind it.
        if (!validScope(d.Scope) || allZero(d.Digest) || d.Tick < first || d.Tick > last || !increasing) {
            return Fail(invalid("digest stream is not canonical"));
        }
    }
    for (size_t k = 0; k < r.Checkpoints.size(); ++k) {
        const auto& c = r.Checkpoints[k];
        if (auto v = validateVersusCheckpoint(c); !v) return v;
        const bool increasing =
            k == 0 || std::tie(r.Checkpoints[k - 1].Tick, r.Checkpoints[k - 1].Scope) < std::tie(c.Tick, c.Scope);
        if (c.Tick < first || c.Tick > last || c.SnapshotSchema != r.Header.Match.SnapshotSchema || !increasing) {
            return Fail(invalid("checkpoint stream is not canonical"));
        }
    }
    const auto& s = r.Summary;
    const size_t n0 = r.Streams[0].Commands.size(), n1 = r.Streams[1].Commands.size();
    // The summary repeats what the transcript shows, so the values are worked out again from the
    // lists. Outcome and end reason cannot be derived and are held to their ranges.
    const bool matches = s.Outcome >= 1 && s.Outcome <= 3 && s.EndReason >= 1 && s.EndReason <= 4 &&
                         s.EndTick == last && uint64_t(s.Base.TotalTicks) == last &&
                         s.Base.ActionCount == int64_t(n0 + n1) && s.SeatCommandCounts[0] == n0 &&
                         s.SeatCommandCounts[1] == n1 && s.CommitCount == r.Commits.size() &&
                         s.DigestCount == r.Digests.size() && s.CheckpointCount == r.Checkpoints.size() &&
                         !allZero(s.FinalStateDigest);
    if (!matches) return Fail(invalid("summary does not match transcript"));
    // Outcome 1 means seat 0 won and 2 means seat 1 won; 3 has no winner and needs -1.
    const int want = s.Outcome == 1 ? 0 : s.Outcome == 2 ? 1 : -1;
    if (s.WinningSeat != want) return Fail(invalid("outcome and winning seat disagree"));
    // Hashes the bytes handed in, so on parsing it covers the section as stored.
    if (!checksumMatches(s.Base.Checksum, sha(timeline))) return Fail(invalid("timeline checksum mismatch"));
    return Ok();
}

// Works on a copy and fills in what can be derived: format, kind, counts, checksum and end tick.
// The outcome, end reason, winning seat and final digest must come from the caller. Values the
// caller set for the derived fields are overwritten.
Result<std::vector<uint8_t>> MarshalVersusReplay(const VersusReplay& given) {
    VersusReplay r = given;
    // The timeline contains no header or summary fields, so it can be encoded before those are
    // filled in, and its hash is needed for the summary.
    auto timeline = encodeVersusTimeline(r);
    if (!timeline) return timeline;
    auto checkpoints = encodeVersusCheckpoints(r);
    if (!checkpoints) return checkpoints;
    auto& h = r.Header.Base;
    auto& s = r.Summary;
    h.FormatVersion = formatVersionVersus;
    h.ReplayKind = std::string(replayKindVersusLockstep);
    s.Base.ActionCount = int64_t(r.Streams[0].Commands.size() + r.Streams[1].Commands.size());
    s.Base.Checksum = SHA256Hex(*timeline);
    s.SeatCommandCounts = {uint32_t(r.Streams[0].Commands.size()), uint32_t(r.Streams[1].Commands.size())};
    s.CommitCount = uint32_t(r.Commits.size());
    s.DigestCount = uint32_t(r.Digests.size());
    s.CheckpointCount = uint32_t(r.Checkpoints.size());
    // With no commits the end tick is left alone and validation below refuses the replay.
    if (!r.Commits.empty()) {
        s.EndTick = r.Commits.back().Tick;
        // Must precede the cast to uint32_t: tick 4294967296 would otherwise be stored as 0.
        if (s.EndTick > maxLegacyTick) {
            return Fail(Errorf("%w: tick count exceeds legacy metadata", Error(ErrVersusReplayLimits)));
        }
        s.Base.TotalTicks = uint32_t(s.EndTick);
    }
    // Applies the rules that parsing applies, so a replay that would be refused on reading is not
    // written.
    if (auto v = validateVersusReplay(r, *timeline); !v) return Fail(v.error());
    auto headerJSON = encodeHeader(r.Header);
    if (!headerJSON) return Fail(Errorf("encode versus header: %w", headerJSON.error()));
    auto summaryJSON = encodeSummary(s);
    if (!summaryJSON) return Fail(Errorf("encode versus summary: %w", summaryJSON.error()));
    if (headerJSON->size() > maxHeaderBytes || summaryJSON->size() > maxSummaryBytes ||
        timeline->size() > maxSection || checkpoints->size() > maxSection) {
        return Fail(Error(ErrVersusReplayLimits));
    }
    constexpr const char* lengthError = "gzip write section length: %w";
    constexpr const char* sectionError = "gzip write section: %w";
    // The sections are views into the four local buffers, which live until the container is
    // written. Their order is that of the decoder's parameters.
    const ContainerSection sections[] = {{bytesOf(*headerJSON), lengthError, sectionError},
                                         {*timeline, lengthError, sectionError},
                                         {bytesOf(*summaryJSON), lengthError, sectionError},
                                         {*checkpoints, lengthError, sectionError}};
    return writeReplayContainer(sections);
}

// The JSON parts are decoded first and the binary parts fill the same replay. Validation comes
// last because its rules compare sections with one another.
Result<VersusReplay> decodeVersusReplaySections(std::span<const uint8_t> header, std::span<const uint8_t> timeline,
                                                std::span<const uint8_t> summary,
                                                std::span<const uint8_t> checkpoints) {
    auto text = [](std::span<const uint8_t> b) { return std::string_view(reinterpret_cast<const char*>(b.data()), b.size()); };
    VersusReplay r;
    auto h = decodeHeader(text(header));
    if (!h) return Fail(Errorf("decode versus header: %w", h.error()));
    r.Header = std::move(*h);
    auto s = decodeSummary(text(summary));
    if (!s) return Fail(Errorf("decode versus summary: %w", s.error()));
    r.Summary = std::move(*s);
    if (auto t = decodeVersusTimeline(timeline, r); !t) return Fail(t.error());
    if (auto c = decodeVersusCheckpoints(checkpoints, r); !c) return Fail(c.error());
    // Passes the stored timeline bytes, not a new encoding, to the checksum test.
    if (auto v = validateVersusReplay(r, timeline); !v) return Fail(v.error());
    return r;
}

Result<VersusReplay> ParseVersusReplay(std::span<const uint8_t> data) {
    auto s = ReadReplaySections(data);
    if (!s) return Fail(s.error());
    // Checked before decoding, so a replay of another kind gives ErrNotVersusReplay and callers
    // can tell it from a damaged one.
    if (s->Header.FormatVersion != formatVersionVersus || s->Header.ReplayKind != replayKindVersusLockstep) {
        return Fail(Error(ErrNotVersusReplay));
    }
    // For this kind of replay the container's actions section holds the binary timeline.
    return decodeVersusReplaySections(s->HeaderJSON, s->Actions, s->SummaryJSON, s->Checkpoints);
}

// --- recorder ------------------------------------------------------------------

Result<uint32_t> VersusRecorder::RecordCommand(uint8_t seat, uint64_t tick, uint32_t sequence,
                                               std::span<const uint8_t> payload) {
    // The seat is tested before it is used as an index, and zero is refused because it marks an
    // idle seat in a commit.
    if (seat >= 2 || sequence == 0 || payload.size() > maxPayload) return Fail(invalid("invalid command"));
    auto& cmds = Replay.Streams[seat].Commands;
    if (cmds.size() >= maxCommandsPerSeat) return Fail(Error(ErrVersusReplayLimits));
    // Equal values fail too, which matches the strict order the validator demands at the end.
    if (!cmds.empty() && (tick <= cmds.back().Tick || sequence <= cmds.back().Sequence)) {
        return Fail(invalid("command stream is not monotonic"));
    }
    Replay.Streams[seat].SeatID = seat;
    cmds.push_back({tick, sequence, seat, {payload.begin(), payload.end()}});
    // The new command's index, which the commit for this tick must carry as its CommandIndex.
    return uint32_t(cmds.size() - 1);
}

// Checks the tick and batch order but not the command references, which are verified at Finalize.
// The first commit may start at any tick.
Result<void> VersusRecorder::RecordCommit(const VersusTickCommit& c) {
    auto& commits = Replay.Commits;
    if (commits.size() >= maxCommits) return Fail(Error(ErrVersusReplayLimits));
    if (c.BatchID == 0) return Fail(invalid("zero commit batch"));
    if (!commits.empty()) {
        const auto& last = commits.back();
        if (last.Tick == std::numeric_limits<uint64_t>::max() || c.Tick != last.Tick + 1 || c.BatchID < last.BatchID) {
            return Fail(invalid("commit stream is not consecutive"));
        }
    }
    commits.push_back(c);
    return Ok();
}

Result<void> VersusRecorder::RecordCommittedTick(uint64_t tick, uint64_t batchID, const VersusCommittedInput& seat0,
                                                 const VersusCommittedInput& seat1) {
    // Taken before anything is added, so that a failure can restore both streams.
    const std::array<size_t, 2> lengths{Replay.Streams[0].Commands.size(), Replay.Streams[1].Commands.size()};
    // Makes the tick all or nothing. If seat 0's command is accepted and seat 1's is refused, seat
    // 0's is removed again; left in place it would belong to no commit and the whole replay would
    // fail at Finalize.
    auto cutBack = [&](Error e) -> Result<void> {
        for (size_t i = 0; i < 2; ++i) Replay.Streams[i].Commands.resize(lengths[i]);
        return Fail(std::move(e));
    };
    VersusTickCommit commit{tick, batchID, {}};
    const VersusCommittedInput* inputs[2] = {&seat0, &seat1};
    for (uint8_t seat = 0; seat < 2; ++seat) {
        const auto& in = *inputs[seat];
        // A sequence of zero says the seat sent nothing this tick, so a payload beside it is an
        // error.
        if (in.Sequence != 0) {
            auto index = RecordCommand(seat, tick, in.Sequence, in.Payload);
            if (!index) return cutBack(std::move(index.error()));
            commit.Seats[seat] = {in.Sequence, *index};
        } else if (!in.Payload.empty()) {
            return cutBack(invalid("unsequenced command payload"));
        }
    }
    // The commit goes last because it needs the indices of the commands just added.
    if (auto r = RecordCommit(commit); !r) return cutBack(std::move(r.error()));
    return Ok();
}

// Checks the record by itself. Its order and tick range are checked at Finalize, when the last
// commit is known.
Result<void> VersusRecorder::RecordDigest(const VersusDigestRecord& d) {
    if (Replay.Digests.size() >= maxDigests || !validScope(d.Scope) || allZero(d.Digest)) {
        return Fail(invalid("invalid digest"));
    }
    Replay.Digests.push_back(d);
    return Ok();
}

Result<void> VersusRecorder::RecordCheckpoint(const VersusCheckpoint& c) {
    if (Replay.Checkpoints.size() >= maxCheckpoints) return Fail(Error(ErrVersusReplayLimits));
    VersusCheckpoint copy = c;
    if (auto v = validateVersusCheckpoint(copy); !v) return v;
    // The encoded size of the section with this checkpoint included. Snapshots of 1000 and 500
    // bytes give 12 + 1080 + 580 = 1672. Checking now refuses the one checkpoint and leaves the
    // recording so far able to fit its section.
    size_t size = 12 + 80 + copy.Snapshot.size();
    for (const auto& k : Replay.Checkpoints) size += 80 + k.Snapshot.size();
    if (size > maxSection) return Fail(Error(ErrVersusReplayLimits));
    Replay.Checkpoints.push_back(std::move(copy));
    return Ok();
}

// The derived summary fields are filled in on the encoder's copy, so the recorder keeps the
// summary as given and its transcript unchanged.
Result<std::vector<uint8_t>> VersusRecorder::Finalize(const VersusSummary& s) {
    Replay.Summary = s;
    return MarshalVersusReplay(Replay);
}

// --- playback ------------------------------------------------------------------

namespace {

// Marks the link of the error chain that holds the record; writing and reading must use the same
// text.
constexpr std::string_view divergenceRecordHead = "versus divergence record ";

std::string hexOf(const Digest32& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) out += digits[b >> 4], out += digits[b & 15];
    return out;
}

// Reads back what hexOf wrote, so capitals are refused. The output may be partly written when this
// returns false.
bool digestOf(std::string_view hex, Digest32& out) {
    if (hex.size() != 64) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < 32; ++i) {
        const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = uint8_t(hi * 16 + lo);
    }
    return true;
}

}  // namespace

// The record travels as a link of the error's chain, written so that it
// reads back whole; the messages the player sees stay as they are.
Error WithVersusDivergence(const VersusDivergenceError& d, Error tail) {
    // After the head come tick, scope, expected and actual digest, separated by single spaces, for
    // example "120 1" and then two runs of 64 hex digits. VersusDivergenceOf splits at those
    // spaces, so the format must change in both places.
    return Error::Wrapping(
        Sprintf("%s%d %d %s %s", divergenceRecordHead, d.Tick, d.Scope, hexOf(d.Expected), hexOf(d.Actual)),
        std::move(tail));
}

Error NewVersusDivergenceError(const VersusDivergenceError& d) {
    // The readable message is outermost, the record sits beneath it and the sentinel is at the
    // end, so each can be found in the chain.
    return Error::Wrapping(Sprintf("%s at tick %d scope %d", ErrVersusPlaybackDiverged.Name, d.Tick, d.Scope),
                           WithVersusDivergence(d, Error(ErrVersusPlaybackDiverged)));
}

std::optional<VersusDivergenceError> VersusDivergenceOf(const Error& e) {
    const Error* at = e.FindIf([](const Error& x) { return x.Message().starts_with(divergenceRecordHead); });
    if (at != nullptr) {
        std::string_view m = at->Message();
        m.remove_prefix(divergenceRecordHead.size());
        VersusDivergenceError d;
        unsigned scope = 0;
        const auto sp1 = m.find(' ');
        // If the first space is missing, npos + 1 wraps to 0 and the search merely starts over;
        // the test below then returns nothing.
        const auto sp2 = m.find(' ', sp1 + 1);
        const auto sp3 = m.find(' ', sp2 + 1);
        if (sp1 == m.npos || sp2 == m.npos || sp3 == m.npos) return std::nullopt;
        const auto t = std::from_chars(m.data(), m.data() + sp1, d.Tick);
        const auto s = std::from_chars(m.data() + sp1 + 1, m.data() + sp2, scope);
        // The scope is read into a wider type and checked before narrowing, as 256 would otherwise
        // turn into 0.
        if (t.ec != std::errc() || s.ec != std::errc() || scope > 255) return std::nullopt;
        d.Scope = uint8_t(scope);
        // The last digest runs to the end of the message and must be 64 characters, so extra text
        // makes the record unreadable.
        if (!digestOf(m.substr(sp2 + 1, sp3 - sp2 - 1), d.Expected) || !digestOf(m.substr(sp3 + 1), d.Actual)) {
            return std::nullopt;
        }
        return d;
    }
    return std::nullopt;
}

// Hooks run in a fixed order: begin, then for each commit its inputs, digests and checkpoints,
// then the final digest and end. The first failure stops playback, and end is not called in that
// case. The divergence output may be null and is written only when a digest differs.
Result<void> ValidateVersusPlayback(const VersusReplay* r, const VersusPlaybackHooks& hooks,
                                    VersusDivergenceError* divergence) {
    if (r == nullptr || !hooks.applyCommit || !hooks.stateDigest) return Fail(invalid("incomplete playback hooks"));
    // A replay in memory has no timeline bytes, so they are made again for the checksum test. Its
    // summary must therefore already hold the checksum and counts, as one from ParseVersusReplay
    // does.
    auto timeline = encodeVersusTimeline(*r);
    if (!timeline) return Fail(timeline.error());
    if (auto v = validateVersusReplay(*r, *timeline); !v) return v;
    if (hooks.begin) {
        if (auto b = hooks.begin(r->Header); !b) return Fail(Errorf("begin versus playback: %w", b.error()));
    }
    // Reports the mismatch both ways, through the optional output and inside the returned error.
    auto diverged = [&](uint64_t tick, uint8_t scope, const Digest32& expected, const Digest32& actual) {
        const VersusDivergenceError d{tick, scope, expected, actual};
        if (divergence != nullptr) *divergence = d;
        return Fail(NewVersusDivergenceError(d));
    };
    // Both lists are sorted by tick, as validation has shown, so one pass with these positions
    // reaches every record.
    size_t nextDigest = 0, nextCheckpoint = 0;
    for (const auto& c : r->Commits) {
        std::array<VersusPlaybackInput, 2> inputs{};
        for (uint8_t seat = 0; seat < 2; ++seat) {
            auto& in = inputs[seat];
            in.SeatID = seat, in.ArenaID = seat;
            const auto& ref = c.Seats[seat];
            if (ref.CommandIndex != versusNoCommand) {
                // The index needs no test here because validation has matched it to a command of
                // this tick.
                const auto& cmd = r->Streams[seat].Commands[ref.CommandIndex];
                in.Sequence = cmd.Sequence, in.Present = true, in.Payload = cmd.Payload;
            }
        }
        // Applied before the digests are taken, since a digest describes the state after its tick.
        if (auto a = hooks.applyCommit(c.Tick, c.BatchID, inputs); !a) {
            return Fail(Errorf("apply versus commit at tick %d: %w", c.Tick, a.error()));
        }
        // Takes the records of this tick, one for each scope, and stops at the next. With digests
        // at (10, 0), (10, 1) and (20, 0), commit 10 compares two and commit 11 none.
        for (; nextDigest < r->Digests.size() && r->Digests[nextDigest].Tick == c.Tick; ++nextDigest) {
            const auto& d = r->Digests[nextDigest];
            auto got = hooks.stateDigest(d.Tick, d.Scope);
            if (!got) return Fail(Errorf("digest versus state at tick %d: %w", d.Tick, got.error()));
            if (*got != d.Digest) return diverged(d.Tick, d.Scope, d.Digest, *got);
        }
        for (; nextCheckpoint < r->Checkpoints.size() && r->Checkpoints[nextCheckpoint].Tick == c.Tick;
             ++nextCheckpoint) {
            const auto& k = r->Checkpoints[nextCheckpoint];
            auto got = hooks.stateDigest(k.Tick, k.Scope);
            if (!got) return Fail(Errorf("digest versus checkpoint state at tick %d: %w", k.Tick, got.error()));
            // The live state must match before the snapshot is handed to the optional hook, so
            // that hook runs only for checkpoints that agree with playback.
            if (*got != k.StateDigest) return diverged(k.Tick, k.Scope, k.StateDigest, *got);
            if (hooks.validateCheckpoint) {
                const VersusCheckpoint copy = k;
                if (auto v = hooks.validateCheckpoint(copy); !v) {
                    return Fail(Errorf("validate versus checkpoint at tick %d: %w", k.Tick, v.error()));
                }
            }
        }
    }
    const auto& s = r->Summary;
    // Compared even if no digests were recorded, so a replay without them still has its end state
    // verified.
    auto final = hooks.stateDigest(s.EndTick, versusScopeMatch);
    if (!final) return Fail(Errorf("digest final versus state: %w", final.error()));
    if (*final != s.FinalStateDigest) return diverged(s.EndTick, versusScopeMatch, s.FinalStateDigest, *final);
    if (hooks.end) {
        if (auto e = hooks.end(s); !e) return Fail(Errorf("end versus playback: %w", e.error()));
    }
    return Ok();
}

}  // namespace hw::replay
