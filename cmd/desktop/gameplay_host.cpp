#include "cmd/desktop/gameplay_host.hpp"

#include <chrono>

#include "fork/drovik/input.hpp"
#include "fork/drovik/run.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/enemy_side.hpp"
#include "internal/scenes/gameplay/tower_commands.hpp"
#include "internal/game/layout.hpp"
#include "internal/save/manager.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"

namespace desktop {

namespace {

// The HUD's buttons as the player's commands. The AUTO button, the panels
// and the help button are taken by input itself; only the wave and speed
// buttons come through here.
class hudCommands final : public hw::gameplay::hud::hudActions {
public:
    explicit hudCommands(hw::gameplay::Scene& s) : s(s) {}
    void SendWave() override {
        if (!s.canSpawnNextWave()) {
            hw::gameplay::showWaveSlotsFullMessage(s);
            return;
        }
        if (hw::gameplay::appliesLocally(s)) (void)hw::gameplay::sendNextWaveEarly(s);
    }
    void RequestGameSpeedIndex(int64_t index) override { (void)hw::gameplay::requestGameSpeedFromLocalInput(s, index); }
    void ToggleAutoSend() override {}
    void OpenControlsHelp() override {}
    void UpgradeTower(const hw::gameplay::Tower*) override {}
    void SellTower(const hw::gameplay::Tower*) override {}
    void CycleTowerMode(const hw::gameplay::Tower*) override {}
    void SetTargetMode(const hw::gameplay::Tower*, int64_t) override {}

private:
    hw::gameplay::Scene& s;
};

}  // namespace

gameplayFrameSettings readFrameSettings(const hw::save::Manager* save) {
    gameplayFrameSettings f;
    if (save == nullptr) return f;
    f.showFPS = save->IsShowFPS();
    f.groupedBars = save->AreHUDBarsGrouped();
    f.display.presentationPreset = save->GetPresentationPreset();
    f.display.laneMitered = save->GetLaneStyle() == 1;
    f.display.photosensitive = save->IsPhotosensitiveMode();
    f.display.screenShake = save->IsScreenShake();
    f.display.showDamageNumbers = save->IsShowDamageNums();
    return f;
}

gameplayScene::gameplayScene(hw::gameplay::Scene& s) : Agent(s, [this] { OnEnter(); }), s(s) {
    s.SetTickObserver(this);
    s.SetPresentationControls(this);
    SetReplayStatusSource(&replayStatus);
}

gameplayScene::~gameplayScene() = default;

void gameplayScene::readFrameInputs() {
    const auto set = readFrameSettings(save);
    renderer.settings = set.display;
    const auto [cx, cy] = cursorSource();
    const auto& p = s.presentation();
    const auto& sel = s.modeStates().sel;

    frameIn = {};
    frameIn.cursorX = cx, frameIn.cursorY = cy;
    frameIn.modal = p.pauseMenuOpen || s.State() == hw::gameplay::StateVictory ||
                    s.State() == hw::gameplay::StateDefeat;
    if (!sel.tower.empty()) {
        frameIn.placing = hw::data::GetTower(sel.tower);
        if (frameIn.placing != nullptr) frameIn.placingCost = s.modifiedTowerCost(frameIn.placing);
    }
    frameIn.selectedTower = sel.placed.get();
    frameIn.upgradePanelOpen = sel.showingUpgradeUI && frameIn.selectedTower != nullptr;
    if (sel.selectedEnemy.Live()) frameIn.selectedEnemy = sel.selectedEnemy.E, frameIn.enemyInfoSlide = sel.enemyInfoSlide;
    frameIn.state = s.State();
    frameIn.waveActive = s.waveDirector().waveMgr.isActive;
    frameIn.pauseFadeAlpha = p.uiAnim.pauseFadeAlpha;
    frameIn.mouseDown = drovik::IsMouseButtonPressed(drovik::MouseButtonLeft);

    hudIn.cursorX = cx, hudIn.cursorY = cy;
    hudIn.leftHeld = drovik::IsMouseButtonPressed(drovik::MouseButtonLeft);
    hudIn.showFPS = set.showFPS;
    hudIn.groupedBars = set.groupedBars;
    hudIn.fps = drovik::ActualFPS();
    hudIn.scoreMultText = s.scoreSkillMultText();
    hudIn.pauseMenuOpen = p.pauseMenuOpen;
    hudIn.photosensitive = set.display.photosensitive;
    hudIn.sellArmedTower = sel.sellArmedTower.get();
    hudIn.sellArmedAt = sel.sellArmedAt;
}

// Later layers draw over earlier ones; a layer of the frame is one call here.
void gameplayScene::drawLayers(drovik::Image* screen) {
    renderer.drawProductionFrame(screen, s.world(), s.presentation(), frameIn);
    // Nothing under a modal answers the pointer.
    const bool suppressed = hw::ui::SetHoverInteractionsSuppressed(frameIn.modal);
    hud.refreshWavePreviewEntries(s);
    hud.drawUI(screen, s, hudIn);
    const auto& sel = s.modeStates().sel;
    if (sel.towers.size() > 1) {
        hud.drawMultiUpgradeUI(screen, s, hudIn);
    } else if (frameIn.upgradePanelOpen) {
        hud.drawSingleUpgradeUI(screen, s, hudIn, *frameIn.selectedTower, 1);
    }
    if (frameIn.selectedEnemy != nullptr) hud.drawEnemyInfoPanel(screen, s, *frameIn.selectedEnemy, frameIn.enemyInfoSlide);
    if (const hw::gameplay::Tower* t = sel.targetingTower.get(); sel.targetingModal && t != nullptr)
        hud.drawTargetingModal(screen, s, hudIn, *t, 1);
    hw::ui::SetHoverInteractionsSuppressed(suppressed);
    renderer.drawModalOverlays(screen, s.world(), s.presentation(), frameIn);
    // The end screen over the frozen battlefield, and the pause menu on top.
    endScreen.drawForScene(screen, s);
    endScreen.drawPauseMenu(screen, s);
}

void gameplayScene::Draw(drovik::Image* screen) {
    if (screen == nullptr) return;
    readFrameInputs();
    const auto [w, h] = screen->Size();
    if (!crispLayer || crispLayer->Size() != screen->Size()) {
        crispLayer = drovik::NewImage(w, h);
        hw::ui::PrepareCrispUIResources(crispLayer.get());
    }
    hw::ui::BeginCrispUIFrame(screen, crispLayer.get());
    drawLayers(screen);
    // The screen is the final image: queued text is replayed onto it, or the
    // tiles drawn on the layer are composited when the queue overflowed.
    auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
    (void)replay;  // replaying an empty queue only closes the frame
    hw::ui::ReplayCrispUICommands(screen);
    hw::ui::CompositeCrispUIRegions(screen, crispLayer.get(), regions, nullptr);
}

void gameplayScene::prepareFrame() {
    renderer.prepareEncounter(s.world());
    hud.prepareEncounter();
    hw::gameplay::endscreen::prewarmPauseMenuText();
    hw::gameplay::endscreen::prewarmEndScreenText();
    seenReentries = s.endOfLevel().stageReentries;
}

void gameplayScene::OnEnter() {
    s.OnEnter();
    prepareFrame();
}

void gameplayScene::OnExit() { s.OnExit(); }

hw::Result<void> gameplayScene::Update() {
    auto r = s.Update();
    if (s.endOfLevel().stageReentries != seenReentries) prepareFrame();  // retried or moved on in place
    return r;
}

void gameplayScene::TickStarting(hw::gameplay::World& w) {
    hw::gameplay::render::snapshotInterpolationState(w, renderer.interp, std::chrono::steady_clock::now());
}

std::pair<double, double> gameplayScene::ScreenShakeOffset() { return renderer.screenShakeOffset(s.presentation()); }

uint64_t gameplayScene::RenderTargetAllocations() { return s.RenderTargetAllocations(); }

uint64_t gameplayScene::RenderTargetBytes() { return s.RenderTargetBytes(); }

}  // namespace desktop

