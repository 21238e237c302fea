/*
 * Gives the stage pages their view of the hub scene through one adapter that holds no state but a
 * reference to the scene. Reads and writes of the level rows, the selection, the chosen
 * difficulties and the challenge go straight to the scene's campaign data, so a change made
 * through it shows in the scene at once. List geometry is worked out on each call from the layout
 * in use, phone or desktop, while preview calls pass on to the phone shell's overlays. The
 * gauntlet preview is drawn from here too.
 */
#include "internal/data/gauntlet.hpp"
#include "internal/scenes/stageselect/play/campaign_page.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/scenes/stageselect/play/localdate.hpp"
#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/scenes/stageselect/phone/phone_overlay.hpp"

namespace hw::stageselect {

class Scene::stagesAccess final : public stageServices {
public:
    explicit stagesAccess(Scene& s) : s(s) {}
    const std::vector<LevelInfo>& levels() override { return s.campaign.levels; }
    const levelPresentation& presentation(size_t index) override { return s.campaign.presentations[index]; }
    // Takes a signed index because the shared selection is -1 when no row is chosen: that, or an
    // index past the last row, gives nullptr. presentation() needs an index already known to be in
    // range.
    const levelPresentation* presentationAt(int index) override {
        return index >= 0 && size_t(index) < s.campaign.presentations.size() ? &s.campaign.presentations[size_t(index)]
                                                                             : nullptr;
    }
    int selectedLevel() override { return s.campaign.selected; }
    void selectLevel(int index) override { s.campaign.selected = index; }
    std::string_view challenge() override { return s.campaign.challengeID; }
    void clearChallenge() override { s.campaign.challengeID.clear(); }
    void revealSelectedLevel() override { s.ensureSelectedVisible(); }
    void clampListScroll() override { s.clampScroll(); }
    // The order matters: a phone stage list on show with a kept layout answers with that layout's
    // viewport, and only without one is the phone panel or the desktop pane computed.
    game::UIRect listBounds() override {
        if (s.phone().stageListShown() && s.phone().stageList().kept()) return s.phone().stageList().kept()->viewport;
        if (stageSelectUsesPhoneLayout()) return phoneContentPanel(s.listTop, s.getLevelListHeight());
        return s.computeDesktopTwoPaneLayout(isTablet() ? 560 : 620).list;
    }
    double listHeight() override { return s.getLevelListHeight(); }
    double cardX() override {
        return stageSelectUsesPhoneLayout() ? phoneContentPanel(s.listTop, s.getLevelListHeight()).X + 6
                                            : desktopContentMargin();
    }
    double cardHeight() override { return getActualCardHeight(); }
    double cardWidth(const LevelInfo& l) override {
        // Takes 6 off each side to match cardX(): a panel 400 wide at X 10 gives a card from 16 to
        // 404.
        if (stageSelectUsesPhoneLayout()) return phoneContentPanel(s.listTop, s.getLevelListHeight()).W - 12;
        // Looks up by level id, not by row: id 1 reads presentations[0], so ids must run from 1
        // without gaps, in row order.
        return campaignPage::listCardWidth(s.campaign.presentations, s.campaign.presentations[size_t(l.ID - 1)]);
    }
    double contentMargin() override { return desktopContentMargin(); }
    void startLevel(int64_t level, int64_t mode) override { s.startLevel(level, mode); }
    // A level with no choice yet counts as tier 1; find() keeps this read from adding an entry to
    // the map.
    int64_t chosenDifficulty(int64_t level) override {
        auto it = s.campaign.difficulty.find(level);
        return it == s.campaign.difficulty.end() ? 1 : it->second;
    }
    void chooseDifficulty(int64_t level, int64_t tier) override { s.campaign.difficulty[level] = tier; }
    void drawMiniMap(drovik::Image* dst, const levelPresentation& p, const game::UIRect& r) override {
        campaignPage::drawMiniMap(dst, p, r, s.time);
    }
    void drawRoutes(drovik::Image* dst, const levelPresentation& p, double ox, double oy, double sc, double lineW,
                    double spawnR, double coreR, double coreSpin) override {
        campaignPage::drawRoutes(dst, p, ox, oy, sc, lineW, spawnR, coreR, coreSpin, s.time);
    }
    void openStagePreview() override { s.phone().stageOverlays().openStage(s.pageHub()); }
    // Hands out the overlay's own value by reference, so a caller's assignment scrolls it
    // directly.
    double& overlayScroll() override { return s.phone().stageOverlays().scrollRef(); }
    double& overlayScrollLimit() override { return s.phone().stageOverlays().scrollLimitRef(); }
    void closeOverlays() override {
        s.phone().stageOverlays().reset(s.pageHub());
        s.phone().stageOverlays().hideAll();
        // Puts the list's drag positions back to -1 as well, so none recorded before the close is
        // left over.
        s.lists.dragStartY = s.lists.lastMouseY = -1;
    }
    void openGauntletPreview(int gauntlet) override { s.phone().stageOverlays().openGauntlet(s.pageHub(), gauntlet); }
    bool gauntletPreviewOpen() override { return s.phone().stageOverlays().gauntletOpen(); }
    void showGauntletDetail() override { s.phone().stageOverlays().showGauntlet(); }

private:
    Scene& s;
};

// Built on the first call and kept, so later calls return the same object; it refers back to this
// scene and must not outlive it.
stageServices& Scene::stages() {
    if (!stagesStore) stagesStore = std::make_unique<stagesAccess>(*this);
    return *stagesStore;
}

void Scene::drawGauntletPreview(drovik::Image* dst) {
    const auto& all = data::AllGauntlets();
    const int sel = pages->gauntletTab.selected();
    // The presentations are checked as well as the gauntlet table, since they stay empty until the
    // page's rebuild() has run; until then nothing is drawn.
    if (sel < 0 || size_t(sel) >= all.size() || size_t(sel) >= pages->gauntletTab.presentations().size()) return;
    const size_t gi = size_t(sel);
    if (stageSelectUsesPhoneLayout()) {
        auto& overlays = phone().stageOverlays();
        // On the phone the preview exists only as an open overlay, and the return keeps the
        // desktop pane from being drawn there.
        if (overlays.gauntletOpen())
            overlays.drawGauntlet(dst, pageHub(), stages(), gi, gauntletPage::unlocked(saveManager, gi),
                                  gauntletPage::completed(saveManager, gi));
        return;
    }
    pages->gauntletTab.drawPreview(dst, pageHub(), stages());
}

}  // namespace hw::stageselect
