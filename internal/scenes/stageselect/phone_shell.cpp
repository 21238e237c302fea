// The phone shell around the pages: the layout watch that puts the hub back
// into a consistent state after a resize, the bottom navigation with its More
// popup, the header band, and which tabs show as declarative pages.

#include <algorithm>
#include <charconv>

#include "internal/render/shapes/catalogue.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone_overlay.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

// ---- The layout watch ----

void Scene::refreshPhoneLayout() {
    bool compact = stageSelectUsesPhoneLayout();
    const auto& l = game::Layout();
    const auto seen = phoneLayout.at(compact);
    if (seen.changed) {
        // The targets have just moved under any gesture in progress, so tracking and dragging stop
        // here. Positions and velocity measured in the old layout would otherwise act on the new
        // one.
        lists.tapTracking = false, lists.tapMoved = true;
        phoneStageDetailTab.closeChooser();
        lists.dragging = false, lists.velocity = 0;
        phoneDetailScroll = 0;
        armoryOverlays.layoutChanged();
        // Entering the compact layout on the stages tab turns the current selection into an open
        // preview. A challenge takes precedence over a stage: on sub-tab 0 with stage 4 selected,
        // the stage preview opens if challengeID is empty, otherwise the challenge preview does.
        if (seen.enteredCompact && !topLevelGridVisible() && activeTab == TabStages) {
            phoneStagePreviewOpen = stagesSubTab == 0 && campaign.challengeID.empty() && campaign.selected >= 0;
            phoneChallengePreviewOpen = !campaign.challengeID.empty();
            phoneGauntletPreviewOpen = stagesSubTab == 1;
        }
    }
    if (compact || seen.changed) {
        // The compact layout reserves 40 below the safe inset and the others 20, so an inset of 30
        // puts the content at 70 or 50. listTop is derived from contentTop and has to be set after
        // it.
        contentTop = double(l.SafeInsetTop) + (compact ? 40 : 20);
        listTop = contentTop + groupSubTabBarHeight(activeGroup());
    }
}

// Returns true while the hub should ignore input after a layout change. The wait ends once the
// button is neither down nor just released, but that frame still returns true, so the release of
// an old press can't act on the new layout.
bool Scene::syncPhoneLayout() {
    refreshPhoneLayout();
    if (!phoneLayout.awaitingRelease()) return false;
    if (!in->LeftDown() && !in->LeftJustReleased()) phoneLayout.released();
    return true;
}

// ---- Which tabs are pages ----

bool Scene::phoneModesPageActive() const {
    if (topLevelGridVisible()) return false;
    // This tab is decided before the screen class test because it follows the phone layout check
    // instead. The tabs below need the phone class itself.
    if (activeTab == TabEscalation) return stageSelectUsesPhoneLayout();
    if (game::Layout().screenClass != game::ScreenClassPhone) return false;
    switch (activeTab) {
    case TabStages: return stagesSubTab == 1;
    case TabDaily:
    case TabCustom:
    case TabMultiplayer:
    case TabMaze:
    case TabSynesthesia:
    case TabEndless: return true;
    default: return false;
    }
}

bool Scene::phoneModesModalOpen() const {
    // The phone CUSTOM page has no deletion question in this build.
    return false;
}

// Tells whether a mode page covers the bottom bar. The daily page does so whenever it is active,
// most others only while a detail or preview is open.
bool Scene::phoneModesFocused() const {
    if (!phoneModesPageActive()) return false;
    auto detail = [this](Tab t) { return phoneModeTabs.detailOpen(t); };
    switch (activeTab) {
    case TabStages: return phoneGauntletPreviewOpen;
    case TabDaily: return true;
    case TabCustom: return detail(TabCustom) || phoneModesModalOpen();
    // These pages say themselves whether they cover the bar.
    case TabSynesthesia: return phoneModeTabs.synesthesiaFocused();
    case TabMultiplayer: return phoneMultiplayerTab.focused();
    case TabMaze:
    case TabEscalation:
    case TabEndless: return detail(activeTab);
    default: return false;
    }
}

