#include "internal/versus/bot/conn.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "internal/data/data.hpp"
#include "internal/versus/bot/bot_testing.hpp"
#include "internal/versus/dualstate.hpp"

namespace hw::versus {
namespace {

using namespace std::chrono_literals;
using namespace bot_testing;
using multiplayer::Message;
using multiplayer::MsgType;

class VersusBotConnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
};

// The scene's side of a real 127.0.0.1 session: frames out, the bot's
// proposals in, each echoed as accepted; bounded in frames and in time.
TEST_F(VersusBotConnTest, PlaysOverRealLoopbackSockets) {
    auto conn = newVersusBotConn(0, 31337);
    ASSERT_TRUE(conn) << conn.error().Message();
    auto& c = **conn;
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.Address().rfind("127.0.0.1:", 0), 0u);

    uint32_t nextID = 0;
    int placed = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    std::vector<multiplayer::TowerVisWire> towers;
    for (uint32_t frame = 1; frame <= 3000 && placed < 3 && std::chrono::steady_clock::now() < until; ++frame) {
        multiplayer::FrameHeader h;
        h.FrameNumber = frame;
        h.WaveNumber = 1;
        h.Lives = 20;
        h.P1Currency = 2000;
        c.Send(Message{MsgType::State, 0, *encodeVersusDualState(frameBytes(h), frameBytes(h, towers))});
        // Give the guest task a moment to answer before the next frame.
        for (int wait = 0; wait < 20; ++wait) {
            auto m = c.Recv().TryPop();
            if (!m) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (m->Type != MsgType::Action) continue;
            auto a = *multiplayer::DecodePayload<multiplayer::ActionPayload>(
                std::string_view(reinterpret_cast<const char*>(m->Payload.data()), m->Payload.size()));
            EXPECT_EQ(m->PlayerID, 1);
            if (a.Type == 0) {
                a.TowerID = ++nextID;
                ++placed;
                multiplayer::TowerVisWire v;
                v.TowerID = a.TowerID;
                v.XPLevel = 1;
                v.TargetEnemyIdx = 0xFFFF;
                towers.push_back(v);
            }
            auto echo = *multiplayer::EncodePayload(a);
            c.Send(Message{MsgType::Action, 1, {echo.begin(), echo.end()}});
            break;
        }
    }
    EXPECT_EQ(placed, 3);
    EXPECT_FALSE(c.LastError()) << c.LastError()->Message();

    const auto closing = std::chrono::steady_clock::now();
    c.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 2s);
    EXPECT_FALSE(c.Connected());
    c.Close();  // a second close does nothing more
}

}  // namespace
}  // namespace hw::versus
