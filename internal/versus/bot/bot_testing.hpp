#pragma once

// Test helpers of the versus bot: state frames as the host sends them, action
// echoes, and a small arena whose geometry a test can reason about.

#include <string>
#include <vector>

#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versus/rules.hpp"

namespace hw::versus::bot_testing {

inline std::vector<uint8_t> frameBytes(const multiplayer::FrameHeader& h,
                                       const std::vector<multiplayer::TowerVisWire>& towers = {}) {
    multiplayer::FrameBuilder b;
    auto raw = multiplayer::SerializeFrame(b, h, {}, {}, towers, {}, {});
    std::vector<uint8_t> out(raw.size() + 4096);
    auto n = multiplayer::CompressFrame(out, raw);
    out.resize(n ? *n : 0);
    return out;
}

inline std::string echo(multiplayer::ActionPayload a) { return *multiplayer::EncodePayload(a); }

inline multiplayer::ActionPayload place(const char* def, double x, double y, uint32_t id = 0) {
    multiplayer::ActionPayload a;
    a.Type = 0;
    a.PlayerID = 1;
    a.TowerDefID = def;
    a.PosX = x;
    a.PosY = y;
    a.TowerID = id;
    return a;
}

// A valid director snapshot whose seat 1 holds the Signal and the queue
// holds queued packets sent by seat 1.
inline multiplayer::VersusDirectorSnapshotPayload director(uint64_t revision, uint16_t signal, int queued = 0,
                                                           uint64_t lastRequest = 0) {
    const auto d = DefaultProductionVersusDirectorRules();
    multiplayer::VersusDirectorSnapshotPayload s;
    s.Version = 1;
    s.Revision = revision;
    s.ControlTick = 1000;
    s.NextPacketID = uint64_t(queued) + 1;
    s.Seats[0].Tier = uint8_t(ProductionVersusTier(d, 0));
    auto& seat = s.Seats[1];
    seat.Signal = signal;
    seat.LifetimeSignal = signal;
    seat.Tier = uint8_t(ProductionVersusTier(d, signal));
    if (lastRequest != 0) {
        seat.LastRequestID = lastRequest;
        seat.LastResult = {lastRequest, "rush", true, "accepted"};
    }
    for (int i = 0; i < queued; ++i)
        s.Queue.push_back({uint64_t(i + 1), "rush", 1, 0, 1000, 1000 + d.RushTelegraphTicks});
    return s;
}

// One straight route along y = 500 from x = 300 to 1300, its core at the end.
inline data::LevelDef lineLevel() {
    data::LevelDef l;
    data::EnemyPath p;
    p.Points = {{300, 500}, {1300, 500}};
    l.Paths.push_back(p);
    l.CorePosition = {1300, 500};
    return l;
}

}  // namespace hw::versus::bot_testing
