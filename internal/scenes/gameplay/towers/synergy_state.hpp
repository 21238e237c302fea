#pragma once

// The formed synergies of an encounter and the storage the rebuild reuses:
// records, one arena of tower references cut into windows, the type buckets
// and the group search's scratch. All of it is sized before play and emptied
// in place by every rebuild.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace hw::data {
struct SynergyDef;
}

namespace hw::gameplay {

struct Tower;

struct activeSynergy {
    const data::SynergyDef* Def = nullptr;
    int64_t first = 0, count = 0;  // the window of the arena
    bool IsPlus = false;
};

struct synergyTypeBucket {
    std::string_view type;
    std::vector<Tower*> towers;
};

struct synergyState {
    std::vector<activeSynergy> records;
    std::vector<Tower*> arena;
    std::vector<synergyTypeBucket> buckets;  // one per tower type, in first-seen order
    std::vector<std::pair<Tower*, int64_t>> candidates;  // (tower, slot) of the group search
    std::vector<Tower*> picked;
    int64_t admissionSkipped = 0;
};

}  // namespace hw::gameplay
