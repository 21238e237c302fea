#pragma once

// A whole versus match against the bot without a screen or a socket: the
// fixed-point engine holds both arenas, a host loop turns them into the
// dual state frames a remote guest receives and the bot's actions into
// arena commands with their echoes, the live director joins the arenas
// (Signal, RUSH, FERMATA, with its snapshots and requests), and the bot,
// fitted to what the fixed-point arena has (its Core Set; no modes,
// ultimates or synergies), plays arena 1 through its ordinary guest loop
// over an in-process link on a simulated clock. Seat 0 is idle, a scripted
// player or the easiest bot. The same difficulty, seed and opponent give the
// same match.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/replay/action.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/versus/simulation.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

// The guest's end of an in-process link: a host loop pushes into its queues
// and takes what it sent; a full sync commits on the current epoch.
class versusBotInProcessLink : public multiplayer::Conn,
                              public multiplayer::SessionEpocher,
                              public multiplayer::FullSyncCommitter {
public:
    void Close() override { up = false; }
    bool Connected() const override { return up; }
    multiplayer::BoundedQueue<multiplayer::Message>& Recv() override { return control; }
    multiplayer::BoundedQueue<multiplayer::Message>& RecvPresence() override { return presence; }
    multiplayer::BoundedQueue<multiplayer::Message>* RecvState() override { return &state; }
    void Send(const multiplayer::Message& m) override { sent.push_back(m); }
    void SendPresence(const multiplayer::Message&) override {}
    uint64_t SessionEpoch() const override { return epoch; }
    bool CommitFullSync(uint64_t e) override {
        committed += e == epoch;
        return e == epoch;
    }

    bool up = true;
    uint64_t epoch = 1;
    int committed = 0;
    multiplayer::BoundedQueue<multiplayer::Message> control{256}, presence{16}, state{256};
    std::vector<multiplayer::Message> sent;
};

// One arena's state frame as a live host's state builder sends it: the
// header (playing, with the countdown to the next wave, the lives and the
// guest's or the host's currency), a record per hostile (a guest counts the
// arena's hostiles from these) and the tower visuals (the bot checks its
// towers against these). b and raw are reused from frame to frame.
std::vector<uint8_t> versusBotArenaFrame(multiplayer::FrameBuilder& b, std::vector<uint8_t>& raw,
                                         const VersusArenaView& v, uint32_t frame, bool guestsOwn);

// The bot's proposal as the engine's action, seat 1's; none for what versus
// does not take.
std::optional<replay::Action> versusBotActionOf(const multiplayer::ActionPayload& p);

// Seat 0: idle; the scripted baseline (the Core Set round at the best
// coverage, RUSH and FERMATA, at most four towers plus one a wave and 24 in
// all, upgraded to level 2); the same script as an expert (four plus two a
// wave, 40 in all, level 3); or the easiest bot.
enum class versusBotOpponent : uint8_t { idle, scripted, expert, easiest };

std::string_view versusBotOpponentName(versusBotOpponent o);

struct versusBotMatchOutcome {
    uint8_t result = 0;  // 1 seat 0 won, 2 the bot won, 3 draw
    uint64_t ticks = 0;  // when the match was decided
    // After the decision each arena plays on alone to its own fall or the
    // cap: the last tick played, the tick each core fell (0 if it stood) and
    // the waves each arena came through.
    uint64_t played = 0;
    uint64_t fellAt[2] = {0, 0};
    uint32_t waves[2] = {0, 0};
    int64_t integrity[2] = {0, 0};
    uint32_t towers[2] = {0, 0};
    uint64_t botActions = 0, botRejected = 0;
    // The longest run of ticks in which the bot could buy something by its
    // own profile (its reserve kept, under its tower limit and level cap) but
    // had no action applied; for the easiest bot on seat 0 too.
    uint64_t longestStall = 0, opponentStall = 0;
    // The director's accepted commands per seat.
    uint32_t rushes[2] = {0, 0}, fermatas[2] = {0, 0};
    Digest digest{};
};

// onTick, when given, gets the digest of the match (both arenas and the
// director) after every tick up to the match's decision: a trace, to find
// the first tick at which two builds part.
Result<versusBotMatchOutcome> playVersusBotMatch(uint8_t difficulty, uint64_t seed, versusBotOpponent opponent,
                                                 const std::function<void(uint64_t, const Digest&)>& onTick = {});

// "versus-bot difficulty=D seed=S opponent=O result=R ticks=T played=P
// waves=A/B integrity=A/B towers=A/B actions=N rejected=M stall=K rushes=A/B
// fermatas=A/B digest=HEX"
std::string versusBotMatchLine(uint8_t difficulty, uint64_t seed, versusBotOpponent opponent,
                               const versusBotMatchOutcome& o);

}  // namespace hw::versus
