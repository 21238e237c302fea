/*
 * Pins the wire format from both sides: the exact text that encoding gives and the exact message
 * with which each malformed input is refused. The envelope tests go through decodeMessageEnvelope
 * and the payload size checks, and the later ones drive the strict reader, the writer and the
 * Base64 functions directly. Messages are compared whole, so changing the wording of an error
 * breaks tests here.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/wirejson.hpp"

namespace hw::multiplayer {
namespace {

// Folds success and failure into one string, so that a table row can expect either "ok" or an
// error text.
std::string errorOf(std::string_view envelope) {
    auto m = decodeMessageEnvelope(envelope);
    return m ? std::string("ok") : m.error().Message();
}

TEST(Envelope, EmptyPayloadLeavesTheKeyOut) {
    const Message m{MsgType::Ping, 1, {}};
    EXPECT_EQ(encodeMessageEnvelope(m), R"({"type":6,"pid":1})");
    auto back = decodeMessageEnvelope(R"({"type":6,"pid":1})");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, m);
}

TEST(Envelope, PayloadRoundTripsThroughBase64) {
    // 0xFF and 0 are not valid JSON text as they stand. Four bytes leave a remainder of one after
    // the first three, hence the "==" at the end.
    const Message m{MsgType::Action, 0, {'{', '}', 0xFF, 0}};
    const std::string text = encodeMessageEnvelope(m);
    EXPECT_EQ(text, R"({"type":4,"pid":0,"payload":"e33/AA=="})");
    auto back = decodeMessageEnvelope(text);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(*back, m);
}

TEST(Envelope, StrictDecodingRefusals) {
    const struct {
        const char* in;
        const char* want;
    } cases[] = {
        {R"({"type":6,"pid":1}  )" "\n", "ok"},
        {R"({"type":6,"pid":1,"extra":1})", "json: unknown field \"extra\""},
        {R"({"type":6,"pid":1}{"type":6})", "trailing message envelope data"},
        {R"({"type":6,"pid":1} x)", "trailing message envelope data"},
        {R"({"type":256,"pid":1})", "json: cannot read number 256 into field \"type\""},
        {R"({"type":-1,"pid":1})", "json: cannot read number -1 into field \"type\""},
        {R"({"type":6.0,"pid":1})", "json: cannot read number 6.0 into field \"type\""},
        {R"({"type":6e0,"pid":1})", "json: cannot read number 6e0 into field \"type\""},
        {R"({"type":null,"pid":1})", "json: cannot read null into integer field \"type\""},
        {R"({"Type":6,"pid":1})", "json: unknown field \"Type\""},
        {R"({"type":6,"type":7})", "json: duplicate key \"type\""},
        {R"({"type":6,"payload":"QQ"})", "base64: illegal data at input byte 0"},
        {R"({"type":6,"payload":"QR=="})", "base64: illegal data at input byte 1"},
        {R"({"type":6,"payload":"QQ==\n"})", "base64: illegal data at input byte 4"},
        {R"({"type":6,"pid":[1]})", "json: nesting deeper than 1"},
        {R"({"type":6)", "json: unexpected end of input"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.in), c.want) << c.in;
}

TEST(Envelope, DeepNestingIsRefusedWithoutBuildingIt) {
    // 8 MiB of opening brackets: the fifth already exceeds the bound of 4.
    const std::string deep(8 << 20, '[');
    auto r = readStrictJSON(deep, 4, "trailing payload data");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "json: nesting deeper than 4");
}

TEST(Envelope, PayloadSizeRules) {
    // The limit is inclusive: 1024 bytes pass and 1025 do not.
    Message m{MsgType::Action, 1, std::vector<uint8_t>(1024, 'a')};
    EXPECT_TRUE(boundedPayload(m, 1024).has_value());
    m.Payload.push_back('a');
    auto r = boundedPayload(m, 1024);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "message 4 payload exceeds 1024 bytes");

    Message leave{MsgType::Leave, 0, {}};
    EXPECT_TRUE(emptyPayload(leave).has_value());
    leave.Payload = {1};
    EXPECT_EQ(emptyPayload(leave).error().Message(), "message 1 must not carry a payload");
}

TEST(MatchKind, ValidAndNamed) {
    EXPECT_EQ((LobbyMatchKind{0}).String(), "duet");
    EXPECT_EQ((LobbyMatchKind{1}).String(), "versus");
    EXPECT_FALSE((LobbyMatchKind{2}).Valid());
    // A value out of range still gets a printable name, with its number in it.
    EXPECT_EQ((LobbyMatchKind{2}).String(), "unknown(2)");
}

TEST(WireJSON, StringsAndNumbersReadStrictly) {
    auto v = readStrictJSON(R"({"s":"a\u00e9\ud83d\ude00\n","f":-1.5e2,"b":true,"l":[1,2]})", 2, "trailing");
    ASSERT_TRUE(v.has_value()) << v.error().Message();
    auto obj = JSONObjectReader::Of(*v);
    ASSERT_TRUE(obj.has_value());
    EXPECT_EQ(*jsonString(*obj->Take("s"), "s"), "a\xc3\xa9\xf0\x9f\x98\x80\n");
    EXPECT_EQ(*jsonFloat(*obj->Take("f"), "f"), -150);
    EXPECT_TRUE(*jsonBool(*obj->Take("b"), "b"));
    EXPECT_EQ(obj->Take("l")->items.size(), 2u);
    // Finish succeeds only because all four keys were taken above.
    EXPECT_TRUE(obj->Finish().has_value());

    // In order: a lone surrogate, a byte that is not UTF-8, a leading zero, a point without
    // digits, a minus without digits, a cut-off literal and a raw control character.
    for (const char* bad : {R"(["\ud800"])", "[\"\xff\"]", "[01]", "[1.]", "[-]", "[tru]", "[\"\x01\"]"}) {
        EXPECT_FALSE(readStrictJSON(bad, 2, "trailing").has_value()) << bad;
    }
}

// A full sync's size of bare zeros decodes no tree of a hundred times its
// size; as many values as the bound allows still read.
TEST(WireJSON, TheDecodedTreeIsBounded) {
    auto zeros = [](size_t n) {
        std::string t = "[";
        for (size_t k = 0; k < n; ++k) t += k ? ",0" : "0";
        return t + "]";
    };
    // n zeros take 2n + 1 bytes, so this text is 4194303 bytes long and would decode to some eight
    // times the permitted values.
    auto flood = readStrictJSON(zeros(4194304 / 2 - 1), 2, "trailing");
    ASSERT_FALSE(flood.has_value());
    EXPECT_EQ(flood.error().Message(), "json: more than 262144 values");
    auto most = readStrictJSON(zeros(JSONMaxValues - 1), 2, "trailing");  // the array is a value too
    ASSERT_TRUE(most.has_value()) << most.error().Message();
    EXPECT_EQ(most->items.size(), JSONMaxValues - 1);
    // One zero more makes 262145 values with the array, one over the bound.
    EXPECT_FALSE(readStrictJSON(zeros(JSONMaxValues), 2, "trailing").has_value());
}

TEST(WireJSON, WriterIsCompactAndEscapes) {
    JSONWriter w;
    w.BeginObject();
    w.Key("a");
    w.String("<x>\"");
    w.Key("n");
    w.BeginArray();
    w.Float(0.1);
    w.Int(-3);
    w.Bool(false);
    w.EndArray();
    w.EndObject();
    EXPECT_EQ(w.Text(), R"({"a":"\u003cx\u003e\"","n":[0.1,-3,false]})");
    EXPECT_FALSE(w.Failed());
}

TEST(WireJSON, Base64EncodesTheStandardVectors) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [text, want] : cases) {
        std::vector<uint8_t> b(text.begin(), text.end());
        EXPECT_EQ(EncodeBase64(b), want) << text;
    }
}

TEST(WireJSON, Base64RoundTrips) {
    // Lengths 0 to 7 meet each remainder modulo 3 at least twice. The bytes start at 200 and wrap
    // past 255, so high values are covered too.
    for (size_t n = 0; n < 8; ++n) {
        std::vector<uint8_t> b(n);
        for (size_t k = 0; k < n; ++k) b[k] = static_cast<uint8_t>(k * 37 + 200);
        auto back = DecodeBase64(EncodeBase64(b));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, b);
    }
}

}  // namespace
}  // namespace hw::multiplayer
