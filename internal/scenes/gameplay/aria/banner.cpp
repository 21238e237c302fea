/*
 * Drives two pieces of guided teaching: a timed banner about synergy evolutions, and one-off
 * upgrade tutorials that hand out currency at set levels. The banner starts when the World's
 * request timer is taken and turned into the guided state's own timer, which then runs down only
 * while nothing modal covers the play field. Upgrade tutorials are picked by level number,
 * recorded as seen, paid out and queued as a narrative overlay. Both keep their lasting progress
 * in the save manager, reached through its guidedProgressProfile side, and do without it when that
 * side is absent.
 */
#include "internal/scenes/gameplay/aria/banner.hpp"

#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/parts/link_status.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/end_state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {

namespace {

// Gives null when the save manager is null or does not implement guidedProgressProfile, so callers
// must test the result before use.
guidedProgressProfile* progress(ariaRoomView s) {
    return dynamic_cast<guidedProgressProfile*>(s.host().saveManager);
}

bool ariaBannerTwoSeat(ariaRoomView s) {
    const GameMode m = s.world().gameMode;
    return m == ModeCoop || m == ModeVersus;
}

constexpr std::string_view upgradeTopics[5] = {"tower_skills", "hero_skills", "tower_buffs", "aria_abilities",
                                               "mastery_perks"};

// Order matters: the hero entries start at index 16, right after "tempo", and the hero skill check
// loops from that index to the end. A tower inserted before them shifts that start.
constexpr std::string_view skillTowers[21] = {
    "pulse",        "splash",        "beam",        "rapid",     "missile",  "slowing",       "poison",
    "sniper",       "tesla",         "disruptor",   "gravity",   "drone",    "prism",         "sentinel",
    "nexus",        "tempo",         "hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo",
    "hero_cacophony"};

// A zero amount means that currency is not granted.
struct upgradeRow {
    int64_t level;
    std::string_view topic;
    int64_t crystals, stars, masteryStars;
    std::string_view overlay;
};
constexpr upgradeRow upgradeRows[5] = {
    {2, "tower_skills", 50, 0, 0, "upgrade_tut_tower_skills"},
    {3, "hero_skills", 50, 0, 0, "upgrade_tut_hero_skills"},
    {4, "tower_buffs", 0, 3, 0, "upgrade_tut_tower_buffs"},
    {5, "aria_abilities", 0, 3, 0, "upgrade_tut_aria_abilities"},
    {6, "mastery_perks", 0, 0, 3, "upgrade_tut_mastery_perks"},
};

}  // namespace

// A timer already above zero is left alone, so repeated calls cannot restart a running banner.
void noteSynergyEvolutionReady(ariaRoom s, int64_t synergyLevel, int64_t evolutionPaths) {
    guidedProgressProfile* p = progress(s);
    if (p == nullptr || s.dev().devConsolePerfTest || ariaBannerTwoSeat(s)) return;
    double& timer = s.run().guided.evolutionTutorialTimer;
    if (synergyLevel < 10 || evolutionPaths < 2 || timer > 0 || p->IsFirstEvolutionTutorialSeen()) return;
    timer = evolutionBannerSeconds;
}

namespace {

// The synergy check asks for the banner on the World when a synergy reaches
// level 10 with evolutions to choose from; the ask is taken here, once, and
// the guided state shows and counts the banner.
void takeSynergyEvolutionAsk(ariaRoom s) {
    double& asked = s.world().towerSide.synergy.evolutionTutorialTimer;
    if (!(asked > 0)) return;
    // Cleared before the conditions are tested, so a request that gets refused is dropped and not
    // retried on the next update.
    asked = 0;
    // 10 and 2 are the lowest values that pass the level and path checks, leaving the profile,
    // mode and timer checks to decide.
    noteSynergyEvolutionReady(s, 10, 2);
}

}  // namespace

bool gameplayModalFocusOpen(ariaRoomView s) {
    const scenePresentation& pr = s.presentation();
    const sceneModeStates& m = s.modes();
    const sceneWaveDirector& d = s.waves();
    const GameState st = s.shell().state;
    if (pr.pauseMenuOpen || pr.uiAnim.pauseMenuAnim > 0) return true;
    if (switchyardPanelHoldsPointer(s)) return true;
    // The small threshold lets a fade or slide that has almost reached zero count as closed.
    if (pr.uiAnim.pauseFadeAlpha > 0.001 || pr.uiAnim.targetingSlide > 0.001 || pr.uiAnim.showKeybindHelp) return true;
    if (m.escalation.phoneInspect) return true;
    const endScreenState& es = s.endOfLevel().endScreen;
    if (es.victoryDelayTimer > 0 || es.defeatDelayTimer > 0) return true;
    // A compact bark leaves play uncovered, so it does not count as modal even though the overlay
    // is active.
    if (s.ariaView().aria.overlayActive && !usesCompactAriaBark(s)) return true;
    if (s.world().enemySide.intro.active || m.escalation.picking || m.crescendo.choiceUI) return true;
    if (d.bossEntrance || pr.bossDeathAnimation) return true;
    // The disconnect dialog: the host has lost its guest or the guest its host.
    if (const netLinkStatus l = linkStatusOf(m.mp); l.clientDisconnected || l.disconnected) return true;
    return st == StateVictory || st == StateDefeat;
}

