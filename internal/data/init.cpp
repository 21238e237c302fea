#include "internal/data/data.hpp"

#include <mutex>

#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

void initAll() {
    // 27. the tower table, then the enemy table.
    initTowerDefs();
    initEnemyDefs();
}

}  // namespace

void Init() {
    static std::once_flag once;
    std::call_once(once, initAll);
}

}  // namespace hw::data
