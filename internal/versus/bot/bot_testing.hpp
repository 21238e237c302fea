#pragma once

// Test helpers of the versus bot: state frames as the host sends them, action
// echoes, and a small arena whose geometry a test can reason about.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "internal/core/log.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/multiplayer/wirejson.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versus/dualstate.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus::bot_testing {

// The log's lines while a test runs.
struct logLines : log::Writer {
    logLines() { log::SetOutput(this); }
    ~logLines() override { log::SetOutput(nullptr); }
    Result<size_t> Write(std::string_view line) override {
        std::lock_guard lock(mu);
        lines.emplace_back(line);
        return line.size();
    }
    size_t count(std::string_view part) {
        std::lock_guard lock(mu);
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    std::mutex mu;
    std::vector<std::string> lines;
};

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

// A seat-1 tower as a production full sync records it: level, XP level 1,
// the kit's modes, the active mode of the slot.
inline multiplayer::TowerSync arenaTower(uint32_t id, const std::string& def, double x, double y, int64_t level,
                                         uint8_t modeSlot = 0) {
    multiplayer::TowerSync s;
    s.ID = id;
    s.DefID = def;
    s.PosX = x;
    s.PosY = y;
    s.OwnerID = 1;
    s.Level = level;
    s.XPLevel = 1;
    ProductionVersusTowerKit kit;
    if (ProductionVersusTowerKitFor(def, kit)) {
        s.AvailableModes.push_back("");
        for (uint8_t i = 0; i < kit.ModeCount; ++i) s.AvailableModes.push_back(kit.ModeIDs[i]);
        if (modeSlot > 0 && modeSlot <= kit.ModeCount) s.ActiveMode = kit.ModeIDs[modeSlot - 1];
    }
    return s;
}

// The host's sealed recovery after a reconnection: the game start, both
// arenas' frames (arena 1 holding the towers) and the director.
inline std::string sealedFullSync(const multiplayer::GameStartPayload& start, uint64_t transfer, uint64_t epoch,
                                  uint32_t frame, std::vector<uint8_t> arena0, std::vector<uint8_t> arena1,
                                  const multiplayer::VersusDirectorSnapshotPayload& dir, uint32_t nextID,
                                  std::vector<multiplayer::TowerSync> towers) {
    multiplayer::FullSyncPayload p;
    p.Start = start;
    p.TransferID = transfer;
    p.ResumeEpoch = epoch;
    p.SeatID = 1;
    p.StateFrame = frame;
    p.StateData = *encodeVersusDualState(arena0, arena1);
    const auto text = *multiplayer::EncodeVersusDirectorSnapshot(dir);
    p.VersusDirector = multiplayer::RawJSON{*multiplayer::readStrictJSON(text, 16, "trailing")};
    p.VersusArenas.resize(2);
    p.VersusArenas[0].ArenaID = 0;
    p.VersusArenas[0].Towers.emplace();
    p.VersusArenas[1].ArenaID = 1;
    p.VersusArenas[1].NextTowerID = nextID;
    p.VersusArenas[1].Towers = std::move(towers);
    return *multiplayer::match::sealFullSyncPayload(p);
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
