#pragma once

// The hub's phone layout family: the layout watch, the header band, the
// bottom navigation with its More popup, the page engine and the mode
// pages' state, the campaign list and the stage overlays, and the phone
// pages that stand in for the desktop ones. It reaches the hub only through
// the hub's services and the desktop pages it is built on.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "internal/scenes/stageselect/phone/armory_phone.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/phone/phone_chrome.hpp"
#include "internal/scenes/stageselect/phone/phone_codex.hpp"
#include "internal/scenes/stageselect/phone/phone_daily.hpp"
#include "internal/scenes/stageselect/phone/phone_mode_pages.hpp"
#include "internal/scenes/stageselect/phone/phone_multiplayer_page.hpp"
#include "internal/scenes/stageselect/phone/phone_nav.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"
#include "internal/scenes/stageselect/phone/phone_rogue.hpp"
#include "internal/scenes/stageselect/phone/phone_runner.hpp"
#include "internal/scenes/stageselect/phone/phone_skills.hpp"
#include "internal/scenes/stageselect/phone/phone_stage_overlays.hpp"
#include "internal/scenes/stageselect/phone/phone_stages.hpp"

namespace hw::stageselect {

class hubServices;
class stageServices;

// The desktop pages the phone pages are drawn over or read.
struct phoneShellPages {
    dailyPage& daily;
    std::function<std::tm()>& dailyClock;
    roguePage& rogue;
    lobbyPage& lobby;
    mazePage& maze;
    synesthesiaPage& synesthesia;
    gauntletPage& gauntlet;
    endlessPage& endless;
    escalationPage& escalation;
    glossaryPage& glossary;
    transmissionsPage& transmissions;
    achievementsPage& achievements;
    replaysPage& replays;
    evolutionPage& evolution;
    skillsPage& skills;
    towersPage& towers;
    heroesPage& heroes;
};

class phoneShell {
public:
    phoneShell(hubServices& hub, stageServices& stages, const phoneShellPages& p);

    // The layout watch: a change puts the pages back into a consistent
    // state; true when the layout changed. Then, after a change, whether
    // the pages still wait for every pointer to be up (held: one is down or
    // just came up).
    bool watchLayout(bool compact);
    bool awaitingRelease(bool held);

    // Which tabs show as pages, and which of them cover the chrome.
    bool modesPageActive() const;
    bool modesFocused() const;
    // The CUSTOM tab's deletion question is open.
    bool modesModalOpen() const;
    bool modernPageActive() const;
    bool focusedPageOpen() const;
    bool codexPageActive() const;
    bool codexSubViewOpen() const;
    // A stage, challenge, gauntlet or codex detail covers the page.
    bool detailFocusOpen() const;

    // The modal layers' input before the page's: the armory overlays, the
    // act chooser and the stage overlays. codex: the codex detail overlays
    // are open and the hub runs their input.
    enum class modal { none, took, codex };
    modal modalInput();

    // The campaign list: its tab is showing, and it is the view (no grid and
    // no overlay over it); its input when it is.
    bool stageListActive() const;
    bool stageListShown() const;
    bool stageListInput();
    // True when the overlays or the list took this frame's input.
    bool stagesInput() { return overlays.input(hub, stages) || stageListInput(); }

    // The mode pages' engine: a page's scroll and focus by its key, one
    // measured page per frame, and the way back out of a mode page.
    phonePageState& modePageState(std::string_view page);
    const phonePageLayout& measure(const phonePageSpec& spec, const phonePageState& state);
    std::string update(phonePageState& state, const phonePageLayout& layout);
    void draw(drovik::Image* dst, const phonePageLayout& layout);
    void modeBack();

    // The codex page in place of a codex tab's; the ARIA portrait is asked
    // for afresh.
    void drawCodex(drovik::Image* dst);

    // The header band, the bottom navigation and the More popup.
    void drawChrome(drovik::Image* dst);

    phoneLayoutWatch& layout() { return layoutWatch; }
    phoneNavBar& nav() { return navBar; }
    phoneStageList& stageList() { return stageListPage; }
    phoneStageOverlays& stageOverlays() { return overlays; }
    phoneCodexPage& codex() { return codexTab; }
    phoneSkillsPage& skills() { return skillsTab; }
    phoneArmoryOverlays& armory() { return armoryOverlays; }
    phoneDailyPage& daily() { return dailyTab; }
    phoneRoguePages& rogue() { return rogueTab; }
    phoneMultiplayerPage& multiplayer() { return multiplayerTab; }
    phoneModePages& modes() { return modeTabs; }

private:
    hubServices& hub;
    stageServices& stages;
    dailyPage& desktopDaily;
    achievementsPage& achievements;
    transmissionsPage& transmissions;

    phoneLayoutWatch layoutWatch;
    phoneHeaderBand header;
    phoneNavBar navBar;
    phonePageRunner runner;
    phoneModesState modeStates;
    phoneStageList stageListPage{layoutWatch};
    phoneStageOverlays overlays;
    phoneCodexPage codexTab;
    phoneSkillsPage skillsTab;
    phoneArmoryOverlays armoryOverlays;
    phoneDailyPage dailyTab;
    phoneRoguePages rogueTab;
    phoneMultiplayerPage multiplayerTab;
    phoneModePages modeTabs;
};

}  // namespace hw::stageselect
