#pragma once

// The live match's director: each seat's Signal, RUSH packets and FERMATA,
// arbitrated by the host and published to the guest as numbered snapshots.
// The gameplay scene answers `VersusDirectorScene` and one
// `VersusDirectorArena` per arena scene; everything else is decided here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/multiplayer/versuswire.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus::live {

using multiplayer::VersusCommandResultPayload;
using multiplayer::VersusDirectorSnapshotPayload;

inline constexpr uint8_t VersusCommandRequestMessage = 19;
inline constexpr uint8_t VersusDirectorSnapshotMessage = 20;

// A seat and a queued packet are kept as the snapshot carries them.
using VersusDirectorSeatState = multiplayer::VersusSeatDirectorPayload;
using VersusZiziduPacketState = multiplayer::VersusZiziduPacketPayload;

struct VersusDirectorState {
    uint64_t Revision = 0;
    uint64_t ControlTick = 0;
    uint64_t NextPacketID = 0;
    uint64_t PublishedRevision = 0;
    uint64_t LocalRequestID = 0;
    std::array<VersusDirectorSeatState, 2> Seats{};
    std::vector<VersusZiziduPacketState> Queue;
    // The host has published the tick the match was decided on.
    bool ResultPublished = false;

    VersusDirectorSnapshotPayload snapshot() const;
};

// Revision 1 on the host, 0 on a guest. Invalid director rules are a broken
// build and stop the program.
VersusDirectorState newVersusDirectorState(bool host);

// Every counter of the director wraps from its largest value to 1, never 0.
uint64_t versusNextCounter(uint64_t v);

// The star upgrade that FERMATA casts for an ARIA ability type; empty for
// any other type.
std::string_view versusFermataDefinitionName(int64_t ability);

// What one RUSH packet spawns: routes per unit, health and speed factors.
struct VersusRushSpawn {
    uint64_t PacketID = 0;
    uint8_t TargetArena = 0;
    std::string EnemyID;
    std::vector<size_t> Routes;  // one per unit, in spawn order
    double HealthMultiplier = 1;
    double SpeedMultiplier = 1;
};
// The packet's strength from the target arena's wave number and level
// difficulty, in doubles as the arena scales its enemies.
VersusRushSpawn versusRushSpawnPlan(uint64_t packetID, uint8_t target, int64_t wave, double levelDifficulty,
                                    size_t routeCount);

// One arena scene as the director sees it.
class VersusDirectorArena {
public:
    virtual ~VersusDirectorArena() = default;
    virtual int64_t WaveNumber() const = 0;
    // No active waves, no enemies and no wave clear pending.
    virtual bool BetweenWaves() const = 0;
    virtual bool HasHostiles() const = 0;
    virtual double LevelDifficulty() const = 0;
    virtual size_t RouteCount() const = 0;
    virtual bool RouteHasPoints(size_t route) const = 0;
    // Stuns every living enemy with the named Fermata definition.
    virtual void CastFermata(std::string_view definition) = 0;
    // Files the packet's units; false (nothing filed) while the arena cannot
    // admit them all.
    virtual bool SpawnRush(const VersusRushSpawn& spawn) = 0;
    virtual void SetAriaHint(std::string_view title, std::string_view text, double seconds) = 0;
};

// The live versus root scene as the director sees it.
class VersusDirectorScene {
public:
    virtual ~VersusDirectorScene() = default;
    // Versus mode, not an arena child, production session and opponent present.
    virtual bool LiveVersusRoot() const = 0;
    virtual bool IsHost() const = 0;
    virtual int LocalPlayerID() const = 0;
    virtual int LocalArena() const = 0;
    virtual bool ResultSet() const = 0;
    virtual bool RecoveryPending() const = 0;
    virtual bool Connected() const = 0;
    virtual bool GuestDisconnected() const = 0;
    virtual bool FullSyncPending() const = 0;
    virtual uint64_t MatchTick() const = 0;
    virtual void SetMatchTick(uint64_t tick) = 0;
    // The root scene if its arena id is a, else the opponent scene if its
    // arena id is a, else nullptr.
    virtual VersusDirectorArena* ArenaScene(int arena) = 0;
    virtual bool StarUpgradeExists(std::string_view id) const = 0;
    virtual bool EnemyDefinitionExists(std::string_view id) const = 0;
    virtual bool Send(uint8_t type, uint8_t sender, std::string payload) = 0;
    virtual void SetAriaHint(std::string_view title, std::string_view text, double seconds) = 0;
    virtual void RaiseFermataFlash(double seconds) = 0;
    virtual void PlaySound(std::string_view name) = 0;
    virtual void Log(std::string line) = 0;
};

struct VersusCommandOutcome {
    std::string Code;
    bool Accepted = false;
};

// The director of one live root; the scene outlives it.
class VersusDirector {
public:
    VersusDirector(VersusDirectorScene& scene, VersusDirectorState state) : scene(scene), st(std::move(state)) {}

    VersusDirectorState& state() { return st; }
    const VersusDirectorState& state() const { return st; }

    // The snapshot and whether it validates.
    std::pair<VersusDirectorSnapshotPayload, bool> buildSnapshot() const;

    bool requestCommand(std::string_view command);
    bool applyAuthoritativeCommand(uint8_t seat, uint64_t requestID, std::string_view command);
    // A message 19 on the host: always seat 1's, whatever sender it names,
    // followed by a forced publication. False when dropped, malformed or
    // rejected.
    bool receiveCommandRequest(std::string_view payload);
    // The same in two steps, so the request can queue between them: the
    // message read (none when dropped or malformed, which is logged), then
    // seat 1's request arbitrated and published.
    std::optional<multiplayer::VersusCommandRequestPayload> takeCommandRequest(std::string_view payload);
    bool applyGuestCommand(uint64_t requestID, std::string_view command);
    VersusCommandOutcome commitRush(uint8_t seat);
    VersusCommandOutcome commitFermata(uint8_t seat);
    void updateHost();
    void awardWaveSignal(uint8_t seat);
    void updateZiziduQueue();
    bool spawnRushPacket(const VersusZiziduPacketState& packet);
    bool sendSnapshot(bool force);
    bool handleSnapshot(std::string_view payload);
    bool installSnapshot(bool force, const VersusDirectorSnapshotPayload& s);
    void announceCommandResult(const VersusCommandResultPayload& previous, const VersusCommandResultPayload& current);
    void announcePacketTelegraph(const VersusZiziduPacketState& packet);

private:
    void raiseRevision() { st.Revision = versusNextCounter(st.Revision); }

    VersusDirectorScene& scene;
    VersusDirectorState st;
};

}  // namespace hw::versus::live
