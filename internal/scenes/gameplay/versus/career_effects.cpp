/*
 * Adds cosmetic splash rings around a tower for the local seat's career presentation, on
 * deployment and on its ultimate. Both spawners ask localVersusCareerPresentation first and draw
 * nothing when it returns null or the matching feature is off. activateSceneTowerUltimate wraps
 * the gameplay activation, so the flare follows a success and its absence never alters the result.
 */
#include "internal/scenes/gameplay/parts/career_effects.hpp"

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/ultimate.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/parts/versus_state.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/versus/present/career.hpp"

namespace hw::gameplay {

namespace {

template <size_t N>
void spawnCareerRings(World& w, const Tower* t, const std::array<versus::present::careerRing, N>& rings) {
    // Sizes are multiples of the tower's own: a SizeMult of 1.5 on a Def->Size of 20 passes 30.
    // The callers have already ruled out a null tower or definition.
    for (const versus::present::careerRing& r : rings)
        spawnSplashRing(w, {r.Color.R, r.Color.G, r.Color.B, r.Color.A}, t->Pos.X, t->Pos.Y, r.SizeMult * t->Def->Size);
}

}  // namespace

const versus::present::versusCareerPresentation* localVersusCareerPresentation(sceneView s) {
    if (s.world().gameMode != ModeVersus) return nullptr;
    const sceneVersus& v = s.versus();
    // An opponent child holds no session of its own, so only the root can answer.
    const versusProductionSession* ses = v.session();
    // A null session is tested first because the arena comparison reads localArena through it.
    if (ses == nullptr || v.arenaID() != ses->localArena) return nullptr;
    return versusCareerPresentationOf(s);
}

void spawnVersusCareerDeploymentEcho(World& w, const sceneView& s, const Tower* t) {
    if (t == nullptr || t->Def == nullptr) return;
    const versus::present::versusCareerPresentation* p = localVersusCareerPresentation(s);
    if (p == nullptr || !p->deployEcho) return;
    const data::Color g = t->Def->GlowColor;
    spawnCareerRings(w, t, versus::present::versusCareerDeploymentEchoRings(*p, {g.R, g.G, g.B, g.A}));
}

void spawnVersusCareerUltimateFlare(World& w, const sceneView& s, const Tower* t) {
    if (t == nullptr || t->Def == nullptr) return;
    const versus::present::versusCareerPresentation* p = localVersusCareerPresentation(s);
    if (p == nullptr || !p->prismaticUltimate) return;
    spawnCareerRings(w, t, versus::present::versusCareerUltimateFlareRings());
}

bool activateSceneTowerUltimate(World& w, const sceneView& s, Tower* t) {
    // A refused activation returns before the flare, so no ring announces an ultimate that did not
    // start.
    if (!activateTowerUltimate(w, t)) return false;
    spawnVersusCareerUltimateFlare(w, s, t);
    return true;
}

}  // namespace hw::gameplay
