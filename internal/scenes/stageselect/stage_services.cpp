#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

class Scene::stagesAccess final : public stageServices {
public:
    explicit stagesAccess(Scene& s) : s(s) {}
    const std::vector<LevelInfo>& levels() override { return s.levels; }
    const levelPresentation& presentation(size_t index) override { return s.presentations[index]; }
    int selectedLevel() override { return s.selectedLevel; }
    void selectLevel(int index) override { s.selectedLevel = index; }
    void revealSelectedLevel() override { s.ensureSelectedVisible(); }
    void clampListScroll() override { s.clampScroll(); }
    game::UIRect listBounds() override { return s.stageListBounds(); }
    double listHeight() override { return s.getLevelListHeight(); }
    double cardX() override { return s.stageCardX(); }
    double cardHeight() override { return s.getActualCardHeight(); }
    double cardWidth(const LevelInfo& l) override { return s.calculateLevelCardWidth(l); }
    double contentMargin() override { return s.desktopContentMargin(); }
    void startLevel(int64_t level, int64_t mode) override { s.startLevel(level, mode); }
    void drawMiniMap(drovik::Image* dst, const levelPresentation& p, const game::UIRect& r) override {
        s.drawMiniMap(dst, p, r);
    }
    void drawRoutes(drovik::Image* dst, const levelPresentation& p, double ox, double oy, double sc, double lineW,
                    double spawnR, double coreR, double coreSpin) override {
        s.drawRoutes(dst, p, ox, oy, sc, lineW, spawnR, coreR, coreSpin);
    }
    void openGauntletPreview(int gauntlet) override { s.openPhoneGauntletPreview(gauntlet); }
    bool gauntletPreviewOpen() override { return s.phoneGauntletPreviewOpen; }

private:
    Scene& s;
};

stageServices& Scene::stages() {
    if (!stagesStore) stagesStore = std::make_unique<stagesAccess>(*this);
    return *stagesStore;
}

}  // namespace hw::stageselect
