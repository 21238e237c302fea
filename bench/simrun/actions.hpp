#pragma once

// simrun's actions file: one action per line, keyed by tick.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::simrun {

enum class actionKind { place, upgrade, sell, wave, aria, press, pad, reprise, key, unison, transfer, ping, vote, route };

struct action {
    uint64_t tick = 0;
    actionKind kind = actionKind::wave;
    const data::TowerDef* def = nullptr;
    double x = 0, y = 0;
    uint32_t tower = 0;
    int64_t slot = 0;            // aria: the ability slot 0 to 3; ping: the context 1 to 5; vote: 1 retry, 2 next
    int64_t seat = -1;           // p1 / p2 before the verb: a co-op seat's action (-1: the local player's)
    uint8_t route = 0;           // route: 23 preview, 24 confirm, 25 cancel
    std::string_view input;      // press, pad: the input action, one of pressActions; key: one of pressKeys
    int64_t line = 0;
};

// The input actions a press or pad line may name.
inline constexpr std::string_view pressActions[] = {"confirm", "cancel",   "nav_left", "nav_right",
                                                    "pause",   "nav_up",   "nav_down", "tab_next"};
// The keys a key line may name (the end screen's shortcuts).
inline constexpr std::string_view pressKeys[] = {"R", "N", "C", "T", "Tab"};

// A whole decimal integer in [lo, hi]; nothing else in the text.
template <class T>
std::optional<T> parseInteger(std::string_view s, T lo, T hi);

// The tower type of a name; none when there is no such type.
using towerLookup = const data::TowerDef* (*)(std::string_view name);

// The actions of a file's text; name labels the errors.
Result<std::vector<action>> parseActions(std::string_view text, std::string_view name, towerLookup tower);

}  // namespace hw::simrun
