/*
 * Converts replay headers and summaries to and from JSON, and action records to and from a packed
 * byte section. Both JSON directions walk the same visitor per record, so key names, written order
 * and omission rules live in one place, while the readInto overload chosen by the field's type
 * checks each value. Actions are encoded in two passes: the first validates and sizes every
 * record, the second writes without bounds checks into a buffer of exactly that size, so both
 * passes must agree on each layout. Decoding goes through byteReader, whose position moves only
 * when a read succeeds, and repeats the encoder's value checks.
 */
#include "internal/replay/format.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "internal/core/format.hpp"

namespace hw::replay {

namespace {

using ojson = nlohmann::ordered_json;

// --- JSON helpers -----------------------------------------------------------

template <class M>
ojson objectOf(const M& m) {
    // Starting from an explicit object makes an empty map come out as {} and not as null.
    ojson o = ojson::object();
    for (const auto& [k, v] : m) o[k] = v;
    return o;
}

// Writes compact text. The strict handler makes dump throw on a string that is not valid UTF-8,
// and the catch turns that into an error result instead of replacing characters silently.
Result<std::string> dumpJSON(const ojson& j) {
    try {
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const std::exception& e) {
        return Fail(Error(e.what()));
    }
}

// Parse exceptions become error results here. Valid JSON of another kind, such as [1], is refused
// too, because decodeRecord looks fields up by key.
Result<ojson> parseObject(std::string_view text) {
    ojson j;
    try {
        j = ojson::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return Fail(Error(e.what()));
    }
    if (!j.is_object()) return Fail(Errorf("json: want an object, got %s", j.type_name()));
    return j;
}

Error typeError(std::string_view key, std::string_view want, const ojson& v) {
    return Errorf("json: cannot read %s value into key %q of type %s", v.type_name(), key, want);
}

// Readers of one value; a JSON null leaves the field as it is.
Result<void> readInto(std::string_view key, const ojson& v, int64_t& out) {
    // The parser stores non-negative integers as unsigned, so ordinary positive values take this
    // branch. Anything above 9223372036854775807 would turn negative in the cast and is refused.
    // Negative integers take the signed path below, and a value written as 3.0 is a float, which
    // neither path accepts.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) return Fail(typeError(key, "int64", v));
        out = int64_t(v.get<uint64_t>());
        return Ok();
    }
    if (!v.is_number_integer()) return Fail(typeError(key, "int64", v));
    out = v.get<int64_t>();
    return Ok();
}

Result<void> readInto(std::string_view key, const ojson& v, uint32_t& out) {
    // Negative integers are stored as signed and fail the first test. The range test stops
    // 4294967296 from being cut down to 0.
    if (!v.is_number_unsigned() || v.get<uint64_t>() > 0xffffffffULL) return Fail(typeError(key, "uint32", v));
    out = uint32_t(v.get<uint64_t>());
    return Ok();
}

Result<void> readInto(std::string_view key, const ojson& v, double& out) {
    // Integers pass as well, so a damage value written as 12 reads as 12.0.
    if (!v.is_number()) return Fail(typeError(key, "float64", v));
    out = v.get<double>();
    return Ok();
}

Result<void> readInto(std::string_view key, const ojson& v, bool& out) {
    if (!v.is_boolean()) return Fail(typeError(key, "bool", v));
    out = v.get<bool>();
    return Ok();
}

Result<void> readInto(std::string_view key, const ojson& v, std::string& out) {
    if (!v.is_string()) return Fail(typeError(key, "string", v));
    out = v.get<std::string>();
    return Ok();
}

Result<void> readInto(std::string_view key, const ojson& v, JSONObjectText& out) {
    if (!v.is_object()) return Fail(typeError(key, "object", v));
    // The object is written out again, so the source's spacing is lost but its key order stays. An
    // empty object becomes the text "{}", which isEmpty does not count as empty, so it survives
    // another encoding.
    out.Text = v.dump();
    return Ok();
}

template <class T>
Result<void> readInto(std::string_view key, const ojson& v, std::vector<T>& out) {
    if (!v.is_array()) return Fail(typeError(key, "array", v));
    out.clear();
    out.reserve(v.size());
    for (const auto& e : v) {
        T x{};
        // A null element keeps its place with a zero value: [1, null, 3] reads as 1, 0, 3.
        // Dropping it would shift the positions of the elements after it.
        if (!e.is_null()) {
            if (auto r = readInto(key, e, x); !r) return r;
        }
        out.push_back(std::move(x));
    }
    return Ok();
}

// This overload must stay below the vector one, because T can itself be a vector, as for
// unlocked_skills. The inner readInto call finds only overloads declared before this template,
// since argument-dependent lookup does not search this namespace for such arguments. The optional
// overload depends on both in the same way.
template <class T>
Result<void> readInto(std::string_view key, const ojson& v, std::map<std::string, T>& out) {
    if (!v.is_object()) return Fail(typeError(key, "object", v));
    out.clear();
    for (const auto& [k, e] : v.items()) {
        T x{};
        if (!e.is_null()) {
            if (auto r = readInto(key, e, x); !r) return r;
        }
        out[k] = std::move(x);
    }
    return Ok();
}

// A value that may be absent: present once the key is read, even when empty.
template <class T>
Result<void> readInto(std::string_view key, const ojson& v, std::optional<T>& out) {
    // Reading into a temporary keeps the field absent when the value has the wrong type, so a
    // failed read never leaves an empty value that looks present.
    T x{};
    if (auto r = readInto(key, v, x); !r) return r;
    out = std::move(x);
    return Ok();
}

// Calls f(key, field) for each field of the header in written order, with
// whether an empty value leaves the key out.
template <class H, class F>
void visitHeader(H& h, F&& f) {
    // H is deduced, so one list serves a const header when encoding and a mutable one when
    // decoding. The flag matters only to the encoder. A renamed key gives no error on older files:
    // the decoder finds nothing under the new name and the field keeps its default. Optional
    // fields must pass true, because toJSON dereferences them.
    f("format_version", h.FormatVersion, false);
    f("replay_kind", h.ReplayKind, true);
    f("game_version", h.GameVersion, false);
    f("timestamp", h.Timestamp, false);
    f("player_name", h.PlayerName, false);
    f("player_id", h.PlayerID, false);
    f("platform", h.Platform, false);
    f("level_num", h.LevelNum, false);
    f("game_mode", h.GameMode, false);
    f("difficulty", h.Difficulty, false);
    f("seed", h.Seed, false);
    f("daily_seed", h.DailySeed, false);
    f("scenario_id", h.ScenarioID, true);
    f("hero_id", h.HeroID, true);
    f("start_currency", h.StartCurrency, false);
    f("start_lives", h.StartLives, false);
    f("total_waves", h.TotalWaves, false);
    f("unlocked_skills", h.UnlockedSkills, true);
    f("active_modes", h.ActiveModes, true);
    f("unlocked_modes", h.UnlockedModes, true);
    f("star_upgrades", h.StarUpgrades, true);
    f("synergy_levels", h.SynergyLevels, true);
    f("evolution_snapshot_version", h.EvolutionSnapshotVersion, true);
    f("equipped_evolution_paths", h.EquippedEvolutionPaths, true);
    f("aria_slots", h.ARIASlots, true);
    f("targeting_modes", h.TargetingModes, true);
    f("targeting_filters", h.TargetingFilters, true);
    f("manual_targets", h.ManualTargets, true);
    f("canonical_floats", h.CanonicalFloats, true);
    f("num_cpu", h.NumCPU, true);
    f("maze_grid", h.MazeGrid, true);
    f("hero_xp", h.HeroXP, true);
    f("mastery_perks", h.MasteryPerks, true);
    f("mastery_completed", h.MasteryCompleted, true);
    f("unlocked_towers", h.UnlockedTowers, true);
    f("flyers_seen", h.FlyersSeen, true);
    f("challenge_id", h.ChallengeID, true);
    f("rogue_encounter", h.RogueEncounter, true);
    f("daily_date", h.DailyDate, true);
    f("endless_resume", h.EndlessResume, true);
    f("aria_transmissions", h.AriaTransmissions, true);
}

// Follows the same contract as visitHeader. Fields passed with false are written even when zero or
// empty, so a lost run still shows "victory": false and an empty tower_counts is written as {}.
template <class S, class F>
void visitSummary(S& s, F&& f) {
    f("score", s.Score, false);
    f("waves_completed", s.WavesCompleted, false);
    f("enemies_killed", s.EnemiesKilled, false);
    f("damage_dealt", s.DamageDealt, false);
    f("lives_remaining", s.LivesRemaining, false);
    f("victory", s.Victory, false);
    f("duration_sec", s.DurationSec, false);
    f("total_ticks", s.TotalTicks, false);
    f("tower_counts", s.TowerCounts, false);
    f("tower_damage", s.TowerDamage, false);
    f("currency_used", s.CurrencyUsed, false);
    f("final_currency", s.FinalCurrency, false);
    f("final_lives", s.FinalLives, false);
    f("action_count", s.ActionCount, false);
    f("checksum", s.Checksum, false);
    f("music_ticks", s.MusicTicks, true);
    f("music_checksum", s.MusicChecksum, true);
    f("crystals_awarded", s.CrystalsAwarded, true);
    f("synergy_xp_before", s.SynergyXPBefore, true);
    f("synergy_xp_gained", s.SynergyXPGained, true);
}

// The optional test has to come first: an optional bool holding false is present and gets written,
// while a plain bool that is false counts as empty. The arithmetic case covers integers, doubles
// and bools; strings, lists and maps fall to the last one.
template <class T>
bool isEmpty(const T& v) {
    if constexpr (requires { v.has_value(); }) {
        return !v.has_value();  // written whenever present, an empty list too
    } else if constexpr (std::is_same_v<T, JSONObjectText>) {
        return v.Text.empty();
    } else if constexpr (std::is_arithmetic_v<T>) {
        return v == T{};
    } else {
        return v.empty();
    }
}

template <class T>
ojson toJSON(const T& v) {
    if constexpr (requires { v.has_value(); }) {
        // The dereference needs a value to be present. encodeRecord guarantees it, because the
        // visitors flag every optional field for omission and absent ones are skipped before this
        // call.
        return toJSON(*v);
    } else if constexpr (std::is_same_v<T, JSONObjectText>) {
        // Parsing without exceptions gives a discarded value on bad text, which is not an object.
        // Such text, or JSON of another kind, is written as null, and decodeRecord treats null
        // like a missing key.
        ojson o = ojson::parse(v.Text, nullptr, false);
        return o.is_object() ? o : ojson(nullptr);
    } else if constexpr (requires { v.begin()->first; }) {
        // Only maps have iterators to pairs with a first member, so this test separates them from
        // lists and strings.
        return objectOf(v);
    } else {
        return ojson(v);
    }
}

// Keys are added in visiting order and ordered_json keeps that order, so equal records give the
// same text. The visitor decides which fields exist; this function only applies the omission flag.
template <class R>
Result<std::string> encodeRecord(const R& rec, auto visit) {
    ojson o = ojson::object();
    visit(rec, [&](const char* key, const auto& v, bool omitEmpty) {
        if (omitEmpty && isEmpty(v)) return;
        o[key] = toJSON(v);
    });
    return dumpJSON(o);
}

// Fields whose key is missing or null keep the defaults of a fresh record, and keys that the
// visitor does not name are ignored.
template <class R>
Result<R> decodeRecord(std::string_view text, auto visit) {
    auto j = parseObject(text);
    if (!j) return Fail(j.error());
    R rec;
    Result<void> status = Ok();
    visit(rec, [&](const char* key, auto& field, bool) {
        // The visitor cannot be stopped midway, so after a failure the remaining fields are passed
        // over. The error returned is therefore the first in visiting order, which may differ from
        // the order in the text.
        if (!status) return;
        auto it = j->find(key);
        if (it == j->end() || it->is_null()) return;
        status = readInto(key, *it, field);
    });
    if (!status) return Fail(status.error());
    return rec;
}

// --- binary records ------------------------------------------------------------

// The payload size of a type, without the five-byte prefix; -1 without layout.
int64_t fixedPayload(uint8_t type) {
    // These sizes must match what encodeActions writes and readPayload reads. For example,
    // ActionARIATarget is one slot byte plus two doubles, 1 + 16 = 17, and ActionSentinelAim is a
    // u32 plus two doubles, 4 + 16 = 20. ActionPlace and ActionUpgrade vary in length, so they
    // return -1 and are sized separately.
    switch (type) {
        case ActionSell: case ActionCycleMode: case ActionUltimate: case ActionUndo: return 4;
        case ActionSendWave: case ActionReprise: case ActionPause: case ActionResume: return 0;
        case ActionSpeed: case ActionARIAHotkey: return 1;
        case ActionEscalationPick: case ActionEscalationPurge: case ActionCrescendoAnswer: case ActionAutoSend: return 1;
        case ActionARIATarget: return 17;
        case ActionTargeting: return 6;
        case ActionSimSpeed: return 8;
        case ActionSentinelAim: return 20;
        default: return -1;
    }
}

// A payload of 0 bytes still counts as a layout. Encoder and decoder both ask here, so they accept
// the same set of types.
bool hasLayout(uint8_t type) { return type == ActionPlace || type == ActionUpgrade || fixedPayload(type) >= 0; }

// The ids a type-2 record is written with.
std::span<const uint32_t> upgradeIDs(const ActionRecord& r) {
    // A lone TowerID stands in for an empty list, and a filled list wins when both are set. The
    // result points into the record, so the record must outlive it. A record with TowerID 7 and no
    // list is written as one id and decodes as TowerIDs {7}, not as TowerID 7.
    if (r.TowerIDs.empty() && r.TowerID != 0) return {&r.TowerID, 1};
    return r.TowerIDs;
}

// Runs on both sides of the codec: before encoding anything and after decoding each record.
Result<void> checkValues(const ActionRecord& r) {
    switch (r.Type) {
        case ActionPlace: case ActionARIATarget: case ActionSentinelAim:
            // The finite tests are needed as well as the bounds, because a NaN compares false with
            // any limit and would pass them. The limits themselves are accepted.
            if (!std::isfinite(r.PosX) || !std::isfinite(r.PosY) || std::fabs(r.PosX) > maxAbsPosition ||
                std::fabs(r.PosY) > maxAbsPosition) {
                return Fail(Errorf("position is non-finite or outside +/-%d", int64_t(maxAbsPosition)));
            }
            return Ok();
        case ActionSimSpeed:
            if (!std::isfinite(r.SpeedValue) || r.SpeedValue < 0 || r.SpeedValue > maxSimSpeed) {
                return Fail(Errorf("simulation speed must be finite and between 0 and %.0f", maxSimSpeed));
            }
            return Ok();
        case ActionEscalationPick: case ActionEscalationPurge: case ActionCrescendoAnswer: case ActionAutoSend:
            // One byte holds the index: a larger one would come back as another.
            if (r.SpeedIndex < 0 || r.SpeedIndex > 0xff) return Fail(Errorf("index %d is outside 0 to 255", r.SpeedIndex));
            return Ok();
        default:
            return Ok();
    }
}

// Writes at p and advances it with no bounds check, so the buffer must be sized beforehand by
// encodedActionsSize. Wider integers are built from narrower ones, low part first: 0x12345678 goes
// out as 78 56 34 12 whatever the host's byte order.
struct byteWriter {
    uint8_t* p;
    void U8(uint8_t v) { *p++ = v; }
    void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
    void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
    void U64(uint64_t v) { U32(uint32_t(v)), U32(uint32_t(v >> 32)); }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    void Bytes(std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    }
};

// Tells input that ended before a value from a value cut short: a U32 read with 0 bytes left
// reports "EOF", with 3 left "unexpected EOF".
Error eofError(size_t remaining) { return Error(remaining == 0 ? "EOF" : "unexpected EOF"); }

}  // namespace

