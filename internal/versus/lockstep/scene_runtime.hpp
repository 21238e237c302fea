#pragma once

// The scene's hold on a lockstep versus match or a versus replay: whether the
// link is recovering, sending a versus message or an immediate leave, and
// finishing the runtime, which on the host closes the match's replay once
// with a final digest and a summary.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/replay/versus.hpp"
#include "internal/versus/engine.hpp"
#include "internal/versus/lockstep/client.hpp"
#include "internal/versus/lockstep/host.hpp"

namespace hw::versus {

// Every transport error of the runtime wraps this one.
extern const ErrorCode errVersusTransportUnavailable;

// The versus replay's level id (the arena's).
inline constexpr int64_t versusReplayLevel = 200;

struct versusSceneRuntime {
    std::optional<VersusLockstepHost> host;
    std::optional<VersusLockstepClient> botClient;  // the built-in bot is the opponent
    bool replayViewer = false;
    const VersusEngine* playbackEngine = nullptr;  // the viewer's playback engine
    uint8_t localSeat = 0;
    bool reconnectSnapshot = false;
    bool leaveConfirm = false;
    bool terminal = false;
    uint8_t result = 0;  // 0 none, 1 seat 0 won, 2 seat 1 won, 3 draw
    uint8_t endReason = 0;
    std::chrono::system_clock::time_point startedAt{};
    std::optional<replay::VersusRecorder> recorder;
    bool replayFinalized = false;
    std::optional<Error> replayErr;
    uint64_t lastRecordedDigestTick = 0;
};

// What the runtime reads of the scene's link.
struct versusRuntimeLink {
    multiplayer::Conn* conn = nullptr;
    bool isHost = false;
    bool guestDisconnected = false;  // host: the guest is marked disconnected
    bool disconnected = false;       // guest
    bool reconnecting = false;       // guest
    uint8_t localPlayerID = 0;
};

// The replay save task: the file for a level, keeping at most maxReplays.
using versusReplaySaver = std::function<void(int64_t level, std::vector<uint8_t> bytes, int64_t maxReplays)>;

struct versusRuntimeServices {
    versusReplaySaver save;
    int64_t maxReplays = 100;  // the save manager's, 100 without one
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
};

bool multiplayerVersusRecoveryPending(const versusSceneRuntime* rt, const versusRuntimeLink& link);
Result<void> sendVersusMessage(const versusRuntimeLink& link, multiplayer::MsgType type, uint8_t sender,
                               std::span<const uint8_t> payload);
Result<void> sendVersusLeaveNow(const versusRuntimeLink& link);
void finalizeVersusReplay(versusSceneRuntime* rt, const versusRuntimeServices& services);
void finishVersusRuntime(versusSceneRuntime* rt, const versusRuntimeLink& link, bool sendLeave,
                         const versusRuntimeServices& services);

}  // namespace hw::versus
