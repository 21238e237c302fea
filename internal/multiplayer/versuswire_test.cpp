/*
 * Checks the versus command request and director snapshot by encoding them, decoding the text back
 * and comparing the whole record, then by feeding in text or records that break one rule or
 * another. Refusals are mostly compared by their full message: the bare error text marks a broken
 * rule of the record, while a suffix after it marks a payload refused for its size or for trailing
 * data. quietSnapshot supplies a valid record that the snapshot tests edit, so a new validation
 * rule has to hold for it too. The last test sends the same payloads through the admission
 * functions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "internal/multiplayer/admission.hpp"
#include "internal/multiplayer/session_fixture.hpp"
#include "internal/multiplayer/versuswire.hpp"

namespace hw::multiplayer {
namespace {

// Turns a result into text so that one EXPECT_EQ covers both outcomes; success reads as "ok".
std::string message(const Result<void>& r) { return r ? std::string("ok") : r.error().Message(); }

TEST(VersusCommandRequest, EncodesAndDecodesOnlyTheTwoCommands) {
    auto ok = EncodeVersusCommandRequest(7, "fermata");
    ASSERT_TRUE(ok);
    // Compares the text byte for byte, so key order and the absence of spaces are part of what is
    // pinned.
    EXPECT_EQ(*ok, R"({"request_id":7,"command_id":"fermata"})");
    auto [req, err] = DecodeVersusCommandRequest(*ok);
    EXPECT_TRUE(err);
    EXPECT_EQ(req, (VersusCommandRequestPayload{7, "fermata"}));

    // The first row has a valid command with id 0, the others a valid id with a bad command. Case,
    // emptiness and a trailing space each count as a mismatch.
    for (auto [id, cmd] : {std::pair<uint64_t, const char*>{0, "rush"}, {1, "Rush"}, {1, ""}, {1, "fermata "}}) {
        SCOPED_TRACE(cmd);
        EXPECT_FALSE(EncodeVersusCommandRequest(id, cmd));
        // Built by hand because the encoder refuses these values, so its output can't be used to
        // reach the decoder.
        const auto text = "{\"request_id\":" + std::to_string(id) + ",\"command_id\":\"" + cmd + "\"}";
        EXPECT_EQ(message(DecodeVersusCommandRequest(text).second), "multiplayer: invalid versus command");
    }
    // The two literals hold 16 and 20 characters, 36 together, so 989 spaces bring the text to
    // 1025, one past VersusCommandRequestMaxBytes. The JSON itself is valid, which leaves the size
    // as the only reason to refuse it.
    const std::string padded = R"({"request_id":1,)" + std::string(1025 - 36, ' ') + R"("command_id":"rush"})";
    ASSERT_EQ(padded.size(), 1025u);
    EXPECT_EQ(message(DecodeVersusCommandRequest(padded).second),
              "multiplayer: invalid versus command: payload is empty or oversized");
    EXPECT_EQ(message(DecodeVersusCommandRequest("").second),
              "multiplayer: invalid versus command: payload is empty or oversized");
    EXPECT_EQ(message(DecodeVersusCommandRequest(R"({"request_id":1,"command_id":"rush"} {})").second),
              "multiplayer: invalid versus command: trailing payload data");
    auto extra = DecodeVersusCommandRequest(R"({"request_id":1,"command_id":"rush","x":1})").second;
    ASSERT_FALSE(extra);
    EXPECT_TRUE(extra.error().Is(ErrInvalidVersusCommand));
}

// A refused request still answers what it decoded, so a caller can name the
// request it refuses.
TEST(VersusCommandRequest, ARefusedDecodeAnswersWhatWasDecoded) {
    struct row {
        const char* text;
        VersusCommandRequestPayload want;
    };
    // Three ways to fail after the id was read: trailing data, an unknown field and a command of
    // the wrong type. In the last row the command could not be read, so it stays empty while id 9
    // survives.
    for (const auto& c : {row{R"({"request_id":9,"command_id":"rush"} {})", {9, "rush"}},
                          row{R"({"request_id":9,"command_id":"rush","x":1})", {9, "rush"}},
                          row{R"({"request_id":9,"command_id":7})", {9, ""}}}) {
        SCOPED_TRACE(c.text);
        auto [req, err] = DecodeVersusCommandRequest(c.text);
        ASSERT_FALSE(err);
        EXPECT_TRUE(err.error().Is(ErrInvalidVersusCommand));
        EXPECT_EQ(req, c.want);
    }
}

VersusDirectorSnapshotPayload quietSnapshot() {
    VersusDirectorSnapshotPayload s;
    s.Version = 1;
    s.Revision = 1;
    s.ControlTick = 600;
    // A default seat has tier 0, which validation refuses, so both seats need tier 1 even with no
    // signal.
    for (auto& seat : s.Seats) seat.Tier = 1;
    return s;
}

// Builds a packet that keeps the rules: it targets the other seat's arena and fires 180 ticks
// after it was queued. With seat 0 and the default tick that is arena 1, queued at 500 and firing
// at 680.
VersusZiziduPacketPayload rush(uint64_t id, uint8_t seat, uint64_t at = 500) {
    return {id, "rush", seat, static_cast<uint8_t>(1 - seat), at, at + 180};
}

TEST(VersusDirectorSnapshot, QuietSnapshotRoundTrips) {
    auto text = EncodeVersusDirectorSnapshot(quietSnapshot());
    ASSERT_TRUE(text) << text.error().Message();
    // An empty queue is left out of the text altogether, while an empty last result is still
    // written, as an empty object.
    EXPECT_EQ(text->find("queue"), std::string::npos);
    EXPECT_NE(text->find(R"("last_result":{})"), std::string::npos);
    VersusDirectorSnapshotPayload back;
    ASSERT_TRUE(DecodeVersusDirectorSnapshot(*text, back));
    EXPECT_EQ(back, quietSnapshot());

    auto busy = quietSnapshot();
    // The highest queued id may equal NextPacketID: ids 1 and 2 pass with 2 here, and the table
    // below refuses id 1 with 0.
    busy.NextPacketID = 2;
    busy.Queue = {rush(1, 0), rush(2, 1)};
    busy.Seats[1].LastRequestID = 4;
    busy.Seats[1].LastResult = {4, "rush", true, "accepted"};
    text = EncodeVersusDirectorSnapshot(busy);
    ASSERT_TRUE(text);
    ASSERT_TRUE(DecodeVersusDirectorSnapshot(*text, back));
    EXPECT_EQ(back, busy);
}

TEST(VersusDirectorSnapshot, RefusesEachBrokenRule) {
    using Edit = std::function<void(VersusDirectorSnapshotPayload&)>;
    // The limits are probed one step past their edge: 90001 control ticks, signal 251, a telegraph
    // of 179 ticks (500 to 679), a packet queued at 601 when the control tick is 600. Some edits
    // set a second field so that the intended rule is reached, such as LastRequestID beside a
    // result.
    const std::pair<const char*, Edit> cases[] = {
        {"version 2", [](auto& s) { s.Version = 2; }},
        {"revision 0", [](auto& s) { s.Revision = 0; }},
        {"control tick past the cap", [](auto& s) { s.ControlTick = 90001; }},
        {"signal past the cap", [](auto& s) { s.Seats[0].Signal = 251; }},
        {"tier 1 at 140", [](auto& s) { s.Seats[0].LifetimeSignal = 140; }},
        {"tier 2 at 360", [](auto& s) { s.Seats[1].LifetimeSignal = 360, s.Seats[1].Tier = 2; }},
        {"ready tick past the cap", [](auto& s) { s.Seats[0].FermataReadyTick = 93601; }},
        {"result without a request", [](auto& s) { s.Seats[0].LastResult.Code = "invalid"; }},
        {"accepted code not accepted",
         [](auto& s) { s.Seats[0].LastRequestID = 1, s.Seats[0].LastResult = {1, "rush", false, "accepted"}; }},
        {"accepted cooldown",
         [](auto& s) { s.Seats[0].LastRequestID = 1, s.Seats[0].LastResult = {1, "rush", true, "cooldown"}; }},
        {"result of another request",
         [](auto& s) { s.Seats[0].LastRequestID = 2, s.Seats[0].LastResult = {1, "rush", false, "cooldown"}; }},
        {"packet at its own arena", [](auto& s) { s.Queue = {{1, "rush", 0, 0, 500, 680}}; }},
        {"fermata packet", [](auto& s) { s.Queue = {{1, "fermata", 0, 1, 500, 680}}; }},
        {"short telegraph", [](auto& s) { s.Queue = {{1, "rush", 0, 1, 500, 679}}; }},
        {"id past the next", [](auto& s) { s.NextPacketID = 0, s.Queue = {rush(1, 0)}; }},
        {"repeated id", [](auto& s) { s.Queue = {rush(1, 0), rush(1, 1)}; }},
        {"third from one seat", [](auto& s) { s.Queue = {rush(1, 0), rush(2, 0), rush(3, 0)}; }},
        {"nine packets", [](auto& s) { s.Queue.assign(9, rush(1, 0)); }},
        {"queued after the control tick", [](auto& s) { s.Queue = {rush(1, 0, 601)}; }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        // A new copy for each case keeps one edit from leaking into the next.
        auto s = quietSnapshot();
        // Leaves room for the ids 1 to 3 used in the table, so those packets aren't refused for
        // lying past the next id. The edit runs afterwards and can still lower it.
        s.NextPacketID = 8;
        edit(s);
        EXPECT_EQ(message(ValidateVersusDirectorSnapshot(s)), "multiplayer: invalid versus director snapshot");
        // The encoder has to refuse what the validator refuses, so an invalid snapshot never
        // becomes text.
        EXPECT_FALSE(EncodeVersusDirectorSnapshot(s));
    }
    // The accepted side of the same limits: tick 90000, tier 1 at lifetime signal 139 and tier 3
    // at 360, where the table has 90001, 140 and tier 2 at 360 refused.
    auto edge = quietSnapshot();
    edge.ControlTick = 90000;
    edge.Seats[0].LifetimeSignal = 139;
    edge.Seats[1].LifetimeSignal = 360, edge.Seats[1].Tier = 3;
    EXPECT_EQ(message(ValidateVersusDirectorSnapshot(edge)), "ok");
}

TEST(VersusDirectorSnapshot, StrictDecoding) {
    VersusDirectorSnapshotPayload out;
    const std::string base = *EncodeVersusDirectorSnapshot(quietSnapshot());
    // One byte past VersusDirectorSnapshotMaxBytes. The message shows that the size is checked
    // before parsing, since blank text would otherwise end in a parser error.
    EXPECT_EQ(message(DecodeVersusDirectorSnapshot(std::string(16385, ' '), out)),
              "multiplayer: invalid versus director snapshot: payload is empty or oversized");
    EXPECT_EQ(message(DecodeVersusDirectorSnapshot(base + "x", out)),
              "multiplayer: invalid versus director snapshot: trailing payload data");
    // The output holds what was decoded, also on a failure.
    EXPECT_FALSE(DecodeVersusDirectorSnapshot(base + "x", out));
    EXPECT_EQ(out, quietSnapshot());
    auto r = DecodeVersusDirectorSnapshot(R"({"version":1,"revision":-1})", out);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(ErrInvalidVersusDirectorSnapshot));
    EXPECT_EQ(out.Version, 1);
    // A third seat is ignored; a missing one reads as zero and fails on its tier.
    const auto seats = base.find("\"seats\":[") + 9;
    // Cuts out the first seat's object. The search finds the brace that closes it, and the + 1
    // keeps that brace in the copy.
    const auto seat = base.substr(seats, base.find("},{", seats) + 1 - seats);
    std::string three = base;
    // The quiet snapshot has no queue in its text, so the last closing bracket is the one that
    // ends the seats.
    three.insert(base.rfind(']'), "," + seat);
    EXPECT_EQ(message(DecodeVersusDirectorSnapshot(three, out)), "ok");
    std::string one = base;
    // Removes the comma and the second seat, from the end of the first seat up to the closing
    // bracket.
    one.erase(seats + seat.size(), base.rfind(']') - seats - seat.size());
    EXPECT_EQ(message(DecodeVersusDirectorSnapshot(one, out)), "multiplayer: invalid versus director snapshot");
}

TEST(VersusDirectorSnapshot, AdmissionRunsTheDecoders) {
    const LobbyMatchKind versus{1};
    const GameStartRules rules{"hash", std::nullopt};
    const auto snap = fixture::bytesOf(*EncodeVersusDirectorSnapshot(quietSnapshot()));
    EXPECT_TRUE(validateServerInbound(Message{MsgType::VersusDirector, 0, snap}, serverInbound{2, versus, true}, rules));
    // An empty object parses, but its fields stay zero, so it is refused by the validation and the
    // message has no suffix.
    auto bad = validateServerInbound(Message{MsgType::VersusDirector, 0, fixture::bytesOf("{}")},
                                     serverInbound{2, versus, true}, rules);
    EXPECT_EQ(bad ? std::string("ok") : bad.error().Message(), "multiplayer: invalid versus director snapshot");
    const auto req = fixture::bytesOf(*EncodeVersusCommandRequest(3, "rush"));
    EXPECT_TRUE(sanitizeClientInbound(Message{MsgType::VersusCommand, 1, req}, false, true, versus, true, rules));
    // Here the empty object leaves request id 0 and no command, both of which the request rules
    // refuse.
    EXPECT_FALSE(sanitizeClientInbound(Message{MsgType::VersusCommand, 1, fixture::bytesOf("{}")}, false, true, versus,
                                       true, rules));
}

}  // namespace
}  // namespace hw::multiplayer
