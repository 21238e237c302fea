#pragma once

// The upgrade tutorials: the first purchase of each progression system,
// pointed at with the hub's spotlight once the gameplay scene has shown it.

#include <string>
#include <string_view>
#include <vector>

namespace hw::stageselect {

// The five progression systems a tutorial introduces.
enum class upgradeTutorialKind { towerSkills, heroSkills, towerBuffs, ariaAbilities, masteryPerks };

struct upgradeTutorialDef {
    upgradeTutorialKind kind = upgradeTutorialKind::towerSkills;
    std::string_view key;  // its name in the save
    int targetTab = 0;
    std::string_view guideText, guideTextMob;
    // The step-2 text for the current screen.
    std::string_view getGuideText(bool phone, bool tablet, std::string& scratch) const;
};

// The five tutorials in table order, which is also the order pending ones run in.
const std::vector<upgradeTutorialDef>& upgradeTutorialDefs();

// Optional on the hub's SaveManager: the tutorials the gameplay scene has
// introduced and the ones finished.
class upgradeTutorialStore {
public:
    virtual ~upgradeTutorialStore() = default;
    virtual bool HasSeenUpgradeTutorial(std::string_view key) = 0;
    virtual bool IsUpgradeTutorialDone(std::string_view key) = 0;
    virtual void SetUpgradeTutorialDone(std::string_view key) = 0;
};

struct upgradeTutorialState {
    bool active = false;
    int step = 0;  // 0 none, 1 the SKILLS button, 2 the purchase, 3 purchase made
    double pulse = 0;
    const upgradeTutorialDef* def = nullptr;
    std::vector<const upgradeTutorialDef*> pending;
};

}  // namespace hw::stageselect
