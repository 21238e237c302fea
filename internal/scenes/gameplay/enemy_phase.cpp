/*
 * Carries out the shell's side of an enemy's death or leak: sound, haptics, co-op, roguelike and
 * boss effects. The free functions at the end each build a short-lived steps object from the
 * shell's room and pass it to the world's routine, which reaches the shell through these
 * overrides. The steps object keeps nothing but the room, so whatever a step changes lives in the
 * world, modes, presentation or host behind it. The order of the steps belongs to the routine that
 * receives the object, and the bool steps hand their answer back to it.
 */
#include <cmath>
#include <numbers>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/achievement_hooks.hpp"
#include "internal/scenes/gameplay/boss_death.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/aria/boss_transmissions.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/enemy_outcomes.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/modes/challenge.hpp"
#include "internal/scenes/gameplay/modes/crescendo.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

// The outlet is dereferenced without a test, so the host must have one before the first death or
// leak; audio, by contrast, may be null.
void shellEnemyOutcomes::deathBegins(Enemy&) { tellWorldReports(room.world(), *room.host().outlet); }
void shellEnemyOutcomes::killCounted(Enemy& e) { room.mcpEmit("kill", e.Def->ID); }
void shellEnemyOutcomes::coopDefeated(Enemy& e) { coopEnemyDefeated(room.coopOperation(), e); }
bool shellEnemyOutcomes::seatsTakeDrop(Enemy& e, int64_t drop, bool rewarded) {
    return creditSeatedKill(room.coopOperation(), e, drop, rewarded);
}
void shellEnemyOutcomes::runKill(Enemy& e) {
    World& world = room.world();
    // The buff grows by addition, not compounding: ten marked kills add 0.30. It is raised before
    // the two calls below, so they run with this kill already counted.
    if (world.gameMode == ModeRoguelike && e.CrescendoMark) room.modes().rogue.crescendoBuff += 0.03;
    // Called in every mode, unlike the buff and the kill hook around it.
    applySpotlightExplosion(room.rogueFight(), &e);
    if (world.gameMode == ModeRoguelike) rogueOnEnemyKilled(room.rogueFight(), &e);
}
void shellEnemyOutcomes::bossFalls(Enemy& e) {
    requestHaptic(room.player(), hapticBossDeath);
    scenePresentation& look = room.presentation();
    // At speed 0 no hitstop starts. Taking the maximum never shortens one already running: 0.05
    // left becomes 0.18, while 0.30 stays 0.30.
    if (room.shell().gameSpeed > 0) look.hitstopTimer = std::max(look.hitstopTimer, 0.18);
    triggerBossDeathAnimation(room, e);
    parkBossDefeatTransmission(room.companion(), *e.Def);
}
void shellEnemyOutcomes::bossDefeated(Enemy& e, Tower* killer) { reportBossDefeated(room.readOnly(), e, killer); }
void shellEnemyOutcomes::deathSound(const Enemy& e) {
    sceneHostServices& host = room.host();
    if (host.audio == nullptr) return;
    int64_t sound = soundEnemyDeath;
    // The boss flag is tested before the kind, so a boss whose kind is tank still gets the boss
    // sound. An ordinary enemy of a kind not listed below keeps the default set above.
    if (e.Def->IsBoss) {
        sound = soundBossDeath;
    } else {
        switch (e.Kind) {
            case enemyKind::fast:
            case enemyKind::basic:
            case enemyKind::swarm: sound = soundEnemyDeathSwarm; break;
            case enemyKind::tank:
            case enemyKind::warden:
            case enemyKind::bulwark:
            case enemyKind::shielded: sound = soundEnemyDeathHeavy; break;
            case enemyKind::shade:
            case enemyKind::mirage:
            case enemyKind::phantom:
            case enemyKind::corruptor: sound = soundEnemyDeathElite; break;
            default: break;
        }
    }
    host.audio->PlaySound(sound);
}

void shellEnemyOutcomes::leakBegins(Enemy&) { tellWorldReports(room.world(), *room.host().outlet); }
void shellEnemyOutcomes::crescendoCoreReached(Enemy& e) {
    const sceneModeStates& modes = room.modes();
    // The healing branch passes only the world, not this enemy; the other branch hands over the
    // enemy that arrived.
    if (modes.crescendo.healing) {
        // Healing steps 0 to 2 send it back to the start; the finale step to the middle.
        moveBossToPathFraction(room.world(), modes.crescendo.healCycle >= 3 ? 0.5 : 0);
    } else {
        handleCrescendoCoreReach(room, &e);
    }
}
void shellEnemyOutcomes::coopLeaked(Enemy& e) { coopEnemyReachedCore(room.coopOperation(), e); }
bool shellEnemyOutcomes::waveShieldTakes(Enemy& e) { return rogueWaveShieldAbsorbs(room.rogueFight(), &e); }
bool shellEnemyOutcomes::chargeTakesLife() { return rogueChargeAbsorbs(room.rogueFight()); }
void shellEnemyOutcomes::challengeLifeLost() { NotifyChallengeEvent(room, "life_lost", ""); }
void shellEnemyOutcomes::runLifeLost() { rogueOnLifeLost(room.rogueFight()); }
void shellEnemyOutcomes::coreLeakNoted(const Enemy& e) { appendCoreZizidu(room.levelEnd(), e); }
void shellEnemyOutcomes::secondWind() { rogueSecondWind(room.rogueFight()); }
// The result is dropped on purpose: the caller gets no word of whether a rewind took place.
void shellEnemyOutcomes::lastLifeRewind() { (void)rewindAtLastLife(room.companion().rewinds()); }
void shellEnemyOutcomes::bossMusicEnds() {
    const World& w = room.world();
    // Limited to endless and daily play; in other modes this step leaves the music alone.
    if (sceneHostServices& host = room.host(); host.audio != nullptr && (w.gameMode == ModeEndless || w.gameMode == ModeDaily))
        host.audio->StopBossMusic();
}
void shellEnemyOutcomes::leakSound() {
    if (sceneHostServices& host = room.host(); host.audio != nullptr) host.audio->PlaySound(soundImpact);
}
void shellEnemyOutcomes::livesSync() { sendLivesSync(room.coopOperation().net()); }
void shellEnemyOutcomes::coreHitHaptic() { requestHaptic(room.player(), hapticCoreHit); }

bool shellEnemyOutcomes::heldAtDeath(Enemy& e) { return interceptCoopHelixDeath(room.coopOperation(), e); }

// The steps object lives on the stack for this one call, so nothing may keep a reference to it
// afterwards.
void handleDeadEnemy(shellStepRoom s, Enemy* e) {
    shellEnemyOutcomes steps(s);
    defeatEnemy(s.world(), s.waves(), e, steps);
}

void handleEnemyReachedCore(shellStepRoom s, Enemy* e) {
    shellEnemyOutcomes steps(s);
    leakEnemy(s.world(), e, steps);
}

// One steps object serves the whole update, however many enemies die or leak in it. It is declared
// before the outcomes object built on it, and so is destroyed after it; keep that order.
void updateEnemiesSequential(shellStepRoom s, double dt) {
    shellEnemyOutcomes steps(s);
    worldEnemyOutcomes outcomes(s.world(), s.waves(), steps);
    updateEnemies(s.world(), dt, outcomes);
}

}  // namespace hw::gameplay
