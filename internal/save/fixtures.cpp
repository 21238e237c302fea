/*
 * Builds two ready-made profiles, one part-way through the campaign and one with everything
 * cleared. Both start from defaultPlayerData and then fill in progress, asking the FixtureContent
 * argument for skills, level totals and co-op definitions. They write straight through several
 * optional maps, so the defaults must supply those maps as present.
 */
#include <algorithm>

#include "internal/save/manager.hpp"

namespace hw::save {

PlayerData FixtureMid(const FixtureContent& c) {
    PlayerData p = defaultPlayerData();
    p.TutorialCompleted = true;
    p.HeroShowcaseCompleted = true;
    p.SelectedHero = "hero_overture";
    p.Crystals = 1500;
    for (int64_t l = 1; l <= 20; ++l) {
        (*p.CompletedLevels)[l] = true;
        (*p.StarRatings)[l] = 2;
    }
    for (const char* tower : {"pulse", "missile"}) {
        std::vector<std::string> skills;
        // Only the damage path up to tier 3 is taken, in the order the content lists it. The
        // finished list replaces whatever the defaults held for that tower.
        for (const auto& s : c.GetSkillsForTower(tower)) {
            if (s.Path == "damage" && s.Tier <= 3) skills.push_back(s.ID);
        }
        (*p.UnlockedSkills)[tower] = std::move(skills);
    }
    return p;
}

PlayerData FixtureComplete(const FixtureContent& c) {
    PlayerData p = defaultPlayerData();
    p.TutorialCompleted = true;
    p.HeroShowcaseCompleted = true;
    p.SelectedHero = "hero_overture";
    p.Crystals = 4680;
    for (int64_t l = 1; l <= c.TotalLevels(); ++l) {
        (*p.CompletedLevels)[l] = true;
        (*p.StarRatings)[l] = 3;
    }
    p.HeroSkills.emplace();
    static const char* const order[] = {"pulse",     "splash",        "beam",        "rapid",        "missile",
                                        "slowing",   "poison",        "sniper",      "tesla",        "disruptor",
                                        "gravity",   "drone",         "prism",       "sentinel",     "nexus",
                                        "tempo",     "hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo",
                                        "hero_cacophony"};
    for (const char* id : order) {
        // Hero skills live in a map of their own, so each id is routed before its skills are
        // added. The entry is made inside the loop, which means an id without skills leaves no
        // empty entry behind.
        auto& target = c.IsHeroTower(id) ? *p.HeroSkills : *p.UnlockedSkills;
        for (const auto& s : c.GetSkillsForTower(id)) {
            auto& list = target[id];
            if (!list) list.emplace();
            list->push_back(s.ID);
        }
    }
    for (const auto& syn : c.SynergyIDs()) (*p.SeenSynergies)[syn] = true;
    for (int64_t op = 1; op <= 12; ++op) {
        CoopOperationProgress prog;
        prog.InOrderClear = true;
        prog.DifficultyMedals = std::unordered_map<uint8_t, uint8_t>{{1, 7}, {2, 7}, {3, 7}, {4, 7}};
        (*p.CoopCampaign.Operations)[op] = prog;
    }
    // One past the last of the 12 operations cleared above; the two numbers must move together.
    p.CoopCampaign.NextStoryOperation = 13;
    p.CoopRelayUnlocked = true;
    // The cap from the content is held within 0 and CoopRelayMaxXP.
    p.CoopRelayXP = std::clamp<int64_t>(c.CoopRelayXPCap(), 0, CoopRelayMaxXP);
    for (const auto& suite : c.AllCoopCommandSuiteIDs()) {
        CoopCommandProgress cp;
        cp.UnlockedVariations.emplace();
        cp.RelayAllocation.emplace();
        cp.CurrentCycleXP = c.CoopCommandXPForTopRank();
        if (auto def = c.GetCoopCommandDef(suite)) {
            for (const auto& v : *def) {
                (*cp.UnlockedVariations)[v.ID] = true;
                // Takes the highest requirement, whatever the listing order: 0, 2 and 1 give 2,
                // enough for every variation unlocked here.
                cp.RecommissionCount = std::max(cp.RecommissionCount, v.RecommissionRequired);
            }
        }
        (*p.CoopCommands)[suite] = cp;
    }
    return p;
}

}  // namespace hw::save
