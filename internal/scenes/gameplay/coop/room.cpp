#include "internal/scenes/gameplay/coop/room.hpp"

#include "internal/coop/proposals.hpp"
#include "internal/coop/rules.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"

namespace hw::gameplay {

coopRoom::coopRoom(Scene& s) : everyPartRoom(s), part(&SceneDoor::coop(s)) {}

void enterCoopOperation(coopRoom room) {
    auto& w = room.world();
    if (w.gameMode != ModeCoop) {
        room.loaded().reset();
        room.runtime() = coop::configureRuntime(nullptr);
        return;
    }
    auto op = coop::loadOperation(w.levelNum);
    w.levelNum = op.LevelNum;
    room.loaded() = std::move(op.Mission);
    room.runtime() = coop::configureRuntime(room.mission());
}

void applyCoopDifficulty(coopRoom room) {
    const data::CoopMissionDef* m = room.mission();
    if (room.world().gameMode != ModeCoop || m == nullptr) return;
    auto& mods = room.modes().dailyMods;
    const auto* o = coop::difficultyOverride(*m, coop::coopDifficultyFor(room.modes().selectedDifficulty));
    if (o == nullptr) return;
    mods.EnemyHealthMult *= double(o->EnemyHealthBPS) / 10000;
    mods.EnemySpeedMult *= double(o->EnemySpeedBPS) / 10000;
    mods.CurrencyMult *= double(o->EconomyBPS) / 10000;
}

const LevelDef* coopOperationLevel(coopRoom room) {
    if (room.world().gameMode != ModeCoop || room.mission() == nullptr) return nullptr;
    return &room.mission()->Level;
}

bool loadCoopOperationWaves(coopRoom room) {
    if (room.world().gameMode != ModeCoop || room.mission() == nullptr) return false;
    room.waves().waves = cloneEncounterWaves(room.mission()->Waves);
    return true;
}

void applyCoopStartingCurrency(coopRoom room) {
    auto& w = room.world();
    if (w.gameMode != ModeCoop || room.mission() == nullptr) return;
    // This machine plays seat 0 until the match glue hands the scene its seats.
    w.currency = coop::startingCurrency(room.mission()->StartingCurrency[0], room.modes().dailyMods.CurrencyMult, 0);
}

void advanceCoopRuntime(coopRoom room) {
    auto& rt = room.runtime();
    if (room.world().gameMode != ModeCoop || !rt.Active) return;
    ++rt.Tick;
    // Helix twins and the link recalculation at Unison's edges join with the enemies' seats.
}

void advanceCoopControlTick(coopRoom room) {
    if (room.world().gameMode != ModeCoop || !room.runtime().Active) return;
    coop::advanceControlTick(room.runtime());
}

void coopWaveCleared(coopRoom room) {
    auto& rt = room.runtime();
    const data::CoopMissionDef* m = room.mission();
    if (room.world().gameMode != ModeCoop || m == nullptr) return;
    rt.WaveReadyMask = 0;
    if (!rt.Active) return;
    const int64_t wave = room.waves().waveMgr.WaveNumber;
    if (m->ID == 4) rt.Switchyard.CompletedWave = wave;
    // The Switchyard's roles change with its phase: the Reprise's snapshots and the bonuses go with them.
    if (coop::advancePhase(rt, *m, wave) && m->ID == 4) {
        clearRepriseSnapshotRuntime(room);
        recalculateSynergies(room.world());
    }
}

}  // namespace hw::gameplay
