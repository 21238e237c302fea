// The World's workers wired to the phases' bodies: the enemies', the
// towers' and the projectiles' ranges, each channel answered by its own
// done queue. Here, over every simulation folder, so that none of them
// names a folder above its own.

#include "internal/scenes/gameplay/world/tower_workers.hpp"

#include "internal/scenes/gameplay/towers/target_rule.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

workerState::workerState()
    : towerWorkChan(&towerBlock), enemyWorkChan(&enemyMoveAheadRange), projectileTestChan(&projectileTestRange),
      enemyAuraResetChan(&enemyAuraResetRange),
      enemyMarksChan(&enemySynergyMarksRange), enemyKeepChan(&enemyKeepRange),
      enemyGridCountChan(&enemyGridCountRange), enemyGridPlaceChan(&enemyGridPlaceRange), projectileProbeChan(&projectileProbeRange),
      marksAndFlightChan(&marksAndFlightRange),
      projectileSplashChan(&projectileSplashRange), teslaWorkChan(&teslaGuessRange), boundsWorkChan(&targetBoundsRange),
      aimWorkChan(&aimBlock), aheadWorkChan(&aheadBlock), facingWorkChan(&facingBlock) {
    pool.attach(towerWorkChan, towerDoneChan);
    pool.attach(enemyWorkChan, enemyDoneChan);
    pool.attach(enemyAuraResetChan, enemyDoneChan);
    pool.attach(enemyMarksChan, enemyDoneChan);
    pool.attach(enemyKeepChan, enemyDoneChan);
    pool.attach(enemyGridCountChan, enemyDoneChan);
    pool.attach(enemyGridPlaceChan, enemyDoneChan);
    pool.attach(projectileTestChan, projectileDoneChan);
    pool.attach(projectileProbeChan, projectileDoneChan);
    pool.attach(marksAndFlightChan, projectileDoneChan);
    pool.attach(projectileSplashChan, projectileDoneChan);
    pool.attach(teslaWorkChan, towerDoneChan);
    pool.attach(boundsWorkChan, towerDoneChan);
    pool.attach(aimWorkChan, towerDoneChan);
    pool.attach(aheadWorkChan, towerDoneChan);
    pool.attach(facingWorkChan, towerDoneChan);
}

}  // namespace hw::gameplay
