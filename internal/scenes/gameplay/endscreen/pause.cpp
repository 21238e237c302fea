// The pause menu: its openers, its item list and the list's input. The
// settings, stats and controls pages open from it.

#include <algorithm>
#include <array>

#include "internal/scenes/gameplay/aria/showcase_state.hpp"
#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/endscreen/pause_input.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

namespace {

constexpr int64_t uiConfirmSound = 11, uiCancelSound = 12;

constexpr std::array<std::string_view, 6> defaultPauseLabels{"RESUME",   "SETTINGS",      "STATS",
                                                             "CONTROLS", "RESTART LEVEL", "STAGE SELECT"};

}  // namespace

int Scene::pauseMenuRowCount() const {
    if (gameMode == ModeVersus) return 2;
    return screenClass == 2 ? 5 : 6;
}

int Scene::pauseMenuRowID(int row) const {
    if (gameMode == ModeVersus) return row == 0 ? 0 : row == 1 ? 5 : -1;
    if (screenClass == 2) return row < 3 ? row : row + 1;
    return row;
}

int Scene::pauseMenuIDRow(int id) const {
    if (gameMode == ModeVersus) return id == 0 ? 0 : id == 5 ? 1 : -1;
    if (screenClass == 2) return id == 3 ? -1 : id > 3 ? id - 1 : id;
    return id;
}

std::string_view Scene::pauseMenuLabel(int id) const {
    if (id < 0 || id > 5) return {};
    if (gameMode == ModeVersus && id == 0) return "RETURN TO MATCH";
    if (id == 5) {
        switch (gameMode) {
            case ModeCustom: return "MAP EDITOR";
            case ModeTutorial: return "SKIP TUTORIAL";
            case ModeRoguelike: return "ABANDON RUN";
            case ModeHeroShowcase: return "SKIP INTRO";
            case ModeVersus: return "LEAVE MATCH";
            default: break;
        }
    }
    return defaultPauseLabels[size_t(id)];
}

pauseListLayout Scene::currentPauseMenuLayout() const {
    return currentPauseListLayout(endScreenView(), false, pauseMenuRowCount());
}

bool Scene::requestLocalPause() {
    // The two-seat pause request joins with co-op; alone the game pauses here.
    prePauseState = state;
    state = StatePaused;
    return true;
}

void Scene::requestLocalResume() {
    if (state == StatePaused) state = prePauseState;
}

void Scene::openPausePage(bool stats, bool controls) {
    const bool wasOpen = pauseMenuOpen;
    pauseMenuOpen = true;
    pause.settings = false;
    pause.scroll = {};
    pause.statsOpen = pause.statsDirect = stats;
    pause.controlsOpen = pause.controlsDirect = controls;
    pause.selected = 0;
    if (!wasOpen) uiAnim.pauseMenuAnim = 0;
}

// Playing: the pause must be granted; already paused: go on; anything else refuses.
bool Scene::pauseForMenu() {
    if (state < StateVictory) return gameMode != ModeVersus && requestLocalPause();
    return state == StatePaused;
}

bool Scene::pauseAndOpenMenu() {
    // Versus keeps playing under its match menu.
    if (gameMode == ModeVersus ? state >= StateVictory : !pauseForMenu()) return false;
    openPausePage(false, false);
    return true;
}

bool Scene::pauseAndOpenStats() {
    // The companion's deck shows again even when the pause is refused.
    if (state < StateVictory || state == StatePaused) aria.hudVisible = true;
    if (!pauseForMenu()) return false;
    openPausePage(true, false);
    return true;
}

bool Scene::pauseAndOpenControls() {
    if (screenClass == 2 || !pauseForMenu()) return false;
    openPausePage(false, true);
    return true;
}

bool Scene::handleDesktopFooterHelpInput() {
    if (screenClass == 2 || input == nullptr || controls == nullptr || input->Layout().footerHeight <= 0) return false;
    auto on = [&](double x, double y) { return controls->FooterHelpButtonHit(*this, x, y); };
    bool hit = false;
    if (input->MouseJustPressed()) {
        auto [x, y] = input->PointerPosition();
        hit = on(x, y);
    }
    if (!hit) {
        input->JustPressedTouchIDs(pause.newTouches);
        for (int64_t id : pause.newTouches) {
            double x = 0, y = 0;
            if (input->TouchPosition(id, x, y) && on(x, y)) {
                hit = true;
                break;
            }
        }
    }
    // With a pad the pointer is its virtual cursor.
    if (!hit && input->VirtualCursorActive() && input->GamepadActionPressed("confirm")) {
        auto [x, y] = input->PointerPosition();
        hit = on(x, y);
    }
    if (!hit || !pauseAndOpenControls()) return false;
    if (audio != nullptr) audio->PlaySound(uiConfirmSound);
    return true;
}

void Scene::closePauseMenuFlags() {
    pauseMenuOpen = false;
    pause.settings = false;
    pause.scroll = {};
    pause.statsOpen = pause.statsDirect = pause.controlsOpen = pause.controlsDirect = false;
}

void Scene::dismissPauseMenu() {
    closePauseMenuFlags();
    // On phones the game stays paused: the phone HUD has its own resume.
    if (screenClass != 2 && state == StatePaused) requestLocalResume();
}

