/*
 * Pins the JSON text of the multiplayer payloads: structs are encoded and compared with literals
 * character for character, then decoded and compared with the original. Key order, omitted keys,
 * number spelling and full error messages therefore all count, and changing one of them in the
 * codec breaks a test here. The GameStart test adds a second layer, where a decoded start is
 * checked against the local content hash and versus contract. A gtest environment loads the
 * content tables before the tests run.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/data/data.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/session_fixture.hpp"

namespace hw::multiplayer {
namespace {

// Game starts name co-op operations from the content tables.
struct ContentTables : ::testing::Environment {
    void SetUp() override { data::Init(); }
};
// Registration happens during static initialization, ahead of RUN_ALL_TESTS. gtest takes ownership
// of the environment, so the pointer must not be deleted; the variable exists to give the call a
// place at namespace scope.
[[maybe_unused]] const auto* contentTables = ::testing::AddGlobalTestEnvironment(new ContentTables);

// Folds both outcomes into one string, so a refusal and an unexpected success are compared the
// same way. The decoded value itself is dropped.
template <class R>
std::string errorOf(std::string_view text) {
    auto r = DecodePayload<R>(text);
    return r ? std::string("ok") : r.error().Message();
}

// A failed encode comes back as "error: ..." text, which cannot equal the expected JSON and so
// shows its reason in the failed comparison.
template <class R>
std::string encoded(const R& r) {
    auto e = EncodePayload(r);
    return e ? *e : "error: " + e.error().Message();
}

TEST(Payloads, DuetGameStartLeavesEmptyKeysOut) {
    GameStartPayload g;
    g.ProtocolVersion = 8, g.ContentHash = "ab", g.Seed = -5, g.LevelID = 1, g.MapMode = "campaign";
    TowerLoadoutSnapshot pulse;
    pulse.TowerID = "pulse", pulse.TargetingMode = -1;
    // Only seat 1 gets a roster. Seat 0 keeps an unset optional, which is written as "towers":null
    // rather than left out.
    g.Profiles[1].Towers.emplace().push_back(pulse);
    const std::string want =
        R"({"protocol":8,"content":"ab","seed":-5,"level":1,"host_id":0,"map_mode":"campaign","profiles":[)"
        R"({"towers":null,"aria":[0,0,0,0]},{"towers":[{"tower":"pulse","target_mode":-1}],"aria":[0,0,0,0]}]})";
    EXPECT_EQ(encoded(g), want);
    auto back = DecodePayload<GameStartPayload>(want);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(*back, g);
    // Neither field has a key in the text above, so a missing key must decode to 0.
    EXPECT_EQ(back->MatchKind, 0);
    EXPECT_EQ(back->Difficulty, 0);
}

TEST(Payloads, ProfileAccessorsFindTheFirstMatch) {
    ProfileSnapshot p;
    EXPECT_FALSE(p.TowerLoadout("pulse"));
    EXPECT_FALSE(p.CoopCommand());
    // The two "pulse" entries carry different skills, so the lookup below can tell the first match
    // from the last.
    p.Towers = std::vector<TowerLoadoutSnapshot>{{"pulse", {"a"}, ""}, {"beam", {}, ""}, {"pulse", {"b"}, ""}};
    ASSERT_TRUE(p.TowerLoadout("pulse"));
    EXPECT_EQ(p.TowerLoadout("pulse")->Skills, std::vector<std::string>{"a"});
    EXPECT_FALSE(p.TowerLoadout("missile"));

    CoopCommandProfile c;
    c.ClearedOperations = {1, 3};
    // The pair (3, 2) is listed twice on purpose: the lookup must answer 5 from the first record,
    // not 7. Operation 1 is cleared but has no record, which reads as 0.
    c.OperationMedals = {{3, 2, 5}, {3, 2, 7}, {3, 1, 1}};
    p.Coop = c;
    auto copy = p.CoopCommand();
    ASSERT_TRUE(copy);
    copy->ClearedOperations.push_back(4);  // a copy: the snapshot keeps its own
    EXPECT_FALSE(p.Coop->OperationCleared(4));
    EXPECT_TRUE(c.OperationCleared(3));
    EXPECT_FALSE(c.OperationCleared(2));
    EXPECT_EQ(c.OperationMedalsFor(3, 2), 5);
    EXPECT_EQ(c.OperationMedalsFor(3, 1), 1);
    EXPECT_EQ(c.OperationMedalsFor(1, 1), 0);
}

TEST(Payloads, ActionWritesTypeAndSeatAlways) {
    ActionPayload a;
    // A zero type and a zero pid are still written, while the other fields vanish at their
    // defaults.
    EXPECT_EQ(encoded(a), R"({"type":0,"pid":0})");
    // 1e-7 pins the short exponent form; printf-style formatting would give 1e-07 and break the
    // literal below.
    a.Type = 0, a.PlayerID = 1, a.TowerDefID = "beam", a.PosX = 512.5, a.PosY = 1e-7, a.TowerIDs = {3, 4};
    a.TargetingMode = -1, a.Rejected = true;
    const std::string text = encoded(a);
    EXPECT_EQ(text, R"({"type":0,"pid":1,"tower_def":"beam","px":512.5,"py":1e-7,"rejected":true,"tids":[3,4],"tmode":-1})");
    auto back = DecodePayload<ActionPayload>(text);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(*back, a);
}

TEST(Payloads, NonFiniteNumbersAreNotEncoded) {
    ActionPayload a;
    // JSON has no spelling for NaN, so the encoder has to return an error instead of text.
    a.PosX = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(EncodePayload(a).has_value());
}

TEST(Payloads, FullSyncEmbedsTheGameStartAndRoundTrips) {
    FullSyncPayload f;
    f.Start.ProtocolVersion = 8, f.Start.ContentHash = "c";
    // The three state bytes 1, 2, 3 are written as base64, which gives the "AQID" looked for
    // below.
    f.TransferID = 7, f.ResumeEpoch = 2, f.SeatID = 1, f.StateFrame = 90, f.StateData = {1, 2, 3};
    f.NextTowerID = 12;
    TowerSync t;
    t.ID = 11, t.DefID = "sentinel", t.PosX = 400, t.PosY = 300, t.OwnerID = 1, t.Level = 2, t.XPLevel = 1;
    t.SentinelFacing = 1.5;
    f.Towers.emplace().push_back(t);
    // Undo[0] stays empty and is written as {}, which keeps seat 1 at index 1 of the array.
    f.Undo[1] = {11, 80, 2.5};
    f.ARIA.Revision = 3;
    f.ARIA.TargetingSlots = {-1, 2};
    ARIAFirewallSync wall;
    wall.StartX = 1, wall.StartY = 2, wall.EndX = 3, wall.EndY = 4, wall.Timer = 5, wall.DefID = "wall";
    f.ARIA.Firewalls.push_back(wall);
    f.CoopDirector.emplace();
    f.CoopDirector->value.kind = JSONValue::Object;
    // The number is held as its text "2", and it appears in the output as a bare 2 without quotes.
    f.CoopDirector->value.members.push_back({"phase", JSONValue{JSONValue::Number, false, "2", {}, {}}});
    const std::string text = encoded(f);
    // The start's keys come first and sit at the top level, with no wrapping object. These 80
    // characters end right after the first "towers" key.
    EXPECT_EQ(text.substr(0, 80), R"({"protocol":8,"content":"c","seed":0,"level":0,"host_id":0,"profiles":[{"towers")");
    EXPECT_NE(text.find(R"("state_data":"AQID","snapshot_bytes":0,"snapshot_hash":"","next_tower_id":12,)"),
              std::string::npos);
    EXPECT_NE(text.find(R"("undo":[{},{"tower_id":11,"cost":80,"remaining":2.5}])"), std::string::npos);
    EXPECT_NE(text.find(R"("coop_director":{"phase":2})"), std::string::npos);
    auto back = DecodePayload<FullSyncPayload>(text);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(*back, f);
    // Encoding the decoded value again must give the same text, which also covers anything the
    // equality operator might not compare.
    EXPECT_EQ(encoded(*back), text);
}

TEST(Payloads, StrictRefusals) {
    // White space after the object is accepted, but a second value, as two lines below, is
    // refused.
    EXPECT_EQ(errorOf<ActionPayload>(R"({"type":4,"pid":1} )"), "ok");
    EXPECT_EQ(errorOf<ActionPayload>(R"({"type":4,"pid":1,"extra":1})"), "json: unknown field \"extra\"");
    EXPECT_EQ(errorOf<ActionPayload>(R"({"type":4}{"type":4})"), "trailing payload data");
    EXPECT_EQ(errorOf<ActionPayload>(R"({"type":4,"rejected":true,"committed_level":2})"), "ok");
    // 4294967296 is 2^32, one more than an unsigned 32-bit integer holds. The -129 below is
    // likewise one under the signed 8-bit minimum.
    EXPECT_EQ(errorOf<ActionPayload>(R"({"tid":4294967296})"), "json: cannot read number 4294967296 into field \"tid\"");
    EXPECT_EQ(errorOf<ActionPayload>(R"({"tmode":-129})"), "json: cannot read number -129 into field \"tmode\"");
    // Null is refused for this array, unlike "towers" in a profile, where it stands for an unset
    // roster.
    EXPECT_EQ(errorOf<ActionPayload>(R"({"tids":null})"), "json: cannot read a non-array into field \"tids\"");
    // The object is depth 1 and the "tids" array depth 2, so the inner array is the third level.
    // Depth is reported ahead of the wrong element type.
    EXPECT_EQ(errorOf<ActionPayload>(R"({"tids":[[1]]})"), "json: nesting deeper than 2");
    EXPECT_EQ(errorOf<ProfileSnapshot>(R"({"towers":null,"aria":[0,0,0]})"),
              "json: field \"aria\" must be an array of 4 values");
    EXPECT_EQ(errorOf<ProfileSnapshot>(R"({"towers":[{"tower":"a","x":1}],"aria":[0,0,0,0]})"),
              "json: unknown field \"x\"");
    EXPECT_EQ(errorOf<FullSyncAckPayload>(R"([])"), "json: cannot read array into object");
    EXPECT_EQ(errorOf<ARIAStatePayload>(R"({"revision":1,"abilities":[[{"type":1,"cooldown":0.5,"charges":0},)"
                                        R"({"type":0,"cooldown":0,"charges":0},{"type":0,"cooldown":0,"charges":0},)"
                                        R"({"type":0,"cooldown":0,"charges":0}],[{},{},{},{}]],"targeting":[-1,-1]})"),
              "ok");
}

TEST(Payloads, RelayAllocationIsWrittenInKeyOrder) {
    ProfileSnapshot p;
    p.Coop.emplace();
    p.Coop->SuiteID = "overture";
    // Filled with "tempo" first, yet "bulwark" must be written first, so equal allocations give
    // equal text.
    p.Coop->RelayAllocation = {{"tempo", 2}, {"bulwark", 1}};
    const std::string text = encoded(p);
    EXPECT_EQ(text, R"({"towers":null,"aria":[0,0,0,0],"coop":{"suite":"overture","xp":0,"rank":0,"packages":null,)"
                    R"("tower_loadout":null,"aria":[0,0],"relay":{"bulwark":1,"tempo":2},"story_frontier":0}})");
    auto back = DecodePayload<ProfileSnapshot>(text);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(*back, p);
}

TEST(GameStart, Validation) {
    const VersusLobbyContract local{8, 2, std::string(64, 'a'), std::string(64, 'b')};
    const GameStartRules rules{"hash", local};
    // Every start goes through its JSON text before validation, so the rules see what a peer would
    // send. Each g must be encodable, as the text is dereferenced directly.
    auto err = [&](const GameStartPayload& g, const GameStartRules& r) {
        auto text = EncodePayload(g);
        auto out = decodeGameStartPayload(*text, r);
        return out ? std::string("ok") : out.error().Message();
    };
    auto duet = *DecodePayload<GameStartPayload>(fixture::duetStartJSON("hash"));
    EXPECT_EQ(err(duet, rules), "ok");
    // Reads through the validating decoder, unlike duet above, which came from the plain one.
    EXPECT_EQ(decodeGameStartPayload(fixture::duetStartJSON("hash"), rules)->Difficulty, 2);
    auto g = duet;
    g.HostID = 1;
    EXPECT_EQ(err(g, rules), "game start protocol/content/host mismatch");
    // The hash comparison is case-sensitive: "hasH" does not match "hash".
    EXPECT_EQ(err(duet, GameStartRules{"hasH", local}), "game start protocol/content/host mismatch");
    g = duet, g.MatchKind = 2;
    EXPECT_EQ(err(g, rules), "game start match kind is invalid");
    g = duet, g.Difficulty = 5;
    EXPECT_EQ(err(g, rules), "invalid duet difficulty 5");
    g = duet, g.LevelID = 13;
    EXPECT_EQ(err(g, rules), "unknown duet operation 13");
    g = duet, g.MapMode = "";
    EXPECT_EQ(err(g, rules), "duet activity \"\" is not launchable");

    auto versus = duet;
    versus.MatchKind = 1, versus.LevelID = 200, versus.MapMode = "versus", versus.Versus = local;
    EXPECT_EQ(err(versus, rules), "ok");
    // Without a local contract even a well-formed versus start is refused.
    EXPECT_EQ(err(versus, GameStartRules{"hash", std::nullopt}), "versus is not available in this build");
    g = versus, g.Difficulty = 1;
    EXPECT_EQ(err(g, rules), "versus game start must not carry a duet difficulty");
    g = versus, g.LevelID = 1;
    EXPECT_EQ(err(g, rules), "versus game start must use the authored Mirror Warde arenas");
    g = versus, g.Versus.reset();
    EXPECT_EQ(err(g, rules), "missing versus readiness contract");
    // The wire version is reported before a wrong rules hash.
    g = versus, g.Versus->WireVersion = 7, g.Versus->RulesHash = std::string(64, 'A');
    EXPECT_EQ(err(g, rules), "versus wire version 7 is incompatible with 8");
    g = versus, g.Versus->RulesHash = std::string(64, 'A');
    EXPECT_EQ(err(g, rules), "versus rules fingerprint mismatch");
    g = versus, g.Versus->ContentHash.clear();
    EXPECT_EQ(err(g, rules), "versus content fingerprint mismatch");
    // The message quotes the received version first and the local one second, here 3 against 2.
    g = versus, g.Versus->RulesVersion = 3;
    EXPECT_EQ(err(g, rules), "versus rules version 3 is incompatible with 2");
}

}  // namespace
}  // namespace hw::multiplayer
