// The per-tick routing to the run screens, their input helpers and the plain
// screens that have no drawn form yet (results, rewards, shop, rest, event,
// run end, act change).

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {

namespace {

constexpr double dt = 1.0 / 60;

void line(drovik::Image* dst, std::string_view text, double y, double size, ui::RGBA c) {
    ui::DrawVaveText(dst, text, c, 960 - ui::MeasureVaveText(text, size) / 2, y, size, 2);
}

}  // namespace

bool Scene::keyHeld(int key) const { return keys != nullptr && key != 0 && keys->KeyHeld(key); }
bool Scene::leftHeld() const { return keys != nullptr && keys->LeftHeld(); }
std::pair<double, double> Scene::hoverPos() const {
    return keys != nullptr ? keys->CursorRef() : std::pair<double, double>{-1e9, -1e9};
}
bool Scene::justTapped(double& x, double& y) const {
    if (keys == nullptr || !keys->LeftJustPressed()) return false;
    auto [cx, cy] = keys->CursorRef();
    x = std::floor(cx), y = std::floor(cy);
    return true;
}
double Scene::wheelY() const { return keys != nullptr ? keys->WheelY() : 0; }
void Scene::playSound(int64_t sound) {
    if (audioManager != nullptr) audioManager->PlaySound(sound);
}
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
    if (cur == nullptr || cur->Act < act) {
        const auto& rows = m.Acts[size_t(act)].Rows;
        if (!rows.empty()) out = rows.front();
        return out;
    }
    for (int64_t c : cur->Children)
        if (m.Find(c) != nullptr) out.push_back(c);
    return out;
}

void Scene::updateScreen() {
    const bool confirm = keyPressed(keyCode.enter) || keyPressed(keyCode.space);
    switch (state) {
        case StateArchetypeSelect: updateArchetypeSelect(); break;
        case StateStarterDraft:
        case StateDraft: updateDraft(); break;
        case StateMap: updateMapInput(); break;
        case StatePreCombat: updatePreCombat(); break;
        case StatePostCombat:
            resultTimer += dt;
            if (resultTimer > 2.2 && confirm) continuePostCombat();
            break;
        case StatePostCombatReward:
            if (int64_t d = digitPressed(9); d >= 0 && d < int64_t(rewardChoices.size())) applyReward(d);
            break;
        case StateRunComplete:
            if (confirm) leaveRunComplete();
            break;
        case StateMutationDraft: updateMutationDraft(); break;
        case StateActTransition:
            actTransitionTimer += dt;
            if (actTransitionTimer > 0.5 && (confirm || keyPressed(keyCode.escape))) finishActTransition();
            break;
        default: break;
    }
}

void Scene::Draw(drovik::Image* dst) {
    if (dst == nullptr) return;
    drawScreen(dst);
    for (const floatingNumber& f : floatingNumbers) {
        ui::RGBA c{f.col[0], f.col[1], f.col[2], uint8_t(std::clamp(f.alpha, 0.0, 1.0) * 255)};
        ui::DrawVaveText(dst, f.text, c, f.x - ui::MeasureVaveText(f.text, 24) / 2, f.y, 24, 2);
    }
    if (runState && state != StateArchetypeSelect) drawHUD(dst);
    if (state == StateMap && !inventoryOpen) drawMapOverlays(dst);
    else if (state == StateArchetypeSelect || state == StatePostCombatReward || state == StateShop)
        roguescreens::DrawHoverTooltip(dst, tooltipHits, hoverPos().first, hoverPos().second, 0, 0, 1920, 1080,
                                       roguescreens::ScreenClass::Desktop);
    drawDialogueBanner(dst);
    if (recoveredFromCrash && crashRecoveryTimer < 3) {
        crashRecoveryTimer += dt;
        const uint8_t a = crashRecoveryTimer <= 2 ? 255 : uint8_t(std::clamp((3 - crashRecoveryTimer) * 255, 0.0, 255.0));
        if (recoveredFromMidEncounter) line(dst, "ENCOUNTER REWOUND — RETRY READY", 70, 20, {255, 190, 60, a});
        else line(dst, "RUN RECOVERED", 70, 20, {0, 255, 100, a});
        if (crashRecoveryTimer >= 3) recoveredFromCrash = recoveredFromMidEncounter = false;
    }
    drawInventoryOverlay(dst);
    drawBriefingOverlay(dst);
    if (transitioning && transitionDuration > 0) {
        const double h = transitionDuration / 2;
        const double f = transitionTimer < h ? transitionTimer / h : 1 - (transitionTimer - h) / h;
        shapes::DrawRect(dst, {0, 0, 0, uint8_t(std::clamp(f, 0.0, 1.0) * 255)}, 0, 0, 1920, 1080);
    }
}

void Scene::drawScreen(drovik::Image* dst) {
    switch (state) {
        case StateArchetypeSelect: drawArchetypeSelect(dst); return;
        case StateStarterDraft:
        case StateDraft: drawDraft(dst); return;
        case StateMap: drawMap(dst); return;
        case StatePreCombat: drawPreCombat(dst); return;
        case StateMutationDraft: drawMutationDraft(dst); return;
        default: break;
    }
    const ui::RGBA white{255, 255, 255, 255}, amber{255, 190, 60, 255}, magenta{255, 0, 255, 255};
    double y = 200;
    auto row = [&](std::string_view t, ui::RGBA c = {255, 255, 255, 255}) {
        line(dst, t, y, 22, c);
        y += 44;
    };
    line(dst, SceneStateName(state), 120, 32, magenta);
    switch (state) {
        case StatePostCombat:
            row(counters.heatReason);
            row("ENTER  CONTINUE", amber);
            break;
        case StatePostCombatReward:
            for (size_t i = 0; i < rewardChoices.size() && i < maxRewardChoices; ++i)
                row(std::to_string(i + 1) + "  " + rewardChoices[i].Label);
            break;
        case StateRest: row("+" + std::to_string(restHealAmount) + " LIVES", {0, 255, 100, 255}); break;
        case StateShop: drawShop(dst); break;
        case StateEvent: drawEvent(dst); break;
        case StateRunComplete: row("SHARDS " + std::to_string(runEndShards), amber); break;
        case StateActTransition:
            row("ACT " + std::to_string(actTransitionFromAct + 1) + " CLEARED", amber);
            row("ACT " + std::to_string(actTransitionToAct + 1), white);
            break;
        default: break;
    }
}

}  // namespace hw::roguescene