bool Scene::phoneModernPageActive() const {
    if (topLevelGridVisible()) return false;
    // The glossary and upgrade grids replace their tabs' pages, so they are ruled out before any
    // tab is accepted.
    if ((activeTab == TabGlossary && glossaryGridMode) || (activeTab == TabUpgrades && upgradeGridMode)) return false;
    if (phoneModesPageActive()) return true;
    if (game::Layout().screenClass != game::ScreenClassPhone) return false;
    switch (activeTab) {
    case TabGlossary:
    case TabARIA:
    case TabAchievements:
    case TabRogue:
    case TabStats:
    case TabReplays:
    case TabTraining: return true;
    default: return false;
    }
}

// drawPhoneChrome leaves out the header and the bar when this is true. Each source is asked only
// on its own page, since a sub-view flag may still be set while another tab is showing.
bool Scene::phoneFocusedPageOpen() const {
    if (!phoneModernPageActive() || topLevelGridVisible()) return false;
    if (activeTab == TabRogue && game::IsPhone() && phoneRogueTab.pageOpen()) return true;
    if (phoneCodexPageActive() && phoneCodexSubViewOpen()) return true;
    return phoneModesFocused();
}

// ---- The mode page runner ----

phonePageState& Scene::phoneModePageState(std::string_view page) {
    // The lookup uses the view directly and builds a string only on a miss. A page seen for the
    // first time starts with a default state.
    auto it = phoneModes.pages.find(page);
    if (it == phoneModes.pages.end()) it = phoneModes.pages.emplace(std::string(page), phonePageState{}).first;
    return it->second;
}

void Scene::phoneModeBack() {
    // Back undoes one layer per call: first the gauntlet preview, then a mode detail, and only
    // then the page itself, returning to its grid. The cancel is claimed up front so that this
    // holds on every path.
    cancelClaimedThisFrame = true;
    if (activeTab == TabStages && phoneGauntletPreviewOpen) {
        phoneGauntletPreviewOpen = false;
        return;
    }
    if (phoneModeTabs.closeDetail(activeTab)) return;
    // Reached only when the page is really being left, so closing a detail doesn't disarm the
    // daily tab.
    dailyTab.setArmed(false);
    if (activeGroup() == GroupExperimental) {
        experimentalGridDrillOut();
    } else {
        playGridDrillOut();
    }
}

const phonePageLayout& Scene::measurePhonePage(const phonePageSpec& spec, const phonePageState& state) {
    return phoneRunner.measure(spec, state);
}

std::string Scene::updatePhonePage(phonePageState& state, const phonePageLayout& layout) {
    return phoneRunner.update(pageHub(), state, layout);
}

void Scene::drawPhonePage(drovik::Image* dst, const phonePageLayout& layout) {
    phoneRunner.draw(pageHub(), dst, layout);
}

// The page key selects the stored state, so it has to be the key used by the update. A different
// key would measure the page with another page's state.
void Scene::drawPhoneModePage(drovik::Image* dst, std::string_view page, const phonePageSpec& spec) {
    drawPhonePage(dst, measurePhonePage(spec, phoneModePageState(page)));
}

// ---- The codex page ----

namespace {

bool isCodexTab(Tab t) {
    return t == TabGlossary || t == TabARIA || t == TabAchievements || t == TabStats || t == TabReplays;
}

}  // namespace

bool Scene::phoneCodexPageActive() const {
    if (game::Layout().screenClass != game::ScreenClassPhone || topLevelGridVisible()) return false;
    if (!isCodexTab(activeTab)) return false;
    return !(activeTab == TabGlossary && glossaryGridMode);
}

// Checks neither the screen class nor the top-level grid, so callers that depend on those ask
// phoneCodexPageActive() first, as phoneFocusedPageOpen does.
bool Scene::phoneCodexSubViewOpen() const {
    if (activeTab == TabGlossary && glossaryGridMode) return false;
    return phoneCodexTab.subViewOpen(activeTab);
}

void Scene::updatePhoneCodexTab() { phoneCodexTab.update(pageHub()); }

void Scene::drawPhoneCodexTab(drovik::Image* dst) {
    portraitVisible = false;
    phoneCodexTab.draw(pageHub(), dst);
}

void Scene::clearPhoneCodexCache() { phoneCodexTab.clearCache(); }

phonePageDrawer Scene::phoneCodexTowerIcon(std::string_view tower) { return phoneCodexTab.towerIcon(pageHub(), tower); }

