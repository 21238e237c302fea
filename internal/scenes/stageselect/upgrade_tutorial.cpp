// The upgrade tutorials: on entering the hub, every tutorial the gameplay
// scene has introduced but the player has not finished is queued; each
// switches to its tab and points the spotlight at the one purchase to make.

#include "internal/scenes/stageselect/upgrade_tutorial.hpp"

#include <algorithm>
#include <string>

#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/skills.hpp"

namespace hw::stageselect {
namespace {

// The selected hero's index is used directly on this array, so the order has to match the heroes
// tab, and the bound of 5 in the checks below has to match its length.
constexpr std::string_view upgradeTutorialHeroIDs[] = {"hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo",
                                        "hero_cacophony"};
// The hero IDs are listed here too, so a skill unlocked on a hero also counts as having used tower
// skills.
constexpr std::string_view towerSkillIDs[] = {"pulse",     "splash",  "beam",     "rapid",          "missile",
                                              "slowing",   "poison",  "sniper",   "tesla",          "disruptor",
                                              "gravity",   "drone",   "prism",    "sentinel",       "nexus",
                                              "tempo",     "hero_overture", "hero_adagio", "hero_staccato",
                                              "hero_crescendo", "hero_cacophony"};

ui::SpotlightRect spot(const UIRect& r, RGBA c) { return {r.X, r.Y, r.W, r.H, c, true, false}; }

}  // namespace

// The queue and the current tutorial hold pointers into this vector, so it is built once and must
// not change afterwards. Its order is the order in which waiting tutorials are queued.
const std::vector<upgradeTutorialDef>& upgradeTutorialDefs() {
    static const std::vector<upgradeTutorialDef> defs = {
        {upgradeTutorialKind::towerSkills, "tower_skills", TabTowers,
         "Click the highlighted node to unlock your first tower upgrade",
         "Spend crystals on this permanent upgrade. Tap UNLOCK to buy it."},
        {upgradeTutorialKind::heroSkills, "hero_skills", TabHeroes,
         "Click the highlighted node to unlock your hero's first ability",
         "Spend crystals on this permanent hero upgrade. Tap UNLOCK to buy it."},
        {upgradeTutorialKind::towerBuffs, "tower_buffs", TabUpgrades,
         "Click the highlighted upgrade to boost all your towers",
         "Tap the highlighted upgrade to boost all your towers"},
        {upgradeTutorialKind::ariaAbilities, "aria_abilities", TabUpgrades,
         "Click to unlock Fortissimo \u2014 a combat ability that buffs your towers",
         "Tap to unlock Fortissimo \u2014 a combat ability that buffs your towers"},
        {upgradeTutorialKind::masteryPerks, "mastery_perks", TabUpgrades,
         "Click to unlock Salvage Protocol \u2014 better sell refunds",
         "Tap to unlock Salvage Protocol \u2014 better sell refunds"},
    };
    return defs;
}

bool upgradeTutorialProgress::runs(upgradeTutorialKind kind) const {
    return running && current != nullptr && current->kind == kind;
}

// Tells the two tutorials that go through a skills panel from those that point straight at a node
// on the UPGRADES tab. It does not ask whether the tutorial is running.
bool upgradeTutorialProgress::teachesSkills() const {
    return current != nullptr &&
           (current->kind == upgradeTutorialKind::towerSkills || current->kind == upgradeTutorialKind::heroSkills);
}

// Takes the front of the queue and leaves the step alone. The caller must set a step at once:
// after a finished tutorial it is still 3, and the next tick would report the new one finished
// too. An empty queue resets everything to idle.
const upgradeTutorialDef* upgradeTutorialProgress::startNext() {
    if (pending.empty()) {
        running = false, current = nullptr, stepNow = 0;
        return nullptr;
    }
    current = pending.front();
    pending.erase(pending.begin());
    running = true, pulsePhase = 0;
    return current;
}

// Checks no ID, so the caller must already know that the skill bought was the target. Outside step
// 2 it does nothing.
void upgradeTutorialProgress::targetBought() {
    if (running && stepNow == 2) stepNow = 3;
}

// The counterpart of targetBought for star upgrades and mastery perks, where the ID bought is
// compared with the one target of that kind. Other purchases leave the tutorial waiting.
void upgradeTutorialProgress::purchased(upgradeTutorialKind kind, std::string_view id) {
    if (!running || stepNow != 2 || current == nullptr || current->kind != kind) return;
    const std::string_view target = kind == upgradeTutorialKind::towerBuffs      ? "star_dmg_1"
                                    : kind == upgradeTutorialKind::ariaAbilities ? "star_ff_1"
                                    : kind == upgradeTutorialKind::masteryPerks  ? "salvage_protocol"
                                                                                 : "";
    // The skill tutorials have no target here and give an empty string; the first test stops an
    // empty ID from matching it.
    if (!target.empty() && target == id) stepNow = 3;
}

// Moves the steps along: 1 waits for the target's skills panel, 2 waits for the purchase, 3 is
// finished. Closing the panel or opening another tower's goes back from 2 to 1. True is returned
// on each tick at step 3 until the caller starts the next tutorial or clears this one.
bool upgradeTutorialProgress::tick(bool onTarget) {
    if (!running) return false;
    // The phase advances by 1 every 15 ticks.
    pulsePhase += 1.0 / 15;
    if (stepNow == 1 && onTarget && teachesSkills()) {
        stepNow = 2;
    } else if (stepNow == 2 && teachesSkills() && !onTarget) {
        stepNow = 1;
    } else if (stepNow == 3) {
        return true;
    }
    return false;
}

// Phones get their own text where there is one, and a tablet gets the desktop text reworded for
// touch. In the tablet case the view points into scratch, so the caller must keep that string
// alive and unchanged while using the text.
std::string_view upgradeTutorialDef::getGuideText(bool phone, bool tablet, std::string& scratch) const {
    if (phone && !guideTextMob.empty()) return guideTextMob;
    if (!tablet) return guideText;
    scratch = guideText;
    // Replaces the first "Click" only, so "Click to unlock" becomes "Tap to unlock".
    if (auto i = scratch.find("Click"); i != std::string::npos) scratch.replace(i, 5, "Tap");
    return scratch;
}

// Decides whether a tutorial would teach something the player has already done. A missing save or
// store counts as not used, which lets the tutorial run.
bool Scene::playerAlreadyUsedUpgradeSystem(upgradeTutorialKind kind) {
    if (saveManager == nullptr) return false;
    // The save may not offer skill progress, in which case this is null and the skill checks
    // answer false.
    auto* skills = dynamic_cast<progressionStore*>(saveManager);
    auto* stars = starStore();
    if (kind == upgradeTutorialKind::heroSkills) {
        return skills != nullptr && std::any_of(std::begin(upgradeTutorialHeroIDs), std::end(upgradeTutorialHeroIDs), [&](auto h) {
                   return !skills->GetUnlockedSkillsForTower(h).empty();
               });
    }
    if (kind == upgradeTutorialKind::towerSkills) {
        return skills != nullptr && std::any_of(std::begin(towerSkillIDs), std::end(towerSkillIDs), [&](auto t) {
                   return !skills->GetUnlockedSkillsForTower(t).empty();
               });
    }
    if (kind == upgradeTutorialKind::towerBuffs) {
        if (stars == nullptr) return false;
        for (const auto& [id, owned] : stars->GetStarUpgradesMap()) {
            // The map can hold entries that are not owned, and IDs without a definition come back
            // null; neither counts.
            const auto* d = owned ? data::GetStarUpgrade(id) : nullptr;
            if (d != nullptr && d->Path == "tower") return true;
        }
        return false;
    }
    if (kind == upgradeTutorialKind::masteryPerks) {
        auto* m = masteryStore();
        if (m == nullptr) return false;
        for (const auto& [id, def] : data::MasteryPerkDefs())
            if (m->IsMasteryPerkUnlocked(id)) return true;
        return false;
    }
    if (kind == upgradeTutorialKind::ariaAbilities) {
        // Owning any one of these counts, not just the star_ff_1 the tutorial points at.
        static constexpr std::string_view firstTiers[] = {"star_ff_1", "star_dc_1", "star_sf_1", "star_fm_1", "star_dis_1"};
        return stars != nullptr && std::any_of(std::begin(firstTiers), std::end(firstTiers),
                                               [&](std::string_view id) { return stars->IsStarUpgradeUnlocked(id); });
    }
    return false;
}

// Rebuilds the queue from the save, dropping whatever was queued or running before.
void Scene::checkPendingUpgradeTutorials() {
    tutorial.clear();
    spotlight.Clear();
    auto* store = dynamic_cast<upgradeTutorialStore*>(saveManager);
    if (store == nullptr) return;
    for (const auto& d : upgradeTutorialDefs()) {
        // A tutorial is waiting only when it has been seen and is not yet done.
        if (!store->HasSeenUpgradeTutorial(d.key) || store->IsUpgradeTutorialDone(d.key)) continue;
        if (playerAlreadyUsedUpgradeSystem(d.kind)) {
            // Recorded at once, so that the tutorial is not considered again on a later entry.
            store->SetUpgradeTutorialDone(d.key);
        } else {
            tutorial.queue(&d);
        }
    }
    // On a return from training the queue is filled but nothing is started here.
    if (tutorial.queued() && !trainingTab.returning()) startNextUpgradeTutorial();
}

// Brings the scene to where the next tutorial needs it, then sets the step. With nothing left, the
// spotlight is cleared and the scene stays as it is.
void Scene::startNextUpgradeTutorial() {
    const auto* d = tutorial.startNext();
    if (d == nullptr) {
        spotlight.Clear();
        return;
    }
    closeSkillsPanel();
    activateSubTabInternal(d->targetTab, 0, "", false);
    // The spotlight stays hidden while a landing grid is up, so the grid has to give way to the
    // page.
    armoryGridMode = false;
    if (d->kind == upgradeTutorialKind::towerSkills) {
        const auto& towers = getVisibleTowerIDs();
        // If "pulse" is not among the visible towers the selection is left alone, and the
        // spotlight stays hidden until that tower is selected.
        if (auto it = std::find(towers.begin(), towers.end(), "pulse"); it != towers.end())
            selectedTower = int(it - towers.begin());
        ensureSelectedTowerVisible();
        tutorial.setStep(1);
    } else if (d->kind == upgradeTutorialKind::heroSkills) {
        // The save needs no null check: tutorials are queued only after it has been found to be a
        // tutorial store.
        const std::string hero = saveManager->GetSelectedHero();
        if (auto it = std::find(std::begin(upgradeTutorialHeroIDs), std::end(upgradeTutorialHeroIDs), hero); it != std::end(upgradeTutorialHeroIDs))
            selectedHero = int(it - std::begin(upgradeTutorialHeroIDs));
        tutorial.setStep(1);
    } else {
        upgradeGridMode = false;
        upgradesTab.showSection(d->kind == upgradeTutorialKind::towerBuffs      ? upgradeSectionTowerBuffs
                                : d->kind == upgradeTutorialKind::ariaAbilities ? upgradeSectionARIA
                                                                                : upgradeSectionMastery);
        // These have no skills panel to open, so they begin at step 2. It must be set before the
        // reveal below, because getGuideTargetRect gives no rectangle for them at another step.
        tutorial.setStep(2);
    }
    if (d->targetTab == TabUpgrades) revealUpgradeTutorialTarget();
}

// Scrolls the UPGRADES page so that the target node lies near the top of the content.
void Scene::revealUpgradeTutorialTarget() {
    // Node rectangles have the scroll taken off, so it is zeroed first to measure the target's
    // unscrolled place.
    upgradesTab.setScroll(0);
    const auto r = getGuideTargetRect();
    if (!r) return;
    const double T = contentTop, L = getLevelListHeight();
    double s = upgradesTab.scroll();
    if (r->Y + r->H > T + L) s = r->Y + r->H - (T + L) + 12;
    // Puts the node's top 52 below the content's top: with T at 100 and a node at 900, the scroll
    // is 748 and the node lands at 152. A node already at 152 or higher needs no scroll.
    if (r->Y - s > T + 52) s = r->Y - (T + 52);
    // Near the end of the page the limit wins, and the node then sits lower than that.
    upgradesTab.setScroll(std::clamp(s, 0.0, upgradeScrollLimit()));
}

void Scene::updateUpgradeTutorial() {
    if (!tutorial.active()) return;
    // The panel must be open and showing the target tower; another tower's panel does not count.
    const bool onTarget = showSkillsPanel && skillsPanelTower == upgradeTutorialTargetTower();
    if (tutorial.tick(onTarget)) {
        // Saved before the next tutorial starts, because starting it changes what def() points to.
        if (auto* store = dynamic_cast<upgradeTutorialStore*>(saveManager))
            store->SetUpgradeTutorialDone(tutorial.def()->key);
        startNextUpgradeTutorial();
    }
}

// The hero tutorial follows the hero selected on the tab, so choosing another hero moves the
// target. The save's hero is used only when that index is outside 0 to 4. Tutorials without a
// skills panel give an empty string.
std::string Scene::upgradeTutorialTargetTower() const {
    if (!tutorial.active() || tutorial.def() == nullptr) return {};
    if (tutorial.def()->kind == upgradeTutorialKind::towerSkills) return "pulse";
    if (tutorial.def()->kind != upgradeTutorialKind::heroSkills) return {};
    if (selectedHero >= 0 && selectedHero < 5) return std::string(upgradeTutorialHeroIDs[selectedHero]);
    return saveManager != nullptr ? saveManager->GetSelectedHero() : std::string{};
}

// Answers at step 1 only. The view points into tutorialScratch, which upgradeTutorialTargetSkill
// also writes, so copy it if it must last beyond the next call.
std::string_view Scene::upgradeTutorialHighlightTower() const {
    if (!tutorial.active() || tutorial.step() != 1 || tutorial.def() == nullptr) return {};
    tutorialScratch = upgradeTutorialTargetTower();
    return tutorialScratch;
}

std::string_view Scene::upgradeTutorialTargetSkill() const {
    if (!tutorial.active() || tutorial.step() != 2 || tutorial.def() == nullptr) return {};
    if (tutorial.def()->kind == upgradeTutorialKind::towerSkills) return "pulse_dmg_1";
    if (tutorial.def()->kind != upgradeTutorialKind::heroSkills) return {};
    // A hero's open skills panel outranks the selection, so the skill named belongs to the tree on
    // screen. With "hero_adagio" open the result is "hero_adagio_dmg_1".
    const auto* open = showSkillsPanel ? data::GetTower(skillsPanelTower) : nullptr;
    std::string hero = open != nullptr && open->IsHero ? skillsPanelTower : upgradeTutorialTargetTower();
    if (hero.empty()) return {};
    tutorialScratch = hero + "_dmg_1";
    return tutorialScratch;
}

void Scene::upgradeTutorialTargetBought() { tutorial.targetBought(); }

void Scene::onUpgradeTutorialPurchase(upgradeTutorialKind kind, std::string_view id) { tutorial.purchased(kind, id); }

// A star upgrade may belong to either kind, so both are tried. The call whose kind is not the
// current tutorial's has no effect.
void Scene::onStarUpgradeBought(std::string_view id) {
    tutorial.purchased(upgradeTutorialKind::towerBuffs, id);
    tutorial.purchased(upgradeTutorialKind::ariaAbilities, id);
}

bool Scene::upgradeTutorialActive(upgradeTutorialKind kind) const { return tutorial.runs(kind); }
double Scene::upgradeTutorialPulse() const { return tutorial.pulse(); }

// Finds a node by walking the section's tracks from the top and adding up their heights, with the
// page's scroll taken off. An ID that is unknown or not in the section being searched gives no
// rectangle.
std::optional<UIRect> Scene::findStarUpgradeNodeRect(std::string_view id) {
    if (data::GetStarUpgrade(id) == nullptr) return std::nullopt;
    auto* store = starStore();
    const auto g = upgradeSectionLayout();
    const auto m = upgradeTrackMetricsAt(ui::UIScalePercent());
    const bool reprise = store != nullptr && store->IsTransmissionSeen(repriseIntroMarker);
    // With any section other than ARIA showing, the tower buffs are searched.
    const int section = upgradesTab.section() == upgradeSectionARIA ? upgradeSectionARIA : upgradeSectionTowerBuffs;
    // The ARIA section has the loadout block above its tracks, so they start lower by its height.
    double top = g.well.Y - upgradesTab.scroll() + (section == upgradeSectionARIA ? upgradeLoadoutBlockHeight() : 0);
    for (const auto& t : upgradeSectionTracks(section)) {
        // A hidden category takes up no room, so it is skipped before the height is added.
        if (!starUpgradeCategoryVisible(t.category, reprise)) continue;
        const int n = int(t.ids.size());
        for (int i = 0; i < n; ++i)
            if (t.ids[size_t(i)] == id) return upgradeTrackNodeBounds(n, i, g.contentX, g.contentW, top + m.headerH, 400, m.nodeH);
        top += m.stride();
    }
    return std::nullopt;
}

// The category's index and the perk's place within it fix the node's position; the scroll is
// passed on to the bounds call.
std::optional<UIRect> Scene::findMasteryPerkNodeRect(std::string_view id) {
    const auto l = computeMasteryPanelLayout();
    for (int i = 0; i < int(masteryCategories.size()); ++i) {
        const auto& perks = data::GetMasteryPerksByCategory(masteryCategories[size_t(i)]);
        for (int j = 0; j < int(perks.size()); ++j)
            if (perks[size_t(j)]->ID == id) return masteryNodeBounds(i, j, int(perks.size()), l, upgradesTab.scroll());
    }
    return std::nullopt;
}

// Works out where the SKILLS button lies from the page layout, so a change to the button's size or
// place must be made here as well. It gives nothing outside step 1.
std::optional<UIRect> Scene::getSkillsButtonRect() {
    const std::string tower(upgradeTutorialHighlightTower());
    if (tower.empty()) return std::nullopt;
    if (tutorial.def()->kind == upgradeTutorialKind::heroSkills) {
        const auto two = computeDesktopTwoPaneLayout(isTablet() ? 560 : 620);
        const UIRect& R = two.preview;
        // A 444 wide group is centred in the preview, and the button sits 113 into it. With R.X at
        // 400 and R.W at 644 the group starts at 500 and the button at 613.
        return UIRect{R.X + (R.W - 444) * 0.5 + 105 + 8, R.Bottom() - 46 - 20, 105, 46};
    }
    const auto& towers = getVisibleTowerIDs();
    auto it = std::find(towers.begin(), towers.end(), tower);
    if (it == towers.end()) return std::nullopt;
    const UIRect card = towerCardBounds(int(it - towers.begin()));
    // Measuring a fixed label keeps the width the same whatever the card's state.
    const auto [w, h] = ui::MeasureText("UNLOCKS AT L99", 16);
    return UIRect{card.Right() - (w + 20) - 10, card.Y + card.H * 0.5 + 2, w + 20, h + 20};
}

// Gives the place of the thing to buy. A skill is looked up among the nodes of the current skill
// tree, so there is no rectangle until that tree exists and holds the target.
std::optional<UIRect> Scene::getGuideTargetRect() {
    if (!tutorial.active() || tutorial.def() == nullptr) return std::nullopt;
    if (tutorial.teachesSkills()) {
        const auto target = upgradeTutorialTargetSkill();
        if (target.empty() || !skillTree) return std::nullopt;
        for (const auto& n : skillTree->Nodes)
            if (n.SkillID == target) return UIRect{n.X, n.Y, n.W, n.H};
        return std::nullopt;
    }
    if (tutorial.step() != 2) return std::nullopt;
    if (tutorial.def()->kind == upgradeTutorialKind::towerBuffs) return findStarUpgradeNodeRect("star_dmg_1");
    if (tutorial.def()->kind == upgradeTutorialKind::ariaAbilities) return findStarUpgradeNodeRect("star_ff_1");
    if (tutorial.def()->kind == upgradeTutorialKind::masteryPerks) return findMasteryPerkNodeRect("salvage_protocol");
    return std::nullopt;
}

// The spotlight shows only while its target can be on screen: the right tab, no grid and no modal.
// For skills, step 1 needs the panel closed and step 2 needs it open on the target tower. The
// tutorial keeps its step while hidden.
bool Scene::upgradeTutorialVisible() {
    if (evolution.open || ariaPicker.open || !tutorial.active() || tutorial.def() == nullptr) return false;
    if (activeTab != tutorial.def()->targetTab || topLevelGridVisible()) return false;
    if (tutorial.teachesSkills()) {
        if (tutorial.step() == 2) return showSkillsPanel && skillsPanelTower == upgradeTutorialTargetTower();
        if (showSkillsPanel) return false;
        if (tutorial.def()->kind == upgradeTutorialKind::heroSkills) return true;
        const auto& towers = getVisibleTowerIDs();
        return selectedTower >= 0 && selectedTower < int(towers.size()) && towers[size_t(selectedTower)] == "pulse";
    }
    if (showSkillsPanel || upgradeGridMode) return false;
    const auto kind = tutorial.def()->kind;
    // These numbers are compared with section(), so they must agree with the section constants
    // passed to showSection.
    const int want = kind == upgradeTutorialKind::towerBuffs ? 0 : kind == upgradeTutorialKind::ariaAbilities ? 1 : 2;
    return upgradesTab.section() == want;
}

// Rebuilds the spotlight from the current state, so it follows scrolling, selection and layout
// changes.
void Scene::prepareUpgradeTutorialSpotlight() {
    spotlight.SetNativeLayout({}, 0);
    spotlight.Time = time;
    if (!upgradeTutorialVisible()) {
        spotlight.Clear();
        return;
    }
    const bool touch = isTablet() || stageSelectUsesPhoneLayout();
    std::string_view text;
    std::optional<UIRect> r;
    if (tutorial.step() == 1) {
        text = touch ? "Tap the pulsing SKILLS button" : "Click the pulsing SKILLS button";
        r = getSkillsButtonRect();
    } else if (tutorial.step() == 2) {
        text = tutorial.def()->getGuideText(stageSelectUsesPhoneLayout(), isTablet(), tutorialTextScratch);
        r = getGuideTargetRect();
    } else {
        spotlight.Clear();
        return;
    }
    const RGBA border = tutorial.def()->kind == upgradeTutorialKind::masteryPerks ? lavender : cyan;
    std::vector<ui::SpotlightRect> rects;
    // Without a rectangle the guide text is still set, with nothing highlighted.
    if (r) rects.push_back(spot(*r, border));
    spotlight.SetHighlight(rects, text);
    RGBA panel = cyan;
    // The panel takes the selected hero's colour in all five tutorials, and stays cyan when the
    // index or the hero's data is missing.
    if (selectedHero >= 0 && selectedHero < 5) {
        if (const auto* d = data::GetTower(upgradeTutorialHeroIDs[selectedHero])) panel = {d->Color.R, d->Color.G, d->Color.B, d->Color.A};
    }
    spotlight.PanelColor = panel;
}

// Must be called before drawUpgradeTutorialPanel in a frame, because the spotlight is prepared
// here and the panel draws from what it finds. Being split in two lets other things be drawn
// between the dimming and the panel.
void Scene::drawUpgradeTutorialDim(drovik::Image* dst) {
    prepareUpgradeTutorialSpotlight();
    if (spotlight.Active) spotlight.DrawDimOnly(dst, screenW(), screenH());
}

void Scene::drawUpgradeTutorialPanel(drovik::Image* dst) {
    if (spotlight.Active) spotlight.DrawPanelOnly(dst, screenW(), screenH());
}

}  // namespace hw::stageselect
