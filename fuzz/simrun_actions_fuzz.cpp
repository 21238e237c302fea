// simrun's actions parser on arbitrary text: it either answers actions that
// keep its promises (ticks never decrease, a place has its tower type) or an
// error, and never reads past the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bench/simrun/actions.hpp"
#include "internal/data/towers.hpp"

namespace {

const hw::data::TowerDef pulse{};

const hw::data::TowerDef* lookup(std::string_view name) { return name == "pulse" ? &pulse : nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto actions = hw::simrun::parseActions(text, "fuzz", lookup);
    if (!actions) return 0;
    uint64_t last = 0;
    for (const auto& a : *actions) {
        if (a.tick < last) std::abort();
        last = a.tick;
        if (a.kind == hw::simrun::actionKind::place && a.def != &pulse) std::abort();
        if ((a.kind == hw::simrun::actionKind::upgrade || a.kind == hw::simrun::actionKind::sell) && a.tower == 0)
            std::abort();
    }
    return 0;
}
