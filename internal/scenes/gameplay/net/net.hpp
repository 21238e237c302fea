#pragma once

// The net room: a two-seat LAN match played on one battlefield. The host's
// encounter is the authority: the guest sends its commands, the host checks
// them against the guest's seat, applies them at the next tick's start and
// echoes them with its own tower numbers; the guest applies what the host
// says and shows the host's state frames.
//
// What co-op and versus add plugs in through netRules (below); without one
// a co-op campaign level plays with the plain rules.

#include <cstdint>
#include <string>

#include "internal/scenes/gameplay/room.hpp"

namespace hw::replay {
struct Action;
}
namespace hw::multiplayer {
struct ActionPayload;
}

namespace hw::gameplay {

class Scene;
struct playerSeat;

class netRoom : public everyPartRoom {
public:
    netRoom(Scene& s) : everyPartRoom(s) {}  // implicit: the shell passes itself
    netRoom(const sceneRoom& r) : everyPartRoom(r) {}

    using sceneRoomView::canSpawnNextWave;
    using sceneRoomView::GameSpeedIndex;
    using sceneRoomView::modifiedTowerCost;
    using sceneRoomView::State;
};

// The co-op and versus rooms' seam: asked before the plain rules, each may
// answer for a command it owns. Installed on the match's session; none by
// default.
class netRules {
public:
    virtual ~netRules() = default;
    // Accepted, refused, or none to leave the command to the plain rules.
    virtual int validate(netRoom s, uint8_t seat, const multiplayer::ActionPayload& a) {
        (void)s, (void)seat, (void)a;
        return -1;
    }
};

// Seats: both created at entry in modes 7 and 16 (the acting seat loaded).
void initMultiplayer(netRoom s);
bool seatsActive(const sceneModeStates& m);
void syncFromPlayer(netRoom s, int64_t seat);
void syncToPlayer(netRoom s, int64_t seat);
// Adds to a seat's currency (negative spends); the acting seat's also to the
// working currency. Without seats the working currency changes.
void creditPlayerCurrency(netRoom s, int64_t seat, int64_t amount, bool income);

// Whether a command is dropped before it is recorded: versus sends no early wave.
bool netDropsAction(netRoom s, const replay::Action& a);
// The send step of a command once it is taken: recorded, then sent on when
// connected. A command dropped for recovery or versus rules is neither.
bool netSendAction(netRoom s, const replay::Action& a);

// The per-update receive loop: at most 64 messages, then the newest state frame.
void processNetworkMessages(netRoom s);
// The tick-start queue: the peer's commands apply here, as playback's do.
void applyPeerCommands(netRoom s);
// The host's frame cadence, every third tick; sendStateFrame sends one now.
void sendStateSync(netRoom s);
bool sendStateFrame(netRoom s);
// The guest's update: the host's commands, then the newest frame.
void updateGuest(netRoom s);

// The host's checks of a guest's command for its seat.
bool validateRemoteAction(netRoom s, uint8_t seat, const multiplayer::ActionPayload& a);

}  // namespace hw::gameplay
