// The phone shell around the pages: the layout watch that puts the hub back
// into a consistent state after a resize, the bottom navigation with its More
// popup, the header band, and which tabs show as declarative pages.

#include <algorithm>
#include <charconv>

#include "internal/render/shapes/catalogue.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr int keyArrowLeft = 29, keyArrowRight = 30;

struct navSlot {
    const char* label;
    RGBA color;
    TabGroup group;  // -1: the MORE slot
};
constexpr navSlot navSlots[] = {
    {"PLAY", {0, 255, 255, 255}, GroupPlay},
    {"ARMORY", {255, 0, 255, 255}, GroupArsenal},
    {"CODEX", {0, 255, 100, 255}, GroupCodex},
    {"MORE", {255, 255, 255, 255}, -1},
};
constexpr Scene::phoneMoreItem moreItems[] = {
    {GroupMusic, "MUSIC", {180, 100, 255, 255}},
    {GroupExperimental, "EXPERIMENTAL", {255, 50, 200, 255}},
    {GroupOptions, "OPTIONS", {255, 80, 80, 255}},
    {GroupCredits, "CREDITS", {255, 100, 200, 255}},
};

double moreRowHeight() { return std::max(56.0, minTouch()); }

ui::SurfaceStyle chromeStyle(RGBA accent, RGBA face, uint8_t kind, uint8_t state, uint8_t trim, double depth,
                             double time) {
    ui::SurfaceStyle s;
    s.Accent = accent, s.Fill = face, s.Elevation = kind, s.State = state, s.AccentSide = trim, s.Depth = depth;
    s.Time = time;
    return s;
}

}  // namespace

// ---- The layout watch ----

void Scene::refreshPhoneLayout() {
    bool compact = stageSelectUsesPhoneLayout();
    const auto& l = game::Layout();
    auto [canvasW, canvasH] = game::GameplayCanvasSize();
    std::array<int64_t, 9> snap{l.ScreenWidth,   l.ScreenHeight,  l.SafeInsetLeft, l.SafeInsetTop, l.SafeInsetRight,
                                l.SafeInsetBottom, l.MinTouchSize, int64_t(canvasW), int64_t(canvasH)};
    uint64_t rev = game::CurrentLayoutMetrics().Revision;
    bool changed = phoneLayoutSnapshotValid && (snap != phoneLayoutSnapshot || rev != phoneLayoutRevision);
    // The desktop layout keeps its behaviour on a resize: only a change that
    // involves the phone layout resets and blocks.
    if (!compact && !phoneLayoutWasCompact) changed = false;
    phoneLayoutRevision = rev;
    if (changed) {
        tapTrackingActive = false, tapMoved = true;
        phoneStageDifficultyOpen = false;
        phoneLayoutAwaitRelease = true;
        isDragging = false, scrollVelocity = 0;
        phoneDetailScroll = 0;
        if (compact && !phoneLayoutWasCompact && !topLevelGridVisible() && activeTab == TabStages) {
            phoneStagePreviewOpen = stagesSubTab == 0 && selectedChallengeID.empty() && selectedLevel >= 0;
            phoneChallengePreviewOpen = !selectedChallengeID.empty();
            phoneGauntletPreviewOpen = stagesSubTab == 1;
        }
    }
    phoneLayoutSnapshot = snap;
    phoneLayoutSnapshotValid = true;
    phoneLayoutWasCompact = compact;
    if (compact || changed) {
        contentTop = double(l.SafeInsetTop) + (compact ? 40 : 20);
        listTop = contentTop + groupSubTabBarHeight(activeGroup());
    }
}

bool Scene::syncPhoneLayout() {
    refreshPhoneLayout();
    if (!phoneLayoutAwaitRelease) return false;
    if (!in->LeftDown() && !in->LeftJustReleased()) phoneLayoutAwaitRelease = false;
    return true;
}

// ---- Which tabs are pages ----

