#pragma once

// The versus end screen's record of both arenas and its one-sentence verdict.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "internal/arena/arena.hpp"

namespace hw::versus::present {

using arena::ArenaID;


struct versusEndScreenRow {
    ArenaID arena = 0;
    int64_t lives = 0, startingLives = 0, waves = 0, towers = 0, score = 0;
    bool operator==(const versusEndScreenRow&) const = default;
};

struct versusEndScreenSummary {
    std::array<versusEndScreenRow, 2> rows{};
    ArenaID localArena = 0;
    uint8_t result = 0;  // 0 none, 1 arena 0 won, 2 arena 1 won, 3 draw
    uint64_t matchTicks = 0;
    bool capReached = false;
    bool botMatch = false;

    std::string operatorLabel(ArenaID a) const;
    std::string verdictDetail() const;
    bool operator==(const versusEndScreenSummary&) const = default;
};

// One arena's scene as the summary reads it.
class versusEndScreenArena {
public:
    virtual ~versusEndScreenArena() = default;
    virtual int64_t Lives() const = 0;
    virtual int64_t StartingLives() const = 0;
    virtual int64_t WaveNumber() const = 0;
    virtual int64_t PresentTowers() const = 0;
    // The seat's player score when the arena has a player state for it.
    virtual std::optional<int64_t> PlayerScore(ArenaID seat) const = 0;
    virtual int64_t DamageScore(ArenaID seat) const = 0;
};

// The live match as the summary reads it; arenaForSeat answers none for a
// seat whose scene is missing.
class versusEndScreenMatch {
public:
    virtual ~versusEndScreenMatch() = default;
    virtual bool LiveRoot() const = 0;
    virtual bool HasOpponent() const = 0;
    virtual ArenaID LocalArena() const = 0;
    virtual uint8_t Result() const = 0;
    virtual uint64_t MatchTicks() const = 0;
    virtual bool BotMatch() const = 0;
    virtual const versusEndScreenArena* ArenaForSeat(ArenaID seat) const = 0;
};

std::optional<versusEndScreenSummary> liveVersusEndScreenSummary(const versusEndScreenMatch& m);

}  // namespace hw::versus::present