void Scene::activatePauseMenuItem(int id) {
    switch (id) {
        case 0:
            closePauseMenuFlags();
            if (state == StatePaused) requestLocalResume();
            break;
        case 1:
            pause.settings = true;
            pause.scroll = {};
            pause.selected = 0;
            break;
        case 2:
        case 3:
            if (id == 3 && screenClass == 2) break;
            pauseMenuOpen = true;
            pause.settings = false;
            pause.scroll = {};
            pause.statsOpen = id == 2, pause.controlsOpen = id == 3;
            pause.statsDirect = pause.controlsDirect = false;
            pause.selected = 0;
            break;
        case 4:
            // A connected co-op session restarts only through its shared vote.
            if (gameMode == ModeCoop && mp.conn != nullptr) break;
            pauseMenuOpen = false;
            restartLevel();
            break;
        case 5:
            pauseMenuOpen = false;
            if (gameMode == ModeEndless && lives > 0) flushEndlessSnapshot(*this);
            mp.conn = nullptr;
            // ABANDON RUN ends the run for good: nothing is left to resume.
            if (gameMode == ModeRoguelike)
                if (auto* runs = dynamic_cast<rogueRunStore*>(saveManager)) runs->ClearActiveRogueRun();
            if (gameMode == ModeHeroShowcase)
                if (auto* p = dynamic_cast<heroShowcaseProfile*>(saveManager)) {
                    p->SetHeroShowcaseCompleted(true);
                    p->SetHeroShowcasePhase(0);
                }
            if (game == nullptr) break;
            // The map editor does not exist yet: its item leads to the hub too.
            game->SetScene(2);
            break;
        default: break;
    }
}

int Scene::pauseMenuHitTest(double x, double y) {
    pauseListLayout l = currentPauseMenuLayout();
    pause.scroll.clamp(l.body, l.maxScroll());
    int r = l.hit(x, y, pause.scroll.offset);
    return r < 0 || r >= l.count ? -1 : pauseMenuRowID(r);
}

bool Scene::handlePauseMenuInput() {
    if (!pauseMenuOpen) return false;
    auto pressed = [&](std::string_view a) { return input != nullptr && input->ActionPressed(a); };
    auto sound = [&](int64_t s) {
        if (audio != nullptr) audio->PlaySound(s);
    };
    if (pause.settings) return handlePauseMenuSettingsInput();
    if (pause.statsOpen) return handlePauseMenuStatsInput();
    if (pause.controlsOpen) return handlePauseMenuControlsInput();
    pauseListLayout l = currentPauseMenuLayout();
    pause.scroll.clamp(l.body, l.maxScroll());
    if (input != nullptr) pause.scroll.offset -= 40 * input->WheelY();
    pause.scroll.clamp(l.body, l.maxScroll());
    const pauseNavSteps nav = readPauseNavSteps(input, false);
    const bool up = nav.up, down = nav.down;
    int row = pauseMenuIDRow(int(pause.selected));
    if (row < 0 || row >= l.count) row = 0, pause.selected = pauseMenuRowID(0);
    if (up || down) {
        row = up ? (row + l.count - 1) % l.count : (row + 1) % l.count;
        pause.selected = pauseMenuRowID(row);
        pause.scroll.reveal(l.row(row, pause.scroll.offset), l.body, l.maxScroll());
        return true;
    }
    if (pressed("confirm")) {
        sound(uiConfirmSound);
        activatePauseMenuItem(int(pause.selected));
        return true;
    }
    if (pressed("cancel") || pressed("pause")) {
        sound(uiCancelSound);
        dismissPauseMenu();
        return true;
    }
    if (input == nullptr) return true;
    auto [x, y] = input->PointerPosition();
    const int pointed = pauseMenuHitTest(x, y);
    if (!input->VirtualCursorActive() && pointed >= 0 && pointed != pause.selected) pause.selected = pointed;
    input->JustPressedTouchIDs(pause.newTouches);
    // A touch screen may report its touch as a click too: the touch decides.
    if (input->MouseJustPressed() && pause.newTouches.empty() && !pause.scroll.active) {
        if (pointed >= 0) {
            sound(uiConfirmSound);
            activatePauseMenuItem(pointed);
        } else {
            sound(uiCancelSound);
            dismissPauseMenu();
        }
        return true;
    }
    const bool scrolls = l.maxScroll() > 0;
    if (scrolls) {
        const auto tap =
            pause.scroll.updateTouch(*input, pause.newTouches, l.body, l.maxScroll(), input->Layout().revision);
        if (tap.tap) {
            if (const int id = pauseMenuHitTest(tap.x, tap.y); id >= 0) {
                sound(uiConfirmSound);
                activatePauseMenuItem(id);
            }
            return true;
        }
    }
    for (int64_t id : pause.newTouches) {
        double tx = 0, ty = 0;
        if (!input->TouchPosition(id, tx, ty)) continue;
        if (scrolls && l.body.contains(tx, ty)) continue;  // the drag's
        if (const int item = pauseMenuHitTest(tx, ty); item >= 0) {
            sound(uiConfirmSound);
            activatePauseMenuItem(item);
        } else {
            sound(uiCancelSound);
            dismissPauseMenu();
        }
        break;
    }
    return true;
}

void Scene::updatePauseAnimations(double dt) {
    auto approach = [](double v, bool up, double rate) { return std::clamp(v + (up ? rate : -rate), 0.0, 1.0); };
    uiAnim.pauseFadeAlpha = approach(uiAnim.pauseFadeAlpha, state == StatePaused, dt / 0.15);
    if (audio != nullptr) audio->SetPauseDuck(uiAnim.pauseFadeAlpha > 0.01);
    uiAnim.pauseMenuAnim = pauseMenuOpen ? std::min(1.0, uiAnim.pauseMenuAnim + dt / 0.2) : 0;
}

}  // namespace hw::gameplay
