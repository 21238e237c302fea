// The upgrade tutorials: on entering the hub, every tutorial the gameplay
// scene has introduced but the player has not finished is queued; each
// switches to its tab and points the spotlight at the one purchase to make.

#include "internal/scenes/stageselect/armory/upgrade_tutorial.hpp"

#include <algorithm>
#include <string>

#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/scenes/stageselect/armory/skills_page.hpp"
#include "internal/scenes/stageselect/armory/tutorial_guide.hpp"
#include "internal/scenes/stageselect/armory/upgrades_page.hpp"

namespace hw::stageselect {
namespace {

// The position is the hero index the hub uses: selectHero receives it and selectedHero is looked
// up with it, so index 2 is hero_staccato. The range check of 0 to 4 in targetTower and
// prepareSpotlight has to move with the length of this array.
constexpr std::string_view upgradeTutorialHeroIDs[] = {"hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo",
                                        "hero_cacophony"};
// The five heroes are listed here as well, so a skill unlocked on a hero alone also counts as
// having used tower skills.
constexpr std::string_view towerSkillIDs[] = {"pulse",     "splash",  "beam",     "rapid",          "missile",
                                              "slowing",   "poison",  "sniper",   "tesla",          "disruptor",
                                              "gravity",   "drone",   "prism",    "sentinel",       "nexus",
                                              "tempo",     "hero_overture", "hero_adagio", "hero_staccato",
                                              "hero_crescendo", "hero_cacophony"};

ui::SpotlightRect spot(const UIRect& r, RGBA c) { return {r.X, r.Y, r.W, r.H, c, true, false}; }

}  // namespace

// The progress object holds raw pointers into this table. They stay valid because the vector is
// static and const, so its elements neither move nor die while the hub runs.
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
         "Click to unlock Fortissimo — a combat ability that buffs your towers",
         "Tap to unlock Fortissimo — a combat ability that buffs your towers"},
        {upgradeTutorialKind::masteryPerks, "mastery_perks", TabUpgrades,
         "Click to unlock Salvage Protocol — better sell refunds",
         "Tap to unlock Salvage Protocol — better sell refunds"},
    };
    return defs;
}

bool upgradeTutorialProgress::runs(upgradeTutorialKind kind) const {
    return running && current != nullptr && current->kind == kind;
}

// It does not look at running. That holds because clear and an exhausted startNext both reset
// current to null.
bool upgradeTutorialProgress::teachesSkills() const {
    return current != nullptr &&
           (current->kind == upgradeTutorialKind::towerSkills || current->kind == upgradeTutorialKind::heroSkills);
}

// A started tutorial keeps the previous step value, which after a finished one is still purchased.
// The caller must call setStep before the next tick, or that tick would report the new tutorial as
// done at once.
const upgradeTutorialDef* upgradeTutorialProgress::startNext() {
    if (pending.empty()) {
        running = false, current = nullptr, stepNow = upgradeTutorialStep::none;
        return nullptr;
    }
    current = pending.front();
    pending.erase(pending.begin());
    running = true, pulsePhase = 0;
    return current;
}

// No id is compared here, so the caller must already know that the purchase is the one asked for.
// Skill tutorials end through this path, since purchased names target ids for the three upgrade
// kinds alone. Outside the purchase step the call does nothing.
void upgradeTutorialProgress::targetBought() {
    if (running && stepNow == upgradeTutorialStep::purchase) stepNow = upgradeTutorialStep::purchased;
}

// A purchase counts if it is of the running tutorial's kind, falls on the purchase step and has
// the exact id. Buying star_rng_1 during the tower buff tutorial, for example, leaves the step
// where it is.
void upgradeTutorialProgress::purchased(upgradeTutorialKind kind, std::string_view id) {
    if (!running || stepNow != upgradeTutorialStep::purchase || current == nullptr || current->kind != kind) return;
    const std::string_view target = kind == upgradeTutorialKind::towerBuffs      ? "star_dmg_1"
                                    : kind == upgradeTutorialKind::ariaAbilities ? "star_ff_1"
                                    : kind == upgradeTutorialKind::masteryPerks  ? "salvage_protocol"
                                                                                 : "";
    if (!target.empty() && target == id) stepNow = upgradeTutorialStep::purchased;
}

