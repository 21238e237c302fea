#include "cmd/desktop/gameplay_host.hpp"

#include "internal/ui/touchcontrols/overlay.hpp"

#include "internal/scenes/gameplay/coop/heroes.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/coop/switchyard_ui.hpp"
#include "internal/scenes/gameplay/hud/coop_hud.hpp"
#include "internal/scenes/gameplay/hud/switchyard_draw.hpp"
#include "internal/scenes/gameplay/hud/versus_hud.hpp"

#include <algorithm>
#include <chrono>
#include <tuple>

#include "fork/drovik/input.hpp"
#include "fork/drovik/run.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/scenes/gameplay/ariadraw/deck_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/effects_draw.hpp"
#include "internal/scenes/gameplay/aria/placement_gate.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/render/replay_hud.hpp"
#include "internal/scenes/gameplay/input/leave_control.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_escalation.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"
#include "internal/scenes/gameplay/input/tablet_footer.hpp"
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/aria/deck.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/hud/reprise_prompt.hpp"
#include "internal/scenes/gameplay/hud/rogue_badges.hpp"
#include "internal/scenes/gameplay/hud/toasts.hpp"
#include "internal/scenes/gameplay/hud/wave_preview.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/toast.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"
#include "internal/game/layout.hpp"
#include "internal/save/manager.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/scenes/gameplay/render/paint.hpp"
#include "internal/scenes/gameplay/render/peer_visuals.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/text.hpp"