bool Scene::phoneModesPageActive() const {
    if (topLevelGridVisible()) return false;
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

bool Scene::phoneFocusedPageOpen() const {
    if (!phoneModernPageActive() || topLevelGridVisible()) return false;
    if (activeTab == TabRogue && game::IsPhone() && phoneRogueTab.pageOpen()) return true;
    if (phoneCodexPageActive() && phoneCodexSubViewOpen()) return true;
    return phoneModesFocused();
}

// ---- The mode page runner ----

phonePageState& Scene::phoneModePageState(std::string_view page) {
    auto it = phoneModes.pages.find(page);
    if (it == phoneModes.pages.end()) it = phoneModes.pages.emplace(std::string(page), phonePageState{}).first;
    return it->second;
}

void Scene::phoneModeBack() {
    cancelClaimedThisFrame = true;
    if (activeTab == TabStages && phoneGauntletPreviewOpen) {
        phoneGauntletPreviewOpen = false;
        return;
    }
    if (phoneModeTabs.closeDetail(activeTab)) return;
    dailyTab.setArmed(false);
    if (activeGroup() == GroupExperimental) {
        experimentalGridDrillOut();
    } else {
        playGridDrillOut();
    }
}

void Scene::runPhoneModePage(std::string_view page, const std::function<void(std::string_view)>& activate,
                             const phonePageSpec& spec) {
    auto& state = phoneModePageState(page);
    const auto& l = measurePhonePage(spec, state);
    auto id = updatePhonePage(state, l);
    if (!id.empty()) activate(id);
}

void Scene::drawPhoneModePage(drovik::Image* dst, std::string_view page, const phonePageSpec& spec) {
    drawPhonePage(dst, measurePhonePage(spec, phoneModePageState(page)));
}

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

// ---- Bottom navigation and the More popup ----

UIRect Scene::phoneMorePopupBounds(size_t n) const {
    auto nav = phoneBottomNavMetrics();
    double rowH = moreRowHeight();
    double h = double(n) * (rowH + 4) - 4 + 16;
    double w = std::max(280.0, nav.width * 0.5);
    if (game::Layout().screenClass == game::ScreenClassPhone) w = std::min(w, nav.width - 16);
    return {nav.left + nav.width - w - 8, nav.top - h - 8, w, h};
}

const std::vector<Scene::phoneMoreItem>& Scene::phoneMoreVisibleItems() {
    phoneMoreItemsBuf.clear();
    for (const auto& it : moreItems) {
        if (it.Group == GroupCredits && !creditsUnlocked(saveManager)) continue;
        phoneMoreItemsBuf.push_back(it);
    }
    return phoneMoreItemsBuf;
}

void Scene::resetPhoneMoreFocus() {
    phoneMoreFocus = {};
    TabGroup g = activeGroup();
    const auto& items = phoneMoreVisibleItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].Group == g) {
            phoneMoreFocus.Focus = int64_t(i);
            break;
        }
    }
}

bool Scene::applyPhoneMoreFocusInput(bool close, bool up, bool down, bool confirm) {
    if (!phoneMoreMenuOpen) return false;
    cancelClaimedThisFrame = true;
    if (close) {
        phoneMoreMenuOpen = false;
        tapTrackingActive = false, tapMoved = true;
        return true;
    }
    const auto& items = phoneMoreVisibleItems();
    int64_t n = int64_t(items.size());
    if (n == 0) return true;
    auto& f = phoneMoreFocus;
    f.Focus = std::clamp<int64_t>(f.Focus, 0, n - 1);
    if (up) {
        f.Focus = (f.Focus - 1 + n) % n, f.FocusVisible = true;
    } else if (down) {
        f.Focus = (f.Focus + 1) % n, f.FocusVisible = true;
    }
    if (confirm) {
        TabGroup g = items[size_t(f.Focus)].Group;
        phoneMoreMenuOpen = false;
        tapTrackingActive = false, tapMoved = true;
        activateSidebarGroup(g);
    }
    return true;
}

bool Scene::updatePhoneMoreFocus() {
    if (!stageSelectUsesPhoneLayout() || !phoneMoreMenuOpen) return false;
    if (handlePhoneChromeInput()) {
        cancelClaimedThisFrame = true;
        tapTrackingActive = false, tapMoved = true;
        return true;
    }
    auto act = [this](int a) { return actions != nullptr && actions->JustPressed(a); };
    bool close = act(ActionCancel) || in->KeyJustPressed(keyEscape);
    bool up = act(ActionNavUp) || act(ActionNavLeft) || in->KeyJustPressed(keyArrowUp) || in->KeyJustPressed(keyArrowLeft);
    bool down = act(ActionNavDown) || act(ActionNavRight) || in->KeyJustPressed(keyArrowDown) ||
                in->KeyJustPressed(keyArrowRight) || in->KeyJustPressed(keyTab);
    bool confirm = act(ActionConfirm) || in->KeyJustPressed(keyEnter);
    return applyPhoneMoreFocusInput(close, up, down, confirm);
}

bool Scene::handlePhoneChromeInput() {
    if (stageSelectModalFocusOpen() || phoneFocusedPageOpen()) return true;
    if (!in->LeftJustPressed()) return false;
    auto [x, y] = in->CursorRef();
    return handlePhoneBottomNavInput(int(x), int(y));
}

