/*
 * Draws up to three cards that are not yet active, takes one of them or drops an active one, and
 * rebuilds the scene's modifiers from the active list. Taking and dropping both change the list
 * first, rebuild second, then close the pick for the current wave. The lists hold pointers into
 * the card table, so its entries must stay in place.
 */
#include <algorithm>

#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

bool Scene::generateEscalationChoices() {
    // The candidates are the cards not yet taken, in table order; the scratch
    // list keeps its storage from one draw to the next.
    auto& cand = escalationCandidates;
    cand.clear();
    for (const data::EscalationModifier& m : data::EscalationModifiers()) {
        bool taken = std::any_of(escalation.active.begin(), escalation.active.end(),
                                 [&](const data::EscalationModifier* a) { return a->ID == m.ID; });
        if (!taken) cand.push_back(&m);
    }
    // Emptied before the early return, so a failed draw leaves null slots, which
    // applyEscalationModifier refuses.
    escalation.choices = {};
    if (cand.empty()) return false;
    // Shuffles from the back with the simulation's generator: five candidates take four draws,
    // even though three are shown.
    for (int64_t i = int64_t(cand.size()) - 1; i > 0; --i) {
        int64_t j = simRNG.Intn(i + 1);
        std::swap(cand[size_t(i)], cand[size_t(j)]);
    }
    for (size_t k = 0; k < 3 && k < cand.size(); ++k) escalation.choices[k] = cand[k];
    return true;
}

void Scene::applyEscalationModifier(int64_t index) {
    if (index < 0 || index > 2 || escalation.choices[size_t(index)] == nullptr) return;
    const data::EscalationModifier* m = escalation.choices[size_t(index)];
    escalation.active.push_back(m);
    // Granted here and not in the rebuild, which would pay the lives again at each change of the
    // list.
    if (m->BonusLives > 0) lives += m->BonusLives;
    recalcEscalationMods();
    escalation.picking = false;
    escalation.pickedForWave = waveMgr.WaveNumber;
}

void Scene::purgeEscalationModifier(int64_t index) {
    if (index < 0 || index >= int64_t(escalation.active.size())) return;
    escalation.active.erase(escalation.active.begin() + index);
    recalcEscalationMods();  // lives a purged card granted stay
    escalation.picking = false;
    escalation.pickedForWave = waveMgr.WaveNumber;
}

void Scene::recalcEscalationMods() {
    Modifier m;
    m.ID.clear(), m.Name.clear(), m.Description.clear();
    m.EnemyHealthMult = m.EnemySpeedMult = m.EnemyDamageMult = 1;
    m.TowerDamageMult = m.TowerRangeMult = m.TowerCostMult = m.TowerFireRateMult = 1;
    m.CurrencyMult = m.StartingLivesMult = 1;
    double weight = 0;
    for (const data::EscalationModifier* c : escalation.active) {
        // Zero means the card leaves this factor alone: cards with 1.5, 0 and 2 give 3, not 0.
        if (c->EnemyHealthMult != 0) m.EnemyHealthMult *= c->EnemyHealthMult;
        if (c->EnemySpeedMult != 0) m.EnemySpeedMult *= c->EnemySpeedMult;
        if (c->TowerDamageMult != 0) m.TowerDamageMult *= c->TowerDamageMult;
        if (c->TowerRangeMult != 0) m.TowerRangeMult *= c->TowerRangeMult;
        if (c->TowerFireRate != 0) m.TowerFireRateMult *= c->TowerFireRate;
        if (c->TowerCostMult != 0) m.TowerCostMult *= c->TowerCostMult;
        if (c->CurrencyMult != 0) m.CurrencyMult *= c->CurrencyMult;
        weight += double(c->Weight);
    }
    dailyMods = m;
    escalation.multiplier = weight;
    escalation.score = score;
}

}  // namespace hw::gameplay
