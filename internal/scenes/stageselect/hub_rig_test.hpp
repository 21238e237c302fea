/*
 * Gives hub tests a fixture that feeds fake input to a real Scene, runs its ticks and inspects or
 * compares the frames it draws. SetUp builds the Scene over fakes the fixture owns; key, press and
 * click write into them and run tick, which calls Update and then drops the one-tick input.
 * hubTestAccess reads or overwrites private state between ticks, past the hub's own transitions.
 * The picture and layout helpers draw under a temporary scale and put it back, because the layout,
 * the UI pointer and the scale source are shared across tests.
 */
#pragma once

// A hub on the GL stack at 1920 by 1080 with scripted input.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/data/data.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/scenes/stageselect/fakes_test.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/scenes/stageselect/play/campaign_page.hpp"
#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/scene.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/ui.hpp"

namespace hw::stageselect {

// Reaches the hub's private state where a test sets up a position.
struct hubTestAccess {
    static hubPages& pages(Scene& s) { return *s.pages; }
    // The hub's state as a test reads it.
    static Tab ActiveTab(Scene& s) { return s.nav.tab(); }
    static int StagesSubTab(Scene& s) { return s.nav.stagesSub(); }
    static int SelectedLevel(Scene& s) { return s.campaign.selected; }
    static double ScrollOffset(Scene& s) { return s.lists.offset; }
    static double ScrollVelocity(Scene& s) { return s.lists.velocity; }
    static bool PlayGridMode(Scene& s) { return s.grids.shown(landing::play); }
    // Reads 0.2 right after a drill is armed and exactly 0 once its move has run, so a test can
    // tell a running fade from a finished one.
    static double GridDrillTimer(Scene& s) { return s.grids.drill().remaining(); }
    static double TabFadeAlpha(Scene& s) { return s.nav.fade(); }
    static const std::vector<LevelInfo>& Levels(Scene& s) { return s.campaign.levels; }
    static double DisplayCrystals(Scene& s) { return s.chrome.sidebar().crystals().shown(); }
    static double ListTop(Scene& s) { return s.listTop; }
    // The accessors that return a plain reference let a test write the state directly; nothing
    // that normally follows such a change runs with the write.
    static int& selected(Scene& s) { return s.campaign.selected; }
    static std::string& challenge(Scene& s) { return s.campaign.challengeID; }
    static challengeCardMap& challengeCards(Scene& s) { return s.campaign.challengeCards; }
    static double& scroll(Scene& s) { return s.lists.offset; }
    static double maxScroll(Scene& s) { return s.getMaxScroll(); }
    static stageServices& stages(Scene& s) { return s.stages(); }
    static double& velocity(Scene& s) { return s.lists.velocity; }
    static bool highlight(Scene& s) { return s.pages->firstVisit.campaignCardLit(); }
    // Writing here changes the page as jump does: the fade, the kept scroll and the sub-tabs stay
    // as they were.
    static Tab& tab(Scene& s) { return s.nav.active; }
    // Setting a grid's flag this way leaves its hover alone, whereas landingGrids::show also puts
    // the hover back to -1.
    static bool& experimentalGrid(Scene& s) { return s.grids.grids[size_t(landing::experimental)].shown; }
    static bool& codexGrid(Scene& s) { return s.grids.grids[size_t(landing::codex)].shown; }
    static bool& glossaryGrid(Scene& s) { return s.grids.grids[size_t(landing::glossary)].shown; }
    static glossaryTabState& glossary(Scene& s) { return s.pages->glossaryTab.st; }
    static const glossaryTowerDetailLines& glossaryTowerLines(Scene& s) { return s.pages->glossaryTab.towerLines; }
    static double& skillsScroll(Scene& s) { return s.pages->skillsTab.state().scroll; }
    static hubGates& gates(Scene& s) { return s.gates; }
    static Scene::customTabState& customTab(Scene& s) { return s.customTab; }
    static landingGrids& grids(Scene& s) { return s.grids; }
    static bool& playGrid(Scene& s) { return s.grids.grids[size_t(landing::play)].shown; }
    // Gives the index of the card under focus, or -1 when none is.
    static int gridHover(Scene& s, landing g) { return s.grids.grids[size_t(g)].hover; }
    static rogueTabState& rogue(Scene& s) { return s.pages->rogueTab.st; }
    static double& detailScroll(Scene& s) { return s.phone().stageOverlays().scrollRef(); }
    static std::vector<LevelInfo>& levels(Scene& s) { return s.campaign.levels; }
    static std::vector<levelPresentation>& presentations(Scene& s) { return s.campaign.presentations; }
    static double& clock(Scene& s) { return s.time; }
    static std::unordered_map<int64_t, int64_t>& difficulties(Scene& s) { return s.campaign.difficulty; }
    static bool& actOpen(Scene& s) { return s.phone().stageList().actOpenFlag(); }
    static phoneStageList& stageList(Scene& s) { return s.phone().stageList(); }
    static phoneStageDetail& stageDetail(Scene& s) { return s.phone().stageOverlays().stageDetail(); }
    static int& stagesSubTab(Scene& s) { return s.nav.stagesPage; }
    static bool& upgradeGrid(Scene& s) { return s.grids.grids[size_t(landing::upgrade)].shown; }
    static bool& armoryGrid(Scene& s) { return s.grids.grids[size_t(landing::armory)].shown; }
    static upgradesTabState& upgrades(Scene& s) { return s.pages->upgradesTab.tab; }
    static evolutionUIState& evolution(Scene& s) { return s.pages->evolution.st; }
    static ariaPickerState& picker(Scene& s) { return s.pages->ariaPicker.st; }
    static evolutionLayout evolutionLayoutOf(Scene& s) { return s.pages->evolution.layout(s.pageHub()); }
    static evolutionPage::entry evolutionEntryOf(Scene& s) {
        return s.pages->evolutionEntry(s.pageHub(), s.tutorialPages());
    }
    static ariaPickerLayout pickerLayoutOf(Scene& s) { return s.pages->ariaPicker.layout(s.pageHub()); }
    static void openPicker(Scene& s, int slot) { s.pages->ariaPicker.open(s.pageHub(), slot); }
    static void openEvolution(Scene& s, std::string_view synergy, std::string_view tower) {
        s.pages->evolution.open(s.pageHub(), synergy, tower, "");
    }
    static void evolutionAction(Scene& s, evolutionCommand action, std::string_view id) {
        s.pages->evolution.activate(s.pageHub(), action, id);
    }
    static masteryPanelLayout masteryLayout(Scene& s) { return upgradesPage::masteryLayout(s.pageHub()); }
    static upgradeSectionGeometry upgradeGeometryOf(Scene& s) { return upgradesPage::geometry(s.pageHub()); }
    static const ui::Spotlight& spotlight(Scene& s) { return s.pages->tutorial.spotlight(); }
    // The tree is dereferenced unchecked, so the skills page must hold one before a test asks for
    // it.
    static const skillTreeLayout& tree(Scene& s) { return *s.pages->skillsTab.state().tree; }
    static int& selectedTower(Scene& s) { return s.pages->towersTab.selectedTower; }
    static void dropTowerDemo(Scene& s) { s.pages->towersTab.towerDemo.reset(); }
    static towersPage& towers(Scene& s) { return s.pages->towersTab; }
    static phoneArmoryOverlays& armory(Scene& s) { return s.phone().armory(); }
    static phoneSkillsPage& phoneSkills(Scene& s) { return s.phone().skills(); }
    static phoneNavBar& phoneNav(Scene& s) { return s.phone().nav(); }
    static phoneCodexPage& phoneCodex(Scene& s) { return s.phone().codex(); }
    static phoneDailyPage::described phoneDailySpec(Scene& s) {
        return s.phone().daily().spec(s.pageHub(), s.stages());
    }
    static void activatePhoneDaily(Scene& s, std::string_view id) {
        s.phone().daily().activate(s.pageHub(), s.stages(), id);
    }
    // The selection indexes levels without a check, so a test needs a stage selected within the
    // list before it calls this.
    static stagePreviewLayout selectedStagePreview(Scene& s) {
        return campaignPage::previewLayout(s.pageHub(), s.stages(), s.campaign.levels[size_t(s.campaign.selected)]);
    }
    static int& selectedHero(Scene& s) { return s.pages->heroesTab.selectedHero; }
    static int& skillNode(Scene& s) { return s.pages->skillsTab.state().selectedNode; }
    static bool trainingReturning(Scene& s) { return s.pages->trainingTab.returning(); }
    static const std::string& endlessRank(Scene& s) { return s.pages->endlessTab.rankText(); }
    // The label is copied into its own string, so the result stays usable after the page changes
    // or goes away.
    static std::string ariaSlotKeyLabel(Scene& s, int slot) {
        return std::string(s.pages->upgradesTab.slotHotkeyLabel(s.pageHub(), slot));
    }
    static const std::string& endlessHint(Scene& s, size_t gate) { return s.pages->endlessTab.hintText(gate); }
};

}  // namespace hw::stageselect