bool upgradeTutorialProgress::tick(bool onTarget) {
    if (!running) return false;
    // The phase grows by 1 over 15 ticks and is not wrapped here; startNext sets it back to 0.
    pulsePhase += 1.0 / 15;
    using step = upgradeTutorialStep;
    // One transition at most happens per tick. Opening the target's panel moves on to the
    // purchase, and closing it or switching to another tower steps back to the SKILLS button. Once
    // the step is purchased, closing the panel no longer has an effect.
    if (stepNow == step::skillsButton && onTarget && teachesSkills()) {
        stepNow = step::purchase;
    } else if (stepNow == step::purchase && teachesSkills() && !onTarget) {
        stepNow = step::skillsButton;
    } else if (stepNow == step::purchased) {
        // The state is left as it is, so the next tick returns true again unless the caller moves
        // on with startNext.
        return true;
    }
    return false;
}

// Phone text wins over tablet text when both flags are set. On the tablet path the result is a
// view into scratch, so scratch must outlive it and stay unchanged while the text is in use.
std::string_view upgradeTutorialDef::getGuideText(bool phone, bool tablet, std::string& scratch) const {
    if (phone && !guideTextMob.empty()) return guideTextMob;
    if (!tablet) return guideText;
    scratch = guideText;
    // The search is case-sensitive and swaps the first match alone: "Click to unlock" becomes "Tap
    // to unlock". A text without the word passes through unchanged.
    if (auto i = scratch.find("Click"); i != std::string::npos) scratch.replace(i, 5, "Tap");
    return scratch;
}

// Tells whether the player has already bought something in this system, so that enter can skip
// teaching it. A save that lacks the needed interface counts as not used.
bool upgradeTutorialGuide::alreadyUsed(hubServices& hub, tutorialHost& /*host*/, upgradeTutorialKind kind) {
    if (hub.save() == nullptr) return false;
    // The skill store is an optional side of the save manager, and the cast gives null when the
    // save does not implement it. The branches below check for that before use.
    auto* skills = dynamic_cast<progressionStore*>(hub.save());
    auto* stars = upgradesPage::starStore(hub);
    if (kind == upgradeTutorialKind::heroSkills) {
        return skills != nullptr &&
               std::any_of(std::begin(upgradeTutorialHeroIDs), std::end(upgradeTutorialHeroIDs),
                           [&](auto h) { return !skills->GetUnlockedSkillsForTower(h).empty(); });
    }
    if (kind == upgradeTutorialKind::towerSkills) {
        return skills != nullptr && std::any_of(std::begin(towerSkillIDs), std::end(towerSkillIDs), [&](auto t) {
                   return !skills->GetUnlockedSkillsForTower(t).empty();
               });
    }
    if (kind == upgradeTutorialKind::towerBuffs) {
        if (stars == nullptr) return false;
        for (const auto& [id, owned] : stars->GetStarUpgradesMap()) {
            // The map can hold ids whose flag is false, so the flag is tested first. An id with no
            // definition is passed over too.
            const auto* d = owned ? data::GetStarUpgrade(id) : nullptr;
            if (d != nullptr && d->Path == "tower") return true;
        }
        return false;
    }
    if (kind == upgradeTutorialKind::masteryPerks) {
        auto* m = upgradesPage::masteryStore(hub);
        if (m == nullptr) return false;
        for (const auto& [id, def] : data::MasteryPerkDefs())
            if (m->IsMasteryPerkUnlocked(id)) return true;
        return false;
    }
    if (kind == upgradeTutorialKind::ariaAbilities) {
        // Owning the first tier of one of these five abilities is enough. Reprise's star_rp_1 is
        // not in the list, so owning it alone does not skip this tutorial.
        static constexpr std::string_view firstTiers[] = {"star_ff_1", "star_dc_1", "star_sf_1", "star_fm_1",
                                                          "star_dis_1"};
        return stars != nullptr && std::any_of(std::begin(firstTiers), std::end(firstTiers),
                                               [&](std::string_view id) { return stars->IsStarUpgradeUnlocked(id); });
    }
    return false;
}

namespace {

// The profile's chosen hero's colour; cyan with none chosen or known.
RGBA chosenHeroColour(hubServices& hub) {
    SaveManager* save = hub.save();
    if (save == nullptr) return cyan;
    const std::string hero(save->GetSelectedHero());
    if (hero.empty()) return cyan;
    const auto* d = data::GetTower(hero);
    return d == nullptr ? cyan : RGBA{d->Color.R, d->Color.G, d->Color.B, d->Color.A};
}

}  // namespace