// ---- The codex detail overlays ----

UIRect Scene::phoneCodexDetailPanel() const { return phoneCodexOverlayPanel(phoneContentPanelBounds()); }

bool Scene::phoneCodexDetailTapCloses(double x, double y) const {
    return phoneCodexOverlayTapCloses(phoneContentPanelBounds(), x, y);
}

void Scene::drawPhoneAchievementDetail(drovik::Image* dst) { drawPhoneAchievementOverlay(dst, pageHub(), achievementsTab); }

void Scene::drawPhoneTransmissionDetail(drovik::Image* dst) {
    drawPhoneTransmissionOverlay(dst, pageHub(), transmissionsTab);
}

// ---- The mode pages ----

void Scene::updatePhoneDaily() { phoneDailyTab.update(pageHub(), stages()); }
void Scene::drawPhoneDaily(drovik::Image* dst) { phoneDailyTab.draw(dst, pageHub(), stages()); }
void Scene::updatePhoneModeTab(Tab t) { phoneModeTabs.update(t, pageHub(), stages()); }
void Scene::drawPhoneModeTab(drovik::Image* dst, Tab t) { phoneModeTabs.draw(t, dst, pageHub(), stages()); }
void Scene::activatePhoneModeTab(Tab t, std::string_view id) { phoneModeTabs.activate(t, pageHub(), stages(), id); }
phoneModePages::described Scene::phoneModeTabSpec(Tab t) { return phoneModeTabs.spec(t, pageHub(), stages()); }

std::string_view Scene::phoneMultiplayerStep() { return phoneMultiplayerStepName(phoneMultiplayerTab.step()); }
phoneMultiplayerPage::described Scene::phoneMultiplayerSpec() { return phoneMultiplayerTab.spec(pageHub()); }
void Scene::activatePhoneMultiplayer(std::string_view id) { phoneMultiplayerTab.activate(pageHub(), id); }
void Scene::updatePhoneMultiplayer() { phoneMultiplayerTab.update(pageHub()); }
void Scene::drawPhoneMultiplayer(drovik::Image* dst) { phoneMultiplayerTab.draw(dst, pageHub()); }

void Scene::updatePhoneRogueTab() { phoneRogueTab.update(pageHub()); }
void Scene::drawPhoneRogueTab(drovik::Image* dst) { phoneRogueTab.draw(dst, pageHub()); }
const phonePageSpec& Scene::phoneRogueSpec() { return phoneRogueTab.spec(pageHub()); }
void Scene::activatePhoneRogue(std::string_view id) { phoneRogueTab.activate(pageHub(), id); }

void Scene::drawPhoneChrome(drovik::Image* dst) {
    bool focused = phoneFocusedPageOpen();
    // The preview flag alone isn't enough: with 10 levels, a selection of -1 or 10 counts as no
    // open stage, and the chrome is drawn as usual.
    bool stageOpen = phoneStagePreviewOpen && campaign.selected >= 0 && campaign.selected < int(campaign.levels.size());
    bool list = phoneStageListShown();
    if (list && !stageOpen && !focused) {
        phoneStagesTab.drawHeader(dst, pageHub(), stages());
    } else if (!phoneModernPageActive() && !focused && !phoneStageDetailActive()) {
        phoneHeader.draw(pageHub(), dst);
    }
    if (stageOpen || focused) return;
    // Controls under a modal or the open act chooser must not react to the pointer. The previous
    // setting is kept and put back once the bar and popup are drawn.
    bool before = ui::SetHoverInteractionsSuppressed(stageSelectModalFocusOpen() || (list && phoneStagesTab.actOpen()));
    const bool bareList = activeTab == TabStages && stagesSubTab == 0 && !topLevelGridVisible() &&
                          !phoneStagePreviewOpen && !phoneChallengePreviewOpen && !phoneGauntletPreviewOpen;
    phoneNav.draw(pageHub(), dst, bareList);
    phoneNav.drawMore(pageHub(), dst);
    ui::SetHoverInteractionsSuppressed(before);
    // Drawn last so that it lies over the bar and popup, and after the hover setting is restored
    // so that the suppression above doesn't apply to it.
    if (list) phoneStagesTab.drawActChooser(dst, pageHub(), stages());
}

}  // namespace hw::stageselect
