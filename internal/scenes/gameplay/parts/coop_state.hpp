#pragma once

// The co-op room's records: the loaded operation (a private copy; none
// outside the co-op mode), the DUET runtime, the seats' Command Suites, the
// links of the last recalculation and the hooks the World calls in the
// co-op mode. Only the room's handle writes them; the rest of the encounter
// reads runtime() and mission().

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "internal/coop/director.hpp"
#include "internal/coop/presence.hpp"
#include "internal/coop/rules.hpp"
#include "internal/coop/runtime.hpp"
#include "internal/coop/suite.hpp"
#include "internal/data/coop.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/parts/coop_hud_layout.hpp"
#include "internal/scenes/gameplay/parts/phone_state.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"

namespace hw::gameplay {

class sceneCoop;
class netRules;
struct coopTerminalState;     // coop/terminal.hpp
struct multiplayerState;

// One cross-seat link between two towers.
struct activeCoopLink {
    const data::CoopLinkDef* Def = nullptr;
    Tower* A = nullptr;
    Tower* B = nullptr;
};
inline constexpr size_t MaxCoopLinks = 64;

// What the World asks of the co-op mode: the Switchyard's routes and the
// mission enemies, and the links on the towers.
class coopWorldHooks final : public coopEnemyHooks, public towerCoopLinks, public enemyModeView {
public:
    bool HelixTwinsRemix() const override;
    int64_t SpawnRoute(int64_t route) const override;
    void Released(const Enemy& e) override;
    void AtJunction(Enemy& e) const override;
    bool OneWaveAtATime() const override;
    bool HeldDown(const Enemy& e) const override;
    void ApplyLinks(World& w) override;
    bool InsideBuildZone(uint8_t seat, double x, double y) const override;
    void MarkSetup(Enemy& e, int64_t seat, uint32_t towerID, double potency, double seconds) override;
    int64_t SeatCurrencyReward(int64_t seat, int64_t base) const override;
    // wave: the wave manager's count, which the phase machine reads when the
    // links complete their objective.
    void bind(sceneCoop* p, World* w, const multiplayerState* m, const int64_t* wave) {
        part = p, world = w, mp = m, waveNumber = wave;
    }

private:
    sceneCoop* part = nullptr;
    World* world = nullptr;
    const multiplayerState* mp = nullptr;
    const int64_t* waveNumber = nullptr;
};

// The co-op network record of one encounter: the host's director sends,
// the guest's installs, the partner's presence. Reset at each entry.
struct coopNetworkState {
    // Why a director snapshot was refused: the install's reasons, with an
    // undecodable one in the place of None.
    using directorTally = coop::refusalTally<5>;

    bool directorSent = false;
    uint64_t directorLastSentTick = 0;
    coop::directorSnapshot directorLast;
    coop::directorReceipt directorRecv;
    directorTally directorRefusals;
    coop::directorRefusal lastDirectorRefusal = coop::directorRefusal::None;
    uint64_t presenceSequence = 0;
    uint64_t presenceNextSendTick = 0;
    coop::presenceReceipt remotePresence;
    coop::presenceTally presenceRefusals;
    // The terminal result's exchange and store; made when the encounter ends.
    std::shared_ptr<coopTerminalState> terminal;
    // The partner left the ended encounter on purpose: nobody comes back to it.
    bool partnerLeft = false;
};

class sceneCoop {
public:
    const coopNetworkState& network() const { return net_; }
    // The kills each seat landed in this encounter.
    int64_t seatKills(size_t seat) const { return kills[seat & 1]; }
    const coop::coopRuntime& runtime() const { return rt; }
    const data::CoopMissionDef* mission() const { return loaded ? &*loaded : nullptr; }
    const coop::coopCommandRuntimeState& suite(size_t seat) const { return suites[seat & 1]; }
    std::span<const activeCoopLink> links() const { return {links_.data(), linkCount}; }

private:
    friend class coopRoom;
    friend class coopWorldHooks;
    friend class SceneDoor;

    std::optional<data::CoopMissionDef> loaded;
    coop::coopRuntime rt;
    std::array<coop::coopCommandRuntimeState, 2> suites{};
    std::array<activeCoopLink, MaxCoopLinks> links_{};
    size_t linkCount = 0;
    std::vector<coop::damageShare> shares;  // a dead enemy's, reused
    EnemyRef helixDown;                     // the helix twin held at 1 health
    coopWorldHooks hooks;
    std::shared_ptr<netRules> net;          // installed on a connected session
    bool reentryPending = false;            // the seats agreed on a retry or the next operation
    coopNetworkState net_;
    std::array<int64_t, 2> kills{};
    phoneDecisionState switchyardDecision;  // the Switchyard panel's sheet, never sent
    coopHUDLayoutCache hudLayout;           // the strip's, for the frame's readers
    // The result store writes on the update (tests) instead of a task of its own.
    bool terminalWritesInline = false;
    // The durable store's back-off clock; empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> terminalClock;
};

// The seat rules the net room's checks read of the records.
// The seat can build this tower only through its operation's mission
// reserve: no suite of its own grants it. A reserve tower takes no suite
// link potency and no link technique.
bool coopTowerUsesMissionReserve(const World& w, const sceneCoop& c, uint8_t seat, std::string_view tower);

// The seat may field this tower: its suite's hero or loadout, or its
// reserve in the loaded operation.
bool coopRosterAllows(const World& w, const sceneCoop& c, uint8_t seat, std::string_view tower);

}  // namespace hw::gameplay
