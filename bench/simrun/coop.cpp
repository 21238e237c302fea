/*
 * Reads an operation number from text and enters that operation on a headless scene, which takes
 * the number as its level without checking the range again.
 */
#include "bench/simrun/coop.hpp"

#include <charconv>

#include "internal/coop/rules.hpp"
#include "internal/data/levels.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::simrun {

std::optional<int64_t> parseCoopOperation(std::string_view v) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // from_chars stops quietly at the first non-digit, so the end check is what refuses "3x";
    // empty text and "+3" already fail through ec.
    if (ec != std::errc{} || end != v.data() + v.size() || n < 1 || n > coop::authoredOperationCount()) return std::nullopt;
    return n;
}

void enterCoopOperation(gameplay::headlessEncounter& enc, int64_t operation, int64_t seed, int64_t difficulty,
                        int64_t workers) {
    using namespace gameplay;
    Scene& s = enc.scene;
    enc.saves.reachedLevel = headlessProfile::everyUnlock;
    s.SetWorkerCount(workers);
    s.SetMode(ModeCoop);
    s.SetLevel(operation);
    s.SetDifficulty(difficulty);
    s.SetForcedSeed(seed);
    // Comes last, so that entry finds the mode, level and seed already set.
    s.OnEnter();
}

}  // namespace hw::simrun
