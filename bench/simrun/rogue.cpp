/*
 * Starts a roguelike run on its own scene and walks it to one chosen fight, refusing a node that
 * does not exist or holds no fight.
 */
#include "bench/simrun/rogue.hpp"

#include "internal/core/format.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::simrun {

using levelSetter = hw::roguescene::LevelSetterOf<hw::gameplay::Scene>;

// Members are destroyed in reverse order, so the scene goes before the setter whose raw pointer it
// was given.
struct rogueRun::parts {
    std::unique_ptr<levelSetter> setter;
    std::unique_ptr<hw::roguescene::Scene> scene;
};

rogueRun::rogueRun() : p(std::make_unique<parts>()) {}
rogueRun::~rogueRun() = default;

hw::Result<void> rogueRun::Prepare(hw::gameplay::Scene& s, int64_t seed, int64_t archetype, int64_t node) {
    p->setter = std::make_unique<levelSetter>(s);
    // No host and no profile: nothing is saved, every meta-upgrade counts 0.
    p->scene = std::make_unique<hw::roguescene::Scene>(nullptr, p->setter.get());
    // Set before startRun. The seed is captured by value because the scene keeps living after
    // Prepare returns.
    p->scene->SetClock([seed] { return seed; }, [] { return int64_t(0); });
    hw::roguescene::Scene& r = *p->scene;
    r.startRun(hw::rogue::ArchetypeID(archetype));
    r.selectDraftChoice(0);
    const hw::rogue::Node* n = r.Run()->Map->Find(node);
    if (n == nullptr)
        return hw::Fail(hw::Error(hw::Sprintf("--rogue-node %d: the run has nodes 0 to %d", node,
                                              int64_t(r.Run()->Map->Size()) - 1)));
    if (n->Type != hw::rogue::NodeType::COMBAT && n->Type != hw::rogue::NodeType::ELITE &&
        n->Type != hw::rogue::NodeType::BOSS)
        return hw::Fail(hw::Error(hw::Sprintf("--rogue-node %d: not a fight node", node)));
    // Both checks come first, so a refused node is never entered.
    r.enterNode(node);
    r.engagePreCombat();
    return {};
}

}  // namespace hw::simrun
