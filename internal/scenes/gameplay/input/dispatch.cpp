#include "internal/scenes/gameplay/input/dispatch.hpp"

#include <cmath>
#include <string_view>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/enemy_side.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/tower_commands.hpp"

namespace hw::gameplay {

namespace {

constexpr double clickDistance = 5;
constexpr int64_t screenPhone = 2;

void selectBuildType(selectionState& sel, size_t index) {
    if (index >= sel.cachedUnlocked.size()) return;
    sel.tower = sel.cachedUnlocked[index];
}

bool pointerActivity(const inputSnapshot& in, const selectionState& sel) {
    return in.primaryPress || in.secondaryPress || in.leftRelease || in.rightRelease || sel.isDragging;
}

// A short drag: a tower under the point is the player's pick, anything else a placement.
void resolveClick(Scene& s, double x, double y) {
    World& w = SceneDoor::world(s);
    for (const Tower* t : w.towers) {
        const data::TowerDef* d = towerDef(t);
        if (d == nullptr) continue;
        double dx = t->Pos.X - x, dy = t->Pos.Y - y;
        if (dx * dx + dy * dy < d->Size * d->Size) return;
    }
    const data::TowerDef* def = data::GetTower(SceneDoor::modes(s).sel.tower);
    if (def == nullptr) return;  // no type selected: no sound either
    if (w.gameMode == ModeMaze) {
        geom::Vec2 c = snapToMazeGrid(w, x, y);
        x = c.X, y = c.Y;
    }
    (void)placeTowerForPlayer(s, def, x, y);
}

void startWave(Scene& s) {
    if (!s.canSpawnNextWave()) {
        showWaveSlotsFullMessage(s);
        return;
    }
    (void)sendNextWaveEarly(s);
}

}  // namespace

inputSnapshot readInputSnapshot(Scene& s, InputView* in) {
    inputSnapshot snap;
    if (in == nullptr) return snap;
    constexpr std::string_view names[] = {"start_wave", "undo_tower", "next_tower", "prev_tower"};
    for (size_t i = 0; i < snap.actions.size(); ++i) snap.actions[i] = in->ActionPressed(names[i]);
    snap.hotkeys.hero = in->KeyJustPressed("H");
    constexpr std::string_view digits[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    for (size_t k = 0; k < 8; ++k) snap.hotkeys.digits[k] = in->KeyJustPressed(digits[k]);
    snap.primaryPress = in->MouseJustPressed();
    snap.leftRelease = SceneDoor::modes(s).sel.isDragging && !in->MouseHeld();
    auto [x, y] = in->PointerPosition();
    snap.x = x, snap.y = y;
    return snap;
}

void dispatchPlayerInput(Scene& s, const inputSnapshot& in) {
    selectionState& sel = SceneDoor::modes(s).sel;
    if (in.screenClass == screenPhone && in.touches >= 2) return;
    if (!in.usable && pointerActivity(in, sel)) {
        if (in.leftRelease || in.rightRelease) sel.isDragging = false;
        return;
    }

    // Build list keys.
    if (!sel.cachedUnlocked.empty()) {
        if (in.pressed(gameAction::nextTower)) {
            selectBuildType(sel, stepBuildType(sel.cachedUnlocked, sel.tower, 1));
        } else if (in.pressed(gameAction::prevTower)) {
            selectBuildType(sel, stepBuildType(sel.cachedUnlocked, sel.tower, -1));
        } else if (auto i = towerHotkeyPressedIndex(sel.cachedUnlocked, in.hotkeys)) {
            selectBuildType(sel, *i);
        }
    }
    if (in.pressed(gameAction::undoTower) && localUndoRemaining(s) > 0) undoLastPlacement(s);

    if (in.primaryPress) {
        sel.isDragging = true;
        sel.dragStartX = in.x, sel.dragStartY = in.y;
    }
    if (sel.isDragging && in.leftRelease) {
        sel.isDragging = false;
        double dx = in.x - sel.dragStartX, dy = in.y - sel.dragStartY;
        if (std::sqrt(dx * dx + dy * dy) < clickDistance) resolveClick(s, in.x, in.y);
    }

    if (in.pressed(gameAction::startWave)) {
        World& w = SceneDoor::world(s);
        if (w.gameMode == ModeHeroShowcase) return;
        if (w.gameMode == ModeVersus) return;
        startWave(s);
    }
}

}  // namespace hw::gameplay
