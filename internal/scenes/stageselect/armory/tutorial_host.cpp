/*
 * Lets the upgrade tutorials read and drive the hub through one adapter over the scene. Calls go
 * straight to the page, grid, navigation or phone object that owns the state, so answers are
 * current and nothing is cached here. The phone queries answer nullopt when their layout or detail
 * page is not showing. The scene builds the adapter on first request and hands out the same one
 * afterwards.
 */
#include <algorithm>

#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"

namespace hw::stageselect {

// Nested in Scene to reach its private members; it holds only a reference, so it must not outlive
// the scene.
class Scene::tutorialAccess final : public tutorialHost {
public:
    explicit tutorialAccess(Scene& s) : s(s) {}
    void openTab(Tab tab) override {
        s.pages->skillsTab.close();
        s.activateSubTabInternal(tab, 0, "", false);
        // Done after the switch, so the armory grid ends hidden whatever the switch did to it.
        s.grids.setShown(landing::armory, false);
    }
    const std::vector<std::string>& visibleTowers() override { return s.pages->towersTab.visibleTowers(s.pageHub()); }
    int selectedTower() override { return s.pages->towersTab.selected(); }
    void selectTower(int index) override { s.pages->towersTab.select(index); }
    void revealSelectedTower() override { s.pages->towersTab.ensureSelectedVisible(s.pageHub()); }
    game::UIRect towerCard(int index) override { return towersPage::cardBounds(s.pageHub(), index); }
    int selectedHero() override { return s.pages->heroesTab.selected(); }
    void selectHero(int index) override { s.pages->heroesTab.select(index); }
    upgradesPage& upgrades() override { return s.pages->upgradesTab; }
    void showUpgradeSection(int section) override {
        s.grids.setShown(landing::upgrade, false);
        s.pages->upgradesTab.showSection(section);
    }
    bool upgradeGridShown() override { return s.grids.shown(landing::upgrade); }
    bool glossaryGridShown() override { return s.grids.shown(landing::glossary); }
    const skillsPage& skills() override { return s.pages->skillsTab; }
    Tab activeTab() override { return s.nav.tab(); }
    bool gridShown() override { return s.topLevelGridVisible(); }
    // An open skills panel does not count as modal here; callers read that through skills().
    bool modalOpen() override { return s.pages->evolution.isOpen() || s.pages->ariaPicker.isOpen(); }
    bool returningFromTraining() override { return s.pages->trainingTab.returning(); }
    std::optional<game::UIRect> phoneTowerSkillsButton() override {
        // The layout test comes first, so the phone shell is not touched on other layouts.
        if (!stageSelectUsesPhoneLayout() || !s.phone().armory().towerOpen()) return std::nullopt;
        return s.phone().armory().towerSkillsButton(s.pageHub());
    }
    std::optional<game::UIRect> phoneHeroSkillsButton() override {
        if (!stageSelectUsesPhoneLayout() || !s.phone().armory().heroOpen()) return std::nullopt;
        return s.phone().armory().heroButton(s.pageHub(), 1);
    }
    std::optional<game::UIRect> phoneSkillAction(int node) override {
        if (!stageSelectUsesPhoneLayout()) return std::nullopt;
        auto& page = s.phone().skills();
        // This query can change the selection. It selects before reading the layout, so the action
        // button belongs to the requested node, and skips a node already selected.
        if (s.pages->skillsTab.selectedNode() != node) page.select(s.pageHub(), node);
        const phoneSkillsLayout* l = page.current(s.pageHub());
        if (l == nullptr) return std::nullopt;
        return l->action;
    }

private:
    Scene& s;
};

tutorialHost& Scene::tutorialPages() {
    if (!tutorialStore) tutorialStore = std::make_unique<tutorialAccess>(*this);
    return *tutorialStore;
}

}  // namespace hw::stageselect
