#pragma once

// The net room's records: what a LAN match keeps beside the encounter.
// Included by the room's sources and its tests only.

#include <cstdint>
#include <optional>
#include <vector>

#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/scenes/gameplay/commands/command.hpp"

namespace hw::gameplay {

// A peer's command waiting for the tick's start. On the host it has passed
// the seat's checks and its echo goes out once it applies; on the guest it
// is the host's word.
struct peerCommand {
    encounterCommand cmd;
    multiplayer::ActionPayload payload;  // as received, canonical
    bool authoritative = false;
};

class netRules;

struct netSession {
    netRules* rules = nullptr;  // co-op's or versus's, when installed
    std::vector<peerCommand> pending;
    // Host: the builder every frame reuses and the frames sent.
    multiplayer::FrameBuilder builder;
    uint32_t framesSent = 0;
    // Guest: the newest frame not yet applied, and the last one applied.
    std::optional<multiplayer::Message> latestState;
    multiplayer::FrameHeader applied;
    std::vector<multiplayer::EnemyWire> enemies;  // the replica's enemies, canonical
    std::vector<multiplayer::TowerVisWire> towers;
    std::vector<multiplayer::ProjWire> projectiles;
    std::vector<multiplayer::CloudWire> clouds;
    std::vector<multiplayer::EventWire> events;
    bool haveApplied = false;
    std::vector<uint8_t> frameBytes;  // a decompressed frame; sized once
    uint32_t framesApplied = 0;
    // Counted for the logs and tests.
    // Host: the scratch lists a frame is filled from, reserved at the caps.
    std::vector<multiplayer::EnemyWire> enemyScratch;
    std::vector<multiplayer::TowerVisWire> towerScratch;
    std::vector<uint8_t> sendBytes;
    int64_t refusalsSent = 0, refusalsHeard = 0, echoesSent = 0, rejectedFrames = 0;
};

}  // namespace hw::gameplay