namespace hw::stageselect::testing {

// Feeds the UI's pointer queries from the same scripted input the Scene gets, so both see one
// cursor. in must be set before the pointer is installed, since neither query checks it for null.
struct hubPointer final : ui::Pointer {
    scriptedInput* in = nullptr;
    std::pair<double, double> LiveCursorPosition() const override { return in->CursorRef(); }
    // Answers from left, which click holds for a whole tick, and not from the leftPressed edge;
    // buttons other than 0 read as up.
    bool IsMouseButtonPressed(int b) const override { return b == 0 && in->left; }
};

// A tablet whose display scale leaves no room for two panes: the hub takes
// its phone layout over the whole 1920 by 1080 reference screen.
inline void usePhoneLayoutOnTablet() {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    // Written after InitLayout, so the forced scale stands whatever that call filled in.
    game::Layout().nativeScaleValid = true;
    game::Layout().nativeUIScale = 2.5;
}
// The screen class and layout are global, so a test that took the phone layout has to rebuild the
// desktop one before it goes on with desktop checks.
inline void restoreDesktopLayout() {
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

// Each test gets a fresh Scene and fresh fakes, while the GL stack, the shape cache and the game
// data are set up once and shared by the tests of the process.
class HubTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        // The skip returns from SetUp at once, so the test body does not run and hub stays null.
        // TearDown still runs, which is why it touches only the global hooks.
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        // The address is handed over rather than the value, so the scale changes made for a
        // picture need no second call.
        shapes::SetLayoutScaleSource(&scale);
        shapes::InitRuntimePrimitives();
        // A cache left by an earlier test is kept instead of built again.
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
        // The static's initializer runs once per process, so later fixtures skip these three calls
        // and share what they installed.
        static bool once = [] {
            data::Init();
            gameplay::InstallSimulationRandom();
            InitPackage();
            return true;
        }();
        (void)once;
        // Starts from the desktop layout even when an earlier test left the phone one in place.
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
        ui::SetUIScalePercent(100);
        // Connected before SetPointer, so the UI never sees a pointer without an input behind it.
        pointer.in = &input;
        ui::SetPointer(&pointer);
        // The Scene receives addresses of fixture members, so the fakes have to outlive it.
        hub = std::make_unique<Scene>(&setter, &level, &input);
        hub->SetSaveManager(&save);
        hub->SetAudioManager(&audio);
        hub->SetActions(&actions);
    }
    void TearDown() override {
        // Both hooks hold addresses inside this fixture, so they are cleared before it is
        // destroyed; otherwise the next user of the UI or the shapes would read freed memory.
        ui::SetPointer(nullptr);
        shapes::SetLayoutScaleSource(nullptr);
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // A failed assertion returns from this helper only: the remaining ticks are skipped,
            // but the calling test goes on unless it checks for the failure itself.
            ASSERT_TRUE(hub->Update());
            // Edges last for one Update, so with n above 1 only the first tick sees a key or
            // action set beforehand.
            input.clearEdges();
            actions.pressed.clear();
        }
    }
    void press(int action) {
        // The list is replaced, not extended, so one tick carries exactly this action.
        actions.pressed = {action};
        tick();
    }
    void key(int k) {
        input.pressed = {k};
        tick();
    }
    // A left click (press, then release) at a point.
    void click(double x, double y) {
        input.x = x, input.y = y;
        // The held flag and the edge go up together, then the release gets a tick of its own, so a
        // control that reacts to either half of a click is reached. The cursor stays at the point
        // afterwards.
        input.left = true, input.leftPressed = true;
        tick();
        input.left = false, input.leftReleased = true;
        tick();
    }
    // The hub's frame with its overlay, composed as the host composes it,
    // against the golden picture of that name.
    void picture(const char* name, int W = 1920, int H = 1080) {
        const std::vector<std::uint8_t> px = picturePixels(W, H);
        // An empty result means the draw failed and was already reported, so no comparison is made
        // on missing pixels.
        if (px.empty()) return;
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, px, W, H, {rendertesting::golden::Count::Channels, 200});
    }
    // The composed frame's pixels at W by H, for a compare that leaves a part out.
    std::vector<std::uint8_t> picturePixels(int W, int H) {
        std::vector<std::uint8_t> px;
        // A smaller window draws the 1920 by 1080 layout at its own scale.
        // The layout's own scale too: the clipped lists cut in the image's pixels by it.
        const double was = scale, wasLayout = game::Layout().layoutScale;
        // Only the width sets the scale: 960 gives 0.5, so a height of 540 keeps the layout's
        // proportions.
        scale = game::Layout().layoutScale = W / 1920.0;
        // The hub draws into scene, layer serves the crisp texts, and the composition ends in
        // finalImg, the one image read back.
        auto scene = drovik::NewImage(W, H), layer = drovik::NewImage(W, H), finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
        const bool drawn = drovik::testgl::frame([&] {
            hub->settleForPicture();
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0808, 0x0c0c, 0x1414, 0xffff},
                                             [&] {
                                                 hub->Draw(scene.get());
                                                 hub->DrawOverlay(scene.get());
                                             });
        });
        // Restored before the check below, so a frame that failed to draw does not leave its scale
        // to later ones.
        scale = was, game::Layout().layoutScale = wasLayout;
        if (!drawn) {
            ADD_FAILURE() << "the frame was not drawn";
            return px;
        }
        px = drovik::testgl::pixels(finalImg.get());
        return px;
    }
    // One frame of draw at W by H (the 1920 by 1080 layout at that scale)
    // under the layout check. The check reads where the drawing calls place
    // texts and panels, not pixels, so the frame's image drops its draws as a
    // frame drawn for no picture does: the software renderer then fills
    // nothing, which made a long loop of these frames cost minutes.
    void layoutCheckFrame(ui::LayoutCheck& check, int W, int H, const std::function<void(drovik::Image*)>& draw) {
        const double was = scale, wasLayout = game::Layout().layoutScale;
        scale = game::Layout().layoutScale = W / 1920.0;
        auto img = drovik::NewImage(W, H);
        // Set on the image before any drawing, as the frame is drawn afresh and nothing is carried
        // over.
        img->SetRedrawnEveryFrame(true);
        auto& discard = drovik::testgl::start().h.discard;
        // This flag belongs to the shared GL stack, so it must be off again before a picture is
        // taken, or that picture's draws would be dropped too.
        discard.store(true);
        ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, scale);
        // A non-fatal expectation, so a failed frame still reaches the lines below that detach the
        // check and restore the shared state.
        EXPECT_TRUE(drovik::testgl::frame([&] { draw(img.get()); }));
        check.EndFrame();
        // The check usually lives on the caller's stack, so the global pointer to it is dropped
        // before this returns.
        ui::SetLayoutCheck(nullptr);
        discard.store(false);
        scale = was, game::Layout().layoutScale = wasLayout;
    }
    // What the layout check finds in the frame of picture() (of this hub or another), one line a finding.
    std::vector<std::string> layoutFindings(int W = 1920, int H = 1080, Scene* of = nullptr,
                                            ui::LayoutCheck::Checks checks = ui::LayoutCheck::Geometry) {
        Scene& s = of != nullptr ? *of : *hub;
        ui::LayoutCheck check{checks};
        // Runs the same three calls in the same order as picturePixels, so the findings describe
        // the frame a golden picture would show.
        layoutCheckFrame(check, W, H, [&](drovik::Image* img) {
            s.settleForPicture();
            s.Draw(img);
            s.DrawOverlay(img);
        });
        std::vector<std::string> out;
        for (const ui::LayoutFinding& f : check.Report())
            out.push_back(std::string(ui::LayoutFindingKindName(f.What)) + " \"" + f.Text + "\" against \"" + f.Other + "\"");
        return out;
    }
    // Leaves the landing grid for the CAMPAIGN page and lets the drill run out.
    void openCampaign() {
        key(44);  // digit 1: the first PLAY card
        // The fade takes 0.2 s at 1/60 s a tick, which is 12 ticks; the thirteenth ends it even if
        // rounding leaves the timer just above zero.
        tick(13);
    }
    // The same for the GAUNTLET page, the fifth PLAY card.
    void openGauntlets() {
        // Digit keys run on from 44 for digit 1, so 48 is digit 5. It counts on the PLAY grid
        // being shown, as it is in a new hub.
        key(44 + 4);
        tick(13);
    }

    double scale = 1;
    scriptedInput input;
    hubPointer pointer;
    fakeSetter setter;
    fakeLevelSetter level;
    fakeSave save;
    fakeAudio audio;
    fakeActions actions;
    // Declared last and so destroyed first, while the fakes it points to are still alive.
    std::unique_ptr<Scene> hub;
};

}  // namespace hw::stageselect::testing
