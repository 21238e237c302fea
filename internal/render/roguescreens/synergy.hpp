#pragma once

// The synergy hints of an offered tower: at most two lines saying which
// synergies taking it would complete or advance, given the run's towers.
// Cached per tower ID for as long as the owned list stays the same.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::roguescreens {

enum class rogueSynergyHintKind : int64_t { Enables = 0, Near = 1, Ready = 2 };

struct rogueSynergyHint {
    std::string Name;
    std::string Label;
    data::Color Color;
    rogueSynergyHintKind Kind = rogueSynergyHintKind::Enables;
    int64_t Progress = 0;
    int64_t Required = 0;
};

struct rogueSynergyPresentation {
    std::string towerID;
    std::array<rogueSynergyHint, 2> hints;
    int64_t count = 0;
    std::string footer;
};

// FNV-1a over the IDs in order, a 0xFF byte after each.
uint64_t rogueTowerSetSignature(std::span<const std::string> towers);
bool rogueSynergyHintBefore(const rogueSynergyHint& a, const rogueSynergyHint& b);
// Keeps the best two, best first.
void insertRogueSynergyHint(std::array<rogueSynergyHint, 2>& slots, int64_t& count, const rogueSynergyHint& hint);
std::string labelRogueSynergyHint(const rogueSynergyHint& hint);
std::string rogueSynergyTooltipFooter(std::span<const rogueSynergyHint> hints);

struct SynergyHints {
    std::span<const rogueSynergyHint> hints;
    std::string_view footer;
};

class rogueSynergyPresentationCache {
public:
    static constexpr size_t capacity = 32;

    // The hints of an offer; none for an empty ID. Views into the cache,
    // valid until the owned towers change or the next call.
    SynergyHints ForTowerChoice(std::span<const std::string> towers, std::string_view towerID);
    // Cut to the limit when 0 < limit < count; none for 0; all for a negative limit.
    std::span<const rogueSynergyHint> HintsForTowerChoice(std::span<const std::string> towers,
                                                          std::string_view towerID, int64_t limit);
    size_t size() const { return count; }

private:
    void compute(rogueSynergyPresentation& entry, std::span<const std::string> towers, std::string_view towerID);

    uint64_t towerSignature = 0;
    bool initialized = false;
    size_t count = 0;
    std::array<rogueSynergyPresentation, capacity> entries;
    // More distinct IDs than slots under one signature (a damaged save can
    // offer anything): the answer is computed here instead of cached.
    rogueSynergyPresentation scratch;
    bool overflowLogged = false;  // once per tower set
};

}  // namespace hw::roguescreens
