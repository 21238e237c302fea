/*
 * Works out a node's preview figures by giving the generation code fixed inputs. The difficulty
 * comes from applyLevelScaling run with a source that returns constants, the wave range from a
 * small table by act plus extras for kind and role, and the names from the act's enemy pool. No
 * state is kept between calls.
 */
#include "internal/rogue/encounter/previews.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/rogue/encounter/waves.hpp"

namespace hw::rogue::encounter {
namespace {

// A random source that answers every float with one half and every integer
// with 0: the scaling's mean without touching a generator.
class meanSource final : public data::RandomSource {
public:
    int64_t Intn(int64_t) override { return 0; }
    double Float64() override { return 0.5; }
    void Shuffle(int64_t, const std::function<void(int64_t, int64_t)>&) override {}
};

}  // namespace

double EstimateDifficultyForPathRole(int64_t act, NodeType kind, std::string_view role, double progress) {
    meanSource mean;
    const std::string effective = NormalizePathRole(kind, role);
    return applyLevelScaling({}, mean, act, kind, effective, "", progress).DifficultyMult;
}

std::string EstimateWaveCountForPathRole(int64_t act, NodeType kind, std::string_view role) {
    int64_t lo = 6, hi = 8;
    if (act == 1) lo = 7, hi = 9;
    if (act == 2) lo = 8, hi = 11;
    if (act == 3) lo = 10, hi = 14;
    int64_t add = kind == NodeType::ELITE ? 2 : kind == NodeType::BOSS ? 3 : 0;
    // A boss node takes no role extra, so act 3 gives 10+3 and 14+3, "13-17 waves". Acts outside 1
    // to 3 keep the base 6-8.
    if (kind != NodeType::BOSS) {
        const std::string r = NormalizePathRole(kind, role);
        if (r == RoleAir && act > 0) add += 1;
        if (r == RoleFlood) add += act < 2 ? 1 : 2;
        if (r == RoleZizidu && act >= 2) add += 1;
    }
    // Two int64_t values take up to 20 characters each; with the dash, " waves" and the terminator
    // that makes exactly 48.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld-%lld waves", static_cast<long long>(lo + add), static_cast<long long>(hi + add));
    return buf;
}

std::vector<std::string> GetActEnemyNamesForPathRole(int64_t act, std::string_view role) {
    std::vector<std::string> names;
    for (const auto& id : getActEnemiesForPathRole(act, role))
        if (const data::EnemyDef* def = data::GetEnemy(id)) names.push_back(def->Name);
    return names;
}

}  // namespace hw::rogue::encounter
