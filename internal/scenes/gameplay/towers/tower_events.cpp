// Visual events mirrored to a networked guest. Only the host of a match
// queues them, and the queue holds at most 200 per state frame.

#include <cmath>
#include <numbers>

#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

namespace {
constexpr size_t maxQueuedVisualEvents = 200;
}  // namespace

uint16_t angleDegreesWire(double radians) {
    return uint16_t(int16_t(int64_t(std::trunc(radians * 180 / std::numbers::pi))));
}

void sendVisualEvent(World& s, visualEvent type, uint8_t data, uint16_t extra, geom::Vec2 at, data::Color c) {
    std::vector<towerVisualEvent>& q = s.towerSide.mirrored;
    if (!s.networked || !s.networkHost || !s.towerSide.mirrorVisuals) return;
    if (q.size() >= maxQueuedVisualEvents) return;
    towerVisualEvent ev;
    ev.Type = uint8_t(type);
    ev.Data = data;
    ev.Extra = extra;
    ev.X = float(at.X);
    ev.Y = float(at.Y);
    ev.R = c.R, ev.G = c.G, ev.B = c.B;
    q.push_back(ev);
}

}  // namespace hw::gameplay
