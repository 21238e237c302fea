#pragma once

// The crescendo finale: the boss's rewinds, the question and its answer, the
// healing rewinds and the finale.

#include <array>
#include <cstdint>
#include <string_view>

#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::gameplay {

struct Enemy;
struct World;
struct sceneHostServices;

void startCrescendo(shellStepRoom s, Enemy* boss);
// The shell's part of the finale's start, once the World has begun it.
void announceCrescendo(shellStepRoom s);
void handleCrescendoCoreReach(shellStepRoom s, Enemy* boss);
bool onCrescendoOverlayDismissed(shellStepRoom s, std::string_view id);
// The question's two buttons: (x, y, w, h) each; widths come from the text measurer.
std::array<std::array<double, 4>, 2> crescendoButtonRects(const sceneHostServices& host);
void updateCrescendoChoice(shellStepRoom s);
void updateCrescendoHealing(shellStepRoom s, double dt);
void fireHealingRewind(shellStepRoom s);
void fireFinaleRewind(shellStepRoom s);
void setupFinale(shellStepRoom s);
// After a rewind of the healing steps has restored the field: the boss goes
// back again and the step's share is healed once more, or the finale begins.
void finishCrescendoHealingRewind(shellStepRoom s);
// The boss set back along its route (0: the start, 1: the end).
void moveBossToPathFraction(World& world, double f);
// Clears the corruption of a share of the corrupted towers, drawn from the simulation generator.
void healRandomTowers(World& world, double share);

}  // namespace hw::gameplay
