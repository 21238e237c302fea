// Plain stand-in screens: one text line per offer and the digit keys, over
// the same operations the full screens will call.

#include <algorithm>

#include "internal/data/towers.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {

namespace {

constexpr double dt = 1.0 / 60;

constexpr std::array<const char*, 7> nodeTypeLabels = {"COMBAT", "ELITE", "BOSS", "SHOP", "REST", "EVENT", "UPGRADE"};

void line(drovik::Image* dst, std::string_view text, double y, double size, ui::RGBA c) {
    ui::DrawVaveText(dst, text, c, 960 - ui::MeasureVaveText(text, size) / 2, y, size, 2);
}

}  // namespace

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
        case StateArchetypeSelect:
            if (int64_t d = digitPressed(5); d >= 0) archetypeSelected = d;
            if (confirm || digitPressed(5) >= 0) startRun(rogue::ArchetypeID(archetypeSelected));
            break;
        case StateStarterDraft:
        case StateDraft:
            if (draftChoices.empty()) {
                state = StateMap;
                break;
            }
            if (int64_t d = digitPressed(3); d >= 0) selectDraftChoice(d);
            break;
        case StateMap:
            if (int64_t d = digitPressed(9); d >= 0) {
                std::vector<int64_t> r = ReachableNodes();
                if (d < int64_t(r.size())) enterNode(r[size_t(d)]);
            }
            break;
        case StatePreCombat:
            if (keyPressed(keyCode.escape)) {
                if (runState) runState->ActiveContract.reset();
                state = StateMap;
                persistRun();
            } else if (confirm) {
                engagePreCombat();
            }
            break;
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
        case StateMutationDraft:
            if (!runState) break;
            if (mutationPickTower) {
                if (int64_t d = digitPressed(9); d >= 0 && d < int64_t(runState->Towers.size())) {
                    mutationTowerID = runState->Towers[size_t(d)];
                    mutationChoices =
                        rogue::GenerateMutationDraft(*runState->RNG, mutationTowerID, runState->Mutations);
                    mutationPickTower = false;
                    persistRun();
                }
            } else if (int64_t d = digitPressed(3); d >= 0 && !mutationChoices[size_t(d)].Name.empty()) {
                applyMutation(mutationTowerID, mutationChoices[size_t(d)].Type);
                advanceAfterReward();
            }
            break;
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
    if (!dialogueText.empty() && dialogueTimer < dialogueDuration) {
        dialogueTimer += dt;
        line(dst, dialogueText, 980, 16, {0, 255, 255, 255});
    } else if (!dialogueText.empty()) {
        dialogueText.clear();
    }
    if (recoveredFromCrash && crashRecoveryTimer < 3) {
        crashRecoveryTimer += dt;
        const uint8_t a = crashRecoveryTimer <= 2 ? 255 : uint8_t(std::clamp((3 - crashRecoveryTimer) * 255, 0.0, 255.0));
        if (recoveredFromMidEncounter) line(dst, "ENCOUNTER REWOUND — RETRY READY", 70, 20, {255, 190, 60, a});
        else line(dst, "RUN RECOVERED", 70, 20, {0, 255, 100, a});
        if (crashRecoveryTimer >= 3) recoveredFromCrash = recoveredFromMidEncounter = false;
    }
    if (transitioning && transitionDuration > 0) {
        const double h = transitionDuration / 2;
        const double f = transitionTimer < h ? transitionTimer / h : 1 - (transitionTimer - h) / h;
        shapes::DrawRect(dst, {0, 0, 0, uint8_t(std::clamp(f, 0.0, 1.0) * 255)}, 0, 0, 1920, 1080);
    }
}

void Scene::drawScreen(drovik::Image* dst) {
    const ui::RGBA white{255, 255, 255, 255}, amber{255, 190, 60, 255}, magenta{255, 0, 255, 255};
    double y = 200;
    auto row = [&](std::string_view t, ui::RGBA c = {255, 255, 255, 255}) {
        line(dst, t, y, 22, c);
        y += 44;
    };
    line(dst, SceneStateName(state), 120, 32, magenta);
    switch (state) {
        case StateArchetypeSelect:
            for (int64_t i = 0; i < 5; ++i) {
                const rogue::Archetype& a = rogue::GetArchetype(rogue::ArchetypeID(i));
                row(std::to_string(i + 1) + "  " + std::string(a.Name), i == archetypeSelected ? amber : white);
            }
            break;
        case StateStarterDraft:
        case StateDraft:
            for (size_t i = 0; i < draftChoices.size(); ++i) {
                const auto& c = draftChoices[i];
                const data::TowerDef* d = data::GetTower(c.TowerID);
                row(std::to_string(i + 1) + "  " + (d != nullptr ? d->Name : c.TowerID) +
                    (c.SkillID.empty() ? "" : "  +" + c.SkillID));
            }
            break;
        case StateMap: {
            std::vector<int64_t> r = ReachableNodes();
            for (size_t i = 0; i < r.size(); ++i) {
                const rogue::Node* n = runState->Map->Find(r[i]);
                row(std::to_string(i + 1) + "  " + nodeTypeLabels[size_t(std::clamp<int64_t>(int64_t(n->Type), 0, 6))] +
                    "  NODE " + std::to_string(n->ID));
            }
            break;
        }
        case StatePreCombat: row("ENTER  ENGAGE     ESC  BACK", amber); break;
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
        case StateMutationDraft:
            if (mutationPickTower && runState)
                for (size_t i = 0; i < runState->Towers.size() && i < 9; ++i)
                    row(std::to_string(i + 1) + "  " + runState->Towers[i]);
            else
                for (size_t i = 0; i < mutationChoices.size(); ++i)
                    if (!mutationChoices[i].Name.empty()) row(std::to_string(i + 1) + "  " + mutationChoices[i].Name);
            break;
        case StateActTransition:
            row("ACT " + std::to_string(actTransitionFromAct + 1) + " CLEARED", amber);
            row("ACT " + std::to_string(actTransitionToAct + 1));
            break;
        default: break;
    }
}

}  // namespace hw::roguescene
