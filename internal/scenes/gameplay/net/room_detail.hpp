#pragma once

// What the net room's sources share; included by them and their tests only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/net/net.hpp"

namespace hw::data {
struct EnemyDef;
struct StarUpgradeDef;
}
namespace hw::coop {
struct coopCommandRuntimeState;
}

namespace hw::gameplay {

struct Tower;
struct Enemy;
struct ARIAAbility;
struct World;
struct multiplayerState;
struct netSession;

namespace netdetail {

netSession& session(netRoom& s);
// The frame of this machine's field: the origin and axis scales, with the
// world scale as their fallback.
multiplayer::match::CanonicalFrame frameOf(const multiplayerState& m, const World& w);
using gameplay::towerNumbered;
void send(netRoom& s, multiplayer::MsgType type, uint8_t pid, std::string_view payload);
// One state frame into the session's send buffer; answers its length.
Result<size_t> buildStateSyncPayload(netRoom& s, uint32_t frameNumber = 0);
// A full sync's keyframe may go out: it was built, and it is neither empty nor
// past the guest's bound. Logs why not.
bool boundedKeyframe(const Result<size_t>& n);
// A host frame decoded into the session's lists, its header checked.
// With sceneTowers the frame's towers must stand on this field too, which a
// full sync's keyframe, installed before its towers, need not.
// Where a refused frame failed, for the guest's log.
struct hostFrameFault {
    enum Stage : uint8_t { none, decompress, deserialize, invalid, speed, stale } stage = none;
    uint32_t frame = 0;
    int64_t speedIndex = 0;
};
Result<multiplayer::FrameHeader> decodeHostFrame(netRoom& s, std::span<const uint8_t> payload, bool sceneTowers,
                                                 hostFrameFault* fault = nullptr);
// The replica's shots, clouds, boss entrance and towers' passing visuals:
// packed by the host into a frame, laid on the guest's field from one.
void packReplicaProjectiles(netRoom& s, std::vector<multiplayer::ProjWire>& out);
void packReplicaClouds(netRoom& s, std::vector<multiplayer::CloudWire>& out);
void packBossEntrance(netRoom& s, multiplayer::FrameHeader& h);
void packTowerTransients(netRoom& s, const Tower& t, multiplayer::TowerVisWire& r);
// The queued visual events in canonical positions; the queue empties once a frame carries them.
void packVisualEvents(netRoom& s, std::vector<multiplayer::EventWire>& out);
void playVisualEvents(netRoom& s, std::span<const multiplayer::EventWire> events);
void applyReplicaProjectiles(netRoom& s, std::span<const multiplayer::ProjWire> records);
void applyReplicaClouds(netRoom& s, std::span<const multiplayer::CloudWire> records);
// A boss index naming no enemy turns the entrance off.
void applyBossEntranceVisualState(netRoom& s, const multiplayer::FrameHeader& h);
void applyTowerTransientVisualState(netRoom& s, Tower& t, const multiplayer::TowerVisWire& r,
                                    std::span<const multiplayer::TowerVisWire> records);
// Which sentinel holds an enemy and for how long: packed per enemy, laid on
// the guest's field after its towers.
void packSentinelPin(netRoom& s, const Enemy& e, multiplayer::EnemyWire& r);
void applyEnemySentinelPinVisualState(netRoom& s, std::span<const multiplayer::EnemyWire> enemies,
                                      std::span<const multiplayer::TowerVisWire> towers);
// The shared Reprise's rewind: flagged by the host, shown by the guest.
void packRepriseVisualState(netRoom& s, multiplayer::FrameHeader& h);
void applyRepriseVisualState(netRoom& s, const multiplayer::FrameHeader& h);
// A tower's level and experience as the host has them; stats follow when anything moved.
void applyAuthoritativeTowerProgression(netRoom& s, Tower* t, int64_t level, int64_t xpLevel, int64_t xp, bool flash);
// What afflicts an enemy (health, shield, slow, stun, poison, armour and
// the rest): packed by the host, laid on the guest's enemy and counted down
// on the guest's clock between frames.
void packEnemyStatus(const Enemy& e, multiplayer::EnemyWire& r);
void applyEnemyStatus(Enemy& e, const multiplayer::EnemyWire& r, uint32_t bossMaxHealth);
void updateClientEnemyStatusVisuals(Enemy& e, double dt);
// The frame index of the enemy a tower aims at (a drone tower's engaged
// drone's, a sentinel's pin); 0xFFFF for none or one the frame lacks.
uint16_t towerVisualTargetIndex(const Tower* t, size_t enemyCount);
// A tower's whole record: aim, mode, ultimate, corruption, progression and
// its passing visuals. A record whose mode slot names none of the tower's
// modes stops where it names it.
void packTowerRecord(netRoom& s, const Tower& t, size_t enemyCount, multiplayer::TowerVisWire& r);
void applyTowerRecord(netRoom& s, Tower& t, const multiplayer::TowerVisWire& r,
                      std::span<const multiplayer::TowerVisWire> records);
// The Crescendo finale's flags, choice and cycle, and the ARIA overlay's bit.
void packCrescendo(netRoom& s, multiplayer::FrameHeader& h);
void applyCrescendo(netRoom& s, const multiplayer::FrameHeader& h);
// A Command Suite's ARIA: its two loadout abilities in slots 0 and 1, with
// their first-tier definitions.
std::array<ARIAAbility, 4> coopARIAState(const coop::coopCommandRuntimeState& st);
// The definition a seat's ARIA slot of the type takes: in co-op the first
// tier when the seat's suite carries the type, else the highest tier the
// seat owns; none when neither.
const data::StarUpgradeDef* seatAbilityDefinition(netRoom& s, uint8_t seat, int64_t type);
// Decodes and applies a state frame.
Result<void> applyHostState(netRoom& s, std::span<const uint8_t> payload, hostFrameFault* fault = nullptr);

}  // namespace netdetail
}  // namespace hw::gameplay
