// The per-tick routing to the run screens, their input helpers, the
// floating numbers and the order the layers are drawn in.

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/scenes/rogue/hud.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {

namespace {

// Draw adds this to crashRecoveryTimer once per drawn frame, so the recovery note lasts about 180
// drawn frames (3 / (1/60)), whatever time really passes between them.
constexpr double screensDt = 1.0 / 60;

// Centres the text on x 960, the middle of the 1920-wide reference: a text measuring 200 starts at
// 860.
void line(drovik::Image* dst, std::string_view text, double y, double size, ui::RGBA c) {
    ui::DrawVaveText(dst, text, c, 960 - ui::MeasureVaveText(text, size) / 2, y, size, 2);
}

}  // namespace

// Key 0 stands for no binding and never reads as held, and without an input source nothing is
// held.
bool Scene::keyHeld(int key) const { return keys != nullptr && key != 0 && keys->KeyHeld(key); }
bool Scene::leftHeld() const { return keys != nullptr && keys->LeftHeld(); }
bool Scene::padCursorActive() const {
    return gamepad != nullptr && gamepad->Connected && gamepad->CursorActive && !gamepad->NavMode;
}
// The pad's virtual cursor wins over the mouse while it is active. With no input at all the
// far-off point lies outside every on-screen box, so hovered() needs no null test of its own.
std::pair<double, double> Scene::hoverPos() const {
    if (padCursorActive()) return {gamepad->CursorX, gamepad->CursorY};
    return keys != nullptr ? keys->CursorRef() : std::pair<double, double>{-1e9, -1e9};
}
// Writes x and y only when it returns true. Coordinates are cut to whole pixels (412.7 gives 412),
// while hoverPos keeps its fractions.
bool Scene::justTapped(double& x, double& y) {
    // The pad's confirm over its virtual cursor taps where the cursor is: the
    // input layer makes no click of it, and confirm is not the pad's action here.
    if (padCursorActive() && gamepad->Confirm && actions != nullptr && actions->JustPressed(input::ActionConfirm)) {
        x = std::trunc(gamepad->CursorX), y = std::trunc(gamepad->CursorY);
    } else {
        if (keys == nullptr || !keys->LeftJustPressed()) return false;
        auto [cx, cy] = keys->CursorRef();
        x = std::trunc(cx), y = std::trunc(cy);
    }
    // Both kinds of tap, pad and mouse, leave their start point here, so calling this has a side
    // effect beyond the answer.
    tapStartX = int64_t(x), tapStartY = int64_t(y);
    tapTracked = true;
    return true;
}
// The counterpart of justTapped: a pad confirm over the active virtual cursor already counts as a
// tap there, so it is withheld here, or one press would act twice. Other actions, and a confirm
// while the pad's is not down, pass through.
bool Scene::actionsJustPressed(int action) const {
    if (actions == nullptr || !actions->JustPressed(action)) return false;
    return !(action == input::ActionConfirm && padCursorActive() && gamepad->Confirm);
}
double Scene::wheelY() const { return keys != nullptr ? keys->WheelY() : 0; }
void Scene::playSound(int64_t sound) {
    if (audioManager != nullptr) audioManager->PlaySound(sound);
}
// All four edges count as inside, so two boxes that share an edge are both hovered on it.
bool Scene::hovered(double x, double y, double w, double h) const {
    auto [cx, cy] = hoverPos();
    return cx >= x && cx <= x + w && cy >= y && cy <= y + h;
}
uint8_t Scene::surfaceState(bool enabled, bool selected, bool isHovered) const {
    return roguescreens::rogueControlSurfaceState(enabled, selected, isHovered, leftHeld());
}

std::vector<int64_t> Scene::ReachableNodes() const {
    std::vector<int64_t> out;
    if (!runState || !runState->Map) return out;
    const rogue::NodeMap& m = *runState->Map;
    const int64_t act = std::clamp<int64_t>(runState->Act, 0, 3);
    const rogue::Node* cur = m.Find(runState->CurrentNodeID);
    // No current node, or one from an earlier act, means the act has not been entered yet: with
    // Act 1 and a current node of act 0, the whole first row of Acts[1] is on offer. Otherwise the
    // choice follows the current node's own links.
    if (cur == nullptr || cur->Act < act) {
        const auto& rows = m.Acts[size_t(act)].Rows;
        if (!rows.empty()) out = rows.front();
        return out;
    }
    for (int64_t c : m.GetReachableNodes(cur->ID))
        if (m.Find(c) != nullptr) out.push_back(c);
    return out;
}

// For screens where a tap anywhere confirms: the position is thrown away. The tap is tested first,
// so its start is recorded even if a key is pressed in the same tick.
bool Scene::confirmOrTap() {
    double x = 0, y = 0;
    return justTapped(x, y) || keyPressed(keyCode.enter) || keyPressed(keyCode.space) ||
           actionsJustPressed(input::ActionConfirm);
}

roguescreens::ariaAbilityKeys Scene::abilityKeys() const {
    roguescreens::ariaAbilityKeys k;
    if (actions == nullptr) return k;
    // Relies on the ability actions being numbered consecutively from ActionAria1. An action
    // without a label leaves its slot at the default.
    for (size_t i = 0; i < k.slots.size(); ++i)
        if (auto l = actions->KeyLabel(input::ActionAria1 + int(i))) k.slots[i] = std::move(*l);
    if (auto l = actions->KeyLabel(input::ActionReprise)) k.reprise = std::move(*l);
    return k;
}

std::pair<int, int> Scene::promptSource() const {
    const auto [src, family] = prompts::SourceFamily(gamepad);
    return {int(src), int(family)};
}

// StateShop, StateRest and StateEvent have no case and fall to the default, although drawScreen
// does draw them.
void Scene::updateScreen() {
    switch (state) {
        case StateArchetypeSelect: updateArchetypeSelect(); break;
        case StateStarterDraft:
        case StateDraft: updateDraft(); break;
        case StateMap: updateMapInput(); break;
        case StatePreCombat: updatePreCombat(); break;
        case StatePostCombat: updatePostCombat(); break;
        case StatePostCombatReward: updatePostCombatReward(); break;
        case StateRunComplete: updateRunComplete(); break;
        case StateMutationDraft: updateMutationDraft(); break;
        case StateActTransition: updateActTransition(); break;
        default: break;
    }
}

void Scene::drawFloatingNumbers(drovik::Image* dst) {
    for (const floatingNumber& f : floatingNumbers) {
        if (f.alpha <= 0) continue;
        // Alpha is clamped before the cast to a byte, which could not hold a larger product: 0.5
        // gives 127, and 1.4 is held at 255.
        const ui::RGBA c{f.col[0], f.col[1], f.col[2], uint8_t(std::clamp(f.alpha, 0.0, 1.0) * 255)};
        ui::DrawUITextCenteredSized(dst, f.text, int(f.x), int(f.y), c, 20);
    }
}

// Later calls cover earlier ones, so the order is the layering: screen, floating numbers, HUD,
// tooltips, banner, recovery note, overlays, fade, toasts. A phone takes its own path and gets
// none of these steps from here.
void Scene::Draw(drovik::Image* dst) {
    if (dst == nullptr) return;
    if (game::IsPhone()) {
        drawPhoneRun(dst);
        return;
    }
    drawScreen(dst);
    drawFloatingNumbers(dst);
    if (runState && state != StateArchetypeSelect) drawHUD(dst);
    // Under the open inventory the map keeps its last hover, whose tooltip
    // would stand beside the panel while the pointer is over the panel.
    if (state == StateMap && !inventoryOpen) drawMapOverlays(dst);
    else if (state == StatePostCombatReward || state == StateShop) drawHoverTooltip(dst);
    drawDialogueBanner(dst);
    if (recoveredFromCrash && crashRecoveryTimer < 3) {
        crashRecoveryTimer += screensDt;
        // Opaque for two seconds, then a linear fade over the third: at 2.5 the alpha is 127.
        const uint8_t a = crashRecoveryTimer <= 2 ? 255 : uint8_t(std::clamp((3 - crashRecoveryTimer) * 255, 0.0, 255.0));
        const std::string_view note = RecoveryBanner();
        const ui::RGBA c = recoveredFromMidEncounter ? ui::RGBA{255, 190, 60, a} : ui::RGBA{0, 255, 100, a};
        // In the run HUD's stats row, where no screen puts its title: at y 70 it
        // lay over the map's and the draft's titles. There only when the row is full.
        const auto [w, h] = ui::MeasureText(note, 20);
        if (const auto at = runState ? runHUDNoteOrigin(*runState, w, h) : std::nullopt)
            ui::DrawUITextSized(dst, note, int(at->first), int(at->second), 20, c);
        else
            line(dst, note, 70, 20, c);
        // Both flags drop together once the time is up. The timer itself is not reset here, so
        // showing the note again also takes a timer set back below 3.
        if (crashRecoveryTimer >= 3) recoveredFromCrash = recoveredFromMidEncounter = false;
    }
    drawInventoryOverlay(dst);
    drawBriefingOverlay(dst);
    if (transitioning && transitionDuration > 0) {
        const double h = transitionDuration / 2;
        // Rises to 1 at the half and falls back: for a duration of 0.4, a timer of 0.1 gives 0.5,
        // 0.2 gives 1 and 0.3 gives 0.5. The test for a positive duration above keeps h from being
        // zero.
        const double f = transitionTimer < h ? transitionTimer / h : 1 - (transitionTimer - h) / h;
        // The queued text would otherwise land over the cover.
        ui::FlushReadableLayer(dst);
        // The whole screen: a wide window is wider than the reference.
        const rogueScreen sc = currentRogueScreen();
        shapes::DrawRect(dst, {0, 0, 0, uint8_t(std::clamp(f, 0.0, 1.0) * 255)}, 0, 0, sc.W, sc.H);
    }
    // After the fade's cover, so a toast stays visible even when the screen is fully black.
    drawAchievementToasts(dst);
}

void Scene::drawAchievementToasts(drovik::Image* dst) {
    // The index doubles as the toast's slot; toasts beyond toastSlots stay in the list undrawn.
    for (size_t i = 0; i < std::min(ui::toastSlots, achievementToasts.size()); ++i) {
        const rogueToast& t = achievementToasts[i];
        ui::DrawToast(dst, i, t.title, t.message, t.detail, t.timer);
    }
}

void Scene::drawScreen(drovik::Image* dst) {
    switch (state) {
        case StateArchetypeSelect: drawArchetypeSelect(dst); return;
        case StateStarterDraft:
        case StateDraft: drawDraft(dst); return;
        case StateMap: drawMap(dst); return;
        case StatePreCombat: drawPreCombat(dst); return;
        case StatePostCombat: drawAnimatedPostCombat(dst); return;
        case StatePostCombatReward: drawPostCombatReward(dst); return;
        case StateShop: drawShop(dst); return;
        case StateRest: drawRest(dst); return;
        case StateEvent: drawEvent(dst); return;
        case StateRunComplete: drawRunComplete(dst); return;
        case StateMutationDraft: drawMutationDraft(dst); return;
        case StateActTransition: drawActTransition(dst); return;
        default: break;
    }
}

}  // namespace hw::roguescene