Result<std::string> EncodeHeaderJSON(const Header& h) {
    // The lambda is needed because visitHeader is a template and cannot be passed as an argument
    // by itself.
    return encodeRecord(h, [](const Header& x, auto&& f) { visitHeader(x, f); });
}

Result<Header> DecodeHeaderJSON(std::string_view text) {
    return decodeRecord<Header>(text, [](Header& x, auto&& f) { visitHeader(x, f); });
}

Result<std::string> EncodeSummaryJSON(const Summary& s) {
    return encodeRecord(s, [](const Summary& x, auto&& f) { visitSummary(x, f); });
}

Result<Summary> DecodeSummaryJSON(std::string_view text) {
    return decodeRecord<Summary>(text, [](Summary& x, auto&& f) { visitSummary(x, f); });
}

Result<uint8_t> byteReader::U8() {
    if (Remaining() < 1) return Fail(eofError(Remaining()));
    return buf[pos++];
}

Result<uint16_t> byteReader::U16() {
    if (Remaining() < 2) return Fail(eofError(Remaining()));
    // Low byte first: the bytes 34 12 give 0x1234.
    uint16_t v = uint16_t(buf[pos] | buf[pos + 1] << 8);
    pos += 2;
    return v;
}

Result<uint32_t> byteReader::U32() {
    if (Remaining() < 4) return Fail(eofError(Remaining()));
    uint32_t v = 0;
    // Goes from the last byte to the first, so the last one is shifted furthest and ends up
    // highest. U64 does the same over eight bytes.
    for (int i = 3; i >= 0; --i) v = v << 8 | buf[pos + size_t(i)];
    pos += 4;
    return v;
}

