/*
 * Start-up runs the table of initialisers, then gathers the programs they left behind and draws
 * each into one small image. Nothing is passed between the two stages: collectShaders asks every
 * effect's getter afresh, so it has to come after InitAllGameShaders, and an effect that failed is
 * simply absent from its list. The vector-path programs are the exception, kept in this file's own
 * array behind a ready flag. Batch capacity is reserved separately, per encounter, on the same
 * effect objects.
 */
#include "internal/render/shapes/warmup.hpp"

#include <algorithm>
#include <array>

#include "fork/drovik/vector/fill.hpp"
#include "internal/core/log.hpp"
#include "internal/render/shapes/aria_effects.hpp"
#include "internal/render/shapes/encounter_frame_effects.hpp"
#include "internal/render/shapes/enemy_liquid.hpp"
#include "internal/render/shapes/hair_shader.hpp"
#include "internal/render/shapes/lanes.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/render/shapes/status_effects.hpp"
#include "internal/render/shapes/tower_aura.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/render/shapes/water.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"

namespace hw::shapes {
namespace {

// Plain pointers copied from PrepareShaders; nothing here frees them. They count only once
// vectorWarmupReady is true.
std::array<drovik::Shader*, 6> vectorWarmup{};
bool vectorWarmupReady = false;

// The table holds pointers to functions without parameters, and this forwarder has exactly that
// type.
hw::Result<void> initWaveformRow() { return InitWaveformShader(); }

// In run order; the effects this build does not have yet are left out.
constexpr initRow kRows[] = {
    {"VectorPaths", initVectorWarmupShaders},
    {"ExplosionBake", initDeferredExplosionShader},
    {"UpgradeRing", InitUpgradeRingShader},
    {"SDF", InitSDF},
    {"LaneSDF", InitLaneSDFShader},
    {"RouteLightOcclusion", InitRouteLightOcclusionShader},
    {"EnemyLiquid", InitEnemyLiquidShader},
    {"WaveformShader", initWaveformRow},
    {"PlasmaCharge", InitPlasmaChargeShader},
    {"EnergyBeam", InitEnergyBeamShader},
    {"Shockwave", InitShockwaveShader},
    {"ToxicPool", InitToxicPoolShader},
    {"PulseOrb", InitPulseOrbShader},
    {"BlastOrb", InitBlastOrbShader},
    {"AccretionDisk", InitAccretionDiskShader},
    {"TeslaBolt", InitTeslaBoltShader},
    {"PhaseDisrupt", InitPhaseDisruptShader},
    {"WireframeShaders", InitWireframeShaders},
    {"Aura", InitAuraShader},
    {"TowerAura", InitTowerAuraShader},
    {"Hair", InitHairShader},
    {"FrostBarrier", InitFrostBarrierShader},
    {"StatusEffect", InitStatusEffectShader},
    {"StatusRing", InitStatusRingShader},
    {"ChaosPulse", InitChaosPulseShader},
    {"WaterGrid", InitWaterGridShader},
    {"FortissimoBatched", InitFortissimoShader},
    {"DaCapo", InitDaCapoShader},
    {"Sforzando", InitSforzandoShader},
    {"Fermata", InitFermataShader},
    {"Portal", InitPortalShader},
    {"LevelEnd", InitLevelEndShader},
};

// Works for any effect type with a shader member. A null effect gives a null program, which the
// add step in collectShaders drops.
template <class E>
drovik::Shader* single(E* e) {
    return e ? e->shader.get() : nullptr;
}
// The same for an effect's second program, the one used for batches.
template <class E>
drovik::Shader* batched(E* e) {
    return e ? e->batchShader.get() : nullptr;
}

}  // namespace

// The span views a constexpr array of static lifetime, so callers may keep it.
std::span<const initRow> initialiserTable() { return kRows; }

// No status comes back: the log is the one place where a caller can learn that a row failed.
void runInitialisers(std::span<const initRow> rows) {
    for (const initRow& row : rows) {
        if (auto r = row.init(); !r) hw::log::Printf("Warning: could not init %s shader: %v", row.name, r.error());
    }
}

void InitAllGameShaders() { runInitialisers(initialiserTable()); }

// On failure the array and the flag stay as they were. The flag is set after the copy, so a true
// flag means the six entries are filled in.
hw::Result<void> initVectorWarmupShaders() {
    auto s = drovik::vector::PrepareShaders();
    if (!s) return hw::Fail(s.error());
    vectorWarmup = *s;
    vectorWarmupReady = true;
    return hw::Ok();
}

// The order is fixed and WarmUpListInOrder checks it entry by entry, so a new effect needs its
// place in both. With everything set up the list has 57 programs.
std::vector<drovik::Shader*> collectShaders() {
    std::vector<drovik::Shader*> out;
    auto add = [&](drovik::Shader* s) {
        if (s) out.push_back(s);
    };
    if (vectorWarmupReady) {
        for (drovik::Shader* s : vectorWarmup) add(s);
    }
    // Can be null even after a full start-up: the test expects AccretionDisk straight after the
    // six vector programs.
    add(pendingExplosionShader());
    add(single(AccretionDisk()));
    add(single(BlastOrb()));
    add(batched(BlastOrb()));
    add(single(PulseOrb()));
    add(batched(PulseOrb()));
    add(single(PlasmaCharge()));
    add(single(EnergyBeam()));
    add(single(TeslaBolt()));
    add(single(PhaseDisrupt()));
    add(single(Shockwave()));
    add(single(ToxicPool()));
    add(single(Aura()));
    add(batched(Aura()));
    add(single(TowerAura()));
    add(single(Hair()));
    add(single(UpgradeRing()));
    add(single(FrostBarrier()));
    add(single(ChaosPulse()));
    add(single(StatusEffects()));
    add(single(SDF()));
    add(single(LaneSDF()));
    add(routeLightOcclusionProgram());
    add(single(EnemyLiquid()));
    add(waveformProgram());
    add(levelEndProgram());
    add(single(Fortissimo()));
    add(single(DaCapo()));
    add(single(Sforzando()));
    add(single(Fermata()));
    add(single(Portal()));
    // The manager supplies two groups, bodies before flats, and is skipped whole when it does not
    // exist.
    if (WireframeShaderManager* w = Wireframes()) {
        for (drovik::Shader* s : w->bodyShaders()) add(s);
        for (drovik::Shader* s : w->flatShaders()) add(s);
    }
    add(waterGridProgram());
    return out;
}

// Call it after the initialisers, because a missing effect or batch is passed over without a
// message. Negative counts become zero: (-1, 12, 3) reserves 12 quads for each orb, 0 for the
// auras and 3 for Fortissimo.
void PrepareEncounterBatchCapacity(int enemies, int projectiles, int towers) {
    std::int64_t p = std::max(projectiles, 0), e = std::max(enemies, 0), t = std::max(towers, 0);
    // The casts to the shared base let two different orb types sit in one list.
    for (orbShader* o : {static_cast<orbShader*>(PulseOrb()), static_cast<orbShader*>(BlastOrb())}) {
        if (o && o->batch) o->batch->ReserveQuads(p);
    }
    if (Aura() && Aura()->batch) Aura()->batch->ReserveQuads(e);
    if (Fortissimo() && Fortissimo()->batch) Fortissimo()->batch->ReserveQuads(t);
    if (StatusRings()) StatusRings()->reserveEntries(static_cast<size_t>(e));
}

// Entries must not be null; collectShaders sees to that. An empty list returns before any image is
// made, and otherwise one image and one set of options serve all the draws.
void warmUp(std::span<drovik::Shader* const> shaders) {
    if (shaders.empty()) return;
    auto img = drovik::NewImage(4, 4);
    drovik::DrawRectShaderOptions o;  // every uniform zero
    for (drovik::Shader* s : shaders) img->DrawRectShader(4, 4, s, &o);
    img->Deallocate();
}

void WarmUpShaders() {
    // The vector needs a name here, since warmUp receives only a view of it.
    auto list = collectShaders();
    warmUp(list);
}

}  // namespace hw::shapes