bool evolutionBannerVisible(ariaRoomView s) {
    const guidedPlayState& g = s.run().guided;
    return g.evolutionTutorialTimer > 0 && !gameplayModalFocusOpen(s) && !g.spotlightActive &&
           !g.spotlightPanelPending;
}

void updateEvolutionTutorialBanner(ariaRoom s, double dt) {
    takeSynergyEvolutionAsk(s);
    if (!evolutionBannerVisible(s)) return;
    double& timer = s.run().guided.evolutionTutorialTimer;
    timer -= dt;
    if (timer > 0) return;
    timer = 0;
    guidedProgressProfile* p = progress(s);
    // Seen is recorded only on expiry, so a run left earlier can show the banner again. Replay
    // playback can run the banner down but does not touch the profile.
    if (p != nullptr && !s.dev().devConsolePerfTest && !ariaBannerTwoSeat(s) && !s.replay().playing())
        p->MarkFirstEvolutionTutorialSeen();
}

// Judges use from what the profile holds, not from tutorial flags. An unknown topic or a missing
// profile gives false.
bool playerAlreadyUsedUpgradeSystem(ariaRoom s, std::string_view topic) {
    guidedProgressProfile* p = progress(s);
    if (p == nullptr) return false;
    if (topic == "tower_skills") {
        for (std::string_view t : skillTowers)
            if (p->UnlockedSkillCount(t) > 0) return true;
        return false;
    }
    if (topic == "hero_skills") {
        for (size_t i = 16; i < std::size(skillTowers); ++i)
            if (p->HeroSkillCount(skillTowers[i]) > 0) return true;
        return false;
    }
    if (topic == "tower_buffs") {
        for (const auto& [id, owned] : p->OwnedStarUpgrades()) {
            if (!owned) continue;
            const data::StarUpgradeDef* d = data::GetStarUpgrade(id);
            if (d != nullptr && d->Path == "tower") return true;
        }
        return false;
    }
    if (topic == "aria_abilities") return p->UnlockedARIAAbilityCount() > 0;
    if (topic == "mastery_perks") {
        const data::MasteryPerkMods m = s.host().saveManager->GetMasteryPerkMods();
        // The multipliers need to exceed their thresholds: a refund of 0.61 does not count as use,
        // while 0.65 does.
        return m.SellRefundMult > 0.61 || m.InterestAccrual || m.RecyclerActive || m.OverwatchActive ||
               m.LastStandActive || m.CritBonus > 0 || m.SynergyBonusMult > 1.01;
    }
    return false;
}

void triggerUpgradeTutorials(ariaRoom s) {
    guidedProgressProfile* p = progress(s);
    if (p == nullptr) return;
    const int64_t level = s.world().levelNum;
    for (const upgradeRow& r : upgradeRows) {
        if (r.level != level) continue;
        // A topic skipped because the player already uses it stays unmarked, so it earns no reward
        // here and does not become pending.
        if (p->HasSeenUpgradeTutorial(r.topic) || playerAlreadyUsedUpgradeSystem(s, r.topic)) return;
        // Marked before paying out, so a second call on the same level stops at the check above.
        // On level 4, the first call adds 3 bonus stars and queues one overlay.
        p->SetUpgradeTutorialSeen(r.topic);
        if (r.crystals > 0) s.host().saveManager->AddCrystals(r.crystals);
        if (r.stars > 0) p->AddBonusStars(r.stars);
        if (r.masteryStars > 0) p->AddBonusMasteryStars(r.masteryStars);
        queueNarrativeOverlay(s, r.overlay);
        return;
    }
}

bool hasPendingUpgradeTutorial(ariaRoom s) { return hasPendingUpgradeTutorial(s.host()); }

// Pending means seen but not yet done, the state a topic enters once its tutorial has been
// triggered.
bool hasPendingUpgradeTutorial(const sceneHostServices& host) {
    auto* p = dynamic_cast<guidedProgressProfile*>(host.saveManager);
    if (p == nullptr) return false;
    for (std::string_view t : upgradeTopics)
        if (p->HasSeenUpgradeTutorial(t) && !p->IsUpgradeTutorialDone(t)) return true;
    return false;
}

}  // namespace hw::gameplay
