/*
 * Checks the wire format against Python's JSON in both directions. A script prints three payloads,
 * which must decode here and encode back to identical bytes, and then it reads a terminal result
 * written here and prints what it understood.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "internal/data/data.hpp"
#include "internal/multiplayer/coopwire.hpp"

namespace hw::multiplayer {
namespace {

// The result rules look up operations and Command Suites, so the game data is loaded before the
// first test.
struct CoopWirePeers : ::testing::Test {
    static void SetUpTestSuite() { data::Init(); }
};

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

// Error output is merged into the returned text, so a Python traceback appears in the failed
// comparison. If the process cannot start, the result is empty.
std::string runPython(const std::string& args) {
    std::string out;
    const std::string cmd = "timeout 30 /usr/bin/python3 " HW_MP_PEERS "/coop_payloads.py " + args + " 2>&1";
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
        ::pclose(f);
    }
    return out;
}

// A single quote closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST_F(CoopWirePeers, PythonJSONWritesWhatWeWriteAndReadsIt) {
    std::istringstream lines(runPython(""));
    std::string terminal, presence, ack;
    std::getline(lines, terminal), std::getline(lines, presence), std::getline(lines, ack);
    auto t = DecodeCoopTerminalResult(terminal);
    ASSERT_TRUE(t) << t.error().Message() << "\n" << terminal;
    // Comparing bytes also catches differences in key order, spacing and number format.
    EXPECT_EQ(MarshalCoopTerminalResult(*t).value(), terminal);
    auto p = DecodeCoopPresence(presence);
    ASSERT_TRUE(p) << p.error().Message();
    EXPECT_EQ(MarshalCoopPresence(p->EncounterSerial, p->Sequence, p->CursorActive, p->TowerDefID, p->SelectedTowerID,
                                  p->CursorX, p->CursorY)
                  .value(),
              presence);
    auto a = DecodeCoopTerminalAck(ack);
    ASSERT_TRUE(a) << a.error().Message();
    EXPECT_EQ(MarshalCoopTerminalAck(a->SessionID, a->ResultNonce).value(), ack);

    EXPECT_EQ(runPython(shellQuoted(*MarshalCoopTerminalResult(victory()))),
              "duet:session/1 1 True ['overture', 'adagio'] 0 []\n");
}

}  // namespace
}  // namespace hw::multiplayer