namespace desktop {

bool gameplayScene::WaveButtonClick(hw::gameplay::Scene& sc, double x, double y) {
    hudCommands act(sc);
    return hud.handleDesktopWaveButtonInput(sc, x, y, act);
}

bool gameplayScene::SpeedControlsClick(hw::gameplay::Scene& sc, double x, double y) {
    hudCommands act(sc);
    return hud.handleDesktopSpeedControlsInput(sc, hudIn, x, y, act);
}

hw::gameplay::phoneControlRect gameplayScene::AutoSendButton() {
    const auto& r = hud.autoSendBtn;
    return {r.X, r.Y, r.W, r.H};
}

hw::gameplay::upgradePanelGeometry gameplayScene::UpgradePanel(const hw::gameplay::Scene& sc,
                                                               const hw::gameplay::Tower& t) {
    const auto l = hud.upgradePanelPlace(sc, t);
    hw::gameplay::upgradePanelGeometry g;
    g.x = l.x, g.y = l.y, g.w = l.w, g.h = l.h, g.buttonH = l.buttonH;
    g.lineH = hw::ui::UIScalePercent() * 18.0 / 100 * 1.2;
    return g;
}

hw::gameplay::targetingModalPlace gameplayScene::TargetingModal(const hw::gameplay::Scene& sc,
                                                                const hw::gameplay::Tower& t) {
    // The modal is drawn fully open as soon as it opens, so it takes clicks at once.
    if (!sc.modeStates().sel.targetingModal) return {};
    const auto g = hw::gameplay::hud::targetingModalLayout(hw::gameplay::hud::currentHUDMetrics(), sc.world(), t, 1);
    return {{g.restX, g.y, g.w, g.h}, g.classRows};
}

const hw::gameplay::Enemy* gameplayScene::SelectableEnemyAt(const hw::gameplay::Scene& sc, double x, double y) {
    const double alpha = hw::gameplay::render::computeInterpAlpha(renderer.interp, std::chrono::steady_clock::now());
    return hw::gameplay::render::findSelectableEnemyAt(sc.world(), renderer.queryScratch, alpha, x, y);
}

}  // namespace desktop