Result<uint64_t> byteReader::U64() {
    if (Remaining() < 8) return Fail(eofError(Remaining()));
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | buf[pos + size_t(i)];
    pos += 8;
    return v;
}

Result<double> byteReader::F64() {
    auto v = U64();
    if (!v) return Fail(v.error());
    return std::bit_cast<double>(*v);
}

// The result is a view into the reader's buffer, not a copy, and is valid only as long as that
// buffer. Comparing n with what remains avoids a sum of pos and n that could overflow.
Result<std::span<const uint8_t>> byteReader::Bytes(size_t n) {
    if (Remaining() < n) return Fail(eofError(Remaining()));
    auto s = buf.subspan(pos, n);
    pos += n;
    return s;
}

// Copies the body out, so the string does not depend on the section's lifetime. A length of 0
// gives an empty string.
Result<std::string> readString(byteReader& r) {
    auto n = r.U16();
    if (!n) return Fail(Errorf("read string length: %w", n.error()));
    auto body = r.Bytes(*n);
    if (!body) return Fail(Errorf("read string body: %w", body.error()));
    return std::string(reinterpret_cast<const char*>(body->data()), body->size());
}

Result<size_t> encodedActionsSize(std::span<const ActionRecord> records) {
    if (records.size() > maxActions) return Fail(Errorf("too many actions: %d (max %d)", records.size(), maxActions));
    // Every record's own checks come before any size is summed.
    for (size_t i = 0; i < records.size(); ++i) {
        const ActionRecord& r = records[i];
        // The length is stored in 16 bits, so a longer ID would wrap and leave the reader out of
        // step with the records that follow. The tower list below has the same limit on its count.
        if (r.Type == ActionPlace && r.TowerDefID.size() > 0xffff) {
            return Fail(Errorf("action %d: tower definition ID exceeds %d bytes", i, 0xffff));
        }
        if (r.Type == ActionUpgrade && upgradeIDs(r).size() > 0xffff) {
            return Fail(Errorf("action %d: tower ID list exceeds %d entries", i, 0xffff));
        }
        if (auto c = checkValues(r); !c) return Fail(Errorf("action %d: %w", i, c.error()));
    }
    size_t total = 0;
    for (const ActionRecord& r : records) {
        // Must come before fixedPayload is used as a size: its -1 cast to size_t plus 5 would wrap
        // to 4. Since this is the second loop, a bad value in a later record is reported ahead of
        // an unsupported type in an earlier one.
        if (!hasLayout(r.Type)) return Fail(Errorf("unsupported action type %d", r.Type));
        if (r.Type == ActionPlace) {
            // The 23 bytes are type 1, tick 4, ID length 2 and two doubles 16, so a five-character
            // ID makes 28. An upgrade has 1 + 4 + 2 = 7 bytes before its ids, so three ids make
            // 19.
            total += 23 + r.TowerDefID.size();
        } else if (r.Type == ActionUpgrade) {
            total += 7 + 4 * upgradeIDs(r).size();
        } else {
            total += 5 + size_t(fixedPayload(r.Type));
        }
        // Tested after each record so the sum stops soon after passing the limit; a section of
        // exactly the limit is accepted.
        if (total > maxActionBytes) {
            return Fail(Errorf("encoded actions exceed %d-byte section limit", maxActionBytes));
        }
    }
    return total;
}