namespace desktop {

namespace {

// A full transmission (not the compact bark) holds input until 0.05 s into its fade.
bool fullTransmissionHolds(const hw::gameplay::sceneView& v) {
    const auto& a = v.ariaView().aria;
    return a.overlayActive && !hw::gameplay::usesCompactAriaBark(v) && a.overlayFadeTimer < 0.05;
}

// The HUD's buttons as the player's commands. The AUTO button, the panels
// and the help button are taken by input itself; only the wave and speed
// buttons come through here.
class hudCommands final : public hw::gameplay::hud::hudActions {
public:
    explicit hudCommands(hw::gameplay::inputRoom s) : s(s) {}
    // The button starts the wave as the key does: the player's command
    // (recorded, and a guest's asked of the host), which the tutorial notes.
    void SendWave() override { hw::gameplay::startWaveFromLocalInput(s); }
    void RequestGameSpeedIndex(int64_t index) override { (void)hw::gameplay::requestGameSpeedFromLocalInput(s, index); }
    void ToggleAutoSend() override {}
    void OpenControlsHelp() override {}
    void UpgradeTower(const hw::gameplay::Tower*) override {}
    void SellTower(const hw::gameplay::Tower*) override {}
    void CycleTowerMode(const hw::gameplay::Tower*) override {}
    void SetTargetMode(const hw::gameplay::Tower*, int64_t) override {}

private:
    hw::gameplay::inputRoom s;
};

// The cursor as the local arena reads it: in a versus pair, mapped into the
// arena's own pane (blocked off it); blocked on every scene while a layout
// change holds the touches or the versus input block holds.
std::pair<double, double> arenaCursor(hw::gameplay::Scene& s, std::pair<double, double> c) {
    return hw::gameplay::mapLocalPointerPosRef(s, c.first, c.second);
}

}  // namespace

hw::gameplay::render::bossSequenceView bossSequenceOf(const hw::gameplay::Scene& s) {
    const auto& wd = s.waveDirector();
    const auto& p = s.presentation();
    hw::gameplay::render::bossSequenceView b;
    b.entranceActive = wd.bossEntrance;
    b.entranceTimer = wd.bossEntranceTimer;
    b.entranceFlashTimer = p.bossEntranceFlashTimer;
    b.entranceName = wd.bossEntranceName;
    b.deathActive = p.bossDeathAnimation;
    b.deathTimer = p.bossDeathTimer, b.deathFlashTimer = p.bossDeathFlashTimer;
    b.deathX = p.bossDeathX, b.deathY = p.bossDeathY;
    b.deathColor = hw::gameplay::render::fromData(p.bossDeathColor);
    b.deathGlowColor = hw::gameplay::render::fromData(p.bossDeathGlowColor);
    b.deathName = p.bossDeathName;
    return b;
}

gameplayFrameSettings readFrameSettings(const hw::save::Manager* save) {
    gameplayFrameSettings f;
    if (save == nullptr) return f;
    f.showFPS = save->IsShowFPS();
    f.groupedBars = save->AreHUDBarsGrouped();
    f.display.photosensitive = save->IsPhotosensitiveMode();
    f.display.screenShake = save->IsScreenShake();
    f.display.waveformRenderer = save->GetWaveformRenderer();
    return f;
}

gameplayScene::gameplayScene(hw::gameplay::Scene& s) : Agent(s, [this] { OnEnter(); }), s(s) {
    s.SetTickObserver(this);
    s.SetPresentationControls(this);
    s.SetPresentationStorage(this);
    SetReplayStatusSource(&replayStatus);
    hw::gameplay::installAriaTextViews(s, &aria);
    s.SetTextMeasurer(&textMeasure);
    hud.hintPanel = &ariaGuide;
    hud.ariaDeck = this;
    s.SetEffectSinks(&particles, &particles, &particles);
    s.SetRemoteRailVisuals(hw::gameplay::render::remoteRailVisualHooks());
    s.SetRenderCapacityPreparer(this);
    // The scene's route cache holds the renderer's route images: the entry reserves them before the freeze.
    auto& routes = renderer.routePorts;
    s.SetRouteTargets(&routes.first, &routes.second, &routes.canvas, &routes.prep);
    renderer.sceneRouteCache = [this](int64_t layers) { this->s.ensurePathCacheForCount(layers); };
}

gameplayScene::~gameplayScene() {
    s.SetRouteTargets(nullptr, nullptr, nullptr, nullptr);
    s.SetEffectSinks(nullptr, nullptr, nullptr);
    s.SetRemoteRailVisuals({});
    s.SetTextMeasurer(nullptr);
    s.SetRenderCapacityPreparer(nullptr);
}

void gameplayScene::PrewarmEncounterText() {
    hud.prepareEncounter();
    // Empties the text caches first, then the Reprise's and ARIA's texts, the HUD's and the level's transmissions.
    hw::gameplay::hud::prewarmEncounterUIText(s, hw::gameplay::replayHUDOf(s), &aria,
                                              [this] { hw::gameplay::render::prepareReprisePresentation(renderer.rewind, s); });
    hw::gameplay::endscreen::prewarmPauseMenuText();
    // The encounter's heading numbers, so no first count on screen builds glyphs in play.
    static constexpr double headingNumberSizes[] = {8, 10, 11, 12, 13, 14, 16, 20};
    hw::ui::PrewarmNumericUIText(headingNumberSizes);
}

void gameplayScene::ReleaseEncounterPresentation() {
    guided.releaseEncounter();
    hud.releaseEncounter();
    aria.releaseEncounter();
    renderer.releaseEncounter();
    renderer.resetEncounterBatches();
}

void gameplayScene::PrepareWaveform() {
    renderer.settings.waveformRenderer = readFrameSettings(save).display.waveformRenderer;
    renderer.ensureWaveform(true);
    renderer.waveformPreparedAtEntry = true;
}

void gameplayScene::PrepareRenderCapacity(const hw::gameplay::EncounterCapacityPlan& plan) {
    renderer.prepareRenderCapacity(plan);
    if (drawScratchHost != nullptr)
        drawScratchHost->PrepareGameplayDrawScratch(
            hw::gameplay::render::renderCapacityForEncounter(plan).drawScratchVertices);
}

void gameplayScene::PrepareRouteRendering(const hw::gameplay::EncounterCapacityPlan&) {
    // The renderer reads the plan the World holds; the frame's preparation keeps what this made.
    renderer.prepareEncounterRoutes(s.world());
    renderer.routesPreparedAtEntry = true;
}

void gameplayScene::ReadStorage(hw::gameplay::presentationStorageFigures& out) const {
    out.routeLengths = int64_t(renderer.routeDisplayLengths.capacity());
    out.routeDistances = int64_t(renderer.routeDisplayDistances.capacity());
    out.routeDistanceNodes = 0;
    for (const auto& d : renderer.routeDisplayDistances) out.routeDistanceNodes += int64_t(d.capacity());
    out.sidebarCosts = int64_t(hud.towerSidebarCosts.capacity());
    out.sidebarStats = int64_t(hud.towerSidebarStats.capacity());
    out.sidebarIDs = int64_t(hud.towerSidebarIDs.capacity());
    out.sidebarCostEntries = int64_t(hud.towerSidebarCosts.size());
    out.sidebarStatEntries = int64_t(hud.towerSidebarStats.size());
    out.formatBuffer = int64_t(hud.text.capacity());
    const auto preview = hud.preview.storage();
    out.nextWaveComp = int64_t(preview.next), out.nextWaveIDs = int64_t(preview.ids);
    out.nextWaveCounts = int64_t(preview.counts);
    out.intelWaves = int64_t(preview.intel), out.intelEntries = int64_t(preview.intelEntries);
    out.threatVisible = int64_t(hud.threats.visibleCapacity());
    out.threatDetailRows = int64_t(hud.threats.detailRowCapacity());
    out.multiUpgradeOrder = int64_t(hud.multiTypeCounts.capacity());
    out.multiUpgradeCounts = int64_t(hud.multiTypeCounts.size());
    const auto [whole, visible] = aria.layoutCapacities();
    out.ariaOverlayLayout = int64_t(whole), out.ariaOverlayVisibleLayout = int64_t(visible);
}

std::pair<double, double> gameplayScene::pointerRef() const {
    if (pad != nullptr && pad->Connected && pad->CursorActive) return {pad->CursorX, pad->CursorY};
    return cursorSource();
}

void gameplayScene::readFrameInputs() {
    auto set = readFrameSettings(save);
    // The scene's own readers of the save: the frame draws what the encounter reads.
    set.display.presentationPreset = s.presentationPreset();
    set.display.laneMitered = s.laneStyle();
    renderer.settings = set.display;
    // The ghost and the hover follow the pointer the placement reads.
    const auto [cx, cy] = arenaCursor(s, pointerRef());
    const auto& p = s.presentation();
    const auto& sel = s.inputView().sel;

    frameIn = {};
    frameIn.cursorX = cx, frameIn.cursorY = cy;
    frameIn.modal = hw::gameplay::gameplayModalFocusOpen(s);
    // An overlay the last shown frame drew over the scene at the cursor (ARIA's
    // bark, a tooltip) takes the pointer there: no tower or HUD control under
    // it lights up. Kept apart from the modal flag, whose hover suppression
    // would also hide what the HUD shows without the pointer (a tapped detail).
    const bool covered = !hw::ui::PointerReaches(s.view().pointerClaims(), nullptr, cx, cy);
    pointerCovered = covered;
    frameIn.hoveredTower = s.TakeFrameHover(cx, cy, frameIn.modal || covered);
    if (!sel.tower.empty()) {
        frameIn.placing = hw::data::GetTower(sel.tower);
        if (frameIn.placing != nullptr) frameIn.placingCost = s.modifiedTowerCost(frameIn.placing);
        frameIn.placingSeat = s.modeStates().mp.activePlayerID == 1 ? 1 : 0;
        frameIn.guidedPlacement = int64_t(hw::gameplay::guidedPlacementAt(s, frameIn.placing, cx, cy));
        // The ghost gives way only where a press would pick an enemy: an enemy
        // under an open card, a running delay or a tower's body leaves it shown.
        frameIn.cursorSelectsEnemy = s.cursorSelectableAtArenaPoint(cx, cy);
        // A click here selects no tower while an ability or a sentinel is being aimed or a drag runs.
        bool aiming = s.ariaView().aria.targetingSlot >= 0 || sel.sentinelAimDragging;
        const double ddx = cx - sel.dragStart.X, ddy = cy - sel.dragStart.Y;
        if (sel.isDragging && ddx * ddx + ddy * ddy >= 25) aiming = true;
        for (const hw::gameplay::Tower* t : s.world().towers) {
            if (aiming) break;
            if (t == nullptr || t->Def == nullptr || t->Def->ID != "sentinel" || !t->SentinelAiming) continue;
            const double dx = t->Pos.X - cx, dy = t->Pos.Y - cy, reach = 2 * t->Def->Size;
            aiming = dx * dx + dy * dy < reach * reach;
        }
        const auto mode = s.world().gameMode;
        frameIn.placingSelect = {aiming, (mode == hw::gameplay::ModeCoop || mode == hw::gameplay::ModeVersus) &&
                                             hw::gameplay::seatsActive(s.modeStates())};
    }
    frameIn.selectedTower = sel.placed.get();
    frameIn.selectedTowers = sel.towers;
    frameIn.upgradePanelOpen = sel.showingUpgradeUI;
    if (sel.selectedEnemy.Live()) frameIn.selectedEnemy = sel.selectedEnemy.E, frameIn.enemyInfoSlide = sel.enemyInfoSlide;
    frameIn.state = s.State();
    frameIn.now = frameClock != nullptr ? frameClock() : hw::gameplay::render::interpClockTime{};
    versusPair.setFrameClock(frameClock);
    frameIn.waveActive = s.waveDirector().waveMgr.isActive;
    frameIn.coreBarsRevealed = s.world().coreHealthBarsRevealed;
    frameIn.pauseFadeAlpha = p.uiAnim.pauseFadeAlpha;
    frameIn.mouseDown = drovik::IsMouseButtonPressed(drovik::MouseButtonLeft);
    // The window the towers' beat bonuses read this tick, so the frame shows exactly when they apply.
    frameIn.beatWindow = p.musicReact.state.BeatBonusWindow;
    frameIn.beatPhase = music != nullptr ? music->BeatPhase() : 0;
    frameIn.multiplayer = s.modeStates().mp.conn != nullptr;
    frameIn.connection = hw::gameplay::render::connectionStatusOf(s.modeStates().mp.conn);
    // The LAN endpoints report nothing themselves: the net room's recovery
    // says what to show, and nothing over a decided versus match's verdict.
    if (const auto st = hw::gameplay::shownLinkStatusOf(s); st.settled)
        frameIn.connection = {};
    else if (st.clientDisconnected || st.disconnected)
        frameIn.connection = {st.clientDisconnected, st.disconnected, st.reconnecting};
    frameIn.showProfiling = s.world().perf.showProfiling;
    frameIn.boss = bossSequenceOf(s);
    frameIn.reprise = s.repriseView().repriseState;
    frameIn.connectedGuest = s.modeStates().mp.conn != nullptr && !s.modeStates().mp.isHost;
    frameIn.waveformAudio = waveformAudio;
    // Both arenas of a versus pair draw from one snapshot of the music a frame.
    if (waveformAudio != nullptr && s.view().versus().paired()) {
        versusWaveform.bind(waveformAudio, &s.world().perf.frames);
        versusWaveform.nextPass();
        frameIn.waveformAudio = &versusWaveform;
    }
    versusPair.setWaveformAudio(frameIn.waveformAudio);
    frameIn.waveformPalette = hw::gameplay::versusWaveformPaletteOf(s);
    frameIn.worldEffects = this;
    sellAuraFrame.clear();
    for (const auto& a : s.modeStates().rogue.sellAuras)
        if (sellAuraFrame.size() < sellAuraFrame.capacity())
            sellAuraFrame.push_back(a);
    frameIn.sellAuras = sellAuraFrame;
    frameIn.particles = &particles.system();
    frameIn.particleBursts = &particles;
    frameIn.drag = {sel.isDragging, sel.dragStart.X, sel.dragStart.Y, sel.dragCurrent.X, sel.dragCurrent.Y};

    hudIn.cursorX = cx, hudIn.cursorY = cy;
    hudIn.leftHeld = drovik::IsMouseButtonPressed(drovik::MouseButtonLeft);
    hudIn.showFPS = set.showFPS;
    hudIn.groupedBars = set.groupedBars;
    // A HUD strip drawn over the field holds the pointer: no placement preview under it.
    frameIn.pointerOnHUD = covered || FooterCovers(s.view(), cx, cy) ||
                           hw::gameplay::coopHUDCovers(s, hw::gameplay::hud::currentHUDMetrics(), cx, cy);
    hudIn.fps = drovik::ActualFPS();
    hudIn.scoreMultText = s.scoreSkillMultText();
    hudIn.pauseMenuOpen = p.pauseMenuOpen;
    hudIn.photosensitive = set.display.photosensitive;
    hudIn.sellArmedTower = sel.sellArmedTower.get();
    hudIn.sellArmedAt = sel.sellArmedAt;
    const auto& rogue = s.modeStates().rogue;
    // Two-seat play: each seat's own purse, the acting seat's in the working currency.
    // A versus pair's opponent spends in its own arena, whose purse its seat's state never sees.
    hudIn.seats.reset();
    if (const auto& mp = s.modeStates().mp; hw::gameplay::seatsActive(s.modeStates())) {
        hw::gameplay::hud::twoSeatReadouts seats;
        const hw::gameplay::Scene* opponent = s.VersusOpponent();
        for (size_t i = 0; i < 2; ++i) {
            const auto& p = mp.players[i];
            seats.seats[i].currency = mp.activePlayerID == int64_t(i) ? s.world().currency : p.Currency;
            if (opponent != nullptr && size_t(opponent->view().versus().arenaID()) == i)
                seats.seats[i].currency = opponent->world().currency;
            seats.seats[i].color = {p.Color[0], p.Color[1], p.Color[2], p.Color[3]};
        }
        seats.activePlayerID = mp.activePlayerID;
        hudIn.seats = seats;
    }
    // A seat's hero shows its Command Suite's rank on its upgrade panel.
    hudIn.coopSuite.reset();
    if (const hw::gameplay::Tower* t = sel.placed.get(); t != nullptr)
        if (const auto p = hw::gameplay::coopSuiteProgressForTower(s, *t); p.found)
            hudIn.coopSuite = hw::gameplay::hud::hudInputs::coopSuiteReadout{t->ID, p.rank, p.claimedXP};
    frameIn.coopPings = hw::gameplay::coopPingMarks(s);
    coopLinks = hw::gameplay::coopLinkLinesOf(s);
    frameIn.coopLinks = coopLinks.shown(), frameIn.coopUnison = coopLinks.unison;
    frameIn.coopPresence = hw::gameplay::coopPresenceMarkOf(s, hw::gameplay::hud::currentHUDMetrics());
    frameIn.switchyard = hw::gameplay::switchyardOverlayOf(s, switchyardOverlay) ? &switchyardOverlay : nullptr;
    hudIn.rogue = hw::gameplay::hud::rogueHUDReadoutsOf(s.world().gameMode, rogue.encounterCfg.get(),
                                                        rogue.waveShieldsLeft, rogue.waveIntelRange);
}

void gameplayScene::readGuidedInputs() {
    namespace ui = hw::gameplay::hud;
    const auto m = ui::currentHUDMetrics();
    auto& g = guidedIn;
    g.screenW = m.screenW, g.screenH = m.screenH, g.topBarHeight = m.barHeight(), g.footerHeight = m.footerHeight;
    g.time = s.world().time;
    g.cleanCapture = s.cleanCapture();
    g.profileHero = save != nullptr ? hw::data::GetTower(save->GetSelectedHero()) : nullptr;
    auto rect = [](double x, double y, double w, double h) {
        hw::gameplay::guidedRect r;
        r.X = x, r.Y = y, r.W = w, r.H = h;
        return r;
    };
    const auto control = [&](const hw::gameplay::phoneControlRect& c) { return rect(c.X, c.Y, c.W, c.H); };
    const auto grid = ui::currentTowerGridLayout(m, s.inputView().sel.cachedUnlocked);
    g.hud = {};
    // The phone frames its own controls: the rail's icons and the HUD band's.
    if (m.phone())
        g.hud.towerPanel = control(hw::gameplay::phoneTowerPanelIconsRect(s, m));
    else
        g.hud.towerPanel = rect(grid.panel.X, grid.panel.Y, grid.panel.W, grid.panel.H);
    if (const auto z = hw::gameplay::phoneHUDWaveZoneBounds(m); m.phone() && z.W > 0 && z.H > 0) {
        g.hud.waveTelemetry = control(z);
    } else if (m.phone()) {
        // No wave zone laid out: the band from the rail to the right safe inset.
        const double left = hw::gameplay::currentPhoneTowerRailLayout(m).rail.Right();
        g.hud.waveTelemetry = rect(left, m.insetTop, std::max(0.0, m.screenW - m.insetRight - left),
                                   hw::gameplay::phoneHUDHeight(m));
    } else {
        const auto tb = ui::desktopWaveTelemetryBounds(m);
        g.hud.waveTelemetry = rect(tb.X, tb.Y, tb.W, tb.H);
    }
    const auto footer = m.tablet() ? hw::gameplay::tabletFooterControlsRects(m) : hw::gameplay::tabletFooterControls{};
    if (m.phone()) {
        const double band = hw::gameplay::phoneHUDHeight(m);
        const auto c = hw::gameplay::phoneHUDControlLayout(m, m.screenW, band);
        g.hud.waveButton = rect(c.waveX, c.y, c.wWave, c.h);
        g.hud.autoButton = control(hw::gameplay::phoneHUDAutoButtonBounds(m, m.screenW, band));
        g.hud.speedArea = rect(c.speedX, c.y, c.wSmall, c.h);
    } else if (footer.ok) {
        g.hud.waveButton = control(footer.wave);
        g.hud.autoButton = control(footer.autoToggle);
        g.hud.speedArea = control(footer.speedMenu);
    } else if (const auto c = ui::desktopWaveControlsRectLayout(m); c.ok) {
        g.hud.waveButton = rect(c.waveButton.X, c.waveButton.Y, c.waveButton.W, c.waveButton.H);
        g.hud.autoButton = rect(c.autoButton.X, c.autoButton.Y, c.autoButton.W, c.autoButton.H);
    }
    if (const hw::gameplay::Tower* t = frameIn.selectedTower; frameIn.upgradePanelOpen && t != nullptr) {
        // The phone's docked panel's first UPGRADE action (none frames nothing);
        // the tablet draws the desktop's panel, so its button is framed there.
        if (m.phone()) {
            if (const auto r = hw::gameplay::phoneUpgradeActionRect(s, m, t, hw::gameplay::phoneUpgradeActionKind::upgrade))
                g.hud.upgradeButton = control(*r);
        } else {
            const auto l = hud.upgradePanelPlace(s, *t);
            g.hud.upgradeButton = rect(l.x + 10, l.upgradeTop, l.w - 20, l.buttonH);
        }
    }
    // The group panel's first command is its UPGRADE ALL (the phone draws the same panel).
    if (const auto& sel = s.inputView().sel; sel.showingUpgradeUI && sel.towers.size() >= 2) {
        const auto l = hw::gameplay::multiUpgradePanelLayout(m);
        g.hud.upgradeAll = rect(l.buttonX, l.upgradeRowY, l.buttonW, l.buttonH);
    }
    // The wave preview as the HUD draws it while the cursor rests on the wave information.
    g.hud.waveInfoVisible = WaveInfoVisible(s);
    if (g.hud.waveInfoVisible && !m.phone()) {
        const ui::wavePreviewLists l{s.world().enemySide.roster.currentWaveComp, hud.preview.nextWaveComp(),
                                     hud.preview.intelWaves()};
        const auto [x, y] = ui::wavePreviewTooltipAnchor(m);
        if (const auto b = ui::wavePreviewTooltipBounds(l, hud.text, m.screenW, x, y); b.ok)
            g.hud.wavePreviewTip = rect(b.x, b.y, b.w, b.h);
    }
    // The footer's speed area, and its two buttons where they are laid out.
    if (!m.phone() && !m.tablet() && m.footerHeight > 0) {
        const auto f = ui::desktopFooterLayout(m, ui::footerAriaDeck(s, m));
        g.hud.speedArea = rect(f.statusX, f.y, f.statusW, f.height);
        if (const auto sp = ui::desktopSpeedControlsRectLayout(f.statusX + 10, f.y, f.statusW - 20, f.height); sp.ok) {
            g.hud.speedSlower = rect(sp.slower.X, sp.slower.Y, sp.slower.W, sp.slower.H);
            g.hud.speedFaster = rect(sp.faster.X, sp.faster.Y, sp.faster.W, sp.faster.H);
        }
    }
    // Where ARIA's first ability is reached: the deck's first card, or on the
    // phone the bar's ARIA button and the open fan's first button.
    const hw::gameplay::RepriseState* r = s.repriseView().repriseState;
    const bool reprise = r != nullptr && !r->Hidden;
    const auto& aria = s.ariaView().aria;
    if (m.phone()) {
        g.hud.phone = true;
        const auto bar = hw::gameplay::phoneActionBarLayout(m, reprise);
        g.hud.phoneAriaButton = rect(bar.aria.X, bar.aria.Y, bar.aria.W, bar.aria.H);
        if (s.inputView().phone.actionBar.ariaFanOpen) {
            int64_t count = 0;
            for (const auto& ab : aria.abilities) count += ab.Type != hw::data::ARIAAbilityType::None;
            const double ax = bar.aria.X + bar.aria.W / 2, ay = bar.aria.Y;
            const auto p = hw::gameplay::ariaFanBtnPos(m, 0, hw::gameplay::ariaFanUse2Col(m, count, ay), ax, ay);
            const double side = hw::gameplay::phoneFanButtonSize(m);
            if (count > 0) g.hud.ariaFanFirst = rect(p.X, p.Y, side, side);
        }
    } else if (hw::gameplay::ariaDeckShown(aria, m, reprise)) {
        const auto deck = hw::gameplay::ariaHUDLayout(m, reprise, hw::gameplay::ariaDeckPanelLeft(m, s.inputView().sel));
        const auto [x, y] = deck.slotOrigin(0);
        g.hud.deckSlot0 = rect(x, y, deck.Slot, deck.Slot);
    }
    // The compact classes' native text panel, and the strips it keeps clear of.
    const auto& lay = hw::game::Layout();
    const auto lm = hw::game::CurrentLayoutMetrics();
    const bool compact = m.phone() || m.tablet();
    g.screenClass = m.screenClass;
    g.nativePanel = compact && lay.nativePanels;
    g.panel = rect(lm.PanelX, lm.PanelY, lm.PanelWidth, lm.PanelHeight);
    g.uiUnit = lm.NativeScaleValid ? lm.NativeScale : 0;
    g.bottomSafeInset = double(lay.SafeInsetBottom), g.minTouch = m.minTouchTarget;
    g.towerRail.reset(), g.singleUpgradePanel.reset();
    if (m.phone()) {
        g.phoneHudHeight = hw::gameplay::phoneHUDHeight(m);
        g.actionBarTop = hw::gameplay::phoneActionBarTop(m);
        const auto rail = hw::gameplay::currentPhoneTowerRailLayout(m).rail;
        g.towerRail = rect(rail.X, rail.Y, rail.W, rail.H);
    }
    if (const hw::gameplay::Tower* t = frameIn.selectedTower;
        compact && frameIn.upgradePanelOpen && t != nullptr && s.inputView().sel.towers.size() <= 1) {
        const auto l = hud.upgradePanelPlace(s, *t);
        g.singleUpgradePanel = rect(l.x, l.y, l.w, l.h);
    }
}

void gameplayScene::readAriaInputs() {
    auto& in = aria.in;
    in.metrics = hw::gameplay::hud::currentHUDMetrics();
    const auto [cx, cy] = arenaCursor(s, pointerRef());
    in.pointerX = cx, in.pointerY = cy;
    in.mouseHeld = drovik::IsMouseButtonPressed(drovik::MouseButtonLeft);
    in.time = s.world().time;
    const auto& l = hw::game::Layout();
    in.gameAreaX = double(l.GameAreaX), in.gameAreaY = double(l.GameAreaY);
    in.gameAreaW = double(l.GameAreaW), in.gameAreaH = double(l.GameAreaH);
    const auto [src, fam] = hw::prompts::SourceFamily(pad);
    in.padCursor = src == hw::prompts::SourceGamepad;
    in.family = int(fam);
    in.keyboardHints = s.presentation().pause.keyboardHints;
    in.photosensitive = save != nullptr && save->IsPhotosensitiveMode();
    in.profileHero = save != nullptr ? save->GetSelectedHero() : std::string();
}

void gameplayScene::DrawARIADeck(drovik::Image* screen, const hw::gameplay::sceneView&) {
    hw::gameplay::ariadraw::deckInputs d;
    d.metrics = aria.in.metrics;
    d.upgradePanelLeft = hw::gameplay::ariaDeckPanelLeft(d.metrics, s.inputView().sel);
    d.pointerX = aria.in.pointerX, d.pointerY = aria.in.pointerY;
    d.mouseHeld = aria.in.mouseHeld;
    d.hoverSuppressed = frameIn.modal || pointerCovered;
    d.time = aria.in.time;
    d.source = aria.in.padCursor ? hw::prompts::SourceGamepad : hw::prompts::SourceKeyboard;
    d.family = aria.in.family;
    if (const hw::gameplay::RepriseState* r = s.repriseView().repriseState; r != nullptr && !r->Hidden) {
        d.hasReprise = true;
        d.repriseUses = r->UsesRemaining, d.repriseCount = r->Count;
        d.repriseCooldown = r->Cooldown, d.repriseMaxCooldown = r->MaxCooldown;
        d.repriseRewinding = r->RewindActive;
    }
    const int hovered = hw::gameplay::ariadraw::drawARIAHUD(screen, s.ariaView().aria, d);
    ariaGuide.drawDeckTooltip(screen, s, d, hovered);
    // The phone frame draws the hint panel with the rest of its panels.
    if (!aria.in.metrics.phone()) ariaGuide.drawARIAHintPanel(screen, s, aria.in.metrics);
}

// ARIA's barriers, zones, gates and marks, among the battlefield's layers.
void gameplayScene::drawWorldEffects(drovik::Image* dst) {
    hw::gameplay::ariadraw::effectInputs in;
    in.time = s.world().time;
    in.pointerX = frameIn.cursorX, in.pointerY = frameIn.cursorY;
    const auto& l = hw::game::Layout();
    in.screenW = double(l.ScreenWidth), in.screenH = double(l.ScreenHeight);
    in.reducedQuality = s.world().perf.reducedQuality;
    // Only the boost zones' rings show the music's bands.
    if (aria.in.spectrum != nullptr && !s.world().ariaBoostZones.empty()) in.spectrum = aria.in.spectrum->Bands32();
    in.shaders = hw::gameplay::ariadraw::registeredARIAEffectShaders();
    hw::gameplay::ariadraw::drawARIAEffects(dst, s.world(), s.ariaView().aria, in);
}

// The pass over the post-processed frame: nothing here is bloomed, shaken or
// filtered. The rewind view gets it too, so a menu opened there shows; the
// briefing's also carries its toasts, which its frame stops short of.
void gameplayScene::drawOverlayPass(drovik::Image* screen) {
    const hw::gameplay::sceneView v = s.view();
    const hw::gameplay::sceneOverlayView overlay = s.overlayView();
    aria.drawPortraits(screen, v);
    if (!guidedIn.cleanCapture) guided.DrawPanel(screen, overlay, guidedIn);
    // A versus pair draws its match menu over both arenas with the pair.
    if (s.VersusOpponent() == nullptr && !peerLost()) endScreen.drawPauseMenu(screen, overlay);
    hw::gameplay::ariadraw::drawEvolutionTutorialBanner(screen, v, hw::gameplay::hud::currentHUDMetrics(),
                                                        guidedIn.cleanCapture);
    if (s.State() == hw::gameplay::StateBriefing) drawAchievementToasts(screen);
}

void gameplayScene::drawAchievementToasts(drovik::Image* screen) {
    const auto& toasts = s.AchievementToasts();
    // The placement outlives the loop: its shown rows point into it.
    const auto placed = hw::gameplay::hud::placeAchievementToasts(toasts, endScreen.toastAnchor());
    for (const auto& p : placed.shown()) {
        const auto& t = toasts[p.toast];
        hw::ui::DrawToast(screen, p.slot, t.title, t.message, t.desc, t.timer, p.at);
    }
}

void gameplayScene::DrawOverlay(drovik::Image* image) {
    if (image == nullptr) return;
    withOwnCrispFrame(image, [&] { drawOverlayPass(image); });
}

// Later layers draw over earlier ones; a layer of the frame is one call here.
void gameplayScene::drawLayers(drovik::Image* screen) {
    // The local frame's draw time counts its own inputs' reading and its
    // layers, not a versus opponent's pane drawn before them.
    frameIn.frameStart = std::chrono::steady_clock::now() - frameInputsTime;
    const hw::gameplay::sceneView v = s.view();
    const hw::gameplay::sceneOverlayView overlay = s.overlayView();
    // Each frame starts without the briefing's portrait; its screen asks for it again.
    aria.briefingOverlayVisible = false;
    // The frame spreads over as many threads as the tick does.
    renderer.useWorkers(int(s.world().workers.count));
    renderer.drawProductionFrame(screen, s.world(), s.presentation(), frameIn);
    // Where an overlay holds the pointer, the HUD's controls and panels see none.
    hw::gameplay::hud::hudInputs under = hudIn;
    if (pointerCovered) under.cursorX = under.cursorY = -1e9, under.leftHeld = false;
    // The rewind view ends with the HUD over it: no panels or overlays, and the
    // draw time stands; its terrain section's time is kept as it was taken.
    if (renderer.stats.rewindView) {
        if (frameIn.showProfiling) s.keepTerrainDrawTime(renderer.stats.timings.terrain);
        const bool was = hw::ui::SetHoverInteractionsSuppressed(frameIn.modal || hw::ui::HoverInteractionsSuppressed());
        hud.refreshWavePreviewEntries(s, hudIn.rogue ? hudIn.rogue->waveIntelRange : 0);
        hud.drawUI(screen, s, under);
        hw::ui::SetHoverInteractionsSuppressed(was);
        return;
    }
    // The briefing holds the frame: the backdrop, ARIA's screen and her portrait.
    if (s.State() == hw::gameplay::StateBriefing) {
        aria.drawBriefingScreen(screen, v);
        return;
    }
    // Nothing under a modal answers the pointer; a frame drawn with hover
    // already suppressed (the opponent's arena) keeps it so.
    const bool prev = hw::ui::HoverInteractionsSuppressed();
    hw::ui::SetHoverInteractionsSuppressed(frameIn.modal || prev);
    hud.refreshWavePreviewEntries(s, hudIn.rogue ? hudIn.rogue->waveIntelRange : 0);
    hud.drawUI(screen, s, under);
    // The strip as the frame's hit tests read it.
    const hw::gameplay::layoutMetrics lm = hw::gameplay::hud::currentHUDMetrics();
    if (const auto coop = hw::gameplay::coopHUDView(s))
        hw::gameplay::hud::drawCoopHUD(screen, *coop, hw::gameplay::coopHUDLayoutOf(s, lm), s.world().time);
    const bool yard = !s.cleanCapture() && hw::gameplay::switchyardUIAvailable(s);
    if (yard) {
        hw::gameplay::hud::drawSwitchyardHUD(screen, hw::gameplay::switchyardHUDButton(lm, hw::gameplay::coopHUDLayoutOf(s, lm)),
                                             hw::gameplay::switchyardButtonLabel(s),
                                             lm.layoutScale > 0 ? lm.layoutScale : 1, s.world().time);
    }
    {
        const auto& l = hw::game::Layout();
        if (const auto race = hw::gameplay::versusDamageRaceViewOf(v, s.cleanCapture(), double(l.GameAreaX),
                                                                   double(l.GameAreaY), double(l.GameAreaW)))
            hw::gameplay::hud::drawVersusHUD(screen, *race, s.world().time);
    }
    if (s.world().gameMode == hw::gameplay::ModeRoguelike)
        hw::gameplay::hud::drawRogueAscensionBadge(
            screen, hw::gameplay::hud::rogueBadgesOf(s.modeStates().rogue.encounterCfg.get()));
    hud.drawPhoneOverModeHUDs(screen, s, under);
    const auto& sel = s.inputView().sel;
    const auto& anim = s.presentation().uiAnim;
    // The panels slide on the update's clocks; a closing one is still drawn.
    // The phone frame draws its group panel and chip tooltips itself.
    const bool phone = hw::game::Layout().screenClass == hw::game::ScreenClassPhone;
    const hw::gameplay::hud::hudMetrics metrics = hw::gameplay::hud::currentHUDMetrics();
    const hw::gameplay::hud::modeOverlayPointer pointer{hudIn.cursorX, hudIn.cursorY, hudIn.leftHeld};
    // The phone draws the escalation panel and picker in its own sheets.
    if (s.world().gameMode == hw::gameplay::ModeEscalation && !phone) {
        hw::gameplay::hud::drawEscalationHUD(screen, v, metrics);
        hw::gameplay::hud::drawEscalationPicker(screen, v, pointer);
    }
    // The hero showcase's choice and training offer, over the HUD and under its panels.
    aria.drawHeroShowcaseChoice(screen, v);
    aria.drawHeroShowcaseTutorialOffer(screen, v);
    // A full transmission holds input under its veil: the tower panels wait
    // out of sight until it fades, so ARIA's lines read clear of them.
    const bool ariaHolds = fullTransmissionHolds(v);
    hud.forgetTowerPanels();
    // Every frame, whichever panel shows: a pin outlives no change of the
    // selection, and a hover's tip lasts the frame that found it (the phone's
    // panel, drawn above, has shown its own).
    hud.beginTowerInfoFrame(v);
    if (!ariaHolds && !phone && sel.showingUpgradeUI && !sel.towers.empty()) {
        hud.drawUpgradeUI(screen, v, under);
        hud.drawTowerInfoTooltip(screen, v);
    }
    // ARIA's bark, drawn later and hit-tested on the next update, keeps clear of them.
    aria.in.keepClear.clear();
    for (const auto& r : hud.drawnTowerPanels()) aria.in.keepClear.push_back({r.X, r.Y, r.W, r.H});
    // So does the guided caption under the top bar, drawn over them below.
    guidedIn.openPanels.clear();
    for (const auto& r : hud.drawnTowerPanels()) {
        hw::gameplay::guidedRect g;
        g.X = r.X, g.Y = r.Y, g.W = r.W, g.H = r.H;
        guidedIn.openPanels.push_back(g);
    }
    // A selected enemy that died fades out with its last values.
    if (const auto& e = sel.selectedEnemy; e.E != nullptr && e.E->Generation == e.Generation && sel.enemyInfoSlide > 0.001)
        hud.drawEnemyInfoPanel(screen, v, *e.E, sel.enemyInfoSlide);
    hw::ui::SetHoverInteractionsSuppressed(prev);
    // Over the HUD, with the hover as the frame found it.
    if (const hw::gameplay::Tower* t = sel.targetingTower.get(); t != nullptr && anim.targetingSlide > 0.001)
        hud.drawTargetingModal(screen, v, hudIn, *t, anim.targetingSlide);
    synergyCard.draw(screen, v, {aria.in.padCursor, aria.in.family});
    if (s.repriseView().reprisePromptActive)
        hw::gameplay::hud::drawReprisePrompt(screen, v, aria.in.metrics, {aria.in.padCursor, aria.in.family});
    // The end screen over the frozen battlefield, and the pause menu on top.
    // The level-end transition under the end screen while its delay runs;
    // victory first. A shared-arena versus match draws its outcome's own
    // effect in place of the fallback, never both.
    if (const auto& e = s.endOfLevel().endScreen; e.victoryDelayTimer > 0 || e.defeatDelayTimer > 0) {
        const bool victory = s.State() == hw::gameplay::StateVictory || e.victoryDelayTimer > 0;
        if (const double t = victory ? e.victoryDelayTimer : e.defeatDelayTimer; t > 0) {
            using effect = hw::versus::live::VersusTransitionEffect;
            const auto outcome = hw::gameplay::sharedVersusTransitionOf(v);
            if (outcome && outcome->effect == effect::DrawRings) {
                const auto& l = hw::game::Layout();
                hw::gameplay::hud::drawVersusDrawRings(screen, *outcome,
                                                       save != nullptr && save->IsPhotosensitiveMode(),
                                                       double(l.GameAreaX), double(l.GameAreaY), double(l.GameAreaW),
                                                       double(l.GameAreaH));
            } else {
                const int kind = outcome ? (outcome->effect == effect::Victory ? 0 : 1) : victory ? 0 : 1;
                renderer.drawLocalResultTransitionEffects(screen, kind, t, s.world().time);
            }
        }
    }
    endScreen.drawForScene(screen, s);
    // ARIA's transmission over the end screen, her portrait above it; a clean
    // capture leaves out the narrative and the crescendo's question.
    const bool clean = s.cleanCapture();
    if (!clean) aria.drawAriaOverlay(screen, v);
    hw::gameplay::hud::drawCrescendoBreakFlare(screen, v, metrics);
    if (!clean) hw::gameplay::hud::drawCrescendoChoiceUI(screen, v, metrics, pointer);
    // The phone's escalation sheet over the transmission; ARIA's portrait
    // waits while it is open.
    if (phone && hw::gameplay::phoneEscalationSheetOpen(s, metrics)) {
        hw::gameplay::hud::drawPhoneEscalation(screen, v, metrics);
        aria.portraitVisible = false;
    }
    if (yard && hw::gameplay::switchyardPanelOpen(s))
        hw::gameplay::hud::drawSwitchyardDecision(screen, hw::gameplay::switchyardDecisionSpec(s),
                                                  hw::gameplay::switchyardDecisionState(s), sheetText,
                                                  hw::gameplay::hud::currentHUDMetrics(), s.world().time);
    hw::gameplay::hud::drawKeybindHelp(screen, v);
    if (!clean) enemyIntroCard.draw(screen, v, metrics, pointer, hudIn.padCursor);
    // The guided highlights over every panel but their own text, which follows.
    guided.Draw(screen, overlay, guidedIn);
    // The modal layers over every overlay: the pause screen, the boss
    // sequences, then a lost peer.
    renderer.drawModalOverlays(screen, s.world(), s.presentation(), frameIn);
    // The phone shows a lost peer in its own dialog, with the same leave control.
    if (const auto& c = frameIn.connection;
        (c.clientDisconnected || c.disconnected) && hw::game::Layout().screenClass == hw::game::ScreenClassPhone) {
        const auto r = hw::gameplay::hud::drawPhoneDisconnectDialog(screen, s, hw::gameplay::hud::currentHUDMetrics(),
                                                                    c.clientDisconnected, c.reconnecting);
        renderer.stats.leaveButton = {r.X, r.Y, r.W, r.H};
    }
    // Over the modal layers and under the overlay pass; they close the UI section.
    drawAchievementToasts(screen);
    renderer.finishFrameTimings();
    keepDrawTimings();
    hw::gameplay::render::drawReplayHUD(screen, hw::gameplay::replayHUDOf(s), s.State(), s.world().time);
    // Asked again now: a toggle during the frame shows at once.
    if (s.world().perf.showProfiling) renderer.drawProfilingOverlay(screen, s.world());
}

void gameplayScene::keepDrawTimings() {
    const auto& t = renderer.stats.timings;
    s.keepDrawTimings(frameIn.showProfiling, {t.terrain, t.towers, t.proj, t.enemies, t.effects, t.ui}, t.total);
}

void gameplayScene::Draw(drovik::Image* screen) {
    if (screen == nullptr) return;
    const auto drawStart = std::chrono::steady_clock::now();
    readFrameInputs();
    frameInputsTime = std::chrono::steady_clock::now() - drawStart;
    readAriaInputs();
    hudIn.padCursor = aria.in.padCursor;
    waveKeycap = actions != nullptr ? hw::prompts::ActionKeycap(*actions, hw::input::ActionStartWave,
                                                                 hudIn.padCursor ? hw::prompts::SourceGamepad
                                                                                 : hw::prompts::SourceKeyboard,
                                                                 hw::input::ControllerFamily(aria.in.family))
                                    : std::string();
    hudIn.waveKeycap = waveKeycap;
    readGuidedInputs();
    // The host's frame keeps readable text out of its passes and draws the
    // overlay pass after them; drawn without one, the scene keeps a frame of
    // its own on the image it is given and draws the overlay pass itself.
    const bool ownCrispFrame = !hw::ui::crispFrameOpen();
    if (ownCrispFrame) {
        withOwnCrispFrame(screen, [&] {
            drawFrame(screen);
            drawOverlayPass(screen);
        });
        return;
    }
    drawFrame(screen);
}

void gameplayScene::drawFrame(drovik::Image* screen) {
    renderer.stats.leaveButton = {};
    hud.enemyInfoPanelRect = {};
    aria.briefingOverlayVisible = false;  // only a briefing drawn in this frame shows its portrait
    if (versusPair.draw(screen, s, [this](drovik::Image* dst) { drawLayers(dst); })) {
        if (!peerLost()) endScreen.drawPauseMenu(screen, s.overlayView());
    }
    else
        drawLayers(screen);
    // The on-screen touch buttons over everything; the desktop has none.
    if (hw::touchcontrols::Overlay* o = s.TouchOverlay(); o != nullptr) o->Draw(screen);
    // The scene's next update looks for the leave click where this frame drew the control (or finds none).
    const auto& leave = renderer.stats.leaveButton;
    hw::gameplay::keepLeaveControl(s, leave.x, leave.y, leave.w, leave.h);
    // Its clicks inside the enemy panel drawn this frame stay with the panel.
    const auto& panel = hud.enemyInfoPanelRect;
    hw::gameplay::keepEnemyInfoPanel(s, panel.X, panel.Y, panel.W, panel.H);
}

void gameplayScene::withOwnCrispFrame(drovik::Image* screen, const std::function<void()>& draw) {
    const auto [w, h] = screen->Size();
    if (!crispLayer || crispLayer->Size() != screen->Size()) {
        crispLayer = drovik::NewImage(w, h);
        hw::ui::PrepareCrispUIResources(crispLayer.get());
    }
    hw::ui::BeginCrispUIFrame(screen, crispLayer.get());
    draw();
    // The screen is the final image: queued text is replayed onto it, or the
    // tiles drawn on the layer are composited when the queue overflowed.
    auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
    (void)replay;  // replaying an empty queue only closes the frame
    hw::ui::ReplayCrispUICommands(screen);
    hw::ui::CompositeCrispUIRegions(screen, crispLayer.get(), regions, nullptr);
}

void gameplayScene::prepareFrame() {
    // The entry makes the waveform renderer the save names, not the first frame.
    renderer.settings.waveformRenderer = readFrameSettings(save).display.waveformRenderer;
    renderer.prepareEncounter(s.world());
    // Each encounter's particles follow from its seed, so a replay shows the same bursts.
    // The entry cleared them and laid the warp grid; whatever its later steps
    // spawned goes too, so the bursts follow from this seed alone.
    particles.ClearParticles();
    particles.Reseed(s.SimSeed() ^ 0x5eed);
    if (const hw::shapes::ExplosionCache* c = hw::shapes::Explosions()) s.SetExplosionStripDuration(c->Duration());
    hw::gameplay::endscreen::prewarmEndScreenText();
    seenReentries = s.endOfLevel().stageReentries;
    versusPair.forget();
}

void gameplayScene::OnEnter() {
    hw::aria::BeginLoad();  // once per run, in the background
    s.OnEnter();
    prepareFrame();
}

void gameplayScene::OnExit() {
    versusPair.forget();
    s.OnExit();
    renderer.releaseEncounter();
}

hw::Result<void> gameplayScene::Update() {
    renderer.prepareRouteCache(s.world());
    auto r = s.Update();
    if (s.endOfLevel().stageReentries != seenReentries) prepareFrame();  // retried or moved on in place
    // A versus pair's arenas share one snapshot of the music a frame: their
    // draws prepare it from that snapshot.
    renderer.prepareWaveformCache(s.view().versus().paired() ? nullptr : waveformAudio, s.world().time);
    return r;
}

void gameplayScene::TickStarting(hw::gameplay::World& w) {
    hw::gameplay::render::snapshotInterpolationState(w, renderer.interp, std::chrono::steady_clock::now());
}

std::pair<double, double> gameplayScene::ScreenShakeOffset() { return renderer.screenShakeOffset(s.presentation()); }

void gameplayScene::LayoutChanged() {
    const hw::gameplay::layoutMetrics m = hw::gameplay::hud::currentHUDMetrics();
    hw::gameplay::refreshLayoutPresentation(s, m, this);
    // The live match's other arena lays out for the same screen, through the pair's renderer.
    if (s.world().versusArenaChild) return;
    if (hw::gameplay::Scene* o = s.VersusOpponent(); o != nullptr && o != &s) {
        struct opponentCaches final : hw::gameplay::layoutPresentationCaches {
            versusPairDrawer& pair;
            hw::gameplay::Scene& scene;
            opponentCaches(versusPairDrawer& p, hw::gameplay::Scene& s) : pair(p), scene(s) {}
            void RefreshLayoutCaches(const hw::gameplay::World& w) override { pair.refreshLayoutCaches(w); }
            void RefreshVersusLayout() override { hw::gameplay::updateVersusProductionLayout(scene); }
        } caches{versusPair, *o};
        hw::gameplay::refreshLayoutPresentation(*o, m, &caches);
    }
}

void gameplayScene::RefreshLayoutCaches(const hw::gameplay::World& w) { renderer.refreshLayoutCaches(w); }
void gameplayScene::RefreshVersusLayout() {
    hw::gameplay::updateVersusProductionLayout(s);
    if (s.VersusOpponent() == nullptr) return;
    const hw::gameplay::layoutMetrics m = hw::gameplay::hud::currentHUDMetrics();
    versusPair.ensureSurfaces(int(m.renderW), int(m.renderH));
}

// The scene's targets, the route images this renderer draws the routes into
// among them, and in a versus match the two panes' surfaces.
uint64_t gameplayScene::RenderTargetAllocations() {
    return s.RenderTargetAllocations() + (s.VersusOpponent() != nullptr ? versusPair.surfaceAllocations() : 0);
}

uint64_t gameplayScene::RenderTargetBytes() {
    return s.RenderTargetBytes() + (s.VersusOpponent() != nullptr ? versusPair.surfaceBytes() : 0);
}

}  // namespace desktop

