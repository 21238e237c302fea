#pragma once

// The upgrade tutorials: the first purchase of each progression system,
// pointed at with the hub's spotlight once the gameplay scene has shown it.

#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/stageselect/hub_tabs.hpp"

namespace hw::stageselect {

// The five progression systems a tutorial introduces.
enum class upgradeTutorialKind { towerSkills, heroSkills, towerBuffs, ariaAbilities, masteryPerks };

// Step 2's spotlight text: the tutorial's guide, or, for a skill tutorial on
// the phone layout with a pad's cursor shown, the ask for UNLOCK and confirm.
std::string_view upgradeTutorialPurchaseText(std::string_view guide, upgradeTutorialKind kind, bool phone,
                                             bool padCursor);

struct upgradeTutorialDef {
    upgradeTutorialKind kind = upgradeTutorialKind::towerSkills;
    std::string_view key;  // its name in the save
    Tab targetTab = TabStages;
    std::string_view guideText, guideTextMob;
    // The purchase step's text for the current screen.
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

// A tutorial's steps: none, pointing at a tower's SKILLS button, pointing at
// the purchase, and the purchase made.
enum class upgradeTutorialStep { none, skillsButton, purchase, purchased };

// The running tutorial, its step and pulse, and the ones queued after it.
class upgradeTutorialProgress {
public:
    bool active() const { return running; }
    upgradeTutorialStep step() const { return stepNow; }
    double pulse() const { return pulsePhase; }
    const upgradeTutorialDef* def() const { return current; }
    // Whether a tutorial of the kind runs, and whether the running one
    // teaches a skill tree (tower or hero).
    bool runs(upgradeTutorialKind kind) const;
    bool teachesSkills() const;

    // None runs and none is queued.
    void clear() { *this = {}; }
    void queue(const upgradeTutorialDef* d) { pending.push_back(d); }
    bool queued() const { return !pending.empty(); }
    // Runs the next queued tutorial from a fresh pulse; with none left,
    // stops and returns null.
    const upgradeTutorialDef* startNext();
    void setStep(upgradeTutorialStep step) { stepNow = step; }
    // The asked-for purchase, on its step, makes it.
    void targetBought();
    // A purchase in a tutorial's system: the purchase step ends on the one it asks for.
    void purchased(upgradeTutorialKind kind, std::string_view id);
    // One tick: the pulse moves, and a skill tutorial's step follows whether
    // the target's skills panel is open. True once the purchase is made: the
    // tutorial is done.
    bool tick(bool onTarget);

private:
    bool running = false;
    upgradeTutorialStep stepNow = upgradeTutorialStep::none;
    double pulsePhase = 0;
    const upgradeTutorialDef* current = nullptr;
    std::vector<const upgradeTutorialDef*> pending;
};

}  // namespace hw::stageselect
