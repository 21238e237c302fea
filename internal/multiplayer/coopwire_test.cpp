/*
 * Pins the rules and exact error texts of the DUET wire records. Builders make a small valid
 * record, a case changes a few fields, and the resulting message is compared with the expected
 * text, with "ok" standing for success. Separate tests cover byte bounds, array padding and
 * identifiers. The last one sends payloads through the admission functions for each direction, to
 * show that these reach the same decoders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "internal/data/data.hpp"
#include "internal/multiplayer/admission.hpp"
#include "internal/multiplayer/coopwire.hpp"
#include "internal/multiplayer/session_fixture.hpp"

namespace hw::multiplayer {
namespace {

// Tower, operation, phase and Command Suite names are looked up in the game data, so it has to be
// loaded before a rule that uses it runs.
struct CoopWire : ::testing::Test {
    static void SetUpTestSuite() { data::Init(); }
};

// Turns a result into text, so one string comparison covers both the passing and the failing
// cases.
std::string failure(const Result<void>& r) { return r ? "ok" : r.error().Message(); }

// Operation 1 at its first phase, nothing open.
CoopDirectorSnapshotPayload director() {
    CoopDirectorSnapshotPayload s;
    s.OperationID = 1;
    // Tick and ControlTick differ on purpose in their values: the lifetimes used below, such as 90
    // to 110, surround 100 and have long passed by 500, so a check made against the wrong tick
    // would fail.
    s.Tick = 500;
    s.ControlTick = 100;
    s.PhaseID = "home_channels";
    s.Resonance = 10;
    s.ResonanceMax = 100;
    return s;
}

// The Switchyard in its outbound-convoy phase (index 2, gate 0) with the
// outbound convoy destroyed by its gunner.
CoopDirectorSnapshotPayload switchyard() {
    CoopDirectorSnapshotPayload s = director();
    s.OperationID = 4;
    s.PhaseIndex = 2;
    s.PhaseID = "outbound_convoy";
    s.ObjectiveMask = 2;  // convoy_outbound
    // Bit 0 here pairs with bit 1 of the objective mask, so ConvoyMask 1 goes with ObjectiveMask
    // 2. Changing one without the other makes the snapshot invalid.
    s.Route.ConvoyMask = 1;
    s.Route.GunnerMask = 1;
    s.Route.Charges = {2, 2};
    // The revision is ahead of both gate revisions, which leaves ID 5 free for the preview cases.
    // Setting a gate revision to 5 is what turns such a preview into an already committed one.
    s.Route.Revision = 5;
    s.Route.GateRevisions = {3, 4};
    return s;
}

// The smallest winning result: three completed phases, the lowest medal bit, and two different
// Command Suites. The session ID includes a colon and a slash, and the nonce a dash and a dot, so
// the permitted punctuation is exercised as well.
CoopTerminalResultPayload victory() {
    CoopTerminalResultPayload r;
    r.SessionID = "duet:session/1";
    r.ResultNonce = "nonce-1.a";
    r.OperationID = 1;
    r.Difficulty = 2;
    r.Victory = true;
    r.CompletedPhases = 3;
    r.Medals = 1;
    r.Seats[0].CommandSuiteID = "overture";
    r.Seats[1].CommandSuiteID = "adagio";
    return r;
}

TEST_F(CoopWire, Presence) {
    // Infinity and NaN get rows of their own. NaN makes both < and > comparisons false, so a check
    // that merely looks for values below the minimum or above the maximum would let it through.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        uint64_t seq;
        bool active;
        double x, y;
        const char* tower;
        uint32_t selected;
        const char* want;
    };
    // The first two rows sit exactly on opposite corners of the battlefield, and the third is just
    // outside the left edge. The inactive rows set one forbidden field at a time, y = 1 and then a
    // tower, to show that either is enough for refusal. The last row uses 2147483648, one more
    // than a signed 32-bit integer can hold.
    const Case cases[] = {
        {1, true, 300, 70, "pulse", 0, "ok"},
        {1, true, 1900, 1060, "", 7, "ok"},
        {1, true, 299.999, 500, "", 0, "DUET presence cursor is outside the canonical battlefield"},
        {1, true, inf, 500, "", 0, "DUET presence cursor is outside the canonical battlefield"},
        {1, true, 500, std::nan(""), "", 0, "DUET presence cursor is outside the canonical battlefield"},
        {1, true, 500, 500, "laser", 0, "unknown DUET presence tower \"laser\""},
        {1, false, 0, 0, "", 0, "ok"},
        {1, false, 0, 1, "", 0, "inactive DUET cursor carries position or placement intent"},
        {1, false, 0, 0, "pulse", 0, "inactive DUET cursor carries position or placement intent"},
        {0, false, 0, 0, "", 0, "DUET presence sequence must be non-zero"},
        {1, false, 0, 0, "", 2147483648u, "DUET presence selected tower exceeds limit"},
    };
    for (const auto& c : cases) {
        auto bytes = MarshalCoopPresence(9, c.seq, c.active, c.tower, c.selected, c.x, c.y);
        EXPECT_EQ(bytes ? std::string("ok") : bytes.error().Message(), c.want) << c.x << "," << c.y;
        // Refused rows produce no bytes, so there is nothing to decode.
        if (!bytes) continue;
        auto back = DecodeCoopPresence(*bytes);
        ASSERT_TRUE(back) << back.error().Message();
        EXPECT_EQ(back->Sequence, c.seq);
        EXPECT_EQ(back->TowerDefID, c.tower);
    }
    // Unset optional fields leave no keys behind, which fixes both the compact form and the key
    // order.
    EXPECT_EQ(*MarshalCoopPresence(9, 3, false, "", 0, 0, 0), R"({"encounter_serial":9,"sequence":3})");
}

// Runs the four decoders through the same five inputs: empty, exactly at the bound, one byte over,
// trailing text and an unknown key.
TEST_F(CoopWire, DecodersBoundTheirPayloadsFirst) {
    const std::string ack = *MarshalCoopTerminalAck("s", "n");
    struct Case {
        std::function<std::string(std::string_view)> decode;
        std::string valid;
        size_t bound;
        std::string message;
    };
    // A generic lambda, because the four decoders return different result types and the table
    // needs plain text.
    auto msg = [](auto r) { return r ? std::string("ok") : r.error().Message(); };
    const Case cases[] = {
        {[&](std::string_view b) { return msg(DecodeCoopPresence(b)); }, R"({"encounter_serial":1,"sequence":1})",
         512, "DUET presence payload exceeds 512 bytes"},
        {[&](std::string_view b) { return msg(DecodeCoopDirectorSnapshot(b)); }, *MarshalCoopDirectorSnapshot(director()),
         8192, "DUET director payload exceeds 8192 bytes"},
        {[&](std::string_view b) { return msg(DecodeCoopTerminalResult(b)); }, *MarshalCoopTerminalResult(victory()),
         16384, "DUET terminal payload exceeds 16384 bytes"},
        {[&](std::string_view b) { return msg(DecodeCoopTerminalAck(b)); }, ack, 1024,
         "DUET terminal acknowledgement exceeds 1024 bytes"},
    };
    for (const auto& c : cases) {
        // An empty payload reports the size message and not a parse error, so the size check
        // covers both ends of the range.
        EXPECT_EQ(c.decode(""), c.message);
        // Trailing spaces are legal JSON whitespace, so they reach the bound without changing the
        // record. The 35-byte presence payload gets 477 of them to make 512, and one further space
        // on the next check tips it over.
        std::string exact = c.valid + std::string(c.bound - c.valid.size(), ' ');
        EXPECT_EQ(c.decode(exact), "ok") << c.message;
        EXPECT_EQ(c.decode(exact + " "), c.message);
        // Text after the object is an error even though the object itself is complete.
        EXPECT_EQ(c.decode(c.valid + "x"), "trailing payload data");
        std::string extra = c.valid;
        // Position 1 is just after the opening brace, so the unknown key comes first and the
        // object remains well-formed JSON.
        extra.insert(1, R"("zz":1,)");
        EXPECT_EQ(c.decode(extra), "json: unknown field \"zz\"");
    }
}

// Covers a full round trip with the nested records filled in, then edits the JSON text by hand to
// give arrays of the wrong length, which the encoder cannot produce from fixed-size arrays.
TEST_F(CoopWire, DirectorRoundTripPadsShortArrays) {
    CoopDirectorSnapshotPayload s = switchyard();
    // Seat 0 has one setup and seat 1 has four finishes, which supports the last handoff below,
    // set up by seat 0 and finished by seat 1.
    s.HandoffSetups = {1, 0};
    s.HandoffFinishes = {0, 4};
    s.LastHandoff = {0, 1, 3, 17, 400};
    s.ProposalSerial = 2;
    // A currency transfer of 100 created by seat 1 and accepted by both seats. Its ID matches the
    // serial set above, and control tick 100 falls within its life from 50 to 200.
    s.Proposal = {2, 2, 1, 50, 200, 3, 100};
    auto bytes = MarshalCoopDirectorSnapshot(s);
    ASSERT_TRUE(bytes) << bytes.error().Message();
    auto back = DecodeCoopDirectorSnapshot(*bytes);
    ASSERT_TRUE(back) << back.error().Message();
    EXPECT_EQ(*back, s);

    std::string shortHandoffs = *bytes;
    const std::string full = R"("handoffs":[0,0])";
    // The search text has to be present: if the array were not [0,0], find would return npos and
    // replace would throw. Handoffs and Routed therefore stay at zero in the record above.
    shortHandoffs.replace(shortHandoffs.find(full), full.size(), R"("handoffs":[7])");
    std::string longRouted = shortHandoffs;
    const std::string routed = R"("routed":[0,0])";
    longRouted.replace(longRouted.find(routed), routed.size(), R"("routed":[1,2,3])");
    auto padded = DecodeCoopDirectorSnapshot(longRouted);
    ASSERT_TRUE(padded) << padded.error().Message();
    // The missing second element becomes 0, and the third element of the long array is dropped
    // without an error.
    EXPECT_EQ(padded->Handoffs, (std::array<uint32_t, 2>{7, 0}));
    EXPECT_EQ(padded->Route.Routed, (std::array<uint32_t, 2>{1, 2}));
}

// A table of snapshots, each with the exact message expected. A snapshot may break several rules,
// in which case the one checked first decides the message, so reordering the checks can change the
// results here.
TEST_F(CoopWire, DirectorRules) {
    using S = CoopDirectorSnapshotPayload;
    struct Case {
        std::function<S()> make;
        std::string want;
    };
    // Takes the snapshot by value, so a case edits its own copy and leaves nothing behind for the
    // next.
    auto edit = [](S s, std::function<void(S&)> f) {
        f(s);
        return s;
    };
    // Builds a Unison proposal created at tick 100 by seat 0, leaving the control tick and the
    // expiry free to probe the ends of its lifetime.
    auto unison = [&](uint64_t control, uint64_t expires) {
        return edit(director(), [=](S& s) {
            s.ControlTick = control;
            s.ProposalSerial = 7;
            s.Proposal = {7, 1, 0, 100, expires, 1, 0};
        });
    };
    // Keeps a valid lifetime of 100 to 200 around control tick 100, so kind, parameter, creator
    // and mask are the things being tested.
    auto proposal = [&](uint8_t kind, int32_t param, uint8_t creator, uint8_t mask) {
        return edit(director(), [=](S& s) {
            s.ProposalSerial = 7;
            s.Proposal = {7, kind, creator, 100, 200, mask, param};
        });
    };
    // Rows run from proposals through phase, objective, masks, meter and handoff to the Switchyard
    // route. Many come in pairs on either side of a limit: expiry 36100 passes and 36101 fails,
    // meter maximum 1e6 passes and 1000000.5 fails. In the route rows, ObjectiveMask 7 claims a
    // second convoy that ConvoyMask 1 lacks, and a preview from 90 to 811 lasts 721 ticks, which
    // is too long. A preview choosing 0 fails where 1 passes, as gate 0 is already set to 0.
    const Case cases[] = {
        {[&] { return edit(director(), [](S& s) { s.ProposalSerial = 99; }); }, "ok"},
        {[&] { return edit(director(), [](S& s) { s.Proposal.ExpiresTick = 5; }); }, "empty DUET proposal carries state"},
        {[&] { return unison(100, 36100); }, "ok"},
        {[&] { return unison(36100, 36100); }, "ok"},
        {[&] { return unison(100, 36101); }, "invalid DUET proposal lifetime"},
        {[&] { return unison(99, 36100); }, "invalid DUET proposal lifetime"},
        {[&] { return edit(unison(100, 200), [](S& s) { s.Proposal.Parameter = 1; }); },
         "Unison proposal must not carry a parameter"},
        {[&] { return edit(unison(100, 200), [](S& s) { s.ProposalSerial = 8; }); }, "invalid DUET proposal kind or ID"},
        {[&] { return proposal(5, 0, 0, 1); }, "invalid DUET proposal kind or ID"},
        {[&] { return proposal(2, 100, 0, 1); }, "ok"},
        {[&] { return proposal(2, 99, 0, 1); }, "invalid DUET currency-transfer amount"},
        {[&] { return proposal(2, 101, 0, 1); }, "invalid DUET currency-transfer amount"},
        {[&] { return proposal(3, 0, 0, 1); }, "invalid DUET postgame choice"},
        {[&] { return proposal(4, 0, 0, 1); }, "invalid DUET game-speed target"},
        {[&] { return proposal(4, 5, 0, 1); }, "invalid DUET game-speed target"},
        {[&] { return proposal(4, 4, 0, 2); }, "invalid DUET proposal creator or accepted-seat mask"},
        {[&] { return proposal(4, 4, 0, 3); }, "ok"},
        {[&] { return proposal(4, 4, 2, 3); }, "invalid DUET proposal creator or accepted-seat mask"},
        {[&] { return edit(director(), [](S& s) { s.OperationID = 5; }); }, "unknown or unauthored DUET operation 5"},
        {[&] { return edit(director(), [](S& s) { s.PhaseIndex = 3, s.PhaseID.clear(); }); }, "invalid DUET phase index"},
        {[&] { return edit(director(), [](S& s) { s.PhaseID = "shared_elite"; }); },
         "DUET phase ID does not match phase index"},
        {[&] { return edit(director(), [](S& s) { s.ObjectiveID = "defend_core", s.ObjectiveProgress = 4, s.ObjectiveTarget = 3; }); },
         "invalid DUET objective state"},
        {[&] { return edit(director(), [](S& s) { s.ObjectiveID = "nothing"; }); }, "invalid DUET objective state"},
        {[&] { return edit(director(), [](S& s) { s.ObjectiveTarget = 3; }); }, "DUET objective counters have no objective"},
        {[&] { return edit(director(), [](S& s) { s.WaveReadyMask = 4; }); }, "invalid DUET wave-ready mask"},
        {[&] { return edit(director(), [](S& s) { s.BriefingReadyMask = 4; }); }, "invalid DUET briefing-ready mask"},
        {[&] { return edit(director(), [](S& s) { s.PauseReadyMask = 4; }); }, "invalid DUET pause-ready mask"},
        {[&] { return edit(director(), [](S& s) { s.ResonanceMax = 0, s.Resonance = 0; }); }, "invalid DUET Resonance meter"},
        {[&] { return edit(director(), [](S& s) { s.ResonanceMax = 1e6; }); }, "ok"},
        {[&] { return edit(director(), [](S& s) { s.ResonanceMax = 1000000.5; }); }, "invalid DUET Resonance meter"},
        {[&] { return edit(director(), [](S& s) { s.Resonance = std::nan(""); }); }, "invalid DUET Resonance meter"},
        {[&] { return edit(director(), [](S& s) { s.Resonance = 101; }); }, "invalid DUET Resonance meter"},
        {[&] { return edit(director(), [](S& s) { s.LastHandoff = {0, 1, 3, 0, 400}; }); }, "invalid DUET last-Handoff state"},
        {[&] { return edit(director(), [](S& s) { s.LastHandoff = {0, 0, 3, 0, 400}, s.HandoffSetups = {1, 0}, s.HandoffFinishes = {1, 0}; }); },
         "invalid DUET last-Handoff state"},
        {[&] { return edit(director(), [](S& s) { s.ObjectiveMask = 3; }); }, "ok"},
        {[&] { return edit(director(), [](S& s) { s.ObjectiveMask = 4; }); }, "invalid DUET objective mask"},
        {[&] { return edit(director(), [](S& s) { s.Route.Charges = {1, 0}; }); }, "route state outside Switchyard"},
        {[&] { return switchyard(); }, "ok"},
        {[&] { return edit(switchyard(), [](S& s) { s.ObjectiveMask = 6, s.Route.ConvoyMask = 3; }); },
         "Switchyard convoy resolved before its phase"},
        {[&] { return edit(switchyard(), [](S& s) { s.ObjectiveMask = 7; }); },
         "Switchyard convoy state does not match completed objectives"},
        {[&] { return edit(switchyard(), [](S& s) { s.PhaseIndex = 1, s.PhaseID.clear(); }); },
         "invalid Switchyard route phase or convoy state"},
        {[&] { return edit(switchyard(), [](S& s) { s.Route.GunnerMask = 2; }); },
         "invalid Switchyard route phase or convoy state"},
        {[&] { return edit(switchyard(), [](S& s) { s.Route.ProtectedMask = 1; }); },
         "invalid Switchyard convoy protection"},
        {[&] { return edit(switchyard(), [](S& s) { s.ObjectiveMask = 0, s.Route.ConvoyMask = 0, s.Route.GunnerMask = 0, s.Route.ProtectedMask = 1; }); },
         "ok"},
        {[&] { return edit(switchyard(), [](S& s) { s.ObjectiveMask = 0; }); },
         "Switchyard convoy state does not match completed objectives"},
        {[&] { return edit(switchyard(), [](S& s) { s.ObjectiveMask = 0, s.Route = {}, s.ObjectiveID = "convoy_outbound", s.ObjectiveProgress = 1, s.ObjectiveTarget = 1; }); },
         "Switchyard objective counters do not match completed convoys"},
        {[&] { return edit(switchyard(), [](S& s) { s.Route.Charges = {5, 0}; }); },
         "invalid Switchyard route choice or charge count"},
        {[&] { return edit(switchyard(), [](S& s) { s.Route.Preview = {5, 0, 1, 0, 90, 110}; }); }, "ok"},
        {[&] { return edit(switchyard(), [](S& s) { s.Route.Preview = {5, 0, 0, 0, 90, 110}; }); },
         "invalid Switchyard route preview"},
        {[&] { return edit(switchyard(), [](S& s) { s.Route.Preview = {5, 0, 1, 0, 90, 811}; }); },
         "invalid Switchyard route preview"},
        {[&] { return edit(switchyard(), [](S& s) { s.Route.GateRevisions = {5, 4}, s.Route.Preview = {5, 0, 1, 0, 90, 110}; }); },
         "Switchyard preview revision was already committed"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The index is printed because many rows share one message, which would not identify the
        // failing row.
        EXPECT_EQ(failure(ValidateCoopDirectorSnapshot(cases[i].make())), cases[i].want) << "case " << i;
    }
}

TEST_F(CoopWire, TerminalResultRules) {
    using R = CoopTerminalResultPayload;
    // Starts from a fresh victory on each call, so edits do not accumulate between the
    // expectations.
    auto edit = [](std::function<void(R&)> f) {
        R r = victory();
        f(r);
        return failure(ValidateCoopTerminalResult(r));
    };
    // Changes what a defeat needs: no victory, no medals and fewer phases. Cases that call it
    // first can then break one defeat rule on its own.
    const auto defeat = [](R& r) { r.Victory = false, r.Medals = 0, r.CompletedPhases = 1; };
    std::vector<std::string> flags;
    // One more name than a reward list may hold. The first 32 are used for the passing case and
    // all 33 for the failing one.
    for (int i = 0; i < 33; ++i) flags.push_back("flag_" + std::to_string(i));
    EXPECT_EQ(edit([](R&) {}), "ok");
    EXPECT_EQ(edit(defeat), "ok");
    EXPECT_EQ(edit([&](R& r) { defeat(r), r.Medals = 1; }), "invalid DUET medal result");
    // Story flags count as completion rewards, so even a well-formed flag is refused after a
    // defeat.
    EXPECT_EQ(edit([&](R& r) { defeat(r), r.StoryFlags = {"a"}; }), "defeated DUET result carries completion rewards");
    EXPECT_EQ(edit([](R& r) { r.CompletedPhases = 2; }), "invalid DUET completed-phase count");
    // Medals 6 fits in three bits but lacks the lowest one, which a victory must have; 8 falls
    // outside the three bits.
    EXPECT_EQ(edit([](R& r) { r.Medals = 6; }), "invalid DUET medal result");
    EXPECT_EQ(edit([](R& r) { r.Medals = 8; }), "invalid DUET medal result");
    // The seat number is part of the message, so the checks use different seats to show that both
    // are examined.
    EXPECT_EQ(edit([](R& r) { r.Seats[1].XPDelta = -1; }), "invalid DUET reward delta for seat 1");
    EXPECT_EQ(edit([](R& r) { r.Seats[1].XPDelta = 100000; }), "ok");
    EXPECT_EQ(edit([](R& r) { r.Seats[0].CrystalDelta = 100001; }), "invalid DUET reward delta for seat 0");
    EXPECT_EQ(edit([&](R& r) { r.StoryFlags.assign(flags.begin(), flags.begin() + 32); }), "ok");
    EXPECT_EQ(edit([&](R& r) { r.StoryFlags = flags; }), "too many DUET reward IDs");
    // The same ID twice in one list is refused, even though each copy is valid by itself.
    EXPECT_EQ(edit([](R& r) { r.CosmeticUnlocks = {"a", "a"}; }), "duplicate DUET reward ID");
    EXPECT_EQ(edit([](R& r) { r.CosmeticUnlocks = {"a b"}; }), "invalid DUET reward ID");
    EXPECT_EQ(edit([](R& r) { r.OperationID = 5; }), "unknown or unauthored DUET operation 5");
    EXPECT_EQ(edit([](R& r) { r.Difficulty = 0; }), "invalid DUET result difficulty");
    // One millisecond more than seven days, which is 604800000 milliseconds.
    EXPECT_EQ(edit([](R& r) { r.DurationMillis = 604800001; }), "invalid DUET result duration");
    EXPECT_EQ(edit([](R& r) { r.ResultNonce = "n+1"; }), "invalid DUET terminal result identity");
    EXPECT_EQ(edit([](R& r) { r.Seats[1].CommandSuiteID = "finale"; }), "unknown DUET Command Suite for seat 1");
    // Both suites exist, but the seats now share one, which is a separate rule from the unknown
    // suite above.
    EXPECT_EQ(edit([](R& r) { r.Seats[1].CommandSuiteID = "overture"; }),
              "DUET terminal result requires distinct Command Suites");
    const auto match = [](std::vector<CoopTerminalLeak> leaks) {
        // Captures the leaks by value because the returned lambda outlives the parameter.
        return [leaks](R& r) { r.Match = CoopTerminalMatch{1485, 9000, 87, leaks}; };
    };
    EXPECT_EQ(edit(match({{"basic", 3}})), "ok");
    EXPECT_EQ(edit(match({{"", 3}})), "invalid DUET terminal leak record");
    EXPECT_EQ(edit(match({{"basic", 100001}})), "invalid DUET terminal leak record");
    // The entries are identical and valid, so the count of 129 is what fails, and repeated leaks
    // are not an error in themselves.
    EXPECT_EQ(edit(match(std::vector<CoopTerminalLeak>(129, {"basic", 1}))), "DUET terminal leak log exceeds its limit");
    EXPECT_EQ(edit([](R& r) { r.Match = CoopTerminalMatch{1'000'000'000'001, 0, 0, {}}; }),
              "DUET terminal statistic exceeds limit");
    R withMatch = victory();
    match({{"basic", 3}, {"fast", 4}})(withMatch);
    auto wire = MarshalCoopTerminalResult(withMatch);
    ASSERT_TRUE(wire);
    EXPECT_EQ(DecodeCoopTerminalResult(*wire).value(), withMatch) << "the encounter's figures travel with the result";
    R big = victory();
    // One over the limit of 1000000000000. The seat's statistics share that limit with the match
    // figures tested above.
    big.Seats[1].Stats.Handoffs = 1'000'000'000'001;
    auto err = ValidateCoopTerminalResult(big);
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().Message(), "seat 1: DUET terminal statistic exceeds limit");
    // The seat prefix is added by wrapping the inner error, which stays available as the cause.
    ASSERT_NE(err.error().Cause(), nullptr);
    // The encoder reports the validator's message unchanged, so an invalid result never becomes
    // bytes.
    EXPECT_EQ(MarshalCoopTerminalResult(big).error().Message(), "seat 1: DUET terminal statistic exceeds limit");
}

// Uses no fixture, since identifiers and acknowledgements are judged by length and characters
// alone, without game data.
TEST(CoopWireIDs, WireIdentifiers) {
    EXPECT_TRUE(validCoopWireID(std::string(128, 'a'), 128, false));
    EXPECT_FALSE(validCoopWireID(std::string(129, 'a'), 128, false));
    EXPECT_TRUE(validCoopWireID("AZaz09_-.:/", 128, false));
    // The accented letter is two UTF-8 bytes outside the permitted ASCII set. The empty string
    // fails here and passes below, where the last argument allows it.
    for (const char* bad : {"a b", "caf\xc3\xa9", "a+b", ""}) EXPECT_FALSE(validCoopWireID(bad, 128, false)) << bad;
    EXPECT_TRUE(validCoopWireID("", 128, true));
    EXPECT_EQ(MarshalCoopTerminalAck("s", "n n").error().Message(), "invalid DUET terminal acknowledgement identity");
    EXPECT_EQ(*MarshalCoopTerminalAck("s", "n"), R"({"session_id":"s","result_nonce":"n"})");
}

// Sends payloads through both admission paths. The messages match those of the decoders, which
// shows that admission applies the full rules and not just a check of the message type.
TEST_F(CoopWire, AdmissionRunsTheDecoders) {
    const LobbyMatchKind duet{0};
    const GameStartRules rules{"hash", std::nullopt};
    // The guest's side: messages arriving from the host, sent as seat 0.
    auto guest = [&](MsgType t, std::string payload) {
        auto r = validateServerInbound(Message{t, 0, fixture::bytesOf(payload)}, serverInbound{2, duet, true}, rules);
        return r ? std::string("ok") : r.error().Message();
    };
    // The host's side: messages arriving from the guest, sent as seat 1.
    auto host = [&](MsgType t, std::string payload) {
        auto r = sanitizeClientInbound(Message{t, 1, fixture::bytesOf(payload)}, false, true, duet, true, rules);
        return r ? std::string("ok") : r.error().Message();
    };
    EXPECT_EQ(guest(MsgType::DuetDirector, *MarshalCoopDirectorSnapshot(director())), "ok");
    // Missing keys are not a parse error. The fields keep their zero defaults, and the rules then
    // refuse operation 0.
    EXPECT_EQ(guest(MsgType::DuetDirector, "{}"), "unknown or unauthored DUET operation 0");
    EXPECT_EQ(guest(MsgType::DuetTerminal, *MarshalCoopTerminalResult(victory())), "ok");
    EXPECT_EQ(guest(MsgType::DuetPresence, R"({"encounter_serial":1,"sequence":0})"),
              "DUET presence sequence must be non-zero");
    // Blank text would fail to parse, so getting the size message shows that the bound is checked
    // first on this path too.
    EXPECT_EQ(host(MsgType::DuetPresence, std::string(513, ' ')), "DUET presence payload exceeds 512 bytes");
    EXPECT_EQ(host(MsgType::DuetTerminalAck, R"({"session_id":"s","result_nonce":""})"),
              "invalid DUET terminal acknowledgement identity");
    EXPECT_EQ(host(MsgType::DuetTerminalAck, *MarshalCoopTerminalAck("s", "n")), "ok");
}


}  // namespace
}  // namespace hw::multiplayer