bool Scene::handlePhoneBottomNavInput(int x, int y) {
    if (stageSelectModalFocusOpen() || phoneFocusedPageOpen()) return true;
    if (phoneMoreMenuOpen) {
        if (!handlePhoneMoreMenuInput(x, y)) phoneMoreMenuOpen = false;
        return true;
    }
    auto nav = phoneBottomNavMetrics();
    const auto& l = game::Layout();
    if (y < nav.top) return false;
    if (y >= double(l.ScreenHeight - l.SafeInsetBottom) || x < nav.left || x >= nav.left + nav.width) return true;
    int slot = std::clamp(int((x - nav.left) / std::max(1e-9, nav.slot)), 0, 3);
    const auto& s = navSlots[slot];
    if (s.group < 0) {
        phoneMoreMenuOpen = true;
        resetPhoneMoreFocus();
        return true;
    }
    bool back = s.group == activeGroup() && needsBackButton();
    phoneMoreMenuOpen = false;
    if (back && !phoneModernPageActive()) {
        triggerBackButton();
    } else {
        activateSidebarGroup(s.group);
    }
    return true;
}

bool Scene::handlePhoneMoreMenuInput(int x, int y) {
    const auto& items = phoneMoreVisibleItems();
    auto P = phoneMorePopupBounds(items.size());
    if (x < P.X || x > P.Right() || y < P.Y || y > P.Bottom()) return false;
    double rowH = moreRowHeight(), ry = P.Y + 8;
    for (const auto& it : items) {
        if (ry <= y && y < ry + rowH) {
            TabGroup g = it.Group;
            phoneMoreMenuOpen = false;
            activateSidebarGroup(g);
            return true;
        }
        ry += rowH + 4;
    }
    return true;
}

bool Scene::phoneChromeSurfacePressed(const UIRect& r) const {
    return ui::IsHovered(r.X, r.Y, r.W, r.H) && in->LeftDown();
}

void Scene::drawPhoneBottomNav(drovik::Image* dst) {
    auto nav = phoneBottomNavMetrics();
    double navH = phoneNavigationHeight();
    // Text queued by the page is composited first, so the bar covers it.
    ui::FlushReadableRegion(dst, 0, nav.top, screenW(), navH);
    ui::DrawSurface(dst, 0, nav.top, screenW(), navH,
                    chromeStyle({40, 60, 90, 200}, {5, 10, 20, 200}, ui::SurfaceRecessed, ui::StateIdle, ui::AccentTop,
                                3, time));
    bool pageActive = phoneModernPageActive();
    bool compact = game::Layout().screenClass == game::ScreenClassPhone &&
                   ((activeTab == TabStages && stagesSubTab == 0 && !topLevelGridVisible() && !phoneStagePreviewOpen &&
                     !phoneChallengePreviewOpen && !phoneGauntletPreviewOpen) ||
                    pageActive);
    double unit = compact ? phonePageUnit() : 1;
    TabGroup g = activeGroup();
    bool moreActive = phoneMoreMenuOpen;
    for (const auto& it : phoneMoreVisibleItems()) moreActive = moreActive || it.Group == g;
    bool back = needsBackButton() && !pageActive;
    bool padCursor = padCursorActive();
    for (int i = 0; i < 4; ++i) {
        const auto& s = navSlots[i];
        bool active = s.group < 0 ? moreActive : s.group == g;
        UIRect r{nav.left + i * nav.slot + 2, nav.top + 4, nav.slot - 4, navH - 8};
        uint8_t state = phoneChromeSurfacePressed(r) ? ui::StatePressed
                        : active                      ? ui::StateSelected
                        : ui::IsHovered(r.X, r.Y, r.W, r.H) ? ui::StateHover
                                                            : ui::StateIdle;
        auto f = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H,
                                 chromeStyle(s.color, {}, ui::SurfaceRaised, state, ui::AccentBottom, 4, time));
        if (active && padCursor) ui::DrawFocusFrame(dst, s.color, f.X, f.Y, f.W, f.H, time);
        double cx = f.X + f.W / 2;
        double side = compact ? 6 * unit : 8, top = compact ? f.Y + 8 * unit : f.Y + f.H / 2 - 14;
        RGBA ind = active ? s.color : RGBA{uint8_t(s.color.R / 2), uint8_t(s.color.G / 2), uint8_t(s.color.B / 2), s.color.A};
        shapes::DrawRect(dst, ind, cx - side / 2, top, side, side);
        std::string_view label = active && s.group >= 0 && back ? "BACK" : s.label;
        double size = compact ? 13 * unit : 16;
        double ly = compact ? f.Y + f.H - 3 * unit - 0.6 * phonePageScaled(13 * unit) : f.Y + f.H - 16;
        ui::DrawUITextCenteredSized(dst, label, int(cx), int(ly), active ? s.color : palette::text, size);
    }
}

