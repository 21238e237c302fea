// Whether the pointer would select an enemy where it stands: the host asks
// as it draws the mouse or pad cursor, to show the selectable look.

#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/parts/link_status.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/versus/pair.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"

namespace hw::gameplay {

namespace {

bool insideInclusive(double x, double y, double rx, double ry, double rw, double rh) {
    return x >= rx && x <= rx + rw && y >= ry && y <= ry + rh;
}

double dist2To(geom::Vec2 p, double x, double y) {
    const double dx = p.X - x, dy = p.Y - y;
    return dx * dx + dy * dy;
}

}  // namespace

bool Scene::CursorSelectableAt(double x, double y) {
    // The main scene of a versus pair shows the local arena wherever its
    // layout puts it; a point over the opponent selects nothing.
    if (worldPart.gameMode == ModeVersus && !worldPart.versusArenaChild) {
        const versusLocalPoint p = mapVersusLocalSurfacePoint(versusMatch(), x, y);
        if (!p.ok) return false;
        x = p.x, y = p.y;
    }
    return cursorSelectableAtArenaPoint(x, y);
}

bool Scene::cursorSelectableAtArenaPoint(double x, double y) {
    if (versusPart.inputBlocked() || !enemyCursorSelectionAvailable(x, y)) return false;
    return hostPart.controls != nullptr && hostPart.controls->SelectableEnemyAt(view(), x, y) != nullptr;
}

bool Scene::enemyCursorSelectionAvailable(double x, double y) {
    const World& w = worldPart;
    const sceneInputState& in = inputRun();
    const selectionState& sel = in.sel;
    const sceneRepriseState& rewinds = repriseView();
    const ariaState& aria = ariaRun().aria;
    // Nothing to pick, or the pointer is not the player's now.
    if (!w.enemyGrid || w.enemies.empty() || replayPart.playing() || devRun().devEditPaused || devRun().mcpStepping ||
        w.towerSide.synergy.badge.active || rewinds.reprisePromptActive || in.phone.touchesConsumed ||
        in.longPress.active)
        return false;
    const GameState st = shellPart.state;
    if (st != StatePlaying && st != StateWaveComplete && st != StatePaused) return false;
    // A card, a choice or a sequence holds the battlefield.
    const scenePresentation& look = presentationPart;
    if (look.pauseMenuOpen || look.uiAnim.targetingSlide > 0.001 || look.uiAnim.showKeybindHelp ||
        w.enemySide.intro.active || modesPart.escalation.picking || modesPart.crescendo.choiceUI ||
        wavesPart.bossEntrance || look.bossDeathAnimation)
        return false;
    const netLinkStatus link = linkStatusOf(modesPart.mp);
    const endScreenState& ending = endRun().endScreen;
    if (link.clientDisconnected || link.disconnected || ending.victoryDelayTimer > 0 || ending.defeatDelayTimer > 0)
        return false;
    // A rewind, ARIA's words (a compact bark only where it lies), the upgrade
    // panel, ability targeting or a sentinel's aim take the pointer.
    if (rewinds.repriseState != nullptr && rewinds.repriseState->RewindActive) return false;
    if (aria.overlayActive) {
        const bool bark = usesCompactAriaBark(companionView());
        if (!bark || (aria.textViews != nullptr && aria.textViews->BarkContains(view(), x, y))) return false;
    }
    if (sel.showingUpgradeUI || aria.targetingSlot >= 0 || sel.sentinelAimDragging) return false;
    if (sel.isDragging && dist2To(sel.dragStart, sel.dragCurrent.X, sel.dragCurrent.Y) >= 25) return false;
    const layoutMetrics l = hostPart.input != nullptr ? hostPart.input->Layout() : layoutMetrics{};
    if ((l.tablet() || l.phone()) && in.phone.details.showThreatDetails) return false;
    // Only the battlefield, outside the enemy panel and off the towers.
    if (!insideInclusive(x, y, l.gameAreaX, l.gameAreaY, l.gameAreaW, l.gameAreaH)) return false;
    const double* r = sel.enemyInfoPanelRect;
    if (r[2] > 0 && r[3] > 0 && insideInclusive(x, y, r[0], r[1], r[2], r[3])) return false;
    for (const Tower* t : w.towers) {
        if (t == nullptr || t->Def == nullptr) continue;
        const double d2 = dist2To(t->Pos, x, y);
        const double size = t->Def->Size;
        if (t->Def->ID == "sentinel" && t->SentinelAiming && d2 <= 4 * size * size) return false;
        if (d2 < size * size) return false;
    }
    return true;
}

}  // namespace hw::gameplay
