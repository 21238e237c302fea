#pragma once

// What a guest of a networked match shows of its peer and of the host's
// shots. The network layer owns the connection and the host's state frames;
// here are only what it hands in: the connection's state, read by the
// frame's modal overlays, and the rail cannon events of a state frame, which
// the guest's visual update turns into the cannons' flashes and traces.

#include <span>

#include "internal/scenes/gameplay/parts/host_services.hpp"

namespace hw::multiplayer {
class Conn;
}
namespace hw::gameplay {
using Conn = multiplayer::Conn;
struct World;
}  // namespace hw::gameplay

namespace hw::gameplay::render {

struct connectionStatus {
    bool clientDisconnected = false;  // the host has lost its guest
    bool disconnected = false;        // the guest has lost its host
    bool reconnecting = false;        // the guest is trying to reconnect
};

// Offered by a connection that knows its state; found on the scene's peer.
class connectionStatusSource {
public:
    virtual ~connectionStatusSource() = default;
    virtual connectionStatus ConnectionStatus() const = 0;
};

// The peer's state; all clear without a peer or when it offers none.
connectionStatus connectionStatusOf(const Conn* peer);

// One rail cannon event of a host state frame, already in local coordinates.
struct remoteRailEvent {
    bool impact = false;  // false: a muzzle flash
    double X = 0, Y = 0;
    double Angle = 0;  // a flash's direction, radians
};

// A host's muzzle flash: the rail cannon whose muzzle lies within 1.5 of its
// size from the point, the nearest, fires there. None near: nothing.
void triggerRemoteRailCannonFireVisual(World& w, double x, double y, double angle);
// A host's impact: credited to the cannon in range whose last shot points at
// it (1000 per radian of miss outweighs any distance).
void triggerRemoteRailCannonImpactVisual(World& w, double x, double y);
// A state frame's events in their order.
void applyRemoteRailEvents(World& w, std::span<const remoteRailEvent> events);
// The guest's per-frame visual update of the cannons in place of the
// simulation: wind-up from the cool-down, flashes fading.
void updateRailCannonClientVisuals(World& w, double dt);
// The three above as the guest's replica calls them; the host installs them
// on its scene (Scene::SetRemoteRailVisuals).
remoteRailVisuals remoteRailVisualHooks();

}  // namespace hw::gameplay::render
