/*
 * Joins the hub scene to its pages. One adapter object, built on first use and handed to every
 * page call here, turns a page's request into a read or change of the scene's own input, list
 * scrolling, navigation, grids, saves and phone shell. Pages therefore share a single scroll, drag
 * and tap state instead of keeping their own. For the codex tabs, the update and draw methods
 * choose between the phone page and the tab's own page by the same test, and an open detail
 * overlay takes the tick before the page beneath it.
 */
#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/synergies.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/icons.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_overlay.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/scenes/stageselect/codex/stats_page.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/scenes/stageselect/hub_pages.hpp"

namespace hw::stageselect {

// Every group with a page that can be locked has a landing grid to fall
// back to.
void Scene::leaveLockedPage() {
    // Nothing is checked while a top-level grid is up, since no page is showing then, nor without
    // a save manager.
    if (saveManager == nullptr || topLevelGridVisible()) return;
    // The stages tab is gated per sub-tab, so its sub index goes along; for the other tabs -1
    // stands for no sub-tab.
    if (gates.unlocked(nav.tab(), nav.tab() == TabStages ? nav.stagesSub() : -1)) return;
    switch (nav.group()) {
    case GroupPlay: grids.show(landing::play); break;
    case GroupArsenal: grids.show(landing::armory); break;
    case GroupExperimental: grids.show(landing::experimental); break;
    default: break;
    }
}

// What the pages of their own ask of the hub, and the tabs that hand the
// frame to such a page.
class Scene::pageServices final : public hubServices {
public:
    // Keeps a reference, not a copy, so each call sees the scene as it is at that moment. The
    // scene owns this object through pageHubStore, and the reference stays valid as long as the
    // object does.
    explicit pageServices(Scene& s) : s(s) {}
    double wheelY() override { return s.in->WheelY(); }
    std::pair<double, double> cursor() override { return s.in->CursorRef(); }
    void setToastRoom(const ui::ToastAnchor& at) override { s.toastRoom = at; }
    bool leftDown() override { return s.in != nullptr && s.in->LeftDown(); }
    bool leftJustPressed() override { return s.in->LeftJustPressed(); }
    bool keyJustPressed(int key) override { return s.in->KeyJustPressed(key); }
    bool padCursorShown() override { return s.padCursorActive(); }
    // Asks for both the pad's own Confirm and a fresh press of the confirm action. An action press
    // without the pad's Confirm is no tap, and neither is a Confirm that is held on after its
    // first press.
    bool padConfirmIsTap() override {
        return s.gamepad != nullptr && s.gamepad->Connected && s.gamepad->CursorActive && s.gamepad->Confirm &&
               justPressed(ActionConfirm);
    }
    bool justPressed(int action) override { return s.actions != nullptr && s.actions->JustPressed(action); }
    // The right stick scrolls only while the pad's cursor is active; otherwise the page reads 0
    // and stays where it is.
    double padScrollY() override {
        return s.gamepad != nullptr && s.gamepad->Connected && s.gamepad->CursorActive ? s.gamepad->RightY : 0;
    }
    std::pair<double, double> padCursor() override {
        if (s.gamepad == nullptr) return {0, 0};
        return {s.gamepad->CursorX, s.gamepad->CursorY};
    }
    // The null and connection test comes first in both halves, so the pad's fields are not read
    // when there is no pad, and both directions read false.
    std::pair<bool, bool> padUpDown() override {
        const bool on = s.gamepad != nullptr && s.gamepad->Connected;
        return {on && s.gamepad->DPadUp, on && s.gamepad->DPadDown};
    }
    // The page keeps its own offset, while the drag itself runs in the scene's one list state.
    // That is why stopScrolling, endDrag and cancelPress also end a drag begun here.
    bool dragScroll(double& offset, double max, double left, double top, double right, double bottom) override {
        return s.lists.drag(*s.in, offset, max, left, top, right, bottom);
    }
    // Unlike pageTap, the tap is asked for in the overlay's name and is not offered to the hub's
    // tab controls, so an overlay gets it even above one of them.
    tap overlayTap(const void* owner) override {
        const auto t = s.justTapped(owner);
        return {t.x, t.y, t.happened};
    }
    void takePointer(const void* owner) override { ui::TakePointerModal(s.pointer, owner); }
    ui::PointerClaims* pointerClaims() override { return s.pointer; }
    void claimCancel() override { s.nav.claimCancel(); }
    bool controlsTake(int x, int y) override { return s.handleTabClick(double(x), double(y)); }
    void showTab(Tab tab, std::string_view label) override { s.activateSubTabInternal(tab, -1, label, false); }
    // An input source that can't supply typed text fails the cast, and the caller's buffer is left
    // as it was.
    void typedText(std::vector<char32_t>& out) override {
        if (auto* typed = dynamic_cast<typedTextSource*>(s.in)) typed->AppendInputChars(out);
    }
    void reenter() override { s.OnEnter(); }
    input::Actions* liveActions() override { return s.bindActions; }
    input::Gamepad* gamepad() override { return s.gamepad; }
    // The hub's controls get the tap first. One they take comes back as not happened with the last
    // field set, so a page can tell it from a tick without a tap and must not act on it as well.
    tap pageTap() override {
        const auto t = s.justTapped();
        if (!t.happened) return {};
        if (s.handleTabClick(t.x, t.y)) return {0, 0, false, true};
        return {t.x, t.y, true};
    }
    game::UIRect contentPanel() override {
        const double x = desktopContentMargin();
        // The width runs from the left margin to 20 short of the screen's right edge, or 16 on a
        // tablet. With a screen 1280 wide and a margin of 200 that gives 1060, or 1064 on a
        // tablet.
        return {x, s.contentTop, screenW() - x - (isTablet() ? 16 : 20), s.getLevelListHeight()};
    }
    game::UIRect phonePanel() override { return phoneContentPanel(s.listTop, s.getLevelListHeight()); }
    double footerHeight() override { return hubFooterHeight(s.footerText()); }
    double listTop() override { return s.listTop; }
    double& listScroll() override { return s.lists.offset; }
    void stopListFling() override { s.lists.velocity = 0; }
    double listFling() override { return s.lists.velocity; }
    // The distance of the list from where the drag began, whichever way it went: from offset 120
    // to 90 reads 30. Without a drag in progress it is 0.
    double listDragTravel() override {
        return s.lists.dragging ? std::abs(s.lists.offset - s.lists.dragStartOffset) : 0;
    }
    void endDrag() override { s.lists.dragging = false, s.lists.velocity = 0; }
    void scrollListByWheelAndStick() override { s.scrollListByWheelAndStick(); }
    double listScrollLimit() override { return s.getMaxScroll(); }
    void clampListScroll() override { s.clampScroll(); }
    // Both panes come from the same computation, so a page must pass the same listWidth here and
    // to listPane for the two to fit together.
    game::UIRect previewPane(double listWidth) override { return s.computeDesktopTwoPaneLayout(listWidth).preview; }
    game::UIRect listPane(double listWidth) override { return s.computeDesktopTwoPaneLayout(listWidth).list; }
    int stickNavStep() override { return s.actions != nullptr ? s.leftStickNavStep() : 0; }
    int stickNavStepX() override { return s.actions != nullptr ? s.leftStickNavStepX() : 0; }
    double clock() override { return s.time; }
    SaveManager* save() override { return s.saveManager; }
    // Synergies are asked of the save manager itself, the other kinds through an interface it may
    // not implement. Without a save, or without that interface, the entry counts as undiscovered.
    // Any kind that is neither synergy nor enemy is looked up as a corruption.
    bool discovered(codexFind kind, std::string_view id) override {
        if (kind == codexFind::synergy) return s.saveManager != nullptr && s.saveManager->IsSynergySeen(id);
        auto* seen = dynamic_cast<codexSeenReader*>(s.saveManager);
        if (seen == nullptr) return false;
        return kind == codexFind::enemy ? seen->IsEnemySeen(id) : seen->IsCorruptionSeen(id);
    }
    std::optional<uint64_t> presentationRevision() override { return s.gates.revision(); }
    LevelSetter* encounter() override { return s.gameplayScene; }
    void enterEncounter() override { s.game->SetScene(game::SceneGameplay); }
    // False means there is no viewer and the scene hasn't changed. Otherwise the recording is
    // moved into the viewer before the switch, so the viewer has it when its scene starts, and
    // returnToReplays is set for the way back.
    bool watchVersus(std::vector<uint8_t> recording) override {
        if (s.versusViewer == nullptr) return false;
        s.versusViewer->SetReplayData(std::move(recording));
        s.returnToReplays = true;
        s.game->SetScene(s.versusViewerScene);
        return true;
    }
    // There is one portrait slot: a new request replaces the last one, and it stays visible until
    // dropPortrait clears it.
    void requestPortrait(int64_t emotion, double x, double y) override { s.pages->portrait = {true, emotion, x, y}; }
    achievementBook* achievements() override { return s.achBook; }
    // Null when there is no achievement manager or when it doesn't take upgrade achievements, so
    // callers must check the result.
    upgradeAchievementSink* upgradeAchievements() override {
        return dynamic_cast<upgradeAchievementSink*>(s.achievementMgr);
    }
    void openAriaPicker(int slot) override { s.pages->ariaPicker.open(*this, slot); }
    void showUpgradeNotice(std::string text) override { s.pages->upgradesTab.showEquipNotice(std::move(text)); }
    bool startLesson(int index) override { return s.pages->trainingTab.startLesson(*this, index); }
    void openEvolutionNotice(std::string notice) override { s.pages->evolution.open(*this, "", "", std::move(notice)); }
    void clearTutorialSpotlight() override { s.pages->tutorial.spotlight().Clear(); }
    // Does nothing on any other tab, so a late call can't pull the player off a page opened since.
    // From the evolution tab it goes to the towers tab with the armory grid shown over it.
    void leaveEvolutionTab() override {
        if (s.nav.tab() == TabEvolution) s.nav.jump(TabTowers), s.grids.setShown(landing::armory, true);
    }
    void starUpgradeBought(std::string_view id) override { s.pages->tutorial.starUpgradeBought(id); }
    void masteryPerkBought(std::string_view id) override {
        s.pages->tutorial.purchased(upgradeTutorialKind::masteryPerks, id);
    }
    // True when the tutorial points at this very hero, or when the hero skills tutorial runs
    // without naming a target, in which case every hero is lit.
    bool tutorialLightsHeroSkills(std::string_view hero) override {
        std::string_view hl = tutorialHighlightTower();
        return hl == hero || (hl.empty() && s.pages->tutorial.runs(upgradeTutorialKind::heroSkills));
    }
    double tutorialPulse() override { return s.pages->tutorial.pulse(); }
    std::string_view tutorialHighlightTower() override {
        return s.pages->tutorial.highlightTower(*this, s.tutorialPages());
    }
    const towerSkillsView& towerSkills(std::string_view tower) override { return s.pages->skillsTab.of(*this, tower); }
    void openSkills(std::string_view tower) override { s.pages->skillsTab.open(tower); }
    bool skillsOpen() override { return s.pages->skillsTab.isOpen(); }
    std::string_view tutorialTargetSkill() override { return s.pages->tutorial.targetSkill(*this, s.tutorialPages()); }
    void tutorialTargetBought() override { s.pages->tutorial.targetBought(); }
    void openTowerOverlay() override {
        s.phone().armory().openTower();
        s.phone().stageOverlays().reset(*this);
    }
    void openHeroOverlay() override { s.phone().armory().openHero(); }
    void refreshFooter() override { s.chrome.footer().refresh(); }
    void startChallenge(std::string_view id) override { s.startChallenge(id); }
    void returnToSelectedLevel() override { s.returnToLevel = s.campaign.selected; }
    RogueRunChecker* rogueRun() override { return s.rogueRunChecker; }
    void enterRogueRun() override {
        if (s.game != nullptr) s.game->SetScene(game::SceneRogue);
    }
    void startLevel(int64_t level, int64_t mode) override { s.startLevel(level, mode); }
    void startLevelWithDifficulty(int64_t level, int64_t mode, int64_t difficulty) override {
        s.startLevelWithDifficulty(level, mode, difficulty);
    }
    versusBotMatchSetter* versusTrainer() override { return s.versusTrainer; }
    void enterVersusTraining() override { s.game->SetScene(s.versusTrainerScene); }
    void playSound(int64_t sound) override { s.playSound(sound); }
    void drawActionButton(drovik::Image* dst, std::string_view label, RGBA fill, const game::UIRect& r, RGBA accent,
                          RGBA labelColor, bool disabled) override {
        drawPhoneActionButton(dst, *this, label, fill, r, accent, labelColor, disabled);
    }
    AudioManager* audio() override { return s.audioManager; }
    void drawAudioWaveform(drovik::Image* dst, double x, double y, double w, double h) override {
        s.chrome.drawWaveformIn(dst, s.audioManager, s.time, x, y, w, h);
    }
    std::optional<uint64_t> phonePageRevision() override { return s.gates.revision(); }
    // The state is looked up by page name, so each name keeps its own. The layout is measured
    // first because update works on it. The returned pointer is to that same layout, which the
    // caller borrows and doesn't own.
    std::pair<std::string, const phonePageLayout*> runPhonePage(std::string_view page,
                                                                 const phonePageSpec& spec) override {
        auto& state = s.phone().modePageState(page);
        const auto& l = s.phone().measure(spec, state);
        return {s.phone().update(state, l), &l};
    }
    // Measures again instead of reusing the layout from runPhonePage, so a draw matches the spec
    // it is given even when no update came before it.
    void drawPhonePage(drovik::Image* dst, std::string_view page, const phonePageSpec& spec) override {
        s.phone().draw(dst, s.phone().measure(spec, s.phone().modePageState(page)));
    }
    void phonePageBack() override { s.phone().modeBack(); }
    std::pair<std::string, const phonePageLayout*> runPhonePage(phonePageState& state,
                                                                 const phonePageSpec& spec) override {
        const auto& l = s.phone().measure(spec, state);
        return {s.phone().update(state, l), &l};
    }
    void drawPhonePage(drovik::Image* dst, const phonePageState& state, const phonePageSpec& spec) override {
        s.phone().draw(dst, s.phone().measure(spec, state));
    }
    void stopScrolling() override { s.lists.dragging = false, s.lists.velocity = 0; }
    // Marks the press as moved as well as untracked, so what is left of it doesn't count as a tap.
    void forgetTap() override { s.lists.tapTracking = false, s.lists.tapMoved = true; }
    void back() override { s.triggerBackButton(); }
    phonePageDrawer towerIcon(std::string_view tower) override {
        return s.phone().codex().towerIcon(s.pageHub(), tower);
    }
    Tab activeTab() override { return s.nav.tab(); }
    TabGroup activeGroup() override { return s.nav.group(); }
    void openGroup(TabGroup group) override { s.activateSidebarGroup(group); }
    bool backShown() override { return s.needsBackButton(); }
    bool chromeCovered() override { return s.stageSelectModalFocusOpen() || s.phone().focusedPageOpen(); }
    bool phonePageShown() override { return s.phone().modernPageActive(); }
    // Goes further than stopScrolling: the press's start and last positions are also set back to
    // -1, leaving no old position for a later drag to be measured from.
    void cancelPress() override {
        s.lists.dragging = false, s.lists.velocity = 0, s.lists.dragStartY = s.lists.lastMouseY = -1;
    }
    int stagesSubTab() override { return s.nav.stagesSub(); }
    bool landingGridShown() override { return s.topLevelGridVisible(); }
    bool customDeleteAsked() override { return s.customTab.asking(); }
    bool sectionGridShown() override {
        return (s.nav.tab() == TabGlossary && s.grids.shown(landing::glossary)) ||
               (s.nav.tab() == TabUpgrades && s.grids.shown(landing::upgrade));
    }
    // Every group other than the experimental one drills out to the play grid.
    void modeGridDrillOut() override {
        s.grids.drillOut(s.nav.group() == GroupExperimental ? landing::experimental : landing::play, s.pageHub());
    }
    void dropPortrait() override { s.pages->portrait.visible = false; }
    bool modeOpen(Tab tab, int sub) override { return s.gates.unlocked(tab, sub); }
    void openPage(Tab tab, int sub, bool silent) override { s.activateSubTabInternal(tab, sub, "", silent); }
    double tabFade() override { return s.nav.fade(); }
    void restartTabFade() override { s.nav.restartFade(); }
    bool campaignCardLit() override { return s.pages->firstVisit.campaignCardLit(); }
    // Opening the card also puts the campaign's selection back to 0, so an earlier choice doesn't
    // carry over.
    void campaignCardOpened() override {
        s.pages->firstVisit.campaignOpened();
        s.campaign.selected = 0;
    }

private:
    Scene& s;
};

// The codex pages' tick and frame: the phone codex page in their place, else
// the page's own, after the input of the phone's detail overlay (when it has
// one) and under its drawing.
void Scene::updateCodexTab(Tab t) {
    // The glossary goes by the screen class alone, the other tabs by what the phone shell reports.
    // drawCodexTab must keep the same test, or one page would take the input while another is on
    // screen.
    if (t == TabGlossary ? game::Layout().screenClass == game::ScreenClassPhone : phone().codexPageActive()) {
        phone().codex().update(pageHub());
        return;
    }
    auto& p = *pages;
    switch (t) {
    case TabGlossary: p.glossaryTab.update(pageHub()); break;
    case TabStats:
        p.statsTab.update(pageHub());
        // The stats page leaves its taps to the caller, so the tap is passed on to the hub's
        // controls here.
        if (auto tp = justTapped(); tp.happened) handleTabClick(tp.x, tp.y);
        break;
    case TabReplays: p.replaysTab.update(pageHub()); break;
    case TabARIA:
        // Returns whether or not the overlay closes, so the tap that closes it can't also hit the
        // list underneath in the same tick.
        if (p.transmissionsTab.detailOpen()) {
            if (codexDetailCloses()) p.transmissionsTab.closeDetail();
            return;
        }
        p.transmissionsTab.update(pageHub());
        break;
    case TabAchievements:
        if (p.achievementsTab.detailOpen()) {
            if (codexDetailCloses()) p.achievementsTab.closeDetail();
            return;
        }
        p.achievementsTab.update(pageHub());
        break;
    default: break;
    }
}

void Scene::drawCodexTab(drovik::Image* dst, Tab t) {
    if (t == TabGlossary ? game::Layout().screenClass == game::ScreenClassPhone : phone().codexPageActive()) {
        phone().drawCodex(dst);
        return;
    }
    auto& p = *pages;
    switch (t) {
    case TabGlossary: p.glossaryTab.draw(dst, pageHub()); break;
    case TabStats: p.statsTab.draw(dst, pageHub()); break;
    case TabReplays: p.replaysTab.draw(dst, pageHub()); break;
    case TabARIA:
        p.transmissionsTab.draw(dst, pageHub());
        // Drawn after the page so that it lies on top. Layouts with room for two panes get no
        // overlay here.
        if (stageSelectUsesPhoneLayout() && p.transmissionsTab.detailOpen())
            drawPhoneTransmissionOverlay(dst, pageHub(), p.transmissionsTab);
        break;
    case TabAchievements:
        p.achievementsTab.draw(dst, pageHub());
        if (stageSelectUsesPhoneLayout() && p.achievementsTab.detailOpen())
            drawPhoneAchievementOverlay(dst, pageHub(), p.achievementsTab);
        break;
    default: break;
    }
}

// An open codex detail overlay takes the tick: cancel, escape or a tap
// outside its panel closes it.
bool Scene::codexDetailCloses() {
    // Escape is read from the keyboard directly, so it closes the overlay even when there is no
    // action map.
    const bool cancel = (actions != nullptr && actions->JustPressed(ActionCancel)) || in->KeyJustPressed(keyEscape);
    const auto t = justTapped();
    return cancel || (t.happened && phoneCodexOverlayTapCloses(pageHub().phonePanel(), t.x, t.y));
}

void Scene::SetLobbyEnvironment(const lobbyEnv& env) { pages->lobbyTab.setEnvironment(env); }

void Scene::SetDailyDate(const std::tm& day) {
    // The day is copied into the clock, which then gives that same date at every call and doesn't
    // move on with real time.
    pages->dailyClock = [day] { return day; };
}

lanLobby& Scene::Lobby() { return pages->lobbyTab.lobby(); }

hubServices& Scene::pageHub() {
    // Built once and kept, so pages get the same object every time. The scene owns it; callers
    // only borrow the reference.
    if (!pageHubStore) pageHubStore = std::make_unique<pageServices>(*this);
    return *pageHubStore;
}

// On a phone the portrait is left out while the ARIA tab is active; everywhere else it may be
// drawn.
bool hubPages::portraitRequest::drawnOn(Tab active) { return !(game::IsPhone() && active == TabARIA); }

void hubPages::portraitRequest::draw(drovik::Image* dst, double time, Tab active) const {
    if (!visible || !drawnOn(active)) return;
    drovik::Image* pic = aria::Portrait(aria::AriaEmotion(emotion));
    // Leaves before the backing is drawn, so no empty frame shows while the picture is missing.
    if (pic == nullptr) return;  // not decoded yet
    constexpr RGBA amber{255, 190, 60, 255};
    // The backing and the outline are sized around a 300 by 450 area: 4 more on each side makes
    // 308 by 458, and the outline's 2 makes 304 by 454. Change them together.
    shapes::DrawRect(dst, {10, 15, 25, 230}, x - 4, y - 4, 308, 458);
    // Untinted: a zero tint keeps the portrait's own colours.
    aria::DrawPortraitTinted(dst, pic, {0, 0, 0, 0}, x, y, 1, 1);
    shapes::DrawRectOutline(dst, amber, x - 2, y - 2, 304, 454, 1);
    for (int i = 0; i < 3; ++i) {
        const double ly = y + std::fmod(150.0 * i + 80 * time, 450.0);
        shapes::DrawLine(dst, {amber.R, amber.G, amber.B, 25}, x, ly, x + 300, ly, 1);
    }
}

}  // namespace hw::stageselect
