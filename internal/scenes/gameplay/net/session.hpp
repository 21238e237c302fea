#pragma once

// The net room's records: what a LAN match keeps beside the encounter.
// Included by the room's sources and its tests only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "internal/multiplayer/deftables.hpp"
#include "internal/multiplayer/match/recovery.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/coop/director.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/scenes/gameplay/parts/command.hpp"
#include "internal/scenes/gameplay/world/state.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"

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

// Both seats' profiles as the lobby staged them, sanitised.
struct stagedSeatProfiles {
    std::array<multiplayer::ProfileSnapshot, 2> seats;
};


struct netSession {
    netRules* rules = nullptr;  // co-op's or versus's, when installed
    // The definitions a frame's indexes name, built the same way on both
    // peers at each networked entry and dropped at the release.
    multiplayer::EnemyDefTable enemyDefs = multiplayer::BuildEnemyDefTable();
    multiplayer::TowerDefTable towerDefs = multiplayer::BuildTowerDefTable();
    std::vector<peerCommand> pending;
    // Host: the builder every frame reuses and the frames sent.
    multiplayer::FrameBuilder builder;
    uint32_t framesSent = 0;
    uint32_t frameNum = 0;  // the number of the last frame built, wrapping; 0 at entry
    // Guest: the newest frame not yet applied, and the last one applied.
    std::optional<multiplayer::Message> latestState;
    multiplayer::FrameHeader applied;
    std::vector<multiplayer::EnemyWire> enemies;  // the replica's enemies, canonical
    std::vector<multiplayer::TowerVisWire> towers;
    std::vector<multiplayer::ProjWire> projectiles;
    std::vector<multiplayer::CloudWire> clouds;
    std::vector<multiplayer::EventWire> events;
    bool haveApplied = false;
    // The running wave's enemies have shown in a frame: an empty field after
    // them ends the wave on the guest.
    bool waveFieldSeen = false;
    // The number of the last frame applied; 0: none yet (entry), or a full
    // sync's keyframe is about to be.
    uint32_t lastStateFrame = 0;
    std::vector<uint8_t> frameBytes;  // a decompressed frame; sized once
    uint32_t framesApplied = 0;
    // Guest: the track a frame last started, and the applied frames to wait
    // before the next correction of the music's position.
    int64_t lastMusicTrack = 0;
    int musicSyncCooldown = 0;
    // Counted for the logs and tests.
    // Host: the scratch lists a frame is filled from, reserved at the caps.
    std::vector<multiplayer::EnemyWire> enemyScratch;
    std::vector<multiplayer::TowerVisWire> towerScratch;
    std::vector<multiplayer::ProjWire> projScratch;
    std::vector<multiplayer::CloudWire> cloudScratch;
    std::vector<multiplayer::EventWire> eventScratch;
    // Host: sounds and damage numbers queued for the next frame, ahead of its
    // effect events; nothing queues them yet, so frames carry effects only.
    std::vector<uint8_t> soundEvents;
    std::vector<multiplayer::DamageEvent> damageEvents;
    // Guest: each replica shot's position in the last frame, by list
    // position, and the seconds since that frame.
    std::vector<geom::Vec2> projectileSync;
    double syncAge = 0;
    std::vector<uint8_t> sendBytes;
    int64_t refusalsSent = 0, refusalsHeard = 0, echoesSent = 0, rejectedFrames = 0;

    // Recovery after a lost link. The clock and the redial are the tests'
    // to replace; without a redial a LAN client redials its host.
    std::function<multiplayer::match::RecoveryClock::time_point()> now = multiplayer::match::RecoveryClock::now;
    multiplayer::match::RecoveryClock::duration redialInterval = multiplayer::match::RedialInterval;
    std::function<Result<void>()> redial;
    multiplayer::match::HostRecovery hostRecovery;
    multiplayer::match::GuestRecovery guestRecovery;
    GameState preDisconnectState = StatePlaying;
    std::string serverAddr;  // the guest's host, taken at entry
    // Counts within a match: the first transfer is 1; the release starts it over.
    uint64_t fullSyncTransferID = 0;
    int64_t pauses = 0, fullSyncsSent = 0, fullSyncsInstalled = 0;
    // ARIA: the host's last state built, the guest's last installed; 0 at entry.
    uint32_t ariaRevision = 0;
    // Guest: the co-op director states installed from full syncs.
    coop::directorReceipt directorReceipt;
};

}  // namespace hw::gameplay