void upgradeTutorialGuide::dressSpotlight(hubServices& hub) {
    light.PortraitW = 150, light.PortraitH = 225;
    light.Emotion = 1;
    light.PanelColor = chosenHeroColour(hub);
    // The callback captures this, so the guide has to stay at the same address while the spotlight
    // can call it. It reads Emotion and PanelColor at draw time, which is how the colour set later
    // by prepareSpotlight reaches the portrait.
    light.DrawPortraitFunc = [this](drovik::Image* dst, double x, double y) {
        aria::EnsureGPUUploaded();
        if (drovik::Image* pic = aria::Portrait(light.Emotion))
            aria::DrawPortraitTinted(dst, pic, light.PanelColor, x, y, 0.5, 1);
    };
}

// Rebuilds the queue from the save on each entry, dropping whatever ran before. Without tutorial
// storage on the save, nothing is queued and the spotlight stays cleared.
void upgradeTutorialGuide::enter(hubServices& hub, tutorialHost& host) {
    progress.clear();
    light.Clear();
    auto* store = dynamic_cast<upgradeTutorialStore*>(hub.save());
    if (store == nullptr) return;
    for (const auto& d : upgradeTutorialDefs()) {
        // A tutorial needs both conditions: introduced by the gameplay scene and not yet finished.
        if (!store->HasSeenUpgradeTutorial(d.key) || store->IsUpgradeTutorialDone(d.key)) continue;
        if (alreadyUsed(hub, host, d.kind)) {
            // Recording it as done here keeps it from being considered on later entries, even if
            // the player refunds the purchase afterwards.
            store->SetUpgradeTutorialDone(d.key);
        } else {
            progress.queue(&d);
        }
    }
    // On a return from training the queue stays filled but nothing runs, and update does nothing
    // until startNext has been called.
    if (progress.queued() && !host.returningFromTraining()) startNext(hub, host);
}

// Takes the next queued tutorial, brings the hub to the place it teaches and sets its first step.
// Skill tutorials begin at the SKILLS button; the three upgrade ones have no such button and begin
// at the purchase.
void upgradeTutorialGuide::startNext(hubServices& hub, tutorialHost& host) {
    const auto* d = progress.startNext();
    if (d == nullptr) {
        light.Clear();
        return;
    }
    host.openTab(d->targetTab);
    if (d->kind == upgradeTutorialKind::towerSkills) {
        const auto& towers = host.visibleTowers();
        // If pulse is not among the visible towers the selection stays as it was, and visible then
        // hides the spotlight until pulse is selected.
        if (auto it = std::find(towers.begin(), towers.end(), "pulse"); it != towers.end())
            host.selectTower(int(it - towers.begin()));
        host.revealSelectedTower();
        if (stageSelectUsesPhoneLayout()) hub.openTowerOverlay();
        progress.setStep(upgradeTutorialStep::skillsButton);
    } else if (d->kind == upgradeTutorialKind::heroSkills) {
        // The save is used without a check because enter queues tutorials only after its cast of
        // the save has succeeded. A saved hero outside the five leaves the hub's hero selection
        // unchanged.
        const std::string hero = hub.save()->GetSelectedHero();
        if (auto it = std::find(std::begin(upgradeTutorialHeroIDs), std::end(upgradeTutorialHeroIDs), hero);
            it != std::end(upgradeTutorialHeroIDs))
            host.selectHero(int(it - std::begin(upgradeTutorialHeroIDs)));
        if (stageSelectUsesPhoneLayout()) hub.openHeroOverlay();
        progress.setStep(upgradeTutorialStep::skillsButton);
    } else {
        host.showUpgradeSection(d->kind == upgradeTutorialKind::towerBuffs      ? upgradeSectionTowerBuffs
                                : d->kind == upgradeTutorialKind::ariaAbilities ? upgradeSectionARIA
                                                                                : upgradeSectionMastery);
        progress.setStep(upgradeTutorialStep::purchase);
    }
    // This has to follow setStep, because guideTargetRect returns nothing for an upgrade tutorial
    // outside its purchase step, and it has to follow the section switch so that the right section
    // is measured.
    if (d->targetTab == TabUpgrades) revealTarget(hub, host);
}