void Scene::drawPhoneMoreMenu(drovik::Image* dst) {
    if (!phoneMoreMenuOpen) return;
    hoverRestore restore{ui::SetHoverInteractionsSuppressed(false), true};
    auto nav = phoneBottomNavMetrics();
    shapes::DrawRect(dst, {20, 30, 45, 150}, 0, 0, screenW(), nav.top);
    const auto& items = phoneMoreVisibleItems();
    auto P = phoneMorePopupBounds(items.size());
    ui::FlushReadableRegion(dst, P.X, P.Y, P.W, P.H);
    shapes::DrawRect(dst, {7, 12, 22, 255}, P.X, P.Y, P.W, P.H);
    ui::DrawSurface(dst, P.X, P.Y, P.W, P.H,
                    chromeStyle({60, 100, 140, 255}, {10, 17, 29, 255}, ui::SurfaceFloating, ui::StateIdle,
                                ui::AccentTop, 5, time));
    TabGroup g = activeGroup();
    double rowH = moreRowHeight(), ry = P.Y + 8;
    bool padCursor = padCursorActive();
    for (size_t i = 0; i < items.size(); ++i, ry += rowH + 4) {
        const auto& it = items[i];
        UIRect r{P.X + 8, ry, P.W - 16, rowH};
        uint8_t state = phoneChromeSurfacePressed(r)          ? ui::StatePressed
                        : it.Group == g                       ? ui::StateSelected
                        : ui::IsHovered(r.X, r.Y, r.W, r.H) ? ui::StateHover
                                                              : ui::StateIdle;
        auto f = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H,
                                 chromeStyle(it.Color, {}, ui::SurfaceRaised, state, ui::AccentBottom, 4, time));
        if (int64_t(i) == phoneMoreFocus.Focus && (phoneMoreFocus.FocusVisible || padCursor))
            ui::DrawFocusFrame(dst, it.Color, f.X, f.Y, f.W, f.H, time);
        shapes::DrawRect(dst, it.Color, f.X + 16, f.Y + f.H / 2 - 4, 8, 8);
        ui::DrawUITextInBoxSized(dst, it.Label, palette::text, f.X + 36, f.Y, f.W - 48, f.H, 14);
    }
}

void Scene::drawPhoneChrome(drovik::Image* dst) {
    bool focused = phoneFocusedPageOpen();
    bool stageOpen = phoneStagePreviewOpen && selectedLevel >= 0 && selectedLevel < int(levels.size());
    bool list = phoneStageListShown();
    if (list && !stageOpen && !focused) {
        drawPhoneStageListHeader(dst);
    } else if (!phoneModernPageActive() && !focused && !phoneStageDetailActive()) {
        drawPhoneHeader(dst);
    }
    if (stageOpen || focused) return;
    bool before = ui::SetHoverInteractionsSuppressed(stageSelectModalFocusOpen() || (list && phoneStageActOpen));
    drawPhoneBottomNav(dst);
    drawPhoneMoreMenu(dst);
    ui::SetHoverInteractionsSuppressed(before);
    if (list) drawPhoneStageListActChooser(dst);
}

void Scene::drawPhoneHeader(drovik::Image* dst) {
    const auto& l = game::Layout();
    double W = screenW(), top = double(l.SafeInsetTop), right = double(l.SafeInsetRight);
    shapes::DrawRect(dst, {8, 12, 20, 255}, 0, 0, W, top + 40);
    shapes::DrawLine(dst, {40, 60, 90, 200}, 0, top + 40, W, top + 40, 1);
    int64_t crystals = saveManager != nullptr ? saveManager->GetCrystals() : 0;
    // The desktop sidebar keeps its own number text; this one has the prefix.
    if (crystals != phoneCrystals || phoneCrystalBuf.empty()) {
        phoneCrystals = crystals;
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, crystals).ptr;
        phoneCrystalBuf.assign("CRYSTALS: ");
        phoneCrystalBuf.append(digits, end);
    }
    double x0 = W - right - 180;
    ui::DrawCrystalIconAlpha(dst, 255, x0, top + 20, 8);
    ui::drawUITextTwinned(dst, phoneCrystalBuf, {185, 240, 255, 255}, double(int(x0) + 14), double(int(top + 20) - 6),
                          18);
}

}  // namespace hw::stageselect
