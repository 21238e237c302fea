/*
 * Checks the replay format from both ends: conversion of actions to records, encoding of records
 * to bytes, recording into a gzip file, and parsing that file back. Round-trip tests go through
 * the recorder's Finalize and then ParseReplay, while refusal tests feed the parser files put
 * together by the helpers at the top, which write the layout without using the recorder. Error
 * texts are compared word for word, or by their start where the rest comes from the JSON decoder,
 * so rewording a message breaks tests here. Order matters too: several cases hold two faults and
 * pin which one is reported.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/replay/action.hpp"
#include "internal/replay/floatkernel.hpp"
#include "internal/replay/format.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/replay/testdata/sample.hpp"

namespace hw::replay {
namespace {

// Compresses the content in a single deflate call. The output buffer is sized by deflateBound
// before the call, so Z_FINISH can reach Z_STREAM_END without a loop, and the vector is then cut
// down to the bytes really written.
std::vector<uint8_t> gzipOf(const std::vector<uint8_t>& content) {
    z_stream zs{};
    // Window bits of 15 give the largest deflate window, and adding 16 makes zlib write a gzip
    // header and trailer instead of its own wrapper, which the parser's gzip reader expects.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, uLong(content.size())) + 64);
    zs.next_in = const_cast<Bytef*>(content.data());
    zs.avail_in = uInt(content.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Writes the low byte first whatever the machine's own byte order: 262145, which is 0x00040001,
// becomes 01 00 04 00.
void putU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A section is a 4-byte length followed by that many bytes, so an empty section still takes four
// bytes.
void putSection(std::vector<uint8_t>& b, std::string_view s) {
    putU32(b, uint32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// The view borrows the vector's bytes without copying, so it must not outlive the vector or a
// change to it.
std::string_view textOf(const std::vector<uint8_t>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// A container assembled by hand, for inputs the writer would never make.
struct container {
    // The defaults form a valid format 3 file with no actions, so a case that edits one field
    // fails for that field alone.
    std::string magic = "HWRP";
    std::string header = R"({"format_version":3})";
    std::vector<uint8_t> actions;
    std::string summary;  // empty: a matching one is made
    // Sections written after the summary. Format 5 expects its music there; for format 3 these
    // bytes count as trailing data.
    std::vector<std::string> extra;

    // Lays out the magic, which has no length in front of it, then the header, actions and summary
    // sections and lastly the extra ones.
    std::vector<uint8_t> content() const {
        std::vector<uint8_t> b(magic.begin(), magic.end());
        putSection(b, header);
        putSection(b, textOf(actions));
        std::string s = summary;
        if (s.empty()) {
            // If the actions do not decode, the count falls back to 0 and the summary stays well
            // formed, so a test of broken actions is not also a test of a broken summary.
            auto recs = decodeActions(actions);
            s = R"({"action_count":)" + std::to_string(recs ? recs->size() : 0) + R"(,"checksum":")" +
                SHA256Hex(actions) + R"("})";
        }
        putSection(b, s);
        for (const auto& e : extra) putSection(b, e);
        return b;
    }
    std::vector<uint8_t> file() const { return gzipOf(content()); }
};

// Fields other than type and tick keep their defaults, so comparing a whole record with this one
// also shows that nothing else was set.
ActionRecord rec(uint8_t type, uint32_t tick = 1) {
    ActionRecord r;
    r.Type = type;
    r.Tick = tick;
    return r;
}

// Each case starts from one action with many fields filled in and compares the whole record, so a
// field that its type does not store would show up as a difference.
TEST(Actions, ConversionKeepsOnlyTheStoredFields) {
    Action full;
    full.TowerDefID = "pulse", full.PosX = 10, full.PosY = 20, full.TowerID = 7, full.TowerIDs = {};
    full.SpeedIndex = 3, full.ARIASlot = 2, full.TargetPosX = 0, full.TargetPosY = 0;
    full.TargetingMode = data::TargetMode::Default, full.TargetingFilter = 2, full.SpeedValue = 4;

    struct Case {
        const char* name;
        ActionType type;
        double tx, ty;
        std::vector<uint32_t> ids;
        ActionRecord want;
    };
    auto want = [](uint8_t t, auto fill) {
        ActionRecord r = rec(t, 9);
        fill(r);
        return r;
    };
    // The choices worth tracing: an upgrade with no list turns TowerID 7 into the list {7}, but a
    // given list {4, 5} wins over it. An ARIA target of (0, 0) counts as unset and falls back to
    // the position (10, 20), while (0, 5) is used as it stands because one coordinate is not zero.
    // The default targeting mode is stored as -1. A sim speed action carries over only its type
    // and tick, not the SpeedValue of 4.
    const Case cases[] = {
        {"place", ActionPlace, 0, 0, {}, want(0, [](auto& r) { r.TowerDefID = "pulse", r.PosX = 10, r.PosY = 20; })},
        {"sell", ActionSell, 0, 0, {}, want(1, [](auto& r) { r.TowerID = 7; })},
        {"upgrade single", ActionUpgrade, 0, 0, {}, want(2, [](auto& r) { r.TowerIDs = {7}; })},
        {"upgrade list", ActionUpgrade, 0, 0, {4, 5}, want(2, [](auto& r) { r.TowerIDs = {4, 5}; })},
        {"speed", ActionSpeed, 0, 0, {}, want(6, [](auto& r) { r.SpeedIndex = 3; })},
        {"aria target at origin", ActionARIATarget, 0, 0, {},
         want(8, [](auto& r) { r.ARIASlot = 2, r.PosX = 10, r.PosY = 20; })},
        {"aria target", ActionARIATarget, 0, 5, {}, want(8, [](auto& r) { r.ARIASlot = 2, r.PosX = 0, r.PosY = 5; })},
        {"targeting", ActionTargeting, 0, 0, {},
         want(15, [](auto& r) { r.TowerID = 7, r.TargetMode = -1, r.TargetFilter = 2; })},
        {"sentinel aim", ActionSentinelAim, 3, 4, {}, want(17, [](auto& r) { r.TowerID = 7, r.PosX = 3, r.PosY = 4; })},
        {"reprise", ActionReprise, 0, 0, {}, rec(9, 9)},
        {"sim speed", ActionSimSpeed, 0, 0, {}, rec(16, 9)},
        {"escalation pick", ActionEscalationPick, 0, 0, {}, want(26, [](auto& r) { r.SpeedIndex = 3; })},
        {"escalation purge", ActionEscalationPurge, 0, 0, {}, want(27, [](auto& r) { r.SpeedIndex = 3; })},
        {"crescendo answer", ActionCrescendoAnswer, 0, 0, {}, want(28, [](auto& r) { r.SpeedIndex = 3; })},
        {"auto send", ActionAutoSend, 0, 0, {}, want(29, [](auto& r) { r.SpeedIndex = 3; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Action a = full;
        // The target and the ID list are replaced for each case because they decide which branch
        // the conversion takes; the other fields stay as set in the full action.
        a.Type = c.type, a.TargetPosX = c.tx, a.TargetPosY = c.ty, a.TowerIDs = c.ids;
        EXPECT_EQ(ActionToRecord(9, a), c.want);
    }
    // With neither a list nor a tower ID the result is an empty list, not a list holding ID 0.
    Action none;
    none.Type = ActionUpgrade;
    EXPECT_TRUE(ActionToRecord(1, none).TowerIDs.empty());
}

// Encodes one list holding many record types and expects equality after decoding. The values sit
// at the edges of their fields, so a narrower or wrongly signed field would not survive.
TEST(ActionCodec, RoundTripsEveryLayout) {
    std::vector<ActionRecord> rs;
    auto add = [&](uint8_t t, auto fill) {
        // Ticks run 7, 1007, 2007 and so on, so the records differ even where their payloads
        // agree, and most ticks need more than one byte.
        rs.push_back(rec(t, uint32_t(rs.size() * 1000 + 7)));
        fill(rs.back());
    };
    // The position bound is inclusive: exactly 1048576 in either direction is accepted, while
    // 1048576.5 is refused by the encoder.
    add(0, [](auto& r) { r.TowerDefID = "hero_cacophony", r.PosX = -1048576, r.PosY = 1048576; });
    add(1, [](auto& r) { r.TowerID = 0xfffffffe; });
    add(2, [](auto& r) { r.TowerIDs = {1, 2, 3}; });
    // An upgrade without towers is legal and is stored as a count of zero.
    add(2, [](auto&) {});
    for (uint8_t t : {3, 4, 14}) add(t, [](auto& r) { r.TowerID = 12; });
    for (uint8_t t : {5, 9, 10, 11}) add(t, [](auto&) {});
    add(6, [](auto& r) { r.SpeedIndex = 255; });
    add(7, [](auto& r) { r.ARIASlot = 3; });
    add(8, [](auto& r) { r.ARIASlot = 1, r.PosX = 0.5, r.PosY = -2.25; });
    // The mode and filter are negative here to show that their sign survives the single byte each
    // one takes.
    add(15, [](auto& r) { r.TowerID = 5, r.TargetMode = -1, r.TargetFilter = -3; });
    add(16, [](auto& r) { r.SpeedValue = 100; });
    // 1e-300 would become zero in a 32-bit float, so this holds only if aim positions are kept as
    // doubles.
    add(17, [](auto& r) { r.TowerID = 9, r.PosX = 1e-300, r.PosY = 3; });
    add(26, [](auto& r) { r.SpeedIndex = 2; });
    add(27, [](auto& r) { r.SpeedIndex = 255; });
    add(28, [](auto& r) { r.SpeedIndex = 1; });
    add(29, [](auto& r) { r.SpeedIndex = 1; });

    // The size is worked out separately from the encoding and must agree with it to the byte.
    auto size = encodedActionsSize(rs);
    ASSERT_TRUE(size) << size.error().Message();
    auto bytes = encodeActions(rs);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), *size);
    auto back = decodeActions(*bytes);
    ASSERT_TRUE(back) << back.error().Message();
    EXPECT_EQ(*back, rs);

    // The byte form of a few records, checked by hand.
    ActionRecord emptyUpgrade = rec(2, 0x01020304), mode = rec(15, 1);
    mode.TowerID = 2, mode.TargetMode = -1;
    auto b = encodeActions(std::vector{emptyUpgrade, mode});
    ASSERT_TRUE(b);
    // The first record is type 2, tick 0x01020304 with the low byte first, and a 2-byte count of
    // zero. The second is type 15, tick 1, tower ID 2 in four bytes, mode -1 as 0xff and filter 0.
    EXPECT_EQ(*b, (std::vector<uint8_t>{2, 4, 3, 2, 1, 0, 0, 15, 1, 0, 0, 0, 2, 0, 0, 0, 0xff, 0}));
    ActionRecord answer = rec(28, 0x0a0b);
    answer.SpeedIndex = 2;
    // After the type and the 4-byte tick, the index takes just one byte, which is why values
    // outside 0 to 255 are refused.
    EXPECT_EQ(*encodeActions(std::vector{answer}), (std::vector<uint8_t>{28, 0x0b, 0x0a, 0, 0, 2}));
    ActionRecord single = rec(2);
    single.TowerID = 7;  // written as a list of one
    auto one = decodeActions(*encodeActions(std::vector{single}));
    ASSERT_TRUE(one);
    // Such a record does not compare equal after a round trip, because the ID moves from TowerID
    // into the list.
    EXPECT_EQ((*one)[0].TowerID, 0u);
    EXPECT_EQ((*one)[0].TowerIDs, std::vector<uint32_t>{7});
}

// The encoder reports an error instead of clamping or shortening a value, since the decoded replay
// would otherwise differ from what was recorded.
TEST(ActionCodec, RefusesWhatItCannotStore) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    auto withPos = [](uint8_t t, double x) {
        ActionRecord r = rec(t);
        r.PosX = x;
        return r;
    };
    auto withSpeed = [](double v) {
        ActionRecord r = rec(16);
        r.SpeedValue = v;
        return r;
    };
    auto withIndex = [](uint8_t t, int64_t i) {
        ActionRecord r = rec(t);
        r.SpeedIndex = i;
        return r;
    };
    ActionRecord longID = rec(0);
    // One byte more than the 2-byte length in front of the string can express; the ID list below
    // goes one entry past its count in the same way.
    longID.TowerDefID.assign(65536, 'x');
    ActionRecord manyIDs = rec(2);
    manyIDs.TowerIDs.assign(65536, 1);
    struct Case {
        const char* name;
        std::vector<ActionRecord> rs;
        std::string want;
    };
    // Value errors name the record by its index in the list, counted from zero. An unknown type is
    // reported by its number only, even when it is the second record, as in the first case.
    const Case cases[] = {
        {"lives sync", {rec(5), rec(12)}, "unsupported action type 12"},
        {"co-op type", {rec(18)}, "unsupported action type 18"},
        {"position past the bound", {withPos(0, 1048576.5)},
         "action 0: position is non-finite or outside +/-1048576"},
        {"infinite aim", {rec(1), withPos(17, -inf)}, "action 1: position is non-finite or outside +/-1048576"},
        {"aria target NaN", {withPos(8, nan)}, "action 0: position is non-finite or outside +/-1048576"},
        {"speed above 100", {withSpeed(100.5)}, "action 0: simulation speed must be finite and between 0 and 100"},
        {"negative speed", {withSpeed(-1)}, "action 0: simulation speed must be finite and between 0 and 100"},
        {"NaN speed", {withSpeed(nan)}, "action 0: simulation speed must be finite and between 0 and 100"},
        {"card past a byte", {withIndex(26, 256)}, "action 0: index 256 is outside 0 to 255"},
        {"negative answer", {withIndex(28, -1)}, "action 0: index -1 is outside 0 to 255"},
        {"long tower id", {longID}, "action 0: tower definition ID exceeds 65535 bytes"},
        {"long id list", {manyIDs}, "action 0: tower ID list exceeds 65535 entries"},
        // Every record's own checks run before the sizes are summed.
        {"a later bad speed before an earlier unknown type", {rec(12), withSpeed(-1)},
         "action 1: simulation speed must be finite and between 0 and 100"},
        {"a later long id before an earlier unknown type", {rec(18), longID},
         "action 1: tower definition ID exceeds 65535 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = encodeActions(c.rs);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), c.want);
    }
}

// Walks up to two separate limits and one step past each: the bytes of the encoded section and the
// number of records.
TEST(ActionCodec, SectionAndCountLimits) {
    // 4,194,304 bytes exactly, in records of 65,535 bytes and one of 64.
    std::vector<ActionRecord> big(64, rec(2));
    // The record takes 1 byte of type, 4 of tick, 2 of count and 16382 times 4 of IDs, which is 7
    // + 65528 = 65535.
    for (auto& r : big) r.TowerIDs.assign(16382, 1);  // 65,535 bytes each
    auto size = encodedActionsSize(big);
    ASSERT_TRUE(size);
    ASSERT_EQ(*size, 64u * 65535u);
    big.push_back(rec(0));
    // A place record takes 5 bytes for type and tick, 2 for the string length, 41 for the string
    // and 16 for two doubles, 64 in total. That fills the gap from 4,194,240 to 4,194,304.
    big.back().TowerDefID.assign(41, 'p');
    EXPECT_EQ(encodedActionsSize(big).value_or(0), 4194304u);
    EXPECT_TRUE(encodeActions(big));
    // One more character makes 4,194,305 bytes, the smallest size that is refused.
    big.back().TowerDefID.push_back('p');
    EXPECT_EQ(encodedActionsSize(big).error().Message(), "encoded actions exceed 4194304-byte section limit");
    // This record follows the 64 upgrades and the place record, so its index is 65. The section is
    // already too large at that point, which lets the order of the two checks show.
    big.push_back(rec(16));
    big.back().SpeedValue = -1;
    EXPECT_EQ(encodedActionsSize(big).error().Message(), "action 65: simulation speed must be finite and between 0 and 100")
        << "a record's own check comes before the section's size";

    // These records are 5 bytes each, about 320 KiB together, far below the section limit, so only
    // the count can stop them.
    std::vector<ActionRecord> most(maxActions, rec(5));
    auto bytes = encodeActions(most);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(decodeActions(*bytes)->size(), maxActions);
    most.push_back(rec(5));
    EXPECT_EQ(encodeActions(most).error().Message(), "too many actions: 65537 (max 65536)");
    // The encoder refuses a list this long, so the extra record is appended as raw bytes to reach
    // the decoder's own limit.
    bytes->insert(bytes->end(), {5, 0, 0, 0, 0});
    EXPECT_EQ(decodeActions(*bytes).error().Message(), "too many actions: exceeds 65536");
}

// Decoding stops at the first bad record and names its index and, once that is known to have a
// layout, its type.
TEST(ActionCodec, DecodeErrorsNameTheRecord) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string want;
    };
    // A plain EOF means that no payload byte was there at all; an unexpected EOF means that the
    // bytes ran out partway through something. In the ID case the count claims 65535 entries but
    // only one follows. The speed bytes, read low byte first, are 0x7ff8000000000000, which is a
    // NaN, so the decoder applies the same range check as the encoder.
    const Case cases[] = {
        {"type without layout", {12, 0, 0, 0, 0}, "action 0: unsupported type 12"},
        {"short tick", {5, 0, 0, 0, 0, 1, 0}, "action 1 (type 1): read tick: unexpected EOF"},
        {"no payload", {1, 0, 0, 0, 0}, "action 0 (type 1): EOF"},
        {"answer without its index", {28, 0, 0, 0, 0}, "action 0 (type 28): EOF"},
        {"short string length", {0, 0, 0, 0, 0, 3}, "action 0 (type 0): read string length: unexpected EOF"},
        {"short string body", {0, 0, 0, 0, 0, 3, 0, 'a'}, "action 0 (type 0): read string body: unexpected EOF"},
        {"id count beyond the bytes", {2, 0, 0, 0, 0, 0xff, 0xff, 1, 0, 0, 0}, "action 0 (type 2): unexpected EOF"},
        {"speed out of range",
         {16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0x7f},
         "action 0 (type 16): simulation speed must be finite and between 0 and 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = decodeActions(c.bytes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), c.want);
    }
    // No bytes at all is a valid list of no records, not an error.
    EXPECT_TRUE(decodeActions({})->empty());
}

// The exact text matters here: key order is fixed, plain fields are written even when zero, and
// optional ones are left out when unset.
TEST(ReplayJSON, HeaderKeysInOrderAndEmptyOnesLeftOut) {
    Header h;
    h.FormatVersion = 3;
    auto text = EncodeHeaderJSON(h);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              R"({"format_version":3,"game_version":"","timestamp":0,"player_name":"","player_id":"",)"
              R"("platform":"","level_num":0,"game_mode":0,"difficulty":0,"seed":0,"daily_seed":0,)"
              R"("start_currency":0,"start_lives":0,"total_waves":0})");
    // The sample header takes the whole way out and back, so a key written under one name and read
    // under another would show as a difference.
    Header full = sampleHeader();
    auto back = DecodeHeaderJSON(*EncodeHeaderJSON(full));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, full);

    // A key that may be absent is written whenever present, an empty list or
    // false too, and reads back present; a file without it reads it absent.
    Header mastery;
    mastery.MasteryPerks = std::vector<std::string>{};
    mastery.MasteryCompleted = false;
    mastery.UnlockedTowers = std::vector<std::string>{};
    mastery.FlyersSeen = false;
    mastery.ChallengeID = "c1a";
    auto m = EncodeHeaderJSON(mastery);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->ends_with(R"("total_waves":0,"mastery_perks":[],"mastery_completed":false,)"
                             R"("unlocked_towers":[],"flyers_seen":false,"challenge_id":"c1a"})"))
        << *m;
    EXPECT_EQ(DecodeHeaderJSON(*m).value(), mastery);
    // The text from the first header has none of these keys, so an absent value stays distinct
    // from the empty lists and false values written above.
    EXPECT_FALSE(DecodeHeaderJSON(*text)->MasteryPerks.has_value());
    EXPECT_FALSE(DecodeHeaderJSON(*text)->MasteryCompleted.has_value());
    EXPECT_FALSE(DecodeHeaderJSON(*text)->UnlockedTowers.has_value());
    EXPECT_FALSE(DecodeHeaderJSON(*text)->FlyersSeen.has_value());

    // A roguelike fight's configuration is written as an object and read back
    // as the same text, key order kept.
    Header rogue;
    rogue.RogueEncounter.Text = R"({"StartLives":17,"Waves":[{"Number":1}],"Difficulty":0.30000000000000004})";
    rogue.DailyDate = "2025-03-07";
    auto rj = EncodeHeaderJSON(rogue);
    ASSERT_TRUE(rj);
    EXPECT_TRUE(rj->ends_with(R"("total_waves":0,"rogue_encounter":)" + rogue.RogueEncounter.Text +
                              R"(,"daily_date":"2025-03-07"})"))
        << *rj;
    EXPECT_EQ(DecodeHeaderJSON(*rj).value(), rogue);

    // Unknown keys are skipped, whatever they hold, so a header with newer keys still decodes, and
    // a null value is accepted for a number.
    auto extra = DecodeHeaderJSON(R"({"format_version":2,"future_key":{"x":[1]},"seed":null})");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->FormatVersion, 2);
    // Values of the wrong JSON type are errors, not conversions: a number in quotes, a fraction
    // for an integer, 1 for a boolean, or an object passed as a string. The last two fail as a
    // whole, one for not being an object and one for being cut short.
    for (const char* bad : {R"({"seed":"1"})", R"({"level_num":1.5})", R"({"aria_slots":{}})", R"({"mastery_perks":{}})",
                            R"({"mastery_completed":1})",
                            R"({"unlocked_towers":"pulse"})", R"({"flyers_seen":1})", R"({"challenge_id":1})",
                            R"({"rogue_encounter":"{}"})", R"({"rogue_encounter":[1]})", "[]", "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DecodeHeaderJSON(bad));
    }
}

TEST(Recorder, CapacitiesAndOverflow) {
    // The first number limits the actions and the second limits the tower IDs summed over all
    // actions, not the IDs in one action.
    auto r = NewRecorderWithCapacity(2, 8, Header{});
    // The recorder sets the format version and the timestamp itself; the header passed in has zero
    // for both.
    EXPECT_EQ(r->Header().FormatVersion, 3);
    EXPECT_GT(r->Header().Timestamp, 1700000000);
    EXPECT_TRUE(r->RecordAction(rec(5)));
    EXPECT_TRUE(r->RecordAction(rec(5)));
    EXPECT_FALSE(r->RecordAction(rec(5)));
    EXPECT_TRUE(r->Overflowed());
    // Overflow lasts: once a record has been refused, the recorder keeps refusing and Finalize
    // gives an error, so a replay with a gap cannot be written.
    EXPECT_FALSE(r->RecordAction(rec(5)));
    EXPECT_EQ(r->ActionCount(), 2);
    EXPECT_EQ(r->Finalize(Summary{}).error().Message(), "replay action capacity exceeded");

    auto ids = [](std::vector<uint32_t> v) {
        ActionRecord a = rec(2);
        a.TowerIDs = std::move(v);
        return a;
    };
    // Both recorders hold 6 of their 8 IDs. Three more would make 9, so that action is refused as
    // a whole, while two more make exactly 8 and fit.
    auto full = NewRecorderWithCapacity(10, 8, Header{});
    ASSERT_TRUE(full->RecordAction(ids({1, 2, 3, 4, 5, 6})));
    auto exact = NewRecorderWithCapacity(10, 8, Header{});
    ASSERT_TRUE(exact->RecordAction(ids({1, 2, 3, 4, 5, 6})));
    EXPECT_FALSE(full->RecordAction(ids({7, 8, 9})));
    EXPECT_TRUE(full->Overflowed());
    EXPECT_TRUE(exact->RecordAction(ids({7, 8})));
    EXPECT_EQ(exact->TowerIDCount(), 8);
    EXPECT_FALSE(exact->Overflowed());

    // A capacity of zero or less means no limit. The negative one reads back as 0, and 100 actions
    // of 3 IDs each go in.
    auto unbounded = NewRecorderWithCapacity(-5, 0, Header{});
    EXPECT_EQ(unbounded->ActionCapacity(), 0);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(unbounded->RecordAction(ids({1, 2, 3})));
    EXPECT_EQ(unbounded->TowerIDCount(), 300);
    // The free function takes a null recorder and just returns false, so a caller without a
    // recording needs no check of its own.
    EXPECT_FALSE(RecordAction(nullptr, rec(5)));

    // These types are turned away for what they are: this recorder holds 2 of its 10 actions, and
    // neither action carries tower IDs.
    EXPECT_FALSE(exact->RecordSentAction(3, Action{.Type = ActionLivesSync}));
    EXPECT_FALSE(exact->RecordSentAction(3, Action{.Type = ActionMusicTrack}));
}

// Recording has to work within storage reserved when the recorder is made, so playing while
// recording adds no heap use.
TEST(Recorder, RecordingAtCapacityDoesNotAllocate) {
    auto r = NewRecorderWithCapacity(sceneActionCapacity, sceneTowerIDCapacity, sampleHeader());
    // The actions are built before the counter starts, because filling their ID lists allocates.
    Action place{.Type = ActionPlace, .TowerDefID = "hero_crescendo", .PosX = 1, .PosY = 2};
    Action upgrade{.Type = ActionUpgrade, .TowerIDs = {1, 2, 3}};
    Action single{.Type = ActionUpgrade, .TowerID = 9};
    testing::AllocationCounter allocs;
    // Each pass adds four records and four tower IDs, three from the list and one from the single
    // ID. Both capacities are therefore reached together, which needs them to be equal and
    // divisible by four.
    for (int i = 0; i < sceneActionCapacity / 4; ++i) {
        r->RecordSentAction(uint32_t(i), place);
        r->RecordSentAction(uint32_t(i), upgrade);
        r->RecordSentAction(uint32_t(i), single);
        r->RecordSimSpeed(uint32_t(i), 2);
    }
    EXPECT_EQ(r->ActionCount(), sceneActionCapacity);
    EXPECT_EQ(r->TowerIDCount(), sceneTowerIDCapacity);
    EXPECT_FALSE(r->Overflowed());
    EXPECT_FALSE(r->RecordSimSpeed(1, 1));
    // The count is read after the refused call, so the overflow path is held to the same rule as a
    // normal recording.
    EXPECT_EQ(allocs.Count(), 0u);
    EXPECT_TRUE(r->Overflowed());
}

TEST(Replay, FinalizeThenParseGivesBackEverything) {
    auto r = NewRecorderWithCapacity(16, 16, sampleHeader());
    r->RecordSentAction(10, Action{.Type = ActionPlace, .TowerDefID = "pulse", .PosX = 512.5, .PosY = 300});
    r->RecordSentAction(20, Action{.Type = ActionUpgrade, .TowerID = 1});
    r->RecordSentAction(30, Action{.Type = ActionTargeting, .TowerID = 1, .TargetingMode = data::TargetMode::Default});
    r->RecordSimSpeed(31, 2);
    r->RecordSentAction(40, Action{.Type = ActionReprise});
    Summary s;
    // The action count of 99 is wrong on purpose: Finalize puts in the real number of records, 5,
    // just as it replaces the checksum.
    s.Score = 12345, s.Victory = true, s.DamageDealt = 9876.5, s.TotalTicks = 4000, s.ActionCount = 99;
    s.Checksum = "caller's value is ignored";
    s.TowerCounts = {{"pulse", 1}};
    s.TowerDamage = {{"pulse", 9876.5}};
    s.CrystalsAwarded = 0;  // a run that paid none still says so
    s.SynergyXPBefore = {{"killzone", 15}}, s.SynergyXPGained = {{"killzone", 30}};
    auto file = r->Finalize(s);
    ASSERT_TRUE(file) << file.error().Message();
    // Byte equality also shows that the output depends only on the recorder and the summary, not
    // on the time at which Finalize runs.
    EXPECT_EQ(*r->Finalize(s), *file) << "finalize leaves the recorder as it was";

    auto p = ParseReplay(*file);
    ASSERT_TRUE(p) << p.error().Message();
    EXPECT_EQ(p->Header, r->Header());
    ASSERT_EQ(p->Actions.size(), 5u);
    // The action named a single tower; the file holds it as a list, the one form in which upgrades
    // are stored.
    EXPECT_EQ(p->Actions[1].TowerIDs, std::vector<uint32_t>{1});
    EXPECT_EQ(p->Actions[2].TargetMode, -1);
    EXPECT_EQ(p->Actions[3].SpeedValue, 2);
    EXPECT_EQ(p->Summary.ActionCount, 5);
    EXPECT_EQ(p->Summary.Score, 12345);
    EXPECT_EQ(p->Summary.TowerDamage, s.TowerDamage);
    EXPECT_EQ(p->Summary.Checksum.size(), 64u);
    // An award of zero and no award entry are different values, so the comparison is with an
    // optional holding 0.
    EXPECT_EQ(p->Summary.CrystalsAwarded, std::optional<int64_t>(0));
    EXPECT_EQ(p->Summary.SynergyXPBefore, s.SynergyXPBefore);
    EXPECT_EQ(p->Summary.SynergyXPGained, s.SynergyXPGained);

    // A recording without actions is still a complete file, and its checksum is the digest of an
    // empty action section, not an empty string.
    auto empty = NewRecorderWithCapacity(1, 1, Header{})->Finalize(Summary{});
    auto e = ParseReplay(*empty);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Summary.ActionCount, 0);
    EXPECT_EQ(e->Summary.CrystalsAwarded, std::nullopt);  // an older file's
    EXPECT_EQ(e->Summary.SynergyXPGained, std::nullopt);
    EXPECT_EQ(e->Summary.Checksum, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// A header naming a stage, a mode or a hero this build does not have is
// refused with the name.
TEST(Replay, HeadersNamingWhatDoesNotExistAreRefused) {
    // An empty want means that the header must be accepted; otherwise it is the full error text.
    // The date is left empty unless a case gives one.
    struct Case {
        const char* name;
        int64_t level, mode;
        std::string hero, want, date = {};
    };
    // Whether a stage must exist depends on the mode: 9999 is refused in mode 0 but accepted in
    // mode 9, which has levels of its own. Dates are checked against the calendar, so 29 February
    // passes in 2024 and fails in 2023, and the dashes are required. A hero must be a hero:
    // "pulse" is refused in that place though it names a tower.
    const Case cases[] = {
        {"a real stage", 12, 0, "hero_overture", ""},
        {"a daily trial's day", 7, 2, "", "", "2024-02-29"},
        {"a day february lacks", 7, 2, "", "replay names daily date \"2023-02-29\", which is no calendar date",
         "2023-02-29"},
        {"no date", 7, 2, "", "replay names daily date \"20240229\", which is no calendar date", "20240229"},
        {"another mode's own level", 9999, 9, "", ""},
        {"no such stage", 9999, 0, "", "replay names stage 9999, which does not exist"},
        {"no such endless stage", -3, 1, "", "replay names stage -3, which does not exist"},
        {"no such mode", 1, 42, "", "replay names game mode 42, which does not exist"},
        {"no such hero", 1, 0, "hero_nobody", "replay names hero \"hero_nobody\", which does not exist"},
        {"a tower is no hero", 1, 0, "pulse", "replay names hero \"pulse\", which does not exist"},
    };
    data::Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Header h;
        h.LevelNum = c.level, h.GameMode = c.mode, h.HeroID = c.hero, h.DailyDate = c.date;
        auto checked = CheckHeaderNames(h);
        if (c.want.empty()) {
            EXPECT_TRUE(checked) << checked.error().Message();
        } else {
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error().Message(), c.want);
        }
    }
}

// Each file is broken at one stage of parsing, going roughly from the gzip wrapper through the
// magic, header and actions to the summary, and must give that stage's error.
TEST(Replay, HostileFilesGiveClearErrors) {
    auto make = [](auto edit) {
        container c;
        edit(c);
        return c.file();
    };
    std::vector<uint8_t> good = make([](container&) {});
    // A gzip file ends in an 8-byte trailer. Cutting 6 bytes leaves the compressed data whole but
    // the trailer short, and that alone must be an error.
    std::vector<uint8_t> truncatedGzip(good.begin(), good.end() - 6);
    std::vector<uint8_t> hugeClaim = [] {
        std::vector<uint8_t> b{'H', 'W', 'R', 'P'};
        // One byte over the header limit, with no header bytes behind it. The parser must object
        // to the claimed size before it looks for the bytes.
        putU32(b, 262145);
        return gzipOf(b);
    }();
    std::vector<uint8_t> lyingClaim = [] {
        std::vector<uint8_t> b{'H', 'W', 'R', 'P'};
        // A claim within the limit, but with one byte present instead of 100, so this one reaches
        // the truncation check.
        putU32(b, 100);
        b.push_back('{');
        return gzipOf(b);
    }();
    // A type 1 record at tick 0 with tower ID 7: one byte of type, four of tick and four of ID.
    std::vector<uint8_t> oneAction{1, 0, 0, 0, 0, 7, 0, 0, 0};
    std::string sum = R"({"action_count":1,"checksum":")" + SHA256Hex(oneAction) + R"("})";
    std::string upperHex = SHA256Hex(oneAction);
    for (char& ch : upperHex) ch = char(std::toupper(ch));
    std::string upper = R"({"action_count":1,"checksum":")" + upperHex + R"("})";

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::string want;
    };
    // The fourth section counts as 5 trailing bytes, its 4-byte length and the one character. In
    // the count case the checksum is wrong as well, which pins that the count is compared first.
    // Format 4 is a known version, but it is refused without its extra metadata.
    const Case cases[] = {
        {"empty", {}, "gzip open: EOF"},
        {"not gzip", {'H', 'W', 'R', 'P', 0, 0, 0, 0, 0, 0, 0, 0}, "gzip open: gzip: invalid header"},
        {"truncated gzip", truncatedGzip, "gzip read: unexpected EOF"},
        {"zero magic", make([](container& c) { c.magic = std::string(4, '\0'); }), "invalid magic: 00000000"},
        {"short magic", gzipOf({'H', 'W'}), "read magic: unexpected EOF"},
        {"header too large", hugeClaim, "header section too large: 262145 bytes (max 262144)"},
        {"header truncated", lyingClaim, "header section truncated: claims 100 bytes, 1 remain"},
        {"no sections", gzipOf({'H', 'W', 'R', 'P'}), "read header length: EOF"},
        {"bad header", make([](container& c) { c.header = "{nope"; }), "decode header: "},
        {"version 0", make([](container& c) { c.header = "{}"; }), "unsupported replay format version 0"},
        {"version 6", make([](container& c) { c.header = R"({"format_version":6})"; }),
         "unsupported replay format version 6"},
        {"evolution 2", make([](container& c) { c.header = R"({"format_version":3,"evolution_snapshot_version":2})"; }),
         "unsupported evolution snapshot version 2"},
        {"evolution -1",
         make([](container& c) { c.header = R"({"format_version":3,"evolution_snapshot_version":-1})"; }),
         "unsupported evolution snapshot version -1"},
        {"versus without kind", make([](container& c) { c.header = R"({"format_version":4})"; }),
         "unsupported replay format version 4 without \"versus-lockstep\" metadata"},
        {"fourth section", make([](container& c) { c.extra = {"x"}; }), "trailing replay data: 5 bytes"},
        {"bad record", make([](container& c) { c.actions = {12, 0, 0, 0, 0}; }),
         "decode actions: action 0: unsupported type 12"},
        {"bad summary", make([](container& c) { c.summary = R"({"score":"high"})"; }), "decode summary: "},
        {"count off by one",
         make([&](container& c) {
             c.actions = oneAction;
             c.summary = R"({"action_count":2,"checksum":"x"})";
         }),
         "action count mismatch: summary=2 decoded=1"},
        {"wrong checksum",
         make([&](container& c) {
             c.actions = oneAction;
             c.summary = R"({"action_count":1,"checksum":")" + std::string(64, '0') + R"("})";
         }),
         "checksum mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ParseReplay(c.file);
        ASSERT_FALSE(r);
        // Only the start is compared, because the JSON decoder adds its own detail after "decode
        // header: " and "decode summary: ".
        EXPECT_EQ(r.error().Message().substr(0, c.want.size()), c.want);
    }

    // Checksums compare character for character: the upper-case digest does not match.
    {
        container c;
        c.actions = oneAction;
        // The lower-case digest is parsed first, so the later failure can come only from the
        // change of case.
        c.summary = sum;
        auto r = ParseReplay(c.file());
        ASSERT_TRUE(r) << r.error().Message();
        c.summary = upper;
        r = ParseReplay(c.file());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), "checksum mismatch");
    }
    // Format 1 is still readable, and the snapshot version may be 0 or 1; the cases above show
    // that -1 and 2 are refused.
    for (int v : {0, 1}) {
        container c;
        c.header = R"({"format_version":1,"evolution_snapshot_version":)" + std::to_string(v) + "}";
        EXPECT_TRUE(ParseReplay(c.file()));
    }
}

// Music samples are stored as runs, each a number of ticks and the sample they share, so a sample
// that holds for many ticks takes one entry.
TEST(Music, RecordedRunsRoundTripThroughTheFile) {
    auto r = NewRecorderWithCapacity(4, 4, sampleHeader());
    const MusicSample loud{0.8, 0.4, 0.2, 0.15, true}, soft{0.1, 0.1, 0.1, 0.0, false};
    EXPECT_FALSE(r->RecordMusic(1, loud)) << "off until enabled";
    // The 8 is the number of runs to reserve, not ticks. Enabling music also moves the header to
    // format 5, the one that has a music section.
    r->EnableMusic(8);
    EXPECT_EQ(r->Header().FormatVersion, 5);
    EXPECT_TRUE(r->RecordMusic(1, loud));
    EXPECT_TRUE(r->RecordMusic(2, soft));
    EXPECT_TRUE(r->RecordMusic(3, soft));
    EXPECT_TRUE(r->RecordMusic(6, loud)) << "ticks 4 and 5 read silence";
    EXPECT_FALSE(r->RecordMusic(6, soft)) << "a tick is read once";
    EXPECT_EQ(r->MusicRunCount(), 4);
    r->RecordSentAction(2, Action{.Type = ActionSendWave});
    auto file = r->Finalize(Summary{});
    ASSERT_TRUE(file) << file.error().Message();
    auto p = ParseReplay(*file);
    ASSERT_TRUE(p) << p.error().Message();
    EXPECT_EQ(p->Summary.MusicTicks, 6);
    EXPECT_EQ(p->Summary.MusicChecksum.size(), 64u);
    // Ticks 2 and 3 share a run because their samples are equal, and the skipped ticks 4 and 5
    // become a silent run of their own. The lengths 1 + 2 + 2 + 1 add up to the 6 music ticks in
    // the summary.
    const std::vector<MusicRun> want{{1, loud}, {2, soft}, {2, {}}, {1, loud}};
    EXPECT_EQ(p->Music, want);

    musicCursor c;
    c.Bind(p->Music);
    // The first run begins at tick 1, so tick 0 reads as silence, and so does tick 7, which lies
    // past the last run.
    const MusicSample byTick[] = {{}, loud, soft, soft, {}, {}, loud, {}};
    for (uint64_t t = 0; t < std::size(byTick); ++t) EXPECT_EQ(c.At(t), byTick[t]) << "tick " << t;
    // The loop has taken the cursor to the end, so this lookup has to go backwards and still find
    // the right run.
    EXPECT_EQ(c.At(2), soft) << "an earlier tick starts over";

    // A recording without music stays format 3 with no music keys.
    auto plain = NewRecorderWithCapacity(1, 1, Header{})->Finalize(Summary{});
    auto q = ParseReplay(*plain);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Header.FormatVersion, 3);
    EXPECT_TRUE(q->Music.empty());
    EXPECT_EQ(q->Summary.MusicChecksum, "");
}

TEST(Music, FullStorageOverflowsWithoutAllocating) {
    auto r = NewRecorderWithCapacity(1, 1, Header{});
    r->EnableMusic(sceneMusicRunCapacity);
    testing::AllocationCounter allocs;
    // Bass differs on each tick, so no sample can join the run before it and the storage fills at
    // one run per tick.
    for (uint32_t t = 1; t <= uint32_t(sceneMusicRunCapacity); ++t)
        ASSERT_TRUE(r->RecordMusic(t, MusicSample{.Bass = double(t)}));
    // This sample differs from the last one and needs a new run that does not fit. Refusing it
    // must not allocate either, as the count below covers this call.
    EXPECT_FALSE(r->RecordMusic(uint32_t(sceneMusicRunCapacity) + 1, MusicSample{.Bass = -1}));
    EXPECT_EQ(allocs.Count(), 0u);
    EXPECT_FALSE(r->RecordMusic(uint32_t(sceneMusicRunCapacity) + 2, MusicSample{}));
    EXPECT_EQ(r->Finalize(Summary{}).error().Message(), "replay music capacity exceeded");
}

TEST(Music, HostileSectionsGiveClearErrors) {
    // Builds one run in its stored form: 4 bytes of ticks, four doubles of 8 bytes each and a beat
    // byte, 37 in all.
    auto run = [](uint32_t ticks, double bass, uint8_t beat) {
        std::vector<uint8_t> b;
        putU32(b, ticks);
        for (double v : {bass, 0.0, 0.0, 0.0}) {
            uint64_t u;
            // Copies the double's bits unchanged, so a NaN reaches the decoder as a NaN, and the
            // shifts then write them low byte first.
            std::memcpy(&u, &v, 8);
            for (int i = 0; i < 8; ++i) b.push_back(uint8_t(u >> (8 * i)));
        }
        b.push_back(beat);
        return b;
    };
    // An empty checksum asks for the real digest of the music bytes. Cases on other faults use
    // that, so they cannot fail on the checksum instead.
    auto file = [](const std::vector<uint8_t>& music, int64_t ticks, std::string checksum, bool withSection = true) {
        container c;
        c.header = R"({"format_version":5})";
        if (checksum.empty()) checksum = SHA256Hex(music);
        c.summary = R"({"action_count":0,"checksum":")" + SHA256Hex({}) + R"(","music_ticks":)" +
                    std::to_string(ticks) + R"(,"music_checksum":")" + checksum + R"("})";
        if (withSection) c.extra = {std::string(textOf(music))};
        return c.file();
    };
    const std::vector<uint8_t> good = run(3, 0.5, 1);
    std::vector<uint8_t> short36(good.begin(), good.end() - 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::string want;
    };
    // The summary's tick count matches the run except in the case about that count, where the run
    // holds 3 and the summary says 4. A beat flag must be 0 or 1, and a run of no ticks is refused
    // even though the totals agree.
    const Case cases[] = {
        {"no music section", file(good, 3, "", false), "read music length: EOF"},
        {"torn run", file(short36, 3, ""), "decode music: music section of 36 bytes is not whole 37-byte runs"},
        {"empty run", file(run(0, 0.5, 0), 0, ""), "decode music: music run 0: no ticks"},
        {"beat flag", file(run(1, 0.5, 2), 1, ""), "decode music: music run 0: beat flag 2"},
        {"not a number", file(run(1, std::nan(""), 0), 1, ""), "decode music: music run 0: non-finite sample"},
        {"tick count", file(good, 4, ""), "music tick mismatch: summary=4 decoded=3"},
        {"checksum", file(good, 3, std::string(64, '0')), "music checksum mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ParseReplay(c.file);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), c.want);
    }
    // The same run with the right totals parses, which shows that the failures above come from the
    // edits and not from the way the file is built.
    auto ok = ParseReplay(file(good, 3, ""));
    ASSERT_TRUE(ok) << ok.error().Message();
    EXPECT_EQ(ok->Music.size(), 1u);
}

// The limit is on the size after decompression, because long runs of one byte pack into a very
// small file.
TEST(Replay, DecompressionStopsAtTheLimit) {
    // A header padded with spaces makes content of an exact size.
    auto sized = [](size_t total) {
        container c;
        std::vector<uint8_t> b = c.content();
        b.resize(total, ' ');
        return gzipOf(b);
    };
    // Content of exactly the limit is allowed. Parsing it then fails later, on the padding after
    // the last section, while one byte more fails during decompression.
    auto atLimit = gunzipLimited(sized(maxDecompressedBytes), maxDecompressedBytes);
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->size(), maxDecompressedBytes);
    EXPECT_EQ(ParseReplay(sized(maxDecompressedBytes)).error().Message(),
              "trailing replay data: " + std::to_string(maxDecompressedBytes - container{}.content().size()) +
                  " bytes");
    EXPECT_EQ(ParseReplay(sized(maxDecompressedBytes + 1)).error().Message(),
              "replay too large: decompresses beyond 37748736 bytes");
}

TEST(Replay, BufferPoolKeepsOnlySmallBuffers) {
    struct countingPool : replayBufferPoolPutter {
        std::vector<std::unique_ptr<std::vector<uint8_t>>> got;
        void Put(std::unique_ptr<std::vector<uint8_t>> b) override { got.push_back(std::move(b)); }
    } pool;
    auto small = std::make_unique<std::vector<uint8_t>>(1000, 1);
    auto large = std::make_unique<std::vector<uint8_t>>();
    // Only capacity is reserved and the size stays 0, so the buffer can be turned away only by
    // what it holds in memory, not by its contents.
    large->reserve(maxPooledBufferBytes + 1);
    returnReplayBuffer(pool, std::move(small));
    returnReplayBuffer(pool, std::move(large));
    ASSERT_EQ(pool.got.size(), 1u);
    // The buffer went in with 1000 bytes and reaches the pool cleared, so the next user does not
    // see old data.
    EXPECT_TRUE(pool.got[0]->empty());
}

// The header alone is read from the file's start: its recording time and
// names come out of a file whose later sections are long, or cut off.
TEST(ReplayHeader, ReadsFromTheStartOfTheFile) {
    Header h;
    h.LevelNum = 4;
    h.HeroID = "hero_adagio";
    auto rec = NewRecorderWithCapacity(4096, 0, h);
    for (uint32_t i = 0; i < 4000; ++i) {
        ActionRecord r;
        // Each of these records takes 13 bytes, so the action section holds 52,000 bytes, and the
        // changing ticks and speeds keep the compressed file from shrinking to almost nothing.
        r.Type = ActionSimSpeed, r.Tick = i, r.SpeedValue = 1 + (i % 7) / 10.0;
        ASSERT_TRUE(rec->RecordAction(r));
    }
    auto file = rec->Finalize(Summary{});
    ASSERT_TRUE(file);
    auto full = ParseReplay(*file);
    ASSERT_TRUE(full);
    // Half a file is not a complete gzip stream, so the reader has to return the header without
    // needing the end of the stream or its trailer.
    for (size_t cut : {file->size(), file->size() / 2}) {
        SCOPED_TRACE(cut);
        auto got = ReadReplayHeader(std::span(*file).first(cut));
        ASSERT_TRUE(got) << got.error().Message();
        // The result is compared with the header from a full parse, so both ways of reading must
        // agree on the timestamp and names.
        EXPECT_EQ(*got, full->Header);
        EXPECT_GT(got->Timestamp, 0);
    }
    // Bytes that do not begin like a gzip file must give an error, not an empty header.
    const std::vector<uint8_t> junk(64, 7);
    EXPECT_FALSE(ReadReplayHeader(junk));
}

// The comparison is exact, with no tolerance, so a build whose floating-point result differs at
// all from the stored value fails here.
TEST(FloatKernel, CanonicalBits) { EXPECT_EQ(FloatKernel(), canonicalFloatKernel); }

}  // namespace
}  // namespace hw::replay