namespace desktop {

bool gameplayScene::WaveButtonClick(hw::gameplay::inputRoom sc, double x, double y) {
    hudCommands act(sc);
    return hud.handleDesktopWaveButtonInput(sc.view(), x, y, act);
}

bool gameplayScene::SpeedControlsClick(hw::gameplay::inputRoom sc, double x, double y) {
    hudCommands act(sc);
    return hud.handleDesktopSpeedControlsInput(sc.view(), hudIn, x, y, act);
}

hw::gameplay::phoneControlRect gameplayScene::AutoSendButton() {
    const auto& r = hud.autoSendBtn;
    return {r.X, r.Y, r.W, r.H};
}

hw::gameplay::phoneControlRect gameplayScene::ThreatRoster(const hw::gameplay::sceneView& sc,
                                                           const hw::gameplay::layoutMetrics& m) {
    const auto l = hud.threats.layoutThreatRosterOf(sc, m, hudIn.showFPS, hudIn.rogue ? &*hudIn.rogue : nullptr);
    return l.ok ? hw::gameplay::phoneControlRect{l.x, l.y, l.w, l.h} : hw::gameplay::phoneControlRect{};
}

bool gameplayScene::TowerInfoTap(const hw::gameplay::sceneView& sc, const hw::gameplay::Tower& t, double x, double y) {
    return hud.handleTowerInfoTooltipTap(sc, &t, x, y);
}

bool gameplayScene::WaveInfoVisible(const hw::gameplay::sceneView& sc) {
    if (sc.world().enemySide.roster.currentWaveComp.empty() && hud.preview.nextWaveComp().empty()) return false;
    auto [x, y] = arenaCursor(s, pointerRef());
    const auto b = hw::gameplay::hud::desktopWaveTelemetryBounds(hw::gameplay::hud::currentHUDMetrics());
    return x >= b.X && x <= b.X + b.W && y >= b.Y && y <= b.Y + b.H;
}

bool gameplayScene::FooterCovers(const hw::gameplay::sceneView& sc, double x, double y) {
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    const auto f = hw::gameplay::hud::desktopFooterLayout(m, hw::gameplay::hud::footerAriaDeck(sc, m));
    return hw::gameplay::hud::desktopFooterCovers(m, f, hudIn.groupedBars, x, y);
}

bool gameplayScene::FooterHelpButtonHit(const hw::gameplay::sceneView& sc, double x, double y) {
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    return hw::gameplay::hud::hitDesktopFooterHelpButton(m, x, y, hw::gameplay::hud::footerAriaDeck(sc, m));
}

hw::gameplay::upgradePanelGeometry gameplayScene::UpgradePanel(const hw::gameplay::sceneView& sc,
                                                               const hw::gameplay::Tower& t) {
    const auto l = hud.upgradePanelPlace(sc, t);
    hw::gameplay::upgradePanelGeometry g;
    g.x = l.x, g.y = l.y, g.w = l.w, g.h = l.h, g.buttonH = l.buttonH;
    g.chipsHeight = l.chipsHeight;
    g.lineH = hw::ui::UIScalePercent() * 18.0 / 100 * 1.2;
    return g;
}

hw::gameplay::targetingModalPlace gameplayScene::TargetingModal(const hw::gameplay::sceneView& sc,
                                                                const hw::gameplay::Tower& t) {
    // Clicks from half open on, against the resting place.
    if (!sc.inputView().sel.targetingModal || sc.presentation().uiAnim.targetingSlide < 0.5) return {};
    const auto m = hw::gameplay::hud::currentHUDMetrics();
    const auto panel = hud.targetingPanelBeside(sc, t);
    const auto g = hw::gameplay::hud::targetingModalLayout(m, sc.world(), t, 1, m.phone() ? nullptr : &panel);
    return {{g.restX, g.y, g.w, g.h}, g.classRows};
}

bool gameplayScene::CursorSelectableAt(double x, double y) { return s.CursorSelectableAt(x, y); }

const hw::gameplay::Enemy* gameplayScene::SelectableEnemyAt(const hw::gameplay::sceneView& sc, double x, double y) {
    const double alpha = hw::gameplay::render::computeInterpAlpha(renderer.interp, std::chrono::steady_clock::now());
    return hw::gameplay::render::findSelectableEnemyAt(sc.world(), renderer.queryScratch, alpha, x, y);
}

}  // namespace desktop
