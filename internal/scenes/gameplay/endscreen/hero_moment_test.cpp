/*
 * Checks the choice of highlight, the tower ranking and the name fallback with hand-built rows.
 * One table drives the selection through its five kinds, and single cases after it cover kills
 * without damage, comparison with itself and the naming order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "internal/scenes/gameplay/endscreen/hero_moment.hpp"
#include "internal/scenes/gameplay/parts/end_rows.hpp"

namespace hw::gameplay {
namespace {

// The run highlight by the run's figures.
TEST(EndScreenHeroMoment, KindsAndRanking) {
    const endTowerResult standing{7, "pulse", "Pulse A", 2, 500, 4, 10, 0, false};
    // Same figures as the standing tower but a smaller InstanceID, so it would win on the
    // identifier if sold were not compared first.
    endTowerResult sold = standing;
    sold.InstanceID = 3, sold.Sold = true;
    // No damage and no kills, so this row never becomes the highlight and the run's figures
    // decide.
    const endTowerResult idle{9, "beam", "", 3, 0, 0, 0, 0, false};
    struct row {
        std::vector<endTowerResult> rows;
        bool victory;
        int64_t zizidues, kills, wave;
        uint8_t kind;
    };
    const row cases[] = {
        {{sold, standing}, true, 0, 4, 9, heroMomentTower},  // equal figures: the standing tower
        {{idle}, true, 0, 0, 9, heroMomentCleanCore},
        {{idle}, false, 2, 12, 5, heroMomentKills},
        {{}, false, 3, 0, 4, heroMomentWave},
        {{}, true, 3, 0, 4, heroMomentWave},
        {{}, false, 0, 0, 0, heroMomentScore},
    };
    for (const row& c : cases) {
        // The score is 77 in each case, and only the score kind may carry it out.
        const endScreenHeroMoment m = selectEndScreenHeroMoment(c.rows, c.victory, c.zizidues, c.kills, c.wave, 77);
        EXPECT_EQ(m.Kind, c.kind);
        if (m.Kind == heroMomentTower) { EXPECT_EQ(m.Tower.InstanceID, 7u); }
        if (m.Kind == heroMomentWave) { EXPECT_EQ(m.WaveNumber, c.wave); }
        // A lost run never headlines its line as held.
        if (m.Kind == heroMomentWave) { EXPECT_EQ(endScreenHeroWaveHeadline(m), c.victory ? "LINE HELD" : "WAVE REACHED"); }
        if (m.Kind == heroMomentScore) { EXPECT_EQ(m.Score, 77); }
    }
    endTowerResult killer = idle;
    killer.Kills = 2;  // kills alone make a candidate
    EXPECT_EQ(selectEndScreenHeroMoment(std::vector{idle, killer}, false, 1, 2, 3, 0).Kind, heroMomentTower);
    EXPECT_TRUE(betterEndScreenHeroTower(killer, idle));
    // A row must not rank above itself, or equal rows would displace each other.
    EXPECT_FALSE(betterEndScreenHeroTower(standing, standing));

    EXPECT_EQ(endScreenHeroTowerName(standing), "Pulse A");
    // A display name of spaces counts as missing, so the id is used.
    endTowerResult unknown{1, "made_up", "  ", 0, 1, 0, 0, 0, false};
    EXPECT_EQ(endScreenHeroTowerName(unknown), "made_up");
    unknown.TowerID = {};
    EXPECT_EQ(endScreenHeroTowerName(unknown), "TOP TOWER");
}

}  // namespace
}  // namespace hw::gameplay
