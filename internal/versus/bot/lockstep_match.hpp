#pragma once

// A versus match against the bot in lockstep: the local seat's host endpoint
// owns the authoritative engine and the replay recorder, the bot plays seat 1
// through a client endpoint of its own and its ordinary guest loop, fed the
// dual frames of the client's replica as a live host would build them. Each
// tick the local actions and the bot's proposal are committed together, the
// batch is applied on the client and acknowledged, and the commit is recorded;
// once decided, or when the match is left, the replay is finished once and
// handed to the save task.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "internal/core/error.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/versus/bot/guest.hpp"
#include "internal/versus/bot/headless.hpp"
#include "internal/versus/lockstep/scene_runtime.hpp"

namespace hw::versus {

struct versusLockstepBotMatchConfig {
    uint64_t seed = 0;  // never 0: the match's root seed and its id
    uint8_t difficulty = 1;
    std::string playerID, playerName;  // the local seat's
    std::string gameVersion;
    int64_t timestamp = 0;  // unix seconds, the replay's date
};

class versusLockstepBotMatch {
public:
    static Result<std::unique_ptr<versusLockstepBotMatch>> New(const versusLockstepBotMatchConfig& c,
                                                               versusRuntimeServices services);

    // One tick: the local seat's actions for its next tick, the bot's at most
    // one, one commit. Nothing once the match is over.
    Result<void> Step(std::span<const VersusAction> local);
    // Leaving: an undecided match is closed as a draw the host ended.
    void Finish();

    const VersusEngine& Engine() const { return rt.host->Engine(); }
    const versusSceneRuntime& Runtime() const { return rt; }
    bool Over() const { return rt.terminal; }
    // The network status the view shows: the bot plays over no link, so
    // the match never waits for a peer.
    bool RecoveryPending() const { return multiplayerVersusRecoveryPending(&rt, versusRuntimeLink{}); }
    versusBot& Bot() { return guest.Bot(); }

private:
    versusLockstepBotMatch(versusLockstepBotMatchConfig c, versusRuntimeServices s, const VersusRules& rules);
    Result<void> botProposal();
    Result<void> deliver(const VersusCommitResult& hostOut);
    void echoCommitted(const VersusCommitResult& clientOut);
    Result<void> recordDigest(uint64_t tick);
    void fail(const Error& e);

    versusLockstepBotMatchConfig config;
    versusRuntimeServices services;
    versusSceneRuntime rt;
    versusBotInProcessLink link;
    versusBotGuest guest;
    std::deque<multiplayer::ActionPayload> proposals;
    // The bot's proposals by the tick they commit on, awaiting their echo.
    std::map<uint64_t, multiplayer::ActionPayload> pending;
    uint32_t lastTower = 0;
    uint32_t frame = 0;
    multiplayer::FrameBuilder builder;
    std::vector<uint8_t> raw;
};

}  // namespace hw::versus