// All failures come from the sizing pass; once it succeeds, writing cannot fail. When a case below
// changes, the sizes in encodedActionsSize and the matching case in readPayload must change with
// it.
Result<std::vector<uint8_t>> encodeActions(std::span<const ActionRecord> records) {
    auto size = encodedActionsSize(records);
    if (!size) return Fail(size.error());
    std::vector<uint8_t> out(*size);
    byteWriter w{out.data()};
    for (const ActionRecord& r : records) {
        w.U8(r.Type);
        w.U32(r.Tick);
        switch (r.Type) {
            case ActionPlace:
                w.U16(uint16_t(r.TowerDefID.size()));
                w.Bytes(r.TowerDefID);
                w.F64(r.PosX), w.F64(r.PosY);
                break;
            case ActionSell: case ActionCycleMode: case ActionUltimate: case ActionUndo:
                w.U32(r.TowerID);
                break;
            case ActionUpgrade: {
                auto ids = upgradeIDs(r);
                w.U16(uint16_t(ids.size()));
                for (uint32_t id : ids) w.U32(id);
                break;
            }
            case ActionSpeed: w.U8(uint8_t(r.SpeedIndex)); break;
            case ActionEscalationPick: case ActionEscalationPurge: case ActionCrescendoAnswer: case ActionAutoSend:
                w.U8(uint8_t(r.SpeedIndex));
                break;
            case ActionARIAHotkey: w.U8(uint8_t(r.ARIASlot)); break;
            case ActionARIATarget:
                w.U8(uint8_t(r.ARIASlot));
                w.F64(r.PosX), w.F64(r.PosY);
                break;
            case ActionTargeting:
                w.U32(r.TowerID);
                // A mode or filter of -1 goes out as byte 255, and the int8_t cast in readPayload
                // turns it back into -1.
                w.U8(uint8_t(r.TargetMode)), w.U8(uint8_t(r.TargetFilter));
                break;
            case ActionSimSpeed: w.F64(r.SpeedValue); break;
            case ActionSentinelAim:
                w.U32(r.TowerID);
                w.F64(r.PosX), w.F64(r.PosY);
                break;
            default: break;  // no payload
        }
    }
    return out;
}