// Scrolls the upgrades page so that the target's top lies no more than 52 below the panel's top,
// as far as the scroll limit allows. With a panel at Y 100 and height 400, a node at Y 700 and
// height 90 first gives 790 - 500 + 12 = 302; its top would then sit at 398, past 152, so the
// scroll becomes 700 - 152 = 548.
void upgradeTutorialGuide::revealTarget(hubServices& hub, tutorialHost& host) {
    auto& page = host.upgrades();
    // The rectangle is measured at scroll 0, so that the sums below can take its Y as the
    // unscrolled position. If there is no rectangle the page stays at the top.
    page.setScroll(0);
    const auto r = guideTargetRect(hub, host);
    if (!r) return;
    const auto panel = hub.contentPanel();
    const double T = panel.Y, L = panel.H;
    double s = page.scroll();
    if (r->Y + r->H > T + L) s = r->Y + r->H - (T + L) + 12;
    if (r->Y - s > T + 52) s = r->Y - (T + 52);
    // The lower bound is 0, so scrollLimit must not be negative: std::clamp requires ordered
    // bounds.
    page.setScroll(std::clamp(s, 0.0, page.scrollLimit(hub)));
}

void upgradeTutorialGuide::update(hubServices& hub, tutorialHost& host) {
    if (!progress.active()) return;
    // For the upgrade tutorials targetTower is empty and this value has no effect, since tick
    // consults it for skill tutorials alone.
    const bool onTarget = host.skills().isOpen() && host.skills().tower() == targetTower(hub, host);
    if (progress.tick(onTarget)) {
        // The finished key must be saved before startNext, which replaces the definition that
        // progress.def() returns.
        if (auto* store = dynamic_cast<upgradeTutorialStore*>(hub.save()))
            store->SetUpgradeTutorialDone(progress.def()->key);
        startNext(hub, host);
    }
}

// The hero selected in the hub comes before the one stored in the profile, so the target follows
// the player as they browse heroes. An index outside 0 to 4 falls back to the profile's hero, and
// an upgrade tutorial gives an empty name.
std::string upgradeTutorialGuide::targetTower(hubServices& hub, tutorialHost& host) const {
    if (!progress.active() || progress.def() == nullptr) return {};
    if (progress.def()->kind == upgradeTutorialKind::towerSkills) return "pulse";
    if (progress.def()->kind != upgradeTutorialKind::heroSkills) return {};
    const int hero = host.selectedHero();
    if (hero >= 0 && hero < 5) return std::string(upgradeTutorialHeroIDs[hero]);
    return hub.save() != nullptr ? hub.save()->GetSelectedHero() : std::string{};
}

std::string_view upgradeTutorialGuide::highlightTower(hubServices& hub, tutorialHost& host) {
    if (!progress.active() || progress.step() != upgradeTutorialStep::skillsButton || progress.def() == nullptr)
        return {};
    // The view returned points into scratch, which targetSkill writes too. A caller that needs the
    // name beyond that call must copy it, as skillsButtonRect does.
    scratch = targetTower(hub, host);
    return scratch;
}

std::string_view upgradeTutorialGuide::targetSkill(hubServices& hub, tutorialHost& host) {
    if (!progress.active() || progress.step() != upgradeTutorialStep::purchase || progress.def() == nullptr) return {};
    if (progress.def()->kind == upgradeTutorialKind::towerSkills) return "pulse_dmg_1";
    if (progress.def()->kind != upgradeTutorialKind::heroSkills) return {};
    const auto* open = host.skills().isOpen() ? data::GetTower(host.skills().tower()) : nullptr;
    // The hero whose skills panel is open decides the node. If the panel is closed or shows a
    // tower that is not a hero, the target hero is used instead. With hero_adagio the result is
    // hero_adagio_dmg_1.
    std::string hero = open != nullptr && open->IsHero ? host.skills().tower() : targetTower(hub, host);
    if (hero.empty()) return {};
    scratch = hero + "_dmg_1";
    return scratch;
}

// A star upgrade may belong to either system, so both kinds are tried. The kind check in purchased
// lets through at most the one that is running.
void upgradeTutorialGuide::starUpgradeBought(std::string_view id) {
    progress.purchased(upgradeTutorialKind::towerBuffs, id);
    progress.purchased(upgradeTutorialKind::ariaAbilities, id);
}

