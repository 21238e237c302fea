#pragma once

// The phone ROGUE tab's state: the current sub-page over the landing page,
// the pages below it, a pending confirmation and the cached page spec.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "internal/scenes/stageselect/phone_page.hpp"

namespace hw::rogue {
struct RogueUpgrade;
}

namespace hw::stageselect {

struct phoneRoguePresentationKey {
    std::string page, confirm;
    int64_t category = 0, cardCategory = 0;
    uint64_t revision = 0;
    bool hasRun = false;
    bool operator==(const phoneRoguePresentationKey&) const = default;
};

struct phoneRogueState {
    std::string page;     // empty: the landing page
    std::string confirm;  // "new", "seed:" + index, or empty
    int64_t category = 0, cardCategory = 0;
    // Scroll and focus by (page, category); looked up, never iterated.
    std::map<std::pair<std::string, int64_t>, phonePageState> pages;
    std::vector<std::string> stack;
    struct {
        bool valid = false;
        phoneRoguePresentationKey key;
        phonePageSpec spec;
    } presentation;
};

// An upgrade's benefit at a level (clamped to its range): description and value text.
std::pair<std::string, std::string> phoneRogueUpgradeBenefit(const rogue::RogueUpgrade& u, int64_t level);
// "2/3" gives archetype 2, ability 3 when that ability may be offered.
struct phoneRogueCrossoverPick {
    int64_t archetype = 0, ability = 0;
    bool ok = false;
};
phoneRogueCrossoverPick phoneRogueCrossoverIDs(std::string_view text);
// 1250 reads "1,250".
std::string phoneRogueShardAmount(int64_t n);

}  // namespace hw::stageselect
