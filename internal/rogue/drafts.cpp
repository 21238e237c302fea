/*
 * Builds the offers a player chooses from: three starter towers at first, then mixed tower and
 * skill offers for an act. The upgrade draft collects every eligible offer, shuffles the list,
 * cuts it to size and finally tags synergies. Eligibility is read from the run state, which is
 * never changed here.
 */
#include "internal/rogue/drafts.hpp"

#include <algorithm>

#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"

namespace hw::rogue {

namespace {

bool owns(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

bool ownsSkill(const RunState& run, std::string_view tower, std::string_view skill) {
    auto it = run.Skills.find(std::string(tower));
    return it != run.Skills.end() && owns(it->second, skill);
}

// A tower ID without a definition counts as a normal tower and so uses up the tower cap.
bool isHero(std::string_view tower) {
    const data::TowerDef* d = data::GetTower(tower);
    return d && d->IsHero;
}

}  // namespace

DraftPool DefaultDraftPool() {
    DraftPool p;
    p.ActTowers[0] = {"pulse", "beam", "rapid", "splash", "slowing", "poison"};
    p.ActTowers[1] = p.ActTowers[0];
    p.ActTowers[1].insert(p.ActTowers[1].end(), {"sniper", "missile", "tesla", "drone"});
    p.ActTowers[2] = p.ActTowers[1];
    p.ActTowers[2].insert(p.ActTowers[2].end(), {"gravity", "nexus", "sentinel"});
    // Act 3 extends the act 1 list, not the act 2 one, so gravity, nexus and sentinel are named
    // again. The lists hold 6, 10, 13 and 16 towers.
    p.ActTowers[3] = p.ActTowers[1];
    p.ActTowers[3].insert(p.ActTowers[3].end(), {"gravity", "nexus", "disruptor", "prism", "tempo", "sentinel"});
    return p;
}

std::vector<DraftChoice> GenerateStarterTowerDraft(data::RandomSource& rng) {
    static constexpr std::string_view starters[6] = {"pulse", "beam", "rapid", "splash", "slowing", "poison"};
    auto m = data::Perm(rng, 6);
    std::vector<DraftChoice> out;
    // Taking the front of a permutation guarantees three different towers.
    for (size_t i = 0; i < 3; ++i) out.push_back({std::string(starters[m[i]]), {}, {}});
    return out;
}

bool hasSkillOfferPrerequisite(const RunState* run, std::string_view tower, const data::SkillDef* skill) {
    if (!skill) return false;
    // The first tier of a path needs nothing, so even a null run passes here.
    if (skill->Tier < 2) return true;
    for (const data::SkillDef* s : data::GetSkillsForTower(tower))
        if (s->Path == skill->Path && s->Tier == skill->Tier - 1) return run && ownsSkill(*run, tower, s->ID);
    // A higher tier whose path has no skill one tier below can never be offered.
    return false;
}

bool canOfferSkillChoice(const RunState* run, std::string_view tower, const data::SkillDef* skill, int64_t maxTier) {
    if (!run || !skill || tower.empty() || maxTier <= 0) return false;
    if (skill->TowerID != tower || skill->Tier > maxTier) return false;
    if (!run->HasTower(tower) || ownsSkill(*run, tower, skill->ID)) return false;
    // Once a tower has a mode chosen, its other alternate modes are closed; an empty entry does
    // not count as chosen.
    if (skill->IsAlternateMode)
        if (auto it = run->TowerModes.find(std::string(tower)); it != run->TowerModes.end() && !it->second.empty())
            return false;
    return hasSkillOfferPrerequisite(run, tower, skill);
}

std::vector<DraftChoice> EligibleSkillChoices(const RunState* run, int64_t maxTier) {
    std::vector<DraftChoice> out;
    if (!run || maxTier <= 0) return out;
    // These views point into the skill definitions, not into the strings of out, so they survive
    // out growing. They stop a skill from being offered twice.
    std::vector<std::string_view> offered;
    for (const auto& tower : run->Towers)
        for (const data::SkillDef* s : data::GetSkillsForTower(tower)) {
            if (std::find(offered.begin(), offered.end(), s->ID) != offered.end()) continue;
            if (!canOfferSkillChoice(run, tower, s, maxTier)) continue;
            offered.push_back(s->ID);
            out.push_back({tower, s->ID, {}});
        }
    return out;
}

void TagDraftSynergies(std::vector<DraftChoice>& offers, const std::vector<std::string>& owned) {
    for (auto& o : offers) {
        if (o.TowerID.empty()) continue;
        for (const data::SynergyDef* syn : data::SynergyDefs()) {
            const auto& types = syn->TowerTypes;
            if (types.size() <= 1 || !owns(types, o.TowerID)) continue;
            // The offered tower counts as already owned, so the tag means that taking the offer
            // leaves the synergy complete. Tags are appended, so a second pass over the same
            // offers would repeat them.
            bool complete = std::all_of(types.begin(), types.end(),
                                        [&](const std::string& t) { return t == o.TowerID || owns(owned, t); });
            if (complete) o.SynergyIDs.push_back(syn->ID);
        }
    }
}

std::vector<DraftChoice> DraftPool::GenerateUpgradeDraft(data::RandomSource& rng, int64_t act, const RunState& run,
                                                         int64_t extraChoices, int64_t extraTowerCap,
                                                         int64_t extraSkillTier) const {
    const int64_t k = clampAct(act);
    const int64_t cap = towerCapByAct[size_t(k)] + extraTowerCap;
    int64_t towers = 0;
    // Heroes do not use up the cap, and they are not offered below either.
    for (const auto& t : run.Towers) towers += isHero(t) ? 0 : 1;
    std::vector<DraftChoice> offers;
    if (towers < cap)
        for (const auto& t : ActTowers[size_t(k)])
            if (!run.HasTower(t) && !isHero(t)) offers.push_back({t, {}, {}});
    // The tier limit uses the act as passed, not the clamped one: act 0 allows tier 1 and act 3
    // allows tier 4, the ceiling whatever the extra. A strongly negative extra removes all skill
    // offers.
    auto skills = EligibleSkillChoices(&run, std::min<int64_t>(act + extraSkillTier + 1, 4));
    offers.insert(offers.end(), std::make_move_iterator(skills.begin()), std::make_move_iterator(skills.end()));
    // Returning before the shuffle leaves the random source untouched when there is nothing to
    // offer.
    if (offers.empty()) return offers;
    rng.Shuffle(int64_t(offers.size()), [&](int64_t i, int64_t j) { std::swap(offers[size_t(i)], offers[size_t(j)]); });
    // At least three are kept, so extraChoices of -5 still gives 3. Because the list was shuffled,
    // cutting its tail leaves a random selection.
    size_t keep = size_t(std::max<int64_t>(3, extraChoices + 3));
    if (offers.size() > keep) offers.resize(keep);
    TagDraftSynergies(offers, run.Towers);
    return offers;
}

}  // namespace hw::rogue
