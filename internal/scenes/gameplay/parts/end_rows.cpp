/*
 * Finds a tower type's place in the content's fixed order by a linear scan, giving per-type tables
 * one shared indexing.
 */
#include "internal/scenes/gameplay/parts/end_rows.hpp"

#include "internal/data/towers.hpp"

namespace hw::gameplay {

int64_t towerOrderIndex(std::string_view id) {
    const auto& order = data::TowerOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == id) return int64_t(i);
    return -1;
}

int64_t towerOrderCount() { return int64_t(data::TowerOrder().size()); }

}  // namespace hw::gameplay
