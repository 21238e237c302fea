/*
 * Lets stage pages work with the scene through one narrow interface instead of the whole Scene. A
 * nested adapter forwards each call to the campaign data, the list geometry or the phone overlays.
 * The Scene methods below hand that adapter, together with pageHub(), to the tab objects, so the
 * tabs hold the page logic and the scene keeps the shared state.
 */
#include "internal/data/gauntlet.hpp"
#include "internal/scenes/stageselect/campaign_page.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone_shell.hpp"
#include "internal/scenes/stageselect/localdate.hpp"

namespace hw::stageselect {

// Keeps nothing but a reference to the scene, so what one page writes through it, such as the
// selected level, is at once what the other pages and the list read.
class Scene::stagesAccess final : public stageServices {
public:
    explicit stagesAccess(Scene& s) : s(s) {}
    const std::vector<LevelInfo>& levels() override { return s.campaign.levels; }
    // Does no range check: the index must lie inside presentations. Callers that may hold -1 or a
    // stale index use presentationAt, which answers nullptr instead.
    const levelPresentation& presentation(size_t index) override { return s.campaign.presentations[index]; }
    const levelPresentation* presentationAt(int index) override {
        return index >= 0 && size_t(index) < s.campaign.presentations.size() ? &s.campaign.presentations[size_t(index)]
                                                                             : nullptr;
    }
    int selectedLevel() override { return s.campaign.selected; }
    // Stores the index unchecked and leaves the list where it is; a caller that wants the card on
    // screen follows with revealSelectedLevel().
    void selectLevel(int index) override { s.campaign.selected = index; }
    std::string_view challenge() override { return s.campaign.challengeID; }
    void clearChallenge() override { s.campaign.challengeID.clear(); }
    void revealSelectedLevel() override { s.ensureSelectedVisible(); }
    void clampListScroll() override { s.clampScroll(); }
    game::UIRect listBounds() override { return s.stageListBounds(); }
    double listHeight() override { return s.getLevelListHeight(); }
    double cardX() override { return s.stageCardX(); }
    double cardHeight() override { return getActualCardHeight(); }
    double cardWidth(const LevelInfo& l) override { return s.calculateLevelCardWidth(l); }
    double contentMargin() override { return desktopContentMargin(); }
    void startLevel(int64_t level, int64_t mode) override { s.startLevel(level, mode); }
    int64_t chosenDifficulty(int64_t level) override { return s.chosenDifficulty(level); }
    void chooseDifficulty(int64_t level, int64_t tier) override { s.campaign.difficulty[level] = tier; }
    void drawMiniMap(drovik::Image* dst, const levelPresentation& p, const game::UIRect& r) override {
        campaignPage::drawMiniMap(dst, p, r, s.time);
    }
    void drawRoutes(drovik::Image* dst, const levelPresentation& p, double ox, double oy, double sc, double lineW,
                    double spawnR, double coreR, double coreSpin) override {
        campaignPage::drawRoutes(dst, p, ox, oy, sc, lineW, spawnR, coreR, coreSpin, s.time);
    }
    void openStagePreview() override { s.phone().stageOverlays().openStage(s.pageHub()); }
    // A reference to the overlay's own value, so a page can scroll by assigning to it.
    double& overlayScroll() override { return s.phone().stageOverlays().scrollRef(); }
    double& overlayScrollLimit() override { return s.phone().stageOverlays().scrollLimitRef(); }
    void closeOverlays() override {
        s.phone().stageOverlays().reset(s.pageHub());
        s.phone().stageOverlays().hideAll();
        // -1 lies above the list, so the release that follows a closing overlay cannot pass for a
        // tap that began on a card.
        s.lists.dragStartY = s.lists.lastMouseY = -1;
    }
    void openGauntletPreview(int gauntlet) override { s.phone().stageOverlays().openGauntlet(s.pageHub(), gauntlet); }
    bool gauntletPreviewOpen() override { return s.phone().stageOverlays().gauntletOpen(); }
    void showGauntletDetail() override { s.phone().stageOverlays().showGauntlet(); }

private:
    Scene& s;
};

// The adapter is made on first use and keeps a reference to this Scene, so the Scene must stay at
// the same address once this has been called.
stageServices& Scene::stages() {
    if (!stagesStore) stagesStore = std::make_unique<stagesAccess>(*this);
    return *stagesStore;
}

UIRect Scene::dailyStartButtonBounds() { return dailyTab.startButton(pageHub(), stages()); }
// A clock set on the scene takes the place of the local date, for the daily configuration only.
void Scene::refreshDailyConfig() { dailyTab.refreshConfig(dailyClock ? dailyClock() : localDate()); }
void Scene::refreshDailyRecord() { dailyTab.refreshRecord(saveManager); }

void Scene::rebuildGauntlets() { gauntletTab.rebuild(campaign.levels); }
void Scene::launchGauntlet(size_t i) { gauntletTab.launch(pageHub(), stages(), i); }
UIRect Scene::gauntletRow(size_t i) { return gauntletTab.row(pageHub(), stages(), i); }
gauntletPage::layout Scene::computeDesktopGauntletPreviewLayout(const data::GauntletDef& g) {
    return gauntletTab.previewLayout(pageHub(), g);
}

void Scene::drawGauntletPreview(drovik::Image* dst) {
    const auto& all = data::AllGauntlets();
    const int sel = gauntletTab.selected();
    // The selection may be negative when nothing is chosen, and the definitions and the
    // presentations are two separate lists, so the index must fit both before either is read.
    if (sel < 0 || size_t(sel) >= all.size() || size_t(sel) >= gauntletTab.presentations().size()) return;
    const size_t gi = size_t(sel);
    // On a phone the preview is an overlay and appears only once opened; on other layouts it is
    // drawn whenever the selection is valid.
    if (stageSelectUsesPhoneLayout()) {
        auto& overlays = phone().stageOverlays();
        if (overlays.gauntletOpen())
            overlays.drawGauntlet(dst, pageHub(), stages(), gi, gauntletUnlocked(gi), gauntletCompleted(gi));
        return;
    }
    gauntletTab.drawPreview(dst, pageHub(), stages());
}


UIRect Scene::escalationStartButton() { return escalationTab.startButton(pageHub()); }

}  // namespace hw::stageselect
