#pragma once

// The hub's pages, each owning its state: the tab dispatch hands each its
// frame, and the pages reach the hub through hubServices and stageServices.

#include <cstdint>
#include <ctime>
#include <functional>
#include <utility>

#include "internal/scenes/stageselect/codex/achievements_page.hpp"
#include "internal/scenes/stageselect/play/aria_picker.hpp"
#include "internal/scenes/stageselect/play/daily_page.hpp"
#include "internal/scenes/stageselect/play/endless_page.hpp"
#include "internal/scenes/stageselect/experimental/escalation_page.hpp"
#include "internal/scenes/stageselect/armory/evolution.hpp"
#include "internal/scenes/stageselect/play/gauntlet_page.hpp"
#include "internal/scenes/stageselect/codex/glossary_page.hpp"
#include "internal/scenes/stageselect/armory/heroes_page.hpp"
#include "internal/scenes/stageselect/options/keybinds.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_page.hpp"
#include "internal/scenes/stageselect/experimental/maze_page.hpp"
#include "internal/scenes/stageselect/music/music_page.hpp"
#include "internal/scenes/stageselect/options/options_page.hpp"
#include "internal/scenes/stageselect/codex/replays_page.hpp"
#include "internal/scenes/stageselect/rogue/rogue_page.hpp"
#include "internal/scenes/stageselect/armory/skills_page.hpp"
#include "internal/scenes/stageselect/codex/stats_page.hpp"
#include "internal/scenes/stageselect/experimental/synesthesia_page.hpp"
#include "internal/scenes/stageselect/armory/towers_page.hpp"
#include "internal/scenes/stageselect/codex/training_page.hpp"
#include "internal/scenes/stageselect/codex/transmissions_page.hpp"
#include "internal/scenes/stageselect/armory/tutorial_guide.hpp"
#include "internal/scenes/stageselect/armory/upgrades_page.hpp"

namespace drovik {
class Image;
}

namespace hw::game {
struct MCPUIState;
}

namespace hw::stageselect {

class hubServices;
class tutorialHost;

struct hubPages {
    explicit hubPages(lobbyPage::seatProfiles saved) : lobbyTab(std::move(saved)) {}

    // Today's trial, from the clock once a tick.
    void refreshDailyConfig();

    // The UPGRADES pages at the hub's entry: the ARIA slot clean-up, the
    // tutorial queue and the evolution rewards, after the achievement badge.
    void enterUpgrades(hubServices& hub, tutorialHost& host);
    // The ARIA picker and the evolution view are full-screen modal pages.
    bool modalOpen() const { return ariaPicker.isOpen() || evolution.isOpen(); }
    // A tick of the modal pages and of the EVOLUTIONS control at the foot of
    // the TOWERS preview's synergies box; true when one took it. Tab 20 has
    // no page of its own: it is the evolution view's overview.
    bool updateModals(hubServices& hub, tutorialHost& host);
    evolutionPage::entry evolutionEntry(hubServices& hub, tutorialHost& host);
    // The UPGRADES section, the ARIA picker or the evolution view in the UI report.
    void reportUpgrades(hubServices& hub, tutorialHost& host, game::MCPUIState& s);

    gauntletPage gauntletTab;
    dailyPage dailyTab;
    // Today's date for DAILY (tests fix it); empty is the local date.
    std::function<std::tm()> dailyClock;
    endlessPage endlessTab;
    trainingPage trainingTab;
    glossaryPage glossaryTab;
    replaysPage replaysTab;
    statsPage statsTab;
    roguePage rogueTab;
    achievementsPage achievementsTab;
    transmissionsPage transmissionsTab;
    // ARIA's portrait a page asks the overlay pass for this frame.
    struct portraitRequest {
        bool visible = false;
        int64_t emotion = 0;
        double x = 0, y = 0;
        // In the overlay pass; the phone's ARIA tab shows her portrait in its own page.
        static bool drawnOn(Tab active);
        void draw(drovik::Image* dst, double time, Tab active) const;
    } portrait;
    musicPage musicTab;
    // The upgrades with their tutorials, the first visit's guidance and the
    // two full-screen modal pages.
    upgradesPage upgradesTab;
    upgradeTutorialGuide tutorial;
    firstVisitGuide firstVisit;
    ariaPickerPage ariaPicker;
    evolutionPage evolution;
    escalationPage escalationTab;
    mazePage mazeTab;
    synesthesiaPage synesthesiaTab;
    bindingsPanel bindingsTab;
    lobbyPage lobbyTab;
    optionsPage optionsTab;
    // The skill tree panel, and the TOWERS and HEROES pages.
    skillsPage skillsTab;
    heroesPage heroesTab;
    towersPage towersTab;
};

}  // namespace hw::stageselect
