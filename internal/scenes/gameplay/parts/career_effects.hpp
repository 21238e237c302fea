#pragma once

// The local player's versus career cosmetics on the battlefield: the
// deployment echo and the prismatic ultimate flare. They add splash rings
// only in the local arena of a live versus match; the opponent's arena never
// shows the local player's cosmetics. The versus room defines them
// (versus/career_effects.cpp); the net room's replica and the commands call them.

namespace hw::versus::present {
struct versusCareerPresentation;
}

namespace hw::gameplay {

class sceneView;
struct World;
struct Tower;

// The career presentation read when the match was paired, for the scene that
// simulates the local arena; null anywhere else.
const versus::present::versusCareerPresentation* localVersusCareerPresentation(sceneView s);
// After a tower's placement splash: two rings in the frame's accent, or the tower's glow.
void spawnVersusCareerDeploymentEcho(World& w, const sceneView& s, const Tower* t);
// When a tower's ultimate has just fired: three rings, cyan, magenta and yellow.
void spawnVersusCareerUltimateFlare(World& w, const sceneView& s, const Tower* t);
// A tower's ultimate from the player's controls, remote actions, replays and
// the development tools: the simulation's activation, then the flare.
bool activateSceneTowerUltimate(World& w, const sceneView& s, Tower* t);

}  // namespace hw::gameplay