std::optional<UIRect> upgradeTutorialGuide::skillsButtonRect(hubServices& hub, tutorialHost& host) {
    const std::string tower(highlightTower(hub, host));
    if (tower.empty()) return std::nullopt;
    if (progress.def()->kind == upgradeTutorialKind::heroSkills) {
        if (stageSelectUsesPhoneLayout()) return host.phoneHeroSkillsButton();
        const UIRect R = hub.previewPane(isTablet() ? 560 : 620);
        // The total of 444 equals four widths of 105 plus three gaps of 8, centred in the pane,
        // and the offset of 105 + 8 picks the second place. In a pane 620 wide starting at X 0 the
        // rectangle begins at 88 + 113 = 201. It has to match where the hero page draws its
        // button.
        return UIRect{R.X + (R.W - 444) * 0.5 + 105 + 8, R.Bottom() - 46 - 20, 105, 46};
    }
    // Without a phone button the code falls through to the tower's card, unlike the hero branch
    // above, which returns the empty result.
    if (stageSelectUsesPhoneLayout()) {
        if (auto b = host.phoneTowerSkillsButton()) return b;
    }
    const auto& towers = host.visibleTowers();
    auto it = std::find(towers.begin(), towers.end(), tower);
    if (it == towers.end()) return std::nullopt;
    const UIRect card = host.towerCard(int(it - towers.begin()));
    // The width comes from a measured label plus 20, so it follows the font. If the label measures
    // 120 and the card ends at X 500, the rectangle starts at 350 and ends at 490.
    const auto [w, h] = ui::MeasureText("UNLOCKS AT L99", 16);
    return UIRect{card.Right() - (w + 20) - 10, card.Y + card.H * 0.5 + 2, w + 20, h + 20};
}

// Finds what the purchase step should point at. For skills it needs a laid-out tree and a target
// id, and targetSkill gives no id outside the purchase step, so that branch needs no step check of
// its own.
std::optional<UIRect> upgradeTutorialGuide::guideTargetRect(hubServices& hub, tutorialHost& host) {
    if (!progress.active() || progress.def() == nullptr) return std::nullopt;
    if (progress.teachesSkills()) {
        const auto target = targetSkill(hub, host);
        const auto* tree = host.skills().laidOut();
        if (target.empty() || tree == nullptr) return std::nullopt;
        for (size_t i = 0; i < tree->Nodes.size(); ++i) {
            const auto& n = tree->Nodes[i];
            if (n.SkillID != target) continue;
            // Where the phone layout offers an action button for this node, that button is
            // highlighted instead of the node, since the purchase is made there. The index is the
            // node's position in the tree.
            if (auto action = host.phoneSkillAction(int(i))) return action;
            return UIRect{n.X, n.Y, n.W, n.H};
        }
        return std::nullopt;
    }
    if (progress.step() != upgradeTutorialStep::purchase) return std::nullopt;
    const auto kind = progress.def()->kind;
    if (kind == upgradeTutorialKind::towerBuffs) return host.upgrades().starNodeRect(hub, "star_dmg_1");
    if (kind == upgradeTutorialKind::ariaAbilities) return host.upgrades().starNodeRect(hub, "star_ff_1");
    if (kind == upgradeTutorialKind::masteryPerks) return host.upgrades().perkNodeRect(hub, "salvage_protocol");
    return std::nullopt;
}

// Decides whether the spotlight may show over what is on screen now. A false result hides it
// without ending the tutorial, so it comes back when the player returns to the right tab, section
// or tower.
bool upgradeTutorialGuide::visible(hubServices& hub, tutorialHost& host) {
    if (host.modalOpen() || !progress.active() || progress.def() == nullptr) return false;
    if (host.activeTab() != progress.def()->targetTab || host.gridShown()) return false;
    const bool panel = host.skills().isOpen();
    if (progress.teachesSkills()) {
        if (progress.step() == upgradeTutorialStep::purchase)
            return panel && host.skills().tower() == targetTower(hub, host);
        // While the SKILLS button is the target, an open panel covers that step: either it is the
        // right one and tick moves on, or it belongs to another tower.
        if (panel) return false;
        // On the phone layout only while the hero detail or tower preview is open.
        const bool phone = stageSelectUsesPhoneLayout();
        if (progress.def()->kind == upgradeTutorialKind::heroSkills)
            return !phone || host.phoneHeroSkillsButton().has_value();
        if (phone && !host.phoneTowerSkillsButton()) return false;
        const auto& towers = host.visibleTowers();
        const int sel = host.selectedTower();
        // The card spotlight is meaningful only with pulse selected. The range check comes first
        // because the selection may be negative or lie past the visible list.
        return sel >= 0 && sel < int(towers.size()) && towers[size_t(sel)] == "pulse";
    }
    if (panel || host.upgradeGridShown()) return false;
    const auto kind = progress.def()->kind;
    // These numbers are compared with the page's section, so they must agree with the section
    // constants that startNext opens.
    const int want = kind == upgradeTutorialKind::towerBuffs ? 0 : kind == upgradeTutorialKind::ariaAbilities ? 1 : 2;
    return host.upgrades().section() == want;
}