namespace {

// Both coordinates are read before either is stored. Their range is not tested here; decodeActions
// runs checkValues once the payload is complete.
Result<void> readPos(byteReader& rd, ActionRecord& r) {
    auto x = rd.F64();
    if (!x) return Fail(x.error());
    auto y = rd.F64();
    if (!y) return Fail(y.error());
    r.PosX = *x, r.PosY = *y;
    return Ok();
}

// The payload of one record of a known type.
Result<void> readPayload(byteReader& rd, ActionRecord& r) {
    auto fail = [](const Error& e) { return Fail(e); };
    switch (r.Type) {
        case ActionPlace: {
            auto id = readString(rd);
            if (!id) return fail(id.error());
            r.TowerDefID = std::move(*id);
            return readPos(rd, r);
        }
        case ActionSell: case ActionCycleMode: case ActionUltimate: case ActionUndo: {
            auto id = rd.U32();
            if (!id) return fail(id.error());
            r.TowerID = *id;
            return Ok();
        }
        case ActionUpgrade: {
            auto n = rd.U16();
            if (!n) return fail(n.error());
            // The count is held to the bytes left before anything is reserved.
            if (size_t(*n) * 4 > rd.Remaining()) return fail(eofError(rd.Remaining()));
            r.TowerIDs.reserve(*n);
            // The unchecked dereference relies on the test above: with n * 4 bytes known to
            // remain, none of these reads can fail.
            for (uint16_t k = 0; k < *n; ++k) r.TowerIDs.push_back(*rd.U32());
            return Ok();
        }
        case ActionSpeed: case ActionARIAHotkey: {
            auto b = rd.U8();
            if (!b) return fail(b.error());
            (r.Type == ActionSpeed ? r.SpeedIndex : r.ARIASlot) = *b;
            return Ok();
        }
        case ActionEscalationPick: case ActionEscalationPurge: case ActionCrescendoAnswer: case ActionAutoSend: {
            auto b = rd.U8();
            if (!b) return fail(b.error());
            r.SpeedIndex = *b;
            return Ok();
        }
        case ActionARIATarget: {
            auto slot = rd.U8();
            if (!slot) return fail(slot.error());
            r.ARIASlot = *slot;
            return readPos(rd, r);
        }
        case ActionTargeting: {
            auto id = rd.U32();
            if (!id) return fail(id.error());
            auto mode = rd.U8();
            if (!mode) return fail(mode.error());
            auto filter = rd.U8();
            if (!filter) return fail(filter.error());
            r.TowerID = *id, r.TargetMode = int8_t(*mode), r.TargetFilter = int8_t(*filter);
            return Ok();
        }
        case ActionSimSpeed: {
            auto v = rd.F64();
            if (!v) return fail(v.error());
            r.SpeedValue = *v;
            return Ok();
        }
        case ActionSentinelAim: {
            auto id = rd.U32();
            if (!id) return fail(id.error());
            r.TowerID = *id;
            return readPos(rd, r);
        }
        default:
            // Reached by the types with an empty payload; decodeActions has already refused types
            // without a layout.
            return Ok();
    }
}

}  // namespace

