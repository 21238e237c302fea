#pragma once

// The hub's guidance: the upgrade tutorials, which switch to a system's page
// and point the spotlight at its one purchase, and the first visit's pulse on
// the campaign card and then on level 1's START.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/armory/upgrade_tutorial.hpp"
#include "internal/ui/spotlight.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class upgradesPage;
struct skillTreeLayout;
class skillsPage;

// What the tutorials drive and read of the hub's pages, beside its services.
class tutorialHost {
public:
    virtual ~tutorialHost() = default;
    // Shows a tutorial's tab as its page, past the ARMORY grid, with the skills panel closed.
    virtual void openTab(Tab tab) = 0;
    // The TOWERS list, its selection and a card's bounds; the HEROES selection.
    virtual const std::vector<std::string>& visibleTowers() = 0;
    virtual int selectedTower() = 0;
    virtual void selectTower(int index) = 0;
    virtual void revealSelectedTower() = 0;
    virtual game::UIRect towerCard(int index) = 0;
    virtual int selectedHero() = 0;
    virtual void selectHero(int index) = 0;
    // The UPGRADES page, and it shown past its section grid on a section.
    virtual upgradesPage& upgrades() = 0;
    virtual void showUpgradeSection(int section) = 0;
    virtual bool upgradeGridShown() = 0;
    // Whether the GLOSSARY shows its own section grid instead of a section.
    virtual bool glossaryGridShown() = 0;
    // The skills panel, read only: whether it is open, its tower and its tree's layout.
    virtual const skillsPage& skills() = 0;
    // The tab showing, whether a landing grid covers it and whether a modal page is over it.
    virtual Tab activeTab() = 0;
    virtual bool gridShown() = 0;
    virtual bool modalOpen() = 0;
    // This entry returns from a training lesson: it starts no tutorial.
    virtual bool returningFromTraining() = 0;
    // The phone tower preview's SKILLS button while that preview is open; the
    // phone hero detail's while that detail is open.
    virtual std::optional<game::UIRect> phoneTowerSkillsButton() = 0;
    virtual std::optional<game::UIRect> phoneHeroSkillsButton() = 0;
    // On the phone's compact skills page: the tree node at index selected
    // there when it is not already, and the page's action button.
    virtual std::optional<game::UIRect> phoneSkillAction(int node) = 0;
};

class upgradeTutorialGuide {
public:
    // The hub's entry: queues every tutorial the gameplay scene introduced and
    // the player has not finished (one whose system is already used is marked
    // done instead), and runs the first.
    void enter(hubServices& hub, tutorialHost& host);
    // One tick: a finished tutorial is recorded and gives way to the next.
    void update(hubServices& hub, tutorialHost& host);
    // Drawn under the page's modal layers, and the panel after post-processing.
    void drawDim(drovik::Image* dst, hubServices& hub, tutorialHost& host);
    void drawPanel(drovik::Image* dst);

    // The running tutorial as the pages see it: the tower whose SKILLS
    // button it points at, the skill it asks for (each empty when none),
    // whether one of a kind runs, and its pulse phase.
    std::string_view highlightTower(hubServices& hub, tutorialHost& host);
    std::string_view targetSkill(hubServices& hub, tutorialHost& host);
    bool runs(upgradeTutorialKind kind) const { return progress.runs(kind); }
    bool active() const { return progress.active(); }
    double pulse() const { return progress.pulse(); }
    // Purchases: the asked-for skill, a star upgrade, a purchase in a system.
    void targetBought() { progress.targetBought(); }
    void starUpgradeBought(std::string_view id);
    void purchased(upgradeTutorialKind kind, std::string_view id) { progress.purchased(kind, id); }

    ui::Spotlight& spotlight() { return light; }
    const ui::Spotlight& spotlight() const { return light; }
    // ARIA speaks the tutorials: her portrait at half size, tinted to the panel.
    void dressSpotlight(hubServices& hub);

private:
    bool alreadyUsed(hubServices& hub, tutorialHost& host, upgradeTutorialKind kind);
    void startNext(hubServices& hub, tutorialHost& host);
    void revealTarget(hubServices& hub, tutorialHost& host);
    std::string targetTower(hubServices& hub, tutorialHost& host) const;
    std::optional<game::UIRect> skillsButtonRect(hubServices& hub, tutorialHost& host);
    std::optional<game::UIRect> guideTargetRect(hubServices& hub, tutorialHost& host);
    bool visible(hubServices& hub, tutorialHost& host);
    void prepareSpotlight(hubServices& hub, tutorialHost& host);

    upgradeTutorialProgress progress;
    ui::Spotlight light;
    std::string scratch, textScratch;
};

// The first visit after the opening tutorial: the campaign card pulses until
// it is opened, then level 1's START pulses until a level starts.
class firstVisitGuide {
public:
    void enter(bool fresh) { campaign = fresh; }
    void campaignOpened() { campaign = false, levelOne = true; }
    void levelStarted() { levelOne = false; }
    bool campaignCardLit() const { return campaign; }
    bool levelOneStartLit() const { return levelOne; }

private:
    bool campaign = false, levelOne = false;
};

}  // namespace hw::stageselect