// The result is either a literal or the guide view passed in, so in the second case it lives no
// longer than the text behind guide.
std::string_view upgradeTutorialPurchaseText(std::string_view guide, upgradeTutorialKind kind, bool phone,
                                             bool padCursor) {
    // The pad's player on the phone buys with the page's own UNLOCK button.
    if (phone && padCursor && (kind == upgradeTutorialKind::towerSkills || kind == upgradeTutorialKind::heroSkills))
        return "Select UNLOCK, then confirm to buy this permanent upgrade with crystals.";
    return guide;
}

// Rebuilds the spotlight from the current state: layout, time, text, highlight and colour. It
// keeps no decision from the previous frame, so a change of tab or step shows at the next draw.
void upgradeTutorialGuide::prepareSpotlight(hubServices& hub, tutorialHost& host) {
    // The compact classes' native layout places the panel in their panel.
    const auto& m = game::Layout();
    if (m.nativePanels && (m.screenClass == game::ScreenClassTablet || m.screenClass == game::ScreenClassPhone)) {
        const UIRect p = game::PanelRect();
        light.SetNativeLayout({p.X, p.Y, p.W, p.H, {}, false}, m.nativeUIScale);
    } else {
        // Resetting the layout keeps an earlier panel placement from lingering after the screen
        // class changes.
        light.SetNativeLayout({}, 0);
    }
    light.Time = hub.clock();
    if (!visible(hub, host)) {
        light.Clear();
        return;
    }
    const bool touch = isTablet() || stageSelectUsesPhoneLayout();
    std::string_view text;
    std::optional<UIRect> r;
    if (progress.step() == upgradeTutorialStep::skillsButton) {
        text = touch ? "Tap the pulsing SKILLS button" : "Click the pulsing SKILLS button";
        r = skillsButtonRect(hub, host);
    } else if (progress.step() == upgradeTutorialStep::purchase) {
        // The text may be a view into textScratch. It has its own buffer because guideTargetRect,
        // called next, overwrites scratch through targetSkill while the text is still needed.
        text = upgradeTutorialPurchaseText(
            progress.def()->getGuideText(stageSelectUsesPhoneLayout(), isTablet(), textScratch),
            progress.def()->kind, stageSelectUsesPhoneLayout(), hub.padCursorShown());
        r = guideTargetRect(hub, host);
    } else {
        light.Clear();
        return;
    }
    const RGBA border = progress.def()->kind == upgradeTutorialKind::masteryPerks ? lavender : cyan;
    std::vector<ui::SpotlightRect> rects;
    // With no rectangle the list stays empty, and the text is still passed on without a highlight.
    if (r) rects.push_back(spot(*r, border));
    light.SetHighlight(rects, text);
    RGBA panel = cyan;
    if (const int hero = host.selectedHero(); hero >= 0 && hero < 5) {
        if (const auto* d = data::GetTower(upgradeTutorialHeroIDs[hero]))
            panel = {d->Color.R, d->Color.G, d->Color.B, d->Color.A};
    }
    // Cyan doubles as the sign that no hero colour was found, so the profile's chosen hero is
    // tried next, and that lookup itself ends in cyan.
    if (panel == cyan) panel = chosenHeroColour(hub);
    light.PanelColor = panel;
}

// This call prepares the spotlight for the frame. drawPanel just draws what is set, so drawDim has
// to run before it.
void upgradeTutorialGuide::drawDim(drovik::Image* dst, hubServices& hub, tutorialHost& host) {
    prepareSpotlight(hub, host);
    if (light.Active) light.DrawDimOnly(dst, screenW(), screenH());
}

void upgradeTutorialGuide::drawPanel(drovik::Image* dst) {
    if (light.Active) light.DrawPanelOnly(dst, screenW(), screenH());
}

}  // namespace hw::stageselect