Result<std::vector<ActionRecord>> decodeActions(std::span<const uint8_t> section) {
    std::vector<ActionRecord> out;
    // The shortest record is five bytes, type and tick, so size / 5 is the most records the
    // section can hold: 12 bytes reserve room for 2. The cap keeps a large section from reserving
    // more than maxActions.
    out.reserve(std::min(std::max<size_t>(1, section.size() / 5), maxActions));
    byteReader rd(section);
    // The section carries no record count, so records are read until the bytes run out. An empty
    // section gives an empty list, and a partial record at the end is an error.
    while (rd.Remaining() > 0) {
        size_t i = out.size();
        // Tested only while bytes remain, so exactly maxActions records are accepted and one more
        // is refused.
        if (i >= maxActions) return Fail(Errorf("too many actions: exceeds %d", maxActions));
        ActionRecord r;
        // The loop condition guarantees this byte, so the result needs no check.
        r.Type = *rd.U8();
        auto tick = rd.U32();
        if (!tick) return Fail(Errorf("action %d (type %d): read tick: %w", i, r.Type, tick.error()));
        r.Tick = *tick;
        // An unknown type has no known length, so the start of the next record cannot be found and
        // the whole section is refused.
        if (!hasLayout(r.Type)) return Fail(Errorf("action %d: unsupported type %d", i, r.Type));
        if (auto p = readPayload(rd, r); !p) return Fail(Errorf("action %d (type %d): %w", i, r.Type, p.error()));
        if (auto c = checkValues(r); !c) return Fail(Errorf("action %d (type %d): %w", i, r.Type, c.error()));
        out.push_back(std::move(r));
    }
    return out;
}

bool ChecksumEqual(std::string_view a, std::string_view b) { return a == b; }

}  // namespace hw::replay
