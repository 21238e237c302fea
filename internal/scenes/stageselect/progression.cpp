// Where the UPGRADES pages' modal owners and layers meet the hub's entry,
// tick and frame, and the EVOLUTIONS entry control of the TOWERS preview.

#include <algorithm>

#include "internal/input/gamepad.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"

namespace hw::stageselect {
namespace {
constexpr int keyV = 21;
}  // namespace

void Scene::enterUpgradePages() {
    ariaPicker.reset();
    if (auto* store = upgradesPage::starStore(pageHub())) syncARIASlots(*store);
    checkPendingUpgradeTutorials();
    // The return from a lesson held the tutorials back for this entry only.
    trainingTab.clearReturning();
    evolution.prepareRewards(pageHub());
    // ARIA speaks the tutorials: her portrait at half size, tinted to the panel.
    auto& spotlight = tutorial.spotlight();
    spotlight.PortraitW = 150, spotlight.PortraitH = 225;
    spotlight.Emotion = 1;
    spotlight.PanelColor = cyan;
    spotlight.DrawPortraitFunc = [&spotlight](drovik::Image* dst, double x, double y) {
        aria::EnsureGPUUploaded();
        if (drovik::Image* pic = aria::Portrait(spotlight.Emotion))
            aria::DrawPortraitTinted(dst, pic, spotlight.PanelColor, x, y, 0.5, 1);
    };
}

bool Scene::evolutionViewOpen() const { return evolution.isOpen(); }
bool Scene::ariaAbilityPickerOpen() const { return ariaPicker.isOpen(); }

bool Scene::updateARIAAbilityPicker() {
    if (!ariaPicker.isOpen()) return false;
    ariaPicker.update(pageHub());
    return true;
}

// Tab 20 has no page of its own: it is the evolution view's overview.
bool Scene::updateEvolutionView() {
    if (!evolution.isOpen() && activeTab == TabEvolution) evolution.open(pageHub(), "", "", "");
    if (!evolution.isOpen()) return false;
    evolution.update(pageHub());
    return true;
}

void Scene::drawEvolutionView(drovik::Image* dst) { evolution.draw(dst, pageHub()); }
void Scene::drawARIAAbilityPicker(drovik::Image* dst) { ariaPicker.draw(dst, pageHub()); }

double evolutionEntryControlHeight() {
    const auto& m = game::Layout();
    const bool compact = m.screenClass == game::ScreenClassTablet || m.screenClass == game::ScreenClassPhone;
    const double u = compact && m.nativePanels ? m.nativeUIScale : 1;
    const double s = 14 * u * ui::UIScalePercent() / 100;
    return std::max({double(m.MinTouchSize), 44 * u, 1.2 * s + 16 * u});
}

Scene::evolutionEntryInfo Scene::evolutionEntry() {
    evolutionEntryInfo e;
    if (saveManager == nullptr || topLevelGridVisible() || skillsTab.isOpen()) return e;
    if (activeTab != TabTowers || stageSelectUsesPhoneLayout()) return e;
    const auto& towers = getVisibleTowerIDs();
    const int selectedTower = towersTab.selected();
    if (selectedTower < 0 || selectedTower >= int(towers.size())) return e;
    const double h = evolutionEntryControlHeight();
    const UIRect B = computeDesktopTowerPreviewLayout().Synergies;
    e.tower = towers[size_t(selectedTower)];
    e.rect = {B.X + 12, B.Bottom() - h - 8, B.W - 24, h};
    e.shown = true;
    return e;
}

bool Scene::updateEvolutionEntryControl() {
    if (evolution.isOpen()) return false;
    const auto e = evolutionEntry();
    if (!e.shown) return false;
    bool open = in->KeyJustPressed(keyV) || (gamepad != nullptr && gamepad->Connected && gamepad->ActionX);
    if (!open) {
        const auto t = justTapped();
        const UIRect& r = e.rect;
        open = t.happened && r.W > 0 && r.H > 0 && t.x >= r.X && t.x < r.Right() && t.y >= r.Y && t.y < r.Bottom();
    }
    if (!open) return false;
    evolution.open(pageHub(), e.synergy, e.tower, "");
    return true;
}

void Scene::drawEvolutionEntryControl(drovik::Image* dst) {
    const auto e = evolutionEntry();
    if (!e.shown) return;
    const UIRect& r = e.rect;
    ui::FlushReadableRegion(dst, r.X, r.Y, r.W, r.H);
    shapes::DrawRect(dst, {10, 15, 25, 255}, r.X, r.Y, r.W, r.H);
    const bool hov = ui::IsHovered(r.X, r.Y, r.W, r.H);
    auto in = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H,
                              {cyan, {}, ui::SurfaceRaised, hov ? ui::StateHover : ui::StateIdle, ui::AccentNone, 0, time});
    const bool desktop = game::Layout().screenClass == game::ScreenClassDesktop;
    ui::DrawUITextInBoxSized(dst, desktop ? "EVOLUTIONS [V]" : "EVOLUTIONS", cyan, in.X, in.Y, in.W, in.H, 14);
}

void Scene::reportUpgradePages(game::MCPUIState& s) {
    const double W = screenW(), H = screenH();
    auto item = [&](std::string_view label, std::string_view kind, const UIRect& r, bool focused) {
        s.Items.push_back({std::string(label), std::string(kind), r.X / W, r.Y / H, r.W / W, r.H / H, focused});
    };
    if (ariaPicker.isOpen()) {
        ariaPicker.report(pageHub(), s);
        return;
    }
    if (evolution.isOpen()) {
        evolution.report(pageHub(), s);
        return;
    }
    if (activeTab == TabUpgrades && !topLevelGridVisible() && !upgradeGridMode) upgradesTab.report(pageHub(), s);
    if (const auto e = evolutionEntry(); e.shown) item("EVOLUTIONS", "button", e.rect, false);
}

}  // namespace hw::stageselect
